// Runs the engine executable and checks what it prints, writes and returns.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct RunResult {
	std::string output;
	int exit_code = -1;
};

RunResult run_engine(const std::string &p_args) {
	RunResult result;
	const std::string command = std::string(ZALVO_EXECUTABLE) + " " + p_args + " 2>&1";
	FILE *pipe = popen(command.c_str(), "r");
	if (!pipe) {
		return result;
	}
	char buffer[4096];
	size_t n;
	while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
		result.output.append(buffer, n);
	}
	const int status = pclose(pipe);
	result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return result;
}

const std::string sample = std::string("--path ") + ZALVO_SAMPLES_DIR + "/hello";

uint32_t read_u32(const std::vector<char> &p_data, size_t p_offset) {
	uint32_t value = 0;
	memcpy(&value, p_data.data() + p_offset, 4);
	return value;
}

uint16_t read_u16(const std::vector<char> &p_data, size_t p_offset) {
	uint16_t value = 0;
	memcpy(&value, p_data.data() + p_offset, 2);
	return value;
}

} // namespace

TEST(MainRun, OptionErrorsPrintTheirMessageAndExitWithOne) {
	struct Case {
		const char *args;
		const char *message;
	} cases[] = {
		{ "--path", "Missing relative or absolute path, aborting.\n" },
		{ "--path /nonexistent/zalvo", "Invalid project path specified: \"/nonexistent/zalvo\", aborting.\n" },
		{ "--resolution 1280X720", "Invalid resolution '1280X720', it should be e.g. '1280x720'.\n" },
		{ "--resolution 0x720", "Invalid resolution '0x720', width and height must be above 0.\n" },
		{ "--position 80", "Invalid position '80', it should be e.g. '80,128'.\n" },
		{ "--display-driver Headless", "Unknown display driver 'Headless', aborting.\nValid options are 'headless'.\n" },
		{ "--audio-driver dummy", "Unknown audio driver 'dummy', aborting.\nValid options are 'Dummy'.\n" },
		{ "--delta-smoothing maybe", "Delta-smoothing argument not recognized, aborting.\n" },
		{ "--accessibility sometimes", "Accessibility mode argument not recognized, aborting.\n" },
		{ "--render-thread fast", "Unknown render thread mode, aborting.\nValid options are 'unsafe', 'safe' and 'separate'.\n" },
		{ "--remote-debug localhost:6007", "Invalid debug host address, it should be of the form <protocol>://<host/IP>:<port>.\n" },
		{ "--wid 0", "<window_id> argument for --wid <window_id> must be different then 0.\n" },
		{ "--embedded", "--embedded is only supported on macOS, aborting.\n" },
		{ "--xr-mode maybe", "Unknown --xr-mode argument \"maybe\", aborting.\n" },
		{ "--quit-after", "Missing number of iterations, aborting.\n" },
		{ "--fixed-fps", "Missing fixed-fps argument, aborting.\n" },
		{ "--write-movie", "Missing write-movie argument, aborting.\n" },
		{ "--benchmark-file", "Missing <path> argument for --benchmark-file <path>.\n" },
		{ "--remote-fs 127.0.0.1:1", "Could not connect to remotefs: 127.0.0.1:1.\n" },
		// Rendering choices are checked once the project is loaded.
		{ "--headless --path " ZALVO_SAMPLES_DIR "/hello --rendering-method Forward_plus", "Unknown rendering method 'Forward_plus', aborting.\nValid options are 'forward_plus', 'mobile', 'gl_compatibility' and 'dummy'.\n" },
		{ "--headless --path " ZALVO_SAMPLES_DIR "/hello --rendering-driver opengl3", "Unknown rendering driver 'opengl3', aborting.\nValid options are 'dummy'.\n" },
		{ "--headless --path " ZALVO_SAMPLES_DIR "/hello --rendering-driver dummy --rendering-method mobile", "Invalid renderer/driver combination 'mobile' and 'dummy', aborting. mobile only supports the following drivers 'vulkan', .\n" },
	};
	for (const Case &c : cases) {
		const RunResult r = run_engine(c.args);
		EXPECT_EQ(r.exit_code, 1) << c.args;
		EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
	}
}

