#include "core/variant/variant_setget.h"

#include "core/object/object.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"

// Named members of the value types. Each member is described once by a small struct
// (its base type, its member type and how to read and write it); the six accessors of
// the member are generated from that description by the access family of its type.

static LocalVector<StringName> member_names[Variant::VARIANT_MAX];
static LocalVector<VariantMemberAccessors> member_accessors[Variant::VARIANT_MAX];

/* Access families */

// Any struct-typed member (Vector2, Basis, ...): only a value of exactly that type is taken.
template <typename D, typename M = typename D::Member>
struct MemberAccess {
	using B = typename D::Base;
	static constexpr Variant::Type TYPE = VariantPayload<M>::TYPE;

	static void setter(Variant *p_base, const Variant *p_value, bool &r_valid) {
		if (VariantInternal::get_type(p_value) == TYPE) {
			D::set(*VariantPayload<B>::ptr(p_base), *VariantPayload<M>::ptr(p_value));
			r_valid = true;
		} else {
			r_valid = false;
		}
	}
	static void getter(const Variant *p_base, Variant *r_member) {
		setget_write_result<M>(r_member, D::get(*VariantPayload<B>::ptr(p_base)));
	}
	static void validated_setter(Variant *p_base, const Variant *p_value) {
		D::set(*VariantPayload<B>::ptr(p_base), *VariantPayload<M>::ptr(p_value));
	}
	static void validated_getter(const Variant *p_base, Variant *r_member) {
		*VariantPayload<M>::ptr(r_member) = D::get(*VariantPayload<B>::ptr(p_base));
	}
	static void ptr_setter(void *p_base, const void *p_value) {
		D::set(*reinterpret_cast<B *>(p_base), *reinterpret_cast<const M *>(p_value));
	}
	static void ptr_getter(const void *p_base, void *r_member) {
		*reinterpret_cast<M *>(r_member) = D::get(*reinterpret_cast<const B *>(p_base));
	}
};

// 32-bit float members: ints are taken too; raw values travel as double.
template <typename D>
struct MemberAccess<D, float> {
	using B = typename D::Base;
	static constexpr Variant::Type TYPE = Variant::FLOAT;

	static void setter(Variant *p_base, const Variant *p_value, bool &r_valid) {
		switch (VariantInternal::get_type(p_value)) {
			case Variant::FLOAT:
				D::set(*VariantPayload<B>::ptr(p_base), (float)*VariantInternal::get_float(p_value));
				r_valid = true;
				break;
			case Variant::INT:
				D::set(*VariantPayload<B>::ptr(p_base), (float)*VariantInternal::get_int(p_value));
				r_valid = true;
				break;
			default:
				r_valid = false;
		}
	}
	static void getter(const Variant *p_base, Variant *r_member) {
		setget_write_result_float(r_member, D::get(*VariantPayload<B>::ptr(p_base)));
	}
	static void validated_setter(Variant *p_base, const Variant *p_value) {
		D::set(*VariantPayload<B>::ptr(p_base), (float)*VariantInternal::get_float(p_value));
	}
	static void validated_getter(const Variant *p_base, Variant *r_member) {
		*VariantInternal::get_float(r_member) = D::get(*VariantPayload<B>::ptr(p_base));
	}
	static void ptr_setter(void *p_base, const void *p_value) {
		D::set(*reinterpret_cast<B *>(p_base), (float)*reinterpret_cast<const double *>(p_value));
	}
	static void ptr_getter(const void *p_base, void *r_member) {
		*reinterpret_cast<double *>(r_member) = D::get(*reinterpret_cast<const B *>(p_base));
	}
};

// 32-bit integer members: floats are taken too (truncated); raw values travel as int64_t.
template <typename D>
struct MemberAccess<D, int32_t> {
	using B = typename D::Base;
	static constexpr Variant::Type TYPE = Variant::INT;

