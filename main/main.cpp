#include "main/main.h"

#include "core/config/engine.h"
#include "core/os/os.h"
#include "servers/display/display_server.h"
#include "servers/server_stand_ins.h"
#include "core/version.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// Everything here goes to standard output through the OS's plain print (stdout before the OS exists).
void out(const std::string &p_text) {
	if (OS *os = OS::get_singleton()) {
		os->print("%s", p_text.c_str());
	} else {
		fwrite(p_text.data(), 1, p_text.size(), stdout);
	}
}

std::string replace_all(std::string p_text, const std::string &p_what, const std::string &p_with) {
	size_t pos = 0;
	while ((pos = p_text.find(p_what, pos)) != std::string::npos) {
		p_text.replace(pos, p_what.size(), p_with);
		pos += p_with.size();
	}
	return p_text;
}

// "YYYY-MM-DD HH:MM:SS" in UTC.
std::string datetime_text(long long p_unix_time) {
	time_t t = (time_t)p_unix_time;
	struct tm tm_utc = {};
	gmtime_r(&t, &tm_utc);
	char buf[64];
	snprintf(buf, sizeof(buf), "%04d-%02d-%02d %02d:%02d:%02d", tm_utc.tm_year + 1900, tm_utc.tm_mon + 1, tm_utc.tm_mday, tm_utc.tm_hour, tm_utc.tm_min, tm_utc.tm_sec);
	return buf;
}

struct DisplayDriverInfo {
	std::string name;
	std::vector<std::string> rendering_drivers;
};
// The registered display drivers, in registry order, with the rendering drivers of each.
std::vector<DisplayDriverInfo> display_driver_infos() {
	std::vector<DisplayDriverInfo> infos;
	for (int i = 0; i < DisplayServer::get_create_function_count(); i++) {
		DisplayDriverInfo info;
		info.name = DisplayServer::get_create_function_name(i);
		for (const String &driver : DisplayServer::get_create_function_rendering_drivers(i)) {
			info.rendering_drivers.push_back(driver.utf8().get_data());
		}
		infos.push_back(info);
	}
	return infos;
}

} // namespace

std::string Main::full_version_text(const char *p_version, const char *p_hash) {
	std::string text = p_version;
	if (p_hash && p_hash[0]) {
		text += ".";
		text += std::string(p_hash).substr(0, 9);
	}
	return text;
}

std::string Main::full_version_text() {
	return full_version_text(ZALVO_VERSION_FULL_BUILD, ZALVO_VERSION_HASH);
}

std::string Main::startup_header(bool p_rich, long long p_timestamp) {
	std::string text;
	if (p_rich) {
		text = std::string("\033[38;5;39m") + ZALVO_VERSION_NAME + "\033[0m v" + full_version_text();
	} else {
		text = std::string(ZALVO_VERSION_NAME) + " v" + full_version_text();
	}
	if (p_timestamp != 0) {
		text += " (" + datetime_text(p_timestamp) + " UTC)";
	}
	text += p_rich ? " - \033[4m" : " - ";
	text += ZALVO_VERSION_WEBSITE;
	return text;
}

void Main::print_startup_header(bool p_rich) {
	const std::string header = startup_header(p_rich, ZALVO_VERSION_TIMESTAMP);
	// Through the engine when it exists, which leaves the header out after "--no-header".
	if (Engine *engine = Engine::get_singleton()) {
		if (p_rich) {
			engine->print_header_rich(String::utf8(header.c_str()));
		} else {
			engine->print_header(String::utf8(header.c_str()));
		}
	} else {
		out(header + "\n");
	}
}

std::string Main::help_section_title(const std::string &p_title) {
	return "\n\033[1;93m" + p_title + ":\033[0m\n";
}

std::string Main::help_grey_line(const std::string &p_text) {
	return "\033[90m" + p_text + "\033[0m\n";
}

std::string Main::colorize_option_text(const std::string &p_option) {
	std::string text = p_option;
	if (text.size() < 32) {
		text.append(32 - text.size(), ' ');
	}
	text = replace_all(text, "[", "\033[96m[");
	text = replace_all(text, "]", "]\033[0m");
	text = replace_all(text, "<", "\033[95m<");
	text = replace_all(text, ">", ">\033[0m");
	return text;
}

std::string Main::help_option_line(const std::string &p_option, const std::string &p_description, int p_availability) {
	if (p_option.empty()) {
		return "  \033[92m" + std::string(32, ' ') + "   \033[0m  \033[90m" + p_description;
	}
	std::string marker;
	switch (p_availability) {
		case CLI_OPTION_AVAILABILITY_EDITOR:
			marker = "\033[1;91mE";
			break;
		case CLI_OPTION_AVAILABILITY_TEMPLATE_DEBUG:
			marker = "\033[1;94mD";
			break;
		case CLI_OPTION_AVAILABILITY_TEMPLATE_RELEASE:
			marker = "\033[1;92mR";
			break;
		case CLI_OPTION_AVAILABILITY_HIDDEN:
			marker = " ";
			break;
		default:
			break;
	}
	return "  \033[92m" + colorize_option_text(p_option) + "  " + marker + "\033[0m  " + p_description;
}

