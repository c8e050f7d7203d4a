#include "core/core_bind.h"

#include "core/io/file_access.h"
#include "core/object/class_db.h"

#include "test_error_capture.h"
#include "tests/core/os/test_os_double.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

extern char **environ;

namespace {

std::string text_of(const String &p_text) {
	return p_text.utf8().get_data();
}

std::vector<std::string> texts_of(const PackedStringArray &p_list) {
	std::vector<std::string> ret;
	for (const String &s : p_list) {
		ret.push_back(text_of(s));
	}
	return ret;
}

PackedStringArray packed(std::initializer_list<const char *> p_texts) {
	PackedStringArray ret;
	for (const char *t : p_texts) {
		ret.push_back(String::utf8(t));
	}
	return ret;
}

// Runs real programs with posix_spawn so the script-facing process methods can be
// checked end to end; everything else comes from the shared test OS.
class ProcessOS : public TestOS {
public:
	mutable std::mutex children_mutex;
	mutable std::map<pid_t, int> exited; // pid -> exit code
	std::vector<pid_t> children;
	std::vector<std::string> last_args;
	std::vector<std::string> font_query;
	std::vector<std::string> alerts;
	std::vector<std::string> shown;
	int platform_feature_questions = 0;
	Error entropy_error = OK;
	int entropy_bytes = -100;

	static Error spawn(const String &p_path, const Vector<String> &p_arguments, pid_t &r_pid, int p_out_fd, bool p_err_too) {
		std::vector<CharString> args;
		args.push_back(p_path.utf8());
		for (const String &a : p_arguments) {
			args.push_back(a.utf8());
		}
		std::vector<char *> argv;
		for (CharString &a : args) {
			argv.push_back(const_cast<char *>(a.get_data()));
		}
		argv.push_back(nullptr);
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		if (p_out_fd >= 0) {
			posix_spawn_file_actions_adddup2(&actions, p_out_fd, STDOUT_FILENO);
			if (p_err_too) {
				posix_spawn_file_actions_adddup2(&actions, p_out_fd, STDERR_FILENO);
			}
		}
		const int rc = posix_spawn(&r_pid, argv[0], &actions, nullptr, argv.data(), environ);
		posix_spawn_file_actions_destroy(&actions);
		return rc == 0 ? OK : ERR_CANT_FORK;
	}

	Error execute(const String &p_path, const Vector<String> &p_arguments, String *r_pipe, int *r_exitcode, bool p_read_stderr, Mutex *, bool) override {
		last_args.clear();
		for (const String &a : p_arguments) {
			last_args.push_back(text_of(a));
		}
		int fds[2];
		if (pipe(fds) != 0) {
			return ERR_CANT_FORK;
		}
		pid_t pid = 0;
		const Error err = spawn(p_path, p_arguments, pid, fds[1], p_read_stderr);
		close(fds[1]);
		if (err != OK) {
			close(fds[0]);
			return err;
		}
		std::string out;
		char buf[256];
		ssize_t n;
		while ((n = read(fds[0], buf, sizeof(buf))) > 0) {
			out.append(buf, size_t(n));
		}
		close(fds[0]);
		int status = 0;
		waitpid(pid, &status, 0);
		if (r_pipe) {
			r_pipe->append_utf8(out.data(), int(out.size()));
		}
		if (r_exitcode) {
			*r_exitcode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
		}
		return OK;
	}

	Error create_process(const String &p_path, const Vector<String> &p_arguments, int *r_child_id, bool) override {
		last_args.clear();
		for (const String &a : p_arguments) {
			last_args.push_back(text_of(a));
		}
		pid_t pid = 0;
		const Error err = spawn(p_path, p_arguments, pid, -1, false);
		if (err != OK) {
			return err;
		}
		std::lock_guard<std::mutex> lock(children_mutex);
		children.push_back(pid);
		if (r_child_id) {
			*r_child_id = int(pid);
		}
		return OK;
	}

