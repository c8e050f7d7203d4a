#include "core/object/class_db.h"

#include "core/extension/object_zvextension.h"

#include "core/io/resource_loader.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/variant/type_info.h"

// The entry named p_name in one of the per-class maps, looked up in the class and then,
// unless p_no_inheritance, in its ancestors, nearest first.
template <typename Map>
static auto _find_in_class_chain(ClassDB::ClassRecord *p_type, Map ClassDB::ClassRecord::*p_map, const StringName &p_name, bool p_no_inheritance = false) -> decltype((p_type->*p_map).getptr(p_name)) {
	for (; p_type; p_type = p_type->parent) {
		if (auto *found = (p_type->*p_map).getptr(p_name)) {
			return found;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return nullptr;
}

HashMap<StringName, ClassDB::ClassRecord> ClassDB::classes;
HashMap<StringName, StringName> ClassDB::resource_base_extensions;
HashMap<StringName, StringName> ClassDB::compat_classes;
ClassDB::APIType ClassDB::current_api = API_CORE;
HashMap<StringName, HashMap<StringName, Variant>> ClassDB::default_values;
HashMap<StringName, bool> ClassDB::default_values_cached;
Array ClassDB::default_array_arg;
HashMap<StringName, ClassDB::NativeStruct> ClassDB::native_structs;

ReadWriteLock ClassDB::lock;
thread_local int ClassDB::lock_state = 0;

/* Lock */

ClassDB::Lock::Lock(Mode p_mode) {
	if (p_mode == READ) {
		if (lock_state != 0) {
			return; // Already held by this thread, in either mode.
		}
		lock_state = READ;
		acquired = READ;
		lock.read_lock();
		return;
	}

	if (lock_state == READ) {
		CRASH_NOW_MSG("Lock can't be upgraded from read to write.");
	}
	if (lock_state == WRITE) {
		return;
	}
	lock_state = WRITE;
	acquired = WRITE;
	lock.write_lock();
}

ClassDB::Lock::~Lock() {
	if (acquired == READ) {
		lock.read_unlock();
		lock_state = 0;
	} else if (acquired == WRITE) {
		lock.write_unlock();
		lock_state = 0;
	}
}

ZVClassInitLock::ZVClassInitLock() {
	lock = memnew(ClassDB::Lock(ClassDB::Lock::WRITE));
}

ZVClassInitLock::~ZVClassInitLock() {
	memdelete((ClassDB::Lock *)lock);
}

/* Records */

ClassDB::ClassRecord::ClassRecord(const ClassRecord &p_other) {
	// Only fresh records are ever copied (into the table); binds are never shared.
	CRASH_COND(!p_other.method_map.is_empty() || !p_other.compat_method_map.is_empty());
	api = p_other.api;
	name = p_other.name;
	inherits = p_other.inherits;
}

ClassDB::ClassRecord &ClassDB::ClassRecord::operator=(const ClassRecord &p_other) {
	CRASH_COND(!p_other.method_map.is_empty() || !p_other.compat_method_map.is_empty() || !method_map.is_empty() || !compat_method_map.is_empty());
	api = p_other.api;
	name = p_other.name;
	inherits = p_other.inherits;
	return *this;
}

ClassDB::ClassRecord::~ClassRecord() {
	for (KeyValue<StringName, MethodBind *> &m : method_map) {
		memdelete(m.value);
	}
	for (KeyValue<StringName, LocalVector<MethodBind *>> &m : compat_method_map) {
		for (MethodBind *bind : m.value) {
			memdelete(bind);
		}
	}
}

ClassDB::ClassRecord *ClassDB::_get_record(const StringName &p_class) {
	return classes.getptr(p_class);
}

void ClassDB::_add_class(const StringName &p_class, const StringName &p_inherits) {
	Lock write_lock(Lock::WRITE);

	const StringName &name = p_class;
	ERR_FAIL_COND_MSG(classes.has(name), "Class '" + String(name) + "' already exists.");

	classes.insert(name, ClassRecord());
	ClassRecord &ti = *classes.getptr(name);
	ti.name = name;
	ti.inherits = p_inherits;
	ti.api = current_api;

	if (ti.inherits.is_empty()) {
		ti.parent = nullptr;
		return;
	}
	ERR_FAIL_COND(!classes.has(ti.inherits));
	ti.parent = classes.getptr(ti.inherits);
}

ClassDB::ClassRecord *ClassDB::_register_record(const StringName &p_name, void *p_class_ptr, const char *p_template) {
	(void)p_class_ptr;
	ClassRecord *t = classes.getptr(p_name);
	if (t == nullptr) {
		_report_error(p_template, __FILE__, __LINE__, "Parameter \"t\" is null.");
	}
	return t;
}

uint64_t ClassDB::get_api_hash(APIType p_api) {
	(void)p_api;
	return 0;
}

/* Compatibility names and resource extensions */

void ClassDB::add_compatibility_class(const StringName &p_class, const StringName &p_fallback) {
	Lock write_lock(Lock::WRITE);
	compat_classes[p_class] = p_fallback;
}

StringName ClassDB::get_compatibility_class(const StringName &p_class) {
	const StringName *mapped = compat_classes.getptr(p_class);
	return mapped ? *mapped : StringName();
}

StringName ClassDB::get_compatibility_remapped_class(const StringName &p_class) {
	if (classes.has(p_class)) {
		return p_class;
	}
	const StringName *mapped = compat_classes.getptr(p_class);
	return mapped ? *mapped : p_class;
}

void ClassDB::add_resource_base_extension(const StringName &p_extension, const StringName &p_class) {
	if (resource_base_extensions.has(p_extension)) {
		return; // The first claim of an extension stays.
	}
	resource_base_extensions[p_extension] = p_class;
}

void ClassDB::get_resource_base_extensions(List<String> *p_extensions) {
	for (const KeyValue<StringName, StringName> &kv : resource_base_extensions) {
		p_extensions->push_back(kv.key);
	}
}

bool ClassDB::is_resource_extension(const StringName &p_extension) {
	return resource_base_extensions.has(p_extension);
}

void ClassDB::get_extensions_for_type(const StringName &p_class, List<String> *p_extensions) {
	for (const KeyValue<StringName, StringName> &kv : resource_base_extensions) {
		if (is_parent_class(p_class, kv.value) || is_parent_class(kv.value, p_class)) {
			p_extensions->push_back(kv.key);
		}
	}
}

/* Instantiation */

bool ClassDB::_can_instantiate(ClassRecord *p_record, bool p_exposed_only) {
	if (p_record == nullptr) {
		return false;
	}
	// Classes of older libraries registered unexposed stay constructible by name.
	if (p_exposed_only && !p_record->exposed && !(p_record->zvextension && p_record->zvextension->legacy_unexposed_class)) {
		return false;
	}
	if (p_record->disabled) {
		return false;
	}
	if (p_record->creation_func == nullptr) {
		return false;
	}
	return true;
}

Object *ClassDB::_instantiate_internal(const StringName &p_class, bool p_require_real_class, bool p_notify_postinitialize, bool p_exposed_only) {
	(void)p_require_real_class;
	Object *(*creation_func)(bool) = nullptr;
	ObjectZVExtension *extension = nullptr;
	{
		Lock read_lock(Lock::READ);
		ClassRecord *ti = classes.getptr(p_class);
		if (!_can_instantiate(ti, p_exposed_only)) {
			const StringName *mapped = compat_classes.getptr(p_class);
			if (mapped) {
				ti = classes.getptr(*mapped);
			}
		}
		ERR_FAIL_NULL_V_MSG(ti, nullptr, "Cannot get class '" + String(p_class) + "'.");
		ERR_FAIL_COND_V_MSG(ti->disabled, nullptr, "Class '" + String(p_class) + "' is disabled.");
		// Classes of older libraries registered unexposed stay constructible by name.
		if (p_exposed_only && !(ti->zvextension && ti->zvextension->legacy_unexposed_class)) {
			ERR_FAIL_COND_V_MSG(!ti->exposed, nullptr, "Class '" + String(p_class) + "' isn't exposed.");
		}
		ERR_FAIL_NULL_V_MSG(ti->creation_func, nullptr, "Class '" + String(p_class) + "' or its base class cannot be instantiated.");
		creation_func = ti->creation_func;
		extension = ti->zvextension;
	}
	if (extension != nullptr && extension->create_instance2 != nullptr) {
		return (Object *)extension->create_instance2(extension->class_userdata, p_notify_postinitialize);
	}
	if (extension != nullptr && extension->create_instance != nullptr) {
		return (Object *)extension->create_instance(extension->class_userdata);
	}
	// Created outside the lock: constructors may use the registry, writing included.
	return creation_func(p_notify_postinitialize);
}

Object *ClassDB::instantiate(const StringName &p_class) {
	return _instantiate_internal(p_class, false, true, true);
}

Object *ClassDB::instantiate_real_class(const StringName &p_class) {
	return _instantiate_internal(p_class, true, true, true);
}

Object *ClassDB::instantiate_without_postinitialization(const StringName &p_class) {
	return _instantiate_internal(p_class, true, false, true);
}

Object *ClassDB::instantiate_unexposed(const StringName &p_class) {
	return _instantiate_internal(p_class, false, true, false);
}

// The script of a global script class, when it loads as a script that reports itself
// valid; null otherwise. Callers hold no class lock: loading may register classes.
static Ref<Script> _valid_global_class_script(const StringName &p_class) {
	const Ref<Resource> res = ResourceLoader::load(ScriptLanguageRegistry::get_global_class_path(p_class), "", ResourceFormatLoader::CACHE_MODE_REUSE);
	Ref<Script> script = Ref<Script>(Object::cast_to<Script>(res.ptr()));
	if (script.is_valid() && !script->is_valid()) {
		script.unref();
	}
	return script;
}

bool ClassDB::can_instantiate(const StringName &p_class) {
	{
		Lock read_lock(Lock::READ);
		ClassRecord *ti = classes.getptr(p_class);
		if (ti != nullptr) {
			return _can_instantiate(ti, true);
		}
	}
	if (ScriptLanguageRegistry::is_global_class(p_class)) {
		const Ref<Script> script = _valid_global_class_script(p_class);
		return script.is_valid() && !script->is_abstract();
	}
	ERR_FAIL_V_MSG(false, "Cannot get class '" + String(p_class) + "'.");
}

bool ClassDB::is_abstract(const StringName &p_class) {
	{
		Lock read_lock(Lock::READ);
		ClassRecord *ti = classes.getptr(p_class);
		if (ti != nullptr) {
			return ti->creation_func == nullptr;
		}
	}
	if (ScriptLanguageRegistry::is_global_class(p_class)) {
		const Ref<Script> script = _valid_global_class_script(p_class);
		return script.is_valid() && script->is_abstract();
	}
	ERR_FAIL_V_MSG(false, "Cannot get class '" + String(p_class) + "'.");
}

bool ClassDB::is_virtual(const StringName &p_class) {
	{
		Lock read_lock(Lock::READ);
		ClassRecord *ti = classes.getptr(p_class);
		if (ti != nullptr) {
			return _can_instantiate(ti, true) && ti->is_virtual;
		}
	}
	if (ScriptLanguageRegistry::is_global_class(p_class)) {
		const Ref<Script> script = _valid_global_class_script(p_class);
		return script.is_valid() && script->is_abstract();
	}
	ERR_FAIL_V_MSG(false, "Cannot get class '" + String(p_class) + "'.");
}

void ClassDB::set_class_enabled(const StringName &p_class, bool p_enable) {
	Lock write_lock(Lock::WRITE);
	ERR_FAIL_COND_MSG(!classes.has(p_class), "Request for nonexistent class '" + String(p_class) + "'.");
	classes.getptr(p_class)->disabled = !p_enable;
}

bool ClassDB::is_class_enabled(const StringName &p_class) {
	Lock read_lock(Lock::READ);
	ClassRecord *ti = classes.getptr(p_class);
	if (ti == nullptr || ti->creation_func == nullptr) {
		const StringName *mapped = compat_classes.getptr(p_class);
		if (mapped) {
			ti = classes.getptr(*mapped);
		}
	}
	ERR_FAIL_NULL_V_MSG(ti, false, "Cannot get class '" + String(p_class) + "'.");
	return !ti->disabled;
}

bool ClassDB::is_class_exposed(const StringName &p_class) {
	Lock read_lock(Lock::READ);
	ClassRecord *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, false, "Cannot get class '" + String(p_class) + "'.");
	return ti->exposed;
}

bool ClassDB::is_class_exposed_quiet(const StringName &p_class) {
	Lock read_lock(Lock::READ);
	ClassRecord *ti = classes.getptr(p_class);
	return ti != nullptr && ti->exposed;
}

bool ClassDB::is_class_reloadable(const StringName &p_class) {
	Lock read_lock(Lock::READ);
	ClassRecord *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, false, "Cannot get class '" + String(p_class) + "'.");
	return ti->reloadable;
}

