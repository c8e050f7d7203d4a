#pragma once

// The engine debugger that serves a remote front end: it forwards prints and error
// reports (within per-second budgets), sends the messages of profilers and other
// subsystems, hands received commands to the message captures by name, runs queued
// script reloads, and holds a breaking script thread in the remote break loop.

#include "core/debugger/debugger_marshalls.h"
#include "core/debugger/engine_debugger.h"
#include "core/debugger/engine_profiler.h"
#include "core/debugger/remote_debugger_peer.h"
#include "core/error/error_macros.h"
#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"

class RemoteDebugger : public EngineDebugger {
public:
	enum MessageType {
		MESSAGE_TYPE_LOG,
		MESSAGE_TYPE_ERROR,
		MESSAGE_TYPE_LOG_RICH,
	};

	class PerformanceProfiler;

private:
	typedef DebuggerMarshalls::OutputError ErrorMessage;

	struct OutputString {
		String message;
		MessageType type;
	};

	struct Message {
		String message;
		Array data;
	};

	Ref<PerformanceProfiler> performance_profiler;

	Ref<RemoteDebuggerPeer> peer;

	List<OutputString> output_queue;
	List<ErrorMessage> error_queue;

	int dropped_messages = 0;
	int max_errors_per_second = 0;
	int max_chars_per_second = 0;
	int max_warnings_per_second = 0;
	int errors_dropped = 0;
	int warnings_dropped = 0;
	int chars_this_second = 0;
	int errors_this_second = 0;
	int warnings_this_second = 0;
	int last_reset_msec = 0;

	bool reload_all_scripts = false;
	Array scripts_to_reload;

	// Recursive: a capture run from a poll may send messages.
	Mutex lock;
	bool flushing = false;
	Thread::ID flushing_thread = Thread::UNASSIGNED_ID;

	HashMap<Thread::ID, List<Message>> thread_messages;

	PrintHandlerList print_handler;
	ErrorHandlerList error_handler;

	static void _on_print(void *p_this, const String &p_string, bool p_error, bool p_rich);
	static void _on_error(void *p_this, const char *p_func, const char *p_file, int p_line, const char *p_err, const char *p_descr, bool p_editor_notify, ErrorHandlerType p_type);

	ErrorMessage _make_overflow_error(const String &p_what, const String &p_descr);
	Error _put_message(const String &p_message, const Array &p_data);

	void _poll_messages();
	bool _has_message();
	Array _get_message();

	bool is_peer_connected() { return peer->is_peer_connected(); }

	void _send_stack_variables(List<String> &p_names, List<Variant> &p_vals, int p_type);

	Error _try_capture(const String &p_name, const Array &p_data, bool &r_captured);

	static Error _core_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured);
	static Error _profiler_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured);

	void _reload_scripts();

public:
	// Queued output and errors go out; the per-second budgets restart once a second has passed.
	void flush_output();

	void send_message(const String &p_message, const Array &p_args) override;
	void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type) override;

	void debug(bool p_can_continue = true, bool p_is_error_breakpoint = false) override;
	void poll_events(bool p_is_idle) override;

	explicit RemoteDebugger(Ref<RemoteDebuggerPeer> p_peer);
	~RemoteDebugger();
};

// Sends the values of every built-in and custom performance monitor once a second, and
// the custom monitor names whenever the monitor set changed.
class RemoteDebugger::PerformanceProfiler : public EngineProfiler {
	Object *performance = nullptr;
	int last_perf_time = 0;
	uint64_t last_monitor_modification_time = 0;

public:
	void toggle(bool /*p_enable*/, const Array & /*p_opts*/) override {}
	void add_frame(const Array & /*p_data*/) override {}
	void tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) override;

	explicit PerformanceProfiler(Object *p_performance) :
			performance(p_performance) {}
};
