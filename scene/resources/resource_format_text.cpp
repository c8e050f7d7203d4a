#include "scene/resources/resource_format_text.h"

#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/missing_resource.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "scene/property_utils.h"

// Newest text format this engine reads; format 3 is written when nothing needs 4.
static constexpr int FORMAT_VERSION = 4;
static constexpr int FORMAT_VERSION_COMPAT = 3;
// Byte arrays longer than this switch the save to the base64 form of format 4.
static constexpr int COMPAT_BYTE_ARRAY_LIMIT = 64;

ResourceFormatLoaderText *ResourceFormatLoaderText::singleton = nullptr;
ResourceFormatSaverText *ResourceFormatSaverText::singleton = nullptr;

static String itos(int64_t p_value) {
	return String::num_int64(p_value);
}

static String _localize(const String &p_path) {
	const ProjectSettings *ps = ProjectSettings::get_singleton();
	return ps ? ps->localize_path(p_path) : p_path;
}

static bool _is_built_in_path(const String &p_path) {
	return p_path.is_empty() || p_path.contains("::") || p_path.begins_with("local://");
}

static String _resource_class(const Ref<Resource> &p_res) {
	if (const MissingResource *mr = Object::cast_to<MissingResource>(p_res.ptr())) {
		return mr->get_original_class();
	}
	return p_res->get_class();
}

/* Reader */

void TextResourceReader::_printerr() {
	ERR_PRINT(vformat("%s:%d - Parse Error: %s.", local_path, lines, error_text));
}

Error TextResourceReader::_fail(Error p_error, const String &p_text) {
	error = p_error;
	error_text = p_text;
	_printerr();
	return error;
}

void TextResourceReader::_step_progress() {
	resource_current++;
	if (progress && resources_total > 0) {
		*progress = resource_current / float(resources_total);
	}
}

Error TextResourceReader::_read_tag(bool p_with_callbacks) {
	return VariantParser::read_tag(&stream, lines, error_text, next_tag, p_with_callbacks ? &rp : nullptr);
}

String TextResourceReader::_resolve_ext_path(const String &p_path, const Variant *p_uid) const {
	String path = p_path;
	if (p_uid) {
		const String uidt = *p_uid;
		const int64_t uid = ResourceUID::text_to_id(uidt);
		if (uid != ResourceUID::INVALID_ID && ResourceUID::get_singleton() && ResourceUID::get_singleton()->has_id(uid)) {
			path = ResourceUID::get_singleton()->get_id_path(uid);
		} else {
			WARN_PRINT(vformat("%s:%d - ext_resource, invalid UID: %s - using text path instead: %s", local_path, lines, uidt, path));
		}
	}
	if (!path.contains("://") && path.is_relative_path()) {
		path = _localize(local_path.get_base_dir().path_join(path));
	}
	return path;
}

static Error _read_ref_id(VariantParser::Stream *p_stream, int &r_line, String &r_err_str, String &r_id, const char *p_message) {
	VariantParser::Token token;
	VariantParser::get_token(p_stream, token, r_line, r_err_str);
	if (token.kind != VariantParser::TOKEN_NUMBER && token.kind != VariantParser::TOKEN_STRING) {
		r_err_str = p_message;
		return ERR_PARSE_ERROR;
	}
	r_id = token.value;
	return OK;
}

static Error _read_close_paren(VariantParser::Stream *p_stream, int &r_line, String &r_err_str) {
	VariantParser::Token token;
	VariantParser::get_token(p_stream, token, r_line, r_err_str);
	if (token.kind != VariantParser::TOKEN_PAREN_CLOSE) {
		r_err_str = "Expected ')'";
		return ERR_PARSE_ERROR;
	}
	return OK;
}

Error TextResourceReader::_parse_ext_resource_cb(void *p_self, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &r_line, String &r_err_str) {
	return static_cast<TextResourceReader *>(p_self)->_parse_ext_resource(p_stream, r_res, r_line, r_err_str);
}

Error TextResourceReader::_parse_sub_resource_cb(void *p_self, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &r_line, String &r_err_str) {
	return static_cast<TextResourceReader *>(p_self)->_parse_sub_resource(p_stream, r_res, r_line, r_err_str);
}

Error TextResourceReader::_parse_dummy_cb(void *, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &r_line, String &r_err_str) {
	String id;
	Error err = _read_ref_id(p_stream, r_line, r_err_str, id, "Expected number (old style sub-resource index) or String (ext-resource ID)");
	if (err != OK) {
		return err;
	}
	r_res.unref();
	return _read_close_paren(p_stream, r_line, r_err_str);
}

Error TextResourceReader::_parse_ext_resource(VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &r_line, String &r_err_str) {
	String id;
	Error err = _read_ref_id(p_stream, r_line, r_err_str, id, "Expected number (old style sub-resource index) or String (ext-resource ID)");
	if (err != OK) {
		return err;
	}
	Error kept = OK;
	if (!parse_only) {
		const ExtResource *ext = ext_resources.getptr(id);
		if (!ext) {
			r_err_str = "Can't load cached ext-resource id: " + id;
			return ERR_PARSE_ERROR;
		}
		if (ext->load_token.is_valid()) {
			Ref<Resource> res = ResourceLoader::complete_load(ext->load_token, &kept);
			if (res.is_null() && !ResourceLoader::is_shutting_down_loads()) {
				if (ResourceLoader::get_abort_on_missing_resources()) {
					error_text = "[ext_resource] referenced non-existent resource at: " + ext->path;
					error = ERR_FILE_MISSING_DEPENDENCIES;
					_printerr();
					// Finish the reference so that a node section can go on after it.
					_read_close_paren(p_stream, r_line, r_err_str);
					r_err_str = error_text;
					return error;
				}
				ResourceLoader::report_missing_dependency(local_path, ext->path, ext->type);
			}
			r_res = res;
		} else {
			r_res.unref();
		}
	}
	err = _read_close_paren(p_stream, r_line, r_err_str);
	return err != OK ? err : kept;
}

Error TextResourceReader::_parse_sub_resource(VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &r_line, String &r_err_str) {
	String id;
	Error err = _read_ref_id(p_stream, r_line, r_err_str, id, "Expected number (old style sub-resource index) or string");
	if (err != OK) {
		return err;
	}
	if (!parse_only) {
		const Ref<Resource> *found = int_resources.getptr(id);
		if (!found) {
			r_err_str = "Sub-resource '" + id + "' is used before it is defined";
			ERR_FAIL_V_MSG(ERR_INVALID_PARAMETER, "Condition \"!int_resources.has(id)\" is true.");
		}
		r_res = *found;
	}
	return _read_close_paren(p_stream, r_line, r_err_str);
}

