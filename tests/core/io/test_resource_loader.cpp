#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/image.h"
#include "core/io/json.h"
#include "core/io/resource_saver.h"
#include "core/io/resource_importer.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/thread.h"

#include "test_error_capture.h"
#include "tests/core/io/test_resource_fs.h"
#include "tests/core/os/test_os_double.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using resource_test::MemTree;
using resource_test::MemTreeScope;
using resource_test::S;

namespace {

// The loaded class of the test format.
class LtRes : public Resource {
	ZVCLASS(LtRes, Resource);

public:
	int value = 0;
	Ref<Resource> dep;
	Error dep_error = OK;

	void set_value(int p_value) { value = p_value; }
	int get_value() const { return value; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_value"), &LtRes::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &LtRes::get_value);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
	}
};

// A gate the test format waits at, so tests can hold a load in progress without timing.
struct Gate {
	std::mutex mutex;
	std::condition_variable cv;
	bool open = true;
	int arrived = 0;

	void close() {
		std::lock_guard<std::mutex> lock(mutex);
		open = false;
		arrived = 0;
	}
	void release() {
		std::lock_guard<std::mutex> lock(mutex);
		open = true;
		cv.notify_all();
	}
	void pass() {
		std::unique_lock<std::mutex> lock(mutex);
		arrived++;
		cv.notify_all();
		cv.wait(lock, [this]() { return open; });
	}
	void wait_arrivals(int p_count) {
		std::unique_lock<std::mutex> lock(mutex);
		cv.wait(lock, [&]() { return arrived >= p_count; });
	}
};

Gate gate;
std::atomic<int> format_loads = 0;

class ChangeSink : public Object {
public:
	std::atomic<int> calls = 0;
	void on_changed() { calls++; }
};
ChangeSink *change_sink = nullptr;

// Text lines "key=value": value=N, dep=PATH (loaded through the loader), fail,
// gate (waits at the gate), progress (reports half way, then waits), connect
// (connects the "changed" sink while loading and emits once).
class LtFormat : public ResourceFormatLoader {
	ZVCLASS(LtFormat, ResourceFormatLoader);

public:
	Ref<Resource> load(const String &p_path, const String & /*p_original_path*/, Error *r_error, bool /*p_use_sub_threads*/, float *r_progress, CacheMode /*p_cache_mode*/) override {
		format_loads++;
		Error err;
		const String text = FileAccess::get_file_as_string(p_path, &err);
		if (err != OK) {
			if (r_error) {
				*r_error = ERR_FILE_NOT_FOUND;
			}
			return Ref<Resource>();
		}
		Ref<LtRes> res;
		res.instantiate();
		const Vector<String> lines = text.split("\n", false);
		for (const String &line : lines) {
			const String key = line.get_slicec('=', 0);
			const String value = line.get_slicec('=', 1);
			if (key == "value") {
				res->value = value.to_int();
			} else if (key == "dep") {
				res->dep = ResourceLoader::load(value, "", CACHE_MODE_REUSE, &res->dep_error);
			} else if (key == "fail") {
				if (r_error) {
					*r_error = ERR_FILE_CORRUPT;
				}
				return Ref<Resource>();
			} else if (key == "progress") {
				if (r_progress) {
					*r_progress = 0.5f;
				}
				gate.pass();
			} else if (key == "gate") {
				gate.pass();
			} else if (key == "connect") {
				res->connect_changed(callable_mp(change_sink, &ChangeSink::on_changed));
				res->emit_changed();
			} else if (key == "disconnect") {
				res->disconnect_changed(callable_mp(change_sink, &ChangeSink::on_changed));
			}
		}
		if (r_error) {
			*r_error = OK;
		}
		return res;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("lt"); }
	bool handles_type(const String &p_type) const override { return p_type == "LtRes" || p_type == "Resource"; }
	String get_resource_type(const String &p_path) const override { return p_path.get_extension() == "lt" ? "LtRes" : ""; }
};

// Recognizes ".png" without loading anything: for recognition and listing.
class PngFormat : public ResourceFormatLoader {
	ZVCLASS(PngFormat, ResourceFormatLoader);

public:
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("png"); }
};

void register_classes() {
	static bool done = false;
	if (!done) {
		done = true;
		ClassDB::register_class<Resource>();
		ClassDB::register_class<LtRes>();
		ClassDB::register_class<JSON>();
	}
}

class LoaderTest : public ::testing::Test {
protected:
	MemTreeScope *tree = nullptr;
	Ref<LtFormat> format;
	int loaders_before = 0;

	void SetUp() override {
		register_classes();
		if (!Thread::is_main_thread()) {
			Thread::adopt_main_thread();
		}
		tree = new MemTreeScope();
		loaders_before = ResourceLoader::get_loader_count();
		format.instantiate();
		ResourceLoader::add_resource_format_loader(format);
		format_loads = 0;
		gate.release();
	}

	void TearDown() override {
		ResourceLoader::remove_resource_format_loader(format);
		EXPECT_EQ(ResourceLoader::get_loader_count(), loaders_before);
		delete tree;
	}

	static void put(const char *p_path, const char *p_text) { MemTree::get().put(p_path, p_text); }
};

/* Registry */

