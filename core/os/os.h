#pragma once

#include "core/error/error_list.h"
#include "core/error/error_macros.h"
#include "core/io/logger.h"
#include "core/math/rect2.h"
#include "core/math/vector2.h"
#include "core/os/time_enums.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <atomic>
#include <cstdarg>

class Dictionary;
class MainLoop;
class Mutex;

// The engine's view of the operating system. Exactly one instance exists, made
// first by the platform's entry point; the platform fills the pure operations,
// the base holds the platform-independent parts and neutral defaults.
class OS {
public:
	typedef bool (*ServerFeatureTest)(const String &p_feature);

	enum StdHandleType {
		STD_HANDLE_INVALID,
		STD_HANDLE_CONSOLE,
		STD_HANDLE_FILE,
		STD_HANDLE_PIPE,
		STD_HANDLE_UNKNOWN,
	};

	enum SystemDir {
		SYSTEM_DIR_DESKTOP,
		SYSTEM_DIR_DCIM,
		SYSTEM_DIR_DOCUMENTS,
		SYSTEM_DIR_DOWNLOADS,
		SYSTEM_DIR_MOVIES,
		SYSTEM_DIR_MUSIC,
		SYSTEM_DIR_PICTURES,
		SYSTEM_DIR_RINGTONES,
	};

	// Calendar date and wall-clock time as the system reports it.
	struct DateTime {
		int64_t year = 1970;
		Month month = MONTH_JANUARY;
		uint8_t day = 1;
		Weekday weekday = WEEKDAY_THURSDAY;
		uint8_t hour = 0;
		uint8_t minute = 0;
		uint8_t second = 0;
		bool dst = false;
	};

	struct TimeZoneInfo {
		int bias = 0; // Minutes.
		String name;
	};

	// Options of open_dynamic_library. The base ignores them.
	struct DynamicLibraryOptions {
		bool also_set_library_path = false; // Search the library's own folder while loading.
		String *resolved_path = nullptr; // Receives the path actually opened.
		bool generate_temp_files = false;
		Vector<String> library_dependencies;
	};

private:
	static OS *singleton;

	String executable_path;
	Vector<String> cmdline_args;
	Vector<String> cmdline_user_args;
	bool platform_flag = true;
	bool low_processor_usage_mode = false;
	int low_processor_usage_mode_sleep_usec = 10000;
	bool delta_smoothing = false;
	bool verbose_stdout = false;
	bool debug_stdout = false;
	String platform_text;
	int exit_code = 0;
	bool hidpi_allowed = false;
	bool layered_allowed = false;
	bool stdout_switch = true;
	bool stderr_switch = true;
	bool writing_movie = false;
	bool editor_flag = false;
	bool embedded_in_editor = false;

	CompositeLogger *logger = nullptr;

	bool restart_on_exit = false;
	Vector<String> restart_arguments;

	String rendering_driver_name;
	String rendering_method;
	bool rendering_flag = false;

	bool benchmarking = false;
	String benchmark_file;

	ServerFeatureTest server_feature_test = nullptr;
	bool separate_render_thread = false;
	bool one_way_flag = false;

	// Asked once, from whichever thread asks first.
	mutable std::atomic<int> processor_count = 0;

	// Frame pacing target; only the main thread touches it.
	uint64_t target_ticks = 0;

protected:
	// The frame pacing steps, given the engine's fixed frame delay (ms) and maximum
	// frame rate (0 = unlimited).
	uint64_t _frame_delay_usec(bool p_can_draw, uint64_t p_fixed_delay_msec, int p_max_fps) const;
	void _pace_frame(bool p_can_draw, uint64_t p_fixed_delay_msec, int p_max_fps);
	// The user data directory from the project's name settings.
	String _user_data_dir_from_settings(const String &p_app_name, bool p_use_custom_dir, const String &p_custom_dir_name) const;

public:
	static OS *get_singleton();

	// Start-up and shut-down hooks of the platform.
	virtual void initialize() = 0;
	virtual void initialize_gamepads() = 0;
	virtual void attach_main_loop(MainLoop *p_main_loop) = 0;
	virtual void destroy_main_loop() = 0;
	virtual void finalize() = 0;
	virtual void shutdown_core() = 0;

