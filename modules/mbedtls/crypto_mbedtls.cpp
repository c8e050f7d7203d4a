#include "modules/mbedtls/crypto_mbedtls.h"

#include "core/io/compression.h"
#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"
#include "modules/mbedtls/certs_compressed.gen.h"

#include <mbedtls/pem.h>
#include <mbedtls/platform_util.h>
#include <mbedtls/rsa.h>
#include <mbedtls/x509_crt.h>

#include <cstring>

#define PEM_BEGIN_CRT "-----BEGIN CERTIFICATE-----\n"
#define PEM_END_CRT "-----END CERTIFICATE-----\n"
#define PEM_MIN_SIZE 54


/// CryptoKeyMbedTLS

CryptoKey *CryptoKeyMbedTLS::create(bool p_notify_postinitialize) {
	return static_cast<CryptoKey *>(ClassDB::creator<CryptoKeyMbedTLS>(p_notify_postinitialize));
}

CryptoKeyMbedTLS::CryptoKeyMbedTLS() {
	mbedtls_pk_init(&key_context);
}

CryptoKeyMbedTLS::~CryptoKeyMbedTLS() {
	mbedtls_pk_free(&key_context);
}

int CryptoKeyMbedTLS::_parse_key(const uint8_t *p_buf, int p_size) {
	// This library version parses private keys without a random source.
	return mbedtls_pk_parse_key(&key_context, p_buf, p_size, nullptr, 0);
}

Error CryptoKeyMbedTLS::load(const String &p_path, bool p_public_only) {
	ERR_FAIL_COND_V_MSG(locks, ERR_ALREADY_IN_USE, "Key is in use");

	PackedByteArray out;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_INVALID_PARAMETER, "Cannot open CryptoKeyMbedTLS file '" + p_path + "'.");

	const uint64_t flen = f->get_length();
	ERR_FAIL_COND_V_MSG(flen >= (uint64_t)INT32_MAX, ERR_INVALID_PARAMETER, "Cannot open CryptoKeyMbedTLS file '" + p_path + "'.");
	out.resize(flen + 1);
	f->get_buffer(out.ptrw(), flen);
	out.ptrw()[flen] = 0; // The parser wants PEM text terminated.

	// A failed earlier load may have left a half-set context.
	mbedtls_pk_free(&key_context);
	mbedtls_pk_init(&key_context);
	int ret = 0;
	if (p_public_only) {
		ret = mbedtls_pk_parse_public_key(&key_context, out.ptr(), out.size());
	} else {
		ret = _parse_key(out.ptr(), out.size());
	}
	// Private-key text must not linger in memory.
	mbedtls_platform_zeroize(out.ptrw(), out.size());
	ERR_FAIL_COND_V_MSG(ret, FAILED, "Error parsing key '" + String::num_int64(ret) + "'.");

	public_only = p_public_only;
	return OK;
}

Error CryptoKeyMbedTLS::save(const String &p_path, bool p_public_only) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::WRITE);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_INVALID_PARAMETER, "Cannot save CryptoKeyMbedTLS file '" + p_path + "'.");

	unsigned char w[16000];
	memset(w, 0, sizeof(w));

	int ret = 0;
	if (p_public_only) {
		ret = mbedtls_pk_write_pubkey_pem(&key_context, w, sizeof(w));
	} else {
		ret = mbedtls_pk_write_key_pem(&key_context, w, sizeof(w));
	}
	if (ret != 0) {
		mbedtls_platform_zeroize(w, sizeof(w));
		ERR_FAIL_V_MSG(FAILED, "Error writing key '" + String::num_int64(ret) + "'.");
	}

	size_t len = strlen((char *)w);
	f->store_buffer(w, len);
	mbedtls_platform_zeroize(w, sizeof(w));
	return OK;
}

