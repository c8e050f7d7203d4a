#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/templates/list.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "core/variant/variant_call.h"
#include "core/variant/variant_internal.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

std::string u8(const String &p_str) {
	const CharString cs = p_str.utf8();
	return std::string(cs.get_data(), cs.length());
}

std::string describe(const Variant &p_value) {
	return std::string(u8(Variant::get_type_name(p_value.get_type()))) + "(" + u8(p_value.stringify()) + ")";
}

constexpr Variant::Type S = Variant::STRING;
constexpr Variant::Type I = Variant::INT;
constexpr Variant::Type B = Variant::BOOL;
constexpr Variant::Type F = Variant::FLOAT;
constexpr Variant::Type N = Variant::NIL;
constexpr Variant::Type PSA = Variant::PACKED_STRING_ARRAY;
constexpr Variant::Type PBA = Variant::PACKED_BYTE_ARRAY;
constexpr Variant::Type PF64 = Variant::PACKED_FLOAT64_ARRAY;

struct Signature {
	const char *name;
	Variant::Type ret;
	std::vector<Variant::Type> args;
	bool is_static = false;
};

// Every String method in the order scripts list them, with its signature.
const std::vector<Signature> &string_signatures() {
	static const std::vector<Signature> rows = {
		{ "casecmp_to", I, { S } },
		{ "nocasecmp_to", I, { S } },
		{ "naturalcasecmp_to", I, { S } },
		{ "naturalnocasecmp_to", I, { S } },
		{ "filecasecmp_to", I, { S } },
		{ "filenocasecmp_to", I, { S } },
		{ "length", I, {} },
		{ "substr", S, { I, I } },
		{ "get_slice", S, { S, I } },
		{ "get_slicec", S, { I, I } },
		{ "get_slice_count", I, { S } },
		{ "find", I, { S, I } },
		{ "findn", I, { S, I } },
		{ "count", I, { S, I, I } },
		{ "countn", I, { S, I, I } },
		{ "rfind", I, { S, I } },
		{ "rfindn", I, { S, I } },
		{ "match", B, { S } },
		{ "matchn", B, { S } },
		{ "begins_with", B, { S } },
		{ "ends_with", B, { S } },
		{ "is_subsequence_of", B, { S } },
		{ "is_subsequence_ofn", B, { S } },
		{ "bigrams", PSA, {} },
		{ "similarity", F, { S } },
		{ "format", S, { N, S } },
		{ "replace", S, { S, S } },
		{ "replacen", S, { S, S } },
		{ "replace_char", S, { I, I } },
		{ "replace_chars", S, { S, I } },
		{ "remove_char", S, { I } },
		{ "remove_chars", S, { S } },
		{ "repeat", S, { I } },
		{ "reverse", S, {} },
		{ "insert", S, { I, S } },
		{ "erase", S, { I, I } },
		{ "capitalize", S, {} },
		{ "to_camel_case", S, {} },
		{ "to_pascal_case", S, {} },
		{ "to_snake_case", S, {} },
		{ "to_kebab_case", S, {} },
		{ "split", PSA, { S, B, I } },
		{ "rsplit", PSA, { S, B, I } },
		{ "split_floats", PF64, { S, B } },
		{ "join", S, { PSA } },
		{ "to_upper", S, {} },
		{ "to_lower", S, {} },
		{ "left", S, { I } },
		{ "right", S, { I } },
		{ "strip_edges", S, { B, B } },
		{ "strip_escapes", S, {} },
		{ "lstrip", S, { S } },
		{ "rstrip", S, { S } },
		{ "get_extension", S, {} },
		{ "get_basename", S, {} },
		{ "path_join", S, { S } },
		{ "unicode_at", I, { I } },
		{ "indent", S, { S } },
		{ "dedent", S, {} },
		{ "hash", I, {} },
		{ "md5_text", S, {} },
		{ "sha1_text", S, {} },
		{ "sha256_text", S, {} },
		{ "md5_buffer", PBA, {} },
		{ "sha1_buffer", PBA, {} },
		{ "sha256_buffer", PBA, {} },
		{ "is_empty", B, {} },
		{ "contains", B, { S } },
		{ "containsn", B, { S } },
		{ "is_absolute_path", B, {} },
		{ "is_relative_path", B, {} },
		{ "simplify_path", S, {} },
		{ "get_base_dir", S, {} },
		{ "get_file", S, {} },
		{ "xml_escape", S, { B } },
		{ "xml_unescape", S, {} },
		{ "uri_encode", S, {} },
		{ "uri_decode", S, {} },
		{ "uri_file_decode", S, {} },
		{ "c_escape", S, {} },
		{ "c_unescape", S, {} },
		{ "json_escape", S, {} },
		{ "validate_node_name", S, {} },
		{ "validate_filename", S, {} },
		{ "is_valid_ascii_identifier", B, {} },
		{ "is_valid_unicode_identifier", B, {} },
		{ "is_valid_identifier", B, {} },
		{ "is_valid_int", B, {} },
		{ "is_valid_float", B, {} },
		{ "is_valid_hex_number", B, { B } },
		{ "is_valid_html_color", B, {} },
		{ "is_valid_ip_address", B, {} },
		{ "is_valid_filename", B, {} },
		{ "to_int", I, {} },
		{ "to_float", F, {} },
		{ "hex_to_int", I, {} },
		{ "bin_to_int", I, {} },
		{ "lpad", S, { I, S } },
		{ "rpad", S, { I, S } },
		{ "pad_decimals", S, { I } },
		{ "pad_zeros", S, { I } },
		{ "trim_prefix", S, { S } },
		{ "trim_suffix", S, { S } },
		{ "to_ascii_buffer", PBA, {} },
		{ "to_utf8_buffer", PBA, {} },
		{ "to_utf16_buffer", PBA, {} },
		{ "to_utf32_buffer", PBA, {} },
		{ "to_wchar_buffer", PBA, {} },
		{ "to_multibyte_char_buffer", PBA, { S } },
		{ "hex_decode", PBA, {} },
		{ "num_scientific", S, { F }, true },
		{ "num", S, { F, I }, true },
		{ "num_int64", S, { I, I, B }, true },
		{ "num_uint64", S, { I, I, B }, true },
		{ "chr", S, { I }, true },
		{ "humanize_size", S, { I }, true },
	};
	return rows;
}

