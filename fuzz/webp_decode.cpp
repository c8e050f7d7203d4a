// Arbitrary bytes through the WebP loader (see fuzz_image_loader.h for what is checked).

#include "fuzz_image_loader.h"
#include "modules/webp/image_loader_webp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	return fuzz_image_loader<ImageLoaderWebP>(p_data, p_size);
}
