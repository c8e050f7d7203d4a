// Feeds arbitrary bytes to the PNG decoder, raw and in the packed "PNG " form. Checks
// what the decoder promises: no crash, no access outside the buffers, and a decoded
// image whose data matches its size and format; a failure leaves the image alone.

#include "core/io/image.h"
#include "core/string/print_string.h"
#include "drivers/png/image_loader_png.h"
#include "drivers/png/png_driver_common.h"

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

	Ref<Image> img;
	img.instantiate();
	const Error err = PNGDriverCommon::png_to_image(bytes.data(), bytes.size(), p_size & 1, img);
	if (err == OK) {
		if (img->get_data_size() != Image::get_image_data_size(img->get_width(), img->get_height(), img->get_format(), false)) {
			abort();
		}
	} else if (!img->is_empty()) {
		abort();
	}

	std::vector<uint8_t> packed = { 'P', 'N', 'G', ' ' };
	packed.insert(packed.end(), bytes.begin(), bytes.end());
	Ref<Image> unpacked = ImageLoaderPNG::unpack_mem_png(packed.data(), (int)packed.size());
	if (unpacked.is_valid() != (err == OK)) {
		abort();
	}
	return 0;
}
