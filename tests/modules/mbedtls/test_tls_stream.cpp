#include "modules/mbedtls/crypto_mbedtls.h"
#include "modules/mbedtls/stream_peer_mbedtls.h"
#include "modules/mbedtls/tls_context_mbedtls.h"

#include "core/io/http_client_tcp.h"
#include "core/io/tcp_server.h"
#include "drivers/unix/file_access_unix.h"
#include "drivers/unix/net_socket_unix.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unistd.h>

namespace {

// Polls until the condition holds or the step budget runs out; false on time-out.
bool pump(const std::function<void()> &p_step, const std::function<bool()> &p_done, int p_steps = 4000) {
	for (int i = 0; i < p_steps; i++) {
		if (p_done()) {
			return true;
		}
		p_step();
		usleep(500);
	}
	return p_done();
}

} // namespace

// A self-signed certificate for "localhost", a loopback listener and helpers to
// make connected TCP pairs and TLS pairs over them.
class TLSStreamTest : public ::testing::Test {
protected:
	static inline Ref<CryptoKey> key;
	static inline Ref<X509Certificate> cert;
	Ref<TCPServer> server;
	int port = 0;

	static void SetUpTestSuite() {
		NetSocketUnix::make_default();
		CryptoMbedTLS::initialize_crypto();
		StreamPeerMbedTLS::initialize_tls();
		Ref<Crypto> crypto = Ref<Crypto>(Crypto::create());
		// The library's default certificate profile wants RSA keys of 2048 bits or more.
		key = crypto->generate_rsa(2048);
		cert = crypto->generate_self_signed_certificate(key, "CN=localhost,O=zalvo,C=IT", "20140101000000", "20340101000000");
	}
	static void TearDownTestSuite() {
		key.unref();
		cert.unref();
		StreamPeerMbedTLS::finalize_tls();
		CryptoMbedTLS::finalize_crypto();
		NetSocketUnix::cleanup();
	}

	void SetUp() override {
		server.instantiate();
		ASSERT_EQ(server->listen(0, IPAddress("127.0.0.1")), OK);
		port = server->get_local_port();
		ASSERT_GT(port, 0);
	}
	void TearDown() override { server->stop(); }

	void tcp_pair(Ref<StreamPeerTCP> &r_client, Ref<StreamPeerTCP> &r_server) {
		r_client.instantiate();
		ASSERT_EQ(r_client->connect_to_host(IPAddress("127.0.0.1"), port), OK);
		ASSERT_TRUE(pump([&]() { r_client->poll(); }, [&]() { return r_client->get_status() == StreamPeerTCP::STATUS_CONNECTED && server->is_connection_available(); }));
		r_server = server->take_connection();
		ASSERT_TRUE(r_server.is_valid());
	}

	// Starts both ends and polls until neither is handshaking any more.
	void handshake(const Ref<StreamPeerTLS> &p_client, const Ref<StreamPeerTLS> &p_server) {
		uint8_t none[1];
		int got = 0;
		pump([&]() {
			p_client->poll();
			if (p_server->get_status() == StreamPeerTLS::STATUS_CONNECTED) {
				p_server->get_partial_data(none, 0, got);
				p_server->poll();
			} }, [&]() { return p_client->get_status() != StreamPeerTLS::STATUS_HANDSHAKING; });
	}

	Ref<StreamPeerTLS> accepted(const Ref<StreamPeerTCP> &p_tcp) {
		Ref<StreamPeerTLS> tls = Ref<StreamPeerTLS>(StreamPeerTLS::create());
		EXPECT_EQ(tls->accept_stream(p_tcp, TLSOptions::server(key, cert)), OK);
		// The server reports connected at once; the handshake finishes in its reads.
		EXPECT_EQ(tls->get_status(), StreamPeerTLS::STATUS_CONNECTED);
		return tls;
	}

	std::string read_some(const Ref<StreamPeer> &p_peer, const std::function<void()> &p_other, size_t p_want) {
		std::string out;
		pump([&]() {
			p_other();
			uint8_t buf[256];
			int got = 0;
			if (p_peer->get_partial_data(buf, sizeof(buf), got) == OK) {
				out.append((const char *)buf, got);
			} }, [&]() { return out.size() >= p_want; });
		return out;
	}
};

