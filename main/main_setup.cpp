#include "main/main.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/debugger/engine_debugger.h"
#include "core/extension/zvextension_manager.h"
#include "core/input/input.h"
#include "core/input/input_map.h"
#include "core/io/file_access.h"
#include "core/io/file_access_pack.h"
#include "core/io/file_access_zip.h"
#include "core/io/image_loader.h"
#include "core/io/logger.h"
#include "core/io/remote_filesystem_client.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/script_language.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/os/thread_safe.h"
#include "core/register_core_types.h"
#include "core/string/print_string.h"
#include "core/string/translation_server.h"
#include "core/version.h"
#include "drivers/png/image_loader_png.h"
#include "drivers/png/resource_saver_png.h"
#include "main/legacy_class_names.h"
#include "main/main_timer_sync.h"
#include "main/splash.gen.h"
#include "main/performance.h"
#include "modules/register_module_types.h"
#include "scene/register_scene_types.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "scene/resources/packed_scene.h"
#include "servers/display/display_server.h"
#include "servers/display/native_menu.h"
#include "servers/movie_writer/movie_writer.h"
#include "servers/physics_server_2d.h"
#include "servers/physics_server_2d_dummy.h"
#include "servers/physics_server_3d.h"
#include "servers/physics_server_3d_dummy.h"
#include "servers/register_server_types.h"
#include "servers/camera/register_camera_types.h"
#include "platform/register_platform_apis.h"
#include "servers/server_stand_ins.h"

// Singletons that set-up creates; shut-down deletes each once, in reverse order, and
// skips those never created.
static Engine *engine = nullptr;
static ProjectSettings *globals = nullptr;
static InputMap *input_map = nullptr;
static TranslationServer *translation_server = nullptr;
static Performance *performance = nullptr;
static PhysicsServer3D *physics_server_3d = nullptr;
static PhysicsServer2D *physics_server_2d = nullptr;
static PackRegistry *packed_data = nullptr;
static ZipArchive *zip_packed_data = nullptr;
static MessageQueue *message_queue = nullptr;
static Input *input = nullptr;
static DisplayServer *display_server = nullptr;
static MovieWriter *movie_writer = nullptr;
static Ref<ImageLoaderPNG> image_loader_png;
static Ref<ResourceSaverPNG> resource_saver_png;

// The start-up state that the command line and the settings fill.
static const char *const null_audio_driver = "Dummy";
static const char *const null_display_driver = "headless";
static String display_driver;
static String rendering_driver;
static String rendering_method;
static String text_driver;
static String tablet_driver;
static String audio_driver;
static String locale;
static String log_file;
static bool requested_fullscreen = false;
static bool requested_maximized = false;
static bool requested_windowed = false;
static bool requested_always_on_top = false;
static DisplayServer::WindowMode requested_window_mode = DisplayServer::WINDOW_MODE_WINDOWED;
static DisplayServer::VSyncMode requested_vsync_mode = DisplayServer::VSYNC_ENABLED;
static uint32_t requested_window_flags = 0;
static Size2i requested_window_size(1152, 648);
static bool window_size_forced = false;
static int initial_screen = DisplayServer::SCREEN_PRIMARY;
static bool custom_screen_given = false;
static Vector2 custom_position;
static bool custom_position_given = false;
static bool single_window = false;
static int accessibility_mode = 0;
static bool accessibility_mode_set = false;
static int audio_output_latency = 0;
static int max_fps = -1;
static int fixed_fps = -1;
static int frame_delay = 0;
static uint64_t quit_after = 0;
static bool print_fps = false;
static bool profile_gpu = false;
static bool profiling_enabled = false;
static bool disable_render_loop = false;
static bool vsync_disabled_by_option = false;
static int64_t parent_window_id = 0;
static int64_t editor_pid = 0;
static bool help_requested = false;
static int audio_driver_index = -1;
static DisplayServer::ScreenOrientation screen_orientation = DisplayServer::SCREEN_LANDSCAPE;
static bool _start_success = false;

// The iteration's counters.
static int iterating = 0;
static bool force_redraw_requested = false;
static uint64_t last_ticks = 0;
static uint32_t frame = 0;
static uint32_t frames = 0;
static int hide_print_fps_attempts = 3;
static uint64_t physics_process_max = 0;
static uint64_t process_max = 0;
static uint64_t navigation_process_max = 0;
static MainTimerSync main_timer_sync;

// Deletes a singleton that set-up created and forgets it; one never created is skipped.
template <typename T>
static void delete_if_set(T *&r_object) {
	if (r_object) {
		memdelete(r_object);
		r_object = nullptr;
	}
}

// A file logger holds objects of the core types, so it must go before they do; standard
// output stays.
static void drop_file_loggers() {
	Vector<Logger *> loggers;
	loggers.push_back(memnew(StdLogger));
	OS::get_singleton()->replace_logger(memnew(CompositeLogger(loggers)));
}

static void register_core_driver_types() {
	image_loader_png.instantiate();
	ImageLoader::add_loader(image_loader_png);
	resource_saver_png.instantiate();
	ResourceSaver::add_resource_format_saver(resource_saver_png);
}

static void unregister_core_driver_types() {
	if (image_loader_png.is_valid()) {
		ImageLoader::remove_loader(image_loader_png);
		image_loader_png.unref();
	}
	if (resource_saver_png.is_valid()) {
		ResourceSaver::remove_resource_format_saver(resource_saver_png);
		resource_saver_png.unref();
	}
}

bool Main::test_entrypoint(int p_argc, char *p_argv[], bool &r_tests_need_run) {
	r_tests_need_run = false;
	for (int i = 0; i < p_argc; i++) {
		const String arg = String::utf8(p_argv[i]);
		if (arg == "--" || arg == "++") {
			break;
		}
		if (arg == "--test") {
			r_tests_need_run = true;
			ERR_PRINT("`--test` was specified on the command line, but this Zalvo binary was compiled without support for unit tests. Aborting.\nTo be able to run unit tests, use the test binaries of the source tree.");
			return true;
		}
	}
	return false;
}

MainTimerSync *Main::get_timer_sync() {
	return &main_timer_sync;
}

String Main::get_rendering_driver_name() {
	return rendering_driver;
}

bool Main::is_iterating() {
	return iterating > 0;
}

void Main::force_redraw() {
	force_redraw_requested = true;
}

