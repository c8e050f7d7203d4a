#include "scene/main/multiplayer_peer.h"

#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/templates/hashfuncs.h"

#include <atomic>

uint32_t MultiplayerPeer::generate_unique_id() const {
	const uint32_t stack_marker = 0;
	const uint32_t object_bits = uint32_t(uintptr_t(this) & 0xFFFFFFFF);
	const uint32_t stack_bits = uint32_t(uintptr_t(&stack_marker) & 0xFFFFFFFF);
	uint32_t hash = 0;
	// 0 and 1 address every peer and the server: never hand them out.
	while (hash == 0 || hash == 1) {
		uint32_t h = hash_murmur3_add32(uint32_t(OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 0), 0x7F07C65);
		h = hash_murmur3_add32(uint32_t(OS::get_singleton() ? int64_t(OS::get_singleton()->get_unix_time()) : 0), h);
		h = hash_murmur3_add32(uint32_t((OS::get_singleton() ? OS::get_singleton()->get_user_data_dir().hash64() : 0) & 0xFFFFFFFF), h);
		h = hash_murmur3_add32(object_bits, h);
		h = hash_murmur3_add32(stack_bits, h);
		hash = hash_fmix32(h) & 0x7FFFFFFF;
	}
	return hash;
}

void MultiplayerPeer::_bind_methods() {
	const StringName c = get_class_static();
	ClassDB::bind_method(D_METHOD("set_transfer_channel", "channel"), &MultiplayerPeer::set_transfer_channel);
	ClassDB::bind_method(D_METHOD("get_transfer_channel"), &MultiplayerPeer::get_transfer_channel);
	ClassDB::bind_method(D_METHOD("set_transfer_mode", "mode"), &MultiplayerPeer::set_transfer_mode);
	ClassDB::bind_method(D_METHOD("get_transfer_mode"), &MultiplayerPeer::get_transfer_mode);
	ClassDB::bind_method(D_METHOD("set_target_peer", "id"), &MultiplayerPeer::set_target_peer);
	ClassDB::bind_method(D_METHOD("get_packet_peer"), &MultiplayerPeer::get_packet_peer);
	ClassDB::bind_method(D_METHOD("get_packet_channel"), &MultiplayerPeer::get_packet_channel);
	ClassDB::bind_method(D_METHOD("get_packet_mode"), &MultiplayerPeer::get_packet_mode);
	ClassDB::bind_method(D_METHOD("poll"), &MultiplayerPeer::poll);
	ClassDB::bind_method(D_METHOD("close"), &MultiplayerPeer::close);
	ClassDB::bind_method(D_METHOD("disconnect_peer", "peer", "force"), &MultiplayerPeer::disconnect_peer, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_connection_status"), &MultiplayerPeer::get_connection_status);
	ClassDB::bind_method(D_METHOD("get_unique_id"), &MultiplayerPeer::get_unique_id);
	ClassDB::bind_method(D_METHOD("generate_unique_id"), &MultiplayerPeer::generate_unique_id);
	ClassDB::bind_method(D_METHOD("set_refuse_new_connections", "enable"), &MultiplayerPeer::set_refuse_new_connections);
	ClassDB::bind_method(D_METHOD("is_refusing_new_connections"), &MultiplayerPeer::is_refusing_new_connections);
	ClassDB::bind_method(D_METHOD("is_server_relay_supported"), &MultiplayerPeer::is_server_relay_supported);

	ClassDB::add_property(c, PropertyInfo(Variant::BOOL, "refuse_new_connections"), "set_refuse_new_connections", "is_refusing_new_connections");
	ClassDB::add_property(c, PropertyInfo(Variant::INT, "transfer_mode", PROPERTY_HINT_ENUM, "Unreliable,Unreliable Ordered,Reliable"), "set_transfer_mode", "get_transfer_mode");
	ClassDB::add_property(c, PropertyInfo(Variant::INT, "transfer_channel", PROPERTY_HINT_RANGE, "0,255,1"), "set_transfer_channel", "get_transfer_channel");

	ClassDB::bind_integer_constant(c, "ConnectionStatus", "CONNECTION_DISCONNECTED", CONNECTION_DISCONNECTED);
	ClassDB::bind_integer_constant(c, "ConnectionStatus", "CONNECTION_CONNECTING", CONNECTION_CONNECTING);
	ClassDB::bind_integer_constant(c, "ConnectionStatus", "CONNECTION_CONNECTED", CONNECTION_CONNECTED);
	ClassDB::bind_integer_constant(c, StringName(), "TARGET_PEER_BROADCAST", TARGET_PEER_BROADCAST);
	ClassDB::bind_integer_constant(c, StringName(), "TARGET_PEER_SERVER", TARGET_PEER_SERVER);
	ClassDB::bind_integer_constant(c, "TransferMode", "TRANSFER_MODE_UNRELIABLE", TRANSFER_MODE_UNRELIABLE);
	ClassDB::bind_integer_constant(c, "TransferMode", "TRANSFER_MODE_UNRELIABLE_ORDERED", TRANSFER_MODE_UNRELIABLE_ORDERED);
	ClassDB::bind_integer_constant(c, "TransferMode", "TRANSFER_MODE_RELIABLE", TRANSFER_MODE_RELIABLE);

	ClassDB::add_signal(c, MethodInfo("peer_connected", PropertyInfo(Variant::INT, "id")));
	ClassDB::add_signal(c, MethodInfo("peer_disconnected", PropertyInfo(Variant::INT, "id")));
}

/* Scripted peer */

void MultiplayerPeerExtension::_bind_methods() {
	ClassDB::set_property_default_value(get_class_static(), "transfer_mode", TRANSFER_MODE_RELIABLE);
	ClassDB::set_property_default_value(get_class_static(), "transfer_channel", 0);
}

int MultiplayerPeerExtension::get_available_packet_count() const {
	int count = 0;
	_zvvirtual__get_available_packet_count_call(&count);
	return count;
}

Error MultiplayerPeerExtension::get_packet(const uint8_t **r_buffer, int &r_buffer_size) {
	Error err = OK;
	int32_t size = 0;
	if (_zvvirtual__get_packet_call(&err, int64_t(intptr_t(r_buffer)), int64_t(intptr_t(&size)))) {
		r_buffer_size = size;
		return err;
	}
	if (_zvvirtual__get_packet_script_overridden()) {
		PackedByteArray packet;
		if (!_zvvirtual__get_packet_script_call(&packet)) {
			return FAILED;
		}
		script_packet = packet;
		if (script_packet.is_empty()) {
			return ERR_UNAVAILABLE;
		}
		*r_buffer = script_packet.ptr();
		r_buffer_size = script_packet.size();
		return OK;
	}
	static std::atomic<bool> warned{ false };
	if (!warned.exchange(true)) {
		WARN_PRINT("MultiplayerPeerExtension::_get_packet_native is unimplemented!");
	}
	return FAILED;
}

Error MultiplayerPeerExtension::put_packet(const uint8_t *p_buffer, int p_buffer_size) {
	Error err = OK;
	if (_zvvirtual__put_packet_call(&err, int64_t(intptr_t(p_buffer)), p_buffer_size)) {
		return err;
	}
	if (_zvvirtual__put_packet_script_overridden()) {
		PackedByteArray packet;
		packet.resize(p_buffer_size);
		if (p_buffer_size > 0) {
			memcpy(packet.ptrw(), p_buffer, p_buffer_size);
		}
		err = FAILED;
		_zvvirtual__put_packet_script_call(&err, packet);
		return err;
	}
	static std::atomic<bool> warned{ false };
	if (!warned.exchange(true)) {
		WARN_PRINT("MultiplayerPeerExtension::_put_packet_native is unimplemented!");
	}
	return FAILED;
}

int MultiplayerPeerExtension::get_max_packet_size() const {
	int size = 0;
	_zvvirtual__get_max_packet_size_call(&size);
	return size;
}

void MultiplayerPeerExtension::set_transfer_channel(int p_channel) {
	_zvvirtual__set_transfer_channel_call(nullptr, p_channel);
}

int MultiplayerPeerExtension::get_transfer_channel() const {
	int channel = 0;
	_zvvirtual__get_transfer_channel_call(&channel);
	return channel;
}

void MultiplayerPeerExtension::set_transfer_mode(TransferMode p_mode) {
	_zvvirtual__set_transfer_mode_call(nullptr, p_mode);
}

MultiplayerPeer::TransferMode MultiplayerPeerExtension::get_transfer_mode() const {
	TransferMode mode = TRANSFER_MODE_UNRELIABLE;
	_zvvirtual__get_transfer_mode_call(&mode);
	return mode;
}

void MultiplayerPeerExtension::set_refuse_new_connections(bool p_enable) {
	if (!_zvvirtual__set_refuse_new_connections_call(nullptr, p_enable)) {
		MultiplayerPeer::set_refuse_new_connections(p_enable);
	}
}

bool MultiplayerPeerExtension::is_refusing_new_connections() const {
	bool refusing = false;
	if (_zvvirtual__is_refusing_new_connections_call(&refusing)) {
		return refusing;
	}
	return MultiplayerPeer::is_refusing_new_connections();
}

bool MultiplayerPeerExtension::is_server_relay_supported() const {
	bool supported = false;
	_zvvirtual__is_server_relay_supported_call(&supported);
	return supported;
}

void MultiplayerPeerExtension::set_target_peer(int p_peer_id) {
	_zvvirtual__set_target_peer_call(nullptr, p_peer_id);
}

int MultiplayerPeerExtension::get_packet_peer() const {
	int peer = 0;
	_zvvirtual__get_packet_peer_call(&peer);
	return peer;
}

MultiplayerPeer::TransferMode MultiplayerPeerExtension::get_packet_mode() const {
	TransferMode mode = TRANSFER_MODE_UNRELIABLE;
	_zvvirtual__get_packet_mode_call(&mode);
	return mode;
}

int MultiplayerPeerExtension::get_packet_channel() const {
	int channel = 0;
	_zvvirtual__get_packet_channel_call(&channel);
	return channel;
}

void MultiplayerPeerExtension::disconnect_peer(int p_peer, bool p_force) {
	_zvvirtual__disconnect_peer_call(nullptr, p_peer, p_force);
}

bool MultiplayerPeerExtension::is_server() const {
	bool server = false;
	_zvvirtual__is_server_call(&server);
	return server;
}

void MultiplayerPeerExtension::poll() {
	_zvvirtual__poll_call(nullptr);
}

void MultiplayerPeerExtension::close() {
	_zvvirtual__close_call(nullptr);
}

int MultiplayerPeerExtension::get_unique_id() const {
	int id = 0;
	_zvvirtual__get_unique_id_call(&id);
	return id;
}

MultiplayerPeer::ConnectionStatus MultiplayerPeerExtension::get_connection_status() const {
	ConnectionStatus status = CONNECTION_DISCONNECTED;
	_zvvirtual__get_connection_status_call(&status);
	return status;
}
