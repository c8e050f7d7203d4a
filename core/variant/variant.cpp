#include "core/variant/variant.h"

#include "core/io/ip_address.h"
#include "core/io/resource.h"

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/templates/hashfuncs.h"

#include <cmath>
#include <mutex>

/* Pools */

PagedAllocator<Variant::Pools::BucketSmall, true> &Variant::Pools::bucket_small() {
	static PagedAllocator<BucketSmall, true> pool(4096);
	return pool;
}

PagedAllocator<Variant::Pools::BucketMedium, true> &Variant::Pools::bucket_medium() {
	static PagedAllocator<BucketMedium, true> pool(4096);
	return pool;
}

PagedAllocator<Variant::Pools::BucketLarge, true> &Variant::Pools::bucket_large() {
	static PagedAllocator<BucketLarge, true> pool(4096);
	return pool;
}

namespace {
// Sets the pools up during static initialisation, so their exit handlers are in place
// before any value can use them.
struct VariantPoolsInit {
	VariantPoolsInit() {
		Variant::Pools::bucket_small();
		Variant::Pools::bucket_medium();
		Variant::Pools::bucket_large();
	}
};
const VariantPoolsInit variant_pools_init;
} // namespace

/* Release table */

const bool Variant::needs_release_table[Variant::VARIANT_MAX] = {
	false, // NIL
	false, // BOOL
	false, // INT
	false, // FLOAT
	true, // STRING
	false, // VECTOR2
	false, // VECTOR2I
	false, // RECT2
	false, // RECT2I
	false, // VECTOR3
	false, // VECTOR3I
	true, // TRANSFORM2D
	false, // VECTOR4
	false, // VECTOR4I
	false, // PLANE
	false, // QUATERNION
	true, // AABB
	true, // BASIS
	true, // TRANSFORM3D
	true, // PROJECTION
	false, // COLOR
	true, // STRING_NAME
	true, // NODE_PATH
	false, // RID
	true, // OBJECT
	true, // CALLABLE
	true, // SIGNAL
	true, // DICTIONARY
	true, // ARRAY
	true, // PACKED_BYTE_ARRAY
	true, // PACKED_INT32_ARRAY
	true, // PACKED_INT64_ARRAY
	true, // PACKED_FLOAT32_ARRAY
	true, // PACKED_FLOAT64_ARRAY
	true, // PACKED_STRING_ARRAY
	true, // PACKED_VECTOR2_ARRAY
	true, // PACKED_VECTOR3_ARRAY
	true, // PACKED_COLOR_ARRAY
	true, // PACKED_VECTOR4_ARRAY
};

/* Type names */

static const char *const variant_type_names[Variant::VARIANT_MAX] = {
	"Nil",
	"bool",
	"int",
	"float",
	"String",
	"Vector2",
	"Vector2i",
	"Rect2",
	"Rect2i",
	"Vector3",
	"Vector3i",
	"Transform2D",
	"Vector4",
	"Vector4i",
	"Plane",
	"Quaternion",
	"AABB",
	"Basis",
	"Transform3D",
	"Projection",
	"Color",
	"StringName",
	"NodePath",
	"RID",
	"Object",
	"Callable",
	"Signal",
	"Dictionary",
	"Array",
	"PackedByteArray",
	"PackedInt32Array",
	"PackedInt64Array",
	"PackedFloat32Array",
	"PackedFloat64Array",
	"PackedStringArray",
	"PackedVector2Array",
	"PackedVector3Array",
	"PackedColorArray",
	"PackedVector4Array",
};

String Variant::get_type_name(Variant::Type p_type) {
	if ((uint32_t)p_type >= (uint32_t)VARIANT_MAX) {
		return String();
	}
	return variant_type_names[p_type];
}

Variant::Type Variant::get_type_by_name(const String &p_type_name) {
	// Filled once; the call_once guard makes a concurrent first lookup safe.
	static HashMap<String, Type> type_names;
	static std::once_flag filled;
	std::call_once(filled, []() {
		for (int i = 0; i < VARIANT_MAX; i++) {
			type_names[String(variant_type_names[i])] = (Type)i;
		}
	});
	const Type *found = type_names.getptr(p_type_name);
	if (found) {
		return *found;
	}
	return VARIANT_MAX;
}

/* Convertibility */

bool Variant::can_convert(Variant::Type p_type_from, Variant::Type p_type_to) {
	if (p_type_from == p_type_to || p_type_to == NIL) {
		return true;
	}
	if (p_type_from == NIL) {
		return p_type_to == OBJECT;
	}

	const Type *valid_types = nullptr;
	const Type *invalid_types = nullptr;

	switch (p_type_to) {
		case BOOL: {
			static const Type valid[] = { INT, FLOAT, STRING, NIL };
			valid_types = valid;
		} break;
		case INT: {
			static const Type valid[] = { BOOL, FLOAT, STRING, NIL };
			valid_types = valid;
		} break;
		case FLOAT: {
			static const Type valid[] = { BOOL, INT, STRING, NIL };
			valid_types = valid;
		} break;
		case STRING: {
			static const Type invalid[] = { OBJECT, NIL };
			invalid_types = invalid;
		} break;
		case VECTOR2: {
			static const Type valid[] = { VECTOR2I, NIL };
			valid_types = valid;
		} break;
		case VECTOR2I: {
			static const Type valid[] = { VECTOR2, NIL };
			valid_types = valid;
		} break;
		case RECT2: {
			static const Type valid[] = { RECT2I, NIL };
			valid_types = valid;
		} break;
		case RECT2I: {
			static const Type valid[] = { RECT2, NIL };
			valid_types = valid;
		} break;
		case VECTOR3: {
			static const Type valid[] = { VECTOR3I, NIL };
			valid_types = valid;
		} break;
		case VECTOR3I: {
			static const Type valid[] = { VECTOR3, NIL };
			valid_types = valid;
		} break;
		case TRANSFORM2D: {
			static const Type valid[] = { TRANSFORM3D, NIL };
			valid_types = valid;
		} break;
		case VECTOR4: {
			static const Type valid[] = { VECTOR4I, NIL };
			valid_types = valid;
		} break;
		case VECTOR4I: {
			static const Type valid[] = { VECTOR4, NIL };
			valid_types = valid;
		} break;
		case QUATERNION: {
			static const Type valid[] = { BASIS, NIL };
			valid_types = valid;
		} break;
		case BASIS: {
			static const Type valid[] = { QUATERNION, NIL };
			valid_types = valid;
		} break;
		case TRANSFORM3D: {
			static const Type valid[] = { TRANSFORM2D, QUATERNION, BASIS, PROJECTION, NIL };
			valid_types = valid;
		} break;
		case PROJECTION: {
			static const Type valid[] = { TRANSFORM3D, NIL };
			valid_types = valid;
		} break;
		case COLOR: {
			static const Type valid[] = { STRING, INT, NIL };
			valid_types = valid;
		} break;
		case STRING_NAME:
		case NODE_PATH: {
			static const Type valid[] = { STRING, NIL };
			valid_types = valid;
		} break;
		case RID: {
			static const Type valid[] = { OBJECT, NIL };
			valid_types = valid;
		} break;
		case OBJECT: {
			static const Type valid[] = { NIL };
			valid_types = valid;
		} break;
		case ARRAY: {
			static const Type valid[] = {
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
				NIL
			};
			valid_types = valid;
		} break;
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
			static const Type valid[] = { ARRAY, NIL };
			valid_types = valid;
		} break;
		default: {
		}
	}

	if (valid_types) {
		for (int i = 0; valid_types[i] != NIL; i++) {
			if (p_type_from == valid_types[i]) {
				return true;
			}
		}
	} else if (invalid_types) {
		for (int i = 0; invalid_types[i] != NIL; i++) {
			if (p_type_from == invalid_types[i]) {
				return false;
			}
		}
		return true;
	}
	return false;
}

bool Variant::can_convert_strict(Variant::Type p_type_from, Variant::Type p_type_to) {
	if (p_type_from == p_type_to || p_type_to == NIL) {
		return true;
	}
	if (p_type_from == NIL) {
		return p_type_to == OBJECT;
	}

	switch (p_type_to) {
		case BOOL:
			return p_type_from == INT || p_type_from == FLOAT;
		case INT:
			return p_type_from == BOOL || p_type_from == FLOAT;
		case FLOAT:
			return p_type_from == BOOL || p_type_from == INT;
		case STRING:
			return p_type_from == NODE_PATH || p_type_from == STRING_NAME;
		default:
			// The other targets accept the same sources in both tables.
			if (p_type_to == OBJECT || (uint32_t)p_type_to >= (uint32_t)VARIANT_MAX) {
				return false;
			}
			return can_convert(p_type_from, p_type_to);
	}
}

/* Queries */

bool Variant::is_type_shared(Variant::Type p_type) {
	switch (p_type) {
		case OBJECT:
		case ARRAY:
		case DICTIONARY:
			return true;
		default: {
		}
	}
	return false;
}

bool Variant::is_shared() const {
	return is_type_shared(type);
}

bool Variant::is_read_only() const {
	switch (type) {
		case ARRAY:
			return _as<Array>().is_read_only();
		case DICTIONARY:
			return _as<Dictionary>().is_read_only();
		default:
			return false;
	}
}

bool Variant::is_null() const {
	if (type == OBJECT && _get_obj().obj) {
		return false;
	}
	return true;
}

bool Variant::is_ref_counted() const {
	return type == OBJECT && _get_obj().id.is_ref_counted();
}

static bool _is_identity(const Transform2D &p_t) {
	return p_t.columns[0] == Vector2(1, 0) && p_t.columns[1] == Vector2(0, 1) && p_t.columns[2] == Vector2();
}

static bool _is_identity(const Basis &p_b) {
	return p_b.rows[0] == Vector3(1, 0, 0) && p_b.rows[1] == Vector3(0, 1, 0) && p_b.rows[2] == Vector3(0, 0, 1);
}

static bool _is_identity(const Projection &p_p) {
	for (int c = 0; c < 4; c++) {
		for (int r = 0; r < 4; r++) {
			if (p_p.columns[c][r] != (c == r ? 1.0f : 0.0f)) {
				return false;
			}
		}
	}
	return true;
}

