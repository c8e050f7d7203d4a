#include "core/config/project_settings.h"
#include "core/io/file_access.h"
#include "core/os/main_loop.h"
#include "core/os/thread.h"
#include "core/os/time.h"
#include "platform/linux/os_linux.h"

#include <unistd.h>
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Sets or clears environment variables for one test and restores them after.
class EnvGuard {
	struct Saved {
		std::string name;
		bool had;
		std::string value;
	};
	std::vector<Saved> saved;

public:
	void set(const char *p_name, const char *p_value) {
		const char *old = getenv(p_name);
		saved.push_back({ p_name, old != nullptr, old ? old : "" });
		if (p_value) {
			setenv(p_name, p_value, 1);
		} else {
			unsetenv(p_name);
		}
	}
	~EnvGuard() {
		for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
			if (it->had) {
				setenv(it->name.c_str(), it->value.c_str(), 1);
			} else {
				unsetenv(it->name.c_str());
			}
		}
	}
};

class OSLinuxTest : public testing::Test {
protected:
	OS_Linux os;

	void TearDown() override {
		Thread::_set_platform_functions(Thread::PlatformFunctions());
	}
};

Vector<String> args_of(std::initializer_list<const char *> p_args) {
	Vector<String> args;
	for (const char *a : p_args) {
		args.push_back(a);
	}
	return args;
}

// A library every Debian system has, by its full path.
const char *LIBM_PATH = "/lib/x86_64-linux-gnu/libm.so.6";

} // namespace

TEST_F(OSLinuxTest, NameAndFeatures) {
	EXPECT_EQ(os.get_name(), "Linux");
	EXPECT_EQ(os.platform_identifier(), "linux");
	EXPECT_TRUE(os.has_feature("linux"));
	EXPECT_TRUE(os.has_feature("pc"));
	EXPECT_FALSE(os.has_feature("windows"));
	EXPECT_FALSE(os.get_version().is_empty());
	EXPECT_FALSE(os.get_distribution_name().is_empty());
	EXPECT_EQ(os.get_process_id(), (int)getpid());
}

TEST_F(OSLinuxTest, TicksAreMonotonicAndDelaySleeps) {
	const uint64_t before = os.get_ticks_usec();
	os.delay_usec(20000);
	const uint64_t after = os.get_ticks_usec();
	EXPECT_GE(after - before, 20000u);
	EXPECT_EQ(os.get_ticks_msec(), os.get_ticks_usec() / 1000);
}

TEST_F(OSLinuxTest, SystemClockAgreesWithTheCalendar) {
	Time time;
	// Read the two clocks until no second boundary falls between them.
	for (int attempt = 0; attempt < 5; attempt++) {
		const int64_t unix_before = (int64_t)os.system_unix_time();
		const String from_system = time.get_datetime_string_from_system(true);
		const int64_t unix_after = (int64_t)os.system_unix_time();
		if (unix_before == unix_after) {
			EXPECT_EQ(from_system, time.get_datetime_string_from_unix_time(unix_before));
			return;
		}
	}
	FAIL() << "The clock kept crossing second boundaries.";
}

TEST_F(OSLinuxTest, LocalTimeFollowsTheTimeZone) {
	EnvGuard env;
	env.set("TZ", "UTC+3"); // POSIX sign: three hours behind UTC.
	tzset();
	const OS::TimeZoneInfo zone = os.system_time_zone();
	EXPECT_EQ(zone.bias, -180);
	EXPECT_EQ(zone.name, "UTC");

	const OS::DateTime utc = os.system_datetime(true);
	const OS::DateTime local = os.system_datetime(false);
	EXPECT_EQ((utc.hour - local.hour + 24) % 24, 3);
	EXPECT_FALSE(local.dst);
	env.set("TZ", nullptr);
	tzset();
}

TEST_F(OSLinuxTest, Environment) {
	EnvGuard env;
	env.set("ZALVO_TEST_VAR", nullptr);
	EXPECT_FALSE(os.has_environment("ZALVO_TEST_VAR"));
	EXPECT_EQ(os.get_environment("ZALVO_TEST_VAR"), "");

	os.set_environment("ZALVO_TEST_VAR", String::utf8("v\xc3\xa4lue"));
	EXPECT_TRUE(os.has_environment("ZALVO_TEST_VAR"));
	EXPECT_EQ(os.get_environment("ZALVO_TEST_VAR"), String::utf8("v\xc3\xa4lue"));

	os.unset_environment("ZALVO_TEST_VAR");
	EXPECT_FALSE(os.has_environment("ZALVO_TEST_VAR"));
}

