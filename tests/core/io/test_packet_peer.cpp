#include "core/io/marshalls.h"
// First: its helpers must not see the other test helpers' overloads.
#include "tests/core/extension/test_zvextension_script_support.h"
#include "core/io/packet_peer.h"
#include "core/io/stream_peer.h"
#include "core/object/class_db.h"
#include "core/variant/array.h"

#include "test_error_capture.h"
#include "tests/core/test_overridable_virtuals_script.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// One direction of a byte pipe: writes append, reads take from the front, at
// most `trickle` bytes per partial read when set.
class PipeStream : public StreamPeer {
public:
	std::deque<uint8_t> in;
	std::vector<uint8_t> out;
	int trickle = 0;
	Error read_error = OK;

	void feed(const std::vector<uint8_t> &p_bytes) { in.insert(in.end(), p_bytes.begin(), p_bytes.end()); }

	Error put_data(const uint8_t *p_data, int p_bytes) override {
		out.insert(out.end(), p_data, p_data + p_bytes);
		return OK;
	}
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override {
		r_sent = p_bytes;
		return put_data(p_data, p_bytes);
	}
	Error get_data(uint8_t *p_buffer, int p_bytes) override {
		int got = 0;
		get_partial_data(p_buffer, p_bytes, got);
		return got == p_bytes ? OK : ERR_UNAVAILABLE;
	}
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override {
		if (read_error != OK) {
			return read_error;
		}
		int n = MIN(p_bytes, (int)in.size());
		if (trickle > 0) {
			n = MIN(n, trickle);
		}
		for (int i = 0; i < n; i++) {
			p_buffer[i] = in.front();
			in.pop_front();
		}
		r_received = n;
		return OK;
	}
	int get_available_bytes() const override { return (int)in.size(); }
};

// Records what is sent; hands out queued packets.
class RecordingPeer : public PacketPeer {
public:
	std::vector<std::vector<uint8_t>> sent;
	std::deque<std::vector<uint8_t>> queued;
	std::vector<uint8_t> current;

	int get_available_packet_count() const override { return (int)queued.size(); }
	Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override {
		if (queued.empty()) {
			return ERR_UNAVAILABLE;
		}
		current = queued.front();
		queued.pop_front();
		*r_buffer = current.data();
		r_buffer_size = (int)current.size();
		return OK;
	}
	Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override {
		sent.emplace_back(p_buffer, p_buffer + p_buffer_size);
		return OK;
	}
	int get_max_packet_size() const override { return 1 << 20; }
};

std::vector<uint8_t> frame(const std::vector<uint8_t> &p_payload) {
	const uint32_t n = (uint32_t)p_payload.size();
	std::vector<uint8_t> f = { (uint8_t)n, (uint8_t)(n >> 8), (uint8_t)(n >> 16), (uint8_t)(n >> 24) };
	f.insert(f.end(), p_payload.begin(), p_payload.end());
	return f;
}

std::vector<uint8_t> take(PacketPeer *p_peer, Error &r_err) {
	const uint8_t *data = nullptr;
	int size = -1;
	r_err = p_peer->get_packet(&data, size);
	if (r_err != OK) {
		return {};
	}
	return std::vector<uint8_t>(data, data + size);
}

class PacketPeerTest : public testing::Test {
protected:
	Ref<PacketPeerStream> pps;
	Ref<PipeStream> pipe;

	void SetUp() override {
		if (!ClassDB::class_exists("StreamPeer")) {
			ClassDB::register_abstract_class<StreamPeer>();
		}
		if (!ClassDB::class_exists("PacketPeer")) {
			ClassDB::register_abstract_class<PacketPeer>();
		}
		if (!ClassDB::class_exists("PacketPeerStream")) {
			ClassDB::register_class<PacketPeerStream>();
		}
		if (!ClassDB::class_exists("PacketPeerExtension")) {
			ClassDB::register_class<PacketPeerExtension>();
		}
		pps.instantiate();
		pipe.instantiate();
		pps->set_stream_peer(pipe);
	}
};