bool Variant::is_zero() const {
	switch (type) {
		case NIL:
			return true;
		case BOOL:
			return !_data._bool;
		case INT:
			return _data._int == 0;
		case FLOAT:
			return _data._float == 0;
		case STRING:
			return _as<String>().is_empty();
		case VECTOR2:
			return _as<Vector2>() == Vector2();
		case VECTOR2I:
			return _as<Vector2i>() == Vector2i();
		case RECT2:
			return _as<Rect2>() == Rect2();
		case RECT2I:
			return _as<Rect2i>() == Rect2i();
		case VECTOR3:
			return _as<Vector3>() == Vector3();
		case VECTOR3I:
			return _as<Vector3i>() == Vector3i();
		case VECTOR4:
			return _as<Vector4>() == Vector4();
		case VECTOR4I:
			return _as<Vector4i>() == Vector4i();
		case PLANE:
			return _as<Plane>() == Plane();
		case COLOR:
			return _as<Color>() == Color(0, 0, 0, 1);
		case QUATERNION:
			return _as<Quaternion>() == Quaternion(0, 0, 0, 1);
		case TRANSFORM2D:
			return _is_identity(*_data._transform2d);
		case AABB:
			return *_data._aabb == ::AABB();
		case BASIS:
			return _is_identity(*_data._basis);
		case TRANSFORM3D:
			return _is_identity(_data._transform3d->basis) && _data._transform3d->origin == Vector3();
		case PROJECTION:
			return _is_identity(*_data._projection);
		case STRING_NAME:
			return _as<StringName>().is_empty();
		case NODE_PATH:
			return _as<NodePath>().is_empty();
		case RID:
			return _as<::RID>().get_id() == 0;
		case OBJECT:
			return get_validated_object() == nullptr;
		case CALLABLE:
			return _as<Callable>().is_null();
		case SIGNAL: {
			const Signal &s = _as<Signal>();
			return s.get_name().is_empty() && s.get_object_id().is_null();
		}
		case DICTIONARY:
			return _as<Dictionary>().is_empty();
		case ARRAY:
			return _as<Array>().is_empty();
		case PACKED_BYTE_ARRAY:
			return PackedArrayRef<uint8_t>::get_array(_data.packed_array).size() == 0;
		case PACKED_INT32_ARRAY:
			return PackedArrayRef<int32_t>::get_array(_data.packed_array).size() == 0;
		case PACKED_INT64_ARRAY:
			return PackedArrayRef<int64_t>::get_array(_data.packed_array).size() == 0;
		case PACKED_FLOAT32_ARRAY:
			return PackedArrayRef<float>::get_array(_data.packed_array).size() == 0;
		case PACKED_FLOAT64_ARRAY:
			return PackedArrayRef<double>::get_array(_data.packed_array).size() == 0;
		case PACKED_STRING_ARRAY:
			return PackedArrayRef<String>::get_array(_data.packed_array).size() == 0;
		case PACKED_VECTOR2_ARRAY:
			return PackedArrayRef<Vector2>::get_array(_data.packed_array).size() == 0;
		case PACKED_VECTOR3_ARRAY:
			return PackedArrayRef<Vector3>::get_array(_data.packed_array).size() == 0;
		case PACKED_COLOR_ARRAY:
			return PackedArrayRef<Color>::get_array(_data.packed_array).size() == 0;
		case PACKED_VECTOR4_ARRAY:
			return PackedArrayRef<Vector4>::get_array(_data.packed_array).size() == 0;
		default: {
		}
	}
	return false;
}

bool Variant::is_one() const {
	switch (type) {
		case NIL:
			return true;
		case BOOL:
			return _data._bool;
		case INT:
			return _data._int == 1;
		case FLOAT:
			return _data._float == 1;
		case VECTOR2:
			return _as<Vector2>() == Vector2(1, 1);
		case VECTOR2I:
			return _as<Vector2i>() == Vector2i(1, 1);
		case RECT2:
			return _as<Rect2>() == Rect2(1, 1, 1, 1);
		case RECT2I:
			return _as<Rect2i>() == Rect2i(1, 1, 1, 1);
		case VECTOR3:
			return _as<Vector3>() == Vector3(1, 1, 1);
		case VECTOR3I:
			return _as<Vector3i>() == Vector3i(1, 1, 1);
		case VECTOR4:
			return _as<Vector4>() == Vector4(1, 1, 1, 1);
		case VECTOR4I:
			return _as<Vector4i>() == Vector4i(1, 1, 1, 1);
		case PLANE:
			return _as<Plane>() == Plane(1, 1, 1, 1);
		case COLOR:
			return _as<Color>() == Color(1, 1, 1, 1);
		default:
			// Types without a value of ones: the opposite of the zero test (true above 38).
			return !is_zero();
	}
}

/* Objects */

// A null identifier names no object: it is not looked up (the lookup would report an
// out-of-range slot while the object database is still empty).
Object *Variant::get_validated_object() const {
	if (type == OBJECT && _get_obj().id.is_valid()) {
		return ObjectDB::get_instance(_get_obj().id);
	}
	return nullptr;
}

Object *Variant::get_validated_object_with_check(bool &r_previously_freed) const {
	if (type == OBJECT) {
		Object *instance = _get_obj().id.is_valid() ? ObjectDB::get_instance(_get_obj().id) : nullptr;
		r_previously_freed = !instance && _get_obj().id != ObjectID();
		return instance;
	}
	r_previously_freed = false;
	return nullptr;
}

void Variant::_object_release() {
	ObjectPayload &payload = _get_obj();
	if (payload.id.is_ref_counted() && payload.obj) {
		RefCounted *ref_counted = static_cast<RefCounted *>(payload.obj);
		if (ref_counted->unreference()) {
			memdelete(ref_counted);
		}
	}
	payload.obj = nullptr;
	payload.id = ObjectID();
}

void Variant::_object_assign(const Object *p_object) {
	ObjectPayload &payload = _get_obj();
	if (payload.obj == p_object) {
		return;
	}

	ObjectPayload old = payload;

	if (p_object) {
		Object *object = const_cast<Object *>(p_object);
		payload.id = object->get_instance_id();
		payload.obj = object;
		if (object->is_ref_counted()) {
			RefCounted *ref_counted = static_cast<RefCounted *>(object);
			if (!ref_counted->init_ref()) {
				// Already being destroyed: hold nothing.
				payload.id = ObjectID();
				payload.obj = nullptr;
			}
		}
	} else {
		payload.id = ObjectID();
		payload.obj = nullptr;
	}

	if (old.id.is_ref_counted() && old.obj) {
		RefCounted *ref_counted = static_cast<RefCounted *>(old.obj);
		if (ref_counted->unreference()) {
			memdelete(ref_counted);
		}
	}
}

void Variant::_object_assign(const Variant &p_variant) {
	ObjectPayload &payload = _get_obj();
	const ObjectPayload &other = p_variant._get_obj();
	if (payload.id == other.id) {
		return;
	}

	ObjectPayload old = payload;
	payload = other;

	if (payload.id.is_ref_counted() && payload.obj) {
		RefCounted *ref_counted = static_cast<RefCounted *>(payload.obj);
		if (!ref_counted->reference()) {
			payload.id = ObjectID();
			payload.obj = nullptr;
		}
	}

	if (old.id.is_ref_counted() && old.obj) {
		RefCounted *ref_counted = static_cast<RefCounted *>(old.obj);
		if (ref_counted->unreference()) {
			memdelete(ref_counted);
		}
	}
}

/* Copy, assignment and release */

template <typename T>
static _FORCE_INLINE_ Variant::PackedArrayRefBase *_packed_share_or_new(Variant::PackedArrayRefBase *p_from) {
	Variant::PackedArrayRefBase *shared = p_from->reference();
	if (shared) {
		return shared;
	}
	// The last owner is deleting the source on another thread: start from an empty array.
	return Variant::PackedArrayRef<T>::create();
}

void Variant::_copy_from(const Variant &p_variant) {
	if (type == OBJECT && p_variant.type == OBJECT) {
		_object_assign(p_variant);
		return;
	}

	if (needs_release(type)) {
		_clear_payload();
	}
	type = p_variant.type;

	switch (p_variant.type) {
		case NIL:
			break;
		case BOOL:
			_data._bool = p_variant._data._bool;
			break;
		case INT:
		case FLOAT:
		case VECTOR2:
		case VECTOR2I:
		case RID:
			_data._int = p_variant._data._int;
			break;
		case VECTOR3:
		case VECTOR3I:
			memcpy(_data._mem, p_variant._data._mem, 12);
			break;
		case RECT2:
		case RECT2I:
		case VECTOR4:
		case VECTOR4I:
		case PLANE:
		case QUATERNION:
		case COLOR:
			memcpy(_data._mem, p_variant._data._mem, 16);
			break;
		case STRING:
			memnew_placement(_data._mem, String(p_variant._as<String>()));
			break;
		case TRANSFORM2D:
			_data._transform2d = &Pools::bucket_small().alloc()->_transform2d;
			memnew_placement(_data._transform2d, Transform2D(*p_variant._data._transform2d));
			break;
		case AABB:
			_data._aabb = &Pools::bucket_small().alloc()->_aabb;
			memnew_placement(_data._aabb, ::AABB(*p_variant._data._aabb));
			break;
		case BASIS:
			_data._basis = &Pools::bucket_medium().alloc()->_basis;
			memnew_placement(_data._basis, Basis(*p_variant._data._basis));
			break;
		case TRANSFORM3D:
			_data._transform3d = &Pools::bucket_medium().alloc()->_transform3d;
			memnew_placement(_data._transform3d, Transform3D(*p_variant._data._transform3d));
			break;
		case PROJECTION:
			_data._projection = &Pools::bucket_large().alloc()->_projection;
			memnew_placement(_data._projection, Projection(*p_variant._data._projection));
			break;
		case STRING_NAME:
			memnew_placement(_data._mem, StringName(p_variant._as<StringName>()));
			break;
		case NODE_PATH:
			memnew_placement(_data._mem, NodePath(p_variant._as<NodePath>()));
			break;
		case OBJECT:
			memnew_placement(_data._mem, ObjectPayload);
			_object_assign(p_variant);
			break;
		case CALLABLE:
			memnew_placement(_data._mem, Callable(p_variant._as<Callable>()));
			break;
		case SIGNAL:
			memnew_placement(_data._mem, Signal(p_variant._as<Signal>()));
			break;
		case DICTIONARY:
			memnew_placement(_data._mem, Dictionary(p_variant._as<Dictionary>()));
			break;
		case ARRAY:
			memnew_placement(_data._mem, Array(p_variant._as<Array>()));
			break;
		case PACKED_BYTE_ARRAY:
			_data.packed_array = _packed_share_or_new<uint8_t>(p_variant._data.packed_array);
			break;
		case PACKED_INT32_ARRAY:
			_data.packed_array = _packed_share_or_new<int32_t>(p_variant._data.packed_array);
			break;
		case PACKED_INT64_ARRAY:
			_data.packed_array = _packed_share_or_new<int64_t>(p_variant._data.packed_array);
			break;
		case PACKED_FLOAT32_ARRAY:
			_data.packed_array = _packed_share_or_new<float>(p_variant._data.packed_array);
			break;
		case PACKED_FLOAT64_ARRAY:
			_data.packed_array = _packed_share_or_new<double>(p_variant._data.packed_array);
			break;
		case PACKED_STRING_ARRAY:
			_data.packed_array = _packed_share_or_new<String>(p_variant._data.packed_array);
			break;
		case PACKED_VECTOR2_ARRAY:
			_data.packed_array = _packed_share_or_new<Vector2>(p_variant._data.packed_array);
			break;
		case PACKED_VECTOR3_ARRAY:
			_data.packed_array = _packed_share_or_new<Vector3>(p_variant._data.packed_array);
			break;
		case PACKED_COLOR_ARRAY:
			_data.packed_array = _packed_share_or_new<Color>(p_variant._data.packed_array);
			break;
		case PACKED_VECTOR4_ARRAY:
			_data.packed_array = _packed_share_or_new<Vector4>(p_variant._data.packed_array);
			break;
		default: {
			// A corrupt tag: only the tag is copied.
		}
	}
}

