#include "core/io/http_client.h"
#include "core/io/http_client_tcp.h"
#include "core/object/class_db.h"
#include "core/version.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A stream whose far end is this test: what the client writes is recorded, what the
// "server" queued is handed out in pieces of at most `read_piece` bytes.
class ScriptedPeer : public StreamPeer {
	ZVCLASS(ScriptedPeer, StreamPeer);

public:
	std::string incoming;
	std::string outgoing;
	size_t read_pos = 0;
	int read_piece = 1 << 30;
	int write_piece = 1 << 30;
	bool closed = false;

	Error put_data(const uint8_t *p_data, int p_bytes) override {
		outgoing.append((const char *)p_data, p_bytes);
		return OK;
	}
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override {
		r_sent = std::min(p_bytes, write_piece);
		outgoing.append((const char *)p_data, r_sent);
		return OK;
	}
	Error get_data(uint8_t *p_buffer, int p_bytes) override {
		int got = 0;
		Error err = get_partial_data(p_buffer, p_bytes, got);
		return err != OK ? err : (got == p_bytes ? OK : ERR_FILE_EOF);
	}
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override {
		const size_t left = incoming.size() - read_pos;
		r_received = (int)std::min<size_t>({ left, (size_t)p_bytes, (size_t)read_piece });
		memcpy(p_buffer, incoming.data() + read_pos, r_received);
		read_pos += r_received;
		if (r_received == 0 && closed) {
			return ERR_FILE_EOF;
		}
		return OK;
	}
	int get_available_bytes() const override { return (int)(incoming.size() - read_pos); }
};

std::string text_of(const PackedByteArray &p_bytes) {
	return std::string((const char *)p_bytes.ptr(), p_bytes.size());
}

std::string utf8(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

Vector<String> headers(std::initializer_list<const char *> p_lines) {
	Vector<String> out;
	for (const char *l : p_lines) {
		out.push_back(String::utf8(l));
	}
	return out;
}

const std::string USER_AGENT = std::string("User-Agent: ZalvoEngine/") + ZALVO_VERSION_FULL_BUILD;

} // namespace

class HTTPClientTest : public ::testing::Test {
protected:
	Ref<HTTPClientTCP> client;
	Ref<ScriptedPeer> peer;

	void SetUp() override {
		client = Ref<HTTPClient>(HTTPClient::create());
		ASSERT_TRUE(client.is_valid());
		peer.instantiate();
	}

	// A connection to the given server name and port, carried by the scripted peer.
	void attach(const char *p_host = "example.com", int p_port = 80) {
		{
			// No resolver in these tests: the name stays unresolved, the host and port stay set.
			ErrorCapture quiet;
			client->connect_to_host(p_host, p_port);
		}
		client->set_connection(peer);
		ASSERT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);
	}

	// Sends a request and reads the response head the server queued.
	void exchange(const std::string &p_response, HTTPClient::Method p_method = HTTPClient::METHOD_GET, const char *p_url = "/") {
		peer->incoming += p_response;
		ASSERT_EQ(client->request(p_method, p_url, Vector<String>(), nullptr, 0), OK);
		for (int i = 0; i < 1000 && client->get_status() == HTTPClient::STATUS_REQUESTING; i++) {
			ASSERT_EQ(client->poll(), OK);
		}
	}
};

TEST_F(HTTPClientTest, QueryStringFromDictionary) {
	Dictionary fields;
	fields["name"] = "a b";
	fields["x"] = Variant();
	Array tags;
	tags.push_back("u");
	tags.push_back("v");
	fields["tags"] = tags;
	fields["n"] = 5;
	fields[String::utf8("ü/&")] = "=";
	EXPECT_EQ(utf8(client->query_string_from_dict(fields)), "name=a%20b&x&tags=u&tags=v&n=5&%C3%BC%2F%26=%3D");
	EXPECT_EQ(client->query_string_from_dict(Dictionary()), String());
}

