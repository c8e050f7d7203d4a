// Escaping and unescaping for C-like literals, JSON, XML and URIs, quoting,
// hexadecimal text and message digests.

#include "core/string/ustring.h"

#include "core/crypto/crypto_core.h"
#include "core/string/char_utils.h"

#include <iterator>

/* Backslash escapes */

namespace {
struct EscapePair {
	const char *plain;
	const char *escaped;
};
} // namespace

// The backslash comes first: escaping replaces it before the backslashes it adds, and
// unescaping replaces it last, so that no escape is read twice.
static const EscapePair C_ESCAPES[] = {
	{ "\\", "\\\\" },
	{ "\a", "\\a" },
	{ "\b", "\\b" },
	{ "\f", "\\f" },
	{ "\n", "\\n" },
	{ "\r", "\\r" },
	{ "\t", "\\t" },
	{ "\v", "\\v" },
	{ "\'", "\\'" },
	{ "\"", "\\\"" },
};

static const EscapePair JSON_ESCAPES[] = {
	{ "\\", "\\\\" },
	{ "\b", "\\b" },
	{ "\f", "\\f" },
	{ "\n", "\\n" },
	{ "\r", "\\r" },
	{ "\t", "\\t" },
	{ "\v", "\\v" },
	{ "\"", "\\\"" },
};

template <size_t N>
static String _escape_with(const String &p_text, const EscapePair (&p_pairs)[N]) {
	String escaped = p_text;
	for (const EscapePair &pair : p_pairs) {
		escaped = escaped.replace(pair.plain, pair.escaped);
	}
	return escaped;
}

String String::c_escape() const {
	return _escape_with(*this, C_ESCAPES);
}

String String::c_unescape() const {
	String escaped = *this;
	for (size_t i = 1; i < std::size(C_ESCAPES); i++) {
		escaped = escaped.replace(C_ESCAPES[i].escaped, C_ESCAPES[i].plain);
	}
	escaped = escaped.replace(C_ESCAPES[0].escaped, C_ESCAPES[0].plain);
	return escaped;
}

String String::json_escape() const {
	return _escape_with(*this, JSON_ESCAPES);
}

String String::escape_backslash_and_quote() const {
	String escaped = *this;
	escaped = escaped.replace("\\", "\\\\");
	escaped = escaped.replace("\"", "\\\"");
	return escaped;
}

/* XML */

String String::xml_escape(bool p_escape_quotes) const {
	String str = *this;
	str = str.replace("&", "&amp;");
	str = str.replace("<", "&lt;");
	str = str.replace(">", "&gt;");
	if (p_escape_quotes) {
		str = str.replace("'", "&apos;");
		str = str.replace("\"", "&quot;");
	}
	return str;
}

// Counts (p_dst null) or writes the unescaped text; returns the number of characters.
static int _xml_unescape(const char32_t *p_src, int p_src_len, char32_t *p_dst) {
	int len = 0;
	while (p_src_len) {
		if (*p_src == '&') {
			int eat = 0;
			char32_t out = '&';

			if (p_src_len >= 4 && p_src[1] == '#') {
				char32_t c = 0;
				bool invalid = false;
				if (p_src[2] == 'x') {
					// Hexadecimal entity.
					for (int i = 3; i < p_src_len; i++) {
						eat = i + 1;
						char32_t ct = p_src[i];
						if (ct == ';') {
							break;
						} else if (is_digit(ct)) {
							ct = ct - '0';
						} else if (ct >= 'a' && ct <= 'f') {
							ct = (ct - 'a') + 10;
						} else if (ct >= 'A' && ct <= 'F') {
							ct = (ct - 'A') + 10;
						} else {
							break;
						}
						if (c > (0xFFFFFFFFu >> 4)) {
							invalid = true;
							break;
						}
						c <<= 4;
						c |= ct;
					}
				} else {
					// Decimal entity.
					for (int i = 2; i < p_src_len; i++) {
						eat = i + 1;
						const char32_t ct = p_src[i];
						if (ct == ';' || !is_digit(ct)) {
							break;
						}
					}
					if (p_src[eat - 1] == ';') {
						// Clamped, so an overlong number is simply out of range.
						const int64_t val = String::to_int(p_src + 2, eat - 3, true);
						if (val > 0 && val <= 0xFFFFFFFF) {
							c = (char32_t)val;
						} else {
							invalid = true;
						}
					}
				}

				// Only a non-zero value that closes with ";" is an entity; anything else stays as text.
				if (c == 0 || invalid || p_src[eat - 1] != ';') {
					eat = 1;
					out = '&';
				} else {
					out = c;
				}
			} else if (p_src_len >= 4 && p_src[1] == 'g' && p_src[2] == 't' && p_src[3] == ';') {
				out = '>';
				eat = 4;
			} else if (p_src_len >= 4 && p_src[1] == 'l' && p_src[2] == 't' && p_src[3] == ';') {
				out = '<';
				eat = 4;
			} else if (p_src_len >= 5 && p_src[1] == 'a' && p_src[2] == 'm' && p_src[3] == 'p' && p_src[4] == ';') {
				out = '&';
				eat = 5;
			} else if (p_src_len >= 6 && p_src[1] == 'q' && p_src[2] == 'u' && p_src[3] == 'o' && p_src[4] == 't' && p_src[5] == ';') {
				out = '"';
				eat = 6;
			} else if (p_src_len >= 6 && p_src[1] == 'a' && p_src[2] == 'p' && p_src[3] == 'o' && p_src[4] == 's' && p_src[5] == ';') {
				out = '\'';
				eat = 6;
			} else {
				eat = 1;
			}

			if (p_dst) {
				*p_dst++ = out;
			}
			len++;
			p_src += eat;
			p_src_len -= eat;
		} else {
			if (p_dst) {
				*p_dst++ = *p_src;
			}
			len++;
			p_src++;
			p_src_len--;
		}
	}
	return len;
}

