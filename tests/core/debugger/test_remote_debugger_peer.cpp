#include "core/debugger/remote_debugger_peer.h"

#include "core/config/project_settings.h"
#include "core/io/marshalls.h"
#include "test_debugger_common.h"
#include "test_error_capture.h"

#include <deque>

namespace {

// Bytes in both directions, held in memory. `rx_budget` limits what one read may take,
// so packets can arrive in pieces; `tx_budget` does the same for writes.
struct Pipe {
	std::deque<uint8_t> to_game;
	std::vector<uint8_t> from_game;
	bool connected = true;
	int rx_budget = 1 << 30;
	int tx_budget = 1 << 30;
};

class PipeLink : public RemoteDebuggerStreamLink {
public:
	Pipe *pipe;
	explicit PipeLink(Pipe *p_pipe) :
			pipe(p_pipe) {}

	void poll() override {}
	bool is_connected() override { return pipe->connected; }
	bool can_read() override { return !pipe->to_game.empty(); }
	bool can_write() override { return pipe->tx_budget > 0; }
	int get_available_bytes() override { return MIN((int)pipe->to_game.size(), pipe->rx_budget); }
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override {
		r_sent = MIN(p_bytes, pipe->tx_budget);
		pipe->from_game.insert(pipe->from_game.end(), p_data, p_data + r_sent);
		pipe->tx_budget -= r_sent;
		return OK;
	}
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override {
		r_received = MIN(MIN(p_bytes, (int)pipe->to_game.size()), pipe->rx_budget);
		for (int i = 0; i < r_received; i++) {
			p_buffer[i] = pipe->to_game.front();
			pipe->to_game.pop_front();
		}
		pipe->rx_budget -= r_received;
		return OK;
	}
	void disconnect() override { pipe->connected = false; }
};

std::vector<uint8_t> encode(const Variant &p_value) {
	int len = 0;
	EXPECT_EQ(encode_variant(p_value, nullptr, len, false), OK);
	std::vector<uint8_t> out(len + 4);
	encode_uint32(len, out.data());
	encode_variant(p_value, out.data() + 4, len, false);
	return out;
}

std::vector<uint8_t> length_only(uint32_t p_len) {
	std::vector<uint8_t> out(4);
	encode_uint32(p_len, out.data());
	return out;
}

// A payload Array whose encoding is exactly p_size bytes (p_size >= 16, a multiple of 4).
Array payload_of_size(int p_size) {
	PackedByteArray bytes;
	bytes.resize(p_size - 16);
	Array a;
	a.push_back(bytes);
	int len = 0;
	encode_variant(a, nullptr, len, false);
	EXPECT_EQ(len, p_size);
	return a;
}

class RemoteDebuggerPeerTest : public DebuggerFixture {
protected:
	Pipe pipe;
	Ref<RemoteDebuggerPeerTCP> peer;

	void SetUp() override {
		DebuggerFixture::SetUp();
		peer = Ref<RemoteDebuggerPeerTCP>(memnew(RemoteDebuggerPeerTCP(memnew(PipeLink(&pipe)), false)));
	}
	void TearDown() override {
		peer.unref();
		DebuggerFixture::TearDown();
	}

	void feed(const std::vector<uint8_t> &p_bytes) {
		pipe.to_game.insert(pipe.to_game.end(), p_bytes.begin(), p_bytes.end());
	}

