// `String` storage, operators, hashing, comparison, search, editing and splitting.
// The encoders and decoders live in ustring_encoding.cpp.

#include "core/string/ustring.h"

#include "core/string/char_utils.h"
#include "core/templates/local_vector.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

// Formats a report message; the values are numbers, so a small buffer is enough.
static String _format_msg(const char *p_format, ...) __attribute__((format(printf, 1, 2)));
static String _format_msg(const char *p_format, ...) {
	char buf[256];
	va_list args;
	va_start(args, p_format);
	vsnprintf(buf, sizeof(buf), p_format, args);
	va_end(args);
	buf[sizeof(buf) - 1] = 0;
	return String(buf);
}

// C-string needles, separators and sets take their bytes as signed values
// widened to 32 bits, so bytes 128 to 255 match no character.
static inline char32_t _widen_signed(char p_char) {
	return (char32_t)(int32_t)(signed char)p_char;
}

static String _from_signed_cstr(const char *p_cstr) {
	String ret;
	if (!p_cstr) {
		return ret;
	}
	const size_t len = strnlen(p_cstr, INT32_MAX);
	if (len == 0 || ret.resize((int64_t)len + 1) != OK) {
		return ret;
	}
	char32_t *w = ret.ptrw();
	for (size_t i = 0; i < len; i++) {
		w[i] = _widen_signed(p_cstr[i]);
	}
	w[len] = 0;
	return ret;
}

static _FORCE_INLINE_ int _strlen32(const char32_t *p_str) {
	int len = 0;
	while (p_str[len] != 0 && len < INT32_MAX) {
		len++;
	}
	return len;
}

/* Storage and construction */

void String::copy_from_unchecked(const char32_t *p_char, int p_length) {
	if (!p_char || p_length <= 0) {
		resize(0);
		return;
	}
	// Positions are 32-bit: the count with its terminator must stay indexable.
	ERR_FAIL_COND_MSG(p_length >= INT32_MAX, "Resulting string is too long.");
	if (resize((int64_t)p_length + 1) != OK) {
		return;
	}
	char32_t *dst = ptrw();
	std::memcpy(dst, p_char, p_length * sizeof(char32_t));
	dst[p_length] = 0;
}

char32_t String::unicode_at(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, length(), 0);
	return operator[](p_idx);
}

String String::chr(char32_t p_char) {
	String ret;
	ret.append_utf32(&p_char, 1);
	return ret;
}

String::String(const char *p_str) {
	append_latin1(p_str);
}

String::String(const char *p_utf8, int p_len) {
	append_utf8(p_utf8, p_len);
}

String::String(const char16_t *p_str) {
	append_utf16(p_str, -1);
}

String::String(const char16_t *p_str, int p_len) {
	append_utf16(p_str, p_len);
}

String::String(const char32_t *p_str) {
	if (p_str) {
		append_utf32(p_str, _strlen32(p_str));
	}
}

String::String(const char32_t *p_str, int p_len) {
	copy_from_unchecked(p_str, p_len);
}

String::String(const wchar_t *p_str) :
		String(reinterpret_cast<const char32_t *>(p_str)) {}

String::String(const wchar_t *p_str, int p_len) :
		String(reinterpret_cast<const char32_t *>(p_str), p_len) {}

String::String(const StrRange &p_range) {
	copy_from_unchecked(p_range.c_str, p_range.len);
}

// Built before the old text is released, so a source inside that text stays valid.
String &String::operator=(const char *p_str) {
	*this = String(p_str);
	return *this;
}

String &String::operator=(const char16_t *p_str) {
	*this = String(p_str);
	return *this;
}

String &String::operator=(const char32_t *p_str) {
	*this = String(p_str);
	return *this;
}

String &String::operator=(const wchar_t *p_str) {
	*this = String(p_str);
	return *this;
}

/* Concatenation */

String &String::operator+=(const String &p_str) {
	if (is_empty()) {
		// Adopt the other storage: no copy.
		*this = p_str;
		return *this;
	}
	if (p_str.is_empty()) {
		return *this;
	}
	append_utf32(p_str.ptr(), p_str.length());
	return *this;
}

String &String::operator+=(char32_t p_char) {
	append_utf32(&p_char, 1);
	return *this;
}

String &String::operator+=(const char *p_str) {
	append_latin1(p_str);
	return *this;
}

String &String::operator+=(const char16_t *p_str) {
	append_utf16(p_str, -1);
	return *this;
}

String &String::operator+=(const char32_t *p_str) {
	if (p_str) {
		append_utf32(p_str, _strlen32(p_str));
	}
	return *this;
}

String &String::operator+=(const wchar_t *p_str) {
	return operator+=(reinterpret_cast<const char32_t *>(p_str));
}

String String::operator+(const String &p_str) const {
	String res = *this;
	res += p_str;
	return res;
}

String String::operator+(char32_t p_char) const {
	String res = *this;
	res += p_char;
	return res;
}

String operator+(const String &p_str, const char *p_chr) {
	String res = p_str;
	res += p_chr;
	return res;
}

String operator+(const String &p_str, const char16_t *p_chr) {
	String res = p_str;
	res += p_chr;
	return res;
}

String operator+(const String &p_str, const char32_t *p_chr) {
	String res = p_str;
	res += p_chr;
	return res;
}

String operator+(const String &p_str, const wchar_t *p_chr) {
	String res = p_str;
	res += p_chr;
	return res;
}

String operator+(const char *p_chr, const String &p_str) {
	String res(p_chr);
	res += p_str;
	return res;
}

String operator+(const char16_t *p_chr, const String &p_str) {
	String res(p_chr);
	res += p_str;
	return res;
}

String operator+(const char32_t *p_chr, const String &p_str) {
	String res(p_chr);
	res += p_str;
	return res;
}

String operator+(const wchar_t *p_chr, const String &p_str) {
	String res(p_chr);
	res += p_str;
	return res;
}

String operator+(char32_t p_chr, const String &p_str) {
	String res = String::chr(p_chr);
	res += p_str;
	return res;
}

/* Equality */

bool String::operator==(const String &p_str) const {
	const int len = length();
	if (len != p_str.length()) {
		return false;
	}
	if (len == 0 || ptr() == p_str.ptr()) {
		return true;
	}
	return std::memcmp(ptr(), p_str.ptr(), len * sizeof(char32_t)) == 0;
}

bool String::operator!=(const String &p_str) const {
	return !(*this == p_str);
}

bool String::operator==(const char *p_str) const {
	const int len = p_str ? (int)strnlen(p_str, INT32_MAX) : 0;
	if (len != length()) {
		return false;
	}
	const char32_t *d = get_data();
	for (int i = 0; i < len; i++) {
		if (d[i] != _widen_signed(p_str[i])) {
			return false;
		}
	}
	return true;
}

bool String::operator==(const char16_t *p_str) const {
	return *this == String(p_str);
}

bool String::operator==(const char32_t *p_str) const {
	const int len = p_str ? _strlen32(p_str) : 0;
	if (len != length()) {
		return false;
	}
	return len == 0 || std::memcmp(ptr(), p_str, len * sizeof(char32_t)) == 0;
}

