#include "core/crypto/aes_context.h"
#include "core/crypto/crypto.h"
#include "core/crypto/hashing_context.h"
#include "core/object/class_db.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

PackedByteArray hex_bytes(const std::string &p_hex) {
	PackedByteArray out;
	for (size_t i = 0; i + 1 < p_hex.size(); i += 2) {
		out.push_back(uint8_t(std::stoi(p_hex.substr(i, 2), nullptr, 16)));
	}
	return out;
}

PackedByteArray text_bytes(const std::string &p_text) {
	PackedByteArray out;
	for (char c : p_text) {
		out.push_back((uint8_t)c);
	}
	return out;
}

std::string hex(const PackedByteArray &p_bytes) {
	static const char *digits = "0123456789abcdef";
	std::string out;
	for (int i = 0; i < p_bytes.size(); i++) {
		out += digits[p_bytes[i] >> 4];
		out += digits[p_bytes[i] & 15];
	}
	return out;
}

PackedByteArray concat(const PackedByteArray &p_a, const PackedByteArray &p_b) {
	PackedByteArray out = p_a;
	for (int i = 0; i < p_b.size(); i++) {
		out.push_back(p_b[i]);
	}
	return out;
}

PackedByteArray slice(const PackedByteArray &p_a, int p_from, int p_len) {
	PackedByteArray out;
	for (int i = p_from; i < p_from + p_len; i++) {
		out.push_back(p_a[i]);
	}
	return out;
}

} // namespace

// ---------------------------------------------------------------------------
// HashingContext

