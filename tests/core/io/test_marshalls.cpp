#include "core/io/marshalls.h"

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Measures, allocates and writes, as every caller does; both passes must agree.
Bytes encode(const Variant &p_value, bool p_full_objects = false) {
	int measured = -1;
	EXPECT_EQ(encode_variant(p_value, nullptr, measured, p_full_objects), OK);
	Bytes out(measured > 0 ? measured : 0, 0xCD);
	int written = -1;
	EXPECT_EQ(encode_variant(p_value, out.data(), written, p_full_objects), OK);
	EXPECT_EQ(written, measured);
	EXPECT_EQ(measured % 4, 0);
	return out;
}

Bytes le32(uint32_t p_value) {
	Bytes b(4);
	encode_uint32(p_value, b.data());
	return b;
}

Bytes cat(std::initializer_list<Bytes> p_parts) {
	Bytes out;
	for (const Bytes &p : p_parts) {
		out.insert(out.end(), p.begin(), p.end());
	}
	return out;
}

Bytes f32(float p_value) {
	Bytes b(4);
	encode_float(p_value, b.data());
	return b;
}

// A heap copy of exactly the given bytes, so any read past the end is caught.
Error decode_exact(const Bytes &p_bytes, Variant &r_value, int *r_used = nullptr, bool p_allow_objects = false) {
	uint8_t *heap = p_bytes.empty() ? nullptr : new uint8_t[p_bytes.size()];
	if (heap) {
		memcpy(heap, p_bytes.data(), p_bytes.size());
	}
	Error err = decode_variant(r_value, heap, (int)p_bytes.size(), r_used, p_allow_objects);
	delete[] heap;
	return err;
}

class MarshallsProbe : public RefCounted {
	ZVCLASS(MarshallsProbe, RefCounted);

	int64_t value = 0;
	String label;
	int64_t transient = 0;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_value"), &MarshallsProbe::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &MarshallsProbe::get_value);
		ClassDB::bind_method(D_METHOD("set_label"), &MarshallsProbe::set_label);
		ClassDB::bind_method(D_METHOD("get_label"), &MarshallsProbe::get_label);
		ClassDB::bind_method(D_METHOD("set_transient"), &MarshallsProbe::set_transient);
		ClassDB::bind_method(D_METHOD("get_transient"), &MarshallsProbe::get_transient);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::STRING, "label"), "set_label", "get_label");
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "transient", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR), "set_transient", "get_transient");
	}

public:
	void set_value(int64_t p_value) { value = p_value; }
	int64_t get_value() const { return value; }
	void set_label(const String &p_label) { label = p_label; }
	String get_label() const { return label; }
	void set_transient(int64_t p_value) { transient = p_value; }
	int64_t get_transient() const { return transient; }
};

class MarshallsAbstract : public Object {
	ZVCLASS(MarshallsAbstract, Object);
};

class MarshallsTest : public ::testing::Test {
protected:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		ClassDB::register_class<Object>();
		ClassDB::register_class<RefCounted>();
		ClassDB::register_class<EncodedObjectAsID>();
		ClassDB::register_class<MarshallsProbe>();
		ClassDB::register_abstract_class<MarshallsAbstract>();
	}
};

/* Byte helpers */

TEST(MarshallsBytes, HelpersAreLittleEndianAtAnyAddress) {
	uint8_t buf[17] = {};
	EXPECT_EQ(encode_uint32(0x11223344u, buf + 1), 4u);
	EXPECT_EQ(buf[1], 0x44);
	EXPECT_EQ(buf[4], 0x11);
	EXPECT_EQ(decode_uint32(buf + 1), 0x11223344u);
	EXPECT_EQ(encode_uint64(0x0102030405060708ull, buf + 3), 8u);
	EXPECT_EQ(buf[3], 0x08);
	EXPECT_EQ(buf[10], 0x01);
	EXPECT_EQ(decode_uint64(buf + 3), 0x0102030405060708ull);
	EXPECT_EQ(decode_uint16(buf + 3), 0x0708);
	encode_float(1.0f, buf + 5);
	EXPECT_EQ(decode_uint32(buf + 5), 0x3F800000u);
	EXPECT_EQ(decode_float(buf + 5), 1.0f);
	encode_double(-2.5, buf + 7);
	EXPECT_EQ(decode_uint64(buf + 7), 0xC004000000000000ull);
	EXPECT_EQ(decode_double(buf + 7), -2.5);
}

