#include "core/variant/variant_parser.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ByteStream : public VariantParser::Stream {
	std::string bytes;
	size_t pos = 0;

	uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) override {
		uint32_t n = 0;
		while (n < p_num_chars && pos < bytes.size()) {
			p_buffer[n++] = (uint8_t)bytes[pos++];
		}
		return n;
	}
	bool _at_end() const override { return pos >= bytes.size(); }
	bool reads_utf8() const override { return true; }

	explicit ByteStream(const std::string &p_bytes) :
			bytes(p_bytes) {}
};

std::string utf8(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// One entry as the entry reader returns it.
struct Entry {
	Error err = OK;
	std::string tag;
	std::vector<std::pair<std::string, Variant>> fields;
	std::string key;
	Variant value;
	std::string error;
};

class VariantParserTagTest : public ::testing::Test {
protected:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
	}

	static Entry next(VariantParser::Stream &p_stream, int &r_line, bool p_simple) {
		Entry e;
		VariantParser::Tag tag;
		String key;
		String error;
		e.err = VariantParser::parse_assignment_or_tag(&p_stream, r_line, error, tag, key, e.value, nullptr, p_simple);
		e.tag = utf8(tag.name);
		for (const KeyValue<String, Variant> &kv : tag.fields) {
			e.fields.push_back({ utf8(kv.key), kv.value });
		}
		e.key = utf8(key);
		e.error = utf8(error);
		return e;
	}

	static std::vector<Entry> read_all(const String &p_text, bool p_simple, int *r_line = nullptr) {
		VariantParser::StreamString stream(p_text);
		int line = 1;
		std::vector<Entry> entries;
		while (true) {
			Entry e = next(stream, line, p_simple);
			const bool stop = e.err != OK;
			entries.push_back(e);
			if (stop || entries.size() > 100) {
				break;
			}
		}
		if (r_line) {
			*r_line = line;
		}
		return entries;
	}
};

TEST_F(VariantParserTagTest, SimpleTagsName) {
	struct Case {
		const char *text;
		const char *name;
	};
	const Case cases[] = {
		{ "[application]", "application" },
		{ "[ a b ]", "a b" },
		{ "[a\\]b]", "a\\]b" },
		{ "[x.y:z/w]", "x.y:z/w" },
		{ "[]", "" },
	};
	for (const Case &c : cases) {
		VariantParser::StreamString stream(c.text);
		VariantParser::Tag tag;
		tag.fields.insert("stale", 1);
		int line = 1;
		String error;
		ASSERT_EQ(VariantParser::read_tag(&stream, line, error, tag, nullptr, true), OK) << c.text;
		EXPECT_EQ(utf8(tag.name), c.name) << c.text;
		EXPECT_EQ(tag.fields.size(), 0u);
	}
}

TEST_F(VariantParserTagTest, SimpleTagsDecodeUtf8FromByteStreams) {
	ByteStream stream("[caf\xC3\xA9]");
	VariantParser::Tag tag;
	int line = 1;
	String error;
	ASSERT_EQ(VariantParser::read_tag(&stream, line, error, tag, nullptr, true), OK);
	EXPECT_EQ(tag.name, String(U"caf\u00e9"));
}

TEST_F(VariantParserTagTest, FullTags) {
	VariantParser::StreamString stream("[node name=\"Root\" type=\"Node2D\"]\n[a.b:c x=1]");
	VariantParser::Tag tag;
	int line = 1;
	String error;
	ASSERT_EQ(VariantParser::read_tag(&stream, line, error, tag), OK) << utf8(error);
	EXPECT_EQ(utf8(tag.name), "node");
	ASSERT_EQ(tag.fields.size(), 2u);
	auto it = tag.fields.begin();
	EXPECT_EQ(utf8(it->key), "name");
	EXPECT_EQ(it->value, Variant("Root"));
	++it;
	EXPECT_EQ(utf8(it->key), "type");
	EXPECT_EQ(it->value, Variant("Node2D"));

	ASSERT_EQ(VariantParser::read_tag(&stream, line, error, tag), OK) << utf8(error);
	EXPECT_EQ(utf8(tag.name), "a.b:c");
	ASSERT_EQ(tag.fields.size(), 1u);
	EXPECT_EQ(tag.fields["x"], Variant(1));
	EXPECT_EQ(line, 2);

	EXPECT_EQ(VariantParser::read_tag(&stream, line, error, tag), ERR_FILE_EOF);
}

TEST_F(VariantParserTagTest, RepeatedFieldKeepsItsPlace) {
	VariantParser::StreamString stream("[t a=1 b=2 a=3]");
	VariantParser::Tag tag;
	int line = 1;
	String error;
	ASSERT_EQ(VariantParser::read_tag(&stream, line, error, tag), OK);
	ASSERT_EQ(tag.fields.size(), 2u);
	EXPECT_EQ(utf8(tag.fields.begin()->key), "a");
	EXPECT_EQ(tag.fields["a"], Variant(3));
}

TEST_F(VariantParserTagTest, TagErrors) {
	struct Case {
		const char *text;
		bool simple;
		Error code;
		const char *message;
	};
	const Case cases[] = {
		{ "x", false, ERR_PARSE_ERROR, "Expected '['" },
		{ "[a b]", false, ERR_PARSE_ERROR, "Expected '=' after identifier" },
		{ "[tag x=1", false, ERR_FILE_CORRUPT, "Unexpected EOF while parsing tag 'tag'" },
		{ "[1]", false, ERR_PARSE_ERROR, "Expected identifier (tag name)" },
		{ "[t x=1 2]", false, ERR_PARSE_ERROR, "Expected identifier" },
		{ "[t x=]", false, ERR_PARSE_ERROR, "Expected value, got '']''" },
		{ "[t x=[1 2]]", false, ERR_PARSE_ERROR, "Expected ','" },
		{ "[open", true, ERR_PARSE_ERROR, "Unexpected EOF while parsing simple tag" },
		{ "[a\\]", true, ERR_PARSE_ERROR, "Unexpected EOF while parsing simple tag" },
	};
	for (const Case &c : cases) {
		VariantParser::StreamString stream(c.text);
		VariantParser::Tag tag;
		int line = 1;
		String error;
		EXPECT_EQ(VariantParser::read_tag(&stream, line, error, tag, nullptr, c.simple), c.code) << c.text;
		EXPECT_EQ(utf8(error), c.message) << c.text;
	}
}

