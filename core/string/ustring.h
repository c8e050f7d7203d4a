#pragma once

// The engine's text type and its encoded byte-string companions.
//
// `String` stores Unicode text as 32-bit code points in copy-on-write storage,
// always followed by a terminating 0 (the storage count includes it).
// `CharString` (8-bit: UTF-8, ASCII or Latin-1) and `Char16String` (16-bit:
// UTF-16) hold encoded forms; they do not record which encoding they hold.

#include "core/error/error_list.h"
#include "core/error/error_macros.h"
#include "core/templates/cowdata.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

static_assert(sizeof(wchar_t) == sizeof(char32_t), "Wide characters are expected to hold UTF-32 on this platform.");

class String;
class Array;
class Variant;

// Writable element of a copy-on-write text: a write goes through `set`, so
// shared storage is copied first and the index is checked.
template <typename T>
class CharProxy {
	template <typename>
	friend class CharStringT;
	friend class String;

	const int64_t _index;
	CowData<T> &_cowdata;
	static constexpr T _null = 0;

	_FORCE_INLINE_ CharProxy(int64_t p_index, CowData<T> &p_cowdata) :
			_index(p_index),
			_cowdata(p_cowdata) {}

public:
	_FORCE_INLINE_ CharProxy(const CharProxy<T> &p_other) :
			_index(p_other._index),
			_cowdata(p_other._cowdata) {}

	_FORCE_INLINE_ operator T() const {
		if (unlikely(_index == _cowdata.size())) {
			return _null;
		}
		return _cowdata.get(_index);
	}

	_FORCE_INLINE_ void operator=(const T &p_other) const {
		_cowdata.set(_index, p_other);
	}

	_FORCE_INLINE_ void operator=(const CharProxy<T> &p_other) const {
		_cowdata.set(_index, p_other.operator T());
	}
};

// Copy-on-write string of 8-bit or 16-bit units with a terminating 0.
template <typename T>
class CharStringT {
	CowData<T> _cowdata;
	static constexpr T _null = 0;

public:
	_FORCE_INLINE_ T *ptrw() { return _cowdata.write_ptr(); }
	// Null when empty.
	_FORCE_INLINE_ const T *ptr() const { return _cowdata.read_ptr(); }
	// Never null: an empty string gives a pointer to a static terminator.
	_FORCE_INLINE_ const T *get_data() const {
		const T *p = _cowdata.read_ptr();
		return p ? p : &_null;
	}
	// Units including the terminator (0 when empty).
	_FORCE_INLINE_ int size() const { return (int)_cowdata.size(); }
	_FORCE_INLINE_ int length() const { return _cowdata.size() ? (int)_cowdata.size() - 1 : 0; }
	_FORCE_INLINE_ bool is_empty() const { return length() == 0; }
	_FORCE_INLINE_ Error resize(int64_t p_size) { return _cowdata.resize(p_size); }
	_FORCE_INLINE_ void clear() { _cowdata.resize(0); }

	_FORCE_INLINE_ T get(int64_t p_index) const { return _cowdata.get(p_index); }
	_FORCE_INLINE_ void set(int64_t p_index, const T &p_elem) { _cowdata.set(p_index, p_elem); }
	_FORCE_INLINE_ const T &operator[](int64_t p_index) const {
		if (unlikely(p_index == _cowdata.size())) {
			return _null;
		}
		return _cowdata.get(p_index);
	}
	_FORCE_INLINE_ CharProxy<T> operator[](int64_t p_index) { return CharProxy<T>(p_index, _cowdata); }

	_FORCE_INLINE_ CharStringT() {}
	_FORCE_INLINE_ CharStringT(const CharStringT<T> &p_str) = default;
	_FORCE_INLINE_ CharStringT(CharStringT<T> &&p_str) = default;
	_FORCE_INLINE_ CharStringT &operator=(const CharStringT<T> &p_str) = default;
	_FORCE_INLINE_ CharStringT &operator=(CharStringT<T> &&p_str) = default;
	_FORCE_INLINE_ CharStringT(const T *p_cstr) { copy_from(p_cstr); }
	_FORCE_INLINE_ CharStringT(const T *p_cstr, int64_t p_len) { copy_from(p_cstr, p_len); }
	_FORCE_INLINE_ CharStringT &operator=(const T *p_cstr) {
		copy_from(p_cstr);
		return *this;
	}

