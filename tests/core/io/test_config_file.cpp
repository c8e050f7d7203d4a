#include "core/io/config_file.h"
#include "core/object/class_db.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include "test_error_capture.h"
#include "tests/core/os/test_os_double.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

std::string S(const String &p_s) {
	return p_s.utf8().get_data();
}

// Host files kept in memory, so that files can be written, reopened and tampered with.
// A path under "/locked/" cannot be opened at all; one under "/full/" takes no bytes.
class ConfigTestFile : public FileAccess {
	std::vector<uint8_t> *data = nullptr;
	bool full = false;
	mutable uint64_t pos = 0;
	mutable bool eof = false;

public:
	static std::map<std::string, std::vector<uint8_t>> files;

	static Ref<FileAccess> create() { return memnew(ConfigTestFile); }

	Error open_internal(const String &p_path, int p_mode_flags) override {
		const std::string path = S(p_path);
		if (path.rfind("/locked/", 0) == 0) {
			return ERR_FILE_CANT_OPEN;
		}
		if (p_mode_flags & WRITE) {
			files[path].clear();
		} else if (!files.count(path)) {
			return ERR_FILE_NOT_FOUND;
		}
		data = &files[path];
		full = path.rfind("/full/", 0) == 0;
		pos = 0;
		return OK;
	}
	bool is_open() const override { return data != nullptr; }
	void seek(uint64_t p_position) override { pos = p_position; }
	void seek_end(int64_t p_position) override { pos = data->size() + p_position; }
	uint64_t get_position() const override { return pos; }
	uint64_t get_length() const override { return data->size(); }
	bool eof_reached() const override { return eof; }
	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override {
		uint64_t n = 0;
		while (n < p_length && pos < data->size()) {
			p_dst[n++] = (*data)[pos++];
		}
		eof = n < p_length;
		return n;
	}
	Error get_error() const override { return eof ? ERR_FILE_EOF : OK; }
	Error resize(int64_t p_length) override {
		data->resize(p_length);
		return OK;
	}
	void flush() override {}
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override {
		if (full) {
			return false;
		}
		if (pos + p_length > data->size()) {
			data->resize(pos + p_length);
		}
		for (uint64_t i = 0; i < p_length; i++) {
			(*data)[pos++] = p_src[i];
		}
		return true;
	}
	void close() override { data = nullptr; }
	bool file_exists(const String &p_name) override { return files.count(S(p_name)) > 0; }
	uint64_t _get_modified_time(const String &) override { return 0; }
	uint64_t _get_access_time(const String &) override { return 0; }
	int64_t _get_size(const String &) override { return -1; }
	uint32_t _get_unix_permissions(const String &) override { return 0; }
	Error _set_unix_permissions(const String &, uint32_t) override { return ERR_UNAVAILABLE; }
	bool _get_hidden_attribute(const String &) override { return false; }
	Error _set_hidden_attribute(const String &, bool) override { return ERR_UNAVAILABLE; }
	bool _get_read_only_attribute(const String &) override { return false; }
	Error _set_read_only_attribute(const String &, bool) override { return ERR_UNAVAILABLE; }
};

std::map<std::string, std::vector<uint8_t>> ConfigTestFile::files;

// The encrypted writer draws its vectors from the OS entropy.
class ConfigEntropyOS : public TestOS {
public:
	std::mt19937 rng{ 11 };
	Error get_entropy(uint8_t *r_buffer, int p_bytes) override {
		for (int i = 0; i < p_bytes; i++) {
			r_buffer[i] = uint8_t(rng());
		}
		return OK;
	}
};

class ConfigFileTest : public ::testing::Test {
protected:
	ConfigEntropyOS os;
	FileAccess::CreateFunc saved = nullptr;
	Ref<ConfigFile> cf;

	void SetUp() override {
		saved = FileAccess::factory_for(FileAccess::ACCESS_FILESYSTEM);
		FileAccess::set_factory(FileAccess::ACCESS_FILESYSTEM, ConfigTestFile::create);
		ConfigTestFile::files.clear();
		cf.instantiate();
	}
	void TearDown() override {
		cf.unref();
		FileAccess::set_factory(FileAccess::ACCESS_FILESYSTEM, saved);
		ConfigTestFile::files.clear();
	}

