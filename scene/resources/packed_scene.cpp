#include "scene/resources/packed_scene.h"

#include "core/io/missing_resource.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/templates/hash_map.h"
#include "core/variant/callable_bind.h"
#include "scene/main/instance_placeholder.h"
#include "scene/main/node.h"
#include "scene/property_utils.h"

// Marks a connection as made by instantiation; packing strips it again.
static constexpr uint32_t CONNECT_INHERITED = 32;

/* Building */

int32_t SceneState::add_name(const StringName &p_name) {
	names.push_back(p_name);
	return names.size() - 1;
}

int32_t SceneState::add_value(const Variant &p_value) {
	variants.push_back(p_value);
	return variants.size() - 1;
}

int32_t SceneState::add_node_path(const NodePath &p_path) {
	node_paths.push_back(p_path);
	return (node_paths.size() - 1) | FLAG_REF_IS_PATH;
}

int32_t SceneState::add_node(int32_t p_parent, int32_t p_owner, int32_t p_type, int32_t p_name, int32_t p_instance, int32_t p_index) {
	NodeRecord nd;
	nd.parent = p_parent;
	nd.owner = p_owner;
	nd.type = p_type;
	nd.name = p_name;
	nd.instance = p_instance;
	nd.index = p_index;
	nodes.push_back(nd);
	return nodes.size() - 1;
}

void SceneState::add_node_property(int32_t p_node, int32_t p_name, int32_t p_value, bool p_deferred_node_path) {
	ERR_FAIL_INDEX(p_node, nodes.size());
	ERR_FAIL_INDEX(p_name, names.size());
	ERR_FAIL_INDEX(p_value, variants.size());
	NodeProperty prop;
	prop.name = p_name | (p_deferred_node_path ? FLAG_PROPERTY_DEFERRED_NODE_PATH : 0);
	prop.value = p_value;
	nodes.edit[p_node].properties.push_back(prop);
}

void SceneState::add_node_group(int32_t p_node, int32_t p_group) {
	ERR_FAIL_INDEX(p_node, nodes.size());
	ERR_FAIL_INDEX(p_group, names.size());
	nodes.edit[p_node].groups.push_back(p_group);
}

void SceneState::add_connection(int32_t p_from, int32_t p_to, int32_t p_signal, int32_t p_method, int32_t p_flags, int32_t p_unbinds, const Vector<int32_t> &p_binds) {
	ERR_FAIL_INDEX(p_signal, names.size());
	ERR_FAIL_INDEX(p_method, names.size());
	for (int i = 0; i < p_binds.size(); i++) {
		ERR_FAIL_INDEX(p_binds[i], variants.size());
	}
	ConnectionRecord c;
	c.from = p_from;
	c.to = p_to;
	c.signal = p_signal;
	c.method = p_method;
	c.flags = p_flags;
	c.unbinds = p_unbinds;
	c.binds = p_binds;
	connections.push_back(c);
}

void SceneState::add_editable_instance(const NodePath &p_path) {
	editable_instances.push_back(p_path);
}

void SceneState::set_base_scene(int32_t p_idx) {
	ERR_FAIL_INDEX(p_idx, variants.size());
	base_scene_idx = p_idx;
}

void SceneState::clear() {
	names.clear();
	variants.clear();
	nodes.clear();
	connections.clear();
	node_paths.clear();
	editable_instances.clear();
	base_scene_idx = -1;
}

Error SceneState::copy_from(const Ref<SceneState> &p_scene_state) {
	ERR_FAIL_COND_V(p_scene_state.is_null(), ERR_INVALID_PARAMETER);
	clear();
	names.append_array(p_scene_state->names);
	variants.append_array(p_scene_state->variants);
	nodes.append_array(p_scene_state->nodes);
	connections.append_array(p_scene_state->connections);
	node_paths.append_array(p_scene_state->node_paths);
	editable_instances.append_array(p_scene_state->editable_instances);
	base_scene_idx = p_scene_state->base_scene_idx;
	return OK;
}

/* The scene dictionary */

Dictionary SceneState::get_bundled_scene() const {
	PackedStringArray rnames;
	rnames.resize(names.size());
	for (int i = 0; i < names.size(); i++) {
		rnames.edit[i] = names[i];
	}

	Dictionary d;
	d["names"] = rnames;
	Array rvariants;
	for (int i = 0; i < variants.size(); i++) {
		rvariants.push_back(variants[i]);
	}
	d["variants"] = rvariants;

	Vector<int32_t> rnodes;
	d["node_count"] = nodes.size();
	for (int i = 0; i < nodes.size(); i++) {
		const NodeRecord &nd = nodes[i];
		rnodes.push_back(nd.parent);
		rnodes.push_back(nd.owner);
		rnodes.push_back(nd.type);
		uint32_t name_word = nd.name;
		if (nd.index < (1 << (32 - NAME_BITS)) - 1) { // Larger child indices do not fit beside the name.
			name_word |= uint32_t(nd.index + 1) << NAME_BITS;
		}
		rnodes.push_back(int32_t(name_word));
		rnodes.push_back(nd.instance);
		rnodes.push_back(nd.properties.size());
		for (int j = 0; j < nd.properties.size(); j++) {
			rnodes.push_back(nd.properties[j].name);
			rnodes.push_back(nd.properties[j].value);
		}
		rnodes.push_back(nd.groups.size());
		for (int j = 0; j < nd.groups.size(); j++) {
			rnodes.push_back(nd.groups[j]);
		}
	}
	d["nodes"] = PackedInt32Array(rnodes);

	Vector<int32_t> rconns;
	d["conn_count"] = connections.size();
	for (int i = 0; i < connections.size(); i++) {
		const ConnectionRecord &cd = connections[i];
		rconns.push_back(cd.from);
		rconns.push_back(cd.to);
		rconns.push_back(cd.signal);
		rconns.push_back(cd.method);
		rconns.push_back(cd.flags);
		rconns.push_back(cd.binds.size());
		for (int j = 0; j < cd.binds.size(); j++) {
			rconns.push_back(cd.binds[j]);
		}
		rconns.push_back(cd.unbinds);
	}
	d["conns"] = PackedInt32Array(rconns);

	Array rnode_paths;
	for (int i = 0; i < node_paths.size(); i++) {
		rnode_paths.push_back(node_paths[i]);
	}
	d["node_paths"] = rnode_paths;

	Array reditable;
	for (int i = 0; i < editable_instances.size(); i++) {
		reditable.push_back(editable_instances[i]);
	}
	d["editable_instances"] = reditable;

	if (base_scene_idx >= 0) {
		d["base_scene"] = base_scene_idx;
	}
	d["version"] = 3;
	return d;
}

