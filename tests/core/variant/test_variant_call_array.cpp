#include "core/io/compression.h"
#include "core/io/marshalls.h"
#include "core/templates/list.h"
#include "core/variant/variant.h"
#include "core/variant/variant_call.h"

#include "tests/core/os/test_os_double.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string text_of(const String &p_text) {
	return p_text.utf8().get_data();
}

std::vector<std::string> split(const std::string &p_text) {
	std::vector<std::string> parts;
	size_t from = 0;
	while (from < p_text.size()) {
		size_t comma = p_text.find(',', from);
		if (comma == std::string::npos) {
			comma = p_text.size();
		}
		parts.push_back(p_text.substr(from, comma - from));
		from = comma + 1;
	}
	return parts;
}

PackedByteArray bytes_of(std::initializer_list<uint8_t> p_bytes) {
	return PackedByteArray(p_bytes);
}

std::vector<int> bytes_vec(const PackedByteArray &p_bytes) {
	std::vector<int> out;
	for (uint8_t b : p_bytes) {
		out.push_back(b);
	}
	return out;
}

Variant call_named(Variant &p_base, const char *p_method, const std::vector<Variant> &p_args, Callable::CallError &r_error) {
	std::vector<const Variant *> argptrs;
	for (const Variant &a : p_args) {
		argptrs.push_back(&a);
	}
	Variant result;
	p_base.callp(p_method, argptrs.empty() ? nullptr : argptrs.data(), int(argptrs.size()), result, r_error);
	return result;
}

// Calls by name on p_base (changed in place by mutating methods); the call itself must succeed.
Variant call_on(Variant &p_base, const char *p_method, const std::vector<Variant> &p_args = {}) {
	Callable::CallError ce;
	Variant result = call_named(p_base, p_method, p_args, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
	return result;
}

Variant call_ok(Variant p_base, const char *p_method, const std::vector<Variant> &p_args = {}) {
	return call_on(p_base, p_method, p_args);
}

// The single report of a failed call, with its function name and texts.
void expect_one_report(const ErrorCapture &p_errors, const std::string &p_function, const std::string &p_error, const std::string &p_message = "") {
	ASSERT_EQ(p_errors.count(), 1u) << p_error;
	EXPECT_EQ(p_errors.last().function, p_function);
	EXPECT_EQ(p_errors.last().error, p_error);
	EXPECT_EQ(p_errors.last().message, p_message);
}

Variant::Type type_named(const std::string &p_name) {
	if (p_name == "any") {
		return Variant::NIL;
	}
	const Variant::Type t = Variant::get_type_by_name(String(p_name.c_str()));
	EXPECT_NE(t, Variant::VARIANT_MAX) << p_name;
	return t;
}

// One method row: argument types, return ("void", "any" or a type), const ("c" or ""), number of defaults.
struct Row {
	const char *name;
	const char *args;
	const char *ret;
	const char *flags;
	int defaults;
};

const Row array_rows[] = {
	{ "size", "", "int", "c", 0 },
	{ "is_empty", "", "bool", "c", 0 },
	{ "clear", "", "void", "", 0 },
	{ "hash", "", "int", "c", 0 },
	{ "assign", "Array", "void", "", 0 },
	{ "get", "int", "any", "c", 0 },
	{ "set", "int,any", "void", "", 0 },
	{ "push_back", "any", "void", "", 0 },
	{ "push_front", "any", "void", "", 0 },
	{ "append", "any", "void", "", 0 },
	{ "append_array", "Array", "void", "", 0 },
	{ "resize", "int", "int", "", 0 },
	{ "insert", "int,any", "int", "", 0 },
	{ "remove_at", "int", "void", "", 0 },
	{ "fill", "any", "void", "", 0 },
	{ "erase", "any", "void", "", 0 },
	{ "front", "", "any", "c", 0 },
	{ "back", "", "any", "c", 0 },
	{ "pick_random", "", "any", "c", 0 },
	{ "find", "any,int", "int", "c", 1 },
	{ "find_custom", "Callable,int", "int", "c", 1 },
	{ "rfind", "any,int", "int", "c", 1 },
	{ "rfind_custom", "Callable,int", "int", "c", 1 },
	{ "count", "any", "int", "c", 0 },
	{ "has", "any", "bool", "c", 0 },
	{ "pop_back", "", "any", "", 0 },
	{ "pop_front", "", "any", "", 0 },
	{ "pop_at", "int", "any", "", 0 },
	{ "sort", "", "void", "", 0 },
	{ "sort_custom", "Callable", "void", "", 0 },
	{ "shuffle", "", "void", "", 0 },
	{ "bsearch", "any,bool", "int", "c", 1 },
	{ "bsearch_custom", "any,Callable,bool", "int", "c", 1 },
	{ "reverse", "", "void", "", 0 },
	{ "duplicate", "bool", "Array", "c", 1 },
	{ "duplicate_deep", "int", "Array", "c", 1 },
	{ "slice", "int,int,int,bool", "Array", "c", 3 },
	{ "filter", "Callable", "Array", "c", 0 },
	{ "map", "Callable", "Array", "c", 0 },
	{ "reduce", "Callable,any", "any", "c", 1 },
	{ "any", "Callable", "bool", "c", 0 },
	{ "all", "Callable", "bool", "c", 0 },
	{ "max", "", "any", "c", 0 },
	{ "min", "", "any", "c", 0 },
	{ "is_typed", "", "bool", "c", 0 },
	{ "is_same_typed", "Array", "bool", "c", 0 },
	{ "get_typed_builtin", "", "int", "c", 0 },
	{ "get_typed_class_name", "", "StringName", "c", 0 },
	{ "get_typed_script", "", "any", "c", 0 },
	{ "make_read_only", "", "void", "", 0 },
	{ "is_read_only", "", "bool", "c", 0 },
};

// "E" stands for the element type, "Self" for the packed array itself.
const Row packed_rows[] = {
	{ "get", "int", "E", "c", 0 },
	{ "set", "int,E", "void", "", 0 },
	{ "size", "", "int", "c", 0 },
	{ "is_empty", "", "bool", "c", 0 },
	{ "push_back", "E", "bool", "", 0 },
	{ "append", "E", "bool", "", 0 },
	{ "append_array", "Self", "void", "", 0 },
	{ "remove_at", "int", "void", "", 0 },
	{ "insert", "int,E", "int", "", 0 },
	{ "fill", "E", "void", "", 0 },
	{ "resize", "int", "int", "", 0 },
	{ "clear", "", "void", "", 0 },
	{ "has", "E", "bool", "c", 0 },
	{ "reverse", "", "void", "", 0 },
	{ "slice", "int,int", "Self", "c", 1 },
	{ "to_byte_array", "", "PackedByteArray", "c", 0 },
	{ "sort", "", "void", "", 0 },
	{ "bsearch", "E,bool", "int", "", 1 },
	{ "duplicate", "", "Self", "", 0 },
	{ "find", "E,int", "int", "c", 1 },
	{ "rfind", "E,int", "int", "c", 1 },
	{ "count", "E", "int", "c", 0 },
	{ "erase", "E", "bool", "", 0 },
};

const Row byte_rows[] = {
	{ "get_string_from_ascii", "", "String", "c", 0 },
	{ "get_string_from_utf8", "", "String", "c", 0 },
	{ "get_string_from_utf16", "", "String", "c", 0 },
	{ "get_string_from_utf32", "", "String", "c", 0 },
	{ "get_string_from_wchar", "", "String", "c", 0 },
	{ "get_string_from_multibyte_char", "String", "String", "c", 1 },
	{ "hex_encode", "", "String", "c", 0 },
	{ "compress", "int", "PackedByteArray", "c", 1 },
	{ "decompress", "int,int", "PackedByteArray", "c", 1 },
	{ "decompress_dynamic", "int,int", "PackedByteArray", "c", 1 },
	{ "decode_u8", "int", "int", "c", 0 },
	{ "decode_s8", "int", "int", "c", 0 },
	{ "decode_u16", "int", "int", "c", 0 },
	{ "decode_s16", "int", "int", "c", 0 },
	{ "decode_u32", "int", "int", "c", 0 },
	{ "decode_s32", "int", "int", "c", 0 },
	{ "decode_u64", "int", "int", "c", 0 },
	{ "decode_s64", "int", "int", "c", 0 },
	{ "decode_half", "int", "float", "c", 0 },
	{ "decode_float", "int", "float", "c", 0 },
	{ "decode_double", "int", "float", "c", 0 },
	{ "has_encoded_var", "int,bool", "bool", "c", 1 },
	{ "decode_var", "int,bool", "any", "c", 1 },
	{ "decode_var_size", "int,bool", "int", "c", 1 },
	{ "to_int32_array", "", "PackedInt32Array", "c", 0 },
	{ "to_int64_array", "", "PackedInt64Array", "c", 0 },
	{ "to_float32_array", "", "PackedFloat32Array", "c", 0 },
	{ "to_float64_array", "", "PackedFloat64Array", "c", 0 },
	{ "to_vector2_array", "", "PackedVector2Array", "c", 0 },
	{ "to_vector3_array", "", "PackedVector3Array", "c", 0 },
	{ "to_vector4_array", "", "PackedVector4Array", "c", 0 },
	{ "to_color_array", "", "PackedColorArray", "c", 0 },
	{ "bswap16", "int,int", "void", "", 2 },
	{ "bswap32", "int,int", "void", "", 2 },
	{ "bswap64", "int,int", "void", "", 2 },
	{ "encode_u8", "int,int", "void", "", 0 },
	{ "encode_s8", "int,int", "void", "", 0 },
	{ "encode_u16", "int,int", "void", "", 0 },
	{ "encode_s16", "int,int", "void", "", 0 },
	{ "encode_u32", "int,int", "void", "", 0 },
	{ "encode_s32", "int,int", "void", "", 0 },
	{ "encode_u64", "int,int", "void", "", 0 },
	{ "encode_s64", "int,int", "void", "", 0 },
	{ "encode_half", "int,float", "void", "", 0 },
	{ "encode_float", "int,float", "void", "", 0 },
	{ "encode_double", "int,float", "void", "", 0 },
	{ "encode_var", "int,any,bool", "int", "", 1 },
};

struct PackedKind {
	Variant::Type type;
	const char *element;
};

const PackedKind packed_kinds[] = {
	{ Variant::PACKED_BYTE_ARRAY, "int" },
	{ Variant::PACKED_INT32_ARRAY, "int" },
	{ Variant::PACKED_INT64_ARRAY, "int" },
	{ Variant::PACKED_FLOAT32_ARRAY, "float" },
	{ Variant::PACKED_FLOAT64_ARRAY, "float" },
	{ Variant::PACKED_STRING_ARRAY, "String" },
	{ Variant::PACKED_VECTOR2_ARRAY, "Vector2" },
	{ Variant::PACKED_VECTOR3_ARRAY, "Vector3" },
	{ Variant::PACKED_COLOR_ARRAY, "Color" },
	{ Variant::PACKED_VECTOR4_ARRAY, "Vector4" },
};

std::string resolve(const std::string &p_type, const PackedKind &p_kind) {
	if (p_type == "E") {
		return p_kind.element;
	}
	if (p_type == "Self") {
		return text_of(Variant::get_type_name(p_kind.type));
	}
	return p_type;
}

// Checks one record against its row; the row's placeholders resolved for p_kind.
void expect_row(Variant::Type p_type, const Row &p_row, const PackedKind *p_kind) {
	auto type_of = [&](const std::string &p_name) {
		return type_named(p_kind ? resolve(p_name, *p_kind) : p_name);
	};
	const StringName name = p_row.name;
	const std::vector<std::string> args = split(p_row.args);
	EXPECT_EQ(Variant::get_builtin_method_argument_count(p_type, name), int(args.size()));
	for (size_t i = 0; i < args.size(); i++) {
		EXPECT_EQ(Variant::get_builtin_method_argument_type(p_type, name, int(i)), type_of(args[i])) << "argument " << i;
	}
	const std::string ret = p_row.ret;
	EXPECT_EQ(Variant::has_builtin_method_return_value(p_type, name), ret != "void");
	if (ret != "void") {
		EXPECT_EQ(Variant::get_builtin_method_return_type(p_type, name), type_of(ret));
	}
	EXPECT_EQ(Variant::is_builtin_method_const(p_type, name), std::string(p_row.flags) == "c");
	EXPECT_FALSE(Variant::is_builtin_method_static(p_type, name));
	EXPECT_FALSE(Variant::is_builtin_method_vararg(p_type, name));
	EXPECT_EQ(Variant::get_builtin_method_default_arguments(p_type, name).size(), p_row.defaults);
}

std::vector<std::string> method_names(Variant::Type p_type) {
	List<StringName> names;
	Variant::get_builtin_method_list(p_type, &names);
	std::vector<std::string> out;
	for (const StringName &n : names) {
		out.push_back(text_of(n));
	}
	return out;
}

} // namespace

