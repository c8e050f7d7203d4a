#include "core/object/object.h"

#include "core/string/translation_domain.h"
#include "core/string/translation_server.h"

#include "core/object/class_db.h"
#include "core/extension/object_zvextension.h"
#include "core/object/message_queue.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/string/print_string.h"
#include "core/variant/typed_array.h"

#include <new>

/* Static class names */

void _zv_create_static_class_name(StringName &r_name, const char *p_literal) {
	static ExclusiveMutex name_lock;
	MutexLock lock(name_lock);
	if (r_name.is_empty()) {
		r_name = StringName(p_literal, true);
	}
}

void _zv_classdb_add_class(const StringName &p_class, const StringName &p_inherits) {
	ClassDB::_add_class(p_class, p_inherits);
}

namespace {

// Names compared on every set, call and emission: interned once.
const StringName &_name_free() {
	static const StaticStringName name("free");
	return name;
}
const StringName &_name_script() {
	static const StaticStringName name("script");
	return name;
}
const StringName &_name_script_changed() {
	static const StaticStringName name("script_changed");
	return name;
}
const StringName &_name_property_list_changed() {
	static const StaticStringName name("property_list_changed");
	return name;
}

// Locks the object's signal lock when it has one (scene nodes have none).
class SignalLockGuard {
	Mutex *mutex;

public:
	explicit SignalLockGuard(Mutex *p_mutex) :
			mutex(p_mutex) {
		if (mutex) {
			mutex->lock();
		}
	}
	~SignalLockGuard() {
		if (mutex) {
			mutex->unlock();
		}
	}
	SignalLockGuard(const SignalLockGuard &) = delete;
	SignalLockGuard &operator=(const SignalLockGuard &) = delete;
};

const char *META_PREFIX = "metadata/";

} // namespace

/* Object database */

SpinLock ObjectDB::slot_lock;
ObjectDB::ObjectSlot *ObjectDB::object_slots = nullptr;
uint32_t ObjectDB::slot_max = 0;
uint32_t ObjectDB::slot_count = 0;
uint64_t ObjectDB::last_validator = 0;

// The bounds check of get_instance reads the capacity without the lock; keep that
// read well defined.
static std::atomic<uint32_t> object_db_capacity = 0;

ObjectID ObjectDB::add_instance(Object *p_object) {
	slot_lock.lock();
	if (unlikely(slot_count == slot_max)) {
		CRASH_COND(slot_count == (1 << 24));

		const uint32_t new_slot_max = slot_max > 0 ? slot_max * 2 : 1;
		ObjectSlot *new_slots = (ObjectSlot *)memrealloc(object_slots, sizeof(ObjectSlot) * new_slot_max);
		CRASH_COND_MSG(new_slots == nullptr, "Out of memory growing the object database.");
		object_slots = new_slots;
		for (uint32_t i = slot_max; i < new_slot_max; i++) {
			object_slots[i].object = nullptr;
			object_slots[i].is_ref_counted = false;
			object_slots[i].next_free = i;
			object_slots[i].validator = 0;
		}
		slot_max = new_slot_max;
		object_db_capacity.store(slot_max, std::memory_order_release);
	}

	const uint32_t slot = object_slots[slot_count].next_free;
	if (object_slots[slot].object != nullptr) {
		slot_lock.unlock();
		ERR_FAIL_COND_V(object_slots[slot].object != nullptr, ObjectID());
	}
	object_slots[slot].object = p_object;
	object_slots[slot].is_ref_counted = p_object->counted_by_reference;
	last_validator = (last_validator + 1) & VALIDATOR_MASK;
	if (unlikely(last_validator == 0)) {
		last_validator = 1;
	}
	object_slots[slot].validator = last_validator;

	uint64_t id = last_validator;
	id <<= SLOT_BITS;
	id |= uint64_t(slot);
	if (p_object->counted_by_reference) {
		id |= uint64_t(1) << 63;
	}

	slot_count++;
	slot_lock.unlock();
	return ObjectID(id);
}

void ObjectDB::release_slot(Object *p_object) {
	const uint64_t slot = uint64_t(p_object->object_id) & SLOT_MASK;

	slot_lock.lock();
	slot_count--;
	object_slots[slot_count].next_free = slot;
	object_slots[slot].is_ref_counted = false;
	object_slots[slot].validator = 0;
	object_slots[slot].object = nullptr;
	slot_lock.unlock();
}

Object *ObjectDB::get_instance(ObjectID p_instance_id) {
	const uint64_t id = uint64_t(p_instance_id);
	const uint32_t slot = id & SLOT_MASK;
	// Shadows the member on purpose: the unlocked read goes through the atomic copy.
	const uint32_t slot_max = object_db_capacity.load(std::memory_order_acquire);
	ERR_FAIL_COND_V(slot >= slot_max, nullptr);

	const uint64_t validator = (id >> SLOT_BITS) & VALIDATOR_MASK;

	slot_lock.lock();
	Object *object = nullptr;
	// The array may have been released by cleanup; the capacity read above is then stale.
	if (slot < ObjectDB::slot_max && object_slots[slot].validator == validator) {
		object = object_slots[slot].object;
	}
	slot_lock.unlock();
	return object;
}

void ObjectDB::visit_objects(DebugFunc p_func) {
	slot_lock.lock();
	for (uint32_t i = 0, visited = 0; i < slot_max && visited < slot_count; i++) {
		if (object_slots[i].validator) {
			p_func(object_slots[i].object);
			visited++;
		}
	}
	slot_lock.unlock();
}

void ObjectDB::cleanup() {
	slot_lock.lock();

	if (slot_count > 0) {
		WARN_PRINT("ObjectDB instances leaked at exit (run with --verbose for details).");
		if (is_print_verbose_enabled()) {
			MethodBind *node_get_path = ClassDB::get_method("Node", "get_path");
			MethodBind *resource_get_path = ClassDB::get_method("Resource", "get_path");
			Callable::CallError call_error;

			for (uint32_t i = 0, listed = 0; i < slot_max && listed < slot_count; i++) {
				if (object_slots[i].validator == 0) {
					continue;
				}
				Object *obj = object_slots[i].object;
				String extra;
				if (node_get_path && obj->is_class("Node")) {
					extra = " - Node path: " + String(node_get_path->call(obj, nullptr, 0, call_error));
				}
				if (resource_get_path && obj->is_class("Resource")) {
					extra = " - Resource path: " + String(resource_get_path->call(obj, nullptr, 0, call_error));
				}

				uint64_t id = uint64_t(i) | (uint64_t(object_slots[i].validator) << SLOT_BITS) | (object_slots[i].is_ref_counted ? (uint64_t(1) << 63) : 0);
				print_line("Leaked instance: " + String(obj->get_class_name()) + ":" + String::num_uint64(id) + extra);
				listed++;
			}
			print_line("Hint: Leaked instances typically happen when nodes are removed from the scene tree (with `remove_child()`) but not freed (with `free()` or `queue_free()`).");
		}
	}

	if (object_slots) {
		memfree(object_slots);
		object_slots = nullptr;
	}
	// A fresh database starts again from its first slot; validators keep counting so
	// that identifiers from before never match.
	slot_max = 0;
	slot_count = 0;
	object_db_capacity.store(0, std::memory_order_release);

	slot_lock.unlock();
}

/* Construction and destruction */

void Object::_construct_object(bool p_counted_by_reference) {
	counted_by_reference = p_counted_by_reference;
	object_id = ObjectDB::add_instance(this);
}

Object::Object() {
	_construct_object(false);
}

Object::Object(bool p_counted_by_reference) {
	_construct_object(p_counted_by_reference);
}

void Object::_initialize() {
	cached_class_name = _get_class_namev();
	_initialize_classv();
}

void Object::_postinitialize() {
	if (needs_signal_lock()) {
		signal_lock = memnew(Mutex);
	}
	notification(NOTIFICATION_POSTINITIALIZE);
}

void Object::initialize_class() {
	static std::atomic<bool> initialized = false;
	if (initialized.load(std::memory_order_acquire)) {
		return;
	}
	ZVClassInitLock init_lock;
	if (initialized.load(std::memory_order_acquire)) {
		return;
	}
	_zv_classdb_add_class(get_class_static(), StringName());
	_bind_methods();
	_bind_legacy_methods();
	initialized.store(true, std::memory_order_release);
}

void postinitialize_object(Object *p_object) {
	p_object->_initialize();
	p_object->_postinitialize();
}

