#include "modules/mbedtls/register_types.h"

#include "modules/mbedtls/crypto_mbedtls.h"
#include "modules/mbedtls/dtls_server_mbedtls.h"
#include "modules/mbedtls/mbedtls_threading.h"
#include "modules/mbedtls/packet_peer_mbed_dtls.h"
#include "modules/mbedtls/stream_peer_mbedtls.h"

#include "core/config/project_settings.h"

#include <psa/crypto.h>

static bool module_started = false;

void initialize_mbedtls_module(ModuleInitializationLevel p_level) {
	if (p_level != INITIALIZATION_LEVEL_CORE) {
		return;
	}

	GLOBAL_DEF("network/tls/enable_tls_v1.3", true);

	// The hooks go in before the library's shared state is set up and come out last.
	zalvo_mbedtls_threading_install();

	psa_status_t status = psa_crypto_init();
	ERR_FAIL_COND_MSG(status != PSA_SUCCESS, "Failed to initialize psa crypto. The mbedTLS modules will not work.");

	module_started = true;

	CryptoMbedTLS::initialize_crypto();
	StreamPeerMbedTLS::initialize_tls();
	PacketPeerMbedDTLS::initialize_dtls();
	DTLSServerMbedTLS::initialize();
}

void uninitialize_mbedtls_module(ModuleInitializationLevel p_level) {
	if (p_level != INITIALIZATION_LEVEL_CORE) {
		return;
	}

	if (!module_started) {
		return;
	}
	module_started = false;

	mbedtls_psa_crypto_free();

	DTLSServerMbedTLS::finalize();
	PacketPeerMbedDTLS::finalize_dtls();
	StreamPeerMbedTLS::finalize_tls();
	CryptoMbedTLS::finalize_crypto();

	zalvo_mbedtls_threading_remove();
}