TEST_F(LoaderTest, RegistryKeepsOrderAndRefusesMisuse) {
	Ref<PngFormat> a, b, c;
	a.instantiate();
	b.instantiate();
	c.instantiate();
	const int base = ResourceLoader::get_loader_count();
	ResourceLoader::add_resource_format_loader(a);
	ResourceLoader::add_resource_format_loader(b);
	ResourceLoader::add_resource_format_loader(c, true);
	EXPECT_EQ(ResourceLoader::get_loader(0), c);
	EXPECT_EQ(ResourceLoader::get_loader(base + 1), a);
	EXPECT_EQ(ResourceLoader::get_loader(base + 2), b);

	ResourceLoader::remove_resource_format_loader(a);
	EXPECT_EQ(ResourceLoader::get_loader(base + 1), b);
	{
		ErrorCapture capture;
		ResourceLoader::remove_resource_format_loader(a);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"i >= loader_count\" is true.");
		ResourceLoader::add_resource_format_loader(Ref<ResourceFormatLoader>());
		EXPECT_EQ(capture.last().error, "Condition \"p_format_loader.is_null()\" is true.");
	}
	ResourceLoader::remove_resource_format_loader(b);
	ResourceLoader::remove_resource_format_loader(c);
	EXPECT_EQ(ResourceLoader::get_loader(0), format);
}

TEST_F(LoaderTest, RegistryHoldsAtMostSixtyFourLoaders) {
	std::vector<Ref<PngFormat>> added;
	const int room = 64 - ResourceLoader::get_loader_count();
	for (int i = 0; i < room; i++) {
		Ref<PngFormat> f;
		f.instantiate();
		ResourceLoader::add_resource_format_loader(f);
		added.push_back(f);
	}
	EXPECT_EQ(ResourceLoader::get_loader_count(), 64);
	Ref<PngFormat> extra;
	extra.instantiate();
	{
		ErrorCapture capture;
		ResourceLoader::add_resource_format_loader(extra);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"loader_count >= MAX_LOADERS\" is true.");
	}
	EXPECT_EQ(ResourceLoader::get_loader_count(), 64);
	for (const Ref<PngFormat> &f : added) {
		ResourceLoader::remove_resource_format_loader(f);
	}
}

TEST_F(LoaderTest, RecognitionIgnoresCaseAndHonoursTypeHints) {
	Ref<PngFormat> png;
	png.instantiate();
	EXPECT_TRUE(png->recognize_path("res://Icon.PNG"));
	EXPECT_FALSE(png->recognize_path("res://icon.png.bak"));
	EXPECT_TRUE(format->recognize_path("res://a.lt", "LtRes"));
	EXPECT_FALSE(format->recognize_path("res://a.lt", "Texture"));
}

/* Synchronous loads */

TEST_F(LoaderTest, LoadCachesAndReuses) {
	put("res://a.lt", "value=5");
	Error err = FAILED;
	Ref<LtRes> a = ResourceLoader::load("res://a.lt", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err);
	ASSERT_TRUE(a.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(a->value, 5);
	EXPECT_EQ(a->get_path(), "res://a.lt");
	EXPECT_EQ(ResourceCache::get_ref("res://a.lt"), a);

	// A relative path resolves to the same resource, without reading the file again.
	const int opens = MemTree::get().opens("res://a.lt");
	Ref<LtRes> again = ResourceLoader::load("a.lt");
	EXPECT_EQ(again, a);
	EXPECT_EQ(MemTree::get().opens("res://a.lt"), opens);
}

TEST_F(LoaderTest, IgnoreModeLoadsAfreshAndKeepsThePathOutsideTheCache) {
	put("res://a.lt", "value=1");
	Ref<LtRes> cached = ResourceLoader::load("res://a.lt");
	MemTree::get().put("res://a.lt", "value=2");
	for (ResourceFormatLoader::CacheMode mode : { ResourceFormatLoader::CACHE_MODE_IGNORE, ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP }) {
		Ref<LtRes> fresh = ResourceLoader::load("res://a.lt", "", mode);
		ASSERT_TRUE(fresh.is_valid());
		EXPECT_NE(fresh, cached);
		EXPECT_EQ(fresh->value, 2);
		EXPECT_EQ(fresh->get_path(), "res://a.lt");
		EXPECT_EQ(ResourceCache::get_ref("res://a.lt"), cached);
	}
	EXPECT_EQ(cached->value, 1);
}

TEST_F(LoaderTest, ReplaceModeCopiesIntoTheCachedResource) {
	put("res://a.lt", "value=1");
	Ref<LtRes> cached = ResourceLoader::load("res://a.lt");
	for (ResourceFormatLoader::CacheMode mode : { ResourceFormatLoader::CACHE_MODE_REPLACE, ResourceFormatLoader::CACHE_MODE_REPLACE_DEEP }) {
		MemTree::get().put("res://a.lt", mode == ResourceFormatLoader::CACHE_MODE_REPLACE ? "value=3" : "value=4");
		Ref<LtRes> replaced = ResourceLoader::load("res://a.lt", "", mode);
		EXPECT_EQ(replaced, cached);
		EXPECT_EQ(cached->value, mode == ResourceFormatLoader::CACHE_MODE_REPLACE ? 3 : 4);
	}
}

TEST_F(LoaderTest, FailuresGiveExactErrors) {
	put("res://broken.lt", "fail");
	{
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(ResourceLoader::load("res://broken.lt", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err).is_null());
		EXPECT_EQ(err, ERR_FILE_CORRUPT);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"found\" is true. Returning: Ref<Resource>()");
		EXPECT_EQ(capture.last().message, "Failed loading resource: res://broken.lt.");
	}
	struct Case {
		const char *path;
		const char *hint;
		const char *message;
	};
	const Case cases[] = {
		{ "res://thing.unknown", "", "No loader found for resource: res://thing.unknown (expected type: unknown)" },
		{ "res://thing.unknown", "Texture", "No loader found for resource: res://thing.unknown (expected type: Texture)" },
		// The hint rules the only loader out.
		{ "res://a.lt", "Texture", "No loader found for resource: res://a.lt (expected type: Texture)" },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(ResourceLoader::load(c.path, c.hint, ResourceFormatLoader::CACHE_MODE_REUSE, &err).is_null());
		EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED) << c.message;
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, c.message);
	}
	{
		// A missing file recognized by its extension: the loader's own error.
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(ResourceLoader::load("res://missing.lt", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err).is_null());
		EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
	}
	EXPECT_FALSE(ResourceLoader::in_load());
}