void Variant::_assign(const Variant &p_variant) {
	if (unlikely(this == &p_variant)) {
		return;
	}

	if (unlikely(type != p_variant.type)) {
		_copy_from(p_variant);
		return;
	}

	switch (p_variant.type) {
		case NIL:
			break;
		case BOOL:
			_data._bool = p_variant._data._bool;
			break;
		case INT:
		case FLOAT:
		case VECTOR2:
		case VECTOR2I:
		case RID:
			_data._int = p_variant._data._int;
			break;
		case VECTOR3:
		case VECTOR3I:
			memcpy(_data._mem, p_variant._data._mem, 12);
			break;
		case RECT2:
		case RECT2I:
		case VECTOR4:
		case VECTOR4I:
		case PLANE:
		case QUATERNION:
		case COLOR:
			memcpy(_data._mem, p_variant._data._mem, 16);
			break;
		case STRING:
			_as<String>() = p_variant._as<String>();
			break;
		case TRANSFORM2D:
			*_data._transform2d = *p_variant._data._transform2d;
			break;
		case AABB:
			*_data._aabb = *p_variant._data._aabb;
			break;
		case BASIS:
			*_data._basis = *p_variant._data._basis;
			break;
		case TRANSFORM3D:
			*_data._transform3d = *p_variant._data._transform3d;
			break;
		case PROJECTION:
			*_data._projection = *p_variant._data._projection;
			break;
		case STRING_NAME:
			_as<StringName>() = p_variant._as<StringName>();
			break;
		case NODE_PATH:
			_as<NodePath>() = p_variant._as<NodePath>();
			break;
		case OBJECT:
			_object_assign(p_variant);
			break;
		case CALLABLE:
			_as<Callable>() = p_variant._as<Callable>();
			break;
		case SIGNAL:
			_as<Signal>() = p_variant._as<Signal>();
			break;
		case DICTIONARY:
			_as<Dictionary>() = p_variant._as<Dictionary>();
			break;
		case ARRAY:
			_as<Array>() = p_variant._as<Array>();
			break;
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
			if (_data.packed_array == p_variant._data.packed_array) {
				break;
			}
			PackedArrayRefBase *shared = p_variant._data.packed_array->reference();
			if (!shared) {
				// The source is being deleted: keep the array we had.
				break;
			}
			PackedArrayRefBase::destroy(_data.packed_array);
			_data.packed_array = shared;
		} break;
		default: {
		}
	}
}

void Variant::_clear_payload() {
	switch (type) {
		case STRING:
			_as<String>().~String();
			break;
		case TRANSFORM2D:
			if (_data._transform2d) {
				Pools::bucket_small().free(reinterpret_cast<Pools::BucketSmall *>(_data._transform2d));
				_data._transform2d = nullptr;
			}
			break;
		case AABB:
			if (_data._aabb) {
				Pools::bucket_small().free(reinterpret_cast<Pools::BucketSmall *>(_data._aabb));
				_data._aabb = nullptr;
			}
			break;
		case BASIS:
			if (_data._basis) {
				Pools::bucket_medium().free(reinterpret_cast<Pools::BucketMedium *>(_data._basis));
				_data._basis = nullptr;
			}
			break;
		case TRANSFORM3D:
			if (_data._transform3d) {
				Pools::bucket_medium().free(reinterpret_cast<Pools::BucketMedium *>(_data._transform3d));
				_data._transform3d = nullptr;
			}
			break;
		case PROJECTION:
			if (_data._projection) {
				Pools::bucket_large().free(reinterpret_cast<Pools::BucketLarge *>(_data._projection));
				_data._projection = nullptr;
			}
			break;
		case STRING_NAME:
			_as<StringName>().~StringName();
			break;
		case NODE_PATH:
			_as<NodePath>().~NodePath();
			break;
		case OBJECT:
			_object_release();
			break;
		case CALLABLE:
			_as<Callable>().~Callable();
			break;
		case SIGNAL:
			_as<Signal>().~Signal();
			break;
		case DICTIONARY:
			_as<Dictionary>().~Dictionary();
			break;
		case ARRAY:
			_as<Array>().~Array();
			break;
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
			if (_data.packed_array) {
				PackedArrayRefBase::destroy(_data.packed_array);
				_data.packed_array = nullptr;
			}
			break;
		default: {
		}
	}
}

// Builds the default value of a type in place; the tag must be NIL and the payload free.

void Variant::zero() {
	switch (type) {
		case NIL:
			break;
		case BOOL:
			_data._bool = false;
			break;
		case INT:
			_data._int = 0;
			break;
		case FLOAT:
			_data._float = 0;
			break;
		case VECTOR2:
			_as<Vector2>() = Vector2();
			break;
		case VECTOR2I:
			_as<Vector2i>() = Vector2i();
			break;
		case VECTOR3:
			_as<Vector3>() = Vector3();
			break;
		case VECTOR3I:
			_as<Vector3i>() = Vector3i();
			break;
		case RECT2:
			_as<Rect2>() = Rect2();
			break;
		case RECT2I:
			_as<Rect2i>() = Rect2i();
			break;
		case VECTOR4:
			_as<Vector4>() = Vector4();
			break;
		case VECTOR4I:
			_as<Vector4i>() = Vector4i();
			break;
		case PLANE:
			_as<Plane>() = Plane();
			break;
		case QUATERNION:
			_as<Quaternion>() = Quaternion(0, 0, 0, 1);
			break;
		case COLOR:
			_as<Color>() = Color(0, 0, 0, 1);
			break;
		default: {
			if ((uint32_t)type >= (uint32_t)VARIANT_MAX) {
				return;
			}
			const Type old_type = type;
			clear();
			Callable::CallError ce;
			Variant::construct(old_type, *this, nullptr, 0, ce);
		}
	}
}

/* Construction */

Variant::Variant(bool p_bool) :
		type(BOOL) {
	memset(_data._mem, 0, sizeof(_data._mem));
	_data._bool = p_bool;
}

Variant::Variant(int64_t p_int) :
		type(INT) {
	memset(_data._mem, 0, sizeof(_data._mem));
	_data._int = p_int;
}

Variant::Variant(int32_t p_int) :
		Variant((int64_t)p_int) {}

Variant::Variant(int16_t p_int) :
		Variant((int64_t)p_int) {}

Variant::Variant(int8_t p_int) :
		Variant((int64_t)p_int) {}

Variant::Variant(long long p_int) :
		Variant((int64_t)p_int) {}

Variant::Variant(uint64_t p_int) :
		Variant((int64_t)p_int) {}

Variant::Variant(uint32_t p_int) :
		Variant((int64_t)p_int) {}

Variant::Variant(uint16_t p_int) :
		Variant((int64_t)p_int) {}

Variant::Variant(uint8_t p_int) :
		Variant((int64_t)p_int) {}

Variant::Variant(unsigned long long p_int) :
		Variant((int64_t)p_int) {}

Variant::Variant(const ObjectID &p_id) :
		Variant((int64_t)(uint64_t)p_id) {}

Variant::Variant(float p_float) :
		Variant((double)p_float) {}

Variant::Variant(double p_double) :
		type(FLOAT) {
	memset(_data._mem, 0, sizeof(_data._mem));
	_data._float = p_double;
}

Variant::Variant(const String &p_string) :
		type(STRING) {
	memset(_data._mem, 0, sizeof(_data._mem));
	memnew_placement(_data._mem, String(p_string));
}

Variant::Variant(const char *const p_cstring) :
		Variant(String(p_cstring)) {}

Variant::Variant(const char32_t *p_wstring) :
		Variant(String(p_wstring)) {}

// Scripts see an address only as its text form.
Variant::Variant(const IPAddress &p_address) :
		Variant(p_address.operator String()) {}

Variant::Variant(const StringName &p_string) :
		type(STRING_NAME) {
	memset(_data._mem, 0, sizeof(_data._mem));
	memnew_placement(_data._mem, StringName(p_string));
}

Variant::Variant(const NodePath &p_node_path) :
		type(NODE_PATH) {
	memset(_data._mem, 0, sizeof(_data._mem));
	memnew_placement(_data._mem, NodePath(p_node_path));
}

// The in-place math types.
#define VARIANT_INPLACE_CONSTRUCTOR(m_type, m_tag)        \
	Variant::Variant(const m_type &p_value) :             \
			type(m_tag) {                                 \
		memset(_data._mem, 0, sizeof(_data._mem));        \
		memnew_placement(_data._mem, m_type(p_value));    \
	}

VARIANT_INPLACE_CONSTRUCTOR(Vector2, VECTOR2)
VARIANT_INPLACE_CONSTRUCTOR(Vector2i, VECTOR2I)
VARIANT_INPLACE_CONSTRUCTOR(Rect2, RECT2)
VARIANT_INPLACE_CONSTRUCTOR(Rect2i, RECT2I)
VARIANT_INPLACE_CONSTRUCTOR(Vector3, VECTOR3)
VARIANT_INPLACE_CONSTRUCTOR(Vector3i, VECTOR3I)
VARIANT_INPLACE_CONSTRUCTOR(Vector4, VECTOR4)
VARIANT_INPLACE_CONSTRUCTOR(Vector4i, VECTOR4I)
VARIANT_INPLACE_CONSTRUCTOR(Plane, PLANE)
VARIANT_INPLACE_CONSTRUCTOR(Quaternion, QUATERNION)
VARIANT_INPLACE_CONSTRUCTOR(Color, COLOR)
VARIANT_INPLACE_CONSTRUCTOR(Callable, CALLABLE)
VARIANT_INPLACE_CONSTRUCTOR(Signal, SIGNAL)
VARIANT_INPLACE_CONSTRUCTOR(Dictionary, DICTIONARY)
VARIANT_INPLACE_CONSTRUCTOR(Array, ARRAY)

#undef VARIANT_INPLACE_CONSTRUCTOR

Variant::Variant(const ::AABB &p_aabb) :
		type(AABB) {
	memset(_data._mem, 0, sizeof(_data._mem));
	_data._aabb = &Pools::bucket_small().alloc()->_aabb;
	memnew_placement(_data._aabb, ::AABB(p_aabb));
}

Variant::Variant(const Basis &p_basis) :
		type(BASIS) {
	memset(_data._mem, 0, sizeof(_data._mem));
	_data._basis = &Pools::bucket_medium().alloc()->_basis;
	memnew_placement(_data._basis, Basis(p_basis));
}

Variant::Variant(const Transform2D &p_transform) :
		type(TRANSFORM2D) {
	memset(_data._mem, 0, sizeof(_data._mem));
	_data._transform2d = &Pools::bucket_small().alloc()->_transform2d;
	memnew_placement(_data._transform2d, Transform2D(p_transform));
}

Variant::Variant(const Transform3D &p_transform) :
		type(TRANSFORM3D) {
	memset(_data._mem, 0, sizeof(_data._mem));
	_data._transform3d = &Pools::bucket_medium().alloc()->_transform3d;
	memnew_placement(_data._transform3d, Transform3D(p_transform));
}