Error CryptoKeyMbedTLS::load_from_string(const String &p_string_key, bool p_public_only) {
	const CharString cs = p_string_key.utf8();
	// The parser is given the terminator too: PEM detection relies on it.
	const int size = cs.length() + 1;
	mbedtls_pk_free(&key_context);
	mbedtls_pk_init(&key_context);
	int ret = 0;
	if (p_public_only) {
		ret = mbedtls_pk_parse_public_key(&key_context, (const unsigned char *)cs.get_data(), size);
	} else {
		ret = _parse_key((const uint8_t *)cs.get_data(), size);
	}
	ERR_FAIL_COND_V_MSG(ret, FAILED, "Error parsing key '" + String::num_int64(ret) + "'.");

	public_only = p_public_only;
	return OK;
}

String CryptoKeyMbedTLS::save_to_string(bool p_public_only) {
	unsigned char w[16000];
	memset(w, 0, sizeof(w));

	int ret = 0;
	if (p_public_only) {
		ret = mbedtls_pk_write_pubkey_pem(&key_context, w, sizeof(w));
	} else {
		ret = mbedtls_pk_write_key_pem(&key_context, w, sizeof(w));
	}
	if (ret != 0) {
		mbedtls_platform_zeroize(w, sizeof(w));
		ERR_FAIL_V_MSG("", "Error saving key '" + String::num_int64(ret) + "'.");
	}
	String s = String::utf8((char *)w);
	mbedtls_platform_zeroize(w, sizeof(w));
	return s;
}

/// X509CertificateMbedTLS

X509Certificate *X509CertificateMbedTLS::create(bool p_notify_postinitialize) {
	return static_cast<X509Certificate *>(ClassDB::creator<X509CertificateMbedTLS>(p_notify_postinitialize));
}

X509CertificateMbedTLS::X509CertificateMbedTLS() {
	mbedtls_x509_crt_init(&chain);
}

X509CertificateMbedTLS::~X509CertificateMbedTLS() {
	mbedtls_x509_crt_free(&chain);
}

int X509CertificateMbedTLS::get_certificate_count() const {
	int count = 0;
	for (const mbedtls_x509_crt *c = &chain; c != nullptr && c->raw.p != nullptr; c = c->next) {
		count++;
	}
	return count;
}

// Parses PEM blocks or DER and appends every certificate that parses; the rest are
// counted as skipped.
Error X509CertificateMbedTLS::_parse(const uint8_t *p_buffer, size_t p_len, const String &p_path) {
	const int ret = mbedtls_x509_crt_parse(&chain, p_buffer, p_len);
	if (p_path.is_empty()) {
		ERR_FAIL_COND_V_MSG(ret < 0, FAILED, vformat("Error parsing X509 certificates: %d.", ret));
		if (ret > 0) {
			print_verbose(vformat("MbedTLS: Some X509 certificates could not be parsed (%d certificates skipped).", ret));
		}
	} else {
		ERR_FAIL_COND_V_MSG(ret < 0, FAILED, vformat("Error parsing X509 certificates from file '%s': %d.", p_path, ret));
		if (ret > 0) {
			print_verbose(vformat("MbedTLS: Some X509 certificates could not be parsed from file '%s' (%d certificates skipped).", p_path, ret));
		}
	}
	return OK;
}

Error X509CertificateMbedTLS::load(const String &p_path) {
	ERR_FAIL_COND_V_MSG(locks, ERR_ALREADY_IN_USE, "Certificate is already in use.");

	PackedByteArray out;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_INVALID_PARAMETER, vformat("Cannot open X509CertificateMbedTLS file '%s'.", p_path));

	const uint64_t flen = f->get_length();
	ERR_FAIL_COND_V_MSG(flen >= (uint64_t)INT32_MAX, ERR_INVALID_PARAMETER, vformat("Cannot open X509CertificateMbedTLS file '%s'.", p_path));
	out.resize(flen + 1);
	f->get_buffer(out.ptrw(), flen);
	out.ptrw()[flen] = 0; // The parser wants PEM text terminated.

	return _parse(out.ptr(), out.size(), p_path);
}

