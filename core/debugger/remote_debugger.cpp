#include "core/debugger/remote_debugger.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/debugger/script_debugger.h"
#include "core/input/input.h"
#include "core/io/resource_loader.h"
#include "core/math/expression.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/os/os.h"

static int _debugger_limit(const char *p_setting, int p_default) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings && settings->has_setting(p_setting)) {
		return settings->get_setting_with_override(p_setting);
	}
	return p_default;
}

static uint64_t _ticks_msec() {
	return OS::get_singleton() ? OS::get_singleton()->get_ticks_msec() : 0;
}

////// PerformanceProfiler //////

void RemoteDebugger::PerformanceProfiler::tick(double /*p_frame_time*/, double /*p_process_time*/, double /*p_physics_time*/, double /*p_physics_frame_time*/) {
	if (!performance) {
		return;
	}
	const uint64_t pt = _ticks_msec();
	if ((int64_t)pt - (int64_t)last_perf_time < 1000) {
		return;
	}
	last_perf_time = (int)pt;

	EngineDebugger *debugger = EngineDebugger::get_singleton();
	const Array custom_monitor_names = performance->call("get_custom_monitor_names");

	const uint64_t monitor_modification_time = performance->call("get_monitor_modification_time");
	if (monitor_modification_time > last_monitor_modification_time) {
		last_monitor_modification_time = monitor_modification_time;
		if (debugger) {
			debugger->send_message("performance:profile_names", custom_monitor_names);
		}
	}

	bool valid = false;
	Variant max_v = performance->get("MONITOR_MAX", &valid);
	if (!valid) {
		// The count is a class constant; objects do not always answer it as a property.
		max_v = ClassDB::get_integer_constant(performance->get_class_name(), "MONITOR_MAX", &valid);
	}
	const int max = MAX((int)max_v, 0);

	Array arr;
	arr.resize(max + custom_monitor_names.size());
	for (int i = 0; i < max; i++) {
		arr[i] = performance->call("get_monitor", i);
	}
	for (int i = 0; i < custom_monitor_names.size(); i++) {
		const Variant monitor_value = performance->call("get_custom_monitor", custom_monitor_names[i]);
		if (monitor_value.get_type() != Variant::INT && monitor_value.get_type() != Variant::FLOAT) {
			ERR_PRINT(vformat("Value of custom monitor '%s' is not a number.", String(custom_monitor_names[i])));
			arr[i + max] = Variant();
			continue;
		}
		arr[i + max] = monitor_value;
	}

	if (debugger) {
		debugger->send_message("performance:profile_frame", arr);
	}
}

////// RemoteDebugger //////

Error RemoteDebugger::_put_message(const String &p_message, const Array &p_data) {
	Array msg;
	msg.push_back(p_message);
	msg.push_back((int64_t)Thread::get_caller_id());
	msg.push_back(p_data);
	Error err = peer->put_message(msg);
	if (err != OK) {
		dropped_messages++;
	}
	return err;
}

void RemoteDebugger::_on_print(void *p_this, const String &p_string, bool p_error, bool p_rich) {
	RemoteDebugger *rd = static_cast<RemoteDebugger *>(p_this);
	MutexLock guard(rd->lock);
	if (rd->flushing && Thread::get_caller_id() == rd->flushing_thread) {
		// Printed by the flush itself: queueing it would feed the queue being drained.
		return;
	}

	const int allowed_chars = MIN(MAX(rd->max_chars_per_second - rd->chars_this_second, 0), p_string.length());
	if (allowed_chars == 0 && p_string.length() > 0) {
		return;
	}

	String s = p_string;
	if (allowed_chars < s.length()) {
		s = s.substr(0, allowed_chars);
	}
	rd->chars_this_second += allowed_chars;
	const bool overflowed = rd->chars_this_second >= rd->max_chars_per_second;

	if (rd->is_peer_connected()) {
		if (overflowed) {
			s += "[...]";
		}
		OutputString output_string;
		output_string.message = s;
		if (p_error) {
			output_string.type = MESSAGE_TYPE_ERROR;
		} else if (p_rich) {
			output_string.type = MESSAGE_TYPE_LOG_RICH;
		} else {
			output_string.type = MESSAGE_TYPE_LOG;
		}
		rd->output_queue.push_back(output_string);

		if (overflowed) {
			output_string.message = "[output overflow, print less text!]";
			output_string.type = MESSAGE_TYPE_ERROR;
			rd->output_queue.push_back(output_string);
		}
	}
}