namespace {

struct HelpOption {
	const char *option;
	const char *description;
};

void print_options(const HelpOption *p_options, size_t p_count) {
	for (size_t i = 0; i < p_count; i++) {
		out(Main::help_option_line(p_options[i].option, p_options[i].description, Main::CLI_OPTION_AVAILABILITY_TEMPLATE_RELEASE));
	}
}

template <size_t N>
void print_options(const HelpOption (&p_options)[N]) {
	print_options(p_options, N);
}

const HelpOption general_options[] = {
	{ "-h, --help", "Display this help message.\n" },
	{ "--version", "Display the version string.\n" },
	{ "-v, --verbose", "Use verbose stdout mode.\n" },
	{ "--quiet", "Quiet mode, silences stdout messages. Errors are still displayed.\n" },
	{ "--no-header", "Do not print engine version and rendering method header on startup.\n" },
};

// Run options up to the audio driver, which prints the registered drivers after its description.
const HelpOption run_options_1[] = {
	{ "--, ++", "Separator for user-provided arguments. Following arguments are not used by the engine, but can be read from `OS.get_cmdline_user_args()`.\n" },
	{ "--quit", "Quit after the first iteration.\n" },
	{ "--quit-after <int>", "Quit after the given number of iterations. Set to 0 to disable.\n" },
	{ "-l, --language <locale>", "Use a specific locale (<locale> being a two-letter code).\n" },
	{ "--path <directory>", "Path to a project (<directory> must contain a \"project.zalvo\" file).\n" },
	{ "--scene <path>", "Path or UID of a scene in the project that should be started.\n" },
	{ "-u, --upwards", "Scan folders upwards for project.zalvo file.\n" },
	{ "--main-pack <file>", "Path to a pack (.pck) file to load.\n" },
	{ "--render-thread <mode>", "Render thread mode (\"unsafe\" [deprecated], \"safe\", \"separate\").\n" },
	{ "--remote-fs <address>", "Remote filesystem (<host/IP>[:<port>] address).\n" },
	{ "--remote-fs-password <password>", "Password for remote filesystem.\n" },
};

const HelpOption run_options_2[] = {
	{ "--audio-output-latency <ms>", "Override audio output latency in milliseconds (default is 15 ms).\n" },
	{ "", "Lower values make sound playback more reactive but increase CPU usage, and may result in audio cracking if the CPU can't keep up.\n" },
	{ "--rendering-method <renderer>", "Renderer name. Requires driver support.\n" },
	{ "--rendering-driver <driver>", "Rendering driver (depends on display driver).\n" },
	{ "--gpu-index <device_index>", "Use a specific GPU (run with --verbose to get a list of available devices).\n" },
	{ "--text-driver <driver>", "Text driver (used for font rendering, bidirectional support and shaping).\n" },
	{ "--tablet-driver <driver>", "Pen tablet input driver.\n" },
	{ "--headless", "Enable headless mode (--display-driver headless --audio-driver Dummy). Useful for servers and with --script.\n" },
	{ "--log-file <file>", "Write output/error log to the specified path instead of the default location defined by the project.\n" },
	{ "", "<file> path should be absolute or relative to the project directory.\n" },
	{ "--write-movie <file>", "Write a video to the specified path (usually with .avi or .png extension).\n" },
	{ "", "--fixed-fps is forced when enabled, but it can be used to change movie FPS.\n" },
	{ "", "--disable-vsync can speed up movie writing but makes interaction more difficult.\n" },
	{ "", "--quit-after can be used to specify the number of frames to write.\n" },
};

const HelpOption display_options[] = {
	{ "-f, --fullscreen", "Request fullscreen mode.\n" },
	{ "-m, --maximized", "Request a maximized window.\n" },
	{ "-w, --windowed", "Request windowed mode.\n" },
	{ "-t, --always-on-top", "Request an always-on-top window.\n" },
	{ "--resolution <W>x<H>", "Request window resolution.\n" },
	{ "--position <X>,<Y>", "Request window position.\n" },
	{ "--screen <N>", "Request window screen.\n" },
	{ "--single-window", "Use a single window (no separate subwindows).\n" },
	{ "--xr-mode <mode>", "Select XR (Extended Reality) mode [\"default\", \"off\", \"on\"].\n" },
	{ "--wid <window_id>", "Request parented to window.\n" },
	{ "--accessibility <mode>", "Select accessibility mode ['auto' (when screen reader is running, default), 'always', 'disabled'].\n" },
};

const HelpOption debug_options[] = {
	{ "-d, --debug", "Debug (local stdout debugger).\n" },
	{ "-b, --breakpoints", "Breakpoint list as source::line comma-separated pairs, no spaces (use %%20 instead).\n" },
	{ "--ignore-error-breaks", "If debugger is connected, prevents sending error breakpoints.\n" },
	{ "--profiling", "Enable profiling in the script debugger.\n" },
	{ "--gpu-profile", "Show a GPU profile of the tasks that took the most time during frame rendering.\n" },
	{ "--gpu-validation", "Enable graphics API validation layers for debugging.\n" },
	{ "--generate-spirv-debug-info", "Generate SPIR-V debug information. This allows source-level shader debugging with RenderDoc.\n" },
	{ "--remote-debug <uri>", "Remote debug (<protocol>://<host/IP>[:<port>], e.g. tcp://127.0.0.1:6007).\n" },
	{ "--single-threaded-scene", "Force scene tree to run in single-threaded mode. Sub-thread groups are disabled and run on the main thread.\n" },
	{ "--max-fps <fps>", "Set a maximum number of frames per second rendered (can be used to limit power usage). A value of 0 results in unlimited framerate.\n" },
	{ "--frame-delay <ms>", "Simulate high CPU load (delay each frame by <ms> milliseconds). Do not use as a FPS limiter; use --max-fps instead.\n" },
	{ "--time-scale <scale>", "Force time scale (higher values are faster, 1.0 is normal speed).\n" },
	{ "--disable-vsync", "Forces disabling of vertical synchronization, even if enabled in the project settings. Does not override driver-level V-Sync enforcement.\n" },
	{ "--disable-render-loop", "Disable render loop so rendering only occurs when called explicitly from script.\n" },
	{ "--disable-crash-handler", "Disable crash handler when supported by the platform code.\n" },
	{ "--fixed-fps <fps>", "Force a fixed number of frames per second. This setting disables real-time synchronization.\n" },
	{ "--delta-smoothing <enable>", "Enable or disable frame delta smoothing [\"enable\", \"disable\"].\n" },
	{ "--print-fps", "Print the frames per second to the stdout.\n" },
};

const HelpOption tool_options[] = {
	{ "-s, --script <script>", "Run a script.\n" },
	{ "--main-loop <main_loop_name>", "Run a MainLoop specified by its global class name.\n" },
	{ "--check-only", "Only parse for errors and quit (use with --script).\n" },
};

bool print_header_enabled = true;

} // namespace

