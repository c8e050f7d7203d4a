#pragma once

// Shared set-up of the extension tests: an OS that really opens dynamic
// libraries, an in-memory file system for configuration files, the interface
// table and a fresh extension manager.

#include "core/extension/zvextension.h"
#include "core/extension/zvextension_library_loader.h"
#include "core/extension/zvextension_manager.h"
#include "core/object/class_db.h"
#include "tests/core/config/test_project_settings_fs.h"
#include "tests/core/os/test_os_double.h"

#include "test_error_capture.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

class DynamicLibraryOS : public TestOS {
public:
	String name = "Linux";
	String get_name() const override { return name; }
	bool has_platform_feature(const String &p_feature) override { return p_feature == "linux" || p_feature == "pc"; }

	Error open_dynamic_library(const String &p_path, void *&r_handle, DynamicLibraryOptions *p_options) override {
		r_handle = dlopen(p_path.utf8().get_data(), RTLD_NOW);
		ERR_FAIL_NULL_V_MSG(r_handle, ERR_CANT_OPEN, "Can't open dynamic library: " + p_path + ".");
		if (p_options && p_options->resolved_path) {
			*p_options->resolved_path = p_path;
		}
		return OK;
	}
	Error close_dynamic_library(void *p_handle) override {
		return dlclose(p_handle) == 0 ? OK : FAILED;
	}
	Error get_dynamic_library_symbol_handle(void *p_handle, const String &p_name, void *&r_symbol, bool p_optional) override {
		dlerror();
		r_symbol = dlsym(p_handle, p_name.utf8().get_data());
		if (dlerror() != nullptr) {
			if (!p_optional) {
				ERR_FAIL_V_MSG(ERR_CANT_RESOLVE, "Can't resolve symbol " + p_name + ".");
			}
			return ERR_CANT_RESOLVE;
		}
		return OK;
	}
};

// The test library is built next to the test binary; ZVEXT_TEST_LIBRARY overrides the place.
inline std::string zvext_test_library_path() {
	if (const char *env = getenv("ZVEXT_TEST_LIBRARY")) {
		return env;
	}
	char buf[4096];
	const ssize_t len = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
	if (len <= 0) {
		return std::string();
	}
	buf[len] = 0;
	std::string dir(buf);
	dir = dir.substr(0, dir.rfind('/'));
	return dir + "/libzvext_test_library.so";
}

inline bool zvext_test_library_exists() {
	return access(zvext_test_library_path().c_str(), R_OK) == 0;
}

class ZVExtensionFixture : public ::testing::Test {
protected:
	DynamicLibraryOS *os = nullptr;
	FakeFSInstall *fs = nullptr;
	ZVExtensionManager *manager = nullptr;

	void SetUp() override {
		os = new DynamicLibraryOS;
		fs = new FakeFSInstall;
		// The base classes the test library builds on.
		ClassDB::register_class<Object>();
		ClassDB::register_class<RefCounted>();
		ZVExtension::initialize_interface();
		manager = memnew(ZVExtensionManager);
	}

	void TearDown() override {
		memdelete(manager);
		ZVExtension::finalize_interface();
		delete fs;
		delete os;
	}

	// A configuration file for the test library with the given entry and extra lines.
	static void write_config(const std::string &p_path, const std::string &p_entry, const std::string &p_extra = "", const std::string &p_minimum = "\"4.1\"") {
		std::string text = "[configuration]\n";
		if (!p_entry.empty()) {
			text += "entry_symbol = \"" + p_entry + "\"\n";
		}
		if (!p_minimum.empty()) {
			text += "compatibility_minimum = " + p_minimum + "\n";
		}
		text += p_extra;
		text += "\n[libraries]\nlinux.x86_64 = \"" + zvext_test_library_path() + "\"\n";
		FakeFS::write(p_path, text);
	}

	static std::vector<std::string> warnings(const ErrorCapture &p_capture) {
		std::vector<std::string> out;
		for (const CapturedError &e : p_capture.errors) {
			if (e.type == ERR_HANDLER_WARNING) {
				out.push_back(e.error);
			}
		}
		return out;
	}
};

#define REQUIRE_TEST_LIBRARY()                                                                    \
	if (!zvext_test_library_exists()) {                                                           \
		GTEST_SKIP() << "test extension library not built: " << zvext_test_library_path();        \
	}
