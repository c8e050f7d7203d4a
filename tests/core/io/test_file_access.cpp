#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/io/file_access_memory.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

std::string S(const String &p_str) {
	return std::string(p_str.utf8().get_data());
}

Bytes B(const std::string &p_text) {
	return Bytes(p_text.begin(), p_text.end());
}

// A memory handle over a caller-owned block: the base-class algorithms run on it.
Ref<FileAccessMemory> over(Bytes &r_block) {
	Ref<FileAccessMemory> f;
	f.instantiate();
	f->open_block(r_block.data(), r_block.size());
	return f;
}

/* Typed reads and writes */

TEST(FileAccessTyped, Get16HonoursEndianness) {
	Bytes block = { 0x12, 0x34 };
	Ref<FileAccessMemory> f = over(block);
	EXPECT_EQ(f->get_16(), 0x3412);
	f->seek(0);
	f->set_big_endian(true);
	EXPECT_EQ(f->get_16(), 0x1234);
}

TEST(FileAccessTyped, IntegerRoundTripsAndByteOrder) {
	struct Case {
		bool big;
		Bytes expected;
	};
	const Case cases[] = {
		{ false, { 0xAB, 0x02, 0x01, 0x04, 0x03, 0x02, 0x01, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01 } },
		{ true, { 0xAB, 0x01, 0x02, 0x01, 0x02, 0x03, 0x04, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08 } },
	};
	for (const Case &c : cases) {
		Bytes block(15, 0);
		Ref<FileAccessMemory> f = over(block);
		f->set_big_endian(c.big);
		EXPECT_TRUE(f->store_8(0xAB));
		EXPECT_TRUE(f->store_16(0x0102));
		EXPECT_TRUE(f->store_32(0x01020304));
		EXPECT_TRUE(f->store_64(0x0102030405060708ULL));
		EXPECT_EQ(block, c.expected) << "big endian: " << c.big;
		f->seek(0);
		EXPECT_EQ(f->get_8(), 0xAB);
		EXPECT_EQ(f->get_16(), 0x0102);
		EXPECT_EQ(f->get_32(), 0x01020304u);
		EXPECT_EQ(f->get_64(), 0x0102030405060708ULL);
	}
}

TEST(FileAccessTyped, ShortReadLeavesMissingBytesZero) {
	Bytes block = { 0x11, 0x22, 0x33 };
	Ref<FileAccessMemory> f = over(block);
	ErrorCapture capture;
	EXPECT_EQ(f->get_32(), 0x00332211u);
	EXPECT_EQ(f->get_64(), 0u);
}

TEST(FileAccessTyped, StoreHalfTruncates) {
	struct Case {
		float value;
		uint16_t bits;
	};
	const Case cases[] = {
		{ 1.0f, 0x3C00 },
		{ -2.0f, 0xC000 },
		{ -0.000001f, 0x0000 }, // below the smallest normal half: positive zero
		{ -0.0f, 0x0000 },
		{ 70000.0f, 0x7C00 },
		{ -INFINITY, 0xFC00 },
		{ NAN, 0x7FFF },
		{ 65504.0f, 0x7BFF },
		{ 1.0f / 16384.0f, 0x0400 }, // smallest normal half
		{ 1.0f + 1.5f / 1024.0f, 0x3C01 }, // mantissa is cut, not rounded
	};
	for (const Case &c : cases) {
		Bytes block(2, 0xEE);
		Ref<FileAccessMemory> f = over(block);
		EXPECT_TRUE(f->store_half(c.value));
		EXPECT_EQ((uint16_t)(block[0] | (block[1] << 8)), c.bits) << c.value;
	}
}

