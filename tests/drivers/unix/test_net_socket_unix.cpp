#include "core/io/ip.h"
#include "core/io/net_socket.h"
#include "core/io/packet_peer_udp.h"
#include "core/io/stream_peer_tcp.h"
#include "core/io/tcp_server.h"
#include "core/io/udp_server.h"
#include "core/object/class_db.h"
#include "drivers/unix/ip_unix.h"
#include "drivers/unix/net_socket_unix.h"
#include "platform/linux/os_linux.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string S(const String &p_s) {
	return p_s.utf8().get_data();
}

const IPAddress LOCAL4("127.0.0.1");

// Polls a condition for at most two seconds.
bool eventually(const std::function<bool()> &p_cond) {
	for (int i = 0; i < 2000; i++) {
		if (p_cond()) {
			return true;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return p_cond();
}

class NetSocketUnixTest : public testing::Test {
protected:
	static OS_Linux *os;
	static IP *ip;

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

	Ref<NetSocket> sock() { return Ref<NetSocket>(NetSocket::create()); }

	// A connected pair over loopback: the client side and the server's accepted side.
	void connect_pair(Ref<TCPServer> &r_server, Ref<StreamPeerTCP> &r_client, Ref<StreamPeerTCP> &r_accepted) {
		r_server.instantiate();
		ASSERT_EQ(r_server->listen(0, LOCAL4), OK);
		r_client.instantiate();
		ASSERT_EQ(r_client->connect_to_host(LOCAL4, r_server->get_local_port()), OK);
		ASSERT_TRUE(eventually([&]() {
			r_client->poll();
			return r_client->get_status() == StreamPeerTCP::STATUS_CONNECTED;
		}));
		ASSERT_TRUE(eventually([&]() { return r_server->is_connection_available(); }));
		r_accepted = r_server->take_connection();
		ASSERT_TRUE(r_accepted.is_valid());
	}

	Ref<PacketPeerUDP> bound_udp() {
		Ref<PacketPeerUDP> p;
		p.instantiate();
		EXPECT_EQ(p->bind(0, LOCAL4), OK);
		return p;
	}

	static void send_to(const Ref<PacketPeerUDP> &p_from, int p_port, const std::vector<uint8_t> &p_data) {
		p_from->set_dest_address(LOCAL4, p_port);
		ASSERT_EQ(p_from->put_packet(p_data.data(), (int)p_data.size()), OK);
	}

	static std::vector<uint8_t> next_packet(PacketPeer *p_peer) {
		std::vector<uint8_t> out;
		eventually([&]() { return p_peer->get_available_packet_count() > 0; });
		const uint8_t *data = nullptr;
		int size = 0;
		if (p_peer->get_packet(&data, size) == OK) {
			out.assign(data, data + size);
		}
		return out;
	}
};

OS_Linux *NetSocketUnixTest::os = nullptr;
IP *NetSocketUnixTest::ip = nullptr;

TEST_F(NetSocketUnixTest, CreateNeedsThePlatformHook) {
	NetSocketUnix::cleanup();
	{
		ErrorCapture errors;
		EXPECT_EQ(NetSocket::create(), nullptr);
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.last().error, "Unable to create network socket, platform not supported");
	}
	{
		// Peers made without sockets refuse politely.
		ErrorCapture errors;
		Ref<StreamPeerTCP> tcp;
		tcp.instantiate();
		EXPECT_EQ(tcp->connect_to_host(LOCAL4, 80), ERR_UNAVAILABLE);
		EXPECT_EQ(tcp->get_available_bytes(), -1);
		EXPECT_EQ(tcp->get_local_port(), 0);
		Ref<TCPServer> server;
		server.instantiate();
		EXPECT_EQ(server->listen(0), ERR_UNAVAILABLE);
		EXPECT_FALSE(server->is_listening());
		Ref<UDPServer> udp;
		udp.instantiate();
		EXPECT_EQ(udp->poll(), ERR_UNAVAILABLE);
		Ref<PacketPeerUDP> peer;
		peer.instantiate();
		EXPECT_EQ(peer->bind(0), ERR_UNAVAILABLE);
		EXPECT_TRUE(errors.has("Condition \"_sock.is_null()\" is true. Returning: ERR_UNAVAILABLE"));
	}
	NetSocketUnix::make_default();
	Ref<NetSocket> s = sock();
	ASSERT_TRUE(s.is_valid());
	EXPECT_FALSE(s->is_open());
}

TEST_F(NetSocketUnixTest, ClosedSocketRefusesEveryOperation) {
	Ref<NetSocket> s = sock();
	uint8_t buf[4];
	int n = 0;
	IPAddress addr;
	uint16_t port = 0;

	ErrorCapture errors;
	EXPECT_EQ(s->bind(LOCAL4, 0), ERR_UNCONFIGURED);
	EXPECT_EQ(s->listen(1), ERR_UNCONFIGURED);
	EXPECT_EQ(s->connect_to_host(LOCAL4, 1), ERR_UNCONFIGURED);
	EXPECT_EQ(s->poll(NetSocket::POLL_TYPE_IN, 0), ERR_UNCONFIGURED);
	EXPECT_EQ(s->recv(buf, 4, n), ERR_UNCONFIGURED);
	EXPECT_EQ(s->recvfrom(buf, 4, n, addr, port), ERR_UNCONFIGURED);
	EXPECT_EQ(s->send(buf, 4, n), ERR_UNCONFIGURED);
	EXPECT_EQ(s->sendto(buf, 4, n, LOCAL4, 1), ERR_UNCONFIGURED);
	EXPECT_EQ(s->set_broadcasting_enabled(true), ERR_UNCONFIGURED);
	EXPECT_EQ(s->get_available_bytes(), -1);
	EXPECT_EQ(s->get_socket_address(&addr, &port), FAILED);
	EXPECT_TRUE(s->accept(addr, port).is_null());
	s->set_blocking_enabled(false);
	s->set_reuse_address_enabled(true);
	ASSERT_EQ(errors.count(), 14u);
	EXPECT_EQ(errors.errors[0].error, "Condition \"!is_open()\" is true. Returning: ERR_UNCONFIGURED");
	EXPECT_EQ(errors.errors[9].error, "Condition \"!is_open()\" is true. Returning: -1");
	EXPECT_EQ(errors.errors[13].error, "Condition \"!is_open()\" is true.");
	s->close(); // harmless when not open
}

TEST_F(NetSocketUnixTest, OpenChecksItsArguments) {
	Ref<NetSocket> s = sock();
	IP::Type type = (IP::Type)7;
	ErrorCapture errors;
	EXPECT_EQ(s->open(NetSocket::TYPE_TCP, type), ERR_INVALID_PARAMETER);
	type = IP::TYPE_IPV4;
	ASSERT_EQ(s->open(NetSocket::TYPE_TCP, type), OK);
	EXPECT_EQ(s->open(NetSocket::TYPE_TCP, type), ERR_ALREADY_IN_USE);
	EXPECT_EQ(errors.count(), 2u);
	s->close();
	EXPECT_FALSE(s->is_open());
}

TEST_F(NetSocketUnixTest, AddressFamiliesMustMatchTheSocket) {
	Ref<NetSocket> v6 = sock();
	IP::Type type = IP::TYPE_IPV6;
	ASSERT_EQ(v6->open(NetSocket::TYPE_UDP, type), OK);
	EXPECT_EQ(v6->connect_to_host(LOCAL4, 9), ERR_INVALID_PARAMETER);
	EXPECT_EQ(v6->bind(LOCAL4, 0), ERR_INVALID_PARAMETER);
	EXPECT_EQ(v6->set_broadcasting_enabled(true), ERR_UNAVAILABLE);
	EXPECT_EQ(v6->connect_to_host(IPAddress(), 9), ERR_INVALID_PARAMETER);

	Ref<NetSocket> v4 = sock();
	type = IP::TYPE_IPV4;
	ASSERT_EQ(v4->open(NetSocket::TYPE_UDP, type), OK);
	EXPECT_EQ(v4->bind(IPAddress("::1"), 0), ERR_INVALID_PARAMETER);
	EXPECT_EQ(v4->set_broadcasting_enabled(true), OK);
	EXPECT_EQ(v4->connect_to_host(IPAddress("*"), 9), ERR_INVALID_PARAMETER);
	EXPECT_EQ(v4->bind(IPAddress("*"), 0), OK);
	uint16_t port = 0;
	IPAddress local;
	EXPECT_EQ(v4->get_socket_address(&local, &port), OK);
	EXPECT_GT(port, 0);
	EXPECT_TRUE(local.is_ipv4());
}

TEST_F(NetSocketUnixTest, IdleSocketsDoNotBlock) {
	Ref<NetSocket> s = sock();
	IP::Type type = IP::TYPE_IPV4;
	ASSERT_EQ(s->open(NetSocket::TYPE_UDP, type), OK);
	s->set_blocking_enabled(false);
	ASSERT_EQ(s->bind(LOCAL4, 0), OK);

	const auto start = std::chrono::steady_clock::now();
	EXPECT_EQ(s->poll(NetSocket::POLL_TYPE_IN, 0), ERR_BUSY);
	EXPECT_EQ(s->poll(NetSocket::POLL_TYPE_IN, 20), ERR_BUSY);
	EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
	EXPECT_EQ(s->poll(NetSocket::POLL_TYPE_OUT, 0), OK);
	EXPECT_EQ(s->poll(NetSocket::POLL_TYPE_IN_OUT, 0), OK);

	uint8_t buf[8];
	int n = -1;
	EXPECT_EQ(s->recv(buf, 8, n), ERR_BUSY);
	IPAddress from;
	uint16_t port;
	EXPECT_EQ(s->recvfrom(buf, 8, n, from, port), ERR_BUSY);
	EXPECT_EQ(s->get_available_bytes(), 0);
}

TEST_F(NetSocketUnixTest, DatagramsCarryTheirSenderAndPeekKeepsThem) {
	Ref<NetSocket> a = sock();
	Ref<NetSocket> b = sock();
	IP::Type type = IP::TYPE_ANY;
	ASSERT_EQ(a->open(NetSocket::TYPE_UDP, type), OK);
	a->set_blocking_enabled(false);
	ASSERT_EQ(a->bind(IPAddress("*"), 0), OK);
	uint16_t a_port = 0;
	ASSERT_EQ(a->get_socket_address(nullptr, &a_port), OK);

	type = IP::TYPE_IPV4;
	ASSERT_EQ(b->open(NetSocket::TYPE_UDP, type), OK);
	ASSERT_EQ(b->bind(LOCAL4, 0), OK);
	uint16_t b_port = 0;
	ASSERT_EQ(b->get_socket_address(nullptr, &b_port), OK);

	const uint8_t msg[3] = { 1, 2, 3 };
	int sent = 0;
	ASSERT_EQ(b->sendto(msg, 3, sent, LOCAL4, a_port), OK);
	EXPECT_EQ(sent, 3);
	ASSERT_EQ(a->poll(NetSocket::POLL_TYPE_IN, 1000), OK);

	uint8_t buf[16];
	int n = 0;
	IPAddress from;
	uint16_t from_port = 0;
	ASSERT_EQ(a->recvfrom(buf, 16, n, from, from_port, true), OK);
	EXPECT_EQ(n, 3);
	ASSERT_EQ(a->recvfrom(buf, 16, n, from, from_port), OK);
	EXPECT_EQ(n, 3);
	EXPECT_EQ(buf[2], 3);
	// A dual-stack socket sees IPv4 senders in mapped form, which prints as IPv4.
	EXPECT_EQ(S(String(from)), "127.0.0.1");
	EXPECT_EQ(from_port, b_port);
	EXPECT_EQ(a->recvfrom(buf, 16, n, from, from_port), ERR_BUSY);
}

TEST_F(NetSocketUnixTest, TcpStreamCarriesDataBothWays) {
	Ref<TCPServer> server;
	Ref<StreamPeerTCP> client, accepted;
	connect_pair(server, client, accepted);

	EXPECT_EQ(accepted->get_status(), StreamPeerTCP::STATUS_CONNECTED);
	EXPECT_EQ(accepted->get_connected_port(), client->get_local_port());
	EXPECT_EQ(S(String(accepted->get_connected_host())), "127.0.0.1");
	EXPECT_EQ(client->get_connected_port(), server->get_local_port());

	client->put_u32(0xCAFEBABE);
	client->put_utf8_string("hello");
	EXPECT_EQ(accepted->get_u32(), 0xCAFEBABEu);
	EXPECT_EQ(S(accepted->get_utf8_string()), "hello");

	// Partial reads give what is there, and nothing when nothing is.
	uint8_t buf[100];
	int got = -1;
	EXPECT_EQ(accepted->get_partial_data(buf, 100, got), OK);
	EXPECT_EQ(got, 0);
	std::vector<uint8_t> ten(10, 7);
	ASSERT_EQ(accepted->put_data(ten.data(), 10), OK);
	ASSERT_TRUE(eventually([&]() { return client->get_available_bytes() == 10; }));
	EXPECT_EQ(client->get_partial_data(buf, 100, got), OK);
	EXPECT_EQ(got, 10);

	// A large blocking write arrives whole.
	std::vector<uint8_t> big(1 << 20);
	for (size_t i = 0; i < big.size(); i++) {
		big[i] = (uint8_t)(i * 7);
	}
	std::thread writer([&]() { client->put_data(big.data(), (int)big.size()); });
	std::vector<uint8_t> back(big.size());
	EXPECT_EQ(accepted->get_data(back.data(), (int)back.size()), OK);
	writer.join();
	EXPECT_TRUE(back == big);

	client->set_no_delay(true);
	EXPECT_EQ(client->wait(NetSocket::POLL_TYPE_OUT, 0), OK);
	EXPECT_EQ(client->wait(NetSocket::POLL_TYPE_IN, 0), ERR_BUSY);
}

TEST_F(NetSocketUnixTest, RemoteCloseEndsTheConnectionWithoutError) {
	Ref<TCPServer> server;
	Ref<StreamPeerTCP> client, accepted;
	connect_pair(server, client, accepted);

	accepted->disconnect_from_host();
	EXPECT_EQ(accepted->get_status(), StreamPeerTCP::STATUS_NONE);
	EXPECT_FALSE(accepted->get_connected_host().is_valid());
	ASSERT_TRUE(eventually([&]() {
		EXPECT_EQ(client->poll(), OK);
		return client->get_status() != StreamPeerTCP::STATUS_CONNECTED;
	}));
	EXPECT_EQ(client->get_status(), StreamPeerTCP::STATUS_NONE);

	// Reads and writes while not connected fail at once.
	uint8_t b = 0;
	int n = 0;
	EXPECT_EQ(client->get_data(&b, 1), FAILED);
	EXPECT_EQ(client->put_partial_data(&b, 1, n), FAILED);
}

TEST_F(NetSocketUnixTest, BlockingReadReportsEndOfFileWithWhatCame) {
	Ref<TCPServer> server;
	Ref<StreamPeerTCP> client, accepted;
	connect_pair(server, client, accepted);

	std::vector<uint8_t> some(30, 1);
	ASSERT_EQ(accepted->put_data(some.data(), 30), OK);
	accepted->disconnect_from_host();

	uint8_t buf[100];
	int got = 0;
	// The blocking form: waits, then sees the close.
	EXPECT_EQ(client->get_data(buf, 100), ERR_FILE_EOF);
	EXPECT_EQ(client->get_status(), StreamPeerTCP::STATUS_NONE);

	Ref<StreamPeerTCP> c2, a2;
	connect_pair(server, c2, a2);
	ASSERT_EQ(a2->put_data(some.data(), 30), OK);
	a2->disconnect_from_host();
	ASSERT_TRUE(eventually([&]() { return c2->get_available_bytes() >= 30; }));
	EXPECT_EQ(c2->get_partial_data(buf, 100, got), OK);
	EXPECT_EQ(got, 30);
	EXPECT_EQ(c2->get_partial_data(buf, 100, got), ERR_FILE_EOF);
	EXPECT_EQ(got, 0);
}

TEST_F(NetSocketUnixTest, ConnectionToAClosedPortEndsInError) {
	// Find a port nobody listens on: listen, note it, stop.
	Ref<TCPServer> probe;
	probe.instantiate();
	ASSERT_EQ(probe->listen(0, LOCAL4), OK);
	const int port = probe->get_local_port();
	probe->stop();

	Ref<StreamPeerTCP> client;
	client.instantiate();
	const Error first = client->connect_to_host(LOCAL4, port);
	if (first == OK) {
		Error err = OK;
		ASSERT_TRUE(eventually([&]() {
			err = client->poll();
			return client->get_status() != StreamPeerTCP::STATUS_CONNECTING;
		}));
		EXPECT_EQ(client->get_status(), StreamPeerTCP::STATUS_ERROR);
		EXPECT_EQ(err, ERR_CONNECTION_ERROR);
		// Only disconnecting leaves the error state.
		{
			ErrorCapture errors;
			EXPECT_EQ(client->connect_to_host(LOCAL4, port), ERR_ALREADY_IN_USE);
			EXPECT_EQ(errors.last().error, "Condition \"status != STATUS_NONE\" is true. Returning: ERR_ALREADY_IN_USE");
		}
	} else {
		// Refused at once: reported, and the peer is idle again.
		EXPECT_EQ(first, FAILED);
	}
	client->disconnect_from_host();
	EXPECT_EQ(client->get_status(), StreamPeerTCP::STATUS_NONE);
}

TEST_F(NetSocketUnixTest, ConnectRefusesBadArguments) {
	Ref<StreamPeerTCP> client;
	client.instantiate();
	struct Case {
		IPAddress host;
		int port;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ LOCAL4, 0, "Condition \"p_port < 1 || p_port > 65535\" is true. Returning: ERR_INVALID_PARAMETER", "The remote port number must be between 1 and 65535 (inclusive)." },
		{ LOCAL4, 65536, "Condition \"p_port < 1 || p_port > 65535\" is true. Returning: ERR_INVALID_PARAMETER", "The remote port number must be between 1 and 65535 (inclusive)." },
		{ IPAddress(), 80, "Condition \"!p_host.is_valid()\" is true. Returning: ERR_INVALID_PARAMETER", "" },
		{ IPAddress("*"), 80, "Condition \"!p_host.is_valid()\" is true. Returning: ERR_INVALID_PARAMETER", "" },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		EXPECT_EQ(client->connect_to_host(c.host, c.port), ERR_INVALID_PARAMETER);
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.last().error, c.error);
		EXPECT_EQ(errors.last().message, c.message);
		EXPECT_EQ(client->get_status(), StreamPeerTCP::STATUS_NONE);
	}

	ErrorCapture errors;
	EXPECT_EQ(client->bind(65536, IPAddress("*")), ERR_INVALID_PARAMETER);
	EXPECT_EQ(errors.last().message, "The local port number must be between 0 and 65535 (inclusive).");
	uint8_t b = 0;
	EXPECT_EQ(client->wait(NetSocket::POLL_TYPE_IN, 0), ERR_UNAVAILABLE);
	client->set_no_delay(true);
	EXPECT_EQ(errors.last().error, "Condition \"_sock.is_null() || !_sock->is_open()\" is true.");
	EXPECT_EQ(client->put_data(&b, 1), FAILED);
}

