#include "test_script_language_common.h"

#include "core/config/project_settings.h"

#include "test_error_capture.h"
#include "tests/core/config/test_project_settings_fs.h"
#include "tests/core/os/test_os_double.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>

namespace {

std::vector<std::string> names_of(const List<StringName> &p_list) {
	std::vector<std::string> out;
	for (const StringName &n : p_list) {
		out.push_back(S(n));
	}
	return out;
}

// Leaves the registry as it found it: no languages, not ready, no global classes.
class ScriptRegistryTest : public ::testing::Test {
protected:
	std::vector<std::unique_ptr<TLang>> langs;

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
	}
	void TearDown() override {
		if (ScriptLanguageRegistry::are_languages_ready()) {
			ScriptLanguageRegistry::finish_languages();
		}
		while (ScriptLanguageRegistry::get_language_count() > 0) {
			ScriptLanguageRegistry::unregister_language(ScriptLanguageRegistry::get_language(0));
		}
		clear_global_classes();
		langs.clear();
	}

	TLang *make(const String &p_name, const String &p_ext, const String &p_type) {
		langs.push_back(std::make_unique<TLang>(p_name, p_ext, p_type));
		return langs.back().get();
	}
	TLang *make_registered(int p_index) {
		const String i = String::num_int64(p_index);
		TLang *l = make("Lang" + i, "e" + i, "T" + i);
		EXPECT_EQ(ScriptLanguageRegistry::register_language(l), OK);
		return l;
	}
};

/* Language table */

TEST_F(ScriptRegistryTest, SeventeenthLanguageIsRefusedUntilOneLeaves) {
	std::vector<TLang *> registered;
	for (int i = 0; i < ScriptLanguageRegistry::MAX_LANGUAGES; i++) {
		registered.push_back(make_registered(i));
	}
	EXPECT_EQ(ScriptLanguageRegistry::get_language_count(), 16);

	TLang *extra = make("Extra", "ex", "TEx");
	{
		ErrorCapture ec;
		EXPECT_EQ(ScriptLanguageRegistry::register_language(extra), ERR_UNAVAILABLE);
		ASSERT_EQ(ec.count(), 1u);
		EXPECT_EQ(ec.last().error, "Condition \"_language_count >= MAX_LANGUAGES\" is true. Returning: ERR_UNAVAILABLE");
		EXPECT_EQ(ec.last().message, "Script languages limit has been reach, cannot register more.");
		EXPECT_EQ(ec.last().function, "register_language");
	}
	EXPECT_EQ(ScriptLanguageRegistry::get_language_count(), 16);

	EXPECT_EQ(ScriptLanguageRegistry::unregister_language(registered[3]), OK);
	EXPECT_EQ(ScriptLanguageRegistry::register_language(extra), OK);
	EXPECT_EQ(ScriptLanguageRegistry::get_language(15), extra);
}

TEST_F(ScriptRegistryTest, ClashesAreReportedInTableOrderThenExtensionNameType) {
	TLang *first = make("Alpha", "a", "TA");
	TLang *second = make("Beta", "b", "TB");
	ASSERT_EQ(ScriptLanguageRegistry::register_language(first), OK);
	ASSERT_EQ(ScriptLanguageRegistry::register_language(second), OK);

	struct Case {
		const char *name;
		const char *ext;
		const char *type;
		const char *condition;
		const char *message;
	};
	const Case cases[] = {
		// Name of the first, extension of the second: the first language is checked first.
		{ "Alpha", "b", "TZ", "Condition \"other_language->get_name() == p_language->get_name()\" is true. Returning: ERR_ALREADY_EXISTS", "A script language with name 'Alpha' is already registered." },
		// All three clash with the second: extension before name and type.
		{ "Beta", "b", "TB", "Condition \"other_language->get_extension() == p_language->get_extension()\" is true. Returning: ERR_ALREADY_EXISTS", "A script language with extension 'b' is already registered." },
		{ "Gamma", "g", "TA", "Condition \"other_language->get_type() == p_language->get_type()\" is true. Returning: ERR_ALREADY_EXISTS", "A script language with type 'TA' is already registered." },
	};
	for (const Case &c : cases) {
		TLang *l = make(c.name, c.ext, c.type);
		ErrorCapture ec;
		EXPECT_EQ(ScriptLanguageRegistry::register_language(l), ERR_ALREADY_EXISTS) << c.name;
		ASSERT_EQ(ec.count(), 1u) << c.name;
		EXPECT_EQ(ec.last().error, c.condition);
		EXPECT_EQ(ec.last().message, c.message);
	}
	EXPECT_EQ(ScriptLanguageRegistry::get_language_count(), 2);
}

TEST_F(ScriptRegistryTest, NullAndUnknownLanguages) {
	ErrorCapture ec;
	EXPECT_EQ(ScriptLanguageRegistry::register_language(nullptr), ERR_INVALID_PARAMETER);
	ASSERT_EQ(ec.count(), 1u);
	EXPECT_EQ(ec.last().error, "Parameter \"p_language\" is null.");
	ec.clear();

	TLang *stranger = make("S", "s", "TS");
	EXPECT_EQ(ScriptLanguageRegistry::unregister_language(stranger), ERR_DOES_NOT_EXIST);
	EXPECT_TRUE(ec.empty());
}