TEST(FileAccessTyped, GetHalfDecodesEveryClass) {
	struct Case {
		uint16_t bits;
		float value;
	};
	const Case cases[] = {
		{ 0x3C00, 1.0f },
		{ 0xC000, -2.0f },
		{ 0x0001, std::ldexp(1.0f, -24) },
		{ 0x03FF, 1023.0f * std::ldexp(1.0f, -24) },
		{ 0x0400, std::ldexp(1.0f, -14) },
		{ 0x7BFF, 65504.0f },
		{ 0x7C00, INFINITY },
		{ 0xFC00, -INFINITY },
	};
	for (const Case &c : cases) {
		Bytes block = { (uint8_t)(c.bits & 0xff), (uint8_t)(c.bits >> 8) };
		Ref<FileAccessMemory> f = over(block);
		EXPECT_EQ(f->get_half(), c.value) << std::hex << c.bits;
	}

	Bytes zero = { 0x00, 0x80 };
	const float negative_zero = over(zero)->get_half();
	EXPECT_EQ(negative_zero, 0.0f);
	EXPECT_TRUE(std::signbit(negative_zero));

	Bytes nan = { 0x01, 0x7E };
	uint32_t nan_bits;
	const float nan_value = over(nan)->get_half();
	memcpy(&nan_bits, &nan_value, 4);
	EXPECT_TRUE(std::isnan(nan_value));
	EXPECT_EQ(nan_bits, 0x7FC02000u); // payload kept in the top mantissa bits
}

TEST(FileAccessTyped, RealWidthSwitchIsReadOnly) {
	Bytes block(8, 0);
	Ref<FileAccessMemory> f = over(block);
	f->double_reals = true;
	EXPECT_TRUE(f->store_real(1.5f));
	EXPECT_EQ(f->get_position(), 4u); // always a 32-bit float

	const double d = 2.25;
	memcpy(block.data(), &d, 8);
	f->seek(0);
	EXPECT_EQ(f->get_real(), 2.25f);
	EXPECT_EQ(f->get_position(), 8u);

	f->seek(0);
	f->double_reals = false;
	const float fl = -3.5f;
	memcpy(block.data(), &fl, 4);
	EXPECT_EQ(f->get_real(), -3.5f);
	EXPECT_EQ(f->get_position(), 4u);
}

/* Byte blocks */

TEST(FileAccessBuffer, ArrayFormErrorsAndShortReads) {
	Bytes block = B("hello");
	Ref<FileAccessMemory> f = over(block);
	{
		ErrorCapture capture;
		EXPECT_TRUE(f->get_buffer(-1).is_empty());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, "Length of buffer cannot be smaller than 0.");
	}
	EXPECT_TRUE(f->get_buffer(0).is_empty());
	ErrorCapture capture;
	const Vector<uint8_t> got = f->get_buffer(10);
	ASSERT_EQ(got.size(), 5);
	EXPECT_EQ(memcmp(got.ptr(), "hello", 5), 0);
	EXPECT_TRUE(f->store_buffer(Vector<uint8_t>()));
}

/* Strings */

/* Values */

TEST(FileAccessValues, StoredValuesReadBackAfterTheirLength) {
	Bytes block(64, 0xee);
	Ref<FileAccessMemory> f = over(block);
	Array value;
	value.push_back(7);
	value.push_back("text");
	ASSERT_TRUE(f->store_var(value));
	ASSERT_TRUE(f->store_var(Vector2(1, 2)));
	const uint64_t end = f->get_position();
	// The length, then the value in the binary value form: the array's type and count,
	// the integer's type and value, the string's type, length and characters.
	EXPECT_EQ(uint32_t(block[0] | block[1] << 8 | block[2] << 16 | block[3] << 24), (4 + 4) + (4 + 4) + (4 + 4 + 4));
	f->seek(0);
	EXPECT_EQ(f->get_var(), Variant(value));
	EXPECT_EQ(f->get_var(), Variant(Vector2(1, 2)));
	EXPECT_EQ(f->get_position(), end);
}

