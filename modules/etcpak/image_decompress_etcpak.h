#pragma once

#include "core/io/image.h"

// Turns an ETC1, ETC2 or EAC image back into RGBA8 pixels, in place, every level included.
void _decompress_etc(Image *p_image);
