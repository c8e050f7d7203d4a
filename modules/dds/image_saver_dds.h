#pragma once

// Writes one Image with its mipmaps as the bytes of a DDS file.

#include "core/io/image.h"

Error save_dds_file(const String &p_path, const Ref<Image> &p_img);
Vector<uint8_t> save_dds_buffer(const Ref<Image> &p_img);