TEST_F(HTTPClientTest, VerifyHeaders) {
	EXPECT_EQ(client->verify_headers(headers({ "Host: x", "A:b" })), OK);
	struct Case {
		const char *header;
		const char *message;
	};
	const Case cases[] = {
		{ "   ", "Invalid HTTP header at index 1: empty." },
		{ ": x", "Invalid HTTP header at index 1: String must contain header-value pair, delimited by ':', but was: ': x'." },
		{ " no colon ", "Invalid HTTP header at index 1: String must contain header-value pair, delimited by ':', but was: ' no colon '." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(client->verify_headers(headers({ "Host: x", c.header })), ERR_INVALID_PARAMETER);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, c.message);
	}
}

TEST_F(HTTPClientTest, RequestText) {
	struct Case {
		const char *host;
		int port;
		HTTPClient::Method method;
		const char *url;
		std::vector<const char *> caller;
		const char *body;
		std::string expected_head;
	};
	const std::string tail = USER_AGENT + " (";
	const Case cases[] = {
		{ "example.com", 8080, HTTPClient::METHOD_GET, "/a?b=c", {}, "", "GET /a?b=c HTTP/1.1\r\nHost: example.com:8080\r\n" },
		{ "example.com", 80, HTTPClient::METHOD_GET, "/", {}, "", "GET / HTTP/1.1\r\nHost: example.com\r\n" },
		{ "example.com", 443, HTTPClient::METHOD_DELETE, "/", {}, "", "DELETE / HTTP/1.1\r\nHost: example.com:443\r\n" },
		{ "example.com", 80, HTTPClient::METHOD_POST, "/p", { "host: x" }, "hello", "POST /p HTTP/1.1\r\nhost: x\r\nContent-Length: 5\r\n" },
		{ "example.com", 80, HTTPClient::METHOD_PUT, "/p", { "X-Forwarded-Host: y", "Content-Length: 3" }, "abc", "PUT /p HTTP/1.1\r\nX-Forwarded-Host: y\r\nContent-Length: 3\r\nHost: example.com\r\n" },
		{ "example.com", 80, HTTPClient::METHOD_OPTIONS, "*", {}, "", "OPTIONS * HTTP/1.1\r\nHost: example.com\r\n" },
		{ "example.com", 80, HTTPClient::METHOD_CONNECT, "other.org:443", {}, "", "CONNECT other.org:443 HTTP/1.1\r\nHost: example.com\r\n" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.expected_head);
		client.instantiate();
		peer.instantiate();
		attach(c.host, c.port);
		Vector<String> hdrs;
		for (const char *h : c.caller) {
			hdrs.push_back(h);
		}
		const std::string body = c.body;
		ASSERT_EQ(client->request(c.method, c.url, hdrs, body.empty() ? nullptr : (const uint8_t *)body.data(), (int)body.size()), OK);
		EXPECT_EQ(client->get_status(), HTTPClient::STATUS_REQUESTING);
		// Nothing goes out before the poll.
		EXPECT_EQ(peer->outgoing, "");
		ASSERT_EQ(client->poll(), OK);
		const std::string &out = peer->outgoing;
		ASSERT_EQ(out.compare(0, c.expected_head.size(), c.expected_head), 0) << out;
		const std::string rest = out.substr(c.expected_head.size());
		ASSERT_EQ(rest.compare(0, tail.size(), tail), 0) << rest;
		const size_t end = rest.find(")\r\nAccept: */*\r\n\r\n");
		ASSERT_NE(end, std::string::npos);
		EXPECT_EQ(rest.substr(end + 18), body);
		EXPECT_EQ(out.find("Content-Length") == std::string::npos, body.empty());
	}
}