	bool _reap(pid_t p_pid) const {
		std::lock_guard<std::mutex> lock(children_mutex);
		if (exited.count(p_pid)) {
			return true;
		}
		int status = 0;
		if (waitpid(p_pid, &status, WNOHANG) == p_pid) {
			exited[p_pid] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
			return true;
		}
		return false;
	}

	bool is_process_running(const int &p_pid) const override {
		if (std::find(children.begin(), children.end(), p_pid) == children.end()) {
			return false;
		}
		return !_reap(p_pid);
	}
	int get_process_exit_code(const int &p_pid) const override {
		if (std::find(children.begin(), children.end(), p_pid) == children.end() || !_reap(p_pid)) {
			return -1;
		}
		std::lock_guard<std::mutex> lock(children_mutex);
		return exited[p_pid];
	}
	Error kill(const int &p_pid) override {
		return ::kill(p_pid, SIGKILL) == 0 ? OK : FAILED;
	}
	int get_process_id() const override { return int(getpid()); }

	Error get_entropy(uint8_t *r_buffer, int p_bytes) override {
		entropy_bytes = p_bytes;
		for (int i = 0; i < p_bytes; i++) {
			r_buffer[i] = uint8_t(i + 1);
		}
		return entropy_error;
	}
	String get_system_font_path(const String &p_font_name, int p_weight, int p_stretch, bool p_italic) const override {
		const_cast<ProcessOS *>(this)->font_query = { text_of(p_font_name), std::to_string(p_weight), std::to_string(p_stretch), p_italic ? "italic" : "upright" };
		return "/fonts/" + p_font_name;
	}
	Vector<String> get_system_font_path_for_text(const String &p_font_name, const String &p_text, const String &p_locale, const String &p_script, int p_weight, int p_stretch, bool p_italic) const override {
		const_cast<ProcessOS *>(this)->font_query = { text_of(p_font_name), text_of(p_text), text_of(p_locale), text_of(p_script), std::to_string(p_weight), std::to_string(p_stretch), p_italic ? "italic" : "upright" };
		return Vector<String>();
	}
	void alert(const String &p_text, const String &p_title) override {
		alerts.push_back(text_of(p_title) + ": " + text_of(p_text));
	}
	Error shell_show_in_file_manager(String p_path, bool p_open_folder) override {
		shown.push_back(text_of(p_path) + (p_open_folder ? " (folder)" : ""));
		return ERR_UNAVAILABLE;
	}
	bool has_platform_feature(const String &p_feature) override {
		platform_feature_questions++;
		return p_feature == "pc";
	}
	StdHandleType get_stdin_type() const override { return STD_HANDLE_PIPE; }
	StdHandleType get_stdout_type() const override { return STD_HANDLE_FILE; }
	StdHandleType get_stderr_type() const override { return STD_HANDLE_CONSOLE; }

	~ProcessOS() {
		for (pid_t pid : children) {
			if (!_reap(pid)) {
				::kill(pid, SIGKILL);
				waitpid(pid, nullptr, 0);
			}
		}
	}
};

void register_os_class() {
	static std::once_flag once;
	std::call_once(once, [] { ClassDB::register_class<CoreBind::OS>(); });
}

class CoreBindOS : public ::testing::Test {
protected:
	ProcessOS *os = nullptr;
	CoreBind::OS *bind = nullptr;

	void SetUp() override {
		register_os_class();
		os = new ProcessOS;
		bind = memnew(CoreBind::OS);
	}
	void TearDown() override {
		memdelete(bind);
		delete os;
	}