namespace {

// Prints the candidates as "'a', 'b' and 'c'.\n".
void print_name_list(const Vector<String> &p_names) {
	for (int i = 0; i < p_names.size(); i++) {
		if (i == p_names.size() - 1 && i > 0) {
			OS::get_singleton()->print(" and ");
		} else if (i != 0) {
			OS::get_singleton()->print(", ");
		}
		OS::get_singleton()->print("'%s'", p_names[i].utf8().get_data());
	}
	OS::get_singleton()->print(".\n");
}

struct SetupLocals {
	String project_path = ".";
	String main_pack;
	bool upwards = false;
	String debug_uri;
	Vector<String> breakpoints;
	bool skip_breakpoints = false;
	bool ignore_error_breaks = false;
	bool quiet_stdout = false;
	String remote_fs_address;
	String remote_fs_password;
	int render_thread_choice = -1;
	bool delta_smoothing_given = false;
	Vector<String> main_args;
	Vector<String> user_args;
	// Engine switches, applied by set-up as soon as the pass ends.
	bool no_header = false;
	int gpu_index = -2; // -2: not given.
	bool gpu_validation = false;
	bool generate_spirv_debug_info = false;
};

// The single pass over the command line. Returns OK to go on, ERR_HELP to stop without
// failure, or ERR_INVALID_PARAMETER after printing what was wrong.
Error parse_command_line(const Vector<String> &p_args, SetupLocals &r) {
	OS *os = OS::get_singleton();
	bool adding_user_args = false;
	const int count = p_args.size();

	struct TextOption {
		const char *name;
		const char *short_name;
		const char *missing;
		String *target;
	};
	const TextOption text_options[] = {
		{ "--text-driver", nullptr, "Missing text driver argument, aborting.\n", &text_driver },
		{ "--rendering-method", nullptr, "Missing renderer name argument, aborting.\n", &rendering_method },
		{ "--rendering-driver", nullptr, "Missing rendering driver argument, aborting.\n", &rendering_driver },
		{ "--tablet-driver", nullptr, "Missing tablet driver argument, aborting.\n", &tablet_driver },
		{ "--log-file", nullptr, "Missing log file path argument, aborting.\n", &log_file },
		{ "--language", "-l", "Missing language argument, aborting.\n", &locale },
		{ "--remote-fs", nullptr, "Missing remote filesystem address, aborting.\n", &r.remote_fs_address },
		{ "--remote-fs-password", nullptr, "Missing remote filesystem password, aborting.\n", &r.remote_fs_password },
		{ "--main-pack", nullptr, "Missing path to main pack file, aborting.\n", &r.main_pack },
	};
	struct IntOption {
		const char *name;
		const char *missing;
		int *target;
	};
	const IntOption int_options[] = {
		{ "--audio-output-latency", "Missing audio output latency argument, aborting.\n", &audio_output_latency },
		{ "--max-fps", "Missing maximum FPS argument, aborting.\n", &max_fps },
		{ "--frame-delay", "Missing frame delay argument, aborting.\n", &frame_delay },
		{ "--fixed-fps", "Missing fixed-fps argument, aborting.\n", &fixed_fps },
	};

	for (int i = 0; i < count; i++) {
		const String &arg = p_args[i];
		const bool has_next = i + 1 < count;
		const String next = has_next ? p_args[i + 1] : String();
		// Takes the option's value or prints the missing-value message.
		auto take = [&](const char *p_missing, String &r_value) -> bool {
			if (!has_next) {
				os->print("%s", p_missing);
				return false;
			}
			r_value = next;
			i++;
			return true;
		};
		String value;

		if (adding_user_args) {
			r.user_args.push_back(arg);
			continue;
		}
		// Options whose value is stored as it is, or read as an integer.
		bool handled = false;
		for (const TextOption &option : text_options) {
			if (arg == option.name || (option.short_name && arg == option.short_name)) {
				if (!take(option.missing, *option.target)) {
					return ERR_INVALID_PARAMETER;
				}
				handled = true;
				break;
			}
		}
		for (const IntOption &option : int_options) {
			if (!handled && arg == option.name) {
				if (!take(option.missing, value)) {
					return ERR_INVALID_PARAMETER;
				}
				*option.target = (int)value.to_int();
				handled = true;
			}
		}
		if (handled) {
			continue;
		}

		if (arg == "-h" || arg == "--help" || arg == "/?") {
			help_requested = true;
			return ERR_HELP;
		} else if (arg == "--version") {
			print_line(String::utf8(Main::full_version_text().c_str()));
			return ERR_HELP;
		} else if (arg == "-v" || arg == "--verbose") {
			os->set_stdout_verbose(true);
		} else if (arg == "-q" || arg == "--quiet") {
			r.quiet_stdout = true;
		} else if (arg == "--no-header") {
			r.no_header = true;
		} else if (arg == "--audio-driver") {
			if (!take("Missing audio driver argument, aborting.\n", audio_driver)) {
				return ERR_INVALID_PARAMETER;
			}
			const Vector<String> drivers = ServerStandIns::audio_driver_names();
			if (drivers.find(audio_driver) < 0) {
				os->print("Unknown audio driver '%s', aborting.\nValid options are ", audio_driver.utf8().get_data());
				print_name_list(drivers);
				return ERR_INVALID_PARAMETER;
			}
		} else if (arg == "--display-driver") {
			if (!take("Missing display driver argument, aborting.\n", display_driver)) {
				return ERR_INVALID_PARAMETER;
			}
			Vector<String> names;
			for (int j = 0; j < DisplayServer::get_create_function_count(); j++) {
				names.push_back(DisplayServer::get_create_function_name(j));
			}
			if (names.find(display_driver) < 0) {
				os->print("Unknown display driver '%s', aborting.\nValid options are ", display_driver.utf8().get_data());
				print_name_list(names);
				return ERR_INVALID_PARAMETER;
			}
		} else if (arg == "-f" || arg == "--fullscreen") {
			requested_fullscreen = true;
			requested_window_mode = DisplayServer::WINDOW_MODE_FULLSCREEN;
		} else if (arg == "-m" || arg == "--maximized") {
			requested_maximized = true;
			requested_window_mode = DisplayServer::WINDOW_MODE_MAXIMIZED;
		} else if (arg == "-w" || arg == "--windowed") {
			requested_windowed = true;
		} else if (arg == "--gpu-index") {
			if (!take("Missing GPU index argument, aborting.\n", value)) {
				return ERR_INVALID_PARAMETER;
			}
			r.gpu_index = (int)value.to_int();
		} else if (arg == "--gpu-validation") {
			r.gpu_validation = true;
		} else if (arg == "--generate-spirv-debug-info") {
			r.generate_spirv_debug_info = true;
		} else if (arg == "--delta-smoothing") {
			if (!take("Missing delta-smoothing argument, aborting.\n", value)) {
				return ERR_INVALID_PARAMETER;
			}
			if (value == "enable") {
				os->set_delta_smoothing(true);
			} else if (value == "disable") {
				os->set_delta_smoothing(false);
			} else {
				os->print("Delta-smoothing argument not recognized, aborting.\n");
				return ERR_INVALID_PARAMETER;
			}
			r.delta_smoothing_given = true;
		} else if (arg == "--single-window") {
			single_window = true;
		} else if (arg == "--accessibility") {
			if (!take("Missing accessibility mode argument, aborting.\n", value)) {
				return ERR_INVALID_PARAMETER;
			}
			if (value == "auto") {
				accessibility_mode = 0;
			} else if (value == "always") {
				accessibility_mode = 1;
			} else if (value == "disabled") {
				accessibility_mode = 2;
			} else {
				os->print("Accessibility mode argument not recognized, aborting.\n");
				return ERR_INVALID_PARAMETER;
			}
			accessibility_mode_set = true;
		} else if (arg == "-t" || arg == "--always-on-top") {
			requested_always_on_top = true;
		} else if (arg == "--resolution") {
			if (!take("Missing resolution argument, aborting.\n", value)) {
				return ERR_INVALID_PARAMETER;
			}
			if (value.find_char('x') < 0) {
				os->print("Invalid resolution '%s', it should be e.g. '1280x720'.\n", value.utf8().get_data());
				return ERR_INVALID_PARAMETER;
			}
			const int w = (int)value.get_slicec('x', 0).to_int();
			const int h = (int)value.get_slicec('x', 1).to_int();
			if (w <= 0 || h <= 0) {
				os->print("Invalid resolution '%s', width and height must be above 0.\n", value.utf8().get_data());
				return ERR_INVALID_PARAMETER;
			}
			requested_window_size = Size2i(w, h);
			window_size_forced = true;
		} else if (arg == "--screen") {
			if (!take("Missing screen argument, aborting.\n", value)) {
				return ERR_INVALID_PARAMETER;
			}
			initial_screen = (int)value.to_int();
			custom_screen_given = true;
		} else if (arg == "--position") {
			if (!take("Missing position argument, aborting.\n", value)) {
				return ERR_INVALID_PARAMETER;
			}
			if (value.find_char(',') < 0) {
				os->print("Invalid position '%s', it should be e.g. '80,128'.\n", value.utf8().get_data());
				return ERR_INVALID_PARAMETER;
			}
			custom_position = Vector2((real_t)value.get_slicec(',', 0).to_int(), (real_t)value.get_slicec(',', 1).to_int());
			custom_position_given = true;
		} else if (arg == "--headless") {
			audio_driver = null_audio_driver;
			display_driver = null_display_driver;
		} else if (arg == "--embedded") {
			os->print("--embedded is only supported on macOS, aborting.\n");
			return ERR_INVALID_PARAMETER;
		} else if (arg == "--profiling") {
			profiling_enabled = true;
		} else if (arg == "--render-thread") {
			if (!take("Missing render thread mode argument, aborting.\n", value)) {
				return ERR_INVALID_PARAMETER;
			}
			if (value == "safe") {
				r.render_thread_choice = 0;
			} else if (value == "unsafe") {
				os->print("The --render-thread unsafe option is unsupported in Zalvo %d and will be removed.\n", ZALVO_VERSION_MAJOR);
				r.render_thread_choice = 0;
			} else if (value == "separate") {
				r.render_thread_choice = 1;
			} else {
				os->print("Unknown render thread mode, aborting.\n");
				os->print("Valid options are 'unsafe', 'safe' and 'separate'.\n");
				return ERR_INVALID_PARAMETER;
			}
		} else if (arg == "--path") {
			if (!take("Missing relative or absolute path, aborting.\n", value)) {
				return ERR_INVALID_PARAMETER;
			}
			if (os->change_working_dir(value) != OK) {
				os->print("Invalid project path specified: \"%s\", aborting.\n", value.utf8().get_data());
				return ERR_INVALID_PARAMETER;
			}
		} else if (arg == "-u" || arg == "--upwards") {
			r.upwards = true;
		} else if (arg == "--quit") {
			quit_after = 1;
		} else if (arg == "--quit-after") {
			if (!take("Missing number of iterations, aborting.\n", value)) {
				return ERR_INVALID_PARAMETER;
			}
			quit_after = (uint64_t)value.to_int();
		} else if (arg.ends_with("project.zalvo")) {
			const int sep = MAX(arg.rfind("\\"), arg.rfind("/"));
			const String dir = sep >= 0 ? arg.substr(0, sep) : String(".");
			if (os->change_working_dir(dir) != OK) {
				r.project_path = dir;
			}
		} else if (arg == "-b" || arg == "--breakpoints") {
			if (!take("Missing list of breakpoints, aborting.\n", value)) {
				return ERR_INVALID_PARAMETER;
			}
			r.breakpoints = value.split(",");
		} else if (arg == "--time-scale") {
			if (!take("Missing time scale argument, aborting.\n", value)) {
				return ERR_INVALID_PARAMETER;
			}
			Engine::get_singleton()->set_time_scale(value.to_float());
		} else if (arg == "-d" || arg == "--debug") {
			r.debug_uri = "local://";
			os->set_stdout_debug(true);
		} else if (arg == "--remote-debug") {
			if (!take("Missing remote debug host address, aborting.\n", r.debug_uri)) {
				return ERR_INVALID_PARAMETER;
			}
			if (r.debug_uri.find("://") < 0) {
				os->print("Invalid debug host address, it should be of the form <protocol>://<host/IP>:<port>.\n");
				return ERR_INVALID_PARAMETER;
			}
		} else if (arg == "--editor-pid") {
			if (!take("Missing editor PID argument, aborting.\n", value)) {
				return ERR_INVALID_PARAMETER;
			}
			editor_pid = value.to_int();
		} else if (arg == "--disable-render-loop") {
			disable_render_loop = true;
		} else if (arg == "--write-movie") {
			if (!take("Missing write-movie argument, aborting.\n", value)) {
				return ERR_INVALID_PARAMETER;
			}
			Engine::get_singleton()->set_write_movie_path(value);
			if (fixed_fps == -1) {
				fixed_fps = 60;
			}
			os->set_writing_movie(true);
		} else if (arg == "--disable-vsync") {
			vsync_disabled_by_option = true;
		} else if (arg == "--print-fps") {
			print_fps = true;
		} else if (arg == "--profile-gpu") {
			profile_gpu = true;
		} else if (arg == "--disable-crash-handler") {
			os->turn_off_crash_handler();
		} else if (arg == "--skip-breakpoints") {
			r.skip_breakpoints = true;
		} else if (arg == "--ignore-error-breaks") {
			r.ignore_error_breaks = true;
		} else if (arg == "--xr-mode") {
			if (!take("Missing --xr-mode argument, aborting.\n", value)) {
				return ERR_INVALID_PARAMETER;
			}
			const String mode = value.to_lower();
			// The XR server takes the mode once it exists; the value is checked now.
			if (mode != "default" && mode != "off" && mode != "on") {
				os->print("Unknown --xr-mode argument \"%s\", aborting.\n", value.ascii().get_data());
				return ERR_INVALID_PARAMETER;
			}
		} else if (arg == "--benchmark") {
			os->set_benchmarking(true);
		} else if (arg == "--benchmark-file") {
			if (!take("Missing <path> argument for --benchmark-file <path>.\n", value)) {
				return ERR_INVALID_PARAMETER;
			}
			os->set_benchmarking(true);
			os->set_benchmark_file(value);
		} else if (arg == "--wid") {
			if (!take("Missing <window_id> argument for --wid <window_id>.\n", value)) {
				return ERR_INVALID_PARAMETER;
			}
			parent_window_id = value.to_int();
			if (parent_window_id == 0) {
				os->print("<window_id> argument for --wid <window_id> must be different then 0.\n");
				return ERR_INVALID_PARAMETER;
			}
			os->set_embedded_in_editor(true);
			Engine::get_singleton()->set_embedded_in_editor(true);
		} else if (arg == "--" || arg == "++") {
			adding_user_args = true;
		} else {
			r.main_args.push_back(arg);
		}
	}
	return OK;
}

void on_debugger_break() {
	if (editor_pid != 0 && DisplayServer::get_singleton()) {
		DisplayServer::get_singleton()->enable_for_stealing_focus(editor_pid);
	}
}

} // namespace

