#include "core/io/ip.h"
#include "core/io/net_socket.h"
#include "core/io/stream_peer_tcp.h"
#include "core/io/tcp_server.h"
#include "core/object/class_db.h"

#include "test_error_capture.h"
#include "tests/core/os/test_os_double.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// A socket whose system answers the test scripts. Shared state lives in a static
// record, since the peers create their sockets themselves.
struct Plan {
	std::deque<Error> connect_results;
	Error poll_in = ERR_BUSY;
	Error poll_in_out = OK;
	int available = 0;
	std::deque<uint8_t> incoming;
	bool peer_closed = false;
	Error recv_error = OK;
	int send_capacity = 1 << 20; // bytes taken per send call before ERR_BUSY
	std::vector<uint8_t> sent;
	int opens = 0;
	IP::Type last_open_type = IP::TYPE_NONE;
	bool blocking = true;
};
Plan plan;

std::string S_host(const Ref<StreamPeerTCP> &p_peer) {
	return String(p_peer->get_connected_host()).utf8().get_data();
}

class ScriptedSocket : public NetSocket {
	bool open_flag = false;

public:
	Error open(Type, IP::Type &ip_type) override {
		if (open_flag) {
			return ERR_ALREADY_IN_USE;
		}
		plan.opens++;
		plan.last_open_type = ip_type;
		open_flag = true;
		return OK;
	}
	void close() override { open_flag = false; }
	Error bind(IPAddress, uint16_t) override { return OK; }
	Error listen(int) override { return OK; }
	Error connect_to_host(IPAddress, uint16_t) override {
		if (plan.connect_results.empty()) {
			return OK;
		}
		const Error e = plan.connect_results.front();
		plan.connect_results.pop_front();
		return e;
	}
	Error poll(PollType p_type, int) const override { return p_type == POLL_TYPE_IN ? plan.poll_in : plan.poll_in_out; }
	Error recv(uint8_t *p_buffer, int p_len, int &r_read) override {
		if (plan.recv_error != OK) {
			return plan.recv_error;
		}
		if (plan.incoming.empty()) {
			r_read = 0;
			return plan.peer_closed ? OK : ERR_BUSY;
		}
		r_read = 0;
		while (r_read < p_len && !plan.incoming.empty()) {
			p_buffer[r_read++] = plan.incoming.front();
			plan.incoming.pop_front();
		}
		return OK;
	}
	Error recvfrom(uint8_t *, int, int &, IPAddress &, uint16_t &, bool) override { return ERR_BUSY; }
	Error send(const uint8_t *p_buffer, int p_len, int &r_sent) override {
		if (plan.send_capacity <= 0) {
			return ERR_BUSY;
		}
		r_sent = MIN(p_len, plan.send_capacity);
		plan.send_capacity -= r_sent;
		plan.sent.insert(plan.sent.end(), p_buffer, p_buffer + r_sent);
		return OK;
	}
	Error sendto(const uint8_t *, int, int &, IPAddress, uint16_t) override { return FAILED; }
	Ref<NetSocket> accept(IPAddress &, uint16_t &) override { return Ref<NetSocket>(); }
	bool is_open() const override { return open_flag; }
	int get_available_bytes() const override { return plan.available; }
	Error get_socket_address(IPAddress *, uint16_t *r_port) const override {
		if (r_port) {
			*r_port = 4321;
		}
		return OK;
	}
	Error set_broadcasting_enabled(bool) override { return OK; }
	void set_blocking_enabled(bool p_enabled) override { plan.blocking = p_enabled; }
	void set_ipv6_only_enabled(bool) override {}
	void set_tcp_no_delay_enabled(bool) override {}
	void set_reuse_address_enabled(bool) override {}
	Error join_multicast_group(const IPAddress &, const String &) override { return OK; }
	Error leave_multicast_group(const IPAddress &, const String &) override { return OK; }
};

class NoNameIP : public IP {
public:
	void lookup_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type) const override {
		if (p_hostname == "server.test") {
			r_addresses.push_back(IPAddress("10.0.0.9"));
		}
	}
	void get_local_interfaces(HashMap<String, InterfaceInfo> *) const override {}
	~NoNameIP() { _stop_resolver_thread(); }
};

class TcpStreamPeerTest : public testing::Test {
protected:
	TestOS *os = nullptr;
	const IPAddress host = IPAddress("10.0.0.1");

	void SetUp() override {
		plan = Plan();
		os = new TestOS;
		os->now_usec = 5000000;
		NetSocket::set_create_func([]() -> NetSocket * { return memnew(ScriptedSocket); });
	}
	void TearDown() override {
		NetSocket::set_create_func(nullptr);
		delete os;
	}

