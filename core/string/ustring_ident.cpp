// Validity tests and repairs for script identifiers, scene-node names, IP addresses
// and URLs, and the translation of the engine's own interface texts.

#include "core/string/ustring.h"

#include "core/math/color.h"
#include "core/string/char_utils.h"
#include "core/string/translation_server.h"

/* Identifiers */

bool String::is_valid_ascii_identifier() const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *s = get_data();
	if (is_digit(s[0])) {
		return false;
	}
	for (int i = 0; i < len; i++) {
		if (!is_ascii_identifier_char(s[i])) {
			return false;
		}
	}
	return true;
}

bool String::is_valid_identifier() const {
	return is_valid_ascii_identifier();
}

bool String::is_valid_unicode_identifier() const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *s = get_data();
	if (!is_unicode_identifier_start(s[0])) {
		return false;
	}
	for (int i = 1; i < len; i++) {
		if (!is_unicode_identifier_continue(s[i])) {
			return false;
		}
	}
	return true;
}

String String::to_ascii_identifier() const {
	if (is_empty()) {
		return "_";
	}
	String id = is_digit(get_data()[0]) ? "_" + *this : *this;
	const int len = id.length();
	// Only write (and so copy shared storage) when something changes.
	for (int i = 0; i < len; i++) {
		if (!is_ascii_identifier_char(id.get_data()[i])) {
			id[i] = '_';
		}
	}
	return id;
}

String String::to_unicode_identifier() const {
	if (is_empty()) {
		return "_";
	}
	String id = !is_unicode_identifier_start(get_data()[0]) ? "_" + *this : *this;
	const int len = id.length();
	for (int i = 0; i < len; i++) {
		if (!is_unicode_identifier_continue(id.get_data()[i])) {
			id[i] = '_';
		}
	}
	return id;
}

bool String::is_valid_unicode_text() const {
	const char32_t *s = get_data();
	const int len = length();
	for (int i = 0; i < len; i++) {
		const char32_t c = s[i];
		if (!(c < 0xD800 || (c >= 0xE000 && c <= 0x10FFFF))) {
			return false;
		}
	}
	return true;
}

/* Node names */

// In this order, for the list shown to users.
static const char32_t INVALID_NODE_NAME_CHARS[] = { '.', ':', '@', '/', '"', '%' };

String String::validate_node_name() const {
	return replace_chars(String(INVALID_NODE_NAME_CHARS, (int)std::size(INVALID_NODE_NAME_CHARS)), '_');
}

String String::list_invalid_node_name_characters(bool p_allow_internal) {
	String list;
	for (const char32_t c : INVALID_NODE_NAME_CHARS) {
		if (p_allow_internal && c == '@') {
			continue;
		}
		if (!list.is_empty()) {
			list += " ";
		}
		list += c;
	}
	return list;
}

/* Addresses */

bool String::is_valid_ip_address() const {
	if (find_char(':') >= 0) {
		// IPv6: empty groups, hexadecimal groups up to 0xFFFF or an embedded IPv4 address.
		const Vector<String> ip = split(":");
		for (int i = 0; i < ip.size(); i++) {
			const String &n = ip[i];
			if (n.is_empty()) {
				continue;
			}
			if (n.is_valid_hex_number(false)) {
				const int64_t nint = n.hex_to_int();
				if (nint < 0 || nint > 0xffff) {
					return false;
				}
				continue;
			}
			if (!n.is_valid_ip_address()) {
				return false;
			}
		}
	} else {
		const Vector<String> ip = split(".");
		if (ip.size() != 4) {
			return false;
		}
		for (int i = 0; i < ip.size(); i++) {
			const String &n = ip[i];
			if (!n.is_valid_int()) {
				return false;
			}
			const int64_t val = n.to_int();
			if (val < 0 || val > 255) {
				return false;
			}
		}
	}
	return true;
}

bool String::is_valid_html_color() const {
	return Color::html_is_valid(*this);
}

Error String::split_url(String &r_scheme, String &r_host, int &r_port, String &r_path, String &r_fragment) const {
	String base = *this;
	r_scheme = "";
	r_host = "";
	r_port = 0;
	r_path = "";
	r_fragment = "";

	// Scheme.
	int pos = base.find("://");
	if (pos != -1) {
		bool is_scheme_valid = true;
		for (int i = 0; i < pos; i++) {
			const char32_t c = base[i];
			if (!is_ascii_alphanumeric_char(c) && c != '+' && c != '-' && c != '.') {
				is_scheme_valid = false;
				break;
			}
		}
		if (is_scheme_valid) {
			r_scheme = base.substr(0, pos + 3).to_lower();
			base = base.substr(pos + 3);
		}
	}

	// Fragment.
	pos = base.find_char('#');
	if (pos != -1) {
		r_fragment = base.substr(pos + 1);
		base = base.substr(0, pos);
	}

	// Path.
	pos = base.find_char('/');
	if (pos != -1) {
		r_path = base.substr(pos);
		base = base.substr(0, pos);
	}

	// User information is dropped.
	pos = base.find_char('@');
	if (pos != -1) {
		base = base.substr(pos + 1);
	}

	// Host.
	if (base.begins_with("[")) {
		// Literal IPv6 address.
		pos = base.rfind_char(']');
		if (pos == -1) {
			return ERR_INVALID_PARAMETER;
		}
		r_host = base.substr(1, pos - 1);
		base = base.substr(pos + 1);
	} else {
		if (base.get_slice_count(":") > 2) {
			return ERR_INVALID_PARAMETER;
		}
		pos = base.rfind_char(':');
		if (pos == -1) {
			r_host = base;
			base = "";
		} else {
			r_host = base.substr(0, pos);
			base = base.substr(pos);
		}
	}
	if (r_host.is_empty()) {
		return ERR_INVALID_PARAMETER;
	}
	r_host = r_host.to_lower();

	// Port.
	if (base.begins_with(":")) {
		base = base.substr(1);
		if (!base.is_valid_int()) {
			return ERR_INVALID_PARAMETER;
		}
		// The range is checked on the full value, so a huge number cannot wrap into range.
		const int64_t port = base.to_int();
		if (port >= INT32_MIN && port <= INT32_MAX) {
			r_port = (int)port;
		}
		if (port < 1 || port > 65535) {
			return ERR_INVALID_PARAMETER;
		}
	}

	return OK;
}

/* The engine's own interface texts */

String translate_engine_text(const String &p_text, const String &p_context) {
	TranslationServer *ts = TranslationServer::get_singleton();
	if (!ts) {
		return p_text;
	}
	const String editor_text = ts->translate_editor_text(p_text, p_context);
	if (!editor_text.is_empty() && editor_text != p_text) {
		return editor_text;
	}
	return ts->translate(p_text, p_context);
}

String translate_engine_text_plural(const String &p_text, const String &p_text_plural, int p_n, const String &p_context) {
	TranslationServer *ts = TranslationServer::get_singleton();
	if (!ts) {
		return p_n == 1 ? p_text : p_text_plural;
	}
	const String editor_text = ts->translate_editor_text_plural(p_text, p_text_plural, p_n, p_context);
	if (!editor_text.is_empty() && editor_text != p_text && editor_text != p_text_plural) {
		return editor_text;
	}
	return ts->translate_plural(p_text, p_text_plural, p_n, p_context);
}
