#pragma once

// The engine's dynamic value: a 32-bit type tag and a 16-byte payload. Values of up
// to 16 bytes live in place; the large math types live in three pools so creating
// and dropping them costs a push or pop on a free-cell stack.

#include "core/error/error_macros.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/face3.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/object/object_id.h"
#include "core/os/memory.h"
#include "core/string/node_path.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/paged_allocator.h"
#include "core/templates/rid.h"
#include "core/templates/safe_refcount.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"

#include <initializer_list>

class Object;
class RefCounted;

typedef Vector<uint8_t> PackedByteArray;
typedef Vector<int32_t> PackedInt32Array;
typedef Vector<int64_t> PackedInt64Array;
typedef Vector<float> PackedFloat32Array;
typedef Vector<double> PackedFloat64Array;
typedef Vector<String> PackedStringArray;
typedef Vector<Vector2> PackedVector2Array;
typedef Vector<Vector3> PackedVector3Array;
typedef Vector<Color> PackedColorArray;
typedef Vector<Vector4> PackedVector4Array;

class Variant {
public:
	// The numbering is part of the engine's interfaces: never reorder.
	enum Type : int32_t {
		NIL,

		// atomic types
		BOOL,
		INT,
		FLOAT,
		STRING,

		// math types
		VECTOR2,
		VECTOR2I,
		RECT2,
		RECT2I,
		VECTOR3,
		VECTOR3I,
		TRANSFORM2D,
		VECTOR4,
		VECTOR4I,
		PLANE,
		QUATERNION,
		AABB,
		BASIS,
		TRANSFORM3D,
		PROJECTION,

		// misc types
		COLOR,
		STRING_NAME,
		NODE_PATH,
		RID,
		OBJECT,
		CALLABLE,
		SIGNAL,
		DICTIONARY,
		ARRAY,

		// typed arrays
		PACKED_BYTE_ARRAY,
		PACKED_INT32_ARRAY,
		PACKED_INT64_ARRAY,
		PACKED_FLOAT32_ARRAY,
		PACKED_FLOAT64_ARRAY,
		PACKED_STRING_ARRAY,
		PACKED_VECTOR2_ARRAY,
		PACKED_VECTOR3_ARRAY,
		PACKED_COLOR_ARRAY,
		PACKED_VECTOR4_ARRAY,

		VARIANT_MAX
	};

	// Shared holder of a packed array: every Variant copy of one packed value points
	// to the same holder; the Vector inside is copy-on-write on its own.
	struct PackedArrayRefBase {
		SafeRefCount refcount;

		// Null when the count already reached zero (the last owner is deleting it).
		_FORCE_INLINE_ PackedArrayRefBase *reference() {
			if (refcount.ref()) {
				return this;
			}
			return nullptr;
		}
		static _FORCE_INLINE_ void destroy(PackedArrayRefBase *p_array) {
			if (p_array->refcount.unref()) {
				memdelete(p_array);
			}
		}

		virtual ~PackedArrayRefBase() {}
	};

	template <typename T>
	struct PackedArrayRef : public PackedArrayRefBase {
		Vector<T> array;

		static _FORCE_INLINE_ PackedArrayRef<T> *create() { return memnew(PackedArrayRef<T>); }
		static _FORCE_INLINE_ PackedArrayRef<T> *create(const Vector<T> &p_from) { return memnew(PackedArrayRef<T>(p_from)); }

		static _FORCE_INLINE_ const Vector<T> &get_array(const PackedArrayRefBase *p_base) {
			return static_cast<const PackedArrayRef<T> *>(p_base)->array;
		}
		static _FORCE_INLINE_ Vector<T> *get_array_ptr(const PackedArrayRefBase *p_base) {
			return &const_cast<PackedArrayRef<T> *>(static_cast<const PackedArrayRef<T> *>(p_base))->array;
		}

		_FORCE_INLINE_ PackedArrayRef(const Vector<T> &p_from) :
				array(p_from) {}
		_FORCE_INLINE_ PackedArrayRef() {}
	};