	Variant call(const char *p_method, std::initializer_list<Variant> p_args = {}, Callable::CallError *r_error = nullptr) {
		std::vector<Variant> args(p_args);
		std::vector<const Variant *> ptrs;
		for (const Variant &arg : args) {
			ptrs.push_back(&arg);
		}
		Callable::CallError ce;
		const Variant ret = bind->callp(p_method, ptrs.empty() ? nullptr : ptrs.data(), int(ptrs.size()), ce);
		if (r_error) {
			*r_error = ce;
		} else {
			EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
		}
		return ret;
	}
};

TEST_F(CoreBindOS, SingletonIsTheNewestLiveInstance) {
	EXPECT_EQ(CoreBind::OS::get_singleton(), bind);
	CoreBind::OS *second = memnew(CoreBind::OS);
	EXPECT_EQ(CoreBind::OS::get_singleton(), second);
	memdelete(second);
	EXPECT_EQ(CoreBind::OS::get_singleton(), nullptr);
	// Destroying an instance that is no longer the singleton leaves it alone.
	CoreBind::OS *third = memnew(CoreBind::OS);
	CoreBind::OS *fourth = memnew(CoreBind::OS);
	memdelete(third);
	EXPECT_EQ(CoreBind::OS::get_singleton(), fourth);
	memdelete(fourth);
}

TEST_F(CoreBindOS, FeatureAnswersAreCachedPerTag) {
	EXPECT_TRUE(bool(call("has_feature", { "pc" })));
	EXPECT_FALSE(bool(call("has_feature", { "custom_tag" })));
	const int asked = os->platform_feature_questions;
	EXPECT_FALSE(bool(call("has_feature", { "custom_tag" })));
	EXPECT_TRUE(bool(call("has_feature", { "pc" })));
	EXPECT_EQ(os->platform_feature_questions, asked);

	// The first answer stays, also when the OS would now answer differently.
	os->set_writing_movie(false);
	EXPECT_FALSE(bool(call("has_feature", { "movie" })));
	os->set_writing_movie(true);
	EXPECT_TRUE(os->has_feature("movie"));
	EXPECT_FALSE(bool(call("has_feature", { "movie" })));
}

TEST_F(CoreBindOS, DelaysCheckTheirArgument) {
	struct Case {
		const char *method;
		int64_t value;
		const char *error;
		const char *message;
	};
	const Case refused[] = {
		{ "delay_usec", -1, "Condition \"p_usec < 0\" is true.", "Can't sleep for -1 microseconds. The delay provided must be greater than or equal to 0 microseconds." },
		{ "delay_msec", -5, "Condition \"p_msec < 0\" is true.", "Can't sleep for -5 milliseconds. The delay provided must be greater than or equal to 0 milliseconds." },
	};
	for (const Case &c : refused) {
		ErrorCapture capture;
		call(c.method, { c.value });
		EXPECT_EQ(os->delay_calls, 0);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().function, c.method);
		EXPECT_EQ(capture.last().error, c.error);
		EXPECT_EQ(capture.last().message, c.message);
	}

	call("delay_usec", { 0 });
	EXPECT_EQ(os->delay_calls, 1);
	EXPECT_EQ(os->slept_usec, 0u);
	call("delay_msec", { 3 });
	EXPECT_EQ(os->delay_calls, 2);
	EXPECT_EQ(os->slept_usec, 3000u);
	// Beyond 32 bits of microseconds the wait is split, not wrapped.
	call("delay_msec", { 5000000 });
	EXPECT_EQ(os->slept_usec, 3000u + 5000000000u);
}

