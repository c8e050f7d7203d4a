#include "core/config/project_settings.h"
// First: its helpers must not see the other test helpers' overloads.
#include "tests/core/extension/test_zvextension_script_support.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/os/main_loop.h"
#include "core/string/optimized_translation.h"
#include "core/string/translation_po.h"
#include "core/string/translation.h"
#include "core/string/translation_domain.h"
#include "core/string/translation_server.h"
#include "test_error_capture.h"
#include "tests/core/os/test_os_double.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string u8(const String &p_str) {
	return std::string(p_str.utf8().get_data());
}

std::string u8(const StringName &p_str) {
	return u8(String(p_str));
}

Ref<Translation> make_translation(const char *p_locale, std::initializer_list<std::pair<const char *, const char *>> p_messages) {
	Ref<Translation> t;
	t.instantiate();
	t->set_locale(p_locale);
	for (const auto &m : p_messages) {
		t->add_message(StringName(String::utf8(m.first)), StringName(String::utf8(m.second)));
	}
	return t;
}

// Counts the notifications the translation server sends to the running loop.
class CountingLoop : public MainLoop {
	ZVCLASS(CountingLoop, MainLoop);

public:
	int translation_changes = 0;
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_TRANSLATION_CHANGED) {
			translation_changes++;
		}
	}
};

class LoopOS : public TestOS {
public:
	MainLoop *loop = nullptr;
	MainLoop *get_main_loop() const override { return loop; }
};

// A resource that counts the reloads a locale change asks of it.
class ReloadCounter : public Resource {
	ZVCLASS(ReloadCounter, Resource);

public:
	int reloads = 0;
	void reload_from_file() override { reloads++; }
};

// A script instance that answers "_get_message" (and, when asked to, "_get_plural_message")
// with fixed texts, and records the arguments it got.
class AnsweringScript : public ScriptInstance {
public:
	String answer;
	bool plural = false;
	std::vector<std::string> calls;

	bool set(const StringName &, const Variant &) override { return false; }
	bool get(const StringName &, Variant &) const override { return false; }
	void get_property_list(List<PropertyInfo> *) const override {}
	Variant::Type get_property_type(const StringName &, bool *r_is_valid) const override {
		if (r_is_valid) {
			*r_is_valid = false;
		}
		return Variant::NIL;
	}
	void validate_property(PropertyInfo &) const override {}
	bool property_can_revert(const StringName &) const override { return false; }
	bool property_get_revert(const StringName &, Variant &) const override { return false; }
	void get_method_list(List<MethodInfo> *) const override {}
	bool has_method(const StringName &p_method) const override { return p_method == StringName("_get_message") || (plural && p_method == StringName("_get_plural_message")); }
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		if (!has_method(p_method)) {
			r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
			return Variant();
		}
		std::string call = u8(String(p_method));
		for (int i = 0; i < p_argcount; i++) {
			call += " " + u8(p_args[i]->operator String());
		}
		calls.push_back(call);
		r_error.error = Callable::CallError::CALL_OK;
		return answer;
	}
	void notification(int, bool) override {}
	Ref<Script> get_script() const override { return Ref<Script>(); }
	ScriptLanguage *get_language() override { return nullptr; }
};

class TranslationServerTest : public ::testing::Test {
protected:
	LoopOS *os = nullptr;
	CountingLoop *loop = nullptr;
	TranslationServer *ts = nullptr;

	void SetUp() override {
		os = new LoopOS;
		loop = memnew(CountingLoop);
		os->loop = loop;
		ts = memnew(TranslationServer);
	}
	void TearDown() override {
		memdelete(ts);
		EXPECT_EQ(TranslationServer::get_singleton(), nullptr);
		memdelete(loop);
		delete os;
	}
};

/* Translation */

using TranslationTest = TranslationServerTest;

TEST_F(TranslationTest, MessagesReplaceAndList) {
	Ref<Translation> t = make_translation("fr", { { "Hello", "Bonjour" }, { "Bye", "Salut" } });
	t->add_message("Hello", StringName(String::utf8("Allô")));
	EXPECT_EQ(t->get_message_count(), 2);
	EXPECT_EQ(u8(t->get_message("Hello")), "Allô");
	EXPECT_EQ(u8(t->get_message("Bye")), "Salut");
	EXPECT_TRUE(t->get_message("Nope").is_empty());

	// The two lists are parallel and keep the insertion order.
	const Vector<String> src = t->get_message_list();
	const Vector<String> dst = t->get_translated_message_list();
	ASSERT_EQ(src.size(), 2);
	ASSERT_EQ(dst.size(), 2);
	EXPECT_EQ(u8(src[0]), "Hello");
	EXPECT_EQ(u8(dst[0]), "Allô");
	EXPECT_EQ(u8(src[1]), "Bye");
	EXPECT_EQ(u8(dst[1]), "Salut");

	List<StringName> keys;
	keys.push_back("first");
	t->get_message_keys(&keys);
	ASSERT_EQ(keys.size(), 3);
	EXPECT_EQ(u8(keys.back()->get()), "Bye");

	t->erase_message("Hello");
	t->erase_message("Hello");
	EXPECT_EQ(t->get_message_count(), 1);
	EXPECT_TRUE(t->get_message("Hello").is_empty());
}