void TextResourceReader::open(const Ref<FileAccess> &p_f, bool p_skip_first_tag) {
	error = OK;
	lines = 1;
	f = p_f;
	stream.file = f;
	stream.buffered = false; // The file position must follow the parse position.
	is_scene = false;
	parse_only = false;
	resource_current = 0;

	VariantParser::Tag tag;
	Error err = VariantParser::read_tag(&stream, lines, error_text, tag);
	if (err != OK) {
		error = err;
		_printerr();
		return;
	}

	if (tag.fields.has("format")) {
		const int fmt = tag.fields["format"];
		if (fmt > FORMAT_VERSION) {
			error_text = "Saved with newer format version";
			_printerr();
			error = ERR_FILE_UNRECOGNIZED;
			return;
		}
		format_version = fmt;
	} else {
		format_version = FORMAT_VERSION;
	}

	if (tag.name == "zv_scene") {
		is_scene = true;
	} else if (tag.name == "zv_resource") {
		if (!tag.fields.has("type")) {
			error_text = "Missing 'type' field in 'zv_resource' tag";
			_printerr();
			error = ERR_PARSE_ERROR;
			return;
		}
		if (tag.fields.has("script_class")) {
			script_class = tag.fields["script_class"];
		}
		res_type = tag.fields["type"];
	} else {
		error_text = vformat("Unrecognized file type '%s'", tag.name);
		_printerr();
		error = ERR_PARSE_ERROR;
		return;
	}

	res_uid = tag.fields.has("uid") ? ResourceUID::text_to_id(tag.fields["uid"]) : ResourceUID::INVALID_ID;
	resources_total = tag.fields.has("load_steps") ? int(tag.fields["load_steps"]) : 0;

	if (!p_skip_first_tag) {
		err = VariantParser::read_tag(&stream, lines, error_text, next_tag);
		if (err != OK) {
			error_text = "Unexpected end of file";
			_printerr();
			error = ERR_FILE_CORRUPT;
			return;
		}
	}

	rp.user_data = this;
	rp.on_ext_resource = _parse_ext_resource_cb;
	rp.on_sub_resource = _parse_sub_resource_cb;
}

void TextResourceReader::_set_assignment(const Ref<Resource> &p_res, const String &p_name, Variant p_value) {
	if (p_value.get_type() == Variant::ARRAY) {
		bool valid = false;
		const Variant current = p_res->get(p_name, &valid);
		if (valid && current.get_type() == Variant::ARRAY) {
			const Array cur = current;
			const Array set = p_value;
			if (!set.is_same_typed(cur)) {
				p_value = Array(set, cur.get_typed_builtin(), cur.get_typed_class_name(), cur.get_typed_script());
			}
		}
	} else if (p_value.get_type() == Variant::DICTIONARY) {
		bool valid = false;
		const Variant current = p_res->get(p_name, &valid);
		if (valid && current.get_type() == Variant::DICTIONARY) {
			const Dictionary cur = current;
			const Dictionary set = p_value;
			if (!set.is_same_typed(cur)) {
				p_value = Dictionary(set, cur.get_typed_key_builtin(), cur.get_typed_key_class_name(), cur.get_typed_key_script(), cur.get_typed_value_builtin(), cur.get_typed_value_class_name(), cur.get_typed_value_script());
			}
		}
	}
	p_res->set(p_name, p_value);
}

static Ref<Resource> _create_resource(const String &p_type, String &r_error_text, Error &r_error) {
	Object *obj = ClassDB::class_exists(p_type) ? ClassDB::instantiate(p_type) : nullptr;
	if (!obj) {
		if (ResourceLoader::is_creating_missing_resources()) {
			MissingResource *missing = memnew(MissingResource);
			missing->set_original_class(p_type);
			missing->set_recording_properties(true);
			return Ref<Resource>(missing);
		}
		r_error_text = vformat("Can't create sub resource of type '%s'", p_type);
		r_error = ERR_FILE_CORRUPT;
		return Ref<Resource>();
	}
	Resource *r = Object::cast_to<Resource>(obj);
	if (!r) {
		memdelete(obj);
		r_error_text = vformat("Can't create sub resource of type '%s' as it's not a resource type", p_type);
		r_error = ERR_FILE_CORRUPT;
		return Ref<Resource>();
	}
	return Ref<Resource>(r);
}