TEST_F(CoreBindOS, ShellHandOffWarnsAboutEnginePaths) {
	struct Case {
		const char *method;
		const char *path;
		const char *warning;
	};
	const Case cases[] = {
		{ "shell_open", "res://icon.png", "Attempting to open an URL with the \"res://\" protocol. Use `ProjectSettings.globalize_path()` to convert a Zalvo-specific path to a system path before opening it with `OS.shell_open()`." },
		{ "shell_open", "user://save.dat", "Attempting to open an URL with the \"user://\" protocol. Use `ProjectSettings.globalize_path()` to convert a Zalvo-specific path to a system path before opening it with `OS.shell_open()`." },
		{ "shell_open", "https://example.com/res://x", nullptr },
		{ "shell_open", "/tmp/file", nullptr },
		{ "shell_show_in_file_manager", "res://levels", "Attempting to explore file path with the \"res://\" protocol. Use `ProjectSettings.globalize_path()` to convert a Zalvo-specific path to a system path before opening it with `OS.shell_show_in_file_manager()`." },
		{ "shell_show_in_file_manager", "user://logs", "Attempting to explore file path with the \"user://\" protocol. Use `ProjectSettings.globalize_path()` to convert a Zalvo-specific path to a system path before opening it with `OS.shell_show_in_file_manager()`." },
		{ "shell_show_in_file_manager", "/home", nullptr },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		const int64_t err = call(c.method, { c.path });
		const bool open = std::string(c.method) == "shell_open";
		EXPECT_EQ(err, open ? int64_t(OK) : int64_t(ERR_UNAVAILABLE)) << c.path;
		if (open) {
			EXPECT_EQ(os->opened.back(), c.path);
		} else {
			EXPECT_EQ(os->shown.back(), std::string(c.path) + " (folder)");
		}
		if (c.warning) {
			ASSERT_EQ(capture.count(), 1u) << c.path;
			EXPECT_EQ(capture.last().type, ERR_HANDLER_WARNING);
			EXPECT_EQ(capture.last().function, c.method);
			EXPECT_EQ(capture.last().error, c.warning);
		} else {
			EXPECT_TRUE(capture.empty()) << c.path;
		}
	}
	call("shell_show_in_file_manager", { "/x", false });
	EXPECT_EQ(os->shown.back(), "/x");
}

TEST_F(CoreBindOS, EntropyFillsOrFails) {
	PackedByteArray bytes = call("get_entropy", { 4 });
	ASSERT_EQ(bytes.size(), 4);
	EXPECT_EQ(bytes[3], 4);

	ErrorCapture capture;
	EXPECT_TRUE(PackedByteArray(call("get_entropy", { 0 })).is_empty());
	EXPECT_EQ(os->entropy_bytes, 0);
	EXPECT_TRUE(capture.empty());

	os->entropy_bytes = -100;
	EXPECT_TRUE(PackedByteArray(call("get_entropy", { -3 })).is_empty());
	EXPECT_EQ(os->entropy_bytes, -100); // The OS is not asked with a negative count.
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER");

	capture.clear();
	os->entropy_error = FAILED;
	EXPECT_TRUE(PackedByteArray(call("get_entropy", { 8 })).is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "get_entropy");
	EXPECT_EQ(capture.last().error, "Condition \"err != OK\" is true. Returning: PackedByteArray()");
}

TEST_F(CoreBindOS, DefaultsOfForwardedMethods) {
	EXPECT_EQ(text_of(call("get_system_font_path", { "Sans" })), "/fonts/Sans");
	EXPECT_EQ(os->font_query, (std::vector<std::string>{ "Sans", "400", "100", "upright" }));
	call("get_system_font_path_for_text", { "Sans", "abc" });
	EXPECT_EQ(os->font_query, (std::vector<std::string>{ "Sans", "abc", "", "", "400", "100", "upright" }));
	call("alert", { "Something happened" });
	EXPECT_EQ(os->alerts.back(), "Alert!: Something happened");
	call("alert", { "text", "Title" });
	EXPECT_EQ(os->alerts.back(), "Title: text");
}