TEST_F(TranslationTest, ContextAndPluralWarnings) {
	const std::string context_get = "Translation class doesn't handle context. Using context in get_message() on a Translation instance is probably a mistake. \nUse a derived Translation class that handles context, such as TranslationPO class";
	const std::string context_erase = "Translation class doesn't handle context. Using context in erase_message() on a Translation instance is probably a mistake. \nUse a derived Translation class that handles context, such as TranslationPO class";
	const std::string plural_get = "Translation class doesn't handle plural messages. Calling get_plural_message() on a Translation instance is probably a mistake. \nUse a derived Translation class that handles plurals, such as TranslationPO class";
	const std::string plural_add = "Translation class doesn't handle plural messages. Calling add_plural_message() on a Translation instance is probably a mistake. \nUse a derived Translation class that handles plurals, such as TranslationPO class";

	Ref<Translation> t = make_translation("en", { { "a", "x" } });
	ErrorCapture capture;

	EXPECT_EQ(u8(t->get_message("a")), "x");
	EXPECT_TRUE(capture.empty());

	// The context plays no part in the lookup, but is reported each time.
	for (int i = 0; i < 2; i++) {
		EXPECT_EQ(u8(t->get_message("a", "menu")), "x");
	}
	EXPECT_TRUE(t->get_message("zzz", "menu").is_empty());
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.last().error, context_get);
	EXPECT_EQ(capture.last().function, "get_message");
	EXPECT_EQ(capture.last().type, ERR_HANDLER_WARNING);
	EXPECT_NE(capture.last().file.find("translation.cpp"), std::string::npos);

	capture.clear();
	EXPECT_EQ(u8(t->get_plural_message("a", "as", 5, "ctx")), "x");
	ASSERT_EQ(capture.count(), 1u); // The singular lookup runs without context: no second warning.
	EXPECT_EQ(capture.last().error, plural_get);
	EXPECT_EQ(capture.last().function, "get_plural_message");

	capture.clear();
	Vector<String> forms;
	forms.push_back("one");
	forms.push_back("two");
	forms.push_back("three");
	t->add_plural_message("p", forms, "ignored");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, plural_add);
	EXPECT_EQ(capture.last().type, ERR_HANDLER_WARNING);
	EXPECT_EQ(u8(t->get_message("p")), "one");
	EXPECT_EQ(t->get_message_count(), 2);

	capture.clear();
	t->add_plural_message("q", Vector<String>());
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.errors[0].error, plural_add);
	EXPECT_EQ(capture.errors[1].error, "Condition \"p_plural_xlated_texts.is_empty()\" is true.");
	EXPECT_EQ(capture.errors[1].message, "Parameter vector p_plural_xlated_texts passed in is empty.");
	EXPECT_EQ(capture.errors[1].type, ERR_HANDLER_ERROR);
	EXPECT_EQ(t->get_message_count(), 2);

	capture.clear();
	t->erase_message("a", "ctx");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, context_erase);
	EXPECT_EQ(capture.last().function, "erase_message");
	EXPECT_TRUE(t->get_message("a").is_empty());
}

TEST_F(TranslationTest, StoredMessagesMergeAndRoundTrip) {
	Ref<Translation> t = make_translation("en", { { "a", "y" }, { "b", "z" } });
	Dictionary d;
	d[StringName("a")] = StringName("x");
	t->_set_messages(d);
	EXPECT_EQ(u8(t->get_message("a")), "x");
	EXPECT_EQ(u8(t->get_message("b")), "z");

	// Values of other types become names too; the property goes through the same path.
	Dictionary e;
	e[String("c")] = String("w");
	t->set("messages", e);
	const Dictionary stored = t->get("messages");
	ASSERT_EQ(stored.size(), 3);
	EXPECT_EQ(stored.key_at_index(0).get_type(), Variant::STRING_NAME);
	EXPECT_EQ(stored.value_at_index(0).get_type(), Variant::STRING_NAME);
	EXPECT_EQ(u8(String(stored.key_at_index(2))), "c");
	EXPECT_EQ(u8(String(stored.value_at_index(2))), "w");

	Ref<Translation> copy;
	copy.instantiate();
	copy->set("locale", t->get("locale"));
	copy->set("messages", stored);
	EXPECT_EQ(copy->get_message_count(), 3);
	EXPECT_EQ(u8(copy->get_message("a")), "x");
}

TEST_F(TranslationTest, LocaleIsStandardized) {
	struct Case {
		const char *given;
		const char *stored;
	};
	const Case cases[] = { { "pt-BR", "pt_BR" }, { "iw", "he" }, { "sr@latin", "sr_Latn" }, { "en_UK", "en_GB" }, { "", "" } };
	Ref<Translation> t;
	t.instantiate();
	EXPECT_EQ(u8(t->get_locale()), "en");
	for (const Case &c : cases) {
		t->set_locale(c.given);
		EXPECT_EQ(u8(t->get_locale()), c.stored) << c.given;
	}
}

TEST_F(TranslationTest, ScriptFacingBindingsAndRegistry) {
	Ref<Translation> t = make_translation("de", { { "a", "b" } });
	EXPECT_EQ(u8(String(t->call("get_message", StringName("a")))), "b");
	EXPECT_EQ(int(t->call("get_message_count")), 1);
	EXPECT_EQ(u8(String(t->call("get_locale"))), "de");
	EXPECT_TRUE(ClassDB::is_resource_extension("translation"));

	PropertyInfo info;
	ASSERT_TRUE(ClassDB::get_property_info("Translation", "messages", &info));
	EXPECT_EQ(info.usage, (uint32_t)(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL));
	EXPECT_EQ(info.type, Variant::DICTIONARY);
	ASSERT_TRUE(ClassDB::get_property_info("Translation", "locale", &info));
	EXPECT_EQ(info.usage, (uint32_t)PROPERTY_USAGE_DEFAULT);
}

TEST_F(TranslationTest, ScriptOverridesTakePrecedence) {
	Ref<Translation> t = make_translation("en", { { "a", "table" } });
	AnsweringScript *script = memnew(AnsweringScript);
	t->set_script_instance(script);

	// An empty answer is still the answer; the context reaches the script without a warning.
	ErrorCapture capture;
	EXPECT_TRUE(t->get_message("a").is_empty());
	script->answer = "scripted";
	EXPECT_EQ(u8(t->get_message("a", "ctx")), "scripted");
	EXPECT_TRUE(capture.empty());

	// Without "_get_plural_message" the built-in plural lookup runs, which asks "_get_message".
	EXPECT_EQ(u8(t->get_plural_message("a", "as", 3, "ctx")), "scripted");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().type, ERR_HANDLER_WARNING);

	script->plural = true;
	script->answer = "plural";
	capture.clear();
	EXPECT_EQ(u8(t->get_plural_message("a", "as", 3, "ctx")), "plural");
	EXPECT_TRUE(capture.empty());
	const std::vector<std::string> expected = { "_get_message a ", "_get_message a ctx", "_get_message a ", "_get_plural_message a as 3 ctx" };
	EXPECT_EQ(script->calls, expected);

	t->set_script_instance(nullptr);
	EXPECT_EQ(u8(t->get_message("a")), "table");
}

/* Translation from a native extension */

// An extension class derived from Translation whose overrides the test supplies.
class TranslationExtensionTest : public zvscript_test::ScriptExtensionFixture {
protected:
	zvscript_test::FakeClass *ext = nullptr;

	void SetUp() override {
		ScriptExtensionFixture::SetUp();
		ClassDB::register_class<Translation>();
		ext = &new_class("TestExtTranslation", "Translation");
		register_class(*ext);
	}

	Ref<Translation> make() {
		Ref<Translation> t(Object::cast_to<Translation>(ClassDB::instantiate(ext->name)));
		t->add_message("a", "table");
		return t;
	}

	int lookups_of(const char *p_name) const {
		int n = 0;
		for (const auto &l : ext->lookups) {
			n += l.first == p_name;
		}
		return n;
	}
};

