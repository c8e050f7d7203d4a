#include "modules/mbedtls/certs_compressed.gen.h"
#include "modules/mbedtls/crypto_mbedtls.h"
#include "modules/mbedtls/mbedtls_threading.h"
#include "modules/mbedtls/register_types.h"

#include "core/config/project_settings.h"
#include "core/io/dtls_server.h"
#include "core/io/file_access.h"
#include "core/io/stream_peer_tls.h"
#include "drivers/unix/file_access_unix.h"
#include "tests/core/os/test_os_double.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>
#include <mbedtls/x509_crt.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

PackedByteArray bytes_of(const std::string &p_text) {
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

std::string utf8(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

std::string read_file(const std::string &p_path) {
	std::string out;
	FILE *f = fopen(p_path.c_str(), "rb");
	if (!f) {
		return out;
	}
	char buf[4096];
	size_t n;
	while ((n = fread(buf, 1, sizeof(buf), f)) > 0) {
		out.append(buf, n);
	}
	fclose(f);
	return out;
}

void write_file(const std::string &p_path, const std::string &p_data) {
	FILE *f = fopen(p_path.c_str(), "wb");
	ASSERT_NE(f, nullptr);
	fwrite(p_data.data(), 1, p_data.size(), f);
	fclose(f);
}

// The certificates in PEM text, parsed with the library directly.
struct ParsedChain {
	mbedtls_x509_crt chain;
	int result = 0;
	explicit ParsedChain(const String &p_pem) {
		mbedtls_x509_crt_init(&chain);
		const CharString cs = p_pem.utf8();
		result = mbedtls_x509_crt_parse(&chain, (const unsigned char *)cs.get_data(), cs.length() + 1);
	}
	~ParsedChain() { mbedtls_x509_crt_free(&chain); }
	int count() const {
		int n = 0;
		for (const mbedtls_x509_crt *c = &chain; c && c->raw.p; c = c->next) {
			n++;
		}
		return n;
	}
};

} // namespace

// One key pair for the whole suite: generating RSA keys is slow under the sanitizers.
class CryptoMbedTLSTest : public ::testing::Test {
protected:
	static inline Ref<CryptoKey> shared_key;
	static inline Ref<Crypto> crypto;
	std::string dir;

	static void SetUpTestSuite() {
		CryptoMbedTLS::initialize_crypto();
		crypto = Ref<Crypto>(Crypto::create());
		shared_key = crypto->generate_rsa(1024);
	}
	static void TearDownTestSuite() {
		shared_key.unref();
		crypto.unref();
		CryptoMbedTLS::finalize_crypto();
	}

	void SetUp() override {
		FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_FILESYSTEM);
		char tmpl[] = "/tmp/zalvo_crypto_XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		dir = tmpl;
	}
	void TearDown() override {
		std::string cmd = "rm -rf '" + dir + "'";
		ASSERT_EQ(system(cmd.c_str()), 0);
	}
	String path(const char *p_name) const { return String::utf8((dir + "/" + p_name).c_str()); }
	Ref<X509Certificate> self_signed(const String &p_issuer = "CN=myserver,O=myorganisation,C=IT") {
		return crypto->generate_self_signed_certificate(shared_key, p_issuer, "20140101000000", "20340101000000");
	}
};

TEST_F(CryptoMbedTLSTest, FactoriesInstallAndClear) {
	ASSERT_NE(crypto.ptr(), nullptr);
	EXPECT_NE(Object::cast_to<CryptoMbedTLS>(crypto.ptr()), nullptr);
	Ref<CryptoKey> key = Ref<CryptoKey>(CryptoKey::create());
	Ref<X509Certificate> cert = Ref<X509Certificate>(X509Certificate::create());
	Ref<HMACContext> hmac = Ref<HMACContext>(HMACContext::create());
	EXPECT_NE(Object::cast_to<CryptoKeyMbedTLS>(key.ptr()), nullptr);
	EXPECT_NE(Object::cast_to<X509CertificateMbedTLS>(cert.ptr()), nullptr);
	EXPECT_NE(Object::cast_to<HMACContextMbedTLS>(hmac.ptr()), nullptr);
	// A new, empty key holds no private part.
	EXPECT_TRUE(key->is_public_only());
}

