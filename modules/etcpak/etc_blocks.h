#pragma once

// Software decoders of the ETC1, ETC2 and EAC 4 x 4 blocks. Each reads one block and writes
// 4 x 4 RGBA8 pixels; p_pitch is the destination row pitch in bytes.

#include <cstdint>

// ETC1 and ETC2 RGB blocks (8 bytes), ETC1 being the subset without the T, H and planar modes.
void etc_rgb_decode_block(const uint8_t *p_src, uint8_t *p_dst, int p_pitch);
// EAC alpha then ETC2 RGB (16 bytes).
void etc2_rgba_decode_block(const uint8_t *p_src, uint8_t *p_dst, int p_pitch);
// Unsigned EAC R11 (8 bytes) and RG11 (16 bytes): pixels (R, 0, 0, 255) and (R, G, 0, 255).
void eac_r11_decode_block(const uint8_t *p_src, uint8_t *p_dst, int p_pitch);
void eac_rg11_decode_block(const uint8_t *p_src, uint8_t *p_dst, int p_pitch);
