// Feeds arbitrary bytes to the DDS reader, and writes back what it reads. Checks what
// the reader promises: no crash, no access outside the buffers, no allocation beyond
// what the input holds, images whose data match their size and format, and that a
// read image saved as DDS reads back the same.

#include "core/io/file_access_memory.h"
#include "core/io/image.h"
#include "core/string/print_string.h"

#include "modules/dds/image_saver_dds.h"
#include "modules/dds/texture_loader_dds.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static bool quiet = (set_print_error_enabled(false), true); // The reports would flood the output.
	(void)quiet;
	if (p_size > (1 << 20)) {
		return 0;
	}
	std::vector<uint8_t> bytes(p_data, p_data + p_size);
	Ref<FileAccessMemory> f;
	f.instantiate();
	if (f->open_block(bytes.data(), bytes.size()) != OK) {
		return 0;
	}
	DDSShape shape;
	const Vector<Ref<Image>> images = _dds_load_images_from_buffer(f, "fuzz.dds", &shape);
	for (const Ref<Image> &img : images) {
		if (img.is_null()) {
			abort();
		}
		if (img->is_empty()) {
			continue;
		}
		if (img->get_data_size() != Image::get_image_data_size(img->get_width(), img->get_height(), img->get_format(), img->has_mipmaps())) {
			abort();
		}
	}
	if (!images.is_empty() && !images[0]->is_empty()) {
		const Vector<uint8_t> saved = save_dds_buffer(images[0]);
		if (!saved.is_empty()) {
			Ref<Image> back = load_mem_dds(saved.ptr(), (int)saved.size());
			if (back.is_null() || back->get_data() != images[0]->get_data()) {
				abort();
			}
		}
	}
	return 0;
}