Error X509CertificateMbedTLS::load_from_memory(const uint8_t *p_buffer, int p_len) {
	ERR_FAIL_COND_V_MSG(locks, ERR_ALREADY_IN_USE, "Certificate is already in use.");
	if (p_len < 0) {
		p_len = 0; // The parser refuses an empty buffer like a bad one.
	}
	return _parse(p_buffer, p_len, String());
}

Error X509CertificateMbedTLS::save(const String &p_path) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::WRITE);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_INVALID_PARAMETER, vformat("Cannot save X509CertificateMbedTLS file '%s'.", p_path));

	mbedtls_x509_crt *crt = &chain;
	while (crt && crt->raw.p != nullptr) {
		unsigned char w[4096];
		size_t wrote = 0;
		int ret = mbedtls_pem_write_buffer(PEM_BEGIN_CRT, PEM_END_CRT, crt->raw.p, crt->raw.len, w, sizeof(w), &wrote);
		if (ret != 0 || wrote == 0) {
			ERR_FAIL_V_MSG(FAILED, "Error writing certificate '" + String::num_int64(ret) + "'.");
		}
		f->store_buffer(w, wrote - 1); // Without the terminator.
		crt = crt->next;
	}
	return OK;
}

String X509CertificateMbedTLS::save_to_string() {
	String buffer;
	mbedtls_x509_crt *crt = &chain;
	while (crt && crt->raw.p != nullptr) {
		unsigned char w[4096];
		size_t wrote = 0;
		int ret = mbedtls_pem_write_buffer(PEM_BEGIN_CRT, PEM_END_CRT, crt->raw.p, crt->raw.len, w, sizeof(w), &wrote);
		ERR_FAIL_COND_V_MSG(ret != 0 || wrote == 0, String(), "Error saving the certificate.");
		// The written length counts the terminator.
		buffer += String::utf8((const char *)w, (int)wrote - 1);
		crt = crt->next;
	}
	if (buffer.length() <= PEM_MIN_SIZE) {
		// Only the markers: nothing worth returning.
		return String();
	}
	return buffer;
}

Error X509CertificateMbedTLS::load_from_string(const String &p_string_key) {
	ERR_FAIL_COND_V_MSG(locks, ERR_ALREADY_IN_USE, "Certificate is already in use.");
	const CharString cs = p_string_key.utf8();
	return _parse((const uint8_t *)cs.get_data(), cs.length() + 1, String());
}

/// HMACContextMbedTLS

HMACContext *HMACContextMbedTLS::create(bool p_notify_postinitialize) {
	return static_cast<HMACContext *>(ClassDB::creator<HMACContextMbedTLS>(p_notify_postinitialize));
}

bool HMACContextMbedTLS::is_md_type_allowed(mbedtls_md_type_t p_md_type) {
	switch (p_md_type) {
		case MBEDTLS_MD_SHA1:
		case MBEDTLS_MD_SHA256:
			return true;
		default:
			return false;
	}
}

Error HMACContextMbedTLS::start(HashingContext::HashType p_hash_type, const PackedByteArray &p_key) {
	ERR_FAIL_COND_V_MSG(ctx != nullptr, ERR_FILE_ALREADY_IN_USE, "HMACContext already started.");

	ERR_FAIL_COND_V_MSG(p_key.is_empty(), ERR_INVALID_PARAMETER, "Key must not be empty.");

	hash_type = p_hash_type;
	mbedtls_md_type_t ht = CryptoMbedTLS::md_type_from_hashtype(p_hash_type, hash_len);

	bool allowed = HMACContextMbedTLS::is_md_type_allowed(ht);
	ERR_FAIL_COND_V_MSG(!allowed, ERR_INVALID_PARAMETER, "Unsupported hash type.");

	ctx = memnew(mbedtls_md_context_t);
	mbedtls_md_init(ctx);

	int ret = mbedtls_md_setup(ctx, mbedtls_md_info_from_type(ht), 1);
	if (ret == 0) {
		ret = mbedtls_md_hmac_starts(ctx, (const uint8_t *)p_key.ptr(), (size_t)p_key.size());
	}
	if (ret != 0) {
		// Leave nothing half-started: a later start must be possible.
		mbedtls_md_free(ctx);
		memdelete(ctx);
		ctx = nullptr;
		hash_len = 0;
		return FAILED;
	}
	return OK;
}