Variant::Variant(const Projection &p_projection) :
		type(PROJECTION) {
	memset(_data._mem, 0, sizeof(_data._mem));
	_data._projection = &Pools::bucket_large().alloc()->_projection;
	memnew_placement(_data._projection, Projection(p_projection));
}

Variant::Variant(const ::RID &p_rid) :
		type(RID) {
	memset(_data._mem, 0, sizeof(_data._mem));
	_data._int = (int64_t)p_rid.get_id();
}

Variant::Variant(const Object *p_object) :
		type(OBJECT) {
	memset(_data._mem, 0, sizeof(_data._mem));
	memnew_placement(_data._mem, ObjectPayload);
	_object_assign(p_object);
}

Variant::Variant(std::initializer_list<Variant> p_init) :
		type(ARRAY) {
	memset(_data._mem, 0, sizeof(_data._mem));
	Array *array = memnew_placement(_data._mem, Array);
	array->resize((int)p_init.size());
	int i = 0;
	for (const Variant &value : p_init) {
		array->set(i++, value);
	}
}

#define VARIANT_PACKED_CONSTRUCTOR(m_type, m_elem, m_tag)                 \
	Variant::Variant(const m_type &p_array) :                             \
			type(m_tag) {                                                 \
		memset(_data._mem, 0, sizeof(_data._mem));                        \
		_data.packed_array = PackedArrayRef<m_elem>::create(p_array);     \
	}

VARIANT_PACKED_CONSTRUCTOR(PackedByteArray, uint8_t, PACKED_BYTE_ARRAY)
VARIANT_PACKED_CONSTRUCTOR(PackedInt32Array, int32_t, PACKED_INT32_ARRAY)
VARIANT_PACKED_CONSTRUCTOR(PackedInt64Array, int64_t, PACKED_INT64_ARRAY)
VARIANT_PACKED_CONSTRUCTOR(PackedFloat32Array, float, PACKED_FLOAT32_ARRAY)
VARIANT_PACKED_CONSTRUCTOR(PackedFloat64Array, double, PACKED_FLOAT64_ARRAY)
VARIANT_PACKED_CONSTRUCTOR(PackedStringArray, String, PACKED_STRING_ARRAY)
VARIANT_PACKED_CONSTRUCTOR(PackedVector2Array, Vector2, PACKED_VECTOR2_ARRAY)
VARIANT_PACKED_CONSTRUCTOR(PackedVector3Array, Vector3, PACKED_VECTOR3_ARRAY)
VARIANT_PACKED_CONSTRUCTOR(PackedColorArray, Color, PACKED_COLOR_ARRAY)
VARIANT_PACKED_CONSTRUCTOR(PackedVector4Array, Vector4, PACKED_VECTOR4_ARRAY)

#undef VARIANT_PACKED_CONSTRUCTOR

template <typename T>
static void _fill_array_from_vector(Array &r_array, const Vector<T> &p_from) {
	const int size = (int)p_from.size();
	r_array.resize(size);
	for (int i = 0; i < size; i++) {
		r_array.set(i, Variant(p_from[i]));
	}
}

Variant::Variant(const Vector<::RID> &p_array) :
		type(ARRAY) {
	memset(_data._mem, 0, sizeof(_data._mem));
	Array *array = memnew_placement(_data._mem, Array);
	_fill_array_from_vector(*array, p_array);
}

Variant::Variant(const Vector<Plane> &p_array) :
		type(ARRAY) {
	memset(_data._mem, 0, sizeof(_data._mem));
	Array *array = memnew_placement(_data._mem, Array);
	_fill_array_from_vector(*array, p_array);
}

Variant::Variant(const Vector<Variant> &p_array) :
		type(ARRAY) {
	memset(_data._mem, 0, sizeof(_data._mem));
	Array *array = memnew_placement(_data._mem, Array);
	_fill_array_from_vector(*array, p_array);
}

Variant::Variant(const Vector<Face3> &p_face_array) :
		type(PACKED_VECTOR3_ARRAY) {
	memset(_data._mem, 0, sizeof(_data._mem));
	PackedVector3Array vertices;
	const int face_count = (int)p_face_array.size();
	if (face_count > 0) {
		vertices.resize(face_count * 3);
		Vector3 *w = vertices.ptrw();
		const Face3 *r = p_face_array.ptr();
		for (int i = 0; i < face_count; i++) {
			for (int j = 0; j < 3; j++) {
				w[i * 3 + j] = r[i].vertex[j];
			}
		}
	}
	_data.packed_array = PackedArrayRef<Vector3>::create(vertices);
}

Variant::Variant(const Vector<StringName> &p_array) :
		type(PACKED_STRING_ARRAY) {
	memset(_data._mem, 0, sizeof(_data._mem));
	PackedStringArray strings;
	const int size = (int)p_array.size();
	if (size > 0) {
		strings.resize(size);
		String *w = strings.ptrw();
		for (int i = 0; i < size; i++) {
			w[i] = p_array[i];
		}
	}
	_data.packed_array = PackedArrayRef<String>::create(strings);
}

/* Numeric conversions */

// Out-of-range and NaN inputs give what the processor's truncating conversion gives
// (the "integer indefinite" value), without undefined behaviour.
static _FORCE_INLINE_ int64_t _double_to_int64(double p_value) {
	if (p_value >= -9223372036854775808.0 && p_value < 9223372036854775808.0) {
		return (int64_t)p_value;
	}
	return INT64_MIN;
}

static _FORCE_INLINE_ int32_t _double_to_int32(double p_value) {
	if (p_value > -2147483649.0 && p_value < 2147483648.0) {
		return (int32_t)p_value;
	}
	return INT32_MIN;
}

static _FORCE_INLINE_ uint64_t _double_to_uint64(double p_value) {
	if (p_value >= 9223372036854775808.0 && p_value < 18446744073709551616.0) {
		return (uint64_t)(p_value - 9223372036854775808.0) ^ (uint64_t(1) << 63);
	}
	return (uint64_t)_double_to_int64(p_value);
}

Variant::operator bool() const {
	// The truth value of a value is the negation of its zero test.
	return !is_zero();
}

Variant::operator int64_t() const {
	switch (type) {
		case BOOL:
			return _data._bool ? 1 : 0;
		case INT:
			return _data._int;
		case FLOAT:
			return _double_to_int64(_data._float);
		case STRING:
			return _as<String>().to_int();
		default:
			return 0;
	}
}

Variant::operator uint64_t() const {
	switch (type) {
		case BOOL:
			return _data._bool ? 1 : 0;
		case INT:
			return (uint64_t)_data._int;
		case FLOAT:
			return _double_to_uint64(_data._float);
		case STRING:
			return (uint64_t)_as<String>().to_int();
		default:
			return 0;
	}
}

Variant::operator int32_t() const {
	switch (type) {
		case BOOL:
			return _data._bool ? 1 : 0;
		case INT:
			return (int32_t)_data._int;
		case FLOAT:
			return _double_to_int32(_data._float);
		case STRING:
			return (int32_t)_as<String>().to_int();
		default:
			return 0;
	}
}

Variant::operator uint32_t() const {
	switch (type) {
		case BOOL:
			return _data._bool ? 1 : 0;
		case INT:
			return (uint32_t)_data._int;
		case FLOAT:
			return (uint32_t)_double_to_int64(_data._float);
		case STRING:
			return (uint32_t)_as<String>().to_int();
		default:
			return 0;
	}
}

Variant::operator int16_t() const {
	return (int16_t)(int32_t) * this;
}

Variant::operator uint16_t() const {
	return (uint16_t)(int32_t) * this;
}

Variant::operator int8_t() const {
	return (int8_t)(int32_t) * this;
}

Variant::operator uint8_t() const {
	return (uint8_t)(int32_t) * this;
}

Variant::operator char32_t() const {
	return (char32_t)(uint32_t) * this;
}

Variant::operator ObjectID() const {
	if (type == INT) {
		return ObjectID((uint64_t)_data._int);
	} else if (type == OBJECT) {
		return _get_obj().id;
	}
	return ObjectID();
}

Variant::operator float() const {
	switch (type) {
		case BOOL:
			return _data._bool ? 1.0f : 0.0f;
		case INT:
			return (float)_data._int;
		case FLOAT:
			return (float)_data._float;
		case STRING:
			return (float)_as<String>().to_float();
		default:
			return 0.0f;
	}
}

Variant::operator double() const {
	switch (type) {
		case BOOL:
			return _data._bool ? 1.0 : 0.0;
		case INT:
			return (double)_data._int;
		case FLOAT:
			return _data._float;
		case STRING:
			return _as<String>().to_float();
		default:
			return 0.0;
	}
}

/* Strings and names */

Variant::operator String() const {
	return stringify(0);
}

Variant::operator StringName() const {
	if (type == STRING_NAME) {
		return _as<StringName>();
	} else if (type == STRING) {
		return StringName(_as<String>());
	}
	return StringName();
}

Variant::operator NodePath() const {
	if (type == NODE_PATH) {
		return _as<NodePath>();
	} else if (type == STRING) {
		return NodePath(_as<String>());
	}
	return NodePath();
}

/* Vectors and rectangles */

Variant::operator Vector2() const {
	switch (type) {
		case VECTOR2:
			return _as<Vector2>();
		case VECTOR2I:
			return Vector2((float)_as<Vector2i>().x, (float)_as<Vector2i>().y);
		case VECTOR3:
			return Vector2(_as<Vector3>().x, _as<Vector3>().y);
		case VECTOR3I:
			return Vector2((float)_as<Vector3i>().x, (float)_as<Vector3i>().y);
		case VECTOR4:
			return Vector2(_as<Vector4>().x, _as<Vector4>().y);
		case VECTOR4I:
			return Vector2((float)_as<Vector4i>().x, (float)_as<Vector4i>().y);
		default:
			return Vector2();
	}
}

// Float to integer components truncate toward zero; out-of-range components take the
// processor's value instead of undefined behaviour.
static _FORCE_INLINE_ int32_t _trunc_component(float p_value) {
	return _double_to_int32((double)p_value);
}

Variant::operator Vector2i() const {
	switch (type) {
		case VECTOR2:
			return Vector2i(_trunc_component(_as<Vector2>().x), _trunc_component(_as<Vector2>().y));
		case VECTOR2I:
			return _as<Vector2i>();
		case VECTOR3:
			return Vector2i(_trunc_component(_as<Vector3>().x), _trunc_component(_as<Vector3>().y));
		case VECTOR3I:
			return Vector2i(_as<Vector3i>().x, _as<Vector3i>().y);
		case VECTOR4:
			return Vector2i(_trunc_component(_as<Vector4>().x), _trunc_component(_as<Vector4>().y));
		case VECTOR4I:
			return Vector2i(_as<Vector4i>().x, _as<Vector4i>().y);
		default:
			return Vector2i();
	}
}

