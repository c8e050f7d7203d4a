#pragma once

// The transport under the high-level multiplayer layer: a packet peer that links the
// local peer with remote peers by 32-bit identifiers, on numbered channels.

#include "core/extension/script_extension_virtual.h"
#include "core/io/packet_peer.h"

class MultiplayerPeer : public PacketPeer {
	ZVCLASS(MultiplayerPeer, PacketPeer);

public:
	enum {
		TARGET_PEER_BROADCAST = 0,
		TARGET_PEER_SERVER = 1,
	};

	enum TransferMode {
		TRANSFER_MODE_UNRELIABLE,
		TRANSFER_MODE_UNRELIABLE_ORDERED,
		TRANSFER_MODE_RELIABLE,
	};

	enum ConnectionStatus {
		CONNECTION_DISCONNECTED,
		CONNECTION_CONNECTING,
		CONNECTION_CONNECTED,
	};

private:
	int transfer_channel = 0;
	TransferMode transfer_mode = TRANSFER_MODE_RELIABLE;
	bool refuse_connections = false;

protected:
	static void _bind_methods();

public:
	virtual void set_transfer_channel(int p_channel) { transfer_channel = p_channel; }
	virtual int get_transfer_channel() const { return transfer_channel; }
	virtual void set_transfer_mode(TransferMode p_mode) { transfer_mode = p_mode; }
	virtual TransferMode get_transfer_mode() const { return transfer_mode; }
	virtual void set_refuse_new_connections(bool p_enable) { refuse_connections = p_enable; }
	virtual bool is_refusing_new_connections() const { return refuse_connections; }
	virtual bool is_server_relay_supported() const { return false; }

	virtual void set_target_peer(int p_peer_id) = 0;
	virtual int get_packet_peer() const = 0;
	virtual TransferMode get_packet_mode() const = 0;
	virtual int get_packet_channel() const = 0;
	virtual void disconnect_peer(int p_peer, bool p_force = false) = 0;
	virtual bool is_server() const = 0;
	virtual void poll() = 0;
	virtual void close() = 0;
	virtual int get_unique_id() const = 0;
	virtual ConnectionStatus get_connection_status() const = 0;

	uint32_t generate_unique_id() const;
};

// A peer whose every operation a script or a native extension supplies.
class MultiplayerPeerExtension : public MultiplayerPeer {
	ZVCLASS(MultiplayerPeerExtension, MultiplayerPeer);

	PackedByteArray script_packet;

protected:
	static void _bind_methods();

	ZVVIRTUAL(_get_packet, ZVVIRTUAL_OPTIONAL, Error(int64_t, int64_t))
	ZVVIRTUAL(_put_packet, ZVVIRTUAL_OPTIONAL, Error(int64_t, int))
	ZVVIRTUAL(_get_available_packet_count, ZVVIRTUAL_REQUIRED | ZVVIRTUAL_CONST, int())
	ZVVIRTUAL(_get_max_packet_size, ZVVIRTUAL_REQUIRED | ZVVIRTUAL_CONST, int())
	ZVVIRTUAL(_get_packet_script, ZVVIRTUAL_OPTIONAL, PackedByteArray())
	ZVVIRTUAL(_put_packet_script, ZVVIRTUAL_OPTIONAL, Error(PackedByteArray))
	ZVVIRTUAL(_get_packet_channel, ZVVIRTUAL_REQUIRED | ZVVIRTUAL_CONST, int())
	ZVVIRTUAL(_get_packet_mode, ZVVIRTUAL_REQUIRED | ZVVIRTUAL_CONST, MultiplayerPeer::TransferMode())
	ZVVIRTUAL(_set_transfer_channel, ZVVIRTUAL_REQUIRED, void(int))
	ZVVIRTUAL(_get_transfer_channel, ZVVIRTUAL_REQUIRED | ZVVIRTUAL_CONST, int())
	ZVVIRTUAL(_set_transfer_mode, ZVVIRTUAL_REQUIRED, void(MultiplayerPeer::TransferMode))
	ZVVIRTUAL(_get_transfer_mode, ZVVIRTUAL_REQUIRED | ZVVIRTUAL_CONST, MultiplayerPeer::TransferMode())
	ZVVIRTUAL(_set_target_peer, ZVVIRTUAL_REQUIRED, void(int))
	ZVVIRTUAL(_get_packet_peer, ZVVIRTUAL_REQUIRED | ZVVIRTUAL_CONST, int())
	ZVVIRTUAL(_is_server, ZVVIRTUAL_REQUIRED | ZVVIRTUAL_CONST, bool())
	ZVVIRTUAL(_poll, ZVVIRTUAL_REQUIRED, void())
	ZVVIRTUAL(_close, ZVVIRTUAL_REQUIRED, void())
	ZVVIRTUAL(_disconnect_peer, ZVVIRTUAL_REQUIRED, void(int, bool))
	ZVVIRTUAL(_get_unique_id, ZVVIRTUAL_REQUIRED | ZVVIRTUAL_CONST, int())
	ZVVIRTUAL(_set_refuse_new_connections, ZVVIRTUAL_OPTIONAL, void(bool))
	ZVVIRTUAL(_is_refusing_new_connections, ZVVIRTUAL_OPTIONAL | ZVVIRTUAL_CONST, bool())
	ZVVIRTUAL(_is_server_relay_supported, ZVVIRTUAL_OPTIONAL | ZVVIRTUAL_CONST, bool())
	ZVVIRTUAL(_get_connection_status, ZVVIRTUAL_REQUIRED | ZVVIRTUAL_CONST, MultiplayerPeer::ConnectionStatus())

public:
	int get_available_packet_count() const override;
	Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
	Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override;
	int get_max_packet_size() const override;

	void set_transfer_channel(int p_channel) override;
	int get_transfer_channel() const override;
	void set_transfer_mode(TransferMode p_mode) override;
	TransferMode get_transfer_mode() const override;
	void set_refuse_new_connections(bool p_enable) override;
	bool is_refusing_new_connections() const override;
	bool is_server_relay_supported() const override;

	void set_target_peer(int p_peer_id) override;
	int get_packet_peer() const override;
	TransferMode get_packet_mode() const override;
	int get_packet_channel() const override;
	void disconnect_peer(int p_peer, bool p_force = false) override;
	bool is_server() const override;
	void poll() override;
	void close() override;
	int get_unique_id() const override;
	ConnectionStatus get_connection_status() const override;
};