Error HMACContextMbedTLS::update(const PackedByteArray &p_data) {
	ERR_FAIL_NULL_V_MSG(ctx, ERR_INVALID_DATA, "Start must be called before update.");

	ERR_FAIL_COND_V_MSG(p_data.is_empty(), ERR_INVALID_PARAMETER, "Src must not be empty.");

	int ret = mbedtls_md_hmac_update(ctx, (const uint8_t *)p_data.ptr(), (size_t)p_data.size());
	return ret ? FAILED : OK;
}

PackedByteArray HMACContextMbedTLS::finish() {
	ERR_FAIL_NULL_V_MSG(ctx, PackedByteArray(), "Start must be called before finish.");
	ERR_FAIL_COND_V_MSG(hash_len == 0, PackedByteArray(), "Unsupported hash type.");

	PackedByteArray out;
	out.resize(hash_len);

	unsigned char *out_ptr = (unsigned char *)out.ptrw();
	int ret = mbedtls_md_hmac_finish(ctx, out_ptr);

	mbedtls_md_free(ctx);
	memdelete(ctx);
	ctx = nullptr;
	hash_len = 0;

	ERR_FAIL_COND_V_MSG(ret, PackedByteArray(), "Error received while finishing HMAC");
	return out;
}

HMACContextMbedTLS::~HMACContextMbedTLS() {
	if (ctx != nullptr) {
		mbedtls_md_free(ctx);
		memdelete(ctx);
	}
}

/// CryptoMbedTLS

X509CertificateMbedTLS *CryptoMbedTLS::default_certs = nullptr;

Crypto *CryptoMbedTLS::create(bool p_notify_postinitialize) {
	return static_cast<Crypto *>(ClassDB::creator<CryptoMbedTLS>(p_notify_postinitialize));
}

void CryptoMbedTLS::initialize_crypto() {
	Crypto::set_create_func(create);
	Crypto::set_load_default_certificates_func(load_default_certificates);
	X509CertificateMbedTLS::make_default();
	CryptoKeyMbedTLS::make_default();
	HMACContextMbedTLS::make_default();
}

void CryptoMbedTLS::finalize_crypto() {
	Crypto::set_create_func(nullptr);
	Crypto::set_load_default_certificates_func(nullptr);
	if (default_certs) {
		if (default_certs->unreference()) {
			memdelete(default_certs);
		}
		default_certs = nullptr;
	}
	X509CertificateMbedTLS::finalize();
	CryptoKeyMbedTLS::finalize();
	HMACContextMbedTLS::finalize();
}

CryptoMbedTLS::CryptoMbedTLS() {
	mbedtls_ctr_drbg_init(&ctr_drbg);
	mbedtls_entropy_init(&entropy);
	int ret = mbedtls_ctr_drbg_seed(&ctr_drbg, mbedtls_entropy_func, &entropy, nullptr, 0);
	if (ret != 0) {
		ERR_PRINT(" failed\n  ! mbedtls_ctr_drbg_seed returned an error" + String::num_int64(ret));
	}
}

CryptoMbedTLS::~CryptoMbedTLS() {
	mbedtls_ctr_drbg_free(&ctr_drbg);
	mbedtls_entropy_free(&entropy);
}

