#include "core/io/logger.h"
#include "core/string/print_string.h"

#include "test_error_capture.h"
#include "test_zip_host_fs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using host_fs_test::HostFsScope;

namespace {

// Whether a name has the given shape, where '#' stands for any decimal digit.
static bool matches_shape(const std::string &p_name, const std::string &p_shape) {
	if (p_name.size() != p_shape.size()) {
		return false;
	}
	for (size_t i = 0; i < p_name.size(); i++) {
		if (p_shape[i] == '#' ? !(p_name[i] >= '0' && p_name[i] <= '9') : p_name[i] != p_shape[i]) {
			return false;
		}
	}
	return true;
}

class RotatedLoggerTest : public ::testing::Test {
protected:
	HostFsScope fs;

	void SetUp() override { Logger::set_flush_on_print(true); }
	void TearDown() override {
		set_print_line_enabled(true);
		set_print_error_enabled(true);
		Logger::set_flush_on_print(true);
	}

	std::vector<std::string> backups_in(const std::string &p_dir, const std::string &p_current) {
		std::vector<std::string> out;
		for (const std::string &name : fs.list(p_dir)) {
			if (name != p_current) {
				out.push_back(name);
			}
		}
		return out;
	}
};

} // namespace

TEST_F(RotatedLoggerTest, KeepsTheNewestBackups) {
	fs.write("logs/zalvo.log", std::string("previous run"));
	const char *old[] = { "zalvo2020-01-01T00.00.00.log", "zalvo2020-01-02T00.00.00.log", "zalvo2020-01-03T00.00.00.log", "zalvo2020-01-04T00.00.00.log" };
	for (const char *name : old) {
		fs.write(std::string("logs/") + name, std::string(name));
	}
	fs.write("logs/zalvo.txt", std::string("other extension"));
	fs.write("logs/zalvo-tool.log", std::string("same stem and extension: counted"));
	std::filesystem::create_directory(fs.root + "/logs/zalvo_dir.log");

	{
		RotatedFileLogger logger(fs.path("logs/./zalvo.log"), 3);
		EXPECT_EQ(fs.read("logs/zalvo.log"), "");
	}

	std::vector<std::string> backups = backups_in("logs", "zalvo.log");
	// Two backups of the log survive, oldest pruned first; other names stay.
	ASSERT_EQ(backups.size(), 4u);
	EXPECT_EQ(backups[0], "zalvo.txt");
	EXPECT_EQ(backups[1], "zalvo2020-01-04T00.00.00.log");
	EXPECT_TRUE(matches_shape(backups[2], "zalvo####-##-##T##.##.##.log")) << backups[2];
	EXPECT_EQ(fs.read("logs/" + backups[2]), "previous run");
	EXPECT_EQ(backups[3], "zalvo_dir.log");
	// "zalvo-tool.log" sorts before the stamps and went first.
	EXPECT_FALSE(fs.exists("logs/zalvo-tool.log"));
	EXPECT_FALSE(fs.exists("logs/zalvo2020-01-03T00.00.00.log"));
}

TEST_F(RotatedLoggerTest, OneFileMeansOverwrite) {
	for (int max_files : { 1, 0, -4 }) {
		fs.write("one/game.log", std::string("before"));
		{
			RotatedFileLogger logger(fs.path("one/game.log"), max_files);
			logger.logf("after %d\n", max_files);
		}
		EXPECT_EQ(fs.read("one/game.log"), "after " + std::to_string(max_files) + "\n");
		EXPECT_EQ(fs.list("one"), std::vector<std::string>{ "game.log" }) << max_files;
	}
}

TEST_F(RotatedLoggerTest, BackupOfAPathWithoutExtension) {
	fs.write("plain/runlog", std::string("x"));
	{ RotatedFileLogger logger(fs.path("plain/runlog"), 2); }
	const std::vector<std::string> names = fs.list("plain");
	ASSERT_EQ(names.size(), 2u);
	EXPECT_EQ(names[0], "runlog");
	EXPECT_TRUE(matches_shape(names[1], "runlog####-##-##T##.##.##")) << names[1];
}

TEST_F(RotatedLoggerTest, CreatesMissingDirectories) {
	{
		RotatedFileLogger logger(fs.path("deep/er/still/zalvo.log"), 5);
		logger.logf("hello\n");
	}
	EXPECT_EQ(fs.read("deep/er/still/zalvo.log"), "hello\n");
}

