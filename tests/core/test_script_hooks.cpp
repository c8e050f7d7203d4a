// The places where engine services call into the script languages: thread hooks,
// backtraces in error reports, the global class list and the resource formats
// that scripts provide.

#include "tests/core/object/test_script_language_common.h"

#include "core/config/project_settings.h"
#include "core/core_bind_engine.h"
#include "core/io/logger.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/thread.h"

#include "test_error_capture.h"
#include "tests/core/config/test_project_settings_fs.h"
#include "tests/core/os/test_os_double.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Registers two test languages and leaves the registry empty and not ready afterwards.
class ScriptHooksTest : public ::testing::Test {
protected:
	std::unique_ptr<TLang> a;
	std::unique_ptr<TLang> b;

	static void clear_global_classes() {
		List<StringName> names;
		ScriptLanguageRegistry::get_global_class_names(&names);
		for (const StringName &n : names) {
			ScriptLanguageRegistry::remove_global_class(n);
		}
	}

	void SetUp() override {
		register_script_test_classes();
		clear_global_classes();
		a = std::make_unique<TLang>("HookA", "ha", "HookAScript");
		b = std::make_unique<TLang>("HookB", "hb", "HookBScript");
		ASSERT_EQ(ScriptLanguageRegistry::register_language(a.get()), OK);
		ASSERT_EQ(ScriptLanguageRegistry::register_language(b.get()), OK);
	}
	void TearDown() override {
		if (ScriptLanguageRegistry::are_languages_ready()) {
			ScriptLanguageRegistry::finish_languages();
		}
		ScriptLanguageRegistry::unregister_language(a.get());
		ScriptLanguageRegistry::unregister_language(b.get());
		clear_global_classes();
	}
};

/* Threads */

struct ThreadProbe {
	std::atomic<bool> entered{ false };
	std::atomic<int> runs{ 0 };
};

void probe_thread(void *p_user) {
	ThreadProbe *probe = static_cast<ThreadProbe *>(p_user);
	probe->entered = ScriptLanguageRegistry::is_thread_entered();
	probe->runs++;
}

TEST_F(ScriptHooksTest, EngineThreadsEnterAndLeaveTheLanguagesAroundTheirCallback) {
	ScriptLanguageRegistry::init_languages();
	ThreadProbe probe;
	Thread thread;
	thread.start(&probe_thread, &probe);
	thread.wait_to_finish();
	EXPECT_EQ(probe.runs, 1);
	EXPECT_TRUE(probe.entered);
	for (const TLang *l : { a.get(), b.get() }) {
		EXPECT_EQ(l->enter_count, 1) << S(l->name);
		EXPECT_EQ(l->exit_count, 1) << S(l->name);
	}
}

TEST_F(ScriptHooksTest, ThreadsStartedBeforeTheLanguagesAreReadyStayOut) {
	ThreadProbe probe;
	Thread thread;
	thread.start(&probe_thread, &probe);
	thread.wait_to_finish();
	EXPECT_EQ(probe.runs, 1);
	EXPECT_FALSE(probe.entered);
	EXPECT_EQ(a->enter_count, 0);
	EXPECT_EQ(a->exit_count, 0);
}

TEST_F(ScriptHooksTest, PoolWorkersEnterOnceAndLeaveWhenTheLanguagesExit) {
	ScriptLanguageRegistry::init_languages();
	{
		WorkerThreadPool pool(false);
		pool.init(2, 0.3);
		ThreadProbe probe;
		const WorkerThreadPool::TaskID id = pool.add_native_task(&probe_thread, &probe);
		EXPECT_EQ(pool.wait_for_task_completion(id), OK);
		EXPECT_TRUE(probe.entered);
		EXPECT_EQ(a->exit_count, 0);

		// Once every worker acknowledged, each entered as its thread started (running a
		// task does not enter again) and left exactly once.
		pool.exit_languages_threads();
		EXPECT_EQ(a->enter_count, 2);
		EXPECT_EQ(a->exit_count, 2);
		EXPECT_EQ(b->exit_count, 2);
		pool.finish();
	}
	// Leaving the thread after the languages' exit does not leave a second time.
	EXPECT_EQ(a->exit_count, 2);
	EXPECT_EQ(a->enter_count, 2);
}

