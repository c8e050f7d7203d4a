#include "core/debugger/engine_debugger.h"

#include "core/debugger/local_debugger.h"
#include "core/debugger/remote_debugger.h"
#include "test_debugger_common.h"
#include "test_error_capture.h"

#include <atomic>
#include <thread>

namespace {

// Records every call a profiler record receives.
struct ProfilerLog {
	std::vector<std::string> calls;
	std::vector<double> ticks;
	Array last_opts;

	static void toggle(void *p_user, bool p_enable, const Array &p_opts) {
		ProfilerLog *log = static_cast<ProfilerLog *>(p_user);
		log->calls.push_back(p_enable ? "on" : "off");
		log->last_opts = p_opts;
	}
	static void add(void *p_user, const Array &p_data) {
		static_cast<ProfilerLog *>(p_user)->calls.push_back("add " + std::to_string(p_data.size()));
	}
	static void tick(void *p_user, double p_frame, double p_process, double p_physics, double p_physics_frame) {
		ProfilerLog *log = static_cast<ProfilerLog *>(p_user);
		log->calls.push_back("tick");
		log->ticks = { p_frame, p_process, p_physics, p_physics_frame };
	}
};

// Counts polls, so the line-poll cadence shows.
class CountingDebugger : public EngineDebugger {
public:
	std::vector<bool> polls;
	void poll_events(bool p_is_idle) override { polls.push_back(p_is_idle); }
	void send_message(const String &, const Array &) override {}
	void send_error(const String &, const String &, int, const String &, const String &, bool, ErrorHandlerType) override {}
	void debug(bool, bool) override {}
};

class EngineDebuggerTest : public DebuggerFixture {};

TEST_F(EngineDebuggerTest, RegistryMisuseIsReportedAndChangesNothing) {
	ProfilerLog log;
	EngineDebugger::register_profiler("prof", EngineDebugger::Profiler(&log, ProfilerLog::toggle, ProfilerLog::add, ProfilerLog::tick));
	EngineDebugger::register_message_capture("cap", EngineDebugger::Capture(nullptr, [](void *, const String &, const Array &, bool &r_captured) {
		r_captured = true;
		return OK;
	}));
	EngineDebugger::register_uri_handler("x://", [](const String &) -> RemoteDebuggerPeer * { return nullptr; });

	struct Case {
		std::function<void()> action;
		const char *condition;
		const char *message;
	};
	const Case cases[] = {
		{ [] { EngineDebugger::register_profiler("prof", EngineDebugger::Profiler()); }, "Condition \"profilers.has(p_name)\" is true.", "Profiler already registered: 'prof'." },
		{ [] { EngineDebugger::unregister_profiler("none"); }, "Condition \"!profilers.has(p_name)\" is true.", "Profiler not registered: 'none'." },
		{ [] { EngineDebugger::profiler_add_frame_data("none", Array()); }, "Condition \"!profilers.has(p_name)\" is true.", "Can't add frame data, no profiler: 'none'." },
		{ [] { EngineDebugger::register_message_capture("cap", EngineDebugger::Capture()); }, "Condition \"captures.has(p_name)\" is true.", "Capture already registered: 'cap'." },
		{ [] { EngineDebugger::unregister_message_capture("none"); }, "Condition \"!captures.has(p_name)\" is true.", "Capture not registered: 'none'." },
		{ [] { EngineDebugger::register_uri_handler("x://", nullptr); }, "Condition \"protocols.has(p_protocol)\" is true.", "Protocol handler already registered: 'x://'." },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		c.action();
		ASSERT_EQ(errors.count(), 1u) << c.message;
		EXPECT_EQ(errors.last().error, c.condition);
		EXPECT_EQ(errors.last().message, c.message);
	}
	// The first registrations survived.
	EXPECT_TRUE(EngineDebugger::has_profiler("prof"));
	EXPECT_TRUE(log.calls.empty());
	bool captured = false;
	CountingDebugger dbg;
	EXPECT_EQ(dbg.capture_parse("cap", "x", Array(), captured), OK);
	EXPECT_TRUE(captured);
}

TEST_F(EngineDebuggerTest, CaptureParseOfUnknownCapture) {
	CountingDebugger dbg;
	ErrorCapture errors;
	bool captured = true;
	EXPECT_EQ(dbg.capture_parse("nope", "msg", Array(), captured), ERR_UNCONFIGURED);
	EXPECT_FALSE(captured);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition \"!captures.has(p_name)\" is true. Returning: ERR_UNCONFIGURED");
	EXPECT_EQ(errors.last().message, "Capture not registered: 'nope'.");

