#include "platform/linux/os_linux.h"

#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"
#include "drivers/unix/file_access_unix_pipe.h"
#include "drivers/unix/ip_unix.h"
#include "drivers/unix/net_socket_unix.h"

#include "core/os/memory.h"
#include "core/os/main_loop.h"
#include "core/os/thread.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <ctime>

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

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

	// Sockets and name resolution through the host's POSIX interfaces.
	NetSocketUnix::make_default();
	IP_Unix::make_default();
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
}

void OS_Linux::shutdown_core() {
	IP_Unix::cleanup();
	NetSocketUnix::cleanup();
}

bool OS_Linux::has_platform_feature(const String &p_feature) {
	return p_feature == "pc";
}

Vector<String> OS_Linux::get_video_adapter_driver_info() const {
	return Vector<String>();
}

String OS_Linux::read_string_from_stdin(int64_t p_buffer_size) {
	ERR_FAIL_COND_V(p_buffer_size <= 0 || p_buffer_size > INT_MAX, String());
	Vector<char> buffer;
	buffer.resize(p_buffer_size);
	if (!fgets(buffer.ptrw(), (int)p_buffer_size, stdin)) {
		return String();
	}
	return String::utf8(buffer.ptr());
}

Vector<uint8_t> OS_Linux::read_buffer_from_stdin(int64_t p_buffer_size) {
	Vector<uint8_t> buffer;
	ERR_FAIL_COND_V(p_buffer_size <= 0, buffer);
	buffer.resize(p_buffer_size);
	ssize_t got;
	do {
		got = read(STDIN_FILENO, buffer.ptrw(), (size_t)p_buffer_size);
	} while (got < 0 && errno == EINTR);
	buffer.resize(got > 0 ? got : 0);
	return buffer;
}

static OS::StdHandleType _std_handle_type(int p_fd) {
	struct stat st;
	if (fstat(p_fd, &st) != 0) {
		return OS::STD_HANDLE_INVALID;
	}
	if (isatty(p_fd)) {
		return OS::STD_HANDLE_CONSOLE;
	}
	if (S_ISREG(st.st_mode)) {
		return OS::STD_HANDLE_FILE;
	}
	if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
		return OS::STD_HANDLE_PIPE;
	}
	return OS::STD_HANDLE_UNKNOWN;
}

OS::StdHandleType OS_Linux::get_stdin_type() const {
	return _std_handle_type(STDIN_FILENO);
}

OS::StdHandleType OS_Linux::get_stdout_type() const {
	return _std_handle_type(STDOUT_FILENO);
}

OS::StdHandleType OS_Linux::get_stderr_type() const {
	return _std_handle_type(STDERR_FILENO);
}

