#include "platform/linux/os_linux.h"

#include "platform/linux/terminal_logger_linux.h"

#include "drivers/alsamidi/midi_driver_alsaseq.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"
#include "drivers/unix/ip_unix.h"
#include "drivers/unix/net_socket_unix.h"

#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/os/main_loop.h"
#include "core/os/memory.h"
#include "core/os/thread.h"
#include "core/variant/variant.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fontconfig/fontconfig.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

// Linux limits thread names to 15 bytes plus the terminator; longer names are cut.
static Error _thread_set_name(const String &p_name) {
	CharString name = p_name.utf8();
	char buf[16];
	strncpy(buf, name.get_data(), sizeof(buf) - 1);
	buf[sizeof(buf) - 1] = 0;
	return pthread_setname_np(pthread_self(), buf) == 0 ? OK : ERR_INVALID_PARAMETER;
}

uint64_t OS_Linux::_monotonic_usec() const {
	struct timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return (uint64_t)ts.tv_sec * 1000000 + (uint64_t)ts.tv_nsec / 1000;
}

OS_Linux::OS_Linux() {
	ticks_start = _monotonic_usec();
	driver_midi = memnew(MIDIDriverALSASeq);

	// Colour escapes go to terminals only; the file logger joins later in start-up.
	Vector<Logger *> loggers;
	loggers.push_back(memnew(TerminalLogger));
	replace_logger(memnew(CompositeLogger(loggers)));
}

OS_Linux::~OS_Linux() {
	if (font_config) {
		FcConfigDestroy(font_config);
		font_config = nullptr;
	}
	{
		MutexLock lock(process_map_mutex);
		if (process_map) {
			memdelete(process_map);
			process_map = nullptr;
		}
	}
	temp_libraries.clear();
	if (driver_midi) {
		memdelete(driver_midi);
		driver_midi = nullptr;
	}
}

void OS_Linux::initialize() {
	Thread::PlatformFunctions functions;
	functions.set_name = _thread_set_name;
	Thread::_set_platform_functions(functions);

	// Host files and directories for every access type; packs and project settings refine
	// res:// later in start-up.
	FileAccessUnix::setup();
	DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_RESOURCES);
	DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_USERDATA);
	DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_FILESYSTEM);

	// Many files open at once (packs, streams, caches): the soft limit of descriptors is
	// raised towards 8192, as far as the hard limit allows.
	struct rlimit files;
	if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < 8192) {
		files.rlim_cur = files.rlim_max == RLIM_INFINITY ? 8192 : MIN((rlim_t)8192, files.rlim_max);
		setrlimit(RLIMIT_NOFILE, &files);
	}
	if (is_stdout_verbose() && getrlimit(RLIMIT_NOFILE, &files) == 0) {
		print("Maximum number of file handles: %d\n", (int)files.rlim_cur);
	}

	// Sockets and name resolution through the host's POSIX interfaces.
	NetSocketUnix::make_default();

	{
		MutexLock lock(process_map_mutex);
		if (!process_map) {
			process_map = memnew((HashMap<int64_t, ProcessInfo>));
		}
		ProcessInfo self;
		self.pid = getpid();
		process_map->insert(self.pid, self);
	}

	IP_Unix::make_default();
	main_loop = nullptr;

	if (!font_config) {
		font_config = FcInitLoadConfigAndFonts();
	}
	if (!font_config && is_stdout_verbose()) {
		print("Unable to load the font configuration, system font support is disabled.\n");
	}
}

void OS_Linux::initialize_gamepads() {
}

void OS_Linux::attach_main_loop(MainLoop *p_main_loop) {
	main_loop = p_main_loop;
}

void OS_Linux::destroy_main_loop() {
	// The OS owns the loop from attach_main_loop on.
	if (main_loop) {
		memdelete(main_loop);
	}
	main_loop = nullptr;
}

MainLoop *OS_Linux::get_main_loop() const {
	return main_loop;
}

void OS_Linux::finalize() {
	if (font_config) {
		FcConfigDestroy(font_config);
		font_config = nullptr;
	}
	if (driver_midi) {
		driver_midi->close();
	}
	destroy_main_loop();
}

