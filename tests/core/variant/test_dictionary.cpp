#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/array.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_dictionary.h"
#include "core/variant/variant.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

class DictTestNode : public Object {
	ZVCLASS(DictTestNode, Object);
};

class VariantDictionaryTest : public ::testing::Test {
protected:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		DictTestNode::initialize_class();
	}

	static Dictionary typed(Variant::Type p_key, Variant::Type p_value) {
		Dictionary d;
		d.set_typed(p_key, StringName(), Variant(), p_value, StringName(), Variant());
		return d;
	}

	// Pairs in order, types included.
	static void expect_pairs(const Dictionary &p_dict, std::initializer_list<KeyValue<Variant, Variant>> p_expected) {
		ASSERT_EQ(p_dict.size(), (int)p_expected.size());
		Dictionary::ConstIterator it = p_dict.begin();
		int i = 0;
		for (const KeyValue<Variant, Variant> &e : p_expected) {
			ASSERT_TRUE(it != p_dict.end());
			EXPECT_EQ(it->key.get_type(), e.key.get_type()) << "pair " << i;
			EXPECT_TRUE(it->key.hash_compare(e.key)) << "pair " << i;
			EXPECT_EQ(it->value.get_type(), e.value.get_type()) << "pair " << i;
			EXPECT_TRUE(it->value.hash_compare(e.value)) << "pair " << i;
			++it;
			i++;
		}
		EXPECT_TRUE(it == p_dict.end());
	}
};

const char *READ_ONLY_MSG = "Dictionary is in read-only state.";

TEST_F(VariantDictionaryTest, KeysMatchByTypeExceptStringAndStringName) {
	Dictionary d;
	d[1] = "int";
	d[1.0] = "float";
	EXPECT_EQ(d.size(), 2);
	d["a"] = 1;
	d[StringName("a")] = 2;
	EXPECT_EQ(d.size(), 3);
	EXPECT_TRUE(d.has(StringName("a")));
	EXPECT_TRUE(d.get("a", Variant()) == Variant(2));
	EXPECT_TRUE(d.get(StringName("a"), Variant()) == Variant(2));
	EXPECT_TRUE(d.get(1, Variant()) == Variant("int"));
	EXPECT_TRUE(d.get(1.0, Variant()) == Variant("float"));
	// A NaN key finds itself again.
	d[NAN] = "nan";
	d[NAN] = "nan again";
	EXPECT_EQ(d.size(), 4);
	EXPECT_TRUE(d.get(NAN, Variant()) == Variant("nan again"));
}

TEST_F(VariantDictionaryTest, InsertionOrderIsKept) {
	Dictionary d;
	d[1] = "a";
	d[2] = "b";
	d[3] = "c";
	d[2] = "B"; // In place.
	expect_pairs(d, { { 1, "a" }, { 2, "B" }, { 3, "c" } });
	EXPECT_TRUE(d.erase(1));
	EXPECT_FALSE(d.erase(1));
	d[1] = "again"; // To the end.
	expect_pairs(d, { { 2, "B" }, { 3, "c" }, { 1, "again" } });
	EXPECT_TRUE(d.set(3, "C"));
	expect_pairs(d, { { 2, "B" }, { 3, "C" }, { 1, "again" } });
	Array keys = d.keys();
	Array values = d.values();
	ASSERT_EQ(keys.size(), 3);
	EXPECT_TRUE(keys[2] == Variant(1));
	EXPECT_TRUE(values[0] == Variant("B"));
	LocalVector<Variant> key_list = d.key_list();
	ASSERT_EQ(key_list.size(), 3u);
	EXPECT_TRUE(key_list[1] == Variant(3));
}