bool ClassDB::is_class_runtime(const StringName &p_class) {
	Lock read_lock(Lock::READ);
	ClassRecord *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, false, "Cannot get class '" + String(p_class) + "'.");
	return ti->is_runtime;
}

/* Queries */

bool ClassDB::class_exists(const StringName &p_class) {
	Lock read_lock(Lock::READ);
	return classes.has(p_class);
}

bool ClassDB::_is_parent_class(const StringName &p_class, const StringName &p_inherits) {
	ClassRecord *c = classes.getptr(p_class);
	while (c) {
		if (c->name == p_inherits) {
			return true;
		}
		c = c->parent;
	}
	return false;
}

bool ClassDB::is_parent_class(const StringName &p_class, const StringName &p_inherits) {
	Lock read_lock(Lock::READ);
	return _is_parent_class(p_class, p_inherits);
}

StringName ClassDB::_get_parent_class(const StringName &p_class) {
	ClassRecord *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, StringName(), "Cannot get class '" + String(p_class) + "'.");
	return ti->inherits;
}

StringName ClassDB::get_parent_class(const StringName &p_class) {
	Lock read_lock(Lock::READ);
	return _get_parent_class(p_class);
}

StringName ClassDB::get_parent_class_nocheck(const StringName &p_class) {
	Lock read_lock(Lock::READ);
	ClassRecord *ti = classes.getptr(p_class);
	return ti ? ti->inherits : StringName();
}