void OS_Linux::shutdown_core() {
	while (temp_libraries.size()) {
		_remove_temp_library(temp_libraries.begin()->key);
	}
	{
		MutexLock lock(process_map_mutex);
		if (process_map) {
			memdelete(process_map);
			process_map = nullptr;
		}
	}
	IP_Unix::cleanup();
	NetSocketUnix::cleanup();
}

bool OS_Linux::has_platform_feature(const String &p_feature) {
	if (p_feature == "system_fonts") {
		return font_config != nullptr;
	}
	return p_feature == "pc";
}

void OS_Linux::turn_off_crash_handler() {
	crash_handler_disabled = true;
}

bool OS_Linux::is_crash_handler_off() const {
	return crash_handler_disabled;
}

// Ctrl+C breaks into the script debugger at the next line when one runs; otherwise the
// signal takes its default course and ends the process.
static void _handle_interrupt(int p_signal) {
	if (EngineDebugger::is_active() && EngineDebugger::get_script_debugger()) {
		EngineDebugger::get_script_debugger()->set_depth(-1);
		EngineDebugger::get_script_debugger()->set_lines_left(1);
		return;
	}
	signal(p_signal, SIG_DFL);
	raise(p_signal);
}

void OS_Linux::start_debug_support() {
	struct sigaction action = {};
	action.sa_handler = _handle_interrupt;
	sigemptyset(&action.sa_mask);
	action.sa_flags = SA_RESTART;
	sigaction(SIGINT, &action, nullptr);
}

String OS_Linux::get_executable_path() const {
	char buf[PATH_MAX];
	const ssize_t len = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
	if (len <= 0) {
		return OS::get_executable_path();
	}
	buf[len] = 0;
	return String::utf8(buf);
}

Error OS_Linux::change_working_dir(const String &p_dir) {
	return chdir(p_dir.utf8().get_data()) == 0 ? OK : ERR_CANT_OPEN;
}

// A variable name must be non-empty and hold no "="; the C library would
// misread anything else.
static bool _is_valid_env_name(const String &p_var) {
	return !p_var.is_empty() && !p_var.contains("=");
}

bool OS_Linux::has_environment(const String &p_var) const {
	// No variable can bear an invalid name, so the answer is simply no.
	return _is_valid_env_name(p_var) && getenv(p_var.utf8().get_data()) != nullptr;
}

String OS_Linux::get_environment(const String &p_var) const {
	if (!_is_valid_env_name(p_var)) {
		return String();
	}
	const char *value = getenv(p_var.utf8().get_data());
	return value ? String::utf8(value) : String();
}

void OS_Linux::set_environment(const String &p_var, const String &p_value) const {
	ERR_FAIL_COND_MSG(p_var.is_empty() || p_var.contains("="), vformat("Invalid environment variable name '%s', cannot be empty or include '='.", p_var));
	setenv(p_var.utf8().get_data(), p_value.utf8().get_data(), 1);
}

void OS_Linux::unset_environment(const String &p_var) const {
	ERR_FAIL_COND_MSG(p_var.is_empty() || p_var.contains("="), vformat("Invalid environment variable name '%s', cannot be empty or include '='.", p_var));
	unsetenv(p_var.utf8().get_data());
}

String OS_Linux::get_name() const {
	return "Linux";
}

// One value of /etc/os-release, quotes removed; empty when absent.
static String _os_release_value(const char *p_key) {
	FILE *f = fopen("/etc/os-release", "r");
	if (!f) {
		return String();
	}
	const size_t key_len = strlen(p_key);
	char line[512];
	String value;
	while (fgets(line, sizeof(line), f)) {
		if (strncmp(line, p_key, key_len) == 0 && line[key_len] == '=') {
			value = String::utf8(line + key_len + 1).strip_edges();
			if (value.length() >= 2 && value.begins_with("\"") && value.ends_with("\"")) {
				value = value.substr(1, value.length() - 2);
			}
			break;
		}
	}
	fclose(f);
	return value;
}

String OS_Linux::get_distribution_name() const {
	const String name = _os_release_value("NAME");
	return name.is_empty() ? get_name() : name;
}

String OS_Linux::get_version() const {
	const String version = _os_release_value("VERSION_ID");
	if (!version.is_empty()) {
		return version;
	}
	struct utsname info;
	if (uname(&info) == 0) {
		return String::utf8(info.release);
	}
	return String();
}

