#include "platform/linux/os_linux.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/variant/variant.h"

#include <dlfcn.h>

// Shared libraries for native extensions. A library may be loaded through a copy beside
// it, so the file itself stays replaceable while the program runs.

Error OS_Linux::open_dynamic_library(const String &p_path, void *&r_handle, DynamicLibraryOptions *p_options) {
	String path = p_path;
	if (!FileAccess::exists(path)) {
		// Libraries shipped with a game sit beside its executable.
		path = get_executable_path().get_base_dir().path_join(p_path.get_file());
	}
	ERR_FAIL_COND_V(!FileAccess::exists(path), ERR_FILE_NOT_FOUND);

	String load_path = path;
	bool copied = false;
	if (p_options && p_options->generate_temp_files) {
		load_path = path.get_base_dir().path_join("~" + path.get_file());
		if (FileAccess::exists(load_path)) {
			// A copy left by an earlier run that ended abruptly.
			DirAccess::remove_absolute(load_path);
		}
		Error err = DirAccess::copy_absolute(path, load_path);
		ERR_FAIL_COND_V_MSG(err != OK, ERR_CANT_CREATE, "Error copying library: " + path);
		copied = true;
		// Only some file systems know a hidden flag; the copy works without it.
		FileAccess::set_hidden_attribute(load_path, true);
	}
	if (load_path.is_absolute_path()) {
		load_path = load_path.simplify_path();
	}

	// The loader reads its search path once at start-up, so the library's own folder is
	// honoured by loading the dependencies found there first; the library then binds to them.
	Vector<void *> preloaded;
	if (p_options && p_options->also_set_library_path) {
		const String folder = load_path.get_base_dir();
		for (const String &dependency : p_options->library_dependencies) {
			const String dependency_path = folder.path_join(dependency.get_file());
			if (FileAccess::exists(dependency_path)) {
				void *handle = dlopen(dependency_path.utf8().get_data(), RTLD_NOW | RTLD_GLOBAL);
				if (handle) {
					preloaded.push_back(handle);
				}
			}
		}
	}

	void *p_library_handle = dlopen(load_path.utf8().get_data(), RTLD_NOW);
	const String error = p_library_handle ? String() : String::utf8(dlerror());
	for (void *handle : preloaded) {
		// The library holds its own references to the dependencies it bound to.
		dlclose(handle);
	}
	if (!p_library_handle && copied) {
		DirAccess::remove_absolute(load_path);
	}
	ERR_FAIL_NULL_V_MSG(p_library_handle, ERR_CANT_OPEN, vformat("Can't open dynamic library: %s. Error: %s.", p_path, error));

	r_handle = p_library_handle;
	if (p_options && p_options->resolved_path) {
		*p_options->resolved_path = path;
	}
	if (copied) {
		temp_libraries[p_library_handle] = load_path;
	}
	return OK;
}

void OS_Linux::_remove_temp_library(void *p_handle) {
	String *path = temp_libraries.getptr(p_handle);
	if (path) {
		DirAccess::remove_absolute(*path);
		temp_libraries.erase(p_handle);
	}
}

Error OS_Linux::close_dynamic_library(void *p_handle) {
	ERR_FAIL_NULL_V(p_handle, ERR_INVALID_PARAMETER);
	if (dlclose(p_handle) != 0) {
		return FAILED;
	}
	_remove_temp_library(p_handle);
	return OK;
}

Error OS_Linux::get_dynamic_library_symbol_handle(void *p_handle, const String &p_name, void *&r_symbol, bool p_optional) {
	ERR_FAIL_NULL_V(p_handle, ERR_INVALID_PARAMETER);
	dlerror(); // Clears an earlier error so a null symbol can be told from a failure.
	r_symbol = dlsym(p_handle, p_name.utf8().get_data());
	const char *error = dlerror();
	if (!error) {
		return OK;
	}
	if (p_optional) {
		return ERR_CANT_RESOLVE;
	}
	ERR_FAIL_V_MSG(ERR_CANT_RESOLVE, vformat("Can't resolve symbol %s, error: \"%s\".", p_name, String::utf8(error)));
}