TEST_F(ScriptRegistryTest, UnregisteringMovesTheLastIntoTheGap) {
	TLang *a = make_registered(0);
	TLang *b = make_registered(1);
	TLang *c = make_registered(2);
	EXPECT_EQ(ScriptLanguageRegistry::unregister_language(a), OK);
	EXPECT_EQ(ScriptLanguageRegistry::get_language_count(), 2);
	EXPECT_EQ(ScriptLanguageRegistry::get_language(0), c);
	EXPECT_EQ(ScriptLanguageRegistry::get_language(1), b);
	// Unregistration never finishes a language.
	EXPECT_EQ(a->finish_count, 0);
}

TEST_F(ScriptRegistryTest, GetLanguageOutOfRangeIsAnIndexError) {
	make_registered(0);
	for (int idx : { -1, 1 }) {
		ErrorCapture ec;
		EXPECT_EQ(ScriptLanguageRegistry::get_language(idx), nullptr);
		ASSERT_EQ(ec.count(), 1u);
		EXPECT_EQ(ec.last().error, "Index p_idx = " + std::to_string(idx) + " is out of bounds (_language_count = 1).");
	}
}

TEST_F(ScriptRegistryTest, FindByExtensionAndSwitches) {
	TLang *a = make_registered(0);
	TLang *b = make_registered(1);
	EXPECT_EQ(ScriptLanguageRegistry::find_language_by_extension("e1"), b);
	EXPECT_EQ(ScriptLanguageRegistry::find_language_by_extension("e0"), a);
	EXPECT_EQ(ScriptLanguageRegistry::find_language_by_extension("E0"), nullptr);

	EXPECT_TRUE(ScriptLanguageRegistry::is_scripting_enabled());
	ScriptLanguageRegistry::set_scripting_enabled(false);
	EXPECT_FALSE(ScriptLanguageRegistry::is_scripting_enabled());
	ScriptLanguageRegistry::set_scripting_enabled(true);
	EXPECT_FALSE(ScriptLanguageRegistry::is_reload_on_save());
	ScriptLanguageRegistry::set_reload_on_save(true);
	EXPECT_TRUE(ScriptLanguageRegistry::is_reload_on_save());
	ScriptLanguageRegistry::set_reload_on_save(false);
}

TEST_F(ScriptRegistryTest, InitAndFinishRunOncePerLanguage) {
	TLang *a = make_registered(0);
	TLang *b = make_registered(1);
	EXPECT_FALSE(ScriptLanguageRegistry::are_languages_ready());
	ScriptLanguageRegistry::init_languages();
	EXPECT_TRUE(ScriptLanguageRegistry::are_languages_ready());
	EXPECT_EQ(a->init_count, 1);
	EXPECT_EQ(b->init_count, 1);

	// A language registered afterwards is not initialised by the registry.
	TLang *late = make_registered(2);
	EXPECT_EQ(late->init_count, 0);

	ScriptLanguageRegistry::add_global_class("Keep", "Node", "Lang0", "res://k.tl", false, false);
	ScriptLanguageRegistry::finish_languages();
	EXPECT_FALSE(ScriptLanguageRegistry::are_languages_ready());
	EXPECT_EQ(a->finish_count, 1);
	EXPECT_EQ(b->finish_count, 1);
	EXPECT_EQ(late->finish_count, 1);
	EXPECT_FALSE(ScriptLanguageRegistry::is_global_class("Keep"));
}

TEST_F(ScriptRegistryTest, ThreadEnterAndExitRunTheHooksOnce) {
	TLang *a = make_registered(0);
	TLang *b = make_registered(1);
	// A fresh thread starts not entered, whatever other tests did on the main thread.
	std::thread([&] {
		ScriptLanguageRegistry::thread_enter();
		EXPECT_FALSE(ScriptLanguageRegistry::is_thread_entered());
		EXPECT_EQ(a->enter_count, 0);

		ScriptLanguageRegistry::init_languages();
		ScriptLanguageRegistry::thread_enter();
		ScriptLanguageRegistry::thread_enter();
		EXPECT_TRUE(ScriptLanguageRegistry::is_thread_entered());
		EXPECT_EQ(a->enter_count, 1);
		EXPECT_EQ(b->enter_count, 1);

		ScriptLanguageRegistry::thread_exit();
		ScriptLanguageRegistry::thread_exit();
		EXPECT_FALSE(ScriptLanguageRegistry::is_thread_entered());
		EXPECT_EQ(a->exit_count, 1);
		EXPECT_EQ(b->exit_count, 1);
	}).join();
}

