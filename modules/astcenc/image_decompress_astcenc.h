#pragma once

#include "core/io/image.h"

// Turns an ASTC image back into pixels, in place: RGBA8 for the LDR formats, RGBAH for HDR.
void _decompress_astc(Image *p_image);
