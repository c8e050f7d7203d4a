#include "zvextension_test_support.h"

// Configuration files that never reach the library: each is refused with its own text.
struct ConfigErrorCase {
	const char *label;
	const char *text; // Null: no file at all.
	Error error;
	const char *report;
};

TEST_F(ZVExtensionFixture, ConfigurationErrorsAreReportedExactly) {
	const std::string lib = "[libraries]\nlinux = \"/lib/x.so\"\n";
	const ConfigErrorCase cases[] = {
		{ "missing file", nullptr, ERR_FILE_NOT_FOUND, "Error loading ZVExtension configuration file: '/ext/a.zvextension'." },
		{ "no entry symbol", "[configuration]\ncompatibility_minimum = \"4.1\"\n", ERR_INVALID_DATA, "ZVExtension configuration file must contain a \"configuration/entry_symbol\" key: '/ext/a.zvextension'." },
		{ "no minimum", "[configuration]\nentry_symbol = \"e\"\n", ERR_INVALID_DATA, "ZVExtension configuration file must contain a \"configuration/compatibility_minimum\" key: '/ext/a.zvextension'." },
		{ "minimum 4.0", "[configuration]\nentry_symbol = \"e\"\ncompatibility_minimum = \"4.0\"\n", ERR_INVALID_DATA, "ZVExtension's compatibility_minimum (4.0.0) must be at least 4.1.0: /ext/a.zvextension" },
		{ "minimum 3.9", "[configuration]\nentry_symbol = \"e\"\ncompatibility_minimum = \"3.9\"\n", ERR_INVALID_DATA, "ZVExtension's compatibility_minimum (3.9.0) must be at least 4.1.0: /ext/a.zvextension" },
		{ "minimum 4.5.2", "[configuration]\nentry_symbol = \"e\"\ncompatibility_minimum = \"4.5.2\"\n", ERR_INVALID_DATA, "ZVExtension only compatible with Zalvo version 4.5.2 or later: /ext/a.zvextension, but your Zalvo version is 4.5.1" },
		{ "minimum 5", "[configuration]\nentry_symbol = \"e\"\ncompatibility_minimum = \"5\"\n", ERR_INVALID_DATA, "ZVExtension only compatible with Zalvo version 5.0.0 or later: /ext/a.zvextension, but your Zalvo version is 4.5.1" },
		{ "maximum 4.5.0", "[configuration]\nentry_symbol = \"e\"\ncompatibility_minimum = \"4.1\"\ncompatibility_maximum = \"4.5.0\"\n", ERR_INVALID_DATA, "ZVExtension only compatible with Zalvo version 4.5.0 or earlier: /ext/a.zvextension, but your Zalvo version is 4.5.1" },
		{ "maximum 4.4", "[configuration]\nentry_symbol = \"e\"\ncompatibility_minimum = \"4.1\"\ncompatibility_maximum = \"4.4\"\n", ERR_INVALID_DATA, "ZVExtension only compatible with Zalvo version 4.4 or earlier: /ext/a.zvextension, but your Zalvo version is 4.5.1" },
		{ "no library for the platform", "[configuration]\nentry_symbol = \"e\"\ncompatibility_minimum = \"4.1\"\n[libraries]\nwindows.x86_64 = \"x.dll\"\n", ERR_FILE_NOT_FOUND, "No ZVExtension library found for current OS and architecture (linux.x86_64) in configuration file: /ext/a.zvextension" },
		{ "no libraries section", "[configuration]\nentry_symbol = \"e\"\ncompatibility_minimum = \"4.1\"\n", ERR_FILE_NOT_FOUND, "No ZVExtension library found for current OS and architecture (linux.x86_64) in configuration file: /ext/a.zvextension" },
	};
	for (const ConfigErrorCase &c : cases) {
		SCOPED_TRACE(c.label);
		FakeFS::files.clear();
		if (c.text) {
			FakeFS::write("/ext/a.zvextension", c.text);
		}
		Ref<ZVExtensionLibraryLoader> loader;
		loader.instantiate();
		ErrorCapture capture;
		EXPECT_EQ(loader->parse_zvextension_file("/ext/a.zvextension"), c.error);
		ASSERT_FALSE(capture.empty());
		const CapturedError &e = capture.errors.front();
		EXPECT_TRUE(e.error == c.report || e.message == c.report) << e.error << " / " << e.message;
		EXPECT_EQ(e.function, "parse_zvextension_file");
	}
}