ClassDB::APIType ClassDB::get_api_type(const StringName &p_class) {
	Lock read_lock(Lock::READ);
	ClassRecord *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, API_NONE, "Cannot get class '" + String(p_class) + "'.");
	return ti->api;
}

void ClassDB::get_class_list(List<StringName> *p_classes) {
	Lock read_lock(Lock::READ);
	for (const KeyValue<StringName, ClassRecord> &kv : classes) {
		p_classes->push_back(kv.key);
	}
	p_classes->sort_custom<StringName::TextCompare>();
}

void ClassDB::get_inheriters_from_class(const StringName &p_class, Vector<StringName> &p_classes) {
	Lock read_lock(Lock::READ);
	for (const KeyValue<StringName, ClassRecord> &kv : classes) {
		if (kv.key != p_class && _is_parent_class(kv.key, p_class)) {
			p_classes.push_back(kv.key);
		}
	}
}

void ClassDB::get_direct_inheriters_from_class(const StringName &p_class, List<StringName> *p_classes) {
	Lock read_lock(Lock::READ);
	for (const KeyValue<StringName, ClassRecord> &kv : classes) {
		if (kv.value.inherits == p_class) {
			p_classes->push_back(kv.key);
		}
	}
}

bool ClassDB::get_inheritance_chain(const StringName &p_class, Vector<StringName> &r_chain) {
	Lock read_lock(Lock::READ);
	ClassRecord *start = classes.getptr(p_class);
	if (start == nullptr) {
		return false;
	}
	int length = 0;
	for (ClassRecord *c = start; c; c = c->parent) {
		length++;
	}
	const int offset = r_chain.size();
	r_chain.resize(offset + length);
	StringName *w = r_chain.ptrw() + offset;
	for (ClassRecord *c = start; c; c = c->parent) {
		*w++ = c->name;
	}
	return true;
}

/* Methods */

MethodBind *ClassDB::bind_methodfi(uint32_t p_flags, MethodBind *p_bind, bool p_compatibility, const char *p_name, const Variant **p_defs, int p_defcount) {
	const StringName mdname = p_name;
	Lock write_lock(Lock::WRITE);
	ERR_FAIL_NULL_V(p_bind, nullptr);
	p_bind->set_name(mdname);

	const StringName instance_type = p_bind->get_instance_class();
	ClassRecord *type = classes.getptr(instance_type);
	if (type == nullptr) {
		memdelete(p_bind);
		ERR_FAIL_V_MSG(nullptr, "Couldn't bind method '" + String(mdname) + "' for instance '" + String(instance_type) + "'.");
	}

	if (p_compatibility) {
		_bind_compatibility(type, p_bind);
	} else {
		if (type->method_map.has(mdname)) {
			memdelete(p_bind);
			ERR_FAIL_V_MSG(nullptr, "Method already bound '" + String(instance_type) + "::" + String(mdname) + "'.");
		}
		type->method_map[mdname] = p_bind;
	}

	Vector<Variant> defvals;
	defvals.resize(MAX(p_defcount, 0));
	for (int i = 0; i < p_defcount; i++) {
		defvals.set(i, *p_defs[i]);
	}
	p_bind->set_default_arguments(defvals);
	p_bind->set_hint_flags(p_flags);
	return p_bind;
}

MethodBind *ClassDB::_bind_vararg_method(MethodBind *p_bind, const StringName &p_name, const Vector<Variant> &p_default_args, bool p_compatibility) {
	MethodBind *bind = p_bind;
	bind->set_name(p_name);
	bind->set_default_arguments(p_default_args);

	const StringName instance_type = bind->get_instance_class();
	ClassRecord *type = classes.getptr(instance_type);
	if (type == nullptr) {
		memdelete(bind);
		ERR_FAIL_NULL_V(type, nullptr);
	}

	if (p_compatibility) {
		_bind_compatibility(type, bind);
		return bind;
	}

	if (type->method_map.has(p_name)) {
		memdelete(bind);
		ERR_FAIL_V_MSG(nullptr, "Method already bound: '" + String(instance_type) + "::" + String(p_name) + "'.");
	}
	type->method_map[p_name] = bind;
	return bind;
}

