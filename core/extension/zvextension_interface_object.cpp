#include "core/extension/zvextension.h"

#include "core/config/engine.h"
#include "core/error/error_macros.h"
#include "core/extension/zvextension_compat_hashes.h"
#include "core/io/file_access.h"
#include "core/io/image.h"
#include "core/io/xml_parser.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/memory.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/callable.h"

#include <cstring>

// Interface functions that work on objects: method-bind calls, singletons,
// instance bindings, script-method calls, references, custom callables, method-bind
// lookup, and the engine services on files, XML parsers, images and the worker pool.

typedef void *ZVExtensionMethodBindPtr;
typedef void *ZVExtensionUninitializedTypePtr;
typedef void *ZVExtensionRefPtr;
typedef const void *ZVExtensionConstRefPtr;

// Records the library fills for these functions; layouts are fixed (64-bit).
typedef void (*ZVExtensionCallableCustomCall)(void *p_callable_userdata, const ZVExtensionConstVariantPtr *p_args, ZVExtensionInt p_argument_count, ZVExtensionVariantPtr r_return, ZVExtensionCallError *r_error);
typedef ZVExtensionBool (*ZVExtensionCallableCustomIsValid)(void *p_callable_userdata);
typedef void (*ZVExtensionCallableCustomFree)(void *p_callable_userdata);
typedef uint32_t (*ZVExtensionCallableCustomHash)(void *p_callable_userdata);
typedef ZVExtensionBool (*ZVExtensionCallableCustomEqual)(void *p_callable_userdata_a, void *p_callable_userdata_b);
typedef ZVExtensionBool (*ZVExtensionCallableCustomLessThan)(void *p_callable_userdata_a, void *p_callable_userdata_b);
typedef void (*ZVExtensionCallableCustomToString)(void *p_callable_userdata, ZVExtensionBool *r_is_valid, ZVExtensionStringPtr r_out);
typedef ZVExtensionInt (*ZVExtensionCallableCustomGetArgumentCount)(void *p_callable_userdata, ZVExtensionBool *r_is_valid);

typedef struct {
	void *callable_userdata;
	void *token;
	uint64_t object_id;
	ZVExtensionCallableCustomCall call_func;
	ZVExtensionCallableCustomIsValid is_valid_func;
	ZVExtensionCallableCustomFree free_func;
	ZVExtensionCallableCustomHash hash_func;
	ZVExtensionCallableCustomEqual equal_func;
	ZVExtensionCallableCustomLessThan less_than_func;
	ZVExtensionCallableCustomToString to_string_func;
} ZVExtensionCallableCustomInfo;

typedef struct {
	void *callable_userdata;
	void *token;
	uint64_t object_id;
	ZVExtensionCallableCustomCall call_func;
	ZVExtensionCallableCustomIsValid is_valid_func;
	ZVExtensionCallableCustomFree free_func;
	ZVExtensionCallableCustomHash hash_func;
	ZVExtensionCallableCustomEqual equal_func;
	ZVExtensionCallableCustomLessThan less_than_func;
	ZVExtensionCallableCustomToString to_string_func;
	ZVExtensionCallableCustomGetArgumentCount get_argument_count_func;
} ZVExtensionCallableCustomInfo2;

static_assert(sizeof(ZVExtensionCallableCustomInfo) == 80, "Layout shared with libraries.");
static_assert(sizeof(ZVExtensionCallableCustomInfo2) == 88, "Layout shared with libraries.");

typedef struct {
	void *(*create_callback)(void *p_token, void *p_instance);
	void (*free_callback)(void *p_token, void *p_instance, void *p_binding);
	ZVExtensionBool (*reference_callback)(void *p_token, void *p_binding, ZVExtensionBool p_reference);
} ZVExtensionInstanceBindingCallbacks;

static_assert(sizeof(ZVExtensionInstanceBindingCallbacks) == sizeof(Object::InstanceBindingCallbacks), "The object keeps the library's record as its own.");

static void _zvext_copy_call_error(const Callable::CallError &p_error, ZVExtensionCallError *r_error) {
	if (r_error) {
		r_error->error = (int32_t)p_error.error;
		r_error->argument = p_error.argument;
		r_error->expected = p_error.expected;
	}
}

/* A library function wrapped as a callable */

