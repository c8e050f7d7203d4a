#include "core/io/fastlz.h"

#include <cstring>

static constexpr uint32_t HASH_LOG = 14;
static constexpr uint32_t HASH_SIZE = 1u << HASH_LOG;
static constexpr uint32_t MAX_COPY = 32; // Longest literal run of one instruction.
static constexpr uint32_t MAX_LEN = 264; // Longest level 1 match (256 + 8).
static constexpr uint32_t MAX_L1_DISTANCE = 8192;
static constexpr uint32_t MAX_L2_DISTANCE = 8191;
static constexpr uint32_t MAX_FAR_DISTANCE = 65535 + MAX_L2_DISTANCE - 1;

static inline uint32_t read_u24(const uint8_t *p_ptr) {
	return uint32_t(p_ptr[0]) | (uint32_t(p_ptr[1]) << 8) | (uint32_t(p_ptr[2]) << 16);
}

static inline uint32_t hash_u24(uint32_t p_value) {
	return ((p_value * 2654435769u) >> (32 - HASH_LOG)) & (HASH_SIZE - 1);
}

static uint8_t *emit_literals(size_t p_count, const uint8_t *p_src, uint8_t *p_op) {
	while (p_count >= MAX_COPY) {
		*p_op++ = MAX_COPY - 1;
		memcpy(p_op, p_src, MAX_COPY);
		p_src += MAX_COPY;
		p_op += MAX_COPY;
		p_count -= MAX_COPY;
	}
	if (p_count > 0) {
		*p_op++ = uint8_t(p_count - 1);
		memcpy(p_op, p_src, p_count);
		p_op += p_count;
	}
	return p_op;
}

// p_len is the match length minus 2; p_distance counts from 1.
static uint8_t *emit_match_level1(size_t p_len, uint32_t p_distance, uint8_t *p_op) {
	const uint32_t d = p_distance - 1;
	// One instruction copies at most MAX_LEN - 2 bytes; longer matches are split.
	while (p_len > MAX_LEN - 2) {
		*p_op++ = uint8_t((7 << 5) + (d >> 8));
		*p_op++ = uint8_t(MAX_LEN - 2 - 7 - 2);
		*p_op++ = uint8_t(d & 255);
		p_len -= MAX_LEN - 2;
	}
	if (p_len < 7) {
		*p_op++ = uint8_t((p_len << 5) + (d >> 8));
		*p_op++ = uint8_t(d & 255);
	} else {
		*p_op++ = uint8_t((7 << 5) + (d >> 8));
		*p_op++ = uint8_t(p_len - 7);
		*p_op++ = uint8_t(d & 255);
	}
	return p_op;
}

static uint8_t *emit_match_level2(size_t p_len, uint32_t p_distance, uint8_t *p_op) {
	uint32_t d = p_distance - 1;
	const bool far = d >= MAX_L2_DISTANCE;
	if (far) {
		d -= MAX_L2_DISTANCE;
	}
	const uint32_t near_offset = far ? 31 : (d >> 8);
	if (p_len < 7) {
		*p_op++ = uint8_t((p_len << 5) + near_offset);
	} else {
		*p_op++ = uint8_t((7 << 5) + near_offset);
		for (p_len -= 7; p_len >= 255; p_len -= 255) {
			*p_op++ = 255;
		}
		*p_op++ = uint8_t(p_len);
	}
	if (far) {
		*p_op++ = 255;
		*p_op++ = uint8_t(d >> 8);
		*p_op++ = uint8_t(d & 255);
	} else {
		*p_op++ = uint8_t(d & 255);
	}
	return p_op;
}

int64_t fastlz_bound(int64_t p_length) {
	if (p_length < 0) {
		return 0;
	}
	const int64_t bound = p_length + p_length * 6 / 100;
	return bound < 66 ? 66 : bound;
}

