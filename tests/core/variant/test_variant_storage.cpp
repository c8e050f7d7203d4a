#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's own count of live heap bytes.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#define VARIANT_TEST_COUNTS_ALLOCATIONS 1
#endif

namespace {

std::string u8(const String &p_str) {
	const CharString cs = p_str.utf8();
	return std::string(cs.get_data(), cs.length());
}

class VariantStorage : public ::testing::Test {
protected:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
	}
};

// Counts the live references of a reference-counted object through its public count.
int refs(RefCounted *p_object) {
	return p_object->get_reference_count();
}

} // namespace

TEST_F(VariantStorage, LayoutIsTagAndSixteenBytePayload) {
	EXPECT_EQ(sizeof(Variant), 24u);
	EXPECT_EQ(alignof(Variant), 8u);
	EXPECT_EQ((int)Variant::VARIANT_MAX, 39);
	EXPECT_EQ((int)Variant::PACKED_BYTE_ARRAY, 29);
	EXPECT_EQ((int)Variant::PACKED_VECTOR4_ARRAY, 38);
}

TEST_F(VariantStorage, TypeNamesRoundTripAndRejectOthers) {
	static const char *const names[Variant::VARIANT_MAX] = {
		"Nil", "bool", "int", "float", "String", "Vector2", "Vector2i", "Rect2", "Rect2i", "Vector3",
		"Vector3i", "Transform2D", "Vector4", "Vector4i", "Plane", "Quaternion", "AABB", "Basis",
		"Transform3D", "Projection", "Color", "StringName", "NodePath", "RID", "Object", "Callable",
		"Signal", "Dictionary", "Array", "PackedByteArray", "PackedInt32Array", "PackedInt64Array",
		"PackedFloat32Array", "PackedFloat64Array", "PackedStringArray", "PackedVector2Array",
		"PackedVector3Array", "PackedColorArray", "PackedVector4Array"
	};
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(u8(Variant::get_type_name((Variant::Type)i)), names[i]);
		EXPECT_EQ(Variant::get_type_by_name(names[i]), (Variant::Type)i);
	}
	EXPECT_EQ(u8(Variant::get_type_name(Variant::VARIANT_MAX)), "");
	EXPECT_EQ(u8(Variant::get_type_name((Variant::Type)1000)), "");
	EXPECT_EQ(u8(Variant::get_type_name((Variant::Type)-1)), "");
	EXPECT_EQ(Variant::get_type_by_name("Int"), Variant::VARIANT_MAX);
	EXPECT_EQ(Variant::get_type_by_name(""), Variant::VARIANT_MAX);
	EXPECT_EQ(Variant::get_type_by_name("int "), Variant::VARIANT_MAX);
}

TEST_F(VariantStorage, IntegerConstructorsExtendBySignedness) {
	struct Case {
		Variant value;
		int64_t expected;
	};
	const Case cases[] = {
		{ Variant(std::numeric_limits<uint64_t>::max()), -1 },
		{ Variant(std::numeric_limits<uint32_t>::max()), 4294967295LL },
		{ Variant((uint16_t)65535), 65535 },
		{ Variant((uint8_t)255), 255 },
		{ Variant((int8_t)-5), -5 },
		{ Variant((int16_t)-300), -300 },
		{ Variant((int32_t)INT32_MIN), INT32_MIN },
		{ Variant(INT64_MIN), INT64_MIN },
		{ Variant(7LL), 7 },
		{ Variant(9ULL), 9 },
		{ Variant(ObjectID((uint64_t)0x8000000000000123ULL)), (int64_t)0x8000000000000123ULL },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.expected);
		EXPECT_EQ(c.value.get_type(), Variant::INT);
		EXPECT_EQ((int64_t)c.value, c.expected);
	}
	EXPECT_EQ(Variant(1.5f).get_type(), Variant::FLOAT);
	EXPECT_EQ((double)Variant(1.5f), 1.5);
	EXPECT_EQ(Variant("abc").get_type(), Variant::STRING);
	EXPECT_EQ(Variant(U"\u00e9t\u00e9").get_type(), Variant::STRING);
	EXPECT_EQ(u8(Variant(U"\u00e9t\u00e9")), "\u00e9t\u00e9");
}

