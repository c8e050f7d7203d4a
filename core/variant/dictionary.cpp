#include "core/variant/dictionary.h"

#include "core/io/resource.h"

#include "core/templates/hash_map.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant.h"

#include <cstring>

// Recursive operations stop here so that self-containing dictionaries terminate.
static constexpr int MAX_RECURSION = 100;

// Keys are one key when they compare equal with NaN equal to NaN, or when one is a
// String and the other a StringName of the same text (those two hash alike).
struct DictionaryKeyComparator {
	static _FORCE_INLINE_ bool compare(const Variant &p_lhs, const Variant &p_rhs) {
		return Variant::string_like_equal(p_lhs, p_rhs);
	}
};

typedef HashMap<Variant, Variant, VariantHasher, DictionaryKeyComparator> DictionaryMap;
typedef KeyValue<Variant, Variant> DictionaryPair;

class DictionaryPrivate {
public:
	SafeRefCount refcount;
	// Present exactly while the dictionary is read-only: the scratch value that write
	// access hands out instead of stored values.
	Variant *read_only = nullptr;
	DictionaryMap variant_map;
	ContainerTypeValidate typed_key;
	ContainerTypeValidate typed_value;
	// Handed out by operator[] when a key fails the key check.
	Variant *typed_fallback = nullptr;
};

/* Iteration */

// The map's iterator is a single element pointer; the handle's iterator carries it
// opaquely so the header need not know the map type.
static_assert(sizeof(DictionaryMap::ConstIterator) == sizeof(const void *));

static _FORCE_INLINE_ const void *_pack_iterator(const DictionaryMap::ConstIterator &p_it) {
	const void *packed = nullptr;
	memcpy((void *)&packed, (const void *)&p_it, sizeof(packed));
	return packed;
}

static _FORCE_INLINE_ DictionaryMap::ConstIterator _unpack_iterator(const void *p_packed) {
	DictionaryMap::ConstIterator it;
	memcpy((void *)&it, (const void *)&p_packed, sizeof(p_packed));
	return it;
}

const KeyValue<Variant, Variant> &Dictionary::ConstIterator::operator*() const {
	return *_unpack_iterator(element);
}

const KeyValue<Variant, Variant> *Dictionary::ConstIterator::operator->() const {
	return &*_unpack_iterator(element);
}

Dictionary::ConstIterator &Dictionary::ConstIterator::operator++() {
	DictionaryMap::ConstIterator it = _unpack_iterator(element);
	++it;
	element = _pack_iterator(it);
	return *this;
}

Dictionary::ConstIterator Dictionary::begin() const {
	return ConstIterator(_pack_iterator(_p->variant_map.begin()));
}

Dictionary::ConstIterator Dictionary::end() const {
	return ConstIterator(nullptr);
}

LocalVector<Variant> Dictionary::key_list() const {
	LocalVector<Variant> keys;
	keys.reserve(_p->variant_map.size());
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		keys.push_back(E.key);
	}
	return keys;
}

Variant Dictionary::key_at_index(int p_index) const {
	if (p_index < 0 || p_index >= size()) {
		return Variant();
	}
	int index = 0;
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		if (index == p_index) {
			return E.key;
		}
		index++;
	}
	return Variant();
}

Variant Dictionary::value_at_index(int p_index) const {
	if (p_index < 0 || p_index >= size()) {
		return Variant();
	}
	int index = 0;
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		if (index == p_index) {
			return E.value;
		}
		index++;
	}
	return Variant();
}

/* Element access */

static Variant &_reset_fallback(DictionaryPrivate *p_p) {
	if (unlikely(p_p->typed_fallback == nullptr)) {
		p_p->typed_fallback = memnew(Variant);
	}
	*p_p->typed_fallback = container_initial_value(p_p->typed_value.type, false);
	return *p_p->typed_fallback;
}

