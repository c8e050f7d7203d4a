// Decoders and encoders between `String` and Latin-1, ASCII, UTF-8, UTF-16 and UTF-32.
// Malformed input never stops a conversion: it is reported and replaced by U+FFFD
// (unpaired UTF-16 surrogates are kept as they are).

#include "core/string/ustring.h"

#include "core/os/os.h"
#include "core/string/print_string.h"

#include <cstdarg>
#include <cstdio>

static constexpr char32_t REPLACEMENT_CHAR = 0xfffd;

// The messages hold only ASCII and numbers, so a small buffer is enough.
static String _unicode_msg(const char *p_format, ...) __attribute__((format(printf, 1, 2)));
static String _unicode_msg(const char *p_format, ...) {
	char buf[256];
	va_list args;
	va_start(args, p_format);
	vsnprintf(buf, sizeof(buf), p_format, args);
	va_end(args);
	buf[sizeof(buf) - 1] = 0;
	return String(buf);
}

static void report_unicode_error(const String &p_message, bool p_critical) {
	if (p_critical) {
		print_error(String(U"Unicode parsing error, some characters were replaced with \uFFFD (U+FFFD): ") + p_message);
	} else {
		print_error(String("Unicode parsing error: ") + p_message);
	}
}

/* Appenders */

void String::append_latin1(const char *p_cstr) {
	if (!p_cstr) {
		return;
	}
	append_latin1(p_cstr, (int)strnlen(p_cstr, INT32_MAX));
}

void String::append_latin1(const char *p_cstr, int p_len) {
	if (!p_cstr || p_len <= 0) {
		return;
	}
	const int64_t cur = length();
	// Positions are 32-bit: a longer text could not be indexed.
	ERR_FAIL_COND_MSG(cur + p_len >= INT32_MAX, "Resulting string is too long.");
	if (resize(cur + p_len + 1) != OK) {
		return;
	}
	char32_t *dst = ptrw() + cur;
	const uint8_t *src = reinterpret_cast<const uint8_t *>(p_cstr);
	for (int i = 0; i < p_len; i++) {
		if (unlikely(src[i] == 0)) {
			report_unicode_error("Unexpected NUL character", true);
			dst[i] = REPLACEMENT_CHAR;
		} else {
			dst[i] = src[i];
		}
	}
	dst[p_len] = 0;
}

Error String::append_ascii(const char *p_cstr, int p_len) {
	if (!p_cstr || p_len <= 0) {
		return OK;
	}
	const int64_t cur = length();
	// Positions are 32-bit: a longer text could not be indexed.
	ERR_FAIL_COND_V_MSG(cur + p_len >= INT32_MAX, ERR_OUT_OF_MEMORY, "Resulting string is too long.");
	const Error err = resize(cur + p_len + 1);
	if (err != OK) {
		return err;
	}
	char32_t *dst = ptrw() + cur;
	const uint8_t *src = reinterpret_cast<const uint8_t *>(p_cstr);
	bool decode_failed = false;
	for (int i = 0; i < p_len; i++) {
		const uint8_t c = src[i];
		if (unlikely(c == 0)) {
			report_unicode_error("Unexpected NUL character", true);
			dst[i] = REPLACEMENT_CHAR;
		} else if (unlikely(c > 127)) {
			report_unicode_error(_unicode_msg("Invalid ASCII codepoint (%x)", (unsigned)c), true);
			dst[i] = REPLACEMENT_CHAR;
			decode_failed = true;
		} else {
			dst[i] = c;
		}
	}
	dst[p_len] = 0;
	return decode_failed ? ERR_INVALID_DATA : OK;
}

static _FORCE_INLINE_ bool _is_utf8_continuation(uint8_t c) {
	return c >= 0x80 && c <= 0xbf;
}

