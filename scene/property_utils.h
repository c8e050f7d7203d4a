#pragma once

// The value a property would have anyway (from the node's scenes, its script or its
// class), so that saving writes only what differs; and the custom-type script kept in
// metadata by resource UID.

#include "core/object/script_language.h"
#include "scene/main/node.h"

class PropertyUtils {
public:
	// A place of a node inside a scene state. Scene states come with the packed
	// scenes; until then no node has any and the list stays empty.
	struct SceneStatePosition {
		Ref<Resource> state;
		int node = -1;
	};

	static Variant get_property_default_value(const Object *p_object, const StringName &p_property, bool *r_is_valid = nullptr, const Vector<SceneStatePosition> *p_states_stack_cache = nullptr, bool p_update_exports = false, const Node *p_owner = nullptr, bool *r_is_class_default = nullptr);
	static Vector<SceneStatePosition> get_node_states_stack(const Node *p_node, const Node *p_owner = nullptr, bool *r_instantiated_by_owner = nullptr);
	static Ref<Script> get_custom_type_script(const Object *p_object);
	static void assign_custom_type_script(Object *p_object, const Ref<Script> &p_script);
};
