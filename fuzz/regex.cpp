// Compiles arbitrary patterns and runs them over arbitrary subjects. The input is
// pattern bytes, a zero byte, then the subject; the first byte picks offsets, the
// end, the replacement and whether every match is replaced. Checks: no crash, no
// over-read, and every match lies inside the subject.

#include "core/string/print_string.h"
#include "core/string/regex.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "fuzz/fuzz_setup.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	// The reports would flood the output.
	static bool ready = (set_print_error_enabled(false), StringName::setup(), fuzz_register_value_types(), true);
	(void)ready;
	if (p_size < 2 || p_size > 1024) {
		return 0;
	}
	const uint8_t mode = p_data[0];
	const char *rest = (const char *)p_data + 1;
	const size_t rest_size = p_size - 1;
	const char *zero = (const char *)memchr(rest, 0, rest_size);
	const size_t pattern_size = zero ? (size_t)(zero - rest) : rest_size;

	String pattern;
	pattern.append_utf8(rest, (int)pattern_size);
	String subject;
	if (zero) {
		subject.append_utf8(zero + 1, (int)(rest_size - pattern_size - 1));
	}

	Ref<RegEx> re;
	re.instantiate();
	if (re->compile(pattern, (mode & 1) != 0) != OK) {
		re->search(subject);
		re->sub(subject, "x");
		return 0;
	}
	const int offset = (mode >> 1) & 7;
	const int end = (mode & 0x10) ? (int)(mode >> 5) : -1;

	Ref<RegExMatch> m = re->search(subject, offset, end);
	if (m.is_valid()) {
		for (int g = 0; g <= m->get_group_count(); g++) {
			const int s = m->get_start(g);
			const int e = m->get_end(g);
			if (s != -1 && (s < 0 || s > subject.length() || e < 0 || e > subject.length())) {
				abort();
			}
			m->get_string(g);
		}
		m->get_names();
		m->get_strings();
	}
	const TypedArray<RegExMatch> all = re->search_all(subject, offset, end);
	if (all.size() > subject.length() + 1) {
		abort();
	}
	re->sub(subject, (mode & 0x20) ? "<$1$name\\0>" : "", (mode & 0x40) != 0, offset, end);
	re->get_names();
	re->get_group_count();
	return 0;
}
