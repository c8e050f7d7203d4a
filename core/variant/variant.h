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
struct IPAddress;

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
	operator IPAddress() const;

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
	Variant(const IPAddress &p_address);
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
	// Validated form: arguments already of the declared types, result already of the return type.
	typedef void (*ValidatedBuiltInMethod)(Variant *base, const Variant **p_args, int argcount, Variant *r_ret);
	// Pointer form: raw values (bool one byte, ints int64_t, floats double, others their own type).
	typedef void (*PTRBuiltInMethod)(void *p_base, const void **p_args, void *r_ret, int p_argcount);

	static bool has_builtin_method(Variant::Type p_type, const StringName &p_method);
	static ValidatedBuiltInMethod get_validated_builtin_method(Variant::Type p_type, const StringName &p_method);
	static PTRBuiltInMethod get_ptr_builtin_method(Variant::Type p_type, const StringName &p_method);
	static struct MethodInfo get_builtin_method_info(Variant::Type p_type, const StringName &p_method);
	static int get_builtin_method_argument_count(Variant::Type p_type, const StringName &p_method);
	static Variant::Type get_builtin_method_argument_type(Variant::Type p_type, const StringName &p_method, int p_argument);
	static String get_builtin_method_argument_name(Variant::Type p_type, const StringName &p_method, int p_argument);
	static Vector<Variant> get_builtin_method_default_arguments(Variant::Type p_type, const StringName &p_method);
	static bool has_builtin_method_return_value(Variant::Type p_type, const StringName &p_method);
	static Variant::Type get_builtin_method_return_type(Variant::Type p_type, const StringName &p_method);
	static bool is_builtin_method_const(Variant::Type p_type, const StringName &p_method);
	static bool is_builtin_method_static(Variant::Type p_type, const StringName &p_method);
	static bool is_builtin_method_vararg(Variant::Type p_type, const StringName &p_method);
	static uint32_t get_builtin_method_hash(Variant::Type p_type, const StringName &p_method);
	// Only List<StringName> is instantiated (List is not visible from this header).
	template <typename TList>
	static void get_builtin_method_list(Variant::Type p_type, TList *p_list);
	static int get_builtin_method_count(Variant::Type p_type);

	// Calls by name: an Object value goes to the object, any other to its built-in method.
	void callp(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error);
	// Refuses methods that may change the value (kind 6).
	void call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) const;
	static void call_static(Variant::Type p_type, const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error);

	template <typename... VarArgs>
	Variant call(const StringName &p_method, VarArgs... p_args) {
		Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() }; // +1 keeps the array non-empty.
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		Variant ret;
		Callable::CallError ce;
		callp(p_method, sizeof...(p_args) == 0 ? nullptr : argptrs, sizeof...(p_args), ret, ce);
		return ret;
	}

	bool has_method(const StringName &p_method) const;
	// Only List<MethodInfo> is instantiated.
	template <typename TList>
	void get_method_list(TList *p_list) const;

	static bool has_constant(Variant::Type p_type, const StringName &p_value);
	static Variant get_constant_value(Variant::Type p_type, const StringName &p_value, bool *r_valid = nullptr);
	template <typename TList>
	static void get_constants_for_type(Variant::Type p_type, TList *p_constants);
	static int get_constants_count_for_type(Variant::Type p_type);
	static bool has_enum(Variant::Type p_type, const StringName &p_enum_name);
	template <typename TList>
	static void get_enums_for_type(Variant::Type p_type, TList *p_enums);
	template <typename TList>
	static void get_enumerations_for_enum(Variant::Type p_type, const StringName &p_enum_name, TList *p_enumerations);
	static int64_t get_enum_value(Variant::Type p_type, const StringName &p_enum_name, const StringName &p_enumeration, bool *r_valid = nullptr);
	static StringName get_enum_for_enumeration(Variant::Type p_type, const StringName &p_enumeration);
	// END built-in methods

	/* Construction and destruction (variant_construct.cpp, variant_destruct.cpp) */
	// BEGIN construction
	// The validated form: the caller guarantees each argument's type (Nil-declared: any).
	typedef void (*ValidatedConstructor)(Variant *r_base, const Variant **p_args);
	// The pointer form: raw argument values; the value is built in raw, uninitialised memory.
	typedef void (*PTRConstructor)(void *base, const void **p_args);
	// Ends the life of a raw value of a type that owns a shared resource.
	typedef void (*PTRDestructor)(void *base);

	struct ConstructorRecord;

	// Registration step of one constructor class (see variant_construct.h).
	template <typename T>
	static void add_constructor(const Vector<String> &arg_names);
	static void _append_constructor(Type p_type, const ConstructorRecord &p_record);

	static void construct(Variant::Type p_type, Variant &base, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static int get_constructor_count(Variant::Type p_type);
	static ValidatedConstructor get_validated_constructor(Variant::Type p_type, int p_constructor);
	static PTRConstructor get_ptr_constructor(Variant::Type p_type, int p_constructor);
	static int get_constructor_argument_count(Variant::Type p_type, int p_constructor);
	static Variant::Type get_constructor_argument_type(Variant::Type p_type, int p_constructor, int p_argument);
	static String get_constructor_argument_name(Variant::Type p_type, int p_constructor, int p_argument);
	// One MethodInfo per constructor. Only List<MethodInfo> is instantiated (List is not visible from this header).
	template <typename TList>
	static void get_constructor_list(Variant::Type p_type, TList *r_list);

	static PTRDestructor get_ptr_destructor(Variant::Type p_type);
	static bool has_destructor(Variant::Type p_type);
	// END construction

	/* Named, indexed and keyed member access, iteration, duplication (variant_setget.cpp) */
	// BEGIN member access
	// Named members of the value types ("x" of a Vector2, "end" of a Rect2, ...).
	// Validated forms take values already of the member's type; pointer forms take raw
	// values (float members as double, int members as int64_t, others as their struct).
	typedef void (*ValidatedSetter)(Variant *base, const Variant *value);
	typedef void (*ValidatedGetter)(const Variant *base, Variant *value);
	typedef void (*PTRSetter)(void *base, const void *value);
	typedef void (*PTRGetter)(const void *base, void *value);

	static bool has_member(Variant::Type p_type, const StringName &p_member);
	static Variant::Type get_member_type(Variant::Type p_type, const StringName &p_member);
	static int get_member_count(Type p_type);
	// Only List<StringName> is instantiated (List is not visible from this header).
	template <typename TList>
	static void get_member_list(Type p_type, TList *r_members);
	static ValidatedSetter get_member_validated_setter(Variant::Type p_type, const StringName &p_member);
	static ValidatedGetter get_member_validated_getter(Variant::Type p_type, const StringName &p_member);
	static PTRSetter get_member_ptr_setter(Variant::Type p_type, const StringName &p_member);
	static PTRGetter get_member_ptr_getter(Variant::Type p_type, const StringName &p_member);

	void set_named(const StringName &p_member, const Variant &p_value, bool &r_valid);
	Variant get_named(const StringName &p_member, bool &r_valid) const;

	// Elements by integer index.
	typedef void (*ValidatedIndexedSetter)(Variant *base, int64_t index, const Variant *value, bool *oob);
	typedef void (*ValidatedIndexedGetter)(const Variant *base, int64_t index, Variant *value, bool *oob);
	typedef void (*PTRIndexedSetter)(void *base, int64_t index, const void *value);
	typedef void (*PTRIndexedGetter)(const void *base, int64_t index, void *value);

	static bool has_indexing(Variant::Type p_type);
	static Variant::Type get_indexed_element_type(Variant::Type p_type);
	static uint32_t get_indexed_element_usage(Variant::Type p_type);
	static ValidatedIndexedSetter get_member_validated_indexed_setter(Variant::Type p_type);
	static ValidatedIndexedGetter get_member_validated_indexed_getter(Variant::Type p_type);
	static PTRIndexedSetter get_member_ptr_indexed_setter(Variant::Type p_type);
	static PTRIndexedGetter get_member_ptr_indexed_getter(Variant::Type p_type);

	void set_indexed(int64_t p_index, const Variant &p_value, bool &r_valid, bool &r_oob);
	Variant get_indexed(int64_t p_index, bool &r_valid, bool &r_oob) const;
	uint64_t get_indexed_size() const;

	// Entries by any key: dictionaries and object properties. Keys and values are
	// Variants in every form, so the validated lookups give the dynamic functions.
	typedef void (*ValidatedKeyedSetter)(Variant *base, const Variant *key, const Variant *value, bool *valid);
	typedef void (*ValidatedKeyedGetter)(const Variant *base, const Variant *key, Variant *value, bool *valid);
	typedef bool (*ValidatedKeyedChecker)(const Variant *base, const Variant *key, bool *valid);
	typedef void (*PTRKeyedSetter)(void *base, const void *key, const void *value);
	typedef void (*PTRKeyedGetter)(const void *base, const void *key, void *value);
	typedef uint32_t (*PTRKeyedChecker)(const void *base, const void *key);

	static bool is_keyed(Variant::Type p_type);
	static ValidatedKeyedSetter get_member_validated_keyed_setter(Variant::Type p_type);
	static ValidatedKeyedGetter get_member_validated_keyed_getter(Variant::Type p_type);
	static ValidatedKeyedChecker get_member_validated_keyed_checker(Variant::Type p_type);
	static PTRKeyedSetter get_member_ptr_keyed_setter(Variant::Type p_type);
	static PTRKeyedGetter get_member_ptr_keyed_getter(Variant::Type p_type);
	static PTRKeyedChecker get_member_ptr_keyed_checker(Variant::Type p_type);

	void set_keyed(const Variant &p_key, const Variant &p_value, bool &r_valid);
	Variant get_keyed(const Variant &p_key, bool &r_valid) const;
	bool has_key(const Variant &p_key, bool &r_valid) const;

	// Access by a key of any type: keyed, named or indexed by the base and key types.
	enum SetGetError : int32_t {
		SETGET_OK,
		SETGET_KEYED_ERR,
		SETGET_NAMED_ERR,
		SETGET_INDEXED_ERR,
	};
	void set(const Variant &p_key, const Variant &p_value, bool *r_valid = nullptr, SetGetError *err_code = nullptr);
	Variant get(const Variant &p_key, bool *r_valid = nullptr, SetGetError *err_code = nullptr) const;

	// Iteration: iter_init, then while true: iter_get, iter_next. The caller keeps r_iter.
	bool iter_init(Variant &r_iter, bool &r_valid) const;
	bool iter_next(Variant &r_iter, bool &r_valid) const;
	Variant iter_get(const Variant &r_iter, bool &r_valid) const;

	// Copies that no longer share containers with this value.
	Variant duplicate(bool p_deep = false) const;
	Variant duplicate_deep(int p_deep_subresources_mode) const;
	Variant recursive_duplicate(bool p_deep, int p_deep_subresources_mode, int p_recursion_count) const;

	// Only List<PropertyInfo> is instantiated (List is not visible from this header).
	template <typename TList>
	void get_property_list(TList *p_list) const;
	// END member access

	/* Utility functions (variant_utility.cpp) */
	// BEGIN utility functions
	// The numbering is part of the engine's interfaces: never reorder.
	enum UtilityCategory : int32_t {
		UTILITY_MATH,
		UTILITY_RANDOM,
		UTILITY_GENERAL,
	};

	typedef void (*UtilityFunction)(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	typedef void (*ValidatedUtilityFunction)(Variant *r_ret, const Variant **p_args, int p_argcount);
	typedef void (*PTRUtilityFunction)(void *r_ret, const void **p_args, int p_argcount);

	// The record of one function; defined in core/variant/variant_utility.h.
	struct UtilityFunctionInfo;

	// Start-up only (before any lookup). p_traits carries everything but the names.
	static void register_utility_function(const String &p_name, const Vector<String> &p_argnames, const UtilityFunctionInfo &p_traits);

	static void call_utility_function(const StringName &p_name, Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static bool has_utility_function(const StringName &p_name);
	static ValidatedUtilityFunction get_validated_utility_function(const StringName &p_name);
	static PTRUtilityFunction get_ptr_utility_function(const StringName &p_name);
	static UtilityCategory get_utility_function_type(const StringName &p_name);
	static struct MethodInfo get_utility_function_info(const StringName &p_name);
	static int get_utility_function_argument_count(const StringName &p_name);
	static Variant::Type get_utility_function_argument_type(const StringName &p_name, int p_arg);
	static String get_utility_function_argument_name(const StringName &p_name, int p_arg);
	static bool has_utility_function_return_value(const StringName &p_name);
	static Variant::Type get_utility_function_return_type(const StringName &p_name);
	static bool is_utility_function_vararg(const StringName &p_name);
	static uint32_t get_utility_function_hash(const StringName &p_name);
	static int get_utility_function_count();
	// The names in registration order.
	static const Vector<StringName> &get_utility_function_names();
	// Appends the names, in registration order, to any list with push_back (List<StringName>).
	template <typename TList>
	static void get_utility_function_list(TList *r_functions) {
		for (const StringName &name : get_utility_function_names()) {
			r_functions->push_back(name);
		}
	}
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
