#include "core/string/translation_po.h"
#include "core/string/translation_server.h"
#include "test_error_capture.h"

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

StringName N(const char *p_text) {
	return StringName(String::utf8(p_text));
}

Vector<String> texts(std::initializer_list<const char *> p_texts) {
	Vector<String> v;
	for (const char *t : p_texts) {
		v.push_back(String::utf8(t));
	}
	return v;
}

// The tree as text: leaves as they are, inner nodes as {cond ? left : right}.
std::string tree_text(const Ref<TranslationPO::EQNode> &p_node) {
	if (p_node.is_null()) {
		return "null";
	}
	if (p_node->left.is_null() && p_node->right.is_null()) {
		return u8(p_node->regex);
	}
	return "{" + u8(p_node->regex) + " ? " + tree_text(p_node->left) + " : " + tree_text(p_node->right) + "}";
}

class TranslationPOTest : public ::testing::Test {
protected:
	TranslationServer *ts = nullptr;
	Ref<TranslationPO> po;

	void SetUp() override {
		ts = memnew(TranslationServer);
		po.instantiate();
		po->set_locale("ru");
	}
	void TearDown() override {
		po.unref();
		memdelete(ts);
	}
};

struct HeaderCase {
	const char *header;
	int forms;
	const char *rule;
	const char *tree;
};

TEST_F(TranslationPOTest, PluralHeaderAndTree) {
	const HeaderCase cases[] = {
		{ "Plural-Forms: nplurals=2; plural=(n != 1);", 2, "(n != 1)", "n != 1" },
		{ "Plural-Forms: nplurals=1; plural=0;", 1, "0", "0" },
		{ "Plural-Forms: nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;", 3, "n==1 ? 0 : n==2 ? 1 : 2", "{n==1 ? 0 : {n==2 ? 1 : 2}}" },
		// The outer pair stays when it does not enclose the whole rule.
		{ "Plural-Forms: nplurals=2; plural=(n==1) ? 0 : (n==2);", 2, "(n==1) ? 0 : (n==2)", "{(n==1) ? 0 : n==2}" },
		{ "Plural-Forms: nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);", 3,
				"(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)",
				"{n%10==1 && n%100!=11 ? 0 : {n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2}}" },
		// Conditions nested in a true branch need parentheses.
		{ "Plural-Forms: nplurals=3; plural=n>1 ? (n>5 ? 2 : 1) : 0;", 3, "n>1 ? (n>5 ? 2 : 1) : 0", "{n>1 ? {n>5 ? 2 : 1} : 0}" },
		// Without a ';' after the rule there is no rule.
		{ "Plural-Forms: nplurals=2; plural=n != 1", 2, "", "" },
		{ "Plural-Forms: nplurals= 4 ;plural=  n  ;\n", 4, "n", "n" },
		{ "", 0, "", "" },
		{ "nplurals", 0, "", "" },
		{ ";=;", 0, "", "" },
	};
	for (const HeaderCase &c : cases) {
		SCOPED_TRACE(c.header);
		po->set_plural_forms_header(c.header);
		EXPECT_EQ(po->get_plural_forms(), c.forms);
		EXPECT_EQ(u8(po->get_plural_rule()), c.rule);
		EXPECT_EQ(tree_text(po->get_plural_rule_tree()), c.tree);
	}
}

TEST_F(TranslationPOTest, HostileRulesBuildBoundedTrees) {
	// A '?' without its ':' cannot be split: it stays one condition.
	po->set_plural_forms_header("nplurals=2; plural=n ? 1;");
	EXPECT_EQ(tree_text(po->get_plural_rule_tree()), "n ? 1");
	po->set_plural_forms_header("nplurals=2; plural=n : 1 ? 0;");
	EXPECT_EQ(tree_text(po->get_plural_rule_tree()), "n : 1 ? 0");

	// A very long chain is cut at a fixed depth instead of exhausting the stack.
	std::string rule;
	for (int i = 0; i < 20000; i++) {
		rule += "n==" + std::to_string(i) + " ? " + std::to_string(i % 3) + " : ";
	}
	rule += "2";
	po->set_plural_forms_header(String::utf8(("nplurals=3; plural=" + rule + ";").c_str()));
	int depth = 0;
	for (Ref<TranslationPO::EQNode> node = po->get_plural_rule_tree(); node.is_valid(); node = node->right) {
		depth++;
	}
	EXPECT_LE(depth, 70);
	EXPECT_GE(depth, 10);
	ErrorCapture capture;
	EXPECT_EQ(po->evaluate_plural_rule(1), 1);
	EXPECT_TRUE(capture.empty());

	std::string parens(50000, '(');
	po->set_plural_forms_header(String::utf8(("nplurals=1; plural=" + parens + ";").c_str()));
	std::string closing(50000, ')');
	po->set_plural_forms_header(String::utf8(("nplurals=1; plural=" + parens + "0" + closing + ";").c_str()));
}