bool String::operator==(const wchar_t *p_str) const {
	return *this == reinterpret_cast<const char32_t *>(p_str);
}

bool String::operator==(const StrRange &p_str_range) const {
	const int len = p_str_range.c_str ? MAX(p_str_range.len, 0) : 0;
	if (len != length()) {
		return false;
	}
	return len == 0 || std::memcmp(ptr(), p_str_range.c_str, len * sizeof(char32_t)) == 0;
}

bool String::operator!=(const char *p_str) const {
	return !(*this == p_str);
}

bool String::operator!=(const char16_t *p_str) const {
	return !(*this == p_str);
}

bool String::operator!=(const char32_t *p_str) const {
	return !(*this == p_str);
}

bool String::operator!=(const wchar_t *p_str) const {
	return !(*this == p_str);
}

bool operator==(const char *p_chr, const String &p_str) {
	return p_str == p_chr;
}

bool operator==(const char16_t *p_chr, const String &p_str) {
	return p_str == p_chr;
}

bool operator==(const char32_t *p_chr, const String &p_str) {
	return p_str == p_chr;
}

bool operator==(const wchar_t *p_chr, const String &p_str) {
	return p_str == p_chr;
}

bool operator!=(const char *p_chr, const String &p_str) {
	return !(p_str == p_chr);
}

bool operator!=(const char16_t *p_chr, const String &p_str) {
	return !(p_str == p_chr);
}

bool operator!=(const char32_t *p_chr, const String &p_str) {
	return !(p_str == p_chr);
}

bool operator!=(const wchar_t *p_chr, const String &p_str) {
	return !(p_str == p_chr);
}

/* Ordering */

// Walks both texts to their terminators; units compared as unsigned 32-bit values.
template <typename L, typename R>
static bool _str_less(const L *p_this, const R *p_that, char32_t (*p_widen)(R)) {
	while (true) {
		const char32_t a = (char32_t)*p_this;
		const char32_t b = p_widen(*p_that);
		if (a == 0) {
			return b != 0;
		}
		if (b == 0) {
			return false;
		}
		if (a != b) {
			return a < b;
		}
		p_this++;
		p_that++;
	}
}

static char32_t _widen_char32(char32_t p_char) {
	return p_char;
}

bool String::operator<(const char32_t *p_str) const {
	const bool this_empty = is_empty();
	const bool that_empty = !p_str || p_str[0] == 0;
	if (this_empty || that_empty) {
		return this_empty && !that_empty;
	}
	return _str_less(get_data(), p_str, _widen_char32);
}

bool String::operator<(const char *p_str) const {
	const bool this_empty = is_empty();
	const bool that_empty = !p_str || p_str[0] == 0;
	if (this_empty || that_empty) {
		return this_empty && !that_empty;
	}
	return _str_less(get_data(), p_str, _widen_signed);
}

bool String::operator<(const char16_t *p_str) const {
	return *this < String(p_str);
}

bool String::operator<(const wchar_t *p_str) const {
	return *this < reinterpret_cast<const char32_t *>(p_str);
}

bool String::operator<(const String &p_str) const {
	return *this < p_str.get_data();
}

bool String::operator<=(const String &p_str) const {
	return !(p_str < *this);
}

bool String::operator>(const String &p_str) const {
	return p_str < *this;
}

bool String::operator>=(const String &p_str) const {
	return !(*this < p_str);
}

/* Hashing: djb2 */

template <typename H, typename T>
static _FORCE_INLINE_ H _djb2_terminated(const T *p_str) {
	H hashv = 5381;
	if (!p_str) {
		return hashv;
	}
	typedef std::make_unsigned_t<T> U;
	U c;
	while ((c = (U)*p_str++)) {
		hashv = ((hashv << 5) + hashv) + c; // hash * 33 + c
	}
	return hashv;
}

template <typename H, typename T>
static _FORCE_INLINE_ H _djb2_span(const T *p_str, int p_len) {
	H hashv = 5381;
	if (!p_str) {
		return hashv;
	}
	typedef std::make_unsigned_t<T> U;
	for (int i = 0; i < p_len; i++) {
		hashv = ((hashv << 5) + hashv) + (U)p_str[i];
	}
	return hashv;
}

uint32_t String::hash() const {
	return _djb2_terminated<uint32_t>(get_data());
}

uint64_t String::hash64() const {
	return _djb2_terminated<uint64_t>(get_data());
}

uint32_t String::hash(const char *p_cstr) {
	return _djb2_terminated<uint32_t>(p_cstr);
}

uint32_t String::hash(const char *p_cstr, int p_len) {
	return _djb2_span<uint32_t>(p_cstr, p_len);
}

uint32_t String::hash(const char16_t *p_cstr) {
	return _djb2_terminated<uint32_t>(p_cstr);
}

uint32_t String::hash(const char16_t *p_cstr, int p_len) {
	return _djb2_span<uint32_t>(p_cstr, p_len);
}

uint32_t String::hash(const char32_t *p_cstr) {
	return _djb2_terminated<uint32_t>(p_cstr);
}

uint32_t String::hash(const char32_t *p_cstr, int p_len) {
	return _djb2_span<uint32_t>(p_cstr, p_len);
}

uint32_t String::hash(const wchar_t *p_cstr) {
	return hash(reinterpret_cast<const char32_t *>(p_cstr));
}

uint32_t String::hash(const wchar_t *p_cstr, int p_len) {
	return hash(reinterpret_cast<const char32_t *>(p_cstr), p_len);
}

/* Three-way comparison */

template <bool CaseInsensitive>
static signed char _plain_cmp(const String &p_this, const String &p_that) {
	if (p_this.is_empty() && p_that.is_empty()) {
		return 0;
	}
	if (p_this.is_empty()) {
		return -1;
	}
	if (p_that.is_empty()) {
		return 1;
	}
	const char32_t *this_str = p_this.get_data();
	const char32_t *that_str = p_that.get_data();
	while (true) {
		if (*this_str == 0 && *that_str == 0) {
			return 0;
		}
		if (*this_str == 0) {
			return -1;
		}
		if (*that_str == 0) {
			return 1;
		}
		const char32_t a = CaseInsensitive ? _find_upper(*this_str) : *this_str;
		const char32_t b = CaseInsensitive ? _find_upper(*that_str) : *that_str;
		if (a < b) {
			return -1;
		}
		if (a > b) {
			return 1;
		}
		this_str++;
		that_str++;
	}
}

signed char String::casecmp_to(const String &p_str) const {
	return _plain_cmp<false>(*this, p_str);
}

signed char String::nocasecmp_to(const String &p_str) const {
	return _plain_cmp<true>(*this, p_str);
}

