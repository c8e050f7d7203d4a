#include "scene/main/multiplayer_api.h"

#include "core/io/marshalls.h"
#include "core/object/class_db.h"

StringName MultiplayerAPI::default_interface;

void MultiplayerAPI::set_default_interface(const StringName &p_interface) {
	ERR_FAIL_COND_MSG(!ClassDB::is_parent_class(p_interface, MultiplayerAPI::get_class_static()), vformat("Can't make %s the default multiplayer interface since it does not extend MultiplayerAPI.", p_interface));
	default_interface = StringName(p_interface, true);
}

StringName MultiplayerAPI::get_default_interface() {
	return default_interface;
}

Ref<MultiplayerAPI> MultiplayerAPI::create_default_interface() {
	if (!default_interface.is_empty()) {
		return Ref<MultiplayerAPI>(Object::cast_to<MultiplayerAPI>(ClassDB::instantiate(default_interface)));
	}
	return Ref<MultiplayerAPI>(memnew(MultiplayerAPIExtension));
}

// Small integers and booleans are the commonest call arguments: they get a one-byte
// header carrying the size, every other type keeps its binary form.
Error MultiplayerAPI::encode_and_compress_variant(const Variant &p_variant, uint8_t *r_buffer, int &r_len, bool p_allow_object_decoding) {
	r_len = 0;
	switch (p_variant.get_type()) {
		case Variant::BOOL: {
			if (r_buffer) {
				r_buffer[0] = uint8_t((p_variant.operator bool() ? 0x80 : 0) | Variant::BOOL);
			}
			r_len = 1;
		} break;
		case Variant::INT: {
			const int64_t value = p_variant;
			int size;
			uint8_t code;
			if (value >= INT8_MIN && value <= INT8_MAX) {
				size = 1;
				code = 0x00;
			} else if (value >= INT16_MIN && value <= INT16_MAX) {
				size = 2;
				code = 0x40;
			} else if (value >= INT32_MIN && value <= INT32_MAX) {
				size = 4;
				code = 0x80;
			} else {
				size = 8;
				code = 0xC0;
			}
			if (r_buffer) {
				r_buffer[0] = uint8_t(code | Variant::INT);
				const uint64_t bits = uint64_t(value);
				for (int i = 0; i < size; i++) {
					r_buffer[1 + i] = uint8_t(bits >> (8 * i));
				}
			}
			r_len = 1 + size;
		} break;
		default: {
			const Error err = encode_variant(p_variant, r_buffer, r_len, p_allow_object_decoding);
			if (err != OK) {
				return err;
			}
			if (r_buffer) {
				r_buffer[0] = uint8_t(p_variant.get_type());
			}
		} break;
	}
	return OK;
}

Error MultiplayerAPI::decode_and_decompress_variant(Variant &r_variant, const uint8_t *p_buffer, int p_len, int *r_len, bool p_allow_object_decoding) {
	const int len = p_len;
	ERR_FAIL_COND_V(len < 1, ERR_INVALID_DATA);
	const uint8_t type = p_buffer[0] & 0x3F;
	ERR_FAIL_COND_V(type >= Variant::VARIANT_MAX, ERR_INVALID_DATA);
	switch (type) {
		case Variant::BOOL: {
			r_variant = (p_buffer[0] & 0x80) != 0;
			if (r_len) {
				*r_len = 1;
			}
		} break;
		case Variant::INT: {
			const uint8_t code = p_buffer[0] & 0xC0;
			const int remaining = len - 1;
			int size;
			if (code == 0x00) {
				const int len = remaining;
				ERR_FAIL_COND_V(len < 1, ERR_INVALID_DATA);
				size = 1;
			} else if (code == 0x40) {
				const int len = remaining;
				ERR_FAIL_COND_V(len < 2, ERR_INVALID_DATA);
				size = 2;
			} else if (code == 0x80) {
				const int len = remaining;
				ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
				size = 4;
			} else {
				const int len = remaining;
				ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
				size = 8;
			}
			uint64_t bits = 0;
			for (int i = 0; i < size; i++) {
				bits |= uint64_t(p_buffer[1 + i]) << (8 * i);
			}
			if (size < 8 && (bits & (uint64_t(1) << (size * 8 - 1)))) {
				bits |= ~uint64_t(0) << (size * 8); // Sign extension.
			}
			r_variant = int64_t(bits);
			if (r_len) {
				*r_len = 1 + size;
			}
		} break;
		default:
			return decode_variant(r_variant, p_buffer, p_len, r_len, p_allow_object_decoding);
	}
	return OK;
}