/* Golden layouts */

struct GoldenCase {
	const char *name;
	Variant value;
	Bytes bytes;
};

TEST_F(MarshallsTest, GoldenLayouts) {
	const GoldenCase cases[] = {
		{ "nil", Variant(), le32(0) },
		{ "true", true, cat({ le32(1), le32(1) }) },
		{ "int max32", int64_t(2147483647), cat({ le32(2), le32(0x7FFFFFFF) }) },
		{ "int min32", int64_t(-2147483648LL), cat({ le32(2), le32(0x80000000u) }) },
		{ "int beyond 32", int64_t(2147483648LL), cat({ le32(2 | (1 << 16)), le32(0x80000000u), le32(0) }) },
		{ "float 0.5", 0.5, cat({ le32(3), le32(0x3F000000u) }) },
		{ "float 0.1 needs double", 0.1, cat({ le32(3 | (1 << 16)), le32(0x9999999Au), le32(0x3FB99999u) }) },
		{ "empty string", String(), cat({ le32(4), le32(0) }) },
		{ "abc", String("abc"), cat({ le32(4), le32(3), Bytes{ 'a', 'b', 'c', 0 } }) },
		{ "abcd", String("abcd"), cat({ le32(4), le32(4), Bytes{ 'a', 'b', 'c', 'd' } }) },
		{ "vector2", Vector2(1, -2), cat({ le32(5), f32(1), f32(-2) }) },
		{ "vector2i", Vector2i(-1, 7), cat({ le32(6), le32(0xFFFFFFFFu), le32(7) }) },
		{ "color", Color(0.5, 1, 0, 0.25), cat({ le32(20), f32(0.5), f32(1), f32(0), f32(0.25) }) },
		{ "string name", StringName("ab"), cat({ le32(21), le32(2), Bytes{ 'a', 'b', 0, 0 } }) },
		{ "node path", NodePath("/a:b"), cat({ le32(22), le32(0x80000001u), le32(1), le32(1), le32(1), Bytes{ 'a', 0, 0, 0 }, le32(1), Bytes{ 'b', 0, 0, 0 } }) },
		{ "rid", ::RID::from_uint64(0x0000000500000007ull), cat({ le32(23), le32(7), le32(5) }) },
		{ "callable", Callable(), le32(25) },
		{ "packed strings", PackedStringArray({ String("abc") }), cat({ le32(34), le32(1), le32(4), Bytes{ 'a', 'b', 'c', 0 } }) },
		{ "packed bytes", PackedByteArray({ 1, 2, 3, 4, 5 }), cat({ le32(29), le32(5), Bytes{ 1, 2, 3, 4, 5, 0, 0, 0 } }) },
		{ "packed int64", PackedInt64Array({ -1 }), cat({ le32(31), le32(1), le32(0xFFFFFFFFu), le32(0xFFFFFFFFu) }) },
		{ "array", Array({ Variant(int64_t(1)) }), cat({ le32(28), le32(1), le32(2), le32(1) }) },
		{ "dictionary", Dictionary({ { Variant(int64_t(1)), Variant(true) } }), cat({ le32(27), le32(1), le32(2), le32(1), le32(1), le32(1) }) },
	};
	for (const GoldenCase &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(encode(c.value), c.bytes);
		Variant back;
		int used = -1;
		ASSERT_EQ(decode_exact(c.bytes, back, &used), OK);
		EXPECT_EQ(used, (int)c.bytes.size());
		EXPECT_EQ(back.get_type(), c.value.get_type());
		if (c.value.get_type() != Variant::CALLABLE) {
			EXPECT_TRUE(back.hash_compare(c.value));
		}
	}
}

