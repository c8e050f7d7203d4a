#include "core/string/string_name.h"

#include "core/os/mutex.h"
#include "core/string/print_string.h"
#include "core/templates/paged_allocator.h"

#include <cstdio>

namespace {

// One short chain per bucket; a record lives in bucket (hash & STRING_TABLE_MASK).
StringName::_Data *_table[StringName::STRING_TABLE_LEN];

// The lock and the record pool outlive every name: they are never destroyed, since names
// in static storage elsewhere (class tables, cached names) are destroyed at exit in no set
// order against this file's statics, and must still find them when a program exits
// without tearing the table down. Teardown gives every record back to the pool.
ExclusiveMutex &_lock() {
	static ExclusiveMutex *mutex = memnew(ExclusiveMutex);
	return *mutex;
}

// Used only under the lock.
PagedAllocator<StringName::_Data> &_records() {
	static PagedAllocator<StringName::_Data> *allocator = memnew(PagedAllocator<StringName::_Data>);
	return *allocator;
}

bool _equals_cstr(const String &p_text, const char *p_name) {
	const char32_t *a = p_text.get_data();
	const uint8_t *b = (const uint8_t *)p_name;
	while (*a && *b) {
		if (*a != (char32_t)*b) {
			return false;
		}
		a++;
		b++;
	}
	return *a == 0 && *b == 0;
}

} // namespace

uint32_t StringName::get_empty_hash() {
	static const uint32_t empty_hash = String::hash("");
	return empty_hash;
}

void StringName::setup() {
	ERR_FAIL_COND(configured);
	for (int i = 0; i < STRING_TABLE_LEN; i++) {
		_table[i] = nullptr;
	}
	configured = true;
}

void StringName::teardown() {
	const bool verbose = is_print_verbose_enabled();
	// Printed after the lock is released: a print handler may build names of its own.
	Vector<String> orphans;
	int unclaimed = 0;

	_lock().lock();
	for (int i = 0; i < STRING_TABLE_LEN; i++) {
		while (_table[i]) {
			_Data *d = _table[i];
			const uint32_t statics = d->static_count.load();
			const uint32_t total = d->refcount.get();
			if (total != statics) {
				unclaimed++;
				if (verbose) {
					char counts[64];
					snprintf(counts, sizeof(counts), " (static: %d, total: %d)", (int)statics, (int)total);
					orphans.push_back("Orphan StringName: " + d->name + counts);
				}
			}
			_table[i] = d->next;
			_records().free(d);
		}
	}
	configured = false;
	_lock().unlock();

	for (int i = 0; i < orphans.size(); i++) {
		print_line(orphans[i]);
	}
	if (unclaimed > 0 && verbose) {
		char line[64];
		snprintf(line, sizeof(line), "StringName: %d unclaimed string names at exit.", unclaimed);
		print_line(line);
	}
}

void StringName::unref() {
	ERR_FAIL_COND(!configured);

	if (_data && _data->refcount.unref()) {
		String static_name;
		_lock().lock();

		if (paged_allocator_leak_reporting_enabled && _data->static_count.load() > 0) {
			static_name = _data->name;
		}
		if (_data->prev) {
			_data->prev->next = _data->next;
		} else {
			_table[_data->hash & STRING_TABLE_MASK] = _data->next;
		}
		if (_data->next) {
			_data->next->prev = _data->prev;
		}
		_records().free(_data);

		_lock().unlock();

		// Reported outside the lock: an error handler may build names of its own.
		if (!static_name.is_empty()) {
			ERR_PRINT("BUG: Unreferenced static string to 0: " + static_name);
		}
	}

	_data = nullptr;
}

static _FORCE_INLINE_ bool _same_name(const String &p_stored, const char *p_name) {
	return _equals_cstr(p_stored, p_name);
}

static _FORCE_INLINE_ bool _same_name(const String &p_stored, const String &p_name) {
	return p_stored == p_name;
}

