#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class CTVNode : public Object {
	ZVCLASS(CTVNode, Object);
};

class CTVNode2D : public CTVNode {
	ZVCLASS(CTVNode2D, CTVNode);
};

class CTVOther : public Object {
	ZVCLASS(CTVOther, Object);
};

class ContainerTypeValidateTest : public ::testing::Test {
protected:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		CTVNode2D::initialize_class();
		CTVOther::initialize_class();
	}

	static ContainerTypeValidate make(Variant::Type p_type, const char *p_class = nullptr, const char *p_container = "TypedArray") {
		ContainerTypeValidate v;
		v.type = p_type;
		if (p_class) {
			v.class_name = StringName(p_class);
		}
		v.container_name = p_container;
		return v;
	}
};

TEST_F(ContainerTypeValidateTest, UntypedPassesEveryValueUnchanged) {
	ContainerTypeValidate untyped;
	EXPECT_STREQ(untyped.container_name, "container");
	const Variant values[] = { Variant(), Variant(1), Variant(2.5), Variant("text"), Variant(StringName("name")), Variant(Vector2(1, 2)), Variant(Array()) };
	ErrorCapture capture;
	for (const Variant &original : values) {
		Variant value = original;
		EXPECT_TRUE(untyped.validate(value, "push_back"));
		EXPECT_EQ(value.get_type(), original.get_type());
		EXPECT_TRUE(value.hash_compare(original));
	}
	EXPECT_TRUE(capture.empty());
}

TEST_F(ContainerTypeValidateTest, ConvertsTheFourAllowedPairs) {
	{
		ContainerTypeValidate check = make(Variant::FLOAT);
		Variant value = 3;
		EXPECT_TRUE(check.validate(value, "push_back"));
		ASSERT_EQ(value.get_type(), Variant::FLOAT);
		EXPECT_EQ((double)value, 3.0);
	}
	{
		// The integer goes through a 32-bit float, so precision beyond 2^24 is lost.
		ContainerTypeValidate check = make(Variant::FLOAT);
		Variant value = (int64_t)16777217;
		EXPECT_TRUE(check.validate(value, "push_back"));
		ASSERT_EQ(value.get_type(), Variant::FLOAT);
		EXPECT_EQ((double)value, 16777216.0);
	}
	{
		ContainerTypeValidate check = make(Variant::STRING);
		Variant value = StringName("abc");
		EXPECT_TRUE(check.validate(value, "push_back"));
		ASSERT_EQ(value.get_type(), Variant::STRING);
		EXPECT_TRUE(String(value) == "abc");
	}
	{
		ContainerTypeValidate check = make(Variant::STRING_NAME);
		Variant value = String("abc");
		EXPECT_TRUE(check.validate(value, "push_back"));
		ASSERT_EQ(value.get_type(), Variant::STRING_NAME);
		EXPECT_TRUE(StringName(value) == StringName("abc"));
	}
}

struct TypeRefusal {
	Variant::Type type;
	Variant value;
	const char *message;
};

TEST_F(ContainerTypeValidateTest, RefusesOtherTypesWithTheTypeError) {
	const TypeRefusal cases[] = {
		{ Variant::INT, Variant(2.5), "Attempted to push_back a variable of type 'float' into a TypedArray of type 'int'." },
		{ Variant::STRING, Variant(1), "Attempted to push_back a variable of type 'int' into a TypedArray of type 'String'." },
		{ Variant::INT, Variant(), "Attempted to push_back a variable of type 'Nil' into a TypedArray of type 'int'." },
		{ Variant::VECTOR2, Variant(Vector2i(1, 2)), "Attempted to push_back a variable of type 'Vector2i' into a TypedArray of type 'Vector2'." },
	};
	for (const TypeRefusal &c : cases) {
		ContainerTypeValidate check = make(c.type);
		Variant value = c.value;
		ErrorCapture capture;
		EXPECT_FALSE(check.validate(value, "push_back"));
		ASSERT_EQ(capture.count(), 1u) << c.message;
		EXPECT_EQ(capture.last().function, "_internal_validate");
		EXPECT_EQ(capture.last().error, "Method/function failed. Returning: false");
		EXPECT_EQ(capture.last().message, c.message);
		// A refused value is left as it was.
		EXPECT_EQ(value.get_type(), c.value.get_type());
	}
}

