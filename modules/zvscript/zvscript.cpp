#include "modules/zvscript/zvscript.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/core_constants.h"

#include "core/math/math_funcs.h"

#include <cmath>

/* ZVScriptNativeClass */

void ZVScriptNativeClass::_bind_methods() {
	ClassDB::bind_method(D_METHOD("new"), &ZVScriptNativeClass::_new);
}

bool ZVScriptNativeClass::_get(const StringName &p_name, Variant &r_ret) const {
	bool ok = false;
	const int64_t value = ClassDB::get_integer_constant(name, p_name, &ok);
	if (ok) {
		r_ret = value;
		return true;
	}
	MethodBind *method = ClassDB::get_method(name, p_name);
	if (method && method->is_static()) {
		r_ret = Callable(this, p_name);
		return true;
	}
	return false;
}

Object *ZVScriptNativeClass::instantiate() {
	return ClassDB::instantiate(name);
}

Variant ZVScriptNativeClass::_new() {
	Object *o = instantiate();
	ERR_FAIL_NULL_V_MSG(o, Variant(), "Class type: '" + String(name) + "' is not instantiable.");
	RefCounted *rc = Object::cast_to<RefCounted>(o);
	if (rc) {
		return Ref<RefCounted>(rc);
	}
	return o;
}

Variant ZVScriptNativeClass::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_method == ZVS_SNAME("new")) {
		return Object::callp(p_method, p_args, p_argcount, r_error);
	}
	MethodBind *method = ClassDB::get_method(name, p_method);
	if (method && method->is_static()) {
		return method->call(nullptr, p_args, p_argcount, r_error);
	}
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	return Variant();
}

ZVScriptNativeClass::ZVScriptNativeClass(const StringName &p_name) :
		name(p_name) {}

/* ZVScript */

ZVScript::UpdatableFuncPtr::UpdatableFuncPtr(ZVScriptFunction *p_function) {
	if (p_function == nullptr) {
		return;
	}
	ptr = p_function;
	script = ptr->get_script();
	ERR_FAIL_NULL(script);
	MutexLock script_lock(script->func_ptrs_to_update_mutex);
	list_element = script->func_ptrs_to_update.push_back(this);
}

ZVScript::UpdatableFuncPtr::~UpdatableFuncPtr() {
	if (list_element && script) {
		MutexLock script_lock(script->func_ptrs_to_update_mutex);
		list_element->erase();
		list_element = nullptr;
	}
}

void ZVScript::_recurse_replace_function_ptrs(const HashMap<ZVScriptFunction *, ZVScriptFunction *> &p_replacements) const {
	MutexLock lock(const_cast<Mutex &>(func_ptrs_to_update_mutex));
	for (UpdatableFuncPtr *updatable : func_ptrs_to_update) {
		HashMap<ZVScriptFunction *, ZVScriptFunction *>::ConstIterator replacement = p_replacements.find(updatable->ptr);
		updatable->ptr = replacement ? replacement->value : nullptr;
	}
	for (const KeyValue<StringName, Ref<ZVScript>> &subclass : subclasses) {
		subclass.value->_recurse_replace_function_ptrs(p_replacements);
	}
}

void ZVScript::replace_function_ptrs(const HashMap<ZVScriptFunction *, ZVScriptFunction *> &p_replacements) {
	_recurse_replace_function_ptrs(p_replacements);
}

void ZVScript::add_member_function(ZVScriptFunction *p_function) {
	ERR_FAIL_NULL(p_function);
	p_function->script = this;
	member_functions[p_function->name] = p_function;
	if (p_function->name == ZVScriptLanguage::get_singleton()->strings._init) {
		initializer = p_function;
	}
}

void ZVScript::cancel_pending_functions(bool /*p_warn*/) {
	MutexLock lock(ZVScriptLanguage::get_singleton()->mutex);
	while (SelfList<ZVScriptFunctionState> *E = pending_func_states.first()) {
		// Held so the state survives its own clean-up.
		Ref<ZVScriptFunctionState> state(E->item());
		pending_func_states.remove(E);
		state->_clear_connections();
		state->_clear_stack();
	}
}