TEST_F(VariantStorage, ReleaseTableMarksExactlyTheOwningTypes) {
	const Variant::Type owning[] = {
		Variant::STRING, Variant::TRANSFORM2D, Variant::AABB, Variant::BASIS, Variant::TRANSFORM3D,
		Variant::PROJECTION, Variant::STRING_NAME, Variant::NODE_PATH, Variant::OBJECT, Variant::CALLABLE,
		Variant::SIGNAL, Variant::DICTIONARY, Variant::ARRAY
	};
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		bool expected = i >= Variant::PACKED_BYTE_ARRAY;
		for (Variant::Type t : owning) {
			expected = expected || t == i;
		}
		EXPECT_EQ(Variant::needs_release((Variant::Type)i), expected) << u8(Variant::get_type_name((Variant::Type)i));
	}
	EXPECT_FALSE(Variant::needs_release(Variant::VARIANT_MAX));
}

TEST_F(VariantStorage, PooledCopiesGetTheirOwnCell) {
	Transform2D t;
	t.columns[2] = Vector2(3, 4);
	Variant a = t;
	Variant b = a;
	EXPECT_NE(VariantInternal::get_transform2d(&a), VariantInternal::get_transform2d(&b));

	Transform2D other;
	other.columns[2] = Vector2(9, 9);
	const Transform2D *cell = VariantInternal::get_transform2d(&b);
	const Variant source = other;
	b = source;
	// Same type: the value is copied into the existing cell.
	EXPECT_EQ(VariantInternal::get_transform2d(&b), cell);
	EXPECT_EQ(((Transform2D)b).columns[2], Vector2(9, 9));
	EXPECT_EQ(((Transform2D)a).columns[2], Vector2(3, 4));
}

TEST_F(VariantStorage, PoolCellsAreReusedLastFreedFirst) {
	const Transform3D *first;
	{
		Variant v = Transform3D();
		first = VariantInternal::get_transform(&v);
	}
	Variant again = Basis();
	// Basis and Transform3D share the medium bucket.
	EXPECT_EQ((const void *)VariantInternal::get_basis(&again), (const void *)first);

	Variant p = Projection();
	Variant q = p;
	EXPECT_TRUE(((Projection)q) == Projection());
}

TEST_F(VariantStorage, PackedArraysShareOneHolder) {
	PackedInt32Array ints;
	ints.push_back(1);
	ints.push_back(2);
	Variant a = ints;
	const Variant::PackedArrayRefBase *holder = VariantInternal::get_packed_array_ref(&a);
	ASSERT_NE(holder, nullptr);
	EXPECT_EQ(holder->refcount.get(), 1u);

	Variant b = a;
	EXPECT_EQ(VariantInternal::get_packed_array_ref(&b), holder);
	EXPECT_EQ(holder->refcount.get(), 2u);

	// Assigning a value that already shares the holder changes no count.
	b = a;
	EXPECT_EQ(holder->refcount.get(), 2u);

	Variant c = PackedInt32Array();
	c = a;
	EXPECT_EQ(holder->refcount.get(), 3u);
	c = Variant();
	EXPECT_EQ(holder->refcount.get(), 2u);

	// The vector inside shares the caller's buffer until one side writes.
	const PackedInt32Array back = a;
	EXPECT_EQ(back.ptr(), ints.ptr());
}

TEST_F(VariantStorage, MoveLeavesSourceNil) {
	Variant source = String("moved text");
	Variant target(std::move(source));
	EXPECT_EQ(source.get_type(), Variant::NIL);
	EXPECT_EQ(u8(target), "moved text");

	Variant other = Transform2D();
	other = std::move(target);
	EXPECT_EQ(target.get_type(), Variant::NIL);
	EXPECT_EQ(other.get_type(), Variant::STRING);

	Variant &self = other;
	other = std::move(self);
	EXPECT_EQ(u8(other), "moved text");
}

TEST_F(VariantStorage, SelfAssignmentKeepsValue) {
	Variant v = Array();
	const Variant &alias = v;
	v = alias;
	EXPECT_EQ(v.get_type(), Variant::ARRAY);
	Variant s = "kept";
	const Variant &s_alias = s;
	s = s_alias;
	EXPECT_EQ(u8(s), "kept");
	Variant t = Transform3D();
	const Variant &t_alias = t;
	t = t_alias;
	EXPECT_TRUE((Transform3D)t == Transform3D());
}

