#include "core/io/http_client.h"

#include "core/object/class_db.h"
#include "core/templates/list.h"

const char *HTTPClient::_methods[METHOD_MAX] = {
	"GET",
	"HEAD",
	"POST",
	"PUT",
	"DELETE",
	"OPTIONS",
	"TRACE",
	"CONNECT",
	"PATCH"
};


HTTPClient *HTTPClient::create(bool p_notify_postinitialize) {
	if (_create) {
		return _create(p_notify_postinitialize);
	}
	return nullptr;
}

void HTTPClient::set_http_proxy(const String & /*p_host*/, int /*p_port*/) {
	WARN_PRINT("HTTP proxy feature is not available");
}

void HTTPClient::set_https_proxy(const String & /*p_host*/, int /*p_port*/) {
	WARN_PRINT("HTTPS proxy feature is not available");
}

Error HTTPClient::_request_raw(Method p_method, const String &p_url, const Vector<String> &p_headers, const Vector<uint8_t> &p_body) {
	int size = p_body.size();
	return request(p_method, p_url, p_headers, size > 0 ? p_body.ptr() : nullptr, size);
}

Error HTTPClient::_request(Method p_method, const String &p_url, const Vector<String> &p_headers, const String &p_body) {
	const CharString body_utf8 = p_body.utf8();
	int size = body_utf8.length();
	return request(p_method, p_url, p_headers, size > 0 ? (const uint8_t *)body_utf8.get_data() : nullptr, size);
}

String HTTPClient::query_string_from_dict(const Dictionary &p_dict) {
	String query = "";
	const Array keys = p_dict.keys();
	for (int i = 0; i < keys.size(); i++) {
		const Variant &key = keys[i];
		const String encoded_key = String(key).uri_encode();
		const Variant value = p_dict[key];
		switch (value.get_type()) {
			case Variant::ARRAY: {
				// One pair per element, the key repeated.
				const Array values = value;
				for (int j = 0; j < values.size(); j++) {
					query += "&" + encoded_key + "=" + String(values[j]).uri_encode();
				}
			} break;
			case Variant::NIL: {
				// A key without a value.
				query += "&" + encoded_key;
			} break;
			default: {
				query += "&" + encoded_key + "=" + String(value).uri_encode();
			} break;
		}
	}
	return query.substr(1);
}

Error HTTPClient::verify_headers(const Vector<String> &p_headers) {
	for (int i = 0; i < p_headers.size(); i++) {
		String sanitized = p_headers[i].strip_edges();
		ERR_FAIL_COND_V_MSG(sanitized.is_empty(), ERR_INVALID_PARAMETER, vformat("Invalid HTTP header at index %d: empty.", i));
		ERR_FAIL_COND_V_MSG(sanitized.find_char(':') < 1, ERR_INVALID_PARAMETER,
				vformat("Invalid HTTP header at index %d: String must contain header-value pair, delimited by ':', but was: '%s'.", i, p_headers[i]));
	}
	return OK;
}

Dictionary HTTPClient::_get_response_headers_as_dictionary() {
	List<String> rh;
	get_response_headers(&rh);
	Dictionary ret;
	for (const String &s : rh) {
		int sp = s.find_char(':');
		if (sp == -1) {
			continue;
		}
		String key = s.substr(0, sp).strip_edges();
		String value = s.substr(sp + 1).strip_edges();
		ret[key] = value;
	}
	return ret;
}

PackedStringArray HTTPClient::_get_response_headers() {
	List<String> rh;
	PackedStringArray ret;
	if (get_response_headers(&rh) != OK) {
		return ret;
	}
	ret.resize(rh.size());
	int idx = 0;
	for (const String &E : rh) {
		ret.set(idx++, E);
	}
	return ret;
}

