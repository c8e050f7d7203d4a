#include "modules/mbedtls/crypto_mbedtls.h"
#include "modules/mbedtls/dtls_server_mbedtls.h"
#include "modules/mbedtls/packet_peer_mbed_dtls.h"

#include "core/io/udp_server.h"
#include "drivers/unix/net_socket_unix.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

class DTLSTest : public ::testing::Test {
protected:
	static inline Ref<CryptoKey> key;
	static inline Ref<X509Certificate> cert;
	Ref<UDPServer> udp_server;
	Ref<DTLSServer> dtls_server;
	Ref<PacketPeerUDP> client_udp;
	Ref<PacketPeerDTLS> client;
	std::vector<Ref<PacketPeerDTLS>> server_peers;
	int refused_hellos = 0;

	static void SetUpTestSuite() {
		NetSocketUnix::make_default();
		CryptoMbedTLS::initialize_crypto();
		PacketPeerMbedDTLS::initialize_dtls();
		DTLSServerMbedTLS::initialize();
		Ref<Crypto> crypto = Ref<Crypto>(Crypto::create());
		// The library's default certificate profile wants RSA keys of 2048 bits or more.
		key = crypto->generate_rsa(2048);
		cert = crypto->generate_self_signed_certificate(key, "CN=localhost", "20140101000000", "20340101000000");
	}
	static void TearDownTestSuite() {
		key.unref();
		cert.unref();
		DTLSServerMbedTLS::finalize();
		PacketPeerMbedDTLS::finalize_dtls();
		CryptoMbedTLS::finalize_crypto();
		NetSocketUnix::cleanup();
	}

	void SetUp() override {
		udp_server.instantiate();
		ASSERT_EQ(udp_server->listen(0, IPAddress("127.0.0.1")), OK);
		dtls_server = Ref<DTLSServer>(DTLSServer::create());
		ASSERT_TRUE(dtls_server.is_valid());
		ASSERT_EQ(dtls_server->setup(TLSOptions::server(key, cert)), OK);
		client_udp.instantiate();
		ASSERT_EQ(client_udp->connect_to_host(IPAddress("127.0.0.1"), udp_server->get_local_port()), OK);
		client = Ref<PacketPeerDTLS>(PacketPeerDTLS::create());
		ASSERT_TRUE(client.is_valid());
	}
	void TearDown() override {
		server_peers.clear();
		udp_server->stop();
	}

	// One step of both sides: new UDP peers become DTLS peers, everybody polls.
	void step() {
		udp_server->poll();
		while (udp_server->is_connection_available()) {
			Ref<PacketPeerDTLS> peer = dtls_server->take_connection(udp_server->take_connection());
			ASSERT_TRUE(peer.is_valid());
			if (peer->get_status() == PacketPeerDTLS::STATUS_HANDSHAKING) {
				server_peers.push_back(peer);
			} else {
				refused_hellos++;
			}
		}
		for (const Ref<PacketPeerDTLS> &p : server_peers) {
			p->poll();
		}
		client->poll();
		usleep(300);
	}

	bool run_until(const std::function<bool()> &p_done, int p_steps = 4000) {
		for (int i = 0; i < p_steps && !p_done(); i++) {
			step();
		}
		return p_done();
	}

	Ref<PacketPeerDTLS> connect() {
		EXPECT_EQ(client->connect_to_peer(client_udp, "localhost", TLSOptions::client(cert)), OK);
		EXPECT_TRUE(run_until([&]() { return client->get_status() != PacketPeerDTLS::STATUS_HANDSHAKING && !server_peers.empty() && server_peers.back()->get_status() != PacketPeerDTLS::STATUS_HANDSHAKING; }));
		EXPECT_EQ(client->get_status(), PacketPeerDTLS::STATUS_CONNECTED);
		return server_peers.empty() ? Ref<PacketPeerDTLS>() : server_peers.back();
	}

	std::string receive(const Ref<PacketPeerDTLS> &p_peer) {
		std::string got;
		run_until([&]() {
			if (p_peer->get_available_packet_count() > 0 || got.empty()) {
				const uint8_t *buf = nullptr;
				int size = 0;
				if (p_peer->get_packet(&buf, size) == OK && size > 0) {
					got.assign((const char *)buf, size);
				}
			}
			return !got.empty();
		});
		return got;
	}
};

