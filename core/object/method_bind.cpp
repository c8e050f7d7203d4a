#include "core/object/method_bind.h"

Variant::Type MethodBind::compute_argument_type(int p_argument) const {
	(void)p_argument;
	return Variant::NIL;
}

PropertyInfo MethodBind::compute_argument_info(int p_argument) const {
	(void)p_argument;
	return PropertyInfo();
}

void MethodBind::set_argument_count(int p_count) {
	argument_count = p_count;
	if (argument_types) {
		memdelete_arr(argument_types);
		argument_types = nullptr;
	}
	if (p_count < 0) {
		return;
	}
	Variant::Type *types = memnew_arr(Variant::Type, size_t(p_count) + 1);
	if (types == nullptr) {
		return;
	}
	types[0] = compute_argument_type(-1);
	for (int i = 0; i < p_count; i++) {
		types[i + 1] = compute_argument_type(i);
	}
	argument_types = types;
}

void MethodBind::_set_argument_types(int p_count, Variant::Type *p_types) {
	if (argument_types) {
		memdelete_arr(argument_types);
	}
	argument_count = p_count;
	argument_types = p_types;
}

void MethodBind::_setup(bool p_const, bool p_returns, bool p_static, int p_argument_count) {
	if (p_const) {
		_set_const(true);
	}
	if (p_returns) {
		_set_returns(true);
	}
	set_argument_count(p_argument_count);
	if (p_static) {
		_set_static(true);
	}
}

void MethodBind::set_default_arguments(const Vector<Variant> &p_defargs) {
	default_arguments = p_defargs;
	default_argument_count = default_arguments.size();
}

bool MethodBind::has_default_argument(int p_arg) const {
	const int idx = p_arg - (argument_count - default_arguments.size());
	return idx >= 0 && idx < default_arguments.size();
}

Variant MethodBind::get_default_argument(int p_arg) const {
	const int idx = p_arg - (argument_count - default_arguments.size());
	if (idx < 0 || idx >= default_arguments.size()) {
		return Variant();
	}
	return default_arguments[idx];
}

uint32_t MethodBind::get_hint_flags() const {
	uint32_t flags = hint_flags;
	if (const_method) {
		flags |= METHOD_FLAG_CONST;
	}
	if (is_vararg()) {
		flags |= METHOD_FLAG_VARARG;
	}
	if (static_method) {
		flags |= METHOD_FLAG_STATIC;
	}
	return flags;
}

PropertyInfo MethodBind::get_argument_info(int p_argument) const {
	ERR_FAIL_INDEX_V(p_argument, get_argument_count(), PropertyInfo());
	return compute_argument_info(p_argument);
}

uint32_t MethodBind::get_hash() const {
	MethodInfo mi;
	mi.return_info = get_return_info();
	mi.flags = get_hint_flags();
	for (int i = 0; i < argument_count; i++) {
		mi.args.push_back(get_argument_info(i));
	}
	mi.default_args = default_arguments;
	return mi.get_compatibility_hash();
}

void MethodBind::validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const {
	(void)p_object;
	(void)p_args;
	(void)r_ret;
	ERR_FAIL_MSG("This method has no validated call form.");
}

void MethodBind::ptrcall(Object *p_object, const void **p_args, void *r_ret) const {
	(void)p_object;
	(void)p_args;
	(void)r_ret;
	ERR_FAIL_MSG("This method has no pointer call form.");
}

MethodBind::MethodBind() {
	method_id = method_id_counter.fetch_add(1, std::memory_order_relaxed);
}

MethodBind::~MethodBind() {
	if (argument_types) {
		memdelete_arr(argument_types);
	}
}

void _method_bind_vararg_refused(const char *p_function, const char *p_message) {
	_report_error(p_function, __FILE__, __LINE__, "Method/function failed.", p_message);
}