void ZVScript::clear() {
	if (clearing) {
		return;
	}
	clearing = true;
	cancel_pending_functions(false);
	{
		// Function pointers held outside die with the functions.
		MutexLock lock(func_ptrs_to_update_mutex);
		for (UpdatableFuncPtr *updatable : func_ptrs_to_update) {
			updatable->ptr = nullptr;
			updatable->list_element = nullptr;
		}
		func_ptrs_to_update.clear();
	}
	Vector<ZVScriptFunction *> functions;
	for (const KeyValue<StringName, ZVScriptFunction *> &E : member_functions) {
		functions.push_back(E.value);
	}
	member_functions.clear();
	for (ZVScriptFunction *f : functions) {
		memdelete(f);
	}
	for (ZVScriptFunction *f : { implicit_initializer, implicit_ready, static_initializer }) {
		if (f && !functions.has(f)) {
			memdelete(f);
		}
	}
	initializer = nullptr;
	implicit_initializer = nullptr;
	implicit_ready = nullptr;
	static_initializer = nullptr;
	member_indices.clear();
	static_variables_indices.clear();
	static_variables.clear();
	constants.clear();
	subclasses.clear();
	_base = nullptr;
	base = Ref<ZVScript>();
	valid = false;
	clearing = false;
}

RBSet<ZVScript *> ZVScript::get_dependencies() {
	RBSet<ZVScript *> deps;
	for (ZVScript *s = _base; s; s = s->_base) {
		deps.insert(s);
	}
	return deps;
}

HashMap<ZVScript *, RBSet<ZVScript *>> ZVScript::get_all_dependencies() {
	HashMap<ZVScript *, RBSet<ZVScript *>> all;
	all[this] = get_dependencies();
	return all;
}

RBSet<ZVScript *> ZVScript::get_must_clear_dependencies() {
	return get_dependencies();
}

Ref<Script> ZVScript::get_base_script() const {
	return _base ? Ref<Script>(_base) : Ref<Script>();
}

bool ZVScript::inherits_script(const Ref<Script> &p_script) const {
	Ref<ZVScript> other = p_script;
	if (other.is_null()) {
		return false;
	}
	for (const ZVScript *s = this; s; s = s->_base) {
		if (s == other.ptr()) {
			return true;
		}
	}
	return false;
}

StringName ZVScript::get_instance_base_type() const {
	if (native.is_valid()) {
		return native->get_name();
	}
	if (base.is_valid() && base->is_valid()) {
		return base->get_instance_base_type();
	}
	return StringName();
}

void ZVScript::_super_implicit_constructor(ZVScript *p_script, ZVScriptInstance *p_instance, Callable::CallError &r_error) {
	if (p_script->_base) {
		_super_implicit_constructor(p_script->_base, p_instance, r_error);
		if (r_error.error != Callable::CallError::CALL_OK) {
			return;
		}
	}
	if (p_script->implicit_initializer) {
		p_script->implicit_initializer->call(p_instance, nullptr, 0, r_error);
	}
}

ZVScriptInstance *ZVScript::_create_instance(const Variant **p_args, int p_argcount, Object *p_owner, bool p_is_ref_counted, Callable::CallError &r_error) {
	ZVScriptInstance *instance = memnew(ZVScriptInstance);
	instance->base_ref_counted = p_is_ref_counted;
	instance->members.resize(member_indices.size());
	instance->script = Ref<ZVScript>(this);
	instance->owner = p_owner;
	// Typed members start with their type's value so validated instructions may write in place.
	for (const KeyValue<StringName, MemberInfo> &E : member_indices) {
		if (E.value.data_type.has_type && E.value.data_type.kind == ZVScriptDataType::BUILTIN) {
			instance->members.edit[E.value.index] = zvscript_default_variant_for_data_type(E.value.data_type);
		}
	}
	p_owner->set_script_instance(instance);
	{
		MutexLock lock(ZVScriptLanguage::get_singleton()->mutex);
		instances.insert(p_owner);
	}
	_super_implicit_constructor(this, instance, r_error);
	if (r_error.error != Callable::CallError::CALL_OK) {
		p_owner->set_script_instance(nullptr);
		return nullptr;
	}
	// A count of -1 rebuilds an object from saved values: its initializer does not run.
	if (initializer && p_argcount >= 0) {
		initializer->call(instance, p_args, p_argcount, r_error);
		if (r_error.error != Callable::CallError::CALL_OK) {
			p_owner->set_script_instance(nullptr);
			return nullptr;
		}
	}
	return instance;
}