TEST_F(PacketPeerTest, StreamFramesPacketsWithALittleEndianLength) {
	const uint8_t payload[3] = { 7, 8, 9 };
	ASSERT_EQ(pps->put_packet(payload, 3), OK);
	EXPECT_EQ(pipe->out, (std::vector<uint8_t>{ 3, 0, 0, 0, 7, 8, 9 }));

	// An empty packet sends nothing.
	EXPECT_EQ(pps->put_packet(payload, 0), OK);
	EXPECT_EQ(pipe->out.size(), 7u);
}

TEST_F(PacketPeerTest, FramesArrivingTogetherAreCountedAndReturnedInOrder) {
	std::vector<uint8_t> both = frame({ 1, 2 });
	const std::vector<uint8_t> second = frame({ 3, 4, 5 });
	both.insert(both.end(), second.begin(), second.end());
	pipe->feed(both);

	EXPECT_EQ(pps->get_available_packet_count(), 2);
	Error err;
	EXPECT_EQ(take(pps.ptr(), err), (std::vector<uint8_t>{ 1, 2 }));
	EXPECT_EQ(err, OK);
	EXPECT_EQ(take(pps.ptr(), err), (std::vector<uint8_t>{ 3, 4, 5 }));
	EXPECT_EQ(pps->get_available_packet_count(), 0);
}

TEST_F(PacketPeerTest, IncompleteFramesWaitUntouched) {
	const std::vector<uint8_t> full = frame({ 10, 11, 12, 13 });
	pipe->feed(std::vector<uint8_t>(full.begin(), full.begin() + 6));

	EXPECT_EQ(pps->get_available_packet_count(), 0);
	{
		ErrorCapture errors;
		Error err;
		take(pps.ptr(), err);
		EXPECT_EQ(err, ERR_UNAVAILABLE);
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.last().error, "Condition \"remaining < (int)len\" is true. Returning: ERR_UNAVAILABLE");
	}

	pipe->feed(std::vector<uint8_t>(full.begin() + 6, full.end()));
	EXPECT_EQ(pps->get_available_packet_count(), 1);
	Error err;
	EXPECT_EQ(take(pps.ptr(), err), (std::vector<uint8_t>{ 10, 11, 12, 13 }));

	// Only part of a prefix.
	pipe->feed({ 1, 0 });
	ErrorCapture errors;
	take(pps.ptr(), err);
	EXPECT_EQ(err, ERR_UNAVAILABLE);
	EXPECT_EQ(errors.last().error, "Condition \"remaining < 4\" is true. Returning: ERR_UNAVAILABLE");
}

TEST_F(PacketPeerTest, ZeroLengthFrameIsAnEmptyPacket) {
	std::vector<uint8_t> bytes = frame({});
	const std::vector<uint8_t> next = frame({ 42 });
	bytes.insert(bytes.end(), next.begin(), next.end());
	pipe->feed(bytes);

	Error err;
	EXPECT_TRUE(take(pps.ptr(), err).empty());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(take(pps.ptr(), err), (std::vector<uint8_t>{ 42 }));
}

TEST_F(PacketPeerTest, HugeLengthPrefixIsNeverComplete) {
	for (uint32_t len : { 0x80000000u, 0xFFFFFFFFu, 0x7FFFFFFFu }) {
		SCOPED_TRACE(len);
		Ref<PipeStream> p;
		p.instantiate();
		pps->set_stream_peer(p);
		p->feed({ (uint8_t)len, (uint8_t)(len >> 8), (uint8_t)(len >> 16), (uint8_t)(len >> 24), 1, 2, 3, 4 });
		EXPECT_EQ(pps->get_available_packet_count(), 0);
		ErrorCapture errors;
		Error err;
		take(pps.ptr(), err);
		EXPECT_EQ(err, ERR_UNAVAILABLE);
	}
}

