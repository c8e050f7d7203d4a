#pragma once

// Byte streams over FIFOs: "pipe://name" is a FIFO in the temporary directory, made by
// the first opener and shared by the next; also wraps the pipe descriptors of a child
// process. No seeking, no length other than the bytes waiting.

#include "core/io/file_access.h"

class FileAccessUnixPipe : public FileAccess {
	ZVCLASS(FileAccessUnixPipe, FileAccess);

public:
	// The array forms of the byte primitives stay visible beside the overrides.
	using FileAccess::get_buffer;
	using FileAccess::store_buffer;

private:

	// fd[0] is read from, fd[1] written to; a named pipe uses one descriptor for both.
	int fd[2] = { -1, -1 };
	bool unlink_on_close = false;

	mutable Error last_error = OK;

	String path;
	String path_src;

	void _close();

public:
	// The FIFO that a "pipe://" path names.
	static String fifo_path(const String &p_path);

	Error open_existing(int p_rfd, int p_wfd, bool p_blocking);

	virtual Error open_internal(const String &p_path, int p_mode_flags) override;
	virtual bool is_open() const override;

	virtual String get_path() const override;
	virtual String get_path_absolute() const override;

	virtual void seek(uint64_t /*p_position*/) override {}
	virtual void seek_end(int64_t /*p_position*/ = 0) override {}
	virtual uint64_t get_position() const override { return 0; }
	virtual uint64_t get_length() const override;
	virtual bool eof_reached() const override { return false; }

	virtual uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;
	virtual Error get_error() const override;

	virtual Error resize(int64_t /*p_length*/) override { return ERR_UNAVAILABLE; }
	virtual void flush() override {}
	virtual bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	virtual bool file_exists(const String & /*p_path*/) override { return false; }

	virtual uint64_t _get_modified_time(const String & /*p_file*/) override { return 0; }
	virtual uint64_t _get_access_time(const String & /*p_file*/) override { return 0; }
	virtual int64_t _get_size(const String & /*p_file*/) override { return -1; }
	virtual uint32_t _get_unix_permissions(const String & /*p_file*/) override { return 0; }
	virtual Error _set_unix_permissions(const String & /*p_file*/, uint32_t /*p_permissions*/) override { return ERR_UNAVAILABLE; }
	virtual bool _get_hidden_attribute(const String & /*p_file*/) override { return false; }
	virtual Error _set_hidden_attribute(const String & /*p_file*/, bool /*p_hidden*/) override { return ERR_UNAVAILABLE; }
	virtual bool _get_read_only_attribute(const String & /*p_file*/) override { return false; }
	virtual Error _set_read_only_attribute(const String & /*p_file*/, bool /*p_ro*/) override { return ERR_UNAVAILABLE; }

	virtual void close() override;

	FileAccessUnixPipe() {}
	virtual ~FileAccessUnixPipe();
};