/* The catalogue: order, signatures, flags and defaults */

TEST(VariantCallArrayCatalogue, ArrayListsItsMethodsInOrder) {
	EXPECT_EQ(Variant::get_builtin_method_count(Variant::ARRAY), 51);
	const std::vector<std::string> names = method_names(Variant::ARRAY);
	ASSERT_EQ(names.size(), std::size(array_rows));
	for (size_t i = 0; i < names.size(); i++) {
		SCOPED_TRACE(array_rows[i].name);
		EXPECT_EQ(names[i], array_rows[i].name);
		expect_row(Variant::ARRAY, array_rows[i], nullptr);
	}
}

TEST(VariantCallArrayCatalogue, PackedArraysListTheirMethodsInOrder) {
	for (const PackedKind &kind : packed_kinds) {
		SCOPED_TRACE(text_of(Variant::get_type_name(kind.type)));
		std::vector<const Row *> expected;
		for (const Row &row : packed_rows) {
			if (kind.type == Variant::PACKED_BYTE_ARRAY && std::string(row.name) == "to_byte_array") {
				continue;
			}
			expected.push_back(&row);
		}
		if (kind.type == Variant::PACKED_BYTE_ARRAY) {
			for (const Row &row : byte_rows) {
				expected.push_back(&row);
			}
		}
		const int expected_count = kind.type == Variant::PACKED_BYTE_ARRAY ? 69 : 23;
		EXPECT_EQ(Variant::get_builtin_method_count(kind.type), expected_count);
		const std::vector<std::string> names = method_names(kind.type);
		ASSERT_EQ(names.size(), expected.size());
		for (size_t i = 0; i < names.size(); i++) {
			SCOPED_TRACE(expected[i]->name);
			EXPECT_EQ(names[i], expected[i]->name);
			expect_row(kind.type, *expected[i], &kind);
		}
	}
	EXPECT_FALSE(Variant::has_builtin_method(Variant::PACKED_BYTE_ARRAY, "to_byte_array"));
	EXPECT_TRUE(Variant::has_builtin_method(Variant::PACKED_STRING_ARRAY, "to_byte_array"));
}

TEST(VariantCallArrayCatalogue, DefaultArgumentValues) {
	struct Case {
		Variant::Type type;
		const char *method;
		Vector<Variant> defaults;
	};
	const Case cases[] = {
		{ Variant::ARRAY, "find", varray(0) },
		{ Variant::ARRAY, "find_custom", varray(0) },
		{ Variant::ARRAY, "rfind", varray(-1) },
		{ Variant::ARRAY, "rfind_custom", varray(-1) },
		{ Variant::ARRAY, "bsearch", varray(true) },
		{ Variant::ARRAY, "bsearch_custom", varray(true) },
		{ Variant::ARRAY, "duplicate", varray(false) },
		{ Variant::ARRAY, "duplicate_deep", varray(1) },
		{ Variant::ARRAY, "slice", varray(2147483647, 1, false) },
		{ Variant::ARRAY, "reduce", varray(Variant()) },
		{ Variant::PACKED_INT32_ARRAY, "slice", varray(2147483647) },
		{ Variant::PACKED_COLOR_ARRAY, "bsearch", varray(true) },
		{ Variant::PACKED_STRING_ARRAY, "find", varray(0) },
		{ Variant::PACKED_VECTOR4_ARRAY, "rfind", varray(-1) },
		{ Variant::PACKED_BYTE_ARRAY, "get_string_from_multibyte_char", varray(String()) },
		{ Variant::PACKED_BYTE_ARRAY, "compress", varray(0) },
		{ Variant::PACKED_BYTE_ARRAY, "decompress", varray(0) },
		{ Variant::PACKED_BYTE_ARRAY, "decompress_dynamic", varray(0) },
		{ Variant::PACKED_BYTE_ARRAY, "has_encoded_var", varray(false) },
		{ Variant::PACKED_BYTE_ARRAY, "decode_var", varray(false) },
		{ Variant::PACKED_BYTE_ARRAY, "decode_var_size", varray(false) },
		{ Variant::PACKED_BYTE_ARRAY, "bswap16", varray(0, -1) },
		{ Variant::PACKED_BYTE_ARRAY, "bswap64", varray(0, -1) },
		{ Variant::PACKED_BYTE_ARRAY, "encode_var", varray(false) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		const Vector<Variant> got = Variant::get_builtin_method_default_arguments(c.type, c.method);
		ASSERT_EQ(got.size(), c.defaults.size());
		for (int i = 0; i < got.size(); i++) {
			EXPECT_EQ(got[i].get_type(), c.defaults[i].get_type()) << i;
			EXPECT_EQ(got[i], c.defaults[i]) << i;
		}
	}
}

TEST(VariantCallArrayCatalogue, SignatureHashes) {
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::ARRAY, "size"), 3173160232u);
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::ARRAY, "clear"), 3218959716u);
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::ARRAY, "find"), 2336346817u);
}

/* Element access */

TEST(VariantCallArrayAccess, ArrayGetAndSetCheckTheIndex) {
	Variant base = Array{ 10, 20, 30 };
	EXPECT_EQ(call_on(base, "get", { 1 }), Variant(20));

	const int64_t bad_indexes[] = { -1, 3, INT64_MAX, INT64_MIN };
	for (int64_t index : bad_indexes) {
		SCOPED_TRACE(index);
		ErrorCapture errors;
		EXPECT_EQ(call_on(base, "get", { index }).get_type(), Variant::NIL);
		expect_one_report(errors, "func_Array_get", "Index p_index = " + std::to_string(index) + " is out of bounds (p_instance->size() = 3).");
		errors.clear();
		call_on(base, "set", { index, 99 });
		expect_one_report(errors, "func_Array_set", "Index p_index = " + std::to_string(index) + " is out of bounds (p_instance->size() = 3).");
	}
	EXPECT_EQ(base, Variant(Array{ 10, 20, 30 }));

	call_on(base, "set", { 2, "x" });
	EXPECT_EQ(base, Variant(Array{ 10, 20, "x" }));
}

TEST(VariantCallArrayAccess, ArraySetKeepsTheReadOnlyRule) {
	Array a = { 1, 2 };
	a.make_read_only();
	Variant base = a;
	ErrorCapture errors;
	call_on(base, "set", { 0, 5 });
	EXPECT_TRUE(errors.has("Array is in read-only state."));
	EXPECT_EQ(a[0], Variant(1));
}