TEST_F(TLSStreamTest, HandshakeAndDataBothWays) {
	Ref<StreamPeerTCP> ctcp, stcp;
	tcp_pair(ctcp, stcp);
	Ref<StreamPeerTLS> stls = accepted(stcp);
	Ref<StreamPeerTLS> ctls = Ref<StreamPeerTLS>(StreamPeerTLS::create());
	ASSERT_EQ(ctls->connect_to_stream(ctcp, "localhost", TLSOptions::client(cert)), OK);
	EXPECT_EQ(ctls->get_status(), StreamPeerTLS::STATUS_HANDSHAKING);
	EXPECT_EQ(ctls->get_stream(), Ref<StreamPeer>(ctcp));
	// Until the handshake is done the server reads nothing.
	uint8_t b;
	int got = -1;
	EXPECT_EQ(stls->get_partial_data(&b, 1, got), OK);
	EXPECT_EQ(got, 0);
	handshake(ctls, stls);
	ASSERT_EQ(ctls->get_status(), StreamPeerTLS::STATUS_CONNECTED);

	const std::string hello = "hello over tls";
	ASSERT_EQ(ctls->put_data((const uint8_t *)hello.data(), (int)hello.size()), OK);
	EXPECT_EQ(read_some(stls, [&]() { ctls->poll(); }, hello.size()), hello);
	// The encrypted bytes on the wire are not the text.
	const std::string big(20000, 'z');
	ASSERT_EQ(stls->put_data((const uint8_t *)big.data(), (int)big.size()), OK);
	EXPECT_EQ(read_some(ctls, [&]() { stls->poll(); }, big.size()), big);
	EXPECT_EQ(ctls->get_available_bytes(), 0);

	// A zero-byte read does nothing.
	got = -1;
	EXPECT_EQ(ctls->get_partial_data(&b, 0, got), OK);
	EXPECT_EQ(got, 0);
	// A busy peer refuses a second start.
	ErrorCapture capture;
	EXPECT_EQ(ctls->connect_to_stream(ctcp, "localhost", TLSOptions::client(cert)), ERR_ALREADY_IN_USE);
	EXPECT_TRUE(capture.has("This SSL context is already active"));
	EXPECT_EQ(ctls->get_status(), StreamPeerTLS::STATUS_CONNECTED);
}

TEST_F(TLSStreamTest, ServerNameChecks) {
	struct Case {
		const char *name;
		const char *connect_name;
		std::function<Ref<TLSOptions>()> options;
		StreamPeerTLS::Status result;
	};
	const Case cases[] = {
		{ "name mismatch", "other.host", []() { return TLSOptions::client(cert); }, StreamPeerTLS::STATUS_ERROR },
		{ "override replaces the name", "other.host", []() { return TLSOptions::client(cert, "localhost"); }, StreamPeerTLS::STATUS_CONNECTED },
		{ "override can also be wrong", "localhost", []() { return TLSOptions::client(cert, "other.host"); }, StreamPeerTLS::STATUS_ERROR },
		{ "unsafe with a chain checks the chain only", "other.host", []() { return TLSOptions::client_unsafe(cert); }, StreamPeerTLS::STATUS_CONNECTED },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Ref<StreamPeerTCP> ctcp, stcp;
		tcp_pair(ctcp, stcp);
		Ref<StreamPeerTLS> stls = accepted(stcp);
		Ref<StreamPeerTLS> ctls = Ref<StreamPeerTLS>(StreamPeerTLS::create());
		ErrorCapture capture;
		ASSERT_EQ(ctls->connect_to_stream(ctcp, c.connect_name, c.options()), OK);
		handshake(ctls, stls);
		EXPECT_EQ(ctls->get_status(), c.result);
		if (c.result == StreamPeerTLS::STATUS_ERROR) {
			EXPECT_TRUE(capture.has("TLS handshake error: -"));
			// A failed peer dropped its transport and context.
			EXPECT_TRUE(ctls->get_stream().is_null());
		}
	}
}

