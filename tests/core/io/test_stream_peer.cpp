#include "core/io/stream_peer.h"
// First: its helpers must not see the other test helpers' overloads.
#include "tests/core/extension/test_zvextension_script_support.h"
#include "core/object/class_db.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include "test_error_capture.h"
#include "tests/core/test_overridable_virtuals_script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytes_of(const Ref<StreamPeerBuffer> &p_buf) {
	const Vector<uint8_t> data = p_buf->get_data_array();
	return std::vector<uint8_t>(data.ptr(), data.ptr() + data.size());
}

Vector<uint8_t> vec(const std::vector<uint8_t> &p_bytes) {
	Vector<uint8_t> v;
	for (uint8_t b : p_bytes) {
		v.push_back(b);
	}
	return v;
}

class StreamPeerTest : public testing::Test {
protected:
	Ref<StreamPeerBuffer> buf;

	void SetUp() override {
		if (!ClassDB::class_exists("StreamPeer")) {
			ClassDB::register_abstract_class<StreamPeer>();
		}
		if (!ClassDB::class_exists("StreamPeerBuffer")) {
			ClassDB::register_class<StreamPeerBuffer>();
		}
		if (!ClassDB::class_exists("StreamPeerExtension")) {
			ClassDB::register_class<StreamPeerExtension>();
		}
		buf.instantiate();
	}

	Ref<StreamPeerBuffer> over(const std::vector<uint8_t> &p_bytes) {
		Ref<StreamPeerBuffer> b;
		b.instantiate();
		b->set_data_array(vec(p_bytes));
		return b;
	}
};

// Every fixed width, in both byte orders; each value must read back unchanged.
TEST_F(StreamPeerTest, FixedWidthValuesFollowTheByteOrder) {
	struct Case {
		const char *name;
		std::function<void(StreamPeer *)> put;
		std::function<uint64_t(StreamPeer *)> get;
		std::vector<uint8_t> little;
	};
	const Case cases[] = {
		{ "u8", [](StreamPeer *s) { s->put_u8(0xAB); }, [](StreamPeer *s) { return (uint64_t)s->get_u8(); }, { 0xAB } },
		{ "8", [](StreamPeer *s) { s->put_8(-2); }, [](StreamPeer *s) { return (uint64_t)(int64_t)s->get_8(); }, { 0xFE } },
		{ "u16", [](StreamPeer *s) { s->put_u16(0x0102); }, [](StreamPeer *s) { return (uint64_t)s->get_u16(); }, { 0x02, 0x01 } },
		{ "16", [](StreamPeer *s) { s->put_16(-2); }, [](StreamPeer *s) { return (uint64_t)(int64_t)s->get_16(); }, { 0xFE, 0xFF } },
		{ "u32", [](StreamPeer *s) { s->put_u32(0x01020304); }, [](StreamPeer *s) { return (uint64_t)s->get_u32(); }, { 0x04, 0x03, 0x02, 0x01 } },
		{ "32", [](StreamPeer *s) { s->put_32(-2); }, [](StreamPeer *s) { return (uint64_t)(int64_t)s->get_32(); }, { 0xFE, 0xFF, 0xFF, 0xFF } },
		{ "u64", [](StreamPeer *s) { s->put_u64(0x0102030405060708ULL); }, [](StreamPeer *s) { return s->get_u64(); }, { 8, 7, 6, 5, 4, 3, 2, 1 } },
		{ "64", [](StreamPeer *s) { s->put_64(-2); }, [](StreamPeer *s) { return (uint64_t)s->get_64(); }, { 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF } },
		{ "float", [](StreamPeer *s) { s->put_float(1.0f); }, [](StreamPeer *s) { float f = s->get_float(); uint32_t u; memcpy(&u, &f, 4); return (uint64_t)u; }, { 0x00, 0x00, 0x80, 0x3F } },
		{ "double", [](StreamPeer *s) { s->put_double(-2.0); }, [](StreamPeer *s) { double d = s->get_double(); uint64_t u; memcpy(&u, &d, 8); return u; }, { 0, 0, 0, 0, 0, 0, 0x00, 0xC0 } },
	};
	for (const Case &c : cases) {
		for (bool big : { false, true }) {
			SCOPED_TRACE(std::string(c.name) + (big ? " big-endian" : " little-endian"));
			Ref<StreamPeerBuffer> b;
			b.instantiate();
			b->set_big_endian(big);
			c.put(b.ptr());
			std::vector<uint8_t> expected = c.little;
			if (big) {
				expected.assign(c.little.rbegin(), c.little.rend());
			}
			EXPECT_EQ(bytes_of(b), expected);

			// Reading back gives the value written, whatever the order.
			Ref<StreamPeerBuffer> ref;
			ref.instantiate();
			c.put(ref.ptr());
			ref->seek(0);
			b->seek(0);
			EXPECT_EQ(c.get(b.ptr()), c.get(ref.ptr()));
			EXPECT_EQ(b->get_available_bytes(), 0);
		}
	}
}

