#pragma once

// A file stored compressed in fixed-size blocks on top of another open file. Each
// block is compressed on its own, so a reader seeks anywhere by decompressing only
// the block that holds the position. A writer keeps the whole content in memory and
// compresses and writes everything at close.
//
// Layout (u32 little-endian): magic, mode, block size, total length, one compressed
// size per block (n = total / block size + 1, the last block possibly empty), the
// blocks back to back, then the magic again.

#include "core/io/compression.h"
#include "core/io/file_access.h"

class FileAccessCompressed : public FileAccess {
	ZVCLASS(FileAccessCompressed, FileAccess);

public:
	// The array forms of the byte primitives stay visible beside the overrides.
	using FileAccess::get_buffer;
	using FileAccess::store_buffer;

	// A block is decompressed whole into memory before anything is read from it; the
	// header's block size is refused above this, so a tiny hostile file cannot make the
	// reader allocate gigabytes. The engine's writers use 4 KiB blocks.
	static constexpr uint32_t MAX_BLOCK_SIZE = 16 * 1024 * 1024;

private:
	Compression::Mode compression_mode = Compression::MODE_ZSTD;
	bool writing = false;
	uint64_t write_position = 0;
	uint32_t block_size = 0;
	mutable Vector<uint8_t> buffer;
	uint64_t write_buffer_size = 0;
	uint64_t write_max = 0;

	struct ReadBlock {
		uint32_t compressed_size = 0;
		uint64_t offset = 0;
	};

	mutable Vector<uint8_t> compressed_block;
	Vector<ReadBlock> block_table;
	uint64_t read_total = 0;
	mutable uint32_t current_block = 0;
	uint32_t block_count = 0;
	mutable uint32_t current_block_length = 0;
	mutable uint64_t position_in_block = 0;
	mutable bool eof = false;
	mutable bool at_end = false;
	// The block in buffer failed to load: its bytes must not be delivered.
	mutable bool block_failed = false;

	String magic = "ZCMP";
	Ref<FileAccess> f;

	// Loads block p_block from the inner file into buffer; false when the stored bytes
	// are missing or do not decompress to the block's length.
	bool _load_block(uint32_t p_block) const;
	void _close();

public:
	void set_format(const String &p_magic, Compression::Mode p_mode, uint32_t p_block_size);

	Error open_after_magic(Ref<FileAccess> p_base);

	virtual Error open_internal(const String &p_path, int p_mode_flags) override;
	virtual bool is_open() const override;

	virtual String get_path() const override;
	virtual String get_path_absolute() const override;

	virtual void seek(uint64_t p_position) override;
	virtual void seek_end(int64_t p_position = 0) override;
	virtual uint64_t get_position() const override;
	virtual uint64_t get_length() const override;
	virtual bool eof_reached() const override;

	virtual uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;
	virtual Error get_error() const override;

	virtual Error resize(int64_t /*p_length*/) override { return ERR_UNAVAILABLE; }
	virtual void flush() override;
	virtual bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	virtual bool file_exists(const String &p_name) override;

	virtual uint64_t _get_modified_time(const String &p_file) override;
	virtual uint64_t _get_access_time(const String &p_file) override;
	virtual int64_t _get_size(const String &p_file) override;
	virtual uint32_t _get_unix_permissions(const String &p_file) override;
	virtual Error _set_unix_permissions(const String &p_file, uint32_t p_permissions) override;
	virtual bool _get_hidden_attribute(const String &p_file) override;
	virtual Error _set_hidden_attribute(const String &p_file, bool p_hidden) override;
	virtual bool _get_read_only_attribute(const String &p_file) override;
	virtual Error _set_read_only_attribute(const String &p_file, bool p_ro) override;

	virtual void close() override;

	FileAccessCompressed() {}
	virtual ~FileAccessCompressed();
};
