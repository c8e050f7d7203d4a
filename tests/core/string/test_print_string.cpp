#include "core/string/print_string.h"
#include "tests/core/os/test_os_double.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

struct PrintRecord {
	std::string text;
	bool error;
	bool rich;
	int handler;
};

// An OS that captures its output, and handlers that record what they receive.
class PrintTest : public testing::Test {
protected:
	TestOS *os = nullptr;
	CaptureLogger *logger = nullptr;
	std::vector<PrintRecord> records;
	PrintHandlerList first;
	PrintHandlerList second;

	static void record(void *p_userdata, const String &p_string, bool p_error, bool p_rich, int p_handler) {
		PrintTest *self = (PrintTest *)p_userdata;
		self->records.push_back({ p_string.utf8().get_data(), p_error, p_rich, p_handler });
	}

	void SetUp() override {
		os = new TestOS;
		logger = os->capture();
		first.printfunc = [](void *p_userdata, const String &p_string, bool p_error, bool p_rich) { record(p_userdata, p_string, p_error, p_rich, 1); };
		first.userdata = this;
		second.printfunc = [](void *p_userdata, const String &p_string, bool p_error, bool p_rich) { record(p_userdata, p_string, p_error, p_rich, 2); };
		second.userdata = this;
		add_print_handler(&first);
		add_print_handler(&second);
	}

	void TearDown() override {
		remove_print_handler(&second);
		remove_print_handler(&first);
		set_print_line_enabled(true);
		set_print_error_enabled(true);
		delete os;
	}
};

} // namespace

TEST_F(PrintTest, PrintLineReachesLoggerThenHandlersNewestFirst) {
	print_line(String::utf8("h\xc3\xa9llo"));
	EXPECT_EQ(logger->out, "h\xc3\xa9llo\n");
	EXPECT_EQ(logger->err, "");
	ASSERT_EQ(records.size(), 2u);
	EXPECT_EQ(records[0].handler, 2);
	EXPECT_EQ(records[1].handler, 1);
	EXPECT_EQ(records[0].text, "h\xc3\xa9llo");
	EXPECT_FALSE(records[0].error);
	EXPECT_FALSE(records[0].rich);
}

TEST_F(PrintTest, PrintErrorGoesToTheErrorSide) {
	print_error("bad");
	EXPECT_EQ(logger->err, "bad\n");
	EXPECT_EQ(logger->out, "");
	ASSERT_EQ(records.size(), 2u);
	EXPECT_TRUE(records[0].error);
	EXPECT_FALSE(records[0].rich);
}

TEST_F(PrintTest, SwitchesSilencePrintsAndHandlers) {
	set_print_line_enabled(false);
	print_line("quiet");
	print_line_rich("[b]quiet[/b]");
	EXPECT_EQ(logger->out, "");
	EXPECT_TRUE(records.empty());

	// print_raw ignores the switch and calls no handler.
	print_raw("raw");
	EXPECT_EQ(logger->out, "raw");
	EXPECT_TRUE(records.empty());

	print_error("still on");
	EXPECT_EQ(logger->err, "still on\n");

	set_print_error_enabled(false);
	logger->err.clear();
	records.clear();
	print_error("quiet");
	EXPECT_EQ(logger->err, "");
	EXPECT_TRUE(records.empty());
}

TEST_F(PrintTest, OSStandardOutputSwitchSilencesOnlyTheLogger) {
	os->enable_stdout(false);
	print_line("x");
	EXPECT_EQ(logger->out, "");
	EXPECT_EQ(records.size(), 2u);
}

TEST_F(PrintTest, PrintFromAHandlerFallsBackToTheCStream) {
	PrintHandlerList nested;
	nested.printfunc = [](void *, const String &p_string, bool, bool) {
		if (p_string == "outer") {
			print_line("inner");
		}
	};
	add_print_handler(&nested);

	testing::internal::CaptureStdout();
	print_line("outer");
	const std::string out = testing::internal::GetCapturedStdout();
	remove_print_handler(&nested);

	EXPECT_EQ(out, "While attempting to print a message, another message was printed:\ninner\n");
	EXPECT_EQ(logger->out, "outer\n");
	// The nested print reached no handler.
	ASSERT_EQ(records.size(), 2u);
	EXPECT_EQ(records[0].text, "outer");
	EXPECT_EQ(records[1].text, "outer");
}

TEST_F(PrintTest, ErrorPrintFromAHandlerFallsBackToStandardError) {
	PrintHandlerList nested;
	nested.printfunc = [](void *, const String &p_string, bool, bool) {
		if (p_string == "outer") {
			print_error("inner");
		}
	};
	add_print_handler(&nested);

	testing::internal::CaptureStderr();
	print_line("outer");
	const std::string err = testing::internal::GetCapturedStderr();
	remove_print_handler(&nested);

	EXPECT_EQ(err, "While attempting to print a message, another message was printed:\ninner\n");
}

