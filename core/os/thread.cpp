#include "core/os/thread.h"

#include "core/error/error_macros.h"
#include "core/object/script_language.h"
#include "core/os/thread_safe.h"

#include <system_error>

// Set to 1 during static initialisation so the first identifier handed out is 2.
std::atomic<Thread::ID> Thread::id_counter(Thread::MAIN_ID);
thread_local Thread::ID Thread::caller_id = Thread::UNASSIGNED_ID;
thread_local bool Thread::caller_id_assigned = false;

Thread::PlatformFunctions Thread::platform_functions;

static thread_local bool current_thread_safe_for_nodes = false;

bool is_current_thread_safe_for_nodes() {
	return current_thread_safe_for_nodes;
}

void set_current_thread_safe_for_nodes(bool p_safe) {
	current_thread_safe_for_nodes = p_safe;
}

void Thread::_set_platform_functions(const PlatformFunctions &p_functions) {
	platform_functions = p_functions;
}

void Thread::callback(ID p_caller_id, const Settings &p_settings, Callback p_callback, void *p_userdata) {
	caller_id_assigned = true;
	caller_id = p_caller_id;

	if (platform_functions.set_priority) {
		platform_functions.set_priority(p_settings.priority);
	}
	if (platform_functions.init) {
		platform_functions.init();
	}

	ScriptLanguageRegistry::thread_enter();

	if (platform_functions.wrapper) {
		platform_functions.wrapper(p_callback, p_userdata);
	} else {
		p_callback(p_userdata);
	}

	ScriptLanguageRegistry::thread_exit();

	if (platform_functions.term) {
		platform_functions.term();
	}
}

void Thread::adopt_main_thread() {
	caller_id_assigned = true;
	caller_id = MAIN_ID;
}

void Thread::drop_main_thread() {
	caller_id_assigned = true;
	caller_id = _new_id();
}

Error Thread::set_name(const String &p_name) {
	if (platform_functions.set_name) {
		return platform_functions.set_name(p_name);
	}
	return ERR_UNAVAILABLE;
}

Thread::ID Thread::start(Callback p_callback, void *p_user, const Settings &p_settings) {
	ERR_FAIL_COND_V_MSG(id != UNASSIGNED_ID, UNASSIGNED_ID, "A Thread object has been re-started without wait_to_finish() having been called on it.");
	ERR_FAIL_NULL_V(p_callback, UNASSIGNED_ID);

	const ID new_id = _new_id();
	// Stored before the native thread exists: the new thread may read it at once.
	id = new_id;
	try {
		thread = std::thread(&Thread::callback, new_id, p_settings, p_callback, p_user);
	} catch (const std::system_error &) {
		id = UNASSIGNED_ID;
		// Reported instead of stopping the process: the caller sees 0 and can go on.
		ERR_FAIL_V_MSG(UNASSIGNED_ID, "The operating system refused to create a thread.");
	}
	return new_id;
}

void Thread::wait_to_finish() {
	ERR_FAIL_COND_MSG(id == UNASSIGNED_ID, "Attempt of waiting to finish on a thread that was never started.");
	ERR_FAIL_COND_MSG(id == get_caller_id(), "Threads can't wait to finish on themselves, another thread must wait.");
	thread.join();
	thread = std::thread();
	id = UNASSIGNED_ID;
}

Thread::~Thread() {
	if (thread.joinable()) {
		// Started and never waited for: it keeps running on its own.
		thread.detach();
	}
}
