#include "core/io/logger.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/os/time.h"
#include "core/string/print_string.h"
#include "core/string/regex.h"
#include "core/templates/rb_set.h"

#include <cstdio>
#include <ctime>

bool Logger::flush_stdout_on_print = true;

bool Logger::is_output_enabled(bool p_err) {
	return p_err ? is_print_error_enabled() : is_print_line_enabled();
}

void Logger::set_flush_on_print(bool p_flush) {
	flush_stdout_on_print = p_flush;
}

void Logger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool /*p_editor_notify*/, ErrorHandlerType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
	if (!is_print_error_enabled()) {
		return;
	}

	const char *err_details;
	if (p_rationale && *p_rationale) {
		err_details = p_rationale;
	} else {
		err_details = p_code ? p_code : "";
	}

	logf_error("%s: %s\n", _error_handler_type_string(p_type), err_details);
	logf_error("   at: %s (%s:%i)\n", p_function ? p_function : "", p_file ? p_file : "", p_line);
	for (const Ref<ScriptBacktrace> &backtrace : p_script_backtraces) {
		if (backtrace.is_valid() && !backtrace->is_empty()) {
			logf_error("%s\n", backtrace->format(3, 4).utf8().get_data());
		}
	}
}

void Logger::logf(const char *p_format, ...) {
	if (!is_output_enabled(false)) {
		return;
	}
	va_list argp;
	va_start(argp, p_format);
	logv(p_format, argp, false);
	va_end(argp);
}

void Logger::logf_error(const char *p_format, ...) {
	if (!is_output_enabled(true)) {
		return;
	}
	va_list argp;
	va_start(argp, p_format);
	logv(p_format, argp, true);
	va_end(argp);
}

void StdLogger::logv(const char *p_format, va_list p_list, bool p_err) {
	if (!is_output_enabled(p_err)) {
		return;
	}
	if (p_err) {
		vfprintf(stderr, p_format, p_list);
	} else {
		vprintf(p_format, p_list);
		if (should_flush_stdout()) {
			fflush(stdout);
		}
	}
}

////////////////////////////////////////////////////////////////////////////////
// RotatedFileLogger

// The local time as YYYY-MM-DDTHH:MM:SS, from Time when it exists.
static String _log_stamp() {
	if (Time::get_singleton() && OS::get_singleton()) {
		return Time::get_singleton()->get_datetime_string_from_system();
	}
	const time_t now = time(nullptr);
	struct tm parts = {};
	localtime_r(&now, &parts);
	char buf[80];
	snprintf(buf, sizeof(buf), "%04d-%02d-%02dT%02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
	return String(buf);
}

void RotatedFileLogger::clear_old_backups() {
	const int max_backups = max_files - 1; // The current log is one of the files.

	const String basename = base_path.get_file().get_basename();
	const String extension = base_path.get_extension();

	Ref<DirAccess> da = DirAccess::open(base_path.get_base_dir());
	if (da.is_null()) {
		return;
	}

	da->list_dir_begin();
	String f = da->get_next();
	// Code-point order: the time stamps sort oldest first.
	RBSet<String> backups;
	while (!f.is_empty()) {
		if (!da->current_is_dir() && f.begins_with(basename) && f.get_extension() == extension && f != base_path.get_file()) {
			backups.insert(f);
		}
		f = da->get_next();
	}
	da->list_dir_end();

	if (backups.size() > max_backups) {
		int to_delete = backups.size() - max_backups;
		for (RBSet<String>::Element *E = backups.front(); E && to_delete > 0; E = E->next(), --to_delete) {
			da->remove(E->get());
		}
	}
}

void RotatedFileLogger::rotate_file() {
	file.unref();

	if (FileAccess::exists(base_path)) {
		if (max_files > 1) {
			String timestamp = _log_stamp().replace(":", ".");
			String backup_name = base_path.get_basename() + timestamp;
			if (!base_path.get_extension().is_empty()) {
				backup_name += "." + base_path.get_extension();
			}

			Ref<DirAccess> da = DirAccess::open(base_path.get_base_dir());
			if (da.is_valid()) {
				da->copy(base_path, backup_name);
			}
			clear_old_backups();
		}
	} else {
		Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_USERDATA);
		if (da.is_valid()) {
			da->make_dir_recursive(base_path.get_base_dir());
		}
	}

	file = FileAccess::open(base_path, FileAccess::WRITE);
}

RotatedFileLogger::RotatedFileLogger(const String &p_base_path, int p_max_files) :
		base_path(p_base_path.simplify_path()),
		max_files(p_max_files > 0 ? p_max_files : 1) {
	rotate_file();

	// ESC [ then digits and semicolons, then one letter: the terminal colour codes.
	strip_ansi_regex.instantiate();
	strip_ansi_regex->compile(String::chr(0x1b) + "\\[((?:\\d|;)*)([a-zA-Z])");
}

void RotatedFileLogger::logv(const char *p_format, va_list p_list, bool p_err) {
	if (!is_output_enabled(p_err)) {
		return;
	}
	if (file.is_null()) {
		return;
	}

	const int static_buf_size = 512;
	char static_buf[static_buf_size];
	char *buf = static_buf;
	va_list list_copy;
	va_copy(list_copy, p_list);
	const int len = vsnprintf(buf, static_buf_size, p_format, p_list);
	if (len < 0) {
		va_end(list_copy);
		return;
	}
	if (len >= static_buf_size) {
		buf = (char *)Memory::alloc_static((size_t)len + 1);
		if (buf == nullptr) {
			va_end(list_copy);
			return;
		}
		vsnprintf(buf, (size_t)len + 1, p_format, list_copy);
	}
	va_end(list_copy);

	String str_buf = String::utf8(buf, len);
	if (buf != static_buf) {
		Memory::free_static(buf);
	}
	if (strip_ansi_regex.is_valid() && strip_ansi_regex->is_valid()) {
		str_buf = strip_ansi_regex->sub(str_buf, "", true);
	}

	file->store_string(str_buf);

	if (p_err || should_flush_stdout()) {
		file->flush();
	}
}

RotatedFileLogger::~RotatedFileLogger() {
}

////////////////////////////////////////////////////////////////////////////////
// CompositeLogger

CompositeLogger::CompositeLogger(const Vector<Logger *> &p_loggers) :
		loggers(p_loggers) {
}

void CompositeLogger::logv(const char *p_format, va_list p_list, bool p_err) {
	// No switch test here: raw prints pass the line switch on purpose, and each
	// logger applies the switches itself.
	for (int i = 0; i < loggers.size(); ++i) {
		// Each logger consumes the list, so each gets its own copy.
		va_list list_copy;
		va_copy(list_copy, p_list);
		loggers[i]->logv(p_format, list_copy, p_err);
		va_end(list_copy);
	}
}

void CompositeLogger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorHandlerType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
	if (!is_print_error_enabled()) {
		return;
	}
	for (int i = 0; i < loggers.size(); ++i) {
		loggers[i]->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type, p_script_backtraces);
	}
}

void CompositeLogger::add_logger(Logger *p_logger) {
	ERR_FAIL_NULL(p_logger);
	loggers.push_back(p_logger);
}

CompositeLogger::~CompositeLogger() {
	for (int i = 0; i < loggers.size(); ++i) {
		memdelete(loggers[i]);
	}
}
