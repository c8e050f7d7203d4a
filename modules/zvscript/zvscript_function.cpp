#include "modules/zvscript/zvscript_function.h"

#include "core/templates/sort_array.h"
#include "modules/zvscript/zvscript.h"

/* ZVScriptDataType */

ZVScriptDataType &ZVScriptDataType::operator=(const ZVScriptDataType &p_other) {
	if (this == &p_other) {
		return *this;
	}
	kind = p_other.kind;
	has_type = p_other.has_type;
	builtin_type = p_other.builtin_type;
	native_type = p_other.native_type;
	script_type = p_other.script_type;
	script_type_ref = p_other.script_type_ref;
	container_element_types = p_other.container_element_types;
	return *this;
}

ZVScriptDataType ZVScriptDataType::make_builtin(Variant::Type p_type) {
	ZVScriptDataType t;
	t.kind = BUILTIN;
	t.has_type = true;
	t.builtin_type = p_type;
	return t;
}

ZVScriptDataType ZVScriptDataType::make_native(const StringName &p_class) {
	ZVScriptDataType t;
	t.kind = NATIVE;
	t.has_type = true;
	t.builtin_type = Variant::OBJECT;
	t.native_type = p_class;
	return t;
}

ZVScriptDataType ZVScriptDataType::make_script(Script *p_script, bool p_zvscript) {
	ZVScriptDataType t;
	t.kind = p_zvscript ? ZVSCRIPT : SCRIPT;
	t.has_type = true;
	t.builtin_type = Variant::OBJECT;
	t.script_type = p_script;
	if (p_script) {
		t.native_type = p_script->get_instance_base_type();
	}
	return t;
}

// Whether a container's own element typing is exactly the descriptor's.
static bool element_matches(const ZVScriptDataType &p_element, Variant::Type p_builtin, const StringName &p_class, const Variant &p_script) {
	Script *script = Object::cast_to<Script>(p_script.operator Object *());
	if (script) {
		return (p_element.kind == ZVScriptDataType::SCRIPT || p_element.kind == ZVScriptDataType::ZVSCRIPT) && p_element.script_type == script;
	}
	if (p_class != StringName()) {
		return p_element.kind == ZVScriptDataType::NATIVE && p_element.native_type == p_class;
	}
	return p_element.kind == ZVScriptDataType::BUILTIN && p_element.builtin_type == p_builtin;
}

// The live object an object type is checked against. Without one, r_accepted tells
// the answer: Nil and a null object pass, other values and freed objects do not.
static Object *object_to_check(const Variant &p_variant, bool &r_accepted) {
	r_accepted = p_variant.get_type() == Variant::NIL;
	if (p_variant.get_type() != Variant::OBJECT) {
		return nullptr;
	}
	bool was_freed = false;
	Object *obj = p_variant.get_validated_object_with_check(was_freed);
	r_accepted = !was_freed;
	return obj;
}

bool ZVScriptDataType::is_type(const Variant &p_variant, bool p_allow_implicit_conversion) const {
	if (!has_type) {
		return true;
	}
	switch (kind) {
		case UNINITIALIZED:
			break;
		case BUILTIN: {
			const Variant::Type var_type = p_variant.get_type();
			if (var_type != builtin_type) {
				return p_allow_implicit_conversion && Variant::can_convert_strict(var_type, builtin_type);
			}
			if (builtin_type == Variant::ARRAY && has_container_element_type(0)) {
				const Array array = p_variant;
				return element_matches(container_element_types[0], Variant::Type(array.get_typed_builtin()), array.get_typed_class_name(), array.get_typed_script());
			}
			if (builtin_type == Variant::DICTIONARY && has_container_element_types()) {
				const Dictionary dict = p_variant;
				if (!dict.is_typed()) {
					return false;
				}
				if (dict.is_typed_key() && !element_matches(get_container_element_type_or_variant(0), Variant::Type(dict.get_typed_key_builtin()), dict.get_typed_key_class_name(), dict.get_typed_key_script())) {
					return false;
				}
				if (dict.is_typed_value() && !element_matches(get_container_element_type_or_variant(1), Variant::Type(dict.get_typed_value_builtin()), dict.get_typed_value_class_name(), dict.get_typed_value_script())) {
					return false;
				}
				return true;
			}
			return true;
		}
		case NATIVE: {
			bool decided = false;
			Object *obj = object_to_check(p_variant, decided);
			if (!obj) {
				return decided;
			}
			return ClassDB::is_parent_class(obj->get_class_name(), native_type);
		}
		case SCRIPT:
		case ZVSCRIPT: {
			bool decided = false;
			Object *obj = object_to_check(p_variant, decided);
			if (!obj) {
				return decided;
			}
			if (!obj->get_script_instance()) {
				return false;
			}
			Ref<Script> base = obj->get_script_instance()->get_script();
			while (base.is_valid()) {
				if (base.ptr() == script_type) {
					return true;
				}
				base = base->get_base_script();
			}
			return false;
		}
	}
	return false;
}

