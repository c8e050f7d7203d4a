#include "core/variant/array.h"

#include "core/io/resource.h"

#include "core/math/math_funcs.h"
#include "core/object/object.h"
#include "core/object/script_language.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/sort_array.h"
#include "core/templates/vector.h"
#include "core/variant/callable.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

// Recursive operations stop here so that self-containing arrays terminate.
static constexpr int MAX_RECURSION = 100;

class ArrayPrivate {
public:
	SafeRefCount refcount;
	Vector<Variant> array;
	// Present exactly while the array is read-only: the scratch value that write
	// access hands out instead of stored elements.
	Variant *read_only = nullptr;
	ContainerTypeValidate typed;
};

/* Helpers shared with Dictionary */

Variant container_initial_value(Variant::Type p_type, bool p_object_as_nil) {
	switch (p_type) {
		case Variant::NIL:
			return Variant();
		case Variant::BOOL:
			return Variant(false);
		case Variant::INT:
			return Variant((int64_t)0);
		case Variant::FLOAT:
			return Variant((double)0.0);
		case Variant::STRING:
			return Variant(String());
		case Variant::VECTOR2:
			return Variant(Vector2());
		case Variant::VECTOR2I:
			return Variant(Vector2i());
		case Variant::RECT2:
			return Variant(Rect2());
		case Variant::RECT2I:
			return Variant(Rect2i());
		case Variant::VECTOR3:
			return Variant(Vector3());
		case Variant::VECTOR3I:
			return Variant(Vector3i());
		case Variant::TRANSFORM2D:
			return Variant(Transform2D());
		case Variant::VECTOR4:
			return Variant(Vector4());
		case Variant::VECTOR4I:
			return Variant(Vector4i());
		case Variant::PLANE:
			return Variant(Plane());
		case Variant::QUATERNION:
			// All zeros, not the identity: the payload starts cleared.
			return Variant(Quaternion(0, 0, 0, 0));
		case Variant::AABB:
			return Variant(::AABB());
		case Variant::BASIS:
			return Variant(Basis());
		case Variant::TRANSFORM3D:
			return Variant(Transform3D());
		case Variant::PROJECTION:
			return Variant(Projection());
		case Variant::COLOR:
			return Variant(Color(0, 0, 0, 1));
		case Variant::STRING_NAME:
			return Variant(StringName());
		case Variant::NODE_PATH:
			return Variant(NodePath());
		case Variant::RID:
			return Variant(::RID());
		case Variant::OBJECT:
			if (p_object_as_nil) {
				return Variant();
			}
			return Variant((const Object *)nullptr);
		case Variant::CALLABLE:
			return Variant(Callable());
		case Variant::SIGNAL:
			return Variant(Signal());
		case Variant::DICTIONARY:
			return Variant(Dictionary());
		case Variant::ARRAY:
			return Variant(Array());
		case Variant::PACKED_BYTE_ARRAY:
			return Variant(PackedByteArray());
		case Variant::PACKED_INT32_ARRAY:
			return Variant(PackedInt32Array());
		case Variant::PACKED_INT64_ARRAY:
			return Variant(PackedInt64Array());
		case Variant::PACKED_FLOAT32_ARRAY:
			return Variant(PackedFloat32Array());
		case Variant::PACKED_FLOAT64_ARRAY:
			return Variant(PackedFloat64Array());
		case Variant::PACKED_STRING_ARRAY:
			return Variant(PackedStringArray());
		case Variant::PACKED_VECTOR2_ARRAY:
			return Variant(PackedVector2Array());
		case Variant::PACKED_VECTOR3_ARRAY:
			return Variant(PackedVector3Array());
		case Variant::PACKED_COLOR_ARRAY:
			return Variant(PackedColorArray());
		case Variant::PACKED_VECTOR4_ARRAY:
			return Variant(PackedVector4Array());
		case Variant::VARIANT_MAX:
			break;
	}
	return Variant();
}

bool ContainerTypeValidate::script_inherits(const Object *p_script, const Object *p_base) {
	if (p_script == nullptr || p_base == nullptr) {
		return false;
	}
	if (p_script == p_base) {
		return true;
	}
	const Script *script = Object::cast_to<Script>(const_cast<Object *>(p_script));
	Script *base = Object::cast_to<Script>(const_cast<Object *>(p_base));
	return script != nullptr && base != nullptr && script->inherits_script(Ref<Script>(base));
}

bool container_convert_value(Variant::Type p_type, const Variant &p_from, Variant &r_to) {
	if (!Variant::can_convert_strict(p_from.get_type(), p_type)) {
		return false;
	}
	// The type's one-argument constructors decide the converted value.
	const Variant *args[1] = { &p_from };
	Callable::CallError ce;
	Variant converted;
	Variant::construct(p_type, converted, args, 1, ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		return false;
	}
	r_to = converted;
	return true;
}