Variant &Dictionary::operator[](const Variant &p_key) {
	Variant key = p_key;
	if (unlikely(!_p->typed_key.validate(key, "use `operator[]`"))) {
		return _reset_fallback(_p);
	}
	if (unlikely(_p->read_only)) {
		// Writes through the handed-out value are lost: the dictionary stays as it is.
		const Variant *value = _p->variant_map.getptr(key);
		if (value != nullptr) {
			*_p->read_only = *value;
		} else {
			*_p->read_only = container_initial_value(_p->typed_value.type, false);
		}
		return *_p->read_only;
	}
	Variant *value = _p->variant_map.getptr(key);
	if (value != nullptr) {
		return *value;
	}
	DictionaryMap::Iterator inserted = _p->variant_map.insert(key, container_initial_value(_p->typed_value.type, false));
	if (unlikely(!inserted)) {
		// The map refused to grow and reported it: there is no pair to hand out.
		return _reset_fallback(_p);
	}
	return inserted->value;
}

const Variant &Dictionary::operator[](const Variant &p_key) const {
	Variant key = p_key;
	if (unlikely(!_p->typed_key.validate(key, "use `operator[]`"))) {
		return _reset_fallback(_p);
	}
	const Variant *value = _p->variant_map.getptr(key);
	if (value != nullptr) {
		return *value;
	}
	// Reading an absent key adds it with a Nil value.
	DictionaryMap::Iterator inserted = _p->variant_map.insert(key, Variant());
	if (unlikely(!inserted)) {
		return _reset_fallback(_p);
	}
	return inserted->value;
}

const Variant *Dictionary::getptr(const Variant &p_key) const {
	Variant key = p_key;
	if (unlikely(!_p->typed_key.validate(key, "getptr"))) {
		return nullptr;
	}
	return _p->variant_map.getptr(key);
}

Variant *Dictionary::getptr(const Variant &p_key) {
	Variant key = p_key;
	if (unlikely(!_p->typed_key.validate(key, "getptr"))) {
		return nullptr;
	}
	Variant *value = _p->variant_map.getptr(key);
	if (value == nullptr) {
		return nullptr;
	}
	if (unlikely(_p->read_only != nullptr)) {
		*_p->read_only = *value;
		return _p->read_only;
	}
	return value;
}

Variant Dictionary::get_valid(const Variant &p_key) const {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get_valid"), Variant());
	const Variant *value = _p->variant_map.getptr(key);
	if (value == nullptr) {
		return Variant();
	}
	return *value;
}

Variant Dictionary::get(const Variant &p_key, const Variant &p_default) const {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get"), p_default);
	const Variant *result = _p->variant_map.getptr(key);
	if (result == nullptr) {
		return p_default;
	}
	return *result;
}

Variant Dictionary::get_or_add(const Variant &p_key, const Variant &p_default) {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get"), p_default);
	const Variant *result = _p->variant_map.getptr(key);
	if (result == nullptr) {
		Variant value = p_default;
		ERR_FAIL_COND_V(!_p->typed_value.validate(value, "add"), value);
		operator[](key) = value;
		return value;
	}
	return *result;
}

bool Dictionary::set(const Variant &p_key, const Variant &p_value) {
	ERR_FAIL_COND_V_MSG(_p->read_only, false, "Dictionary is in read-only state.");
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "set"), false);
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed_value.validate(value, "set"), false);
	// An existing key keeps its place; a new one goes at the end.
	return bool(_p->variant_map.insert(key, value));
}

int Dictionary::size() const {
	return (int)_p->variant_map.size();
}

bool Dictionary::is_empty() const {
	return _p->variant_map.is_empty();
}

bool Dictionary::has(const Variant &p_key) const {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "use 'has'"), false);
	return _p->variant_map.has(key);
}

bool Dictionary::has_all(const Array &p_keys) const {
	for (int i = 0; i < p_keys.size(); i++) {
		Variant key = p_keys[i];
		ERR_FAIL_COND_V(!_p->typed_key.validate(key, "use 'has_all'"), false);
		if (!_p->variant_map.has(key)) {
			return false;
		}
	}
	return true;
}

Variant Dictionary::find_key(const Variant &p_value) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed_value.validate(value, "find_key"), Variant());

	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		if (E.value.hash_compare(value, 0, true)) {
			return E.key;
		}
	}
	return Variant();
}

bool Dictionary::erase(const Variant &p_key) {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "erase"), false);
	ERR_FAIL_COND_V_MSG(_p->read_only, false, "Dictionary is in read-only state.");
	return _p->variant_map.erase(key);
}