Error OS_Linux::get_entropy(uint8_t *r_buffer, int p_bytes) {
	ERR_FAIL_COND_V(p_bytes < 0, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(p_bytes > 0 && !r_buffer, ERR_INVALID_PARAMETER);
	int left = p_bytes;
	while (left > 0) {
		const ssize_t got = getrandom(r_buffer + (p_bytes - left), (size_t)left, 0);
		if (got < 0) {
			if (errno == EINTR) {
				continue;
			}
			ERR_FAIL_V(FAILED);
		}
		left -= (int)got;
	}
	return OK;
}

Error OS_Linux::open_dynamic_library(const String &p_path, void *&r_handle, DynamicLibraryOptions *p_options) {
	r_handle = dlopen(p_path.utf8().get_data(), RTLD_NOW);
	ERR_FAIL_NULL_V_MSG(r_handle, ERR_CANT_OPEN, "Can't open dynamic library: " + p_path + ". Error: " + String::utf8(dlerror()) + ".");
	if (p_options && p_options->resolved_path) {
		*p_options->resolved_path = p_path;
	}
	return OK;
}

Error OS_Linux::close_dynamic_library(void *p_handle) {
	ERR_FAIL_NULL_V(p_handle, ERR_INVALID_PARAMETER);
	return dlclose(p_handle) == 0 ? OK : FAILED;
}

Error OS_Linux::get_dynamic_library_symbol_handle(void *p_handle, const String &p_name, void *&r_symbol, bool p_optional) {
	ERR_FAIL_NULL_V(p_handle, ERR_INVALID_PARAMETER);
	dlerror(); // Clears any earlier error so a null symbol can be told from a failure.
	r_symbol = dlsym(p_handle, p_name.utf8().get_data());
	const char *error = dlerror();
	if (error) {
		if (!p_optional) {
			ERR_FAIL_V_MSG(ERR_CANT_RESOLVE, "Can't resolve symbol " + p_name + ". Error: " + String::utf8(error) + ".");
		}
		return ERR_CANT_RESOLVE;
	}
	return OK;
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

// Arguments for posix_spawn: the program followed by its arguments, null-terminated.
// Keeps the UTF-8 copies alive for as long as the pointers are used.
class SpawnArgs {
	Vector<CharString> storage;
	Vector<char *> pointers;

public:
	SpawnArgs(const String &p_path, const Vector<String> &p_arguments) {
		storage.push_back(p_path.utf8());
		for (const String &arg : p_arguments) {
			storage.push_back(arg.utf8());
		}
		for (int i = 0; i < storage.size(); i++) {
			pointers.push_back(const_cast<char *>(storage[i].get_data()));
		}
		pointers.push_back(nullptr);
	}

	char *const *argv() { return pointers.ptrw(); }
};

Error OS_Linux::execute(const String &p_path, const Vector<String> &p_arguments, String *r_pipe, int *r_exitcode, bool p_read_stderr, Mutex *p_pipe_mutex, bool p_open_console) {
	(void)p_open_console;
	SpawnArgs args(p_path, p_arguments);

	int pipe_fds[2] = { -1, -1 };
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	if (r_pipe) {
		ERR_FAIL_COND_V(pipe2(pipe_fds, O_CLOEXEC) != 0, ERR_CANT_FORK);
		posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
		if (p_read_stderr) {
			posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
		}
	}

	pid_t pid;
	const int spawn_err = posix_spawnp(&pid, args.argv()[0], &actions, nullptr, args.argv(), environ);
	posix_spawn_file_actions_destroy(&actions);
	if (r_pipe) {
		close(pipe_fds[1]);
	}
	if (spawn_err != 0) {
		if (r_pipe) {
			close(pipe_fds[0]);
		}
		ERR_FAIL_V_MSG(ERR_CANT_FORK, "Failed to start the process: " + p_path + ".");
	}

	if (r_pipe) {
		// Whole UTF-8 sequences may straddle reads, so decode once at the end.
		Vector<uint8_t> bytes;
		uint8_t buf[4096];
		while (true) {
			const ssize_t got = read(pipe_fds[0], buf, sizeof(buf));
			if (got < 0 && errno == EINTR) {
				continue;
			}
			if (got <= 0) {
				break;
			}
			const int old_size = bytes.size();
			bytes.resize(old_size + got);
			memcpy(bytes.ptrw() + old_size, buf, (size_t)got);
		}
		close(pipe_fds[0]);
		String text;
		if (bytes.size()) {
			text.append_utf8((const char *)bytes.ptr(), bytes.size());
		}
		if (p_pipe_mutex) {
			p_pipe_mutex->lock();
		}
		*r_pipe += text;
		if (p_pipe_mutex) {
			p_pipe_mutex->unlock();
		}
	}

	int status = 0;
	pid_t waited;
	do {
		waited = waitpid(pid, &status, 0);
	} while (waited < 0 && errno == EINTR);
	ERR_FAIL_COND_V(waited != pid, FAILED);

	if (r_exitcode) {
		*r_exitcode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	}
	return OK;
}

Dictionary OS_Linux::execute_with_pipe(const String &p_path, const Vector<String> &p_arguments, bool p_blocking) {
	Dictionary ret;
	SpawnArgs args(p_path, p_arguments);

	// [0] is the read end, [1] the write end; the child's ends are duplicated onto
	// its standard streams, the close-on-exec copies vanish in the child.
	int pipe_in[2] = { -1, -1 };
	int pipe_out[2] = { -1, -1 };
	int pipe_err[2] = { -1, -1 };
	auto close_all = [&]() {
		for (int *p : { pipe_in, pipe_out, pipe_err }) {
			for (int i = 0; i < 2; i++) {
				if (p[i] >= 0) {
					close(p[i]);
					p[i] = -1;
				}
			}
		}
	};
	if (pipe2(pipe_in, O_CLOEXEC) != 0 || pipe2(pipe_out, O_CLOEXEC) != 0 || pipe2(pipe_err, O_CLOEXEC) != 0) {
		close_all();
		ERR_FAIL_V(ret);
	}

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, pipe_in[0], STDIN_FILENO);
	posix_spawn_file_actions_adddup2(&actions, pipe_out[1], STDOUT_FILENO);
	posix_spawn_file_actions_adddup2(&actions, pipe_err[1], STDERR_FILENO);

	pid_t pid;
	const int spawn_err = posix_spawnp(&pid, args.argv()[0], &actions, nullptr, args.argv(), environ);
	posix_spawn_file_actions_destroy(&actions);
	if (spawn_err != 0) {
		close_all();
		String command_line = p_path;
		for (const String &arg : p_arguments) {
			command_line += " " + arg;
		}
		ERR_FAIL_V_MSG(ret, "Could not create child process: " + command_line);
	}

	close(pipe_in[0]);
	close(pipe_out[1]);
	close(pipe_err[1]);

	Ref<FileAccessUnixPipe> main_pipe;
	main_pipe.instantiate();
	main_pipe->open_existing(pipe_out[0], pipe_in[1], p_blocking);

	Ref<FileAccessUnixPipe> err_pipe;
	err_pipe.instantiate();
	err_pipe->open_existing(pipe_err[0], -1, p_blocking);

	ret["stdio"] = main_pipe;
	ret["stderr"] = err_pipe;
	ret["pid"] = pid;
	return ret;
}

Error OS_Linux::create_process(const String &p_path, const Vector<String> &p_arguments, int *r_child_id, bool p_open_console) {
	(void)p_open_console;
	SpawnArgs args(p_path, p_arguments);

	pid_t pid;
	const int spawn_err = posix_spawnp(&pid, args.argv()[0], nullptr, nullptr, args.argv(), environ);
	ERR_FAIL_COND_V_MSG(spawn_err != 0, ERR_CANT_FORK, "Failed to start the process: " + p_path + ".");

	if (r_child_id) {
		*r_child_id = pid;
	}
	return OK;
}

Error OS_Linux::kill(const int &p_pid) {
	ERR_FAIL_COND_V(p_pid <= 0, ERR_INVALID_PARAMETER);
	if (::kill(p_pid, SIGKILL) != 0) {
		return FAILED;
	}
	// Reap it so it does not linger as a zombie; keep the status for later queries.
	int status = 0;
	if (waitpid(p_pid, &status, 0) == p_pid) {
		MutexLock lock(process_lock);
		process_exit_codes[p_pid] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	}
	return OK;
}

int OS_Linux::get_process_id() const {
	return getpid();
}

bool OS_Linux::is_process_running(const int &p_pid) const {
	if (p_pid <= 0) {
		return false;
	}
	{
		MutexLock lock(process_lock);
		if (process_exit_codes.count(p_pid)) {
			return false;
		}
	}
	int status = 0;
	const pid_t result = waitpid(p_pid, &status, WNOHANG);
	if (result == 0) {
		return true;
	}
	if (result == p_pid) {
		MutexLock lock(process_lock);
		process_exit_codes[p_pid] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
		return false;
	}
	// Not our child: ask whether the process exists at all.
	return ::kill(p_pid, 0) == 0;
}

int OS_Linux::get_process_exit_code(const int &p_pid) const {
	if (is_process_running(p_pid)) {
		return -1;
	}
	MutexLock lock(process_lock);
	const auto found = process_exit_codes.find(p_pid);
	return found == process_exit_codes.end() ? -1 : found->second;
}

Error OS_Linux::shell_open(const String &p_uri) {
	Vector<String> args;
	args.push_back(p_uri);
	return create_process("xdg-open", args);
}

Error OS_Linux::change_working_dir(const String &p_dir) {
	return chdir(p_dir.utf8().get_data()) == 0 ? OK : ERR_CANT_OPEN;
}

// A variable name must be non-empty and hold no "="; the C library would
// misread anything else.
static bool _is_valid_env_name(const String &p_var) {
	return !p_var.is_empty() && p_var.find("=") == -1;
}

bool OS_Linux::has_environment(const String &p_var) const {
	ERR_FAIL_COND_V_MSG(!_is_valid_env_name(p_var), false, "Invalid environment variable name '" + p_var + "'.");
	return getenv(p_var.utf8().get_data()) != nullptr;
}

String OS_Linux::get_environment(const String &p_var) const {
	ERR_FAIL_COND_V_MSG(!_is_valid_env_name(p_var), String(), "Invalid environment variable name '" + p_var + "'.");
	const char *value = getenv(p_var.utf8().get_data());
	return value ? String::utf8(value) : String();
}

void OS_Linux::set_environment(const String &p_var, const String &p_value) const {
	ERR_FAIL_COND_MSG(!_is_valid_env_name(p_var), "Invalid environment variable name '" + p_var + "'.");
	setenv(p_var.utf8().get_data(), p_value.utf8().get_data(), 1);
}

void OS_Linux::unset_environment(const String &p_var) const {
	ERR_FAIL_COND_MSG(!_is_valid_env_name(p_var), "Invalid environment variable name '" + p_var + "'.");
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

String OS_Linux::get_cache_dir() const {
	return _xdg_dir("XDG_CACHE_HOME", ".cache");
}

String OS_Linux::get_temp_dir() const {
	const char *tmp = getenv("TMPDIR");
	if (tmp && tmp[0] == '/') {
		return String::utf8(tmp);
	}
	return "/tmp";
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
	if (!f) {
		return String();
	}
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
	return name;
}

String OS_Linux::get_unique_id() const {
	FILE *f = fopen("/etc/machine-id", "r");
	if (!f) {
		return String();
	}
	char line[128];
	String id;
	if (fgets(line, sizeof(line), f)) {
		id = String::utf8(line).strip_edges();
	}
	fclose(f);
	return id;
}

OS_Linux::OS_Linux() {
	ticks_start = _monotonic_usec();
}

OS_Linux::~OS_Linux() {
}

// The host keeps its trusted roots as one PEM bundle, already filtered by the distribution.
String OS_Linux::get_system_ca_certificates() {
	static const char *BUNDLE_PATHS[] = { "/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt" };
	for (const char *path : BUNDLE_PATHS) {
		FILE *f = fopen(path, "rb");
		if (!f) {
			continue;
		}
		std::string text;
		char buf[65536];
		size_t n;
		while ((n = fread(buf, 1, sizeof(buf), f)) > 0 && text.size() < (size_t)INT32_MAX - sizeof(buf)) {
			text.append(buf, n);
		}
		fclose(f);
		if (!text.empty()) {
			return String::utf8(text.data(), (int)text.size());
		}
	}
	ERR_PRINT("Failed to read the root certificate store.");
	return String();
}