Variant::operator Vector3() const {
	switch (type) {
		case VECTOR2:
			return Vector3(_as<Vector2>().x, _as<Vector2>().y, 0.0f);
		case VECTOR2I:
			return Vector3((float)_as<Vector2i>().x, (float)_as<Vector2i>().y, 0.0f);
		case VECTOR3:
			return _as<Vector3>();
		case VECTOR3I:
			return Vector3((float)_as<Vector3i>().x, (float)_as<Vector3i>().y, (float)_as<Vector3i>().z);
		case VECTOR4:
			return Vector3(_as<Vector4>().x, _as<Vector4>().y, _as<Vector4>().z);
		case VECTOR4I:
			return Vector3((float)_as<Vector4i>().x, (float)_as<Vector4i>().y, (float)_as<Vector4i>().z);
		default:
			return Vector3();
	}
}

Variant::operator Vector3i() const {
	switch (type) {
		case VECTOR2:
			return Vector3i(_trunc_component(_as<Vector2>().x), _trunc_component(_as<Vector2>().y), 0);
		case VECTOR2I:
			return Vector3i(_as<Vector2i>().x, _as<Vector2i>().y, 0);
		case VECTOR3:
			return Vector3i(_trunc_component(_as<Vector3>().x), _trunc_component(_as<Vector3>().y), _trunc_component(_as<Vector3>().z));
		case VECTOR3I:
			return _as<Vector3i>();
		case VECTOR4:
			return Vector3i(_trunc_component(_as<Vector4>().x), _trunc_component(_as<Vector4>().y), _trunc_component(_as<Vector4>().z));
		case VECTOR4I:
			return Vector3i(_as<Vector4i>().x, _as<Vector4i>().y, _as<Vector4i>().z);
		default:
			return Vector3i();
	}
}

Variant::operator Vector4() const {
	switch (type) {
		case VECTOR2:
			return Vector4(_as<Vector2>().x, _as<Vector2>().y, 0.0f, 0.0f);
		case VECTOR2I:
			return Vector4((float)_as<Vector2i>().x, (float)_as<Vector2i>().y, 0.0f, 0.0f);
		case VECTOR3:
			return Vector4(_as<Vector3>().x, _as<Vector3>().y, _as<Vector3>().z, 0.0f);
		case VECTOR3I:
			return Vector4((float)_as<Vector3i>().x, (float)_as<Vector3i>().y, (float)_as<Vector3i>().z, 0.0f);
		case VECTOR4:
			return _as<Vector4>();
		case VECTOR4I:
			return Vector4((float)_as<Vector4i>().x, (float)_as<Vector4i>().y, (float)_as<Vector4i>().z, (float)_as<Vector4i>().w);
		default:
			return Vector4();
	}
}

Variant::operator Vector4i() const {
	switch (type) {
		case VECTOR2:
			return Vector4i(_trunc_component(_as<Vector2>().x), _trunc_component(_as<Vector2>().y), 0, 0);
		case VECTOR2I:
			return Vector4i(_as<Vector2i>().x, _as<Vector2i>().y, 0, 0);
		case VECTOR3:
			return Vector4i(_trunc_component(_as<Vector3>().x), _trunc_component(_as<Vector3>().y), _trunc_component(_as<Vector3>().z), 0);
		case VECTOR3I:
			return Vector4i(_as<Vector3i>().x, _as<Vector3i>().y, _as<Vector3i>().z, 0);
		case VECTOR4: {
			const Vector4 &v = _as<Vector4>();
			return Vector4i(_trunc_component(v.x), _trunc_component(v.y), _trunc_component(v.z), _trunc_component(v.w));
		}
		case VECTOR4I:
			return _as<Vector4i>();
		default:
			return Vector4i();
	}
}

Variant::operator Rect2() const {
	if (type == RECT2) {
		return _as<Rect2>();
	} else if (type == RECT2I) {
		const Rect2i &r = _as<Rect2i>();
		return Rect2((float)r.position.x, (float)r.position.y, (float)r.size.x, (float)r.size.y);
	}
	return Rect2();
}

Variant::operator Rect2i() const {
	if (type == RECT2I) {
		return _as<Rect2i>();
	} else if (type == RECT2) {
		const Rect2 &r = _as<Rect2>();
		return Rect2i(_trunc_component(r.position.x), _trunc_component(r.position.y), _trunc_component(r.size.x), _trunc_component(r.size.y));
	}
	return Rect2i();
}

Variant::operator Plane() const {
	if (type == PLANE) {
		return _as<Plane>();
	}
	return Plane();
}

Variant::operator ::AABB() const {
	if (type == AABB) {
		return *_data._aabb;
	}
	return ::AABB();
}

Variant::operator Color() const {
	if (type == COLOR) {
		return _as<Color>();
	} else if (type == STRING) {
		const String &text = _as<String>();
		if (Color::html_is_valid(text)) {
			return Color::html(text);
		}
		return Color::named(text);
	} else if (type == INT) {
		return Color::hex((uint32_t)(int32_t) * this);
	}
	return Color(0, 0, 0, 1);
}

/* Rotations and transforms */

static Transform3D _transform2d_to_3d(const Transform2D &p_t) {
	Transform3D m;
	m.basis.rows[0][0] = p_t.columns[0].x;
	m.basis.rows[1][0] = p_t.columns[0].y;
	m.basis.rows[0][1] = p_t.columns[1].x;
	m.basis.rows[1][1] = p_t.columns[1].y;
	m.basis.rows[0][2] = 0;
	m.basis.rows[1][2] = 0;
	m.basis.rows[2][0] = 0;
	m.basis.rows[2][1] = 0;
	m.basis.rows[2][2] = 1;
	m.origin = Vector3(p_t.columns[2].x, p_t.columns[2].y, 0);
	return m;
}

Variant::operator Transform2D() const {
	if (type == TRANSFORM2D) {
		return *_data._transform2d;
	} else if (type == TRANSFORM3D) {
		const Transform3D &t = *_data._transform3d;
		Transform2D m;
		m.columns[0].x = t.basis.rows[0][0];
		m.columns[0].y = t.basis.rows[1][0];
		m.columns[1].x = t.basis.rows[0][1];
		m.columns[1].y = t.basis.rows[1][1];
		m.columns[2].x = t.origin.x;
		m.columns[2].y = t.origin.y;
		return m;
	}
	return Transform2D();
}

Variant::operator Quaternion() const {
	if (type == QUATERNION) {
		return _as<Quaternion>();
	} else if (type == BASIS) {
		return _data._basis->get_quaternion();
	} else if (type == TRANSFORM3D) {
		return _data._transform3d->basis.get_quaternion();
	}
	return Quaternion(0, 0, 0, 1);
}

Variant::operator Basis() const {
	if (type == BASIS) {
		return *_data._basis;
	} else if (type == QUATERNION) {
		return Basis(_as<Quaternion>());
	} else if (type == TRANSFORM3D) {
		return _data._transform3d->basis;
	}
	return Basis();
}

Variant::operator Transform3D() const {
	switch (type) {
		case TRANSFORM3D:
			return *_data._transform3d;
		case TRANSFORM2D:
			return _transform2d_to_3d(*_data._transform2d);
		case BASIS:
			return Transform3D(*_data._basis, Vector3());
		case QUATERNION:
			return Transform3D(Basis(_as<Quaternion>()), Vector3());
		case PROJECTION:
			return (Transform3D)*_data._projection;
		default:
			return Transform3D();
	}
}

Variant::operator Projection() const {
	switch (type) {
		case TRANSFORM3D:
			return Projection(*_data._transform3d);
		case TRANSFORM2D:
			return Projection(_transform2d_to_3d(*_data._transform2d));
		case BASIS:
			return Projection(Transform3D(*_data._basis, Vector3()));
		case QUATERNION:
			return Projection(Transform3D(Basis(_as<Quaternion>()), Vector3()));
		case PROJECTION:
			return *_data._projection;
		default:
			return Projection();
	}
}

/* Objects, callables and containers */

Variant::operator ::RID() const {
	if (type == RID) {
		return _as<::RID>();
	}
	if (type != OBJECT) {
		return ::RID();
	}
	const ObjectPayload &payload = _get_obj();
	Object *object = nullptr;
	if (payload.id.is_ref_counted()) {
		// Kept alive by this value.
		object = payload.obj;
	} else {
		object = get_validated_object();
	}
	if (!object) {
		return ::RID();
	}
	Callable::CallError ce;
	static const StringName get_rid_name("get_rid");
	const Variant ret = object->callp(get_rid_name, nullptr, 0, ce);
	if (ce.error == Callable::CallError::CALL_OK && ret.type == RID) {
		return ret._as<::RID>();
	}
	return ::RID();
}

Variant::operator Object *() const {
	if (type == OBJECT) {
		return _get_obj().obj;
	}
	return nullptr;
}

Variant::operator Callable() const {
	if (type == CALLABLE) {
		return _as<Callable>();
	}
	return Callable();
}

Variant::operator Signal() const {
	if (type == SIGNAL) {
		return _as<Signal>();
	}
	return Signal();
}

Variant::operator Dictionary() const {
	if (type == DICTIONARY) {
		return _as<Dictionary>();
	}
	return Dictionary();
}

// Element-wise conversion between arrays of different kinds, each element through a
// Variant of its natural type.
template <typename DST, typename SRC>
static DST _convert_elements(const SRC &p_source) {
	DST result;
	const int size = (int)p_source.size();
	result.resize(size);
	for (int i = 0; i < size; i++) {
		result.set(i, Variant(p_source[i]));
	}
	return result;
}

template <typename DST>
static DST _convert_container(const Variant &p_variant) {
	switch (p_variant.get_type()) {
		case Variant::ARRAY:
			return _convert_elements<DST>(Array(p_variant));
		case Variant::PACKED_BYTE_ARRAY:
			return _convert_elements<DST>(PackedByteArray(p_variant));
		case Variant::PACKED_INT32_ARRAY:
			return _convert_elements<DST>(PackedInt32Array(p_variant));
		case Variant::PACKED_INT64_ARRAY:
			return _convert_elements<DST>(PackedInt64Array(p_variant));
		case Variant::PACKED_FLOAT32_ARRAY:
			return _convert_elements<DST>(PackedFloat32Array(p_variant));
		case Variant::PACKED_FLOAT64_ARRAY:
			return _convert_elements<DST>(PackedFloat64Array(p_variant));
		case Variant::PACKED_STRING_ARRAY:
			return _convert_elements<DST>(PackedStringArray(p_variant));
		case Variant::PACKED_VECTOR2_ARRAY:
			return _convert_elements<DST>(PackedVector2Array(p_variant));
		case Variant::PACKED_VECTOR3_ARRAY:
			return _convert_elements<DST>(PackedVector3Array(p_variant));
		case Variant::PACKED_COLOR_ARRAY:
			return _convert_elements<DST>(PackedColorArray(p_variant));
		case Variant::PACKED_VECTOR4_ARRAY:
			return _convert_elements<DST>(PackedVector4Array(p_variant));
		default:
			return DST();
	}
}

Variant::operator Array() const {
	if (type == ARRAY) {
		return _as<Array>();
	}
	return _convert_container<Array>(*this);
}