TEST_F(StreamPeerTest, SignedAndUnsignedReadsOfTheSameBytes) {
	Ref<StreamPeerBuffer> b = over({ 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF });
	EXPECT_EQ(b->get_32(), -1);
	EXPECT_EQ(b->get_u32(), 4294967295u);
	b->seek(0);
	EXPECT_EQ(b->get_16(), -1);
	EXPECT_EQ(b->get_u16(), 65535);
	EXPECT_EQ(b->get_8(), -1);
	EXPECT_EQ(b->get_u8(), 255);
}

TEST_F(StreamPeerTest, HalfFloatsAreWrittenTruncatedAndReadExactly) {
	struct Case {
		float value;
		uint16_t bits;
	};
	const Case writes[] = {
		{ 1.0f, 0x3C00 },
		{ -2.0f, 0xC000 },
		{ 65504.0f, 0x7BFF },
		{ 65535.0f, 0x7BFF }, // truncated, not rounded up to infinity
		{ 70000.0f, 0x7C00 },
		{ -70000.0f, 0xFC00 },
		{ INFINITY, 0x7C00 },
		{ -0.00001f, 0x0000 }, // below the normal range: zero, sign dropped
		{ 0.0f, 0x0000 },
		{ 1.0009765625f, 0x3C01 },
	};
	for (const Case &c : writes) {
		SCOPED_TRACE(c.value);
		Ref<StreamPeerBuffer> b;
		b.instantiate();
		b->put_half(c.value);
		EXPECT_EQ(bytes_of(b), (std::vector<uint8_t>{ (uint8_t)(c.bits & 0xFF), (uint8_t)(c.bits >> 8) }));
	}

	Ref<StreamPeerBuffer> nan;
	nan.instantiate();
	nan->put_half(-NAN);
	EXPECT_EQ(bytes_of(nan), (std::vector<uint8_t>{ 0xFF, 0xFF }));

	const Case reads[] = {
		{ std::ldexp(1.0f, -24), 0x0001 },
		{ std::ldexp(1.0f, -15), 0x0200 },
		{ std::ldexp(1023.0f, -24), 0x03FF },
		{ 1.0f, 0x3C00 },
		{ 65504.0f, 0x7BFF },
		{ INFINITY, 0x7C00 },
		{ -INFINITY, 0xFC00 },
	};
	for (const Case &c : reads) {
		SCOPED_TRACE(c.bits);
		Ref<StreamPeerBuffer> b = over({ (uint8_t)(c.bits & 0xFF), (uint8_t)(c.bits >> 8) });
		EXPECT_EQ(b->get_half(), c.value);
	}

	Ref<StreamPeerBuffer> neg_zero = over({ 0x00, 0x80 });
	const float z = neg_zero->get_half();
	EXPECT_EQ(z, 0.0f);
	EXPECT_TRUE(std::signbit(z));

	// NaN keeps its payload at the top of the mantissa.
	Ref<StreamPeerBuffer> payload = over({ 0x01, 0x7E });
	const float n = payload->get_half();
	uint32_t nbits;
	memcpy(&nbits, &n, 4);
	EXPECT_EQ(nbits, 0x7FC02000u);
}

TEST_F(StreamPeerTest, StringsCarryAByteCountPrefix) {
	const String text = String::utf8("c\xC3\xA9llo");

	buf->put_string(text);
	EXPECT_EQ(bytes_of(buf), (std::vector<uint8_t>{ 5, 0, 0, 0, 'c', 0x20, 'l', 'l', 'o' }));

	Ref<StreamPeerBuffer> utf;
	utf.instantiate();
	utf->put_utf8_string(text);
	EXPECT_EQ(bytes_of(utf), (std::vector<uint8_t>{ 6, 0, 0, 0, 'c', 0xC3, 0xA9, 'l', 'l', 'o' }));
	utf->seek(0);
	EXPECT_TRUE(utf->get_utf8_string() == text);

	buf->seek(0);
	EXPECT_TRUE(buf->get_string() == String("c llo"));

	// Big-endian prefixes too.
	Ref<StreamPeerBuffer> be;
	be.instantiate();
	be->set_big_endian(true);
	be->put_utf8_string("ab");
	EXPECT_EQ(bytes_of(be), (std::vector<uint8_t>{ 0, 0, 0, 2, 'a', 'b' }));
}

