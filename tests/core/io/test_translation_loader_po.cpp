#include "core/io/translation_loader_po.h"
#include "core/object/class_db.h"
#include "core/string/translation_po.h"

#include "test_error_capture.h"
#include "tests/core/io/test_resource_fs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using resource_test::MemTree;
using resource_test::MemTreeScope;
using resource_test::S;

namespace {

const char *HEADER =
		"msgid \"\"\n"
		"msgstr \"\"\n"
		"\"Language: de\\n\"\n"
		"\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n"
		"\n";

class PoLoaderTest : public ::testing::Test {
protected:
	MemTreeScope *tree = nullptr;
	TranslationLoaderPO loader;

	void SetUp() override {
		static bool done = false;
		if (!done) {
			done = true;
			ClassDB::register_class<Resource>();
			ClassDB::register_class<Translation>();
			ClassDB::register_class<TranslationPO>();
		}
		tree = new MemTreeScope();
	}
	void TearDown() override { delete tree; }

	Ref<TranslationPO> load_text(const std::string &p_text, Error *r_err = nullptr) {
		MemTree::get().put("res://t.po", p_text);
		Error err = OK;
		Ref<Resource> r = loader.load("res://t.po", "", &err);
		if (r_err) {
			*r_err = err;
		}
		return Ref<TranslationPO>(Object::cast_to<TranslationPO>(r.ptr()));
	}

