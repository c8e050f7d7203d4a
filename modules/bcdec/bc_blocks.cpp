#include "modules/bcdec/bc_blocks.h"

#include <cstring>
#include <initializer_list>

namespace {

inline uint16_t read_u16(const uint8_t *p) {
	return uint16_t(p[0] | (p[1] << 8));
}

inline uint32_t read_u32(const uint8_t *p) {
	return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline uint64_t read_u64(const uint8_t *p) {
	return uint64_t(read_u32(p)) | (uint64_t(read_u32(p + 4)) << 32);
}

// The colour half of BC1 to BC3. BC2 and BC3 always use the four-colour table.
void decode_colors(const uint8_t *p_src, uint8_t *p_dst, int p_pitch, bool p_allow_transparent) {
	const uint16_t c0 = read_u16(p_src);
	const uint16_t c1 = read_u16(p_src + 2);
	uint8_t palette[4][4];
	const uint16_t endpoints[2] = { c0, c1 };
	for (int i = 0; i < 2; i++) {
		const uint32_t r = (endpoints[i] >> 11) & 31;
		const uint32_t g = (endpoints[i] >> 5) & 63;
		const uint32_t b = endpoints[i] & 31;
		palette[i][0] = uint8_t((r << 3) | (r >> 2));
		palette[i][1] = uint8_t((g << 2) | (g >> 4));
		palette[i][2] = uint8_t((b << 3) | (b >> 2));
		palette[i][3] = 255;
	}
	if (c0 > c1 || !p_allow_transparent) {
		for (int c = 0; c < 3; c++) {
			palette[2][c] = uint8_t((2 * palette[0][c] + palette[1][c]) / 3);
			palette[3][c] = uint8_t((palette[0][c] + 2 * palette[1][c]) / 3);
		}
		palette[2][3] = 255;
		palette[3][3] = 255;
	} else {
		for (int c = 0; c < 3; c++) {
			palette[2][c] = uint8_t((palette[0][c] + palette[1][c]) / 2);
			palette[3][c] = 0;
		}
		palette[2][3] = 255;
		palette[3][3] = 0;
	}
	uint32_t indices = read_u32(p_src + 4);
	for (int y = 0; y < 4; y++) {
		uint8_t *row = p_dst + y * p_pitch;
		for (int x = 0; x < 4; x++) {
			memcpy(row + x * 4, palette[indices & 3], 4);
			indices >>= 2;
		}
	}
}

// One BC4 channel, written every p_stride bytes.
void decode_channel(const uint8_t *p_src, uint8_t *p_dst, int p_pitch, int p_stride) {
	const uint32_t a0 = p_src[0];
	const uint32_t a1 = p_src[1];
	uint8_t values[8] = { uint8_t(a0), uint8_t(a1) };
	if (a0 > a1) {
		for (uint32_t i = 1; i < 7; i++) {
			values[i + 1] = uint8_t(((7 - i) * a0 + i * a1) / 7);
		}
	} else {
		for (uint32_t i = 1; i < 5; i++) {
			values[i + 1] = uint8_t(((5 - i) * a0 + i * a1) / 5);
		}
		values[6] = 0;
		values[7] = 255;
	}
	uint64_t indices = read_u64(p_src) >> 16;
	for (int y = 0; y < 4; y++) {
		uint8_t *row = p_dst + y * p_pitch;
		for (int x = 0; x < 4; x++) {
			row[x * p_stride] = values[indices & 7];
			indices >>= 3;
		}
	}
}

// Reads a 128-bit block from its lowest bit up.
class BitReader {
	uint64_t lo;
	uint64_t hi;

public:
	explicit BitReader(const uint8_t *p_src) :
			lo(read_u64(p_src)), hi(read_u64(p_src + 8)) {}

	uint32_t read(int p_count) {
		if (p_count == 0) {
			return 0;
		}
		const uint32_t value = uint32_t(lo & ((uint64_t(1) << p_count) - 1));
		lo = (lo >> p_count) | (hi << (64 - p_count));
		hi >>= p_count;
		return value;
	}
	uint32_t bit() { return read(1); }
};

// Subset of each pixel for the two-subset partitions, one bit per pixel.
const uint16_t partitions_2[64] = {
	0xCCCC, 0x8888, 0xEEEE, 0xECC8, 0xC880, 0xFEEC, 0xFEC8, 0xEC80,
	0xC800, 0xFFEC, 0xFE80, 0xE800, 0xFFE8, 0xFF00, 0xFFF0, 0xF000,
	0xF710, 0x008E, 0x7100, 0x08CE, 0x008C, 0x7310, 0x3100, 0x8CCE,
	0x088C, 0x3110, 0x6666, 0x366C, 0x17E8, 0x0FF0, 0x718E, 0x399C,
	0xAAAA, 0xF0F0, 0x5A5A, 0x33CC, 0x3C3C, 0x55AA, 0x9696, 0xA55A,
	0x73CE, 0x13C8, 0x324C, 0x3BDC, 0x6996, 0xC33C, 0x9966, 0x0660,
	0x0272, 0x04E4, 0x4E40, 0x2720, 0xC936, 0x936C, 0x39C6, 0x639C,
	0x9336, 0x9CC6, 0x817E, 0xE718, 0xCCF0, 0x0FCC, 0x7744, 0xEE22
};

// Subset of each pixel for the three-subset partitions, two bits per pixel.
const uint8_t partitions_3[64][16] = {
	{ 0, 0, 1, 1, 0, 0, 1, 1, 0, 2, 2, 1, 2, 2, 2, 2 },
	{ 0, 0, 0, 1, 0, 0, 1, 1, 2, 2, 1, 1, 2, 2, 2, 1 },
	{ 0, 0, 0, 0, 2, 0, 0, 1, 2, 2, 1, 1, 2, 2, 1, 1 },
	{ 0, 2, 2, 2, 0, 0, 2, 2, 0, 0, 1, 1, 0, 1, 1, 1 },
	{ 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 1, 1, 2, 2 },
	{ 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 2, 2, 0, 0, 2, 2 },
	{ 0, 0, 2, 2, 0, 0, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1 },
	{ 0, 0, 1, 1, 0, 0, 1, 1, 2, 2, 1, 1, 2, 2, 1, 1 },
	{ 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2 },
	{ 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2 },
	{ 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2 },
	{ 0, 0, 1, 2, 0, 0, 1, 2, 0, 0, 1, 2, 0, 0, 1, 2 },
	{ 0, 1, 1, 2, 0, 1, 1, 2, 0, 1, 1, 2, 0, 1, 1, 2 },
	{ 0, 1, 2, 2, 0, 1, 2, 2, 0, 1, 2, 2, 0, 1, 2, 2 },
	{ 0, 0, 1, 1, 0, 1, 1, 2, 1, 1, 2, 2, 1, 2, 2, 2 },
	{ 0, 0, 1, 1, 2, 0, 0, 1, 2, 2, 0, 0, 2, 2, 2, 0 },
	{ 0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 2, 1, 1, 2, 2 },
	{ 0, 1, 1, 1, 0, 0, 1, 1, 2, 0, 0, 1, 2, 2, 0, 0 },
	{ 0, 0, 0, 0, 1, 1, 2, 2, 1, 1, 2, 2, 1, 1, 2, 2 },
	{ 0, 0, 2, 2, 0, 0, 2, 2, 0, 0, 2, 2, 1, 1, 1, 1 },
	{ 0, 1, 1, 1, 0, 1, 1, 1, 0, 2, 2, 2, 0, 2, 2, 2 },
	{ 0, 0, 0, 1, 0, 0, 0, 1, 2, 2, 2, 1, 2, 2, 2, 1 },
	{ 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 2, 2, 0, 1, 2, 2 },
	{ 0, 0, 0, 0, 1, 1, 0, 0, 2, 2, 1, 0, 2, 2, 1, 0 },
	{ 0, 1, 2, 2, 0, 1, 2, 2, 0, 0, 1, 1, 0, 0, 0, 0 },
	{ 0, 0, 1, 2, 0, 0, 1, 2, 1, 1, 2, 2, 2, 2, 2, 2 },
	{ 0, 1, 1, 0, 1, 2, 2, 1, 1, 2, 2, 1, 0, 1, 1, 0 },
	{ 0, 0, 0, 0, 0, 1, 1, 0, 1, 2, 2, 1, 1, 2, 2, 1 },
	{ 0, 0, 2, 2, 1, 1, 0, 2, 1, 1, 0, 2, 0, 0, 2, 2 },
	{ 0, 1, 1, 0, 0, 1, 1, 0, 2, 0, 0, 2, 2, 2, 2, 2 },
	{ 0, 0, 1, 1, 0, 1, 2, 2, 0, 1, 2, 2, 0, 0, 1, 1 },
	{ 0, 0, 0, 0, 2, 0, 0, 0, 2, 2, 1, 1, 2, 2, 2, 1 },
	{ 0, 0, 0, 0, 0, 0, 0, 2, 1, 1, 2, 2, 1, 2, 2, 2 },
	{ 0, 2, 2, 2, 0, 0, 2, 2, 0, 0, 1, 2, 0, 0, 1, 1 },
	{ 0, 0, 1, 1, 0, 0, 1, 2, 0, 0, 2, 2, 0, 2, 2, 2 },
	{ 0, 1, 2, 0, 0, 1, 2, 0, 0, 1, 2, 0, 0, 1, 2, 0 },
	{ 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 0, 0, 0, 0 },
	{ 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0 },
	{ 0, 1, 2, 0, 2, 0, 1, 2, 1, 2, 0, 1, 0, 1, 2, 0 },
	{ 0, 0, 1, 1, 2, 2, 0, 0, 1, 1, 2, 2, 0, 0, 1, 1 },
	{ 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 0, 0, 0, 0, 1, 1 },
	{ 0, 1, 0, 1, 0, 1, 0, 1, 2, 2, 2, 2, 2, 2, 2, 2 },
	{ 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 2, 1, 2, 1, 2, 1 },
	{ 0, 0, 2, 2, 1, 1, 2, 2, 0, 0, 2, 2, 1, 1, 2, 2 },
	{ 0, 0, 2, 2, 0, 0, 1, 1, 0, 0, 2, 2, 0, 0, 1, 1 },
	{ 0, 2, 2, 0, 1, 2, 2, 1, 0, 2, 2, 0, 1, 2, 2, 1 },
	{ 0, 1, 0, 1, 2, 2, 2, 2, 2, 2, 2, 2, 0, 1, 0, 1 },
	{ 0, 0, 0, 0, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1 },
	{ 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 2, 2, 2, 2 },
	{ 0, 2, 2, 2, 0, 1, 1, 1, 0, 2, 2, 2, 0, 1, 1, 1 },
	{ 0, 0, 0, 2, 1, 1, 1, 2, 0, 0, 0, 2, 1, 1, 1, 2 },
	{ 0, 0, 0, 0, 2, 1, 1, 2, 2, 1, 1, 2, 2, 1, 1, 2 },
	{ 0, 2, 2, 2, 0, 1, 1, 1, 0, 1, 1, 1, 0, 2, 2, 2 },
	{ 0, 0, 0, 2, 1, 1, 1, 2, 1, 1, 1, 2, 0, 0, 0, 2 },
	{ 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 2, 2, 2, 2 },
	{ 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 1, 2, 2, 1, 1, 2 },
	{ 0, 1, 1, 0, 0, 1, 1, 0, 2, 2, 2, 2, 2, 2, 2, 2 },
	{ 0, 0, 2, 2, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 2, 2 },
	{ 0, 0, 2, 2, 1, 1, 2, 2, 1, 1, 2, 2, 0, 0, 2, 2 },
	{ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 1, 2 },
	{ 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1 },
	{ 0, 2, 2, 2, 1, 2, 2, 2, 0, 2, 2, 2, 1, 2, 2, 2 },
	{ 0, 1, 0, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2 },
	{ 0, 1, 1, 1, 2, 0, 1, 1, 2, 2, 0, 1, 2, 2, 2, 0 },
};

// Pixels whose index drops its top bit: the first pixel of every subset after the first.
const uint8_t anchors_2[64] = {
	15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
	15, 2, 8, 2, 2, 8, 8, 15, 2, 8, 2, 2, 8, 8, 2, 2,
	15, 15, 6, 8, 2, 8, 15, 15, 2, 8, 2, 2, 2, 15, 15, 6,
	6, 2, 6, 8, 15, 15, 2, 2, 15, 15, 15, 15, 15, 2, 2, 15
};
const uint8_t anchors_3_second[64] = {
	3, 3, 15, 15, 8, 3, 15, 15, 8, 8, 6, 6, 6, 5, 3, 3,
	3, 3, 8, 15, 3, 3, 6, 10, 5, 8, 8, 6, 8, 5, 15, 15,
	8, 15, 3, 5, 6, 10, 8, 15, 15, 3, 15, 5, 15, 15, 15, 15,
	3, 15, 5, 5, 5, 8, 5, 10, 5, 10, 8, 13, 15, 12, 3, 3
};
const uint8_t anchors_3_third[64] = {
	15, 8, 8, 3, 15, 15, 3, 8, 15, 15, 15, 15, 15, 15, 15, 8,
	15, 8, 15, 3, 15, 8, 15, 8, 3, 15, 6, 10, 15, 15, 10, 8,
	15, 3, 15, 10, 10, 8, 9, 10, 6, 15, 8, 15, 3, 6, 6, 8,
	15, 3, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 3, 15, 15, 8
};

const uint8_t weights_2[4] = { 0, 21, 43, 64 };
const uint8_t weights_3[8] = { 0, 9, 18, 27, 37, 46, 55, 64 };
const uint8_t weights_4[16] = { 0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64 };

inline const uint8_t *weights_for(int p_bits) {
	return p_bits == 2 ? weights_2 : (p_bits == 3 ? weights_3 : weights_4);
}

inline int subset_of(int p_subsets, int p_partition, int p_pixel) {
	if (p_subsets == 2) {
		return (partitions_2[p_partition] >> p_pixel) & 1;
	}
	if (p_subsets == 3) {
		return partitions_3[p_partition][p_pixel];
	}
	return 0;
}

inline bool is_anchor(int p_subsets, int p_partition, int p_pixel) {
	if (p_pixel == 0) {
		return true;
	}
	if (p_subsets == 2) {
		return p_pixel == anchors_2[p_partition];
	}
	if (p_subsets == 3) {
		return p_pixel == anchors_3_second[p_partition] || p_pixel == anchors_3_third[p_partition];
	}
	return false;
}

struct BC7Mode {
	uint8_t subsets;
	uint8_t partition_bits;
	uint8_t rotation_bits;
	uint8_t selector_bits;
	uint8_t color_bits;
	uint8_t alpha_bits;
	uint8_t endpoint_pbits;
	uint8_t shared_pbits;
	uint8_t index_bits;
	uint8_t index2_bits;
};

const BC7Mode bc7_modes[8] = {
	{ 3, 4, 0, 0, 4, 0, 1, 0, 3, 0 },
	{ 2, 6, 0, 0, 6, 0, 0, 1, 3, 0 },
	{ 3, 6, 0, 0, 5, 0, 0, 0, 2, 0 },
	{ 2, 6, 0, 0, 7, 0, 1, 0, 2, 0 },
	{ 1, 0, 2, 1, 5, 6, 0, 0, 2, 3 },
	{ 1, 0, 2, 0, 7, 8, 0, 0, 2, 2 },
	{ 1, 0, 0, 0, 7, 7, 1, 0, 4, 0 },
	{ 2, 6, 0, 0, 5, 5, 1, 0, 2, 0 },
};

inline uint8_t bc7_interpolate(uint32_t p_e0, uint32_t p_e1, uint32_t p_weight) {
	return uint8_t(((64 - p_weight) * p_e0 + p_weight * p_e1 + 32) >> 6);
}

} // namespace

void bc1_decode_block(const uint8_t *p_src, uint8_t *p_dst, int p_pitch) {
	decode_colors(p_src, p_dst, p_pitch, true);
}

void bc2_decode_block(const uint8_t *p_src, uint8_t *p_dst, int p_pitch) {
	decode_colors(p_src + 8, p_dst, p_pitch, false);
	uint64_t alpha = read_u64(p_src);
	for (int y = 0; y < 4; y++) {
		uint8_t *row = p_dst + y * p_pitch;
		for (int x = 0; x < 4; x++) {
			row[x * 4 + 3] = uint8_t((alpha & 15) * 17);
			alpha >>= 4;
		}
	}
}

void bc3_decode_block(const uint8_t *p_src, uint8_t *p_dst, int p_pitch) {
	decode_colors(p_src + 8, p_dst, p_pitch, false);
	decode_channel(p_src, p_dst + 3, p_pitch, 4);
}

void bc4_decode_block(const uint8_t *p_src, uint8_t *p_dst, int p_pitch) {
	decode_channel(p_src, p_dst, p_pitch, 1);
}

void bc5_decode_block(const uint8_t *p_src, uint8_t *p_dst, int p_pitch) {
	decode_channel(p_src, p_dst, p_pitch, 2);
	decode_channel(p_src + 8, p_dst + 1, p_pitch, 2);
}

void bc7_decode_block(const uint8_t *p_src, uint8_t *p_dst, int p_pitch) {
	int mode = 0;
	while (mode < 8 && !(p_src[0] & (1 << mode))) {
		mode++;
	}
	if (mode == 8) {
		// The reserved mode decodes to transparent black.
		for (int y = 0; y < 4; y++) {
			memset(p_dst + y * p_pitch, 0, 16);
		}
		return;
	}
	const BC7Mode &m = bc7_modes[mode];
	BitReader bits(p_src);
	bits.read(mode + 1);
	const int partition = (int)bits.read(m.partition_bits);
	const uint32_t rotation = bits.read(m.rotation_bits);
	const uint32_t selector = bits.read(m.selector_bits);

	// endpoints[subset * 2 + end][channel]
	uint32_t endpoints[6][4] = {};
	const int count = m.subsets * 2;
	for (int c = 0; c < 3; c++) {
		for (int e = 0; e < count; e++) {
			endpoints[e][c] = bits.read(m.color_bits);
		}
	}
	for (int e = 0; e < count; e++) {
		endpoints[e][3] = m.alpha_bits ? bits.read(m.alpha_bits) : 255;
	}
	int color_bits = m.color_bits;
	int alpha_bits = m.alpha_bits;
	if (m.endpoint_pbits || m.shared_pbits) {
		uint32_t pbits[6];
		if (m.endpoint_pbits) {
			for (int e = 0; e < count; e++) {
				pbits[e] = bits.bit();
			}
		} else {
			for (int s = 0; s < m.subsets; s++) {
				pbits[s * 2] = pbits[s * 2 + 1] = bits.bit();
			}
		}
		for (int e = 0; e < count; e++) {
			for (int c = 0; c < (alpha_bits ? 4 : 3); c++) {
				endpoints[e][c] = (endpoints[e][c] << 1) | pbits[e];
			}
		}
		color_bits++;
		if (alpha_bits) {
			alpha_bits++;
		}
	}
	for (int e = 0; e < count; e++) {
		for (int c = 0; c < 4; c++) {
			const int n = c < 3 ? color_bits : alpha_bits;
			if (n == 0) {
				continue; // Alpha is already 255.
			}
			const uint32_t v = endpoints[e][c] << (8 - n);
			endpoints[e][c] = v | (v >> n);
		}
	}

	uint8_t index1[16];
	uint8_t index2[16] = {};
	for (int i = 0; i < 16; i++) {
		const int n = m.index_bits - (is_anchor(m.subsets, partition, i) ? 1 : 0);
		index1[i] = uint8_t(bits.read(n));
	}
	if (m.index2_bits) {
		for (int i = 0; i < 16; i++) {
			index2[i] = uint8_t(bits.read(m.index2_bits - (i == 0 ? 1 : 0)));
		}
	}

	const uint8_t *w1 = weights_for(m.index_bits);
	const uint8_t *w2 = m.index2_bits ? weights_for(m.index2_bits) : w1;
	for (int i = 0; i < 16; i++) {
		const int s = subset_of(m.subsets, partition, i);
		const uint32_t *e0 = endpoints[s * 2];
		const uint32_t *e1 = endpoints[s * 2 + 1];
		uint32_t color_weight = w1[index1[i]];
		uint32_t alpha_weight = color_weight;
		if (m.index2_bits) {
			// The selector bit swaps which index set drives colour and which alpha.
			color_weight = selector ? w2[index2[i]] : w1[index1[i]];
			alpha_weight = selector ? w1[index1[i]] : w2[index2[i]];
		}
		// Whole words, not bytes: byte stores read back as one word stall the pipeline.
		uint32_t px[4];
		for (int c = 0; c < 3; c++) {
			px[c] = bc7_interpolate(e0[c], e1[c], color_weight);
		}
		px[3] = bc7_interpolate(e0[3], e1[3], alpha_weight);
		if (rotation) {
			const uint32_t t = px[3];
			px[3] = px[rotation - 1];
			px[rotation - 1] = t;
		}
		const uint32_t word = px[0] | (px[1] << 8) | (px[2] << 16) | (px[3] << 24);
		memcpy(p_dst + (i >> 2) * p_pitch + (i & 3) * 4, &word, 4);
	}
}

/* BC6H */

namespace {

enum BC6Field : uint8_t {
	RW,
	GW,
	BW,
	RX,
	GX,
	BX,
	RY,
	GY,
	BY,
	RZ,
	GZ,
	BZ,
	BC6_FIELD_COUNT,
};

// One run of the mode's bit layout: the bits of a field from position `from` to `to`,
// the first stream bit going to `to`. A run with to < from lists the bits high to low
// in the stream; one with to > from lists them low to high (the reversed runs).
struct BC6Run {
	uint8_t field;
	uint8_t from;
	uint8_t to;
};

struct BC6Mode {
	uint8_t precision;
	uint8_t delta_bits[3];
	bool transformed;
	bool two_regions;
	uint8_t run_count;
	BC6Run runs[24];
};

BC6Mode make_bc6_mode(uint8_t p_precision, uint8_t p_dr, uint8_t p_dg, uint8_t p_db, bool p_transformed, bool p_two, std::initializer_list<BC6Run> p_runs) {
	BC6Mode m = {};
	m.precision = p_precision;
	m.delta_bits[0] = p_dr;
	m.delta_bits[1] = p_dg;
	m.delta_bits[2] = p_db;
	m.transformed = p_transformed;
	m.two_regions = p_two;
	for (const BC6Run &r : p_runs) {
		m.runs[m.run_count++] = r;
	}
	return m;
}

// Indexed by the mode code: the two-bit codes 0 and 1, or the five-bit codes whose low
// bits are 10 or 11. A zero precision marks a reserved code.
struct BC6Modes {
	BC6Mode by_code[32] = {};

