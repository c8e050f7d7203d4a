#include "core/math/math_funcs.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"
#include "tests/core/object/test_script_language_common.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <string>
#include <vector>

namespace {

class ArrTestNode : public Object {
	ZVCLASS(ArrTestNode, Object);
};

class ArrTestNode2D : public ArrTestNode {
	ZVCLASS(ArrTestNode2D, ArrTestNode);
};

class VariantArrayTest : public ::testing::Test {
protected:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		ArrTestNode2D::initialize_class();
	}

	static Array typed(Variant::Type p_type, const char *p_class = nullptr) {
		Array a;
		a.set_typed(p_type, p_class ? StringName(p_class) : StringName(), Variant());
		return a;
	}

	// Exact element-by-element match, types included.
	static void expect_elements(const Array &p_array, std::initializer_list<Variant> p_expected) {
		ASSERT_EQ(p_array.size(), (int)p_expected.size());
		int i = 0;
		for (const Variant &e : p_expected) {
			EXPECT_EQ(p_array[i].get_type(), e.get_type()) << "element " << i;
			EXPECT_TRUE(p_array[i].hash_compare(e)) << "element " << i;
			i++;
		}
	}
};

const char *READ_ONLY_MSG = "Array is in read-only state.";

TEST_F(VariantArrayTest, CopiesShareTheRecordDuplicatesDoNot) {
	Array a;
	Array b = a;
	b.push_back(1);
	EXPECT_EQ(a.size(), 1);
	EXPECT_TRUE(a.is_shared_with(b));
	EXPECT_EQ(a.identity(), b.identity());

	Array c = a.duplicate();
	c.push_back(2);
	EXPECT_EQ(a.size(), 1);
	EXPECT_EQ(c.size(), 2);
	EXPECT_FALSE(a.is_shared_with(c));
	EXPECT_NE(a.identity(), c.identity());

	// A shallow duplicate shares nested containers.
	Array inner;
	Array outer = { inner };
	Array shallow = outer.duplicate(false);
	Array deep = outer.duplicate(true);
	inner.push_back(5);
	EXPECT_EQ(Array(shallow[0]).size(), 1);
	EXPECT_EQ(Array(deep[0]).size(), 0);
}

TEST_F(VariantArrayTest, AssigningAHandleToItselfOrItsPeerKeepsTheRecord) {
	Array a = { 1 };
	Array b = a;
	a = b;
	a = *&a;
	EXPECT_TRUE(a.is_shared_with(b));
	EXPECT_EQ(a.size(), 1);
}

struct ReadOnlyCase {
	const char *function;
	const char *error;
	std::function<void(Array &)> call;
};

TEST_F(VariantArrayTest, ReadOnlyArrayRefusesEveryMutator) {
	const char *plain = "Condition \"_p->read_only\" is true.";
	const ReadOnlyCase cases[] = {
		{ "push_back", plain, [](Array &a) { a.push_back(9); } },
		{ "push_front", plain, [](Array &a) { a.push_front(9); } },
		{ "insert", "Condition \"_p->read_only\" is true. Returning: ERR_LOCKED", [](Array &a) { EXPECT_EQ(a.insert(0, 9), ERR_LOCKED); } },
		{ "resize", "Condition \"_p->read_only\" is true. Returning: ERR_LOCKED", [](Array &a) { EXPECT_EQ(a.resize(5), ERR_LOCKED); } },
		{ "pop_back", "Condition \"_p->read_only\" is true. Returning: Variant()", [](Array &a) { EXPECT_EQ(a.pop_back().get_type(), Variant::NIL); } },
		{ "pop_front", "Condition \"_p->read_only\" is true. Returning: Variant()", [](Array &a) { EXPECT_EQ(a.pop_front().get_type(), Variant::NIL); } },
		{ "pop_at", "Condition \"_p->read_only\" is true. Returning: Variant()", [](Array &a) { EXPECT_EQ(a.pop_at(0).get_type(), Variant::NIL); } },
		{ "set", plain, [](Array &a) { a.set(0, 9); } },
		{ "fill", plain, [](Array &a) { a.fill(9); } },
		{ "erase", plain, [](Array &a) { a.erase(2); } },
		{ "remove_at", plain, [](Array &a) { a.remove_at(0); } },
		{ "clear", plain, [](Array &a) { a.clear(); } },
		{ "reverse", plain, [](Array &a) { a.reverse(); } },
		{ "sort", plain, [](Array &a) { a.sort(); } },
		{ "shuffle", plain, [](Array &a) { a.shuffle(); } },
		{ "append_array", plain, [](Array &a) { a.append_array(Array({ 7 })); } },
		{ "set_typed", plain, [](Array &a) { a.set_typed(Variant::INT, StringName(), Variant()); } },
	};
	for (const ReadOnlyCase &c : cases) {
		Array a = { 2, 1 };
		a.make_read_only();
		ErrorCapture capture;
		c.call(a);
		ASSERT_EQ(capture.count(), 1u) << c.function;
		EXPECT_EQ(capture.last().function, c.function);
		EXPECT_EQ(capture.last().error, c.error) << c.function;
		EXPECT_EQ(capture.last().message, READ_ONLY_MSG) << c.function;
		expect_elements(a, { 2, 1 });
		EXPECT_FALSE(a.is_typed());
	}
}

TEST_F(VariantArrayTest, ReadOnlyWritesThroughReferencesAreLost) {
	Array a = { 1, 2 };
	a.make_read_only();
	Array shared = a;
	EXPECT_TRUE(shared.is_read_only());
	ErrorCapture capture;
	a[0] = 10;
	for (Variant &v : a) {
		v = 20;
	}
	expect_elements(a, { 1, 2 });
	EXPECT_TRUE(capture.empty());

	Array copy = a.duplicate();
	EXPECT_FALSE(copy.is_read_only());
	copy.push_back(3);
	EXPECT_EQ(copy.size(), 3);

	// assign makes no read-only test.
	a.assign(Array({ 7, 8, 9 }));
	expect_elements(a, { 7, 8, 9 });

	Array shared_default = Array::new_read_only();
	EXPECT_TRUE(shared_default.is_read_only());
	EXPECT_TRUE(shared_default.is_empty());
}

struct InsertCase {
	int pos;
	Error result;
	std::initializer_list<Variant> expected;
	const char *message;
};

