#pragma once

// Breakpoints and the stepping state that a script language consults on every line.
// The counters and the break language are per thread, so each script thread steps
// and reports on its own; the breakpoint map and the two flags are shared.

#include "core/object/script_language.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"

class ScriptDebugger {
	typedef ScriptLanguage::ScriptStackEntry StackInfo;

	bool skip_breakpoints = false;
	bool ignore_error_breaks = false;

	HashMap<int, HashSet<StringName>> breakpoints;

	static thread_local int lines_left;
	static thread_local int depth;
	static thread_local ScriptLanguage *break_lang;
	static thread_local Vector<StackInfo> error_stack_info;

public:
	void set_skip_breakpoints(bool p_skip_breakpoints) { skip_breakpoints = p_skip_breakpoints; }
	bool is_skipping_breakpoints() const { return skip_breakpoints; }
	void set_ignore_error_breaks(bool p_ignore) { ignore_error_breaks = p_ignore; }
	bool is_ignoring_error_breaks() const { return ignore_error_breaks; }

	void insert_breakpoint(int p_line, const StringName &p_source);
	void remove_breakpoint(int p_line, const StringName &p_source);
	_ALWAYS_INLINE_ bool is_breakpoint(int p_line, const StringName &p_source) const {
		const HashSet<StringName> *sources = breakpoints.getptr(p_line);
		return sources != nullptr && sources->has(p_source);
	}
	void clear_breakpoints() { breakpoints.clear(); }
	const HashMap<int, HashSet<StringName>> &get_breakpoints() const { return breakpoints; }
	String breakpoint_find_source(const String &p_source) const { return p_source; }

	void set_lines_left(int p_left) { lines_left = p_left; }
	_ALWAYS_INLINE_ int get_lines_left() const { return lines_left; }
	void set_depth(int p_depth) { depth = p_depth; }
	_ALWAYS_INLINE_ int get_depth() const { return depth; }

	void script_debug(ScriptLanguage *p_lang, bool p_can_continue = true, bool p_is_error_breakpoint = false);
	// The calling thread's break language; a script sets it when it starts, so a break
	// requested from outside a script still has a language to inspect.
	void set_break_language(ScriptLanguage *p_lang) { break_lang = p_lang; }
	ScriptLanguage *get_break_language() const { return break_lang; }

	void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type, const Vector<StackInfo> &p_stack_info);
	Vector<StackInfo> get_error_stack_info() const { return error_stack_info; }
};
