#include "core/variant/variant_setget.h"

#include "core/object/object.h"

// Keyed access (dictionaries and object properties) and the generic access by a key of
// any type, which picks keyed, named or indexed access from the base and key types.

VariantKeyedAccessors variant_keyed_setters_getters[Variant::VARIANT_MAX];

struct KeyedDictionary {
	static void set(Variant *p_base, const Variant *p_key, const Variant *p_value, bool *r_valid) {
		*r_valid = VariantInternal::get_dictionary(p_base)->set(*p_key, *p_value);
	}
	// An absent key leaves the result as it was.
	static void get(const Variant *p_base, const Variant *p_key, Variant *r_value, bool *r_valid) {
		const Variant *value = VariantInternal::get_dictionary(p_base)->getptr(*p_key);
		if (value) {
			*r_value = *value;
			*r_valid = true;
		} else {
			*r_valid = false;
		}
	}
	static bool has(const Variant *p_base, const Variant *p_key, bool *r_valid) {
		*r_valid = true;
		return VariantInternal::get_dictionary(p_base)->has(*p_key);
	}
	static void ptr_set(void *p_base, const void *p_key, const void *p_value) {
		reinterpret_cast<Dictionary *>(p_base)->set(*reinterpret_cast<const Variant *>(p_key), *reinterpret_cast<const Variant *>(p_value));
	}
	static void ptr_get(const void *p_base, const void *p_key, void *r_value) {
		const Variant *value = reinterpret_cast<const Dictionary *>(p_base)->getptr(*reinterpret_cast<const Variant *>(p_key));
		if (value) {
			*reinterpret_cast<Variant *>(r_value) = *value;
		}
	}
	static uint32_t ptr_has(const void *p_base, const void *p_key) {
		return reinterpret_cast<const Dictionary *>(p_base)->has(*reinterpret_cast<const Variant *>(p_key)) ? 1 : 0;
	}
};

// The object is looked up by its instance id, so a freed one is seen as absent.
struct KeyedObject {
	static void set(Variant *p_base, const Variant *p_key, const Variant *p_value, bool *r_valid) {
		Object *obj = p_base->get_validated_object();
		if (!obj) {
			*r_valid = false;
			return;
		}
		obj->set_keyed(*p_key, *p_value, r_valid);
	}
	static void get(const Variant *p_base, const Variant *p_key, Variant *r_value, bool *r_valid) {
		const Object *obj = p_base->get_validated_object();
		if (!obj) {
			*r_valid = false;
			*r_value = Variant();
			return;
		}
		*r_value = obj->get_keyed(*p_key, r_valid);
	}
	static bool has(const Variant *p_base, const Variant *p_key, bool *r_valid) {
		const Object *obj = p_base->get_validated_object();
		if (!obj) {
			*r_valid = false;
			return false;
		}
		*r_valid = true;
		bool exists = false;
		obj->get_keyed(*p_key, &exists);
		return exists;
	}
	// The raw base is a pointer to the object pointer; a null one does nothing.
	static void ptr_set(void *p_base, const void *p_key, const void *p_value) {
		Object *obj = p_base ? *reinterpret_cast<Object **>(p_base) : nullptr;
		if (obj) {
			obj->set_keyed(*reinterpret_cast<const Variant *>(p_key), *reinterpret_cast<const Variant *>(p_value));
		}
	}
	static void ptr_get(const void *p_base, const void *p_key, void *r_value) {
		const Object *obj = p_base ? *reinterpret_cast<Object *const *>(p_base) : nullptr;
		if (obj) {
			*reinterpret_cast<Variant *>(r_value) = obj->get_keyed(*reinterpret_cast<const Variant *>(p_key));
		}
	}
	static uint32_t ptr_has(const void *p_base, const void *p_key) {
		const Object *obj = p_base ? *reinterpret_cast<Object *const *>(p_base) : nullptr;
		ERR_FAIL_NULL_V(obj, false);
		bool valid = false;
		obj->get_keyed(*reinterpret_cast<const Variant *>(p_key), &valid);
		return valid ? 1 : 0;
	}
};

template <typename K>
static void register_keyed(Variant::Type p_type) {
	VariantKeyedAccessors &record = variant_keyed_setters_getters[p_type];
	record.setter = K::set;
	record.getter = K::get;
	record.checker = K::has;
	record.ptr_setter = K::ptr_set;
	record.ptr_getter = K::ptr_get;
	record.ptr_checker = K::ptr_has;
	record.valid = true;
}

void register_keyed_table() {
	register_keyed<KeyedDictionary>(Variant::DICTIONARY);
	register_keyed<KeyedObject>(Variant::OBJECT);
}

/* Lookups */

bool Variant::is_keyed(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, false);
	return variant_keyed_setters_getters[p_type].valid;
}