TEST(VariantCallArrayAccess, PackedGetOutOfRangeGivesTheNeutralValue) {
	struct Case {
		Variant base;
		const char *function;
		Variant neutral;
	};
	const Case cases[] = {
		{ PackedByteArray{ 1 }, "func_PackedByteArray_get", Variant(0) },
		{ PackedInt32Array{ 1 }, "func_PackedInt32Array_get", Variant(0) },
		{ PackedInt64Array{ 1 }, "func_PackedInt64Array_get", Variant(0) },
		{ PackedFloat32Array{ 1 }, "func_PackedFloat32Array_get", Variant(0.0) },
		{ PackedFloat64Array{ 1 }, "func_PackedFloat64Array_get", Variant(0.0) },
		{ PackedStringArray{ "a" }, "func_PackedStringArray_get", Variant(String()) },
		{ PackedVector2Array{ Vector2(1, 1) }, "func_PackedVector2Array_get", Variant(Vector2()) },
		{ PackedVector3Array{ Vector3(1, 1, 1) }, "func_PackedVector3Array_get", Variant(Vector3()) },
		{ PackedColorArray{ Color(1, 1, 1, 1) }, "func_PackedColorArray_get", Variant(Color(0, 0, 0, 1)) },
		{ PackedVector4Array{ Vector4(1, 1, 1, 1) }, "func_PackedVector4Array_get", Variant(Vector4()) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.function);
		for (int64_t index : { int64_t(-1), int64_t(1) }) {
			Variant base = c.base;
			ErrorCapture errors;
			const Variant got = call_on(base, "get", { index });
			EXPECT_EQ(got.get_type(), c.neutral.get_type());
			EXPECT_EQ(got, c.neutral);
			expect_one_report(errors, c.function, "Index p_index = " + std::to_string(index) + " is out of bounds (p_instance->size() = 1).");
		}
		// An empty array has no valid index at all.
		Variant empty = c.base;
		call_on(empty, "clear");
		ErrorCapture errors;
		EXPECT_EQ(call_on(empty, "get", { 0 }), c.neutral);
		EXPECT_EQ(errors.count(), 1u);
	}
}

