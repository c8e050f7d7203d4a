#include "core/io/file_access_zip.h"

#include "core/io/zip_io.h"
#include "core/os/memory.h"

#include <cstring>

// The read-only table of the pack source: each open holds its own reference to the
// archive file, so the stream is a Ref<FileAccess> of its own and the shared
// reading, seeking and error hooks serve it as they serve any archive.
static void *zalvo_open(voidpf p_opaque, const char *p_fname, int p_mode) {
	(void)p_opaque;
	if (p_mode & ZLIB_FILEFUNC_MODE_WRITE) {
		return nullptr;
	}

	String fname;
	fname.append_utf8(p_fname ? p_fname : "");
	Ref<FileAccess> f = FileAccess::open(fname, FileAccess::READ);
	ERR_FAIL_COND_V(f.is_null(), nullptr);

	Ref<FileAccess> *stream = memnew(Ref<FileAccess>);
	*stream = f;
	return stream;
}

static uLong zalvo_write(voidpf p_opaque, voidpf p_stream, const void *p_buf, uLong p_size) {
	(void)p_opaque;
	(void)p_stream;
	(void)p_buf;
	(void)p_size;
	return 0;
}

static int zalvo_close(voidpf p_opaque, voidpf p_stream) {
	(void)p_opaque;
	memdelete((Ref<FileAccess> *)p_stream);
	return 0;
}

static zlib_filefunc_def _zalvo_io() {
	zlib_filefunc_def io;
	io.opaque = nullptr;
	io.zopen_file = zalvo_open;
	io.zread_file = zipio_read;
	io.zwrite_file = zalvo_write;
	io.ztell_file = zipio_tell;
	io.zseek_file = zipio_seek;
	io.zclose_file = zalvo_close;
	io.zerror_file = zipio_testerror;
	return io;
}

////////////////////////////////////////////////////////////////////////////////
// ZipArchive

ZipArchive *ZipArchive::instance = nullptr;

String ZipArchive::_key(const String &p_path) {
	return "res://" + PackRegistry::normalize_path(p_path);
}

void ZipArchive::close_handle(unzFile p_file) const {
	ERR_FAIL_NULL_MSG(p_file, "Cannot close a file if none is open.");
	unzCloseCurrentFile(p_file);
	unzClose(p_file);
}

unzFile ZipArchive::get_file_handle(const String &p_file) const {
	ERR_FAIL_COND_V_MSG(!file_exists(p_file), nullptr, "File '" + p_file + "' doesn't exist.");
	const File &file = files[_key(p_file)];

	zlib_filefunc_def io = _zalvo_io();
	unzFile pkg = unzOpen2(packages[file.package].utf8().get_data(), &io);
	ERR_FAIL_NULL_V_MSG(pkg, nullptr, "Cannot open file '" + packages[file.package] + "'.");
	unz_file_pos pos = file.file_pos;
	int unz_err = unzGoToFilePos(pkg, &pos);
	if (unz_err != UNZ_OK || unzOpenCurrentFile(pkg) != UNZ_OK) {
		unzClose(pkg);
		ERR_FAIL_V(nullptr);
	}
	return pkg;
}

bool ZipArchive::try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	// Archives are read from their start: no appended ZIP.
	ERR_FAIL_COND_V_MSG(p_offset != 0, false, "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with ZIP archives.");

	const String ext = p_path.get_extension().to_lower();
	if (ext != "zip" && ext != "pcz") {
		return false;
	}

	zlib_filefunc_def io = _zalvo_io();
	unzFile zfile = unzOpen2(p_path.utf8().get_data(), &io);
	ERR_FAIL_NULL_V(zfile, false);

	unz_global_info64 gi;
	int err = unzGetGlobalInfo64(zfile, &gi);
	if (err != UNZ_OK) {
		unzClose(zfile);
	}
	// (0) is UNZ_OK, spelled out so the report names it as the library does.
	ERR_FAIL_COND_V(err != (0), false);

	packages.push_back(p_path);
	const int pkg_num = packages.size() - 1;

	static const uint8_t zero_md5[16] = {};
	for (uint64_t i = 0; i < gi.number_entry; i++) {
		char filename_inzip[256];

		unz_file_info64 info;
		err = unzGetCurrentFileInfo64(zfile, &info, filename_inzip, sizeof(filename_inzip), nullptr, 0, nullptr, 0);
		if (err != UNZ_OK) {
			_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"err != (0)\" is true. Continuing.");
		} else if (info.size_filename >= sizeof(filename_inzip)) {
			// The name did not fit: a cut name would point at the wrong file.
			ERR_PRINT("Ignoring ZIP entry with a name of 256 bytes or more in '" + p_path + "'.");
		} else {
			File f;
			f.package = pkg_num;
			unzGetFilePos(zfile, &f.file_pos);

			String name;
			name.append_utf8(filename_inzip);
			// An entry name must stay inside "res://": no scheme, no absolute path, no climbing out.
			const String n = PackRegistry::normalize_path(name);
			if (n.is_empty() || n.is_absolute_path() || n.contains("://") || n == ".." || n.begins_with("../")) {
				ERR_PRINT("Ignoring pack entry with a path outside res://: '" + name + "'.");
			} else {
				const String fname = "res://" + n;
				files[fname] = f;
				if (PackRegistry::get_singleton()) {
					PackRegistry::get_singleton()->record_file(p_path, fname, 1, 0, zero_md5, this, p_replace_files, false, false);
				}
			}
		}

		if ((i + 1) < gi.number_entry) {
			if (unzGoToNextFile(zfile) != UNZ_OK) {
				// The directory is shorter than its count claims: keep what was read.
				break;
			}
		}
	}

	unzClose(zfile);
	return true;
}

