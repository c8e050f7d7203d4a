#include "core/variant/variant_setget.h"

#include "core/object/object.h"

// Indexed access: one record per type, reached in one table step from the type number.
// Fixed-size types test the index as unsigned (negative is out of bounds); containers
// count a negative index from the end once.

VariantIndexedAccessors variant_indexed_setters_getters[Variant::VARIANT_MAX];

// The from-the-end rule: true when the (adjusted) index is inside 0..size-1.
static _FORCE_INLINE_ bool _adjust_index(int64_t &r_index, int64_t p_size) {
	if (r_index < 0) {
		r_index += p_size;
	}
	return r_index >= 0 && r_index < p_size;
}

static _FORCE_INLINE_ void _refuse(bool *r_valid, bool *r_oob) {
	*r_valid = false;
	*r_oob = false;
}

static _FORCE_INLINE_ void _out_of_bounds(bool *r_valid, bool *r_oob) {
	*r_valid = false;
	*r_oob = true;
}

static _FORCE_INLINE_ void _stored(bool *r_valid, bool *r_oob) {
	*r_valid = true;
	*r_oob = false;
}

/* Vectors, quaternions and colors: float or 32-bit integer components */

// How one kind of component meets Variant values. Float components accept FLOAT or
// INT and travel as double; integer components accept INT or FLOAT, wrap to 32 bits
// and travel as int64.
struct FloatComponent {
	using Ptr = double;
	static constexpr Variant::Type ELEMENT = Variant::FLOAT;
	static float from_float(double p_value) { return (float)p_value; }
	static float from_int(int64_t p_value) { return (float)p_value; }
	static float from_ptr(double p_value) { return (float)p_value; }
	static float from_validated(const Variant *p_value) { return from_float(*VariantInternal::get_float(p_value)); }
	static void write(Variant *r_value, double p_value) { setget_write_result_float(r_value, p_value); }
};

struct IntComponent {
	using Ptr = int64_t;
	static constexpr Variant::Type ELEMENT = Variant::INT;
	static int32_t from_float(double p_value) { return setget_double_to_int32(p_value); }
	static int32_t from_int(int64_t p_value) { return (int32_t)(uint32_t)p_value; }
	static int32_t from_ptr(int64_t p_value) { return from_int(p_value); }
	static int32_t from_validated(const Variant *p_value) { return from_int(*VariantInternal::get_int(p_value)); }
	static void write(Variant *r_value, int64_t p_value) { setget_write_result_int(r_value, p_value); }
};

template <typename B, int N, typename C>
struct IndexedComponents {
	static constexpr Variant::Type ELEMENT = C::ELEMENT;

	static void setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		if ((uint64_t)p_index >= (uint64_t)N) {
			_out_of_bounds(r_valid, r_oob);
			return;
		}
		B &base = *VariantPayload<B>::ptr(p_base);
		switch (VariantInternal::get_type(p_value)) {
			case Variant::FLOAT:
				base[(int)p_index] = C::from_float(*VariantInternal::get_float(p_value));
				break;
			case Variant::INT:
				base[(int)p_index] = C::from_int(*VariantInternal::get_int(p_value));
				break;
			default:
				_refuse(r_valid, r_oob);
				return;
		}
		_stored(r_valid, r_oob);
	}
	static void getter(const Variant *p_base, int64_t p_index, Variant *r_value, bool *r_oob) {
		if ((uint64_t)p_index >= (uint64_t)N) {
			*r_oob = true;
			return;
		}
		*r_oob = false;
		C::write(r_value, (*VariantPayload<B>::ptr(p_base))[(int)p_index]);
	}
	static void validated_setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		if ((uint64_t)p_index >= (uint64_t)N) {
			*r_oob = true;
			return;
		}
		*r_oob = false;
		(*VariantPayload<B>::ptr(p_base))[(int)p_index] = C::from_validated(p_value);
	}
	static void ptr_setter(void *p_base, int64_t p_index, const void *p_value) {
		(*reinterpret_cast<B *>(p_base))[(int)p_index] = C::from_ptr(*reinterpret_cast<const typename C::Ptr *>(p_value));
	}
	static void ptr_getter(const void *p_base, int64_t p_index, void *r_value) {
		*reinterpret_cast<typename C::Ptr *>(r_value) = (*reinterpret_cast<const B *>(p_base))[(int)p_index];
	}
	static uint64_t size(const Variant *) { return N; }
};

