#pragma once

// An in-memory file tree for the resource tests: files and directories keyed by their
// full virtual path, installed as every file and directory kind while a test runs, plus
// a small resource class and a text format loader for it.

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace resource_test {

inline std::string S(const String &p_s) {
	return p_s.utf8().get_data();
}

struct MemTree {
	std::mutex mutex;
	std::map<std::string, std::shared_ptr<std::vector<uint8_t>>> files;
	std::set<std::string> dirs;
	std::map<std::string, int> read_opens;

	static MemTree &get() {
		static MemTree tree;
		return tree;
	}

	void reset() {
		std::lock_guard<std::mutex> lock(mutex);
		files.clear();
		dirs.clear();
		read_opens.clear();
	}

	void put(const std::string &p_path, const std::string &p_text) {
		std::lock_guard<std::mutex> lock(mutex);
		files[p_path] = std::make_shared<std::vector<uint8_t>>(p_text.begin(), p_text.end());
	}

	void put_bytes(const std::string &p_path, const std::vector<uint8_t> &p_bytes) {
		std::lock_guard<std::mutex> lock(mutex);
		files[p_path] = std::make_shared<std::vector<uint8_t>>(p_bytes);
	}

	bool has(const std::string &p_path) {
		std::lock_guard<std::mutex> lock(mutex);
		return files.count(p_path) > 0;
	}

	std::string text(const std::string &p_path) {
		std::lock_guard<std::mutex> lock(mutex);
		auto it = files.find(p_path);
		return it == files.end() ? std::string() : std::string(it->second->begin(), it->second->end());
	}

	std::vector<uint8_t> bytes(const std::string &p_path) {
		std::lock_guard<std::mutex> lock(mutex);
		auto it = files.find(p_path);
		return it == files.end() ? std::vector<uint8_t>() : *it->second;
	}

	void remove(const std::string &p_path) {
		std::lock_guard<std::mutex> lock(mutex);
		files.erase(p_path);
	}

	int opens(const std::string &p_path) {
		std::lock_guard<std::mutex> lock(mutex);
		return read_opens[p_path];
	}
};

class MemFile : public FileAccess {
	std::shared_ptr<std::vector<uint8_t>> data;
	mutable uint64_t pos = 0;
	mutable bool eof = false;

public:
	static Ref<FileAccess> create() { return memnew(MemFile); }

	Error open_internal(const String &p_path, int p_mode_flags) override {
		MemTree &tree = MemTree::get();
		const std::string path = S(p_path);
		std::lock_guard<std::mutex> lock(tree.mutex);
		if (path.find("/locked/") != std::string::npos) {
			return ERR_FILE_CANT_OPEN;
		}
		auto it = tree.files.find(path);
		if (p_mode_flags == WRITE || p_mode_flags == WRITE_READ) {
			data = std::make_shared<std::vector<uint8_t>>();
			tree.files[path] = data;
		} else {
			if (it == tree.files.end()) {
				return ERR_FILE_NOT_FOUND;
			}
			data = it->second;
			if (p_mode_flags == READ) {
				tree.read_opens[path]++;
			}
		}
		pos = 0;
		eof = false;
		return OK;
	}
	bool is_open() const override { return data != nullptr; }
	void seek(uint64_t p_position) override {
		pos = p_position;
		eof = false;
	}
	void seek_end(int64_t p_position) override { seek(data->size() + p_position); }
	uint64_t get_position() const override { return pos; }
	uint64_t get_length() const override { return data->size(); }
	bool eof_reached() const override { return eof; }
	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override {
		uint64_t n = 0;
		while (n < p_length && pos < data->size()) {
			p_dst[n++] = (*data)[pos++];
		}
		if (n < p_length) {
			eof = true;
		}
		return n;
	}
	Error get_error() const override { return eof ? ERR_FILE_EOF : OK; }
	Error resize(int64_t p_length) override {
		data->resize(p_length);
		return OK;
	}
	void flush() override {}
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override {
		if (pos + p_length > data->size()) {
			data->resize(pos + p_length);
		}
		for (uint64_t i = 0; i < p_length; i++) {
			(*data)[pos++] = p_src[i];
		}
		return true;
	}
	void close() override { data.reset(); }
	bool file_exists(const String &p_name) override { return MemTree::get().has(S(p_name)); }
	uint64_t _get_modified_time(const String &) override { return 0; }
	uint64_t _get_access_time(const String &) override { return 0; }
	int64_t _get_size(const String &) override { return 0; }
	uint32_t _get_unix_permissions(const String &) override { return 0; }
	Error _set_unix_permissions(const String &, uint32_t) override { return ERR_UNAVAILABLE; }
	bool _get_hidden_attribute(const String &) override { return false; }
	Error _set_hidden_attribute(const String &, bool) override { return ERR_UNAVAILABLE; }
	bool _get_read_only_attribute(const String &) override { return false; }
	Error _set_read_only_attribute(const String &, bool) override { return ERR_UNAVAILABLE; }
};

class MemDir : public DirAccess {
	std::string cwd = "res://";
	std::vector<std::pair<std::string, bool>> listing;
	size_t next_index = 0;
	bool last_is_dir = false;

	static std::string _with_slash(const std::string &p_dir) {
		return (!p_dir.empty() && p_dir.back() == '/') ? p_dir : p_dir + "/";
	}

public:
	static Ref<DirAccess> create() { return memnew(MemDir); }

	Error list_dir_begin() override {
		MemTree &tree = MemTree::get();
		std::lock_guard<std::mutex> lock(tree.mutex);
		listing.clear();
		next_index = 0;
		const std::string prefix = _with_slash(cwd);
		std::set<std::string> seen_dirs;
		for (const auto &f : tree.files) {
			if (f.first.compare(0, prefix.size(), prefix) != 0) {
				continue;
			}
			const std::string rest = f.first.substr(prefix.size());
			const size_t slash = rest.find('/');
			if (slash == std::string::npos) {
				listing.push_back({ rest, false });
			} else if (seen_dirs.insert(rest.substr(0, slash)).second) {
				listing.push_back({ rest.substr(0, slash), true });
			}
		}
		for (const std::string &d : tree.dirs) {
			if (d.compare(0, prefix.size(), prefix) == 0) {
				const std::string rest = d.substr(prefix.size());
				if (!rest.empty() && rest.find('/') == std::string::npos && seen_dirs.insert(rest).second) {
					listing.push_back({ rest, true });
				}
			}
		}
		listing.insert(listing.begin(), { "..", true });
		listing.insert(listing.begin(), { ".", true });
		return OK;
	}
	String next_entry() override {
		if (next_index >= listing.size()) {
			return String();
		}
		last_is_dir = listing[next_index].second;
		return String::utf8(listing[next_index++].first.c_str());
	}
	bool current_is_dir() const override { return last_is_dir; }
	bool current_entry_hidden() const override { return false; }
	void list_dir_end() override {}
	int drive_count() override { return 0; }
	String drive_name(int) override { return String(); }
	Error change_dir(String p_dir) override {
		if (S(p_dir).find("/locked/") != std::string::npos) {
			return ERR_INVALID_PARAMETER;
		}
		cwd = S(p_dir);
		return OK;
	}
	String get_current_dir(bool) const override { return String::utf8(cwd.c_str()); }
	Error make_dir(String p_dir) override {
		MemTree &tree = MemTree::get();
		std::lock_guard<std::mutex> lock(tree.mutex);
		tree.dirs.insert(S(p_dir));
		return OK;
	}
	bool file_exists(String p_file) override { return MemTree::get().has(S(p_file)); }
	bool dir_exists(String p_dir) override {
		MemTree &tree = MemTree::get();
		std::lock_guard<std::mutex> lock(tree.mutex);
		return tree.dirs.count(S(p_dir)) > 0;
	}
	uint64_t get_space_left() override { return 0; }
	Error rename(String, String) override { return ERR_UNAVAILABLE; }
	Error remove(String) override { return ERR_UNAVAILABLE; }
	bool is_link(String) override { return false; }
	String read_link(String) override { return String(); }
	Error create_link(String, String) override { return ERR_UNAVAILABLE; }
	String get_filesystem_type() const override { return "MEM"; }
};

// Installs the memory tree as every file and directory kind, and gives the previous
// kinds back afterwards.
class MemTreeScope {
	FileAccess::CreateFunc saved_files[FileAccess::ACCESS_MAX];
	DirAccess::CreateFunc saved_dirs[DirAccess::ACCESS_MAX];

public:
	MemTreeScope() {
		MemTree::get().reset();
		for (int i = 0; i < FileAccess::ACCESS_MAX; i++) {
			saved_files[i] = FileAccess::factory_for((FileAccess::AccessType)i);
			FileAccess::set_factory((FileAccess::AccessType)i, &MemFile::create);
		}
		for (int i = 0; i < DirAccess::ACCESS_MAX; i++) {
			saved_dirs[i] = DirAccess::factory_for((DirAccess::AccessType)i);
			DirAccess::set_factory((DirAccess::AccessType)i, &MemDir::create);
		}
	}
	~MemTreeScope() {
		for (int i = 0; i < FileAccess::ACCESS_MAX; i++) {
			FileAccess::set_factory((FileAccess::AccessType)i, saved_files[i]);
		}
		for (int i = 0; i < DirAccess::ACCESS_MAX; i++) {
			DirAccess::set_factory((DirAccess::AccessType)i, saved_dirs[i]);
		}
		MemTree::get().reset();
	}
};

} // namespace resource_test
