#pragma once

// WebP encoding and decoding shared by the loader, the saver and the texture storage.

#include "core/io/image.h"

namespace WebPCommon {
// Lossy WebP at a quality of 0 to 1; an empty vector on failure.
Vector<uint8_t> _webp_lossy_pack(const Ref<Image> &p_image, float p_quality);
// Lossless WebP with the project's compression effort; an empty vector on failure.
Vector<uint8_t> _webp_lossless_pack(const Ref<Image> &p_image);
// Quality 0 to 100.
Vector<uint8_t> _webp_packer(const Ref<Image> &p_image, float p_quality, bool p_lossless);
// A complete WebP file ("RIFF" ... "WEBP") to a new image, null on failure.
Ref<Image> _webp_unpack(const Vector<uint8_t> &p_buffer);
// Decodes into p_image, touching it only on success.
Error webp_load_image_from_buffer(Image *p_image, const uint8_t *p_buffer, int p_buffer_len);
} // namespace WebPCommon
