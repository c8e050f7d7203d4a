#include "core/string/print_string.h"

#include "core/error/error_macros.h"
#include "core/math/color.h"
#include "core/os/mutex.h"
#include "core/os/os.h"

#include <atomic>
#include <cstdio>
#include <cstring>

static PrintHandlerList *print_handler_list = nullptr;
static std::atomic<bool> print_line_enabled(true);
static std::atomic<bool> print_error_enabled(true);

// Set while this thread is inside a print function, so that a print raised by a
// handler or logger goes straight to the C streams instead of recursing.
static thread_local bool is_printing = false;

void add_print_handler(PrintHandlerList *p_handler) {
	ERR_FAIL_NULL(p_handler);
	lock_handler_lists();
	p_handler->next = print_handler_list;
	print_handler_list = p_handler;
	unlock_handler_lists();
}

void remove_print_handler(const PrintHandlerList *p_handler) {
	lock_handler_lists();

	PrintHandlerList *prev = nullptr;
	PrintHandlerList *l = print_handler_list;

	while (l) {
		if (l == p_handler) {
			if (prev) {
				prev->next = l->next;
			} else {
				print_handler_list = l->next;
			}
			break;
		}
		prev = l;
		l = l->next;
	}

	unlock_handler_lists();

	ERR_FAIL_NULL(l);
}

void set_print_line_enabled(bool p_enabled) {
	print_line_enabled.store(p_enabled, std::memory_order_relaxed);
}

bool is_print_line_enabled() {
	return print_line_enabled.load(std::memory_order_relaxed);
}

void set_print_error_enabled(bool p_enabled) {
	print_error_enabled.store(p_enabled, std::memory_order_relaxed);
}

bool is_print_error_enabled() {
	return print_error_enabled.load(std::memory_order_relaxed);
}

static void _call_print_handlers(const String &p_string, bool p_error, bool p_rich) {
	lock_handler_lists();
	for (PrintHandlerList *l = print_handler_list; l; l = l->next) {
		l->printfunc(l->userdata, p_string, p_error, p_rich);
	}
	unlock_handler_lists();
}

static void _print_reentered(FILE *p_stream, const char *p_text) {
	fprintf(p_stream, "While attempting to print a message, another message was printed:\n%s\n", p_text);
}

// Sends one finished line out: through the OS's logger when there is one, else straight
// to the standard stream, then to the print handlers. A message printed while another one
// is being printed only reports the clash, so a handler that prints cannot recurse.
static void _print_message(const String &p_string, const CharString &p_text, bool p_error, bool p_rich) {
	FILE *stream = p_error ? stderr : stdout;
	if (is_printing) {
		_print_reentered(stream, p_text.get_data());
		return;
	}

	is_printing = true;
	OS *os = OS::get_singleton();
	if (os) {
		if (p_error) {
			os->printerr("%s\n", p_text.get_data());
		} else if (p_rich) {
			os->print_rich("%s\n", p_text.get_data());
		} else {
			os->print("%s\n", p_text.get_data());
		}
	} else {
		// Before the OS exists (or after it is gone) there is no logger to go through.
		fprintf(stream, "%s\n", p_text.get_data());
	}
	_call_print_handlers(p_string, p_error, p_rich);
	is_printing = false;
}

void print_line(const String &p_string) {
	if (!is_print_line_enabled()) {
		return;
	}
	_print_message(p_string, p_string.utf8(), false, false);
}

struct RichColor {
	const char *name;
	const char *fg;
	const char *bg;
	const char *both;
};

static const RichColor rich_colors[] = {
	{ "black", "[30m", "[40m", "[30;40m" },
	{ "red", "[91m", "[101m", "[91;101m" },
	{ "green", "[92m", "[102m", "[92;102m" },
	{ "lime", "[92m", "[102m", "[92;102m" },
	{ "yellow", "[93m", "[103m", "[93;103m" },
	{ "blue", "[94m", "[104m", "[94;104m" },
	{ "magenta", "[95m", "[105m", "[95;105m" },
	{ "pink", "[38;5;218m", "[48;5;218m", "[38;5;218;48;5;218m" },
	{ "purple", "[38;5;98m", "[48;5;98m", "[38;5;98;48;5;98m" },
	{ "cyan", "[96m", "[106m", "[96;106m" },
	{ "white", "[97m", "[107m", "[97;107m" },
	{ "orange", "[38;5;208m", "[48;5;208m", "[38;5;208;48;5;208m" },
	{ "gray", "[90m", "[100m", "[90;100m" },
};

struct RichTag {
	const char *tag;
	const char *replacement; // After ESC when escaped, else literal.
	bool escaped;
};

static const RichTag rich_tags[] = {
	{ "b", "[1m", true },
	{ "/b", "[22m", true },
	{ "i", "[3m", true },
	{ "/i", "[23m", true },
	{ "u", "[4m", true },
	{ "/u", "[24m", true },
	{ "s", "[9m", true },
	{ "/s", "[29m", true },
	{ "code", "[2m", true },
	{ "/code", "[22m", true },
	{ "indent", "    ", false },
	{ "/indent", "", false },
	{ "url", "", false },
	{ "/url", "", false },
	{ "center", "\n\t\t\t", false },
	{ "/center", "", false },
	{ "right", "\n\t\t\t\t\t\t", false },
	{ "/right", "", false },
	{ "/color", "[39m", true },
	{ "/bgcolor", "[49m", true },
	{ "/fgcolor", "[39;49m", true },
};

