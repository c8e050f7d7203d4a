#include "core/io/stream_peer.h"

#include "core/io/marshalls.h"
#include "core/object/class_db.h"

#include <cstring>

// Fixed-width values are built in a local buffer in the stream's byte order.
static void _store(uint64_t p_value, uint8_t *r_buf, int p_width, bool p_big_endian) {
	for (int i = 0; i < p_width; i++) {
		const int shift = p_big_endian ? (p_width - 1 - i) * 8 : i * 8;
		r_buf[i] = (uint8_t)((p_value >> shift) & 0xFF);
	}
}

static uint64_t _load(const uint8_t *p_buf, int p_width, bool p_big_endian) {
	uint64_t value = 0;
	for (int i = 0; i < p_width; i++) {
		const int shift = p_big_endian ? (p_width - 1 - i) * 8 : i * 8;
		value |= (uint64_t)p_buf[i] << shift;
	}
	return value;
}

// binary32 to binary16 with truncated mantissa; tiny values flush to +0.
static uint16_t _float_to_half(float p_value) {
	uint32_t bits;
	memcpy(&bits, &p_value, 4);
	const uint32_t sign = (bits >> 31) & 1;
	const uint32_t exponent = (bits >> 23) & 0xFF;
	const uint32_t mantissa = bits & 0x7FFFFF;
	if (exponent >= 143) {
		if (exponent == 255 && mantissa != 0) {
			return (uint16_t)((sign << 15) | 0x7FFF);
		}
		return (uint16_t)((sign << 15) | 0x7C00);
	}
	if (exponent <= 112) {
		return 0;
	}
	return (uint16_t)((sign << 15) | ((exponent - 112) << 10) | (mantissa >> 13));
}

// Exact binary16 to binary32.
static float _half_to_float(uint16_t p_half) {
	const uint32_t sign = (uint32_t)(p_half >> 15) << 31;
	uint32_t exponent = (p_half >> 10) & 0x1F;
	uint32_t mantissa = p_half & 0x3FF;
	uint32_t bits;
	if (exponent == 0) {
		if (mantissa == 0) {
			bits = sign;
		} else {
			// Subnormal: shift the mantissa up until its leading bit is the implicit one.
			int e = -1;
			do {
				e++;
				mantissa <<= 1;
			} while ((mantissa & 0x400) == 0);
			mantissa &= 0x3FF;
			bits = sign | ((uint32_t)(127 - 15 - e) << 23) | (mantissa << 13);
		}
	} else if (exponent == 0x1F) {
		bits = sign | 0x7F800000 | (mantissa << 13);
	} else {
		bits = sign | ((exponent + (127 - 15)) << 23) | (mantissa << 13);
	}
	float ret;
	memcpy(&ret, &bits, 4);
	return ret;
}

Error StreamPeer::_put_data(const Vector<uint8_t> &p_data) {
	const int len = p_data.size();
	if (len == 0) {
		return OK;
	}
	return put_data(p_data.ptr(), len);
}

Array StreamPeer::_put_partial_data(const Vector<uint8_t> &p_data) {
	Array ret;
	const int len = p_data.size();
	if (len == 0) {
		ret.push_back(OK);
		ret.push_back(0);
		return ret;
	}
	int sent = 0;
	const Error err = put_partial_data(p_data.ptr(), len, sent);
	if (err != OK) {
		sent = 0;
	}
	ret.push_back(err);
	ret.push_back(sent);
	return ret;
}

Array StreamPeer::_get_data(int p_bytes) {
	Array ret;
	Vector<uint8_t> data;
	if (p_bytes < 0 || data.resize(p_bytes) != OK || data.size() != p_bytes) {
		ret.push_back(ERR_OUT_OF_MEMORY);
		ret.push_back(Vector<uint8_t>());
		return ret;
	}
	const Error err = get_data(data.ptrw(), p_bytes);
	ret.push_back(err);
	ret.push_back(data);
	return ret;
}

Array StreamPeer::_get_partial_data(int p_bytes) {
	Array ret;
	Vector<uint8_t> data;
	if (p_bytes < 0 || data.resize(p_bytes) != OK || data.size() != p_bytes) {
		ret.push_back(ERR_OUT_OF_MEMORY);
		ret.push_back(Vector<uint8_t>());
		return ret;
	}
	int received = 0;
	const Error err = get_partial_data(data.ptrw(), p_bytes, received);
	if (err != OK) {
		data.clear();
	} else if (received != data.size()) {
		data.resize(CLAMP(received, 0, p_bytes));
	}
	ret.push_back(err);
	ret.push_back(data);
	return ret;
}