bool predelete_object(Object *p_object) {
	p_object->predelete_state = 1;
	p_object->notification(Object::NOTIFICATION_PREDELETE, true);
	if (p_object->predelete_state) {
		// From here on the class name comes from the most derived part still alive.
		p_object->cached_class_name = nullptr;
		p_object->notification(Object::NOTIFICATION_PREDELETE_LATE, true);
	}
	return p_object->predelete_state != 0;
}

void delete_object(Object *p_object) {
	memdelete(p_object);
}

void postinitialize_handler(Object *p_object) {
	postinitialize_object(p_object);
}

bool predelete_handler(Object *p_object) {
	return predelete_object(p_object);
}

void Object::_remove_incoming_copy(const SignalData::Slot &p_slot) {
	if (p_slot.incoming_handle == nullptr) {
		return;
	}
	Object *target = p_slot.connection.callable.get_object();
	if (target) {
		target->incoming_connections.erase(p_slot.incoming_handle);
	}
}

Object::~Object() {
	if (script_instance) {
		memdelete(script_instance);
	}
	script_instance = nullptr;
	// The library releases its per-object data.
	if (extension_class && extension_instance_data && extension_class->free_instance) {
		extension_class->free_instance(extension_class->class_userdata, extension_instance_data);
	}
	extension_instance_data = nullptr;
	extension_class = nullptr;

	if (emission_in_progress.load(std::memory_order_relaxed)) {
		ERR_PRINT("Object '" + to_string() + "' was freed or unreferenced while a signal is being emitted from it. Try connecting to the signal using 'CONNECT_DEFERRED' flag, or use queue_free() to free the object (if this object is a Node) to avoid this error and potential crashes.");
	}

	{
		SignalLockGuard guard(signal_lock);

		while (!signal_map.is_empty()) {
			const StringName name = signal_map.begin()->key;
			SignalData *s = signal_map.getptr(name);
			for (const KeyValue<Callable, SignalData::Slot> &slot_kv : s->slot_map) {
				_remove_incoming_copy(slot_kv.value);
			}
			signal_map.erase(name);
		}

		while (!incoming_connections.is_empty()) {
			const int size_before = incoming_connections.size();
			const Connection c = incoming_connections.front()->get();
			bool disconnected = false;
			if (c.callable.get_object() != nullptr) {
				Object *source = c.signal.get_object();
				if (source) {
					disconnected = source->_disconnect(c.signal.get_name(), c.callable, true);
				}
			}
			// Never loop on a record the source could not remove.
			if (!disconnected || incoming_connections.size() >= size_before) {
				incoming_connections.pop_front();
			}
		}
	}

	if (object_id.is_valid()) {
		ObjectDB::release_slot(this);
		object_id = ObjectID();
	}
	predelete_state = 2;

	if (_instance_bindings != nullptr) {
		for (uint32_t i = 0; i < binding_count; i++) {
			if (_instance_bindings[i].free_callback) {
				_instance_bindings[i].free_callback(_instance_bindings[i].token, this, _instance_bindings[i].binding);
			}
		}
		memfree(_instance_bindings);
		_instance_bindings = nullptr;
	}

	if (signal_lock) {
		memdelete(signal_lock);
		signal_lock = nullptr;
	}
}

/* Identity */

StringName Object::get_class_name() const {
	if (extension_class) {
		return extension_class->class_name;
	}
	if (cached_class_name) {
		return *cached_class_name;
	}
	return *_get_class_namev();
}

StringName Object::get_exposed_class_name(const void *p_library) const {
	// A library sees its own classes; others see the nearest exposed registered class.
	if (extension_class && extension_class->library == p_library) {
		return extension_class->class_name;
	}
	StringName name = *_get_class_namev();
	while (!name.is_empty()) {
		if (ClassDB::is_class_exposed_quiet(name)) {
			return name;
		}
		name = ClassDB::get_parent_class_nocheck(name);
	}
	return get_class_static();
}

bool Object::_is_extension_class(const String &p_class) const {
	for (const ObjectZVExtension *e = extension_class; e != nullptr; e = e->parent) {
		if (String(e->class_name) == p_class) {
			return true;
		}
	}
	return false;
}

bool Object::is_class(const String &p_class) const {
	if (_is_extension_class(p_class)) {
		return true;
	}
	return p_class == "Object";
}

void Object::cancel_free() {
	predelete_state = 0;
}

void Object::leave_object_database() {
	if (object_id.is_valid()) {
		ObjectDB::release_slot(this);
		object_id = ObjectID();
	}
}

/* Properties */

void Object::set(const StringName &p_name, const Variant &p_value, bool *r_valid) {
	if (script_instance && script_instance->set(p_name, p_value)) {
		if (r_valid) {
			*r_valid = true;
		}
		return;
	}

	if (extension_class && extension_class->set && extension_class->set(extension_instance_data, (ZVExtensionConstStringNamePtr)&p_name, (ZVExtensionConstVariantPtr)&p_value)) {
		if (r_valid) {
			*r_valid = true;
		}
		return;
	}

	if (ClassDB::set_property(this, p_name, p_value, r_valid)) {
		return;
	}

	if (p_name == _name_script()) {
		set_script(p_value);
		if (r_valid) {
			*r_valid = true;
		}
		return;
	}

	Variant **meta = meta_property_index.getptr(p_name);
	if (meta) {
		**meta = p_value;
		if (r_valid) {
			*r_valid = true;
		}
		return;
	}

	const String name = p_name;
	if (name.begins_with(META_PREFIX)) {
		set_meta(StringName(name.substr(9)), p_value);
		if (r_valid) {
			*r_valid = true;
		}
		return;
	}

	const bool valid = _setv(p_name, p_value);
	if (r_valid) {
		*r_valid = valid;
	}
}

Variant Object::get(const StringName &p_name, bool *r_valid) const {
	Variant ret;

	if (script_instance && script_instance->get(p_name, ret)) {
		if (r_valid) {
			*r_valid = true;
		}
		return ret;
	}

	if (extension_class && extension_class->get) {
		// The library writes into a Nil value: anything it built belongs to `ret`.
		Variant from_extension;
		if (extension_class->get(extension_instance_data, (ZVExtensionConstStringNamePtr)&p_name, (ZVExtensionVariantPtr)&from_extension)) {
			if (r_valid) {
				*r_valid = true;
			}
			return from_extension;
		}
	}

	if (ClassDB::get_property(const_cast<Object *>(this), p_name, ret)) {
		if (r_valid) {
			*r_valid = true;
		}
		return ret;
	}

	if (p_name == _name_script()) {
		if (r_valid) {
			*r_valid = true;
		}
		return script;
	}

	Variant *const *meta = meta_property_index.getptr(p_name);
	if (meta) {
		if (r_valid) {
			*r_valid = true;
		}
		return **meta;
	}

	if (_getv(p_name, ret)) {
		if (r_valid) {
			*r_valid = true;
		}
		return ret;
	}

	if (r_valid) {
		*r_valid = false;
	}
	return Variant();
}

void Object::set_indexed(const Vector<StringName> &p_names, const Variant &p_value, bool *r_valid) {
	if (p_names.is_empty()) {
		if (r_valid) {
			*r_valid = false;
		}
		return;
	}
	if (p_names.size() == 1) {
		set(p_names[0], p_value, r_valid);
		return;
	}

	bool valid = false;
	if (!r_valid) {
		r_valid = &valid;
	}

	// Intermediate values are copies: each level is written back into its parent, up to
	// the object itself.
	List<Variant> value_stack;
	value_stack.push_back(get(p_names[0], r_valid));
	if (!*r_valid) {
		value_stack.clear();
		return;
	}
	for (int i = 1; i < p_names.size() - 1; i++) {
		value_stack.push_back(value_stack.back()->get().get_named(p_names[i], *r_valid));
		if (!*r_valid) {
			value_stack.clear();
			return;
		}
	}
	value_stack.push_back(p_value);
	for (int i = p_names.size() - 1; i > 0; i--) {
		value_stack.back()->prev()->get().set_named(p_names[i], value_stack.back()->get(), *r_valid);
		value_stack.pop_back();
		if (!*r_valid) {
			value_stack.clear();
			return;
		}
	}
	set(p_names[0], value_stack.back()->get(), r_valid);
	value_stack.pop_back();
	ERR_FAIL_COND(!value_stack.is_empty());
}