TEST_F(HTTPClientTest, CallerHeadersReplaceTheAutomaticOnes) {
	attach();
	ASSERT_EQ(client->request(HTTPClient::METHOD_GET, "/", headers({ "User-Agent: me", "ACCEPT: text/plain", "Accept-Encoding: gzip" }), nullptr, 0), OK);
	ASSERT_EQ(client->poll(), OK);
	EXPECT_EQ(peer->outgoing, "GET / HTTP/1.1\r\nUser-Agent: me\r\nACCEPT: text/plain\r\nAccept-Encoding: gzip\r\nHost: example.com\r\n\r\n");
}

TEST_F(HTTPClientTest, PlainRequestsThroughAProxyNameTheWholeTarget) {
	client->set_http_proxy("proxy.example", 3128);
	attach("http://example.com", -1);
	ASSERT_EQ(client->request(HTTPClient::METHOD_GET, "/path", Vector<String>(), nullptr, 0), OK);
	ASSERT_EQ(client->poll(), OK);
	EXPECT_EQ(peer->outgoing.rfind("GET http://example.com:80/path HTTP/1.1\r\nHost: example.com\r\n", 0), 0u) << peer->outgoing;
	// Removing the proxy restores the origin form at the next connection.
	client->set_http_proxy("", 1);
	peer.instantiate();
	attach("example.com", 80);
	ASSERT_EQ(client->request(HTTPClient::METHOD_GET, "/path", Vector<String>(), nullptr, 0), OK);
	ASSERT_EQ(client->poll(), OK);
	EXPECT_EQ(peer->outgoing.rfind("GET /path HTTP/1.1\r\n", 0), 0u);
}

TEST_F(HTTPClientTest, PartialSendsContinueAtTheNextPoll) {
	attach();
	peer->write_piece = 7;
	const std::string body(100, 'b');
	ASSERT_EQ(client->request(HTTPClient::METHOD_POST, "/", Vector<String>(), (const uint8_t *)body.data(), (int)body.size()), OK);
	int polls = 0;
	while (peer->outgoing.size() < body.size() + 50 && polls < 1000) {
		ASSERT_EQ(client->poll(), OK);
		polls++;
	}
	const size_t total = peer->outgoing.size();
	// Each poll sends at most one piece.
	EXPECT_GE(polls, (int)(total / 7));
	for (int i = 0; i < 100; i++) {
		client->poll();
	}
	EXPECT_EQ(peer->outgoing.substr(peer->outgoing.size() - 100), body);
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_REQUESTING);
}

TEST_F(HTTPClientTest, ResponseHeadAndHeaders) {
	attach();
	exchange("HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nX-A:  1 \r\nContent-Type : again\r\nContent-Length: 0\r\n\r\n");
	EXPECT_EQ(client->get_response_code(), 404);
	EXPECT_TRUE(client->has_response());
	Dictionary dict = client->_get_response_headers_as_dictionary();
	EXPECT_EQ(dict.size(), 3);
	EXPECT_EQ(String(dict["Content-Type"]), "again");
	EXPECT_EQ(String(dict["X-A"]), "1");
	EXPECT_EQ(String(dict["Content-Length"]), "0");
	// The lines are taken once.
	EXPECT_FALSE(client->has_response());
	EXPECT_EQ(client->_get_response_headers_as_dictionary().size(), 0);
	List<String> lines;
	EXPECT_EQ(client->get_response_headers(&lines), ERR_INVALID_PARAMETER);
}

TEST_F(HTTPClientTest, ResponseHeaderLinesAreStripped) {
	attach();
	// Bare line feeds end the head like CRLF pairs.
	exchange("HTTP/1.0 200 OK\nA: 1\n  B: 2  \nContent-Length: 2\n\nhi");
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_BODY);
	List<String> lines;
	ASSERT_EQ(client->get_response_headers(&lines), OK);
	std::vector<std::string> got;
	for (const String &l : lines) {
		got.push_back(utf8(l));
	}
	EXPECT_EQ(got, (std::vector<std::string>{ "A: 1", "B: 2", "Content-Length: 2" }));
	EXPECT_EQ(text_of(client->read_response_body_chunk()), "hi");
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);
}