TEST_F(StreamPeerTest, GetStringStopsAtTheFirstZeroAndReadsBytesAsLatin1) {
	Ref<StreamPeerBuffer> b = over({ 0x61, 0x62, 0x00, 0x63, 0x64 });
	EXPECT_TRUE(b->get_string(5) == String("ab"));
	EXPECT_EQ(b->get_position(), 5);

	Ref<StreamPeerBuffer> latin = over({ 0xE9, 0x41 });
	const String s = latin->get_string(2);
	ASSERT_EQ(s.length(), 2);
	EXPECT_EQ((uint32_t)s[0], 0xE9u);
}

TEST_F(StreamPeerTest, BadStringCountsGiveEmptyTextsAndReports) {
	struct Case {
		const char *name;
		std::vector<uint8_t> bytes;
		bool utf8;
		const char *error;
	};
	const Case cases[] = {
		{ "negative prefix", { 0xFF, 0xFF, 0xFF, 0xFF, 'a' }, false, "Condition \"p_bytes < 0\" is true. Returning: String()" },
		{ "negative prefix utf8", { 0xFE, 0xFF, 0xFF, 0xFF }, true, "Condition \"p_bytes < 0\" is true. Returning: String()" },
		{ "short data", { 10, 0, 0, 0, 'a', 'b' }, false, "Condition \"err != OK\" is true. Returning: String()" },
		{ "short data utf8", { 10, 0, 0, 0, 'a' }, true, "Condition \"err != OK\" is true. Returning: String()" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Ref<StreamPeerBuffer> b = over(c.bytes);
		ErrorCapture errors;
		const String s = c.utf8 ? b->get_utf8_string() : b->get_string();
		EXPECT_TRUE(s.is_empty());
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.last().error, c.error);
	}
}

TEST_F(StreamPeerTest, VariantsRoundTripWithTheirLengthFirst) {
	Dictionary d;
	d["key"] = 42;
	Array a;
	a.push_back("text");
	a.push_back(2.5);
	d["list"] = a;

	buf->put_var(d);
	const std::vector<uint8_t> raw = bytes_of(buf);
	ASSERT_GE(raw.size(), 4u);
	const uint32_t len = raw[0] | (raw[1] << 8) | (raw[2] << 16) | ((uint32_t)raw[3] << 24);
	EXPECT_EQ(len + 4, raw.size());

	buf->seek(0);
	const Variant back = buf->get_var();
	EXPECT_TRUE(back == Variant(d));
	EXPECT_EQ(buf->get_available_bytes(), 0);
}

TEST_F(StreamPeerTest, BadVariantsGiveNil) {
	struct Case {
		const char *name;
		std::vector<uint8_t> bytes;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ "negative length", { 0xFF, 0xFF, 0xFF, 0xFF }, "Condition \"err != OK\" is true. Returning: Variant()", "" },
		{ "truncated", { 8, 0, 0, 0, 2, 0 }, "Condition \"err != OK\" is true. Returning: Variant()", "" },
		{ "garbage", { 4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F }, "Condition \"err != OK\" is true. Returning: Variant()", "Error when trying to decode Variant." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Ref<StreamPeerBuffer> b = over(c.bytes);
		ErrorCapture errors;
		EXPECT_EQ(b->get_var().get_type(), Variant::NIL);
		ASSERT_FALSE(errors.empty());
		EXPECT_EQ(errors.last().error, c.error);
		EXPECT_EQ(errors.last().message, c.message);
	}
}

TEST_F(StreamPeerTest, ShortReadsConsumeWhatWasThere) {
	Ref<StreamPeerBuffer> b = over({ 1, 2, 3 });
	EXPECT_EQ(b->get_u32(), 0x030201u); // the missing byte reads as zero
	EXPECT_EQ(b->get_position(), 3);
	EXPECT_EQ(b->get_u8(), 0);

	uint8_t out[4] = {};
	int got = -1;
	b->seek(1);
	EXPECT_EQ(b->get_partial_data(out, 4, got), OK);
	EXPECT_EQ(got, 2);
	EXPECT_EQ(b->get_partial_data(out, 4, got), OK);
	EXPECT_EQ(got, 0);
	b->seek(0);
	EXPECT_EQ(b->get_data(out, 4), ERR_INVALID_PARAMETER);
	EXPECT_EQ(b->get_position(), 3);
}