Variant Object::get_indexed(const Vector<StringName> &p_names, bool *r_valid) const {
	if (p_names.is_empty()) {
		if (r_valid) {
			*r_valid = false;
		}
		return Variant();
	}
	bool valid = false;
	Variant current = get(p_names[0], &valid);
	for (int i = 1; valid && i < p_names.size(); i++) {
		current = current.get_named(p_names[i], valid);
	}
	if (r_valid) {
		*r_valid = valid;
	}
	return current;
}

void Object::set_keyed(const Variant &p_key, const Variant &p_value, bool *r_valid) {
	if (p_key.get_type() == Variant::STRING || p_key.get_type() == Variant::STRING_NAME) {
		set(p_key.operator StringName(), p_value, r_valid);
		return;
	}
	if (r_valid) {
		*r_valid = false;
	}
}

Variant Object::get_keyed(const Variant &p_key, bool *r_valid) const {
	if (p_key.get_type() == Variant::STRING || p_key.get_type() == Variant::STRING_NAME) {
		return get(p_key.operator StringName(), r_valid);
	}
	if (r_valid) {
		*r_valid = false;
	}
	return Variant();
}

// A library's property record, copied field by field; an unknown type becomes Nil.
static PropertyInfo _property_info_from_extension(const ZVExtensionPropertyInfo &p_info) {
	PropertyInfo pi;
	pi.type = p_info.type < (uint32_t)Variant::VARIANT_MAX ? Variant::Type(p_info.type) : Variant::NIL;
	if (p_info.name) {
		pi.name = *reinterpret_cast<const StringName *>(p_info.name);
	}
	if (p_info.class_name) {
		pi.class_name = *reinterpret_cast<const StringName *>(p_info.class_name);
	}
	pi.hint = PropertyHint(p_info.hint);
	if (p_info.hint_string) {
		pi.hint_string = *reinterpret_cast<const String *>(p_info.hint_string);
	}
	pi.usage = p_info.usage;
	return pi;
}

void Object::_add_class_category(List<PropertyInfo> *p_list, const StringName &p_class) {
	p_list->push_back(PropertyInfo(Variant::NIL, String(p_class), PROPERTY_HINT_NONE, String(p_class), PROPERTY_USAGE_CATEGORY));
}

void Object::_add_class_properties(List<PropertyInfo> *p_list, const StringName &p_class) const {
	ClassDB::get_property_list(p_class, p_list, true, this);
}

void Object::get_property_list(List<PropertyInfo> *p_list, bool p_reversed) const {
	if (script_instance && p_reversed) {
		script_instance->get_property_list(p_list);
	}

	for (const ObjectZVExtension *ext = extension_class; ext != nullptr; ext = ext->parent) {
		_add_class_category(p_list, ext->class_name);
		_add_class_properties(p_list, ext->class_name);
		if (ext->get_property_list) {
			uint32_t count = 0;
			const ZVExtensionPropertyInfo *list = ext->get_property_list(extension_instance_data, &count);
			if (list) {
				for (uint32_t i = 0; i < count; i++) {
					p_list->push_back(_property_info_from_extension(list[i]));
				}
				if (ext->free_property_list2) {
					ext->free_property_list2(extension_instance_data, list, count);
				} else if (ext->free_property_list) {
					ext->free_property_list(extension_instance_data, list);
				}
			}
		}
	}

	_get_property_listv(p_list, p_reversed);

	if (!is_class("Script")) {
		p_list->push_back(PropertyInfo(Variant::OBJECT, "script", PROPERTY_HINT_RESOURCE_TYPE, "Script", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NEVER_DUPLICATE));
	}

	if (script_instance && !p_reversed) {
		script_instance->get_property_list(p_list);
	}

	for (const KeyValue<StringName, Variant> &kv : meta_values) {
		PropertyInfo pi;
		pi.type = kv.value.get_type();
		pi.name = META_PREFIX + String(kv.key);
		if (kv.value.get_type() == Variant::OBJECT) {
			pi.hint = PROPERTY_HINT_RESOURCE_TYPE;
			Object *obj = kv.value.get_validated_object();
			if (obj && obj->is_class("Script")) {
				pi.hint_string = "Script";
				pi.usage |= PROPERTY_USAGE_NEVER_DUPLICATE;
			} else {
				pi.hint_string = "Resource";
			}
		}
		p_list->push_back(pi);
	}
}

void Object::validate_property(PropertyInfo &p_property) const {
	_validate_propertyv(p_property);

	if (extension_class && extension_class->validate_property) {
		const StringName name = p_property.name;
		const StringName class_name = p_property.class_name;
		const String hint_string = p_property.hint_string;
		ZVExtensionPropertyInfo record;
		record.type = (uint32_t)p_property.type;
		record.name = &name;
		record.class_name = &class_name;
		record.hint = (uint32_t)p_property.hint;
		record.hint_string = &hint_string;
		record.usage = p_property.usage;
		if (extension_class->validate_property(extension_instance_data, &record)) {
			p_property = _property_info_from_extension(record);
		}
	}

	// The script adjusts last, unlike the other chains.
	if (script_instance) {
		script_instance->validate_property(p_property);
	}
}

bool Object::property_can_revert(const StringName &p_name) const {
	if (script_instance && script_instance->property_can_revert(p_name)) {
		return true;
	}
	if (extension_class && extension_class->property_can_revert && extension_class->property_can_revert(extension_instance_data, (ZVExtensionConstStringNamePtr)&p_name)) {
		return true;
	}
	return _property_can_revertv(p_name);
}

Variant Object::property_get_revert(const StringName &p_name) const {
	Variant ret;
	if (script_instance && script_instance->property_get_revert(p_name, ret)) {
		return ret;
	}
	if (extension_class && extension_class->property_get_revert) {
		Variant from_extension;
		if (extension_class->property_get_revert(extension_instance_data, (ZVExtensionConstStringNamePtr)&p_name, (ZVExtensionVariantPtr)&from_extension)) {
			return from_extension;
		}
	}
	if (_property_get_revertv(p_name, ret)) {
		return ret;
	}
	return Variant();
}

Variant::Type Object::get_property_type(const StringName &p_name, bool *r_valid) const {
	const StringName class_name = get_class_name();
	if (ClassDB::has_property(class_name, p_name)) {
		return ClassDB::get_property_type(class_name, p_name, r_valid);
	}
	if (script_instance) {
		return script_instance->get_property_type(p_name, r_valid);
	}
	if (r_valid) {
		*r_valid = false;
	}
	return Variant::NIL;
}

/* Methods */

void Object::get_method_list(List<MethodInfo> *p_list) const {
	ClassDB::get_method_list(get_class_name(), p_list);
	if (script_instance) {
		script_instance->get_method_list(p_list);
	}
}

bool Object::has_method(const StringName &p_method) const {
	if (p_method == _name_free()) {
		return true;
	}
	if (script_instance && script_instance->has_method(p_method)) {
		return true;
	}
	if (ClassDB::has_method(get_class_name(), p_method)) {
		return true;
	}
	// A script object answers for the static methods it declares.
	const Script *scr = Object::cast_to<Script>(this);
	if (scr) {
		return scr->has_static_method(p_method);
	}
	return false;
}

int Object::get_method_argument_count(const StringName &p_method, bool *r_valid) const {
	if (p_method == _name_free()) {
		if (r_valid) {
			*r_valid = true;
		}
		return 0;
	}
	bool valid = false;
	if (script_instance) {
		const int count = script_instance->get_method_argument_count(p_method, &valid);
		if (valid) {
			if (r_valid) {
				*r_valid = true;
			}
			return count;
		}
	}
	int count = ClassDB::get_method_argument_count(get_class_name(), p_method, &valid);
	if (!valid) {
		// A script object answers for its own methods, walking up its base scripts.
		const Script *scr = Object::cast_to<Script>(this);
		Ref<Script> base;
		while (scr && !valid) {
			count = scr->get_script_method_argument_count(p_method, &valid);
			if (!valid) {
				base = scr->get_base_script();
				scr = base.ptr();
			}
		}
	}
	if (r_valid) {
		*r_valid = valid;
	}
	return valid ? count : 0;
}