// Ordering of elements and keys: the truth value of OP_LESS; a pair without an entry is not comparable.
bool container_value_less(const Variant &p_left, const Variant &p_right, bool &r_valid) {
	Variant ret;
	Variant::evaluate(Variant::OP_LESS, p_left, p_right, ret, r_valid);
	return r_valid && ret.booleanize();
}

bool container_value_truth(const Variant &p_value) {
	return p_value.booleanize();
}

/* Sharing and release */

void Array::_ref(const Array &p_from) const {
	ArrayPrivate *_fp = p_from._p;

	ERR_FAIL_NULL(_fp);

	if (_fp == _p) {
		return; // Already sharing that record.
	}

	bool success = _fp->refcount.ref();

	// The record is being freed on another thread: keep the one we have.
	ERR_FAIL_COND(!success);

	_unref();

	_p = _fp;
}

void Array::_unref() const {
	if (!_p) {
		return;
	}

	if (_p->refcount.unref()) {
		if (_p->read_only) {
			memdelete(_p->read_only);
		}
		memdelete(_p);
	}
	_p = nullptr;
}

/* Iteration */

Variant &Array::Iterator::operator*() const {
	if (unlikely(read_only)) {
		*read_only = *element_ptr;
		return *read_only;
	}
	return *element_ptr;
}

Variant *Array::Iterator::operator->() const {
	if (unlikely(read_only)) {
		*read_only = *element_ptr;
		return read_only;
	}
	return element_ptr;
}

Array::Iterator &Array::Iterator::operator++() {
	element_ptr++;
	return *this;
}

Array::Iterator &Array::Iterator::operator--() {
	element_ptr--;
	return *this;
}

Array::Iterator Array::begin() {
	return Iterator(_p->array.ptrw(), _p->read_only);
}

Array::Iterator Array::end() {
	Variant *base = _p->array.ptrw();
	return Iterator(base ? base + _p->array.size() : nullptr, _p->read_only);
}

const Variant *Array::begin() const {
	return _p->array.ptr();
}

const Variant *Array::end() const {
	const Variant *base = _p->array.ptr();
	return base ? base + _p->array.size() : nullptr;
}

/* Element access */

// What a read past the ends yields after the report: never written through.
static const Variant &_nil_element() {
	static const Variant nil;
	return nil;
}

// What a write past the ends yields after the report: a per-thread throwaway.
static Variant &_discarded_element() {
	thread_local Variant discarded;
	discarded = Variant();
	return discarded;
}

Variant &Array::operator[](int p_index) {
	if (unlikely(_p->read_only)) {
		if (unlikely(p_index < 0 || p_index >= (int)_p->array.size())) {
			_report_index_error(FUNCTION_STR, __FILE__, __LINE__, p_index, _p->array.size(), "p_index", "size()");
			*_p->read_only = Variant();
			return *_p->read_only;
		}
		*_p->read_only = _p->array[p_index];
		return *_p->read_only;
	}
	if (unlikely(p_index < 0 || p_index >= (int)_p->array.size())) {
		_report_index_error(FUNCTION_STR, __FILE__, __LINE__, p_index, _p->array.size(), "p_index", "((Vector<T> *)(this))->_cowdata.size()");
		return _discarded_element();
	}
	return _p->array.ptrw()[p_index];
}

const Variant &Array::operator[](int p_index) const {
	if (unlikely(p_index < 0 || p_index >= (int)_p->array.size())) {
		_report_index_error(FUNCTION_STR, __FILE__, __LINE__, p_index, _p->array.size(), "p_index", "size()");
		return _nil_element();
	}
	return _p->array[p_index];
}

const Variant &Array::get(int p_index) const {
	return operator[](p_index);
}

void Array::set(int p_index, const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "set"));

	operator[](p_index) = std::move(value);
}

int Array::size() const {
	return (int)_p->array.size();
}

bool Array::is_empty() const {
	return _p->array.is_empty();
}

void Array::clear() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	_p->array.clear();
}

/* Comparison and hashing */

bool Array::operator==(const Array &p_array) const {
	return recursive_equal(p_array, 0);
}

bool Array::operator!=(const Array &p_array) const {
	return !recursive_equal(p_array, 0);
}

bool Array::recursive_equal(const Array &p_array, int p_recursion_count) const {
	// One record, or different sizes, decide at once.
	if (_p == p_array._p) {
		return true;
	}
	const Vector<Variant> &a1 = _p->array;
	const Vector<Variant> &a2 = p_array._p->array;
	const int64_t size = a1.size();
	if (size != a2.size()) {
		return false;
	}

	if (unlikely(p_recursion_count > MAX_RECURSION)) {
		ERR_PRINT("Max recursion reached");
		return true;
	}
	p_recursion_count++;
	const Variant *r1 = a1.ptr();
	const Variant *r2 = a2.ptr();
	for (int64_t i = 0; i < size; i++) {
		if (!r1[i].hash_compare(r2[i], p_recursion_count, false)) {
			return false;
		}
	}

	return true;
}