	BC6Modes() {
		const BC6Mode m1 = make_bc6_mode(10, 5, 5, 5, true, true, { { GY, 4, 4 }, { BY, 4, 4 }, { BZ, 4, 4 }, { RW, 9, 0 }, { GW, 9, 0 }, { BW, 9, 0 }, { RX, 4, 0 }, { GZ, 4, 4 }, { GY, 3, 0 }, { GX, 4, 0 }, { BZ, 0, 0 }, { GZ, 3, 0 }, { BX, 4, 0 }, { BZ, 1, 1 }, { BY, 3, 0 }, { RY, 4, 0 }, { BZ, 2, 2 }, { RZ, 4, 0 }, { BZ, 3, 3 } });
		const BC6Mode m2 = make_bc6_mode(7, 6, 6, 6, true, true, { { GY, 5, 5 }, { GZ, 4, 4 }, { GZ, 5, 5 }, { RW, 6, 0 }, { BZ, 0, 0 }, { BZ, 1, 1 }, { BY, 4, 4 }, { GW, 6, 0 }, { BY, 5, 5 }, { BZ, 2, 2 }, { GY, 4, 4 }, { BW, 6, 0 }, { BZ, 3, 3 }, { BZ, 5, 5 }, { BZ, 4, 4 }, { RX, 5, 0 }, { GY, 3, 0 }, { GX, 5, 0 }, { GZ, 3, 0 }, { BX, 5, 0 }, { BY, 3, 0 }, { RY, 5, 0 }, { RZ, 5, 0 } });
		by_code[0x00] = m1;
		by_code[0x01] = m2;
		by_code[0x02] = make_bc6_mode(11, 5, 4, 4, true, true, { { RW, 9, 0 }, { GW, 9, 0 }, { BW, 9, 0 }, { RX, 4, 0 }, { RW, 10, 10 }, { GY, 3, 0 }, { GX, 3, 0 }, { GW, 10, 10 }, { BZ, 0, 0 }, { GZ, 3, 0 }, { BX, 3, 0 }, { BW, 10, 10 }, { BZ, 1, 1 }, { BY, 3, 0 }, { RY, 4, 0 }, { BZ, 2, 2 }, { RZ, 4, 0 }, { BZ, 3, 3 } });
		by_code[0x06] = make_bc6_mode(11, 4, 5, 4, true, true, { { RW, 9, 0 }, { GW, 9, 0 }, { BW, 9, 0 }, { RX, 3, 0 }, { RW, 10, 10 }, { GZ, 4, 4 }, { GY, 3, 0 }, { GX, 4, 0 }, { GW, 10, 10 }, { GZ, 3, 0 }, { BX, 3, 0 }, { BW, 10, 10 }, { BZ, 1, 1 }, { BY, 3, 0 }, { RY, 3, 0 }, { BZ, 0, 0 }, { BZ, 2, 2 }, { RZ, 3, 0 }, { GY, 4, 4 }, { BZ, 3, 3 } });
		by_code[0x0A] = make_bc6_mode(11, 4, 4, 5, true, true, { { RW, 9, 0 }, { GW, 9, 0 }, { BW, 9, 0 }, { RX, 3, 0 }, { RW, 10, 10 }, { BY, 4, 4 }, { GY, 3, 0 }, { GX, 3, 0 }, { GW, 10, 10 }, { BZ, 0, 0 }, { GZ, 3, 0 }, { BX, 4, 0 }, { BW, 10, 10 }, { BY, 3, 0 }, { RY, 3, 0 }, { BZ, 1, 1 }, { BZ, 2, 2 }, { RZ, 3, 0 }, { BZ, 4, 4 }, { BZ, 3, 3 } });
		by_code[0x0E] = make_bc6_mode(9, 5, 5, 5, true, true, { { RW, 8, 0 }, { BY, 4, 4 }, { GW, 8, 0 }, { GY, 4, 4 }, { BW, 8, 0 }, { BZ, 4, 4 }, { RX, 4, 0 }, { GZ, 4, 4 }, { GY, 3, 0 }, { GX, 4, 0 }, { BZ, 0, 0 }, { GZ, 3, 0 }, { BX, 4, 0 }, { BZ, 1, 1 }, { BY, 3, 0 }, { RY, 4, 0 }, { BZ, 2, 2 }, { RZ, 4, 0 }, { BZ, 3, 3 } });
		by_code[0x12] = make_bc6_mode(8, 6, 5, 5, true, true, { { RW, 7, 0 }, { GZ, 4, 4 }, { BY, 4, 4 }, { GW, 7, 0 }, { BZ, 2, 2 }, { GY, 4, 4 }, { BW, 7, 0 }, { BZ, 3, 3 }, { BZ, 4, 4 }, { RX, 5, 0 }, { GY, 3, 0 }, { GX, 4, 0 }, { BZ, 0, 0 }, { GZ, 3, 0 }, { BX, 4, 0 }, { BZ, 1, 1 }, { BY, 3, 0 }, { RY, 5, 0 }, { RZ, 5, 0 } });
		by_code[0x16] = make_bc6_mode(8, 5, 6, 5, true, true, { { RW, 7, 0 }, { BZ, 0, 0 }, { BY, 4, 4 }, { GW, 7, 0 }, { GY, 5, 5 }, { GY, 4, 4 }, { BW, 7, 0 }, { GZ, 5, 5 }, { BZ, 4, 4 }, { RX, 4, 0 }, { GZ, 4, 4 }, { GY, 3, 0 }, { GX, 5, 0 }, { GZ, 3, 0 }, { BX, 4, 0 }, { BZ, 1, 1 }, { BY, 3, 0 }, { RY, 4, 0 }, { BZ, 2, 2 }, { RZ, 4, 0 }, { BZ, 3, 3 } });
		by_code[0x1A] = make_bc6_mode(8, 5, 5, 6, true, true, { { RW, 7, 0 }, { BZ, 1, 1 }, { BY, 4, 4 }, { GW, 7, 0 }, { BY, 5, 5 }, { GY, 4, 4 }, { BW, 7, 0 }, { BZ, 5, 5 }, { BZ, 4, 4 }, { RX, 4, 0 }, { GZ, 4, 4 }, { GY, 3, 0 }, { GX, 4, 0 }, { BZ, 0, 0 }, { GZ, 3, 0 }, { BX, 5, 0 }, { BY, 3, 0 }, { RY, 4, 0 }, { BZ, 2, 2 }, { RZ, 4, 0 }, { BZ, 3, 3 } });
		by_code[0x1E] = make_bc6_mode(6, 6, 6, 6, false, true, { { RW, 5, 0 }, { GZ, 4, 4 }, { BZ, 0, 0 }, { BZ, 1, 1 }, { BY, 4, 4 }, { GW, 5, 0 }, { GY, 5, 5 }, { BY, 5, 5 }, { BZ, 2, 2 }, { GY, 4, 4 }, { BW, 5, 0 }, { GZ, 5, 5 }, { BZ, 3, 3 }, { BZ, 5, 5 }, { BZ, 4, 4 }, { RX, 5, 0 }, { GY, 3, 0 }, { GX, 5, 0 }, { GZ, 3, 0 }, { BX, 5, 0 }, { BY, 3, 0 }, { RY, 5, 0 }, { RZ, 5, 0 } });
		by_code[0x03] = make_bc6_mode(10, 10, 10, 10, false, false, { { RW, 9, 0 }, { GW, 9, 0 }, { BW, 9, 0 }, { RX, 9, 0 }, { GX, 9, 0 }, { BX, 9, 0 } });
		by_code[0x07] = make_bc6_mode(11, 9, 9, 9, true, false, { { RW, 9, 0 }, { GW, 9, 0 }, { BW, 9, 0 }, { RX, 8, 0 }, { RW, 10, 10 }, { GX, 8, 0 }, { GW, 10, 10 }, { BX, 8, 0 }, { BW, 10, 10 } });
		by_code[0x0B] = make_bc6_mode(12, 8, 8, 8, true, false, { { RW, 9, 0 }, { GW, 9, 0 }, { BW, 9, 0 }, { RX, 7, 0 }, { RW, 10, 11 }, { GX, 7, 0 }, { GW, 10, 11 }, { BX, 7, 0 }, { BW, 10, 11 } });
		by_code[0x0F] = make_bc6_mode(16, 4, 4, 4, true, false, { { RW, 9, 0 }, { GW, 9, 0 }, { BW, 9, 0 }, { RX, 3, 0 }, { RW, 10, 15 }, { GX, 3, 0 }, { GW, 10, 15 }, { BX, 3, 0 }, { BW, 10, 15 } });
	}
};

const BC6Modes bc6_modes;

inline int32_t sign_extend(uint32_t p_value, int p_bits) {
	const uint32_t sign = 1u << (p_bits - 1);
	return int32_t((p_value & (sign * 2 - 1)) ^ sign) - int32_t(sign);
}

int32_t bc6_unquantize(int32_t p_value, int p_bits, bool p_signed) {
	if (!p_signed) {
		if (p_bits >= 15 || p_value == 0) {
			return p_value;
		}
		if (p_value == (1 << p_bits) - 1) {
			return 0xFFFF;
		}
		return ((p_value << 16) + 0x8000) >> p_bits;
	}
	if (p_bits >= 16) {
		return p_value;
	}
	const bool negative = p_value < 0;
	int32_t v = negative ? -p_value : p_value;
	if (v != 0) {
		if (v >= (1 << (p_bits - 1)) - 1) {
			v = 0x7FFF;
		} else {
			v = ((v << 15) + 0x4000) >> (p_bits - 1);
		}
	}
	return negative ? -v : v;
}

uint16_t bc6_finish(int32_t p_value, bool p_signed) {
	if (!p_signed) {
		return uint16_t((p_value * 31) >> 6);
	}
	if (p_value < 0) {
		return uint16_t((((-p_value) * 31) >> 5) | 0x8000);
	}
	return uint16_t((p_value * 31) >> 5);
}

} // namespace

void bc6h_decode_block(const uint8_t *p_src, uint8_t *p_dst, int p_pitch, bool p_signed) {
	BitReader bits(p_src);
	uint32_t code = bits.read(2);
	if (code >= 2) {
		code |= bits.read(3) << 2;
	}
	const BC6Mode &m = bc6_modes.by_code[code];
	if (m.precision == 0) {
		// Reserved modes decode to black.
		for (int y = 0; y < 4; y++) {
			memset(p_dst + y * p_pitch, 0, 4 * 6);
		}
		return;
	}
	uint32_t fields[BC6_FIELD_COUNT] = {};
	for (int r = 0; r < m.run_count; r++) {
		const BC6Run &run = m.runs[r];
		const int step = run.to <= run.from ? 1 : -1;
		int pos = run.to;
		while (true) {
			fields[run.field] |= bits.bit() << pos;
			if (pos == run.from) {
				break;
			}
			pos += step;
		}
	}
	const int regions = m.two_regions ? 2 : 1;
	const int partition = regions == 2 ? (int)bits.read(5) : 0;

	// endpoints[region * 2 + end][channel]
	int32_t endpoints[4][3];
	const int precision = m.precision;
	const uint32_t mask = (1u << precision) - 1;
	for (int c = 0; c < 3; c++) {
		const uint32_t base = fields[RW + c];
		endpoints[0][c] = p_signed ? sign_extend(base, precision) : int32_t(base & mask);
		const uint32_t others[3] = { fields[RX + c], fields[RY + c], fields[RZ + c] };
		for (int e = 1; e < regions * 2; e++) {
			int32_t v;
			if (m.transformed) {
				const uint32_t sum = (base + uint32_t(sign_extend(others[e - 1], m.delta_bits[c]))) & mask;
				v = p_signed ? sign_extend(sum, precision) : int32_t(sum);
			} else {
				v = p_signed ? sign_extend(others[e - 1], precision) : int32_t(others[e - 1] & mask);
			}
			endpoints[e][c] = v;
		}
	}
	for (int e = 0; e < regions * 2; e++) {
		for (int c = 0; c < 3; c++) {
			endpoints[e][c] = bc6_unquantize(endpoints[e][c], precision, p_signed);
		}
	}

	const int index_bits = regions == 2 ? 3 : 4;
	const uint8_t *weights = weights_for(index_bits);
	for (int i = 0; i < 16; i++) {
		const int n = index_bits - (is_anchor(regions, partition, i) ? 1 : 0);
		const uint32_t weight = weights[bits.read(n)];
		const int s = subset_of(regions, partition, i);
		uint16_t px[3];
		for (int c = 0; c < 3; c++) {
			const int32_t v = (int32_t(64 - weight) * endpoints[s * 2][c] + int32_t(weight) * endpoints[s * 2 + 1][c] + 32) >> 6;
			px[c] = bc6_finish(v, p_signed);
		}
		memcpy(p_dst + (i >> 2) * p_pitch + (i & 3) * 6, px, 6);
	}
}