TEST(MainRun, HelpAndVersionStopWithZero) {
	RunResult r = run_engine("--version --bogus-after");
	EXPECT_EQ(r.exit_code, 0);
	EXPECT_EQ(r.output, "4.5.1.stable.custom_build\n");

	// Everything after the help option is left unexamined, even a malformed value.
	r = run_engine("-h --resolution bad");
	EXPECT_EQ(r.exit_code, 0);
	EXPECT_NE(r.output.find("Usage:"), std::string::npos);
	EXPECT_EQ(r.output.find("Invalid resolution"), std::string::npos);
	EXPECT_NE(r.output.find("\"headless\" (\"dummy\")"), std::string::npos);

	r = run_engine("--no-header --help");
	EXPECT_EQ(r.output.find("Zalvo Engine\033[0m v"), std::string::npos);

	r = run_engine("--test");
	EXPECT_EQ(r.exit_code, 1);
	EXPECT_NE(r.output.find("compiled without support for unit tests"), std::string::npos);
}

TEST(MainRun, ProjectErrorsAreReportedNotCrashed) {
	const std::filesystem::path empty = std::filesystem::temp_directory_path() / "zalvo_test_empty_project";
	std::filesystem::create_directories(empty);
	RunResult r = run_engine("--headless --path " + empty.string());
	EXPECT_EQ(r.exit_code, 1);
	EXPECT_NE(r.output.find("Error: Couldn't load project data at path \".\". Is the .pck file missing?"), std::string::npos) << r.output;

	r = run_engine("--headless " + sample + " --main-pack /nonexistent/game.pck");
	EXPECT_EQ(r.exit_code, 1);
	EXPECT_NE(r.output.find("Cannot open resource pack '/nonexistent/game.pck'."), std::string::npos) << r.output;

	// A project without a main scene only runs with a main argument.
	{
		std::ofstream project(empty / "project.zalvo");
		project << "config_version=5\n";
	}
	r = run_engine("--headless --path " + empty.string());
	EXPECT_EQ(r.exit_code, 1);
	EXPECT_NE(r.output.find("Error: Can't run project: no main scene defined in the project.\n"), std::string::npos) << r.output;
	r = run_engine("--headless --path " + empty.string() + " --main-loop MainLoop --quit");
	EXPECT_EQ(r.exit_code, 0) << r.output;

	r = run_engine("--headless " + sample + " --main-loop NoSuchLoop");
	EXPECT_EQ(r.exit_code, 1);
	EXPECT_NE(r.output.find("Error: MainLoop type doesn't exist: NoSuchLoop"), std::string::npos) << r.output;

	r = run_engine("--headless " + sample + " --scene");
	EXPECT_EQ(r.exit_code, 1);
	EXPECT_NE(r.output.find("Missing scene path, aborting."), std::string::npos) << r.output;
	std::filesystem::remove_all(empty);
}

TEST(MainRun, MainSceneAndAutoloadsAreInstantiatedIntoTheTree) {
	const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zalvo_test_main_scene";
	std::filesystem::remove_all(dir);
	std::filesystem::create_directories(dir);
	std::ofstream(dir / "project.zalvo") << "config_version=5\n\n[application]\n\nrun/main_scene=\"res://main.tscn\"\n\n[autoload]\n\nAuto=\"*res://auto.tscn\"\n";
	// Nodes of an unknown class announce their stand-ins, which shows both scenes were built.
	std::ofstream(dir / "main.tscn") << "[zv_scene format=3]\n\n[node name=\"Main\" type=\"Node\"]\n\n[node name=\"Odd\" type=\"NoSuchMainNode\" parent=\".\"]\n";
	std::ofstream(dir / "auto.tscn") << "[zv_scene format=3]\n\n[node name=\"Auto\" type=\"Node\"]\n\n[node name=\"Odd\" type=\"NoSuchAutoNode\" parent=\".\"]\n";
	RunResult r = run_engine("--headless --path " + dir.string() + " --quit-after 3");
	EXPECT_EQ(r.exit_code, 0) << r.output;
	EXPECT_NE(r.output.find("Node Odd of type NoSuchMainNode cannot be created."), std::string::npos) << r.output;
	EXPECT_NE(r.output.find("Node Odd of type NoSuchAutoNode cannot be created."), std::string::npos) << r.output;

	std::ofstream(dir / "main.tscn") << "[zv_scene format=3]\n\n[node name=\"Main\" type=\"Node\"\n";
	r = run_engine("--headless --path " + dir.string() + " --quit-after 3");
	EXPECT_EQ(r.exit_code, 1);
	EXPECT_NE(r.output.find("Failed loading scene: res://main.tscn."), std::string::npos) << r.output;
	std::filesystem::remove_all(dir);
}