TEST_F(PacketPeerTest, TrickledBytesAssembleIntoFrames) {
	pipe->trickle = 3;
	std::vector<uint8_t> bytes;
	for (int i = 0; i < 5; i++) {
		const std::vector<uint8_t> f = frame(std::vector<uint8_t>(i * 7, (uint8_t)i));
		bytes.insert(bytes.end(), f.begin(), f.end());
	}
	pipe->feed(bytes);

	std::vector<std::vector<uint8_t>> got;
	for (int polls = 0; polls < 200 && got.size() < 5; polls++) {
		if (pps->get_available_packet_count() > 0) {
			Error err;
			got.push_back(take(pps.ptr(), err));
			ASSERT_EQ(err, OK);
		}
	}
	ASSERT_EQ(got.size(), 5u);
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(got[i], std::vector<uint8_t>(i * 7, (uint8_t)i));
	}
}

TEST_F(PacketPeerTest, PacketSizeLimitsFollowTheBuffers) {
	EXPECT_EQ(pps->get_max_packet_size(), 65536);
	EXPECT_EQ(pps->get_input_buffer_max_size(), 65532);
	EXPECT_EQ(pps->get_output_buffer_max_size(), 65532);

	std::vector<uint8_t> big(65533, 1);
	EXPECT_EQ(pps->put_packet(big.data(), 65532), OK);
	EXPECT_EQ(pipe->out.size(), 65536u);

	struct Case {
		int size;
		const char *error;
	};
	const Case refused[] = {
		{ 65533, "Condition \"p_buffer_size + 4 > output_buffer.size()\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ 0x7FFFFFFF, "Condition \"p_buffer_size + 4 > output_buffer.size()\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ -1, "Condition \"p_buffer_size < 0\" is true. Returning: ERR_INVALID_PARAMETER" },
	};
	for (const Case &c : refused) {
		SCOPED_TRACE(c.size);
		ErrorCapture errors;
		EXPECT_EQ(pps->put_packet(big.data(), c.size), ERR_INVALID_PARAMETER);
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.last().error, c.error);
	}
	EXPECT_EQ(pipe->out.size(), 65536u);
}

TEST_F(PacketPeerTest, BufferSizesArePowersOfTwoPlusThePrefix) {
	pps->set_input_buffer_max_size(100);
	EXPECT_EQ(pps->get_input_buffer_max_size(), 124);
	pps->set_output_buffer_max_size(100);
	EXPECT_EQ(pps->get_output_buffer_max_size(), 124);
	EXPECT_EQ(pps->get_max_packet_size(), 128);

	// The smaller input side still takes whole frames that fit.
	pipe->feed(frame(std::vector<uint8_t>(120, 3)));
	Error err;
	EXPECT_EQ(take(pps.ptr(), err).size(), 120u);

	{
		ErrorCapture errors;
		pps->set_input_buffer_max_size(-1);
		EXPECT_EQ(errors.last().message, "Max size of input buffer size cannot be smaller than 0.");
		EXPECT_EQ(pps->get_input_buffer_max_size(), 124);
	}

	// Unread bytes block resizing.
	pipe->feed({ 9, 0, 0, 0, 1 });
	pps->get_available_packet_count();
	ErrorCapture errors;
	pps->set_input_buffer_max_size(1000);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition \"ring_buffer.data_left()\" is true.");
	EXPECT_EQ(errors.last().message, "Buffer in use, resizing would cause loss of data.");
	EXPECT_EQ(pps->get_input_buffer_max_size(), 124);
}

TEST_F(PacketPeerTest, ReplacingTheStreamDropsUnreadBytes) {
	pipe->feed(frame({ 1 }));
	EXPECT_EQ(pps->get_available_packet_count(), 1);

	pps->set_stream_peer(pipe); // the same stream keeps them
	EXPECT_EQ(pps->get_available_packet_count(), 1);

	Ref<PipeStream> other;
	other.instantiate();
	pps->set_stream_peer(other);
	EXPECT_EQ(pps->get_available_packet_count(), 0);
	EXPECT_TRUE(pps->get_stream_peer() == other);
}

