// Arbitrary bytes through the JPEG loader (see fuzz_image_loader.h for what is checked).

#include "fuzz_image_loader.h"
#include "modules/jpg/image_loader_libjpeg_turbo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	return fuzz_image_loader<ImageLoaderLibJPEGTurbo>(p_data, p_size);
}
