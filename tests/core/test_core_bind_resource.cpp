#include "core/core_bind_resource.h"
#include "core/object/method_bind.h"
#include "core/os/thread.h"

#include "test_error_capture.h"
#include "tests/core/io/test_resource_fs.h"

#include <gtest/gtest.h>

#include <string>

using resource_test::MemTreeScope;
using resource_test::S;

namespace {

class CoreBindResourceTest : public ::testing::Test {
protected:
	CoreBind::ResourceLoader *loader = nullptr;
	CoreBind::ResourceSaver *saver = nullptr;
	MemTreeScope *tree = nullptr;

	void SetUp() override {
		static bool done = false;
		if (!done) {
			done = true;
			ClassDB::register_class<Resource>();
			ClassDB::register_class<CoreBind::ResourceLoader>();
			ClassDB::register_class<CoreBind::ResourceSaver>();
		}
		if (!Thread::is_main_thread()) {
			Thread::adopt_main_thread();
		}
		tree = new MemTreeScope();
		loader = memnew(CoreBind::ResourceLoader);
		saver = memnew(CoreBind::ResourceSaver);
	}
	void TearDown() override {
		memdelete(loader);
		memdelete(saver);
		delete tree;
	}

	static Variant call(Object *p_obj, const char *p_method, const std::vector<Variant> &p_args) {
		std::vector<const Variant *> ptrs;
		for (const Variant &v : p_args) {
			ptrs.push_back(&v);
		}
		Callable::CallError ce;
		const Variant ret = p_obj->callp(p_method, ptrs.empty() ? nullptr : ptrs.data(), int(ptrs.size()), ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
		return ret;
	}
};

TEST_F(CoreBindResourceTest, SingletonsAndClassNames) {
	EXPECT_EQ(CoreBind::ResourceLoader::get_singleton(), loader);
	EXPECT_EQ(CoreBind::ResourceSaver::get_singleton(), saver);
	EXPECT_EQ(S(loader->get_class()), "ResourceLoader");
	EXPECT_EQ(S(saver->get_class()), "ResourceSaver");
}

TEST_F(CoreBindResourceTest, ConstantsAndEnumerations) {
	const struct {
		const char *cls;
		const char *name;
		int64_t value;
		const char *enum_name;
	} cases[] = {
		{ "ResourceLoader", "THREAD_LOAD_INVALID_RESOURCE", 0, "ThreadLoadStatus" },
		{ "ResourceLoader", "THREAD_LOAD_LOADED", 3, "ThreadLoadStatus" },
		{ "ResourceLoader", "CACHE_MODE_IGNORE", 0, "CacheMode" },
		{ "ResourceLoader", "CACHE_MODE_REPLACE_DEEP", 4, "CacheMode" },
		{ "ResourceSaver", "FLAG_NONE", 0, "SaverFlags" },
		{ "ResourceSaver", "FLAG_COMPRESS", 32, "SaverFlags" },
		{ "ResourceSaver", "FLAG_REPLACE_SUBRESOURCE_PATHS", 64, "SaverFlags" },
	};
	for (const auto &c : cases) {
		bool ok = false;
		EXPECT_EQ(ClassDB::get_integer_constant(c.cls, c.name, &ok), c.value) << c.name;
		EXPECT_TRUE(ok) << c.name;
		EXPECT_EQ(S(String(ClassDB::get_integer_constant_enum(c.cls, c.name))), c.enum_name);
	}
	EXPECT_TRUE(ClassDB::is_enum_bitfield("ResourceSaver", "SaverFlags"));
	EXPECT_FALSE(ClassDB::is_enum_bitfield("ResourceLoader", "CacheMode"));
	EXPECT_FALSE(ClassDB::is_enum_bitfield("ResourceLoader", "ThreadLoadStatus"));

	// Enumeration arguments and results carry their qualified names.
	MethodBind *save = ClassDB::get_method("ResourceSaver", "save");
	ASSERT_NE(save, nullptr);
	ASSERT_EQ(save->get_argument_count(), 3);
	const PropertyInfo flags = save->get_argument_info(2);
	EXPECT_EQ(S(String(flags.class_name)), "ResourceSaver.SaverFlags");
	EXPECT_EQ(flags.usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_BITFIELD));
	MethodBind *status = ClassDB::get_method("ResourceLoader", "load_threaded_get_status");
	ASSERT_NE(status, nullptr);
	EXPECT_EQ(S(String(status->get_return_info().class_name)), "ResourceLoader.ThreadLoadStatus");
	EXPECT_EQ(status->get_return_info().usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM));
	MethodBind *load = ClassDB::get_method("ResourceLoader", "load");
	ASSERT_NE(load, nullptr);
	EXPECT_EQ(S(String(load->get_argument_info(2).class_name)), "ResourceLoader.CacheMode");
	EXPECT_EQ(load->get_default_arguments().size(), 2);
}