TEST_F(LoaderTest, DependenciesLoadNestedAndCycleIsBusy) {
	put("res://a.lt", "value=1\ndep=res://b.lt");
	put("res://b.lt", "value=2\ndep=res://a.lt");
	ErrorCapture capture;
	Ref<LtRes> a = ResourceLoader::load("res://a.lt");
	ASSERT_TRUE(a.is_valid());
	Ref<LtRes> b = a->dep;
	ASSERT_TRUE(b.is_valid());
	EXPECT_EQ(b->value, 2);
	// B's request for A met A's own task on this thread.
	EXPECT_TRUE(b->dep.is_null());
	EXPECT_EQ(b->dep_error, ERR_BUSY);
	EXPECT_EQ(ResourceCache::get_ref("res://b.lt"), b);
	EXPECT_FALSE(ResourceLoader::in_load());
}

TEST_F(LoaderTest, UnregisteredUidResolvesToNothing) {
	ResourceUID uids;
	ErrorCapture capture;
	Error err = OK;
	EXPECT_TRUE(ResourceLoader::load("uid://bc", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err).is_null());
	EXPECT_EQ(err, FAILED);
	EXPECT_TRUE(capture.has("Unrecognized UID: \"uid://bc\"."));
	EXPECT_TRUE(capture.has("Condition \"local_path.is_empty()\" is true."));
}

TEST_F(LoaderTest, UidTextLoadsTheRegisteredPath) {
	ResourceUID uids;
	put("res://u.lt", "value=9");
	uids.add_id(77, "res://u.lt");
	Ref<LtRes> r = ResourceLoader::load(ResourceUID::id_to_text(77));
	ASSERT_TRUE(r.is_valid());
	EXPECT_EQ(r->get_path(), "res://u.lt");
}

/* Remapping */

TEST_F(LoaderTest, RemapFileRedirectsOnlyWhenPathComesFirst) {
	struct Case {
		const char *remap;
		const char *expected;
	};
	const Case cases[] = {
		{ "[remap]\npath=\"res://x.lt\"\n", "res://x.lt" },
		{ "[remap]\n\nother=1\npath=\"res://x.lt\"\n", "res://orig.lt" },
		{ "[other]\npath=\"res://x.lt\"\n", "res://orig.lt" },
		{ "path=\"res://y.lt\"\n", "res://y.lt" },
	};
	for (const Case &c : cases) {
		put("res://orig.lt.remap", c.remap);
		EXPECT_EQ(S(ResourceLoader::path_remap("res://orig.lt")), c.expected) << c.remap;
	}
	put("res://orig.lt.remap", "[remap]\npath=(\n");
	ErrorCapture capture;
	EXPECT_EQ(S(ResourceLoader::path_remap("res://orig.lt")), "res://orig.lt");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error.rfind("Parse error: res://orig.lt.remap:", 0), 0u) << capture.last().error;
}

TEST_F(LoaderTest, LoadFollowsRemapAndKeepsRequestedPath) {
	put("res://orig.lt.remap", "[remap]\npath=\"res://real.lt\"\n");
	put("res://real.lt", "value=3");
	Ref<LtRes> r = ResourceLoader::load("res://orig.lt");
	ASSERT_TRUE(r.is_valid());
	EXPECT_EQ(r->value, 3);
	EXPECT_EQ(r->get_path(), "res://orig.lt");
}

TEST_F(LoaderTest, ExistsAndQueries) {
	put("res://a.lt", "value=1");
	EXPECT_TRUE(ResourceLoader::exists("res://a.lt"));
	EXPECT_FALSE(ResourceLoader::exists("res://none.lt"));
	EXPECT_FALSE(ResourceLoader::exists("res://a.lt", "Texture"));
	EXPECT_EQ(ResourceLoader::get_resource_type("res://a.lt"), "LtRes");

	// A cached path still exists after its file is gone.
	Ref<Resource> r = ResourceLoader::load("res://a.lt");
	MemTree::get().remove("res://a.lt");
	EXPECT_TRUE(ResourceLoader::exists("res://a.lt"));
}