void ClassDB::_bind_method_custom(const StringName &p_class, MethodBind *p_method, bool p_compatibility) {
	Lock write_lock(Lock::WRITE);
	const StringName method_name = p_method->get_name();
	ClassRecord *type = classes.getptr(p_class);
	if (type == nullptr) {
		memdelete(p_method);
		ERR_FAIL_MSG("Couldn't bind custom method '" + String(method_name) + "' for instance '" + String(p_class) + "'.");
	}
	if (p_compatibility) {
		_bind_compatibility(type, p_method);
		return;
	}
	if (type->method_map.has(method_name)) {
		memdelete(p_method);
		ERR_FAIL_MSG("Method already bound '" + String(p_class) + "::" + String(method_name) + "'.");
	}
	type->method_map[method_name] = p_method;
}

void ClassDB::bind_method_custom(const StringName &p_class, MethodBind *p_method) {
	ERR_FAIL_NULL(p_method);
	_bind_method_custom(p_class, p_method, false);
}

void ClassDB::bind_compatibility_method_custom(const StringName &p_class, MethodBind *p_method) {
	ERR_FAIL_NULL(p_method);
	_bind_method_custom(p_class, p_method, true);
}

void ClassDB::_bind_compatibility(ClassRecord *p_record, MethodBind *p_method) {
	const StringName name = p_method->get_name();
	LocalVector<MethodBind *> *list = p_record->compat_method_map.getptr(name);
	if (list == nullptr) {
		p_record->compat_method_map.insert(name, LocalVector<MethodBind *>());
		list = p_record->compat_method_map.getptr(name);
	}
	list->push_back(p_method);
}

void ClassDB::set_method_flags(const StringName &p_class, const StringName &p_method, uint32_t p_flags) {
	Lock write_lock(Lock::WRITE);
	ClassRecord *check = classes.getptr(p_class);
	ERR_FAIL_NULL(check);
	ERR_FAIL_COND(!check->method_map.has(p_method));
	check->method_map[p_method]->set_hint_flags(p_flags);
}

bool ClassDB::has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance) {
	ClassRecord *type = classes.getptr(p_class);
	while (type) {
		if (type->method_map.has(p_method)) {
			return true;
		}
		if (p_no_inheritance) {
			return false;
		}
		type = type->parent;
	}
	return false;
}

MethodBind *ClassDB::get_method(const StringName &p_class, const StringName &p_name) {
	Lock read_lock(Lock::READ);
	ClassRecord *type = classes.getptr(p_class);
	while (type) {
		MethodBind **method = type->method_map.getptr(p_name);
		if (method && *method) {
			return *method;
		}
		type = type->parent;
	}
	return nullptr;
}

MethodBind *ClassDB::get_method_with_compatibility(const StringName &p_class, const StringName &p_name, uint64_t p_hash, bool *r_method_exists, bool *r_is_deprecated) {
	Lock read_lock(Lock::READ);
	ClassRecord *type = classes.getptr(p_class);
	while (type) {
		MethodBind **method = type->method_map.getptr(p_name);
		if (method && *method) {
			if (r_method_exists) {
				*r_method_exists = true;
			}
			if (uint64_t((*method)->get_hash()) == p_hash) {
				return *method;
			}
		}
		LocalVector<MethodBind *> *compat = type->compat_method_map.getptr(p_name);
		if (compat) {
			if (r_method_exists) {
				*r_method_exists = true;
			}
			for (MethodBind *bind : *compat) {
				if (uint64_t(bind->get_hash()) == p_hash) {
					if (r_is_deprecated) {
						*r_is_deprecated = true;
					}
					return bind;
				}
			}
		}
		type = type->parent;
	}
	return nullptr;
}

Vector<uint32_t> ClassDB::get_method_compatibility_hashes(const StringName &p_class, const StringName &p_name) {
	Lock read_lock(Lock::READ);
	Vector<uint32_t> ret;
	ClassRecord *type = classes.getptr(p_class);
	while (type) {
		LocalVector<MethodBind *> *compat = type->compat_method_map.getptr(p_name);
		if (compat) {
			for (MethodBind *bind : *compat) {
				ret.push_back(bind->get_hash());
			}
			break;
		}
		type = type->parent;
	}
	return ret;
}

int ClassDB::get_method_argument_count(const StringName &p_class, const StringName &p_method, bool *r_is_valid, bool p_no_inheritance) {
	Lock read_lock(Lock::READ);
	ClassRecord *type = classes.getptr(p_class);
	while (type) {
		MethodBind **method = type->method_map.getptr(p_method);
		if (method && *method) {
			if (r_is_valid) {
				*r_is_valid = true;
			}
			return (*method)->get_argument_count();
		}
		if (p_no_inheritance) {
			break;
		}
		type = type->parent;
	}
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return 0;
}

MethodInfo ClassDB::method_info_from_bind(MethodBind *p_method) {
	MethodInfo minfo;
	minfo.name = p_method->get_name();
	minfo.id = p_method->get_method_id();
	minfo.return_info = p_method->get_return_info();

	const int argc = p_method->get_argument_count();
	for (int i = 0; i < argc; i++) {
		minfo.args.push_back(p_method->get_argument_info(i));
	}

	minfo.flags = p_method->get_hint_flags();
	if (p_method->is_const()) {
		minfo.flags |= METHOD_FLAG_CONST;
	}
	if (p_method->is_vararg()) {
		minfo.flags |= METHOD_FLAG_VARARG;
	}
	if (p_method->is_static()) {
		minfo.flags |= METHOD_FLAG_STATIC;
	}

	const Vector<Variant> &defaults = p_method->get_default_arguments();
	const int default_count = defaults.size();
	for (int i = 0; i < argc; i++) {
		const int idx = i - (argc - default_count);
		if (idx >= 0 && idx < default_count) {
			minfo.default_args.push_back(defaults[idx]);
		}
	}
	return minfo;
}

bool ClassDB::get_method_info(const StringName &p_class, const StringName &p_method, MethodInfo *r_info, bool p_no_inheritance) {
	Lock read_lock(Lock::READ);
	ClassRecord *type = classes.getptr(p_class);
	while (type) {
		if (!type->disabled) {
			MethodBind **method = type->method_map.getptr(p_method);
			if (method && *method) {
				if (r_info) {
					*r_info = method_info_from_bind(*method);
				}
				return true;
			}
		}
		if (p_no_inheritance) {
			break;
		}
		type = type->parent;
	}
	return false;
}

void ClassDB::get_method_list(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance) {
	Lock read_lock(Lock::READ);
	ClassRecord *type = classes.getptr(p_class);
	while (type) {
		if (!type->disabled) {
			for (const KeyValue<StringName, MethodBind *> &kv : type->method_map) {
				p_methods->push_back(method_info_from_bind(kv.value));
			}
		}
		if (p_no_inheritance) {
			break;
		}
		type = type->parent;
	}
}

