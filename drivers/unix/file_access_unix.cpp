#include "drivers/unix/file_access_unix.h"

#include "core/error/error_macros.h"
#include "core/os/os.h"
#include "drivers/unix/file_access_unix_pipe.h"

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

bool FileAccessUnix::use_save_and_swap = false;

void FileAccessUnix::setup() {
	FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_RESOURCES);
	FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_USERDATA);
	FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_FILESYSTEM);
	FileAccess::make_default<FileAccessUnixPipe>(FileAccess::ACCESS_NAMED_PIPE);
	FileAccess::set_save_and_swap_func(&FileAccessUnix::set_use_save_and_swap);
}

static String _current_dir() {
	char buf[PATH_MAX];
	if (getcwd(buf, sizeof(buf)) == nullptr) {
		return String();
	}
	return String::utf8(buf);
}

String FileAccessUnix::fix_path(const String &p_path) const {
	String r_path = map_virtual_path(p_path);
	// A virtual path that nothing mapped (no project yet) names no host file; here
	// "res:" would otherwise be an ordinary directory name under the working directory.
	if (r_path.begins_with("res://") || r_path.begins_with("uid://") || r_path.begins_with("user://")) {
		return String();
	}
	if (!r_path.is_empty() && !r_path.begins_with("/")) {
		r_path = _current_dir().path_join(r_path);
	}
	return r_path.simplify_path();
}

void FileAccessUnix::check_errors(bool p_write) const {
	ERR_FAIL_NULL_MSG(f, "File must be opened before use.");

	last_error = OK;
	if (ferror(f)) {
		if (p_write) {
			last_error = ERR_FILE_CANT_WRITE;
			return;
		}
		last_error = ERR_FILE_CANT_READ;
	}
	if (!p_write && feof(f)) {
		last_error = ERR_FILE_EOF;
	}
}

Error FileAccessUnix::open_internal(const String &p_path, int p_mode_flags) {
	_close();

	path_src = p_path;
	path = fix_path(p_path);

	const char *mode_string;
	if (p_mode_flags == READ) {
		mode_string = "rb";
	} else if (p_mode_flags == WRITE) {
		mode_string = "wb";
	} else if (p_mode_flags == READ_WRITE) {
		mode_string = "rb+";
	} else if (p_mode_flags == WRITE_READ) {
		mode_string = "wb+";
	} else {
		return ERR_INVALID_PARAMETER;
	}

	// An empty native path is what a root-escaping virtual path maps to.
	if (path.is_empty()) {
		last_error = ERR_FILE_BAD_PATH;
		return last_error;
	}

	CharString native = path.utf8();
	struct stat st = {};
	if (stat(native.get_data(), &st) == 0 && S_ISDIR(st.st_mode)) {
		last_error = ERR_FILE_CANT_OPEN;
		return last_error;
	}

	if (use_save_and_swap && p_mode_flags == WRITE) {
		// Claim a fresh sibling name; O_EXCL never takes over someone else's file.
		uint64_t counter = OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : (uint64_t)getpid();
		while (true) {
			const String candidate = path + String::num_uint64(counter) + ".tmp";
			counter++;
			FILE *probe = fopen(candidate.utf8().get_data(), "wbx");
			if (probe) {
				fclose(probe);
				save_path = path;
				path = candidate;
				native = path.utf8();
				break;
			}
			if (errno != EEXIST) {
				last_error = ERR_FILE_CANT_WRITE;
				return FAILED;
			}
		}
	}

	f = fopen(native.get_data(), mode_string);
	if (f == nullptr) {
		last_error = (errno == ENOENT) ? ERR_FILE_NOT_FOUND : ERR_FILE_CANT_OPEN;
		save_path = String();
		return last_error;
	}

	last_error = OK;
	open_flags = p_mode_flags;
	last_op = 0;
	return OK;
}