bool ZipArchive::file_exists(const String &p_name) const {
	return files.has(_key(p_name));
}

Ref<FileAccess> ZipArchive::open_entry(const String &p_path, const PackEntry &p_entry) {
	return memnew(FileAccessZip(p_path, p_entry));
}

ZipArchive *ZipArchive::get_singleton() {
	if (instance == nullptr) {
		instance = memnew(ZipArchive());
	}
	return instance;
}

ZipArchive::ZipArchive() {
	instance = this;
}

ZipArchive::~ZipArchive() {
	if (instance == this) {
		instance = nullptr;
	}
	packages.clear();
}

////////////////////////////////////////////////////////////////////////////////
// FileAccessZip

Error FileAccessZip::open_internal(const String &p_path, int p_mode_flags) {
	_close();

	ERR_FAIL_COND_V(p_mode_flags & FileAccess::WRITE, FAILED);
	ZipArchive *arch = ZipArchive::instance;
	ERR_FAIL_NULL_V(arch, FAILED);
	zfile = arch->get_file_handle(p_path);
	ERR_FAIL_NULL_V(zfile, FAILED);
	at_eof = false;

	int err = unzGetCurrentFileInfo64(zfile, &file_info, nullptr, 0, nullptr, 0, nullptr, 0);
	ERR_FAIL_COND_V(err != UNZ_OK, FAILED);

	return OK;
}

void FileAccessZip::_close() {
	if (!zfile) {
		return;
	}
	ZipArchive *arch = ZipArchive::instance;
	ERR_FAIL_NULL(arch);
	arch->close_handle(zfile);
	zfile = nullptr;
}

bool FileAccessZip::is_open() const {
	return zfile != nullptr;
}

// Seeking inside an entry: the library cannot, so a backward move reopens the
// entry and a forward move reads and throws away.
static int _zip_seek_current(unzFile p_file, uint64_t p_target) {
	if (p_file == nullptr) {
		return UNZ_PARAMERROR;
	}
	uint64_t cur = unztell64(p_file);
	if (p_target < cur) {
		unzCloseCurrentFile(p_file);
		const int err = unzOpenCurrentFile(p_file);
		if (err != UNZ_OK) {
			return err;
		}
		cur = 0;
	}
	uint8_t buf[512];
	while (cur < p_target) {
		const uint64_t want = p_target - cur < sizeof(buf) ? p_target - cur : sizeof(buf);
		const int got = unzReadCurrentFile(p_file, buf, (unsigned)want);
		if (got < 0) {
			return got;
		}
		if (got == 0) {
			break;
		}
		cur += got;
	}
	return (int)p_target;
}

void FileAccessZip::seek(uint64_t p_position) {
	ERR_FAIL_NULL(zfile);
	_zip_seek_current(zfile, p_position);
	at_eof = false;
}

void FileAccessZip::seek_end(int64_t p_position) {
	ERR_FAIL_NULL(zfile);
	int64_t target = (int64_t)file_info.uncompressed_size + p_position;
	_zip_seek_current(zfile, target < 0 ? 0 : (uint64_t)target);
	at_eof = false;
}

uint64_t FileAccessZip::get_position() const {
	ERR_FAIL_NULL_V(zfile, 0);
	return unztell64(zfile);
}

uint64_t FileAccessZip::get_length() const {
	ERR_FAIL_NULL_V(zfile, 0);
	return file_info.uncompressed_size;
}

bool FileAccessZip::eof_reached() const {
	ERR_FAIL_NULL_V(zfile, true);
	return at_eof;
}

uint64_t FileAccessZip::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V(!p_dst && p_length > 0, -1);
	ERR_FAIL_NULL_V(zfile, -1);

	at_eof = unzeof(zfile);
	if (at_eof) {
		return 0;
	}
	// The library reads at most an unsigned int per call.
	uint64_t total = 0;
	while (total < p_length) {
		const uint64_t left = p_length - total;
		const unsigned chunk = left > (1u << 30) ? (1u << 30) : (unsigned)left;
		const int read = unzReadCurrentFile(zfile, p_dst + total, chunk);
		if (read < 0) {
			// Negative library codes would read as huge counts: the misuse value stands for them.
			_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"read < 0\" is true. Returning: read");
			return UINT64_MAX;
		}
		total += read;
		if ((unsigned)read < chunk) {
			break;
		}
	}
	if (total < p_length) {
		at_eof = true;
	}
	return total;
}

Error FileAccessZip::get_error() const {
	if (!zfile) {
		return ERR_UNCONFIGURED;
	}
	if (eof_reached()) {
		return ERR_FILE_EOF;
	}
	return OK;
}

void FileAccessZip::flush() {
	ERR_FAIL();
}

bool FileAccessZip::store_buffer(const uint8_t * /*p_src*/, uint64_t /*p_length*/) {
	ERR_FAIL_V(false);
}

void FileAccessZip::close() {
	_close();
}

FileAccessZip::FileAccessZip(const String &p_path, const PackEntry & /*p_file*/) {
	memset(&file_info, 0, sizeof(file_info));
	open_internal(p_path, FileAccess::READ);
}

FileAccessZip::~FileAccessZip() {
	_close();
}
