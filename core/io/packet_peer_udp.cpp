#include "core/io/packet_peer_udp.h"

#include "core/io/ip.h"
#include "core/io/ip_address_type_info.h"
#include "core/io/udp_server.h"
#include "core/object/class_db.h"

#include <cstring>

// Receive rings beyond this are refused growth; a script can otherwise ask for 2 GiB.
static const int MAX_RING_POWER = 24;
static const int DEFAULT_RING_POWER = 16;

void PacketPeerUDP::set_blocking_mode(bool p_enable) {
	blocking_mode = p_enable;
}

void PacketPeerUDP::set_broadcast_enabled(bool p_enabled) {
	ERR_FAIL_COND(udp_server);
	broadcast_enabled = p_enabled;
	if (_sock.is_valid() && _sock->is_open()) {
		_sock->set_broadcasting_enabled(p_enabled);
	}
}

Error PacketPeerUDP::_open_for(const IPAddress &p_address, bool p_any_family, bool p_apply_broadcast) {
	if (_sock->is_open()) {
		return OK;
	}
	IP::Type ip_type = p_address.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
	if (p_any_family) {
		ip_type = IP::TYPE_ANY;
	}
	const Error err = _sock->open(NetSocket::TYPE_UDP, ip_type);
	if (err != OK) {
		return err;
	}
	_sock->set_blocking_enabled(false);
	if (p_apply_broadcast) {
		_sock->set_broadcasting_enabled(broadcast_enabled);
	}
	return OK;
}

Error PacketPeerUDP::join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	ERR_FAIL_COND_V(udp_server, ERR_LOCKED);
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!p_multi_address.is_valid(), ERR_INVALID_PARAMETER);

	const Error err = _open_for(p_multi_address, false, true);
	ERR_FAIL_COND_V(err != OK, err);
	return _sock->join_multicast_group(p_multi_address, p_if_name);
}

Error PacketPeerUDP::leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	ERR_FAIL_COND_V(udp_server, ERR_LOCKED);
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!_sock->is_open(), ERR_UNCONFIGURED);
	return _sock->leave_multicast_group(p_multi_address, p_if_name);
}

String PacketPeerUDP::_get_packet_ip() const {
	return String(get_packet_ip_address());
}

Error PacketPeerUDP::_set_dest_address(const String &p_address, int p_port) {
	IPAddress ip;
	if (p_address.is_valid_ip_address()) {
		ip = p_address;
	} else {
		if (IP::get_singleton()) {
			ip = IP::get_singleton()->resolve_hostname(p_address);
		}
		if (!ip.is_valid()) {
			return ERR_CANT_RESOLVE;
		}
	}

	set_dest_address(ip, p_port);
	return OK;
}

int PacketPeerUDP::get_available_packet_count() const {
	// The count is only known after draining the socket into the queue.
	const Error err = const_cast<PacketPeerUDP *>(this)->_poll();
	if (err != OK) {
		return -1;
	}

	return queued_packets;
}

Error PacketPeerUDP::get_packet(const uint8_t **r_buffer, int &r_buffer_size) {
	const Error err = _poll();
	if (err != OK) {
		return err;
	}
	if (queued_packets == 0) {
		return ERR_UNAVAILABLE;
	}

	uint8_t header[RECORD_HEADER_SIZE];
	ring.read(header, RECORD_HEADER_SIZE);
	uint32_t port;
	int32_t size;
	memcpy(&port, header + 16, 4);
	memcpy(&size, header + 20, 4);
	// Records are written here only, but a bad size must never overrun the packet buffer.
	if (size < 0 || size > PACKET_BUFFER_SIZE || size > ring.data_left()) {
		_drop_queue();
		ERR_FAIL_V_MSG(ERR_BUG, "Corrupted receive queue.");
	}
	last_packet_ip.set_ipv6(header);
	last_packet_port = (int)port;
	ring.read(current_packet, size);
	--queued_packets;
	*r_buffer = current_packet;
	r_buffer_size = size;
	return OK;
}

