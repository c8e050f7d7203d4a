#include "core/debugger/local_debugger.h"

#include "test_debugger_common.h"
#include "test_error_capture.h"

namespace {

// Feeds the prompt from a list; the end of the list reads as the end of input.
struct ScriptedInput {
	std::vector<std::string> lines;
	size_t next = 0;
	static String read(void *p_user, bool &r_eof) {
		ScriptedInput *in = static_cast<ScriptedInput *>(p_user);
		if (in->next >= in->lines.size()) {
			r_eof = true;
			return String();
		}
		return String::utf8(in->lines[in->next++].c_str()) + "\n";
	}
};

class LocalDebuggerTest : public DebuggerFixture {
protected:
	BreakLang lang;
	ScriptedInput input;
	LocalDebugger *ld = nullptr;
	ScriptDebugger *sd = nullptr;

	void SetUp() override {
		DebuggerFixture::SetUp();
		EngineDebugger::initialize("local://", false, false, Vector<String>(), nullptr);
		ld = static_cast<LocalDebugger *>(EngineDebugger::get_singleton());
		sd = EngineDebugger::get_script_debugger();
		ld->set_line_reader(ScriptedInput::read, &input);
		lang.set_stack({ { "res://player.zv", "jump", 14 }, { "res://player.zv", "_physics", 9 }, { "res://main.zv", "_process", 3 } });
		lang.locals = { { { "height", 2 }, { "text", String("one\ntwo") } }, {}, {} };
		lang.members = { { { "speed", 7 } }, {}, {} };
		lang.globals = { { "G", String("g") } };
		lang.error = "Breakpoint";
	}
	void TearDown() override {
		sd->set_depth(-1);
		sd->set_lines_left(-1);
		DebuggerFixture::TearDown();
	}