TEST_F(ScriptRegistryTest, BacktracesFollowReadiness) {
	TLang *a = make_registered(0);
	TLang *b = make_registered(1);
	a->stack.push_back({ "res://a.tl", "fa", 3 });
	b->stack.push_back({ "res://b.tl", "fb", 4 });

	EXPECT_TRUE(ScriptLanguageRegistry::capture_script_backtraces().is_empty());
	ScriptLanguageRegistry::init_languages();
	const Vector<Ref<ScriptBacktrace>> bts = ScriptLanguageRegistry::capture_script_backtraces();
	ASSERT_EQ(bts.size(), 2);
	EXPECT_EQ(S(bts[0]->get_language_name()), "Lang0");
	EXPECT_EQ(S(bts[1]->get_frame_function(0)), "fb");
	ScriptLanguageRegistry::finish_languages();
	EXPECT_TRUE(ScriptLanguageRegistry::capture_script_backtraces(true).is_empty());
}

/* Global classes */

TEST_F(ScriptRegistryTest, CyclicInheritanceIsRefused) {
	const char *cond = "Condition \"p_class == p_base || (global_classes.has(p_base) && get_global_class_native_base(p_base) == p_class)\" is true.";
	{
		ErrorCapture ec;
		ScriptLanguageRegistry::add_global_class("A", "A", "L", "res://a.tl", false, false);
		ASSERT_EQ(ec.count(), 1u);
		EXPECT_EQ(ec.last().error, cond);
		EXPECT_EQ(ec.last().message, "Cyclic inheritance in script class.");
		EXPECT_EQ(ec.last().function, "add_global_class");
		EXPECT_FALSE(ScriptLanguageRegistry::is_global_class("A"));
	}
	// "B" extends the unrecorded "A": its native base is "A", so "A" extending "B" is a cycle.
	ScriptLanguageRegistry::add_global_class("B", "A", "L", "res://b.tl", false, false);
	{
		ErrorCapture ec;
		ScriptLanguageRegistry::add_global_class("A", "B", "L", "res://a.tl", false, false);
		ASSERT_EQ(ec.count(), 1u);
		EXPECT_EQ(ec.last().error, cond);
		EXPECT_FALSE(ScriptLanguageRegistry::is_global_class("A"));
	}
}

TEST_F(ScriptRegistryTest, ReAddingKeepsFlagsUnlessTheDeclarationChanged) {
	ScriptLanguageRegistry::add_global_class("C", "Node", "L", "res://c.tl", false, false);
	ScriptLanguageRegistry::add_global_class("C", "Node", "L", "res://c.tl", true, true);
	EXPECT_FALSE(ScriptLanguageRegistry::is_global_class_tool("C"));
	EXPECT_FALSE(ScriptLanguageRegistry::is_global_class_abstract("C"));

	ScriptLanguageRegistry::add_global_class("C", "Node2", "L", "res://c.tl", true, true);
	EXPECT_TRUE(ScriptLanguageRegistry::is_global_class_tool("C"));
	EXPECT_TRUE(ScriptLanguageRegistry::is_global_class_abstract("C"));
	EXPECT_EQ(S(ScriptLanguageRegistry::get_global_class_base("C")), "Node2");
	EXPECT_EQ(S(ScriptLanguageRegistry::get_global_class_path("C")), "res://c.tl");
	EXPECT_EQ(S(ScriptLanguageRegistry::get_global_class_language("C")), "L");

	// The changed base also shows in the inheriters, which were cached before.
	List<StringName> node;
	ScriptLanguageRegistry::get_global_class_inheriters("Node2", &node);
	EXPECT_EQ(names_of(node), std::vector<std::string>({ "C" }));
}

TEST_F(ScriptRegistryTest, NamesSortByCodePointAfterWhatTheListHeld) {
	for (const char *n : { "b", "B", "a" }) {
		ScriptLanguageRegistry::add_global_class(n, "Node", "L", String("res://") + n, false, false);
	}
	List<StringName> names;
	names.push_back("zz");
	ScriptLanguageRegistry::get_global_class_names(&names);
	EXPECT_EQ(names_of(names), std::vector<std::string>({ "zz", "B", "a", "b" }));
}

TEST_F(ScriptRegistryTest, InheritersAreDirectAndFollowRemoval) {
	ScriptLanguageRegistry::add_global_class("D", "Node", "L", "res://d.tl", false, false);
	ScriptLanguageRegistry::add_global_class("C", "Node", "L", "res://c.tl", false, false);
	ScriptLanguageRegistry::add_global_class("E", "C", "L", "res://e.tl", false, false);

	List<StringName> node;
	ScriptLanguageRegistry::get_global_class_inheriters("Node", &node);
	EXPECT_EQ(names_of(node), std::vector<std::string>({ "C", "D" }));

	ScriptLanguageRegistry::remove_global_class("C");
	node.clear();
	ScriptLanguageRegistry::get_global_class_inheriters("Node", &node);
	EXPECT_EQ(names_of(node), std::vector<std::string>({ "D" }));

	List<StringName> none;
	ScriptLanguageRegistry::get_global_class_inheriters("Resource", &none);
	EXPECT_TRUE(none.is_empty());
}