template <typename B, int N>
using IndexedFloatComponents = IndexedComponents<B, N, FloatComponent>;
template <typename B, int N>
using IndexedIntComponents = IndexedComponents<B, N, IntComponent>;

/* Matrices: columns of exactly the column type */

struct ColumnsTransform2D {
	using B = Transform2D;
	using E = Vector2;
	static constexpr int N = 3;
	static _FORCE_INLINE_ Vector2 get(const Transform2D &b, int i) { return b.columns[i]; }
	static _FORCE_INLINE_ void set(Transform2D &b, int i, const Vector2 &v) { b.columns[i] = v; }
};

struct ColumnsBasis {
	using B = Basis;
	using E = Vector3;
	static constexpr int N = 3;
	static _FORCE_INLINE_ Vector3 get(const Basis &b, int i) { return b.get_column(i); }
	static _FORCE_INLINE_ void set(Basis &b, int i, const Vector3 &v) { b.set_column(i, v); }
};

struct ColumnsProjection {
	using B = Projection;
	using E = Vector4;
	static constexpr int N = 4;
	static _FORCE_INLINE_ Vector4 get(const Projection &b, int i) { return b.columns[i]; }
	static _FORCE_INLINE_ void set(Projection &b, int i, const Vector4 &v) { b.columns[i] = v; }
};

template <typename C>
struct IndexedColumns {
	using B = typename C::B;
	using E = typename C::E;
	static constexpr Variant::Type ELEMENT = VariantPayload<E>::TYPE;

	static void setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		if (VariantInternal::get_type(p_value) != ELEMENT) {
			_refuse(r_valid, r_oob);
			return;
		}
		if ((uint64_t)p_index >= (uint64_t)C::N) {
			_out_of_bounds(r_valid, r_oob);
			return;
		}
		C::set(*VariantPayload<B>::ptr(p_base), (int)p_index, *VariantPayload<E>::ptr(p_value));
		_stored(r_valid, r_oob);
	}
	static void getter(const Variant *p_base, int64_t p_index, Variant *r_value, bool *r_oob) {
		if ((uint64_t)p_index >= (uint64_t)C::N) {
			*r_oob = true;
			return;
		}
		*r_oob = false;
		setget_write_result<E>(r_value, C::get(*VariantPayload<B>::ptr(p_base), (int)p_index));
	}
	static void validated_setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		if ((uint64_t)p_index >= (uint64_t)C::N) {
			*r_oob = true;
			return;
		}
		*r_oob = false;
		C::set(*VariantPayload<B>::ptr(p_base), (int)p_index, *VariantPayload<E>::ptr(p_value));
	}
	static void ptr_setter(void *p_base, int64_t p_index, const void *p_value) {
		C::set(*reinterpret_cast<B *>(p_base), (int)p_index, *reinterpret_cast<const E *>(p_value));
	}
	static void ptr_getter(const void *p_base, int64_t p_index, void *r_value) {
		*reinterpret_cast<E *>(r_value) = C::get(*reinterpret_cast<const B *>(p_base), (int)p_index);
	}
	static uint64_t size(const Variant *) { return C::N; }
};

/* String: characters as one-character strings */

// An empty new value removes the character; otherwise its first character replaces it.
static void _string_write(String &r_string, int64_t p_index, const String &p_value) {
	if (p_value.is_empty()) {
		r_string = r_string.substr(0, (int)p_index) + r_string.substr((int)p_index + 1);
	} else {
		r_string.set((int)p_index, p_value[0]);
	}
}

struct IndexedString {
	static constexpr Variant::Type ELEMENT = Variant::STRING;

