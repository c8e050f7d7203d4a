// Feeds arbitrary text to the number parsers and validity tests, and checks that
// every value printed by the number formatters reads back.

#include "core/string/ustring.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

static void _check(bool p_cond, const char *p_what) {
	if (!p_cond) {
		fprintf(stderr, "fuzz_string_number: %s\n", p_what);
		abort();
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size > 4096) {
		return 0;
	}
	// Latin-1 keeps every byte as one character, so the decoders report nothing.
	String text;
	text.append_latin1((const char *)p_data, (int)p_size);

	(void)text.to_int();
	(void)text.to_float();
	(void)text.hex_to_int();
	(void)text.bin_to_int();
	const bool valid_int = text.is_valid_int();
	const bool valid_float = text.is_valid_float();
	(void)text.is_valid_hex_number(true);
	(void)text.is_valid_hex_number(false);
	(void)text.is_plain_decimal();
	(void)text.pad_decimals((int)(p_size % 40) - 5);
	(void)text.pad_zeros((int)(p_size % 40) - 5);

	// The bounded reader on a length that may stop short of the text.
	const char32_t *end = nullptr;
	(void)String::to_int(text.get_data(), (int)(p_size / 2), (p_size & 1) != 0);
	(void)String::to_float(text.get_data(), &end);
	_check(end >= text.get_data() && end <= text.get_data() + text.length(), "to_float end outside the text");

	// A string of digits is a valid integer and a valid float.
	if (valid_int) {
		_check(valid_float || text.length() == 0, "valid int but not a valid float");
	}

	// Raw bytes as a double: every finite value prints and reads back closely.
	if (p_size >= 8) {
		double d;
		memcpy(&d, p_data, sizeof(d));
		const String sci = String::num_scientific(d);
		const String fixed = String::num(d, (int)(p_data[0] % 40) - 4);
		(void)String::num_auto(d, true);
		if (std::isfinite(d)) {
			_check(sci.is_valid_float(), "num_scientific text is not a valid float");
			const double back = sci.to_float();
			if (std::fabs(d) > 1e-300) {
				_check(std::fabs(back - d) <= std::fabs(d) * 1e-14, "num_scientific text does not read back");
			}
		}
		(void)fixed;
		int64_t i;
		memcpy(&i, p_data, sizeof(i));
		_check(String::num_int64(i).to_int() == i, "num_int64 does not read back");
		_check(String::decimal_length(i) == String::num_int64(i).length(), "decimal_length disagrees");
		_check(String::num_int64(i, 16).hex_to_int() == i, "hexadecimal text does not read back");
		_check(String::num_int64(i, 2).bin_to_int() == i, "binary text does not read back");
		(void)String::humanize_size((uint64_t)i);
	}
	if (p_size >= 4) {
		float f;
		memcpy(&f, p_data, sizeof(f));
		const String sci = String::num_scientific(f);
		if (std::isfinite(f)) {
			_check(std::strtof(sci.utf8().get_data(), nullptr) == f, "float num_scientific does not round-trip");
		}
	}
	return 0;
}
