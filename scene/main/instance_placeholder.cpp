#include "scene/main/instance_placeholder.h"

#include "core/io/resource_loader.h"
#include "core/object/class_db.h"

/* Placeholder */

bool InstancePlaceholder::_set(const StringName &p_name, const Variant &p_value) {
	stored_values.push_back({ p_name, p_value });
	return true;
}

bool InstancePlaceholder::_get(const StringName &p_name, Variant &r_ret) const {
	for (const StoredProperty &E : stored_values) {
		if (E.name == p_name) {
			r_ret = E.value;
			return true;
		}
	}
	return false;
}

void InstancePlaceholder::_get_property_list(List<PropertyInfo> *p_list) const {
	for (const StoredProperty &E : stored_values) {
		p_list->push_back(PropertyInfo(E.value.get_type(), E.name, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE));
	}
}

Dictionary InstancePlaceholder::get_stored_values(bool p_with_order) {
	Dictionary ret;
	PackedStringArray order;
	for (const StoredProperty &E : stored_values) {
		ret[E.name] = E.value;
		if (p_with_order) {
			order.push_back(E.name);
		}
	}
	if (p_with_order) {
		ret[".order"] = order;
	}
	return ret;
}

Node *InstancePlaceholder::_find_node_for_path(Node *p_instance, const NodePath &p_path) const {
	Node *n = p_instance->get_node_or_null(p_path);
	return n ? n : get_node_or_null(p_path);
}

void InstancePlaceholder::_set_value_on_instance(Node *p_instance, const StoredProperty &p_property) const {
	bool is_valid = false;
	const Variant current = p_instance->get(p_property.name, &is_valid);
	if (!is_valid) {
		p_instance->set(p_property.name, p_property.value);
		return;
	}
	const Variant &value = p_property.value;
	auto report = [&](const String &p_type) {
		ERR_PRINT(vformat("Property '%s' with type '%s' could not be set when creating instance of '%s'.", p_property.name, p_type, get_name()));
	};
	if (current.get_type() == Variant::ARRAY) {
		const Array current_array = current;
		if (value.get_type() == Variant::ARRAY && current_array.is_same_typed(value)) {
			p_instance->set(p_property.name, value, &is_valid);
			if (is_valid) {
				return;
			}
			ERR_PRINT(vformat("Array Property '%s' with type '%s' could not be set when creating instance of '%s'.", p_property.name, Variant::get_type_name(Variant::Type(current_array.get_typed_builtin())), get_name()));
		}
		const Array paths = value;
		Array converted = current_array.duplicate(false);
		converted.resize(paths.size());
		for (int i = 0; i < paths.size(); i++) {
			if (current_array.get_typed_builtin() == Variant::NODE_PATH) {
				converted[i] = paths[i];
			} else {
				converted[i] = _find_node_for_path(p_instance, paths[i]);
			}
		}
		p_instance->set(p_property.name, converted, &is_valid);
		if (!is_valid) {
			report("Array");
		}
		return;
	}
	if (current.get_type() == value.get_type()) {
		p_instance->set(p_property.name, value, &is_valid);
		if (!is_valid) {
			report(Variant::get_type_name(current.get_type()));
		}
	} else if (current.get_type() == Variant::OBJECT) {
		if (value.get_type() == Variant::NODE_PATH) {
			p_instance->set(p_property.name, _find_node_for_path(p_instance, value));
		}
	} else if (current.get_type() == Variant::NIL) {
		Ref<Resource> res = value;
		if (value.get_type() == Variant::NODE_PATH || res.is_valid()) {
			p_instance->set(p_property.name, value, &is_valid);
			if (!is_valid) {
				p_instance->set(p_property.name, _find_node_for_path(p_instance, NodePath(value)));
			}
		}
	} else {
		report(Variant::get_type_name(current.get_type()));
	}
}

Node *InstancePlaceholder::create_instance_from(Node *p_instance, bool p_replace) {
	ERR_FAIL_COND_V(!is_inside_tree(), nullptr);
	Node *base = get_parent();
	if (!base || !p_instance) {
		return nullptr;
	}
	p_instance->set_name(get_name());
	p_instance->set_multiplayer_authority(get_multiplayer_authority());
	const int pos = get_index(true);
	for (const StoredProperty &E : stored_values) {
		_set_value_on_instance(p_instance, E);
	}
	if (p_replace) {
		queue_free();
		base->remove_child(this);
	}
	base->add_child(p_instance);
	base->move_child(p_instance, pos);
	return p_instance;
}

