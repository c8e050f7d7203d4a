// Arbitrary bytes through the TGA loader (see fuzz_image_loader.h for what is checked).

#include "fuzz_image_loader.h"
#include "modules/tga/image_loader_tga.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	return fuzz_image_loader<ImageLoaderTGA>(p_data, p_size);
}