TEST_F(TranslationExtensionTest, ExtensionAnswersWithoutTheBuiltInWarnings) {
	using namespace zvscript_test;
	ext->impls["_get_message"] = [](void *, const void *const *p_args, void *r_ret) {
		set_ret<StringName>(r_ret, StringName("ext:" + String(arg<StringName>(p_args, 0)) + "|" + String(arg<StringName>(p_args, 1))));
	};
	ext->impls["_get_plural_message"] = [](void *, const void *const *p_args, void *r_ret) {
		set_ret<StringName>(r_ret, StringName(vformat("%s %s %d %s", arg<StringName>(p_args, 0), arg<StringName>(p_args, 1), arg_int(p_args, 2), arg<StringName>(p_args, 3))));
	};
	Ref<Translation> t = make();
	ASSERT_TRUE(t.is_valid());

	ErrorCapture capture;
	EXPECT_EQ(u8(t->get_message("a", "ctx")), "ext:a|ctx");
	EXPECT_EQ(u8(t->get_message("zz")), "ext:zz|");
	EXPECT_EQ(u8(t->get_plural_message("a", "as", 3, "ctx")), "a as 3 ctx");
	EXPECT_EQ(u8(t->get_plural_message("a", "as", -1)), "a as -1 ");
	EXPECT_TRUE(capture.empty());

	// Looked up once per object, by name and the hash of the const signature.
	EXPECT_EQ(lookups_of("_get_message"), 1);
	EXPECT_EQ(lookups_of("_get_plural_message"), 1);
	const PropertyInfo name_info(Variant::STRING_NAME, String());
	MethodInfo message("_get_message");
	message.return_info = name_info;
	message.args = { name_info, name_info };
	message.flags = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST;
	MethodInfo plural("_get_plural_message");
	plural.return_info = name_info;
	plural.args = { name_info, name_info, PropertyInfo(Variant::INT, String()), name_info };
	plural.flags = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST;
	for (const auto &l : ext->lookups) {
		EXPECT_EQ(l.second, (l.first == "_get_message" ? message : plural).get_compatibility_hash()) << l.first;
	}
	Ref<Translation> other = make();
	other->get_message("a");
	EXPECT_EQ(lookups_of("_get_message"), 2);
}

TEST_F(TranslationExtensionTest, MissingOverridesLeaveTheBuiltInLookup) {
	Ref<Translation> t = make();
	ErrorCapture capture;
	EXPECT_EQ(u8(t->get_message("a")), "table");
	EXPECT_EQ(u8(t->get_message("a")), "table");
	EXPECT_TRUE(capture.empty()); // An optional override that is missing is no error.
	EXPECT_EQ(u8(t->get_plural_message("a", "as", 2)), "table");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().type, ERR_HANDLER_WARNING);
	EXPECT_EQ(lookups_of("_get_message"), 1); // The miss is remembered.
	EXPECT_EQ(lookups_of("_get_plural_message"), 1);
}

TEST_F(TranslationExtensionTest, ScriptInstanceComesBeforeTheExtension) {
	using namespace zvscript_test;
	ext->impls["_get_message"] = [](void *, const void *const *, void *r_ret) { set_ret<StringName>(r_ret, StringName("ext")); };
	ext->impls["_get_plural_message"] = [](void *, const void *const *, void *r_ret) { set_ret<StringName>(r_ret, StringName("ext plural")); };
	Ref<Translation> t = make();
	AnsweringScript *script = memnew(AnsweringScript);
	script->answer = "script";
	t->set_script_instance(script);

	EXPECT_EQ(u8(t->get_message("a")), "script");
	// The script lacks "_get_plural_message": the extension answers it.
	EXPECT_EQ(u8(t->get_plural_message("a", "as", 2)), "ext plural");
	EXPECT_EQ(lookups_of("_get_message"), 0);

	t->set_script_instance(nullptr);
	EXPECT_EQ(u8(t->get_message("a")), "ext");
}

/* Domains */

using TranslationDomainTest = TranslationServerTest;

TEST_F(TranslationDomainTest, EmptyDomainReturnsTheSource) {
	Ref<TranslationDomain> d;
	d.instantiate();
	EXPECT_EQ(u8(d->translate("Hello")), "Hello");
	EXPECT_EQ(u8(d->translate_plural("file", "files", 1)), "file");
	EXPECT_EQ(u8(d->translate_plural("file", "files", 0)), "files");
	EXPECT_EQ(u8(d->translate_plural("file", "files", 7, "ctx")), "files");
	EXPECT_TRUE(d->get_translation_object("en").is_null());
	EXPECT_TRUE(d->get_loaded_locales().is_empty());
}

TEST_F(TranslationDomainTest, BestLocaleWinsAndExactStopsTheWalk) {
	Ref<TranslationDomain> d;
	d.instantiate();
	Ref<Translation> en = make_translation("en", { { "color", "colour" }, { "only_en", "EN" } });
	Ref<Translation> en_us = make_translation("en_US", { { "color", "color (US)" } });
	Ref<Translation> fr = make_translation("fr", { { "color", "couleur" } });
	d->add_translation(en);
	d->add_translation(en_us);
	d->add_translation(fr);
	d->add_translation(en); // Present once.

	ts->set_locale("en_US");
	EXPECT_EQ(u8(d->translate("color")), "color (US)");
	EXPECT_EQ(u8(d->translate("only_en")), "EN");
	EXPECT_EQ(u8(d->translate("missing")), "missing");
	EXPECT_EQ(d->get_translation_object("en_US"), en_us);
	EXPECT_EQ(d->get_translation_object("en_GB"), en);
	EXPECT_TRUE(d->get_translation_object("de").is_null());

	const Vector<String> locales = d->get_loaded_locales();
	ASSERT_EQ(locales.size(), 3);
	EXPECT_EQ(u8(locales[0]), "en");
	EXPECT_EQ(u8(locales[1]), "en_US");
	EXPECT_EQ(u8(locales[2]), "fr");

	const auto potential = d->get_potential_translations("en_CA");
	EXPECT_EQ(potential.size(), 2u);
	EXPECT_TRUE(potential.has(en));
	EXPECT_TRUE(potential.has(en_us));

	d->remove_translation(en_us);
	EXPECT_EQ(u8(d->translate("color")), "colour");
	d->clear();
	EXPECT_EQ(u8(d->translate("color")), "color");
}

TEST_F(TranslationDomainTest, TiesBetweenTranslationsOfOneLocale) {
	Ref<TranslationDomain> d;
	d.instantiate();
	d->add_translation(make_translation("de", { { "a", "first" } }));
	d->add_translation(make_translation("de", { { "a", "second" } }));

	ts->set_locale("de");
	EXPECT_EQ(u8(d->translate("a")), "first"); // Exact: the first that answers.
	ts->set_locale("de_AT");
	EXPECT_EQ(u8(d->translate("a")), "second"); // Lesser: the last with the best score.
}