TEST_F(CryptoMbedTLSTest, RandomBytes) {
	EXPECT_EQ(crypto->generate_random_bytes(0).size(), 0);
	const PackedByteArray a = crypto->generate_random_bytes(2500);
	const PackedByteArray b = crypto->generate_random_bytes(2500);
	ASSERT_EQ(a.size(), 2500);
	EXPECT_NE(hex(a), hex(b));
	// Every request-sized piece is filled, not only the first.
	int zero_tail = 0;
	for (int i = 2048; i < 2500; i++) {
		zero_tail += a[i] == 0;
	}
	EXPECT_LT(zero_tail, 40);

	ErrorCapture capture;
	EXPECT_EQ(crypto->generate_random_bytes(-1).size(), 0);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_bytes < 0\" is true. Returning: PackedByteArray()");
}

TEST_F(CryptoMbedTLSTest, KeyTextRoundTrips) {
	ASSERT_TRUE(shared_key.is_valid());
	EXPECT_FALSE(shared_key->is_public_only());
	const String priv = shared_key->save_to_string(false);
	const String pub = shared_key->save_to_string(true);
	EXPECT_TRUE(priv.begins_with("-----BEGIN RSA PRIVATE KEY-----\n"));
	EXPECT_TRUE(pub.begins_with("-----BEGIN PUBLIC KEY-----\n"));

	Ref<CryptoKey> pub_key = Ref<CryptoKey>(CryptoKey::create());
	ASSERT_EQ(pub_key->load_from_string(pub, true), OK);
	EXPECT_TRUE(pub_key->is_public_only());
	EXPECT_EQ(pub_key->save_to_string(true), pub);

	// A loaded key can be loaded again (the old key is replaced).
	Ref<CryptoKey> priv_key = Ref<CryptoKey>(CryptoKey::create());
	ASSERT_EQ(priv_key->load_from_string(pub, true), OK);
	ASSERT_EQ(priv_key->load_from_string(priv, false), OK);
	EXPECT_FALSE(priv_key->is_public_only());
	EXPECT_EQ(priv_key->save_to_string(false), priv);

	ErrorCapture capture;
	Ref<CryptoKey> bad = Ref<CryptoKey>(CryptoKey::create());
	EXPECT_EQ(bad->load_from_string("-----BEGIN PUBLIC KEY-----\nnot base64\n-----END PUBLIC KEY-----\n", true), FAILED);
	EXPECT_EQ(bad->load_from_string("", false), FAILED);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"ret\" is true. Returning: FAILED");
	EXPECT_TRUE(capture.errors[0].message.rfind("Error parsing key '-", 0) == 0);
	EXPECT_TRUE(bad->is_public_only());
}

TEST_F(CryptoMbedTLSTest, KeyFilesAndLocks) {
	ASSERT_EQ(shared_key->save(path("k.key"), false), OK);
	ASSERT_EQ(shared_key->save(path("k.pub"), true), OK);
	EXPECT_EQ(String::utf8(read_file(utf8(path("k.key"))).c_str()), shared_key->save_to_string(false));

	Ref<CryptoKeyMbedTLS> loaded = Ref<CryptoKey>(CryptoKey::create());
	ASSERT_EQ(loaded->load(path("k.pub"), true), OK);
	EXPECT_TRUE(loaded->is_public_only());
	ASSERT_EQ(loaded->load(path("k.key"), false), OK);
	EXPECT_FALSE(loaded->is_public_only());

	ErrorCapture capture;
	loaded->lock();
	EXPECT_EQ(loaded->load(path("k.key"), false), ERR_ALREADY_IN_USE);
	loaded->unlock();
	EXPECT_EQ(loaded->load(path("missing.key"), false), ERR_INVALID_PARAMETER);
	EXPECT_EQ(shared_key->save(path("no/such/dir.key"), false), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.errors[0].message, "Key is in use");
	EXPECT_EQ(capture.errors[1].message, utf8("Cannot open CryptoKeyMbedTLS file '" + path("missing.key") + "'."));
	EXPECT_EQ(capture.errors[2].message, utf8("Cannot save CryptoKeyMbedTLS file '" + path("no/such/dir.key") + "'."));
	// The refused loads left the key usable.
	EXPECT_FALSE(loaded->is_public_only());
}