Variant Object::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;

	if (p_method == _name_free()) {
		// A reference-counted object belongs to its holders: freeing it here would
		// leave them pointing at released memory.
		if (is_ref_counted()) {
			r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
			ERR_FAIL_V_MSG(Variant(), "Can't free a RefCounted object.");
		}
		if (p_argcount != 0) {
			r_error.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
			r_error.expected = 0;
			return Variant();
		}
		delete_object(this);
		return Variant();
	}

	if (script_instance) {
		const Variant ret = script_instance->callp(p_method, p_args, p_argcount, r_error);
		// Codes 1 (not found) and 5 (null instance) let the class's method answer.
		switch (r_error.error) {
			case Callable::CallError::CALL_OK:
			case Callable::CallError::CALL_ERROR_INVALID_ARGUMENT:
			case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
			case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
			case Callable::CallError::CALL_ERROR_METHOD_NOT_CONST:
				return ret;
			default:
				break;
		}
		r_error.error = Callable::CallError::CALL_OK;
	}

	MethodBind *method = ClassDB::get_method(get_class_name(), p_method);
	if (method) {
		return method->call(this, p_args, p_argcount, r_error);
	}
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	return Variant();
}

Variant Object::call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;

	if (p_method == _name_free()) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
		r_error.argument = 0;
		r_error.expected = 0;
		return Variant();
	}

	if (script_instance) {
		const Variant ret = script_instance->call_const(p_method, p_args, p_argcount, r_error);
		switch (r_error.error) {
			case Callable::CallError::CALL_OK:
			case Callable::CallError::CALL_ERROR_INVALID_ARGUMENT:
			case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
			case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
				return ret;
			default:
				break;
		}
		r_error.error = Callable::CallError::CALL_OK;
	}

	MethodBind *method = ClassDB::get_method(get_class_name(), p_method);
	if (method == nullptr) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return Variant();
	}
	if (!method->is_const()) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
		return Variant();
	}
	return method->call(this, p_args, p_argcount, r_error);
}

Variant Object::callv(const StringName &p_method, const Array &p_args) {
	const int argc = p_args.size();
	Vector<const Variant *> argptrs;
	argptrs.resize(argc);
	for (int i = 0; i < argc; i++) {
		argptrs.ptrw()[i] = &p_args[i];
	}

	Callable::CallError ce;
	const Variant ret = callp(p_method, argc == 0 ? nullptr : argptrs.ptrw(), argc, ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		ERR_FAIL_V_MSG(Variant(), "Error calling method from 'callv': " + Variant::get_call_error_text(this, p_method, argc == 0 ? nullptr : argptrs.ptrw(), argc, ce) + ".");
	}
	return ret;
}

/* Notifications and text */

void Object::_extension_notification(int p_notification, bool p_reversed) {
	if (extension_class == nullptr) {
		return;
	}
	if (extension_class->notification2) {
		extension_class->notification2(extension_instance_data, p_notification, p_reversed);
	} else if (extension_class->notification) {
		extension_class->notification(extension_instance_data, p_notification);
	}
}

void Object::notification(int p_notification, bool p_reversed) {
	if (p_reversed) {
		if (script_instance) {
			script_instance->notification(p_notification, true);
		}
		_extension_notification(p_notification, true);
		_notification_backwardv(p_notification);
	} else {
		_notification_forwardv(p_notification);
		_extension_notification(p_notification, false);
		if (script_instance) {
			script_instance->notification(p_notification, false);
		}
	}
}

String Object::to_string() {
	if (script_instance) {
		bool valid = false;
		const String ret = script_instance->to_string(&valid);
		if (valid) {
			return ret;
		}
	}
	if (extension_class && extension_class->to_string) {
		ZVExtensionBool valid = false;
		String ret;
		extension_class->to_string(extension_instance_data, &valid, (ZVExtensionStringPtr)&ret);
		if (valid) {
			return ret;
		}
	}
	return "<" + String(get_class_name()) + "#" + String::num_int64((int64_t)(uint64_t)object_id) + ">";
}

String Object::tr(const StringName &p_message, const StringName &p_context) const {
	TranslationServer *server = TranslationServer::get_singleton();
	if (!translation_enabled || !server) {
		return p_message;
	}
	const Ref<TranslationDomain> domain = server->get_or_add_domain(get_translation_domain());
	return domain->translate(p_message, p_context);
}

String Object::tr_n(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	TranslationServer *server = TranslationServer::get_singleton();
	if (!translation_enabled || !server) {
		return p_n == 1 ? p_message : p_message_plural;
	}
	const Ref<TranslationDomain> domain = server->get_or_add_domain(get_translation_domain());
	return domain->translate_plural(p_message, p_message_plural, p_n, p_context);
}

/* Script */

void Object::set_script(const Variant &p_script) {
	if (script.get_type() == p_script.get_type() && script.hash_compare(p_script)) {
		return;
	}

	Ref<Script> s;
	if (!p_script.is_null()) {
		s = Ref<Script>(Object::cast_to<Script>(p_script.get_validated_object()));
		ERR_FAIL_COND_MSG(s.is_null(), "Cannot set object script. Parameter should be null or a reference to a valid script.");
		ERR_FAIL_COND_MSG(s->is_abstract(), vformat("Cannot set object script. Script '%s' should not be abstract.", s->get_path()));
	}

	script = p_script;

	if (script_instance) {
		memdelete(script_instance);
		script_instance = nullptr;
	}

	if (s.is_valid() && s->can_instantiate()) {
		script_instance = s->instance_create(this);
	}

	notify_property_list_changed();
	emit_signal(_name_script_changed());
}

void Object::set_script_instance(ScriptInstance *p_instance) {
	if (script_instance == p_instance) {
		return;
	}
	if (script_instance) {
		memdelete(script_instance);
	}
	script_instance = p_instance;
	if (p_instance) {
		script = p_instance->get_script();
	} else {
		script = Variant();
	}
}

void Object::set_script_and_instance(const Variant &p_script, ScriptInstance *p_instance) {
	ERR_FAIL_COND(p_script.is_null());
	ERR_FAIL_NULL(p_instance);
	ERR_FAIL_COND(script_instance != nullptr || !script.is_null());
	script = p_script;
	script_instance = p_instance;
}

/* Metadata */

void Object::set_meta(const StringName &p_name, const Variant &p_value) {
	if (p_value.get_type() == Variant::NIL) {
		if (meta_values.has(p_name)) {
			meta_values.erase(p_name);
			meta_property_index.erase(StringName(META_PREFIX + String(p_name)));
			if (!String(p_name).begins_with("_")) {
				notify_property_list_changed();
			}
		}
		return;
	}

	Variant *existing = meta_values.getptr(p_name);
	if (existing) {
		*existing = p_value;
		return;
	}

	ERR_FAIL_COND_MSG(!p_name.operator String().is_valid_ascii_identifier(), "Invalid metadata identifier: '" + String(p_name) + "'.");
	meta_values.insert(p_name, p_value);
	// Element addresses of the map stay put until erased, so the index can point into it.
	meta_property_index.insert(StringName(META_PREFIX + String(p_name)), meta_values.getptr(p_name));
	if (!String(p_name).begins_with("_")) {
		notify_property_list_changed();
	}
}

Variant Object::get_meta(const StringName &p_name, const Variant &p_default) const {
	const Variant *value = meta_values.getptr(p_name);
	if (value) {
		return *value;
	}
	if (p_default.get_type() != Variant::NIL) {
		return p_default;
	}
	ERR_FAIL_V_MSG(Variant(), "The object does not have any 'meta' values with the key '" + String(p_name) + "'.");
}

bool Object::has_meta(const StringName &p_name) const {
	return meta_values.has(p_name);
}

void Object::remove_meta(const StringName &p_name) {
	set_meta(p_name, Variant());
}

void Object::get_meta_list(List<StringName> *p_list) const {
	for (const KeyValue<StringName, Variant> &kv : meta_values) {
		p_list->push_back(kv.key);
	}
}

void Object::copy_meta_from(const Object *p_other) {
	ERR_FAIL_NULL(p_other);
	if (p_other == this) {
		return;
	}
	for (const KeyValue<StringName, Variant> &kv : p_other->meta_values) {
		set_meta(kv.key, kv.value);
	}
}

/* Signals */

void Object::add_user_signal(const MethodInfo &p_signal) {
	ERR_FAIL_COND_MSG(p_signal.name.is_empty(), "Signal name cannot be empty.");
	if (ClassDB::has_signal(get_class_name(), p_signal.name)) {
		ERR_FAIL_MSG("User signal's name conflicts with a built-in signal of '" + String(get_class_name()) + "'.");
	}

	SignalLockGuard guard(signal_lock);
	ERR_FAIL_COND_MSG(signal_map.has(p_signal.name), "Trying to add already existing signal '" + p_signal.name + "'.");
	SignalData s;
	s.declaration = p_signal;
	signal_map.insert(p_signal.name, s);
}

