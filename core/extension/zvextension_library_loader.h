#pragma once

#include "core/extension/zvextension.h"
#include "core/io/config_file.h"

#include <functional>

// Reads a "zvextension" configuration file, picks the library for this platform and opens it.
class ZVExtensionLibraryLoader : public ZVExtensionLoader {
	ZVCLASS(ZVExtensionLibraryLoader, ZVExtensionLoader);

public:
	struct LibraryDependency {
		String path;
		Vector<String> tags;
		String target;
	};

private:
	String resource_path;
	void *library = nullptr;
	String library_path;
	String entry_symbol;
	bool is_static_library = false;
	Vector<LibraryDependency> library_dependencies;
	HashMap<String, String> class_icon_paths;

protected:
	static void _bind_methods() {}

public:
	typedef std::function<bool(const String &)> FeatureTest;

	virtual Error open_library(const String &p_path) override;
	virtual Error initialize(ZVExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<ZVExtension> &p_extension, ZVExtensionInitialization *r_initialization) override;
	virtual void close_library() override;
	virtual bool is_library_open() const override;
	virtual bool has_library_changed() const override;
	virtual bool library_exists() const override;

	Error parse_zvextension_file(const String &p_path);
	String get_library_path() const { return library_path; }
	String get_entry_symbol() const { return entry_symbol; }
	bool get_is_static_library() const { return is_static_library; }
	const Vector<LibraryDependency> &get_library_dependencies() const { return library_dependencies; }
	const HashMap<String, String> &get_class_icon_paths() const { return class_icon_paths; }

	static String find_extension_library(const String &p_path, const Ref<ConfigFile> &p_config, const FeatureTest &p_has_feature, Vector<String> *r_tags = nullptr);
	static Vector<LibraryDependency> find_extension_dependencies(const String &p_path, const Ref<ConfigFile> &p_config, const FeatureTest &p_has_feature);

	// The feature test of the running OS, used by default.
	static inline FeatureTest feature_test_override;
};