TEST_F(PacketPeerTest, NoStreamIsUnconfigured) {
	Ref<PacketPeerStream> bare;
	bare.instantiate();
	const uint8_t b = 1;
	ErrorCapture errors;
	EXPECT_EQ(bare->put_packet(&b, 1), ERR_UNCONFIGURED);
	Error err;
	take(bare.ptr(), err);
	EXPECT_EQ(err, ERR_UNCONFIGURED);
	EXPECT_EQ(bare->get_available_packet_count(), 0);
	ASSERT_EQ(errors.count(), 3u);
	for (const CapturedError &e : errors.errors) {
		EXPECT_EQ(e.error, "Condition \"peer.is_null()\" is true. Returning: ERR_UNCONFIGURED");
	}
}

TEST_F(PacketPeerTest, StreamReadErrorsStopSending) {
	pipe->read_error = ERR_CONNECTION_ERROR;
	const uint8_t b = 1;
	EXPECT_EQ(pps->put_packet(&b, 1), ERR_CONNECTION_ERROR);
	EXPECT_TRUE(pipe->out.empty());
}

TEST_F(PacketPeerTest, VariantsTravelAsOnePacketEach) {
	Ref<PacketPeerStream> receiver;
	receiver.instantiate();
	Ref<PipeStream> wire;
	wire.instantiate();
	receiver->set_stream_peer(wire);

	Array a;
	a.push_back("hello");
	a.push_back(3);
	ASSERT_EQ(pps->put_var(a), OK);
	ASSERT_EQ(pps->put_var(Variant(1.5)), OK);
	wire->feed(pipe->out);

	Variant v;
	EXPECT_EQ(receiver->get_var(v), OK);
	EXPECT_TRUE(v == Variant(a));
	EXPECT_EQ(receiver->get_var(v), OK);
	EXPECT_TRUE(v == Variant(1.5));
	EXPECT_EQ(receiver->get_var(v), ERR_UNAVAILABLE);
}

TEST_F(PacketPeerTest, EncodeBufferLimit) {
	RecordingPeer *rec = memnew(RecordingPeer);
	Ref<PacketPeer> peer(rec);
	EXPECT_EQ(peer->get_encode_buffer_max_size(), 8 * 1024 * 1024);

	struct Case {
		int request;
		int stored;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ 1025, 2048, nullptr, nullptr },
		{ 1024, 1024, nullptr, nullptr },
		{ 256 * 1024 * 1024, 256 * 1024 * 1024, nullptr, nullptr },
		{ 1000, 256 * 1024 * 1024, "Condition \"p_max_size < 1024\" is true.", "Max encode buffer must be at least 1024 bytes" },
		{ 256 * 1024 * 1024 + 1, 256 * 1024 * 1024, "Condition \"p_max_size > 256 * 1024 * 1024\" is true.", "Max encode buffer cannot exceed 256 MiB" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.request);
		ErrorCapture errors;
		peer->set_encode_buffer_max_size(c.request);
		EXPECT_EQ(peer->get_encode_buffer_max_size(), c.stored);
		if (c.error) {
			ASSERT_EQ(errors.count(), 1u);
			EXPECT_EQ(errors.last().error, c.error);
			EXPECT_EQ(errors.last().message, c.message);
		} else {
			EXPECT_TRUE(errors.empty());
		}
	}

	peer->set_encode_buffer_max_size(2048);
	// A byte array encodes as type, length and the bytes padded to four.
	Vector<uint8_t> exact;
	exact.resize(2040);
	int len = 0;
	encode_variant(exact, nullptr, len);
	ASSERT_EQ(len, 2048);
	EXPECT_EQ(peer->put_var(exact), OK);
	ASSERT_EQ(rec->sent.size(), 1u);
	EXPECT_EQ(rec->sent[0].size(), 2048u);

	Vector<uint8_t> over;
	over.resize(2041);
	ErrorCapture errors;
	EXPECT_EQ(peer->put_var(over), ERR_OUT_OF_MEMORY);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition \"len > encode_buffer_max_size\" is true. Returning: ERR_OUT_OF_MEMORY");
	EXPECT_EQ(errors.last().message, "Failed to encode variant, encode size is bigger then encode_buffer_max_size. Consider raising it via 'set_encode_buffer_max_size'.");
	EXPECT_EQ(rec->sent.size(), 1u);
}

