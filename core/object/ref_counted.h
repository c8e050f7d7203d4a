#pragma once

// Objects that free themselves when the last reference goes, the holder of one
// reference, and a weak reference that names an object without keeping it alive.

#include "core/object/object.h"
#include "core/templates/safe_refcount.h"

#include <atomic>

class RefCounted : public Object {
	ZVCLASS(RefCounted, Object);

	std::atomic<int32_t> ref_count = 1;
	std::atomic<int32_t> init_count = 1;

protected:
	static void _bind_methods();

public:
	_FORCE_INLINE_ bool is_referenced() const { return init_count.load(std::memory_order_acquire) != 1; }
	bool init_ref();
	bool reference(); // Returns false if the object is being deleted.
	bool unreference(); // Returns true when the caller must delete the object now.
	int get_reference_count() const;

	RefCounted();
	~RefCounted() {}
};

template <typename T>
class Ref {
	T *reference = nullptr;

	_FORCE_INLINE_ void ref(const Ref &p_from) {
		ref_pointer<false>(p_from.reference);
	}

	template <bool Init>
	_FORCE_INLINE_ void ref_pointer(T *p_refcounted) {
		if (p_refcounted == reference) {
			return;
		}
		// Take the new reference before dropping the old one: the old object may own the new.
		T *previous = reference;
		reference = p_refcounted;
		if (reference) {
			const bool ok = Init ? reference->init_ref() : reference->reference();
			if (!ok) {
				reference = nullptr;
			}
		}
		release(previous);
	}

	static void release(T *p_ref) {
		if (p_ref && p_ref->unreference()) {
			memdelete(p_ref);
		}
	}

public:
	static _FORCE_INLINE_ String get_class_static() { return T::get_class_static(); }

	_FORCE_INLINE_ bool operator==(const T *p_ptr) const { return reference == p_ptr; }
	_FORCE_INLINE_ bool operator!=(const T *p_ptr) const { return reference != p_ptr; }
	_FORCE_INLINE_ bool operator<(const Ref<T> &p_r) const { return reference < p_r.reference; }
	_FORCE_INLINE_ bool operator==(const Ref<T> &p_r) const { return reference == p_r.reference; }
	_FORCE_INLINE_ bool operator!=(const Ref<T> &p_r) const { return reference != p_r.reference; }

	_FORCE_INLINE_ T *operator*() const { return reference; }
	_FORCE_INLINE_ T *operator->() const { return reference; }
	_FORCE_INLINE_ T *ptr() const { return reference; }

	operator Variant() const { return Variant(reference); }

	void operator=(const Ref &p_from) {
		ref(p_from);
	}

	void operator=(Ref &&p_from) {
		if (reference == p_from.reference) {
			return;
		}
		unref();
		reference = p_from.reference;
		p_from.reference = nullptr;
	}

	template <typename T_Other>
	void operator=(const Ref<T_Other> &p_from) {
		ref_pointer<false>(Object::cast_to<T>(p_from.ptr()));
	}

	void operator=(T *p_from) {
		ref_pointer<true>(p_from);
	}

	void operator=(const Variant &p_variant) {
		Object *object = p_variant.get_validated_object();
		ref_pointer<false>(Object::cast_to<T>(object));
	}

	template <typename T_Other>
	void reference_ptr(T_Other *p_ptr) {
		ref_pointer<true>(Object::cast_to<T>(p_ptr));
	}

	Ref(const Ref &p_from) {
		this->operator=(p_from);
	}

	Ref(Ref &&p_from) {
		reference = p_from.reference;
		p_from.reference = nullptr;
	}

	template <typename T_Other>
	Ref(const Ref<T_Other> &p_from) {
		this->operator=(p_from);
	}

	Ref(T *p_from) {
		this->operator=(p_from);
	}

	Ref(const Variant &p_from) {
		this->operator=(p_from);
	}

	inline bool is_valid() const { return reference != nullptr; }
	inline bool is_null() const { return reference == nullptr; }

	void unref() {
		T *previous = reference;
		reference = nullptr;
		release(previous);
	}

	template <typename... VarArgs>
	void instantiate(VarArgs... p_params) {
		ref(Ref(memnew(T(p_params...))));
	}

	uint32_t hash() const { return DefaultHasher::hash(reference); }

	Ref() {}

	~Ref() {
		unref();
	}
};

class WeakRef : public RefCounted {
	ZVCLASS(WeakRef, RefCounted);

	ObjectID target_id;

protected:
	static void _bind_methods();

public:
	Variant get_ref() const;
	void set_obj(Object *p_object);
	void set_ref(const Ref<RefCounted> &p_ref);

	WeakRef() {}
};

// Users of reference-counted classes register and bind them; the registry comes along.
#include "core/object/class_db.h"