void SceneState::set_bundled_scene(const Dictionary &p_dictionary) {
	ERR_FAIL_COND(!p_dictionary.has("names"));
	ERR_FAIL_COND(!p_dictionary.has("variants"));
	ERR_FAIL_COND(!p_dictionary.has("node_count"));
	ERR_FAIL_COND(!p_dictionary.has("nodes"));
	ERR_FAIL_COND(!p_dictionary.has("conn_count"));
	ERR_FAIL_COND(!p_dictionary.has("conns"));

	int version = 1;
	if (p_dictionary.has("version")) {
		version = p_dictionary["version"];
	}
	ERR_FAIL_COND_MSG(version > 3, "Save format version too new.");

	const int node_count = p_dictionary["node_count"];
	const PackedInt32Array snodes = p_dictionary["nodes"];
	ERR_FAIL_COND(snodes.size() < node_count);
	const int conn_count = p_dictionary["conn_count"];
	const PackedInt32Array sconns = p_dictionary["conns"];
	ERR_FAIL_COND(sconns.size() < conn_count);
	// Damaged data could ask for more records than words; the counts are checked
	// against the words before anything is taken.
	ERR_FAIL_COND(node_count < 0 || conn_count < 0);

	// Decode into fresh tables first so that words running out leave the state as it was.
	Vector<NodeRecord> new_nodes;
	new_nodes.resize(node_count);
	{
		int idx = 0;
		const int total = snodes.size();
		const int32_t *r = snodes.ptr();
		auto take = [&](int32_t &r_word) -> bool {
			if (idx >= total) {
				return false;
			}
			r_word = r[idx++];
			return true;
		};
		for (int i = 0; i < node_count; i++) {
			NodeRecord &nd = new_nodes.edit[i];
			int32_t name_word = 0;
			int32_t count = 0;
			bool ok = take(nd.parent) && take(nd.owner) && take(nd.type) && take(name_word) && take(nd.instance) && take(count);
			ERR_FAIL_COND_MSG(!ok || count < 0 || count > (total - idx) / 2, "Node records run past the end of the scene data.");
			nd.name = name_word & NAME_INDEX_MASK;
			nd.index = int32_t(uint32_t(name_word) >> NAME_BITS) - 1;
			nd.properties.resize(count);
			for (int j = 0; j < count; j++) {
				take(nd.properties.edit[j].name);
				take(nd.properties.edit[j].value);
			}
			ok = take(count);
			ERR_FAIL_COND_MSG(!ok || count < 0 || count > total - idx, "Node records run past the end of the scene data.");
			nd.groups.resize(count);
			for (int j = 0; j < count; j++) {
				take(nd.groups.edit[j]);
			}
		}
	}

	Vector<ConnectionRecord> new_conns;
	new_conns.resize(conn_count);
	{
		int idx = 0;
		const int total = sconns.size();
		const int32_t *r = sconns.ptr();
		for (int i = 0; i < conn_count; i++) {
			ConnectionRecord &cd = new_conns.edit[i];
			ERR_FAIL_COND_MSG(total - idx < 6, "Connection records run past the end of the scene data.");
			cd.from = r[idx++];
			cd.to = r[idx++];
			cd.signal = r[idx++];
			cd.method = r[idx++];
			cd.flags = r[idx++];
			const int32_t bind_count = r[idx++];
			ERR_FAIL_COND_MSG(bind_count < 0 || bind_count > total - idx, "Connection records run past the end of the scene data.");
			cd.binds.resize(bind_count);
			for (int j = 0; j < bind_count; j++) {
				cd.binds.edit[j] = r[idx++];
			}
			if (version >= 3) {
				ERR_FAIL_COND_MSG(idx >= total, "Connection records run past the end of the scene data.");
				cd.unbinds = r[idx++];
			}
		}
	}

	const PackedStringArray snames = p_dictionary["names"];
	if (!snames.is_empty()) {
		names.resize(snames.size());
		for (int i = 0; i < snames.size(); i++) {
			names.edit[i] = snames[i];
		}
	}

	const Array svariants = p_dictionary["variants"];
	variants.resize(svariants.size());
	for (int i = 0; i < svariants.size(); i++) {
		variants.edit[i] = svariants[i];
	}

	nodes = new_nodes;
	connections = new_conns;

	Array np;
	if (p_dictionary.has("node_paths")) {
		np = p_dictionary["node_paths"];
	}
	node_paths.resize(np.size());
	for (int i = 0; i < np.size(); i++) {
		node_paths.edit[i] = np[i];
	}

	Array ei;
	if (p_dictionary.has("editable_instances")) {
		ei = p_dictionary["editable_instances"];
	}
	editable_instances.resize(ei.size());
	for (int i = 0; i < ei.size(); i++) {
		editable_instances.edit[i] = ei[i];
	}

	if (p_dictionary.has("base_scene")) {
		base_scene_idx = p_dictionary["base_scene"];
	}
}

/* Queries */

Ref<SceneState> SceneState::get_base_scene_state() const {
	if (base_scene_idx >= 0 && base_scene_idx < variants.size()) {
		Ref<PackedScene> ps = variants[base_scene_idx];
		if (ps.is_valid()) {
			return ps->get_state();
		}
	}
	return Ref<SceneState>();
}

StringName SceneState::get_node_type(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), StringName());
	if (nodes[p_idx].type == TYPE_INSTANTIATED) {
		return StringName();
	}
	return names[nodes[p_idx].type];
}

StringName SceneState::get_node_name(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), StringName());
	return names[nodes[p_idx].name];
}

NodePath SceneState::get_node_path(int p_idx, bool p_for_parent) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), NodePath());
	if (_has_no_parent(nodes[p_idx].parent)) {
		return p_for_parent ? NodePath() : NodePath(".");
	}

	Vector<StringName> sub_path;
	NodePath base_path;
	int nidx = p_idx;
	while (true) {
		const NodeRecord &nd = nodes[nidx];
		if (_has_no_parent(nd.parent)) {
			sub_path.insert(0, ".");
			break;
		}
		if (!p_for_parent || nidx != p_idx) {
			sub_path.insert(0, names[nd.name]);
		}
		if (nd.parent & FLAG_REF_IS_PATH) {
			base_path = node_paths[nd.parent & FLAG_MASK];
			break;
		}
		nidx = nd.parent & FLAG_MASK;
	}

	for (int i = base_path.get_name_count() - 1; i >= 0; i--) {
		sub_path.insert(0, base_path.get_name(i));
	}
	if (sub_path.is_empty()) {
		return NodePath(".");
	}
	return NodePath(sub_path, false);
}

NodePath SceneState::_ref_path(int32_t p_ref) const {
	if (p_ref & FLAG_REF_IS_PATH) {
		return node_paths[p_ref & FLAG_MASK];
	}
	return get_node_path(p_ref & FLAG_MASK);
}

NodePath SceneState::get_node_owner_path(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), NodePath());
	if (_has_no_parent(nodes[p_idx].owner)) {
		return NodePath();
	}
	return _ref_path(nodes[p_idx].owner);
}

bool SceneState::is_node_instance_placeholder(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), false);
	return nodes[p_idx].instance >= 0 && (nodes[p_idx].instance & FLAG_INSTANCE_PLACEHOLDER);
}

String SceneState::get_node_instance_placeholder(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), String());
	if (nodes[p_idx].instance >= 0 && (nodes[p_idx].instance & FLAG_INSTANCE_PLACEHOLDER)) {
		return variants[nodes[p_idx].instance & FLAG_MASK];
	}
	return String();
}

Ref<PackedScene> SceneState::get_node_instance(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), Ref<PackedScene>());
	const NodeRecord &nd = nodes[p_idx];
	if (nd.instance >= 0) {
		if (nd.instance & FLAG_INSTANCE_PLACEHOLDER) {
			return Ref<PackedScene>();
		}
		return variants[nd.instance & FLAG_MASK];
	}
	if (_has_no_parent(nd.parent) && base_scene_idx >= 0) {
		return variants[base_scene_idx];
	}
	return Ref<PackedScene>();
}

Vector<StringName> SceneState::get_node_groups(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), Vector<StringName>());
	Vector<StringName> groups;
	for (int i = 0; i < nodes[p_idx].groups.size(); i++) {
		groups.push_back(names[nodes[p_idx].groups[i]]);
	}
	return groups;
}

PackedStringArray SceneState::_get_node_groups_bind(int p_idx) const {
	const Vector<StringName> groups = get_node_groups(p_idx);
	PackedStringArray ret;
	for (int i = 0; i < groups.size(); i++) {
		ret.push_back(groups[i]);
	}
	return ret;
}

int SceneState::get_node_index(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), -1);
	return nodes[p_idx].index;
}

int SceneState::get_node_property_count(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), -1);
	return nodes[p_idx].properties.size();
}

StringName SceneState::get_node_property_name(int p_idx, int p_prop) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), StringName());
	ERR_FAIL_INDEX_V(p_prop, nodes[p_idx].properties.size(), StringName());
	return names[nodes[p_idx].properties[p_prop].name & PROPERTY_NAME_MASK];
}

