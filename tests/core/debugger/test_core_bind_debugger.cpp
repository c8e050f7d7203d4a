#include "core/core_bind_debugger.h"

#include "core/debugger/engine_profiler.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "test_debugger_common.h"
#include "test_error_capture.h"

#include <thread>

namespace {

// Answers captures the way the test asks.
class CaptureTarget : public Object {
	ZVCLASS(CaptureTarget, Object);

public:
	Variant answer = true;
	std::vector<std::string> seen;
	Variant on_message(const String &p_msg, const Array &p_data) {
		seen.push_back(S(p_msg) + "/" + std::to_string(p_data.size()));
		return answer;
	}
	Variant needs_three(const String &, const Array &, int) { return true; }
};

class CoreBindDebuggerTest : public DebuggerFixture {
protected:
	CoreBind::EngineDebugger *bind = nullptr;

	void SetUp() override {
		DebuggerFixture::SetUp();
		if (!ClassDB::class_exists("RefCounted")) {
			ClassDB::register_class<RefCounted>();
		}
		if (!ClassDB::class_exists("EngineProfiler")) {
			ClassDB::register_class<EngineProfiler>();
		}
		if (!ClassDB::class_exists("EngineDebugger")) {
			ClassDB::register_class<CoreBind::EngineDebugger>();
		}
		bind = memnew(CoreBind::EngineDebugger);
	}
	void TearDown() override {
		if (bind) {
			memdelete(bind);
		}
		DebuggerFixture::TearDown();
	}
};

TEST_F(CoreBindDebuggerTest, WithoutDebuggerEachMethodReports) {
	EXPECT_EQ(CoreBind::EngineDebugger::get_singleton(), bind);
	EXPECT_FALSE(bind->is_active());

	const char *active = "Condition \"!::EngineDebugger::is_active()\" is true.";
	const char *script = "Condition \"!::EngineDebugger::get_script_debugger()\" is true.";
	const char *script0 = "Condition \"!::EngineDebugger::get_script_debugger()\" is true. Returning: 0";
	const char *script_false = "Condition \"!::EngineDebugger::get_script_debugger()\" is true. Returning: false";
	struct Case {
		std::function<void(CoreBind::EngineDebugger *)> call;
		const char *function;
		const char *condition;
		const char *message;
	};
	const Case cases[] = {
		{ [](auto *b) { b->send_message("x", Array()); }, "send_message", active, "Can't send message. No active debugger" },
		{ [](auto *b) { b->debug(); }, "debug", active, "Can't send debug. No active debugger" },
		{ [](auto *b) { b->script_debug(nullptr); }, "script_debug", script, "Can't send debug. No active debugger" },
		{ [](auto *b) { b->line_poll(); }, "line_poll", active, "Can't poll. No active debugger" },
		{ [](auto *b) { b->set_lines_left(1); }, "set_lines_left", script, "Can't set lines left. No active debugger" },
		{ [](auto *b) { EXPECT_EQ(b->get_lines_left(), 0); }, "get_lines_left", script0, "Can't get lines left. No active debugger" },
		{ [](auto *b) { b->set_depth(1); }, "set_depth", script, "Can't set depth. No active debugger" },
		{ [](auto *b) { EXPECT_EQ(b->get_depth(), 0); }, "get_depth", script0, "Can't get depth. No active debugger" },
		{ [](auto *b) { EXPECT_FALSE(b->is_breakpoint(1, "a")); }, "is_breakpoint", script_false, "Can't check breakpoint. No active debugger" },
		{ [](auto *b) { EXPECT_FALSE(b->is_skipping_breakpoints()); }, "is_skipping_breakpoints", script_false, "Can't check skipping breakpoint. No active debugger" },
		{ [](auto *b) { b->insert_breakpoint(1, "a"); }, "insert_breakpoint", script, "Can't insert breakpoint. No active debugger" },
		{ [](auto *b) { b->remove_breakpoint(1, "a"); }, "remove_breakpoint", script, "Can't remove breakpoint. No active debugger" },
		{ [](auto *b) { b->clear_breakpoints(); }, "clear_breakpoints", script, "Can't clear breakpoints. No active debugger" },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		c.call(bind);
		ASSERT_EQ(errors.count(), 1u) << c.function;
		EXPECT_EQ(errors.last().function, c.function);
		EXPECT_EQ(errors.last().error, c.condition);
		EXPECT_EQ(errors.last().message, c.message);
	}

	// The registries work without a debugger; switching a profiler needs one and is silent.
	ErrorCapture errors;
	Ref<EngineProfiler> prof;
	prof.instantiate();
	bind->register_profiler("mine", prof);
	EXPECT_TRUE(bind->has_profiler("mine"));
	bind->profiler_add_frame_data("mine", arr(1));
	bind->profiler_enable("mine", true);
	EXPECT_FALSE(bind->is_profiling("mine"));
	EXPECT_TRUE(errors.empty());
}

TEST_F(CoreBindDebuggerTest, ProfilerRegistration) {
	EngineDebugger::initialize("local://", false, false, Vector<String>(), nullptr);
	Ref<EngineProfiler> prof;
	prof.instantiate();

	ErrorCapture errors;
	bind->register_profiler("scripts", prof); // The terminal debugger's own.
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition \"profilers.has(p_name) || has_profiler(p_name)\" is true.");
	EXPECT_EQ(errors.last().message, "Profiler name already in use: 'scripts'.");
	EXPECT_FALSE(prof->is_bound());