	errors.clear();
	dbg.profiler_enable("nope", true);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().message, "Can't change profiler state, no profiler: 'nope'.");
}

TEST_F(EngineDebuggerTest, ProfilerLifecycle) {
	ProfilerLog with_toggle;
	ProfilerLog tick_only;
	EngineDebugger::register_profiler("a", EngineDebugger::Profiler(&with_toggle, ProfilerLog::toggle, ProfilerLog::add, ProfilerLog::tick));
	EngineDebugger::register_profiler("b", EngineDebugger::Profiler(&tick_only, nullptr, nullptr, ProfilerLog::tick));
	EXPECT_FALSE(EngineDebugger::is_profiling("a"));

	// Frame data reaches an inactive profiler too; a missing add function is fine.
	EngineDebugger::profiler_add_frame_data("a", arr(1, 2));
	EngineDebugger::profiler_add_frame_data("b", Array());
	EXPECT_EQ(with_toggle.calls, std::vector<std::string>({ "add 2" }));

	EngineDebugger::initialize("local://", false, false, Vector<String>(), nullptr);
	EngineDebugger *dbg = EngineDebugger::get_singleton();
	ASSERT_NE(dbg, nullptr);

	dbg->profiler_enable("a", true, arr("opt"));
	// Without a toggle function the profiler is still marked active.
	dbg->profiler_enable("b", true);
	EXPECT_TRUE(EngineDebugger::is_profiling("a"));
	EXPECT_TRUE(EngineDebugger::is_profiling("b"));
	EXPECT_EQ(with_toggle.last_opts, arr("opt"));

	dbg->iteration(16'000, 4'000, 2'500'000, 1.0 / 60.0);
	EXPECT_EQ(tick_only.calls, std::vector<std::string>({ "tick" }));
	EXPECT_EQ(tick_only.ticks, std::vector<double>({ 0.016, 0.004, 2.5, 1.0 / 60.0 }));

	// Unregistering an active profiler switches it off first; an inactive one goes quietly.
	EngineDebugger::unregister_profiler("a");
	EXPECT_EQ(with_toggle.calls, std::vector<std::string>({ "add 2", "on", "tick", "off" }));
	EXPECT_FALSE(EngineDebugger::has_profiler("a"));

	ProfilerLog idle;
	EngineDebugger::register_profiler("c", EngineDebugger::Profiler(&idle, ProfilerLog::toggle, nullptr, ProfilerLog::tick));
	EngineDebugger::unregister_profiler("c");
	EXPECT_TRUE(idle.calls.empty());

	// Shut-down switches off what still runs and empties every registry.
	ProfilerLog running;
	EngineDebugger::register_profiler("d", EngineDebugger::Profiler(&running, ProfilerLog::toggle, nullptr, nullptr));
	dbg->profiler_enable("d", true);
	EngineDebugger::deinitialize();
	EXPECT_EQ(running.calls, std::vector<std::string>({ "on", "off" }));
	EXPECT_FALSE(EngineDebugger::has_profiler("b"));
	EXPECT_FALSE(EngineDebugger::is_active());
	EXPECT_EQ(EngineDebugger::get_script_debugger(), nullptr);
}