void Main::print_help(const char *p_execpath) {
	if (print_header_enabled && (!Engine::get_singleton() || Engine::get_singleton()->print_header_enabled)) {
		print_startup_header(true);
	}
	out(help_grey_line("Free and open source software under the terms of the MIT license."));
	out(help_grey_line("(c) the Zalvo Engine contributors."));

	out(help_section_title("Usage"));
	out(std::string("  ") + p_execpath + " \033[96m[options] [path to \"project.zalvo\" file]\033[0m\n");

	out(help_section_title("Option legend (this build = release export template)"));
	out("  \033[1;92mR\033[0m  Available in editor builds, debug export templates and release export templates.\n");

	out(help_section_title("General options"));
	print_options(general_options);

	out(help_section_title("Run options"));
	print_options(run_options_1);

	std::string audio = "Audio driver [";
	std::vector<std::string> audio_drivers;
	for (const String &name : ServerStandIns::audio_driver_names()) {
		audio_drivers.push_back(name.utf8().get_data());
	}
	for (size_t i = 0; i < audio_drivers.size(); i++) {
		audio += (i ? ", \"" : "\"") + audio_drivers[i] + "\"";
	}
	out(help_option_line("--audio-driver <driver>", audio + "].\n", CLI_OPTION_AVAILABILITY_TEMPLATE_RELEASE));

	std::string display = "Display driver (and rendering driver) [";
	std::vector<DisplayDriverInfo> displays = display_driver_infos();
	for (size_t i = 0; i < displays.size(); i++) {
		display += (i ? ", \"" : "\"") + displays[i].name + "\" (";
		for (size_t j = 0; j < displays[i].rendering_drivers.size(); j++) {
			display += (j ? ", \"" : "\"") + displays[i].rendering_drivers[j] + "\"";
		}
		display += ")";
	}
	out(help_option_line("--display-driver <driver>", display + "].\n", CLI_OPTION_AVAILABILITY_TEMPLATE_RELEASE));

	print_options(run_options_2);

	out(help_section_title("Display options"));
	print_options(display_options);

	out(help_section_title("Debug options"));
	print_options(debug_options);

	out(help_section_title("Standalone tools"));
	print_options(tool_options);

	out("\n");
}

bool Main::handle_early_options(int p_argc, char **p_argv, int &r_exit_code) {
	// Options are read in order: "--no-header" only affects a help that comes after it.
	print_header_enabled = true;
	for (int i = 1; i < p_argc; i++) {
		const char *arg = p_argv[i];
		if (strcmp(arg, "--") == 0 || strcmp(arg, "++") == 0) {
			break; // User arguments follow.
		}
		if (strcmp(arg, "--no-header") == 0) {
			print_header_enabled = false;
		} else if (strcmp(arg, "-h") == 0 || strcmp(arg, "--help") == 0 || strcmp(arg, "/?") == 0) {
			print_help(p_argv[0]);
			fflush(stdout);
			r_exit_code = 0;
			return true;
		} else if (strcmp(arg, "--version") == 0) {
			out(full_version_text() + "\n");
			fflush(stdout);
			r_exit_code = 0;
			return true;
		}
	}
	return false;
}