// The methods StringName shares with String: all but the statics and String's hash.
bool shared_with_string_name(const Signature &p_sig) {
	return !p_sig.is_static && std::string(p_sig.name) != "hash";
}

struct Defaults {
	const char *name;
	std::vector<Variant> values;
};

const std::vector<Defaults> &string_defaults() {
	static const std::vector<Defaults> rows = {
		{ "substr", { Variant(int64_t(-1)) } },
		{ "find", { Variant(int64_t(0)) } },
		{ "findn", { Variant(int64_t(0)) } },
		{ "count", { Variant(int64_t(0)), Variant(int64_t(0)) } },
		{ "countn", { Variant(int64_t(0)), Variant(int64_t(0)) } },
		{ "rfind", { Variant(int64_t(-1)) } },
		{ "rfindn", { Variant(int64_t(-1)) } },
		{ "format", { Variant(String("{_}")) } },
		{ "erase", { Variant(int64_t(1)) } },
		{ "split", { Variant(String()), Variant(true), Variant(int64_t(0)) } },
		{ "rsplit", { Variant(String()), Variant(true), Variant(int64_t(0)) } },
		{ "split_floats", { Variant(true) } },
		{ "strip_edges", { Variant(true), Variant(true) } },
		{ "xml_escape", { Variant(false) } },
		{ "is_valid_hex_number", { Variant(false) } },
		{ "lpad", { Variant(String(" ")) } },
		{ "rpad", { Variant(String(" ")) } },
		{ "to_multibyte_char_buffer", { Variant(String()) } },
		{ "num", { Variant(int64_t(-1)) } },
		{ "num_int64", { Variant(int64_t(10)), Variant(false) } },
		{ "num_uint64", { Variant(int64_t(10)), Variant(false) } },
	};
	return rows;
}

std::vector<std::string> method_list(Variant::Type p_type) {
	List<StringName> names;
	Variant::get_builtin_method_list(p_type, &names);
	std::vector<std::string> ret;
	for (const StringName &name : names) {
		ret.push_back(u8(name));
	}
	return ret;
}

std::vector<std::string> expected_string_list() {
	std::vector<std::string> ret;
	for (const Signature &sig : string_signatures()) {
		ret.push_back(sig.name);
	}
	return ret;
}

std::vector<std::string> expected_string_name_list() {
	std::vector<std::string> ret;
	for (const Signature &sig : string_signatures()) {
		if (shared_with_string_name(sig)) {
			ret.push_back(sig.name);
		}
	}
	ret.push_back("hash");
	return ret;
}

Variant call_method(const Variant &p_base, const char *p_method, const std::vector<Variant> &p_args, Callable::CallError &r_error) {
	Variant base = p_base;
	std::vector<const Variant *> argptrs;
	for (const Variant &arg : p_args) {
		argptrs.push_back(&arg);
	}
	Variant ret;
	r_error = Callable::CallError();
	base.callp(StringName(p_method), argptrs.empty() ? nullptr : argptrs.data(), int(argptrs.size()), ret, r_error);
	return ret;
}

