#pragma once

// Data packs: one file holding many "res://" files behind a directory of paths.
// The registry maps every mounted path to the pack (and position) that holds
// it; every read-only FileAccess::open asks it first, so mounted files shadow
// the disk. Pack sources decide what can be mounted; FileAccessPack reads one
// packed file and DirAccessPack lists the packed tree.

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"

// "ZVPC" read as a little-endian 32-bit word.
#define PACK_HEADER_MAGIC 0x4350565A
#define PACK_FORMAT_VERSION_V2 2
#define PACK_FORMAT_VERSION_V3 3
#define PACK_FORMAT_VERSION PACK_FORMAT_VERSION_V3

enum PackFlags {
	PACK_DIR_ENCRYPTED = 1 << 0,
	PACK_REL_FILEBASE = 1 << 1,
	PACK_SPARSE_BUNDLE = 1 << 2,
};

enum PackFileFlags {
	PACK_FILE_ENCRYPTED = 1 << 0,
	PACK_FILE_REMOVAL = 1 << 1,
};

// The build's pack key: packs with an encrypted directory or encrypted files
// can only be read by an executable built with the same 32 bytes.
extern const uint8_t pack_encryption_key[32];

class PackSource;
class FileAccessPack;

// The MD5 of a normalised path, as two halves.
struct PathKey {
	uint64_t a = 0;
	uint64_t b = 0;

	bool operator==(const PathKey &p_other) const { return a == p_other.a && b == p_other.b; }
	bool operator!=(const PathKey &p_other) const { return !(*this == p_other); }
};

struct PathKeyHasher {
	static _FORCE_INLINE_ uint32_t hash(const PathKey &p_key) {
		// The key is already an MD5: any 32 bits of it are well spread.
		return (uint32_t)(p_key.a ^ (p_key.a >> 32) ^ p_key.b);
	}
};

struct PackEntry {
	String pack;
	uint64_t offset = 0;
	uint64_t size = 0;
	uint8_t md5[16] = {};
	PackSource *src = nullptr;
	bool encrypted = false;
	bool bundle = false;
};

struct PackDirNode {
	PackDirNode *parent = nullptr;
	String name;
	HashMap<String, PackDirNode *> subdirs;
	HashSet<String> files;
};

class PackRegistry {
	static PackRegistry *singleton;

	HashMap<PathKey, PackEntry, PathKeyHasher> files;
	Vector<PackSource *> sources;
	PackDirNode *root = nullptr;
	bool disabled = false;

	static void _free_dir(PackDirNode *p_dir);
	void _collect_paths(const PackDirNode *p_dir, const String &p_prefix, HashSet<String> &r_paths) const;

public:
	// Simplified, without a leading "res://".
	static String normalize_path(const String &p_path);
	static PathKey path_key(const String &p_normalized);

	static PackRegistry *get_singleton() { return singleton; }

	void add_source(PackSource *p_source);
	Error mount_pack(const String &p_path, bool p_replace_files, uint64_t p_offset);

	void record_file(const String &p_pack_path, const String &p_path, uint64_t p_ofs, uint64_t p_size, const uint8_t *p_md5, PackSource *p_src, bool p_replace_files, bool p_encrypted = false, bool p_bundle = false);
	void forget_file(const String &p_path);

	bool knows_path(const String &p_path) const;
	bool knows_directory(const String &p_path) const;
	Ref<FileAccess> open_packed(const String &p_path) const;
	int64_t packed_size(const String &p_path) const;
	// Fills r_md5 and returns true when the path is known.
	bool packed_md5(const String &p_path, uint8_t r_md5[16]) const;
	HashSet<String> list_packed_paths() const;
	uint32_t get_file_count() const { return files.size(); }

	void clear();
	void set_disabled(bool p_disabled) { disabled = p_disabled; }
	bool is_disabled() const { return disabled; }
	PackDirNode *root_dir() const { return root; }

	PackRegistry();
	~PackRegistry();
};

class PackSource {
public:
	virtual bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) = 0;
	virtual Ref<FileAccess> open_entry(const String &p_path, const PackEntry &p_entry) = 0;
	virtual ~PackSource() {}
};

class PackedSourcePCK : public PackSource {
public:
	virtual bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) override;
	virtual Ref<FileAccess> open_entry(const String &p_path, const PackEntry &p_entry) override;
};

class PackedSourceDirectory : public PackSource {
	void add_directory(const String &p_path, bool p_replace_files);

public:
	virtual bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) override;
	virtual Ref<FileAccess> open_entry(const String &p_path, const PackEntry &p_entry) override;
};

class FileAccessPack : public FileAccess {
	ZVCLASS(FileAccessPack, FileAccess);

	PackEntry pf;

	mutable uint64_t pos = 0;
	mutable bool eof = false;
	uint64_t off = 0;

	Ref<FileAccess> f;

	virtual Error open_internal(const String &p_path, int p_mode_flags) override;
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
	virtual bool is_open() const override;

	virtual void seek(uint64_t p_position) override;
	virtual void seek_end(int64_t p_position = 0) override;
	virtual uint64_t get_position() const override;
	virtual uint64_t get_length() const override;
	virtual bool eof_reached() const override;

	virtual uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;

	virtual void set_big_endian(bool p_big_endian) override;

	virtual Error get_error() const override;
	virtual Error resize(int64_t /*p_length*/) override { return ERR_UNAVAILABLE; }
	virtual void flush() override;
	virtual bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	virtual bool file_exists(const String & /*p_name*/) override { return false; }

	virtual void close() override;

	FileAccessPack(const String &p_path, const PackEntry &p_file);
};

class DirAccessPack : public DirAccess {
	ZVCLASS(DirAccessPack, DirAccess);

	PackDirNode *current = nullptr;

	Vector<String> list_dirs;
	Vector<String> list_files;
	int list_dirs_pos = 0;
	int list_files_pos = 0;
	bool cdir = false;

	PackDirNode *_find_dir(const String &p_dir) const;

public:
	virtual Error list_dir_begin() override;
	virtual String next_entry() override;
	virtual bool current_is_dir() const override;
	virtual bool current_entry_hidden() const override;
	virtual void list_dir_end() override;

	virtual int drive_count() override;
	virtual String drive_name(int p_drive) override;

	virtual Error change_dir(String p_dir) override;
	virtual String get_current_dir(bool p_include_drive = true) const override;

	virtual bool file_exists(String p_file) override;
	virtual bool dir_exists(String p_dir) override;

	virtual Error make_dir(String p_dir) override;
	virtual Error rename(String p_from, String p_to) override;
	virtual Error remove(String p_name) override;

	virtual uint64_t get_space_left() override;

	virtual bool is_link(String /*p_file*/) override { return false; }
	virtual String read_link(String p_file) override { return p_file; }
	virtual Error create_link(String /*p_source*/, String /*p_target*/) override { return FAILED; }

	virtual String get_filesystem_type() const override;

	DirAccessPack();
};
