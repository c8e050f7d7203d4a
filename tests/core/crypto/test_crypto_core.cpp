#include "core/crypto/crypto_core.h"
#include "test_error_capture.h"
#include "tests/core/os/test_os_double.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

Bytes from_hex(const std::string &p_hex) {
	Bytes out;
	for (size_t i = 0; i + 1 < p_hex.size(); i += 2) {
		out.push_back(uint8_t(std::stoi(p_hex.substr(i, 2), nullptr, 16)));
	}
	return out;
}

std::string to_hex(const uint8_t *p_data, size_t p_len) {
	static const char *digits = "0123456789abcdef";
	std::string out;
	for (size_t i = 0; i < p_len; i++) {
		out += digits[p_data[i] >> 4];
		out += digits[p_data[i] & 15];
	}
	return out;
}

const uint8_t *bytes_of(const char *p_text) {
	return reinterpret_cast<const uint8_t *>(p_text);
}

// Runs one digest through a stream, fed in pieces of p_piece bytes.
template <typename S, size_t N>
std::string stream_digest(S &p_stream, const std::string &p_text, size_t p_piece) {
	uint8_t hash[N];
	EXPECT_EQ(p_stream.start(), OK);
	for (size_t i = 0; i < p_text.size(); i += p_piece) {
		EXPECT_EQ(p_stream.update(bytes_of(p_text.c_str()) + i, std::min(p_piece, p_text.size() - i)), OK);
		EXPECT_EQ(p_stream.update(nullptr, 0), OK); // Zero bytes change nothing.
	}
	EXPECT_EQ(p_stream.finish(hash), OK);
	return to_hex(hash, N);
}

} // namespace

