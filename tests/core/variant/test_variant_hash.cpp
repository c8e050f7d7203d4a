#include "core/object/object.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>

namespace {

std::string u8(const String &p_str) {
	const CharString cs = p_str.utf8();
	return std::string(cs.get_data(), cs.length());
}

class VariantHash : public ::testing::Test {
protected:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
	}
};

constexpr uint32_t SEED = 0x7F07C65;
const double DNAN = std::numeric_limits<double>::quiet_NaN();
const float FNAN = std::numeric_limits<float>::quiet_NaN();

} // namespace

TEST_F(VariantHash, FixedValues) {
	EXPECT_EQ(Variant().hash(), 0u);
	EXPECT_EQ(Variant(true).hash(), 1u);
	EXPECT_EQ(Variant(false).hash(), 0u);
	// djb2 of "abc" and of the empty text.
	EXPECT_EQ(Variant("abc").hash(), 193485963u);
	EXPECT_EQ(Variant(String()).hash(), 5381u);
	EXPECT_EQ(Variant(StringName()).hash(), 5381u);
	EXPECT_EQ(Variant(NodePath()).hash(), 0u);
	// A FLOAT hash is one mixing step over the seed, not finalised: zero gives the
	// same value as the empty 64-bit arrays.
	EXPECT_EQ(Variant(0.0).hash(), 546098158u);
}

TEST_F(VariantHash, EmptyPackedArrays) {
	struct Case {
		Variant value;
		uint32_t hash;
	};
	const Case cases[] = {
		{ Variant(PackedByteArray()), 546098158u },
		{ Variant(PackedInt32Array()), 546098158u },
		{ Variant(PackedInt64Array()), 546098158u },
		{ Variant(PackedFloat64Array()), 546098158u },
		{ Variant(PackedFloat32Array()), 873697370u },
		{ Variant(PackedStringArray()), SEED },
		{ Variant(PackedVector2Array()), SEED },
		{ Variant(PackedVector3Array()), SEED },
		{ Variant(PackedColorArray()), SEED },
		{ Variant(PackedVector4Array()), SEED },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(u8(Variant::get_type_name(c.value.get_type())));
		EXPECT_EQ(c.value.hash(), c.hash);
	}
}

TEST_F(VariantHash, SignedZeroAndNaNHashAlike) {
	EXPECT_EQ(Variant(0.0).hash(), Variant(-0.0).hash());
	const double other_nan = -std::numeric_limits<double>::signaling_NaN();
	EXPECT_EQ(Variant(DNAN).hash(), Variant(other_nan).hash());
	EXPECT_EQ(Variant(Vector3(0, -0.0f, FNAN)).hash(), Variant(Vector3(-0.0f, 0, -FNAN)).hash());
	EXPECT_EQ(Variant(PackedFloat32Array({ -0.0f })).hash(), Variant(PackedFloat32Array({ 0.0f })).hash());
	EXPECT_NE(Variant(1.0).hash(), Variant(2.0).hash());
}

TEST_F(VariantHash, NaNEqualityRules) {
	const Variant a = DNAN;
	const Variant b = DNAN;
	EXPECT_TRUE(a.hash_compare(b));
	EXPECT_FALSE(a.hash_compare(b, 0, false));
	EXPECT_TRUE(a == b);
	// The inequality operator is the plain float comparison.
	EXPECT_TRUE(a != b);

	const Variant v = Vector2(FNAN, 1);
	EXPECT_TRUE(v.hash_compare(v, 0, false));
	EXPECT_TRUE(Variant(PackedFloat64Array({ DNAN })).hash_compare(Variant(PackedFloat64Array({ DNAN })), 0, false));
	EXPECT_TRUE(Variant(PackedColorArray({ Color(FNAN, 0, 0) })) == Variant(PackedColorArray({ Color(FNAN, 0, 0) })));
}

TEST_F(VariantHash, DifferentTypesNeverEqual) {
	const Variant one_int = 1;
	const Variant one_float = 1.0;
	EXPECT_FALSE(one_int.hash_compare(one_float));
	EXPECT_FALSE(one_int == one_float);
	EXPECT_TRUE(one_int != one_float);
	EXPECT_TRUE(one_int < one_float);
	EXPECT_FALSE(one_float < one_int);
}

