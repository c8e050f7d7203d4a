#pragma once

// Host files through buffered C streams, for "res://", "user://" and host paths.
// Optional save-and-swap: a WRITE open goes to a temporary sibling that replaces the
// target only at close, so a crash never leaves a half-written file behind.

#include "core/io/file_access.h"

#include <cstdio>

class FileAccessUnix : public FileAccess {
	ZVCLASS(FileAccessUnix, FileAccess);

public:
	// The array forms of the byte primitives stay visible beside the overrides.
	using FileAccess::get_buffer;
	using FileAccess::store_buffer;

private:

	FILE *f = nullptr;
	int open_flags = 0;
	// Last transfer on an update stream: C streams need a flush or seek between a
	// write and a read. 0 none, 1 read, 2 write.
	mutable int last_op = 0;
	mutable Error last_error = OK;
	String path;
	String path_src;
	String save_path;

	static bool use_save_and_swap;

	void check_errors(bool p_write = false) const;
	void _close();

protected:
	virtual String fix_path(const String &p_path) const override;

public:
	// Installs this kind for the resource, user-data and host access types, and the
	// pipe kind for named pipes.
	static void setup();

	static void set_use_save_and_swap(bool p_enable) { use_save_and_swap = p_enable; }
	static bool is_using_save_and_swap() { return use_save_and_swap; }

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

	virtual Error resize(int64_t p_length) override;
	virtual void flush() override;
	virtual bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	virtual bool file_exists(const String &p_path) override;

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

	FileAccessUnix() {}
	virtual ~FileAccessUnix();
};