TEST_F(VariantArrayTest, InsertCountsNegativePositionsFromTheEnd) {
	const InsertCase cases[] = {
		{ -1, OK, { "a", "x", "b" }, nullptr },
		{ 2, OK, { "a", "b", "x" }, nullptr },
		{ 0, OK, { "x", "a", "b" }, nullptr },
		{ -2, OK, { "x", "a", "b" }, nullptr },
		{ 3, ERR_INVALID_PARAMETER, { "a", "b" }, "The calculated index 3 is out of bounds (the array has 2 elements). Leaving the array untouched." },
		{ -3, ERR_INVALID_PARAMETER, { "a", "b" }, "The calculated index -1 is out of bounds (the array has 2 elements). Leaving the array untouched." },
	};
	for (const InsertCase &c : cases) {
		Array a = { "a", "b" };
		ErrorCapture capture;
		EXPECT_EQ(a.insert(c.pos, "x"), c.result) << c.pos;
		expect_elements(a, c.expected);
		if (c.message) {
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.last().function, "insert");
			EXPECT_EQ(capture.last().message, c.message);
			EXPECT_NE(capture.last().error.find("p_pos"), std::string::npos);
			EXPECT_NE(capture.last().error.find("_p->array.size() + 1 = 3"), std::string::npos);
		} else {
			EXPECT_TRUE(capture.empty());
		}
	}
}

TEST_F(VariantArrayTest, RemoveAtAndPopAt) {
	Array a = { 1, 2, 3 };
	a.remove_at(-1);
	expect_elements(a, { 1, 2 });
	{
		ErrorCapture capture;
		a.remove_at(2);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, "The calculated index 2 is out of bounds (the array has 2 elements). Leaving the array untouched.");
		expect_elements(a, { 1, 2 });
	}

	Array b = { "a", "b", "c" };
	{
		ErrorCapture capture;
		EXPECT_EQ(b.pop_at(5).get_type(), Variant::NIL);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().function, "pop_at");
		EXPECT_EQ(capture.last().message, "The calculated index 5 is out of bounds (the array has 3 elements). Leaving the array untouched and returning `null`.");
		EXPECT_EQ(b.size(), 3);
	}
	EXPECT_TRUE(b.pop_at(-2) == Variant("b"));
	expect_elements(b, { "a", "c" });
	EXPECT_TRUE(b.pop_front() == Variant("a"));
	EXPECT_TRUE(b.pop_back() == Variant("c"));

	ErrorCapture capture;
	Array empty;
	EXPECT_EQ(empty.pop_at(0).get_type(), Variant::NIL);
	EXPECT_EQ(empty.pop_back().get_type(), Variant::NIL);
	EXPECT_EQ(empty.pop_front().get_type(), Variant::NIL);
	EXPECT_TRUE(capture.empty());
}

TEST_F(VariantArrayTest, FrontBackAndPickRandomOfEmptyArray) {
	Array empty;
	const std::function<Variant()> calls[] = {
		[&]() { return empty.front(); },
		[&]() { return empty.back(); },
		[&]() { return empty.pick_random(); },
	};
	const char *names[] = { "front", "back", "pick_random" };
	for (int i = 0; i < 3; i++) {
		ErrorCapture capture;
		EXPECT_EQ(calls[i]().get_type(), Variant::NIL);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().function, names[i]);
		EXPECT_EQ(capture.last().error, "Condition \"_p->array.is_empty()\" is true. Returning: Variant()");
		EXPECT_EQ(capture.last().message, "Can't take value from empty array.");
	}
	Array one = { "x" };
	EXPECT_TRUE(one.pick_random() == Variant("x"));
	EXPECT_TRUE(one.front() == Variant("x"));
	EXPECT_TRUE(one.back() == Variant("x"));
}

TEST_F(VariantArrayTest, IndexOutsideTheElementsIsReportedAndHarmless) {
	Array a = { 1, 2, 3 };
	const Array &ca = a;
	{
		ErrorCapture capture;
		EXPECT_EQ(ca[3].get_type(), Variant::NIL);
		EXPECT_EQ(a.get(-1).get_type(), Variant::NIL);
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.errors[0].error, "Index p_index = 3 is out of bounds (size() = 3).");
	}
	{
		ErrorCapture capture;
		a[7] = 99;
		a.set(-1, 99);
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.errors[0].error, "Index p_index = 7 is out of bounds (((Vector<T> *)(this))->_cowdata.size() = 3).");
		expect_elements(a, { 1, 2, 3 });
	}
}

TEST_F(VariantArrayTest, SearchesValidateThenCompareStringLike) {
	Array a = { StringName("a"), 1.0, "b", 1.0 };
	EXPECT_EQ(a.find("a"), 0);
	EXPECT_EQ(a.find(1), -1);
	EXPECT_EQ(a.find(1.0), 1);
	EXPECT_EQ(a.find(1.0, 2), 3);
	EXPECT_EQ(a.find("b", -1), -1); // No counting from the end.
	EXPECT_EQ(a.rfind(1.0), 3);
	EXPECT_EQ(a.rfind(1.0, -2), 1);
	EXPECT_EQ(a.rfind("a", -100), 0); // Still negative: from the last element.
	EXPECT_EQ(a.rfind(1.0, 99), 3);
	EXPECT_EQ(a.count(1.0), 2);
	EXPECT_EQ(a.count(1), 0);
	EXPECT_TRUE(a.has("a"));
	EXPECT_FALSE(a.has("c"));

	// erase compares with ==, where a String never equals a StringName.
	a.erase("a");
	EXPECT_EQ(a.size(), 4);
	a.erase(1.0);
	expect_elements(a, { StringName("a"), "b", 1.0 });

	Array floats = typed(Variant::FLOAT);
	floats.push_back(2.0);
	floats.push_back(1.0);
	EXPECT_EQ(floats.find(1), 1);
	EXPECT_EQ(floats.rfind(2), 0);
	EXPECT_EQ(floats.count(1), 1);
	EXPECT_TRUE(floats.has(1));

	Array empty;
	EXPECT_EQ(empty.find(1), -1);
	EXPECT_EQ(empty.rfind(1), -1);
	EXPECT_EQ(empty.count(1), 0);
}

struct SearchRefusal {
	const char *function;
	const char *error;
	std::function<void(const Array &)> call;
};