TEST(VariantCallArrayAccess, PackedSetNarrowsToTheStorageWidth) {
	struct Case {
		Variant base;
		Variant value;
		Variant stored;
	};
	const Case cases[] = {
		{ PackedByteArray{ 0 }, 300, 44 },
		{ PackedByteArray{ 0 }, -1, 255 },
		{ PackedInt32Array{ 0 }, int64_t(4294967297), 1 },
		{ PackedInt32Array{ 0 }, int64_t(0xFFFFFFFF), -1 },
		{ PackedInt64Array{ 0 }, INT64_MIN, INT64_MIN },
		{ PackedFloat32Array{ 0 }, 0.1, double(0.1f) },
		{ PackedFloat64Array{ 0 }, 0.1, 0.1 },
		{ PackedStringArray{ "" }, String::utf8("é"), String::utf8("é") },
		{ PackedVector2Array{ Vector2() }, Vector2(1, 2), Vector2(1, 2) },
		{ PackedColorArray{ Color() }, Color(0.5, 0.25, 1, 0), Color(0.5, 0.25, 1, 0) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(text_of(c.value.stringify()));
		Variant base = c.base;
		call_on(base, "set", { 0, c.value });
		EXPECT_EQ(call_on(base, "get", { 0 }), c.stored);
	}
	EXPECT_EQ(double(call_ok(PackedFloat32Array{ 0.1f }, "get", { 0 })), 0.10000000149011612);
}

TEST(VariantCallArrayAccess, PackedSetCopiesSharedStorageFirst) {
	PackedInt32Array original = { 1, 2, 3 };
	Variant base = original; // Shares the storage.
	call_on(base, "set", { 1, 9 });
	EXPECT_EQ(PackedInt32Array(base), (PackedInt32Array{ 1, 9, 3 }));
	EXPECT_EQ(original, (PackedInt32Array{ 1, 2, 3 }));

	ErrorCapture errors;
	call_on(base, "set", { 3, 4 });
	expect_one_report(errors, "func_PackedInt32Array_set", "Index p_index = 3 is out of bounds (p_instance->size() = 3).");
	EXPECT_EQ(PackedInt32Array(base).size(), 3);
}

TEST(VariantCallArrayAccess, ValidatedAndPointerFormsNarrowAlike) {
	Variant::ValidatedBuiltInMethod validated = Variant::get_validated_builtin_method(Variant::PACKED_BYTE_ARRAY, "set");
	Variant::PTRBuiltInMethod ptr = Variant::get_ptr_builtin_method(Variant::PACKED_BYTE_ARRAY, "set");
	ASSERT_NE(validated, nullptr);
	ASSERT_NE(ptr, nullptr);

	Variant base = PackedByteArray{ 0, 0 };
	const Variant index = 0;
	const Variant value = 300;
	const Variant *args[2] = { &index, &value };
	validated(&base, args, 2, nullptr);
	EXPECT_EQ(PackedByteArray(base)[0], 44);

	PackedByteArray raw = { 0, 0 };
	const int64_t raw_index = 1;
	const int64_t raw_value = 257;
	const void *raw_args[2] = { &raw_index, &raw_value };
	ptr(&raw, raw_args, nullptr, 2);
	EXPECT_EQ(raw[1], 1);

	Variant::PTRBuiltInMethod get = Variant::get_ptr_builtin_method(Variant::PACKED_FLOAT32_ARRAY, "get");
	PackedFloat32Array floats = { 0.5f };
	const int64_t zero = 0;
	const void *get_args[1] = { &zero };
	double out = 0;
	get(&floats, get_args, &out, 1);
	EXPECT_EQ(out, 0.5);
}

TEST(VariantCallArrayAccess, ByteMethodsGiveTheSameInEveryCallForm) {
	const PackedByteArray bytes = bytes_of({ 0x01, 0x02, 0x03, 0x04, 0x41, 0x00 });

	// By pointer: raw values, ints as int64_t, floats as double.
	{
		PackedByteArray raw = bytes;
		const int64_t offset = 0;
		const void *args[1] = { &offset };
		int64_t out = 0;
		Variant::get_ptr_builtin_method(Variant::PACKED_BYTE_ARRAY, "decode_u32")(&raw, args, &out, 1);
		EXPECT_EQ(out, 67305985);

		const int64_t at = 4;
		const double value = 1.0;
		const void *encode_args[2] = { &at, &value };
		Variant::get_ptr_builtin_method(Variant::PACKED_BYTE_ARRAY, "encode_half")(&raw, encode_args, nullptr, 2);
		EXPECT_EQ(bytes_vec(raw), (std::vector<int>{ 1, 2, 3, 4, 0x00, 0x3c }));
		EXPECT_EQ(bytes_vec(bytes), (std::vector<int>{ 1, 2, 3, 4, 0x41, 0x00 }));

		const int64_t swap_offset = 0;
		const int64_t swap_count = -1;
		const void *swap_args[2] = { &swap_offset, &swap_count };
		Variant::get_ptr_builtin_method(Variant::PACKED_BYTE_ARRAY, "bswap16")(&raw, swap_args, nullptr, 2);
		EXPECT_EQ(bytes_vec(raw), (std::vector<int>{ 2, 1, 4, 3, 0x3c, 0x00 }));

		PackedInt32Array ints;
		Variant::get_ptr_builtin_method(Variant::PACKED_BYTE_ARRAY, "to_int32_array")(&raw, nullptr, &ints, 0);
		EXPECT_EQ(ints.size(), 0); // Six bytes are no multiple of 4.
	}

	// Validated: Variants already of the declared types.
	{
		Variant base = bytes;
		const Variant offset = 4;
		const Variant *args[1] = { &offset };
		Variant out = String();
		Variant::get_validated_builtin_method(Variant::PACKED_BYTE_ARRAY, "get_string_from_utf8")(&base, nullptr, 0, &out);
		EXPECT_EQ(text_of(out), "\x01\x02\x03\x04" "A");
		Variant number = 0;
		Variant::get_validated_builtin_method(Variant::PACKED_BYTE_ARRAY, "decode_s16")(&base, args, 1, &number);
		EXPECT_EQ(number, Variant(0x41));
		ErrorCapture errors;
		const Variant past = 5;
		const Variant *past_args[1] = { &past };
		Variant::get_validated_builtin_method(Variant::PACKED_BYTE_ARRAY, "decode_s16")(&base, past_args, 1, &number);
		EXPECT_EQ(number, Variant(0));
		EXPECT_EQ(errors.count(), 1u);
	}
}

/* Array methods through calls by name */

TEST(VariantCallArrayMethods, DefaultsReachTheOperations) {
	const Array a = { 1, 2, 3, 2 };
	EXPECT_EQ(call_ok(a, "slice", { 1 }), Variant(Array{ 2, 3, 2 }));
	EXPECT_EQ(call_ok(a, "slice", { -2 }), Variant(Array{ 3, 2 }));
	EXPECT_EQ(call_ok(a, "find", { 2 }), Variant(1));
	EXPECT_EQ(call_ok(a, "find", { 2, 2 }), Variant(3));
	EXPECT_EQ(call_ok(a, "rfind", { 2 }), Variant(3));
	EXPECT_EQ(call_ok(a, "rfind", { 2, 2 }), Variant(1));
	EXPECT_EQ(call_ok(Array{ 1, 2, 2, 3 }, "bsearch", { 2 }), Variant(1));
	EXPECT_EQ(call_ok(Array{ 1, 2, 2, 3 }, "bsearch", { 2, false }), Variant(3));
	EXPECT_EQ(call_ok(a, "count", { 2 }), Variant(2));
	EXPECT_EQ(call_ok(a, "has", { 3 }), Variant(true));
	EXPECT_EQ(call_ok(a, "max"), Variant(3));
	EXPECT_EQ(call_ok(a, "min"), Variant(1));
	EXPECT_EQ(call_ok(a, "size"), Variant(4));
	EXPECT_EQ(call_ok(Array(), "is_empty"), Variant(true));
	EXPECT_EQ(call_ok(a, "get_typed_builtin"), Variant(int64_t(Variant::NIL)));
	EXPECT_EQ(call_ok(a, "is_typed"), Variant(false));

	// Without a start value reduce starts from the first element (null when there is none).
	EXPECT_EQ(call_ok(Array(), "reduce", { Callable() }), Variant());
	EXPECT_EQ(call_ok(Array{ 5 }, "reduce", { Callable() }), Variant(5));

	// hash is an unsigned 32-bit value.
	const int64_t h = call_ok(a, "hash");
	EXPECT_GE(h, 0);
	EXPECT_EQ(h, int64_t(a.hash()));
}

TEST(VariantCallArrayMethods, MutatingMethodsChangeTheBase) {
	Variant base = Array{ 3, 1, 2 };
	call_on(base, "sort");
	EXPECT_EQ(base, Variant(Array{ 1, 2, 3 }));
	call_on(base, "append", { 4 });
	call_on(base, "push_front", { 0 });
	EXPECT_EQ(base, Variant(Array{ 0, 1, 2, 3, 4 }));
	EXPECT_EQ(call_on(base, "insert", { 5, 5 }), Variant(int64_t(OK)));
	{
		ErrorCapture errors;
		EXPECT_EQ(call_on(base, "insert", { 7, 7 }), Variant(int64_t(ERR_INVALID_PARAMETER)));
		EXPECT_EQ(errors.count(), 1u);
	}
	EXPECT_EQ(call_on(base, "pop_back"), Variant(5));
	EXPECT_EQ(call_on(base, "pop_front"), Variant(0));
	EXPECT_EQ(call_on(base, "pop_at", { 1 }), Variant(2));
	call_on(base, "erase", { 3 });
	EXPECT_EQ(base, Variant(Array{ 1, 4 }));
	call_on(base, "reverse");
	EXPECT_EQ(base, Variant(Array{ 4, 1 }));
	EXPECT_EQ(call_on(base, "resize", { 3 }), Variant(int64_t(OK)));
	EXPECT_EQ(base, Variant(Array{ 4, 1, Variant() }));
	call_on(base, "fill", { 7 });
	EXPECT_EQ(base, Variant(Array{ 7, 7, 7 }));
	call_on(base, "append_array", { Array{ 8 } });
	call_on(base, "remove_at", { 0 });
	EXPECT_EQ(base, Variant(Array{ 7, 7, 8 }));
	call_on(base, "assign", { Array{ "a" } });
	EXPECT_EQ(base, Variant(Array{ "a" }));
	call_on(base, "make_read_only");
	EXPECT_EQ(call_on(base, "is_read_only"), Variant(true));
	Variant copy = call_on(base, "duplicate");
	EXPECT_EQ(call_on(copy, "is_read_only"), Variant(false));
	call_on(copy, "clear");
	EXPECT_EQ(call_on(copy, "size"), Variant(0));
	EXPECT_EQ(base, Variant(Array{ "a" }));
}

TEST(VariantCallArrayMethods, FrontAndBackOfEmptyArrayAreNil) {
	ErrorCapture errors;
	EXPECT_EQ(call_ok(Array(), "front").get_type(), Variant::NIL);
	EXPECT_EQ(call_ok(Array(), "back").get_type(), Variant::NIL);
	EXPECT_EQ(call_ok(Array{ 1, 2 }, "front"), Variant(1));
	EXPECT_EQ(call_ok(Array{ 1, 2 }, "back"), Variant(2));
}

/* Common packed array methods */

TEST(VariantCallPackedMethods, SearchAndEditOnEveryType) {
	// Each array holds the elements a, b, b, c (a < b < c) of its type.
	struct Case {
		Variant base;
		Variant a, b, c, missing;
	};
	const Case cases[] = {
		{ PackedByteArray{ 1, 2, 2, 3 }, 1, 2, 3, 9 },
		{ PackedInt32Array{ -5, 2, 2, 7 }, -5, 2, 7, 9 },
		{ PackedInt64Array{ INT64_MIN, 0, 0, INT64_MAX }, INT64_MIN, 0, INT64_MAX, 9 },
		{ PackedFloat32Array{ 0.5f, 1.5f, 1.5f, 2.5f }, 0.5, 1.5, 2.5, 9.0 },
		{ PackedFloat64Array{ 0.1, 0.2, 0.2, 0.3 }, 0.1, 0.2, 0.3, 9.0 },
		{ PackedStringArray{ "a", "b", "b", "c" }, "a", "b", "c", "z" },
		{ PackedVector2Array{ Vector2(0, 1), Vector2(1, 0), Vector2(1, 0), Vector2(2, 0) }, Vector2(0, 1), Vector2(1, 0), Vector2(2, 0), Vector2(9, 9) },
		{ PackedVector3Array{ Vector3(0, 0, 1), Vector3(0, 1, 0), Vector3(0, 1, 0), Vector3(1, 0, 0) }, Vector3(0, 0, 1), Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(9, 9, 9) },
		{ PackedColorArray{ Color(0, 0, 0, 0), Color(0, 0, 1, 0), Color(0, 0, 1, 0), Color(1, 0, 0, 0) }, Color(0, 0, 0, 0), Color(0, 0, 1, 0), Color(1, 0, 0, 0), Color(1, 1, 1, 1) },
		{ PackedVector4Array{ Vector4(0, 0, 0, 1), Vector4(0, 0, 1, 0), Vector4(0, 0, 1, 0), Vector4(1, 0, 0, 0) }, Vector4(0, 0, 0, 1), Vector4(0, 0, 1, 0), Vector4(1, 0, 0, 0), Vector4(9, 9, 9, 9) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(Variant::get_type_name(c.base.get_type()).utf8().get_data());
		const Variant &v = c.base;
		EXPECT_EQ(call_ok(v, "size"), Variant(4));
		EXPECT_EQ(call_ok(v, "is_empty"), Variant(false));
		EXPECT_EQ(call_ok(v, "has", { c.c }), Variant(true));
		EXPECT_EQ(call_ok(v, "has", { c.missing }), Variant(false));
		EXPECT_EQ(call_ok(v, "count", { c.b }), Variant(2));
		EXPECT_EQ(call_ok(v, "find", { c.b }), Variant(1));
		EXPECT_EQ(call_ok(v, "find", { c.b, 2 }), Variant(2));
		EXPECT_EQ(call_ok(v, "find", { c.c, -1 }), Variant(3)); // Only the last element is examined.
		EXPECT_EQ(call_ok(v, "find", { c.b, -1 }), Variant(-1));
		EXPECT_EQ(call_ok(v, "find", { c.a, -5 }), Variant(-1)); // Still negative after counting from the end.
		EXPECT_EQ(call_ok(v, "find", { c.missing }), Variant(-1));
		EXPECT_EQ(call_ok(v, "rfind", { c.b }), Variant(2));
		EXPECT_EQ(call_ok(v, "rfind", { c.b, 1 }), Variant(1));
		EXPECT_EQ(call_ok(v, "rfind", { c.a, 4 }), Variant(-1)); // A start at the size finds nothing.
		EXPECT_EQ(call_ok(v, "bsearch", { c.b }), Variant(1));
		EXPECT_EQ(call_ok(v, "bsearch", { c.b, false }), Variant(3));
		EXPECT_EQ(call_ok(v, "slice", { 3 }), call_ok(v, "slice", { -1, 4 }));
		EXPECT_EQ(call_ok(call_ok(v, "slice", { -2 }), "size"), Variant(2));

		Variant edited = v;
		EXPECT_EQ(call_on(edited, "push_back", { c.a }), Variant(false));
		EXPECT_EQ(call_on(edited, "append", { c.a }), Variant(false));
		EXPECT_EQ(call_on(edited, "size"), Variant(6));
		EXPECT_EQ(call_on(edited, "erase", { c.a }), Variant(true));
		EXPECT_EQ(call_on(edited, "erase", { c.missing }), Variant(false));
		EXPECT_EQ(call_on(edited, "get", { 0 }), c.b);
		call_on(edited, "reverse");
		EXPECT_EQ(call_on(edited, "get", { 0 }), c.a);
		call_on(edited, "sort");
		EXPECT_EQ(call_on(edited, "get", { 0 }), c.a);
		EXPECT_EQ(call_on(edited, "get", { 4 }), c.c);
		EXPECT_EQ(call_on(edited, "insert", { 5, c.c }), Variant(int64_t(OK))); // At the size: appends.
		EXPECT_EQ(call_on(edited, "get", { 5 }), c.c);
		{
			ErrorCapture errors;
			EXPECT_EQ(call_on(edited, "insert", { 7, c.c }), Variant(int64_t(ERR_INVALID_PARAMETER)));
			EXPECT_EQ(errors.count(), 1u);
			errors.clear();
			call_on(edited, "remove_at", { 6 });
			EXPECT_EQ(errors.count(), 1u);
		}
		call_on(edited, "remove_at", { 0 });
		EXPECT_EQ(call_on(edited, "size"), Variant(5));
		Variant copy = call_on(edited, "duplicate");
		call_on(edited, "fill", { c.missing });
		EXPECT_EQ(call_on(edited, "count", { c.missing }), Variant(5));
		EXPECT_EQ(call_on(copy, "count", { c.missing }), Variant(0));
		call_on(copy, "append_array", { edited });
		EXPECT_EQ(call_on(copy, "size"), Variant(10));
		call_on(edited, "clear");
		EXPECT_EQ(call_on(edited, "is_empty"), Variant(true));
		EXPECT_EQ(v, c.base); // The value the calls started from is untouched.
	}
}

TEST(VariantCallPackedMethods, SliceReportsBeginBeyondEnd) {
	ErrorCapture errors;
	EXPECT_EQ(call_ok(PackedInt32Array{ 1, 2, 3 }, "slice", { 2, 1 }), Variant(PackedInt32Array()));
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition \"begin > end\" is true. Returning: result");
	EXPECT_EQ(call_ok(PackedInt32Array{ 1, 2, 3 }, "slice", { -2 }), Variant(PackedInt32Array{ 2, 3 }));
	EXPECT_EQ(call_ok(PackedInt32Array{ 1, 2, 3 }, "slice", { -100, 100 }), Variant(PackedInt32Array{ 1, 2, 3 }));
}

TEST(VariantCallPackedMethods, ResizeZeroesNewElements) {
	Variant base = PackedByteArray{ 7 };
	// Dirty the block the grown part may reuse.
	EXPECT_EQ(call_on(base, "resize", { 64 }), Variant(int64_t(OK)));
	call_on(base, "fill", { 0xAB });
	call_on(base, "resize", { 1 });
	EXPECT_EQ(call_on(base, "resize", { 64 }), Variant(int64_t(OK)));
	{
		const PackedByteArray grown = base;
		for (int i = 1; i < 64; i++) {
			ASSERT_EQ(grown[i], 0) << i;
		}
	}
	Variant strings = PackedStringArray{ "x" };
	call_on(strings, "resize", { 3 });
	EXPECT_EQ(strings, Variant(PackedStringArray{ "x", "", "" }));
	ErrorCapture errors;
	EXPECT_EQ(call_on(strings, "resize", { -1 }), Variant(int64_t(ERR_INVALID_PARAMETER)));
	EXPECT_EQ(call_on(strings, "size"), Variant(3));
	// A size no allocation can hold fails and leaves the array as it was.
	EXPECT_NE(call_on(base, "resize", { INT64_MAX }), Variant(int64_t(OK)));
	EXPECT_EQ(call_on(base, "size"), Variant(64));
}

TEST(VariantCallPackedMethods, ToByteArrayGivesTheMemoryForm) {
	struct Case {
		Variant base;
		std::vector<int> bytes;
	};
	const Case cases[] = {
		{ PackedInt32Array{ 1, 2 }, { 1, 0, 0, 0, 2, 0, 0, 0 } },
		{ PackedInt32Array{ -1 }, { 255, 255, 255, 255 } },
		{ PackedInt64Array{ 258 }, { 2, 1, 0, 0, 0, 0, 0, 0 } },
		{ PackedFloat32Array{ 1.0f }, { 0, 0, 0x80, 0x3f } },
		{ PackedFloat64Array{ 1.0 }, { 0, 0, 0, 0, 0, 0, 0xf0, 0x3f } },
		{ PackedVector2Array{ Vector2(1, 0) }, { 0, 0, 0x80, 0x3f, 0, 0, 0, 0 } },
		{ PackedColorArray{ Color(0, 0, 0, 1) }, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3f } },
		{ PackedStringArray{ "a", "bc" }, { 0x61, 0, 0x62, 0x63, 0 } },
		{ PackedStringArray{ "ab", "" }, { 0x61, 0x62, 0, 0 } },
		{ PackedStringArray{ String::utf8("é") }, { 0xc3, 0xa9, 0 } },
		{ PackedStringArray(), {} },
		{ PackedVector3Array(), {} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(text_of(c.base.stringify()));
		EXPECT_EQ(bytes_vec(call_ok(c.base, "to_byte_array")), c.bytes);
	}
	EXPECT_EQ(call_ok(PackedVector3Array{ Vector3(1, 2, 3) }, "to_byte_array").operator PackedByteArray().size(), 12);
	EXPECT_EQ(call_ok(PackedVector4Array{ Vector4(1, 2, 3, 4) }, "to_byte_array").operator PackedByteArray().size(), 16);
}

/* PackedByteArray: numbers at byte offsets */

TEST(VariantCallByteArray, DecodeEveryWidth) {
	const PackedByteArray bytes = bytes_of({ 0x01, 0x02, 0x03, 0x04, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff });
	struct Case {
		const char *method;
		int64_t offset;
		Variant expected;
	};
	const Case cases[] = {
		{ "decode_u8", 0, 1 },
		{ "decode_u8", 4, 255 },
		{ "decode_s8", 4, -1 },
		{ "decode_s8", 11, -1 },
		{ "decode_u16", 0, 513 },
		{ "decode_u16", 10, 65535 },
		{ "decode_s16", 10, -1 },
		{ "decode_s16", 3, int64_t(int16_t(0xff04)) },
		{ "decode_u32", 0, 67305985 },
		{ "decode_u32", 8, int64_t(4294967295) },
		{ "decode_s32", 8, -1 },
		{ "decode_u64", 4, -1 },
		{ "decode_s64", 4, -1 },
		{ "decode_u64", 0, int64_t(0xffffffff04030201) },
		{ "decode_s64", 0, int64_t(0xffffffff04030201) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.method) + " @" + std::to_string(c.offset));
		ErrorCapture errors;
		const Variant got = call_ok(bytes, c.method, { c.offset });
		EXPECT_EQ(got.get_type(), Variant::INT);
		EXPECT_EQ(got, c.expected);
		EXPECT_TRUE(errors.empty());
	}
}