void RemoteDebugger::_on_error(void *p_this, const char *p_func, const char *p_file, int p_line, const char *p_err, const char *p_descr, bool p_editor_notify, ErrorHandlerType p_type) {
	RemoteDebugger *rd = static_cast<RemoteDebugger *>(p_this);
	{
		MutexLock guard(rd->lock);
		if (rd->flushing && Thread::get_caller_id() == rd->flushing_thread) {
			return;
		}
	}

	Vector<ScriptLanguage::ScriptStackEntry> si;
	for (int i = 0; i < ScriptLanguageRegistry::get_language_count(); i++) {
		si = ScriptLanguageRegistry::get_language(i)->debug_get_current_stack_info();
		if (si.size()) {
			break;
		}
	}

	const String func = String::utf8(p_func ? p_func : "");
	const String file = String::utf8(p_file ? p_file : "");
	const String err = String::utf8(p_err ? p_err : "");
	const String descr = String::utf8(p_descr ? p_descr : "");
	if (ScriptDebugger *sd = EngineDebugger::get_script_debugger()) {
		sd->send_error(func, file, p_line, err, descr, p_editor_notify, p_type, si);
	} else {
		rd->send_error(func, file, p_line, err, descr, p_editor_notify, p_type);
	}
}

RemoteDebugger::ErrorMessage RemoteDebugger::_make_overflow_error(const String &p_what, const String &p_descr) {
	ErrorMessage oe;
	oe.error = p_what;
	oe.error_description = p_descr;
	oe.warning = false;
	const uint64_t time = _ticks_msec();
	oe.hours = time / 3600000;
	oe.minutes = (time / 60000) % 60;
	oe.seconds = (time / 1000) % 60;
	oe.milliseconds = time % 1000;
	return oe;
}

void RemoteDebugger::flush_output() {
	MutexLock guard(lock);
	flushing_thread = Thread::get_caller_id();
	flushing = true;
	if (!is_peer_connected()) {
		flushing = false;
		return;
	}

	if (dropped_messages > 0) {
		ErrorMessage err_msg = _make_overflow_error("TOO_MANY_MESSAGES", "Too many messages! " + String::num_int64(dropped_messages) + " messages were dropped. Profiling might misbheave, try raising 'network/limits/debugger/max_queued_messages' in project setting.");
		if (_put_message("error", err_msg.serialize()) == OK) {
			dropped_messages = 0;
		}
	}

	if (output_queue.size()) {
		// Runs of plain log lines travel as one text; errors and rich text keep their own entries.
		Vector<String> joined_log_strings;
		Vector<String> strings;
		Vector<int> types;
		for (const OutputString &output_string : output_queue) {
			if (output_string.type == MESSAGE_TYPE_ERROR || output_string.type == MESSAGE_TYPE_LOG_RICH) {
				if (!joined_log_strings.is_empty()) {
					strings.push_back(String("\n").join(joined_log_strings));
					types.push_back(MESSAGE_TYPE_LOG);
					joined_log_strings.clear();
				}
				strings.push_back(output_string.message);
				types.push_back(output_string.type);
			} else {
				joined_log_strings.push_back(output_string.message);
			}
		}
		if (!joined_log_strings.is_empty()) {
			strings.push_back(String("\n").join(joined_log_strings));
			types.push_back(MESSAGE_TYPE_LOG);
		}

		PackedStringArray texts;
		PackedInt32Array kinds;
		for (int i = 0; i < strings.size(); i++) {
			texts.push_back(strings[i]);
			kinds.push_back(types[i]);
		}
		Array arr;
		arr.push_back(texts);
		arr.push_back(kinds);
		_put_message("output", arr);
		output_queue.clear();
	}

	while (error_queue.size()) {
		_put_message("error", error_queue.front()->get().serialize());
		error_queue.pop_front();
	}

	// Budgets restart at the first flush more than a second after the last restart.
	const int64_t now = OS::get_singleton() ? int64_t(OS::get_singleton()->get_ticks_usec() / 1000) : 0;
	if (now - last_reset_msec > 1000) {
		last_reset_msec = (int)now;
		errors_dropped = 0;
		warnings_dropped = 0;
		chars_this_second = 0;
		errors_this_second = 0;
		warnings_this_second = 0;
	}

	flushing = false;
}