	static void setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		if (VariantInternal::get_type(p_value) != Variant::STRING) {
			_refuse(r_valid, r_oob);
			return;
		}
		String &base = *VariantInternal::get_string(p_base);
		if (!_adjust_index(p_index, base.length())) {
			_out_of_bounds(r_valid, r_oob);
			return;
		}
		_string_write(base, p_index, *VariantInternal::get_string(p_value));
		_stored(r_valid, r_oob);
	}
	static void getter(const Variant *p_base, int64_t p_index, Variant *r_value, bool *r_oob) {
		const String &base = *VariantInternal::get_string(p_base);
		if (!_adjust_index(p_index, base.length())) {
			*r_oob = true;
			return;
		}
		*r_oob = false;
		setget_write_result<String>(r_value, base.substr((int)p_index, 1));
	}
	static void validated_setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		String &base = *VariantInternal::get_string(p_base);
		if (!_adjust_index(p_index, base.length())) {
			*r_oob = true;
			return;
		}
		*r_oob = false;
		_string_write(base, p_index, *VariantInternal::get_string(p_value));
	}
	static void ptr_setter(void *p_base, int64_t p_index, const void *p_value) {
		String &base = *reinterpret_cast<String *>(p_base);
		if (_adjust_index(p_index, base.length())) {
			_string_write(base, p_index, *reinterpret_cast<const String *>(p_value));
		}
	}
	static void ptr_getter(const void *p_base, int64_t p_index, void *r_value) {
		const String &base = *reinterpret_cast<const String *>(p_base);
		if (_adjust_index(p_index, base.length())) {
			*reinterpret_cast<String *>(r_value) = base.substr((int)p_index, 1);
		}
	}
	static uint64_t size(const Variant *p_base) { return VariantInternal::get_string(p_base)->length(); }
};

/* Array: elements of any type */

struct IndexedArray {
	static constexpr Variant::Type ELEMENT = Variant::NIL;

	static void setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		Array &base = *VariantInternal::get_array(p_base);
		if (base.is_read_only() || !_adjust_index(p_index, base.size())) {
			_out_of_bounds(r_valid, r_oob);
			return;
		}
		// A typed array that refuses the value reports that itself.
		base.set((int)p_index, *p_value);
		_stored(r_valid, r_oob);
	}
	static void getter(const Variant *p_base, int64_t p_index, Variant *r_value, bool *r_oob) {
		const Array &base = *VariantInternal::get_array(p_base);
		if (!_adjust_index(p_index, base.size())) {
			*r_oob = true;
			return;
		}
		*r_oob = false;
		*r_value = base.get((int)p_index);
	}
	static void validated_setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		Array &base = *VariantInternal::get_array(p_base);
		if (base.is_read_only() || !_adjust_index(p_index, base.size())) {
			*r_oob = true;
			return;
		}
		*r_oob = false;
		base.set((int)p_index, *p_value);
	}
	static void ptr_setter(void *p_base, int64_t p_index, const void *p_value) {
		Array &base = *reinterpret_cast<Array *>(p_base);
		if (_adjust_index(p_index, base.size())) {
			base.set((int)p_index, *reinterpret_cast<const Variant *>(p_value));
		}
	}
	static void ptr_getter(const void *p_base, int64_t p_index, void *r_value) {
		const Array &base = *reinterpret_cast<const Array *>(p_base);
		if (_adjust_index(p_index, base.size())) {
			*reinterpret_cast<Variant *>(r_value) = base.get((int)p_index);
		}
	}
	// The element count, like every other indexable type.
	static uint64_t size(const Variant *p_base) { return VariantInternal::get_array(p_base)->size(); }
};

/* Dictionary: the index is an integer key */

struct IndexedDictionary {
	static constexpr Variant::Type ELEMENT = Variant::NIL;

	static void setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		Dictionary &base = *VariantInternal::get_dictionary(p_base);
		*r_valid = base.set(Variant(p_index), *p_value);
		*r_oob = base.is_read_only();
	}
	static void getter(const Variant *p_base, int64_t p_index, Variant *r_value, bool *r_oob) {
		const Variant *value = VariantInternal::get_dictionary(p_base)->getptr(Variant(p_index));
		if (!value) {
			*r_oob = true;
			return;
		}
		*r_oob = false;
		*r_value = *value;
	}
	static void validated_setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		Dictionary &base = *VariantInternal::get_dictionary(p_base);
		base.set(Variant(p_index), *p_value);
		*r_oob = base.is_read_only();
	}
	static void ptr_setter(void *p_base, int64_t p_index, const void *p_value) {
		reinterpret_cast<Dictionary *>(p_base)->set(Variant(p_index), *reinterpret_cast<const Variant *>(p_value));
	}
	// An absent key leaves the result as it was.
	static void ptr_getter(const void *p_base, int64_t p_index, void *r_value) {
		const Variant *value = reinterpret_cast<const Dictionary *>(p_base)->getptr(Variant(p_index));
		if (value) {
			*reinterpret_cast<Variant *>(r_value) = *value;
		}
	}
	static uint64_t size(const Variant *p_base) { return VariantInternal::get_dictionary(p_base)->size(); }
};