TEST(MainRun, SampleRunsFramesAndQuits) {
	const RunResult r = run_engine("--headless " + sample + " --quit-after 5 --fixed-fps 30 --time-scale 2");
	EXPECT_EQ(r.exit_code, 0) << r.output;
	EXPECT_EQ(r.output.rfind("Zalvo Engine v4.5.1.stable.custom_build", 0), 0u) << r.output;
	EXPECT_NE(r.output.find("Requested V-Sync mode: Enabled"), std::string::npos);

	// User arguments after the separator are not options.
	const RunResult user = run_engine("--headless " + sample + " --quit -- --resolution bad");
	EXPECT_EQ(user.exit_code, 0) << user.output;
}

TEST(MainRun, WriteMovieWritesPngFramesAndAWavTrack) {
	const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zalvo_test_movie";
	std::filesystem::remove_all(dir);
	std::filesystem::create_directories(dir);
	// A stale frame of an earlier, longer recording must go.
	std::ofstream(dir / "clip00000007.png") << "old";
	std::ofstream(dir / "clip00000000.png") << "old";

	const RunResult r = run_engine("--headless " + sample + " --quit-after 3 --write-movie " + (dir / "clip.png").string());
	EXPECT_EQ(r.exit_code, 0) << r.output;
	EXPECT_NE(r.output.find("Movie Maker mode enabled, recording movie at 60 FPS..."), std::string::npos);
	EXPECT_NE(r.output.find("Done recording movie at path: " + (dir / "clip.png").string()), std::string::npos);

	for (int i = 0; i < 3; i++) {
		char name[32];
		snprintf(name, sizeof(name), "clip%08d.png", i);
		std::ifstream png(dir / name, std::ios::binary);
		ASSERT_TRUE(png.good()) << name;
		char signature[8] = {};
		png.read(signature, 8);
		EXPECT_EQ(memcmp(signature, "\x89PNG\r\n\x1a\n", 8), 0);
	}
	EXPECT_FALSE(std::filesystem::exists(dir / "clip00000003.png"));
	// Beyond the gap in the old numbering nothing is removed.
	EXPECT_TRUE(std::filesystem::exists(dir / "clip00000007.png"));

	std::ifstream wav_file(dir / "clip.wav", std::ios::binary);
	std::vector<char> wav((std::istreambuf_iterator<char>(wav_file)), std::istreambuf_iterator<char>());
	ASSERT_GE(wav.size(), 44u);
	EXPECT_EQ(std::string(wav.data(), 4), "RIFF");
	EXPECT_EQ(std::string(wav.data() + 8, 8), "WAVEfmt ");
	EXPECT_EQ(read_u16(wav, 20), 1); // PCM.
	EXPECT_EQ(read_u16(wav, 22), 2); // Stereo.
	EXPECT_EQ(read_u32(wav, 24), 48000u);
	EXPECT_EQ(read_u32(wav, 28), 384000u);
	EXPECT_EQ(read_u16(wav, 32), 8);
	EXPECT_EQ(read_u16(wav, 34), 32);
	EXPECT_EQ(std::string(wav.data() + 36, 4), "data");
	// 800 stereo frames of 32-bit samples per video frame at 48000 Hz and 60 FPS.
	EXPECT_EQ(read_u32(wav, 40), 3u * 6400u);
	EXPECT_EQ(read_u32(wav, 4), 36u + 3u * 6400u);
	EXPECT_EQ(wav.size(), 44u + 3u * 6400u);

	// An extension no writer handles turns recording off and the game still runs.
	const RunResult unsupported = run_engine("--headless " + sample + " --quit --write-movie " + (dir / "clip.mkv").string());
	EXPECT_EQ(unsupported.exit_code, 0);
	EXPECT_NE(unsupported.output.find("Can't find movie writer for file type, aborting: "), std::string::npos);
	std::filesystem::remove_all(dir);
}

