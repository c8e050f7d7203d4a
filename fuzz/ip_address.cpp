// Parses arbitrary UTF-8 as an address and checks that a parsed address prints a text
// that parses back to the same address, whatever the input looked like.

#include "core/io/ip_address.h"
#include "core/string/print_string.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	// Malformed texts are reported on every run; the reports would flood the output.
	set_print_error_enabled(false);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size > 4096) {
		return 0;
	}
	const String text = String::utf8((const char *)p_data, (int)p_size);
	const IPAddress ip(text);
	const String form = ip;

	if (ip.is_wildcard()) {
		if (ip.is_valid() || form != "*") {
			abort();
		}
		return 0;
	}
	if (!ip.is_valid()) {
		if (!form.is_empty()) {
			abort();
		}
		return 0;
	}

	// The printed form is canonical: it parses to equal bytes and prints the same.
	const IPAddress reparsed(form);
	if (!(reparsed == ip) || String(reparsed) != form || reparsed.is_ipv4() != ip.is_ipv4()) {
		abort();
	}
	if (ip.is_ipv4()) {
		(void)ip.get_ipv4();
	}
	return 0;
}