// Depth of nested array orderings on this thread, and whether the current ordering
// hit the limit: an array that holds itself would otherwise recurse without end
// (and, comparing both ways at each level, without end in breadth too).
static thread_local int array_less_depth = 0;
static thread_local bool array_less_aborted = false;

bool Array::operator<(const Array &p_array) const {
	if (unlikely(array_less_depth > MAX_RECURSION)) {
		if (!array_less_aborted) {
			ERR_PRINT("Max recursion reached");
			array_less_aborted = true;
		}
		return false;
	}
	array_less_depth++;

	const int a_len = size();
	const int b_len = p_array.size();
	const int min_cmp = MIN(a_len, b_len);

	bool result = a_len < b_len;
	for (int i = 0; i < min_cmp && !array_less_aborted; i++) {
		if (get(i) < p_array.get(i)) {
			result = true;
			break;
		} else if (array_less_aborted) {
			result = false;
			break;
		} else if (p_array.get(i) < get(i)) {
			result = false;
			break;
		}
	}
	if (array_less_aborted) {
		result = false;
	}

	array_less_depth--;
	if (array_less_depth == 0) {
		array_less_aborted = false;
	}
	return result;
}

bool Array::operator<=(const Array &p_array) const {
	return !operator>(p_array);
}

bool Array::operator>(const Array &p_array) const {
	return p_array < *this;
}

bool Array::operator>=(const Array &p_array) const {
	return !operator<(p_array);
}

uint32_t Array::hash() const {
	return recursive_hash(0);
}

uint32_t Array::recursive_hash(int p_recursion_count) const {
	if (unlikely(p_recursion_count > MAX_RECURSION)) {
		ERR_PRINT("Max recursion reached");
		return 0;
	}

	uint32_t h = hash_murmur3_add32(Variant::ARRAY);

	p_recursion_count++;
	const Variant *r = _p->array.ptr();
	const int64_t s = _p->array.size();
	for (int64_t i = 0; i < s; i++) {
		h = hash_murmur3_add32(r[i].recursive_hash(p_recursion_count), h);
	}
	return hash_fmix32(h);
}

void Array::operator=(const Array &p_array) {
	if (this == &p_array) {
		return;
	}
	_ref(p_array);
}

/* Mutation */

void Array::assign(const Array &p_array) {
	const ContainerTypeValidate &typed = _p->typed;
	const ContainerTypeValidate &source_typed = p_array._p->typed;

	if (typed == source_typed || typed.type == Variant::NIL || (source_typed.type == Variant::OBJECT && typed.covers(source_typed))) {
		// Same checks, an untyped target, or objects of a subclass into a base-class array:
		// the elements are taken as they are.
		_p->array = p_array._p->array;
		return;
	}

	const Variant *source = p_array._p->array.ptr();
	const int size = (int)p_array._p->array.size();

	if ((source_typed.type == Variant::NIL && typed.type == Variant::OBJECT) || (source_typed.type == Variant::OBJECT && source_typed.covers(typed))) {
		// Untyped into objects, or a base-class array into a subclass array: each object is checked.
		for (int i = 0; i < size; i++) {
			const Variant &element = source[i];
			const Variant::Type element_type = element.get_type();
			if (element_type != Variant::NIL && (element_type != Variant::OBJECT || !typed._internal_validate_object(element, "assign"))) {
				ERR_FAIL_MSG(vformat(R"(Unable to convert array index %d from "%s" to "%s".)", i, Variant::get_type_name(element_type), Variant::get_type_name(typed.type)));
			}
		}
		_p->array = p_array._p->array;
		return;
	}
	if (typed.type == Variant::OBJECT || source_typed.type == Variant::OBJECT) {
		ERR_FAIL_MSG(vformat(R"(Cannot assign contents of "Array[%s]" to "Array[%s]".)", Variant::get_type_name(source_typed.type), Variant::get_type_name(typed.type)));
	}

	Vector<Variant> array;
	array.resize(size);
	Variant *data = array.ptrw();

	if (source_typed.type == Variant::NIL) {
		// Untyped into a built-in type: elements convert one by one.
		for (int i = 0; i < size; i++) {
			const Variant *value = source + i;
			if (value->get_type() == typed.type) {
				data[i] = *value;
				continue;
			}
			if (!Variant::can_convert_strict(value->get_type(), typed.type)) {
				ERR_FAIL_MSG(vformat(R"(Unable to convert array index %d from "%s" to "%s".)", i, Variant::get_type_name(value->get_type()), Variant::get_type_name(typed.type)));
			}
			Callable::CallError ce;
			ce.error = container_convert_value(typed.type, *value, data[i]) ? Callable::CallError::CALL_OK : Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
			ERR_FAIL_COND_MSG(ce.error, vformat(R"(Unable to convert array index %d from "%s" to "%s".)", i, Variant::get_type_name(value->get_type()), Variant::get_type_name(typed.type)));
		}
	} else if (Variant::can_convert_strict(source_typed.type, typed.type)) {
		// One built-in type into another it converts to.
		for (int i = 0; i < size; i++) {
			const Variant *value = source + i;
			Callable::CallError ce;
			ce.error = container_convert_value(typed.type, *value, data[i]) ? Callable::CallError::CALL_OK : Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
			ERR_FAIL_COND_MSG(ce.error, vformat(R"(Unable to convert array index %d from "%s" to "%s".)", i, Variant::get_type_name(value->get_type()), Variant::get_type_name(typed.type)));
		}
	} else {
		ERR_FAIL_MSG(vformat(R"(Cannot assign contents of "Array[%s]" to "Array[%s]".)", Variant::get_type_name(source_typed.type), Variant::get_type_name(typed.type)));
	}

	_p->array = array;
}