bool Object::has_user_signal(const StringName &p_name) const {
	SignalLockGuard guard(signal_lock);
	const SignalData *s = signal_map.getptr(p_name);
	return s != nullptr && !s->declaration.name.is_empty();
}

bool Object::_has_user_signal(const StringName &p_name) const {
	return has_user_signal(p_name);
}

void Object::_remove_user_signal(const StringName &p_name) {
	SignalLockGuard guard(signal_lock);
	SignalData *s = signal_map.getptr(p_name);
	ERR_FAIL_NULL_MSG(s, "Provided signal does not exist.");
	ERR_FAIL_COND_MSG(!s->removable, "Signal is not removable (not added with add_user_signal).");
	for (const KeyValue<Callable, SignalData::Slot> &slot_kv : s->slot_map) {
		_remove_incoming_copy(slot_kv.value);
	}
	signal_map.erase(p_name);
}

// Whether the attached script (when there is one) declares the signal.
static bool _script_has_signal(const Variant &p_script, const StringName &p_signal) {
	const Script *scr = Object::cast_to<Script>(p_script.get_validated_object());
	return scr && scr->has_script_signal(p_signal);
}

bool Object::has_signal(const StringName &p_name) const {
	if (_script_has_signal(script, p_name)) {
		return true;
	}
	if (ClassDB::has_signal(get_class_name(), p_name)) {
		return true;
	}
	return has_user_signal(p_name);
}

void Object::get_signal_list(List<MethodInfo> *p_signals) const {
	SignalLockGuard guard(signal_lock);
	const Script *scr = Object::cast_to<Script>(script.get_validated_object());
	if (scr) {
		scr->get_script_signal_list(p_signals);
	}
	ClassDB::get_signal_list(get_class_name(), p_signals);
	for (const KeyValue<StringName, SignalData> &kv : signal_map) {
		if (!kv.value.declaration.name.is_empty()) {
			p_signals->push_back(kv.value.declaration);
		}
	}
}

Error Object::connect(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags) {
	ERR_FAIL_COND_V_MSG(p_callable.is_null(), ERR_INVALID_PARAMETER, "Cannot connect to '" + String(p_signal) + "': the provided callable is null.");

	SignalLockGuard guard(signal_lock);

	if (!p_callable.is_custom()) {
		ERR_FAIL_NULL_V_MSG(ObjectDB::get_instance(p_callable.get_object_id()), ERR_INVALID_PARAMETER, "Cannot connect to '" + String(p_signal) + "' to callable '" + String(p_callable) + "': the callable object is null.");
	} else {
		ERR_FAIL_COND_V_MSG(!p_callable.is_valid(), ERR_INVALID_PARAMETER, "Cannot connect to '" + String(p_signal) + "': the provided callable is not valid: '" + String(p_callable) + "'.");
	}

	SignalData *s = signal_map.getptr(p_signal);
	if (s == nullptr) {
		const bool signal_is_valid = ClassDB::has_signal(get_class_name(), p_signal) || _script_has_signal(script, p_signal);
		ERR_FAIL_COND_V_MSG(!signal_is_valid, ERR_INVALID_PARAMETER, "In Object of type '" + String(get_class_name()) + "': Attempt to connect nonexistent signal '" + String(p_signal) + "' to callable '" + String(p_callable) + "'.");
		signal_map.insert(p_signal, SignalData());
		s = signal_map.getptr(p_signal);
	}

	const Callable key = *p_callable.comparison_base();
	SignalData::Slot *existing = s->slot_map.getptr(key);
	if (existing) {
		if (p_flags & CONNECT_REFERENCE_COUNTED) {
			existing->use_count++;
			return OK;
		}
		ERR_FAIL_V_MSG(ERR_INVALID_PARAMETER, "Signal '" + String(p_signal) + "' is already connected to given callable '" + String(p_callable) + "' in that object.");
	}

	SignalData::Slot slot;
	slot.connection.signal = ::Signal(this, p_signal);
	slot.connection.callable = p_callable;
	slot.connection.flags = p_flags;

	Object *target = p_callable.get_object();
	if (target) {
		slot.incoming_handle = target->incoming_connections.push_back(slot.connection);
	}
	slot.use_count = (p_flags & CONNECT_REFERENCE_COUNTED) ? 1 : 0;
	s->slot_map.insert(key, slot);
	return OK;
}

bool Object::_disconnect(const StringName &p_signal, const Callable &p_callable, bool p_force) {
	ERR_FAIL_COND_V_MSG(p_callable.is_null(), false, "Cannot disconnect from '" + String(p_signal) + "': the provided callable is null.");

	SignalLockGuard guard(signal_lock);

	SignalData *s = signal_map.getptr(p_signal);
	if (s == nullptr) {
		const bool signal_is_valid = ClassDB::has_signal(get_class_name(), p_signal) || _script_has_signal(script, p_signal);
		ERR_FAIL_COND_V_MSG(signal_is_valid, false, "Attempt to disconnect a nonexistent connection from '" + to_string() + "'. Signal: '" + String(p_signal) + "', callable: '" + String(p_callable) + "'.");
		ERR_FAIL_V_MSG(false, "Disconnecting nonexistent signal '" + String(p_signal) + "' in '" + to_string() + "'.");
	}

	const Callable key = *p_callable.comparison_base();
	if (unlikely(!s->slot_map.has(key))) {
		// The condition is reported in its documented form (the base comparator is the comparison base).
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!s->slot_map.has(*p_callable.get_base_comparator())\" is true. Returning: false", "Attempt to disconnect a nonexistent connection from '" + to_string() + "'. Signal: '" + String(p_signal) + "', callable: '" + String(p_callable) + "'.");
		return false;
	}

	SignalData::Slot *slot = s->slot_map.getptr(key);

	if (!p_force) {
		slot->use_count--;
		if (slot->use_count > 0) {
			return false;
		}
	}

	_remove_incoming_copy(*slot);
	s->slot_map.erase(key);

	if (s->slot_map.is_empty() && ClassDB::has_signal(get_class_name(), p_signal)) {
		// Class signals get their entry back on the next connection.
		signal_map.erase(p_signal);
	}
	return true;
}

void Object::disconnect(const StringName &p_signal, const Callable &p_callable) {
	_disconnect(p_signal, p_callable);
}

bool Object::is_connected(const StringName &p_signal, const Callable &p_callable) const {
	ERR_FAIL_COND_V_MSG(p_callable.is_null(), false, "Cannot determine if connected to '" + String(p_signal) + "': the provided callable is null.");

	SignalLockGuard guard(signal_lock);
	const SignalData *s = signal_map.getptr(p_signal);
	if (s == nullptr) {
		const bool signal_is_valid = ClassDB::has_signal(get_class_name(), p_signal) || _script_has_signal(script, p_signal);
		if (signal_is_valid) {
			return false;
		}
		ERR_FAIL_V_MSG(false, "Nonexistent signal: '" + String(p_signal) + "'.");
	}
	return s->slot_map.has(*p_callable.comparison_base());
}

bool Object::has_connections(const StringName &p_signal) const {
	SignalLockGuard guard(signal_lock);
	const SignalData *s = signal_map.getptr(p_signal);
	if (s == nullptr) {
		const bool signal_is_valid = ClassDB::has_signal(get_class_name(), p_signal) || _script_has_signal(script, p_signal);
		if (signal_is_valid) {
			return false;
		}
		ERR_FAIL_V_MSG(false, "Nonexistent signal: '" + String(p_signal) + "'.");
	}
	return !s->slot_map.is_empty();
}

void Object::get_signal_connection_list(const StringName &p_signal, List<Connection> *p_connections) const {
	SignalLockGuard guard(signal_lock);
	const SignalData *s = signal_map.getptr(p_signal);
	if (s == nullptr) {
		return;
	}
	for (const KeyValue<Callable, SignalData::Slot> &slot_kv : s->slot_map) {
		p_connections->push_back(slot_kv.value.connection);
	}
}

void Object::list_all_connections(List<Connection> *p_connections) const {
	SignalLockGuard guard(signal_lock);
	for (const KeyValue<StringName, SignalData> &kv : signal_map) {
		for (const KeyValue<Callable, SignalData::Slot> &slot_kv : kv.value.slot_map) {
			p_connections->push_back(slot_kv.value.connection);
		}
	}
}

void Object::list_incoming_connections(List<Connection> *p_connections) const {
	SignalLockGuard guard(signal_lock);
	for (const Connection &c : incoming_connections) {
		p_connections->push_back(c);
	}
}

