#pragma once

// PNG streams to and from images through the simplified libpng interface.

#include "core/error/error_list.h"
#include "core/io/image.h"
#include "core/templates/vector.h"

#include <cstddef>
#include <cstdint>

namespace PNGDriverCommon {

// Decodes the PNG stream into p_image, touching it only on success. Without
// p_force_linear, 16-bit files without gamma information are taken as sRGB.
Error png_to_image(const uint8_t *p_source, size_t p_size, bool p_force_linear, Ref<Image> p_image);

// Appends the PNG stream of p_image to r_buffer, after whatever it already holds.
Error image_to_png(const Ref<Image> &p_image, Vector<uint8_t> &r_buffer);

} // namespace PNGDriverCommon