TEST_F(CryptoMbedTLSTest, SignAndVerify) {
	struct Case {
		HashingContext::HashType type;
		int size;
	};
	const Case cases[] = { { HashingContext::HASH_MD5, 16 }, { HashingContext::HASH_SHA1, 20 }, { HashingContext::HASH_SHA256, 32 } };
	Ref<CryptoKey> pub_key = Ref<CryptoKey>(CryptoKey::create());
	ASSERT_EQ(pub_key->load_from_string(shared_key->save_to_string(true), true), OK);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.size);
		PackedByteArray hash = crypto->generate_random_bytes(c.size);
		const PackedByteArray sig = crypto->sign(c.type, hash, shared_key);
		ASSERT_EQ(sig.size(), 128); // A 1024-bit RSA signature.
		EXPECT_TRUE(crypto->verify(c.type, hash, sig, shared_key));
		// Public-only keys verify.
		EXPECT_TRUE(crypto->verify(c.type, hash, sig, pub_key));
		hash.set(0, hash[0] ^ 1);
		EXPECT_FALSE(crypto->verify(c.type, hash, sig, pub_key));
	}

	ErrorCapture capture;
	EXPECT_TRUE(crypto->sign(HashingContext::HASH_SHA256, crypto->generate_random_bytes(20), shared_key).is_empty());
	EXPECT_EQ(capture.last().message, "Invalid hash provided. Size must be 32");
	EXPECT_FALSE(crypto->verify(HashingContext::HASH_SHA1, crypto->generate_random_bytes(32), PackedByteArray(), shared_key));
	EXPECT_EQ(capture.last().message, "Invalid hash provided. Size must be 20");
	EXPECT_TRUE(crypto->sign(HashingContext::HASH_SHA256, crypto->generate_random_bytes(32), pub_key).is_empty());
	EXPECT_EQ(capture.last().message, "Invalid key provided. Cannot sign with public_only keys.");
	EXPECT_TRUE(crypto->sign(HashingContext::HASH_SHA256, crypto->generate_random_bytes(32), Ref<CryptoKey>()).is_empty());
	EXPECT_EQ(capture.last().message, "Invalid key provided.");

	capture.clear();
	EXPECT_TRUE(crypto->sign((HashingContext::HashType)7, crypto->generate_random_bytes(32), shared_key).is_empty());
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Method/function failed. Returning: MBEDTLS_MD_NONE");
	EXPECT_EQ(capture.errors[0].message, "Invalid hash type.");
}

TEST_F(CryptoMbedTLSTest, EncryptAndDecrypt) {
	Ref<CryptoKey> pub_key = Ref<CryptoKey>(CryptoKey::create());
	ASSERT_EQ(pub_key->load_from_string(shared_key->save_to_string(true), true), OK);
	const PackedByteArray plain = bytes_of("attack at dawn");
	const PackedByteArray cipher = crypto->encrypt(pub_key, plain);
	ASSERT_EQ(cipher.size(), 128);
	EXPECT_EQ(hex(crypto->decrypt(shared_key, cipher)), hex(plain));

	ErrorCapture capture;
	EXPECT_TRUE(crypto->decrypt(pub_key, cipher).is_empty());
	EXPECT_EQ(capture.last().message, "Invalid key provided. Cannot decrypt using a public_only key.");
	EXPECT_TRUE(crypto->encrypt(Ref<CryptoKey>(), plain).is_empty());
	EXPECT_EQ(capture.last().message, "Invalid key provided.");
	// Too long for the key, and not a ciphertext of it: library errors, empty results.
	EXPECT_TRUE(crypto->encrypt(pub_key, crypto->generate_random_bytes(200)).is_empty());
	EXPECT_TRUE(capture.last().message.rfind("Error while encrypting: -", 0) == 0);
	EXPECT_TRUE(crypto->decrypt(shared_key, crypto->generate_random_bytes(128)).is_empty());
	EXPECT_TRUE(capture.last().message.rfind("Error while decrypting: -", 0) == 0);
}