/* Comparison and hashing */

bool Dictionary::operator==(const Dictionary &p_dictionary) const {
	return recursive_equal(p_dictionary, 0);
}

bool Dictionary::operator!=(const Dictionary &p_dictionary) const {
	return !recursive_equal(p_dictionary, 0);
}

bool Dictionary::recursive_equal(const Dictionary &p_dictionary, int p_recursion_count) const {
	// One record, or different sizes, decide at once.
	if (_p == p_dictionary._p) {
		return true;
	}
	if (_p->variant_map.size() != p_dictionary._p->variant_map.size()) {
		return false;
	}

	if (unlikely(p_recursion_count > MAX_RECURSION)) {
		ERR_PRINT("Max recursion reached");
		return true;
	}
	p_recursion_count++;
	for (const KeyValue<Variant, Variant> &this_E : _p->variant_map) {
		const Variant *other_value = p_dictionary._p->variant_map.getptr(this_E.key);
		if (other_value == nullptr || !this_E.value.hash_compare(*other_value, p_recursion_count, false)) {
			return false;
		}
	}
	return true;
}

uint32_t Dictionary::hash() const {
	return recursive_hash(0);
}

uint32_t Dictionary::recursive_hash(int p_recursion_count) const {
	if (unlikely(p_recursion_count > MAX_RECURSION)) {
		ERR_PRINT("Max recursion reached");
		return 0;
	}

	uint32_t h = hash_murmur3_add32(Variant::DICTIONARY);

	p_recursion_count++;
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		h = hash_murmur3_add32(E.key.recursive_hash(p_recursion_count), h);
		h = hash_murmur3_add32(E.value.recursive_hash(p_recursion_count), h);
	}

	return hash_fmix32(h);
}

/* Sharing and release */

void Dictionary::_ref(const Dictionary &p_from) const {
	if (unlikely(p_from._p == nullptr)) {
		return;
	}
	// Take the reference first: a record whose count already reached zero is being freed.
	if (!p_from._p->refcount.ref()) {
		return;
	}

	// Same record: drop the extra count again.
	if (p_from._p == _p) {
		_p->refcount.unref();
		return;
	}

	if (_p) {
		_unref();
	}
	_p = p_from._p;
}

void Dictionary::_unref() const {
	ERR_FAIL_NULL(_p);
	if (_p->refcount.unref()) {
		if (_p->read_only) {
			memdelete(_p->read_only);
		}
		if (_p->typed_fallback) {
			memdelete(_p->typed_fallback);
		}
		memdelete(_p);
	}
	_p = nullptr;
}

void Dictionary::operator=(const Dictionary &p_dictionary) {
	if (this == &p_dictionary) {
		return;
	}
	_ref(p_dictionary);
}

/* Mutation */

void Dictionary::clear() {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	_p->variant_map.clear();
}

// Key order of sort(): OP_LESS, an incomparable pair counting as not less.
static _FORCE_INLINE_ bool _key_less(const Variant &p_left, const Variant &p_right) {
	bool valid = false;
	const bool less = container_value_less(p_left, p_right, valid);
	return valid && less;
}

// Stable merge of two sorted runs: the second run's entry goes first only when
// strictly less than the first run's.
static void _merge_runs(const DictionaryPair **p_a, int p_a_len, const DictionaryPair **p_b, int p_b_len, const DictionaryPair **r_out) {
	int i = 0;
	int j = 0;
	int k = 0;
	while (i < p_a_len && j < p_b_len) {
		if (_key_less(p_b[j]->key, p_a[i]->key)) {
			r_out[k++] = p_b[j++];
		} else {
			r_out[k++] = p_a[i++];
		}
	}
	while (i < p_a_len) {
		r_out[k++] = p_a[i++];
	}
	while (j < p_b_len) {
		r_out[k++] = p_b[j++];
	}
}