	Ref<StreamPeerTCP> connected() {
		Ref<StreamPeerTCP> tcp;
		tcp.instantiate();
		EXPECT_EQ(tcp->connect_to_host(host, 80), OK);
		EXPECT_EQ(tcp->get_status(), StreamPeerTCP::STATUS_CONNECTED);
		return tcp;
	}
};

TEST_F(TcpStreamPeerTest, PendingConnectionTimesOutAfterTheDefaultThirtySeconds) {
	plan.connect_results = { ERR_BUSY, ERR_BUSY, ERR_BUSY };
	Ref<StreamPeerTCP> tcp;
	tcp.instantiate();
	ASSERT_EQ(tcp->connect_to_host(host, 80), OK);
	EXPECT_EQ(tcp->get_status(), StreamPeerTCP::STATUS_CONNECTING);
	EXPECT_EQ(plan.last_open_type, IP::TYPE_IPV4);
	EXPECT_FALSE(plan.blocking);
	EXPECT_EQ(S_host(tcp), "10.0.0.1");
	EXPECT_EQ(tcp->get_connected_port(), 80);

	// Reads and writes while connecting fail without touching the socket.
	uint8_t b = 1;
	int n = -1;
	EXPECT_EQ(tcp->put_partial_data(&b, 1, n), FAILED);
	EXPECT_EQ(n, -1);
	EXPECT_EQ(tcp->get_partial_data(&b, 1, n), FAILED);
	EXPECT_TRUE(plan.sent.empty());

	os->now_usec += 30000 * 1000; // exactly at the deadline: still waiting
	EXPECT_EQ(tcp->poll(), OK);
	EXPECT_EQ(tcp->get_status(), StreamPeerTCP::STATUS_CONNECTING);
	os->now_usec += 1000;
	EXPECT_EQ(tcp->poll(), ERR_CONNECTION_ERROR);
	EXPECT_EQ(tcp->get_status(), StreamPeerTCP::STATUS_ERROR);
	EXPECT_EQ(tcp->poll(), OK);

	{
		ErrorCapture errors;
		EXPECT_EQ(tcp->connect_to_host(host, 80), ERR_ALREADY_IN_USE);
	}
	tcp->disconnect_from_host();
	EXPECT_EQ(tcp->get_status(), StreamPeerTCP::STATUS_NONE);
	EXPECT_EQ(tcp->get_connected_port(), 0);
	EXPECT_EQ(tcp->connect_to_host(host, 80), OK);
	EXPECT_EQ(tcp->get_status(), StreamPeerTCP::STATUS_CONNECTED);
}

TEST_F(TcpStreamPeerTest, ConnectOutcomes) {
	struct Case {
		std::deque<Error> results;
		Error first;
		StreamPeerTCP::Status after_connect;
		Error poll;
		StreamPeerTCP::Status after_poll;
	};
	const Case cases[] = {
		{ { OK }, OK, StreamPeerTCP::STATUS_CONNECTED, OK, StreamPeerTCP::STATUS_CONNECTED },
		{ { ERR_BUSY, OK }, OK, StreamPeerTCP::STATUS_CONNECTING, OK, StreamPeerTCP::STATUS_CONNECTED },
		{ { ERR_BUSY, FAILED }, OK, StreamPeerTCP::STATUS_CONNECTING, ERR_CONNECTION_ERROR, StreamPeerTCP::STATUS_ERROR },
		{ { FAILED }, FAILED, StreamPeerTCP::STATUS_NONE, OK, StreamPeerTCP::STATUS_NONE },
	};
	for (const Case &c : cases) {
		plan.connect_results = c.results;
		Ref<StreamPeerTCP> tcp;
		tcp.instantiate();
		ErrorCapture errors;
		EXPECT_EQ(tcp->connect_to_host(host, 80), c.first);
		EXPECT_EQ(tcp->get_status(), c.after_connect);
		if (c.first == FAILED) {
			ASSERT_EQ(errors.count(), 1u);
			EXPECT_EQ(errors.last().error, "Connection to remote host failed!");
			EXPECT_FALSE(tcp->get_connected_host().is_valid());
		}
		EXPECT_EQ(tcp->poll(), c.poll);
		EXPECT_EQ(tcp->get_status(), c.after_poll);
	}
}