X509CertificateMbedTLS *CryptoMbedTLS::get_default_trust_store() {
	return default_certs;
}

void CryptoMbedTLS::load_default_certificates(const String &p_path) {
	ERR_FAIL_COND(default_certs != nullptr);

	default_certs = static_cast<X509CertificateMbedTLS *>(X509CertificateMbedTLS::create());
	ERR_FAIL_NULL(default_certs);
	// The store holds its own reference until module shut-down.
	default_certs->init_ref();

	if (!p_path.is_empty()) {
		// Use the certificates at the given path only.
		default_certs->load(p_path);
		return;
	}

	String system_certs;
	if (OS::get_singleton()) {
		system_certs = OS::get_singleton()->get_system_ca_certificates();
	}
	if (!system_certs.is_empty()) {
		const CharString cs = system_certs.utf8();
		default_certs->load_from_memory((const uint8_t *)cs.get_data(), cs.length() + 1);
		print_verbose("Loaded system CA certificates");
		return;
	}
	// The bundle built into the program, made from the public roots at build time.
	Vector<uint8_t> certs;
	ERR_FAIL_COND(certs.resize(BUILTIN_CERTS_DECOMPRESSED_SIZE + 1) != OK);
	const int64_t size = Compression::decompress(certs.ptrw(), BUILTIN_CERTS_DECOMPRESSED_SIZE, builtin_certs_compressed, BUILTIN_CERTS_COMPRESSED_SIZE, Compression::MODE_DEFLATE);
	ERR_FAIL_COND_MSG(size != BUILTIN_CERTS_DECOMPRESSED_SIZE, "Error decompressing builtin CA certificates. Decompressed size did not match expected size.");
	certs.edit[BUILTIN_CERTS_DECOMPRESSED_SIZE] = 0;
	default_certs->load_from_memory(certs.ptr(), certs.size());
	print_verbose("Loaded builtin CA certificates");
}

Ref<CryptoKey> CryptoMbedTLS::generate_rsa(int p_bytes) {
	Ref<CryptoKeyMbedTLS> out;
	out.instantiate();
	int ret = mbedtls_pk_setup(&(out->key_context), mbedtls_pk_info_from_type(MBEDTLS_PK_RSA));
	ERR_FAIL_COND_V(ret != 0, nullptr);
	ret = mbedtls_rsa_gen_key(mbedtls_pk_rsa(out->key_context), mbedtls_ctr_drbg_random, &ctr_drbg, p_bytes, 65537);
	ERR_FAIL_COND_V(ret != 0, nullptr);
	out->public_only = false;
	return out;
}