TEST_F(CoreBindOS, SimpleAnswers) {
	EXPECT_FALSE(bool(call("is_debug_build")));
	EXPECT_EQ(uint64_t(call("get_main_thread_id")), 1u);
	EXPECT_EQ(text_of(call("get_name")), "TestOS");
	EXPECT_EQ(int64_t(call("get_stdin_type")), int64_t(CoreBind::OS::STD_HANDLE_PIPE));
	EXPECT_EQ(int64_t(call("get_stdout_type")), int64_t(CoreBind::OS::STD_HANDLE_FILE));
	EXPECT_EQ(int64_t(call("get_stderr_type")), int64_t(CoreBind::OS::STD_HANDLE_CONSOLE));
	EXPECT_TRUE(bool(call("request_permission", { "x" })));
	EXPECT_TRUE(PackedStringArray(call("get_granted_permissions")).is_empty());
	EXPECT_EQ(uint64_t(call("get_static_memory_usage")), 0u);
	EXPECT_EQ(text_of(call("get_system_dir", { int64_t(CoreBind::OS::SYSTEM_DIR_MUSIC) })), ".");
	{
		ErrorCapture capture;
		EXPECT_EQ(text_of(call("get_system_dir", { 99 })), "");
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Index p_dir = 99 is out of bounds (SYSTEM_DIR_RINGTONES + 1 = 8).");
	}

	const uint64_t mine = call("get_thread_caller_id");
	EXPECT_EQ(uint64_t(call("get_thread_caller_id")), mine);
	uint64_t other = 0, other_main = 0;
	std::thread t([&]() {
		other = call("get_thread_caller_id");
		other_main = call("get_main_thread_id");
	});
	t.join();
	EXPECT_NE(other, mine);
	EXPECT_EQ(other_main, 1u);

	// No naming hook installed in tests.
	EXPECT_EQ(int64_t(call("set_thread_name", { "worker" })), int64_t(ERR_UNAVAILABLE));

	EXPECT_EQ(text_of(call("get_user_data_dir")), text_of(::OS::get_singleton()->get_user_data_dir()));
	const Dictionary memory = call("get_memory_info");
	for (const char *key : { "physical", "free", "available", "stack" }) {
		EXPECT_TRUE(memory.has(key)) << key;
	}
}

TEST_F(CoreBindOS, SaveAndSwapSwitchReachesTheHostFileKind) {
	static int calls = 0;
	static bool last = false;
	FileAccess::set_save_and_swap_func([](bool p_enable) {
		calls++;
		last = p_enable;
	});
	call("set_use_file_access_save_and_swap", { true });
	EXPECT_EQ(calls, 1);
	EXPECT_TRUE(last);
	call("set_use_file_access_save_and_swap", { false });
	EXPECT_EQ(calls, 2);
	EXPECT_FALSE(last);
	FileAccess::set_save_and_swap_func(nullptr);
	call("set_use_file_access_save_and_swap", { true });
	EXPECT_EQ(calls, 2);
}

TEST_F(CoreBindOS, PropertiesForwardToTheEngineOS) {
	call("set_low_processor_usage_mode", { true });
	EXPECT_TRUE(os->is_in_low_processor_usage_mode());
	call("set_low_processor_usage_mode_sleep_usec", { 1234 });
	EXPECT_EQ(os->get_low_processor_usage_mode_sleep_usec(), 1234);
	call("set_delta_smoothing", { true });
	EXPECT_TRUE(os->is_delta_smoothing_enabled());

	bool valid = false;
	EXPECT_EQ(int64_t(bind->get("low_processor_usage_mode_sleep_usec", &valid)), 1234);
	EXPECT_TRUE(valid);
	bind->set("delta_smoothing", false, &valid);
	EXPECT_TRUE(valid);
	EXPECT_FALSE(os->is_delta_smoothing_enabled());

	EXPECT_EQ(int64_t(ClassDB::get_property_default_value("OS", "low_processor_usage_mode_sleep_usec")), 6900);
}