ScriptInstance *ZVScript::instance_create(Object *p_this) {
	Callable::CallError unchecked_error;
	return _create_instance(nullptr, 0, p_this, p_this->is_ref_counted(), unchecked_error);
}

Variant ZVScript::_new(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	StringName base_type = get_instance_base_type();
	Object *owner = base_type == StringName() ? nullptr : ClassDB::instantiate(base_type);
	if (!owner) {
		owner = memnew(RefCounted);
	}
	Ref<RefCounted> r(Object::cast_to<RefCounted>(owner));
	ZVScriptInstance *instance = _create_instance(p_args, p_argcount, owner, r.is_valid(), r_error);
	if (!instance) {
		if (r.is_null()) {
			memdelete(owner);
		}
		return Variant();
	}
	if (r.is_valid()) {
		return r;
	}
	return owner;
}

Variant ZVScript::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	for (ZVScript *top = this; top; top = top->_base) {
		HashMap<StringName, ZVScriptFunction *>::Iterator E = top->member_functions.find(p_method);
		if (E) {
			ERR_FAIL_COND_V_MSG(!E->value->is_static, Variant(), "Can't call non-static function '" + String(p_method) + "' in script.");
			return E->value->call(nullptr, p_args, p_argcount, r_error);
		}
	}
	return Script::callp(p_method, p_args, p_argcount, r_error);
}

bool ZVScript::instance_has(const Object *p_this) const {
	MutexLock lock(ZVScriptLanguage::get_singleton()->mutex);
	return instances.has(const_cast<Object *>(p_this));
}

void ZVScript::set_source_code(const String &p_code) {
	if (source == p_code) {
		return;
	}
	source = p_code;
}

Error ZVScript::reload(bool /*p_keep_state*/) {
	// Stands in until the parser, analyzer and compiler exist: nothing compiles yet.
	return ERR_UNAVAILABLE;
}

bool ZVScript::has_static_method(const StringName &p_method) const {
	HashMap<StringName, ZVScriptFunction *>::ConstIterator E = member_functions.find(p_method);
	return E && E->value->is_static;
}

int ZVScript::get_script_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	HashMap<StringName, ZVScriptFunction *>::ConstIterator E = member_functions.find(p_method);
	if (!E) {
		if (r_is_valid) {
			*r_is_valid = false;
		}
		return 0;
	}
	if (r_is_valid) {
		*r_is_valid = true;
	}
	return E->value->argument_count;
}

MethodInfo ZVScript::get_method_info(const StringName &p_method) const {
	HashMap<StringName, ZVScriptFunction *>::ConstIterator E = member_functions.find(p_method);
	return E ? E->value->method_info : MethodInfo();
}

ScriptLanguage *ZVScript::get_language() const {
	return ZVScriptLanguage::get_singleton();
}

bool ZVScript::has_script_signal(const StringName &p_signal) const {
	if (_signals.has(p_signal)) {
		return true;
	}
	return base.is_valid() && base->has_script_signal(p_signal);
}

void ZVScript::get_script_signal_list(List<MethodInfo> *r_signals) const {
	for (const KeyValue<StringName, MethodInfo> &E : _signals) {
		r_signals->push_back(E.value);
	}
	if (base.is_valid()) {
		base->get_script_signal_list(r_signals);
	}
}

bool ZVScript::get_property_default_value(const StringName & /*p_property*/, Variant & /*r_value*/) const {
	return false;
}