TEST_F(LoaderTest, UidFromCompanionFile) {
	put("res://a.lt", "value=1");
	EXPECT_EQ(ResourceLoader::get_resource_uid("res://a.lt"), -1);
	EXPECT_TRUE(ResourceLoader::needs_uid_file("res://a.lt"));
	put("res://a.lt.uid", "uid://ba\n");
	EXPECT_EQ(ResourceLoader::get_resource_uid("res://a.lt"), 34);
	EXPECT_FALSE(ResourceLoader::needs_uid_file("res://a.lt"));
	EXPECT_FALSE(ResourceLoader::needs_uid_file("res://a.txt")); // No loader knows it.
}

TEST_F(LoaderTest, ListDirectoryFoldsCompanionsAndSorts) {
	Ref<PngFormat> png;
	png.instantiate();
	ResourceLoader::add_resource_format_loader(png);
	struct ZvFormat : public ResourceFormatLoader {
		void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("zv"); }
	};
	Ref<ResourceFormatLoader> zv = memnew(ZvFormat);
	ResourceLoader::add_resource_format_loader(zv);

	put("res://dir/a.png", "");
	put("res://dir/a.png.import", "");
	put("res://dir/b.zvc", "");
	put("res://dir/c.txt", "");
	put("res://dir/d/inner.png", "");
	const PackedStringArray list = ResourceLoader::list_directory("res://dir");
	ASSERT_EQ(list.size(), 3);
	EXPECT_EQ(list[0], "a.png");
	EXPECT_EQ(list[1], "b.zv");
	EXPECT_EQ(list[2], "d/");

	EXPECT_EQ(ResourceLoader::list_directory("res://locked/x").size(), 0);
	ResourceLoader::remove_resource_format_loader(png);
	ResourceLoader::remove_resource_format_loader(zv);
}

TEST_F(LoaderTest, ReferenceOverridesLiveForOneNestedLoad) {
	{
		ErrorCapture capture;
		EXPECT_TRUE(ResourceLoader::ensure_resource_ref_override_for_outer_load("res://o.lt", "LtRes").is_null());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"load_nesting == 0\" is true. Returning: Ref<Resource>()");
	}

	// A format whose load asks for an override twice and checks the outer level sees it.
	struct OverrideFormat : public ResourceFormatLoader {
		Ref<Resource> first, second;
		Ref<Resource> load(const String &, const String &, Error *r_error, bool, float *, CacheMode) override {
			first = ResourceLoader::ensure_resource_ref_override_for_outer_load("res://o.lt", "LtRes");
			second = ResourceLoader::ensure_resource_ref_override_for_outer_load("o.lt", "LtRes");
			if (r_error) {
				*r_error = OK;
			}
			Ref<LtRes> r;
			r.instantiate();
			return r;
		}
		void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("ov"); }
	};
	OverrideFormat *of = memnew(OverrideFormat);
	Ref<ResourceFormatLoader> of_ref = of;
	ResourceLoader::add_resource_format_loader(of_ref, true);
	put("res://x.ov", "");
	Ref<Resource> r = ResourceLoader::load("res://x.ov");
	ASSERT_TRUE(r.is_valid());
	ASSERT_TRUE(of->first.is_valid());
	EXPECT_EQ(of->first, of->second);
	EXPECT_TRUE(of->first->is_class("LtRes"));
	ResourceLoader::remove_resource_format_loader(of_ref);
}

TEST_F(LoaderTest, ReloadFromFileCopiesFreshData) {
	put("res://r.lt", "value=1");
	Ref<LtRes> r = ResourceLoader::load("res://r.lt");
	ASSERT_TRUE(r.is_valid());
	MemTree::get().put("res://r.lt", "value=2");
	r->reload_from_file();
	EXPECT_EQ(r->value, 2);
	EXPECT_EQ(ResourceCache::get_ref("res://r.lt"), r);

	// Built-in resources and paths outside "res://" are left alone.
	for (const char *path : { "res://r.lt::1", "user://r.lt" }) {
		Ref<LtRes> other;
		other.instantiate();
		other->set_path_cache(path);
		const int loads = format_loads;
		other->reload_from_file();
		EXPECT_EQ(format_loads.load(), loads) << path;
		EXPECT_EQ(other->value, 0);
	}
}

TEST_F(LoaderTest, TranslationRemapNeedsAValidLocale) {
	TestOS os;
	ProjectSettings *ps = memnew(ProjectSettings);
	Dictionary remaps;
	Array list;
	list.push_back("res://a_de.lt:de");
	remaps["res://a.lt"] = list;
	ps->set_setting("internationalization/locale/translation_remaps", remaps);
	ResourceLoader::read_translation_remaps();
	{
		ErrorCapture capture;
		bool remapped = false;
		// No translation server gives a locale yet: the path stays as it is.
		EXPECT_EQ(ResourceLoader::_path_remap("res://a.lt", &remapped), "res://a.lt");
		EXPECT_FALSE(remapped);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"locale.length() < 2\" is true. Returning: p_path");
		EXPECT_EQ(capture.last().message, "Could not remap path 'res://a.lt' for translation as configured locale '' is invalid.");
	}
	ResourceLoader::drop_translation_remaps();
	ErrorCapture capture;
	EXPECT_EQ(ResourceLoader::_path_remap("res://a.lt"), "res://a.lt");
	EXPECT_TRUE(capture.empty());
	memdelete(ps);
}

