#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/variant/variant.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <string>

// Keyed access (dictionaries and object properties) and the generic get/set that
// chooses keyed, named or indexed access.

namespace {

std::string utf8(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

class SetGetKeyedObject : public Object {
	ZVCLASS(SetGetKeyedObject, Object);

protected:
	bool _set(const StringName &p_name, const Variant &p_value) {
		if (p_name == StringName("health")) {
			health = p_value;
			return true;
		}
		return false;
	}
	bool _get(const StringName &p_name, Variant &r_value) const {
		if (p_name == StringName("health")) {
			r_value = health;
			return true;
		}
		return false;
	}

public:
	Variant health = 100;
};

class VariantSetGetKeyedObjects : public ::testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<SetGetKeyedObject>();
		object = memnew(SetGetKeyedObject);
		value = object;
	}
	void TearDown() override {
		if (object) {
			memdelete(object);
		}
	}
	void free_object() {
		memdelete(object);
		object = nullptr;
	}

	SetGetKeyedObject *object = nullptr;
	Variant value;
};

} // namespace

TEST(VariantSetGetKeyed, OnlyDictionaryAndObjectAreKeyed) {
	for (int t = 0; t < Variant::VARIANT_MAX; t++) {
		const Variant::Type type = (Variant::Type)t;
		const bool keyed = type == Variant::DICTIONARY || type == Variant::OBJECT;
		SCOPED_TRACE(utf8(Variant::get_type_name(type)));
		EXPECT_EQ(Variant::is_keyed(type), keyed);
		EXPECT_EQ(Variant::get_member_validated_keyed_setter(type) != nullptr, keyed);
		EXPECT_EQ(Variant::get_member_validated_keyed_getter(type) != nullptr, keyed);
		EXPECT_EQ(Variant::get_member_validated_keyed_checker(type) != nullptr, keyed);
		EXPECT_EQ(Variant::get_member_ptr_keyed_setter(type) != nullptr, keyed);
		EXPECT_EQ(Variant::get_member_ptr_keyed_getter(type) != nullptr, keyed);
		EXPECT_EQ(Variant::get_member_ptr_keyed_checker(type) != nullptr, keyed);
	}

	ErrorCapture capture;
	EXPECT_FALSE(Variant::is_keyed((Variant::Type)39));
	EXPECT_EQ(Variant::get_member_ptr_keyed_checker((Variant::Type)-1), nullptr);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Index p_type = 39 is out of bounds (VARIANT_MAX = 39).");
	EXPECT_EQ(capture.errors[1].error, "Index p_type = -1 is out of bounds (VARIANT_MAX = 39).");
}