TEST_F(CryptoMbedTLSTest, SelfSignedCertificate) {
	Ref<X509Certificate> cert = self_signed();
	ASSERT_TRUE(cert.is_valid());
	const String pem = cert->save_to_string();
	ASSERT_TRUE(pem.begins_with("-----BEGIN CERTIFICATE-----\n"));
	EXPECT_TRUE(pem.ends_with("-----END CERTIFICATE-----\n"));

	ParsedChain parsed(pem);
	ASSERT_EQ(parsed.result, 0);
	ASSERT_EQ(parsed.count(), 1);
	const mbedtls_x509_crt &c = parsed.chain;
	EXPECT_EQ(c.valid_from.year, 2014);
	EXPECT_EQ(c.valid_from.mon, 1);
	EXPECT_EQ(c.valid_from.day, 1);
	EXPECT_EQ(c.valid_to.year, 2034);
	EXPECT_EQ(c.valid_to.mon, 1);
	EXPECT_EQ(c.valid_to.day, 1);
	EXPECT_EQ(c.serial.len, 20u);
	EXPECT_EQ(c.version, 3);
	EXPECT_EQ(c.ca_istrue, 1);
	EXPECT_EQ(c.max_pathlen, 1); // The library stores the path length plus one.
	EXPECT_EQ(c.sig_md, MBEDTLS_MD_SHA256);
	char name[256];
	ASSERT_GT(mbedtls_x509_dn_gets(name, sizeof(name), &c.subject), 0);
	EXPECT_STREQ(name, "CN=myserver, O=myorganisation, C=IT");
	ASSERT_GT(mbedtls_x509_dn_gets(name, sizeof(name), &c.issuer), 0);
	EXPECT_STREQ(name, "CN=myserver, O=myorganisation, C=IT");

	// Two certificates never share a serial.
	ParsedChain other(self_signed()->save_to_string());
	ASSERT_EQ(other.result, 0);
	EXPECT_NE(memcmp(other.chain.serial.p, c.serial.p, 20), 0);
}

TEST_F(CryptoMbedTLSTest, SelfSignedCertificateRefusals) {
	Ref<CryptoKey> pub_key = Ref<CryptoKey>(CryptoKey::create());
	ASSERT_EQ(pub_key->load_from_string(shared_key->save_to_string(true), true), OK);

	ErrorCapture capture;
	EXPECT_TRUE(crypto->generate_self_signed_certificate(pub_key, "CN=x", "20140101000000", "20340101000000").is_null());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_TRUE(capture.last().message.rfind("Failed to generate certificate: -", 0) == 0);
	EXPECT_TRUE(crypto->generate_self_signed_certificate(Ref<CryptoKey>(), "CN=x", "20140101000000", "20340101000000").is_null());
	EXPECT_EQ(capture.last().message, "Invalid private key argument.");
}

TEST_F(CryptoMbedTLSTest, CertificateChainFiles) {
	const String a = self_signed("CN=first")->save_to_string();
	const String b = self_signed("CN=second")->save_to_string();
	const std::string corrupt = "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n";
	write_file(utf8(path("chain.crt")), utf8(a) + corrupt + utf8(b));

	Ref<X509CertificateMbedTLS> cert = Ref<X509Certificate>(X509Certificate::create());
	ASSERT_EQ(cert->load(path("chain.crt")), OK);
	EXPECT_EQ(cert->get_certificate_count(), 2);
	EXPECT_EQ(cert->save_to_string(), a + b);
	ASSERT_EQ(cert->save(path("out.crt")), OK);
	EXPECT_EQ(read_file(utf8(path("out.crt"))), utf8(a + b));

	// Each load appends.
	ASSERT_EQ(cert->load_from_string(a), OK);
	EXPECT_EQ(cert->get_certificate_count(), 3);

	ErrorCapture capture;
	cert->lock();
	EXPECT_EQ(cert->load(path("chain.crt")), ERR_ALREADY_IN_USE);
	EXPECT_EQ(cert->load_from_string(a), ERR_ALREADY_IN_USE);
	cert->unlock();
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().message, "Certificate is already in use.");

	capture.clear();
	EXPECT_EQ(cert->load(path("missing.crt")), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().message, utf8("Cannot open X509CertificateMbedTLS file '" + path("missing.crt") + "'."));
	write_file(utf8(path("junk.crt")), "not a certificate at all");
	EXPECT_EQ(cert->load(path("junk.crt")), FAILED);
	EXPECT_TRUE(capture.last().message.rfind(utf8("Error parsing X509 certificates from file '" + path("junk.crt") + "': -"), 0) == 0);
	EXPECT_EQ(cert->load_from_string("garbage"), FAILED);
	EXPECT_TRUE(capture.last().message.rfind("Error parsing X509 certificates: -", 0) == 0);
	EXPECT_EQ(cert->get_certificate_count(), 3);

	// An empty certificate saves as nothing.
	Ref<X509Certificate> empty = Ref<X509Certificate>(X509Certificate::create());
	EXPECT_EQ(empty->save_to_string(), String());
}

