#include "zvextension_test_support.h"

TEST_F(ZVExtensionFixture, LoadsTheLibraryAndRunsLevelsAndCallbacks) {
	REQUIRE_TEST_LIBRARY();
	write_config("/ext/t.zvextension", "zvext_test_init");
	ErrorCapture capture;
	ASSERT_EQ(manager->load_extension("/ext/t.zvextension"), ZVExtensionManager::LOAD_STATUS_OK);
	EXPECT_EQ(manager->load_extension("/ext/t.zvextension"), ZVExtensionManager::LOAD_STATUS_ALREADY_LOADED);
	Ref<ZVExtension> ext = manager->get_extension("/ext/t.zvextension");
	ASSERT_TRUE(ext.is_valid());
	EXPECT_TRUE(ext->is_library_open());
	EXPECT_EQ(ext->get_minimum_library_initialization_level(), ZVExtension::INITIALIZATION_LEVEL_SERVERS);
	EXPECT_EQ(ext->get_path(), String("/ext/t.zvextension"));

	manager->initialize_extensions(ZVExtension::INITIALIZATION_LEVEL_CORE);
	manager->initialize_extensions(ZVExtension::INITIALIZATION_LEVEL_SERVERS);
	manager->startup();
	manager->frame();
	manager->shutdown();
	manager->deinitialize_extensions(ZVExtension::INITIALIZATION_LEVEL_SERVERS);
	manager->deinitialize_extensions(ZVExtension::INITIALIZATION_LEVEL_CORE);
	EXPECT_EQ(warnings(capture), (std::vector<std::string>{ "entry", "init 0", "init 1", "startup", "frame", "shutdown", "deinit 1", "deinit 0" }));
	EXPECT_FALSE(ClassDB::class_exists("ZVTestNode"));

	// Shut-down has run: unloading does not call the shutdown callback again.
	capture.clear();
	EXPECT_EQ(manager->unload_extension("/ext/t.zvextension"), ZVExtensionManager::LOAD_STATUS_OK);
	EXPECT_TRUE(warnings(capture).empty());
	EXPECT_EQ(manager->unload_extension("/ext/t.zvextension"), ZVExtensionManager::LOAD_STATUS_NOT_LOADED);
	EXPECT_FALSE(manager->is_extension_loaded("/ext/t.zvextension"));
}

TEST_F(ZVExtensionFixture, LateLoadCatchesUpWithLevelsAndStartup) {
	REQUIRE_TEST_LIBRARY();
	manager->initialize_extensions(ZVExtension::INITIALIZATION_LEVEL_CORE);
	manager->initialize_extensions(ZVExtension::INITIALIZATION_LEVEL_SERVERS);
	manager->initialize_extensions(ZVExtension::INITIALIZATION_LEVEL_SCENE);
	manager->startup();
	write_config("/ext/t.zvextension", "zvext_test_init");
	ErrorCapture capture;
	ASSERT_EQ(manager->load_extension("/ext/t.zvextension"), ZVExtensionManager::LOAD_STATUS_OK);
	EXPECT_EQ(warnings(capture), (std::vector<std::string>{ "entry", "init 0", "init 1", "init 2", "startup" }));
	EXPECT_TRUE(ClassDB::class_exists("ZVTestNode"));
	capture.clear();
	EXPECT_EQ(manager->unload_extension("/ext/t.zvextension"), ZVExtensionManager::LOAD_STATUS_OK);
	EXPECT_EQ(warnings(capture), (std::vector<std::string>{ "shutdown", "deinit 2", "deinit 1", "deinit 0" }));
	EXPECT_FALSE(ClassDB::class_exists("ZVTestNode"));
}

