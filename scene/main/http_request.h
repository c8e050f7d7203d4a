#pragma once

// Performs one HTTP or HTTPS request at a time and reports its outcome once through
// "request_completed": follows redirects, inflates compressed bodies, can write the
// body to a file, enforces a size limit and a time-out.

#include "core/crypto/crypto.h"
#include "core/io/file_access.h"
#include "core/io/http_client.h"
#include "core/io/stream_peer_gzip.h"
#include "core/os/thread.h"
#include "scene/main/node.h"

#include <atomic>

class Timer;

class HTTPRequest : public Node {
	ZVCLASS(HTTPRequest, Node);

public:
	enum Result {
		RESULT_SUCCESS,
		RESULT_CHUNKED_BODY_SIZE_MISMATCH,
		RESULT_CANT_CONNECT,
		RESULT_CANT_RESOLVE,
		RESULT_CONNECTION_ERROR,
		RESULT_TLS_HANDSHAKE_ERROR,
		RESULT_NO_RESPONSE,
		RESULT_BODY_SIZE_LIMIT_EXCEEDED,
		RESULT_BODY_DECOMPRESS_FAILED,
		RESULT_REQUEST_FAILED,
		RESULT_DOWNLOAD_FILE_CANT_OPEN,
		RESULT_DOWNLOAD_FILE_WRITE_ERROR,
		RESULT_REDIRECT_LIMIT_REACHED,
		RESULT_TIMEOUT,
	};

private:
	bool requesting = false;
	bool request_issued = false;
	bool response_seen = false;
	int status_code = 0;
	Vector<String> header_lines;
	PackedByteArray body_buffer;
	int expected_length = -1;
	std::atomic<int> bytes_received{ 0 };
	std::atomic<int> bytes_delivered{ 0 };
	int redirect_count = 0;
	int max_redirects = 8;
	int body_size_limit = -1;
	double timeout = 0.0;
	std::atomic<bool> use_threads{ false };
	bool accept_gzip = true;
	String download_file;
	bool secure = false;
	Ref<TLSOptions> tls_options;
	String host;
	int port = 80;
	String request_path;
	Vector<String> request_headers;
	HTTPClient::Method http_method = HTTPClient::METHOD_GET;
	PackedByteArray request_body;
	Ref<HTTPClient> http_client;
	Ref<StreamPeerGZIP> body_inflater;
	Ref<FileAccess> download_target;
	Thread worker_thread;
	std::atomic<bool> quit_requested{ false };
	Timer *timeout_timer = nullptr;

	Error _parse_url(const String &p_url);
	Error open_connection();
	bool _update_connection();
	// Answers whether it decided the step; r_verdict is then what the step returns.
	bool process_response_headers(bool &r_verdict);
	void finish_later(int p_result, int p_code, const PackedStringArray &p_headers, const PackedByteArray &p_body);
	void complete_request(int p_result, int p_code, const PackedStringArray &p_headers, const PackedByteArray &p_body);
	void on_timeout();
	static void worker_loop(void *p_userdata);
	static bool header_present(const Vector<String> &p_lines, const String &p_name);
	static String header_value(const Vector<String> &p_lines, const String &p_name);

	Error _request(const String &p_url, const Vector<String> &p_headers, HTTPClient::Method p_method, const String &p_body);
	PackedStringArray _header_array() const;

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	Error request_raw(const String &p_url, const Vector<String> &p_custom_headers = Vector<String>(), HTTPClient::Method p_method = HTTPClient::METHOD_GET, const Vector<uint8_t> &p_request_data_raw = Vector<uint8_t>());
	void cancel_request();
	HTTPClient::Status get_http_client_status() const;

	void set_use_threads(bool p_use);
	bool is_using_threads() const { return use_threads.load(); }
	void set_accept_gzip(bool p_gzip) { accept_gzip = p_gzip; }
	bool is_accepting_gzip() const { return accept_gzip; }
	void set_download_file(const String &p_file);
	String get_download_file() const { return download_file; }
	void set_download_chunk_size(int p_chunk_size);
	int get_download_chunk_size() const;
	void set_body_size_limit(int p_bytes);
	int get_body_size_limit() const { return body_size_limit; }
	void set_max_redirects(int p_max) { max_redirects = p_max; }
	int get_max_redirects() const { return max_redirects; }
	void set_timeout(double p_timeout);
	double get_timeout() const { return timeout; }
	int get_downloaded_bytes() const { return bytes_received.load(); }
	int get_body_size() const { return expected_length; }
	void set_http_proxy(const String &p_host, int p_port);
	void set_https_proxy(const String &p_host, int p_port);
	void set_tls_options(const Ref<TLSOptions> &p_options);

	// What the request line and connection use, for callers that check a URL.
	bool is_secure() const { return secure; }
	String get_host() const { return host; }
	int get_port() const { return port; }
	String get_request_path() const { return request_path; }

	HTTPRequest();
	~HTTPRequest() override;
};
