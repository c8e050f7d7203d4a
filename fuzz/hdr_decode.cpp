// Arbitrary bytes through the HDR loader (see fuzz_image_loader.h for what is checked).

#include "fuzz_image_loader.h"
#include "modules/hdr/image_loader_hdr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	return fuzz_image_loader<ImageLoaderHDR>(p_data, p_size);
}
