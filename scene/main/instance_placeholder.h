#pragma once

// Stands for a sub-scene instance that a scene loads on demand: keeps the sub-scene's
// path and the properties the scene set on the instance, and can later put the real
// instance in its place.

#include "scene/main/node.h"

class InstancePlaceholder : public Node {
	ZVCLASS(InstancePlaceholder, Node);

	struct StoredProperty {
		StringName name;
		Variant value;
	};

	String path;
	List<StoredProperty> stored_values;

	Node *_find_node_for_path(Node *p_instance, const NodePath &p_path) const;
	void _set_value_on_instance(Node *p_instance, const StoredProperty &p_property) const;
	Node *_create_instance_bind(bool p_replace, const Ref<Resource> &p_custom_scene);

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	static void _bind_methods();

public:
	void store_instance_path(const String &p_path) { path = p_path; }
	String get_instance_path() const { return path; }
	Dictionary get_stored_values(bool p_with_order = false);
	// Puts an already instantiated sub-scene in the placeholder's place, with the
	// stored properties applied.
	Node *create_instance_from(Node *p_instance, bool p_replace = false);
};

// Stands for a node whose class is not registered or whose sub-scene is missing,
// keeping every property so that the scene saves again without loss.
class MissingNode : public Node {
	ZVCLASS(MissingNode, Node);

	HashMap<StringName, Variant> recorded_properties;
	String original_class;
	String original_scene;
	bool recording_properties = false;

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	static void _bind_methods();

public:
	void set_original_class(const String &p_class) { original_class = p_class; }
	String get_original_class() const { return original_class; }
	void set_original_scene(const String &p_scene) { original_scene = p_scene; }
	String get_original_scene() const { return original_scene; }
	void set_recording_properties(bool p_enable) { recording_properties = p_enable; }
	bool is_recording_properties() const { return recording_properties; }

	PackedStringArray get_configuration_warnings() const override;
};