void Array::push_back(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "push_back"));
	_p->array.push_back(value);
}

void Array::append_array(const Array &p_array) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");

	if (_p->typed.type != Variant::NIL && !_p->typed.covers(p_array._p->typed)) {
		Vector<Variant> validated_array = p_array._p->array;
		Variant *write = validated_array.ptrw();
		const int64_t s = validated_array.size();
		for (int64_t i = 0; i < s; ++i) {
			ERR_FAIL_COND(!_p->typed.validate(write[i], "append_array"));
		}
		_p->array.append_array(validated_array);
	} else {
		_p->array.append_array(p_array._p->array);
	}
}

Error Array::resize(int p_new_size) {
	ERR_FAIL_COND_V_MSG(_p->read_only, ERR_LOCKED, "Array is in read-only state.");
	const Variant::Type variant_type = _p->typed.type;
	const int old_size = (int)_p->array.size();
	const Error err = _p->array.resize(p_new_size);
	if (err == OK && variant_type != Variant::NIL && variant_type != Variant::OBJECT) {
		Variant *w = _p->array.ptrw();
		for (int i = old_size; i < p_new_size; i++) {
			w[i] = container_initial_value(variant_type, true);
		}
	}
	return err;
}

Error Array::insert(int p_pos, const Variant &p_value) {
	ERR_FAIL_COND_V_MSG(_p->read_only, ERR_LOCKED, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "insert"), ERR_INVALID_PARAMETER);

	if (p_pos < 0) {
		// Counted from the end.
		p_pos = (int)_p->array.size() + p_pos;
	}

	ERR_FAIL_INDEX_V_MSG(p_pos, _p->array.size() + 1, ERR_INVALID_PARAMETER, vformat("The calculated index %d is out of bounds (the array has %d elements). Leaving the array untouched.", p_pos, _p->array.size()));

	return _p->array.insert(p_pos, value);
}

void Array::fill(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "fill"));
	_p->array.fill(value);
}

void Array::erase(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "erase"));
	_p->array.erase(value);
}

Variant Array::front() const {
	ERR_FAIL_COND_V_MSG(_p->array.is_empty(), Variant(), "Can't take value from empty array.");
	return operator[](0);
}

Variant Array::back() const {
	ERR_FAIL_COND_V_MSG(_p->array.is_empty(), Variant(), "Can't take value from empty array.");
	return operator[](size() - 1);
}

Variant Array::pick_random() const {
	ERR_FAIL_COND_V_MSG(_p->array.is_empty(), Variant(), "Can't take value from empty array.");
	return operator[](Math::rand() % (uint32_t)_p->array.size());
}

/* Searching */

int Array::find(const Variant &p_value, int p_from) const {
	if (_p->array.is_empty()) {
		return -1;
	}
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "find"), -1);

	int ret = -1;

	if (p_from < 0 || size() == 0) {
		return ret;
	}

	// The size is re-read at every step: nothing here may change it, but a cheap
	// guard keeps the loop inside the elements whatever happens.
	for (int i = p_from; i < size(); i++) {
		if (Variant::string_like_equal(_p->array[i], value)) {
			ret = i;
			break;
		}
	}

	return ret;
}