class CallableCustomExtension : public CallableCustom {
	void *userdata = nullptr;
	void *token = nullptr;
	ObjectID object;
	ZVExtensionCallableCustomCall call_func = nullptr;
	ZVExtensionCallableCustomIsValid is_valid_func = nullptr;
	ZVExtensionCallableCustomFree free_func = nullptr;
	ZVExtensionCallableCustomEqual equal_func = nullptr;
	ZVExtensionCallableCustomLessThan less_than_func = nullptr;
	ZVExtensionCallableCustomToString to_string_func = nullptr;
	ZVExtensionCallableCustomGetArgumentCount get_argument_count_func = nullptr;
	uint32_t _hash = 0;

	static bool _default_less(const CallableCustomExtension *p_a, const CallableCustomExtension *p_b) {
		if (p_a->call_func != p_b->call_func) {
			return (uintptr_t)p_a->call_func < (uintptr_t)p_b->call_func;
		}
		return (uintptr_t)p_a->userdata < (uintptr_t)p_b->userdata;
	}

	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) {
		const CallableCustomExtension *a = static_cast<const CallableCustomExtension *>(p_a);
		const CallableCustomExtension *b = static_cast<const CallableCustomExtension *>(p_b);
		if (a->equal_func != b->equal_func) {
			return false;
		}
		if (a->equal_func) {
			return a->equal_func(a->userdata, b->userdata);
		}
		return a->call_func == b->call_func && a->userdata == b->userdata;
	}

	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) {
		const CallableCustomExtension *a = static_cast<const CallableCustomExtension *>(p_a);
		const CallableCustomExtension *b = static_cast<const CallableCustomExtension *>(p_b);
		if (a->less_than_func && a->less_than_func == b->less_than_func) {
			return a->less_than_func(a->userdata, b->userdata);
		}
		return _default_less(a, b);
	}

public:
	// Tells custom callables of this kind apart from every other kind.
	static CompareEqualFunc kind() { return &_equal; }

	virtual uint32_t hash() const override { return _hash; }

	virtual String get_as_text() const override {
		if (to_string_func) {
			ZVExtensionBool valid = false;
			String text;
			to_string_func(userdata, &valid, &text);
			if (valid) {
				return text;
			}
		}
		return "<CallableCustom>";
	}

	virtual CompareEqualFunc equal_function() const override { return &_equal; }
	virtual CompareLessFunc less_function() const override { return &_less; }

	virtual bool is_valid() const override {
		if (is_valid_func && !is_valid_func(userdata)) {
			return false;
		}
		return call_func != nullptr;
	}

	virtual StringName get_method() const override { return StringName(); }
	virtual ObjectID get_object() const override { return object; }

	virtual void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		ZVExtensionCallError error = { Callable::CallError::CALL_OK, 0, 0 };
		call_func(userdata, (const ZVExtensionConstVariantPtr *)p_arguments, (ZVExtensionInt)p_argcount, (ZVExtensionVariantPtr)&r_return_value, &error);
		r_call_error.error = (Callable::CallError::Error)error.error;
		r_call_error.argument = error.argument;
		r_call_error.expected = error.expected;
	}

	virtual int get_argument_count(bool &r_is_valid) const override {
		if (get_argument_count_func == nullptr) {
			r_is_valid = false;
			return 0;
		}
		ZVExtensionBool valid = false;
		const ZVExtensionInt count = get_argument_count_func(userdata, &valid);
		r_is_valid = valid;
		return valid ? (int)count : 0;
	}

	void *get_userdata(void *p_token) const {
		return p_token == token ? userdata : nullptr;
	}

	explicit CallableCustomExtension(const ZVExtensionCallableCustomInfo2 *p_info) {
		userdata = p_info->callable_userdata;
		token = p_info->token;
		object = ObjectID(p_info->object_id);
		call_func = p_info->call_func;
		is_valid_func = p_info->is_valid_func;
		free_func = p_info->free_func;
		equal_func = p_info->equal_func;
		less_than_func = p_info->less_than_func;
		to_string_func = p_info->to_string_func;
		get_argument_count_func = p_info->get_argument_count_func;

		if (p_info->hash_func) {
			_hash = p_info->hash_func(userdata);
		} else {
			_hash = hash_murmur3_add64((uint64_t)(uintptr_t)call_func, 0x7F07C65);
			_hash = hash_murmur3_add64((uint64_t)(uintptr_t)userdata, _hash);
		}
	}

	virtual ~CallableCustomExtension() {
		if (free_func) {
			free_func(userdata);
		}
	}
};

