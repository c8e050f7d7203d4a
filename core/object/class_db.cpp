#include "core/object/class_db.h"

HashMap<StringName, ClassDB::ClassRecord> ClassDB::classes;
HashMap<StringName, StringName> ClassDB::resource_base_extensions;
HashMap<StringName, StringName> ClassDB::compat_classes;
ClassDB::APIType ClassDB::current_api = API_CORE;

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
	// Extension classes marked as legacy-unexposed are handled with extension records.
	if (p_exposed_only && !p_record->exposed) {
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
		if (p_exposed_only) {
			ERR_FAIL_COND_V_MSG(!ti->exposed, nullptr, "Class '" + String(p_class) + "' isn't exposed.");
		}
		ERR_FAIL_NULL_V_MSG(ti->creation_func, nullptr, "Class '" + String(p_class) + "' or its base class cannot be instantiated.");
		creation_func = ti->creation_func;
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

bool ClassDB::can_instantiate(const StringName &p_class) {
	Lock read_lock(Lock::READ);
	ClassRecord *ti = classes.getptr(p_class);
	if (ti == nullptr) {
		// Global script classes are consulted here once the script registry exists.
		ERR_FAIL_V_MSG(false, "Cannot get class '" + String(p_class) + "'.");
	}
	return _can_instantiate(ti, true);
}

bool ClassDB::is_abstract(const StringName &p_class) {
	Lock read_lock(Lock::READ);
	ClassRecord *ti = classes.getptr(p_class);
	if (ti == nullptr) {
		// Global script classes are consulted here once the script registry exists.
		ERR_FAIL_V_MSG(false, "Cannot get class '" + String(p_class) + "'.");
	}
	return ti->creation_func == nullptr;
}

bool ClassDB::is_virtual(const StringName &p_class) {
	Lock read_lock(Lock::READ);
	ClassRecord *ti = classes.getptr(p_class);
	if (ti == nullptr) {
		// Global script classes are consulted here once the script registry exists.
		ERR_FAIL_V_MSG(false, "Cannot get class '" + String(p_class) + "'.");
	}
	return _can_instantiate(ti, true) && ti->is_virtual;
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

void ClassDB::bind_method_custom(const StringName &p_class, MethodBind *p_method) {
	ERR_FAIL_NULL(p_method);
	Lock write_lock(Lock::WRITE);
	const StringName method_name = p_method->get_name();
	ClassRecord *type = classes.getptr(p_class);
	if (type == nullptr) {
		memdelete(p_method);
		ERR_FAIL_MSG("Couldn't bind custom method '" + String(method_name) + "' for instance '" + String(p_class) + "'.");
	}
	if (type->method_map.has(method_name)) {
		memdelete(p_method);
		ERR_FAIL_MSG("Method already bound '" + String(p_class) + "::" + String(method_name) + "'.");
	}
	type->method_map[method_name] = p_method;
}

void ClassDB::add_virtual_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual, const Vector<String> &p_arg_names, bool p_object_core) {
	(void)p_method;
	(void)p_virtual;
	(void)p_arg_names;
	(void)p_object_core;
	ERR_FAIL_COND_MSG(!classes.has(p_class), "Request for nonexistent class '" + String(p_class) + "'.");
	Lock write_lock(Lock::WRITE);
}

/* Signals and constants */

void ClassDB::add_signal(const StringName &p_class, const MethodInfo &p_signal) {
	Lock write_lock(Lock::WRITE);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL(type);
	const StringName sname = p_signal.name;
	type->signal_map[sname] = p_signal;
}

bool ClassDB::has_signal(const StringName &p_class, const StringName &p_signal, bool p_no_inheritance) {
	Lock read_lock(Lock::READ);
	ClassRecord *type = classes.getptr(p_class);
	while (type) {
		if (type->signal_map.has(p_signal)) {
			return true;
		}
		if (p_no_inheritance) {
			return false;
		}
		type = type->parent;
	}
	return false;
}

bool ClassDB::get_signal(const StringName &p_class, const StringName &p_signal, MethodInfo *r_signal) {
	Lock read_lock(Lock::READ);
	ClassRecord *type = classes.getptr(p_class);
	while (type) {
		const MethodInfo *signal = type->signal_map.getptr(p_signal);
		if (signal) {
			if (r_signal) {
				*r_signal = *signal;
			}
			return true;
		}
		type = type->parent;
	}
	return false;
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

void ClassDB::bind_integer_constant(const StringName &p_class, const StringName &p_enum, const StringName &p_name, int64_t p_constant, bool p_is_bitfield) {
	Lock write_lock(Lock::WRITE);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL(type);
	if (type->constant_map.has(p_name)) {
		ERR_FAIL();
	}
	type->constant_map[p_name] = p_constant;

	// A qualified enum name ("Object::ConnectFlags") is filed under its last part.
	String enum_name = p_enum;
	if (!enum_name.is_empty()) {
		const int sep = enum_name.rfind("::");
		if (sep >= 0) {
			enum_name = enum_name.substr(sep + 2);
		}
		const int dot = enum_name.rfind(".");
		if (dot >= 0) {
			enum_name = enum_name.substr(dot + 1);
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
	ClassRecord *type = classes.getptr(p_class);
	while (type) {
		const int64_t *constant = type->constant_map.getptr(p_name);
		if (constant) {
			if (p_success) {
				*p_success = true;
			}
			return *constant;
		}
		type = type->parent;
	}
	if (p_success) {
		*p_success = false;
	}
	return 0;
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

/* Properties */

bool ClassDB::set_property(Object *p_object, const StringName &p_property, const Variant &p_value, bool *r_valid) {
	ERR_FAIL_NULL_V(p_object, false);

	MethodBind *setter = nullptr;
	int index = -1;
	{
		Lock read_lock(Lock::READ);
		ClassRecord *type = classes.getptr(p_object->get_class_name());
		while (type) {
			const PropertySetGet *psg = type->property_accessors.getptr(p_property);
			if (psg) {
				if (psg->_setptr == nullptr) {
					// Read-only property: taken, but nothing is written.
					if (r_valid) {
						*r_valid = false;
					}
					return true;
				}
				setter = psg->_setptr;
				index = psg->index;
				break;
			}
			type = type->parent;
		}
	}
	if (setter == nullptr) {
		return false;
	}

	Callable::CallError ce;
	if (index >= 0) {
		const Variant index_value = index;
		const Variant *args[2] = { &index_value, &p_value };
		setter->call(p_object, args, 2, ce);
	} else {
		const Variant *args[1] = { &p_value };
		setter->call(p_object, args, 1, ce);
	}
	if (r_valid) {
		*r_valid = ce.error == Callable::CallError::CALL_OK;
	}
	return true;
}

bool ClassDB::get_property(Object *p_object, const StringName &p_property, Variant &r_value) {
	ERR_FAIL_NULL_V(p_object, false);

	MethodBind *getter = nullptr;
	int index = -1;
	{
		Lock read_lock(Lock::READ);
		ClassRecord *type = classes.getptr(p_object->get_class_name());
		while (type) {
			const PropertySetGet *psg = type->property_accessors.getptr(p_property);
			if (psg) {
				if (psg->_getptr == nullptr) {
					return true; // Write-only property: taken, value stays Nil.
				}
				getter = psg->_getptr;
				index = psg->index;
				break;
			}
			type = type->parent;
		}
	}
	if (getter == nullptr) {
		return false;
	}

	Callable::CallError ce;
	if (index >= 0) {
		const Variant index_value = index;
		const Variant *args[1] = { &index_value };
		r_value = getter->call(p_object, args, 1, ce);
	} else {
		r_value = getter->call(p_object, nullptr, 0, ce);
	}
	return true;
}

bool ClassDB::has_property(const StringName &p_class, const StringName &p_property, bool p_no_inheritance) {
	Lock read_lock(Lock::READ);
	ClassRecord *type = classes.getptr(p_class);
	while (type) {
		if (type->property_map.has(p_property)) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
		type = type->parent;
	}
	return false;
}

Variant::Type ClassDB::get_property_type(const StringName &p_class, const StringName &p_property, bool *r_is_valid) {
	Lock read_lock(Lock::READ);
	ClassRecord *type = classes.getptr(p_class);
	while (type) {
		const PropertySetGet *psg = type->property_accessors.getptr(p_property);
		if (psg) {
			if (r_is_valid) {
				*r_is_valid = true;
			}
			return psg->type;
		}
		type = type->parent;
	}
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return Variant::NIL;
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

/* Shut-down */

void ClassDB::cleanup() {
	// Each record deletes its method binds as it goes.
	classes.clear();
	resource_base_extensions.clear();
	compat_classes.clear();
}