void ClassDB::get_method_list_with_compatibility(const StringName &p_class, List<Pair<MethodInfo, uint32_t>> *p_methods, bool p_no_inheritance) {
	Lock read_lock(Lock::READ);
	ClassRecord *type = classes.getptr(p_class);
	while (type) {
		if (!type->disabled) {
			for (const KeyValue<StringName, MethodBind *> &kv : type->method_map) {
				p_methods->push_back(Pair<MethodInfo, uint32_t>(method_info_from_bind(kv.value), kv.value->get_hash()));
			}
			for (const KeyValue<StringName, LocalVector<MethodBind *>> &kv : type->compat_method_map) {
				for (MethodBind *bind : kv.value) {
					p_methods->push_back(Pair<MethodInfo, uint32_t>(method_info_from_bind(bind), bind->get_hash()));
				}
			}
		}
		if (p_no_inheritance) {
			break;
		}
		type = type->parent;
	}
}

void ClassDB::add_virtual_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual, const Vector<String> &p_arg_names, bool p_object_core) {
	(void)p_method;
	(void)p_virtual;
	(void)p_arg_names;
	(void)p_object_core;
	ERR_FAIL_COND_MSG(!classes.has(p_class), "Request for nonexistent class '" + String(p_class) + "'.");
	Lock write_lock(Lock::WRITE);
}

void ClassDB::get_virtual_methods(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance) {
	(void)p_methods;
	(void)p_no_inheritance;
	ERR_FAIL_COND_MSG(!classes.has(p_class), "Request for nonexistent class '" + String(p_class) + "'.");
}

void ClassDB::add_extension_class_virtual_method(const StringName &p_class, const void *p_method_info) {
	(void)p_method_info;
	ERR_FAIL_COND_MSG(!classes.has(p_class), "Request for nonexistent class '" + String(p_class) + "'.");
}

void ClassDB::register_extension_class(ObjectZVExtension *p_extension) {
	ERR_FAIL_NULL(p_extension);
	_global_lock();
	struct Unlock {
		~Unlock() { _global_unlock(); }
	} unlock;

	ERR_FAIL_COND_MSG(classes.has(p_extension->class_name), "Class already registered: '" + String(p_extension->class_name) + "'.");
	ERR_FAIL_COND_MSG(!classes.has(p_extension->parent_class_name), "Parent class name for extension class not found: '" + String(p_extension->parent_class_name) + "'.");

	ClassRecord *parent = classes.getptr(p_extension->parent_class_name);
	Object *(*creation_func)(bool) = nullptr;
	if (!p_extension->is_abstract) {
		// Instances come from the library; the nearest concrete ancestor is the fallback.
		ClassRecord *concrete_ancestor = parent;
		while (concrete_ancestor->creation_func == nullptr && concrete_ancestor->parent != nullptr && concrete_ancestor->zvextension != nullptr) {
			concrete_ancestor = concrete_ancestor->parent;
		}
		ERR_FAIL_NULL_MSG(concrete_ancestor->creation_func, "Extension class '" + String(p_extension->class_name) + "' cannot extend native abstract class '" + String(concrete_ancestor->name) + "'.");
		creation_func = concrete_ancestor->creation_func;
	}
	// Records are filled in place: copying one keeps only its names.
	ClassRecord &c = classes[p_extension->class_name];
	parent = classes.getptr(p_extension->parent_class_name);
	c.api = p_extension->is_editor_class ? API_EDITOR_EXTENSION : API_EXTENSION;
	c.zvextension = p_extension;
	c.name = p_extension->class_name;
	c.is_virtual = p_extension->is_virtual;
	c.creation_func = creation_func;
	c.inherits = parent->name;
	c.parent = parent;
	c.class_ptr = parent->class_ptr;
	c.exposed = p_extension->is_exposed;
	if (c.exposed) {
		for (ClassRecord *up = parent; up != nullptr && !up->exposed; up = up->parent) {
			up->exposed = true;
		}
	}
	c.reloadable = p_extension->reloadable;
}

void ClassDB::unregister_extension_class(const StringName &p_class, bool p_free_method_binds) {
	ClassRecord *c = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(c, "Class '" + String(p_class) + "' does not exist.");
	if (!p_free_method_binds) {
		// The record deletes its binds with it; keep them alive for the caller.
		c->method_map.clear();
		c->compat_method_map.clear();
	}
	classes.erase(p_class);
	default_values_cached.erase(p_class);
	default_values.erase(p_class);
}

void *ClassDB::get_class_tag(const StringName &p_class) {
	Lock read_lock(Lock::READ);
	ClassRecord *c = classes.getptr(p_class);
	return c ? c->class_ptr : nullptr;
}

void ClassDB::set_object_extension_instance(Object *p_object, const StringName &p_class, void *p_instance) {
	ERR_FAIL_NULL(p_object);
	ClassRecord *ti;
	{
		Lock read_lock(Lock::READ);
		ti = classes.getptr(p_class);
		if (!_can_instantiate(ti, true)) {
			const StringName *mapped = compat_classes.getptr(p_class);
			if (mapped) {
				ti = classes.getptr(*mapped);
			}
		}
		ERR_FAIL_NULL_MSG(ti, "Cannot get class '" + String(p_class) + "'.");
		ERR_FAIL_COND_MSG(ti->disabled, "Class '" + String(p_class) + "' is disabled.");
		ERR_FAIL_NULL_MSG(ti->zvextension, "Class '" + String(p_class) + "' has no native extension.");
	}
	p_object->extension_class = ti->zvextension;
	p_object->extension_instance_data = p_instance;
}

void ClassDB::add_virtual_compatibility_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual, const Vector<String> &p_arg_names, bool p_object_core) {
	(void)p_virtual;
	(void)p_arg_names;
	(void)p_object_core;
	ERR_FAIL_COND_MSG(!classes.has(p_class), "Request for nonexistent class '" + String(p_class) + "'.");
	Lock write_lock(Lock::WRITE);
	ClassRecord *type = classes.getptr(p_class);
	const StringName name = p_method.name;
	Vector<uint32_t> *hashes = type->virtual_compat_hashes.getptr(name);
	if (hashes == nullptr) {
		type->virtual_compat_hashes.insert(name, Vector<uint32_t>());
		hashes = type->virtual_compat_hashes.getptr(name);
	}
	hashes->push_back(p_method.get_compatibility_hash());
}

