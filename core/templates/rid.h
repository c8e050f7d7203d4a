#pragma once

// Opaque handle that servers hand out instead of pointers: the low 32 bits
// name a slot in an owner, the high 32 bits hold that slot's validator.
// 0 is the null handle.

#include "core/typedefs.h"

class RID_AllocBase;

class RID {
	friend class RID_AllocBase;

	uint64_t _id = 0;

public:
	_ALWAYS_INLINE_ bool operator==(const RID &p_rid) const { return _id == p_rid._id; }
	_ALWAYS_INLINE_ bool operator!=(const RID &p_rid) const { return _id != p_rid._id; }
	_ALWAYS_INLINE_ bool operator<(const RID &p_rid) const { return _id < p_rid._id; }
	_ALWAYS_INLINE_ bool operator<=(const RID &p_rid) const { return _id <= p_rid._id; }
	_ALWAYS_INLINE_ bool operator>(const RID &p_rid) const { return _id > p_rid._id; }
	_ALWAYS_INLINE_ bool operator>=(const RID &p_rid) const { return _id >= p_rid._id; }

	_ALWAYS_INLINE_ bool is_valid() const { return _id != 0; }
	_ALWAYS_INLINE_ bool is_null() const { return _id == 0; }

	_ALWAYS_INLINE_ uint32_t get_local_index() const { return _id & 0xFFFFFFFF; }
	_ALWAYS_INLINE_ uint32_t get_validator() const { return _id >> 32; }

	static _ALWAYS_INLINE_ RID from_uint64(uint64_t p_id) {
		RID ret;
		ret._id = p_id;
		return ret;
	}
	_ALWAYS_INLINE_ uint64_t get_id() const { return _id; }

	_ALWAYS_INLINE_ RID() {}
};