void StreamPeer::set_big_endian(bool p_big_endian) {
	big_endian = p_big_endian;
}

bool StreamPeer::is_big_endian_enabled() const {
	return big_endian;
}

void StreamPeer::put_u8(uint8_t p_val) {
	put_data(&p_val, 1);
}

void StreamPeer::put_8(int8_t p_val) {
	put_u8((uint8_t)p_val);
}

void StreamPeer::put_u16(uint16_t p_val) {
	uint8_t buf[2];
	_store(p_val, buf, 2, big_endian);
	put_data(buf, 2);
}

void StreamPeer::put_16(int16_t p_val) {
	put_u16((uint16_t)p_val);
}

void StreamPeer::put_u32(uint32_t p_val) {
	uint8_t buf[4];
	_store(p_val, buf, 4, big_endian);
	put_data(buf, 4);
}

void StreamPeer::put_32(int32_t p_val) {
	put_u32((uint32_t)p_val);
}

void StreamPeer::put_u64(uint64_t p_val) {
	uint8_t buf[8];
	_store(p_val, buf, 8, big_endian);
	put_data(buf, 8);
}

void StreamPeer::put_64(int64_t p_val) {
	put_u64((uint64_t)p_val);
}

void StreamPeer::put_half(float p_val) {
	put_u16(_float_to_half(p_val));
}

void StreamPeer::put_float(float p_val) {
	uint32_t bits;
	memcpy(&bits, &p_val, 4);
	put_u32(bits);
}

void StreamPeer::put_double(double p_val) {
	uint64_t bits;
	memcpy(&bits, &p_val, 8);
	put_u64(bits);
}

void StreamPeer::put_string(const String &p_string) {
	const CharString cs = p_string.ascii();
	put_u32((uint32_t)cs.length());
	put_data((const uint8_t *)cs.get_data(), cs.length());
}

void StreamPeer::put_utf8_string(const String &p_string) {
	const CharString cs = p_string.utf8();
	put_u32((uint32_t)cs.length());
	put_data((const uint8_t *)cs.get_data(), cs.length());
}

void StreamPeer::put_var(const Variant &p_variant, bool p_full_objects) {
	int len = 0;
	Vector<uint8_t> buf;
	encode_variant(p_variant, nullptr, len, p_full_objects);
	if (len < 0 || buf.resize(len) != OK) {
		return;
	}
	put_32(len);
	encode_variant(p_variant, buf.ptrw(), len, p_full_objects);
	put_data(buf.ptr(), buf.size());
}

uint8_t StreamPeer::get_u8() {
	uint8_t buf[1] = {};
	get_data(buf, 1);
	return buf[0];
}

int8_t StreamPeer::get_8() {
	return (int8_t)get_u8();
}

// A short read leaves the undelivered bytes of the local buffer at zero.
uint16_t StreamPeer::get_u16() {
	uint8_t buf[2] = {};
	get_data(buf, 2);
	return (uint16_t)_load(buf, 2, big_endian);
}

int16_t StreamPeer::get_16() {
	return (int16_t)get_u16();
}

uint32_t StreamPeer::get_u32() {
	uint8_t buf[4] = {};
	get_data(buf, 4);
	return (uint32_t)_load(buf, 4, big_endian);
}

int32_t StreamPeer::get_32() {
	return (int32_t)get_u32();
}

uint64_t StreamPeer::get_u64() {
	uint8_t buf[8] = {};
	get_data(buf, 8);
	return _load(buf, 8, big_endian);
}

int64_t StreamPeer::get_64() {
	return (int64_t)get_u64();
}

float StreamPeer::get_half() {
	return _half_to_float(get_u16());
}

float StreamPeer::get_float() {
	const uint32_t bits = get_u32();
	float ret;
	memcpy(&ret, &bits, 4);
	return ret;
}

double StreamPeer::get_double() {
	const uint64_t bits = get_u64();
	double ret;
	memcpy(&ret, &bits, 8);
	return ret;
}

