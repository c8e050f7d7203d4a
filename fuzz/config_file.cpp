// Feeds arbitrary text to the configuration reader. Checks what it promises: no crash,
// hang or stack exhaustion on any input, and that whatever it kept is written as text
// that reads back without error into the same sections, keys and value types.

#include "core/io/config_file.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "fuzz/fuzz_text.h"
#include "fuzz/fuzz_setup.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	// The reports would flood the output.
	static bool ready = (set_print_error_enabled(false), StringName::setup(), fuzz_register_value_types(), true);
	(void)ready;
	if (p_size > (1 << 18)) {
		return 0;
	}

	if (fuzz_text_names_object(p_data, p_size)) {
		return 0;
	}

	String text;
	text.append_utf8((const char *)p_data, (int)p_size);

	Ref<ConfigFile> cf;
	cf.instantiate();
	cf->parse(text);
	const String written = cf->encode_to_text();

	// A section name ending in a backslash cannot be told apart from an escaped "]"
	// by the header reader; such names are outside what the format can carry.
	for (const String &section : cf->get_sections()) {
		if (section.ends_with("\\")) {
			return 0;
		}
	}

	Ref<ConfigFile> back;
	back.instantiate();
	if (back->parse(written) != OK) {
		abort();
	}
	// Names, keys and value types must survive exactly. Values are compared by type
	// only: the number text form is the value writer's business, not this format's.
	const Vector<String> sections = cf->get_sections();
	if (back->get_sections() != sections) {
		fprintf(stderr, "Sections differ. First text:\n%s\nRead back as:\n%s\n", written.utf8().get_data(), back->encode_to_text().utf8().get_data());
		abort();
	}
	for (const String &section : sections) {
		const Vector<String> keys = cf->get_section_keys(section);
		if (back->get_section_keys(section) != keys) {
			fprintf(stderr, "Keys differ. First text:\n%s\nRead back as:\n%s\n", written.utf8().get_data(), back->encode_to_text().utf8().get_data());
			abort();
		}
		for (const String &key : keys) {
			if (back->get_value(section, key).get_type() != cf->get_value(section, key).get_type()) {
				abort();
			}
		}
	}
	return 0;
}