	// Decodes every whole packet the game wrote.
	std::vector<Variant> written() {
		std::vector<Variant> out;
		size_t pos = 0;
		while (pos + 4 <= pipe.from_game.size()) {
			const uint32_t len = decode_uint32(&pipe.from_game[pos]);
			EXPECT_LE(pos + 4 + len, pipe.from_game.size());
			Variant v;
			EXPECT_EQ(decode_variant(v, &pipe.from_game[pos + 4], len, nullptr, false), OK);
			out.push_back(v);
			pos += 4 + len;
		}
		return out;
	}
};

TEST_F(RemoteDebuggerPeerTest, MessagesTravelFramedBothWays) {
	EXPECT_TRUE(peer->is_peer_connected());
	EXPECT_EQ(peer->get_max_message_size(), 8388608);
	EXPECT_TRUE(peer->supports_blocking());
	ASSERT_EQ(peer->put_message(arr("output", 1, arr("hi"))), OK);
	ASSERT_EQ(peer->put_message(arr("debug_exit", 1, Array())), OK);
	feed(encode(arr("step", 1, Array())));
	peer->network_pass();

	const std::vector<Variant> out = written();
	ASSERT_EQ(out.size(), 2u);
	EXPECT_EQ(Array(out[0]), arr("output", 1, arr("hi")));
	EXPECT_EQ(Array(out[1]), arr("debug_exit", 1, Array()));
	// The length prefix is little-endian.
	const std::vector<uint8_t> first = encode(arr("output", 1, arr("hi")));
	EXPECT_TRUE(std::equal(first.begin(), first.end(), pipe.from_game.begin()));

	ASSERT_TRUE(peer->has_message());
	EXPECT_EQ(peer->get_message(), arr("step", 1, Array()));
	EXPECT_FALSE(peer->has_message());
}

TEST_F(RemoteDebuggerPeerTest, PacketsArriveAndLeaveInPieces) {
	// The bytes arrive one per pass; the socket takes one byte per pass.
	std::deque<uint8_t> arriving;
	for (uint8_t b : encode(arr("evaluate", 1, arr("a + b", 0)))) {
		arriving.push_back(b);
	}
	peer->put_message(arr("stack_dump", 1, arr(0)));
	int passes = 0;
	while (!peer->has_message() && passes < 1000) {
		if (!arriving.empty()) {
			pipe.to_game.push_back(arriving.front());
			arriving.pop_front();
		}
		pipe.tx_budget = 1;
		peer->network_pass();
		passes++;
	}
	ASSERT_TRUE(peer->has_message());
	EXPECT_GT(passes, 10);
	EXPECT_EQ(peer->get_message(), arr("evaluate", 1, arr("a + b", 0)));
	pipe.tx_budget = 1 << 30;
	peer->network_pass();
	const std::vector<Variant> out = written();
	ASSERT_EQ(out.size(), 1u);
	EXPECT_EQ(Array(out[0]), arr("stack_dump", 1, arr(0)));
}

TEST_F(RemoteDebuggerPeerTest, BadIncomingPacketsAreDroppedAndReadingGoesOn) {
	struct Case {
		std::vector<uint8_t> bytes;
		const char *condition;
		const char *message;
	};
	std::vector<uint8_t> garbage = length_only(4);
	garbage.insert(garbage.end(), { 0xff, 0xff, 0xff, 0x7f }); // Not a Variant type.
	const Case cases[] = {
		{ length_only(0), "Condition \"read != in_pos || err != OK\" is true. Continuing.", "" },
		{ garbage, "Condition \"read != in_pos || err != OK\" is true. Continuing.", "" },
		{ encode(Dictionary()), "Condition \"var.get_type() != Variant::ARRAY\" is true. Continuing.", "Malformed packet received, not an Array." },
		{ length_only(8388613), "Condition \"read != 4 || err != OK || size > (uint32_t)in_buf.size()\" is true. Continuing.", "" },
	};
	for (const Case &c : cases) {
		feed(c.bytes);
		feed(encode(arr("next", 1, Array())));
		ErrorCapture errors;
		peer->network_pass();
		// The decoder may report first; the peer's own report comes last.
		ASSERT_GE(errors.count(), 1u) << c.condition;
		EXPECT_EQ(errors.last().error, c.condition);
		EXPECT_EQ(errors.last().message, c.message);
		ASSERT_TRUE(peer->has_message()) << c.condition;
		EXPECT_EQ(peer->get_message(), arr("next", 1, Array()));
		EXPECT_FALSE(peer->has_message());
	}
}

TEST_F(RemoteDebuggerPeerTest, LargestIncomingLengthIsAccepted) {
	ErrorCapture errors;
	feed(length_only(8388612));
	feed(std::vector<uint8_t>(100, 0));
	peer->network_pass();
	// The length was taken: the packet waits for the rest of its bytes.
	EXPECT_TRUE(errors.empty());
	EXPECT_TRUE(pipe.to_game.empty());
	EXPECT_FALSE(peer->has_message());
}

TEST_F(RemoteDebuggerPeerTest, OutgoingSizeLimit) {
	const Array fits = arr("big", 1, payload_of_size(8388604 - 28)); // The envelope adds 28 bytes.
	int len = 0;
	encode_variant(fits, nullptr, len, false);
	ASSERT_EQ(len, 8388604);
	const Array too_big = arr("big", 1, payload_of_size(8388604 - 28 + 4));

	peer->put_message(too_big);
	peer->put_message(fits);
	peer->put_message(arr("after", 1, Array()));
	ErrorCapture errors;
	peer->network_pass();
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition \"err != OK || size > out_buf.size() - 4\" is true. Continuing.");
	const std::vector<Variant> out = written();
	ASSERT_EQ(out.size(), 2u);
	EXPECT_EQ(S(Array(out[0])[0]), "big");
	EXPECT_EQ(Array(out[1]), arr("after", 1, Array()));
}