TEST_F(VariantHash, StringAndNameMeetOnlyInStringLikeForms) {
	const Variant s = "same";
	const Variant n = StringName("same");
	EXPECT_FALSE(s.hash_compare(n));
	EXPECT_TRUE(Variant::string_like_equal(s, n));
	EXPECT_TRUE(Variant::string_like_equal(n, s));
	EXPECT_FALSE(Variant::string_like_equal(Variant("other"), n));
	EXPECT_EQ(s.hash(), n.hash());

	EXPECT_TRUE(Variant::string_like_less(Variant("a"), Variant(StringName("b"))));
	EXPECT_FALSE(Variant::string_like_less(Variant(StringName("b")), Variant("a")));
	EXPECT_TRUE(Variant::string_like_less(Variant(String()), Variant("a")));
	// Not both texts: the general order (by type first).
	EXPECT_TRUE(Variant::string_like_less(Variant(5), Variant("a")));
}

TEST_F(VariantHash, EqualValuesOfEveryKind) {
	Transform3D t;
	t.origin = Vector3(1, 2, 3);
	const Variant pairs[][2] = {
		{ Variant(), Variant() },
		{ Variant(true), Variant(true) },
		{ Variant(int64_t(-5)), Variant(int64_t(-5)) },
		{ Variant("x"), Variant(String("x")) },
		{ Variant(Vector2i(1, 2)), Variant(Vector2i(1, 2)) },
		{ Variant(Rect2(1, 2, 3, 4)), Variant(Rect2(1, 2, 3, 4)) },
		{ Variant(Transform2D()), Variant(Transform2D()) },
		{ Variant(Plane(1, 2, 3, 4)), Variant(Plane(1, 2, 3, 4)) },
		{ Variant(::AABB(Vector3(1, 1, 1), Vector3(2, 2, 2))), Variant(::AABB(Vector3(1, 1, 1), Vector3(2, 2, 2))) },
		{ Variant(t), Variant(t) },
		{ Variant(Projection()), Variant(Projection()) },
		{ Variant(StringName("n")), Variant(StringName("n")) },
		{ Variant(NodePath("a/b")), Variant(NodePath("a/b")) },
		{ Variant(::RID::from_uint64(3)), Variant(::RID::from_uint64(3)) },
		{ Variant(Callable()), Variant(Callable()) },
		{ Variant({ Variant(1), Variant("a") }), Variant({ Variant(1), Variant("a") }) },
		{ Variant(PackedByteArray({ 1, 2, 3 })), Variant(PackedByteArray({ 1, 2, 3 })) },
		{ Variant(PackedStringArray({ "p", "q" })), Variant(PackedStringArray({ "p", "q" })) },
		{ Variant(PackedVector4Array({ Vector4(1, 2, 3, 4) })), Variant(PackedVector4Array({ Vector4(1, 2, 3, 4) })) },
	};
	for (const auto &pair : pairs) {
		SCOPED_TRACE(u8(Variant::get_type_name(pair[0].get_type())));
		EXPECT_TRUE(pair[0] == pair[1]);
		EXPECT_FALSE(pair[0] != pair[1]);
		EXPECT_EQ(pair[0].hash(), pair[1].hash());
	}
}

TEST_F(VariantHash, UnequalValues) {
	const Variant pairs[][2] = {
		{ Variant(int64_t(1)), Variant(int64_t(2)) },
		{ Variant("x"), Variant("y") },
		{ Variant(Vector3(1, 2, 3)), Variant(Vector3(1, 2, 4)) },
		{ Variant(Transform2D()), Variant(Transform2D(0, Vector2(1, 0))) },
		{ Variant(PackedByteArray({ 1 })), Variant(PackedByteArray({ 1, 0 })) },
		{ Variant(PackedInt32Array({ 1 })), Variant(PackedInt32Array({ 2 })) },
		{ Variant(StringName("a")), Variant(StringName("b")) },
	};
	for (const auto &pair : pairs) {
		SCOPED_TRACE(u8(Variant::get_type_name(pair[0].get_type())));
		EXPECT_FALSE(pair[0] == pair[1]);
		EXPECT_TRUE(pair[0] != pair[1]);
		EXPECT_NE(pair[0].hash(), pair[1].hash());
	}
}