void RemoteDebugger::send_message(const String &p_message, const Array &p_args) {
	MutexLock guard(lock);
	if (is_peer_connected()) {
		_put_message(p_message, p_args);
	}
}

void RemoteDebugger::send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool /*p_editor_notify*/, ErrorHandlerType p_type) {
	ErrorMessage oe;
	oe.error = p_err;
	oe.error_description = p_descr;
	oe.source_file = p_file;
	oe.source_line = p_line;
	oe.source_function = p_func;
	oe.warning = p_type == ERR_HANDLER_WARNING;
	const uint64_t time = _ticks_msec();
	oe.hours = time / 3600000;
	oe.minutes = (time / 60000) % 60;
	oe.seconds = (time / 1000) % 60;
	oe.milliseconds = time % 1000;
	if (ScriptDebugger *sd = get_script_debugger()) {
		oe.callstack = sd->get_error_stack_info();
	}

	MutexLock guard(lock);
	if (flushing && Thread::get_caller_id() == flushing_thread) {
		return;
	}

	if (oe.warning) {
		warnings_this_second++;
	} else {
		errors_this_second++;
	}

	if (is_peer_connected()) {
		if (oe.warning) {
			if (warnings_this_second > max_warnings_per_second) {
				warnings_dropped++;
				if (warnings_dropped == 1) {
					// Only one notice per second, whatever the overflow.
					error_queue.push_back(_make_overflow_error("TOO_MANY_WARNINGS", "Too many warnings! Ignoring warnings for up to 1 second."));
				}
			} else {
				error_queue.push_back(oe);
			}
		} else {
			if (errors_this_second > max_errors_per_second) {
				errors_dropped++;
				if (errors_dropped == 1) {
					error_queue.push_back(_make_overflow_error("TOO_MANY_ERRORS", "Too many errors! Ignoring errors for up to 1 second."));
				}
			} else {
				error_queue.push_back(oe);
			}
		}
	}
}

void RemoteDebugger::_poll_messages() {
	MutexLock guard(lock);

	peer->poll();
	while (peer->has_message()) {
		Array cmd = peer->get_message();
		ERR_CONTINUE(cmd.size() != 3);
		ERR_CONTINUE(cmd[0].get_type() != Variant::STRING);
		ERR_CONTINUE(cmd[1].get_type() != Variant::INT);
		ERR_CONTINUE(cmd[2].get_type() != Variant::ARRAY);

		const Thread::ID thread = (Thread::ID)(int64_t)cmd[1];

		List<Message> *list = thread_messages.getptr(thread);
		if (!list) {
			// No thread is listening under that identifier.
			continue;
		}
		Message msg;
		msg.message = cmd[0];
		msg.data = cmd[2];
		list->push_back(msg);
	}
}

bool RemoteDebugger::_has_message() {
	MutexLock guard(lock);
	const List<Message> *list = thread_messages.getptr(Thread::get_caller_id());
	return list && !list->is_empty();
}

Array RemoteDebugger::_get_message() {
	MutexLock guard(lock);
	HashMap<Thread::ID, List<Message>> &messages = thread_messages;
	ERR_FAIL_COND_V(!messages.has(Thread::get_caller_id()), Array());
	List<Message> &message_list = messages[Thread::get_caller_id()];
	ERR_FAIL_COND_V(message_list.is_empty(), Array());

	Array msg;
	msg.resize(2);
	msg[0] = message_list.front()->get().message;
	msg[1] = message_list.front()->get().data;
	message_list.pop_front();
	return msg;
}

