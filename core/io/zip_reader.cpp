#include "core/io/zip_reader.h"

#include "core/io/zip_io.h"
#include "core/object/class_db.h"

Error ZIPReader::open(const String &p_path) {
	if (fa.is_valid()) {
		close();
	}

	zlib_filefunc_def io = zipio_create_io(&fa);
	uzf = unzOpen2(p_path.utf8().get_data(), &io);
	if (uzf == nullptr) {
		fa.unref();
		// The library cannot find an end record at the very start of the file, which is
		// where an archive without entries keeps it: such an archive is open and lists nothing.
		Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
		if (f.is_valid() && _is_empty_archive(f)) {
			fa = f;
			return OK;
		}
		return FAILED;
	}
	return OK;
}

bool ZIPReader::_is_empty_archive(const Ref<FileAccess> &p_file) {
	const uint64_t end_record = 22;
	const uint64_t length = p_file->get_length();
	if (length < end_record || length > end_record + UINT16_MAX) {
		return false;
	}
	p_file->seek(0);
	const uint32_t signature = p_file->get_32();
	const uint16_t disk = p_file->get_16();
	const uint16_t directory_disk = p_file->get_16();
	const uint16_t disk_entries = p_file->get_16();
	const uint16_t entries = p_file->get_16();
	const uint32_t directory_size = p_file->get_32();
	const uint32_t directory_offset = p_file->get_32();
	const uint16_t comment_length = p_file->get_16();
	return signature == 0x06054b50 && disk == 0 && directory_disk == 0 && disk_entries == 0 && entries == 0 && directory_size == 0 && directory_offset == 0 && comment_length == length - end_record;
}

Error ZIPReader::close() {
	ERR_FAIL_COND_V_MSG(fa.is_null(), FAILED, "ZIPReader cannot be closed because it is not open.");

	// The library frees its handle and closes the file whatever the result; an archive
	// without entries has no handle.
	const Error err = (uzf == nullptr || unzClose(uzf) == UNZ_OK) ? OK : FAILED;
	uzf = nullptr;
	fa.unref();
	return err;
}

bool ZIPReader::_current_name(String &r_name) const {
	// Most names fit a generous buffer; a longer one is asked for again at its exact size.
	const int buffer_size = 16384;
	char filename[buffer_size];
	unz_file_info64 info;
	int err = unzGetCurrentFileInfo64(uzf, &info, filename, buffer_size, nullptr, 0, nullptr, 0);
	if (err != UNZ_OK) {
		return false;
	}
	if (info.size_filename < (uLong)buffer_size) {
		r_name = String::utf8(filename, (int)info.size_filename);
		return true;
	}
	Vector<char> long_name;
	long_name.resize(info.size_filename);
	err = unzGetCurrentFileInfo64(uzf, &info, long_name.ptrw(), info.size_filename, nullptr, 0, nullptr, 0);
	if (err != UNZ_OK) {
		return false;
	}
	r_name = String::utf8(long_name.ptr(), (int)info.size_filename);
	return true;
}

Vector<String> ZIPReader::get_files() {
	ERR_FAIL_COND_V_MSG(fa.is_null(), PackedStringArray(), "ZIPReader must be opened before use.");
	if (uzf == nullptr) {
		return PackedStringArray();
	}

	unz_global_info gi;
	int err = unzGetGlobalInfo(uzf, &gi);
	// (0) is UNZ_OK, spelled out so the reports name it as the library does.
	ERR_FAIL_COND_V(err != (0), PackedStringArray());
	if (gi.number_entry == 0) {
		return PackedStringArray();
	}

	err = unzGoToFirstFile(uzf);
	ERR_FAIL_COND_V(err != (0), PackedStringArray());

	Vector<String> arr;
	do {
		String name;
		if (_current_name(name)) {
			arr.push_back(name);
		}
	} while (unzGoToNextFile(uzf) == UNZ_OK);

	return arr;
}