// Combines the command line's rendering method and driver with the settings; refuses
// unknown names and combinations before any window opens.
static Error choose_rendering(OS *p_os) {
	const String renderer_hints = "forward_plus,mobile,gl_compatibility";
	const String default_rendering_method = "forward_plus";
	const String default_rendering_method_mobile = "mobile";

	auto accepted_drivers = [](const String &p_method) {
		Vector<String> drivers;
		if (p_method == "forward_plus" || p_method == "mobile") {
			drivers.push_back("vulkan");
		} else if (p_method == "gl_compatibility") {
			drivers.push_back("opengl3");
			drivers.push_back("opengl3_angle");
			drivers.push_back("opengl3_es");
		} else if (p_method == "dummy") {
			drivers.push_back("dummy");
		}
		return drivers;
	};

	if (!rendering_method.is_empty() && rendering_method != "forward_plus" && rendering_method != "mobile" && rendering_method != "gl_compatibility" && rendering_method != "dummy") {
		p_os->print("Unknown rendering method '%s', aborting.\nValid options are ", rendering_method.utf8().get_data());
		Vector<String> methods = renderer_hints.split(",");
		methods.push_back("dummy");
		print_name_list(methods);
		return ERR_INVALID_PARAMETER;
	}

	if (!rendering_driver.is_empty()) {
		Vector<String> all_drivers;
		for (int i = 0; i < DisplayServer::get_create_function_count(); i++) {
			for (const String &driver : DisplayServer::get_create_function_rendering_drivers(i)) {
				if (all_drivers.find(driver) < 0) {
					all_drivers.push_back(driver);
				}
			}
		}
		if (all_drivers.find(rendering_driver) < 0) {
			p_os->print("Unknown rendering driver '%s', aborting.\nValid options are ", rendering_driver.utf8().get_data());
			print_name_list(all_drivers);
			return ERR_INVALID_PARAMETER;
		}
		if (rendering_method.is_empty()) {
			if (rendering_driver == "dummy") {
				rendering_method = "dummy";
			} else if (rendering_driver == "opengl3" || rendering_driver == "opengl3_angle" || rendering_driver == "opengl3_es") {
				rendering_method = "gl_compatibility";
			} else {
				rendering_method = "forward_plus";
			}
		}
		const Vector<String> accepted = accepted_drivers(rendering_method);
		if (accepted.is_empty()) {
			p_os->print("Unknown renderer name '%s', aborting.\n", rendering_method.utf8().get_data());
			return ERR_INVALID_PARAMETER;
		}
		if (accepted.find(rendering_driver) < 0) {
			p_os->print("Invalid renderer/driver combination '%s' and '%s', aborting. %s only supports the following drivers ", rendering_method.utf8().get_data(), rendering_driver.utf8().get_data(), rendering_method.utf8().get_data());
			for (const String &driver : accepted) {
				p_os->print("'%s', ", driver.utf8().get_data());
			}
			p_os->print(".\n");
			return ERR_INVALID_PARAMETER;
		}
	}

	GLOBAL_DEF_RST_BASIC(PropertyInfo(Variant::STRING, "rendering/renderer/rendering_method", PROPERTY_HINT_ENUM, renderer_hints), default_rendering_method);
	GLOBAL_DEF_RST_BASIC("rendering/renderer/rendering_method.mobile", default_rendering_method_mobile);
	GLOBAL_DEF_RST_BASIC(PropertyInfo(Variant::STRING, "rendering/renderer/rendering_method.web", PROPERTY_HINT_ENUM, "gl_compatibility"), "gl_compatibility");

	if (rendering_method.is_empty()) {
		rendering_method = GLOBAL_GET("rendering/renderer/rendering_method");
	}
	if (rendering_driver.is_empty()) {
		if (rendering_method == "dummy") {
			rendering_driver = "dummy";
		} else if (rendering_method == "gl_compatibility") {
			rendering_driver = GLOBAL_GET("rendering/gl_compatibility/driver");
		} else {
			rendering_driver = GLOBAL_GET("rendering/rendering_device/driver");
		}
	}
	rendering_driver = rendering_driver.to_lower();

	p_os->set_rendering_driver_name(rendering_driver);
	p_os->set_rendering_method(rendering_method);
	return OK;
}

// Settings read by the handheld and XR layers; defined here so every project carries them.
static void define_mobile_and_xr_settings() {
	GLOBAL_DEF("display/window/ios/allow_high_refresh_rate", true);
	GLOBAL_DEF("display/window/ios/hide_home_indicator", true);
	GLOBAL_DEF("display/window/ios/hide_status_bar", true);
	GLOBAL_DEF("display/window/ios/suppress_ui_gesture", true);

	GLOBAL_DEF_RST_BASIC("xr/openxr/enabled", false);
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::STRING, "xr/openxr/default_action_map", PROPERTY_HINT_FILE, "*.tres"), "res://openxr_action_map.tres");
	// The integer settings keep a text default until something writes them; readers convert it.
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::INT, "xr/openxr/form_factor", PROPERTY_HINT_ENUM, "Head Mounted,Handheld"), "0");
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::INT, "xr/openxr/view_configuration", PROPERTY_HINT_ENUM, "Mono,Stereo"), "1");
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::INT, "xr/openxr/reference_space", PROPERTY_HINT_ENUM, "Local,Stage,Local Floor"), "1");
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::INT, "xr/openxr/environment_blend_mode", PROPERTY_HINT_ENUM, "Opaque,Additive,Alpha"), "0");
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::INT, "xr/openxr/foveation_level", PROPERTY_HINT_ENUM, "Off,Low,Medium,High"), "0");
	GLOBAL_DEF_BASIC("xr/openxr/foveation_dynamic", false);
	GLOBAL_DEF_BASIC("xr/openxr/submit_depth_buffer", false);
	GLOBAL_DEF_BASIC("xr/openxr/startup_alert", true);
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::INT, "xr/openxr/extensions/debug_utils", PROPERTY_HINT_ENUM, "Disabled,Error,Warning,Info,Verbose"), "0");
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::INT, "xr/openxr/extensions/debug_message_types", PROPERTY_HINT_FLAGS, "General,Validation,Performance,Conformance"), "15");
	GLOBAL_DEF_BASIC("xr/openxr/extensions/hand_tracking", false);
	GLOBAL_DEF_BASIC("xr/openxr/extensions/hand_tracking_unobstructed_data_source", false);
	GLOBAL_DEF_BASIC("xr/openxr/extensions/hand_tracking_controller_data_source", false);
	GLOBAL_DEF_RST_BASIC("xr/openxr/extensions/hand_interaction_profile", false);
	GLOBAL_DEF_RST_BASIC("xr/openxr/extensions/eye_gaze_interaction", false);
	GLOBAL_DEF_BASIC("xr/openxr/extensions/render_model", false);
	GLOBAL_DEF_BASIC("xr/openxr/binding_modifiers/analog_threshold", false);
	GLOBAL_DEF_RST_BASIC("xr/openxr/binding_modifiers/dpad_binding", false);
}