Ref<X509Certificate> CryptoMbedTLS::generate_self_signed_certificate(Ref<CryptoKey> p_key, const String &p_issuer_name, const String &p_not_before, const String &p_not_after) {
	Ref<CryptoKeyMbedTLS> key = static_cast<Ref<CryptoKeyMbedTLS>>(p_key);
	ERR_FAIL_COND_V_MSG(key.is_null(), nullptr, "Invalid private key argument.");
	mbedtls_x509write_cert crt;
	mbedtls_x509write_crt_init(&crt);

	mbedtls_x509write_crt_set_subject_key(&crt, &(key->key_context));
	mbedtls_x509write_crt_set_issuer_key(&crt, &(key->key_context));
	const CharString issuer = p_issuer_name.utf8();
	mbedtls_x509write_crt_set_subject_name(&crt, issuer.get_data());
	mbedtls_x509write_crt_set_issuer_name(&crt, issuer.get_data());
	mbedtls_x509write_crt_set_version(&crt, MBEDTLS_X509_CRT_VERSION_3);
	mbedtls_x509write_crt_set_md_alg(&crt, MBEDTLS_MD_SHA256);

	uint8_t rand_serial[20];
	mbedtls_ctr_drbg_random(&ctr_drbg, rand_serial, sizeof(rand_serial));
	// Serials are positive integers of at most 20 bytes: a clear top bit and a non-zero
	// top byte keep the encoded serial exactly 20 bytes long.
	rand_serial[0] &= 0x7F;
	if (rand_serial[0] == 0) {
		rand_serial[0] = 1;
	}
	mbedtls_mpi serial;
	mbedtls_mpi_init(&serial);
	mbedtls_mpi_read_binary(&serial, rand_serial, sizeof(rand_serial));
	mbedtls_x509write_crt_set_serial(&crt, &serial);
	mbedtls_mpi_free(&serial);

	const CharString before = p_not_before.utf8();
	const CharString after = p_not_after.utf8();
	mbedtls_x509write_crt_set_validity(&crt, before.get_data(), after.get_data());
	mbedtls_x509write_crt_set_basic_constraints(&crt, 1, 0);

	unsigned char buf[4096];
	memset(buf, 0, 4096);
	int ret = mbedtls_x509write_crt_pem(&crt, buf, 4096, mbedtls_ctr_drbg_random, &ctr_drbg);
	mbedtls_x509write_crt_free(&crt);
	ERR_FAIL_COND_V_MSG(ret != 0, nullptr, "Failed to generate certificate: " + String::num_int64(ret));
	buf[4095] = '\0';

	Ref<X509CertificateMbedTLS> out;
	out.instantiate();
	// The parser is given the terminator too.
	out->load_from_memory(buf, strlen((char *)buf) + 1);
	return out;
}

PackedByteArray CryptoMbedTLS::generate_random_bytes(int p_bytes) {
	ERR_FAIL_COND_V(p_bytes < 0, PackedByteArray());
	PackedByteArray out;
	out.resize(p_bytes);
	int left = p_bytes;
	int pos = 0;
	// The generator serves at most 1024 bytes per request.
	while (left > 0) {
		int to_read = MIN(left, MBEDTLS_CTR_DRBG_MAX_REQUEST);
		int ret = mbedtls_ctr_drbg_random(&ctr_drbg, out.ptrw() + pos, to_read);
		ERR_FAIL_COND_V_MSG(ret != 0, PackedByteArray(), vformat("Failed to generate %d random bytes(s). Error: %d.", p_bytes, ret));
		left -= to_read;
		pos += to_read;
	}
	return out;
}

mbedtls_md_type_t CryptoMbedTLS::md_type_from_hashtype(HashingContext::HashType p_hash_type, int &r_size) {
	switch (p_hash_type) {
		case HashingContext::HASH_MD5:
			r_size = 16;
			return MBEDTLS_MD_MD5;
		case HashingContext::HASH_SHA1:
			r_size = 20;
			return MBEDTLS_MD_SHA1;
		case HashingContext::HASH_SHA256:
			r_size = 32;
			return MBEDTLS_MD_SHA256;
		default:
			r_size = 0;
			ERR_FAIL_V_MSG(MBEDTLS_MD_NONE, "Invalid hash type.");
	}
}

Vector<uint8_t> CryptoMbedTLS::sign(HashingContext::HashType p_hash_type, const Vector<uint8_t> &p_hash, Ref<CryptoKey> p_key) {
	int size = 0;
	mbedtls_md_type_t type = CryptoMbedTLS::md_type_from_hashtype(p_hash_type, size);
	ERR_FAIL_COND_V_MSG(type == MBEDTLS_MD_NONE, Vector<uint8_t>(), "Invalid hash type.");
	ERR_FAIL_COND_V_MSG(p_hash.size() != size, Vector<uint8_t>(), "Invalid hash provided. Size must be " + String::num_int64(size));
	Ref<CryptoKeyMbedTLS> key = static_cast<Ref<CryptoKeyMbedTLS>>(p_key);
	ERR_FAIL_COND_V_MSG(key.is_null(), Vector<uint8_t>(), "Invalid key provided.");
	ERR_FAIL_COND_V_MSG(key->is_public_only(), Vector<uint8_t>(), "Invalid key provided. Cannot sign with public_only keys.");
	// An RSA key of the largest size this library handles signs into at most 1024 bytes.
	size_t sig_size = 0;
	unsigned char buf[MBEDTLS_PK_SIGNATURE_MAX_SIZE > 1024 ? MBEDTLS_PK_SIGNATURE_MAX_SIZE : 1024];
	Vector<uint8_t> out;
	int ret = mbedtls_pk_sign(&(key->key_context), type, p_hash.ptr(), size, buf, &sig_size, mbedtls_ctr_drbg_random, &ctr_drbg);
	ERR_FAIL_COND_V_MSG(ret, out, "Error while signing: " + String::num_int64(ret));
	out.resize(sig_size);
	memcpy(out.ptrw(), buf, sig_size);
	return out;
}