Variant call_method(const Variant &p_base, const char *p_method, const std::vector<Variant> &p_args) {
	Callable::CallError ce;
	const Variant ret = call_method(p_base, p_method, p_args, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
	return ret;
}

Variant call_static_method(const char *p_method, const std::vector<Variant> &p_args) {
	std::vector<const Variant *> argptrs;
	for (const Variant &arg : p_args) {
		argptrs.push_back(&arg);
	}
	Variant ret;
	Callable::CallError ce;
	Variant::call_static(Variant::STRING, StringName(p_method), argptrs.empty() ? nullptr : argptrs.data(), int(argptrs.size()), ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
	return ret;
}

void expect_same(const Variant &p_got, const Variant &p_expected, const std::string &p_what) {
	EXPECT_EQ(p_got.get_type(), p_expected.get_type()) << p_what << ": got " << describe(p_got) << ", expected " << describe(p_expected);
	EXPECT_TRUE(p_got == p_expected) << p_what << ": got " << describe(p_got) << ", expected " << describe(p_expected);
}

PackedStringArray psa(std::initializer_list<const char *> p_items) {
	PackedStringArray ret;
	for (const char *item : p_items) {
		ret.push_back(String::utf8(item));
	}
	return ret;
}

PackedByteArray pba(std::initializer_list<uint8_t> p_items) {
	PackedByteArray ret;
	for (uint8_t item : p_items) {
		ret.push_back(item);
	}
	return ret;
}

Array arr(std::initializer_list<Variant> p_items) {
	Array ret;
	for (const Variant &item : p_items) {
		ret.push_back(item);
	}
	return ret;
}

// Records the texts printed as errors while alive (Unicode decoding reports go there).
class PrintCapture {
	PrintHandlerList handler;

	static void _print(void *p_userdata, const String &p_string, bool p_error, bool p_rich) {
		(void)p_rich;
		if (p_error) {
			static_cast<PrintCapture *>(p_userdata)->errors.push_back(u8(p_string));
		}
	}

public:
	std::vector<std::string> errors;

	PrintCapture() {
		handler.printfunc = _print;
		handler.userdata = this;
		add_print_handler(&handler);
	}
	~PrintCapture() { remove_print_handler(&handler); }

	PrintCapture(const PrintCapture &) = delete;
	PrintCapture &operator=(const PrintCapture &) = delete;
};

/* The method lists */

TEST(VariantCallString, MethodCountsAndOrder) {
	EXPECT_EQ(Variant::get_builtin_method_count(Variant::STRING), 116);
	EXPECT_EQ(Variant::get_builtin_method_count(Variant::STRING_NAME), 110);
	EXPECT_EQ(method_list(Variant::STRING), expected_string_list());
	EXPECT_EQ(method_list(Variant::STRING_NAME), expected_string_name_list());

	// String lists hash between dedent and md5_text; StringName lists it last.
	const std::vector<std::string> string_list = method_list(Variant::STRING);
	ASSERT_EQ(string_list.size(), 116u);
	EXPECT_EQ(string_list[58], "dedent");
	EXPECT_EQ(string_list[59], "hash");
	EXPECT_EQ(string_list[60], "md5_text");
	EXPECT_EQ(method_list(Variant::STRING_NAME).back(), "hash");
}

TEST(VariantCallString, SignaturesAndFlags) {
	for (const Signature &sig : string_signatures()) {
		const StringName name(sig.name);
		SCOPED_TRACE(sig.name);
		ASSERT_TRUE(Variant::has_builtin_method(Variant::STRING, name));
		EXPECT_TRUE(Variant::has_builtin_method_return_value(Variant::STRING, name));
		EXPECT_EQ(Variant::get_builtin_method_return_type(Variant::STRING, name), sig.ret);
		EXPECT_FALSE(Variant::is_builtin_method_vararg(Variant::STRING, name));
		EXPECT_EQ(Variant::is_builtin_method_static(Variant::STRING, name), sig.is_static);
		EXPECT_EQ(Variant::is_builtin_method_const(Variant::STRING, name), !sig.is_static);
		ASSERT_EQ(Variant::get_builtin_method_argument_count(Variant::STRING, name), int(sig.args.size()));
		for (int i = 0; i < int(sig.args.size()); i++) {
			EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, name, i), sig.args[i]) << "argument " << i;
			EXPECT_EQ(u8(Variant::get_builtin_method_argument_name(Variant::STRING, name, i)), "arg" + std::to_string(i + 1));
		}

		EXPECT_EQ(Variant::has_builtin_method(Variant::STRING_NAME, name), shared_with_string_name(sig) || std::string(sig.name) == "hash");
		if (!shared_with_string_name(sig)) {
			continue;
		}
		// The twin has the same signature, flags and defaults, hence the same hash.
		EXPECT_TRUE(Variant::has_builtin_method_return_value(Variant::STRING_NAME, name));
		EXPECT_EQ(Variant::get_builtin_method_return_type(Variant::STRING_NAME, name), sig.ret);
		EXPECT_FALSE(Variant::is_builtin_method_vararg(Variant::STRING_NAME, name));
		EXPECT_FALSE(Variant::is_builtin_method_static(Variant::STRING_NAME, name));
		EXPECT_TRUE(Variant::is_builtin_method_const(Variant::STRING_NAME, name));
		ASSERT_EQ(Variant::get_builtin_method_argument_count(Variant::STRING_NAME, name), int(sig.args.size()));
		for (int i = 0; i < int(sig.args.size()); i++) {
			EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING_NAME, name, i), sig.args[i]) << "argument " << i;
			EXPECT_EQ(u8(Variant::get_builtin_method_argument_name(Variant::STRING_NAME, name, i)), "arg" + std::to_string(i + 1));
		}
		EXPECT_EQ(Variant::get_builtin_method_hash(Variant::STRING_NAME, name), Variant::get_builtin_method_hash(Variant::STRING, name));
		EXPECT_EQ(Variant::get_builtin_method_default_arguments(Variant::STRING_NAME, name), Variant::get_builtin_method_default_arguments(Variant::STRING, name));
	}

	// StringName's own hash.
	const StringName hash_name("hash");
	EXPECT_TRUE(Variant::has_builtin_method_return_value(Variant::STRING_NAME, hash_name));
	EXPECT_EQ(Variant::get_builtin_method_return_type(Variant::STRING_NAME, hash_name), Variant::INT);
	EXPECT_EQ(Variant::get_builtin_method_argument_count(Variant::STRING_NAME, hash_name), 0);
	EXPECT_TRUE(Variant::is_builtin_method_const(Variant::STRING_NAME, hash_name));
	EXPECT_FALSE(Variant::is_builtin_method_static(Variant::STRING_NAME, hash_name));
}