TEST_F(StreamPeerTest, ScriptFormsOfThePrimitives) {
	Ref<StreamPeerBuffer> b = over({ 1, 2, 3 });

	Array r = b->call("get_data", 4);
	ASSERT_EQ(r.size(), 2);
	EXPECT_EQ((int)r[0], ERR_INVALID_PARAMETER);
	EXPECT_EQ(Vector<uint8_t>(r[1]).size(), 4);

	b->seek(0);
	r = b->call("get_partial_data", 10);
	EXPECT_EQ((int)r[0], OK);
	EXPECT_EQ(Vector<uint8_t>(r[1]), vec({ 1, 2, 3 }));

	for (int bad : { -1, -100 }) {
		r = b->call("get_data", bad);
		EXPECT_EQ((int)r[0], ERR_OUT_OF_MEMORY);
		EXPECT_TRUE(Vector<uint8_t>(r[1]).is_empty());
		r = b->call("get_partial_data", bad);
		EXPECT_EQ((int)r[0], ERR_OUT_OF_MEMORY);
	}

	Ref<StreamPeerBuffer> w;
	w.instantiate();
	EXPECT_EQ((int)w->call("put_data", Vector<uint8_t>()), OK);
	EXPECT_EQ(w->get_size(), 0);
	r = w->call("put_partial_data", Vector<uint8_t>());
	EXPECT_EQ((int)r[0], OK);
	EXPECT_EQ((int)r[1], 0);
	r = w->call("put_partial_data", vec({ 9, 8 }));
	EXPECT_EQ((int)r[0], OK);
	EXPECT_EQ((int)r[1], 2);
	EXPECT_EQ((int)w->call("put_data", vec({ 7 })), OK);
	EXPECT_EQ(bytes_of(w), (std::vector<uint8_t>{ 9, 8, 7 }));

	// The property and the typed script methods reach the same state.
	w->set("big_endian", true);
	EXPECT_TRUE(w->is_big_endian_enabled());
	w->call("put_u16", 0x0102);
	EXPECT_EQ(bytes_of(w), (std::vector<uint8_t>{ 9, 8, 7, 1, 2 }));
	w->call("seek", 3);
	EXPECT_EQ((int)w->call("get_u16"), 0x0102);
}

TEST_F(StreamPeerTest, SeekStaysWithinTheData) {
	Ref<StreamPeerBuffer> b = over({ 1, 2, 3, 4 });
	b->seek(4);
	EXPECT_EQ(b->get_position(), 4);

	struct Case {
		int pos;
		const char *error;
	};
	const Case refused[] = {
		{ 5, "Condition \"p_pos > data.size()\" is true." },
		{ -1, "Condition \"p_pos < 0\" is true." },
	};
	for (const Case &c : refused) {
		ErrorCapture errors;
		b->seek(c.pos);
		EXPECT_EQ(b->get_position(), 4);
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.last().error, c.error);
	}
}

TEST_F(StreamPeerTest, ResizeLeavesThePositionAndWritesGrowFromIt) {
	Ref<StreamPeerBuffer> b = over(std::vector<uint8_t>(12, 0xAA));
	b->seek(10);
	b->resize(0);
	EXPECT_EQ(b->get_available_bytes(), -10);
	const uint8_t two[2] = { 5, 6 };
	EXPECT_EQ(b->put_data(two, 2), OK);
	EXPECT_EQ(b->get_size(), 12);
	EXPECT_EQ(b->get_position(), 12);
	const std::vector<uint8_t> data = bytes_of(b);
	EXPECT_EQ(data[10], 5);
	EXPECT_EQ(data[11], 6);

	// Reads past the end give nothing rather than reading outside the data.
	b->resize(4);
	uint8_t out[4];
	int got = -1;
	EXPECT_EQ(b->get_partial_data(out, 4, got), OK);
	EXPECT_EQ(got, 0);
}

