#include "scene/main/http_request.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/os/os.h"
#include "scene/main/timer.h"

namespace {

// Splits a URL into scheme (lower-cased, with its "://"), host (lower-cased), port
// (0 when not given), path (from the first "/" on, query included) and fragment.
Error split_url(const String &p_url, String &r_scheme, String &r_host, int &r_port, String &r_path, String &r_fragment) {
	r_scheme = String();
	r_host = String();
	r_port = 0;
	r_path = String();
	r_fragment = String();
	String base = p_url;
	const int scheme_end = base.find("://");
	if (scheme_end > 0) {
		r_scheme = base.substr(0, scheme_end + 3).to_lower();
		base = base.substr(scheme_end + 3);
	}
	const int hash = base.find_char('#');
	if (hash >= 0) {
		r_fragment = base.substr(hash + 1);
		base = base.substr(0, hash);
	}
	const int slash = base.find_char('/');
	if (slash >= 0) {
		r_path = base.substr(slash);
		base = base.substr(0, slash);
	}
	// The user-info part is not sent to the host.
	const int at = base.rfind("@");
	if (at >= 0) {
		base = base.substr(at + 1);
	}
	if (base.begins_with("[")) {
		const int close = base.rfind("]");
		if (close < 0) {
			return ERR_INVALID_PARAMETER;
		}
		const String rest = base.substr(close + 1);
		r_host = base.substr(1, close - 1).to_lower();
		if (!rest.is_empty()) {
			if (!rest.begins_with(":")) {
				return ERR_INVALID_PARAMETER;
			}
			base = rest;
		} else {
			base = String();
		}
	} else {
		const int colon = base.rfind(":");
		if (colon >= 0) {
			r_host = base.substr(0, colon).to_lower();
			base = base.substr(colon);
		} else {
			r_host = base.to_lower();
			base = String();
		}
	}
	if (base.begins_with(":")) {
		const String port_text = base.substr(1);
		if (port_text.is_empty() || !port_text.is_valid_int()) {
			return ERR_INVALID_PARAMETER;
		}
		const int64_t port = port_text.to_int();
		if (port < 1 || port > 65535) {
			return ERR_INVALID_PARAMETER;
		}
		r_port = int(port);
	}
	if (r_host.is_empty()) {
		return ERR_INVALID_PARAMETER;
	}
	return OK;
}

PackedStringArray to_packed(const Vector<String> &p_lines) {
	PackedStringArray out;
	for (const String &line : p_lines) {
		out.push_back(line);
	}
	return out;
}

} // namespace

HTTPRequest::HTTPRequest() {
	http_client = Ref<HTTPClient>(HTTPClient::create());
	tls_options = TLSOptions::client();
	timeout_timer = memnew(Timer);
	timeout_timer->set_one_shot(true);
	timeout_timer->connect("timeout", callable_mp(this, &HTTPRequest::on_timeout));
	add_child(timeout_timer);
}

HTTPRequest::~HTTPRequest() {
	if (worker_thread.is_started()) {
		quit_requested = true;
		worker_thread.wait_to_finish();
	}
}

Error HTTPRequest::_parse_url(const String &p_url) {
	secure = false;
	request_path = String();
	request_issued = false;
	port = 80;
	response_seen = false;
	expected_length = -1;
	body_buffer.clear();
	bytes_received = 0;
	bytes_delivered = 0;
	redirect_count = 0;

	String scheme;
	String fragment;
	const Error err = split_url(p_url, scheme, host, port, request_path, fragment);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Error parsing URL: '%s'.", p_url));
	if (scheme == "https://") {
		secure = true;
	} else if (scheme != "http://") {
		ERR_FAIL_V_MSG(ERR_INVALID_PARAMETER, vformat("Invalid URL scheme: '%s'.", scheme));
	}
	if (port == 0) {
		port = secure ? 443 : 80;
	}
	if (request_path.is_empty()) {
		request_path = "/";
	}
	return OK;
}