TEST(VariantCallString, DefaultValues) {
	int with_defaults = 0;
	for (const Signature &sig : string_signatures()) {
		SCOPED_TRACE(sig.name);
		const Vector<Variant> got = Variant::get_builtin_method_default_arguments(Variant::STRING, StringName(sig.name));
		const Defaults *expected = nullptr;
		for (const Defaults &d : string_defaults()) {
			if (std::string(d.name) == sig.name) {
				expected = &d;
			}
		}
		if (!expected) {
			EXPECT_TRUE(got.is_empty());
			continue;
		}
		with_defaults++;
		ASSERT_EQ(got.size(), int64_t(expected->values.size()));
		for (int i = 0; i < got.size(); i++) {
			expect_same(got[i], expected->values[i], "default " + std::to_string(i));
		}
	}
	EXPECT_EQ(with_defaults, 21);

	int name_with_defaults = 0;
	for (const std::string &name : method_list(Variant::STRING_NAME)) {
		if (!Variant::get_builtin_method_default_arguments(Variant::STRING_NAME, StringName(name.c_str())).is_empty()) {
			name_with_defaults++;
		}
	}
	EXPECT_EQ(name_with_defaults, 18);
}

/* Calls */

struct CallCase {
	const char *method;
	const char *base; // UTF-8
	std::vector<Variant> args;
	Variant expected;
};