template <typename N>
void StringName::_intern_hashed(_Data *&r_data, const N &p_name, uint32_t p_hash, bool p_static) {
	const uint32_t idx = p_hash & STRING_TABLE_MASK;

	_lock().lock();
	_Data *d = _table[idx];
	while (d) {
		if (d->hash == p_hash && _same_name(d->name, p_name)) {
			break;
		}
		d = d->next;
	}

	if (d && d->refcount.ref()) {
		if (p_static) {
			d->static_count.fetch_add(1);
		}
		r_data = d;
		_lock().unlock();
		return;
	}

	d = _records().alloc();
	d->name = p_name;
	d->refcount.init();
	d->static_count.store(p_static ? 1 : 0);
	d->hash = p_hash;
	d->prev = nullptr;
	d->next = _table[idx];
	if (_table[idx]) {
		_table[idx]->prev = d;
	}
	_table[idx] = d;
	r_data = d;
	_lock().unlock();
}

void StringName::_intern(_Data *&r_data, const char *p_name, bool p_static) {
	ERR_FAIL_COND(!configured);

	if (p_name == nullptr || p_name[0] == 0) {
		return;
	}

	_intern_hashed(r_data, p_name, String::hash(p_name), p_static);
}

void StringName::_intern(_Data *&r_data, const String &p_name, bool p_static) {
	ERR_FAIL_COND(!configured);

	if (p_name.is_empty()) {
		return;
	}

	_intern_hashed(r_data, p_name, p_name.hash(), p_static);
}

StringName::StringName(const char *p_name, bool p_static) {
	_intern(_data, p_name, p_static);
}

StringName::StringName(const String &p_name, bool p_static) {
	_intern(_data, p_name, p_static);
}

StringName::StringName(const StringName &p_name) {
	ERR_FAIL_COND(!configured);

	if (p_name._data && p_name._data->refcount.ref()) {
		_data = p_name._data;
	}
}

StringName &StringName::operator=(const StringName &p_name) {
	if (this == &p_name) {
		return *this;
	}

	unref();

	if (p_name._data && p_name._data->refcount.ref()) {
		_data = p_name._data;
	}
	return *this;
}

StringName &StringName::operator=(StringName &&p_name) {
	if (_data == p_name._data) {
		return *this;
	}

	unref();
	_data = p_name._data;
	p_name._data = nullptr;
	return *this;
}

bool StringName::operator==(const String &p_name) const {
	if (_data) {
		return _data->name == p_name;
	}
	return p_name.is_empty();
}

bool StringName::operator==(const char *p_name) const {
	if (_data) {
		return _equals_cstr(_data->name, p_name ? p_name : "");
	}
	return p_name == nullptr || p_name[0] == 0;
}

char32_t StringName::operator[](int p_index) const {
	if (_data) {
		return _data->name[p_index];
	}
	CRASH_BAD_INDEX(p_index, 0);
	return 0;
}

int StringName::length() const {
	if (_data) {
		return _data->name.length();
	}
	return 0;
}

StringName::operator String() const {
	if (_data) {
		return _data->name;
	}
	return String();
}

bool StringName::TextCompare::operator()(const StringName &p_a, const StringName &p_b) const {
	const char32_t *a = p_a._data ? p_a._data->name.get_data() : U"";
	const char32_t *b = p_b._data ? p_b._data->name.get_data() : U"";
	while (*a && *a == *b) {
		a++;
		b++;
	}
	// The terminator (0) sorts before any code point, so a prefix comes first.
	return *a < *b;
}

bool operator==(const String &p_name, const StringName &p_string_name) {
	return p_string_name == p_name;
}

bool operator!=(const String &p_name, const StringName &p_string_name) {
	return !(p_string_name == p_name);
}

bool operator==(const char *p_name, const StringName &p_string_name) {
	return p_string_name == p_name;
}

bool operator!=(const char *p_name, const StringName &p_string_name) {
	return !(p_string_name == p_name);
}
