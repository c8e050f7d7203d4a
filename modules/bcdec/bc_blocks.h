#pragma once

// Software decoders of the S3TC, RGTC and BPTC 4 x 4 blocks. Each reads one block and
// writes 4 x 4 pixels; p_pitch is the destination row pitch in bytes.

#include <cstdint>

// RGBA8 output.
void bc1_decode_block(const uint8_t *p_src, uint8_t *p_dst, int p_pitch);
void bc2_decode_block(const uint8_t *p_src, uint8_t *p_dst, int p_pitch);
void bc3_decode_block(const uint8_t *p_src, uint8_t *p_dst, int p_pitch);
void bc7_decode_block(const uint8_t *p_src, uint8_t *p_dst, int p_pitch);
// R8 and RG8 output.
void bc4_decode_block(const uint8_t *p_src, uint8_t *p_dst, int p_pitch);
void bc5_decode_block(const uint8_t *p_src, uint8_t *p_dst, int p_pitch);
// RGB half-float output (three 16-bit halves per pixel).
void bc6h_decode_block(const uint8_t *p_src, uint8_t *p_dst, int p_pitch, bool p_signed);
