#pragma once

// A file over a block of memory: a block handed over directly, or a named in-memory
// file registered under a path. The length is fixed at open: it reads and overwrites,
// but never grows. The handle never owns its bytes.

#include "core/io/file_access.h"
#include "core/templates/hash_map.h"

class FileAccessMemory : public FileAccess {
	ZVCLASS(FileAccessMemory, FileAccess);

public:
	// The array forms of the byte primitives stay visible beside the overrides.
	using FileAccess::get_buffer;
	using FileAccess::store_buffer;

private:

	uint8_t *data = nullptr;
	uint64_t length = 0;
	mutable uint64_t pos = 0;

	static HashMap<String, Vector<uint8_t>> *files;

public:
	static void register_memory_file(const String &p_name, const Vector<uint8_t> &p_data);
	static void release_registry();
	static Ref<FileAccess> create();

	virtual Error open_block(uint8_t *p_data, uint64_t p_len);

	virtual Error open_internal(const String &p_path, int p_mode_flags) override;
	virtual bool is_open() const override;

	virtual void seek(uint64_t p_position) override;
	virtual void seek_end(int64_t p_position) override;
	virtual uint64_t get_position() const override;
	virtual uint64_t get_length() const override;
	virtual bool eof_reached() const override;

	virtual uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;
	virtual Error get_error() const override;

	virtual Error resize(int64_t /*p_length*/) override { return ERR_UNAVAILABLE; }
	virtual void flush() override;
	virtual bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	virtual bool file_exists(const String &p_name) override;

	virtual uint64_t _get_modified_time(const String & /*p_file*/) override { return 0; }
	virtual uint64_t _get_access_time(const String & /*p_file*/) override { return 0; }
	virtual int64_t _get_size(const String & /*p_file*/) override { return -1; }
	virtual uint32_t _get_unix_permissions(const String & /*p_file*/) override { return 0; }
	virtual Error _set_unix_permissions(const String & /*p_file*/, uint32_t /*p_permissions*/) override { return FAILED; }
	virtual bool _get_hidden_attribute(const String & /*p_file*/) override { return false; }
	virtual Error _set_hidden_attribute(const String & /*p_file*/, bool /*p_hidden*/) override { return ERR_UNAVAILABLE; }
	virtual bool _get_read_only_attribute(const String & /*p_file*/) override { return false; }
	virtual Error _set_read_only_attribute(const String & /*p_file*/, bool /*p_ro*/) override { return ERR_UNAVAILABLE; }

	virtual void close() override {}

	FileAccessMemory() {}
};
