#pragma once

#include "core/error/error_list.h"
#include "core/string/ustring.h"

#include <string>

class MainTimerSync;

// Start-up of the engine: the two set-up phases, start, the per-frame iteration and
// shut-down, with the build's identity texts and the command-line help.
class Main {
public:
	// The program entry refuses "--test": this run-time has no unit tests built in.
	static bool test_entrypoint(int p_argc, char *p_argv[], bool &r_tests_need_run);

	static Error setup(const char *p_execpath, int p_argc, char *p_argv[], bool p_second_phase = true);
	static Error setup2(bool p_show_boot_logo = true);
	static int start();
	// One frame; true when the application must quit.
	static bool iteration();
	static void cleanup(bool p_force = false);

	static bool is_iterating();
	static void force_redraw();
	static String get_rendering_driver_name();

	static void initialize_physics();
	static void finalize_physics();
	static void setup_boot_logo();

	// The frame timer the iteration uses.
	static MainTimerSync *get_timer_sync();

	// The build version, with "." and the first 9 characters of the source revision when known.
	static std::string full_version_text();
	static std::string full_version_text(const char *p_version, const char *p_hash);
	// The one-line engine header; p_timestamp 0 leaves the build date out.
	static std::string startup_header(bool p_rich, long long p_timestamp);
	static void print_startup_header(bool p_rich);
	static void print_help(const char *p_execpath);

	// Help helpers, public so their exact output can be checked.
	static std::string help_section_title(const std::string &p_title);
	static std::string help_grey_line(const std::string &p_text);
	static std::string colorize_option_text(const std::string &p_option);

	enum CLIOptionAvailability {
		CLI_OPTION_AVAILABILITY_EDITOR,
		CLI_OPTION_AVAILABILITY_TEMPLATE_DEBUG,
		CLI_OPTION_AVAILABILITY_TEMPLATE_RELEASE,
		CLI_OPTION_AVAILABILITY_HIDDEN,
	};
	static std::string help_option_line(const std::string &p_option, const std::string &p_description, int p_availability);

	// Handles the options that answer and quit before any set-up. Returns true when the
	// process should exit, with the exit code in r_exit_code.
	static bool handle_early_options(int p_argc, char **p_argv, int &r_exit_code);
};