TEST_F(OSLinuxTest, BadEnvironmentNamesAreRefused) {
	ErrorCapture capture;
	// No variable bears such a name, so the queries answer without a report.
	EXPECT_FALSE(os.has_environment(""));
	EXPECT_EQ(os.get_environment("A=B"), "");
	EXPECT_TRUE(capture.empty());

	os.set_environment("A=B", "x");
	os.unset_environment("");
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.errors[0].message, "Invalid environment variable name 'A=B', cannot be empty or include '='.");
	EXPECT_EQ(capture.last().message, "Invalid environment variable name '', cannot be empty or include '='.");
	EXPECT_EQ(getenv("A"), nullptr);

	// An empty value is a variable all the same.
	EnvGuard env;
	env.set("ZALVO_TEST_EMPTY", nullptr);
	os.set_environment("ZALVO_TEST_EMPTY", "");
	EXPECT_TRUE(os.has_environment("ZALVO_TEST_EMPTY"));
}

TEST_F(OSLinuxTest, ExecutablePathIsThisProgram) {
	EXPECT_TRUE(os.get_executable_path().ends_with("/test_platform"));
}

TEST_F(OSLinuxTest, UserDataDirFollowsXdg) {
	EnvGuard env;
	struct Case {
		const char *xdg;
		const char *home;
		const char *expected;
	};
	const Case cases[] = {
		{ "/data/xdg", "/home/u", "/data/xdg/zalvo/app_userdata/Game" },
		{ nullptr, "/home/u", "/home/u/.local/share/zalvo/app_userdata/Game" },
		{ "relative/ignored", "/home/u", "/home/u/.local/share/zalvo/app_userdata/Game" },
		{ "", "/home/u", "/home/u/.local/share/zalvo/app_userdata/Game" },
		{ nullptr, nullptr, "./zalvo/app_userdata/Game" },
	};
	for (const Case &c : cases) {
		env.set("XDG_DATA_HOME", c.xdg);
		env.set("HOME", c.home);
		EXPECT_EQ(os.get_user_data_dir("zalvo/app_userdata/Game"), c.expected) << (c.xdg ? c.xdg : "(unset)");
	}

	env.set("XDG_CONFIG_HOME", nullptr);
	env.set("XDG_CACHE_HOME", "/c");
	env.set("HOME", "/home/u");
	env.set("TMPDIR", nullptr);
	EXPECT_EQ(os.get_config_dir(), "/home/u/.config");
	EXPECT_EQ(os.get_cache_dir(), "/c");
	EXPECT_EQ(os.get_temp_dir(), "/tmp");
}

TEST_F(OSLinuxTest, LocaleFromTheEnvironment) {
	EnvGuard env;
	env.set("LC_ALL", nullptr);
	env.set("LC_MESSAGES", nullptr);
	struct Case {
		const char *lang;
		const char *expected;
	};
	const Case cases[] = {
		{ "de_DE.UTF-8", "de_DE" },
		{ "sr_RS@latin", "sr_RS" },
		{ "pt_BR.UTF-8@x", "pt_BR" },
		{ "fr", "fr" },
		{ "C", "en" },
		{ "C.UTF-8", "en" },
		{ "POSIX", "en" },
		{ "", "en" },
		{ nullptr, "en" },
		{ ".UTF-8", "en" },
	};
	for (const Case &c : cases) {
		env.set("LANG", c.lang);
		EXPECT_EQ(os.get_locale(), c.expected) << (c.lang ? c.lang : "(unset)");
	}
	env.set("LC_ALL", "ja_JP.UTF-8");
	EXPECT_EQ(os.get_locale(), "ja_JP");
	EXPECT_EQ(os.get_locale_language(), "ja");
}

TEST_F(OSLinuxTest, ExecuteCapturesOutputAndExitCode) {
	String out;
	int code = -1;
	ASSERT_EQ(os.execute("sh", args_of({ "-c", "printf 'h\\303\\251\\n'; echo err >&2; exit 3" }), &out, &code), OK);
	EXPECT_EQ(out, String::utf8("h\xc3\xa9\n"));
	EXPECT_EQ(code, 3);

	out = "kept:";
	ASSERT_EQ(os.execute("sh", args_of({ "-c", "echo a; echo b >&2" }), &out, &code, true), OK);
	EXPECT_TRUE(out.begins_with("kept:"));
	EXPECT_TRUE(out.contains("a\n"));
	EXPECT_TRUE(out.contains("b\n"));
	EXPECT_EQ(code, 0);
}

TEST_F(OSLinuxTest, ExecuteOfAMissingProgramFails) {
	ErrorCapture capture;
	String out;
	EXPECT_EQ(os.execute("/nonexistent/zalvo-no-such-program", Vector<String>(), &out), ERR_CANT_FORK);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(os.create_process("/nonexistent/zalvo-no-such-program", Vector<String>()), ERR_CANT_FORK);
}