TEST_F(StreamPeerTest, DuplicateAndClear) {
	buf->set_big_endian(true);
	buf->put_u32(0x01020304);
	buf->put_u8(5);
	ASSERT_EQ(buf->get_position(), 5);

	Ref<StreamPeerBuffer> copy = buf->duplicate();
	EXPECT_FALSE(copy->is_big_endian_enabled());
	EXPECT_EQ(copy->get_position(), 0);
	EXPECT_EQ(bytes_of(copy), bytes_of(buf));

	copy->put_u8(0xEE);
	EXPECT_EQ(bytes_of(buf)[0], 1);
	buf->seek(1);
	buf->put_u8(0xDD);
	EXPECT_EQ(bytes_of(copy)[1], 2);

	buf->clear();
	EXPECT_EQ(buf->get_size(), 0);
	EXPECT_EQ(buf->get_position(), 0);
	EXPECT_TRUE(buf->is_big_endian_enabled());
}

TEST_F(StreamPeerTest, PutDataIgnoresEmptyWrites) {
	EXPECT_EQ(buf->put_data(nullptr, 4), OK);
	const uint8_t one = 1;
	EXPECT_EQ(buf->put_data(&one, 0), OK);
	EXPECT_EQ(buf->put_data(&one, -3), OK);
	EXPECT_EQ(buf->get_size(), 0);
	int sent = -1;
	EXPECT_EQ(buf->put_partial_data(&one, 1, sent), OK);
	EXPECT_EQ(sent, 1);
}

// Without a script or an extension, each primitive falls back and says so once.
TEST_F(StreamPeerTest, ExtensionWithoutOverridesFallsBack) {
	Ref<StreamPeerExtension> ext;
	ext.instantiate();
	uint8_t data[4] = {};
	int n = 0;

	ErrorCapture errors;
	for (int i = 0; i < 2; i++) {
		EXPECT_EQ(ext->get_data(data, 4), FAILED);
		EXPECT_EQ(ext->get_partial_data(data, 4, n), FAILED);
		EXPECT_EQ(ext->put_data(data, 4), FAILED);
		EXPECT_EQ(ext->put_partial_data(data, 4, n), FAILED);
		EXPECT_EQ(ext->get_available_bytes(), 0);
	}
	// The typed layer runs through the same fallbacks.
	EXPECT_EQ(ext->get_u32(), 0u);

	std::vector<std::string> seen;
	for (const CapturedError &e : errors.errors) {
		seen.push_back(e.error);
	}
	const std::vector<std::string> expected = {
		"StreamPeerExtension::_get_data is unimplemented!",
		"StreamPeerExtension::_get_partial_data is unimplemented!",
		"StreamPeerExtension::_put_data is unimplemented!",
		"StreamPeerExtension::_put_partial_data is unimplemented!",
		"Required virtual method StreamPeerExtension::_get_available_bytes must be overridden before calling.",
	};
	EXPECT_EQ(seen, expected);
	EXPECT_EQ(errors.errors[0].type, ERR_HANDLER_WARNING);
	EXPECT_EQ(errors.errors[4].type, ERR_HANDLER_ERROR);
}

// A script supplies the primitives: it gets addresses as integers and writes through them.
TEST_F(StreamPeerTest, ExtensionForwardsToItsScript) {
	ov_test::register_script_classes();
	Ref<ov_test::OvScript> script = ov_test::OvScript::make("RefCounted");
	std::vector<uint8_t> written;
	script->ret("_get_available_bytes", 0, 7);
	script->def("_get_partial_data", 3, [](Object *, const Variant **p_args, int) {
		uint8_t *dst = (uint8_t *)(intptr_t)p_args[0]->operator int64_t();
		int32_t *received = (int32_t *)(intptr_t)p_args[2]->operator int64_t();
		const int n = MIN((int)p_args[1]->operator int64_t(), 3);
		for (int i = 0; i < n; i++) {
			dst[i] = (uint8_t)(0xA0 + i);
		}
		*received = n;
		return Variant(OK);
	});
	script->def("_get_data", 3, [](Object *, const Variant **p_args, int) {
		uint8_t *dst = (uint8_t *)(intptr_t)p_args[0]->operator int64_t();
		const int n = (int)p_args[1]->operator int64_t();
		for (int i = 0; i < n; i++) {
			dst[i] = 0x11;
		}
		return Variant(OK);
	});
	script->def("_put_data", 3, [&written](Object *, const Variant **p_args, int) {
		const uint8_t *src = (const uint8_t *)(intptr_t)p_args[0]->operator int64_t();
		written.insert(written.end(), src, src + (int)p_args[1]->operator int64_t());
		return Variant(ERR_BUSY);
	});

	Ref<StreamPeerExtension> ext;
	ext.instantiate();
	ext->set_script(script);

	EXPECT_EQ(ext->get_available_bytes(), 7);
	uint8_t buf[8] = {};
	int got = -1;
	EXPECT_EQ(ext->get_partial_data(buf, 8, got), OK);
	EXPECT_EQ(got, 3);
	EXPECT_EQ(buf[2], 0xA2);

	// The typed layer goes through the same overridables; the script's result is returned as is.
	EXPECT_EQ(ext->get_u32(), 0x11111111u);
	ext->put_u16(0x0102);
	EXPECT_EQ(written, (std::vector<uint8_t>{ 0x02, 0x01 }));
	const uint8_t one = 9;
	EXPECT_EQ(ext->put_data(&one, 1), ERR_BUSY);
	// What the script does not implement still falls back.
	int sent = 0;
	EXPECT_EQ(ext->put_partial_data(&one, 1, sent), FAILED);
}

