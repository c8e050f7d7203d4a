#include "drivers/unix/dir_access_unix.h"

#include "core/error/error_macros.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

static String _from_native(const char *p_path) {
	String s;
	s.append_utf8(p_path);
	return s;
}

// realpath(3) into a String; empty when the path does not resolve.
static String _resolve(const String &p_path) {
	char buf[PATH_MAX];
	if (::realpath(p_path.utf8().get_data(), buf) == nullptr) {
		return String();
	}
	return _from_native(buf);
}

static bool _is_inside(const String &p_path, const String &p_root) {
	if (p_root.is_empty()) {
		return true;
	}
	if (p_root == "/") {
		return true;
	}
	return p_path == p_root || p_path.begins_with(p_root + "/");
}

String DirAccessUnix::_resolved_root() const {
	const AccessType at = get_access_type();
	if (at != ACCESS_RESOURCES && at != ACCESS_USERDATA) {
		return String();
	}
	String root = get_root_directory();
	if (root.is_empty()) {
		// An empty root stands for the process's current directory.
		root = ".";
	}
	return _resolve(root);
}

String DirAccessUnix::fix_path(const String &p_path) const {
	String p = p_path.replace("\\", "/");
	const String prefix = get_root_prefix();
	if (!prefix.is_empty() && p.begins_with(prefix)) {
		return map_virtual_path(p);
	}
	if (p.is_relative_path() && !p.contains("://")) {
		return current_dir.path_join(p);
	}
	return p;
}

Error DirAccessUnix::list_dir_begin() {
	list_dir_end();
	dir_stream = opendir(current_dir.utf8().get_data());
	if (!dir_stream) {
		return ERR_CANT_OPEN;
	}
	return OK;
}

String DirAccessUnix::next_entry() {
	if (!dir_stream) {
		return String();
	}
	dirent *entry = readdir(dir_stream);
	if (entry == nullptr) {
		list_dir_end();
		return String();
	}

	const String fname = _from_native(entry->d_name);

	// Links count as what they point to; erase_all_contents asks is_link separately.
	_cisdir = false;
	if (entry->d_type == DT_DIR) {
		_cisdir = true;
	} else if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
		struct stat st;
		const String full = current_dir.path_join(fname);
		if (stat(full.utf8().get_data(), &st) == 0) {
			_cisdir = S_ISDIR(st.st_mode);
		}
	}

	_cishidden = fname != "." && fname != ".." && fname.begins_with(".");

	return fname;
}

bool DirAccessUnix::current_is_dir() const {
	return _cisdir;
}

bool DirAccessUnix::current_entry_hidden() const {
	return _cishidden;
}

void DirAccessUnix::list_dir_end() {
	if (dir_stream) {
		closedir(dir_stream);
	}
	dir_stream = nullptr;
	_cisdir = false;
}

int DirAccessUnix::drive_count() {
	return 0;
}

String DirAccessUnix::drive_name(int /*p_drive*/) {
	return String();
}

// An absolute, lexically simplified form: the current directory keeps the path
// as the caller walked it, so ".." out of a linked directory goes back where it came from.
static String _absolute_logical(const String &p_path) {
	String p = p_path;
	if (p.is_relative_path()) {
		char buf[PATH_MAX];
		if (getcwd(buf, sizeof(buf)) == nullptr) {
			return String();
		}
		p = _from_native(buf).path_join(p);
	}
	p = p.simplify_path();
	while (p.length() > 1 && p.ends_with("/")) {
		p = p.substr(0, p.length() - 1);
	}
	return p;
}

String DirAccessUnix::_logical_root() const {
	String root = get_root_directory();
	if (root.is_empty()) {
		root = ".";
	}
	return _absolute_logical(root);
}

Error DirAccessUnix::change_dir(String p_dir) {
	if (p_dir.is_empty()) {
		return ERR_INVALID_PARAMETER;
	}
	const String mapped = fix_path(p_dir);
	if (mapped.is_empty()) {
		return ERR_INVALID_PARAMETER;
	}
	const String logical = _absolute_logical(mapped);
	// The real target decides existence and containment: a link cannot lead out of the root.
	const String real = _resolve(mapped);
	if (logical.is_empty() || real.is_empty()) {
		return ERR_INVALID_PARAMETER;
	}
	struct stat st;
	if (stat(real.utf8().get_data(), &st) != 0 || !S_ISDIR(st.st_mode)) {
		return ERR_INVALID_PARAMETER;
	}

	const AccessType at = get_access_type();
	if (at == ACCESS_RESOURCES || at == ACCESS_USERDATA) {
		const String root = _resolved_root();
		// A root that does not exist keeps the accessor where it is.
		if (root.is_empty() || !_is_inside(real, root) || !_is_inside(logical, _logical_root())) {
			return ERR_INVALID_PARAMETER;
		}
	}

	current_dir = logical;
	return OK;
}

String DirAccessUnix::get_current_dir(bool /*p_include_drive*/) const {
	const String prefix = get_root_prefix();
	if (!prefix.is_empty()) {
		const String root = _logical_root();
		if (!root.is_empty() && _is_inside(current_dir, root)) {
			String rel = current_dir.substr(root.length());
			while (rel.begins_with("/")) {
				rel = rel.substr(1);
			}
			return prefix + rel;
		}
	}
	return current_dir;
}

Error DirAccessUnix::make_dir(String p_dir) {
	const String path = fix_path(p_dir);
	if (path.is_empty()) {
		return ERR_INVALID_PARAMETER;
	}
	if (::mkdir(path.utf8().get_data(), 0777) == 0) {
		return OK;
	}
	if (errno == EEXIST) {
		return ERR_ALREADY_EXISTS;
	}
	return ERR_CANT_CREATE;
}