TEST_F(LoaderTest, CustomLoadersAndSaversMustBeScripts) {
	put("res://not_a_script.lt", "value=1");
	struct Case {
		const char *path;
		const char *condition;
	};
	const Case cases[] = {
		{ "res://missing.lt", "Condition \"res.is_null()\" is true. Returning: false" },
		{ "res://not_a_script.lt", "Condition \"!res->is_class(\"Script\")\" is true. Returning: false" },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_FALSE(ResourceLoader::add_custom_resource_format_loader(c.path));
		EXPECT_EQ(capture.last().error, c.condition);
		capture.clear();
		EXPECT_FALSE(ResourceSaver::add_custom_resource_format_saver(c.path));
		EXPECT_EQ(capture.last().error, c.condition);
	}
	EXPECT_EQ(ResourceLoader::get_loader_count(), loaders_before + 1);
}

/* Import redirection */

class ImportTest : public LoaderTest {
protected:
	Ref<ResourceFormatImporter> importer;

	void SetUp() override {
		LoaderTest::SetUp();
		importer.instantiate();
		ResourceLoader::add_resource_format_loader(importer);
	}
	void TearDown() override {
		ResourceLoader::remove_resource_format_loader(importer);
		importer.unref();
		LoaderTest::TearDown();
	}
};

TEST_F(ImportTest, CompanionRedirectsLoadsAndAnswersQuestions) {
	put("res://icon.png.import", "[remap]\n\nimporter=\"texture\"\ntype=\"LtRes\"\nuid=\"uid://ba\"\npath=\"res://.imported/icon.lt\"\ngroup_file=\"g\"\nmetadata={\"k\": 1}\n\n[deps]\n\nsource_file=\"res://icon.png\"\nvalid=false\n");
	put("res://.imported/icon.lt", "value=6");
	Ref<LtRes> r = ResourceLoader::load("res://icon.png");
	ASSERT_TRUE(r.is_valid());
	EXPECT_EQ(r->value, 6);
	EXPECT_EQ(r->get_path(), "res://icon.png");
	EXPECT_EQ(importer->get_resource_type("res://icon.png"), "LtRes");
	EXPECT_EQ(importer->get_resource_uid("res://icon.png"), 34);
	EXPECT_EQ(importer->get_internal_resource_path("res://icon.png"), "res://.imported/icon.lt");
	EXPECT_EQ(importer->import_group_file("res://icon.png"), "g");
	EXPECT_EQ((int)Dictionary(importer->import_metadata_of("res://icon.png"))["k"], 1);
	EXPECT_TRUE(importer->import_is_valid("res://icon.png")); // "valid" stands in a later section.
	EXPECT_TRUE(importer->handles_type("AnythingAtAll"));
	EXPECT_EQ(ResourceLoader::remap_imported_path("res://icon.png"), "res://.imported/icon.lt");
}

TEST_F(ImportTest, CompanionContentsDecideTheOutcome) {
	struct Case {
		const char *name;
		const char *text;
		Error expected;
	};
	const Case cases[] = {
		{ "only_path_and_type", "[remap]\npath=\"res://p.lt\"\ntype=\"LtRes\"\n[deps]\n", OK },
		{ "type_without_path_or_importer", "[remap]\ntype=\"LtRes\"\n[deps]\n", ERR_FILE_CORRUPT },
		{ "no_type", "[remap]\npath=\"res://p.lt\"\n[deps]\n", ERR_FILE_CORRUPT },
		{ "no_section_end", "[remap]\nimporter=\"x\"\n", OK },
		{ "unknown_importer", "[remap]\ntype=\"LtRes\"\nimporter=\"none\"\n[deps]\n", ERR_FILE_CORRUPT },
	};
	put("res://p.lt", "value=1");
	for (const Case &c : cases) {
		put("res://src.png.import", c.text);
		StringName type;
		int64_t uid = 0;
		String group;
		EXPECT_EQ(importer->import_info_of("res://src.png", type, uid, group), c.expected) << c.name;
	}

	put("res://bad.png.import", "[remap]\npath=\n");
	ErrorCapture capture;
	EXPECT_TRUE(importer->get_resource_type("res://bad.png").is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error.rfind("ResourceFormatImporter::load - res://bad.png.import:", 0), 0u) << capture.last().error;
}

TEST_F(ImportTest, MissingCompanion) {
	EXPECT_FALSE(importer->recognize_path("res://none.png"));
	EXPECT_FALSE(importer->import_is_valid("res://none.png"));
	EXPECT_EQ(importer->get_resource_uid("res://none.png"), -1);
	EXPECT_EQ(importer->import_metadata_of("res://none.png").get_type(), Variant::NIL);
	Error err = OK;
	EXPECT_TRUE(importer->load("res://none.png", "", &err).is_null());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);

	put("res://bad_uid.png.import", "[remap]\nuid=\"res://nope\"\ntype=\"LtRes\"\npath=\"res://p.lt\"\n");
	EXPECT_EQ(importer->get_resource_uid("res://bad_uid.png"), -1);

	Ref<ResourceFormatImporterSaver> saver;
	saver.instantiate();
	EXPECT_NE(saver->set_uid("res://none.png", 5), OK);
	EXPECT_FALSE(MemTree::get().has("res://none.png.import"));
}

