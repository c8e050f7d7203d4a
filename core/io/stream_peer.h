#pragma once

// Byte-stream connections. Each concrete stream implements five primitives; the
// typed layer (fixed-width numbers, floats, strings, encoded Variants) is built
// once here on top of them, little-endian unless big_endian is set.

#include "core/error/error_list.h"
#include "core/extension/script_extension_virtual.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

class StreamPeer : public RefCounted {
	ZVCLASS(StreamPeer, RefCounted);

protected:
	static void _bind_methods();

	// Script forms of the primitives.
	Error _put_data(const Vector<uint8_t> &p_data);
	Array _put_partial_data(const Vector<uint8_t> &p_data);
	Array _get_data(int p_bytes);
	Array _get_partial_data(int p_bytes);

	bool big_endian = false;

public:
	// Sends all bytes; may wait until they are accepted.
	virtual Error put_data(const uint8_t *p_data, int p_bytes) = 0;
	// Sends what can be sent now; r_sent tells how much.
	virtual Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) = 0;
	// Fills exactly p_bytes; may wait for them.
	virtual Error get_data(uint8_t *p_buffer, int p_bytes) = 0;
	// Delivers up to p_bytes that are available now.
	virtual Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) = 0;
	virtual int get_available_bytes() const = 0;

	void set_big_endian(bool p_big_endian);
	bool is_big_endian_enabled() const;

	void put_8(int8_t p_val);
	void put_u8(uint8_t p_val);
	void put_16(int16_t p_val);
	void put_u16(uint16_t p_val);
	void put_32(int32_t p_val);
	void put_u32(uint32_t p_val);
	void put_64(int64_t p_val);
	void put_u64(uint64_t p_val);
	void put_half(float p_val);
	void put_float(float p_val);
	void put_double(double p_val);
	void put_string(const String &p_string);
	void put_utf8_string(const String &p_string);
	void put_var(const Variant &p_variant, bool p_full_objects = false);

	uint8_t get_u8();
	int8_t get_8();
	uint16_t get_u16();
	int16_t get_16();
	uint32_t get_u32();
	int32_t get_32();
	uint64_t get_u64();
	int64_t get_64();
	float get_half();
	float get_float();
	double get_double();
	String get_string(int p_bytes = -1);
	String get_utf8_string(int p_bytes = -1);
	Variant get_var(bool p_allow_objects = false);

	StreamPeer() {}
};

// A stream whose primitives a script or a native extension supplies.
class StreamPeerExtension : public StreamPeer {
	ZVCLASS(StreamPeerExtension, StreamPeer);

protected:
	static void _bind_methods();

	// Scripts get the addresses as integers; extensions get them as they are.
	ZVVIRTUAL(_get_data, ZVVIRTUAL_OPTIONAL, Error(uint8_t *, int, int32_t *))
	ZVVIRTUAL(_get_partial_data, ZVVIRTUAL_OPTIONAL, Error(uint8_t *, int, int32_t *))
	ZVVIRTUAL(_put_data, ZVVIRTUAL_OPTIONAL, Error(const uint8_t *, int, int32_t *))
	ZVVIRTUAL(_put_partial_data, ZVVIRTUAL_OPTIONAL, Error(const uint8_t *, int, int32_t *))
	ZVVIRTUAL(_get_available_bytes, ZVVIRTUAL_REQUIRED | ZVVIRTUAL_CONST, int())

public:
	virtual Error put_data(const uint8_t *p_data, int p_bytes) override;
	virtual Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
	virtual Error get_data(uint8_t *p_buffer, int p_bytes) override;
	virtual Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
	virtual int get_available_bytes() const override;

	StreamPeerExtension() {}
};

// A growable byte array with a cursor, read and written as a stream.
class StreamPeerBuffer : public StreamPeer {
	ZVCLASS(StreamPeerBuffer, StreamPeer);

	Vector<uint8_t> data;
	int position = 0;

protected:
	static void _bind_methods();

public:
	virtual Error put_data(const uint8_t *p_data, int p_bytes) override;
	virtual Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
	virtual Error get_data(uint8_t *p_buffer, int p_bytes) override;
	virtual Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
	virtual int get_available_bytes() const override;

	void seek(int p_pos);
	int get_size() const;
	int get_position() const;
	void resize(int p_size);

	void set_data_array(const Vector<uint8_t> &p_data);
	Vector<uint8_t> get_data_array() const;

	void clear();

	Ref<StreamPeerBuffer> duplicate() const;

	StreamPeerBuffer() {}
};
