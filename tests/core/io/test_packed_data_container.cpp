#include "core/io/packed_data_container.h"
#include "core/object/class_db.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void register_classes() {
	static bool done = false;
	if (!done) {
		done = true;
		ClassDB::register_class<Resource>();
		ClassDB::register_class<PackedDataContainer>();
		ClassDB::register_abstract_class<PackedDataContainerRef>();
	}
}

class PackedDataTest : public ::testing::Test {
protected:
	Ref<PackedDataContainer> pdc;

	void SetUp() override {
		register_classes();
		pdc.instantiate();
	}

	std::vector<uint8_t> bytes() const {
		const Vector<uint8_t> d = pdc->get("__data__");
		return std::vector<uint8_t>(d.ptr(), d.ptr() + d.size());
	}

	static uint32_t word(const std::vector<uint8_t> &p_b, size_t p_at) {
		return uint32_t(p_b[p_at]) | (uint32_t(p_b[p_at + 1]) << 8) | (uint32_t(p_b[p_at + 2]) << 16) | (uint32_t(p_b[p_at + 3]) << 24);
	}

	// Runs the script loop protocol over a container or reference.
	// Stops after p_limit items: a hostile count would otherwise run for billions.
	static std::vector<Variant> iterate(Object *p_obj, size_t p_limit = 1000) {
		std::vector<Variant> items;
		Array state;
		state.push_back(Variant());
		if (!bool(p_obj->call("_iter_init", state))) {
			return items;
		}
		while (items.size() < p_limit) {
			items.push_back(p_obj->call("_iter_get", state[0]));
			if (!bool(p_obj->call("_iter_next", state))) {
				break;
			}
		}
		return items;
	}
};

TEST_F(PackedDataTest, ExactBytesOfSmallContainers) {
	const struct {
		Variant value;
		std::vector<uint8_t> expected;
	} cases[] = {
		{ Array(), { 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0 } },
		{ Dictionary(), { 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0 } },
		{ Array({ 1 }), { 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0x0C, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0 } },
	};
	for (const auto &c : cases) {
		ASSERT_EQ(pdc->pack(c.value), OK);
		EXPECT_EQ(bytes(), c.expected);
	}
}

TEST_F(PackedDataTest, EqualStringsAreStoredOnce) {
	ASSERT_EQ(pdc->pack(Array({ "same", "same", StringName("same") })), OK);
	const std::vector<uint8_t> b = bytes();
	EXPECT_EQ(word(b, 8), word(b, 12));
	EXPECT_NE(word(b, 8), word(b, 16)); // Names are not shared.
	EXPECT_EQ(String(pdc->get_keyed(1)), "same");
}