TEST_F(CryptoMbedTLSTest, HmacKnownAnswers) {
	struct Case {
		HashingContext::HashType type;
		const char *key;
		const char *data;
		const char *digest;
	};
	const Case cases[] = {
		{ HashingContext::HASH_SHA1, "Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79" },
		{ HashingContext::HASH_SHA256, "Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843" },
	};
	for (const Case &c : cases) {
		Ref<HMACContext> ctx = Ref<HMACContext>(HMACContext::create());
		ASSERT_EQ(ctx->start(c.type, bytes_of(c.key)), OK);
		// Fed in two pieces.
		const std::string data = c.data;
		ASSERT_EQ(ctx->update(bytes_of(data.substr(0, 7))), OK);
		ASSERT_EQ(ctx->update(bytes_of(data.substr(7))), OK);
		EXPECT_EQ(hex(ctx->finish()), c.digest);
		// Restartable after finish.
		ASSERT_EQ(ctx->start(c.type, bytes_of(c.key)), OK);
		ASSERT_EQ(ctx->update(bytes_of(data)), OK);
		EXPECT_EQ(hex(ctx->finish()), c.digest);
		EXPECT_EQ(hex(crypto->hmac_digest(c.type, bytes_of(c.key), bytes_of(data))), c.digest);
	}
}