	static std::string file_text(const char *p_path) {
		const std::vector<uint8_t> &d = ConfigTestFile::files[p_path];
		return std::string(d.begin(), d.end());
	}
	static void put_file(const char *p_path, const std::string &p_text) {
		ConfigTestFile::files[p_path] = std::vector<uint8_t>(p_text.begin(), p_text.end());
	}
	static Vector<uint8_t> key_of(int p_size) {
		Vector<uint8_t> key;
		key.resize(p_size);
		for (int i = 0; i < p_size; i++) {
			key.ptrw()[i] = uint8_t(i * 13 + 5);
		}
		return key;
	}
	// Everything the object holds, as one comparable text.
	static std::string dump(const Ref<ConfigFile> &p_cf) {
		std::string out;
		for (const String &section : p_cf->get_sections()) {
			out += "[" + S(section) + "]";
			for (const String &key : p_cf->get_section_keys(section)) {
				String v;
				VariantWriter::write_to_string(p_cf->get_value(section, key), v);
				out += S(key) + "=" + S(v) + ";";
			}
		}
		return out;
	}
	void fill_sample() {
		cf->set_value("s", "b", 2);
		cf->set_value("", "a", 1);
		cf->set_value("odd]name", "key with=blank", "text \"quoted\" \\ back");
		cf->set_value("odd]name", "k;\"[]", 1.5);
		Array arr;
		arr.push_back(1);
		arr.push_back("two");
		Dictionary dict;
		dict["x"] = Vector2(1, 2);
		dict["y"] = arr;
		cf->set_value("containers", "arr", arr);
		cf->set_value("containers", "dict", dict);
		cf->set_value("containers", "bool", true);
		cf->set_value(String::utf8("unicode ü"), String::utf8("ключ"), String::utf8("значение"));
	}
};

TEST_F(ConfigFileTest, LayoutPutsTheEmptySectionFirst) {
	cf->set_value("s", "b", 2);
	cf->set_value("", "a", 1);
	EXPECT_EQ(S(cf->encode_to_text()), "a=1\n\n[s]\n\nb=2\n");
	ASSERT_EQ(cf->save("/cfg/layout.cfg"), OK);
	EXPECT_EQ(file_text("/cfg/layout.cfg"), "a=1\n\n[s]\n\nb=2\n");

	cf->set_value("t", "c", "x");
	EXPECT_EQ(S(cf->encode_to_text()), "a=1\n\n[s]\n\nb=2\n\n[t]\n\nc=\"x\"\n");
	const Vector<String> sections = cf->get_sections();
	ASSERT_EQ(sections.size(), 3);
	EXPECT_EQ(S(sections[0]), "");
	EXPECT_EQ(S(sections[1]), "s");
	EXPECT_EQ(S(sections[2]), "t");

	cf->clear();
	EXPECT_EQ(S(cf->encode_to_text()), "");
	EXPECT_TRUE(cf->get_sections().is_empty());
}

TEST_F(ConfigFileTest, NamesAndKeysAreEscapedWhenNeeded) {
	struct Case {
		const char *section;
		const char *key;
		const char *text;
	};
	const Case cases[] = {
		{ "a]b", "k", "[a\\]b]\n\nk=1\n" },
		{ "s", "has=eq", "[s]\n\n\"has=eq\"=1\n" },
		{ "s", "has blank", "[s]\n\n\"has blank\"=1\n" },
		{ "s", "q\"uo\\te", "[s]\n\n\"q\\\"uo\\\\te\"=1\n" },
		{ "s", "semi;colon", "[s]\n\n\"semi;colon\"=1\n" },
		{ "s", "br[ack]et", "[s]\n\n\"br[ack]et\"=1\n" },
		{ "s", "plain_key.1/2", "[s]\n\nplain_key.1/2=1\n" },
		{ "s", "é", "[s]\n\n\"é\"=1\n" },
	};
	for (const Case &c : cases) {
		Ref<ConfigFile> w;
		w.instantiate();
		w->set_value(String::utf8(c.section), String::utf8(c.key), 1);
		const String text = w->encode_to_text();
		EXPECT_EQ(S(text), c.text) << c.key;

		// Both through text and through a file, the same content comes back.
		Ref<ConfigFile> r;
		r.instantiate();
		ASSERT_EQ(r->parse(text), OK) << c.key;
		EXPECT_EQ(dump(r), dump(w)) << c.key;

		ASSERT_EQ(w->save("/cfg/escape.cfg"), OK);
		Ref<ConfigFile> l;
		l.instantiate();
		ASSERT_EQ(l->load("/cfg/escape.cfg"), OK) << c.key;
		EXPECT_EQ(dump(l), dump(w)) << c.key;
	}
}