static void zvextension_callable_custom_create2(ZVExtensionUninitializedTypePtr r_callable, const ZVExtensionCallableCustomInfo2 *p_custom_callable_info) {
	ERR_FAIL_NULL(p_custom_callable_info);
	memnew_placement(r_callable, Callable(memnew(CallableCustomExtension(p_custom_callable_info))));
}

static void zvextension_callable_custom_create(ZVExtensionUninitializedTypePtr r_callable, const ZVExtensionCallableCustomInfo *p_custom_callable_info) {
	ERR_FAIL_NULL(p_custom_callable_info);
	ZVExtensionCallableCustomInfo2 info = {};
	memcpy(&info, p_custom_callable_info, sizeof(ZVExtensionCallableCustomInfo));
	info.get_argument_count_func = nullptr;
	memnew_placement(r_callable, Callable(memnew(CallableCustomExtension(&info))));
}

static void *zvextension_callable_custom_get_userdata(ZVExtensionTypePtr p_callable, void *p_token) {
	const Callable *callable = reinterpret_cast<const Callable *>(p_callable);
	if (callable == nullptr || !callable->is_custom()) {
		return nullptr;
	}
	const CallableCustom *custom = callable->get_custom();
	if (custom == nullptr || custom->equal_function() != CallableCustomExtension::kind()) {
		return nullptr;
	}
	return static_cast<const CallableCustomExtension *>(custom)->get_userdata(p_token);
}

/* Objects */

static void zvextension_object_method_bind_call(ZVExtensionMethodBindPtr p_method_bind, ZVExtensionObjectPtr p_instance, const ZVExtensionConstVariantPtr *p_args, ZVExtensionInt p_arg_count, ZVExtensionUninitializedVariantPtr r_return, ZVExtensionCallError *r_error) {
	const MethodBind *mb = reinterpret_cast<const MethodBind *>(p_method_bind);
	if (mb == nullptr) {
		memnew_placement(r_return, Variant);
		Callable::CallError error;
		error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		_zvext_copy_call_error(error, r_error);
		ERR_FAIL_NULL(mb);
	}
	Callable::CallError error;
	memnew_placement(r_return, Variant(mb->call((Object *)p_instance, (const Variant **)p_args, (int32_t)p_arg_count, error)));
	_zvext_copy_call_error(error, r_error);
}

static void zvextension_object_method_bind_ptrcall(ZVExtensionMethodBindPtr p_method_bind, ZVExtensionObjectPtr p_instance, const ZVExtensionConstTypePtr *p_args, ZVExtensionTypePtr r_ret) {
	const MethodBind *mb = reinterpret_cast<const MethodBind *>(p_method_bind);
	ERR_FAIL_NULL(mb);
	mb->ptrcall((Object *)p_instance, (const void **)p_args, r_ret);
}

static ZVExtensionObjectPtr zvextension_global_get_singleton(ZVExtensionConstStringNamePtr p_name) {
	Engine *engine = Engine::get_singleton();
	ERR_FAIL_NULL_V(engine, nullptr);
	return (ZVExtensionObjectPtr)engine->get_singleton_object(*reinterpret_cast<const StringName *>(p_name));
}

static void *zvextension_object_get_instance_binding(ZVExtensionObjectPtr p_object, void *p_token, const ZVExtensionInstanceBindingCallbacks *p_callbacks) {
	Object *o = (Object *)p_object;
	ERR_FAIL_NULL_V(o, nullptr);
	return o->get_instance_binding(p_token, reinterpret_cast<const Object::InstanceBindingCallbacks *>(p_callbacks));
}

static void zvextension_object_set_instance_binding(ZVExtensionObjectPtr p_object, void *p_token, void *p_binding, const ZVExtensionInstanceBindingCallbacks *p_callbacks) {
	Object *o = (Object *)p_object;
	ERR_FAIL_NULL(o);
	o->set_instance_binding(p_token, p_binding, reinterpret_cast<const Object::InstanceBindingCallbacks *>(p_callbacks));
}

