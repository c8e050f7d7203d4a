#include "core/core_bind_logger.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/os/memory.h"
#include "core/os/os.h"

#include <cstdio>

namespace CoreBind {

////// Logger //////

void Logger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorHandlerType p_type, const TypedArray<ScriptBacktrace> &p_script_backtraces) {
	_zvvirtual__log_error_call(nullptr,
			String::utf8(p_function ? p_function : ""),
			String::utf8(p_file ? p_file : ""),
			int32_t(p_line),
			String::utf8(p_code ? p_code : ""),
			String::utf8(p_rationale ? p_rationale : ""),
			p_editor_notify,
			int32_t(p_type),
			p_script_backtraces);
}

void Logger::log_message(const String &p_text, bool p_error) {
	_zvvirtual__log_message_call(nullptr, p_text, p_error);
}

void Logger::_bind_methods() {
	const StringName cls = get_class_static();

	MethodInfo log_error_info("_log_error",
			PropertyInfo(Variant::STRING, "function"),
			PropertyInfo(Variant::STRING, "file"),
			PropertyInfo(Variant::INT, "line"),
			PropertyInfo(Variant::STRING, "code"),
			PropertyInfo(Variant::STRING, "rationale"),
			PropertyInfo(Variant::BOOL, "editor_notify"),
			PropertyInfo(Variant::INT, "error_type", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM, "Logger.ErrorType"),
			PropertyInfo(Variant::ARRAY, "script_backtraces", PROPERTY_HINT_ARRAY_TYPE, "ScriptBacktrace"));
	ClassDB::add_virtual_method(cls, log_error_info, true, { "function", "file", "line", "code", "rationale", "editor_notify", "error_type", "script_backtraces" });

	MethodInfo log_message_info("_log_message", PropertyInfo(Variant::STRING, "message"), PropertyInfo(Variant::BOOL, "error"));
	ClassDB::add_virtual_method(cls, log_message_info, true, { "message", "error" });

	const StringName error_type = "ErrorType";
	ClassDB::bind_integer_constant(cls, error_type, "ERROR_TYPE_ERROR", ERROR_TYPE_ERROR);
	ClassDB::bind_integer_constant(cls, error_type, "ERROR_TYPE_WARNING", ERROR_TYPE_WARNING);
	ClassDB::bind_integer_constant(cls, error_type, "ERROR_TYPE_SCRIPT", ERROR_TYPE_SCRIPT);
	ClassDB::bind_integer_constant(cls, error_type, "ERROR_TYPE_SHADER", ERROR_TYPE_SHADER);
}

////// OS::LoggerBind //////

Vector<Ref<CoreBind::Logger>> OS::LoggerBind::snapshot() const {
	MutexLock lock(loggers_mutex);
	return loggers;
}

void OS::LoggerBind::logv(const char *p_format, va_list p_list, bool p_err) {
	if (!::Logger::is_output_enabled(p_err)) {
		return;
	}

	constexpr int static_buf_size = 1024;
	char static_buf[static_buf_size];
	char *buf = static_buf;

	// The list is read twice when the text does not fit the stack buffer.
	va_list list_copy;
	va_copy(list_copy, p_list);
	int len = vsnprintf(buf, static_buf_size, p_format, p_list);
	if (len >= static_buf_size) {
		buf = (char *)Memory::alloc_static((size_t)len + 1);
		len = vsnprintf(buf, (size_t)len + 1, p_format, list_copy);
	}
	va_end(list_copy);

	// A format the C library cannot encode yields nothing to deliver.
	const String text = len > 0 ? String::utf8(buf, len) : String();
	if (buf != static_buf) {
		Memory::free_static(buf);
	}
	if (len < 0) {
		return;
	}

	const Vector<Ref<CoreBind::Logger>> current = snapshot();
	for (const Ref<CoreBind::Logger> &logger : current) {
		logger->log_message(text, p_err);
	}
}

void OS::LoggerBind::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorHandlerType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
	if (!::Logger::is_output_enabled(true)) {
		return;
	}

	TypedArray<ScriptBacktrace> backtraces;
	backtraces.resize(p_script_backtraces.size());
	for (int i = 0; i < p_script_backtraces.size(); i++) {
		backtraces[i] = p_script_backtraces[i];
	}

	const Vector<Ref<CoreBind::Logger>> current = snapshot();
	for (const Ref<CoreBind::Logger> &logger : current) {
		logger->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type, backtraces);
	}
}

////// OS: script loggers //////

// The list's lock is never held while an error is reported: the report itself
// reaches the adapter, possibly from a thread that holds the print lock.

void OS::add_logger(const Ref<Logger> &p_logger) {
	ERR_FAIL_COND(p_logger.is_null());

	if (!logger_bind) {
		// Without the engine OS there is no logger list to join.
		ERR_FAIL_NULL(::OS::get_singleton());
		logger_bind = memnew(LoggerBind);
		::OS::get_singleton()->add_logger(logger_bind);
	}

	bool already_added;
	{
		MutexLock lock(logger_bind->loggers_mutex);
		already_added = logger_bind->loggers.find(p_logger) != -1;
		if (!already_added) {
			logger_bind->loggers.push_back(p_logger);
		}
	}
	if (unlikely(already_added)) {
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"logger_bind->loggers.find(p_logger) != -1\" is true.", "Could not add logger, as it has already been added.");
	}
}

void OS::remove_logger(const Ref<Logger> &p_logger) {
	ERR_FAIL_COND(p_logger.is_null());

	Ref<Logger> released; // Let go after the lock, so its destructor runs unlocked.
	if (logger_bind) {
		MutexLock lock(logger_bind->loggers_mutex);
		const int64_t idx = logger_bind->loggers.find(p_logger);
		if (idx != -1) {
			released = logger_bind->loggers[idx];
			logger_bind->loggers.remove_at(idx);
		}
	}
	if (unlikely(released.is_null())) {
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!logger_bind || logger_bind->loggers.find(p_logger) == -1\" is true.", "Could not remove logger, as it hasn't been added.");
	}
}

void OS::remove_loggers_of_language(ScriptLanguage *p_language) {
	if (!logger_bind) {
		return;
	}

	Vector<Ref<Logger>> removed; // Released after the lock is let go.
	MutexLock lock(logger_bind->loggers_mutex);
	for (const Ref<Logger> &logger : logger_bind->loggers) {
		ScriptInstance *si = logger->get_script_instance();
		if (si && si->get_language() == p_language) {
			removed.push_back(logger);
		}
	}
	for (const Ref<Logger> &logger : removed) {
		logger_bind->loggers.erase(logger);
	}
}

void OS::_clear_script_loggers() {
	if (!logger_bind) {
		return;
	}
	Vector<Ref<Logger>> removed;
	{
		MutexLock lock(logger_bind->loggers_mutex);
		removed = logger_bind->loggers;
		logger_bind->loggers.clear();
	}
}

} // namespace CoreBind
