#pragma once

// Import redirection: a source asset with a ".import" companion loads the converted
// file the companion names, and answers questions about itself from the companion.

#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"

class ResourceImporter;

class ResourceFormatImporter : public ResourceFormatLoader {
	ZVCLASS(ResourceFormatImporter, ResourceFormatLoader);

	struct ImportTarget {
		String path;
		String type;
		String importer;
		String group_file;
		Variant metadata;
		int64_t uid = -1;
	};

	static ResourceFormatImporter *singleton;

	Vector<Ref<ResourceImporter>> importers;

	Error _get_path_and_type(const String &p_path, ImportTarget &r_target, bool p_load, bool *r_valid = nullptr) const;
	// One field of a file's import target, or p_fallback when the target cannot be read.
	template <typename T>
	T _target_field(const String &p_path, T ImportTarget::*p_field, const T &p_fallback) const {
		ImportTarget target;
		if (_get_path_and_type(p_path, target, false) != OK) {
			return p_fallback;
		}
		return target.*p_field;
	}

public:
	static ResourceFormatImporter *get_singleton() { return singleton; }

	virtual Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	virtual bool exists(const String &p_path) const override;
	virtual void get_recognized_extensions(List<String> *p_extensions) const override;
	virtual void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const override;
	virtual bool recognize_path(const String &p_path, const String &p_for_type = String()) const override;
	virtual bool handles_type(const String &p_type) const override;
	virtual void get_classes_used(const String &p_path, HashSet<StringName> *r_classes) override;
	virtual String get_resource_type(const String &p_path) const override;
	virtual int64_t get_resource_uid(const String &p_path) const override;
	virtual bool has_own_uid_support() const override { return true; }
	virtual void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false) override;
	virtual bool import_is_valid(const String &p_path) const override;
	virtual bool is_import_product(const String &p_path) const override;
	virtual int import_order(const String &p_path) const override;
	virtual String import_group_file(const String &p_path) const override;

	Variant import_metadata_of(const String &p_path) const;
	String get_internal_resource_path(const String &p_path) const;
	void get_internal_resource_path_list(const String &p_path, List<String> *r_paths);
	Error import_info_of(const String &p_path, StringName &r_type, int64_t &r_uid, String &r_import_group_file) const;
	Error import_schedule_of(const String &p_path, int &r_order, bool &r_can_threads, String &r_importer) const;
	bool import_settings_current(const String &p_path) const;
	String import_settings_digest() const;
	String import_base_path(const String &p_for_file) const;

	void add_importer(const Ref<ResourceImporter> &p_importer, bool p_first_priority = false);
	void remove_importer(const Ref<ResourceImporter> &p_importer) { importers.erase(p_importer); }
	Ref<ResourceImporter> importer_named(const String &p_name) const;
	Ref<ResourceImporter> importer_for_extension(const String &p_extension) const;
	void importers_for_file(const String &p_file, Vector<Ref<ResourceImporter>> *r_importers);
	void all_importers(Vector<Ref<ResourceImporter>> *r_importers);
	void get_build_dependencies(const String &p_path, HashSet<String> *r_dependencies);

	ResourceFormatImporter();
	~ResourceFormatImporter();
};

class ResourceImporter : public RefCounted {
	ZVCLASS(ResourceImporter, RefCounted);

protected:
	static void _bind_methods();

	ZVVIRTUAL(_get_build_dependencies, ZVVIRTUAL_CONST, Vector<String>(const String &))

public:
	enum ImportOrder {
		IMPORT_ORDER_DEFAULT = 0,
		IMPORT_ORDER_SCENE = 100,
	};

	virtual String importer_name() const = 0;
	virtual String get_visible_name() const = 0;
	virtual void get_recognized_extensions(List<String> *p_extensions) const = 0;
	virtual String output_extension() const = 0;
	virtual String get_resource_type() const = 0;
	virtual float get_priority() const { return 1.0f; }
	virtual int import_rank() const { return 0; }
	virtual bool imports_on_threads() const { return false; }
	virtual bool import_settings_current(const String & /*p_path*/, const Dictionary & /*p_meta*/) const { return true; }
	virtual String import_settings_text() const { return String(); }
	virtual void get_build_dependencies(const String &p_path, HashSet<String> *r_build_dependencies);
};

// Rewrites only the identifier inside ".import" companions.
class ResourceFormatImporterSaver : public ResourceFormatSaver {
	ZVCLASS(ResourceFormatImporterSaver, ResourceFormatSaver);

public:
	virtual Error set_uid(const String &p_path, int64_t p_uid) override;
};
