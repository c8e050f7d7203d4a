#pragma once

// Errors are reported, not thrown. A failed check hands the function name, source file,
// line, a condition text fixed at build time and an optional message to the central
// reporter, then returns a fallback, continues, breaks or (fatal checks) stops the process.

#include "core/typedefs.h"

#include <atomic>

class String;

enum ErrorHandlerType {
	ERR_HANDLER_ERROR,
	ERR_HANDLER_WARNING,
	ERR_HANDLER_SCRIPT,
	ERR_HANDLER_SHADER,
};

// Printed name of a report kind ("ERROR", "WARNING", "SCRIPT ERROR", "SHADER ERROR", else "UNKNOWN ERROR").
const char *_error_handler_type_string(int p_type);

typedef void (*ErrorHandlerFunc)(void *p_userdata, const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type);

// Owned by whoever registers it; the reporter only links it into its list.
struct ErrorHandlerList {
	ErrorHandlerFunc errfunc = nullptr;
	void *userdata = nullptr;
	ErrorHandlerList *next = nullptr;
};

void add_error_handler(ErrorHandlerList *p_handler);
void remove_error_handler(const ErrorHandlerList *p_handler);

// The process-wide recursive lock shared by the error-handler list and the print-handler list.
void _global_lock();
void _global_unlock();

// Where the reporter sends a report when an OS exists. The OS layer installs these at
// start-up and removes them at exit; without them the fallback format goes to stderr.
typedef void (*ErrorOSPrintFunc)(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type);
typedef void (*ErrorOSPrintErrFunc)(const char *p_text);
void _set_error_os_output(ErrorOSPrintFunc p_print_error, ErrorOSPrintErrFunc p_printerr);

void _report_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
void _report_error(const char *p_function, const char *p_file, int p_line, const char *p_error, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
void _report_error(const char *p_function, const char *p_file, int p_line, const String &p_error, const char *p_message, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
void _report_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const String &p_message, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
void _report_error(const char *p_function, const char *p_file, int p_line, const String &p_error, const String &p_message, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
void _report_error(const char *p_function, const char *p_file, int p_line, const String &p_error, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
void _report_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const char *p_message = "", bool p_editor_notify = false, bool p_fatal = false);
void _report_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const String &p_message, bool p_editor_notify = false, bool p_fatal = false);
void _report_error_immediately(const String &p_text, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
// The same for text that is already UTF-8.
void _report_error_immediately_utf8(const char *p_text, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
void _flush_stdout();

// Older spelling used by some call sites.
#define _err_print_error _report_error
#define _err_print_index_error _report_index_error

// Stops the process without unwinding: an illegal-instruction trap.
[[noreturn]] _ALWAYS_INLINE_ void _err_crash() {
	_flush_stdout();
	__builtin_trap();
}

#define FUNCTION_STR __FUNCTION__

#define GENERATE_TRAP() __builtin_trap()

// Index checks: negative or not below the size fails (the unsigned forms only test the upper bound).

#define ERR_FAIL_INDEX(m_index, m_size)                                                                     \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                 \
		_report_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size)); \
		return;                                                                                             \
	} else                                                                                                  \
		((void)0)

#define ERR_FAIL_INDEX_MSG(m_index, m_size, m_msg)                                                                 \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                        \
		_report_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), m_msg); \
		return;                                                                                                    \
	} else                                                                                                         \
		((void)0)

#define ERR_FAIL_INDEX_EDMSG(m_index, m_size, m_msg)                                                                     \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                              \
		_report_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), m_msg, true); \
		return;                                                                                                          \
	} else                                                                                                               \
		((void)0)

#define ERR_FAIL_INDEX_V(m_index, m_size, m_retval)                                                         \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                 \
		_report_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size)); \
		return m_retval;                                                                                    \
	} else                                                                                                  \
		((void)0)

#define ERR_FAIL_INDEX_V_MSG(m_index, m_size, m_retval, m_msg)                                                     \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                        \
		_report_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), m_msg); \
		return m_retval;                                                                                           \
	} else                                                                                                         \
		((void)0)

#define ERR_FAIL_INDEX_V_EDMSG(m_index, m_size, m_retval, m_msg)                                                         \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                              \
		_report_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), m_msg, true); \
		return m_retval;                                                                                                 \
	} else                                                                                                               \
		((void)0)