TEST_F(ConfigFileTest, SaveThenLoadGivesTheSameContent) {
	fill_sample();
	const std::string expected = dump(cf);
	ASSERT_EQ(cf->save("/cfg/full.cfg"), OK);
	EXPECT_EQ(file_text("/cfg/full.cfg"), S(cf->encode_to_text()));

	Ref<ConfigFile> back;
	back.instantiate();
	ASSERT_EQ(back->load("/cfg/full.cfg"), OK);
	EXPECT_EQ(dump(back), expected);
	EXPECT_EQ(S(back->encode_to_text()), S(cf->encode_to_text()));
	EXPECT_EQ(back->get_value("containers", "dict"), cf->get_value("containers", "dict"));
	EXPECT_EQ(S(back->get_value(String::utf8("unicode ü"), String::utf8("ключ"))), "значение");
}

TEST_F(ConfigFileTest, ReadingSkipsBlanksAndComments) {
	const char *text =
			"; leading comment\n"
			"top = 5 ; trailing comment\n"
			"[  first  ]\n"
			"  spaced key\t= \"v\"\n"
			"\"quoted key\"=[1, 2]\n"
			"[esc\\]aped]\n"
			"k=true\n";
	ASSERT_EQ(cf->parse(String::utf8(text)), OK);
	EXPECT_EQ(dump(cf), "[]top=5;[first]spacedkey=\"v\";quoted key=[1, 2];[esc]aped]k=true;");
}

TEST_F(ConfigFileTest, NullValuesAndBareHeadersCreateNothing) {
	cf->set_value("s", "keep", 1);
	cf->set_value("s", "gone", 2);
	ASSERT_EQ(cf->parse("[s]\ngone=null\nnew=null\n[empty]\n[also_empty]\n; nothing\n"), OK);
	EXPECT_EQ(dump(cf), "[s]keep=1;");
	EXPECT_FALSE(cf->has_section("empty"));
	EXPECT_FALSE(cf->has_section("also_empty"));
	EXPECT_FALSE(cf->has_section_key("s", "new"));

	// Removing the last key removes the section, both ways.
	cf->set_value("s", "keep", Variant());
	EXPECT_FALSE(cf->has_section("s"));
	cf->set_value("missing", "k", Variant());
	EXPECT_TRUE(cf->get_sections().is_empty());
}

TEST_F(ConfigFileTest, LoadingMergesAndReplacesKeys) {
	put_file("/cfg/one.cfg", "[a]\nx=1\ny=2\n");
	put_file("/cfg/two.cfg", "[a]\ny=20\n[b]\nz=3\n");
	ASSERT_EQ(cf->load("/cfg/one.cfg"), OK);
	ASSERT_EQ(cf->load("/cfg/two.cfg"), OK);
	EXPECT_EQ(dump(cf), "[a]x=1;y=20;[b]z=3;");

	cf->clear();
	ASSERT_EQ(cf->load("/cfg/two.cfg"), OK);
	EXPECT_EQ(dump(cf), "[a]y=20;[b]z=3;");
}

