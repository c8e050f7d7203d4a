#include "core/variant/variant_setget.h"

#include "core/io/resource.h"
#include "core/object/object.h"
#include "core/templates/list.h"

// Iteration over values, duplication and the property list of a value.

/* Iteration */

// Objects iterate through their "_iter_init"/"_iter_next" methods, which take the
// iterator wrapped in a one-element array and may replace it there.
// Looked up by id, so a freed object ends the loop instead of being called.
static bool _object_iter_step(Object *p_object, const char *p_method, Variant &r_iter, bool &r_valid) {
	if (!p_object) {
		r_valid = false;
		return false;
	}
	Array ref;
	ref.push_back(r_iter);
	const Variant vref = ref;
	const Variant *args[1] = { &vref };
	Callable::CallError ce;
	const Variant ret = p_object->callp(StringName(p_method), args, 1, ce);
	if (ce.error != Callable::CallError::CALL_OK || ref.size() != 1) {
		r_valid = false;
		return false;
	}
	r_iter = ref[0];
	return ret.booleanize();
}

// A stepped range (from, to, step) yields a value when the step heads towards the end.
template <typename T>
static bool _range_has_values(T p_from, T p_to, T p_step) {
	if (p_from == p_to) {
		return false;
	}
	return (p_to > p_from && p_step > 0) || (p_to < p_from && p_step < 0);
}

// Whether a stepped range has run past its (exclusive) end; a zero step never ends it here.
template <typename T, typename U>
static bool _range_passed(T p_next, U p_to, U p_step) {
	if (p_step < 0) {
		return p_to >= p_next;
	}
	if (p_step > 0) {
		return p_next >= p_to;
	}
	return false;
}

bool Variant::iter_init(Variant &r_iter, bool &r_valid) const {
	r_valid = true;
	switch (type) {
		case INT:
			r_iter = int64_t(0);
			return _data._int > 0;
		case FLOAT:
			r_iter = 0.0;
			return _data._float > 0.0;
		case VECTOR2: {
			const Vector2 &range = *VariantInternal::get_vector2(this);
			r_iter = (double)range.x;
			return range.y > range.x;
		}
		case VECTOR2I: {
			const Vector2i &range = *VariantInternal::get_vector2i(this);
			r_iter = int64_t(range.x);
			return range.x < range.y;
		}
		case VECTOR3: {
			const Vector3 &range = *VariantInternal::get_vector3(this);
			r_iter = (double)range.x;
			return _range_has_values(range.x, range.y, range.z);
		}
		case VECTOR3I: {
			const Vector3i &range = *VariantInternal::get_vector3i(this);
			r_iter = int64_t(range.x);
			return _range_has_values(range.x, range.y, range.z);
		}
		case STRING:
			if (VariantInternal::get_string(this)->is_empty()) {
				return false;
			}
			r_iter = int64_t(0);
			return true;
		case DICTIONARY: {
			const Variant *first = VariantInternal::get_dictionary(this)->next(nullptr);
			if (!first) {
				return false;
			}
			r_iter = *first;
			return true;
		}
		case ARRAY:
			if (VariantInternal::get_array(this)->is_empty()) {
				return false;
			}
			r_iter = int64_t(0);
			return true;
		case PACKED_BYTE_ARRAY:
		case PACKED_INT32_ARRAY:
		case PACKED_INT64_ARRAY:
		case PACKED_FLOAT32_ARRAY:
		case PACKED_FLOAT64_ARRAY:
		case PACKED_STRING_ARRAY:
		case PACKED_VECTOR2_ARRAY:
		case PACKED_VECTOR3_ARRAY:
		case PACKED_COLOR_ARRAY:
		case PACKED_VECTOR4_ARRAY:
			if (get_indexed_size() == 0) {
				return false;
			}
			r_iter = int64_t(0);
			return true;
		case OBJECT:
			return _object_iter_step(get_validated_object(), "_iter_init", r_iter, r_valid);
		default:
			r_valid = false;
			return false;
	}
}

// i + step within 64 bits; false when it would overflow (no loop reaches that far).
static _FORCE_INLINE_ bool _iter_add(int64_t p_iter, int64_t p_step, int64_t &r_next) {
	return !__builtin_add_overflow(p_iter, p_step, &r_next);
}