	virtual void store_command_line(const char *p_executable_path, const Vector<String> &p_args, const Vector<String> &p_user_args);

	virtual bool has_platform_feature(const String &p_feature) = 0;

	virtual Vector<String> get_video_adapter_driver_info() const = 0;
	virtual bool prefers_integrated_gpu() const { return false; }

	virtual String read_string_from_stdin(int64_t p_buffer_size = 1024) = 0;
	virtual Vector<uint8_t> read_buffer_from_stdin(int64_t p_buffer_size = 1024) = 0;

	virtual StdHandleType get_stdin_type() const { return STD_HANDLE_UNKNOWN; }
	virtual StdHandleType get_stdout_type() const { return STD_HANDLE_UNKNOWN; }
	virtual StdHandleType get_stderr_type() const { return STD_HANDLE_UNKNOWN; }

	virtual Error get_entropy(uint8_t *r_buffer, int p_bytes) = 0;

	virtual String get_system_ca_certificates() { return String(); }

	virtual Vector<String> get_connected_midi_inputs();
	virtual void open_midi_inputs();
	virtual void close_midi_inputs();

	// The image fitted to the window's shorter side and centred along the longer one.
	virtual Rect2 fit_boot_image(const Size2 &p_window_size, const Size2 &p_image_size) const;

	virtual void alert(const String &p_text, const String &p_title);

	virtual Error open_dynamic_library(const String &/*p_path*/, void *&/*r_handle*/, DynamicLibraryOptions * /*p_options*/ = nullptr) { return ERR_UNAVAILABLE; }
	virtual Error close_dynamic_library(void * /*p_handle*/) { return ERR_UNAVAILABLE; }
	virtual Error get_dynamic_library_symbol_handle(void * /*p_handle*/, const String &/*p_name*/, void *&/*r_symbol*/, bool /*p_optional*/ = false) { return ERR_UNAVAILABLE; }

	virtual void set_low_processor_usage_mode(bool p_enabled) { low_processor_usage_mode = p_enabled; }
	virtual bool is_in_low_processor_usage_mode() const { return low_processor_usage_mode; }
	virtual void set_low_processor_usage_mode_sleep_usec(int p_usec) { low_processor_usage_mode_sleep_usec = p_usec; }
	virtual int get_low_processor_usage_mode_sleep_usec() const { return low_processor_usage_mode_sleep_usec; }

	virtual Vector<String> get_system_fonts() const { return Vector<String>(); }
	virtual String get_system_font_path(const String &/*p_font_name*/, int /*p_weight*/ = 400, int /*p_stretch*/ = 100, bool /*p_italic*/ = false) const { return String(); }
	virtual Vector<String> get_system_font_path_for_text(const String &/*p_font_name*/, const String &/*p_text*/, const String &/*p_locale*/ = String(), const String &/*p_script*/ = String(), int /*p_weight*/ = 400, int /*p_stretch*/ = 100, bool /*p_italic*/ = false) const { return Vector<String>(); }

	virtual String get_executable_path() const { return executable_path; }
	virtual Error execute(const String &p_path, const Vector<String> &p_arguments, String *r_pipe = nullptr, int *r_exitcode = nullptr, bool p_read_stderr = false, Mutex *p_pipe_mutex = nullptr, bool p_open_console = false) = 0;
	// A child with its standard streams on pipes: {"stdio", "stderr", "pid"}; empty on failure.
	virtual Dictionary execute_with_pipe(const String &p_path, const Vector<String> &p_arguments, bool p_blocking = true);
	virtual Error create_process(const String &p_path, const Vector<String> &p_arguments, int *r_child_id = nullptr, bool p_open_console = false) = 0;
	virtual Error create_instance(const Vector<String> &p_arguments, int *r_child_id = nullptr) { return create_process(get_executable_path(), p_arguments, r_child_id, false); }
	virtual Error open_with_program(const String &p_program_path, const Vector<String> &p_paths) { return create_process(p_program_path, p_paths, nullptr, false); }
	virtual Error kill(const int &p_pid) = 0;
	virtual int get_process_id() const { return -1; }
	virtual bool is_process_running(const int &p_pid) const = 0;
	virtual int get_process_exit_code(const int &p_pid) const = 0;
	virtual void vibrate_handheld(int /*p_duration_ms*/ = 500, float /*p_amplitude*/ = -1.0) {}