String String::xml_unescape() const {
	const int src_len = length();
	const int len = _xml_unescape(get_data(), src_len, nullptr);
	if (len == 0) {
		return String();
	}
	String str;
	if (str.resize((int64_t)len + 1) != OK) {
		return String();
	}
	char32_t *w = str.ptrw();
	_xml_unescape(get_data(), src_len, w);
	w[len] = 0;
	return str;
}

/* URI */

static constexpr char HEX_UPPER[] = "0123456789ABCDEF";
static constexpr char HEX_LOWER[] = "0123456789abcdef";

static _FORCE_INLINE_ bool _is_uri_unreserved(uint8_t p_byte) {
	return is_ascii_alphanumeric_char(p_byte) || p_byte == '-' || p_byte == '_' || p_byte == '.' || p_byte == '~';
}

String String::uri_encode() const {
	const CharString temp = utf8();
	const int src_len = temp.length();
	const char *src = temp.get_data();

	int64_t out_len = 0;
	for (int i = 0; i < src_len; i++) {
		out_len += _is_uri_unreserved((uint8_t)src[i]) ? 1 : 3;
	}
	if (out_len == src_len) {
		return *this;
	}

	String res;
	if (res.resize(out_len + 1) != OK) {
		return String();
	}
	char32_t *w = res.ptrw();
	for (int i = 0; i < src_len; i++) {
		const uint8_t ord = (uint8_t)src[i];
		if (_is_uri_unreserved(ord)) {
			*w++ = ord;
		} else {
			*w++ = '%';
			*w++ = HEX_UPPER[ord >> 4];
			*w++ = HEX_UPPER[ord & 0xF];
		}
	}
	*w = 0;
	return res;
}

static _FORCE_INLINE_ int _hex_value(char32_t p_char) {
	if (is_digit(p_char)) {
		return p_char - '0';
	}
	if (p_char >= 'a' && p_char <= 'f') {
		return p_char - 'a' + 10;
	}
	if (p_char >= 'A' && p_char <= 'F') {
		return p_char - 'A' + 10;
	}
	return -1;
}

static String _uri_decode(const String &p_text, bool p_plus_is_space) {
	const CharString src = p_text.utf8();
	const int src_len = src.length();
	if (src_len == 0) {
		return String();
	}
	const char *s = src.get_data();

	// Decoding never makes the text longer.
	CharString res;
	if (res.resize((int64_t)src_len + 1) != OK) {
		return String();
	}
	char *w = res.ptrw();
	int len = 0;
	for (int i = 0; i < src_len; i++) {
		if (s[i] == '%' && i + 2 < src_len) {
			const int hi = _hex_value((uint8_t)s[i + 1]);
			const int lo = _hex_value((uint8_t)s[i + 2]);
			if (hi >= 0 && lo >= 0) {
				w[len++] = (char)((hi << 4) | lo);
				i += 2;
				continue;
			}
		}
		if (p_plus_is_space && s[i] == '+') {
			w[len++] = ' ';
		} else {
			w[len++] = s[i];
		}
	}
	w[len] = 0;
	return String::utf8(w, len);
}

