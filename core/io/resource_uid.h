#pragma once

// Resource identifiers: 64-bit numbers that outlive renames, their "uid://" text,
// and the process-wide table from identifier to path with its cache file.

#include "core/crypto/crypto_core.h"
#include "core/io/file_access.h"
#include "core/object/object.h"
#include "core/os/mutex.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"

class ResourceUID : public Object {
	ZVCLASS(ResourceUID, Object);

public:
	typedef int64_t ID;
	static constexpr ID INVALID_ID = -1;

private:
	struct Cache {
		CharString cs;
		bool saved_to_cache = false;
	};

	static ResourceUID *singleton;

	CryptoCore::SecureRandom *crypto = nullptr;
	std::once_flag crypto_once;
	Mutex mutex;
	HashMap<ID, Cache> unique_ids;
	uint32_t cache_entries = 0;
	bool changed = false;

	String _id_to_text_bind(int64_t p_id) const { return id_to_text(p_id); }
	int64_t _text_to_id_bind(const String &p_text) const { return text_to_id(p_text); }

protected:
	static void _bind_methods();

public:
	static String get_cache_file();

	static String id_to_text(ID p_id);
	static ID text_to_id(const String &p_text);

	ID create_id();
	ID create_id_for_path(const String &p_path);
	bool has_id(ID p_id) const;
	void add_id(ID p_id, const String &p_path);
	void set_id(ID p_id, const String &p_path);
	String get_id_path(ID p_id) const;
	void remove_id(ID p_id);

	static String uid_to_path(const String &p_uid);
	static String path_to_uid(const String &p_path);
	static String ensure_path(const String &p_uid_or_path);

	Error load_from_cache(bool p_reset);
	Error save_to_cache();
	Error update_cache();
	static String get_path_from_cache(const Ref<FileAccess> &p_cache_file, const String &p_uid_string);

	void clear();

	static ResourceUID *get_singleton() { return singleton; }

	ResourceUID();
	~ResourceUID();
};