void FileAccessUnix::_close() {
	if (!f) {
		return;
	}

	fclose(f);
	f = nullptr;

	if (!save_path.is_empty()) {
		const int rename_error = rename(path.utf8().get_data(), save_path.utf8().get_data());
		save_path = String();
		// The data stays in the temporary sibling.
		ERR_FAIL_COND_MSG(rename_error != 0, "Safe save failed. This may be a permissions problem.");
	}
}

void FileAccessUnix::close() {
	_close();
}

bool FileAccessUnix::is_open() const {
	return f != nullptr;
}

String FileAccessUnix::get_path() const {
	return path_src;
}

String FileAccessUnix::get_path_absolute() const {
	return path;
}

void FileAccessUnix::seek(uint64_t p_position) {
	ERR_FAIL_NULL_MSG(f, "File must be opened before use.");

	if (open_flags == READ_WRITE || open_flags == WRITE_READ) {
		last_op = 0;
	}
	if (p_position > (uint64_t)INT64_MAX || fseeko(f, (off_t)p_position, SEEK_SET)) {
		check_errors();
	}
}

void FileAccessUnix::seek_end(int64_t p_position) {
	ERR_FAIL_NULL_MSG(f, "File must be opened before use.");

	if (open_flags == READ_WRITE || open_flags == WRITE_READ) {
		last_op = 0;
	}
	if (fseeko(f, (off_t)p_position, SEEK_END)) {
		check_errors();
	}
}

uint64_t FileAccessUnix::get_position() const {
	ERR_FAIL_NULL_V_MSG(f, 0, "File must be opened before use.");

	const off_t pos = ftello(f);
	if (pos < 0) {
		check_errors();
		ERR_FAIL_V(0);
	}
	return (uint64_t)pos;
}

uint64_t FileAccessUnix::get_length() const {
	ERR_FAIL_NULL_V_MSG(f, 0, "File must be opened before use.");

	const off_t pos = ftello(f);
	ERR_FAIL_COND_V(pos < 0, 0);
	ERR_FAIL_COND_V(fseeko(f, 0, SEEK_END), 0);
	const off_t size = ftello(f);
	ERR_FAIL_COND_V(size < 0, 0);
	ERR_FAIL_COND_V(fseeko(f, pos, SEEK_SET), 0);
	return (uint64_t)size;
}

bool FileAccessUnix::eof_reached() const {
	return f && feof(f);
}

uint64_t FileAccessUnix::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_NULL_V_MSG(f, -1, "File must be opened before use.");
	ERR_FAIL_COND_V(!p_dst && p_length > 0, -1);

	if (open_flags == READ_WRITE || open_flags == WRITE_READ) {
		if (last_op == 2) {
			fflush(f);
		}
		last_op = 1;
	}
	const uint64_t read = fread(p_dst, 1, p_length, f);
	check_errors();
	return read;
}

Error FileAccessUnix::get_error() const {
	return last_error;
}

Error FileAccessUnix::resize(int64_t p_length) {
	ERR_FAIL_NULL_V_MSG(f, FAILED, "File must be opened before use.");
	ERR_FAIL_COND_V(p_length < 0, ERR_INVALID_PARAMETER);

	// Buffered bytes must reach the file first, or they would land past the new end.
	fflush(f);
	const int res = ftruncate(fileno(f), (off_t)p_length);
	if (res == 0) {
		return OK;
	}
	switch (errno) {
		case EBADF:
		case EACCES:
		case EPERM:
			return ERR_FILE_CANT_OPEN;
		case EINVAL:
		case EFBIG:
			return ERR_INVALID_PARAMETER;
		case ENOSPC:
			return ERR_OUT_OF_MEMORY;
		default:
			return FAILED;
	}
}

void FileAccessUnix::flush() {
	ERR_FAIL_NULL_MSG(f, "File must be opened before use.");

	fflush(f);
	if (last_op == 2) {
		last_op = 0;
	}
}