TEST(FileAccessValues, DamagedValuesReadAsNil) {
	const struct {
		const char *name;
		Bytes bytes;
		const char *report;
	} cases[] = {
		{ "length past the end", { 100, 0, 0, 0, 2, 0, 0, 0 }, "Condition \"(uint32_t)buff.size() != len\" is true. Returning: Variant()" },
		{ "huge length", { 0xff, 0xff, 0xff, 0xff, 2, 0, 0, 0 }, "Condition \"(uint32_t)buff.size() != len\" is true. Returning: Variant()" },
		{ "unknown type", { 4, 0, 0, 0, 0xff, 0, 0, 0 }, "Error when trying to encode Variant." },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Bytes block = c.bytes;
		Ref<FileAccessMemory> f = over(block);
		ErrorCapture capture;
		EXPECT_EQ(f->get_var().get_type(), Variant::NIL);
		ASSERT_FALSE(capture.empty());
		EXPECT_TRUE(capture.last().error == c.report || capture.last().message == c.report) << capture.last().error.c_str();
	}
	// No room for the value: the store reports failure.
	Bytes small(6, 0);
	Ref<FileAccessMemory> f = over(small);
	ErrorCapture capture;
	EXPECT_FALSE(f->store_var(String("longer than the block")));
}

TEST(FileAccessText, GetLineSplitsOnLineFeedAndNul) {
	struct Case {
		std::string content;
		std::vector<std::string> lines;
	};
	const Case cases[] = {
		{ std::string("ab\r\ncd"), { "ab", "cd" } },
		{ std::string("a\rb"), { "ab" } },
		{ std::string("x\0y", 3), { "x", "y" } },
		{ std::string("\n\nz\n"), { "", "", "z" } },
		{ std::string("h\xc3\xa9llo\n\xe2\x82\xac"), { "h\xc3\xa9llo", "\xe2\x82\xac" } },
	};
	for (const Case &c : cases) {
		Bytes block = B(c.content);
		Ref<FileAccessMemory> f = over(block);
		for (const std::string &expected : c.lines) {
			EXPECT_EQ(S(f->get_line()), expected);
		}
		EXPECT_TRUE(f->eof_reached());
	}
}

TEST(FileAccessText, GetLineLongerThanInlineBuffer) {
	std::string big;
	for (int i = 0; i < 3000; i++) {
		big += (char)('a' + i % 26);
	}
	Bytes block = B(big + "\r\nnext");
	Ref<FileAccessMemory> f = over(block);
	EXPECT_EQ(S(f->get_line()), big);
	EXPECT_EQ(S(f->get_line()), "next");
}

TEST(FileAccessText, ReadToken) {
	Bytes block = B("  hello\t\x01world\n\n  ");
	Ref<FileAccessMemory> f = over(block);
	EXPECT_EQ(S(f->read_token()), "hello");
	EXPECT_EQ(S(f->read_token()), "world");
	EXPECT_EQ(S(f->read_token()), "");
}

TEST(FileAccessText, PascalStrings) {
	Bytes block(32, 0);
	Ref<FileAccessMemory> f = over(block);
	EXPECT_TRUE(f->store_pascal_string(String::utf8("h\xc3\xa9!")));
	EXPECT_EQ(f->get_position(), 8u);
	EXPECT_EQ(block[0], 4);
	f->seek(0);
	EXPECT_EQ(S(f->get_pascal_string()), "h\xc3\xa9!");

	// A count beyond the end gives what is there, never stale memory.
	Bytes truncated = { 100, 0, 0, 0, 'a', 'b', 'c' };
	Ref<FileAccessMemory> t = over(truncated);
	ErrorCapture capture;
	EXPECT_EQ(S(t->get_pascal_string()), "abc");
}

TEST(FileAccessText, StoreStringAndLine) {
	Bytes block(8, '.');
	Ref<FileAccessMemory> f = over(block);
	EXPECT_TRUE(f->store_string(""));
	EXPECT_EQ(f->get_position(), 0u);
	EXPECT_TRUE(f->store_line("ab"));
	EXPECT_TRUE(f->store_string(String::utf8("\xc3\xa9")));
	EXPECT_EQ(std::string(block.begin(), block.begin() + 5), "ab\n\xc3\xa9");
}

