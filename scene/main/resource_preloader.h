#pragma once

// Keeps resources under names so that a scene can carry them and scripts can fetch
// them by name without loading files.

#include "scene/main/node.h"

class ResourcePreloader : public Node {
	ZVCLASS(ResourcePreloader, Node);

	HashMap<StringName, Ref<Resource>> resources;

	void _set_resources(const Array &p_data);
	Array _get_resources() const;
	Vector<String> _get_resource_list() const;

protected:
	static void _bind_methods();

public:
	void add_resource(const StringName &p_name, const Ref<Resource> &p_resource);
	void remove_resource(const StringName &p_name);
	void rename_resource(const StringName &p_from_name, const StringName &p_to_name);
	bool has_resource(const StringName &p_name) const { return resources.has(p_name); }
	Ref<Resource> get_resource(const StringName &p_name) const;
	void get_resource_list(List<StringName> *p_list);
};