TEST_F(ContainerTypeValidateTest, ObjectSlotsAcceptNilAndNullObjects) {
	ContainerTypeValidate check = make(Variant::OBJECT, "CTVNode");
	ErrorCapture capture;
	Variant nil;
	EXPECT_TRUE(check.validate(nil, "push_back"));
	EXPECT_EQ(nil.get_type(), Variant::NIL);
	Variant null_object = Variant((const Object *)nullptr);
	EXPECT_TRUE(check.validate(null_object, "push_back"));
	EXPECT_TRUE(capture.empty());
}

TEST_F(ContainerTypeValidateTest, ObjectClassMustInheritTheRequiredClass) {
	CTVNode *node = memnew(CTVNode);
	CTVNode2D *node2d = memnew(CTVNode2D);
	CTVOther *other = memnew(CTVOther);
	ContainerTypeValidate check = make(Variant::OBJECT, "CTVNode", "TypedDictionary.Value");
	{
		ErrorCapture capture;
		Variant a = node;
		Variant b = node2d;
		EXPECT_TRUE(check.validate(a, "set"));
		EXPECT_TRUE(check.validate(b, "set"));
		EXPECT_TRUE(capture.empty());
	}
	{
		ErrorCapture capture;
		Variant c = other;
		EXPECT_FALSE(check.validate(c, "set"));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().function, "_internal_validate_object");
		EXPECT_EQ(capture.last().error, "Method/function failed. Returning: false");
		EXPECT_EQ(capture.last().message, "Attempted to set an object of type 'CTVOther' into a TypedDictionary.Value, which does not inherit from 'CTVNode'.");
	}
	{
		// Any object passes a check without a class name.
		ContainerTypeValidate any_object = make(Variant::OBJECT);
		ErrorCapture capture;
		Variant c = other;
		EXPECT_TRUE(any_object.validate(c, "set"));
		EXPECT_TRUE(capture.empty());
	}
	memdelete(node);
	memdelete(node2d);
	memdelete(other);
}

TEST_F(ContainerTypeValidateTest, FreedObjectCountsAsNoObject) {
	CTVOther *other = memnew(CTVOther);
	Variant value = other;
	memdelete(other);
	ContainerTypeValidate check = make(Variant::OBJECT, "CTVNode");
	ErrorCapture capture;
	EXPECT_TRUE(check.validate(value, "push_back"));
	EXPECT_TRUE(capture.empty());
}

struct CoversCase {
	Variant::Type type;
	const char *class_name;
	Variant::Type other_type;
	const char *other_class_name;
	bool covers;
};

TEST_F(ContainerTypeValidateTest, Covers) {
	const CoversCase cases[] = {
		{ Variant::NIL, nullptr, Variant::NIL, nullptr, true },
		{ Variant::NIL, nullptr, Variant::INT, nullptr, false },
		{ Variant::INT, nullptr, Variant::NIL, nullptr, false },
		{ Variant::INT, nullptr, Variant::INT, nullptr, true },
		{ Variant::INT, nullptr, Variant::FLOAT, nullptr, false },
		{ Variant::OBJECT, nullptr, Variant::OBJECT, "CTVNode", true },
		{ Variant::OBJECT, "CTVNode", Variant::OBJECT, nullptr, false },
		{ Variant::OBJECT, "CTVNode", Variant::OBJECT, "CTVNode2D", true },
		{ Variant::OBJECT, "CTVNode2D", Variant::OBJECT, "CTVNode", false },
		{ Variant::OBJECT, "CTVNode", Variant::OBJECT, "CTVOther", false },
		{ Variant::OBJECT, "CTVNode", Variant::OBJECT, "CTVNode", true },
	};
	for (const CoversCase &c : cases) {
		ContainerTypeValidate a = make(c.type, c.class_name);
		ContainerTypeValidate b = make(c.other_type, c.other_class_name);
		EXPECT_EQ(a.covers(b), c.covers) << Variant::get_type_name(c.type).utf8().get_data() << " " << (c.class_name ? c.class_name : "-") << " / " << Variant::get_type_name(c.other_type).utf8().get_data() << " " << (c.other_class_name ? c.other_class_name : "-");
	}
}

TEST_F(ContainerTypeValidateTest, EqualityIgnoresTheContainerName) {
	ContainerTypeValidate a = make(Variant::OBJECT, "CTVNode", "TypedArray");
	ContainerTypeValidate b = make(Variant::OBJECT, "CTVNode", "TypedDictionary.Key");
	EXPECT_TRUE(a == b);
	ContainerTypeValidate c = make(Variant::OBJECT, "CTVNode2D", "TypedArray");
	EXPECT_TRUE(a != c);
	EXPECT_TRUE(make(Variant::INT) != make(Variant::FLOAT));
}

} // namespace
