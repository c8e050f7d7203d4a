#include "modules/etcpak/etc_blocks.h"

namespace {

// Blocks are stored big-endian.
inline uint64_t read_be64(const uint8_t *p) {
	uint64_t v = 0;
	for (int i = 0; i < 8; i++) {
		v = (v << 8) | p[i];
	}
	return v;
}

inline uint32_t bits_of(uint64_t p_block, int p_high, int p_low) {
	return uint32_t((p_block >> p_low) & ((uint64_t(1) << (p_high - p_low + 1)) - 1));
}

inline uint8_t clamp_byte(int p_value) {
	return uint8_t(p_value < 0 ? 0 : (p_value > 255 ? 255 : p_value));
}

inline uint8_t extend_4(uint32_t p_value) {
	return uint8_t(p_value * 17);
}

inline uint8_t extend_5(uint32_t p_value) {
	return uint8_t((p_value << 3) | (p_value >> 2));
}

inline uint8_t extend_6(uint32_t p_value) {
	return uint8_t((p_value << 2) | (p_value >> 4));
}

inline uint8_t extend_7(uint32_t p_value) {
	return uint8_t((p_value << 1) | (p_value >> 6));
}

const int modifier_table[8][2] = {
	{ 2, 8 }, { 5, 17 }, { 9, 29 }, { 13, 42 }, { 18, 60 }, { 24, 80 }, { 33, 106 }, { 47, 183 }
};

const int distance_table[8] = { 3, 6, 11, 16, 20, 23, 32, 64 };

const int eac_modifiers[16][8] = {
	{ -3, -6, -9, -15, 2, 5, 8, 14 },
	{ -3, -7, -10, -13, 2, 6, 9, 12 },
	{ -2, -5, -8, -13, 1, 4, 7, 12 },
	{ -2, -4, -6, -13, 1, 3, 5, 12 },
	{ -3, -6, -8, -12, 2, 5, 7, 11 },
	{ -3, -7, -9, -11, 2, 6, 8, 10 },
	{ -4, -7, -8, -11, 3, 6, 7, 10 },
	{ -3, -5, -8, -11, 2, 4, 7, 10 },
	{ -2, -6, -8, -10, 1, 5, 7, 9 },
	{ -2, -5, -8, -10, 1, 4, 7, 9 },
	{ -2, -4, -8, -10, 1, 3, 7, 9 },
	{ -2, -5, -7, -10, 1, 4, 6, 9 },
	{ -3, -4, -7, -10, 2, 3, 6, 9 },
	{ -1, -2, -3, -10, 0, 1, 2, 9 },
	{ -4, -6, -8, -9, 3, 5, 7, 8 },
	{ -3, -5, -7, -9, 2, 4, 6, 8 },
};

// Pixel (x, y) of the 2-bit index planes: bit x * 4 + y of the low word, high bit above.
inline uint32_t pixel_index(uint64_t p_block, int p_x, int p_y) {
	const int bit = p_x * 4 + p_y;
	return (((p_block >> (bit + 16)) & 1) << 1) | ((p_block >> bit) & 1);
}

inline void put_rgb(uint8_t *p_dst, int p_pitch, int p_x, int p_y, int p_r, int p_g, int p_b) {
	uint8_t *px = p_dst + p_y * p_pitch + p_x * 4;
	px[0] = clamp_byte(p_r);
	px[1] = clamp_byte(p_g);
	px[2] = clamp_byte(p_b);
	px[3] = 255;
}

void decode_planar(uint64_t p_block, uint8_t *p_dst, int p_pitch) {
	const int ro = extend_6(bits_of(p_block, 62, 57));
	const int go = extend_7((bits_of(p_block, 56, 56) << 6) | bits_of(p_block, 54, 49));
	const int bo = extend_6((bits_of(p_block, 48, 48) << 5) | (bits_of(p_block, 44, 43) << 3) | bits_of(p_block, 41, 39));
	const int rh = extend_6((bits_of(p_block, 38, 34) << 1) | bits_of(p_block, 32, 32));
	const int gh = extend_7(bits_of(p_block, 31, 25));
	const int bh = extend_6(bits_of(p_block, 24, 19));
	const int rv = extend_6(bits_of(p_block, 18, 13));
	const int gv = extend_7(bits_of(p_block, 12, 6));
	const int bv = extend_6(bits_of(p_block, 5, 0));
	for (int y = 0; y < 4; y++) {
		for (int x = 0; x < 4; x++) {
			put_rgb(p_dst, p_pitch, x, y,
					(x * (rh - ro) + y * (rv - ro) + 4 * ro + 2) >> 2,
					(x * (gh - go) + y * (gv - go) + 4 * go + 2) >> 2,
					(x * (bh - bo) + y * (bv - bo) + 4 * bo + 2) >> 2);
		}
	}
}

void decode_paint(uint64_t p_block, uint8_t *p_dst, int p_pitch, const int p_paint[4][3]) {
	for (int y = 0; y < 4; y++) {
		for (int x = 0; x < 4; x++) {
			const int *c = p_paint[pixel_index(p_block, x, y)];
			put_rgb(p_dst, p_pitch, x, y, c[0], c[1], c[2]);
		}
	}
}

void decode_t_mode(uint64_t p_block, uint8_t *p_dst, int p_pitch) {
	const int c1[3] = { extend_4((bits_of(p_block, 60, 59) << 2) | bits_of(p_block, 57, 56)), extend_4(bits_of(p_block, 55, 52)), extend_4(bits_of(p_block, 51, 48)) };
	const int c2[3] = { extend_4(bits_of(p_block, 47, 44)), extend_4(bits_of(p_block, 43, 40)), extend_4(bits_of(p_block, 39, 36)) };
	const int d = distance_table[(bits_of(p_block, 35, 34) << 1) | bits_of(p_block, 32, 32)];
	const int paint[4][3] = {
		{ c1[0], c1[1], c1[2] },
		{ c2[0] + d, c2[1] + d, c2[2] + d },
		{ c2[0], c2[1], c2[2] },
		{ c2[0] - d, c2[1] - d, c2[2] - d },
	};
	decode_paint(p_block, p_dst, p_pitch, paint);
}

void decode_h_mode(uint64_t p_block, uint8_t *p_dst, int p_pitch) {
	const uint32_t r1 = bits_of(p_block, 62, 59);
	const uint32_t g1 = (bits_of(p_block, 58, 56) << 1) | bits_of(p_block, 52, 52);
	const uint32_t b1 = (bits_of(p_block, 51, 51) << 3) | bits_of(p_block, 49, 47);
	const uint32_t r2 = bits_of(p_block, 46, 43);
	const uint32_t g2 = bits_of(p_block, 42, 39);
	const uint32_t b2 = bits_of(p_block, 38, 35);
	// The lowest distance bit is the order of the two base colours.
	const uint32_t order = ((r1 << 8) | (g1 << 4) | b1) >= ((r2 << 8) | (g2 << 4) | b2) ? 1 : 0;
	const int d = distance_table[(bits_of(p_block, 34, 34) << 2) | (bits_of(p_block, 32, 32) << 1) | order];
	const int c1[3] = { extend_4(r1), extend_4(g1), extend_4(b1) };
	const int c2[3] = { extend_4(r2), extend_4(g2), extend_4(b2) };
	const int paint[4][3] = {
		{ c1[0] + d, c1[1] + d, c1[2] + d },
		{ c1[0] - d, c1[1] - d, c1[2] - d },
		{ c2[0] + d, c2[1] + d, c2[2] + d },
		{ c2[0] - d, c2[1] - d, c2[2] - d },
	};
	decode_paint(p_block, p_dst, p_pitch, paint);
}

void decode_rgb(const uint8_t *p_src, uint8_t *p_dst, int p_pitch) {
	const uint64_t block = read_be64(p_src);
	int base[2][3];
	if (bits_of(block, 33, 33)) {
		// Differential mode; a second colour outside the 5-bit range selects the other modes.
		int overflow = -1;
		for (int c = 0; c < 3; c++) {
			const int high = 63 - c * 8;
			const int first = (int)bits_of(block, high, high - 4);
			int delta = (int)bits_of(block, high - 5, high - 7);
			delta = delta >= 4 ? delta - 8 : delta;
			const int second = first + delta;
			if ((second < 0 || second > 31) && overflow < 0) {
				overflow = c;
			}
			base[0][c] = extend_5(first);
			base[1][c] = extend_5(uint32_t(second) & 31);
		}
		if (overflow == 0) {
			decode_t_mode(block, p_dst, p_pitch);
			return;
		}
		if (overflow == 1) {
			decode_h_mode(block, p_dst, p_pitch);
			return;
		}
		if (overflow == 2) {
			decode_planar(block, p_dst, p_pitch);
			return;
		}
	} else {
		for (int c = 0; c < 3; c++) {
			const int high = 63 - c * 8;
			base[0][c] = extend_4(bits_of(block, high, high - 3));
			base[1][c] = extend_4(bits_of(block, high - 4, high - 7));
		}
	}
	const int tables[2] = { (int)bits_of(block, 39, 37), (int)bits_of(block, 36, 34) };
	const bool flip = bits_of(block, 32, 32);
	for (int y = 0; y < 4; y++) {
		for (int x = 0; x < 4; x++) {
			const int sub = flip ? (y >= 2) : (x >= 2);
			const uint32_t index = pixel_index(block, x, y);
			const int *row = modifier_table[tables[sub]];
			const int modifier = (index & 2) ? -row[index & 1] : row[index & 1];
			put_rgb(p_dst, p_pitch, x, y, base[sub][0] + modifier, base[sub][1] + modifier, base[sub][2] + modifier);
		}
	}
}

// One EAC channel written every p_stride bytes; p_eleven selects the 11-bit form, reduced to 8 bits.
void decode_eac(const uint8_t *p_src, uint8_t *p_dst, int p_pitch, int p_stride, bool p_eleven) {
	const uint64_t block = read_be64(p_src);
	const int base = (int)bits_of(block, 63, 56);
	const int multiplier = (int)bits_of(block, 55, 52);
	const int *modifiers = eac_modifiers[bits_of(block, 51, 48)];
	for (int x = 0; x < 4; x++) {
		for (int y = 0; y < 4; y++) {
			const int bit = 45 - (x * 4 + y) * 3;
			const int modifier = modifiers[bits_of(block, bit + 2, bit)];
			int value;
			if (p_eleven) {
				int v = base * 8 + 4 + (multiplier ? modifier * multiplier * 8 : modifier);
				v = v < 0 ? 0 : (v > 2047 ? 2047 : v);
				value = v >> 3;
			} else {
				value = base + modifier * multiplier;
			}
			p_dst[y * p_pitch + x * p_stride] = clamp_byte(value);
		}
	}
}

} // namespace

void etc_rgb_decode_block(const uint8_t *p_src, uint8_t *p_dst, int p_pitch) {
	decode_rgb(p_src, p_dst, p_pitch);
}

void etc2_rgba_decode_block(const uint8_t *p_src, uint8_t *p_dst, int p_pitch) {
	decode_rgb(p_src + 8, p_dst, p_pitch);
	decode_eac(p_src, p_dst + 3, p_pitch, 4, false);
}

void eac_r11_decode_block(const uint8_t *p_src, uint8_t *p_dst, int p_pitch) {
	for (int y = 0; y < 4; y++) {
		for (int x = 0; x < 4; x++) {
			uint8_t *px = p_dst + y * p_pitch + x * 4;
			px[1] = 0;
			px[2] = 0;
			px[3] = 255;
		}
	}
	decode_eac(p_src, p_dst, p_pitch, 4, true);
}

void eac_rg11_decode_block(const uint8_t *p_src, uint8_t *p_dst, int p_pitch) {
	eac_r11_decode_block(p_src, p_dst, p_pitch);
	decode_eac(p_src + 8, p_dst + 1, p_pitch, 4, true);
}