// Top-down merge sort; with an odd count the first half is one longer.
static void _merge_sort(const DictionaryPair **p_items, int p_len, const DictionaryPair **p_scratch) {
	if (p_len < 2) {
		return;
	}
	const int first_len = (p_len + 1) / 2;
	_merge_sort(p_items, first_len, p_scratch);
	_merge_sort(p_items + first_len, p_len - first_len, p_scratch);
	_merge_runs(p_items, first_len, p_items + first_len, p_len - first_len, p_scratch);
	for (int i = 0; i < p_len; i++) {
		p_items[i] = p_scratch[i];
	}
}

void Dictionary::sort() {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	const int count = size();
	if (count < 2) {
		return;
	}

	LocalVector<const DictionaryPair *> items;
	items.reserve(count);
	for (const DictionaryPair &E : _p->variant_map) {
		items.push_back(&E);
	}

	// Keep the sorted prefix in place; an already sorted dictionary is left alone.
	int prefix_len = 0;
	for (int i = 0; i + 1 < count; i++) {
		if (_key_less(items[i + 1]->key, items[i]->key)) {
			prefix_len = i + 1;
			break;
		}
	}
	if (prefix_len == 0) {
		return;
	}

	LocalVector<const DictionaryPair *> scratch;
	scratch.resize(count);
	_merge_sort(items.ptr() + prefix_len, count - prefix_len, scratch.ptr());
	_merge_runs(items.ptr(), prefix_len, items.ptr() + prefix_len, count - prefix_len, scratch.ptr());

	DictionaryMap sorted;
	sorted.reserve(_p->variant_map.get_capacity());
	for (int i = 0; i < count; i++) {
		sorted.insert(scratch[i]->key, scratch[i]->value);
	}
	_p->variant_map = sorted;
}

void Dictionary::merge(const Dictionary &p_dictionary, bool p_overwrite) {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	// Merging a dictionary into itself only overwrites values in place, so walking the
	// source while storing is safe in every case.
	for (const KeyValue<Variant, Variant> &E : p_dictionary._p->variant_map) {
		Variant key = E.key;
		Variant value = E.value;
		ERR_FAIL_COND(!_p->typed_key.validate(key, "merge"));
		ERR_FAIL_COND(!_p->typed_value.validate(value, "merge"));
		if (p_overwrite || !has(key)) {
			operator[](key) = value;
		}
	}
}

Dictionary Dictionary::merged(const Dictionary &p_dictionary, bool p_overwrite) const {
	Dictionary ret = duplicate();
	ret.merge(p_dictionary, p_overwrite);
	return ret;
}

/* Assignment between typings */

static String _cannot_assign_message(const ContainerTypeValidate &p_key_source, const ContainerTypeValidate &p_value_source, const ContainerTypeValidate &p_key_typed, const ContainerTypeValidate &p_value_typed, bool p_closing_quote) {
	const char *format = p_closing_quote ? R"(Cannot assign contents of "Dictionary[%s, %s]" to "Dictionary[%s, %s]".)" : R"(Cannot assign contents of "Dictionary[%s, %s]" to "Dictionary[%s, %s].)";
	return vformat(format, Variant::get_type_name(p_key_source.type), Variant::get_type_name(p_value_source.type), Variant::get_type_name(p_key_typed.type), Variant::get_type_name(p_value_typed.type));
}

static String _unable_message(bool p_values, const Variant &p_key, Variant::Type p_from, Variant::Type p_to) {
	if (p_values) {
		return vformat(R"(Unable to convert value at key "%s" from "%s" to "%s".)", p_key, Variant::get_type_name(p_from), Variant::get_type_name(p_to));
	}
	return vformat(R"(Unable to convert key from "%s" to "%s".)", Variant::get_type_name(p_from), Variant::get_type_name(p_to));
}