Error String::append_utf8(const char *p_utf8, int p_len, bool p_skip_cr) {
	if (!p_utf8) {
		return ERR_INVALID_DATA;
	}
	const uint8_t *src = reinterpret_cast<const uint8_t *>(p_utf8);

	// Byte-order mark. The reads stay inside a zero-terminated text because
	// each byte tested is non-zero before the next one is read.
	if ((p_len < 0 || p_len >= 3) && src[0] == 0xef && src[1] == 0xbb && src[2] == 0xbf) {
		src += 3;
		if (p_len >= 0) {
			p_len -= 3;
		}
	}
	if (p_len < 0) {
		p_len = (int)strnlen(reinterpret_cast<const char *>(src), INT32_MAX);
	}
	if (p_len == 0) {
		return OK;
	}

	// Worst case is one character per byte; shrunk to what was produced at the end.
	const int64_t cur = length();
	// Positions are 32-bit: a longer text could not be indexed.
	ERR_FAIL_COND_V_MSG(cur + p_len >= INT32_MAX, ERR_OUT_OF_MEMORY, "Resulting string is too long.");
	const Error err = resize(cur + p_len + 1);
	if (err != OK) {
		return err;
	}
	char32_t *const dst_start = ptrw() + cur;
	char32_t *dst = dst_start;
	bool decode_failed = false;

	// A byte after a three- or four-byte lead is missing when it lies beyond the count or is 0.
	auto missing = [&](int p_pos) -> bool {
		return p_pos >= p_len || src[p_pos] == 0;
	};

	int i = 0;
	while (i < p_len) {
		const uint8_t c = src[i];
		if (c == 0) {
			break;
		}
		if (p_skip_cr && c == '\r') {
			i++;
			continue;
		}
		if (c < 0x80) {
			*dst++ = c;
			i++;
			continue;
		}

		if (c >= 0xc0 && c <= 0xdf) {
			// A 0 byte here is a wrong continuation byte, not a missing one.
			if (i + 1 >= p_len) {
				report_unicode_error(_unicode_msg("Missing %x UTF-8 continuation byte", (unsigned)c), true);
			} else {
				const uint8_t c2 = src[i + 1];
				if (!_is_utf8_continuation(c2)) {
					report_unicode_error(_unicode_msg("Byte %x is not a correct continuation byte after %x", (unsigned)c2, (unsigned)c), false);
				} else {
					const char32_t v = (char32_t(c & 0x1f) << 6) | char32_t(c2 & 0x3f);
					if (v < 0x80) {
						report_unicode_error(_unicode_msg("Overlong encoding (%x %x)", (unsigned)c, (unsigned)c2), false);
					} else {
						*dst++ = v;
						i += 2;
						continue;
					}
				}
			}
			*dst++ = REPLACEMENT_CHAR;
			decode_failed = true;
			i++;
			continue;
		}

		if (c >= 0xe0 && c <= 0xef) {
			int consumed = 1;
			if (missing(i + 1)) {
				report_unicode_error(_unicode_msg("Missing %x UTF-8 continuation byte", (unsigned)c), true);
			} else {
				const uint8_t c2 = src[i + 1];
				const uint8_t lo = (c == 0xe0) ? 0xa0 : 0x80;
				const uint8_t hi = (c == 0xed) ? 0x9f : 0xbf;
				if (c2 < lo || c2 > hi) {
					report_unicode_error(_unicode_msg("Byte %x is not a correct continuation byte after %x", (unsigned)c2, (unsigned)c), false);
				} else if (missing(i + 2)) {
					report_unicode_error(_unicode_msg("Missing %x %x UTF-8 continuation byte", (unsigned)c, (unsigned)c2), true);
				} else {
					const uint8_t c3 = src[i + 2];
					if (!_is_utf8_continuation(c3)) {
						report_unicode_error(_unicode_msg("Byte %x is not a correct continuation byte after %x %x", (unsigned)c3, (unsigned)c, (unsigned)c2), false);
						consumed = 2;
					} else {
						const char32_t v = (char32_t(c & 0x0f) << 12) | (char32_t(c2 & 0x3f) << 6) | char32_t(c3 & 0x3f);
						if (v < 0x800) {
							report_unicode_error(_unicode_msg("Overlong encoding (%x %x %x)", (unsigned)c, (unsigned)c2, (unsigned)c3), false);
						} else {
							*dst++ = v;
							i += 3;
							continue;
						}
					}
				}
			}
			*dst++ = REPLACEMENT_CHAR;
			decode_failed = true;
			i += consumed;
			continue;
		}

		if (c >= 0xf0 && c <= 0xf7) {
			int consumed = 1;
			if (missing(i + 1)) {
				report_unicode_error(_unicode_msg("Missing %x UTF-8 continuation byte", (unsigned)c), true);
			} else {
				const uint8_t c2 = src[i + 1];
				const uint8_t lo = (c == 0xf0) ? 0x90 : 0x80;
				const uint8_t hi = (c == 0xf4) ? 0x8f : 0xbf;
				if (c2 < lo || c2 > hi) {
					report_unicode_error(_unicode_msg("Byte %x is not a correct continuation byte after %x", (unsigned)c2, (unsigned)c), false);
				} else if (missing(i + 2)) {
					report_unicode_error(_unicode_msg("Missing %x %x UTF-8 continuation byte", (unsigned)c, (unsigned)c2), true);
				} else {
					const uint8_t c3 = src[i + 2];
					if (!_is_utf8_continuation(c3)) {
						report_unicode_error(_unicode_msg("Byte %x is not a correct continuation byte after %x %x", (unsigned)c3, (unsigned)c, (unsigned)c2), false);
						consumed = 2;
					} else if (missing(i + 3)) {
						report_unicode_error(_unicode_msg("Missing %x %x %x UTF-8 continuation byte", (unsigned)c, (unsigned)c2, (unsigned)c3), true);
					} else {
						const uint8_t c4 = src[i + 3];
						if (!_is_utf8_continuation(c4)) {
							report_unicode_error(_unicode_msg("Byte %x is not a correct continuation byte after %x %x %x", (unsigned)c4, (unsigned)c, (unsigned)c2, (unsigned)c3), false);
							consumed = 3;
						} else {
							const char32_t v = (char32_t(c & 0x07) << 18) | (char32_t(c2 & 0x3f) << 12) | (char32_t(c3 & 0x3f) << 6) | char32_t(c4 & 0x3f);
							if (v <= 0xffff) {
								report_unicode_error(_unicode_msg("Overlong encoding (%x %x %x %x)", (unsigned)c, (unsigned)c2, (unsigned)c3, (unsigned)c4), false);
							} else if (v > 0x10ffff) {
								report_unicode_error(_unicode_msg("Invalid unicode codepoint (%d)", (int)v), true);
							} else {
								*dst++ = v;
								i += 4;
								continue;
							}
						}
					}
				}
			}
			*dst++ = REPLACEMENT_CHAR;
			decode_failed = true;
			i += consumed;
			continue;
		}

		// 0x80 to 0xbf and 0xf8 to 0xff cannot start a sequence.
		report_unicode_error(_unicode_msg("Invalid UTF-8 leading byte (%x)", (unsigned)c), true);
		*dst++ = REPLACEMENT_CHAR;
		decode_failed = true;
		i++;
	}

	const int64_t produced = dst - dst_start;
	*dst = 0;
	const int64_t new_len = cur + produced;
	resize(new_len == 0 ? 0 : new_len + 1);

	return decode_failed ? ERR_INVALID_DATA : OK;
}