	bool operator==(const CharStringT<T> &p_other) const {
		const int len = length();
		if (len != p_other.length()) {
			return false;
		}
		return len == 0 || std::memcmp(ptr(), p_other.ptr(), len * sizeof(T)) == 0;
	}
	bool operator!=(const CharStringT<T> &p_other) const { return !(*this == p_other); }
	bool operator<(const CharStringT<T> &p_other) const {
		// Units compared unsigned; the shorter of two texts with a common prefix is less.
		typedef std::make_unsigned_t<T> U;
		const T *a = get_data();
		const T *b = p_other.get_data();
		while (true) {
			if (*a == 0) {
				return *b != 0;
			}
			if (*b == 0) {
				return false;
			}
			if (*a != *b) {
				return (U)*a < (U)*b;
			}
			a++;
			b++;
		}
	}

	CharStringT<T> &operator+=(T p_char) {
		const int64_t old_len = length();
		if (_cowdata.resize(old_len + 2) != OK) {
			return *this;
		}
		T *w = ptrw();
		w[old_len] = p_char;
		w[old_len + 1] = 0;
		return *this;
	}

	// Copies up to the first 0 unit, or exactly p_len units (a 0 among them ends the copy).
	void copy_from(const T *p_cstr, int64_t p_len = -1) {
		if (!p_cstr) {
			_cowdata.resize(0);
			return;
		}
		int64_t len = 0;
		if (p_len < 0) {
			while (p_cstr[len]) {
				len++;
			}
		} else {
			while (len < p_len && p_cstr[len]) {
				len++;
			}
		}
		// The source may lie in this string's own block: keep that alive while resizing.
		const CharStringT<T> keep_alive = *this;
		if (len == 0) {
			_cowdata.resize(0);
			return;
		}
		if (_cowdata.resize(len + 1) != OK) {
			return;
		}
		T *w = ptrw();
		std::memmove(w, p_cstr, len * sizeof(T));
		w[len] = 0;
	}
};

typedef CharStringT<char> CharString;
typedef CharStringT<char16_t> Char16String;

// A span of code points with a count, compared with `==` without building a `String`.
struct StrRange {
	const char32_t *c_str = nullptr;
	int len = 0;

	StrRange(const char32_t *p_c_str = nullptr, int p_len = 0) :
			c_str(p_c_str),
			len(p_len) {}
};

class String {
	CowData<char32_t> _cowdata;
	static constexpr char32_t _null = 0;
	static constexpr char32_t _replacement_char = 0xfffd;

	// Unchecked copy of a span; used where the input is already valid text.
	void copy_from_unchecked(const char32_t *p_char, int p_length);

	bool _base_is_subsequence_of(const String &p_string, bool p_case_insensitive) const;
	int _count(const String &p_string, int p_from, int p_to, bool p_case_insensitive) const;
	int _count(const char *p_string, int p_from, int p_to, bool p_case_insensitive) const;

public:
	enum {
		npos = -1 ///< for "find" results
	};

	/* Storage */

	_FORCE_INLINE_ char32_t *ptrw() { return _cowdata.write_ptr(); }
	// Null when the storage is empty; see `get_data` for a pointer that never is.
	_FORCE_INLINE_ const char32_t *ptr() const { return _cowdata.read_ptr(); }
	// Never null: an empty `String` points at a static terminator.
	_FORCE_INLINE_ const char32_t *get_data() const {
		const char32_t *p = _cowdata.read_ptr();
		return p ? p : &_null;
	}
	// Code points including the terminator (0 for the null handle).
	_FORCE_INLINE_ int size() const { return (int)_cowdata.size(); }
	_FORCE_INLINE_ int length() const {
		const int s = size();
		return s ? (s - 1) : 0;
	}
	_FORCE_INLINE_ bool is_empty() const { return length() == 0; }
	// Sets the element count including the terminator; the caller fills the new elements.
	_FORCE_INLINE_ Error resize(int64_t p_size) { return _cowdata.resize(p_size); }
	_FORCE_INLINE_ void clear() { resize(0); }

