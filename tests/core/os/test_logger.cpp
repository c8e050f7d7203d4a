#include "core/io/logger.h"
#include "core/os/memory.h"
#include "core/string/print_string.h"
#include "test_os_double.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class LoggerTest : public testing::Test {
protected:
	void TearDown() override {
		set_print_line_enabled(true);
		set_print_error_enabled(true);
	}
};

} // namespace

TEST_F(LoggerTest, LogErrorFormat) {
	struct Case {
		const char *code;
		const char *rationale;
		int type;
		const char *expected;
	};
	const Case cases[] = {
		{ "Condition \"x\" is true.", "", ERR_HANDLER_ERROR, "ERROR: Condition \"x\" is true.\n   at: fn (a.cpp:9)\n" },
		{ "Condition \"x\" is true.", "Why.", ERR_HANDLER_WARNING, "WARNING: Why.\n   at: fn (a.cpp:9)\n" },
		{ "Bad.", nullptr, ERR_HANDLER_SCRIPT, "SCRIPT ERROR: Bad.\n   at: fn (a.cpp:9)\n" },
		{ "Bad.", "", ERR_HANDLER_SHADER, "SHADER ERROR: Bad.\n   at: fn (a.cpp:9)\n" },
		{ "Bad.", "", 7, "UNKNOWN ERROR: Bad.\n   at: fn (a.cpp:9)\n" },
	};
	for (const Case &c : cases) {
		CaptureLogger logger;
		logger.log_error("fn", "a.cpp", 9, c.code, c.rationale, false, (ErrorHandlerType)c.type);
		EXPECT_EQ(logger.err, c.expected) << c.code;
		EXPECT_EQ(logger.out, "");
	}
}

TEST_F(LoggerTest, LogErrorIsSilentWhileErrorPrintIsOff) {
	CaptureLogger logger;
	set_print_error_enabled(false);
	logger.log_error("fn", "a.cpp", 9, "Bad.", "");
	EXPECT_EQ(logger.err, "");
}

TEST_F(LoggerTest, StdLoggerFollowsTheSwitches) {
	StdLogger logger;
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	logger.logf("out %d\n", 1);
	logger.logf_error("err %s\n", "2");
	set_print_line_enabled(false);
	set_print_error_enabled(false);
	logger.logf("hidden\n");
	logger.logf_error("hidden\n");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "err 2\n");
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "out 1\n");
}

namespace {

// Records its calls into a shared journal, including its own destruction.
class JournalLogger : public Logger {
public:
	std::vector<std::string> *journal;
	std::string name;

	JournalLogger(std::vector<std::string> *p_journal, const char *p_name) :
			journal(p_journal), name(p_name) {}

	void logv(const char *p_format, va_list p_list, bool p_err) override {
		char buf[256];
		vsnprintf(buf, sizeof(buf), p_format, p_list);
		journal->push_back(name + (p_err ? " err " : " out ") + buf);
	}
	void log_error(const char *, const char *, int, const char *p_code, const char *, bool, ErrorHandlerType, const Vector<Ref<ScriptBacktrace>> &) override {
		journal->push_back(name + " error " + p_code);
	}
	~JournalLogger() override { journal->push_back(name + " gone"); }
};

} // namespace

TEST_F(LoggerTest, CompositeForwardsInOrderAndOwnsItsLoggers) {
	std::vector<std::string> journal;
	{
		Vector<Logger *> loggers;
		loggers.push_back(memnew(JournalLogger(&journal, "a")));
		CompositeLogger composite(loggers);
		composite.add_logger(memnew(JournalLogger(&journal, "b")));

		composite.logf("%d-%s", 5, "x"); // Each logger gets its own copy of the arguments.
		composite.logf_error("e");
		composite.log_error("fn", "f.cpp", 1, "code", "");
	}
	const std::vector<std::string> expected = {
		"a out 5-x", "b out 5-x",
		"a err e", "b err e",
		"a error code", "b error code",
		"a gone", "b gone"
	};
	EXPECT_EQ(journal, expected);
}