// The release's own name and the kernel it runs on, e.g. "Debian GNU/Linux 12 (bookworm)
// (kernel 6.1.0-18-amd64)"; empty when the system says nothing about itself.
String OS_Linux::get_version_alias() const {
	String name = _os_release_value("PRETTY_NAME");
	struct utsname info;
	const String kernel = uname(&info) == 0 ? String::utf8(info.release) : String();
	if (name.is_empty()) {
		name = kernel.is_empty() ? String() : get_name();
	}
	if (name.is_empty() || kernel.is_empty()) {
		return name;
	}
	return name + " (kernel " + kernel + ")";
}

// The first line of a small system file, trimmed; empty when unreadable.
static String _read_first_line(const char *p_path) {
	FILE *f = fopen(p_path, "r");
	if (!f) {
		return String();
	}
	char line[256];
	String value;
	if (fgets(line, sizeof(line), f)) {
		value = String::utf8(line).strip_edges();
	}
	fclose(f);
	return value;
}

String OS_Linux::get_model_name() const {
	// Firmware often leaves the vendor's placeholder text in these fields.
	const String product = _read_first_line("/sys/class/dmi/id/product_name");
	if (!product.is_empty() && product.to_lower() != "system product name") {
		return product;
	}
	const String board = _read_first_line("/sys/class/dmi/id/board_name");
	if (!board.is_empty() && board.to_lower() != "base board product") {
		return board;
	}
	return OS::get_model_name();
}

OS::DateTime OS_Linux::system_datetime(bool p_utc) const {
	const time_t now = time(nullptr);
	struct tm lt;
	if (p_utc) {
		gmtime_r(&now, &lt);
	} else {
		localtime_r(&now, &lt);
	}
	DateTime dt;
	dt.year = (int64_t)lt.tm_year + 1900;
	dt.month = (Month)(lt.tm_mon + 1);
	dt.day = (uint8_t)lt.tm_mday;
	dt.weekday = (Weekday)lt.tm_wday;
	dt.hour = (uint8_t)lt.tm_hour;
	dt.minute = (uint8_t)lt.tm_min;
	// The C library may report a leap second as 60; the calendar here has none.
	dt.second = (uint8_t)MIN(lt.tm_sec, 59);
	dt.dst = lt.tm_isdst > 0;
	return dt;
}

OS::TimeZoneInfo OS_Linux::system_time_zone() const {
	const time_t now = time(nullptr);
	struct tm lt;
	localtime_r(&now, &lt);
	TimeZoneInfo info;
	// Minutes east of UTC.
	info.bias = (int)(lt.tm_gmtoff / 60);
	info.name = String::utf8(lt.tm_zone ? lt.tm_zone : "");
	return info;
}

double OS_Linux::system_unix_time() const {
	struct timespec ts;
	clock_gettime(CLOCK_REALTIME, &ts);
	return (double)ts.tv_sec + (double)ts.tv_nsec / 1000000000.0;
}

void OS_Linux::delay_usec(uint32_t p_usec) const {
	struct timespec requested = { (time_t)(p_usec / 1000000), (long)(p_usec % 1000000) * 1000 };
	struct timespec remaining;
	while (nanosleep(&requested, &remaining) == -1 && errno == EINTR) {
		requested = remaining;
	}
}

uint64_t OS_Linux::get_ticks_usec() const {
	return _monotonic_usec() - ticks_start;
}

String OS_Linux::get_locale() const {
	const char *lang = getenv("LC_ALL");
	if (!lang || !*lang) {
		lang = getenv("LC_MESSAGES");
	}
	if (!lang || !*lang) {
		lang = getenv("LANG");
	}
	if (!lang || !*lang || strcmp(lang, "C") == 0 || strncmp(lang, "C.", 2) == 0 || strcmp(lang, "POSIX") == 0) {
		return "en";
	}

	String locale = String::utf8(lang);
	// Drop the encoding (".UTF-8") and the modifier ("@euro").
	const int dot = locale.find(".");
	if (dot != -1) {
		locale = locale.substr(0, dot);
	}
	const int at = locale.find("@");
	if (at != -1) {
		locale = locale.substr(0, at);
	}
	return locale.is_empty() ? String("en") : locale;
}

