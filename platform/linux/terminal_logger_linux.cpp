#include "platform/linux/terminal_logger_linux.h"

#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/object/script_backtrace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

// Writes all bytes, going on after partial writes; failures are dropped, since a logger
// has nowhere to report its own.
static void _write_all(int p_fd, const char *p_data, size_t p_len) {
	while (p_len > 0) {
		const ssize_t done = write(p_fd, p_data, p_len);
		if (done < 0 && errno == EINTR) {
			continue;
		}
		if (done <= 0) {
			return;
		}
		p_data += done;
		p_len -= (size_t)done;
	}
}

void TerminalLogger::logv(const char *p_format, va_list p_list, bool p_err) {
	if (!is_output_enabled(p_err)) {
		return;
	}
	char buf[1024];
	va_list list_copy;
	va_copy(list_copy, p_list);
	const int len = vsnprintf(buf, sizeof(buf), p_format, p_list);
	if (len < 0) {
		va_end(list_copy);
		return;
	}
	if (len < (int)sizeof(buf)) {
		_write_all(p_err ? STDERR_FILENO : STDOUT_FILENO, buf, (size_t)len);
	} else {
		// Longer messages are formatted again into a buffer of their own size.
		char *big = (char *)memalloc((size_t)len + 1);
		vsnprintf(big, (size_t)len + 1, p_format, list_copy);
		_write_all(p_err ? STDERR_FILENO : STDOUT_FILENO, big, (size_t)len);
		memfree(big);
	}
	va_end(list_copy);
}

void TerminalLogger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorHandlerType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
	if (!is_output_enabled(true)) {
		return;
	}
	if (!OS::get_singleton() || OS::get_singleton()->get_stdout_type() != OS::STD_HANDLE_CONSOLE) {
		Logger::log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type, p_script_backtraces);
		return;
	}

	// Header text, its colour (terminal colour number) and the indent that lines up
	// the "at:" line under the message.
	const char *header = "UNKNOWN ERROR";
	int colour = 31;
	const char *indent = "           ";
	switch (p_type) {
		case ERR_HANDLER_ERROR:
			header = "ERROR";
			colour = 31;
			indent = "   ";
			break;
		case ERR_HANDLER_WARNING:
			header = "WARNING";
			colour = 33;
			indent = "     ";
			break;
		case ERR_HANDLER_SCRIPT:
			header = "SCRIPT ERROR";
			colour = 35;
			indent = "          ";
			break;
		case ERR_HANDLER_SHADER:
			header = "SHADER ERROR";
			colour = 36;
			indent = "          ";
			break;
	}

	const char *rationale = p_rationale ? p_rationale : "";
	const char *code = p_code ? p_code : "";
	const char *function = p_function ? p_function : "";
	const char *file = p_file ? p_file : "";

	// Bright header, message in the plain colour, location in grey, then the terminal's
	// own colours again; the background is never touched.
	logf_error("\x1b[1;%dm%s:", colour, header);
	logf_error("\x1b[0;%dm %s\n", colour, rationale[0] ? rationale : code);
	if (rationale[0]) {
		logf_error("\x1b[0;90m%sat: (%s:%i)\n", indent, file, p_line);
	} else {
		logf_error("\x1b[0;90m%sat: %s (%s:%i)\n", indent, function, file, p_line);
	}
	const int indent_len = (int)strlen(indent);
	for (const Ref<ScriptBacktrace> &backtrace : p_script_backtraces) {
		if (backtrace.is_valid() && !backtrace->is_empty()) {
			logf_error("%s\n", backtrace->format(indent_len, 4).utf8().get_data());
		}
	}
	logf_error("\x1b[0m");
}
