#pragma once

// A packet peer secured with DTLS over a connected UDP peer. Abstract: the TLS
// module installs the implementation at start-up.

#include "core/crypto/crypto.h"
#include "core/io/packet_peer_udp.h"

class PacketPeerDTLS : public PacketPeer {
	ZVCLASS(PacketPeerDTLS, PacketPeer);

protected:
	static PacketPeerDTLS *(*_create)(bool p_notify_postinitialize);
	static void _bind_methods();

	static bool available;

public:
	enum Status {
		STATUS_DISCONNECTED,
		STATUS_HANDSHAKING,
		STATUS_CONNECTED,
		STATUS_ERROR,
		STATUS_ERROR_HOSTNAME_MISMATCH
	};

	virtual void poll() = 0;
	virtual Error connect_to_peer(Ref<PacketPeerUDP> p_base, const String &p_hostname, Ref<TLSOptions> p_options = Ref<TLSOptions>()) = 0;
	virtual void disconnect_from_peer() = 0;
	virtual Status get_status() const = 0;

	static PacketPeerDTLS *create(bool p_notify_postinitialize = true);
	// Creation function of the class registry: the installed implementation, if any.
	static Object *_create_ptr_func(bool p_notify_postinitialize) { return create(p_notify_postinitialize); }
	static void set_create_func(PacketPeerDTLS *(*p_func)(bool p_notify_postinitialize)) { _create = p_func; }
	static void set_available(bool p_available) { available = p_available; }
	static bool is_available();

	PacketPeerDTLS() {}
};
