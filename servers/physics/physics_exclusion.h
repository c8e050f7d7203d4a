#pragma once

#include "core/object/object.h"
#include "core/templates/hash_set.h"
#include "core/variant/typed_array.h"

// Object ids hash as the 64-bit numbers they are.
struct PhysicsObjectIDHasher {
	static _FORCE_INLINE_ uint32_t hash(const ObjectID &p_id) { return hash_uint64_to_32(uint64_t(p_id)); }
};

typedef HashSet<ObjectID, PhysicsObjectIDHasher> PhysicsObjectIDSet;

// Exclusion lists reach scripts as arrays and engines as sets that keep first-seen order.

inline void physics_set_exclude_rids(HashSet<RID> &r_set, const TypedArray<RID> &p_exclude) {
	r_set.clear();
	for (int i = 0; i < p_exclude.size(); i++) {
		r_set.insert(p_exclude[i]);
	}
}

inline TypedArray<RID> physics_get_exclude_rids(const HashSet<RID> &p_set) {
	TypedArray<RID> ret;
	for (const RID &rid : p_set) {
		ret.push_back(rid);
	}
	return ret;
}

// Elements may be ids or objects; anything naming no object is reported and skipped.
inline void physics_set_exclude_objects(PhysicsObjectIDSet &r_set, const Array &p_exclude) {
	r_set.clear();
	for (int i = 0; i < p_exclude.size(); i++) {
		const Variant &element = p_exclude[i];
		ObjectID object_id;
		if (element.get_type() == Variant::INT) {
			object_id = ObjectID(uint64_t(int64_t(element)));
		} else if (element.get_type() == Variant::OBJECT) {
			Object *object = element.get_validated_object();
			if (object) {
				object_id = object->get_instance_id();
			}
		}
		ERR_CONTINUE(object_id.is_null());
		r_set.insert(object_id);
	}
}

inline Array physics_get_exclude_objects(const PhysicsObjectIDSet &p_set) {
	Array ret;
	ret.set_typed(Variant::INT, StringName(), Variant());
	for (const ObjectID &id : p_set) {
		ret.push_back(int64_t(uint64_t(id)));
	}
	return ret;
}