int Array::rfind(const Variant &p_value, int p_from) const {
	if (_p->array.is_empty()) {
		return -1;
	}
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "rfind"), -1);

	if (p_from < 0) {
		// Counted from the end.
		p_from = (int)_p->array.size() + p_from;
	}
	if (p_from < 0 || p_from >= (int)_p->array.size()) {
		// Out of range: start from the last element.
		p_from = (int)_p->array.size() - 1;
	}

	for (int i = p_from; i >= 0; i--) {
		if (Variant::string_like_equal(_p->array[i], value)) {
			return i;
		}
	}

	return -1;
}

int Array::count(const Variant &p_value) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "count"), 0);
	if (_p->array.is_empty()) {
		return 0;
	}

	int amount = 0;
	for (int i = 0; i < (int)_p->array.size(); i++) {
		if (Variant::string_like_equal(_p->array[i], value)) {
			amount++;
		}
	}

	return amount;
}

bool Array::has(const Variant &p_value) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "use 'has'"), false);

	return find(value) != -1;
}

void Array::remove_at(int p_pos) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");

	if (p_pos < 0) {
		// Counted from the end.
		p_pos = (int)_p->array.size() + p_pos;
	}

	ERR_FAIL_INDEX_MSG(p_pos, _p->array.size(), vformat("The calculated index %d is out of bounds (the array has %d elements). Leaving the array untouched.", p_pos, _p->array.size()));

	_p->array.remove_at(p_pos);
}

/* Copies and slices */

Array Array::duplicate(bool p_deep) const {
	return recursive_duplicate(p_deep, 0, 0);
}

Array Array::duplicate_deep(int p_mode) const {
	return recursive_duplicate(true, p_mode, 0);
}

Array Array::recursive_duplicate(bool p_deep, int p_mode, int p_recursion_count) const {
	Array new_arr;
	new_arr._p->typed = _p->typed;

	if (p_recursion_count > MAX_RECURSION) {
		ERR_PRINT("Max recursion reached");
		return new_arr;
	}

	if (p_deep) {
		p_recursion_count++;
		const int element_count = size();
		new_arr._p->array.resize(element_count);
		Variant *write = new_arr._p->array.ptrw();
		for (int i = 0; i < element_count && i < size(); i++) {
			write[i] = get(i).recursive_duplicate(true, p_mode, p_recursion_count);
		}
		// The outermost copy ends the pass: a resource met twice was copied once.
		if (p_recursion_count == 1) {
			Resource::end_variant_copy();
		}
	} else {
		new_arr._p->array = _p->array;
	}

	return new_arr;
}

Array Array::slice(int p_begin, int p_end, int p_step, bool p_deep) const {
	Array result;
	result._p->typed = _p->typed;

	ERR_FAIL_COND_V_MSG(p_step == 0, result, "Slice step cannot be zero.");

	const int s = size();

	if (s == 0 || (p_begin < -s && p_step < 0) || (p_begin >= s && p_step > 0)) {
		return result;
	}

	int begin = CLAMP(p_begin, -s, s - 1);
	if (begin < 0) {
		begin += s;
	}
	// Allows the slice to reach element 0 with a negative step.
	int end = CLAMP(p_end, -s - 1, s);
	if (end < 0) {
		end += s;
	}

	ERR_FAIL_COND_V_MSG(p_step > 0 && begin > end, result, "Slice step is positive, but bounds are decreasing.");
	ERR_FAIL_COND_V_MSG(p_step < 0 && begin < end, result, "Slice step is negative, but bounds are increasing.");

	const int result_size = (end - begin) / p_step + (((end - begin) % p_step != 0) ? 1 : 0);
	result._p->array.resize(result_size);
	Variant *w = result._p->array.ptrw();

	for (int src_idx = begin, dest_idx = 0; dest_idx < result_size; ++dest_idx) {
		w[dest_idx] = p_deep ? get(src_idx).duplicate(true) : get(src_idx);
		src_idx += p_step;
	}

	return result;
}

/* Callable-driven methods */

Array Array::filter(const Callable &p_callable) const {
	Array new_arr;
	new_arr._p->typed = _p->typed;
	const int count = size();
	new_arr._p->array.resize(count);
	int accepted_count = 0;

	const Variant *argptrs[1];
	for (int i = 0; i < count && i < size(); i++) {
		// A copy: the callable may change this array while it holds the argument.
		const Variant element = get(i);
		argptrs[0] = &element;

		Variant result;
		Callable::CallError ce;
		p_callable.callp(argptrs, 1, result, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			ERR_FAIL_V_MSG(Array(), vformat("Error calling method from 'filter': %s.", Variant::get_callable_error_text(p_callable, argptrs, 1, ce)));
		}

		if (container_value_truth(result)) {
			new_arr._p->array.ptrw()[accepted_count] = element;
			accepted_count++;
		}
	}

	new_arr._p->array.resize(accepted_count);

	return new_arr;
}