TEST_F(VariantArrayTest, SearchesReportARefusedValue) {
	const SearchRefusal cases[] = {
		{ "find", "Condition \"!_p->typed.validate(value, \"find\")\" is true. Returning: -1", [](const Array &a) { EXPECT_EQ(a.find("x"), -1); } },
		{ "rfind", "Condition \"!_p->typed.validate(value, \"rfind\")\" is true. Returning: -1", [](const Array &a) { EXPECT_EQ(a.rfind("x"), -1); } },
		{ "count", "Condition \"!_p->typed.validate(value, \"count\")\" is true. Returning: 0", [](const Array &a) { EXPECT_EQ(a.count("x"), 0); } },
		{ "has", "Condition \"!_p->typed.validate(value, \"use 'has'\")\" is true. Returning: false", [](const Array &a) { EXPECT_FALSE(a.has("x")); } },
		{ "bsearch", "Condition \"!_p->typed.validate(value, \"binary search\")\" is true. Returning: -1", [](const Array &a) { EXPECT_EQ(a.bsearch("x"), -1); } },
	};
	Array ints = typed(Variant::INT);
	ints.push_back(1);
	for (const SearchRefusal &c : cases) {
		ErrorCapture capture;
		c.call(ints);
		ASSERT_EQ(capture.count(), 2u) << c.function;
		EXPECT_EQ(capture.errors[0].function, "_internal_validate");
		EXPECT_EQ(capture.errors[1].function, c.function);
		EXPECT_EQ(capture.errors[1].error, c.error);
	}
}

TEST_F(VariantArrayTest, TypedFloatArrayConvertsIntsAndRefusesStrings) {
	Array a = typed(Variant::FLOAT);
	EXPECT_TRUE(a.is_typed());
	EXPECT_EQ(a.get_typed_builtin(), (uint32_t)Variant::FLOAT);
	a.push_back(2);
	expect_elements(a, { 2.0 });

	ErrorCapture capture;
	a.push_back("x");
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.errors[0].message, "Attempted to push_back a variable of type 'String' into a TypedArray of type 'float'.");
	EXPECT_EQ(capture.errors[1].function, "push_back");
	EXPECT_EQ(capture.errors[1].error, "Condition \"!_p->typed.validate(value, \"push_back\")\" is true.");
	EXPECT_TRUE(capture.errors[1].message.empty());
	expect_elements(a, { 2.0 });

	capture.clear();
	EXPECT_EQ(a.insert(0, "x"), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.errors[1].error, "Condition \"!_p->typed.validate(value, \"insert\")\" is true. Returning: ERR_INVALID_PARAMETER");
	a.set(0, 5);
	a.push_front(1);
	a.fill(3);
	expect_elements(a, { 3.0, 3.0 });
}

struct SetTypedCase {
	const char *name;
	std::function<void(Array &, Array &)> prepare;
	uint32_t type;
	const char *class_name;
	const char *error;
	const char *message;
};

TEST_F(VariantArrayTest, SetTypedRefusals) {
	const SetTypedCase cases[] = {
		{ "non-empty", [](Array &a, Array &) { a.push_back(1); }, Variant::INT, nullptr, "Condition \"_p->array.size() > 0\" is true.", "Type can only be set when array is empty." },
		{ "shared", [](Array &a, Array &other) { other = a; }, Variant::INT, nullptr, "Condition \"_p->refcount.get() > 1\" is true.", "Type can only be set when array has no more than one user." },
		{ "twice", [](Array &a, Array &) { a.set_typed(Variant::FLOAT, StringName(), Variant()); }, Variant::INT, nullptr, "Condition \"_p->typed.type != Variant::NIL\" is true.", "Type can only be set once." },
		{ "class name", [](Array &, Array &) {}, Variant::INT, "ArrTestNode", "Condition \"p_class_name != StringName() && p_type != Variant::OBJECT\" is true.", "Class names can only be set for type OBJECT" },
	};
	for (const SetTypedCase &c : cases) {
		Array a;
		Array other;
		c.prepare(a, other);
		const uint32_t before = a.get_typed_builtin();
		ErrorCapture capture;
		a.set_typed(c.type, c.class_name ? StringName(c.class_name) : StringName(), Variant());
		ASSERT_EQ(capture.count(), 1u) << c.name;
		EXPECT_EQ(capture.last().function, "set_typed");
		EXPECT_EQ(capture.last().error, c.error) << c.name;
		EXPECT_EQ(capture.last().message, c.message) << c.name;
		EXPECT_EQ(a.get_typed_builtin(), before) << c.name;
	}
	// Typing as Nil passes and leaves the array untyped.
	Array a;
	a.set_typed(Variant::NIL, StringName(), Variant());
	EXPECT_FALSE(a.is_typed());
	a.set_typed(Variant::OBJECT, StringName("ArrTestNode"), Variant());
	EXPECT_TRUE(a.is_typed());
	EXPECT_TRUE(a.get_typed_class_name() == StringName("ArrTestNode"));
	EXPECT_EQ(a.get_typed_script().get_type(), Variant::OBJECT);
	EXPECT_EQ(a.get_typed_script().get_validated_object(), nullptr);
}

TEST_F(VariantArrayTest, SetTypedRefusesATypeOutsideTheEnumeration) {
	Array a;
	ErrorCapture capture;
	a.set_typed(Variant::VARIANT_MAX, StringName(), Variant());
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_FALSE(a.is_typed());
}

