#pragma once

// The operating-system socket behind every networking object that touches the
// wire: one TCP or UDP socket over IPv4, IPv6 or both. This class is only the
// contract; the platform registers the one implementation at start-up.

#include "core/io/ip.h"
#include "core/io/ip_address.h"
#include "core/object/ref_counted.h"

class NetSocket : public RefCounted {
	ZVCLASS(NetSocket, RefCounted);

protected:
	static NetSocket *(*_create)();

public:
	enum PollType {
		POLL_TYPE_IN,
		POLL_TYPE_OUT,
		POLL_TYPE_IN_OUT
	};

	enum Type {
		TYPE_NONE,
		TYPE_TCP,
		TYPE_UDP,
	};

	// A new, unopened socket; null (with a report) before the platform set its hook.
	static NetSocket *create();
	// The platform installs its creation hook at start-up and clears it (null) at shut-down.
	static void set_create_func(NetSocket *(*p_func)()) { _create = p_func; }
	static bool has_create_func() { return _create != nullptr; }

	virtual Error open(Type p_type, IP::Type &ip_type) = 0;
	virtual void close() = 0;
	virtual Error bind(IPAddress p_addr, uint16_t p_port) = 0;
	virtual Error listen(int p_max_pending) = 0;
	virtual Error connect_to_host(IPAddress p_addr, uint16_t p_port) = 0;
	virtual Error poll(PollType p_type, int timeout) const = 0;
	virtual Error recv(uint8_t *p_buffer, int p_len, int &r_read) = 0;
	virtual Error recvfrom(uint8_t *p_buffer, int p_len, int &r_read, IPAddress &r_ip, uint16_t &r_port, bool p_peek = false) = 0;
	virtual Error send(const uint8_t *p_buffer, int p_len, int &r_sent) = 0;
	virtual Error sendto(const uint8_t *p_buffer, int p_len, int &r_sent, IPAddress p_ip, uint16_t p_port) = 0;
	virtual Ref<NetSocket> accept(IPAddress &r_ip, uint16_t &r_port) = 0;

	virtual bool is_open() const = 0;
	virtual int get_available_bytes() const = 0;
	// Either pointer may be null when the caller does not need that part.
	virtual Error get_socket_address(IPAddress *r_ip, uint16_t *r_port) const = 0;

	// The local port of a socket; no socket (a platform without networking) has port 0.
	static int local_port_of(const Ref<NetSocket> &p_sock) {
		if (p_sock.is_null()) {
			return 0;
		}
		uint16_t local_port = 0;
		p_sock->get_socket_address(nullptr, &local_port);
		return local_port;
	}

	virtual Error set_broadcasting_enabled(bool p_enabled) = 0;
	virtual void set_blocking_enabled(bool p_enabled) = 0;
	virtual void set_ipv6_only_enabled(bool p_enabled) = 0;
	virtual void set_tcp_no_delay_enabled(bool p_enabled) = 0;
	virtual void set_reuse_address_enabled(bool p_enabled) = 0;
	virtual Error join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) = 0;
	virtual Error leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) = 0;

	virtual ~NetSocket() {}
};
