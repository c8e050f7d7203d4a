// Feeds arbitrary bytes as an executable to the lookup of the data-pack section. Checks what
// it promises: no crash, hang or read outside the file's data on any input.

#include "drivers/unix/file_access_unix.h"
#include "fuzz/fuzz_setup.h"
#include "platform/linux/os_linux.h"

#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static bool ready = (set_print_error_enabled(false), StringName::setup(), fuzz_register_value_types(), FileAccessUnix::setup(), true);
	(void)ready;
	static const std::string path = "/tmp/zalvo_fuzz_elf_" + std::to_string(getpid());

	FILE *f = fopen(path.c_str(), "wb");
	if (!f) {
		return 0;
	}
	fwrite(p_data, 1, p_size, f);
	fclose(f);

	// The offset is whatever the file claims; only the walk through its tables is at stake.
	(void)OS_Linux::elf_section_offset(String::utf8(path.c_str()), "pck");
	unlink(path.c_str());
	return 0;
}