TEST_F(VariantArrayTest, ResizeFillsTypedArraysWithTheInitialValue) {
	struct Case {
		Variant::Type type;
		Variant expected;
	};
	const Case cases[] = {
		{ Variant::QUATERNION, Variant(Quaternion(0, 0, 0, 0)) },
		{ Variant::COLOR, Variant(Color(0, 0, 0, 1)) },
		{ Variant::INT, Variant(0) },
		{ Variant::STRING, Variant(String()) },
		{ Variant::TRANSFORM2D, Variant(Transform2D()) },
		{ Variant::OBJECT, Variant() },
	};
	for (const Case &c : cases) {
		Array a = typed(c.type);
		EXPECT_EQ(a.resize(3), OK);
		ASSERT_EQ(a.size(), 3);
		for (int i = 0; i < 3; i++) {
			EXPECT_EQ(a[i].get_type(), c.expected.get_type()) << Variant::get_type_name(c.type).utf8().get_data();
			EXPECT_TRUE(a[i].hash_compare(c.expected)) << Variant::get_type_name(c.type).utf8().get_data();
		}
		EXPECT_EQ(a.resize(1), OK);
		EXPECT_EQ(a.size(), 1);
	}
	Array untyped = { 1 };
	ErrorCapture capture;
	EXPECT_EQ(untyped.resize(-1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(untyped.resize(3), OK);
	expect_elements(untyped, { 1, Variant(), Variant() });
}

struct SliceCase {
	int begin;
	int end;
	int step;
	std::initializer_list<Variant> expected;
	const char *message;
};

TEST_F(VariantArrayTest, Slice) {
	const SliceCase cases[] = {
		{ 0, 0, 1, {}, nullptr },
		{ 3, 0, 1, {}, "Slice step is positive, but bounds are decreasing." },
		{ 0, 3, -1, {}, "Slice step is negative, but bounds are increasing." },
		{ 0, 4, 0, {}, "Slice step cannot be zero." },
		{ 4, INT_MAX, 1, {}, nullptr },
		{ -5, 2, -1, {}, nullptr },
		{ 1, INT_MAX, 1, { "b", "c", "d" }, nullptr },
		{ -1, -4, -1, { "d", "c", "b" }, nullptr },
		{ 2, -5, -1, { "c", "b", "a" }, nullptr },
		{ 0, 4, 3, { "a", "d" }, nullptr },
		{ -100, 100, 2, { "a", "c" }, nullptr },
		{ 100, -100, -2, { "d", "b" }, nullptr },
	};
	Array a = { "a", "b", "c", "d" };
	for (const SliceCase &c : cases) {
		ErrorCapture capture;
		Array s = a.slice(c.begin, c.end, c.step);
		expect_elements(s, c.expected);
		if (c.message) {
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.last().function, "slice");
			EXPECT_EQ(capture.last().message, c.message);
		} else {
			EXPECT_TRUE(capture.empty()) << c.begin << " " << c.end << " " << c.step;
		}
	}
	Array ints = typed(Variant::INT);
	ints.push_back(1);
	EXPECT_EQ(ints.slice(0).get_typed_builtin(), (uint32_t)Variant::INT);
}

TEST_F(VariantArrayTest, SliceDeepCopiesNestedContainers) {
	Array inner = { 1 };
	Array a = { inner, 2 };
	Array shallow = a.slice(0, 1);
	Array deep = a.slice(0, 1, 1, true);
	inner.push_back(2);
	EXPECT_EQ(Array(shallow[0]).size(), 2);
	EXPECT_EQ(Array(deep[0]).size(), 1);
}

TEST_F(VariantArrayTest, SelfContainingArrayTerminates) {
	Array a;
	a.push_back(a);
	EXPECT_TRUE(a == a);
	{
		ErrorCapture capture;
		(void)a.hash();
		EXPECT_TRUE(capture.has("Max recursion reached"));
		EXPECT_EQ(capture.errors[0].function, "recursive_hash");
	}
	{
		ErrorCapture capture;
		Array copy = a.duplicate(true);
		EXPECT_TRUE(capture.has("Max recursion reached"));
		EXPECT_EQ(capture.errors[0].function, "recursive_duplicate");
		EXPECT_EQ(copy.size(), 1);
	}
	{
		// Ordering has no recursion count of its own; it still stops.
		ErrorCapture capture;
		EXPECT_FALSE(a < a);
		EXPECT_TRUE(capture.has("Max recursion reached"));
	}
	{
		Array b;
		b.push_back(b);
		ErrorCapture capture;
		EXPECT_TRUE(a == b);
		EXPECT_TRUE(capture.has("Max recursion reached"));
		EXPECT_EQ(capture.errors[0].function, "recursive_equal");
		b.clear();
	}
	a.clear(); // Breaks the cycle so the record is freed.
}

TEST_F(VariantArrayTest, EqualityComparesElementsWithoutNaNEquality) {
	EXPECT_TRUE(Array({ 1, "a" }) == Array({ 1, "a" }));
	EXPECT_TRUE(Array({ 1 }) != Array({ 1.0 }));
	EXPECT_TRUE(Array({ 1 }) != Array({ 1, 2 }));
	EXPECT_TRUE(Array({ NAN }) != Array({ NAN }));
}

TEST_F(VariantArrayTest, LexicographicOrdering) {
	EXPECT_TRUE(Array({ 1, 2 }) < Array({ 1, 2, 0 }));
	EXPECT_TRUE(Array({ 1, 3 }) > Array({ 1, 2, 9 }));
	EXPECT_TRUE(Array({ 1 }) < Array({ "a" }));
	EXPECT_FALSE(Array({ 1 }) < Array({ 1 }));
	EXPECT_TRUE(Array({ 1 }) <= Array({ 1 }));
	EXPECT_TRUE(Array({ 1 }) >= Array({ 1 }));
	EXPECT_FALSE(Array({ 2 }) <= Array({ 1 }));
}

TEST_F(VariantArrayTest, HashStartsFromTheArrayTypeAndFollowsTheElements) {
	EXPECT_EQ(hash_murmur3_add32(Variant::ARRAY), 1159132174u);
	EXPECT_EQ(Array().hash(), hash_fmix32(1159132174u));
	Array a = { 1, "x", Vector2(1, 2) };
	Array b = { 1, "x", Vector2(1, 2) };
	EXPECT_EQ(a.hash(), b.hash());
	EXPECT_NE(a.hash(), Array({ "x", 1, Vector2(1, 2) }).hash());
	uint32_t expected = hash_murmur3_add32(Variant::ARRAY);
	for (int i = 0; i < a.size(); i++) {
		expected = hash_murmur3_add32(a[i].recursive_hash(1), expected);
	}
	EXPECT_EQ(a.hash(), hash_fmix32(expected));
}

TEST_F(VariantArrayTest, AssignConvertsOrRefuses) {
	{
		Array ints = typed(Variant::INT);
		ints.push_back(5);
		ErrorCapture capture;
		ints.assign(Array({ 1, "x" }));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().function, "assign");
		EXPECT_EQ(capture.last().error, "Method/function failed.");
		EXPECT_EQ(capture.last().message, "Unable to convert array index 1 from \"String\" to \"int\".");
		expect_elements(ints, { 5 });
	}
	{
		Array ints = typed(Variant::INT);
		ints.assign(Array({ 1, 2.0, true }));
		expect_elements(ints, { 1, 2, 1 });
	}
	{
		Array floats = typed(Variant::FLOAT);
		Array ints = typed(Variant::INT);
		ints.push_back(3);
		floats.assign(ints);
		expect_elements(floats, { 3.0 });
	}
	{
		// Each element is built by the target type's constructor from the element.
		struct Case {
			Variant::Type type;
			Variant from;
			Variant expected;
		};
		const Case cases[] = {
			{ Variant::VECTOR2, Vector2i(1, -2), Vector2(1, -2) },
			{ Variant::VECTOR3I, Vector3(1.7, -2.7, 0), Vector3i(1, -2, 0) },
			{ Variant::STRING, StringName("name"), String("name") },
			{ Variant::FLOAT, 7, 7.0 },
		};
		for (const Case &c : cases) {
			Array target = typed(c.type);
			ErrorCapture capture;
			target.assign(Array({ c.from }));
			EXPECT_EQ(capture.count(), 0u) << Variant::get_type_name(c.type).utf8().get_data();
			ASSERT_EQ(target.size(), 1);
			EXPECT_EQ(target[0].get_type(), c.type);
			EXPECT_EQ(target[0], c.expected);
		}
	}
	{
		Array objects = typed(Variant::OBJECT);
		Array ints = typed(Variant::INT);
		ErrorCapture capture;
		objects.assign(ints);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, "Cannot assign contents of \"Array[int]\" to \"Array[Object]\".");
	}
	{
		Array ints = typed(Variant::INT);
		Array dicts = typed(Variant::DICTIONARY);
		dicts.push_back(Dictionary());
		ErrorCapture capture;
		ints.assign(dicts);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, "Cannot assign contents of \"Array[Dictionary]\" to \"Array[int]\".");
		EXPECT_TRUE(ints.is_empty());
	}
	{
		// Untyped into untyped takes the elements as they are.
		Array a;
		a.assign(Array({ 1, "x" }));
		expect_elements(a, { 1, "x" });
	}
}

