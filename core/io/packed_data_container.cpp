#include "core/io/packed_data_container.h"

#include "core/io/marshalls.h"
#include "core/object/class_db.h"
#include "core/templates/sort_array.h"

// Containers nested deeper than this (or holding themselves) are refused by pack.
static constexpr int PACK_MAX_DEPTH = 256;

Variant PackedDataContainer::get_keyed(const Variant &p_key, bool *r_valid) const {
	bool err = false;
	const Variant ret = _key_at_ofs(0, p_key, err);
	if (!err) {
		if (r_valid) {
			*r_valid = true;
		}
		return ret;
	}
	return Object::get_keyed(p_key, r_valid);
}

int PackedDataContainer::size() const {
	return _size(0);
}

Variant PackedDataContainer::_iter_init_ofs(const Array &p_iter, uint32_t p_offset) {
	const int size = _size(p_offset);
	if (size == 0 || p_iter.size() != 1) {
		return false;
	}
	Array iter = p_iter;
	iter[0] = 0;
	return true;
}

Variant PackedDataContainer::_iter_next_ofs(const Array &p_iter, uint32_t p_offset) {
	const int size = _size(p_offset);
	if (p_iter.size() != 1) {
		return false;
	}
	Array iter = p_iter;
	const int64_t pos = iter[0];
	if (pos < 0 || pos >= size) {
		return false;
	}
	iter[0] = pos + 1;
	return pos + 1 != size;
}

Variant PackedDataContainer::_iter_get_ofs(const Variant &p_iter, uint32_t p_offset) {
	const int size = _size(p_offset);
	const int64_t pos = p_iter;
	if (pos < 0 || pos >= size) {
		return Variant();
	}

	const uint8_t *rd = data.ptr();
	ERR_FAIL_NULL_V(rd, Variant());
	const uint8_t *r = &rd[p_offset];
	const uint32_t type = decode_uint32(r);

	bool err = false;
	if (type == TYPE_ARRAY) {
		const uint64_t at = uint64_t(p_offset) + 8 + 4 * uint64_t(pos);
		if (at + 4 > (uint64_t)data.size()) {
			return Variant();
		}
		return _get_at_ofs(decode_uint32(&rd[at]), rd, err);
	} else if (type == TYPE_DICT) {
		const uint64_t at = uint64_t(p_offset) + 8 + 12 * uint64_t(pos) + 4;
		if (at + 4 > (uint64_t)data.size()) {
			return Variant();
		}
		return _get_at_ofs(decode_uint32(&rd[at]), rd, err);
	}
	ERR_FAIL_V(Variant());
}

Variant PackedDataContainer::_get_at_ofs(uint32_t p_ofs, const uint8_t *p_buf, bool &err) const {
	ERR_FAIL_COND_V(p_ofs + (uint64_t)4 > (uint32_t)data.size(), Variant());
	const uint32_t type = decode_uint32(p_buf + p_ofs);

	if (type == TYPE_ARRAY || type == TYPE_DICT) {
		Ref<PackedDataContainerRef> pdcr = memnew(PackedDataContainerRef);
		Ref<PackedDataContainer> pdc = Ref<PackedDataContainer>(const_cast<PackedDataContainer *>(this));
		pdcr->from = pdc;
		pdcr->offset = p_ofs;
		return pdcr;
	}

	Variant v;
	const Error rerr = decode_variant(v, p_buf + p_ofs, datalen - p_ofs, nullptr, false);
	if (rerr != OK) {
		err = true;
		ERR_FAIL_COND_V_MSG(rerr != OK, Variant(), "Error when trying to decode Variant.");
	}
	return v;
}

uint32_t PackedDataContainer::_type_at_ofs(uint32_t p_ofs) const {
	ERR_FAIL_COND_V(p_ofs + (uint64_t)4 > (uint32_t)data.size(), 0);
	const uint8_t *rd = data.ptr();
	ERR_FAIL_NULL_V(rd, 0);
	return decode_uint32(rd + p_ofs);
}

int PackedDataContainer::_size(uint32_t p_ofs) const {
	ERR_FAIL_COND_V(p_ofs + (uint64_t)4 > (uint32_t)data.size(), 0);
	const uint8_t *rd = data.ptr();
	ERR_FAIL_NULL_V(rd, 0);
	const uint8_t *r = &rd[p_ofs];
	const uint32_t type = decode_uint32(r);

	if (type == TYPE_ARRAY || type == TYPE_DICT) {
		// A count word cut off by the end of the buffer counts as empty.
		if (p_ofs + (uint64_t)8 > (uint32_t)data.size()) {
			return 0;
		}
		const uint32_t len = decode_uint32(r + 4);
		return len > (uint32_t)INT32_MAX ? 0 : int(len);
	}
	return -1;
}