	static void setter(Variant *p_base, const Variant *p_value, bool &r_valid) {
		switch (VariantInternal::get_type(p_value)) {
			case Variant::INT:
				D::set(*VariantPayload<B>::ptr(p_base), (int32_t)(uint32_t)*VariantInternal::get_int(p_value));
				r_valid = true;
				break;
			case Variant::FLOAT:
				D::set(*VariantPayload<B>::ptr(p_base), setget_double_to_int32(*VariantInternal::get_float(p_value)));
				r_valid = true;
				break;
			default:
				r_valid = false;
		}
	}
	static void getter(const Variant *p_base, Variant *r_member) {
		setget_write_result_int(r_member, D::get(*VariantPayload<B>::ptr(p_base)));
	}
	static void validated_setter(Variant *p_base, const Variant *p_value) {
		D::set(*VariantPayload<B>::ptr(p_base), (int32_t)(uint32_t)*VariantInternal::get_int(p_value));
	}
	static void validated_getter(const Variant *p_base, Variant *r_member) {
		*VariantInternal::get_int(r_member) = D::get(*VariantPayload<B>::ptr(p_base));
	}
	static void ptr_setter(void *p_base, const void *p_value) {
		D::set(*reinterpret_cast<B *>(p_base), (int32_t)(uint32_t)*reinterpret_cast<const int64_t *>(p_value));
	}
	static void ptr_getter(const void *p_base, void *r_member) {
		*reinterpret_cast<int64_t *>(r_member) = D::get(*reinterpret_cast<const B *>(p_base));
	}
};

/* Member descriptions */

#define SETGET_MEMBER(m_base, m_name, m_member_type, m_get, m_set)          \
	struct Member_##m_base##_##m_name {                                      \
		using Base = m_base;                                                 \
		using Member = m_member_type;                                        \
		static _FORCE_INLINE_ m_member_type get(const m_base &b) { m_get; }  \
		static _FORCE_INLINE_ void set(m_base &b, const m_member_type &v) { m_set; } \
	};

#define SETGET_FIELD(m_base, m_name, m_member_type, m_field) \
	SETGET_MEMBER(m_base, m_name, m_member_type, return b.m_field, b.m_field = v)

SETGET_FIELD(Vector2, x, float, x)
SETGET_FIELD(Vector2, y, float, y)
SETGET_FIELD(Vector2i, x, int32_t, x)
SETGET_FIELD(Vector2i, y, int32_t, y)
SETGET_FIELD(Vector3, x, float, x)
SETGET_FIELD(Vector3, y, float, y)
SETGET_FIELD(Vector3, z, float, z)
SETGET_FIELD(Vector3i, x, int32_t, x)
SETGET_FIELD(Vector3i, y, int32_t, y)
SETGET_FIELD(Vector3i, z, int32_t, z)
SETGET_FIELD(Vector4, x, float, x)
SETGET_FIELD(Vector4, y, float, y)
SETGET_FIELD(Vector4, z, float, z)
SETGET_FIELD(Vector4, w, float, w)
SETGET_FIELD(Vector4i, x, int32_t, x)
SETGET_FIELD(Vector4i, y, int32_t, y)
SETGET_FIELD(Vector4i, z, int32_t, z)
SETGET_FIELD(Vector4i, w, int32_t, w)

// "end" is derived: writing it moves the far corner and keeps the position.
SETGET_FIELD(Rect2, position, Vector2, position)
SETGET_FIELD(Rect2, size, Vector2, size)
SETGET_MEMBER(Rect2, end, Vector2, return b.position + b.size, b.size = v - b.position)
SETGET_FIELD(Rect2i, position, Vector2i, position)
SETGET_FIELD(Rect2i, size, Vector2i, size)
SETGET_MEMBER(Rect2i, end, Vector2i, return b.position + b.size, b.size = v - b.position)
SETGET_FIELD(AABB, position, Vector3, position)
SETGET_FIELD(AABB, size, Vector3, size)
SETGET_MEMBER(AABB, end, Vector3, return b.position + b.size, b.size = v - b.position)

SETGET_FIELD(Transform2D, x, Vector2, columns[0])
SETGET_FIELD(Transform2D, y, Vector2, columns[1])
SETGET_FIELD(Transform2D, origin, Vector2, columns[2])