String StreamPeer::get_string(int p_bytes) {
	if (p_bytes < 0) {
		p_bytes = get_32();
	}
	ERR_FAIL_COND_V(p_bytes < 0, String());

	// Room for the terminator; counted wide so the largest count cannot overflow.
	const int64_t alloc = (int64_t)p_bytes + 1;
	Vector<char> buf;
	Error err = buf.resize(alloc) == OK && buf.size() == alloc ? OK : ERR_OUT_OF_MEMORY;
	if (err == OK) {
		err = get_data((uint8_t *)buf.ptrw(), p_bytes);
	}
	ERR_FAIL_COND_V(err != OK, String());
	buf.ptrw()[p_bytes] = 0;
	String ret;
	ret.append_latin1(buf.ptr());
	return ret;
}

String StreamPeer::get_utf8_string(int p_bytes) {
	if (p_bytes < 0) {
		p_bytes = get_32();
	}
	ERR_FAIL_COND_V(p_bytes < 0, String());

	Vector<uint8_t> buf;
	Error err = buf.resize(p_bytes) == OK && buf.size() == p_bytes ? OK : ERR_OUT_OF_MEMORY;
	if (err == OK) {
		err = get_data(buf.ptrw(), p_bytes);
	}
	ERR_FAIL_COND_V(err != OK, String());

	String ret;
	ret.append_utf8((const char *)buf.ptr(), buf.size());
	return ret;
}

Variant StreamPeer::get_var(bool p_allow_objects) {
	const int len = get_32();
	Vector<uint8_t> var;
	Error err = len >= 0 && var.resize(len) == OK && var.size() == len ? OK : ERR_OUT_OF_MEMORY;
	if (err == OK) {
		err = get_data(var.ptrw(), len);
	}
	ERR_FAIL_COND_V(err != OK, Variant());

	Variant ret;
	err = decode_variant(ret, var.ptr(), len, nullptr, p_allow_objects);
	ERR_FAIL_COND_V_MSG(err != OK, Variant(), "Error when trying to decode Variant.");

	return ret;
}

void StreamPeer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("put_data", "data"), &StreamPeer::_put_data);
	ClassDB::bind_method(D_METHOD("put_partial_data", "data"), &StreamPeer::_put_partial_data);

	ClassDB::bind_method(D_METHOD("get_data", "bytes"), &StreamPeer::_get_data);
	ClassDB::bind_method(D_METHOD("get_partial_data", "bytes"), &StreamPeer::_get_partial_data);

	ClassDB::bind_method(D_METHOD("get_available_bytes"), &StreamPeer::get_available_bytes);

	ClassDB::bind_method(D_METHOD("set_big_endian", "enable"), &StreamPeer::set_big_endian);
	ClassDB::bind_method(D_METHOD("is_big_endian_enabled"), &StreamPeer::is_big_endian_enabled);

	ClassDB::bind_method(D_METHOD("put_8", "value"), &StreamPeer::put_8);
	ClassDB::bind_method(D_METHOD("put_u8", "value"), &StreamPeer::put_u8);
	ClassDB::bind_method(D_METHOD("put_16", "value"), &StreamPeer::put_16);
	ClassDB::bind_method(D_METHOD("put_u16", "value"), &StreamPeer::put_u16);
	ClassDB::bind_method(D_METHOD("put_32", "value"), &StreamPeer::put_32);
	ClassDB::bind_method(D_METHOD("put_u32", "value"), &StreamPeer::put_u32);
	ClassDB::bind_method(D_METHOD("put_64", "value"), &StreamPeer::put_64);
	ClassDB::bind_method(D_METHOD("put_u64", "value"), &StreamPeer::put_u64);
	ClassDB::bind_method(D_METHOD("put_half", "value"), &StreamPeer::put_half);
	ClassDB::bind_method(D_METHOD("put_float", "value"), &StreamPeer::put_float);
	ClassDB::bind_method(D_METHOD("put_double", "value"), &StreamPeer::put_double);
	ClassDB::bind_method(D_METHOD("put_string", "value"), &StreamPeer::put_string);
	ClassDB::bind_method(D_METHOD("put_utf8_string", "value"), &StreamPeer::put_utf8_string);
	ClassDB::bind_method(D_METHOD("put_var", "value", "full_objects"), &StreamPeer::put_var, DEFVAL(false));

	ClassDB::bind_method(D_METHOD("get_8"), &StreamPeer::get_8);
	ClassDB::bind_method(D_METHOD("get_u8"), &StreamPeer::get_u8);
	ClassDB::bind_method(D_METHOD("get_16"), &StreamPeer::get_16);
	ClassDB::bind_method(D_METHOD("get_u16"), &StreamPeer::get_u16);
	ClassDB::bind_method(D_METHOD("get_32"), &StreamPeer::get_32);
	ClassDB::bind_method(D_METHOD("get_u32"), &StreamPeer::get_u32);
	ClassDB::bind_method(D_METHOD("get_64"), &StreamPeer::get_64);
	ClassDB::bind_method(D_METHOD("get_u64"), &StreamPeer::get_u64);
	ClassDB::bind_method(D_METHOD("get_half"), &StreamPeer::get_half);
	ClassDB::bind_method(D_METHOD("get_float"), &StreamPeer::get_float);
	ClassDB::bind_method(D_METHOD("get_double"), &StreamPeer::get_double);
	ClassDB::bind_method(D_METHOD("get_string", "bytes"), &StreamPeer::get_string, DEFVAL(-1));
	ClassDB::bind_method(D_METHOD("get_utf8_string", "bytes"), &StreamPeer::get_utf8_string, DEFVAL(-1));
	ClassDB::bind_method(D_METHOD("get_var", "allow_objects"), &StreamPeer::get_var, DEFVAL(false));

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::BOOL, "big_endian"), "set_big_endian", "is_big_endian_enabled");
}

