#pragma once

// Interned names: every distinct text exists once in a process-wide table and a
// StringName is a pointer to its record, so copying, comparing and hashing names
// never touch the text or the table.

#include "core/string/ustring.h"
#include "core/templates/safe_refcount.h"
#include "core/typedefs.h"

#include <atomic>

class StringName {
public:
	struct _Data {
		SafeRefCount refcount = SafeRefCount(0);
		// References made with the static flag (names kept for the whole run).
		std::atomic<uint32_t> static_count = 0;
		String name;
		uint32_t hash = 0;
		_Data *prev = nullptr;
		_Data *next = nullptr;
	};

	enum {
		STRING_TABLE_BITS = 16,
		STRING_TABLE_LEN = 1 << STRING_TABLE_BITS,
		STRING_TABLE_MASK = STRING_TABLE_LEN - 1
	};

private:
	_Data *_data = nullptr;

	static inline bool configured = false;

	static void _intern(_Data *&r_data, const char *p_name, bool p_static);
	static void _intern(_Data *&r_data, const String &p_name, bool p_static);
	// Finds or adds the entry for a name already known to be non-empty.
	template <typename N>
	static void _intern_hashed(_Data *&r_data, const N &p_name, uint32_t p_hash, bool p_static);

public:
	// Orders names by their text, code point by code point; the null name is empty text.
	struct TextCompare {
		bool operator()(const StringName &p_a, const StringName &p_b) const;
	};

	static void setup();
	static void teardown();
	static bool is_configured() { return configured; }

	// Hash of the empty text (djb2 start value), also the hash of the null name.
	static uint32_t get_empty_hash();

	void unref();

	_FORCE_INLINE_ bool is_empty() const { return _data == nullptr; }

	_FORCE_INLINE_ bool operator==(const StringName &p_name) const { return _data == p_name._data; }
	_FORCE_INLINE_ bool operator!=(const StringName &p_name) const { return _data != p_name._data; }
	bool operator==(const String &p_name) const;
	bool operator==(const char *p_name) const;
	bool operator!=(const String &p_name) const { return !(*this == p_name); }
	bool operator!=(const char *p_name) const { return !(*this == p_name); }

	char32_t operator[](int p_index) const;
	int length() const;

	_FORCE_INLINE_ uint32_t hash() const {
		if (_data) {
			return _data->hash;
		}
		return get_empty_hash();
	}

	operator String() const;

	// Record of this name; null for the empty name. For diagnostics and tests.
	_FORCE_INLINE_ const _Data *_get_data() const { return _data; }

	StringName &operator=(const StringName &p_name);
	StringName &operator=(StringName &&p_name);

	StringName(const StringName &p_name);
	StringName(const char *p_name, bool p_static = false);
	StringName(const String &p_name, bool p_static = false);
	StringName() {}

	_FORCE_INLINE_ ~StringName() {
		if (likely(configured) && _data) {
			unref();
		}
	}
};

// A name kept in static storage for the whole run. It is never released, not even by
// the static destructors at exit, which run in no set order against the other holders of
// the same name (or against the table when a program never tears it down): the table
// frees the record at teardown.
class StaticStringName {
	union {
		StringName name;
	};

public:
	StaticStringName() :
			name() {}
	explicit StaticStringName(const char *p_name) :
			name(p_name, true) {}
	~StaticStringName() {}

	StringName &get() { return name; }
	const StringName &get() const { return name; }
	operator const StringName &() const { return name; }
};

bool operator==(const String &p_name, const StringName &p_string_name);
bool operator!=(const String &p_name, const StringName &p_string_name);
bool operator==(const char *p_name, const StringName &p_string_name);
bool operator!=(const char *p_name, const StringName &p_string_name);