TEST(CryptoCoreHash, StreamsMatchKnownDigestsInAnyPieces) {
	const std::string million_a(1000000, 'a');
	const struct {
		std::string text;
		const char *md5;
		const char *sha1;
		const char *sha256;
	} cases[] = {
		{ "", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
		{ "abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
		{ "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215ef0796a20bcaaae116d3876c664a", "84983e441c3bd26ebaae4aa1f95129e5e54670f1", "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
		{ million_a, "7707d6ae4e027c70eea2a935c2296f21", "34aa973cd4c4daa4f61eeb2bdbad27316534016f", "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0" },
	};
	CryptoCore::MD5Stream md5;
	CryptoCore::SHA1Stream sha1;
	CryptoCore::SHA256Stream sha256;
	// The same objects serve every digest: start begins afresh.
	for (const auto &c : cases) {
		for (size_t piece : { size_t(1), size_t(7), size_t(64), size_t(100000) }) {
			if (piece == 1 && c.text.size() > 1000) {
				continue;
			}
			SCOPED_TRACE(c.text.substr(0, 10) + " in pieces of " + std::to_string(piece));
			EXPECT_EQ((stream_digest<CryptoCore::MD5Stream, 16>(md5, c.text, piece)), c.md5);
			EXPECT_EQ((stream_digest<CryptoCore::SHA1Stream, 20>(sha1, c.text, piece)), c.sha1);
			EXPECT_EQ((stream_digest<CryptoCore::SHA256Stream, 32>(sha256, c.text, piece)), c.sha256);
		}
		// The one-shot functions agree.
		uint8_t hash[32];
		ASSERT_EQ(CryptoCore::md5(bytes_of(c.text.c_str()), int(c.text.size()), hash), OK);
		EXPECT_EQ(to_hex(hash, 16), c.md5);
		ASSERT_EQ(CryptoCore::sha256(bytes_of(c.text.c_str()), int(c.text.size()), hash), OK);
		EXPECT_EQ(to_hex(hash, 32), c.sha256);
	}
}

TEST(CryptoCoreHash, NullSourceWithLengthFails) {
	CryptoCore::SHA256Stream stream;
	ASSERT_EQ(stream.start(), OK);
	EXPECT_EQ(stream.update(nullptr, 4), FAILED);
}

TEST(CryptoCoreAES, BlockVectorsForEveryKeySize) {
	// The example vectors of the AES standard: key bytes 00 01 02 ..., one block.
	const Bytes plain = from_hex("00112233445566778899aabbccddeeff");
	const struct {
		int bits;
		const char *cipher;
	} cases[] = {
		{ 128, "69c4e0d86a7b0430d8cdb78070b4c55a" },
		{ 192, "dda97ca4864cdfe06eaf70a0ec0d7191" },
		{ 256, "8ea2b7ca516745bfeafc49904b496089" },
	};
	uint8_t key[32];
	for (int i = 0; i < 32; i++) {
		key[i] = uint8_t(i);
	}
	for (const auto &c : cases) {
		SCOPED_TRACE(c.bits);
		CryptoCore::AESCipher aes;
		uint8_t out[16];
		uint8_t back[16];
		ASSERT_EQ(aes.set_encryption_key(key, c.bits), OK);
		ASSERT_EQ(aes.ecb_encrypt(plain.data(), out), OK);
		EXPECT_EQ(to_hex(out, 16), c.cipher);
		// ECB decryption needs the decryption schedule.
		ASSERT_EQ(aes.set_decryption_key(key, c.bits), OK);
		ASSERT_EQ(aes.ecb_decrypt(out, back), OK);
		EXPECT_EQ(to_hex(back, 16), "00112233445566778899aabbccddeeff");
	}
}

TEST(CryptoCoreAES, OtherKeySizesFail) {
	const uint8_t key[64] = {};
	CryptoCore::AESCipher aes;
	for (int bits : { 0, 64, 127, 129, 512, -128 }) {
		EXPECT_EQ(aes.set_encryption_key(key, bits), FAILED) << bits;
		EXPECT_EQ(aes.set_decryption_key(key, bits), FAILED) << bits;
	}
	EXPECT_EQ(aes.set_encryption_key(nullptr, 128), FAILED);
}

namespace {

// The block cipher modes examples for AES-128 (first two blocks).
const char *SP_KEY = "2b7e151628aed2a6abf7158809cf4f3c";
const char *SP_IV = "000102030405060708090a0b0c0d0e0f";
const char *SP_PLAIN = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51";

} // namespace

TEST(CryptoCoreAES, CBCChainsAcrossCalls) {
	const Bytes key = from_hex(SP_KEY);
	const Bytes plain = from_hex(SP_PLAIN);
	CryptoCore::AESCipher aes;
	ASSERT_EQ(aes.set_encryption_key(key.data(), 128), OK);

	Bytes iv = from_hex(SP_IV);
	uint8_t out[32];
	ASSERT_EQ(aes.cbc_encrypt(32, iv.data(), plain.data(), out), OK);
	EXPECT_EQ(to_hex(out, 32), "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2");
	// The IV now holds the last cipher block.
	EXPECT_EQ(to_hex(iv.data(), 16), "5086cb9b507219ee95db113a917678b2");

	// Two calls of one block give the same as one call of two.
	iv = from_hex(SP_IV);
	uint8_t split[32];
	ASSERT_EQ(aes.cbc_encrypt(16, iv.data(), plain.data(), split), OK);
	ASSERT_EQ(aes.cbc_encrypt(16, iv.data(), plain.data() + 16, split + 16), OK);
	EXPECT_EQ(memcmp(out, split, 32), 0);

	// A length that is not a multiple of 16 fails and leaves the IV alone.
	iv = from_hex(SP_IV);
	EXPECT_EQ(aes.cbc_encrypt(15, iv.data(), plain.data(), split), FAILED);
	EXPECT_EQ(to_hex(iv.data(), 16), SP_IV);

	CryptoCore::AESCipher dec;
	ASSERT_EQ(dec.set_decryption_key(key.data(), 128), OK);
	iv = from_hex(SP_IV);
	uint8_t back[32];
	ASSERT_EQ(dec.cbc_decrypt(32, iv.data(), out, back), OK);
	EXPECT_EQ(to_hex(back, 32), SP_PLAIN);
}

TEST(CryptoCoreAES, CFBRestartsAtTheStartOfTheIVBlock) {
	const Bytes key = from_hex(SP_KEY);
	const Bytes plain = from_hex(SP_PLAIN);
	CryptoCore::AESCipher aes;
	// CFB uses the encryption schedule in both directions.
	ASSERT_EQ(aes.set_encryption_key(key.data(), 128), OK);

	Bytes iv = from_hex(SP_IV);
	uint8_t out[32];
	ASSERT_EQ(aes.cfb_encrypt(32, iv.data(), plain.data(), out), OK);
	EXPECT_EQ(to_hex(out, 32), "3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b");

	// Two 8-byte calls differ from one 16-byte call: the second starts the block again.
	iv = from_hex(SP_IV);
	uint8_t halves[16];
	ASSERT_EQ(aes.cfb_encrypt(8, iv.data(), plain.data(), halves), OK);
	ASSERT_EQ(aes.cfb_encrypt(8, iv.data(), plain.data() + 8, halves + 8), OK);
	EXPECT_EQ(memcmp(halves, out, 8), 0);
	EXPECT_NE(memcmp(halves + 8, out + 8, 8), 0);

	// Any length, e.g. 21 bytes, decrypts back.
	iv = from_hex(SP_IV);
	ASSERT_EQ(aes.cfb_encrypt(21, iv.data(), plain.data(), out), OK);
	iv = from_hex(SP_IV);
	uint8_t back[21];
	ASSERT_EQ(aes.cfb_decrypt(21, iv.data(), out, back), OK);
	EXPECT_EQ(memcmp(back, plain.data(), 21), 0);
}

TEST(CryptoCoreBase64, EncodesTheStandardVectors) {
	const struct {
		const char *plain;
		const char *encoded;
	} cases[] = {
		{ "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" }, { "foo", "Zm9v" }, { "foob", "Zm9vYg==" }, { "fooba", "Zm9vYmE=" }, { "foobar", "Zm9vYmFy" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.plain);
		const size_t len = strlen(c.plain);
		EXPECT_EQ(CryptoCore::b64_encode_to_string(bytes_of(c.plain), len), String(c.encoded));

		uint8_t decoded[16];
		size_t decoded_len = 99;
		ASSERT_EQ(CryptoCore::b64_decode(decoded, sizeof(decoded), &decoded_len, bytes_of(c.encoded), strlen(c.encoded)), OK);
		EXPECT_EQ(std::string((const char *)decoded, decoded_len), c.plain);
	}
	// Every byte value, and no line breaks however long the text.
	Bytes all(3000);
	for (size_t i = 0; i < all.size(); i++) {
		all[i] = uint8_t(i * 7);
	}
	const String text = CryptoCore::b64_encode_to_string(all.data(), all.size());
	EXPECT_EQ(text.length(), 4000);
	EXPECT_EQ(text.find("\n"), -1);
	const CharString ascii = text.utf8();
	Bytes back(all.size());
	size_t back_len = 0;
	ASSERT_EQ(CryptoCore::b64_decode(back.data(), back.size(), &back_len, bytes_of(ascii.get_data()), size_t(ascii.length())), OK);
	EXPECT_EQ(back_len, all.size());
	EXPECT_TRUE(back == all);
}

TEST(CryptoCoreBase64, BadInputAndSmallDestinationsFail) {
	uint8_t out[64];
	size_t len = 0;
	const char *bad[] = { "Zm9v!", "Z===", "Zm=9", "Zm9vYg=a" };
	for (const char *text : bad) {
		EXPECT_EQ(CryptoCore::b64_decode(out, sizeof(out), &len, bytes_of(text), strlen(text)), FAILED) << text;
	}
	// "foobar" needs 6 bytes.
	EXPECT_EQ(CryptoCore::b64_decode(out, 5, &len, bytes_of("Zm9vYmFy"), 8), FAILED);
	EXPECT_EQ(CryptoCore::b64_decode(out, 6, &len, bytes_of("Zm9vYmFy"), 8), OK);
	EXPECT_EQ(len, 6u);
	// Encoding needs room for the text and a terminating zero.
	EXPECT_EQ(CryptoCore::b64_encode(out, 8, &len, bytes_of("foobar"), 6), FAILED);
	EXPECT_EQ(CryptoCore::b64_encode(out, 9, &len, bytes_of("foobar"), 6), OK);
	EXPECT_EQ(len, 8u);
}

namespace {

// An OS whose entropy is either a counter-free pseudo-random stream or a failure.
class EntropyOS : public TestOS {
public:
	bool fail = false;
	int calls = 0;
	std::mt19937 rng{ 99 };

	Error get_entropy(uint8_t *r_buffer, int p_bytes) override {
		calls++;
		if (fail) {
			return FAILED;
		}
		for (int i = 0; i < p_bytes; i++) {
			r_buffer[i] = uint8_t(rng());
		}
		return OK;
	}
};

} // namespace

TEST(CryptoCoreRandom, EntropySourceReportsWhatTheOSGives) {
	EntropyOS os;
	uint8_t buffer[100] = {};
	size_t produced = 7;
	EXPECT_EQ(CryptoCore::SecureRandom::_entropy_poll(nullptr, buffer, sizeof(buffer), &produced), 0);
	EXPECT_EQ(produced, sizeof(buffer));
	EXPECT_EQ(os.calls, 1);

	os.fail = true;
	ErrorCapture capture;
	EXPECT_EQ(CryptoCore::SecureRandom::_entropy_poll(nullptr, buffer, sizeof(buffer), &produced), -0x003C);
	EXPECT_EQ(produced, 0u);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"err\" is true. Returning: -0x003C");
	EXPECT_EQ(capture.last().file, "core/crypto/crypto_core.cpp");
}

TEST(CryptoCoreRandom, SeedsFromTheOSAndServesUpTo1024Bytes) {
	EntropyOS os;
	CryptoCore::SecureRandom random;
	ASSERT_EQ(random.init(), OK);
	EXPECT_GT(os.calls, 0);

	uint8_t a[1024] = {};
	uint8_t b[1024] = {};
	EXPECT_EQ(random.get_random_bytes(a, 0), OK);
	EXPECT_EQ(random.get_random_bytes(a, 1024), OK);
	EXPECT_EQ(random.get_random_bytes(b, 1024), OK);
	EXPECT_NE(memcmp(a, b, sizeof(a)), 0);

	ErrorCapture capture;
	uint8_t big[1025];
	EXPECT_EQ(random.get_random_bytes(big, 1025), FAILED);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"ret\" is true. Returning: FAILED");
	EXPECT_EQ(capture.last().message, " failed\n  ! mbedtls_ctr_drbg_random returned an error -54.");
}

TEST(CryptoCoreRandom, ServesSeveralThreadsOnceSeeded) {
	EntropyOS os;
	CryptoCore::SecureRandom random;
	ASSERT_EQ(random.init(), OK);
	std::atomic<int> failures = 0;
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&]() {
			uint8_t buffer[256];
			for (int i = 0; i < 200; i++) {
				if (random.get_random_bytes(buffer, sizeof(buffer)) != OK) {
					failures++;
				}
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(failures, 0);
}

TEST(CryptoCoreRandom, FailingEntropyLeavesTheGeneratorUnusable) {
	EntropyOS os;
	os.fail = true;
	CryptoCore::SecureRandom random;
	ErrorCapture capture;
	EXPECT_EQ(random.init(), FAILED);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.errors[0].function, "_entropy_poll");
	EXPECT_EQ(capture.errors[0].error, "Condition \"err\" is true. Returning: -0x003C");
	EXPECT_EQ(capture.errors[1].function, "init");
	EXPECT_EQ(capture.errors[1].error, "Condition \"ret\" is true. Returning: FAILED");
	EXPECT_EQ(capture.errors[1].message, " failed\n  ! mbedtls_ctr_drbg_seed returned an error -52.");

	// No bytes from an unseeded generator (the library would serve them from a fixed key).
	capture.clear();
	uint8_t buffer[16];
	EXPECT_EQ(random.get_random_bytes(buffer, sizeof(buffer)), ERR_UNCONFIGURED);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"!seeded\" is true. Returning: ERR_UNCONFIGURED");
	EXPECT_EQ(capture.last().message, "The random generator is not seeded: init() failed or was not called.");
}

TEST(CryptoCoreRandom, RequestsBeforeInitAreRefused) {
	EntropyOS os;
	CryptoCore::SecureRandom random;
	ErrorCapture capture;
	uint8_t buffer[16];
	EXPECT_EQ(random.get_random_bytes(buffer, sizeof(buffer)), ERR_UNCONFIGURED);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(os.calls, 0);
}

TEST(CryptoCoreRandom, NoOSMeansNoSeed) {
	ASSERT_EQ(OS::get_singleton(), nullptr);
	CryptoCore::SecureRandom random;
	ErrorCapture capture;
	EXPECT_EQ(random.init(), FAILED);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Parameter \"os\" is null.");
	EXPECT_EQ(capture.errors[1].message, " failed\n  ! mbedtls_ctr_drbg_seed returned an error -52.");
}