int fastlz_compress_level(int p_level, const void *p_input, int p_length, void *p_output) {
	if ((p_level != 1 && p_level != 2) || p_length <= 0 || p_input == nullptr || p_output == nullptr) {
		return 0;
	}
	const uint8_t *in = static_cast<const uint8_t *>(p_input);
	uint8_t *const out_start = static_cast<uint8_t *>(p_output);
	uint8_t *op = out_start;
	const size_t length = size_t(p_length);

	size_t anchor = 0;
	if (length >= 13) {
		// Matches stop 4 bytes before the end and searches 13 before it, so the hash
		// reads after a match stay inside the input.
		const size_t ip_bound = length - 4;
		const size_t ip_limit = length - 13;
		const uint32_t max_distance = p_level == 1 ? MAX_L1_DISTANCE : MAX_FAR_DISTANCE;
		static thread_local uint32_t htab[HASH_SIZE];
		memset(htab, 0, sizeof(htab));

		size_t ip = 2; // The stream must start with a literal run: it carries the level.
		while (ip < ip_limit) {
			size_t ref = 0;
			bool found = false;
			for (; ip < ip_limit; ip++) {
				const uint32_t seq = read_u24(in + ip);
				const uint32_t h = hash_u24(seq);
				ref = htab[h];
				htab[h] = uint32_t(ip);
				const size_t distance = ip - ref;
				if (distance == 0 || distance >= max_distance || read_u24(in + ref) != seq) {
					continue;
				}
				// A far reference costs two more bytes: only worth it for 5 or more.
				if (p_level == 2 && distance >= MAX_L2_DISTANCE && (in[ref + 3] != in[ip + 3] || in[ref + 4] != in[ip + 4])) {
					continue;
				}
				found = true;
				break;
			}
			if (!found) {
				break;
			}

			size_t end = ip + 3;
			while (end < ip_bound && in[ref + (end - ip)] == in[end]) {
				end++;
			}
			if (ip > anchor) {
				op = emit_literals(ip - anchor, in + anchor, op);
			}
			const uint32_t distance = uint32_t(ip - ref);
			op = p_level == 1 ? emit_match_level1(end - ip - 2, distance, op) : emit_match_level2(end - ip - 2, distance, op);

			// Remember the last two positions of the match for later searches.
			htab[hash_u24(read_u24(in + end - 2))] = uint32_t(end - 2);
			htab[hash_u24(read_u24(in + end - 1))] = uint32_t(end - 1);
			ip = end;
			anchor = end;
		}
	}
	op = emit_literals(length - anchor, in + anchor, op);

	if (p_level == 2) {
		*out_start |= (1 << 5);
	}
	return int(op - out_start);
}

int fastlz_compress(const void *p_input, int p_length, void *p_output) {
	return fastlz_compress_level(p_length < 65536 ? 1 : 2, p_input, p_length, p_output);
}

int fastlz_decompress(const void *p_input, int p_length, void *p_output, int p_maxout) {
	if (p_length <= 0 || p_maxout < 0 || p_input == nullptr || (p_output == nullptr && p_maxout > 0)) {
		return 0;
	}
	const uint8_t *in = static_cast<const uint8_t *>(p_input);
	uint8_t *out = static_cast<uint8_t *>(p_output);
	const size_t length = size_t(p_length);
	const size_t maxout = size_t(p_maxout);

	const int level = (in[0] >> 5) + 1;
	if (level != 1 && level != 2) {
		return 0;
	}

	size_t ip = 0;
	size_t op = 0;
	uint32_t ctrl = in[ip++] & 31;
	for (;;) {
		if (ctrl >= 32) {
			// 64 bits: a level 2 length is a sum of any number of bytes.
			uint64_t len = (ctrl >> 5) - 1;
			const uint32_t ofs = (ctrl & 31) << 8;
			if (len == 6) {
				if (level == 1) {
					if (ip >= length) {
						return 0;
					}
					len += in[ip++];
				} else {
					uint8_t code;
					do {
						if (ip >= length) {
							return 0;
						}
						code = in[ip++];
						len += code;
					} while (code == 255);
				}
			}
			if (ip >= length) {
				return 0;
			}
			const uint8_t code = in[ip++];
			len += 3;
			size_t distance = size_t(ofs) + code + 1;
			if (level == 2 && code == 255 && ofs == (31 << 8)) {
				if (length - ip < 2) {
					return 0;
				}
				distance = ((size_t(in[ip]) << 8) | in[ip + 1]) + MAX_L2_DISTANCE + 1;
				ip += 2;
			}
			if (distance > op || len > maxout - op) {
				return 0;
			}
			const uint8_t *ref = out + op - distance;
			uint8_t *dst = out + op;
			if (distance >= len) {
				memcpy(dst, ref, len);
			} else {
				// Overlapping copy: repeats the last `distance` bytes.
				for (uint64_t i = 0; i < len; i++) {
					dst[i] = ref[i];
				}
			}
			op += len;
		} else {
			const size_t run = size_t(ctrl) + 1;
			if (run > length - ip || run > maxout - op) {
				return 0;
			}
			memcpy(out + op, in + ip, run);
			ip += run;
			op += run;
		}
		if (ip >= length) {
			break;
		}
		ctrl = in[ip++];
	}
	return int(op);
}