Error MultiplayerAPI::encode_and_compress_variants(const Variant **p_variants, int p_count, uint8_t *p_buffer, int &r_len, bool *r_raw, bool p_allow_object_decoding) {
	r_len = 0;
	if (p_count == 0) {
		if (r_raw) {
			*r_raw = true;
		}
		return OK;
	}
	if (p_count == 1 && r_raw) {
		*r_raw = p_variants[0]->get_type() == Variant::PACKED_BYTE_ARRAY;
		if (*r_raw) {
			const PackedByteArray pba = *p_variants[0];
			if (p_buffer) {
				memcpy(p_buffer, pba.ptr(), pba.size());
			}
			r_len += pba.size();
		} else {
			int len = 0;
			encode_and_compress_variant(*p_variants[0], p_buffer, len, p_allow_object_decoding);
			r_len += len;
		}
		return OK;
	}
	for (int i = 0; i < p_count; i++) {
		int len = 0;
		encode_and_compress_variant(*p_variants[i], p_buffer ? p_buffer + r_len : nullptr, len, p_allow_object_decoding);
		r_len += len;
	}
	return OK;
}

Error MultiplayerAPI::decode_and_decompress_variants(Vector<Variant> &r_variants, const uint8_t *p_buffer, int p_len, int &r_len, bool p_raw, bool p_allow_object_decoding) {
	const int argc = r_variants.size();
	r_len = 0;
	if (argc == 0 && p_raw) {
		return OK;
	}
	if (argc == 1 && p_raw) {
		PackedByteArray pba;
		pba.resize(p_len);
		if (p_len > 0) {
			memcpy(pba.ptrw(), p_buffer, p_len);
		}
		r_variants.edit[0] = pba;
		r_len = p_len;
		return OK;
	}
	ERR_FAIL_COND_V(p_raw && argc != 1, ERR_INVALID_DATA);
	for (int i = 0; i < argc; i++) {
		ERR_FAIL_COND_V_MSG(r_len >= p_len, ERR_INVALID_DATA, "Invalid packet received. Size too small.");
		int vlen = 0;
		const Error err = decode_and_decompress_variant(r_variants.edit[i], &p_buffer[r_len], p_len - r_len, &vlen, p_allow_object_decoding);
		ERR_FAIL_COND_V_MSG(err != OK, err, "Invalid packet received. Unable to decode state variable.");
		r_len += vlen;
	}
	return OK;
}

Error MultiplayerAPI::_rpc_bind(int p_peer, Object *p_object, const StringName &p_method, const Array &p_args) {
	Vector<const Variant *> args;
	args.resize(p_args.size());
	for (int i = 0; i < p_args.size(); i++) {
		args.edit[i] = &p_args[i];
	}
	return rpcp(p_object, p_peer, p_method, args.is_empty() ? nullptr : args.ptrw(), p_args.size());
}