TEST_F(VariantDictionaryTest, NextAndIndexedAccess) {
	Dictionary empty;
	EXPECT_EQ(empty.next(nullptr), nullptr);

	Dictionary d = { { "x", 1 }, { "y", 2 } };
	const Variant *k = d.next(nullptr);
	ASSERT_NE(k, nullptr);
	EXPECT_TRUE(*k == Variant("x"));
	k = d.next(k);
	ASSERT_NE(k, nullptr);
	EXPECT_TRUE(*k == Variant("y"));
	EXPECT_EQ(d.next(k), nullptr);
	ErrorCapture capture;
	const Variant absent = "zzz";
	EXPECT_EQ(d.next(&absent), nullptr);
	EXPECT_TRUE(capture.empty());

	EXPECT_EQ(d.key_at_index(-1).get_type(), Variant::NIL);
	EXPECT_EQ(d.key_at_index(2).get_type(), Variant::NIL);
	EXPECT_TRUE(d.key_at_index(1) == Variant("y"));
	EXPECT_TRUE(d.value_at_index(0) == Variant(1));
	EXPECT_EQ(d.value_at_index(5).get_type(), Variant::NIL);
}

TEST_F(VariantDictionaryTest, LookupsAndTheReadFormAddingAbsentKeys) {
	Dictionary d = { { "a", 1 } };
	EXPECT_TRUE(d.get_valid("a") == Variant(1));
	EXPECT_EQ(d.get_valid("b").get_type(), Variant::NIL);
	EXPECT_TRUE(d.get("b", 7) == Variant(7));
	EXPECT_EQ(d.getptr("b"), nullptr);
	ASSERT_NE(d.getptr("a"), nullptr);
	EXPECT_TRUE(d.has_all(Array({ "a" })));
	EXPECT_FALSE(d.has_all(Array({ "a", "b" })));

	const Dictionary &cd = d;
	EXPECT_EQ(cd["b"].get_type(), Variant::NIL);
	EXPECT_EQ(d.size(), 2);

	EXPECT_TRUE(d.get_or_add("c", 3) == Variant(3));
	EXPECT_TRUE(d.get_or_add("c", 4) == Variant(3));
	expect_pairs(d, { { "a", 1 }, { "b", Variant() }, { "c", 3 } });

	EXPECT_TRUE(d.find_key(3) == Variant("c"));
	EXPECT_EQ(d.find_key(99).get_type(), Variant::NIL);
	d.clear();
	EXPECT_TRUE(d.is_empty());
}

TEST_F(VariantDictionaryTest, ReadOnlyDictionary) {
	Dictionary d = { { "a", 1 } };
	d.make_read_only();
	Dictionary shared = d;
	EXPECT_TRUE(shared.is_read_only());
	struct Case {
		const char *function;
		const char *error;
		std::function<void(Dictionary &)> call;
	};
	const Case cases[] = {
		{ "set", "Condition \"_p->read_only\" is true. Returning: false", [](Dictionary &x) { EXPECT_FALSE(x.set("a", 2)); } },
		{ "erase", "Condition \"_p->read_only\" is true. Returning: false", [](Dictionary &x) { EXPECT_FALSE(x.erase("a")); } },
		{ "clear", "Condition \"_p->read_only\" is true.", [](Dictionary &x) { x.clear(); } },
		{ "merge", "Condition \"_p->read_only\" is true.", [](Dictionary &x) { x.merge(Dictionary({ { "z", 1 } })); } },
		{ "sort", "Condition \"_p->read_only\" is true.", [](Dictionary &x) { x.sort(); } },
		{ "set_typed", "Condition \"_p->read_only\" is true.", [](Dictionary &x) { x.set_typed(Variant::INT, StringName(), Variant(), Variant::INT, StringName(), Variant()); } },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		c.call(d);
		ASSERT_EQ(capture.count(), 1u) << c.function;
		EXPECT_EQ(capture.last().function, c.function);
		EXPECT_EQ(capture.last().error, c.error);
		EXPECT_EQ(capture.last().message, READ_ONLY_MSG);
		expect_pairs(d, { { "a", 1 } });
	}
	{
		ErrorCapture capture;
		d["a"] = 5;
		d["new"] = 5;
		EXPECT_TRUE(d.get_or_add("other", 9) == Variant(9));
		*d.getptr("a") = 6;
		expect_pairs(d, { { "a", 1 } });
		EXPECT_TRUE(capture.empty());
	}
	Dictionary merged = d.merged(Dictionary({ { "b", 2 } }));
	expect_pairs(merged, { { "a", 1 }, { "b", 2 } });
	EXPECT_FALSE(merged.is_read_only());

	d.assign(Dictionary({ { "q", 1 } }));
	expect_pairs(d, { { "q", 1 } });
}