/* Packed arrays */

// How a numeric element is made from an int or a float value, and how it reads back.
struct PackedByte {
	using T = uint8_t;
	static constexpr Variant::Type ELEMENT = Variant::INT;
	static _FORCE_INLINE_ T from_int(int64_t v) { return (T)v; }
	static _FORCE_INLINE_ T from_float(double v) { return (T)(uint32_t)setget_double_to_int32(v); }
};
struct PackedInt32 {
	using T = int32_t;
	static constexpr Variant::Type ELEMENT = Variant::INT;
	static _FORCE_INLINE_ T from_int(int64_t v) { return (T)(uint32_t)v; }
	static _FORCE_INLINE_ T from_float(double v) { return setget_double_to_int32(v); }
};
struct PackedInt64 {
	using T = int64_t;
	static constexpr Variant::Type ELEMENT = Variant::INT;
	static _FORCE_INLINE_ T from_int(int64_t v) { return v; }
	static _FORCE_INLINE_ T from_float(double v) { return setget_double_to_int64(v); }
};
struct PackedFloat32 {
	using T = float;
	static constexpr Variant::Type ELEMENT = Variant::FLOAT;
	static _FORCE_INLINE_ T from_int(int64_t v) { return (T)v; }
	static _FORCE_INLINE_ T from_float(double v) { return (T)v; }
};
struct PackedFloat64 {
	using T = double;
	static constexpr Variant::Type ELEMENT = Variant::FLOAT;
	static _FORCE_INLINE_ T from_int(int64_t v) { return (T)v; }
	static _FORCE_INLINE_ T from_float(double v) { return v; }
};

template <typename P>
struct IndexedPackedNumeric {
	using T = typename P::T;
	using A = Vector<T>;
	// Raw elements travel as int64_t or double.
	using Raw = std::conditional_t<P::ELEMENT == Variant::INT, int64_t, double>;
	static constexpr Variant::Type ELEMENT = P::ELEMENT;

	static _FORCE_INLINE_ void _write_result(Variant *r_value, T p_element) {
		if constexpr (P::ELEMENT == Variant::INT) {
			setget_write_result_int(r_value, (int64_t)p_element);
		} else {
			setget_write_result_float(r_value, (double)p_element);
		}
	}

	static void setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		A &base = *VariantPayload<A>::ptr(p_base);
		if (!_adjust_index(p_index, base.size())) {
			_out_of_bounds(r_valid, r_oob);
			return;
		}
		switch (VariantInternal::get_type(p_value)) {
			case Variant::INT:
				base.set(p_index, P::from_int(*VariantInternal::get_int(p_value)));
				break;
			case Variant::FLOAT:
				base.set(p_index, P::from_float(*VariantInternal::get_float(p_value)));
				break;
			default:
				_refuse(r_valid, r_oob);
				return;
		}
		_stored(r_valid, r_oob);
	}
	static void getter(const Variant *p_base, int64_t p_index, Variant *r_value, bool *r_oob) {
		const A &base = *VariantPayload<A>::ptr(p_base);
		if (!_adjust_index(p_index, base.size())) {
			*r_oob = true;
			return;
		}
		*r_oob = false;
		_write_result(r_value, base[p_index]);
	}
	static void validated_setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		A &base = *VariantPayload<A>::ptr(p_base);
		if (!_adjust_index(p_index, base.size())) {
			*r_oob = true;
			return;
		}
		*r_oob = false;
		if constexpr (P::ELEMENT == Variant::INT) {
			base.set(p_index, P::from_int(*VariantInternal::get_int(p_value)));
		} else {
			base.set(p_index, P::from_float(*VariantInternal::get_float(p_value)));
		}
	}
	static void ptr_setter(void *p_base, int64_t p_index, const void *p_value) {
		A &base = *reinterpret_cast<A *>(p_base);
		if (_adjust_index(p_index, base.size())) {
			if constexpr (P::ELEMENT == Variant::INT) {
				base.set(p_index, P::from_int(*reinterpret_cast<const int64_t *>(p_value)));
			} else {
				base.set(p_index, P::from_float(*reinterpret_cast<const double *>(p_value)));
			}
		}
	}
	static void ptr_getter(const void *p_base, int64_t p_index, void *r_value) {
		const A &base = *reinterpret_cast<const A *>(p_base);
		if (_adjust_index(p_index, base.size())) {
			*reinterpret_cast<Raw *>(r_value) = (Raw)base[p_index];
		}
	}
	static uint64_t size(const Variant *p_base) { return VariantPayload<A>::ptr(p_base)->size(); }
};