#define ERR_FAIL_UNSIGNED_INDEX(m_index, m_size)                                                            \
	if (unlikely((m_index) >= (m_size))) {                                                                  \
		_report_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size)); \
		return;                                                                                             \
	} else                                                                                                  \
		((void)0)

#define ERR_FAIL_UNSIGNED_INDEX_MSG(m_index, m_size, m_msg)                                                        \
	if (unlikely((m_index) >= (m_size))) {                                                                         \
		_report_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), m_msg); \
		return;                                                                                                    \
	} else                                                                                                         \
		((void)0)

#define ERR_FAIL_UNSIGNED_INDEX_V(m_index, m_size, m_retval)                                                \
	if (unlikely((m_index) >= (m_size))) {                                                                  \
		_report_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size)); \
		return m_retval;                                                                                    \
	} else                                                                                                  \
		((void)0)

#define ERR_FAIL_UNSIGNED_INDEX_V_MSG(m_index, m_size, m_retval, m_msg)                                            \
	if (unlikely((m_index) >= (m_size))) {                                                                         \
		_report_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), m_msg); \
		return m_retval;                                                                                           \
	} else                                                                                                         \
		((void)0)

#define CRASH_BAD_INDEX(m_index, m_size)                                                                                      \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                                   \
		_report_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), "", false, true); \
		_err_crash();                                                                                                         \
	} else                                                                                                                    \
		((void)0)

#define CRASH_BAD_INDEX_MSG(m_index, m_size, m_msg)                                                                              \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                                      \
		_report_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), m_msg, false, true); \
		_err_crash();                                                                                                            \
	} else                                                                                                                       \
		((void)0)

#define CRASH_BAD_UNSIGNED_INDEX(m_index, m_size)                                                                             \
	if (unlikely((m_index) >= (m_size))) {                                                                                    \
		_report_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), "", false, true); \
		_err_crash();                                                                                                         \
	} else                                                                                                                    \
		((void)0)

#define CRASH_BAD_UNSIGNED_INDEX_MSG(m_index, m_size, m_msg)                                                                     \
	if (unlikely((m_index) >= (m_size))) {                                                                                       \
		_report_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), m_msg, false, true); \
		_err_crash();                                                                                                            \
	} else                                                                                                                       \
		((void)0)

// Null parameters.