TEST_F(VariantDictionaryTest, EraseChecksTheKeyBeforeTheReadOnlyState) {
	Dictionary d = typed(Variant::STRING, Variant::INT);
	d["a"] = 1;
	d.make_read_only();
	ErrorCapture capture;
	EXPECT_FALSE(d.erase(1));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.errors[0].function, "_internal_validate");
	EXPECT_EQ(capture.errors[1].function, "erase");
	EXPECT_EQ(capture.errors[1].error, "Condition \"!_p->typed_key.validate(key, \"erase\")\" is true. Returning: false");
}

struct SortCase {
	std::initializer_list<Variant> keys;
	std::initializer_list<Variant> sorted;
};

TEST_F(VariantDictionaryTest, SortByKeyStableAndConservative) {
	const SortCase cases[] = {
		{ { 3, 1, 2 }, { 1, 2, 3 } },
		{ { 2, 1.0, 1 }, { 1.0, 1, 2 } },
		{ { 2, "a", 1 }, { 2, "a", 1 } },
		{ { 1, 2, 3 }, { 1, 2, 3 } },
		{ { 1, 5, 9, 2, 8, 3, 7, 4, 6, 0 }, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
		{ { "b", "c", "a" }, { "a", "b", "c" } },
	};
	for (const SortCase &c : cases) {
		Dictionary d;
		int i = 0;
		for (const Variant &k : c.keys) {
			d[k] = i++;
		}
		Dictionary before = d.duplicate();
		d.sort();
		ASSERT_EQ(d.size(), (int)c.sorted.size());
		int pos = 0;
		for (const Variant &k : c.sorted) {
			EXPECT_TRUE(d.key_at_index(pos).hash_compare(k)) << pos;
			EXPECT_EQ(d.key_at_index(pos).get_type(), k.get_type()) << pos;
			// The value travels with its key.
			EXPECT_TRUE(d.value_at_index(pos).hash_compare(before.get(k, Variant()))) << pos;
			pos++;
		}
	}
}

TEST_F(VariantDictionaryTest, Merge) {
	Dictionary base = { { 1, "a" }, { 2, "b" } };
	Dictionary other = { { 3, "c" }, { 2, "B" }, { 4, "d" } };
	Dictionary keep = base.duplicate();
	keep.merge(other, false);
	expect_pairs(keep, { { 1, "a" }, { 2, "b" }, { 3, "c" }, { 4, "d" } });
	Dictionary overwrite = base.duplicate();
	overwrite.merge(other, true);
	expect_pairs(overwrite, { { 1, "a" }, { 2, "B" }, { 3, "c" }, { 4, "d" } });
	expect_pairs(base.merged(other, true), { { 1, "a" }, { 2, "B" }, { 3, "c" }, { 4, "d" } });
	expect_pairs(base, { { 1, "a" }, { 2, "b" } });

	Dictionary ints = typed(Variant::INT, Variant::INT);
	ErrorCapture capture;
	ints.merge(Dictionary({ { 1, 1 }, { 2, "x" }, { 3, 3 } }));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.errors[1].function, "merge");
	EXPECT_EQ(capture.errors[1].error, "Condition \"!_p->typed_value.validate(value, \"merge\")\" is true.");
	expect_pairs(ints, { { 1, 1 } });

	Dictionary self = { { 1, 2 } };
	self.merge(self, true);
	expect_pairs(self, { { 1, 2 } });
}

