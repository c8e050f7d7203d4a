#include "core/core_bind.h"

#include "core/os/thread_safe.h"

namespace CoreBind {

////// Thread //////

// Keeps the script object alive from start until the new thread holds its own reference.
struct ThreadStartRecord {
	Ref<Thread> thread;
};

void Thread::_start_func(void *p_userdata) {
	ThreadStartRecord *record = static_cast<ThreadStartRecord *>(p_userdata);
	Ref<Thread> t = record->thread;
	record->thread = Ref<Thread>();
	memdelete(record);

	if (!t->target.is_valid()) {
		t->running.store(false);
		ERR_FAIL_MSG(vformat("Could not call function '%s' on previously freed instance to start thread %s.", t->target.get_method(), t->get_id()));
	}

	// Reading the callable's name may touch its object, which is only allowed from a
	// thread marked safe for nodes.
	::set_current_thread_safe_for_nodes(true);
	String func_name = t->target.is_custom() ? String(t->target) : String(t->target.get_method());
	::set_current_thread_safe_for_nodes(false);

	::Thread::set_name(func_name);

	// While the call runs this thread holds no reference: the script's references
	// alone decide how long the object lives.
	const ObjectID th_instance_id = t->get_instance_id();
	const Callable target_callable = t->target;
	const String id = t->get_id();
	t = Ref<Thread>();

	Callable::CallError ce;
	Variant ret;
	target_callable.callp(nullptr, 0, ret, ce);

	Thread *th = Object::cast_to<Thread>(ObjectDB::get_instance(th_instance_id));
	const bool held = th != nullptr && th->reference();
	if (held) {
		th->ret = ret;
		th->running.store(false);
	}

	if (ce.error != Callable::CallError::CALL_OK) {
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.", vformat("Could not call function '%s' to start thread %s: %s.", func_name, id, Variant::get_callable_error_text(target_callable, nullptr, 0, ce)));
	}

	if (held && th->unreference()) {
		memdelete(th);
	}
}

Error Thread::start(const Callable &p_callable, Priority p_priority) {
	ERR_FAIL_COND_V_MSG(is_started(), ERR_ALREADY_IN_USE, "Thread already started.");
	ERR_FAIL_COND_V(!p_callable.is_valid(), ERR_INVALID_PARAMETER);
	ERR_FAIL_INDEX_V(p_priority, PRIORITY_MAX, ERR_INVALID_PARAMETER);

	ret = Variant();
	target = p_callable;
	running.store(true);

	ThreadStartRecord *record = memnew(ThreadStartRecord);
	record->thread = Ref<Thread>(this);

	::Thread::Settings settings;
	settings.priority = ::Thread::Priority(p_priority);
	if (thread.start(_start_func, record, settings) == ::Thread::UNASSIGNED_ID) {
		// No thread was made (the core thread has reported why): undo, so the object
		// is not left looking started with nobody to clear it.
		memdelete(record);
		running.store(false);
		target = Callable();
		return ERR_CANT_CREATE;
	}
	return OK;
}

String Thread::get_id() const {
	return String::num_uint64(thread.get_id());
}

bool Thread::is_started() const {
	return thread.is_started();
}

bool Thread::is_alive() const {
	return running.load();
}

Variant Thread::wait_to_finish() {
	ERR_FAIL_COND_V_MSG(!is_started(), Variant(), "Thread must have been started to wait for its completion.");
	thread.wait_to_finish();
	Variant r = ret;
	target = Callable();
	return r;
}

void Thread::set_thread_safety_checks_enabled(bool p_enabled) {
	ERR_FAIL_COND_MSG(::Thread::is_main_thread(), "This call is forbidden on the main thread.");
	::set_current_thread_safe_for_nodes(!p_enabled);
}

void Thread::_bind_methods() {
	ClassDB::bind_method(D_METHOD("start", "callable", "priority"), &Thread::start, DEFVAL(PRIORITY_NORMAL));
	ClassDB::bind_method(D_METHOD("get_id"), &Thread::get_id);
	ClassDB::bind_method(D_METHOD("is_started"), &Thread::is_started);
	ClassDB::bind_method(D_METHOD("is_alive"), &Thread::is_alive);
	ClassDB::bind_method(D_METHOD("wait_to_finish"), &Thread::wait_to_finish);
	ClassDB::bind_static_method("Thread", D_METHOD("set_thread_safety_checks_enabled", "enabled"), &Thread::set_thread_safety_checks_enabled);

	const StringName cls = get_class_static();
	const StringName priority = "Priority";
	ClassDB::bind_integer_constant(cls, priority, "PRIORITY_LOW", PRIORITY_LOW);
	ClassDB::bind_integer_constant(cls, priority, "PRIORITY_NORMAL", PRIORITY_NORMAL);
	ClassDB::bind_integer_constant(cls, priority, "PRIORITY_HIGH", PRIORITY_HIGH);
}

////// Mutex //////

void Mutex::lock() {
	mutex.lock();
}

bool Mutex::try_lock() {
	return mutex.try_lock();
}

void Mutex::unlock() {
	mutex.unlock();
}

void Mutex::_bind_methods() {
	ClassDB::bind_method(D_METHOD("lock"), &Mutex::lock);
	ClassDB::bind_method(D_METHOD("try_lock"), &Mutex::try_lock);
	ClassDB::bind_method(D_METHOD("unlock"), &Mutex::unlock);
}

////// Semaphore //////

void Semaphore::wait() {
	semaphore.wait();
}

bool Semaphore::try_wait() {
	return semaphore.try_wait();
}

void Semaphore::post(int p_count) {
	ERR_FAIL_COND(p_count <= 0);
	semaphore.post(uint32_t(p_count));
}

void Semaphore::_post_bind_compat_no_count() {
	post(1);
}

void Semaphore::_bind_methods() {
	ClassDB::bind_method(D_METHOD("wait"), &Semaphore::wait);
	ClassDB::bind_method(D_METHOD("try_wait"), &Semaphore::try_wait);
	ClassDB::bind_method(D_METHOD("post", "count"), &Semaphore::post, DEFVAL(1));
}

void Semaphore::_bind_legacy_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("post"), &Semaphore::_post_bind_compat_no_count);
}

} // namespace CoreBind