	Ref<TranslationPO> load_bytes(const std::vector<uint8_t> &p_bytes, Error *r_err = nullptr) {
		MemTree::get().put_bytes("res://t.mo", p_bytes);
		Error err = OK;
		Ref<Resource> r = loader.load("res://t.mo", "", &err);
		if (r_err) {
			*r_err = err;
		}
		return Ref<TranslationPO>(Object::cast_to<TranslationPO>(r.ptr()));
	}
};

// A .mo file from (source, translation) byte strings; the header entry must be among them.
std::vector<uint8_t> make_mo(const std::vector<std::pair<std::string, std::string>> &p_entries, uint16_t p_major = 0) {
	std::vector<uint8_t> b;
	auto put32 = [&](uint32_t v) {
		for (int i = 0; i < 4; i++) {
			b.push_back(uint8_t(v >> (8 * i)));
		}
	};
	const uint32_t n = uint32_t(p_entries.size());
	put32(0x950412DE);
	b.push_back(uint8_t(p_major));
	b.push_back(uint8_t(p_major >> 8));
	b.push_back(0);
	b.push_back(0);
	put32(n);
	put32(28);
	put32(28 + 8 * n);
	put32(0);
	put32(0);
	uint32_t data_at = 28 + 16 * n;
	std::vector<uint8_t> data;
	std::vector<std::pair<uint32_t, uint32_t>> ids, strs;
	for (const auto &e : p_entries) {
		ids.push_back({ uint32_t(e.first.size()), data_at + uint32_t(data.size()) });
		data.insert(data.end(), e.first.begin(), e.first.end());
		data.push_back(0);
	}
	for (const auto &e : p_entries) {
		strs.push_back({ uint32_t(e.second.size()), data_at + uint32_t(data.size()) });
		data.insert(data.end(), e.second.begin(), e.second.end());
		data.push_back(0);
	}
	for (const auto &p : ids) {
		put32(p.first);
		put32(p.second);
	}
	for (const auto &p : strs) {
		put32(p.first);
		put32(p.second);
	}
	b.insert(b.end(), data.begin(), data.end());
	return b;
}

TEST_F(PoLoaderTest, HeaderGivesLocaleAndPluralRule) {
	Error err = FAILED;
	Ref<TranslationPO> t = load_text(std::string(HEADER) + "msgid \"Hello\"\nmsgstr \"Hallo\"\n", &err);
	ASSERT_EQ(err, OK);
	ASSERT_TRUE(t.is_valid());
	EXPECT_EQ(S(t->get_locale()), "de");
	EXPECT_EQ(t->get_plural_forms(), 2);
	EXPECT_EQ(S(String(t->get_message("Hello"))), "Hallo");

	// Only a header: loads, no language line keeps "en", and the end-of-file header
	// sets no plural rule.
	t = load_text("msgid \"\"\nmsgstr \"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n", &err);
	ASSERT_EQ(err, OK);
	EXPECT_EQ(S(t->get_locale()), "en");
	EXPECT_EQ(t->get_plural_forms(), 0);
}

TEST_F(PoLoaderTest, ContextsPluralsFuzzyAndContinuations) {
	const std::string text = std::string(HEADER) +
			"msgid \"one\"\n"
			"msgstr \"eins\"\n"
			"\n"
			"msgctxt \"menu\"\n"
			"msgid \"Open\"\n"
			"msgstr \"Öffnen\"\n"
			"\n"
			"msgid \"Open\"\n"
			"msgstr \"Aufmachen\"\n"
			"\n"
			"# fuzzy\n"
			"msgid \"skipped\"\n"
			"msgstr \"übersprungen\"\n"
			"\n"
			"msgid \"apple\"\n"
			"msgid_plural \"apples\"\n"
			"msgstr[1] \"Äpfel-first\"\n"
			"msgstr[0] \"Äpfel\"\n"
			"\n"
			"msgid \"multi\"\n"
			"msgstr \"\"\n"
			"\"part one \"\n"
			"\"say \\\"hi\\\"\" trailing ignored\n"
			"\n"
			"msgid \"last\"\n"
			"msgstr \"letzte\"";
	Error err = FAILED;
	Ref<TranslationPO> t = load_text(text, &err);
	ASSERT_EQ(err, OK);
	ASSERT_TRUE(t.is_valid());
	EXPECT_EQ(S(String(t->get_message("one"))), "eins");
	EXPECT_EQ(S(String(t->get_message("Open", "menu"))), "Öffnen");
	EXPECT_EQ(S(String(t->get_message("Open"))), "Aufmachen");
	EXPECT_EQ(S(String(t->get_message("skipped"))), ""); // Not added.
	// The forms fill in line order, whatever the bracketed number says.
	EXPECT_EQ(S(String(t->get_plural_message("apple", "apples", 1))), "Äpfel-first");
	EXPECT_EQ(S(String(t->get_plural_message("apple", "apples", 5))), "Äpfel");
	EXPECT_EQ(S(String(t->get_message("multi"))), "part one say \"hi\"");
	EXPECT_EQ(S(String(t->get_message("last"))), "letzte"); // No final line break.
}

TEST_F(PoLoaderTest, FuzzyHeaderStillCounts) {
	Error err = FAILED;
	Ref<TranslationPO> t = load_text("#, fuzzy\nmsgid \"\"\nmsgstr \"Language: fr\\n\"\n\nmsgid \"a\"\nmsgstr \"b\"\n", &err);
	ASSERT_EQ(err, OK);
	EXPECT_EQ(S(t->get_locale()), "fr");
	EXPECT_EQ(S(String(t->get_message("a"))), "b");
}

TEST_F(PoLoaderTest, MalformedTextIsRefusedWithLineNumbers) {
	const std::string h = HEADER; // Five lines.
	const struct {
		std::string text;
		std::string message;
	} cases[] = {
		{ "msgid \"\"\nmsgstr \"Language: de\\n\"\n\nmsgid \"a\"\nmsgid_plural \"b\"\n", "PO file uses 'msgid_plural' but 'Plural-Forms' is invalid or missing in header: res://t.po:5." },
		{ h + "msgid \"a\"\nmsgid \"b\"\n", "Unexpected 'msgid', was expecting 'msgstr' while parsing: res://t.po:7." },
		{ h + "msgstr \"x\"\n", "Unexpected 'msgstr', was expecting 'msgid' before 'msgstr' while parsing: res://t.po:6." },
		{ h + "msgid \"a\"\nmsgstr[0] \"x\"\n", "Unexpected 'msgstr[]', was expecting 'msgid_plural' before 'msgstr[]' while parsing: res://t.po:7." },
		{ h + "msgid \"a\"\nmsgctxt \"c\"\n", "Unexpected 'msgctxt', was expecting 'msgid_plural' or 'msgstr' before 'msgctxt' while parsing: res://t.po:7." },
		{ h + "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\n\nmsgid \"b\"\nmsgstr \"y\"\n", "Number of 'msgstr[]' doesn't match with number of plural forms: res://t.po:10." },
		{ h + "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\nmsgstr[1] \"y\"\nmsgstr[2] \"z\"\n", "Unexpected plural form while parsing: res://t.po:10." },
		{ h + "msgid \"a\"\nmsgstr \"unterminated\n", "Expected '\"' at end of message while parsing: res://t.po:7." },
		{ h + "bogus line\n", "Invalid line 'bogus line' while parsing: res://t.po:6." },
		{ h + "msgid \"a\"\n", "Unexpected EOF while reading PO file at: res://t.po:7." },
		{ "msgid \"a\"\nmsgstr \"b\"\n", "No config found in file: 'res://t.po'." },
		{ "msgid \"\"\nmsgstr \"Plural-Forms: nplurals=2000000000; plural=n;\\n\"\n\nmsgid \"a\"\nmsgid_plural \"b\"\n", "PO file uses 'msgid_plural' but 'Plural-Forms' is invalid or missing in header: res://t.po:5." },
	};
	for (const auto &c : cases) {
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(load_text(c.text, &err).is_null()) << c.message;
		EXPECT_EQ(err, ERR_FILE_CORRUPT) << c.message;
		ASSERT_FALSE(capture.empty()) << c.message;
		EXPECT_EQ(capture.last().message, c.message);
	}
}

TEST_F(PoLoaderTest, EscapedQuoteAfterTwoBackslashesEndsTheString) {
	// \\" : the backslash is escaped, so the quote closes; the rest is ignored.
	Ref<TranslationPO> t = load_text(std::string(HEADER) + "msgid \"a\"\nmsgstr \"x\\\\\" rest\n");
	ASSERT_TRUE(t.is_valid());
	EXPECT_EQ(S(String(t->get_message("a"))), "x\\");
}

TEST_F(PoLoaderTest, CompiledCatalogues) {
	const std::string header = "Language: ja\nPlural-Forms: nplurals=2; plural=(n != 1);\n";
	Error err = FAILED;
	Ref<TranslationPO> t = load_bytes(make_mo({ { "", header }, { "cat", "Katze" }, { "ui\x04Save", "Speichern" }, { std::string("dog\0dogs", 8), std::string("Hund\0Hunde", 10) } }), &err);
	ASSERT_EQ(err, OK);
	ASSERT_TRUE(t.is_valid());
	EXPECT_EQ(S(t->get_locale()), "ja");
	EXPECT_EQ(t->get_plural_forms(), 2);
	EXPECT_EQ(S(String(t->get_message("cat"))), "Katze");
	EXPECT_EQ(S(String(t->get_message("Save", "ui"))), "Speichern");
	EXPECT_EQ(S(String(t->get_plural_message("dog", "dogs", 1))), "Hund");
	EXPECT_EQ(S(String(t->get_plural_message("dog", "dogs", 3))), "Hunde");

	// Version 1 is read; version 2 is refused.
	t = load_bytes(make_mo({ { "", header } }, 1), &err);
	EXPECT_EQ(err, OK);
	ErrorCapture capture;
	t = load_bytes(make_mo({ { "", header } }, 2), &err);
	EXPECT_TRUE(t.is_null());
	EXPECT_EQ(err, ERR_FILE_CORRUPT);
	EXPECT_EQ(capture.last().message, "Unsupported MO file res://t.mo, version 2.0.");

	// Byte-swapped magic: read as text, where it fails.
	std::vector<uint8_t> swapped = make_mo({ { "", header } });
	std::swap(swapped[0], swapped[3]);
	std::swap(swapped[1], swapped[2]);
	EXPECT_TRUE(load_bytes(swapped, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CORRUPT);

	// No header entry.
	EXPECT_TRUE(load_bytes(make_mo({ { "a", "b" } }), &err).is_null());
	EXPECT_EQ(capture.last().message, "No config found in file: 'res://t.mo'.");
}

TEST_F(PoLoaderTest, CompiledCataloguesWithBrokenTablesAreRefused) {
	const std::vector<uint8_t> good = make_mo({ { "", "Language: de\n" }, { "a", "b" } });
	struct Patch {
		size_t at;
		uint32_t value;
	};
	const Patch patches[] = {
		{ 8, 0x7FFFFFFF }, // String count.
		{ 12, 0xFFFFFFF0 }, // Source table offset.
		{ 16, 0xFFFFFFF0 }, // Translation table offset.
		{ 28, 0xFFFFFFFF }, // First source length.
		{ 32, 0xFFFFFF00 }, // First source offset.
		{ 44, 0x10000 }, // First translation length.
	};
	for (const Patch &p : patches) {
		std::vector<uint8_t> b = good;
		for (int i = 0; i < 4; i++) {
			b[p.at + i] = uint8_t(p.value >> (8 * i));
		}
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(load_bytes(b, &err).is_null()) << p.at;
		EXPECT_EQ(err, ERR_FILE_CORRUPT) << p.at;
	}
	for (size_t len = 0; len < good.size(); len++) {
		ErrorCapture capture;
		load_bytes(std::vector<uint8_t>(good.begin(), good.begin() + len));
	}
}

TEST_F(PoLoaderTest, FormatLoaderFacts) {
	List<String> exts;
	loader.get_recognized_extensions(&exts);
	ASSERT_EQ(exts.size(), 2);
	EXPECT_EQ(S(exts.front()->get()), "po");
	EXPECT_EQ(S(exts.back()->get()), "mo");
	EXPECT_TRUE(loader.handles_type("Translation"));
	EXPECT_TRUE(loader.handles_type("TranslationPO"));
	EXPECT_FALSE(loader.handles_type("Resource"));
	EXPECT_EQ(S(loader.get_resource_type("res://x.PO")), "Translation");
	EXPECT_EQ(S(loader.get_resource_type("res://x.mo")), "Translation");
	EXPECT_EQ(S(loader.get_resource_type("res://x.txt")), "");

	ErrorCapture capture;
	Error err = OK;
	EXPECT_TRUE(loader.load("res://absent.po", "", &err).is_null());
	EXPECT_EQ(err, ERR_CANT_OPEN);
	EXPECT_EQ(capture.last().message, "Cannot open file 'res://absent.po'.");
	EXPECT_EQ(capture.last().error, "Condition \"f.is_null()\" is true. Returning: Ref<Resource>()");
}

} // namespace
