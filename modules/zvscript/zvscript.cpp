#include "modules/zvscript/zvscript.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/core_constants.h"
#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/string/print_string.h"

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
	if (ptr == nullptr && script == nullptr) {
		return;
	}
	ERR_FAIL_NULL(script);
	if (list_element) {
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

void ZVScript::replace_function_pointers(const HashMap<ZVScriptFunction *, ZVScriptFunction *> &p_replacements) {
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

// Takes every suspended call out of the list; a state whose object is gone is left alone.
static void drain_pending_states(SelfList<ZVScriptFunctionState>::List &p_list) {
	if (p_list.first() == nullptr) {
		return;
	}
	ZVScriptLanguage *language = ZVScriptLanguage::get_singleton();
	ERR_FAIL_NULL(language);
	MutexLock lock(language->mutex);
	while (SelfList<ZVScriptFunctionState> *E = p_list.first()) {
		ZVScriptFunctionState *state = E->item();
		p_list.remove(E);
		const ObjectID state_id = state->get_instance_id();
		state->_clear_connections();
		if (ObjectDB::get_instance(state_id)) {
			state->_clear_stack();
		}
	}
}

void ZVScript::cancel_pending_functions() {
	drain_pending_states(pending_func_states);
}

ZVScript *ZVScript::get_script_from_variant(const Variant &p_variant) {
	Object *obj = p_variant.get_validated_object();
	return obj ? Object::cast_to<ZVScript>(obj) : nullptr;
}

void ZVScript::_collect_function_dependencies(ZVScriptFunction *p_func, RBSet<ZVScript *> &p_dependencies, const ZVScript *p_except) {
	if (p_func == nullptr) {
		return;
	}
	for (ZVScriptFunction *lambda : p_func->lambdas) {
		_collect_function_dependencies(lambda, p_dependencies, p_except);
	}
	for (const Variant &v : p_func->constants) {
		ZVScript *scr = get_script_from_variant(v);
		if (scr != nullptr && scr != p_except) {
			scr->_collect_dependencies(p_dependencies, p_except);
		}
	}
}

void ZVScript::_collect_dependencies(RBSet<ZVScript *> &p_dependencies, const ZVScript *p_except) {
	if (p_dependencies.has(this)) {
		return;
	}
	if (this != p_except) {
		p_dependencies.insert(this);
	}
	for (const KeyValue<StringName, ZVScriptFunction *> &E : member_functions) {
		_collect_function_dependencies(E.value, p_dependencies, p_except);
	}
	_collect_function_dependencies(implicit_initializer, p_dependencies, p_except);
	_collect_function_dependencies(implicit_ready, p_dependencies, p_except);
	_collect_function_dependencies(static_initializer, p_dependencies, p_except);
	for (KeyValue<StringName, Ref<ZVScript>> &E : subclasses) {
		if (E.value.ptr() != p_except) {
			E.value->_collect_dependencies(p_dependencies, p_except);
		}
	}
	for (const KeyValue<StringName, Variant> &E : constants) {
		ZVScript *scr = get_script_from_variant(E.value);
		if (scr != nullptr && scr != p_except) {
			scr->_collect_dependencies(p_dependencies, p_except);
		}
	}
}

RBSet<ZVScript *> ZVScript::get_script_dependencies() {
	RBSet<ZVScript *> dependencies;
	_collect_dependencies(dependencies, this);
	dependencies.erase(this);
	return dependencies;
}

HashMap<ZVScript *, RBSet<ZVScript *>> ZVScript::get_all_script_dependencies() {
	HashMap<ZVScript *, RBSet<ZVScript *>> all_dependencies;
	List<ZVScript *> scripts;
	{
		ZVScriptLanguage *language = ZVScriptLanguage::get_singleton();
		MutexLock lock(language->mutex);
		for (SelfList<ZVScript> *elem = language->script_list.first(); elem; elem = elem->next()) {
			scripts.push_back(elem->item());
		}
	}
	for (ZVScript *scr : scripts) {
		if (scr == nullptr || scr->destructing) {
			continue;
		}
		all_dependencies.insert(scr, scr->get_script_dependencies());
	}
	return all_dependencies;
}

RBSet<ZVScript *> ZVScript::get_must_clear_dependencies() {
	RBSet<ZVScript *> dependencies = get_script_dependencies();
	HashMap<ZVScript *, RBSet<ZVScript *>> all_dependencies = get_all_script_dependencies();

	RBSet<ZVScript *> cant_clear;
	for (KeyValue<ZVScript *, RBSet<ZVScript *>> &E : all_dependencies) {
		if (dependencies.has(E.key)) {
			continue;
		}
		for (ZVScript *F : E.value) {
			if (dependencies.has(F)) {
				cant_clear.insert(F);
			}
		}
	}

	RBSet<ZVScript *> must_clear;
	for (ZVScript *E : dependencies) {
		if (cant_clear.has(E) || ScriptLanguageRegistry::is_global_class(E->fully_qualified_name)) {
			continue;
		}
		must_clear.insert(E);
	}
	return must_clear;
}

void ZVScript::_save_orphaned_subclasses(ClearData *p_clear_data) {
	struct ClassRefWithName {
		ObjectID id;
		String fully_qualified_name;
	};
	Vector<ClassRefWithName> weak_subclasses;
	for (KeyValue<StringName, Ref<ZVScript>> &E : subclasses) {
		E.value->_owner = nullptr;
		weak_subclasses.push_back({ E.value->get_instance_id(), E.value->fully_qualified_name });
		p_clear_data->scripts.insert(E.value);
	}
	subclasses.clear();
	for (const KeyValue<StringName, Variant> &E : constants) {
		ZVScript *scr = get_script_from_variant(E.value);
		if (scr != nullptr) {
			p_clear_data->scripts.insert(Ref<Script>(scr));
		}
	}
	constants.clear();
	// Inner classes still in use survive; the compiler picks them up again by name.
	for (const ClassRefWithName &entry : weak_subclasses) {
		if (ObjectDB::get_instance(entry.id)) {
			ZVScriptLanguage::get_singleton()->add_orphan_subclass(entry.fully_qualified_name, entry.id);
		}
	}
}

void ZVScript::clear(ClearData *p_clear_data) {
	if (clearing) {
		return;
	}
	clearing = true;

	ClearData data;
	ClearData *clear_data = p_clear_data;
	const bool is_root = clear_data == nullptr;
	if (is_root) {
		clear_data = &data;
	}

	{
		MutexLock lock(func_ptrs_to_update_mutex);
		for (UpdatableFuncPtr *updatable : func_ptrs_to_update) {
			updatable->ptr = nullptr;
		}
	}

	ZVScriptLanguage *language = ZVScriptLanguage::get_singleton();
	// At shut-down every script is cleared anyway: the dependency walk would only cost.
	if (language && !language->finishing) {
		for (ZVScript *E : get_must_clear_dependencies()) {
			clear_data->scripts.insert(Ref<Script>(E));
			E->clear(clear_data);
		}
	}

	for (const KeyValue<StringName, ZVScriptFunction *> &E : member_functions) {
		clear_data->functions.insert(E.value);
	}
	member_functions.clear();

	for (KeyValue<StringName, MemberInfo> &E : member_indices) {
		clear_data->scripts.insert(E.value.data_type.script_type_ref);
		E.value.data_type.script_type_ref = Ref<Script>();
	}
	for (KeyValue<StringName, MemberInfo> &E : static_variables_indices) {
		clear_data->scripts.insert(E.value.data_type.script_type_ref);
		E.value.data_type.script_type_ref = Ref<Script>();
	}
	static_variables.clear();
	static_variables_indices.clear();

	for (ZVScriptFunction **f : { &implicit_initializer, &implicit_ready, &static_initializer }) {
		if (*f) {
			clear_data->functions.insert(*f);
			*f = nullptr;
		}
	}
	initializer = nullptr;

	if (language) {
		_save_orphaned_subclasses(clear_data);
	}

	if (is_root) {
		for (ZVScriptFunction *E : clear_data->functions) {
			// A record erases itself from its script's table; the table is already empty.
			E->script = nullptr;
			memdelete(E);
		}
		// The script cache forgets these paths once it exists; nothing holds them here yet.
		clear_data->functions.clear();
		clear_data->scripts.clear();
	}
}

void ZVScript::init_static_defaults() {
	for (const KeyValue<StringName, MemberInfo> &E : static_variables_indices) {
		const ZVScriptDataType &type = E.value.data_type;
		if (!type.has_type || type.kind != ZVScriptDataType::BUILTIN) {
			continue;
		}
		if (E.value.index >= static_variables.size()) {
			static_variables.resize(E.value.index + 1);
		}
		static_variables.edit[E.value.index] = zvscript_default_variant_for_data_type(type);
	}
}

Error ZVScript::run_static_initializer() {
	if (valid && static_initializer) {
		Callable::CallError call_err;
		static_initializer->call(nullptr, nullptr, 0, call_err);
		if (call_err.error != Callable::CallError::CALL_OK) {
			return ERR_CANT_CREATE;
		}
	}
	for (const KeyValue<StringName, Ref<ZVScript>> &inner : subclasses) {
		const Error err = inner.value->run_static_initializer();
		if (err != OK) {
			return err;
		}
	}
	return OK;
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

ZVScript *ZVScript::_get_top() const {
	const ZVScript *top = this;
	while (top->_base) {
		top = top->_base;
	}
	return const_cast<ZVScript *>(top);
}

void ZVScript::_super_implicit_constructor(ZVScript *p_script, ZVScriptInstance *p_instance, Callable::CallError &r_error) {
	if (p_script->_base) {
		_super_implicit_constructor(p_script->_base, p_instance, r_error);
	}
	if (r_error.error != Callable::CallError::CALL_OK) {
		return;
	}
	ERR_FAIL_NULL(p_script->implicit_initializer);
	if (!p_script->valid) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return;
	}
	p_script->implicit_initializer->call(p_instance, nullptr, 0, r_error);
}

ZVScriptInstance *ZVScript::_create_instance(const Variant **p_args, int p_argcount, Object *p_owner, bool p_is_ref_counted, Callable::CallError &r_error) {
	ZVScriptInstance *instance = memnew(ZVScriptInstance);
	instance->base_ref_counted = p_is_ref_counted;
	instance->members.resize(member_indices.size());
	instance->script = Ref<ZVScript>(this);
	instance->owner = p_owner;
	instance->owner_id = p_owner->get_instance_id();
	p_owner->set_script_instance(instance);

	ZVScriptLanguage *language = ZVScriptLanguage::get_singleton();
	{
		MutexLock lock(language->mutex);
		instances.insert(p_owner);
	}

	auto fail = [&](const StringName &p_method, const Variant **p_fail_args, int p_fail_argcount) -> ZVScriptInstance * {
		const String error_text = Variant::get_call_error_text(p_owner, p_method, p_fail_args, p_fail_argcount, r_error);
		instance->script = Ref<ZVScript>();
		p_owner->set_script_instance(nullptr);
		{
			MutexLock lock(language->mutex);
			instances.erase(p_owner);
		}
		ERR_FAIL_V_MSG(nullptr, "Error constructing a ZVScriptInstance: " + error_text);
	};

	_super_implicit_constructor(this, instance, r_error);
	if (r_error.error != Callable::CallError::CALL_OK) {
		return fail(ZVS_SNAME("@implicit_new"), nullptr, 0);
	}

	// A count of -1 rebuilds an object from saved values: its constructor does not run.
	if (p_argcount < 0) {
		return instance;
	}
	ZVScriptFunction *ctor = nullptr;
	for (ZVScript *sptr = this; sptr; sptr = sptr->_base) {
		if (sptr->valid && sptr->initializer) {
			ctor = sptr->initializer;
			break;
		}
	}
	if (ctor) {
		ctor->call(instance, p_args, p_argcount, r_error);
		if (r_error.error != Callable::CallError::CALL_OK) {
			return fail(language->strings._init, p_args, p_argcount);
		}
	}
	return instance;
}

ScriptInstance *ZVScript::instance_create(Object *p_this) {
	ERR_FAIL_COND_V_MSG(!valid, nullptr, "Script is invalid!");
	ZVScript *top = _get_top();
	if (top->native.is_valid() && !ClassDB::is_parent_class(p_this->get_class_name(), top->native->get_name())) {
		ERR_FAIL_V_MSG(nullptr, "Script inherits from native type '" + String(top->native->get_name()) + "', so it can't be assigned to an object of type '" + p_this->get_class() + "'.");
	}
	Callable::CallError unchecked_error;
	return _create_instance(nullptr, 0, p_this, p_this->is_ref_counted(), unchecked_error);
}

Variant ZVScript::_new(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (!valid) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return Variant();
	}
	r_error.error = Callable::CallError::CALL_OK;
	ZVScript *top = _get_top();
	ERR_FAIL_COND_V(top->native.is_null(), Variant());
	Object *owner = top->native->instantiate();
	ERR_FAIL_NULL_V_MSG(owner, Variant(), "Can't inherit from a virtual class.");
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
		if (!top->valid) {
			continue;
		}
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

// Stands in until the parser, analyzer and compiler exist: the text cannot be compiled yet.
static Error compile_script_stand_in(ZVScript * /*p_script*/, bool /*p_keep_state*/) {
	return ERR_UNAVAILABLE;
}

Error ZVScript::reload(bool p_keep_state) {
	if (reloading) {
		return OK;
	}
	reloading = true;
	bool has_instances;
	{
		MutexLock lock(ZVScriptLanguage::get_singleton()->mutex);
		has_instances = !instances.is_empty();
	}
	if (has_instances && !p_keep_state) {
		reloading = false;
		ERR_FAIL_V_MSG(ERR_ALREADY_IN_USE, "Cannot reload script while instances exist.");
	}
	valid = false;
	const Error err = compile_script_stand_in(this, p_keep_state);
	if (err == OK && (ScriptLanguageRegistry::is_scripting_enabled() || tool)) {
		const Error static_err = run_static_initializer();
		reloading = false;
		return static_err;
	}
	reloading = false;
	return err;
}

Error ZVScript::load_source_code(const String &p_path) {
	if (p_path.is_empty() || p_path.begins_with("zvscript://") || ResourceLoader::get_resource_type(p_path.get_slice("::", 0)) == "PackedScene") {
		return OK;
	}
	Error err;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	if (err) {
		const char *err_name = (err < 0 || err >= ERR_MAX) ? "(invalid error code)" : error_names[err];
		ERR_FAIL_COND_V_MSG(err, err, "Attempt to open script '" + p_path + "' resulted in error '" + err_name + "'.");
	}
	const uint64_t len = f->get_length();
	Vector<uint8_t> buffer;
	buffer.resize(len + 1);
	uint8_t *w = buffer.ptrw();
	const uint64_t r = f->get_buffer(w, len);
	ERR_FAIL_COND_V(r != len, ERR_CANT_OPEN);
	w[len] = 0;
	String s;
	if (s.parse_utf8((const char *)w, len) != OK) {
		ERR_FAIL_V_MSG(ERR_INVALID_DATA, "Script '" + p_path + "' contains invalid unicode (UTF-8), so it was not loaded. Please ensure that scripts are saved in valid UTF-8 unicode.");
	}
	source = s;
	path = p_path;
	path_valid = true;
	return OK;
}

void ZVScript::set_path(const String &p_path, bool p_take_over) {
	if (is_root_script_of_file()) {
		Script::set_path(p_path, p_take_over);
	}
	// The script cache re-keys its entries here once it exists.
	path = p_path;
	path_valid = true;
	for (KeyValue<StringName, Ref<ZVScript>> &kv : subclasses) {
		kv.value->set_path(p_path, p_take_over);
	}
}

String ZVScript::get_script_path() const {
	if (!path_valid && !get_path().is_empty()) {
		return get_path();
	}
	return path;
}

String ZVScript::get_debug_path() const {
	const String resource_path = get_path();
	const bool built_in = resource_path.is_empty() || resource_path.contains("::") || resource_path.begins_with("local://");
	if (built_in && !get_name().is_empty()) {
		return vformat("%s(%s)", get_name(), get_script_path());
	}
	return get_script_path();
}

String ZVScript::canonicalize_path(const String &p_path) {
	if (p_path.get_extension() == "zvc") {
		return p_path.get_basename() + ".zv";
	}
	return p_path;
}

ZVScript *ZVScript::get_root_script() {
	ZVScript *result = this;
	while (result->_owner) {
		result = result->_owner;
	}
	return result;
}

ZVScript *ZVScript::find_class(const String &p_qualified_name) {
	const String first = p_qualified_name.get_slice("::", 0);
	Vector<String> class_names;
	ZVScript *result = nullptr;
	if (first.is_empty() || first == String(global_name)) {
		class_names = p_qualified_name.split("::");
		result = this;
	} else if (p_qualified_name.begins_with(get_root_script()->path)) {
		class_names = p_qualified_name.trim_prefix(get_root_script()->path).split("::");
		result = get_root_script();
	} else if (HashMap<StringName, Ref<ZVScript>>::Iterator E = subclasses.find(first)) {
		class_names = p_qualified_name.split("::");
		result = E->value.ptr();
	} else if (_owner != nullptr) {
		return _owner->find_class(p_qualified_name);
	} else {
		return nullptr;
	}
	for (int i = 1; result != nullptr && i < class_names.size(); i++) {
		HashMap<StringName, Ref<ZVScript>>::Iterator E = result->subclasses.find(class_names[i]);
		result = E ? E->value.ptr() : nullptr;
	}
	return result;
}

bool ZVScript::has_class(const ZVScript *p_script) {
	const String fqn = p_script->fully_qualified_name;
	if (fully_qualified_name.is_empty() && fqn.get_slice("::", 0).is_empty()) {
		return p_script == this;
	}
	if (fqn.begins_with(fully_qualified_name)) {
		return p_script == find_class(fqn.trim_prefix(fully_qualified_name));
	}
	return false;
}

bool ZVScript::has_static_method(const StringName &p_method) const {
	HashMap<StringName, ZVScriptFunction *>::ConstIterator E = member_functions.find(p_method);
	return E && E->value->is_static;
}

int ZVScript::get_script_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	HashMap<StringName, ZVScriptFunction *>::ConstIterator E = member_functions.find(p_method);
	if (r_is_valid) {
		*r_is_valid = bool(E);
	}
	return E ? E->value->argument_count : 0;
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

// The own variables of one class, in declaration order.
static void own_members_in_order(const ZVScript *p_script, List<PropertyInfo> *r_list) {
	Vector<Pair<int, StringName>> order;
	for (const KeyValue<StringName, ZVScript::MemberInfo> &E : p_script->member_indices) {
		if (p_script->members.has(E.key)) {
			order.push_back(Pair<int, StringName>(E.value.index, E.key));
		}
	}
	order.sort_custom<PairSort<int, StringName>>();
	for (const Pair<int, StringName> &E : order) {
		r_list->push_back(p_script->member_indices[E.second].property_info);
	}
}

void ZVScript::get_script_property_list_ordered(List<PropertyInfo> *p_list, bool p_include_base) const {
	for (const ZVScript *sptr = this; sptr; sptr = p_include_base ? sptr->_base : nullptr) {
		own_members_in_order(sptr, p_list);
	}
}

void ZVScript::get_script_property_list(List<PropertyInfo> *p_list) const {
	get_script_property_list_ordered(p_list, true);
}

void ZVScript::get_constants(HashMap<StringName, Variant> *p_constants) {
	if (!p_constants) {
		return;
	}
	for (const KeyValue<StringName, Variant> &E : constants) {
		(*p_constants)[E.key] = E.value;
	}
}

void ZVScript::get_members(HashSet<StringName> *p_members) {
	if (!p_members) {
		return;
	}
	for (const StringName &E : members) {
		p_members->insert(E);
	}
}

bool ZVScript::_get(const StringName &p_name, Variant &r_ret) const {
	if (p_name == ZVScriptLanguage::get_singleton()->strings._script_source) {
		r_ret = get_source_code();
		return true;
	}
	for (const ZVScript *top = this; top; top = top->_base) {
		HashMap<StringName, Variant>::ConstIterator E = top->constants.find(p_name);
		if (E) {
			r_ret = E->value;
			return true;
		}
		HashMap<StringName, MemberInfo>::ConstIterator SV = top->static_variables_indices.find(p_name);
		if (SV) {
			if (top->valid && !SV->value.getter.is_empty()) {
				Callable::CallError ce;
				const Variant ret = const_cast<ZVScript *>(this)->callp(SV->value.getter, nullptr, 0, ce);
				r_ret = ce.error == Callable::CallError::CALL_OK ? ret : Variant();
				return true;
			}
			r_ret = top->static_variables[SV->value.index];
			return true;
		}
		if (top->valid) {
			HashMap<StringName, ZVScriptFunction *>::ConstIterator F = top->member_functions.find(p_name);
			if (F && F->value->is_static) {
				r_ret = Callable(const_cast<ZVScript *>(top), p_name);
				return true;
			}
		}
		HashMap<StringName, Ref<ZVScript>>::ConstIterator SC = top->subclasses.find(p_name);
		if (SC) {
			r_ret = SC->value;
			return true;
		}
	}
	return false;
}

// Converts a value to a typed variable's type; false when it cannot.
static bool convert_to_declared(const ZVScriptDataType &p_type, const Variant &p_value, Variant &r_value) {
	r_value = p_value;
	if (!p_type.has_type || p_type.is_type(p_value)) {
		return true;
	}
	Callable::CallError ce;
	const Variant *value = &p_value;
	Variant converted;
	Variant::construct(p_type.builtin_type, converted, &value, 1, ce);
	if (ce.error != Callable::CallError::CALL_OK || !p_type.is_type(converted)) {
		return false;
	}
	r_value = converted;
	return true;
}

bool ZVScript::_set(const StringName &p_name, const Variant &p_value) {
	if (p_name == ZVScriptLanguage::get_singleton()->strings._script_source) {
		set_source_code(p_value);
		reload(true);
		return true;
	}
	for (ZVScript *top = this; top; top = top->_base) {
		HashMap<StringName, MemberInfo>::Iterator SV = top->static_variables_indices.find(p_name);
		if (!SV) {
			continue;
		}
		Variant value;
		if (!convert_to_declared(SV->value.data_type, p_value, value)) {
			return false;
		}
		if (top->valid && !SV->value.setter.is_empty()) {
			const Variant *args = &value;
			Callable::CallError ce;
			callp(SV->value.setter, &args, 1, ce);
			return ce.error == Callable::CallError::CALL_OK;
		}
		top->static_variables.edit[SV->value.index] = value;
		return true;
	}
	return false;
}

void ZVScript::_get_property_list(List<PropertyInfo> *p_properties) const {
	p_properties->push_back(PropertyInfo(Variant::STRING, "script/source", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NO_EDITOR | PROPERTY_USAGE_INTERNAL));
	Vector<const ZVScript *> chain;
	for (const ZVScript *top = this; top; top = top->_base) {
		chain.push_back(top);
	}
	for (int c = chain.size() - 1; c >= 0; c--) {
		Vector<Pair<int, StringName>> order;
		for (const KeyValue<StringName, MemberInfo> &E : chain[c]->static_variables_indices) {
			order.push_back(Pair<int, StringName>(E.value.index, E.key));
		}
		order.sort_custom<PairSort<int, StringName>>();
		for (const Pair<int, StringName> &E : order) {
			p_properties->push_back(chain[c]->static_variables_indices[E.second].property_info);
		}
	}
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
	path = vformat("zvscript://%d.zv", uint64_t(get_instance_id()));
}

ZVScript::~ZVScript() {
	if (destructing) {
		return;
	}
	destructing = true;
	if (is_print_verbose_enabled()) {
		MutexLock lock(func_ptrs_to_update_mutex);
		if (!func_ptrs_to_update.is_empty()) {
			print_line(vformat("ZVScript: %d orphaned lambdas becoming invalid at destruction of script '%s'.", func_ptrs_to_update.size(), fully_qualified_name));
		}
	}
	clear();
	{
		// Lambda callables that outlive the script hold no registration any more.
		MutexLock lock(func_ptrs_to_update_mutex);
		for (UpdatableFuncPtr *updatable : func_ptrs_to_update) {
			updatable->list_element = nullptr;
			updatable->script = nullptr;
		}
		func_ptrs_to_update.clear();
	}
	cancel_pending_functions();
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
		Variant value;
		if (!convert_to_declared(member->data_type, p_value, value)) {
			return false;
		}
		if (script->valid && !member->setter.is_empty()) {
			const Variant *args = &value;
			Callable::CallError err;
			callp(member->setter, &args, 1, err);
			return err.error == Callable::CallError::CALL_OK;
		}
		members.edit[member->index] = value;
		return true;
	}

	ZVScriptLanguage *language = ZVScriptLanguage::get_singleton();
	for (ZVScript *sptr = script.ptr(); sptr; sptr = sptr->_base) {
		HashMap<StringName, ZVScript::MemberInfo>::Iterator SV = sptr->static_variables_indices.find(p_name);
		if (SV) {
			Variant value;
			if (!convert_to_declared(SV->value.data_type, p_value, value)) {
				return false;
			}
			if (sptr->valid && !SV->value.setter.is_empty()) {
				const Variant *args = &value;
				Callable::CallError err;
				callp(SV->value.setter, &args, 1, err);
				return err.error == Callable::CallError::CALL_OK;
			}
			sptr->static_variables.edit[SV->value.index] = value;
			return true;
		}
		if (sptr->valid) {
			HashMap<StringName, ZVScriptFunction *>::Iterator F = sptr->member_functions.find(language->strings._set);
			if (F) {
				Variant name = p_name;
				const Variant *args[2] = { &name, &p_value };
				Callable::CallError err;
				const Variant ret = F->value->call(this, args, 2, err);
				if (err.error == Callable::CallError::CALL_OK && ret.get_type() == Variant::BOOL && ret.operator bool()) {
					return true;
				}
			}
		}
	}
	return false;
}

bool ZVScriptInstance::get(const StringName &p_name, Variant &r_ret) const {
	HashMap<StringName, ZVScript::MemberInfo>::ConstIterator E = script->member_indices.find(p_name);
	if (E) {
		if (!script->valid || E->value.getter.is_empty()) {
			r_ret = members[E->value.index];
		} else {
			Callable::CallError err;
			r_ret = const_cast<ZVScriptInstance *>(this)->callp(E->value.getter, nullptr, 0, err);
			if (err.error != Callable::CallError::CALL_OK) {
				r_ret = Variant();
			}
		}
		return true;
	}

	ZVScriptLanguage *language = ZVScriptLanguage::get_singleton();
	for (const ZVScript *sptr = script.ptr(); sptr; sptr = sptr->_base) {
		HashMap<StringName, Variant>::ConstIterator C = sptr->constants.find(p_name);
		if (C) {
			r_ret = C->value;
			return true;
		}
		HashMap<StringName, ZVScript::MemberInfo>::ConstIterator SV = sptr->static_variables_indices.find(p_name);
		if (SV) {
			if (sptr->valid && !SV->value.getter.is_empty()) {
				Callable::CallError ce;
				const Variant ret = const_cast<ZVScript *>(sptr)->callp(SV->value.getter, nullptr, 0, ce);
				r_ret = ce.error == Callable::CallError::CALL_OK ? ret : Variant();
			} else {
				r_ret = sptr->static_variables[SV->value.index];
			}
			return true;
		}
		if (sptr->_signals.has(p_name)) {
			r_ret = Signal(owner, p_name);
			return true;
		}
		if (sptr->valid && sptr->member_functions.has(p_name)) {
			r_ret = Callable(owner, p_name);
			return true;
		}
		HashMap<StringName, Ref<ZVScript>>::ConstIterator SC = sptr->subclasses.find(p_name);
		if (SC) {
			r_ret = SC->value;
			return true;
		}
		if (sptr->valid) {
			HashMap<StringName, ZVScriptFunction *>::ConstIterator G = sptr->member_functions.find(language->strings._get);
			if (G) {
				Variant name = p_name;
				const Variant *args[1] = { &name };
				Callable::CallError err;
				const Variant ret = G->value->call(const_cast<ZVScriptInstance *>(this), args, 1, err);
				if (err.error == Callable::CallError::CALL_OK && ret.get_type() != Variant::NIL) {
					r_ret = ret;
					return true;
				}
			}
		}
	}
	return false;
}

void ZVScriptInstance::get_property_list(List<PropertyInfo> *p_properties) const {
	ZVScriptLanguage *language = ZVScriptLanguage::get_singleton();
	for (const ZVScript *sptr = script.ptr(); sptr; sptr = sptr->_base) {
		List<PropertyInfo> props;
		if (sptr->valid) {
			HashMap<StringName, ZVScriptFunction *>::ConstIterator E = sptr->member_functions.find(language->strings._get_property_list);
			if (E) {
				Callable::CallError err;
				const Variant ret = E->value->call(const_cast<ZVScriptInstance *>(this), nullptr, 0, err);
				if (err.error == Callable::CallError::CALL_OK) {
					ERR_FAIL_COND_MSG(ret.get_type() != Variant::ARRAY, "Wrong type for _get_property_list, must be an array of dictionaries.");
					const Array arr = ret;
					for (int i = 0; i < arr.size(); i++) {
						const Dictionary d = arr[i];
						ERR_CONTINUE(!d.has("name"));
						ERR_CONTINUE(!d.has("type"));
						PropertyInfo pinfo;
						pinfo.name = d["name"];
						pinfo.type = Variant::Type(d["type"].operator int());
						if (d.has("hint")) {
							pinfo.hint = PropertyHint(d["hint"].operator int());
						}
						if (d.has("hint_string")) {
							pinfo.hint_string = d["hint_string"];
						}
						if (d.has("usage")) {
							pinfo.usage = d["usage"];
						}
						if (d.has("class_name")) {
							pinfo.class_name = d["class_name"];
						}
						ERR_CONTINUE(pinfo.name.is_empty() && (pinfo.usage & PROPERTY_USAGE_STORAGE));
						ERR_CONTINUE(pinfo.type < 0 || pinfo.type >= Variant::VARIANT_MAX);
						props.push_back(pinfo);
					}
				}
			}
		}
		List<PropertyInfo> declared;
		own_members_in_order(sptr, &declared);
		for (PropertyInfo &prop : declared) {
			validate_property(prop);
			p_properties->push_back(prop);
		}
		for (PropertyInfo &prop : props) {
			validate_property(prop);
			p_properties->push_back(prop);
		}
	}
}

Variant::Type ZVScriptInstance::get_property_type(const StringName &p_name, bool *r_is_valid) const {
	HashMap<StringName, ZVScript::MemberInfo>::ConstIterator E = script->member_indices.find(p_name);
	if (r_is_valid) {
		*r_is_valid = bool(E);
	}
	return E ? E->value.property_info.type : Variant::NIL;
}

// Runs a hook of the first valid class of the chain that has it.
template <typename F>
static void for_each_hook(const ZVScript *p_script, const StringName &p_hook, F p_visit) {
	for (const ZVScript *sptr = p_script; sptr; sptr = sptr->_base) {
		if (!sptr->valid) {
			continue;
		}
		HashMap<StringName, ZVScriptFunction *>::ConstIterator E = sptr->member_functions.find(p_hook);
		if (E && p_visit(E->value)) {
			return;
		}
	}
}

void ZVScriptInstance::validate_property(PropertyInfo &p_property) const {
	for_each_hook(script.ptr(), ZVScriptLanguage::get_singleton()->strings._validate_property, [&](ZVScriptFunction *p_func) {
		Variant property = (Dictionary)p_property;
		const Variant *args[1] = { &property };
		Callable::CallError err;
		p_func->call(const_cast<ZVScriptInstance *>(this), args, 1, err);
		if (err.error == Callable::CallError::CALL_OK) {
			p_property = PropertyInfo::from_dict(property);
			return true;
		}
		return false;
	});
}

bool ZVScriptInstance::property_can_revert(const StringName &p_name) const {
	bool result = false;
	for_each_hook(script.ptr(), ZVScriptLanguage::get_singleton()->strings._property_can_revert, [&](ZVScriptFunction *p_func) {
		Variant name = p_name;
		const Variant *args[1] = { &name };
		Callable::CallError err;
		const Variant ret = p_func->call(const_cast<ZVScriptInstance *>(this), args, 1, err);
		result = err.error == Callable::CallError::CALL_OK && ret.get_type() == Variant::BOOL && ret.operator bool();
		return result;
	});
	return result;
}

bool ZVScriptInstance::property_get_revert(const StringName &p_name, Variant &r_ret) const {
	bool result = false;
	for_each_hook(script.ptr(), ZVScriptLanguage::get_singleton()->strings._property_get_revert, [&](ZVScriptFunction *p_func) {
		Variant name = p_name;
		const Variant *args[1] = { &name };
		Callable::CallError err;
		const Variant ret = p_func->call(const_cast<ZVScriptInstance *>(this), args, 1, err);
		if (err.error == Callable::CallError::CALL_OK && ret.get_type() != Variant::NIL) {
			r_ret = ret;
			result = true;
		}
		return result;
	});
	return result;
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

// Base-most class first: each level's on-ready initialisers run before its "_ready".
static void call_implicit_ready_recursively(ZVScript *p_script, ZVScriptInstance *p_instance) {
	if (p_script->_base) {
		call_implicit_ready_recursively(p_script->_base, p_instance);
	}
	if (p_script->valid && p_script->implicit_ready) {
		Callable::CallError err;
		p_script->implicit_ready->call(p_instance, nullptr, 0, err);
	}
}

Variant ZVScriptInstance::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_method == ZVS_SNAME("_ready")) {
		call_implicit_ready_recursively(script.ptr(), this);
	}
	for (ZVScript *sptr = script.ptr(); sptr; sptr = sptr->_base) {
		if (!sptr->valid) {
			continue;
		}
		HashMap<StringName, ZVScriptFunction *>::Iterator E = sptr->member_functions.find(p_method);
		if (E) {
			return E->value->call(this, p_args, p_argcount, r_error);
		}
	}
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	return Variant();
}