TEST_F(TcpStreamPeerTest, PollNoticesCloseAndErrors) {
	Ref<StreamPeerTCP> tcp = connected();
	plan.poll_in = ERR_BUSY;
	EXPECT_EQ(tcp->poll(), OK);
	EXPECT_EQ(tcp->get_status(), StreamPeerTCP::STATUS_CONNECTED);

	// Readable with data waiting: still connected.
	plan.poll_in = OK;
	plan.available = 3;
	EXPECT_EQ(tcp->poll(), OK);
	EXPECT_EQ(tcp->get_status(), StreamPeerTCP::STATUS_CONNECTED);

	// Readable with nothing to read: the remote end closed, which is no error.
	plan.available = 0;
	EXPECT_EQ(tcp->poll(), OK);
	EXPECT_EQ(tcp->get_status(), StreamPeerTCP::STATUS_NONE);

	Ref<StreamPeerTCP> broken = connected();
	plan.poll_in = ERR_BUSY;
	plan.poll_in_out = FAILED;
	EXPECT_EQ(broken->poll(), FAILED);
	EXPECT_EQ(broken->get_status(), StreamPeerTCP::STATUS_ERROR);
}

TEST_F(TcpStreamPeerTest, PartialAndBlockingTransfers) {
	Ref<StreamPeerTCP> tcp = connected();
	uint8_t buf[100];
	int n = -1;

	plan.incoming = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
	EXPECT_EQ(tcp->get_partial_data(buf, 100, n), OK);
	EXPECT_EQ(n, 10);
	EXPECT_EQ(tcp->get_partial_data(buf, 100, n), OK);
	EXPECT_EQ(n, 0);

	// A socket that takes nothing: the partial write sends 0, OK.
	plan.send_capacity = 0;
	EXPECT_EQ(tcp->put_partial_data(buf, 5, n), OK);
	EXPECT_EQ(n, 0);
	plan.send_capacity = 3;
	EXPECT_EQ(tcp->put_partial_data(buf, 5, n), OK);
	EXPECT_EQ(n, 3);

	// The blocking read waits on the socket; a close meanwhile is end of file.
	plan.incoming = { 1, 2 };
	plan.peer_closed = true;
	EXPECT_EQ(tcp->get_data(buf, 100), ERR_FILE_EOF);
	EXPECT_EQ(tcp->get_status(), StreamPeerTCP::STATUS_NONE);

	// A failing socket read drops the connection.
	Ref<StreamPeerTCP> other = connected();
	plan.recv_error = FAILED;
	EXPECT_EQ(other->get_partial_data(buf, 1, n), FAILED);
	EXPECT_EQ(other->get_status(), StreamPeerTCP::STATUS_NONE);
}

TEST_F(TcpStreamPeerTest, ScriptConnectResolvesNames) {
	if (!ClassDB::class_exists("StreamPeerTCP")) {
		if (!ClassDB::class_exists("StreamPeer")) {
			ClassDB::register_abstract_class<StreamPeer>();
		}
		ClassDB::register_class<StreamPeerTCP>();
	}
	NoNameIP *resolver = memnew(NoNameIP);

	Ref<StreamPeerTCP> tcp;
	tcp.instantiate();
	EXPECT_EQ((int)tcp->call("connect_to_host", "nowhere.test", 80), ERR_CANT_RESOLVE);
	EXPECT_EQ(tcp->get_status(), StreamPeerTCP::STATUS_NONE);
	EXPECT_EQ((int)tcp->call("connect_to_host", "server.test", 80), OK);
	EXPECT_EQ(S_host(tcp), "10.0.0.9");
	EXPECT_EQ(plan.last_open_type, IP::TYPE_IPV4);
	EXPECT_EQ((int)tcp->call("get_local_port"), 4321);

	Ref<StreamPeerTCP> v6;
	v6.instantiate();
	EXPECT_EQ((int)v6->call("connect_to_host", "::1", 80), OK);
	EXPECT_EQ(plan.last_open_type, IP::TYPE_IPV6);

	memdelete(resolver);
}

TEST_F(TcpStreamPeerTest, BindChoosesTheFamilyFromTheAddress) {
	struct Case {
		const char *address;
		IP::Type type;
	};
	const Case cases[] = { { "*", IP::TYPE_ANY }, { "127.0.0.1", IP::TYPE_IPV4 }, { "::1", IP::TYPE_IPV6 } };
	for (const Case &c : cases) {
		Ref<StreamPeerTCP> tcp;
		tcp.instantiate();
		EXPECT_EQ(tcp->bind(0, IPAddress(c.address)), OK);
		EXPECT_EQ(plan.last_open_type, c.type);
		EXPECT_EQ(tcp->get_status(), StreamPeerTCP::STATUS_NONE);
		// The connection reuses the bound socket.
		const int opens = plan.opens;
		EXPECT_EQ(tcp->connect_to_host(host, 80), OK);
		EXPECT_EQ(plan.opens, opens);
	}
}

} // namespace
