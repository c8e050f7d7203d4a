#pragma once

#include "core/io/image.h"

// Turns an S3TC, RGTC or BPTC image back into pixels, in place, every level included.
void image_decompress_bcdec(Image *p_image);
