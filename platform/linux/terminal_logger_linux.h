#pragma once

#include "core/io/logger.h"

// The logger of terminal output: plain text goes straight to the standard streams, error
// reports are coloured when standard output is a terminal.
class TerminalLogger : public StdLogger {
public:
	virtual void logv(const char *p_format, va_list p_list, bool p_err) override _LOGGER_PRINTF_2_0;
	virtual void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces = Vector<Ref<ScriptBacktrace>>()) override;

	virtual ~TerminalLogger() {}
};