TEST_F(CoreBindOS, Keycodes) {
	struct Case {
		int64_t code;
		bool unicode;
	};
	const Case cases[] = {
		{ 0x400081, true }, // A keypad key.
		{ 0x400001, false }, // Escape.
		{ 0x400073, false },
		{ 0x400040, true }, // Between the two ranges.
		{ 65, true },
		{ 0x400000, true },
		{ 0x7FFFFF, true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(bool(call("is_keycode_unicode", { c.code })), c.unicode) << std::hex << c.code;
	}
	EXPECT_EQ(int64_t(call("find_keycode_from_string", { "Shift+A" })), int64_t(KEY_MASK_SHIFT | KEY_A));
	EXPECT_EQ(text_of(call("get_keycode_string", { int64_t(KEY_MASK_SHIFT | KEY_A) })), "Shift+A");
}

TEST_F(CoreBindOS, CommandLineAndRestart) {
	EXPECT_TRUE(PackedStringArray(call("get_cmdline_args")).is_empty());
	Vector<String> args;
	args.push_back("--one");
	args.push_back("two");
	Vector<String> user_args;
	user_args.push_back("u");
	os->store_command_line("/bin/zalvo", args, user_args);
	EXPECT_EQ(texts_of(call("get_cmdline_args")), (std::vector<std::string>{ "--one", "two" }));
	EXPECT_EQ(texts_of(call("get_cmdline_user_args")), (std::vector<std::string>{ "u" }));
	EXPECT_EQ(text_of(call("get_executable_path")), "/bin/zalvo");

	call("set_restart_on_exit", { true });
	EXPECT_TRUE(bool(call("is_restart_on_exit_set")));
	EXPECT_TRUE(PackedStringArray(call("get_restart_on_exit_arguments")).is_empty());
	call("set_restart_on_exit", { false, packed({ "a", "b" }) });
	EXPECT_FALSE(bool(call("is_restart_on_exit_set")));
	EXPECT_EQ(texts_of(call("get_restart_on_exit_arguments")), (std::vector<std::string>{ "a", "b" }));
}

TEST_F(CoreBindOS, ExecuteCollectsOutputOnlyForCallerArrays) {
	// Omitted output: the exit code comes back and the shared default stays empty.
	EXPECT_EQ(int64_t(call("execute", { "/bin/sh", packed({ "-c", "echo hi; exit 3" }) })), 3);
	EXPECT_TRUE(ClassDB::get_default_array_arg().is_empty());
	EXPECT_EQ(int64_t(call("execute", { "/bin/echo", packed({ "x" }) })), 0);
	EXPECT_TRUE(ClassDB::get_default_array_arg().is_empty());

	Array output;
	output.push_back("earlier");
	EXPECT_EQ(int64_t(call("execute", { "/bin/echo", packed({ "a b", "c" }), output })), 0);
	EXPECT_EQ(os->last_args, (std::vector<std::string>{ "a b", "c" }));
	ASSERT_EQ(output.size(), 2);
	EXPECT_EQ(text_of(output[0]), "earlier");
	EXPECT_EQ(text_of(output[1]), "a b c\n");

	// Several lines land in one element; standard error joins it only when asked.
	output.clear();
	EXPECT_EQ(int64_t(call("execute", { "/bin/sh", packed({ "-c", "echo one; echo two >&2; exit 3" }), output })), 3);
	EXPECT_EQ(text_of(output[0]), "one\n");
	output.clear();
	EXPECT_EQ(int64_t(call("execute", { "/bin/sh", packed({ "-c", "echo one; echo two >&2" }), output, true })), 0);
	ASSERT_EQ(output.size(), 1);
	EXPECT_EQ(text_of(output[0]), "one\ntwo\n");

	// A program that cannot start: -1 and still one empty element.
	output.clear();
	EXPECT_EQ(int64_t(call("execute", { "/nonexistent/program", PackedStringArray(), output })), -1);
	ASSERT_EQ(output.size(), 1);
	EXPECT_EQ(text_of(output[0]), "");
}

TEST_F(CoreBindOS, CreatedProcessesCanBeWatched) {
	const int64_t pid = call("create_process", { "/bin/sh", packed({ "-c", "exit 4" }) });
	ASSERT_GT(pid, 0);
	while (bool(call("is_process_running", { pid }))) {
		std::this_thread::yield();
	}
	EXPECT_EQ(int64_t(call("get_process_exit_code", { pid })), 4);
	EXPECT_EQ(int64_t(call("get_process_exit_code", { 999999 })), -1);

	EXPECT_EQ(int64_t(call("create_process", { "/nonexistent/program", PackedStringArray() })), -1);

	// A long-running child ends when killed.
	const int64_t sleeper = call("create_process", { "/bin/sleep", packed({ "1000" }) });
	ASSERT_GT(sleeper, 0);
	EXPECT_TRUE(bool(call("is_process_running", { sleeper })));
	EXPECT_EQ(int64_t(call("kill", { sleeper })), int64_t(OK));
	while (bool(call("is_process_running", { sleeper }))) {
		std::this_thread::yield();
	}

	// The engine's own executable, with the given arguments.
	Vector<String> none;
	os->store_command_line("/bin/echo", none, none);
	const int64_t instance = call("create_instance", { packed({ "--headless" }) });
	EXPECT_GT(instance, 0);
	EXPECT_EQ(os->last_args, (std::vector<std::string>{ "--headless" }));
	EXPECT_EQ(int64_t(call("open_with_program", { "/bin/echo", packed({ "p1", "p2" }) })), int64_t(OK));
	EXPECT_EQ(os->last_args, (std::vector<std::string>{ "p1", "p2" }));
	EXPECT_EQ(int64_t(call("get_process_id")), int64_t(getpid()));
}

TEST_F(CoreBindOS, CompatibilityFormsOfStdinReads) {
	const Vector<uint32_t> hashes = ClassDB::get_method_compatibility_hashes("OS", "read_string_from_stdin");
	ASSERT_EQ(hashes.size(), 2);
	bool found_no_argument = false;
	for (uint32_t hash : hashes) {
		MethodBind *compat = ClassDB::get_method_with_compatibility("OS", "read_string_from_stdin", hash);
		ASSERT_NE(compat, nullptr);
		if (compat->get_argument_count() == 0) {
			found_no_argument = true;
			Callable::CallError ce;
			EXPECT_EQ(compat->call(bind, nullptr, 0, ce).get_type(), Variant::STRING);
			EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		} else {
			EXPECT_EQ(compat->get_default_argument_count(), 0);
		}
	}
	EXPECT_TRUE(found_no_argument);
	EXPECT_EQ(ClassDB::get_method_compatibility_hashes("OS", "read_buffer_from_stdin").size(), 1);
	EXPECT_EQ(int64_t(ClassDB::get_method("OS", "read_string_from_stdin")->get_default_argument(0)), 1024);
}

TEST_F(CoreBindOS, RegistrationShape) {
	List<MethodInfo> methods;
	ClassDB::get_method_list("OS", &methods, true);
	EXPECT_EQ(text_of(methods.front()->get().name), "get_entropy");
	EXPECT_EQ(text_of(methods.back()->get().name), "remove_logger");
	// Each method in its place among its neighbours.
	std::vector<std::string> order;
	for (const MethodInfo &m : methods) {
		order.push_back(text_of(m.name));
	}
	const auto after = [&](const char *p_first, const char *p_then) {
		const auto first = std::find(order.begin(), order.end(), p_first);
		return first != order.end() && first + 1 != order.end() && *(first + 1) == p_then;
	};
	EXPECT_TRUE(after("execute", "execute_with_pipe"));
	EXPECT_TRUE(after("get_static_memory_peak_usage", "get_memory_info"));
	EXPECT_TRUE(after("move_to_trash", "get_user_data_dir"));
	EXPECT_TRUE(after("find_keycode_from_string", "set_use_file_access_save_and_swap"));
	EXPECT_TRUE(after("revoke_granted_permissions", "add_logger"));

	MethodBind *pipe = ClassDB::get_method("OS", "execute_with_pipe");
	ASSERT_NE(pipe, nullptr);
	EXPECT_EQ(pipe->get_argument_count(), 3);
	EXPECT_EQ(bool(pipe->get_default_argument(2)), true);
	EXPECT_TRUE(ClassDB::get_method("OS", "get_memory_info")->is_const());
	EXPECT_TRUE(ClassDB::get_method("OS", "get_user_data_dir")->is_const());
	EXPECT_EQ(ClassDB::get_method("OS", "set_use_file_access_save_and_swap")->get_argument_count(), 1);

	MethodBind *dir = ClassDB::get_method("OS", "get_system_dir");
	ASSERT_NE(dir, nullptr);
	EXPECT_TRUE(dir->is_const());
	EXPECT_EQ(text_of(dir->get_argument_info(0).class_name), "OS.SystemDir");
	EXPECT_EQ(text_of(ClassDB::get_method("OS", "get_stdin_type")->get_return_info().class_name), "OS.StdHandleType");
	EXPECT_FALSE(ClassDB::get_method("OS", "execute")->is_const());
	EXPECT_TRUE(ClassDB::is_default_array_arg(ClassDB::get_method("OS", "execute")->get_default_argument(2)));

	List<StringName> enums;
	ClassDB::get_enum_list("OS", &enums, true);
	std::vector<std::string> names;
	for (const StringName &e : enums) {
		names.push_back(text_of(e));
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "RenderingDriver", "SystemDir", "StdHandleType" }));
	EXPECT_EQ(ClassDB::get_integer_constant("OS", "SYSTEM_DIR_RINGTONES"), 7);
	EXPECT_EQ(ClassDB::get_integer_constant("OS", "RENDERING_DRIVER_METAL"), 3);
}