// An XDG base directory: the variable when it holds an absolute path, else the
// fallback below the home directory, else "." when there is no home either.
String OS_Linux::_xdg_dir(const char *p_env, const char *p_home_fallback) const {
	const char *value = getenv(p_env);
	if (value && value[0] == '/') {
		return String::utf8(value);
	}
	const char *home = getenv("HOME");
	if (home && home[0] == '/') {
		return String::utf8(home).path_join(p_home_fallback);
	}
	return ".";
}

String OS_Linux::get_data_dir() const {
	return _xdg_dir("XDG_DATA_HOME", ".local/share");
}

String OS_Linux::get_config_dir() const {
	return _xdg_dir("XDG_CONFIG_HOME", ".config");
}

// Both are read once per process and kept, so later changes of the environment do not
// move caches and temporary files around while the engine runs.
String OS_Linux::get_cache_dir() const {
	static const String cache_dir = _xdg_dir("XDG_CACHE_HOME", ".cache");
	return cache_dir;
}

String OS_Linux::get_temp_dir() const {
	static const String temp_dir = []() {
		const char *tmp = getenv("TMPDIR");
		String dir = (tmp && tmp[0] == '/') ? String::utf8(tmp) : String("/tmp");
		if (dir.length() > 1 && dir.ends_with("/")) {
			dir = dir.substr(0, dir.length() - 1);
		}
		return dir;
	}();
	return temp_dir;
}

// A figure of /proc/meminfo in bytes, or -1 when the line is missing.
static int64_t _meminfo_bytes(const char *p_text, const char *p_key) {
	const char *found = strstr(p_text, p_key);
	if (!found) {
		return -1;
	}
	long long kib = 0;
	if (sscanf(found + strlen(p_key), " %lld", &kib) != 1 || kib < 0) {
		return -1;
	}
	return (int64_t)kib * 1024;
}

Dictionary OS_Linux::get_memory_info() const {
	Dictionary meminfo = OS::get_memory_info();

	FILE *f = fopen("/proc/meminfo", "r");
	if (f) {
		char text[8192];
		const size_t got = fread(text, 1, sizeof(text) - 1, f);
		fclose(f);
		text[got] = 0;
		const int64_t physical = _meminfo_bytes(text, "MemTotal:");
		const int64_t free_bytes = _meminfo_bytes(text, "MemFree:");
		const int64_t available = _meminfo_bytes(text, "MemAvailable:");
		if (physical > 0) {
			meminfo["physical"] = physical;
		}
		if (free_bytes > 0) {
			meminfo["free"] = free_bytes;
		}
		if (available > 0) {
			meminfo["available"] = available;
		}
	}

	pthread_attr_t attr;
	if (pthread_getattr_np(pthread_self(), &attr) == 0) {
		void *stack_addr = nullptr;
		size_t stack_size = 0;
		if (pthread_attr_getstack(&attr, &stack_addr, &stack_size) == 0 && stack_size > 0) {
			meminfo["stack"] = (int64_t)stack_size;
		}
		pthread_attr_destroy(&attr);
	}
	return meminfo;
}

String OS_Linux::get_user_data_dir(const String &p_name) const {
	return get_data_dir().path_join(p_name);
}

String OS_Linux::get_processor_name() const {
	FILE *f = fopen("/proc/cpuinfo", "r");
	ERR_FAIL_NULL_V_MSG(f, String(), "Couldn't get the CPU model name. Returning an empty string.");
	char line[512];
	String name;
	while (fgets(line, sizeof(line), f)) {
		if (strncmp(line, "model name", 10) == 0) {
			const char *colon = strchr(line, ':');
			if (colon) {
				name = String::utf8(colon + 1).strip_edges();
			}
			break;
		}
	}
	fclose(f);
	ERR_FAIL_COND_V_MSG(name.is_empty(), String(), "Couldn't get the CPU model name. Returning an empty string.");
	return name;
}

String OS_Linux::get_unique_id() const {
	const String id = _read_first_line("/etc/machine-id");
	ERR_FAIL_COND_V(id.is_empty(), String());
	return id;
}


