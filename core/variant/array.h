#pragma once

// Ordered container of values: a handle to a shared, reference-counted record.
// Copies of a handle share the record; only the duplicating operations copy contents.
// Elements live in a copy-on-write vector, so a shallow duplicate is free until a write.

#include "core/error/error_list.h"
#include "core/typedefs.h"

#include <climits>
#include <initializer_list>

class Variant;
class ArrayPrivate;
class Object;
class StringName;
class Callable;
struct ContainerTypeSpec;
struct ContainerTypeValidate;

// Arrays typed for one kind of element (core/variant/typed_array.h).
template <typename T>
class TypedArray;

class Array {
	mutable ArrayPrivate *_p = nullptr;
	void _ref(const Array &p_from) const;
	void _unref() const;

public:
	// Writable iteration: on a read-only array each element is handed out through the
	// record's scratch value, so writes through the iterator never reach the array.
	struct Iterator {
		Variant &operator*() const;
		Variant *operator->() const;
		Iterator &operator++();
		Iterator &operator--();
		_FORCE_INLINE_ bool operator==(const Iterator &p_other) const { return element_ptr == p_other.element_ptr; }
		_FORCE_INLINE_ bool operator!=(const Iterator &p_other) const { return element_ptr != p_other.element_ptr; }

		_FORCE_INLINE_ Iterator(Variant *p_element_ptr, Variant *p_read_only = nullptr) :
				element_ptr(p_element_ptr), read_only(p_read_only) {}
		_FORCE_INLINE_ Iterator() {}

	private:
		Variant *element_ptr = nullptr;
		Variant *read_only = nullptr;
	};

	Iterator begin();
	Iterator end();
	// Read-only iteration walks the elements directly.
	const Variant *begin() const;
	const Variant *end() const;

	Variant &operator[](int p_index);
	const Variant &operator[](int p_index) const;

	void set(int p_index, const Variant &p_value);
	const Variant &get(int p_index) const;

	int size() const;
	bool is_empty() const;
	void clear();

	bool operator==(const Array &p_array) const;
	bool operator!=(const Array &p_array) const;
	bool recursive_equal(const Array &p_array, int p_recursion_count) const;

	uint32_t hash() const;
	uint32_t recursive_hash(int p_recursion_count) const;
	void operator=(const Array &p_array);

	void assign(const Array &p_array);
	void push_back(const Variant &p_value);
	_FORCE_INLINE_ void append(const Variant &p_value) { push_back(p_value); }
	void append_array(const Array &p_array);
	Error resize(int p_new_size);

	Error insert(int p_pos, const Variant &p_value);
	void remove_at(int p_pos);
	void fill(const Variant &p_value);

	Variant front() const;
	Variant back() const;
	Variant pick_random() const;

	void sort();
	void sort_custom(const Callable &p_callable);
	void shuffle();
	int bsearch(const Variant &p_value, bool p_before = true) const;
	int bsearch_custom(const Variant &p_value, const Callable &p_callable, bool p_before = true) const;
	void reverse();

	int find(const Variant &p_value, int p_from = 0) const;
	int find_custom(const Callable &p_callable, int p_from = 0) const;
	int rfind(const Variant &p_value, int p_from = -1) const;
	int rfind_custom(const Callable &p_callable, int p_from = -1) const;
	int count(const Variant &p_value) const;
	bool has(const Variant &p_value) const;

	void erase(const Variant &p_value);

	void push_front(const Variant &p_value);
	Variant pop_back();
	Variant pop_front();
	Variant pop_at(int p_pos);

	Array duplicate(bool p_deep = false) const;
	// p_mode is the resource deep-duplication mode (0 none, 1 internal, 2 all).
	Array duplicate_deep(int p_mode = 1) const;
	Array recursive_duplicate(bool p_deep, int p_mode, int p_recursion_count) const;

	Array slice(int p_begin, int p_end = INT_MAX, int p_step = 1, bool p_deep = false) const;
	Array filter(const Callable &p_callable) const;
	Array map(const Callable &p_callable) const;
	Variant reduce(const Callable &p_callable) const;
	Variant reduce(const Callable &p_callable, const Variant &p_accum) const;
	bool any(const Callable &p_callable) const;
	bool all(const Callable &p_callable) const;

	bool operator<(const Array &p_array) const;
	bool operator<=(const Array &p_array) const;
	bool operator>(const Array &p_array) const;
	bool operator>=(const Array &p_array) const;

	Variant min() const;
	Variant max() const;

	// Opaque identity of the shared record: equal exactly for handles sharing it.
	uint64_t identity() const;
	bool is_shared_with(const Array &p_array) const;

	void set_typed(const ContainerTypeSpec &p_element_type);
	void set_typed(uint32_t p_type, const StringName &p_class_name, const Variant &p_script);

	bool is_typed() const;
	bool is_same_typed(const Array &p_other) const;
	uint32_t get_typed_builtin() const;
	StringName get_typed_class_name() const;
	Variant get_typed_script() const;
	ContainerTypeSpec element_type() const;
	const ContainerTypeValidate &get_typed_validator() const;

	void make_read_only();
	bool is_read_only() const;
	static Array new_read_only();

	Array(const Array &p_base, uint32_t p_type, const StringName &p_class_name, const Variant &p_script);
	Array(const Array &p_from);
	Array(std::initializer_list<Variant> p_init);
	Array();
	~Array();
};