static _FORCE_INLINE_ bool _is_lead_surrogate(char32_t c) {
	return (c & 0xfffffc00) == 0xd800;
}

static _FORCE_INLINE_ bool _is_trail_surrogate(char32_t c) {
	return (c & 0xfffffc00) == 0xdc00;
}

Error String::append_utf16(const char16_t *p_utf16, int p_len, bool p_default_little_endian) {
	if (!p_utf16) {
		return ERR_INVALID_DATA;
	}
	// The host is little-endian: big-endian input is read with swapped bytes.
	bool byteswap = !p_default_little_endian;
	const char16_t *src = p_utf16;
	if (p_len != 0) {
		if (src[0] == 0xfeff) {
			byteswap = false;
			src++;
			if (p_len > 0) {
				p_len--;
			}
		} else if (src[0] == 0xfffe) {
			byteswap = true;
			src++;
			if (p_len > 0) {
				p_len--;
			}
		}
	}

	int count = 0;
	while ((p_len < 0 || count < p_len) && src[count] != 0) {
		count++;
	}
	if (count == 0) {
		return OK;
	}

	auto unit = [&](int p_i) -> char32_t {
		return byteswap ? char32_t(BSWAP16(src[p_i])) : char32_t(src[p_i]);
	};

	// First pass: report unpaired surrogates and count the output characters.
	bool decode_error = false;
	int64_t out_len = 0;
	{
		char32_t prev = 0;
		int i = 0;
		while (i < count) {
			const char32_t c = unit(i);
			if (_is_lead_surrogate(c)) {
				if (i + 1 < count) {
					const char32_t next = unit(i + 1);
					if (_is_trail_surrogate(next)) {
						out_len++;
						prev = next;
						i += 2;
						continue;
					}
					report_unicode_error(_unicode_msg("Unpaired lead surrogate (%x [trail?] %x)", (unsigned)c, (unsigned)next), false);
				} else {
					report_unicode_error(_unicode_msg("Unpaired lead surrogate (%x [eol])", (unsigned)c), false);
				}
				decode_error = true;
			} else if (_is_trail_surrogate(c)) {
				report_unicode_error(_unicode_msg("Unpaired trail surrogate (%x [lead?] %x)", (unsigned)prev, (unsigned)c), false);
				decode_error = true;
			}
			out_len++;
			prev = c;
			i++;
		}
	}

	// Second pass: exact size known, unpaired surrogates stay as they are.
	const int64_t cur = length();
	// Positions are 32-bit: a longer text could not be indexed.
	ERR_FAIL_COND_V_MSG(cur + out_len >= INT32_MAX, ERR_OUT_OF_MEMORY, "Resulting string is too long.");
	const Error err = resize(cur + out_len + 1);
	if (err != OK) {
		return err;
	}
	char32_t *dst = ptrw() + cur;
	int i = 0;
	while (i < count) {
		const char32_t c = unit(i);
		if (_is_lead_surrogate(c) && i + 1 < count) {
			const char32_t next = unit(i + 1);
			if (_is_trail_surrogate(next)) {
				*dst++ = 0x10000 + ((c - 0xd800) << 10) + (next - 0xdc00);
				i += 2;
				continue;
			}
		}
		*dst++ = c;
		i++;
	}
	*dst = 0;

	return decode_error ? ERR_PARSE_ERROR : OK;
}

