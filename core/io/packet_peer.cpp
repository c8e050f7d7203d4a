#include "core/io/packet_peer.h"

#include "core/config/project_settings.h"
#include "core/io/marshalls.h"
#include "core/object/class_db.h"

#include <cstring>

// Ring buffers (and the buffers sized with them) stop at 2^30 bytes.
static const int MAX_BUFFER_POWER = 30;

void PacketPeer::set_encode_buffer_max_size(int p_max_size) {
	ERR_FAIL_COND_MSG(p_max_size < 1024, "Max encode buffer must be at least 1024 bytes");
	ERR_FAIL_COND_MSG(p_max_size > 256 * 1024 * 1024, "Max encode buffer cannot exceed 256 MiB");
	encode_buffer_max_size = (int)next_power_of_2((uint32_t)p_max_size);
	encode_buffer.clear();
}

int PacketPeer::get_encode_buffer_max_size() const {
	return encode_buffer_max_size;
}

Error PacketPeer::get_packet_bytes(Vector<uint8_t> &r_buffer) {
	const uint8_t *buffer;
	int buffer_size;
	const Error err = get_packet(&buffer, buffer_size);
	if (err) {
		return err;
	}

	if (buffer_size < 0 || r_buffer.resize(buffer_size) != OK) {
		return ERR_OUT_OF_MEMORY;
	}
	if (buffer_size == 0) {
		return OK;
	}

	memcpy(r_buffer.ptrw(), buffer, buffer_size);
	return OK;
}

Error PacketPeer::put_packet_bytes(const Vector<uint8_t> &p_buffer) {
	const int len = p_buffer.size();
	if (len == 0) {
		return OK;
	}

	return put_packet(p_buffer.ptr(), len);
}

Error PacketPeer::get_var(Variant &r_variant, bool p_allow_objects) {
	const uint8_t *buffer;
	int buffer_size;
	Error err = get_packet(&buffer, buffer_size);
	if (err) {
		return err;
	}

	return decode_variant(r_variant, buffer, buffer_size, nullptr, p_allow_objects);
}

Error PacketPeer::put_var(const Variant &p_packet, bool p_full_objects) {
	int len;
	// Measure first, so the buffer is sized once.
	Error err = encode_variant(p_packet, nullptr, len, p_full_objects);
	if (err) {
		return err;
	}

	if (len == 0) {
		return OK;
	}

	ERR_FAIL_COND_V_MSG(len > encode_buffer_max_size, ERR_OUT_OF_MEMORY, "Failed to encode variant, encode size is bigger then encode_buffer_max_size. Consider raising it via 'set_encode_buffer_max_size'.");

	if (unlikely(encode_buffer.size() < len)) {
		encode_buffer.clear();
		// The limit is at most 256 MiB, so the power of two fits.
		ERR_FAIL_COND_V(encode_buffer.resize((int)next_power_of_2((uint32_t)len)) != OK, ERR_OUT_OF_MEMORY);
	}

	uint8_t *w = encode_buffer.ptrw();
	err = encode_variant(p_packet, w, len, p_full_objects);
	ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to encode Variant.");

	return put_packet(w, len);
}

Variant PacketPeer::_bnd_get_var(bool p_allow_objects) {
	Variant var;
	const Error err = get_var(var, p_allow_objects);

	ERR_FAIL_COND_V(err != OK, Variant());
	return var;
}

Error PacketPeer::_put_packet(const Vector<uint8_t> &p_buffer) {
	return put_packet_bytes(p_buffer);
}

Vector<uint8_t> PacketPeer::_get_packet() {
	Vector<uint8_t> raw;
	last_packet_error = get_packet_bytes(raw);
	if (last_packet_error != OK) {
		return Vector<uint8_t>();
	}
	return raw;
}

Error PacketPeer::_get_packet_error() const {
	return last_packet_error;
}

void PacketPeer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_var", "allow_objects"), &PacketPeer::_bnd_get_var, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("put_var", "var", "full_objects"), &PacketPeer::put_var, DEFVAL(false));

	ClassDB::bind_method(D_METHOD("get_packet"), &PacketPeer::_get_packet);
	ClassDB::bind_method(D_METHOD("put_packet", "buffer"), &PacketPeer::_put_packet);
	ClassDB::bind_method(D_METHOD("get_packet_error"), &PacketPeer::_get_packet_error);
	ClassDB::bind_method(D_METHOD("get_available_packet_count"), &PacketPeer::get_available_packet_count);

	ClassDB::bind_method(D_METHOD("get_encode_buffer_max_size"), &PacketPeer::get_encode_buffer_max_size);
	ClassDB::bind_method(D_METHOD("set_encode_buffer_max_size", "max_size"), &PacketPeer::set_encode_buffer_max_size);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "encode_buffer_max_size"), "set_encode_buffer_max_size", "get_encode_buffer_max_size");
}

/***************/