// Natural order from the current positions: leading dots first, runs of digits by value.
template <bool CaseInsensitive>
static signed char _natural_cmp(const char32_t *this_str, const char32_t *that_str) {
	// Texts made only of dots would otherwise never compare equal.
	if (*this_str == 0 && *that_str == 0) {
		return 0;
	}
	while (*this_str == '.' || *that_str == '.') {
		if (*this_str != '.') {
			return 1;
		}
		if (*that_str != '.') {
			return -1;
		}
		this_str++;
		that_str++;
		if (*this_str == 0 && *that_str == 0) {
			return 0;
		}
		if (*that_str == 0) {
			return 1;
		}
		if (*this_str == 0) {
			return -1;
		}
	}

	while (*this_str) {
		if (!*that_str) {
			return 1;
		}
		const bool this_digit = is_digit(*this_str);
		const bool that_digit = is_digit(*that_str);
		if (this_digit && !that_digit) {
			return -1;
		}
		if (!this_digit && that_digit) {
			return 1;
		}
		if (this_digit && that_digit) {
			const char32_t *this_substr = this_str;
			const char32_t *that_substr = that_str;
			while (is_digit(*this_str)) {
				this_str++;
			}
			while (is_digit(*that_str)) {
				that_str++;
			}
			// Leading zeros do not change the value.
			while (this_substr < this_str && *this_substr == '0') {
				this_substr++;
			}
			while (that_substr < that_str && *that_substr == '0') {
				that_substr++;
			}
			const ptrdiff_t this_len = this_str - this_substr;
			const ptrdiff_t that_len = that_str - that_substr;
			if (this_len < that_len) {
				return -1;
			}
			if (this_len > that_len) {
				return 1;
			}
			for (; this_substr < this_str; this_substr++, that_substr++) {
				if (*this_substr < *that_substr) {
					return -1;
				}
				if (*this_substr > *that_substr) {
					return 1;
				}
			}
			continue;
		}
		const char32_t a = CaseInsensitive ? _find_upper(*this_str) : *this_str;
		const char32_t b = CaseInsensitive ? _find_upper(*that_str) : *that_str;
		if (a < b) {
			return -1;
		}
		if (a > b) {
			return 1;
		}
		this_str++;
		that_str++;
	}
	if (*that_str) {
		return -1;
	}
	return 0;
}

// File-name order: "_" sorts before everything but ".", then natural order.
template <bool CaseInsensitive>
static signed char _file_cmp(const char32_t *this_str, const char32_t *that_str) {
	while ((*this_str == '_' && *that_str) || (*this_str && *that_str == '_')) {
		if (*this_str != '_') {
			return *this_str == '.' ? -1 : 1;
		}
		if (*that_str != '_') {
			return *that_str == '.' ? 1 : -1;
		}
		this_str++;
		that_str++;
	}
	return _natural_cmp<CaseInsensitive>(this_str, that_str);
}

signed char String::naturalcasecmp_to(const String &p_str) const {
	return _natural_cmp<false>(get_data(), p_str.get_data());
}

signed char String::naturalnocasecmp_to(const String &p_str) const {
	return _natural_cmp<true>(get_data(), p_str.get_data());
}

signed char String::filecasecmp_to(const String &p_str) const {
	return _file_cmp<false>(get_data(), p_str.get_data());
}

signed char String::filenocasecmp_to(const String &p_str) const {
	return _file_cmp<true>(get_data(), p_str.get_data());
}

/* Wildcards */

// "*" matches any run (also empty), "?" any one character but ".".
// Backtracking only to the last "*" gives the same answers as trying every
// split recursively, without the exponential time and deep recursion.
template <bool CaseInsensitive>
static bool _wildcard_match(const char32_t *p_pattern, const char32_t *p_string) {
	const char32_t *star_pattern = nullptr;
	const char32_t *star_string = nullptr;
	while (true) {
		const char32_t pc = *p_pattern;
		if (pc == '*') {
			star_pattern = ++p_pattern;
			star_string = p_string;
			continue;
		}
		bool matched = false;
		if (pc == 0) {
			if (*p_string == 0) {
				return true;
			}
		} else if (*p_string != 0) {
			if (pc == '?') {
				matched = *p_string != '.';
			} else if (CaseInsensitive) {
				matched = _find_upper(*p_string) == _find_upper(pc);
			} else {
				matched = *p_string == pc;
			}
		}
		if (matched) {
			p_pattern++;
			p_string++;
			continue;
		}
		// Let the last "*" take one more character and retry.
		if (!star_pattern || *star_string == 0) {
			return false;
		}
		star_string++;
		p_pattern = star_pattern;
		p_string = star_string;
	}
}

bool String::match(const String &p_wildcard) const {
	if (p_wildcard.is_empty() || is_empty()) {
		return false;
	}
	return _wildcard_match<false>(p_wildcard.get_data(), get_data());
}

bool String::matchn(const String &p_wildcard) const {
	if (p_wildcard.is_empty() || is_empty()) {
		return false;
	}
	return _wildcard_match<true>(p_wildcard.get_data(), get_data());
}

/* Search */

int String::find(const String &p_str, int p_from) const {
	if (p_from < 0) {
		return -1;
	}
	const int src_len = p_str.length();
	const int len = length();
	if (src_len == 0 || len == 0) {
		return -1;
	}
	if (src_len == 1) {
		return find_char(p_str[0], p_from);
	}
	const char32_t *src = get_data();
	const char32_t *str = p_str.get_data();
	const char32_t first = str[0];
	const size_t rest_bytes = (size_t)(src_len - 1) * sizeof(char32_t);
	// Scan for the first character (blocks without it are skipped whole; the block
	// test vectorises), compare the rest only where it matches.
	constexpr int BLOCK = 16;
	const int last = len - src_len;
	int i = p_from;
	while (i <= last) {
		const int block_end = MIN(i + BLOCK, last + 1);
		if (block_end - i == BLOCK) {
			bool any = false;
			for (int k = 0; k < BLOCK; k++) {
				any |= src[i + k] == first;
			}
			if (!any) {
				i = block_end;
				continue;
			}
		}
		for (; i < block_end; i++) {
			if (src[i] == first && std::memcmp(src + i + 1, str + 1, rest_bytes) == 0) {
				return i;
			}
		}
	}
	return -1;
}

int String::find(const char *p_str, int p_from) const {
	if (p_from < 0 || !p_str) {
		return -1;
	}
	const int src_len = (int)strnlen(p_str, INT32_MAX);
	const int len = length();
	if (src_len == 0 || len == 0) {
		return -1;
	}
	if (src_len == 1) {
		return find_char(_widen_signed(p_str[0]), p_from);
	}
	const char32_t *src = get_data();
	for (int i = p_from; i <= (len - src_len); i++) {
		bool found = true;
		for (int j = 0; j < src_len; j++) {
			if (src[i + j] != _widen_signed(p_str[j])) {
				found = false;
				break;
			}
		}
		if (found) {
			return i;
		}
	}
	return -1;
}

int String::find_char(char32_t p_char, int p_from) const {
	const int len = length();
	if (p_from < 0) {
		p_from += len;
	}
	if (p_from < 0 || p_from >= len) {
		return -1;
	}
	const char32_t *src = get_data();
	for (int i = p_from; i < len; i++) {
		if (src[i] == p_char) {
			return i;
		}
	}
	return -1;
}