TEST_F(PacketPeerTest, ScriptReadsRecordTheLastError) {
	RecordingPeer *rec = memnew(RecordingPeer);
	Ref<PacketPeer> peer(rec);

	EXPECT_TRUE(Vector<uint8_t>(peer->call("get_packet")).is_empty());
	EXPECT_EQ((int)peer->call("get_packet_error"), ERR_UNAVAILABLE);

	rec->queued.push_back({ 5, 6 });
	Vector<uint8_t> got = peer->call("get_packet");
	EXPECT_EQ(got.size(), 2);
	EXPECT_EQ((int)peer->call("get_packet_error"), OK);

	// An empty array is not sent at all.
	EXPECT_EQ((int)peer->call("put_packet", Vector<uint8_t>()), OK);
	EXPECT_TRUE(rec->sent.empty());

	ErrorCapture errors;
	EXPECT_EQ(peer->call("get_var").get_type(), Variant::NIL);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition \"err != OK\" is true. Returning: Variant()");

	// A stream peer without a complete frame reports unavailable.
	pipe->feed({ 8, 0 });
	EXPECT_TRUE(Vector<uint8_t>(pps->call("get_packet")).is_empty());
	EXPECT_EQ((int)pps->call("get_packet_error"), ERR_UNAVAILABLE);
}

TEST_F(PacketPeerTest, GarbagePacketsDoNotDecode) {
	RecordingPeer *rec = memnew(RecordingPeer);
	Ref<PacketPeer> peer(rec);
	rec->queued.push_back({ 0xFF, 0xFF, 0xFF, 0x7F });
	rec->queued.push_back({});
	Variant v;
	EXPECT_NE(peer->get_var(v), OK);
	EXPECT_NE(peer->get_var(v), OK);
}

TEST_F(PacketPeerTest, ExtensionWithoutOverridesFallsBack) {
	Ref<PacketPeerExtension> ext;
	ext.instantiate();
	const uint8_t *data = nullptr;
	int size = 0;
	const uint8_t b = 1;

	ErrorCapture errors;
	for (int i = 0; i < 2; i++) {
		EXPECT_EQ(ext->get_packet(&data, size), FAILED);
		EXPECT_EQ(ext->put_packet(&b, 1), FAILED);
		EXPECT_EQ(ext->get_available_packet_count(), 0);
		EXPECT_EQ(ext->get_max_packet_size(), 0);
	}
	std::vector<std::string> seen;
	for (const CapturedError &e : errors.errors) {
		seen.push_back(e.error);
	}
	const std::vector<std::string> expected = {
		"PacketPeerExtension::_get_packet_native is unimplemented!",
		"PacketPeerExtension::_put_packet_native is unimplemented!",
		"Required virtual method PacketPeerExtension::_get_available_packet_count must be overridden before calling.",
		"Required virtual method PacketPeerExtension::_get_max_packet_size must be overridden before calling.",
	};
	EXPECT_EQ(seen, expected);
}

TEST_F(PacketPeerTest, ExtensionForwardsToItsScript) {
	ov_test::register_script_classes();
	Ref<ov_test::OvScript> script = ov_test::OvScript::make("RefCounted");
	static const uint8_t packet[3] = { 4, 5, 6 };
	std::vector<uint8_t> sent;
	script->ret("_get_available_packet_count", 0, 2);
	script->ret("_get_max_packet_size", 0, 1400);
	script->def("_get_packet", 2, [](Object *, const Variant **p_args, int) {
		*(const uint8_t **)(intptr_t)p_args[0]->operator int64_t() = packet;
		*(int32_t *)(intptr_t)p_args[1]->operator int64_t() = 3;
		return Variant(OK);
	});
	script->def("_put_packet", 2, [&sent](Object *, const Variant **p_args, int) {
		const uint8_t *src = (const uint8_t *)(intptr_t)p_args[0]->operator int64_t();
		sent.assign(src, src + (int)p_args[1]->operator int64_t());
		return Variant(OK);
	});

	Ref<PacketPeerExtension> ext;
	ext.instantiate();
	ext->set_script(script);
	EXPECT_EQ(ext->get_available_packet_count(), 2);
	EXPECT_EQ(ext->get_max_packet_size(), 1400);
	Error err;
	EXPECT_EQ(take(ext.ptr(), err), (std::vector<uint8_t>{ 4, 5, 6 }));
	EXPECT_EQ(err, OK);
	ASSERT_EQ(ext->put_var(Variant(7)), OK);
	Variant back;
	ASSERT_EQ(decode_variant(back, sent.data(), (int)sent.size()), OK);
	EXPECT_EQ((int)back, 7);
}