// Each case runs on a String and on a StringName of the same text: both must give the
// same value of the same type.
TEST(VariantCallString, CallsOnStringAndStringName) {
	const std::vector<CallCase> cases = {
		{ "casecmp_to", "a", { "b" }, int64_t(-1) },
		{ "casecmp_to", "b", { "a" }, int64_t(1) },
		{ "nocasecmp_to", "A", { "a" }, int64_t(0) },
		{ "naturalnocasecmp_to", "file10", { "FILE9" }, int64_t(1) },
		{ "length", "h\xc3\xa9llo", {}, int64_t(5) },
		{ "length", "", {}, int64_t(0) },
		{ "substr", "abcdef", { int64_t(2) }, "cdef" },
		{ "substr", "abcdef", { int64_t(1), int64_t(2) }, "bc" },
		// Positions and counts are the low 32 bits of the int.
		{ "substr", "abcdef", { (int64_t(1) << 32) + 2 }, "cdef" },
		{ "get_slice", "a,b,c", { ",", int64_t(2) }, "c" },
		{ "get_slicec", "a,b,c", { int64_t(','), int64_t(1) }, "b" },
		{ "get_slice_count", "a,b,c", { "," }, int64_t(3) },
		{ "find", "abcabc", { "c" }, int64_t(2) },
		{ "find", "abcabc", { "c", int64_t(3) }, int64_t(5) },
		{ "find", "abc", { "z" }, int64_t(-1) },
		{ "findn", "abcABC", { "C", int64_t(3) }, int64_t(5) },
		{ "count", "abcabc", { "bc" }, int64_t(2) },
		{ "count", "abcabc", { "bc", int64_t(0), int64_t(3) }, int64_t(1) },
		{ "countn", "ABCabc", { "bc" }, int64_t(2) },
		{ "rfind", "abcabc", { "c" }, int64_t(5) },
		{ "rfindn", "abcABC", { "c" }, int64_t(5) },
		{ "match", "hello.txt", { "*.txt" }, true },
		{ "matchn", "HELLO.TXT", { "*.txt" }, true },
		{ "begins_with", "hello", { "he" }, true },
		{ "ends_with", "hello", { "he" }, false },
		{ "is_subsequence_of", "ace", { "abcde" }, true },
		{ "is_subsequence_ofn", "ACE", { "abcde" }, true },
		{ "bigrams", "abc", {}, psa({ "ab", "bc" }) },
		{ "similarity", "abc", { "abc" }, 1.0 },
		{ "format", "{0} and {1}", { arr({ "x", int64_t(2) }) }, "x and 2" },
		{ "format", "$0-$1", { arr({ "a", "b" }), "$_" }, "a-b" },
		{ "replace", "a-b-c", { "-", "+" }, "a+b+c" },
		{ "replacen", "aXbxc", { "x", "+" }, "a+b+c" },
		{ "replace_char", "a-b-c", { int64_t('-'), int64_t('+') }, "a+b+c" },
		{ "replace_chars", "a-b_c", { "-_", int64_t('+') }, "a+b+c" },
		{ "remove_char", "a-b-c", { int64_t('-') }, "abc" },
		{ "remove_chars", "a-b_c", { "-_" }, "abc" },
		{ "repeat", "ab", { int64_t(3) }, "ababab" },
		{ "reverse", "abc", {}, "cba" },
		{ "insert", "ac", { int64_t(1), "b" }, "abc" },
		{ "erase", "abcdef", { int64_t(1) }, "acdef" },
		{ "erase", "abcdef", { int64_t(1), int64_t(3) }, "aef" },
		{ "to_snake_case", "HelloWorld", {}, "hello_world" },
		{ "to_kebab_case", "HelloWorld", {}, "hello-world" },
		{ "split", "abc", {}, psa({ "a", "b", "c" }) },
		{ "split", "", {}, psa({ "" }) },
		{ "split", "a,,b", { ",", false }, psa({ "a", "b" }) },
		{ "split", "a,b,c", { ",", true, int64_t(1) }, psa({ "a", "b,c" }) },
		{ "rsplit", "a,b,c", { ",", true, int64_t(1) }, psa({ "a,b", "c" }) },
		{ "split_floats", "1.5,2", { "," }, PackedFloat64Array({ 1.5, 2.0 }) },
		{ "join", ",", { psa({ "a", "b" }) }, "a,b" },
		{ "to_upper", "abc", {}, "ABC" },
		{ "to_lower", "ABC", {}, "abc" },
		{ "left", "abcdef", { int64_t(2) }, "ab" },
		{ "right", "abcdef", { int64_t(2) }, "ef" },
		{ "strip_edges", "  x  ", {}, "x" },
		{ "strip_edges", "  x  ", { false }, "  x" },
		{ "lstrip", "xxaxx", { "x" }, "axx" },
		{ "rstrip", "xxaxx", { "x" }, "xxa" },
		{ "get_extension", "x.tar.gz", {}, "gz" },
		{ "get_basename", "dir/x.png", {}, "dir/x" },
		{ "path_join", "a", { "b" }, "a/b" },
		{ "unicode_at", "a\xf0\x9f\x98\x80", { int64_t(1) }, int64_t(0x1F600) },
		{ "md5_text", "", {}, "d41d8cd98f00b204e9800998ecf8427e" },
		{ "is_empty", "", {}, true },
		{ "is_empty", "a", {}, false },
		{ "contains", "abc", { "b" }, true },
		{ "contains", "abc", { "B" }, false },
		{ "containsn", "abc", { "B" }, true },
		{ "get_file", "a/b/c.txt", {}, "c.txt" },
		{ "xml_escape", "<'>", {}, "&lt;'&gt;" },
		{ "xml_escape", "<'>", { true }, "&lt;&apos;&gt;" },
		{ "is_valid_identifier", "_a1", {}, true },
		{ "is_valid_identifier", "1a", {}, false },
		{ "is_valid_hex_number", "0x1F", {}, false },
		{ "is_valid_hex_number", "0x1F", { true }, true },
		{ "is_valid_html_color", "#fff", {}, true },
		{ "is_valid_html_color", "#ffg", {}, false },
		{ "to_int", "-42", {}, int64_t(-42) },
		{ "to_float", "2.5", {}, 2.5 },
		{ "hex_to_int", "0xff", {}, int64_t(255) },
		{ "bin_to_int", "0b101", {}, int64_t(5) },
		{ "lpad", "7", { int64_t(3) }, "  7" },
		{ "lpad", "7", { int64_t(3), "0" }, "007" },
		{ "rpad", "7", { int64_t(3) }, "7  " },
		{ "pad_zeros", "7", { int64_t(3) }, "007" },
		{ "trim_prefix", "abc", { "ab" }, "c" },
		{ "trim_suffix", "abc", { "bc" }, "a" },
		{ "to_ascii_buffer", "Az", {}, pba({ 'A', 'z' }) },
		{ "to_utf8_buffer", "\xc3\xa9", {}, pba({ 0xC3, 0xA9 }) },
		{ "to_utf16_buffer", "A", {}, pba({ 0x41, 0x00 }) },
		{ "to_utf32_buffer", "A", {}, pba({ 0x41, 0x00, 0x00, 0x00 }) },
		{ "hex_decode", "0aff", {}, pba({ 0x0A, 0xFF }) },
	};

	for (const CallCase &c : cases) {
		const String text = String::utf8(c.base);
		const std::string what = std::string(c.method) + " on \"" + c.base + "\"";
		expect_same(call_method(Variant(text), c.method, c.args), c.expected, what + " (String)");
		expect_same(call_method(Variant(StringName(text)), c.method, c.args), c.expected, what + " (StringName)");
	}
}

