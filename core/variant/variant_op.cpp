#include "core/variant/variant_op.h"

#include "core/object/object.h"
#include "core/variant/variant_internal.h"

#include <cmath>
#include <type_traits>
#include <utility>

// Operand markers for the two types that have no plain C++ value of their own.
struct OpNil {};
struct OpObject {};

// Typed access to a Variant's payload; the caller knows the type.
template <typename T>
struct VA;

template <>
struct VA<OpNil> {
	static constexpr Variant::Type TYPE = Variant::NIL;
};
template <>
struct VA<OpObject> {
	static constexpr Variant::Type TYPE = Variant::OBJECT;
};

#define VOP_ACCESS(m_type, m_vtype, m_getter)                                                         \
	template <>                                                                                       \
	struct VA<m_type> {                                                                               \
		static constexpr Variant::Type TYPE = Variant::m_vtype;                                       \
		static _FORCE_INLINE_ const m_type &get(const Variant *v) { return *VariantInternal::m_getter(v); } \
		static _FORCE_INLINE_ m_type &get_mut(Variant *v) { return *VariantInternal::m_getter(v); }     \
	};

VOP_ACCESS(bool, BOOL, get_bool)
VOP_ACCESS(int64_t, INT, get_int)
VOP_ACCESS(double, FLOAT, get_float)
VOP_ACCESS(String, STRING, get_string)
VOP_ACCESS(Vector2, VECTOR2, get_vector2)
VOP_ACCESS(Vector2i, VECTOR2I, get_vector2i)
VOP_ACCESS(Rect2, RECT2, get_rect2)
VOP_ACCESS(Rect2i, RECT2I, get_rect2i)
VOP_ACCESS(Vector3, VECTOR3, get_vector3)
VOP_ACCESS(Vector3i, VECTOR3I, get_vector3i)
VOP_ACCESS(Transform2D, TRANSFORM2D, get_transform2d)
VOP_ACCESS(Vector4, VECTOR4, get_vector4)
VOP_ACCESS(Vector4i, VECTOR4I, get_vector4i)
VOP_ACCESS(Plane, PLANE, get_plane)
VOP_ACCESS(Quaternion, QUATERNION, get_quaternion)
VOP_ACCESS(::AABB, AABB, get_aabb)
VOP_ACCESS(Basis, BASIS, get_basis)
VOP_ACCESS(Transform3D, TRANSFORM3D, get_transform)
VOP_ACCESS(Projection, PROJECTION, get_projection)
VOP_ACCESS(Color, COLOR, get_color)
VOP_ACCESS(StringName, STRING_NAME, get_string_name)
VOP_ACCESS(NodePath, NODE_PATH, get_node_path)
VOP_ACCESS(::RID, RID, get_rid)
VOP_ACCESS(Callable, CALLABLE, get_callable)
VOP_ACCESS(Signal, SIGNAL, get_signal)
VOP_ACCESS(Dictionary, DICTIONARY, get_dictionary)
VOP_ACCESS(Array, ARRAY, get_array)
VOP_ACCESS(PackedByteArray, PACKED_BYTE_ARRAY, get_byte_array)
VOP_ACCESS(PackedInt32Array, PACKED_INT32_ARRAY, get_int32_array)
VOP_ACCESS(PackedInt64Array, PACKED_INT64_ARRAY, get_int64_array)
VOP_ACCESS(PackedFloat32Array, PACKED_FLOAT32_ARRAY, get_float32_array)
VOP_ACCESS(PackedFloat64Array, PACKED_FLOAT64_ARRAY, get_float64_array)
VOP_ACCESS(PackedStringArray, PACKED_STRING_ARRAY, get_string_array)
VOP_ACCESS(PackedVector2Array, PACKED_VECTOR2_ARRAY, get_vector2_array)
VOP_ACCESS(PackedVector3Array, PACKED_VECTOR3_ARRAY, get_vector3_array)
VOP_ACCESS(PackedColorArray, PACKED_COLOR_ARRAY, get_color_array)
VOP_ACCESS(PackedVector4Array, PACKED_VECTOR4_ARRAY, get_vector4_array)

#undef VOP_ACCESS

// A raw operand (pointer form) as a Variant, for the operations defined on Variants.
template <typename T>
static _FORCE_INLINE_ Variant raw_to_variant(const void *p) {
	return Variant(*static_cast<const T *>(p));
}
template <>
_FORCE_INLINE_ Variant raw_to_variant<OpNil>(const void *) {
	return Variant();
}
template <>
_FORCE_INLINE_ Variant raw_to_variant<OpObject>(const void *p) {
	const Object *const *o = static_cast<const Object *const *>(p);
	return Variant(o ? *o : nullptr);
}

static _FORCE_INLINE_ const Object *raw_object(const void *p) {
	const Object *const *o = static_cast<const Object *const *>(p);
	return o ? *o : nullptr;
}

/* The tables. Operator-major, then left type, then right type. */

static Variant::Type operator_return_types[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];
static Variant::VariantOperatorEvaluator operator_evaluators[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];
static Variant::ValidatedOperatorEvaluator validated_operator_evaluators[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];
static Variant::PtrOperatorEvaluator ptr_operator_evaluators[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];

template <typename E>
static void register_op(Variant::Operator p_op) {
	operator_return_types[p_op][E::LEFT][E::RIGHT] = E::RET;
	operator_evaluators[p_op][E::LEFT][E::RIGHT] = &E::evaluate;
	validated_operator_evaluators[p_op][E::LEFT][E::RIGHT] = &E::validated;
	ptr_operator_evaluators[p_op][E::LEFT][E::RIGHT] = &E::ptr;
}

/* Integer helpers: wrapping arithmetic without undefined behaviour. */

static _FORCE_INLINE_ int64_t wrap_add64(int64_t a, int64_t b) {
	return (int64_t)((uint64_t)a + (uint64_t)b);
}
static _FORCE_INLINE_ int64_t wrap_sub64(int64_t a, int64_t b) {
	return (int64_t)((uint64_t)a - (uint64_t)b);
}
static _FORCE_INLINE_ int64_t wrap_mul64(int64_t a, int64_t b) {
	return (int64_t)((uint64_t)a * (uint64_t)b);
}
// Unchecked forms: a zero divisor gives 0 and the overflowing quotient wraps instead of trapping.
static _FORCE_INLINE_ int64_t div64(int64_t a, int64_t b) {
	if (unlikely(b == 0)) {
		return 0;
	}
	if (unlikely(b == -1)) {
		return (int64_t)(0 - (uint64_t)a);
	}
	return a / b;
}
static _FORCE_INLINE_ int64_t mod64(int64_t a, int64_t b) {
	if (unlikely(b == 0 || b == -1)) {
		return 0;
	}
	return a % b;
}
static _FORCE_INLINE_ int32_t div32(int32_t a, int32_t b) {
	if (unlikely(b == 0)) {
		return 0;
	}
	if (unlikely(b == -1)) {
		return (int32_t)(0 - (uint32_t)a);
	}
	return a / b;
}
static _FORCE_INLINE_ int32_t mod32(int32_t a, int32_t b) {
	if (unlikely(b == 0 || b == -1)) {
		return 0;
	}
	return a % b;
}
// The low 32 bits of an INT meeting an integer vector.
static _FORCE_INLINE_ int32_t low32(int64_t a) {
	return (int32_t)(uint32_t)(uint64_t)a;
}
// Truncation toward zero; NaN and values outside the 64-bit range give the most negative value.
static _FORCE_INLINE_ int64_t trunc_to_int64(double d) {
	if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) {
		return INT64_MIN;
	}
	return (int64_t)d;
}

/* Integer vectors, component by component. */