bool Variant::iter_next(Variant &r_iter, bool &r_valid) const {
	r_valid = true;
	switch (type) {
		case INT: {
			int64_t next;
			if (!_iter_add(r_iter.operator int64_t(), 1, next) || next >= _data._int) {
				return false;
			}
			r_iter = next;
			return true;
		}
		case FLOAT: {
			const double next = r_iter.operator double() + 1.0;
			if (!(next < _data._float)) {
				return false;
			}
			r_iter = next;
			return true;
		}
		case VECTOR2: {
			const double next = r_iter.operator double() + 1.0;
			if (!(next < VariantInternal::get_vector2(this)->y)) {
				return false;
			}
			r_iter = next;
			return true;
		}
		case VECTOR2I: {
			int64_t next;
			if (!_iter_add(r_iter.operator int64_t(), 1, next) || next >= VariantInternal::get_vector2i(this)->y) {
				return false;
			}
			r_iter = next;
			return true;
		}
		case VECTOR3: {
			const Vector3 &range = *VariantInternal::get_vector3(this);
			const double next = r_iter.operator double() + (double)range.z;
			if (_range_passed(next, range.y, range.z)) {
				return false;
			}
			r_iter = next;
			return true;
		}
		case VECTOR3I: {
			const Vector3i &range = *VariantInternal::get_vector3i(this);
			int64_t next;
			if (!_iter_add(r_iter.operator int64_t(), range.z, next)) {
				return false;
			}
			if (_range_passed(next, range.y, range.z)) {
				return false;
			}
			r_iter = next;
			return true;
		}
		case STRING: {
			const int64_t next = (int64_t)r_iter.operator int32_t() + 1;
			if (next >= VariantInternal::get_string(this)->length()) {
				return false;
			}
			r_iter = next;
			return true;
		}
		case DICTIONARY: {
			const Variant *next = VariantInternal::get_dictionary(this)->next(&r_iter);
			if (!next) {
				return false;
			}
			r_iter = *next;
			return true;
		}
		case ARRAY: {
			const int64_t next = (int64_t)r_iter.operator int32_t() + 1;
			if (next >= VariantInternal::get_array(this)->size()) {
				return false;
			}
			r_iter = next;
			return true;
		}
		case PACKED_BYTE_ARRAY:
		case PACKED_INT32_ARRAY:
		case PACKED_INT64_ARRAY:
		case PACKED_FLOAT32_ARRAY:
		case PACKED_FLOAT64_ARRAY:
		case PACKED_STRING_ARRAY:
		case PACKED_VECTOR2_ARRAY:
		case PACKED_VECTOR3_ARRAY:
		case PACKED_COLOR_ARRAY:
		case PACKED_VECTOR4_ARRAY: {
			const int64_t current = type == PACKED_INT64_ARRAY ? r_iter.operator int64_t() : (int64_t)r_iter.operator int32_t();
			int64_t next;
			if (!_iter_add(current, 1, next) || next < 0 || (uint64_t)next >= get_indexed_size()) {
				return false;
			}
			r_iter = next;
			return true;
		}
		case OBJECT:
			return _object_iter_step(get_validated_object(), "_iter_next", r_iter, r_valid);
		default:
			r_valid = false;
			return false;
	}
}

Variant Variant::iter_get(const Variant &r_iter, bool &r_valid) const {
	r_valid = true;
	switch (type) {
		case INT:
		case FLOAT:
		case VECTOR2:
		case VECTOR2I:
		case VECTOR3:
		case VECTOR3I:
		case DICTIONARY:
			return r_iter;
		case STRING:
		case ARRAY:
		case PACKED_BYTE_ARRAY:
		case PACKED_INT32_ARRAY:
		case PACKED_INT64_ARRAY:
		case PACKED_FLOAT32_ARRAY:
		case PACKED_FLOAT64_ARRAY:
		case PACKED_STRING_ARRAY:
		case PACKED_VECTOR2_ARRAY:
		case PACKED_VECTOR3_ARRAY:
		case PACKED_COLOR_ARRAY:
		case PACKED_VECTOR4_ARRAY: {
			// An iterator outside the value (never made by the loop protocol) gives Nil
			// with the flag false instead of reading past the end.
			const int64_t index = r_iter.operator int64_t();
			if (index < 0) {
				r_valid = false;
				return Variant();
			}
			bool oob = false;
			Variant ret = get_indexed(index, r_valid, oob);
			return ret;
		}
		case OBJECT: {
			Object *obj = get_validated_object();
			if (!obj) {
				r_valid = false;
				return Variant();
			}
			const Variant *args[1] = { &r_iter };
			Callable::CallError ce;
			Variant ret = obj->callp(StringName("_iter_get"), args, 1, ce);
			if (ce.error != Callable::CallError::CALL_OK) {
				r_valid = false;
				return Variant();
			}
			return ret;
		}
		default:
			r_valid = false;
			return Variant();
	}
}