	struct ObjectPayload {
		ObjectID id;
		Object *obj = nullptr;
	};

	// Process-wide cell pools of the types that do not fit the payload.
	struct Pools {
		union BucketSmall {
			BucketSmall() {}
			~BucketSmall() {}
			Transform2D _transform2d;
			::AABB _aabb;
		};
		union BucketMedium {
			BucketMedium() {}
			~BucketMedium() {}
			Basis _basis;
			Transform3D _transform3d;
		};
		union BucketLarge {
			BucketLarge() {}
			~BucketLarge() {}
			Projection _projection;
		};

		// Built on first use (or at static initialisation, whichever comes first), so a
		// pooled value made by another file's static initialiser still finds its pool.
		static PagedAllocator<BucketSmall, true> &bucket_small();
		static PagedAllocator<BucketMedium, true> &bucket_medium();
		static PagedAllocator<BucketLarge, true> &bucket_large();
	};

private:
	friend class VariantInternal;

	Type type = NIL;

	union {
		bool _bool;
		int64_t _int;
		double _float;
		Transform2D *_transform2d;
		::AABB *_aabb;
		Basis *_basis;
		Transform3D *_transform3d;
		Projection *_projection;
		PackedArrayRefBase *packed_array;
		void *_ptr;
		uint8_t _mem[16];
	} _data alignas(8);

	static const bool needs_release_table[VARIANT_MAX];

	void _copy_from(const Variant &p_variant);
	void _assign(const Variant &p_variant);

	_FORCE_INLINE_ ObjectPayload &_get_obj() { return *reinterpret_cast<ObjectPayload *>(&_data._mem[0]); }
	_FORCE_INLINE_ const ObjectPayload &_get_obj() const { return *reinterpret_cast<const ObjectPayload *>(&_data._mem[0]); }

	void _object_assign(const Object *p_object);
	void _object_assign(const Variant &p_variant);
	void _object_release();

	bool _equal_same_type(const Variant &p_other) const;
	bool _less_same_type(const Variant &p_other) const;

	template <typename T>
	_FORCE_INLINE_ const T &_as() const { return *reinterpret_cast<const T *>(&_data._mem[0]); }
	template <typename T>
	_FORCE_INLINE_ T &_as() { return *reinterpret_cast<T *>(&_data._mem[0]); }

public:
	// Whether a value of the type holds something that must be released.
	static _FORCE_INLINE_ bool needs_release(Type p_type) {
		if ((uint32_t)p_type >= (uint32_t)VARIANT_MAX) {
			return false;
		}
		return needs_release_table[p_type];
	}

	// Releases the payload without changing the tag; the caller sets it.
	void _clear_payload();

	_FORCE_INLINE_ Type get_type() const { return type; }
	static String get_type_name(Variant::Type p_type);
	static Variant::Type get_type_by_name(const String &p_type_name);
	static bool can_convert(Type p_type_from, Type p_type_to);
	static bool can_convert_strict(Type p_type_from, Type p_type_to);

	static bool is_type_shared(Variant::Type p_type);
	bool is_shared() const;
	bool is_read_only() const;
	bool is_null() const;
	bool is_ref_counted() const;
	bool is_zero() const;
	bool is_one() const;

	Object *get_validated_object() const;
	Object *get_validated_object_with_check(bool &r_previously_freed) const;

	/* Conversions */

	operator bool() const;
	operator int64_t() const;
	operator uint64_t() const;
	operator int32_t() const;
	operator uint32_t() const;
	operator int16_t() const;
	operator uint16_t() const;
	operator int8_t() const;
	operator uint8_t() const;
	operator char32_t() const;
	operator ObjectID() const;
	operator float() const;
	operator double() const;

	operator String() const;
	operator StringName() const;
	operator NodePath() const;