static _FORCE_INLINE_ Vector2i ivec_div(const Vector2i &a, const Vector2i &b) { return Vector2i(div32(a.x, b.x), div32(a.y, b.y)); }
static _FORCE_INLINE_ Vector3i ivec_div(const Vector3i &a, const Vector3i &b) { return Vector3i(div32(a.x, b.x), div32(a.y, b.y), div32(a.z, b.z)); }
static _FORCE_INLINE_ Vector4i ivec_div(const Vector4i &a, const Vector4i &b) { return Vector4i(div32(a.x, b.x), div32(a.y, b.y), div32(a.z, b.z), div32(a.w, b.w)); }
static _FORCE_INLINE_ Vector2i ivec_mod(const Vector2i &a, const Vector2i &b) { return Vector2i(mod32(a.x, b.x), mod32(a.y, b.y)); }
static _FORCE_INLINE_ Vector3i ivec_mod(const Vector3i &a, const Vector3i &b) { return Vector3i(mod32(a.x, b.x), mod32(a.y, b.y), mod32(a.z, b.z)); }
static _FORCE_INLINE_ Vector4i ivec_mod(const Vector4i &a, const Vector4i &b) { return Vector4i(mod32(a.x, b.x), mod32(a.y, b.y), mod32(a.z, b.z), mod32(a.w, b.w)); }
static _FORCE_INLINE_ Vector2i ivec_splat(const Vector2i &, int32_t s) { return Vector2i(s, s); }
static _FORCE_INLINE_ Vector3i ivec_splat(const Vector3i &, int32_t s) { return Vector3i(s, s, s); }
static _FORCE_INLINE_ Vector4i ivec_splat(const Vector4i &, int32_t s) { return Vector4i(s, s, s, s); }
static _FORCE_INLINE_ bool ivec_has_zero(const Vector2i &v) { return v.x == 0 || v.y == 0; }
static _FORCE_INLINE_ bool ivec_has_zero(const Vector3i &v) { return v.x == 0 || v.y == 0 || v.z == 0; }
static _FORCE_INLINE_ bool ivec_has_zero(const Vector4i &v) { return v.x == 0 || v.y == 0 || v.z == 0 || v.w == 0; }

template <typename V>
concept IntVector = std::is_same_v<V, Vector2i> || std::is_same_v<V, Vector3i> || std::is_same_v<V, Vector4i>;

/* Transform helpers. */

static Transform2D t2d_scaled(const Transform2D &t, float s) {
	return Transform2D(t.columns[0] * s, t.columns[1] * s, t.columns[2] * s);
}
static Transform2D t2d_divided(const Transform2D &t, float s) {
	return Transform2D(t.columns[0] / s, t.columns[1] / s, t.columns[2] / s);
}
static Transform3D t3d_scaled(const Transform3D &t, float s) {
	return Transform3D(t.basis * s, t.origin * s);
}
static Transform3D t3d_divided(const Transform3D &t, float s) {
	return Transform3D(t.basis / s, t.origin / s);
}

// The rectangle bounding the four corners, each mapped by the transform or its inverse.
template <bool INVERSE>
static Rect2 t2d_xform_rect(const Transform2D &t, const Rect2 &r) {
	const Vector2 corners[4] = {
		r.position,
		r.position + Vector2(0, r.size.y),
		r.position + Vector2(r.size.x, r.size.y),
		r.position + Vector2(r.size.x, 0),
	};
	Rect2 out;
	out.position = INVERSE ? t.xform_inv(corners[0]) : t.xform(corners[0]);
	for (int i = 1; i < 4; i++) {
		out.expand_to(INVERSE ? t.xform_inv(corners[i]) : t.xform(corners[i]));
	}
	return out;
}

// Tight bounds of the transformed box: per axis, the smaller and larger of each basis entry
// times the box's minimum and maximum.
static ::AABB t3d_xform_aabb(const Transform3D &t, const ::AABB &box) {
	const Vector3 min = box.position;
	const Vector3 max = box.position + box.size;
	Vector3 tmin = t.origin;
	Vector3 tmax = t.origin;
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			const float e = t.basis.rows[i][j];
			const float a = e * min[j];
			const float b = e * max[j];
			if (a < b) {
				tmin[i] += a;
				tmax[i] += b;
			} else {
				tmin[i] += b;
				tmax[i] += a;
			}
		}
	}
	return ::AABB(tmin, tmax - tmin);
}

// The box bounding the eight corners mapped by the inverse (orthonormal) transform.
static ::AABB t3d_xform_inv_aabb(const Transform3D &t, const ::AABB &box) {
	::AABB out;
	for (int i = 0; i < 8; i++) {
		const Vector3 corner(
				box.position.x + ((i & 4) ? box.size.x : 0.0f),
				box.position.y + ((i & 2) ? box.size.y : 0.0f),
				box.position.z + ((i & 1) ? box.size.z : 0.0f));
		const Vector3 mapped = t.xform_inv(corner);
		if (i == 0) {
			out.position = mapped;
			out.size = Vector3();
		} else {
			out.expand_to(mapped);
		}
	}
	return out;
}

// The point of the plane through the affine inverse, the normal through the transposed basis.
static Plane t3d_xform_inv_plane(const Transform3D &t, const Plane &p) {
	const Vector3 point = t.affine_inverse().xform(p.normal * p.d);
	Vector3 normal = t.basis.xform_inv(p.normal);
	normal.normalize();
	return Plane(normal, normal.dot(point));
}

// v + 2 (w (u x v) + u x (u x v)), u = (x, y, z).
static _FORCE_INLINE_ Vector3 quat_rotate(const Quaternion &q, const Vector3 &v) {
	const Vector3 u(q.x, q.y, q.z);
	const Vector3 uv = u.cross(v);
	return v + ((uv * q.w) + u.cross(uv)) * 2.0f;
}

template <typename V, typename F>
static _FORCE_INLINE_ Vector<V> map_points(const Vector<V> &p_points, F p_func) {
	Vector<V> out;
	const int64_t n = p_points.size();
	out.resize(n);
	const V *src = p_points.ptr();
	V *dst = out.ptrw();
	for (int64_t i = 0; i < n; i++) {
		dst[i] = p_func(src[i]);
	}
	return out;
}

static Array array_concat(const Array &a, const Array &b) {
	Array sum;
	if (a.is_typed() && a.is_same_typed(b)) {
		sum.set_typed(a.get_typed_builtin(), a.get_typed_class_name(), a.get_typed_script());
	}
	sum.append_array(a);
	sum.append_array(b);
	return sum;
}

/* Operations. Each has calc (the value) and may add fail (the Variant form's refusal). */

struct OpBase {
	template <typename A, typename B>
	static _FORCE_INLINE_ const char *fail(const A &, const B &) { return nullptr; }
};

struct OpAdd : OpBase {
	template <typename A, typename B>
	static _FORCE_INLINE_ auto calc(const A &a, const B &b) { return a + b; }
	static _FORCE_INLINE_ int64_t calc(const int64_t &a, const int64_t &b) { return wrap_add64(a, b); }
	static _FORCE_INLINE_ String calc(const String &a, const StringName &b) { return a + String(b); }
	static _FORCE_INLINE_ String calc(const StringName &a, const String &b) { return String(a) + b; }
	static _FORCE_INLINE_ String calc(const StringName &a, const StringName &b) { return String(a) + String(b); }
	static Array calc(const Array &a, const Array &b) { return array_concat(a, b); }
	template <typename T>
	static Vector<T> calc(const Vector<T> &a, const Vector<T> &b) {
		Vector<T> sum = a;
		sum.append_array(b);
		return sum;
	}
};

struct OpSub : OpBase {
	template <typename A, typename B>
	static _FORCE_INLINE_ auto calc(const A &a, const B &b) { return a - b; }
	static _FORCE_INLINE_ int64_t calc(const int64_t &a, const int64_t &b) { return wrap_sub64(a, b); }
};

struct OpMul : OpBase {
	template <typename A, typename B>
	static _FORCE_INLINE_ auto calc(const A &a, const B &b) { return a * b; }
	static _FORCE_INLINE_ int64_t calc(const int64_t &a, const int64_t &b) { return wrap_mul64(a, b); }
	// Scalars meeting float math types become 32-bit floats.
	template <typename A>
		requires(!std::is_arithmetic_v<A> && !IntVector<A>)
	static _FORCE_INLINE_ A calc(const A &a, const int64_t &b) { return a * (float)b; }
	template <typename A>
		requires(!std::is_arithmetic_v<A> && !IntVector<A>)
	static _FORCE_INLINE_ A calc(const A &a, const double &b) { return a * (float)b; }
	template <typename B>
		requires(!std::is_arithmetic_v<B> && !IntVector<B>)
	static _FORCE_INLINE_ B calc(const int64_t &a, const B &b) { return b * (float)a; }
	template <typename B>
		requires(!std::is_arithmetic_v<B> && !IntVector<B>)
	static _FORCE_INLINE_ B calc(const double &a, const B &b) { return b * (float)a; }
	// Integer vectors with an INT use its low 32 bits; with a FLOAT they become float vectors.
	template <IntVector V>
	static _FORCE_INLINE_ V calc(const V &a, const int64_t &b) { return a * low32(b); }
	template <IntVector V>
	static _FORCE_INLINE_ V calc(const int64_t &a, const V &b) { return b * low32(a); }
	template <IntVector V>
	static _FORCE_INLINE_ auto calc(const V &a, const double &b) { return to_float(a) * (float)b; }
	template <IntVector V>
	static _FORCE_INLINE_ auto calc(const double &a, const V &b) { return to_float(b) * (float)a; }
	static Vector2 to_float(const Vector2i &v);
	static Vector3 to_float(const Vector3i &v);
	static Vector4 to_float(const Vector4i &v);