TEST_F(DTLSTest, HandshakeWithCookieAndPackets) {
	ErrorCapture capture;
	Ref<PacketPeerDTLS> server_peer = connect();
	ASSERT_TRUE(server_peer.is_valid());
	EXPECT_EQ(server_peer->get_status(), PacketPeerDTLS::STATUS_CONNECTED);
	// The first hello had no cookie: that peer was dropped without a report.
	EXPECT_GE(refused_hellos, 1);
	EXPECT_FALSE(capture.has("TLS handshake error"));

	EXPECT_EQ(client->get_max_packet_size(), 488);
	const std::string ping = "ping";
	ASSERT_EQ(client->put_packet((const uint8_t *)ping.data(), (int)ping.size()), OK);
	EXPECT_EQ(receive(server_peer), ping);
	const std::string pong(400, 'p');
	ASSERT_EQ(server_peer->put_packet((const uint8_t *)pong.data(), (int)pong.size()), OK);
	EXPECT_EQ(receive(client), pong);

	// Nothing waiting, and an empty packet sends nothing.
	const uint8_t *buf = nullptr;
	int size = -1;
	EXPECT_EQ(client->get_packet(&buf, size), OK);
	EXPECT_EQ(size, 0);
	EXPECT_EQ(client->put_packet(nullptr, 0), OK);
	EXPECT_EQ(client->get_available_packet_count(), 0);

	// A close notify ends the other side too.
	client->disconnect_from_peer();
	EXPECT_EQ(client->get_status(), PacketPeerDTLS::STATUS_DISCONNECTED);
	EXPECT_TRUE(run_until([&]() { return server_peer->get_status() == PacketPeerDTLS::STATUS_DISCONNECTED; }));
}

TEST_F(DTLSTest, NameMismatchFailsTheHandshake) {
	ErrorCapture capture;
	ASSERT_EQ(client->connect_to_peer(client_udp, "other.host", TLSOptions::client(cert)), OK);
	EXPECT_TRUE(run_until([&]() { return client->get_status() != PacketPeerDTLS::STATUS_HANDSHAKING; }));
	EXPECT_EQ(client->get_status(), PacketPeerDTLS::STATUS_ERROR);
	EXPECT_TRUE(capture.has("TLS handshake error: -"));
}

TEST_F(DTLSTest, Refusals) {
	ErrorCapture capture;
	Ref<PacketPeerUDP> unconnected;
	unconnected.instantiate();
	EXPECT_EQ(client->connect_to_peer(unconnected, "localhost"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Condition \"p_base.is_null() || !p_base->is_socket_connected()\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(client->connect_to_peer(Ref<PacketPeerUDP>(), "localhost"), ERR_INVALID_PARAMETER);

	uint8_t b = 0;
	const uint8_t *buf = nullptr;
	int size = 0;
	EXPECT_EQ(client->put_packet(&b, 1), ERR_UNCONFIGURED);
	EXPECT_EQ(client->get_packet(&buf, size), ERR_UNCONFIGURED);
	EXPECT_EQ(capture.last().error, "Condition \"status != STATUS_CONNECTED\" is true. Returning: ERR_UNCONFIGURED");
	EXPECT_EQ(client->get_available_packet_count(), 0);
	EXPECT_EQ(capture.last().error, "Condition \"status != STATUS_CONNECTED\" is true. Returning: 0");

	// The server: set up once, again after stop; nothing taken before set-up.
	EXPECT_EQ(dtls_server->setup(TLSOptions::server(key, cert)), ERR_ALREADY_IN_USE);
	EXPECT_EQ(capture.last().error, "Condition \"cookies->setup() != OK\" is true. Returning: ERR_ALREADY_IN_USE");
	EXPECT_EQ(dtls_server->setup(TLSOptions::client()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Condition \"p_options.is_null() || !p_options->is_server()\" is true. Returning: ERR_INVALID_PARAMETER");
	dtls_server->stop();
	EXPECT_EQ(dtls_server->setup(TLSOptions::server(key, cert)), OK);

	Ref<DTLSServer> fresh = Ref<DTLSServer>(DTLSServer::create());
	EXPECT_TRUE(fresh->take_connection(client_udp).is_null());
	EXPECT_EQ(capture.last().error, "Condition \"tls_options.is_null()\" is true. Returning: out");
	EXPECT_TRUE(dtls_server->take_connection(Ref<PacketPeerUDP>()).is_null());
	EXPECT_EQ(capture.last().error, "Condition \"p_udp_peer.is_null()\" is true. Returning: out");

	// A peer taken for a UDP peer that is not connected is refused at once.
	Ref<PacketPeerDTLS> refused = dtls_server->take_connection(unconnected);
	ASSERT_TRUE(refused.is_valid());
	EXPECT_EQ(refused->get_status(), PacketPeerDTLS::STATUS_DISCONNECTED);

	Ref<CookieContextMbedTLS> cookies;
	cookies.instantiate();
	ASSERT_EQ(cookies->setup(), OK);
	EXPECT_EQ(cookies->setup(), ERR_ALREADY_IN_USE);
	EXPECT_EQ(capture.last().message, "This cookie context is already in use");
	cookies->clear();
	EXPECT_EQ(cookies->setup(), OK);
}
