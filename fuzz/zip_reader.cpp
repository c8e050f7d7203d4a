// Feeds arbitrary bytes as a ZIP archive to ZIPReader and to the ZIP pack source.
// Checks what they promise: no crash, over-read, hang or unbounded allocation, and
// reads never return more than they were asked for.

#include "core/io/file_access_memory.h"
#include "core/io/file_access_zip.h"
#include "core/io/zip_reader.h"
#include "core/string/print_string.h"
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
	if (p_size > (1 << 16)) {
		return 0;
	}

	Vector<uint8_t> bytes;
	bytes.resize(p_size);
	if (p_size) {
		memcpy(bytes.ptrw(), p_data, p_size);
	}
	FileAccess::CreateFunc saved = FileAccess::factory_for(FileAccess::ACCESS_FILESYSTEM);
	FileAccess::set_factory(FileAccess::ACCESS_FILESYSTEM, FileAccessMemory::create);
	FileAccessMemory::register_memory_file("/mem/in.zip", bytes);

	{
		Ref<ZIPReader> reader;
		reader.instantiate();
		if (reader->open("/mem/in.zip") == OK) {
			const Vector<String> files = reader->get_files();
			for (int i = 0; i < files.size() && i < 64; i++) {
				reader->read_file(files[i], (i & 1) == 0);
				reader->file_exists(files[i]);
				reader->get_compression_level(files[i], false);
			}
			reader->read_file("missing");
			reader->close();
		}
	}

	{
		PackRegistry *registry = memnew(PackRegistry);
		registry->add_source(ZipArchive::get_singleton());
		if (registry->mount_pack("/mem/in.zip", true, 0) == OK) {
			const HashSet<String> paths = registry->list_packed_paths();
			int n = 0;
			for (const String &p : paths) {
				if (n++ >= 64) {
					break;
				}
				Ref<FileAccess> f = FileAccess::open("res://" + p, FileAccess::READ);
				if (f.is_null()) {
					continue;
				}
				uint8_t buf[4096];
				for (int round = 0; round < 64; round++) {
					const uint64_t got = f->get_buffer(buf, sizeof(buf));
					if (got != UINT64_MAX && got > sizeof(buf)) {
						abort();
					}
					if (got == 0 || got == UINT64_MAX) {
						break;
					}
				}
				f->seek(0);
				f->get_buffer(buf, 16);
				f->seek_end(-1);
				f->get_8();
			}
		}
		memdelete(registry);
	}

	FileAccessMemory::release_registry();
	FileAccess::set_factory(FileAccess::ACCESS_FILESYSTEM, saved);
	return 0;
}