// Packed arrays of strings, vectors and colors: only values of exactly the element type.
template <typename E>
struct IndexedPackedValues {
	using A = Vector<E>;
	static constexpr Variant::Type ELEMENT = VariantPayload<E>::TYPE;

	static void setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		if (VariantInternal::get_type(p_value) != ELEMENT) {
			_refuse(r_valid, r_oob);
			return;
		}
		A &base = *VariantPayload<A>::ptr(p_base);
		if (!_adjust_index(p_index, base.size())) {
			_out_of_bounds(r_valid, r_oob);
			return;
		}
		base.set(p_index, *VariantPayload<E>::ptr(p_value));
		_stored(r_valid, r_oob);
	}
	static void getter(const Variant *p_base, int64_t p_index, Variant *r_value, bool *r_oob) {
		const A &base = *VariantPayload<A>::ptr(p_base);
		if (!_adjust_index(p_index, base.size())) {
			*r_oob = true;
			return;
		}
		*r_oob = false;
		setget_write_result<E>(r_value, base[p_index]);
	}
	static void validated_setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		A &base = *VariantPayload<A>::ptr(p_base);
		if (!_adjust_index(p_index, base.size())) {
			*r_oob = true;
			return;
		}
		*r_oob = false;
		base.set(p_index, *VariantPayload<E>::ptr(p_value));
	}
	static void ptr_setter(void *p_base, int64_t p_index, const void *p_value) {
		A &base = *reinterpret_cast<A *>(p_base);
		if (_adjust_index(p_index, base.size())) {
			base.set(p_index, *reinterpret_cast<const E *>(p_value));
		}
	}
	static void ptr_getter(const void *p_base, int64_t p_index, void *r_value) {
		const A &base = *reinterpret_cast<const A *>(p_base);
		if (_adjust_index(p_index, base.size())) {
			*reinterpret_cast<E *>(r_value) = base[p_index];
		}
	}
	static uint64_t size(const Variant *p_base) { return VariantPayload<A>::ptr(p_base)->size(); }
};

/* Registration */

template <typename I>
static void register_indexed(Variant::Type p_type, uint32_t p_usage = PROPERTY_USAGE_DEFAULT) {
	VariantIndexedAccessors &record = variant_indexed_setters_getters[p_type];
	record.setter = I::setter;
	record.getter = I::getter;
	record.validated_setter = I::validated_setter;
	record.validated_getter = I::getter;
	record.ptr_setter = I::ptr_setter;
	record.ptr_getter = I::ptr_getter;
	record.get_indexed_size = I::size;
	record.index_type = I::ELEMENT;
	record.index_usage = p_usage;
	record.valid = true;
}