Node *InstancePlaceholder::_create_instance_bind(bool p_replace, const Ref<Resource> &p_custom_scene) {
	ERR_FAIL_COND_V(!is_inside_tree(), nullptr);
	if (!get_parent()) {
		return nullptr;
	}
	// Scenes are instantiated by the packed-scene resource; without one no file gives a scene.
	Ref<Resource> scene = p_custom_scene.is_valid() ? p_custom_scene : ResourceLoader::load(path, "PackedScene");
	if (scene.is_null() || !scene->has_method("instantiate")) {
		return nullptr;
	}
	Node *instance = Object::cast_to<Node>(scene->call("instantiate").get_validated_object());
	return instance ? create_instance_from(instance, p_replace) : nullptr;
}

void InstancePlaceholder::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_stored_values", "with_order"), &InstancePlaceholder::get_stored_values, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("create_instance", "replace", "custom_scene"), &InstancePlaceholder::_create_instance_bind, DEFVAL(false), DEFVAL(Variant()));
	ClassDB::bind_method(D_METHOD("get_instance_path"), &InstancePlaceholder::get_instance_path);
}

/* Missing node */

bool MissingNode::_set(const StringName &p_name, const Variant &p_value) {
	if (recording_properties || recorded_properties.has(p_name)) {
		recorded_properties[p_name] = p_value;
		return true;
	}
	return false;
}

bool MissingNode::_get(const StringName &p_name, Variant &r_ret) const {
	const Variant *value = recorded_properties.getptr(p_name);
	if (!value) {
		return false;
	}
	r_ret = *value;
	return true;
}

void MissingNode::_get_property_list(List<PropertyInfo> *p_list) const {
	for (const KeyValue<StringName, Variant> &E : recorded_properties) {
		p_list->push_back(PropertyInfo(E.value.get_type(), E.key));
	}
}

PackedStringArray MissingNode::get_configuration_warnings() const {
	PackedStringArray warnings = Node::get_configuration_warnings();
	if (!original_scene.is_empty()) {
		warnings.push_back(vformat(RTR("This node was an instance of scene '%s', which was no longer available when this scene was loaded."), original_scene));
		warnings.push_back(RTR("Saving current scene will discard instance and all its properties, including editable children edits (if existing)."));
	} else if (!original_class.is_empty()) {
		warnings.push_back(vformat(RTR("This node was saved as class type '%s', which was no longer available when this scene was loaded."), original_class));
		warnings.push_back(RTR("Data from the original node is kept as a placeholder until this type of node is available again. It can hence be safely re-saved without risk of data loss."));
	} else {
		warnings.push_back(RTR("Unrecognized missing node. Check scene dependency errors for details."));
	}
	return warnings;
}

void MissingNode::_bind_methods() {
	const StringName c = get_class_static();
	ClassDB::bind_method(D_METHOD("set_original_class", "name"), &MissingNode::set_original_class);
	ClassDB::bind_method(D_METHOD("get_original_class"), &MissingNode::get_original_class);
	ClassDB::bind_method(D_METHOD("set_original_scene", "name"), &MissingNode::set_original_scene);
	ClassDB::bind_method(D_METHOD("get_original_scene"), &MissingNode::get_original_scene);
	ClassDB::bind_method(D_METHOD("set_recording_properties", "enable"), &MissingNode::set_recording_properties);
	ClassDB::bind_method(D_METHOD("is_recording_properties"), &MissingNode::is_recording_properties);
	ClassDB::add_property(c, PropertyInfo(Variant::STRING, "original_class", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_original_class", "get_original_class");
	ClassDB::add_property(c, PropertyInfo(Variant::STRING, "original_scene", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_original_scene", "get_original_scene");
	ClassDB::add_property(c, PropertyInfo(Variant::BOOL, "recording_properties", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_recording_properties", "is_recording_properties");
}