TEST_F(TranslationDomainTest, LocaleOverrideAndDisabling) {
	Ref<TranslationDomain> d;
	d.instantiate();
	d->add_translation(make_translation("pt_BR", { { "yes", "sim" } }));
	EXPECT_EQ(u8(d->translate("yes")), "yes");

	d->set_locale_override("pt-BR");
	EXPECT_EQ(u8(d->get_locale_override()), "pt_BR");
	EXPECT_EQ(u8(d->translate("yes")), "sim");

	d->set_pseudolocalization_enabled(true);
	d->set_enabled(false);
	EXPECT_EQ(u8(d->translate("yes")), "yes");
	EXPECT_EQ(u8(d->translate_plural("yes", "yeses", 2)), "yeses");
	d->set_enabled(true);
	EXPECT_EQ(u8(d->translate("yes")), "[ším\u0300]");

	d->set_locale_override("");
	EXPECT_EQ(u8(d->get_locale_override()), "");
	EXPECT_EQ(u8(d->translate("yes")), u8(d->pseudolocalize("yes")));
}

TEST_F(TranslationDomainTest, NullTranslationsAreReportedAndSkipped) {
	Ref<TranslationDomain> d;
	d.instantiate();
	d->add_translation(Ref<Translation>());
	d->add_translation(make_translation("en", { { "a", "b" } }));

	ErrorCapture capture;
	EXPECT_EQ(u8(d->translate("a")), "b");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"E.is_null()\" is true. Continuing.");
	EXPECT_EQ(capture.last().function, "get_message_from_translations");

	capture.clear();
	EXPECT_TRUE(d->get_translation_object("en").is_valid());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "get_translation_object");

	capture.clear();
	EXPECT_EQ(d->get_loaded_locales().size(), 1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "get_loaded_locales");
}

TEST_F(TranslationDomainTest, FallbackNeedsTwoCharacters) {
	ProjectSettings *ps = memnew(ProjectSettings);
	Ref<TranslationDomain> d;
	d.instantiate();
	d->add_translation(make_translation("en", { { "a", "english" } }));
	d->add_translation(make_translation("e", { { "a", "one letter" } }));

	ps->set_setting("internationalization/locale/test", "de");
	ps->set_setting("internationalization/locale/fallback", "e");
	ts->setup_from_project_settings();
	EXPECT_EQ(u8(ts->get_fallback_locale()), "e");
	EXPECT_EQ(u8(d->translate("a")), "a");

	ps->set_setting("internationalization/locale/fallback", "en");
	ts->setup_from_project_settings();
	EXPECT_EQ(u8(d->translate("a")), "english");
	EXPECT_EQ(u8(d->translate_plural("a", "as", 3)), "english");
	memdelete(ps);
}

struct PseudoCase {
	const char *name;
	bool accents;
	bool double_vowels;
	bool fake_bidi;
	bool override_chars;
	bool skip_placeholders;
	float ratio;
	const char *prefix;
	const char *suffix;
	const char *message;
	const char *expected;
};

TEST_F(TranslationDomainTest, PseudolocalizeOptions) {
	const PseudoCase cases[] = {
		{ "defaults", true, false, false, false, true, 0.0f, "[", "]", "Hello %s", "[Ĥéłłô %s]" },
		{ "every letter", true, false, false, false, true, 0.0f, "", "", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz",
				"ÅßÇÐÉF\u0301ĜĤĨĴĸŁḾйÖṔQ\u0301ŘŜŦŨṼŴX\u0301ŸŽáḅćd\u0301éf\u0301ǵh\u0300íǰḱłm\u0300ήôṕq\u0301ŕšŧüṽŵx\u0301ýź" },
		{ "doubling runs first", true, true, false, false, true, 0.0f, "[", "]", "a", "[áá]" },
		{ "double vowels only", false, true, false, false, true, 0.0f, "", "", "Audio %d ok", "AAuudiioo %d ook" },
		{ "override", false, false, false, true, true, 0.0f, "[", "]", "Hello", "[*****]" },
		{ "override keeps placeholders", false, false, false, true, true, 0.0f, "", "", "a%db%sc", "*%d*%s*" },
		{ "override without skipping", false, false, false, true, false, 0.0f, "", "", "%d", "**" },
		{ "accents without skipping", true, false, false, false, false, 0.0f, "", "", "%s", "%š" },
		{ "padding", false, false, false, false, true, 0.5f, "<", ">", "abcdefghij", "<__abcdefghij__>" },
		{ "padding truncates", false, false, false, false, true, 0.3f, "", "", "abcdefghij", "_abcdefghij_" },
		{ "padding counts the original length", false, true, false, false, true, 0.5f, "", "", "aaaa", "_aaaaaaaa_" },
		{ "fake bidi", false, false, true, false, true, 0.0f, "", "", "a\nb", "\u202Ea\u202C\n\u202Eb\u202C" },
		{ "fake bidi placeholder", false, false, true, false, true, 0.0f, "", "", "x%dy", "\u202Ex\u202C%d\u202Ey\u202C" },
		{ "not placeholders", true, false, false, false, true, 0.0f, "", "", "%i %% a%", "%í %% á%" },
		{ "all together", true, true, true, false, true, 0.0f, "[", "]", "Go %s", "[\u202EĜôô \u202C%s\u202E\u202C]" },
		{ "non-letters stay", true, false, false, false, true, 0.0f, "", "", "1-2 ü", "1-2 ü" },
	};
	for (const PseudoCase &c : cases) {
		SCOPED_TRACE(c.name);
		Ref<TranslationDomain> d;
		d.instantiate();
		d->set_pseudolocalization_accents_enabled(c.accents);
		d->set_pseudolocalization_double_vowels_enabled(c.double_vowels);
		d->set_pseudolocalization_fake_bidi_enabled(c.fake_bidi);
		d->set_pseudolocalization_override_enabled(c.override_chars);
		d->set_pseudolocalization_skip_placeholders_enabled(c.skip_placeholders);
		d->set_pseudolocalization_expansion_ratio(c.ratio);
		d->set_pseudolocalization_prefix(String::utf8(c.prefix));
		d->set_pseudolocalization_suffix(String::utf8(c.suffix));
		EXPECT_EQ(u8(d->pseudolocalize(StringName(String::utf8(c.message)))), c.expected);
	}
}