Variant SceneState::get_node_property_value(int p_idx, int p_prop) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), Variant());
	ERR_FAIL_INDEX_V(p_prop, nodes[p_idx].properties.size(), Variant());
	return variants[nodes[p_idx].properties[p_prop].value];
}

NodePath SceneState::get_connection_source(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), NodePath());
	return _ref_path(connections[p_idx].from);
}

StringName SceneState::get_connection_signal(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), StringName());
	return names[connections[p_idx].signal];
}

NodePath SceneState::get_connection_target(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), NodePath());
	return _ref_path(connections[p_idx].to);
}

StringName SceneState::get_connection_method(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), StringName());
	return names[connections[p_idx].method];
}

int SceneState::get_connection_flags(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), -1);
	return connections[p_idx].flags;
}

Array SceneState::get_connection_binds(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), Array());
	Array binds;
	for (int i = 0; i < connections[p_idx].binds.size(); i++) {
		binds.push_back(variants[connections[p_idx].binds[i]]);
	}
	return binds;
}

int SceneState::get_connection_unbinds(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), -1);
	return connections[p_idx].unbinds;
}

Variant SceneState::get_property_value(int p_node, const StringName &p_property, bool &r_found, bool &r_node_deferred) const {
	r_found = false;
	r_node_deferred = false;
	ERR_FAIL_COND_V(p_node < 0, Variant());
	if (p_node < nodes.size()) {
		const Vector<NodeProperty> &props = nodes[p_node].properties;
		for (int i = 0; i < props.size(); i++) {
			if (names[props[i].name & PROPERTY_NAME_MASK] == p_property) {
				r_found = true;
				r_node_deferred = props[i].name & FLAG_PROPERTY_DEFERRED_NODE_PATH;
				return variants[props[i].value];
			}
		}
	}
	return Variant();
}

bool SceneState::is_node_in_group(int p_node, const StringName &p_group) const {
	ERR_FAIL_COND_V(p_node < 0, false);
	if (p_node < nodes.size()) {
		for (int i = 0; i < nodes[p_node].groups.size(); i++) {
			if (names[nodes[p_node].groups[i]] == p_group) {
				return true;
			}
		}
	}
	return false;
}

bool SceneState::is_connection(int p_node, const StringName &p_signal, int p_to_node, const StringName &p_to_method) const {
	ERR_FAIL_COND_V(p_node < 0, false);
	ERR_FAIL_COND_V(p_to_node < 0, false);
	if (p_node < nodes.size() && p_to_node < nodes.size()) {
		int signal_idx = -1;
		int method_idx = -1;
		for (int i = 0; i < names.size(); i++) {
			if (names[i] == p_signal) {
				signal_idx = i;
			} else if (names[i] == p_to_method) {
				method_idx = i;
			}
		}
		if (signal_idx >= 0 && method_idx >= 0) {
			for (int i = 0; i < connections.size(); i++) {
				const ConnectionRecord &c = connections[i];
				if (c.from == p_node && c.to == p_to_node && c.signal == signal_idx && c.method == method_idx) {
					return true;
				}
			}
		}
	}
	return false;
}

bool SceneState::has_path_connection(const NodePath &p_node_from, const StringName &p_signal, const NodePath &p_node_to, const StringName &p_method, bool p_no_inheritance) const {
	const SceneState *ss = this;
	Ref<SceneState> keep;
	// A cyclic chain of base scenes would never end; each state is visited once.
	HashSet<const SceneState *> seen;
	while (ss && !seen.has(ss)) {
		seen.insert(ss);
		for (int i = 0; i < ss->connections.size(); i++) {
			if (ss->get_connection_source(i) == p_node_from && ss->get_connection_signal(i) == p_signal && ss->get_connection_target(i) == p_node_to && ss->get_connection_method(i) == p_method) {
				return true;
			}
		}
		if (p_no_inheritance) {
			break;
		}
		keep = ss->get_base_scene_state();
		ss = keep.ptr();
	}
	return false;
}

Vector<String> SceneState::get_node_deferred_nodepath_properties(int p_idx) const {
	Vector<String> ret;
	ERR_FAIL_COND_V(p_idx < 0, ret);
	if (p_idx < nodes.size()) {
		for (const NodeProperty &np : nodes[p_idx].properties) {
			if (np.name & FLAG_PROPERTY_DEFERRED_NODE_PATH) {
				ret.push_back(names[np.name & PROPERTY_NAME_MASK]);
			}
		}
	}
	return ret;
}

Ref<Resource> SceneState::find_resource_by_path(const String &p_path) const {
	for (const Variant &v : variants) {
		Ref<Resource> res = v;
		if (res.is_valid() && res->get_path() == p_path) {
			return res;
		}
	}
	return Ref<Resource>();
}

bool SceneState::rename_group(const StringName &p_old_name, const StringName &p_new_name) {
	bool found = false;
	for (const NodeRecord &nd : nodes) {
		for (int32_t g : nd.groups) {
			if (names[g] == p_old_name) {
				names.edit[g] = p_new_name;
				found = true;
				break;
			}
		}
	}
	return found;
}

bool SceneState::remove_group(const StringName &p_name) {
	bool found = false;
	for (NodeRecord &nd : nodes) {
		for (int i = 0; i < nd.groups.size(); i++) {
			if (names[nd.groups[i]] == p_name) {
				nd.groups.remove_at(i);
				found = true;
				break;
			}
		}
	}
	return found;
}

HashSet<StringName> SceneState::collect_groups() const {
	HashSet<StringName> ret;
	for (const NodeRecord &nd : nodes) {
		for (int32_t g : nd.groups) {
			ret.insert(names[g]);
		}
	}
	return ret;
}

/* Local-to-scene resources */

Ref<Resource> SceneState::get_remap_resource(const Ref<Resource> &p_resource, Resource::DuplicateMap &r_sub_remap, const Ref<Resource> &p_fallback, Node *p_for_scene) {
	ERR_FAIL_COND_V(p_resource.is_null(), Ref<Resource>());
	if (Ref<Resource> *found = r_sub_remap.getptr(p_resource)) {
		return *found;
	}
	if (p_fallback.is_valid() && p_fallback->is_local_to_scene() && p_fallback->get_class_name() == p_resource->get_class_name()) {
		p_fallback->reset_state();
		List<PropertyInfo> props;
		p_resource->get_property_list(&props);
		for (const PropertyInfo &pi : props) {
			if (!(pi.usage & PROPERTY_USAGE_STORAGE) || pi.name == "resource_path") {
				continue;
			}
			Variant value = p_resource->get(pi.name);
			Ref<Resource> sub = value;
			if (sub.is_valid() && sub->is_local_to_scene()) {
				Ref<Resource> current = p_fallback->get(pi.name);
				value = get_remap_resource(sub, r_sub_remap, current, p_fallback->get_local_scene());
			}
			p_fallback->set(pi.name, value);
		}
		p_fallback->set_scene_unique_id(p_resource->get_scene_unique_id());
		r_sub_remap[p_resource] = p_fallback;
		return p_fallback;
	}
	Ref<Resource> dup = p_resource->copy_for_local_scene(p_for_scene, r_sub_remap);
	r_sub_remap[p_resource] = dup;
	return dup;
}

Variant SceneState::remap_local_resource(const Variant &p_value, const NodeRecord &p_record, Resource::DuplicateMap &r_sub_remap, Node *p_node, const StringName &p_property, Resource::DuplicateMap &r_scene_remap, int p_idx, Node *p_root) {
	Ref<Resource> res = p_value;
	if (res.is_null() || !res->is_local_to_scene()) {
		return p_value;
	}
	if (p_record.instance >= 0) {
		Ref<Resource> current = p_node->get(p_property);
		return get_remap_resource(res, r_sub_remap, current, p_node);
	}
	Node *scene = p_idx != 0 ? p_root : p_node;
	if (Ref<Resource> *found = r_scene_remap.getptr(res)) {
		return *found;
	}
	Ref<Resource> dup = res->copy_for_local_scene(scene, r_scene_remap);
	r_scene_remap[res] = dup;
	return dup;
}