	operator Vector2() const;
	operator Vector2i() const;
	operator Rect2() const;
	operator Rect2i() const;
	operator Vector3() const;
	operator Vector3i() const;
	operator Vector4() const;
	operator Vector4i() const;
	operator Plane() const;
	operator ::AABB() const;
	operator Quaternion() const;
	operator Basis() const;
	operator Transform2D() const;
	operator Transform3D() const;
	operator Projection() const;
	operator Color() const;

	operator ::RID() const;
	operator Object *() const;
	operator Callable() const;
	operator Signal() const;
	operator Dictionary() const;
	operator Array() const;

	operator PackedByteArray() const;
	operator PackedInt32Array() const;
	operator PackedInt64Array() const;
	operator PackedFloat32Array() const;
	operator PackedFloat64Array() const;
	operator PackedStringArray() const;
	operator PackedVector2Array() const;
	operator PackedVector3Array() const;
	operator PackedColorArray() const;
	operator PackedVector4Array() const;

	operator Vector<::RID>() const;
	operator Vector<Plane>() const;
	operator Vector<Face3>() const;
	operator Vector<Variant>() const;
	operator Vector<StringName>() const;

	/* Construction */

	Variant(bool p_bool);
	Variant(int64_t p_int);
	Variant(int32_t p_int);
	Variant(int16_t p_int);
	Variant(int8_t p_int);
	Variant(long long p_int);
	Variant(uint64_t p_int);
	Variant(uint32_t p_int);
	Variant(uint16_t p_int);
	Variant(uint8_t p_int);
	Variant(unsigned long long p_int);
	Variant(const ObjectID &p_id);
	Variant(float p_float);
	Variant(double p_double);
	Variant(const String &p_string);
	Variant(const char *const p_cstring);
	Variant(const char32_t *p_wstring);
	Variant(const StringName &p_string);
	Variant(const NodePath &p_node_path);
	Variant(const Vector2 &p_vector2);
	Variant(const Vector2i &p_vector2i);
	Variant(const Rect2 &p_rect2);
	Variant(const Rect2i &p_rect2i);
	Variant(const Vector3 &p_vector3);
	Variant(const Vector3i &p_vector3i);
	Variant(const Vector4 &p_vector4);
	Variant(const Vector4i &p_vector4i);
	Variant(const Plane &p_plane);
	Variant(const Quaternion &p_quaternion);
	Variant(const ::AABB &p_aabb);
	Variant(const Basis &p_basis);
	Variant(const Transform2D &p_transform);
	Variant(const Transform3D &p_transform);
	Variant(const Projection &p_projection);
	Variant(const Color &p_color);
	Variant(const ::RID &p_rid);
	Variant(const Object *p_object);
	Variant(const Callable &p_callable);
	Variant(const Signal &p_signal);
	Variant(const Dictionary &p_dictionary);
	Variant(const Array &p_array);
	Variant(std::initializer_list<Variant> p_init);

	Variant(const PackedByteArray &p_byte_array);
	Variant(const PackedInt32Array &p_int32_array);
	Variant(const PackedInt64Array &p_int64_array);
	Variant(const PackedFloat32Array &p_float32_array);
	Variant(const PackedFloat64Array &p_float64_array);
	Variant(const PackedStringArray &p_string_array);
	Variant(const PackedVector2Array &p_vector2_array);
	Variant(const PackedVector3Array &p_vector3_array);
	Variant(const PackedColorArray &p_color_array);
	Variant(const PackedVector4Array &p_vector4_array);

	Variant(const Vector<::RID> &p_array);
	Variant(const Vector<Plane> &p_array);
	Variant(const Vector<Face3> &p_face_array);
	Variant(const Vector<Variant> &p_array);
	Variant(const Vector<StringName> &p_array);

	/* Copy, move, release */