Array Array::map(const Callable &p_callable) const {
	Array new_arr;
	const int count = size();
	new_arr._p->array.resize(count);

	const Variant *argptrs[1];
	for (int i = 0; i < count && i < size(); i++) {
		// A copy: the callable may change this array while it holds the argument.
		const Variant element = get(i);
		argptrs[0] = &element;

		Variant result;
		Callable::CallError ce;
		p_callable.callp(argptrs, 1, result, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			ERR_FAIL_V_MSG(Array(), vformat("Error calling method from 'map': %s.", Variant::get_callable_error_text(p_callable, argptrs, 1, ce)));
		}
		new_arr._p->array.ptrw()[i] = result;
	}

	return new_arr;
}

Variant Array::reduce(const Callable &p_callable) const {
	return reduce(p_callable, Variant());
}

Variant Array::reduce(const Callable &p_callable, const Variant &p_accum) const {
	int start = 0;
	Variant ret = p_accum;
	if (ret == Variant() && size() > 0) {
		ret = front();
		start = 1;
	}

	const Variant *argptrs[2];
	for (int i = start; i < size(); i++) {
		// The accumulator is copied: the callable's answer replaces it.
		const Variant accum = ret;
		const Variant element = get(i);
		argptrs[0] = &accum;
		argptrs[1] = &element;

		Variant result;
		Callable::CallError ce;
		p_callable.callp(argptrs, 2, result, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			ERR_FAIL_V_MSG(Variant(), vformat("Error calling method from 'reduce': %s.", Variant::get_callable_error_text(p_callable, argptrs, 2, ce)));
		}
		ret = result;
	}
	return ret;
}

bool Array::any(const Callable &p_callable) const {
	const Variant *argptrs[1];
	for (int i = 0; i < size(); i++) {
		// A copy: the callable may change this array while it holds the argument.
		const Variant element = get(i);
		argptrs[0] = &element;

		Variant result;
		Callable::CallError ce;
		p_callable.callp(argptrs, 1, result, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			ERR_FAIL_V_MSG(false, vformat("Error calling method from 'any': %s.", Variant::get_callable_error_text(p_callable, argptrs, 1, ce)));
		}

		if (container_value_truth(result)) {
			// The first true answer settles it.
			return true;
		}
	}

	return false;
}

bool Array::all(const Callable &p_callable) const {
	const Variant *argptrs[1];
	for (int i = 0; i < size(); i++) {
		// A copy: the callable may change this array while it holds the argument.
		const Variant element = get(i);
		argptrs[0] = &element;

		Variant result;
		Callable::CallError ce;
		p_callable.callp(argptrs, 1, result, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			ERR_FAIL_V_MSG(false, vformat("Error calling method from 'all': %s.", Variant::get_callable_error_text(p_callable, argptrs, 1, ce)));
		}

		if (!container_value_truth(result)) {
			// The first false answer settles it.
			return false;
		}
	}

	return true;
}

int Array::find_custom(const Callable &p_callable, int p_from) const {
	int ret = -1;

	if (p_from < 0 || size() == 0) {
		return ret;
	}

	const Variant *argptrs[1];

	for (int i = p_from; i < size(); i++) {
		// A copy: the callable may change this array while it holds the argument.
		const Variant element = get(i);
		argptrs[0] = &element;

		Variant res;
		Callable::CallError ce;
		p_callable.callp(argptrs, 1, res, ce);
		if (unlikely(ce.error != Callable::CallError::CALL_OK)) {
			ERR_FAIL_V_MSG(ret, vformat("Error calling method from 'find_custom': %s.", Variant::get_callable_error_text(p_callable, argptrs, 1, ce)));
		}

		ERR_FAIL_COND_V_MSG(res.get_type() != Variant::Type::BOOL, ret, "Error on method from 'find_custom': Return type of callable must be boolean.");
		if (res.operator bool()) {
			return i;
		}
	}

	return ret;
}

int Array::rfind_custom(const Callable &p_callable, int p_from) const {
	if (_p->array.is_empty()) {
		return -1;
	}

	if (p_from < 0) {
		// Counted from the end.
		p_from = (int)_p->array.size() + p_from;
	}
	if (p_from < 0 || p_from >= (int)_p->array.size()) {
		// Out of range: start from the last element.
		p_from = (int)_p->array.size() - 1;
	}

	const Variant *argptrs[1];

	for (int i = p_from; i >= 0; i--) {
		if (i >= size()) {
			// The callable shrank the array: carry on from what is left.
			i = size();
			continue;
		}
		// A copy: the callable may change this array while it holds the argument.
		const Variant element = get(i);
		argptrs[0] = &element;

		Variant res;
		Callable::CallError ce;
		p_callable.callp(argptrs, 1, res, ce);
		if (unlikely(ce.error != Callable::CallError::CALL_OK)) {
			ERR_FAIL_V_MSG(-1, vformat("Error calling method from 'rfind_custom': %s.", Variant::get_callable_error_text(p_callable, argptrs, 1, ce)));
		}

		ERR_FAIL_COND_V_MSG(res.get_type() != Variant::Type::BOOL, -1, "Error on method from 'rfind_custom': Return type of callable must be boolean.");
		if (res.operator bool()) {
			return i;
		}
	}

	return -1;
}