TEST_F(VariantArrayTest, AssignBetweenObjectArraysChecksEachObject) {
	ArrTestNode *node = memnew(ArrTestNode);
	ArrTestNode2D *node2d = memnew(ArrTestNode2D);
	{
		Array nodes2d = typed(Variant::OBJECT, "ArrTestNode2D");
		nodes2d.assign(Array({ Variant(node2d), Variant() }));
		EXPECT_EQ(nodes2d.size(), 2);

		Array bases = typed(Variant::OBJECT, "ArrTestNode");
		bases.push_back(node);
		ErrorCapture capture;
		nodes2d.assign(bases);
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.errors[0].function, "_internal_validate_object");
		EXPECT_EQ(capture.errors[1].message, "Unable to convert array index 0 from \"Object\" to \"Object\".");
		EXPECT_EQ(nodes2d.size(), 2);

		// Subclass arrays go into base-class arrays whole.
		bases.assign(nodes2d);
		EXPECT_EQ(bases.size(), 2);
	}
	memdelete(node);
	memdelete(node2d);
}

TEST_F(VariantArrayTest, AppendArray) {
	Array ints = typed(Variant::INT);
	ints.push_back(1);
	{
		ErrorCapture capture;
		ints.append_array(Array({ 2, 2.5 }));
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.errors[1].function, "append_array");
		EXPECT_EQ(capture.errors[1].error, "Condition \"!_p->typed.validate(write[i], \"append_array\")\" is true.");
		expect_elements(ints, { 1 });
	}
	Array floats = typed(Variant::FLOAT);
	floats.append_array(Array({ 1, 2.5 }));
	expect_elements(floats, { 1.0, 2.5 });

	Array self = { 1, 2 };
	self.append_array(self);
	expect_elements(self, { 1, 2, 1, 2 });
}

TEST_F(VariantArrayTest, ClearKeepsTypingAndReverseSwapsInPlace) {
	Array ints = typed(Variant::INT);
	ints.push_back(1);
	ints.clear();
	EXPECT_TRUE(ints.is_typed());
	Array a = { 1, 2, 3, 4, 5 };
	a.reverse();
	expect_elements(a, { 5, 4, 3, 2, 1 });
}

TEST_F(VariantArrayTest, SortOrdersComparableValues) {
	Array a = { 3, 1, 2 };
	a.sort();
	expect_elements(a, { 1, 2, 3 });
	Array s = { "b", "a" };
	s.sort();
	expect_elements(s, { "a", "b" });
	Array mixed = { 2, 1.5, 1 };
	mixed.sort();
	expect_elements(mixed, { 1, 1.5, 2 });
	Array copy = mixed;
	Array dup = mixed.duplicate();
	dup.sort();
	EXPECT_TRUE(copy.is_shared_with(mixed));
}

TEST_F(VariantArrayTest, SortOfIncomparableValuesKeepsEveryElement) {
	Array a;
	for (int i = 0; i < 40; i++) {
		if (i % 3 == 0) {
			a.push_back(vformat("s%d", i));
		} else {
			a.push_back((i * 7919) % 31);
		}
	}
	a.push_back(Variant());
	Array before = a.duplicate();
	a.sort();
	ASSERT_EQ(a.size(), before.size());
	for (int i = 0; i < before.size(); i++) {
		EXPECT_EQ(a.count(before[i]), before.count(before[i]));
	}
}

struct BsearchCase {
	Variant value;
	bool before;
	int expected;
};

TEST_F(VariantArrayTest, Bsearch) {
	const BsearchCase cases[] = {
		{ 2, true, 1 },
		{ 2, false, 3 },
		{ 0, true, 0 },
		{ 9, true, 4 },
		{ 9, false, 4 },
		{ 1.5, true, 1 },
	};
	Array a = { 1, 2, 2, 3 };
	for (const BsearchCase &c : cases) {
		EXPECT_EQ(a.bsearch(c.value, c.before), c.expected);
	}
	EXPECT_EQ(Array().bsearch(1), 0);
}

TEST_F(VariantArrayTest, MinAndMax) {
	Variant m = Array({ 3, 1, 1.0 }).min();
	EXPECT_EQ(m.get_type(), Variant::INT);
	EXPECT_EQ((int64_t)m, 1);
	Variant x = Array({ 1.0, 3, 3.0 }).max();
	EXPECT_EQ(x.get_type(), Variant::INT);
	EXPECT_EQ((int64_t)x, 3);
	ErrorCapture capture;
	EXPECT_EQ(Array({ 1, "a" }).max().get_type(), Variant::NIL);
	EXPECT_EQ(Array({ 1, "a" }).min().get_type(), Variant::NIL);
	EXPECT_EQ(Array().min().get_type(), Variant::NIL);
	EXPECT_TRUE(capture.empty());
}

TEST_F(VariantArrayTest, ShuffleKeepsElementsAndDrawsNothingForOneElement) {
	Math::seed(1234);
	const uint32_t first_draw = Math::rand();
	Math::seed(1234);
	Array one = { "x" };
	one.shuffle();
	EXPECT_EQ(Math::rand(), first_draw);

	Array a;
	for (int i = 0; i < 20; i++) {
		a.push_back(i);
	}
	a.shuffle();
	ASSERT_EQ(a.size(), 20);
	for (int i = 0; i < 20; i++) {
		EXPECT_TRUE(a.has(i));
	}
}

