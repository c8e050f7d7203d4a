#include "core/debugger/engine_debugger.h"
#include "core/debugger/remote_debugger.h"
#include "core/debugger/remote_debugger_peer.h"
#include "core/debugger/script_debugger.h"
#include "core/io/ip.h"
#include "core/io/net_socket.h"
#include "core/io/stream_peer_tcp.h"
#include "core/io/tcp_server.h"
#include "core/object/class_db.h"
#include "core/os/thread.h"
#include "drivers/unix/ip_unix.h"
#include "drivers/unix/net_socket_unix.h"
#include "platform/linux/os_linux.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

std::string S(const String &p_s) {
	return p_s.utf8().get_data();
}

// Polls a condition for at most five seconds.
bool eventually(const std::function<bool()> &p_cond) {
	for (int i = 0; i < 5000; i++) {
		if (p_cond()) {
			return true;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return p_cond();
}

// A front end on loopback: it listens, accepts the game and exchanges framed messages.
class RemoteDebuggerTCPTest : public testing::Test {
protected:
	static OS_Linux *os;
	static IP *ip;
	Ref<TCPServer> server;
	Ref<StreamPeerTCP> front;
	int port = 0;

	static void SetUpTestSuite() {
		if (!OS::get_singleton()) {
			os = new OS_Linux;
		}
		NetSocketUnix::make_default();
		IP_Unix::make_default();
		if (!ClassDB::class_exists("StreamPeerTCP")) {
			ClassDB::register_abstract_class<StreamPeer>();
			ClassDB::register_class<StreamPeerTCP>();
		}
		if (!IP::get_singleton()) {
			ip = IP::create();
		}
	}
	static void TearDownTestSuite() {
		if (ip) {
			memdelete(ip);
			ip = nullptr;
		}
		IP_Unix::cleanup();
		NetSocketUnix::cleanup();
		delete os;
		os = nullptr;
	}

	void SetUp() override {
		Thread::adopt_main_thread();
		EngineDebugger::deinitialize();
		server.instantiate();
		ASSERT_EQ(server->listen(0, IPAddress("127.0.0.1")), OK);
		port = server->get_local_port();
		ASSERT_GT(port, 0);
	}
	void TearDown() override {
		EngineDebugger::deinitialize();
		front.unref();
		server->stop();
	}

	bool accept() {
		if (!eventually([this] { return server->is_connection_available(); })) {
			return false;
		}
		front = server->take_connection();
		return front.is_valid();
	}

	// Reads one framed message from the game.
	Array receive() {
		if (!eventually([this] { front->poll(); return front->get_available_bytes() >= 4; })) {
			return Array();
		}
		return front->get_var();
	}

	void send(const String &p_name, const Array &p_data, int64_t p_thread = Thread::MAIN_ID) {
		Array msg;
		msg.push_back(p_name);
		msg.push_back(p_thread);
		msg.push_back(p_data);
		front->put_var(msg);
	}
};

OS_Linux *RemoteDebuggerTCPTest::os = nullptr;
IP *RemoteDebuggerTCPTest::ip = nullptr;

TEST_F(RemoteDebuggerTCPTest, PeerExchangesFramedMessages) {
	RemoteDebuggerPeer *raw = RemoteDebuggerPeerTCP::create("tcp://127.0.0.1:" + String::num_int64(port));
	ASSERT_NE(raw, nullptr);
	Ref<RemoteDebuggerPeer> peer(raw);
	ASSERT_TRUE(accept());
	EXPECT_TRUE(peer->is_peer_connected());

	Array out;
	out.push_back("output");
	out.push_back(1);
	out.push_back(Array());
	ASSERT_EQ(peer->put_message(out), OK);
	const Array got = receive();
	ASSERT_EQ(got.size(), 3);
	EXPECT_EQ(S(got[0]), "output");

	send("step", Array());
	ASSERT_TRUE(eventually([&] { return peer->has_message(); }));
	const Array in = peer->get_message();
	EXPECT_EQ(S(in[0]), "step");

	// The front end goes away: the game notices and stops sending.
	front->disconnect_from_host();
	EXPECT_TRUE(eventually([&] { return !peer->is_peer_connected(); }));
	peer->close();
}

TEST_F(RemoteDebuggerTCPTest, PortIsTruncatedTo16Bits) {
	// 65536 + port names the same port once the higher bits are dropped.
	RemoteDebuggerPeer *raw = RemoteDebuggerPeerTCP::create("tcp://127.0.0.1:" + String::num_int64(65536 + port));
	ASSERT_NE(raw, nullptr);
	Ref<RemoteDebuggerPeer> peer(raw);
	EXPECT_TRUE(accept());
}

TEST_F(RemoteDebuggerTCPTest, NoListenerFailsAfterRetries) {
	server->stop();
	ErrorCapture errors;
	const auto start = std::chrono::steady_clock::now();
	EXPECT_EQ(RemoteDebuggerPeerTCP::create("tcp://127.0.0.1:" + String::num_int64(port)), nullptr);
	const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
	// Refused at once by the system, or after the six waits (about 3.1 s).
	EXPECT_LT(ms, 10000);
	ASSERT_GE(errors.count(), 1u);
	bool reported = false;
	for (const CapturedError &e : errors.errors) {
		reported = reported || e.error.rfind("Remote Debugger: Unable to connect", 0) == 0 || e.message.rfind("Remote Debugger: Unable to connect", 0) == 0;
	}
	EXPECT_TRUE(reported);
}

TEST_F(RemoteDebuggerTCPTest, EngineDebuggerOverTCP) {
	EngineDebugger::initialize("tcp://127.0.0.1:" + String::num_int64(port), false, false, Vector<String>(), nullptr);
	ASSERT_TRUE(EngineDebugger::is_active());
	ASSERT_TRUE(accept());
	const Array pid = receive();
	ASSERT_EQ(pid.size(), 3);
	EXPECT_EQ(S(pid[0]), "set_pid");
	EXPECT_EQ((int64_t)Array(pid[2])[0], (int64_t)OS::get_singleton()->get_process_id());

	Array bp;
	bp.push_back("res://main.zv");
	bp.push_back(12);
	bp.push_back(true);
	send("breakpoint", bp);
	ScriptDebugger *sd = EngineDebugger::get_script_debugger();
	EXPECT_TRUE(eventually([&] {
		EngineDebugger::get_singleton()->poll_events(true);
		return sd->is_breakpoint(12, "res://main.zv");
	}));
}

} // namespace