Variant::operator IPAddress() const {
	switch (type) {
		case PACKED_BYTE_ARRAY:
		case PACKED_INT32_ARRAY:
		case PACKED_INT64_ARRAY:
		case PACKED_FLOAT32_ARRAY:
		case PACKED_FLOAT64_ARRAY: {
			// Four numbers are the octets of an IPv4 address.
			const PackedInt32Array numbers = operator PackedInt32Array();
			if (numbers.size() == 4) {
				return IPAddress((uint32_t)numbers[0], (uint32_t)numbers[1], (uint32_t)numbers[2], (uint32_t)numbers[3]);
			}
		} break;
		default:
			break;
	}
	return IPAddress(operator String());
}

#define VARIANT_PACKED_CONVERSION(m_type, m_elem, m_tag)                        \
	Variant::operator m_type() const {                                          \
		if (type == m_tag) {                                                    \
			return PackedArrayRef<m_elem>::get_array(_data.packed_array);       \
		}                                                                       \
		return _convert_container<m_type>(*this);                               \
	}

VARIANT_PACKED_CONVERSION(PackedByteArray, uint8_t, PACKED_BYTE_ARRAY)
VARIANT_PACKED_CONVERSION(PackedInt32Array, int32_t, PACKED_INT32_ARRAY)
VARIANT_PACKED_CONVERSION(PackedInt64Array, int64_t, PACKED_INT64_ARRAY)
VARIANT_PACKED_CONVERSION(PackedFloat32Array, float, PACKED_FLOAT32_ARRAY)
VARIANT_PACKED_CONVERSION(PackedFloat64Array, double, PACKED_FLOAT64_ARRAY)
VARIANT_PACKED_CONVERSION(PackedStringArray, String, PACKED_STRING_ARRAY)
VARIANT_PACKED_CONVERSION(PackedVector2Array, Vector2, PACKED_VECTOR2_ARRAY)
VARIANT_PACKED_CONVERSION(PackedVector3Array, Vector3, PACKED_VECTOR3_ARRAY)
VARIANT_PACKED_CONVERSION(PackedColorArray, Color, PACKED_COLOR_ARRAY)
VARIANT_PACKED_CONVERSION(PackedVector4Array, Vector4, PACKED_VECTOR4_ARRAY)

#undef VARIANT_PACKED_CONVERSION

Variant::operator Vector<Variant>() const {
	const Array from = operator Array();
	Vector<Variant> result;
	const int size = from.size();
	result.resize(size);
	for (int i = 0; i < size; i++) {
		result.set(i, from[i]);
	}
	return result;
}

Variant::operator Vector<::RID>() const {
	const Array from = operator Array();
	Vector<::RID> result;
	const int size = from.size();
	result.resize(size);
	for (int i = 0; i < size; i++) {
		result.set(i, from[i]);
	}
	return result;
}

Variant::operator Vector<Plane>() const {
	const Array from = operator Array();
	Vector<Plane> result;
	const int size = from.size();
	result.resize(size);
	for (int i = 0; i < size; i++) {
		result.set(i, from[i]);
	}
	return result;
}

Variant::operator Vector<StringName>() const {
	const PackedStringArray from = operator PackedStringArray();
	Vector<StringName> result;
	const int size = (int)from.size();
	result.resize(size);
	for (int i = 0; i < size; i++) {
		result.set(i, StringName(from[i]));
	}
	return result;
}

Variant::operator Vector<Face3>() const {
	const PackedVector3Array vertices = operator PackedVector3Array();
	// Vertices left over after the last whole triangle are dropped.
	const int face_count = (int)vertices.size() / 3;
	Vector<Face3> faces;
	if (face_count == 0) {
		return faces;
	}
	faces.resize(face_count);
	Face3 *w = faces.ptrw();
	const Vector3 *r = vertices.ptr();
	for (int i = 0; i < face_count; i++) {
		for (int j = 0; j < 3; j++) {
			w[i].vertex[j] = r[i * 3 + j];
		}
	}
	return faces;
}

/* Hashing */

uint32_t Variant::hash() const {
	return recursive_hash(0);
}

template <typename T>
static _FORCE_INLINE_ uint32_t _hash_packed_components(const Vector<T> &p_array, int p_components) {
	uint32_t h = MURMUR3_DEFAULT_SEED;
	const int size = (int)p_array.size();
	const T *r = p_array.ptr();
	for (int i = 0; i < size; i++) {
		for (int c = 0; c < p_components; c++) {
			h = hash_murmur3_add_float(r[i][c], h);
		}
	}
	return hash_fmix32(h);
}

uint32_t Variant::recursive_hash(int p_recursion_count) const {
	const uint32_t S = MURMUR3_DEFAULT_SEED;
	switch (type) {
		case NIL:
			return 0;
		case BOOL:
			return _data._bool ? 1 : 0;
		case INT:
			return hash_uint64_to_32((uint64_t)_data._int);
		case FLOAT:
			return hash_murmur3_add_double(_data._float, S);
		case STRING:
			return _as<String>().hash();
		case VECTOR2: {
			const Vector2 &v = _as<Vector2>();
			return hash_fmix32(hash_murmur3_add_float(v.y, hash_murmur3_add_float(v.x, S)));
		}
		case VECTOR2I: {
			const Vector2i &v = _as<Vector2i>();
			return hash_fmix32(hash_murmur3_add32((uint32_t)v.y, hash_murmur3_add32((uint32_t)v.x, S)));
		}
		case RECT2: {
			const Rect2 &r = _as<Rect2>();
			uint32_t h = hash_murmur3_add_float(r.position.x, S);
			h = hash_murmur3_add_float(r.position.y, h);
			h = hash_murmur3_add_float(r.size.x, h);
			h = hash_murmur3_add_float(r.size.y, h);
			return hash_fmix32(h);
		}
		case RECT2I: {
			const Rect2i &r = _as<Rect2i>();
			uint32_t h = hash_murmur3_add32((uint32_t)r.position.x, S);
			h = hash_murmur3_add32((uint32_t)r.position.y, h);
			h = hash_murmur3_add32((uint32_t)r.size.x, h);
			h = hash_murmur3_add32((uint32_t)r.size.y, h);
			return hash_fmix32(h);
		}
		case VECTOR3: {
			const Vector3 &v = _as<Vector3>();
			uint32_t h = hash_murmur3_add_float(v.x, S);
			h = hash_murmur3_add_float(v.y, h);
			h = hash_murmur3_add_float(v.z, h);
			return hash_fmix32(h);
		}
		case VECTOR3I: {
			const Vector3i &v = _as<Vector3i>();
			uint32_t h = hash_murmur3_add32((uint32_t)v.x, S);
			h = hash_murmur3_add32((uint32_t)v.y, h);
			h = hash_murmur3_add32((uint32_t)v.z, h);
			return hash_fmix32(h);
		}
		case VECTOR4: {
			const Vector4 &v = _as<Vector4>();
			uint32_t h = hash_murmur3_add_float(v.x, S);
			h = hash_murmur3_add_float(v.y, h);
			h = hash_murmur3_add_float(v.z, h);
			h = hash_murmur3_add_float(v.w, h);
			return hash_fmix32(h);
		}
		case VECTOR4I: {
			const Vector4i &v = _as<Vector4i>();
			uint32_t h = hash_murmur3_add32((uint32_t)v.x, S);
			h = hash_murmur3_add32((uint32_t)v.y, h);
			h = hash_murmur3_add32((uint32_t)v.z, h);
			h = hash_murmur3_add32((uint32_t)v.w, h);
			return hash_fmix32(h);
		}
		case TRANSFORM2D: {
			uint32_t h = S;
			const Transform2D &t = *_data._transform2d;
			for (int i = 0; i < 3; i++) {
				for (int j = 0; j < 2; j++) {
					h = hash_murmur3_add_float(t.columns[i][j], h);
				}
			}
			return hash_fmix32(h);
		}
		case PLANE: {
			const Plane &p = _as<Plane>();
			uint32_t h = hash_murmur3_add_float(p.normal.x, S);
			h = hash_murmur3_add_float(p.normal.y, h);
			h = hash_murmur3_add_float(p.normal.z, h);
			h = hash_murmur3_add_float(p.d, h);
			return hash_fmix32(h);
		}
		case QUATERNION: {
			const Quaternion &q = _as<Quaternion>();
			uint32_t h = hash_murmur3_add_float(q.x, S);
			h = hash_murmur3_add_float(q.y, h);
			h = hash_murmur3_add_float(q.z, h);
			h = hash_murmur3_add_float(q.w, h);
			return hash_fmix32(h);
		}
		case AABB: {
			uint32_t h = S;
			const ::AABB &b = *_data._aabb;
			for (int i = 0; i < 3; i++) {
				h = hash_murmur3_add_float(b.position[i], h);
			}
			for (int i = 0; i < 3; i++) {
				h = hash_murmur3_add_float(b.size[i], h);
			}
			return hash_fmix32(h);
		}
		case BASIS: {
			uint32_t h = S;
			const Basis &b = *_data._basis;
			for (int i = 0; i < 3; i++) {
				for (int j = 0; j < 3; j++) {
					h = hash_murmur3_add_float(b.rows[i][j], h);
				}
			}
			return hash_fmix32(h);
		}
		case TRANSFORM3D: {
			uint32_t h = S;
			const Transform3D &t = *_data._transform3d;
			for (int i = 0; i < 3; i++) {
				for (int j = 0; j < 3; j++) {
					h = hash_murmur3_add_float(t.basis.rows[i][j], h);
				}
			}
			for (int i = 0; i < 3; i++) {
				h = hash_murmur3_add_float(t.origin[i], h);
			}
			return hash_fmix32(h);
		}
		case PROJECTION: {
			uint32_t h = S;
			const Projection &p = *_data._projection;
			for (int i = 0; i < 4; i++) {
				for (int j = 0; j < 4; j++) {
					h = hash_murmur3_add_float(p.columns[i][j], h);
				}
			}
			return hash_fmix32(h);
		}
		case COLOR: {
			const Color &c = _as<Color>();
			uint32_t h = hash_murmur3_add_float(c.r, S);
			h = hash_murmur3_add_float(c.g, h);
			h = hash_murmur3_add_float(c.b, h);
			h = hash_murmur3_add_float(c.a, h);
			return hash_fmix32(h);
		}
		case STRING_NAME:
			return _as<StringName>().hash();
		case NODE_PATH:
			return _as<NodePath>().hash();
		case RID:
			return hash_uint64_to_32((uint64_t)_data._int);
		case OBJECT:
			// The stored pointer, so the hash survives the object being freed.
			return hash_uint64_to_32((uint64_t)(uintptr_t)_get_obj().obj);
		case CALLABLE:
			return _as<Callable>().hash();
		case SIGNAL: {
			const Signal &s = _as<Signal>();
			return hash_murmur3_add64((uint64_t)s.get_object_id(), s.get_name().hash());
		}
		case DICTIONARY:
			return _as<Dictionary>().recursive_hash(p_recursion_count);
		case ARRAY:
			return _as<Array>().recursive_hash(p_recursion_count);
		case PACKED_BYTE_ARRAY: {
			const PackedByteArray &a = PackedArrayRef<uint8_t>::get_array(_data.packed_array);
			if (a.size() == 0) {
				return hash_murmur3_add64(0, S);
			}
			return hash_murmur3_buffer(a.ptr(), (int)a.size(), S);
		}
		case PACKED_INT32_ARRAY: {
			const PackedInt32Array &a = PackedArrayRef<int32_t>::get_array(_data.packed_array);
			if (a.size() == 0) {
				return hash_murmur3_add64(0, S);
			}
			return hash_murmur3_buffer(a.ptr(), (int)(a.size() * sizeof(int32_t)), S);
		}
		case PACKED_INT64_ARRAY: {
			const PackedInt64Array &a = PackedArrayRef<int64_t>::get_array(_data.packed_array);
			if (a.size() == 0) {
				return hash_murmur3_add64(0, S);
			}
			return hash_murmur3_buffer(a.ptr(), (int)(a.size() * sizeof(int64_t)), S);
		}
		case PACKED_FLOAT32_ARRAY: {
			const PackedFloat32Array &a = PackedArrayRef<float>::get_array(_data.packed_array);
			const int size = (int)a.size();
			if (size == 0) {
				return hash_murmur3_add32(0, S);
			}
			uint32_t h = S;
			const float *r = a.ptr();
			for (int i = 0; i < size; i++) {
				h = hash_murmur3_add_float(r[i], h);
			}
			return hash_fmix32(h);
		}
		case PACKED_FLOAT64_ARRAY: {
			const PackedFloat64Array &a = PackedArrayRef<double>::get_array(_data.packed_array);
			const int size = (int)a.size();
			if (size == 0) {
				return hash_murmur3_add64(0, S);
			}
			uint32_t h = S;
			const double *r = a.ptr();
			for (int i = 0; i < size; i++) {
				h = hash_murmur3_add_double(r[i], h);
			}
			return hash_fmix32(h);
		}
		case PACKED_STRING_ARRAY: {
			const PackedStringArray &a = PackedArrayRef<String>::get_array(_data.packed_array);
			const int size = (int)a.size();
			if (size == 0) {
				return S;
			}
			uint32_t h = S;
			const String *r = a.ptr();
			for (int i = 0; i < size; i++) {
				h = hash_murmur3_add32(r[i].hash(), h);
			}
			return hash_fmix32(h);
		}
		case PACKED_VECTOR2_ARRAY: {
			const PackedVector2Array &a = PackedArrayRef<Vector2>::get_array(_data.packed_array);
			return a.size() == 0 ? S : _hash_packed_components(a, 2);
		}
		case PACKED_VECTOR3_ARRAY: {
			const PackedVector3Array &a = PackedArrayRef<Vector3>::get_array(_data.packed_array);
			return a.size() == 0 ? S : _hash_packed_components(a, 3);
		}
		case PACKED_COLOR_ARRAY: {
			const PackedColorArray &a = PackedArrayRef<Color>::get_array(_data.packed_array);
			return a.size() == 0 ? S : _hash_packed_components(a, 4);
		}
		case PACKED_VECTOR4_ARRAY: {
			const PackedVector4Array &a = PackedArrayRef<Vector4>::get_array(_data.packed_array);
			return a.size() == 0 ? S : _hash_packed_components(a, 4);
		}
		default: {
		}
	}
	return 0;
}