TEST_F(TranslationDomainTest, PseudolocalizeEdges) {
	Ref<TranslationDomain> d;
	d.instantiate();
	// Defaults as documented.
	EXPECT_FALSE(d->is_pseudolocalization_enabled());
	EXPECT_TRUE(d->is_pseudolocalization_accents_enabled());
	EXPECT_TRUE(d->is_pseudolocalization_skip_placeholders_enabled());
	EXPECT_EQ(d->get_pseudolocalization_expansion_ratio(), 0.0f);
	EXPECT_EQ(u8(d->get_pseudolocalization_prefix()), "[");
	EXPECT_EQ(u8(d->get_pseudolocalization_suffix()), "]");

	ErrorCapture capture;
	EXPECT_TRUE(d->pseudolocalize(StringName()).is_empty());
	EXPECT_TRUE(capture.empty());

	d->set_pseudolocalization_expansion_ratio(-0.5f);
	EXPECT_EQ(u8(d->pseudolocalize("x")), "[x́]"); // trunc(-0.25) is 0: no report.
	EXPECT_TRUE(capture.empty());
	d->set_pseudolocalization_expansion_ratio(-4.0f);
	EXPECT_EQ(u8(d->pseudolocalize("x")), "[x́]");
	ASSERT_FALSE(capture.empty());
	EXPECT_EQ(capture.last().message, "Parameter count should be a positive number.");

	// A ratio whose count does not fit an int pads nothing rather than overflowing.
	capture.clear();
	for (float ratio : { 1e30f, INFINITY, NAN }) {
		d->set_pseudolocalization_expansion_ratio(ratio);
		EXPECT_EQ(u8(d->pseudolocalize("x")), "[x́]");
	}

	// Plural results are never pseudolocalized; the singular is.
	d->set_pseudolocalization_expansion_ratio(0.0f);
	d->set_pseudolocalization_enabled(true);
	EXPECT_EQ(u8(d->translate("a")), "[á]");
	EXPECT_EQ(u8(d->translate_plural("a", "b", 2)), "b");
}

TEST_F(TranslationDomainTest, PropertiesByName) {
	Ref<TranslationDomain> d;
	d.instantiate();
	d->set("pseudolocalization_prefix", "<<");
	d->set("pseudolocalization_expansion_ratio", 0.25);
	d->set("enabled", false);
	EXPECT_EQ(u8(d->get_pseudolocalization_prefix()), "<<");
	EXPECT_FLOAT_EQ(d->get_pseudolocalization_expansion_ratio(), 0.25f);
	EXPECT_FALSE(d->is_enabled());
	EXPECT_EQ(u8(String(d->get("pseudolocalization_prefix"))), "<<");
	EXPECT_EQ(u8(String(d->call("pseudolocalize", StringName("a")))), "<<á]");
}

/* Server */

TEST_F(TranslationServerTest, ConstructionState) {
	EXPECT_EQ(TranslationServer::get_singleton(), ts);
	EXPECT_EQ(u8(ts->get_locale()), "en");
	EXPECT_EQ(u8(ts->get_fallback_locale()), "");
	EXPECT_TRUE(ts->has_domain(StringName()));
	for (const char *name : { "zalvo.editor", "zalvo.properties", "zalvo.documentation" }) {
		EXPECT_TRUE(ts->has_domain(name)) << name;
	}
	EXPECT_FALSE(ts->has_domain("game.other"));
	EXPECT_EQ(ts->get_all_languages().size(), 615);
	EXPECT_EQ(ts->get_all_scripts().size(), 191);
	EXPECT_EQ(ts->get_all_countries().size(), 261);
	EXPECT_EQ(u8(ts->get_locale_name("sr_Latn_RS")), "Serbian (Latin), Serbia");
	EXPECT_EQ(u8(ts->standardize_locale("zh", true)), "zh_Hans_CN");
	EXPECT_EQ(ts->compare_locales("en_US", "en_GB"), 4);
	EXPECT_EQ(u8(ts->get_language_name("qq")), "qq");
}

TEST_F(TranslationServerTest, SetLocaleNotifiesOnlyOnChange) {
	ts->set_locale("pt_BR");
	EXPECT_EQ(loop->translation_changes, 1);
	ts->set_locale("pt-BR");
	EXPECT_EQ(loop->translation_changes, 1);
	EXPECT_EQ(u8(ts->get_locale()), "pt_BR");
	ts->set_locale("de");
	EXPECT_EQ(loop->translation_changes, 2);

	// Pseudolocalization changes always notify, even when unchanged.
	ts->set_pseudolocalization_enabled(false);
	ts->set_pseudolocalization_enabled(false);
	EXPECT_EQ(loop->translation_changes, 4);
	EXPECT_FALSE(ts->is_pseudolocalization_enabled());

	// Without a main loop the locale still changes.
	os->loop = nullptr;
	ts->set_locale("fr");
	EXPECT_EQ(u8(ts->get_locale()), "fr");
}

TEST_F(TranslationServerTest, LocaleChangeReloadsRemappedResources) {
	Ref<ReloadCounter> remapped;
	remapped.instantiate();
	remapped->mark_translation_remapped(true);
	Ref<ReloadCounter> plain;
	plain.instantiate();

	ts->set_locale("de");
	ts->set_locale("de");
	EXPECT_EQ(remapped->reloads, 1);
	EXPECT_EQ(plain->reloads, 0);
	ts->set_pseudolocalization_enabled(true);
	EXPECT_EQ(remapped->reloads, 2);
	ts->reload_pseudolocalization();
	EXPECT_EQ(remapped->reloads, 3);
	remapped->mark_translation_remapped(false);
}

TEST_F(TranslationServerTest, Domains) {
	const Ref<TranslationDomain> main = ts->get_or_add_domain(StringName());
	ASSERT_TRUE(main.is_valid());
	main->add_translation(make_translation("en", { { "a", "main" } }));
	EXPECT_EQ(u8(ts->translate("a")), "main");

	const Ref<TranslationDomain> game = ts->get_or_add_domain("game");
	EXPECT_EQ(ts->get_or_add_domain("game"), game);
	EXPECT_NE(game, main);
	EXPECT_TRUE(ts->has_domain("game"));
	ts->remove_domain("game");
	EXPECT_FALSE(ts->has_domain("game"));
	ts->remove_domain("never-there");

	ErrorCapture capture;
	ts->remove_domain(StringName());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_domain == StringName()\" is true.");
	EXPECT_EQ(capture.last().message, "Cannot remove main translation domain.");
	EXPECT_EQ(ts->get_or_add_domain(StringName()), main);

	// A removed built-in domain keeps serving its forwards; a new one of its name is separate.
	const Ref<TranslationDomain> editor = ts->get_or_add_domain("zalvo.editor");
	editor->add_translation(make_translation("en", { { "Open", "Open (editor)" } }));
	ts->remove_domain("zalvo.editor");
	EXPECT_EQ(u8(ts->translate_editor_text("Open")), "Open (editor)");
	const Ref<TranslationDomain> fresh = ts->get_or_add_domain("zalvo.editor");
	EXPECT_NE(fresh, editor);
	EXPECT_EQ(u8(fresh->translate("Open")), "Open");
}