bool ZVScriptDataType::can_contain_object() const {
	if (!has_type || kind != BUILTIN) {
		return true;
	}
	switch (builtin_type) {
		case Variant::NIL:
		case Variant::OBJECT:
			return true;
		case Variant::ARRAY:
			return has_container_element_type(0) ? container_element_types[0].can_contain_object() : true;
		case Variant::DICTIONARY:
			if (has_container_element_types()) {
				return get_container_element_type_or_variant(0).can_contain_object() || get_container_element_type_or_variant(1).can_contain_object();
			}
			return true;
		default:
			return false;
	}
}

void ZVScriptDataType::set_container_element_type(int p_index, const ZVScriptDataType &p_element_type) {
	ERR_FAIL_COND(p_index < 0);
	if (p_index >= int(container_element_types.size())) {
		container_element_types.resize(p_index + 1);
	}
	container_element_types[p_index] = p_element_type;
}

ZVScriptDataType ZVScriptDataType::get_container_element_type(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, int(container_element_types.size()), ZVScriptDataType());
	return container_element_types[p_index];
}

ZVScriptDataType ZVScriptDataType::get_container_element_type_or_variant(int p_index) const {
	if (p_index < 0 || p_index >= int(container_element_types.size())) {
		return ZVScriptDataType();
	}
	return container_element_types[p_index];
}

bool ZVScriptDataType::operator==(const ZVScriptDataType &p_other) const {
	if (kind != p_other.kind || has_type != p_other.has_type || builtin_type != p_other.builtin_type || native_type != p_other.native_type) {
		return false;
	}
	if (!(script_type == p_other.script_type || (script_type_ref.is_valid() && script_type_ref == p_other.script_type_ref))) {
		return false;
	}
	if (container_element_types.size() != p_other.container_element_types.size()) {
		return false;
	}
	for (size_t i = 0; i < container_element_types.size(); i++) {
		if (container_element_types[i] != p_other.container_element_types[i]) {
			return false;
		}
	}
	return true;
}

/* ZVScriptFunction */

Variant ZVScriptFunction::get_constant(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, constants.size(), "<errconst>");
	return constants[p_idx];
}

StringName ZVScriptFunction::get_global_name(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, global_names.size(), "<errgname>");
	return global_names[p_idx];
}

template <typename T, typename P>
static void cache_table(Vector<T> &p_vector, int &r_count, P &r_ptr) {
	r_count = p_vector.size();
	r_ptr = r_count ? p_vector.ptrw() : nullptr;
}

void ZVScriptFunction::finalize_tables() {
	cache_table(code, code_size, code_ptr);
	cache_table(constants, constant_count, constants_ptr);
	cache_table(global_names, global_names_count, global_names_ptr);
	int defarg_entries = 0;
	cache_table(default_arguments, defarg_entries, default_arg_ptr);
	default_arg_count = defarg_entries ? defarg_entries - 1 : 0;
	cache_table(operator_funcs, operator_funcs_count, operator_funcs_ptr);
	cache_table(setters, setters_count, setters_ptr);
	cache_table(getters, getters_count, getters_ptr);
	cache_table(keyed_setters, keyed_setters_count, keyed_setters_ptr);
	cache_table(keyed_getters, keyed_getters_count, keyed_getters_ptr);
	cache_table(indexed_setters, indexed_setters_count, indexed_setters_ptr);
	cache_table(indexed_getters, indexed_getters_count, indexed_getters_ptr);
	cache_table(builtin_methods, builtin_methods_count, builtin_methods_ptr);
	cache_table(constructors, constructors_count, constructors_ptr);
	cache_table(utilities, utilities_count, utilities_ptr);
	cache_table(zvs_utilities, zvs_utilities_count, zvs_utilities_ptr);
	cache_table(methods, methods_count, methods_ptr);
	cache_table(lambdas, lambdas_count, lambdas_ptr);
}

struct _ZVFKC {
	int order = 0;
	List<int> pos;
};

struct _ZVFKCS {
	int order = 0;
	StringName id;
	int pos = 0;

	bool operator<(const _ZVFKCS &p_r) const { return order < p_r.order; }
};

void ZVScriptFunction::debug_get_stack_member_state(int p_line, List<Pair<StringName, int>> *r_stackvars) const {
	int oc = 0;
	HashMap<StringName, _ZVFKC> sdmap;
	for (const StackDebug &sd : stack_debug) {
		if (sd.line >= p_line) {
			break;
		}
		if (sd.added) {
			if (!sdmap.has(sd.identifier)) {
				_ZVFKC d;
				d.order = oc++;
				d.pos.push_back(sd.pos);
				sdmap[sd.identifier] = d;
			} else {
				sdmap[sd.identifier].pos.push_back(sd.pos);
			}
		} else {
			ERR_CONTINUE(!sdmap.has(sd.identifier));
			sdmap[sd.identifier].pos.pop_back();
			if (sdmap[sd.identifier].pos.is_empty()) {
				sdmap.erase(sd.identifier);
			}
		}
	}

	List<_ZVFKCS> stackpositions;
	for (const KeyValue<StringName, _ZVFKC> &E : sdmap) {
		_ZVFKCS spp;
		spp.id = E.key;
		spp.order = E.value.order;
		spp.pos = E.value.pos.back()->get();
		stackpositions.push_back(spp);
	}
	stackpositions.sort();
	for (const _ZVFKCS &E : stackpositions) {
		r_stackvars->push_back(Pair<StringName, int>(E.id, E.pos));
	}
}

