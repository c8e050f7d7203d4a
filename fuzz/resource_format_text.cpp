// Feeds arbitrary text to the text scene and resource reader, and instantiates the
// scenes it accepts. Checks what the reader promises: no crash, hang, over-read or
// unbounded allocation; a failed load gives no resource.

#include "core/io/file_access_memory.h"
#include "fuzz/fuzz_setup.h"
#include "core/io/missing_resource.h"
#include "core/object/class_db.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "scene/main/node.h"
#include "scene/register_scene_types.h"
#include "scene/resources/resource_format_text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static bool ready = ([]() {
		set_print_error_enabled(false);
		StringName::setup();
		fuzz_register_value_types();
		if (!Thread::is_main_thread()) {
			Thread::adopt_main_thread();
		}
		ClassDB::register_class<Object>();
		ClassDB::register_class<RefCounted>();
		ClassDB::register_class<Resource>();
		ClassDB::register_class<MissingResource>();
		register_scene_types();
		// External references must not reach the disk.
		ResourceLoader::set_abort_on_missing_resources(false);
		return true;
	})();
	(void)ready;
	if (p_size == 0 || p_size > (1 << 18)) {
		return 0;
	}

	// Both headers from the same body: the first input byte picks one.
	std::vector<uint8_t> bytes;
	if (p_size > 0) {
		const char *header = (p_data[0] & 1) ? "[zv_scene format=3]\n" : "[zv_resource type=\"Resource\" format=3]\n";
		if (p_data[0] & 2) {
			bytes.insert(bytes.end(), header, header + strlen(header));
		}
		bytes.insert(bytes.end(), p_data + 1, p_data + p_size);
	}

	Ref<FileAccessMemory> f;
	f.instantiate();
	if (f->open_block(bytes.empty() ? nullptr : bytes.data(), bytes.size()) != OK) {
		return 0;
	}
	Ref<Resource> res;
	{
		TextResourceReader reader;
		reader.set_source("res://fuzz.tscn", ResourceFormatLoader::CACHE_MODE_IGNORE);
		reader.open(f);
		const Error err = reader.load();
		res = reader.get_resource();
		if (err != OK && res.is_valid()) {
			abort(); // A failed load must not hand out a resource.
		}
	}
	Ref<PackedScene> scene = res;
	if (scene.is_valid() && scene->can_instantiate()) {
		Node *root = scene->instantiate();
		if (root) {
			memdelete(root);
		}
	}
	return 0;
}