TEST(MainRun, BadBootSplashFallsBackToTheDefault) {
	const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zalvo_test_splash";
	std::filesystem::create_directories(dir);
	struct Case {
		const char *image;
		const char *expected;
	} cases[] = {
		{ "res://missing.jpg", "Non-existing or invalid boot splash at 'res://missing.jpg'. The only supported format is PNG. Loading default splash." },
		{ "res://missing.png", "Non-existing or invalid boot splash at 'res://missing.png'.  Loading default splash." },
	};
	for (const Case &c : cases) {
		{
			std::ofstream project(dir / "project.zalvo");
			project << "config_version=5\n[application]\nrun/main_loop_type=\"MainLoop\"\nrun/main_scene=\"res://main.tscn\"\nboot_splash/image=\"" << c.image << "\"\n";
		}
		const RunResult r = run_engine("--headless --quit --path " + dir.string());
		EXPECT_EQ(r.exit_code, 0) << r.output;
		EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
	}
	// An identifier that is not registered gives the default splash without a report.
	{
		std::ofstream project(dir / "project.zalvo");
		project << "config_version=5\n[application]\nrun/main_loop_type=\"MainLoop\"\nrun/main_scene=\"res://main.tscn\"\nboot_splash/image=\"uid://b1234\"\n";
	}
	const RunResult r = run_engine("--headless --quit --path " + dir.string());
	EXPECT_EQ(r.exit_code, 0) << r.output;
	EXPECT_EQ(r.output.find("boot splash"), std::string::npos) << r.output;
	std::filesystem::remove_all(dir);
}