TEST_F(VariantDictionaryTest, EqualityIgnoresOrderHashDoesNot) {
	Dictionary a = { { 1, 2 }, { 3, 4 } };
	Dictionary b = { { 3, 4 }, { 1, 2 } };
	EXPECT_TRUE(a == b);
	EXPECT_NE(a.hash(), b.hash());
	EXPECT_TRUE(a != Dictionary({ { 1, 2 } }));
	EXPECT_TRUE(a != Dictionary({ { 1, 2 }, { 3, 5 } }));
	EXPECT_TRUE(Dictionary({ { 1, NAN } }) != Dictionary({ { 1, NAN } }));

	EXPECT_EQ(hash_murmur3_add32(Variant::DICTIONARY), 393116525u);
	EXPECT_EQ(Dictionary().hash(), 2697048408u);
	EXPECT_EQ(typed(Variant::INT, Variant::STRING).hash(), 2697048408u);
	uint32_t expected = hash_murmur3_add32(Variant::DICTIONARY);
	expected = hash_murmur3_add32(Variant(1).recursive_hash(1), expected);
	expected = hash_murmur3_add32(Variant(2).recursive_hash(1), expected);
	expected = hash_murmur3_add32(Variant(3).recursive_hash(1), expected);
	expected = hash_murmur3_add32(Variant(4).recursive_hash(1), expected);
	EXPECT_EQ(a.hash(), hash_fmix32(expected));
}

TEST_F(VariantDictionaryTest, SelfContainingDictionaryTerminates) {
	Dictionary d;
	d["self"] = d;
	EXPECT_TRUE(d == d);
	{
		ErrorCapture capture;
		(void)d.hash();
		EXPECT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Max recursion reached");
		EXPECT_EQ(capture.last().function, "recursive_hash");
	}
	{
		ErrorCapture capture;
		Dictionary copy = d.duplicate(true);
		EXPECT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().function, "recursive_duplicate");
		// Walk down to the innermost copy: it is empty.
		Dictionary level = copy;
		int depth = 0;
		while (level.has("self") && depth < 1000) {
			level = Dictionary(level["self"]);
			depth++;
		}
		EXPECT_TRUE(level.is_empty());
		EXPECT_GT(depth, 90);
		copy.clear();
	}
	d.clear(); // Breaks the cycle so the record is freed.
}

TEST_F(VariantDictionaryTest, FindKeyConvertsForTypedValues) {
	Dictionary untyped = { { "k", 1.0 } };
	EXPECT_EQ(untyped.find_key(1).get_type(), Variant::NIL);
	Dictionary floats = typed(Variant::NIL, Variant::FLOAT);
	floats["k"] = 1.0;
	EXPECT_TRUE(floats.find_key(1) == Variant("k"));
}

struct DictSetTypedCase {
	const char *name;
	std::function<void(Dictionary &, Dictionary &)> prepare;
	Variant::Type key_type;
	const char *key_class;
	const char *error;
	const char *message;
};