TEST_F(VariantArrayTest, TypedArrayWrappers) {
	TypedArray<int64_t> ints;
	EXPECT_EQ(ints.get_typed_builtin(), (uint32_t)Variant::INT);
	TypedArray<String> strings;
	EXPECT_EQ(strings.get_typed_builtin(), (uint32_t)Variant::STRING);
	TypedArray<Dictionary> dicts;
	EXPECT_EQ(dicts.get_typed_builtin(), (uint32_t)Variant::DICTIONARY);
	TypedArray<ArrTestNode> nodes;
	EXPECT_EQ(nodes.get_typed_builtin(), (uint32_t)Variant::OBJECT);
	EXPECT_TRUE(nodes.get_typed_class_name() == StringName("ArrTestNode"));
	TypedArray<Variant> any;
	EXPECT_FALSE(any.is_typed());

	TypedArray<double> floats = Array({ 1, 2 });
	expect_elements(floats, { 1.0, 2.0 });
	// The same typing shares the record.
	Array plain = floats;
	TypedArray<double> again = plain;
	EXPECT_TRUE(again.is_shared_with(floats));
}

TEST_F(VariantArrayTest, ContainerTypeSpecRoundTrip) {
	Array a = typed(Variant::OBJECT, "ArrTestNode");
	ContainerTypeSpec spec = a.element_type();
	EXPECT_EQ(spec.builtin_type, Variant::OBJECT);
	EXPECT_TRUE(spec.class_name == StringName("ArrTestNode"));
	Array b;
	b.set_typed(spec);
	EXPECT_TRUE(a.is_same_typed(b));
	Array c(Array({ Variant() }), Variant::OBJECT, StringName("ArrTestNode"), Variant());
	EXPECT_TRUE(c.is_same_typed(a));
	EXPECT_EQ(c.size(), 1);
}

// A callable over a C++ function, for the callable-driven methods.
class FunctionCallable : public CallableCustom {
public:
	typedef std::function<void(const Variant **, int, Variant &, Callable::CallError &)> Function;
	Function function;

	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

	uint32_t hash() const override { return (uint32_t)(uintptr_t)this; }
	String get_as_text() const override { return "FunctionCallable"; }
	CompareEqualFunc equal_function() const override { return _equal; }
	CompareLessFunc less_function() const override { return _less; }
	ObjectID get_object() const override { return ObjectID(); }
	// Bound to no object, yet always callable.
	bool is_valid() const override { return true; }
	StringName get_method() const override { return StringName("function"); }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		r_call_error.error = Callable::CallError::CALL_OK;
		function(p_arguments, p_argcount, r_return_value, r_call_error);
	}

	explicit FunctionCallable(const Function &p_function) :
			function(p_function) {}
};

Callable make_callable(const FunctionCallable::Function &p_function) {
	return Callable(memnew(FunctionCallable(p_function)));
}

// One-argument callable answering a fixed value, counting its calls.
Callable answer(const Variant &p_value, int *r_calls = nullptr) {
	return make_callable([p_value, r_calls](const Variant **, int, Variant &r_ret, Callable::CallError &) {
		if (r_calls) {
			(*r_calls)++;
		}
		r_ret = p_value;
	});
}

Callable failing_on(int p_call) {
	std::shared_ptr<int> calls = std::make_shared<int>(0);
	return make_callable([p_call, calls](const Variant **p_args, int, Variant &r_ret, Callable::CallError &r_error) {
		if (++(*calls) == p_call) {
			r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
			return;
		}
		r_ret = *p_args[0];
	});
}

Callable less_than() {
	return make_callable([](const Variant **p_args, int, Variant &r_ret, Callable::CallError &) {
		r_ret = (int64_t)*p_args[0] < (int64_t)*p_args[1];
	});
}

TEST_F(VariantArrayTest, SortCustomWithALessThanCallable) {
	Array a;
	for (int i = 0; i < 40; i++) {
		a.push_back((i * 17) % 40);
	}
	ErrorCapture capture;
	a.sort_custom(less_than());
	EXPECT_TRUE(capture.empty());
	for (int i = 0; i < 40; i++) {
		EXPECT_EQ((int64_t)a[i], i);
	}
}

TEST_F(VariantArrayTest, SortCustomWithAnInconsistentCallableStaysInBounds) {
	{
		Array a;
		for (int i = 0; i < 16; i++) {
			a.push_back(i);
		}
		ErrorCapture capture;
		a.sort_custom(answer(true));
		EXPECT_TRUE(capture.empty());
		for (int i = 0; i < 16; i++) {
			EXPECT_EQ((int64_t)a[i], 15 - i);
		}
	}
	{
		Array a;
		for (int i = 0; i < 40; i++) {
			a.push_back(i);
		}
		ErrorCapture capture;
		a.sort_custom(answer(true));
		EXPECT_TRUE(capture.has("bad comparison function; sorting will be broken"));
		ASSERT_EQ(a.size(), 40);
		for (int i = 0; i < 40; i++) {
			EXPECT_TRUE(a.has(i)) << i;
		}
	}
}

TEST_F(VariantArrayTest, SortCustomCallableMayChangeTheArray) {
	Array a;
	for (int i = 0; i < 30; i++) {
		a.push_back(30 - i);
	}
	Array handle = a;
	Callable grows = make_callable([handle](const Variant **p_args, int, Variant &r_ret, Callable::CallError &) {
		Array h = handle;
		if (h.size() < 200) {
			h.push_back(0);
		}
		r_ret = (int64_t)*p_args[0] < (int64_t)*p_args[1];
	});
	a.sort_custom(grows);
	EXPECT_EQ(a.size(), 30);
}

TEST_F(VariantArrayTest, SortCustomAndShuffleOfReadOnlyArray) {
	Array a = { 2, 1 };
	a.make_read_only();
	ErrorCapture capture;
	a.sort_custom(less_than());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "sort_custom");
	EXPECT_EQ(capture.last().message, READ_ONLY_MSG);
	expect_elements(a, { 2, 1 });
}

TEST_F(VariantArrayTest, BsearchCustom) {
	Array a = { 1, 2, 2, 3 };
	EXPECT_EQ(a.bsearch_custom(2, less_than(), true), 1);
	EXPECT_EQ(a.bsearch_custom(2, less_than(), false), 3);
	EXPECT_EQ(a.bsearch_custom(0, less_than()), 0);
	EXPECT_EQ(a.bsearch_custom(9, less_than()), 4);
	EXPECT_EQ(Array().bsearch_custom(1, less_than()), 0);
}