Error TextResourceReader::load() {
	if (error != OK) {
		return error;
	}

	while (next_tag.name == "ext_resource") {
		if (!next_tag.fields.has("path")) {
			return _fail(ERR_FILE_CORRUPT, "Missing 'path' in external resource tag");
		}
		if (!next_tag.fields.has("type")) {
			return _fail(ERR_FILE_CORRUPT, "Missing 'type' in external resource tag");
		}
		if (!next_tag.fields.has("id")) {
			return _fail(ERR_FILE_CORRUPT, "Missing 'id' in external resource tag");
		}
		const String type = next_tag.fields["type"];
		const String id = next_tag.fields["id"];
		const String path = _resolve_ext_path(next_tag.fields["path"], next_tag.fields.getptr("uid"));

		ExtResource &ext = ext_resources[id];
		ext.path = path;
		ext.type = type;
		ext.load_token = ResourceLoader::_load_start(path, type, use_sub_threads ? ResourceLoader::TASK_MODE_POOL_SUBTHREADS : ResourceLoader::TASK_MODE_CALLER, cache_mode_for_external);
		if (ext.load_token.is_null()) {
			if (ResourceLoader::get_abort_on_missing_resources()) {
				return _fail(ERR_FILE_CORRUPT, "[ext_resource] referenced non-existent resource at: " + path);
			}
			ResourceLoader::report_missing_dependency(local_path, path, type);
		}

		error = _read_tag();
		if (error != OK) {
			_printerr();
			return error;
		}
		resource_current++;
	}

	resources_total -= resource_current;
	resource_current = 0;

	while (next_tag.name == "sub_resource") {
		if (!next_tag.fields.has("type")) {
			return _fail(ERR_FILE_CORRUPT, "Missing 'type' in sub-resource tag");
		}
		if (!next_tag.fields.has("id")) {
			return _fail(ERR_FILE_CORRUPT, "Missing 'id' in sub-resource tag");
		}
		const String type = next_tag.fields["type"];
		const String id = next_tag.fields["id"];
		const String path = local_path + "::" + id;

		Ref<Resource> res;
		bool do_assign = false;
		if (cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE && ResourceCache::has(path)) {
			Ref<Resource> cached = ResourceCache::get_ref(path);
			if (cached.is_valid() && cached->get_class() == type) {
				cached->reset_state();
				res = cached;
				do_assign = true;
			}
		}
		if (res.is_null() && cache_mode != ResourceFormatLoader::CACHE_MODE_IGNORE && ResourceCache::has(path)) {
			res = ResourceCache::get_ref(path);
		}
		if (res.is_null()) {
			res = _create_resource(type, error_text, error);
			if (res.is_null()) {
				_printerr();
				return error;
			}
			do_assign = true;
		}

		_step_progress();
		int_resources[id] = res;
		if (do_assign) {
			if (cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE) {
				res->set_path_cache(path);
			} else {
				res->set_path(path, cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE);
			}
			res->set_scene_unique_id(id);
		}

		while (true) {
			String assign;
			Variant value;
			next_tag.fields.clear();
			next_tag.name = String();
			error = VariantParser::parse_assignment_or_tag(&stream, lines, error_text, next_tag, assign, value, &rp);
			if (error != OK) {
				if (error != ERR_FILE_EOF) {
					_printerr();
				} else {
					error_text = "Unexpected end of file";
					_printerr();
				}
				return error;
			}
			if (!assign.is_empty()) {
				if (do_assign) {
					_set_assignment(res, assign, value);
				}
			} else if (!next_tag.name.is_empty()) {
				break;
			} else {
				return _fail(ERR_FILE_CORRUPT, "Premature end of file while parsing [sub_resource]");
			}
		}
	}

	if (next_tag.name == "resource") {
		if (is_scene) {
			return _fail(ERR_FILE_CORRUPT, "Unexpected 'resource' tag in a scene file");
		}
		Ref<Resource> res = ResourceLoader::find_resource_ref_override(local_path);
		if (res.is_null() && cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE && ResourceCache::has(local_path)) {
			Ref<Resource> cached = ResourceCache::get_ref(local_path);
			if (cached.is_valid() && cached->get_class() == res_type) {
				cached->reset_state();
				res = cached;
			}
		}
		if (res.is_null()) {
			res = _create_resource(res_type, error_text, error);
			if (res.is_null()) {
				_printerr();
				return error;
			}
		}
		resource = res;

		while (true) {
			String assign;
			Variant value;
			next_tag.fields.clear();
			next_tag.name = String();
			error = VariantParser::parse_assignment_or_tag(&stream, lines, error_text, next_tag, assign, value, &rp);
			if (error != OK) {
				if (error == ERR_FILE_EOF) {
					error = OK;
					if (cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE) {
						resource->set_path_cache(res_path);
					} else if (!ResourceCache::has(res_path)) {
						resource->set_path(res_path);
					}
				} else {
					_printerr();
				}
				break;
			}
			if (!assign.is_empty()) {
				_set_assignment(res, assign, value);
			} else if (!next_tag.name.is_empty()) {
				error = ERR_FILE_CORRUPT;
				error_text = "Extra tag found when parsing main resource file";
				_printerr();
				break;
			} else {
				break;
			}
		}
		if (error != OK) {
			resource.unref();
			return error;
		}
		_step_progress();
		return OK;
	}

	if (next_tag.name == "node") {
		if (!is_scene) {
			return _fail(ERR_FILE_CORRUPT, "Unexpected 'node' tag in a resource file");
		}
		Ref<PackedScene> packed_scene = _parse_node_tag(rp);
		if (packed_scene.is_null()) {
			return error;
		}
		error = OK;
		if (cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE) {
			packed_scene->get_state()->set_path(res_path);
			packed_scene->set_path_cache(res_path);
		} else if (!ResourceCache::has(res_path)) {
			packed_scene->set_path(res_path);
		}
		resource = packed_scene;
		_step_progress();
		return OK;
	}

	return _fail(ERR_FILE_CORRUPT, vformat("Unknown tag '%s' in file", next_tag.name));
}

// Paths in node tags are relative to the scene root; give them their leading ".".
static NodePath _with_leading_dot(const NodePath &p_path) {
	if (p_path.is_absolute() || (p_path.get_name_count() > 0 && p_path.get_name(0) == StringName("."))) {
		return p_path;
	}
	Vector<StringName> parts;
	parts.push_back(".");
	for (int i = 0; i < p_path.get_name_count(); i++) {
		parts.push_back(p_path.get_name(i));
	}
	return NodePath(parts, false);
}

Ref<PackedScene> TextResourceReader::_parse_node_tag(VariantParser::ResourceCallbacks &p_parser) {
	Ref<PackedScene> packed_scene = ResourceLoader::find_resource_ref_override(local_path);
	if (packed_scene.is_null()) {
		packed_scene.instantiate();
	}
	Ref<SceneState> state = packed_scene->get_state();

	while (true) {
		if (next_tag.name == "node") {
			int32_t parent = -1;
			int32_t owner = -1;
			int32_t type = -1;
			int32_t name = -1;
			int32_t instance = -1;
			int32_t index = -1;

			if (next_tag.fields.has("name")) {
				name = state->add_name(next_tag.fields["name"]);
			}
			if (next_tag.fields.has("parent")) {
				parent = state->add_node_path(_with_leading_dot(NodePath(next_tag.fields["parent"])));
			}
			if (next_tag.fields.has("type")) {
				type = state->add_name(next_tag.fields["type"]);
			} else {
				type = SceneState::TYPE_INSTANTIATED;
			}

			HashSet<StringName> path_properties;
			if (next_tag.fields.has("node_paths")) {
				const Vector<String> paths = next_tag.fields["node_paths"];
				for (const String &p : paths) {
					path_properties.insert(p);
				}
			}

			if (next_tag.fields.has("instance")) {
				instance = state->add_value(next_tag.fields["instance"]);
				if (state->get_node_count() == 0 && parent == -1) {
					state->set_base_scene(instance);
					instance = -1;
				}
			}
			if (next_tag.fields.has("instance_placeholder")) {
				const String path = next_tag.fields["instance_placeholder"];
				const int32_t path_v = state->add_value(path);
				if (state->get_node_count() == 0) {
					_fail(ERR_FILE_CORRUPT, "Instance Placeholder can't be used for inheritance");
					return Ref<PackedScene>();
				}
				instance = path_v | SceneState::FLAG_INSTANCE_PLACEHOLDER;
			}

			if (next_tag.fields.has("owner")) {
				owner = state->add_node_path(next_tag.fields["owner"]);
			} else if (parent != -1 && !(type == SceneState::TYPE_INSTANTIATED && instance == -1)) {
				owner = 0; // Owned by the root.
			}
			if (next_tag.fields.has("index")) {
				index = next_tag.fields["index"];
			}

			// A node without a name has nothing to be found by; refuse it here rather
			// than leave an index outside the names table.
			if (name < 0) {
				_fail(ERR_FILE_CORRUPT, "Missing 'name' field from node tag");
				return Ref<PackedScene>();
			}

			const int32_t node_id = state->add_node(parent, owner, type, name, instance, index);

			if (next_tag.fields.has("groups")) {
				const Array groups = next_tag.fields["groups"];
				for (int i = 0; i < groups.size(); i++) {
					state->add_node_group(node_id, state->add_name(groups[i]));
				}
			}

			while (true) {
				String assign;
				Variant value;
				next_tag.fields.clear();
				next_tag.name = String();
				error = VariantParser::parse_assignment_or_tag(&stream, lines, error_text, next_tag, assign, value, &p_parser);
				if (error != OK) {
					if (error == ERR_FILE_MISSING_DEPENDENCIES) {
						// A missing external resource leaves the property null; the scene still loads.
					} else if (error != ERR_FILE_EOF) {
						ERR_PRINT(vformat("Parse Error: %s. [Resource file %s:%d]", error_names[error], local_path, lines));
						return Ref<PackedScene>();
					} else {
						error = OK;
						return packed_scene;
					}
				}
				if (!assign.is_empty()) {
					const StringName assign_name = assign;
					state->add_node_property(node_id, state->add_name(assign_name), state->add_value(value), path_properties.has(assign_name));
				} else if (!next_tag.name.is_empty()) {
					break;
				}
			}
		} else if (next_tag.name == "connection") {
			static const char *required[] = { "from", "to", "signal", "method" };
			for (const char *field : required) {
				if (!next_tag.fields.has(field)) {
					_fail(ERR_FILE_CORRUPT, vformat("missing '%s' field from connection tag", field));
					return Ref<PackedScene>();
				}
			}
			const NodePath from = next_tag.fields["from"];
			const NodePath to = next_tag.fields["to"];
			const StringName method = next_tag.fields["method"];
			const StringName signal = next_tag.fields["signal"];
			const int flags = next_tag.fields.has("flags") ? int(next_tag.fields["flags"]) : Object::CONNECT_PERSIST;
			const int unbinds = next_tag.fields.has("unbinds") ? int(next_tag.fields["unbinds"]) : 0;
			Array binds;
			if (next_tag.fields.has("binds")) {
				binds = next_tag.fields["binds"];
			}
			Vector<int32_t> bind_ints;
			for (int i = 0; i < binds.size(); i++) {
				bind_ints.push_back(state->add_value(binds[i]));
			}
			const int32_t method_idx = state->add_name(method);
			const int32_t signal_idx = state->add_name(signal);
			const int32_t to_idx = state->add_node_path(to.get_simplified());
			const int32_t from_idx = state->add_node_path(from.get_simplified());
			state->add_connection(from_idx, to_idx, signal_idx, method_idx, flags, unbinds, bind_ints);

			error = _read_tag();
			if (error != OK) {
				if (error != ERR_FILE_EOF) {
					_printerr();
					return Ref<PackedScene>();
				}
				error = OK;
				return packed_scene;
			}
		} else if (next_tag.name == "editable") {
			if (!next_tag.fields.has("path")) {
				_fail(ERR_FILE_CORRUPT, "Missing 'path' field from editable tag");
				return Ref<PackedScene>();
			}
			const NodePath path = next_tag.fields["path"];
			state->add_editable_instance(path.get_simplified());

			error = _read_tag();
			if (error != OK) {
				if (error != ERR_FILE_EOF) {
					_printerr();
					return Ref<PackedScene>();
				}
				error = OK;
				return packed_scene;
			}
		} else {
			_fail(ERR_FILE_CORRUPT, vformat("Unknown tag '%s' in file", next_tag.name));
			return Ref<PackedScene>();
		}
	}
}