/* Duplication */

Variant Variant::duplicate(bool p_deep) const {
	return recursive_duplicate(p_deep, 0, 0);
}

Variant Variant::duplicate_deep(int p_deep_subresources_mode) const {
	// Named as in the report: the bound of the modes none, internal and all.
	constexpr int RESOURCE_DEEP_DUPLICATE_MAX = Resource::RESOURCE_DEEP_DUPLICATE_MAX;
	ERR_FAIL_INDEX_V(p_deep_subresources_mode, RESOURCE_DEEP_DUPLICATE_MAX, Variant());
	return recursive_duplicate(true, p_deep_subresources_mode, 0);
}

Variant Variant::recursive_duplicate(bool p_deep, int p_deep_subresources_mode, int p_recursion_count) const {
	switch (type) {
		case OBJECT: {
			// Inside a copy made without resource duplication, objects stay shared.
			if (p_deep_subresources_mode == Resource::DEEP_DUPLICATE_NONE && p_recursion_count > 0) {
				return *this;
			}
			// Looked up by id: a freed object is never touched.
			Resource *resource = Object::cast_to<Resource>(get_validated_object());
			if (!resource) {
				return *this;
			}
			// Within one pass, every meeting of the same resource gives the same copy.
			const Ref<Resource> copy = resource->copy_within_variant(p_deep, p_deep_subresources_mode, p_recursion_count);
			return Variant(copy.ptr());
		}
		case DICTIONARY:
			return VariantInternal::get_dictionary(this)->recursive_duplicate(p_deep, p_deep_subresources_mode, p_recursion_count);
		case ARRAY:
			return VariantInternal::get_array(this)->recursive_duplicate(p_deep, p_deep_subresources_mode, p_recursion_count);
		// A new holder over the same copy-on-write storage: the first write parts them.
		case PACKED_BYTE_ARRAY:
			return *VariantInternal::get_byte_array(this);
		case PACKED_INT32_ARRAY:
			return *VariantInternal::get_int32_array(this);
		case PACKED_INT64_ARRAY:
			return *VariantInternal::get_int64_array(this);
		case PACKED_FLOAT32_ARRAY:
			return *VariantInternal::get_float32_array(this);
		case PACKED_FLOAT64_ARRAY:
			return *VariantInternal::get_float64_array(this);
		case PACKED_STRING_ARRAY:
			return *VariantInternal::get_string_array(this);
		case PACKED_VECTOR2_ARRAY:
			return *VariantInternal::get_vector2_array(this);
		case PACKED_VECTOR3_ARRAY:
			return *VariantInternal::get_vector3_array(this);
		case PACKED_COLOR_ARRAY:
			return *VariantInternal::get_color_array(this);
		case PACKED_VECTOR4_ARRAY:
			return *VariantInternal::get_vector4_array(this);
		default:
			return *this;
	}
}

/* Property list */

template <typename TList>
void Variant::get_property_list(TList *p_list) const {
	switch (type) {
		case DICTIONARY: {
			const Dictionary &dict = *VariantInternal::get_dictionary(this);
			for (const Variant *key = dict.next(nullptr); key; key = dict.next(key)) {
				if (key->type == STRING || key->type == STRING_NAME) {
					p_list->push_back(PropertyInfo(dict.get_valid(*key).get_type(), key->operator String()));
				}
			}
		} break;
		case OBJECT: {
			const Object *obj = get_validated_object();
			ERR_FAIL_NULL(obj);
			obj->get_property_list(p_list);
		} break;
		default: {
			List<StringName> members;
			get_member_list(type, &members);
			for (const StringName &name : members) {
				p_list->push_back(PropertyInfo(get_member_type(type, name), String(name)));
			}
		}
	}
}

template void Variant::get_property_list<List<PropertyInfo>>(List<PropertyInfo> *p_list) const;