TEST_F(VariantArrayTest, FindCustomRequiresABooleanAnswer) {
	Array a = { 1, 2, 3 };
	{
		ErrorCapture capture;
		EXPECT_EQ(a.find_custom(answer(1)), -1);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().function, "find_custom");
		EXPECT_EQ(capture.last().error, "Condition \"res.get_type() != Variant::Type::BOOL\" is true. Returning: ret");
		EXPECT_EQ(capture.last().message, "Error on method from 'find_custom': Return type of callable must be boolean.");
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(a.rfind_custom(answer(1)), -1);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"res.get_type() != Variant::Type::BOOL\" is true. Returning: -1");
		EXPECT_EQ(capture.last().message, "Error on method from 'rfind_custom': Return type of callable must be boolean.");
	}
	EXPECT_TRUE(a.any(answer(1)));
	EXPECT_TRUE(a.all(answer(1)));
	EXPECT_FALSE(a.all(answer(0)));
}

TEST_F(VariantArrayTest, FindCustomAndRfindCustomRanges) {
	Array a = { 5, 6, 5 };
	Callable is_five = make_callable([](const Variant **p_args, int, Variant &r_ret, Callable::CallError &) {
		r_ret = (int64_t)*p_args[0] == 5;
	});
	EXPECT_EQ(a.find_custom(is_five), 0);
	EXPECT_EQ(a.find_custom(is_five, 1), 2);
	EXPECT_EQ(a.find_custom(is_five, -1), -1);
	EXPECT_EQ(a.rfind_custom(is_five), 2);
	EXPECT_EQ(a.rfind_custom(is_five, -1), 2);
	EXPECT_EQ(a.rfind_custom(is_five, 99), 2);
	EXPECT_EQ(a.rfind_custom(is_five, 1), 0);
	EXPECT_EQ(a.rfind_custom(is_five, -100), 2);
	int calls = 0;
	EXPECT_EQ(Array().find_custom(answer(true, &calls)), -1);
	EXPECT_EQ(Array().rfind_custom(answer(true, &calls)), -1);
	EXPECT_EQ(calls, 0);
}

TEST_F(VariantArrayTest, AnyAllOfEmptyArrays) {
	EXPECT_FALSE(Array().any(answer(true)));
	EXPECT_TRUE(Array().all(answer(false)));
	int calls = 0;
	EXPECT_TRUE(Array({ 1, 2, 3 }).any(answer(true, &calls)));
	EXPECT_EQ(calls, 1);
}

TEST_F(VariantArrayTest, Reduce) {
	Callable sum = make_callable([](const Variant **p_args, int p_count, Variant &r_ret, Callable::CallError &) {
		ASSERT_EQ(p_count, 2);
		r_ret = (int64_t)*p_args[0] + (int64_t)*p_args[1];
	});
	EXPECT_EQ((int64_t)Array({ 1, 2, 3 }).reduce(sum), 6);
	EXPECT_EQ((int64_t)Array({ 1, 2, 3 }).reduce(sum, 10), 16);
	EXPECT_EQ(Array().reduce(sum).get_type(), Variant::NIL);
	EXPECT_EQ((int64_t)Array().reduce(sum, 4), 4);
}

struct FailedCallCase {
	const char *function;
	const char *error;
	std::function<void(const Array &, const Callable &)> call;
};

TEST_F(VariantArrayTest, FailedCallsReportAndReturnTheFallback) {
	const FailedCallCase cases[] = {
		{ "map", "Method/function failed. Returning: Array()", [](const Array &a, const Callable &c) { EXPECT_TRUE(a.map(c).is_empty()); } },
		{ "filter", "Method/function failed. Returning: Array()", [](const Array &a, const Callable &c) { EXPECT_TRUE(a.filter(c).is_empty()); } },
		{ "reduce", "Method/function failed. Returning: Variant()", [](const Array &a, const Callable &c) { EXPECT_EQ(a.reduce(c, 0).get_type(), Variant::NIL); } },
		{ "any", "Method/function failed. Returning: false", [](const Array &a, const Callable &c) { EXPECT_FALSE(a.any(c)); } },
		{ "all", "Method/function failed. Returning: false", [](const Array &a, const Callable &c) { EXPECT_FALSE(a.all(c)); } },
		{ "find_custom", "Method/function failed. Returning: ret", [](const Array &a, const Callable &c) { EXPECT_EQ(a.find_custom(c), -1); } },
		{ "rfind_custom", "Method/function failed. Returning: -1", [](const Array &a, const Callable &c) { EXPECT_EQ(a.rfind_custom(c), -1); } },
	};
	const Array a = { false, false, false };
	for (const FailedCallCase &c : cases) {
		ErrorCapture capture;
		c.call(a, failing_on(1));
		ASSERT_EQ(capture.count(), 1u) << c.function;
		EXPECT_EQ(capture.last().function, c.function);
		EXPECT_EQ(capture.last().error, c.error);
		const std::string prefix = std::string("Error calling method from '") + c.function + "': ";
		EXPECT_EQ(capture.last().message.rfind(prefix, 0), 0u) << capture.last().message;
		EXPECT_EQ(capture.last().message.back(), '.');
	}
}

TEST_F(VariantArrayTest, MapAndFilter) {
	Callable twice = make_callable([](const Variant **p_args, int, Variant &r_ret, Callable::CallError &) {
		r_ret = (int64_t)*p_args[0] * 2;
	});
	Array ints = typed(Variant::INT);
	ints.assign(Array({ 1, 2, 3, 4 }));
	Array mapped = ints.map(twice);
	EXPECT_FALSE(mapped.is_typed());
	expect_elements(mapped, { 2, 4, 6, 8 });

	Callable even = make_callable([](const Variant **p_args, int, Variant &r_ret, Callable::CallError &) {
		r_ret = (int64_t)*p_args[0] % 2 == 0;
	});
	Array filtered = ints.filter(even);
	EXPECT_TRUE(filtered.is_same_typed(ints));
	expect_elements(filtered, { 2, 4 });
	EXPECT_FALSE(filtered.is_shared_with(ints));
}

