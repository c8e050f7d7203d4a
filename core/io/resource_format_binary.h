#pragma once

// The binary resource format: one main resource, the built-in resources it owns and
// references to resources stored in other files, in a single "RSRC" file (or an
// "RSCC" file, the same content block-compressed). Property values use a tagged
// encoding of their own; names are shared through a string table.

#include "core/io/file_access.h"
#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"

// Reads one binary resource file for one format-loader operation.
class BinaryResourceReader {
public:
	// Nested arrays and dictionaries deeper than this are refused as corrupt: a hostile
	// file must not be able to exhaust the stack.
	static constexpr int MAX_NESTING_DEPTH = 256;

	struct ExternalEntry {
		String path;
		String type;
		int64_t uid = -1;
		Ref<ResourceLoader::LoadToken> token;
	};

	struct InternalEntry {
		String path;
		uint64_t offset = 0;
	};

	bool translation_remap_flag = false;
	String local_path;
	String base_path;
	String main_type;
	Ref<Resource> main_resource;
	uint32_t format_version = 0;
	Ref<FileAccess> file;
	uint64_t import_metadata_offset = 0;
	int64_t uid = -1;
	Vector<char> string_buffer;
	List<Ref<Resource>> loaded_resources;
	Vector<StringName> string_table;
	bool named_ids = false;
	bool has_uids = false;
	String script_class;
	bool distribute_external_loads = false;
	float *progress = nullptr;
	Vector<ExternalEntry> external_table;
	Vector<InternalEntry> internal_resources;
	HashMap<String, Ref<Resource>> internal_cache;
	HashMap<String, String> path_remaps;
	Error error = OK;
	ResourceFormatLoader::CacheMode cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE;
	ResourceFormatLoader::CacheMode external_cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE;

private:
	// Set when a stored length, count or index does not fit the file; the value being
	// read is then refused as corrupt.
	bool data_corrupt = false;
	// The record whose properties are being read: a reference to it from within is a
	// cycle that would keep it alive forever.
	const Resource *filling = nullptr;

	bool _fits(uint64_t p_bytes);
	String _decode_buffer(uint32_t p_length);
	Error _parse_variant(Variant &r_v, int p_depth);
	void _release_file();

public:
	void open(Ref<FileAccess> p_file, bool p_header_only = false, bool p_keep_uid_paths = false);
	Error load();
	Error parse_variant(Variant &r_v);
	String read_string();
	StringName read_name();
	String read_header_type(Ref<FileAccess> p_file);
	String read_header_script_class(Ref<FileAccess> p_file);
	Error read_real_block(float *p_dst, uint64_t p_count);
	void skip_padding(uint32_t p_byte_count);

	BinaryResourceReader() {}
};

class ResourceFormatLoaderBinary : public ResourceFormatLoader {
	ZVCLASS(ResourceFormatLoaderBinary, ResourceFormatLoader);

public:
	// Lists the node classes of a loaded packed scene; set by the scene layer, which owns scene states.
	static void (*scene_classes_used)(const Ref<Resource> &p_scene, HashSet<StringName> *r_classes);

	virtual Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	virtual void get_recognized_extensions(List<String> *p_extensions) const override;
	virtual void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const override;
	virtual bool handles_type(const String &p_type) const override;
	virtual void get_classes_used(const String &p_path, HashSet<StringName> *r_classes) override;
	virtual String get_resource_type(const String &p_path) const override;
	virtual String get_resource_script_class(const String &p_path) const override;
	virtual int64_t get_resource_uid(const String &p_path) const override;
	virtual bool has_own_uid_support() const override { return true; }
	virtual void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false) override;
	virtual Error rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) override;
};

// Writes one resource, or rewrites the UID of one file, for one format-saver call.
class BinaryResourceWriter {
	struct PropertyKey {
		Ref<Resource> resource;
		StringName name;

		bool operator==(const PropertyKey &p_other) const { return resource == p_other.resource && name == p_other.name; }
	};

	struct PropertyKeyHasher {
		static uint32_t hash(const PropertyKey &p_key);
	};

	struct PropertyRecord {
		uint32_t name_index = 0;
		Variant value;
		PropertyInfo pi;
	};

	struct RecordPlan {
		String type;
		List<PropertyRecord> properties;
	};

	String base_dir;
	String target_path;
	bool use_relative_paths = false;
	bool bundle_all = false;
	bool omit_editor_properties = false;
	bool write_big_endian = false;
	bool replace_subresource_paths = false;
	HashSet<Ref<Resource>, RefPtrHasher<Resource>> collected;
	HashMap<PropertyKey, Variant, PropertyKeyHasher> non_persistent_values;
	HashMap<StringName, uint32_t> name_indices;
	Vector<StringName> names;
	HashMap<Ref<Resource>, uint32_t, RefPtrHasher<Resource>> external_indices;
	List<Ref<Resource>> to_save;
	// Internal index of every resource written to the internal table.
	HashMap<Ref<Resource>, uint32_t, RefPtrHasher<Resource>> internal_indices;
	// With bundling, resources that have files of their own are stored here too; a
	// reference to one finds its copy by path.
	HashMap<String, uint32_t> internal_paths;

	void _find_resources(const Variant &p_variant, bool p_main = false, int p_depth = 0);
	void _write_variant(Ref<FileAccess> p_file, const Variant &p_property, const PropertyInfo &p_hint, int p_depth);
	uint32_t intern_name(const String &p_name);
	static String saved_class_of(const Ref<Resource> &p_resource);

public:
	static void write_string(Ref<FileAccess> p_file, const String &p_string, bool p_inline_name = false);
	void write_variant(Ref<FileAccess> p_file, const Variant &p_property, const PropertyInfo &p_hint = PropertyInfo());

	Error save(const String &p_path, const Ref<Resource> &p_resource, uint32_t p_flags = 0);
	Error set_uid(const String &p_path, int64_t p_uid);
};

class ResourceFormatSaverBinary : public ResourceFormatSaver {
	ZVCLASS(ResourceFormatSaverBinary, ResourceFormatSaver);

public:
	static ResourceFormatSaverBinary *singleton;

	virtual Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	virtual Error set_uid(const String &p_path, int64_t p_uid) override;
	virtual bool recognize(const Ref<Resource> &p_resource) const override;
	virtual void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;

	ResourceFormatSaverBinary();
	~ResourceFormatSaverBinary();
};