TEST_F(MarshallsTest, NaNIsWrittenAsDouble) {
	Bytes b = encode(Variant(NAN));
	ASSERT_EQ(b.size(), 12u);
	EXPECT_EQ(decode_uint32(b.data()), 3u | (1u << 16));
	Variant back;
	ASSERT_EQ(decode_exact(b, back), OK);
	EXPECT_TRUE(std::isnan((double)back));
}

/* Round trips of every type */

TEST_F(MarshallsTest, EveryTypeRoundTrips) {
	Projection proj;
	for (int i = 0; i < 4; i++) {
		for (int j = 0; j < 4; j++) {
			proj.columns[i][j] = real_t(i * 4 + j) * 0.5f;
		}
	}
	Dictionary dict;
	dict["z"] = int64_t(1);
	dict[int64_t(5)] = String("five");
	dict[Vector2(1, 2)] = Array({ Variant(true), Variant() });
	const Variant values[] = {
		Variant(),
		false,
		int64_t(-5),
		int64_t(-0x123456789ABLL),
		1.25,
		3.0e200,
		String("h\u00e9llo \u4e16\u754c"),
		Vector2(1.5, -2),
		Vector2i(3, -4),
		Rect2(1, 2, 3, 4),
		Rect2i(-1, -2, 3, 4),
		Vector3(1, 2, 3),
		Vector3i(7, 8, -9),
		Transform2D(1, 2, 3, 4, 5, 6),
		Vector4(1, 2, 3, 4),
		Vector4i(1, -2, 3, -4),
		Plane(0, 1, 0, 2.5),
		Quaternion(0.5, 0.5, 0.5, 0.5),
		::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)),
		Basis(1, 2, 3, 4, 5, 6, 7, 8, 9),
		Transform3D(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(10, 11, 12)),
		proj,
		Color(0.1, 0.2, 0.3, 0.4),
		StringName("name"),
		NodePath("a/b:c:d"),
		NodePath("/root"),
		::RID::from_uint64(42),
		Signal(ObjectID(uint64_t(77)), "changed"),
		dict,
		Array({ Variant(int64_t(1)), Variant(String("x")), Variant(Array()) }),
		PackedByteArray({ 9, 8, 7 }),
		PackedInt32Array({ -1, 0, 2147483647 }),
		PackedInt64Array({ INT64_MIN, 0, INT64_MAX }),
		PackedFloat32Array({ 0.5f, -1.0f }),
		PackedFloat64Array({ 0.1, -1e300 }),
		PackedStringArray({ String(), String("a"), String("abcd") }),
		PackedVector2Array({ Vector2(1, 2), Vector2(3, 4) }),
		PackedVector3Array({ Vector3(1, 2, 3) }),
		PackedColorArray({ Color(1, 0, 0, 1) }),
		PackedVector4Array({ Vector4(1, 2, 3, 4) }),
	};
	bool seen[Variant::VARIANT_MAX] = {};
	for (const Variant &v : values) {
		SCOPED_TRACE(Variant::get_type_name(v.get_type()).utf8().get_data());
		seen[v.get_type()] = true;
		Bytes b = encode(v);
		Variant back;
		int used = -1;
		ASSERT_EQ(decode_exact(b, back, &used), OK);
		EXPECT_EQ(used, (int)b.size());
		EXPECT_TRUE(back.hash_compare(v));
	}
	seen[Variant::OBJECT] = seen[Variant::CALLABLE] = true; // covered by their own tests
	for (int t = 0; t < Variant::VARIANT_MAX; t++) {
		EXPECT_TRUE(seen[t]) << Variant::get_type_name((Variant::Type)t).utf8().get_data();
	}
}

TEST_F(MarshallsTest, DoubleComponentsAreAcceptedAndNarrowed) {
	Bytes b = le32(5 | (1 << 16));
	Bytes d(16);
	encode_double(1.5, d.data());
	encode_double(-3.0, d.data() + 8);
	b = cat({ b, d });
	Variant back;
	int used = 0;
	ASSERT_EQ(decode_exact(b, back, &used), OK);
	EXPECT_EQ(used, 20);
	EXPECT_EQ((Vector2)back, Vector2(1.5, -3));

	Bytes arr = cat({ le32(35 | (1 << 16)), le32(1), d });
	ASSERT_EQ(decode_exact(arr, back, &used), OK);
	EXPECT_EQ(used, 24);
	EXPECT_EQ(((PackedVector2Array)back)[0], Vector2(1.5, -3));
}