struct RuleCase {
	const char *header;
	std::vector<std::pair<int, int>> n_to_index;
};

TEST_F(TranslationPOTest, EvaluatesPluralRules) {
	const RuleCase cases[] = {
		{ "nplurals=2; plural=(n != 1);", { { 0, 1 }, { 1, 0 }, { 5, 1 } } },
		{ "nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;", { { 1, 0 }, { 2, 1 }, { 3, 2 }, { 0, 2 } } },
		{ "nplurals=1; plural=0;", { { 0, 0 }, { 1, 0 }, { 100, 0 } } },
		{ "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
				{ { 1, 0 }, { 21, 0 }, { 11, 2 }, { 2, 1 }, { 24, 1 }, { 12, 2 }, { 5, 2 }, { 0, 2 } } },
		{ "nplurals=2; plural=(n==1) ? 0 : (n==2);", { { 1, 0 }, { 2, 1 }, { 3, 0 } } },
		{ "nplurals=3; plural=n>1 ? (n>5 ? 2 : 1) : 0;", { { 0, 0 }, { 1, 0 }, { 3, 1 }, { 9, 2 } } },
	};
	for (const RuleCase &c : cases) {
		SCOPED_TRACE(c.header);
		po->set_plural_forms_header(c.header);
		ErrorCapture capture;
		for (const auto &p : c.n_to_index) {
			EXPECT_EQ(po->evaluate_plural_rule(p.first), p.second) << "n = " << p.first;
		}
		EXPECT_TRUE(capture.empty());
	}

	// Without a header there is no rule: index 0.
	Ref<TranslationPO> fresh;
	fresh.instantiate();
	EXPECT_EQ(fresh->evaluate_plural_rule(7), 0);
}

TEST_F(TranslationPOTest, BadRulesReportAndUseIndexZero) {
	po->set_plural_forms_header("nplurals=2; plural=n +* 2;");
	po->add_plural_message("file", texts({ "one", "many" }));
	ErrorCapture capture;
	EXPECT_EQ(po->evaluate_plural_rule(3), 0);
	ASSERT_FALSE(capture.empty());
	EXPECT_EQ(capture.last().error, "Condition \"err != OK\" is true. Returning: 0");
	EXPECT_EQ(capture.last().message.rfind("Cannot parse expression \"n +* 2\". Error: ", 0), 0u);
	EXPECT_EQ(capture.last().function, "_eq_test");

	capture.clear();
	EXPECT_EQ(u8(po->get_plural_message("file", "files", 3)), "one");
	EXPECT_FALSE(capture.empty());

	// Evaluation failures: the expression's own report, then this one.
	po->set_plural_forms_header("nplurals=2; plural=n / 0;");
	capture.clear();
	EXPECT_EQ(po->evaluate_plural_rule(3), 0);
	ASSERT_GE(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Condition \"expr->has_execute_failed()\" is true. Returning: 0");
	EXPECT_EQ(capture.last().message, "Cannot evaluate expression \"n / 0\".");
}