	_FORCE_INLINE_ char32_t get(int p_index) const { return _cowdata.get(p_index); }
	_FORCE_INLINE_ void set(int p_index, const char32_t &p_elem) { _cowdata.set(p_index, p_elem); }
	// Reading at size() gives the terminator, so loops may look one past the end.
	_FORCE_INLINE_ const char32_t &operator[](int p_index) const {
		if (unlikely(p_index == _cowdata.size())) {
			return _null;
		}
		return _cowdata.get(p_index);
	}
	_FORCE_INLINE_ CharProxy<char32_t> operator[](int p_index) { return CharProxy<char32_t>(p_index, _cowdata); }

	// The code point at an index; out of range is reported and gives 0.
	char32_t unicode_at(int p_idx) const;

	/* Operators */

	bool operator==(const String &p_str) const;
	bool operator!=(const String &p_str) const;
	bool operator==(const char *p_str) const;
	bool operator==(const char16_t *p_str) const;
	bool operator==(const char32_t *p_str) const;
	bool operator==(const wchar_t *p_str) const;
	bool operator==(const StrRange &p_str_range) const;
	bool operator!=(const char *p_str) const;
	bool operator!=(const char16_t *p_str) const;
	bool operator!=(const char32_t *p_str) const;
	bool operator!=(const wchar_t *p_str) const;

	bool operator<(const char32_t *p_str) const;
	bool operator<(const char *p_str) const;
	bool operator<(const char16_t *p_str) const;
	bool operator<(const wchar_t *p_str) const;
	bool operator<(const String &p_str) const;
	bool operator<=(const String &p_str) const;
	bool operator>(const String &p_str) const;
	bool operator>=(const String &p_str) const;

	String &operator+=(const String &);
	String &operator+=(char32_t p_char);
	String &operator+=(const char *p_str);
	String &operator+=(const char16_t *p_str);
	String &operator+=(const char32_t *p_str);
	String &operator+=(const wchar_t *p_str);

	String operator+(const String &p_str) const;
	String operator+(char32_t p_char) const;

	/* Hashing (djb2) */

	uint32_t hash() const;
	uint64_t hash64() const;
	static uint32_t hash(const char *p_cstr); // Bytes taken unsigned.
	static uint32_t hash(const char *p_cstr, int p_len);
	static uint32_t hash(const char16_t *p_cstr);
	static uint32_t hash(const char16_t *p_cstr, int p_len);
	static uint32_t hash(const char32_t *p_cstr);
	static uint32_t hash(const char32_t *p_cstr, int p_len);
	static uint32_t hash(const wchar_t *p_cstr);
	static uint32_t hash(const wchar_t *p_cstr, int p_len);

	/* Comparison */

	signed char casecmp_to(const String &p_str) const;
	signed char nocasecmp_to(const String &p_str) const;
	signed char naturalcasecmp_to(const String &p_str) const;
	signed char naturalnocasecmp_to(const String &p_str) const;
	// Natural order where "_" sorts before everything but ".".
	signed char filecasecmp_to(const String &p_str) const;
	signed char filenocasecmp_to(const String &p_str) const;

	bool match(const String &p_wildcard) const;
	bool matchn(const String &p_wildcard) const;

	/* Search */

	int find(const String &p_str, int p_from = 0) const;
	int find(const char *p_str, int p_from = 0) const;
	int find_char(char32_t p_char, int p_from = 0) const;
	int findn(const String &p_str, int p_from = 0) const;
	int findn(const char *p_str, int p_from = 0) const;
	int rfind(const String &p_str, int p_from = -1) const;
	int rfind(const char *p_str, int p_from = -1) const;
	int rfindn(const String &p_str, int p_from = -1) const;
	int rfindn(const char *p_str, int p_from = -1) const;
	int rfind_char(char32_t p_char, int p_from = -1) const;
	// First position at or after p_from where any key matches; r_key gets the key's index.
	int find_any_of_keys(const Vector<String> &p_keys, int p_from = 0, int *r_key = nullptr) const;

	bool contains(const String &p_str) const;
	bool containsn(const String &p_str) const;

	int count(const String &p_string, int p_from = 0, int p_to = 0) const;
	int count(const char *p_string, int p_from = 0, int p_to = 0) const;
	int countn(const String &p_string, int p_from = 0, int p_to = 0) const;
	int countn(const char *p_string, int p_from = 0, int p_to = 0) const;