TEST_F(MarshallsTest, DictionaryKeepsWrittenOrderAndLastRepeatedKey) {
	Dictionary dict;
	dict["b"] = int64_t(1);
	dict["a"] = int64_t(2);
	dict["c"] = int64_t(3);
	Variant back;
	ASSERT_EQ(decode_exact(encode(dict), back), OK);
	Array keys = ((Dictionary)back).keys();
	ASSERT_EQ(keys.size(), 3);
	EXPECT_EQ((String)keys[0], "b");
	EXPECT_EQ((String)keys[1], "a");
	EXPECT_EQ((String)keys[2], "c");

	Bytes twice = cat({ le32(27), le32(2), le32(2), le32(1), le32(2), le32(10), le32(2), le32(1), le32(2), le32(20) });
	ASSERT_EQ(decode_exact(twice, back), OK);
	EXPECT_EQ(((Dictionary)back).size(), 1);
	EXPECT_EQ((int64_t)((Dictionary)back)[int64_t(1)], 20);
}

TEST_F(MarshallsTest, TypedContainersCarryTheirTypes) {
	Array typed;
	typed.set_typed(Variant::INT, StringName(), Variant());
	typed.push_back(int64_t(4));
	Bytes b = encode(typed);
	EXPECT_EQ(b, cat({ le32(28 | (1 << 16)), le32(Variant::INT), le32(1), le32(2), le32(4) }));
	Variant back;
	ASSERT_EQ(decode_exact(b, back), OK);
	EXPECT_EQ(((Array)back).get_typed_builtin(), (uint32_t)Variant::INT);

	Dictionary dict;
	dict.set_typed(Variant::STRING, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	b = encode(dict);
	EXPECT_EQ(b, cat({ le32(27 | (1 << 16)), le32(Variant::STRING), le32(0) }));
	ASSERT_EQ(decode_exact(b, back), OK);
	EXPECT_EQ(((Dictionary)back).get_typed_key_builtin(), (uint32_t)Variant::STRING);
	EXPECT_EQ(((Dictionary)back).get_typed_value_builtin(), (uint32_t)Variant::NIL);
}

TEST_F(MarshallsTest, TypedObjectArrayTravelsAsEncodedObjectAsID) {
	Array typed;
	typed.set_typed(Variant::OBJECT, "MarshallsProbe", Variant());
	Bytes b = encode(typed);
	EXPECT_EQ(b, cat({ le32(28 | (2 << 16)), le32(17), Bytes{ 'E', 'n', 'c', 'o', 'd', 'e', 'd', 'O', 'b', 'j', 'e', 'c', 't', 'A', 's', 'I', 'D', 0, 0, 0 }, le32(0) }));
	Variant back;
	ASSERT_EQ(decode_exact(b, back), OK);
	EXPECT_EQ(((Array)back).get_typed_class_name(), StringName("EncodedObjectAsID"));

	// Kind 1 with Object, and kind 3, also name the stand-in when objects are not allowed.
	Bytes kind1 = cat({ le32(28 | (1 << 16)), le32(Variant::OBJECT), le32(0) });
	ASSERT_EQ(decode_exact(kind1, back), OK);
	EXPECT_EQ(((Array)back).get_typed_class_name(), StringName("EncodedObjectAsID"));
	Bytes kind3 = cat({ le32(28 | (3 << 16)), le32(8), Bytes{ 'r', 'e', 's', ':', '/', '/', 'a', 'b' }, le32(0) });
	ASSERT_EQ(decode_exact(kind3, back), OK);
	EXPECT_EQ(((Array)back).get_typed_class_name(), StringName("EncodedObjectAsID"));
}

/* Objects */

TEST_F(MarshallsTest, ObjectTravelsAsIdentifierByDefault) {
	Ref<MarshallsProbe> probe;
	probe.instantiate();
	uint64_t id = (uint64_t)probe->get_instance_id();
	Bytes b = encode(Variant(probe));
	ASSERT_EQ(b.size(), 12u);
	EXPECT_EQ(decode_uint32(b.data()), 24u | (1u << 16));
	EXPECT_EQ(decode_uint64(b.data() + 4), id);

	Variant back;
	ASSERT_EQ(decode_exact(b, back), OK);
	Ref<EncodedObjectAsID> as_id = back;
	ASSERT_TRUE(as_id.is_valid());
	EXPECT_EQ((uint64_t)as_id->get_object_id(), id);

	Bytes zero = cat({ le32(24u | (1u << 16)), le32(0), le32(0) });
	ASSERT_EQ(decode_exact(zero, back), OK);
	EXPECT_EQ(back.get_validated_object(), nullptr);
}

TEST_F(MarshallsTest, FreedObjectIsALoneNilHeader) {
	Object *obj = memnew(Object);
	Variant v(obj);
	memdelete(obj);
	for (bool full : { false, true }) {
		Bytes b = encode(v, full);
		EXPECT_EQ(b, le32(0));
		Variant back = int64_t(1);
		ASSERT_EQ(decode_exact(b, back), OK);
		EXPECT_EQ(back.get_type(), Variant::NIL);
	}
}

TEST_F(MarshallsTest, FullObjectRoundTripsStorageProperties) {
	Ref<MarshallsProbe> probe;
	probe.instantiate();
	probe->set_value(-12);
	probe->set_label("lbl");
	probe->set_transient(99);
	Bytes b = encode(Variant(probe), true);
	EXPECT_EQ(decode_uint32(b.data()), 24u);

	{
		ErrorCapture capture;
		Variant back;
		EXPECT_EQ(decode_exact(b, back), ERR_UNAUTHORIZED);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"!p_allow_objects\" is true. Returning: ERR_UNAUTHORIZED");
	}

	Variant back;
	int used = 0;
	ASSERT_EQ(decode_exact(b, back, &used, true), OK);
	EXPECT_EQ(used, (int)b.size());
	Ref<MarshallsProbe> copy = back;
	ASSERT_TRUE(copy.is_valid());
	EXPECT_NE(copy.ptr(), probe.ptr());
	EXPECT_EQ(copy->get_value(), -12);
	EXPECT_EQ(copy->get_label(), "lbl");
	EXPECT_EQ(copy->get_transient(), 0); // not a storage property
}