TEST_F(TranslationPOTest, ContextsAndLists) {
	po->add_message("Open", N("Открыть"));
	po->add_message("Open", N("Открыть файл"), "file menu");
	po->add_message("Close", N("Закрыть"));
	EXPECT_EQ(u8(po->get_message("Open")), "Открыть");
	EXPECT_EQ(u8(po->get_message("Open", "file menu")), "Открыть файл");
	EXPECT_TRUE(po->get_message("Open", "other").is_empty());
	EXPECT_TRUE(po->get_message("Missing").is_empty());

	po->set_plural_forms_header("nplurals=2; plural=(n != 1);");
	po->add_plural_message("day", texts({ "день", "дни" }));
	po->add_plural_message("day", texts({ "сутки", "суток" }), "duration");

	// The count covers every context; the lists only messages without one.
	EXPECT_EQ(po->get_message_count(), 5);
	const Vector<String> keys = po->get_message_list();
	ASSERT_EQ(keys.size(), 3);
	EXPECT_EQ(u8(keys[0]), "Open");
	EXPECT_EQ(u8(keys[2]), "day");
	const Vector<String> translated = po->get_translated_message_list();
	ASSERT_EQ(translated.size(), 4);
	EXPECT_EQ(u8(translated[2]), "день");
	EXPECT_EQ(u8(translated[3]), "дни");

	po->erase_message("Open", "file menu");
	po->erase_message("Open", "no such context");
	EXPECT_TRUE(po->get_message("Open", "file menu").is_empty());
	EXPECT_EQ(po->get_message_count(), 4);
}

TEST_F(TranslationPOTest, PluralLookups) {
	po->set_plural_forms_header("nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;");
	po->add_plural_message("apple", texts({ "one apple", "two apples", "many apples" }));
	po->add_plural_message("apple", texts({ "a pear", "pears", "lots of pears" }), "pear");
	ErrorCapture capture;
	for (int round = 0; round < 2; round++) { // The second round answers from the last-lookup cache.
		EXPECT_EQ(u8(po->get_plural_message("apple", "apples", 1)), "one apple");
		EXPECT_EQ(u8(po->get_plural_message("apple", "apples", 2)), "two apples");
		EXPECT_EQ(u8(po->get_plural_message("apple", "apples", 2)), "two apples");
		EXPECT_EQ(u8(po->get_plural_message("apple", "apples", 2, "pear")), "pears");
		EXPECT_EQ(u8(po->get_plural_message("apple", "apples", 7)), "many apples");
	}
	EXPECT_TRUE(po->get_plural_message("nothing", "nothings", 2).is_empty());
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(u8(po->get_message("apple")), "one apple");

	// Erasing what the last lookup found must not leave a stale answer.
	EXPECT_EQ(u8(po->get_plural_message("apple", "apples", 7)), "many apples");
	po->erase_message("apple");
	EXPECT_TRUE(po->get_plural_message("apple", "apples", 7).is_empty());
	EXPECT_TRUE(capture.empty());

	// A shorter replacement is asked again, and its missing form is reported.
	po->add_plural_message("apple", texts({ "1", "2", "3" }));
	EXPECT_EQ(u8(po->get_plural_message("apple", "apples", 7)), "3");
	po->erase_message("apple");
	po->add_message("apple", "only one");
	EXPECT_TRUE(po->get_plural_message("apple", "apples", 7).is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"plural_index < 0 || translation_map[p_context][p_src_text].size() < plural_index + 1\" is true. Returning: StringName()");
	EXPECT_EQ(capture.last().message, "Plural index returned or number of plural translations is not valid. Please report this bug.");
	EXPECT_EQ(capture.last().function, "get_plural_message");

	capture.clear();
	EXPECT_TRUE(po->get_plural_message("apple", "apples", -1).is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_n < 0\" is true. Returning: StringName()");
	EXPECT_EQ(capture.last().message, "N passed into translation to get a plural message should not be negative. For negative numbers, use singular translation please. Search \"gettext PO Plural Forms\" online for the documentation on translating negative numbers.");
}