TEST(VariantCallByteArray, DecodeOutsideTheArrayReportsAndGivesZero) {
	struct Case {
		const char *method;
		int width;
		const char *condition;
		Variant::Type type;
	};
	const Case cases[] = {
		{ "decode_u8", 1, "p_offset < 0 || p_offset > int64_t(size) - 1", Variant::INT },
		{ "decode_s8", 1, "p_offset < 0 || p_offset > int64_t(size) - 1", Variant::INT },
		{ "decode_u16", 2, "p_offset < 0 || p_offset > (int64_t(size) - 2)", Variant::INT },
		{ "decode_s16", 2, "p_offset < 0 || p_offset > (int64_t(size) - 2)", Variant::INT },
		{ "decode_u32", 4, "p_offset < 0 || p_offset > (int64_t(size) - 4)", Variant::INT },
		{ "decode_s32", 4, "p_offset < 0 || p_offset > (int64_t(size) - 4)", Variant::INT },
		{ "decode_u64", 8, "p_offset < 0 || p_offset > (int64_t(size) - 8)", Variant::INT },
		{ "decode_s64", 8, "p_offset < 0 || p_offset > (int64_t(size) - 8)", Variant::INT },
		{ "decode_half", 2, "p_offset < 0 || p_offset > (int64_t(size) - 2)", Variant::FLOAT },
		{ "decode_float", 4, "p_offset < 0 || p_offset > (int64_t(size) - 4)", Variant::FLOAT },
		{ "decode_double", 8, "p_offset < 0 || p_offset > (int64_t(size) - 8)", Variant::FLOAT },
	};
	PackedByteArray bytes;
	bytes.resize(9);
	bytes.fill(0x7f);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		const Variant zero = c.type == Variant::FLOAT ? Variant(0.0) : Variant(0);
		// The last offset that fits reads the last bytes.
		{
			ErrorCapture errors;
			const Variant got = call_ok(bytes, c.method, { 9 - c.width });
			EXPECT_TRUE(errors.empty());
			EXPECT_NE(got, Variant(0));
		}
		const int64_t bad[] = { 9 - c.width + 1, -1, INT64_MIN, INT64_MAX };
		for (int64_t offset : bad) {
			SCOPED_TRACE(offset);
			ErrorCapture errors;
			const Variant got = call_ok(bytes, c.method, { offset });
			EXPECT_EQ(got.get_type(), c.type);
			EXPECT_EQ(got, zero);
			expect_one_report(errors, std::string("func_PackedByteArray_") + c.method, std::string("Condition \"") + c.condition + "\" is true. Returning: 0");
		}
		// Nothing can be read from an empty array.
		ErrorCapture errors;
		EXPECT_EQ(call_ok(PackedByteArray(), c.method, { 0 }), zero);
		EXPECT_EQ(errors.count(), 1u);
	}
}

TEST(VariantCallByteArray, EncodeEveryWidth) {
	struct Case {
		const char *method;
		Variant value;
		std::vector<int> written;
	};
	const Case cases[] = {
		{ "encode_u8", 300, { 44 } },
		{ "encode_u8", 256, { 0 } },
		{ "encode_s8", -1, { 255 } },
		{ "encode_u16", -1, { 255, 255 } },
		{ "encode_s16", -1, { 255, 255 } },
		{ "encode_u16", 0x12345, { 0x45, 0x23 } },
		{ "encode_u32", 67305985, { 1, 2, 3, 4 } },
		{ "encode_s32", -2, { 0xfe, 0xff, 0xff, 0xff } },
		{ "encode_u64", int64_t(0x0807060504030201), { 1, 2, 3, 4, 5, 6, 7, 8 } },
		{ "encode_s64", INT64_MIN, { 0, 0, 0, 0, 0, 0, 0, 0x80 } },
		{ "encode_float", 1.0, { 0, 0, 0x80, 0x3f } },
		{ "encode_double", -2.0, { 0, 0, 0, 0, 0, 0, 0, 0xc0 } },
		{ "encode_half", 1.0, { 0x00, 0x3c } },
		{ "encode_half", 65504.0, { 0xff, 0x7b } },
		{ "encode_half", 65535.0, { 0xff, 0x7b } }, // Truncated, not rounded.
		{ "encode_half", 70000.0, { 0x00, 0x7c } },
		{ "encode_half", -INFINITY, { 0x00, 0xfc } },
		{ "encode_half", NAN, { 0xff, 0x7f } },
		{ "encode_half", -1e-10, { 0x00, 0x00 } },
		{ "encode_half", -0.0, { 0x00, 0x00 } },
		{ "encode_half", std::ldexp(1.0, -14), { 0x00, 0x04 } }, // Smallest normal half.
		{ "encode_half", std::ldexp(1.0, -15), { 0x00, 0x00 } }, // Subnormal halves are not made.
		{ "encode_half", -1.5, { 0x00, 0xbe } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.method) + " " + text_of(c.value.stringify()));
		// Written one byte in, surrounded by bytes that must stay.
		PackedByteArray shared;
		shared.resize(c.written.size() + 2);
		shared.fill(0xaa);
		Variant base = shared;
		ErrorCapture errors;
		call_on(base, c.method, { 1, c.value });
		EXPECT_TRUE(errors.empty());
		std::vector<int> expected = { 0xaa };
		expected.insert(expected.end(), c.written.begin(), c.written.end());
		expected.push_back(0xaa);
		EXPECT_EQ(bytes_vec(base), expected);
		EXPECT_EQ(shared[1], 0xaa); // The storage was made exclusive first.
	}
}

