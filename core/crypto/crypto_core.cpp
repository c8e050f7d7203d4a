#include "core/crypto/crypto_core.h"

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/templates/vector.h"

#include <mbedtls/aes.h>
#include <mbedtls/base64.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/md5.h>
#include <mbedtls/sha1.h>
#include <mbedtls/sha256.h>

#include <cstdio>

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

// Hash streams.

CryptoCore::MD5Stream::MD5Stream() {
	ctx = memalloc(sizeof(mbedtls_md5_context));
	if (ctx) {
		mbedtls_md5_init((mbedtls_md5_context *)ctx);
	}
}

CryptoCore::MD5Stream::~MD5Stream() {
	if (ctx) {
		mbedtls_md5_free((mbedtls_md5_context *)ctx);
		memfree(ctx);
	}
}

Error CryptoCore::MD5Stream::start() {
	if (!ctx) {
		return FAILED;
	}
	return mbedtls_md5_starts_ret((mbedtls_md5_context *)ctx) ? FAILED : OK;
}

Error CryptoCore::MD5Stream::update(const uint8_t *p_src, size_t p_len) {
	if (!ctx || (p_src == nullptr && p_len > 0)) {
		return FAILED;
	}
	return mbedtls_md5_update_ret((mbedtls_md5_context *)ctx, p_src, p_len) ? FAILED : OK;
}

Error CryptoCore::MD5Stream::finish(unsigned char r_hash[16]) {
	if (!ctx || !r_hash) {
		return FAILED;
	}
	return mbedtls_md5_finish_ret((mbedtls_md5_context *)ctx, r_hash) ? FAILED : OK;
}

CryptoCore::SHA1Stream::SHA1Stream() {
	ctx = memalloc(sizeof(mbedtls_sha1_context));
	if (ctx) {
		mbedtls_sha1_init((mbedtls_sha1_context *)ctx);
	}
}

CryptoCore::SHA1Stream::~SHA1Stream() {
	if (ctx) {
		mbedtls_sha1_free((mbedtls_sha1_context *)ctx);
		memfree(ctx);
	}
}

Error CryptoCore::SHA1Stream::start() {
	if (!ctx) {
		return FAILED;
	}
	return mbedtls_sha1_starts_ret((mbedtls_sha1_context *)ctx) ? FAILED : OK;
}

Error CryptoCore::SHA1Stream::update(const uint8_t *p_src, size_t p_len) {
	if (!ctx || (p_src == nullptr && p_len > 0)) {
		return FAILED;
	}
	return mbedtls_sha1_update_ret((mbedtls_sha1_context *)ctx, p_src, p_len) ? FAILED : OK;
}

Error CryptoCore::SHA1Stream::finish(unsigned char r_hash[20]) {
	if (!ctx || !r_hash) {
		return FAILED;
	}
	return mbedtls_sha1_finish_ret((mbedtls_sha1_context *)ctx, r_hash) ? FAILED : OK;
}

CryptoCore::SHA256Stream::SHA256Stream() {
	ctx = memalloc(sizeof(mbedtls_sha256_context));
	if (ctx) {
		mbedtls_sha256_init((mbedtls_sha256_context *)ctx);
	}
}

CryptoCore::SHA256Stream::~SHA256Stream() {
	if (ctx) {
		mbedtls_sha256_free((mbedtls_sha256_context *)ctx);
		memfree(ctx);
	}
}

Error CryptoCore::SHA256Stream::start() {
	if (!ctx) {
		return FAILED;
	}
	// 0 selects SHA-256 rather than SHA-224.
	return mbedtls_sha256_starts_ret((mbedtls_sha256_context *)ctx, 0) ? FAILED : OK;
}

Error CryptoCore::SHA256Stream::update(const uint8_t *p_src, size_t p_len) {
	if (!ctx || (p_src == nullptr && p_len > 0)) {
		return FAILED;
	}
	return mbedtls_sha256_update_ret((mbedtls_sha256_context *)ctx, p_src, p_len) ? FAILED : OK;
}

Error CryptoCore::SHA256Stream::finish(unsigned char r_hash[32]) {
	if (!ctx || !r_hash) {
		return FAILED;
	}
	return mbedtls_sha256_finish_ret((mbedtls_sha256_context *)ctx, r_hash) ? FAILED : OK;
}

// AES.

CryptoCore::AESCipher::AESCipher() {
	ctx = memalloc(sizeof(mbedtls_aes_context));
	if (ctx) {
		mbedtls_aes_init((mbedtls_aes_context *)ctx);
	}
}