	static _FORCE_INLINE_ Transform2D calc(const Transform2D &a, const int64_t &b) { return t2d_scaled(a, (float)b); }
	static _FORCE_INLINE_ Transform2D calc(const Transform2D &a, const double &b) { return t2d_scaled(a, (float)b); }
	static _FORCE_INLINE_ Transform3D calc(const Transform3D &a, const int64_t &b) { return t3d_scaled(a, (float)b); }
	static _FORCE_INLINE_ Transform3D calc(const Transform3D &a, const double &b) { return t3d_scaled(a, (float)b); }

	static _FORCE_INLINE_ Vector2 calc(const Transform2D &a, const Vector2 &b) { return a.xform(b); }
	static _FORCE_INLINE_ Rect2 calc(const Transform2D &a, const Rect2 &b) { return t2d_xform_rect<false>(a, b); }
	static PackedVector2Array calc(const Transform2D &a, const PackedVector2Array &b) {
		return map_points(b, [&a](const Vector2 &p) { return a.xform(p); });
	}
	static _FORCE_INLINE_ Vector2 calc(const Vector2 &a, const Transform2D &b) { return b.xform_inv(a); }
	static _FORCE_INLINE_ Rect2 calc(const Rect2 &a, const Transform2D &b) { return t2d_xform_rect<true>(b, a); }
	static PackedVector2Array calc(const PackedVector2Array &a, const Transform2D &b) {
		return map_points(a, [&b](const Vector2 &p) { return b.xform_inv(p); });
	}

	static _FORCE_INLINE_ Vector3 calc(const Transform3D &a, const Vector3 &b) { return a.xform(b); }
	static _FORCE_INLINE_ Plane calc(const Transform3D &a, const Plane &b) { return a.xform(b); }
	static _FORCE_INLINE_ ::AABB calc(const Transform3D &a, const ::AABB &b) { return t3d_xform_aabb(a, b); }
	static PackedVector3Array calc(const Transform3D &a, const PackedVector3Array &b) {
		return map_points(b, [&a](const Vector3 &p) { return a.xform(p); });
	}
	static _FORCE_INLINE_ Vector3 calc(const Vector3 &a, const Transform3D &b) { return b.xform_inv(a); }
	static _FORCE_INLINE_ Plane calc(const Plane &a, const Transform3D &b) { return t3d_xform_inv_plane(b, a); }
	static _FORCE_INLINE_ ::AABB calc(const ::AABB &a, const Transform3D &b) { return t3d_xform_inv_aabb(b, a); }
	static PackedVector3Array calc(const PackedVector3Array &a, const Transform3D &b) {
		return map_points(a, [&b](const Vector3 &p) { return b.xform_inv(p); });
	}

	static _FORCE_INLINE_ Vector3 calc(const Basis &a, const Vector3 &b) { return a.xform(b); }
	static _FORCE_INLINE_ Vector3 calc(const Vector3 &a, const Basis &b) { return b.xform_inv(a); }
	static _FORCE_INLINE_ Vector3 calc(const Quaternion &a, const Vector3 &b) { return quat_rotate(a, b); }
	static _FORCE_INLINE_ Vector3 calc(const Vector3 &a, const Quaternion &b) { return quat_rotate(b.inverse(), a); }
	static _FORCE_INLINE_ Vector4 calc(const Projection &a, const Vector4 &b) { return a.xform(b); }
	static _FORCE_INLINE_ Vector4 calc(const Vector4 &a, const Projection &b) { return b.xform_inv(a); }
};

struct OpDiv {
	template <typename A, typename B>
	static _FORCE_INLINE_ const char *fail(const A &, const B &) { return nullptr; }
	static _FORCE_INLINE_ const char *fail(const int64_t &, const int64_t &b) { return b == 0 ? "Division by zero error" : nullptr; }
	template <IntVector V>
	static _FORCE_INLINE_ const char *fail(const V &, const int64_t &b) { return low32(b) == 0 ? "Division by zero error" : nullptr; }
	template <IntVector V>
	static _FORCE_INLINE_ const char *fail(const V &, const V &b) { return ivec_has_zero(b) ? "Division by zero error" : nullptr; }
	template <IntVector V>
	static _FORCE_INLINE_ const char *fail(const V &, const double &b) { return b == 0.0 ? "Division by zero error" : nullptr; }

	template <typename A, typename B>
	static _FORCE_INLINE_ auto calc(const A &a, const B &b) { return a / b; }
	static _FORCE_INLINE_ int64_t calc(const int64_t &a, const int64_t &b) { return div64(a, b); }
	template <typename A>
		requires(!std::is_arithmetic_v<A> && !IntVector<A>)
	static _FORCE_INLINE_ A calc(const A &a, const int64_t &b) { return a / (float)b; }
	template <typename A>
		requires(!std::is_arithmetic_v<A> && !IntVector<A>)
	static _FORCE_INLINE_ A calc(const A &a, const double &b) { return a / (float)b; }
	template <IntVector V>
	static _FORCE_INLINE_ V calc(const V &a, const int64_t &b) { return ivec_div(a, ivec_splat(a, low32(b))); }
	template <IntVector V>
	static _FORCE_INLINE_ V calc(const V &a, const V &b) { return ivec_div(a, b); }
	template <IntVector V>
	static _FORCE_INLINE_ auto calc(const V &a, const double &b) { return OpMul::to_float(a) / (float)b; }
	static _FORCE_INLINE_ Transform2D calc(const Transform2D &a, const int64_t &b) { return t2d_divided(a, (float)b); }
	static _FORCE_INLINE_ Transform2D calc(const Transform2D &a, const double &b) { return t2d_divided(a, (float)b); }
	static _FORCE_INLINE_ Transform3D calc(const Transform3D &a, const int64_t &b) { return t3d_divided(a, (float)b); }
	static _FORCE_INLINE_ Transform3D calc(const Transform3D &a, const double &b) { return t3d_divided(a, (float)b); }
};

struct OpMod {
	template <typename A, typename B>
	static _FORCE_INLINE_ const char *fail(const A &, const B &) { return nullptr; }
	static _FORCE_INLINE_ const char *fail(const int64_t &, const int64_t &b) { return b == 0 ? "Modulo by zero error" : nullptr; }
	template <IntVector V>
	static _FORCE_INLINE_ const char *fail(const V &, const int64_t &b) { return low32(b) == 0 ? "Modulo by zero error" : nullptr; }
	template <IntVector V>
	static _FORCE_INLINE_ const char *fail(const V &, const V &b) { return ivec_has_zero(b) ? "Modulo by zero error" : nullptr; }

	static _FORCE_INLINE_ int64_t calc(const int64_t &a, const int64_t &b) { return mod64(a, b); }
	template <IntVector V>
	static _FORCE_INLINE_ V calc(const V &a, const int64_t &b) { return ivec_mod(a, ivec_splat(a, low32(b))); }
	template <IntVector V>
	static _FORCE_INLINE_ V calc(const V &a, const V &b) { return ivec_mod(a, b); }
};

struct OpPow : OpBase {
	static _FORCE_INLINE_ int64_t calc(const int64_t &a, const int64_t &b) { return trunc_to_int64(std::pow((double)a, (double)b)); }
	template <typename A, typename B>
	static _FORCE_INLINE_ double calc(const A &a, const B &b) { return std::pow((double)a, (double)b); }
};