int Object::count_persistent_connections() const {
	SignalLockGuard guard(signal_lock);
	int count = 0;
	for (const KeyValue<StringName, SignalData> &kv : signal_map) {
		for (const KeyValue<Callable, SignalData::Slot> &slot_kv : kv.value.slot_map) {
			if (slot_kv.value.connection.flags & CONNECT_PERSIST) {
				count++;
			}
		}
	}
	return count;
}

Error Object::emit_signalp(const StringName &p_name, const Variant **p_args, int p_argcount) {
	if (signals_blocked) {
		return ERR_CANT_ACQUIRE_RESOURCE;
	}

	constexpr int MAX_SLOTS_ON_STACK = 5;
	// Raw storage: the copies are constructed only for the slots that exist.
	alignas(Callable) uint8_t callable_stack[sizeof(Callable) * MAX_SLOTS_ON_STACK];
	uint32_t flags_stack[MAX_SLOTS_ON_STACK];
	Callable *callables = reinterpret_cast<Callable *>(callable_stack);
	uint32_t *flags = flags_stack;
	Callable *callables_heap = nullptr;
	uint32_t *flags_heap = nullptr;
	uint32_t count = 0;

	{
		SignalLockGuard guard(signal_lock);
		SignalData *s = signal_map.getptr(p_name);
		if (s == nullptr) {
			return ERR_UNAVAILABLE;
		}

		const uint32_t total = s->slot_map.size();
		if (total > MAX_SLOTS_ON_STACK) {
			callables_heap = (Callable *)memalloc(sizeof(Callable) * total);
			flags_heap = (uint32_t *)memalloc(sizeof(uint32_t) * total);
			CRASH_COND_MSG(callables_heap == nullptr || flags_heap == nullptr, "Out of memory copying the connections of a signal.");
			callables = callables_heap;
			flags = flags_heap;
		}

		for (const KeyValue<Callable, SignalData::Slot> &slot_kv : s->slot_map) {
			memnew_placement(&callables[count], Callable(slot_kv.value.connection.callable));
			flags[count] = slot_kv.value.connection.flags;
			count++;
		}

		// One-shot connections go before any handler of this emission runs.
		for (uint32_t i = 0; i < count; i++) {
			if (flags[i] & CONNECT_ONE_SHOT) {
				_disconnect(p_name, callables[i]);
			}
		}
	}

	// A handler may drop the last outside reference; keep the object alive until the end.
	RefCounted *rc = nullptr;
	if (is_ref_counted()) {
		rc = static_cast<RefCounted *>(this);
		if (!rc->reference()) {
			rc = nullptr;
		}
	}

	const ObjectID self_id = object_id;
	bool self_alive = true;
	Error err = OK;

	for (uint32_t i = 0; i < count && self_alive; i++) {
		const Callable &callable = callables[i];
		if (!callable.is_valid()) {
			continue; // Target gone or method missing.
		}

		if (flags[i] & CONNECT_DEFERRED) {
			// The calling thread's queue when it has one, else the main queue.
			callable.call_deferredp(p_args, p_argcount);
			continue;
		}

		emission_in_progress.store(true, std::memory_order_relaxed);
		Callable::CallError ce;
		Variant ret;
		callable.callp(p_args, p_argcount, ret, ce);

		// A handler may have freed this (not reference-counted) object: touch nothing then.
		if (self_id.is_valid() && ObjectDB::get_instance(self_id) != this) {
			self_alive = false;
		} else {
			emission_in_progress.store(false, std::memory_order_relaxed);
		}

		if (ce.error != Callable::CallError::CALL_OK) {
			Object *target = callable.get_object();
			if (ce.error == Callable::CallError::CALL_ERROR_INVALID_METHOD && target && !ClassDB::class_exists(target->get_class_name())) {
				// The target is still being set up; its class is not registered yet.
			} else {
				ERR_PRINT("Error calling from signal '" + String(p_name) + "' to callable: " + Variant::get_callable_error_text(callable, p_args, p_argcount, ce) + ".");
				err = ERR_METHOD_NOT_FOUND;
			}
		}
	}

	for (uint32_t i = 0; i < count; i++) {
		callables[i].~Callable();
	}
	if (callables_heap) {
		memfree(callables_heap);
		memfree(flags_heap);
	}

	if (rc && rc->unreference()) {
		memdelete(rc);
	}

	return err;
}

void Object::notify_property_list_changed() {
	emit_signal(_name_property_list_changed());
}

/* Connection records */

bool Object::Connection::operator<(const Connection &p_conn) const {
	if (signal == p_conn.signal) {
		return callable < p_conn.callable;
	}
	return signal < p_conn.signal;
}

Object::Connection::operator Variant() const {
	Dictionary d;
	d["signal"] = signal;
	d["callable"] = callable;
	d["flags"] = flags;
	return d;
}

Object::Connection::Connection(const Variant &p_variant) {
	Dictionary d = p_variant;
	if (d.has("signal")) {
		signal = d["signal"];
	}
	if (d.has("callable")) {
		callable = d["callable"];
	}
	if (d.has("flags")) {
		flags = d["flags"];
	}
}

/* Script-facing forms */

Error Object::_emit_signal(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (unlikely(p_argcount < 1)) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		ERR_FAIL_V(Error::ERR_INVALID_PARAMETER);
	}
	if (unlikely((p_args[0]->get_type() != Variant::STRING && p_args[0]->get_type() != Variant::STRING_NAME))) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::STRING_NAME;
		ERR_FAIL_V(Error::ERR_INVALID_PARAMETER);
	}
	r_error.error = Callable::CallError::CALL_OK;

	const StringName signal = *p_args[0];
	const Variant **args = p_argcount > 1 ? &p_args[1] : nullptr;
	return emit_signalp(signal, args, p_argcount - 1);
}

Variant Object::_call_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return Variant();
	}
	if ((p_args[0]->get_type() != Variant::STRING && p_args[0]->get_type() != Variant::STRING_NAME)) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::STRING_NAME;
		return Variant();
	}
	const StringName method = *p_args[0];
	return callp(method, p_argcount > 1 ? &p_args[1] : nullptr, p_argcount - 1, r_error);
}

Variant Object::_call_deferred_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return Variant();
	}
	if (p_args[0]->get_type() != Variant::STRING && p_args[0]->get_type() != Variant::STRING_NAME) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::STRING_NAME;
		return Variant();
	}
	r_error.error = Callable::CallError::CALL_OK;

	const StringName method = *p_args[0];
	CallQueue *queue = MessageQueue::get_singleton();
	ERR_FAIL_NULL_V(queue, Variant());
	queue->push_callp(get_instance_id(), method, p_argcount > 1 ? &p_args[1] : nullptr, p_argcount - 1, true);
	return Variant();
}

void Object::_set_deferred(const StringName &p_property, const Variant &p_value) {
	CallQueue *queue = MessageQueue::get_singleton();
	ERR_FAIL_NULL(queue);
	queue->push_set(get_instance_id(), p_property, p_value);
}

void Object::_add_user_signal(const String &p_name, const Array &p_args) {
	MethodInfo mi;
	mi.name = p_name;
	for (int i = 0; i < p_args.size(); i++) {
		const Dictionary d = p_args[i];
		PropertyInfo param;
		if (d.has("name")) {
			param.name = d.get("name", Variant());
		}
		if (d.has("type")) {
			param.type = (Variant::Type)(int)d.get("type", Variant());
		}
		mi.args.push_back(param);
	}

	// Held across both steps so no other thread sees the signal before it is removable.
	SignalLockGuard guard(signal_lock);
	add_user_signal(mi);
	SignalData *s = signal_map.getptr(p_name);
	if (s) {
		s->removable = true;
	}
}

TypedArray<Dictionary> Object::_get_signal_connection_list(const StringName &p_signal) const {
	TypedArray<Dictionary> ret;
	List<Connection> conns;
	list_all_connections(&conns);
	for (const Connection &c : conns) {
		if (c.signal.get_name() == p_signal) {
			ret.push_back(c);
		}
	}
	return ret;
}

TypedArray<Dictionary> Object::_get_incoming_connections() const {
	TypedArray<Dictionary> ret;
	List<Connection> conns;
	list_incoming_connections(&conns);
	for (const Connection &c : conns) {
		ret.push_back(c);
	}
	return ret;
}

