#pragma once

// Records every error report while alive, so tests can assert on the exact texts.

#include "core/error/error_macros.h"

#include <string>
#include <vector>

struct CapturedError {
	std::string function;
	std::string file;
	int line = 0;
	std::string error;
	std::string message;
	bool editor_notify = false;
	ErrorHandlerType type = ERR_HANDLER_ERROR;
};

class ErrorCapture {
	ErrorHandlerList handler;

	static void _handle(void *p_userdata, const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type) {
		ErrorCapture *self = (ErrorCapture *)p_userdata;
		self->errors.push_back({ p_function ? p_function : "", p_file ? p_file : "", p_line, p_error ? p_error : "", p_message ? p_message : "", p_editor_notify, p_type });
	}

public:
	std::vector<CapturedError> errors;

	ErrorCapture() {
		handler.errfunc = _handle;
		handler.userdata = this;
		add_error_handler(&handler);
	}
	~ErrorCapture() { remove_error_handler(&handler); }

	ErrorCapture(const ErrorCapture &) = delete;
	ErrorCapture &operator=(const ErrorCapture &) = delete;

	size_t count() const { return errors.size(); }
	bool empty() const { return errors.empty(); }
	void clear() { errors.clear(); }
	const CapturedError &last() const { return errors.back(); }
	// True when some report's error text or message contains the fragment.
	bool has(const std::string &p_fragment) const {
		for (const CapturedError &e : errors) {
			if (e.error.find(p_fragment) != std::string::npos || e.message.find(p_fragment) != std::string::npos) {
				return true;
			}
		}
		return false;
	}
};
