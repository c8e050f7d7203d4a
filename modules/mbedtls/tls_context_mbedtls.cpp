#include "modules/mbedtls/tls_context_mbedtls.h"

#include "core/config/project_settings.h"

#include <cstdio>

static void _clear_certs_and_key(TLSContextMbedTLS *p_ctx) {
	if (p_ctx->certs.is_valid()) {
		p_ctx->certs->unlock();
		p_ctx->certs.unref();
	}
	if (p_ctx->pkey.is_valid()) {
		p_ctx->pkey->unlock();
		p_ctx->pkey.unref();
	}
}

// TLS 1.3 may be switched off by a setting; without settings it stays allowed.
static bool _tls_v13_enabled() {
	ProjectSettings *ps = ProjectSettings::get_singleton();
	if (ps == nullptr || !ps->has_setting("network/tls/enable_tls_v1.3")) {
		return true;
	}
	return bool(ps->get_setting_with_override("network/tls/enable_tls_v1.3"));
}

static void _limit_to_tls12(mbedtls_ssl_config *p_conf) {
	if (!_tls_v13_enabled()) {
		mbedtls_ssl_conf_max_version(p_conf, MBEDTLS_SSL_MAJOR_VERSION_3, MBEDTLS_SSL_MINOR_VERSION_3);
	}
}

/// CookieContextMbedTLS

Error CookieContextMbedTLS::setup() {
	ERR_FAIL_COND_V_MSG(inited, ERR_ALREADY_IN_USE, "This cookie context is already in use");

	mbedtls_ctr_drbg_init(&ctr_drbg);
	mbedtls_entropy_init(&entropy);
	mbedtls_ssl_cookie_init(&cookie_ctx);
	inited = true;

	int ret = mbedtls_ctr_drbg_seed(&ctr_drbg, mbedtls_entropy_func, &entropy, nullptr, 0);
	if (ret != 0) {
		clear(); // Never leave a half-initialised context behind.
		ERR_FAIL_V_MSG(FAILED, "mbedtls_ctr_drbg_seed returned an error " + String::num_int64(ret));
	}

	ret = mbedtls_ssl_cookie_setup(&cookie_ctx, mbedtls_ctr_drbg_random, &ctr_drbg);
	if (ret != 0) {
		clear();
		ERR_FAIL_V_MSG(FAILED, "mbedtls_ssl_cookie_setup returned an error " + String::num_int64(ret));
	}
	return OK;
}

void CookieContextMbedTLS::clear() {
	if (!inited) {
		return;
	}
	mbedtls_ctr_drbg_free(&ctr_drbg);
	mbedtls_entropy_free(&entropy);
	mbedtls_ssl_cookie_free(&cookie_ctx);
	inited = false;
}

CookieContextMbedTLS::CookieContextMbedTLS() {
}

CookieContextMbedTLS::~CookieContextMbedTLS() {
	clear();
}

/// TLSContextMbedTLS

void TLSContextMbedTLS::print_tls_error(int p_ret) {
	printf("mbedtls error: returned -0x%x\n\n", -p_ret);
	fflush(stdout);
}

void TLSContextMbedTLS::debug_print(void * /*p_ctx*/, int /*p_level*/, const char *p_file, int p_line, const char *p_str) {
	printf("%s:%04d: %s", p_file, p_line, p_str);
	fflush(stdout);
}

Error TLSContextMbedTLS::_setup(int p_endpoint, int p_transport, int p_authmode) {
	ERR_FAIL_COND_V_MSG(inited, ERR_ALREADY_IN_USE, "This SSL context is already active");

	mbedtls_ssl_init(&tls);
	mbedtls_ssl_config_init(&conf);
	mbedtls_ctr_drbg_init(&ctr_drbg);
	mbedtls_entropy_init(&entropy);
	inited = true;

	int ret = mbedtls_ctr_drbg_seed(&ctr_drbg, mbedtls_entropy_func, &entropy, nullptr, 0);
	if (ret != 0) {
		clear(); // Never leave a half-initialised context behind.
		ERR_FAIL_V_MSG(FAILED, "mbedtls_ctr_drbg_seed returned an error " + String::num_int64(ret));
	}

	ret = mbedtls_ssl_config_defaults(&conf, p_endpoint, p_transport, MBEDTLS_SSL_PRESET_DEFAULT);
	if (ret != 0) {
		clear();
		ERR_FAIL_V_MSG(FAILED, "mbedtls_ssl_config_defaults returned an error" + String::num_int64(ret));
	}
	mbedtls_ssl_conf_authmode(&conf, p_authmode);
	mbedtls_ssl_conf_rng(&conf, mbedtls_ctr_drbg_random, &ctr_drbg);
	mbedtls_ssl_conf_dbg(&conf, debug_print, nullptr);
	return OK;
}