TEST_F(ScriptRegistryTest, RemoveAtPathTakesOnlyTheEarliest) {
	ScriptLanguageRegistry::add_global_class("First", "Node", "L", "res://same.tl", false, false);
	ScriptLanguageRegistry::add_global_class("Second", "Node", "L", "res://same.tl", false, false);
	ScriptLanguageRegistry::remove_global_class_at_path("res://same.tl");
	EXPECT_FALSE(ScriptLanguageRegistry::is_global_class("First"));
	EXPECT_TRUE(ScriptLanguageRegistry::is_global_class("Second"));
	ScriptLanguageRegistry::remove_global_class_at_path("res://none.tl");
	EXPECT_TRUE(ScriptLanguageRegistry::is_global_class("Second"));
}

TEST_F(ScriptRegistryTest, NativeBaseWalksTheChainAndEndsOnALoop) {
	ScriptLanguageRegistry::add_global_class("Mid", "Node", "L", "res://m.tl", false, false);
	ScriptLanguageRegistry::add_global_class("Leaf", "Mid", "L", "res://l.tl", false, false);
	EXPECT_EQ(S(ScriptLanguageRegistry::get_global_class_native_base("Leaf")), "Node");

	// Re-basing "Mid" onto "Leaf" passes the cycle check (the chain as it stands ends at
	// "Node") and closes a loop; the walk must still end on a name of the chain.
	ScriptLanguageRegistry::add_global_class("Mid", "Leaf", "L", "res://m2.tl", false, false);
	const std::string base = S(ScriptLanguageRegistry::get_global_class_native_base("Leaf"));
	EXPECT_TRUE(base == "Mid" || base == "Leaf") << base;
}

TEST_F(ScriptRegistryTest, UnknownClassQueriesReport) {
	struct Case {
		const char *what;
		std::function<void()> call;
		const char *error;
	};
	const Case cases[] = {
		{ "path", [] { EXPECT_EQ(ScriptLanguageRegistry::get_global_class_path("X"), String()); }, "Condition \"!global_classes.has(p_class)\" is true. Returning: String()" },
		{ "base", [] { EXPECT_EQ(ScriptLanguageRegistry::get_global_class_base("X"), StringName()); }, "Condition \"!global_classes.has(p_class)\" is true. Returning: String()" },
		{ "native base", [] { EXPECT_EQ(ScriptLanguageRegistry::get_global_class_native_base("X"), StringName()); }, "Condition \"!global_classes.has(p_class)\" is true. Returning: String()" },
		{ "language", [] { EXPECT_EQ(ScriptLanguageRegistry::get_global_class_language("X"), StringName()); }, "Condition \"!global_classes.has(p_class)\" is true. Returning: StringName()" },
		{ "abstract", [] { EXPECT_FALSE(ScriptLanguageRegistry::is_global_class_abstract("X")); }, "Condition \"!global_classes.has(p_class)\" is true. Returning: false" },
		{ "tool", [] { EXPECT_FALSE(ScriptLanguageRegistry::is_global_class_tool("X")); }, "Condition \"!global_classes.has(p_class)\" is true. Returning: false" },
	};
	for (const Case &c : cases) {
		ErrorCapture ec;
		c.call();
		ASSERT_EQ(ec.count(), 1u) << c.what;
		EXPECT_EQ(ec.last().error, c.error) << c.what;
	}
}

/* Global classes and the project settings */

class ScriptRegistryProjectTest : public ScriptRegistryTest {
protected:
	FakeFSInstall *fs = nullptr;
	TestOS *os = nullptr;
	ProjectSettings *ps = nullptr;

	void SetUp() override {
		ScriptRegistryTest::SetUp();
		fs = new FakeFSInstall;
		os = new TestOS;
		ps = memnew(ProjectSettings);
		FakeFS::add_dir("/proj/.zalvo");
		FakeFS::write("/proj/project.zalvo", "");
		FakeFS::cwd = "/proj";
		ASSERT_EQ(ps->setup(".", "", false), OK);
	}
	void TearDown() override {
		ScriptRegistryTest::TearDown();
		memdelete(ps);
		delete os;
		delete fs;
	}

	static Dictionary entry(const char *p_class, const char *p_base, bool p_with_tool = true) {
		Dictionary d;
		d["class"] = StringName(p_class);
		d["language"] = StringName("TL");
		d["path"] = String("res://") + p_class + ".tl";
		d["base"] = StringName(p_base);
		d["is_abstract"] = 0; // Flags go through the truth test.
		if (p_with_tool) {
			d["is_tool"] = 1;
		}
		return d;
	}
};

