#pragma once

// One connection's mbedTLS state: SSL context, configuration, random generator
// and the certificates and key it uses (locked while held). The TLS stream and
// the DTLS peer each own one.

#include "modules/mbedtls/crypto_mbedtls.h"

#include "core/object/ref_counted.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/ssl.h>
#include <mbedtls/ssl_cookie.h>

// The DTLS cookie secret shared by all peers one DTLS server accepts.
class CookieContextMbedTLS : public RefCounted {
	ZVCLASS(CookieContextMbedTLS, RefCounted);

	friend class TLSContextMbedTLS;

protected:
	bool inited = false;
	mbedtls_entropy_context entropy;
	mbedtls_ctr_drbg_context ctr_drbg;
	mbedtls_ssl_cookie_ctx cookie_ctx;

public:
	Error setup();
	void clear();
	bool is_inited() const { return inited; }

	CookieContextMbedTLS();
	~CookieContextMbedTLS();
};

class TLSContextMbedTLS : public RefCounted {
	ZVCLASS(TLSContextMbedTLS, RefCounted);

protected:
	bool inited = false;

public:
	static void print_tls_error(int p_ret);
	// Debug callback of the SSL configuration; silent while no threshold is set.
	static void debug_print(void *p_ctx, int p_level, const char *p_file, int p_line, const char *p_str);

	Ref<X509CertificateMbedTLS> certs;
	Ref<CryptoKeyMbedTLS> pkey;
	Ref<CookieContextMbedTLS> cookies;

	mbedtls_entropy_context entropy;
	mbedtls_ctr_drbg_context ctr_drbg;
	mbedtls_ssl_context tls;
	mbedtls_ssl_config conf;

	Error _setup(int p_endpoint, int p_transport, int p_authmode);
	Error init_server(int p_transport, Ref<TLSOptions> p_options, Ref<CookieContextMbedTLS> p_cookies = Ref<CookieContextMbedTLS>());
	Error init_client(int p_transport, const String &p_hostname, Ref<TLSOptions> p_options);
	void clear();
	bool is_inited() const { return inited; }

	mbedtls_ssl_context *get_context();

	TLSContextMbedTLS();
	~TLSContextMbedTLS();
};