TEST_F(HTTPClientTest, BodyEndRules) {
	struct Case {
		const char *name;
		HTTPClient::Method method;
		std::string response;
		bool server_closes;
		HTTPClient::Status after_head;
		std::vector<std::string> reads; // Each read's bytes, in order.
		HTTPClient::Status after_body;
		int64_t body_length;
		bool chunked;
	};
	const Case cases[] = {
		{ "content length", HTTPClient::METHOD_GET, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false,
				HTTPClient::STATUS_BODY, { "hello" }, HTTPClient::STATUS_CONNECTED, 5, false },
		{ "chunked", HTTPClient::METHOD_GET, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n3\r\nabc\r\n0\r\n\r\n", false,
				HTTPClient::STATUS_BODY, { "hello", "abc", "", "" }, HTTPClient::STATUS_CONNECTED, -1, true },
		{ "chunked with trailer", HTTPClient::METHOD_GET, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nA\r\n0123456789\r\n0\r\nX-T: 1\r\n\r\n", false,
				HTTPClient::STATUS_BODY, { "0123456789", "", "" }, HTTPClient::STATUS_CONNECTED, -1, true },
		{ "chunked wins over a length", HTTPClient::METHOD_GET, "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", false,
				HTTPClient::STATUS_BODY, { "ok", "", "" }, HTTPClient::STATUS_CONNECTED, 99, true },
		{ "Chunked is not chunked", HTTPClient::METHOD_GET, "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\nContent-Length: 3\r\n\r\n3\r\n", false,
				HTTPClient::STATUS_BODY, { "3\r\n" }, HTTPClient::STATUS_CONNECTED, 3, false },
		{ "read until close", HTTPClient::METHOD_GET, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nall of it", true,
				HTTPClient::STATUS_BODY, { "all of it" }, HTTPClient::STATUS_DISCONNECTED, -1, false },
		{ "no length, keep-alive", HTTPClient::METHOD_GET, "HTTP/1.1 204 No Content\r\nServer: s\r\n\r\n", false,
				HTTPClient::STATUS_CONNECTED, {}, HTTPClient::STATUS_CONNECTED, -1, false },
		{ "head", HTTPClient::METHOD_HEAD, "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n", false,
				HTTPClient::STATUS_BODY, { "" }, HTTPClient::STATUS_CONNECTED, 0, false },
		{ "negative length", HTTPClient::METHOD_GET, "HTTP/1.1 200 OK\r\nContent-Length: -7\r\n\r\n", false,
				HTTPClient::STATUS_CONNECTED, {}, HTTPClient::STATUS_CONNECTED, -1, false },
		{ "length without digits", HTTPClient::METHOD_GET, "HTTP/1.1 200 OK\r\nContent-Length: many\r\n\r\n", false,
				HTTPClient::STATUS_BODY, { "" }, HTTPClient::STATUS_CONNECTED, 0, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		client.instantiate();
		peer.instantiate();
		attach();
		peer->closed = c.server_closes;
		exchange(c.response, c.method);
		ASSERT_EQ(client->get_status(), c.after_head);
		EXPECT_EQ(client->get_response_body_length(), c.body_length);
		EXPECT_EQ(client->is_response_chunked(), c.chunked);
		for (size_t i = 0; i < c.reads.size(); i++) {
			SCOPED_TRACE(i);
			ASSERT_EQ(client->get_status(), HTTPClient::STATUS_BODY);
			EXPECT_EQ(text_of(client->read_response_body_chunk()), c.reads[i]);
		}
		EXPECT_EQ(client->get_status(), c.after_body);
	}
}

TEST_F(HTTPClientTest, BodiesArriveInPieces) {
	attach();
	peer->read_piece = 3;
	client->set_read_chunk_size(256);
	std::string body(1000, 'x');
	for (size_t i = 0; i < body.size(); i++) {
		body[i] = 'a' + i % 26;
	}
	exchange("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + body);
	std::string got;
	for (int i = 0; i < 2000 && client->get_status() == HTTPClient::STATUS_BODY; i++) {
		const PackedByteArray piece = client->read_response_body_chunk();
		// Small stream pieces are gathered up to the read chunk size.
		EXPECT_LE(piece.size(), 256);
		got += text_of(piece);
	}
	EXPECT_EQ(got, body);
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);

	// A chunked body split anywhere still comes back one whole chunk per read.
	exchange("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1f\r\n" + body.substr(0, 31) + "\r\n0\r\n\r\n");
	std::vector<std::string> pieces;
	for (int i = 0; i < 200 && client->get_status() == HTTPClient::STATUS_BODY; i++) {
		const PackedByteArray piece = client->read_response_body_chunk();
		if (!piece.is_empty()) {
			pieces.push_back(text_of(piece));
		}
	}
	EXPECT_EQ(pieces, std::vector<std::string>{ body.substr(0, 31) });
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);
}