Vector<uint32_t> ClassDB::get_virtual_method_compat_hashes(const StringName &p_class, const StringName &p_name) {
	Lock read_lock(Lock::READ);
	const Vector<uint32_t> *hashes = _find_in_class_chain(classes.getptr(p_class), &ClassRecord::virtual_compat_hashes, p_name);
	return hashes ? *hashes : Vector<uint32_t>();
}

bool ClassDB::is_default_array_arg(const Array &p_array) {
	return p_array.is_shared_with(default_array_arg);
}

/* Signals */

void ClassDB::add_signal(const StringName &p_class, const MethodInfo &p_signal) {
	Lock write_lock(Lock::WRITE);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL(type);
	const StringName sname = p_signal.name;
	type->signal_map[sname] = p_signal;
}

bool ClassDB::has_signal(const StringName &p_class, const StringName &p_signal, bool p_no_inheritance) {
	Lock read_lock(Lock::READ);
	return _find_in_class_chain(classes.getptr(p_class), &ClassRecord::signal_map, p_signal, p_no_inheritance) != nullptr;
}

bool ClassDB::get_signal(const StringName &p_class, const StringName &p_signal, MethodInfo *r_signal) {
	Lock read_lock(Lock::READ);
	const MethodInfo *signal = _find_in_class_chain(classes.getptr(p_class), &ClassRecord::signal_map, p_signal);
	if (signal && r_signal) {
		*r_signal = *signal;
	}
	return signal != nullptr;
}

void ClassDB::get_signal_list(const StringName &p_class, List<MethodInfo> *p_signals, bool p_no_inheritance) {
	Lock read_lock(Lock::READ);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL(type);
	while (type) {
		for (const KeyValue<StringName, MethodInfo> &kv : type->signal_map) {
			p_signals->push_back(kv.value);
		}
		if (p_no_inheritance) {
			return;
		}
		type = type->parent;
	}
}

/* Constants and enums */

void ClassDB::bind_integer_constant(const StringName &p_class, const StringName &p_enum, const StringName &p_name, int64_t p_constant, bool p_is_bitfield) {
	Lock write_lock(Lock::WRITE);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL(type);
	if (type->constant_map.has(p_name)) {
		ERR_FAIL();
	}
	type->constant_map[p_name] = p_constant;

	String enum_name = p_enum;
	if (!enum_name.is_empty()) {
		// A native qualified name ("Class::Enum") is first given its registry form
		// ("Class.Enum"); a qualified name is filed under its second piece.
		if (enum_name.contains("::")) {
			enum_name = _enum_qualified_name_to_class_info_name(enum_name);
		}
		if (enum_name.contains(".")) {
			enum_name = enum_name.get_slicec('.', 1);
		}
		const StringName key = enum_name;
		ClassEnum *constants_list = type->enum_map.getptr(key);
		if (constants_list) {
			constants_list->constants.push_back(p_name);
			constants_list->is_bitfield = p_is_bitfield;
		} else {
			ClassEnum new_list;
			new_list.name = key;
			new_list.is_bitfield = p_is_bitfield;
			new_list.constants.push_back(p_name);
			type->enum_map[key] = new_list;
		}
	}
}

int64_t ClassDB::get_integer_constant(const StringName &p_class, const StringName &p_name, bool *p_success) {
	Lock read_lock(Lock::READ);
	const int64_t *constant = _find_in_class_chain(classes.getptr(p_class), &ClassRecord::constant_map, p_name);
	if (p_success) {
		*p_success = constant != nullptr;
	}
	return constant ? *constant : 0;
}

bool ClassDB::has_integer_constant(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	Lock read_lock(Lock::READ);
	ClassRecord *type = classes.getptr(p_class);
	while (type) {
		if (type->constant_map.has(p_name)) {
			return true;
		}
		if (p_no_inheritance) {
			return false;
		}
		type = type->parent;
	}
	return false;
}

void ClassDB::get_integer_constant_list(const StringName &p_class, List<String> *p_constants, bool p_no_inheritance) {
	Lock read_lock(Lock::READ);
	ClassRecord *type = classes.getptr(p_class);
	while (type) {
		for (const KeyValue<StringName, int64_t> &kv : type->constant_map) {
			p_constants->push_back(kv.key);
		}
		if (p_no_inheritance) {
			break;
		}
		type = type->parent;
	}
}

StringName ClassDB::get_integer_constant_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	Lock read_lock(Lock::READ);
	ClassRecord *type = classes.getptr(p_class);
	while (type) {
		for (const KeyValue<StringName, ClassEnum> &kv : type->enum_map) {
			for (const StringName &constant : kv.value.constants) {
				if (constant == p_name) {
					return kv.key;
				}
			}
		}
		if (p_no_inheritance) {
			break;
		}
		type = type->parent;
	}
	return StringName();
}

bool ClassDB::has_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	Lock read_lock(Lock::READ);
	return _find_in_class_chain(classes.getptr(p_class), &ClassRecord::enum_map, p_name, p_no_inheritance) != nullptr;
}

void ClassDB::get_enum_list(const StringName &p_class, List<StringName> *p_enums, bool p_no_inheritance) {
	Lock read_lock(Lock::READ);
	ClassRecord *type = classes.getptr(p_class);
	while (type) {
		for (const KeyValue<StringName, ClassEnum> &kv : type->enum_map) {
			p_enums->push_back(kv.key);
		}
		if (p_no_inheritance) {
			break;
		}
		type = type->parent;
	}
}

void ClassDB::get_enum_constants(const StringName &p_class, const StringName &p_enum, List<StringName> *p_constants, bool p_no_inheritance) {
	Lock read_lock(Lock::READ);
	ClassRecord *type = classes.getptr(p_class);
	while (type) {
		const ClassEnum *constants = type->enum_map.getptr(p_enum);
		if (constants) {
			for (const StringName &name : constants->constants) {
				p_constants->push_back(name);
			}
		}
		if (p_no_inheritance) {
			break;
		}
		type = type->parent;
	}
}

bool ClassDB::is_enum_bitfield(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	Lock read_lock(Lock::READ);
	ClassRecord *type = classes.getptr(p_class);
	while (type) {
		const ClassEnum *e = type->enum_map.getptr(p_name);
		if (e && e->is_bitfield) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
		type = type->parent;
	}
	return false;
}

