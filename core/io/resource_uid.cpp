#include "core/io/resource_uid.h"

#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/resource_loader.h"
#include "core/math/random_pcg.h"
#include "core/object/class_db.h"

ResourceUID *ResourceUID::singleton = nullptr;

// Digits of the text form: 25 letters, then the digits 0 to 8.
static constexpr char32_t uuid_characters[] = { 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', '0', '1', '2', '3', '4', '5', '6', '7', '8' };
static constexpr uint32_t uuid_base = 34;

String ResourceUID::get_cache_file() {
	const ProjectSettings *ps = ProjectSettings::get_singleton();
	const String data_path = ps ? ps->get_project_data_path() : String("res://");
	return data_path.path_join("uid_cache.bin");
}

String ResourceUID::id_to_text(ID p_id) {
	if (p_id < 0) {
		return "uid://<invalid>";
	}
	// 2^63 needs at most 13 digits in base 34.
	char32_t digits[16];
	int count = 0;
	uint64_t v = (uint64_t)p_id;
	do {
		digits[count++] = uuid_characters[v % uuid_base];
		v /= uuid_base;
	} while (v != 0);

	char32_t text[32] = { 'u', 'i', 'd', ':', '/', '/' };
	for (int i = 0; i < count; i++) {
		text[6 + i] = digits[count - 1 - i];
	}
	text[6 + count] = 0;
	return String(text);
}

ResourceUID::ID ResourceUID::text_to_id(const String &p_text) {
	if (!p_text.begins_with("uid://") || p_text == "uid://<invalid>") {
		return INVALID_ID;
	}
	const int32_t len = p_text.length();
	const char32_t *chars = p_text.ptr();
	uint64_t v = 0;
	for (int32_t i = 6; i < len; i++) {
		const char32_t c = chars[i];
		uint32_t value;
		if (c >= 'a' && c <= 'z') {
			value = c - 'a';
		} else if (c >= '0' && c <= '9') {
			value = c - '0' + 25;
		} else {
			return INVALID_ID;
		}
		v = v * uuid_base + value; // Wraps silently, as the text form allows.
	}
	return ID(v & 0x7FFFFFFFFFFFFFFFULL);
}

ResourceUID::ID ResourceUID::create_id() {
	std::call_once(crypto_once, [this]() {
		crypto = memnew(CryptoCore::SecureRandom);
		crypto->init();
	});
	while (true) {
		ID id = INVALID_ID;
		MutexLock guard(mutex);
		const Error err = crypto->get_random_bytes((uint8_t *)&id, sizeof(id));
		ERR_FAIL_COND_V(err != OK, INVALID_ID);
		id &= 0x7FFFFFFFFFFFFFFFLL;
		if (!unique_ids.has(id)) {
			return id;
		}
	}
}

ResourceUID::ID ResourceUID::create_id_for_path(const String &p_path) {
	String project_name;
	const ProjectSettings *ps = ProjectSettings::get_singleton();
	if (ps) {
		project_name = String(ps->get_setting_with_override(StringName("application/config/name")));
	}
	const String md5 = FileAccess::get_md5(p_path);
	const uint64_t hash = project_name.hash64() * p_path.hash64() * md5.hash64();

	RandomPCG rng(hash, RandomPCG::DEFAULT_INC);
	while (true) {
		const uint32_t low = rng.rand();
		const uint32_t high = rng.rand();
		const ID id = ID(((uint64_t(high) << 32) | low) & 0x7FFFFFFFFFFFFFFFULL);
		MutexLock guard(mutex);
		if (!unique_ids.has(id)) {
			return id;
		}
	}
}

bool ResourceUID::has_id(ID p_id) const {
	MutexLock guard(mutex);
	return unique_ids.has(p_id);
}

void ResourceUID::add_id(ID p_id, const String &p_path) {
	MutexLock guard(mutex);
	ERR_FAIL_COND(unique_ids.has(p_id));
	Cache c;
	c.cs = p_path.utf8();
	unique_ids[p_id] = c;
	changed = true;
}

void ResourceUID::set_id(ID p_id, const String &p_path) {
	MutexLock guard(mutex);
	ERR_FAIL_COND(!unique_ids.has(p_id));
	Cache &c = unique_ids[p_id];
	const CharString cs = p_path.utf8();
	if (c.cs.length() != cs.length() || strcmp(c.cs.get_data(), cs.get_data()) != 0) {
		c.cs = cs;
	}
	c.saved_to_cache = false;
	changed = true;
}

String ResourceUID::get_id_path(ID p_id) const {
	ERR_FAIL_COND_V_MSG(p_id == INVALID_ID, String(), "Invalid UID.");
	MutexLock guard(mutex);
	const Cache *cache = unique_ids.getptr(p_id);
	ERR_FAIL_COND_V_MSG(!cache, String(), vformat("Unrecognized UID: \"%s\".", id_to_text(p_id)));
	String path;
	path.append_utf8(cache->cs.get_data(), cache->cs.length());
	return path;
}

void ResourceUID::remove_id(ID p_id) {
	MutexLock guard(mutex);
	ERR_FAIL_COND(!unique_ids.has(p_id));
	unique_ids.erase(p_id);
}

String ResourceUID::uid_to_path(const String &p_uid) {
	ERR_FAIL_NULL_V(singleton, String());
	return singleton->get_id_path(text_to_id(p_uid));
}

String ResourceUID::path_to_uid(const String &p_path) {
	const ID id = ResourceLoader::get_resource_uid(p_path);
	if (id == INVALID_ID) {
		return p_path;
	}
	return id_to_text(id);
}

String ResourceUID::ensure_path(const String &p_uid_or_path) {
	if (p_uid_or_path.begins_with("uid://")) {
		return uid_to_path(p_uid_or_path);
	}
	return p_uid_or_path;
}

// How many bytes an entry may claim beyond what the file still holds before the claim
// is refused outright instead of being allocated and read short.
static constexpr uint64_t UID_ENTRY_SLACK = 1 << 20;

static bool _uid_entry_length_allocatable(const Ref<FileAccess> &p_file, int64_t p_len) {
	const uint64_t length = p_file->get_length();
	const uint64_t position = p_file->get_position();
	const uint64_t remaining = length > position ? length - position : 0;
	return uint64_t(p_len) <= remaining || uint64_t(p_len) <= UID_ENTRY_SLACK;
}

Error ResourceUID::load_from_cache(bool p_reset) {
	Ref<FileAccess> f = FileAccess::open(get_cache_file(), FileAccess::READ);
	if (f.is_null()) {
		return ERR_CANT_OPEN;
	}

	MutexLock guard(mutex);
	if (p_reset) {
		unique_ids.clear();
	}
	const uint32_t entry_count = f->get_32();
	for (uint32_t i = 0; i < entry_count; i++) {
		const ID id = ID(f->get_64());
		const int64_t len = f->get_32();
		// A count larger than the file would otherwise spin through empty reads.
		ERR_FAIL_COND_V(f->eof_reached(), ERR_FILE_CORRUPT);
		Cache c;
		if (_uid_entry_length_allocatable(f, len)) {
			c.cs.resize(len + 1);
		}
		ERR_FAIL_COND_V(c.cs.size() != len + 1, ERR_FILE_CORRUPT);
		c.cs.ptrw()[len] = 0;
		const int64_t rl = (int64_t)f->get_buffer((uint8_t *)c.cs.ptrw(), len);
		ERR_FAIL_COND_V(rl != len, ERR_FILE_CORRUPT);
		c.saved_to_cache = true;
		unique_ids[id] = c;
	}
	cache_entries = entry_count;
	changed = false;
	return OK;
}

Error ResourceUID::save_to_cache() {
	const String cache_file = get_cache_file();
	if (!FileAccess::exists(cache_file)) {
		Ref<DirAccess> d = DirAccess::create(DirAccess::ACCESS_RESOURCES);
		if (d.is_valid()) {
			d->make_dir_recursive(cache_file.get_base_dir());
		}
	}
	Ref<FileAccess> f = FileAccess::open(cache_file, FileAccess::WRITE);
	if (f.is_null()) {
		return ERR_CANT_OPEN;
	}

	MutexLock guard(mutex);
	f->store_32(unique_ids.size());
	cache_entries = 0;
	for (KeyValue<ID, Cache> &E : unique_ids) {
		f->store_64(uint64_t(E.key));
		const uint32_t len = E.value.cs.length();
		f->store_32(len);
		f->store_buffer((const uint8_t *)E.value.cs.get_data(), len);
		E.value.saved_to_cache = true;
		cache_entries++;
	}
	changed = false;
	return OK;
}

Error ResourceUID::update_cache() {
	if (!changed) {
		return OK;
	}
	if (cache_entries == 0) {
		return save_to_cache();
	}

	MutexLock guard(mutex);
	Ref<FileAccess> f;
	for (KeyValue<ID, Cache> &E : unique_ids) {
		if (E.value.saved_to_cache) {
			continue;
		}
		if (f.is_null()) {
			f = FileAccess::open(get_cache_file(), FileAccess::READ_WRITE);
			if (f.is_null()) {
				return ERR_CANT_OPEN;
			}
			f->seek_end();
		}
		f->store_64(uint64_t(E.key));
		const uint32_t len = E.value.cs.length();
		f->store_32(len);
		f->store_buffer((const uint8_t *)E.value.cs.get_data(), len);
		E.value.saved_to_cache = true;
		cache_entries++;
	}
	if (f.is_valid()) {
		f->seek(0);
		f->store_32(cache_entries);
	}
	changed = false;
	return OK;
}

String ResourceUID::get_path_from_cache(const Ref<FileAccess> &p_cache_file, const String &p_uid_string) {
	ERR_FAIL_COND_V(p_cache_file.is_null(), String());
	const uint32_t entry_count = p_cache_file->get_32();
	for (uint32_t i = 0; i < entry_count; i++) {
		const ID id = ID(p_cache_file->get_64());
		const int64_t len = p_cache_file->get_32();
		ERR_FAIL_COND_V(p_cache_file->eof_reached(), String());
		CharString cs;
		if (_uid_entry_length_allocatable(p_cache_file, len)) {
			cs.resize(len + 1);
		}
		ERR_FAIL_COND_V(cs.size() != len + 1, String());
		cs.ptrw()[len] = 0;
		const int64_t rl = (int64_t)p_cache_file->get_buffer((uint8_t *)cs.ptrw(), len);
		ERR_FAIL_COND_V(rl != len, String());
		if (id_to_text(id) == p_uid_string) {
			String path;
			path.append_utf8(cs.get_data(), cs.length());
			return path;
		}
	}
	return String();
}

void ResourceUID::clear() {
	MutexLock guard(mutex);
	cache_entries = 0;
	unique_ids.clear();
	changed = false;
}

void ResourceUID::_bind_methods() {
	ClassDB::bind_method(D_METHOD("id_to_text"), &ResourceUID::_id_to_text_bind);
	ClassDB::bind_method(D_METHOD("text_to_id"), &ResourceUID::_text_to_id_bind);
	ClassDB::bind_method(D_METHOD("create_id"), &ResourceUID::create_id);
	ClassDB::bind_method(D_METHOD("create_id_for_path"), &ResourceUID::create_id_for_path);
	ClassDB::bind_method(D_METHOD("has_id"), &ResourceUID::has_id);
	ClassDB::bind_method(D_METHOD("add_id"), &ResourceUID::add_id);
	ClassDB::bind_method(D_METHOD("set_id"), &ResourceUID::set_id);
	ClassDB::bind_method(D_METHOD("get_id_path"), &ResourceUID::get_id_path);
	ClassDB::bind_method(D_METHOD("remove_id"), &ResourceUID::remove_id);
	const StringName cls = get_class_static();
	ClassDB::bind_static_method(cls, D_METHOD("uid_to_path"), &ResourceUID::uid_to_path);
	ClassDB::bind_static_method(cls, D_METHOD("path_to_uid"), &ResourceUID::path_to_uid);
	ClassDB::bind_static_method(cls, D_METHOD("ensure_path"), &ResourceUID::ensure_path);
	ClassDB::bind_integer_constant(cls, StringName(), "INVALID_ID", INVALID_ID);
}

ResourceUID::ResourceUID() {
	ERR_FAIL_COND(singleton != nullptr);
	singleton = this;
}

ResourceUID::~ResourceUID() {
	if (crypto) {
		memdelete(crypto);
	}
	if (singleton == this) {
		singleton = nullptr;
	}
}
