#pragma once

// The TLS stream over any stream peer, one handshake step per poll.

#include "modules/mbedtls/tls_context_mbedtls.h"

#include "core/io/stream_peer_tls.h"

class StreamPeerMbedTLS : public StreamPeerTLS {
	ZVCLASS(StreamPeerMbedTLS, StreamPeerTLS);

private:
	Status status = STATUS_DISCONNECTED;
	Ref<StreamPeer> base;
	Ref<TLSContextMbedTLS> tls_context;

	static StreamPeerTLS *_create_func(bool p_notify_postinitialize);

	static int bio_recv(void *p_ctx, unsigned char *p_buf, size_t p_len);
	static int bio_send(void *p_ctx, const unsigned char *p_buf, size_t p_len);
	void _cleanup();

protected:
	Error _do_handshake();

public:
	virtual void poll() override;
	virtual Error accept_stream(Ref<StreamPeer> p_base, Ref<TLSOptions> p_options) override;
	virtual Error connect_to_stream(Ref<StreamPeer> p_base, const String &p_common_name, Ref<TLSOptions> p_options) override;
	virtual Status get_status() const override;
	virtual Ref<StreamPeer> get_stream() const override;

	virtual void disconnect_from_stream() override;

	virtual Error put_data(const uint8_t *p_data, int p_bytes) override;
	virtual Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;

	virtual Error get_data(uint8_t *p_buffer, int p_bytes) override;
	virtual Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;

	virtual int get_available_bytes() const override;

	static void initialize_tls();
	static void finalize_tls();

	StreamPeerMbedTLS();
	~StreamPeerMbedTLS();
};