// The window request from the settings; "--resolution", "--position" and "--screen" win.
static void choose_window() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (!window_size_forced) {
		requested_window_size = Size2i(GLOBAL_GET("display/window/size/viewport_width"), GLOBAL_GET("display/window/size/viewport_height"));
		if (settings->has_setting("display/window/size/window_width_override") && settings->has_setting("display/window/size/window_height_override")) {
			const int width_override = GLOBAL_GET("display/window/size/window_width_override");
			const int height_override = GLOBAL_GET("display/window/size/window_height_override");
			if (width_override > 0) {
				requested_window_size.width = width_override;
			}
			if (height_override > 0) {
				requested_window_size.height = height_override;
			}
		}
	}

	struct FlagSetting {
		const char *name;
		bool when;
		DisplayServer::WindowFlags flag;
	};
	const FlagSetting flag_settings[] = {
		{ "display/window/size/resizable", false, DisplayServer::WINDOW_FLAG_RESIZE_DISABLED },
		{ "display/window/size/minimize_disabled", true, DisplayServer::WINDOW_FLAG_MINIMIZE_DISABLED },
		{ "display/window/size/maximize_disabled", true, DisplayServer::WINDOW_FLAG_MAXIMIZE_DISABLED },
		{ "display/window/size/borderless", true, DisplayServer::WINDOW_FLAG_BORDERLESS },
		{ "display/window/size/always_on_top", true, DisplayServer::WINDOW_FLAG_ALWAYS_ON_TOP },
		{ "display/window/size/transparent", true, DisplayServer::WINDOW_FLAG_TRANSPARENT },
		{ "display/window/size/extend_to_title", true, DisplayServer::WINDOW_FLAG_EXTEND_TO_TITLE },
		{ "display/window/size/no_focus", true, DisplayServer::WINDOW_FLAG_NO_FOCUS },
		{ "display/window/size/sharp_corners", true, DisplayServer::WINDOW_FLAG_SHARP_CORNERS },
	};
	for (const FlagSetting &flag_setting : flag_settings) {
		if (bool(GLOBAL_GET(flag_setting.name)) == flag_setting.when) {
			requested_window_flags |= 1 << flag_setting.flag;
		}
	}

	requested_window_mode = DisplayServer::WindowMode(int(GLOBAL_GET("display/window/size/mode")));

	const int position_type = GLOBAL_GET("display/window/size/initial_position_type");
	if (position_type == 0) {
		if (!custom_position_given) {
			const Vector2i position = GLOBAL_GET("display/window/size/initial_position");
			custom_position = Vector2(position.x, position.y);
			custom_position_given = true;
		}
	} else if (position_type >= 1 && position_type <= 5 && !custom_screen_given) {
		static const int screens[] = { 0, DisplayServer::SCREEN_PRIMARY, DisplayServer::SCREEN_PRIMARY, 0, DisplayServer::SCREEN_WITH_MOUSE_FOCUS, DisplayServer::SCREEN_WITH_KEYBOARD_FOCUS };
		initial_screen = position_type == 3 ? int(GLOBAL_GET("display/window/size/initial_screen")) : screens[position_type];
		custom_screen_given = true;
	}
}

