#pragma once

// Base of the method binders that the class registry holds for every bound method.
// Only the part the object model calls is declared here; the typed and vararg
// binders derive from it.

#include "core/object/object.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

#include <atomic>

class MethodBind {
	int method_id = 0;
	uint32_t hint_flags = METHOD_FLAGS_DEFAULT;
	StringName name;
	StringName instance_class;
	Vector<Variant> default_arguments;
	int default_argument_count = 0;
	int argument_count = 0;

	bool _static = false;
	bool _const = false;
	bool _returns = false;

	static inline std::atomic<int> last_method_id = 0;

protected:
	void _set_const(bool p_const) { _const = p_const; }
	void _set_static(bool p_static) { _static = p_static; }
	void _set_returns(bool p_returns) { _returns = p_returns; }
	void set_argument_count(int p_count) { argument_count = p_count; }

public:
	_FORCE_INLINE_ const Vector<Variant> &get_default_arguments() const { return default_arguments; }
	_FORCE_INLINE_ int get_default_argument_count() const { return default_argument_count; }
	void set_default_arguments(const Vector<Variant> &p_defargs) {
		default_arguments = p_defargs;
		default_argument_count = default_arguments.size();
	}

	_FORCE_INLINE_ int get_argument_count() const { return argument_count; }
	_FORCE_INLINE_ int get_method_id() const { return method_id; }
	_FORCE_INLINE_ bool is_const() const { return _const; }
	_FORCE_INLINE_ bool is_static() const { return _static; }
	_FORCE_INLINE_ bool has_return() const { return _returns; }
	virtual bool is_vararg() const { return false; }

	void set_hint_flags(uint32_t p_hint) { hint_flags = p_hint; }
	_FORCE_INLINE_ uint32_t get_hint_flags() const { return hint_flags; }

	void set_name(const StringName &p_name) { name = p_name; }
	_FORCE_INLINE_ const StringName &get_name() const { return name; }
	void set_instance_class(const StringName &p_class) { instance_class = p_class; }
	_FORCE_INLINE_ const StringName &get_instance_class() const { return instance_class; }

	// Descriptions of the return value (index -1) and of each argument.
	virtual PropertyInfo get_argument_info(int p_argument) const {
		(void)p_argument;
		return PropertyInfo();
	}
	PropertyInfo get_return_info() const { return get_argument_info(-1); }

	virtual Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const = 0;

	MethodBind() { method_id = ++last_method_id; }
	virtual ~MethodBind() {}
};