/* Comparison */

static _FORCE_INLINE_ bool _same_float(float p_a, float p_b) {
	return p_a == p_b || (std::isnan(p_a) && std::isnan(p_b));
}

static _FORCE_INLINE_ bool _same_double(double p_a, double p_b) {
	return p_a == p_b || (std::isnan(p_a) && std::isnan(p_b));
}

template <typename T>
static bool _same_components(const T &p_a, const T &p_b, int p_count) {
	for (int i = 0; i < p_count; i++) {
		if (!_same_float(p_a[i], p_b[i])) {
			return false;
		}
	}
	return true;
}

static bool _same_basis(const Basis &p_a, const Basis &p_b) {
	for (int i = 0; i < 3; i++) {
		if (!_same_components(p_a.rows[i], p_b.rows[i], 3)) {
			return false;
		}
	}
	return true;
}

template <typename T>
static bool _same_packed(const Vector<T> &p_a, const Vector<T> &p_b, int p_components) {
	const int size = (int)p_a.size();
	if (size != (int)p_b.size()) {
		return false;
	}
	const T *a = p_a.ptr();
	const T *b = p_b.ptr();
	for (int i = 0; i < size; i++) {
		if constexpr (std::is_same_v<T, float>) {
			if (!_same_float(a[i], b[i])) {
				return false;
			}
		} else if constexpr (std::is_same_v<T, double>) {
			if (!_same_double(a[i], b[i])) {
				return false;
			}
		} else {
			if (!_same_components(a[i], b[i], p_components)) {
				return false;
			}
		}
	}
	return true;
}

template <typename T>
static bool _equal_packed(const Vector<T> &p_a, const Vector<T> &p_b) {
	const int size = (int)p_a.size();
	if (size != (int)p_b.size()) {
		return false;
	}
	const T *a = p_a.ptr();
	const T *b = p_b.ptr();
	for (int i = 0; i < size; i++) {
		if (!(a[i] == b[i])) {
			return false;
		}
	}
	return true;
}

bool Variant::hash_compare(const Variant &p_variant, int p_recursion_count, bool p_semantic_comparison) const {
	if (type != p_variant.type) {
		return false;
	}

	switch (type) {
		case INT:
			return _data._int == p_variant._data._int;
		case FLOAT:
			if (p_semantic_comparison) {
				return _same_double(_data._float, p_variant._data._float);
			}
			return _data._float == p_variant._data._float;
		case STRING:
			return _as<String>() == p_variant._as<String>();
		case STRING_NAME:
			return _as<StringName>() == p_variant._as<StringName>();
		case VECTOR2:
			return _same_components(_as<Vector2>(), p_variant._as<Vector2>(), 2);
		case VECTOR2I:
			return _as<Vector2i>() == p_variant._as<Vector2i>();
		case RECT2: {
			const Rect2 &a = _as<Rect2>();
			const Rect2 &b = p_variant._as<Rect2>();
			return _same_components(a.position, b.position, 2) && _same_components(a.size, b.size, 2);
		}
		case RECT2I:
			return _as<Rect2i>() == p_variant._as<Rect2i>();
		case TRANSFORM2D: {
			const Transform2D &a = *_data._transform2d;
			const Transform2D &b = *p_variant._data._transform2d;
			for (int i = 0; i < 3; i++) {
				if (!_same_components(a.columns[i], b.columns[i], 2)) {
					return false;
				}
			}
			return true;
		}
		case VECTOR3:
			return _same_components(_as<Vector3>(), p_variant._as<Vector3>(), 3);
		case VECTOR3I:
			return _as<Vector3i>() == p_variant._as<Vector3i>();
		case VECTOR4:
			return _same_components(_as<Vector4>(), p_variant._as<Vector4>(), 4);
		case VECTOR4I:
			return _as<Vector4i>() == p_variant._as<Vector4i>();
		case PLANE: {
			const Plane &a = _as<Plane>();
			const Plane &b = p_variant._as<Plane>();
			return _same_components(a.normal, b.normal, 3) && _same_float(a.d, b.d);
		}
		case AABB: {
			const ::AABB &a = *_data._aabb;
			const ::AABB &b = *p_variant._data._aabb;
			return _same_components(a.position, b.position, 3) && _same_components(a.size, b.size, 3);
		}
		case QUATERNION: {
			const Quaternion &a = _as<Quaternion>();
			const Quaternion &b = p_variant._as<Quaternion>();
			return _same_float(a.x, b.x) && _same_float(a.y, b.y) && _same_float(a.z, b.z) && _same_float(a.w, b.w);
		}
		case BASIS:
			return _same_basis(*_data._basis, *p_variant._data._basis);
		case TRANSFORM3D: {
			const Transform3D &a = *_data._transform3d;
			const Transform3D &b = *p_variant._data._transform3d;
			return _same_basis(a.basis, b.basis) && _same_components(a.origin, b.origin, 3);
		}
		case PROJECTION: {
			const Projection &a = *_data._projection;
			const Projection &b = *p_variant._data._projection;
			for (int i = 0; i < 4; i++) {
				if (!_same_components(a.columns[i], b.columns[i], 4)) {
					return false;
				}
			}
			return true;
		}
		case COLOR: {
			const Color &a = _as<Color>();
			const Color &b = p_variant._as<Color>();
			return _same_float(a.r, b.r) && _same_float(a.g, b.g) && _same_float(a.b, b.b) && _same_float(a.a, b.a);
		}
		case DICTIONARY:
			return _as<Dictionary>().recursive_equal(p_variant._as<Dictionary>(), p_recursion_count + 1);
		case ARRAY:
			return _as<Array>().recursive_equal(p_variant._as<Array>(), p_recursion_count + 1);
		case PACKED_FLOAT32_ARRAY:
			return _same_packed(PackedArrayRef<float>::get_array(_data.packed_array), PackedArrayRef<float>::get_array(p_variant._data.packed_array), 1);
		case PACKED_FLOAT64_ARRAY:
			return _same_packed(PackedArrayRef<double>::get_array(_data.packed_array), PackedArrayRef<double>::get_array(p_variant._data.packed_array), 1);
		case PACKED_VECTOR2_ARRAY:
			return _same_packed(PackedArrayRef<Vector2>::get_array(_data.packed_array), PackedArrayRef<Vector2>::get_array(p_variant._data.packed_array), 2);
		case PACKED_VECTOR3_ARRAY:
			return _same_packed(PackedArrayRef<Vector3>::get_array(_data.packed_array), PackedArrayRef<Vector3>::get_array(p_variant._data.packed_array), 3);
		case PACKED_COLOR_ARRAY:
			return _same_packed(PackedArrayRef<Color>::get_array(_data.packed_array), PackedArrayRef<Color>::get_array(p_variant._data.packed_array), 4);
		case PACKED_VECTOR4_ARRAY:
			return _same_packed(PackedArrayRef<Vector4>::get_array(_data.packed_array), PackedArrayRef<Vector4>::get_array(p_variant._data.packed_array), 4);
		default: {
			// NIL, BOOL, NODE_PATH, RID, OBJECT, CALLABLE, SIGNAL and the byte, integer
			// and string arrays: the equality operator.
			Variant result;
			bool valid = false;
			Variant::evaluate(OP_EQUAL, *this, p_variant, result, valid);
			return valid && result.booleanize();
		}
	}
}

bool Variant::identity_compare(const Variant &p_variant) const {
	if (type != p_variant.type) {
		return false;
	}

	switch (type) {
		case OBJECT:
			return _get_obj().id == p_variant._get_obj().id;
		case DICTIONARY:
			return _as<Dictionary>().identity() == p_variant._as<Dictionary>().identity();
		case ARRAY:
			return _as<Array>().identity() == p_variant._as<Array>().identity();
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
			return _data.packed_array == p_variant._data.packed_array;
		default:
			return hash_compare(p_variant);
	}
}

bool Variant::string_like_equal(const Variant &p_left, const Variant &p_right) {
	if (p_left.hash_compare(p_right)) {
		return true;
	}
	if (p_left.type == STRING && p_right.type == STRING_NAME) {
		return p_right._as<StringName>() == p_left._as<String>();
	}
	if (p_left.type == STRING_NAME && p_right.type == STRING) {
		return p_left._as<StringName>() == p_right._as<String>();
	}
	return false;
}