void Dictionary::assign(const Dictionary &p_dictionary) {
	const ContainerTypeValidate &typed_key = _p->typed_key;
	const ContainerTypeValidate &typed_key_source = p_dictionary._p->typed_key;
	const ContainerTypeValidate &typed_value = _p->typed_value;
	const ContainerTypeValidate &typed_value_source = p_dictionary._p->typed_value;

	const bool key_takes = typed_key.type == Variant::NIL || typed_key.covers(typed_key_source);
	const bool value_takes = typed_value.type == Variant::NIL || typed_value.covers(typed_value_source);

	if (key_takes && value_takes) {
		_p->variant_map = p_dictionary._p->variant_map;
		return;
	}

	const DictionaryMap &source = p_dictionary._p->variant_map;
	const int size = (int)source.size();
	Vector<Variant> key_array;
	key_array.resize(size);
	Variant *key_data = key_array.ptrw();
	Vector<Variant> value_array;
	value_array.resize(size);
	Variant *value_data = value_array.ptrw();

	// Keys first, then values, by the same rules.
	for (int side = 0; side < 2; side++) {
		const bool values = side == 1;
		const ContainerTypeValidate &typed = values ? typed_value : typed_key;
		const ContainerTypeValidate &typed_source = values ? typed_value_source : typed_key_source;
		Variant *data = values ? value_data : key_data;

		if (values ? value_takes : key_takes) {
			// Taken unchanged.
			int i = 0;
			for (const KeyValue<Variant, Variant> &E : source) {
				data[i++] = values ? E.value : E.key;
			}
		} else if ((typed_source.type == Variant::NIL && typed.type == Variant::OBJECT) || (typed_source.type == Variant::OBJECT && typed.type == Variant::OBJECT && typed_source.covers(typed))) {
			// From untyped to objects, or from a base class to a subclass: check each object.
			int i = 0;
			for (const KeyValue<Variant, Variant> &E : source) {
				const Variant &element = values ? E.value : E.key;
				const Variant::Type element_type = element.get_type();
				if (element_type != Variant::NIL && (element_type != Variant::OBJECT || !typed._internal_validate_object(element, "assign"))) {
					ERR_FAIL_MSG(_unable_message(values, values ? key_data[i] : Variant(), element_type, typed.type));
				}
				data[i++] = element;
			}
		} else if (typed.type == Variant::OBJECT || typed_source.type == Variant::OBJECT) {
			ERR_FAIL_MSG(_cannot_assign_message(typed_key_source, typed_value_source, typed_key, typed_value, true));
		} else if (typed_source.type == Variant::NIL) {
			// From untyped to a built-in type: convert what converts strictly.
			int i = 0;
			for (const KeyValue<Variant, Variant> &E : source) {
				const Variant &element = values ? E.value : E.key;
				const Variant::Type element_type = element.get_type();
				if (element_type == typed.type) {
					data[i++] = element;
					continue;
				}
				if (!Variant::can_convert_strict(element_type, typed.type)) {
					ERR_FAIL_MSG(_unable_message(values, values ? key_data[i] : Variant(), element_type, typed.type));
				}
				Callable::CallError ce;
				ce.error = container_convert_value(typed.type, element, data[i]) ? Callable::CallError::CALL_OK : Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
				ERR_FAIL_COND_MSG(ce.error, _unable_message(values, values ? key_data[i] : Variant(), element_type, typed.type));
				i++;
			}
		} else if (Variant::can_convert_strict(typed_source.type, typed.type)) {
			// From one built-in type to another that it converts to.
			int i = 0;
			for (const KeyValue<Variant, Variant> &E : source) {
				const Variant &element = values ? E.value : E.key;
				Callable::CallError ce;
				ce.error = container_convert_value(typed.type, element, data[i]) ? Callable::CallError::CALL_OK : Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
				ERR_FAIL_COND_MSG(ce.error, _unable_message(values, values ? key_data[i] : Variant(), element.get_type(), typed.type));
				i++;
			}
		} else {
			ERR_FAIL_MSG(_cannot_assign_message(typed_key_source, typed_value_source, typed_key, typed_value, false));
		}
	}

	// Converted keys may collide: the later value replaces the earlier one in its place.
	DictionaryMap variant_map;
	variant_map.reserve(size);
	for (int i = 0; i < size; i++) {
		variant_map.insert(key_data[i], value_data[i]);
	}
	_p->variant_map = variant_map;
}

const Variant *Dictionary::next(const Variant *p_key) const {
	if (p_key == nullptr) {
		// No key given: start from the first pair.
		if (_p->variant_map.begin()) {
			return &_p->variant_map.begin()->key;
		}
		return nullptr;
	}
	Variant key = *p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "next"), nullptr);
	DictionaryMap::ConstIterator E = _p->variant_map.find(key);
	if (!E) {
		return nullptr;
	}
	++E;
	if (E) {
		return &E->key;
	}
	return nullptr;
}

