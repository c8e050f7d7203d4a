#include "core/debugger/script_debugger.h"

#include "core/debugger/engine_debugger.h"

thread_local int ScriptDebugger::lines_left = -1;
thread_local int ScriptDebugger::depth = -1;
thread_local ScriptLanguage *ScriptDebugger::break_lang = nullptr;
thread_local Vector<ScriptDebugger::StackInfo> ScriptDebugger::error_stack_info;

void ScriptDebugger::insert_breakpoint(int p_line, const StringName &p_source) {
	if (!breakpoints.has(p_line)) {
		breakpoints[p_line] = HashSet<StringName>();
	}
	breakpoints[p_line].insert(p_source);
}

void ScriptDebugger::remove_breakpoint(int p_line, const StringName &p_source) {
	HashSet<StringName> *sources = breakpoints.getptr(p_line);
	if (!sources) {
		return;
	}
	sources->erase(p_source);
	// A line key exists only while it holds a source, so counting lines counts breakpoints.
	if (sources->is_empty()) {
		breakpoints.erase(p_line);
	}
}

void ScriptDebugger::script_debug(ScriptLanguage *p_lang, bool p_can_continue, bool p_is_error_breakpoint) {
	ScriptLanguage *prev = break_lang;
	break_lang = p_lang;
	if (EngineDebugger *debugger = EngineDebugger::get_singleton()) {
		debugger->debug(p_can_continue, p_is_error_breakpoint);
	}
	break_lang = prev;
}

void ScriptDebugger::send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type, const Vector<StackInfo> &p_stack_info) {
	// The debugger reads the stack back through get_error_stack_info while it builds the report.
	error_stack_info.append_array(p_stack_info);
	if (EngineDebugger *debugger = EngineDebugger::get_singleton()) {
		debugger->send_error(p_func, p_file, p_line, p_err, p_descr, p_editor_notify, p_type);
	}
	error_stack_info.clear();
}
