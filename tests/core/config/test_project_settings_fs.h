#pragma once

// An in-memory file system for the settings tests: files and directories kept
// in maps, a process working directory, and files that exist but refuse to open.
// Installed as every access kind's file and directory accessor while a fixture
// lives; the previous accessors come back afterwards.

#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "test_memory_file.h"

#include <map>
#include <set>
#include <string>
#include <vector>

struct FakeFS {
	static inline std::map<std::string, std::vector<uint8_t>> files;
	static inline std::set<std::string> dirs;
	static inline std::set<std::string> locked;
	static inline std::string cwd = "/";

	static std::string S(const String &p_s) { return p_s.utf8().get_data(); }

	// Absolute, with "." and ".." resolved; ".." at the root stays at the root.
	static std::string resolve(const std::string &p_path, const std::string &p_base) {
		std::string full = (!p_path.empty() && p_path[0] == '/') ? p_path : p_base + "/" + p_path;
		std::vector<std::string> parts;
		size_t from = 0;
		while (from <= full.size()) {
			size_t to = full.find('/', from);
			if (to == std::string::npos) {
				to = full.size();
			}
			const std::string part = full.substr(from, to - from);
			from = to + 1;
			if (part.empty() || part == ".") {
				continue;
			}
			if (part == "..") {
				if (!parts.empty()) {
					parts.pop_back();
				}
				continue;
			}
			parts.push_back(part);
		}
		std::string out;
		for (const std::string &p : parts) {
			out += "/" + p;
		}
		return out.empty() ? "/" : out;
	}

	static void reset() {
		files.clear();
		dirs.clear();
		locked.clear();
		dirs.insert("/");
		cwd = "/";
	}
	static void add_dir(const std::string &p_path) {
		std::string path = resolve(p_path, cwd);
		while (true) {
			dirs.insert(path);
			if (path == "/") {
				break;
			}
			const size_t slash = path.rfind('/');
			path = slash == 0 ? "/" : path.substr(0, slash);
		}
	}
	static void write(const std::string &p_path, const std::string &p_text) {
		const std::string path = resolve(p_path, cwd);
		add_dir(path.substr(0, path.rfind('/')).empty() ? "/" : path.substr(0, path.rfind('/')));
		files[path] = std::vector<uint8_t>(p_text.begin(), p_text.end());
	}
	static void write_bytes(const std::string &p_path, const std::vector<uint8_t> &p_bytes) {
		const std::string path = resolve(p_path, cwd);
		add_dir(path.substr(0, path.rfind('/')).empty() ? "/" : path.substr(0, path.rfind('/')));
		files[path] = p_bytes;
	}
	static std::string read(const std::string &p_path) {
		auto it = files.find(resolve(p_path, cwd));
		return it == files.end() ? std::string("<missing>") : std::string(it->second.begin(), it->second.end());
	}
	static bool exists(const std::string &p_path) { return files.count(resolve(p_path, cwd)) > 0; }
};

class FakeFile : public TestMemoryFile {
public:
	static Ref<FileAccess> create() { return memnew(FakeFile); }

	Error open_internal(const String &p_path, int p_mode_flags) override {
		const std::string path = FakeFS::resolve(FakeFS::S(map_virtual_path(p_path)), FakeFS::cwd);
		if (FakeFS::locked.count(path)) {
			return ERR_FILE_CANT_OPEN;
		}
		if (p_mode_flags & WRITE) {
			const size_t slash = path.rfind('/');
			const std::string dir = slash == 0 ? "/" : path.substr(0, slash);
			if (!FakeFS::dirs.count(dir) || FakeFS::dirs.count(path)) {
				return ERR_FILE_CANT_OPEN;
			}
			FakeFS::files[path].clear();
		} else if (!FakeFS::files.count(path)) {
			return ERR_FILE_NOT_FOUND;
		}
		_attach(&FakeFS::files[path]);
		return OK;
	}
	bool file_exists(const String &p_name) override { return FakeFS::exists(FakeFS::S(map_virtual_path(p_name))); }
	int64_t _get_size(const String &) override { return -1; }
};

class FakeDir : public DirAccess {
	ZVCLASS(FakeDir, DirAccess);

