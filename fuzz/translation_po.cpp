// Feeds arbitrary "Plural-Forms" header lines to a gettext-style translation and asks
// for plural forms: rule trees must stay bounded and lookups must answer (possibly
// empty, with reports) without a crash, over-read or hang.

#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/string/translation_po.h"
#include "core/variant/variant.h"
#include "fuzz/fuzz_setup.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	// Bad rules are reported on every lookup; that would flood the output.
	static bool ready = (set_print_error_enabled(false), StringName::setup(), fuzz_register_value_types(), true);
	(void)ready;
	if (p_size < 1 || p_size > (1 << 14)) {
		return 0;
	}
	const int n = p_data[0];
	const String header = String::utf8((const char *)p_data + 1, (int)p_size - 1);

	Ref<TranslationPO> po;
	po.instantiate();
	po->set_plural_forms_header(header);
	const int forms = po->get_plural_forms();

	Vector<String> texts;
	if (forms > 0 && forms <= 16) {
		for (int i = 0; i < forms; i++) {
			texts.push_back(String::num_int64(i));
		}
		po->add_plural_message("m", texts);
	} else {
		po->add_message("m", "0");
	}
	for (int i : { 0, 1, 2, n, n * 7 + 3 }) {
		const int index = po->evaluate_plural_rule(i);
		const StringName answer = po->get_plural_message("m", "ms", i);
		// An answer is always one of the stored forms.
		if (!answer.is_empty() && String(answer) != String::num_int64(index)) {
			__builtin_trap();
		}
	}
	return 0;
}
