#pragma once

// Turns UDP peers handed out by a UDP server into DTLS peers. Abstract: the TLS
// module installs the implementation at start-up.

#include "core/io/net_socket.h"
#include "core/io/packet_peer_dtls.h"

class DTLSServer : public RefCounted {
	ZVCLASS(DTLSServer, RefCounted);

protected:
	static DTLSServer *(*_create)(bool p_notify_postinitialize);
	static void _bind_methods();

	static bool available;

public:
	static bool is_available();
	static DTLSServer *create(bool p_notify_postinitialize = true);
	// Creation function of the class registry: the installed implementation, if any.
	static Object *_create_ptr_func(bool p_notify_postinitialize) { return create(p_notify_postinitialize); }
	static void set_create_func(DTLSServer *(*p_func)(bool p_notify_postinitialize)) { _create = p_func; }
	static void set_available(bool p_available) { available = p_available; }

	virtual Error setup(Ref<TLSOptions> p_options) = 0;
	virtual void stop() = 0;
	virtual Ref<PacketPeerDTLS> take_connection(Ref<PacketPeerUDP> p_peer) = 0;

	DTLSServer() {}
};