Vector<uint8_t> ZIPReader::read_file(const String &p_path, bool p_case_sensitive) {
	ERR_FAIL_COND_V_MSG(fa.is_null(), PackedByteArray(), "ZIPReader must be opened before use.");

	int err = UNZ_OK;

	// Walk the entries: the library's own lookup refuses names of 256 bytes or more.
	bool found = false;
	if (unzGoToFirstFile(uzf) == UNZ_OK) {
		do {
			String name;
			if (_current_name(name)) {
				if (p_case_sensitive ? name == p_path : name.nocasecmp_to(p_path) == 0) {
					found = true;
					break;
				}
			}
		} while (unzGoToNextFile(uzf) == UNZ_OK);
	}
	err = found ? UNZ_OK : UNZ_END_OF_LIST_OF_FILE;
	ERR_FAIL_COND_V_MSG(err != (0), PackedByteArray(), "File does not exist in zip archive: " + p_path);

	err = unzOpenCurrentFile(uzf);
	ERR_FAIL_COND_V_MSG(err != (0), PackedByteArray(), "Could not open file within zip archive.");

	unz_file_info info;
	err = unzGetCurrentFileInfo(uzf, &info, nullptr, 0, nullptr, 0, nullptr, 0);
	ERR_FAIL_COND_V_MSG(err != (0), PackedByteArray(), "Unable to read file information from zip archive.");

	ERR_FAIL_COND_V_MSG(info.uncompressed_size > 0x7fffffff, PackedByteArray(), "File contents too large to read from zip archive (>2 GB).");

	// The recorded size may lie: the buffer grows with the bytes that really come out,
	// so a hostile size costs no more memory than the data behind it.
	const int total = (int)info.uncompressed_size;
	const int first_block = 1 << 20;
	PackedByteArray data;
	data.resize(total < first_block ? total : first_block);
	int done = 0;
	int to_read = total;
	while (to_read > 0) {
		if (done == data.size()) {
			const int64_t grown = (int64_t)data.size() * 2;
			data.resize(grown < total ? (int)grown : total);
		}
		const int room = data.size() - done;
		int bytes_read = unzReadCurrentFile(uzf, data.ptrw() + done, room < to_read ? room : to_read);
		ERR_FAIL_COND_V_MSG(bytes_read < 0, PackedByteArray(), "IO/zlib error reading file from zip archive.");
		// (0): an early end of the entry.
		ERR_FAIL_COND_V_MSG(bytes_read == (0) && to_read != 0, PackedByteArray(), "Incomplete file read from zip archive.");
		done += bytes_read;
		to_read -= bytes_read;
	}

	err = unzCloseCurrentFile(uzf);
	ERR_FAIL_COND_V_MSG(err != (0), PackedByteArray(), "CRC error reading file from zip archive.");

	return data;
}

bool ZIPReader::file_exists(const String &p_path, bool p_case_sensitive) {
	ERR_FAIL_COND_V_MSG(fa.is_null(), false, "ZIPReader must be opened before use.");

	int cs = p_case_sensitive ? 1 : 2;
	if (unzLocateFile(uzf, p_path.utf8().get_data(), cs) != UNZ_OK) {
		return false;
	}
	if (unzOpenCurrentFile(uzf) != UNZ_OK) {
		return false;
	}

	unzCloseCurrentFile(uzf);
	return true;
}

int ZIPReader::get_compression_level(const String &p_path, bool p_case_sensitive) {
	ERR_FAIL_COND_V_MSG(fa.is_null(), -1, "ZIPReader must be opened before use.");

	int cs = p_case_sensitive ? 1 : 2;
	if (unzLocateFile(uzf, p_path.utf8().get_data(), cs) != UNZ_OK) {
		return -1;
	}

	int method;
	int level;
	if (unzOpenCurrentFile2(uzf, &method, &level, 1) != UNZ_OK) {
		return -1;
	}

	unzCloseCurrentFile(uzf);
	return level;
}

void ZIPReader::_bind_methods() {
	ClassDB::bind_method(D_METHOD("open", "path"), &ZIPReader::open);
	ClassDB::bind_method(D_METHOD("close"), &ZIPReader::close);
	ClassDB::bind_method(D_METHOD("get_files"), &ZIPReader::get_files);
	ClassDB::bind_method(D_METHOD("read_file", "path", "case_sensitive"), &ZIPReader::read_file, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("file_exists", "path", "case_sensitive"), &ZIPReader::file_exists, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("get_compression_level", "path", "case_sensitive"), &ZIPReader::get_compression_level, DEFVAL(true));
}

ZIPReader::~ZIPReader() {
	if (fa.is_valid()) {
		close();
	}
}