TEST_F(TranslationServerTest, BuiltInDomainsAndEngineTexts) {
	ts->get_or_add_domain("zalvo.editor")->add_translation(make_translation("en", { { "KiB", "kilobytes" }, { "file", "one file" } }));
	ts->get_or_add_domain("zalvo.properties")->add_translation(make_translation("en", { { "size", "Size" } }));
	ts->get_or_add_domain("zalvo.documentation")->add_translation(make_translation("en", { { "doc", "Doc" } }));
	ts->add_translation(make_translation("en", { { "MiB", "megabytes" }, { "KiB", "main KiB" } }));

	EXPECT_EQ(u8(ts->translate_property_text("size")), "Size");
	EXPECT_EQ(u8(ts->translate_documentation_text("doc")), "Doc");
	EXPECT_EQ(u8(ts->translate_documentation_text_plural("doc", "docs", 2)), "Doc");

	// The editor domain first, then the main domain when it gives back the same text.
	EXPECT_EQ(u8(translate_engine_text("KiB")), "kilobytes");
	EXPECT_EQ(u8(translate_engine_text("MiB")), "megabytes");
	EXPECT_EQ(u8(translate_engine_text("GiB")), "GiB");
	EXPECT_EQ(u8(translate_engine_text_plural("file", "files", 2)), "one file");
	EXPECT_EQ(u8(translate_engine_text_plural("MiB", "MiBs", 2)), "megabytes");
	EXPECT_EQ(u8(translate_engine_text_plural("x", "xs", 1)), "x");
	EXPECT_EQ(u8(translate_engine_text_plural("x", "xs", 3)), "xs");
	EXPECT_EQ(u8(String::humanize_size(2048)), "2.00 kilobytes");
}

TEST_F(TranslationServerTest, ToolLocale) {
	ProjectSettings *ps = memnew(ProjectSettings);
	ts->setup_from_project_settings();
	ts->add_translation(make_translation("en", {}));
	ts->add_translation(make_translation("fr", {}));
	ts->set_locale("fr_CA");
	EXPECT_EQ(u8(ts->get_tool_locale()), "fr");

	ts->clear();
	ts->add_translation(make_translation("de", {}));
	EXPECT_EQ(u8(ts->get_tool_locale()), "en"); // The fallback locale.
	EXPECT_TRUE(ts->get_translation_object("fr_CA").is_null());
	memdelete(ps);
}

TEST_F(TranslationServerTest, SetupFromProjectSettings) {
	os->locale = "pt-BR";
	{
		// Without project settings the defaults apply and nothing is reported.
		ErrorCapture capture;
		ts->setup_from_project_settings();
		EXPECT_TRUE(capture.empty());
		EXPECT_EQ(u8(ts->get_locale()), "pt_BR");
		EXPECT_EQ(u8(ts->get_fallback_locale()), "en");
	}

	ProjectSettings *ps = memnew(ProjectSettings);
	ts->setup_from_project_settings();
	EXPECT_EQ(u8(ts->get_locale()), "pt_BR");
	EXPECT_EQ(u8(ts->get_fallback_locale()), "en");
	EXPECT_TRUE(ps->has_setting("internationalization/pseudolocalization/skip_placeholders"));
	EXPECT_EQ(u8(String(ps->get_setting_with_override("internationalization/pseudolocalization/prefix"))), "[");

	ps->set_setting("internationalization/locale/test", " \tfr-CA ");
	ps->set_setting("internationalization/locale/fallback", "de-AT");
	ps->set_setting("internationalization/pseudolocalization/use_pseudolocalization", true);
	ps->set_setting("internationalization/pseudolocalization/prefix", 7);
	ps->set_setting("internationalization/pseudolocalization/expansion_ratio", 1.0);
	ts->setup_from_project_settings();
	EXPECT_EQ(u8(ts->get_locale()), "fr_CA");
	EXPECT_EQ(u8(ts->get_fallback_locale()), "de-AT"); // Kept as written.
	EXPECT_TRUE(ts->is_pseudolocalization_enabled());
	EXPECT_EQ(u8(ts->pseudolocalize("ab")), "7_áḅ_]");

	// Reloading reads all but the switch.
	ps->set_setting("internationalization/pseudolocalization/use_pseudolocalization", false);
	ps->set_setting("internationalization/pseudolocalization/replace_with_accents", false);
	ps->set_setting("internationalization/pseudolocalization/suffix", "}");
	const int before = loop->translation_changes;
	ts->reload_pseudolocalization();
	EXPECT_EQ(loop->translation_changes, before + 1);
	EXPECT_TRUE(ts->is_pseudolocalization_enabled());
	EXPECT_EQ(u8(ts->pseudolocalize("ab")), "7_ab_}");
	memdelete(ps);
}

// Makes translations from "<locale>.xlt" and plain resources from "*.tex".
class FakeTranslationLoader : public ResourceFormatLoader {
	ZVCLASS(FakeTranslationLoader, ResourceFormatLoader);

public:
	int loads = 0;
	Ref<Resource> load(const String &p_path, const String &, Error *r_error, bool, float *, CacheMode) override {
		loads++;
		if (r_error) {
			*r_error = OK;
		}
		if (p_path.get_extension() == "tex") {
			Ref<Resource> r;
			r.instantiate();
			return r;
		}
		Ref<Translation> t;
		t.instantiate();
		t->set_locale(p_path.get_file().get_basename());
		t->add_message("hello", StringName(p_path.get_file()));
		return t;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override {
		p_extensions->push_back("xlt");
		p_extensions->push_back("tex");
	}
};

TEST_F(TranslationServerTest, LoadProjectTranslations) {
	ProjectSettings *ps = memnew(ProjectSettings);
	Ref<FakeTranslationLoader> loader;
	loader.instantiate();
	ResourceLoader::add_resource_format_loader(loader);

	Vector<String> paths;
	paths.push_back("res://de.xlt");
	paths.push_back("res://picture.tex");
	paths.push_back("res://fr.xlt");
	ps->set_setting("internationalization/locale/translations", paths);
	ts->load_project_translations();

	EXPECT_EQ(loader->loads, 3);
	const Vector<String> locales = ts->get_loaded_locales();
	ASSERT_EQ(locales.size(), 2);
	EXPECT_EQ(u8(locales[0]), "de");
	EXPECT_EQ(u8(locales[1]), "fr");
	ts->set_locale("fr");
	EXPECT_EQ(u8(ts->translate("hello")), "fr.xlt");

	ResourceLoader::remove_resource_format_loader(loader);
	memdelete(ps);
}

TEST_F(TranslationServerTest, ScriptFacingBindings) {
	EXPECT_EQ(u8(String(ts->call("standardize_locale", String("pt-BR")))), "pt_BR");
	EXPECT_EQ(u8(String(ts->call("standardize_locale", String("zh"), true))), "zh_Hans_CN");
	EXPECT_EQ(int(ts->call("compare_locales", String("en"), String("en_US"))), 5);
	ts->call("set_locale", String("iw"));
	EXPECT_EQ(u8(ts->get_locale()), "he");
	EXPECT_TRUE(bool(ts->call("has_domain", StringName())));
	EXPECT_FALSE(bool(ts->get("pseudolocalization_enabled")));
}

/* OptimizedTranslation */

// Builds the three arrays from a list of (source, translation) pairs the way a tool
// would: slot by the first hash, a bucket per used slot, keys by the bucket's seed.
struct TableBuilder {
	struct Entry {
		std::string src;
		std::vector<uint8_t> bytes; // Stored bytes.
		int uncompressed = -1; // -1: raw (same size).
	};
	std::vector<Entry> entries;
	int slots = 8;
	int32_t seed = 0;

