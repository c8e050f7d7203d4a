#pragma once

#include "core/error/error_list.h"
#include "core/string/ustring.h"
#include "core/typedefs.h"

// Message digests of byte buffers, computed by the bundled TLS library.
// Also the engine's thin layer over that library: hash streams, base64, the raw AES
// cipher and a generator seeded from the OS. No global state: every object belongs to
// its caller; library states come from the engine allocator.
class CryptoCore {
public:
	// Incremental digests: start, any number of update (any length, zero included), finish.
	class MD5Stream {
		void *ctx = nullptr;

	public:
		MD5Stream();
		~MD5Stream();
		MD5Stream(const MD5Stream &) = delete;
		MD5Stream &operator=(const MD5Stream &) = delete;

		Error start();
		Error update(const uint8_t *p_src, size_t p_len);
		Error finish(unsigned char r_hash[16]);
	};

	class SHA1Stream {
		void *ctx = nullptr;

	public:
		SHA1Stream();
		~SHA1Stream();
		SHA1Stream(const SHA1Stream &) = delete;
		SHA1Stream &operator=(const SHA1Stream &) = delete;

		Error start();
		Error update(const uint8_t *p_src, size_t p_len);
		Error finish(unsigned char r_hash[20]);
	};

	// Always SHA-256, never SHA-224.
	class SHA256Stream {
		void *ctx = nullptr;

	public:
		SHA256Stream();
		~SHA256Stream();
		SHA256Stream(const SHA256Stream &) = delete;
		SHA256Stream &operator=(const SHA256Stream &) = delete;

		Error start();
		Error update(const uint8_t *p_src, size_t p_len);
		Error finish(unsigned char r_hash[32]);
	};

	// Raw AES on 16-byte blocks. ECB and CBC decryption need set_decryption_key; CFB uses
	// the encryption schedule both ways, so CFB readers set the encryption key too.
	class AESCipher {
		void *ctx = nullptr;

	public:
		AESCipher();
		~AESCipher();
		AESCipher(const AESCipher &) = delete;
		AESCipher &operator=(const AESCipher &) = delete;

		// 128, 192 or 256 bits; any other size is FAILED. Replaces the previous schedule.
		Error set_encryption_key(const uint8_t *p_key, int p_bits);
		Error set_decryption_key(const uint8_t *p_key, int p_bits);
		Error ecb_encrypt(const uint8_t p_src[16], uint8_t r_dst[16]);
		Error ecb_decrypt(const uint8_t p_src[16], uint8_t r_dst[16]);
		// p_length must be a multiple of 16 (the IV is then left untouched on failure).
		// r_iv holds the chaining value for the next call on return.
		Error cbc_encrypt(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst);
		Error cbc_decrypt(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst);
		// CFB-128 over any length; every call restarts at offset 0 of the IV block, so
		// streamed data must be passed as one buffer.
		Error cfb_encrypt(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst);
		Error cfb_decrypt(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst);
	};

	// A CTR-DRBG generator fed by the library's platform source and the OS entropy.
	// Seed with init once, right after construction, before sharing it between threads.
	class SecureRandom {
		void *entropy_pool = nullptr;
		void *ctx = nullptr;
		// The library would draw from an unseeded generator as if it were seeded.
		bool seeded = false;

	public:
		// The engine's entropy source for the accumulator: OS entropy, or the library's
		// failed-source status.
		static int _entropy_poll(void *p_data, unsigned char *r_buffer, size_t p_len, size_t *r_len);

		SecureRandom();
		~SecureRandom();
		SecureRandom(const SecureRandom &) = delete;
		SecureRandom &operator=(const SecureRandom &) = delete;

		Error init();
		// At most 1,024 bytes per request.
		Error get_random_bytes(uint8_t *r_buffer, size_t p_bytes);
	};

	// Standard alphabet with "=" padding and no line breaks. The destination also needs
	// room for a terminating zero.
	static Error b64_encode(uint8_t *r_dst, size_t p_dst_len, size_t *r_len, const uint8_t *p_src, size_t p_src_len);
	// FAILED for characters outside the alphabet, bad padding or a destination too small.
	static Error b64_decode(uint8_t *r_dst, size_t p_dst_len, size_t *r_len, const uint8_t *p_src, size_t p_src_len);
	// Empty on failure.
	static String b64_encode_to_string(const uint8_t *p_src, size_t p_src_len);

	// Each writes the digest (16, 20 or 32 bytes) to r_hash and returns OK, or FAILED when the computation fails
	// or a null buffer is given with a non-zero length.
	static Error md5(const uint8_t *p_src, int p_src_len, unsigned char r_hash[16]);
	static Error sha1(const uint8_t *p_src, int p_src_len, unsigned char r_hash[20]);
	static Error sha256(const uint8_t *p_src, int p_src_len, unsigned char r_hash[32]);
};
