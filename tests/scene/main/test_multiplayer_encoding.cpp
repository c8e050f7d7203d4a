#include "core/object/class_db.h"
#include "scene/main/multiplayer_api.h"
#include "scene_test_common.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint8_t> encode(const Variant &p_value) {
	int len = 0;
	EXPECT_EQ(MultiplayerAPI::encode_and_compress_variant(p_value, nullptr, len, false), OK);
	std::vector<uint8_t> out(len);
	int written = 0;
	EXPECT_EQ(MultiplayerAPI::encode_and_compress_variant(p_value, out.data(), written, false), OK);
	EXPECT_EQ(written, len);
	return out;
}

} // namespace

TEST(MultiplayerEncoding, SmallValuesUseTheShortForms) {
	struct Case {
		Variant value;
		std::vector<uint8_t> bytes;
	};
	const Case cases[] = {
		{ true, { 0x81 } },
		{ false, { 0x01 } },
		{ 5, { 0x02, 0x05 } },
		{ 127, { 0x02, 0x7F } },
		{ -200, { 0x42, 0x38, 0xFF } },
		{ 128, { 0x42, 0x80, 0x00 } },
		{ -32768, { 0x42, 0x00, 0x80 } },
		{ 32768, { 0x82, 0x00, 0x80, 0x00, 0x00 } },
		{ int64_t(1) << 31, { 0xC2, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00 } },
	};
	for (const Case &c : cases) {
		const std::vector<uint8_t> bytes = encode(c.value);
		EXPECT_EQ(bytes, c.bytes) << String(c.value).utf8().get_data();
		Variant back;
		int len = 0;
		ASSERT_EQ(MultiplayerAPI::decode_and_decompress_variant(back, bytes.data(), bytes.size(), &len, false), OK);
		EXPECT_EQ(back, c.value);
		EXPECT_EQ(len, int(bytes.size()));
	}
	// Other types keep their binary form, whose first byte is the type.
	const std::vector<uint8_t> text = encode(String("hi"));
	ASSERT_FALSE(text.empty());
	EXPECT_EQ(text[0], uint8_t(Variant::STRING));
	Variant back;
	ASSERT_EQ(MultiplayerAPI::decode_and_decompress_variant(back, text.data(), text.size(), nullptr, false), OK);
	EXPECT_EQ(back, Variant(String("hi")));
}

TEST(MultiplayerEncoding, ShortOrBadInputIsRefused) {
	struct Case {
		std::vector<uint8_t> bytes;
		const char *condition;
	};
	const Case cases[] = {
		{ { 0x42, 0x01 }, "len < 2" },
		{ { 0x02 }, "len < 1" },
		{ { 0x82, 0, 0 }, "len < 4" },
		{ { 0xC2, 0, 0, 0 }, "len < 8" },
		{ { 0x27 }, "type >= Variant::VARIANT_MAX" },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		Variant v;
		EXPECT_EQ(MultiplayerAPI::decode_and_decompress_variant(v, c.bytes.data(), c.bytes.size(), nullptr, false), ERR_INVALID_DATA);
		EXPECT_TRUE(capture.has(c.condition)) << c.condition;
	}
	// Bit 6 means nothing to a bool.
	for (uint8_t first : { uint8_t(0x41), uint8_t(0xC1) }) {
		Variant v;
		ASSERT_EQ(MultiplayerAPI::decode_and_decompress_variant(v, &first, 1, nullptr, false), OK);
		EXPECT_EQ(v, Variant(bool(first & 0x80)));
	}
}

TEST(MultiplayerEncoding, ArgumentLists) {
	PackedByteArray raw;
	raw.push_back(9);
	raw.push_back(8);
	const Variant raw_value = raw;
	const Variant *one[] = { &raw_value };
	int len = 0;
	bool is_raw = false;
	uint8_t buffer[64] = {};
	ASSERT_EQ(MultiplayerAPI::encode_and_compress_variants(one, 1, buffer, len, &is_raw), OK);
	EXPECT_TRUE(is_raw);
	EXPECT_EQ(len, 2);
	EXPECT_EQ(buffer[0], 9);
	ASSERT_EQ(MultiplayerAPI::encode_and_compress_variants(one, 1, nullptr, len, nullptr), OK);
	EXPECT_GT(len, 2); // Without the raw pointer it is a normal value.

	const Variant a = 1;
	const Variant b = true;
	const Variant *two[] = { &a, &b };
	ASSERT_EQ(MultiplayerAPI::encode_and_compress_variants(two, 2, buffer, len), OK);
	EXPECT_EQ(len, 3);
	Vector<Variant> values;
	values.resize(2);
	int read = 0;
	ASSERT_EQ(MultiplayerAPI::decode_and_decompress_variants(values, buffer, len, read), OK);
	EXPECT_EQ(values[0], a);
	EXPECT_EQ(values[1], b);

	ErrorCapture capture;
	values.resize(3);
	EXPECT_EQ(MultiplayerAPI::decode_and_decompress_variants(values, buffer, len, read), ERR_INVALID_DATA);
	EXPECT_TRUE(capture.has("Invalid packet received. Size too small."));
}

TEST_F(SceneTest, ScriptablePeerFallbacksAndIds) {
	Ref<MultiplayerPeerExtension> peer;
	peer.instantiate();
	{
		ErrorCapture capture;
		EXPECT_EQ(peer->get_unique_id(), 0);
		EXPECT_EQ(peer->get_unique_id(), 0);
		EXPECT_TRUE(capture.has("_get_unique_id must be overridden before calling."));
	}
	ErrorCapture capture;
	peer->set_refuse_new_connections(true); // Optional: the base class stores it.
	EXPECT_TRUE(peer->is_refusing_new_connections());
	peer->set_transfer_mode(MultiplayerPeer::TRANSFER_MODE_UNRELIABLE); // Required: nothing stored.
	EXPECT_EQ(peer->get_transfer_mode(), MultiplayerPeer::TRANSFER_MODE_UNRELIABLE);
	const uint8_t byte = 1;
	EXPECT_EQ(peer->put_packet(&byte, 1), FAILED);
	EXPECT_EQ(peer->put_packet(&byte, 1), FAILED);
	const uint8_t *out = nullptr;
	int size = 0;
	EXPECT_EQ(peer->get_packet(&out, size), FAILED);
	for (int i = 0; i < 1000; i++) {
		const uint32_t id = peer->generate_unique_id();
		ASSERT_GE(id, 2u);
		ASSERT_LE(id, 2147483647u);
	}
	Ref<MultiplayerAPI> api = MultiplayerAPI::create_default_interface();
	EXPECT_EQ(api->get_unique_id(), 1);
	EXPECT_TRUE(api->is_server());
	EXPECT_FALSE(api->has_multiplayer_peer());
}