TypedArray<StringName> Object::_get_meta_list_bind() const {
	TypedArray<StringName> ret;
	for (const KeyValue<StringName, Variant> &kv : meta_values) {
		ret.push_back(kv.key);
	}
	return ret;
}

void Object::_set_indexed_bind(const NodePath &p_name, const Variant &p_value) {
	set_indexed(p_name.get_as_property_path().get_subnames(), p_value);
}

Variant Object::_get_indexed_bind(const NodePath &p_name) const {
	return get_indexed(p_name.get_as_property_path().get_subnames());
}

int Object::_get_method_argument_count_bind(const StringName &p_name) const {
	return get_method_argument_count(p_name);
}

/* Instance bindings */

void *Object::get_instance_binding(void *p_token, const InstanceBindingCallbacks *p_callbacks) {
	void *binding = nullptr;
	MutexLock lock(binding_lock);
	for (uint32_t i = 0; i < binding_count; i++) {
		if (_instance_bindings[i].token == p_token) {
			binding = _instance_bindings[i].binding;
			break;
		}
	}
	if (unlikely(binding == nullptr && p_callbacks)) {
		const uint32_t current_size = next_power_of_2(binding_count);
		const uint32_t new_size = next_power_of_2(binding_count + 1);
		if (current_size == 0 || new_size > current_size) {
			InstanceBinding *grown = (InstanceBinding *)memrealloc(_instance_bindings, new_size * sizeof(InstanceBinding));
			ERR_FAIL_NULL_V(grown, nullptr);
			_instance_bindings = grown;
		}

		_instance_bindings[binding_count].free_callback = p_callbacks->free_callback;
		_instance_bindings[binding_count].reference_callback = p_callbacks->reference_callback;
		_instance_bindings[binding_count].token = p_token;

		binding = p_callbacks->create_callback ? p_callbacks->create_callback(p_token, this) : nullptr;
		_instance_bindings[binding_count].binding = binding;
		binding_count++;
	}
	return binding;
}

void Object::set_instance_binding(void *p_token, void *p_binding, const InstanceBindingCallbacks *p_callbacks) {
	ERR_FAIL_COND(_instance_bindings != nullptr && _instance_bindings[0].binding != nullptr);
	if (_instance_bindings == nullptr) {
		_instance_bindings = (InstanceBinding *)memalloc(sizeof(InstanceBinding));
		ERR_FAIL_NULL(_instance_bindings);
		binding_count = 1;
	}
	_instance_bindings[0].binding = p_binding;
	_instance_bindings[0].token = p_token;
	_instance_bindings[0].free_callback = p_callbacks ? p_callbacks->free_callback : nullptr;
	_instance_bindings[0].reference_callback = p_callbacks ? p_callbacks->reference_callback : nullptr;
}

bool Object::has_instance_binding(void *p_token) {
	MutexLock lock(binding_lock);
	for (uint32_t i = 0; i < binding_count; i++) {
		if (_instance_bindings[i].token == p_token) {
			return true;
		}
	}
	return false;
}

void Object::free_instance_binding(void *p_token) {
	MutexLock lock(binding_lock);
	for (uint32_t i = 0; i < binding_count; i++) {
		if (_instance_bindings[i].token != p_token) {
			continue;
		}
		if (_instance_bindings[i].free_callback) {
			_instance_bindings[i].free_callback(_instance_bindings[i].token, this, _instance_bindings[i].binding);
		}
		for (uint32_t j = i; j + 1 < binding_count; j++) {
			_instance_bindings[j] = _instance_bindings[j + 1];
		}
		_instance_bindings[binding_count - 1] = InstanceBinding();
		binding_count--;
		return;
	}
}

/* Property and method records */

PropertyInfo::operator Dictionary() const {
	Dictionary d;
	d["name"] = name;
	d["class_name"] = class_name;
	d["type"] = int64_t(type);
	d["hint"] = int64_t(hint);
	d["hint_string"] = hint_string;
	d["usage"] = int64_t(uint64_t(usage));
	return d;
}

static StringName _variant_to_name(const Variant &p_value) {
	if (p_value.get_type() == Variant::STRING || p_value.get_type() == Variant::STRING_NAME) {
		return p_value.operator StringName();
	}
	return StringName();
}

PropertyInfo PropertyInfo::from_dict(const Dictionary &p_dict) {
	PropertyInfo pi;
	if (const Variant *v = p_dict.getptr("type")) {
		pi.type = Variant::Type(v->operator int32_t());
	}
	if (const Variant *v = p_dict.getptr("name")) {
		pi.name = v->operator String();
	}
	if (const Variant *v = p_dict.getptr("class_name")) {
		pi.class_name = _variant_to_name(*v);
	}
	if (const Variant *v = p_dict.getptr("hint")) {
		pi.hint = PropertyHint(v->operator int32_t());
	}
	if (const Variant *v = p_dict.getptr("hint_string")) {
		pi.hint_string = v->operator String();
	}
	if (const Variant *v = p_dict.getptr("usage")) {
		pi.usage = v->operator uint32_t();
	}
	return pi;
}

Array property_list_to_array(const List<PropertyInfo> &p_list) {
	Array arr;
	arr.set_typed(Variant::DICTIONARY, StringName(), Variant());
	for (const PropertyInfo &pi : p_list) {
		arr.push_back(Dictionary(pi));
	}
	return arr;
}

Array property_list_to_array(const Vector<PropertyInfo> &p_list) {
	Array arr;
	arr.set_typed(Variant::DICTIONARY, StringName(), Variant());
	for (const PropertyInfo &pi : p_list) {
		arr.push_back(Dictionary(pi));
	}
	return arr;
}

MethodInfo::operator Dictionary() const {
	Dictionary d;
	d["name"] = name;
	d["args"] = property_list_to_array(args);
	Array da;
	for (const Variant &v : default_args) {
		da.push_back(v);
	}
	d["default_args"] = da;
	d["flags"] = int64_t(uint64_t(flags));
	d["id"] = int64_t(id);
	d["return"] = Dictionary(return_info);
	return d;
}

MethodInfo MethodInfo::from_dict(const Dictionary &p_dict) {
	MethodInfo mi;
	if (const Variant *v = p_dict.getptr("name")) {
		mi.name = v->operator String();
	}
	if (const Variant *v = p_dict.getptr("args")) {
		const Array args = v->operator Array();
		for (int i = 0; i < args.size(); i++) {
			mi.args.push_back(PropertyInfo::from_dict(args[i].operator Dictionary()));
		}
	}
	if (const Variant *v = p_dict.getptr("default_args")) {
		const Array defs = v->operator Array();
		for (int i = 0; i < defs.size(); i++) {
			mi.default_args.push_back(defs[i]);
		}
	}
	if (const Variant *v = p_dict.getptr("return")) {
		mi.return_info = PropertyInfo::from_dict(v->operator Dictionary());
	}
	if (const Variant *v = p_dict.getptr("flags")) {
		mi.flags = v->operator uint32_t();
	}
	return mi;
}

uint32_t MethodInfo::get_compatibility_hash() const {
	const bool has_return = return_info.type != Variant::NIL || (return_info.usage & PROPERTY_USAGE_NIL_IS_VARIANT);

	uint32_t hash = hash_murmur3_add32(has_return, 0x07F07C65);
	hash = hash_murmur3_add32(uint32_t(args.size()), hash);

	if (has_return) {
		hash = hash_murmur3_add32(uint32_t(return_info.type), hash);
		if (!return_info.class_name.is_empty()) {
			hash = hash_murmur3_add32(return_info.class_name.hash(), hash);
		}
	}

	for (const PropertyInfo &arg : args) {
		hash = hash_murmur3_add32(uint32_t(arg.type), hash);
		if (!arg.class_name.is_empty()) {
			hash = hash_murmur3_add32(arg.class_name.hash(), hash);
		}
	}

	hash = hash_murmur3_add32(uint32_t(default_args.size()), hash);
	for (const Variant &v : default_args) {
		hash = hash_murmur3_add32(v.hash(), hash);
	}

	hash = hash_murmur3_add32((flags & METHOD_FLAG_CONST) ? 1 : 0, hash);
	hash = hash_murmur3_add32((flags & METHOD_FLAG_VARARG) ? 1 : 0, hash);

	return hash_fmix32(hash);
}

/* Registration */

void Object::_set_bind(const StringName &p_name, const Variant &p_value) {
	set(p_name, p_value);
}

Variant Object::_get_bind(const StringName &p_name) const {
	return get(p_name);
}

