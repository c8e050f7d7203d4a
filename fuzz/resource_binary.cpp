// Feeds arbitrary bytes to the binary resource reader: the header and tables, every
// record and value, and the header-only queries. Checks what the reader promises: no
// crash, hang, over-read or unbounded allocation; a failed load gives no resource.

#include "core/io/file_access_memory.h"
#include "core/io/missing_resource.h"
#include "core/io/resource_format_binary.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "fuzz/fuzz_setup.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

// Answers every dependency with a fresh resource, or none for paths that name a missing
// file, so that the dependency tables and the references into them are read too.
class FuzzDependencyLoader : public ResourceFormatLoader {
	ZVCLASS(FuzzDependencyLoader, ResourceFormatLoader);

public:
	Ref<Resource> load(const String &p_path, const String & /*p_original_path*/, Error *r_error, bool /*p_use_sub_threads*/, float * /*r_progress*/, CacheMode /*p_cache_mode*/) override {
		if (p_path.contains("missing")) {
			if (r_error) {
				*r_error = ERR_FILE_NOT_FOUND;
			}
			return Ref<Resource>();
		}
		if (r_error) {
			*r_error = OK;
		}
		Ref<Resource> res;
		res.instantiate();
		return res;
	}
	bool recognize_path(const String & /*p_path*/, const String & /*p_for_type*/) const override { return true; }
	bool handles_type(const String & /*p_type*/) const override { return true; }
	bool exists(const String & /*p_path*/) const override { return true; }
};

static Ref<FileAccess> _open_bytes(std::vector<uint8_t> &p_bytes) {
	Ref<FileAccessMemory> f;
	f.instantiate();
	if (f->open_block(p_bytes.data(), p_bytes.size()) != OK) {
		return Ref<FileAccess>();
	}
	return f;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static bool ready = ([]() {
		set_print_error_enabled(false);
		StringName::setup();
		fuzz_register_value_types();
		if (!Thread::is_main_thread()) {
			Thread::adopt_main_thread();
		}
		ClassDB::register_class<Resource>();
		ClassDB::register_class<MissingResource>();
		// Unknown record classes become placeholders, so their properties are read too.
		ResourceLoader::set_create_missing_resources(true);
		// Dependencies are answered from memory, never looked for on disk.
		ResourceLoader::set_abort_on_missing_resources(false);
		static Ref<FuzzDependencyLoader> dependencies;
		dependencies.instantiate();
		ResourceLoader::add_resource_format_loader(dependencies, true);
		return true;
	})();
	(void)ready;
	if (p_size > (1 << 18) || p_size == 0) {
		return 0;
	}

	// Both magics from the same body: the first input byte picks one.
	std::vector<uint8_t> bytes(p_data + 1, p_data + p_size);
	if (p_data[0] & 1) {
		const uint8_t magic[4] = { 'R', 'S', 'R', 'C' };
		bytes.insert(bytes.begin(), magic, magic + 4);
	}

	{
		BinaryResourceReader reader;
		reader.local_path = "res://fuzz.res";
		reader.base_path = reader.local_path;
		reader.cache_mode = ResourceFormatLoader::CACHE_MODE_IGNORE;
		Ref<FileAccess> f = _open_bytes(bytes);
		if (f.is_null()) {
			return 0;
		}
		reader.open(f);
		const Error err = reader.load();
		if (err != OK && reader.main_resource.is_valid()) {
			abort(); // A failed load must not hand out a resource.
		}
	}
	{
		BinaryResourceReader reader;
		reader.local_path = "res://fuzz.res";
		reader.base_path = reader.local_path;
		Ref<FileAccess> f = _open_bytes(bytes);
		reader.open(f, true);
		if (reader.error != OK && reader.file.is_valid()) {
			abort(); // A header failure releases the file.
		}
	}
	{
		BinaryResourceReader reader;
		Ref<FileAccess> f = _open_bytes(bytes);
		reader.read_header_script_class(f);
	}
	return 0;
}
