#pragma once

#include <cstdint>

// The FastLZ block format (levels 1 and 2), kept in one place so that every user of the
// format (the compression front end, byte-array compression) shares the same coder.
//
// Stream layout: a sequence of instructions; the three high bits of the very first byte
// carry the level minus one (that first instruction is always a literal run).
//   literal run:   000LLLLL, then L + 1 bytes (1 to 32)
//   level 1 match: LLLOOOOO [extra length if LLL = 7] offset-low; copies L + 2 (+ extra)
//                  bytes from distance (OOOOO << 8 | offset-low) + 1, at most 8,192 back
//   level 2 match: as level 1, but the extra length is a run of bytes ended by one below
//                  255, and a near offset of 8,191 is an escape for a further 16-bit
//                  big-endian offset that reaches 8,191 + 65,535 + 1 bytes back

// The largest output the compressors can produce for an input of p_length bytes
// (input + 6%, at least 66 bytes, as the format's own documentation guarantees).
int64_t fastlz_bound(int64_t p_length);

// Compresses p_length bytes at p_level 1 or 2 into p_output, which must hold at least
// fastlz_bound(p_length) bytes. Returns the compressed size; 0 for an empty input and
// for a bad level or length.
int fastlz_compress_level(int p_level, const void *p_input, int p_length, void *p_output);

// Level 1 for inputs shorter than 65,536 bytes (faster), level 2 above (denser).
int fastlz_compress(const void *p_input, int p_length, void *p_output);

// Decompresses a stream of either level into at most p_maxout bytes. Returns the
// decompressed size, or 0 when the stream is damaged, truncated, refers before the start
// of the output or does not fit in p_maxout. Never reads or writes outside the buffers.
int fastlz_decompress(const void *p_input, int p_length, void *p_output, int p_maxout);