void ZVScript::get_script_method_list(List<MethodInfo> *p_list) const {
	for (const ZVScript *s = this; s; s = s->_base) {
		for (const KeyValue<StringName, ZVScriptFunction *> &E : s->member_functions) {
			p_list->push_back(E.value->method_info);
		}
	}
}

void ZVScript::get_script_property_list(List<PropertyInfo> *p_list) const {
	for (const KeyValue<StringName, MemberInfo> &E : member_indices) {
		p_list->push_back(E.value.property_info);
	}
}

void ZVScript::get_constants(HashMap<StringName, Variant> *p_constants) {
	for (const KeyValue<StringName, Variant> &E : constants) {
		(*p_constants)[E.key] = E.value;
	}
}

void ZVScript::get_members(HashSet<StringName> *p_members) {
	for (const StringName &E : members) {
		p_members->insert(E);
	}
}

bool ZVScript::_get(const StringName &p_name, Variant &r_ret) const {
	for (const ZVScript *top = this; top; top = top->_base) {
		HashMap<StringName, Variant>::ConstIterator E = top->constants.find(p_name);
		if (E) {
			r_ret = E->value;
			return true;
		}
		HashMap<StringName, MemberInfo>::ConstIterator SV = top->static_variables_indices.find(p_name);
		if (SV) {
			r_ret = top->static_variables[SV->value.index];
			return true;
		}
	}
	return false;
}

bool ZVScript::_set(const StringName &p_name, const Variant &p_value) {
	for (ZVScript *top = this; top; top = top->_base) {
		HashMap<StringName, MemberInfo>::Iterator SV = top->static_variables_indices.find(p_name);
		if (SV) {
			top->static_variables.edit[SV->value.index] = p_value;
			return true;
		}
	}
	return false;
}

void ZVScript::_bind_methods() {
	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "new", &ZVScript::_new, MethodInfo("new"));
}

ZVScript::ZVScript() :
		script_list(this) {
	ZVScriptLanguage *language = ZVScriptLanguage::get_singleton();
	if (language) {
		MutexLock lock(language->mutex);
		language->script_list.add(&script_list);
	}
	path = vformat("zvscript://%d.zv", get_instance_id());
}

ZVScript::~ZVScript() {
	destructing = true;
	clear();
	ZVScriptLanguage *language = ZVScriptLanguage::get_singleton();
	if (language) {
		MutexLock lock(language->mutex);
		if (script_list.in_list()) {
			language->script_list.remove(&script_list);
		}
	}
}

/* ZVScriptInstance */

bool ZVScriptInstance::set(const StringName &p_name, const Variant &p_value) {
	HashMap<StringName, ZVScript::MemberInfo>::Iterator E = script->member_indices.find(p_name);
	if (E) {
		const ZVScript::MemberInfo *member = &E->value;
		if (!member->setter.is_empty()) {
			const Variant *args = &p_value;
			Callable::CallError err;
			callp(member->setter, &args, 1, err);
			return err.error == Callable::CallError::CALL_OK;
		}
		if (member->data_type.has_type && !member->data_type.is_type(p_value)) {
			if (!member->data_type.is_type(p_value, true)) {
				return false;
			}
			Callable::CallError ce;
			const Variant *value = &p_value;
			Variant converted;
			Variant::construct(member->data_type.builtin_type, converted, &value, 1, ce);
			if (ce.error != Callable::CallError::CALL_OK) {
				return false;
			}
			members.edit[member->index] = converted;
			return true;
		}
		members.edit[member->index] = p_value;
		return true;
	}
	return false;
}

bool ZVScriptInstance::get(const StringName &p_name, Variant &r_ret) const {
	HashMap<StringName, ZVScript::MemberInfo>::ConstIterator E = script->member_indices.find(p_name);
	if (E) {
		if (!E->value.getter.is_empty()) {
			Callable::CallError err;
			r_ret = const_cast<ZVScriptInstance *>(this)->callp(E->value.getter, nullptr, 0, err);
			if (err.error == Callable::CallError::CALL_OK) {
				return true;
			}
		}
		r_ret = members[E->value.index];
		return true;
	}
	for (const ZVScript *sptr = script.ptr(); sptr; sptr = sptr->_base) {
		HashMap<StringName, Variant>::ConstIterator C = sptr->constants.find(p_name);
		if (C) {
			r_ret = C->value;
			return true;
		}
	}
	return false;
}

