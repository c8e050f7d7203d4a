// Feeds arbitrary configuration text to the extension library chooser: the
// "libraries" and "dependencies" sections and the autodetect prefix. Checks that
// any text gives a path or nothing, without a crash, hang or over-read.

#include "core/extension/zvextension_library_loader.h"
#include "core/io/config_file.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "fuzz/fuzz_text.h"
#include "fuzz/fuzz_setup.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static bool ready = (set_print_error_enabled(false), StringName::setup(), fuzz_register_value_types(), true);
	(void)ready;
	if (p_size > (1 << 16)) {
		return 0;
	}
	if (fuzz_text_names_object(p_data, p_size)) {
		return 0;
	}
	String text;
	text.append_utf8((const char *)p_data, (int)p_size);
	Ref<ConfigFile> config;
	config.instantiate();
	if (config->parse(text) != OK) {
		return 0;
	}
	// Autodetection would list real folders; only the sections are exercised.
	if (config->has_section_key("configuration", "autodetect_library_prefix")) {
		config->erase_section_key("configuration", "autodetect_library_prefix");
	}
	auto features = [](const String &p_tag) { return p_tag == "linux" || p_tag == "x86_64" || p_tag == "64"; };
	Vector<String> tags;
	const String chosen = ZVExtensionLibraryLoader::find_extension_library("res://a/b.zvextension", config, features, &tags);
	if (!chosen.is_empty() && tags.is_empty() && config->has_section("libraries")) {
		// A chosen key always has at least one tag (a key splits into one part at least).
		__builtin_trap();
	}
	ZVExtensionLibraryLoader::find_extension_dependencies("res://a/b.zvextension", config, features);
	return 0;
}