	virtual Error shell_open(const String &/*p_uri*/) { return ERR_UNAVAILABLE; }
	virtual Error shell_show_in_file_manager(String p_path, bool p_open_folder = true);
	virtual Error change_working_dir(const String &/*p_dir*/) { return ERR_CANT_OPEN; }

	virtual bool has_environment(const String &p_var) const = 0;
	virtual String get_environment(const String &p_var) const = 0;
	virtual void set_environment(const String &p_var, const String &p_value) const = 0;
	virtual void unset_environment(const String &p_var) const = 0;
	virtual void load_shell_environment() const {}

	virtual String get_name() const = 0;
	virtual String platform_identifier() const;
	virtual String get_distribution_name() const = 0;
	virtual String get_version() const = 0;
	virtual String get_version_alias() const { return get_version(); }
	virtual Vector<String> get_cmdline_args() const { return cmdline_args; }
	virtual Vector<String> get_cmdline_user_args() const { return cmdline_user_args; }
	virtual Vector<String> platform_command_line_args() const { return Vector<String>(); }
	virtual String get_model_name() const { return "GenericDevice"; }

	virtual MainLoop *get_main_loop() const = 0;

	virtual void yield() {}

	virtual DateTime system_datetime(bool p_utc = false) const = 0;
	virtual TimeZoneInfo system_time_zone() const = 0;
	virtual double system_unix_time() const { return 0.0; }
	// The name the math subsystem uses for the same clock.
	double get_unix_time() const { return system_unix_time(); }

	virtual void delay_usec(uint32_t p_usec) const = 0;
	// Frame pacing from the engine's fixed frame delay and maximum frame rate.
	virtual void pace_frame(bool p_can_draw, bool p_wake_for_events);
	virtual uint64_t frame_delay_usec(bool p_can_draw) const;
	virtual uint64_t get_ticks_usec() const = 0;
	uint64_t get_ticks_msec() const { return get_ticks_usec() / 1000; }

	virtual bool is_userfs_persistent() const { return true; }

	// A one-way flag whose users live in the platform layers.
	virtual void raise_platform_flag() { one_way_flag = true; }
	virtual bool is_platform_flag_raised() const { return one_way_flag; }

	virtual String multibyte_to_string(const String &/*p_encoding*/, const Vector<uint8_t> &/*p_bytes*/) const { return String(); }
	virtual Vector<uint8_t> string_to_multibyte(const String &/*p_encoding*/, const String &/*p_string*/) const { return Vector<uint8_t>(); }

	virtual void turn_off_crash_handler() {}
	virtual bool is_crash_handler_off() const { return false; }
	virtual void start_debug_support() {}

	virtual uint64_t get_static_memory_usage() const;
	virtual uint64_t get_static_memory_peak_usage() const;
	// Keys "physical", "free", "available", "stack" in bytes; -1 when unknown.
	virtual Dictionary get_memory_info() const;

	virtual String get_locale() const { return "en"; }
	String get_locale_language() const;

	virtual uint64_t embedded_pack_offset() const { return 0; }

	virtual String engine_dir_name() const;
	virtual String get_data_dir() const { return "."; }
	virtual String get_config_dir() const { return "."; }
	virtual String get_cache_dir() const { return "."; }
	virtual String get_temp_dir() const { return "."; }
	virtual String bundle_resource_dir() const { return "."; }
	virtual String bundle_icon_path() const { return String(); }

	// Where a user data directory of this name lives on the platform.
	virtual String get_user_data_dir(const String &/*p_name*/) const { return "."; }
	// The user data directory of the current project, from its name settings.
	virtual String get_user_data_dir() const;
	virtual String project_resource_dir() const;

	virtual String get_system_dir(SystemDir /*p_dir*/, bool /*p_shared_storage*/ = true) const { return "."; }

	virtual Error move_to_trash(const String &/*p_path*/) { return FAILED; }

	virtual int read_exit_code() const { return exit_code; }
	virtual void store_exit_code(int p_code) { exit_code = p_code; }

	virtual int get_processor_count() const;
	virtual String get_processor_name() const { return String(); }
	virtual int default_worker_thread_count() const { return get_processor_count(); }

	virtual String get_unique_id() const { return String(); }