TEST_F(HTTPClientTest, BlockingModeReadsWholePieces) {
	attach();
	client->set_blocking_mode(true);
	EXPECT_TRUE(client->is_blocking_mode_enabled());
	peer->read_piece = 2;
	exchange("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n123456789");
	ASSERT_EQ(client->get_status(), HTTPClient::STATUS_BODY);
	EXPECT_EQ(text_of(client->read_response_body_chunk()), "123456789");
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);
}

TEST_F(HTTPClientTest, KeepAliveServesSeveralRequests) {
	attach();
	for (const char *text : { "one", "second" }) {
		const std::string t = text;
		exchange("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(t.size()) + "\r\n\r\n" + t);
		EXPECT_EQ(text_of(client->read_response_body_chunk()), t);
		EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);
	}
	EXPECT_EQ(std::count(peer->outgoing.begin(), peer->outgoing.end(), '\n'), 10);
}

TEST_F(HTTPClientTest, BadChunkCoding) {
	struct Case {
		std::string body;
		const char *report;
		int good_reads;
	};
	const Case cases[] = {
		{ std::string(40, '1'), "HTTP Invalid chunk hex len", 0 },
		{ "5g\r\n", "HTTP Chunk len not in hex!!", 0 },
		{ " 5\r\n", "HTTP Chunk len not in hex!!", 0 },
		{ "1000001\r\n", "HTTP Chunk too big!! >16mb", 0 },
		{ "FFFFFFFFFFFFFFFFFFFFFF\r\n", "HTTP Chunk too big!! >16mb", 0 },
		{ "3\r\nabcXY", "HTTP Invalid chunk terminator (not \\r\\n)", 0 },
		{ "1\r\na\r\n2\r\nbc\n\n", "HTTP Invalid chunk terminator (not \\r\\n)", 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.body);
		client.instantiate();
		peer.instantiate();
		attach();
		exchange("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + c.body);
		ErrorCapture capture;
		int reads = 0;
		for (int i = 0; i < 100 && client->get_status() == HTTPClient::STATUS_BODY; i++) {
			reads += !client->read_response_body_chunk().is_empty();
		}
		EXPECT_EQ(reads, c.good_reads);
		EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTION_ERROR);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, c.report);
		EXPECT_EQ(client->poll(), ERR_CONNECTION_ERROR);
	}
}

TEST_F(HTTPClientTest, ServerClosingMidBody) {
	attach();
	peer->closed = true;
	exchange("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
	EXPECT_EQ(text_of(client->read_response_body_chunk()), "abc");
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_DISCONNECTED);

	// Closed before the head ended.
	peer.instantiate();
	peer->closed = true;
	attach();
	peer->incoming = "HTTP/1.1 200 OK\r\nContent-";
	ASSERT_EQ(client->request(HTTPClient::METHOD_GET, "/", Vector<String>(), nullptr, 0), OK);
	EXPECT_EQ(client->poll(), ERR_CONNECTION_ERROR);
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTION_ERROR);
}

