// Feeds arbitrary blocks to the block decoders (ours and ASTC) through Image::decompress. The
// first byte picks the compressed format, the next two the width and height (1 to 64)
// and whether the image has mipmaps; the rest fills the image data, repeated as needed.
// Checks what the decoders promise: no crash, no access outside the buffers, and a
// result whose data match its size and format with the mipmaps flag kept.

#include "core/io/image.h"
#include "core/string/print_string.h"
#include "modules/astcenc/register_types.h"
#include "modules/bcdec/register_types.h"
#include "modules/etcpak/register_types.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static bool ready = (set_print_error_enabled(false), initialize_bcdec_module(INITIALIZATION_LEVEL_SCENE), initialize_etcpak_module(INITIALIZATION_LEVEL_SCENE), initialize_astcenc_module(INITIALIZATION_LEVEL_SCENE), true);
	(void)ready;
	if (p_size < 4 || p_size > (1 << 16)) {
		return 0;
	}
	const int compressed = Image::FORMAT_MAX - Image::FORMAT_DXT1;
	const Image::Format format = Image::Format(Image::FORMAT_DXT1 + p_data[0] % compressed);
	const int width = 1 + (p_data[1] & 63);
	const int height = 1 + (p_data[2] & 63);
	const bool mipmaps = p_data[1] & 64;
	const uint8_t *src = p_data + 3;
	const size_t src_size = p_size - 3;

	Vector<uint8_t> data;
	data.resize(Image::get_image_data_size(width, height, format, mipmaps));
	uint8_t *w = data.ptrw();
	for (int64_t i = 0; i < data.size(); i++) {
		w[i] = src[i % src_size];
	}
	Ref<Image> img = Image::create_from_data(width, height, mipmaps, format, data);
	if (img->decompress() != OK) {
		abort();
	}
	// A format without a decoder, or an ASTC chain whose levels the target cannot hold,
	// stays as it was; either way size, format and data must agree.
	if (img->has_mipmaps() != mipmaps || img->get_width() != width || img->get_height() != height) {
		abort();
	}
	if (img->get_data_size() != Image::get_image_data_size(width, height, img->get_format(), mipmaps)) {
		abort();
	}
	return 0;
}