Variant PackedDataContainer::_key_at_ofs(uint32_t p_ofs, const Variant &p_key, bool &err) const {
	ERR_FAIL_COND_V(p_ofs + (uint64_t)4 > (uint32_t)data.size(), Variant());
	const uint8_t *rd = data.ptr();
	if (!rd) {
		err = true;
		ERR_FAIL_NULL_V(rd, Variant());
	}
	const uint8_t *r = &rd[p_ofs];
	const uint32_t type = decode_uint32(r);
	const uint64_t size = (uint64_t)data.size();

	if (type == TYPE_ARRAY) {
		if ((p_key.get_type() == Variant::INT || p_key.get_type() == Variant::FLOAT) && p_ofs + (uint64_t)8 <= size) {
			const int64_t idx = p_key;
			const int64_t count = _size(p_ofs);
			if (idx < 0 || idx >= count || p_ofs + 8 + 4 * uint64_t(idx) + 4 > size) {
				err = true;
				return Variant();
			}
			const uint32_t ofs = decode_uint32(r + 8 + 4 * idx);
			return _get_at_ofs(ofs, rd, err);
		}
		err = true;
		return Variant();
	} else if (type == TYPE_DICT) {
		const uint32_t hash = p_key.hash();
		const int64_t len = _size(p_ofs);
		bool found = false;
		for (int64_t i = 0; i < len; i++) {
			const uint64_t entry = uint64_t(p_ofs) + 8 + 12 * uint64_t(i);
			if (entry + 12 > size) {
				break; // The stored count runs past the buffer.
			}
			const uint32_t khash = decode_uint32(rd + entry);
			if (khash == hash) {
				Variant key = _get_at_ofs(decode_uint32(rd + entry + 4), rd, err);
				if (err) {
					return Variant();
				}
				if (key == p_key) {
					return _get_at_ofs(decode_uint32(rd + entry + 8), rd, err);
				}
				found = true;
			} else if (found) {
				break; // The run of equal hashes is over.
			}
		}
		err = true;
		return Variant();
	}
	err = true;
	return Variant();
}

uint32_t PackedDataContainer::_pack(const Variant &p_data, Vector<uint8_t> &tmpdata, HashMap<String, uint32_t> &string_cache, int p_depth) {
	switch (p_data.get_type()) {
		case Variant::STRING: {
			const String s = p_data;
			if (const uint32_t *cached = string_cache.getptr(s)) {
				return *cached;
			}
			string_cache[s] = tmpdata.size();
			[[fallthrough]];
		}
		case Variant::NIL:
		case Variant::BOOL:
		case Variant::INT:
		case Variant::FLOAT:
		case Variant::VECTOR2:
		case Variant::VECTOR2I:
		case Variant::RECT2:
		case Variant::RECT2I:
		case Variant::VECTOR3:
		case Variant::VECTOR3I:
		case Variant::TRANSFORM2D:
		case Variant::VECTOR4:
		case Variant::VECTOR4I:
		case Variant::PLANE:
		case Variant::QUATERNION:
		case Variant::AABB:
		case Variant::BASIS:
		case Variant::TRANSFORM3D:
		case Variant::PROJECTION:
		case Variant::COLOR:
		case Variant::STRING_NAME:
		case Variant::NODE_PATH:
		case Variant::CALLABLE:
		case Variant::SIGNAL:
		case Variant::PACKED_BYTE_ARRAY:
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
		case Variant::PACKED_STRING_ARRAY:
		case Variant::PACKED_VECTOR2_ARRAY:
		case Variant::PACKED_VECTOR3_ARRAY:
		case Variant::PACKED_COLOR_ARRAY:
		case Variant::PACKED_VECTOR4_ARRAY: {
			int len = 0;
			if (encode_variant(p_data, nullptr, len, false) != OK) {
				return _pack(Variant(), tmpdata, string_cache, p_depth);
			}
			const uint32_t pos = tmpdata.size();
			tmpdata.resize(tmpdata.size() + len);
			encode_variant(p_data, &tmpdata.ptrw()[pos], len, false);
			return pos;
		}
		case Variant::RID:
		case Variant::OBJECT: {
			return _pack(Variant(), tmpdata, string_cache, p_depth);
		}
		case Variant::DICTIONARY: {
			const Dictionary d = p_data;
			const uint32_t retval = tmpdata.size();
			if (p_depth >= PACK_MAX_DEPTH) {
				pack_failed = true;
				return retval;
			}
			const int len = d.size();
			tmpdata.resize(tmpdata.size() + 8 + len * 12);
			encode_uint32(TYPE_DICT, &tmpdata.ptrw()[retval + 0]);
			encode_uint32(len, &tmpdata.ptrw()[retval + 4]);

			Vector<DictKey> sortk;
			const Array keys = d.keys();
			for (int i = 0; i < keys.size(); i++) {
				DictKey dk;
				dk.hash = keys[i].hash();
				dk.key = keys[i];
				sortk.push_back(dk);
			}
			// Stable, so keys with equal hashes keep the dictionary's order.
			for (int i = 1; i < sortk.size(); i++) {
				DictKey moving = sortk[i];
				int j = i - 1;
				while (j >= 0 && moving < sortk[j]) {
					sortk.set(j + 1, sortk[j]);
					j--;
				}
				sortk.set(j + 1, moving);
			}

			for (int i = 0; i < sortk.size(); i++) {
				encode_uint32(sortk[i].hash, &tmpdata.ptrw()[retval + 8 + i * 12 + 0]);
				const uint32_t ksize = _pack(sortk[i].key, tmpdata, string_cache, p_depth + 1);
				encode_uint32(ksize, &tmpdata.ptrw()[retval + 8 + i * 12 + 4]);
				const uint32_t vsize = _pack(d[sortk[i].key], tmpdata, string_cache, p_depth + 1);
				encode_uint32(vsize, &tmpdata.ptrw()[retval + 8 + i * 12 + 8]);
			}
			return retval;
		}
		case Variant::ARRAY: {
			const Array a = p_data;
			const uint32_t retval = tmpdata.size();
			if (p_depth >= PACK_MAX_DEPTH) {
				pack_failed = true;
				return retval;
			}
			const int len = a.size();
			tmpdata.resize(tmpdata.size() + 8 + len * 4);
			encode_uint32(TYPE_ARRAY, &tmpdata.ptrw()[retval + 0]);
			encode_uint32(len, &tmpdata.ptrw()[retval + 4]);

			for (int i = 0; i < len; i++) {
				const uint32_t ofs = _pack(a[i], tmpdata, string_cache, p_depth + 1);
				encode_uint32(ofs, &tmpdata.ptrw()[retval + 8 + i * 4]);
			}
			return retval;
		}
		default: {
		}
	}
	return _pack(Variant(), tmpdata, string_cache, p_depth);
}