TEST_F(ScriptRegistryProjectTest, InitLoadsTheCacheAndMigratesTheOldSetting) {
	Array cached;
	cached.push_back(entry("Hero", "Node"));
	cached.push_back(entry("NoTool", "Node", false)); // Lacks "is_tool": skipped.
	ps->write_global_class_list(cached);

	Array old;
	old.push_back(entry("Old", "Resource"));
	old.push_back(42); // Not a dictionary: skipped.
	ps->set_setting("_global_script_classes", old);

	ErrorCapture ec;
	ScriptLanguageRegistry::init_languages();
	EXPECT_TRUE(ec.empty());
	EXPECT_TRUE(ScriptLanguageRegistry::is_global_class("Hero"));
	EXPECT_TRUE(ScriptLanguageRegistry::is_global_class("Old"));
	EXPECT_FALSE(ScriptLanguageRegistry::is_global_class("NoTool"));
	EXPECT_TRUE(ScriptLanguageRegistry::is_global_class_tool("Hero"));
	EXPECT_FALSE(ScriptLanguageRegistry::is_global_class_abstract("Hero"));
	EXPECT_EQ(S(ScriptLanguageRegistry::get_global_class_path("Hero")), "res://Hero.tl");
	EXPECT_FALSE(ps->has_setting("_global_script_classes"));
}

TEST_F(ScriptRegistryProjectTest, SaveKeepsIconsAndWritesSortedRecords) {
	Array previous;
	Dictionary with_icon;
	with_icon["class"] = StringName("b");
	with_icon["icon"] = "res://b.svg";
	previous.push_back(with_icon);
	ps->write_global_class_list(previous);

	ScriptLanguageRegistry::add_global_class("b", "Node", "TL", "res://b.tl", false, true);
	ScriptLanguageRegistry::add_global_class("A", "b", "TL", "res://a.tl", true, false);
	ScriptLanguageRegistry::save_global_class_cache();

	const Array saved = ps->get_global_class_list();
	ASSERT_EQ(saved.size(), 2);
	const Dictionary first = saved[0];
	const Dictionary second = saved[1];
	EXPECT_EQ(first["class"], Variant(StringName("A")));
	EXPECT_EQ(first["class"].get_type(), Variant::STRING_NAME);
	EXPECT_EQ(first["icon"], Variant(String()));
	EXPECT_EQ(first["is_abstract"], Variant(true));
	EXPECT_EQ(second["icon"], Variant("res://b.svg"));
	EXPECT_EQ(second["is_tool"], Variant(true));

	std::vector<std::string> keys;
	for (const Variant &k : first.keys()) {
		keys.push_back(S(k));
	}
	EXPECT_EQ(keys, std::vector<std::string>({ "class", "language", "path", "base", "icon", "is_abstract", "is_tool" }));
}

/* ScriptLanguage base behaviour and records */

TEST(ScriptLanguageBase, OptionalOperationsAnswerTheirDefaults) {
	register_script_test_classes();
	TLang lang;
	List<ScriptLanguage::CodeCompletionEntry> options;
	bool force = true;
	String hint;
	ScriptLanguage::CodeLookupResult lookup;
	EXPECT_EQ(lang.complete_code("", "", nullptr, &options, force, hint), ERR_UNAVAILABLE);
	EXPECT_EQ(lang.lookup_code("", "", "", nullptr, lookup), ERR_UNAVAILABLE);
	EXPECT_EQ(lang.open_in_external_editor(Ref<Script>(), 0, 0), ERR_UNAVAILABLE);
	EXPECT_TRUE(lang.can_make_function());
	EXPECT_EQ(lang.preferred_file_name_casing(), ScriptLanguage::SCRIPT_NAME_CASING_SNAKE_CASE);
	EXPECT_EQ((int)lang.preferred_file_name_casing(), 2);
	EXPECT_TRUE(lang.make_template("", "", "").is_null());
	EXPECT_EQ(S(lang.get_global_class_name("res://x.tl")), "");
	EXPECT_FALSE(lang.handles_global_class_type("TLangScript"));
	EXPECT_EQ(lang.debug_get_stack_level_instance(0), nullptr);

	EXPECT_EQ(ClassDB::get_integer_constant("ScriptLanguage", "SCRIPT_NAME_CASING_KEBAB_CASE"), 3);
	EXPECT_EQ(S(ClassDB::get_integer_constant_enum("ScriptLanguage", "SCRIPT_NAME_CASING_CAMEL_CASE")), "ScriptNameCasing");
}

TEST(ScriptLanguageBase, CoreTypeWords) {
	List<String> words;
	words.push_back("keep");
	ScriptLanguage::get_core_type_words(&words);
	ASSERT_EQ(words.size(), 35);
	EXPECT_EQ(S(words.front()->next()->get()), "String");
	EXPECT_EQ(S(words.back()->get()), "PackedVector4Array");
	for (const String &w : words) {
		EXPECT_NE(S(w), "Object");
		EXPECT_NE(S(w), "int");
	}
}