////////////////////////////////

// Only the Error of put_data and get_data counts; the count written through the
// last address is dropped.
Error StreamPeerExtension::put_data(const uint8_t *p_data, int p_bytes) {
	Error err = FAILED;
	int32_t sent = 0;
	if (_zvvirtual__put_data_call(&err, p_data, p_bytes, &sent)) {
		return err;
	}
	WARN_PRINT_ONCE("StreamPeerExtension::_put_data is unimplemented!");
	return FAILED;
}

Error StreamPeerExtension::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
	Error err = FAILED;
	if (_zvvirtual__put_partial_data_call(&err, p_data, p_bytes, &r_sent)) {
		return err;
	}
	WARN_PRINT_ONCE("StreamPeerExtension::_put_partial_data is unimplemented!");
	return FAILED;
}

Error StreamPeerExtension::get_data(uint8_t *p_buffer, int p_bytes) {
	Error err = FAILED;
	int32_t received = 0;
	if (_zvvirtual__get_data_call(&err, p_buffer, p_bytes, &received)) {
		return err;
	}
	WARN_PRINT_ONCE("StreamPeerExtension::_get_data is unimplemented!");
	return FAILED;
}

Error StreamPeerExtension::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	Error err = FAILED;
	if (_zvvirtual__get_partial_data_call(&err, p_buffer, p_bytes, &r_received)) {
		return err;
	}
	WARN_PRINT_ONCE("StreamPeerExtension::_get_partial_data is unimplemented!");
	return FAILED;
}

// Without an override the call reports the missing required method once.
int StreamPeerExtension::get_available_bytes() const {
	int ret = 0;
	_zvvirtual__get_available_bytes_call(&ret);
	return ret;
}

// The overridables return an Error (or a count) as an integer; the data ones are
// optional, the byte count is required.
static MethodInfo _int_virtual(const char *p_name, bool p_const, bool p_required) {
	MethodInfo mi(p_name);
	mi.return_info = PropertyInfo(Variant::INT, "");
	mi.flags = METHOD_FLAG_VIRTUAL | (p_const ? METHOD_FLAG_CONST : 0) | (p_required ? METHOD_FLAG_VIRTUAL_REQUIRED : 0);
	return mi;
}

void StreamPeerExtension::_bind_methods() {
	const StringName cls = get_class_static();
	const char *data_methods[4][4] = {
		{ "_get_data", "r_buffer", "r_bytes", "r_received" },
		{ "_get_partial_data", "r_buffer", "r_bytes", "r_received" },
		{ "_put_data", "p_data", "p_bytes", "r_sent" },
		{ "_put_partial_data", "p_data", "p_bytes", "r_sent" },
	};
	for (const auto &m : data_methods) {
		MethodInfo mi = _int_virtual(m[0], false, false);
		for (int i = 1; i < 4; i++) {
			mi.args.push_back(PropertyInfo(Variant::INT, m[i]));
		}
		ClassDB::add_virtual_method(cls, mi);
	}
	ClassDB::add_virtual_method(cls, _int_virtual("_get_available_bytes", true, true));
}

