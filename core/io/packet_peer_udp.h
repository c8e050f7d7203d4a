#pragma once

// The packet peer over one UDP socket. Received datagrams wait, with their
// sender, in a byte ring; the socket is read only when a packet call polls it.
// A peer handed out by a UDPServer shares the server's socket and is fed by it.

#include "core/io/ip.h"
#include "core/io/net_socket.h"
#include "core/io/packet_peer.h"
#include "core/templates/ring_buffer.h"

class UDPServer;

class PacketPeerUDP : public PacketPeer {
	ZVCLASS(PacketPeerUDP, PacketPeer);

protected:
	enum {
		PACKET_BUFFER_SIZE = 65536
	};

	// One record per queued datagram: 16 address bytes, 4 port bytes, 4 size bytes, payload.
	enum {
		RECORD_HEADER_SIZE = 24
	};

	RingBuffer<uint8_t> ring;
	uint8_t receive_scratch[PACKET_BUFFER_SIZE];
	uint8_t current_packet[PACKET_BUFFER_SIZE];
	IPAddress last_packet_ip;
	int last_packet_port = 0;
	int queued_packets = 0;

	IPAddress peer_addr;
	int dest_port = 0;
	bool connected = false;
	bool blocking_mode = true;
	bool broadcast_enabled = false;
	UDPServer *udp_server = nullptr;
	Ref<NetSocket> _sock;

	static void _bind_methods();

	String _get_packet_ip() const;
	Error _set_dest_address(const String &p_address, int p_port);
	Error _poll();
	void _drop_queue();
	// Opens the socket on demand for the given family.
	Error _open_for(const IPAddress &p_address, bool p_any_family, bool p_apply_broadcast);

public:
	void set_blocking_mode(bool p_enable);

	Error bind(int p_port, const IPAddress &p_bind_address = IPAddress("*"), int p_recv_buffer_size = 65536);
	void close();
	Error wait();
	bool is_bound() const;

	// Server hooks: the peer shares the server's socket and is fed by its poll.
	Error attach_server_socket(Ref<NetSocket> p_sock, IPAddress p_ip, uint16_t p_port, UDPServer *p_server);
	void detach_server_socket();
	Error queue_received_packet(IPAddress p_ip, uint32_t p_port, const uint8_t *p_buf, int p_buf_size);

	Error connect_to_host(const IPAddress &p_host, int p_port);
	bool is_socket_connected() const;

	IPAddress get_packet_ip_address() const;
	int get_packet_port() const;
	int get_local_port() const;
	void set_dest_address(const IPAddress &p_address, int p_port);

	Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override;
	Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
	int get_available_packet_count() const override;
	int get_max_packet_size() const override;
	void set_broadcast_enabled(bool p_enabled);
	Error join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name);
	Error leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name);

	PacketPeerUDP();
	~PacketPeerUDP();
};