Array SceneState::remap_local_resources_in_array(Array &r_array, const NodeRecord &p_record, Resource::DuplicateMap &r_sub_remap, Node *p_node, const StringName &p_property, Resource::DuplicateMap &r_scene_remap, int p_idx, Node *p_root) {
	for (int i = 0; i < r_array.size(); i++) {
		if (r_array[i].get_type() == Variant::OBJECT) {
			r_array[i] = remap_local_resource(r_array[i], p_record, r_sub_remap, p_node, p_property, r_scene_remap, p_idx, p_root);
		}
	}
	return r_array;
}

Dictionary SceneState::remap_local_resources_in_dictionary(Dictionary &r_dict, const NodeRecord &p_record, Resource::DuplicateMap &r_sub_remap, Node *p_node, const StringName &p_property, Resource::DuplicateMap &r_scene_remap, int p_idx, Node *p_root) {
	Array keys = r_dict.keys();
	Array values = r_dict.values();
	if (!has_local_resource(values) && !has_local_resource(keys)) {
		return r_dict;
	}
	Array keys2 = keys.duplicate(true);
	Array values2 = values.duplicate(true);
	remap_local_resources_in_array(keys2, p_record, r_sub_remap, p_node, p_property, r_scene_remap, p_idx, p_root);
	remap_local_resources_in_array(values2, p_record, r_sub_remap, p_node, p_property, r_scene_remap, p_idx, p_root);
	r_dict.clear();
	for (int i = 0; i < keys2.size(); i++) {
		r_dict[keys2[i]] = values2[i];
	}
	return r_dict;
}

bool SceneState::has_local_resource(const Array &p_array) {
	for (int i = 0; i < p_array.size(); i++) {
		Ref<Resource> res = p_array[i];
		if (res.is_valid() && res->is_local_to_scene()) {
			return true;
		}
	}
	return false;
}

Array SceneState::prune_pinned_properties(Node *p_node) {
	Array pinned = p_node->get_meta("_edit_pinned_properties_", Array());
	if (pinned.is_empty()) {
		return Array();
	}
	HashSet<StringName> storable;
	List<PropertyInfo> props;
	p_node->get_property_list(&props);
	for (const PropertyInfo &pi : props) {
		if (pi.usage & PROPERTY_USAGE_STORAGE) {
			storable.insert(pi.name);
		}
	}
	for (int i = 0; i < pinned.size();) {
		if (storable.has(StringName(pinned[i]))) {
			i++;
		} else {
			pinned.remove_at(i);
		}
	}
	if (pinned.is_empty()) {
		p_node->remove_meta("_edit_pinned_properties_");
	}
	return pinned;
}

/* Instantiation */

Node *SceneState::_find_ref(Node *p_root, int32_t p_ref, const Vector<Node *> &p_created, int p_count, bool &r_bad) const {
	r_bad = false;
	if (p_ref & FLAG_REF_IS_PATH) {
		const int pidx = p_ref & FLAG_MASK;
		if (pidx >= node_paths.size() || !p_root) {
			r_bad = pidx >= node_paths.size();
			return nullptr;
		}
		return p_root->get_node_or_null(node_paths[pidx]);
	}
	const int idx = p_ref & FLAG_MASK;
	if (idx >= p_count) {
		r_bad = true;
		return nullptr;
	}
	return p_created[idx];
}

namespace {
// One deferred node-path property, resolved once the whole tree exists.
struct DeferredNodePathProperty {
	ObjectID base;
	StringName property;
	Variant value;
};

// Parents of a scene under construction own everything attached to them; a failure
// frees what was built so far.
struct BuiltNodes {
	Vector<Node *> created;
	List<Node *> stray;
	bool done = false;

	~BuiltNodes() {
		if (done) {
			return;
		}
		for (Node *n : stray) {
			memdelete(n);
		}
		if (!created.is_empty() && created[0]) {
			memdelete(created[0]);
		}
	}
};

bool _is_node_class(const StringName &p_class, const StringName &p_base) {
	return ClassDB::is_parent_class(p_class, p_base);
}
} // namespace