TEST_F(VariantParserTagTest, AssignmentKeys) {
	struct Case {
		const char32_t *text;
		const char32_t *key;
		Variant value;
	};
	const Case cases[] = {
		{ U"a/b = 1", U"a/b", 1 },
		{ U"a b=1", U"ab", 1 },
		{ U"x[0]=1", U"x[0]", 1 },
		{ U"=5", U"", 5 },
		{ U"\"\"=5", U"", 5 },
		{ U"\"quoted key\\n\" = \"v\"", U"quoted key\n", "v" },
		{ U"junk\"k\" = 2", U"k", 2 },
		{ U"k\u00e9y = [1]", U"k\u00e9y", Array({ 1 }) },
	};
	for (const Case &c : cases) {
		const std::vector<Entry> entries = read_all(String(c.text), true);
		ASSERT_GE(entries.size(), 1u);
		EXPECT_EQ(entries[0].err, OK) << utf8(String(c.text)) << entries[0].error;
		EXPECT_EQ(entries[0].key, utf8(String(c.key))) << utf8(String(c.text));
		EXPECT_EQ(entries[0].value, c.value) << utf8(String(c.text));
		EXPECT_EQ(entries[0].tag, "");
	}
}

TEST_F(VariantParserTagTest, ConfigFileShape) {
	int line = 0;
	const std::vector<Entry> entries = read_all(
			"; header comment\n"
			"\n"
			"[application]\n"
			"\n"
			"config/name=\"Demo\"\n"
			"run/main_scene = \"res://main.zscn\" ; trailing\n"
			"[display]\n"
			"window/size=Vector2i(640, 480)\n",
			true, &line);
	ASSERT_EQ(entries.size(), 6u);
	EXPECT_EQ(entries[0].tag, "application");
	EXPECT_EQ(entries[0].key, "");
	EXPECT_EQ(entries[1].key, "config/name");
	EXPECT_EQ(entries[1].value, Variant("Demo"));
	EXPECT_EQ(entries[2].key, "run/main_scene");
	EXPECT_EQ(entries[2].value, Variant("res://main.zscn"));
	EXPECT_EQ(entries[3].tag, "display");
	EXPECT_EQ(entries[4].key, "window/size");
	EXPECT_EQ(entries[4].value, Variant(Vector2i(640, 480)));
	EXPECT_EQ(entries[5].err, ERR_FILE_EOF);
	EXPECT_EQ(line, 9);
}

TEST_F(VariantParserTagTest, EntryEndsAndErrors) {
	struct Case {
		const char *text;
		Error code;
		const char *message;
	};
	const Case cases[] = {
		{ "", ERR_FILE_EOF, "" },
		{ "  \n\t\n; only a comment\n", ERR_FILE_EOF, "" },
		{ "; comment without line feed", ERR_FILE_EOF, "" },
		{ "dangling_key", ERR_FILE_EOF, "" },
		{ "key = ", ERR_PARSE_ERROR, "Expected value, got 'EOF'" },
		{ "key = $", ERR_PARSE_ERROR, "Expected value, got 'ERROR'" },
		{ "\"open = 1", ERR_PARSE_ERROR, "Unterminated string" },
	};
	for (const Case &c : cases) {
		const std::vector<Entry> entries = read_all(c.text, true);
		ASSERT_EQ(entries.size(), 1u) << c.text;
		EXPECT_EQ(entries[0].err, c.code) << c.text;
		EXPECT_EQ(entries[0].error, c.message) << c.text;
	}
}

TEST_F(VariantParserTagTest, FullTagsThroughTheEntryReader) {
	const std::vector<Entry> entries = read_all("[ext_resource path=\"res://a\" id=1]\nprop = 2\n", false);
	ASSERT_EQ(entries.size(), 3u);
	EXPECT_EQ(entries[0].tag, "ext_resource");
	ASSERT_EQ(entries[0].fields.size(), 2u);
	EXPECT_EQ(entries[0].fields[0].first, "path");
	EXPECT_EQ(entries[0].fields[1].second, Variant(1));
	EXPECT_EQ(entries[1].key, "prop");
	EXPECT_EQ(entries[1].value, Variant(2));
	EXPECT_EQ(entries[2].err, ERR_FILE_EOF);

	// A "[" after some key text belongs to the key.
	const std::vector<Entry> keyed = read_all("a[1] = 3", false);
	EXPECT_EQ(keyed[0].key, "a[1]");
}

TEST_F(VariantParserTagTest, LinesAreCountedAcrossEntries) {
	VariantParser::StreamString stream("; c\n\na = \"x\ny\"\n\n[t]\nb = 1");
	int line = 1;
	Entry a = next(stream, line, true);
	EXPECT_EQ(a.key, "a");
	EXPECT_EQ(line, 4);
	Entry t = next(stream, line, true);
	EXPECT_EQ(t.tag, "t");
	EXPECT_EQ(line, 6);
	Entry b = next(stream, line, true);
	EXPECT_EQ(b.key, "b");
	EXPECT_EQ(line, 7);
}

} // namespace
