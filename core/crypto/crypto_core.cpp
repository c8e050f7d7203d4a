#include "core/crypto/crypto_core.h"

#include "core/error/error_macros.h"

#include <mbedtls/md5.h>
#include <mbedtls/sha1.h>
#include <mbedtls/sha256.h>

Error CryptoCore::md5(const uint8_t *p_src, int p_src_len, unsigned char r_hash[16]) {
	ERR_FAIL_NULL_V(r_hash, FAILED);
	ERR_FAIL_COND_V(p_src_len < 0, FAILED);
	ERR_FAIL_COND_V(p_src == nullptr && p_src_len > 0, FAILED);
	int ret = mbedtls_md5_ret(p_src, (size_t)p_src_len, r_hash);
	return ret ? FAILED : OK;
}

Error CryptoCore::sha1(const uint8_t *p_src, int p_src_len, unsigned char r_hash[20]) {
	ERR_FAIL_NULL_V(r_hash, FAILED);
	ERR_FAIL_COND_V(p_src_len < 0, FAILED);
	ERR_FAIL_COND_V(p_src == nullptr && p_src_len > 0, FAILED);
	int ret = mbedtls_sha1_ret(p_src, (size_t)p_src_len, r_hash);
	return ret ? FAILED : OK;
}

Error CryptoCore::sha256(const uint8_t *p_src, int p_src_len, unsigned char r_hash[32]) {
	ERR_FAIL_NULL_V(r_hash, FAILED);
	ERR_FAIL_COND_V(p_src_len < 0, FAILED);
	ERR_FAIL_COND_V(p_src == nullptr && p_src_len > 0, FAILED);
	// The last argument selects SHA-256 rather than SHA-224.
	int ret = mbedtls_sha256_ret(p_src, (size_t)p_src_len, r_hash, 0);
	return ret ? FAILED : OK;
}