Error PackedDataContainer::pack(const Variant &p_data) {
	ERR_FAIL_COND_V_MSG(p_data.get_type() != Variant::ARRAY && p_data.get_type() != Variant::DICTIONARY, ERR_INVALID_DATA, "PackedDataContainer can pack only Array and Dictionary type.");

	Vector<uint8_t> tmpdata;
	HashMap<String, uint32_t> string_cache;
	pack_failed = false;
	_pack(p_data, tmpdata, string_cache, 0);
	ERR_FAIL_COND_V_MSG(pack_failed, ERR_INVALID_DATA, "PackedDataContainer can't pack containers nested this deep (or holding themselves).");
	datalen = tmpdata.size();
	data = tmpdata;
	return OK;
}

void PackedDataContainer::_set_data(const Vector<uint8_t> &p_data) {
	data = p_data;
	datalen = data.size();
}

Vector<uint8_t> PackedDataContainer::_get_data() const {
	return data;
}

Variant PackedDataContainer::_iter_init(const Array &p_iter) {
	return _iter_init_ofs(p_iter, 0);
}

Variant PackedDataContainer::_iter_next(const Array &p_iter) {
	return _iter_next_ofs(p_iter, 0);
}

Variant PackedDataContainer::_iter_get(const Variant &p_iter) {
	return _iter_get_ofs(p_iter, 0);
}

void PackedDataContainer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("_set_data", "data"), &PackedDataContainer::_set_data);
	ClassDB::bind_method(D_METHOD("_get_data"), &PackedDataContainer::_get_data);
	ClassDB::bind_method(D_METHOD("_iter_init"), &PackedDataContainer::_iter_init);
	ClassDB::bind_method(D_METHOD("_iter_get"), &PackedDataContainer::_iter_get);
	ClassDB::bind_method(D_METHOD("_iter_next"), &PackedDataContainer::_iter_next);
	ClassDB::bind_method(D_METHOD("pack", "value"), &PackedDataContainer::pack);
	ClassDB::bind_method(D_METHOD("size"), &PackedDataContainer::size);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::PACKED_BYTE_ARRAY, "__data__", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_data", "_get_data");
}

/* References into a container */

Variant PackedDataContainerRef::_iter_init(const Array &p_iter) {
	return from->_iter_init_ofs(p_iter, offset);
}

Variant PackedDataContainerRef::_iter_next(const Array &p_iter) {
	return from->_iter_next_ofs(p_iter, offset);
}

Variant PackedDataContainerRef::_iter_get(const Variant &p_iter) {
	return from->_iter_get_ofs(p_iter, offset);
}

void PackedDataContainerRef::_bind_methods() {
	ClassDB::bind_method(D_METHOD("size"), &PackedDataContainerRef::size);
	ClassDB::bind_method(D_METHOD("_iter_init"), &PackedDataContainerRef::_iter_init);
	ClassDB::bind_method(D_METHOD("_iter_get"), &PackedDataContainerRef::_iter_get);
	ClassDB::bind_method(D_METHOD("_iter_next"), &PackedDataContainerRef::_iter_next);
}

Variant PackedDataContainerRef::get_keyed(const Variant &p_key, bool *r_valid) const {
	bool err = false;
	const Variant ret = from->_key_at_ofs(offset, p_key, err);
	if (r_valid) {
		*r_valid = !err;
	}
	return ret;
}

int PackedDataContainerRef::size() const {
	return from->_size(offset);
}