String TextResourceReader::recognize_type() {
	error = OK;
	lines = 1;
	f->seek(0);
	stream.file = f;
	stream.buffered = false;
	parse_only = true;
	VariantParser::Tag tag;
	Error err = VariantParser::read_tag(&stream, lines, error_text, tag);
	if (err != OK) {
		_printerr();
		return String();
	}
	if (tag.fields.has("format") && int(tag.fields["format"]) > FORMAT_VERSION) {
		error_text = "Saved with newer format version";
		_printerr();
		return String();
	}
	if (tag.name == "zv_scene") {
		return "PackedScene";
	}
	if (tag.name != "zv_resource") {
		return String();
	}
	if (!tag.fields.has("type")) {
		error_text = "Missing 'type' field in 'zv_resource' tag";
		_printerr();
		return String();
	}
	return tag.fields["type"];
}

String TextResourceReader::recognize_script_class() {
	error = OK;
	lines = 1;
	f->seek(0);
	stream.file = f;
	stream.buffered = false;
	parse_only = true;
	VariantParser::Tag tag;
	Error err = VariantParser::read_tag(&stream, lines, error_text, tag);
	if (err != OK) {
		_printerr();
		return String();
	}
	if (tag.fields.has("format") && int(tag.fields["format"]) > FORMAT_VERSION) {
		error_text = "Saved with newer format version";
		_printerr();
		return String();
	}
	if (tag.name != "zv_resource" || !tag.fields.has("script_class")) {
		return String();
	}
	return tag.fields["script_class"];
}

void TextResourceReader::get_dependencies(List<String> *p_dependencies, bool p_add_types) {
	open(f);
	ERR_FAIL_COND(error != OK);
	parse_only = true;

	while (next_tag.name == "ext_resource") {
		if (!next_tag.fields.has("type")) {
			error_text = "Missing 'type' in external resource tag";
			error = ERR_FILE_CORRUPT;
			_printerr();
			return;
		}
		if (!next_tag.fields.has("id")) {
			error_text = "Missing 'id' in external resource tag";
			error = ERR_FILE_CORRUPT;
			_printerr();
			return;
		}
		String path = next_tag.fields.has("path") ? String(next_tag.fields["path"]) : String();
		const String type = next_tag.fields["type"];
		String fallback;
		if (next_tag.fields.has("uid")) {
			const int64_t uid = ResourceUID::text_to_id(next_tag.fields["uid"]);
			if (uid != ResourceUID::INVALID_ID) {
				fallback = path;
				path = ResourceUID::id_to_text(uid);
			}
		}
		if (fallback.is_empty() && !path.contains("://") && path.is_relative_path()) {
			path = _localize(local_path.get_base_dir().path_join(path));
		}
		if (p_add_types) {
			path += "::" + type;
		}
		if (!fallback.is_empty()) {
			if (!p_add_types) {
				path += "::";
			}
			path += "::" + fallback;
		}
		p_dependencies->push_back(path);

		Error err = _read_tag(false);
		if (err != OK) {
			print_line(error_text + " - " + itos(lines));
			error_text = "Unexpected end of file";
			_printerr();
			error = ERR_FILE_CORRUPT;
			return;
		}
	}
}