TEST_F(CoreBindResourceTest, LoadOfAMissingFileReportsThePathAsGiven) {
	for (const char *path : { "res://nothing/here.res", "nothing/here.res" }) {
		ErrorCapture capture;
		EXPECT_TRUE(loader->load(path).is_null());
		ASSERT_FALSE(capture.empty());
		EXPECT_EQ(capture.last().function, "load");
		EXPECT_EQ(capture.last().error, "Condition \"err != OK\" is true. Returning: ret");
		EXPECT_EQ(capture.last().message, std::string("Error loading resource: '") + path + "'.");
	}
}

TEST_F(CoreBindResourceTest, ThreadedStatusWritesProgressOnlyIntoCallerArrays) {
	// No request for the path: invalid, and no result.
	EXPECT_EQ(int(call(loader, "load_threaded_get_status", { "res://never.res" })), CoreBind::ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
	EXPECT_TRUE(ClassDB::get_default_array_arg().is_empty());
	EXPECT_TRUE(loader->load_threaded_get("res://never.res").is_null());

	Array progress;
	progress.push_back(1);
	progress.push_back(2);
	EXPECT_EQ(loader->load_threaded_get_status("res://never.res", progress), CoreBind::ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
	ASSERT_EQ(progress.size(), 1);
	EXPECT_EQ(progress[0].get_type(), Variant::FLOAT);

	Array frozen;
	frozen.push_back("keep");
	frozen.make_read_only();
	ErrorCapture capture;
	EXPECT_EQ(loader->load_threaded_get_status("res://never.res", frozen), CoreBind::ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
	ASSERT_EQ(frozen.size(), 1);
	EXPECT_EQ(S(String(frozen[0])), "keep");
}

TEST_F(CoreBindResourceTest, CacheQueriesResolvePaths) {
	Ref<Resource> res;
	res.instantiate();
	res->set_path("res://cached/thing.res");
	for (const char *path : { "res://cached/thing.res", "cached/thing.res", "cached//./thing.res" }) {
		EXPECT_TRUE(loader->has_cached(path)) << path;
		EXPECT_EQ(loader->get_cached_ref(path), res) << path;
	}
	EXPECT_FALSE(loader->has_cached("res://cached/other.res"));
	EXPECT_TRUE(loader->get_cached_ref("res://cached/other.res").is_null());
	res->set_path("");
}

TEST_F(CoreBindResourceTest, SaverFacade) {
	EXPECT_EQ(int64_t(call(saver, "get_resource_id_for_path", { "res://a.res" })), -1);
	EXPECT_EQ(saver->get_resource_id_for_path("res://a.res", true), -1);

	ErrorCapture capture;
	EXPECT_EQ(saver->save(Ref<Resource>(), "res://a.res"), ERR_INVALID_PARAMETER);
	Ref<Resource> res;
	res.instantiate();
	EXPECT_EQ(saver->save(res), ERR_INVALID_PARAMETER); // No path given and none of its own.
	EXPECT_TRUE(saver->get_recognized_extensions(Ref<Resource>()).is_empty());

	EXPECT_TRUE(loader->get_dependencies("res://absent.res").is_empty());
	EXPECT_EQ(loader->get_resource_uid("res://absent.res"), -1);
	EXPECT_FALSE(loader->exists("res://absent.res"));
}

} // namespace