struct OpShl : OpBase {
	static _FORCE_INLINE_ int64_t calc(const int64_t &a, const int64_t &b) { return (int64_t)((uint64_t)a << (b & 63)); }
};
struct OpShr : OpBase {
	static _FORCE_INLINE_ int64_t calc(const int64_t &a, const int64_t &b) { return a >> (b & 63); }
};
struct OpBitAnd : OpBase {
	static _FORCE_INLINE_ int64_t calc(const int64_t &a, const int64_t &b) { return a & b; }
};
struct OpBitOr : OpBase {
	static _FORCE_INLINE_ int64_t calc(const int64_t &a, const int64_t &b) { return a | b; }
};
struct OpBitXor : OpBase {
	static _FORCE_INLINE_ int64_t calc(const int64_t &a, const int64_t &b) { return a ^ b; }
};

// Equality and ordering.
struct OpEq : OpBase {
	template <typename A, typename B>
	static _FORCE_INLINE_ bool calc(const A &a, const B &b) { return a == b; }
	static _FORCE_INLINE_ bool calc(const int64_t &a, const double &b) { return (double)a == b; }
	static _FORCE_INLINE_ bool calc(const double &a, const int64_t &b) { return a == (double)b; }
	static _FORCE_INLINE_ bool calc(const StringName &a, const String &b) { return b == String(a); }
	static _FORCE_INLINE_ bool calc(const String &a, const StringName &b) { return a == String(b); }
};
struct OpNe : OpBase {
	template <typename A, typename B>
	static _FORCE_INLINE_ bool calc(const A &a, const B &b) { return !OpEq::calc(a, b); }
};

// Interned names order by the address of their record.
static _FORCE_INLINE_ uintptr_t name_key(const StringName &n) {
	return (uintptr_t)n._get_data();
}

struct OpLess : OpBase {
	template <typename A, typename B>
	static _FORCE_INLINE_ bool calc(const A &a, const B &b) { return a < b; }
	static _FORCE_INLINE_ bool calc(const StringName &a, const StringName &b) { return name_key(a) < name_key(b); }
};
struct OpLessEq : OpBase {
	template <typename A, typename B>
	static _FORCE_INLINE_ bool calc(const A &a, const B &b) { return a <= b; }
	static _FORCE_INLINE_ bool calc(const StringName &a, const StringName &b) { return name_key(a) <= name_key(b); }
};
struct OpGreater : OpBase {
	template <typename A, typename B>
	static _FORCE_INLINE_ bool calc(const A &a, const B &b) { return a > b; }
	static _FORCE_INLINE_ bool calc(const StringName &a, const StringName &b) { return name_key(a) > name_key(b); }
};
struct OpGreaterEq : OpBase {
	template <typename A, typename B>
	static _FORCE_INLINE_ bool calc(const A &a, const B &b) { return a >= b; }
	static _FORCE_INLINE_ bool calc(const StringName &a, const StringName &b) { return name_key(a) >= name_key(b); }
};

// Unary operations.
struct OpNeg {
	template <typename A>
	static _FORCE_INLINE_ A calc(const A &a) { return -a; }
	static _FORCE_INLINE_ int64_t calc(const int64_t &a) { return (int64_t)(0 - (uint64_t)a); }
};
struct OpPos {
	template <typename A>
	static _FORCE_INLINE_ A calc(const A &a) { return a; }
};
struct OpBitNeg {
	static _FORCE_INLINE_ int64_t calc(const int64_t &a) { return ~a; }
};

Vector2 OpMul::to_float(const Vector2i &v) {
	return Vector2(v);
}
Vector3 OpMul::to_float(const Vector3i &v) {
	return Vector3(v);
}
Vector4 OpMul::to_float(const Vector4i &v) {
	return Vector4(v);
}

/* Evaluator shapes. */

// Packed arrays share their holder between Variant copies, so only those results may not be
// overwritten in place by the Variant form.
template <typename R>
struct IsPacked : std::false_type {};
template <typename E>
struct IsPacked<Vector<E>> : std::true_type {};

// The Variant form's store: in place when the result already holds the type (no release, no
// new pooled cell), else by assignment.
template <typename R>
static _FORCE_INLINE_ void store_result(Variant *r_ret, R &&p_value) {
	if constexpr (!IsPacked<R>::value) {
		if (r_ret->get_type() == VA<R>::TYPE) {
			VA<R>::get_mut(r_ret) = std::move(p_value);
			return;
		}
	}
	*r_ret = Variant(p_value);
}

// A binary operation on two plain values.
template <typename R, typename A, typename B, typename Op>
struct Bin {
	static constexpr Variant::Type LEFT = VA<A>::TYPE;
	static constexpr Variant::Type RIGHT = VA<B>::TYPE;
	static constexpr Variant::Type RET = VA<R>::TYPE;

	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		const A &a = VA<A>::get(&p_left);
		const B &b = VA<B>::get(&p_right);
		if (const char *error = Op::fail(a, b)) {
			*r_ret = String(error);
			r_valid = false;
			return;
		}
		store_result<R>(r_ret, R(Op::calc(a, b)));
		r_valid = true;
	}
	static void validated(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		VA<R>::get_mut(r_ret) = R(Op::calc(VA<A>::get(p_left), VA<B>::get(p_right)));
	}
	static void ptr(const void *p_left, const void *p_right, void *r_ret) {
		*static_cast<R *>(r_ret) = R(Op::calc(*static_cast<const A *>(p_left), *static_cast<const B *>(p_right)));
	}
};

// A binary operation whose validated form sets the result afresh (the result may hold
// another type): the integer-vector division and modulo by an integer vector.
template <typename R, typename A, typename B, typename Op>
struct BinReset : Bin<R, A, B, Op> {
	static void validated(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		*r_ret = Variant(R(Op::calc(VA<A>::get(p_left), VA<B>::get(p_right))));
	}
};

// A unary operation; the right operand (Nil) is ignored.
template <typename R, typename A, typename Op>
struct Un {
	static constexpr Variant::Type LEFT = VA<A>::TYPE;
	static constexpr Variant::Type RIGHT = Variant::NIL;
	static constexpr Variant::Type RET = VA<R>::TYPE;

	static void evaluate(const Variant &p_left, const Variant &, Variant *r_ret, bool &r_valid) {
		store_result<R>(r_ret, R(Op::calc(VA<A>::get(&p_left))));
		r_valid = true;
	}
	static void validated(const Variant *p_left, const Variant *, Variant *r_ret) {
		VA<R>::get_mut(r_ret) = R(Op::calc(VA<A>::get(p_left)));
	}
	static void ptr(const void *p_left, const void *, void *r_ret) {
		*static_cast<R *>(r_ret) = R(Op::calc(*static_cast<const A *>(p_left)));
	}
};

// Shapes whose answer is a bool computed by three functions, one per form.
template <typename Derived, typename A, typename B>
struct BoolShape {
	static constexpr Variant::Type LEFT = VA<A>::TYPE;
	static constexpr Variant::Type RIGHT = VA<B>::TYPE;
	static constexpr Variant::Type RET = Variant::BOOL;

	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		store_result<bool>(r_ret, Derived::on_variants(&p_left, &p_right));
		r_valid = true;
	}
	static void validated(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		*VariantInternal::get_bool(r_ret) = Derived::on_variants(p_left, p_right);
	}
	static void ptr(const void *p_left, const void *p_right, void *r_ret) {
		*static_cast<bool *>(r_ret) = Derived::on_raw(p_left, p_right);
	}
};

/* Nil and object equality. */

// Nil against anything but an object: the other operand is not looked at.
template <typename A, typename B, bool EQUAL>
struct EqConst : BoolShape<EqConst<A, B, EQUAL>, A, B> {
	static _FORCE_INLINE_ bool on_variants(const Variant *, const Variant *) { return EQUAL; }
	static _FORCE_INLINE_ bool on_raw(const void *, const void *) { return EQUAL; }
};

// Nil against an object: equal when the object is null or freed.
template <bool NIL_LEFT, bool EQUAL>
struct EqNilObject : BoolShape<EqNilObject<NIL_LEFT, EQUAL>, std::conditional_t<NIL_LEFT, OpNil, OpObject>, std::conditional_t<NIL_LEFT, OpObject, OpNil>> {
	static _FORCE_INLINE_ bool on_variants(const Variant *p_left, const Variant *p_right) {
		const Variant *o = NIL_LEFT ? p_right : p_left;
		return (o->get_validated_object() == nullptr) == EQUAL;
	}
	static _FORCE_INLINE_ bool on_raw(const void *p_left, const void *p_right) {
		return (raw_object(NIL_LEFT ? p_right : p_left) == nullptr) == EQUAL;
	}
};