void String::append_utf32(const char32_t *p_cstr, int p_len) {
	if (!p_cstr || p_len <= 0) {
		return;
	}
	// The source may point into this text: keep its storage alive while ours is reallocated.
	String keep_alive;
	const char32_t *own = ptr();
	if (own && p_cstr >= own && p_cstr < own + size()) {
		keep_alive = *this;
	}
	const int64_t cur = length();
	// Positions are 32-bit: a longer text could not be indexed.
	ERR_FAIL_COND_MSG(cur + p_len >= INT32_MAX, "Resulting string is too long.");
	if (resize(cur + p_len + 1) != OK) {
		return;
	}
	// A resize to another size always leaves this handle with a block of its own,
	// so the copy-on-write check of ptrw() would only repeat work on this hot path.
	char32_t *dst = const_cast<char32_t *>(ptr()) + cur;
	// Valid text is the common case, and mostly below the surrogates: one branch-free
	// pass (it vectorises) tells whether every code point is in 1..0xD7FF; NUL wraps
	// to the top. Otherwise the exact scan below finds where the valid run ends.
	uint32_t top = 0;
	for (int i = 0; i < p_len; i++) {
		top = MAX(top, (uint32_t)p_cstr[i] - 1u);
	}
	int valid = top < 0xd7ffu ? p_len : 0;
	while (valid < p_len) {
		const char32_t c = p_cstr[valid];
		if (unlikely(c == 0 || (c - 0xd800u) < 0x800u || c > 0x10ffff)) {
			break;
		}
		valid++;
	}
	std::memcpy(dst, p_cstr, valid * sizeof(char32_t));
	for (int i = valid; i < p_len; i++) {
		const char32_t c = p_cstr[i];
		if (unlikely(c == 0)) {
			report_unicode_error("Unexpected NUL character", true);
			dst[i] = REPLACEMENT_CHAR;
		} else if (unlikely(c >= 0xd800 && c <= 0xdfff)) {
			report_unicode_error(_unicode_msg("Unpaired surrogate (%x)", (unsigned)c), true);
			dst[i] = REPLACEMENT_CHAR;
		} else if (unlikely(c > 0x10ffff)) {
			report_unicode_error(_unicode_msg("Invalid unicode codepoint (%x)", (unsigned)c), true);
			dst[i] = REPLACEMENT_CHAR;
		} else {
			dst[i] = c;
		}
	}
	dst[p_len] = 0;
}

Error String::parse_utf8(const char *p_utf8, int p_len, bool p_skip_cr) {
	clear();
	return append_utf8(p_utf8, p_len, p_skip_cr);
}

Error String::parse_utf16(const char16_t *p_utf16, int p_len, bool p_default_little_endian) {
	clear();
	return append_utf16(p_utf16, p_len, p_default_little_endian);
}

