#include "core/extension/zvextension_method_bind.h"

#include "core/object/object.h"
#include "core/variant/variant_internal.h"

static PropertyInfo _method_property_info(const ZVExtensionPropertyInfo &p_info) {
	PropertyInfo pi;
	pi.type = Variant::Type(p_info.type < Variant::VARIANT_MAX ? p_info.type : 0);
	pi.name = p_info.name ? String(*(const StringName *)p_info.name) : String();
	pi.class_name = p_info.class_name ? *(const StringName *)p_info.class_name : StringName();
	pi.hint = PropertyHint(p_info.hint);
	pi.hint_string = p_info.hint_string ? *(const String *)p_info.hint_string : String();
	pi.usage = p_info.usage;
	return pi;
}

void *ZVExtensionMethodBind::_instance_of(Object *p_object) const {
	if (is_static() || p_object == nullptr) {
		return nullptr;
	}
	return p_object->_get_extension_instance();
}

Variant::Type ZVExtensionMethodBind::compute_argument_type(int p_argument) const {
	if (p_argument < 0) {
		return return_value_info.type;
	}
	ERR_FAIL_INDEX_V(p_argument, arguments_info.size(), Variant::NIL);
	return arguments_info.get(p_argument).type;
}

PropertyInfo ZVExtensionMethodBind::compute_argument_info(int p_argument) const {
	if (p_argument < 0) {
		return return_value_info;
	}
	ERR_FAIL_INDEX_V(p_argument, arguments_info.size(), PropertyInfo());
	return arguments_info.get(p_argument);
}

int32_t ZVExtensionMethodBind::get_argument_metadata(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, arguments_metadata.size(), 0);
	return arguments_metadata.get(p_index);
}

Variant ZVExtensionMethodBind::call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const {
	Variant ret;
	ZVExtensionCallError ce{ Callable::CallError::CALL_OK, 0, 0 };
	call_func(method_userdata, _instance_of(p_object), reinterpret_cast<const ZVExtensionConstVariantPtr *>(p_args), (ZVExtensionInt)p_arg_count, &ret, &ce);
	r_error.error = Callable::CallError::Error(ce.error);
	r_error.argument = ce.argument;
	r_error.expected = ce.expected;
	return ret;
}

void ZVExtensionMethodBind::validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const {
	ERR_FAIL_COND_MSG(vararg, "Vararg methods don't have validated call support. This is most likely an engine bug.");
	if (validated_call_func) {
		validated_call_func(method_userdata, _instance_of(p_object), reinterpret_cast<const ZVExtensionConstVariantPtr *>(p_args), r_ret);
		return;
	}
	// Arguments go to the library straight from the Variants' storage.
	const void **argptrs = (const void **)alloca(sizeof(void *) * (argument_count_copy + 1));
	for (uint32_t i = 0; i < argument_count_copy; i++) {
		Variant *arg = const_cast<Variant *>(p_args[i]);
		argptrs[i] = arg->get_type() == Variant::NIL ? nullptr : VariantInternal::get_opaque_pointer(arg);
	}
	void *ret_ptr = nullptr;
	if (r_ret) {
		if (return_value_info.type == Variant::NIL) {
			*r_ret = Variant();
			ret_ptr = r_ret;
		} else {
			VariantInternal::initialize(r_ret, return_value_info.type);
			ret_ptr = VariantInternal::get_opaque_pointer(r_ret);
		}
	}
	ptrcall_func(method_userdata, _instance_of(p_object), argptrs, ret_ptr);
	if (r_ret && r_ret->get_type() == Variant::OBJECT) {
		Object **slot = VariantInternal::get_object(r_ret);
		Object *returned = *slot;
		if (returned != nullptr) {
			// The library wrote only the pointer; the value takes the object's id too.
			*slot = nullptr;
			*r_ret = Variant(returned);
		}
	}
}

void ZVExtensionMethodBind::ptrcall(Object *p_object, const void **p_args, void *r_ret) const {
	ERR_FAIL_COND_MSG(vararg, "Vararg methods don't have ptrcall support. This is most likely an engine bug.");
	ptrcall_func(method_userdata, _instance_of(p_object), p_args, r_ret);
}

void ZVExtensionMethodBind::update(const ZVExtensionClassMethodInfo *p_method_info) {
	method_userdata = p_method_info->method_userdata;
	call_func = p_method_info->call_func;
	validated_call_func = nullptr;
	ptrcall_func = p_method_info->ptrcall_func;
	set_name(p_method_info->name ? *reinterpret_cast<const StringName *>(p_method_info->name) : StringName());

	if (p_method_info->has_return_value && p_method_info->return_value_info) {
		return_value_info = _method_property_info(*p_method_info->return_value_info);
		return_value_metadata = p_method_info->return_value_metadata;
	}

	arguments_info.clear();
	arguments_metadata.clear();
	for (uint32_t i = 0; i < p_method_info->argument_count; i++) {
		arguments_info.push_back(p_method_info->arguments_info ? _method_property_info(p_method_info->arguments_info[i]) : PropertyInfo());
		arguments_metadata.push_back(p_method_info->arguments_metadata ? int32_t(p_method_info->arguments_metadata[i]) : 0);
	}

	argument_count_copy = p_method_info->argument_count;
	set_hint_flags(p_method_info->method_flags);
	vararg = p_method_info->method_flags & ZVEXTENSION_METHOD_FLAG_VARARG;
	_set_returns(p_method_info->has_return_value);
	_set_const(p_method_info->method_flags & ZVEXTENSION_METHOD_FLAG_CONST);
	_set_static(p_method_info->method_flags & ZVEXTENSION_METHOD_FLAG_STATIC);
	set_argument_count(p_method_info->argument_count);

	Vector<Variant> defargs;
	defargs.resize(p_method_info->default_argument_count);
	for (uint32_t i = 0; i < p_method_info->default_argument_count; i++) {
		defargs.set(i, *static_cast<Variant *>(p_method_info->default_arguments[i]));
	}
	set_default_arguments(defargs);
}

ZVExtensionMethodBind::ZVExtensionMethodBind(const ZVExtensionClassMethodInfo *p_method_info) {
	update(p_method_info);
}