TEST_F(TLSStreamTest, UnsafeClientWithoutAChainTrustsAnything) {
	// Clients without their own chain fall back to the default store: give it one
	// that does not hold the server's certificate.
	Ref<Crypto> crypto = Ref<Crypto>(Crypto::create());
	const String other = crypto->generate_self_signed_certificate(key, "CN=elsewhere", "20140101000000", "20340101000000")->save_to_string();
	char path[] = "/tmp/zalvo_store_XXXXXX";
	const int fd = mkstemp(path);
	ASSERT_GE(fd, 0);
	const CharString cs = other.utf8();
	ASSERT_EQ(write(fd, cs.get_data(), cs.length()), cs.length());
	close(fd);
	FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_FILESYSTEM);
	Crypto::load_default_certificates(String::utf8(path));
	unlink(path);
	ASSERT_NE(CryptoMbedTLS::get_default_trust_store(), nullptr);

	const struct {
		Ref<TLSOptions> options;
		StreamPeerTLS::Status result;
	} cases[] = {
		{ TLSOptions::client_unsafe(), StreamPeerTLS::STATUS_CONNECTED },
		{ TLSOptions::client(), StreamPeerTLS::STATUS_ERROR },
	};
	for (const auto &c : cases) {
		Ref<StreamPeerTCP> ctcp, stcp;
		tcp_pair(ctcp, stcp);
		Ref<StreamPeerTLS> stls = accepted(stcp);
		Ref<StreamPeerTLS> ctls = Ref<StreamPeerTLS>(StreamPeerTLS::create());
		ErrorCapture quiet;
		ASSERT_EQ(ctls->connect_to_stream(ctcp, "localhost", c.options), OK);
		handshake(ctls, stls);
		EXPECT_EQ(ctls->get_status(), c.result);
	}
	// Back to no default store for the other tests.
	CryptoMbedTLS::finalize_crypto();
	CryptoMbedTLS::initialize_crypto();
}

TEST_F(TLSStreamTest, UntrustedCertificateFailsTheHandshake) {
	// A chain that does not hold the server's certificate.
	Ref<Crypto> crypto = Ref<Crypto>(Crypto::create());
	Ref<X509Certificate> other = crypto->generate_self_signed_certificate(key, "CN=localhost,O=other,C=IT", "20140101000000", "20340101000000");
	Ref<StreamPeerTCP> ctcp, stcp;
	tcp_pair(ctcp, stcp);
	Ref<StreamPeerTLS> stls = accepted(stcp);
	Ref<StreamPeerTLS> ctls = Ref<StreamPeerTLS>(StreamPeerTLS::create());
	ErrorCapture capture;
	ASSERT_EQ(ctls->connect_to_stream(ctcp, "localhost", TLSOptions::client(other)), OK);
	handshake(ctls, stls);
	EXPECT_EQ(ctls->get_status(), StreamPeerTLS::STATUS_ERROR);
}

TEST_F(TLSStreamTest, CloseNotifyAndLostTransport) {
	Ref<StreamPeerTCP> ctcp, stcp;
	tcp_pair(ctcp, stcp);
	Ref<StreamPeerTLS> stls = accepted(stcp);
	Ref<StreamPeerTLS> ctls = Ref<StreamPeerTLS>(StreamPeerTLS::create());
	ASSERT_EQ(ctls->connect_to_stream(ctcp, "localhost", TLSOptions::client(cert)), OK);
	handshake(ctls, stls);
	ASSERT_EQ(ctls->get_status(), StreamPeerTLS::STATUS_CONNECTED);

	ctls->disconnect_from_stream();
	EXPECT_EQ(ctls->get_status(), StreamPeerTLS::STATUS_DISCONNECTED);
	Error last = OK;
	pump([&]() {
		uint8_t buf[16];
		int got = 0;
		last = stls->get_partial_data(buf, sizeof(buf), got); }, [&]() { return last != OK; });
	EXPECT_EQ(last, ERR_FILE_EOF);
	EXPECT_EQ(stls->get_status(), StreamPeerTLS::STATUS_DISCONNECTED);

	// Losing the TCP connection under a connected peer: the next polls notice.
	Ref<StreamPeerTCP> ctcp2, stcp2;
	tcp_pair(ctcp2, stcp2);
	Ref<StreamPeerTLS> stls2 = accepted(stcp2);
	Ref<StreamPeerTLS> ctls2 = Ref<StreamPeerTLS>(StreamPeerTLS::create());
	ASSERT_EQ(ctls2->connect_to_stream(ctcp2, "localhost", TLSOptions::client(cert)), OK);
	handshake(ctls2, stls2);
	ASSERT_EQ(ctls2->get_status(), StreamPeerTLS::STATUS_CONNECTED);
	stcp2->disconnect_from_host();
	ErrorCapture quiet;
	EXPECT_TRUE(pump([&]() { ctcp2->poll(); ctls2->poll(); }, [&]() { return ctls2->get_status() == StreamPeerTLS::STATUS_DISCONNECTED; }));
}