String String::uri_decode() const {
	return _uri_decode(*this, true);
}

String String::uri_file_decode() const {
	return _uri_decode(*this, false);
}

/* Quoting */

String String::quote(const String &p_quotechar) const {
	return p_quotechar + *this + p_quotechar;
}

bool String::is_quote_wrapped() const {
	return is_wrapped_in("\"") || is_wrapped_in("'");
}

String String::strip_quotes() const {
	if (is_quote_wrapped()) {
		return substr(1, length() - 2);
	}
	return *this;
}

String String::quote_key_if_needed() const {
	const char32_t *s = get_data();
	const int len = length();
	for (int i = 0; i < len; i++) {
		const char32_t c = s[i];
		if (c < 33 || c > 126 || c == '"' || c == ';' || c == '=' || c == '[' || c == ']') {
			return "\"" + escape_backslash_and_quote() + "\"";
		}
	}
	return *this;
}

/* Hexadecimal */

String String::hex_encode_buffer(const uint8_t *p_buffer, int p_len) {
	if (p_len <= 0) {
		return String();
	}
	ERR_FAIL_NULL_V(p_buffer, String());
	String ret;
	if (ret.resize((int64_t)p_len * 2 + 1) != OK) {
		return String();
	}
	char32_t *w = ret.ptrw();
	for (int i = 0; i < p_len; i++) {
		*w++ = HEX_LOWER[p_buffer[i] >> 4];
		*w++ = HEX_LOWER[p_buffer[i] & 0xF];
	}
	*w = 0;
	return ret;
}

String String::digest16_to_hex(const uint8_t *p_digest) {
	return hex_encode_buffer(p_digest, 16);
}

Vector<uint8_t> String::hex_decode() const {
	ERR_FAIL_COND_V_MSG(length() % 2 != 0, Vector<uint8_t>(), "Hexadecimal string of uneven length.");

	Vector<uint8_t> out;
	const int out_len = length() / 2;
	if (out_len == 0 || out.resize(out_len) != OK) {
		return out;
	}
	const char32_t *s = get_data();
	uint8_t *w = out.ptrw();
	for (int i = 0; i < out_len; i++) {
		int byte = 0;
		for (int j = 0; j < 2; j++) {
			const int index = i * 2 + j;
			const int v = _hex_value(s[index]);
			if (v < 0) {
				ERR_FAIL_V_MSG(Vector<uint8_t>(), "Invalid hexadecimal character \"" + chr(s[index]) + "\" at index " + num_int64(index) + ".");
			}
			byte = (byte << 4) | v;
		}
		w[i] = (uint8_t)byte;
	}
	return out;
}

/* Digests of the UTF-8 text */

String String::md5_text() const {
	const CharString cs = utf8();
	unsigned char hash[16] = {};
	CryptoCore::md5((const uint8_t *)cs.ptr(), cs.length(), hash);
	return hex_encode_buffer(hash, 16);
}

String String::sha1_text() const {
	const CharString cs = utf8();
	unsigned char hash[20] = {};
	CryptoCore::sha1((const uint8_t *)cs.ptr(), cs.length(), hash);
	return hex_encode_buffer(hash, 20);
}

String String::sha256_text() const {
	const CharString cs = utf8();
	unsigned char hash[32] = {};
	CryptoCore::sha256((const uint8_t *)cs.ptr(), cs.length(), hash);
	return hex_encode_buffer(hash, 32);
}

template <int N, Error (*DIGEST)(const uint8_t *, int, unsigned char *)>
static Vector<uint8_t> _digest_buffer(const String &p_text) {
	const CharString cs = p_text.utf8();
	unsigned char hash[N] = {};
	DIGEST((const uint8_t *)cs.ptr(), cs.length(), hash);
	Vector<uint8_t> ret;
	if (ret.resize(N) != OK) {
		return ret;
	}
	memcpy(ret.ptrw(), hash, N);
	return ret;
}

Vector<uint8_t> String::md5_buffer() const {
	return _digest_buffer<16, CryptoCore::md5>(*this);
}

Vector<uint8_t> String::sha1_buffer() const {
	return _digest_buffer<20, CryptoCore::sha1>(*this);
}

Vector<uint8_t> String::sha256_buffer() const {
	return _digest_buffer<32, CryptoCore::sha256>(*this);
}