TEST(VariantCallByteArray, EncodeOutsideTheArrayReportsAndWritesNothing) {
	struct Case {
		const char *method;
		int width;
		Variant value;
	};
	const Case cases[] = {
		{ "encode_u8", 1, 1 },
		{ "encode_s8", 1, 1 },
		{ "encode_u16", 2, 1 },
		{ "encode_s16", 2, 1 },
		{ "encode_u32", 4, 1 },
		{ "encode_s32", 4, 1 },
		{ "encode_u64", 8, 1 },
		{ "encode_s64", 8, 1 },
		{ "encode_half", 2, 1.0 },
		{ "encode_float", 4, 1.0 },
		{ "encode_double", 8, 1.0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		const std::string condition = std::string("Condition \"p_offset < 0 || p_offset > int64_t(size) - ") + std::to_string(c.width) + "\" is true.";
		for (int64_t offset : { int64_t(9 - c.width + 1), int64_t(-1), INT64_MAX }) {
			PackedByteArray bytes;
			bytes.resize_zeroed(9);
			Variant base = bytes;
			ErrorCapture errors;
			call_on(base, c.method, { offset, c.value });
			expect_one_report(errors, std::string("func_PackedByteArray_") + c.method, condition);
			EXPECT_EQ(base, Variant(bytes));
		}
	}
}

TEST(VariantCallByteArray, HalfPrecisionDecoding) {
	struct Case {
		std::vector<uint8_t> bytes;
		double expected;
	};
	const Case cases[] = {
		{ { 0x00, 0x3c }, 1.0 },
		{ { 0x00, 0xc0 }, -2.0 },
		{ { 0xff, 0x7b }, 65504.0 },
		{ { 0x01, 0x00 }, std::ldexp(1.0, -24) }, // Smallest subnormal.
		{ { 0xff, 0x03 }, std::ldexp(1023.0, -24) }, // Largest subnormal.
		{ { 0x00, 0x02 }, std::ldexp(1.0, -15) },
		{ { 0x00, 0x04 }, std::ldexp(1.0, -14) },
		{ { 0x00, 0x7c }, INFINITY },
		{ { 0x00, 0xfc }, -INFINITY },
		{ { 0x00, 0x00 }, 0.0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.expected);
		PackedByteArray bytes;
		for (uint8_t b : c.bytes) {
			bytes.push_back(b);
		}
		EXPECT_EQ(double(call_ok(bytes, "decode_half", { 0 })), c.expected);
	}
	const double negative_zero = call_ok(bytes_of({ 0x00, 0x80 }), "decode_half", { 0 });
	EXPECT_TRUE(negative_zero == 0.0 && std::signbit(negative_zero));
	EXPECT_TRUE(std::isnan(double(call_ok(bytes_of({ 0x01, 0x7c }), "decode_half", { 0 }))));

	// Every half that is a number survives a round trip.
	Variant base = PackedByteArray{ 0, 0 };
	for (int h = 0; h < 0x10000; h++) {
		const int exponent = h & 0x7c00;
		if (exponent == 0x7c00 || (exponent == 0 && h != 0)) {
			continue; // Infinities and NaNs; subnormals and -0, which encode as +0.
		}
		call_on(base, "encode_u16", { 0, h });
		const double value = call_on(base, "decode_half", { 0 });
		call_on(base, "encode_half", { 0, value });
		ASSERT_EQ(int64_t(call_on(base, "decode_u16", { 0 })), h) << h;
	}
}

TEST(VariantCallByteArray, FloatAndDoubleRoundTrip) {
	Variant base = PackedByteArray();
	call_on(base, "resize", { 12 });
	call_on(base, "encode_float", { 1, 0.1 });
	EXPECT_EQ(double(call_on(base, "decode_float", { 1 })), double(0.1f));
	call_on(base, "encode_double", { 4, -123.456 });
	EXPECT_EQ(double(call_on(base, "decode_double", { 4 })), -123.456);
}

TEST(VariantCallByteArray, ByteSwaps) {
	struct Case {
		const char *method;
		std::vector<Variant> args;
		std::vector<uint8_t> before;
		std::vector<int> after;
		std::string error;
	};
	const Case cases[] = {
		{ "bswap16", {}, { 1, 2, 3, 4 }, { 2, 1, 4, 3 }, "" },
		{ "bswap16", {}, { 1, 2, 3, 4, 5 }, { 2, 1, 4, 3, 5 }, "" },
		{ "bswap16", { 1, 1 }, { 1, 2, 3, 4 }, { 1, 3, 2, 4 }, "" },
		{ "bswap16", { 0, 3 }, { 1, 2, 3, 4 }, { 1, 2, 3, 4 }, "Condition \"p_count > floor((sz - p_offset) / 2)\" is true." },
		{ "bswap16", { 3 }, { 1, 2, 3, 4 }, { 1, 2, 3, 4 }, "Condition \"p_offset < 0 || p_offset > int64_t(sz) - 2\" is true." },
		{ "bswap16", { -1 }, { 1, 2, 3, 4 }, { 1, 2, 3, 4 }, "Condition \"p_offset < 0 || p_offset > int64_t(sz) - 2\" is true." },
		{ "bswap16", { 0, 0 }, { 1, 2 }, { 1, 2 }, "" },
		{ "bswap16", { 5 }, {}, {}, "" }, // An empty array does nothing, whatever the offset.
		{ "bswap16", { 0, -7 }, { 1, 2, 3, 4 }, { 2, 1, 4, 3 }, "" }, // Any negative count means all.
		{ "bswap32", { 1, 1 }, { 0, 1, 2, 3, 4 }, { 0, 4, 3, 2, 1 }, "" },
		{ "bswap32", {}, { 1, 2, 3, 4, 5, 6, 7, 8, 9 }, { 4, 3, 2, 1, 8, 7, 6, 5, 9 }, "" },
		{ "bswap32", { 0, 3 }, { 1, 2, 3, 4, 5, 6, 7, 8 }, { 1, 2, 3, 4, 5, 6, 7, 8 }, "Condition \"p_count > floor((sz - p_offset) / 4)\" is true." },
		{ "bswap32", { 2 }, { 1, 2, 3, 4, 5 }, { 1, 2, 3, 4, 5 }, "Condition \"p_offset < 0 || p_offset > int64_t(sz) - 4\" is true." },
		{ "bswap64", {}, { 1, 2, 3, 4, 5, 6, 7, 8 }, { 8, 7, 6, 5, 4, 3, 2, 1 }, "" },
		{ "bswap64", { 0, 2 }, { 1, 2, 3, 4, 5, 6, 7, 8 }, { 1, 2, 3, 4, 5, 6, 7, 8 }, "Condition \"p_count > floor((sz - p_offset) / 8)\" is true." },
		{ "bswap64", {}, { 1, 2, 3 }, { 1, 2, 3 }, "Condition \"p_offset < 0 || p_offset > int64_t(sz) - 8\" is true." },
		{ "bswap64", { INT64_MAX, 1 }, { 1, 2, 3, 4, 5, 6, 7, 8 }, { 1, 2, 3, 4, 5, 6, 7, 8 }, "Condition \"p_offset < 0 || p_offset > int64_t(sz) - 8\" is true." },
		{ "bswap64", { 0, INT64_MAX }, { 1, 2, 3, 4, 5, 6, 7, 8 }, { 1, 2, 3, 4, 5, 6, 7, 8 }, "Condition \"p_count > floor((sz - p_offset) / 8)\" is true." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.before.size()) + " bytes, " + std::to_string(c.args.size()) + " arguments");
		PackedByteArray before;
		for (uint8_t b : c.before) {
			before.push_back(b);
		}
		Variant base = before;
		ErrorCapture errors;
		call_on(base, c.method, c.args);
		EXPECT_EQ(bytes_vec(base), c.after);
		if (c.error.empty()) {
			EXPECT_TRUE(errors.empty());
		} else {
			expect_one_report(errors, std::string("func_PackedByteArray_") + c.method, c.error);
		}
		EXPECT_EQ(bytes_vec(before), std::vector<int>(c.before.begin(), c.before.end())); // Shared storage untouched.
	}
}

/* PackedByteArray: encoded values */

TEST(VariantCallByteArray, EncodedValuesRoundTrip) {
	const Variant values[] = { 42, "text", Vector3(1, 2, 3), Array{ 1, "a" }, PackedByteArray{ 1, 2, 3 }, Variant() };
	for (const Variant &value : values) {
		SCOPED_TRACE(text_of(value.stringify()));
		int len = 0;
		ASSERT_EQ(encode_variant(value, nullptr, len), OK);
		Variant base = PackedByteArray();
		call_on(base, "resize", { len + 3 });
		ErrorCapture errors;
		EXPECT_EQ(call_on(base, "encode_var", { 3, value }), Variant(len));
		EXPECT_EQ(call_on(base, "has_encoded_var", { 3 }), Variant(true));
		EXPECT_EQ(call_on(base, "decode_var_size", { 3 }), Variant(len));
		const Variant back = call_on(base, "decode_var", { 3 });
		EXPECT_EQ(back.get_type(), value.get_type());
		EXPECT_EQ(back, value);
		EXPECT_TRUE(errors.empty());
	}
}