void TextResourceReader::get_classes_used(HashSet<StringName> *r_classes) {
	open(f);
	if (error != OK) {
		return;
	}
	parse_only = true;
	rp.on_ext_resource = _parse_dummy_cb;
	rp.on_sub_resource = _parse_dummy_cb;

	while (next_tag.name == "ext_resource") {
		if (_read_tag() != OK) {
			_printerr();
			return;
		}
	}

	auto skip_entries = [&](bool p_allow_missing) -> bool {
		while (true) {
			String assign;
			Variant value;
			next_tag.fields.clear();
			next_tag.name = String();
			Error err = VariantParser::parse_assignment_or_tag(&stream, lines, error_text, next_tag, assign, value, &rp);
			if (err == ERR_FILE_EOF) {
				return false;
			}
			if (err != OK && !(p_allow_missing && err == ERR_FILE_MISSING_DEPENDENCIES)) {
				_printerr();
				return false;
			}
			if (!assign.is_empty()) {
				continue;
			}
			if (!next_tag.name.is_empty()) {
				return true;
			}
			error = ERR_FILE_CORRUPT;
			_printerr();
			return false;
		}
	};

	while (next_tag.name == "sub_resource" || next_tag.name == "resource") {
		if (next_tag.name == "sub_resource") {
			if (!next_tag.fields.has("type")) {
				error = ERR_FILE_CORRUPT;
				error_text = "Missing 'type' in external resource tag";
				_printerr();
				return;
			}
			r_classes->insert(String(next_tag.fields["type"]));
		}
		if (!skip_entries(false)) {
			return;
		}
	}

	while (next_tag.name == "node") {
		if (!is_scene) {
			error_text = "Unexpected 'node' tag in a resource file";
			error = ERR_FILE_CORRUPT;
			_printerr();
			return;
		}
		if (next_tag.fields.has("type")) {
			r_classes->insert(String(next_tag.fields["type"]));
		}
		if (!skip_entries(true)) {
			return;
		}
	}
}

String TextResourceReader::_header_text(int64_t p_uid) const {
	const String uid_part = p_uid != ResourceUID::INVALID_ID ? " uid=\"" + ResourceUID::id_to_text(p_uid) + "\"" : String();
	if (is_scene) {
		return "[zv_scene load_steps=" + itos(resources_total) + " format=" + itos(format_version) + uid_part + "]";
	}
	const String script_part = script_class.is_empty() ? String() : "script_class=\"" + script_class + "\" ";
	return "[zv_resource type=\"" + res_type + "\" " + script_part + "load_steps=" + itos(resources_total) + " format=" + itos(format_version) + uid_part + "]";
}

Error TextResourceReader::rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) {
	open(f, true);
	ERR_FAIL_COND_V(error != OK, error);
	parse_only = true;
	const String base_path = local_path.get_base_dir();
	uint64_t tag_end = f->get_position();
	Ref<FileAccess> fw;

	while (true) {
		Error err = _read_tag(false);
		if (err != OK) {
			error = ERR_FILE_CORRUPT;
			ERR_FAIL_V(error);
		}
		if (next_tag.name != "ext_resource") {
			if (fw.is_null()) {
				return OK; // Nothing to rename: the file stays as it is.
			}
			break;
		}
		if (fw.is_null()) {
			fw = FileAccess::open(p_path + ".depren", FileAccess::WRITE);
			ERR_FAIL_COND_V(fw.is_null(), ERR_CANT_CREATE);
			if (res_uid == ResourceUID::INVALID_ID) {
				res_uid = ResourceSaver::get_resource_id_for_path(p_path);
			}
			fw->store_line(_header_text(res_uid) + "\n");
		}
		if (!next_tag.fields.has("path") || !next_tag.fields.has("id") || !next_tag.fields.has("type")) {
			error = ERR_FILE_CORRUPT;
			ERR_FAIL_V(error);
		}
		String path = next_tag.fields["path"];
		const String id = next_tag.fields["id"];
		const String type = next_tag.fields["type"];
		if (next_tag.fields.has("uid")) {
			const int64_t uid = ResourceUID::text_to_id(next_tag.fields["uid"]);
			if (uid != ResourceUID::INVALID_ID && ResourceUID::get_singleton() && ResourceUID::get_singleton()->has_id(uid)) {
				path = ResourceUID::get_singleton()->get_id_path(uid);
			}
		}
		bool relative = false;
		if (!path.begins_with("res://")) {
			path = base_path.path_join(path).simplify_path();
			relative = true;
		}
		if (const String *mapped = p_map.getptr(path)) {
			path = *mapped;
		}
		if (relative) {
			path = base_path.relative_path_to_file(path);
		}
		String line = "[ext_resource type=\"" + type + "\"";
		const int64_t new_uid = ResourceSaver::get_resource_id_for_path(path, false);
		if (new_uid != ResourceUID::INVALID_ID) {
			line += " uid=\"" + ResourceUID::id_to_text(new_uid) + "\"";
		}
		line += " path=\"" + path + "\" id=\"" + id + "\"]";
		fw->store_line(line);
		tag_end = f->get_position();
	}

	f->seek(tag_end);
	Vector<uint8_t> buffer;
	buffer.resize(2048);
	uint64_t num_read = f->get_buffer(buffer.ptrw(), buffer.size());
	ERR_FAIL_COND_V_MSG(num_read == UINT64_MAX, ERR_CANT_CREATE, "Failed to allocate memory for buffer.");
	ERR_FAIL_COND_V(num_read == 0, ERR_FILE_CORRUPT);
	if (buffer[0] == '\n') {
		fw->store_buffer(buffer.ptr() + 1, num_read - 1);
	} else {
		fw->store_buffer(buffer.ptr(), num_read);
	}
	while (!f->eof_reached()) {
		num_read = f->get_buffer(buffer.ptrw(), buffer.size());
		if (num_read == 0 || num_read == UINT64_MAX) {
			break;
		}
		fw->store_buffer(buffer.ptr(), num_read);
	}
	return fw->get_error() != OK && fw->get_error() != ERR_FILE_EOF ? ERR_CANT_CREATE : OK;
}

Error TextResourceReader::set_uid(const String &p_path, int64_t p_uid) {
	open(f, true);
	ERR_FAIL_COND_V(error != OK, error);
	parse_only = true;
	Ref<FileAccess> fw = FileAccess::open(p_path + ".uidren", FileAccess::WRITE);
	ERR_FAIL_COND_V(fw.is_null(), ERR_CANT_CREATE);
	fw->store_string(_header_text(p_uid));
	Vector<uint8_t> buffer;
	buffer.resize(2048);
	while (true) {
		const uint64_t num_read = f->get_buffer(buffer.ptrw(), buffer.size());
		if (num_read == 0 || num_read == UINT64_MAX) {
			break;
		}
		fw->store_buffer(buffer.ptr(), num_read);
	}
	return fw->get_error() != OK && fw->get_error() != ERR_FILE_EOF ? ERR_CANT_CREATE : OK;
}

/* Loader */

