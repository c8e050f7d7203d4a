#pragma once

// Associative container of values: a handle to a shared, reference-counted record.
// Pairs keep the order in which their keys were first inserted.

#include "core/error/error_list.h"
#include "core/templates/local_vector.h"
#include "core/templates/pair.h"
#include "core/typedefs.h"

#include <initializer_list>

class Variant;
class Array;
class StringName;
class DictionaryPrivate;
struct ContainerTypeSpec;
struct ContainerTypeValidate;

// Dictionaries typed for keys and values (core/variant/typed_dictionary.h).
template <typename K, typename V>
class TypedDictionary;

class Dictionary {
	mutable DictionaryPrivate *_p = nullptr;

	void _ref(const Dictionary &p_from) const;
	void _unref() const;

public:
	// Walks the pairs in order; each step follows the pair list.
	struct ConstIterator {
		const KeyValue<Variant, Variant> &operator*() const;
		const KeyValue<Variant, Variant> *operator->() const;
		ConstIterator &operator++();
		_FORCE_INLINE_ bool operator==(const ConstIterator &p_other) const { return element == p_other.element; }
		_FORCE_INLINE_ bool operator!=(const ConstIterator &p_other) const { return element != p_other.element; }

		_FORCE_INLINE_ explicit ConstIterator(const void *p_element = nullptr) :
				element(p_element) {}

	private:
		const void *element = nullptr;
	};

	ConstIterator begin() const;
	ConstIterator end() const;

	LocalVector<Variant> key_list() const;
	Variant key_at_index(int p_index) const;
	Variant value_at_index(int p_index) const;

	Variant &operator[](const Variant &p_key);
	const Variant &operator[](const Variant &p_key) const;

	const Variant *getptr(const Variant &p_key) const;
	Variant *getptr(const Variant &p_key);

	Variant get_valid(const Variant &p_key) const;
	Variant get(const Variant &p_key, const Variant &p_default) const;
	Variant get_or_add(const Variant &p_key, const Variant &p_default);
	bool set(const Variant &p_key, const Variant &p_value);

	int size() const;
	bool is_empty() const;
	void clear();
	void sort();
	void merge(const Dictionary &p_dictionary, bool p_overwrite = false);
	Dictionary merged(const Dictionary &p_dictionary, bool p_overwrite = false) const;

	bool has(const Variant &p_key) const;
	bool has_all(const Array &p_keys) const;
	Variant find_key(const Variant &p_value) const;

	bool erase(const Variant &p_key);

	bool operator==(const Dictionary &p_dictionary) const;
	bool operator!=(const Dictionary &p_dictionary) const;
	bool recursive_equal(const Dictionary &p_dictionary, int p_recursion_count) const;

	uint32_t hash() const;
	uint32_t recursive_hash(int p_recursion_count) const;
	void operator=(const Dictionary &p_dictionary);

	void assign(const Dictionary &p_dictionary);
	const Variant *next(const Variant *p_key = nullptr) const;

	Array keys() const;
	Array values() const;

	Dictionary duplicate(bool p_deep = false) const;
	// p_mode is the resource deep-duplication mode (0 none, 1 internal, 2 all).
	Dictionary duplicate_deep(int p_mode = 1) const;
	Dictionary recursive_duplicate(bool p_deep, int p_mode, int p_recursion_count) const;

	void set_typed(const ContainerTypeSpec &p_key_type, const ContainerTypeSpec &p_value_type);
	void set_typed(uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script);

	bool is_typed() const;
	bool is_typed_key() const;
	bool is_typed_value() const;
	bool is_same_typed(const Dictionary &p_other) const;
	bool is_same_typed_key(const Dictionary &p_other) const;
	bool is_same_typed_value(const Dictionary &p_other) const;

	ContainerTypeSpec get_key_type_spec() const;
	ContainerTypeSpec get_value_type_spec() const;
	uint32_t get_typed_key_builtin() const;
	uint32_t get_typed_value_builtin() const;
	StringName get_typed_key_class_name() const;
	StringName get_typed_value_class_name() const;
	Variant get_typed_key_script() const;
	Variant get_typed_value_script() const;

	const ContainerTypeValidate &get_key_validator() const;
	const ContainerTypeValidate &get_value_validator() const;

	void make_read_only();
	bool is_read_only() const;

	// Opaque identity of the shared record: equal exactly for handles sharing it.
	uint64_t identity() const;
	bool is_shared_with(const Dictionary &p_dictionary) const;

	Dictionary(const Dictionary &p_base, uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script);
	Dictionary(const Dictionary &p_from);
	Dictionary(std::initializer_list<KeyValue<Variant, Variant>> p_init);
	Dictionary();
	~Dictionary();
};