TEST(FileAccessText, Utf8StringOnlyFromStart) {
	Bytes block = B("a\r\nb");
	Ref<FileAccessMemory> f = over(block);
	EXPECT_EQ(S(f->get_as_utf8_string(true)), "a\nb");
	f->seek(1);
	{
		ErrorCapture capture;
		EXPECT_EQ(S(f->get_as_utf8_string()), "");
		bool found = false;
		for (const CapturedError &e : capture.errors) {
			found = found || e.error == "Condition \"r != len\" is true. Returning: String()";
		}
		EXPECT_TRUE(found);
	}
	f->seek(2);
	EXPECT_EQ(S(f->get_as_text()), "a\r\nb");
	EXPECT_EQ(f->get_position(), 2u);
}

/* CSV */

TEST(FileAccessCsv, QuotedFieldSpansLines) {
	Bytes block = B("a,\"b\nc\",d\nnext");
	Ref<FileAccessMemory> f = over(block);
	const Vector<String> fields = f->get_csv_line();
	ASSERT_EQ(fields.size(), 3);
	EXPECT_EQ(S(fields[0]), "a");
	EXPECT_EQ(S(fields[1]), "b\nc");
	EXPECT_EQ(S(fields[2]), "d");
	const Vector<String> next = f->get_csv_line();
	ASSERT_EQ(next.size(), 1);
	EXPECT_EQ(S(next[0]), "next");
}

TEST(FileAccessCsv, FieldRules) {
	struct Case {
		std::string line;
		std::string delim;
		std::vector<std::string> fields;
	};
	const Case cases[] = {
		{ "\n", ",", { "" } },
		{ "\"say \"\"hi\"\"\",x\n", ",", { "say \"hi\"", "x" } },
		{ "a;b,c;;\n", ";", { "a", "b,c", "", "" } },
		{ "ab\"c;d\"e\n", ";", { "abc;de" } }, // quotes may open and close mid-field
		{ "a,b\r\n", ",", { "a", "b" } },
	};
	for (const Case &c : cases) {
		Bytes block = B(c.line);
		Ref<FileAccessMemory> f = over(block);
		const Vector<String> fields = f->get_csv_line(String::utf8(c.delim.c_str()));
		ASSERT_EQ((size_t)fields.size(), c.fields.size()) << c.line;
		for (size_t i = 0; i < c.fields.size(); i++) {
			EXPECT_EQ(S(fields[i]), c.fields[i]) << c.line;
		}
	}
}

TEST(FileAccessCsv, BadDelimitersAndOpenQuote) {
	Bytes block = B("a,\"b\n");
	Ref<FileAccessMemory> f = over(block);
	struct Case {
		const char *delim;
		const char *message;
	};
	const Case cases[] = {
		{ ";;", "Only single character delimiters are supported to parse CSV lines." },
		{ "", "Only single character delimiters are supported to parse CSV lines." },
		{ "\"", "The double quotation mark character (\") is not supported as a delimiter for CSV lines." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_TRUE(f->get_csv_line(c.delim).is_empty());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, c.message);
	}

	ErrorCapture capture;
	const Vector<String> fields = f->get_csv_line();
	ASSERT_EQ(fields.size(), 2);
	EXPECT_EQ(S(fields[1]), "b");
	bool warned = false;
	for (const CapturedError &e : capture.errors) {
		if (e.error == "Reached end of file before closing '\"' in CSV file ''.") {
			warned = true;
			EXPECT_EQ(e.type, ERR_HANDLER_WARNING);
		}
	}
	EXPECT_TRUE(warned);
}