TEST_F(VariantStorage, CopyingPlainAndSharedTypesDoesNotAllocate) {
#ifdef VARIANT_TEST_COUNTS_ALLOCATIONS
	PackedByteArray bytes;
	bytes.resize(64);
	const Variant sources[] = {
		Variant(int64_t(5)), Variant(2.5), Variant(Vector3(1, 2, 3)), Variant(Color(1, 0, 0, 1)),
		Variant(String("shared text")), Variant(Array()), Variant(Dictionary()), Variant(bytes),
		Variant(::RID::from_uint64(77)), Variant(Rect2i(1, 2, 3, 4)),
	};
	for (const Variant &source : sources) {
		SCOPED_TRACE(u8(Variant::get_type_name(source.get_type())));
		Variant target;
		const size_t before = __sanitizer_get_current_allocated_bytes();
		target = source;
		Variant copy(source);
		const size_t after = __sanitizer_get_current_allocated_bytes();
		EXPECT_EQ(after, before);
	}
#else
	GTEST_SKIP() << "allocation counting needs the address sanitizer";
#endif
}

TEST_F(VariantStorage, ZeroResetsToTheTypesZero) {
	Transform2D t;
	t.columns[0] = Vector2(5, 5);
	Variant v = t;
	v.zero();
	EXPECT_EQ(v.get_type(), Variant::TRANSFORM2D);
	EXPECT_TRUE((Transform2D)v == Transform2D());

	Variant q = Quaternion(1, 2, 3, 4);
	q.zero();
	EXPECT_TRUE((Quaternion)q == Quaternion(0, 0, 0, 1));

	Variant c = Color(0.5, 0.5, 0.5, 0.5);
	c.zero();
	EXPECT_TRUE((Color)c == Color(0, 0, 0, 1));

	Variant s = "text";
	s.zero();
	EXPECT_EQ(s.get_type(), Variant::STRING);
	EXPECT_TRUE(((String)s).is_empty());

	Variant arr = Variant({ Variant(1), Variant(2) });
	arr.zero();
	EXPECT_EQ(arr.get_type(), Variant::ARRAY);
	EXPECT_EQ(((Array)arr).size(), 0);

	Variant packed = PackedStringArray({ "a" });
	packed.zero();
	EXPECT_EQ(packed.get_type(), Variant::PACKED_STRING_ARRAY);
	EXPECT_EQ(((PackedStringArray)packed).size(), 0);

	Variant r = ::RID::from_uint64(3);
	r.zero();
	EXPECT_EQ(r.get_type(), Variant::RID);
	EXPECT_EQ(((::RID)r).get_id(), 0u);

	Variant n;
	n.zero();
	EXPECT_EQ(n.get_type(), Variant::NIL);
}

TEST_F(VariantStorage, ZeroAndOneTests) {
	Transform2D zeros;
	zeros.columns[0] = Vector2();
	zeros.columns[1] = Vector2();
	struct Case {
		const char *label;
		Variant value;
		bool zero;
		bool one;
	};
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const Case cases[] = {
		{ "nil", Variant(), true, true },
		{ "false", Variant(false), true, false },
		{ "true", Variant(true), false, true },
		{ "int 0", Variant(0), true, false },
		{ "int 1", Variant(1), false, true },
		{ "int 2", Variant(2), false, false },
		{ "float -0", Variant(-0.0), true, false },
		{ "float 1", Variant(1.0), false, true },
		{ "float nan", Variant((double)nan), false, false },
		{ "empty string", Variant(String()), true, false },
		{ "string", Variant("x"), false, true },
		{ "vector2 ones", Variant(Vector2(1, 1)), false, true },
		{ "vector2 nan", Variant(Vector2(nan, 0)), false, false },
		{ "vector3i zero", Variant(Vector3i()), true, false },
		{ "rect2 ones", Variant(Rect2(1, 1, 1, 1)), false, true },
		{ "plane ones", Variant(Plane(1, 1, 1, 1)), false, true },
		{ "color black", Variant(Color(0, 0, 0, 1)), true, false },
		{ "color white", Variant(Color(1, 1, 1, 1)), false, true },
		{ "color transparent", Variant(Color(0, 0, 0, 0)), false, false },
		{ "quaternion identity", Variant(Quaternion(0, 0, 0, 1)), true, false },
		{ "quaternion ones", Variant(Quaternion(1, 1, 1, 1)), false, true },
		{ "transform2d identity", Variant(Transform2D()), true, false },
		{ "transform2d zeros", Variant(zeros), false, true },
		{ "aabb zero", Variant(::AABB()), true, false },
		{ "basis identity", Variant(Basis()), true, false },
		{ "transform3d moved", Variant(Transform3D(Basis(), Vector3(0, 0, 1))), false, true },
		{ "projection identity", Variant(Projection()), true, false },
		{ "empty name", Variant(StringName()), true, false },
		{ "empty path", Variant(NodePath()), true, false },
		{ "rid 0", Variant(::RID()), true, false },
		{ "rid 5", Variant(::RID::from_uint64(5)), false, true },
		{ "null object", Variant((Object *)nullptr), true, false },
		{ "null callable", Variant(Callable()), true, false },
		{ "null signal", Variant(Signal()), true, false },
		{ "empty dictionary", Variant(Dictionary()), true, false },
		{ "empty array", Variant(Array()), true, false },
		{ "array", Variant({ Variant() }), false, true },
		{ "empty packed", Variant(PackedVector2Array()), true, false },
		{ "packed", Variant(PackedByteArray({ 0 })), false, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		EXPECT_EQ(c.value.is_zero(), c.zero);
		EXPECT_EQ(c.value.is_one(), c.one);
		EXPECT_EQ((bool)c.value, !c.zero);
	}
}

TEST_F(VariantStorage, SharingAndReadOnlyQueries) {
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		const Variant::Type t = (Variant::Type)i;
		EXPECT_EQ(Variant::is_type_shared(t), t == Variant::OBJECT || t == Variant::ARRAY || t == Variant::DICTIONARY);
	}
	Array read_only;
	read_only.make_read_only();
	EXPECT_TRUE(Variant(read_only).is_read_only());
	EXPECT_FALSE(Variant(Array()).is_read_only());
	EXPECT_FALSE(Variant(PackedByteArray()).is_shared());
	EXPECT_TRUE(Variant(Dictionary()).is_shared());
	EXPECT_FALSE(Variant("x").is_read_only());
}