TEST_F(VariantDictionaryTest, SetTypedRefusals) {
	const DictSetTypedCase cases[] = {
		{ "non-empty", [](Dictionary &d, Dictionary &) { d[1] = 1; }, Variant::INT, nullptr, "Condition \"_p->variant_map.size() > 0\" is true.", "Type can only be set when dictionary is empty." },
		{ "shared", [](Dictionary &d, Dictionary &o) { o = d; }, Variant::INT, nullptr, "Condition \"_p->refcount.get() > 1\" is true.", "Type can only be set when dictionary has no more than one user." },
		{ "twice", [](Dictionary &d, Dictionary &) { d.set_typed(Variant::NIL, StringName(), Variant(), Variant::FLOAT, StringName(), Variant()); }, Variant::INT, nullptr, "Condition \"_p->typed_key.type != Variant::NIL || _p->typed_value.type != Variant::NIL\" is true.", "Type can only be set once." },
		{ "class name", [](Dictionary &, Dictionary &) {}, Variant::INT, "DictTestNode", "Condition \"(p_key_class_name != StringName() && p_key_type != Variant::OBJECT) || (p_value_class_name != StringName() && p_value_type != Variant::OBJECT)\" is true.", "Class names can only be set for type OBJECT." },
	};
	for (const DictSetTypedCase &c : cases) {
		Dictionary d;
		Dictionary other;
		c.prepare(d, other);
		const uint32_t key_before = d.get_typed_key_builtin();
		ErrorCapture capture;
		d.set_typed(c.key_type, c.key_class ? StringName(c.key_class) : StringName(), Variant(), Variant::NIL, StringName(), Variant());
		ASSERT_EQ(capture.count(), 1u) << c.name;
		EXPECT_EQ(capture.last().function, "set_typed");
		EXPECT_EQ(capture.last().error, c.error) << c.name;
		EXPECT_EQ(capture.last().message, c.message) << c.name;
		EXPECT_EQ(d.get_typed_key_builtin(), key_before) << c.name;
	}
	Dictionary d;
	d.set_typed(Variant::NIL, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	EXPECT_FALSE(d.is_typed());
	d.set_typed(Variant::OBJECT, StringName("DictTestNode"), Variant(), Variant::INT, StringName(), Variant());
	EXPECT_TRUE(d.is_typed_key());
	EXPECT_TRUE(d.is_typed_value());
	EXPECT_TRUE(d.get_typed_key_class_name() == StringName("DictTestNode"));
	EXPECT_EQ(d.get_typed_value_builtin(), (uint32_t)Variant::INT);
	EXPECT_STREQ(d.get_key_validator().container_name, "TypedDictionary.Key");
	EXPECT_STREQ(d.get_value_validator().container_name, "TypedDictionary.Value");
	EXPECT_EQ(d.get_typed_value_script().get_type(), Variant::OBJECT);
}

TEST_F(VariantDictionaryTest, TypedStringToIntDictionary) {
	Dictionary d = typed(Variant::STRING, Variant::INT);
	{
		ErrorCapture capture;
		EXPECT_FALSE(d.set(1, 1));
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.errors[0].message, "Attempted to set a variable of type 'int' into a TypedDictionary.Key of type 'String'.");
		EXPECT_EQ(capture.errors[1].error, "Condition \"!_p->typed_key.validate(key, \"set\")\" is true. Returning: false");
	}
	{
		ErrorCapture capture;
		EXPECT_FALSE(d.set("a", 2.5));
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.errors[0].message, "Attempted to set a variable of type 'float' into a TypedDictionary.Value of type 'int'.");
		EXPECT_EQ(capture.errors[1].error, "Condition \"!_p->typed_value.validate(value, \"set\")\" is true. Returning: false");
	}
	EXPECT_TRUE(d.set(StringName("a"), 3));
	expect_pairs(d, { { "a", 3 } });

	struct Refusal {
		const char *function;
		const char *error;
		std::function<void(Dictionary &)> call;
	};
	const Refusal refusals[] = {
		{ "has", "Condition \"!_p->typed_key.validate(key, \"use 'has'\")\" is true. Returning: false", [](Dictionary &x) { EXPECT_FALSE(x.has(1)); } },
		{ "has_all", "Condition \"!_p->typed_key.validate(key, \"use 'has_all'\")\" is true. Returning: false", [](Dictionary &x) { EXPECT_FALSE(x.has_all(Array({ "a", 1 }))); } },
		{ "get", "Condition \"!_p->typed_key.validate(key, \"get\")\" is true. Returning: p_default", [](Dictionary &x) { EXPECT_TRUE(x.get(1, 42) == Variant(42)); } },
		{ "get_or_add", "Condition \"!_p->typed_key.validate(key, \"get\")\" is true. Returning: p_default", [](Dictionary &x) { EXPECT_TRUE(x.get_or_add(1, 42) == Variant(42)); } },
		{ "get_or_add", "Condition \"!_p->typed_value.validate(value, \"add\")\" is true. Returning: value", [](Dictionary &x) { EXPECT_TRUE(x.get_or_add("new", "v") == Variant("v")); } },
		{ "get_valid", "Condition \"!_p->typed_key.validate(key, \"get_valid\")\" is true. Returning: Variant()", [](Dictionary &x) { EXPECT_EQ(x.get_valid(1).get_type(), Variant::NIL); } },
		{ "find_key", "Condition \"!_p->typed_value.validate(value, \"find_key\")\" is true. Returning: Variant()", [](Dictionary &x) { EXPECT_EQ(x.find_key("v").get_type(), Variant::NIL); } },
		{ "next", "Condition \"!_p->typed_key.validate(key, \"next\")\" is true. Returning: nullptr", [](Dictionary &x) { const Variant k = 1; EXPECT_EQ(x.next(&k), nullptr); } },
		{ "merge", "Condition \"!_p->typed_key.validate(key, \"merge\")\" is true.", [](Dictionary &x) { x.merge(Dictionary({ { 1, 1 } })); } },
	};
	for (const Refusal &r : refusals) {
		ErrorCapture capture;
		r.call(d);
		ASSERT_EQ(capture.count(), 2u) << r.error;
		EXPECT_EQ(capture.errors[1].function, r.function);
		EXPECT_EQ(capture.errors[1].error, r.error);
		expect_pairs(d, { { "a", 3 } });
	}
	{
		// operator[] and getptr add nothing of their own to the check's report.
		ErrorCapture capture;
		EXPECT_EQ(d.getptr(1), nullptr);
		Variant &fallback = d[1];
		EXPECT_EQ(fallback.get_type(), Variant::INT);
		fallback = 99;
		const Dictionary &cd = d;
		EXPECT_TRUE(cd[1] == Variant(0));
		EXPECT_EQ(capture.count(), 3u);
		expect_pairs(d, { { "a", 3 } });
	}
}

