#pragma once

// The engine's compact binary form of any Variant value, and the little-endian
// byte helpers it is built on. Every multi-byte number is stored least
// significant byte first, one byte at a time, so buffers need no alignment.

#include "core/object/ref_counted.h"
#include "core/typedefs.h"
#include "core/variant/variant.h"

#include <cstring>

// Deepest nesting accepted by the encoder and decoder (the top value has depth 0).
static constexpr int MARSHALLS_MAX_RECURSION_DEPTH = 1024;

static inline unsigned int encode_uint16(uint16_t p_uint, uint8_t *p_arr) {
	for (int i = 0; i < 2; i++) {
		*p_arr = p_uint & 0xFF;
		p_arr++;
		p_uint >>= 8;
	}
	return sizeof(uint16_t);
}

static inline unsigned int encode_uint32(uint32_t p_uint, uint8_t *p_arr) {
	for (int i = 0; i < 4; i++) {
		*p_arr = p_uint & 0xFF;
		p_arr++;
		p_uint >>= 8;
	}
	return sizeof(uint32_t);
}

static inline unsigned int encode_uint64(uint64_t p_uint, uint8_t *p_arr) {
	for (int i = 0; i < 8; i++) {
		*p_arr = p_uint & 0xFF;
		p_arr++;
		p_uint >>= 8;
	}
	return sizeof(uint64_t);
}

static inline unsigned int encode_float(float p_float, uint8_t *p_arr) {
	uint32_t bits;
	memcpy(&bits, &p_float, sizeof(bits));
	return encode_uint32(bits, p_arr);
}

static inline unsigned int encode_double(double p_double, uint8_t *p_arr) {
	uint64_t bits;
	memcpy(&bits, &p_double, sizeof(bits));
	return encode_uint64(bits, p_arr);
}

static inline uint16_t decode_uint16(const uint8_t *p_arr) {
	uint16_t u = 0;
	for (int i = 0; i < 2; i++) {
		u |= (uint16_t)((uint16_t)p_arr[i] << (i * 8));
	}
	return u;
}

static inline uint32_t decode_uint32(const uint8_t *p_arr) {
	uint32_t u = 0;
	for (int i = 0; i < 4; i++) {
		u |= (uint32_t)p_arr[i] << (i * 8);
	}
	return u;
}

static inline uint64_t decode_uint64(const uint8_t *p_arr) {
	uint64_t u = 0;
	for (int i = 0; i < 8; i++) {
		u |= (uint64_t)p_arr[i] << (i * 8);
	}
	return u;
}

static inline float decode_float(const uint8_t *p_arr) {
	uint32_t bits = decode_uint32(p_arr);
	float f;
	memcpy(&f, &bits, sizeof(f));
	return f;
}

static inline double decode_double(const uint8_t *p_arr) {
	uint64_t bits = decode_uint64(p_arr);
	double d;
	memcpy(&d, &bits, sizeof(d));
	return d;
}

// Stands in for an object that travelled as its instance identifier only, so
// decoding untrusted bytes never instantiates the original class.
class EncodedObjectAsID : public RefCounted {
	ZVCLASS(EncodedObjectAsID, RefCounted);

	ObjectID id;

	// Scripts see the identifier as a plain int.
	void _set_object_id_int(int64_t p_id) { id = ObjectID(p_id); }
	int64_t _get_object_id_int() const { return (int64_t)(uint64_t)id; }

protected:
	static void _bind_methods();

public:
	void set_object_id(ObjectID p_id) { id = p_id; }
	ObjectID get_object_id() const { return id; }

	EncodedObjectAsID() {}
};

Error encode_variant(const Variant &p_variant, uint8_t *r_buffer, int &r_len, bool p_full_objects = false, int p_depth = 0);
Error decode_variant(Variant &r_variant, const uint8_t *p_buffer, int p_len, int *r_len = nullptr, bool p_allow_objects = false, int p_depth = 0);

// Helpers shared with the container codecs; exposed for their tests.
void encode_string_field(const String &p_string, uint8_t *&r_buffer, int &r_len);
Error _decode_string(const uint8_t *&r_buf, int &r_len, int *r_consumed, String &r_string);