static void zvextension_object_free_instance_binding(ZVExtensionObjectPtr p_object, void *p_token) {
	Object *o = (Object *)p_object;
	ERR_FAIL_NULL(o);
	o->free_instance_binding(p_token);
}

static ZVExtensionBool zvextension_object_has_script_method(ZVExtensionConstObjectPtr p_object, ZVExtensionConstStringNamePtr p_method) {
	const Object *o = (const Object *)p_object;
	ERR_FAIL_NULL_V(o, false);
	ScriptInstance *si = o->get_script_instance();
	if (si == nullptr) {
		return false;
	}
	return si->has_method(*reinterpret_cast<const StringName *>(p_method));
}

static void zvextension_object_call_script_method(ZVExtensionObjectPtr p_object, ZVExtensionConstStringNamePtr p_method, const ZVExtensionConstVariantPtr *p_args, ZVExtensionInt p_argument_count, ZVExtensionUninitializedVariantPtr r_return, ZVExtensionCallError *r_error) {
	Variant *ret = memnew_placement(r_return, Variant);
	Object *o = (Object *)p_object;
	if (o == nullptr) {
		Callable::CallError error;
		error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		_zvext_copy_call_error(error, r_error);
		ERR_FAIL_NULL(o);
	}
	Callable::CallError error;
	*ret = o->callp(*reinterpret_cast<const StringName *>(p_method), (const Variant **)p_args, (int32_t)p_argument_count, error);
	_zvext_copy_call_error(error, r_error);
}

/* References */

static ZVExtensionObjectPtr zvextension_ref_get_object(ZVExtensionConstRefPtr p_ref) {
	const Ref<RefCounted> *ref = reinterpret_cast<const Ref<RefCounted> *>(p_ref);
	if (ref == nullptr) {
		return nullptr;
	}
	return (ZVExtensionObjectPtr)ref->ptr();
}

static void zvextension_ref_set_object(ZVExtensionRefPtr p_ref, ZVExtensionObjectPtr p_object) {
	Ref<RefCounted> *ref = reinterpret_cast<Ref<RefCounted> *>(p_ref);
	ERR_FAIL_NULL(ref);
	Object *o = (Object *)p_object;
	if (o == ref->ptr()) {
		return;
	}
	// An object that is not reference-counted empties the reference.
	RefCounted *rc = Object::cast_to<RefCounted>(o);
	if (rc == ref->ptr()) {
		return;
	}
	// Takes the new reference first (initialising a fresh object's count), then drops
	// the old one, deleting it when that was the last.
	ref->reference_ptr(rc);
}

/* Method binds */

static ZVExtensionMethodBindPtr zvextension_classdb_get_method_bind(ZVExtensionConstStringNamePtr p_classname, ZVExtensionConstStringNamePtr p_methodname, ZVExtensionInt p_hash) {
	const StringName &classname = *reinterpret_cast<const StringName *>(p_classname);
	const StringName &methodname = *reinterpret_cast<const StringName *>(p_methodname);
	bool exists = false;
	MethodBind *mb = ClassDB::get_method_with_compatibility(classname, methodname, (uint64_t)p_hash, &exists);
	if (mb) {
		return (ZVExtensionMethodBindPtr)mb;
	}
	if (!exists) {
		ERR_FAIL_NULL_V(mb, nullptr);
	}
	// A library built against an older description asks by an earlier hash.
	uint32_t current_hash = 0;
	if (LegacyMethodHashes::lookup_current_hash(classname, methodname, (uint32_t)p_hash, &current_hash)) {
		mb = ClassDB::get_method_with_compatibility(classname, methodname, current_hash, &exists);
		if (mb) {
			return (ZVExtensionMethodBindPtr)mb;
		}
	}
	if (!exists) {
		ERR_FAIL_NULL_V(mb, nullptr);
	}
	ERR_PRINT(vformat("Method '%s.%s' has changed and no compatibility fallback has been provided. Please open an issue.", classname, methodname));
	return nullptr;
}

/* Engine services */

static ZVExtensionInt zvextension_xml_parser_open_buffer(ZVExtensionObjectPtr p_instance, const uint8_t *p_buffer, size_t p_size) {
	XMLParser *parser = (XMLParser *)p_instance;
	ERR_FAIL_NULL_V(parser, ERR_INVALID_PARAMETER);
	return (ZVExtensionInt)parser->_open_buffer(p_buffer, p_size);
}

