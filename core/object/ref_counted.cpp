#include "core/extension/object_zvextension.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/object/script_instance.h"

RefCounted::RefCounted() :
		Object(true) {
}

bool RefCounted::init_ref() {
	if (!reference()) {
		return false;
	}
	// The constructor's own reference goes to the first holder.
	int32_t expected = 1;
	if (init_count.load(std::memory_order_acquire) == 1 && init_count.compare_exchange_strong(expected, 0, std::memory_order_acq_rel)) {
		unreference();
	}
	return true;
}

bool RefCounted::reference() {
	int32_t count = ref_count.load(std::memory_order_acquire);
	while (true) {
		if (count == 0) {
			return false; // Being deleted: never revive.
		}
		if (ref_count.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
			break;
		}
	}
	const int32_t new_count = count + 1;

	if (new_count <= 2) {
		if (get_script_instance()) {
			get_script_instance()->refcount_incremented();
		}
		if (extension_class && extension_class->reference) {
			extension_class->reference(extension_instance_data);
		}
		{
			MutexLock lock(binding_lock);
			for (uint32_t i = 0; i < binding_count; i++) {
				if (_instance_bindings[i].reference_callback) {
					_instance_bindings[i].reference_callback(_instance_bindings[i].token, _instance_bindings[i].binding, true);
				}
			}
		}
	}
	return true;
}

bool RefCounted::unreference() {
	const int32_t new_count = ref_count.fetch_sub(1, std::memory_order_acq_rel) - 1;
	bool die = new_count == 0;

	if (new_count <= 1) {
		if (get_script_instance()) {
			die = get_script_instance()->refcount_decremented() && die;
		}
		if (extension_class && extension_class->unreference) {
			extension_class->unreference(extension_instance_data);
		}
		{
			MutexLock lock(binding_lock);
			for (uint32_t i = 0; i < binding_count; i++) {
				if (_instance_bindings[i].reference_callback) {
					if (!_instance_bindings[i].reference_callback(_instance_bindings[i].token, _instance_bindings[i].binding, false)) {
						die = false;
					}
				}
			}
		}
	}
	return die;
}

int RefCounted::get_reference_count() const {
	return ref_count.load(std::memory_order_acquire);
}

void RefCounted::_bind_methods() {
	ClassDB::bind_method(D_METHOD("init_ref"), &RefCounted::init_ref);
	ClassDB::bind_method(D_METHOD("reference"), &RefCounted::reference);
	ClassDB::bind_method(D_METHOD("unreference"), &RefCounted::unreference);
	ClassDB::bind_method(D_METHOD("get_reference_count"), &RefCounted::get_reference_count);
}

Variant WeakRef::get_ref() const {
	if (target_id.is_null()) {
		return Variant();
	}
	const uint64_t id = uint64_t(target_id);
	const uint32_t slot = id & ObjectDB::SLOT_MASK;
	const uint32_t slot_max = ObjectDB::slot_max;
	ERR_FAIL_COND_V(slot >= slot_max, Variant());
	const uint64_t validator = (id >> ObjectDB::SLOT_BITS) & ObjectDB::VALIDATOR_MASK;

	// The reference is taken under the database lock, so the object cannot be
	// released between the lookup and the reference.
	Ref<RefCounted> held;
	Object *plain = nullptr;
	ObjectDB::slot_lock.lock();
	if (slot < ObjectDB::slot_max && ObjectDB::object_slots[slot].validator == validator) {
		Object *obj = ObjectDB::object_slots[slot].object;
		if (ObjectDB::object_slots[slot].is_ref_counted) {
			held = static_cast<RefCounted *>(obj);
		} else {
			plain = obj;
		}
	} else {
		ObjectDB::slot_lock.unlock();
		return Variant();
	}
	ObjectDB::slot_lock.unlock();

	if (plain) {
		return Variant(plain);
	}
	// A dying object gives an object value holding null.
	return Variant(held.ptr());
}

void WeakRef::set_obj(Object *p_object) {
	target_id = p_object ? p_object->get_instance_id() : ObjectID();
}

void WeakRef::set_ref(const Ref<RefCounted> &p_ref) {
	target_id = p_ref.is_valid() ? p_ref->get_instance_id() : ObjectID();
}

void WeakRef::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_ref"), &WeakRef::get_ref);
}