	bool begins_with(const String &p_string) const;
	bool begins_with(const char *p_string) const;
	bool ends_with(const String &p_string) const;
	bool ends_with(const char *p_string) const;
	bool is_wrapped_in(const String &p_string) const;

	bool is_subsequence_of(const String &p_string) const;
	bool is_subsequence_ofn(const String &p_string) const;
	Vector<String> bigrams() const;
	float similarity(const String &p_string) const;

	/* Editing */

	String substr(int p_from, int p_chars = -1) const;
	String left(int p_len) const;
	String right(int p_len) const;
	String erase(int p_pos, int p_chars = 1) const;
	String insert(int p_at_pos, const String &p_string) const;

	String replace_first(const String &p_key, const String &p_with) const;
	String replace_first(const char *p_key, const char *p_with) const;
	String replace(const String &p_key, const String &p_with) const;
	String replace(const char *p_key, const char *p_with) const;
	String replacen(const String &p_key, const String &p_with) const;
	String replacen(const char *p_key, const char *p_with) const;
	String replace_char(char32_t p_key, char32_t p_with) const;
	String replace_chars(const String &p_keys, char32_t p_with) const;
	String replace_chars(const char *p_keys, char32_t p_with) const;
	String remove_char(char32_t p_what) const;
	String remove_chars(const String &p_chars) const;
	String remove_chars(const char *p_chars) const;

	String strip_edges(bool p_left = true, bool p_right = true) const;
	String strip_escapes() const;
	String lstrip(const String &p_chars) const;
	String rstrip(const String &p_chars) const;
	String trim_prefix(const String &p_prefix) const;
	String trim_prefix(const char *p_prefix) const;
	String trim_suffix(const String &p_suffix) const;
	String trim_suffix(const char *p_suffix) const;
	String lpad(int p_min_length, const String &p_character = " ") const;
	String rpad(int p_min_length, const String &p_character = " ") const;

	String repeat(int p_count) const;
	String reverse() const;
	String join(const Vector<String> &p_parts) const;

	/* Splitting */

	Vector<String> split(const String &p_splitter = "", bool p_allow_empty = true, int p_maxsplit = 0) const;
	Vector<String> split(const char *p_splitter, bool p_allow_empty = true, int p_maxsplit = 0) const;
	Vector<String> rsplit(const String &p_splitter = "", bool p_allow_empty = true, int p_maxsplit = 0) const;
	Vector<String> rsplit(const char *p_splitter, bool p_allow_empty = true, int p_maxsplit = 0) const;
	Vector<String> split_on_whitespace(int p_maxsplit = 0) const;
	Vector<double> split_floats(const String &p_splitter, bool p_allow_empty = true) const;
	Vector<float> split_floats_by_keys(const Vector<String> &p_splitters, bool p_allow_empty = true) const;
	Vector<int> split_integers(const String &p_splitter, bool p_allow_empty = true) const;
	Vector<int> split_integers_by_keys(const Vector<String> &p_splitters, bool p_allow_empty = true) const;

	int get_slice_count(const String &p_splitter) const;
	int get_slice_count(const char *p_splitter) const;
	String get_slice(const String &p_splitter, int p_slice) const;
	String get_slice(const char *p_splitter, int p_slice) const;
	String get_slicec(char32_t p_splitter, int p_slice) const;

	/* Lines */

	String indent(const String &p_prefix) const;
	String dedent() const;
	String number_lines() const;

	/* Encodings */

	// Decoders append to the existing text; malformed input is reported and replaced by U+FFFD.
	void append_latin1(const char *p_cstr);
	void append_latin1(const char *p_cstr, int p_len);
	Error append_ascii(const char *p_cstr, int p_len);
	Error append_utf8(const char *p_utf8, int p_len = -1, bool p_skip_cr = false);
	Error append_utf16(const char16_t *p_utf16, int p_len = -1, bool p_default_little_endian = true);
	void append_utf32(const char32_t *p_cstr, int p_len);