TEST_F(MarshallsTest, FullObjectOfAbstractClassIsRefused) {
	Bytes b = cat({ le32(24), le32(17), Bytes{ 'M', 'a', 'r', 's', 'h', 'a', 'l', 'l', 's', 'A', 'b', 's', 't', 'r', 'a', 'c', 't', 0, 0, 0 }, le32(0) });
	ErrorCapture capture;
	Variant back = int64_t(3);
	EXPECT_EQ(decode_exact(b, back, nullptr, true), ERR_INVALID_DATA);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"!ClassDB::can_instantiate(str)\" is true. Returning: ERR_INVALID_DATA");
	EXPECT_EQ((int64_t)back, 3); // unchanged on failure

	Bytes empty = cat({ le32(24), le32(0) });
	ASSERT_EQ(decode_exact(empty, back, nullptr, true), OK);
	EXPECT_EQ(back.get_validated_object(), nullptr);
}

TEST_F(MarshallsTest, FullObjectWithScriptPathIsRefusedUntilScriptsLoad) {
	Bytes b = cat({ le32(24), le32(14), Bytes{ 'M', 'a', 'r', 's', 'h', 'a', 'l', 'l', 's', 'P', 'r', 'o', 'b', 'e', 0, 0 }, le32(1),
			le32(6), Bytes{ 's', 'c', 'r', 'i', 'p', 't', 0, 0 }, le32(2), le32(5) });
	ErrorCapture capture;
	Variant back;
	EXPECT_EQ(decode_exact(b, back, nullptr, true), ERR_INVALID_DATA);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Invalid value for \"script\" property, expected script path as String.");
	EXPECT_EQ(capture.last().error, "Condition \"value.get_type() != Variant::STRING\" is true. Returning: ERR_INVALID_DATA");
}