enum RichColorTarget {
	RICH_COLOR_FG,
	RICH_COLOR_BG,
	RICH_COLOR_BOTH,
};

static String _rich_color_sequence(const String &p_name, RichColorTarget p_target) {
	String out = String::chr(0x1b);
	for (const RichColor &c : rich_colors) {
		if (p_name == c.name) {
			out += p_target == RICH_COLOR_FG ? c.fg : (p_target == RICH_COLOR_BG ? c.bg : c.both);
			return out;
		}
	}

	const Color color = Color::from_string(p_name, Color(0, 0, 0, 1));
	const int r = (int)(color.r * 255);
	const int g = (int)(color.g * 255);
	const int b = (int)(color.b * 255);
	char buf[64];
	switch (p_target) {
		case RICH_COLOR_FG:
			snprintf(buf, sizeof(buf), "[38;2;%d;%d;%dm", r, g, b);
			break;
		case RICH_COLOR_BG:
			snprintf(buf, sizeof(buf), "[48;2;%d;%d;%dm", r, g, b);
			break;
		case RICH_COLOR_BOTH:
			snprintf(buf, sizeof(buf), "[38;2;%d;%d;%d;48;2;%d;%d;%dm", r, g, b, r, g, b);
			break;
	}
	out += buf;
	return out;
}

// Longest tag of the fixed table ("/bgcolor", "/fgcolor").
static constexpr int MAX_FIXED_TAG_LENGTH = 8;

// Whether p_string holds p_literal (ASCII) at p_pos.
static bool _is_at(const String &p_string, int p_pos, const char *p_literal) {
	const int length = p_string.length();
	const char32_t *chars = p_string.get_data();
	for (int i = 0; p_literal[i]; i++) {
		if (p_pos + i >= length || chars[p_pos + i] != (char32_t)p_literal[i]) {
			return false;
		}
	}
	return true;
}

// Bracket tags to terminal escape sequences; unknown tags stay as they are.
static String _rich_to_ansi(const String &p_string) {
	String output;
	const int length = p_string.length();
	int pos = 0;
	// First "]" at or after the last search start. Searches only move forward,
	// so it stays valid until passed; this keeps runs of unknown tags linear.
	int next_close = -2;

	while (pos <= length) {
		int brk_pos = p_string.find("[", pos);
		if (brk_pos < 0) {
			brk_pos = length;
		}

		const String txt = brk_pos > pos ? p_string.substr(pos, brk_pos - pos) : String();
		if (brk_pos == length) {
			output += txt;
			break;
		}

		if (next_close != -1 && next_close < brk_pos + 1) {
			next_close = p_string.find("]", brk_pos + 1);
		}
		const int brk_end = next_close;
		if (brk_end == -1) {
			output += txt;
			output += p_string.substr(brk_pos);
			break;
		}

		output += txt;

		// Only short texts and colour tags can be tags; anything else is taken as
		// text without copying it, so long bracketed runs stay cheap.
		const int tag_length = brk_end - brk_pos - 1;
		if (tag_length > MAX_FIXED_TAG_LENGTH && !_is_at(p_string, brk_pos + 1, "color=") && !_is_at(p_string, brk_pos + 1, "bgcolor=") && !_is_at(p_string, brk_pos + 1, "fgcolor=")) {
			output += "[";
			pos = brk_pos + 1;
			continue;
		}

		pos = brk_end + 1;
		const String tag = p_string.substr(brk_pos + 1, tag_length);

		bool handled = false;
		for (const RichTag &t : rich_tags) {
			if (tag == t.tag) {
				if (t.escaped) {
					output += String::chr(0x1b);
				}
				output += t.replacement;
				handled = true;
				break;
			}
		}
		if (handled) {
			continue;
		}

		if (tag.begins_with("color=")) {
			output += _rich_color_sequence(tag.substr(6), RICH_COLOR_FG);
		} else if (tag.begins_with("bgcolor=")) {
			output += _rich_color_sequence(tag.substr(8), RICH_COLOR_BG);
		} else if (tag.begins_with("fgcolor=")) {
			output += _rich_color_sequence(tag.substr(8), RICH_COLOR_BOTH);
		} else {
			// Not a tag: print the bracket and go on right after it.
			output += "[";
			pos = brk_pos + 1;
		}
	}

	output += String::chr(0x1b);
	output += "[0m";
	return output;
}

void print_line_rich(const String &p_string) {
	if (!is_print_line_enabled()) {
		return;
	}
	_print_message(p_string, _rich_to_ansi(p_string).utf8(), false, true);
}

void print_error(const String &p_string) {
	if (!is_print_error_enabled()) {
		return;
	}
	_print_message(p_string, p_string.utf8(), true, false);
}

void print_raw(const String &p_string) {
	const CharString text = p_string.utf8();
	if (is_printing) {
		_print_reentered(stderr, text.get_data());
		return;
	}

	is_printing = true;
	OS *os = OS::get_singleton();
	if (os) {
		os->print("%s", text.get_data());
	} else {
		fputs(text.get_data(), stdout);
	}
	is_printing = false;
}

bool is_print_verbose_enabled() {
	OS *os = OS::get_singleton();
	return os && os->is_stdout_verbose();
}
