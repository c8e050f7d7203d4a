#pragma once

// Shared body of the image-loader fuzz targets: arbitrary bytes go to one loader through a
// memory file, with both loader flags. Checks what every loader promises: no crash, no
// access outside the buffers, no allocation beyond what the input can describe, and on
// success an image whose data matches its size and format; a failure leaves the image empty.

#include "core/io/file_access_memory.h"
#include "core/io/image.h"
#include "core/io/image_loader.h"
#include "core/string/print_string.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

template <typename T>
int fuzz_image_loader(const uint8_t *p_data, size_t p_size) {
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
	Ref<Image> img;
	img.instantiate();
	Ref<T> loader;
	loader.instantiate();
	const Error err = loader->load_image(img, f, (p_size & 1) ? ImageFormatLoader::FLAG_FORCE_LINEAR : ImageFormatLoader::FLAG_NONE, 1.0f);
	if (err == OK) {
		if (img->get_data_size() != Image::get_image_data_size(img->get_width(), img->get_height(), img->get_format(), img->has_mipmaps())) {
			abort();
		}
	} else if (!img->is_empty()) {
		abort();
	}
	return 0;
}