TEST_F(HTTPClientTest, StatusCodesThatAreNoNumberOfTheirKindAreRefused) {
	const struct {
		const char *line;
		int code; // -1: the head is refused.
	} cases[] = {
		{ "HTTP/1.1 200 OK", 200 },
		{ "HTTP/1.1 999999999 Nine digits", 999999999 },
		{ "HTTP/1.1", 0 },
		{ "HTTP/1.1 99999999999999999999 Too long", -1 },
		{ "HTTP/1.1 2147483648 Past int", -1 },
		{ "HTTP/1.1 -404 Negative", -1 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.line);
		client->close();
		peer.instantiate();
		attach();
		peer->incoming = std::string(c.line) + "\r\nContent-Length: 0\r\n\r\n";
		ASSERT_EQ(client->request(HTTPClient::METHOD_GET, "/", Vector<String>(), nullptr, 0), OK);
		ErrorCapture capture;
		Error err = OK;
		for (int i = 0; i < 1000 && err == OK && client->get_status() == HTTPClient::STATUS_REQUESTING; i++) {
			err = client->poll();
		}
		EXPECT_TRUE(capture.empty());
		if (c.code < 0) {
			EXPECT_EQ(err, ERR_CONNECTION_ERROR);
			EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTION_ERROR);
			EXPECT_EQ(client->get_response_code(), 0);
			EXPECT_FALSE(client->has_response());
		} else {
			EXPECT_EQ(err, OK);
			EXPECT_EQ(client->get_status(), HTTPClient::STATUS_BODY);
			EXPECT_EQ(client->get_response_code(), c.code);
		}
	}
}

TEST_F(HTTPClientTest, EndlessHeadIsRefused) {
	attach();
	peer->incoming = "HTTP/1.1 200 OK\r\nX: " + std::string(1100000, 'a');
	ASSERT_EQ(client->request(HTTPClient::METHOD_GET, "/", Vector<String>(), nullptr, 0), OK);
	EXPECT_EQ(client->poll(), ERR_CONNECTION_ERROR);
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTION_ERROR);
}

TEST_F(HTTPClientTest, RequestRefusals) {
	ErrorCapture capture;
	EXPECT_EQ(client->request(HTTPClient::METHOD_GET, "/", Vector<String>(), nullptr, 0), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Condition \"status != STATUS_CONNECTED\" is true. Returning: ERR_INVALID_PARAMETER");
	attach();
	EXPECT_EQ(client->request((HTTPClient::Method)9, "/", Vector<String>(), nullptr, 0), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Index p_method = 9 is out of bounds (METHOD_MAX = 9).");
	EXPECT_EQ(client->request((HTTPClient::Method)-1, "/", Vector<String>(), nullptr, 0), ERR_INVALID_PARAMETER);
	struct UrlCase {
		HTTPClient::Method method;
		const char *url;
	};
	const UrlCase bad_urls[] = {
		{ HTTPClient::METHOD_GET, "index.html" },
		{ HTTPClient::METHOD_GET, "*" },
		{ HTTPClient::METHOD_CONNECT, ":443" },
		{ HTTPClient::METHOD_CONNECT, "host:" },
		{ HTTPClient::METHOD_CONNECT, "/" },
		{ HTTPClient::METHOD_OPTIONS, "**" },
	};
	for (const UrlCase &c : bad_urls) {
		capture.clear();
		EXPECT_EQ(client->request(c.method, c.url, Vector<String>(), nullptr, 0), ERR_INVALID_PARAMETER) << c.url;
		EXPECT_EQ(capture.last().error, "Condition \"!_check_request_url(p_method, p_url)\" is true. Returning: ERR_INVALID_PARAMETER");
	}
	EXPECT_EQ(client->request(HTTPClient::METHOD_GET, "/", headers({ "bad" }), nullptr, 0), ERR_INVALID_PARAMETER);
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);

	capture.clear();
	client->set_read_chunk_size(255);
	client->set_read_chunk_size((1 << 24) + 1);
	client->set_read_chunk_size(-1);
	EXPECT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.last().error, "Condition \"p_size < 256 || p_size > (1 << 24)\" is true.");
	EXPECT_EQ(client->get_read_chunk_size(), 65536);
	client->set_read_chunk_size(1 << 24);
	EXPECT_EQ(client->get_read_chunk_size(), 1 << 24);

	capture.clear();
	client.instantiate();
	EXPECT_EQ(client->read_response_body_chunk().size(), 0);
	EXPECT_EQ(capture.last().error, "Condition \"status != STATUS_BODY\" is true. Returning: PackedByteArray()");
	EXPECT_EQ(client->poll(), ERR_UNCONFIGURED);
}