/* Properties */

void ClassDB::add_property(const StringName &p_class, const PropertyInfo &p_pinfo, const StringName &p_setter, const StringName &p_getter, int p_index) {
	Lock write_lock(Lock::WRITE);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL(type);

	MethodBind *mb_set = p_setter.is_empty() ? nullptr : get_method(p_class, p_setter);
	MethodBind *mb_get = p_getter.is_empty() ? nullptr : get_method(p_class, p_getter);

	type->property_list.push_back(p_pinfo);
	const StringName pname = p_pinfo.name;
	type->property_map[pname] = p_pinfo;

	PropertySetGet psg;
	psg.index = p_index;
	psg.setter = p_setter;
	psg.getter = p_getter;
	psg._setptr = mb_set;
	psg._getptr = mb_get;
	psg.type = p_pinfo.type;
	type->property_accessors[pname] = psg;
}

void ClassDB::add_property_group(const StringName &p_class, const String &p_name, const String &p_prefix, int p_indent_depth) {
	Lock write_lock(Lock::WRITE);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL(type);
	const String hint = p_indent_depth > 0 ? p_prefix + "," + String::num_int64(p_indent_depth) : p_prefix;
	type->property_list.push_back(PropertyInfo(Variant::NIL, p_name, PROPERTY_HINT_NONE, hint, PROPERTY_USAGE_GROUP));
}

void ClassDB::add_property_subgroup(const StringName &p_class, const String &p_name, const String &p_prefix, int p_indent_depth) {
	Lock write_lock(Lock::WRITE);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL(type);
	const String hint = p_indent_depth > 0 ? p_prefix + "," + String::num_int64(p_indent_depth) : p_prefix;
	type->property_list.push_back(PropertyInfo(Variant::NIL, p_name, PROPERTY_HINT_NONE, hint, PROPERTY_USAGE_SUBGROUP));
}

void ClassDB::add_property_array(const StringName &p_class, const StringName &p_path, const String &p_array_element_prefix) {
	Lock write_lock(Lock::WRITE);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL(type);
	type->property_list.push_back(PropertyInfo(Variant::NIL, p_path, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_ARRAY, p_array_element_prefix));
}

void ClassDB::add_property_array_count(const StringName &p_class, const String &p_label, const StringName &p_count_property, const StringName &p_count_setter, const StringName &p_count_getter, const String &p_array_element_prefix, uint32_t p_count_usage) {
	add_property(p_class, PropertyInfo(Variant::INT, p_count_property, PROPERTY_HINT_NONE, "", p_count_usage | PROPERTY_USAGE_ARRAY, p_label + "," + p_array_element_prefix), p_count_setter, p_count_getter);
}

void ClassDB::add_linked_property(const StringName &p_class, const String &p_property, const String &p_linked_property) {
	// Linked properties matter to the editor only; nothing is recorded at run time.
	(void)p_class;
	(void)p_property;
	(void)p_linked_property;
}

void ClassDB::get_property_list(const StringName &p_class, List<PropertyInfo> *p_list, bool p_no_inheritance, const Object *p_validator) {
	List<PropertyInfo> collected;
	{
		Lock read_lock(Lock::READ);
		ClassRecord *type = classes.getptr(p_class);
		while (type) {
			for (const PropertyInfo &pi : type->property_list) {
				collected.push_back(pi);
			}
			if (p_no_inheritance) {
				break;
			}
			type = type->parent;
		}
	}
	// Validation runs class hooks, which may use the registry: outside the lock.
	for (PropertyInfo &pi : collected) {
		if (p_validator) {
			p_validator->validate_property(pi);
		}
		p_list->push_back(pi);
	}
}

bool ClassDB::get_property_info(const StringName &p_class, const StringName &p_property, PropertyInfo *r_info, bool p_no_inheritance, const Object *p_validator) {
	PropertyInfo found;
	{
		Lock read_lock(Lock::READ);
		ClassRecord *type = classes.getptr(p_class);
		bool have = false;
		while (type) {
			const PropertyInfo *pi = type->property_map.getptr(p_property);
			if (pi) {
				found = *pi;
				have = true;
				break;
			}
			if (p_no_inheritance) {
				break;
			}
			type = type->parent;
		}
		if (!have) {
			return false;
		}
	}
	if (p_validator) {
		p_validator->validate_property(found);
	}
	if (r_info) {
		*r_info = found;
	}
	return true;
}

bool ClassDB::set_property(Object *p_object, const StringName &p_property, const Variant &p_value, bool *r_valid) {
	ERR_FAIL_NULL_V(p_object, false);

	PropertySetGet psg;
	bool found = false;
	{
		Lock read_lock(Lock::READ);
		ClassRecord *type = classes.getptr(p_object->get_class_name());
		while (type) {
			const PropertySetGet *p = type->property_accessors.getptr(p_property);
			if (p) {
				psg = *p;
				found = true;
				break;
			}
			type = type->parent;
		}
	}
	if (!found) {
		return false;
	}
	if (psg.setter.is_empty()) {
		if (r_valid) {
			*r_valid = false;
		}
		return true;
	}

	// Called without the registry lock: setters may use the registry.
	Callable::CallError ce;
	const Variant index_value = psg.index;
	const Variant *args[2] = { &index_value, &p_value };
	const Variant **argp = psg.index >= 0 ? args : args + 1;
	const int argc = psg.index >= 0 ? 2 : 1;
	if (psg._setptr) {
		psg._setptr->call(p_object, argp, argc, ce);
	} else {
		p_object->callp(psg.setter, argp, argc, ce);
	}
	if (r_valid) {
		*r_valid = ce.error == Callable::CallError::CALL_OK;
	}
	return true;
}

