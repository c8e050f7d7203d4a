// Arbitrary bytes through the BMP loader (see fuzz_image_loader.h for what is checked).

#include "fuzz_image_loader.h"
#include "modules/bmp/image_loader_bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	return fuzz_image_loader<ImageLoaderBMP>(p_data, p_size);
}