Error Main::setup(const char *p_execpath, int p_argc, char *p_argv[], bool p_second_phase) {
	Thread::adopt_main_thread();
	set_current_thread_safe_for_nodes(true);

	OS *os = OS::get_singleton();
	os->initialize();
	os->begin_timing("Startup", "Main::Setup");

	engine = memnew(Engine);

	register_core_types();
	register_core_driver_types();

	input_map = memnew(InputMap);
	globals = memnew(ProjectSettings);

	define_core_settings();

	translation_server = memnew(TranslationServer);
	performance = memnew(Performance);
	ClassDB::register_class<Performance>();
	engine->add_singleton(Engine::Singleton("Performance", performance));

	GLOBAL_DEF_RST("application/run/flush_stdout_on_print", false);
	GLOBAL_DEF_RST("application/run/flush_stdout_on_print.debug", true);

	Vector<String> args;
	for (int i = 0; i < p_argc; i++) {
		args.push_back(String::utf8(p_argv[i]));
	}
	for (const String &extra : os->platform_command_line_args()) {
		args.push_back(extra);
	}
	for (String &arg : args) {
		arg = arg.strip_edges().replace("%20", " ");
	}

	SetupLocals locals;
	Error exit_err = ERR_INVALID_PARAMETER;

	packed_data = PackRegistry::get_singleton();
	if (!packed_data) {
		packed_data = memnew(PackRegistry);
	}
	zip_packed_data = ZipArchive::get_singleton();
	if (!zip_packed_data) {
		zip_packed_data = memnew(ZipArchive);
	}
	packed_data->add_source(zip_packed_data);

	{
		const Error parse_err = parse_command_line(args, locals);
		if (locals.no_header) {
			engine->print_header_enabled = false;
		}
		if (locals.gpu_index != -2) {
			engine->gpu_index = locals.gpu_index;
		}
		engine->gpu_validation = engine->gpu_validation || locals.gpu_validation;
		engine->generate_spirv_debug_info = engine->generate_spirv_debug_info || locals.generate_spirv_debug_info;
		if (parse_err != OK) {
			exit_err = parse_err;
			goto error;
		}
	}

	if (!locals.remote_fs_address.is_empty()) {
		String host = locals.remote_fs_address;
		int port = 6010;
		if (host.find_char(':') >= 0) {
			port = (int)host.get_slicec(':', 1).to_int();
			host = host.get_slicec(':', 0);
		}
		RemoteFilesystemClient remote_fs;
		if (remote_fs.synchronize_with_server(host, port, locals.remote_fs_password, locals.project_path) != OK) {
			os->printerr("Could not connect to remotefs: %s:%i.\n", host.utf8().get_data(), port);
			goto error;
		}
	}

	os->set_editor_flag(false);

	if (globals->setup(locals.project_path, locals.main_pack, locals.upwards) != OK) {
		const String message = "Error: Couldn't load project data at path \"" + locals.project_path + "\". Is the .pck file missing?\nIf you've renamed the executable, the associated .pck file should also be renamed to match the executable's name (without the extension).\n";
		os->print("%s", message.utf8().get_data());
		os->alert(message, "ALERT!");
		goto error;
	}

	WorkerThreadPool::get_singleton()->init(GLOBAL_GET("threading/worker_pool/max_threads"), GLOBAL_GET("threading/worker_pool/low_priority_thread_ratio"));

	os->store_command_line(p_execpath, locals.main_args, locals.user_args);

	engine->set_physics_ticks_per_second(GLOBAL_DEF_BASIC(PropertyInfo(Variant::INT, "physics/common/physics_ticks_per_second", PROPERTY_HINT_RANGE, "1,1000,1"), 60));
	engine->set_max_physics_steps_per_frame(GLOBAL_DEF_BASIC(PropertyInfo(Variant::INT, "physics/common/max_physics_steps_per_frame", PROPERTY_HINT_RANGE, "1,100,1"), 8));
	engine->set_physics_jitter_fix(GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/common/physics_jitter_fix", PROPERTY_HINT_RANGE, "0,2,0.001,or_greater"), 0.5));
	engine->set_max_fps(GLOBAL_DEF(PropertyInfo(Variant::INT, "application/run/max_fps", PROPERTY_HINT_RANGE, "0,1000,1"), 0));
	if (max_fps >= 0) {
		engine->set_max_fps(max_fps);
	}

	// "user://" names the project's data directory from here on.
	FileAccess::set_user_data_dir(os->get_user_data_dir());
	os->ensure_user_data_dir();

	os->set_low_processor_usage_mode(GLOBAL_DEF("application/run/low_processor_mode", false));
	os->set_low_processor_usage_mode_sleep_usec(GLOBAL_DEF(PropertyInfo(Variant::INT, "application/run/low_processor_mode_sleep_usec", PROPERTY_HINT_RANGE, "0,33200,1,or_greater"), 6900));

	{
		const bool delta_smoothing = GLOBAL_DEF("application/run/delta_smoothing", true);
		if (!locals.delta_smoothing_given) {
			os->set_delta_smoothing(delta_smoothing);
		}
	}

	GLOBAL_DEF("debug/settings/stdout/print_fps", false);
	GLOBAL_DEF("debug/settings/stdout/print_gpu_profile", false);
	GLOBAL_DEF("debug/settings/stdout/verbose_stdout", false);
	GLOBAL_DEF("debug/settings/physics_interpolation/enable_warnings", true);
	if (!os->is_stdout_verbose()) {
		os->set_stdout_verbose(GLOBAL_GET("debug/settings/stdout/verbose_stdout"));
	}

	register_core_singletons();
	initialize_modules(INITIALIZATION_LEVEL_CORE);
	start_core_extensions();

	ResourceUID::get_singleton()->load_from_cache(true);

	if (globals->has_custom_feature_tag("dedicated_server")) {
		audio_driver = null_audio_driver;
		display_driver = null_display_driver;
	}

	GLOBAL_DEF(PropertyInfo(Variant::INT, "network/limits/debugger/max_chars_per_second", PROPERTY_HINT_RANGE, "256,4096,1,or_greater"), 32768);
	GLOBAL_DEF(PropertyInfo(Variant::INT, "network/limits/debugger/max_queued_messages", PROPERTY_HINT_RANGE, "128,8192,1,or_greater"), 2048);
	GLOBAL_DEF(PropertyInfo(Variant::INT, "network/limits/debugger/max_errors_per_second", PROPERTY_HINT_RANGE, "1,200,1,or_greater"), 400);
	GLOBAL_DEF(PropertyInfo(Variant::INT, "network/limits/debugger/max_warnings_per_second", PROPERTY_HINT_RANGE, "1,200,1,or_greater"), 400);

	EngineDebugger::initialize(locals.debug_uri, locals.skip_breakpoints, locals.ignore_error_breaks, locals.breakpoints, &on_debugger_break);

	GLOBAL_DEF("debug/file_logging/enable_file_logging", false);
	GLOBAL_DEF("debug/file_logging/enable_file_logging.pc", true);
	GLOBAL_DEF("debug/file_logging/log_path", "user://logs/zalvo.log");
	GLOBAL_DEF(PropertyInfo(Variant::INT, "debug/file_logging/max_log_files", PROPERTY_HINT_RANGE, "0,20,1,or_greater"), 5);
	if (!log_file.is_empty()) {
		os->add_logger(memnew(RotatedFileLogger(log_file, 1)));
	} else if (bool(GLOBAL_GET("debug/file_logging/enable_file_logging"))) {
		os->add_logger(memnew(RotatedFileLogger(GLOBAL_GET("debug/file_logging/log_path"), GLOBAL_GET("debug/file_logging/max_log_files"))));
	}

	if (locals.main_args.is_empty() && String(GLOBAL_GET("application/run/main_scene")).is_empty()) {
		const String message = "Error: Can't run project: no main scene defined in the project.\n";
		os->print("%s", message.utf8().get_data());
		os->alert(message, "ALERT!");
		goto error;
	}

	input_map->load_from_project_settings();

	if (bool(GLOBAL_GET("application/run/disable_stdout"))) {
		locals.quiet_stdout = true;
	}
	if (bool(GLOBAL_GET("application/run/disable_stderr"))) {
		set_print_error_enabled(false);
	}
	if (!bool(GLOBAL_GET("application/run/print_header"))) {
		engine->print_header_enabled = false;
	}
	if (locals.quiet_stdout) {
		set_print_line_enabled(false);
	}
	Logger::set_flush_on_print(GLOBAL_GET("application/run/flush_stdout_on_print"));

	// Rendering-device and compatibility-renderer drivers.
	GLOBAL_DEF_RST_NOVAL("rendering/rendering_device/driver", "vulkan");
	GLOBAL_DEF_RST_NOVAL(PropertyInfo(Variant::STRING, "rendering/rendering_device/driver.linuxbsd", PROPERTY_HINT_ENUM, "vulkan"), "vulkan");
	GLOBAL_DEF_RST("rendering/rendering_device/fallback_to_vulkan", true);
	GLOBAL_DEF_RST("rendering/rendering_device/fallback_to_opengl3", true);
	GLOBAL_DEF_RST_NOVAL("rendering/gl_compatibility/driver", "opengl3");
	GLOBAL_DEF_RST_NOVAL(PropertyInfo(Variant::STRING, "rendering/gl_compatibility/driver.linuxbsd", PROPERTY_HINT_ENUM, "opengl3,opengl3_es"), "opengl3");
	GLOBAL_DEF_RST("rendering/gl_compatibility/fallback_to_gles", true);

	if (choose_rendering(os) != OK) {
		goto error;
	}
	choose_window();

	os->set_hidpi_allowed(GLOBAL_DEF("display/window/dpi/allow_hidpi", true));
	os->set_layered_allowed(GLOBAL_DEF_RST("display/window/per_pixel_transparency/allowed", false));

	if (bool(GLOBAL_DEF("application/run/load_shell_environment", false))) {
		os->load_shell_environment();
	}

	if (locals.render_thread_choice == -1) {
		locals.render_thread_choice = int(GLOBAL_DEF("rendering/driver/threads/thread_model", 1)) == 2 ? 1 : 0;
	}
	os->set_separate_render_thread(locals.render_thread_choice == 1);

	GLOBAL_DEF_RST_NOVAL("display/display_server/driver", "default");
	GLOBAL_DEF_RST_NOVAL(PropertyInfo(Variant::STRING, "display/display_server/driver.linuxbsd", PROPERTY_HINT_ENUM_SUGGESTION, "default,x11,wayland,headless"), "default");

	{
		const Vector<String> audio_drivers = ServerStandIns::audio_driver_names();
		GLOBAL_DEF_RST_NOVAL("audio/driver/driver", audio_drivers[0]);
		if (audio_driver.is_empty()) {
			audio_driver = GLOBAL_GET("audio/driver/driver");
		}
		audio_driver_index = MAX(0, audio_drivers.find(audio_driver));
		// A movie mixes its own audio on the silent driver, the last one.
		if (!engine->get_write_movie_path().is_empty()) {
			audio_driver_index = audio_drivers.size() - 1;
		}
	}

	screen_orientation = DisplayServer::ScreenOrientation(int(GLOBAL_DEF_BASIC("display/window/handheld/orientation", 0)));
	requested_vsync_mode = DisplayServer::VSyncMode(int(GLOBAL_DEF_BASIC("display/window/vsync/vsync_mode", 1)));
	if (vsync_disabled_by_option) {
		requested_vsync_mode = DisplayServer::VSYNC_DISABLED;
	}

	engine->set_audio_output_latency(GLOBAL_DEF_RST(PropertyInfo(Variant::INT, "audio/driver/output_latency", PROPERTY_HINT_RANGE, "1,100,1"), 15));
	GLOBAL_DEF_RST("audio/driver/output_latency.web", 50);
	if (frame_delay == 0) {
		frame_delay = GLOBAL_DEF(PropertyInfo(Variant::INT, "application/run/frame_delay_msec", PROPERTY_HINT_RANGE, "0,100,1,or_greater"), 0);
	}
	if (audio_output_latency > 0) {
		engine->set_audio_output_latency(audio_output_latency);
	}

	define_mobile_and_xr_settings();

	engine->set_frame_delay(frame_delay);

	message_queue = memnew(MessageQueue);

	Thread::drop_main_thread();
	set_current_thread_safe_for_nodes(false);

	os->end_timing("Startup", "Main::Setup");

	if (p_second_phase) {
		exit_err = setup2();
		if (exit_err != OK) {
			goto error;
		}
	}
	return OK;

error:
	text_driver = "";
	display_driver = "";
	audio_driver = "";
	tablet_driver = "";
	engine->set_write_movie_path("");
	locals.project_path = "";

	args.clear();
	locals.main_args.clear();

	if (help_requested) {
		print_help(p_execpath);
	}

	EngineDebugger::deinitialize();

	delete_if_set(performance);
	delete_if_set(input_map);
	delete_if_set(translation_server);
	delete_if_set(globals);
	delete_if_set(packed_data);
	zip_packed_data = nullptr; // The pack registry owns its sources.

	unregister_core_driver_types();
	stop_core_extensions();

	delete_if_set(engine);

	drop_file_loggers();
	unregister_core_types();

	os->store_command_line(p_execpath, Vector<String>(), Vector<String>());

	delete_if_set(message_queue);

	os->end_timing("Startup", "Main::Setup");
	os->shutdown_core();
	locale = "";

	return exit_err;
}

Error Main::setup2(bool p_show_boot_logo) {
	OS *os = OS::get_singleton();
	os->begin_timing("Startup", "Main::Setup2");
	Thread::adopt_main_thread();
	set_current_thread_safe_for_nodes(true);

	print_startup_header(false);

	os->begin_timing("Startup", "Servers");

	// The text-server manager and the physics-server managers join here with their servers.
	register_server_types();

	os->begin_timing("Servers", "Modules and Extensions");
	initialize_modules(INITIALIZATION_LEVEL_SERVERS);
	ZVExtensionManager::get_singleton()->initialize_extensions(ZVExtension::INITIALIZATION_LEVEL_SERVERS);
	os->end_timing("Servers", "Modules and Extensions");

	os->begin_timing("Servers", "Input");
	input = memnew(Input);
	os->initialize_gamepads();
	os->end_timing("Servers", "Input");

	os->begin_timing("Servers", "Display");
	{
		if (display_driver.is_empty()) {
			display_driver = GLOBAL_GET("display/display_server/driver");
		}
		int display_driver_idx = 0;
		if (!display_driver.is_empty() && display_driver != "default") {
			for (int i = 0; i < DisplayServer::get_create_function_count(); i++) {
				if (display_driver == DisplayServer::get_create_function_name(i)) {
					display_driver_idx = i;
					break;
				}
			}
		}

		Vector2i position;
		Vector2i *window_position = nullptr;
		if (custom_position_given) {
			position = Vector2i((int)custom_position.x, (int)custom_position.y);
			window_position = &position;
		}

		const Color boot_bg_color = GLOBAL_DEF_BASIC("application/boot_splash/bg_color", Color(0.14, 0.14, 0.14));
		DisplayServer::set_early_window_clear_color_override(true, boot_bg_color);

		if (parent_window_id != 0) {
			requested_window_mode = DisplayServer::WINDOW_MODE_WINDOWED;
			requested_window_flags = 1 << DisplayServer::WINDOW_FLAG_BORDERLESS;
			if (bool(GLOBAL_GET("display/window/size/transparent"))) {
				requested_window_flags |= 1 << DisplayServer::WINDOW_FLAG_TRANSPARENT;
			}
		}

		if (!accessibility_mode_set) {
			accessibility_mode = GLOBAL_GET("accessibility/general/accessibility_support");
		}

		Error err = OK;
		display_server = DisplayServer::create(display_driver_idx, rendering_driver, requested_window_mode, requested_vsync_mode, requested_window_flags, window_position, requested_window_size, initial_screen, DisplayServer::CONTEXT_ENGINE, parent_window_id, err);
		if (err != OK || display_server == nullptr) {
			const String first = DisplayServer::get_create_function_name(display_driver_idx);
			// The last record, "headless", is never a fallback: it runs only when asked for.
			for (int i = 0; i < DisplayServer::get_create_function_count() - 1; i++) {
				if (i == display_driver_idx) {
					continue;
				}
				delete_if_set(display_server);
				WARN_PRINT(vformat("Display driver %s failed, falling back to %s.", first, DisplayServer::get_create_function_name(i)));
				display_server = DisplayServer::create(i, rendering_driver, requested_window_mode, requested_vsync_mode, requested_window_flags, window_position, requested_window_size, initial_screen, DisplayServer::CONTEXT_ENGINE, parent_window_id, err);
				if (err == OK && display_server) {
					break;
				}
			}
		}

		if (err != OK || display_server == nullptr) {
			ERR_PRINT("Unable to create DisplayServer, all display drivers failed.\nUse \"--headless\" command line argument to run the engine in headless mode if this is desired (e.g. for continuous integration).");
			delete_if_set(display_server);
			ZVExtensionManager::get_singleton()->deinitialize_extensions(ZVExtension::INITIALIZATION_LEVEL_SERVERS);
			uninitialize_modules(INITIALIZATION_LEVEL_SERVERS);
			unregister_server_types();
			delete_if_set(input);
			return err != OK ? err : ERR_UNAVAILABLE;
		}

		if (display_server->has_feature(DisplayServer::FEATURE_SUBWINDOWS)) {
			display_server->show_window(DisplayServer::MAIN_WINDOW_ID);
		}
		if (display_server->has_feature(DisplayServer::FEATURE_ORIENTATION)) {
			display_server->screen_set_orientation(screen_orientation);
		}

		if (bool(GLOBAL_GET("debug/settings/stdout/print_fps")) || print_fps) {
			switch (requested_vsync_mode) {
				case DisplayServer::VSYNC_DISABLED:
					print_line("Requested V-Sync mode: Disabled");
					break;
				case DisplayServer::VSYNC_ENABLED:
					print_line("Requested V-Sync mode: Enabled - FPS will likely be capped to the monitor refresh rate.");
					break;
				case DisplayServer::VSYNC_ADAPTIVE:
					print_line("Requested V-Sync mode: Adaptive");
					break;
				case DisplayServer::VSYNC_MAILBOX:
					print_line("Requested V-Sync mode: Mailbox");
					break;
			}
		}

		if (os->is_separate_render_thread()) {
			WARN_PRINT("The separate rendering thread feature is experimental. Feel free to try it since it will eventually become a stable feature.\nHowever, bear in mind that at the moment it can lead to project crashes or instability.\nSo, unless you want to test the engine, set the \"rendering/driver/threads/thread_model\" project setting to 'Safe'.");
		}
	}
	os->end_timing("Servers", "Display");

	os->begin_timing("Servers", "Tablet Driver");
	{
		GLOBAL_DEF_RST_NOVAL("input_devices/pen_tablet/driver", "");
		GLOBAL_DEF_RST_NOVAL(PropertyInfo(Variant::STRING, "input_devices/pen_tablet/driver.windows", PROPERTY_HINT_ENUM, "auto,winink,wintab,dummy"), "");
		if (tablet_driver.is_empty()) {
			tablet_driver = GLOBAL_GET("input_devices/pen_tablet/driver");
			if (tablet_driver.is_empty()) {
				tablet_driver = display_server->tablet_get_driver_name(0);
			}
		}
		for (int i = 0; i < display_server->tablet_get_driver_count(); i++) {
			if (tablet_driver == display_server->tablet_get_driver_name(i)) {
				display_server->tablet_set_current_driver(display_server->tablet_get_driver_name(i));
				break;
			}
		}
		if (display_server->tablet_get_current_driver().is_empty()) {
			display_server->tablet_set_current_driver(display_server->tablet_get_driver_name(0));
		}
		print_verbose("Using \"" + display_server->tablet_get_current_driver() + "\" pen tablet driver...");
	}
	os->end_timing("Servers", "Tablet Driver");

	// Rendering, audio and XR servers are created here once they exist.
	os->end_timing("Startup", "Servers");
	engine->print_header("");
	// The core singletons were published in phase one, before Input existed: Input joins now.
	engine->remove_singleton("Input");
	engine->add_singleton(Engine::Singleton("Input", input));

	os->begin_timing("Startup", "Setup Window and Boot");
	if (parent_window_id == 0) {
		if (requested_windowed) {
			// Nothing: windowed is the default.
		} else if (requested_maximized) {
			display_server->window_set_mode(DisplayServer::WINDOW_MODE_MAXIMIZED);
		} else if (requested_fullscreen) {
			display_server->window_set_mode(DisplayServer::WINDOW_MODE_FULLSCREEN);
		}
		if (requested_always_on_top) {
			display_server->window_set_flag(DisplayServer::WINDOW_FLAG_ALWAYS_ON_TOP, true);
		}
	}
	GLOBAL_DEF_BASIC("rendering/environment/defaults/default_clear_color", Color(0.3, 0.3, 0.3));
	if (p_show_boot_logo) {
		setup_boot_logo();
	}
	DisplayServer::set_early_window_clear_color_override(false);

	GLOBAL_DEF_BASIC(PropertyInfo(Variant::STRING, "application/config/icon", PROPERTY_HINT_FILE, "*.png,*.bmp,*.hdr,*.jpg,*.jpeg,*.svg,*.tga,*.exr,*.webp"), String());
	GLOBAL_DEF(PropertyInfo(Variant::STRING, "application/config/macos_native_icon", PROPERTY_HINT_FILE, "*.icns"), String());
	GLOBAL_DEF(PropertyInfo(Variant::STRING, "application/config/windows_native_icon", PROPERTY_HINT_FILE, "*.ico"), String());

	if (input) {
		input->set_agile_input_event_flushing(GLOBAL_DEF("input_devices/buffering/agile_event_flushing", false));
		if (bool(GLOBAL_DEF_BASIC("input_devices/pointing/emulate_touch_from_mouse", false)) && !display_server->is_touchscreen_available()) {
			input->set_emulate_touch_from_mouse(true);
		}
		input->set_emulate_mouse_from_touch(bool(GLOBAL_DEF_BASIC("input_devices/pointing/emulate_mouse_from_touch", true)));
	}
	os->end_timing("Startup", "Setup Window and Boot");

	os->begin_timing("Startup", "Translations and Remaps");
	translation_server->setup_from_project_settings();
	if (!locale.is_empty()) {
		translation_server->set_locale(locale);
	}
	translation_server->load_project_translations();
	ResourceLoader::read_translation_remaps();
	os->end_timing("Startup", "Translations and Remaps");

	// The text server is chosen here once the text servers exist.
	GLOBAL_DEF_RST(PropertyInfo(Variant::STRING, "internationalization/rendering/text_driver", PROPERTY_HINT_ENUM, ""), "");

	os->begin_timing("Startup", "Scene");
	register_scene_types();
	register_legacy_class_names();
	initialize_modules(INITIALIZATION_LEVEL_SCENE);
	ZVExtensionManager::get_singleton()->initialize_extensions(ZVExtension::INITIALIZATION_LEVEL_SCENE);

	if (!engine->get_write_movie_path().is_empty()) {
		movie_writer = MovieWriter::find_writer_for_file(engine->get_write_movie_path());
		if (movie_writer == nullptr) {
			ERR_PRINT("Can't find movie writer for file type, aborting: " + engine->get_write_movie_path());
			engine->set_write_movie_path(String());
		}
	}

	{
		PackedStringArray extensions;
		extensions.push_back("zv");
		if (ClassDB::class_exists("CSharpScript")) {
			extensions.push_back("cs");
		}
		extensions.push_back("zvshader");
		GLOBAL_DEF_NOVAL(PropertyInfo(Variant::PACKED_STRING_ARRAY, "editor/script/search_in_file_extensions"), extensions);
	}
	os->end_timing("Startup", "Scene");

	os->begin_timing("Startup", "Platforms");
	register_platform_apis();
	os->end_timing("Startup", "Platforms");

	GLOBAL_DEF_BASIC(PropertyInfo(Variant::STRING, "display/mouse_cursor/custom_image", PROPERTY_HINT_FILE, "*.png,*.bmp,*.hdr,*.jpg,*.jpeg,*.svg,*.tga,*.exr,*.webp"), String());
	GLOBAL_DEF_BASIC("display/mouse_cursor/custom_image_hotspot", Vector2());
	GLOBAL_DEF_BASIC("display/mouse_cursor/tooltip_position_offset", Point2(10, 10));

	os->begin_timing("Startup", "Finalize Setup");
	setup_camera_server();
	initialize_physics();
	register_server_singletons();
	ScriptLanguageRegistry::init_languages();
	if (profiling_enabled && EngineDebugger::is_active()) {
		EngineDebugger::get_singleton()->profiler_enable("scripts", true);
	}
	os->end_timing("Startup", "Finalize Setup");

	_start_success = true;
	ClassDB::set_current_api(ClassDB::API_NONE);
	print_verbose("CORE API HASH: " + String::num_uint64(ClassDB::get_api_hash(ClassDB::API_CORE)));
	print_verbose("EDITOR API HASH: " + String::num_uint64(ClassDB::get_api_hash(ClassDB::API_EDITOR)));

	os->end_timing("Startup", "Main::Setup2");
	return OK;
}

void Main::setup_boot_logo() {
	const bool show_logo = GLOBAL_DEF_BASIC("application/boot_splash/show_image", true);
	const bool boot_logo_scale = GLOBAL_DEF_BASIC("application/boot_splash/fullsize", true);
	const bool boot_logo_filter = GLOBAL_DEF_BASIC("application/boot_splash/use_filter", true);
	String boot_logo_path = GLOBAL_DEF_BASIC(PropertyInfo(Variant::STRING, "application/boot_splash/image", PROPERTY_HINT_FILE, "*.png"), String());

	if (boot_logo_path.begins_with("uid://")) {
		const ResourceUID::ID id = ResourceUID::text_to_id(boot_logo_path);
		boot_logo_path = ResourceUID::get_singleton()->has_id(id) ? ResourceUID::get_singleton()->get_id_path(id).strip_edges() : String();
	}

	Ref<Image> boot_logo;
	if (show_logo && !boot_logo_path.is_empty()) {
		boot_logo.instantiate();
		if (ImageLoader::load_image(boot_logo_path, boot_logo) != OK) {
			ERR_PRINT("Non-existing or invalid boot splash at '" + boot_logo_path + "'. " + (boot_logo_path.ends_with(".png") ? "" : "The only supported format is PNG.") + " Loading default splash.");
			boot_logo.unref();
		}
	} else if (!show_logo) {
		boot_logo.instantiate();
		boot_logo->initialize_data(1, 1, false, Image::FORMAT_RGBA8);
		boot_logo->set_pixel(0, 0, Color(0, 0, 0, 0));
	}

	ServerStandIns::BootSplash &splash = ServerStandIns::boot_splash();
	splash.background = GLOBAL_GET("application/boot_splash/bg_color");
	if (boot_logo.is_valid()) {
		splash.image = boot_logo;
		splash.scale = boot_logo_scale;
		splash.use_filter = boot_logo_filter;
	} else {
		Vector<uint8_t> png;
		png.resize(sizeof(boot_splash_png));
		memcpy(png.ptrw(), boot_splash_png, sizeof(boot_splash_png));
		splash.image.instantiate();
		splash.image->load_png_from_buffer(png);
		splash.default_clear_color = splash.background;
		splash.scale = false;
		splash.use_filter = true;
	}
	splash.default_clear_color = GLOBAL_GET("rendering/environment/defaults/default_clear_color");
}

void Main::initialize_physics() {
	// 3D first: the 2D server may rely on what the 3D one set up.
	physics_server_3d = PhysicsServer3DManager::get_singleton()->new_server(GLOBAL_GET(PhysicsServer3DManager::setting_property_name));
	if (!physics_server_3d) {
		physics_server_3d = PhysicsServer3DManager::get_singleton()->new_default_server();
	}
	if (!physics_server_3d) {
		WARN_PRINT(vformat("Falling back to dummy PhysicsServer3D; 3D physics functionality will be disabled. If this is intended, set the %s project setting to Dummy.", PhysicsServer3DManager::setting_property_name));
		physics_server_3d = memnew(PhysicsServer3DDummy);
	}
	physics_server_3d->init();

	physics_server_2d = PhysicsServer2DManager::get_singleton()->new_server(GLOBAL_GET(PhysicsServer2DManager::setting_property_name));
	if (!physics_server_2d) {
		physics_server_2d = PhysicsServer2DManager::get_singleton()->new_default_server();
	}
	if (!physics_server_2d) {
		WARN_PRINT(vformat("Falling back to dummy PhysicsServer2D; 2D physics functionality will be disabled. If this is intended, set the %s project setting to Dummy.", PhysicsServer2DManager::setting_property_name));
		physics_server_2d = memnew(PhysicsServer2DDummy);
	}
	physics_server_2d->init();
}

void Main::finalize_physics() {
	if (physics_server_3d) {
		physics_server_3d->finish();
		memdelete(physics_server_3d);
		physics_server_3d = nullptr;
	}
	if (physics_server_2d) {
		physics_server_2d->finish();
		memdelete(physics_server_2d);
		physics_server_2d = nullptr;
	}
}

int Main::start() {
	ERR_FAIL_COND_V(!_start_success, 1);

	OS *os = OS::get_singleton();
	os->begin_timing("Startup", "Main::Start");

	main_timer_sync.reset_ticks(os->get_ticks_usec());

	bool check_only = false;
	String game_path;
	String script;
	String main_loop_type;
	String positional;

	const Vector<String> args = os->get_cmdline_args();
	for (int i = 0; i < args.size(); i++) {
		const String &arg = args[i];
		const bool has_next = i < args.size() - 1;
		if (arg == "--check-only") {
			check_only = true;
		} else if (arg == "--scene") {
			if (!has_next) {
				ERR_PRINT("Missing scene path, aborting.");
				return 1;
			}
			game_path = ResourceUID::ensure_path(args[i + 1]);
			i++;
		} else if (!arg.begins_with("-") && game_path.is_empty() && positional.is_empty()) {
			positional = arg;
			const String path = ResourceUID::ensure_path(arg);
			if (path.ends_with(".scn") || path.ends_with(".tscn") || path.ends_with(".escn") || path.ends_with(".res") || path.ends_with(".tres")) {
				game_path = path;
			}
		} else if (has_next) {
			if (arg == "-s" || arg == "--script") {
				script = args[i + 1];
				i++;
			} else if (arg == "--main-loop") {
				main_loop_type = args[i + 1];
				i++;
			}
		} else if (arg.begins_with("--export-")) {
			ERR_PRINT("Missing export preset name, aborting.");
			return 1;
		}
	}

	const uint64_t minimum_display_time = (int)GLOBAL_DEF(PropertyInfo(Variant::INT, "application/boot_splash/minimum_display_time", PROPERTY_HINT_RANGE, "0,100,1,or_greater,suffix:ms"), 0);

	if (script.is_empty() && game_path.is_empty()) {
		game_path = ResourceUID::ensure_path(GLOBAL_GET("application/run/main_scene"));
	}
	if (main_loop_type.is_empty()) {
		main_loop_type = GLOBAL_GET("application/run/main_loop_type");
	}

	MainLoop *main_loop = nullptr;
	if (!script.is_empty()) {
		Ref<Script> script_res = ResourceLoader::load(script);
		if (script_res.is_null()) {
			ERR_PRINT("Can't load script: " + script);
			return 1;
		}
		if (check_only) {
			return script_res->is_valid() ? 0 : 1;
		}
		if (!script_res->can_instantiate()) {
			return 1;
		}
		Object *obj = ClassDB::instantiate(script_res->get_instance_base_type());
		main_loop = Object::cast_to<MainLoop>(obj);
		if (!main_loop) {
			if (obj) {
				memdelete(obj);
			}
			const String message = vformat("Can't load the script \"%s\" as it doesn't inherit from SceneTree or MainLoop.", script);
			os->alert(message, "ALERT!");
			ERR_PRINT(message);
			return 1;
		}
		main_loop->set_script(script_res);
	} else if (!ClassDB::class_exists(main_loop_type) && ScriptLanguageRegistry::is_global_class(main_loop_type)) {
		const String script_path = ScriptLanguageRegistry::get_global_class_path(main_loop_type);
		Ref<Script> script_res = ResourceLoader::load(script_path);
		if (script_res.is_null()) {
			os->alert("Error: Could not load MainLoop script type: " + main_loop_type, "ALERT!");
			ERR_PRINT(vformat("Could not load global class %s.", main_loop_type));
			return 1;
		}
		const StringName base = script_res->get_instance_base_type();
		Object *obj = ClassDB::instantiate(base);
		main_loop = Object::cast_to<MainLoop>(obj);
		if (!main_loop) {
			if (obj) {
				memdelete(obj);
			}
			os->alert("Error: Invalid MainLoop script base type: " + String(base), "ALERT!");
			ERR_PRINT(vformat("The global class %s does not inherit from SceneTree or MainLoop.", main_loop_type));
			return 1;
		}
		main_loop->set_script(script_res);
	} else {
		if (main_loop_type.is_empty()) {
			main_loop_type = "SceneTree";
		}
		if (!ClassDB::class_exists(main_loop_type)) {
			os->alert("Error: MainLoop type doesn't exist: " + main_loop_type, "ALERT!");
			return 1;
		}
		Object *obj = ClassDB::instantiate(main_loop_type);
		ERR_FAIL_NULL_V_MSG(obj, 1, "Can't instance MainLoop type.");
		main_loop = Object::cast_to<MainLoop>(obj);
		if (!main_loop) {
			memdelete(obj);
			ERR_FAIL_V_MSG(1, "Invalid MainLoop type.");
		}
	}

	os->attach_main_loop(main_loop);

	if (SceneTree *sml = Object::cast_to<SceneTree>(main_loop)) {
		// Autoloads: all are created first, then added in their stored order, so that
		// each finds the others in the tree when it becomes ready.
		if (!game_path.is_empty() || !script.is_empty()) {
			os->begin_timing("Startup", "Load Autoloads");
			const HashMap<StringName, ProjectSettings::AutoloadInfo> autoloads = ProjectSettings::get_singleton()->get_autoloads();
			for (const KeyValue<StringName, ProjectSettings::AutoloadInfo> &E : autoloads) {
				if (E.value.singleton) {
					for (int i = 0; i < ScriptLanguageRegistry::get_language_count(); i++) {
						ScriptLanguageRegistry::get_language(i)->add_named_global_constant(E.value.name, Variant());
					}
				}
			}
			List<Node *> to_add;
			for (const KeyValue<StringName, ProjectSettings::AutoloadInfo> &E : autoloads) {
				const ProjectSettings::AutoloadInfo &info = E.value;
				Node *n = nullptr;
				if (ResourceLoader::get_resource_type(info.path) == "PackedScene") {
					Ref<PackedScene> scn;
					scn.instantiate();
					scn->set_path(info.path);
					scn->reload_from_file();
					ERR_CONTINUE_MSG(!scn->can_instantiate(), vformat("Failed to instantiate an autoload, can't load from path: %s.", info.path));
					n = scn->instantiate();
				} else {
					Ref<Resource> res = ResourceLoader::load(info.path);
					ERR_CONTINUE_MSG(res.is_null(), vformat("Failed to instantiate an autoload, can't load from path: %s.", info.path));
					Ref<Script> scr = res;
					if (scr.is_valid()) {
						const StringName ibt = scr->get_instance_base_type();
						ERR_CONTINUE_MSG(!ClassDB::is_parent_class(ibt, "Node"), vformat("Failed to instantiate an autoload, script '%s' does not inherit from 'Node'.", info.path));
						Object *obj = ClassDB::instantiate(ibt);
						n = Object::cast_to<Node>(obj);
						if (!n && obj) {
							memdelete(obj);
						}
						ERR_CONTINUE_MSG(!n, vformat("Failed to instantiate an autoload, cannot instantiate '%s'.", ibt));
						n->set_script(scr);
					}
				}
				ERR_CONTINUE_MSG(!n, vformat("Failed to instantiate an autoload, path is not pointing to a scene or a script: %s.", info.path));
				n->set_name(info.name);
				to_add.push_back(n);
				if (info.singleton) {
					for (int i = 0; i < ScriptLanguageRegistry::get_language_count(); i++) {
						ScriptLanguageRegistry::get_language(i)->add_named_global_constant(info.name, n);
					}
				}
			}
			for (Node *n : to_add) {
				sml->get_root()->add_child(n);
			}
			os->end_timing("Startup", "Load Autoloads");
		}

		sml->set_auto_accept_quit(GLOBAL_GET("application/config/auto_accept_quit"));
		sml->set_quit_on_go_back(GLOBAL_GET("application/config/quit_on_go_back"));
		if (display_server) {
			const String name = GLOBAL_GET("application/config/name");
			display_server->window_set_title(TranslationServer::get_singleton() ? String(TranslationServer::get_singleton()->translate(name)) : name, DisplayServer::MAIN_WINDOW_ID);
		}

		String local_path;
		if (!game_path.is_empty()) {
			local_path = game_path.replace("\\", "/");
			const bool absolute = local_path.length() >= 2 && (local_path[0] == '/' || local_path[1] == ':');
			if (!local_path.begins_with("res://") && !absolute) {
				if (!local_path.contains("/")) {
					Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
					ERR_FAIL_COND_V(da.is_null(), 1);
					local_path = da->get_current_dir().path_join(local_path);
				} else {
					Ref<DirAccess> da = DirAccess::open(local_path.get_base_dir());
					if (da.is_valid()) {
						local_path = da->get_current_dir().path_join(local_path.get_file());
					}
				}
			}
			local_path = ProjectSettings::get_singleton()->localize_path(local_path);
		}

		os->begin_timing("Startup", "Load Game");
		if (!game_path.is_empty()) {
			Ref<PackedScene> scene = ResourceLoader::load(local_path);
			Node *scene_node = scene.is_valid() ? scene->instantiate() : nullptr;
			if (!scene_node) {
				ERR_PRINT("Failed loading scene: " + local_path + ".");
				return 1;
			}
			sml->add_current_scene(scene_node);
		}
		os->end_timing("Startup", "Load Game");
	}

	if (movie_writer) {
		movie_writer->begin(display_server->window_get_size(), fixed_fps, engine->get_write_movie_path());
	}

	ZVExtensionManager::get_singleton()->startup();

	if (minimum_display_time > 0) {
		const uint64_t target = minimum_display_time * 1000;
		const uint64_t now = os->get_ticks_usec();
		if (now < target) {
			os->delay_usec((uint32_t)(target - now));
		}
	}

	os->end_timing("Startup", "Main::Start");
	os->dump_timings();
	return 0;
}

bool Main::iteration() {
	iterating++;

	OS *os = OS::get_singleton();
	const uint64_t ticks = os->get_ticks_usec();
	engine->frame_ticks = ticks;
	main_timer_sync.set_frame_ticks(ticks);
	main_timer_sync.set_fixed_fps(fixed_fps);
	main_timer_sync.set_timing_options(engine->get_physics_jitter_fix(), os->is_delta_smoothing_enabled(), display_server && display_server->window_get_vsync_mode(DisplayServer::MAIN_WINDOW_ID) == DisplayServer::VSYNC_ENABLED);

	const uint64_t ticks_elapsed = ticks - last_ticks;

	const int physics_ticks_per_second = engine->get_physics_ticks_per_second();
	const double physics_step = 1.0 / physics_ticks_per_second;
	const double time_scale = engine->get_time_scale();

	const MainFrameTime advance = main_timer_sync.advance(physics_step, physics_ticks_per_second);
	engine->process_step = advance.process_step;
	engine->physics_interpolation_fraction = advance.interpolation_fraction;

	frame += (uint32_t)ticks_elapsed;
	last_ticks = ticks;

	const MainFramePlan plan = MainFramePlan::make(advance, physics_step, time_scale, engine->get_max_physics_steps_per_frame(), fixed_fps);

	bool exit = false;
	MainLoop *main_loop = os->get_main_loop();

	uint64_t physics_process_ticks = 0;
	for (int iters = 0; iters < plan.physics_steps; ++iters) {
		if (input && input->is_agile_input_event_flushing()) {
			input->flush_buffered_events();
		}
		engine->in_physics_frame = true;
		engine->physics_frames++;

		const uint64_t physics_begin = os->get_ticks_usec();
		// Queued area and body callbacks reach the scene before its physics frame.
		PhysicsServer3D::get_singleton()->sync();
		PhysicsServer3D::get_singleton()->flush_queries();
		PhysicsServer2D::get_singleton()->sync();
		PhysicsServer2D::get_singleton()->flush_queries();

		if (main_loop) {
			main_loop->before_physics_step();
		}
		if (main_loop && main_loop->physics_process(plan.physics_delta)) {
			PhysicsServer3D::get_singleton()->end_sync();
			PhysicsServer2D::get_singleton()->end_sync();
			engine->in_physics_frame = false;
			exit = true;
			break;
		}

		const uint64_t navigation_begin = os->get_ticks_usec();
		// Navigation servers step here once they exist.
		navigation_process_max = MAX(navigation_process_max, os->get_ticks_usec() - navigation_begin);

		message_queue->flush();

		PhysicsServer3D::get_singleton()->end_sync();
		PhysicsServer3D::get_singleton()->step(plan.physics_delta);
		PhysicsServer2D::get_singleton()->end_sync();
		PhysicsServer2D::get_singleton()->step(plan.physics_delta);

		message_queue->flush();

		if (main_loop) {
			main_loop->after_physics_step();
		}

		physics_process_ticks = MAX(physics_process_ticks, os->get_ticks_usec() - physics_begin);
		physics_process_max = MAX(physics_process_max, os->get_ticks_usec() - physics_begin);
		engine->in_physics_frame = false;
	}

	if (input && input->is_agile_input_event_flushing()) {
		input->flush_buffered_events();
	}

	const uint64_t process_begin = os->get_ticks_usec();
	if (main_loop && main_loop->process(plan.process_delta)) {
		exit = true;
	}
	message_queue->flush();

	// The rendering server syncs and draws here once it exists; until then only additional
	// outputs (such as a movie being written) count as drawn frames.
	(void)plan.draw_delta;
	if (display_server && (display_server->can_any_window_draw() || display_server->has_additional_outputs())) {
		engine->increment_frames_drawn();
		force_redraw_requested = false;
	}

	const uint64_t process_ticks = os->get_ticks_usec() - process_begin;
	process_max = MAX(process_ticks, process_max);
	const uint64_t frame_time = os->get_ticks_usec() - ticks;

	ZVExtensionManager::get_singleton()->frame();
	for (int i = 0; i < ScriptLanguageRegistry::get_language_count(); i++) {
		ScriptLanguageRegistry::get_language(i)->frame();
	}

	if (EngineDebugger::is_active()) {
		EngineDebugger::get_singleton()->iteration(frame_time, process_ticks, physics_process_ticks, physics_step);
	}

	frames++;
	engine->process_frames++;

	if (frame > 1000000) {
		if (hide_print_fps_attempts == 0) {
			if (print_fps || bool(GLOBAL_GET("debug/settings/stdout/print_fps"))) {
				print_line(vformat("Project FPS: %d (%s mspf)", frames, String::num(1000.0 / frames).pad_decimals(2)));
			}
		} else {
			hide_print_fps_attempts--;
		}
		engine->frames_per_second = frames;
		performance->set_process_time(process_max / 1000000.0);
		performance->set_physics_process_time(physics_process_max / 1000000.0);
		performance->set_navigation_process_time(navigation_process_max / 1000000.0);
		process_max = 0;
		physics_process_max = 0;
		navigation_process_max = 0;
		frame %= 1000000;
		frames = 0;
	}

	iterating--;

	if (movie_writer) {
		movie_writer->add_frame();
	}

	if (quit_after != 0 && engine->get_process_frames() >= quit_after) {
		exit = true;
	}

	if (fixed_fps != -1) {
		return exit;
	}

	// Scenes with accessibility support ask to wake on events once the scene tree exists.
	os->pace_frame(display_server && display_server->window_can_draw(DisplayServer::MAIN_WINDOW_ID), false);
	return exit;
}

void Main::cleanup(bool p_force) {
	OS *os = OS::get_singleton();
	os->begin_timing("Shutdown", "Main::Cleanup");
	if (!p_force) {
		ERR_FAIL_COND(!_start_success);
	}

	ZVExtensionManager::get_singleton()->shutdown();

	if (movie_writer) {
		movie_writer->end();
		movie_writer = nullptr;
	}

	ResourceLoader::remove_script_loaders();
	ResourceSaver::remove_script_savers();

	if (os->read_exit_code() == 0) {
		os->delete_recovery_lock();
	}

	if (message_queue) {
		message_queue->flush();
	}

	os->destroy_main_loop();

	os->store_command_line("", Vector<String>(), Vector<String>());

	ResourceLoader::drop_translation_remaps();

	ScriptLanguageRegistry::finish_languages();

	ServerStandIns::boot_splash().image.unref();
	ImageLoader::clear_loaders();
	image_loader_png.unref(); // Already out of the loader list.

	ZVExtensionManager::get_singleton()->deinitialize_extensions(ZVExtension::INITIALIZATION_LEVEL_SCENE);
	uninitialize_modules(INITIALIZATION_LEVEL_SCENE);

	unregister_platform_apis();
	unregister_scene_types();

	finalize_physics();

	ZVExtensionManager::get_singleton()->deinitialize_extensions(ZVExtension::INITIALIZATION_LEVEL_SERVERS);
	uninitialize_modules(INITIALIZATION_LEVEL_SERVERS);
	unregister_server_types();
	unregister_camera_types();

	EngineDebugger::deinitialize();

	os->finalize();

	delete_if_set(display_server);

	delete_if_set(input);
	if (packed_data) {
		memdelete(packed_data);
		packed_data = nullptr;
		zip_packed_data = nullptr;
	}
	delete_if_set(performance);
	delete_if_set(input_map);
	delete_if_set(translation_server);
	delete_if_set(globals);

	if (os->is_restart_on_exit_set()) {
		const Vector<String> arguments = os->get_restart_on_exit_arguments();
		os->create_instance(arguments);
		os->set_restart_on_exit(false, Vector<String>());
	}

	if (message_queue) {
		message_queue->flush();
		memdelete(message_queue);
		message_queue = nullptr;
	}

	unregister_core_driver_types();
	stop_core_extensions();
	uninitialize_modules(INITIALIZATION_LEVEL_CORE);

	delete_if_set(engine);
	drop_file_loggers();
	unregister_core_types();

	os->end_timing("Shutdown", "Main::Cleanup");
	os->dump_timings();
	os->shutdown_core();
	_start_success = false;
}
