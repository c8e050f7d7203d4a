#pragma once

#include <string>

// Start-up of the engine. For now it knows the build's identity texts and the command-line help;
// the set-up phases and the main loop iteration come with the start-up subsystem.
class Main {
public:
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
