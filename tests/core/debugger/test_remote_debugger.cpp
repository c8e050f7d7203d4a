#include "core/debugger/remote_debugger.h"

#include "core/config/project_settings.h"
#include "core/debugger/debugger_marshalls.h"
#include "core/input/input.h"
#include "test_debugger_common.h"
#include "test_error_capture.h"

#include <thread>

namespace {

FakePeer *g_fake = nullptr;

RemoteDebuggerPeer *_create_fake(const String &) {
	g_fake = memnew(FakePeer);
	return g_fake;
}

// Starts a remote debugger over a FakePeer the test can inspect.
class RemoteDebuggerTest : public DebuggerFixture {
protected:
	FakePeer *peer = nullptr;
	RemoteDebugger *rd = nullptr;
	ScriptDebugger *sd = nullptr;

	void SetUp() override {
		DebuggerFixture::SetUp();
		EngineDebugger::register_uri_handler("fake://", _create_fake);
		EngineDebugger::initialize("fake://front", false, false, Vector<String>(), nullptr);
		peer = g_fake;
		rd = static_cast<RemoteDebugger *>(EngineDebugger::get_singleton());
		sd = EngineDebugger::get_script_debugger();
		ASSERT_NE(rd, nullptr);
		peer->sent.clear(); // "set_pid"
	}

	void TearDown() override {
		// The hooks capture test locals; shut-down polls once more.
		if (peer) {
			peer->on_poll = nullptr;
			peer->on_put = nullptr;
		}
		if (sd) {
			sd->set_depth(-1);
			sd->set_lines_left(-1);
		}
		g_fake = nullptr;
		DebuggerFixture::TearDown();
	}