TEST_F(VariantHash, OrderWithinTypes) {
	EXPECT_TRUE(Variant(false) < Variant(true));
	EXPECT_FALSE(Variant(true) < Variant(true));
	EXPECT_TRUE(Variant(-3) < Variant(2));
	EXPECT_TRUE(Variant(1.5) < Variant(2.5));
	EXPECT_FALSE(Variant(DNAN) < Variant(1.0));
	EXPECT_TRUE(Variant("") < Variant("a"));
	EXPECT_TRUE(Variant("ab") < Variant("b"));
	EXPECT_TRUE(Variant(Vector2(1, 5)) < Variant(Vector2(2, 0)));
	EXPECT_TRUE(Variant(Vector3i(1, 1, 1)) < Variant(Vector3i(1, 1, 2)));
	EXPECT_FALSE(Variant(Vector4(FNAN, 0, 0, 0)) < Variant(Vector4(1, 0, 0, 0)));
	EXPECT_TRUE(Variant(::RID::from_uint64(1)) < Variant(::RID::from_uint64(UINT64_MAX)));
	// Types without an order answer false both ways.
	EXPECT_FALSE(Variant(Color(0, 0, 0)) < Variant(Color(1, 1, 1)));
	EXPECT_FALSE(Variant(Color(1, 1, 1)) < Variant(Color(0, 0, 0)));
	const Variant n1 = StringName("order_one");
	const Variant n2 = StringName("order_two");
	EXPECT_NE(n1 < n2, n2 < n1);
}

TEST_F(VariantHash, IdentityComparison) {
	const Variant a = { Variant(1) };
	const Variant b = { Variant(1) };
	EXPECT_TRUE(a == b);
	EXPECT_FALSE(a.identity_compare(b));
	const Variant a_copy = a;
	EXPECT_TRUE(a.identity_compare(a_copy));

	const Variant p = PackedInt32Array({ 1 });
	const Variant q = PackedInt32Array({ 1 });
	EXPECT_FALSE(p.identity_compare(q));
	const Variant p_copy = p;
	EXPECT_TRUE(p.identity_compare(p_copy));

	EXPECT_TRUE(Variant("x").identity_compare(Variant("x")));
	EXPECT_FALSE(Variant(1).identity_compare(Variant(1.0)));
	EXPECT_TRUE(Variant(DNAN).identity_compare(Variant(DNAN)));
}

TEST_F(VariantHash, ObjectsHashByPointerAndCompareResolved) {
	Object *object = memnew(Object);
	const Variant a = object;
	const Variant b = object;
	EXPECT_EQ(a.hash(), b.hash());
	EXPECT_TRUE(a == b);
	EXPECT_TRUE(a.identity_compare(b));
	const uint32_t before = a.hash();
	memdelete(object);
	EXPECT_EQ(a.hash(), before);

	// Two references to freed objects are equal.
	Object *other = memnew(Object);
	const Variant c = other;
	memdelete(other);
	EXPECT_TRUE(a == c);
	EXPECT_FALSE(a.identity_compare(c));
}