TEST_F(VariantDictionaryTest, TypedValuesStartAtTheInitialValue) {
	Dictionary d = typed(Variant::NIL, Variant::QUATERNION);
	Variant &v = d["q"];
	EXPECT_EQ(v.get_type(), Variant::QUATERNION);
	EXPECT_TRUE(v.hash_compare(Variant(Quaternion(0, 0, 0, 0))));
	Dictionary colors = typed(Variant::NIL, Variant::COLOR);
	EXPECT_TRUE(colors["c"].hash_compare(Variant(Color(0, 0, 0, 1))));
	Dictionary read_only_colors = typed(Variant::NIL, Variant::COLOR);
	read_only_colors.make_read_only();
	EXPECT_TRUE(read_only_colors["c"].hash_compare(Variant(Color(0, 0, 0, 1))));
	EXPECT_TRUE(read_only_colors.is_empty());
}

TEST_F(VariantDictionaryTest, AssignConvertsKeysAndValues) {
	{
		Dictionary d = typed(Variant::INT, Variant::STRING);
		Dictionary source;
		source[1.2] = "a";
		source[1.7] = "b";
		d.assign(source);
		expect_pairs(d, { { 1, "b" } });
	}
	{
		Dictionary target = typed(Variant::INT, Variant::INT);
		target[5] = 5;
		Dictionary source = typed(Variant::STRING, Variant::INT);
		source["x"] = 1;
		ErrorCapture capture;
		target.assign(source);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().function, "assign");
		EXPECT_EQ(capture.last().error, "Method/function failed.");
		EXPECT_EQ(capture.last().message, "Cannot assign contents of \"Dictionary[String, int]\" to \"Dictionary[int, int].");
		expect_pairs(target, { { 5, 5 } });
	}
	{
		Dictionary target = typed(Variant::STRING, Variant::INT);
		ErrorCapture capture;
		target.assign(Dictionary({ { "a", 1 }, { "b", "x" } }));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, "Unable to convert value at key \"b\" from \"String\" to \"int\".");
		EXPECT_TRUE(target.is_empty());
	}
	{
		Dictionary target = typed(Variant::INT, Variant::NIL);
		ErrorCapture capture;
		target.assign(Dictionary({ { "a", 1 } }));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, "Unable to convert key from \"String\" to \"int\".");
	}
	{
		Dictionary target = typed(Variant::OBJECT, Variant::NIL);
		Dictionary source = typed(Variant::INT, Variant::NIL);
		ErrorCapture capture;
		target.assign(source);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, "Cannot assign contents of \"Dictionary[int, Nil]\" to \"Dictionary[Object, Nil]\".");
	}
	{
		// Same typing: the pairs are taken whole, in the source's order.
		Dictionary target = typed(Variant::STRING, Variant::INT);
		Dictionary source = typed(Variant::STRING, Variant::INT);
		source["z"] = 1;
		source["y"] = 2;
		target.assign(source);
		expect_pairs(target, { { "z", 1 }, { "y", 2 } });
		EXPECT_FALSE(target.is_shared_with(source));
	}
}