Error PacketPeerUDP::put_packet(const uint8_t *p_buffer, int p_buffer_size) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!peer_addr.is_valid(), ERR_UNCONFIGURED);

	Error err = _open_for(peer_addr, false, true);
	ERR_FAIL_COND_V(err != OK, err);

	int sent = -1;
	do {
		if (connected && !udp_server) {
			err = _sock->send(p_buffer, p_buffer_size, sent);
		} else {
			err = _sock->sendto(p_buffer, p_buffer_size, sent, peer_addr, (uint16_t)dest_port);
		}
		if (err != OK) {
			if (err != ERR_BUSY) {
				return FAILED;
			} else if (!blocking_mode) {
				return ERR_BUSY;
			}
		}
	} while (err == ERR_BUSY);

	return OK;
}

int PacketPeerUDP::get_max_packet_size() const {
	// A conservative size that passes any path unfragmented; larger datagrams are still received.
	return 512;
}

Error PacketPeerUDP::bind(int p_port, const IPAddress &p_bind_address, int p_recv_buffer_size) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(!p_bind_address.is_valid() && !p_bind_address.is_wildcard(), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(p_port < 0 || p_port > 65535, ERR_INVALID_PARAMETER, "The local port number must be between 0 and 65535 (inclusive).");

	Error err = _open_for(p_bind_address, p_bind_address.is_wildcard(), true);
	if (err != OK) {
		return ERR_CANT_CREATE;
	}

	err = _sock->bind(p_bind_address, (uint16_t)p_port);

	if (err != OK) {
		_sock->close();
		return err;
	}

	// Bit length of the requested size, bounded so a script cannot ask for gigabytes.
	const uint32_t requested = (uint32_t)p_recv_buffer_size;
	int bits = 0;
	while (bits < 32 && (requested >> bits) != 0) {
		bits++;
	}
	ring.resize(MIN(bits, MAX_RING_POWER));
	return OK;
}

Error PacketPeerUDP::attach_server_socket(Ref<NetSocket> p_sock, IPAddress p_ip, uint16_t p_port, UDPServer *p_server) {
	udp_server = p_server;
	connected = true;
	_sock = p_sock;
	peer_addr = p_ip;
	dest_port = p_port;
	last_packet_ip = peer_addr;
	last_packet_port = dest_port;
	return OK;
}

Error PacketPeerUDP::connect_to_host(const IPAddress &p_host, int p_port) {
	ERR_FAIL_COND_V(udp_server, ERR_LOCKED);
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!p_host.is_valid(), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(p_port < 1 || p_port > 65535, ERR_INVALID_PARAMETER, "The remote port number must be between 1 and 65535 (inclusive).");

	Error err = _open_for(p_host, false, false);
	ERR_FAIL_COND_V(err != OK, ERR_CANT_OPEN);

	err = _sock->connect_to_host(p_host, (uint16_t)p_port);

	// A UDP connect only filters the peer; it completes at once or fails.
	if (err != OK) {
		close();
		ERR_FAIL_V_MSG(FAILED, "Unable to connect");
	}

	connected = true;

	peer_addr = p_host;
	dest_port = p_port;

	// Packets from other senders queued before the connect are dropped.
	_drop_queue();
	return OK;
}

bool PacketPeerUDP::is_socket_connected() const {
	return connected;
}

void PacketPeerUDP::_drop_queue() {
	ring.advance_read(ring.data_left());
	queued_packets = 0;
}

void PacketPeerUDP::close() {
	if (udp_server) {
		udp_server->remove_peer(peer_addr, dest_port);
		udp_server = nullptr;
		// The socket belongs to the server: leave it open.
		_sock = Ref<NetSocket>(NetSocket::create());
	} else if (_sock.is_valid()) {
		_sock->close();
	}
	_drop_queue();
	ring.resize(DEFAULT_RING_POWER);
	connected = false;
}

Error PacketPeerUDP::wait() {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	return _sock->poll(NetSocket::POLL_TYPE_IN, -1);
}