static void zvextension_file_access_store_buffer(ZVExtensionObjectPtr p_instance, const uint8_t *p_src, uint64_t p_length) {
	FileAccess *fa = (FileAccess *)p_instance;
	ERR_FAIL_NULL(fa);
	fa->store_buffer(p_src, p_length);
}

static uint64_t zvextension_file_access_get_buffer(ZVExtensionConstObjectPtr p_instance, uint8_t *p_dst, uint64_t p_length) {
	const FileAccess *fa = (const FileAccess *)p_instance;
	ERR_FAIL_NULL_V(fa, 0);
	return fa->get_buffer(p_dst, p_length);
}

static int64_t zvextension_worker_thread_pool_add_native_group_task(ZVExtensionObjectPtr p_instance, void (*p_func)(void *, uint32_t), void *p_userdata, int32_t p_elements, int32_t p_tasks, ZVExtensionBool p_high_priority, ZVExtensionConstStringPtr p_description) {
	WorkerThreadPool *pool = (WorkerThreadPool *)p_instance;
	ERR_FAIL_NULL_V(pool, -1);
	const String description = p_description ? *reinterpret_cast<const String *>(p_description) : String();
	return (int64_t)pool->add_native_group_task(p_func, p_userdata, p_elements, p_tasks, p_high_priority, description);
}

static int64_t zvextension_worker_thread_pool_add_native_task(ZVExtensionObjectPtr p_instance, void (*p_func)(void *), void *p_userdata, ZVExtensionBool p_high_priority, ZVExtensionConstStringPtr p_description) {
	WorkerThreadPool *pool = (WorkerThreadPool *)p_instance;
	ERR_FAIL_NULL_V(pool, -1);
	const String description = p_description ? *reinterpret_cast<const String *>(p_description) : String();
	return (int64_t)pool->add_native_task(p_func, p_userdata, p_high_priority, description);
}

// Writing makes the pixel data the image's own first (copy on write).
static uint8_t *zvextension_image_ptrw(ZVExtensionObjectPtr p_instance) {
	Image *image = (Image *)p_instance;
	ERR_FAIL_NULL_V(image, nullptr);
	return image->ptrw();
}

static const uint8_t *zvextension_image_ptr(ZVExtensionObjectPtr p_instance) {
	const Image *image = (const Image *)p_instance;
	ERR_FAIL_NULL_V(image, nullptr);
	return image->ptr();
}

#define REGISTER_INTERFACE_FUNC(m_name) ZVExtension::register_interface_function(#m_name, (ZVExtensionInterfaceFunctionPtr)&zvextension_##m_name)

void zvextension_setup_object_interface() {
	REGISTER_INTERFACE_FUNC(object_method_bind_call);
	REGISTER_INTERFACE_FUNC(object_method_bind_ptrcall);
	REGISTER_INTERFACE_FUNC(global_get_singleton);
	REGISTER_INTERFACE_FUNC(object_get_instance_binding);
	REGISTER_INTERFACE_FUNC(object_set_instance_binding);
	REGISTER_INTERFACE_FUNC(object_free_instance_binding);
	REGISTER_INTERFACE_FUNC(object_has_script_method);
	REGISTER_INTERFACE_FUNC(object_call_script_method);
	REGISTER_INTERFACE_FUNC(ref_get_object);
	REGISTER_INTERFACE_FUNC(ref_set_object);
	REGISTER_INTERFACE_FUNC(callable_custom_create);
	REGISTER_INTERFACE_FUNC(callable_custom_create2);
	REGISTER_INTERFACE_FUNC(callable_custom_get_userdata);
	REGISTER_INTERFACE_FUNC(classdb_get_method_bind);
	REGISTER_INTERFACE_FUNC(xml_parser_open_buffer);
	REGISTER_INTERFACE_FUNC(file_access_store_buffer);
	REGISTER_INTERFACE_FUNC(file_access_get_buffer);
	REGISTER_INTERFACE_FUNC(worker_thread_pool_add_native_group_task);
	REGISTER_INTERFACE_FUNC(worker_thread_pool_add_native_task);
	REGISTER_INTERFACE_FUNC(image_ptrw);
	REGISTER_INTERFACE_FUNC(image_ptr);
}