TEST_F(OSLinuxTest, ChildProcesses) {
	int pid = 0;
	ASSERT_EQ(os.create_process("sh", args_of({ "-c", "exit 5" }), &pid), OK);
	ASSERT_GT(pid, 0);
	for (int i = 0; i < 500 && os.is_process_running(pid); i++) {
		os.delay_usec(2000);
	}
	EXPECT_FALSE(os.is_process_running(pid));
	EXPECT_EQ(os.get_process_exit_code(pid), 5);

	ASSERT_EQ(os.create_process("sleep", args_of({ "30" }), &pid), OK);
	EXPECT_TRUE(os.is_process_running(pid));
	EXPECT_EQ(os.get_process_exit_code(pid), -1); // Still running.
	EXPECT_EQ(os.kill(pid), OK);
	EXPECT_FALSE(os.is_process_running(pid));
}

TEST_F(OSLinuxTest, Entropy) {
	uint8_t a[64] = {};
	uint8_t b[64] = {};
	EXPECT_EQ(os.get_entropy(a, sizeof(a)), OK);
	EXPECT_EQ(os.get_entropy(b, sizeof(b)), OK);
	EXPECT_NE(memcmp(a, b, sizeof(a)), 0);
	EXPECT_EQ(os.get_entropy(nullptr, 0), OK);

	ErrorCapture capture;
	EXPECT_EQ(os.get_entropy(a, -1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(os.get_entropy(nullptr, 4), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.count(), 2u);
}

TEST_F(OSLinuxTest, DynamicLibraries) {
	os.initialize();
	void *lib = nullptr;
	ASSERT_EQ(os.open_dynamic_library(LIBM_PATH, lib), OK);
	void *symbol = nullptr;
	EXPECT_EQ(os.get_dynamic_library_symbol_handle(lib, "cos", symbol), OK);
	EXPECT_NE(symbol, nullptr);

	{
		ErrorCapture capture;
		EXPECT_EQ(os.get_dynamic_library_symbol_handle(lib, "zalvo_no_such_symbol", symbol, true), ERR_CANT_RESOLVE);
		EXPECT_TRUE(capture.empty()); // Optional symbols are not an error.
		EXPECT_EQ(os.get_dynamic_library_symbol_handle(lib, "zalvo_no_such_symbol", symbol), ERR_CANT_RESOLVE);
		EXPECT_EQ(capture.count(), 1u);
	}
	EXPECT_EQ(os.close_dynamic_library(lib), OK);

	ErrorCapture capture;
	EXPECT_EQ(os.open_dynamic_library("/nonexistent/libzalvo.so", lib), ERR_FILE_NOT_FOUND);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"!FileAccess::exists(path)\" is true. Returning: ERR_FILE_NOT_FOUND");
}

TEST_F(OSLinuxTest, ThreadNamesAfterInitialize) {
	EXPECT_EQ(Thread::set_name("before"), ERR_UNAVAILABLE);
	os.initialize();

	struct Probe {
		Error result = FAILED;
		char name[32] = {};
	} probe;
	Thread thread;
	thread.start([](void *p_probe) {
		Probe *p = (Probe *)p_probe;
		p->result = Thread::set_name("a-rather-long-worker-name");
		pthread_getname_np(pthread_self(), p->name, sizeof(p->name));
	},
			&probe);
	thread.wait_to_finish();
	EXPECT_EQ(probe.result, OK);
	EXPECT_STREQ(probe.name, "a-rather-long-w"); // The kernel keeps 15 bytes.
}

TEST_F(OSLinuxTest, StandardStreamsGoThroughTheLoggers) {
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	os.print("out %d\n", 1);
	os.printerr("err %d\n", 2);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "err 2\n");
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "out 1\n");
}

TEST_F(OSLinuxTest, ExecuteWithPipeConnectsTheChildsStreams) {
	const Dictionary pipes = os.execute_with_pipe("/bin/sh", args_of({ "-c", "read line; echo \"got $line\"; echo oops >&2" }));
	ASSERT_EQ(pipes.size(), 3);
	Ref<FileAccess> stdio = pipes["stdio"];
	Ref<FileAccess> err = pipes["stderr"];
	const int pid = pipes["pid"];
	ASSERT_TRUE(stdio.is_valid());
	ASSERT_TRUE(err.is_valid());
	ASSERT_GT(pid, 0);

	ASSERT_TRUE(stdio->store_string("hello\n"));
	EXPECT_EQ(stdio->get_line(), "got hello");
	EXPECT_EQ(err->get_line(), "oops");

	int exit_code = -2;
	for (int i = 0; i < 500 && os.is_process_running(pid); i++) {
		os.delay_usec(10000);
	}
	exit_code = os.get_process_exit_code(pid);
	EXPECT_EQ(exit_code, 0);
}