void ZVScriptInstance::get_property_list(List<PropertyInfo> *p_properties) const {
	script->get_script_property_list(p_properties);
}

Variant::Type ZVScriptInstance::get_property_type(const StringName &p_name, bool *r_is_valid) const {
	HashMap<StringName, ZVScript::MemberInfo>::ConstIterator E = script->member_indices.find(p_name);
	if (r_is_valid) {
		*r_is_valid = bool(E);
	}
	return E ? E->value.property_info.type : Variant::NIL;
}

void ZVScriptInstance::validate_property(PropertyInfo & /*p_property*/) const {}

bool ZVScriptInstance::property_can_revert(const StringName & /*p_name*/) const {
	return false;
}

bool ZVScriptInstance::property_get_revert(const StringName & /*p_name*/, Variant & /*r_ret*/) const {
	return false;
}

void ZVScriptInstance::get_method_list(List<MethodInfo> *p_list) const {
	script->get_script_method_list(p_list);
}

bool ZVScriptInstance::has_method(const StringName &p_method) const {
	for (const ZVScript *sptr = script.ptr(); sptr; sptr = sptr->_base) {
		if (sptr->member_functions.has(p_method)) {
			return true;
		}
	}
	return false;
}

int ZVScriptInstance::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	for (const ZVScript *sptr = script.ptr(); sptr; sptr = sptr->_base) {
		HashMap<StringName, ZVScriptFunction *>::ConstIterator E = sptr->member_functions.find(p_method);
		if (E) {
			if (r_is_valid) {
				*r_is_valid = true;
			}
			return E->value->argument_count;
		}
	}
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return 0;
}

Variant ZVScriptInstance::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	for (ZVScript *sptr = script.ptr(); sptr; sptr = sptr->_base) {
		HashMap<StringName, ZVScriptFunction *>::Iterator E = sptr->member_functions.find(p_method);
		if (E) {
			return E->value->call(this, p_args, p_argcount, r_error);
		}
	}
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	return Variant();
}

void ZVScriptInstance::notification(int p_notification, bool p_reversed) {
	Vector<ZVScript *> chain;
	for (ZVScript *sptr = script.ptr(); sptr; sptr = sptr->_base) {
		chain.push_back(sptr);
	}
	const StringName &name = ZVScriptLanguage::get_singleton()->strings._notification;
	Variant what = p_notification;
	const Variant *args = &what;
	for (int i = 0; i < chain.size(); i++) {
		ZVScript *sptr = chain[p_reversed ? chain.size() - 1 - i : i];
		HashMap<StringName, ZVScriptFunction *>::Iterator E = sptr->member_functions.find(name);
		if (E) {
			Callable::CallError err;
			E->value->call(this, &args, 1, err);
		}
	}
}

String ZVScriptInstance::to_string(bool *r_valid) {
	if (has_method(ZVS_SNAME("_to_string"))) {
		Callable::CallError ce;
		Variant ret = callp(ZVS_SNAME("_to_string"), nullptr, 0, ce);
		if (ce.error == Callable::CallError::CALL_OK && ret.get_type() == Variant::STRING) {
			if (r_valid) {
				*r_valid = true;
			}
			return ret.operator String();
		}
	}
	if (r_valid) {
		*r_valid = false;
	}
	return String();
}

Ref<Script> ZVScriptInstance::get_script() const {
	return script;
}

ScriptLanguage *ZVScriptInstance::get_language() {
	return ZVScriptLanguage::get_singleton();
}

const Variant ZVScriptInstance::get_rpc_config() const {
	return script->get_rpc_config();
}