	// Replace the text by the decoded input.
	Error parse_utf8(const char *p_utf8, int p_len = -1, bool p_skip_cr = false);
	Error parse_utf16(const char16_t *p_utf16, int p_len = -1, bool p_default_little_endian = true);
	static String utf8(const char *p_utf8, int p_len = -1);
	static String utf16(const char16_t *p_utf16, int p_len = -1);

	// Encoders. r_ch_length_map receives the byte count written for each character.
	CharString utf8(Vector<uint8_t> *r_ch_length_map = nullptr) const;
	Char16String utf16() const;
	CharString ascii(bool p_allow_extended = false) const;
	CharString latin1() const { return ascii(true); }

	// Byte forms for scripts, without terminator.
	Vector<uint8_t> to_ascii_buffer() const;
	Vector<uint8_t> to_utf8_buffer() const;
	Vector<uint8_t> to_utf16_buffer() const;
	Vector<uint8_t> to_utf32_buffer() const;
	Vector<uint8_t> to_wchar_buffer() const;
	// Encoded by the operating system in the named encoding; empty without an OS.
	Vector<uint8_t> to_multibyte_char_buffer(const String &p_encoding = String()) const;

	// --- Number text, escaping, paths, case and identifiers (ustring_number/escape/path/case/ident.cpp) ---

	/* Number text */

	// Fixed-point text; a negative decimal count picks one from the magnitude.
	static String num(double p_num, int p_decimals = -1);
	// Integral values as integers (with ".0" when p_trailing), others with automatic decimals.
	static String num_auto(double p_num, bool p_trailing = true);
	static String num_auto(float p_num, bool p_trailing = true);
	// Shortest text that reads back as the same value.
	static String num_scientific(double p_num);
	static String num_scientific(float p_num);
	static String num_int64(int64_t p_num, int base = 10, bool p_capitalize = false);
	static String num_uint64(uint64_t p_num, int base = 10, bool p_capitalize = false);
	// Characters of the decimal text, sign included.
	static int decimal_length(int64_t p_num);
	// Byte count with a binary unit ("1.50 KiB").
	static String humanize_size(uint64_t p_size);
	String pad_decimals(int p_digits) const;
	String pad_zeros(int p_digits) const;
	// printf-like formatting of the values; on failure the result is the error text (ustring_format.cpp).
	String sprintf(const Array &p_values, bool *r_error) const;
	// Replaces placeholders named by keys or indices with the values' text forms (ustring_format.cpp).
	String format(const Variant &p_values, const String &p_placeholder = "{_}") const;

	int64_t to_int() const;
	// A negative length reads up to the first 0 or ".".
	static int64_t to_int(const char *p_str, int p_len = -1);
	static int64_t to_int(const char16_t *p_str, int p_len = -1);
	// Bounded reader: the number starts at the first sign or digit and ends at the next non-digit.
	static int64_t to_int(const char32_t *p_str, int p_len = -1, bool p_clamp = false);
	double to_float() const;
	static double to_float(const char *p_str);
	static double to_float(const char16_t *p_str);
	static double to_float(const char32_t *p_str, const char32_t **r_end = nullptr);
	int64_t hex_to_int() const;
	int64_t bin_to_int() const;

	bool is_valid_int() const;
	bool is_valid_hex_number(bool p_with_prefix) const;
	bool is_valid_float() const;
	bool is_plain_decimal() const;

	/* Escaping, hexadecimal text and digests */

	String c_escape() const;
	String c_unescape() const;
	String json_escape() const;
	String escape_backslash_and_quote() const;
	String xml_escape(bool p_escape_quotes = false) const;
	String xml_unescape() const;
	String uri_encode() const;
	String uri_decode() const;
	String uri_file_decode() const;
	String quote(const String &p_quotechar = "\"") const;
	bool is_quote_wrapped() const;
	String strip_quotes() const;
	String quote_key_if_needed() const;

	static String hex_encode_buffer(const uint8_t *p_buffer, int p_len);
	static String digest16_to_hex(const uint8_t *p_digest);
	Vector<uint8_t> hex_decode() const;

	String md5_text() const;
	String sha1_text() const;
	String sha256_text() const;
	Vector<uint8_t> md5_buffer() const;
	Vector<uint8_t> sha1_buffer() const;
	Vector<uint8_t> sha256_buffer() const;

