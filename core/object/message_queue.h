#pragma once

// Deferred work: method calls through a Callable, property sets and notifications,
// written in place into 4096-byte pages and run in push order when the owner flushes.
// MessageQueue is the engine's main queue; a thread may install a queue of its own as
// its override, and its deferred work then goes there.

#include "core/object/object_id.h"
#include "core/os/mutex.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"
#include "core/variant/callable.h"

class Object;

class CallQueue {
	friend class MessageQueue;

public:
	enum {
		PAGE_SIZE_BYTES = 4096
	};

	struct Page {
		alignas(8) uint8_t data[PAGE_SIZE_BYTES];
	};

	// Thread-safe: several queues may share one.
	typedef PagedAllocator<Page, true> Allocator;

private:
	enum {
		TYPE_CALL,
		TYPE_NOTIFICATION,
		TYPE_SET,
		TYPE_END, // End marker: types at or above it are dropped.
		FLAG_NULL_IS_OK = 1 << 13,
		FLAG_SHOW_ERROR = 1 << 14,
		FLAG_MASK = FLAG_NULL_IS_OK - 1,
	};

	// Followed directly in the page by `args` Variants (none for a notification).
	struct Message {
		Callable callable;
		uint16_t type;
		// Argument count of a call (1 for a set); the number of a notification. Wider
		// than the count needs, so that every non-negative int notification fits.
		int32_t args;
	};

	static_assert(sizeof(Message) == 24, "A message header takes as much room as a Variant.");

	mutable Mutex mutex;

	Allocator *allocator = nullptr;
	bool allocator_is_custom = false;

	LocalVector<Page *> pages;
	LocalVector<uint32_t> page_bytes;
	uint32_t max_pages = 0;
	uint32_t pages_used = 0;
	bool flushing = false;
	String error_text;

	_FORCE_INLINE_ bool _is_own_thread_queue() const;
	_FORCE_INLINE_ void _lock() const;
	_FORCE_INLINE_ void _unlock() const;

	void _add_page();
	// Takes the first page on first use, then a fresh page when the message does not fit
	// the last one. False when the queue is at its page limit.
	bool _ensure_room(uint32_t p_room_needed);
	Message *_write_header(uint32_t p_room_needed);

	void _call_function(const Callable &p_callable, const Variant *p_args, int p_argcount, bool p_show_error);
	void _statistics_locked();

public:
	Error push_callp(ObjectID p_id, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false);
	Error push_callp(Object *p_object, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false);
	Error push_callablep(const Callable &p_callable, const Variant **p_args, int p_argcount, bool p_show_error = false);
	Error push_set(ObjectID p_id, const StringName &p_prop, const Variant &p_value);
	Error push_set(Object *p_object, const StringName &p_prop, const Variant &p_value);
	Error push_notification(ObjectID p_id, int p_notification);
	Error push_notification(Object *p_object, int p_notification);

	template <typename... VarArgs>
	Error push_call(ObjectID p_id, const StringName &p_method, VarArgs... p_args);
	template <typename... VarArgs>
	Error push_call(Object *p_object, const StringName &p_method, VarArgs... p_args);
	template <typename... VarArgs>
	Error push_callable(const Callable &p_callable, VarArgs... p_args);

	Error flush();
	void clear();
	void statistics();

	bool has_messages() const;
	bool is_flushing() const;
	int get_max_buffer_usage() const;

	CallQueue(Allocator *p_custom_allocator = nullptr, uint32_t p_max_pages = 8192, const String &p_error_text = String());
	virtual ~CallQueue();

	CallQueue(const CallQueue &) = delete;
	CallQueue &operator=(const CallQueue &) = delete;
};

class MessageQueue : public CallQueue {
	static CallQueue *main_singleton;
	static thread_local CallQueue *thread_singleton;
	friend class CallQueue;

public:
	// The calling thread's override queue when it has one, else the main queue.
	_FORCE_INLINE_ static CallQueue *get_singleton() { return thread_singleton ? thread_singleton : main_singleton; }
	_FORCE_INLINE_ static CallQueue *get_main_singleton() { return main_singleton; }

	static void set_thread_singleton_override(CallQueue *p_thread_singleton);

	MessageQueue();
	~MessageQueue();
};

// The variadic push forms need the complete Variant; the dependent parameter V defers
// that need to the point of use, where variant.h is included.
template <typename V, typename F, typename... VarArgs>
Error _call_queue_push_args(const F &p_push, VarArgs... p_args) {
	V args[sizeof...(p_args) + 1] = { p_args..., V() }; // +1 keeps the array non-empty.
	const V *argptrs[sizeof...(p_args) + 1];
	for (uint32_t i = 0; i < sizeof...(p_args); i++) {
		argptrs[i] = &args[i];
	}
	return p_push(sizeof...(p_args) == 0 ? nullptr : argptrs, int(sizeof...(p_args)));
}

template <typename... VarArgs>
Error CallQueue::push_call(ObjectID p_id, const StringName &p_method, VarArgs... p_args) {
	return _call_queue_push_args<Variant>([&](const Variant **p_argptrs, int p_argcount) { return push_callp(p_id, p_method, p_argptrs, p_argcount); }, p_args...);
}

template <typename... VarArgs>
Error CallQueue::push_call(Object *p_object, const StringName &p_method, VarArgs... p_args) {
	return _call_queue_push_args<Variant>([&](const Variant **p_argptrs, int p_argcount) { return push_callp(p_object, p_method, p_argptrs, p_argcount); }, p_args...);
}

template <typename... VarArgs>
Error CallQueue::push_callable(const Callable &p_callable, VarArgs... p_args) {
	return _call_queue_push_args<Variant>([&](const Variant **p_argptrs, int p_argcount) { return push_callablep(p_callable, p_argptrs, p_argcount); }, p_args...);
}