	_FORCE_INLINE_ Variant() {
		memset(_data._mem, 0, sizeof(_data._mem));
	}
	_FORCE_INLINE_ Variant(const Variant &p_variant) {
		if (likely(!needs_release(p_variant.type))) {
			// Plain values are their payload bytes: no call, no count.
			type = p_variant.type;
			_data = p_variant._data;
		} else {
			memset(_data._mem, 0, sizeof(_data._mem));
			_copy_from(p_variant);
		}
	}
	// Takes the payload as it is; the source becomes Nil without touching any count.
	_FORCE_INLINE_ Variant(Variant &&p_variant) {
		type = p_variant.type;
		memcpy(_data._mem, p_variant._data._mem, sizeof(_data._mem));
		p_variant.type = NIL;
	}
	_FORCE_INLINE_ ~Variant() {
		if (needs_release(type)) {
			_clear_payload();
		}
	}

	_FORCE_INLINE_ void operator=(const Variant &p_variant) {
		if (likely(!needs_release(type) && !needs_release(p_variant.type))) {
			type = p_variant.type;
			_data = p_variant._data;
			return;
		}
		_assign(p_variant);
	}
	void operator=(Variant &&p_variant) {
		if (unlikely(this == &p_variant)) {
			return;
		}
		clear();
		type = p_variant.type;
		memcpy(_data._mem, p_variant._data._mem, sizeof(_data._mem));
		p_variant.type = NIL;
	}

	_FORCE_INLINE_ void clear() {
		if (needs_release(type)) {
			_clear_payload();
		}
		type = NIL;
	}
	// Resets to the zero of the value's own type.
	void zero();

	/* Hashing and comparison */

	uint32_t hash() const;
	uint32_t recursive_hash(int p_recursion_count) const;
	bool hash_compare(const Variant &p_variant, int p_recursion_count = 0, bool p_semantic_comparison = true) const;
	bool identity_compare(const Variant &p_variant) const;
	static bool string_like_equal(const Variant &p_left, const Variant &p_right);
	static bool string_like_less(const Variant &p_left, const Variant &p_right);

	bool operator==(const Variant &p_variant) const;
	bool operator!=(const Variant &p_variant) const;
	bool operator<(const Variant &p_variant) const;

	/* Text form and call errors */

	String stringify(int p_recursion_count = 0) const;
	// The text form with strings, names and paths quoted and escaped (container elements).
	String stringify_clean(int p_recursion_count) const;

	static String get_call_error_text(Object *p_base, const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &ce);
	static String get_call_error_text(const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &ce);
	static String get_callable_error_text(const Callable &p_callable, const Variant **p_argptrs, int p_argcount, const Callable::CallError &ce);

	/* Operators (the tables live in variant_op.cpp) */

	// The numbering is part of the engine's interfaces: never reorder.
	enum Operator : int32_t {
		OP_EQUAL,
		OP_NOT_EQUAL,
		OP_LESS,
		OP_LESS_EQUAL,
		OP_GREATER,
		OP_GREATER_EQUAL,
		OP_ADD,
		OP_SUBTRACT,
		OP_MULTIPLY,
		OP_DIVIDE,
		OP_NEGATE,
		OP_POSITIVE,
		OP_MODULE,
		OP_POWER,
		OP_SHIFT_LEFT,
		OP_SHIFT_RIGHT,
		OP_BIT_AND,
		OP_BIT_OR,
		OP_BIT_XOR,
		OP_BIT_NEGATE,
		OP_AND,
		OP_OR,
		OP_XOR,
		OP_NOT,
		OP_IN,
		OP_MAX
	};

	// Called only with operands of exactly the cell's types. Failures it knows (division by
	// zero, formatting errors, a missing object for 'in') leave a String message in the
	// result and clear the flag.
	typedef void (*VariantOperatorEvaluator)(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid);
	// The result already holds a value of the cell's result type and is written in place.
	typedef void (*ValidatedOperatorEvaluator)(const Variant *p_left, const Variant *p_right, Variant *r_ret);
	// Raw values: bool as one byte, INT as int64_t, FLOAT as double, objects as Object **,
	// everything else as the value object itself. The result holds a constructed value.
	typedef void (*PtrOperatorEvaluator)(const void *p_left, const void *p_right, void *r_ret);

	// Fills the tables; start-up only, single-threaded, before any lookup.
	static void register_operator_tables();
	static void unregister_operator_tables();