TEST_F(NetSocketUnixTest, BoundClientConnectsFromItsPort) {
	Ref<TCPServer> server;
	server.instantiate();
	ASSERT_EQ(server->listen(0, LOCAL4), OK);

	Ref<StreamPeerTCP> client;
	client.instantiate();
	ASSERT_EQ(client->bind(0, LOCAL4), OK);
	const int local = client->get_local_port();
	EXPECT_GT(local, 0);
	EXPECT_EQ(client->get_status(), StreamPeerTCP::STATUS_NONE);
	ASSERT_EQ(client->connect_to_host(LOCAL4, server->get_local_port()), OK);
	ASSERT_TRUE(eventually([&]() { return server->is_connection_available(); }));
	Ref<StreamPeerTCP> accepted = server->take_connection();
	ASSERT_TRUE(accepted.is_valid());
	EXPECT_EQ(accepted->get_connected_port(), local);

	ErrorCapture errors;
	EXPECT_EQ(client->bind(0, LOCAL4), ERR_ALREADY_IN_USE);
	EXPECT_EQ(errors.last().error, "Condition \"_sock->is_open()\" is true. Returning: ERR_ALREADY_IN_USE");
}

TEST_F(NetSocketUnixTest, ServerListensOnceAndAgainAfterStop) {
	Ref<TCPServer> server;
	server.instantiate();
	EXPECT_FALSE(server->is_listening());
	EXPECT_FALSE(server->is_connection_available());
	EXPECT_TRUE(server->take_connection().is_null());

	ASSERT_EQ(server->listen(0, LOCAL4), OK);
	EXPECT_TRUE(server->is_listening());
	EXPECT_TRUE(server->take_connection().is_null());
	const int port = server->get_local_port();
	{
		ErrorCapture errors;
		EXPECT_EQ(server->listen(0, LOCAL4), ERR_ALREADY_IN_USE);
		EXPECT_EQ(server->listen(0, IPAddress()), ERR_ALREADY_IN_USE);
	}

	// Another server on the same port fails to bind and is idle again.
	Ref<TCPServer> other;
	other.instantiate();
	EXPECT_EQ(other->listen(port, LOCAL4), ERR_ALREADY_IN_USE);
	EXPECT_FALSE(other->is_listening());

	server->stop();
	EXPECT_FALSE(server->is_listening());
	EXPECT_EQ(server->listen(0, LOCAL4), OK);

	ErrorCapture errors;
	Ref<TCPServer> bad;
	bad.instantiate();
	EXPECT_EQ(bad->listen(0, IPAddress()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(errors.last().error, "Condition \"!p_bind_address.is_valid() && !p_bind_address.is_wildcard()\" is true. Returning: ERR_INVALID_PARAMETER");
}

TEST_F(NetSocketUnixTest, DualStackServerAcceptsBothFamilies) {
	Ref<TCPServer> server;
	server.instantiate();
	ASSERT_EQ(server->listen(0), OK);
	const int port = server->get_local_port();

	Ref<StreamPeerTCP> c4;
	c4.instantiate();
	ASSERT_EQ(c4->connect_to_host(LOCAL4, port), OK);
	ASSERT_TRUE(eventually([&]() { return server->is_connection_available(); }));
	Ref<StreamPeerTCP> a4 = server->take_connection();
	ASSERT_TRUE(a4.is_valid());
	EXPECT_EQ(S(String(a4->get_connected_host())), "127.0.0.1");

	Ref<StreamPeerTCP> c6;
	c6.instantiate();
	if (c6->connect_to_host(IPAddress("::1"), port) != OK) {
		GTEST_SKIP() << "no IPv6 loopback here";
	}
	if (!eventually([&]() { return server->is_connection_available(); })) {
		GTEST_SKIP() << "no IPv6 loopback here";
	}
	Ref<StreamPeerTCP> a6 = server->take_connection();
	ASSERT_TRUE(a6.is_valid());
	EXPECT_EQ(S(String(a6->get_connected_host())), "0:0:0:0:0:0:0:1");
}

TEST_F(NetSocketUnixTest, UdpPeersExchangeDatagramsWithTheirSenders) {
	Ref<PacketPeerUDP> rx = bound_udp();
	Ref<PacketPeerUDP> a = bound_udp();
	Ref<PacketPeerUDP> b = bound_udp();
	const int port = rx->get_local_port();
	ASSERT_GT(port, 0);
	EXPECT_TRUE(rx->is_bound());

	send_to(a, port, { 1 });
	send_to(b, port, { 2, 2 });
	send_to(a, port, { 3, 3, 3 });

	EXPECT_EQ(next_packet(rx.ptr()), (std::vector<uint8_t>{ 1 }));
	EXPECT_EQ(rx->get_packet_port(), a->get_local_port());
	EXPECT_EQ(S(String(rx->get_packet_ip_address())), "127.0.0.1");
	EXPECT_EQ(next_packet(rx.ptr()), (std::vector<uint8_t>{ 2, 2 }));
	EXPECT_EQ(rx->get_packet_port(), b->get_local_port());
	EXPECT_EQ(next_packet(rx.ptr()), (std::vector<uint8_t>{ 3, 3, 3 }));
	EXPECT_EQ(rx->get_packet_port(), a->get_local_port());
	EXPECT_EQ(rx->get_available_packet_count(), 0);

	// Replies go back to the ephemeral port of an unbound sender.
	Ref<PacketPeerUDP> unbound;
	unbound.instantiate();
	send_to(unbound, port, { 9 });
	EXPECT_EQ(next_packet(rx.ptr()), (std::vector<uint8_t>{ 9 }));
	send_to(rx, rx->get_packet_port(), { 8 });
	EXPECT_EQ(next_packet(unbound.ptr()), (std::vector<uint8_t>{ 8 }));

	EXPECT_EQ(rx->get_max_packet_size(), 512);
}

TEST_F(NetSocketUnixTest, UdpPeerRefusalsAndFreshState) {
	Ref<PacketPeerUDP> p;
	p.instantiate();
	const uint8_t *data = nullptr;
	int size = 0;
	EXPECT_EQ(p->get_available_packet_count(), -1);
	EXPECT_EQ(p->get_packet(&data, size), FAILED);
	EXPECT_FALSE(p->is_bound());

	struct Case {
		std::function<Error()> call;
		Error result;
		const char *error;
	};
	const Case cases[] = {
		{ [&]() { return p->put_packet(data, 0); }, ERR_UNCONFIGURED, "Condition \"!peer_addr.is_valid()\" is true. Returning: ERR_UNCONFIGURED" },
		{ [&]() { return p->bind(65536); }, ERR_INVALID_PARAMETER, "Condition \"p_port < 0 || p_port > 65535\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ [&]() { return p->bind(0, IPAddress()); }, ERR_INVALID_PARAMETER, "Condition \"!p_bind_address.is_valid() && !p_bind_address.is_wildcard()\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ [&]() { return p->connect_to_host(LOCAL4, 0); }, ERR_INVALID_PARAMETER, "Condition \"p_port < 1 || p_port > 65535\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ [&]() { return p->connect_to_host(IPAddress(), 10); }, ERR_INVALID_PARAMETER, "Condition \"!p_host.is_valid()\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ [&]() { return p->join_multicast_group(IPAddress(), "lo"); }, ERR_INVALID_PARAMETER, "Condition \"!p_multi_address.is_valid()\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ [&]() { return p->leave_multicast_group(IPAddress("224.0.0.1"), "lo"); }, ERR_UNCONFIGURED, "Condition \"!_sock->is_open()\" is true. Returning: ERR_UNCONFIGURED" },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		EXPECT_EQ(c.call(), c.result);
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.last().error, c.error);
	}
	EXPECT_FALSE(p->is_bound());

	ASSERT_EQ(p->bind(0, LOCAL4), OK);
	ErrorCapture errors;
	EXPECT_EQ(p->bind(0, LOCAL4), ERR_ALREADY_IN_USE);
}

TEST_F(NetSocketUnixTest, ConnectedUdpPeerDropsEarlierPacketsAndKeepsItsDestination) {
	Ref<PacketPeerUDP> rx = bound_udp();
	Ref<PacketPeerUDP> a = bound_udp();
	Ref<PacketPeerUDP> other = bound_udp();
	send_to(other, rx->get_local_port(), { 1 });
	ASSERT_TRUE(eventually([&]() { return rx->get_available_packet_count() == 1; }));

	ASSERT_EQ(rx->connect_to_host(LOCAL4, a->get_local_port()), OK);
	EXPECT_TRUE(rx->is_socket_connected());
	EXPECT_EQ(rx->get_available_packet_count(), 0);

	{
		ErrorCapture errors;
		rx->set_dest_address(LOCAL4, 1234);
		EXPECT_EQ(errors.last().message, "Destination address cannot be set for connected sockets");
	}

	// Only the connected peer gets through.
	send_to(other, rx->get_local_port(), { 2 });
	send_to(a, rx->get_local_port(), { 3 });
	EXPECT_EQ(next_packet(rx.ptr()), (std::vector<uint8_t>{ 3 }));
	EXPECT_EQ(rx->get_packet_port(), a->get_local_port());

	const uint8_t reply = 4;
	EXPECT_EQ(rx->put_packet(&reply, 1), OK);
	EXPECT_EQ(next_packet(a.ptr()), (std::vector<uint8_t>{ 4 }));

	rx->close();
	EXPECT_FALSE(rx->is_socket_connected());
	EXPECT_FALSE(rx->is_bound());
}

TEST_F(NetSocketUnixTest, FullRingDropsWholeDatagrams) {
	Ref<PacketPeerUDP> tiny;
	tiny.instantiate();
	ASSERT_EQ(tiny->bind(0, LOCAL4, 0), OK); // a one-byte ring: nothing fits
	Ref<PacketPeerUDP> a = bound_udp();
	send_to(a, tiny->get_local_port(), { 1 });
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	EXPECT_EQ(tiny->get_available_packet_count(), 0);

	// 200 bytes of ring hold 5 records of 16 + 24 bytes but not a sixth.
	Ref<PacketPeerUDP> small;
	small.instantiate();
	ASSERT_EQ(small->bind(0, LOCAL4, 200), OK); // bit length 8: 256 bytes, 255 usable
	std::vector<uint8_t> payload(16, 5);
	for (int i = 0; i < 8; i++) {
		payload[0] = (uint8_t)i;
		send_to(a, small->get_local_port(), payload);
	}
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	EXPECT_EQ(small->get_available_packet_count(), 6);
	EXPECT_EQ(next_packet(small.ptr())[0], 0);

	// After close nothing received before is returned.
	small->close();
	EXPECT_EQ(small->get_available_packet_count(), -1);
}

TEST_F(NetSocketUnixTest, UdpServerSortsDatagramsBySender) {
	Ref<UDPServer> server;
	server.instantiate();
	EXPECT_EQ(server->poll(), ERR_UNCONFIGURED);
	EXPECT_FALSE(server->is_listening());
	EXPECT_FALSE(server->is_connection_available());
	EXPECT_TRUE(server->take_connection().is_null());

	ASSERT_EQ(server->listen(0, LOCAL4), OK);
	const int port = server->get_local_port();
	Ref<PacketPeerUDP> a = bound_udp();
	Ref<PacketPeerUDP> b = bound_udp();
	send_to(a, port, { 1 });
	send_to(a, port, { 2 });
	send_to(a, port, { 3 });
	send_to(b, port, { 4 });
	ASSERT_TRUE(eventually([&]() {
		server->poll();
		return server->is_connection_available();
	}));
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	EXPECT_EQ(server->poll(), OK);

	Ref<PacketPeerUDP> pa = server->take_connection();
	Ref<PacketPeerUDP> pb = server->take_connection();
	ASSERT_TRUE(pa.is_valid());
	ASSERT_TRUE(pb.is_valid());
	EXPECT_TRUE(server->take_connection().is_null());
	EXPECT_EQ(pa->get_packet_port(), a->get_local_port());
	EXPECT_TRUE(pa->is_socket_connected());
	for (uint8_t expected : { 1, 2, 3 }) {
		EXPECT_EQ(next_packet(pa.ptr()), (std::vector<uint8_t>{ expected }));
	}
	EXPECT_EQ(next_packet(pb.ptr()), (std::vector<uint8_t>{ 4 }));

	// The server keeps feeding taken peers; replies leave from the shared socket.
	send_to(a, port, { 5 });
	ASSERT_TRUE(eventually([&]() {
		server->poll();
		return pa->get_available_packet_count() == 1;
	}));
	const uint8_t reply = 6;
	EXPECT_EQ(pa->put_packet(&reply, 1), OK);
	EXPECT_EQ(next_packet(a.ptr()), (std::vector<uint8_t>{ 6 }));
	EXPECT_EQ(a->get_packet_port(), port);

	{
		ErrorCapture errors;
		EXPECT_EQ(pa->connect_to_host(LOCAL4, 9), ERR_LOCKED);
		pa->set_broadcast_enabled(true);
		EXPECT_EQ(errors.last().error, "Condition \"udp_server\" is true.");
	}

	// A closed taken peer is forgotten: its sender becomes new again.
	pb->close();
	send_to(b, port, { 7 });
	ASSERT_TRUE(eventually([&]() {
		server->poll();
		return server->is_connection_available();
	}));
	Ref<PacketPeerUDP> pb2 = server->take_connection();
	EXPECT_EQ(next_packet(pb2.ptr()), (std::vector<uint8_t>{ 7 }));

	// Stopping leaves taken peers alive but detached.
	server->stop();
	EXPECT_EQ(server->poll(), ERR_UNCONFIGURED);
	EXPECT_FALSE(pa->is_socket_connected());
	EXPECT_FALSE(pa->is_bound());
}

TEST_F(NetSocketUnixTest, UdpServerPendingLimit) {
	Ref<UDPServer> server;
	server.instantiate();
	ASSERT_EQ(server->listen(0, LOCAL4), OK);
	const int port = server->get_local_port();

	std::vector<Ref<PacketPeerUDP>> senders;
	for (int i = 0; i < 5; i++) {
		senders.push_back(bound_udp());
		send_to(senders.back(), port, { (uint8_t)i });
		// One at a time, so the arrival order is the sending order.
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
		server->poll();
	}
	{
		ErrorCapture errors;
		server->set_max_pending_connections(-1);
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.last().error, "Condition \"p_max < 0\" is true.");
		EXPECT_EQ(errors.last().message, "Max pending connections value must be a positive number (0 means refuse new connections).");
		EXPECT_EQ(server->get_max_pending_connections(), 16);
	}
	server->set_max_pending_connections(2);
	server->set_max_pending_connections(10);
	Ref<PacketPeerUDP> first = server->take_connection();
	Ref<PacketPeerUDP> second = server->take_connection();
	ASSERT_TRUE(first.is_valid());
	ASSERT_TRUE(second.is_valid());
	EXPECT_TRUE(server->take_connection().is_null());
	EXPECT_EQ(next_packet(first.ptr()), (std::vector<uint8_t>{ 0 }));
	EXPECT_EQ(next_packet(second.ptr()), (std::vector<uint8_t>{ 1 }));

	// With no room, new senders are refused while taken peers still hear theirs.
	server->set_max_pending_connections(0);
	send_to(senders[4], port, { 40 });
	send_to(senders[0], port, { 50 });
	ASSERT_TRUE(eventually([&]() {
		server->poll();
		return first->get_available_packet_count() == 1;
	}));
	EXPECT_FALSE(server->is_connection_available());
}