TEST_F(VariantArrayTest, CallablesShrinkingTheArrayStayInBounds) {
	Array a;
	Callable shrink = make_callable([&a](const Variant **, int, Variant &r_ret, Callable::CallError &) {
		a.pop_back();
		r_ret = false;
	});
	a = Array({ 1, 2, 3, 4, 5 });
	EXPECT_EQ(a.map(shrink).size(), 5);
	a = Array({ 1, 2, 3, 4, 5 });
	EXPECT_TRUE(a.filter(shrink).is_empty());
	a = Array({ 1, 2, 3, 4, 5 });
	EXPECT_FALSE(a.any(shrink));
	a = Array({ 1, 2, 3, 4, 5 });
	EXPECT_EQ(a.rfind_custom(shrink), -1);
	a = Array({ 1, 2, 3, 4, 5 });
	EXPECT_EQ(a.find_custom(shrink), -1);
	a = Array({ 1, 2, 3, 4, 5 });
	(void)a.reduce(shrink, 0);
	EXPECT_LT(a.size(), 5);
}

// A map with a failed call returns an empty array even when earlier calls succeeded.
TEST_F(VariantArrayTest, MapFailingOnTheSecondElement) {
	ErrorCapture capture;
	EXPECT_TRUE(Array({ 1, 2, 3 }).map(failing_on(2)).is_empty());
	EXPECT_EQ(capture.count(), 1u);
}

// Conversions between arrays and packed arrays go element by element through Variant.
TEST_F(VariantArrayTest, ConversionToPackedArrays) {
	ErrorCapture capture;
	{
		PackedStringArray strings = Variant(Array({ 1, 2.5, "3" }));
		ASSERT_EQ(strings.size(), 3);
		EXPECT_TRUE(strings[0] == "1");
		EXPECT_TRUE(strings[1] == "2.5");
		EXPECT_TRUE(strings[2] == "3");
	}
	{
		PackedVector2Array vectors = Variant(Array({ Vector2(1, 2), Vector3(3, 4, 5), "s" }));
		ASSERT_EQ(vectors.size(), 3);
		EXPECT_TRUE(vectors[0] == Vector2(1, 2));
		EXPECT_TRUE(vectors[1] == Vector2(3, 4));
		EXPECT_TRUE(vectors[2] == Vector2(0, 0));
	}
	{
		PackedInt32Array ints;
		ints.push_back((int32_t)0xFF0000FF);
		PackedColorArray colors = Variant(ints);
		ASSERT_EQ(colors.size(), 1);
		EXPECT_TRUE(colors[0] == Color(1, 0, 0, 1));
		PackedFloat32Array floats;
		floats.push_back(0.5f);
		PackedColorArray from_floats = Variant(floats);
		ASSERT_EQ(from_floats.size(), 1);
		EXPECT_TRUE(from_floats[0] == Color(0, 0, 0, 1));
	}
	{
		EXPECT_EQ(PackedInt32Array(Variant(Dictionary())).size(), 0);
		EXPECT_EQ(PackedStringArray(Variant(7)).size(), 0);
		EXPECT_EQ(Array(Variant(7)).size(), 0);
	}
	EXPECT_TRUE(capture.empty());
}

TEST_F(VariantArrayTest, ConversionFromPackedArrays) {
	PackedByteArray bytes;
	bytes.push_back(1);
	bytes.push_back(255);
	Array from_bytes = Variant(bytes);
	expect_elements(from_bytes, { 1, 255 });
	EXPECT_FALSE(from_bytes.is_typed());
	EXPECT_FALSE(from_bytes.is_read_only());

	PackedFloat32Array floats;
	floats.push_back(0.5f);
	Array from_floats = Variant(floats);
	expect_elements(from_floats, { 0.5 });

	PackedVector3Array vectors;
	vectors.push_back(Vector3(1, 2, 3));
	expect_elements(Array(Variant(vectors)), { Vector3(1, 2, 3) });
}

// Handles of one record may be copied and dropped on several threads at once.
TEST_F(VariantArrayTest, HandlesAreSharedAcrossThreads) {
	Array a = { 1, 2, 3 };
	Dictionary d = { { "k", a } };
	std::vector<std::thread> threads;
	for (int t = 0; t < 8; t++) {
		threads.emplace_back([a, d]() {
			for (int i = 0; i < 5000; i++) {
				Array copy = a;
				Dictionary dcopy = d;
				Variant v = copy;
				Variant w = dcopy;
				(void)v;
				(void)w;
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	// Only this handle and the dictionary's value still share the record.
	Array only = a;
	only.push_back(4);
	EXPECT_EQ(Array(d["k"]).size(), 4);
	d.clear();
	Array alone;
	alone.set_typed(Variant::INT, StringName(), Variant());
	EXPECT_TRUE(alone.is_typed());
}

} // namespace

namespace {

// A script that derives from its base script, as the script interface answers it.
class TDerivedScript : public TScript {
	ZVCLASS(TDerivedScript, TScript);

public:
	bool inherits_script(const Ref<Script> &p_script) const override {
		for (Ref<Script> s = Ref<Script>(const_cast<TDerivedScript *>(this)); s.is_valid(); s = s->get_base_script()) {
			if (s == p_script) {
				return true;
			}
		}
		return false;
	}
};

} // namespace

TEST(VariantArrayScriptTypes, ArraysOfADerivedScriptGoWholeIntoArraysOfItsBase) {
	register_script_test_classes();
	Ref<TScript> base;
	base.instantiate();
	Ref<TDerivedScript> derived;
	derived.instantiate();
	derived->base = base;
	Ref<TScript> unrelated;
	unrelated.instantiate();

	Array of_derived;
	of_derived.set_typed(Variant::OBJECT, StringName("Object"), Variant(derived.ptr()));

	Array of_base;
	of_base.set_typed(Variant::OBJECT, StringName("Object"), Variant(base.ptr()));
	{
		ErrorCapture capture;
		of_base.assign(of_derived);
		EXPECT_EQ(capture.count(), 0u);
	}

	Array of_unrelated;
	of_unrelated.set_typed(Variant::OBJECT, StringName("Object"), Variant(unrelated.ptr()));
	{
		ErrorCapture capture;
		of_unrelated.assign(of_derived);
		EXPECT_EQ(capture.count(), 1u);
	}
	EXPECT_TRUE(ContainerTypeValidate::script_inherits(derived.ptr(), base.ptr()));
	EXPECT_TRUE(ContainerTypeValidate::script_inherits(base.ptr(), base.ptr()));
	EXPECT_FALSE(ContainerTypeValidate::script_inherits(base.ptr(), derived.ptr()));
	EXPECT_FALSE(ContainerTypeValidate::script_inherits(nullptr, base.ptr()));
}
