// Feeds arbitrary bytes to the UTF-8 decoder and checks what it promises:
// no crash, only Unicode scalar values out, and a lossless round trip for valid input.

#include "core/string/print_string.h"
#include "core/string/ustring.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static bool quiet = (set_print_error_enabled(false), true); // The reports would flood the output.
	(void)quiet;
	if (p_size < 1 || p_size > (1 << 20)) {
		return 0;
	}
	const bool skip_cr = p_data[0] & 1;
	const char *bytes = reinterpret_cast<const char *>(p_data + 1);
	const int len = (int)(p_size - 1);

	String s = "prefix";
	const Error err = s.append_utf8(bytes, len, skip_cr);
	if (!s.begins_with("prefix")) {
		abort();
	}
	// Never more characters than bytes, and every one a scalar value (no 0, no surrogate).
	if (s.length() > 6 + len) {
		abort();
	}
	const char32_t *d = s.get_data();
	for (int i = 0; i < s.length(); i++) {
		const char32_t c = d[i];
		if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
			abort();
		}
		if (skip_cr && i >= 6 && c == '\r') {
			abort();
		}
	}
	if (s[s.length()] != 0) {
		abort();
	}

	// Valid input without a BOM, a NUL or a skipped carriage return encodes back to the same bytes.
	const bool has_bom = len >= 3 && memcmp(bytes, "\xEF\xBB\xBF", 3) == 0;
	if (err == OK && !skip_cr && !has_bom && memchr(bytes, 0, len) == nullptr) {
		const CharString back = s.substr(6).utf8();
		if (back.length() != len || (len > 0 && memcmp(back.get_data(), bytes, len) != 0)) {
			abort();
		}
	}

	// The counted and the zero-terminated forms agree up to the first 0 byte.
	const size_t first_nul = strnlen(bytes, len);
	char *copy = static_cast<char *>(malloc(first_nul + 1));
	memcpy(copy, bytes, first_nul);
	copy[first_nul] = 0;
	String a;
	String b;
	const Error err_a = a.append_utf8(copy, (int)first_nul, skip_cr);
	const Error err_b = b.append_utf8(copy, -1, skip_cr);
	free(copy);
	if (a != b || err_a != err_b) {
		abort();
	}
	return 0;
}