/* Traversal into arrays */

Array Dictionary::keys() const {
	Array result;
	if (is_typed_key()) {
		result.set_typed(_p->typed_key.type, _p->typed_key.class_name, _p->typed_key.script);
	}
	if (_p->variant_map.is_empty()) {
		return result;
	}

	result.resize(size());

	int i = 0;
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		result[i] = E.key;
		i++;
	}

	return result;
}

Array Dictionary::values() const {
	Array result;
	if (is_typed_value()) {
		result.set_typed(_p->typed_value.type, _p->typed_value.class_name, _p->typed_value.script);
	}
	if (_p->variant_map.is_empty()) {
		return result;
	}

	result.resize(size());

	int i = 0;
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		result[i] = E.value;
		i++;
	}

	return result;
}

/* Copies */

Dictionary Dictionary::duplicate(bool p_deep) const {
	return recursive_duplicate(p_deep, 0, 0);
}

Dictionary Dictionary::duplicate_deep(int p_mode) const {
	return recursive_duplicate(true, p_mode, 0);
}

Dictionary Dictionary::recursive_duplicate(bool p_deep, int p_mode, int p_recursion_count) const {
	Dictionary n;
	n._p->typed_key = _p->typed_key;
	n._p->typed_value = _p->typed_value;

	if (p_recursion_count > MAX_RECURSION) {
		ERR_PRINT("Max recursion reached");
		return n;
	}

	if (p_deep) {
		p_recursion_count++;
		for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
			const Variant value = E.value.recursive_duplicate(true, p_mode, p_recursion_count);
			const Variant key = E.key.recursive_duplicate(true, p_mode, p_recursion_count);
			n[key] = value;
		}
		// The outermost copy ends the pass: a resource met twice was copied once.
		if (p_recursion_count == 1) {
			Resource::end_variant_copy();
		}
	} else {
		for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
			n[E.key] = E.value;
		}
	}

	return n;
}

/* Typing */

void Dictionary::set_typed(const ContainerTypeSpec &p_key_type, const ContainerTypeSpec &p_value_type) {
	set_typed(p_key_type.builtin_type, p_key_type.class_name, p_key_type.script, p_value_type.builtin_type, p_value_type.class_name, p_value_type.script);
}

// The script object of a script argument, or null when it holds none, holds a freed
// object or holds an object that is not a script.
static Object *_script_argument(const Variant &p_script) {
	Object *object = p_script.get_type() == Variant::OBJECT ? p_script.get_validated_object() : nullptr;
	return ContainerTypeValidate::is_script_object(object) ? object : nullptr;
}

void Dictionary::set_typed(uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script) {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	ERR_FAIL_COND_MSG(_p->variant_map.size() > 0, "Type can only be set when dictionary is empty.");
	ERR_FAIL_COND_MSG(_p->refcount.get() > 1, "Type can only be set when dictionary has no more than one user.");
	ERR_FAIL_COND_MSG(_p->typed_key.type != Variant::NIL || _p->typed_value.type != Variant::NIL, "Type can only be set once.");
	ERR_FAIL_COND_MSG((p_key_class_name != StringName() && p_key_type != Variant::OBJECT) || (p_value_class_name != StringName() && p_value_type != Variant::OBJECT), "Class names can only be set for type OBJECT.");
	Object *key_script = _script_argument(p_key_script);
	if (key_script != nullptr && p_key_class_name == StringName()) {
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"key_script.is_valid() && p_key_class_name == StringName()\" is true.", "Script class can only be set together with base class name.");
		return;
	}
	Object *value_script = _script_argument(p_value_script);
	if (value_script != nullptr && p_value_class_name == StringName()) {
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"value_script.is_valid() && p_value_class_name == StringName()\" is true.", "Script class can only be set together with base class name.");
		return;
	}
	// A type outside the enumeration would index the type tables out of bounds.
	ERR_FAIL_UNSIGNED_INDEX(p_key_type, (uint32_t)Variant::VARIANT_MAX);
	ERR_FAIL_UNSIGNED_INDEX(p_value_type, (uint32_t)Variant::VARIANT_MAX);

	_p->typed_key.type = Variant::Type(p_key_type);
	_p->typed_key.class_name = p_key_class_name;
	_p->typed_key.script = key_script != nullptr ? p_key_script : Variant();
	_p->typed_key.container_name = "TypedDictionary.Key";

	_p->typed_value.type = Variant::Type(p_value_type);
	_p->typed_value.class_name = p_value_class_name;
	_p->typed_value.script = value_script != nullptr ? p_value_script : Variant();
	_p->typed_value.container_name = "TypedDictionary.Value";
}