void RemoteDebugger::_send_stack_variables(List<String> &p_names, List<Variant> &p_vals, int p_type) {
	DebuggerMarshalls::ScriptStackVariable stvar;
	List<String>::Element *E = p_names.front();
	List<Variant>::Element *F = p_vals.front();
	while (E && F) {
		stvar.name = E->get();
		stvar.value = F->get();
		stvar.type = p_type;
		send_message("stack_frame_var", stvar.serialize());
		E = E->next();
		F = F->next();
	}
}

Error RemoteDebugger::_try_capture(const String &p_msg, const Array &p_data, bool &r_captured) {
	r_captured = false;
	const int idx = p_msg.find_char(':');
	if (idx < 0) {
		return OK;
	}
	const StringName cap = p_msg.substr(0, idx);
	if (!has_capture(cap)) {
		return ERR_UNAVAILABLE;
	}
	const String msg = p_msg.substr(idx + 1);
	return capture_parse(cap, msg, p_data, r_captured);
}

void RemoteDebugger::_reload_scripts() {
	if (reload_all_scripts) {
		for (int i = 0; i < ScriptLanguageRegistry::get_language_count(); i++) {
			ScriptLanguageRegistry::get_language(i)->reload_all_scripts();
		}
		reload_all_scripts = false;
	} else if (!scripts_to_reload.is_empty()) {
		Array scripts;
		for (int i = 0; i < scripts_to_reload.size(); i++) {
			const String path = scripts_to_reload[i];
			Error err = OK;
			Ref<Script> script = ResourceLoader::load(path, "", ResourceFormatLoader::CACHE_MODE_REUSE, &err);
			ERR_CONTINUE_MSG(err != OK, vformat("Could not reload script '%s': %s", path, error_names[err]));
			ERR_CONTINUE_MSG(script.is_null(), vformat("Could not reload script '%s': Not a script!", path));
			scripts.push_back(script);
		}
		for (int i = 0; i < ScriptLanguageRegistry::get_language_count(); i++) {
			ScriptLanguageRegistry::get_language(i)->reload_scripts(scripts, true);
		}
	}
	scripts_to_reload.clear();
}

void RemoteDebugger::poll_events(bool p_is_idle) {
	if (peer.is_null()) {
		return;
	}

	flush_output();

	_poll_messages();
	while (_has_message()) {
		Array arr = _get_message();
		ERR_CONTINUE(arr.size() != 2);
		ERR_CONTINUE(arr[0].get_type() != Variant::STRING);
		ERR_CONTINUE(arr[1].get_type() != Variant::ARRAY);

		const String cmd = arr[0];
		const int idx = cmd.find_char(':');
		bool parsed = false;
		if (idx < 0) {
			capture_parse("core", cmd, arr[1], parsed);
			continue;
		}

		const String cap = cmd.substr(0, idx);
		if (!has_capture(cap)) {
			continue; // Nobody listens to this prefix.
		}
		capture_parse(cap, cmd.substr(idx + 1), arr[1], parsed);
	}

	// Reloads run only at the idle poll of a frame, never from inside a running script.
	if (p_is_idle) {
		_reload_scripts();
	}
}

