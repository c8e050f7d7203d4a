#include "core/config/project_settings.h"
#include "core/os/midi_driver.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "test_error_capture.h"
#include "test_os_double.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class OSTest : public testing::Test {
protected:
	TestOS *os = nullptr;

	void SetUp() override { os = new TestOS; }
	void TearDown() override { delete os; }
};

} // namespace

TEST(OSSingleton, ExistsOnlyWhileAnInstanceLives) {
	EXPECT_EQ(OS::get_singleton(), nullptr);
	{
		TestOS os;
		EXPECT_EQ(OS::get_singleton(), &os);
	}
	EXPECT_EQ(OS::get_singleton(), nullptr);
}

TEST_F(OSTest, HasFeature) {
	struct Case {
		const char *feature;
		bool expected;
	};
	const Case cases[] = {
		{ "testos", true }, // The platform identifier: the name in lower case.
		{ "TestOS", false }, // Exact, case-sensitive comparisons.
		{ "movie", false },
		{ "template", true },
		{ "template_release", true },
		{ "release", true },
		{ "single", true },
		{ "64", true },
		{ "x86_64", true },
		{ "x86", true },
		{ "X86", false },
		{ "threads", true },
		{ "nothreads", false },
		{ "pc", true }, // From the platform.
		{ "mobile", false },
		{ "", false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(os->has_feature(c.feature), c.expected) << c.feature;
	}

	os->set_writing_movie(true);
	EXPECT_TRUE(os->has_feature("movie"));

	os->set_server_feature_test([](const String &p_feature) { return p_feature == "rendering" || p_feature == "nothreads"; });
	EXPECT_TRUE(os->has_feature("rendering"));
	EXPECT_FALSE(os->has_feature("nothreads")); // Answered before any other source is asked.
}

TEST_F(OSTest, SafeDirName) {
	struct Case {
		const char *name;
		bool allow_paths;
		const char *expected;
	};
	const Case cases[] = {
		{ " My:Game? ", false, "My-Game-" },
		{ "Game.", false, "Game" },
		{ "Game...", false, "Game" },
		{ "...", false, "" },
		{ ".", false, "dot" },
		{ "..", false, "twodots" },
		{ " .. ", false, "twodots" },
		{ "a/b\\c", false, "a-b-c" },
		{ "*?\"<>|:", false, "-------" },
		{ "a\\b//c/../d", true, "a/b/c/-/d" },
		{ "a///b", true, "a//b" }, // One left-to-right pass.
		{ "\t dir/sub \n", true, "dir/sub" },
		{ "..", true, "-" },
		{ "", false, "" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(os->safe_dir_name(c.name, c.allow_paths), c.expected) << c.name;
	}
}

TEST_F(OSTest, UserDataDirNaming) {
	struct Case {
		const char *app_name;
		bool use_custom;
		const char *custom;
		const char *expected;
	};
	const Case cases[] = {
		{ "", false, "", "zalvo/app_userdata/[unnamed project]" },
		{ " :? ", false, "", "zalvo/app_userdata/--" },
		{ "My:Game", false, "ignored", "zalvo/app_userdata/My-Game" },
		{ "My Game", true, "studio\\my game", "studio/my game" },
		{ "My Game", true, "  ", "My Game" }, // A custom name that reduces to nothing falls back.
		{ "My Game", true, "...", "-" }, // ".." is replaced, then the trailing dot dropped.
		{ "", true, "custom", "zalvo/app_userdata/[unnamed project]" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(os->_user_data_dir_from_settings(c.app_name, c.use_custom, c.custom), c.expected) << c.app_name;
	}
}

TEST_F(OSTest, LocaleLanguage) {
	struct Case {
		const char *locale;
		const char *expected;
	};
	const Case cases[] = {
		{ "en_US", "en" },
		{ "en", "en" },
		{ "fil_PH", "fil" },
		{ "", "" },
	};
	for (const Case &c : cases) {
		os->locale = c.locale;
		EXPECT_EQ(os->get_locale_language(), c.expected) << c.locale;
	}
}

TEST_F(OSTest, NeutralDefaults) {
	EXPECT_EQ(os->get_model_name(), "GenericDevice");
	EXPECT_EQ(os->get_process_id(), -1);
	EXPECT_EQ(os->engine_dir_name(), "zalvo");
	EXPECT_EQ(os->platform_identifier(), "testos");
	EXPECT_EQ(os->get_data_dir(), ".");
	EXPECT_EQ(os->get_temp_dir(), ".");
	EXPECT_EQ(os->get_stdout_type(), OS::STD_HANDLE_UNKNOWN);
	EXPECT_EQ(os->close_dynamic_library(nullptr), ERR_UNAVAILABLE);
	EXPECT_EQ(os->move_to_trash("x"), FAILED);
	EXPECT_EQ(os->change_working_dir("x"), ERR_CANT_OPEN);
	EXPECT_EQ(os->get_low_processor_usage_mode_sleep_usec(), 10000);
	EXPECT_GE(os->get_processor_count(), 1);
	EXPECT_EQ(os->default_worker_thread_count(), os->get_processor_count());
	EXPECT_EQ(os->get_version_alias(), "1");
	EXPECT_TRUE(os->stdout_enabled());
	EXPECT_TRUE(os->stderr_enabled());
	EXPECT_FALSE(os->is_platform_flag_raised());
	os->raise_platform_flag();
	EXPECT_TRUE(os->is_platform_flag_raised());
}

TEST_F(OSTest, CommandLineExitCodeAndRestart) {
	Vector<String> args;
	args.push_back("--verbose");
	Vector<String> user_args;
	user_args.push_back("level2");
	os->store_command_line("/opt/j\xc3\xa9u/zalvo", args, user_args);
	EXPECT_EQ(os->get_executable_path(), String::utf8("/opt/j\xc3\xa9u/zalvo"));
	EXPECT_EQ(os->get_cmdline_args(), args);
	EXPECT_EQ(os->get_cmdline_user_args(), user_args);

	os->store_exit_code(3);
	EXPECT_EQ(os->read_exit_code(), 3);

	EXPECT_FALSE(os->is_restart_on_exit_set());
	os->set_restart_on_exit(true, args);
	EXPECT_TRUE(os->is_restart_on_exit_set());
	EXPECT_EQ(os->get_restart_on_exit_arguments(), args);
}

TEST_F(OSTest, TicksInMilliseconds) {
	os->now_usec = 12999;
	EXPECT_EQ(os->get_ticks_msec(), 12u);
}

TEST_F(OSTest, FrameDelay) {
	struct Case {
		bool low_processor;
		bool can_draw;
		uint64_t fixed_msec;
		int max_fps;
		uint64_t expected;
	};
	const Case cases[] = {
		{ false, true, 0, 0, 0 },
		{ false, true, 5, 0, 5000 },
		{ true, true, 0, 0, 10000 },
		{ false, false, 0, 0, 10000 }, // A frame that cannot be drawn sleeps as in low-processor mode.
		{ false, true, 0, 60, 16666 },
		{ true, true, 0, 60, 16666 },
		{ true, true, 0, 1000, 10000 }, // The larger of the two dynamic delays.
		{ false, true, 2, 50, 22000 },
	};
	for (const Case &c : cases) {
		os->set_low_processor_usage_mode(c.low_processor);
		EXPECT_EQ(os->_frame_delay_usec(c.can_draw, c.fixed_msec, c.max_fps), c.expected)
				<< c.low_processor << c.can_draw << " " << c.fixed_msec << " " << c.max_fps;
	}
}

TEST_F(OSTest, PaceFrameWithoutDelaysReturnsAtOnce) {
	os->_pace_frame(true, 0, 0);
	EXPECT_EQ(os->delay_calls, 0);
}

TEST_F(OSTest, PaceFrameKeepsAFixedRate) {
	os->now_usec = 1000000;
	// The first frames bring the target up to the present.
	for (int frame = 0; frame < 3; frame++) {
		os->_pace_frame(true, 0, 100);
		os->now_usec += 3000; // Work done in the frame.
	}
	os->_pace_frame(true, 0, 100);
	const uint64_t start = os->now_usec;

	for (int frame = 0; frame < 10; frame++) {
		os->now_usec += 3000;
		os->_pace_frame(true, 0, 100);
	}
	// Ten frames of 10 ms each, whatever the work inside them took.
	EXPECT_EQ(os->now_usec - start, 100000u);

	// After a long stall the target is pulled back to within one period of the
	// present, so pacing resumes after a frame or two instead of letting a
	// burst of frames through unpaced.
	os->now_usec += 500000;
	os->slept_usec = 0;
	for (int frame = 0; frame < 3; frame++) {
		os->_pace_frame(true, 0, 100);
	}
	EXPECT_EQ(os->slept_usec, 10000u);
}

TEST_F(OSTest, PaceFrameAppliesTheFixedDelayFirst) {
	os->_pace_frame(true, 7, 0);
	EXPECT_EQ(os->slept_usec, 7000u);
	EXPECT_EQ(os->delay_calls, 1);
}

TEST_F(OSTest, PrintsGoThroughTheLoggerWhileTheSwitchesAreOn) {
	CaptureLogger *logger = os->capture();
	os->print("a%d", 1);
	os->print_rich("b");
	os->printerr("c%s", "!");
	EXPECT_EQ(logger->out, "a1b");
	EXPECT_EQ(logger->err, "c!");

	os->enable_stdout(false);
	os->enable_stderr(false);
	os->print("x");
	os->print_rich("x");
	os->printerr("x");
	os->print_error("f", "file.cpp", 1, "code", "", false, ERR_HANDLER_ERROR);
	EXPECT_EQ(logger->out, "a1b");
	EXPECT_EQ(logger->err, "c!");
}

TEST_F(OSTest, ErrorReportsReachTheLoggerWithTheirLocation) {
	CaptureLogger *logger = os->capture();
	ErrorCapture capture; // Keeps the handlers' side visible too.
	_report_error("do_thing", "core/thing.cpp", 12, "Condition \"x\" is true.", "", false, ERR_HANDLER_WARNING);
	EXPECT_EQ(logger->err, "WARNING: Condition \"x\" is true.\n   at: do_thing (core/thing.cpp:12)\n");
	EXPECT_EQ(capture.count(), 1u);

	logger->err.clear();
	_report_error("do_thing", "core/thing.cpp", 13, "Condition \"x\" is true.", "Explained.", false, ERR_HANDLER_SHADER);
	EXPECT_EQ(logger->err, "SHADER ERROR: Explained.\n   at: do_thing (core/thing.cpp:13)\n");
}

TEST_F(OSTest, AddAndReplaceLogger) {
	CaptureLogger *first = os->capture();
	CaptureLogger *second = memnew(CaptureLogger);
	os->add_logger(second);
	os->print("both");
	EXPECT_EQ(first->out, "both");
	EXPECT_EQ(second->out, "both");

	// Replacing destroys the previous composite with everything it holds.
	CaptureLogger *third = os->capture();
	os->print("only");
	EXPECT_EQ(third->out, "only");

	os->replace_logger(nullptr);
	os->print("nowhere"); // No logger: nothing to write to, and no crash.
	CaptureLogger *fourth = memnew(CaptureLogger);
	os->add_logger(fourth); // Creates a new composite around it.
	os->print("back");
	EXPECT_EQ(fourth->out, "back");
}

TEST_F(OSTest, MidiWithoutDriverIsReported) {
	ErrorCapture capture;
	EXPECT_EQ(os->get_connected_midi_inputs().size(), 0);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: list");
	EXPECT_EQ(capture.last().message, "MIDI input isn't supported on TestOS.");
	EXPECT_EQ(capture.last().function, "get_connected_midi_inputs");

	os->open_midi_inputs();
	os->close_midi_inputs();
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.errors[1].error, "MIDI input isn't supported on TestOS.");
	EXPECT_EQ(capture.errors[1].function, "open_midi_inputs");
	EXPECT_EQ(capture.errors[2].function, "close_midi_inputs");
	EXPECT_EQ(capture.errors[2].type, ERR_HANDLER_ERROR);
}

namespace {

class FakeMIDIDriver : public MIDIDriver {
public:
	int opened = 0;
	int closed = 0;

	FakeMIDIDriver() { connected_inputs.push_back("Keys"); }
	Error open() override {
		opened++;
		return OK;
	}
	void close() override { closed++; }
};

} // namespace

TEST_F(OSTest, MidiGoesToTheDriverWhenOneExists) {
	FakeMIDIDriver driver;
	ErrorCapture capture;
	const Vector<String> inputs = os->get_connected_midi_inputs();
	ASSERT_EQ(inputs.size(), 1);
	EXPECT_EQ(inputs[0], "Keys");
	os->open_midi_inputs();
	os->close_midi_inputs();
	EXPECT_EQ(driver.opened, 1);
	EXPECT_EQ(driver.closed, 1);
	EXPECT_TRUE(capture.empty());
}

TEST_F(OSTest, FitBootImage) {
	struct Case {
		Size2 window;
		Size2 image;
		Rect2 expected;
	};
	const Case cases[] = {
		{ Size2(1920, 1080), Size2(640, 480), Rect2(240, 0, 1440, 1080) }, // Landscape: full height, centred across.
		{ Size2(1080, 1920), Size2(640, 480), Rect2(0, 555, 1080, 810) }, // Portrait: full width, centred down.
		{ Size2(500, 500), Size2(100, 50), Rect2(0, 125, 500, 250) }, // Square windows take the width branch.
	};
	for (const Case &c : cases) {
		const Rect2 r = os->fit_boot_image(c.window, c.image);
		EXPECT_FLOAT_EQ(r.position.x, c.expected.position.x);
		EXPECT_FLOAT_EQ(r.position.y, c.expected.position.y);
		EXPECT_FLOAT_EQ(r.size.x, c.expected.size.x);
		EXPECT_FLOAT_EQ(r.size.y, c.expected.size.y);
	}
}

TEST_F(OSTest, AlertWritesTitleAndTextToStandardError) {
	testing::internal::CaptureStderr();
	os->alert("Something broke.", "Oops");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "Oops: Something broke.\n");
}

TEST_F(OSTest, ShellShowInFileManagerOpensTheFolder) {
	const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zalvo_os_test_dir";
	std::filesystem::create_directories(dir);
	const std::string file = (dir / "file.txt").string();
	std::ofstream(file) << "x";

	os->shell_show_in_file_manager(String::utf8(dir.string().c_str()));
	os->shell_show_in_file_manager(String::utf8(("file://" + file).c_str()));
	std::filesystem::remove_all(dir);

	ASSERT_EQ(os->opened.size(), 2u);
	EXPECT_EQ(os->opened[0], "file://" + dir.string());
	EXPECT_EQ(os->opened[1], "file://" + dir.string());
}

// The project's settings drive the user data directory and the custom feature tags.
class OSProjectTest : public OSTest {
protected:
	ProjectSettings *ps = nullptr;

	void SetUp() override {
		OSTest::SetUp();
		ps = memnew(ProjectSettings);
	}
	void TearDown() override {
		memdelete(ps);
		OSTest::TearDown();
	}
};

TEST_F(OSProjectTest, UserDataDirFromTheProjectSettings) {
	ps->set_setting("application/config/name", "My:Game");
	EXPECT_EQ(os->get_user_data_dir(), "zalvo/app_userdata/My-Game");

	ps->set_setting("application/config/use_custom_user_dir", true);
	ps->set_setting("application/config/custom_user_dir_name", "studio\\game");
	EXPECT_EQ(os->get_user_data_dir(), "studio/game");

	ps->set_setting("application/config/custom_user_dir_name", " ");
	EXPECT_EQ(os->get_user_data_dir(), "My-Game");

	ps->set_setting("application/config/name", "");
	EXPECT_EQ(os->get_user_data_dir(), "zalvo/app_userdata/[unnamed project]");
}

TEST_F(OSProjectTest, CustomFeatureTagsComeLastAndNeverOverrideNothreads) {
	ps->set_setting("_custom_features", "demo,nothreads");
	EXPECT_TRUE(os->has_feature("demo"));
	EXPECT_FALSE(os->has_feature("nothreads"));
	EXPECT_FALSE(os->has_feature("Demo"));
}

TEST_F(OSTest, WithoutProjectSettingsTheUserDataDirIsUnnamed) {
	ASSERT_EQ(ProjectSettings::get_singleton(), nullptr);
	EXPECT_EQ(os->get_user_data_dir(), "zalvo/app_userdata/[unnamed project]");
	EXPECT_EQ(os->project_resource_dir(), "");
}

TEST_F(OSTest, BaseMemoryInfoAndPipesAreUnknown) {
	const Dictionary info = os->get_memory_info();
	ASSERT_EQ(info.size(), 4);
	for (const char *key : { "physical", "free", "available", "stack" }) {
		EXPECT_EQ(info[key], Variant(-1)) << key;
	}
	EXPECT_TRUE(os->execute_with_pipe("/bin/true", Vector<String>()).is_empty());
}
