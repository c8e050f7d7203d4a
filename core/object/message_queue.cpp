#include "core/object/message_queue.h"

#include "core/object/object.h"
#include "core/string/print_string.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant.h"

#include <new>

CallQueue *MessageQueue::main_singleton = nullptr;
thread_local CallQueue *MessageQueue::thread_singleton = nullptr;

// A thread's own override queue is used only by that thread: no lock is needed.
bool CallQueue::_is_own_thread_queue() const {
	return MessageQueue::thread_singleton == this;
}

void CallQueue::_lock() const {
	if (!_is_own_thread_queue()) {
		mutex.lock();
	}
}

void CallQueue::_unlock() const {
	if (!_is_own_thread_queue()) {
		mutex.unlock();
	}
}

void CallQueue::_add_page() {
	if (pages_used == pages.size()) {
		Page *page = allocator->alloc();
		memset(page->data, 0, sizeof(page->data));
		pages.push_back(page);
		page_bytes.push_back(0);
	}
	page_bytes[pages_used] = 0;
	pages_used++;
}

bool CallQueue::_ensure_room(uint32_t p_room_needed) {
	if (pages.is_empty()) {
		_add_page();
	}
	if (page_bytes[pages_used - 1] + p_room_needed > uint32_t(PAGE_SIZE_BYTES)) {
		if (pages_used >= max_pages) {
			return false;
		}
		_add_page();
	}
	return true;
}

CallQueue::Message *CallQueue::_write_header(uint32_t p_room_needed) {
	const uint32_t page = pages_used - 1;
	Message *msg = new (&pages[page]->data[page_bytes[page]]) Message;
	page_bytes[page] += p_room_needed;
	return msg;
}

Error CallQueue::push_callp(ObjectID p_id, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error) {
	return push_callablep(Callable(p_id, p_method), p_args, p_argcount, p_show_error);
}

Error CallQueue::push_callp(Object *p_object, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error) {
	ERR_FAIL_NULL_V(p_object, ERR_INVALID_PARAMETER);
	return push_callp(p_object->get_instance_id(), p_method, p_args, p_argcount, p_show_error);
}

Error CallQueue::push_callablep(const Callable &p_callable, const Variant **p_args, int p_argcount, bool p_show_error) {
	ERR_FAIL_COND_V(p_argcount < 0, ERR_INVALID_PARAMETER);
	const uint64_t room_needed = uint64_t(sizeof(Variant)) * uint64_t(p_argcount) + sizeof(Message);
	ERR_FAIL_COND_V_MSG(room_needed > uint32_t(PAGE_SIZE_BYTES), ERR_INVALID_PARAMETER, "Message is too large to fit on a page (" + String::num_int64(PAGE_SIZE_BYTES) + " bytes), consider passing less arguments.");

	// Asked before locking: a custom callable's validity may run code of its own.
	uint16_t type = TYPE_CALL;
	if (p_show_error) {
		type |= FLAG_SHOW_ERROR;
	}
	if (p_callable.get_object_id().is_null() && p_callable.is_valid()) {
		type |= FLAG_NULL_IS_OK;
	}

	_lock();
	if (!_ensure_room(uint32_t(room_needed))) {
		print_error("Failed method: " + String(p_callable) + ". Message queue out of memory. " + error_text);
		statistics();
		_unlock();
		return ERR_OUT_OF_MEMORY;
	}

	Message *msg = _write_header(uint32_t(room_needed));
	msg->callable = p_callable;
	msg->type = type;
	msg->args = p_argcount;
	Variant *slots = reinterpret_cast<Variant *>(msg + 1);
	for (int i = 0; i < p_argcount; i++) {
		new (&slots[i]) Variant(*p_args[i]);
	}
	_unlock();
	return OK;
}

Error CallQueue::push_set(ObjectID p_id, const StringName &p_prop, const Variant &p_value) {
	const uint32_t room_needed = sizeof(Message) + sizeof(Variant);

	_lock();
	if (!_ensure_room(room_needed)) {
		Object *target = ObjectDB::get_instance(p_id);
		const String class_name = target ? String(target->get_class_name()) : String();
		print_error("Failed set: " + class_name + ": " + String(p_prop) + " target ID: " + String::num_uint64(uint64_t(p_id)) + ". Message queue out of memory. " + error_text);
		statistics();
		_unlock();
		return ERR_OUT_OF_MEMORY;
	}

	Message *msg = _write_header(room_needed);
	msg->callable = Callable(p_id, p_prop);
	msg->type = TYPE_SET;
	msg->args = 1;
	new (reinterpret_cast<Variant *>(msg + 1)) Variant(p_value);
	_unlock();
	return OK;
}

Error CallQueue::push_set(Object *p_object, const StringName &p_prop, const Variant &p_value) {
	ERR_FAIL_NULL_V(p_object, ERR_INVALID_PARAMETER);
	return push_set(p_object->get_instance_id(), p_prop, p_value);
}