	static void evaluate(const Operator &p_op, const Variant &p_a, const Variant &p_b, Variant &r_ret, bool &r_valid);
	static Variant::Type get_operator_return_type(Operator p_operator, Variant::Type p_type_a, Variant::Type p_type_b);
	static ValidatedOperatorEvaluator get_validated_operator_evaluator(Operator p_operator, Variant::Type p_type_a, Variant::Type p_type_b);
	static PtrOperatorEvaluator get_ptr_operator_evaluator(Operator p_operator, Variant::Type p_type_a, Variant::Type p_type_b);
	static String get_operator_name(Operator p_op);

	// Whether this value contains p_value ('value in receiver').
	bool in(const Variant &p_value, bool *r_valid = nullptr) const;
	// The truth value.
	bool booleanize() const;

	/* Built-in methods, constants and enumerations (variant_call.cpp) */
	// BEGIN built-in methods
	// END built-in methods

	/* Construction and destruction (variant_construct.cpp, variant_destruct.cpp) */
	// BEGIN construction
	// END construction

	/* Named, indexed and keyed member access, iteration, duplication (variant_setget.cpp) */
	// BEGIN member access
	// END member access

	/* Utility functions (variant_utility.cpp) */
	// BEGIN utility functions
	// END utility functions

	/* Registration of the value type system */

	static void register_types();
	static void unregister_types();
};

// Start-up and shut-down steps of the value-type tables, run by Variant::register_types
// and Variant::unregister_types in this order.
void register_builtin_methods();
void unregister_builtin_methods();
void register_setget_tables();
void clear_member_tables();
void register_constructors();
void register_destructors();
void unregister_destructors();
void register_all_utility_functions();
void unregister_all_utility_functions();

static_assert(sizeof(Variant) == 24, "A Variant is a 32-bit tag and a 16-byte payload.");

// The variadic call and bind forms of Callable need the complete Variant, so they live here.
template <typename... VarArgs>
Variant Callable::call(VarArgs... p_args) const {
	Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() }; // +1 keeps the array non-empty.
	const Variant *argptrs[sizeof...(p_args) + 1];
	for (uint32_t i = 0; i < sizeof...(p_args); i++) {
		argptrs[i] = &args[i];
	}

	Variant ret;
	CallError ce;
	callp(sizeof...(p_args) == 0 ? nullptr : argptrs, sizeof...(p_args), ret, ce);
	return ret;
}

template <typename... VarArgs>
Callable Callable::bind(VarArgs... p_args) const {
	Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() };
	const Variant *argptrs[sizeof...(p_args) + 1];
	for (uint32_t i = 0; i < sizeof...(p_args); i++) {
		argptrs[i] = &args[i];
	}
	return bindp(sizeof...(p_args) == 0 ? nullptr : argptrs, sizeof...(p_args));
}

// Hashing and equality for hash tables keyed by values.
struct VariantHasher {
	static _FORCE_INLINE_ uint32_t hash(const Variant &p_variant) { return p_variant.hash(); }
};

struct VariantComparator {
	static _FORCE_INLINE_ bool compare(const Variant &p_lhs, const Variant &p_rhs) { return p_lhs.hash_compare(p_rhs); }
};

// Reports a failed call on a value ("Invalid type for argument #...", ...).
void _variant_call_error(const Variant &p_variant, const String &p_method, const Callable::CallError &p_error);

// printf-like message builder over String::sprintf.
template <typename... VarArgs>
String vformat(const String &p_text, const VarArgs... p_args) {
	Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() }; // +1 keeps the array non-empty.
	Array args_array;
	args_array.resize(sizeof...(p_args));
	for (uint32_t i = 0; i < sizeof...(p_args); i++) {
		args_array[i] = args[i];
	}

	bool error = false;
	String fmt = p_text.sprintf(args_array, &error);

	ERR_FAIL_COND_V_MSG(error, String(), String("Formatting error in string \"") + p_text + "\": " + fmt + ".");

	return fmt;
}