	std::string current = FakeFS::cwd;
	std::vector<std::pair<std::string, bool>> listing;
	size_t next = 0;
	bool last_dir = false;

public:
	Error list_dir_begin() override {
		listing.clear();
		next = 0;
		const std::string prefix = current == "/" ? "/" : current + "/";
		for (const std::string &d : FakeFS::dirs) {
			if (d.size() > prefix.size() && d.compare(0, prefix.size(), prefix) == 0 && d.find('/', prefix.size()) == std::string::npos) {
				listing.push_back({ d.substr(prefix.size()), true });
			}
		}
		for (const auto &f : FakeFS::files) {
			if (f.first.size() > prefix.size() && f.first.compare(0, prefix.size(), prefix) == 0 && f.first.find('/', prefix.size()) == std::string::npos) {
				listing.push_back({ f.first.substr(prefix.size()), false });
			}
		}
		return OK;
	}
	String next_entry() override {
		if (next >= listing.size()) {
			return String();
		}
		last_dir = listing[next].second;
		return String::utf8(listing[next++].first.c_str());
	}
	bool current_is_dir() const override { return last_dir; }
	bool current_entry_hidden() const override { return false; }
	void list_dir_end() override {}
	int drive_count() override { return 0; }
	String drive_name(int) override { return String(); }
	Error change_dir(String p_dir) override {
		const std::string path = FakeFS::resolve(FakeFS::S(map_virtual_path(p_dir)), current);
		if (!FakeFS::dirs.count(path)) {
			return ERR_INVALID_PARAMETER;
		}
		current = path;
		return OK;
	}
	String get_current_dir(bool) const override { return String::utf8(current.c_str()); }
	Error make_dir(String p_dir) override {
		FakeFS::add_dir(FakeFS::resolve(FakeFS::S(map_virtual_path(p_dir)), current));
		return OK;
	}
	bool file_exists(String p_file) override { return FakeFS::files.count(FakeFS::resolve(FakeFS::S(map_virtual_path(p_file)), current)) > 0; }
	bool dir_exists(String p_dir) override { return FakeFS::dirs.count(FakeFS::resolve(FakeFS::S(map_virtual_path(p_dir)), current)) > 0; }
	uint64_t get_space_left() override { return 0; }
	Error rename(String, String) override { return ERR_UNAVAILABLE; }
	Error remove(String) override { return ERR_UNAVAILABLE; }
	bool is_link(String) override { return false; }
	String read_link(String p_file) override { return p_file; }
	Error create_link(String, String) override { return ERR_UNAVAILABLE; }
	String get_filesystem_type() const override { return "FAKE"; }
};

// Installs the fake accessors and restores whatever was there before.
class FakeFSInstall {
	FileAccess::CreateFunc saved_files[FileAccess::ACCESS_MAX] = {};
	DirAccess::CreateFunc saved_dirs[DirAccess::ACCESS_MAX] = {};
	bool had_resource_path = false;
	String saved_resource_path;
	String saved_user_dir;

public:
	FakeFSInstall() {
		FakeFS::reset();
		for (int i = 0; i < FileAccess::ACCESS_MAX; i++) {
			saved_files[i] = FileAccess::factory_for((FileAccess::AccessType)i);
		}
		for (int i = 0; i < DirAccess::ACCESS_MAX; i++) {
			saved_dirs[i] = DirAccess::factory_for((DirAccess::AccessType)i);
		}
		had_resource_path = FileAccess::has_resource_path();
		saved_resource_path = FileAccess::get_resource_path();
		saved_user_dir = FileAccess::get_user_data_dir();
		FileAccess::set_factory(FileAccess::ACCESS_RESOURCES, FakeFile::create);
		FileAccess::set_factory(FileAccess::ACCESS_USERDATA, FakeFile::create);
		FileAccess::set_factory(FileAccess::ACCESS_FILESYSTEM, FakeFile::create);
		DirAccess::make_default<FakeDir>(DirAccess::ACCESS_RESOURCES);
		DirAccess::make_default<FakeDir>(DirAccess::ACCESS_USERDATA);
		DirAccess::make_default<FakeDir>(DirAccess::ACCESS_FILESYSTEM);
	}
	~FakeFSInstall() {
		for (int i = 0; i < FileAccess::ACCESS_MAX; i++) {
			FileAccess::set_factory((FileAccess::AccessType)i, saved_files[i]);
		}
		for (int i = 0; i < DirAccess::ACCESS_MAX; i++) {
			DirAccess::set_factory((DirAccess::AccessType)i, saved_dirs[i]);
		}
		if (had_resource_path) {
			FileAccess::set_resource_path(saved_resource_path);
		} else {
			FileAccess::clear_resource_path();
		}
		FileAccess::set_user_data_dir(saved_user_dir);
		FakeFS::reset();
	}
};