bool HTTPRequest::header_present(const Vector<String> &p_lines, const String &p_name) {
	const String name = p_name.to_lower();
	for (const String &line : p_lines) {
		if (line.strip_edges().to_lower().begins_with(name)) {
			return true;
		}
	}
	return false;
}

String HTTPRequest::header_value(const Vector<String> &p_lines, const String &p_name) {
	const String name = p_name.to_lower();
	for (const String &line : p_lines) {
		const int colon = line.find_char(':');
		if (colon <= 0) {
			continue;
		}
		const String key = line.substr(0, colon);
		const String value = line.substr(colon + 1);
		if (value.is_empty()) {
			continue;
		}
		if (key.strip_edges().to_lower() == name) {
			return value.strip_edges();
		}
	}
	return String();
}

Error HTTPRequest::_request(const String &p_url, const Vector<String> &p_headers, HTTPClient::Method p_method, const String &p_body) {
	const CharString utf8 = p_body.utf8();
	PackedByteArray raw;
	raw.resize(utf8.length());
	if (utf8.length() > 0) {
		memcpy(raw.ptrw(), utf8.get_data(), utf8.length());
	}
	return request_raw(p_url, p_headers, p_method, raw);
}

Error HTTPRequest::request_raw(const String &p_url, const Vector<String> &p_custom_headers, HTTPClient::Method p_method, const Vector<uint8_t> &p_request_data_raw) {
	ERR_FAIL_COND_V(!is_inside_tree(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V_MSG(requesting, ERR_BUSY, "HTTPRequest is processing a request. Wait for completion or cancel it before attempting a new one.");
	ERR_FAIL_COND_V(http_client.is_null(), ERR_UNCONFIGURED);

	if (timeout > 0) {
		timeout_timer->stop();
		timeout_timer->start(timeout);
	}
	http_method = p_method;
	const Error err = _parse_url(p_url);
	if (err != OK) {
		// No request started: its time-out must not report one later.
		timeout_timer->stop();
		return err;
	}
	request_headers = p_custom_headers;
	if (accept_gzip && !header_present(request_headers, "Accept-Encoding")) {
		request_headers.push_back("Accept-Encoding: gzip, deflate");
	}
	request_body = p_request_data_raw;
	requesting = true;

	if (use_threads.load()) {
		quit_requested = false;
		http_client->set_blocking_mode(true);
		worker_thread.start(&HTTPRequest::worker_loop, this);
		return OK;
	}
	http_client->set_blocking_mode(false);
	if (open_connection() != OK) {
		finish_later(RESULT_CANT_CONNECT, 0, PackedStringArray(), PackedByteArray());
		return ERR_CANT_CONNECT;
	}
	set_process_internal(true);
	return OK;
}

Error HTTPRequest::open_connection() {
	return http_client->connect_to_host(host, port, secure ? tls_options : Ref<TLSOptions>());
}

PackedStringArray HTTPRequest::_header_array() const {
	return to_packed(header_lines);
}

bool HTTPRequest::process_response_headers(bool &r_verdict) {
	if (!http_client->has_response()) {
		finish_later(RESULT_NO_RESPONSE, 0, PackedStringArray(), PackedByteArray());
		r_verdict = true;
		return true;
	}
	response_seen = true;
	status_code = http_client->get_response_code();
	List<String> lines;
	http_client->get_response_headers(&lines);
	header_lines.clear();
	for (const String &line : lines) {
		header_lines.push_back(line);
	}
	bytes_received = 0;
	bytes_delivered = 0;
	body_inflater.unref();

	if (status_code == 301 || status_code == 302) {
		if (max_redirects >= 0 && redirect_count >= max_redirects) {
			finish_later(RESULT_REDIRECT_LIMIT_REACHED, status_code, _header_array(), PackedByteArray());
			r_verdict = true;
			return true;
		}
		String target;
		for (const String &line : header_lines) {
			if (line.to_lower().begins_with("location: ")) {
				target = line.substr(9).strip_edges();
			}
		}
		if (!target.is_empty()) {
			http_client->close();
			const int remembered = redirect_count;
			if (target.begins_with("http")) {
				_parse_url(target);
			} else {
				request_path = target;
			}
			if (open_connection() == OK) {
				request_issued = false;
				response_seen = false;
				expected_length = -1;
				body_buffer.clear();
				bytes_received = 0;
				bytes_delivered = 0;
				redirect_count = remembered + 1;
				r_verdict = false;
				return true;
			}
		}
	}

	if (accept_gzip) {
		const String encoding = header_value(header_lines, "Content-Encoding").to_lower();
		if (encoding == "gzip" || encoding == "deflate") {
			body_inflater.instantiate();
			body_inflater->start_decompression(encoding == "deflate", http_client->get_read_chunk_size());
		}
	}
	return false;
}

bool HTTPRequest::_update_connection() {
	bool verdict = false;
	switch (http_client->get_status()) {
		case HTTPClient::STATUS_DISCONNECTED:
		case HTTPClient::STATUS_CANT_CONNECT:
			finish_later(RESULT_CANT_CONNECT, 0, PackedStringArray(), PackedByteArray());
			return true;
		case HTTPClient::STATUS_CANT_RESOLVE:
			finish_later(RESULT_CANT_RESOLVE, 0, PackedStringArray(), PackedByteArray());
			return true;
		case HTTPClient::STATUS_CONNECTION_ERROR:
			finish_later(RESULT_CONNECTION_ERROR, 0, PackedStringArray(), PackedByteArray());
			return true;
		case HTTPClient::STATUS_TLS_HANDSHAKE_ERROR:
			finish_later(RESULT_TLS_HANDSHAKE_ERROR, 0, PackedStringArray(), PackedByteArray());
			return true;
		case HTTPClient::STATUS_RESOLVING:
		case HTTPClient::STATUS_CONNECTING:
		case HTTPClient::STATUS_REQUESTING:
			http_client->poll();
			return false;
		case HTTPClient::STATUS_CONNECTED: {
			if (!request_issued) {
				const Error err = http_client->request(http_method, request_path, request_headers, request_body.is_empty() ? nullptr : request_body.ptr(), request_body.size());
				if (err != OK) {
					finish_later(RESULT_CONNECTION_ERROR, 0, PackedStringArray(), PackedByteArray());
					return true;
				}
				request_issued = true;
				return false;
			}
			if (!response_seen) {
				if (process_response_headers(verdict)) {
					return verdict;
				}
				finish_later(RESULT_SUCCESS, status_code, _header_array(), PackedByteArray());
				return true;
			}
			if (expected_length >= 0) {
				finish_later(RESULT_CHUNKED_BODY_SIZE_MISMATCH, status_code, _header_array(), PackedByteArray());
				return true;
			}
			finish_later(RESULT_SUCCESS, status_code, _header_array(), body_buffer);
			return true;
		}
		case HTTPClient::STATUS_BODY: {
			if (!response_seen) {
				if (process_response_headers(verdict)) {
					return verdict;
				}
				if (!http_client->is_response_chunked() && http_client->get_response_body_length() == 0) {
					finish_later(RESULT_SUCCESS, status_code, _header_array(), PackedByteArray());
					return true;
				}
				expected_length = int(http_client->get_response_body_length());
				if (body_size_limit >= 0 && expected_length > body_size_limit) {
					finish_later(RESULT_BODY_SIZE_LIMIT_EXCEEDED, status_code, _header_array(), PackedByteArray());
					return true;
				}
				if (!download_file.is_empty()) {
					download_target = FileAccess::open(download_file, FileAccess::WRITE);
					if (download_target.is_null()) {
						finish_later(RESULT_DOWNLOAD_FILE_CANT_OPEN, status_code, _header_array(), PackedByteArray());
						return true;
					}
				}
			}
			http_client->poll();
			if (http_client->get_status() != HTTPClient::STATUS_BODY) {
				return false;
			}
			PackedByteArray chunk;
			if (body_inflater.is_null()) {
				chunk = http_client->read_response_body_chunk();
				bytes_received += chunk.size();
			} else {
				const PackedByteArray compressed = http_client->read_response_body_chunk();
				bytes_received += compressed.size();
				int offset = 0;
				while (offset < compressed.size()) {
					int taken = 0;
					Error err = body_inflater->put_partial_data(compressed.ptr() + offset, compressed.size() - offset, taken);
					if (err == OK) {
						PackedByteArray out;
						out.resize(body_inflater->get_available_bytes());
						err = body_inflater->get_data(out.ptrw(), out.size());
						chunk.append_array(out);
					}
					if (err != OK) {
						finish_later(RESULT_BODY_DECOMPRESS_FAILED, status_code, _header_array(), PackedByteArray());
						return true;
					}
					// Checked on inflated bytes, so a small chunk that inflates past the limit is not kept.
					if (body_size_limit >= 0 && bytes_delivered + chunk.size() > body_size_limit) {
						finish_later(RESULT_BODY_SIZE_LIMIT_EXCEEDED, status_code, _header_array(), PackedByteArray());
						return true;
					}
					if (taken <= 0) {
						break;
					}
					offset += taken;
				}
			}
			bytes_delivered += chunk.size();
			if (body_size_limit >= 0 && bytes_delivered > body_size_limit) {
				finish_later(RESULT_BODY_SIZE_LIMIT_EXCEEDED, status_code, _header_array(), PackedByteArray());
				return true;
			}
			if (!chunk.is_empty()) {
				if (download_target.is_valid()) {
					download_target->store_buffer(chunk.ptr(), chunk.size());
					if (download_target->get_error() != OK) {
						finish_later(RESULT_DOWNLOAD_FILE_WRITE_ERROR, status_code, _header_array(), PackedByteArray());
						return true;
					}
				} else {
					body_buffer.append_array(chunk);
				}
			}
			if (expected_length >= 0) {
				if (bytes_received == expected_length) {
					finish_later(RESULT_SUCCESS, status_code, _header_array(), body_buffer);
					return true;
				}
			} else if (http_client->get_status() == HTTPClient::STATUS_DISCONNECTED) {
				finish_later(RESULT_SUCCESS, status_code, _header_array(), body_buffer);
				return true;
			}
			return false;
		}
		default:
			ERR_FAIL_V(false);
	}
}

void HTTPRequest::finish_later(int p_result, int p_code, const PackedStringArray &p_headers, const PackedByteArray &p_body) {
	// The completion always runs where the call queue is flushed, never on the worker thread.
	CallQueue *queue = MessageQueue::get_singleton();
	ERR_FAIL_NULL(queue);
	queue->push_callable(callable_mp(this, &HTTPRequest::complete_request), p_result, p_code, p_headers, p_body);
}

void HTTPRequest::complete_request(int p_result, int p_code, const PackedStringArray &p_headers, const PackedByteArray &p_body) {
	cancel_request();
	emit_signal(SNAME("request_completed"), p_result, p_code, p_headers, p_body);
}

void HTTPRequest::cancel_request() {
	timeout_timer->stop();
	if (!requesting) {
		return;
	}
	if (use_threads.load()) {
		quit_requested = true;
		if (worker_thread.is_started()) {
			worker_thread.wait_to_finish();
		}
	} else {
		set_process_internal(false);
	}
	download_target.unref();
	body_inflater.unref();
	http_client->close();
	body_buffer.clear();
	response_seen = false;
	status_code = -1;
	request_issued = false;
	requesting = false;
}

void HTTPRequest::on_timeout() {
	cancel_request();
	finish_later(RESULT_TIMEOUT, 0, PackedStringArray(), PackedByteArray());
}

void HTTPRequest::worker_loop(void *p_userdata) {
	HTTPRequest *self = static_cast<HTTPRequest *>(p_userdata);
	if (self->open_connection() != OK) {
		self->finish_later(RESULT_CANT_CONNECT, 0, PackedStringArray(), PackedByteArray());
		return;
	}
	while (!self->quit_requested.load()) {
		if (self->_update_connection()) {
			break;
		}
		if (OS::get_singleton()) {
			OS::get_singleton()->delay_usec(1);
		}
	}
}

void HTTPRequest::_notification(int p_what) {
	if (p_what == NOTIFICATION_INTERNAL_PROCESS) {
		if (use_threads.load()) {
			return;
		}
		if (_update_connection()) {
			set_process_internal(false);
		}
	} else if (p_what == NOTIFICATION_EXIT_TREE) {
		if (requesting) {
			cancel_request();
		}
	}
}

HTTPClient::Status HTTPRequest::get_http_client_status() const {
	return http_client.is_valid() ? http_client->get_status() : HTTPClient::STATUS_DISCONNECTED;
}

void HTTPRequest::set_use_threads(bool p_use) {
	ERR_FAIL_COND(get_http_client_status() != HTTPClient::STATUS_DISCONNECTED);
	use_threads = p_use;
}

void HTTPRequest::set_download_file(const String &p_file) {
	ERR_FAIL_COND(get_http_client_status() != HTTPClient::STATUS_DISCONNECTED);
	download_file = p_file;
}

void HTTPRequest::set_download_chunk_size(int p_chunk_size) {
	ERR_FAIL_COND(get_http_client_status() != HTTPClient::STATUS_DISCONNECTED);
	http_client->set_read_chunk_size(p_chunk_size);
}

int HTTPRequest::get_download_chunk_size() const {
	return http_client.is_valid() ? http_client->get_read_chunk_size() : 0;
}

void HTTPRequest::set_body_size_limit(int p_bytes) {
	ERR_FAIL_COND(get_http_client_status() != HTTPClient::STATUS_DISCONNECTED);
	body_size_limit = p_bytes;
}

void HTTPRequest::set_timeout(double p_timeout) {
	ERR_FAIL_COND(p_timeout < 0);
	timeout = p_timeout;
}

void HTTPRequest::set_http_proxy(const String &p_host, int p_port) {
	http_client->set_http_proxy(p_host, p_port);
}

void HTTPRequest::set_https_proxy(const String &p_host, int p_port) {
	http_client->set_https_proxy(p_host, p_port);
}

void HTTPRequest::set_tls_options(const Ref<TLSOptions> &p_options) {
	ERR_FAIL_COND(p_options.is_null() || p_options->is_server());
	tls_options = p_options;
}

void HTTPRequest::_bind_methods() {
	const StringName c = get_class_static();
	ClassDB::bind_method(D_METHOD("request", "url", "custom_headers", "method", "request_data"), &HTTPRequest::_request, DEFVAL(PackedStringArray()), DEFVAL(HTTPClient::METHOD_GET), DEFVAL(String()));
	ClassDB::bind_method(D_METHOD("request_raw", "url", "custom_headers", "method", "request_data_raw"), &HTTPRequest::request_raw, DEFVAL(PackedStringArray()), DEFVAL(HTTPClient::METHOD_GET), DEFVAL(PackedByteArray()));
	ClassDB::bind_method(D_METHOD("cancel_request"), &HTTPRequest::cancel_request);
	ClassDB::bind_method(D_METHOD("set_tls_options", "client_options"), &HTTPRequest::set_tls_options);
	ClassDB::bind_method(D_METHOD("get_http_client_status"), &HTTPRequest::get_http_client_status);
	ClassDB::bind_method(D_METHOD("set_use_threads", "enable"), &HTTPRequest::set_use_threads);
	ClassDB::bind_method(D_METHOD("is_using_threads"), &HTTPRequest::is_using_threads);
	ClassDB::bind_method(D_METHOD("set_accept_gzip", "enable"), &HTTPRequest::set_accept_gzip);
	ClassDB::bind_method(D_METHOD("is_accepting_gzip"), &HTTPRequest::is_accepting_gzip);
	ClassDB::bind_method(D_METHOD("set_body_size_limit", "bytes"), &HTTPRequest::set_body_size_limit);
	ClassDB::bind_method(D_METHOD("get_body_size_limit"), &HTTPRequest::get_body_size_limit);
	ClassDB::bind_method(D_METHOD("set_max_redirects", "amount"), &HTTPRequest::set_max_redirects);
	ClassDB::bind_method(D_METHOD("get_max_redirects"), &HTTPRequest::get_max_redirects);
	ClassDB::bind_method(D_METHOD("set_download_file", "path"), &HTTPRequest::set_download_file);
	ClassDB::bind_method(D_METHOD("get_download_file"), &HTTPRequest::get_download_file);
	ClassDB::bind_method(D_METHOD("get_downloaded_bytes"), &HTTPRequest::get_downloaded_bytes);
	ClassDB::bind_method(D_METHOD("get_body_size"), &HTTPRequest::get_body_size);
	ClassDB::bind_method(D_METHOD("set_timeout", "timeout"), &HTTPRequest::set_timeout);
	ClassDB::bind_method(D_METHOD("get_timeout"), &HTTPRequest::get_timeout);
	ClassDB::bind_method(D_METHOD("set_download_chunk_size", "chunk_size"), &HTTPRequest::set_download_chunk_size);
	ClassDB::bind_method(D_METHOD("get_download_chunk_size"), &HTTPRequest::get_download_chunk_size);
	ClassDB::bind_method(D_METHOD("set_http_proxy", "host", "port"), &HTTPRequest::set_http_proxy);
	ClassDB::bind_method(D_METHOD("set_https_proxy", "host", "port"), &HTTPRequest::set_https_proxy);

	ClassDB::add_property(c, PropertyInfo(Variant::STRING, "download_file", PROPERTY_HINT_FILE_PATH), "set_download_file", "get_download_file");
	ClassDB::add_property(c, PropertyInfo(Variant::INT, "download_chunk_size", PROPERTY_HINT_RANGE, "256,16777216,suffix:B"), "set_download_chunk_size", "get_download_chunk_size");
	ClassDB::add_property(c, PropertyInfo(Variant::BOOL, "use_threads"), "set_use_threads", "is_using_threads");
	ClassDB::add_property(c, PropertyInfo(Variant::BOOL, "accept_gzip"), "set_accept_gzip", "is_accepting_gzip");
	ClassDB::add_property(c, PropertyInfo(Variant::INT, "body_size_limit", PROPERTY_HINT_RANGE, "-1,2000000000,suffix:B"), "set_body_size_limit", "get_body_size_limit");
	ClassDB::add_property(c, PropertyInfo(Variant::INT, "max_redirects", PROPERTY_HINT_RANGE, "-1,64"), "set_max_redirects", "get_max_redirects");
	ClassDB::add_property(c, PropertyInfo(Variant::FLOAT, "timeout", PROPERTY_HINT_RANGE, "0,3600,0.1,or_greater,suffix:s"), "set_timeout", "get_timeout");

	ClassDB::add_signal(c, MethodInfo("request_completed", PropertyInfo(Variant::INT, "result"), PropertyInfo(Variant::INT, "response_code"), PropertyInfo(Variant::PACKED_STRING_ARRAY, "headers"), PropertyInfo(Variant::PACKED_BYTE_ARRAY, "body")));

	static const char *const names[] = { "RESULT_SUCCESS", "RESULT_CHUNKED_BODY_SIZE_MISMATCH", "RESULT_CANT_CONNECT", "RESULT_CANT_RESOLVE", "RESULT_CONNECTION_ERROR", "RESULT_TLS_HANDSHAKE_ERROR", "RESULT_NO_RESPONSE", "RESULT_BODY_SIZE_LIMIT_EXCEEDED", "RESULT_BODY_DECOMPRESS_FAILED", "RESULT_REQUEST_FAILED", "RESULT_DOWNLOAD_FILE_CANT_OPEN", "RESULT_DOWNLOAD_FILE_WRITE_ERROR", "RESULT_REDIRECT_LIMIT_REACHED", "RESULT_TIMEOUT" };
	for (int i = 0; i <= RESULT_TIMEOUT; i++) {
		ClassDB::bind_integer_constant(c, "Result", names[i], i);
	}
}