Error RemoteDebugger::_core_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured) {
	RemoteDebugger *rd = static_cast<RemoteDebugger *>(p_user);
	ScriptDebugger *sd = get_script_debugger();
	r_captured = true;
	if (p_cmd == "reload_scripts") {
		rd->scripts_to_reload = p_data;
	} else if (p_cmd == "reload_all_scripts") {
		rd->reload_all_scripts = true;
	} else if (p_cmd == "breakpoint") {
		ERR_FAIL_COND_V(p_data.size() < 3, ERR_INVALID_DATA);
		if (sd) {
			const bool set = p_data[2];
			if (set) {
				sd->insert_breakpoint(p_data[1], p_data[0]);
			} else {
				sd->remove_breakpoint(p_data[1], p_data[0]);
			}
		}
	} else if (p_cmd == "set_skip_breakpoints") {
		ERR_FAIL_COND_V(p_data.is_empty(), ERR_INVALID_DATA);
		if (sd) {
			sd->set_skip_breakpoints(p_data[0]);
		}
	} else if (p_cmd == "set_ignore_error_breaks") {
		ERR_FAIL_COND_V(p_data.is_empty(), ERR_INVALID_DATA);
		if (sd) {
			sd->set_ignore_error_breaks(p_data[0]);
		}
	} else if (p_cmd == "break") {
		if (sd) {
			sd->script_debug(sd->get_break_language(), true, false);
		}
	} else {
		r_captured = false;
	}
	return OK;
}

Error RemoteDebugger::_profiler_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured) {
	RemoteDebugger *rd = static_cast<RemoteDebugger *>(p_user);
	r_captured = false;
	ERR_FAIL_COND_V(p_data.is_empty(), ERR_INVALID_DATA);
	ERR_FAIL_COND_V(p_data[0].get_type() != Variant::BOOL, ERR_INVALID_DATA);
	ERR_FAIL_COND_V(!has_profiler(p_cmd), ERR_UNAVAILABLE);
	Array opts;
	if (p_data.size() > 1) { // Optional profiler parameters.
		ERR_FAIL_COND_V(p_data[1].get_type() != Variant::ARRAY, ERR_INVALID_DATA);
		opts = p_data[1];
	}
	r_captured = true;
	rd->profiler_enable(p_cmd, p_data[0], opts);
	return OK;
}

