#pragma once

// Stands in for a resource whose class is not available, keeping the class name and
// every stored property so the data survives a load and a save.

#include "core/io/resource.h"

class MissingResource : public Resource {
	ZVCLASS(MissingResource, Resource);

	HashMap<StringName, Variant> properties;
	String original_class;
	bool recording_properties = false;

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;

	static void _bind_methods();

public:
	void set_original_class(const String &p_class) { original_class = p_class; }
	String get_original_class() const { return original_class; }

	void set_recording_properties(bool p_enable) { recording_properties = p_enable; }
	bool is_recording_properties() const { return recording_properties; }

	virtual String get_saved_class_name() const override { return original_class; }

	MissingResource() {}
};
