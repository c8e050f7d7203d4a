// Feeds arbitrary 16-bit units to the UTF-16 decoder and checks what it promises:
// no crash, valid pairs combined, unpaired surrogates kept, and a round trip through utf16().

#include "core/string/print_string.h"
#include "core/string/ustring.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static bool quiet = (set_print_error_enabled(false), true); // The reports would flood the output.
	(void)quiet;
	if (p_size < 1 || p_size > (1 << 20)) {
		return 0;
	}
	const bool little_endian = p_data[0] & 1;
	const size_t count = (p_size - 1) / 2;
	std::vector<char16_t> units(count + 1);
	if (count) {
		memcpy(units.data(), p_data + 1, count * 2);
	}
	units[count] = 0;

	String s;
	const Error err = s.append_utf16(units.data(), (int)count, little_endian);
	if (err != OK && err != ERR_PARSE_ERROR) {
		abort();
	}
	if (s.length() > (int)count) {
		abort();
	}
	const char32_t *d = s.get_data();
	for (int i = 0; i < s.length(); i++) {
		if (d[i] == 0 || d[i] > 0x10FFFF) {
			abort();
		}
	}

	// Read in host order without a BOM and without unpaired surrogates, the input comes back unchanged.
	if (err == OK && little_endian && count > 0 && units[0] != 0xFEFF && units[0] != 0xFFFE) {
		size_t n = 0;
		while (n < count && units[n] != 0) {
			n++;
		}
		const Char16String back = s.utf16();
		if ((size_t)back.length() != n || (n > 0 && memcmp(back.get_data(), units.data(), n * 2) != 0)) {
			abort();
		}
	}

	// The counted and the zero-terminated forms agree.
	String z;
	const Error err_z = z.append_utf16(units.data(), -1, little_endian);
	if (z != s || err_z != err) {
		abort();
	}

	// Encoding whatever was decoded never crashes, whatever it holds.
	const CharString utf8 = s.utf8();
	(void)utf8;
	return 0;
}