CryptoCore::AESCipher::~AESCipher() {
	if (ctx) {
		mbedtls_aes_free((mbedtls_aes_context *)ctx);
		memfree(ctx);
	}
}

Error CryptoCore::AESCipher::set_encryption_key(const uint8_t *p_key, int p_bits) {
	if (!ctx || !p_key || p_bits <= 0) {
		return FAILED;
	}
	return mbedtls_aes_setkey_enc((mbedtls_aes_context *)ctx, p_key, (unsigned int)p_bits) ? FAILED : OK;
}

Error CryptoCore::AESCipher::set_decryption_key(const uint8_t *p_key, int p_bits) {
	if (!ctx || !p_key || p_bits <= 0) {
		return FAILED;
	}
	return mbedtls_aes_setkey_dec((mbedtls_aes_context *)ctx, p_key, (unsigned int)p_bits) ? FAILED : OK;
}

Error CryptoCore::AESCipher::ecb_encrypt(const uint8_t p_src[16], uint8_t r_dst[16]) {
	if (!ctx || !p_src || !r_dst) {
		return FAILED;
	}
	return mbedtls_aes_crypt_ecb((mbedtls_aes_context *)ctx, MBEDTLS_AES_ENCRYPT, p_src, r_dst) ? FAILED : OK;
}

Error CryptoCore::AESCipher::ecb_decrypt(const uint8_t p_src[16], uint8_t r_dst[16]) {
	if (!ctx || !p_src || !r_dst) {
		return FAILED;
	}
	return mbedtls_aes_crypt_ecb((mbedtls_aes_context *)ctx, MBEDTLS_AES_DECRYPT, p_src, r_dst) ? FAILED : OK;
}

// Null buffers with a non-zero length would crash inside the library.
static bool _aes_buffers_valid(void *p_ctx, size_t p_length, const uint8_t *p_iv, const uint8_t *p_src, const uint8_t *p_dst) {
	return p_ctx && p_iv && (p_length == 0 || (p_src && p_dst));
}

Error CryptoCore::AESCipher::cbc_encrypt(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
	if (!_aes_buffers_valid(ctx, p_length, r_iv, p_src, r_dst)) {
		return FAILED;
	}
	return mbedtls_aes_crypt_cbc((mbedtls_aes_context *)ctx, MBEDTLS_AES_ENCRYPT, p_length, r_iv, p_src, r_dst) ? FAILED : OK;
}

Error CryptoCore::AESCipher::cbc_decrypt(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
	if (!_aes_buffers_valid(ctx, p_length, r_iv, p_src, r_dst)) {
		return FAILED;
	}
	return mbedtls_aes_crypt_cbc((mbedtls_aes_context *)ctx, MBEDTLS_AES_DECRYPT, p_length, r_iv, p_src, r_dst) ? FAILED : OK;
}

Error CryptoCore::AESCipher::cfb_encrypt(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
	if (!_aes_buffers_valid(ctx, p_length, r_iv, p_src, r_dst)) {
		return FAILED;
	}
	size_t iv_off = 0;
	return mbedtls_aes_crypt_cfb128((mbedtls_aes_context *)ctx, MBEDTLS_AES_ENCRYPT, p_length, &iv_off, r_iv, p_src, r_dst) ? FAILED : OK;
}

Error CryptoCore::AESCipher::cfb_decrypt(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
	if (!_aes_buffers_valid(ctx, p_length, r_iv, p_src, r_dst)) {
		return FAILED;
	}
	size_t iv_off = 0;
	return mbedtls_aes_crypt_cfb128((mbedtls_aes_context *)ctx, MBEDTLS_AES_DECRYPT, p_length, &iv_off, r_iv, p_src, r_dst) ? FAILED : OK;
}

// Random generator.

CryptoCore::SecureRandom::SecureRandom() {
	entropy_pool = memalloc(sizeof(mbedtls_entropy_context));
	ctx = memalloc(sizeof(mbedtls_ctr_drbg_context));
	if (!entropy_pool || !ctx) {
		// Without both the generator cannot work: keep neither.
		if (entropy_pool) {
			memfree(entropy_pool);
			entropy_pool = nullptr;
		}
		if (ctx) {
			memfree(ctx);
			ctx = nullptr;
		}
		return;
	}
	// Initialising the accumulator registers the library's own platform source.
	mbedtls_entropy_init((mbedtls_entropy_context *)entropy_pool);
	mbedtls_entropy_add_source((mbedtls_entropy_context *)entropy_pool, &_entropy_poll, nullptr, 256, MBEDTLS_ENTROPY_SOURCE_STRONG);
	mbedtls_ctr_drbg_init((mbedtls_ctr_drbg_context *)ctx);
}