Error CallQueue::push_notification(ObjectID p_id, int p_notification) {
	ERR_FAIL_COND_V(p_notification < 0, ERR_INVALID_PARAMETER);
	const uint32_t room_needed = sizeof(Message);

	_lock();
	if (!_ensure_room(room_needed)) {
		print_error("Failed notification: " + String::num_int64(p_notification) + " target ID: " + String::num_uint64(uint64_t(p_id)) + ". Message queue out of memory. " + error_text);
		statistics();
		_unlock();
		return ERR_OUT_OF_MEMORY;
	}

	static const StaticStringName notification_name("notification");
	Message *msg = _write_header(room_needed);
	msg->callable = Callable(p_id, notification_name);
	msg->type = TYPE_NOTIFICATION;
	msg->args = p_notification;
	_unlock();
	return OK;
}

Error CallQueue::push_notification(Object *p_object, int p_notification) {
	ERR_FAIL_NULL_V(p_object, ERR_INVALID_PARAMETER);
	return push_notification(p_object->get_instance_id(), p_notification);
}

void CallQueue::_call_function(const Callable &p_callable, const Variant *p_args, int p_argcount, bool p_show_error) {
	const Variant **argptrs = nullptr;
	if (p_argcount) {
		argptrs = (const Variant **)alloca(sizeof(Variant *) * p_argcount);
		for (int i = 0; i < p_argcount; i++) {
			argptrs[i] = &p_args[i];
		}
	}

	Callable::CallError ce;
	Variant ret;
	p_callable.callp(argptrs, p_argcount, ret, ce);
	if (p_show_error && ce.error != Callable::CallError::CALL_OK) {
		ERR_PRINT("Error calling deferred method: " + Variant::get_callable_error_text(p_callable, argptrs, p_argcount, ce) + ".");
	}
}

Error CallQueue::flush() {
	_lock();

	if (pages.is_empty()) {
		// Never pushed to: nothing to run and no page to reset.
		_unlock();
		return OK;
	}
	if (flushing) {
		_unlock();
		return ERR_BUSY;
	}
	flushing = true;

	uint32_t page_index = 0;
	uint32_t offset = 0;

	// The page count and byte counts are re-read at every step: messages pushed by the
	// running ones, or by other threads meanwhile, run in this same flush.
	while (page_index < pages_used && offset < page_bytes[page_index]) {
		Message *msg = reinterpret_cast<Message *>(&pages[page_index]->data[offset]);
		const uint32_t type = msg->type & FLAG_MASK;
		const int argcount = type == TYPE_NOTIFICATION ? 0 : msg->args;
		offset += sizeof(Message) + sizeof(Variant) * argcount;

		Object *target = msg->callable.get_object();
		Variant *args = reinterpret_cast<Variant *>(msg + 1);

		// Unlocked while the message runs, so it (and other threads) can push.
		_unlock();

		switch (type) {
			case TYPE_CALL: {
				if (target || (msg->type & FLAG_NULL_IS_OK)) {
					_call_function(msg->callable, args, argcount, (msg->type & FLAG_SHOW_ERROR) != 0);
				}
			} break;
			case TYPE_NOTIFICATION: {
				if (target) {
					target->notification(msg->args);
				}
			} break;
			case TYPE_SET: {
				if (target) {
					target->set(msg->callable.get_method(), args[0]);
				}
			} break;
			default:
				break; // Unknown types and messages whose target is gone are dropped.
		}

		for (int i = 0; i < argcount; i++) {
			args[i].~Variant();
		}
		msg->~Message();

		_lock();
		if (offset == page_bytes[page_index]) {
			page_index++;
			offset = 0;
		}
	}

	page_bytes[0] = 0;
	pages_used = 1;
	flushing = false;
	_unlock();
	return OK;
}

void CallQueue::clear() {
	_lock();
	if (pages.is_empty()) {
		_unlock();
		return;
	}

	for (uint32_t page_index = 0; page_index < pages_used; page_index++) {
		uint32_t offset = 0;
		while (offset < page_bytes[page_index]) {
			Message *msg = reinterpret_cast<Message *>(&pages[page_index]->data[offset]);
			const int argcount = (msg->type & FLAG_MASK) == TYPE_NOTIFICATION ? 0 : msg->args;
			offset += sizeof(Message) + sizeof(Variant) * argcount;

			Variant *args = reinterpret_cast<Variant *>(msg + 1);
			for (int i = 0; i < argcount; i++) {
				args[i].~Variant();
			}
			msg->~Message();
		}
	}

	page_bytes[0] = 0;
	pages_used = 1;
	_unlock();
}

namespace {
struct StatisticsCallableHasher {
	static _FORCE_INLINE_ uint32_t hash(const Callable &p_callable) { return p_callable.hash(); }
};
} // namespace