TEST_F(ConfigFileTest, TableOperations) {
	cf->set_value("s", "k", 1);
	cf->set_value("s", "j", 2);
	cf->set_value("s", "k", 3); // Replacing keeps the position.
	EXPECT_EQ(dump(cf), "[s]k=3;j=2;");
	EXPECT_TRUE(cf->has_section("s"));
	EXPECT_TRUE(cf->has_section_key("s", "j"));
	EXPECT_FALSE(cf->has_section_key("s", "x"));
	EXPECT_FALSE(cf->has_section_key("x", "j"));
	EXPECT_EQ(int(cf->get_value("s", "x", 7)), 7);

	ErrorCapture ec;
	cf->erase_section_key("s", "k");
	EXPECT_EQ(dump(cf), "[s]j=2;");
	cf->erase_section_key("s", "j");
	EXPECT_FALSE(cf->has_section("s"));

	cf->set_value("t", "a", 1);
	cf->set_value("u", "b", 1);
	cf->erase_section("t");
	EXPECT_EQ(dump(cf), "[u]b=1;");
	EXPECT_TRUE(ec.empty());
}

TEST_F(ConfigFileTest, MisuseIsReportedAndChangesNothing) {
	cf->set_value("s", "k", 1);
	struct Case {
		void (*run)(ConfigFile *);
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ [](ConfigFile *c) { EXPECT_EQ(c->get_value("s", "nope").get_type(), Variant::NIL); },
				"Condition \"p_default.get_type() == Variant::NIL\" is true. Returning: Variant()",
				"Couldn't find the given section \"s\" and key \"nope\", and no default was given." },
		{ [](ConfigFile *c) { EXPECT_EQ(c->get_value("x", "k").get_type(), Variant::NIL); },
				"Condition \"p_default.get_type() == Variant::NIL\" is true. Returning: Variant()",
				"Couldn't find the given section \"x\" and key \"k\", and no default was given." },
		{ [](ConfigFile *c) { EXPECT_TRUE(c->get_section_keys("x").is_empty()); },
				"Condition \"!values.has(p_section)\" is true. Returning: keys",
				"Cannot get keys from nonexistent section \"x\"." },
		{ [](ConfigFile *c) { c->erase_section("x"); },
				"Condition \"!values.has(p_section)\" is true.",
				"Cannot erase nonexistent section \"x\"." },
		{ [](ConfigFile *c) { c->erase_section_key("x", "k"); },
				"Condition \"!values.has(p_section)\" is true.",
				"Cannot erase key \"k\" from nonexistent section \"x\"." },
		{ [](ConfigFile *c) { c->erase_section_key("s", "nope"); },
				"Condition \"!values[p_section].has(p_key)\" is true.",
				"Cannot erase nonexistent key \"nope\" from section \"s\"." },
	};
	for (const Case &c : cases) {
		ErrorCapture ec;
		c.run(cf.ptr());
		ASSERT_EQ(ec.count(), 1u) << c.message;
		EXPECT_EQ(ec.last().error, c.error);
		EXPECT_EQ(ec.last().message, c.message);
		EXPECT_EQ(dump(cf), "[s]k=1;");
	}
}

TEST_F(ConfigFileTest, ParseErrorsNameSourceAndLineAndKeepEarlierEntries) {
	struct Case {
		const char *text;
		Error error;
		const char *message;
		const char *kept;
	};
	const Case cases[] = {
		{ "a=1\nb=2\nc=[1,\n", ERR_PARSE_ERROR, "ConfigFile parse error at <string>:3: Expected value, got 'EOF'.", "[]a=1;b=2;" },
		{ "[s]\nx=1\n\n\ny=nonsense\n", ERR_PARSE_ERROR, "ConfigFile parse error at <string>:4: Unexpected identifier 'nonsense'.", "[s]x=1;" },
		// The header reader does not count the line breaks inside a header.
		{ "a=1\n[unterminated\n", ERR_PARSE_ERROR, "ConfigFile parse error at <string>:1: Unexpected EOF while parsing simple tag.", "[]a=1;" },
		{ "a=1\n\"unterminated=2", ERR_PARSE_ERROR, "ConfigFile parse error at <string>:1: Unterminated string.", "[]a=1;" },
		{ "[s]\n\n\nk=Vector2(1, 2, 3)\n", ERR_PARSE_ERROR, "ConfigFile parse error at <string>:3: Expected 2 arguments for constructor.", "" },
		{ "a=\"open string", ERR_PARSE_ERROR, "ConfigFile parse error at <string>:0: Expected value, got 'ERROR'.", "" },
	};
	for (const Case &c : cases) {
		Ref<ConfigFile> p;
		p.instantiate();
		ErrorCapture ec;
		EXPECT_EQ(p->parse(c.text), c.error) << c.text;
		ASSERT_EQ(ec.count(), 1u) << c.text;
		// The whole text is the report's error text; there is no separate message.
		EXPECT_EQ(ec.last().error, c.message) << c.text;
		EXPECT_EQ(ec.last().message, "") << c.text;
		EXPECT_EQ(dump(p), c.kept) << c.text;
	}
}