Error PacketPeerUDP::_poll() {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);

	if (!_sock->is_open()) {
		return FAILED;
	}
	if (udp_server) {
		return OK; // The server's poll feeds this peer.
	}

	Error err;
	int read;
	IPAddress ip;
	uint16_t port;

	while (true) {
		if (connected) {
			err = _sock->recv(receive_scratch, sizeof(receive_scratch), read);
			ip = peer_addr;
			port = (uint16_t)dest_port;
		} else {
			err = _sock->recvfrom(receive_scratch, sizeof(receive_scratch), read, ip, port);
		}

		if (err != OK) {
			if (err == ERR_BUSY) {
				break;
			}
			return FAILED;
		}

		// A full queue drops the datagram.
		queue_received_packet(ip, port, receive_scratch, read);
	}

	return OK;
}

Error PacketPeerUDP::queue_received_packet(IPAddress p_ip, uint32_t p_port, const uint8_t *p_buf, int p_buf_size) {
	if (p_buf_size < 0 || ring.space_left() < (int64_t)p_buf_size + RECORD_HEADER_SIZE) {
		return ERR_OUT_OF_MEMORY;
	}
	uint8_t header[RECORD_HEADER_SIZE];
	memcpy(header, p_ip.get_ipv6(), 16);
	memcpy(header + 16, &p_port, 4);
	const int32_t size = p_buf_size;
	memcpy(header + 20, &size, 4);
	ring.write(header, RECORD_HEADER_SIZE);
	ring.write(p_buf, p_buf_size);
	++queued_packets;
	return OK;
}

bool PacketPeerUDP::is_bound() const {
	return _sock.is_valid() && _sock->is_open();
}

IPAddress PacketPeerUDP::get_packet_ip_address() const {
	return last_packet_ip;
}

int PacketPeerUDP::get_packet_port() const {
	return last_packet_port;
}

int PacketPeerUDP::get_local_port() const {
	return NetSocket::local_port_of(_sock);
}

void PacketPeerUDP::set_dest_address(const IPAddress &p_address, int p_port) {
	ERR_FAIL_COND_MSG(connected, "Destination address cannot be set for connected sockets");
	peer_addr = p_address;
	dest_port = p_port;
}

void PacketPeerUDP::detach_server_socket() {
	udp_server = nullptr;
	_sock = Ref<NetSocket>(NetSocket::create());
	close();
}

void PacketPeerUDP::_bind_methods() {
	ClassDB::bind_method(D_METHOD("bind", "port", "bind_address", "recv_buf_size"), &PacketPeerUDP::bind, DEFVAL("*"), DEFVAL(1 << 16));
	ClassDB::bind_method(D_METHOD("close"), &PacketPeerUDP::close);
	ClassDB::bind_method(D_METHOD("wait"), &PacketPeerUDP::wait);
	ClassDB::bind_method(D_METHOD("is_bound"), &PacketPeerUDP::is_bound);
	ClassDB::bind_method(D_METHOD("connect_to_host", "host", "port"), &PacketPeerUDP::connect_to_host);
	ClassDB::bind_method(D_METHOD("is_socket_connected"), &PacketPeerUDP::is_socket_connected);
	ClassDB::bind_method(D_METHOD("get_packet_ip"), &PacketPeerUDP::_get_packet_ip);
	ClassDB::bind_method(D_METHOD("get_packet_port"), &PacketPeerUDP::get_packet_port);
	ClassDB::bind_method(D_METHOD("get_local_port"), &PacketPeerUDP::get_local_port);
	ClassDB::bind_method(D_METHOD("set_dest_address", "host", "port"), &PacketPeerUDP::_set_dest_address);
	ClassDB::bind_method(D_METHOD("set_broadcast_enabled", "enabled"), &PacketPeerUDP::set_broadcast_enabled);
	ClassDB::bind_method(D_METHOD("join_multicast_group", "multicast_address", "interface_name"), &PacketPeerUDP::join_multicast_group);
	ClassDB::bind_method(D_METHOD("leave_multicast_group", "multicast_address", "interface_name"), &PacketPeerUDP::leave_multicast_group);
}

PacketPeerUDP::PacketPeerUDP() :
		ring(DEFAULT_RING_POWER),
		_sock(Ref<NetSocket>(NetSocket::create())) {
}

PacketPeerUDP::~PacketPeerUDP() {
	close();
}