Variant::ValidatedKeyedSetter Variant::get_member_validated_keyed_setter(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
	return variant_keyed_setters_getters[p_type].setter;
}

Variant::ValidatedKeyedGetter Variant::get_member_validated_keyed_getter(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
	return variant_keyed_setters_getters[p_type].getter;
}

Variant::ValidatedKeyedChecker Variant::get_member_validated_keyed_checker(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
	return variant_keyed_setters_getters[p_type].checker;
}

Variant::PTRKeyedSetter Variant::get_member_ptr_keyed_setter(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
	return variant_keyed_setters_getters[p_type].ptr_setter;
}

Variant::PTRKeyedGetter Variant::get_member_ptr_keyed_getter(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
	return variant_keyed_setters_getters[p_type].ptr_getter;
}

Variant::PTRKeyedChecker Variant::get_member_ptr_keyed_checker(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
	return variant_keyed_setters_getters[p_type].ptr_checker;
}

/* Keyed access on a value */

void Variant::set_keyed(const Variant &p_key, const Variant &p_value, bool &r_valid) {
	const VariantKeyedAccessors &record = variant_keyed_setters_getters[type];
	if (record.valid) {
		record.setter(this, &p_key, &p_value, &r_valid);
	} else {
		r_valid = false;
	}
}

Variant Variant::get_keyed(const Variant &p_key, bool &r_valid) const {
	const VariantKeyedAccessors &record = variant_keyed_setters_getters[type];
	if (record.valid) {
		Variant ret;
		record.getter(this, &p_key, &ret, &r_valid);
		return ret;
	}
	r_valid = false;
	return Variant();
}

bool Variant::has_key(const Variant &p_key, bool &r_valid) const {
	const VariantKeyedAccessors &record = variant_keyed_setters_getters[type];
	if (record.valid) {
		return record.checker(this, &p_key, &r_valid);
	}
	r_valid = false;
	return false;
}

/* Generic access by a key of any type */

void Variant::set(const Variant &p_key, const Variant &p_value, bool *r_valid, SetGetError *err_code) {
	if (err_code) {
		*err_code = SETGET_OK;
	}

	bool valid = false;
	if (type == DICTIONARY || type == OBJECT) {
		set_keyed(p_key, p_value, valid);
		// A failure is reported through the code even when no flag was asked for.
		if (!valid && err_code) {
			*err_code = SETGET_KEYED_ERR;
		}
	} else {
		switch (p_key.type) {
			case STRING_NAME:
				set_named(*VariantInternal::get_string_name(&p_key), p_value, valid);
				if (!valid && err_code) {
					*err_code = SETGET_NAMED_ERR;
				}
				break;
			case STRING:
				set_named(StringName(*VariantInternal::get_string(&p_key)), p_value, valid);
				if (!valid && err_code) {
					*err_code = SETGET_NAMED_ERR;
				}
				break;
			case INT:
			case FLOAT: {
				const int64_t index = p_key.type == INT ? *VariantInternal::get_int(&p_key) : setget_double_to_int64(*VariantInternal::get_float(&p_key));
				bool oob = false;
				set_indexed(index, p_value, valid, oob);
				if (oob && err_code) {
					*err_code = SETGET_INDEXED_ERR;
				}
			} break;
			default:
				valid = false;
		}
	}

	if (r_valid) {
		*r_valid = valid;
	}
}

Variant Variant::get(const Variant &p_key, bool *r_valid, SetGetError *err_code) const {
	if (err_code) {
		*err_code = SETGET_OK;
	}

	Variant ret;
	bool valid = false;
	if (type == DICTIONARY || type == OBJECT) {
		ret = get_keyed(p_key, valid);
		if (!valid && err_code) {
			*err_code = SETGET_KEYED_ERR;
		}
	} else {
		switch (p_key.type) {
			case STRING_NAME:
				ret = get_named(*VariantInternal::get_string_name(&p_key), valid);
				if (!valid && err_code) {
					*err_code = SETGET_NAMED_ERR;
				}
				break;
			case STRING:
				ret = get_named(StringName(*VariantInternal::get_string(&p_key)), valid);
				if (!valid && err_code) {
					*err_code = SETGET_NAMED_ERR;
				}
				break;
			case INT:
			case FLOAT: {
				const int64_t index = p_key.type == INT ? *VariantInternal::get_int(&p_key) : setget_double_to_int64(*VariantInternal::get_float(&p_key));
				bool oob = false;
				ret = get_indexed(index, valid, oob);
				if (oob && err_code) {
					*err_code = SETGET_INDEXED_ERR;
				}
			} break;
			default:
				valid = false;
		}
	}

	if (r_valid) {
		*r_valid = valid;
	}
	return ret;
}