String String::utf8(const char *p_utf8, int p_len) {
	String ret;
	ret.append_utf8(p_utf8, p_len);
	return ret;
}

String String::utf16(const char16_t *p_utf16, int p_len) {
	String ret;
	ret.append_utf16(p_utf16, p_len);
	return ret;
}

/* Encoders */

CharString String::utf8(Vector<uint8_t> *r_ch_length_map) const {
	const int l = length();
	if (!l) {
		return CharString();
	}

	uint8_t *map_w = nullptr;
	if (r_ch_length_map) {
		if (r_ch_length_map->resize(l) != OK) {
			return CharString();
		}
		map_w = r_ch_length_map->ptrw();
	}

	const char32_t *d = ptr();
	int64_t fl = 0;
	for (int i = 0; i < l; i++) {
		const uint32_t c = d[i];
		int n;
		if (c <= 0x7f) {
			n = 1;
		} else if (c <= 0x7ff) {
			n = 2;
		} else if (c <= 0xffff) {
			n = 3; // Surrogates are encoded as they are.
		} else if (c <= 0x001fffff) {
			n = 4;
		} else if (c <= 0x03ffffff) {
			n = 5;
			report_unicode_error(_unicode_msg("Invalid unicode codepoint (%x)", (unsigned)c), false);
		} else if (c <= 0x7fffffff) {
			n = 6;
			report_unicode_error(_unicode_msg("Invalid unicode codepoint (%x)", (unsigned)c), false);
		} else {
			n = 3; // Written as U+FFFD.
			report_unicode_error(_unicode_msg("Invalid unicode codepoint (%x), cannot represent as UTF-8", (unsigned)c), true);
		}
		fl += n;
		if (map_w) {
			map_w[i] = (uint8_t)n;
		}
	}

	CharString utf8s;
	if (fl == 0) {
		return utf8s;
	}
	if (utf8s.resize(fl + 1) != OK) {
		return CharString();
	}
	uint8_t *cdst = reinterpret_cast<uint8_t *>(utf8s.ptrw());

#define APPEND_CHAR(m_c) *(cdst++) = (uint8_t)(m_c)

	for (int i = 0; i < l; i++) {
		const uint32_t c = d[i];
		if (c <= 0x7f) {
			APPEND_CHAR(c);
		} else if (c <= 0x7ff) {
			APPEND_CHAR(uint32_t(0xc0 | ((c >> 6) & 0x1f)));
			APPEND_CHAR(uint32_t(0x80 | (c & 0x3f)));
		} else if (c <= 0xffff) {
			APPEND_CHAR(uint32_t(0xe0 | ((c >> 12) & 0x0f)));
			APPEND_CHAR(uint32_t(0x80 | ((c >> 6) & 0x3f)));
			APPEND_CHAR(uint32_t(0x80 | (c & 0x3f)));
		} else if (c <= 0x001fffff) {
			APPEND_CHAR(uint32_t(0xf0 | ((c >> 18) & 0x07)));
			APPEND_CHAR(uint32_t(0x80 | ((c >> 12) & 0x3f)));
			APPEND_CHAR(uint32_t(0x80 | ((c >> 6) & 0x3f)));
			APPEND_CHAR(uint32_t(0x80 | (c & 0x3f)));
		} else if (c <= 0x03ffffff) {
			APPEND_CHAR(uint32_t(0xf8 | ((c >> 24) & 0x03)));
			APPEND_CHAR(uint32_t(0x80 | ((c >> 18) & 0x3f)));
			APPEND_CHAR(uint32_t(0x80 | ((c >> 12) & 0x3f)));
			APPEND_CHAR(uint32_t(0x80 | ((c >> 6) & 0x3f)));
			APPEND_CHAR(uint32_t(0x80 | (c & 0x3f)));
		} else if (c <= 0x7fffffff) {
			APPEND_CHAR(uint32_t(0xfc | ((c >> 30) & 0x01)));
			APPEND_CHAR(uint32_t(0x80 | ((c >> 24) & 0x3f)));
			APPEND_CHAR(uint32_t(0x80 | ((c >> 18) & 0x3f)));
			APPEND_CHAR(uint32_t(0x80 | ((c >> 12) & 0x3f)));
			APPEND_CHAR(uint32_t(0x80 | ((c >> 6) & 0x3f)));
			APPEND_CHAR(uint32_t(0x80 | (c & 0x3f)));
		} else {
			report_unicode_error(_unicode_msg("Non scalar value (%x)", (unsigned)c), true);
			APPEND_CHAR(0xef);
			APPEND_CHAR(0xbf);
			APPEND_CHAR(0xbd);
		}
	}
#undef APPEND_CHAR
	*cdst = 0;

	return utf8s;
}

