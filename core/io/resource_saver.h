#pragma once

// The registry of format savers and the one entry point for writing a resource.

#include "core/io/resource.h"

class ResourceFormatSaver : public RefCounted {
	ZVCLASS(ResourceFormatSaver, RefCounted);

protected:
	static void _bind_methods();

	// What a script or an extension class may supply in place of the operations below.
	ZVVIRTUAL(_save, ZVVIRTUAL_OPTIONAL, Error(const Ref<Resource> &, const String &, uint32_t))
	ZVVIRTUAL(_set_uid, ZVVIRTUAL_OPTIONAL, Error(const String &, int64_t))
	ZVVIRTUAL(_recognize, ZVVIRTUAL_CONST, bool(const Ref<Resource> &))
	ZVVIRTUAL(_get_recognized_extensions, ZVVIRTUAL_CONST, Vector<String>(const Ref<Resource> &))
	ZVVIRTUAL(_recognize_path, ZVVIRTUAL_CONST, bool(const Ref<Resource> &, const String &))

public:
	virtual Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0);
	virtual Error set_uid(const String &p_path, int64_t p_uid);
	virtual bool recognize(const Ref<Resource> &p_resource) const;
	virtual void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const;
	virtual bool recognize_path(const Ref<Resource> &p_resource, const String &p_path) const;

	virtual ~ResourceFormatSaver() {}
};

typedef void (*ResourceSavedCallback)(Ref<Resource> p_resource, const String &p_path);
typedef int64_t (*ResourceSaverGetResourceIDForPath)(const String &p_path, bool p_generate);

class ResourceSaver {
	enum {
		MAX_SAVERS = 64
	};

	static Ref<ResourceFormatSaver> saver[MAX_SAVERS];
	static int saver_count;

public:
	enum SaverFlags {
		FLAG_NONE = 0,
		FLAG_RELATIVE_PATHS = 1,
		FLAG_BUNDLE_RESOURCES = 2,
		FLAG_CHANGE_PATH = 4,
		FLAG_OMIT_EDITOR_PROPERTIES = 8,
		FLAG_SAVE_BIG_ENDIAN = 16,
		FLAG_COMPRESS = 32,
		FLAG_REPLACE_SUBRESOURCE_PATHS = 64,
	};

	// Tooling hooks; nothing in the run-time registers them.
	static ResourceSavedCallback after_save_hook;
	static ResourceSaverGetResourceIDForPath path_id_hook;

	static Error save(const Ref<Resource> &p_resource, const String &p_path = "", uint32_t p_flags = (uint32_t)FLAG_NONE);
	static Error set_uid(const String &p_path, int64_t p_uid);
	static void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions);
	static void add_resource_format_saver(Ref<ResourceFormatSaver> p_format_saver, bool p_at_front = false);
	static void remove_resource_format_saver(Ref<ResourceFormatSaver> p_format_saver);
	static int get_saver_count() { return saver_count; }
	static Ref<ResourceFormatSaver> get_saver(int p_index);

	static int64_t get_resource_id_for_path(const String &p_path, bool p_generate = false);

	static bool add_custom_resource_format_saver(const String &p_script_path);
	static void add_script_savers();
	static void remove_script_savers();
};