void RemoteDebugger::debug(bool p_can_continue, bool p_is_error_breakpoint) {
	ScriptDebugger *sd = get_script_debugger();
	if (!sd) {
		return;
	}
	{
		MutexLock guard(lock);
		// Skipping breakpoints never skips an error break.
		if (sd->is_skipping_breakpoints() && !p_is_error_breakpoint) {
			return;
		}
		ERR_FAIL_COND_MSG(!is_peer_connected(), "Script Debugger failed to connect, but being used anyway.");
		if (!peer->supports_blocking()) {
			return;
		}
	}

	if (p_is_error_breakpoint && sd->is_ignoring_error_breaks()) {
		return;
	}

	ScriptLanguage *script_lang = sd->get_break_language();
	ERR_FAIL_NULL(script_lang);

	const Thread::ID caller = Thread::get_caller_id();
	const bool is_main_thread = caller == Thread::main_thread_id();

	Array msg;
	msg.push_back(p_can_continue);
	msg.push_back(script_lang->debug_get_error());
	msg.push_back(script_lang->debug_get_stack_level_count() > 0);
	msg.push_back((int64_t)caller);
	if (void (*focus_steal)() = get_allow_focus_steal_fn()) {
		focus_steal();
	}
	send_message("debug_enter", msg);

	// On the main thread the user needs the mouse back while the game stands still.
	Input::MouseMode mouse_mode = Input::MOUSE_MODE_VISIBLE;
	if (is_main_thread) {
		if (Input *input = Input::get_singleton()) {
			mouse_mode = input->get_mouse_mode();
			if (mouse_mode != Input::MOUSE_MODE_VISIBLE) {
				input->set_mouse_mode(Input::MOUSE_MODE_VISIBLE);
			}
		}
	} else {
		MutexLock guard(lock);
		thread_messages.insert(caller, List<Message>());
	}

	while (is_peer_connected()) {
		flush_output();
		_poll_messages();

		if (!_has_message()) {
			if (OS::get_singleton()) {
				OS::get_singleton()->delay_usec(10000);
			}
			// WAITS: on the main thread the windows keep answering the system through
			// DisplayServer::force_process_and_drop_events once a display server exists.
			continue;
		}

		Array cmd = _get_message();
		ERR_CONTINUE(cmd.size() != 2);
		ERR_CONTINUE(cmd[0].get_type() != Variant::STRING);
		ERR_CONTINUE(cmd[1].get_type() != Variant::ARRAY);

		const String command = cmd[0];
		const Array data = cmd[1];

		if (command == "step") {
			sd->set_depth(-1);
			sd->set_lines_left(1);
			break;
		} else if (command == "next") {
			sd->set_depth(0);
			sd->set_lines_left(1);
			break;
		} else if (command == "continue") {
			sd->set_depth(-1);
			sd->set_lines_left(-1);
			break;
		} else if (command == "break") {
			ERR_PRINT("Got break when already broke!");
			break;
		} else if (command == "get_stack_dump") {
			DebuggerMarshalls::ScriptStackDump dump;
			const int slc = script_lang->debug_get_stack_level_count();
			for (int i = 0; i < slc; i++) {
				ScriptLanguage::ScriptStackEntry frame;
				frame.file = script_lang->debug_get_stack_level_source(i);
				frame.line = script_lang->debug_get_stack_level_line(i);
				frame.func = script_lang->debug_get_stack_level_function(i);
				dump.frames.push_back(frame);
			}
			send_message("stack_dump", dump.serialize());
		} else if (command == "get_stack_frame_vars") {
			// A malformed request is skipped; the break goes on.
			ERR_CONTINUE(data.size() != 1);
			const int lv = data[0];

			List<String> members;
			List<Variant> member_vals;
			if (ScriptInstance *inst = script_lang->debug_get_stack_level_instance(lv)) {
				members.push_back("self");
				member_vals.push_back(inst->get_owner());
			}
			script_lang->debug_get_stack_level_members(lv, &members, &member_vals);
			ERR_CONTINUE(members.size() != member_vals.size());

			List<String> locals;
			List<Variant> local_vals;
			script_lang->debug_get_stack_level_locals(lv, &locals, &local_vals);
			ERR_CONTINUE(locals.size() != local_vals.size());

			List<String> globals;
			List<Variant> globals_vals;
			script_lang->debug_get_globals(&globals, &globals_vals);
			ERR_CONTINUE(globals.size() != globals_vals.size());

			Array var_size;
			var_size.push_back(local_vals.size() + member_vals.size() + globals_vals.size());
			send_message("stack_frame_vars", var_size);
			_send_stack_variables(locals, local_vals, 0);
			_send_stack_variables(members, member_vals, 1);
			_send_stack_variables(globals, globals_vals, 2);
		} else if (command == "reload_scripts") {
			scripts_to_reload = data;
		} else if (command == "reload_all_scripts") {
			reload_all_scripts = true;
		} else if (command == "breakpoint") {
			ERR_CONTINUE(data.size() < 3);
			const bool set = data[2];
			if (set) {
				sd->insert_breakpoint(data[1], data[0]);
			} else {
				sd->remove_breakpoint(data[1], data[0]);
			}
		} else if (command == "set_skip_breakpoints") {
			ERR_CONTINUE(data.is_empty());
			sd->set_skip_breakpoints(data[0]);
		} else if (command == "set_ignore_error_breaks") {
			ERR_CONTINUE(data.is_empty());
			sd->set_ignore_error_breaks(data[0]);
		} else if (command == "evaluate") {
			// Both elements are read below; a shorter request must not read past the end.
			ERR_CONTINUE(data.size() < 2);
			const String expression_str = data[0];
			const int frame = data[1];

			ScriptInstance *breaked_instance = script_lang->debug_get_stack_level_instance(frame);
			if (!breaked_instance) {
				break;
			}

			PackedStringArray input_names;
			Array input_vals;

			List<String> locals;
			List<Variant> local_vals;
			script_lang->debug_get_stack_level_locals(frame, &locals, &local_vals);
			ERR_CONTINUE(locals.size() != local_vals.size());

			List<String> globals;
			List<Variant> globals_vals;
			script_lang->debug_get_globals(&globals, &globals_vals);
			ERR_CONTINUE(globals.size() != globals_vals.size());

			for (const String &name : locals) {
				input_names.push_back(name);
			}
			for (const Variant &val : local_vals) {
				input_vals.push_back(val);
			}
			for (const String &name : globals) {
				input_names.push_back(name);
			}
			for (const Variant &val : globals_vals) {
				input_vals.push_back(val);
			}

			if (::Engine *engine = ::Engine::get_singleton()) {
				List<StringName> native_types;
				ClassDB::get_class_list(&native_types);
				Vector<String> sorted;
				for (const StringName &native_type : native_types) {
					sorted.push_back(native_type);
				}
				sorted.sort();
				for (const String &native_type : sorted) {
					if (!ClassDB::is_class_exposed_quiet(native_type) || !engine->has_singleton(native_type) || engine->is_singleton_editor_only(native_type)) {
						continue;
					}
					input_names.push_back(native_type);
					input_vals.push_back(engine->get_singleton_object(native_type));
				}
			}

			List<StringName> user_types;
			ScriptLanguageRegistry::get_global_class_names(&user_types);
			for (const StringName &user_type : user_types) {
				const String path = ScriptLanguageRegistry::get_global_class_path(user_type);
				Ref<Script> scr = ResourceLoader::load(path, "Script");
				ERR_CONTINUE_MSG(scr.is_null(), vformat("Could not load the global class %s from resource path: \"%s\".", user_type, path));
				input_names.push_back(user_type);
				input_vals.push_back(scr);
			}

			Ref<Expression> expression;
			expression.instantiate();
			expression->parse(expression_str, input_names);
			const Variant return_val = expression->execute(input_vals, breaked_instance->get_owner(), true, false);

			DebuggerMarshalls::ScriptStackVariable stvar;
			stvar.name = expression_str;
			stvar.value = return_val;
			stvar.type = 3;
			send_message("evaluation_return", stvar.serialize());
		} else {
			bool captured = false;
			ERR_CONTINUE(_try_capture(command, data, captured) != OK);
			if (!captured) {
				WARN_PRINT(vformat("Unknown message received from debugger: %s.", command));
			}
		}
	}

	send_message("debug_exit", Array());

	if (!is_main_thread) {
		MutexLock guard(lock);
		thread_messages.erase(caller);
	} else if (mouse_mode != Input::MOUSE_MODE_VISIBLE) {
		if (Input *input = Input::get_singleton()) {
			input->set_mouse_mode(mouse_mode);
		}
	}
}