TEST_F(ZVExtensionFixture, ClassesRegisteredByTheLibrary) {
	REQUIRE_TEST_LIBRARY();
	write_config("/ext/t.zvextension", "zvext_test_init");
	ASSERT_EQ(manager->load_extension("/ext/t.zvextension"), ZVExtensionManager::LOAD_STATUS_OK);
	manager->initialize_extensions(ZVExtension::INITIALIZATION_LEVEL_CORE);

	ASSERT_TRUE(ClassDB::class_exists("ZVTestNode"));
	EXPECT_EQ(ClassDB::get_parent_class("ZVTestNode"), StringName("Object"));
	EXPECT_EQ(ClassDB::get_parent_class("ZVTestChild"), StringName("ZVTestNode"));
	EXPECT_EQ(ClassDB::get_api_type("ZVTestNode"), ClassDB::API_EXTENSION);
	EXPECT_TRUE(ClassDB::has_property("ZVTestNode", "speed", true));
	MethodInfo hit;
	ASSERT_TRUE(ClassDB::get_signal("ZVTestNode", "hit", &hit));
	ASSERT_EQ(hit.args.size(), 1);
	EXPECT_EQ(hit.args[0].name, String("strength"));
	EXPECT_EQ(hit.args[0].type, Variant::INT);
	MethodInfo quiet;
	ASSERT_TRUE(ClassDB::get_signal("ZVTestNode", "quiet", &quiet));
	EXPECT_EQ(quiet.args.size(), 0);
	bool found = false;
	EXPECT_EQ(ClassDB::get_integer_constant("ZVTestNode", "MAX_SPEED", &found), 10);
	EXPECT_TRUE(found);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("ZVTestNode", "MAX_SPEED"), StringName("Limits"));

	// Objects come from the library's callbacks and carry its record.
	Object *child = ClassDB::instantiate("ZVTestChild");
	ASSERT_NE(child, nullptr);
	EXPECT_EQ(child->get_class(), String("ZVTestChild"));
	EXPECT_TRUE(child->is_class("ZVTestNode"));
	EXPECT_TRUE(child->is_class("Object"));
	EXPECT_FALSE(child->is_class("RefCounted"));
	ErrorCapture capture;
	memdelete(child);
	EXPECT_EQ(warnings(capture), std::vector<std::string>{ "free_instance" });

	manager->deinitialize_extensions(ZVExtension::INITIALIZATION_LEVEL_CORE);
	EXPECT_FALSE(ClassDB::class_exists("ZVTestChild"));
}

struct LoadFailureCase {
	const char *entry;
	const char *report;
};

TEST_F(ZVExtensionFixture, EntryFailuresCloseTheLibrary) {
	REQUIRE_TEST_LIBRARY();
	const std::string lib = zvext_test_library_path();
	const LoadFailureCase cases[] = {
		{ "zvext_no_such_entry", "ZVExtension entry point 'zvext_no_such_entry' not found in library " },
		{ "zvext_test_init_fail", "ZVExtension initialization function 'zvext_test_init_fail' returned an error." },
	};
	for (const LoadFailureCase &c : cases) {
		SCOPED_TRACE(c.entry);
		write_config("/ext/f.zvextension", c.entry);
		ErrorCapture capture;
		EXPECT_EQ(manager->load_extension("/ext/f.zvextension"), ZVExtensionManager::LOAD_STATUS_FAILED);
		EXPECT_TRUE(capture.has(c.report));
		EXPECT_FALSE(manager->is_extension_loaded("/ext/f.zvextension"));
	}
	ErrorCapture capture;
	write_config("/ext/f.zvextension", "zvext_no_such_entry");
	manager->load_extension("/ext/f.zvextension");
	EXPECT_TRUE(capture.has("ZVExtension entry point 'zvext_no_such_entry' not found in library " + lib + "."));
}