////////////////////////////////

Error StreamPeerBuffer::put_data(const uint8_t *p_data, int p_bytes) {
	if (p_bytes <= 0 || !p_data) {
		return OK;
	}
	const int64_t end = (int64_t)position + p_bytes;
	ERR_FAIL_COND_V(position < 0 || end > INT32_MAX, ERR_OUT_OF_MEMORY);
	if (end > data.size()) {
		// A failed growth must not let the copy below run past the end.
		ERR_FAIL_COND_V(data.resize((int)end) != OK || data.size() != end, ERR_OUT_OF_MEMORY);
	}
	memcpy(data.ptrw() + position, p_data, p_bytes);
	position += p_bytes;
	return OK;
}

Error StreamPeerBuffer::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
	r_sent = p_bytes;
	return put_data(p_data, p_bytes);
}

Error StreamPeerBuffer::get_data(uint8_t *p_buffer, int p_bytes) {
	int recv = 0;
	get_partial_data(p_buffer, p_bytes, recv);
	if (recv != p_bytes) {
		return ERR_INVALID_PARAMETER;
	}
	return OK;
}

Error StreamPeerBuffer::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	if (p_bytes <= 0) {
		// A negative count reads nothing rather than copying a negative length.
		r_received = 0;
		return OK;
	}
	if ((int64_t)position + p_bytes > data.size()) {
		r_received = data.size() - position;
		if (r_received <= 0) {
			r_received = 0;
			return OK;
		}
	} else {
		r_received = p_bytes;
	}
	memcpy(p_buffer, data.ptr() + position, r_received);
	position += r_received;
	return OK;
}

int StreamPeerBuffer::get_available_bytes() const {
	return data.size() - position;
}

void StreamPeerBuffer::seek(int p_pos) {
	ERR_FAIL_COND(p_pos < 0);
	ERR_FAIL_COND(p_pos > data.size());
	position = p_pos;
}

int StreamPeerBuffer::get_size() const {
	return data.size();
}

int StreamPeerBuffer::get_position() const {
	return position;
}

void StreamPeerBuffer::resize(int p_size) {
	ERR_FAIL_COND(p_size < 0);
	const int old = data.size();
	if (data.resize(p_size) == OK && p_size > old) {
		// The added bytes are zero, not left over memory.
		memset(data.ptrw() + old, 0, p_size - old);
	}
}

void StreamPeerBuffer::set_data_array(const Vector<uint8_t> &p_data) {
	data = p_data;
	position = 0;
}

Vector<uint8_t> StreamPeerBuffer::get_data_array() const {
	return data;
}

void StreamPeerBuffer::clear() {
	data.clear();
	position = 0;
}

Ref<StreamPeerBuffer> StreamPeerBuffer::duplicate() const {
	Ref<StreamPeerBuffer> spb;
	spb.instantiate();
	// Copy-on-write: a later write to either buffer leaves the other unchanged.
	spb->data = data;
	return spb;
}

void StreamPeerBuffer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("seek", "position"), &StreamPeerBuffer::seek);
	ClassDB::bind_method(D_METHOD("get_size"), &StreamPeerBuffer::get_size);
	ClassDB::bind_method(D_METHOD("get_position"), &StreamPeerBuffer::get_position);
	ClassDB::bind_method(D_METHOD("resize", "size"), &StreamPeerBuffer::resize);
	ClassDB::bind_method(D_METHOD("set_data_array", "data"), &StreamPeerBuffer::set_data_array);
	ClassDB::bind_method(D_METHOD("get_data_array"), &StreamPeerBuffer::get_data_array);
	ClassDB::bind_method(D_METHOD("clear"), &StreamPeerBuffer::clear);
	ClassDB::bind_method(D_METHOD("duplicate"), &StreamPeerBuffer::duplicate);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::PACKED_BYTE_ARRAY, "data_array"), "set_data_array", "get_data_array");
}
