#include "core/debugger/local_debugger.h"

#include "core/debugger/script_debugger.h"
#include "core/os/main_loop.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/templates/sort_array.h"

class LocalDebugger::ScriptsProfiler {
	struct ProfileInfoSort {
		bool operator()(const ScriptLanguage::ProfilingInfo &p_a, const ScriptLanguage::ProfilingInfo &p_b) const {
			return p_a.total_time > p_b.total_time;
		}
	};

	double frame_time = 0;
	uint64_t idle_accum = 0;
	Vector<ScriptLanguage::ProfilingInfo> pinfo;

	static uint64_t _ticks_usec() {
		return OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 0;
	}

	// Percentages of a zero total would divide by zero; they print as 0.
	static int64_t _percent(double p_part, double p_total) {
		const double percent = p_total > 0 ? p_part * 100 / p_total : 0;
		return (percent > -1e15 && percent < 1e15) ? (int64_t)percent : 0;
	}

public:
	void toggle(bool p_enable, const Array & /*p_opts*/) {
		if (!p_enable) {
			_print_frame_data(true);
			for (int i = 0; i < ScriptLanguageRegistry::get_language_count(); i++) {
				ScriptLanguageRegistry::get_language(i)->profiling_stop();
			}
			return;
		}
		for (int i = 0; i < ScriptLanguageRegistry::get_language_count(); i++) {
			ScriptLanguageRegistry::get_language(i)->profiling_start();
		}
		print_line("BEGIN PROFILING");
		pinfo.resize(32768);
	}

	void tick(double p_frame_time, double /*p_process_time*/, double /*p_physics_time*/, double /*p_physics_frame_time*/) {
		frame_time = p_frame_time;
		_print_frame_data(false);
	}

	void _print_frame_data(bool p_accumulated) {
		const uint64_t diff = _ticks_usec() - idle_accum;
		if (!p_accumulated && diff < 1000000) { // At most one print per second.
			return;
		}
		idle_accum = _ticks_usec();

		int ofs = 0;
		for (int i = 0; i < ScriptLanguageRegistry::get_language_count(); i++) {
			const int space = pinfo.size() - ofs;
			if (space <= 0) {
				break;
			}
			ScriptLanguage *lang = ScriptLanguageRegistry::get_language(i);
			const int written = p_accumulated ? lang->profiling_get_accumulated_data(pinfo.ptrw() + ofs, space) : lang->profiling_get_frame_data(pinfo.ptrw() + ofs, space);
			// A language never gets to claim more than the space it was given.
			ofs += CLAMP(written, 0, space);
		}

		SortArray<ScriptLanguage::ProfilingInfo, ProfileInfoSort> sort;
		sort.sort(pinfo.ptrw(), ofs);

		double script_time = 0;
		for (int i = 0; i < ofs; i++) {
			script_time += pinfo[i].self_time;
		}
		script_time /= 1000000.0;

		const double total_time = p_accumulated ? script_time : frame_time;

		if (p_accumulated) {
			print_line("ACCUMULATED: total: " + String::num(total_time));
		} else {
			print_line("FRAME: total: " + String::num(total_time) + " script: " + String::num(script_time) + "/" + String::num_int64(_percent(script_time, total_time)) + " %");
		}

		for (int i = 0; i < ofs; i++) {
			print_line(String::num_int64(i) + ":" + String(pinfo[i].signature));
			const double tt = double(pinfo[i].total_time) / 1000000.0;
			const double st = double(pinfo[i].self_time) / 1000000.0;
			print_line("\ttotal: " + String::num(tt) + "/" + String::num_int64(_percent(tt, total_time)) + " % \tself: " + String::num(st) + "/" + String::num_int64(_percent(st, total_time)) + " % tcalls: " + String::num_int64(pinfo[i].call_count));
		}
	}

	ScriptsProfiler() {
		idle_accum = _ticks_usec();
	}
};

static void _scripts_profiler_toggle(void *p_user, bool p_enable, const Array &p_opts) {
	static_cast<LocalDebugger::ScriptsProfiler *>(p_user)->toggle(p_enable, p_opts);
}

static void _scripts_profiler_tick(void *p_user, double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	static_cast<LocalDebugger::ScriptsProfiler *>(p_user)->tick(p_frame_time, p_process_time, p_physics_time, p_physics_frame_time);
}

static String _stdin_reader(void * /*p_user*/, bool &r_eof) {
	OS *os = OS::get_singleton();
	if (!os) {
		r_eof = true;
		return String();
	}
	// A line read from a terminal keeps its line feed: only the end of input reads as nothing.
	const String line = os->read_string_from_stdin(1024);
	r_eof = line.is_empty();
	return line;
}

void LocalDebugger::set_line_reader(LineReader p_reader, void *p_user) {
	reader = p_reader ? p_reader : _stdin_reader;
	reader_user = p_reader ? p_user : nullptr;
}

String LocalDebugger::_read_line(bool &r_eof) {
	r_eof = false;
	return reader(reader_user, r_eof);
}

