#pragma once

#include "core/error/error_macros.h"
#include "core/object/ref_counted.h"
#include "core/object/script_backtrace.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <cstdarg>

#define _LOGGER_PRINTF_2_0 __attribute__((format(printf, 2, 0)))
#define _LOGGER_PRINTF_2_3 __attribute__((format(printf, 2, 3)))

class FileAccess;
class RegEx;

// Sink for every print and error report that leaves the process.
class Logger {
	// Output printed before the settings are read is flushed line by line.
	static bool flush_stdout_on_print;

protected:
	static bool should_flush_stdout() { return flush_stdout_on_print; }

public:
	// The error print switch for the error stream, else the line print switch.
	static bool is_output_enabled(bool p_err);
	static void set_flush_on_print(bool p_flush);

	virtual void logv(const char *p_format, va_list p_list, bool p_err) _LOGGER_PRINTF_2_0 = 0;
	virtual void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces = Vector<Ref<ScriptBacktrace>>());

	void logf(const char *p_format, ...) _LOGGER_PRINTF_2_3;
	void logf_error(const char *p_format, ...) _LOGGER_PRINTF_2_3;

	virtual ~Logger() {}
};

// Writes to the C library's standard output, or standard error for errors, while
// the matching print switch is on.
class StdLogger : public Logger {
public:
	virtual void logv(const char *p_format, va_list p_list, bool p_err) override _LOGGER_PRINTF_2_0;
	virtual ~StdLogger() {}
};

// Writes everything to a log file, without terminal colour codes. Each logger
// starts a new file; the previous one is kept as a time-stamped copy, and only
// the newest max_files - 1 copies are kept.
class RotatedFileLogger : public Logger {
	String base_path;
	int max_files;

	Ref<FileAccess> file;
	Ref<RegEx> strip_ansi_regex;

	void clear_old_backups();
	void rotate_file();

public:
	explicit RotatedFileLogger(const String &p_base_path, int p_max_files = 10);

	virtual void logv(const char *p_format, va_list p_list, bool p_err) override _LOGGER_PRINTF_2_0;

	virtual ~RotatedFileLogger();
};

// Forwards to every logger it holds, in order, and owns them.
class CompositeLogger : public Logger {
	Vector<Logger *> loggers;

public:
	explicit CompositeLogger(const Vector<Logger *> &p_loggers);

	virtual void logv(const char *p_format, va_list p_list, bool p_err) override _LOGGER_PRINTF_2_0;
	virtual void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces = Vector<Ref<ScriptBacktrace>>()) override;

	void add_logger(Logger *p_logger);

	virtual ~CompositeLogger();
};