TEST_F(TLSStreamTest, RefusalsAndLocks) {
	Ref<StreamPeerTLS> tls = Ref<StreamPeerTLS>(StreamPeerTLS::create());
	ErrorCapture capture;
	EXPECT_EQ(tls->connect_to_stream(Ref<StreamPeer>(), "x", Ref<TLSOptions>()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Condition \"p_base.is_null()\" is true. Returning: ERR_INVALID_PARAMETER");
	Ref<StreamPeerBuffer> buffer;
	buffer.instantiate();
	EXPECT_EQ(tls->accept_stream(buffer, TLSOptions::client()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Condition \"p_options.is_null() || !p_options->is_server()\" is true. Returning: ERR_INVALID_PARAMETER");
	// A server needs both its key and its certificate.
	EXPECT_EQ(tls->accept_stream(buffer, TLSOptions::server(key, Ref<X509Certificate>())), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(capture.has("Condition \"pkey.is_null() || certs.is_null()\" is true. Returning: ERR_INVALID_PARAMETER"));
	// No default trust store is loaded in these tests.
	EXPECT_EQ(tls->connect_to_stream(buffer, "x", Ref<TLSOptions>()), ERR_UNCONFIGURED);
	EXPECT_TRUE(capture.has("SSL module failed to initialize!"));
	EXPECT_EQ(tls->get_status(), StreamPeerTLS::STATUS_DISCONNECTED);

	capture.clear();
	uint8_t b = 0;
	int n = 0;
	EXPECT_EQ(tls->put_data(&b, 1), ERR_UNCONFIGURED);
	EXPECT_EQ(tls->put_partial_data(&b, 1, n), ERR_UNCONFIGURED);
	EXPECT_EQ(tls->get_data(&b, 1), ERR_UNCONFIGURED);
	EXPECT_EQ(tls->get_partial_data(&b, 1, n), ERR_UNCONFIGURED);
	EXPECT_EQ(capture.last().error, "Condition \"status != STATUS_CONNECTED\" is true. Returning: ERR_UNCONFIGURED");
	EXPECT_EQ(tls->get_available_bytes(), 0);
	EXPECT_EQ(capture.last().error, "Condition \"status != STATUS_CONNECTED\" is true. Returning: 0");
	tls->poll();
	EXPECT_EQ(capture.last().error, "Condition \"status != STATUS_CONNECTED && status != STATUS_HANDSHAKING\" is true.");

	// A certificate and key in use refuse reloading until the connection ends.
	Ref<X509CertificateMbedTLS> mcert = cert;
	Ref<CryptoKeyMbedTLS> mkey = key;
	Ref<StreamPeerTCP> ctcp, stcp;
	tcp_pair(ctcp, stcp);
	Ref<StreamPeerTLS> stls = accepted(stcp);
	EXPECT_EQ(mcert->get_lock_count(), 1);
	EXPECT_EQ(mkey->get_lock_count(), 1);
	EXPECT_EQ(cert->load_from_string(cert->save_to_string()), ERR_ALREADY_IN_USE);
	stls->disconnect_from_stream();
	EXPECT_EQ(mcert->get_lock_count(), 0);
	EXPECT_EQ(mkey->get_lock_count(), 0);
	// After a disconnect the peer can be used again.
	Ref<StreamPeerTCP> ctcp2, stcp2;
	tcp_pair(ctcp2, stcp2);
	EXPECT_EQ(stls->accept_stream(stcp2, TLSOptions::server(key, cert)), OK);
}

TEST_F(TLSStreamTest, ContextSetUp) {
	Ref<TLSContextMbedTLS> ctx;
	ctx.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(ctx->get_context(), nullptr);
	EXPECT_EQ(capture.last().error, "Condition \"!inited\" is true. Returning: nullptr");
	EXPECT_EQ(ctx->init_client(MBEDTLS_SSL_TRANSPORT_STREAM, "h", TLSOptions::server(key, cert)), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Condition \"p_options.is_null() || p_options->is_server()\" is true. Returning: ERR_INVALID_PARAMETER");
	ASSERT_EQ(ctx->init_client(MBEDTLS_SSL_TRANSPORT_STREAM, "h", TLSOptions::client(cert)), OK);
	EXPECT_NE(ctx->get_context(), nullptr);
	EXPECT_EQ(ctx->init_server(MBEDTLS_SSL_TRANSPORT_STREAM, TLSOptions::server(key, cert)), ERR_ALREADY_IN_USE);
	EXPECT_EQ(Ref<X509CertificateMbedTLS>(cert)->get_lock_count(), 1);
	EXPECT_EQ(Ref<CryptoKeyMbedTLS>(key)->get_lock_count(), 0);
	ctx->clear();
	EXPECT_EQ(Ref<X509CertificateMbedTLS>(cert)->get_lock_count(), 0);

	// A datagram server needs a set-up cookie context.
	capture.clear();
	EXPECT_EQ(ctx->init_server(MBEDTLS_SSL_TRANSPORT_DATAGRAM, TLSOptions::server(key, cert)), ERR_BUG);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: ERR_BUG");
	EXPECT_FALSE(ctx->is_inited());
	EXPECT_EQ(Ref<X509CertificateMbedTLS>(cert)->get_lock_count(), 0);

	// A key that does not belong to the certificate.
	Ref<Crypto> crypto = Ref<Crypto>(Crypto::create());
	Ref<CryptoKey> stranger = crypto->generate_rsa(512);
	EXPECT_EQ(ctx->init_server(MBEDTLS_SSL_TRANSPORT_STREAM, TLSOptions::server(stranger, cert)), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(capture.last().message.rfind("Invalid cert/key combination -", 0) == 0);
	EXPECT_EQ(Ref<X509CertificateMbedTLS>(cert)->get_lock_count(), 0);
	EXPECT_EQ(Ref<CryptoKeyMbedTLS>(stranger)->get_lock_count(), 0);
}

// HTTP over a real loopback connection, plain and with TLS, served by this test.
class HTTPOverTCPTest : public TLSStreamTest {
protected:
	// Reads one request head from the server side, then writes the response.
	void serve(Ref<HTTPClient> p_client, const Ref<StreamPeer> &p_server, const std::string &p_response, std::string *r_request = nullptr) {
		std::string request;
		pump([&]() {
			p_client->poll();
			uint8_t buf[512];
			int got = 0;
			if (p_server->get_partial_data(buf, sizeof(buf), got) == OK) {
				request.append((const char *)buf, got);
			} }, [&]() { return request.find("\r\n\r\n") != std::string::npos; });
		ASSERT_NE(request.find("\r\n\r\n"), std::string::npos);
		if (r_request) {
			*r_request = request;
		}
		ASSERT_EQ(p_server->put_data((const uint8_t *)p_response.data(), (int)p_response.size()), OK);
		pump([&]() { p_client->poll(); }, [&]() { return p_client->get_status() != HTTPClient::STATUS_REQUESTING; });
	}

	std::string body(Ref<HTTPClient> p_client) {
		std::string out;
		pump([&]() {
			const PackedByteArray piece = p_client->read_response_body_chunk();
			out.append((const char *)piece.ptr(), piece.size()); }, [&]() { return p_client->get_status() != HTTPClient::STATUS_BODY; });
		return out;
	}
};

TEST_F(HTTPOverTCPTest, PlainRequestsAndReadUntilClose) {
	Ref<HTTPClient> client = Ref<HTTPClient>(HTTPClient::create());
	ASSERT_EQ(client->connect_to_host("127.0.0.1", port), OK);
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTING);
	ASSERT_TRUE(pump([&]() { client->poll(); }, [&]() { return client->get_status() == HTTPClient::STATUS_CONNECTED && server->is_connection_available(); }));
	Ref<StreamPeerTCP> peer = server->take_connection();

	std::string request;
	ASSERT_EQ(client->request(HTTPClient::METHOD_GET, "/x", Vector<String>(), nullptr, 0), OK);
	serve(client, peer, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", &request);
	EXPECT_EQ(request.rfind("GET /x HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n", 0), 0u) << request;
	EXPECT_EQ(client->get_response_code(), 200);
	EXPECT_EQ(body(client), "ok");
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);
	EXPECT_EQ(client->poll(), OK);

	// A body that runs until the server closes.
	ASSERT_EQ(client->request(HTTPClient::METHOD_GET, "/y", Vector<String>(), nullptr, 0), OK);
	serve(client, peer, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nuntil the end");
	ASSERT_EQ(client->get_status(), HTTPClient::STATUS_BODY);
	peer->disconnect_from_host();
	EXPECT_EQ(body(client), "until the end");
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_DISCONNECTED);
	EXPECT_EQ(client->poll(), ERR_UNCONFIGURED);
}

TEST_F(HTTPOverTCPTest, PollNoticesAClosedConnection) {
	Ref<HTTPClient> client = Ref<HTTPClient>(HTTPClient::create());
	ASSERT_EQ(client->connect_to_host("127.0.0.1", port), OK);
	ASSERT_TRUE(pump([&]() { client->poll(); }, [&]() { return client->get_status() == HTTPClient::STATUS_CONNECTED && server->is_connection_available(); }));
	Ref<StreamPeerTCP> peer = server->take_connection();
	ASSERT_EQ(client->request(HTTPClient::METHOD_GET, "/", Vector<String>(), nullptr, 0), OK);
	serve(client, peer, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nall");
	std::string got;
	pump([&]() {
		const PackedByteArray piece = client->read_response_body_chunk();
		got.append((const char *)piece.ptr(), piece.size()); }, [&]() { return got.size() >= 3; });
	EXPECT_EQ(got, "all");
	ASSERT_EQ(client->get_status(), HTTPClient::STATUS_BODY);
	peer->disconnect_from_host();
	// Polling before reading finds the stream gone.
	EXPECT_TRUE(pump([&]() { client->poll(); }, [&]() { return client->get_status() == HTTPClient::STATUS_CONNECTION_ERROR; }));
	EXPECT_EQ(client->poll(), ERR_CONNECTION_ERROR);
}

TEST_F(HTTPOverTCPTest, NobodyListening) {
	server->stop();
	Ref<HTTPClient> client = Ref<HTTPClient>(HTTPClient::create());
	Error err = client->connect_to_host("127.0.0.1", port);
	if (err == OK) {
		EXPECT_TRUE(pump([&]() { client->poll(); }, [&]() { return client->get_status() != HTTPClient::STATUS_CONNECTING; }));
	}
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CANT_CONNECT);
	EXPECT_EQ(client->poll(), ERR_CANT_CONNECT);
}

TEST_F(HTTPOverTCPTest, HttpsWithTheServersCertificate) {
	Ref<HTTPClient> client = Ref<HTTPClient>(HTTPClient::create());
	ASSERT_EQ(client->connect_to_host("https://127.0.0.1", port, TLSOptions::client(cert, "localhost")), OK);
	ASSERT_TRUE(pump([&]() { client->poll(); }, [&]() { return client->get_status() != HTTPClient::STATUS_CONNECTING || server->is_connection_available(); }));
	Ref<StreamPeerTCP> stcp = server->take_connection();
	ASSERT_TRUE(stcp.is_valid());
	Ref<StreamPeerTLS> stls = accepted(stcp);
	ASSERT_TRUE(pump([&]() { client->poll(); if (stls->get_status() == StreamPeerTLS::STATUS_CONNECTED) { stls->poll(); } }, [&]() { return client->get_status() != HTTPClient::STATUS_CONNECTING; }));
	ASSERT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);
	EXPECT_NE(Object::cast_to<StreamPeerTLS>(client->get_connection().ptr()), nullptr);

	std::string request;
	const std::string payload = "{\"a\":1}";
	ASSERT_EQ(client->request(HTTPClient::METHOD_POST, "/api", Vector<String>(), (const uint8_t *)payload.data(), (int)payload.size()), OK);
	serve(client, stls, "HTTP/1.1 201 Created\r\nTransfer-Encoding: chunked\r\n\r\n4\r\ndone\r\n0\r\n\r\n", &request);
	// The port is not the default one, so it is named.
	EXPECT_EQ(request.rfind("POST /api HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nContent-Length: 7\r\n", 0), 0u) << request;
	EXPECT_EQ(client->get_response_code(), 201);
	EXPECT_EQ(body(client), "done");
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);
}

TEST_F(HTTPOverTCPTest, HttpsHandshakeFailure) {
	Ref<HTTPClient> client = Ref<HTTPClient>(HTTPClient::create());
	// The certificate names "localhost", not the address dialled.
	ASSERT_EQ(client->connect_to_host("https://127.0.0.1", port, TLSOptions::client(cert)), OK);
	ASSERT_TRUE(pump([&]() { client->poll(); }, [&]() { return server->is_connection_available(); }));
	Ref<StreamPeerTLS> stls = accepted(server->take_connection());
	ErrorCapture quiet;
	ASSERT_TRUE(pump([&]() { client->poll(); if (stls->get_status() == StreamPeerTLS::STATUS_CONNECTED) { stls->poll(); } }, [&]() { return client->get_status() != HTTPClient::STATUS_CONNECTING; }));
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_TLS_HANDSHAKE_ERROR);
	EXPECT_EQ(client->poll(), ERR_CONNECTION_ERROR);
}