TEST_F(ZVExtensionFixture, LevelRules) {
	REQUIRE_TEST_LIBRARY();
	write_config("/ext/b.zvextension", "zvext_test_init_bare");
	ASSERT_EQ(manager->load_extension("/ext/b.zvextension"), ZVExtensionManager::LOAD_STATUS_OK);
	Ref<ZVExtension> ext = manager->get_extension("/ext/b.zvextension");
	{
		ErrorCapture capture;
		manager->initialize_extensions(ZVExtension::INITIALIZATION_LEVEL_SCENE);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"int32_t(p_level) - 1 != level\" is true.");
		EXPECT_EQ(manager->get_level(), -1);
	}
	{
		// Without level functions the level still counts as run.
		ErrorCapture capture;
		ext->initialize_library(ZVExtension::INITIALIZATION_LEVEL_CORE);
		EXPECT_EQ(ext->get_level_initialized(), 0);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Parameter \"initialization.initialize\" is null.");
	}
	{
		ErrorCapture capture;
		ext->initialize_library(ZVExtension::INITIALIZATION_LEVEL_CORE);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"p_level <= int32_t(level_initialized)\" is true.");
		EXPECT_EQ(capture.last().message, "Level '0' must be higher than the current level '0'");
	}
	{
		ErrorCapture capture;
		ext->deinitialize_library(ZVExtension::INITIALIZATION_LEVEL_SERVERS);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"p_level > int32_t(level_initialized)\" is true.");
		EXPECT_EQ(ext->get_level_initialized(), 0);
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(manager->reload_extension("/ext/b.zvextension"), ZVExtensionManager::LOAD_STATUS_FAILED);
		EXPECT_EQ(capture.last().message, "ZVExtensions can only be reloaded in an editor build.");
		EXPECT_TRUE(manager->get_extension("/ext/none").is_null());
		EXPECT_EQ(capture.last().error, "Condition \"!E\" is true. Returning: Ref<ZVExtension>()");
	}
	Ref<ZVExtension> closed;
	closed.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(closed->get_minimum_library_initialization_level(), ZVExtension::INITIALIZATION_LEVEL_CORE);
	EXPECT_EQ(capture.last().error, "Condition \"!is_library_open()\" is true. Returning: INITIALIZATION_LEVEL_CORE");
}

TEST_F(ZVExtensionFixture, ExtensionListLoadsGoodLinesAndReportsBadOnes) {
	REQUIRE_TEST_LIBRARY();
	write_config("/ext/t.zvextension", "zvext_test_init");
	FakeFS::write(ZVExtensionManager::get_extension_list_config_file().utf8().get_data(), "\n   \n/ext/t.zvextension\n/ext/missing.zvextension\n");
	ErrorCapture capture;
	manager->load_extensions();
	EXPECT_TRUE(manager->is_extension_loaded("/ext/t.zvextension"));
	EXPECT_EQ(manager->get_loaded_extensions().size(), 1);
	int reports = 0;
	for (const CapturedError &e : capture.errors) {
		if (e.message.find("Error loading extension") == 0) {
			reports++;
			EXPECT_EQ(e.message, "Error loading extension: '/ext/missing.zvextension'.");
			EXPECT_EQ(e.error, "Condition \"err == LOAD_STATUS_FAILED\" is true. Continuing.");
		}
	}
	EXPECT_EQ(reports, 1);
}

TEST_F(ZVExtensionFixture, ResourceLoaderAnswersTheLoadedExtension) {
	REQUIRE_TEST_LIBRARY();
	write_config("/ext/t.zvextension", "zvext_test_init");
	Ref<ZVExtensionResourceLoader> loader;
	loader.instantiate();
	Error err = OK;
	Ref<Resource> first = loader->load("/ext/t.zvextension", "", &err);
	EXPECT_EQ(err, OK);
	ASSERT_TRUE(first.is_valid());
	Ref<Resource> second = loader->load("/ext/t.zvextension");
	EXPECT_EQ(first.ptr(), second.ptr());
	EXPECT_EQ(loader->get_resource_type("/x/a.ZVEXTENSION"), String("ZVExtension"));
	EXPECT_EQ(loader->get_resource_type("/x/a.tres"), String());
	EXPECT_TRUE(loader->handles_type("ZVExtension"));
	EXPECT_FALSE(loader->handles_type("Resource"));

	Ref<ZVExtension> open = manager->get_extension("/ext/t.zvextension");
	ErrorCapture capture;
	EXPECT_EQ(ZVExtension::load_zvextension_resource("/ext/other.zvextension", open), ERR_ALREADY_IN_USE);
	EXPECT_EQ(capture.last().message, "Cannot load ZVExtension resource into already opened library.");

	// get_library_path answers the opened path.
	auto get_library_path = (ZVExtensionInterfaceGetLibraryPath)ZVExtension::get_proc_address("get_library_path");
	alignas(String) unsigned char storage[sizeof(String)];
	get_library_path(open.ptr(), storage);
	String *path = reinterpret_cast<String *>(storage);
	EXPECT_EQ(*path, String::utf8(zvext_test_library_path().c_str()));
	path->~String();
}

