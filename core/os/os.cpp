#include "core/os/os.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/os/memory.h"
#include "core/os/midi_driver.h"
#include "core/object/script_language.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

OS *OS::singleton = nullptr;

OS *OS::get_singleton() {
	return singleton;
}

// The error reporter reaches the OS through these while one exists.
static void _os_error_print(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type) {
	OS *os = OS::get_singleton();
	if (os) {
		// Only the call stacks go with a report: their variables could be large or reentrant.
		const Vector<Ref<ScriptBacktrace>> backtraces = ScriptLanguageRegistry::capture_script_backtraces(false);
		os->print_error(p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_type, backtraces);
	}
}

static void _os_error_printerr(const char *p_text) {
	OS *os = OS::get_singleton();
	if (os) {
		os->printerr("%s", p_text);
	}
}

void OS::print(const char *p_format, ...) {
	if (!stdout_switch || !logger) {
		return;
	}
	va_list argp;
	va_start(argp, p_format);
	logger->logv(p_format, argp, false);
	va_end(argp);
}

void OS::print_rich(const char *p_format, ...) {
	if (!stdout_switch || !logger) {
		return;
	}
	va_list argp;
	va_start(argp, p_format);
	logger->logv(p_format, argp, false);
	va_end(argp);
}

void OS::printerr(const char *p_format, ...) {
	if (!stderr_switch || !logger) {
		return;
	}
	va_list argp;
	va_start(argp, p_format);
	logger->logv(p_format, argp, true);
	va_end(argp);
}

void OS::print_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorHandlerType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
	if (!stderr_switch || !logger) {
		return;
	}
	logger->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type, p_script_backtraces);
}

void OS::store_command_line(const char *p_executable_path, const Vector<String> &p_args, const Vector<String> &p_user_args) {
	executable_path = p_executable_path ? String::utf8(p_executable_path) : String();
	cmdline_args = p_args;
	cmdline_user_args = p_user_args;
}

Vector<String> OS::get_connected_midi_inputs() {
	if (MIDIDriver::get_singleton()) {
		return MIDIDriver::get_singleton()->connected_input_names();
	}

	Vector<String> list;
	ERR_FAIL_V_MSG(list, "MIDI input isn't supported on " + get_name() + ".");
	return list; // Not reached; the check above always returns.
}

void OS::open_midi_inputs() {
	if (MIDIDriver::get_singleton()) {
		MIDIDriver::get_singleton()->open();
	} else {
		ERR_PRINT("MIDI input isn't supported on " + get_name() + ".");
	}
}

void OS::close_midi_inputs() {
	if (MIDIDriver::get_singleton()) {
		MIDIDriver::get_singleton()->close();
	} else {
		ERR_PRINT("MIDI input isn't supported on " + get_name() + ".");
	}
}

Rect2 OS::fit_boot_image(const Size2 &p_window_size, const Size2 &p_image_size) const {
	Rect2 rect;
	if (p_window_size.width > p_window_size.height) {
		rect.size.height = p_window_size.height;
		rect.size.width = p_window_size.height * p_image_size.width / p_image_size.height;
		rect.position.x = (p_window_size.width - rect.size.width) * 0.5f;
	} else {
		rect.size.width = p_window_size.width;
		rect.size.height = p_window_size.width * p_image_size.height / p_image_size.width;
		rect.position.y = (p_window_size.height - rect.size.height) * 0.5f;
	}
	return rect;
}

void OS::alert(const String &p_text, const String &p_title) {
	fprintf(stderr, "%s: %s\n", p_title.utf8().get_data(), p_text.utf8().get_data());
}

Error OS::shell_show_in_file_manager(String p_path, bool /*p_open_folder*/) {
	p_path = p_path.trim_prefix("file://");
	std::error_code ec;
	if (!std::filesystem::is_directory(p_path.utf8().get_data(), ec)) {
		p_path = p_path.get_base_dir();
	}
	p_path = String("file://") + p_path;
	return shell_open(p_path);
}

String OS::platform_identifier() const {
	return get_name().to_lower();
}

uint64_t OS::get_static_memory_usage() const {
	return Memory::get_mem_usage();
}

uint64_t OS::get_static_memory_peak_usage() const {
	return Memory::get_mem_max_usage();
}