TEST(HashingContextTest, KnownDigestsWholeAndChunked) {
	struct Case {
		HashingContext::HashType type;
		const char *text;
		const char *digest;
	};
	const Case cases[] = {
		{ HashingContext::HASH_MD5, "abc", "900150983cd24fb0d6963f7d28e17f72" },
		{ HashingContext::HASH_SHA1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d" },
		{ HashingContext::HASH_SHA256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
		{ HashingContext::HASH_MD5, "The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6" },
		{ HashingContext::HASH_SHA1, "The quick brown fox jumps over the lazy dog", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12" },
		{ HashingContext::HASH_SHA256, "The quick brown fox jumps over the lazy dog", "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592" },
	};
	for (const Case &c : cases) {
		const std::string text = c.text;
		for (size_t piece : { text.size(), (size_t)1, (size_t)7 }) {
			Ref<HashingContext> ctx;
			ctx.instantiate();
			ASSERT_EQ(ctx->start(c.type), OK);
			for (size_t at = 0; at < text.size(); at += piece) {
				ASSERT_EQ(ctx->update(text_bytes(text.substr(at, piece))), OK);
			}
			EXPECT_EQ(hex(ctx->finish()), c.digest) << c.text << " in pieces of " << piece;
		}
	}
}

TEST(HashingContextTest, DigestOfNothingAndRestart) {
	Ref<HashingContext> ctx;
	ctx.instantiate();
	ASSERT_EQ(ctx->start(HashingContext::HASH_MD5), OK);
	EXPECT_EQ(hex(ctx->finish()), "d41d8cd98f00b204e9800998ecf8427e");
	// finish freed the stream: a new digest of another kind can start.
	ASSERT_EQ(ctx->start(HashingContext::HASH_SHA256), OK);
	ASSERT_EQ(ctx->update(text_bytes("abc")), OK);
	EXPECT_EQ(ctx->finish().size(), 32);
}

TEST(HashingContextTest, MisuseIsReported) {
	Ref<HashingContext> ctx;
	ctx.instantiate();
	ErrorCapture ec;

	EXPECT_TRUE(ctx->finish().is_empty());
	ASSERT_EQ(ec.count(), 1u);
	EXPECT_EQ(ec.last().error, "Parameter \"ctx\" is null.");

	EXPECT_EQ(ctx->update(text_bytes("x")), ERR_UNCONFIGURED);
	EXPECT_EQ(ec.last().error, "Parameter \"ctx\" is null.");

	EXPECT_EQ(ctx->start((HashingContext::HashType)7), ERR_UNAVAILABLE);
	EXPECT_EQ(ec.last().error, "Parameter \"ctx\" is null.");

	ASSERT_EQ(ctx->start(HashingContext::HASH_MD5), OK);
	EXPECT_EQ(ctx->start(HashingContext::HASH_SHA1), ERR_ALREADY_IN_USE);
	EXPECT_EQ(ec.last().error, "Condition \"ctx != nullptr\" is true. Returning: ERR_ALREADY_IN_USE");

	// An empty update fails and leaves the running digest as it was.
	ASSERT_EQ(ctx->update(text_bytes("a")), OK);
	EXPECT_EQ(ctx->update(PackedByteArray()), FAILED);
	EXPECT_EQ(ec.last().error, "Condition \"len == 0\" is true. Returning: FAILED");
	ASSERT_EQ(ctx->update(text_bytes("bc")), OK);
	EXPECT_EQ(hex(ctx->finish()), "900150983cd24fb0d6963f7d28e17f72");
	EXPECT_EQ(ec.count(), 5u);
}

TEST(HashingContextTest, DestroyedWhileRunning) {
	// The destructor frees the running stream (the sanitizer checks the leak).
	Ref<HashingContext> ctx;
	ctx.instantiate();
	ASSERT_EQ(ctx->start(HashingContext::HASH_SHA1), OK);
	ASSERT_EQ(ctx->update(text_bytes("abc")), OK);
	ctx.unref();
}

// ---------------------------------------------------------------------------
// AESContext

class AESContextTest : public ::testing::Test {
protected:
	Ref<AESContext> aes;
	void SetUp() override { aes.instantiate(); }
};

TEST_F(AESContextTest, EcbKnownAnswers) {
	struct Case {
		const char *key;
		const char *plain;
		const char *cipher;
	};
	const Case cases[] = {
		{ "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a" },
		{ "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089" },
	};
	for (const Case &c : cases) {
		ASSERT_EQ(aes->start(AESContext::MODE_ECB_ENCRYPT, hex_bytes(c.key)), OK);
		// Two equal blocks give two equal cipher blocks in ECB.
		const PackedByteArray two = concat(hex_bytes(c.plain), hex_bytes(c.plain));
		EXPECT_EQ(hex(aes->update(two)), std::string(c.cipher) + c.cipher);
		aes->finish();

		ASSERT_EQ(aes->start(AESContext::MODE_ECB_DECRYPT, hex_bytes(c.key)), OK);
		EXPECT_EQ(hex(aes->update(hex_bytes(c.cipher))), c.plain);
		aes->finish();
	}
}

TEST_F(AESContextTest, CbcStreamsAcrossUpdates) {
	const PackedByteArray key = hex_bytes("2b7e151628aed2a6abf7158809cf4f3c");
	const PackedByteArray iv = hex_bytes("000102030405060708090a0b0c0d0e0f");
	const PackedByteArray plain = hex_bytes("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
	const std::string cipher = "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2";

	ASSERT_EQ(aes->start(AESContext::MODE_CBC_ENCRYPT, key, iv), OK);
	EXPECT_EQ(hex(aes->get_iv_state()), "000102030405060708090a0b0c0d0e0f");
	EXPECT_EQ(hex(aes->update(plain)), cipher);
	EXPECT_EQ(hex(aes->get_iv_state()), cipher.substr(32));
	aes->finish();

	// Two updates of one block each continue one chain.
	ASSERT_EQ(aes->start(AESContext::MODE_CBC_ENCRYPT, key, iv), OK);
	const std::string first = hex(aes->update(slice(plain, 0, 16)));
	const std::string second = hex(aes->update(slice(plain, 16, 16)));
	EXPECT_EQ(first + second, cipher);
	EXPECT_EQ(hex(aes->get_iv_state()), cipher.substr(32));
	aes->finish();

	ASSERT_EQ(aes->start(AESContext::MODE_CBC_DECRYPT, key, iv), OK);
	EXPECT_EQ(hex(aes->update(hex_bytes(cipher))), hex(plain));
	aes->finish();
}

TEST_F(AESContextTest, TheCallerIvIsCopied) {
	PackedByteArray iv = hex_bytes("000102030405060708090a0b0c0d0e0f");
	ASSERT_EQ(aes->start(AESContext::MODE_CBC_ENCRYPT, hex_bytes("2b7e151628aed2a6abf7158809cf4f3c"), iv), OK);
	aes->update(hex_bytes("6bc1bee22e409f96e93d7e117393172a"));
	EXPECT_EQ(hex(iv), "000102030405060708090a0b0c0d0e0f");
}

TEST_F(AESContextTest, StartRefusals) {
	struct Case {
		int mode;
		int key_len;
		int iv_len;
		Error result;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ 4, 16, 16, ERR_INVALID_PARAMETER, "Condition \"p_mode < 0 || p_mode >= MODE_MAX\" is true. Returning: ERR_INVALID_PARAMETER", "Invalid mode requested." },
		{ -1, 16, 16, ERR_INVALID_PARAMETER, "Condition \"p_mode < 0 || p_mode >= MODE_MAX\" is true. Returning: ERR_INVALID_PARAMETER", "Invalid mode requested." },
		{ 0, 24, 0, ERR_INVALID_PARAMETER, "Condition \"key_bits != 128 && key_bits != 256\" is true. Returning: ERR_INVALID_PARAMETER", "AES key must be either 16 or 32 bytes" },
		{ 1, 0, 0, ERR_INVALID_PARAMETER, "Condition \"key_bits != 128 && key_bits != 256\" is true. Returning: ERR_INVALID_PARAMETER", "AES key must be either 16 or 32 bytes" },
		{ 2, 16, 0, ERR_INVALID_PARAMETER, "Condition \"p_iv.size() != 16\" is true. Returning: ERR_INVALID_PARAMETER", "The initialization vector (IV) must be exactly 16 bytes." },
		{ 3, 32, 17, ERR_INVALID_PARAMETER, "Condition \"p_iv.size() != 16\" is true. Returning: ERR_INVALID_PARAMETER", "The initialization vector (IV) must be exactly 16 bytes." },
	};
	for (const Case &c : cases) {
		ErrorCapture ec;
		PackedByteArray key, iv;
		key.resize(c.key_len);
		iv.resize(c.iv_len);
		EXPECT_EQ(aes->start((AESContext::Mode)c.mode, key, iv), c.result) << c.message;
		ASSERT_EQ(ec.count(), 1u);
		EXPECT_EQ(ec.last().error, c.error);
		EXPECT_EQ(ec.last().message, c.message);
		// Still not started.
		ec.clear();
		EXPECT_TRUE(aes->update(hex_bytes("00112233445566778899aabbccddeeff")).is_empty());
		EXPECT_EQ(ec.last().message, "AESContext not started. Call 'start' before calling 'update'.");
	}
}

TEST_F(AESContextTest, StateErrors) {
	ErrorCapture ec;
	const PackedByteArray key = hex_bytes("000102030405060708090a0b0c0d0e0f");

	EXPECT_TRUE(aes->update(hex_bytes("00112233445566778899aabbccddeeff")).is_empty());
	EXPECT_EQ(ec.last().error, "Condition \"mode < 0 || mode >= MODE_MAX\" is true. Returning: PackedByteArray()");

	// ECB ignores the IV, even a missing one.
	ASSERT_EQ(aes->start(AESContext::MODE_ECB_ENCRYPT, key), OK);
	EXPECT_EQ(aes->start(AESContext::MODE_ECB_ENCRYPT, key), ERR_ALREADY_IN_USE);
	EXPECT_EQ(ec.last().error, "Condition \"mode != MODE_MAX\" is true. Returning: ERR_ALREADY_IN_USE");
	EXPECT_EQ(ec.last().message, "AESContext already started. Call 'finish' before starting a new one.");

	EXPECT_TRUE(aes->get_iv_state().is_empty());
	EXPECT_EQ(ec.last().error, "Condition \"mode != MODE_CBC_ENCRYPT && mode != MODE_CBC_DECRYPT\" is true. Returning: PackedByteArray()");
	EXPECT_EQ(ec.last().message, "Calling 'get_iv_state' only makes sense when the context is started in CBC mode.");

	PackedByteArray fifteen;
	fifteen.resize(15);
	EXPECT_TRUE(aes->update(fifteen).is_empty());
	EXPECT_EQ(ec.last().error, "Condition \"len % 16\" is true. Returning: PackedByteArray()");
	EXPECT_EQ(ec.last().message, "The number of bytes to be encrypted must be multiple of 16. Add padding if needed");

	const size_t before = ec.count();
	EXPECT_TRUE(aes->update(PackedByteArray()).is_empty());
	EXPECT_EQ(ec.count(), before);

	aes->finish();
	EXPECT_TRUE(aes->get_iv_state().is_empty());
	ASSERT_EQ(aes->start(AESContext::MODE_ECB_DECRYPT, key), OK);
}

// ---------------------------------------------------------------------------
// Crypto facade

namespace {

class StubCrypto : public Crypto {
	ZVCLASS(StubCrypto, Crypto);

public:
	PackedByteArray generate_random_bytes(int) override { return PackedByteArray(); }
	Ref<CryptoKey> generate_rsa(int) override { return Ref<CryptoKey>(); }
	Ref<X509Certificate> generate_self_signed_certificate(Ref<CryptoKey>, const String &, const String &, const String &) override { return Ref<X509Certificate>(); }
	Vector<uint8_t> sign(HashingContext::HashType, const Vector<uint8_t> &, Ref<CryptoKey>) override { return Vector<uint8_t>(); }
	bool verify(HashingContext::HashType, const Vector<uint8_t> &, const Vector<uint8_t> &, Ref<CryptoKey>) override { return false; }
	Vector<uint8_t> encrypt(Ref<CryptoKey>, const Vector<uint8_t> &) override { return Vector<uint8_t>(); }
	Vector<uint8_t> decrypt(Ref<CryptoKey>, const Vector<uint8_t> &) override { return Vector<uint8_t>(); }
};

// Records what it was asked to load or save.
class StubKey : public CryptoKey {
	ZVCLASS(StubKey, CryptoKey);

public:
	static inline std::vector<std::string> journal;
	bool public_only = false;
	Error save_result = OK;

	static CryptoKey *make(bool) { return memnew(StubKey); }

	Error load(const String &p_path, bool p_public_only) override {
		public_only = p_public_only;
		journal.push_back(std::string("load ") + p_path.utf8().get_data() + (p_public_only ? " public" : " private"));
		return OK;
	}
	Error save(const String &p_path, bool p_public_only) override {
		journal.push_back(std::string("save ") + p_path.utf8().get_data() + (p_public_only ? " public" : " private"));
		return save_result;
	}
	String save_to_string(bool) override { return String(); }
	Error load_from_string(const String &, bool) override { return OK; }
	bool is_public_only() const override { return public_only; }
};

// A stand-in HMAC: the "digest" is the key followed by the data.
class StubHMAC : public HMACContext {
	ZVCLASS(StubHMAC, HMACContext);

public:
	PackedByteArray acc;
	static inline Error start_result = OK;
	static HMACContext *make(bool) { return memnew(StubHMAC); }
	Error start(HashingContext::HashType, const PackedByteArray &p_key) override {
		acc = p_key;
		return start_result;
	}
	Error update(const PackedByteArray &p_data) override {
		acc = concat(acc, p_data);
		return OK;
	}
	PackedByteArray finish() override { return acc; }
};

} // namespace

TEST(CryptoTest, ConstantTimeCompare) {
	struct Case {
		const char *a;
		const char *b;
		bool equal;
	};
	const Case cases[] = {
		{ "", "", true },
		{ "00", "", false },
		{ "0102", "010203", false },
		{ "a1b2c3", "a1b2c3", true },
		{ "a1b2c3", "a1b2c2", false },
		{ "80b2c3", "00b2c3", false },
	};
	Ref<Crypto> crypto = memnew(StubCrypto);
	for (const Case &c : cases) {
		EXPECT_EQ(crypto->constant_time_compare(hex_bytes(c.a), hex_bytes(c.b)), c.equal) << c.a << " vs " << c.b;
	}
}

TEST(CryptoTest, FactoriesWithoutTheTlsModule) {
	ErrorCapture ec;
	EXPECT_EQ(Crypto::create(), nullptr);
	ASSERT_EQ(ec.count(), 1u);
	EXPECT_EQ(ec.last().error, "Method/function failed. Returning: nullptr");
	EXPECT_EQ(ec.last().message, "Crypto is not available when the mbedtls module is disabled.");

	EXPECT_EQ(HMACContext::create(), nullptr);
	EXPECT_EQ(ec.last().message, "HMACContext is not available when the mbedtls module is disabled.");

	ec.clear();
	EXPECT_EQ(CryptoKey::create(), nullptr);
	EXPECT_EQ(X509Certificate::create(), nullptr);
	EXPECT_TRUE(ec.empty());

	Ref<Crypto> crypto = memnew(StubCrypto);
	EXPECT_TRUE(crypto->hmac_digest(HashingContext::HASH_SHA256, hex_bytes("01"), hex_bytes("02")).is_empty());
	EXPECT_TRUE(ec.has("HMAC is not available without mbedtls module."));
	EXPECT_EQ(ec.last().error, "Condition \"ctx.is_null()\" is true. Returning: PackedByteArray()");
}

TEST(CryptoTest, HmacDigestThroughTheHook) {
	HMACContext::set_create_func(&StubHMAC::make);
	Ref<Crypto> crypto = memnew(StubCrypto);
	EXPECT_EQ(hex(crypto->hmac_digest(HashingContext::HASH_SHA1, hex_bytes("aa"), hex_bytes("bbcc"))), "aabbcc");

	ErrorCapture ec;
	StubHMAC::start_result = FAILED;
	EXPECT_TRUE(crypto->hmac_digest(HashingContext::HASH_SHA1, hex_bytes("aa"), hex_bytes("bb")).is_empty());
	EXPECT_EQ(ec.last().error, "Condition \"err != OK\" is true. Returning: PackedByteArray()");
	StubHMAC::start_result = OK;
	HMACContext::set_create_func(nullptr);
}

TEST(CryptoTest, TlsOptionsMakers) {
	Ref<TLSOptions> c = TLSOptions::client(Ref<X509Certificate>(), "example.org");
	EXPECT_FALSE(c->is_server());
	EXPECT_FALSE(c->is_unsafe_client());
	EXPECT_EQ(c->get_common_name_override(), "example.org");
	Ref<TLSOptions> u = TLSOptions::client_unsafe();
	EXPECT_TRUE(u->is_unsafe_client());
	Ref<CryptoKey> key = memnew(StubKey);
	Ref<TLSOptions> s = TLSOptions::server(key, Ref<X509Certificate>());
	EXPECT_TRUE(s->is_server());
	EXPECT_EQ(s->get_private_key(), key);
}

TEST(CryptoTest, KeysLoadAndSaveByExtension) {
	CryptoKey::set_create_func(&StubKey::make);
	StubKey::journal.clear();
	Ref<ResourceFormatLoaderCrypto> loader;
	loader.instantiate();

	EXPECT_EQ(loader->get_resource_type("a/b.CRT"), "X509Certificate");
	EXPECT_EQ(loader->get_resource_type("k.Pub"), "CryptoKey");
	EXPECT_EQ(loader->get_resource_type("k.key"), "CryptoKey");
	EXPECT_EQ(loader->get_resource_type("k.txt"), "");
	EXPECT_TRUE(loader->handles_type("CryptoKey"));
	EXPECT_FALSE(loader->handles_type("Resource"));

	Ref<CryptoKey> pub = loader->load("res://k.pub");
	ASSERT_TRUE(pub.is_valid());
	EXPECT_TRUE(pub->is_public_only());
	Ref<CryptoKey> priv = loader->load("res://k.key");
	ASSERT_TRUE(priv.is_valid());
	EXPECT_FALSE(priv->is_public_only());
	EXPECT_TRUE(loader->load("res://k.txt").is_null());
	// No certificate factory: nothing to load into.
	EXPECT_TRUE(loader->load("res://c.crt").is_null());

	Ref<ResourceFormatSaverCrypto> saver;
	saver.instantiate();
	EXPECT_TRUE(saver->recognize(priv));
	EXPECT_EQ(saver->save(priv, "user://out.PUB"), OK);
	EXPECT_EQ(saver->save(priv, "user://out.key"), OK);

	List<String> exts;
	saver->get_recognized_extensions(pub, &exts);
	ASSERT_EQ(exts.size(), 1);
	EXPECT_EQ(exts.front()->get(), "pub");
	exts.clear();
	saver->get_recognized_extensions(priv, &exts);
	EXPECT_EQ(exts.size(), 2);

	ErrorCapture ec;
	Ref<StubKey> failing = memnew(StubKey);
	failing->save_result = ERR_FILE_CANT_WRITE;
	EXPECT_EQ(saver->save(failing, "user://bad.key"), ERR_FILE_CANT_WRITE);
	EXPECT_EQ(ec.last().error, "Condition \"err != OK\" is true. Returning: err");
	EXPECT_EQ(ec.last().message, "Cannot save Crypto resource to file 'user://bad.key'.");
	Ref<Resource> other;
	other.instantiate();
	EXPECT_FALSE(saver->recognize(other));
	EXPECT_EQ(saver->save(other, "user://x.key"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(ec.last().error, "Method/function failed. Returning: ERR_INVALID_PARAMETER");

	const std::vector<std::string> expected = {
		"load res://k.pub public",
		"load res://k.key private",
		"save user://out.PUB public",
		"save user://out.key private",
		"save user://bad.key private",
	};
	EXPECT_EQ(StubKey::journal, expected);
	CryptoKey::set_create_func(nullptr);
}

TEST(CryptoTest, RegisteredInterface) {
	ClassDB::register_class<HashingContext>();
	ClassDB::register_class<AESContext>();
	ClassDB::register_abstract_class<Crypto>();
	ClassDB::register_class<TLSOptions>();
	bool ok = false;
	EXPECT_EQ(ClassDB::get_integer_constant("HashingContext", "HASH_SHA256", &ok), 2);
	EXPECT_TRUE(ok);
	EXPECT_EQ(ClassDB::get_integer_constant("AESContext", "MODE_MAX", &ok), 4);
	EXPECT_EQ(ClassDB::get_method_argument_count("AESContext", "start"), 3);
	EXPECT_EQ(ClassDB::get_method_argument_count("Crypto", "generate_self_signed_certificate"), 4);
	EXPECT_TRUE(ClassDB::has_method("Crypto", "constant_time_compare"));
	EXPECT_TRUE(ClassDB::has_method("TLSOptions", "client"));

	// Called by name: the bound default (an empty IV) fills the last argument.
	Ref<AESContext> aes;
	aes.instantiate();
	Callable::CallError ce;
	const Variant mode = (int)AESContext::MODE_ECB_ENCRYPT;
	const Variant key = hex_bytes("000102030405060708090a0b0c0d0e0f");
	const Variant *args[] = { &mode, &key };
	EXPECT_EQ(aes->callp("start", args, 2, ce), Variant((int)OK));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	const Variant block = hex_bytes("00112233445566778899aabbccddeeff");
	EXPECT_EQ(hex(aes->call("update", block)), "69c4e0d86a7b0430d8cdb78070b4c55a");
}