#define ERR_FAIL_NULL(m_param)                                                                          \
	if (unlikely(m_param == nullptr)) {                                                                 \
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null."); \
		return;                                                                                         \
	} else                                                                                              \
		((void)0)

#define ERR_FAIL_NULL_MSG(m_param, m_msg)                                                                      \
	if (unlikely(m_param == nullptr)) {                                                                        \
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null.", m_msg); \
		return;                                                                                                \
	} else                                                                                                     \
		((void)0)

#define ERR_FAIL_NULL_EDMSG(m_param, m_msg)                                                                          \
	if (unlikely(m_param == nullptr)) {                                                                              \
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null.", m_msg, true); \
		return;                                                                                                      \
	} else                                                                                                           \
		((void)0)

#define ERR_FAIL_NULL_V(m_param, m_retval)                                                              \
	if (unlikely(m_param == nullptr)) {                                                                 \
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null."); \
		return m_retval;                                                                                \
	} else                                                                                              \
		((void)0)

#define ERR_FAIL_NULL_V_MSG(m_param, m_retval, m_msg)                                                          \
	if (unlikely(m_param == nullptr)) {                                                                        \
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null.", m_msg); \
		return m_retval;                                                                                       \
	} else                                                                                                     \
		((void)0)

#define ERR_FAIL_NULL_V_EDMSG(m_param, m_retval, m_msg)                                                              \
	if (unlikely(m_param == nullptr)) {                                                                              \
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null.", m_msg, true); \
		return m_retval;                                                                                             \
	} else                                                                                                           \
		((void)0)

// Conditions.

#define ERR_FAIL_COND(m_cond)                                                                          \
	if (unlikely(m_cond)) {                                                                            \
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true."); \
		return;                                                                                        \
	} else                                                                                             \
		((void)0)

#define ERR_FAIL_COND_MSG(m_cond, m_msg)                                                                      \
	if (unlikely(m_cond)) {                                                                                   \
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true.", m_msg); \
		return;                                                                                               \
	} else                                                                                                    \
		((void)0)

#define ERR_FAIL_COND_EDMSG(m_cond, m_msg)                                                                          \
	if (unlikely(m_cond)) {                                                                                         \
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true.", m_msg, true); \
		return;                                                                                                     \
	} else                                                                                                          \
		((void)0)

#define ERR_FAIL_COND_V(m_cond, m_retval)                                                                                         \
	if (unlikely(m_cond)) {                                                                                                       \
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Returning: " _STR(m_retval)); \
		return m_retval;                                                                                                          \
	} else                                                                                                                        \
		((void)0)

#define ERR_FAIL_COND_V_MSG(m_cond, m_retval, m_msg)                                                                                     \
	if (unlikely(m_cond)) {                                                                                                              \
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Returning: " _STR(m_retval), m_msg); \
		return m_retval;                                                                                                                 \
	} else                                                                                                                               \
		((void)0)

#define ERR_FAIL_COND_V_EDMSG(m_cond, m_retval, m_msg)                                                                                         \
	if (unlikely(m_cond)) {                                                                                                                    \
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Returning: " _STR(m_retval), m_msg, true); \
		return m_retval;                                                                                                                       \
	} else                                                                                                                                     \
		((void)0)

#define ERR_CONTINUE(m_cond)                                                                                       \
	if (unlikely(m_cond)) {                                                                                        \
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Continuing."); \
		continue;                                                                                                  \
	} else                                                                                                         \
		((void)0)

#define ERR_CONTINUE_MSG(m_cond, m_msg)                                                                                   \
	if (unlikely(m_cond)) {                                                                                               \
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Continuing.", m_msg); \
		continue;                                                                                                         \
	} else                                                                                                                \
		((void)0)

#define ERR_CONTINUE_EDMSG(m_cond, m_msg)                                                                                       \
	if (unlikely(m_cond)) {                                                                                                     \
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Continuing.", m_msg, true); \
		continue;                                                                                                               \
	} else                                                                                                                      \
		((void)0)

#define ERR_BREAK(m_cond)                                                                                        \
	if (unlikely(m_cond)) {                                                                                      \
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Breaking."); \
		break;                                                                                                   \
	} else                                                                                                       \
		((void)0)

#define ERR_BREAK_MSG(m_cond, m_msg)                                                                                    \
	if (unlikely(m_cond)) {                                                                                             \
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Breaking.", m_msg); \
		break;                                                                                                          \
	} else                                                                                                              \
		((void)0)

#define ERR_BREAK_EDMSG(m_cond, m_msg)                                                                                        \
	if (unlikely(m_cond)) {                                                                                                   \
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Breaking.", m_msg, true); \
		break;                                                                                                                \
	} else                                                                                                                    \
		((void)0)

#define CRASH_COND(m_cond)                                                                                    \
	if (unlikely(m_cond)) {                                                                                   \
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Condition \"" _STR(m_cond) "\" is true."); \
		_err_crash();                                                                                         \
	} else                                                                                                    \
		((void)0)

#define CRASH_COND_MSG(m_cond, m_msg)                                                                                \
	if (unlikely(m_cond)) {                                                                                          \
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Condition \"" _STR(m_cond) "\" is true.", m_msg); \
		_err_crash();                                                                                                \
	} else                                                                                                           \
		((void)0)

// Unconditional failures.

#define ERR_FAIL()                                                                \
	if (true) {                                                                   \
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed."); \
		return;                                                                   \
	} else                                                                        \
		((void)0)

#define ERR_FAIL_MSG(m_msg)                                                              \
	if (true) {                                                                          \
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.", m_msg); \
		return;                                                                          \
	} else                                                                               \
		((void)0)

#define ERR_FAIL_EDMSG(m_msg)                                                                  \
	if (true) {                                                                                \
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.", m_msg, true); \
		return;                                                                                \
	} else                                                                                     \
		((void)0)

#define ERR_FAIL_V(m_retval)                                                                                        \
	if (true) {                                                                                                     \
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: " _STR(m_retval)); \
		return m_retval;                                                                                            \
	} else                                                                                                          \
		((void)0)

#define ERR_FAIL_V_MSG(m_retval, m_msg)                                                                                    \
	if (true) {                                                                                                            \
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: " _STR(m_retval), m_msg); \
		return m_retval;                                                                                                   \
	} else                                                                                                                 \
		((void)0)

#define ERR_FAIL_V_EDMSG(m_retval, m_msg)                                                                                        \
	if (true) {                                                                                                                  \
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: " _STR(m_retval), m_msg, true); \
		return m_retval;                                                                                                         \
	} else                                                                                                                       \
		((void)0)

#define CRASH_NOW()                                                                        \
	if (true) {                                                                            \
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Method/function failed."); \
		_err_crash();                                                                      \
	} else                                                                                 \
		((void)0)

#define CRASH_NOW_MSG(m_msg)                                                                      \
	if (true) {                                                                                   \
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Method/function failed.", m_msg); \
		_err_crash();                                                                             \
	} else                                                                                        \
		((void)0)

// Plain prints: the message itself is the error text.

#define ERR_PRINT(m_msg) _report_error(FUNCTION_STR, __FILE__, __LINE__, m_msg)

#define ERR_PRINT_ED(m_msg) _report_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, true)

#define ERR_PRINT_ONCE(m_msg)                                                 \
	if (true) {                                                               \
		static std::atomic<bool> _err_first_print(true);                      \
		if (_err_first_print.exchange(false, std::memory_order_relaxed)) {    \
			_report_error(FUNCTION_STR, __FILE__, __LINE__, m_msg);           \
		}                                                                     \
	} else                                                                    \
		((void)0)

#define ERR_PRINT_ONCE_ED(m_msg)                                              \
	if (true) {                                                               \
		static std::atomic<bool> _err_first_print(true);                      \
		if (_err_first_print.exchange(false, std::memory_order_relaxed)) {    \
			_report_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, true);     \
		}                                                                     \
	} else                                                                    \
		((void)0)

#define WARN_PRINT(m_msg) _report_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, false, ERR_HANDLER_WARNING)

#define WARN_PRINT_ED(m_msg) _report_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, true, ERR_HANDLER_WARNING)

#define WARN_PRINT_ONCE(m_msg)                                                                      \
	if (true) {                                                                                     \
		static std::atomic<bool> _warn_first_print(true);                                           \
		if (_warn_first_print.exchange(false, std::memory_order_relaxed)) {                         \
			_report_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, false, ERR_HANDLER_WARNING);     \
		}                                                                                           \
	} else                                                                                          \
		((void)0)

#define WARN_PRINT_ONCE_ED(m_msg)                                                                  \
	if (true) {                                                                                    \
		static std::atomic<bool> _warn_first_print(true);                                          \
		if (_warn_first_print.exchange(false, std::memory_order_relaxed)) {                        \
			_report_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, true, ERR_HANDLER_WARNING);     \
		}                                                                                          \
	} else                                                                                         \
		((void)0)

#define WARN_DEPRECATED                                                                                                                             \
	if (true) {                                                                                                                                     \
		static std::atomic<bool> _warn_deprecated(false);                                                                                           \
		if (!_warn_deprecated.exchange(true, std::memory_order_relaxed)) {                                                                          \
			_report_error(FUNCTION_STR, __FILE__, __LINE__, "This method has been deprecated and will be removed in the future.", false, ERR_HANDLER_WARNING); \
		}                                                                                                                                           \
	} else                                                                                                                                          \
		((void)0)

#define WARN_DEPRECATED_MSG(m_msg)                                                                                                                         \
	if (true) {                                                                                                                                            \
		static std::atomic<bool> _warn_deprecated(false);                                                                                                  \
		if (!_warn_deprecated.exchange(true, std::memory_order_relaxed)) {                                                                                 \
			_report_error(FUNCTION_STR, __FILE__, __LINE__, "This method has been deprecated and will be removed in the future.", m_msg, false, ERR_HANDLER_WARNING); \
		}                                                                                                                                                  \
	} else                                                                                                                                                 \
		((void)0)

// Development-only checks: compiled in debug builds, fatal when they fail.
#ifdef DEV_ENABLED
#define DEV_ASSERT(m_cond)                                                                                        \
	if (unlikely(!(m_cond))) {                                                                                    \
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "FATAL: DEV_ASSERT failed  \"" _STR(m_cond) "\" is false."); \
		_err_crash();                                                                                             \
	} else                                                                                                        \
		((void)0)
#else
#define DEV_ASSERT(m_cond)
#endif