TEST_F(ScriptHooksTest, TasksRunOnTheCallerEnterTheLanguagesThere) {
	ScriptLanguageRegistry::init_languages();
	WorkerThreadPool pool(false);
	pool.init(0, 0.3); // No workers: tasks run on the posting thread.
	ThreadProbe probe;
	std::thread([&] {
		ASSERT_FALSE(ScriptLanguageRegistry::is_thread_entered());
		const WorkerThreadPool::TaskID id = pool.add_native_task(&probe_thread, &probe);
		pool.wait_for_task_completion(id);
		ScriptLanguageRegistry::thread_exit();
	}).join();
	EXPECT_EQ(probe.runs, 1);
	EXPECT_TRUE(probe.entered);
	EXPECT_EQ(a->enter_count, 1);
	pool.finish();
}

/* Error reports */

TEST_F(ScriptHooksTest, ErrorLogsAppendEveryNonEmptyBacktrace) {
	a->stack.push_back({ "res://a.ha", "outer", 12 });
	a->stack.push_back({ "", "native_step", 0 });
	// b has no frames: its backtrace is skipped.
	ScriptLanguageRegistry::init_languages();
	const Vector<Ref<ScriptBacktrace>> backtraces = ScriptLanguageRegistry::capture_script_backtraces(false);
	ASSERT_EQ(backtraces.size(), 2);

	CaptureLogger logger;
	logger.log_error("fn", "f.cpp", 7, "cond", "msg", false, ERR_HANDLER_ERROR, backtraces);
	EXPECT_EQ(logger.err,
			"ERROR: msg\n"
			"   at: fn (f.cpp:7)\n"
			"   HookA backtrace (most recent call first):\n"
			"       [0] outer (res://a.ha:12)\n"
			"       [1] native_step\n");
}

TEST_F(ScriptHooksTest, ReportedErrorsCarryTheCurrentScriptStacks) {
	b->stack.push_back({ "res://b.hb", "on_ready", 3 });
	TestOS os;
	CaptureLogger *logger = os.capture();

	ERR_PRINT("before the languages");
	EXPECT_EQ(logger->err.find("backtrace"), std::string::npos);

	ScriptLanguageRegistry::init_languages();
	logger->err.clear();
	_err_print_error("fn", "f.cpp", 2, "Broken.", false, ERR_HANDLER_WARNING);
	EXPECT_EQ(logger->err,
			"WARNING: Broken.\n"
			"   at: fn (f.cpp:2)\n"
			"   HookB backtrace (most recent call first):\n"
			"       [0] on_ready (res://b.hb:3)\n");
}

/* Script-facing engine */

TEST_F(ScriptHooksTest, EngineBindingForwardsToTheRegistry) {
	CoreBind::Engine engine;
	EXPECT_EQ(engine.get_script_language_count(), 2);
	EXPECT_EQ(engine.get_script_language(1), b.get());
	EXPECT_EQ(engine.capture_script_backtraces(false).size(), 0);

	a->stack.push_back({ "res://a.ha", "f", 1 });
	ScriptLanguageRegistry::init_languages();
	const TypedArray<ScriptBacktrace> bts = engine.capture_script_backtraces(false);
	ASSERT_EQ(bts.size(), 2);
	const Ref<ScriptBacktrace> first = bts[0];
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(S(first->get_language_name()), "HookA");
	EXPECT_EQ(S(first->get_frame_function(0)), "f");
}

/* Global classes */

class ScriptHooksProjectTest : public ScriptHooksTest {
protected:
	FakeFSInstall *fs = nullptr;
	TestOS *os = nullptr;
	ProjectSettings *ps = nullptr;