TEST_F(RemoteDebuggerPeerTest, QueuesAreBoundedBySetting) {
	ProjectSettings *settings = memnew(ProjectSettings);
	settings->set_setting("network/limits/debugger/max_queued_messages", 128);
	Pipe small_pipe;
	Ref<RemoteDebuggerPeerTCP> small = Ref<RemoteDebuggerPeerTCP>(memnew(RemoteDebuggerPeerTCP(memnew(PipeLink(&small_pipe)), false)));
	memdelete(settings);

	for (int i = 0; i < 128; i++) {
		ASSERT_EQ(small->put_message(arr("m", 1, Array())), OK);
	}
	EXPECT_EQ(small->put_message(arr("m", 1, Array())), ERR_OUT_OF_MEMORY);

	for (int i = 0; i < 200; i++) {
		const std::vector<uint8_t> packet = encode(arr("in", 1, arr(i)));
		small_pipe.to_game.insert(small_pipe.to_game.end(), packet.begin(), packet.end());
	}
	small->network_pass();
	int received = 0;
	while (small->has_message()) {
		small->get_message();
		received++;
	}
	// Reading stops once more than the limit wait; the rest stays in the stream.
	EXPECT_EQ(received, 129);
	EXPECT_FALSE(small_pipe.to_game.empty());
}

TEST_F(RemoteDebuggerPeerTest, EmptyQueueAndLostConnection) {
	ErrorCapture errors;
	EXPECT_TRUE(peer->get_message().is_empty());
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Parameter \"E\" is null.");
	EXPECT_EQ(errors.last().message, "No remote debugger messages in queue.");

	feed(encode(arr("kept", 1, Array())));
	peer->network_pass();
	pipe.connected = false;
	peer->put_message(arr("never", 1, Array()));
	peer->network_pass();
	EXPECT_FALSE(peer->is_peer_connected());
	// Messages received before the loss stay readable.
	EXPECT_EQ(peer->get_message(), arr("kept", 1, Array()));
	EXPECT_TRUE(written().empty());
}

TEST_F(RemoteDebuggerPeerTest, CreateRefusesOtherSchemes) {
	ErrorCapture errors;
	EXPECT_EQ(RemoteDebuggerPeerTCP::create("ws://127.0.0.1:6007"), nullptr);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition \"!p_uri.begins_with(\"tcp://\")\" is true. Returning: nullptr");
}

TEST_F(RemoteDebuggerPeerTest, NetworkThreadMovesMessages) {
	Pipe threaded;
	feed(encode(arr("x", 1, Array())));
	threaded.to_game = pipe.to_game;
	Ref<RemoteDebuggerPeerTCP> live = Ref<RemoteDebuggerPeerTCP>(memnew(RemoteDebuggerPeerTCP(memnew(PipeLink(&threaded)), true)));
	for (int i = 0; i < 5000 && !live->has_message(); i++) {
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	EXPECT_TRUE(live->has_message());
	live->close();
	EXPECT_FALSE(live->is_peer_connected());
}

} // namespace