TEST(VariantCallByteArray, EncodeVarThatDoesNotFitIsRefusedSilently) {
	const PackedByteArray original = bytes_of({ 9, 9, 9, 9, 9, 9, 9 });
	for (int64_t offset : { int64_t(0), int64_t(4), int64_t(7), int64_t(100), INT64_MAX }) {
		SCOPED_TRACE(offset);
		Variant base = original;
		ErrorCapture errors;
		EXPECT_EQ(call_on(base, "encode_var", { offset, "a longer text than fits" }), Variant(-1));
		EXPECT_TRUE(errors.empty());
		EXPECT_EQ(base, Variant(original));
	}
	// Exactly fitting is fine: an int takes 8 bytes here.
	Variant base = bytes_of({ 0, 0, 0, 0, 0, 0, 0, 0 });
	EXPECT_EQ(call_on(base, "encode_var", { 0, 5 }), Variant(8));
	EXPECT_EQ(call_on(base, "decode_var", { 0 }), Variant(5));
	EXPECT_EQ(call_on(base, "encode_var", { 1, 5 }), Variant(-1));
}

TEST(VariantCallByteArray, EncodedValuesRejectNegativeOffsets) {
	struct Case {
		const char *method;
		std::vector<Variant> args;
		Variant expected;
		const char *returning;
	};
	const Case cases[] = {
		{ "has_encoded_var", { -1 }, false, "false" },
		{ "decode_var", { -1 }, Variant(), "Variant()" },
		{ "decode_var_size", { -1 }, 0, "0" },
		{ "encode_var", { -1, 1 }, -1, "-1" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		Variant base = bytes_of({ 2, 0, 0, 0, 1, 0, 0, 0 });
		ErrorCapture errors;
		EXPECT_EQ(call_on(base, c.method, c.args), c.expected);
		expect_one_report(errors, std::string("func_PackedByteArray_") + c.method, std::string("Condition \"p_offset < 0\" is true. Returning: ") + c.returning);
		EXPECT_EQ(base, Variant(bytes_of({ 2, 0, 0, 0, 1, 0, 0, 0 })));
	}
}

TEST(VariantCallByteArray, DecodingPastTheDataFails) {
	const PackedByteArray bytes = bytes_of({ 2, 0, 0, 0, 1, 0, 0, 0 });
	for (int64_t offset : { int64_t(8), int64_t(6), int64_t(9), INT64_MAX }) {
		SCOPED_TRACE(offset);
		ErrorCapture errors;
		EXPECT_EQ(call_ok(bytes, "decode_var", { offset }).get_type(), Variant::NIL);
		EXPECT_TRUE(errors.has("Condition \"len < 4\" is true."));
		EXPECT_EQ(call_ok(bytes, "has_encoded_var", { offset }), Variant(false));
		EXPECT_EQ(call_ok(bytes, "decode_var_size", { offset }), Variant(0));
	}
	// A header that claims more than follows.
	ErrorCapture errors;
	EXPECT_EQ(call_ok(bytes_of({ 2, 0, 0, 0, 1 }), "decode_var", { 0 }).get_type(), Variant::NIL);
	EXPECT_FALSE(errors.empty());
	EXPECT_EQ(call_ok(PackedByteArray(), "has_encoded_var", { 0 }), Variant(false));
}

/* PackedByteArray: reinterpretation */

TEST(VariantCallByteArray, ReinterpretAsOtherPackedArrays) {
	EXPECT_EQ(call_ok(bytes_of({ 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff }), "to_int32_array"), Variant(PackedInt32Array{ 1, -1 }));
	EXPECT_EQ(call_ok(bytes_of({ 2, 1, 0, 0, 0, 0, 0, 0x80 }), "to_int64_array"), Variant(PackedInt64Array{ int64_t(0x8000000000000102) }));
	EXPECT_EQ(call_ok(bytes_of({ 0, 0, 0x80, 0x3f, 0, 0, 0, 0xc0 }), "to_float32_array"), Variant(PackedFloat32Array{ 1.0f, -2.0f }));
	EXPECT_EQ(call_ok(bytes_of({ 0, 0, 0, 0, 0, 0, 0xf0, 0x3f }), "to_float64_array"), Variant(PackedFloat64Array{ 1.0 }));
	EXPECT_EQ(call_ok(bytes_of({ 0, 0, 0x80, 0x3f, 0, 0, 0, 0x40 }), "to_vector2_array"), Variant(PackedVector2Array{ Vector2(1, 2) }));

	// The forward conversions undo the reinterpreting ones.
	const PackedVector3Array v3 = { Vector3(1, 2, 3), Vector3(-4, 5.5, 6) };
	EXPECT_EQ(call_ok(call_ok(v3, "to_byte_array"), "to_vector3_array"), Variant(v3));
	const PackedVector4Array v4 = { Vector4(1, 2, 3, 4) };
	EXPECT_EQ(call_ok(call_ok(v4, "to_byte_array"), "to_vector4_array"), Variant(v4));
	const PackedColorArray colors = { Color(0.1, 0.2, 0.3, 0.4), Color(1, 1, 1, 1) };
	EXPECT_EQ(call_ok(call_ok(colors, "to_byte_array"), "to_color_array"), Variant(colors));

	const char *methods[] = { "to_int32_array", "to_int64_array", "to_float32_array", "to_float64_array", "to_vector2_array", "to_vector3_array", "to_vector4_array", "to_color_array" };
	for (const char *method : methods) {
		SCOPED_TRACE(method);
		ErrorCapture errors;
		const Variant got = call_ok(PackedByteArray(), method);
		EXPECT_EQ(call_ok(got, "size"), Variant(0));
		EXPECT_TRUE(errors.empty());
	}
}

TEST(VariantCallByteArray, ReinterpretReportsASizeThatIsNoMultiple) {
	struct Case {
		const char *method;
		int bytes;
		const char *function;
		const char *condition;
		const char *message;
	};
	const Case cases[] = {
		{ "to_int32_array", 6, "func_PackedByteArray_decode_s32_array", "size % sizeof(int32_t)", "PackedByteArray size must be a multiple of 4 (size of 32-bit integer) to convert to PackedInt32Array." },
		{ "to_int64_array", 12, "func_PackedByteArray_decode_s64_array", "size % sizeof(int64_t)", "PackedByteArray size must be a multiple of 8 (size of 64-bit integer) to convert to PackedInt64Array." },
		{ "to_float32_array", 5, "func_PackedByteArray_decode_float_array", "size % sizeof(float)", "PackedByteArray size must be a multiple of 4 (size of 32-bit float) to convert to PackedFloat32Array." },
		{ "to_float64_array", 4, "func_PackedByteArray_decode_double_array", "size % sizeof(double)", "PackedByteArray size must be a multiple of 8 (size of 64-bit double) to convert to PackedFloat64Array." },
		{ "to_vector2_array", 9, "func_PackedByteArray_decode_vector2_array", "size % sizeof(Vector2)", "PackedByteArray size must be a multiple of 8 (size of Vector2) to convert to PackedVector2Array." },
		{ "to_vector3_array", 16, "func_PackedByteArray_decode_vector3_array", "size % sizeof(Vector3)", "PackedByteArray size must be a multiple of 12 (size of Vector3) to convert to PackedVector3Array." },
		{ "to_vector4_array", 20, "func_PackedByteArray_decode_vector4_array", "size % sizeof(Vector4)", "PackedByteArray size must be a multiple of 16 (size of Vector4) to convert to PackedVector4Array." },
		{ "to_color_array", 8, "func_PackedByteArray_decode_color_array", "size % sizeof(Color)", "PackedByteArray size must be a multiple of 16 (size of Color variant) to convert to PackedColorArray." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		PackedByteArray bytes;
		bytes.resize_zeroed(c.bytes);
		ErrorCapture errors;
		const Variant got = call_ok(bytes, c.method);
		EXPECT_EQ(call_ok(got, "size"), Variant(0));
		expect_one_report(errors, c.function, std::string("Condition \"") + c.condition + "\" is true. Returning: dest", c.message);
	}
	PackedByteArray two_vectors;
	two_vectors.resize_zeroed(24);
	EXPECT_EQ(call_ok(call_ok(two_vectors, "to_vector3_array"), "size"), Variant(2));
}

/* PackedByteArray: text */

TEST(VariantCallByteArray, TextDecoders) {
	struct Case {
		const char *method;
		std::vector<uint8_t> bytes;
		const char *expected; // UTF-8; invalid input is replaced by U+FFFD
	};
	const Case cases[] = {
		{ "get_string_from_ascii", { 0x41, 0x00, 0x42 }, "A" },
		{ "get_string_from_ascii", { 0x48, 0x69, 0x00, 0x41 }, "Hi" },
		{ "get_string_from_ascii", { 0xe9 }, "é" },
		{ "get_string_from_ascii", { 0x00, 0x41 }, "" },
		{ "get_string_from_ascii", { 0x7f, 0x80, 0xff }, "\x7f\xc2\x80\xc3\xbf" },
		{ "get_string_from_utf8", { 0x41, 0x00, 0x42 }, "A" },
		{ "get_string_from_utf8", { 0x48, 0x69, 0x00, 0x41 }, "Hi" },
		{ "get_string_from_utf8", { 0xef, 0xbb, 0xbf, 0x41 }, "A" },
		{ "get_string_from_utf8", { 0xc3, 0xa9, 0x0d, 0x0a }, "é\r\n" },
		{ "get_string_from_utf8", { 0xf0, 0x9f, 0x98, 0x80 }, "\xf0\x9f\x98\x80" },
		{ "get_string_from_utf8", { 0x41, 0xff, 0x42 }, "A\xef\xbf\xbd" "B" },
		{ "get_string_from_utf8", { 0xe2, 0x82 }, "\xef\xbf\xbd\xef\xbf\xbd" },
		{ "get_string_from_utf16", { 0xff, 0xfe, 0x41, 0x00 }, "A" },
		{ "get_string_from_utf16", { 0xfe, 0xff, 0x00, 0x41 }, "A" },
		{ "get_string_from_utf16", { 0x41, 0x00, 0x42 }, "A" },
		{ "get_string_from_utf16", { 0x41, 0x00, 0x42, 0x00, 0x43 }, "AB" },
		{ "get_string_from_utf16", { 0x41, 0x00, 0x00, 0x00, 0x42, 0x00 }, "A" },
		{ "get_string_from_utf16", { 0x3d, 0xd8, 0x00, 0xde }, "\xf0\x9f\x98\x80" },
		{ "get_string_from_utf16", { 0x41 }, "" },
		// wchar_t is 32 bits here: wide text is UTF-32.
		{ "get_string_from_wchar", { 0xe9, 0x00, 0x00, 0x00, 0x00, 0xf6, 0x01, 0x00 }, "é\xf0\x9f\x98\x80" },
		{ "get_string_from_wchar", { 0x41, 0x00, 0x00, 0x00, 0x42 }, "A" },
		{ "get_string_from_utf32", { 0x41, 0, 0, 0, 0x00, 0xf6, 0x01, 0x00 }, "A\xf0\x9f\x98\x80" },
		{ "get_string_from_utf32", { 0x41, 0, 0, 0, 0x42, 0, 0 }, "A" },
		{ "get_string_from_utf32", { 0x00, 0xd8, 0, 0 }, "\xef\xbf\xbd" },
		{ "get_string_from_utf32", { 0x00, 0x00, 0x11, 0x00 }, "\xef\xbf\xbd" },
		{ "get_string_from_utf32", { 0x41, 0x00 }, "" },
		{ "get_string_from_utf32", { 0x41, 0, 0, 0, 0, 0, 0, 0 }, "A\xef\xbf\xbd" },
		{ "hex_encode", { 0x0a, 0xff }, "0aff" },
		{ "hex_encode", { 0x00, 0x0f, 0xa0, 0xff }, "000fa0ff" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.method) + " -> " + c.expected);
		PackedByteArray bytes;
		for (uint8_t b : c.bytes) {
			bytes.push_back(b);
		}
		const Variant got = call_ok(bytes, c.method);
		EXPECT_EQ(got.get_type(), Variant::STRING);
		EXPECT_EQ(text_of(got), c.expected);
	}

	const char *methods[] = { "get_string_from_ascii", "get_string_from_utf8", "get_string_from_utf16", "get_string_from_utf32", "get_string_from_wchar", "get_string_from_multibyte_char", "hex_encode" };
	for (const char *method : methods) {
		SCOPED_TRACE(method);
		ErrorCapture errors;
		EXPECT_EQ(call_ok(PackedByteArray(), method), Variant(String()));
		EXPECT_TRUE(errors.empty());
	}
}

namespace {

// Answers the multibyte request with the encoding name and the bytes as Latin-1.
class VcArrayMultibyteOS : public TestOS {
public:
	String multibyte_to_string(const String &p_encoding, const Vector<uint8_t> &p_bytes) const override {
		String bytes;
		bytes.append_latin1(reinterpret_cast<const char *>(p_bytes.ptr()), int(p_bytes.size()));
		return p_encoding + ":" + bytes;
	}
};

} // namespace

TEST(VariantCallByteArray, MultibyteTextComesFromTheOs) {
	ASSERT_EQ(OS::get_singleton(), nullptr);
	EXPECT_EQ(call_ok(bytes_of({ 0x41 }), "get_string_from_multibyte_char", { "cp1252" }), Variant(String())); // No OS yet.
	VcArrayMultibyteOS os;
	EXPECT_EQ(call_ok(bytes_of({ 0x41, 0x42 }), "get_string_from_multibyte_char", { "cp1252" }), Variant("cp1252:AB"));
	EXPECT_EQ(call_ok(bytes_of({ 0x41 }), "get_string_from_multibyte_char"), Variant(":A")); // The default names no encoding.
	EXPECT_EQ(call_ok(PackedByteArray(), "get_string_from_multibyte_char", { "cp1252" }), Variant(String()));
}

TEST(VariantCallByteArray, StringsSurviveEveryEncoding) {
	const String text = String::utf8("Zalvo é ✓ 😀");
	struct Case {
		PackedByteArray bytes;
		const char *method;
	};
	const Case cases[] = {
		{ text.to_utf8_buffer(), "get_string_from_utf8" },
		{ text.to_utf16_buffer(), "get_string_from_utf16" },
		{ text.to_utf32_buffer(), "get_string_from_utf32" },
		{ text.to_wchar_buffer(), "get_string_from_wchar" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		EXPECT_EQ(call_ok(c.bytes, c.method), Variant(text));
	}
	EXPECT_EQ(call_ok(String("plain").to_ascii_buffer(), "get_string_from_ascii"), Variant("plain"));
}

/* PackedByteArray: compression */

TEST(VariantCallByteArray, CompressionRoundTrips) {
	PackedByteArray data;
	for (int i = 0; i < 5000; i++) {
		data.push_back(uint8_t((i * 7) % 13));
	}
	for (int mode : { 0, 1, 2, 3 }) {
		SCOPED_TRACE(mode);
		ErrorCapture errors;
		const PackedByteArray packed = call_ok(data, "compress", { mode });
		ASSERT_GT(packed.size(), 0);
		EXPECT_LT(packed.size(), data.size());
		EXPECT_EQ(call_ok(packed, "decompress", { data.size(), mode }), Variant(data));
		// A larger buffer still gives exactly the data.
		EXPECT_EQ(call_ok(packed, "decompress", { data.size() * 3, mode }), Variant(data));
		if (mode == 1 || mode == 3) {
			EXPECT_EQ(call_ok(packed, "decompress_dynamic", { -1, mode }), Variant(data));
			EXPECT_EQ(call_ok(packed, "decompress_dynamic", { data.size(), mode }), Variant(data));
		}
		EXPECT_TRUE(errors.empty());
	}
	// Mode 0 is the default.
	EXPECT_EQ(call_ok(data, "compress"), call_ok(data, "compress", { 0 }));
	EXPECT_EQ(call_ok(call_ok(data, "compress"), "decompress", { data.size() }), Variant(data));
}

TEST(VariantCallByteArray, CompressionFailures) {
	const PackedByteArray data = bytes_of({ 1, 2, 3, 4, 5, 6, 7, 8 });
	{
		ErrorCapture errors;
		EXPECT_EQ(call_ok(PackedByteArray(), "compress", { 1 }), Variant(PackedByteArray()));
		EXPECT_TRUE(errors.empty());
	}
	for (int mode : { 4, 99, -1 }) {
		SCOPED_TRACE(mode);
		ErrorCapture errors;
		EXPECT_EQ(call_ok(data, "compress", { mode }), Variant(PackedByteArray()));
		EXPECT_TRUE(errors.has("Condition \"p_size < 0\" is true."));
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(call_ok(PackedByteArray(), "decompress", { 0 }), Variant(PackedByteArray()));
		expect_one_report(errors, "func_PackedByteArray_decompress", "Method/function failed. Returning: decompressed", "Decompression buffer size must be greater than zero.");
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(call_ok(data, "decompress", { -5 }), Variant(PackedByteArray()));
		expect_one_report(errors, "func_PackedByteArray_decompress", "Method/function failed. Returning: decompressed", "Decompression buffer size must be greater than zero.");
	}
	{
		// A buffer no allocation can hold: refused, nothing decompressed.
		ErrorCapture errors;
		EXPECT_EQ(call_ok(call_ok(data, "compress", { 1 }), "decompress", { INT64_MAX, 1 }), Variant(PackedByteArray()));
		EXPECT_FALSE(errors.empty());
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(call_ok(PackedByteArray(), "decompress", { 10 }), Variant(PackedByteArray()));
		expect_one_report(errors, "func_PackedByteArray_decompress", "Method/function failed. Returning: decompressed", "Compressed buffer size must be greater than zero.");
	}
	{
		// Not Deflate data: the front end reports, the result is empty.
		ErrorCapture errors;
		EXPECT_EQ(call_ok(data, "decompress", { 100, 1 }), Variant(PackedByteArray()));
		EXPECT_FALSE(errors.empty());
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(call_ok(data, "decompress_dynamic", { -1, 1 }), Variant(PackedByteArray()));
		ASSERT_FALSE(errors.empty());
		EXPECT_EQ(errors.last().function, "func_PackedByteArray_decompress_dynamic");
		EXPECT_EQ(errors.last().error, "Method/function failed. Returning: decompressed");
		EXPECT_EQ(errors.last().message, "Decompression failed.");
	}
	{
		// Output over the limit: nothing partial is handed out.
		PackedByteArray big;
		big.resize_zeroed(4096);
		const PackedByteArray packed = call_ok(big, "compress", { 1 });
		ErrorCapture errors;
		EXPECT_EQ(call_ok(packed, "decompress_dynamic", { 100, 1 }), Variant(PackedByteArray()));
		EXPECT_TRUE(errors.has("Decompression failed."));
	}
	{
		// The growing form does not take FastLZ.
		ErrorCapture errors;
		EXPECT_EQ(call_ok(call_ok(data, "compress", { 0 }), "decompress_dynamic", { -1, 0 }), Variant(PackedByteArray()));
		EXPECT_TRUE(errors.has("Decompression failed."));
	}
}