/* Packet peers from a native extension */

std::vector<uint8_t> ext_packet_sent;

class PacketPeerExtensionLibraryTest : public zvscript_test::ScriptExtensionFixture {
protected:
	zvscript_test::FakeClass *ext = nullptr;

	void SetUp() override {
		ScriptExtensionFixture::SetUp();
		ClassDB::register_abstract_class<PacketPeer>();
		ClassDB::register_class<PacketPeerExtension>();
		ext = &new_class("TestExtPacketPeer", "PacketPeerExtension");
		register_class(*ext);
		ext_packet_sent.clear();
	}
};

TEST_F(PacketPeerExtensionLibraryTest, PacketsTravelThroughTheLibrarysAddresses) {
	using namespace zvscript_test;
	static const uint8_t packet[4] = { 9, 8, 7, 6 };
	ext->impls["_get_available_packet_count"] = [](void *, const void *const *, void *r_ret) { ret_int(r_ret, 1); };
	ext->impls["_get_packet"] = [](void *, const void *const *p_args, void *r_ret) {
		*arg<const uint8_t **>(p_args, 0) = packet;
		*arg<int32_t *>(p_args, 1) = 4;
		ret_int(r_ret, OK);
	};
	ext->impls["_put_packet"] = [](void *, const void *const *p_args, void *r_ret) {
		const uint8_t *src = arg<const uint8_t *>(p_args, 0);
		ext_packet_sent.assign(src, src + arg_int(p_args, 1));
		ret_int(r_ret, ERR_BUSY);
	};
	Ref<PacketPeerExtension> peer(Object::cast_to<PacketPeerExtension>(ClassDB::instantiate(ext->name)));
	ASSERT_TRUE(peer.is_valid());

	EXPECT_EQ(peer->get_available_packet_count(), 1);
	Vector<uint8_t> got;
	EXPECT_EQ(peer->get_packet_bytes(got), OK);
	ASSERT_EQ(got.size(), 4);
	EXPECT_EQ(got[0], 9);
	EXPECT_EQ(got[3], 6);
	Vector<uint8_t> out;
	out.push_back(1);
	out.push_back(2);
	out.push_back(3);
	EXPECT_EQ(peer->put_packet_bytes(out), ERR_BUSY); // The library's Error comes back as is.
	EXPECT_EQ(ext_packet_sent, (std::vector<uint8_t>{ 1, 2, 3 }));

	// Required and missing in the library: reported as such, 0 returned.
	ErrorCapture capture;
	EXPECT_EQ(peer->get_max_packet_size(), 0);
	EXPECT_LE(capture.count(), 1u); // Once per process.
	for (const CapturedError &e : capture.errors) {
		EXPECT_EQ(e.error, "Required virtual method TestExtPacketPeer::_get_max_packet_size must be overridden before calling.");
	}

	const PropertyInfo error_info(Variant::INT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM, "Error");
	const PropertyInfo i(Variant::INT, String());
	MethodInfo two_args("x");
	two_args.return_info = error_info;
	two_args.args = { i, i };
	MethodInfo count("x");
	count.return_info = i;
	count.flags = METHOD_FLAG_CONST;
	for (const auto &l : ext->lookups) {
		const bool is_count = l.first == "_get_available_packet_count" || l.first == "_get_max_packet_size";
		EXPECT_EQ(l.second, (is_count ? count : two_args).get_compatibility_hash()) << l.first;
	}
	EXPECT_EQ(ext->lookups.size(), 4u);
}

} // namespace