// Overrides of the virtual MIDI methods are what scripts reach.
class CbOSOverride : public CoreBind::OS {
public:
	PackedStringArray get_connected_midi_inputs() override { return packed({ "overridden" }); }
};

TEST_F(CoreBindOS, MidiMethodsAreVirtual) {
	CbOSOverride *derived = memnew(CbOSOverride);
	Callable::CallError ce;
	const Variant ret = derived->callp("get_connected_midi_inputs", nullptr, 0, ce);
	EXPECT_EQ(texts_of(ret), (std::vector<std::string>{ "overridden" }));
	memdelete(derived);
	// The base reaches the OS, which has no MIDI driver here.
	ErrorCapture capture;
	EXPECT_TRUE(PackedStringArray(call("get_connected_midi_inputs")).is_empty());
}

} // namespace

namespace {

TEST(CoreBindScriptStackDump, SerializesCountThenFramesInOrder) {
	ScriptStackDump empty;
	const Array none = empty.serialize();
	ASSERT_EQ(none.size(), 1);
	EXPECT_EQ(none[0].get_type(), Variant::INT);
	EXPECT_EQ(int64_t(none[0]), 0);

	ScriptStackDump dump;
	dump.frames.push_back({ "res://a.zv", 12, "_ready" });
	dump.frames.push_back({ "res://b.zv", 3, "helper" });
	const Array arr = dump.serialize();
	ASSERT_EQ(arr.size(), 7);
	EXPECT_EQ(int64_t(arr[0]), 6);
	EXPECT_EQ(arr[1].get_type(), Variant::STRING);
	EXPECT_EQ(text_of(arr[1]), "res://a.zv");
	EXPECT_EQ(arr[2].get_type(), Variant::INT);
	EXPECT_EQ(int64_t(arr[2]), 12);
	EXPECT_EQ(text_of(arr[3]), "_ready");
	EXPECT_EQ(text_of(arr[4]), "res://b.zv");
	EXPECT_EQ(int64_t(arr[5]), 3);
	EXPECT_EQ(text_of(arr[6]), "helper");
}

} // namespace