TEST(ScriptLanguageBase, CompletionCharacteristics) {
	auto ints = [](const TypedArray<int> &p_a) {
		std::vector<int64_t> out;
		for (int i = 0; i < p_a.size(); i++) {
			out.push_back(p_a[i]);
		}
		return out;
	};
	const int64_t loc = ScriptLanguage::LOCATION_OTHER;

	struct Case {
		const char *base;
		std::vector<std::pair<int, int>> matches;
		std::vector<int64_t> expected;
	};
	const Case cases[] = {
		{ "POS", { { 0, 3 } }, { 1, 0, 3, loc, 0 } },
		{ "iti", { { 3, 3 } }, { 1, 1, 0, loc, 3 } },
		{ "", {}, { loc } },
		{ "pn", { { 0, 1 }, { 7, 1 } }, { 2, 0, 0, loc, 0 } },
	};
	for (const Case &c : cases) {
		ScriptLanguage::CodeCompletionEntry e("position", ScriptLanguage::CODE_COMPLETION_KIND_MEMBER);
		for (const auto &m : c.matches) {
			e.matches.push_back(Pair<int, int>(m.first, m.second));
		}
		EXPECT_EQ(ints(e.get_option_characteristics(c.base)), c.expected) << c.base;
		ErrorCapture ec;
		EXPECT_EQ(ints(e.get_option_cached_characteristics()), c.expected) << c.base;
		EXPECT_TRUE(ec.empty());
	}

	// Stale characteristics are reported on every read, and still returned.
	ScriptLanguage::CodeCompletionEntry e("position", ScriptLanguage::CODE_COMPLETION_KIND_MEMBER);
	e.matches.push_back(Pair<int, int>(0, 3));
	e.get_option_characteristics("pos");
	e.matches.push_back(Pair<int, int>(5, 1));
	ErrorCapture ec;
	EXPECT_EQ(ints(e.get_option_cached_characteristics()), std::vector<int64_t>({ 1, 0, 0, loc, 0 }));
	EXPECT_EQ(ints(e.get_option_cached_characteristics()).size(), 5u);
	ASSERT_EQ(ec.count(), 2u);
	EXPECT_EQ(ec.last().message, "Characteristics are not up to date.");
	EXPECT_EQ(ec.last().function, "get_option_cached_characteristics");

	// Unchanged matches give the cached array back without recomputing.
	e.get_option_characteristics("pos");
	e.clear_characteristics();
	EXPECT_TRUE(e.get_option_characteristics("pos").is_empty());

	// Hostile matches that point past either text are not read.
	ScriptLanguage::CodeCompletionEntry h("ab", ScriptLanguage::CODE_COMPLETION_KIND_MEMBER);
	h.matches.push_back(Pair<int, int>(1, 50));
	EXPECT_EQ(ints(h.get_option_characteristics("ABCDEFG")), std::vector<int64_t>({ 1, 1, 1, loc, 1 }));
}

/* Script base behaviour */

class ScriptObjectTest : public ::testing::Test {
protected:
	TLang lang;
	std::vector<std::string> log;
	Ref<TScript> script;

	void SetUp() override {
		register_script_test_classes();
		script.instantiate();
		script->language = &lang;
		script->log = &log;
	}
	void TearDown() override {
		if (script.is_valid()) {
			script->base = Ref<Script>();
		}
	}
};

TEST_F(ScriptObjectTest, ArgumentCountWalksTheBaseScripts) {
	Ref<TScript> base;
	base.instantiate();
	base->methods["from_base"] = 2;
	script->base = base;
	script->methods["own"] = 1;

	bool valid = true;
	EXPECT_EQ(script->get_script_method_argument_count("from_base", &valid), 0);
	EXPECT_FALSE(valid);
	EXPECT_EQ(script->get_script_method_argument_count("own", &valid), 1);
	EXPECT_TRUE(valid);

	Object *obj = memnew(Object);
	obj->set_script(script);
	ScriptInstance *si = obj->get_script_instance();
	ASSERT_NE(si, nullptr);
	EXPECT_EQ(si->get_method_argument_count("from_base", &valid), 2);
	EXPECT_TRUE(valid);
	EXPECT_EQ(si->get_method_argument_count("nowhere", &valid), 0);
	EXPECT_FALSE(valid);

	// The object asks its script instance first.
	EXPECT_EQ(obj->get_method_argument_count("from_base", &valid), 2);
	EXPECT_TRUE(valid);
	memdelete(obj);

	// A script object answers for its own methods and those of its base scripts.
	EXPECT_EQ(script->get_method_argument_count("from_base", &valid), 2);
	EXPECT_TRUE(valid);
}

TEST_F(ScriptObjectTest, ScriptFacingMethods) {
	script->defaults["hp"] = 10;
	script->methods["run"] = 0;
	script->signals.push_back("died");
	script->constants["MAX"] = 99;
	Dictionary rpc;
	rpc["x"] = 1;
	script->rpc_config = rpc;

	Array props = script->call("get_script_property_list");
	ASSERT_EQ(props.size(), 1);
	EXPECT_EQ(Dictionary(props[0])["name"], Variant("hp"));
	Array methods = script->call("get_script_method_list");
	ASSERT_EQ(methods.size(), 1);
	EXPECT_EQ(Dictionary(methods[0])["name"], Variant("run"));
	Array signals = script->call("get_script_signal_list");
	ASSERT_EQ(signals.size(), 1);
	Dictionary consts = script->call("get_script_constant_map");
	EXPECT_EQ(consts[StringName("MAX")], Variant(99));
	EXPECT_EQ(script->call("get_property_default_value", StringName("hp")), Variant(10));
	EXPECT_EQ(script->call("get_property_default_value", StringName("nope")), Variant());
	EXPECT_EQ(script->call("has_script_signal", StringName("died")), Variant(true));

	// The script-facing configuration is a copy.
	Dictionary got = script->call("get_rpc_config");
	got["x"] = 2;
	EXPECT_EQ(Dictionary(script->rpc_config)["x"], Variant(1));

	// Scripts are not reloaded through the generic resource path.
	EXPECT_FALSE(script->editor_can_reload_from_file());
	List<PropertyInfo> plist;
	script->get_property_list(&plist);
	for (const PropertyInfo &pi : plist) {
		EXPECT_NE(S(pi.name), "script");
	}
}