template <bool EQUAL>
struct EqObjectObject : BoolShape<EqObjectObject<EQUAL>, OpObject, OpObject> {
	static _FORCE_INLINE_ bool on_variants(const Variant *p_left, const Variant *p_right) {
		return (p_left->get_validated_object() == p_right->get_validated_object()) == EQUAL;
	}
	static _FORCE_INLINE_ bool on_raw(const void *p_left, const void *p_right) {
		return (raw_object(p_left) == raw_object(p_right)) == EQUAL;
	}
};

/* Truth of the logic types. */

template <typename T>
struct Truth;
template <>
struct Truth<OpNil> {
	static _FORCE_INLINE_ bool of(const Variant *) { return false; }
	static _FORCE_INLINE_ bool raw(const void *) { return false; }
};
template <>
struct Truth<bool> {
	static _FORCE_INLINE_ bool of(const Variant *v) { return *VariantInternal::get_bool(v); }
	static _FORCE_INLINE_ bool raw(const void *p) { return *static_cast<const bool *>(p); }
};
template <>
struct Truth<int64_t> {
	static _FORCE_INLINE_ bool of(const Variant *v) { return *VariantInternal::get_int(v) != 0; }
	static _FORCE_INLINE_ bool raw(const void *p) { return *static_cast<const int64_t *>(p) != 0; }
};
template <>
struct Truth<double> {
	static _FORCE_INLINE_ bool of(const Variant *v) { return *VariantInternal::get_float(v) != 0.0; }
	static _FORCE_INLINE_ bool raw(const void *p) { return *static_cast<const double *>(p) != 0.0; }
};
template <>
struct Truth<OpObject> {
	static _FORCE_INLINE_ bool of(const Variant *v) { return v->get_validated_object() != nullptr; }
	static _FORCE_INLINE_ bool raw(const void *p) { return raw_object(p) != nullptr; }
};

enum LogicKind {
	LOGIC_AND,
	LOGIC_OR,
	LOGIC_XOR,
};

template <LogicKind K>
static _FORCE_INLINE_ bool logic(bool a, bool b) {
	if constexpr (K == LOGIC_AND) {
		return a && b;
	} else if constexpr (K == LOGIC_OR) {
		return a || b;
	} else {
		return a != b;
	}
}

template <typename A, typename B, LogicKind K>
struct Logic : BoolShape<Logic<A, B, K>, A, B> {
	static _FORCE_INLINE_ bool on_variants(const Variant *p_left, const Variant *p_right) {
		return logic<K>(Truth<A>::of(p_left), Truth<B>::of(p_right));
	}
	static _FORCE_INLINE_ bool on_raw(const void *p_left, const void *p_right) {
		return logic<K>(Truth<A>::raw(p_left), Truth<B>::raw(p_right));
	}
};

/* 'not': the value equals the default value of its type. */

template <typename T>
static _FORCE_INLINE_ bool is_default(const T &v) {
	return v == T();
}
static _FORCE_INLINE_ bool is_default(const Callable &v) {
	return v.is_null();
}
static _FORCE_INLINE_ bool is_default(const Signal &v) {
	return v.is_null();
}
static _FORCE_INLINE_ bool is_default(const Dictionary &v) {
	return v.is_empty();
}
static _FORCE_INLINE_ bool is_default(const Array &v) {
	return v.is_empty();
}
static _FORCE_INLINE_ bool is_default(const NodePath &v) {
	return v.is_empty();
}
template <typename T>
static _FORCE_INLINE_ bool is_default(const Vector<T> &v) {
	return v.is_empty();
}

template <typename A>
struct Not : BoolShape<Not<A>, A, OpNil> {
	static _FORCE_INLINE_ bool on_variants(const Variant *p_left, const Variant *) { return is_default(VA<A>::get(p_left)); }
	static _FORCE_INLINE_ bool on_raw(const void *p_left, const void *) { return is_default(*static_cast<const A *>(p_left)); }
};
template <>
struct Not<OpNil> : BoolShape<Not<OpNil>, OpNil, OpNil> {
	static _FORCE_INLINE_ bool on_variants(const Variant *, const Variant *) { return true; }
	static _FORCE_INLINE_ bool on_raw(const void *, const void *) { return true; }
};
template <>
struct Not<OpObject> : BoolShape<Not<OpObject>, OpObject, OpNil> {
	static _FORCE_INLINE_ bool on_variants(const Variant *p_left, const Variant *) { return p_left->get_validated_object() == nullptr; }
	static _FORCE_INLINE_ bool on_raw(const void *p_left, const void *) { return raw_object(p_left) == nullptr; }
};

/* Containment. */

template <typename A>
struct InDictionary : BoolShape<InDictionary<A>, A, Dictionary> {
	static _FORCE_INLINE_ bool on_variants(const Variant *p_left, const Variant *p_right) { return VA<Dictionary>::get(p_right).has(*p_left); }
	static _FORCE_INLINE_ bool on_raw(const void *p_left, const void *p_right) { return static_cast<const Dictionary *>(p_right)->has(raw_to_variant<A>(p_left)); }
};

template <typename A>
struct InArray : BoolShape<InArray<A>, A, Array> {
	static _FORCE_INLINE_ bool on_variants(const Variant *p_left, const Variant *p_right) { return VA<Array>::get(p_right).find(*p_left, 0) != -1; }
	static _FORCE_INLINE_ bool on_raw(const void *p_left, const void *p_right) { return static_cast<const Array *>(p_right)->find(raw_to_variant<A>(p_left), 0) != -1; }
};

// A number converted to the element type of a numeric packed array.
template <typename E>
static _FORCE_INLINE_ E to_element(int64_t v) {
	if constexpr (std::is_floating_point_v<E>) {
		return (E)v;
	} else {
		return (E)(std::make_unsigned_t<E>)(uint64_t)v; // Keeps the low-order bits.
	}
}
template <typename E>
static _FORCE_INLINE_ E to_element(double v) {
	if constexpr (std::is_floating_point_v<E>) {
		return (E)v;
	} else {
		return to_element<E>(trunc_to_int64(v));
	}
}

// Numbers, vectors, colours and strings in the matching packed array: an exactly equal element.
template <typename A, typename E>
struct InPacked : BoolShape<InPacked<A, E>, A, Vector<E>> {
	static _FORCE_INLINE_ bool search(const A &p_value, const Vector<E> &p_array) {
		E value;
		if constexpr (std::is_same_v<A, int64_t> || std::is_same_v<A, double>) {
			value = to_element<E>(p_value);
		} else {
			value = E(p_value);
		}
		const E *w = p_array.ptr();
		const int64_t n = p_array.size();
		for (int64_t i = 0; i < n; i++) {
			if (w[i] == value) {
				return true;
			}
		}
		return false;
	}
	static _FORCE_INLINE_ bool on_variants(const Variant *p_left, const Variant *p_right) { return search(VA<A>::get(p_left), VA<Vector<E>>::get(p_right)); }
	static _FORCE_INLINE_ bool on_raw(const void *p_left, const void *p_right) { return search(*static_cast<const A *>(p_left), *static_cast<const Vector<E> *>(p_right)); }
};

// Text in text: the left text occurs in the right; an empty text is never found.
template <typename A, typename B>
struct InText : BoolShape<InText<A, B>, A, B> {
	static _FORCE_INLINE_ bool search(const String &p_needle, const String &p_haystack) {
		if (p_needle.is_empty() || p_haystack.is_empty()) {
			return false;
		}
		return p_haystack.find(p_needle, 0) != -1;
	}
	static _FORCE_INLINE_ bool on_variants(const Variant *p_left, const Variant *p_right) { return search(String(VA<A>::get(p_left)), String(VA<B>::get(p_right))); }
	static _FORCE_INLINE_ bool on_raw(const void *p_left, const void *p_right) { return search(String(*static_cast<const A *>(p_left)), String(*static_cast<const B *>(p_right))); }
};

// A property name in an object: whether the object knows a property of that name.
template <typename A>
struct InObject {
	static constexpr Variant::Type LEFT = VA<A>::TYPE;
	static constexpr Variant::Type RIGHT = Variant::OBJECT;
	static constexpr Variant::Type RET = Variant::BOOL;

