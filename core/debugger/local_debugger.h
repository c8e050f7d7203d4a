#pragma once

// The terminal debugger ("local://"): a script break opens a "debug> " prompt on
// standard input and output. It also owns the "scripts" profiler, which prints the most
// expensive script functions once a second.

#include "core/debugger/engine_debugger.h"
#include "core/object/script_language.h"
#include "core/templates/list.h"

class LocalDebugger : public EngineDebugger {
public:
	// Reads one line of input; sets r_eof when the input has ended. The default reads
	// standard input through the OS.
	typedef String (*LineReader)(void *p_user, bool &r_eof);

	class ScriptsProfiler;

private:
	ScriptsProfiler *scripts_profiler = nullptr;

	String target_function;
	HashMap<String, String> options;

	LineReader reader = nullptr;
	void *reader_user = nullptr;

	String _read_line(bool &r_eof);
	String _frame_line(ScriptLanguage *p_lang, int p_level) const;
	void _print_header(ScriptLanguage *p_lang, int p_level) const;
	void _print_breakpoints() const;

public:
	void set_line_reader(LineReader p_reader, void *p_user);

	void debug(bool p_can_continue, bool p_is_error_breakpoint) override;
	void print_variables(const List<String> &p_names, const List<Variant> &p_values, const String &p_variable_prefix);
	// Parses the second word of a command line as source:line; an empty source on failure.
	Pair<String, int> to_breakpoint(const String &p_line);

	void send_message(const String &p_message, const Array &p_args) override;
	void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type) override;

	LocalDebugger();
	~LocalDebugger();
};