void MultiplayerAPI::_bind_methods() {
	const StringName c = get_class_static();
	ClassDB::bind_method(D_METHOD("has_multiplayer_peer"), &MultiplayerAPI::has_multiplayer_peer);
	ClassDB::bind_method(D_METHOD("get_multiplayer_peer"), &MultiplayerAPI::get_multiplayer_peer);
	ClassDB::bind_method(D_METHOD("set_multiplayer_peer", "peer"), &MultiplayerAPI::set_multiplayer_peer);
	ClassDB::bind_method(D_METHOD("get_unique_id"), &MultiplayerAPI::get_unique_id);
	ClassDB::bind_method(D_METHOD("is_server"), &MultiplayerAPI::is_server);
	ClassDB::bind_method(D_METHOD("get_remote_sender_id"), &MultiplayerAPI::get_remote_sender_id);
	ClassDB::bind_method(D_METHOD("poll"), &MultiplayerAPI::poll);
	ClassDB::bind_method(D_METHOD("rpc", "peer", "object", "method", "arguments"), &MultiplayerAPI::_rpc_bind, DEFVAL(Array()));
	ClassDB::bind_method(D_METHOD("object_configuration_add", "object", "configuration"), &MultiplayerAPI::object_configuration_add);
	ClassDB::bind_method(D_METHOD("object_configuration_remove", "object", "configuration"), &MultiplayerAPI::object_configuration_remove);
	ClassDB::bind_method(D_METHOD("get_peers"), &MultiplayerAPI::get_peer_ids);
	ClassDB::bind_static_method(c, D_METHOD("set_default_interface", "interface_name"), &MultiplayerAPI::set_default_interface);
	ClassDB::bind_static_method(c, D_METHOD("get_default_interface"), &MultiplayerAPI::get_default_interface);
	ClassDB::bind_static_method(c, D_METHOD("create_default_interface"), &MultiplayerAPI::create_default_interface);

	ClassDB::add_property(c, PropertyInfo(Variant::OBJECT, "multiplayer_peer", PROPERTY_HINT_RESOURCE_TYPE, "MultiplayerPeer", PROPERTY_USAGE_NONE), "set_multiplayer_peer", "get_multiplayer_peer");

	ClassDB::add_signal(c, MethodInfo("peer_connected", PropertyInfo(Variant::INT, "id")));
	ClassDB::add_signal(c, MethodInfo("peer_disconnected", PropertyInfo(Variant::INT, "id")));
	ClassDB::add_signal(c, MethodInfo("connected_to_server"));
	ClassDB::add_signal(c, MethodInfo("connection_failed"));
	ClassDB::add_signal(c, MethodInfo("server_disconnected"));

	ClassDB::bind_integer_constant(c, "RPCMode", "RPC_MODE_DISABLED", RPC_MODE_DISABLED);
	ClassDB::bind_integer_constant(c, "RPCMode", "RPC_MODE_ANY_PEER", RPC_MODE_ANY_PEER);
	ClassDB::bind_integer_constant(c, "RPCMode", "RPC_MODE_AUTHORITY", RPC_MODE_AUTHORITY);
}

/* Scripted interface */

void MultiplayerAPIExtension::_bind_methods() {
}

Error MultiplayerAPIExtension::poll() {
	Error err = OK;
	_zvvirtual__poll_call(&err);
	return err;
}

void MultiplayerAPIExtension::set_multiplayer_peer(const Ref<MultiplayerPeer> &p_peer) {
	_zvvirtual__set_multiplayer_peer_call(nullptr, p_peer);
}

Ref<MultiplayerPeer> MultiplayerAPIExtension::get_multiplayer_peer() {
	Ref<MultiplayerPeer> peer;
	_zvvirtual__get_multiplayer_peer_call(&peer);
	return peer;
}

int MultiplayerAPIExtension::get_unique_id() {
	int id = 1;
	_zvvirtual__get_unique_id_call(&id);
	return id;
}

Vector<int> MultiplayerAPIExtension::get_peer_ids() {
	PackedInt32Array ids;
	_zvvirtual__get_peer_ids_call(&ids);
	Vector<int> out;
	for (int i = 0; i < ids.size(); i++) {
		out.push_back(ids[i]);
	}
	return out;
}

Error MultiplayerAPIExtension::rpcp(Object *p_obj, int p_peer_id, const StringName &p_method, const Variant **p_arg, int p_argcount) {
	if (!_zvvirtual__rpc_overridden()) {
		return ERR_UNAVAILABLE;
	}
	Array args;
	for (int i = 0; i < p_argcount; i++) {
		args.push_back(*p_arg[i]);
	}
	Error err = FAILED;
	_zvvirtual__rpc_call(&err, p_peer_id, p_obj, p_method, args);
	return err;
}

int MultiplayerAPIExtension::get_remote_sender_id() {
	int id = 0;
	_zvvirtual__get_remote_sender_id_call(&id);
	return id;
}

Error MultiplayerAPIExtension::object_configuration_add(Object *p_object, Variant p_config) {
	Error err = ERR_UNAVAILABLE;
	_zvvirtual__object_configuration_add_call(&err, p_object, p_config);
	return err;
}

Error MultiplayerAPIExtension::object_configuration_remove(Object *p_object, Variant p_config) {
	Error err = ERR_UNAVAILABLE;
	_zvvirtual__object_configuration_remove_call(&err, p_object, p_config);
	return err;
}