	static uint32_t fnv(uint32_t p_seed, const std::string &p_text) {
		return OptimizedTranslation::hash(p_seed, (const uint8_t *)p_text.data(), p_text.size());
	}

	void add(const std::string &p_src, const std::string &p_text) {
		entries.push_back({ p_src, std::vector<uint8_t>(p_text.begin(), p_text.end()), -1 });
	}
	void add_compressed(const std::string &p_src, std::vector<uint8_t> p_bytes, int p_uncompressed) {
		entries.push_back({ p_src, std::move(p_bytes), p_uncompressed });
	}

	void build(OptimizedTranslation *r_to) const {
		Vector<int32_t> hash_table;
		Vector<int32_t> bucket_table;
		Vector<uint8_t> strings;
		hash_table.resize(slots);
		for (int i = 0; i < slots; i++) {
			hash_table.set(i, -1);
		}
		std::vector<std::vector<const Entry *>> buckets(slots);
		for (const Entry &e : entries) {
			buckets[fnv(0, e.src) % slots].push_back(&e);
		}
		for (int i = 0; i < slots; i++) {
			if (buckets[i].empty()) {
				continue;
			}
			hash_table.set(i, bucket_table.size());
			bucket_table.push_back((int32_t)buckets[i].size());
			bucket_table.push_back(seed);
			for (const Entry *e : buckets[i]) {
				bucket_table.push_back((int32_t)fnv((uint32_t)seed, e->src));
				bucket_table.push_back(strings.size());
				bucket_table.push_back((int32_t)e->bytes.size());
				bucket_table.push_back(e->uncompressed < 0 ? (int32_t)e->bytes.size() : e->uncompressed);
				for (uint8_t b : e->bytes) {
					strings.push_back(b);
				}
			}
		}
		r_to->set("hash_table", hash_table);
		r_to->set("bucket_table", bucket_table);
		r_to->set("strings", strings);
	}
};

TEST(OptimizedTranslationTest, HashIsFnv1WithThePrime) {
	EXPECT_EQ(TableBuilder::fnv(0, ""), 0x01000193u);
	EXPECT_EQ(TableBuilder::fnv(0, ""), TableBuilder::fnv(0x01000193, ""));
	// One byte: prime * prime, then XOR the byte, modulo 2^32.
	const uint32_t sq = 0x01000193u * 0x01000193u;
	EXPECT_EQ(TableBuilder::fnv(0, "a"), sq ^ 0x61u);
	// Bytes from 0x80 up enter as 128..255, not sign-extended.
	EXPECT_EQ(TableBuilder::fnv(0, "\xC3"), sq ^ 0xC3u);
	EXPECT_EQ(TableBuilder::fnv(5, "a"), (5u * 0x01000193u) ^ 0x61u);
}

TEST(OptimizedTranslationTest, LooksUpLikeTheSourceTranslation) {
	Ref<Translation> source = make_translation("fr", { { "Hello", "Bonjour" }, { "Bye", "Au revoir" }, { "é", "ça" }, { "", "vide" }, { "Save %s", "Enregistrer %s" } });
	for (int slots : { 1, 2, 7, 64 }) {
		for (int32_t seed : { 0, 12345, -7 }) {
			SCOPED_TRACE(std::to_string(slots) + " slots, seed " + std::to_string(seed));
			TableBuilder b;
			b.slots = slots;
			b.seed = seed;
			List<StringName> keys;
			source->get_message_keys(&keys);
			for (const StringName &k : keys) {
				b.add(u8(k), u8(source->get_message(k)));
			}
			Ref<OptimizedTranslation> opt;
			opt.instantiate();
			b.build(opt.ptr());
			for (const StringName &k : keys) {
				EXPECT_EQ(u8(opt->get_message(k)), u8(source->get_message(k))) << u8(k);
				EXPECT_EQ(u8(opt->get_plural_message(k, "plural", 5)), u8(source->get_message(k)));
			}
			EXPECT_TRUE(opt->get_message("Unknown").is_empty());
			EXPECT_EQ(opt->get_translated_message_list().size(), 5);
		}
	}
}

TEST(OptimizedTranslationTest, CompressedEntries) {
	TableBuilder b;
	b.slots = 3;
	b.add_compressed("the", { 1 }, 3); // Codebook entry 1 is "the".
	b.add_compressed("the end", { 1, 0, 51 }, 7); // "the", " ", "en" ... entry 51.
	b.add_compressed("verbatim", { 254, 'Q', 255, 2, 'x', 'y', 'z' }, 4);
	b.add_compressed("link", { 67, 254, 'a' }, 8); // "http://" + "a".
	b.add_compressed("short", { 1, 1 }, 4); // Six bytes of output, four kept.
	Ref<OptimizedTranslation> opt;
	opt.instantiate();
	b.build(opt.ptr());
	EXPECT_EQ(u8(opt->get_message("the")), "the");
	EXPECT_EQ(u8(opt->get_message("the end")), "the en");
	EXPECT_EQ(u8(opt->get_message("verbatim")), "Qxyz");
	EXPECT_EQ(u8(opt->get_message("link")), "http://a");
	EXPECT_EQ(u8(opt->get_message("short")), "thet");
}

TEST(OptimizedTranslationTest, SmazExpansion) {
	struct Case {
		std::vector<uint8_t> in;
		int capacity;
		int result;
		std::string out;
	};
	const Case cases[] = {
		{ { 0 }, 8, 1, " " },
		{ { 1, 0, 7 }, 16, 7, "the and" },
		{ { 254, 200 }, 4, 1, "\xC8" },
		{ { 255, 0, 'x' }, 4, 1, "x" },
		{ { 254 }, 4, 0, "" }, // A truncated verbatim byte ends the input.
		{ { 255 }, 4, 0, "" },
		{ { 255, 9, 'a', 'b' }, 4, 2, "ab" }, // A truncated run gives what the input holds.
		{ { 67 }, 3, 4, "htt" }, // Does not fit: capacity + 1.
		{ { 253 }, 8, 4, ".com" },
		{ {}, 4, 0, "" },
	};
	for (const Case &c : cases) {
		std::vector<uint8_t> out(c.capacity + 4, 0xEE);
		const int r = OptimizedTranslation::smaz_decompress(c.in.data(), (int)c.in.size(), out.data(), c.capacity);
		EXPECT_EQ(r, c.result);
		const int kept = r > c.capacity ? c.capacity : r;
		EXPECT_EQ(std::string((const char *)out.data(), kept), c.out);
		EXPECT_EQ(out[c.capacity], 0xEE); // Nothing past the capacity.
	}
}

TEST(OptimizedTranslationTest, EmptyAndOneSlotTables) {
	Ref<OptimizedTranslation> opt;
	opt.instantiate();
	EXPECT_TRUE(opt->get_message("a").is_empty());
	EXPECT_TRUE(opt->get_translated_message_list().is_empty());

	// With one slot the keys alone decide; a bucket reached from two slots lists twice.
	Vector<int32_t> hash_table;
	hash_table.push_back(0);
	hash_table.push_back(0);
	Vector<int32_t> buckets;
	const int32_t entries[] = { 1, 0, (int32_t)TableBuilder::fnv(0, "k"), 0, 2, 2 };
	for (int32_t v : entries) {
		buckets.push_back(v);
	}
	Vector<uint8_t> strings;
	strings.push_back('o');
	strings.push_back('k');
	opt->set("hash_table", hash_table);
	opt->set("bucket_table", buckets);
	opt->set("strings", strings);
	const Vector<String> listed = opt->get_translated_message_list();
	ASSERT_EQ(listed.size(), 2);
	EXPECT_EQ(u8(listed[0]), "ok");
	EXPECT_EQ(u8(listed[1]), "ok");

	// Reading the properties gives copies of the arrays.
	Vector<int32_t> read = opt->get("hash_table");
	EXPECT_EQ(read.size(), 2);
	read.set(0, 99);
	EXPECT_EQ(Vector<int32_t>(opt->get("hash_table"))[0], 0);
}

TEST(OptimizedTranslationTest, ArraysAreTheOnlySource) {
	TableBuilder b;
	b.add("a", "from table");
	Ref<OptimizedTranslation> opt;
	opt.instantiate();
	b.build(opt.ptr());

	opt->add_message("a", "from add_message");
	opt->add_message("b", "only added");
	EXPECT_EQ(u8(opt->get_message("a")), "from table");
	EXPECT_TRUE(opt->get_message("b").is_empty());
	EXPECT_EQ(opt->get_message_count(), 2);

	opt->generate(make_translation("en", { { "a", "other" } }));
	opt->set("load_from", make_translation("en", { { "a", "other" } }));
	EXPECT_EQ(u8(opt->get_message("a")), "from table");

	bool valid = true;
	opt->get("load_from", &valid);
	EXPECT_FALSE(valid);

	List<PropertyInfo> props;
	opt->get_property_list(&props);
	bool saw_load_from = false;
	for (const PropertyInfo &p : props) {
		if (p.name == "load_from") {
			saw_load_from = true;
			EXPECT_EQ(p.usage, (uint32_t)PROPERTY_USAGE_EDITOR);
			EXPECT_EQ(p.hint, PROPERTY_HINT_RESOURCE_TYPE);
			EXPECT_EQ(u8(p.hint_string), "Translation");
		}
	}
	EXPECT_TRUE(saw_load_from);
}

TEST(OptimizedTranslationTest, MalformedTablesAnswerEmpty) {
	TableBuilder b;
	b.slots = 1;
	b.add("a", "xyz");
	Ref<OptimizedTranslation> good;
	good.instantiate();
	b.build(good.ptr());
	const Vector<int32_t> buckets = good->get("bucket_table");
	ASSERT_EQ(buckets.size(), 6);

	struct Corruption {
		const char *name;
		int index; // In bucket_table; -1 changes the slot.
		int32_t value;
	};
	const Corruption cases[] = {
		{ "slot past the buckets", -1, 100 },
		{ "slot at the last element", -1, 5 },
		{ "negative slot other than -1", -1, -5 },
		{ "negative count", 0, -1 },
		{ "count past the end", 0, 1000000 },
		{ "offset past the strings", 3, 3 },
		{ "negative offset", 3, -1 },
		{ "size past the strings", 4, 4 },
		{ "negative size", 4, -2 },
		{ "huge uncompressed size", 5, 0x7FFFFFFF },
		{ "negative uncompressed size", 5, -1 },
	};
	for (const Corruption &c : cases) {
		SCOPED_TRACE(c.name);
		Ref<OptimizedTranslation> opt;
		opt.instantiate();
		b.build(opt.ptr());
		if (c.index < 0) {
			Vector<int32_t> ht;
			ht.push_back(c.value);
			opt->set("hash_table", ht);
		} else {
			Vector<int32_t> bt = buckets;
			bt.set(c.index, c.value);
			opt->set("bucket_table", bt);
		}
		EXPECT_TRUE(opt->get_message("a").is_empty());
		opt->get_translated_message_list();
	}
}

} // namespace