bool Dictionary::is_typed() const {
	return is_typed_key() || is_typed_value();
}

bool Dictionary::is_typed_key() const {
	return _p->typed_key.type != Variant::NIL;
}

bool Dictionary::is_typed_value() const {
	return _p->typed_value.type != Variant::NIL;
}

bool Dictionary::is_same_typed(const Dictionary &p_other) const {
	return is_same_typed_key(p_other) && is_same_typed_value(p_other);
}

bool Dictionary::is_same_typed_key(const Dictionary &p_other) const {
	return _p->typed_key == p_other._p->typed_key;
}

bool Dictionary::is_same_typed_value(const Dictionary &p_other) const {
	return _p->typed_value == p_other._p->typed_value;
}

ContainerTypeSpec Dictionary::get_key_type_spec() const {
	return ContainerTypeSpec(_p->typed_key.type, _p->typed_key.class_name, _p->typed_key.script);
}

ContainerTypeSpec Dictionary::get_value_type_spec() const {
	return ContainerTypeSpec(_p->typed_value.type, _p->typed_value.class_name, _p->typed_value.script);
}

uint32_t Dictionary::get_typed_key_builtin() const {
	return _p->typed_key.type;
}

uint32_t Dictionary::get_typed_value_builtin() const {
	return _p->typed_value.type;
}

StringName Dictionary::get_typed_key_class_name() const {
	return _p->typed_key.class_name;
}

StringName Dictionary::get_typed_value_class_name() const {
	return _p->typed_value.class_name;
}

Variant Dictionary::get_typed_key_script() const {
	if (_p->typed_key.get_script_object() == nullptr) {
		return Variant((const Object *)nullptr);
	}
	return _p->typed_key.script;
}

Variant Dictionary::get_typed_value_script() const {
	if (_p->typed_value.get_script_object() == nullptr) {
		return Variant((const Object *)nullptr);
	}
	return _p->typed_value.script;
}

const ContainerTypeValidate &Dictionary::get_key_validator() const {
	return _p->typed_key;
}

const ContainerTypeValidate &Dictionary::get_value_validator() const {
	return _p->typed_value;
}

/* Read-only state and identity */

void Dictionary::make_read_only() {
	if (_p->read_only == nullptr) {
		_p->read_only = memnew(Variant);
	}
}

bool Dictionary::is_read_only() const {
	return _p->read_only != nullptr;
}

uint64_t Dictionary::identity() const {
	return (uint64_t)(uintptr_t)_p;
}

bool Dictionary::is_shared_with(const Dictionary &p_dictionary) const {
	return _p == p_dictionary._p;
}

/* Construction */

Dictionary::Dictionary(const Dictionary &p_base, uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script) {
	_p = memnew(DictionaryPrivate);
	set_typed(p_key_type, p_key_class_name, p_key_script, p_value_type, p_value_class_name, p_value_script);
	assign(p_base);
}

Dictionary::Dictionary(const Dictionary &p_from) {
	_p = nullptr;
	_ref(p_from);
	if (unlikely(_p == nullptr)) {
		// The source was being released on another thread: start empty rather than without a record.
		_p = memnew(DictionaryPrivate);
	}
}

Dictionary::Dictionary(std::initializer_list<KeyValue<Variant, Variant>> p_init) {
	_p = memnew(DictionaryPrivate);
	for (const KeyValue<Variant, Variant> &E : p_init) {
		operator[](E.key) = E.value;
	}
}

Dictionary::Dictionary() {
	_p = memnew(DictionaryPrivate);
}

Dictionary::~Dictionary() {
	_unref();
}