bool DirAccessUnix::file_exists(String p_file) {
	const String path = fix_path(p_file);
	struct stat st;
	if (path.is_empty() || stat(path.utf8().get_data(), &st) != 0) {
		return false;
	}
	return !S_ISDIR(st.st_mode);
}

bool DirAccessUnix::dir_exists(String p_dir) {
	const String path = fix_path(p_dir);
	struct stat st;
	if (path.is_empty() || stat(path.utf8().get_data(), &st) != 0) {
		return false;
	}
	return S_ISDIR(st.st_mode);
}

uint64_t DirAccessUnix::get_space_left() {
	struct statvfs vfs;
	if (statvfs(current_dir.utf8().get_data(), &vfs) != 0) {
		return 0;
	}
	return (uint64_t)vfs.f_bavail * (uint64_t)vfs.f_frsize;
}

Error DirAccessUnix::rename(String p_from, String p_to) {
	const String from = fix_path(p_from);
	const String to = fix_path(p_to);
	if (from.is_empty() || to.is_empty()) {
		return ERR_INVALID_PARAMETER;
	}
	// A file in the way is replaced; a directory in the way is never, not even an empty one
	// (the host would silently take an empty directory's place).
	struct stat from_st;
	struct stat to_st;
	if (lstat(from.utf8().get_data(), &from_st) == 0 && lstat(to.utf8().get_data(), &to_st) == 0 && S_ISDIR(to_st.st_mode) && (from_st.st_dev != to_st.st_dev || from_st.st_ino != to_st.st_ino)) {
		return FAILED;
	}
	return ::rename(from.utf8().get_data(), to.utf8().get_data()) == 0 ? OK : FAILED;
}

Error DirAccessUnix::remove(String p_name) {
	const String path = fix_path(p_name);
	struct stat st;
	if (path.is_empty() || lstat(path.utf8().get_data(), &st) != 0) {
		return FAILED;
	}
	// A link is removed itself, never what it points to.
	const int r = S_ISDIR(st.st_mode) ? ::rmdir(path.utf8().get_data()) : ::unlink(path.utf8().get_data());
	return r == 0 ? OK : FAILED;
}

bool DirAccessUnix::is_link(String p_file) {
	String path = fix_path(p_file);
	while (path.length() > 1 && path.ends_with("/")) {
		path = path.substr(0, path.length() - 1);
	}
	struct stat st;
	if (path.is_empty() || lstat(path.utf8().get_data(), &st) != 0) {
		return false;
	}
	return S_ISLNK(st.st_mode);
}

String DirAccessUnix::read_link(String p_file) {
	const String path = fix_path(p_file);
	char buf[PATH_MAX + 1];
	const ssize_t len = readlink(path.utf8().get_data(), buf, PATH_MAX);
	if (len < 0) {
		return p_file;
	}
	buf[len] = 0;
	return _from_native(buf);
}

Error DirAccessUnix::create_link(String p_source, String p_target) {
	// The link keeps the source text as written: relative links stay relative to the link.
	const String target = fix_path(p_target);
	if (target.is_empty() || p_source.is_empty()) {
		return FAILED;
	}
	return symlink(p_source.utf8().get_data(), target.utf8().get_data()) == 0 ? OK : FAILED;
}

String DirAccessUnix::get_filesystem_type() const {
	struct statfs fs;
	ERR_FAIL_COND_V(statfs(current_dir.utf8().get_data(), &fs) != 0, String());
	switch ((uint64_t)fs.f_type) {
		case 0xEF53:
			return "EXT4";
		case 0x01021994:
			return "TMPFS";
		case 0x9123683E:
			return "BTRFS";
		case 0x58465342:
			return "XFS";
		case 0x794C7630:
			return "OVERLAYFS";
		case 0x6969:
			return "NFS";
		case 0x4d44:
			return "FAT";
		case 0x2011BAB0:
			return "EXFAT";
		case 0x5346544e:
			return "NTFS";
		default:
			return String();
	}
}

bool DirAccessUnix::is_case_sensitive(const String &p_path) const {
	const String path = fix_path(p_path);
	const int fd = ::open(path.utf8().get_data(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
	if (fd < 0) {
		return false;
	}
	// A directory with case folding on (ext4, f2fs), or a FAT-family volume, ignores case.
	int flags = 0;
	bool sensitive = !(ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL));
	struct statfs fs;
	if (sensitive && fstatfs(fd, &fs) == 0) {
		const uint64_t type = (uint64_t)fs.f_type;
		sensitive = type != 0x4d44 && type != 0x2011BAB0;
	}
	::close(fd);
	return sensitive;
}

bool DirAccessUnix::is_equivalent(const String &p_path_a, const String &p_path_b) const {
	struct stat a;
	struct stat b;
	const String pa = fix_path(p_path_a);
	const String pb = fix_path(p_path_b);
	if (stat(pa.utf8().get_data(), &a) == 0 && stat(pb.utf8().get_data(), &b) == 0) {
		return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
	}
	return DirAccess::is_equivalent(p_path_a, p_path_b);
}

DirAccessUnix::DirAccessUnix() {
	// A new file-system accessor starts in the process's current directory.
	char buf[PATH_MAX];
	if (getcwd(buf, sizeof(buf)) != nullptr) {
		current_dir = _from_native(buf);
	} else {
		current_dir = "/";
	}
}

DirAccessUnix::~DirAccessUnix() {
	list_dir_end();
}