TEST_F(VariantStorage, ContainerConstructors) {
	Vector<Face3> faces;
	faces.push_back(Face3(Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)));
	faces.push_back(Face3(Vector3(2, 0, 0), Vector3(0, 2, 0), Vector3(0, 0, 2)));
	const Variant tri = faces;
	ASSERT_EQ(tri.get_type(), Variant::PACKED_VECTOR3_ARRAY);
	const PackedVector3Array vertices = tri;
	ASSERT_EQ(vertices.size(), 6);
	EXPECT_EQ(vertices[3], Vector3(2, 0, 0));
	EXPECT_EQ(vertices[5], Vector3(0, 0, 2));

	Vector<StringName> names;
	names.push_back(StringName("alpha"));
	names.push_back(StringName());
	const Variant name_list = names;
	ASSERT_EQ(name_list.get_type(), Variant::PACKED_STRING_ARRAY);
	const PackedStringArray texts = name_list;
	ASSERT_EQ(texts.size(), 2);
	EXPECT_EQ(u8(texts[0]), "alpha");
	EXPECT_EQ(u8(texts[1]), "");

	Vector<Variant> values;
	values.push_back(1);
	values.push_back("two");
	const Variant list = values;
	ASSERT_EQ(list.get_type(), Variant::ARRAY);
	EXPECT_EQ(((Array)list).size(), 2);

	Vector<Plane> planes;
	planes.push_back(Plane(0, 1, 0, 2));
	const Array plane_array = Variant(planes);
	ASSERT_EQ(plane_array.size(), 1);
	EXPECT_EQ(plane_array[0].get_type(), Variant::PLANE);

	Vector<::RID> rids;
	rids.push_back(::RID::from_uint64(11));
	const Array rid_array = Variant(rids);
	ASSERT_EQ(rid_array.size(), 1);
	EXPECT_EQ(rid_array[0].get_type(), Variant::RID);

	const Variant init = { Variant(1), Variant("b"), Variant() };
	ASSERT_EQ(init.get_type(), Variant::ARRAY);
	const Array init_array = init;
	ASSERT_EQ(init_array.size(), 3);
	EXPECT_EQ(init_array[1].get_type(), Variant::STRING);
	EXPECT_EQ(init_array[2].get_type(), Variant::NIL);
}

TEST_F(VariantStorage, PlainObjectReferencesAreWeak) {
	Object *object = memnew(Object);
	const Variant v = object;
	EXPECT_EQ(v.get_type(), Variant::OBJECT);
	EXPECT_FALSE(v.is_null());
	EXPECT_FALSE(v.is_ref_counted());
	EXPECT_EQ(v.get_validated_object(), object);
	EXPECT_EQ((Object *)v, object);
	EXPECT_EQ((ObjectID)v, object->get_instance_id());
	bool freed = true;
	EXPECT_EQ(v.get_validated_object_with_check(freed), object);
	EXPECT_FALSE(freed);

	memdelete(object);
	// The pointer stays; only validation notices.
	EXPECT_FALSE(v.is_null());
	EXPECT_EQ(v.get_validated_object(), nullptr);
	EXPECT_EQ(v.get_validated_object_with_check(freed), nullptr);
	EXPECT_TRUE(freed);
	EXPECT_TRUE(v.is_zero());

	const Variant none = (Object *)nullptr;
	EXPECT_TRUE(none.is_null());
	EXPECT_EQ(none.get_validated_object_with_check(freed), nullptr);
	EXPECT_FALSE(freed);

	const Variant number = 5;
	EXPECT_TRUE(number.is_null());
	EXPECT_EQ(number.get_validated_object_with_check(freed), nullptr);
	EXPECT_FALSE(freed);
}