CryptoCore::SecureRandom::~SecureRandom() {
	if (ctx) {
		mbedtls_ctr_drbg_free((mbedtls_ctr_drbg_context *)ctx);
		memfree(ctx);
	}
	if (entropy_pool) {
		mbedtls_entropy_free((mbedtls_entropy_context *)entropy_pool);
		memfree(entropy_pool);
	}
}

int CryptoCore::SecureRandom::_entropy_poll(void * /*p_data*/, unsigned char *r_buffer, size_t p_len, size_t *r_len) {
	*r_len = 0;
	OS *os = OS::get_singleton();
	ERR_FAIL_NULL_V(os, MBEDTLS_ERR_ENTROPY_SOURCE_FAILED);
	const int count = p_len > size_t(INT32_MAX) ? INT32_MAX : int(p_len);
	const Error err = os->get_entropy(r_buffer, count);
	ERR_FAIL_COND_V(err, MBEDTLS_ERR_ENTROPY_SOURCE_FAILED);
	*r_len = size_t(count);
	return 0;
}

Error CryptoCore::SecureRandom::init() {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	const int ret = mbedtls_ctr_drbg_seed((mbedtls_ctr_drbg_context *)ctx, mbedtls_entropy_func, entropy_pool, nullptr, 0);
	if (ret) {
		char message[96];
		snprintf(message, sizeof(message), " failed\n  ! mbedtls_ctr_drbg_seed returned an error %d.", ret);
		ERR_FAIL_COND_V_MSG(ret, FAILED, message);
	}
	seeded = true;
	return OK;
}

Error CryptoCore::SecureRandom::get_random_bytes(uint8_t *r_buffer, size_t p_bytes) {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	// After a failed seed the library still answers, from a fixed key.
	ERR_FAIL_COND_V_MSG(!seeded, ERR_UNCONFIGURED, "The random generator is not seeded: init() failed or was not called.");
	ERR_FAIL_COND_V(r_buffer == nullptr && p_bytes > 0, FAILED);
	// Fails for more than the library's 1,024 bytes per request, and before a successful seed.
	const int ret = mbedtls_ctr_drbg_random(ctx, r_buffer, p_bytes);
	if (ret) {
		char message[96];
		snprintf(message, sizeof(message), " failed\n  ! mbedtls_ctr_drbg_random returned an error %d.", ret);
		ERR_FAIL_COND_V_MSG(ret, FAILED, message);
	}
	return OK;
}

// Base64.

Error CryptoCore::b64_encode(uint8_t *r_dst, size_t p_dst_len, size_t *r_len, const uint8_t *p_src, size_t p_src_len) {
	if (!r_len || (p_src == nullptr && p_src_len > 0)) {
		return FAILED;
	}
	return mbedtls_base64_encode(r_dst, p_dst_len, r_len, p_src, p_src_len) ? FAILED : OK;
}

Error CryptoCore::b64_decode(uint8_t *r_dst, size_t p_dst_len, size_t *r_len, const uint8_t *p_src, size_t p_src_len) {
	if (!r_len || (p_src == nullptr && p_src_len > 0)) {
		return FAILED;
	}
	return mbedtls_base64_decode(r_dst, p_dst_len, r_len, p_src, p_src_len) ? FAILED : OK;
}

String CryptoCore::b64_encode_to_string(const uint8_t *p_src, size_t p_src_len) {
	// The encoded size plus the terminator (4 bytes more when the length divides by 3).
	if (uint64_t(p_src_len) / 3 > (uint64_t(INT64_MAX) - 5) / 4) {
		return String();
	}
	const uint64_t size = (uint64_t(p_src_len) / 3) * 4 + 5;
	Vector<uint8_t> buffer;
	if (buffer.resize(int64_t(size)) != OK) {
		return String();
	}
	uint8_t *w = buffer.ptrw();
	size_t len = 0;
	if (b64_encode(w, size_t(size), &len, p_src, p_src_len) != OK) {
		return String();
	}
	w[len] = 0;
	String text;
	text.append_latin1((const char *)w);
	return text;
}