Node *SceneState::instantiate(GenEditState p_edit_state) const {
	(void)p_edit_state;
	const int nc = nodes.size();
	ERR_FAIL_COND_V_MSG(nc == 0, nullptr, vformat("Failed to instantiate scene state of \"%s\", node count is 0. Make sure the PackedScene resource is valid.", path));

	const int sname_count = names.size();
	const int prop_count = variants.size();

	BuiltNodes built;
	built.created.resize(nc);
	Node **created = built.created.ptrw();
	for (int i = 0; i < nc; i++) {
		created[i] = nullptr; // A failure frees the root, if one was made.
	}
	Resource::DuplicateMap resources_local_to_scene;
	LocalVector<DeferredNodePathProperty> deferred_node_paths;

	for (int i = 0; i < nc; i++) {
		const NodeRecord &n = nodes[i];
		Node *parent = nullptr;

		if (i > 0) {
			ERR_FAIL_COND_V_MSG(n.parent == -1, nullptr, vformat("Invalid scene: node %s does not specify its parent node.", n.name >= 0 && n.name < sname_count ? String(names[n.name]) : String()));
			bool bad = false;
			if (n.parent & FLAG_REF_IS_PATH) {
				ERR_FAIL_INDEX_V(n.parent & FLAG_MASK, node_paths.size(), nullptr);
				parent = created[0]->get_node_or_null(node_paths[n.parent & FLAG_MASK]);
			} else {
				ERR_FAIL_INDEX_V(n.parent & FLAG_MASK, nc, nullptr);
				ERR_FAIL_INDEX_V(n.parent & FLAG_MASK, i, nullptr); // Parents come before their children.
				parent = _find_ref(created[0], n.parent, built.created, nc, bad);
			}
		} else {
			ERR_FAIL_COND_V_MSG(n.parent != -1, nullptr, vformat("Invalid scene: root node %s cannot specify a parent node.", n.name >= 0 && n.name < sname_count ? String(names[n.name]) : String()));
			ERR_FAIL_COND_V_MSG(n.type == TYPE_INSTANTIATED && base_scene_idx < 0, nullptr, vformat("Invalid scene: root node %s in an instance, but there's no base scene.", n.name >= 0 && n.name < sname_count ? String(names[n.name]) : String()));
		}
		ERR_FAIL_INDEX_V(n.name, sname_count, nullptr);

		Node *node = nullptr;
		bool made_here = false; // Freed by us on failure until it joins the tree.
		bool is_inherited_root = false;

		if (i == 0 && base_scene_idx >= 0) {
			ERR_FAIL_INDEX_V(base_scene_idx, prop_count, nullptr);
			Ref<PackedScene> sdata = variants[base_scene_idx];
			ERR_FAIL_COND_V(sdata.is_null(), nullptr);
			node = sdata->instantiate(PackedScene::GEN_EDIT_STATE_DISABLED);
			ERR_FAIL_NULL_V(node, nullptr);
			is_inherited_root = true;
			made_here = true;
		} else if (n.instance >= 0) {
			ERR_FAIL_INDEX_V(n.instance & FLAG_MASK, prop_count, nullptr);
			if (n.instance & FLAG_INSTANCE_PLACEHOLDER) {
				const String scene_path = variants[n.instance & FLAG_MASK];
				InstancePlaceholder *ip = memnew(InstancePlaceholder);
				ip->store_instance_path(scene_path);
				node = ip;
				node->set_scene_instance_load_placeholder(true);
			} else {
				Ref<PackedScene> sdata = variants[n.instance & FLAG_MASK];
				ERR_FAIL_COND_V_MSG(sdata.is_null(), nullptr, "Scene instance is missing.");
				node = sdata->instantiate(PackedScene::GEN_EDIT_STATE_DISABLED);
				ERR_FAIL_NULL_V_MSG(node, nullptr, vformat("Failed to load scene dependency: \"%s\". Make sure the required scene is valid.", sdata->get_path()));
			}
			made_here = true;
		} else if (n.type == TYPE_INSTANTIATED) {
			// The node comes from an instanced or base scene: find it under its parent.
			if (parent) {
				node = parent->get_node_or_null(NodePath(Vector<StringName>{ names[n.name] }, false));
			}
		} else {
			ERR_FAIL_INDEX_V(n.type, sname_count, nullptr);
			const StringName type = names[n.type];
			Object *obj = ClassDB::instantiate(type);
			node = Object::cast_to<Node>(obj);
			if (!node) {
				if (obj) {
					memdelete(obj);
				}
				// Keep the scene usable: a stand-in of the parent's kind carries the data.
				StringName stand_in = "Node";
				if (parent) {
					const StringName pc = parent->get_class_name();
					if (_is_node_class(pc, "Control")) {
						stand_in = "Control";
					} else if (_is_node_class(pc, "Node2D")) {
						stand_in = "Node2D";
					} else if (_is_node_class(pc, "Node3D")) {
						stand_in = "Node3D";
					}
				}
				Object *sobj = ClassDB::class_exists(stand_in) ? ClassDB::instantiate(stand_in) : nullptr;
				node = Object::cast_to<Node>(sobj);
				if (!node) {
					if (sobj) {
						memdelete(sobj);
					}
					node = memnew(Node);
				}
				WARN_PRINT(vformat("Node %s of type %s cannot be created. A placeholder will be created instead.", names[n.name], type));
			}
			made_here = true;
		}

		// A node not yet attached is freed here if the record turns out bad.
		struct Pending {
			Node *node = nullptr;
			~Pending() {
				if (node) {
					memdelete(node);
				}
			}
		} pending;
		if (made_here && i > 0) {
			pending.node = node;
		} else if (made_here) {
			created[0] = node; // The root is released by the built list on failure.
		}

		if (node) {
			Resource::DuplicateMap resources_local_to_sub_scene;
			for (int j = 0; j < n.properties.size(); j++) {
				const NodeProperty &p = n.properties[j];
				ERR_FAIL_INDEX_V(p.value, prop_count, nullptr);
				if (p.name & FLAG_PROPERTY_DEFERRED_NODE_PATH) {
					const uint32_t name_idx = p.name & PROPERTY_NAME_MASK;
					ERR_FAIL_UNSIGNED_INDEX_V(name_idx, (uint32_t)sname_count, nullptr);
					if (node->get_scene_instance_load_placeholder()) {
						node->set(names[name_idx], variants[p.value]);
					} else {
						deferred_node_paths.push_back({ node->get_instance_id(), names[name_idx], variants[p.value].duplicate() });
					}
					continue;
				}
				ERR_FAIL_INDEX_V(p.name, sname_count, nullptr);
				const StringName &pname = names[p.name];

				if (pname == StringName("script")) {
					List<Pair<StringName, Variant>> old_state;
					if (node->get_script_instance()) {
						node->get_script_instance()->get_property_state(old_state);
					}
					node->set_script(variants[p.value]);
					for (const Pair<StringName, Variant> &E : old_state) {
						node->set(E.first, E.second);
					}
					continue;
				}

				Variant value = variants[p.value];
				if (value.get_type() == Variant::OBJECT) {
					Ref<Resource> res = value;
					if (res.is_valid()) {
						value = remap_local_resource(value, n, resources_local_to_sub_scene, node, pname, resources_local_to_scene, i, created[0] ? created[0] : node);
					}
				} else if (is_inherited_root) {
					value = value.duplicate(true);
				}

				if (value.get_type() == Variant::ARRAY) {
					// Always a copy: remapping writes into the array, and the stored one
					// belongs to the state and to every other instance.
					Array set_array = Array(value).duplicate();
					bool valid = false;
					const Variant current = node->get(pname, &valid);
					if (valid && current.get_type() == Variant::ARRAY) {
						const Array current_array = current;
						if (!set_array.is_same_typed(current_array)) {
							set_array = Array(set_array, current_array.get_typed_builtin(), current_array.get_typed_class_name(), current_array.get_typed_script());
						}
					}
					value = remap_local_resources_in_array(set_array, n, resources_local_to_sub_scene, node, pname, resources_local_to_scene, i, created[0] ? created[0] : node);
				} else if (value.get_type() == Variant::DICTIONARY) {
					Dictionary set_dict = Dictionary(value).duplicate();
					bool valid = false;
					const Variant current = node->get(pname, &valid);
					if (valid && current.get_type() == Variant::DICTIONARY) {
						const Dictionary current_dict = current;
						if (!set_dict.is_same_typed(current_dict)) {
							set_dict = Dictionary(set_dict, current_dict.get_typed_key_builtin(), current_dict.get_typed_key_class_name(), current_dict.get_typed_key_script(), current_dict.get_typed_value_builtin(), current_dict.get_typed_value_class_name(), current_dict.get_typed_value_script());
						}
					}
					value = remap_local_resources_in_dictionary(set_dict, n, resources_local_to_sub_scene, node, pname, resources_local_to_scene, i, created[0] ? created[0] : node);
				}
				node->set(pname, value);
			}
			for (KeyValue<Ref<Resource>, Ref<Resource>> &E : resources_local_to_sub_scene) {
				if (E.value->get_local_scene() == node) {
					E.value->setup_local_to_scene();
				}
			}

			for (int j = 0; j < n.groups.size(); j++) {
				ERR_FAIL_INDEX_V(n.groups[j], sname_count, nullptr);
				node->add_to_group(names[n.groups[j]], true);
			}

			if (n.instance >= 0 || n.type != TYPE_INSTANTIATED || i == 0) {
				if (i > 0) {
					if (parent) {
						node->set_name(names[n.name]);
						parent->add_child(node);
						pending.node = nullptr;
						if (n.index >= 0 && n.index < parent->get_child_count(true) - 1) {
							parent->move_child(node, n.index);
						}
					} else {
						built.stray.push_back(node);
						pending.node = nullptr;
					}
				} else {
					node->set_name(names[n.name]);
				}
			}

			if (n.owner >= 0) {
				bool bad = false;
				if (!(n.owner & FLAG_REF_IS_PATH)) {
					ERR_FAIL_INDEX_V(n.owner & FLAG_MASK, nc, nullptr);
					ERR_FAIL_INDEX_V(n.owner & FLAG_MASK, i + 1, nullptr); // Owners come before what they own.
				}
				Node *owner = _find_ref(created[0] ? created[0] : node, n.owner, built.created, i, bad);
				if (!owner && !(n.owner & FLAG_REF_IS_PATH) && (n.owner & FLAG_MASK) == i) {
					owner = node;
				}
				if (owner && owner != node && owner->is_ancestor_of(node)) {
					node->set_owner(owner);
				}
			}

			node->remove_meta("_edit_pinned_properties_");
		}

		created[i] = node;
	}

	Node *root = created[0];

	for (const DeferredNodePathProperty &dnp : deferred_node_paths) {
		Node *base = Object::cast_to<Node>(ObjectDB::get_instance(dnp.base));
		ERR_CONTINUE_MSG(!base, vformat("Failed to set deferred property '%s' as the base node disappeared.", dnp.property));
		if (dnp.value.get_type() == Variant::ARRAY) {
			const Array paths = dnp.value;
			bool valid = false;
			Array array = base->get(dnp.property, &valid);
			ERR_CONTINUE_MSG(!valid, vformat("Failed to get property '%s' from node '%s'.", dnp.property, base->get_name()));
			array = array.duplicate();
			array.resize(paths.size());
			for (int i = 0; i < paths.size(); i++) {
				array[i] = base->get_node_or_null(paths[i]);
			}
			base->set(dnp.property, array);
		} else if (dnp.value.get_type() == Variant::DICTIONARY) {
			const Dictionary paths = dnp.value;
			bool valid = false;
			Dictionary dict = base->get(dnp.property, &valid);
			ERR_CONTINUE_MSG(!valid, vformat("Failed to get property '%s' from node '%s'.", dnp.property, base->get_name()));
			dict = dict.duplicate();
			const bool convert_key = dict.get_typed_key_builtin() == Variant::OBJECT && ClassDB::is_parent_class(dict.get_typed_key_class_name(), "Node");
			const bool convert_value = dict.get_typed_value_builtin() == Variant::OBJECT && ClassDB::is_parent_class(dict.get_typed_value_class_name(), "Node");
			const Array keys = paths.keys();
			for (int i = 0; i < keys.size(); i++) {
				Variant key = keys[i];
				Variant value = paths[key];
				if (convert_key) {
					key = base->get_node_or_null(key);
				}
				if (convert_value) {
					value = base->get_node_or_null(value);
				}
				dict[key] = value;
			}
			base->set(dnp.property, dict);
		} else {
			base->set(dnp.property, base->get_node_or_null(dnp.value));
		}
	}

	for (KeyValue<Ref<Resource>, Ref<Resource>> &E : resources_local_to_scene) {
		if (E.value->get_local_scene() == root) {
			E.value->setup_local_to_scene();
		}
	}

	for (int i = 0; i < connections.size(); i++) {
		const ConnectionRecord &c = connections[i];
		bool bad = false;
		Node *cfrom = _find_ref(root, c.from, built.created, nc, bad);
		ERR_FAIL_COND_V_MSG(bad, nullptr, "Index c.from & FLAG_MASK is out of bounds (nc).");
		Node *cto = _find_ref(root, c.to, built.created, nc, bad);
		ERR_FAIL_COND_V_MSG(bad, nullptr, "Index c.to & FLAG_MASK is out of bounds (nc).");
		if (!cfrom || !cto || c.signal < 0 || c.signal >= sname_count || c.method < 0 || c.method >= sname_count) {
			continue;
		}
		Callable callable(cto, names[c.method]);
		if (c.unbinds > 0) {
			callable = callable.unbind(c.unbinds);
		} else {
			Array binds;
			if (c.flags & CONNECT_APPEND_SOURCE_OBJECT) {
				binds.push_back(cfrom);
			}
			for (int32_t b : c.binds) {
				if (b >= 0 && b < prop_count) {
					binds.push_back(variants[b]);
				}
			}
			if (!binds.is_empty()) {
				callable = callable.bindv(binds);
			}
		}
		cfrom->connect(names[c.signal], callable, c.flags | CONNECT_PERSIST | CONNECT_INHERITED);
	}

	for (Node *n : built.stray) {
		memdelete(n);
	}
	built.stray.clear();

	for (const NodePath &ep : editable_instances) {
		Node *ei = root->get_node_or_null(ep);
		if (ei) {
			root->set_editable_instance(ei, true);
		}
	}

	built.done = true;
	return root;
}