	// Every "error" message sent so far, decoded.
	std::vector<DebuggerMarshalls::OutputError> sent_errors() {
		std::vector<DebuggerMarshalls::OutputError> out;
		for (const Array &data : peer->named("error")) {
			DebuggerMarshalls::OutputError e;
			EXPECT_TRUE(e.deserialize(data));
			out.push_back(e);
		}
		return out;
	}
};

TEST_F(RemoteDebuggerTest, OutputIsBatchedWithLogRunsJoined) {
	struct Case {
		std::vector<std::pair<std::string, int>> prints; // text, 0 log / 1 error / 2 rich
		std::vector<std::string> texts;
		std::vector<int> types;
	};
	const Case cases[] = {
		{ { { "A", 0 }, { "B", 0 }, { "C", 1 }, { "D", 2 }, { "E", 0 } }, { "A\nB", "C", "D", "E" }, { 0, 1, 2, 0 } },
		{ { { "A", 0 }, { "B", 2 } }, { "A", "B" }, { 0, 2 } },
		{ { { "only", 1 } }, { "only" }, { 1 } },
	};
	for (const Case &c : cases) {
		peer->sent.clear();
		for (const auto &p : c.prints) {
			const String text = String::utf8(p.first.c_str());
			if (p.second == 1) {
				print_error(text);
			} else if (p.second == 2) {
				print_line_rich(text);
			} else {
				print_line(text);
			}
		}
		rd->flush_output();
		const std::vector<Array> outputs = peer->named("output");
		ASSERT_EQ(outputs.size(), 1u);
		const PackedStringArray texts = outputs[0][0];
		const PackedInt32Array types = outputs[0][1];
		std::vector<std::string> got_texts;
		std::vector<int> got_types;
		for (int i = 0; i < texts.size(); i++) {
			got_texts.push_back(S(texts[i]));
			got_types.push_back(types[i]);
		}
		EXPECT_EQ(got_texts, c.texts);
		EXPECT_EQ(got_types, c.types);
	}
}

TEST_F(RemoteDebuggerTest, OutputBudgetCutsAndDropsForTheRestOfTheSecond) {
	String big;
	for (int i = 0; i < 40000; i++) {
		big += "x";
	}
	print_line(big);
	print_line("dropped");
	rd->flush_output();
	std::vector<Array> outputs = peer->named("output");
	ASSERT_EQ(outputs.size(), 1u);
	const PackedStringArray texts = outputs[0][0];
	const PackedInt32Array types = outputs[0][1];
	ASSERT_EQ(texts.size(), 2);
	EXPECT_EQ(texts[0].length(), 32768 + 5);
	EXPECT_TRUE(texts[0].ends_with("x[...]"));
	EXPECT_EQ(S(texts[1]), "[output overflow, print less text!]");
	EXPECT_EQ(types[1], (int)RemoteDebugger::MESSAGE_TYPE_ERROR);

	// A second later the budget is back.
	peer->sent.clear();
	os->now_usec += 1'100'000;
	rd->flush_output();
	print_line("back");
	rd->flush_output();
	outputs = peer->named("output");
	ASSERT_EQ(outputs.size(), 1u);
	EXPECT_EQ(PackedStringArray(outputs[0][0]), PackedStringArray({ "back" }));
}

TEST_F(RemoteDebuggerTest, ErrorBudgetSendsOneNoticeThenDrops) {
	// The first flush starts the accounting second.
	rd->flush_output();
	for (int i = 0; i < 402; i++) {
		rd->send_error("f", "file", i, "err" + String::num_int64(i), "", false, ERR_HANDLER_ERROR);
	}
	rd->send_error("f", "file", 1, "warn", "", false, ERR_HANDLER_WARNING);
	rd->flush_output();
	std::vector<DebuggerMarshalls::OutputError> errors = sent_errors();
	ASSERT_EQ(errors.size(), 402u); // 400 errors, the notice, the warning.
	EXPECT_EQ(S(errors[399].error), "err399");
	EXPECT_EQ(S(errors[400].error), "TOO_MANY_ERRORS");
	EXPECT_EQ(S(errors[400].error_description), "Too many errors! Ignoring errors for up to 1 second.");
	EXPECT_EQ(errors[400].source_line, -1);
	EXPECT_TRUE(errors[400].source_file.is_empty());
	EXPECT_TRUE(errors[401].warning);

	peer->sent.clear();
	rd->send_error("f", "file", 1, "still dropped", "", false, ERR_HANDLER_ERROR);
	rd->flush_output();
	EXPECT_TRUE(sent_errors().empty());
	os->now_usec += 1'100'000;
	rd->flush_output();
	rd->send_error("f", "file", 1, "forwarded", "", false, ERR_HANDLER_ERROR);
	rd->flush_output();
	errors = sent_errors();
	ASSERT_EQ(errors.size(), 1u);
	EXPECT_EQ(S(errors[0].error), "forwarded");
}

TEST_F(RemoteDebuggerTest, WarningOverflowNoticeIsNotAWarning) {
	for (int i = 0; i < 405; i++) {
		rd->send_error("f", "file", i, "w", "", false, ERR_HANDLER_WARNING);
	}
	rd->flush_output();
	const std::vector<DebuggerMarshalls::OutputError> errors = sent_errors();
	ASSERT_EQ(errors.size(), 401u);
	EXPECT_EQ(S(errors[400].error), "TOO_MANY_WARNINGS");
	EXPECT_EQ(S(errors[400].error_description), "Too many warnings! Ignoring warnings for up to 1 second.");
	EXPECT_FALSE(errors[400].warning);
}

TEST_F(RemoteDebuggerTest, ErrorReportsCarryTimeAndScriptStack) {
	BreakLang lang;
	lang.set_stack({ { "res://main.zv", "_ready", 12 } });
	ScriptLanguageRegistry::register_language(&lang);
	os->now_usec = (3'723'456ULL) * 1000; // 1 h 2 min 3 s 456 ms.
	{
		ErrorCapture errors;
		ERR_PRINT("Something broke.");
	}
	rd->flush_output();
	const std::vector<DebuggerMarshalls::OutputError> errors = sent_errors();
	ASSERT_EQ(errors.size(), 1u);
	const DebuggerMarshalls::OutputError &e = errors[0];
	EXPECT_EQ(S(e.error), "Something broke.");
	EXPECT_EQ(e.hours, 1);
	EXPECT_EQ(e.minutes, 2);
	EXPECT_EQ(e.seconds, 3);
	EXPECT_EQ(e.milliseconds, 456);
	EXPECT_FALSE(e.warning);
	ASSERT_EQ(e.callstack.size(), 1);
	EXPECT_EQ(S(e.callstack[0].func), "_ready");
	EXPECT_EQ(e.callstack[0].line, 12);
}

TEST_F(RemoteDebuggerTest, RefusedMessagesAreCountedAndReported) {
	peer->accept_limit = 0;
	rd->send_message("a", Array());
	rd->send_message("b", Array());
	// The notice itself is refused: the count keeps growing.
	rd->flush_output();
	EXPECT_EQ(peer->refused, 3);

	peer->accept_limit = 1 << 30;
	rd->flush_output();
	std::vector<DebuggerMarshalls::OutputError> errors = sent_errors();
	ASSERT_EQ(errors.size(), 1u);
	EXPECT_EQ(S(errors[0].error), "TOO_MANY_MESSAGES");
	EXPECT_EQ(S(errors[0].error_description), "Too many messages! 3 messages were dropped. Profiling might misbheave, try raising 'network/limits/debugger/max_queued_messages' in project setting.");
	peer->sent.clear();
	rd->flush_output();
	EXPECT_TRUE(peer->named("error").empty());
}

TEST_F(RemoteDebuggerTest, NothingIsQueuedOrSentWhileDisconnected) {
	peer->connected = false;
	print_line("lost");
	rd->send_error("f", "file", 1, "lost", "", false, ERR_HANDLER_ERROR);
	rd->send_message("x", Array());
	peer->connected = true;
	rd->flush_output();
	EXPECT_TRUE(peer->sent.empty());
}

TEST_F(RemoteDebuggerTest, IncomingMessagesAreCheckedAndRouted) {
	peer->queue("breakpoint", arr("res://a.zv", 5, true));
	peer->queue("set_skip_breakpoints", arr(true));
	peer->queue("set_ignore_error_breaks", arr(true));
	peer->queue("breakpoint", arr("res://a.zv", 6)); // Too short.
	peer->queue("nobody:listens", Array());
	peer->queue("breakpoint", arr("res://b.zv", 1, true), 12345); // No such thread.
	Array bad_envelope;
	bad_envelope.push_back(1);
	bad_envelope.push_back(1);
	bad_envelope.push_back(Array());
	peer->incoming.push_back(bad_envelope);
	peer->incoming.push_back(arr("x", 1));

	ErrorCapture errors;
	rd->poll_events(false);
	EXPECT_TRUE(sd->is_breakpoint(5, "res://a.zv"));
	EXPECT_FALSE(sd->is_breakpoint(6, "res://a.zv"));
	EXPECT_FALSE(sd->is_breakpoint(1, "res://b.zv"));
	EXPECT_TRUE(sd->is_skipping_breakpoints());
	EXPECT_TRUE(sd->is_ignoring_error_breaks());

	std::vector<std::string> reported;
	for (const CapturedError &e : errors.errors) {
		reported.push_back(e.error);
	}
	EXPECT_EQ(reported, std::vector<std::string>({
								"Condition \"cmd[0].get_type() != Variant::STRING\" is true. Continuing.",
								"Condition \"cmd.size() != 3\" is true. Continuing.",
								"Condition \"p_data.size() < 3\" is true. Returning: ERR_INVALID_DATA",
						}));

	peer->queue("breakpoint", arr("res://a.zv", 5, false));
	rd->poll_events(false);
	EXPECT_FALSE(sd->is_breakpoint(5, "res://a.zv"));
}

// Records what the front end switches.
struct ToggleLog {
	std::vector<std::pair<bool, Array>> toggles;
	static void toggle(void *p_user, bool p_enable, const Array &p_opts) {
		static_cast<ToggleLog *>(p_user)->toggles.push_back({ p_enable, p_opts });
	}
};

TEST_F(RemoteDebuggerTest, ProfilerCommands) {
	ToggleLog log;
	EngineDebugger::register_profiler("mine", EngineDebugger::Profiler(&log, ToggleLog::toggle, nullptr, nullptr));

	struct Case {
		Array data;
		const char *name;
		const char *report;
	};
	const Case cases[] = {
		{ Array(), "profiler:mine", "Condition \"p_data.is_empty()\" is true. Returning: ERR_INVALID_DATA" },
		{ arr(1), "profiler:mine", "Condition \"p_data[0].get_type() != Variant::BOOL\" is true. Returning: ERR_INVALID_DATA" },
		{ arr(true), "profiler:unknown", "Condition \"!has_profiler(p_cmd)\" is true. Returning: ERR_UNAVAILABLE" },
		{ arr(true, 5), "profiler:mine", "Condition \"p_data[1].get_type() != Variant::ARRAY\" is true. Returning: ERR_INVALID_DATA" },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		peer->queue(c.name, c.data);
		rd->poll_events(false);
		ASSERT_EQ(errors.count(), 1u) << c.report;
		EXPECT_EQ(errors.last().error, c.report);
	}
	EXPECT_TRUE(log.toggles.empty());
	EXPECT_FALSE(EngineDebugger::is_profiling("unknown"));

	peer->queue("profiler:mine", arr(true, arr(16, false)));
	peer->queue("profiler:mine", arr(false));
	rd->poll_events(false);
	ASSERT_EQ(log.toggles.size(), 2u);
	EXPECT_TRUE(log.toggles[0].first);
	EXPECT_EQ(log.toggles[0].second, arr(16, false));
	EXPECT_FALSE(log.toggles[1].first);
	EXPECT_FALSE(EngineDebugger::is_profiling("mine"));
}

TEST_F(RemoteDebuggerTest, ReloadsWaitForTheIdlePollAndFullReloadWins) {
	BreakLang lang;
	ScriptLanguageRegistry::register_language(&lang);
	peer->queue("reload_scripts", arr("res://a.zv"));
	peer->queue("reload_all_scripts");
	rd->poll_events(false);
	EXPECT_EQ(lang.reload_all_count, 0);

	rd->poll_events(true);
	EXPECT_EQ(lang.reload_all_count, 1);
	EXPECT_TRUE(lang.reloads.empty());
	// The path list was emptied with it.
	rd->poll_events(true);
	EXPECT_TRUE(lang.reloads.empty());
	EXPECT_EQ(lang.reload_all_count, 1);
}

TEST_F(RemoteDebuggerTest, ReloadOfUnloadableScriptIsReportedAndSkipped) {
	BreakLang lang;
	ScriptLanguageRegistry::register_language(&lang);
	peer->queue("reload_scripts", arr("res://missing.zv"));
	ErrorCapture errors;
	rd->poll_events(true);
	bool found = false;
	for (const CapturedError &e : errors.errors) {
		if (e.message.rfind("Could not reload script 'res://missing.zv': ", 0) == 0) {
			found = true;
			EXPECT_EQ(e.error, "Condition \"err != OK\" is true. Continuing.");
		}
	}
	EXPECT_TRUE(found);
	ASSERT_EQ(lang.reloads.size(), 1u);
	EXPECT_TRUE(lang.reloads[0].is_empty());
}

// The break loop, driven by messages queued before the break.
class RemoteBreakTest : public RemoteDebuggerTest {
protected:
	BreakLang lang;
	TInstance instance;
	Object owner;

