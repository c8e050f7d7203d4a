#pragma once

// The HTTP/1.1 client over TCP, optionally through TLS and through an HTTP or
// HTTPS proxy. Never blocks unless blocking mode is on: poll advances resolving,
// connecting, the TLS handshake, sending and the response head.

#include "core/io/http_client.h"
#include "core/io/stream_peer_tls.h"

class HTTPClientTCP : public HTTPClient {
	ZVCLASS(HTTPClientTCP, HTTPClient);

private:
	// The longest response head and trailer line accepted; a server sending more is
	// treated as a broken connection instead of filling memory.
	static const int MAX_HEAD_SIZE = 1 << 20;

	Status status = STATUS_DISCONNECTED;
	IP::ResolverID resolving = IP::RESOLVER_INVALID_ID;
	Array candidate_addresses; // Resolved addresses not tried yet, in resolver order.
	int conn_port = -1; // The server the requests are for.
	String conn_host;
	int dial_port = -1; // What is dialled: the server or a proxy.
	String dial_host;
	int http_proxy_port = -1; // -1: no proxy for plain requests.
	String http_proxy_host;
	int https_proxy_port = -1; // -1: no proxy tunnel for TLS requests.
	String https_proxy_host;
	bool blocking_mode_enabled = false;
	bool tls_handshaking = false;
	bool is_head_request = false;
	Ref<TLSOptions> tls_options;

	Vector<uint8_t> header_bytes;

	bool chunked = false;
	Vector<uint8_t> chunk_buffer;
	int chunk_remaining = 0; // Data plus CRLF still to read; 0: a size line comes next.
	bool in_trailer = false;
	int64_t body_length = -1;
	int64_t body_remaining = 0;
	bool read_until_close = false;

	Ref<StreamPeerBuffer> outgoing_buffer;
	Ref<StreamPeerTCP> tcp_stream;
	Ref<StreamPeer> connection;
	Ref<HTTPClientTCP> tunnel_client; // Opens the CONNECT tunnel through an HTTPS proxy.

	int response_code = 0;
	Vector<String> response_header_lines;
	int read_chunk_size = 65536;

	static bool _check_request_url(int p_method, const String &p_url);
	Error read_http_data(uint8_t *p_buffer, int p_bytes, int &r_received);
	// False when the head is malformed.
	bool _parse_response_head();
	Error _poll_tunnel();
	Error _poll_resolving();
	Error _poll_connecting();
	Error _poll_requesting();
	Error _dial(const IPAddress &p_address);

public:
	static HTTPClient *_create_func(bool p_notify_postinitialize);

	Error request(Method p_method, const String &p_url, const Vector<String> &p_headers, const uint8_t *p_body, int p_body_size) override;

	Error connect_to_host(const String &p_host, int p_port = -1, Ref<TLSOptions> p_tls_options = Ref<TLSOptions>()) override;
	void set_connection(const Ref<StreamPeer> &p_connection) override;
	Ref<StreamPeer> get_connection() const override;
	void close() override;
	Status get_status() const override;
	bool has_response() const override;
	bool is_response_chunked() const override;
	int get_response_code() const override;
	Error get_response_headers(List<String> *r_response) override;
	int64_t get_response_body_length() const override;
	PackedByteArray read_response_body_chunk() override;
	void set_blocking_mode(bool p_enable) override;
	bool is_blocking_mode_enabled() const override;
	void set_read_chunk_size(int p_size) override;
	int get_read_chunk_size() const override;
	Error poll() override;
	void set_http_proxy(const String &p_host, int p_port) override;
	void set_https_proxy(const String &p_host, int p_port) override;

	HTTPClientTCP();
};