	/* Paths */

	bool is_absolute_path() const;
	bool is_relative_path() const;
	bool is_network_share_path() const;
	bool is_resource_file() const;
	bool is_valid_filename() const;
	String get_file() const;
	String get_extension() const;
	String get_basename() const;
	String get_base_dir() const;
	String path_join(const String &p_file) const;
	String simplify_path() const;
	String relative_path_to(const String &p_path) const;
	String relative_path_to_file(const String &p_path) const;
	String validate_filename() const;

	/* Case and word forms */

	String to_upper() const;
	String to_lower() const;
	bool has_no_upper_case() const;
	String split_compound_words() const;
	String capitalize() const;
	String to_pascal_case() const;
	String to_camel_case() const;
	String to_snake_case() const;
	String to_kebab_case() const;

	/* Identifiers, node names and addresses */

	bool is_valid_ascii_identifier() const;
	bool is_valid_identifier() const;
	bool is_valid_unicode_identifier() const;
	String to_ascii_identifier() const;
	String to_unicode_identifier() const;
	bool is_valid_unicode_text() const;
	String validate_node_name() const;
	static String list_invalid_node_name_characters(bool p_allow_internal = false);
	bool is_valid_ip_address() const;
	bool is_valid_html_color() const;
	Error split_url(String &r_scheme, String &r_host, int &r_port, String &r_path, String &r_fragment) const;

	// --- end ---

	/* Construction */

	static String chr(char32_t p_char);

	_FORCE_INLINE_ String() {}
	_FORCE_INLINE_ String(const String &p_str) = default;
	_FORCE_INLINE_ String(String &&p_str) = default;
	_FORCE_INLINE_ String &operator=(const String &p_str) = default;
	_FORCE_INLINE_ String &operator=(String &&p_str) = default;

	// Zero-terminated 8-bit text, one code point per byte (Latin-1); null gives an empty text.
	String(const char *p_str);
	// 8-bit bytes with a length, decoded as UTF-8 (carriage returns kept).
	String(const char *p_utf8, int p_len);
	// UTF-16, little-endian unless a byte-order mark says otherwise.
	String(const char16_t *p_str);
	String(const char16_t *p_str, int p_len);
	// Zero-terminated UTF-32, validated; null gives an empty text.
	String(const char32_t *p_str);
	// A span of code points, copied as is with a terminator added.
	String(const char32_t *p_str, int p_len);
	String(const wchar_t *p_str);
	String(const wchar_t *p_str, int p_len);
	explicit String(const StrRange &p_range);

	String &operator=(const char *p_str);
	String &operator=(const char16_t *p_str);
	String &operator=(const char32_t *p_str);
	String &operator=(const wchar_t *p_str);
};

bool operator==(const char *p_chr, const String &p_str);
bool operator==(const char16_t *p_chr, const String &p_str);
bool operator==(const char32_t *p_chr, const String &p_str);
bool operator==(const wchar_t *p_chr, const String &p_str);
bool operator!=(const char *p_chr, const String &p_str);
bool operator!=(const char16_t *p_chr, const String &p_str);
bool operator!=(const char32_t *p_chr, const String &p_str);
bool operator!=(const wchar_t *p_chr, const String &p_str);

String operator+(const String &p_str, const char *p_chr);
String operator+(const String &p_str, const char16_t *p_chr);
String operator+(const String &p_str, const char32_t *p_chr);
String operator+(const String &p_str, const wchar_t *p_chr);
String operator+(const char *p_chr, const String &p_str);
String operator+(const char16_t *p_chr, const String &p_str);
String operator+(const char32_t *p_chr, const String &p_str);
String operator+(const wchar_t *p_chr, const String &p_str);
String operator+(char32_t p_chr, const String &p_str);

// --- Number text, escaping, paths, case and identifiers: free functions (ustring_number/escape/path/case/ident.cpp) ---

String int_to_string(int64_t p_val);
String uint_to_string(uint64_t p_val);
String real_to_string(double p_val);

// The engine's own interface texts, translated when a translation server exists.
String translate_engine_text(const String &p_text, const String &p_context = "");
String translate_engine_text_plural(const String &p_text, const String &p_text_plural, int p_n, const String &p_context = "");

// --- end ---