	virtual bool is_sandboxed() const { return false; }

	virtual bool request_permission(const String &/*p_name*/) { return true; }
	virtual bool request_permissions() { return true; }
	virtual Vector<String> get_granted_permissions() const { return Vector<String>(); }
	virtual void revoke_granted_permissions() {}

	virtual void begin_timing(const String &/*p_context*/, const String &/*p_what*/) {}
	virtual void end_timing(const String &/*p_context*/, const String &/*p_what*/) {}
	virtual void dump_timings() {}

	virtual int32_t preferred_texture_format() const { return 0; }

	virtual void load_platform_native_extensions() const {}

	// Printing; every path goes through the composite logger.
	void print(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	void print_rich(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	void printerr(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	void print_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces = Vector<Ref<ScriptBacktrace>>());

	bool is_stdout_verbose() const { return verbose_stdout; }
	void set_stdout_verbose(bool p_enabled) { verbose_stdout = p_enabled; }
	bool is_stdout_debug() const { return debug_stdout; }
	void set_stdout_debug(bool p_enabled) { debug_stdout = p_enabled; }

	void enable_stdout(bool p_enabled) { stdout_switch = p_enabled; }
	bool stdout_enabled() const { return stdout_switch; }
	void enable_stderr(bool p_enabled) { stderr_switch = p_enabled; }
	bool stderr_enabled() const { return stderr_switch; }

	void set_delta_smoothing(bool p_enabled) { delta_smoothing = p_enabled; }
	bool is_delta_smoothing_enabled() const { return delta_smoothing; }

	void set_server_feature_test(ServerFeatureTest p_test) { server_feature_test = p_test; }
	bool has_feature(const String &p_feature);

	void set_restart_on_exit(bool p_restart, const Vector<String> &p_arguments);
	bool is_restart_on_exit_set() const { return restart_on_exit; }
	Vector<String> get_restart_on_exit_arguments() const { return restart_arguments; }

	void replace_logger(CompositeLogger *p_logger);
	void add_logger(Logger *p_logger);

	String safe_dir_name(const String &p_name, bool p_allow_paths = false) const;
	void ensure_user_data_dir();
	void write_recovery_lock();
	void delete_recovery_lock();

	// State kept for the start-up code and the platform layers.
	void set_writing_movie(bool p_writing) { writing_movie = p_writing; }
	bool is_writing_movie() const { return writing_movie; }
	void set_hidpi_allowed(bool p_allowed) { hidpi_allowed = p_allowed; }
	bool is_hidpi_allowed() const { return hidpi_allowed; }
	void set_layered_allowed(bool p_allowed) { layered_allowed = p_allowed; }
	bool is_layered_allowed() const { return layered_allowed; }
	void set_embedded_in_editor(bool p_embedded) { embedded_in_editor = p_embedded; }
	bool is_embedded_in_editor() const { return embedded_in_editor; }
	void set_editor_flag(bool p_flag) { editor_flag = p_flag; }
	bool get_editor_flag() const { return editor_flag; }
	void set_platform_flag(bool p_flag) { platform_flag = p_flag; }
	bool get_platform_flag() const { return platform_flag; }
	void set_platform_text(const String &p_text) { platform_text = p_text; }
	String get_platform_text() const { return platform_text; }
	void set_rendering_flag(bool p_flag) { rendering_flag = p_flag; }
	bool get_rendering_flag() const { return rendering_flag; }
	void set_rendering_driver_name(const String &p_name) { rendering_driver_name = p_name; }
	String get_rendering_driver_name() const { return rendering_driver_name; }
	void set_rendering_method(const String &p_method) { rendering_method = p_method; }
	String get_rendering_method() const { return rendering_method; }
	void set_benchmarking(bool p_benchmarking) { benchmarking = p_benchmarking; }
	bool is_benchmarking() const { return benchmarking; }
	void set_benchmark_file(const String &p_file) { benchmark_file = p_file; }
	String get_benchmark_file() const { return benchmark_file; }
	void set_separate_render_thread(bool p_enabled) { separate_render_thread = p_enabled; }
	bool is_separate_render_thread() const { return separate_render_thread; }

	OS();
	OS(const OS &) = delete;
	OS &operator=(const OS &) = delete;
	virtual ~OS();
};