TEST_F(PrintTest, RichTagsBecomeEscapeSequences) {
	struct Case {
		const char *text;
		const char *expected; // Without the trailing reset and line feed.
	};
	const Case cases[] = {
		{ "[b]x[/b]", "\x1b[1mx\x1b[22m" },
		{ "[i]x[/i][u]y[/u][s]z[/s]", "\x1b[3mx\x1b[23m\x1b[4my\x1b[24m\x1b[9mz\x1b[29m" },
		{ "[code]c[/code]", "\x1b[2mc\x1b[22m" },
		{ "[indent]x[/indent]", "    x" },
		{ "[url]x[/url]", "x" },
		{ "[center]x[/center]", "\n\t\t\tx" },
		{ "[right]x[/right]", "\n\t\t\t\t\t\tx" },
		{ "[color=red]r[/color]", "\x1b[91mr\x1b[39m" },
		{ "[bgcolor=lime]g[/bgcolor]", "\x1b[102mg\x1b[49m" },
		{ "[fgcolor=pink]p[/fgcolor]", "\x1b[38;5;218;48;5;218mp\x1b[39;49m" },
		{ "[color=orange]", "\x1b[38;5;208m" },
		{ "[bgcolor=gray]", "\x1b[100m" },
		{ "[fgcolor=black]", "\x1b[30;40m" },
		{ "[color=purple][bgcolor=purple]", "\x1b[38;5;98m\x1b[48;5;98m" },
		{ "[color=#ff0000]", "\x1b[38;2;255;0;0m" }, // Not a name of the table: parsed as a colour.
		{ "[bgcolor=#00ff00]", "\x1b[48;2;0;255;0m" },
		{ "[fgcolor=#0000ff]", "\x1b[38;2;0;0;255;48;2;0;0;255m" },
		{ "[color=not a colour]", "\x1b[38;2;0;0;0m" }, // Unparsable: opaque black.
		{ "[color=Red]", "\x1b[38;2;255;0;0m" }, // Not the table's "red", but the parser knows it.
		{ "[averylongunknowntag]x", "[averylongunknowntag]x" },
		{ "[/bgcolorx]", "[/bgcolorx]" },
		{ "[B]x", "[B]x" }, // Tags are case-sensitive.
		{ "[foo]x", "[foo]x" },
		{ "[]", "[]" },
		{ "a[b", "a[b" },
		{ "[[b]]", "[\x1b[1m]" },
		{ "plain", "plain" },
		{ "", "" },
	};
	for (const Case &c : cases) {
		logger->out.clear();
		print_line_rich(c.text);
		EXPECT_EQ(logger->out, std::string(c.expected) + "\x1b[0m\n") << c.text;
	}
}

TEST_F(PrintTest, LongRunsOfBracketsArePrintedLiterally) {
	// Each "[" starts a would-be tag that ends at the one far "]"; this must not
	// take time proportional to the square of the length.
	constexpr int count = 200000;
	const std::string opening(count, '[');
	print_line_rich(String((opening + "]").c_str()));
	EXPECT_EQ(logger->out, opening + "]\x1b[0m\n");

	logger->out.clear();
	const std::string long_tag = "[" + std::string(count, 'x') + "]";
	print_line_rich(String((long_tag + long_tag).c_str()));
	EXPECT_EQ(logger->out, long_tag + long_tag + "\x1b[0m\n");
}

TEST_F(PrintTest, RichHandlersReceiveTheTaggedText) {
	print_line_rich("[b]x[/b]");
	ASSERT_EQ(records.size(), 2u);
	EXPECT_EQ(records[0].text, "[b]x[/b]");
	EXPECT_TRUE(records[0].rich);
	EXPECT_FALSE(records[0].error);
}

TEST_F(PrintTest, RemovingAnUnknownHandlerIsReported) {
	PrintHandlerList stranger;
	ErrorCapture capture;
	remove_print_handler(&stranger);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Parameter \"l\" is null.");
	EXPECT_EQ(capture.last().function, "remove_print_handler");
	EXPECT_EQ(capture.last().file, "core/string/print_string.cpp");

	print_line("x");
	EXPECT_EQ(records.size(), 2u); // Both registered handlers are still there.
}

TEST_F(PrintTest, VerbosePrintsOnlyWhenEnabled) {
	print_verbose("hidden");
	EXPECT_EQ(logger->out, "");
	os->set_stdout_verbose(true);
	EXPECT_TRUE(is_print_verbose_enabled());
	print_verbose("shown");
	EXPECT_EQ(logger->out, "shown\n");
}

TEST_F(PrintTest, ThreadsPrintingAtOnceDoNotTakeTheFallbackPath) {
	constexpr int threads = 4;
	constexpr int lines = 200;
	testing::internal::CaptureStdout();
	std::vector<std::thread> workers;
	for (int t = 0; t < threads; t++) {
		workers.emplace_back([] {
			for (int i = 0; i < lines; i++) {
				print_line("line");
			}
		});
	}
	for (std::thread &w : workers) {
		w.join();
	}
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

	size_t printed = 0;
	for (size_t pos = logger->out.find("line\n"); pos != std::string::npos; pos = logger->out.find("line\n", pos + 1)) {
		printed++;
	}
	EXPECT_EQ(printed, (size_t)threads * lines);
	EXPECT_EQ(records.size(), (size_t)threads * lines * 2); // Two handlers each.
}

TEST(PrintWithoutOS, WritesToTheCStreams) {
	ASSERT_EQ(OS::get_singleton(), nullptr);
	testing::internal::CaptureStdout();
	print_line("no os");
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "no os\n");
	testing::internal::CaptureStderr();
	print_error("no os");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "no os\n");
	EXPECT_FALSE(is_print_verbose_enabled());
}
