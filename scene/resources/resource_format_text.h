#pragma once

// Text scenes (".tscn") and text resources (".tres"): a header tag, the external
// resources, the resources stored inside the file, then either the main resource's
// properties or the scene's nodes, connections and editable instances.

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/templates/hash_set.h"
#include "core/variant/variant_parser.h"
#include "scene/resources/packed_scene.h"

class TextResourceReader {
	friend class ResourceFormatLoaderText;
	friend class ResourceFormatSaverText;

	struct ExtResource {
		String path;
		String type;
		Ref<ResourceLoader::LoadToken> load_token;
	};

	String local_path;
	String res_path;
	Ref<FileAccess> f;
	VariantParser::StreamFile stream;
	int lines = 1;
	Error error = OK;
	String error_text;
	bool is_scene = false;
	int format_version = 4;
	String res_type;
	String script_class;
	int64_t res_uid = -1;
	int resources_total = 0;
	int resource_current = 0;
	float *progress = nullptr;
	ResourceFormatLoader::CacheMode cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE;
	ResourceFormatLoader::CacheMode cache_mode_for_external = ResourceFormatLoader::CACHE_MODE_REUSE;
	bool use_sub_threads = false;
	bool parse_only = false;
	HashMap<String, ExtResource> ext_resources;
	HashMap<String, Ref<Resource>> int_resources;
	VariantParser::Tag next_tag;
	VariantParser::ResourceCallbacks rp;
	Ref<Resource> resource;

	void _printerr();
	// Records and reports a failure of this read; returns its code.
	Error _fail(Error p_error, const String &p_text);
	void _step_progress();
	Error _read_tag(bool p_with_callbacks = true);
	void _set_assignment(const Ref<Resource> &p_res, const String &p_name, Variant p_value);
	String _resolve_ext_path(const String &p_path, const Variant *p_uid) const;
	Ref<PackedScene> _parse_node_tag(VariantParser::ResourceCallbacks &p_parser);

	static Error _parse_ext_resource_cb(void *p_self, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &r_line, String &r_err_str);
	static Error _parse_sub_resource_cb(void *p_self, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &r_line, String &r_err_str);
	static Error _parse_dummy_cb(void *p_self, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &r_line, String &r_err_str);
	Error _parse_ext_resource(VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &r_line, String &r_err_str);
	Error _parse_sub_resource(VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &r_line, String &r_err_str);

	String _header_text(int64_t p_uid) const;

public:
	// Where the text comes from when it is not opened by path: names in messages and
	// sub-resource paths, and how this file's own resources meet the cache.
	void set_source(const String &p_local_path, ResourceFormatLoader::CacheMode p_cache_mode) {
		local_path = p_local_path;
		res_path = p_local_path;
		cache_mode = p_cache_mode;
	}
	bool open_path(const String &p_path);
	void open(const Ref<FileAccess> &p_f, bool p_skip_first_tag = false);
	Error load();
	Ref<Resource> get_resource() const { return resource; }
	int get_stage() const { return resource_current; }
	int get_stage_count() const { return resources_total; }

	void get_dependencies(List<String> *p_dependencies, bool p_add_types);
	Error rename_dependencies(const String &p_path, const HashMap<String, String> &p_map);
	void get_classes_used(HashSet<StringName> *r_classes);
	Error set_uid(const String &p_path, int64_t p_uid);
	String recognize_type();
	String recognize_script_class();
};

class ResourceFormatLoaderText : public ResourceFormatLoader {
	ZVCLASS(ResourceFormatLoaderText, ResourceFormatLoader);

public:
	static ResourceFormatLoaderText *singleton;

	Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	void get_classes_used(const String &p_path, HashSet<StringName> *r_classes) override;
	String get_resource_type(const String &p_path) const override;
	String get_resource_script_class(const String &p_path) const override;
	int64_t get_resource_uid(const String &p_path) const override;
	bool has_own_uid_support() const override { return true; }
	void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false) override;
	Error rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) override;

	ResourceFormatLoaderText() { singleton = this; }
};

class ResourceFormatSaverText : public ResourceFormatSaver {
	ZVCLASS(ResourceFormatSaverText, ResourceFormatSaver);

public:
	static ResourceFormatSaverText *singleton;

	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	Error set_uid(const String &p_path, int64_t p_uid) override;
	bool recognize(const Ref<Resource> & /*p_resource*/) const override { return true; }
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;

	ResourceFormatSaverText() { singleton = this; }
};