ZVScriptInstance::~ZVScriptInstance() {
	ZVScriptLanguage *language = ZVScriptLanguage::get_singleton();
	MutexLock lock(language->mutex);
	while (SelfList<ZVScriptFunctionState> *E = pending_func_states.first()) {
		// The object is going away: its suspended calls can no longer resume.
		Ref<ZVScriptFunctionState> state(E->item());
		pending_func_states.remove(E);
		state->_clear_connections();
		state->_clear_stack();
	}
	if (script.is_valid() && owner) {
		script->instances.erase(owner);
	}
}

/* ZVScriptLanguage */

ZVScriptLanguage *ZVScriptLanguage::singleton = nullptr;
thread_local ZVScriptLanguage::CallLevel *ZVScriptLanguage::_call_stack = nullptr;
thread_local uint32_t ZVScriptLanguage::_call_stack_size = 0;
thread_local int ZVScriptLanguage::_debug_parse_err_line = -1;
thread_local String ZVScriptLanguage::_debug_parse_err_file;
thread_local String ZVScriptLanguage::_debug_error;

bool ZVScriptLanguage::enter_function(CallLevel *p_level, ZVScriptInstance *p_instance, ZVScriptFunction *p_function, Variant *p_stack, int *p_ip, int *p_line) {
	if (_call_stack_size >= (uint32_t)_debug_max_call_stack) {
		_debug_error = vformat("Stack overflow (stack size: %s). Check for infinite recursion in your script.", _debug_max_call_stack);
		return false;
	}
	p_level->prev = _call_stack;
	p_level->stack = p_stack;
	p_level->function = p_function;
	p_level->instance = p_instance;
	p_level->ip = p_ip;
	p_level->line = p_line;
	_call_stack = p_level;
	_call_stack_size++;
	return true;
}

void ZVScriptLanguage::exit_function() {
	if (_call_stack_size == 0) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Stack underflow! (Engine Bug)");
		return;
	}
	_call_stack_size--;
	_call_stack = _call_stack->prev;
}

ZVScriptLanguage::CallLevel *ZVScriptLanguage::_get_stack_level(uint32_t p_level) {
	ERR_FAIL_INDEX_V(int(p_level), int(_call_stack_size), nullptr);
	CallLevel *level = _call_stack;
	for (uint32_t i = 0; i < p_level; i++) {
		level = level->prev;
	}
	return level;
}

void ZVScriptLanguage::add_global(const StringName &p_name, const Variant &p_value) {
	HashMap<StringName, int>::Iterator E = globals.find(p_name);
	if (E) {
		global_array.edit[E->value] = p_value;
		_global_array = global_array.ptrw();
		return;
	}
	if (!global_array_empty_indexes.is_empty()) {
		const int index = global_array_empty_indexes[global_array_empty_indexes.size() - 1];
		global_array_empty_indexes.remove_at(global_array_empty_indexes.size() - 1);
		globals[p_name] = index;
		global_array.edit[index] = p_value;
		_global_array = global_array.ptrw();
		return;
	}
	globals[p_name] = global_array.size();
	global_array.push_back(p_value);
	_global_array = global_array.ptrw();
}

bool ZVScriptLanguage::has_any_global_constant(const StringName &p_name) const {
	return named_globals.has(p_name) || globals.has(p_name);
}

Variant ZVScriptLanguage::get_any_global_constant(const StringName &p_name) {
	HashMap<StringName, Variant>::Iterator NG = named_globals.find(p_name);
	if (NG) {
		return NG->value;
	}
	HashMap<StringName, int>::Iterator G = globals.find(p_name);
	if (G) {
		return global_array[G->value];
	}
	ERR_FAIL_V_MSG(Variant(), vformat("Could not find any global constant with name: %s.", p_name));
}

void ZVScriptLanguage::add_orphan_subclass(const String &p_qualified_name, const ObjectID &p_subclass) {
	orphan_subclasses[p_qualified_name] = p_subclass;
}

Ref<ZVScript> ZVScriptLanguage::get_orphan_subclass(const String &p_qualified_name) {
	HashMap<String, ObjectID>::Iterator E = orphan_subclasses.find(p_qualified_name);
	if (!E) {
		return Ref<ZVScript>();
	}
	const ObjectID id = E->value;
	orphan_subclasses.erase(p_qualified_name);
	Object *obj = ObjectDB::get_instance(id);
	return Ref<ZVScript>(Object::cast_to<ZVScript>(obj));
}

