#pragma once

#include "core/error/error_list.h"
#include "core/typedefs.h"

// Message digests of byte buffers, computed by the bundled TLS library.
class CryptoCore {
public:
	// Each writes the digest (16, 20 or 32 bytes) to r_hash and returns OK, or FAILED when the computation fails
	// or a null buffer is given with a non-zero length.
	static Error md5(const uint8_t *p_src, int p_src_len, unsigned char r_hash[16]);
	static Error sha1(const uint8_t *p_src, int p_src_len, unsigned char r_hash[20]);
	static Error sha256(const uint8_t *p_src, int p_src_len, unsigned char r_hash[32]);
};
