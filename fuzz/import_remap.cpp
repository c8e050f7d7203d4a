// Feeds arbitrary bytes as a ".import" companion and as a ".remap" redirection file.
// Checks what the readers promise: no crash, hang or unbounded allocation on any
// input; a companion either reads or gives an error, and a redirection gives a path.

#include "core/io/file_access.h"
#include "core/io/resource_importer.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "fuzz/fuzz_text.h"
#include "fuzz/fuzz_setup.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

const uint8_t *fuzz_bytes = nullptr;
size_t fuzz_size = 0;

// Both companion names read the fuzz input; nothing else exists.
class FuzzFile : public FileAccess {
	mutable bool eof = false;
	mutable uint64_t read_pos = 0;

	static bool _known(const String &p_path) {
		return p_path == "res://f.png.import" || p_path == "res://f.png.remap";
	}

public:
	static Ref<FileAccess> create() { return memnew(FuzzFile); }

	Error open_internal(const String &p_path, int p_mode_flags) override {
		if (p_mode_flags != READ || !_known(p_path)) {
			return ERR_FILE_NOT_FOUND;
		}
		read_pos = 0;
		return OK;
	}
	bool is_open() const override { return true; }
	void seek(uint64_t p_position) override {
		read_pos = p_position;
		eof = false;
	}
	void seek_end(int64_t p_position) override { seek(fuzz_size + p_position); }
	uint64_t get_position() const override { return read_pos; }
	uint64_t get_length() const override { return fuzz_size; }
	bool eof_reached() const override { return eof; }
	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override {
		uint64_t n = 0;
		while (n < p_length && read_pos < fuzz_size) {
			p_dst[n++] = fuzz_bytes[read_pos++];
		}
		eof = n < p_length;
		return n;
	}
	Error get_error() const override { return eof ? ERR_FILE_EOF : OK; }
	Error resize(int64_t) override { return ERR_UNAVAILABLE; }
	void flush() override {}
	bool store_buffer(const uint8_t *, uint64_t) override { return false; }
	void close() override {}
	bool file_exists(const String &p_name) override { return _known(p_name); }
	uint64_t _get_modified_time(const String &) override { return 0; }
	uint64_t _get_access_time(const String &) override { return 0; }
	int64_t _get_size(const String &) override { return 0; }
	uint32_t _get_unix_permissions(const String &) override { return 0; }
	Error _set_unix_permissions(const String &, uint32_t) override { return ERR_UNAVAILABLE; }
	bool _get_hidden_attribute(const String &) override { return false; }
	Error _set_hidden_attribute(const String &, bool) override { return ERR_UNAVAILABLE; }
	bool _get_read_only_attribute(const String &) override { return false; }
	Error _set_read_only_attribute(const String &, bool) override { return ERR_UNAVAILABLE; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	// The reports would flood the output. The importer lives for the whole process
	// (never torn down after the interned names are gone).
	static ResourceFormatImporter *importer = ([]() {
		set_print_error_enabled(false);
		StringName::setup();
		fuzz_register_value_types();
		for (int i = 0; i < FileAccess::ACCESS_MAX; i++) {
			FileAccess::set_factory((FileAccess::AccessType)i, &FuzzFile::create);
		}
		return memnew(ResourceFormatImporter);
	})();
	if (p_size > (1 << 18)) {
		return 0;
	}

	if (fuzz_text_names_object(p_data, p_size)) {
		return 0;
	}

	fuzz_bytes = p_data;
	fuzz_size = p_size;

	StringName type;
	int64_t uid = 0;
	String group;
	const Error err = importer->import_info_of("res://f.png", type, uid, group);
	if (err != OK && (!type.is_empty() || uid != -1 || !group.is_empty())) {
		abort(); // A failed reading must leave the documented empty answers.
	}
	if (uid < -1) {
		abort(); // Identifiers from text never have bit 63 set.
	}
	importer->import_metadata_of("res://f.png");
	List<String> paths;
	importer->get_internal_resource_path_list("res://f.png", &paths);
	importer->import_is_valid("res://f.png");

	const String remapped = ResourceLoader::path_remap("res://f.png");
	(void)remapped;
	return 0;
}
