#pragma once

// Script loggers: a base class scripts and extensions derive from to watch every
// message and error report, and the engine logger that hands reports to them.

#include "core/core_bind.h"
#include "core/extension/script_extension_virtual.h"
#include "core/io/logger.h"
#include "core/object/script_backtrace.h"
#include "core/os/mutex.h"
#include "core/templates/vector.h"

namespace CoreBind {

class Logger : public RefCounted {
	ZVCLASS(Logger, RefCounted);

public:
	// Values equal the engine's error kinds, passed through unchanged.
	enum ErrorType : int32_t {
		ERROR_TYPE_ERROR,
		ERROR_TYPE_WARNING,
		ERROR_TYPE_SCRIPT,
		ERROR_TYPE_SHADER,
	};

protected:
	static void _bind_methods();

	// The script instance answers first, then the extension class; the error type
	// travels as its plain number.
	ZVVIRTUAL(_log_error, ZVVIRTUAL_OPTIONAL, void(const String &, const String &, int32_t, const String &, const String &, bool, int32_t, const TypedArray<ScriptBacktrace> &))
	ZVVIRTUAL(_log_message, ZVVIRTUAL_OPTIONAL, void(const String &, bool))

public:
	virtual void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorHandlerType p_type, const TypedArray<ScriptBacktrace> &p_script_backtraces);
	virtual void log_message(const String &p_text, bool p_error);
};

// Added once to the engine OS's loggers; forwards every report that passes the
// print switches to each registered script logger, on the reporting thread.
class OS::LoggerBind : public ::Logger {
	// Guards changes of `loggers`; delivery works on a snapshot taken under it, so
	// a logger may add or remove loggers from inside its own callback.
	mutable ::Mutex loggers_mutex;

public:
	Vector<Ref<CoreBind::Logger>> loggers;

	Vector<Ref<CoreBind::Logger>> snapshot() const;

	virtual void logv(const char *p_format, va_list p_list, bool p_err) override _LOGGER_PRINTF_2_0;
	virtual void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces = Vector<Ref<ScriptBacktrace>>()) override;

	friend class OS;
};

} // namespace CoreBind

MAKE_ENUM_TYPE_INFO(CoreBind::Logger::ErrorType)