/* Objects translate their messages through their domain */

TEST_F(TranslationServerTest, ObjectsTranslateThroughTheirDomain) {
	ts->set_locale("fr");
	ts->add_translation(make_translation("fr", { { "Open", "Ouvrir" } }));
	Ref<TranslationPO> po;
	po.instantiate();
	po->set_locale("fr");
	po->set_plural_forms_header("nplurals=2; plural=(n > 1);");
	Vector<String> forms;
	forms.push_back("fichier");
	forms.push_back("fichiers");
	po->add_plural_message("file", forms);
	ts->get_or_add_domain("menu")->add_translation(po);

	Object *o = memnew(Object);
	EXPECT_EQ(u8(o->tr("Open")), "Ouvrir");
	EXPECT_EQ(u8(o->tr("Close")), "Close");
	// Another domain holds other messages.
	o->set_translation_domain("menu");
	EXPECT_EQ(u8(o->tr("Open")), "Open");
	EXPECT_EQ(u8(o->tr_n("file", "files", 1)), "fichier");
	EXPECT_EQ(u8(o->tr_n("file", "files", 2)), "fichiers");
	// Disabled translation answers the source texts.
	o->set_message_translation(false);
	EXPECT_EQ(u8(o->tr_n("file", "files", 2)), "files");
	o->set_translation_domain(StringName());
	EXPECT_EQ(u8(o->tr("Open")), "Open");
	memdelete(o);
}