TEST_F(CryptoMbedTLSTest, HmacMisuse) {
	Ref<HMACContext> ctx = Ref<HMACContext>(HMACContext::create());
	ErrorCapture capture;
	EXPECT_EQ(ctx->update(bytes_of("x")), ERR_INVALID_DATA);
	EXPECT_EQ(capture.last().message, "Start must be called before update.");
	EXPECT_TRUE(ctx->finish().is_empty());
	EXPECT_EQ(capture.last().message, "Start must be called before finish.");
	EXPECT_EQ(ctx->start(HashingContext::HASH_MD5, bytes_of("k")), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().message, "Unsupported hash type.");
	EXPECT_EQ(ctx->start(HashingContext::HASH_SHA1, PackedByteArray()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().message, "Key must not be empty.");

	ASSERT_EQ(ctx->start(HashingContext::HASH_SHA256, bytes_of("k")), OK);
	EXPECT_EQ(ctx->start(HashingContext::HASH_SHA256, bytes_of("k")), ERR_FILE_ALREADY_IN_USE);
	EXPECT_EQ(capture.last().message, "HMACContext already started.");
	EXPECT_EQ(ctx->update(PackedByteArray()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().message, "Src must not be empty.");
	EXPECT_EQ(ctx->finish().size(), 32);
	EXPECT_TRUE(ctx->finish().is_empty());

	// Started and dropped: the destructor frees the open context.
	Ref<HMACContext> dropped = Ref<HMACContext>(HMACContext::create());
	ASSERT_EQ(dropped->start(HashingContext::HASH_SHA1, bytes_of("k")), OK);
}

TEST_F(CryptoMbedTLSTest, DefaultTrustStore) {
	// The tests' own store: one certificate from a file named by the override.
	const String pem = self_signed()->save_to_string();
	write_file(utf8(path("bundle.crt")), utf8(pem));
	ASSERT_EQ(CryptoMbedTLS::get_default_trust_store(), nullptr);
	Crypto::load_default_certificates(path("bundle.crt"));
	X509CertificateMbedTLS *store = CryptoMbedTLS::get_default_trust_store();
	ASSERT_NE(store, nullptr);
	EXPECT_EQ(store->get_certificate_count(), 1);

	ErrorCapture capture;
	Crypto::load_default_certificates("");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"default_certs != nullptr\" is true.");
	EXPECT_EQ(CryptoMbedTLS::get_default_trust_store(), store);

	// Shut-down releases the store; the next start-up asks the OS for the system roots.
	CryptoMbedTLS::finalize_crypto();
	EXPECT_EQ(CryptoMbedTLS::get_default_trust_store(), nullptr);
	CryptoMbedTLS::initialize_crypto();
	{
		struct RootsOS : public TestOS {
			String roots;
			String get_system_ca_certificates() override { return roots; }
		} os;
		os.roots = pem + self_signed()->save_to_string();
		Crypto::load_default_certificates("");
		ASSERT_NE(CryptoMbedTLS::get_default_trust_store(), nullptr);
		EXPECT_EQ(CryptoMbedTLS::get_default_trust_store()->get_certificate_count(), 2);

		// Without system roots the built-in bundle fills the store, every root parsed.
		CryptoMbedTLS::finalize_crypto();
		CryptoMbedTLS::initialize_crypto();
		os.roots = String();
		ErrorCapture quiet;
		Crypto::load_default_certificates("");
		EXPECT_TRUE(quiet.empty());
		ASSERT_NE(CryptoMbedTLS::get_default_trust_store(), nullptr);
		EXPECT_EQ(CryptoMbedTLS::get_default_trust_store()->get_certificate_count(), BUILTIN_CERTS_COUNT);
		EXPECT_GT(BUILTIN_CERTS_COUNT, 100);
	}
	CryptoMbedTLS::finalize_crypto();
	CryptoMbedTLS::initialize_crypto();
}

TEST(MbedTLSThreadingTest, MutexHooks) {
	ZalvoMbedTLSMutexSlot slot;
	zalvo_mbedtls_mutex_init(&slot);
	ASSERT_NE(slot.mutex, nullptr);
	EXPECT_EQ(zalvo_mbedtls_mutex_lock(&slot), 0);
	EXPECT_EQ(zalvo_mbedtls_mutex_lock(&slot), 0); // The engine mutex is recursive.
	EXPECT_EQ(zalvo_mbedtls_mutex_unlock(&slot), 0);
	EXPECT_EQ(zalvo_mbedtls_mutex_unlock(&slot), 0);
	zalvo_mbedtls_mutex_free(&slot);
	EXPECT_EQ(slot.mutex, nullptr);

	ErrorCapture capture;
	EXPECT_EQ(zalvo_mbedtls_mutex_lock(nullptr), -28);
	EXPECT_EQ(capture.last().error, "Parameter \"p_mutex\" is null.");
	EXPECT_EQ(zalvo_mbedtls_mutex_unlock(&slot), -28);
	EXPECT_EQ(capture.last().error, "Parameter \"p_mutex->mutex\" is null.");
}

TEST(MbedTLSModuleTest, StartAndShutDownAtTheCoreLevelOnly) {
	ProjectSettings *ps = memnew(ProjectSettings);
	initialize_mbedtls_module(INITIALIZATION_LEVEL_SCENE);
	EXPECT_FALSE(StreamPeerTLS::is_available());
	EXPECT_FALSE(ps->has_setting("network/tls/enable_tls_v1.3"));

	initialize_mbedtls_module(INITIALIZATION_LEVEL_CORE);
	EXPECT_TRUE(bool(ps->get_setting_with_override("network/tls/enable_tls_v1.3")));
	EXPECT_TRUE(StreamPeerTLS::is_available());
	EXPECT_TRUE(PacketPeerDTLS::is_available());
	EXPECT_TRUE(DTLSServer::is_available());
	Ref<Crypto> c = Ref<Crypto>(Crypto::create());
	EXPECT_TRUE(c.is_valid());
	Ref<StreamPeerTLS> tls = Ref<StreamPeerTLS>(StreamPeerTLS::create());
	EXPECT_TRUE(tls.is_valid());
	Ref<DTLSServer> server = Ref<DTLSServer>(DTLSServer::create());
	EXPECT_TRUE(server.is_valid());

	uninitialize_mbedtls_module(INITIALIZATION_LEVEL_SERVERS);
	EXPECT_TRUE(StreamPeerTLS::is_available());
	uninitialize_mbedtls_module(INITIALIZATION_LEVEL_CORE);
	EXPECT_FALSE(StreamPeerTLS::is_available());
	EXPECT_FALSE(PacketPeerDTLS::is_available());
	EXPECT_FALSE(DTLSServer::is_available());
	EXPECT_EQ(StreamPeerTLS::create(), nullptr);
	EXPECT_EQ(PacketPeerDTLS::create(), nullptr);
	EXPECT_EQ(DTLSServer::create(), nullptr);
	{
		ErrorCapture capture;
		EXPECT_EQ(Crypto::create(), nullptr);
	}
	// A second shut-down does nothing.
	uninitialize_mbedtls_module(INITIALIZATION_LEVEL_CORE);
	memdelete(ps);
}
