#include "core/io/file_access_compressed.h"

#include "core/error/error_macros.h"
#include "core/variant/variant.h"

#include <cstring>

void FileAccessCompressed::set_format(const String &p_magic, Compression::Mode p_mode, uint32_t p_block_size) {
	const CharString ascii = p_magic.ascii();
	const char *src = ascii.get_data();
	const size_t src_len = strlen(src);
	char m[5] = { ' ', ' ', ' ', ' ', 0 };
	for (size_t i = 0; i < 4 && i < src_len; i++) {
		m[i] = src[i];
	}
	magic = String(m);
	compression_mode = p_mode;
	block_size = p_block_size;
}

Error FileAccessCompressed::open_after_magic(Ref<FileAccess> p_base) {
	ERR_FAIL_COND_V(p_base.is_null(), ERR_INVALID_PARAMETER);
	_close();

	f = p_base;
	const uint64_t header_pos = f->get_position();
	const uint64_t file_length = f->get_length();
	// Mode, block size and total length.
	if (file_length < header_pos || file_length - header_pos < 12) {
		f.unref();
		return ERR_FILE_CORRUPT;
	}

	const uint32_t mode = f->get_32();
	block_size = f->get_32();

	if (block_size == 0) {
		const String path = f->get_path();
		f.unref();
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Can't open compressed file '%s' with block size 0, it is corrupted.", path));
	}
	if (block_size > MAX_BLOCK_SIZE) {
		const String path = f->get_path();
		f.unref();
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Can't open compressed file '%s' with block size %d, it is larger than %d bytes.", path, (int64_t)block_size, (int64_t)MAX_BLOCK_SIZE));
	}
	if (mode > Compression::MODE_BROTLI) {
		const String path = f->get_path();
		f.unref();
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Can't open compressed file '%s' with unknown compression mode %d.", path, (int64_t)mode));
	}
	compression_mode = (Compression::Mode)mode;

	read_total = f->get_32();
	// 64-bit: with a block size of 1 and the largest total, n does not fit 32 bits.
	const uint64_t n = read_total / block_size + 1;
	uint64_t offset = f->get_position();
	// The size table and every block must lie inside the file: a header cannot make
	// the reader allocate for bytes that are not there.
	if (file_length < offset || (file_length - offset) / 4 < n) {
		f.unref();
		return ERR_FILE_CORRUPT;
	}
	offset += 4 * n;

	block_table.clear();
	if (block_table.resize((int64_t)n) != OK) {
		f.unref();
		return ERR_OUT_OF_MEMORY;
	}
	uint32_t max_block = 0;
	ReadBlock *table = block_table.ptrw();
	for (uint64_t i = 0; i < n; i++) {
		table[i].compressed_size = f->get_32();
		table[i].offset = offset;
		if (table[i].compressed_size > file_length - offset) {
			block_table.clear();
			f.unref();
			return ERR_FILE_CORRUPT;
		}
		offset += table[i].compressed_size;
		max_block = MAX(max_block, table[i].compressed_size);
	}

	// At least one byte each: decoders refuse a null destination even for no output.
	const uint64_t buffer_size = MIN((uint64_t)block_size, read_total);
	if (compressed_block.resize(MAX(max_block, 1u)) != OK || buffer.resize((int64_t)MAX(buffer_size, (uint64_t)1)) != OK) {
		block_table.clear();
		compressed_block.clear();
		buffer.clear();
		f.unref();
		return ERR_OUT_OF_MEMORY;
	}

	writing = false;
	block_count = (uint32_t)n;
	eof = false;
	at_end = false;
	block_failed = false;
	current_block = 0;
	position_in_block = 0;

	if (!_load_block(0)) {
		block_table.clear();
		compressed_block.clear();
		buffer.clear();
		f.unref();
		return ERR_FILE_CORRUPT;
	}
	return OK;
}