	static _FORCE_INLINE_ bool has_property(const Object *p_object, const A &p_name) {
		bool valid = false;
		p_object->get(StringName(p_name), &valid);
		return valid;
	}

	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		const Object *obj = p_right.get_validated_object();
		if (!obj) {
			*r_ret = String("Invalid base object for 'in'");
			r_valid = false;
			return;
		}
		*r_ret = has_property(obj, VA<A>::get(&p_left));
		r_valid = true;
	}
	static void validated(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		const Object *obj = p_right->get_validated_object();
		if (!obj) {
			*VariantInternal::get_bool(r_ret) = false;
			ERR_FAIL_MSG("Invalid base object for 'in'.");
		}
		*VariantInternal::get_bool(r_ret) = has_property(obj, VA<A>::get(p_left));
	}
	static void ptr(const void *p_left, const void *p_right, void *r_ret) {
		// Raw pointers are taken as they are; a null object simply has no properties.
		const Object *obj = raw_object(p_right);
		*static_cast<bool *>(r_ret) = obj ? has_property(obj, *static_cast<const A *>(p_left)) : false;
	}
};

/* Formatting: a text on the left of '%'. */

template <typename S, typename B>
struct Format {
	static constexpr Variant::Type LEFT = VA<S>::TYPE;
	static constexpr Variant::Type RIGHT = VA<B>::TYPE;
	static constexpr Variant::Type RET = Variant::STRING;

	// An array supplies the values; anything else is the one value.
	static _FORCE_INLINE_ String format(const String &p_format, const Variant &p_values, bool &r_error) {
		if (p_values.get_type() == Variant::ARRAY) {
			return p_format.sprintf(*VariantInternal::get_array(&p_values), &r_error);
		}
		Array values;
		values.push_back(p_values);
		return p_format.sprintf(values, &r_error);
	}
	// Objects go through the object database, so a freed object is passed as null.
	static _FORCE_INLINE_ Variant value_of(const Variant *p_right) {
		if constexpr (std::is_same_v<B, OpObject>) {
			return Variant(p_right->get_validated_object());
		} else {
			return *p_right;
		}
	}

	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		bool error = false;
		String text = format(String(VA<S>::get(&p_left)), value_of(&p_right), error);
		*r_ret = text;
		r_valid = !error;
	}
	static void validated(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		bool error = false;
		const String fmt = String(VA<S>::get(p_left));
		String text = format(fmt, value_of(p_right), error);
		if (error) {
			*VariantInternal::get_string(r_ret) = fmt;
			ERR_FAIL_MSG(vformat("String formatting error: %s.", text));
		}
		*VariantInternal::get_string(r_ret) = text;
	}
	static void ptr(const void *p_left, const void *p_right, void *r_ret) {
		bool error = false;
		*static_cast<String *>(r_ret) = format(String(*static_cast<const S *>(p_left)), raw_to_variant<B>(p_right), error);
	}
};

/* Registration. */

// One C++ type per Variant type, in type order.
template <typename F>
static void for_each_type(F p_func) {
	p_func.template operator()<OpNil>();
	p_func.template operator()<bool>();
	p_func.template operator()<int64_t>();
	p_func.template operator()<double>();
	p_func.template operator()<String>();
	p_func.template operator()<Vector2>();
	p_func.template operator()<Vector2i>();
	p_func.template operator()<Rect2>();
	p_func.template operator()<Rect2i>();
	p_func.template operator()<Vector3>();
	p_func.template operator()<Vector3i>();
	p_func.template operator()<Transform2D>();
	p_func.template operator()<Vector4>();
	p_func.template operator()<Vector4i>();
	p_func.template operator()<Plane>();
	p_func.template operator()<Quaternion>();
	p_func.template operator()<::AABB>();
	p_func.template operator()<Basis>();
	p_func.template operator()<Transform3D>();
	p_func.template operator()<Projection>();
	p_func.template operator()<Color>();
	p_func.template operator()<StringName>();
	p_func.template operator()<NodePath>();
	p_func.template operator()<::RID>();
	p_func.template operator()<OpObject>();
	p_func.template operator()<Callable>();
	p_func.template operator()<Signal>();
	p_func.template operator()<Dictionary>();
	p_func.template operator()<Array>();
	p_func.template operator()<PackedByteArray>();
	p_func.template operator()<PackedInt32Array>();
	p_func.template operator()<PackedInt64Array>();
	p_func.template operator()<PackedFloat32Array>();
	p_func.template operator()<PackedFloat64Array>();
	p_func.template operator()<PackedStringArray>();
	p_func.template operator()<PackedVector2Array>();
	p_func.template operator()<PackedVector3Array>();
	p_func.template operator()<PackedColorArray>();
	p_func.template operator()<PackedVector4Array>();
}

typedef Variant VO;

static void register_equality() {
	for_each_type([]<typename T>() {
		if constexpr (std::is_same_v<T, OpNil>) {
			register_op<EqConst<OpNil, OpNil, true>>(VO::OP_EQUAL);
			register_op<EqConst<OpNil, OpNil, false>>(VO::OP_NOT_EQUAL);
		} else if constexpr (std::is_same_v<T, OpObject>) {
			register_op<EqObjectObject<true>>(VO::OP_EQUAL);
			register_op<EqObjectObject<false>>(VO::OP_NOT_EQUAL);
			register_op<EqNilObject<true, true>>(VO::OP_EQUAL);
			register_op<EqNilObject<true, false>>(VO::OP_NOT_EQUAL);
			register_op<EqNilObject<false, true>>(VO::OP_EQUAL);
			register_op<EqNilObject<false, false>>(VO::OP_NOT_EQUAL);
		} else {
			register_op<Bin<bool, T, T, OpEq>>(VO::OP_EQUAL);
			register_op<Bin<bool, T, T, OpNe>>(VO::OP_NOT_EQUAL);
			register_op<EqConst<OpNil, T, false>>(VO::OP_EQUAL);
			register_op<EqConst<OpNil, T, true>>(VO::OP_NOT_EQUAL);
			register_op<EqConst<T, OpNil, false>>(VO::OP_EQUAL);
			register_op<EqConst<T, OpNil, true>>(VO::OP_NOT_EQUAL);
		}
	});
	register_op<Bin<bool, int64_t, double, OpEq>>(VO::OP_EQUAL);
	register_op<Bin<bool, double, int64_t, OpEq>>(VO::OP_EQUAL);
	register_op<Bin<bool, String, StringName, OpEq>>(VO::OP_EQUAL);
	register_op<Bin<bool, StringName, String, OpEq>>(VO::OP_EQUAL);
	register_op<Bin<bool, int64_t, double, OpNe>>(VO::OP_NOT_EQUAL);
	register_op<Bin<bool, double, int64_t, OpNe>>(VO::OP_NOT_EQUAL);
	register_op<Bin<bool, String, StringName, OpNe>>(VO::OP_NOT_EQUAL);
	register_op<Bin<bool, StringName, String, OpNe>>(VO::OP_NOT_EQUAL);
}

template <typename A, typename B>
static void register_ordering(bool p_with_equal_forms = true) {
	register_op<Bin<bool, A, B, OpLess>>(VO::OP_LESS);
	register_op<Bin<bool, A, B, OpGreater>>(VO::OP_GREATER);
	if (p_with_equal_forms) {
		register_op<Bin<bool, A, B, OpLessEq>>(VO::OP_LESS_EQUAL);
		register_op<Bin<bool, A, B, OpGreaterEq>>(VO::OP_GREATER_EQUAL);
	}
}

// The four pairs of numbers: INT with INT gives INT, any pair with a FLOAT gives FLOAT.
template <typename Op>
static void register_numbers(VO::Operator p_op) {
	register_op<Bin<int64_t, int64_t, int64_t, Op>>(p_op);
	register_op<Bin<double, int64_t, double, Op>>(p_op);
	register_op<Bin<double, double, int64_t, Op>>(p_op);
	register_op<Bin<double, double, double, Op>>(p_op);
}

template <typename... T>
struct TypeList {};

template <typename Op, typename... T>
static void register_same(VO::Operator p_op, TypeList<T...>) {
	(register_op<Bin<T, T, T, Op>>(p_op), ...);
}

typedef TypeList<Vector2, Vector2i, Vector3, Vector3i, Vector4, Vector4i> SixVectors;
typedef TypeList<Vector2, Vector2i, Vector3, Vector3i, Vector4, Vector4i, Quaternion, Color> VectorsQuatColor;

