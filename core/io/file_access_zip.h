#pragma once

// ZIP archives mounted as packs: each entry becomes "res://" + its name and is
// read, decompressed on the fly, through FileAccessZip. Opening an entry opens
// its archive anew, so every open entry has its own handle and inflate state.

#include "core/io/file_access_pack.h"
#include "core/templates/hash_map.h"

#include <minizip/unzip.h>

class ZipArchive : public PackSource {
public:
	struct File {
		int32_t package = -1;
		unz_file_pos file_pos;
		File() {
			file_pos.pos_in_zip_directory = 0;
			file_pos.num_of_file = 0;
		}
	};

private:
	Vector<String> packages;
	HashMap<String, File> files;

	static ZipArchive *instance;
	friend class FileAccessZip;

	// "res://" + the normalised entry path: the key of `files`.
	static String _key(const String &p_path);

public:
	void close_handle(unzFile p_file) const;
	unzFile get_file_handle(const String &p_file) const;

	bool file_exists(const String &p_name) const;

	virtual bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) override;
	virtual Ref<FileAccess> open_entry(const String &p_path, const PackEntry &p_entry) override;

	static ZipArchive *get_singleton();

	ZipArchive();
	~ZipArchive();
};

class FileAccessZip : public FileAccess {
	ZVCLASS(FileAccessZip, FileAccess);

	unzFile zfile = nullptr;
	unz_file_info64 file_info;

	mutable bool at_eof = false;

	void _close();

	virtual uint64_t _get_modified_time(const String & /*p_file*/) override { return 0; }
	virtual uint64_t _get_access_time(const String & /*p_file*/) override { return 0; }
	virtual int64_t _get_size(const String & /*p_file*/) override { return -1; }
	virtual uint32_t _get_unix_permissions(const String & /*p_file*/) override { return 0; }
	virtual Error _set_unix_permissions(const String & /*p_file*/, uint32_t /*p_permissions*/) override { return FAILED; }
	virtual bool _get_hidden_attribute(const String & /*p_file*/) override { return false; }
	virtual Error _set_hidden_attribute(const String & /*p_file*/, bool /*p_hidden*/) override { return ERR_UNAVAILABLE; }
	virtual bool _get_read_only_attribute(const String & /*p_file*/) override { return false; }
	virtual Error _set_read_only_attribute(const String & /*p_file*/, bool /*p_ro*/) override { return ERR_UNAVAILABLE; }

public:
	virtual Error open_internal(const String &p_path, int p_mode_flags) override;
	virtual bool is_open() const override;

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

	virtual bool file_exists(const String & /*p_name*/) override { return false; }

	virtual void close() override;

	FileAccessZip(const String &p_path, const PackEntry &p_file);
	~FileAccessZip();
};