TEST_F(HTTPOverTCPTest, HttpsThroughAProxyTunnel) {
	// The test plays the proxy: it answers CONNECT, then runs TLS on the same connection.
	Ref<HTTPClient> client = Ref<HTTPClient>(HTTPClient::create());
	client->set_https_proxy("127.0.0.1", port);
	ASSERT_EQ(client->connect_to_host("https://secure.example", 443, TLSOptions::client(cert, "localhost")), OK);
	ASSERT_TRUE(pump([&]() { client->poll(); }, [&]() { return server->is_connection_available(); }));
	Ref<StreamPeerTCP> proxy = server->take_connection();
	std::string connect_request;
	pump([&]() {
		client->poll();
		uint8_t buf[512];
		int got = 0;
		if (proxy->get_partial_data(buf, sizeof(buf), got) == OK) {
			connect_request.append((const char *)buf, got);
		} }, [&]() { return connect_request.find("\r\n\r\n") != std::string::npos; });
	EXPECT_EQ(connect_request.rfind("CONNECT secure.example:443 HTTP/1.1\r\nHost: secure.example:443\r\nUser-Agent: ZalvoEngine/", 0), 0u) << connect_request;
	const std::string ok = "HTTP/1.1 200 Connection established\r\n\r\n";
	ASSERT_EQ(proxy->put_data((const uint8_t *)ok.data(), (int)ok.size()), OK);
	Ref<StreamPeerTLS> stls = accepted(proxy);
	ASSERT_TRUE(pump([&]() { client->poll(); if (stls->get_status() == StreamPeerTLS::STATUS_CONNECTED) { stls->poll(); } }, [&]() { return client->get_status() != HTTPClient::STATUS_CONNECTING; }));
	ASSERT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);

	std::string request;
	ASSERT_EQ(client->request(HTTPClient::METHOD_GET, "/", Vector<String>(), nullptr, 0), OK);
	serve(client, stls, "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecret", &request);
	// Through the tunnel the request names the real server, on its default port.
	EXPECT_EQ(request.rfind("GET / HTTP/1.1\r\nHost: secure.example\r\n", 0), 0u) << request;
	EXPECT_EQ(body(client), "secret");
}