	void SetUp() override {
		ScriptHooksTest::SetUp();
		fs = new FakeFSInstall;
		os = new TestOS;
		ps = memnew(ProjectSettings);
		FakeFS::add_dir("/proj/.zalvo");
		FakeFS::write("/proj/project.zalvo", "");
		FakeFS::cwd = "/proj";
		ASSERT_EQ(ps->setup(".", "", false), OK);
	}
	void TearDown() override {
		ScriptHooksTest::TearDown();
		memdelete(ps);
		delete os;
		delete fs;
	}

	static Dictionary entry(const char *p_class, const char *p_base, const char *p_skip = nullptr) {
		Dictionary d;
		d["class"] = StringName(p_class);
		d["language"] = StringName("HookA");
		d["path"] = String("res://") + p_class + ".ha";
		d["base"] = StringName(p_base);
		d["is_abstract"] = true;
		d["is_tool"] = false;
		if (p_skip) {
			d.erase(p_skip);
		}
		return d;
	}
};

TEST_F(ScriptHooksProjectTest, ReloadRegistersCompleteEntriesAndKeepsOldOnes) {
	ScriptLanguageRegistry::add_global_class("Earlier", "Node", "HookA", "res://earlier.ha", false, false);

	Array classes;
	classes.push_back(entry("Hero", "Node"));
	classes.push_back(entry("Sword", "Hero"));
	for (const char *key : { "class", "language", "path", "base", "is_abstract", "is_tool" }) {
		classes.push_back(entry((String("Missing_") + key).utf8().get_data(), "Node", key));
	}
	ps->write_global_class_list(classes);

	ErrorCapture ec;
	ps->reload_global_classes();
	EXPECT_TRUE(ec.empty());
	List<StringName> names;
	ScriptLanguageRegistry::get_global_class_names(&names);
	EXPECT_EQ(names.size(), 3);
	EXPECT_TRUE(ScriptLanguageRegistry::is_global_class("Earlier"));
	EXPECT_TRUE(ScriptLanguageRegistry::is_global_class("Hero"));
	EXPECT_TRUE(ScriptLanguageRegistry::is_global_class("Sword"));
	EXPECT_EQ(S(ScriptLanguageRegistry::get_global_class_path("Sword")), "res://Sword.ha");
	EXPECT_EQ(S(ScriptLanguageRegistry::get_global_class_base("Sword")), "Hero");
	EXPECT_EQ(S(ScriptLanguageRegistry::get_global_class_native_base("Sword")), "Node");
	EXPECT_EQ(S(ScriptLanguageRegistry::get_global_class_language("Hero")), "HookA");
	EXPECT_TRUE(ScriptLanguageRegistry::is_global_class_abstract("Hero"));
	EXPECT_FALSE(ScriptLanguageRegistry::is_global_class_tool("Hero"));
}

TEST_F(ScriptHooksProjectTest, ReloadPassesRefusalsOfTheRegistryOn) {
	Array classes;
	classes.push_back(entry("Loop", "Loop"));
	ps->write_global_class_list(classes);
	ErrorCapture ec;
	ps->reload_global_classes();
	ASSERT_EQ(ec.count(), 1u);
	EXPECT_EQ(ec.last().message, "Cyclic inheritance in script class.");
	EXPECT_FALSE(ScriptLanguageRegistry::is_global_class("Loop"));
}

/* Resource formats from scripts */

int reports_from(const ErrorCapture &p_capture, const std::string &p_function) {
	int count = 0;
	for (const CapturedError &e : p_capture.errors) {
		count += e.function == p_function ? 1 : 0;
	}
	return count;
}

TEST_F(ScriptHooksTest, ScriptLoadersAndSaversComeOnlyFromMatchingGlobalClasses) {
	ScriptLanguageRegistry::add_global_class("PlainNode", "Node", "HookA", "res://plain.ha", false, false);
	{
		ErrorCapture ec;
		ResourceLoader::add_script_loaders();
		ResourceSaver::add_script_savers();
		EXPECT_TRUE(ec.empty());
	}

	// A loader class whose script cannot be loaded is tried, reported and not added.
	ScriptLanguageRegistry::add_global_class("MyLoader", "ResourceFormatLoader", "HookA", "res://missing_loader.ha", false, false);
	ScriptLanguageRegistry::add_global_class("MySaver", "ResourceFormatSaver", "HookA", "res://missing_saver.ha", false, false);
	{
		ErrorCapture ec;
		ResourceLoader::add_script_loaders();
		EXPECT_EQ(reports_from(ec, "add_custom_resource_format_loader"), 1);
		EXPECT_EQ(reports_from(ec, "add_custom_resource_format_saver"), 0);
	}
	{
		ErrorCapture ec;
		ResourceSaver::add_script_savers();
		EXPECT_EQ(reports_from(ec, "add_custom_resource_format_saver"), 1);
		EXPECT_EQ(reports_from(ec, "add_custom_resource_format_loader"), 0);
	}
}