void ZVScriptLanguage::remove_named_global_constant(const StringName &p_name) {
	ERR_FAIL_COND(!named_globals.has(p_name));
	named_globals.erase(p_name);
}

void ZVScriptLanguage::init() {
	for (int i = 0; i < CoreConstants::get_global_constant_count(); i++) {
		add_global(StringName(CoreConstants::get_global_constant_name(i)), CoreConstants::get_global_constant_value(i));
	}
	add_global(StringName("PI"), Math::PI);
	add_global(StringName("TAU"), Math::TAU);
	add_global(StringName("INF"), double(INFINITY));
	add_global(StringName("NAN"), double(NAN));

	List<StringName> class_list;
	ClassDB::get_class_list(&class_list);
	for (const StringName &n : class_list) {
		if (globals.has(n)) {
			continue;
		}
		Ref<ZVScriptNativeClass> nc = memnew(ZVScriptNativeClass(n));
		add_global(n, nc);
	}

	if (Engine::get_singleton()) {
		List<Engine::Singleton> singletons;
		Engine::get_singleton()->get_singletons(&singletons);
		for (const Engine::Singleton &E : singletons) {
			add_global(E.name, E.ptr);
		}
	}
}

void ZVScriptLanguage::finish() {
	if (finishing) {
		return;
	}
	finishing = true;

	// Clearing breaks reference cycles between scripts so that all of them can go.
	SelfList<ZVScript> *s = script_list.first();
	while (s) {
		Ref<ZVScript> scr(s->item());
		for (KeyValue<StringName, ZVScriptFunction *> &E : scr->member_functions) {
			ZVScriptFunction *func = E.value;
			for (int i = 0; i < func->argument_types.size(); i++) {
				func->argument_types.edit[i].script_type_ref = Ref<Script>();
			}
			func->return_type.script_type_ref = Ref<Script>();
		}
		for (KeyValue<StringName, ZVScript::MemberInfo> &E : scr->member_indices) {
			E.value.data_type.script_type_ref = Ref<Script>();
		}
		scr->clear();
		s = s->next();
	}
	while (script_list.first()) {
		script_list.remove(script_list.first());
	}
	finishing = false;
}

Vector<String> ZVScriptLanguage::get_reserved_words() const {
	static const Vector<String> words = {
		"break", "continue", "elif", "else", "for", "if", "match", "pass", "return", "when", "while",
		"class", "class_name", "const", "enum", "extends", "func", "namespace", "signal", "static", "trait", "var",
		"await", "breakpoint", "self", "super", "yield",
		"and", "as", "in", "is", "not", "or",
		"false", "null", "true",
		"INF", "NAN", "PI", "TAU",
		"assert", "preload", "void"
	};
	return words;
}

bool ZVScriptLanguage::is_control_flow_keyword(const String &p_keyword) const {
	return p_keyword == "break" || p_keyword == "continue" || p_keyword == "elif" || p_keyword == "else" || p_keyword == "for" || p_keyword == "if" || p_keyword == "match" || p_keyword == "pass" || p_keyword == "return" || p_keyword == "when" || p_keyword == "while";
}

// Editor-facing answers stand in until the editor services exist.
Vector<String> ZVScriptLanguage::get_comment_delimiters() const {
	return { "#" };
}

Vector<String> ZVScriptLanguage::get_doc_comment_delimiters() const {
	return { "##" };
}

Vector<String> ZVScriptLanguage::get_string_delimiters() const {
	return { "\" \"", "' '", "\"\"\" \"\"\"", "''' '''" };
}

bool ZVScriptLanguage::validate(const String &, const String &, List<String> *, List<ScriptErrorEntry> *, List<ScriptWarningEntry> *, HashSet<int> *) const {
	return false;
}

Script *ZVScriptLanguage::create_script() const {
	return memnew(ZVScript);
}

int ZVScriptLanguage::find_function(const String &, const String &) const {
	return -1;
}