void HTTPClient::_bind_methods() {
	const StringName cls = get_class_static();

	ClassDB::bind_method(D_METHOD("connect_to_host", "host", "port", "tls_options"), &HTTPClient::connect_to_host, DEFVAL(-1), DEFVAL(Ref<TLSOptions>()));
	ClassDB::bind_method(D_METHOD("set_connection", "connection"), &HTTPClient::set_connection);
	ClassDB::bind_method(D_METHOD("get_connection"), &HTTPClient::get_connection);
	ClassDB::bind_method(D_METHOD("request_raw", "method", "url", "headers", "body"), &HTTPClient::_request_raw);
	ClassDB::bind_method(D_METHOD("request", "method", "url", "headers", "body"), &HTTPClient::_request, DEFVAL(String()));
	ClassDB::bind_method(D_METHOD("close"), &HTTPClient::close);

	ClassDB::bind_method(D_METHOD("has_response"), &HTTPClient::has_response);
	ClassDB::bind_method(D_METHOD("is_response_chunked"), &HTTPClient::is_response_chunked);
	ClassDB::bind_method(D_METHOD("get_response_code"), &HTTPClient::get_response_code);
	ClassDB::bind_method(D_METHOD("get_response_headers"), &HTTPClient::_get_response_headers);
	ClassDB::bind_method(D_METHOD("get_response_headers_as_dictionary"), &HTTPClient::_get_response_headers_as_dictionary);
	ClassDB::bind_method(D_METHOD("get_response_body_length"), &HTTPClient::get_response_body_length);
	ClassDB::bind_method(D_METHOD("read_response_body_chunk"), &HTTPClient::read_response_body_chunk);
	ClassDB::bind_method(D_METHOD("set_read_chunk_size", "bytes"), &HTTPClient::set_read_chunk_size);
	ClassDB::bind_method(D_METHOD("get_read_chunk_size"), &HTTPClient::get_read_chunk_size);

	ClassDB::bind_method(D_METHOD("set_blocking_mode", "enabled"), &HTTPClient::set_blocking_mode);
	ClassDB::bind_method(D_METHOD("is_blocking_mode_enabled"), &HTTPClient::is_blocking_mode_enabled);

	ClassDB::bind_method(D_METHOD("get_status"), &HTTPClient::get_status);
	ClassDB::bind_method(D_METHOD("poll"), &HTTPClient::poll);

	ClassDB::bind_method(D_METHOD("set_http_proxy", "host", "port"), &HTTPClient::set_http_proxy);
	ClassDB::bind_method(D_METHOD("set_https_proxy", "host", "port"), &HTTPClient::set_https_proxy);

	ClassDB::bind_method(D_METHOD("query_string_from_dict", "fields"), &HTTPClient::query_string_from_dict);

	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "blocking_mode_enabled"), "set_blocking_mode", "is_blocking_mode_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "connection", PROPERTY_HINT_RESOURCE_TYPE, "StreamPeer", PROPERTY_USAGE_NONE), "set_connection", "get_connection");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "read_chunk_size", PROPERTY_HINT_RANGE, "256,16777216"), "set_read_chunk_size", "get_read_chunk_size");

	struct Constant {
		const char *name;
		int64_t value;
	};

	const StringName method = "Method";
	static const Constant methods[] = {
		{ "METHOD_GET", METHOD_GET },
		{ "METHOD_HEAD", METHOD_HEAD },
		{ "METHOD_POST", METHOD_POST },
		{ "METHOD_PUT", METHOD_PUT },
		{ "METHOD_DELETE", METHOD_DELETE },
		{ "METHOD_OPTIONS", METHOD_OPTIONS },
		{ "METHOD_TRACE", METHOD_TRACE },
		{ "METHOD_CONNECT", METHOD_CONNECT },
		{ "METHOD_PATCH", METHOD_PATCH },
		{ "METHOD_MAX", METHOD_MAX },
	};
	for (const Constant &c : methods) {
		ClassDB::bind_integer_constant(cls, method, c.name, c.value);
	}

	const StringName status = "Status";
	static const Constant statuses[] = {
		{ "STATUS_DISCONNECTED", STATUS_DISCONNECTED },
		{ "STATUS_RESOLVING", STATUS_RESOLVING },
		{ "STATUS_CANT_RESOLVE", STATUS_CANT_RESOLVE },
		{ "STATUS_CONNECTING", STATUS_CONNECTING },
		{ "STATUS_CANT_CONNECT", STATUS_CANT_CONNECT },
		{ "STATUS_CONNECTED", STATUS_CONNECTED },
		{ "STATUS_REQUESTING", STATUS_REQUESTING },
		{ "STATUS_BODY", STATUS_BODY },
		{ "STATUS_CONNECTION_ERROR", STATUS_CONNECTION_ERROR },
		{ "STATUS_TLS_HANDSHAKE_ERROR", STATUS_TLS_HANDSHAKE_ERROR },
	};
	for (const Constant &c : statuses) {
		ClassDB::bind_integer_constant(cls, status, c.name, c.value);
	}