bool Variant::string_like_less(const Variant &p_left, const Variant &p_right) {
	const bool left_text = p_left.type == STRING || p_left.type == STRING_NAME;
	const bool right_text = p_right.type == STRING || p_right.type == STRING_NAME;
	if (left_text && right_text) {
		const String left = p_left.type == STRING ? p_left._as<String>() : String(p_left._as<StringName>());
		const String right = p_right.type == STRING ? p_right._as<String>() : String(p_right._as<StringName>());
		return left < right;
	}
	return p_left < p_right;
}

bool Variant::operator==(const Variant &p_variant) const {
	return hash_compare(p_variant);
}

bool Variant::operator!=(const Variant &p_variant) const {
	if (type != p_variant.type) {
		return true;
	}
	Variant result;
	bool valid = false;
	Variant::evaluate(OP_NOT_EQUAL, *this, p_variant, result, valid);
	return valid && result.booleanize();
}

bool Variant::operator<(const Variant &p_variant) const {
	if (type != p_variant.type) {
		return type < p_variant.type;
	}
	Variant result;
	bool valid = false;
	Variant::evaluate(OP_LESS, *this, p_variant, result, valid);
	return valid && result.booleanize();
}

/* Text form */

String Variant::stringify_clean(int p_recursion_count) const {
	switch (type) {
		case STRING:
			return "\"" + _as<String>().c_escape() + "\"";
		case STRING_NAME:
			return "&\"" + String(_as<StringName>()).c_escape() + "\"";
		case NODE_PATH:
			return "^\"" + String(_as<NodePath>()).c_escape() + "\"";
		default:
			return stringify(p_recursion_count);
	}
}

template <typename T>
static String _stringify_packed(const Vector<T> &p_array, int p_recursion_count) {
	String text = "[";
	const int size = (int)p_array.size();
	for (int i = 0; i < size; i++) {
		if (i > 0) {
			text += ", ";
		}
		text += Variant(p_array[i]).stringify_clean(p_recursion_count);
	}
	text += "]";
	return text;
}

String Variant::stringify(int p_recursion_count) const {
	switch (type) {
		case NIL:
			return "<null>";
		case BOOL:
			return _data._bool ? "true" : "false";
		case INT:
			return String::num_int64(_data._int);
		case FLOAT:
			return String::num_auto(_data._float, true);
		case STRING:
			return _as<String>();
		case VECTOR2:
			return String(_as<Vector2>());
		case VECTOR2I:
			return String(_as<Vector2i>());
		case RECT2:
			return String(_as<Rect2>());
		case RECT2I:
			return String(_as<Rect2i>());
		case VECTOR3:
			return String(_as<Vector3>());
		case VECTOR3I:
			return String(_as<Vector3i>());
		case VECTOR4:
			return String(_as<Vector4>());
		case VECTOR4I:
			return String(_as<Vector4i>());
		case PLANE:
			return String(_as<Plane>());
		case AABB:
			return String(*_data._aabb);
		case QUATERNION:
			return String(_as<Quaternion>());
		case TRANSFORM2D:
			return String(*_data._transform2d);
		case BASIS:
			return String(*_data._basis);
		case TRANSFORM3D:
			return String(*_data._transform3d);
		case PROJECTION:
			return String(*_data._projection);
		case COLOR:
			return String(_as<Color>());
		case STRING_NAME:
			return String(_as<StringName>());
		case NODE_PATH:
			return String(_as<NodePath>());
		case RID:
			return "RID(" + String::num_uint64((uint64_t)_data._int) + ")";
		case OBJECT: {
			const ObjectPayload &payload = _get_obj();
			if (!payload.obj) {
				return "<Object#null>";
			}
			if (payload.id.is_ref_counted()) {
				// Kept alive by this value.
				return payload.obj->to_string();
			}
			Object *object = get_validated_object();
			if (!object) {
				return "<Freed Object>";
			}
			return object->to_string();
		}
		case CALLABLE:
			return String(_as<Callable>());
		case SIGNAL:
			return String(_as<Signal>());
		case DICTIONARY: {
			ERR_FAIL_COND_V_MSG(p_recursion_count > 100, "{ ... }", "Maximum dictionary recursion reached!");
			const Dictionary &d = _as<Dictionary>();
			const Array keys = d.keys();
			const Array values = d.values();
			String text = "{ ";
			const int size = keys.size();
			for (int i = 0; i < size; i++) {
				if (i > 0) {
					text += ", ";
				}
				text += keys[i].stringify_clean(p_recursion_count + 1) + ": " + values[i].stringify_clean(p_recursion_count + 1);
			}
			text += " }";
			return text;
		}
		case ARRAY: {
			ERR_FAIL_COND_V_MSG(p_recursion_count > 100, "[...]", "Maximum array recursion reached!");
			const Array &a = _as<Array>();
			String text = "[";
			const int size = a.size();
			for (int i = 0; i < size; i++) {
				if (i > 0) {
					text += ", ";
				}
				text += a[i].stringify_clean(p_recursion_count + 1);
			}
			text += "]";
			return text;
		}
		case PACKED_BYTE_ARRAY:
			return _stringify_packed(PackedArrayRef<uint8_t>::get_array(_data.packed_array), p_recursion_count);
		case PACKED_INT32_ARRAY:
			return _stringify_packed(PackedArrayRef<int32_t>::get_array(_data.packed_array), p_recursion_count);
		case PACKED_INT64_ARRAY:
			return _stringify_packed(PackedArrayRef<int64_t>::get_array(_data.packed_array), p_recursion_count);
		case PACKED_FLOAT32_ARRAY:
			return _stringify_packed(PackedArrayRef<float>::get_array(_data.packed_array), p_recursion_count);
		case PACKED_FLOAT64_ARRAY:
			return _stringify_packed(PackedArrayRef<double>::get_array(_data.packed_array), p_recursion_count);
		case PACKED_STRING_ARRAY:
			return _stringify_packed(PackedArrayRef<String>::get_array(_data.packed_array), p_recursion_count);
		case PACKED_VECTOR2_ARRAY:
			return _stringify_packed(PackedArrayRef<Vector2>::get_array(_data.packed_array), p_recursion_count);
		case PACKED_VECTOR3_ARRAY:
			return _stringify_packed(PackedArrayRef<Vector3>::get_array(_data.packed_array), p_recursion_count);
		case PACKED_COLOR_ARRAY:
			return _stringify_packed(PackedArrayRef<Color>::get_array(_data.packed_array), p_recursion_count);
		case PACKED_VECTOR4_ARRAY:
			return _stringify_packed(PackedArrayRef<Vector4>::get_array(_data.packed_array), p_recursion_count);
		default:
			return "<" + get_type_name(type) + ">";
	}
}

/* Call-error messages */

String Variant::get_call_error_text(Object *p_base, const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &ce) {
	String err_text;

	// Read as an integer: a record may carry a kind outside the enumeration.
	switch ((int)ce.error) {
		case Callable::CallError::CALL_OK:
			return "Call OK";
		case Callable::CallError::CALL_ERROR_INVALID_METHOD:
			err_text = "Method not found";
			break;
		case Callable::CallError::CALL_ERROR_INVALID_ARGUMENT: {
			const int errorarg = ce.argument;
			if (p_argptrs && errorarg >= 0 && errorarg < p_argcount && p_argptrs[errorarg]) {
				err_text = "Cannot convert argument " + int_to_string(errorarg + 1) + " from " + get_type_name(p_argptrs[errorarg]->get_type()) + " to " + get_type_name(Variant::Type(ce.expected));
			} else {
				err_text = "Cannot convert argument " + int_to_string(errorarg + 1) + " from [missing argptr, type unknown] to " + get_type_name(Variant::Type(ce.expected));
			}
		} break;
		case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
		case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
			err_text = "Method expected " + int_to_string(ce.expected) + " argument(s), but called with " + int_to_string(p_argcount);
			break;
		case Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL:
			err_text = "Instance is null";
			break;
		case Callable::CallError::CALL_ERROR_METHOD_NOT_CONST:
			err_text = "Method not const in const instance";
			break;
		default:
			// An unknown kind has no text.
			break;
	}

	String base_text;
	if (p_base) {
		base_text = String(p_base->get_class_name());
		const Ref<Resource> script = p_base->get_script();
		if (script.is_valid() && script->get_path().is_resource_file()) {
			base_text += "(" + script->get_path().get_file() + ")";
		}
		base_text += "::";
	}
	return "'" + base_text + String(p_method) + "': " + err_text;
}

String Variant::get_call_error_text(const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &ce) {
	return get_call_error_text(nullptr, p_method, p_argptrs, p_argcount, ce);
}

String Variant::get_callable_error_text(const Callable &p_callable, const Variant **p_argptrs, int p_argcount, const Callable::CallError &ce) {
	const Array bound_args = p_callable.get_bound_arguments();
	const int bound_count = bound_args.size();
	const int unbound_count = p_callable.get_unbound_arguments_count();

	if (p_argcount < unbound_count) {
		return "Callable unbinds " + int_to_string(unbound_count) + " arguments, but called with " + int_to_string(p_argcount);
	}

	const int argcount = p_argcount - unbound_count + bound_count;
	Vector<const Variant *> argptrs;
	argptrs.resize(argcount);
	const Variant **w = argptrs.ptrw();
	for (int i = 0; i < p_argcount - unbound_count; i++) {
		w[i] = p_argptrs ? p_argptrs[i] : nullptr;
	}
	for (int i = 0; i < bound_count; i++) {
		w[i + p_argcount - unbound_count] = &bound_args[i];
	}

	return get_call_error_text(p_callable.get_object(), p_callable.get_method(), argcount ? const_cast<const Variant **>(argptrs.ptr()) : nullptr, argcount, ce);
}

void _variant_call_error(const Variant &p_variant, const String &p_method, const Callable::CallError &p_error) {
	switch ((int)p_error.error) {
		case Callable::CallError::CALL_ERROR_INVALID_ARGUMENT: {
			const String message = "Invalid type for argument #" + int_to_string(p_error.argument) + ", expected '" + Variant::get_type_name(Variant::Type(p_error.expected)) + "'.";
			_report_error("_variant_call_error", __FILE__, __LINE__, message);
		} break;
		case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS: {
			const String message = "Too many arguments for method '" + p_method + "'";
			_report_error("_variant_call_error", __FILE__, __LINE__, message);
		} break;
		case Callable::CallError::CALL_ERROR_INVALID_METHOD: {
			const String message = "Invalid method '" + p_method + "' for type '" + Variant::get_type_name(p_variant.get_type()) + "'.";
			_report_error("_variant_call_error", __FILE__, __LINE__, message);
		} break;
		default:
			break;
	}
}

/* Registration */

void Variant::register_types() {
	register_operator_tables();
	register_builtin_methods();
	register_setget_tables();
	register_constructors();
	register_destructors();
	register_all_utility_functions();
}

void Variant::unregister_types() {
	unregister_operator_tables();
	unregister_builtin_methods();
	clear_member_tables();
	unregister_destructors();
	unregister_all_utility_functions();
	// The constructor table is kept: it holds nothing that needs releasing.
}