TEST_F(VariantStorage, RefCountedObjectsAreOwned) {
	RefCounted *object = memnew(RefCounted);
	const ObjectID id = object->get_instance_id();
	{
		Variant a = object;
		EXPECT_TRUE(a.is_ref_counted());
		EXPECT_EQ(refs(object), 1);
		Variant b = a;
		EXPECT_EQ(refs(object), 2);
		Variant c = Variant(5);
		c = b;
		EXPECT_EQ(refs(object), 3);
		c = Variant();
		EXPECT_EQ(refs(object), 2);
		EXPECT_NE(ObjectDB::get_instance(id), nullptr);
	}
	// Both owners gone: deleted exactly once.
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

TEST_F(VariantStorage, ObjectAssignmentBetweenObjects) {
	RefCounted *first = memnew(RefCounted);
	RefCounted *second = memnew(RefCounted);
	const ObjectID first_id = first->get_instance_id();
	Variant holder = first;
	Variant other = second;
	EXPECT_EQ(refs(second), 1);
	holder = other;
	// The first lost its only owner and is gone; the second has two.
	EXPECT_EQ(ObjectDB::get_instance(first_id), nullptr);
	EXPECT_EQ(refs(second), 2);
	holder = (Object *)nullptr;
	EXPECT_EQ(refs(second), 1);
	EXPECT_TRUE(holder.is_null());
}

TEST_F(VariantStorage, CorruptTagIsHandledWithoutTouchingThePayload) {
	Variant corrupt;
	// Only the tag is forged; the payload stays zero.
	*reinterpret_cast<int32_t *>(&corrupt) = 45;
	ASSERT_EQ((int)corrupt.get_type(), 45);
	EXPECT_EQ(u8(Variant::get_type_name(corrupt.get_type())), "");
	EXPECT_FALSE(corrupt.is_zero());
	EXPECT_TRUE(corrupt.is_one());
	EXPECT_EQ(corrupt.hash(), 0u);
	EXPECT_EQ(u8(corrupt.stringify()), "<>");
	EXPECT_FALSE(corrupt.hash_compare(corrupt));
	EXPECT_FALSE(Variant::can_convert(corrupt.get_type(), Variant::INT));

	Variant copy = corrupt;
	EXPECT_EQ((int)copy.get_type(), 45);
	Variant assigned = String("released first");
	assigned = corrupt;
	EXPECT_EQ((int)assigned.get_type(), 45);
	copy.zero();
	EXPECT_EQ((int)copy.get_type(), 45);
	copy.clear();
	assigned.clear();
	corrupt.clear();
	EXPECT_EQ(corrupt.get_type(), Variant::NIL);
}

TEST_F(VariantStorage, CopiesOfOneValueOnManyThreads) {
	const Variant shared_text = String("shared between threads");
	const Variant shared_packed = PackedInt64Array({ 1, 2, 3 });
	const Variant shared_array = Variant({ Variant(1) });
	const Variant::PackedArrayRefBase *holder = VariantInternal::get_packed_array_ref(&shared_packed);

	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&]() {
			for (int i = 0; i < 20000; i++) {
				Variant a = shared_text;
				Variant b = shared_packed;
				Variant c = shared_array;
				Variant d;
				d = b;
				a = c;
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(holder->refcount.get(), 1u);
	EXPECT_EQ(u8(shared_text), "shared between threads");
}

TEST_F(VariantStorage, PooledCellsStillInUseAreReportedAtExit) {
	EXPECT_EXIT(
			{
				// Kept reachable from static storage, so only the pool notices it.
				static Variant *kept = nullptr;
				kept = memnew(Variant(Transform2D()));
				exit(kept->get_type() == Variant::TRANSFORM2D ? 0 : 1);
			},
			::testing::ExitedWithCode(0), "Pages in use exist at exit in PagedAllocator: .*BucketSmall");
}