// Case-insensitive forward search through the lower-case map.
static int _findn(const char32_t *p_src, int p_len, const char32_t *p_key, int p_key_len, int p_from) {
	if (p_from < 0 || p_key_len == 0 || p_len == 0) {
		return -1;
	}
	for (int i = p_from; i <= (p_len - p_key_len); i++) {
		bool found = true;
		for (int j = 0; j < p_key_len; j++) {
			if (_find_lower(p_src[i + j]) != _find_lower(p_key[j])) {
				found = false;
				break;
			}
		}
		if (found) {
			return i;
		}
	}
	return -1;
}

int String::findn(const String &p_str, int p_from) const {
	return _findn(get_data(), length(), p_str.get_data(), p_str.length(), p_from);
}

int String::findn(const char *p_str, int p_from) const {
	const String key = _from_signed_cstr(p_str);
	return _findn(get_data(), length(), key.get_data(), key.length(), p_from);
}

template <bool CaseInsensitive>
static int _rfind(const char32_t *p_src, int p_len, const char32_t *p_key, int p_key_len, int p_from) {
	if (p_key_len == 0 || p_len == 0 || p_key_len > p_len) {
		return -1;
	}
	const int limit = p_len - p_key_len;
	const int start = (p_from >= 0 && p_from < limit) ? p_from : limit;
	for (int i = start; i >= 0; i--) {
		bool found = true;
		for (int j = 0; j < p_key_len; j++) {
			const char32_t a = CaseInsensitive ? _find_lower(p_src[i + j]) : p_src[i + j];
			const char32_t b = CaseInsensitive ? _find_lower(p_key[j]) : p_key[j];
			if (a != b) {
				found = false;
				break;
			}
		}
		if (found) {
			return i;
		}
	}
	return -1;
}

int String::rfind(const String &p_str, int p_from) const {
	return _rfind<false>(get_data(), length(), p_str.get_data(), p_str.length(), p_from);
}

int String::rfind(const char *p_str, int p_from) const {
	const String key = _from_signed_cstr(p_str);
	return _rfind<false>(get_data(), length(), key.get_data(), key.length(), p_from);
}

int String::rfindn(const String &p_str, int p_from) const {
	return _rfind<true>(get_data(), length(), p_str.get_data(), p_str.length(), p_from);
}

int String::rfindn(const char *p_str, int p_from) const {
	const String key = _from_signed_cstr(p_str);
	return _rfind<true>(get_data(), length(), key.get_data(), key.length(), p_from);
}

int String::rfind_char(char32_t p_char, int p_from) const {
	const int len = length();
	if (p_from < 0) {
		p_from += len;
	}
	if (p_from < 0 || p_from >= len) {
		return -1;
	}
	const char32_t *src = get_data();
	for (int i = p_from; i >= 0; i--) {
		if (src[i] == p_char) {
			return i;
		}
	}
	return -1;
}

int String::find_any_of_keys(const Vector<String> &p_keys, int p_from, int *r_key) const {
	if (p_from < 0) {
		return -1;
	}
	const int key_count = (int)p_keys.size();
	const int len = length();
	if (key_count == 0 || len == 0) {
		return -1;
	}
	const String *keys = p_keys.ptr();
	const char32_t *src = get_data();
	for (int i = p_from; i < len; i++) {
		for (int k = 0; k < key_count; k++) {
			if (r_key) {
				*r_key = k;
			}
			const char32_t *cmp = keys[k].get_data();
			const int l = keys[k].length();
			if (l > len - i) {
				continue;
			}
			bool found = true;
			for (int j = 0; j < l; j++) {
				if (src[i + j] != cmp[j]) {
					found = false;
					break;
				}
			}
			if (found) {
				return i;
			}
		}
	}
	return -1;
}

bool String::contains(const String &p_str) const {
	return find(p_str) != -1;
}

bool String::containsn(const String &p_str) const {
	return findn(p_str) != -1;
}

int String::_count(const String &p_string, int p_from, int p_to, bool p_case_insensitive) const {
	const int len = length();
	const int slen = p_string.length();
	if (slen == 0 || len < slen || p_from < 0 || p_to < 0) {
		return 0;
	}
	if (p_to == 0) {
		p_to = len;
	}
	if (p_from >= p_to) {
		return 0;
	}
	String str;
	if (p_from == 0 && p_to == len) {
		str = *this;
	} else {
		// Only the range is searched.
		str = substr(p_from, p_to - p_from);
	}
	int c = 0;
	int idx = 0;
	while ((idx = p_case_insensitive ? str.findn(p_string, idx) : str.find(p_string, idx)) != -1) {
		idx += slen;
		c++;
	}
	return c;
}

int String::_count(const char *p_string, int p_from, int p_to, bool p_case_insensitive) const {
	return _count(_from_signed_cstr(p_string), p_from, p_to, p_case_insensitive);
}

int String::count(const String &p_string, int p_from, int p_to) const {
	return _count(p_string, p_from, p_to, false);
}

int String::count(const char *p_string, int p_from, int p_to) const {
	return _count(p_string, p_from, p_to, false);
}

int String::countn(const String &p_string, int p_from, int p_to) const {
	return _count(p_string, p_from, p_to, true);
}

int String::countn(const char *p_string, int p_from, int p_to) const {
	return _count(p_string, p_from, p_to, true);
}

bool String::begins_with(const String &p_string) const {
	const int l = p_string.length();
	if (l == 0) {
		return true;
	}
	if (l > length()) {
		return false;
	}
	return std::memcmp(get_data(), p_string.get_data(), l * sizeof(char32_t)) == 0;
}

bool String::begins_with(const char *p_string) const {
	if (!p_string) {
		return false;
	}
	const int l = length();
	const char32_t *str = get_data();
	int i = 0;
	for (; i < l && p_string[i]; i++) {
		if (str[i] != _widen_signed(p_string[i])) {
			return false;
		}
	}
	return p_string[i] == 0;
}

bool String::ends_with(const String &p_string) const {
	const int l = p_string.length();
	if (l == 0) {
		return true;
	}
	const int len = length();
	if (l > len) {
		return false;
	}
	return std::memcmp(get_data() + (len - l), p_string.get_data(), l * sizeof(char32_t)) == 0;
}

bool String::ends_with(const char *p_string) const {
	if (!p_string) {
		return false;
	}
	const int l = (int)strnlen(p_string, INT32_MAX);
	if (l == 0) {
		return true;
	}
	const int len = length();
	if (l > len) {
		return false;
	}
	const char32_t *str = get_data() + (len - l);
	for (int i = 0; i < l; i++) {
		if (str[i] != _widen_signed(p_string[i])) {
			return false;
		}
	}
	return true;
}

bool String::is_wrapped_in(const String &p_string) const {
	return begins_with(p_string) && ends_with(p_string);
}