bool FileAccessUnix::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_NULL_V_MSG(f, false, "File must be opened before use.");
	if (p_length == 0) {
		// Nothing to write; an empty buffer may come with a null pointer, which fwrite must not see.
		return true;
	}
	ERR_FAIL_NULL_V(p_src, false);

	if (open_flags == READ_WRITE || open_flags == WRITE_READ) {
		if (last_op == 1) {
			// A write after a read needs a repositioning call, even after the read hit the end.
			fseeko(f, 0, SEEK_CUR);
		}
		last_op = 2;
	}
	const bool res = fwrite(p_src, 1, p_length, f) == p_length;
	check_errors(true);
	return res;
}

bool FileAccessUnix::file_exists(const String &p_path) {
	const String filename = fix_path(p_path);
	if (filename.is_empty()) {
		return false;
	}
	struct stat st = {};
	if (stat(filename.utf8().get_data(), &st) != 0) {
		return false;
	}
	return S_ISREG(st.st_mode);
}

uint64_t FileAccessUnix::_get_modified_time(const String &p_file) {
	const String file = fix_path(p_file);
	struct stat st = {};
	if (file.is_empty() || stat(file.utf8().get_data(), &st) != 0 || st.st_mtime < 0) {
		return 0;
	}
	return (uint64_t)st.st_mtime;
}

uint64_t FileAccessUnix::_get_access_time(const String &p_file) {
	const String file = fix_path(p_file);
	struct stat st = {};
	if (file.is_empty() || stat(file.utf8().get_data(), &st) != 0 || st.st_atime < 0) {
		ERR_FAIL_V_MSG(0, "Failed to get access time for: " + p_file);
	}
	return (uint64_t)st.st_atime;
}

int64_t FileAccessUnix::_get_size(const String &p_file) {
	const String file = fix_path(p_file);
	struct stat st = {};
	if (file.is_empty() || stat(file.utf8().get_data(), &st) != 0 || S_ISDIR(st.st_mode)) {
		ERR_FAIL_V_MSG(-1, "Failed to get size for: " + p_file);
	}
	return (int64_t)st.st_size;
}

uint32_t FileAccessUnix::_get_unix_permissions(const String &p_file) {
	const String file = fix_path(p_file);
	struct stat st = {};
	if (file.is_empty() || stat(file.utf8().get_data(), &st) != 0) {
		ERR_FAIL_V_MSG(0, "Failed to get unix permissions for: " + p_file);
	}
	return (uint32_t)(st.st_mode & 07777);
}

Error FileAccessUnix::_set_unix_permissions(const String &p_file, uint32_t p_permissions) {
	const String file = fix_path(p_file);
	if (file.is_empty() || chmod(file.utf8().get_data(), (mode_t)(p_permissions & 07777)) != 0) {
		return FAILED;
	}
	return OK;
}

bool FileAccessUnix::_get_hidden_attribute(const String &p_file) {
	// Hidden on this host means a name that starts with a dot.
	return fix_path(p_file).get_file().begins_with(".");
}

Error FileAccessUnix::_set_hidden_attribute(const String & /*p_file*/, bool /*p_hidden*/) {
	return ERR_UNAVAILABLE;
}

bool FileAccessUnix::_get_read_only_attribute(const String &p_file) {
	const String file = fix_path(p_file);
	struct stat st = {};
	if (file.is_empty() || stat(file.utf8().get_data(), &st) != 0) {
		ERR_FAIL_V_MSG(false, "Failed to get attributes for: " + p_file);
	}
	return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

Error FileAccessUnix::_set_read_only_attribute(const String &p_file, bool p_ro) {
	const String file = fix_path(p_file);
	struct stat st = {};
	if (file.is_empty() || stat(file.utf8().get_data(), &st) != 0) {
		ERR_FAIL_V_MSG(FAILED, "Failed to get attributes for: " + p_file);
	}
	mode_t mode = st.st_mode & 07777;
	if (p_ro) {
		mode &= ~(S_IWUSR | S_IWGRP | S_IWOTH);
	} else {
		mode |= S_IWUSR;
	}
	if (chmod(file.utf8().get_data(), mode) != 0) {
		ERR_FAIL_V_MSG(FAILED, "Failed to set attributes for: " + p_file);
	}
	return OK;
}

FileAccessUnix::~FileAccessUnix() {
	_close();
}