String LocalDebugger::_frame_line(ScriptLanguage *p_lang, int p_level) const {
	return "Frame " + String::num_int64(p_level) + " - " + p_lang->debug_get_stack_level_source(p_level) + ":" + String::num_int64(p_lang->debug_get_stack_level_line(p_level)) + " in function '" + p_lang->debug_get_stack_level_function(p_level) + "'";
}

void LocalDebugger::_print_header(ScriptLanguage *p_lang, int p_level) const {
	print_line("\nDebugger Break, Reason: '" + p_lang->debug_get_error() + "'");
	print_line(_frame_line(p_lang, p_level));
	print_line("Enter \"help\" for assistance.");
}

void LocalDebugger::_print_breakpoints() const {
	const HashMap<int, HashSet<StringName>> &breakpoints = script_debugger->get_breakpoints();
	if (breakpoints.is_empty()) {
		print_line("No Breakpoints.");
		return;
	}
	print_line("Breakpoint(s): " + String::num_int64(breakpoints.size()));
	for (const KeyValue<int, HashSet<StringName>> &E : breakpoints) {
		print_line("\t" + String(*E.value.begin()) + ":" + String::num_int64(E.key));
	}
}

void LocalDebugger::debug(bool /*p_can_continue*/, bool /*p_is_error_breakpoint*/) {
	if (!script_debugger) {
		return;
	}
	ScriptLanguage *script_lang = script_debugger->get_break_language();
	if (!script_lang) {
		// Only a break made through the script debugger names a language to inspect.
		return;
	}

	if (!target_function.is_empty()) {
		const String current_function = script_lang->debug_get_stack_level_function(0);
		if (current_function != target_function) {
			// "finish" keeps stepping silently until execution is back in that function.
			script_debugger->set_depth(0);
			script_debugger->set_lines_left(1);
			return;
		}
		target_function = "";
	}

	_print_header(script_lang, 0);

	int current_frame = 0;
	const int total_frames = script_lang->debug_get_stack_level_count();
	while (true) {
		if (OS::get_singleton()) {
			OS::get_singleton()->print("debug> ");
		}
		bool eof = false;
		const String line = _read_line(eof).strip_edges();
		const String variable_prefix = options["variable_prefix"];

		if (line.is_empty() && !eof) {
			_print_header(script_lang, current_frame);
		} else if (line == "c" || line == "continue") {
			break;
		} else if (line == "bt" || line == "breakpoint") {
			for (int i = 0; i < total_frames; i++) {
				print_line((i == current_frame ? "*" : " ") + _frame_line(script_lang, i));
			}
		} else if (line.begins_with("fr")) {
			const Vector<String> args = line.split(" ");
			if (args.size() == 1) {
				print_line("*" + _frame_line(script_lang, current_frame));
			} else {
				const int64_t frame = args[1].to_int();
				if (frame < 0 || frame >= total_frames) {
					print_line("Error: Invalid frame.");
				} else {
					current_frame = (int)frame;
					print_line("*" + _frame_line(script_lang, current_frame));
				}
			}
		} else if (line.begins_with("set")) {
			const Vector<String> args = line.split(" ");
			if (args.size() == 1) {
				for (const KeyValue<String, String> &E : options) {
					print_line("\t" + E.key + "=" + E.value);
				}
			} else {
				const String key_value = args[1];
				const int value_pos = key_value.find_char('=');
				if (value_pos < 0) {
					print_line("Error: Invalid set format. Use: set key=value");
				} else {
					const String key = key_value.left(value_pos);
					if (!options.has(key)) {
						print_line("Error: Unknown option " + key);
					} else {
						// Allow explicit tab character.
						options[key] = key_value.substr(value_pos + 1).replace("\\t", "\t");
					}
				}
			}
		} else if (line == "lv" || line == "locals") {
			List<String> locals;
			List<Variant> values;
			script_lang->debug_get_stack_level_locals(current_frame, &locals, &values);
			print_variables(locals, values, variable_prefix);
		} else if (line == "gv" || line == "globals") {
			List<String> globals;
			List<Variant> values;
			script_lang->debug_get_globals(&globals, &values);
			print_variables(globals, values, variable_prefix);
		} else if (line == "mv" || line == "members") {
			List<String> members;
			List<Variant> values;
			script_lang->debug_get_stack_level_members(current_frame, &members, &values);
			print_variables(members, values, variable_prefix);
		} else if (line.begins_with("p")) {
			const int space = line.find_char(' ');
			if (space < 0) {
				print_line("Usage: print <expression>");
			} else {
				const String expr = line.substr(space + 1);
				print_line(script_lang->debug_parse_stack_level_expression(current_frame, expr));
			}
		} else if (line == "s" || line == "step") {
			script_debugger->set_depth(-1);
			script_debugger->set_lines_left(1);
			break;
		} else if (line == "n" || line == "next") {
			script_debugger->set_depth(0);
			script_debugger->set_lines_left(1);
			break;
		} else if (line == "fin" || line == "finish") {
			const String current_function = script_lang->debug_get_stack_level_function(0);
			for (int i = 0; i < total_frames; i++) {
				target_function = script_lang->debug_get_stack_level_function(i);
				if (target_function != current_function) {
					script_debugger->set_depth(0);
					script_debugger->set_lines_left(1);
					return;
				}
			}
			print_line("Error: Reached last frame.");
			target_function = "";
		} else if (line.begins_with("br")) {
			const Vector<String> args = line.split(" ");
			if (args.size() <= 1) {
				_print_breakpoints();
			} else {
				const Pair<String, int> breakpoint = to_breakpoint(line);
				const String source = breakpoint.first;
				const int linenr = breakpoint.second;
				if (!source.is_empty()) {
					script_debugger->insert_breakpoint(linenr, source);
					print_line("Added breakpoint at " + source + ":" + String::num_int64(linenr));
				}
			}
		} else if (line == "q" || line == "quit" || (line.is_empty() && eof)) {
			// Do not stop again on quit.
			script_debugger->clear_breakpoints();
			script_debugger->set_depth(-1);
			script_debugger->set_lines_left(-1);
			MainLoop *main_loop = OS::get_singleton() ? OS::get_singleton()->get_main_loop() : nullptr;
			if (main_loop && main_loop->get_class() == "SceneTree") {
				main_loop->call("quit");
			}
			break;
		} else if (line.begins_with("delete")) {
			const Vector<String> args = line.split(" ");
			if (args.size() <= 1) {
				script_debugger->clear_breakpoints();
			} else {
				const Pair<String, int> breakpoint = to_breakpoint(line);
				const String source = breakpoint.first;
				const int linenr = breakpoint.second;
				if (!source.is_empty()) {
					script_debugger->remove_breakpoint(linenr, source);
					print_line("Removed breakpoint at " + source + ":" + String::num_int64(linenr));
				}
			}
		} else if (line == "h" || line == "help") {
			print_line("Built-In Debugger command list:\n");
			print_line("\tc,continue\t\t Continue execution.");
			print_line("\tbt,backtrace\t\t Show stack trace (frames).");
			print_line("\tfr,frame <frame>:\t Change current frame.");
			print_line("\tlv,locals\t\t Show local variables for current frame.");
			print_line("\tmv,members\t\t Show member variables for \"this\" in frame.");
			print_line("\tgv,globals\t\t Show global variables.");
			print_line("\tp,print <expr>\t\t Execute and print variable in expression.");
			print_line("\ts,step\t\t\t Step to next line.");
			print_line("\tn,next\t\t\t Next line.");
			print_line("\tfin,finish\t\t Step out of current frame.");
			print_line("\tbr,break [source:line]\t List all breakpoints or place a breakpoint.");
			print_line("\tdelete [source:line]:\t Delete one/all breakpoints.");
			print_line("\tset [key=value]:\t List all options, or set one.");
			print_line("\tq,quit\t\t\t Quit application.");
		} else {
			print_line("Error: Invalid command, enter \"help\" for assistance.");
		}
	}
}

