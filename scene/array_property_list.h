#pragma once

// Exposes the elements of a variable-length list held by an object as ordinary
// properties named prefix + index + "/" + field, e.g. item_3/text. Each class keeps
// one base list filled at registration; each instance keeps a copy bound to itself.

#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"

class ArrayPropertyList {
public:
	struct Property {
		PropertyInfo info;
		Variant default_value;
		MethodBind *setter = nullptr;
		MethodBind *getter = nullptr;
	};

private:
	static Vector<ArrayPropertyList *> registered_bases;

	String prefix;
	MethodBind *count_getter = nullptr;
	HashMap<String, Property> properties;
	Object *object = nullptr;

	const Property *_resolve(const String &p_name, int *r_index) const;
	Variant _read(const String &p_field, const Property &p_property, int p_index) const;
	int _count() const;

public:
	void assign_prefix(const String &p_prefix) { prefix = p_prefix; }

	template <typename T>
	void set_count_getter(int (T::*p_getter)() const) {
		count_getter = create_method_bind(p_getter);
	}

	// Fields that the owning class forwards elsewhere itself have no setter or getter.
	void add_property(const PropertyInfo &p_info, const Variant &p_default) {
		Property prop;
		prop.info = p_info;
		prop.default_value = p_default;
		properties[p_info.name] = prop;
	}

	template <typename T, typename V>
	void add_property(const PropertyInfo &p_info, const Variant &p_default, void (T::*p_setter)(int, V), V (T::*p_getter)(int) const) {
		Property prop;
		prop.info = p_info;
		prop.default_value = p_default;
		prop.setter = create_method_bind(p_setter);
		prop.getter = create_method_bind(p_getter);
		properties[p_info.name] = prop;
	}

	static void register_base(ArrayPropertyList *p_base) { registered_bases.push_back(p_base); }
	static void release_bases();

	void init_for_object(const ArrayPropertyList *p_base, Object *p_object);
	bool has_properties() const { return !properties.is_empty(); }

	bool owns_property(const String &p_name, int *r_index = nullptr) const;
	bool fetch_value(const String &p_name, Variant &r_value) const;
	bool apply_value(const String &p_name, const Variant &p_value) const;
	bool default_for(const String &p_name, Variant &r_value) const;
	void append_properties(List<PropertyInfo> *p_list) const;
};