void CallQueue::statistics() {
	_lock();

	HashMap<StringName, int> set_count;
	HashMap<int, int> notify_count;
	HashMap<Callable, int, StatisticsCallableHasher> call_count;
	int null_count = 0;

	for (uint32_t page_index = 0; page_index < pages_used; page_index++) {
		uint32_t offset = 0;
		while (offset < page_bytes[page_index]) {
			Message *msg = reinterpret_cast<Message *>(&pages[page_index]->data[offset]);
			const uint32_t type = msg->type & FLAG_MASK;
			const int argcount = type == TYPE_NOTIFICATION ? 0 : msg->args;
			offset += sizeof(Message) + sizeof(Variant) * argcount;

			Object *target = msg->callable.get_object();
			bool counted = false;
			switch (type) {
				case TYPE_SET: {
					if (target) {
						const StringName prop = msg->callable.get_method();
						if (!set_count.has(prop)) {
							set_count[prop] = 0;
						}
						set_count[prop]++;
						counted = true;
					}
				} break;
				case TYPE_CALL: {
					if (target || (msg->type & FLAG_NULL_IS_OK)) {
						if (!call_count.has(msg->callable)) {
							call_count[msg->callable] = 0;
						}
						call_count[msg->callable]++;
						counted = true;
					}
				} break;
				case TYPE_NOTIFICATION: {
					if (target) {
						if (!notify_count.has(msg->args)) {
							notify_count[msg->args] = 0;
						}
						notify_count[msg->args]++;
						counted = true;
					}
				} break;
				default:
					break;
			}
			if (!counted) {
				null_count++;
				print_line("Object was deleted while awaiting a callback.");
			}
		}
	}

	print_line("TOTAL PAGES: " + String::num_int64(pages_used) + " (" + String::num_int64(int64_t(pages_used) * PAGE_SIZE_BYTES) + " bytes).");
	print_line("NULL count: " + String::num_int64(null_count) + ".");
	for (const KeyValue<StringName, int> &E : set_count) {
		print_line("SET " + String(E.key) + ": " + String::num_int64(E.value) + ".");
	}
	for (const KeyValue<Callable, int> &E : call_count) {
		print_line("CALL " + String(E.key) + ": " + String::num_int64(E.value) + ".");
	}
	for (const KeyValue<int, int> &E : notify_count) {
		print_line("NOTIFY " + String::num_int64(E.key) + ": " + String::num_int64(E.value) + ".");
	}

	_unlock();
}

bool CallQueue::has_messages() const {
	_lock();
	bool ret;
	if (pages_used == 0) {
		ret = false;
	} else if (pages_used > 1) {
		ret = true;
	} else {
		ret = page_bytes[0] > 0;
	}
	_unlock();
	return ret;
}

bool CallQueue::is_flushing() const {
	_lock();
	const bool ret = flushing;
	_unlock();
	return ret;
}

int CallQueue::get_max_buffer_usage() const {
	_lock();
	const int ret = int(pages.size()) * PAGE_SIZE_BYTES;
	_unlock();
	return ret;
}

CallQueue::CallQueue(Allocator *p_custom_allocator, uint32_t p_max_pages, const String &p_error_text) {
	if (p_custom_allocator) {
		allocator = p_custom_allocator;
		allocator_is_custom = true;
	} else {
		allocator = memnew(Allocator(16)); // 16 pages per block.
		allocator_is_custom = false;
	}
	max_pages = p_max_pages;
	error_text = p_error_text;
}

CallQueue::~CallQueue() {
	clear();
	// Pages are kept for reuse until now.
	for (uint32_t i = 0; i < pages.size(); i++) {
		allocator->free(pages[i]);
	}
	pages.clear();
	page_bytes.clear();
	if (!allocator_is_custom) {
		memdelete(allocator);
	}
}

//////////////////////////////////////////////////////////////

void MessageQueue::set_thread_singleton_override(CallQueue *p_thread_singleton) {
	thread_singleton = p_thread_singleton;
}

// The setting "memory/limits/message_queue/max_size_mb" (default 32) sizes the main queue
// once project settings exist; until then the default applies.
static constexpr int MESSAGE_QUEUE_DEFAULT_MAX_SIZE_MB = 32;

MessageQueue::MessageQueue() :
		CallQueue(nullptr,
				MESSAGE_QUEUE_DEFAULT_MAX_SIZE_MB * 1024 * 1024 / PAGE_SIZE_BYTES,
				"Message queue out of memory. Try increasing 'memory/limits/message_queue/max_size_mb' in project settings.") {
	ERR_FAIL_COND_MSG(main_singleton != nullptr, "A MessageQueue singleton already exists.");
	main_singleton = this;
}

MessageQueue::~MessageQueue() {
	// A refused second queue must not take the real singleton with it.
	if (main_singleton == this) {
		main_singleton = nullptr;
	}
}
