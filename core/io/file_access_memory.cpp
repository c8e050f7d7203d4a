#include "core/io/file_access_memory.h"

#include "core/error/error_macros.h"
#include "core/os/memory.h"

#include <cstring>

HashMap<String, Vector<uint8_t>> *FileAccessMemory::files = nullptr;

void FileAccessMemory::register_memory_file(const String &p_name, const Vector<uint8_t> &p_data) {
	if (!files) {
		files = memnew((HashMap<String, Vector<uint8_t>>));
	}
	// The project settings globalise the name once they exist; until then it is the key as given.
	(*files)[p_name] = p_data;
}

void FileAccessMemory::release_registry() {
	if (files) {
		memdelete(files);
	}
	files = nullptr;
}

Ref<FileAccess> FileAccessMemory::create() {
	return memnew(FileAccessMemory);
}

bool FileAccessMemory::file_exists(const String &p_name) {
	return files && files->has(map_virtual_path(p_name));
}

Error FileAccessMemory::open_block(uint8_t *p_data, uint64_t p_len) {
	data = p_data;
	length = p_len;
	pos = 0;
	return OK;
}

Error FileAccessMemory::open_internal(const String &p_path, int /*p_mode_flags*/) {
	ERR_FAIL_NULL_V(files, ERR_FILE_NOT_FOUND);

	const String name = map_virtual_path(p_path);
	Vector<uint8_t> *found = files->getptr(name);
	ERR_FAIL_NULL_V_MSG(found, ERR_FILE_NOT_FOUND, vformat("Can't find file '%s'.", p_path));

	// Writes go to the registered array itself, so it must stop sharing its storage.
	// An empty file is still an open file: give it a place to point at.
	static uint8_t empty_block = 0;
	length = found->size();
	data = length ? found->ptrw() : &empty_block;
	pos = 0;
	return OK;
}

bool FileAccessMemory::is_open() const {
	return data != nullptr;
}

void FileAccessMemory::seek(uint64_t p_position) {
	ERR_FAIL_NULL(data);
	pos = p_position;
}

void FileAccessMemory::seek_end(int64_t p_position) {
	ERR_FAIL_NULL(data);
	pos = length + p_position;
}

uint64_t FileAccessMemory::get_position() const {
	ERR_FAIL_NULL_V(data, 0);
	return pos;
}

uint64_t FileAccessMemory::get_length() const {
	ERR_FAIL_NULL_V(data, 0);
	return length;
}

bool FileAccessMemory::eof_reached() const {
	return pos >= length;
}

Error FileAccessMemory::get_error() const {
	return pos >= length ? ERR_FILE_EOF : OK;
}

uint64_t FileAccessMemory::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	if (!p_length) {
		return 0;
	}
	ERR_FAIL_NULL_V(p_dst, -1);
	if (!data) {
		return -1;
	}

	const uint64_t remaining = pos < length ? length - pos : 0;
	const uint64_t count = MIN(p_length, remaining);
	if (count < p_length) {
		WARN_PRINT("Reading less data than requested");
	}
	if (count > 0) {
		memcpy(p_dst, &data[pos], count);
	}
	pos += count;
	return count;
}

void FileAccessMemory::flush() {
	ERR_FAIL_NULL(data);
}

bool FileAccessMemory::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	if (!p_length) {
		return true;
	}
	ERR_FAIL_NULL_V(p_src, false);
	if (!data) {
		return false;
	}

	const uint64_t remaining = pos < length ? length - pos : 0;
	const uint64_t write = MIN(p_length, remaining);
	if (write > 0) {
		memcpy(&data[pos], p_src, write);
	}
	pos += write;
	ERR_FAIL_COND_V_MSG(write < p_length, false, "Writing less data than requested.");
	return true;
}
