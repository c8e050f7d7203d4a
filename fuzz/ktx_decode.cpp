// Feeds arbitrary bytes to the KTX and KTX2 reader. Checks what the reader promises: no
// crash, no access outside the buffers, no allocation beyond what the input describes,
// and on success an image whose data match its size and format.

#include "core/io/file_access_memory.h"
#include "core/io/image.h"
#include "core/string/print_string.h"
#include "modules/ktx/texture_loader_ktx.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static bool quiet = (set_print_error_enabled(false), true); // The reports would flood the output.
	(void)quiet;
	if (p_size > (1 << 20)) {
		return 0;
	}
	// An exact copy, so that the sanitizer sees any read past the end.
	std::vector<uint8_t> bytes(p_data, p_data + p_size);
	Ref<FileAccessMemory> f;
	f.instantiate();
	if (f->open_block(bytes.data(), bytes.size()) != OK) {
		return 0;
	}
	Error err = ERR_BUG;
	const Ref<Image> img = load_from_file_access(f, &err);
	if (img.is_null()) {
		if (err != ERR_BUG) {
			abort();
		}
		return 0;
	}
	if (err != OK || img->is_empty()) {
		abort();
	}
	if (img->get_data_size() != Image::get_image_data_size(img->get_width(), img->get_height(), img->get_format(), img->has_mipmaps())) {
		abort();
	}
	return 0;
}
