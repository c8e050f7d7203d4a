#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/templates/list.h"
#include "core/variant/variant.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Iteration over values, duplication and the property list of values.

namespace {

std::string utf8(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

struct IterationResult {
	std::vector<Variant> items;
	bool valid = true;
};

// Runs the loop protocol: iter_init, then iter_get and iter_next while true.
IterationResult iterate(const Variant &p_value, int p_limit = 100) {
	IterationResult result;
	Variant iter;
	bool valid = false;
	bool more = p_value.iter_init(iter, valid);
	result.valid = valid;
	while (more && valid && (int)result.items.size() < p_limit) {
		result.items.push_back(p_value.iter_get(iter, valid));
		if (!valid) {
			result.valid = false;
			break;
		}
		more = p_value.iter_next(iter, valid);
		result.valid = valid;
	}
	return result;
}

std::string show(const std::vector<Variant> &p_items) {
	std::string text;
	for (const Variant &v : p_items) {
		text += utf8(Variant::get_type_name(v.get_type())) + ":" + utf8(v.stringify()) + " ";
	}
	return text;
}

// Counts from 0 to count - 1 through its own iteration methods; items are the count times ten.
class SetGetIterCounter : public Object {
	ZVCLASS(SetGetIterCounter, Object);

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("_iter_init", "iter"), &SetGetIterCounter::_iter_init);
		ClassDB::bind_method(D_METHOD("_iter_next", "iter"), &SetGetIterCounter::_iter_next);
		ClassDB::bind_method(D_METHOD("_iter_get", "iter"), &SetGetIterCounter::_iter_get);
	}

public:
	int64_t count = 3;
	bool empty_the_array = false;

	bool _iter_init(const Array &p_iter) {
		Array iter = p_iter;
		if (empty_the_array) {
			iter.clear();
			return true;
		}
		iter[0] = 0;
		return count > 0;
	}
	bool _iter_next(const Array &p_iter) {
		Array iter = p_iter;
		iter[0] = (int64_t)iter[0] + 1;
		return (int64_t)iter[0] < count;
	}
	int64_t _iter_get(int64_t p_iter) {
		return p_iter * 10;
	}
};

// A resource with one stored property.
class SetGetResource : public Resource {
	ZVCLASS(SetGetResource, Resource);

protected:
	bool _set(const StringName &p_name, const Variant &p_value) {
		if (p_name == StringName("payload")) {
			payload = p_value;
			return true;
		}
		return false;
	}
	bool _get(const StringName &p_name, Variant &r_value) const {
		if (p_name == StringName("payload")) {
			r_value = payload;
			return true;
		}
		return false;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const {
		p_list->push_back(PropertyInfo(Variant::NIL, "payload", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT));
	}

public:
	Variant payload;
};

// Has no iteration methods at all.
class SetGetIterPlain : public Object {
	ZVCLASS(SetGetIterPlain, Object);
};

} // namespace

