#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/variant/variant.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

std::string u8(const String &p_str) {
	const CharString cs = p_str.utf8();
	return std::string(cs.get_data(), cs.length());
}

class VariantText : public ::testing::Test {
protected:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
	}
};

class NamedObject : public Object {
public:
	String to_string() override { return "named object"; }
};

} // namespace

TEST_F(VariantText, DisplayFormOfEveryType) {
	const double dinf = std::numeric_limits<double>::infinity();
	Transform3D t3;
	t3.origin = Vector3(1, 2, 3);
	Dictionary d;
	d["key"] = 1;
	d[StringName("name")] = NodePath("a/b");
	d[2.5] = Array();
	struct Case {
		Variant value;
		const char *text;
	};
	const Case cases[] = {
		{ Variant(), "<null>" },
		{ Variant(true), "true" },
		{ Variant(false), "false" },
		{ Variant(int64_t(-42)), "-42" },
		{ Variant(INT64_MIN), "-9223372036854775808" },
		{ Variant(3.0), "3.0" },
		{ Variant(0.1), "0.1" },
		{ Variant(-0.0), "0.0" },
		{ Variant(123.456), "123.456" },
		{ Variant(1e-20), "0.0" },
		{ Variant(std::numeric_limits<double>::quiet_NaN()), "nan" },
		{ Variant(dinf), "inf" },
		{ Variant(-dinf), "-inf" },
		{ Variant("plain \"text\""), "plain \"text\"" },
		{ Variant(Vector2(1, 2.5)), "(1.0, 2.5)" },
		{ Variant(Vector2i(-1, 2)), "(-1, 2)" },
		{ Variant(Vector3(0.5, 0, -1)), "(0.5, 0.0, -1.0)" },
		{ Variant(Vector4i(1, 2, 3, 4)), "(1, 2, 3, 4)" },
		{ Variant(Rect2(1, 2, 3, 4)), "[P: (1.0, 2.0), S: (3.0, 4.0)]" },
		{ Variant(Rect2i(1, 2, 3, 4)), "[P: (1, 2), S: (3, 4)]" },
		{ Variant(::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6))), "[P: (1.0, 2.0, 3.0), S: (4.0, 5.0, 6.0)]" },
		{ Variant(Plane(0, 1, 0, 2)), "[N: (0.0, 1.0, 0.0), D: 2]" },
		{ Variant(Quaternion(0, 0, 0, 1)), "(0, 0, 0, 1)" },
		{ Variant(Color(1, 0.5, 0, 1)), "(1.0, 0.5, 0.0, 1.0)" },
		{ Variant(Transform2D()), "[X: (1.0, 0.0), Y: (0.0, 1.0), O: (0.0, 0.0)]" },
		{ Variant(Basis()), "[X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0)]" },
		{ Variant(t3), "[X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0), O: (1.0, 2.0, 3.0)]" },
		{ Variant(Projection()), "[X: (1.0, 0.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0, 0.0), Z: (0.0, 0.0, 1.0, 0.0), W: (0.0, 0.0, 0.0, 1.0)]" },
		{ Variant(StringName("a name")), "a name" },
		{ Variant(NodePath("/root/x:prop")), "/root/x:prop" },
		{ Variant(::RID()), "RID(0)" },
		{ Variant(::RID::from_uint64(UINT64_MAX)), "RID(18446744073709551615)" },
		{ Variant((Object *)nullptr), "<Object#null>" },
		{ Variant(Dictionary()), "{  }" },
		{ Variant(d), "{ \"key\": 1, &\"name\": ^\"a/b\", 2.5: [] }" },
		{ Variant(Array()), "[]" },
		{ Variant({ Variant(StringName("q\"n")) }), "[&\"q\\\"n\"]" },
		{ Variant({ Variant("line\nbreak"), Variant(1), Variant({ Variant() }) }), "[\"line\\nbreak\", 1, [<null>]]" },
		{ Variant(PackedByteArray()), "[]" },
		{ Variant(PackedInt64Array({ 1, -2 })), "[1, -2]" },
		{ Variant(PackedFloat32Array({ 0.5f, 3.0f })), "[0.5, 3.0]" },
		{ Variant(PackedStringArray({ "a", "b\"c" })), "[\"a\", \"b\\\"c\"]" },
		{ Variant(PackedVector2Array({ Vector2(1, 2) })), "[(1.0, 2.0)]" },
		{ Variant(PackedColorArray({ Color(1, 1, 1, 1) })), "[(1.0, 1.0, 1.0, 1.0)]" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(u8(c.value.stringify()), c.text);
		EXPECT_EQ(u8(String(c.value)), c.text);
	}
}