TEST(VariantCallString, IdentifierRulesAgree) {
	const char *texts[] = { "", "a", "_", "1a", "a1", "a b", "\xc3\xa9", "_\xc3\xa9", "abc_DEF_123", "-x" };
	for (const char *text : texts) {
		const Variant base(String::utf8(text));
		expect_same(call_method(base, "is_valid_identifier", {}), call_method(base, "is_valid_ascii_identifier", {}), text);
	}
}

TEST(VariantCallString, HashesAreUnsigned) {
	// djb2 of this text is above 2^31: the int must not come back negative.
	const Variant text(String("Hello, World!"));
	expect_same(call_method(text, "hash", {}), int64_t(2531426958u), "String hash");

	const StringName name("Hello, World!");
	expect_same(call_method(Variant(name), "hash", {}), int64_t(name.hash()), "StringName hash");
	expect_same(call_method(Variant(StringName()), "hash", {}), int64_t(StringName::get_empty_hash()), "empty StringName hash");
}

TEST(VariantCallString, StaticMethods) {
	struct StaticCase {
		const char *method;
		std::vector<Variant> args;
		const char *expected;
	};
	const std::vector<StaticCase> cases = {
		{ "num_int64", { int64_t(255) }, "255" },
		{ "num_int64", { int64_t(255), int64_t(16) }, "ff" },
		{ "num_int64", { int64_t(255), int64_t(16), true }, "FF" },
		{ "num_int64", { int64_t(-255), int64_t(16) }, "-ff" },
		{ "num_int64", { int64_t(INT64_MIN) }, "-9223372036854775808" },
		{ "num_uint64", { int64_t(-1) }, "18446744073709551615" },
		{ "num_uint64", { int64_t(-1), int64_t(16), true }, "FFFFFFFFFFFFFFFF" },
		{ "num_scientific", { 0.1 }, "0.1" },
		{ "num", { 3.25 }, "3.25" },
		{ "num", { 3.14159, int64_t(2) }, "3.14" },
		{ "chr", { int64_t(65) }, "A" },
		{ "chr", { (int64_t(1) << 32) + 65 }, "A" },
		{ "chr", { int64_t(0x1F600) }, "\xf0\x9f\x98\x80" },
		{ "humanize_size", { int64_t(1024) }, "1024 B" },
		{ "humanize_size", { int64_t(1536) }, "1.50 KiB" },
		// All 64 bits of the size count.
		{ "humanize_size", { int64_t(1) << 40 }, "1024 GiB" },
	};
	for (const StaticCase &c : cases) {
		expect_same(call_static_method(c.method, c.args), Variant(String::utf8(c.expected)), c.method);
	}
}

TEST(VariantCallString, StaticMethodErrors) {
	struct BaseCase {
		const char *method;
		int64_t base;
		const char *message;
	};
	const BaseCase cases[] = {
		{ "num_int64", 1, "Cannot convert to base 1, since the value is less than 2." },
		{ "num_int64", 37, "Cannot convert to base 37, since the value is greater than 36." },
		{ "num_uint64", 1, "Cannot convert to base 1, since the value is less than 2." },
		{ "num_uint64", 37, "Cannot convert to base 37, since the value is greater than 36." },
	};
	for (const BaseCase &c : cases) {
		ErrorCapture capture;
		expect_same(call_static_method(c.method, { int64_t(255), c.base }), Variant(String()), c.method);
		ASSERT_EQ(capture.count(), 1u) << c.method;
		EXPECT_EQ(capture.last().message, c.message);
	}

	// No character: reported (printed as an error) and stored as U+FFFD.
	struct BadCharCase {
		int64_t code;
		const char *report; // UTF-8
	};
	const BadCharCase bad_chars[] = {
		{ 0, "Unicode parsing error, some characters were replaced with \xef\xbf\xbd (U+FFFD): Unexpected NUL character" },
		{ 0xD800, "Unicode parsing error, some characters were replaced with \xef\xbf\xbd (U+FFFD): Unpaired surrogate (d800)" },
		{ 0x110000, "Unicode parsing error, some characters were replaced with \xef\xbf\xbd (U+FFFD): Invalid unicode codepoint (110000)" },
		// Only the low 32 bits count: this is the surrogate again.
		{ (int64_t(7) << 32) + 0xDFFF, "Unicode parsing error, some characters were replaced with \xef\xbf\xbd (U+FFFD): Unpaired surrogate (dfff)" },
	};
	for (const BadCharCase &c : bad_chars) {
		PrintCapture printed;
		expect_same(call_static_method("chr", { c.code }), Variant(String::chr(0xFFFD)), "chr of " + std::to_string(c.code));
		ASSERT_EQ(printed.errors.size(), 1u) << c.code;
		EXPECT_EQ(printed.errors[0], c.report);
	}
}