Char16String String::utf16() const {
	const int l = length();
	if (!l) {
		return Char16String();
	}

	const char32_t *d = ptr();
	int64_t fl = 0;
	for (int i = 0; i < l; i++) {
		const uint32_t c = d[i];
		if (c <= 0xffff) {
			if (c >= 0xd800 && c <= 0xdfff) {
				report_unicode_error(_unicode_msg("Unpaired surrogate (%x)", (unsigned)c), false);
			}
			fl += 1;
		} else if (c <= 0x10ffff) {
			fl += 2;
		} else {
			report_unicode_error(_unicode_msg("Invalid unicode codepoint (%x), cannot represent as UTF-16", (unsigned)c), true);
			fl += 1;
		}
	}

	Char16String utf16s;
	if (utf16s.resize(fl + 1) != OK) {
		return Char16String();
	}
	char16_t *cdst = utf16s.ptrw();
	for (int i = 0; i < l; i++) {
		const uint32_t c = d[i];
		if (c <= 0xffff) {
			*cdst++ = (char16_t)c;
		} else if (c <= 0x10ffff) {
			*cdst++ = (char16_t)((c >> 10) + 0xd7c0);
			*cdst++ = (char16_t)(0xdc00 | (c & 0x3ff));
		} else {
			*cdst++ = (char16_t)REPLACEMENT_CHAR;
		}
	}
	*cdst = 0;

	return utf16s;
}

CharString String::ascii(bool p_allow_extended) const {
	const int l = length();
	if (!l) {
		return CharString();
	}

	CharString cs;
	if (cs.resize(l + 1) != OK) {
		return CharString();
	}
	char *dst = cs.ptrw();
	const char32_t *src = ptr();
	const uint32_t limit = p_allow_extended ? 0x100 : 0x80;
	for (int i = 0; i < l; i++) {
		const uint32_t c = src[i];
		if (c < limit) {
			dst[i] = (char)c;
		} else {
			report_unicode_error(_unicode_msg("Invalid unicode codepoint (%x), cannot represent as ASCII/Latin-1", (unsigned)c), false);
			dst[i] = 0x20;
		}
	}
	dst[l] = 0;
	return cs;
}

/* Byte forms */

template <typename T>
static Vector<uint8_t> _units_to_bytes(const T *p_units, int64_t p_count) {
	Vector<uint8_t> ret;
	if (!p_units || p_count <= 0) {
		return ret;
	}
	if (ret.resize(p_count * (int64_t)sizeof(T)) != OK) {
		return Vector<uint8_t>();
	}
	std::memcpy(ret.ptrw(), p_units, p_count * sizeof(T));
	return ret;
}

Vector<uint8_t> String::to_ascii_buffer() const {
	if (is_empty()) {
		return Vector<uint8_t>();
	}
	const CharString cs = ascii(false);
	return _units_to_bytes(cs.ptr(), cs.length());
}

Vector<uint8_t> String::to_utf8_buffer() const {
	if (is_empty()) {
		return Vector<uint8_t>();
	}
	const CharString cs = utf8();
	return _units_to_bytes(cs.ptr(), cs.length());
}

Vector<uint8_t> String::to_utf16_buffer() const {
	if (is_empty()) {
		return Vector<uint8_t>();
	}
	const Char16String cs = utf16();
	return _units_to_bytes(cs.ptr(), cs.length());
}

Vector<uint8_t> String::to_utf32_buffer() const {
	if (is_empty()) {
		return Vector<uint8_t>();
	}
	return _units_to_bytes(ptr(), length());
}

// Wide characters are 32-bit on this platform, so they hold UTF-32.
Vector<uint8_t> String::to_wchar_buffer() const {
	return to_utf32_buffer();
}

Vector<uint8_t> String::to_multibyte_char_buffer(const String &p_encoding) const {
	if (is_empty()) {
		return Vector<uint8_t>();
	}
	const OS *os = OS::get_singleton();
	if (!os) {
		return Vector<uint8_t>();
	}
	return os->string_to_multibyte(p_encoding, *this);
}