TEST_F(HTTPOverTCPTest, ProxyRefusingTheTunnel) {
	Ref<HTTPClient> client = Ref<HTTPClient>(HTTPClient::create());
	client->set_https_proxy("127.0.0.1", port);
	ASSERT_EQ(client->connect_to_host("https://secure.example", -1, TLSOptions::client(cert)), OK);
	ASSERT_TRUE(pump([&]() { client->poll(); }, [&]() { return server->is_connection_available(); }));
	Ref<StreamPeerTCP> proxy = server->take_connection();
	std::string seen;
	pump([&]() {
		client->poll();
		uint8_t buf[512];
		int got = 0;
		if (proxy->get_partial_data(buf, sizeof(buf), got) == OK) {
			seen.append((const char *)buf, got);
		} }, [&]() { return seen.find("\r\n\r\n") != std::string::npos; });
	const std::string no = "HTTP/1.1 403 Forbidden\r\n\r\n";
	ASSERT_EQ(proxy->put_data((const uint8_t *)no.data(), (int)no.size()), OK);
	Error last = OK;
	pump([&]() { last = client->poll(); }, [&]() { return client->get_status() != HTTPClient::STATUS_CONNECTING; });
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CANT_CONNECT);
	EXPECT_EQ(last, ERR_CANT_CONNECT);
}