SETGET_FIELD(Plane, x, float, normal.x)
SETGET_FIELD(Plane, y, float, normal.y)
SETGET_FIELD(Plane, z, float, normal.z)
SETGET_FIELD(Plane, d, float, d)
SETGET_FIELD(Plane, normal, Vector3, normal)

SETGET_FIELD(Quaternion, x, float, x)
SETGET_FIELD(Quaternion, y, float, y)
SETGET_FIELD(Quaternion, z, float, z)
SETGET_FIELD(Quaternion, w, float, w)

// A Basis stores rows; its members are the columns.
SETGET_MEMBER(Basis, x, Vector3, return b.get_column(0), b.set_column(0, v))
SETGET_MEMBER(Basis, y, Vector3, return b.get_column(1), b.set_column(1, v))
SETGET_MEMBER(Basis, z, Vector3, return b.get_column(2), b.set_column(2, v))

SETGET_FIELD(Transform3D, basis, Basis, basis)
SETGET_FIELD(Transform3D, origin, Vector3, origin)

SETGET_FIELD(Projection, x, Vector4, columns[0])
SETGET_FIELD(Projection, y, Vector4, columns[1])
SETGET_FIELD(Projection, z, Vector4, columns[2])
SETGET_FIELD(Projection, w, Vector4, columns[3])

// 8-bit channel views of a color: rounded half away from zero and clamped to 0..255.
static _FORCE_INLINE_ int32_t _channel_to_8bit(float p_channel) {
	const float scaled = std::round(p_channel * 255.0f);
	if (!(scaled > 0.0f)) { // Also a NaN channel.
		return 0;
	}
	return scaled > 255.0f ? 255 : (int32_t)scaled;
}

static _FORCE_INLINE_ float _8bit_to_channel(int32_t p_value) {
	return CLAMP(p_value, 0, 255) / 255.0f;
}

SETGET_FIELD(Color, r, float, r)
SETGET_FIELD(Color, g, float, g)
SETGET_FIELD(Color, b, float, b)
SETGET_FIELD(Color, a, float, a)
SETGET_MEMBER(Color, r8, int32_t, return _channel_to_8bit(b.r), b.r = _8bit_to_channel(v))
SETGET_MEMBER(Color, g8, int32_t, return _channel_to_8bit(b.g), b.g = _8bit_to_channel(v))
SETGET_MEMBER(Color, b8, int32_t, return _channel_to_8bit(b.b), b.b = _8bit_to_channel(v))
SETGET_MEMBER(Color, a8, int32_t, return _channel_to_8bit(b.a), b.a = _8bit_to_channel(v))
SETGET_MEMBER(Color, h, float, return b.get_h(), b.set_hsv(v, b.get_s(), b.get_v(), b.a))
SETGET_MEMBER(Color, s, float, return b.get_s(), b.set_hsv(b.get_h(), v, b.get_v(), b.a))
SETGET_MEMBER(Color, v, float, return b.get_v(), b.set_hsv(b.get_h(), b.get_s(), v, b.a))
SETGET_MEMBER(Color, ok_hsl_h, float, return b.get_ok_hsl_h(), b.set_ok_hsl(v, b.get_ok_hsl_s(), b.get_ok_hsl_l(), b.a))
SETGET_MEMBER(Color, ok_hsl_s, float, return b.get_ok_hsl_s(), b.set_ok_hsl(b.get_ok_hsl_h(), v, b.get_ok_hsl_l(), b.a))
SETGET_MEMBER(Color, ok_hsl_l, float, return b.get_ok_hsl_l(), b.set_ok_hsl(b.get_ok_hsl_h(), b.get_ok_hsl_s(), v, b.a))

#undef SETGET_FIELD
#undef SETGET_MEMBER

/* Registration */