TEST(MainRun, WriteMovieAviHoldsJpegFramesAudioAndAnIndex) {
	const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zalvo_test_avi";
	std::filesystem::remove_all(dir);
	std::filesystem::create_directories(dir);
	const RunResult r = run_engine("--headless " + sample + " --quit-after 2 --fixed-fps 30 --write-movie " + (dir / "take.avi").string());
	ASSERT_EQ(r.exit_code, 0) << r.output;

	std::ifstream file(dir / "take.avi", std::ios::binary);
	std::vector<char> avi((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	ASSERT_GT(avi.size(), 332u);
	EXPECT_EQ(std::string(avi.data(), 4), "RIFF");
	EXPECT_EQ(read_u32(avi, 4), avi.size() - 8);
	EXPECT_EQ(std::string(avi.data() + 8, 4), "AVI ");
	EXPECT_EQ(read_u32(avi, 32), 1000000u / 30);
	EXPECT_EQ(read_u32(avi, 48), 2u); // Total frames.
	// The sample's viewport size, since a windowless run has no window size.
	EXPECT_EQ(read_u32(avi, 64), 1152u);
	EXPECT_EQ(read_u32(avi, 68), 648u);
	EXPECT_EQ(read_u32(avi, 132), 30u);
	EXPECT_EQ(read_u32(avi, 140), 2u);
	EXPECT_EQ(read_u32(avi, 224), 2u);
	EXPECT_EQ(read_u32(avi, 268), 8u); // Stereo block align.
	EXPECT_EQ(read_u32(avi, 280), 2u * 48000u / 30u);
	EXPECT_EQ(std::string(avi.data() + 328, 4), "movi");
	EXPECT_EQ(std::string(avi.data() + 332, 4), "00db");
	const uint32_t jpg_size = read_u32(avi, 336);
	EXPECT_EQ((unsigned char)avi[340], 0xFFu); // JPEG start of image.
	EXPECT_EQ((unsigned char)avi[341], 0xD8u);
	const uint32_t padded = jpg_size + (jpg_size & 1);
	EXPECT_EQ(std::string(avi.data() + 340 + padded, 4), "01wb");
	EXPECT_EQ(read_u32(avi, 344 + padded), 1600u * 8u); // 48000 / 30 audio frames of 8 bytes.

	const size_t idx = avi.size() - 8 - 64;
	EXPECT_EQ(std::string(avi.data() + idx, 4), "idx1");
	EXPECT_EQ(read_u32(avi, idx + 4), 64u);
	EXPECT_EQ(read_u32(avi, idx + 16), 4u); // First offset counts from "movi".
	EXPECT_EQ(read_u32(avi, idx + 20), padded);
	EXPECT_EQ(read_u32(avi, idx + 32), 4u + padded + 8u);
	EXPECT_EQ(read_u32(avi, 324), idx - 328);
	std::filesystem::remove_all(dir);
}

TEST(MainRun, LogFileKeepsOneFileAtThePath) {
	const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zalvo_test_log";
	std::filesystem::remove_all(dir);
	std::filesystem::create_directories(dir);
	const std::filesystem::path log = dir / "run.log";
	for (int run = 0; run < 2; run++) {
		const RunResult r = run_engine("--headless " + sample + " --quit --log-file " + log.string());
		EXPECT_EQ(r.exit_code, 0) << r.output;
	}
	std::ifstream file(log);
	const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	EXPECT_EQ(text.rfind("Zalvo Engine v4.5.1", 0), 0u) << text;
	// No rotated copies of the first run.
	EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
	std::filesystem::remove_all(dir);
}

TEST(MainRun, EveryValueOptionReportsItsMissingValue) {
	const char *const cases[][2] = {
		{ "--audio-driver", "Missing audio driver argument, aborting.\n" },
		{ "--audio-output-latency", "Missing audio output latency argument, aborting.\n" },
		{ "--text-driver", "Missing text driver argument, aborting.\n" },
		{ "--display-driver", "Missing display driver argument, aborting.\n" },
		{ "--rendering-method", "Missing renderer name argument, aborting.\n" },
		{ "--rendering-driver", "Missing rendering driver argument, aborting.\n" },
		{ "--gpu-index", "Missing GPU index argument, aborting.\n" },
		{ "--tablet-driver", "Missing tablet driver argument, aborting.\n" },
		{ "--delta-smoothing", "Missing delta-smoothing argument, aborting.\n" },
		{ "--accessibility", "Missing accessibility mode argument, aborting.\n" },
		{ "--resolution", "Missing resolution argument, aborting.\n" },
		{ "--screen", "Missing screen argument, aborting.\n" },
		{ "--position", "Missing position argument, aborting.\n" },
		{ "--log-file", "Missing log file path argument, aborting.\n" },
		{ "-l", "Missing language argument, aborting.\n" },
		{ "--remote-fs", "Missing remote filesystem address, aborting.\n" },
		{ "--remote-fs-password", "Missing remote filesystem password, aborting.\n" },
		{ "--render-thread", "Missing render thread mode argument, aborting.\n" },
		{ "-b", "Missing list of breakpoints, aborting.\n" },
		{ "--max-fps", "Missing maximum FPS argument, aborting.\n" },
		{ "--frame-delay", "Missing frame delay argument, aborting.\n" },
		{ "--time-scale", "Missing time scale argument, aborting.\n" },
		{ "--main-pack", "Missing path to main pack file, aborting.\n" },
		{ "--remote-debug", "Missing remote debug host address, aborting.\n" },
		{ "--editor-pid", "Missing editor PID argument, aborting.\n" },
		{ "--xr-mode", "Missing --xr-mode argument, aborting.\n" },
		{ "--wid", "Missing <window_id> argument for --wid <window_id>.\n" },
	};
	for (const auto &c : cases) {
		const RunResult r = run_engine(c[0]);
		EXPECT_EQ(r.exit_code, 1) << c[0];
		EXPECT_EQ(r.output, c[1]) << c[0];
	}
	// A value is taken whatever it looks like: "--" names a directory here.
	const RunResult blind = run_engine("--path --");
	EXPECT_EQ(blind.output, "Invalid project path specified: \"--\", aborting.\n");
	// "unsafe" warns and goes on as "safe".
	const RunResult unsafe = run_engine("--headless " + sample + " --quit --render-thread unsafe");
	EXPECT_EQ(unsafe.exit_code, 0);
	EXPECT_NE(unsafe.output.find("The --render-thread unsafe option is unsupported in Zalvo 4 and will be removed.\n"), std::string::npos);
}

TEST(MainRun, UserDataLivesUnderTheXdgDataHome) {
	const std::filesystem::path home = std::filesystem::temp_directory_path() / "zalvo_test_xdg";
	std::filesystem::remove_all(home);
	// The run's log goes to the project's data directory, never into the project.
	const std::string command = "XDG_DATA_HOME=" + home.string() + " " + ZALVO_EXECUTABLE + " --headless " + sample + " --quit > /dev/null 2>&1";
	ASSERT_EQ(system(command.c_str()), 0);
	const std::filesystem::path logs = home / "zalvo" / "app_userdata" / "Hello" / "logs";
	ASSERT_TRUE(std::filesystem::is_directory(logs));
	EXPECT_EQ(std::distance(std::filesystem::directory_iterator(logs), std::filesystem::directory_iterator()), 1);
	EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(ZALVO_SAMPLES_DIR) / "hello" / "logs"));
	std::filesystem::remove_all(home);
}