TEST_F(HTTPClientTest, ConnectRefusals) {
	ErrorCapture capture;
	EXPECT_EQ(client->connect_to_host("abc", 80), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Condition \"conn_host.length() < HOST_MIN_LEN\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(client->connect_to_host("http://abc", 80), ERR_INVALID_PARAMETER);

	// No TLS implementation is installed in these tests.
	ASSERT_FALSE(StreamPeerTLS::is_available());
	EXPECT_EQ(client->connect_to_host("https://example.com"), ERR_UNAVAILABLE);
	EXPECT_EQ(capture.last().message, "HTTPS is not available in this build.");
	EXPECT_EQ(client->connect_to_host("example.com", 443, TLSOptions::server(Ref<CryptoKey>(), Ref<X509Certificate>())), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Condition \"tls_options.is_valid() && tls_options->is_server()\" is true. Returning: ERR_INVALID_PARAMETER");
	// "http://" drops the options.
	capture.clear();
	client->connect_to_host("HTTP://example.com", -1, TLSOptions::client());
	EXPECT_FALSE(capture.has("HTTPS"));

	capture.clear();
	client->set_connection(Ref<StreamPeer>());
	EXPECT_EQ(capture.last().message, "Connection is not a reference to a valid StreamPeer object.");
	EXPECT_NE(client->get_status(), HTTPClient::STATUS_CONNECTED);
}

TEST_F(HTTPClientTest, CloseKeepsTheSettings) {
	client->set_http_proxy("proxy.example", 8080);
	client->set_blocking_mode(true);
	client->set_read_chunk_size(1024);
	attach();
	exchange("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n");
	ASSERT_EQ(client->get_status(), HTTPClient::STATUS_BODY);
	client->close();
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_DISCONNECTED);
	EXPECT_EQ(client->get_response_code(), 0);
	EXPECT_EQ(client->get_response_body_length(), -1);
	EXPECT_FALSE(client->has_response());
	EXPECT_TRUE(client->get_connection().is_null());
	EXPECT_TRUE(client->is_blocking_mode_enabled());
	EXPECT_EQ(client->get_read_chunk_size(), 1024);
}

TEST_F(HTTPClientTest, ScriptFacingRegistration) {
	ClassDB::register_abstract_class<StreamPeer>();
	ClassDB::register_custom_instance_class<HTTPClient>();
	Object *made = ClassDB::instantiate("HTTPClient");
	ASSERT_NE(made, nullptr);
	EXPECT_NE(Object::cast_to<HTTPClientTCP>(made), nullptr);
	memdelete(made);
	bool valid = false;
	EXPECT_EQ(ClassDB::get_integer_constant("HTTPClient", "RESPONSE_NETWORK_AUTH_REQUIRED", &valid), 511);
	EXPECT_TRUE(valid);
	EXPECT_EQ(ClassDB::get_integer_constant("HTTPClient", "METHOD_MAX", &valid), 9);
	EXPECT_EQ(ClassDB::get_integer_constant("HTTPClient", "STATUS_TLS_HANDSHAKE_ERROR", &valid), 9);
	EXPECT_TRUE(ClassDB::has_method("HTTPClient", "query_string_from_dict"));
	EXPECT_TRUE(ClassDB::has_method("HTTPClient", "request_raw"));
}