template <typename D>
static void register_member(const char *p_name) {
	using A = MemberAccess<D>;
	VariantMemberAccessors record;
	record.setter = A::setter;
	record.getter = A::getter;
	record.validated_setter = A::validated_setter;
	record.validated_getter = A::validated_getter;
	record.ptr_setter = A::ptr_setter;
	record.ptr_getter = A::ptr_getter;
	record.member_type = A::TYPE;

	const Variant::Type base_type = VariantPayload<typename D::Base>::TYPE;
	member_accessors[base_type].push_back(record);
	member_names[base_type].push_back(StringName(p_name));
}

#define REGISTER_MEMBER(m_base, m_name) register_member<Member_##m_base##_##m_name>(#m_name)

void register_member_table() {
	// Starting from empty lists keeps a repeated start-up from listing members twice.
	clear_member_tables();

	REGISTER_MEMBER(Vector2, x);
	REGISTER_MEMBER(Vector2, y);
	REGISTER_MEMBER(Vector2i, x);
	REGISTER_MEMBER(Vector2i, y);
	REGISTER_MEMBER(Vector3, x);
	REGISTER_MEMBER(Vector3, y);
	REGISTER_MEMBER(Vector3, z);
	REGISTER_MEMBER(Vector3i, x);
	REGISTER_MEMBER(Vector3i, y);
	REGISTER_MEMBER(Vector3i, z);
	REGISTER_MEMBER(Vector4, x);
	REGISTER_MEMBER(Vector4, y);
	REGISTER_MEMBER(Vector4, z);
	REGISTER_MEMBER(Vector4, w);
	REGISTER_MEMBER(Vector4i, x);
	REGISTER_MEMBER(Vector4i, y);
	REGISTER_MEMBER(Vector4i, z);
	REGISTER_MEMBER(Vector4i, w);

	REGISTER_MEMBER(Rect2, position);
	REGISTER_MEMBER(Rect2, size);
	REGISTER_MEMBER(Rect2, end);
	REGISTER_MEMBER(Rect2i, position);
	REGISTER_MEMBER(Rect2i, size);
	REGISTER_MEMBER(Rect2i, end);
	REGISTER_MEMBER(AABB, position);
	REGISTER_MEMBER(AABB, size);
	REGISTER_MEMBER(AABB, end);

	REGISTER_MEMBER(Transform2D, x);
	REGISTER_MEMBER(Transform2D, y);
	REGISTER_MEMBER(Transform2D, origin);

	REGISTER_MEMBER(Plane, x);
	REGISTER_MEMBER(Plane, y);
	REGISTER_MEMBER(Plane, z);
	REGISTER_MEMBER(Plane, d);
	REGISTER_MEMBER(Plane, normal);

	REGISTER_MEMBER(Quaternion, x);
	REGISTER_MEMBER(Quaternion, y);
	REGISTER_MEMBER(Quaternion, z);
	REGISTER_MEMBER(Quaternion, w);

	REGISTER_MEMBER(Basis, x);
	REGISTER_MEMBER(Basis, y);
	REGISTER_MEMBER(Basis, z);

	REGISTER_MEMBER(Transform3D, basis);
	REGISTER_MEMBER(Transform3D, origin);

	REGISTER_MEMBER(Projection, x);
	REGISTER_MEMBER(Projection, y);
	REGISTER_MEMBER(Projection, z);
	REGISTER_MEMBER(Projection, w);

	REGISTER_MEMBER(Color, r);
	REGISTER_MEMBER(Color, g);
	REGISTER_MEMBER(Color, b);
	REGISTER_MEMBER(Color, a);
	REGISTER_MEMBER(Color, r8);
	REGISTER_MEMBER(Color, g8);
	REGISTER_MEMBER(Color, b8);
	REGISTER_MEMBER(Color, a8);
	REGISTER_MEMBER(Color, h);
	REGISTER_MEMBER(Color, s);
	REGISTER_MEMBER(Color, v);
	REGISTER_MEMBER(Color, ok_hsl_h);
	REGISTER_MEMBER(Color, ok_hsl_s);
	REGISTER_MEMBER(Color, ok_hsl_l);
}

#undef REGISTER_MEMBER

void register_setget_tables() {
	register_member_table();
	register_indexed_table();
	register_keyed_table();
}

