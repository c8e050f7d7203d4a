// Feeds arbitrary bytes to the gettext catalogue loader, as text and (with the magic
// put in front) as a compiled catalogue. Checks what the loader promises: no crash,
// hang or unbounded allocation; a failure gives no translation and ERR_FILE_CORRUPT.

#include "core/io/file_access_memory.h"
#include "core/io/translation_loader_po.h"
#include "core/object/class_db.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/string/translation_po.h"
#include "core/variant/variant.h"
#include "fuzz/fuzz_setup.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static bool ready = ([]() {
		set_print_error_enabled(false);
		StringName::setup();
		fuzz_register_value_types();
		ClassDB::register_class<Resource>();
		ClassDB::register_class<Translation>();
		ClassDB::register_class<TranslationPO>();
		return true;
	})();
	(void)ready;
	if (p_size > (1 << 16) || p_size == 0) {
		return 0;
	}

	std::vector<uint8_t> bytes(p_data + 1, p_data + p_size);
	if (p_data[0] & 1) {
		const uint8_t magic[4] = { 0xDE, 0x12, 0x04, 0x95 };
		bytes.insert(bytes.begin(), magic, magic + 4);
	}

	Ref<FileAccessMemory> f;
	f.instantiate();
	if (f->open_block(bytes.data(), bytes.size()) != OK) {
		return 0;
	}
	Error err = OK;
	Ref<Resource> r = TranslationLoaderPO::load_translation(f, &err);
	if ((err == OK) != r.is_valid() || (err != OK && err != ERR_FILE_CORRUPT)) {
		abort();
	}
	return 0;
}
