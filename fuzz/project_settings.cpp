// Feeds arbitrary bytes to the two project file readers. The first byte picks the
// form (even: binary, odd: text); the rest is the file. Checks what they promise:
// no crash, hang, over-read or unbounded allocation on any input.

#include "core/config/project_settings.h"
#include "core/io/file_access.h"
#include "core/io/file_access_memory.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "fuzz/fuzz_text.h"
#include "fuzz/fuzz_setup.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	// The same set-up as the tests; the reports would flood the output.
	static bool ready = (set_print_error_enabled(false), StringName::setup(), fuzz_register_value_types(), FileAccess::set_factory(FileAccess::ACCESS_FILESYSTEM, FileAccessMemory::create), true);
	(void)ready;
	if (p_size < 1 || p_size > (1 << 18)) {
		return 0;
	}

	const bool binary = (p_data[0] & 1) == 0;
	if (!binary) {
		if (fuzz_text_names_object(p_data, p_size)) {
			return 0;
		}
	}

	Vector<uint8_t> bytes;
	bytes.resize(p_size - 1);
	if (p_size > 1) {
		memcpy(bytes.ptrw(), p_data + 1, p_size - 1);
	}
	const String path = binary ? "/fuzz/project.binary" : "/fuzz/project.zalvo";
	FileAccessMemory::register_memory_file(path, bytes);

	ProjectSettings *ps = memnew(ProjectSettings(path));
	memdelete(ps);
	FileAccessMemory::release_registry();
	return 0;
}
