#pragma once

#include "core/os/mutex.h"
#include "core/os/os.h"

#include <map>

// The OS layer for Linux: monotonic ticks, calendar time, environment, child
// processes and the XDG per-user directories.
class OS_Linux : public OS {
	MainLoop *main_loop = nullptr;
	uint64_t ticks_start = 0;

	// Exit codes of children reaped by is_process_running or kill, so that
	// get_process_exit_code can still answer for them.
	mutable Mutex process_lock;
	mutable std::map<int, int> process_exit_codes;

	uint64_t _monotonic_usec() const;
	String _xdg_dir(const char *p_env, const char *p_home_fallback) const;

public:
	// Drives the main loop frame by frame until it asks to quit.
	void run();
	virtual void pace_frame(bool p_can_draw, bool p_wake_for_events) override;

	virtual void initialize() override;
	virtual void initialize_gamepads() override;
	virtual void attach_main_loop(MainLoop *p_main_loop) override;
	virtual void destroy_main_loop() override;
	virtual void finalize() override;
	virtual void shutdown_core() override;

	virtual bool has_platform_feature(const String &p_feature) override;

	virtual Vector<String> get_video_adapter_driver_info() const override;

	virtual String read_string_from_stdin(int64_t p_buffer_size = 1024) override;
	virtual Vector<uint8_t> read_buffer_from_stdin(int64_t p_buffer_size = 1024) override;
	virtual StdHandleType get_stdin_type() const override;
	virtual StdHandleType get_stdout_type() const override;
	virtual StdHandleType get_stderr_type() const override;

	virtual Error get_entropy(uint8_t *r_buffer, int p_bytes) override;

	virtual Error open_dynamic_library(const String &p_path, void *&r_handle, DynamicLibraryOptions *p_options = nullptr) override;
	virtual Error close_dynamic_library(void *p_handle) override;
	virtual Error get_dynamic_library_symbol_handle(void *p_handle, const String &p_name, void *&r_symbol, bool p_optional = false) override;

	virtual String get_executable_path() const override;
	virtual String get_system_ca_certificates() override;
	virtual Error execute(const String &p_path, const Vector<String> &p_arguments, String *r_pipe = nullptr, int *r_exitcode = nullptr, bool p_read_stderr = false, Mutex *p_pipe_mutex = nullptr, bool p_open_console = false) override;
	virtual Dictionary execute_with_pipe(const String &p_path, const Vector<String> &p_arguments, bool p_blocking = true) override;
	virtual Error create_process(const String &p_path, const Vector<String> &p_arguments, int *r_child_id = nullptr, bool p_open_console = false) override;
	virtual Error kill(const int &p_pid) override;
	virtual int get_process_id() const override;
	virtual bool is_process_running(const int &p_pid) const override;
	virtual int get_process_exit_code(const int &p_pid) const override;

	virtual Error shell_open(const String &p_uri) override;
	virtual Error change_working_dir(const String &p_dir) override;

	virtual bool has_environment(const String &p_var) const override;
	virtual String get_environment(const String &p_var) const override;
	virtual void set_environment(const String &p_var, const String &p_value) const override;
	virtual void unset_environment(const String &p_var) const override;

	virtual String get_name() const override;
	virtual String get_distribution_name() const override;
	virtual String get_version() const override;

	virtual MainLoop *get_main_loop() const override;

	virtual DateTime system_datetime(bool p_utc = false) const override;
	virtual TimeZoneInfo system_time_zone() const override;
	virtual double system_unix_time() const override;

	virtual void delay_usec(uint32_t p_usec) const override;
	virtual uint64_t get_ticks_usec() const override;

	virtual String get_locale() const override;

	virtual Dictionary get_memory_info() const override;

	virtual String get_data_dir() const override;
	virtual String get_config_dir() const override;
	virtual String get_cache_dir() const override;
	virtual String get_temp_dir() const override;
	using OS::get_user_data_dir;
	virtual String get_user_data_dir(const String &p_name) const override;

	virtual String get_processor_name() const override;
	virtual String get_unique_id() const override;

	OS_Linux();
	virtual ~OS_Linux();
};