TEST_F(VariantDictionaryTest, DuplicatesAreWritableAndTypedLikeTheSource) {
	Dictionary d = typed(Variant::STRING, Variant::ARRAY);
	Array inner = { 1 };
	d["a"] = inner;
	d.make_read_only();
	Dictionary shallow = d.duplicate();
	Dictionary deep = d.duplicate(true);
	EXPECT_FALSE(shallow.is_read_only());
	EXPECT_TRUE(shallow.is_same_typed(d));
	EXPECT_TRUE(deep.is_same_typed(d));
	inner.push_back(2);
	EXPECT_EQ(Array(shallow["a"]).size(), 2);
	EXPECT_EQ(Array(deep["a"]).size(), 1);
	EXPECT_TRUE(shallow.set("b", Array()));
}

TEST_F(VariantDictionaryTest, TypedDictionaryWrapper) {
	TypedDictionary<String, int64_t> d;
	EXPECT_EQ(d.get_typed_key_builtin(), (uint32_t)Variant::STRING);
	EXPECT_EQ(d.get_typed_value_builtin(), (uint32_t)Variant::INT);
	TypedDictionary<DictTestNode, Variant> nodes;
	EXPECT_EQ(nodes.get_typed_key_builtin(), (uint32_t)Variant::OBJECT);
	EXPECT_TRUE(nodes.get_typed_key_class_name() == StringName("DictTestNode"));
	EXPECT_FALSE(nodes.is_typed_value());

	TypedDictionary<String, double> converted = Dictionary({ { StringName("k"), 1 } });
	expect_pairs(converted, { { "k", 1.0 } });
}

TEST_F(VariantDictionaryTest, SpecRecordsRoundTrip) {
	Dictionary d = typed(Variant::INT, Variant::STRING);
	Dictionary e;
	e.set_typed(d.get_key_type_spec(), d.get_value_type_spec());
	EXPECT_TRUE(e.is_same_typed(d));
	EXPECT_TRUE(e.is_same_typed_key(d));
	EXPECT_FALSE(e.is_same_typed(Dictionary()));
	Dictionary f(Dictionary({ { 1, "x" } }), Variant::INT, StringName(), Variant(), Variant::STRING, StringName(), Variant());
	EXPECT_TRUE(f.is_same_typed(d));
	expect_pairs(f, { { 1, "x" } });
}

} // namespace