/* Hostile and truncated input */

struct BadCase {
	const char *name;
	Bytes bytes;
	Error error;
	const char *condition;
};

TEST_F(MarshallsTest, MalformedInputIsRefused) {
	const BadCase cases[] = {
		{ "too short", Bytes{ 1, 0, 0 }, ERR_INVALID_DATA, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA" },
		{ "type 39 with high bits", le32(39 | (1 << 16) | (1u << 31)), ERR_INVALID_DATA, "Condition \"(header & 0xFF) >= Variant::VARIANT_MAX\" is true. Returning: ERR_INVALID_DATA" },
		{ "bool truncated", le32(1), ERR_INVALID_DATA, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA" },
		{ "int64 truncated", cat({ le32(2 | (1 << 16)), le32(0) }), ERR_INVALID_DATA, "Condition \"len < 8\" is true. Returning: ERR_INVALID_DATA" },
		{ "double truncated", cat({ le32(3 | (1 << 16)), le32(0) }), ERR_INVALID_DATA, "Condition \"(size_t)len < sizeof(double)\" is true. Returning: ERR_INVALID_DATA" },
		{ "vector2 truncated", cat({ le32(5), le32(0) }), ERR_INVALID_DATA, "Condition \"(size_t)len < sizeof(float) * 2\" is true. Returning: ERR_INVALID_DATA" },
		{ "projection truncated", cat({ le32(19 | (1 << 16)), le32(0) }), ERR_INVALID_DATA, "Condition \"(size_t)len < sizeof(double) * 16\" is true. Returning: ERR_INVALID_DATA" },
		{ "rect2i truncated", cat({ le32(8), le32(0) }), ERR_INVALID_DATA, "Condition \"len < 4 * 4\" is true. Returning: ERR_INVALID_DATA" },
		{ "string overruns", cat({ le32(4), le32(5), le32(0) }), ERR_FILE_EOF, "Condition \"strlen < 0 || strlen + pad > len\" is true. Returning: ERR_FILE_EOF" },
		{ "string negative", cat({ le32(4), le32(0xFFFFFFFCu) }), ERR_FILE_EOF, "Condition \"((int32_t)(pad)) < 0 || ((int32_t)(strlen)) < 0 || ((int32_t)(strlen)) > 0x7fffffff - ((int32_t)(pad))\" is true. Returning: ERR_FILE_EOF" },
		{ "string near max", cat({ le32(4), le32(0x7FFFFFFFu) }), ERR_FILE_EOF, "Condition \"((int32_t)(pad)) < 0 || ((int32_t)(strlen)) < 0 || ((int32_t)(strlen)) > 0x7fffffff - ((int32_t)(pad))\" is true. Returning: ERR_FILE_EOF" },
		{ "node path old format", cat({ le32(22), le32(1), le32(0), le32(0) }), ERR_INVALID_DATA, "Method/function failed. Returning: ERR_INVALID_DATA" },
		{ "node path truncated", cat({ le32(22), le32(0x80000000u), le32(0) }), ERR_INVALID_DATA, "Condition \"len < 12\" is true. Returning: ERR_INVALID_DATA" },
		{ "node path huge count", cat({ le32(22), le32(0xFFFFFFFFu), le32(0xFFFFFFFFu), le32(2) }), ERR_INVALID_DATA, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA" },
		{ "signal without id", cat({ le32(26), le32(1), Bytes{ 'x', 0, 0, 0 } }), ERR_INVALID_DATA, "Condition \"len < 8\" is true. Returning: ERR_INVALID_DATA" },
		{ "bytes overrun", cat({ le32(29), le32(5), le32(0) }), ERR_INVALID_DATA, "Condition \"count < 0 || count > len\" is true. Returning: ERR_INVALID_DATA" },
		{ "int32 count overflow", cat({ le32(30), le32(536870912) }), ERR_INVALID_DATA, "Condition \"((int32_t)(count)) < 0 || ((int32_t)(4)) <= 0 || ((int32_t)(count)) > 0x7fffffff / ((int32_t)(4))\" is true. Returning: ERR_INVALID_DATA" },
		{ "int32 overrun", cat({ le32(30), le32(536870911) }), ERR_INVALID_DATA, "Condition \"count < 0 || count * 4 > len\" is true. Returning: ERR_INVALID_DATA" },
		{ "int64 count overflow", cat({ le32(31), le32(268435456) }), ERR_INVALID_DATA, "Condition \"((int32_t)(count)) < 0 || ((int32_t)(8)) <= 0 || ((int32_t)(count)) > 0x7fffffff / ((int32_t)(8))\" is true. Returning: ERR_INVALID_DATA" },
		{ "vector3 overrun", cat({ le32(36), le32(2), le32(0) }), ERR_INVALID_DATA, "Condition \"count < 0 || count * sizeof(float) * 3 > (size_t)len\" is true. Returning: ERR_INVALID_DATA" },
		{ "vector2 f64 overflow", cat({ le32(35 | (1 << 16)), le32(134217728) }), ERR_INVALID_DATA, "Condition \"((int32_t)(count)) < 0 || ((int32_t)(sizeof(double) * 2)) <= 0 || ((int32_t)(count)) > 0x7fffffff / ((int32_t)(sizeof(double) * 2))\" is true. Returning: ERR_INVALID_DATA" },
		{ "color overrun", cat({ le32(37), le32(1), le32(0) }), ERR_INVALID_DATA, "Condition \"count < 0 || count * 4 * 4 > len\" is true. Returning: ERR_INVALID_DATA" },
		{ "container type out of range", cat({ le32(28 | (1 << 16)), le32(39), le32(0) }), ERR_INVALID_DATA, "Index bt = 39 is out of bounds (Variant::VARIANT_MAX = 39)." },
		{ "array count without elements", cat({ le32(28), le32(0xFFFFFFFFu) }), ERR_INVALID_DATA, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA" },
		{ "string array huge count", cat({ le32(34), le32(0x7FFFFFFFu), le32(0) }), ERR_INVALID_DATA, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA" },
	};
	for (const BadCase &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		Variant back = String("untouched");
		EXPECT_EQ(decode_exact(c.bytes, back), c.error);
		ASSERT_GE(capture.count(), 1u);
		EXPECT_EQ(capture.errors[0].error, c.condition);
		EXPECT_EQ((String)back, "untouched");
	}
}

TEST_F(MarshallsTest, NestedFailureIsReportedByTheContainer) {
	Bytes b = cat({ le32(28), le32(1), le32(1) });
	ErrorCapture capture;
	Variant back;
	EXPECT_EQ(decode_exact(b, back), ERR_INVALID_DATA);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.errors[1].error, "Condition \"err != OK\" is true. Returning: err");
	EXPECT_EQ(capture.errors[1].message, "Error when trying to decode Variant.");
}

TEST_F(MarshallsTest, PackedBytesCountPaddingBeyondTheBuffer) {
	Bytes b = cat({ le32(29), le32(5), Bytes{ 1, 2, 3, 4, 5 } });
	Variant back;
	int used = 0;
	ASSERT_EQ(decode_exact(b, back, &used), OK);
	EXPECT_EQ(used, 16);
	EXPECT_EQ(((PackedByteArray)back).size(), 5);
}

TEST_F(MarshallsTest, NodePathFlagAddsOneSubname) {
	Bytes b = cat({ le32(22), le32(0x80000001u), le32(0), le32(2), le32(1), Bytes{ 'a', 0, 0, 0 }, le32(1), Bytes{ 'p', 0, 0, 0 } });
	Variant back;
	int used = 0;
	ASSERT_EQ(decode_exact(b, back, &used), OK);
	EXPECT_EQ(used, (int)b.size());
	NodePath np = back;
	EXPECT_EQ(np.get_name_count(), 1);
	ASSERT_EQ(np.get_subname_count(), 1);
	EXPECT_EQ(np.get_subname(0), StringName("p"));
	EXPECT_FALSE(np.is_absolute());
}

/* Depth limits */

static Variant nest_arrays(int p_levels) {
	Variant v = int64_t(1);
	for (int i = 0; i < p_levels; i++) {
		Array a;
		a.push_back(v);
		v = a;
	}
	return v;
}

TEST_F(MarshallsTest, DepthLimit) {
	// 1024 array levels put the innermost int at depth 1024.
	Variant ok = nest_arrays(1024);
	Bytes b = encode(ok);
	Variant back;
	ASSERT_EQ(decode_exact(b, back), OK);

	Variant deep = nest_arrays(1025);
	ErrorCapture capture;
	int len = 0;
	EXPECT_EQ(encode_variant(deep, nullptr, len), ERR_OUT_OF_MEMORY);
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"p_depth > Variant::MAX_RECURSION_DEPTH\" is true. Returning: ERR_OUT_OF_MEMORY");
	EXPECT_EQ(capture.errors[0].message, "Potential infinite recursion detected. Bailing.");

	// Hand-built: 1025 array headers, then the int.
	Bytes hostile;
	for (int i = 0; i < 1025; i++) {
		hostile = cat({ hostile, le32(28), le32(1) });
	}
	hostile = cat({ hostile, le32(2), le32(1) });
	capture.clear();
	EXPECT_EQ(decode_exact(hostile, back), ERR_OUT_OF_MEMORY);
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.errors[0].message, "Variant is too deep. Bailing.");
}

/* String field helpers */

TEST(MarshallsStrings, StringFieldPadsItself) {
	uint8_t buf[16];
	memset(buf, 0xEE, sizeof(buf));
	uint8_t *cursor = buf;
	int len = 0;
	encode_string_field("hello", cursor, len);
	EXPECT_EQ(len, 12);
	EXPECT_EQ(cursor, buf + 12);
	EXPECT_EQ(decode_uint32(buf), 5u);
	EXPECT_EQ(buf[9], 0);
	EXPECT_EQ(buf[11], 0);

	const uint8_t *rd = buf;
	int remaining = 12;
	int consumed = 4;
	String out;
	ASSERT_EQ(_decode_string(rd, remaining, &consumed, out), OK);
	EXPECT_EQ(out, "hello");
	EXPECT_EQ(remaining, 0);
	EXPECT_EQ(consumed, 16);
}

} // namespace

namespace {

TEST_F(MarshallsTest, EncodedObjectAsIDExposesItsIdentifier) {
	Ref<EncodedObjectAsID> as_id;
	as_id.instantiate();
	EXPECT_EQ((int64_t)as_id->get("object_id"), 0);
	as_id->set("object_id", int64_t(1234));
	EXPECT_EQ((uint64_t)as_id->get_object_id(), 1234u);
	EXPECT_EQ((int64_t)as_id->get("object_id"), 1234);
}

} // namespace

namespace {

TEST_F(MarshallsTest, FullObjectOfNonInstantiableClassIsNotEncoded) {
	MarshallsAbstract *obj = memnew(MarshallsAbstract);
	Array wrapped({ Variant(obj) });
	{
		ErrorCapture capture;
		int len = 0;
		EXPECT_EQ(encode_variant(Variant(obj), nullptr, len, true), ERR_INVALID_PARAMETER);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"!ClassDB::can_instantiate(obj->get_class())\" is true. Returning: ERR_INVALID_PARAMETER");
	}
	{
		// Inside a container the failure passes up unchanged.
		ErrorCapture capture;
		int len = 0;
		EXPECT_EQ(encode_variant(wrapped, nullptr, len, true), ERR_INVALID_PARAMETER);
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.errors[1].error, "Condition \"err\" is true. Returning: err");
	}
	// Without full objects only the identifier travels.
	EXPECT_EQ(encode(Variant(obj)).size(), 12u);
	memdelete(obj);
}

} // namespace