/* Streams from a native extension */

std::vector<uint8_t> ext_stream_written;

class StreamPeerExtensionLibraryTest : public zvscript_test::ScriptExtensionFixture {
protected:
	zvscript_test::FakeClass *ext = nullptr;

	void SetUp() override {
		ScriptExtensionFixture::SetUp();
		ClassDB::register_abstract_class<StreamPeer>();
		ClassDB::register_class<StreamPeerExtension>();
		ext = &new_class("TestExtStream", "StreamPeerExtension");
		register_class(*ext);
		ext_stream_written.clear();
	}
};

TEST_F(StreamPeerExtensionLibraryTest, PrimitivesReachTheLibraryWithNativeAddresses) {
	using namespace zvscript_test;
	ext->impls["_get_available_bytes"] = [](void *, const void *const *, void *r_ret) { ret_int(r_ret, 5); };
	ext->impls["_get_partial_data"] = [](void *, const void *const *p_args, void *r_ret) {
		uint8_t *dst = arg<uint8_t *>(p_args, 0);
		const int n = MIN(int(arg_int(p_args, 1)), 3);
		for (int i = 0; i < n; i++) {
			dst[i] = uint8_t(0xB0 + i);
		}
		*arg<int32_t *>(p_args, 2) = n;
		ret_int(r_ret, OK);
	};
	ext->impls["_put_data"] = [](void *, const void *const *p_args, void *r_ret) {
		const uint8_t *src = arg<const uint8_t *>(p_args, 0);
		ext_stream_written.insert(ext_stream_written.end(), src, src + arg_int(p_args, 1));
		*arg<int32_t *>(p_args, 2) = 99; // Ignored by put_data.
		ret_int(r_ret, ERR_BUSY);
	};
	Ref<StreamPeerExtension> stream(Object::cast_to<StreamPeerExtension>(ClassDB::instantiate(ext->name)));
	ASSERT_TRUE(stream.is_valid());

	ErrorCapture capture;
	EXPECT_EQ(stream->get_available_bytes(), 5);
	uint8_t buf[8] = {};
	int got = -1;
	EXPECT_EQ(stream->get_partial_data(buf, 8, got), OK);
	EXPECT_EQ(got, 3);
	EXPECT_EQ(buf[0], 0xB0);
	EXPECT_EQ(buf[2], 0xB2);
	EXPECT_EQ(buf[3], 0);
	const uint8_t bytes[2] = { 1, 2 };
	EXPECT_EQ(stream->put_data(bytes, 2), ERR_BUSY);
	EXPECT_EQ(ext_stream_written, (std::vector<uint8_t>{ 1, 2 }));
	EXPECT_TRUE(capture.empty());
	// What the library does not implement still falls back.
	int sent = -1;
	EXPECT_EQ(stream->put_partial_data(bytes, 2, sent), FAILED);

	// One lookup per name and object, with the hash of the declared signature.
	const PropertyInfo error_info(Variant::INT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM, "Error");
	const PropertyInfo i(Variant::INT, String());
	MethodInfo data("x");
	data.return_info = error_info;
	data.args = { i, i, i };
	MethodInfo available("_get_available_bytes");
	available.return_info = i;
	available.flags = METHOD_FLAG_CONST;
	std::map<std::string, int> counts;
	for (const auto &l : ext->lookups) {
		counts[l.first]++;
		EXPECT_EQ(l.second, (l.first == "_get_available_bytes" ? available : data).get_compatibility_hash()) << l.first;
	}
	EXPECT_EQ(counts, (std::map<std::string, int>{ { "_get_available_bytes", 1 }, { "_get_partial_data", 1 }, { "_put_data", 1 }, { "_put_partial_data", 1 } }));
}

} // namespace
