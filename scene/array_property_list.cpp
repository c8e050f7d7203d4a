#include "scene/array_property_list.h"

Vector<ArrayPropertyList *> ArrayPropertyList::registered_bases;

namespace {

// An optional sign, then only decimal digits.
bool parse_index(const String &p_text, int &r_index) {
	if (p_text.is_empty()) {
		return false;
	}
	int start = (p_text[0] == '+' || p_text[0] == '-') ? 1 : 0;
	if (start == p_text.length()) {
		return false;
	}
	for (int i = start; i < p_text.length(); i++) {
		if (p_text[i] < '0' || p_text[i] > '9') {
			return false;
		}
	}
	r_index = int(p_text.to_int());
	return true;
}

} // namespace

int ArrayPropertyList::_count() const {
	if (!count_getter || !object) {
		return 0;
	}
	Callable::CallError ce;
	return count_getter->call(object, nullptr, 0, ce);
}

bool ArrayPropertyList::owns_property(const String &p_name, int *r_index) const {
	const int slash = p_name.rfind("/");
	if (slash < 0) {
		return false;
	}
	const String head = p_name.substr(0, slash);
	const String field = p_name.substr(slash + 1);
	if (!head.begins_with(prefix)) {
		return false;
	}
	int index = 0;
	if (!parse_index(head.substr(prefix.length()), index)) {
		return false;
	}
	if (r_index) {
		*r_index = index;
	}
	return properties.has(field);
}

const ArrayPropertyList::Property *ArrayPropertyList::_resolve(const String &p_name, int *r_index) const {
	int index = 0;
	if (!owns_property(p_name, &index)) {
		return nullptr;
	}
	if (index < 0 || index >= _count()) {
		return nullptr;
	}
	*r_index = index;
	return properties.getptr(p_name.substr(p_name.rfind("/") + 1));
}

Variant ArrayPropertyList::_read(const String &p_field, const Property &p_property, int p_index) const {
	if (p_property.getter) {
		const Variant index = p_index;
		const Variant *args[1] = { &index };
		Callable::CallError ce;
		return p_property.getter->call(object, args, 1, ce);
	}
	return object->get(StringName(prefix + String::num_int64(p_index) + "/" + p_field));
}

bool ArrayPropertyList::fetch_value(const String &p_name, Variant &r_value) const {
	int index = 0;
	const Property *prop = _resolve(p_name, &index);
	if (!prop) {
		return false;
	}
	r_value = _read(p_name.substr(p_name.rfind("/") + 1), *prop, index);
	return true;
}

bool ArrayPropertyList::apply_value(const String &p_name, const Variant &p_value) const {
	int index = 0;
	const Property *prop = _resolve(p_name, &index);
	if (!prop) {
		return false;
	}
	if (prop->setter) {
		const Variant idx = index;
		const Variant *args[2] = { &idx, &p_value };
		Callable::CallError ce;
		prop->setter->call(object, args, 2, ce);
	}
	return true;
}

bool ArrayPropertyList::default_for(const String &p_name, Variant &r_value) const {
	int index = 0;
	const Property *prop = _resolve(p_name, &index);
	if (!prop) {
		return false;
	}
	r_value = prop->default_value;
	return true;
}

void ArrayPropertyList::append_properties(List<PropertyInfo> *p_list) const {
	const int count = _count();
	for (int i = 0; i < count; i++) {
		for (const KeyValue<String, Property> &kv : properties) {
			PropertyInfo info = kv.value.info;
			if (!(info.usage & PROPERTY_USAGE_STORE_IF_NULL)) {
				const Variant value = _read(kv.key, kv.value, i);
				const Variant &def = kv.value.default_value;
				// Default-valued fields are shown but not saved.
				if (value.get_type() == def.get_type() && (value == def || (value.get_type() == Variant::FLOAT && Math::is_nan(double(value)) && Math::is_nan(double(def))))) {
					info.usage &= ~PROPERTY_USAGE_STORAGE;
				}
			}
			info.name = vformat("%s%d/%s", prefix, i, kv.key);
			p_list->push_back(info);
		}
	}
}

void ArrayPropertyList::init_for_object(const ArrayPropertyList *p_base, Object *p_object) {
	prefix = p_base->prefix;
	count_getter = p_base->count_getter;
	if (p_base != this) {
		properties.clear();
		properties.reserve(p_base->properties.size());
		for (const KeyValue<String, Property> &kv : p_base->properties) {
			properties.insert(kv.key, kv.value);
		}
	}
	object = p_object;
}

void ArrayPropertyList::release_bases() {
	for (ArrayPropertyList *base : registered_bases) {
		if (base->properties.is_empty()) {
			continue;
		}
		memdelete(base->count_getter);
		base->count_getter = nullptr;
		for (KeyValue<String, Property> &kv : base->properties) {
			if (kv.value.setter) {
				memdelete(kv.value.setter);
				if (kv.value.getter) {
					memdelete(kv.value.getter);
				}
			}
		}
		base->properties.clear();
	}
	registered_bases.clear();
}