	errors.clear();
	bind->register_profiler("first", prof);
	bind->register_profiler("second", prof);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition \"p_profiler->is_bound()\" is true.");
	EXPECT_EQ(errors.last().message, "Profiler already registered.");
	EXPECT_FALSE(bind->has_profiler("second"));

	errors.clear();
	bind->register_profiler("null", Ref<EngineProfiler>());
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition \"p_profiler.is_null()\" is true.");

	bind->profiler_enable("first", true);
	EXPECT_TRUE(bind->is_profiling("first"));
	bind->unregister_profiler("first");
	EXPECT_FALSE(bind->has_profiler("first"));
	EXPECT_FALSE(prof->is_bound());
	bind->register_profiler("again", prof);
	EXPECT_TRUE(bind->has_profiler("again"));

	errors.clear();
	bind->unregister_profiler("scripts");
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().message, "Profiler not registered: 'scripts'.");
	EXPECT_TRUE(bind->has_profiler("scripts"));

	// Destroying the singleton drops its references: the profiler unbinds when nothing else holds it.
	EngineProfiler *raw = prof.ptr();
	(void)raw;
	prof.unref();
	memdelete(bind);
	bind = nullptr;
	EXPECT_FALSE(EngineDebugger::has_profiler("again"));
}

TEST_F(CoreBindDebuggerTest, MessageCaptures) {
	CaptureTarget target;
	const Callable cb = callable_mp(&target, &CaptureTarget::on_message);

	bind->register_message_capture("game", cb);
	ErrorCapture errors;
	bind->register_message_capture("game", callable_mp(&target, &CaptureTarget::needs_three));
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition \"captures.has(p_name) || has_capture(p_name)\" is true.");
	EXPECT_EQ(errors.last().message, "Capture already registered: 'game'.");

	// A capture the engine registered itself cannot be removed from here.
	EngineDebugger::register_message_capture("engine", EngineDebugger::Capture(nullptr, [](void *, const String &, const Array &, bool &) { return OK; }));
	errors.clear();
	bind->unregister_message_capture("engine");
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().message, "Capture not registered: 'engine'.");
	EXPECT_TRUE(bind->has_capture("engine"));

	struct Case {
		Variant answer;
		Error result;
		bool captured;
		const char *report;
	};
	const Case cases[] = {
		{ true, OK, true, "" },
		{ false, OK, false, "" },
		{ 1, FAILED, false, "Condition \"retval.get_type() != Variant::BOOL\" is true. Returning: FAILED" },
	};
	EngineDebugger::initialize("local://", false, false, Vector<String>(), nullptr);
	for (const Case &c : cases) {
		target.answer = c.answer;
		errors.clear();
		bool captured = false;
		// The handler the engine debugger was given, called the way it calls it.
		const Error err = EngineDebugger::get_singleton()->capture_parse("game", "cmd", arr(1, 2), captured);
		EXPECT_EQ(err, c.result);
		EXPECT_EQ(captured, c.captured);
		if (c.report[0]) {
			ASSERT_EQ(errors.count(), 1u);
			EXPECT_EQ(errors.last().function, "call_capture");
			EXPECT_EQ(errors.last().error, c.report);
			EXPECT_EQ(errors.last().message.rfind("Error calling 'capture' to callable: '", 0), 0u);
			EXPECT_NE(errors.last().message.find("'. Return type is not bool."), std::string::npos);
		} else {
			EXPECT_TRUE(errors.empty());
		}
	}
	EXPECT_EQ(target.seen, std::vector<std::string>({ "cmd/2", "cmd/2", "cmd/2" }));

	// A callable that cannot take the two arguments fails the call.
	bind->register_message_capture("strict", callable_mp(&target, &CaptureTarget::needs_three));
	errors.clear();
	bool captured = true;
	EXPECT_EQ(EngineDebugger::get_singleton()->capture_parse("strict", "cmd", Array(), captured), FAILED);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition \"err.error != Callable::CallError::CALL_OK\" is true. Returning: FAILED");
	EXPECT_EQ(errors.last().message.rfind("Error calling 'capture' to callable: ", 0), 0u);
	bind->unregister_message_capture("strict");

	bind->unregister_message_capture("game");
	EXPECT_FALSE(bind->has_capture("game"));
}

TEST_F(CoreBindDebuggerTest, DestructorRemovesCaptures) {
	CaptureTarget target;
	bind->register_message_capture("game", callable_mp(&target, &CaptureTarget::on_message));
	memdelete(bind);
	bind = nullptr;
	EXPECT_FALSE(EngineDebugger::has_capture("game"));
}

TEST_F(CoreBindDebuggerTest, BreakpointsAndSteppingWithADebugger) {
	EngineDebugger::initialize("local://", false, false, Vector<String>(), nullptr);
	ErrorCapture errors;
	EXPECT_TRUE(bind->is_active());
	bind->insert_breakpoint(10, "res://a.zv");
	EXPECT_TRUE(bind->is_breakpoint(10, "res://a.zv"));
	EXPECT_FALSE(bind->is_breakpoint(11, "res://a.zv"));
	EXPECT_FALSE(bind->is_breakpoint(10, "res://b.zv"));
	bind->remove_breakpoint(10, "res://a.zv");
	EXPECT_TRUE(EngineDebugger::get_script_debugger()->get_breakpoints().is_empty());
	bind->remove_breakpoint(10, "res://a.zv");
	EXPECT_FALSE(bind->is_skipping_breakpoints());

	bind->set_depth(4);
	bind->set_lines_left(2);
	int other_depth = 0;
	std::thread worker([&] { other_depth = bind->get_depth(); });
	worker.join();
	EXPECT_EQ(other_depth, -1);
	EXPECT_EQ(bind->get_depth(), 4);
	EXPECT_EQ(bind->get_lines_left(), 2);
	bind->set_depth(-1);
	bind->set_lines_left(-1);
	EXPECT_TRUE(errors.empty());
}

} // namespace