bool CryptoMbedTLS::verify(HashingContext::HashType p_hash_type, const Vector<uint8_t> &p_hash, const Vector<uint8_t> &p_signature, Ref<CryptoKey> p_key) {
	int size = 0;
	mbedtls_md_type_t type = CryptoMbedTLS::md_type_from_hashtype(p_hash_type, size);
	ERR_FAIL_COND_V_MSG(type == MBEDTLS_MD_NONE, false, "Invalid hash type.");
	ERR_FAIL_COND_V_MSG(p_hash.size() != size, false, "Invalid hash provided. Size must be " + String::num_int64(size));
	Ref<CryptoKeyMbedTLS> key = static_cast<Ref<CryptoKeyMbedTLS>>(p_key);
	ERR_FAIL_COND_V_MSG(key.is_null(), false, "Invalid key provided.");
	return mbedtls_pk_verify(&(key->key_context), type, p_hash.ptr(), size, p_signature.ptr(), p_signature.size()) == 0;
}

Vector<uint8_t> CryptoMbedTLS::encrypt(Ref<CryptoKey> p_key, const Vector<uint8_t> &p_plaintext) {
	Ref<CryptoKeyMbedTLS> key = static_cast<Ref<CryptoKeyMbedTLS>>(p_key);
	ERR_FAIL_COND_V_MSG(key.is_null(), Vector<uint8_t>(), "Invalid key provided.");
	uint8_t buf[1024];
	size_t size;
	Vector<uint8_t> out;
	int ret = mbedtls_pk_encrypt(&(key->key_context), p_plaintext.ptr(), p_plaintext.size(), buf, &size, sizeof(buf), mbedtls_ctr_drbg_random, &ctr_drbg);
	ERR_FAIL_COND_V_MSG(ret, out, "Error while encrypting: " + String::num_int64(ret));
	out.resize(size);
	memcpy(out.ptrw(), buf, size);
	return out;
}

Vector<uint8_t> CryptoMbedTLS::decrypt(Ref<CryptoKey> p_key, const Vector<uint8_t> &p_ciphertext) {
	Ref<CryptoKeyMbedTLS> key = static_cast<Ref<CryptoKeyMbedTLS>>(p_key);
	ERR_FAIL_COND_V_MSG(key.is_null(), Vector<uint8_t>(), "Invalid key provided.");
	ERR_FAIL_COND_V_MSG(key->is_public_only(), Vector<uint8_t>(), "Invalid key provided. Cannot decrypt using a public_only key.");
	uint8_t buf[2048];
	size_t size;
	Vector<uint8_t> out;
	int ret = mbedtls_pk_decrypt(&(key->key_context), p_ciphertext.ptr(), p_ciphertext.size(), buf, &size, sizeof(buf), mbedtls_ctr_drbg_random, &ctr_drbg);
	ERR_FAIL_COND_V_MSG(ret, out, "Error while decrypting: " + String::num_int64(ret));
	out.resize(size);
	memcpy(out.ptrw(), buf, size);
	return out;
}