Error PacketPeerExtension::get_packet(const uint8_t **r_buffer, int &r_buffer_size) {
	// The override writes through the two addresses it is given.
	Error err = FAILED;
	int32_t size = 0;
	if (_zvvirtual__get_packet_call(&err, r_buffer, &size)) {
		r_buffer_size = size;
		return err;
	}
	WARN_PRINT_ONCE("PacketPeerExtension::_get_packet_native is unimplemented!");
	return FAILED;
}

Error PacketPeerExtension::put_packet(const uint8_t *p_buffer, int p_buffer_size) {
	Error err = FAILED;
	if (_zvvirtual__put_packet_call(&err, p_buffer, p_buffer_size)) {
		return err;
	}
	WARN_PRINT_ONCE("PacketPeerExtension::_put_packet_native is unimplemented!");
	return FAILED;
}

// Without an override these two report the missing required method once.
int PacketPeerExtension::get_available_packet_count() const {
	int ret = 0;
	_zvvirtual__get_available_packet_count_call(&ret);
	return ret;
}

int PacketPeerExtension::get_max_packet_size() const {
	int ret = 0;
	_zvvirtual__get_max_packet_size_call(&ret);
	return ret;
}

static MethodInfo _int_virtual(const char *p_name, bool p_const, bool p_required) {
	MethodInfo mi(p_name);
	mi.return_info = PropertyInfo(Variant::INT, "");
	mi.flags = METHOD_FLAG_VIRTUAL | (p_const ? METHOD_FLAG_CONST : 0) | (p_required ? METHOD_FLAG_VIRTUAL_REQUIRED : 0);
	return mi;
}

void PacketPeerExtension::_bind_methods() {
	const StringName cls = get_class_static();
	MethodInfo get_packet_mi = _int_virtual("_get_packet", false, false);
	get_packet_mi.args.push_back(PropertyInfo(Variant::INT, "r_buffer"));
	get_packet_mi.args.push_back(PropertyInfo(Variant::INT, "r_buffer_size"));
	ClassDB::add_virtual_method(cls, get_packet_mi);
	MethodInfo put_packet_mi = _int_virtual("_put_packet", false, false);
	put_packet_mi.args.push_back(PropertyInfo(Variant::INT, "p_buffer"));
	put_packet_mi.args.push_back(PropertyInfo(Variant::INT, "p_buffer_size"));
	ClassDB::add_virtual_method(cls, put_packet_mi);
	ClassDB::add_virtual_method(cls, _int_virtual("_get_available_packet_count", true, true));
	ClassDB::add_virtual_method(cls, _int_virtual("_get_max_packet_size", true, true));
}

/***************/

void PacketPeerStream::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_stream_peer", "peer"), &PacketPeerStream::set_stream_peer);
	ClassDB::bind_method(D_METHOD("get_stream_peer"), &PacketPeerStream::get_stream_peer);
	ClassDB::bind_method(D_METHOD("set_input_buffer_max_size", "max_size_bytes"), &PacketPeerStream::set_input_buffer_max_size);
	ClassDB::bind_method(D_METHOD("set_output_buffer_max_size", "max_size_bytes"), &PacketPeerStream::set_output_buffer_max_size);
	ClassDB::bind_method(D_METHOD("get_input_buffer_max_size"), &PacketPeerStream::get_input_buffer_max_size);
	ClassDB::bind_method(D_METHOD("get_output_buffer_max_size"), &PacketPeerStream::get_output_buffer_max_size);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "input_buffer_max_size"), "set_input_buffer_max_size", "get_input_buffer_max_size");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "output_buffer_max_size"), "set_output_buffer_max_size", "get_output_buffer_max_size");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "stream_peer", PROPERTY_HINT_RESOURCE_TYPE, "StreamPeer", PROPERTY_USAGE_NONE), "set_stream_peer", "get_stream_peer");
}

Error PacketPeerStream::_poll_buffer() const {
	ERR_FAIL_COND_V(peer.is_null(), ERR_UNCONFIGURED);

	int read = 0;
	ERR_FAIL_COND_V(input_buffer.size() < ring_buffer.space_left(), ERR_UNAVAILABLE);
	Error err = peer->get_partial_data(input_buffer.ptrw(), ring_buffer.space_left(), read);
	if (err) {
		return err;
	}
	if (read == 0) {
		return OK;
	}

	const int w = ring_buffer.write(&input_buffer[0], read);
	ERR_FAIL_COND_V(w != read, ERR_BUG);

	return OK;
}

int PacketPeerStream::get_available_packet_count() const {
	_poll_buffer();

	uint32_t remaining = ring_buffer.data_left();

	int ofs = 0;
	int count = 0;

	while (remaining >= 4) {
		uint8_t lbuf[4];
		ring_buffer.copy(lbuf, ofs, 4);
		const uint32_t len = decode_uint32(lbuf);
		remaining -= 4;
		ofs += 4;
		if (len > remaining) {
			break;
		}
		remaining -= len;
		ofs += len;
		count++;
	}

	return count;
}