void register_indexed_table() {
	register_indexed<IndexedFloatComponents<Vector2, 2>>(Variant::VECTOR2);
	register_indexed<IndexedIntComponents<Vector2i, 2>>(Variant::VECTOR2I);
	register_indexed<IndexedFloatComponents<Vector3, 3>>(Variant::VECTOR3);
	register_indexed<IndexedIntComponents<Vector3i, 3>>(Variant::VECTOR3I);
	register_indexed<IndexedFloatComponents<Vector4, 4>>(Variant::VECTOR4);
	register_indexed<IndexedIntComponents<Vector4i, 4>>(Variant::VECTOR4I);
	register_indexed<IndexedFloatComponents<Quaternion, 4>>(Variant::QUATERNION);
	register_indexed<IndexedFloatComponents<Color, 4>>(Variant::COLOR);
	register_indexed<IndexedColumns<ColumnsTransform2D>>(Variant::TRANSFORM2D);
	register_indexed<IndexedColumns<ColumnsBasis>>(Variant::BASIS);
	register_indexed<IndexedColumns<ColumnsProjection>>(Variant::PROJECTION);

	register_indexed<IndexedString>(Variant::STRING);
	register_indexed<IndexedArray>(Variant::ARRAY, PROPERTY_USAGE_NIL_IS_VARIANT);
	register_indexed<IndexedDictionary>(Variant::DICTIONARY);

	register_indexed<IndexedPackedNumeric<PackedByte>>(Variant::PACKED_BYTE_ARRAY);
	register_indexed<IndexedPackedNumeric<PackedInt32>>(Variant::PACKED_INT32_ARRAY);
	register_indexed<IndexedPackedNumeric<PackedInt64>>(Variant::PACKED_INT64_ARRAY);
	register_indexed<IndexedPackedNumeric<PackedFloat32>>(Variant::PACKED_FLOAT32_ARRAY);
	register_indexed<IndexedPackedNumeric<PackedFloat64>>(Variant::PACKED_FLOAT64_ARRAY);
	register_indexed<IndexedPackedValues<String>>(Variant::PACKED_STRING_ARRAY);
	register_indexed<IndexedPackedValues<Vector2>>(Variant::PACKED_VECTOR2_ARRAY);
	register_indexed<IndexedPackedValues<Vector3>>(Variant::PACKED_VECTOR3_ARRAY);
	register_indexed<IndexedPackedValues<Color>>(Variant::PACKED_COLOR_ARRAY);
	register_indexed<IndexedPackedValues<Vector4>>(Variant::PACKED_VECTOR4_ARRAY);
}

/* Lookups */

bool Variant::has_indexing(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return variant_indexed_setters_getters[p_type].valid;
}

Variant::Type Variant::get_indexed_element_type(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::VARIANT_MAX);
	return variant_indexed_setters_getters[p_type].index_type;
}

uint32_t Variant::get_indexed_element_usage(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, PROPERTY_USAGE_DEFAULT);
	return variant_indexed_setters_getters[p_type].index_usage;
}

Variant::ValidatedIndexedSetter Variant::get_member_validated_indexed_setter(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return variant_indexed_setters_getters[p_type].validated_setter;
}

Variant::ValidatedIndexedGetter Variant::get_member_validated_indexed_getter(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return variant_indexed_setters_getters[p_type].validated_getter;
}

Variant::PTRIndexedSetter Variant::get_member_ptr_indexed_setter(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return variant_indexed_setters_getters[p_type].ptr_setter;
}

Variant::PTRIndexedGetter Variant::get_member_ptr_indexed_getter(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return variant_indexed_setters_getters[p_type].ptr_getter;
}

/* Access by index on a value */

void Variant::set_indexed(int64_t p_index, const Variant &p_value, bool &r_valid, bool &r_oob) {
	const VariantIndexedAccessors &record = variant_indexed_setters_getters[type];
	if (likely(record.valid)) {
		record.setter(this, p_index, &p_value, &r_valid, &r_oob);
	} else {
		r_valid = false;
		r_oob = false;
	}
}

Variant Variant::get_indexed(int64_t p_index, bool &r_valid, bool &r_oob) const {
	const VariantIndexedAccessors &record = variant_indexed_setters_getters[type];
	if (likely(record.valid)) {
		Variant ret;
		record.getter(this, p_index, &ret, &r_oob);
		r_valid = !r_oob;
		return ret;
	}
	r_valid = false;
	r_oob = false;
	return Variant();
}

uint64_t Variant::get_indexed_size() const {
	const VariantIndexedAccessors &record = variant_indexed_setters_getters[type];
	if (record.valid && record.get_indexed_size) {
		return record.get_indexed_size(this);
	}
	return 0;
}