bool String::_base_is_subsequence_of(const String &p_string, bool p_case_insensitive) const {
	const int len = length();
	if (len == 0) {
		return true;
	}
	if (len > p_string.length()) {
		return false;
	}
	const char32_t *src = get_data();
	const char32_t *tgt = p_string.get_data();
	for (; *src && *tgt; tgt++) {
		const bool equal = p_case_insensitive ? (_find_lower(*src) == _find_lower(*tgt)) : (*src == *tgt);
		if (equal) {
			src++;
		}
	}
	return *src == 0;
}

bool String::is_subsequence_of(const String &p_string) const {
	return _base_is_subsequence_of(p_string, false);
}

bool String::is_subsequence_ofn(const String &p_string) const {
	return _base_is_subsequence_of(p_string, true);
}

Vector<String> String::bigrams() const {
	const int n_pairs = length() - 1;
	Vector<String> b;
	if (n_pairs <= 0) {
		return b;
	}
	if (b.resize(n_pairs) != OK) {
		return Vector<String>();
	}
	String *w = b.ptrw();
	const char32_t *src = get_data();
	for (int i = 0; i < n_pairs; i++) {
		w[i] = String(src + i, 2);
	}
	return b;
}

float String::similarity(const String &p_string) const {
	if (*this == p_string) {
		return 1.0f;
	}
	const int len1 = length();
	const int len2 = p_string.length();
	if (len1 < 2 || len2 < 2) {
		return 0.0f;
	}
	// Each bigram of this text counts once when it occurs anywhere in the other.
	const char32_t *a = get_data();
	const char32_t *b = p_string.get_data();
	const float sum = float(len1 - 1) + float(len2 - 1);
	float inter = 0.0f;
	for (int i = 0; i < len1 - 1; i++) {
		for (int j = 0; j < len2 - 1; j++) {
			if (a[i] == b[j] && a[i + 1] == b[j + 1]) {
				inter += 1.0f;
				break;
			}
		}
	}
	return (2.0f * inter) / sum;
}

/* Cutting */

String String::substr(int p_from, int p_chars) const {
	const int len = length();
	if (p_chars == -1) {
		p_chars = len - p_from;
	}
	if (len == 0 || p_from < 0 || p_from >= len || p_chars <= 0) {
		return String();
	}
	if ((int64_t)p_from + p_chars > len) {
		p_chars = len - p_from;
	}
	if (p_from == 0 && p_chars >= len) {
		return *this;
	}
	String s;
	s.copy_from_unchecked(get_data() + p_from, p_chars);
	return s;
}

String String::left(int p_len) const {
	const int len = length();
	if (p_len < 0) {
		p_len = len + p_len;
	}
	if (p_len <= 0) {
		return String();
	}
	if (p_len >= len) {
		return *this;
	}
	String s;
	s.copy_from_unchecked(get_data(), p_len);
	return s;
}

String String::right(int p_len) const {
	const int len = length();
	if (p_len < 0) {
		p_len = len + p_len;
	}
	if (p_len <= 0) {
		return String();
	}
	if (p_len >= len) {
		return *this;
	}
	String s;
	s.copy_from_unchecked(get_data() + len - p_len, p_len);
	return s;
}

String String::erase(int p_pos, int p_chars) const {
	ERR_FAIL_COND_V_MSG(p_pos < 0, "", _format_msg("Invalid starting position for `String.erase()`: %d. Starting position must be positive or zero.", p_pos));
	ERR_FAIL_COND_V_MSG(p_chars < 0, "", _format_msg("Invalid character count for `String.erase()`: %d. Character count must be positive or zero.", p_chars));
	const int64_t tail = (int64_t)p_pos + p_chars;
	if (tail >= length()) {
		return left(p_pos);
	}
	return left(p_pos) + substr((int)tail);
}

String String::insert(int p_at_pos, const String &p_string) const {
	if (p_at_pos < 0 || p_string.is_empty()) {
		return *this;
	}
	const int len = length();
	if (p_at_pos > len) {
		p_at_pos = len;
	}
	const int ins_len = p_string.length();
	ERR_FAIL_COND_V_MSG((int64_t)len + ins_len >= INT32_MAX, *this, "Resulting string is too long.");
	String ret;
	if (ret.resize((int64_t)len + ins_len + 1) != OK) {
		return *this;
	}
	char32_t *w = ret.ptrw();
	const char32_t *src = get_data();
	std::memcpy(w, src, p_at_pos * sizeof(char32_t));
	std::memcpy(w + p_at_pos, p_string.get_data(), ins_len * sizeof(char32_t));
	std::memcpy(w + p_at_pos + ins_len, src + p_at_pos, (len - p_at_pos) * sizeof(char32_t));
	w[len + ins_len] = 0;
	return ret;
}

/* Replacing and removing */

static String _replace_common(const String &p_this, const String &p_key, const String &p_with, bool p_case_insensitive) {
	if (p_key.is_empty() || p_this.is_empty()) {
		return p_this;
	}
	const int key_length = p_key.length();
	const int with_length = p_with.length();

	LocalVector<int> found;
	int64_t result = 0;
	int search_from = 0;
	while ((result = p_case_insensitive ? p_this.findn(p_key, search_from) : p_this.find(p_key, search_from)) >= 0) {
		ERR_FAIL_COND_V_MSG((result + key_length) > 2147483647, p_this, "Key length too long");
		found.push_back((int)result);
		search_from = (int)(result + key_length);
	}
	if (found.size() == 0) {
		return p_this;
	}

	const int64_t this_length = p_this.length();
	const int64_t new_length = this_length + (int64_t)found.size() * (with_length - key_length);
	// A longer text cannot be indexed with 32-bit positions.
	ERR_FAIL_COND_V_MSG(new_length >= INT32_MAX, p_this, "Resulting string is too long.");

	String new_string;
	if (new_length == 0 || new_string.resize(new_length + 1) != OK) {
		return new_string;
	}
	char32_t *dst = new_string.ptrw();
	const char32_t *src = p_this.get_data();
	const char32_t *with = p_with.get_data();
	int64_t last_pos = 0;
	for (uint32_t i = 0; i < found.size(); i++) {
		const int pos = found[i];
		std::memcpy(dst, src + last_pos, (pos - last_pos) * sizeof(char32_t));
		dst += pos - last_pos;
		std::memcpy(dst, with, with_length * sizeof(char32_t));
		dst += with_length;
		last_pos = pos + key_length;
	}
	std::memcpy(dst, src + last_pos, (this_length - last_pos) * sizeof(char32_t));
	dst += this_length - last_pos;
	*dst = 0;
	return new_string;
}

String String::replace(const String &p_key, const String &p_with) const {
	return _replace_common(*this, p_key, p_with, false);
}

String String::replace(const char *p_key, const char *p_with) const {
	return _replace_common(*this, _from_signed_cstr(p_key), String(p_with), false);
}

String String::replacen(const String &p_key, const String &p_with) const {
	return _replace_common(*this, p_key, p_with, true);
}

String String::replacen(const char *p_key, const char *p_with) const {
	return _replace_common(*this, _from_signed_cstr(p_key), String(p_with), true);
}