String ZVScriptLanguage::make_function(const String &, const String &, const PackedStringArray &) const {
	return String();
}

void ZVScriptLanguage::auto_indent_code(String &, int, int) const {}

int ZVScriptLanguage::debug_get_stack_level_count() const {
	return _call_stack_size;
}

int ZVScriptLanguage::debug_get_stack_level_line(int p_level) const {
	CallLevel *level = const_cast<ZVScriptLanguage *>(this)->_get_stack_level(p_level);
	return level ? *level->line : -1;
}

String ZVScriptLanguage::debug_get_stack_level_function(int p_level) const {
	CallLevel *level = const_cast<ZVScriptLanguage *>(this)->_get_stack_level(p_level);
	return level && level->function ? String(level->function->get_name()) : String();
}

String ZVScriptLanguage::debug_get_stack_level_source(int p_level) const {
	CallLevel *level = const_cast<ZVScriptLanguage *>(this)->_get_stack_level(p_level);
	return level && level->function && level->function->get_script() ? level->function->get_script()->get_script_path() : String();
}

void ZVScriptLanguage::debug_get_stack_level_locals(int, List<String> *, List<Variant> *, int, int) {}
void ZVScriptLanguage::debug_get_stack_level_members(int, List<String> *, List<Variant> *, int, int) {}
void ZVScriptLanguage::debug_get_globals(List<String> *, List<Variant> *, int, int) {}

String ZVScriptLanguage::debug_parse_stack_level_expression(int, const String &, int, int) {
	return String();
}

Vector<ScriptLanguage::ScriptStackEntry> ZVScriptLanguage::debug_get_current_stack_info() {
	Vector<ScriptStackEntry> csi;
	if (!track_call_stack) {
		return csi;
	}
	for (CallLevel *level = _call_stack; level; level = level->prev) {
		ScriptStackEntry entry;
		entry.line = *level->line;
		if (level->function) {
			entry.func = level->function->get_name();
			if (level->function->get_script()) {
				entry.file = level->function->get_script()->get_script_path();
			}
		}
		csi.push_back(entry);
	}
	return csi;
}

void ZVScriptLanguage::reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) {
	Array scripts = { p_script };
	reload_scripts(scripts, p_soft_reload);
}

void ZVScriptLanguage::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("zv");
	p_extensions->push_back("zvc");
}

void ZVScriptLanguage::get_public_functions(List<MethodInfo> *) const {}
void ZVScriptLanguage::get_public_constants(List<Pair<String, Variant>> *) const {}
void ZVScriptLanguage::get_public_annotations(List<MethodInfo> *) const {}

String ZVScriptLanguage::get_global_class_name(const String &, String *, String *, bool *, bool *) const {
	// Stands in until the parser exists: no file declares a global class yet.
	return String();
}

ZVScriptLanguage::ZVScriptLanguage() {
	ERR_FAIL_COND(singleton);
	singleton = this;
	strings._init = StringName("_init");
	strings._static_init = StringName("_static_init");
	strings._notification = StringName("_notification");
	strings._set = StringName("_set");
	strings._get = StringName("_get");
	strings._get_property_list = StringName("_get_property_list");
	strings._validate_property = StringName("_validate_property");
	strings._property_can_revert = StringName("_property_can_revert");
	strings._property_get_revert = StringName("_property_get_revert");
	strings._script_source = StringName("script/source");
	_debug_parse_err_line = -1;
	_debug_parse_err_file = "";

	if (ProjectSettings::get_singleton()) {
		_debug_max_call_stack = GLOBAL_DEF_RST(PropertyInfo(Variant::INT, "debug/settings/zvscript/max_call_stack", PROPERTY_HINT_RANGE, "512," + String::num_int64(2047) + ",1"), 1024);
		track_call_stack = GLOBAL_DEF_RST("debug/settings/zvscript/always_track_call_stacks", false);
		track_locals = GLOBAL_DEF_RST("debug/settings/zvscript/always_track_local_variables", false);
	}
}

ZVScriptLanguage::~ZVScriptLanguage() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