TEST(FileAccessCsv, StoreQuotesWhereNeeded) {
	Bytes block(64, 0);
	Ref<FileAccessMemory> f = over(block);
	Vector<String> values;
	values.push_back("a,b");
	values.push_back("c\"d");
	values.push_back("e");
	values.push_back("f\ng");
	EXPECT_TRUE(f->store_csv_line(values));
	const std::string expected = "\"a,b\",\"c\"\"d\",e,\"f\ng\"\n";
	EXPECT_EQ(std::string((const char *)block.data(), expected.size()), expected);
	EXPECT_EQ(f->get_position(), expected.size());

	// What is stored reads back as the same fields.
	f->seek(0);
	const Vector<String> back = f->get_csv_line();
	ASSERT_EQ(back.size(), 4);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(S(back[i]), S(values[i]));
	}

	ErrorCapture capture;
	EXPECT_FALSE(f->store_csv_line(values, "ab"));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_delim.length() != 1\" is true. Returning: false");
}

/* Factories and virtual roots */

class FileAccessFactoryTest : public ::testing::Test {
protected:
	FileAccess::CreateFunc saved[FileAccess::ACCESS_MAX] = {};
	bool saved_res_set = false;
	String saved_res;
	String saved_user;

	void SetUp() override {
		for (int i = 0; i < FileAccess::ACCESS_MAX; i++) {
			saved[i] = FileAccess::factory_for((FileAccess::AccessType)i);
			FileAccess::set_factory((FileAccess::AccessType)i, FileAccessMemory::create);
		}
		saved_res_set = FileAccess::has_resource_path();
		saved_res = FileAccess::get_resource_path();
		saved_user = FileAccess::get_user_data_dir();
	}
	void TearDown() override {
		for (int i = 0; i < FileAccess::ACCESS_MAX; i++) {
			FileAccess::set_factory((FileAccess::AccessType)i, saved[i]);
		}
		if (saved_res_set) {
			FileAccess::set_resource_path(saved_res);
		} else {
			FileAccess::clear_resource_path();
		}
		FileAccess::set_user_data_dir(saved_user);
		FileAccessMemory::release_registry();
	}

	static std::string mapped(const char *p_path) {
		Ref<FileAccess> f = FileAccess::create_for_location(p_path);
		return S(f->map_virtual_path(p_path));
	}
};

TEST_F(FileAccessFactoryTest, AccessTypeOfPath) {
	struct Case {
		const char *path;
		FileAccess::AccessType type;
	};
	const Case cases[] = {
		{ "res://a.png", FileAccess::ACCESS_RESOURCES },
		{ "uid://abc", FileAccess::ACCESS_RESOURCES },
		{ "user://s.cfg", FileAccess::ACCESS_USERDATA },
		{ "pipe://p", FileAccess::ACCESS_NAMED_PIPE },
		{ "/tmp/x", FileAccess::ACCESS_FILESYSTEM },
		{ "rel/x", FileAccess::ACCESS_FILESYSTEM },
		{ "RES://a", FileAccess::ACCESS_FILESYSTEM }, // prefixes are case-sensitive
	};
	for (const Case &c : cases) {
		EXPECT_EQ(FileAccess::access_type_for_path(c.path), c.type) << c.path;
		Ref<FileAccess> f = FileAccess::create_for_location(c.path);
		ASSERT_TRUE(f.is_valid());
	}
}

TEST_F(FileAccessFactoryTest, CreateFailures) {
	{
		ErrorCapture capture;
		EXPECT_TRUE(FileAccess::create((FileAccess::AccessType)7).is_null());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_NE(capture.last().error.find("p_access"), std::string::npos);
		EXPECT_NE(capture.last().error.find("ACCESS_MAX"), std::string::npos);
	}
	FileAccess::set_factory(FileAccess::ACCESS_USERDATA, nullptr);
	ErrorCapture capture;
	EXPECT_TRUE(FileAccess::create(FileAccess::ACCESS_USERDATA).is_null());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Parameter \"create_func[p_access]\" is null.");

	Error err = OK;
	EXPECT_TRUE(FileAccess::open("user://x", FileAccess::READ, &err).is_null());
	EXPECT_NE(err, OK);

	capture.clear();
	EXPECT_EQ(FileAccess::get_size("user://x"), -1);
	EXPECT_EQ(FileAccess::set_hidden_attribute("user://x", true), ERR_CANT_CREATE);
	EXPECT_EQ(capture.last().message, "Cannot create FileAccess for path 'user://x'.");
}