TEST_F(ConfigFileTest, LoadErrorsNameThePath) {
	put_file("/cfg/bad.cfg", "[s]\nx=1\ny=Vector2(1,\n");
	ErrorCapture ec;
	EXPECT_EQ(cf->load("/cfg/bad.cfg"), ERR_PARSE_ERROR);
	ASSERT_EQ(ec.count(), 1u);
	EXPECT_EQ(ec.last().error, "ConfigFile parse error at /cfg/bad.cfg:3: Expected float in constructor.");
	EXPECT_EQ(dump(cf), "[s]x=1;");

	ec.clear();
	EXPECT_EQ(cf->load("/cfg/missing.cfg"), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(cf->save("/locked/x.cfg"), ERR_FILE_CANT_OPEN);
	EXPECT_EQ(dump(cf), "[s]x=1;");
	EXPECT_TRUE(ec.empty());

	// A write the file refuses is not reported as success.
	EXPECT_EQ(cf->save("/full/x.cfg"), ERR_FILE_CANT_WRITE);
	Ref<ConfigFile> none;
	none.instantiate();
	EXPECT_EQ(none->save("/full/empty.cfg"), OK); // Nothing to write.
}

TEST_F(ConfigFileTest, HostileTextFailsCleanly) {
	std::string deep(100000, '[');
	std::string long_key(200000, 'k');
	const std::string cases[] = {
		"a=" + deep,
		deep,
		long_key,
		long_key + "=1",
		std::string("a=1\n\0b=2", 9),
		"\xff\xfe=\xc3",
		"k=\"\\",
		"[\\",
	};
	// Under the sanitizers: no crash, over-read or stack exhaustion, whatever the input.
	for (const std::string &t : cases) {
		Ref<ConfigFile> p;
		p.instantiate();
		ErrorCapture ec;
		p->parse(String::utf8(t.data(), (int)t.size()));
		put_file("/cfg/hostile.cfg", t);
		p->load("/cfg/hostile.cfg");
	}

	ErrorCapture ec;
	EXPECT_EQ(cf->parse(String::utf8(cases[0].c_str())), ERR_PARSE_ERROR);
	ASSERT_EQ(ec.count(), 1u);
	EXPECT_EQ(ec.last().error, "ConfigFile parse error at <string>:0: Value nested too deeply (more than 256 levels).");
	EXPECT_EQ(cf->parse(String::utf8((long_key + "=1").c_str())), OK);
	EXPECT_EQ(int(cf->get_value("", String::utf8(long_key.c_str()))), 1);
}

TEST_F(ConfigFileTest, EncryptedRoundTrips) {
	fill_sample();
	const std::string expected = dump(cf);

	ASSERT_EQ(cf->save_encrypted("/cfg/key.cfg", key_of(32)), OK);
	EXPECT_EQ(file_text("/cfg/key.cfg").substr(0, 4), "ZVEC");
	EXPECT_EQ(file_text("/cfg/key.cfg").find("containers"), std::string::npos);
	Ref<ConfigFile> back;
	back.instantiate();
	ASSERT_EQ(back->load_encrypted("/cfg/key.cfg", key_of(32)), OK);
	EXPECT_EQ(dump(back), expected);

	ASSERT_EQ(cf->save_encrypted_pass("/cfg/pass.cfg", "secret"), OK);
	EXPECT_EQ(file_text("/cfg/pass.cfg").substr(0, 4), "ZVEC");
	back->clear();
	ASSERT_EQ(back->load_encrypted_pass("/cfg/pass.cfg", "secret"), OK);
	EXPECT_EQ(dump(back), expected);
}

TEST_F(ConfigFileTest, EncryptedFailuresLeaveContentAlone) {
	cf->set_value("s", "k", 1);
	ASSERT_EQ(cf->save_encrypted_pass("/cfg/pass.cfg", "secret"), OK);
	put_file("/cfg/plain.cfg", "k=1\n");

	Ref<ConfigFile> r;
	r.instantiate();
	r->set_value("mine", "v", 9);
	struct Case {
		Error (*run)(ConfigFile *);
		Error error;
		const char *report;
	};
	const Case cases[] = {
		{ [](ConfigFile *c) { return c->load_encrypted("/cfg/pass.cfg", key_of(31)); }, ERR_INVALID_PARAMETER,
				"Condition \"p_key.size() != 32\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ [](ConfigFile *c) { return c->load_encrypted_pass("/cfg/pass.cfg", "wrong"); }, ERR_FILE_CORRUPT, "" },
		{ [](ConfigFile *c) { return c->load_encrypted_pass("/cfg/plain.cfg", "secret"); }, ERR_FILE_UNRECOGNIZED,
				"Condition \"magic != ENCRYPTED_HEADER_MAGIC\" is true. Returning: ERR_FILE_UNRECOGNIZED" },
		{ [](ConfigFile *c) { return c->load_encrypted("/cfg/none.cfg", key_of(32)); }, ERR_FILE_NOT_FOUND, nullptr },
	};
	for (const Case &c : cases) {
		ErrorCapture ec;
		EXPECT_EQ(c.run(r.ptr()), c.error);
		if (c.report == nullptr) {
			EXPECT_TRUE(ec.empty());
		} else if (*c.report) {
			ASSERT_FALSE(ec.empty());
			EXPECT_EQ(ec.last().error, c.report);
		} else {
			EXPECT_FALSE(ec.empty());
		}
		EXPECT_EQ(dump(r), "[mine]v=9;");
	}
}

TEST_F(ConfigFileTest, BadKeyDoesNotDestroyTheSavedFile) {
	cf->set_value("s", "k", 1);
	ASSERT_EQ(cf->save("/cfg/keep.cfg"), OK);
	ErrorCapture ec;
	EXPECT_EQ(cf->save_encrypted("/cfg/keep.cfg", key_of(16)), ERR_INVALID_PARAMETER);
	ASSERT_EQ(ec.count(), 1u);
	EXPECT_EQ(ec.last().error, "Condition \"p_key.size() != 32\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(file_text("/cfg/keep.cfg"), "[s]\n\nk=1\n");
}

TEST_F(ConfigFileTest, ScriptRegistration) {
	struct Case {
		const char *name;
		int arguments;
		int defaults;
	};
	const Case cases[] = {
		{ "set_value", 3, 0 }, { "get_value", 3, 1 }, { "has_section", 1, 0 }, { "has_section_key", 2, 0 },
		{ "get_sections", 0, 0 }, { "get_section_keys", 1, 0 }, { "erase_section", 1, 0 }, { "erase_section_key", 2, 0 },
		{ "load", 1, 0 }, { "parse", 1, 0 }, { "save", 1, 0 }, { "encode_to_text", 0, 0 },
		{ "load_encrypted", 2, 0 }, { "load_encrypted_pass", 2, 0 }, { "save_encrypted", 2, 0 },
		{ "save_encrypted_pass", 2, 0 }, { "clear", 0, 0 }
	};
	for (const Case &c : cases) {
		MethodBind *bind = ClassDB::get_method("ConfigFile", c.name);
		ASSERT_NE(bind, nullptr) << c.name;
		EXPECT_EQ(bind->get_argument_count(), c.arguments) << c.name;
		EXPECT_EQ(bind->get_default_argument_count(), c.defaults) << c.name;
	}

	Callable::CallError ce;
	const Variant args[] = { "sec", "key", 42 };
	const Variant *argp[] = { &args[0], &args[1], &args[2] };
	ClassDB::get_method("ConfigFile", "set_value")->call(cf.ptr(), argp, 3, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	const Variant got = ClassDB::get_method("ConfigFile", "get_value")->call(cf.ptr(), argp, 2, ce);
	EXPECT_EQ(int(got), 42);
}

} // namespace