bool ClassDB::get_property(Object *p_object, const StringName &p_property, Variant &r_value) {
	ERR_FAIL_NULL_V(p_object, false);

	enum Kind {
		NONE,
		ACCESSOR,
		CONSTANT,
		METHOD,
		SIGNAL,
	};
	Kind kind = NONE;
	PropertySetGet psg;
	int64_t constant = 0;
	{
		Lock read_lock(Lock::READ);
		ClassRecord *type = classes.getptr(p_object->get_class_name());
		while (type && kind == NONE) {
			if (const PropertySetGet *p = type->property_accessors.getptr(p_property)) {
				psg = *p;
				kind = ACCESSOR;
			} else if (const int64_t *c = type->constant_map.getptr(p_property)) {
				constant = *c;
				kind = CONSTANT;
			} else if (type->method_map.has(p_property)) {
				kind = METHOD;
			} else if (type->signal_map.has(p_property)) {
				kind = SIGNAL;
			}
			type = type->parent;
		}
	}

	switch (kind) {
		case ACCESSOR: {
			if (psg.getter.is_empty()) {
				return true;
			}
			Callable::CallError ce;
			if (psg.index >= 0) {
				const Variant index_value = psg.index;
				const Variant *args[1] = { &index_value };
				r_value = p_object->callp(psg.getter, args, 1, ce);
			} else if (psg._getptr) {
				r_value = psg._getptr->call(p_object, nullptr, 0, ce);
			} else {
				r_value = p_object->callp(psg.getter, nullptr, 0, ce);
			}
			if (ce.error != Callable::CallError::CALL_OK) {
				r_value = Variant();
			}
			return true;
		}
		case CONSTANT:
			r_value = constant;
			return true;
		case METHOD:
			r_value = Callable(p_object, p_property);
			return true;
		case SIGNAL:
			r_value = Signal(p_object, p_property);
			return true;
		case NONE:
			break;
	}

	static const StringName free_name = "free";
	if (p_property == free_name) {
		r_value = Callable(p_object, p_property);
		return true;
	}
	return false;
}

bool ClassDB::has_property(const StringName &p_class, const StringName &p_property, bool p_no_inheritance) {
	Lock read_lock(Lock::READ);
	return _find_in_class_chain(classes.getptr(p_class), &ClassRecord::property_accessors, p_property, p_no_inheritance) != nullptr;
}

int ClassDB::get_property_index(const StringName &p_class, const StringName &p_property, bool *r_is_valid) {
	Lock read_lock(Lock::READ);
	const PropertySetGet *psg = _find_in_class_chain(classes.getptr(p_class), &ClassRecord::property_accessors, p_property);
	if (r_is_valid) {
		*r_is_valid = psg != nullptr;
	}
	return psg ? psg->index : -1;
}

Variant::Type ClassDB::get_property_type(const StringName &p_class, const StringName &p_property, bool *r_is_valid) {
	Lock read_lock(Lock::READ);
	const PropertySetGet *psg = _find_in_class_chain(classes.getptr(p_class), &ClassRecord::property_accessors, p_property);
	if (r_is_valid) {
		*r_is_valid = psg != nullptr;
	}
	return psg ? psg->type : Variant::NIL;
}

StringName ClassDB::get_property_setter(const StringName &p_class, const StringName &p_property) {
	Lock read_lock(Lock::READ);
	ClassRecord *type = classes.getptr(p_class);
	while (type) {
		const PropertySetGet *psg = type->property_accessors.getptr(p_property);
		if (psg) {
			return psg->setter;
		}
		type = type->parent;
	}
	return StringName();
}

StringName ClassDB::get_property_getter(const StringName &p_class, const StringName &p_property) {
	Lock read_lock(Lock::READ);
	ClassRecord *type = classes.getptr(p_class);
	while (type) {
		const PropertySetGet *psg = type->property_accessors.getptr(p_property);
		if (psg) {
			return psg->getter;
		}
		type = type->parent;
	}
	return StringName();
}

/* Default values */

void ClassDB::set_property_default_value(const StringName &p_class, const StringName &p_name, const Variant &p_default) {
	if (!default_values.has(p_class)) {
		default_values.insert(p_class, HashMap<StringName, Variant>());
	}
	default_values[p_class][p_name] = p_default;
}

Variant ClassDB::get_property_default_value(const StringName &p_class, const StringName &p_property, bool *r_valid) {
	if (!default_values_cached.has(p_class)) {
		if (!default_values.has(p_class)) {
			default_values.insert(p_class, HashMap<StringName, Variant>());
		}
		// Singletons are consulted here once the engine singletons exist.
		Object *c = nullptr;
		if (class_exists(p_class) && can_instantiate(p_class) && !is_virtual(p_class)) {
			c = instantiate_real_class(p_class);
		}
		if (c) {
			List<PropertyInfo> plist;
			c->get_property_list(&plist);
			for (const PropertyInfo &pi : plist) {
				if (!(pi.usage & (PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR))) {
					continue;
				}
				const StringName pname = pi.name;
				if (default_values[p_class].has(pname)) {
					continue;
				}
				const Variant v = c->get(pname);
				default_values[p_class][pname] = v;
			}
			if (!c->is_ref_counted()) {
				delete_object(c);
			} else {
				// A fresh reference-counted object is held by nobody: take and drop it.
				Ref<RefCounted> holder(static_cast<RefCounted *>(c));
			}
		}
		default_values_cached[p_class] = true;
	}

	const Variant *v = default_values.has(p_class) ? default_values[p_class].getptr(p_property) : nullptr;
	if (v == nullptr) {
		if (r_valid) {
			*r_valid = false;
		}
		return Variant();
	}
	if (r_valid) {
		*r_valid = true;
	}
	return *v;
}

void ClassDB::cleanup_defaults() {
	default_values.clear();
	default_values_cached.clear();
}

/* Native structures */

void ClassDB::register_native_struct(const StringName &p_name, const String &p_code, uint64_t p_current_size) {
	NativeStruct ns;
	ns.code = p_code;
	ns.size = p_current_size;
	native_structs[p_name] = ns;
}

void ClassDB::get_native_struct_list(List<StringName> *r_names) {
	for (const KeyValue<StringName, NativeStruct> &kv : native_structs) {
		r_names->push_back(kv.key);
	}
}

String ClassDB::get_native_struct_code(const StringName &p_name) {
	ERR_FAIL_COND_V(!native_structs.has(p_name), String());
	return native_structs[p_name].code;
}

uint64_t ClassDB::get_native_struct_size(const StringName &p_name) {
	ERR_FAIL_COND_V(!native_structs.has(p_name), 0);
	return native_structs[p_name].size;
}

/* Shut-down */

void ClassDB::cleanup() {
	// Each record deletes its method binds as it goes.
	classes.clear();
	resource_base_extensions.clear();
	compat_classes.clear();
	native_structs.clear();
}