TypedArray<Dictionary> Object::_get_property_list_bind() const {
	List<PropertyInfo> list;
	get_property_list(&list);
	return property_list_to_array(list);
}

TypedArray<Dictionary> Object::_get_method_list_bind() const {
	List<MethodInfo> list;
	get_method_list(&list);
	TypedArray<Dictionary> ret;
	for (const MethodInfo &mi : list) {
		ret.push_back(Dictionary(mi));
	}
	return ret;
}

TypedArray<Dictionary> Object::_get_signal_list_bind() const {
	List<MethodInfo> list;
	get_signal_list(&list);
	TypedArray<Dictionary> ret;
	for (const MethodInfo &mi : list) {
		ret.push_back(Dictionary(mi));
	}
	return ret;
}

void Object::_bind_methods() {
	const StringName &object = get_class_static();

	ClassDB::bind_method(D_METHOD("get_class"), &Object::get_class);
	ClassDB::bind_method(D_METHOD("is_class", "class"), &Object::is_class);
	ClassDB::bind_method(D_METHOD("set", "property", "value"), &Object::_set_bind);
	ClassDB::bind_method(D_METHOD("get", "property"), &Object::_get_bind);
	ClassDB::bind_method(D_METHOD("set_indexed", "property_path", "value"), &Object::_set_indexed_bind);
	ClassDB::bind_method(D_METHOD("get_indexed", "property_path"), &Object::_get_indexed_bind);
	ClassDB::bind_method(D_METHOD("get_property_list"), &Object::_get_property_list_bind);
	ClassDB::bind_method(D_METHOD("get_method_list"), &Object::_get_method_list_bind);
	ClassDB::bind_method(D_METHOD("property_can_revert", "property"), &Object::property_can_revert);
	ClassDB::bind_method(D_METHOD("property_get_revert", "property"), &Object::property_get_revert);
	ClassDB::bind_method(D_METHOD("notification", "what", "reversed"), &Object::notification, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("to_string"), &Object::to_string);
	ClassDB::bind_method(D_METHOD("get_instance_id"), &Object::get_instance_id);

	ClassDB::bind_method(D_METHOD("set_script", "script"), &Object::set_script);
	ClassDB::bind_method(D_METHOD("get_script"), &Object::get_script);

	ClassDB::bind_method(D_METHOD("set_meta", "name", "value"), &Object::set_meta);
	ClassDB::bind_method(D_METHOD("remove_meta", "name"), &Object::remove_meta);
	ClassDB::bind_method(D_METHOD("get_meta", "name", "default"), &Object::get_meta, DEFVAL(Variant()));
	ClassDB::bind_method(D_METHOD("has_meta", "name"), &Object::has_meta);
	ClassDB::bind_method(D_METHOD("get_meta_list"), &Object::_get_meta_list_bind);

	ClassDB::bind_method(D_METHOD("add_user_signal", "signal", "arguments"), &Object::_add_user_signal, DEFVAL(Array()));
	ClassDB::bind_method(D_METHOD("has_user_signal", "signal"), &Object::_has_user_signal);
	ClassDB::bind_method(D_METHOD("remove_user_signal", "signal"), &Object::_remove_user_signal);

	{
		MethodInfo mi("emit_signal", PropertyInfo(Variant::STRING_NAME, "signal"));
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "emit_signal", &Object::_emit_signal, mi, Vector<Variant>(), false);
	}
	{
		MethodInfo mi("call", PropertyInfo(Variant::STRING_NAME, "method"));
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "call", &Object::_call_bind, mi, Vector<Variant>(), true);
	}
	{
		MethodInfo mi("call_deferred", PropertyInfo(Variant::STRING_NAME, "method"));
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "call_deferred", &Object::_call_deferred_bind, mi, Vector<Variant>(), true);
	}

	ClassDB::bind_method(D_METHOD("set_deferred", "property", "value"), &Object::_set_deferred);
	ClassDB::bind_method(D_METHOD("callv", "method", "arg_array"), &Object::callv);
	ClassDB::bind_method(D_METHOD("has_method", "method"), &Object::has_method);
	ClassDB::bind_method(D_METHOD("get_method_argument_count", "method"), &Object::_get_method_argument_count_bind);
	ClassDB::bind_method(D_METHOD("has_signal", "signal"), &Object::has_signal);
	ClassDB::bind_method(D_METHOD("get_signal_list"), &Object::_get_signal_list_bind);
	ClassDB::bind_method(D_METHOD("get_signal_connection_list", "signal"), &Object::_get_signal_connection_list);
	ClassDB::bind_method(D_METHOD("get_incoming_connections"), &Object::_get_incoming_connections);

	ClassDB::bind_method(D_METHOD("connect", "signal", "callable", "flags"), &Object::connect, DEFVAL(0));
	ClassDB::bind_method(D_METHOD("disconnect", "signal", "callable"), &Object::disconnect);
	ClassDB::bind_method(D_METHOD("is_connected", "signal", "callable"), &Object::is_connected);
	ClassDB::bind_method(D_METHOD("has_connections", "signal"), &Object::has_connections);

	ClassDB::bind_method(D_METHOD("set_block_signals", "enable"), &Object::set_block_signals);
	ClassDB::bind_method(D_METHOD("is_blocking_signals"), &Object::is_blocking_signals);
	ClassDB::bind_method(D_METHOD("notify_property_list_changed"), &Object::notify_property_list_changed);

	ClassDB::bind_method(D_METHOD("set_message_translation", "enable"), &Object::set_message_translation);
	ClassDB::bind_method(D_METHOD("can_translate_messages"), &Object::can_translate_messages);
	ClassDB::bind_method(D_METHOD("tr", "message", "context"), &Object::tr, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("tr_n", "message", "plural_message", "n", "context"), &Object::tr_n, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("get_translation_domain"), &Object::get_translation_domain);
	ClassDB::bind_method(D_METHOD("set_translation_domain", "domain"), &Object::set_translation_domain);

	ClassDB::bind_method(D_METHOD("is_queued_for_deletion"), &Object::is_queued_for_deletion);
	ClassDB::bind_method(D_METHOD("cancel_free"), &Object::cancel_free);

	ClassDB::add_virtual_method(object, MethodInfo("free"), false);

	ClassDB::add_signal(object, MethodInfo("script_changed"));
	ClassDB::add_signal(object, MethodInfo("property_list_changed"));

	ClassDB::add_virtual_method(object, MethodInfo("_init"), true, Vector<String>(), true);
	{
		MethodInfo mi("_to_string");
		mi.return_info.type = Variant::STRING;
		ClassDB::add_virtual_method(object, mi, true, Vector<String>(), true);
	}
	{
		MethodInfo mi("_notification", PropertyInfo(Variant::INT, "what"));
		mi.args_metadata.push_back(3);
		ClassDB::add_virtual_method(object, mi, true, Vector<String>(), true);
	}
	{
		MethodInfo mi("_set", PropertyInfo(Variant::STRING_NAME, "property"), PropertyInfo(Variant::NIL, "value", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT));
		mi.return_info.type = Variant::BOOL;
		ClassDB::add_virtual_method(object, mi, true, Vector<String>(), true);
	}

	ClassDB::bind_integer_constant(object, StringName(), "NOTIFICATION_POSTINITIALIZE", NOTIFICATION_POSTINITIALIZE);
	ClassDB::bind_integer_constant(object, StringName(), "NOTIFICATION_PREDELETE", NOTIFICATION_PREDELETE);
	ClassDB::bind_integer_constant(object, StringName(), "NOTIFICATION_EXTENSION_RELOADED", NOTIFICATION_EXTENSION_RELOADED);

	// The qualified enum name "Object::ConnectFlags", in its registry form.
	const StringName connect_flags("Object.ConnectFlags");
	ClassDB::bind_integer_constant(object, connect_flags, "CONNECT_DEFERRED", CONNECT_DEFERRED);
	ClassDB::bind_integer_constant(object, connect_flags, "CONNECT_PERSIST", CONNECT_PERSIST);
	ClassDB::bind_integer_constant(object, connect_flags, "CONNECT_ONE_SHOT", CONNECT_ONE_SHOT);
	ClassDB::bind_integer_constant(object, connect_flags, "CONNECT_REFERENCE_COUNTED", CONNECT_REFERENCE_COUNTED);
	ClassDB::bind_integer_constant(object, connect_flags, "CONNECT_APPEND_SOURCE_OBJECT", CONNECT_APPEND_SOURCE_OBJECT);
}