String OS::get_locale_language() const {
	return get_locale().left(3).remove_char('_');
}

String OS::engine_dir_name() const {
	return String("zalvo").to_lower();
}

int OS::get_processor_count() const {
	int count = processor_count.load(std::memory_order_relaxed);
	if (count == 0) {
		count = (int)std::thread::hardware_concurrency();
		if (count == 0) {
			// The count is unknown here; one is the only safe answer.
			count = 1;
		}
		processor_count.store(count, std::memory_order_relaxed);
	}
	return count;
}

bool OS::has_feature(const String &p_feature) {
	if (p_feature == platform_identifier()) {
		return true;
	}
	if (p_feature == "movie") {
		return writing_movie;
	}

	static const char *const build_features[] = {
		"template",
		"template_release",
		"release",
		"single",
		"64",
		"x86_64",
		"x86",
		"threads",
	};
	for (const char *feature : build_features) {
		if (p_feature == feature) {
			return true;
		}
	}

	if (p_feature == "nothreads") {
		return false;
	}

	if (has_platform_feature(p_feature)) {
		return true;
	}

	if (server_feature_test && server_feature_test(p_feature)) {
		return true;
	}

	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings && settings->has_custom_feature_tag(p_feature)) {
		return true;
	}
	return false;
}

Dictionary OS::execute_with_pipe(const String &/*p_path*/, const Vector<String> &/*p_arguments*/, bool /*p_blocking*/) {
	return Dictionary();
}

Dictionary OS::get_memory_info() const {
	Dictionary meminfo;
	meminfo["physical"] = -1;
	meminfo["free"] = -1;
	meminfo["available"] = -1;
	meminfo["stack"] = -1;
	return meminfo;
}

String OS::get_user_data_dir() const {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (!settings) {
		return _user_data_dir_from_settings(String(), false, String());
	}
	const String app_name = settings->get_setting("application/config/name", String()).operator String();
	const bool use_custom = settings->get_setting("application/config/use_custom_user_dir", false).booleanize();
	const String custom = use_custom ? settings->get_setting("application/config/custom_user_dir_name", String()).operator String() : String();
	return _user_data_dir_from_settings(app_name, use_custom, custom);
}

String OS::project_resource_dir() const {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->get_resource_path() : String();
}

void OS::ensure_user_data_dir() {
	const String dd = get_user_data_dir();
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	ERR_FAIL_COND(da.is_null());
	if (da->dir_exists(dd)) {
		return;
	}
	Error err = da->make_dir_recursive(dd);
	ERR_FAIL_COND_MSG(err != OK, vformat("Error attempting to create data dir: %s.", dd));
}

void OS::write_recovery_lock() {
	const String lock_path = get_user_data_dir().path_join(".recovery_mode_lock");
	// The lock only has to exist; an unwritable directory leaves recovery mode off.
	Ref<FileAccess> lock_file = FileAccess::open(lock_path, FileAccess::WRITE);
	if (lock_file.is_valid()) {
		lock_file->close();
	}
}

void OS::delete_recovery_lock() {
	DirAccess::remove_absolute(get_user_data_dir().path_join(".recovery_mode_lock"));
}

uint64_t OS::frame_delay_usec(bool p_can_draw) const {
	Engine *engine = Engine::get_singleton();
	const uint64_t fixed_delay = engine ? engine->get_frame_delay() : 0;
	const int max_fps = engine ? engine->get_max_fps() : 0;
	return _frame_delay_usec(p_can_draw, fixed_delay, max_fps);
}

void OS::pace_frame(bool p_can_draw, bool /*p_wake_for_events*/) {
	Engine *engine = Engine::get_singleton();
	const uint64_t fixed_delay = engine ? engine->get_frame_delay() : 0;
	const int max_fps = engine ? engine->get_max_fps() : 0;
	_pace_frame(p_can_draw, fixed_delay, max_fps);
}

void OS::set_restart_on_exit(bool p_restart, const Vector<String> &p_arguments) {
	restart_on_exit = p_restart;
	restart_arguments = p_arguments;
}

void OS::replace_logger(CompositeLogger *p_logger) {
	if (logger == p_logger) {
		return;
	}
	if (logger) {
		memdelete(logger);
	}
	logger = p_logger;
}