template <typename V>
using FloatOf = decltype(OpMul::to_float(std::declval<V>()));

template <typename V>
struct ScalarResult {
	typedef V type;
};
template <IntVector V>
struct ScalarResult<V> {
	typedef FloatOf<V> type;
};

template <typename... T>
static void register_scalar_products(TypeList<T...>) {
	(register_op<Bin<T, int64_t, T, OpMul>>(VO::OP_MULTIPLY), ...);
	(register_op<Bin<typename ScalarResult<T>::type, double, T, OpMul>>(VO::OP_MULTIPLY), ...);
	(register_op<Bin<T, T, int64_t, OpMul>>(VO::OP_MULTIPLY), ...);
	(register_op<Bin<typename ScalarResult<T>::type, T, double, OpMul>>(VO::OP_MULTIPLY), ...);
}

template <typename... T>
static void register_unary(TypeList<T...>) {
	(register_op<Un<T, T, OpNeg>>(VO::OP_NEGATE), ...);
	(register_op<Un<T, T, OpPos>>(VO::OP_POSITIVE), ...);
}

template <typename A, typename B>
static void register_logic_pair() {
	register_op<Logic<A, B, LOGIC_OR>>(VO::OP_OR);
	// 'and' and 'xor' leave out (Nil, Nil).
	if constexpr (!(std::is_same_v<A, OpNil> && std::is_same_v<B, OpNil>)) {
		register_op<Logic<A, B, LOGIC_AND>>(VO::OP_AND);
		register_op<Logic<A, B, LOGIC_XOR>>(VO::OP_XOR);
	}
}

// Every ordered pair of the logic types.
template <typename... T>
static void register_logic(TypeList<T...> p_types) {
	[]<typename... A>(TypeList<A...>) {
		([]<typename L>() {
			(register_logic_pair<L, T>(), ...);
		}.template operator()<A>(),
				...);
	}(p_types);
}

template <typename S>
static void register_format() {
	for_each_type([]<typename B>() {
		register_op<Format<S, B>>(VO::OP_MODULE);
	});
}

void Variant::register_operator_tables() {
	for (int op = 0; op < OP_MAX; op++) {
		for (int a = 0; a < Variant::VARIANT_MAX; a++) {
			for (int b = 0; b < Variant::VARIANT_MAX; b++) {
				operator_return_types[op][a][b] = Variant::NIL;
				operator_evaluators[op][a][b] = nullptr;
				validated_operator_evaluators[op][a][b] = nullptr;
				ptr_operator_evaluators[op][a][b] = nullptr;
			}
		}
	}

	register_equality();

	register_ordering<bool, bool>(false);
	register_ordering<int64_t, int64_t>();
	register_ordering<int64_t, double>();
	register_ordering<double, int64_t>();
	register_ordering<double, double>();
	register_ordering<String, String>();
	register_ordering<Vector2, Vector2>();
	register_ordering<Vector2i, Vector2i>();
	register_ordering<Vector3, Vector3>();
	register_ordering<Vector3i, Vector3i>();
	register_ordering<Vector4, Vector4>();
	register_ordering<Vector4i, Vector4i>();
	register_ordering<StringName, StringName>();
	register_ordering<::RID, ::RID>();
	register_ordering<Array, Array>();

	// Addition.
	register_numbers<OpAdd>(OP_ADD);
	register_same<OpAdd>(OP_ADD, VectorsQuatColor());
	register_op<Bin<String, String, String, OpAdd>>(OP_ADD);
	register_op<Bin<String, String, StringName, OpAdd>>(OP_ADD);
	register_op<Bin<String, StringName, String, OpAdd>>(OP_ADD);
	register_op<Bin<String, StringName, StringName, OpAdd>>(OP_ADD);
	register_op<Bin<Array, Array, Array, OpAdd>>(OP_ADD);
	register_same<OpAdd>(OP_ADD, TypeList<PackedByteArray, PackedInt32Array, PackedInt64Array, PackedFloat32Array, PackedFloat64Array, PackedStringArray, PackedVector2Array, PackedVector3Array, PackedColorArray, PackedVector4Array>());

	// Subtraction.
	register_numbers<OpSub>(OP_SUBTRACT);
	register_same<OpSub>(OP_SUBTRACT, VectorsQuatColor());

	// Multiplication.
	register_numbers<OpMul>(OP_MULTIPLY);
	register_scalar_products(VectorsQuatColor());
	register_op<Bin<Transform2D, Transform2D, int64_t, OpMul>>(OP_MULTIPLY);
	register_op<Bin<Transform2D, Transform2D, double, OpMul>>(OP_MULTIPLY);
	register_op<Bin<Basis, Basis, int64_t, OpMul>>(OP_MULTIPLY);
	register_op<Bin<Basis, Basis, double, OpMul>>(OP_MULTIPLY);
	register_op<Bin<Transform3D, Transform3D, int64_t, OpMul>>(OP_MULTIPLY);
	register_op<Bin<Transform3D, Transform3D, double, OpMul>>(OP_MULTIPLY);
	register_same<OpMul>(OP_MULTIPLY, TypeList<Vector2, Vector2i, Vector3, Vector3i, Vector4, Vector4i, Color, Quaternion, Transform2D, Basis, Transform3D, Projection>());
	register_op<Bin<Vector2, Transform2D, Vector2, OpMul>>(OP_MULTIPLY);
	register_op<Bin<Rect2, Transform2D, Rect2, OpMul>>(OP_MULTIPLY);
	register_op<Bin<PackedVector2Array, Transform2D, PackedVector2Array, OpMul>>(OP_MULTIPLY);
	register_op<Bin<Vector2, Vector2, Transform2D, OpMul>>(OP_MULTIPLY);
	register_op<Bin<Rect2, Rect2, Transform2D, OpMul>>(OP_MULTIPLY);
	register_op<Bin<PackedVector2Array, PackedVector2Array, Transform2D, OpMul>>(OP_MULTIPLY);
	register_op<Bin<Vector3, Transform3D, Vector3, OpMul>>(OP_MULTIPLY);
	register_op<Bin<Plane, Transform3D, Plane, OpMul>>(OP_MULTIPLY);
	register_op<Bin<::AABB, Transform3D, ::AABB, OpMul>>(OP_MULTIPLY);
	register_op<Bin<PackedVector3Array, Transform3D, PackedVector3Array, OpMul>>(OP_MULTIPLY);
	register_op<Bin<Vector3, Vector3, Transform3D, OpMul>>(OP_MULTIPLY);
	register_op<Bin<Plane, Plane, Transform3D, OpMul>>(OP_MULTIPLY);
	register_op<Bin<::AABB, ::AABB, Transform3D, OpMul>>(OP_MULTIPLY);
	register_op<Bin<PackedVector3Array, PackedVector3Array, Transform3D, OpMul>>(OP_MULTIPLY);
	register_op<Bin<Vector3, Basis, Vector3, OpMul>>(OP_MULTIPLY);
	register_op<Bin<Vector3, Quaternion, Vector3, OpMul>>(OP_MULTIPLY);
	register_op<Bin<Vector3, Vector3, Basis, OpMul>>(OP_MULTIPLY);
	register_op<Bin<Vector3, Vector3, Quaternion, OpMul>>(OP_MULTIPLY);
	register_op<Bin<Vector4, Projection, Vector4, OpMul>>(OP_MULTIPLY);
	register_op<Bin<Vector4, Vector4, Projection, OpMul>>(OP_MULTIPLY);

	// Division.
	register_numbers<OpDiv>(OP_DIVIDE);
	[]<typename... V>(TypeList<V...>) {
		(register_op<Bin<V, V, int64_t, OpDiv>>(OP_DIVIDE), ...);
		(register_op<Bin<V, V, double, OpDiv>>(OP_DIVIDE), ...);
		(register_op<Bin<V, V, V, OpDiv>>(OP_DIVIDE), ...);
	}(TypeList<Vector2, Vector3, Vector4>());
	[]<typename... V>(TypeList<V...>) {
		(register_op<Bin<V, V, int64_t, OpDiv>>(OP_DIVIDE), ...);
		(register_op<Bin<FloatOf<V>, V, double, OpDiv>>(OP_DIVIDE), ...);
		(register_op<BinReset<V, V, V, OpDiv>>(OP_DIVIDE), ...);
	}(TypeList<Vector2i, Vector3i, Vector4i>());
	[]<typename... T>(TypeList<T...>) {
		(register_op<Bin<T, T, int64_t, OpDiv>>(OP_DIVIDE), ...);
		(register_op<Bin<T, T, double, OpDiv>>(OP_DIVIDE), ...);
	}(TypeList<Transform2D, Quaternion, Basis, Transform3D, Color>());
	register_op<Bin<Color, Color, Color, OpDiv>>(OP_DIVIDE);

	// Sign.
	register_unary(TypeList<int64_t, double, Vector2, Vector2i, Vector3, Vector3i, Vector4, Vector4i, Plane, Quaternion, Color>());

	// Modulo and formatting.
	register_op<Bin<int64_t, int64_t, int64_t, OpMod>>(OP_MODULE);
	[]<typename... V>(TypeList<V...>) {
		(register_op<Bin<V, V, int64_t, OpMod>>(OP_MODULE), ...);
		(register_op<BinReset<V, V, V, OpMod>>(OP_MODULE), ...);
	}(TypeList<Vector2i, Vector3i, Vector4i>());
	register_format<String>();
	register_format<StringName>();

	// Power.
	register_op<Bin<int64_t, int64_t, int64_t, OpPow>>(OP_POWER);
	register_op<Bin<double, int64_t, double, OpPow>>(OP_POWER);
	register_op<Bin<double, double, int64_t, OpPow>>(OP_POWER);
	register_op<Bin<double, double, double, OpPow>>(OP_POWER);

	// Bits.
	register_op<Bin<int64_t, int64_t, int64_t, OpShl>>(OP_SHIFT_LEFT);
	register_op<Bin<int64_t, int64_t, int64_t, OpShr>>(OP_SHIFT_RIGHT);
	register_op<Bin<int64_t, int64_t, int64_t, OpBitAnd>>(OP_BIT_AND);
	register_op<Bin<int64_t, int64_t, int64_t, OpBitOr>>(OP_BIT_OR);
	register_op<Bin<int64_t, int64_t, int64_t, OpBitXor>>(OP_BIT_XOR);
	register_op<Un<int64_t, int64_t, OpBitNeg>>(OP_BIT_NEGATE);

	// Logic.
	register_logic(TypeList<OpNil, bool, int64_t, double, OpObject>());
	for_each_type([]<typename T>() {
		register_op<Not<T>>(OP_NOT);
	});

	// Containment.
	for_each_type([]<typename T>() {
		register_op<InDictionary<T>>(OP_IN);
		register_op<InArray<T>>(OP_IN);
	});
	[]<typename... E>(TypeList<E...>) {
		(register_op<InPacked<int64_t, E>>(OP_IN), ...);
		(register_op<InPacked<double, E>>(OP_IN), ...);
	}(TypeList<uint8_t, int32_t, int64_t, float, double>());
	[]<typename... S>(TypeList<S...>) {
		(register_op<InText<S, String>>(OP_IN), ...);
		(register_op<InText<S, StringName>>(OP_IN), ...);
		(register_op<InObject<S>>(OP_IN), ...);
		(register_op<InPacked<S, String>>(OP_IN), ...);
	}(TypeList<String, StringName>());
	register_op<InPacked<Vector2, Vector2>>(OP_IN);
	register_op<InPacked<Vector3, Vector3>>(OP_IN);
	register_op<InPacked<Vector4, Vector4>>(OP_IN);
	register_op<InPacked<Color, Color>>(OP_IN);
}