bool FileAccessCompressed::_load_block(uint32_t p_block) const {
	const ReadBlock &b = block_table[p_block];
	// Sequential readers are already there; seeking only when not keeps them from I/O.
	if (f->get_position() != b.offset) {
		f->seek(b.offset);
	}
	const uint32_t expected = (p_block == block_count - 1) ? (uint32_t)(read_total % block_size) : block_size;
	// The block's own length bounds the output: FastLZ pads blocks shorter than 16 bytes
	// and would otherwise report the padding as content.
	const int64_t limit = (int64_t)expected;

	current_block = p_block;
	position_in_block = 0;

	bool ok = f->get_buffer(compressed_block.ptrw(), b.compressed_size) == b.compressed_size;
	if (ok) {
		const int64_t ret = Compression::decompress(buffer.ptrw(), limit, compressed_block.ptr(), b.compressed_size, compression_mode);
		// A block that decodes short would leave the previous block's bytes in place.
		ok = ret == (int64_t)expected;
	}
	block_failed = !ok;
	current_block_length = ok ? expected : 0;
	return ok;
}

Error FileAccessCompressed::open_internal(const String &p_path, int p_mode_flags) {
	ERR_FAIL_COND_V(p_mode_flags == READ_WRITE, ERR_UNAVAILABLE);
	_close();

	if (p_mode_flags & WRITE) {
		// Checked before the inner file is opened, so a refused writer truncates nothing.
		ERR_FAIL_COND_V_MSG(block_size == 0 || block_size > MAX_BLOCK_SIZE, ERR_INVALID_PARAMETER, vformat("Can't write compressed file '%s' with block size %d.", p_path, (int64_t)block_size));
	}

	Error err = OK;
	f = FileAccess::open(p_path, p_mode_flags, &err);
	if (err != OK || f.is_null()) {
		f.unref();
		return err != OK ? err : ERR_CANT_OPEN;
	}

	if (p_mode_flags & WRITE) {
		writing = true;
		write_position = 0;
		write_max = 0;
		write_buffer_size = 256;
		buffer.clear();
		if (buffer.resize((int64_t)write_buffer_size) != OK) {
			f.unref();
			return ERR_OUT_OF_MEMORY;
		}
		return OK;
	}

	uint8_t rmagic[4] = {};
	const CharString expected = magic.ascii();
	if (f->get_buffer(rmagic, 4) != 4 || expected.length() != 4 || memcmp(rmagic, expected.get_data(), 4) != 0) {
		f.unref();
		return ERR_FILE_UNRECOGNIZED;
	}

	err = open_after_magic(f);
	if (err != OK) {
		f.unref();
		return err;
	}
	return OK;
}

void FileAccessCompressed::_close() {
	if (f.is_null()) {
		return;
	}

	if (writing) {
		// The header goes where the inner file stood at open (the start of a fresh file).
		const uint64_t start = f->get_position();
		const CharString m = magic.ascii();
		f->store_buffer((const uint8_t *)m.get_data(), 4);
		f->store_32((uint32_t)compression_mode);
		f->store_32(block_size);
		f->store_32((uint32_t)write_max);

		const uint64_t n = write_max / block_size + 1;
		for (uint64_t i = 0; i < n; i++) {
			f->store_32(0);
		}

		Vector<uint32_t> block_sizes;
		Vector<uint8_t> cblock;
		bool failed = block_sizes.resize((int64_t)n) != OK;
		for (uint64_t i = 0; i < n && !failed; i++) {
			const uint64_t bl = (i == n - 1) ? write_max % block_size : block_size;
			const uint8_t *bp = buffer.ptr() + i * block_size;

			const int64_t max_size = Compression::get_max_compressed_buffer_size((int64_t)bl, compression_mode);
			int64_t compressed_size = -1;
			if (max_size >= 0 && cblock.resize(MAX(max_size, (int64_t)1)) == OK) {
				compressed_size = Compression::compress(cblock.ptrw(), bp, (int64_t)bl, compression_mode);
			}
			if (compressed_size < 0) {
				_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"compressed_size < 0\" is true.", "FileAccessCompressed: Error compressing data.");
				failed = true;
				break;
			}
			f->store_buffer(cblock.ptr(), (uint64_t)compressed_size);
			block_sizes.ptrw()[i] = (uint32_t)compressed_size;
		}

		if (!failed) {
			const uint64_t end = f->get_position();
			f->seek(start + 16);
			for (uint64_t i = 0; i < n; i++) {
				f->store_32(block_sizes[i]);
			}
			// Right after the last block rather than at the inner file's end: the inner
			// file may be longer than what was written (a fixed-size block of memory).
			f->seek(end);
			f->store_buffer((const uint8_t *)m.get_data(), 4);
		}
		// Closed either way: a failed file stays incomplete, and the destructor must not
		// try to write it a second time.
		buffer.clear();
		write_buffer_size = 0;
		writing = false;
	} else {
		compressed_block.clear();
		buffer.clear();
		block_table.clear();
	}
	f.unref();
}