	void SetUp() override {
		RemoteDebuggerTest::SetUp();
		lang.set_stack({ { "res://player.zv", "jump", 14 }, { "res://main.zv", "_process", 3 } });
		lang.locals = { { { "height", 2 } }, {} };
		lang.members = { { { "speed", 7 } }, {} };
		lang.globals = { { "G", String("g") } };
		lang.error = "Breakpoint";
		instance.owner = &owner;
		lang.instances = { &instance };
	}

	void brk(bool p_error = false) {
		sd->script_debug(&lang, true, p_error);
	}
};

TEST_F(RemoteBreakTest, StackAndVariablesAnswers) {
	peer->queue("get_stack_dump");
	peer->queue("get_stack_frame_vars", arr(0));
	peer->queue("continue");
	brk();

	EXPECT_EQ(peer->names(), std::vector<std::string>({ "debug_enter", "stack_dump", "stack_frame_vars", "stack_frame_var", "stack_frame_var", "stack_frame_var", "stack_frame_var", "debug_exit" }));
	EXPECT_EQ(peer->named("debug_enter")[0], arr(true, "Breakpoint", true, (int64_t)Thread::MAIN_ID));
	EXPECT_EQ(peer->named("stack_dump")[0], arr(6, "res://player.zv", 14, "jump", "res://main.zv", 3, "_process"));
	EXPECT_EQ(peer->named("stack_frame_vars")[0], arr(4));
	const std::vector<Array> vars = peer->named("stack_frame_var");
	EXPECT_EQ(vars[0], arr("height", 0, (int)Variant::INT, 2));
	EXPECT_EQ(S(vars[1][0]), "self");
	EXPECT_EQ((int)vars[1][1], 1);
	EXPECT_EQ(vars[2], arr("speed", 1, (int)Variant::INT, 7));
	EXPECT_EQ(vars[3], arr("G", 2, (int)Variant::STRING, "g"));
	EXPECT_TRUE(peer->named("debug_exit")[0].is_empty());
}

TEST_F(RemoteBreakTest, SteppingCommandsSetTheCounters) {
	struct Case {
		const char *command;
		int depth;
		int lines_left;
	};
	const Case cases[] = { { "step", -1, 1 }, { "next", 0, 1 }, { "continue", -1, -1 } };
	for (const Case &c : cases) {
		sd->set_depth(5);
		sd->set_lines_left(5);
		peer->queue(c.command);
		brk();
		EXPECT_EQ(sd->get_depth(), c.depth) << c.command;
		EXPECT_EQ(sd->get_lines_left(), c.lines_left) << c.command;
	}
}

TEST_F(RemoteBreakTest, RefusedBreaks) {
	// Skipping breakpoints: a breakpoint returns at once, an error break still stops.
	sd->set_skip_breakpoints(true);
	brk(false);
	EXPECT_TRUE(peer->sent.empty());
	peer->queue("continue");
	brk(true);
	EXPECT_EQ(peer->names(), std::vector<std::string>({ "debug_enter", "debug_exit" }));

	// Ignoring error breaks.
	peer->sent.clear();
	sd->set_skip_breakpoints(false);
	sd->set_ignore_error_breaks(true);
	brk(true);
	EXPECT_TRUE(peer->sent.empty());
	sd->set_ignore_error_breaks(false);

	// A transport that cannot block.
	peer->blocking = false;
	brk();
	EXPECT_TRUE(peer->sent.empty());
	peer->blocking = true;

	// No connection.
	peer->connected = false;
	ErrorCapture errors;
	brk();
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition \"!is_peer_connected()\" is true.");
	EXPECT_EQ(errors.last().message, "Script Debugger failed to connect, but being used anyway.");