void LocalDebugger::print_variables(const List<String> &p_names, const List<Variant> &p_values, const String &p_variable_prefix) {
	const List<String>::Element *E = p_names.front();
	const List<Variant>::Element *V = p_values.front();
	for (; E && V; E = E->next(), V = V->next()) {
		const String value = V->get().operator String();
		if (p_variable_prefix.is_empty()) {
			print_line(E->get() + ": " + value);
		} else {
			print_line(E->get() + ":");
			const Vector<String> value_lines = value.split("\n");
			for (int i = 0; i < value_lines.size(); i++) {
				print_line(p_variable_prefix + value_lines[i]);
			}
		}
	}
}

Pair<String, int> LocalDebugger::to_breakpoint(const String &p_line) {
	const String breakpoint_part = p_line.get_slice(" ", 1);
	Pair<String, int> breakpoint;

	const int last_colon = breakpoint_part.rfind_char(':');
	if (last_colon < 0) {
		print_line("Error: Invalid breakpoint format. Expected [source:line]");
		return breakpoint;
	}

	breakpoint.first = script_debugger->breakpoint_find_source(breakpoint_part.left(last_colon).strip_edges());
	breakpoint.second = (int)breakpoint_part.substr(last_colon + 1).strip_edges().to_int();
	return breakpoint;
}

void LocalDebugger::send_message(const String & /*p_message*/, const Array & /*p_args*/) {
	// Nothing listens: the terminal debugger has no front end.
}

void LocalDebugger::send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type) {
	_report_error(p_func.utf8().get_data(), p_file.utf8().get_data(), p_line, p_err, p_descr, p_editor_notify, p_type);
}

LocalDebugger::LocalDebugger() {
	options["variable_prefix"] = "";
	reader = _stdin_reader;

	scripts_profiler = memnew(ScriptsProfiler);
	Profiler scr_prof(scripts_profiler, _scripts_profiler_toggle, nullptr, _scripts_profiler_tick);
	register_profiler("scripts", scr_prof);
}

LocalDebugger::~LocalDebugger() {
	unregister_profiler("scripts");
	memdelete(scripts_profiler);
}