/* Packing */

struct SceneState::PackMaps {
	HashMap<StringName, int32_t> name_map;
	HashMap<Variant, int32_t, VariantHasher, VariantComparator> variant_map;
	HashMap<Node *, int32_t> node_map;
	HashMap<Node *, int32_t> nodepath_map;
	Vector<StringName> name_list;
	Vector<Variant> variant_list;
	Vector<Node *> nodepath_list;

	int32_t name(const StringName &p_name) {
		if (const int32_t *idx = name_map.getptr(p_name)) {
			return *idx;
		}
		const int32_t idx = name_list.size();
		name_map[p_name] = idx;
		name_list.push_back(p_name);
		return idx;
	}
	int32_t value(const Variant &p_value) {
		if (const int32_t *idx = variant_map.getptr(p_value)) {
			return *idx;
		}
		const int32_t idx = variant_list.size();
		variant_map[p_value] = idx;
		variant_list.push_back(p_value);
		return idx;
	}
	int32_t path(Node *p_node) {
		if (const int32_t *idx = nodepath_map.getptr(p_node)) {
			return *idx;
		}
		const int32_t idx = nodepath_list.size();
		nodepath_map[p_node] = idx;
		nodepath_list.push_back(p_node);
		return idx;
	}
};

static bool _owned_by_editable(const Node *p_owner, const Node *p_node) {
	return p_node->get_owner() && p_owner->is_editable_instance(p_node->get_owner());
}

// Reads "type/hint:..." of a typed container's hint text.
static void _parse_type_hint(const String &p_text, int &r_type, int &r_hint) {
	r_type = Variant::NIL;
	r_hint = 0;
	const int slash = p_text.find("/");
	if (slash >= 0) {
		r_type = p_text.substr(0, slash).to_int();
		r_hint = p_text.substr(slash + 1).to_int();
	} else {
		r_type = p_text.to_int();
	}
}

