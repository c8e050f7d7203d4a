#include "core/error/error_macros.h"

#include <cinttypes>
#include <cstdio>
#include <mutex>

namespace {

// Created by a static initialiser and alive until static destruction: reports may come
// from other static initialisers and destructors. Never destroyed, so it outlives them all.
std::recursive_mutex &global_mutex() {
	static std::recursive_mutex *mutex = new std::recursive_mutex;
	return *mutex;
}

ErrorHandlerList *error_handler_list = nullptr;

// True while this thread is inside the reporter; a report raised by a logger or a
// handler then takes the fallback path instead of recursing.
thread_local bool reporting = false;

std::atomic<ErrorOSPrintFunc> os_print_error{ nullptr };
std::atomic<ErrorOSPrintErrFunc> os_printerr{ nullptr };

void print_fallback(bool p_reentry, const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, ErrorHandlerType p_type) {
	if (p_reentry) {
		fprintf(stderr, "While attempting to print an error, another error was printed:\n");
	}
	const char *details = (p_message && p_message[0]) ? p_message : p_error;
	fprintf(stderr, "%s: %s\n", _error_handler_type_string(p_type), details ? details : "");
	if (p_function && p_file) {
		fprintf(stderr, "   at: %s (%s:%i)\n", p_function, p_file, p_line);
	}
}

} // namespace

const char *_error_handler_type_string(int p_type) {
	switch (p_type) {
		case ERR_HANDLER_ERROR:
			return "ERROR";
		case ERR_HANDLER_WARNING:
			return "WARNING";
		case ERR_HANDLER_SCRIPT:
			return "SCRIPT ERROR";
		case ERR_HANDLER_SHADER:
			return "SHADER ERROR";
	}
	return "UNKNOWN ERROR";
}

void _global_lock() {
	global_mutex().lock();
}

void _global_unlock() {
	global_mutex().unlock();
}

void _set_error_os_output(ErrorOSPrintFunc p_print_error, ErrorOSPrintErrFunc p_printerr) {
	os_print_error.store(p_print_error);
	os_printerr.store(p_printerr);
}

void add_error_handler(ErrorHandlerList *p_handler) {
	std::lock_guard<std::recursive_mutex> lock(global_mutex());
	// A record already in the list moves to the front instead of being linked twice.
	remove_error_handler(p_handler);
	p_handler->next = error_handler_list;
	error_handler_list = p_handler;
}

void remove_error_handler(const ErrorHandlerList *p_handler) {
	std::lock_guard<std::recursive_mutex> lock(global_mutex());
	ErrorHandlerList *prev = nullptr;
	ErrorHandlerList *l = error_handler_list;
	while (l) {
		if (l == p_handler) {
			if (prev) {
				prev->next = l->next;
			} else {
				error_handler_list = l->next;
			}
			break;
		}
		prev = l;
		l = l->next;
	}
}

void _report_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type) {
	if (reporting) {
		print_fallback(true, p_function, p_file, p_line, p_error, p_message, p_type);
		return;
	}
	reporting = true;

	ErrorOSPrintFunc print = os_print_error.load();
	if (print) {
		print(p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_type);
	} else {
		print_fallback(false, p_function, p_file, p_line, p_error, p_message, p_type);
	}

	{
		std::lock_guard<std::recursive_mutex> lock(global_mutex());
		for (ErrorHandlerList *l = error_handler_list; l; l = l->next) {
			l->errfunc(l->userdata, p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_type);
		}
	}

	reporting = false;
}

void _report_error(const char *p_function, const char *p_file, int p_line, const char *p_error, bool p_editor_notify, ErrorHandlerType p_type) {
	_report_error(p_function, p_file, p_line, p_error, "", p_editor_notify, p_type);
}

void _report_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const char *p_message, bool p_editor_notify, bool p_fatal) {
	// Expression texts are short source fragments; a fixed buffer keeps this path allocation-free.
	char text[1024];
	snprintf(text, sizeof(text), "%sIndex %s = %" PRId64 " is out of bounds (%s = %" PRId64 ").", p_fatal ? "FATAL: " : "", p_index_str, p_index, p_size_str, p_size);
	_report_error(p_function, p_file, p_line, text, p_message, p_editor_notify, ERR_HANDLER_ERROR);
}

void _report_error_immediately_utf8(const char *p_text, ErrorHandlerType p_type) {
	if (reporting) {
		print_fallback(true, nullptr, nullptr, 0, p_text, "", p_type);
		return;
	}
	reporting = true;

	ErrorOSPrintErrFunc printerr = os_printerr.load();
	if (printerr) {
		// "<kind>: <text>\n", assembled without a format so any length fits.
		const char *kind = _error_handler_type_string(p_type);
		const size_t kind_len = strlen(kind);
		const size_t text_len = strlen(p_text);
		const size_t len = kind_len + text_len + 4;
		char stack_buf[512];
		char *buf = len <= sizeof(stack_buf) ? stack_buf : (char *)malloc(len);
		if (buf) {
			memcpy(buf, kind, kind_len);
			memcpy(buf + kind_len, ": ", 2);
			memcpy(buf + kind_len + 2, p_text, text_len);
			buf[kind_len + 2 + text_len] = '\n';
			buf[kind_len + 3 + text_len] = '\0';
			printerr(buf);
			if (buf != stack_buf) {
				free(buf);
			}
		}
	} else {
		print_fallback(false, nullptr, nullptr, 0, p_text, "", p_type);
	}

	{
		std::lock_guard<std::recursive_mutex> lock(global_mutex());
		for (ErrorHandlerList *l = error_handler_list; l; l = l->next) {
			l->errfunc(l->userdata, "", "", 0, p_text, "", false, p_type);
		}
	}

	reporting = false;
}

void _flush_stdout() {
	fflush(stdout);
}
