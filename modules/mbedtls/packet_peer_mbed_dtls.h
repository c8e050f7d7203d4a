#pragma once

// DTLS over a connected UDP peer: one record per datagram, the handshake
// advanced by poll with the library's retransmission timer.

#include "modules/mbedtls/tls_context_mbedtls.h"

#include "core/io/packet_peer_dtls.h"

#include <mbedtls/timing.h>

class PacketPeerMbedDTLS : public PacketPeerDTLS {
	ZVCLASS(PacketPeerMbedDTLS, PacketPeerDTLS);

private:
	enum {
		PACKET_BUFFER_SIZE = 65536
	};

	uint8_t record_buffer[PACKET_BUFFER_SIZE];

	Status status = STATUS_DISCONNECTED;

	Ref<PacketPeerUDP> base;
	Ref<TLSContextMbedTLS> tls_context;
	mbedtls_timing_delay_context retransmit_timer;

	static PacketPeerDTLS *_create_func(bool p_notify_postinitialize);

	static int bio_recv(void *p_ctx, unsigned char *p_buf, size_t p_len);
	static int bio_send(void *p_ctx, const unsigned char *p_buf, size_t p_len);
	void _cleanup();

protected:
	Error _do_handshake();

public:
	virtual void poll() override;
	virtual Error accept_peer(Ref<PacketPeerUDP> p_base, Ref<TLSOptions> p_options, Ref<CookieContextMbedTLS> p_cookies = Ref<CookieContextMbedTLS>());
	virtual Error connect_to_peer(Ref<PacketPeerUDP> p_base, const String &p_hostname, Ref<TLSOptions> p_options = Ref<TLSOptions>()) override;
	virtual Status get_status() const override;

	virtual void disconnect_from_peer() override;

	virtual Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
	virtual Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override;

	virtual int get_available_packet_count() const override;
	virtual int get_max_packet_size() const override;

	static void initialize_dtls();
	static void finalize_dtls();

	PacketPeerMbedDTLS();
	~PacketPeerMbedDTLS();
};
