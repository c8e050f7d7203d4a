#pragma once

// Hands out DTLS peers for UDP peers taken from a UDP server; all share one
// cookie context.

#include "modules/mbedtls/tls_context_mbedtls.h"

#include "core/io/dtls_server.h"

class DTLSServerMbedTLS : public DTLSServer {
	ZVCLASS(DTLSServerMbedTLS, DTLSServer);

private:
	static DTLSServer *_create_func(bool p_notify_postinitialize);
	Ref<TLSOptions> tls_options;
	Ref<CookieContextMbedTLS> cookies;

public:
	static void initialize();
	static void finalize();

	virtual Error setup(Ref<TLSOptions> p_options) override;
	virtual void stop() override;
	virtual Ref<PacketPeerDTLS> take_connection(Ref<PacketPeerUDP> p_peer) override;

	DTLSServerMbedTLS();
	~DTLSServerMbedTLS();
};