TEST_F(TranslationPOTest, DoubleTranslationsAndFormCounts) {
	po->set_plural_forms_header("nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;");
	ErrorCapture capture;

	po->add_plural_message("cat", texts({ "1 cat", "2 cats" }));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_plural_xlated_texts.size() != plural_forms\" is true.");
	EXPECT_EQ(capture.last().message, "Trying to add plural texts that don't match the required number of plural forms for locale \"ru\".");
	EXPECT_EQ(po->get_message_count(), 0);

	capture.clear();
	po->add_plural_message("cat", texts({ "a", "b", "c" }));
	EXPECT_TRUE(capture.empty());
	po->add_message("cat", "A");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Double translations for \"cat\" under the same context \"\" for locale \"ru\".\nThere should only be one unique translation for a given string under the same context.");
	EXPECT_EQ(capture.last().type, ERR_HANDLER_WARNING);
	EXPECT_EQ(capture.last().function, "add_message");
	// Only form 0 changes.
	EXPECT_EQ(u8(po->get_plural_message("cat", "cats", 1)), "A");
	EXPECT_EQ(u8(po->get_plural_message("cat", "cats", 2)), "b");

	capture.clear();
	po->add_plural_message("cat", texts({ "x", "y", "z" }), "");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Double translations for \"cat\" under the same context \"\" for locale ru.\nThere should only be one unique translation for a given string under the same context.");
	EXPECT_EQ(capture.last().function, "add_plural_message");
	EXPECT_EQ(u8(po->get_plural_message("cat", "cats", 3)), "z");
	EXPECT_EQ(po->get_message_count(), 1);
}

TEST_F(TranslationPOTest, StoredFormRoundTrip) {
	po->set_plural_forms_header("nplurals=2; plural=(n != 1);");
	po->add_message("a", "A");
	po->add_plural_message("b", texts({ "B", "Bs" }), "ctx");

	const Dictionary stored = po->get("messages");
	ASSERT_EQ(stored.size(), 2);
	const Dictionary plain = stored[StringName()];
	const Vector<String> forms = Dictionary(stored[StringName("ctx")])[StringName("b")];
	ASSERT_EQ(forms.size(), 2);
	EXPECT_EQ(u8(forms[1]), "Bs");
	EXPECT_EQ(u8(String(Vector<String>(plain[StringName("a")])[0])), "A");

	Ref<TranslationPO> copy;
	copy.instantiate();
	copy->add_message("a", "old");
	copy->add_message("keep", "kept", "other");
	copy->set("messages", stored);
	copy->set_plural_forms_header("nplurals=2; plural=(n != 1);");
	EXPECT_EQ(u8(copy->get_message("a")), "A");
	EXPECT_EQ(u8(copy->get_plural_message("b", "bs", 4, "ctx")), "Bs");
	EXPECT_EQ(u8(copy->get_message("keep", "other")), "kept");
	EXPECT_EQ(copy->get_message_count(), 3);

	// A stored empty list is a registered text without translation.
	Dictionary inner;
	inner[StringName("empty")] = Vector<String>();
	Dictionary outer;
	outer[StringName()] = inner;
	copy->_set_messages(outer);
	EXPECT_EQ(copy->get_message_count(), 3); // The empty context was replaced as a whole.
	EXPECT_TRUE(copy->get_message("a").is_empty());
	ErrorCapture capture;
	EXPECT_TRUE(copy->get_message("empty").is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"translation_map[p_context][p_src_text].is_empty()\" is true. Returning: StringName()");
	EXPECT_EQ(capture.last().message, "Source text \"empty\" is registered but doesn't have a translation. Please report this bug.");
	capture.clear();
	EXPECT_TRUE(copy->get_plural_message("empty", "empties", 2).is_empty());
	EXPECT_EQ(capture.count(), 1u);
	copy->add_message("empty", "filled", "");
	EXPECT_EQ(u8(copy->get_message("empty")), "filled");

	// Script-facing getters.
	EXPECT_EQ(int(copy->call("get_plural_forms")), 2);
	EXPECT_EQ(u8(String(copy->call("get_plural_rule"))), "(n != 1)");
}

TEST_F(TranslationPOTest, ThroughADomain) {
	po->set_plural_forms_header("nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);");
	po->add_plural_message("%d file", texts({ "%d файл", "%d файла", "%d файлов" }));
	po->add_message("Open", N("Открыть"), "menu");
	ts->add_translation(po);
	ts->set_locale("ru_RU");
	EXPECT_EQ(u8(ts->translate_plural("%d file", "%d files", 21)), "%d файл");
	EXPECT_EQ(u8(ts->translate_plural("%d file", "%d files", 3)), "%d файла");
	EXPECT_EQ(u8(ts->translate_plural("%d file", "%d files", 11)), "%d файлов");
	EXPECT_EQ(u8(ts->translate("Open", "menu")), "Открыть");
	EXPECT_EQ(u8(ts->translate("Open")), "Open");
}

} // namespace
