#include "core/io/http_client_tcp.h"

#include "core/os/os.h"
#include "core/string/char_utils.h"
#include "core/templates/list.h"
#include "core/version.h"

// Scripts and engine code get this client from HTTPClient::create from the start.
HTTPClient *(*HTTPClient::_create)(bool p_notify_postinitialize) = HTTPClientTCP::_create_func;

HTTPClient *HTTPClientTCP::_create_func(bool p_notify_postinitialize) {
	return static_cast<HTTPClient *>(ClassDB::creator<HTTPClientTCP>(p_notify_postinitialize));
}

static bool _ends_with(const Vector<uint8_t> &p_bytes, const char *p_tail) {
	const int len = (int)strlen(p_tail);
	const int size = p_bytes.size();
	if (size < len) {
		return false;
	}
	const uint8_t *r = p_bytes.ptr() + size - len;
	for (int i = 0; i < len; i++) {
		if (r[i] != (uint8_t)p_tail[i]) {
			return false;
		}
	}
	return true;
}

Error HTTPClientTCP::_dial(const IPAddress &p_address) {
	return tcp_stream->connect_to_host(p_address, dial_port);
}

Error HTTPClientTCP::connect_to_host(const String &p_host, int p_port, Ref<TLSOptions> p_options) {
	close();

	conn_port = p_port;
	conn_host = p_host;
	tls_options = p_options;
	candidate_addresses.clear();

	String host_lower = conn_host.to_lower();
	if (host_lower.begins_with("http://")) {
		conn_host = conn_host.substr(7);
		tls_options.unref();
	} else if (host_lower.begins_with("https://")) {
		if (tls_options.is_null()) {
			tls_options = TLSOptions::client();
		}
		conn_host = conn_host.substr(8);
	}

	ERR_FAIL_COND_V(tls_options.is_valid() && tls_options->is_server(), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(tls_options.is_valid() && !StreamPeerTLS::is_available(), ERR_UNAVAILABLE, "HTTPS is not available in this build.");
	ERR_FAIL_COND_V(conn_host.length() < HOST_MIN_LEN, ERR_INVALID_PARAMETER);

	if (conn_port < 0) {
		conn_port = tls_options.is_valid() ? PORT_HTTPS : PORT_HTTP;
	}

	connection = tcp_stream;

	if (tls_options.is_valid() && https_proxy_port != -1) {
		tunnel_client.instantiate();
		dial_host = https_proxy_host;
		dial_port = https_proxy_port;
	} else if (tls_options.is_null() && http_proxy_port != -1) {
		dial_host = http_proxy_host;
		dial_port = http_proxy_port;
	} else {
		dial_host = conn_host;
		dial_port = conn_port;
	}

	if (dial_host.is_valid_ip_address()) {
		// A literal address needs no lookup.
		Error err = _dial(IPAddress(dial_host));
		if (err) {
			status = STATUS_CANT_CONNECT;
			return err;
		}
		status = STATUS_CONNECTING;
	} else {
		IP *ip = IP::get_singleton();
		if (ip) {
			resolving = ip->resolve_hostname_queue_item(dial_host);
		}
		if (resolving == IP::RESOLVER_INVALID_ID) {
			status = STATUS_CANT_RESOLVE;
			return ERR_CANT_RESOLVE;
		}
		status = STATUS_RESOLVING;
	}

	return OK;
}

void HTTPClientTCP::set_connection(const Ref<StreamPeer> &p_connection) {
	ERR_FAIL_COND_MSG(p_connection.is_null(), "Connection is not a reference to a valid StreamPeer object.");

	if (tls_options.is_valid()) {
		ERR_FAIL_NULL_MSG(Object::cast_to<StreamPeerTLS>(p_connection.ptr()),
				"Connection is not a reference to a valid StreamPeerTLS object.");
	}

	if (connection == p_connection) {
		return;
	}

	close();
	connection = p_connection;
	status = STATUS_CONNECTED;
}

Ref<StreamPeer> HTTPClientTCP::get_connection() const {
	return connection;
}

bool HTTPClientTCP::_check_request_url(int p_method, const String &p_url) {
	switch (p_method) {
		case METHOD_CONNECT: {
			// Authority form: host and port.
			int pos = p_url.find_char(':');
			return pos > 0 && pos < p_url.length() - 1;
		}
		case METHOD_OPTIONS: {
			if (p_url == "*") {
				return true;
			}
			[[fallthrough]];
		}
		default:
			// Origin form (path) or absolute form.
			return p_url.begins_with("/") || p_url.begins_with("http://") || p_url.begins_with("https://");
	}
}

Error HTTPClientTCP::request(Method p_requested_method, const String &p_url, const Vector<String> &p_headers, const uint8_t *p_body, int p_body_size) {
	// Compared unsigned, so values below zero are out of range too.
	const unsigned int p_method = (unsigned int)p_requested_method;
	ERR_FAIL_UNSIGNED_INDEX_V(p_method, METHOD_MAX, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(!_check_request_url(p_method, p_url), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(status != STATUS_CONNECTED, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(connection.is_null(), ERR_INVALID_DATA);

	Error err = verify_headers(p_headers);
	if (err) {
		return err;
	}

	String uri = p_url;
	if (tls_options.is_null() && http_proxy_port != -1) {
		// Plain requests through a proxy name the whole target.
		uri = vformat("http://%s:%d%s", conn_host, conn_port, p_url);
	}

	String request = String(_methods[p_method]) + " " + uri + " HTTP/1.1\r\n";
	bool add_host = true;
	bool add_clen = p_body_size > 0;
	bool add_uagent = true;
	bool add_accept = true;
	for (int i = 0; i < p_headers.size(); i++) {
		request += p_headers[i] + "\r\n";
		const String lower = p_headers[i].to_lower();
		if (add_host && lower.begins_with("host:")) {
			add_host = false;
		}
		if (add_clen && lower.begins_with("content-length:")) {
			add_clen = false;
		}
		if (add_uagent && lower.begins_with("user-agent:")) {
			add_uagent = false;
		}
		if (add_accept && lower.begins_with("accept:")) {
			add_accept = false;
		}
	}
	if (add_host) {
		if ((tls_options.is_valid() && conn_port == PORT_HTTPS) || (tls_options.is_null() && conn_port == PORT_HTTP)) {
			// Default port: omit it.
			request += "Host: " + conn_host + "\r\n";
		} else {
			request += "Host: " + conn_host + ":" + String::num_int64(conn_port) + "\r\n";
		}
	}
	if (add_clen) {
		request += "Content-Length: " + String::num_int64(p_body_size) + "\r\n";
	}
	if (add_uagent) {
		const String os_name = OS::get_singleton() ? OS::get_singleton()->get_name() : String("Unknown");
		request += "User-Agent: ZalvoEngine/" + String(ZALVO_VERSION_FULL_BUILD) + " (" + os_name + ")\r\n";
	}
	if (add_accept) {
		request += "Accept: */*\r\n";
	}
	request += "\r\n";
	const CharString cs = request.utf8();

	outgoing_buffer->clear();
	outgoing_buffer->put_data((const uint8_t *)cs.get_data(), cs.length());
	if (p_body_size > 0) {
		outgoing_buffer->put_data(p_body, p_body_size);
	}
	outgoing_buffer->seek(0);

	status = STATUS_REQUESTING;
	is_head_request = p_method == METHOD_HEAD;

	return OK;
}

bool HTTPClientTCP::has_response() const {
	return response_header_lines.size() != 0;
}

bool HTTPClientTCP::is_response_chunked() const {
	return chunked;
}

int HTTPClientTCP::get_response_code() const {
	return response_code;
}

Error HTTPClientTCP::get_response_headers(List<String> *r_response) {
	if (response_header_lines.is_empty()) {
		return ERR_INVALID_PARAMETER;
	}

	for (int i = 0; i < response_header_lines.size(); i++) {
		r_response->push_back(response_header_lines[i]);
	}

	// The lines are handed out once.
	response_header_lines.clear();

	return OK;
}

void HTTPClientTCP::close() {
	if (tcp_stream->get_status() != StreamPeerTCP::STATUS_NONE) {
		tcp_stream->disconnect_from_host();
	}

	connection.unref();
	tunnel_client.unref();
	status = STATUS_DISCONNECTED;
	is_head_request = false;
	if (resolving != IP::RESOLVER_INVALID_ID) {
		if (IP::get_singleton()) {
			IP::get_singleton()->erase_resolve_item(resolving);
		}
		resolving = IP::RESOLVER_INVALID_ID;
	}

	candidate_addresses.clear();
	response_header_lines.clear();
	header_bytes.clear();
	outgoing_buffer->clear();
	body_length = -1;
	body_remaining = 0;
	chunk_remaining = 0;
	in_trailer = false;
	read_until_close = false;
	response_code = 0;
	tls_handshaking = false;
}

Error HTTPClientTCP::_poll_resolving() {
	ERR_FAIL_COND_V(resolving == IP::RESOLVER_INVALID_ID, ERR_BUG);
	IP *ip = IP::get_singleton();
	if (ip == nullptr) {
		// The resolver went away under us: nothing can be looked up any more.
		resolving = IP::RESOLVER_INVALID_ID;
		close();
		status = STATUS_CANT_RESOLVE;
		return ERR_CANT_RESOLVE;
	}

	IP::ResolverStatus rstatus = ip->get_resolve_item_status(resolving);
	switch (rstatus) {
		case IP::RESOLVER_STATUS_WAITING:
			return OK; // Still resolving.

		case IP::RESOLVER_STATUS_DONE: {
			candidate_addresses = ip->get_resolve_item_addresses(resolving);
			ip->erase_resolve_item(resolving);
			resolving = IP::RESOLVER_INVALID_ID;

			Error err = ERR_BUG; // Should be at least one entry.
			while (candidate_addresses.size() > 0) {
				err = _dial(candidate_addresses.pop_front());
				if (err == OK) {
					break;
				}
			}
			if (err) {
				status = STATUS_CANT_CONNECT;
				return err;
			}

			status = STATUS_CONNECTING;
		} break;
		case IP::RESOLVER_STATUS_NONE:
		case IP::RESOLVER_STATUS_ERROR: {
			ip->erase_resolve_item(resolving);
			resolving = IP::RESOLVER_INVALID_ID;
			close();
			status = STATUS_CANT_RESOLVE;
			return ERR_CANT_RESOLVE;
		} break;
	}
	return OK;
}

Error HTTPClientTCP::_poll_tunnel() {
	Error err = tunnel_client->poll();
	if (err == ERR_UNCONFIGURED) {
		// The tunnel client rides on our TCP stream and asks the proxy to connect.
		tunnel_client->set_connection(tcp_stream);
		const String target = vformat("%s:%d", conn_host, conn_port);
		Vector<String> headers;
		headers.push_back("Host: " + target);
		err = tunnel_client->request(METHOD_CONNECT, target, headers, nullptr, 0);
		if (err != OK) {
			status = STATUS_CANT_CONNECT;
			return err;
		}
	} else if (err != OK) {
		status = STATUS_CANT_CONNECT;
		return err;
	}
	switch (tunnel_client->get_status()) {
		case STATUS_REQUESTING: {
			return OK;
		} break;
		case STATUS_BODY: {
			tunnel_client->read_response_body_chunk();
			return OK;
		} break;
		case STATUS_CONNECTED: {
			if (tunnel_client->get_response_code() != RESPONSE_OK) {
				status = STATUS_CANT_CONNECT;
				return ERR_CANT_CONNECT;
			}
			// The tunnel is open: the next poll starts TLS through it.
			tunnel_client.unref();
			return OK;
		}
		case STATUS_DISCONNECTED:
		case STATUS_RESOLVING:
		case STATUS_CONNECTING: {
			status = STATUS_CANT_CONNECT;
			ERR_FAIL_V(ERR_BUG);
		} break;
		default: {
			status = STATUS_CANT_CONNECT;
			return ERR_CANT_CONNECT;
		} break;
	}
}

Error HTTPClientTCP::_poll_connecting() {
	StreamPeerTCP::Status s = tcp_stream->get_status();
	switch (s) {
		case StreamPeerTCP::STATUS_CONNECTING: {
			return OK;
		} break;
		case StreamPeerTCP::STATUS_CONNECTED: {
			if (tls_options.is_valid() && tunnel_client.is_valid()) {
				return _poll_tunnel();
			}
			if (tls_options.is_valid()) {
				Ref<StreamPeerTLS> tls;
				if (!tls_handshaking) {
					tls = Ref<StreamPeerTLS>(StreamPeerTLS::create());
					Error err = tls.is_valid() ? tls->connect_to_stream(tcp_stream, conn_host, tls_options) : ERR_UNAVAILABLE;
					if (err != OK) {
						close();
						status = STATUS_TLS_HANDSHAKE_ERROR;
						return ERR_CANT_CONNECT;
					}
					connection = tls;
					tls_handshaking = true;
				} else {
					// The handshake started at an earlier poll: advance it.
					tls = static_cast<Ref<StreamPeerTLS>>(connection);
					if (tls.is_null()) {
						close();
						status = STATUS_TLS_HANDSHAKE_ERROR;
						return ERR_CANT_CONNECT;
					}

					tls->poll();
				}

				switch (tls->get_status()) {
					case StreamPeerTLS::STATUS_CONNECTED: {
						tls_handshaking = false;
						candidate_addresses.clear();
						status = STATUS_CONNECTED;
						return OK;
					} break;
					case StreamPeerTLS::STATUS_HANDSHAKING: {
						return OK;
					} break;
					default: {
						close();
						status = STATUS_TLS_HANDSHAKE_ERROR;
						return ERR_CANT_CONNECT;
					} break;
				}
			}
			// Plain connection established.
			candidate_addresses.clear();
			status = STATUS_CONNECTED;
			return OK;
		} break;
		case StreamPeerTCP::STATUS_ERROR:
		case StreamPeerTCP::STATUS_NONE: {
			Error err = ERR_CANT_CONNECT;
			while (candidate_addresses.size() > 0) {
				tcp_stream->disconnect_from_host();
				err = _dial(candidate_addresses.pop_front());
				if (err == OK) {
					return OK;
				}
			}
			close();
			status = STATUS_CANT_CONNECT;
			return err;
		} break;
	}
	return OK;
}

Error HTTPClientTCP::_poll_requesting() {
	while (true) {
		int avail = outgoing_buffer->get_available_bytes();
		int pos = outgoing_buffer->get_position();
		if (avail > 0) {
			const Vector<uint8_t> bytes = outgoing_buffer->get_data_array();
			const uint8_t *data = bytes.ptr();
			int wrote = 0;
			Error err;
			if (blocking_mode_enabled) {
				err = connection->put_data(data + pos, avail);
				wrote = avail;
			} else {
				err = connection->put_partial_data(data + pos, avail, wrote);
			}
			if (err != OK) {
				close();
				status = STATUS_CONNECTION_ERROR;
				return ERR_CONNECTION_ERROR;
			}
			pos += wrote;
			outgoing_buffer->seek(pos);
			if (avail - wrote > 0) {
				return OK;
			}
			outgoing_buffer->clear();
		}

		// Read the response head one byte at a time: the body must stay in the stream.
		uint8_t byte;
		int rec = 0;
		Error err = read_http_data(&byte, 1, rec);
		if (err != OK) {
			close();
			status = STATUS_CONNECTION_ERROR;
			return ERR_CONNECTION_ERROR;
		}

		if (rec == 0) {
			return OK; // Wait for more data.
		}

		header_bytes.push_back(byte);
		if (header_bytes.size() > MAX_HEAD_SIZE) {
			close();
			status = STATUS_CONNECTION_ERROR;
			return ERR_CONNECTION_ERROR;
		}
		if (_ends_with(header_bytes, "\n\n") || _ends_with(header_bytes, "\r\n\r\n")) {
			if (!_parse_response_head()) {
				close();
				status = STATUS_CONNECTION_ERROR;
				return ERR_CONNECTION_ERROR;
			}
			return OK;
		}
		// Keep reading while bytes arrive.
	}
}

// A status code is three digits: one that does not even fit an int, or a negative one,
// is no status at all.
static bool _read_status_code(const String &p_field, int &r_code) {
	int digits = 0;
	for (int i = 0; i < p_field.length(); i++) {
		if (is_digit(p_field[i])) {
			digits++;
		}
	}
	if (digits > 9) {
		return false;
	}
	const int64_t code = p_field.to_int();
	if (code < 0) {
		return false;
	}
	r_code = (int)code;
	return true;
}

bool HTTPClientTCP::_parse_response_head() {
	header_bytes.push_back(0);
	String response = String::utf8((const char *)header_bytes.ptr(), header_bytes.size() - 1);
	Vector<String> responses = response.split("\n");
	header_bytes.clear();

	chunked = false;
	body_length = -1;
	body_remaining = 0;
	chunk_remaining = 0;
	in_trailer = false;
	read_until_close = false;
	response_header_lines.clear();
	response_code = RESPONSE_OK;
	bool keep_alive = true;

	for (int i = 0; i < responses.size(); i++) {
		String header = responses[i].strip_edges();
		String s = header.to_lower();
		if (s.length() == 0) {
			continue;
		}
		if (s.begins_with("content-length:")) {
			body_length = s.substr(s.find_char(':') + 1).strip_edges().to_int();
			if (body_length < 0) {
				// Not a length: read as if none was given.
				body_length = -1;
			}
			body_remaining = body_length < 0 ? 0 : body_length;
		} else if (s.begins_with("transfer-encoding:")) {
			String encoding = header.substr(header.find_char(':') + 1).strip_edges();
			if (encoding == "chunked") {
				chunked = true;
			}
		} else if (s.begins_with("connection: close")) {
			keep_alive = false;
		}

		if (i == 0 && responses[i].begins_with("HTTP")) {
			Vector<String> fields = responses[i].split(" ");
			response_code = 0;
			if (fields.size() > 1 && !_read_status_code(fields[1], response_code)) {
				response_code = 0;
				return false;
			}
		} else {
			response_header_lines.push_back(header);
		}
	}

	// A HEAD response has no body, whatever its headers say.
	if (is_head_request) {
		body_length = 0;
		body_remaining = 0;
	} else if (body_length == -1 && !chunked && !keep_alive) {
		read_until_close = true;
	}

	if (body_length != -1 || chunked || read_until_close || is_head_request) {
		status = STATUS_BODY;
	} else {
		// No body at all.
		status = STATUS_CONNECTED;
	}
	return true;
}

Error HTTPClientTCP::poll() {
	if (tcp_stream.is_valid()) {
		tcp_stream->poll();
	}
	switch (status) {
		case STATUS_RESOLVING: {
			return _poll_resolving();
		} break;
		case STATUS_CONNECTING: {
			return _poll_connecting();
		} break;
		case STATUS_BODY:
		case STATUS_CONNECTED: {
			// Only a liveness check here.
			if (tls_options.is_valid()) {
				Ref<StreamPeerTLS> tmp = connection;
				if (tmp.is_null()) {
					status = STATUS_CONNECTION_ERROR;
					return ERR_CONNECTION_ERROR;
				}
				tmp->poll();
				if (tmp->get_status() != StreamPeerTLS::STATUS_CONNECTED) {
					status = STATUS_CONNECTION_ERROR;
					return ERR_CONNECTION_ERROR;
				}
			} else if (tcp_stream->get_status() != StreamPeerTCP::STATUS_CONNECTED) {
				status = STATUS_CONNECTION_ERROR;
				return ERR_CONNECTION_ERROR;
			}
			return OK;
		} break;
		case STATUS_REQUESTING: {
			return _poll_requesting();
		} break;
		case STATUS_DISCONNECTED: {
			return ERR_UNCONFIGURED;
		} break;
		case STATUS_CONNECTION_ERROR:
		case STATUS_TLS_HANDSHAKE_ERROR: {
			return ERR_CONNECTION_ERROR;
		} break;
		case STATUS_CANT_CONNECT: {
			return ERR_CANT_CONNECT;
		} break;
		case STATUS_CANT_RESOLVE: {
			return ERR_CANT_RESOLVE;
		} break;
	}

	return OK;
}

int64_t HTTPClientTCP::get_response_body_length() const {
	return body_length;
}

PackedByteArray HTTPClientTCP::read_response_body_chunk() {
	ERR_FAIL_COND_V(status != STATUS_BODY, PackedByteArray());

	PackedByteArray ret;
	Error err = OK;

	if (chunked) {
		while (true) {
			if (in_trailer) {
				// Trailer fields end with an empty line.
				uint8_t b;
				int rec = 0;
				err = read_http_data(&b, 1, rec);

				if (rec == 0) {
					break;
				}

				chunk_buffer.push_back(b);
				int cs = chunk_buffer.size();
				if (_ends_with(chunk_buffer, "\r\n")) {
					if (cs == 2) {
						// The body is complete.
						in_trailer = false;
						status = STATUS_CONNECTED;
						chunk_buffer.clear();
						break;
					}
					// A trailer field: not kept.
					chunk_buffer.clear();
				} else if (cs > MAX_HEAD_SIZE) {
					status = STATUS_CONNECTION_ERROR;
					break;
				}
			} else if (chunk_remaining == 0) {
				// The chunk-size line.
				uint8_t b;
				int rec = 0;
				err = read_http_data(&b, 1, rec);

				if (rec == 0) {
					break;
				}

				chunk_buffer.push_back(b);

				if (chunk_buffer.size() > 32) {
					ERR_PRINT("HTTP Invalid chunk hex len");
					status = STATUS_CONNECTION_ERROR;
					break;
				}

				if (chunk_buffer.size() > 2 && _ends_with(chunk_buffer, "\r\n")) {
					int len = 0;
					bool bad = false;
					for (int i = 0; i < chunk_buffer.size() - 2; i++) {
						char c = chunk_buffer[i];
						int v = 0;
						if (c >= '0' && c <= '9') {
							v = c - '0';
						} else if (c >= 'a' && c <= 'f') {
							v = c - 'a' + 10;
						} else if (c >= 'A' && c <= 'F') {
							v = c - 'A' + 10;
						} else {
							ERR_PRINT("HTTP Chunk len not in hex!!");
							status = STATUS_CONNECTION_ERROR;
							bad = true;
							break;
						}
						len <<= 4;
						len |= v;
						if (len > (1 << 24)) {
							ERR_PRINT("HTTP Chunk too big!! >16mb");
							status = STATUS_CONNECTION_ERROR;
							bad = true;
							break;
						}
					}
					if (bad) {
						break;
					}

					if (len == 0) {
						// The last chunk: trailer lines follow.
						in_trailer = true;
						chunk_buffer.clear();
						break;
					}

					chunk_remaining = len + 2;
					chunk_buffer.resize(chunk_remaining);
				}
			} else {
				int rec = 0;
				err = read_http_data(&chunk_buffer.ptrw()[chunk_buffer.size() - chunk_remaining], chunk_remaining, rec);
				if (rec <= 0) {
					break;
				}
				chunk_remaining -= rec;

				if (chunk_remaining == 0) {
					const int cs = chunk_buffer.size();
					if (chunk_buffer[cs - 2] != '\r' || chunk_buffer[cs - 1] != '\n') {
						ERR_PRINT("HTTP Invalid chunk terminator (not \\r\\n)");
						status = STATUS_CONNECTION_ERROR;
						break;
					}

					ret.resize(cs - 2);
					memcpy(ret.ptrw(), chunk_buffer.ptr(), cs - 2);
					chunk_buffer.clear();
				}

				break;
			}
		}

	} else {
		int to_read = !read_until_close ? (int)MIN(body_remaining, (int64_t)read_chunk_size) : read_chunk_size;
		ret.resize(to_read);
		int64_t offset = 0;
		while (to_read > 0) {
			int rec = 0;
			{
				uint8_t *w = ret.ptrw();
				err = read_http_data(w + offset, to_read, rec);
			}
			if (rec <= 0) {
				// Less arrived than wanted: return what there is.
				ret.resize(offset);
				break;
			} else {
				offset += rec;
				to_read -= rec;
				if (!read_until_close) {
					body_remaining -= rec;
				}
			}
			if (err != OK) {
				ret.resize(offset);
				break;
			}
		}
	}

	if (err != OK) {
		close();

		if (err == ERR_FILE_EOF) {
			// The server closed the connection: a read-until-close body ends here.
			status = STATUS_DISCONNECTED;
		} else {
			status = STATUS_CONNECTION_ERROR;
		}
	} else if (body_remaining == 0 && !chunked && !read_until_close) {
		status = STATUS_CONNECTED;
	}

	return ret;
}

HTTPClientTCP::Status HTTPClientTCP::get_status() const {
	return status;
}

void HTTPClientTCP::set_blocking_mode(bool p_enable) {
	blocking_mode_enabled = p_enable;
}

bool HTTPClientTCP::is_blocking_mode_enabled() const {
	return blocking_mode_enabled;
}

Error HTTPClientTCP::read_http_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	if (blocking_mode_enabled) {
		// The stream may hand over less than asked: keep asking until all arrived.
		Error err = ERR_FILE_EOF;
		r_received = 0;
		while (r_received < p_bytes) {
			int rec = 0;
			err = connection->get_partial_data(p_buffer + r_received, p_bytes - r_received, rec);
			r_received += rec;
			if (err != OK) {
				return err;
			}
		}
		return err;
	} else {
		return connection->get_partial_data(p_buffer, p_bytes, r_received);
	}
}

void HTTPClientTCP::set_read_chunk_size(int p_requested) {
	// Compared unsigned, so negative sizes are refused as too large.
	const unsigned int p_size = (unsigned int)p_requested;
	ERR_FAIL_COND(p_size < 256 || p_size > (1 << 24));
	read_chunk_size = p_requested;
}

int HTTPClientTCP::get_read_chunk_size() const {
	return read_chunk_size;
}

void HTTPClientTCP::set_http_proxy(const String &p_host, int p_port) {
	if (p_host.is_empty() || p_port == -1) {
		http_proxy_host = "";
		http_proxy_port = -1;
	} else {
		http_proxy_host = p_host;
		http_proxy_port = p_port;
	}
}

void HTTPClientTCP::set_https_proxy(const String &p_host, int p_port) {
	if (p_host.is_empty() || p_port == -1) {
		https_proxy_host = "";
		https_proxy_port = -1;
	} else {
		https_proxy_host = p_host;
		https_proxy_port = p_port;
	}
}

HTTPClientTCP::HTTPClientTCP() {
	tcp_stream.instantiate();
	outgoing_buffer.instantiate();
}