Error SceneState::_record_node(Node *p_owner, Node *p_node, int32_t p_parent_idx, PackMaps &r_maps) {
	if (p_node != p_owner && p_node->get_owner() != p_owner && !_owned_by_editable(p_owner, p_node)) {
		return OK;
	}

	bool is_editable_instance = false;
	if (p_node != p_owner && !p_node->get_scene_file_path().is_empty() && p_owner->is_editable_instance(p_node)) {
		editable_instances.push_back(p_owner->get_path_to(p_node));
		is_editable_instance = true;
	} else if (p_node->get_owner() && p_owner->is_ancestor_of(p_node->get_owner()) && p_owner->is_editable_instance(p_node->get_owner())) {
		is_editable_instance = true;
	}

	NodeRecord nd;
	nd.name = r_maps.name(p_node->get_name());
	nd.instance = -1;

	if (p_node == p_owner || (p_node->get_owner() == p_owner && (p_node->get_parent() == p_owner || p_node->get_parent()->get_owner() == p_owner))) {
		nd.index = -1;
	} else {
		nd.index = p_node->get_index(true);
	}

	if (!p_node->get_scene_file_path().is_empty() && p_node->get_owner() == p_owner) {
		if (p_node->get_scene_instance_load_placeholder()) {
			nd.instance = r_maps.value(p_node->get_scene_file_path()) | FLAG_INSTANCE_PLACEHOLDER;
		} else {
			Ref<PackedScene> instance = ResourceLoader::load(p_node->get_scene_file_path());
			if (instance.is_null()) {
				return ERR_CANT_OPEN;
			}
			nd.instance = r_maps.value(instance);
		}
	}

	List<PropertyInfo> plist;
	p_node->get_property_list(&plist);
	const Array pinned = prune_pinned_properties(p_node);
	const Dictionary missing_resources = p_node->get_meta("_missing_resources", Dictionary());

	for (const PropertyInfo &pi : plist) {
		if (!(pi.usage & PROPERTY_USAGE_STORAGE) && !missing_resources.has(pi.name)) {
			continue;
		}
		if (pi.name == "metadata/_missing_resources") {
			continue;
		}
		Variant value = p_node->get(pi.name);
		bool deferred = false;

		if (pi.type == Variant::OBJECT && pi.hint == PROPERTY_HINT_NODE_TYPE) {
			if (value.get_type() == Variant::OBJECT) {
				deferred = true;
				if (Node *target = Object::cast_to<Node>(value.get_validated_object())) {
					value = p_node->get_path_to(target);
				}
			}
			if (value.get_type() != Variant::NODE_PATH) {
				continue;
			}
		} else if (pi.type == Variant::OBJECT && missing_resources.has(pi.name)) {
			Ref<Resource> res = value;
			if (res.is_null()) {
				value = missing_resources[pi.name];
			}
		} else if (pi.type == Variant::ARRAY && pi.hint == PROPERTY_HINT_TYPE_STRING) {
			const int colon = pi.hint_string.find(":");
			if (colon >= 0) {
				int type = 0, hint = 0;
				_parse_type_hint(pi.hint_string.substr(0, colon), type, hint);
				if (type == Variant::OBJECT && hint == PROPERTY_HINT_NODE_TYPE) {
					deferred = true;
					const Array src = value;
					Array paths;
					for (int i = 0; i < src.size(); i++) {
						Node *target = Object::cast_to<Node>(src[i].get_validated_object());
						paths.push_back(target ? Variant(p_node->get_path_to(target)) : src[i]);
					}
					value = paths;
				}
			}
		} else if (pi.type == Variant::DICTIONARY && pi.hint == PROPERTY_HINT_TYPE_STRING) {
			const int semi = pi.hint_string.find(";");
			if (semi >= 0) {
				int ktype = 0, khint = 0, vtype = 0, vhint = 0;
				_parse_type_hint(pi.hint_string.get_slice(":", 0), ktype, khint);
				_parse_type_hint(pi.hint_string.substr(semi + 1).get_slice(":", 0), vtype, vhint);
				const bool conv_key = ktype == Variant::OBJECT && khint == PROPERTY_HINT_NODE_TYPE;
				const bool conv_value = vtype == Variant::OBJECT && vhint == PROPERTY_HINT_NODE_TYPE;
				if (conv_key || conv_value) {
					deferred = true;
					const Dictionary src = value;
					Dictionary paths;
					const Array keys = src.keys();
					for (int i = 0; i < keys.size(); i++) {
						Variant k = keys[i];
						Variant v = src[k];
						if (conv_key) {
							if (Node *target = Object::cast_to<Node>(k.get_validated_object())) {
								k = p_node->get_path_to(target);
							}
						}
						if (conv_value) {
							if (Node *target = Object::cast_to<Node>(v.get_validated_object())) {
								v = p_node->get_path_to(target);
							}
						}
						paths[k] = v;
					}
					value = paths;
				}
			}
		}

		bool store = pinned.has(pi.name);
		if (!store) {
			bool valid = false;
			const Variant def = PropertyUtils::get_property_default_value(p_node, pi.name, &valid, nullptr, true);
			if (!valid || !value.hash_compare(def)) {
				store = true;
			} else if (value.get_type() == Variant::ARRAY && has_local_resource(value)) {
				store = true;
			} else if (value.get_type() == Variant::DICTIONARY) {
				const Dictionary d = value;
				store = has_local_resource(d.values()) || has_local_resource(d.keys());
			}
		}
		if (!store) {
			continue;
		}
		NodeProperty prop;
		prop.name = r_maps.name(pi.name) | (deferred ? FLAG_PROPERTY_DEFERRED_NODE_PATH : 0);
		prop.value = r_maps.value(value);
		nd.properties.push_back(prop);
	}

	List<Node::GroupInfo> groups;
	p_node->get_groups(&groups);
	for (const Node::GroupInfo &gi : groups) {
		if (gi.persistent) {
			nd.groups.push_back(r_maps.name(gi.name));
		}
	}

	nd.owner = (p_node != p_owner && p_node->get_owner() == p_owner) ? 0 : -1;

	if (is_editable_instance) {
		nd.type = TYPE_INSTANTIATED;
	} else if (MissingNode *mn = Object::cast_to<MissingNode>(p_node)) {
		nd.type = r_maps.name(mn->get_original_class());
	} else {
		nd.type = r_maps.name(p_node->get_class_name());
	}

	int32_t idx = PARENT_NOT_SAVED;
	if (!nd.properties.is_empty() || !nd.groups.is_empty() || p_node == p_owner || p_node->get_owner() == p_owner) {
		idx = nodes.size();
		r_maps.node_map[p_node] = idx;
		if (p_parent_idx == PARENT_NOT_SAVED) {
			nd.parent = FLAG_REF_IS_PATH | r_maps.path(p_node->get_parent());
		} else {
			nd.parent = p_parent_idx;
		}
		nodes.push_back(nd);
	}

	for (int i = 0; i < p_node->get_child_count(true); i++) {
		const Error err = _record_node(p_owner, p_node->get_child(i, true), idx, r_maps);
		if (err != OK) {
			return err;
		}
	}
	return OK;
}

struct SignalOrder {
	bool operator()(const MethodInfo &p_a, const MethodInfo &p_b) const {
		if (p_a.id != p_b.id) {
			return p_a.id < p_b.id;
		}
		return String(p_a.name) < String(p_b.name);
	}
};

static const Node *_common_ancestor(const Node *p_a, const Node *p_b) {
	HashSet<const Node *> up;
	for (const Node *n = p_a; n; n = n->get_parent()) {
		up.insert(n);
	}
	for (const Node *n = p_b; n; n = n->get_parent()) {
		if (up.has(n)) {
			return n;
		}
	}
	return nullptr;
}

Error SceneState::_record_connections(Node *p_owner, Node *p_node, PackMaps &r_maps) {
	if (p_node != p_owner && p_node->get_owner() && p_node->get_owner() != p_owner && !p_owner->is_editable_instance(p_node->get_owner())) {
		return OK;
	}

	List<MethodInfo> signal_list;
	p_node->get_signal_list(&signal_list);
	signal_list.sort_custom<SignalOrder>();

	for (const MethodInfo &E : signal_list) {
		List<Object::Connection> conns;
		p_node->get_signal_connection_list(E.name, &conns);
		conns.sort();

		for (const Object::Connection &c : conns) {
			if (!(c.flags & CONNECT_PERSIST)) {
				continue;
			}
			Node *target = Object::cast_to<Node>(c.callable.get_object());
			if (!target) {
				continue;
			}

			Vector<Variant> binds;
			int unbinds = 0;
			Callable base_callable = c.callable;
			if (c.callable.is_custom()) {
				if (CallableCustomBind *ccb = dynamic_cast<CallableCustomBind *>(c.callable.get_custom())) {
					binds = ccb->get_binds();
					if ((c.flags & CONNECT_APPEND_SOURCE_OBJECT) && !binds.is_empty() && binds[0].get_validated_object() == p_node) {
						binds.remove_at(0);
					}
					base_callable = ccb->get_callable();
				} else if (CallableCustomUnbind *ccu = dynamic_cast<CallableCustomUnbind *>(c.callable.get_custom())) {
					unbinds = ccu->get_unbinds();
					base_callable = ccu->get_callable();
				}
			}

			if (!_common_ancestor(p_node, target)) {
				ERR_CONTINUE(true);
			}

			ConnectionRecord cd;
			if (const int32_t *idx = r_maps.node_map.getptr(p_node)) {
				cd.from = *idx;
			} else {
				cd.from = FLAG_REF_IS_PATH | r_maps.path(p_node);
			}
			if (const int32_t *idx = r_maps.node_map.getptr(target)) {
				cd.to = *idx;
			} else {
				cd.to = FLAG_REF_IS_PATH | r_maps.path(target);
			}
			cd.method = r_maps.name(base_callable.get_method());
			cd.signal = r_maps.name(E.name);
			cd.flags = c.flags & ~CONNECT_INHERITED;
			cd.unbinds = unbinds;
			for (const Variant &b : binds) {
				cd.binds.push_back(r_maps.value(b));
			}
			connections.push_back(cd);
		}
	}

	for (int i = 0; i < p_node->get_child_count(true); i++) {
		const Error err = _record_connections(p_owner, p_node->get_child(i, true), r_maps);
		if (err != OK) {
			return err;
		}
	}
	return OK;
}