TEST(VariantSetGetKeyed, DictionaryEntries) {
	Dictionary dict;
	dict[Vector2(1, 2)] = "vector key";
	Variant base = dict;

	bool valid = false;
	EXPECT_EQ(base.get_keyed(Vector2(1, 2), valid), Variant("vector key"));
	EXPECT_TRUE(valid);

	const Variant absent = base.get_keyed("nope", valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(absent.get_type(), Variant::NIL);
	valid = false;
	EXPECT_FALSE(base.has_key("nope", valid));
	EXPECT_TRUE(valid); // The check itself worked.
	EXPECT_TRUE(base.has_key(Vector2(1, 2), valid));

	base.set_keyed(7, "seven", valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(dict.get_valid(7), Variant("seven"));

	// Pointer forms take the dictionary handle and Variant keys and values.
	const Variant key = "k", val = 3;
	Variant::get_member_ptr_keyed_setter(Variant::DICTIONARY)(&dict, &key, &val);
	Variant out = "untouched";
	Variant::get_member_ptr_keyed_getter(Variant::DICTIONARY)(&dict, &key, &out);
	EXPECT_EQ(out, Variant(3));
	const Variant missing = "missing";
	Variant::get_member_ptr_keyed_getter(Variant::DICTIONARY)(&dict, &missing, &out);
	EXPECT_EQ(out, Variant(3));
	EXPECT_EQ(Variant::get_member_ptr_keyed_checker(Variant::DICTIONARY)(&dict, &key), 1u);
	EXPECT_EQ(Variant::get_member_ptr_keyed_checker(Variant::DICTIONARY)(&dict, &missing), 0u);
}

TEST(VariantSetGetKeyed, ReadOnlyAndTypedDictionariesRefuse) {
	Dictionary locked;
	locked[1] = 1;
	locked.make_read_only();
	Variant base = locked;
	bool valid = true;
	{
		ErrorCapture capture;
		base.set_keyed(2, 2, valid);
		EXPECT_FALSE(valid);
		EXPECT_TRUE(capture.has("Dictionary is in read-only state."));
	}
	EXPECT_EQ(locked.size(), 1);

	Dictionary typed;
	typed.set_typed(Variant::STRING, StringName(), Variant(), Variant::INT, StringName(), Variant());
	Variant typed_base = typed;
	ErrorCapture capture;
	typed_base.set_keyed("ok", 1, valid);
	EXPECT_TRUE(valid);
	typed_base.set_keyed("bad", Vector2(), valid);
	EXPECT_FALSE(valid);
	EXPECT_FALSE(capture.empty());
	EXPECT_EQ(typed.size(), 1);
}

TEST(VariantSetGetKeyed, TypesWithoutKeysFail) {
	Variant base = Vector2(1, 2);
	bool valid = true;
	base.set_keyed("x", 5.0, valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(base, Variant(Vector2(1, 2)));
	valid = true;
	EXPECT_EQ(base.get_keyed("x", valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_FALSE(base.has_key("x", valid));
	EXPECT_FALSE(valid);
}

TEST_F(VariantSetGetKeyedObjects, PropertiesByStringKeysOnly) {
	bool valid = false;
	EXPECT_EQ(value.get_keyed("health", valid), Variant(100));
	EXPECT_TRUE(valid);
	value.set_keyed(StringName("health"), 50, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->health, Variant(50));

	valid = true;
	value.set_keyed(1, 50, valid);
	EXPECT_FALSE(valid);
	value.get_keyed(1, valid);
	EXPECT_FALSE(valid);

	valid = false;
	EXPECT_TRUE(value.has_key("health", valid));
	EXPECT_TRUE(valid);
	valid = false;
	EXPECT_FALSE(value.has_key(1, valid));
	EXPECT_TRUE(valid);
	EXPECT_FALSE(value.has_key("mana", valid));
	EXPECT_TRUE(valid);

	Object *raw = object;
	const Variant key = "health", hp = 7;
	Variant::get_member_ptr_keyed_setter(Variant::OBJECT)(&raw, &key, &hp);
	Variant out;
	Variant::get_member_ptr_keyed_getter(Variant::OBJECT)(&raw, &key, &out);
	EXPECT_EQ(out, Variant(7));
	EXPECT_EQ(Variant::get_member_ptr_keyed_checker(Variant::OBJECT)(&raw, &key), 1u);
}

TEST_F(VariantSetGetKeyedObjects, FreedObjectFailsEverywhere) {
	free_object();
	bool valid = true;
	EXPECT_EQ(value.get_keyed("health", valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_FALSE(value.has_key("health", valid));
	EXPECT_FALSE(valid);
	valid = true;
	value.set_keyed("health", 1, valid);
	EXPECT_FALSE(valid);

	bool set_valid = true;
	Variant::SetGetError err = Variant::SETGET_OK;
	value.set("health", 1, &set_valid, &err);
	EXPECT_FALSE(set_valid);
	EXPECT_EQ(err, Variant::SETGET_KEYED_ERR);
}

TEST(VariantSetGetKeyed, PointerCheckerReportsANullObject) {
	ErrorCapture capture;
	Object *null_object = nullptr;
	const Variant key = "x";
	EXPECT_EQ(Variant::get_member_ptr_keyed_checker(Variant::OBJECT)(&null_object, &key), 0u);
	EXPECT_EQ(Variant::get_member_ptr_keyed_checker(Variant::OBJECT)(nullptr, &key), 0u);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Parameter \"obj\" is null.");
	EXPECT_EQ(capture.errors[0].function, "ptr_has");
}

/* Generic access */

TEST(VariantSetGetGeneric, GetRoutesByBaseAndKeyType) {
	Dictionary dict;
	dict["x"] = "entry";
	dict[1] = "one";
	struct Case {
		Variant base;
		Variant key;
		Variant expected;
		bool valid;
		Variant::SetGetError err;
	};
	const Case cases[] = {
		{ Vector2(3, 4), String("x"), 3.0, true, Variant::SETGET_OK },
		{ Vector2(3, 4), StringName("y"), 4.0, true, Variant::SETGET_OK },
		{ Vector2(3, 4), int64_t(1), 4.0, true, Variant::SETGET_OK },
		{ Vector2(3, 4), 1.9, 4.0, true, Variant::SETGET_OK }, // Truncated toward zero.
		{ Vector2(3, 4), -0.5, 3.0, true, Variant::SETGET_OK },
		{ Vector2(3, 4), int64_t(2), Variant(), false, Variant::SETGET_INDEXED_ERR },
		{ Vector2(3, 4), 1e300, Variant(), false, Variant::SETGET_INDEXED_ERR },
		{ Vector2(3, 4), String("q"), Variant(), false, Variant::SETGET_NAMED_ERR },
		{ Vector2(3, 4), Vector2(), Variant(), false, Variant::SETGET_OK },
		{ Rect2(), int64_t(0), Variant(), false, Variant::SETGET_OK }, // No indexing: not out of bounds.
		{ dict, String("x"), String("entry"), true, Variant::SETGET_OK }, // Keyed, never a member.
		{ dict, int64_t(1), String("one"), true, Variant::SETGET_OK },
		{ dict, 1.0, Variant(), false, Variant::SETGET_KEYED_ERR }, // The float 1.0 is another key.
		{ String("abc"), int64_t(-1), String("c"), true, Variant::SETGET_OK },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(utf8(c.base.stringify()) + "[" + utf8(c.key.stringify()) + "]");
		bool valid = !c.valid;
		Variant::SetGetError err = Variant::SETGET_KEYED_ERR;
		const Variant result = c.base.get(c.key, &valid, &err);
		EXPECT_EQ(valid, c.valid);
		EXPECT_EQ(err, c.err);
		EXPECT_EQ(result.get_type(), c.expected.get_type());
		EXPECT_EQ(result, c.expected);
		// Flags are optional.
		EXPECT_EQ(c.base.get(c.key), c.expected);
	}
}

TEST(VariantSetGetGeneric, SetRoutesByBaseAndKeyType) {
	struct Case {
		Variant base;
		Variant key;
		Variant value;
		bool valid;
		Variant::SetGetError err;
		Variant after;
	};
	const Case cases[] = {
		{ Vector2(3, 4), String("x"), 1.0, true, Variant::SETGET_OK, Vector2(1, 4) },
		{ Vector2(3, 4), int64_t(0), String("a"), false, Variant::SETGET_OK, Vector2(3, 4) }, // Refused value.
		{ Vector2(3, 4), int64_t(5), 1.0, false, Variant::SETGET_INDEXED_ERR, Vector2(3, 4) },
		{ Vector2(3, 4), StringName("w"), 1.0, false, Variant::SETGET_NAMED_ERR, Vector2(3, 4) },
		{ Vector2(3, 4), Color(), 1.0, false, Variant::SETGET_OK, Vector2(3, 4) },
		{ Color(0, 0, 0, 1), String("r8"), int64_t(255), true, Variant::SETGET_OK, Color(1, 0, 0, 1) },
		{ Vector3i(), 2.7, int64_t(5), true, Variant::SETGET_OK, Vector3i(0, 0, 5) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(utf8(c.base.stringify()) + "[" + utf8(c.key.stringify()) + "] = " + utf8(c.value.stringify()));
		Variant base = c.base;
		bool valid = !c.valid;
		Variant::SetGetError err = Variant::SETGET_KEYED_ERR;
		base.set(c.key, c.value, &valid, &err);
		EXPECT_EQ(valid, c.valid);
		EXPECT_EQ(err, c.err);
		EXPECT_EQ(base, c.after);
	}

	// A dictionary takes "x" as a key.
	Dictionary dict;
	Variant base = dict;
	bool valid = false;
	base.set("x", 1, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(dict.get_valid("x"), Variant(1));
	EXPECT_EQ(base.get_named("x", valid), Variant(1));

	// The error code alone is enough to learn of a keyed failure.
	Dictionary locked;
	locked.make_read_only();
	Variant locked_base = locked;
	Variant::SetGetError err = Variant::SETGET_OK;
	ErrorCapture capture;
	locked_base.set("x", 1, nullptr, &err);
	EXPECT_EQ(err, Variant::SETGET_KEYED_ERR);
}

TEST_F(VariantSetGetKeyedObjects, GenericAccessOnObjectsIsKeyed) {
	bool valid = false;
	Variant::SetGetError err = Variant::SETGET_NAMED_ERR;
	EXPECT_EQ(value.get("health", &valid, &err), Variant(100));
	EXPECT_TRUE(valid);
	EXPECT_EQ(err, Variant::SETGET_OK);

	value.set(StringName("health"), 3, &valid, &err);
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->health, Variant(3));

	value.get(0, &valid, &err);
	EXPECT_FALSE(valid);
	EXPECT_EQ(err, Variant::SETGET_KEYED_ERR);
}