	// A direct call without a break language.
	peer->connected = true;
	errors.clear();
	rd->debug();
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Parameter \"script_lang\" is null.");
}

TEST_F(RemoteBreakTest, UnexpectedCommandsInsideTheBreak) {
	peer->queue("frobnicate");
	peer->queue("nobody:listens");
	peer->queue("get_stack_frame_vars", arr()); // Malformed: skipped, the break goes on.
	peer->queue("breakpoint", arr("res://x.zv", 2, true));
	peer->queue("reload_all_scripts");
	peer->queue("break");
	ScriptLanguageRegistry::register_language(&lang);
	ErrorCapture errors;
	brk();
	std::vector<std::string> reported;
	for (const CapturedError &e : errors.errors) {
		reported.push_back(e.message.empty() ? e.error : e.message);
	}
	EXPECT_EQ(reported, std::vector<std::string>({
								"Unknown message received from debugger: frobnicate.",
								"Condition \"_try_capture(command, data, captured) != OK\" is true. Continuing.",
								"Condition \"data.size() != 1\" is true. Continuing.",
								"Got break when already broke!",
						}));
	EXPECT_EQ(errors.errors[0].type, ERR_HANDLER_WARNING);
	EXPECT_TRUE(sd->is_breakpoint(2, "res://x.zv"));
	EXPECT_EQ(peer->names().back(), "debug_exit");
	// The reload waits for the next idle poll.
	EXPECT_EQ(lang.reload_all_count, 0);
	rd->poll_events(true);
	EXPECT_EQ(lang.reload_all_count, 1);
}