void Variant::unregister_operator_tables() {
	// The tables are static storage: nothing to free.
}

void Variant::evaluate(const Operator &p_op, const Variant &p_a, const Variant &p_b, Variant &r_ret, bool &r_valid) {
	if (unlikely((uint32_t)p_op >= (uint32_t)OP_MAX)) {
		_report_index_error(FUNCTION_STR, __FILE__, __LINE__, p_op, OP_MAX, "p_op", "Variant::OP_MAX");
		return;
	}
	const Variant::Type type_a = p_a.get_type();
	if (unlikely((uint32_t)type_a >= (uint32_t)Variant::VARIANT_MAX)) {
		_report_index_error(FUNCTION_STR, __FILE__, __LINE__, type_a, Variant::VARIANT_MAX, "type_a", "Variant::VARIANT_MAX");
		return;
	}
	const Variant::Type type_b = p_b.get_type();
	if (unlikely((uint32_t)type_b >= (uint32_t)Variant::VARIANT_MAX)) {
		_report_index_error(FUNCTION_STR, __FILE__, __LINE__, type_b, Variant::VARIANT_MAX, "type_b", "Variant::VARIANT_MAX");
		return;
	}

	VariantOperatorEvaluator ev = operator_evaluators[p_op][type_a][type_b];
	if (unlikely(!ev)) {
		r_valid = false;
		r_ret = Variant();
		return;
	}
	ev(p_a, p_b, &r_ret, r_valid);
}

// The lookups share their bound checks, in this order.
static _FORCE_INLINE_ bool lookup_in_range(const char *p_function, int p_line, Variant::Operator p_operator, Variant::Type p_type_a, Variant::Type p_type_b) {
	if (unlikely((uint32_t)p_operator >= (uint32_t)Variant::OP_MAX)) {
		_report_index_error(p_function, __FILE__, p_line, p_operator, Variant::OP_MAX, "p_operator", "Variant::OP_MAX");
		return false;
	}
	if (unlikely((uint32_t)p_type_a >= (uint32_t)Variant::VARIANT_MAX)) {
		_report_index_error(p_function, __FILE__, p_line, p_type_a, Variant::VARIANT_MAX, "p_type_a", "Variant::VARIANT_MAX");
		return false;
	}
	if (unlikely((uint32_t)p_type_b >= (uint32_t)Variant::VARIANT_MAX)) {
		_report_index_error(p_function, __FILE__, p_line, p_type_b, Variant::VARIANT_MAX, "p_type_b", "Variant::VARIANT_MAX");
		return false;
	}
	return true;
}

Variant::Type Variant::get_operator_return_type(Operator p_operator, Variant::Type p_type_a, Variant::Type p_type_b) {
	if (!lookup_in_range(FUNCTION_STR, __LINE__, p_operator, p_type_a, p_type_b)) {
		return Variant::NIL;
	}
	return operator_return_types[p_operator][p_type_a][p_type_b];
}

Variant::ValidatedOperatorEvaluator Variant::get_validated_operator_evaluator(Operator p_operator, Variant::Type p_type_a, Variant::Type p_type_b) {
	if (!lookup_in_range(FUNCTION_STR, __LINE__, p_operator, p_type_a, p_type_b)) {
		return nullptr;
	}
	return validated_operator_evaluators[p_operator][p_type_a][p_type_b];
}

Variant::PtrOperatorEvaluator Variant::get_ptr_operator_evaluator(Operator p_operator, Variant::Type p_type_a, Variant::Type p_type_b) {
	if (!lookup_in_range(FUNCTION_STR, __LINE__, p_operator, p_type_a, p_type_b)) {
		return nullptr;
	}
	return ptr_operator_evaluators[p_operator][p_type_a][p_type_b];
}

static const char *const operator_names[Variant::OP_MAX] = {
	"==",
	"!=",
	"<",
	"<=",
	">",
	">=",
	"+",
	"-",
	"*",
	"/",
	"unary-",
	"unary+",
	"%",
	"**",
	"<<",
	">>",
	"&",
	"|",
	"^",
	"~",
	"and",
	"or",
	"xor",
	"not",
	"in",
};

String Variant::get_operator_name(Operator p_op) {
	if (unlikely((uint32_t)p_op >= (uint32_t)OP_MAX)) {
		_report_index_error(FUNCTION_STR, __FILE__, __LINE__, p_op, OP_MAX, "p_op", "OP_MAX");
		return String();
	}
	return String(operator_names[p_op]);
}

bool Variant::in(const Variant &p_value, bool *r_valid) const {
	bool valid = false;
	Variant ret;
	evaluate(OP_IN, p_value, *this, ret, valid);
	if (r_valid) {
		*r_valid = valid;
	}
	if (!valid) {
		return false;
	}
	if (unlikely(ret.get_type() != Variant::BOOL)) {
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"ret.type != BOOL\" is true. Returning: false");
		return false;
	}
	return *VariantInternal::get_bool(&ret);
}

bool Variant::booleanize() const {
	return !is_zero();
}
