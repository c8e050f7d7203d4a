#pragma once

#include "core/object/object.h"
#include "core/object/ref_counted.h"

// The browser bridge exists on this platform only so that scripts written for the web load
// and run: every operation answers empty or unavailable and does nothing.

class JavaScriptObject : public RefCounted {
	ZVCLASS(JavaScriptObject, RefCounted);
};

class JavaScriptBridge : public Object {
	ZVCLASS(JavaScriptBridge, Object);

	static JavaScriptBridge *singleton;

protected:
	static void _bind_methods();

public:
	static JavaScriptBridge *get_singleton() { return singleton; }

	Variant eval(const String & /*p_code*/, bool /*p_use_global_exec_context*/ = false) { return Variant(); }
	Ref<JavaScriptObject> get_interface(const String & /*p_interface*/) { return Ref<JavaScriptObject>(); }
	Ref<JavaScriptObject> create_callback(const Callable & /*p_callable*/) { return Ref<JavaScriptObject>(); }
	Variant _create_object_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	bool is_js_buffer(const Ref<JavaScriptObject> & /*p_js_obj*/) { return false; }
	PackedByteArray js_buffer_to_packed_byte_array(const Ref<JavaScriptObject> & /*p_js_obj*/) { return PackedByteArray(); }
	void download_buffer(const Vector<uint8_t> & /*p_arr*/, const String & /*p_name*/, const String & /*p_mime*/ = "application/octet-stream") {}
	bool pwa_needs_update() const { return false; }
	Error pwa_update() { return ERR_UNAVAILABLE; }
	void force_fs_sync() {}

	JavaScriptBridge();
	virtual ~JavaScriptBridge();
};
