#pragma once

// An in-memory file tree for the resource tests: files and directories keyed by their
// full virtual path, installed as every file and directory kind while a test runs, plus
// a small resource class and a text format loader for it.

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "test_memory_file.h"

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

class MemFile : public TestMemoryFile {
	// The tree may drop the path while the file is open; the contents stay alive here.
	std::shared_ptr<std::vector<uint8_t>> keep;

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
			keep = std::make_shared<std::vector<uint8_t>>();
			tree.files[path] = keep;
		} else {
			if (it == tree.files.end()) {
				return ERR_FILE_NOT_FOUND;
			}
			keep = it->second;
			if (p_mode_flags == READ) {
				tree.read_opens[path]++;
			}
		}
		_attach(keep.get());
		return OK;
	}
	void close() override {
		TestMemoryFile::close();
		keep.reset();
	}
	bool file_exists(const String &p_name) override { return MemTree::get().has(S(p_name)); }
	int64_t _get_size(const String &) override { return 0; }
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