// The hash of each large type walks its components in the documented order; distinct
// component values make any other order give a different number.
TEST_F(VariantHash, ComponentOrderOfTheMathTypes) {
	const uint32_t S = SEED;

	Transform2D t2;
	t2.columns[0] = Vector2(1, 2);
	t2.columns[1] = Vector2(3, 4);
	t2.columns[2] = Vector2(5, 6);
	uint32_t h = S;
	for (float f : { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f }) {
		h = hash_murmur3_add_float(f, h);
	}
	EXPECT_EQ(Variant(t2).hash(), hash_fmix32(h));

	Basis b;
	b.rows[0] = Vector3(1, 2, 3);
	b.rows[1] = Vector3(4, 5, 6);
	b.rows[2] = Vector3(7, 8, 9);
	h = S;
	for (float f : { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f }) {
		h = hash_murmur3_add_float(f, h);
	}
	EXPECT_EQ(Variant(b).hash(), hash_fmix32(h));
	h = hash_murmur3_add_float(10.0f, h);
	h = hash_murmur3_add_float(11.0f, h);
	h = hash_murmur3_add_float(12.0f, h);
	EXPECT_EQ(Variant(Transform3D(b, Vector3(10, 11, 12))).hash(), hash_fmix32(h));

	Projection p;
	h = S;
	for (int c = 0; c < 4; c++) {
		for (int r = 0; r < 4; r++) {
			p.columns[c][r] = (float)(c * 4 + r);
			h = hash_murmur3_add_float((float)(c * 4 + r), h);
		}
	}
	EXPECT_EQ(Variant(p).hash(), hash_fmix32(h));

	h = S;
	for (uint32_t v : { 1u, 2u, 3u, (uint32_t)-4 }) {
		h = hash_murmur3_add32(v, h);
	}
	EXPECT_EQ(Variant(Rect2i(1, 2, 3, -4)).hash(), hash_fmix32(h));

	EXPECT_EQ(Variant(Vector2(7, 8)).hash(), hash_fmix32(hash_murmur3_add_float(8.0f, hash_murmur3_add_float(7.0f, S))));
	EXPECT_EQ(Variant(Plane(1, 2, 3, 4)).hash(), Variant(Quaternion(1, 2, 3, 4)).hash());
	EXPECT_EQ(Variant(Color(1, 2, 3, 4)).hash(), Variant(Vector4(1, 2, 3, 4)).hash());
}

TEST_F(VariantHash, ScalarsNamesAndBuffers) {
	const uint32_t S = SEED;
	EXPECT_EQ(Variant(int64_t(123456789012LL)).hash(), hash_uint64_to_32(123456789012ULL));
	EXPECT_EQ(Variant(::RID::from_uint64(99)).hash(), hash_uint64_to_32(99));
	// Floats are one 64-bit step over the seed, without the finaliser.
	EXPECT_EQ(Variant(2.5).hash(), hash_murmur3_add64(std::bit_cast<uint64_t>(2.5), S));

	const StringName name("hashed_name");
	EXPECT_EQ(Variant(name).hash(), String("hashed_name").hash());

	const PackedByteArray bytes = { 1, 2, 3, 4, 5 };
	EXPECT_EQ(Variant(bytes).hash(), hash_murmur3_buffer(bytes.ptr(), 5, S));
	const PackedInt32Array ints = { -1, 7 };
	EXPECT_EQ(Variant(ints).hash(), hash_murmur3_buffer(ints.ptr(), 8, S));

	const Signal signal(ObjectID(uint64_t(0x1234567890ULL)), StringName("changed"));
	EXPECT_EQ(Variant(signal).hash(), hash_murmur3_add64(0x1234567890ULL, StringName("changed").hash()));
	EXPECT_EQ(Variant(Signal()).hash(), hash_murmur3_add64(0, 5381));

	const PackedStringArray texts = { "a", "bc" };
	EXPECT_EQ(Variant(texts).hash(), hash_fmix32(hash_murmur3_add32(String("bc").hash(), hash_murmur3_add32(String("a").hash(), S))));
}

// Inequality and order of same-type values come from the operator table: containers
// compare by content, and a pair without an order answers false both ways.
TEST_F(VariantHash, InequalityAndOrderOfContainers) {
	Dictionary d1;
	d1["a"] = 1;
	Dictionary d2;
	d2["a"] = 2;
	Dictionary d1_copy;
	d1_copy["a"] = 1;
	EXPECT_TRUE(Variant(d1) != Variant(d2));
	EXPECT_FALSE(Variant(d1) != Variant(d1_copy));
	EXPECT_FALSE(Variant(d1) < Variant(d2));
	EXPECT_FALSE(Variant(d2) < Variant(d1));

	Array a12;
	a12.push_back(1);
	a12.push_back(2);
	Array a13;
	a13.push_back(1);
	a13.push_back(3);
	Array a12_copy = a12.duplicate();
	EXPECT_TRUE(Variant(a12) != Variant(a13));
	EXPECT_FALSE(Variant(a12) != Variant(a12_copy));
	EXPECT_TRUE(Variant(a12) < Variant(a13));
	EXPECT_FALSE(Variant(a13) < Variant(a12));

	EXPECT_FALSE(Variant((Object *)nullptr) != Variant((Object *)nullptr));
	EXPECT_FALSE(Variant() != Variant());
	EXPECT_FALSE(Variant() < Variant());
}