/* Ordering */

struct VariantSortPredicate {
	_FORCE_INLINE_ bool operator()(const Variant &p_l, const Variant &p_r) const {
		bool valid = false;
		const bool less = container_value_less(p_l, p_r, valid);
		return valid && less;
	}
};

void Array::sort() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	const int64_t len = _p->array.size();
	if (len == 0) {
		return;
	}
	Variant *data = _p->array.ptrw();
	SortArray<Variant, VariantSortPredicate> sorter;
	sorter.sort(data, len);
}

void Array::sort_custom(const Callable &p_callable) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	const int64_t len = _p->array.size();
	if (len == 0) {
		return;
	}
	// The callable may change this array while it runs: sort a private copy of the
	// elements and put the result back, so no step reads or writes outside them.
	Vector<Variant> work = _p->array;
	Variant *data = work.ptrw();
	// The callable comparator reports a failed call and counts it as not before.
	SortArray<Variant, CallableSortPredicate, true> sorter;
	sorter.compare.func = &p_callable;
	sorter.sort(data, len);
	_p->array = work;
}

void Array::shuffle() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	const int n = (int)_p->array.size();
	if (n < 2) {
		return;
	}
	Variant *data = _p->array.ptrw();
	for (int i = n - 1; i >= 1; i--) {
		const int j = Math::rand() % (uint32_t)(i + 1);
		SWAP(data[i], data[j]);
	}
}

template <typename Less>
static int _bsearch(const Vector<Variant> &p_array, const Variant &p_value, bool p_before, const Less &p_less) {
	int lo = 0;
	int hi = (int)p_array.size();
	if (p_before) {
		while (lo < hi) {
			const int mid = (int)(((uint32_t)lo + (uint32_t)hi) / 2);
			if (p_less(p_array[mid], p_value)) {
				lo = mid + 1;
			} else {
				hi = mid;
			}
		}
	} else {
		while (lo < hi) {
			const int mid = (int)(((uint32_t)lo + (uint32_t)hi) / 2);
			if (p_less(p_value, p_array[mid])) {
				hi = mid;
			} else {
				lo = mid + 1;
			}
		}
	}
	return lo;
}

int Array::bsearch(const Variant &p_value, bool p_before) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "binary search"), -1);
	return _bsearch(_p->array, value, p_before, VariantSortPredicate());
}

int Array::bsearch_custom(const Variant &p_value, const Callable &p_callable, bool p_before) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "custom binary search"), -1);
	CallableSortPredicate less;
	less.func = &p_callable;
	// The callable may resize this array: search a private handle of the elements.
	const Vector<Variant> elements = _p->array;
	return _bsearch(elements, value, p_before, less);
}

void Array::reverse() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	_p->array.reverse();
}

void Array::push_front(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "push_front"));
	_p->array.insert(0, value);
}

Variant Array::pop_back() {
	ERR_FAIL_COND_V_MSG(_p->read_only, Variant(), "Array is in read-only state.");
	if (!_p->array.is_empty()) {
		const int n = (int)_p->array.size() - 1;
		const Variant ret = _p->array.get(n);
		_p->array.resize(n);
		return ret;
	}
	return Variant();
}

Variant Array::pop_front() {
	ERR_FAIL_COND_V_MSG(_p->read_only, Variant(), "Array is in read-only state.");
	if (!_p->array.is_empty()) {
		const Variant ret = _p->array.get(0);
		_p->array.remove_at(0);
		return ret;
	}
	return Variant();
}

Variant Array::pop_at(int p_pos) {
	ERR_FAIL_COND_V_MSG(_p->read_only, Variant(), "Array is in read-only state.");

	if (_p->array.is_empty()) {
		// Like pop_back and pop_front: an empty array answers Nil silently.
		return Variant();
	}

	if (p_pos < 0) {
		// Counted from the end.
		p_pos = (int)_p->array.size() + p_pos;
	}

	ERR_FAIL_INDEX_V_MSG(
			p_pos,
			_p->array.size(),
			Variant(),
			vformat(
					"The calculated index %s is out of bounds (the array has %s elements). Leaving the array untouched and returning `null`.",
					p_pos,
					_p->array.size()));

	const Variant ret = _p->array.get(p_pos);
	_p->array.remove_at(p_pos);
	return ret;
}