void FileAccessCompressed::close() {
	_close();
}

bool FileAccessCompressed::is_open() const {
	return f.is_valid();
}

String FileAccessCompressed::get_path() const {
	if (f.is_valid()) {
		return f->get_path();
	}
	return "";
}

String FileAccessCompressed::get_path_absolute() const {
	if (f.is_valid()) {
		return f->get_path_absolute();
	}
	return "";
}

void FileAccessCompressed::seek(uint64_t p_position) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");

	if (writing) {
		ERR_FAIL_COND(p_position > write_max);
		write_position = p_position;
		return;
	}

	ERR_FAIL_COND(p_position > read_total);
	if (p_position == read_total) {
		at_end = true;
		return;
	}
	at_end = false;
	eof = false;
	const uint64_t block = p_position / block_size;
	if (block != current_block || block_failed) {
		if (!_load_block((uint32_t)block)) {
			_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"ret == -1\" is true.", "Compressed file is corrupt.");
			return;
		}
	}
	position_in_block = p_position % block_size;
}

void FileAccessCompressed::seek_end(int64_t p_position) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	if (writing) {
		seek(write_max + p_position);
	} else {
		seek(read_total + p_position);
	}
}

uint64_t FileAccessCompressed::get_position() const {
	ERR_FAIL_COND_V_MSG(f.is_null(), 0, "File must be opened before use.");
	if (writing) {
		return write_position;
	}
	// At the end the current block is still the last one read; the position is the end.
	if (at_end) {
		return read_total;
	}
	return (uint64_t)current_block * block_size + position_in_block;
}

uint64_t FileAccessCompressed::get_length() const {
	ERR_FAIL_COND_V_MSG(f.is_null(), 0, "File must be opened before use.");
	if (writing) {
		return write_max;
	}
	return read_total;
}

bool FileAccessCompressed::eof_reached() const {
	ERR_FAIL_COND_V_MSG(f.is_null(), false, "File must be opened before use.");
	if (writing) {
		return false;
	}
	return eof;
}

uint64_t FileAccessCompressed::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	if (p_length == 0) {
		return 0;
	}
	ERR_FAIL_COND_V_MSG(f.is_null(), -1, "File must be opened before use.");
	ERR_FAIL_NULL_V(p_dst, -1);
	ERR_FAIL_COND_V_MSG(writing, -1, "File has not been opened in read mode.");

	if (at_end) {
		eof = true;
		return 0;
	}
	if (block_failed) {
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"ret == -1\" is true. Returning: -1", "Compressed file is corrupt.");
		return -1;
	}

	uint64_t dst_idx = 0;
	while (true) {
		const uint64_t available = current_block_length > position_in_block ? current_block_length - position_in_block : 0;
		const uint64_t to_copy = MIN(p_length - dst_idx, available);
		if (to_copy > 0) {
			memcpy(p_dst + dst_idx, buffer.ptr() + position_in_block, to_copy);
			position_in_block += to_copy;
			dst_idx += to_copy;
		}
		if (dst_idx == p_length) {
			return p_length;
		}

		if (current_block + 1 >= block_count) {
			// A read that comes up short, by any number of bytes, has hit the end.
			at_end = true;
			eof = true;
			return dst_idx;
		}
		if (!_load_block(current_block + 1)) {
			_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"ret == -1\" is true. Returning: -1", "Compressed file is corrupt.");
			return -1;
		}
	}
}

