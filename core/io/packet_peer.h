#pragma once

// Connections that move whole messages. PacketPeer adds Variant packets on top
// of four primitives; PacketPeerStream frames packets over any byte stream
// (4-byte little-endian length, then the payload); PacketPeerExtension takes
// its primitives from a script or a native extension.

#include "core/error/error_list.h"
#include "core/extension/script_extension_virtual.h"
#include "core/io/stream_peer.h"
#include "core/object/ref_counted.h"
#include "core/templates/ring_buffer.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

class PacketPeer : public RefCounted {
	ZVCLASS(PacketPeer, RefCounted);

	Variant _bnd_get_var(bool p_allow_objects = false);

	Error _put_packet(const Vector<uint8_t> &p_buffer);
	Vector<uint8_t> _get_packet();
	Error _get_packet_error() const;

	Error last_packet_error = OK;

	int encode_buffer_max_size = 8 * 1024 * 1024;
	Vector<uint8_t> encode_buffer;

protected:
	static void _bind_methods();

public:
	virtual int get_available_packet_count() const = 0;
	// The returned pointer stays valid until the next call on the peer.
	virtual Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) = 0;
	virtual Error put_packet(const uint8_t *p_buffer, int p_buffer_size) = 0;

	virtual int get_max_packet_size() const = 0;

	virtual Error get_packet_bytes(Vector<uint8_t> &r_buffer);
	virtual Error put_packet_bytes(const Vector<uint8_t> &p_buffer);

	virtual Error get_var(Variant &r_variant, bool p_allow_objects = false);
	virtual Error put_var(const Variant &p_packet, bool p_full_objects = false);

	void set_encode_buffer_max_size(int p_max_size);
	int get_encode_buffer_max_size() const;

	PacketPeer() {}
	~PacketPeer() {}
};

// A packet peer whose primitives a script or a native extension supplies.
class PacketPeerExtension : public PacketPeer {
	ZVCLASS(PacketPeerExtension, PacketPeer);

protected:
	static void _bind_methods();

	// Scripts get the addresses as integers; extensions get them as they are.
	ZVVIRTUAL(_get_packet, ZVVIRTUAL_OPTIONAL, Error(const uint8_t **, int32_t *))
	ZVVIRTUAL(_put_packet, ZVVIRTUAL_OPTIONAL, Error(const uint8_t *, int))
	ZVVIRTUAL(_get_available_packet_count, ZVVIRTUAL_REQUIRED | ZVVIRTUAL_CONST, int())
	ZVVIRTUAL(_get_max_packet_size, ZVVIRTUAL_REQUIRED | ZVVIRTUAL_CONST, int())

public:
	virtual Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
	virtual Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override;
	virtual int get_available_packet_count() const override;
	virtual int get_max_packet_size() const override;

	PacketPeerExtension() {}
};

// Packets framed over a byte stream.
class PacketPeerStream : public PacketPeer {
	ZVCLASS(PacketPeerStream, PacketPeer);

	// The stream is read without blocking into the ring, frames are taken from there.
	Ref<StreamPeer> peer;
	mutable RingBuffer<uint8_t> ring_buffer;
	mutable Vector<uint8_t> input_buffer;
	mutable Vector<uint8_t> output_buffer;

	Error _poll_buffer() const;

protected:
	static void _bind_methods();

public:
	virtual int get_available_packet_count() const override;
	virtual Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
	virtual Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override;

	virtual int get_max_packet_size() const override;

	void set_stream_peer(const Ref<StreamPeer> &p_peer);
	Ref<StreamPeer> get_stream_peer() const;
	void set_input_buffer_max_size(int p_max_size);
	int get_input_buffer_max_size() const;
	void set_output_buffer_max_size(int p_max_size);
	int get_output_buffer_max_size() const;

	PacketPeerStream();
};