TEST_F(EngineDebuggerTest, InitializeWithoutUsableUriCreatesNoDebugger) {
	const char *uris[] = { "", "nothing-here", "ws://127.0.0.1:6007" };
	for (const char *uri : uris) {
		ErrorCapture errors;
		EngineDebugger::initialize(uri, false, false, Vector<String>(), nullptr);
		EXPECT_FALSE(EngineDebugger::is_active()) << uri;
		EXPECT_TRUE(errors.empty()) << uri;
		// Even an empty URI registers the TCP scheme.
		ErrorCapture second;
		EngineDebugger::register_uri_handler("tcp://", nullptr);
		ASSERT_EQ(second.count(), 1u);
		EXPECT_EQ(second.last().message, "Protocol handler already registered: 'tcp://'.");
		EngineDebugger::deinitialize();
	}
}

TEST_F(EngineDebuggerTest, InitializeLocalSetsFlagsAndBreakpoints) {
	Vector<String> breakpoints;
	breakpoints.push_back("res://a.zv:10");
	breakpoints.push_back("missing_colon");
	breakpoints.push_back("res://b:c.zv:7");

	ErrorCapture errors;
	EngineDebugger::initialize("local://", true, true, breakpoints, nullptr);
	ASSERT_TRUE(EngineDebugger::is_active());
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition \"sp == -1\" is true. Continuing.");
	EXPECT_EQ(errors.last().message, "Invalid breakpoint: 'missing_colon', expected file:line format.");

	ScriptDebugger *sd = EngineDebugger::get_script_debugger();
	EXPECT_TRUE(sd->is_skipping_breakpoints());
	EXPECT_TRUE(sd->is_ignoring_error_breaks());
	EXPECT_TRUE(sd->is_breakpoint(10, "res://a.zv"));
	// The last colon splits: the first one stays in the source.
	EXPECT_TRUE(sd->is_breakpoint(7, "res://b:c.zv"));
	EXPECT_EQ(sd->get_breakpoints().size(), 2u);
	// The terminal debugger brings its own profiler.
	EXPECT_TRUE(EngineDebugger::has_profiler("scripts"));

	// A second start keeps the running debugger.
	EngineDebugger *running = EngineDebugger::get_singleton();
	errors.clear();
	EngineDebugger::initialize("local://", false, false, Vector<String>(), nullptr);
	EXPECT_EQ(EngineDebugger::get_singleton(), running);
	ASSERT_EQ(errors.count(), 2u);
	EXPECT_EQ(errors.errors[0].message, "Protocol handler already registered: 'tcp://'.");
	EXPECT_EQ(errors.errors[1].message, "The engine debugger is already running.");
	EXPECT_TRUE(sd->is_skipping_breakpoints());
}

FakePeer *g_peer = nullptr;

TEST_F(EngineDebuggerTest, InitializeRemoteThroughRegisteredScheme) {
	EngineDebugger::register_uri_handler("fake://", [](const String &p_uri) -> RemoteDebuggerPeer * {
		if (p_uri != "fake://host") {
			return nullptr;
		}
		g_peer = memnew(FakePeer);
		return g_peer;
	});
	EngineDebugger::initialize("fake://refused", false, false, Vector<String>(), nullptr);
	EXPECT_FALSE(EngineDebugger::is_active());

	EngineDebugger::initialize("fake://host", false, false, Vector<String>(), nullptr);
	ASSERT_TRUE(EngineDebugger::is_active());
	ASSERT_NE(g_peer, nullptr);
	ASSERT_EQ(g_peer->sent.size(), 1u);
	EXPECT_EQ(S(g_peer->sent[0][0]), "set_pid");
	EXPECT_EQ(Array(g_peer->sent[0][2]), arr(os->get_process_id()));
	EXPECT_TRUE(EngineDebugger::has_capture("core"));
	EXPECT_TRUE(EngineDebugger::has_capture("profiler"));
	EngineDebugger::deinitialize();
	g_peer = nullptr;
	EXPECT_FALSE(EngineDebugger::has_capture("core"));
}

TEST_F(EngineDebuggerTest, LinePollPollsOnFirstAndEvery2048thCall) {
	CountingDebugger dbg;
	for (int i = 0; i < 4097; i++) {
		dbg.line_poll();
	}
	EXPECT_EQ(dbg.polls, std::vector<bool>({ false, false, false }));
}