Error FileAccessCompressed::get_error() const {
	return eof ? ERR_FILE_EOF : OK;
}

void FileAccessCompressed::flush() {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	ERR_FAIL_COND_MSG(!writing, "File has not been opened in write mode.");
	// The content is compressed and written at close.
}

bool FileAccessCompressed::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_COND_V_MSG(f.is_null(), false, "File must be opened before use.");
	ERR_FAIL_COND_V_MSG(!writing, false, "File has not been opened in write mode.");
	if (p_length == 0) {
		return true;
	}
	ERR_FAIL_NULL_V(p_src, false);
	// The header stores the length in 32 bits; longer content cannot be described.
	ERR_FAIL_COND_V_MSG(p_length > UINT32_MAX || write_position + p_length > UINT32_MAX, false, "Compressed files are limited to 4 GiB of content.");

	write_max = MAX(write_max, write_position + p_length);
	if (write_max > write_buffer_size) {
		write_buffer_size = next_power_of_2(write_max);
		ERR_FAIL_COND_V(buffer.resize(write_buffer_size) != OK, false);
	}

	memcpy(buffer.ptrw() + write_position, p_src, p_length);
	write_position += p_length;
	return true;
}

bool FileAccessCompressed::file_exists(const String &p_name) {
	Ref<FileAccess> fa = FileAccess::open(p_name, FileAccess::READ);
	return fa.is_valid();
}

uint64_t FileAccessCompressed::_get_modified_time(const String &p_file) {
	if (f.is_valid()) {
		return FileAccess::get_modified_time(p_file);
	}
	return 0;
}

uint64_t FileAccessCompressed::_get_access_time(const String &p_file) {
	if (f.is_valid()) {
		return FileAccess::get_access_time(p_file);
	}
	return 0;
}

int64_t FileAccessCompressed::_get_size(const String &p_file) {
	if (f.is_valid()) {
		return FileAccess::get_size(p_file);
	}
	return -1;
}

uint32_t FileAccessCompressed::_get_unix_permissions(const String &p_file) {
	if (f.is_valid()) {
		return f->_get_unix_permissions(p_file);
	}
	return 0;
}

Error FileAccessCompressed::_set_unix_permissions(const String &p_file, uint32_t p_permissions) {
	if (f.is_valid()) {
		return f->_set_unix_permissions(p_file, p_permissions);
	}
	return FAILED;
}

bool FileAccessCompressed::_get_hidden_attribute(const String &p_file) {
	if (f.is_valid()) {
		return f->_get_hidden_attribute(p_file);
	}
	return false;
}

Error FileAccessCompressed::_set_hidden_attribute(const String &p_file, bool p_hidden) {
	if (f.is_valid()) {
		return f->_set_hidden_attribute(p_file, p_hidden);
	}
	return FAILED;
}

bool FileAccessCompressed::_get_read_only_attribute(const String &p_file) {
	if (f.is_valid()) {
		return f->_get_read_only_attribute(p_file);
	}
	return false;
}

Error FileAccessCompressed::_set_read_only_attribute(const String &p_file, bool p_ro) {
	if (f.is_valid()) {
		return f->_set_read_only_attribute(p_file, p_ro);
	}
	return FAILED;
}

FileAccessCompressed::~FileAccessCompressed() {
	_close();
}