TEST_F(PackedDataTest, NestedAccessIndexingAndIteration) {
	Dictionary inner;
	inner["x"] = 1.5;
	inner[Vector2i(1, 2)] = "vec";
	Array data;
	data.push_back(10);
	data.push_back(inner);
	data.push_back(Array({ "a", "b" }));
	data.push_back(Callable()); // No record type of its own.
	ASSERT_EQ(pdc->pack(data), OK);
	EXPECT_EQ(pdc->size(), 4);

	bool valid = false;
	EXPECT_EQ(int(pdc->get_keyed(0, &valid)), 10);
	EXPECT_TRUE(valid);
	Ref<PackedDataContainerRef> dict_ref = pdc->get_keyed(1);
	ASSERT_TRUE(dict_ref.is_valid());
	EXPECT_EQ(dict_ref->size(), 2);
	EXPECT_EQ(double(dict_ref->get_keyed("x", &valid)), 1.5);
	EXPECT_TRUE(valid);
	EXPECT_EQ(String(dict_ref->get_keyed(Vector2i(1, 2))), "vec");
	EXPECT_EQ(dict_ref->get_keyed("missing", &valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);

	Ref<PackedDataContainerRef> arr_ref = pdc->get_keyed(2);
	ASSERT_TRUE(arr_ref.is_valid());
	std::vector<Variant> items = iterate(arr_ref.ptr());
	ASSERT_EQ(items.size(), 2u);
	EXPECT_EQ(String(items[1]), "b");

	items = iterate(pdc.ptr());
	ASSERT_EQ(items.size(), 4u);
	EXPECT_EQ(int(items[0]), 10);

	// Keys that do not fit the array: wrong type, the count itself, negative.
	for (const Variant &key : { Variant("0"), Variant(4), Variant(-1) }) {
		EXPECT_EQ(arr_ref->get_keyed(key, &valid).get_type(), Variant::NIL);
		EXPECT_FALSE(valid);
	}
	// On the container, a failed lookup falls back to properties.
	EXPECT_EQ(pdc->get_keyed(99, &valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);

	// The engine's own keyed access (what scripts index with) reaches the same lookups.
	const Variant as_value = pdc;
	EXPECT_EQ(int(as_value.get_keyed(0, valid)), 10);
	EXPECT_TRUE(valid);
	const Variant inner_value = as_value.get_keyed(1, valid);
	EXPECT_EQ(String(inner_value.get_keyed(Vector2i(1, 2), valid)), "vec");
	EXPECT_TRUE(valid);
	inner_value.get_keyed("missing", valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(PackedByteArray(as_value.get_keyed("__data__", valid)), PackedByteArray(pdc->get("__data__")));
	EXPECT_TRUE(valid);
}

TEST_F(PackedDataTest, DictionaryIteratesKeysInHashOrder) {
	Dictionary d;
	for (int i = 0; i < 20; i++) {
		d[vformat("key%d", i)] = i;
	}
	ASSERT_EQ(pdc->pack(d), OK);
	const std::vector<Variant> keys = iterate(pdc.ptr());
	ASSERT_EQ(keys.size(), 20u);
	for (size_t i = 0; i < keys.size(); i++) {
		if (i > 0) {
			EXPECT_LE(keys[i - 1].hash(), keys[i].hash());
		}
		bool valid = false;
		EXPECT_EQ(pdc->get_keyed(keys[i], &valid), d[keys[i]]);
		EXPECT_TRUE(valid);
	}
}

TEST_F(PackedDataTest, LookupWalksARunOfEqualHashes) {
	// Rewrite the stored hashes of a packed dictionary so that every entry carries the
	// hash of "c": a lookup of "c" must compare keys along the whole run.
	Dictionary d;
	d["a"] = 1;
	d["b"] = 2;
	d["c"] = 3;
	ASSERT_EQ(pdc->pack(d), OK);
	Vector<uint8_t> raw = pdc->get("__data__");
	const uint32_t h = Variant("c").hash();
	for (int i = 0; i < 3; i++) {
		uint8_t *w = raw.ptrw() + 8 + 12 * i;
		w[0] = uint8_t(h);
		w[1] = uint8_t(h >> 8);
		w[2] = uint8_t(h >> 16);
		w[3] = uint8_t(h >> 24);
	}
	pdc->set("__data__", raw);
	bool valid = false;
	EXPECT_EQ(int(pdc->get_keyed("c", &valid)), 3);
	EXPECT_TRUE(valid);
	// "a" now has no entry with its own hash.
	pdc->get_keyed("a", &valid);
	EXPECT_FALSE(valid);
}

TEST_F(PackedDataTest, ObjectsAndRidsBecomeNil) {
	Ref<Resource> res;
	res.instantiate();
	ASSERT_EQ(pdc->pack(Array({ res, RID::from_uint64(5) })), OK);
	EXPECT_EQ(pdc->get_keyed(0).get_type(), Variant::NIL);
	EXPECT_EQ(pdc->get_keyed(1).get_type(), Variant::NIL);
}

TEST_F(PackedDataTest, RefusedInputKeepsTheBuffer) {
	ASSERT_EQ(pdc->pack(Array({ 1 })), OK);
	const std::vector<uint8_t> before = bytes();
	ErrorCapture capture;
	EXPECT_EQ(pdc->pack(5), ERR_INVALID_DATA);
	EXPECT_EQ(capture.last().message, "PackedDataContainer can pack only Array and Dictionary type.");
	EXPECT_EQ(bytes(), before);

	// An array holding itself cannot be packed.
	Array self;
	self.push_back(self);
	EXPECT_EQ(pdc->pack(self), ERR_INVALID_DATA);
	EXPECT_EQ(bytes(), before);
	self.clear();
}

TEST_F(PackedDataTest, EmptyAndHostileBuffers) {
	ErrorCapture capture;
	EXPECT_EQ(pdc->size(), 0);
	EXPECT_EQ(capture.last().error, "Condition \"p_ofs + (uint64_t)4 > (uint32_t)data.size()\" is true. Returning: 0");
	bool valid = false;
	EXPECT_EQ(pdc->get_keyed(0, &valid).get_type(), Variant::NIL);
	EXPECT_TRUE(valid);

	// Counts and offsets that point outside the buffer, and a bad value record.
	const std::vector<std::vector<uint8_t>> buffers = {
		{ 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F },
		{ 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0xF0, 0xFF, 0, 0 },
		{ 0xFF, 0xFF, 0xFF, 0xFF, 9, 0, 0, 0, 0, 0, 0, 0 },
		{ 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0x0C, 0, 0, 0, 0x55, 0, 0, 0 },
		{ 0xFE, 0xFF, 0xFF },
	};
	for (const std::vector<uint8_t> &b : buffers) {
		Vector<uint8_t> v;
		for (uint8_t x : b) {
			v.push_back(x);
		}
		pdc->set("__data__", v);
		for (int i = -1; i < 3; i++) {
			pdc->get_keyed(i);
		}
		pdc->get_keyed("k");
		iterate(pdc.ptr());
	}
}

TEST_F(PackedDataTest, DataPropertyIsStoredAndInternal) {
	PropertyInfo info;
	ASSERT_TRUE(ClassDB::get_property_info("PackedDataContainer", "__data__", &info));
	EXPECT_EQ(info.type, Variant::PACKED_BYTE_ARRAY);
	EXPECT_EQ(info.usage, 10u);
	EXPECT_FALSE(ClassDB::can_instantiate("PackedDataContainerRef"));
	EXPECT_TRUE(ClassDB::can_instantiate("PackedDataContainer"));
}

} // namespace