TEST(VariantSetGetIter, RangesAndCounts) {
	struct Case {
		Variant value;
		std::vector<Variant> expected;
	};
	const Case cases[] = {
		{ int64_t(3), { int64_t(0), int64_t(1), int64_t(2) } },
		{ int64_t(0), {} },
		{ int64_t(-2), {} },
		{ 2.5, { 0.0, 1.0, 2.0 } },
		{ 0.0, {} },
		{ Vector2(1.5, 4), { 1.5, 2.5, 3.5 } },
		{ Vector2(4, 1.5), {} },
		{ Vector2i(-1, 2), { int64_t(-1), int64_t(0), int64_t(1) } },
		{ Vector2i(3, 3), {} },
		{ Vector3(0, 10, 3), { 0.0, 3.0, 6.0, 9.0 } },
		{ Vector3(10, 0, -3), { 10.0, 7.0, 4.0, 1.0 } },
		{ Vector3(0, 10, -1), {} },
		{ Vector3(5, 5, 1), {} },
		{ Vector3(0, 10, 0), {} },
		{ Vector3i(0, 10, 3), { int64_t(0), int64_t(3), int64_t(6), int64_t(9) } },
		{ Vector3i(10, 0, -3), { int64_t(10), int64_t(7), int64_t(4), int64_t(1) } },
		{ Vector3i(0, 10, -1), {} },
		{ Vector3i(5, 5, 1), {} },
		{ Vector3i(0, 10, 0), {} },
		{ Vector3i(2147483640, 2147483647, 5), { int64_t(2147483640), int64_t(2147483645) } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(utf8(Variant::get_type_name(c.value.get_type())) + " " + utf8(c.value.stringify()));
		const IterationResult r = iterate(c.value);
		EXPECT_TRUE(r.valid);
		ASSERT_EQ(r.items.size(), c.expected.size()) << show(r.items);
		for (size_t i = 0; i < c.expected.size(); i++) {
			EXPECT_EQ(r.items[i].get_type(), c.expected[i].get_type());
			EXPECT_EQ(r.items[i], c.expected[i]);
		}
	}
}

TEST(VariantSetGetIter, ContainersYieldTheirElementsAndEmptyOnesNothing) {
	Array array;
	array.push_back(1);
	array.push_back("two");
	Dictionary dict;
	dict["b"] = 1;
	dict["a"] = 2;
	dict[3] = 3;

	struct Case {
		Variant value;
		std::vector<Variant> expected;
	};
	const Case cases[] = {
		{ String::utf8("héj"), { String("h"), String::utf8("é"), String("j") } },
		{ String(), {} },
		{ array, { int64_t(1), String("two") } },
		{ Array(), {} },
		{ dict, { String("b"), String("a"), int64_t(3) } }, // Keys in insertion order.
		{ Dictionary(), {} },
		{ PackedByteArray({ 255, 0 }), { int64_t(255), int64_t(0) } },
		{ PackedInt32Array({ -1 }), { int64_t(-1) } },
		{ PackedInt64Array({ INT64_MAX }), { int64_t(INT64_MAX) } },
		{ PackedFloat32Array({ 0.5f }), { 0.5 } },
		{ PackedFloat64Array({ 0.25, 2 }), { 0.25, 2.0 } },
		{ PackedStringArray({ String("s") }), { String("s") } },
		{ PackedVector2Array({ Vector2(1, 2) }), { Vector2(1, 2) } },
		{ PackedVector3Array({ Vector3(1, 2, 3) }), { Vector3(1, 2, 3) } },
		{ PackedColorArray({ Color(1, 0, 0, 1) }), { Color(1, 0, 0, 1) } },
		{ PackedVector4Array({ Vector4(1, 2, 3, 4) }), { Vector4(1, 2, 3, 4) } },
		{ PackedByteArray(), {} },
		{ PackedInt32Array(), {} },
		{ PackedInt64Array(), {} },
		{ PackedFloat32Array(), {} },
		{ PackedFloat64Array(), {} },
		{ PackedStringArray(), {} },
		{ PackedVector2Array(), {} },
		{ PackedVector3Array(), {} },
		{ PackedColorArray(), {} },
		{ PackedVector4Array(), {} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(utf8(Variant::get_type_name(c.value.get_type())) + " " + utf8(c.value.stringify()));
		const IterationResult r = iterate(c.value);
		EXPECT_TRUE(r.valid);
		ASSERT_EQ(r.items.size(), c.expected.size()) << show(r.items);
		for (size_t i = 0; i < c.expected.size(); i++) {
			EXPECT_EQ(r.items[i].get_type(), c.expected[i].get_type());
			EXPECT_EQ(r.items[i], c.expected[i]);
		}
	}
}

TEST(VariantSetGetIter, TypesThatCannotBeIteratedReportInvalid) {
	for (const Variant &value : { Variant(), Variant(true), Variant(Rect2()), Variant(Callable()), Variant(Transform2D()), Variant(StringName("abc")),
				 Variant(Color()), Variant(Vector4()) }) {
		SCOPED_TRACE(utf8(Variant::get_type_name(value.get_type())));
		Variant iter = 5;
		bool valid = true;
		EXPECT_FALSE(value.iter_init(iter, valid));
		EXPECT_FALSE(valid);
		valid = true;
		EXPECT_FALSE(value.iter_next(iter, valid));
		EXPECT_FALSE(valid);
		valid = true;
		EXPECT_EQ(value.iter_get(iter, valid).get_type(), Variant::NIL);
		EXPECT_FALSE(valid);
	}
}

TEST(VariantSetGetIter, FinishedIteratorIsLeftAsItWas) {
	Variant iter;
	bool valid = false;
	const Variant count = int64_t(2);
	ASSERT_TRUE(count.iter_init(iter, valid));
	ASSERT_TRUE(count.iter_next(iter, valid));
	EXPECT_FALSE(count.iter_next(iter, valid));
	EXPECT_TRUE(valid);
	EXPECT_EQ(iter, Variant(int64_t(1)));

	// An iterator that no loop made (past the end) gives Nil, not a read past the end.
	Array array;
	array.push_back(1);
	const Variant av = array;
	EXPECT_EQ(av.iter_get(int64_t(5), valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
	EXPECT_EQ(av.iter_get(int64_t(-1), valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
	const Variant text = String("ab");
	EXPECT_EQ(text.iter_get(int64_t(2), valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);

	// A huge int iterator does not overflow.
	Variant big = int64_t(INT64_MAX);
	EXPECT_FALSE(Variant(int64_t(INT64_MAX)).iter_next(big, valid));
}

TEST(VariantSetGetIter, ObjectsIterateThroughTheirMethods) {
	ClassDB::register_class<SetGetIterCounter>();
	ClassDB::register_class<SetGetIterPlain>();

	SetGetIterCounter *counter = memnew(SetGetIterCounter);
	const Variant value = counter;
	IterationResult r = iterate(value);
	EXPECT_TRUE(r.valid);
	ASSERT_EQ(r.items.size(), 3u) << show(r.items);
	EXPECT_EQ(r.items[0], Variant(0));
	EXPECT_EQ(r.items[2], Variant(20));

	counter->count = 0;
	r = iterate(value);
	EXPECT_TRUE(r.valid);
	EXPECT_TRUE(r.items.empty());

	// Emptying the array it was given ends the loop as invalid.
	counter->empty_the_array = true;
	Variant iter;
	bool valid = true;
	EXPECT_FALSE(value.iter_init(iter, valid));
	EXPECT_FALSE(valid);

	// A freed object is not called.
	memdelete(counter);
	valid = true;
	EXPECT_FALSE(value.iter_init(iter, valid));
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_EQ(value.iter_get(iter, valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);

	SetGetIterPlain *plain = memnew(SetGetIterPlain);
	const Variant plain_value = plain;
	valid = true;
	EXPECT_FALSE(plain_value.iter_init(iter, valid));
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_EQ(plain_value.iter_get(int64_t(0), valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
	memdelete(plain);

	const Variant null_object = (Object *)nullptr;
	valid = true;
	EXPECT_FALSE(null_object.iter_next(iter, valid));
	EXPECT_FALSE(valid);
}

/* Duplication */

namespace {

bool same_container(const Variant &p_a, const Variant &p_b) {
	return p_a.identity_compare(p_b);
}

} // namespace

TEST(VariantSetGetDuplicate, ShallowSharesInnerContainersDeepCopiesThem) {
	Array inner;
	inner.push_back(1);
	Array outer;
	outer.push_back(inner);
	const Variant value = outer;

	const Variant shallow = value.duplicate(false);
	EXPECT_FALSE(same_container(shallow, value));
	EXPECT_TRUE(same_container(shallow.operator Array()[0], inner));

	const Variant deep = value.duplicate(true);
	EXPECT_FALSE(same_container(deep, value));
	EXPECT_FALSE(same_container(deep.operator Array()[0], inner));
	EXPECT_EQ(deep.operator Array()[0], Variant(inner)); // Same contents.

	Dictionary dict;
	dict["inner"] = inner;
	const Dictionary dict_deep = Variant(dict).duplicate(true);
	EXPECT_FALSE(same_container(dict_deep.get_valid("inner"), inner));
	const Dictionary dict_shallow = Variant(dict).duplicate();
	EXPECT_TRUE(same_container(dict_shallow.get_valid("inner"), inner));
	EXPECT_FALSE(same_container(dict_shallow, dict));
}

TEST(VariantSetGetDuplicate, PackedArraysPartOnTheFirstWrite) {
	PackedInt32Array ints;
	ints.push_back(1);
	Variant source = ints;
	Variant alias = source; // Shares the packed array.
	Variant copy = source.duplicate();

	bool valid = false, oob = false;
	copy.set_indexed(0, 9, valid, oob);
	ASSERT_TRUE(valid);
	EXPECT_EQ(source.get_indexed(0, valid, oob), Variant(1));

	alias.set_indexed(0, 5, valid, oob);
	EXPECT_EQ(source.get_indexed(0, valid, oob), Variant(5));
	EXPECT_EQ(copy.get_indexed(0, valid, oob), Variant(9));
}

TEST(VariantSetGetDuplicate, OtherValuesAreCopiedAsTheyAre) {
	for (const Variant &value : { Variant(), Variant(3), Variant(String("text")), Variant(Transform3D()), Variant(Callable()), Variant(StringName("n")) }) {
		SCOPED_TRACE(utf8(Variant::get_type_name(value.get_type())));
		EXPECT_EQ(value.duplicate(), value);
		EXPECT_EQ(value.duplicate(true), value);
		EXPECT_EQ(value.duplicate_deep(2), value);
	}

	// An object that is not a resource stays the same object.
	SetGetIterPlain *plain = memnew(SetGetIterPlain);
	const Variant object = plain;
	EXPECT_EQ(object.duplicate(true).operator Object *(), plain);
	memdelete(plain);
}

TEST(VariantSetGetDuplicate, ResourcesAreCopiedOncePerPass) {
	ClassDB::register_class<Resource>();
	ClassDB::register_class<SetGetResource>();
	Ref<SetGetResource> res;
	res.instantiate();
	res->payload = 42;
	const Variant value = res;

	// The value passed by the caller: a new resource of the same class.
	for (bool deep : { false, true }) {
		SCOPED_TRACE(deep);
		const Variant copy = value.duplicate(deep);
		SetGetResource *copied = Object::cast_to<SetGetResource>(copy.get_validated_object());
		ASSERT_NE(copied, nullptr);
		EXPECT_NE(copied, res.ptr());
		EXPECT_EQ(copied->payload, Variant(42));
	}
	const Variant deep_all = value.duplicate_deep(Resource::DEEP_DUPLICATE_ALL);
	EXPECT_NE(deep_all.get_validated_object(), res.ptr());

	// Nested without resource duplication: shared.
	EXPECT_EQ(value.recursive_duplicate(true, Resource::DEEP_DUPLICATE_NONE, 1).get_validated_object(), res.ptr());

	// Nested within one pass: the same copy each time it is met.
	const Variant first = value.recursive_duplicate(true, Resource::DEEP_DUPLICATE_ALL, 1);
	const Variant second = value.recursive_duplicate(true, Resource::DEEP_DUPLICATE_ALL, 2);
	Resource::end_variant_copy();
	EXPECT_NE(first.get_validated_object(), res.ptr());
	EXPECT_EQ(first.get_validated_object(), second.get_validated_object());
	const Variant next_pass = value.recursive_duplicate(true, Resource::DEEP_DUPLICATE_ALL, 1);
	Resource::end_variant_copy();
	EXPECT_NE(next_pass.get_validated_object(), first.get_validated_object());
}

TEST(VariantSetGetDuplicate, DeepModeOutsideRangeIsAnIndexError) {
	Array array;
	array.push_back(1);
	for (int mode : { 3, -1 }) {
		ErrorCapture capture;
		const Variant result = Variant(array).duplicate_deep(mode);
		EXPECT_EQ(result.get_type(), Variant::NIL);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Index p_deep_subresources_mode = " + std::to_string(mode) + " is out of bounds (RESOURCE_DEEP_DUPLICATE_MAX = 3).");
	}
	const Array copy = Variant(array).duplicate_deep(0);
	EXPECT_EQ(copy.size(), 1);
}

TEST(VariantSetGetDuplicate, DeeplyNestedArraysStopAtTheRecursionLimit) {
	Array root;
	Array current = root;
	for (int i = 0; i < 150; i++) {
		Array next;
		current.push_back(next);
		current = next;
	}
	ErrorCapture capture;
	const Array copy = Variant(root).duplicate(true);
	EXPECT_TRUE(capture.has("Max recursion reached"));
	EXPECT_EQ(copy.size(), 1);
}

/* Property list */

TEST(VariantSetGetPropertyList, DictionaryListsStringKeysWithValueTypes) {
	Dictionary dict;
	dict["a"] = 1.5;
	dict[5] = "skipped";
	dict[StringName("b")] = Vector2();
	List<PropertyInfo> list;
	Variant(dict).get_property_list(&list);
	ASSERT_EQ(list.size(), 2);
	EXPECT_EQ(list.front()->get().name, String("a"));
	EXPECT_EQ(list.front()->get().type, Variant::FLOAT);
	EXPECT_EQ(list.back()->get().name, String("b"));
	EXPECT_EQ(list.back()->get().type, Variant::VECTOR2);
	EXPECT_EQ(list.back()->get().usage, (uint32_t)PROPERTY_USAGE_DEFAULT);
	EXPECT_EQ(list.back()->get().hint, PROPERTY_HINT_NONE);
}

TEST(VariantSetGetPropertyList, ValueTypesListTheirMembers) {
	List<PropertyInfo> list;
	Variant(Vector2()).get_property_list(&list);
	ASSERT_EQ(list.size(), 2);
	EXPECT_EQ(list.front()->get().name, String("x"));
	EXPECT_EQ(list.front()->get().type, Variant::FLOAT);
	EXPECT_EQ(list.back()->get().name, String("y"));

	list.clear();
	Variant(Color()).get_property_list(&list);
	EXPECT_EQ(list.size(), 14);
	EXPECT_EQ(list.back()->get().name, String("ok_hsl_l"));

	list.clear();
	Variant(5).get_property_list(&list);
	EXPECT_EQ(list.size(), 0);
}

TEST(VariantSetGetPropertyList, FreedObjectReportsAndAddsNothing) {
	SetGetIterPlain *plain = memnew(SetGetIterPlain);
	const Variant value = plain;
	List<PropertyInfo> list;
	value.get_property_list(&list);
	const int live_count = list.size();
	EXPECT_GT(live_count, 0);

	memdelete(plain);
	list.clear();
	ErrorCapture capture;
	value.get_property_list(&list);
	EXPECT_EQ(list.size(), 0);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Parameter \"obj\" is null.");
	EXPECT_EQ(capture.last().function, "get_property_list");
}
