#pragma once

// The high-level multiplayer interface a scene tree holds for a branch of nodes, and
// the compact value encoding its remote calls travel in.

#include "core/extension/script_extension_virtual.h"
#include "core/object/ref_counted.h"
#include "scene/main/multiplayer_peer.h"

class MultiplayerAPI : public RefCounted {
	ZVCLASS(MultiplayerAPI, RefCounted);

	static StringName default_interface;

protected:
	static void _bind_methods();
	Error _rpc_bind(int p_peer, Object *p_object, const StringName &p_method, const Array &p_args = Array());

public:
	enum RPCMode {
		RPC_MODE_DISABLED,
		RPC_MODE_ANY_PEER,
		RPC_MODE_AUTHORITY,
	};

	static void set_default_interface(const StringName &p_interface);
	static StringName get_default_interface();
	static Ref<MultiplayerAPI> create_default_interface();

	static Error encode_and_compress_variant(const Variant &p_variant, uint8_t *p_buffer, int &r_len, bool p_allow_object_decoding);
	static Error decode_and_decompress_variant(Variant &r_variant, const uint8_t *p_buffer, int p_len, int *r_len, bool p_allow_object_decoding);
	static Error encode_and_compress_variants(const Variant **p_variants, int p_count, uint8_t *p_buffer, int &r_len, bool *r_raw = nullptr, bool p_allow_object_decoding = false);
	static Error decode_and_decompress_variants(Vector<Variant> &r_variants, const uint8_t *p_buffer, int p_len, int &r_len, bool p_raw = false, bool p_allow_object_decoding = false);

	virtual Error poll() = 0;
	virtual void set_multiplayer_peer(const Ref<MultiplayerPeer> &p_peer) = 0;
	virtual Ref<MultiplayerPeer> get_multiplayer_peer() = 0;
	virtual int get_unique_id() = 0;
	virtual Vector<int> get_peer_ids() = 0;
	virtual Error rpcp(Object *p_obj, int p_peer_id, const StringName &p_method, const Variant **p_arg, int p_argcount) = 0;
	virtual int get_remote_sender_id() = 0;
	virtual Error object_configuration_add(Object *p_object, Variant p_config) = 0;
	virtual Error object_configuration_remove(Object *p_object, Variant p_config) = 0;

	bool has_multiplayer_peer() { return get_multiplayer_peer().is_valid(); }
	bool is_server() { return get_unique_id() == MultiplayerPeer::TARGET_PEER_SERVER; }
};

// The interface whose every operation a script or a native extension supplies; the
// default when no module registered an implementation.
class MultiplayerAPIExtension : public MultiplayerAPI {
	ZVCLASS(MultiplayerAPIExtension, MultiplayerAPI);

protected:
	static void _bind_methods();

	ZVVIRTUAL(_poll, ZVVIRTUAL_OPTIONAL, Error())
	ZVVIRTUAL(_set_multiplayer_peer, ZVVIRTUAL_OPTIONAL, void(Ref<MultiplayerPeer>))
	ZVVIRTUAL(_get_multiplayer_peer, ZVVIRTUAL_OPTIONAL, Ref<MultiplayerPeer>())
	ZVVIRTUAL(_get_unique_id, ZVVIRTUAL_OPTIONAL | ZVVIRTUAL_CONST, int())
	ZVVIRTUAL(_get_peer_ids, ZVVIRTUAL_OPTIONAL | ZVVIRTUAL_CONST, PackedInt32Array())
	ZVVIRTUAL(_rpc, ZVVIRTUAL_OPTIONAL, Error(int, Object *, StringName, Array))
	ZVVIRTUAL(_get_remote_sender_id, ZVVIRTUAL_OPTIONAL | ZVVIRTUAL_CONST, int())
	ZVVIRTUAL(_object_configuration_add, ZVVIRTUAL_OPTIONAL, Error(Object *, Variant))
	ZVVIRTUAL(_object_configuration_remove, ZVVIRTUAL_OPTIONAL, Error(Object *, Variant))

public:
	Error poll() override;
	void set_multiplayer_peer(const Ref<MultiplayerPeer> &p_peer) override;
	Ref<MultiplayerPeer> get_multiplayer_peer() override;
	int get_unique_id() override;
	Vector<int> get_peer_ids() override;
	Error rpcp(Object *p_obj, int p_peer_id, const StringName &p_method, const Variant **p_arg, int p_argcount) override;
	int get_remote_sender_id() override;
	Error object_configuration_add(Object *p_object, Variant p_config) override;
	Error object_configuration_remove(Object *p_object, Variant p_config) override;
};