	// Runs one break with the given input and returns what it printed.
	std::vector<std::string> run(const std::vector<std::string> &p_lines) {
		input.lines = p_lines;
		input.next = 0;
		take_lines();
		sd->script_debug(&lang, true, false);
		return take_lines();
	}
};

const std::vector<std::string> HEADER = { "", "Debugger Break, Reason: 'Breakpoint'", "Frame 0 - res://player.zv:14 in function 'jump'", "Enter \"help\" for assistance." };

std::vector<std::string> with_header(std::vector<std::string> p_rest) {
	std::vector<std::string> out = HEADER;
	out.push_back("debug> " + p_rest[0]);
	out.insert(out.end(), p_rest.begin() + 1, p_rest.end());
	return out;
}

TEST_F(LocalDebuggerTest, CommandAnswers) {
	struct Case {
		std::vector<std::string> input; // "c" is appended.
		std::vector<std::string> output; // After the header; "debug> " starts the first line.
	};
	const Case cases[] = {
		{ { "bt" }, { "*Frame 0 - res://player.zv:14 in function 'jump'", " Frame 1 - res://player.zv:9 in function '_physics'", " Frame 2 - res://main.zv:3 in function '_process'" } },
		{ { "breakpoint" }, { "*Frame 0 - res://player.zv:14 in function 'jump'", " Frame 1 - res://player.zv:9 in function '_physics'", " Frame 2 - res://main.zv:3 in function '_process'" } },
		{ { "backtrace" }, { "Error: Invalid command, enter \"help\" for assistance." } },
		{ { "fr 5" }, { "Error: Invalid frame." } },
		{ { "frame 2" }, { "*Frame 2 - res://main.zv:3 in function '_process'" } },
		{ { "fr" }, { "*Frame 0 - res://player.zv:14 in function 'jump'" } },
		{ { "lv" }, { "height: 2", "text: one", "two" } },
		{ { "members" }, { "speed: 7" } },
		{ { "gv" }, { "G: g" } },
		{ { "set" }, { "\tvariable_prefix=" } },
		{ { "set foo=1" }, { "Error: Unknown option foo" } },
		{ { "set variable_prefix" }, { "Error: Invalid set format. Use: set key=value" } },
		{ { "print" }, { "Usage: print <expression>" } },
		{ { "pfoo" }, { "Usage: print <expression>" } },
		{ { "p a + b" }, { "value of a + b at 0" } },
		{ { "br" }, { "No Breakpoints." } },
		{ { "br nocolon" }, { "Error: Invalid breakpoint format. Expected [source:line]" } },
		{ { "fin" }, {} }, // Leaves the break: "_physics" differs from "jump".
	};
	for (const Case &c : cases) {
		std::vector<std::string> in = c.input;
		in.push_back("c");
		std::vector<std::string> expected = HEADER;
		expected.push_back("debug> ");
		for (size_t i = 0; i < c.output.size(); i++) {
			expected.back() += c.output[i];
			expected.push_back(i + 1 < c.output.size() ? "" : "debug> ");
		}
		if (c.input[0] == "fin") {
			expected = HEADER;
			expected.push_back("debug> ");
		}
		EXPECT_EQ(run(in), expected) << c.input[0];
	}
}

TEST_F(LocalDebuggerTest, EmptyLineRepeatsHeaderForCurrentFrame) {
	const std::vector<std::string> out = run({ "fr 1", "" , "c" });
	const std::vector<std::string> expected = with_header({ "*Frame 1 - res://player.zv:9 in function '_physics'", "debug> ", "Debugger Break, Reason: 'Breakpoint'", "Frame 1 - res://player.zv:9 in function '_physics'", "Enter \"help\" for assistance.", "debug> " });
	EXPECT_EQ(out, expected);
}

TEST_F(LocalDebuggerTest, VariablePrefixIndentsEveryLine) {
	const std::vector<std::string> out = run({ "set variable_prefix=\\t", "lv", "c" });
	EXPECT_EQ(out, with_header({ "debug> height:", "\t2", "text:", "\tone", "\ttwo", "debug> " }));
}

TEST_F(LocalDebuggerTest, BreakpointEditing) {
	std::vector<std::string> out = run({ "br res://a.zv:10", "break res://b.zv:10", "br res://c.zv:2", "br", "delete res://c.zv:2", "c" });
	ASSERT_GE(out.size(), 9u);
	EXPECT_EQ(out[4], "debug> Added breakpoint at res://a.zv:10");
	EXPECT_EQ(out[5], "debug> Added breakpoint at res://b.zv:10");
	// Two sources on one line make one entry, shown with the first source.
	EXPECT_EQ(out[7], "debug> Breakpoint(s): 2");
	EXPECT_TRUE(sd->is_breakpoint(10, "res://a.zv"));
	EXPECT_TRUE(sd->is_breakpoint(10, "res://b.zv"));
	EXPECT_FALSE(sd->is_breakpoint(2, "res://c.zv"));
	EXPECT_EQ(sd->get_breakpoints().size(), 1u);
	bool removed = false;
	for (const std::string &l : out) {
		removed = removed || l == "debug> Removed breakpoint at res://c.zv:2";
	}
	EXPECT_TRUE(removed);

	run({ "delete", "c" });
	EXPECT_TRUE(sd->get_breakpoints().is_empty());
}

TEST_F(LocalDebuggerTest, SteppingCommands) {
	struct Case {
		const char *command;
		int depth;
		int lines_left;
	};
	const Case cases[] = { { "s", -1, 1 }, { "next", 0, 1 }, { "continue", 3, 3 } };
	for (const Case &c : cases) {
		sd->set_depth(3);
		sd->set_lines_left(3);
		run({ c.command, "q" });
		EXPECT_EQ(sd->get_depth(), c.depth) << c.command;
		EXPECT_EQ(sd->get_lines_left(), c.lines_left) << c.command;
	}
}

TEST_F(LocalDebuggerTest, QuitAndEndOfInputClearBreakpoints) {
	for (const std::vector<std::string> &in : { std::vector<std::string>{ "q" }, std::vector<std::string>{} }) {
		sd->insert_breakpoint(3, "res://a.zv");
		sd->set_lines_left(1);
		sd->set_depth(0);
		run(in);
		EXPECT_TRUE(sd->get_breakpoints().is_empty());
		EXPECT_EQ(sd->get_depth(), -1);
		EXPECT_EQ(sd->get_lines_left(), -1);
	}
}

TEST_F(LocalDebuggerTest, FinishStepsOutSilently) {
	run({ "fin" });
	EXPECT_EQ(sd->get_depth(), 0);
	EXPECT_EQ(sd->get_lines_left(), 1);
	// Still inside "jump": the next break keeps stepping without a prompt.
	EXPECT_TRUE(run({}).empty());
	EXPECT_EQ(sd->get_lines_left(), 1);
	// Back in "_physics": the prompt opens again.
	lang.set_stack({ { "res://player.zv", "_physics", 10 }, { "res://main.zv", "_process", 3 } });
	EXPECT_EQ(run({ "c" })[2], "Frame 0 - res://player.zv:10 in function '_physics'");

	// In the outermost function there is nowhere to return to.
	lang.set_stack({ { "res://main.zv", "_process", 3 } });
	const std::vector<std::string> out = run({ "finish", "c" });
	EXPECT_EQ(out[4], "debug> Error: Reached last frame.");
}

TEST_F(LocalDebuggerTest, HelpAndBreakWithoutLanguage) {
	const std::vector<std::string> out = run({ "h", "c" });
	EXPECT_EQ(out[4], "debug> Built-In Debugger command list:");
	EXPECT_EQ(out[6], "\tc,continue\t\t Continue execution.");
	EXPECT_EQ(out.back(), "debug> ");
	EXPECT_EQ(out[out.size() - 2], "\tq,quit\t\t\t Quit application.");

	// A direct break without a language opens no prompt.
	input.lines = { "c" };
	input.next = 0;
	take_lines();
	ld->debug(true, false);
	EXPECT_TRUE(take_lines().empty());
	EXPECT_EQ(input.next, 0u);
}

TEST_F(LocalDebuggerTest, ScriptsProfilerPrintsOncePerSecond) {
	ScriptLanguageRegistry::register_language(&lang);
	ScriptLanguage::ProfilingInfo slow;
	slow.signature = "res://a.zv::slow";
	slow.call_count = 2;
	slow.total_time = 500000;
	slow.self_time = 400000;
	ScriptLanguage::ProfilingInfo fast;
	fast.signature = "res://a.zv::fast";
	fast.call_count = 10;
	fast.total_time = 100000;
	fast.self_time = 100000;
	lang.frame_data = { fast, slow };
	lang.accumulated_data = { slow };

	take_lines();
	ld->profiler_enable("scripts", true);
	EXPECT_EQ(lang.profiling_starts, 1);
	EXPECT_EQ(take_lines(), std::vector<std::string>({ "BEGIN PROFILING" }));

	ld->iteration(1'000'000, 0, 0, 0.0166);
	EXPECT_TRUE(take_lines().empty()); // Less than a second since construction.
	os->now_usec += 1'000'000;
	ld->iteration(1'000'000, 0, 0, 0.0166);
	EXPECT_EQ(take_lines(), std::vector<std::string>({
									"FRAME: total: 1.0 script: 0.5/50 %",
									"0:res://a.zv::slow",
									"\ttotal: 0.5/50 % \tself: 0.4/40 % tcalls: 2",
									"1:res://a.zv::fast",
									"\ttotal: 0.1/10 % \tself: 0.1/10 % tcalls: 10",
							}));
	os->now_usec += 500'000;
	ld->iteration(1'000'000, 0, 0, 0.0166);
	EXPECT_TRUE(take_lines().empty());

	ld->profiler_enable("scripts", false);
	EXPECT_EQ(take_lines(), std::vector<std::string>({ "ACCUMULATED: total: 0.4", "0:res://a.zv::slow", "\ttotal: 0.5/125 % \tself: 0.4/100 % tcalls: 2" }));
	EXPECT_EQ(lang.profiling_stops, 1);
}

TEST_F(LocalDebuggerTest, ErrorsGoToTheErrorReporter) {
	ErrorCapture errors;
	ld->send_error("func", "file.cpp", 12, "E", "D", false, ERR_HANDLER_WARNING);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().function, "func");
	EXPECT_EQ(errors.last().file, "file.cpp");
	EXPECT_EQ(errors.last().line, 12);
	EXPECT_EQ(errors.last().error, "E");
	EXPECT_EQ(errors.last().message, "D");
	EXPECT_EQ(errors.last().type, ERR_HANDLER_WARNING);
}

} // namespace