// Index of the smallest (or, with p_greatest, the largest) element, the first of equals;
// -1 for an empty array or when two elements cannot be compared.
static int _extreme_index(const Array &p_array, bool p_greatest) {
	const int array_size = p_array.size();
	if (array_size == 0) {
		return -1;
	}

	int best_index = 0;
	for (int i = 1; i < array_size; i++) {
		bool valid = false;
		// Greater-than is the less-than of the swapped pair.
		const bool better = p_greatest
				? container_value_less(p_array.get(best_index), p_array.get(i), valid)
				: container_value_less(p_array.get(i), p_array.get(best_index), valid);
		if (!valid) {
			return -1; // Incomparable elements.
		}
		if (better) {
			best_index = i;
		}
	}
	return best_index;
}

Variant Array::min() const {
	const int index = _extreme_index(*this, false);
	return index < 0 ? Variant() : get(index);
}

Variant Array::max() const {
	const int index = _extreme_index(*this, true);
	return index < 0 ? Variant() : get(index);
}

/* Identity, typing and read-only state */

uint64_t Array::identity() const {
	return (uint64_t)(uintptr_t)_p;
}

bool Array::is_shared_with(const Array &p_array) const {
	return _p == p_array._p;
}

void Array::set_typed(const ContainerTypeSpec &p_element_type) {
	set_typed(p_element_type.builtin_type, p_element_type.class_name, p_element_type.script);
}

void Array::set_typed(uint32_t p_type, const StringName &p_class_name, const Variant &p_script) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	ERR_FAIL_COND_MSG(_p->array.size() > 0, "Type can only be set when array is empty.");
	ERR_FAIL_COND_MSG(_p->refcount.get() > 1, "Type can only be set when array has no more than one user.");
	ERR_FAIL_COND_MSG(_p->typed.type != Variant::NIL, "Type can only be set once.");
	ERR_FAIL_COND_MSG(p_class_name != StringName() && p_type != Variant::OBJECT, "Class names can only be set for type OBJECT");
	// Only a live object that is a script counts as a script.
	Object *script_object = p_script.get_type() == Variant::OBJECT ? p_script.get_validated_object() : nullptr;
	if (!ContainerTypeValidate::is_script_object(script_object)) {
		script_object = nullptr;
	}
	if (script_object != nullptr && p_class_name == StringName()) {
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"script.is_valid() && p_class_name == StringName()\" is true.", "Script class can only be set together with base class name");
		return;
	}
	// A type outside the enumeration would index the type tables out of bounds.
	ERR_FAIL_UNSIGNED_INDEX(p_type, (uint32_t)Variant::VARIANT_MAX);

	_p->typed.type = Variant::Type(p_type);
	_p->typed.class_name = p_class_name;
	_p->typed.script = script_object != nullptr ? p_script : Variant();
	_p->typed.container_name = "TypedArray";
}

bool Array::is_typed() const {
	return _p->typed.type != Variant::NIL;
}

bool Array::is_same_typed(const Array &p_other) const {
	return _p->typed == p_other._p->typed;
}

uint32_t Array::get_typed_builtin() const {
	return _p->typed.type;
}

StringName Array::get_typed_class_name() const {
	return _p->typed.class_name;
}

Variant Array::get_typed_script() const {
	if (_p->typed.get_script_object() == nullptr) {
		return Variant((const Object *)nullptr);
	}
	return _p->typed.script;
}

ContainerTypeSpec Array::element_type() const {
	return ContainerTypeSpec(_p->typed.type, _p->typed.class_name, _p->typed.script);
}

const ContainerTypeValidate &Array::get_typed_validator() const {
	return _p->typed;
}

void Array::make_read_only() {
	if (_p->read_only == nullptr) {
		_p->read_only = memnew(Variant);
	}
}

bool Array::is_read_only() const {
	return _p->read_only != nullptr;
}

Array Array::new_read_only() {
	Array array;
	array.make_read_only();
	return array;
}

/* Construction */

Array::Array(const Array &p_from) {
	_p = nullptr;
	_ref(p_from);
	if (unlikely(_p == nullptr)) {
		// The source was being released on another thread: start empty rather than without a record.
		_p = memnew(ArrayPrivate);
	}
}

Array::Array(const Array &p_base, uint32_t p_type, const StringName &p_class_name, const Variant &p_script) {
	_p = memnew(ArrayPrivate);
	set_typed(p_type, p_class_name, p_script);
	assign(p_base);
}

Array::Array(std::initializer_list<Variant> p_init) {
	_p = memnew(ArrayPrivate);
	_p->array.resize((int64_t)p_init.size());
	Variant *w = _p->array.ptrw();
	int64_t i = 0;
	for (const Variant &element : p_init) {
		w[i++] = element;
	}
}

Array::Array() {
	_p = memnew(ArrayPrivate);
}

Array::~Array() {
	_unref();
}