String String::replace_first(const String &p_key, const String &p_with) const {
	const int pos = find(p_key);
	if (pos < 0) {
		return *this;
	}
	const int key_length = p_key.length();
	const int with_length = p_with.length();
	const int len = length();
	ERR_FAIL_COND_V_MSG((int64_t)len - key_length + with_length >= INT32_MAX, *this, "Resulting string is too long.");
	String ret;
	if (ret.resize((int64_t)len - key_length + with_length + 1) != OK) {
		return *this;
	}
	char32_t *w = ret.ptrw();
	const char32_t *src = get_data();
	std::memcpy(w, src, pos * sizeof(char32_t));
	std::memcpy(w + pos, p_with.get_data(), with_length * sizeof(char32_t));
	std::memcpy(w + pos + with_length, src + pos + key_length, (len - pos - key_length) * sizeof(char32_t));
	w[len - key_length + with_length] = 0;
	if (ret.length() == 0) {
		ret.clear();
	}
	return ret;
}

String String::replace_first(const char *p_key, const char *p_with) const {
	return replace_first(_from_signed_cstr(p_key), String(p_with));
}

String String::replace_char(char32_t p_key, char32_t p_with) const {
	ERR_FAIL_COND_V_MSG(p_with == 0, *this, "`with` must not be the NUL character.");
	if (p_key == 0) {
		return *this;
	}
	const int pos = find_char(p_key);
	if (pos < 0) {
		return *this;
	}
	String ret = *this;
	char32_t *w = ret.ptrw();
	const int len = length();
	for (int i = pos; i < len; i++) {
		if (w[i] == p_key) {
			w[i] = p_with;
		}
	}
	return ret;
}

static _FORCE_INLINE_ bool _in_set(char32_t p_char, const char32_t *p_set, int p_set_len) {
	for (int i = 0; i < p_set_len; i++) {
		if (p_set[i] == p_char) {
			return true;
		}
	}
	return false;
}

static String _replace_chars_common(const String &p_this, const String &p_keys, char32_t p_with) {
	ERR_FAIL_COND_V_MSG(p_with == 0, p_this, "`with` must not be the NUL character.");
	const int keys_len = p_keys.length();
	if (keys_len == 0) {
		return p_this;
	}
	if (keys_len == 1) {
		return p_this.replace_char(p_keys[0], p_with);
	}
	const char32_t *keys = p_keys.get_data();
	const int len = p_this.length();
	const char32_t *src = p_this.get_data();
	int first = -1;
	for (int i = 0; i < len; i++) {
		if (_in_set(src[i], keys, keys_len)) {
			first = i;
			break;
		}
	}
	if (first < 0) {
		return p_this;
	}
	String ret = p_this;
	char32_t *w = ret.ptrw();
	for (int i = first; i < len; i++) {
		if (_in_set(w[i], keys, keys_len)) {
			w[i] = p_with;
		}
	}
	return ret;
}

String String::replace_chars(const String &p_keys, char32_t p_with) const {
	return _replace_chars_common(*this, p_keys, p_with);
}

String String::replace_chars(const char *p_keys, char32_t p_with) const {
	return _replace_chars_common(*this, _from_signed_cstr(p_keys), p_with);
}

static String _remove_chars_common(const String &p_this, const char32_t *p_chars, int p_chars_len) {
	const int len = p_this.length();
	const char32_t *src = p_this.get_data();
	int first = -1;
	for (int i = 0; i < len; i++) {
		if (_in_set(src[i], p_chars, p_chars_len)) {
			first = i;
			break;
		}
	}
	if (first < 0) {
		return p_this;
	}
	String ret;
	if (ret.resize(len + 1) != OK) {
		return p_this;
	}
	char32_t *w = ret.ptrw();
	std::memcpy(w, src, first * sizeof(char32_t));
	int new_len = first;
	for (int i = first + 1; i < len; i++) {
		if (!_in_set(src[i], p_chars, p_chars_len)) {
			w[new_len++] = src[i];
		}
	}
	w[new_len] = 0;
	ret.resize(new_len == 0 ? 0 : new_len + 1);
	return ret;
}

String String::remove_char(char32_t p_what) const {
	if (p_what == 0) {
		return *this;
	}
	return _remove_chars_common(*this, &p_what, 1);
}

String String::remove_chars(const String &p_chars) const {
	const int l = p_chars.length();
	if (l == 0) {
		return *this;
	}
	if (l == 1) {
		return remove_char(p_chars[0]);
	}
	return _remove_chars_common(*this, p_chars.get_data(), l);
}

String String::remove_chars(const char *p_chars) const {
	return remove_chars(_from_signed_cstr(p_chars));
}

/* Trimming and padding */

String String::strip_edges(bool p_left, bool p_right) const {
	const int len = length();
	const char32_t *src = get_data();
	int beg = 0;
	int end = len;
	if (p_left) {
		while (beg < len && src[beg] <= 32) {
			beg++;
		}
	}
	if (p_right) {
		while (end > beg && src[end - 1] <= 32) {
			end--;
		}
	}
	if (beg == 0 && end == len) {
		return *this;
	}
	return substr(beg, end - beg);
}

String String::strip_escapes() const {
	const int len = length();
	const char32_t *src = get_data();
	int first = -1;
	for (int i = 0; i < len; i++) {
		if (src[i] < 32) {
			first = i;
			break;
		}
	}
	if (first < 0) {
		return *this;
	}
	String ret;
	if (ret.resize(len + 1) != OK) {
		return *this;
	}
	char32_t *w = ret.ptrw();
	std::memcpy(w, src, first * sizeof(char32_t));
	int new_len = first;
	for (int i = first + 1; i < len; i++) {
		if (src[i] >= 32) {
			w[new_len++] = src[i];
		}
	}
	w[new_len] = 0;
	ret.resize(new_len == 0 ? 0 : new_len + 1);
	return ret;
}

String String::lstrip(const String &p_chars) const {
	const int len = length();
	const char32_t *src = get_data();
	const char32_t *set = p_chars.get_data();
	const int set_len = p_chars.length();
	int beg = 0;
	while (beg < len && _in_set(src[beg], set, set_len)) {
		beg++;
	}
	if (beg == 0) {
		return *this;
	}
	return substr(beg, len - beg);
}

String String::rstrip(const String &p_chars) const {
	const int len = length();
	const char32_t *src = get_data();
	const char32_t *set = p_chars.get_data();
	const int set_len = p_chars.length();
	int end = len;
	while (end > 0 && _in_set(src[end - 1], set, set_len)) {
		end--;
	}
	if (end == len) {
		return *this;
	}
	return left(end);
}

String String::trim_prefix(const String &p_prefix) const {
	if (p_prefix.is_empty() || !begins_with(p_prefix)) {
		return *this;
	}
	return substr(p_prefix.length(), length() - p_prefix.length());
}

String String::trim_prefix(const char *p_prefix) const {
	if (!p_prefix || !p_prefix[0] || !begins_with(p_prefix)) {
		return *this;
	}
	const int l = (int)strnlen(p_prefix, INT32_MAX);
	return substr(l, length() - l);
}

