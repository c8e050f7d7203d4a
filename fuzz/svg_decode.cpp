// Feeds arbitrary bytes to the SVG loader (see fuzz_image_loader.h for the checks).

#include "fuzz_image_loader.h"

#include "modules/svg/image_loader_svg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	return fuzz_image_loader<ImageLoaderSVG>(p_data, p_size);
}