void clear_member_tables() {
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		member_names[i].clear();
		member_accessors[i].clear();
	}
}

/* Lookups */

// Index of the member in its type's lists, -1 when absent; names compare by identity.
static _FORCE_INLINE_ int _find_member(Variant::Type p_type, const StringName &p_member) {
	const LocalVector<StringName> &names = member_names[p_type];
	for (uint32_t i = 0; i < names.size(); i++) {
		if (names[i] == p_member) {
			return (int)i;
		}
	}
	return -1;
}

static _FORCE_INLINE_ const VariantMemberAccessors *_get_member(Variant::Type p_type, const StringName &p_member) {
	const int index = _find_member(p_type, p_member);
	return index < 0 ? nullptr : &member_accessors[p_type][index];
}

bool Variant::has_member(Variant::Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return _find_member(p_type, p_member) >= 0;
}

Variant::Type Variant::get_member_type(Variant::Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::VARIANT_MAX);
	const VariantMemberAccessors *member = _get_member(p_type, p_member);
	return member ? member->member_type : Variant::NIL;
}

int Variant::get_member_count(Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	return (int)member_names[p_type].size();
}

template <typename TList>
void Variant::get_member_list(Type p_type, TList *r_members) {
	// Callers pass valid types; a bad one is reported rather than read out of bounds.
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	for (const StringName &name : member_names[p_type]) {
		r_members->push_back(name);
	}
}

template void Variant::get_member_list<List<StringName>>(Type p_type, List<StringName> *r_members);

Variant::ValidatedSetter Variant::get_member_validated_setter(Variant::Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const VariantMemberAccessors *member = _get_member(p_type, p_member);
	return member ? member->validated_setter : nullptr;
}

Variant::ValidatedGetter Variant::get_member_validated_getter(Variant::Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const VariantMemberAccessors *member = _get_member(p_type, p_member);
	return member ? member->validated_getter : nullptr;
}

Variant::PTRSetter Variant::get_member_ptr_setter(Variant::Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const VariantMemberAccessors *member = _get_member(p_type, p_member);
	return member ? member->ptr_setter : nullptr;
}

Variant::PTRGetter Variant::get_member_ptr_getter(Variant::Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const VariantMemberAccessors *member = _get_member(p_type, p_member);
	return member ? member->ptr_getter : nullptr;
}

/* Access by name on a value */

void Variant::set_named(const StringName &p_member, const Variant &p_value, bool &r_valid) {
	if (!member_names[type].is_empty()) {
		// A type with members tries nothing else.
		const VariantMemberAccessors *member = _get_member(type, p_member);
		if (member) {
			member->setter(this, &p_value, r_valid);
		} else {
			r_valid = false;
		}
		return;
	}

	switch (type) {
		case OBJECT: {
			Object *obj = get_validated_object();
			if (obj) {
				obj->set(p_member, p_value, &r_valid);
			} else {
				r_valid = false;
			}
		} break;
		case DICTIONARY:
			r_valid = VariantInternal::get_dictionary(this)->set(Variant(p_member), p_value);
			break;
		default:
			r_valid = false;
	}
}

Variant Variant::get_named(const StringName &p_member, bool &r_valid) const {
	const VariantMemberAccessors *member = _get_member(type, p_member);
	if (member) {
		Variant ret;
		member->getter(this, &ret);
		r_valid = true;
		return ret;
	}

	switch (type) {
		case OBJECT: {
			Object *obj = get_validated_object();
			if (!obj) {
				r_valid = false;
				return "Instance base is null.";
			}
			return obj->get(p_member, &r_valid);
		}
		case DICTIONARY: {
			const Variant *value = VariantInternal::get_dictionary(this)->getptr(Variant(p_member));
			if (value) {
				r_valid = true;
				return *value;
			}
			r_valid = false;
			return Variant();
		}
		default:
			if (has_builtin_method(type, p_member)) {
				r_valid = true;
				return Callable::create(*this, p_member);
			}
			r_valid = false;
			return Variant();
	}
}