String String::trim_suffix(const String &p_suffix) const {
	if (p_suffix.is_empty() || !ends_with(p_suffix)) {
		return *this;
	}
	return left(length() - p_suffix.length());
}

String String::trim_suffix(const char *p_suffix) const {
	if (!p_suffix || !p_suffix[0] || !ends_with(p_suffix)) {
		return *this;
	}
	const int l = (int)strnlen(p_suffix, INT32_MAX);
	return left(length() - l);
}

String String::lpad(int p_min_length, const String &p_character) const {
	const int padding = p_min_length - length();
	if (padding <= 0) {
		return *this;
	}
	return p_character.repeat(padding) + *this;
}

String String::rpad(int p_min_length, const String &p_character) const {
	const int padding = p_min_length - length();
	if (padding <= 0) {
		return *this;
	}
	return *this + p_character.repeat(padding);
}

/* Repeating, reversing, joining */

String String::repeat(int p_count) const {
	ERR_FAIL_COND_V_MSG(p_count < 0, "", "Parameter count should be a positive number.");
	if (p_count == 0 || is_empty()) {
		return String();
	}
	if (p_count == 1) {
		return *this;
	}
	const int64_t len = length();
	const int64_t total = len * p_count;
	// A longer text cannot be indexed with 32-bit positions.
	ERR_FAIL_COND_V_MSG(total >= INT32_MAX, "", "Resulting string is too long.");
	String new_string;
	if (new_string.resize(total + 1) != OK) {
		return String();
	}
	char32_t *dst = new_string.ptrw();
	std::memcpy(dst, get_data(), len * sizeof(char32_t));
	// Double the filled part until the count is reached.
	int64_t filled = len;
	while (filled < total) {
		const int64_t chunk = MIN(filled, total - filled);
		std::memcpy(dst + filled, dst, chunk * sizeof(char32_t));
		filled += chunk;
	}
	dst[total] = 0;
	return new_string;
}

String String::reverse() const {
	const int len = length();
	if (len <= 1) {
		return *this;
	}
	String new_string;
	if (new_string.resize(len + 1) != OK) {
		return *this;
	}
	const char32_t *src = get_data();
	char32_t *dst = new_string.ptrw();
	for (int i = 0; i < len; i++) {
		dst[i] = src[len - i - 1];
	}
	dst[len] = 0;
	return new_string;
}

String String::join(const Vector<String> &p_parts) const {
	const int64_t count = p_parts.size();
	if (count == 0) {
		return String();
	}
	if (count == 1) {
		return p_parts[0];
	}
	const String *parts = p_parts.ptr();
	const int sep_len = length();
	int64_t total = sep_len * (count - 1);
	for (int64_t i = 0; i < count; i++) {
		total += parts[i].length();
	}
	ERR_FAIL_COND_V_MSG(total >= INT32_MAX, String(), "Resulting string is too long.");
	if (total == 0) {
		return String();
	}
	String ret;
	if (ret.resize(total + 1) != OK) {
		return String();
	}
	char32_t *dst = ret.ptrw();
	const char32_t *sep = get_data();
	for (int64_t i = 0; i < count; i++) {
		if (i > 0) {
			std::memcpy(dst, sep, sep_len * sizeof(char32_t));
			dst += sep_len;
		}
		const int l = parts[i].length();
		std::memcpy(dst, parts[i].get_data(), l * sizeof(char32_t));
		dst += l;
	}
	*dst = 0;
	return ret;
}

/* Splitting */

// Appends a split piece by moving it in: no reference-count round trip per piece.
static _FORCE_INLINE_ void _push_piece(Vector<String> &r_parts, String &&p_piece) {
	const int64_t n = r_parts.size();
	if (r_parts.resize(n + 1) == OK) {
		r_parts.ptrw()[n] = std::move(p_piece);
	}
}

Vector<String> String::split(const String &p_splitter, bool p_allow_empty, int p_maxsplit) const {
	Vector<String> ret;
	if (is_empty()) {
		if (p_allow_empty) {
			ret.push_back(String());
		}
		return ret;
	}
	const int len = length();
	const int spl_len = p_splitter.length();
	int from = 0;
	while (true) {
		int end;
		if (spl_len == 0) {
			end = from + 1;
		} else {
			end = find(p_splitter, from);
			if (end < 0) {
				end = len;
			}
		}
		if (p_allow_empty || end > from) {
			if (p_maxsplit > 0 && p_maxsplit == ret.size()) {
				// The last piece takes the rest of the text.
				_push_piece(ret, substr(from, len - from));
				break;
			}
			_push_piece(ret, substr(from, end - from));
		}
		if (end >= len) {
			break;
		}
		from = end + spl_len;
	}
	return ret;
}

Vector<String> String::split(const char *p_splitter, bool p_allow_empty, int p_maxsplit) const {
	return split(_from_signed_cstr(p_splitter), p_allow_empty, p_maxsplit);
}

Vector<String> String::rsplit(const String &p_splitter, bool p_allow_empty, int p_maxsplit) const {
	Vector<String> ret;
	const int spl_len = p_splitter.length();
	int end = length();
	while (end >= spl_len) {
		if (p_maxsplit > 0 && p_maxsplit <= ret.size()) {
			break;
		}
		int left_edge;
		if (spl_len == 0) {
			// One character per piece; the first one is added after the loop.
			if (end <= 1) {
				break;
			}
			left_edge = end - 1;
		} else {
			left_edge = rfind(p_splitter, end - spl_len);
		}
		if (left_edge < 0) {
			_push_piece(ret, substr(0, end));
			ret.reverse();
			return ret;
		}
		const int piece_start = left_edge + spl_len;
		if (p_allow_empty || end > piece_start) {
			_push_piece(ret, substr(piece_start, end - piece_start));
		}
		end = left_edge;
	}
	if (end > 0 || p_allow_empty) {
		_push_piece(ret, substr(0, end));
	}
	ret.reverse();
	return ret;
}

Vector<String> String::rsplit(const char *p_splitter, bool p_allow_empty, int p_maxsplit) const {
	return rsplit(_from_signed_cstr(p_splitter), p_allow_empty, p_maxsplit);
}

Vector<String> String::split_on_whitespace(int p_maxsplit) const {
	Vector<String> ret;
	const int len = length();
	const char32_t *src = get_data();
	int i = 0;
	while (i < len) {
		while (i < len && src[i] <= 32) {
			i++;
		}
		if (i >= len) {
			break;
		}
		const int from = i;
		while (i < len && src[i] > 32) {
			i++;
		}
		if (p_maxsplit > 0 && p_maxsplit == ret.size()) {
			_push_piece(ret, substr(from, len - from));
			break;
		}
		_push_piece(ret, substr(from, i - from));
	}
	return ret;
}