RemoteDebugger::RemoteDebugger(Ref<RemoteDebuggerPeer> p_peer) {
	peer = p_peer;
	max_chars_per_second = _debugger_limit("network/limits/debugger/max_chars_per_second", 32768);
	max_errors_per_second = _debugger_limit("network/limits/debugger/max_errors_per_second", 400);
	max_warnings_per_second = _debugger_limit("network/limits/debugger/max_warnings_per_second", 400);

	::Engine *engine = ::Engine::get_singleton();
	if (engine && engine->has_singleton("Performance")) {
		if (Object *perf = engine->get_singleton_object("Performance")) {
			performance_profiler = Ref<PerformanceProfiler>(memnew(PerformanceProfiler(perf)));
			performance_profiler->bind("performance");
			profiler_enable("performance", true);
		}
	}

	register_message_capture("core", EngineDebugger::Capture(this, RemoteDebugger::_core_capture));
	register_message_capture("profiler", EngineDebugger::Capture(this, RemoteDebugger::_profiler_capture));

	print_handler.printfunc = _on_print;
	print_handler.userdata = this;
	add_print_handler(&print_handler);

	error_handler.errfunc = _on_error;
	error_handler.userdata = this;
	add_error_handler(&error_handler);

	thread_messages.insert(Thread::main_thread_id(), List<Message>());
}

RemoteDebugger::~RemoteDebugger() {
	remove_print_handler(&print_handler);
	remove_error_handler(&error_handler);
	MutexLock guard(lock);
	output_queue.clear();
	error_queue.clear();
	thread_messages.clear();
	peer.unref();
	performance_profiler.unref();
}