Error SceneState::pack(Node *p_scene) {
	ERR_FAIL_NULL_V(p_scene, ERR_INVALID_PARAMETER);
	clear();

	PackMaps maps;
	Error err = _record_node(p_scene, p_scene, -1, maps);
	if (err == OK) {
		err = _record_connections(p_scene, p_scene, maps);
	}
	if (err != OK) {
		clear();
		ERR_FAIL_V(err);
	}

	names = maps.name_list;
	variants = maps.variant_list;
	for (Node *n : maps.nodepath_list) {
		node_paths.push_back(p_scene->get_path_to(n));
	}
	return OK;
}

void SceneState::_bind_methods() {
	const StringName c = get_class_static();
	ClassDB::bind_method(D_METHOD("get_path"), &SceneState::get_path);
	ClassDB::bind_method(D_METHOD("get_base_scene_state"), &SceneState::get_base_scene_state);
	ClassDB::bind_method(D_METHOD("get_node_count"), &SceneState::get_node_count);
	ClassDB::bind_method(D_METHOD("get_node_type", "idx"), &SceneState::get_node_type);
	ClassDB::bind_method(D_METHOD("get_node_name", "idx"), &SceneState::get_node_name);
	ClassDB::bind_method(D_METHOD("get_node_path", "idx", "for_parent"), &SceneState::get_node_path, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_node_owner_path", "idx"), &SceneState::get_node_owner_path);
	ClassDB::bind_method(D_METHOD("is_node_instance_placeholder", "idx"), &SceneState::is_node_instance_placeholder);
	ClassDB::bind_method(D_METHOD("get_node_instance_placeholder", "idx"), &SceneState::get_node_instance_placeholder);
	ClassDB::bind_method(D_METHOD("get_node_instance", "idx"), &SceneState::get_node_instance);
	ClassDB::bind_method(D_METHOD("get_node_groups", "idx"), &SceneState::_get_node_groups_bind);
	ClassDB::bind_method(D_METHOD("get_node_index", "idx"), &SceneState::get_node_index);
	ClassDB::bind_method(D_METHOD("get_node_property_count", "idx"), &SceneState::get_node_property_count);
	ClassDB::bind_method(D_METHOD("get_node_property_name", "idx", "prop_idx"), &SceneState::get_node_property_name);
	ClassDB::bind_method(D_METHOD("get_node_property_value", "idx", "prop_idx"), &SceneState::get_node_property_value);
	ClassDB::bind_method(D_METHOD("get_connection_count"), &SceneState::get_connection_count);
	ClassDB::bind_method(D_METHOD("get_connection_source", "idx"), &SceneState::get_connection_source);
	ClassDB::bind_method(D_METHOD("get_connection_signal", "idx"), &SceneState::get_connection_signal);
	ClassDB::bind_method(D_METHOD("get_connection_target", "idx"), &SceneState::get_connection_target);
	ClassDB::bind_method(D_METHOD("get_connection_method", "idx"), &SceneState::get_connection_method);
	ClassDB::bind_method(D_METHOD("get_connection_flags", "idx"), &SceneState::get_connection_flags);
	ClassDB::bind_method(D_METHOD("get_connection_binds", "idx"), &SceneState::get_connection_binds);
	ClassDB::bind_method(D_METHOD("get_connection_unbinds", "idx"), &SceneState::get_connection_unbinds);

	ClassDB::bind_integer_constant(c, "GenEditState", "GEN_EDIT_STATE_DISABLED", GEN_EDIT_STATE_DISABLED);
	ClassDB::bind_integer_constant(c, "GenEditState", "GEN_EDIT_STATE_INSTANCE", GEN_EDIT_STATE_INSTANCE);
	ClassDB::bind_integer_constant(c, "GenEditState", "GEN_EDIT_STATE_MAIN", GEN_EDIT_STATE_MAIN);
	ClassDB::bind_integer_constant(c, "GenEditState", "GEN_EDIT_STATE_MAIN_INHERITED", GEN_EDIT_STATE_MAIN_INHERITED);
}

/* PackedScene */

PackedScene::PackedScene() {
	state.instantiate();
}

void PackedScene::set_path(const String &p_path, bool p_take_over) {
	state->set_path(p_path);
	Resource::set_path(p_path, p_take_over);
}

void PackedScene::set_path_cache(const String &p_path) {
	state->set_path(p_path);
	Resource::set_path_cache(p_path);
}

void PackedScene::set_state(const Ref<SceneState> &p_state) {
	state = p_state;
	state->set_path(get_path());
}

void PackedScene::renew_state() {
	state.instantiate();
	state->set_path(get_path());
}

Error PackedScene::pack(Node *p_scene) {
	return state->pack(p_scene);
}

Node *PackedScene::instantiate(GenEditState p_edit_state) const {
	ERR_FAIL_COND_V_MSG(p_edit_state != GEN_EDIT_STATE_DISABLED, nullptr, "Edit state is only for editors, does not work without tools compiled.");
	Node *s = state->instantiate(SceneState::GEN_EDIT_STATE_DISABLED);
	if (!s) {
		return nullptr;
	}
	const String &p = get_path();
	if (!p.is_empty() && !p.contains("::") && !p.begins_with("local://")) {
		s->set_scene_file_path(p);
	}
	s->notification(Node::NOTIFICATION_SCENE_INSTANTIATED);
	return s;
}

void PackedScene::reload_from_file() {
	const String p = get_path();
	if (!p.begins_with("res://") || p.contains("::")) {
		return;
	}
	Ref<PackedScene> s = ResourceLoader::load(ResourceLoader::path_remap(p), get_class(), ResourceFormatLoader::CACHE_MODE_IGNORE);
	if (s.is_null()) {
		return;
	}
	Ref<SceneState> loaded = s->get_state();
	s->renew_state();
	copy_from(s);
	state->copy_from(loaded);
}

void PackedScene::collect_classes_used(const Ref<Resource> &p_resource, HashSet<StringName> *r_classes) {
	Ref<PackedScene> ps = p_resource;
	if (ps.is_null()) {
		return;
	}
	Ref<SceneState> st = ps->get_state();
	for (int i = 0; i < st->get_node_count(); i++) {
		const StringName t = st->get_node_type(i);
		if (t != StringName() && ClassDB::class_exists(t)) {
			r_classes->insert(t);
		}
	}
}

void PackedScene::_bind_methods() {
	const StringName c = get_class_static();
	ClassDB::bind_method(D_METHOD("pack", "path"), &PackedScene::pack);
	ClassDB::bind_method(D_METHOD("instantiate", "edit_state"), &PackedScene::_instantiate_bind, DEFVAL(GEN_EDIT_STATE_DISABLED));
	ClassDB::bind_method(D_METHOD("can_instantiate"), &PackedScene::can_instantiate);
	ClassDB::bind_method(D_METHOD("_set_bundled_scene", "scene"), &PackedScene::_set_bundled_scene);
	ClassDB::bind_method(D_METHOD("_get_bundled_scene"), &PackedScene::_get_bundled_scene);
	ClassDB::bind_method(D_METHOD("get_state"), &PackedScene::get_state);

	ClassDB::add_property(c, PropertyInfo(Variant::DICTIONARY, "_bundled", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_bundled_scene", "_get_bundled_scene");

	ClassDB::bind_integer_constant(c, "GenEditState", "GEN_EDIT_STATE_DISABLED", GEN_EDIT_STATE_DISABLED);
	ClassDB::bind_integer_constant(c, "GenEditState", "GEN_EDIT_STATE_INSTANCE", GEN_EDIT_STATE_INSTANCE);
	ClassDB::bind_integer_constant(c, "GenEditState", "GEN_EDIT_STATE_MAIN", GEN_EDIT_STATE_MAIN);
	ClassDB::bind_integer_constant(c, "GenEditState", "GEN_EDIT_STATE_MAIN_INHERITED", GEN_EDIT_STATE_MAIN_INHERITED);
}
