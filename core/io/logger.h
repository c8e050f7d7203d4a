#pragma once

#include "core/error/error_macros.h"
#include "core/templates/vector.h"

#include <cstdarg>

#define _LOGGER_PRINTF_2_0 __attribute__((format(printf, 2, 0)))
#define _LOGGER_PRINTF_2_3 __attribute__((format(printf, 2, 3)))

// Sink for every print and error report that leaves the process.
class Logger {
public:
	virtual void logv(const char *p_format, va_list p_list, bool p_err) _LOGGER_PRINTF_2_0 = 0;
	virtual void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR);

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

// Forwards to every logger it holds, in order, and owns them.
class CompositeLogger : public Logger {
	Vector<Logger *> loggers;

public:
	explicit CompositeLogger(const Vector<Logger *> &p_loggers);

	virtual void logv(const char *p_format, va_list p_list, bool p_err) override _LOGGER_PRINTF_2_0;
	virtual void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR) override;

	void add_logger(Logger *p_logger);

	virtual ~CompositeLogger();
};