TEST(VariantCallString, CallErrors) {
	Callable::CallError ce;

	// Too few arguments for the defaults to cover: nothing runs.
	call_method(Variant(String("abc")), "replace", { "a" }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 2);

	call_method(Variant(StringName("abc")), "substr", {}, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 2);

	// Extra arguments are ignored.
	expect_same(call_method(Variant(String("abc")), "length", { int64_t(1), int64_t(2) }, ce), int64_t(3), "length with extras");
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	// The statics belong to String alone.
	const char *string_only[] = { "num", "num_scientific", "num_int64", "num_uint64", "chr", "humanize_size" };
	for (const char *method : string_only) {
		call_method(Variant(StringName("abc")), method, { int64_t(1) }, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD) << method;
	}

	// Arguments are converted, not type-checked: a float count is truncated.
	expect_same(call_method(Variant(String("ab")), "repeat", { 2.9 }, ce), "abab", "repeat with a float");
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
}

TEST(VariantCallString, StringNameResultsStayStrings) {
	const Variant upper = call_method(Variant(StringName("abc")), "to_upper", {});
	EXPECT_EQ(upper.get_type(), Variant::STRING);
	EXPECT_EQ(u8(upper), "ABC");
	// The empty name reads as the empty text.
	expect_same(call_method(Variant(StringName()), "length", {}), int64_t(0), "length of the empty name");
	expect_same(call_method(Variant(StringName()), "split", {}), psa({ "" }), "split of the empty name");
}

/* The validated and pointer forms */

class VariantCallStringForms : public ::testing::Test {
protected:
	static Variant result_of(Variant::Type p_type) {
		Variant v;
		VariantInternal::initialize(&v, p_type);
		return v;
	}
};

TEST_F(VariantCallStringForms, ValidatedCalls) {
	Variant::ValidatedBuiltInMethod substr = Variant::get_validated_builtin_method(Variant::STRING, "substr");
	ASSERT_NE(substr, nullptr);
	Variant base = String("abcdef");
	const Variant from = int64_t(2);
	const Variant len = int64_t(-1);
	const Variant *args[] = { &from, &len };
	Variant ret = result_of(Variant::STRING);
	substr(&base, args, 2, &ret);
	expect_same(ret, "cdef", "validated substr");

	Variant::ValidatedBuiltInMethod find = Variant::get_validated_builtin_method(Variant::STRING_NAME, "find");
	ASSERT_NE(find, nullptr);
	Variant name = StringName("abcabc");
	const Variant what = String("c");
	const Variant start = int64_t(3);
	const Variant *find_args[] = { &what, &start };
	Variant found = result_of(Variant::INT);
	find(&name, find_args, 2, &found);
	expect_same(found, int64_t(5), "validated StringName find");

	Variant::ValidatedBuiltInMethod hash = Variant::get_validated_builtin_method(Variant::STRING, "hash");
	ASSERT_NE(hash, nullptr);
	Variant text = String("Hello, World!");
	Variant hashed = result_of(Variant::INT);
	hash(&text, nullptr, 0, &hashed);
	expect_same(hashed, int64_t(2531426958u), "validated hash");
}

TEST_F(VariantCallStringForms, PointerCalls) {
	Variant::PTRBuiltInMethod find = Variant::get_ptr_builtin_method(Variant::STRING, "find");
	ASSERT_NE(find, nullptr);
	String base = "abcabc";
	String what = "c";
	int64_t from = 3;
	const void *find_args[] = { &what, &from };
	int64_t found = 0;
	find(&base, find_args, &found, 2);
	EXPECT_EQ(found, 5);

	Variant::PTRBuiltInMethod casecmp = Variant::get_ptr_builtin_method(Variant::STRING, "casecmp_to");
	ASSERT_NE(casecmp, nullptr);
	String a = "a";
	String b = "b";
	const void *cmp_args[] = { &b };
	int64_t cmp = 0;
	casecmp(&a, cmp_args, &cmp, 1);
	EXPECT_EQ(cmp, -1);

	Variant::PTRBuiltInMethod unicode_at = Variant::get_ptr_builtin_method(Variant::STRING, "unicode_at");
	ASSERT_NE(unicode_at, nullptr);
	String emoji = String::chr(0x1F600);
	int64_t index = 0;
	const void *at_args[] = { &index };
	int64_t code = 0;
	unicode_at(&emoji, at_args, &code, 1);
	EXPECT_EQ(code, 0x1F600);

	Variant::PTRBuiltInMethod upper = Variant::get_ptr_builtin_method(Variant::STRING_NAME, "to_upper");
	ASSERT_NE(upper, nullptr);
	StringName name("abc");
	String upper_ret;
	upper(&name, nullptr, &upper_ret, 0);
	EXPECT_EQ(u8(upper_ret), "ABC");

	Variant::PTRBuiltInMethod name_hash = Variant::get_ptr_builtin_method(Variant::STRING_NAME, "hash");
	ASSERT_NE(name_hash, nullptr);
	int64_t hashed = 0;
	name_hash(&name, nullptr, &hashed, 0);
	EXPECT_EQ(hashed, int64_t(name.hash()));

	// Static: no base; the bool travels as one byte.
	Variant::PTRBuiltInMethod num_int64 = Variant::get_ptr_builtin_method(Variant::STRING, "num_int64");
	ASSERT_NE(num_int64, nullptr);
	int64_t value = -255;
	int64_t radix = 16;
	uint8_t capitalize = 1;
	const void *num_args[] = { &value, &radix, &capitalize };
	String num_ret;
	num_int64(nullptr, num_args, &num_ret, 3);
	EXPECT_EQ(u8(num_ret), "-FF");

	Variant::PTRBuiltInMethod humanize = Variant::get_ptr_builtin_method(Variant::STRING, "humanize_size");
	ASSERT_NE(humanize, nullptr);
	int64_t size = int64_t(1) << 40;
	const void *size_args[] = { &size };
	String size_ret;
	humanize(nullptr, size_args, &size_ret, 1);
	EXPECT_EQ(u8(size_ret), "1024 GiB");
}