Error TLSContextMbedTLS::init_server(int p_transport, Ref<TLSOptions> p_options, Ref<CookieContextMbedTLS> p_cookies) {
	ERR_FAIL_COND_V(p_options.is_null() || !p_options->is_server(), ERR_INVALID_PARAMETER);

	if (inited) {
		// An active context keeps what it holds (and its locks): the set-up refuses.
		Error err = _setup(MBEDTLS_SSL_IS_SERVER, p_transport, MBEDTLS_SSL_VERIFY_NONE);
		ERR_FAIL_COND_V(err != OK, err);
	}
	// Only mbedTLS keys and certificates count.
	pkey = p_options->get_private_key();
	certs = p_options->get_own_certificate();
	if (pkey.is_null() || certs.is_null()) {
		pkey.unref();
		certs.unref();
	} else {
		pkey->lock();
		certs->lock();
	}
	ERR_FAIL_COND_V(pkey.is_null() || certs.is_null(), ERR_INVALID_PARAMETER);

	// Client certificates are not requested. A failed set-up clears, which unlocks both.
	Error err = _setup(MBEDTLS_SSL_IS_SERVER, p_transport, MBEDTLS_SSL_VERIFY_NONE);
	ERR_FAIL_COND_V(err != OK, err);

	// This library version takes any pair without looking: check that the key
	// belongs to the certificate first.
	int ret = mbedtls_pk_check_pair(&(certs->chain.pk), &(pkey->key_context));
	if (ret == 0) {
		ret = mbedtls_ssl_conf_own_cert(&conf, &(certs->chain), &(pkey->key_context));
	}
	if (ret != 0) {
		clear();
		ERR_FAIL_V_MSG(ERR_INVALID_PARAMETER, "Invalid cert/key combination " + String::num_int64(ret));
	}
	// Intermediates after the first certificate are also sent as the CA chain.
	if (certs->chain.next) {
		mbedtls_ssl_conf_ca_chain(&conf, certs->chain.next, nullptr);
	}
	// Datagram servers answer a first hello with a cookie request.
	if (p_transport == MBEDTLS_SSL_TRANSPORT_DATAGRAM) {
		if (p_cookies.is_null() || !p_cookies->inited) {
			clear();
			ERR_FAIL_V(ERR_BUG);
		}
		cookies = p_cookies;
		mbedtls_ssl_conf_dtls_cookies(&conf, mbedtls_ssl_cookie_write, mbedtls_ssl_cookie_check, &(cookies->cookie_ctx));
	}

	_limit_to_tls12(&conf);

	mbedtls_ssl_setup(&tls, &conf);
	return OK;
}

Error TLSContextMbedTLS::init_client(int p_transport, const String &p_hostname, Ref<TLSOptions> p_options) {
	ERR_FAIL_COND_V(p_options.is_null() || p_options->is_server(), ERR_INVALID_PARAMETER);

	int authmode = MBEDTLS_SSL_VERIFY_REQUIRED;
	bool unsafe = p_options->is_unsafe_client();
	if (unsafe && p_options->get_trusted_ca_chain().is_null()) {
		authmode = MBEDTLS_SSL_VERIFY_NONE;
	}

	Error err = _setup(MBEDTLS_SSL_IS_CLIENT, p_transport, authmode);
	ERR_FAIL_COND_V(err != OK, err);

	X509CertificateMbedTLS *cas = nullptr;
	if (p_options->get_trusted_ca_chain().is_valid()) {
		// Locking the chain keeps it from being reloaded while in use.
		certs = p_options->get_trusted_ca_chain();
		if (certs.is_valid()) {
			certs->lock();
			cas = certs.ptr();
		}
	} else {
		cas = CryptoMbedTLS::get_default_trust_store();
	}
	if (cas == nullptr) {
		clear();
		ERR_FAIL_V_MSG(ERR_UNCONFIGURED, "SSL module failed to initialize!");
	}

	_limit_to_tls12(&conf);

	mbedtls_ssl_conf_ca_chain(&conf, &(cas->chain), nullptr);
	mbedtls_ssl_setup(&tls, &conf);

	if (!unsafe) {
		String cn = p_options->get_common_name_override();
		if (cn.is_empty()) {
			cn = p_hostname;
		}
		// The name is both sent (server name indication) and checked against the certificate.
		mbedtls_ssl_set_hostname(&tls, cn.utf8().get_data());
	}
	return OK;
}

void TLSContextMbedTLS::clear() {
	if (!inited) {
		return;
	}
	mbedtls_ssl_free(&tls);
	mbedtls_ssl_config_free(&conf);
	mbedtls_ctr_drbg_free(&ctr_drbg);
	mbedtls_entropy_free(&entropy);

	// Unlock and drop the certificates and key.
	_clear_certs_and_key(this);
	cookies.unref();
	inited = false;
}

mbedtls_ssl_context *TLSContextMbedTLS::get_context() {
	ERR_FAIL_COND_V(!inited, nullptr);
	return &tls;
}

TLSContextMbedTLS::TLSContextMbedTLS() {
}

TLSContextMbedTLS::~TLSContextMbedTLS() {
	clear();
}