Ref<Resource> ResourceFormatLoaderText::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	if (r_error) {
		*r_error = ERR_CANT_OPEN;
	}
	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	ERR_FAIL_COND_V_MSG(err != OK || f.is_null(), Ref<Resource>(), "Cannot open file '" + p_path + "'.");

	TextResourceReader loader;
	const String path = !p_original_path.is_empty() ? p_original_path : p_path;
	switch (p_cache_mode) {
		case CACHE_MODE_IGNORE_DEEP:
			loader.cache_mode = CACHE_MODE_IGNORE;
			loader.cache_mode_for_external = CACHE_MODE_IGNORE_DEEP;
			break;
		case CACHE_MODE_REPLACE_DEEP:
			loader.cache_mode = CACHE_MODE_REPLACE;
			loader.cache_mode_for_external = CACHE_MODE_REPLACE_DEEP;
			break;
		default:
			loader.cache_mode = p_cache_mode;
			loader.cache_mode_for_external = CACHE_MODE_REUSE;
			break;
	}
	loader.use_sub_threads = p_use_sub_threads;
	loader.local_path = _localize(path);
	loader.progress = r_progress;
	loader.res_path = loader.local_path;
	loader.open(f);
	err = loader.load();
	if (r_error) {
		*r_error = err;
	}
	return err == OK ? loader.get_resource() : Ref<Resource>();
}

void ResourceFormatLoaderText::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("tscn");
	p_extensions->push_back("tres");
}

void ResourceFormatLoaderText::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const {
	if (p_type.is_empty()) {
		get_recognized_extensions(p_extensions);
		return;
	}
	if (ClassDB::is_parent_class("PackedScene", p_type)) {
		p_extensions->push_back("tscn");
	}
	if (p_type != "PackedScene" && p_type != "ZVExtension") {
		p_extensions->push_back("tres");
	}
}

bool ResourceFormatLoaderText::handles_type(const String & /*p_type*/) const {
	return true;
}

bool TextResourceReader::open_path(const String &p_path) {
	f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return false;
	}
	local_path = _localize(p_path);
	res_path = local_path;
	return true;
}

void ResourceFormatLoaderText::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	const String type = get_resource_type(p_path);
	if (!type.is_empty()) {
		r_classes->insert(type);
	}
	TextResourceReader loader;
	if (!loader.open_path(p_path)) {
		return;
	}
	loader.get_classes_used(r_classes);
}

String ResourceFormatLoaderText::get_resource_type(const String &p_path) const {
	const String ext = p_path.get_extension().to_lower();
	if (ext == "tscn") {
		return "PackedScene";
	}
	if (ext != "tres") {
		return String();
	}
	TextResourceReader loader;
	if (!loader.open_path(p_path)) {
		return String();
	}
	const String r = loader.recognize_type();
	return r.is_empty() ? r : String(ClassDB::get_compatibility_remapped_class(r));
}

String ResourceFormatLoaderText::get_resource_script_class(const String &p_path) const {
	if (p_path.get_extension().to_lower() != "tres") {
		return String();
	}
	TextResourceReader loader;
	if (!loader.open_path(p_path)) {
		return String();
	}
	return loader.recognize_script_class();
}

int64_t ResourceFormatLoaderText::get_resource_uid(const String &p_path) const {
	const String ext = p_path.get_extension().to_lower();
	if (ext != "tscn" && ext != "tres") {
		return ResourceUID::INVALID_ID;
	}
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return ResourceUID::INVALID_ID;
	}
	VariantParser::StreamFile stream(f);
	stream.buffered = false;
	VariantParser::Tag tag;
	int line = 1;
	String err_text;
	if (VariantParser::read_tag(&stream, line, err_text, tag) != OK) {
		ERR_PRINT(vformat("%s:%d - Parse Error: %s.", _localize(p_path), line, err_text));
		return ResourceUID::INVALID_ID;
	}
	return tag.fields.has("uid") ? ResourceUID::text_to_id(tag.fields["uid"]) : ResourceUID::INVALID_ID;
}

void ResourceFormatLoaderText::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	TextResourceReader loader;
	if (!loader.open_path(p_path)) {
		ERR_FAIL();
	}
	loader.get_dependencies(p_dependencies, p_add_types);
}

static Error _replace_file(const String &p_path, const String &p_temp) {
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_RESOURCES);
	if (da.is_null() || !da->file_exists(p_temp)) {
		return OK;
	}
	da->remove(p_path);
	return da->rename(p_temp, p_path);
}

Error ResourceFormatLoaderText::rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) {
	Error err = OK;
	{
		TextResourceReader loader;
			if (!loader.open_path(p_path)) {
			ERR_FAIL_V(ERR_CANT_OPEN);
		}
			err = loader.rename_dependencies(p_path, p_map);
	}
	if (err == OK) {
		err = _replace_file(p_path, p_path + ".depren");
	}
	return err;
}

/* Writer */

namespace {
struct PropertyNameOrder {
	bool operator()(const PropertyInfo &p_a, const PropertyInfo &p_b) const { return String(p_a.name) < String(p_b.name); }
};

class TextResourceWriter {
	String local_path;
	Ref<PackedScene> packed_scene;
	bool relative_paths = false;
	bool bundle_resources = false;
	bool skip_editor = false;
	bool takeover_paths = false;
	bool use_compat = true;

	HashMap<Ref<Resource>, String, RefPtrHasher<Resource>> external_resources;
	Vector<Ref<Resource>> external_order;
	HashMap<Ref<Resource>, String, RefPtrHasher<Resource>> internal_resources;
	HashSet<Ref<Resource>, RefPtrHasher<Resource>> resource_set;
	List<Ref<Resource>> saved_resources;

	struct NonPersistentKey {
		Ref<Resource> base;
		StringName property;
		bool operator==(const NonPersistentKey &p_key) const { return base == p_key.base && property == p_key.property; }
	};
	struct NonPersistentHasher {
		static uint32_t hash(const NonPersistentKey &p_key) { return hash_murmur3_add32(p_key.base.hash(), p_key.property.hash()); }
	};
	HashMap<NonPersistentKey, Variant, NonPersistentHasher> non_persistent_map;

	void _add_external(const Ref<Resource> &p_res) {
		external_resources[p_res] = itos(external_resources.size() + 1) + "_" + Resource::generate_scene_unique_id();
		external_order.push_back(p_res);
	}
	void _find_resources(const Variant &p_variant, bool p_main = false);
	static String _write_resource_cb(void *p_self, const Ref<Resource> &p_res) { return static_cast<TextResourceWriter *>(p_self)->_write_resource(p_res); }
	String _write_resource(const Ref<Resource> &p_res);
	String _value_text(const Variant &p_value) {
		String s;
		VariantWriter::write_to_string(p_value, s, _write_resource_cb, this, use_compat);
		return s;
	}

public:
	Error save(const String &p_path, const Ref<Resource> &p_resource, uint32_t p_flags);
};
} // namespace

String TextResourceWriter::_write_resource(const Ref<Resource> &p_res) {
	if (p_res->get_meta("_skip_save_", false)) {
		return "null";
	}
	if (const String *id = external_resources.getptr(p_res)) {
		return "ExtResource(\"" + *id + "\")";
	}
	if (const String *id = internal_resources.getptr(p_res)) {
		return "SubResource(\"" + *id + "\")";
	}
	if (_is_built_in_path(p_res->get_path())) {
		if (p_res->get_path() == local_path) {
			return "null";
		}
		ERR_FAIL_V_MSG("null", "Resource was not pre cached for the resource section, bug?");
	}
	if (p_res->get_path() == local_path) {
		return "null";
	}
	String path = p_res->get_path();
	if (relative_paths) {
		path = local_path.get_base_dir().relative_path_to_file(path);
	}
	return "Resource(\"" + path + "\")";
}