// Pieces for the number splitters: [p_from, r_end) is the next piece, r_next where the
// following one starts. An empty key that matches takes one character, so the scan
// always moves forward.
static bool _next_piece_by_keys(const String &p_this, const Vector<String> &p_splitters, int p_from, int &r_end, int &r_next) {
	const int len = p_this.length();
	int key = 0;
	int end = p_this.find_any_of_keys(p_splitters, p_from, &key);
	int spl_len = 0;
	if (end < 0) {
		end = len;
	} else {
		spl_len = p_splitters[key].length();
		if (spl_len == 0) {
			end = MIN(end + 1, len);
		}
	}
	r_end = end;
	r_next = end + spl_len;
	return end < len;
}

// Calls p_take(from, end) for each piece of p_this between occurrences of p_splitter,
// skipping empty pieces unless p_allow_empty.
template <typename Take>
static void _for_each_piece(const String &p_this, const String &p_splitter, bool p_allow_empty, const Take &p_take) {
	const int len = p_this.length();
	const int spl_len = p_splitter.length();
	int from = 0;
	while (true) {
		int end = p_this.find(p_splitter, from);
		if (end < 0) {
			end = len;
		}
		if (p_allow_empty || end > from) {
			p_take(from, end);
		}
		if (end >= len) {
			break;
		}
		from = end + spl_len;
	}
}

// The same, with any of p_splitters ending a piece.
template <typename Take>
static void _for_each_piece_by_keys(const String &p_this, const Vector<String> &p_splitters, bool p_allow_empty, const Take &p_take) {
	int from = 0;
	while (true) {
		int end = 0;
		int next = 0;
		const bool more = _next_piece_by_keys(p_this, p_splitters, from, end, next);
		if (p_allow_empty || end > from) {
			p_take(from, end);
		}
		if (!more) {
			break;
		}
		from = next;
	}
}

Vector<double> String::split_floats(const String &p_splitter, bool p_allow_empty) const {
	Vector<double> ret;
	_for_each_piece(*this, p_splitter, p_allow_empty, [&](int p_from, int p_end) {
		// Parsing a copy of the piece keeps the parser from reading into the next one.
		ret.push_back(substr(p_from, p_end - p_from).to_float());
	});
	return ret;
}

Vector<float> String::split_floats_by_keys(const Vector<String> &p_splitters, bool p_allow_empty) const {
	Vector<float> ret;
	_for_each_piece_by_keys(*this, p_splitters, p_allow_empty, [&](int p_from, int p_end) {
		ret.push_back((float)substr(p_from, p_end - p_from).to_float());
	});
	return ret;
}

Vector<int> String::split_integers(const String &p_splitter, bool p_allow_empty) const {
	Vector<int> ret;
	_for_each_piece(*this, p_splitter, p_allow_empty, [&](int p_from, int p_end) {
		ret.push_back((int)String::to_int(get_data() + p_from, p_end - p_from));
	});
	return ret;
}

Vector<int> String::split_integers_by_keys(const Vector<String> &p_splitters, bool p_allow_empty) const {
	Vector<int> ret;
	_for_each_piece_by_keys(*this, p_splitters, p_allow_empty, [&](int p_from, int p_end) {
		ret.push_back((int)String::to_int(get_data() + p_from, p_end - p_from));
	});
	return ret;
}

int String::get_slice_count(const String &p_splitter) const {
	if (is_empty() || p_splitter.is_empty()) {
		return 0;
	}
	int pos = 0;
	int slices = 1;
	const int spl_len = p_splitter.length();
	while ((pos = find(p_splitter, pos)) >= 0) {
		slices++;
		pos += spl_len;
	}
	return slices;
}

int String::get_slice_count(const char *p_splitter) const {
	return get_slice_count(_from_signed_cstr(p_splitter));
}

String String::get_slice(const String &p_splitter, int p_slice) const {
	if (is_empty() || p_splitter.is_empty() || p_slice < 0) {
		return String();
	}
	if (find(p_splitter) == -1) {
		return *this;
	}
	const int len = length();
	const int spl_len = p_splitter.length();
	int pos = 0;
	int prev_pos = 0;
	for (int i = 0;; i++) {
		pos = find(p_splitter, pos);
		if (pos == -1) {
			pos = len;
		}
		if (i == p_slice) {
			return substr(prev_pos, pos - prev_pos);
		}
		if (pos == len) {
			return String();
		}
		pos += spl_len;
		prev_pos = pos;
	}
}

String String::get_slice(const char *p_splitter, int p_slice) const {
	if (!p_splitter) {
		return String();
	}
	return get_slice(_from_signed_cstr(p_splitter), p_slice);
}

String String::get_slicec(char32_t p_splitter, int p_slice) const {
	if (is_empty() || p_slice < 0) {
		return String();
	}
	const char32_t *c = get_data();
	int i = 0;
	int prev = 0;
	int count = 0;
	while (true) {
		if (c[i] == 0 || c[i] == p_splitter) {
			if (p_slice == count) {
				return substr(prev, i - prev);
			}
			if (c[i] == 0) {
				return String();
			}
			count++;
			prev = i + 1;
		}
		i++;
	}
}

/* Lines */

String String::indent(const String &p_prefix) const {
	String new_string;
	const int len = length();
	const char32_t *src = get_data();
	int line_start = 0;
	for (int i = 0; i < len; i++) {
		if (src[i] == '\n') {
			if (i == line_start) {
				new_string += U'\n';
			} else {
				new_string += p_prefix + substr(line_start, i - line_start + 1);
			}
			line_start = i + 1;
		} else if (i == len - 1) {
			new_string += p_prefix + substr(line_start, i - line_start + 1);
		}
	}
	return new_string;
}

String String::dedent() const {
	String new_string;
	String indent;
	bool has_indent = false;
	bool has_text = false;
	int line_start = 0;
	int indent_stop = -1;
	const int len = length();
	const char32_t *src = get_data();

	for (int i = 0; i < len; i++) {
		const char32_t c = src[i];
		if (c == '\n') {
			if (has_text) {
				new_string += substr(indent_stop, i - indent_stop);
			}
			new_string += U'\n';
			has_text = false;
			line_start = i + 1;
			indent_stop = -1;
		} else if (!has_text) {
			if (c > 32) {
				has_text = true;
				if (!has_indent) {
					// The first line with text fixes the indentation.
					has_indent = true;
					indent = substr(line_start, i - line_start);
					indent_stop = i;
				}
			}
			if (has_indent && indent_stop < 0) {
				const int j = i - line_start;
				if (j >= indent.length() || c != indent[j]) {
					indent_stop = i;
				}
			}
		}
	}
	if (has_text) {
		new_string += substr(indent_stop, len - indent_stop);
	}
	return new_string;
}

String String::number_lines() const {
	const Vector<String> lines = split("\n");
	Vector<String> numbered;
	numbered.resize(lines.size());
	String *w = numbered.ptrw();
	for (int64_t i = 0; i < lines.size(); i++) {
		char prefix[32];
		snprintf(prefix, sizeof(prefix), "%4d | ", (int)(i + 1));
		w[i] = String(prefix) + lines[i];
	}
	return String("\n").join(numbered);
}