TEST_F(RotatedLoggerTest, WritesWholeMessagesWithoutColourCodes) {
	const std::string long_text(600, 'L');
	{
		RotatedFileLogger logger(fs.path("log.txt"), 1);
		logger.logf("%s|\n", long_text.c_str());
		logger.logf("\x1b[1;31mred\x1b[0m and \x1b[32mgreen\x1b[m %s\n", "plain");
		logger.logf_error("err\x1b[0K line\n");
		logger.logf("%s", "caf\xc3\xa9 \xe2\x9c\x93\n");
	}
	EXPECT_EQ(fs.read("log.txt"), long_text + "|\nred and green plain\nerr line\ncaf\xc3\xa9 \xe2\x9c\x93\n");
}

TEST_F(RotatedLoggerTest, ErrorReportsUseTheStandardLayout) {
	struct Case {
		const char *code;
		const char *message;
		int type;
		const char *expected;
	};
	const Case cases[] = {
		{ "Condition \"x\" is true.", "", ERR_HANDLER_ERROR, "ERROR: Condition \"x\" is true.\n   at: fn (f.cpp:3)\n" },
		{ "Condition \"x\" is true.", "Why.", ERR_HANDLER_WARNING, "WARNING: Why.\n   at: fn (f.cpp:3)\n" },
		{ "Bad.", nullptr, 7, "UNKNOWN ERROR: Bad.\n   at: fn (f.cpp:3)\n" },
	};
	for (const Case &c : cases) {
		{
			RotatedFileLogger logger(fs.path("report.log"), 1);
			logger.log_error("fn", "f.cpp", 3, c.code, c.message, false, (ErrorHandlerType)c.type);
		}
		EXPECT_EQ(fs.read("report.log"), c.expected);
	}
}

TEST_F(RotatedLoggerTest, SwitchesSilenceTheirStreams) {
	{
		RotatedFileLogger logger(fs.path("switch.log"), 1);
		set_print_error_enabled(false);
		logger.logf("line 1\n");
		logger.logf_error("error line\n");
		logger.log_error("fn", "f.cpp", 1, "report", "");
		set_print_error_enabled(true);
		set_print_line_enabled(false);
		logger.logf("hidden\n");
		logger.logf_error("error 2\n");
	}
	EXPECT_EQ(fs.read("switch.log"), "line 1\nerror 2\n");
}

TEST_F(RotatedLoggerTest, FlushFollowsTheSetting) {
	RotatedFileLogger logger(fs.path("flush.log"), 1);
	Logger::set_flush_on_print(false);
	logger.logf("buffered\n");
	EXPECT_EQ(fs.read("flush.log"), "");
	logger.logf_error("error\n"); // the error stream always flushes
	EXPECT_EQ(fs.read("flush.log"), "buffered\nerror\n");
	Logger::set_flush_on_print(true);
	logger.logf("now\n");
	EXPECT_EQ(fs.read("flush.log"), "buffered\nerror\nnow\n");
}

TEST_F(RotatedLoggerTest, UnopenableLogStaysSilent) {
	std::filesystem::create_directories(fs.root + "/taken.log");
	ErrorCapture ec;
	RotatedFileLogger logger(fs.path("taken.log"), 1);
	logger.logf("dropped\n");
	logger.log_error("fn", "f.cpp", 1, "dropped", "");
	EXPECT_TRUE(std::filesystem::is_directory(fs.root + "/taken.log"));
}

TEST_F(RotatedLoggerTest, CompositeHandsOnToEveryLogger) {
	Vector<Logger *> loggers;
	loggers.push_back(memnew(RotatedFileLogger(fs.path("a.log"), 1)));
	CompositeLogger composite(loggers);
	composite.add_logger(memnew(RotatedFileLogger(fs.path("b.log"), 1)));
	composite.logf("%s %d\n", "both", 2);
	composite.log_error("fn", "f.cpp", 9, "cond", "msg");
	set_print_line_enabled(false);
	composite.logf("no\n");
	set_print_line_enabled(true);
	for (const char *name : { "a.log", "b.log" }) {
		EXPECT_EQ(fs.read(name), "both 2\nERROR: msg\n   at: fn (f.cpp:9)\n") << name;
	}
}