void TextResourceWriter::_find_resources(const Variant &p_variant, bool p_main) {
	switch (p_variant.get_type()) {
		case Variant::OBJECT: {
			Ref<Resource> res = p_variant;
			if (res.is_null() || external_resources.has(res) || res->get_meta("_skip_save_", false)) {
				return;
			}
			if (!p_main && !bundle_resources && !_is_built_in_path(res->get_path())) {
				if (res->get_path() == local_path) {
					ERR_PRINT("Circular reference to resource being saved found: '" + local_path + "' will be null next time it's loaded.");
					return;
				}
				_add_external(res);
				return;
			}
			if (resource_set.has(res)) {
				return;
			}
			resource_set.insert(res);

			List<PropertyInfo> props;
			res->get_property_list(&props);
			props.sort_custom<PropertyNameOrder>();
			for (const PropertyInfo &pi : props) {
				if (!(pi.usage & PROPERTY_USAGE_STORAGE)) {
					continue;
				}
				const Variant v = res->get(pi.name);
				if (pi.usage & PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT) {
					non_persistent_map[{ res, pi.name }] = v;
					Ref<Resource> sres = v;
					if (sres.is_valid()) {
						if (!resource_set.has(sres)) {
							resource_set.insert(sres);
							saved_resources.push_back(sres);
						}
					} else {
						_find_resources(v);
					}
				} else {
					_find_resources(v);
				}
			}
			saved_resources.push_back(res);
		} break;
		case Variant::ARRAY: {
			const Array a = p_variant;
			_find_resources(a.get_typed_script());
			for (int i = 0; i < a.size(); i++) {
				_find_resources(a[i]);
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary d = p_variant;
			_find_resources(d.get_typed_key_script());
			_find_resources(d.get_typed_value_script());
			const Array keys = d.keys();
			for (int i = 0; i < keys.size(); i++) {
				_find_resources(keys[i]);
				_find_resources(d[keys[i]]);
			}
		} break;
		case Variant::PACKED_BYTE_ARRAY: {
			if (use_compat && PackedByteArray(p_variant).size() > COMPAT_BYTE_ARRAY_LIMIT) {
				use_compat = false;
			}
		} break;
		case Variant::PACKED_VECTOR4_ARRAY: {
			use_compat = false;
		} break;
		default:
			break;
	}
}

static String _escaped_quoted(const String &p_text) {
	return "\"" + p_text.c_escape() + "\"";
}

Error TextResourceWriter::save(const String &p_path, const Ref<Resource> &p_resource, uint32_t p_flags) {
	Resource::seed_scene_id_generator(p_path.hash());
	if (p_path.ends_with(".tscn")) {
		packed_scene = p_resource;
	}

	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(err != OK || f.is_null(), ERR_CANT_OPEN, "Cannot save file '" + p_path + "'.");

	local_path = _localize(p_path);
	relative_paths = p_flags & ResourceSaver::FLAG_RELATIVE_PATHS;
	skip_editor = p_flags & ResourceSaver::FLAG_OMIT_EDITOR_PROPERTIES;
	bundle_resources = p_flags & ResourceSaver::FLAG_BUNDLE_RESOURCES;
	takeover_paths = p_flags & ResourceSaver::FLAG_REPLACE_SUBRESOURCE_PATHS;
	if (!p_path.begins_with("res://")) {
		takeover_paths = false;
	}
	use_compat = true;

	_find_resources(p_resource, true);

	if (packed_scene.is_valid()) {
		Ref<SceneState> state = packed_scene->get_state();
		for (int i = 0; i < state->get_node_count(); i++) {
			if (state->is_node_instance_placeholder(i)) {
				continue;
			}
			Ref<PackedScene> instance = state->get_node_instance(i);
			if (instance.is_valid() && !external_resources.has(instance)) {
				_add_external(instance);
			}
		}
	}

	{
		String title = packed_scene.is_valid() ? "[zv_scene " : "[zv_resource ";
		if (packed_scene.is_null()) {
			title += "type=\"" + _resource_class(p_resource) + "\" ";
			Ref<Script> script = p_resource->get_script();
			if (script.is_valid() && !script->get_global_name().is_empty()) {
				title += "script_class=\"" + String(script->get_global_name()) + "\" ";
			}
		}
		const int load_steps = saved_resources.size() + external_resources.size();
		if (load_steps > 1) {
			title += "load_steps=" + itos(load_steps) + " ";
		}
		title += "format=" + itos(use_compat ? FORMAT_VERSION_COMPAT : FORMAT_VERSION);
		const int64_t uid = ResourceSaver::get_resource_id_for_path(local_path, true);
		if (uid != ResourceUID::INVALID_ID) {
			title += " uid=\"" + ResourceUID::id_to_text(uid) + "\"";
		}
		f->store_string(title);
		f->store_line("]\n");
	}

	// External ids become "1", "2", ... in the order they were found.
	for (int i = 0; i < external_order.size(); i++) {
		const Ref<Resource> &res = external_order[i];
		const String id = itos(i + 1);
		external_resources[res] = id;
		String line = "[ext_resource type=\"" + _resource_class(res) + "\"";
		const int64_t uid = ResourceSaver::get_resource_id_for_path(res->get_path(), false);
		if (uid != ResourceUID::INVALID_ID) {
			line += " uid=\"" + ResourceUID::id_to_text(uid) + "\"";
		}
		line += " path=\"" + res->get_path() + "\" id=\"" + id + "\"]\n";
		f->store_string(line);
	}
	if (!external_order.is_empty()) {
		f->store_line(String());
	}

	HashSet<String> used_unique_ids;
	for (List<Ref<Resource>>::Element *E = saved_resources.front(); E && E->next(); E = E->next()) {
		const Ref<Resource> &res = E->get();
		if (_is_built_in_path(res->get_path())) {
			const String id = res->get_scene_unique_id();
			if (!id.is_empty()) {
				if (used_unique_ids.has(id)) {
					res->set_scene_unique_id(String());
				} else {
					used_unique_ids.insert(id);
				}
			}
		}
	}

	for (List<Ref<Resource>>::Element *E = saved_resources.front(); E; E = E->next()) {
		const Ref<Resource> res = E->get();
		if (!resource_set.has(res)) {
			ERR_CONTINUE(!resource_set.has(res));
		}
		const bool main = E->next() == nullptr;
		if (main && packed_scene.is_valid()) {
			break;
		}
		if (main) {
			f->store_line("[resource]");
		} else {
			String id = res->get_scene_unique_id();
			if (id.is_empty()) {
				String new_id;
				do {
					new_id = _resource_class(res) + "_" + Resource::generate_scene_unique_id();
				} while (used_unique_ids.has(new_id));
				res->set_scene_unique_id(new_id);
				used_unique_ids.insert(new_id);
				id = new_id;
			}
			f->store_line("[sub_resource type=\"" + _resource_class(res) + "\" id=\"" + id + "\"]");
			if (takeover_paths) {
				res->set_path(local_path + "::" + id, true);
			}
			internal_resources[res] = id;
		}

		const Dictionary missing_resource_properties = res->get_meta("_missing_resources", Dictionary());
		List<PropertyInfo> props;
		res->get_property_list(&props);
		for (const PropertyInfo &pi : props) {
			const String name = pi.name;
			if ((skip_editor && name.begins_with("__editor")) || name == "metadata/_missing_resources") {
				continue;
			}
			if (!(pi.usage & PROPERTY_USAGE_STORAGE) && !missing_resource_properties.has(name)) {
				continue;
			}
			Variant value;
			if (pi.usage & PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT) {
				const Variant *v = non_persistent_map.getptr({ res, pi.name });
				if (v) {
					value = *v;
				}
			} else {
				value = res->get(pi.name);
			}
			if (pi.type == Variant::OBJECT && missing_resource_properties.has(name)) {
				Ref<Resource> r = value;
				if (r.is_null()) {
					value = missing_resource_properties[name];
				}
			}
			Variant default_value;
			if (name != "script") {
				default_value = PropertyUtils::get_property_default_value(res.ptr(), pi.name);
			}
			if (default_value.get_type() != Variant::NIL && value == default_value) {
				continue;
			}
			if (pi.type == Variant::OBJECT && value.get_validated_object() == nullptr && !(pi.usage & PROPERTY_USAGE_STORE_IF_NULL)) {
				continue;
			}
			f->store_string(name.quote_key_if_needed() + " = " + _value_text(value) + "\n");
		}

		if (E->next()) {
			f->store_line(String());
		}
	}

	if (packed_scene.is_valid()) {
		Ref<SceneState> state = packed_scene->get_state();
		for (int i = 0; i < state->get_node_count(); i++) {
			String header = "[node name=" + _escaped_quoted(state->get_node_name(i));
			const StringName type = state->get_node_type(i);
			if (type != StringName()) {
				header += " type=\"" + String(type) + "\"";
			}
			const NodePath parent = state->get_node_path(i, true);
			if (!parent.is_empty()) {
				header += " parent=" + _escaped_quoted(String(parent.get_simplified()));
			}
			const NodePath owner = state->get_node_owner_path(i);
			if (!owner.is_empty() && owner != NodePath(".")) {
				header += " owner=" + _escaped_quoted(String(owner.get_simplified()));
			}
			const int index = state->get_node_index(i);
			if (index >= 0) {
				header += " index=\"" + itos(index) + "\"";
			}
			const Vector<String> deferred = state->get_node_deferred_nodepath_properties(i);
			if (!deferred.is_empty()) {
				String text;
				VariantWriter::write_to_string(PackedStringArray(deferred), text);
				header += " node_paths=" + text;
			}
			Vector<StringName> groups = state->get_node_groups(i);
			if (!groups.is_empty()) {
				Vector<String> sorted;
				for (const StringName &g : groups) {
					sorted.push_back(g);
				}
				sorted.sort();
				header += " groups=[";
				for (int j = 0; j < sorted.size(); j++) {
					header += (j > 0 ? ", " : "") + _escaped_quoted(sorted[j]);
				}
				header += "]";
			}
			f->store_string(header);

			if (state->is_node_instance_placeholder(i)) {
				f->store_string(" instance_placeholder=" + _value_text(state->get_node_instance_placeholder(i)));
			} else {
				Ref<PackedScene> instance = state->get_node_instance(i);
				if (instance.is_valid()) {
					f->store_string(" instance=" + _value_text(instance));
				}
			}
			f->store_line("]");

			for (int j = 0; j < state->get_node_property_count(i); j++) {
				const String name = state->get_node_property_name(i, j);
				f->store_string(name.quote_key_if_needed() + " = " + _value_text(state->get_node_property_value(i, j)) + "\n");
			}
			if (i < state->get_node_count() - 1) {
				f->store_line(String());
			}
		}

		for (int i = 0; i < state->get_connection_count(); i++) {
			if (i == 0) {
				f->store_line("");
			}
			String line = "[connection signal=" + _escaped_quoted(state->get_connection_signal(i));
			line += " from=" + _escaped_quoted(String(state->get_connection_source(i).get_simplified()));
			line += " to=" + _escaped_quoted(String(state->get_connection_target(i).get_simplified()));
			line += " method=" + _escaped_quoted(state->get_connection_method(i));
			const int flags = state->get_connection_flags(i);
			if (flags != Object::CONNECT_PERSIST) {
				line += " flags=" + itos(flags);
			}
			const int unbinds = state->get_connection_unbinds(i);
			if (unbinds > 0) {
				line += " unbinds=" + itos(unbinds);
			}
			const Array binds = state->get_connection_binds(i);
			if (!binds.is_empty()) {
				line += " binds= " + _value_text(binds);
			}
			f->store_line(line + "]");
		}

		const Vector<NodePath> editable = state->get_editable_instances();
		for (int i = 0; i < editable.size(); i++) {
			if (i == 0) {
				f->store_line("");
			}
			f->store_line("[editable path=" + _escaped_quoted(String(editable[i])) + "]");
		}
	}

	if (f->get_error() != OK && f->get_error() != ERR_FILE_EOF) {
		return ERR_CANT_CREATE;
	}
	return OK;
}

Error ResourceFormatSaverText::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	if (p_path.ends_with(".tscn") && !Object::cast_to<PackedScene>(p_resource.ptr())) {
		return ERR_FILE_UNRECOGNIZED;
	}
	TextResourceWriter saver;
	return saver.save(p_path, p_resource, p_flags);
}

Error ResourceFormatSaverText::set_uid(const String &p_path, int64_t p_uid) {
	const String lc = p_path.to_lower();
	if (!lc.ends_with(".tscn") && !lc.ends_with(".tres")) {
		return ERR_FILE_UNRECOGNIZED;
	}
	const String local = _localize(p_path);
	Error err = OK;
	{
		TextResourceReader loader;
			if (!loader.open_path(local)) {
			ERR_FAIL_V(ERR_CANT_OPEN);
		}
			err = loader.set_uid(local, p_uid);
	}
	if (err == OK) {
		err = _replace_file(local, local + ".uidren");
	}
	return err;
}

void ResourceFormatSaverText::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	if (Object::cast_to<PackedScene>(p_resource.ptr())) {
		p_extensions->push_back("tscn");
	} else {
		p_extensions->push_back("tres");
	}
}