TEST_F(ImportTest, SaverRewritesTheUid) {
	put("res://s.png.import", "[remap]\n\nimporter=\"texture\"\ntype=\"LtRes\"\nuid=\"uid://a\"\npath=\"res://p.lt\"\n");
	Ref<ResourceFormatImporterSaver> saver;
	saver.instantiate();
	EXPECT_EQ(saver->set_uid("res://s.png", 34), OK);
	EXPECT_EQ(importer->get_resource_uid("res://s.png"), 34);
	EXPECT_EQ(importer->get_resource_type("res://s.png"), "LtRes");
}

TEST_F(ImportTest, CompressedVariantFallsBackToOneWithASoftwareDecoder) {
	// None of these formats is a feature of this system, so only a registered
	// decompressor makes a variant loadable; the first such variant in the file wins.
	put("res://tex.png.import", "[remap]\n\nimporter=\"texture\"\ntype=\"LtRes\"\npath.astc=\"res://t.astc.lt\"\npath.etc2=\"res://t.etc2.lt\"\npath.s3tc=\"res://t.s3tc.lt\"\n");
	put("res://t.astc.lt", "value=1");
	put("res://t.etc2.lt", "value=2");
	put("res://t.s3tc.lt", "value=3");

	const Image::DecompressFunc saved_astc = Image::_image_decompress_astc_func;
	const Image::DecompressFunc saved_etc2 = Image::_image_decompress_etc2_func;
	const Image::DecompressFunc saved_bc = Image::_image_decompress_bc_func;
	const Image::DecompressFunc decoder = [](Image *) {};
	struct Case {
		const char *name;
		bool astc, etc2, bc;
		int expected; // 0: nothing loadable
	};
	const Case cases[] = {
		{ "no decoders", false, false, false, 0 },
		{ "etc2 decoder", false, true, false, 2 },
		{ "bc decoder", false, false, true, 3 },
		{ "astc and bc decoders", true, false, true, 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Image::_image_decompress_astc_func = c.astc ? decoder : nullptr;
		Image::_image_decompress_etc2_func = c.etc2 ? decoder : nullptr;
		Image::_image_decompress_bc_func = c.bc ? decoder : nullptr;
		ErrorCapture capture; // An unloadable companion reports; the test only needs the outcome.
		Ref<LtRes> r = ResourceLoader::load("res://tex.png", "", ResourceFormatLoader::CACHE_MODE_IGNORE);
		if (c.expected == 0) {
			EXPECT_TRUE(r.is_null());
		} else {
			ASSERT_TRUE(r.is_valid());
			EXPECT_EQ(r->value, c.expected);
		}
		// Asking about the import without loading never takes a fallback.
		EXPECT_TRUE(importer->get_internal_resource_path("res://tex.png").is_empty());
	}
	Image::_image_decompress_astc_func = saved_astc;
	Image::_image_decompress_etc2_func = saved_etc2;
	Image::_image_decompress_bc_func = saved_bc;
}

/* JSON as a resource */

class JsonFormatTest : public LoaderTest {
protected:
	Ref<ResourceFormatLoaderJSON> json_loader;
	Ref<ResourceFormatSaverJSON> json_saver;

	void SetUp() override {
		LoaderTest::SetUp();
		json_loader.instantiate();
		json_saver.instantiate();
		ResourceLoader::add_resource_format_loader(json_loader);
		ResourceSaver::add_resource_format_saver(json_saver);
	}
	void TearDown() override {
		ResourceLoader::remove_resource_format_loader(json_loader);
		ResourceSaver::remove_resource_format_saver(json_saver);
		LoaderTest::TearDown();
	}
};

TEST_F(JsonFormatTest, LoadsAndReportsErrors) {
	put("res://d.json", "{\"a\": [1, 2]}");
	Ref<JSON> j = ResourceLoader::load("res://d.json");
	ASSERT_TRUE(j.is_valid());
	EXPECT_EQ(j->get_path(), "res://d.json");
	EXPECT_EQ(JSON::stringify(j->get_data()), "{\"a\":[1.0,2.0]}");
	EXPECT_TRUE(j->get_parsed_text().is_empty());
	EXPECT_EQ(json_loader->get_resource_type("res://D.JSON"), "JSON");
	EXPECT_EQ(json_loader->get_resource_uid("res://d.json"), -1);
	EXPECT_FALSE(ResourceLoader::needs_uid_file("res://d.json"));

	Error err = OK;
	EXPECT_TRUE(json_loader->load("res://none.json", "", &err).is_null());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);

	put("res://bad.json", "{\n\"a\" 1}");
	ErrorCapture capture;
	EXPECT_TRUE(json_loader->load("res://bad.json", "", &err).is_null());
	EXPECT_EQ(err, ERR_PARSE_ERROR);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Error parsing JSON file at 'res://bad.json', on line 1: Expected ':'");
}