TEST_F(OSLinuxTest, ExecuteWithPipeOfAMissingProgramIsEmptyAndReported) {
	ErrorCapture capture;
	const Dictionary pipes = os.execute_with_pipe("/nonexistent/zalvo-program", args_of({ "a", "b" }));
	EXPECT_TRUE(pipes.is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.errors[0].message, "Could not create child process: /nonexistent/zalvo-program a b");
}

TEST_F(OSLinuxTest, MemoryInfoReportsTheHostsFigures) {
	const Dictionary info = os.get_memory_info();
	ASSERT_EQ(info.size(), 4);
	const int64_t physical = info["physical"];
	const int64_t available = info["available"];
	const int64_t stack = info["stack"];
	EXPECT_GT(physical, 0);
	EXPECT_GT(available, 0);
	EXPECT_LE(available, physical);
	EXPECT_GT(stack, 0);
}

TEST_F(OSLinuxTest, EnsureUserDataDirCreatesTheProjectsDirectory) {
	os.initialize();
	const std::filesystem::path root = std::filesystem::temp_directory_path() / ("zalvo_os_userdir_" + std::to_string(getpid()));
	std::filesystem::remove_all(root);
	EnvGuard env;
	env.set("XDG_DATA_HOME", root.string().c_str());
	ProjectSettings *ps = memnew(ProjectSettings);
	ps->set_setting("application/config/name", "My:Game");
	const std::filesystem::path expected = root / "zalvo" / "app_userdata" / "My-Game";
	EXPECT_EQ(os.get_user_data_dir(), String::utf8(expected.string().c_str()));

	{
		ErrorCapture capture;
		os.ensure_user_data_dir();
		os.ensure_user_data_dir(); // Already there: nothing to do.
		EXPECT_EQ(capture.count(), 0u);
	}
	EXPECT_TRUE(std::filesystem::is_directory(expected));

	os.write_recovery_lock();
	EXPECT_TRUE(std::filesystem::exists(expected / ".recovery_mode_lock"));
	os.delete_recovery_lock();
	EXPECT_FALSE(std::filesystem::exists(expected / ".recovery_mode_lock"));

	memdelete(ps);
	std::filesystem::remove_all(root);
}

TEST_F(OSLinuxTest, EnsureUserDataDirReportsAnUncreatableDirectory) {
	os.initialize();
	const std::filesystem::path root = std::filesystem::temp_directory_path() / ("zalvo_os_userfile_" + std::to_string(getpid()));
	std::filesystem::remove_all(root);
	{
		std::ofstream blocker(root); // A file where the data directory's parent must go.
	}
	EnvGuard env;
	env.set("XDG_DATA_HOME", root.string().c_str());
	const String dir = os.get_user_data_dir();
	{
		ErrorCapture capture;
		os.ensure_user_data_dir();
		// The directory accessor reports its own failure first.
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.errors[1].error, "Condition \"err != OK\" is true.");
		EXPECT_EQ(capture.errors[1].message, "Error attempting to create data dir: " + std::string(dir.utf8().get_data()) + ".");
	}
	std::filesystem::remove_all(root);
}

namespace {

class TrackedMainLoop : public MainLoop {
public:
	bool *destroyed = nullptr;
	~TrackedMainLoop() override {
		*destroyed = true;
	}
};

} // namespace

TEST_F(OSLinuxTest, DestroyMainLoopFreesTheAttachedLoop) {
	bool destroyed = false;
	TrackedMainLoop *loop = memnew(TrackedMainLoop);
	loop->destroyed = &destroyed;
	os.attach_main_loop(loop);
	EXPECT_EQ(os.get_main_loop(), loop);
	os.destroy_main_loop();
	EXPECT_TRUE(destroyed);
	EXPECT_EQ(os.get_main_loop(), nullptr);
	os.destroy_main_loop(); // Nothing attached: nothing to do.
}

TEST_F(OSLinuxTest, SystemRootCertificatesArePemText) {
	// Only where the host keeps a bundle; a bare container may have none.
	if (access("/etc/ssl/certs/ca-certificates.crt", R_OK) != 0) {
		GTEST_SKIP() << "no system certificate bundle";
	}
	const String roots = os.get_system_ca_certificates();
	EXPECT_TRUE(roots.contains("-----BEGIN CERTIFICATE-----"));
	EXPECT_GT(roots.count("-----END CERTIFICATE-----"), 50);
}