TEST_F(NetSocketUnixTest, HostNamesAndInterfacesOfThisMachine) {
	IP *resolver = IP::get_singleton();
	ASSERT_NE(resolver, nullptr);
	const PackedStringArray local = resolver->resolve_hostname_addresses("localhost");
	ASSERT_FALSE(local.is_empty());
	bool loopback = false;
	for (const String &a : local) {
		loopback = loopback || a == "127.0.0.1" || a == "0:0:0:0:0:0:0:1";
	}
	EXPECT_TRUE(loopback);
	EXPECT_EQ(S(String(resolver->resolve_hostname("127.0.0.1", IP::TYPE_IPV4))), "127.0.0.1");

	HashMap<String, IP::InterfaceInfo> interfaces;
	resolver->get_local_interfaces(&interfaces);
	ASSERT_TRUE(interfaces.has("lo"));
	const IP::InterfaceInfo &lo = interfaces["lo"];
	EXPECT_EQ(lo.name, "lo");
	EXPECT_GT(lo.index.to_int(), 0);
	bool has_v4 = false;
	for (const IPAddress &a : lo.ip_addresses) {
		has_v4 = has_v4 || String(a) == "127.0.0.1";
	}
	EXPECT_TRUE(has_v4);

	// The script form of a TCP connect resolves names first.
	Ref<TCPServer> server;
	server.instantiate();
	ASSERT_EQ(server->listen(0, LOCAL4), OK);
	Ref<StreamPeerTCP> client;
	client.instantiate();
	EXPECT_EQ(client->call("connect_to_host", "127.0.0.1", server->get_local_port()).operator int(), (int)OK);

	// Multicast on the loopback interface: the group's family picks the interface address.
	Ref<PacketPeerUDP> m;
	m.instantiate();
	const Error joined = m->join_multicast_group(IPAddress("239.255.0.1"), "lo");
	if (joined == OK) {
		EXPECT_EQ(m->leave_multicast_group(IPAddress("239.255.0.1"), "lo"), OK);
	}
	ErrorCapture errors;
	EXPECT_EQ(m->join_multicast_group(IPAddress("239.255.0.1"), "no-such-interface"), ERR_INVALID_PARAMETER);
}

} // namespace