TEST_F(VariantText, SelfContainingArrayStopsAtTheDepthLimit) {
	Array a;
	a.push_back(a);
	ErrorCapture capture;
	const String text = Variant(a).stringify();
	std::string expected;
	for (int i = 0; i < 101; i++) {
		expected += "[";
	}
	expected += "[...]";
	for (int i = 0; i < 101; i++) {
		expected += "]";
	}
	EXPECT_EQ(u8(text), expected);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_recursion_count > 100\" is true. Returning: \"[...]\"");
	EXPECT_EQ(capture.last().message, "Maximum array recursion reached!");
	EXPECT_EQ(capture.last().function, "stringify");
	a.clear();
}

TEST_F(VariantText, SelfContainingDictionaryStopsAtTheDepthLimit) {
	Dictionary d;
	d["self"] = d;
	ErrorCapture capture;
	const std::string text = u8(Variant(d).stringify());
	EXPECT_EQ(text.find("{ \"self\": { \"self\": "), 0u);
	EXPECT_NE(text.find("{ ... }"), std::string::npos);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_recursion_count > 100\" is true. Returning: \"{ ... }\"");
	EXPECT_EQ(capture.last().message, "Maximum dictionary recursion reached!");
	d.clear();
}

TEST_F(VariantText, ObjectsUseTheirOwnTextUntilFreed) {
	NamedObject *object = memnew(NamedObject);
	const Variant v = object;
	EXPECT_EQ(u8(v.stringify()), "named object");
	memdelete(object);
	EXPECT_EQ(u8(v.stringify()), "<Freed Object>");

	Ref<RefCounted> counted;
	counted.instantiate();
	const Variant rc = counted;
	EXPECT_EQ(rc.stringify(), counted->to_string());
}

TEST_F(VariantText, CallErrorTexts) {
	const Variant text_arg = "not a number";
	const Variant *args[] = { &text_arg };
	const StringName method("do_thing");
	struct Case {
		int kind;
		int argument;
		int expected;
		bool with_args;
		const char *text;
	};
	const Case cases[] = {
		{ 0, 0, 0, true, "Call OK" },
		{ 1, 0, 0, true, "'do_thing': Method not found" },
		{ 2, 0, Variant::INT, true, "'do_thing': Cannot convert argument 1 from String to int" },
		{ 2, 0, Variant::INT, false, "'do_thing': Cannot convert argument 1 from [missing argptr, type unknown] to int" },
		{ 3, 0, 0, true, "'do_thing': Method expected 0 argument(s), but called with 1" },
		{ 4, 0, 3, true, "'do_thing': Method expected 3 argument(s), but called with 1" },
		{ 5, 0, 0, true, "'do_thing': Instance is null" },
		{ 6, 0, 0, true, "'do_thing': Method not const in const instance" },
		{ 7, 0, 0, true, "'do_thing': " },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.kind);
		Callable::CallError ce;
		ce.error = (Callable::CallError::Error)c.kind;
		ce.argument = c.argument;
		ce.expected = c.expected;
		EXPECT_EQ(u8(Variant::get_call_error_text(method, c.with_args ? args : nullptr, 1, ce)), c.text);
	}

	Object *object = memnew(Object);
	Callable::CallError ce;
	ce.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	EXPECT_EQ(u8(Variant::get_call_error_text(object, method, nullptr, 0, ce)), "'Object::do_thing': Method not found");
	memdelete(object);
}

TEST_F(VariantText, CallableErrorTexts) {
	Object *object = memnew(Object);
	const Callable target(object, "do_thing");
	const Callable dropping = target.unbind(2);
	Callable::CallError ce;
	ce.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	const Variant one = 1;
	const Variant *args[] = { &one };
	EXPECT_EQ(u8(Variant::get_callable_error_text(dropping, args, 1, ce)), "Callable unbinds 2 arguments, but called with 1");
	EXPECT_EQ(u8(Variant::get_callable_error_text(target, args, 1, ce)), "'Object::do_thing': Method not found");

	// Bound arguments follow the given ones in the reported list.
	const Callable bound = target.bind("extra");
	ce.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
	ce.argument = 1;
	ce.expected = Variant::INT;
	EXPECT_EQ(u8(Variant::get_callable_error_text(bound, args, 1, ce)), "'Object::do_thing': Cannot convert argument 2 from String to int");
	memdelete(object);
}

TEST_F(VariantText, ReportedCallErrors) {
	ErrorCapture capture;
	Callable::CallError ce;
	ce.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
	ce.argument = 0;
	ce.expected = Variant::FLOAT;
	_variant_call_error(Variant(1), "m", ce);
	ce.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
	_variant_call_error(Variant(1), "m", ce);
	ce.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	_variant_call_error(Variant(Vector2()), "m", ce);
	ce.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
	_variant_call_error(Variant(1), "m", ce);
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.errors[0].error, "Invalid type for argument #0, expected 'float'.");
	EXPECT_EQ(capture.errors[1].error, "Too many arguments for method 'm'");
	EXPECT_EQ(capture.errors[2].error, "Invalid method 'm' for type 'Vector2'.");
	EXPECT_EQ(capture.errors[2].function, "_variant_call_error");
	EXPECT_EQ(capture.errors[2].file, "core/variant/variant.cpp");
}
