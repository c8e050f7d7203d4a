#pragma once

// The crypto classes over mbedTLS: keys, certificate chains, streaming HMAC and
// the random generator behind key and certificate generation, signing and
// encryption. The module start-up installs their factories into the abstract
// classes.

#include "core/crypto/crypto.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/md.h>
#include <mbedtls/pk.h>
#include <mbedtls/x509_crt.h>

class CryptoMbedTLS;
class TLSContextMbedTLS;

class CryptoKeyMbedTLS : public CryptoKey {
	ZVCLASS(CryptoKeyMbedTLS, CryptoKey);

private:
	mbedtls_pk_context key_context;
	int locks = 0;
	bool public_only = true;

	int _parse_key(const uint8_t *p_buf, int p_size);

public:
	static CryptoKey *create(bool p_notify_postinitialize = true);
	static void make_default() { CryptoKey::set_create_func(create); }
	static void finalize() { CryptoKey::set_create_func(nullptr); }

	virtual Error load(const String &p_path, bool p_public_only) override;
	virtual Error save(const String &p_path, bool p_public_only) override;
	virtual String save_to_string(bool p_public_only) override;
	virtual Error load_from_string(const String &p_string_key, bool p_public_only) override;
	virtual bool is_public_only() const override { return public_only; }

	CryptoKeyMbedTLS();
	~CryptoKeyMbedTLS();

	// Held by a TLS or DTLS context: loading is refused while locked.
	void lock() { locks++; }
	void unlock() { locks--; }
	int get_lock_count() const { return locks; }

	friend class CryptoMbedTLS;
	friend class TLSContextMbedTLS;
};

class X509CertificateMbedTLS : public X509Certificate {
	ZVCLASS(X509CertificateMbedTLS, X509Certificate);

private:
	mbedtls_x509_crt chain;
	int locks = 0;

	Error _parse(const uint8_t *p_buffer, size_t p_len, const String &p_path);

public:
	static X509Certificate *create(bool p_notify_postinitialize = true);
	static void make_default() { X509Certificate::set_create_func(create); }
	static void finalize() { X509Certificate::set_create_func(nullptr); }

	virtual Error load(const String &p_path) override;
	virtual Error load_from_memory(const uint8_t *p_buffer, int p_len) override;
	virtual Error save(const String &p_path) override;
	virtual String save_to_string() override;
	virtual Error load_from_string(const String &p_string_key) override;

	// Certificates in the chain (each load appends what it parsed).
	int get_certificate_count() const;

	X509CertificateMbedTLS();
	~X509CertificateMbedTLS();

	void lock() { locks++; }
	void unlock() { locks--; }
	int get_lock_count() const { return locks; }

	friend class CryptoMbedTLS;
	friend class TLSContextMbedTLS;
};

class HMACContextMbedTLS : public HMACContext {
	ZVCLASS(HMACContextMbedTLS, HMACContext);

private:
	HashingContext::HashType hash_type = HashingContext::HASH_SHA256;
	int hash_len = 0;
	mbedtls_md_context_t *ctx = nullptr;

public:
	static HMACContext *create(bool p_notify_postinitialize = true);
	static void make_default() { HMACContext::set_create_func(create); }
	static void finalize() { HMACContext::set_create_func(nullptr); }

	static bool is_md_type_allowed(mbedtls_md_type_t p_md_type);

	virtual Error start(HashingContext::HashType p_hash_type, const PackedByteArray &p_key) override;
	virtual Error update(const PackedByteArray &p_data) override;
	virtual PackedByteArray finish() override;

	HMACContextMbedTLS() {}
	~HMACContextMbedTLS();
};

class CryptoMbedTLS : public Crypto {
	ZVCLASS(CryptoMbedTLS, Crypto);

private:
	mbedtls_entropy_context entropy;
	mbedtls_ctr_drbg_context ctr_drbg;
	static X509CertificateMbedTLS *default_certs;

public:
	static Crypto *create(bool p_notify_postinitialize = true);
	static void initialize_crypto();
	static void finalize_crypto();
	static X509CertificateMbedTLS *get_default_trust_store();
	static void load_default_certificates(const String &p_path);
	// Digest type and size of an engine hash type; MBEDTLS_MD_NONE (reported) for others.
	static mbedtls_md_type_t md_type_from_hashtype(HashingContext::HashType p_hash_type, int &r_size);

	virtual PackedByteArray generate_random_bytes(int p_bytes) override;
	virtual Ref<CryptoKey> generate_rsa(int p_bytes) override;
	virtual Ref<X509Certificate> generate_self_signed_certificate(Ref<CryptoKey> p_key, const String &p_issuer_name, const String &p_not_before, const String &p_not_after) override;
	virtual Vector<uint8_t> sign(HashingContext::HashType p_hash_type, const Vector<uint8_t> &p_hash, Ref<CryptoKey> p_key) override;
	virtual bool verify(HashingContext::HashType p_hash_type, const Vector<uint8_t> &p_hash, const Vector<uint8_t> &p_signature, Ref<CryptoKey> p_key) override;
	virtual Vector<uint8_t> encrypt(Ref<CryptoKey> p_key, const Vector<uint8_t> &p_plaintext) override;
	virtual Vector<uint8_t> decrypt(Ref<CryptoKey> p_key, const Vector<uint8_t> &p_ciphertext) override;

	CryptoMbedTLS();
	~CryptoMbedTLS();
};