TEST_F(RemoteBreakTest, LostConnectionEndsTheBreakWithoutChangingCounters) {
	sd->set_depth(3);
	sd->set_lines_left(4);
	int polls = 0;
	peer->on_poll = [&polls](FakePeer &p) {
		if (++polls == 3) {
			p.connected = false;
		}
	};
	brk();
	EXPECT_EQ(peer->names(), std::vector<std::string>({ "debug_enter" }));
	EXPECT_EQ(sd->get_depth(), 3);
	EXPECT_EQ(sd->get_lines_left(), 4);
	// The loop slept between polls instead of spinning.
	EXPECT_GE(os->slept_usec, 20'000u);
}

TEST_F(RemoteBreakTest, EvaluateUsesLocalsAndEndsWithoutInstance) {
	peer->queue("evaluate", arr("height * 10 + 1", 0));
	peer->queue("evaluate", arr("1", 1)); // No instance at level 1: the break ends.
	brk();
	// Reports from the evaluation's inputs (whatever global classes earlier code left
	// behind) may travel as "error" in between.
	std::vector<std::string> names;
	for (const std::string &n : peer->names()) {
		if (n != "error") {
			names.push_back(n);
		}
	}
	EXPECT_EQ(names, std::vector<std::string>({ "debug_enter", "evaluation_return", "debug_exit" }));
	EXPECT_EQ(peer->named("evaluation_return")[0], arr("height * 10 + 1", 3, (int)Variant::INT, 21));
}

TEST_F(RemoteBreakTest, WorkerThreadBreakGetsItsOwnMessageList) {
	int64_t worker_id = 0;
	peer->on_put = [&worker_id](FakePeer &p, const Array &p_msg) {
		if (S(p_msg[0]) == "debug_enter") {
			worker_id = p_msg[2].operator Array()[3];
			p.queue("get_stack_dump", Array(), worker_id);
			p.queue("continue", Array(), worker_id);
		}
	};
	// Addressed to a thread that is not in a break: dropped without a report.
	peer->queue("continue", Array(), 999999);
	ErrorCapture errors;
	std::thread worker([this] { brk(); });
	worker.join();
	EXPECT_NE(worker_id, (int64_t)Thread::MAIN_ID);
	EXPECT_EQ(peer->names(), std::vector<std::string>({ "debug_enter", "stack_dump", "debug_exit" }));
	EXPECT_TRUE(errors.empty());
	// The worker's list is gone: a command for it now goes nowhere.
	peer->queue("breakpoint", arr("res://late.zv", 1, true), worker_id);
	rd->poll_events(false);
	EXPECT_FALSE(sd->is_breakpoint(1, "res://late.zv"));
}

Input::MouseMode g_mouse_mode = Input::MOUSE_MODE_VISIBLE;
std::vector<int> g_mouse_sets;

TEST_F(RemoteBreakTest, MainThreadBreakFreesAndRestoresTheMouse) {
	Input *input = memnew(Input);
	Input::get_mouse_mode_func = [] { return g_mouse_mode; };
	Input::set_mouse_mode_func = [](Input::MouseMode p_mode) {
		g_mouse_mode = p_mode;
		g_mouse_sets.push_back(p_mode);
	};
	g_mouse_mode = Input::MOUSE_MODE_CAPTURED;
	g_mouse_sets.clear();
	Input::MouseMode during = Input::MOUSE_MODE_MAX;
	// Seen from inside the loop, after the break was announced.
	peer->on_poll = [&during](FakePeer &p) {
		if (during == Input::MOUSE_MODE_MAX) {
			during = g_mouse_mode;
			p.queue("continue");
		}
	};
	brk();
	EXPECT_EQ(during, Input::MOUSE_MODE_VISIBLE);
	EXPECT_EQ(g_mouse_mode, Input::MOUSE_MODE_CAPTURED);
	EXPECT_EQ(g_mouse_sets, std::vector<int>({ Input::MOUSE_MODE_VISIBLE, Input::MOUSE_MODE_CAPTURED }));

	// A visible mouse is left alone.
	g_mouse_sets.clear();
	g_mouse_mode = Input::MOUSE_MODE_VISIBLE;
	during = Input::MOUSE_MODE_MAX;
	brk();
	EXPECT_TRUE(g_mouse_sets.empty());

	peer->on_poll = nullptr;
	Input::get_mouse_mode_func = nullptr;
	Input::set_mouse_mode_func = nullptr;
	memdelete(input);
}

TEST_F(RemoteDebuggerTest, CoreBreakCommandRunsTheBreakLoop) {
	BreakLang lang;
	lang.set_stack({ { "res://a.zv", "f", 1 } });
	peer->on_put = [](FakePeer &p, const Array &p_msg) {
		if (S(p_msg[0]) == "debug_enter") {
			p.queue("continue");
		}
	};
	// Outside any script the thread has no break language: the break is refused.
	peer->queue("break");
	ErrorCapture errors;
	rd->poll_events(false);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Parameter \"script_lang\" is null.");

	// With the language a script recorded for the thread, the break runs.
	sd->set_break_language(&lang);
	rd->flush_output(); // The report above goes out as "error".
	peer->sent.clear();
	peer->queue("break");
	rd->poll_events(false);
	EXPECT_EQ(peer->names(), std::vector<std::string>({ "debug_enter", "debug_exit" }));
	sd->set_break_language(nullptr);
}

} // namespace
