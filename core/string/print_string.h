#pragma once

#include "core/string/ustring.h"

// Called for every print after the OS logger has written it; runs on the printing
// thread under the global handler lock. p_string is the text as given (rich prints
// keep their tags).
typedef void (*PrintHandlerFunc)(void *p_userdata, const String &p_string, bool p_error, bool p_rich);

// Owned by whoever registers it; the print functions only link it.
struct PrintHandlerList {
	PrintHandlerFunc printfunc = nullptr;
	void *userdata = nullptr;

	PrintHandlerList *next = nullptr;
};

void add_print_handler(PrintHandlerList *p_handler);
void remove_print_handler(const PrintHandlerList *p_handler);

// Process-wide switches; both start on. Off silences print_line/print_line_rich
// (respectively print_error) and the standard logger's matching stream.
void set_print_line_enabled(bool p_enabled);
bool is_print_line_enabled();
void set_print_error_enabled(bool p_enabled);
bool is_print_error_enabled();

void print_line(const String &p_string);
// Converts the bracket tags (b, i, u, s, code, color=..., ...) into terminal escape sequences.
void print_line_rich(const String &p_string);
void print_error(const String &p_string);
// No line feed, no switch test, no handlers.
void print_raw(const String &p_string);

bool is_print_verbose_enabled();

#define print_verbose(m_text)             \
	{                                     \
		if (is_print_verbose_enabled()) { \
			print_line(m_text);           \
		}                                 \
	}
