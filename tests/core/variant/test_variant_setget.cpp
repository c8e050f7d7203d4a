#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/templates/list.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"
#include "core/variant/variant_setget.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Named members of the value types: the catalogue, the lookups, the six accessors and
// the fallbacks of set_named/get_named for objects, dictionaries and built-in methods.

namespace {

std::string utf8(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

Variant default_of(Variant::Type p_type) {
	Variant v;
	VariantInternal::initialize(&v, p_type);
	return v;
}

struct CatalogueEntry {
	Variant::Type type;
	std::vector<const char *> names; // Registration order.
	std::vector<Variant::Type> member_types;
};

const std::vector<CatalogueEntry> &catalogue() {
	using V = Variant;
	static const std::vector<CatalogueEntry> entries = {
		{ V::VECTOR2, { "x", "y" }, { V::FLOAT, V::FLOAT } },
		{ V::VECTOR2I, { "x", "y" }, { V::INT, V::INT } },
		{ V::VECTOR3, { "x", "y", "z" }, { V::FLOAT, V::FLOAT, V::FLOAT } },
		{ V::VECTOR3I, { "x", "y", "z" }, { V::INT, V::INT, V::INT } },
		{ V::VECTOR4, { "x", "y", "z", "w" }, { V::FLOAT, V::FLOAT, V::FLOAT, V::FLOAT } },
		{ V::VECTOR4I, { "x", "y", "z", "w" }, { V::INT, V::INT, V::INT, V::INT } },
		{ V::RECT2, { "position", "size", "end" }, { V::VECTOR2, V::VECTOR2, V::VECTOR2 } },
		{ V::RECT2I, { "position", "size", "end" }, { V::VECTOR2I, V::VECTOR2I, V::VECTOR2I } },
		{ V::AABB, { "position", "size", "end" }, { V::VECTOR3, V::VECTOR3, V::VECTOR3 } },
		{ V::TRANSFORM2D, { "x", "y", "origin" }, { V::VECTOR2, V::VECTOR2, V::VECTOR2 } },
		{ V::PLANE, { "x", "y", "z", "d", "normal" }, { V::FLOAT, V::FLOAT, V::FLOAT, V::FLOAT, V::VECTOR3 } },
		{ V::QUATERNION, { "x", "y", "z", "w" }, { V::FLOAT, V::FLOAT, V::FLOAT, V::FLOAT } },
		{ V::BASIS, { "x", "y", "z" }, { V::VECTOR3, V::VECTOR3, V::VECTOR3 } },
		{ V::TRANSFORM3D, { "basis", "origin" }, { V::BASIS, V::VECTOR3 } },
		{ V::PROJECTION, { "x", "y", "z", "w" }, { V::VECTOR4, V::VECTOR4, V::VECTOR4, V::VECTOR4 } },
		{ V::COLOR, { "r", "g", "b", "a", "r8", "g8", "b8", "a8", "h", "s", "v", "ok_hsl_h", "ok_hsl_s", "ok_hsl_l" },
				{ V::FLOAT, V::FLOAT, V::FLOAT, V::FLOAT, V::INT, V::INT, V::INT, V::INT, V::FLOAT, V::FLOAT, V::FLOAT, V::FLOAT, V::FLOAT, V::FLOAT } },
	};
	return entries;
}

// A value of the member type that differs from the default of every type.
Variant sample_of(Variant::Type p_type) {
	switch (p_type) {
		case Variant::FLOAT:
			return 0.25;
		case Variant::INT:
			return int64_t(-7);
		case Variant::VECTOR2:
			return Vector2(1.5, -2);
		case Variant::VECTOR2I:
			return Vector2i(3, -4);
		case Variant::VECTOR3:
			return Vector3(1, 2, 3);
		case Variant::VECTOR4:
			return Vector4(1, 2, 3, 4);
		case Variant::BASIS:
			return Basis(1, 2, 3, 4, 5, 6, 7, 8, 9);
		default:
			return Variant();
	}
}

bool is_derived(Variant::Type p_type, const char *p_name) {
	const std::string name = p_name;
	if (name == "end") {
		return true;
	}
	// r8..a8, h, s, v and the OK HSL members are views of r, g, b.
	return p_type == Variant::COLOR && name != "r" && name != "g" && name != "b" && name != "a";
}

} // namespace

TEST(VariantSetGetNamed, CatalogueListsEveryMemberInOrderWithItsType) {
	int types_with_members = 0;
	for (const CatalogueEntry &entry : catalogue()) {
		SCOPED_TRACE(utf8(Variant::get_type_name(entry.type)));
		types_with_members++;
		EXPECT_EQ(Variant::get_member_count(entry.type), (int)entry.names.size());

		List<StringName> names;
		Variant::get_member_list(entry.type, &names);
		ASSERT_EQ(names.size(), (int)entry.names.size());
		int i = 0;
		for (const StringName &name : names) {
			EXPECT_EQ(name, StringName(entry.names[i]));
			EXPECT_TRUE(Variant::has_member(entry.type, name));
			EXPECT_EQ(Variant::get_member_type(entry.type, name), entry.member_types[i]);
			EXPECT_NE(Variant::get_member_validated_setter(entry.type, name), nullptr);
			EXPECT_NE(Variant::get_member_validated_getter(entry.type, name), nullptr);
			EXPECT_NE(Variant::get_member_ptr_setter(entry.type, name), nullptr);
			EXPECT_NE(Variant::get_member_ptr_getter(entry.type, name), nullptr);
			i++;
		}
	}
	EXPECT_EQ(types_with_members, 16);

	int total = 0;
	for (int t = 0; t < Variant::VARIANT_MAX; t++) {
		total += Variant::get_member_count((Variant::Type)t);
	}
	EXPECT_EQ(total, 62);
}

TEST(VariantSetGetNamed, TypesWithoutMembersHaveEmptyListsAndNoAccessors) {
	const Variant::Type without[] = { Variant::NIL, Variant::BOOL, Variant::INT, Variant::FLOAT, Variant::STRING, Variant::STRING_NAME, Variant::NODE_PATH,
		Variant::RID, Variant::OBJECT, Variant::CALLABLE, Variant::SIGNAL, Variant::DICTIONARY, Variant::ARRAY, Variant::PACKED_BYTE_ARRAY, Variant::PACKED_VECTOR4_ARRAY };
	for (Variant::Type type : without) {
		SCOPED_TRACE(utf8(Variant::get_type_name(type)));
		EXPECT_EQ(Variant::get_member_count(type), 0);
		EXPECT_FALSE(Variant::has_member(type, "x"));
		EXPECT_EQ(Variant::get_member_type(type, "x"), Variant::NIL);
		EXPECT_EQ(Variant::get_member_validated_getter(type, "x"), nullptr);
		EXPECT_EQ(Variant::get_member_ptr_setter(type, "x"), nullptr);
	}
	// A name the type does not have.
	EXPECT_EQ(Variant::get_member_type(Variant::VECTOR2, "w"), Variant::NIL);
	EXPECT_FALSE(Variant::has_member(Variant::VECTOR2, "z"));
	EXPECT_EQ(Variant::get_member_validated_setter(Variant::VECTOR2, "z"), nullptr);
	EXPECT_EQ(Variant::get_member_ptr_getter(Variant::PLANE, "w"), nullptr);
}

TEST(VariantSetGetNamed, BadTypeNumberIsAnIndexErrorWithTheFallback) {
	for (int bad : { 39, -1, 1000 }) {
		SCOPED_TRACE(bad);
		const Variant::Type type = (Variant::Type)bad;
		ErrorCapture capture;
		EXPECT_FALSE(Variant::has_member(type, "x"));
		EXPECT_EQ(Variant::get_member_type(type, "x"), Variant::VARIANT_MAX);
		EXPECT_EQ(Variant::get_member_count(type), -1);
		EXPECT_EQ(Variant::get_member_validated_setter(type, "x"), nullptr);
		EXPECT_EQ(Variant::get_member_validated_getter(type, "x"), nullptr);
		EXPECT_EQ(Variant::get_member_ptr_setter(type, "x"), nullptr);
		EXPECT_EQ(Variant::get_member_ptr_getter(type, "x"), nullptr);
		List<StringName> names;
		Variant::get_member_list(type, &names);
		EXPECT_EQ(names.size(), 0);
		ASSERT_EQ(capture.count(), 8u);
		EXPECT_EQ(capture.errors[1].error, "Index p_type = " + std::to_string(bad) + " is out of bounds (Variant::VARIANT_MAX = 39).");
		EXPECT_EQ(capture.errors[1].function, "get_member_type");
		EXPECT_EQ(capture.errors[7].function, "get_member_list");
	}
}

TEST(VariantSetGetNamed, PlainMembersRoundTripThroughEveryAccessorForm) {
	for (const CatalogueEntry &entry : catalogue()) {
		for (size_t i = 0; i < entry.names.size(); i++) {
			if (is_derived(entry.type, entry.names[i])) {
				continue;
			}
			const StringName name = entry.names[i];
			SCOPED_TRACE(utf8(Variant::get_type_name(entry.type)) + "." + entry.names[i]);
			const Variant sample = sample_of(entry.member_types[i]);
			ASSERT_NE(sample.get_type(), Variant::NIL);

			// Dynamic.
			Variant base = default_of(entry.type);
			bool valid = false;
			base.set_named(name, sample, valid);
			EXPECT_TRUE(valid);
			Variant read = base.get_named(name, valid);
			EXPECT_TRUE(valid);
			EXPECT_EQ(read.get_type(), entry.member_types[i]);
			EXPECT_EQ(read, sample);

			// Validated: the result already holds the member's type.
			Variant other = default_of(entry.type);
			Variant::get_member_validated_setter(entry.type, name)(&other, &sample);
			EXPECT_EQ(other, base);
			Variant result = default_of(entry.member_types[i]);
			Variant::get_member_validated_getter(entry.type, name)(&base, &result);
			EXPECT_EQ(result, sample);
		}
	}
}

TEST(VariantSetGetNamed, NumericMembersConvertBetweenIntAndFloat) {
	struct Case {
		Variant::Type type;
		const char *member;
		Variant value;
		Variant expected;
	};
	const Case cases[] = {
		{ Variant::VECTOR2I, "x", 2.9, int64_t(2) },
		{ Variant::VECTOR2I, "x", -2.9, int64_t(-2) },
		{ Variant::VECTOR3I, "z", int64_t(0x100000005LL), int64_t(5) }, // Low 32 bits.
		{ Variant::VECTOR4I, "w", int64_t(-1), int64_t(-1) },
		{ Variant::VECTOR2, "x", int64_t(3), 3.0 },
		{ Variant::VECTOR3, "y", 0.1, (double)0.1f }, // Narrowed to the 32-bit component.
		{ Variant::PLANE, "d", int64_t(-4), -4.0 },
		{ Variant::QUATERNION, "w", 0.5, 0.5 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(utf8(Variant::get_type_name(c.type)) + "." + c.member + " = " + utf8(c.value.stringify()));
		Variant base = default_of(c.type);
		bool valid = false;
		base.set_named(c.member, c.value, valid);
		EXPECT_TRUE(valid);
		const Variant read = base.get_named(c.member, valid);
		EXPECT_TRUE(valid);
		EXPECT_EQ(read.get_type(), c.expected.get_type());
		EXPECT_EQ(read, c.expected);
	}
}

TEST(VariantSetGetNamed, WrongValueTypeFailsAndLeavesTheBaseUnchanged) {
	struct Case {
		Variant base;
		const char *member;
		Variant value;
	};
	const Case cases[] = {
		{ Vector2(1, 2), "x", String("3") },
		{ Vector2i(1, 2), "y", true },
		{ Rect2(1, 2, 3, 4), "size", Vector2i(1, 1) }, // Struct members take exactly their type.
		{ Transform3D(), "origin", Vector2(1, 1) },
		{ Color(0.5, 0.5, 0.5, 1), "r8", Variant() },
		{ Basis(), "x", Vector3i(1, 2, 3) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(utf8(c.base.stringify()) + "." + c.member);
		Variant base = c.base;
		bool valid = true;
		base.set_named(c.member, c.value, valid);
		EXPECT_FALSE(valid);
		EXPECT_EQ(base, c.base);
	}

	// An unknown member of a type with members: no fallback is tried.
	Variant v = Vector2(1, 2);
	bool valid = true;
	v.set_named("z", 5.0, valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(v, Variant(Vector2(1, 2)));
}

TEST(VariantSetGetNamed, DerivedMembersWriteTheFieldsTheyComeFrom) {
	bool valid = false;

	Variant rect = Rect2(2, 2, 5, 5);
	EXPECT_EQ(rect.get_named("end", valid), Variant(Vector2(7, 7)));
	rect.set_named("end", Vector2(1, 1), valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(rect, Variant(Rect2(2, 2, -1, -1)));

	Variant recti = Rect2i(1, 2, 3, 4);
	recti.set_named("end", Vector2i(10, 10), valid);
	EXPECT_EQ(recti, Variant(Rect2i(1, 2, 9, 8)));
	EXPECT_EQ(recti.get_named("end", valid), Variant(Vector2i(10, 10)));

	Variant box = ::AABB(Vector3(1, 1, 1), Vector3(1, 1, 1));
	box.set_named("end", Vector3(0, 3, 1), valid);
	EXPECT_EQ(box, Variant(::AABB(Vector3(1, 1, 1), Vector3(-1, 2, 0))));

	// A Basis stores rows; its members are columns.
	Variant basis = Basis(1, 2, 3, 4, 5, 6, 7, 8, 9);
	EXPECT_EQ(basis.get_named("x", valid), Variant(Vector3(1, 4, 7)));
	EXPECT_EQ(basis.get_named("z", valid), Variant(Vector3(3, 6, 9)));
	basis.set_named("y", Vector3(-1, -2, -3), valid);
	EXPECT_EQ(basis, Variant(Basis(1, -1, 3, 4, -2, 6, 7, -3, 9)));

	Variant xform = Transform2D(1, 2, 3, 4, 5, 6);
	EXPECT_EQ(xform.get_named("origin", valid), Variant(Vector2(5, 6)));
	EXPECT_EQ(xform.get_named("y", valid), Variant(Vector2(3, 4)));

	Variant plane = Plane(Vector3(0, 1, 0), 2);
	plane.set_named("normal", Vector3(1, 0, 0), valid);
	EXPECT_EQ(plane.get_named("x", valid), Variant(1.0));
	EXPECT_EQ(plane.get_named("d", valid), Variant(2.0));
}

TEST(VariantSetGetNamed, ColorEightBitChannelsRoundAndClamp) {
	struct Case {
		float channel;
		int64_t read;
	};
	const Case reads[] = { { 0.5f, 128 }, { 0.0f, 0 }, { 1.0f, 255 }, { 2.0f, 255 }, { -1.0f, 0 }, { 0.2f, 51 } };
	for (const Case &c : reads) {
		SCOPED_TRACE(c.channel);
		bool valid = false;
		const Variant color = Color(c.channel, 0, 0, c.channel);
		EXPECT_EQ(color.get_named("r8", valid), Variant(c.read));
		EXPECT_EQ(color.get_named("a8", valid), Variant(c.read));
	}

	struct Write {
		Variant value;
		float channel;
	};
	const Write writes[] = { { int64_t(300), 1.0f }, { int64_t(-5), 0.0f }, { int64_t(51), 0.2f }, { 127.9, 127 / 255.0f }, { -3.5, 0.0f } };
	for (const Write &w : writes) {
		SCOPED_TRACE(utf8(w.value.stringify()));
		Variant color = Color(0.5, 0.5, 0.5, 0.5);
		bool valid = false;
		color.set_named("g8", w.value, valid);
		EXPECT_TRUE(valid);
		EXPECT_FLOAT_EQ(color.operator Color().g, w.channel);
		EXPECT_EQ(color.operator Color().r, 0.5f);
	}
}

TEST(VariantSetGetNamed, ColorHsvAndOkHslMembersKeepAlpha) {
	bool valid = false;
	Variant color = Color(1, 0, 0, 0.25);
	EXPECT_EQ(color.get_named("h", valid), Variant(0.0));
	EXPECT_EQ(color.get_named("s", valid), Variant(1.0));
	EXPECT_EQ(color.get_named("v", valid), Variant(1.0));

	color.set_named("v", 0.5, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(color, Variant(Color(0.5, 0, 0, 0.25)));

	color.set_named("s", int64_t(0), valid);
	EXPECT_EQ(color, Variant(Color(0.5, 0.5, 0.5, 0.25)));

	Variant ok = Color(0.2, 0.4, 0.6, 0.75);
	const double l = ok.get_named("ok_hsl_l", valid);
	EXPECT_TRUE(valid);
	EXPECT_GT(l, 0.0);
	EXPECT_LT(l, 1.0);
	ok.set_named("ok_hsl_l", 1.0, valid);
	const Color white = ok;
	EXPECT_NEAR(white.r, 1.0, 0.001);
	EXPECT_NEAR(white.g, 1.0, 0.001);
	EXPECT_NEAR(white.b, 1.0, 0.001);
	EXPECT_EQ(white.a, 0.75f);
}

TEST(VariantSetGetNamed, PointerAccessorsExchangeRawWideValues) {
	Vector2 v2(1, 2);
	const double x = 2.5;
	Variant::get_member_ptr_setter(Variant::VECTOR2, "x")(&v2, &x);
	EXPECT_EQ(v2, Vector2(2.5, 2));
	double read = 0;
	Variant::get_member_ptr_getter(Variant::VECTOR2, "y")(&v2, &read);
	EXPECT_EQ(read, 2.0);

	Vector3i v3i(0, -3, 0);
	int64_t out = 0;
	Variant::get_member_ptr_getter(Variant::VECTOR3I, "y")(&v3i, &out);
	EXPECT_EQ(out, -3); // Sign-extended.
	const int64_t wide = 0x100000007LL;
	Variant::get_member_ptr_setter(Variant::VECTOR3I, "z")(&v3i, &wide);
	EXPECT_EQ(v3i.z, 7);

	Rect2 rect(1, 1, 2, 2);
	Vector2 end;
	Variant::get_member_ptr_getter(Variant::RECT2, "end")(&rect, &end);
	EXPECT_EQ(end, Vector2(3, 3));
	const Vector2 new_end(0, 0);
	Variant::get_member_ptr_setter(Variant::RECT2, "end")(&rect, &new_end);
	EXPECT_EQ(rect, Rect2(1, 1, -1, -1));

	Color color(0, 0, 0, 1);
	const int64_t r8 = 1000;
	Variant::get_member_ptr_setter(Variant::COLOR, "r8")(&color, &r8);
	EXPECT_EQ(color.r, 1.0f);

	Transform3D xform;
	const Basis basis(2, 0, 0, 0, 2, 0, 0, 0, 2);
	Variant::get_member_ptr_setter(Variant::TRANSFORM3D, "basis")(&xform, &basis);
	EXPECT_EQ(xform.basis, basis);
}

TEST(VariantSetGetNamed, ValidatedAccessorsOnPooledTypes) {
	Variant xform = Transform3D();
	const Variant origin = Vector3(4, 5, 6);
	Variant::get_member_validated_setter(Variant::TRANSFORM3D, "origin")(&xform, &origin);
	EXPECT_EQ(xform.operator Transform3D().origin, Vector3(4, 5, 6));

	Variant result = Basis(0, 0, 0, 0, 0, 0, 0, 0, 0);
	Variant::get_member_validated_getter(Variant::TRANSFORM3D, "basis")(&xform, &result);
	EXPECT_EQ(result, Variant(Basis()));

	Variant projection = Projection();
	Variant column = Vector4();
	Variant::get_member_validated_getter(Variant::PROJECTION, "w")(&projection, &column);
	EXPECT_EQ(column, Variant(Vector4(0, 0, 0, 1)));
}

TEST(VariantSetGetNamed, DictionaryFallbackUsesTheNameAsKey) {
	Dictionary dict;
	dict[StringName("a")] = 1;
	Variant v = dict;
	bool valid = false;
	EXPECT_EQ(v.get_named("a", valid), Variant(1));
	EXPECT_TRUE(valid);

	// A missing key fails without trying built-in methods ("size" is one).
	const Variant missing = v.get_named("size", valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(missing.get_type(), Variant::NIL);

	v.set_named("b", 2, valid);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(dict.has(StringName("b")));
	EXPECT_EQ(dict.get_valid(StringName("b")), Variant(2));

	Dictionary locked;
	locked.make_read_only();
	Variant lv = locked;
	ErrorCapture capture;
	lv.set_named("c", 3, valid);
	EXPECT_FALSE(valid);
	EXPECT_TRUE(capture.has("Dictionary is in read-only state."));
	EXPECT_EQ(locked.size(), 0);
}

TEST(VariantSetGetNamed, OtherTypesWithoutMembersFail) {
	for (const Variant &base : { Variant(), Variant(5), Variant(String("abc")), Variant(Array()), Variant(PackedInt32Array()) }) {
		SCOPED_TRACE(utf8(Variant::get_type_name(base.get_type())));
		Variant copy = base;
		bool valid = true;
		copy.set_named("x", 1, valid);
		EXPECT_FALSE(valid);
		valid = true;
		const Variant read = copy.get_named("no_such_name_here", valid);
		EXPECT_FALSE(valid);
		EXPECT_EQ(read.get_type(), Variant::NIL);
	}
}

TEST(VariantSetGetNamed, BuiltinMethodNameGivesACallableOnACopy) {
	ASSERT_TRUE(Variant::has_builtin_method(Variant::VECTOR2, "length"));
	Variant v = Vector2(3, 4);
	bool valid = false;
	const Variant method = v.get_named("length", valid);
	EXPECT_TRUE(valid);
	ASSERT_EQ(method.get_type(), Variant::CALLABLE);
	v.set_named("x", 0.0, valid); // The callable holds its own copy.
	EXPECT_EQ(method.operator Callable().call(), Variant(5.0));
}

namespace {

class SetGetNamedObject : public Object {
	ZVCLASS(SetGetNamedObject, Object);

protected:
	bool _set(const StringName &p_name, const Variant &p_value) {
		if (p_name == StringName("speed")) {
			speed = p_value;
			return true;
		}
		return false;
	}
	bool _get(const StringName &p_name, Variant &r_value) const {
		if (p_name == StringName("speed")) {
			r_value = speed;
			return true;
		}
		return false;
	}

public:
	Variant speed = 1.5;
};

} // namespace

TEST(VariantSetGetNamed, ObjectMembersGoThroughTheObject) {
	ClassDB::register_class<SetGetNamedObject>();
	SetGetNamedObject *obj = memnew(SetGetNamedObject);
	Variant v = obj;
	bool valid = false;
	EXPECT_EQ(v.get_named("speed", valid), Variant(1.5));
	EXPECT_TRUE(valid);
	v.set_named("speed", 9, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(obj->speed, Variant(9));
	v.set_named("nothing", 9, valid);
	EXPECT_FALSE(valid);
	v.get_named("nothing", valid);
	EXPECT_FALSE(valid);

	memdelete(obj);
	valid = true;
	const Variant gone = v.get_named("speed", valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(gone, Variant(String("Instance base is null.")));
	valid = true;
	v.set_named("speed", 2, valid);
	EXPECT_FALSE(valid);
}

TEST(VariantSetGetNamed, ClearingTheTablesLeavesNoMembersUntilRegisteredAgain) {
	clear_member_tables();
	EXPECT_EQ(Variant::get_member_count(Variant::COLOR), 0);
	EXPECT_EQ(Variant::get_member_type(Variant::VECTOR2, "x"), Variant::NIL);
	Variant v = Vector2(1, 2);
	bool valid = true;
	v.set_named("x", 5.0, valid);
	EXPECT_FALSE(valid);
	// Indexed and keyed records are kept.
	EXPECT_TRUE(Variant::has_indexing(Variant::VECTOR2));
	EXPECT_TRUE(Variant::is_keyed(Variant::DICTIONARY));

	register_member_table();
	EXPECT_EQ(Variant::get_member_count(Variant::COLOR), 14);
	EXPECT_EQ(Variant::get_member_count(Variant::VECTOR2), 2);
	v.set_named("x", 5.0, valid);
	EXPECT_TRUE(valid);
}