void OS::add_logger(Logger *p_logger) {
	ERR_FAIL_NULL(p_logger);
	if (!logger) {
		Vector<Logger *> loggers;
		loggers.push_back(p_logger);
		logger = memnew(CompositeLogger(loggers));
	} else {
		logger->add_logger(p_logger);
	}
}

String OS::safe_dir_name(const String &p_name, bool p_allow_paths) const {
	String safe_dir_name = p_name;
	Vector<String> invalid_chars = String(": * ? \" < > |").split(" ");
	if (p_allow_paths) {
		invalid_chars.push_back("..");
		safe_dir_name = safe_dir_name.replace("\\", "/").replace("//", "/").strip_edges();
	} else {
		invalid_chars.push_back("/");
		invalid_chars.push_back("\\");
		safe_dir_name = safe_dir_name.strip_edges();

		// Names that mean something to the file system.
		if (safe_dir_name == ".") {
			safe_dir_name = "dot";
		} else if (safe_dir_name == "..") {
			safe_dir_name = "twodots";
		}
	}

	for (int i = 0; i < invalid_chars.size(); i++) {
		safe_dir_name = safe_dir_name.replace(invalid_chars[i], "-");
	}

	// Trailing dots are dropped silently by some file systems.
	int end = safe_dir_name.length();
	while (end > 0 && safe_dir_name[end - 1] == '.') {
		end--;
	}
	return end == safe_dir_name.length() ? safe_dir_name : safe_dir_name.substr(0, end);
}

String OS::_user_data_dir_from_settings(const String &p_app_name, bool p_use_custom_dir, const String &p_custom_dir_name) const {
	const String appname = safe_dir_name(p_app_name);
	if (appname.is_empty()) {
		return get_user_data_dir(engine_dir_name().path_join("app_userdata").path_join("[unnamed project]"));
	}
	if (p_use_custom_dir) {
		String custom_dir = safe_dir_name(p_custom_dir_name, true);
		if (custom_dir.is_empty()) {
			custom_dir = appname;
		}
		return get_user_data_dir(custom_dir);
	}
	return get_user_data_dir(engine_dir_name().path_join("app_userdata").path_join(appname));
}

uint64_t OS::_frame_delay_usec(bool p_can_draw, uint64_t p_fixed_delay_msec, int p_max_fps) const {
	const uint64_t frame_delay = p_fixed_delay_msec * 1000;
	uint64_t dynamic_delay = 0;
	if (is_in_low_processor_usage_mode() || !p_can_draw) {
		dynamic_delay = (uint64_t)MAX(0, get_low_processor_usage_mode_sleep_usec());
	}
	if (p_max_fps > 0) {
		dynamic_delay = MAX(dynamic_delay, (uint64_t)(1000000 / p_max_fps));
	}
	return frame_delay + dynamic_delay;
}

void OS::_pace_frame(bool p_can_draw, uint64_t p_fixed_delay_msec, int p_max_fps) {
	if (p_fixed_delay_msec) {
		delay_usec((uint32_t)MIN(p_fixed_delay_msec * 1000, (uint64_t)UINT32_MAX));
	}

	const uint64_t dynamic_delay = _frame_delay_usec(p_can_draw, 0, p_max_fps);
	if (dynamic_delay == 0) {
		return;
	}

	target_ticks += dynamic_delay;
	uint64_t now = get_ticks_usec();
	if (now < target_ticks) {
		delay_usec((uint32_t)MIN(target_ticks - now, (uint64_t)UINT32_MAX));
	}

	// Keep the target within one period of the present, so a long stall does
	// not turn into a burst of unpaced frames (or the other way round).
	now = get_ticks_usec();
	const uint64_t lowest = now > dynamic_delay ? now - dynamic_delay : 0;
	target_ticks = MIN(MAX(target_ticks, lowest), now + dynamic_delay);
}

OS::OS() {
	singleton = this;

	Vector<Logger *> loggers;
	loggers.push_back(memnew(StdLogger));
	replace_logger(memnew(CompositeLogger(loggers)));

	_set_error_os_output(_os_error_print, _os_error_printerr);
}

OS::~OS() {
	_set_error_os_output(nullptr, nullptr);
	if (logger) {
		memdelete(logger);
		logger = nullptr;
	}
	singleton = nullptr;
}