ZVScriptFunction::ZVScriptFunction() {}

ZVScriptFunction::~ZVScriptFunction() {
	if (script && script->member_functions.has(name) && script->member_functions[name] == this) {
		script->member_functions.erase(name);
	}
	for (int i = 0; i < lambdas.size(); i++) {
		memdelete(lambdas[i]);
	}
	for (int i = 0; i < argument_types.size(); i++) {
		argument_types.edit[i].script_type_ref = Ref<Script>();
	}
	return_type.script_type_ref = Ref<Script>();
}

/* ZVScriptFunctionState */

static void unlink_state(SelfList<ZVScriptFunctionState> &p_link) {
	if (p_link.in_list()) {
		p_link.root()->remove(&p_link);
	}
}

Variant ZVScriptFunctionState::_signal_callback(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	if (p_argcount == 0) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return Variant();
	}
	Variant arg;
	if (p_argcount == 2) {
		arg = *p_args[0];
	} else if (p_argcount > 2) {
		Array extra_args;
		for (int i = 0; i < p_argcount - 1; i++) {
			extra_args.push_back(*p_args[i]);
		}
		arg = extra_args;
	}
	Ref<ZVScriptFunctionState> self = *p_args[p_argcount - 1];
	if (self.is_null()) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = p_argcount - 1;
		r_error.expected = Variant::OBJECT;
		return Variant();
	}
	return self->resume(arg);
}

bool ZVScriptFunctionState::is_valid(bool p_extended_check) const {
	if (function == nullptr) {
		return false;
	}
	if (p_extended_check) {
		MutexLock lock(ZVScriptLanguage::get_singleton()->mutex);
		if (!scripts_list.in_list()) {
			return false;
		}
		if (state.instance && !instances_list.in_list()) {
			return false;
		}
	}
	return true;
}

Variant ZVScriptFunctionState::resume(const Variant &p_arg) {
	ERR_FAIL_NULL_V(function, Variant());
	{
		MutexLock lock(ZVScriptLanguage::get_singleton()->mutex);
		if (!scripts_list.in_list()) {
			return Variant();
		}
		if (state.instance && !instances_list.in_list()) {
			return Variant();
		}
		unlink_state(scripts_list);
		unlink_state(instances_list);
	}

	state.result = p_arg;
	Callable::CallError err;
	Variant ret = function->call(nullptr, nullptr, 0, err, &state);

	bool completed = true;
	// Awaited again: the new state carries on the same call.
	ZVScriptFunctionState *next = Object::cast_to<ZVScriptFunctionState>(ret.operator Object *());
	if (ret.get_type() == Variant::OBJECT && next && next->function == function) {
		completed = false;
		next->first_state = first_state.is_valid() ? first_state : Ref<ZVScriptFunctionState>(this);
	}

	function = nullptr;
	state.result = Variant();

	if (completed) {
		_clear_stack();
	} else {
		// The frame's values moved into the new state and were destroyed with the call.
		state.stack_size = 0;
	}
	return ret;
}

void ZVScriptFunctionState::_clear_stack() {
	if (state.stack_size) {
		Variant *stack = (Variant *)state.stack.ptrw();
		// The fixed slots were restored and destroyed by the call; only saved values remain.
		for (int i = ZVScriptFunction::FIXED_ADDRESSES_MAX; i < state.stack_size; i++) {
			stack[i].~Variant();
		}
		state.stack_size = 0;
	}
}

void ZVScriptFunctionState::_clear_connections() {
	List<Object::Connection> conns;
	list_incoming_connections(&conns);
	for (Object::Connection &c : conns) {
		c.signal.disconnect(c.callable);
	}
}

void ZVScriptFunctionState::_bind_methods() {
	ClassDB::bind_method(D_METHOD("resume", "arg"), &ZVScriptFunctionState::resume, DEFVAL(Variant()));
	ClassDB::bind_method(D_METHOD("is_valid", "extended_check"), &ZVScriptFunctionState::is_valid, DEFVAL(false));
	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "_signal_callback", &ZVScriptFunctionState::_signal_callback, MethodInfo("_signal_callback"));
	ClassDB::add_signal(get_class_static(), MethodInfo("completed", PropertyInfo(Variant::NIL, "result", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NIL_IS_VARIANT)));
}

ZVScriptFunctionState::ZVScriptFunctionState() :
		scripts_list(this),
		instances_list(this) {
}

ZVScriptFunctionState::~ZVScriptFunctionState() {
	{
		ZVScriptLanguage *language = ZVScriptLanguage::get_singleton();
		if (language) {
			MutexLock lock(language->mutex);
			unlink_state(scripts_list);
			unlink_state(instances_list);
		} else {
			unlink_state(scripts_list);
			unlink_state(instances_list);
		}
	}
}