TEST_F(FileAccessFactoryTest, MapVirtualRoots) {
	FileAccess::clear_resource_path();
	// Without project settings "res://" is left alone.
	EXPECT_EQ(mapped("res://a/b.png"), "res://a/b.png");

	struct Case {
		const char *resource_path;
		const char *user_dir;
		const char *path;
		const char *expected;
	};
	const Case cases[] = {
		{ "", "", "res://a/b.png", "a/b.png" },
		{ "C:/game", "", "res://a/b.png", "C:/game/a/b.png" },
		{ "/game/", "", "res://a/./c/../b.png", "/game/a/b.png" },
		{ "/game", "", "res://a\\b.png", "/game/a/b.png" },
		{ "/game", "", "res://", "/game" },
		{ "/game", "", "uid://abc", "" }, // unknown identifier: no path
		{ "/game", "", "C:\\data\\f.txt", "C:/data/f.txt" },
		{ "/game", "", "user://s.cfg", "s.cfg" },
		{ "/game", "/home/u/data", "user://saves/s.cfg", "/home/u/data/saves/s.cfg" },
		// Content cannot climb out of its root.
		{ "/game", "", "res://../etc/passwd", "" },
		{ "/game", "", "res://a/../../x", "" },
		{ "/game", "/home/u/data", "user://../../x", "" },
		{ "", "", "res://..", "" },
		// A host path is a host path.
		{ "/game", "", "/game/../etc/x", "/game/../etc/x" },
	};
	for (const Case &c : cases) {
		FileAccess::set_resource_path(c.resource_path);
		FileAccess::set_user_data_dir(c.user_dir);
		EXPECT_EQ(mapped(c.path), c.expected) << c.path << " with " << c.resource_path;
	}
}

TEST_F(FileAccessFactoryTest, OpenAndWholeFileThroughFactories) {
	FileAccess::set_resource_path("");
	FileAccessMemory::register_memory_file("data/a.txt", Vector<uint8_t>({ 'h', 'i', '\r', '\n' }));

	Error err = FAILED;
	Ref<FileAccess> f = FileAccess::open("res://data/a.txt", FileAccess::READ, &err);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(S(f->get_line()), "hi");
	EXPECT_TRUE(FileAccess::exists("res://data/a.txt"));
	EXPECT_FALSE(FileAccess::exists("res://data/b.txt"));

	EXPECT_EQ(S(FileAccess::get_file_as_string("res://data/a.txt")), "hi\r\n");
	EXPECT_EQ(FileAccess::get_file_as_bytes("res://data/a.txt").size(), 4);

	{
		ErrorCapture capture;
		err = OK;
		EXPECT_TRUE(FileAccess::get_file_as_bytes("res://missing", &err).is_empty());
		EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
		// Only the kind's own report: the caller asked for the error.
		for (const CapturedError &e : capture.errors) {
			EXPECT_EQ(e.message.find("Can't open file from path"), std::string::npos);
		}
	}
	{
		ErrorCapture capture;
		EXPECT_TRUE(FileAccess::get_file_as_bytes("res://missing").is_empty());
		EXPECT_EQ(capture.last().message, "Can't open file from path 'res://missing'.");
	}
	{
		// The string form passes a slot of its own to the bytes form: one report of its own.
		ErrorCapture capture;
		EXPECT_TRUE(FileAccess::get_file_as_string("res://missing").is_empty());
		EXPECT_FALSE(capture.has("Can't open file from path"));
		EXPECT_EQ(capture.last().message, "Can't get file as string from path 'res://missing'.");
	}
}