TEST_F(ZVExtensionFixture, AcceptedVersionsAndChosenPaths) {
	struct Case {
		const char *configuration;
		const char *library;
	};
	const Case cases[] = {
		{ "compatibility_minimum = \"4.1\"", "/lib/x.so" },
		{ "compatibility_minimum = \"4.5.1\"", "/lib/x.so" },
		{ "compatibility_minimum = 4.2", "/lib/x.so" }, // A number reads like the text.
		{ "compatibility_minimum = \"4.1\"\ncompatibility_maximum = \"4.5\"", "/lib/x.so" },
		{ "compatibility_minimum = \"4.1\"\ncompatibility_maximum = \"5\"", "/lib/x.so" },
		{ "compatibility_minimum = \"4.1\"\ncompatibility_maximum = \"4.5.1\"", "/lib/x.so" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.configuration);
		FakeFS::files.clear();
		FakeFS::write("/ext/a.zvextension", std::string("[configuration]\nentry_symbol = \"e\"\n") + c.configuration + "\n[libraries]\nlinux = \"/lib/x.so\"\n");
		Ref<ZVExtensionLibraryLoader> loader;
		loader.instantiate();
		ErrorCapture capture;
		EXPECT_EQ(loader->parse_zvextension_file("/ext/a.zvextension"), OK);
		EXPECT_TRUE(capture.empty()) << (capture.empty() ? "" : capture.last().message);
		EXPECT_EQ(loader->get_library_path(), String(c.library));
		EXPECT_EQ(loader->get_entry_symbol(), String("e"));
	}
}

TEST_F(ZVExtensionFixture, RelativeStaticAndIconPaths) {
	FakeFS::write("/ext/a.zvextension",
			"[configuration]\nentry_symbol = \"e\"\ncompatibility_minimum = \"4.1\"\n"
			"[libraries]\nlinux = \"bin/libx.a\"\n"
			"[dependencies]\nlinux = {\"dep/one.so\": \"\", \"/abs/two.so\": \"sub\"}\nlinux.x86_64 = {\"later.so\": \"\"}\n"
			"[icons]\nMyNode = \"icons/node.svg\"\n");
	Ref<ZVExtensionLibraryLoader> loader;
	loader.instantiate();
	ASSERT_EQ(loader->parse_zvextension_file("/ext/a.zvextension"), OK);
	EXPECT_EQ(loader->get_library_path(), String("/ext/bin/libx.a"));
	EXPECT_TRUE(loader->get_is_static_library());
	// Only the first matching dependency key counts.
	ASSERT_EQ(loader->get_library_dependencies().size(), 2);
	EXPECT_EQ(loader->get_library_dependencies()[0].path, String("/ext/dep/one.so"));
	EXPECT_EQ(loader->get_library_dependencies()[1].path, String("/abs/two.so"));
	EXPECT_EQ(loader->get_library_dependencies()[1].target, String("sub"));
	ASSERT_TRUE(loader->get_class_icon_paths().has("MyNode"));
	EXPECT_EQ(loader->get_class_icon_paths()["MyNode"], String("/ext/icons/node.svg"));
}

TEST_F(ZVExtensionFixture, LibraryKeyWithMostMatchingTagsWins) {
	struct Case {
		const char *libraries;
		const char *features;
		const char *chosen;
	};
	const Case cases[] = {
		{ "a.b = \"ab\"\na.b.c = \"abc\"", "abc", "/ext/abc" },
		{ "a.b = \"ab\"\na.b.c = \"abc\"", "ab", "/ext/ab" },
		{ "a.b = \"first\"\nb.a = \"second\"", "ab", "/ext/first" },
		{ "x = \"x\"", "ab", "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.libraries);
		Ref<ConfigFile> config;
		config.instantiate();
		ASSERT_EQ(config->parse(String("[libraries]\n") + c.libraries + "\n"), OK);
		const std::string features = c.features;
		Vector<String> tags;
		const String chosen = ZVExtensionLibraryLoader::find_extension_library("/ext/a.zvextension", config, [&](const String &p_tag) {
			return p_tag.length() == 1 && features.find(p_tag.utf8().get_data()) != std::string::npos;
		}, &tags);
		EXPECT_EQ(chosen, String(c.chosen));
	}
}

TEST_F(ZVExtensionFixture, AutodetectPrefersMoreTagsAndSkipsFolders) {
	FakeFS::add_dir("/ext/bin");
	FakeFS::write("/ext/bin/libx.a.b.dll", "");
	FakeFS::write("/ext/bin/libx.a.dll", "");
	FakeFS::write("/ext/bin/libx.dll", "");
	FakeFS::add_dir("/ext/bin/libx.a.b.c.dll");
	Ref<ConfigFile> config;
	config.instantiate();
	ASSERT_EQ(config->parse("[configuration]\nautodetect_library_prefix = \"bin/libx\"\n"), OK);
	auto ab = [](const String &p_tag) { return p_tag == "a" || p_tag == "b" || p_tag == "c"; };
	EXPECT_EQ(ZVExtensionLibraryLoader::find_extension_library("/ext/a.zvextension", config, ab), String("/ext/bin/libx.a.b.dll"));

	ASSERT_EQ(config->parse("[configuration]\nautodetect_library_prefix = \"nowhere/deep/libx\"\n"), OK);
	ErrorCapture capture;
	EXPECT_EQ(ZVExtensionLibraryLoader::find_extension_library("/ext/a.zvextension", config, ab), String());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Error in extension: /ext/a.zvextension. Could not find folder for automatic detection of libraries files. autodetect_library_prefix=\"nowhere/deep/libx\"");
}