Error PacketPeerStream::get_packet(const uint8_t **r_buffer, int &r_buffer_size) {
	ERR_FAIL_COND_V(peer.is_null(), ERR_UNCONFIGURED);
	_poll_buffer();

	int remaining = ring_buffer.data_left();
	ERR_FAIL_COND_V(remaining < 4, ERR_UNAVAILABLE);
	uint8_t lbuf[4];
	ring_buffer.copy(lbuf, 0, 4);
	remaining -= 4;
	const uint32_t len = decode_uint32(lbuf);
	// Compared wide: a length of 2^31 or more is never a complete frame.
	if (unlikely((int64_t)remaining < (int64_t)len)) {
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"remaining < (int)len\" is true. Returning: ERR_UNAVAILABLE");
		return ERR_UNAVAILABLE;
	}
	if (unlikely((int64_t)input_buffer.size() < (int64_t)len)) {
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"input_buffer.size() < (int)len\" is true. Returning: ERR_UNAVAILABLE");
		return ERR_UNAVAILABLE;
	}
	ring_buffer.read(lbuf, 4);
	ring_buffer.read(input_buffer.ptrw(), (int)len);

	*r_buffer = &input_buffer[0];
	r_buffer_size = (int)len;
	return OK;
}

Error PacketPeerStream::put_packet(const uint8_t *p_buffer, int p_buffer_size) {
	ERR_FAIL_COND_V(peer.is_null(), ERR_UNCONFIGURED);
	// Pulling pending input first also surfaces a broken stream before sending.
	Error err = _poll_buffer();

	if (err) {
		return err;
	}

	if (p_buffer_size == 0) {
		return OK;
	}

	ERR_FAIL_COND_V(p_buffer_size < 0, ERR_INVALID_PARAMETER);
	if (unlikely((int64_t)p_buffer_size + 4 > output_buffer.size())) {
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_buffer_size + 4 > output_buffer.size()\" is true. Returning: ERR_INVALID_PARAMETER");
		return ERR_INVALID_PARAMETER;
	}

	encode_uint32((uint32_t)p_buffer_size, output_buffer.ptrw());
	uint8_t *dst = &output_buffer.ptrw()[4];
	memcpy(dst, p_buffer, p_buffer_size);

	return peer->put_data(&output_buffer[0], p_buffer_size + 4);
}

int PacketPeerStream::get_max_packet_size() const {
	return output_buffer.size();
}

void PacketPeerStream::set_stream_peer(const Ref<StreamPeer> &p_peer) {
	if (p_peer.ptr() != peer.ptr()) {
		// Bytes of the old stream mean nothing on the new one.
		ring_buffer.advance_read(ring_buffer.data_left());
	}

	peer = p_peer;
}

Ref<StreamPeer> PacketPeerStream::get_stream_peer() const {
	return peer;
}

void PacketPeerStream::set_input_buffer_max_size(int p_max_size) {
	ERR_FAIL_COND_MSG(p_max_size < 0, "Max size of input buffer size cannot be smaller than 0.");
	// The ring cannot grow past 2^30 bytes; larger requests would overflow the size arithmetic.
	ERR_FAIL_COND_MSG(p_max_size > (1 << MAX_BUFFER_POWER) - 4, "Max size of input buffer size cannot exceed 1 GiB.");
	ERR_FAIL_COND_MSG(ring_buffer.data_left(), "Buffer in use, resizing would cause loss of data.");
	const uint32_t size = next_power_of_2((uint32_t)p_max_size + 4);
	ring_buffer.resize(get_shift_from_power_of_2(size));
	input_buffer.resize((int)size);
}

int PacketPeerStream::get_input_buffer_max_size() const {
	return input_buffer.size() - 4;
}

void PacketPeerStream::set_output_buffer_max_size(int p_max_size) {
	// Guards the size arithmetic only; the buffer itself is not in use between calls.
	ERR_FAIL_COND_MSG(p_max_size < 0 || p_max_size > (1 << MAX_BUFFER_POWER) - 4, "Max size of output buffer size must be between 0 and 1 GiB.");
	output_buffer.resize((int)next_power_of_2((uint32_t)p_max_size + 4));
}

int PacketPeerStream::get_output_buffer_max_size() const {
	return output_buffer.size() - 4;
}

PacketPeerStream::PacketPeerStream() {
	int64_t rbsize = 16;
	ProjectSettings *ps = ProjectSettings::get_singleton();
	if (ps && ps->has_setting("network/limits/packet_peer_stream/max_buffer_po2")) {
		rbsize = ps->get_setting_with_override("network/limits/packet_peer_stream/max_buffer_po2");
	}
	// The setting's range is open above, but the buffers cannot exceed 2^30 bytes.
	rbsize = CLAMP(rbsize, (int64_t)0, (int64_t)MAX_BUFFER_POWER);

	ring_buffer.resize((int)rbsize);
	input_buffer.resize(1 << rbsize);
	output_buffer.resize(1 << rbsize);
}
