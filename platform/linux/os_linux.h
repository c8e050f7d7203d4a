#pragma once

#include "core/os/mutex.h"
#include "core/os/os.h"
#include "core/templates/hash_map.h"

#include <sys/types.h>

typedef struct _FcConfig FcConfig;
class MIDIDriverALSASeq;

// The OS layer for Linux: monotonic ticks, calendar time, environment, child
// processes, libraries, system fonts and the XDG per-user directories.
class OS_Linux : public OS {
public:
	// A child started by create_process or execute_with_pipe. Its exit code is kept
	// once a query has seen it end, so later queries still answer.
	struct ProcessInfo {
		pid_t pid = 0;
		bool is_running = true;
		int exit_code = -1;
	};

private:
	MainLoop *main_loop = nullptr;
	uint64_t ticks_start = 0;

	MIDIDriverALSASeq *driver_midi = nullptr;
	bool crash_handler_disabled = false;

	// The font configuration of this process; null when fontconfig could not start.
	FcConfig *font_config = nullptr;

	// Library handle -> path of the copy loaded in its place, removed at unload.
	HashMap<void *, String> temp_libraries;

	mutable Mutex process_map_mutex;
	mutable HashMap<int64_t, ProcessInfo> *process_map = nullptr;

	uint64_t _monotonic_usec() const;
	String _xdg_dir(const char *p_env, const char *p_home_fallback) const;
	void _register_process(pid_t p_pid);
	void _remove_temp_library(void *p_handle);
	String _font_file_of(void *p_pattern) const;

public:
	// Exit status of a reaped child as the engine reports it: the exit code, or 128 plus
	// the signal for a child ended by a signal.
	static int exit_code_from_status(int p_status);
	// File offset of the named section of an ELF executable, 0 when there is none.
	static uint64_t elf_section_offset(const String &p_executable, const char *p_section);
	// A path as the path part of a URI: bytes outside the unreserved set percent-encoded,
	// "/" kept.
	static String uri_encode_path(const String &p_path);
	// CSS-style weight (100-900) to the font configuration's weight scale.
	static int font_weight_to_fc(int p_weight);
	// The family a generic CSS name stands for in the font configuration.
	static String font_family_for(const String &p_name);
	// Driver vendor and version of the named adapter from the Vulkan loader; empty when
	// there is no loader or no such adapter.
	Vector<String> driver_info_for_adapter(const String &p_adapter_name) const;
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
	virtual bool prefers_integrated_gpu() const override;

	virtual String read_string_from_stdin(int64_t p_buffer_size = 1024) override;
	virtual Vector<uint8_t> read_buffer_from_stdin(int64_t p_buffer_size = 1024) override;
	virtual StdHandleType get_stdin_type() const override;
	virtual StdHandleType get_stdout_type() const override;
	virtual StdHandleType get_stderr_type() const override;

	virtual Error get_entropy(uint8_t *r_buffer, int p_bytes) override;

	virtual Vector<String> get_system_fonts() const override;
	virtual String get_system_font_path(const String &p_font_name, int p_weight = 400, int p_stretch = 100, bool p_italic = false) const override;
	virtual Vector<String> get_system_font_path_for_text(const String &p_font_name, const String &p_text, const String &p_locale = String(), const String &p_script = String(), int p_weight = 400, int p_stretch = 100, bool p_italic = false) const override;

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
	virtual Error shell_show_in_file_manager(String p_path, bool p_open_folder = true) override;
	virtual Error change_working_dir(const String &p_dir) override;

	virtual bool has_environment(const String &p_var) const override;
	virtual String get_environment(const String &p_var) const override;
	virtual void set_environment(const String &p_var, const String &p_value) const override;
	virtual void unset_environment(const String &p_var) const override;

	virtual String get_name() const override;
	virtual String get_distribution_name() const override;
	virtual String get_version() const override;
	virtual String get_version_alias() const override;
	virtual String get_model_name() const override;

	virtual MainLoop *get_main_loop() const override;

	virtual DateTime system_datetime(bool p_utc = false) const override;
	virtual TimeZoneInfo system_time_zone() const override;
	virtual double system_unix_time() const override;

	virtual void delay_usec(uint32_t p_usec) const override;
	virtual uint64_t get_ticks_usec() const override;

	virtual String multibyte_to_string(const String &p_encoding, const Vector<uint8_t> &p_bytes) const override;
	virtual Vector<uint8_t> string_to_multibyte(const String &p_encoding, const String &p_string) const override;

	virtual void turn_off_crash_handler() override;
	virtual bool is_crash_handler_off() const override;
	virtual void start_debug_support() override;

	virtual String get_locale() const override;

	virtual Dictionary get_memory_info() const override;

	virtual uint64_t embedded_pack_offset() const override;

	virtual String get_data_dir() const override;
	virtual String get_config_dir() const override;
	virtual String get_cache_dir() const override;
	virtual String get_temp_dir() const override;
	using OS::get_user_data_dir;
	virtual String get_user_data_dir(const String &p_name) const override;
	virtual String get_system_dir(SystemDir p_dir, bool p_shared_storage = true) const override;
	virtual Error move_to_trash(const String &p_path) override;

	virtual String get_processor_name() const override;
	virtual String get_unique_id() const override;

	OS_Linux();
	virtual ~OS_Linux();
};