// Every method, with plain and hostile arguments of its declared types: the dynamic and
// the validated forms agree, the result has the declared type, nothing crashes.
TEST_F(VariantCallStringForms, EveryMethodWithPlainAndHostileArguments) {
	const char *bases[] = { "", "a,b.c/ d%zz\\u{\xc3\xa9 0x1F" };
	const int64_t ints[] = { 0, -1, INT64_MIN, (int64_t(1) << 32) + 1 };
	const Variant::Type types[] = { Variant::STRING, Variant::STRING_NAME };

	for (Variant::Type type : types) {
		for (const std::string &method : method_list(type)) {
			const StringName name(method.c_str());
			const int argc = Variant::get_builtin_method_argument_count(type, name);
			const Variant::Type ret_type = Variant::get_builtin_method_return_type(type, name);
			Variant::ValidatedBuiltInMethod validated = Variant::get_validated_builtin_method(type, name);
			ASSERT_NE(validated, nullptr) << method;
			for (const char *base_text : bases) {
				for (int64_t int_value : ints) {
					std::vector<Variant> args;
					for (int i = 0; i < argc; i++) {
						switch (Variant::get_builtin_method_argument_type(type, name, i)) {
							case Variant::INT:
								args.push_back(int_value);
								break;
							case Variant::FLOAT:
								args.push_back(double(int_value) / 3.0);
								break;
							case Variant::BOOL:
								args.push_back(int_value != 0);
								break;
							case Variant::STRING:
								args.push_back(int_value == 0 ? String() : String(","));
								break;
							case Variant::PACKED_STRING_ARRAY:
								args.push_back(psa({ "x", "" }));
								break;
							case Variant::NIL:
								args.push_back(arr({ int64_t(1), "y" }));
								break;
							default:
								FAIL() << method << ": unexpected argument type";
						}
					}
					const String text = String::utf8(base_text);
					const Variant base = type == Variant::STRING ? Variant(text) : Variant(StringName(text));
					const std::string what = u8(Variant::get_type_name(type)) + "." + method + " on \"" + base_text + "\" with " + std::to_string(int_value);

					Callable::CallError ce;
					const Variant dynamic = call_method(base, method.c_str(), args, ce);
					ASSERT_EQ(ce.error, Callable::CallError::CALL_OK) << what;
					EXPECT_EQ(dynamic.get_type(), ret_type) << what;

					std::vector<const Variant *> argptrs;
					for (const Variant &arg : args) {
						argptrs.push_back(&arg);
					}
					Variant validated_base = base;
					Variant validated_ret = result_of(ret_type);
					validated(&validated_base, argptrs.empty() ? nullptr : argptrs.data(), argc, &validated_ret);
					if (method == "similarity" || method == "to_float" || method == "split_floats") {
						// Floats compare as text, so that a NaN result would still match itself.
						EXPECT_EQ(u8(validated_ret.stringify()), u8(dynamic.stringify())) << what;
					} else {
						expect_same(validated_ret, dynamic, what + " (validated)");
					}
					// Const methods leave the base alone.
					expect_same(validated_base, base, what + " (base)");
				}
			}
		}
	}
}

/* Registering twice */

TEST(VariantCallString, SecondRegistrationIsRefused) {
	const std::vector<std::string> string_before = method_list(Variant::STRING);
	const std::vector<std::string> name_before = method_list(Variant::STRING_NAME);
	{
		ErrorCapture capture;
		register_string_builtin_methods();
		ASSERT_EQ(capture.count(), 226u);
		for (const CapturedError &e : capture.errors) {
			EXPECT_EQ(e.function, "register_builtin_method");
			EXPECT_EQ(e.error, "Condition \"builtin_method_info[T::get_base_type()].has(name)\" is true.");
		}
	}
	EXPECT_EQ(method_list(Variant::STRING), string_before);
	EXPECT_EQ(method_list(Variant::STRING_NAME), name_before);
	expect_same(call_method(Variant(String("abc")), "length", {}), int64_t(3), "length after the second run");
}

} // namespace
