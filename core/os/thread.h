#pragma once

#include "core/error/error_list.h"
#include "core/typedefs.h"

#include <atomic>
#include <thread>

class String;

// One operating-system thread with an engine-wide identifier. Every thread that
// asks gets an identifier, so code anywhere can tell where it runs and whether
// that is the main thread.
class Thread {
public:
	typedef void (*Callback)(void *p_userdata);

	typedef uint64_t ID;

	enum : ID {
		UNASSIGNED_ID = 0,
		MAIN_ID = 1,
	};

	enum Priority {
		PRIORITY_LOW,
		PRIORITY_NORMAL,
		PRIORITY_HIGH,
	};

	struct Settings {
		Priority priority;
		Settings() :
				priority(PRIORITY_NORMAL) {}
	};

	// Installed once by the platform layer at start-up; any entry may be null.
	struct PlatformFunctions {
		Error (*set_name)(const String &) = nullptr;
		void (*set_priority)(Thread::Priority) = nullptr;
		void (*init)() = nullptr;
		void (*wrapper)(Thread::Callback, void *) = nullptr;
		void (*term)() = nullptr;
	};

private:
	friend class Main;

	ID id = UNASSIGNED_ID;
	std::thread thread;

	static std::atomic<ID> id_counter;
	static thread_local ID caller_id;
	static thread_local bool caller_id_assigned;

	static PlatformFunctions platform_functions;

	static void callback(ID p_caller_id, const Settings &p_settings, Callback p_callback, void *p_userdata);

	static ID _new_id() { return ++id_counter; }

public:
	static void _set_platform_functions(const PlatformFunctions &p_functions);

	_FORCE_INLINE_ ID get_id() const { return id; }
	_FORCE_INLINE_ bool is_started() const { return id != UNASSIGNED_ID; }

	// The calling thread's identifier, handed out on first use.
	_FORCE_INLINE_ static ID get_caller_id() {
		if (unlikely(!caller_id_assigned)) {
			caller_id_assigned = true;
			caller_id = _new_id();
		}
		return caller_id;
	}
	_FORCE_INLINE_ static ID main_thread_id() { return MAIN_ID; }
	_FORCE_INLINE_ static ID get_main_id() { return MAIN_ID; }
	_FORCE_INLINE_ static bool is_main_thread() { return get_caller_id() == MAIN_ID; }

	// Start-up makes the thread that runs the engine the main thread.
	static void adopt_main_thread();
	// The calling thread stops being the main thread and gets a fresh identifier.
	static void drop_main_thread();

	static Error set_name(const String &p_name);

	ID start(Callback p_callback, void *p_user, const Settings &p_settings = Settings());
	void wait_to_finish();

	Thread() = default;
	Thread(const Thread &) = delete;
	Thread &operator=(const Thread &) = delete;
	~Thread();
};