TEST_F(JsonFormatTest, SavesKeptTextOrTabIndentedData) {
	Ref<JSON> j;
	j.instantiate();
	Dictionary d;
	d["b"] = 1;
	d["a"] = Array();
	j->set_data(d);
	EXPECT_EQ(ResourceSaver::save(j, "res://out.json"), OK);
	EXPECT_EQ(MemTree::get().text("res://out.json"), "{\n\t\"b\": 1,\n\t\"a\": []\n}");

	Ref<JSON> kept;
	kept.instantiate();
	ASSERT_EQ(kept->parse("{ \"z\" : 1 }", true), OK);
	EXPECT_EQ(ResourceSaver::save(kept, "res://kept.json"), OK);
	EXPECT_EQ(MemTree::get().text("res://kept.json"), "{ \"z\" : 1 }");

	ErrorCapture capture;
	EXPECT_EQ(json_saver->save(Ref<LtRes>(memnew(LtRes)), "res://x.json"), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"json.is_null()\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(json_saver->save(j, "res://locked/x.json"), ERR_FILE_CANT_OPEN);
	EXPECT_EQ(capture.last().message, "Cannot save json 'res://locked/x.json'.");
}

/* Threaded loading */

class ThreadedLoaderTest : public LoaderTest {
protected:
	WorkerThreadPool *pool = nullptr;

	void SetUp() override {
		LoaderTest::SetUp();
		if (WorkerThreadPool::get_singleton() == nullptr) {
			pool = memnew(WorkerThreadPool(true));
			pool->init(4);
		}
	}
	void TearDown() override {
		gate.release();
		ResourceLoader::shutdown_load_tasks();
		if (pool) {
			pool->exit_languages_threads();
			memdelete(pool);
			pool = nullptr;
		}
		LoaderTest::TearDown();
	}
};

TEST_F(ThreadedLoaderTest, RequestStatusAndCollection) {
	put("res://t.lt", "value=4");
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://t.lt"), ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);

	EXPECT_EQ(ResourceLoader::load_threaded_request("res://t.lt"), OK);
	EXPECT_EQ(ResourceLoader::load_threaded_request("res://t.lt"), OK); // Counted, not reloaded.
	Error err = FAILED;
	Ref<LtRes> first = ResourceLoader::load_threaded_get("res://t.lt", &err);
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(err, OK);
	float progress = 0.0f;
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://t.lt", &progress), ResourceLoader::THREAD_LOAD_LOADED);
	EXPECT_EQ(progress, 1.0f);
	Ref<LtRes> second = ResourceLoader::load_threaded_get("res://t.lt", &err);
	EXPECT_EQ(second, first);
	EXPECT_EQ(format_loads.load(), 1);

	EXPECT_TRUE(ResourceLoader::load_threaded_get("res://t.lt", &err).is_null());
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://t.lt"), ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
}

TEST_F(ThreadedLoaderTest, FailedRequestReportsFailure) {
	put("res://bad.lt", "fail");
	ErrorCapture capture;
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://bad.lt"), OK);
	Error err = OK;
	EXPECT_TRUE(ResourceLoader::load_threaded_get("res://bad.lt", &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CORRUPT);
}

TEST_F(ThreadedLoaderTest, ProgressWhileInProgressNeverGoesDown) {
	put("res://p.lt", "progress");
	gate.close();
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://p.lt"), OK);
	gate.wait_arrivals(1);
	float progress = 0.0f;
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://p.lt", &progress), ResourceLoader::THREAD_LOAD_IN_PROGRESS);
	EXPECT_EQ(progress, 0.5f);
	gate.release();
	Ref<LtRes> r = ResourceLoader::load_threaded_get("res://p.lt");
	EXPECT_TRUE(r.is_valid());
}

TEST_F(ThreadedLoaderTest, SeveralThreadsShareOneLoad) {
	put("res://shared.lt", "gate\nvalue=8");
	gate.close();
	constexpr int THREADS = 4;
	std::vector<Ref<Resource>> results(THREADS);
	std::vector<std::thread> threads;
	for (int i = 0; i < THREADS; i++) {
		threads.emplace_back([&results, i]() {
			results[i] = ResourceLoader::load("res://shared.lt");
		});
	}
	gate.wait_arrivals(1);
	gate.release();
	for (std::thread &t : threads) {
		t.join();
	}
	ASSERT_TRUE(results[0].is_valid());
	for (int i = 1; i < THREADS; i++) {
		EXPECT_EQ(results[i], results[0]);
	}
	// Late arrivals find the finished task or the cache: the file is read once.
	EXPECT_EQ(format_loads.load(), 1);
	EXPECT_EQ(ResourceCache::get_ref("res://shared.lt"), results[0]);
}

TEST_F(ThreadedLoaderTest, WaitersOnAThreadOutsideThePoolShareTheTask) {
	put("res://w.lt", "gate\nvalue=2");
	gate.close();
	Ref<Resource> from_user;
	std::thread loader_thread([&]() { from_user = ResourceLoader::load("res://w.lt"); });
	gate.wait_arrivals(1);
	// The task is registered and running on the user thread: these wait for it.
	std::vector<Ref<Resource>> waited(2);
	std::vector<std::thread> waiters;
	for (int i = 0; i < 2; i++) {
		waiters.emplace_back([&waited, i]() { waited[i] = ResourceLoader::load("res://w.lt"); });
	}
	gate.release();
	loader_thread.join();
	for (std::thread &t : waiters) {
		t.join();
	}
	EXPECT_EQ(format_loads.load(), 1);
	EXPECT_EQ(waited[0], from_user);
	EXPECT_EQ(waited[1], from_user);
}

TEST_F(ThreadedLoaderTest, ShutdownReleasesWaitersWithFailure) {
	put("res://s.lt", "gate");
	gate.close();
	Ref<Resource> from_user;
	std::thread loader_thread([&]() { from_user = ResourceLoader::load("res://s.lt"); });
	gate.wait_arrivals(1);
	Error waiter_err = OK;
	Ref<Resource> waiter_res;
	std::atomic<bool> waiter_started = false;
	std::thread waiter([&]() {
		waiter_started = true;
		waiter_res = ResourceLoader::load("res://s.lt", "", ResourceFormatLoader::CACHE_MODE_REUSE, &waiter_err);
	});
	while (!waiter_started) {
		std::this_thread::yield();
	}
	// Shutdown spins until no task is in progress; the gate opens from another thread
	// once shutdown has begun, so the waiter is released either way.
	std::thread opener([&]() {
		while (!ResourceLoader::is_shutting_down_loads()) {
			std::this_thread::yield();
		}
		gate.release();
	});
	ResourceLoader::shutdown_load_tasks();
	opener.join();
	loader_thread.join();
	waiter.join();
	// The waiter either saw the shutdown (null, FAILED) or the finished load.
	if (waiter_res.is_null()) {
		EXPECT_EQ(waiter_err, FAILED);
	} else {
		EXPECT_EQ(waiter_err, OK);
	}
}

TEST_F(ThreadedLoaderTest, ChangedConnectionsMadeWhileLoadingArriveAfterTheLoad) {
	put("res://c.lt", "connect");
	ChangeSink &sink_object = *memnew(ChangeSink);
	change_sink = &sink_object;
	Ref<LtRes> r;
	std::atomic<bool> done = false;
	std::thread worker([&]() {
		r = ResourceLoader::load("res://c.lt");
		done = true;
	});
	// With a main queue the worker waits until the main thread has run the connections.
	while (!done) {
		if (MessageQueue::get_main_singleton()) {
			MessageQueue::get_main_singleton()->flush();
		}
		std::this_thread::yield();
	}
	worker.join();
	ASSERT_TRUE(r.is_valid());
	// The emission during the load reached the recorded callable directly.
	EXPECT_EQ(sink_object.calls.load(), 1);
	// No main queue exists in this test, so the connection was made on completion.
	EXPECT_TRUE(r->is_connected(StringName("changed"), callable_mp(change_sink, &ChangeSink::on_changed)));
	r->emit_changed();
	EXPECT_EQ(sink_object.calls.load(), 2);
	r->disconnect_changed(callable_mp(change_sink, &ChangeSink::on_changed));
	change_sink = nullptr;
	memdelete(&sink_object);
}

TEST_F(ThreadedLoaderTest, ChangedDisconnectionWhileLoadingDropsTheRecord) {
	put("res://cd.lt", "connect\ndisconnect");
	ChangeSink *sink_object = memnew(ChangeSink);
	change_sink = sink_object;
	Ref<LtRes> r;
	std::thread worker([&]() { r = ResourceLoader::load("res://cd.lt"); });
	worker.join();
	ASSERT_TRUE(r.is_valid());
	EXPECT_EQ(sink_object->calls.load(), 1);
	EXPECT_FALSE(r->is_connected(StringName("changed"), callable_mp(sink_object, &ChangeSink::on_changed)));
	change_sink = nullptr;
	memdelete(sink_object);
}

TEST_F(ThreadedLoaderTest, ProgressAveragesSubTasks) {
	// Nested loads on a thread outside the pool run on that thread and become sub-tasks
	// of the outer load. Both are done (1.0) while the outer one reports 0.5:
	// 1.0 * 0.5 + 0.5 * 0.5.
	put("res://child1.lt", "value=1");
	put("res://child2.lt", "value=2");
	put("res://parent.lt", "dep=res://child1.lt\ndep=res://child2.lt\nprogress");
	gate.close();
	Ref<Resource> from_user;
	std::thread user([&]() { from_user = ResourceLoader::load("res://parent.lt"); });
	gate.wait_arrivals(1);
	// A request for a path being loaded shares that task.
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://parent.lt"), OK);
	float progress = 0.0f;
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://parent.lt", &progress), ResourceLoader::THREAD_LOAD_IN_PROGRESS);
	EXPECT_FLOAT_EQ(progress, 0.75f);
	gate.release();
	user.join();
	EXPECT_EQ(ResourceLoader::load_threaded_get("res://parent.lt"), from_user);
	EXPECT_EQ(format_loads.load(), 3);
}

TEST_F(ThreadedLoaderTest, PollsWithinOneEngineFrameKeepReportingProgress) {
	// With an engine its frame counter decides when polls fall in the same frame; a
	// second poll in the frame nudges the load and must not disturb the status.
	Engine *own_engine = Engine::get_singleton() ? nullptr : memnew(Engine);
	const uint64_t frame = Engine::get_singleton()->get_process_frames();
	put("res://frames.lt", "progress\nvalue=3");
	gate.close();
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://frames.lt"), OK);
	gate.wait_arrivals(1);
	for (int poll = 0; poll < 3; poll++) {
		SCOPED_TRACE(poll);
		float progress = 0.0f;
		EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://frames.lt", &progress), ResourceLoader::THREAD_LOAD_IN_PROGRESS);
		EXPECT_EQ(progress, 0.5f);
	}
	EXPECT_EQ(Engine::get_singleton()->get_process_frames(), frame); // Polling is no frame.
	gate.release();
	Ref<LtRes> r = ResourceLoader::load_threaded_get("res://frames.lt");
	ASSERT_TRUE(r.is_valid());
	EXPECT_EQ(r->value, 3);
	if (own_engine) {
		memdelete(own_engine);
	}
}

} // namespace