/* Class registry answers for global script classes */

// Makes a test script from any "*.hs" path; names starting with "abstract_" give abstract scripts.
class TScriptLoader : public ResourceFormatLoader {
	ZVCLASS(TScriptLoader, ResourceFormatLoader);

public:
	int loads = 0;
	Ref<Resource> load(const String &p_path, const String &, Error *r_error, bool, float *, CacheMode) override {
		loads++;
		if (r_error) {
			*r_error = OK;
		}
		Ref<TScript> script;
		script.instantiate();
		script->abstract = p_path.get_file().begins_with("abstract_");
		return script;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override {
		p_extensions->push_back("hs");
	}
};

TEST_F(ScriptHooksProjectTest, ClassRegistryAnswersForGlobalScriptClassesFromTheirScripts) {
	Ref<TScriptLoader> loader;
	loader.instantiate();
	ResourceLoader::add_resource_format_loader(loader);
	ScriptLanguageRegistry::add_global_class("HookConcrete", "Node", "HookA", "res://concrete.hs", false, false);
	ScriptLanguageRegistry::add_global_class("HookAbstract", "Node", "HookA", "res://abstract_thing.hs", true, false);

	struct Case {
		const char *name;
		bool can_instantiate;
		bool is_abstract;
		bool is_virtual;
	};
	const Case cases[] = {
		{ "HookConcrete", true, false, false },
		{ "HookAbstract", false, true, true },
	};
	for (const Case &c : cases) {
		ErrorCapture ec;
		EXPECT_EQ(ClassDB::can_instantiate(c.name), c.can_instantiate) << c.name;
		EXPECT_EQ(ClassDB::is_abstract(c.name), c.is_abstract) << c.name;
		EXPECT_EQ(ClassDB::is_virtual(c.name), c.is_virtual) << c.name;
		EXPECT_TRUE(ec.empty()) << c.name;
	}
	EXPECT_GE(loader->loads, 1);
	ResourceLoader::remove_resource_format_loader(loader);
}

TEST_F(ScriptHooksTest, ClassRegistryRefusesUnknownNamesAndUnloadableScripts) {
	ScriptLanguageRegistry::add_global_class("Ghost", "Node", "HookA", "res://nowhere.unknown_ext", false, false);
	{
		ErrorCapture ec;
		EXPECT_FALSE(ClassDB::can_instantiate("Ghost"));
		EXPECT_FALSE(ClassDB::is_abstract("Ghost"));
		EXPECT_FALSE(ClassDB::is_virtual("Ghost"));
		// The loader reports the failed load; the class registry adds no report of its own.
		EXPECT_FALSE(ec.has("Cannot get class"));
	}
	const struct {
		bool (*query)(const StringName &);
		const char *function;
	} queries[] = {
		{ &ClassDB::can_instantiate, "can_instantiate" },
		{ &ClassDB::is_abstract, "is_abstract" },
		{ &ClassDB::is_virtual, "is_virtual" },
	};
	for (const auto &q : queries) {
		ErrorCapture ec;
		EXPECT_FALSE(q.query("NoSuchClassAnywhere"));
		ASSERT_EQ(ec.count(), 1u) << q.function;
		EXPECT_EQ(ec.last().function, q.function);
		EXPECT_EQ(ec.last().error, "Method/function failed. Returning: false");
		EXPECT_EQ(ec.last().message, "Cannot get class 'NoSuchClassAnywhere'.");
	}
}

} // namespace
