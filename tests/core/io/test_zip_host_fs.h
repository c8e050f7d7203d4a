#pragma once

// Host files and directories for the tests of core code that needs a real,
// writable, listable file system: plain POSIX files under a fresh temporary
// directory, installed as every file and directory kind while a scope lives.

#include "core/io/dir_access.h"
#include "core/io/file_access.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <sys/stat.h>
#include <vector>

namespace host_fs_test {

inline std::string S(const String &p_s) {
	return p_s.utf8().get_data();
}

class HostFile : public FileAccess {
	FILE *f = nullptr;
	mutable bool eof = false;
	mutable bool failed = false;

public:
	static Ref<FileAccess> create() { return memnew(HostFile); }

	Error open_internal(const String &p_path, int p_mode_flags) override {
		close();
		const char *mode = "rb";
		switch (p_mode_flags) {
			case READ:
				mode = "rb";
				break;
			case WRITE:
				mode = "wb";
				break;
			case READ_WRITE:
				mode = "rb+";
				break;
			case WRITE_READ:
				mode = "wb+";
				break;
			default:
				return ERR_INVALID_PARAMETER;
		}
		f = fopen(S(p_path).c_str(), mode);
		eof = false;
		failed = false;
		return f ? OK : ERR_FILE_CANT_OPEN;
	}
	bool is_open() const override { return f != nullptr; }
	void seek(uint64_t p_position) override {
		eof = false;
		fseeko(f, (off_t)p_position, SEEK_SET);
	}
	void seek_end(int64_t p_position) override {
		eof = false;
		fseeko(f, (off_t)p_position, SEEK_END);
	}
	uint64_t get_position() const override { return (uint64_t)ftello(f); }
	uint64_t get_length() const override {
		const off_t pos = ftello(f);
		fseeko(f, 0, SEEK_END);
		const off_t len = ftello(f);
		fseeko(f, pos, SEEK_SET);
		return (uint64_t)len;
	}
	bool eof_reached() const override { return eof; }
	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override {
		if (p_length == 0) {
			return 0;
		}
		const size_t got = fread(p_dst, 1, p_length, f);
		if (got < p_length) {
			eof = true;
		}
		return got;
	}
	Error get_error() const override { return failed ? FAILED : (eof ? ERR_FILE_EOF : OK); }
	Error resize(int64_t) override { return ERR_UNAVAILABLE; }
	void flush() override { fflush(f); }
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override {
		if (p_length == 0) {
			return true;
		}
		const bool ok = fwrite(p_src, 1, p_length, f) == p_length;
		failed = failed || !ok;
		return ok;
	}
	void close() override {
		if (f) {
			fclose(f);
			f = nullptr;
		}
	}
	bool file_exists(const String &p_name) override {
		std::error_code ec;
		return std::filesystem::is_regular_file(S(p_name), ec);
	}
	uint64_t _get_modified_time(const String &p_file) override {
		struct stat st;
		return stat(S(p_file).c_str(), &st) == 0 ? (uint64_t)st.st_mtime : 0;
	}
	uint64_t _get_access_time(const String &) override { return 0; }
	int64_t _get_size(const String &) override { return -1; }
	uint32_t _get_unix_permissions(const String &) override { return 0; }
	Error _set_unix_permissions(const String &, uint32_t) override { return ERR_UNAVAILABLE; }
	bool _get_hidden_attribute(const String &) override { return false; }
	Error _set_hidden_attribute(const String &, bool) override { return ERR_UNAVAILABLE; }
	bool _get_read_only_attribute(const String &) override { return false; }
	Error _set_read_only_attribute(const String &, bool) override { return ERR_UNAVAILABLE; }
	~HostFile() override { close(); }
};

class HostDir : public DirAccess {
	std::string cwd = "/";
	std::vector<std::pair<std::string, bool>> listing;
	size_t next_index = 0;
	bool last_is_dir = false;

	std::string _abs(const String &p_path) const {
		const std::string p = S(p_path);
		if (!p.empty() && p[0] == '/') {
			return p;
		}
		return (std::filesystem::path(cwd) / p).lexically_normal().string();
	}

public:
	static Ref<DirAccess> create() { return memnew(HostDir); }