TEST_F(ZVExtensionFixture, MethodsRegisteredByTheLibrary) {
	REQUIRE_TEST_LIBRARY();
	write_config("/ext/t.zvextension", "zvext_test_init");
	ASSERT_EQ(manager->load_extension("/ext/t.zvextension"), ZVExtensionManager::LOAD_STATUS_OK);
	manager->initialize_extensions(ZVExtension::INITIALIZATION_LEVEL_CORE);
	Object *node = ClassDB::instantiate("ZVTestNode");
	ASSERT_NE(node, nullptr);
	MethodBind *set_speed = ClassDB::get_method("ZVTestNode", "set_speed");
	MethodBind *get_speed = ClassDB::get_method("ZVTestNode", "get_speed");
	MethodBind *twice = ClassDB::get_method("ZVTestNode", "twice");
	MethodBind *count_args = ClassDB::get_method("ZVTestNode", "count_args");
	ASSERT_TRUE(set_speed && get_speed && twice && count_args);

	EXPECT_EQ(set_speed->get_instance_class(), StringName("ZVTestNode"));
	EXPECT_EQ(set_speed->get_argument_count(), 1);
	EXPECT_EQ(set_speed->get_argument_type(0), Variant::INT);
	EXPECT_EQ(set_speed->get_argument_type(-1), Variant::NIL);
	EXPECT_FALSE(set_speed->has_return());
	EXPECT_EQ(set_speed->get_default_argument_count(), 1);
	EXPECT_EQ(set_speed->get_default_argument(0), Variant(5)); // A copy: the library's storage is gone.
	EXPECT_TRUE(get_speed->is_const());
	EXPECT_TRUE(get_speed->has_return());
	EXPECT_EQ(get_speed->get_return_info().type, Variant::INT);
	EXPECT_TRUE(twice->is_static());
	EXPECT_TRUE(count_args->is_vararg());

	// Variant calls.
	EXPECT_EQ(node->call("get_speed"), Variant(7));
	node->call("set_speed", 12);
	EXPECT_EQ(node->call("get_speed"), Variant(12));
	Callable::CallError ce;
	set_speed->call(node, nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 1);
	const Variant three = 3;
	const Variant *three_args[] = { &three, &three, &three };
	EXPECT_EQ(twice->call(node, three_args, 1, ce), Variant(6)); // No instance for a static method.
	EXPECT_EQ(count_args->call(node, three_args, 3, ce), Variant(3));

	// Pointer calls.
	int64_t value = 21;
	const void *ptr_args[] = { &value };
	set_speed->ptrcall(node, ptr_args, nullptr);
	int64_t out = 0;
	get_speed->ptrcall(node, nullptr, &out);
	EXPECT_EQ(out, 21);

	// Checked calls take pointers straight from the Variants.
	const Variant nine = 9;
	const Variant *nine_args[] = { &nine };
	set_speed->validated_call(node, nine_args, nullptr);
	Variant result = String("stale");
	get_speed->validated_call(node, nullptr, &result);
	EXPECT_EQ(result, Variant(9));
	Variant unit = String("stale");
	set_speed->validated_call(node, nine_args, &unit);
	EXPECT_EQ(unit.get_type(), Variant::NIL);

	// Variable-argument methods have no checked or pointer calls.
	ErrorCapture capture;
	count_args->ptrcall(node, nullptr, &out);
	count_args->validated_call(node, nullptr, &result);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.errors[0].message, "Vararg methods don't have ptrcall support. This is most likely an engine bug.");
	EXPECT_EQ(capture.errors[0].error, "Condition \"vararg\" is true.");
	EXPECT_EQ(capture.errors[0].function, "ptrcall");
	EXPECT_EQ(capture.errors[1].message, "Vararg methods don't have validated call support. This is most likely an engine bug.");
	EXPECT_EQ(capture.errors[1].function, "validated_call");

	// The property goes through the library's accessors.
	Variant speed;
	EXPECT_TRUE(ClassDB::get_property(node, "speed", speed));
	EXPECT_EQ(speed, Variant(9));

	memdelete(node);
	manager->deinitialize_extensions(ZVExtension::INITIALIZATION_LEVEL_CORE);
	EXPECT_EQ(ClassDB::get_method("ZVTestNode", "get_speed"), nullptr);
}