void ZVScriptInstance::notification(int p_notification, bool p_reversed) {
	if (unlikely(!script->valid)) {
		return;
	}
	Vector<ZVScript *> chain;
	for (ZVScript *sptr = script.ptr(); sptr; sptr = sptr->_base) {
		chain.push_back(sptr);
	}
	const StringName &name = ZVScriptLanguage::get_singleton()->strings._notification;
	Variant what = p_notification;
	const Variant *args = &what;
	for (int i = 0; i < chain.size(); i++) {
		// The chain runs derived-first; the plain order is base-most first.
		ZVScript *sptr = chain[p_reversed ? i : chain.size() - 1 - i];
		if (!sptr->valid) {
			continue;
		}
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
		const Variant ret = callp(ZVS_SNAME("_to_string"), nullptr, 0, ce);
		if (ce.error == Callable::CallError::CALL_OK) {
			if (ret.get_type() != Variant::STRING) {
				if (r_valid) {
					*r_valid = false;
				}
				ERR_FAIL_V_MSG(String(), "Wrong type for " + String("_to_string") + ", must be a String.");
			}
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
	drain_pending_states(pending_func_states);
	ZVScriptLanguage *language = ZVScriptLanguage::get_singleton();
	if (script.is_valid() && owner) {
		// Objects may outlive the language at shut-down; the set is then no longer shared.
		if (language) {
			MutexLock lock(language->mutex);
			script->instances.erase(owner);
		} else {
			script->instances.erase(owner);
		}
	}
}

/* ZVScriptLanguage */

ZVScriptLanguage *ZVScriptLanguage::singleton = nullptr;
thread_local ZVScriptLanguage::CallLevel *ZVScriptLanguage::_call_stack = nullptr;
thread_local uint32_t ZVScriptLanguage::_call_stack_size = 0;
thread_local int ZVScriptLanguage::_debug_parse_err_line = -1;
thread_local String ZVScriptLanguage::_debug_parse_err_file;
thread_local String ZVScriptLanguage::_debug_error;

bool ZVScriptLanguage::debug_break(const String &p_error, bool p_allow_continue) {
	if (!EngineDebugger::is_active()) {
		return false;
	}
	_debug_error = p_error;
	EngineDebugger::get_script_debugger()->script_debug(this, p_allow_continue, true);
	return true;
}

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