	Error list_dir_begin() override {
		listing.clear();
		next_index = 0;
		std::error_code ec;
		for (const auto &e : std::filesystem::directory_iterator(cwd, ec)) {
			listing.push_back({ e.path().filename().string(), e.is_directory() });
		}
		return ec ? FAILED : OK;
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
	void list_dir_end() override { listing.clear(); }
	int drive_count() override { return 0; }
	String drive_name(int) override { return String(); }
	Error change_dir(String p_dir) override {
		const std::string target = _abs(p_dir);
		std::error_code ec;
		if (!std::filesystem::is_directory(target, ec)) {
			return ERR_INVALID_PARAMETER;
		}
		cwd = target;
		return OK;
	}
	String get_current_dir(bool) const override { return String::utf8(cwd.c_str()); }
	Error make_dir(String p_dir) override {
		std::error_code ec;
		const std::string target = _abs(p_dir);
		if (std::filesystem::is_directory(target, ec)) {
			return ERR_ALREADY_EXISTS;
		}
		return std::filesystem::create_directory(target, ec) ? OK : ERR_CANT_CREATE;
	}
	bool file_exists(String p_file) override {
		std::error_code ec;
		return std::filesystem::is_regular_file(_abs(p_file), ec);
	}
	bool dir_exists(String p_dir) override {
		std::error_code ec;
		return std::filesystem::is_directory(_abs(p_dir), ec);
	}
	uint64_t get_space_left() override { return 0; }
	Error rename(String p_from, String p_to) override {
		std::error_code ec;
		std::filesystem::rename(_abs(p_from), _abs(p_to), ec);
		return ec ? FAILED : OK;
	}
	Error remove(String p_name) override {
		std::error_code ec;
		return std::filesystem::remove(_abs(p_name), ec) ? OK : FAILED;
	}
	bool is_link(String) override { return false; }
	String read_link(String p_file) override { return p_file; }
	Error create_link(String, String) override { return ERR_UNAVAILABLE; }
	String get_filesystem_type() const override { return "HOST"; }
};

// A fresh temporary directory with the host kinds installed; everything is put back and removed at the end.
class HostFsScope {
	FileAccess::CreateFunc saved_files[FileAccess::ACCESS_MAX];
	DirAccess::CreateFunc saved_dirs[DirAccess::ACCESS_MAX];

public:
	std::string root;

	HostFsScope() {
		for (int i = 0; i < FileAccess::ACCESS_MAX; i++) {
			saved_files[i] = FileAccess::factory_for((FileAccess::AccessType)i);
			FileAccess::set_factory((FileAccess::AccessType)i, &HostFile::create);
		}
		for (int i = 0; i < DirAccess::ACCESS_MAX; i++) {
			saved_dirs[i] = DirAccess::factory_for((DirAccess::AccessType)i);
			DirAccess::set_factory((DirAccess::AccessType)i, &HostDir::create);
		}
		char tmpl[] = "/tmp/zalvo_test_XXXXXX";
		const char *made = mkdtemp(tmpl);
		root = made ? made : "/tmp";
	}
	~HostFsScope() {
		for (int i = 0; i < FileAccess::ACCESS_MAX; i++) {
			FileAccess::set_factory((FileAccess::AccessType)i, saved_files[i]);
		}
		for (int i = 0; i < DirAccess::ACCESS_MAX; i++) {
			DirAccess::set_factory((DirAccess::AccessType)i, saved_dirs[i]);
		}
		std::error_code ec;
		if (root != "/tmp") {
			std::filesystem::remove_all(root, ec);
		}
	}

	String path(const std::string &p_rel) const { return String::utf8((root + "/" + p_rel).c_str()); }

	void write(const std::string &p_rel, const std::string &p_bytes) const {
		const std::filesystem::path p = root + "/" + p_rel;
		std::error_code ec;
		std::filesystem::create_directories(p.parent_path(), ec);
		std::ofstream out(p, std::ios::binary);
		out.write(p_bytes.data(), (std::streamsize)p_bytes.size());
	}
	void write(const std::string &p_rel, const std::vector<uint8_t> &p_bytes) const {
		write(p_rel, std::string(p_bytes.begin(), p_bytes.end()));
	}
	std::string read(const std::string &p_rel) const {
		std::ifstream in(root + "/" + p_rel, std::ios::binary);
		return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	}
	bool exists(const std::string &p_rel) const {
		std::error_code ec;
		return std::filesystem::exists(root + "/" + p_rel, ec);
	}
	std::vector<std::string> list(const std::string &p_rel) const {
		std::vector<std::string> out;
		std::error_code ec;
		for (const auto &e : std::filesystem::directory_iterator(root + "/" + p_rel, ec)) {
			out.push_back(e.path().filename().string());
		}
		std::sort(out.begin(), out.end());
		return out;
	}
};

} // namespace host_fs_test