/* Object dispatch through the script instance */

class ScriptDispatchTest : public ScriptObjectTest {
protected:
	Object *obj = nullptr;
	TInstance *inst = nullptr;

	void SetUp() override {
		ScriptObjectTest::SetUp();
		obj = memnew(Object);
		obj->set_script(script);
		inst = static_cast<TInstance *>(obj->get_script_instance());
		ASSERT_NE(inst, nullptr);
		inst->values["speed"] = 5;
		log.clear();
	}
	void TearDown() override {
		if (obj) {
			memdelete(obj);
		}
		ScriptObjectTest::TearDown();
	}
};

TEST_F(ScriptDispatchTest, PropertiesGoToTheScriptFirst) {
	bool valid = false;
	obj->set("speed", 7, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(obj->get("speed", &valid), Variant(7));
	EXPECT_TRUE(valid);
	obj->set("other", 1, &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(obj->get_property_type("speed", &valid), Variant::INT);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(obj->property_can_revert("speed"));
	EXPECT_EQ(obj->property_get_revert("speed"), Variant("reverted"));

	// The script's properties follow the "script" entry (or lead when reversed).
	for (bool reversed : { false, true }) {
		List<PropertyInfo> list;
		obj->get_property_list(&list, reversed);
		std::vector<std::string> names;
		for (const PropertyInfo &pi : list) {
			names.push_back(S(pi.name));
		}
		const auto script_at = std::find(names.begin(), names.end(), "script") - names.begin();
		const auto speed_at = std::find(names.begin(), names.end(), "speed") - names.begin();
		ASSERT_LT(speed_at, (long)names.size());
		if (reversed) {
			EXPECT_EQ(speed_at, 0);
		} else {
			EXPECT_EQ(speed_at, script_at + 1);
		}
	}

	PropertyInfo pi(Variant::INT, "speed");
	obj->validate_property(pi);
	EXPECT_EQ(log.back(), "validate speed");
}

TEST_F(ScriptDispatchTest, CallsStopAtTheScriptUnlessItDoesNotKnowTheMethod) {
	struct Case {
		Callable::CallError::Error script_answer;
		Callable::CallError::Error expected;
		Variant result;
	};
	const Case cases[] = {
		{ Callable::CallError::CALL_OK, Callable::CallError::CALL_OK, "from script" },
		{ Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, "from script" },
		{ Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, Variant() },
		// Not found or null instance: the class's own method answers.
		{ Callable::CallError::CALL_ERROR_INVALID_METHOD, Callable::CallError::CALL_OK, "Object" },
		{ Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL, Callable::CallError::CALL_OK, "Object" },
	};
	for (const Case &c : cases) {
		inst->call_error = c.script_answer;
		Callable::CallError ce;
		const Variant ret = obj->callp("get_class", nullptr, 0, ce);
		EXPECT_EQ(ce.error, c.expected) << (int)c.script_answer;
		EXPECT_EQ(ret, c.result) << (int)c.script_answer;
	}

	inst->call_error = Callable::CallError::CALL_OK;
	Callable::CallError ce;
	EXPECT_EQ(obj->call_const("anything", nullptr, 0, ce), Variant("from script"));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	EXPECT_TRUE(obj->has_method("script_method"));
	List<MethodInfo> methods;
	obj->get_method_list(&methods);
	EXPECT_EQ(S(methods.back()->get().name), "script_method");
}

TEST_F(ScriptDispatchTest, NotificationsTextAndSignals) {
	obj->notification(42);
	obj->notification(43, true);
	EXPECT_EQ(log, std::vector<std::string>({ "notification 42", "notification 43 reversed" }));

	EXPECT_EQ(S(obj->to_string()).rfind("<Object#", 0), 0u);
	inst->has_text = true;
	inst->text = "scripted";
	EXPECT_EQ(S(obj->to_string()), "scripted");

	script->signals.push_back("died");
	EXPECT_TRUE(obj->has_signal("died"));
	List<MethodInfo> sigs;
	obj->get_signal_list(&sigs);
	EXPECT_EQ(S(sigs.front()->get().name), "died");
	Object *target = memnew(Object);
	EXPECT_EQ(obj->connect("died", Callable(target, "get_class")), OK);
	EXPECT_TRUE(obj->is_connected("died", Callable(target, "get_class")));
	obj->disconnect("died", Callable(target, "get_class"));
	memdelete(target);
}

TEST_F(ScriptDispatchTest, SetScriptReplacesOrRefuses) {
	// Not a script: refused, the script stays.
	{
		Ref<RefCounted> not_script;
		not_script.instantiate();
		ErrorCapture ec;
		obj->set_script(not_script);
		ASSERT_EQ(ec.count(), 1u);
		EXPECT_EQ(ec.last().error, "Condition \"s.is_null()\" is true.");
		EXPECT_EQ(ec.last().message, "Cannot set object script. Parameter should be null or a reference to a valid script.");
		EXPECT_EQ(obj->get_script_instance(), inst);
	}
	// Abstract: refused with its path.
	{
		Ref<TScript> abstract;
		abstract.instantiate();
		abstract->abstract = true;
		abstract->set_path_cache("res://abstract.tl");
		ErrorCapture ec;
		obj->set_script(abstract);
		ASSERT_EQ(ec.count(), 1u);
		EXPECT_EQ(ec.last().error, "Condition \"s->is_abstract()\" is true.");
		EXPECT_EQ(ec.last().message, "Cannot set object script. Script 'res://abstract.tl' should not be abstract.");
	}
	// A script that cannot instantiate: the old instance goes, no new one.
	Ref<TScript> inert;
	inert.instantiate();
	inert->instantiable = false;
	obj->set_script(inert);
	EXPECT_EQ(log, std::vector<std::string>({ "instance deleted" }));
	EXPECT_EQ(obj->get_script_instance(), nullptr);
	EXPECT_EQ(obj->get_script(), Variant(inert));

	// Clearing the script.
	obj->set_script(Variant());
	EXPECT_TRUE(obj->get_script().is_null());
	inst = nullptr;
}

TEST_F(ScriptDispatchTest, ScriptInstanceSetters) {
	TInstance *other = memnew(TInstance);
	other->script = script;
	other->log = &log;
	obj->set_script_instance(other);
	EXPECT_EQ(log, std::vector<std::string>({ "instance deleted" }));
	EXPECT_EQ(obj->get_script_instance(), other);
	EXPECT_EQ(obj->get_script(), Variant(script));

	obj->set_script_instance(nullptr);
	EXPECT_TRUE(obj->get_script().is_null());

	// Refused while the object already has a script or instance.
	TInstance *third = memnew(TInstance);
	third->script = script;
	obj->set_script_and_instance(script, third);
	EXPECT_EQ(obj->get_script_instance(), third);
	TInstance *fourth = memnew(TInstance);
	{
		ErrorCapture ec;
		obj->set_script_and_instance(script, fourth);
		ASSERT_EQ(ec.count(), 1u);
		EXPECT_EQ(ec.last().error, "Condition \"script_instance != nullptr || !script.is_null()\" is true.");
	}
	memdelete(fourth);
	inst = nullptr;
}

TEST_F(ScriptObjectTest, RefCountedOwnersTellTheirInstance) {
	{
		Ref<RefCounted> rc;
		rc.instantiate();
		rc->set_script(script);
		ASSERT_NE(rc->get_script_instance(), nullptr);
		log.clear();
		{
			Ref<RefCounted> second = rc;
			EXPECT_EQ(log, std::vector<std::string>({ "inc" }));
		}
		EXPECT_EQ(log, std::vector<std::string>({ "inc", "dec" }));
		log.clear();
	}
	// The last reference: the instance agrees, hears the pre-delete notifications and is
	// deleted with its object.
	EXPECT_EQ(log, std::vector<std::string>({ "dec", "notification 1 reversed", "notification 3 reversed", "instance deleted" }));
}

TEST_F(ScriptObjectTest, PropertyStateKeepsStoredGettableProperties) {
	class StateInstance : public TInstance {
	public:
		void get_property_list(List<PropertyInfo> *p_properties) const override {
			p_properties->push_back(PropertyInfo(Variant::INT, "stored"));
			p_properties->push_back(PropertyInfo(Variant::INT, "shown", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR));
			p_properties->push_back(PropertyInfo(Variant::INT, "unreadable"));
		}
	};
	StateInstance si;
	si.values["stored"] = 1;
	si.values["shown"] = 2;
	List<Pair<StringName, Variant>> state;
	si.get_property_state(state);
	ASSERT_EQ(state.size(), 1);
	EXPECT_EQ(S(state.front()->get().first), "stored");
	EXPECT_EQ(state.front()->get().second, Variant(1));

	// Base defaults of the instance interface.
	bool valid = true;
	EXPECT_EQ(si.property_get_fallback("x", &valid), Variant());
	EXPECT_FALSE(valid);
	valid = true;
	si.property_set_fallback("x", 1, &valid);
	EXPECT_FALSE(valid);
	EXPECT_FALSE(si.is_placeholder());
	si.script = script;
	script->rpc_config = 5;
	EXPECT_EQ(si.get_rpc_config(), Variant(5));
}

} // namespace