#define RESPONSE(m_name) { #m_name, m_name }
	const StringName response = "ResponseCode";
	static const Constant responses[] = {
		RESPONSE(RESPONSE_CONTINUE),
		RESPONSE(RESPONSE_SWITCHING_PROTOCOLS),
		RESPONSE(RESPONSE_PROCESSING),
		RESPONSE(RESPONSE_OK),
		RESPONSE(RESPONSE_CREATED),
		RESPONSE(RESPONSE_ACCEPTED),
		RESPONSE(RESPONSE_NON_AUTHORITATIVE_INFORMATION),
		RESPONSE(RESPONSE_NO_CONTENT),
		RESPONSE(RESPONSE_RESET_CONTENT),
		RESPONSE(RESPONSE_PARTIAL_CONTENT),
		RESPONSE(RESPONSE_MULTI_STATUS),
		RESPONSE(RESPONSE_ALREADY_REPORTED),
		RESPONSE(RESPONSE_IM_USED),
		RESPONSE(RESPONSE_MULTIPLE_CHOICES),
		RESPONSE(RESPONSE_MOVED_PERMANENTLY),
		RESPONSE(RESPONSE_FOUND),
		RESPONSE(RESPONSE_SEE_OTHER),
		RESPONSE(RESPONSE_NOT_MODIFIED),
		RESPONSE(RESPONSE_USE_PROXY),
		RESPONSE(RESPONSE_SWITCH_PROXY),
		RESPONSE(RESPONSE_TEMPORARY_REDIRECT),
		RESPONSE(RESPONSE_PERMANENT_REDIRECT),
		RESPONSE(RESPONSE_BAD_REQUEST),
		RESPONSE(RESPONSE_UNAUTHORIZED),
		RESPONSE(RESPONSE_PAYMENT_REQUIRED),
		RESPONSE(RESPONSE_FORBIDDEN),
		RESPONSE(RESPONSE_NOT_FOUND),
		RESPONSE(RESPONSE_METHOD_NOT_ALLOWED),
		RESPONSE(RESPONSE_NOT_ACCEPTABLE),
		RESPONSE(RESPONSE_PROXY_AUTHENTICATION_REQUIRED),
		RESPONSE(RESPONSE_REQUEST_TIMEOUT),
		RESPONSE(RESPONSE_CONFLICT),
		RESPONSE(RESPONSE_GONE),
		RESPONSE(RESPONSE_LENGTH_REQUIRED),
		RESPONSE(RESPONSE_PRECONDITION_FAILED),
		RESPONSE(RESPONSE_REQUEST_ENTITY_TOO_LARGE),
		RESPONSE(RESPONSE_REQUEST_URI_TOO_LONG),
		RESPONSE(RESPONSE_UNSUPPORTED_MEDIA_TYPE),
		RESPONSE(RESPONSE_REQUESTED_RANGE_NOT_SATISFIABLE),
		RESPONSE(RESPONSE_EXPECTATION_FAILED),
		RESPONSE(RESPONSE_IM_A_TEAPOT),
		RESPONSE(RESPONSE_MISDIRECTED_REQUEST),
		RESPONSE(RESPONSE_UNPROCESSABLE_ENTITY),
		RESPONSE(RESPONSE_LOCKED),
		RESPONSE(RESPONSE_FAILED_DEPENDENCY),
		RESPONSE(RESPONSE_UPGRADE_REQUIRED),
		RESPONSE(RESPONSE_PRECONDITION_REQUIRED),
		RESPONSE(RESPONSE_TOO_MANY_REQUESTS),
		RESPONSE(RESPONSE_REQUEST_HEADER_FIELDS_TOO_LARGE),
		RESPONSE(RESPONSE_UNAVAILABLE_FOR_LEGAL_REASONS),
		RESPONSE(RESPONSE_INTERNAL_SERVER_ERROR),
		RESPONSE(RESPONSE_NOT_IMPLEMENTED),
		RESPONSE(RESPONSE_BAD_GATEWAY),
		RESPONSE(RESPONSE_SERVICE_UNAVAILABLE),
		RESPONSE(RESPONSE_GATEWAY_TIMEOUT),
		RESPONSE(RESPONSE_HTTP_VERSION_NOT_SUPPORTED),
		RESPONSE(RESPONSE_VARIANT_ALSO_NEGOTIATES),
		RESPONSE(RESPONSE_INSUFFICIENT_STORAGE),
		RESPONSE(RESPONSE_LOOP_DETECTED),
		RESPONSE(RESPONSE_NOT_EXTENDED),
		RESPONSE(RESPONSE_NETWORK_AUTH_REQUIRED),
	};
#undef RESPONSE
	for (const Constant &c : responses) {
		ClassDB::bind_integer_constant(cls, response, c.name, c.value);
	}
}