TEST_F(FileAccessFactoryTest, Digests) {
	FileAccess::set_resource_path("");
	FileAccessMemory::register_memory_file("empty", Vector<uint8_t>());
	FileAccessMemory::register_memory_file("abc", Vector<uint8_t>({ 'a', 'b', 'c' }));

	ErrorCapture capture;
	EXPECT_EQ(S(FileAccess::get_md5("res://missing")), "");
	EXPECT_EQ(S(FileAccess::get_sha256("res://missing")), "");
	EXPECT_EQ(S(FileAccess::get_md5("res://empty")), "d41d8cd98f00b204e9800998ecf8427e");
	EXPECT_EQ(S(FileAccess::get_md5("res://abc")), "900150983cd24fb0d6963f7d28e17f72");
	EXPECT_EQ(S(FileAccess::get_sha256("res://abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

	capture.clear();
	Vector<String> paths;
	paths.push_back("res://abc");
	paths.push_back("res://missing");
	paths.push_back("res://abc");
	// MD5 of "abcabc"; the missing file is reported and skipped.
	EXPECT_EQ(S(FileAccess::get_multiple_md5(paths)), "440ac85892ca43ad26d44c7ad9d47d3e");
	bool reported = false;
	for (const CapturedError &e : capture.errors) {
		reported = reported || e.error == "Condition \"f.is_null()\" is true. Continuing.";
	}
	EXPECT_TRUE(reported);
}

TEST(FileAccessRegistration, Constants) {
	Ref<FileAccessMemory> f;
	f.instantiate();
	struct Case {
		const char *name;
		int64_t value;
	};
	const Case cases[] = {
		{ "READ", 1 },
		{ "WRITE", 2 },
		{ "READ_WRITE", 3 },
		{ "WRITE_READ", 7 },
		{ "COMPRESSION_BROTLI", 4 },
		{ "UNIX_READ_OWNER", 256 },
		{ "UNIX_SET_USER_ID", 2048 },
		{ "UNIX_EXECUTE_OTHER", 1 },
	};
	for (const Case &c : cases) {
		bool ok = false;
		EXPECT_EQ(ClassDB::get_integer_constant("FileAccess", c.name, &ok), c.value) << c.name;
		EXPECT_TRUE(ok) << c.name;
	}
	EXPECT_FALSE(ClassDB::has_integer_constant("FileAccess", "BYPASS_PACKS"));
}

TEST(FileAccessRegistration, MethodsAndDefaults) {
	Ref<FileAccessMemory> f;
	f.instantiate();
	struct Case {
		const char *name;
		int arguments;
		int defaults;
	};
	const Case cases[] = {
		{ "open", 2, 0 },
		{ "open_encrypted", 4, 1 },
		{ "open_encrypted_with_pass", 3, 0 },
		{ "get_open_error", 0, 0 },
		{ "create_temp", 4, 3 },
		{ "get_file_as_bytes", 1, 0 },
		{ "seek_end", 1, 1 },
		{ "get_buffer", 1, 0 },
		{ "get_csv_line", 1, 1 },
		{ "get_as_text", 1, 1 },
		{ "store_buffer", 1, 0 },
		{ "store_csv_line", 2, 1 },
		{ "get_pascal_string", 0, 0 },
		{ "get_var", 1, 1 },
		{ "store_var", 2, 1 },
		{ "set_read_only_attribute", 2, 0 },
		{ "file_exists", 1, 0 },
	};
	for (const Case &c : cases) {
		MethodBind *bind = ClassDB::get_method("FileAccess", c.name);
		ASSERT_NE(bind, nullptr) << c.name;
		EXPECT_EQ(bind->get_argument_count(), c.arguments) << c.name;
		EXPECT_EQ(bind->get_default_argument_count(), c.defaults) << c.name;
	}
	EXPECT_TRUE(ClassDB::get_method("FileAccess", "open")->is_static());
	EXPECT_FALSE(ClassDB::get_method("FileAccess", "get_line")->is_static());
	EXPECT_TRUE(ClassDB::has_property("FileAccess", "big_endian"));

	// Bound calls reach the handle.
	uint8_t block[2] = { 0x12, 0x34 };
	f->open_block(block, 2);
	Callable::CallError ce;
	const Variant result = ClassDB::get_method("FileAccess", "get_16")->call(f.ptr(), nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ((int64_t)result, 0x3412);
}

} // namespace