TEST_F(EngineDebuggerTest, BreakpointsKeepOnlyLinesWithSources) {
	ScriptDebugger sd;
	sd.insert_breakpoint(10, "res://a.zv");
	sd.insert_breakpoint(10, "res://b.zv");
	EXPECT_TRUE(sd.is_breakpoint(10, "res://a.zv"));
	EXPECT_FALSE(sd.is_breakpoint(11, "res://a.zv"));
	EXPECT_FALSE(sd.is_breakpoint(10, "res://c.zv"));

	sd.remove_breakpoint(10, "res://a.zv");
	EXPECT_EQ(sd.get_breakpoints().size(), 1u);
	sd.remove_breakpoint(10, "res://b.zv");
	EXPECT_TRUE(sd.get_breakpoints().is_empty());
	// Removing what is not there is harmless.
	sd.remove_breakpoint(10, "res://b.zv");
	sd.remove_breakpoint(99, "res://x.zv");
	EXPECT_TRUE(sd.get_breakpoints().is_empty());

	sd.insert_breakpoint(3, "a");
	sd.insert_breakpoint(4, "a");
	sd.clear_breakpoints();
	EXPECT_FALSE(sd.is_breakpoint(3, "a"));
	EXPECT_EQ(sd.breakpoint_find_source("res://typed.zv"), "res://typed.zv");
}

TEST_F(EngineDebuggerTest, SteppingStateIsPerThread) {
	ScriptDebugger sd;
	sd.set_depth(1);
	sd.set_lines_left(5);
	int other_depth = 0;
	int other_lines = 0;
	std::thread worker([&] {
		other_depth = sd.get_depth();
		other_lines = sd.get_lines_left();
		sd.set_depth(7);
	});
	worker.join();
	EXPECT_EQ(other_depth, -1);
	EXPECT_EQ(other_lines, -1);
	EXPECT_EQ(sd.get_depth(), 1);
	EXPECT_EQ(sd.get_lines_left(), 5);
	sd.set_depth(-1);
	sd.set_lines_left(-1);
}

// Records what the script debugger hands to the active debugger.
class RecordingDebugger : public CountingDebugger {
public:
	std::vector<ScriptLanguage *> break_langs;
	std::vector<int> error_stack_sizes;
	std::vector<std::string> errors;
	void debug(bool, bool) override {
		break_langs.push_back(EngineDebugger::get_script_debugger()->get_break_language());
	}
	void send_error(const String &, const String &, int, const String &p_err, const String &, bool, ErrorHandlerType) override {
		errors.push_back(S(p_err));
		error_stack_sizes.push_back(EngineDebugger::get_script_debugger()->get_error_stack_info().size());
	}
	static void install(RecordingDebugger *p_dbg, ScriptDebugger *p_sd) {
		singleton = p_dbg;
		script_debugger = p_sd;
	}
};

TEST_F(EngineDebuggerTest, ScriptDebugSetsBreakLanguageOnlyForTheBreak) {
	RecordingDebugger *dbg = new RecordingDebugger;
	ScriptDebugger *sd = memnew(ScriptDebugger);
	RecordingDebugger::install(dbg, sd);
	BreakLang lang;
	BreakLang outer;

	sd->script_debug(&outer);
	EXPECT_EQ(sd->get_break_language(), nullptr);
	ASSERT_EQ(dbg->break_langs.size(), 1u);
	EXPECT_EQ(dbg->break_langs[0], &outer);

	Vector<ScriptLanguage::ScriptStackEntry> stack;
	stack.resize(2);
	sd->send_error("f", "file", 3, "boom", "descr", false, ERR_HANDLER_SCRIPT, stack);
	EXPECT_EQ(dbg->errors, std::vector<std::string>({ "boom" }));
	EXPECT_EQ(dbg->error_stack_sizes, std::vector<int>({ 2 }));
	// The stack belongs to that one report.
	EXPECT_TRUE(sd->get_error_stack_info().is_empty());

	delete dbg; // Also deletes the script debugger and clears both pointers.
	EXPECT_EQ(EngineDebugger::get_singleton(), nullptr);
	EXPECT_EQ(EngineDebugger::get_script_debugger(), nullptr);
}

} // namespace
