#include "core/debugger/engine_profiler.h"
// First: its helpers must not see the other test helpers' overloads.
#include "tests/core/extension/test_zvextension_script_support.h"

#include "core/config/engine.h"
#include "core/debugger/remote_debugger.h"
#include "core/object/class_db.h"
#include "test_debugger_common.h"
#include "test_error_capture.h"

namespace {

// A script that implements only some of the overridable methods.
class ProfilerScriptInstance : public TInstance {
public:
	std::vector<std::string> implemented;
	std::vector<std::string> calls;
	std::vector<Variant> last_args;
	// Outlives the instance, which the object deletes with itself.
	std::vector<std::string> *sink = nullptr;

	bool has_method(const StringName &p_method) const override {
		for (const std::string &m : implemented) {
			if (m == S(p_method)) {
				return true;
			}
		}
		return false;
	}
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		if (!has_method(p_method)) {
			r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
			return Variant();
		}
		r_error.error = Callable::CallError::CALL_OK;
		calls.push_back(S(p_method));
		if (sink) {
			sink->push_back(S(p_method) + (p_argcount > 0 && p_args[0]->get_type() == Variant::BOOL ? (p_args[0]->operator bool() ? " on" : " off") : ""));
		}
		last_args.clear();
		for (int i = 0; i < p_argcount; i++) {
			last_args.push_back(*p_args[i]);
		}
		return Variant();
	}
};

// Counts the native overrides.
class NativeProfiler : public EngineProfiler {
public:
	std::vector<std::string> *log = nullptr;
	void toggle(bool p_enable, const Array &) override { log->push_back(p_enable ? "on" : "off"); }
	void tick(double, double, double, double) override { log->push_back("tick"); }
};

class EngineProfilerTest : public DebuggerFixture {
protected:
	void SetUp() override {
		DebuggerFixture::SetUp();
		if (!ClassDB::class_exists("RefCounted")) {
			ClassDB::register_class<RefCounted>();
		}
		if (!ClassDB::class_exists("EngineProfiler")) {
			ClassDB::register_class<EngineProfiler>();
		}
	}
};

TEST_F(EngineProfilerTest, BindTwiceAndUnbindUnbound) {
	Ref<EngineProfiler> p;
	p.instantiate();
	EXPECT_FALSE(p->is_bound());
	EXPECT_EQ(p->bind("one"), OK);
	EXPECT_TRUE(p->is_bound());

	ErrorCapture errors;
	EXPECT_EQ(p->bind("two"), ERR_ALREADY_IN_USE);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition \"is_bound()\" is true. Returning: ERR_ALREADY_IN_USE");
	EXPECT_TRUE(EngineDebugger::has_profiler("one"));
	EXPECT_FALSE(EngineDebugger::has_profiler("two"));

	EXPECT_EQ(p->unbind(), OK);
	EXPECT_FALSE(EngineDebugger::has_profiler("one"));
	errors.clear();
	EXPECT_EQ(p->unbind(), ERR_UNCONFIGURED);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition \"!is_bound()\" is true. Returning: ERR_UNCONFIGURED");
}

TEST_F(EngineProfilerTest, TakenNameLeavesTheOtherRegistrationAlone) {
	std::vector<std::string> log;
	Ref<NativeProfiler> first;
	first.instantiate();
	first->log = &log;
	first->bind("shared");
	{
		Ref<EngineProfiler> second;
		second.instantiate();
		ErrorCapture errors;
		EXPECT_EQ(second->bind("shared"), ERR_ALREADY_IN_USE);
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.last().message, "Profiler already registered: 'shared'.");
		EXPECT_FALSE(second->is_bound());
	} // Releasing the refused profiler must not unregister the first one.
	EXPECT_TRUE(EngineDebugger::has_profiler("shared"));
}

TEST_F(EngineProfilerTest, ScriptMethodsAreCalledWhenImplemented) {
	Ref<EngineProfiler> p;
	p.instantiate();
	ProfilerScriptInstance *si = memnew(ProfilerScriptInstance); // Owned by the object.
	si->implemented = { "_tick" };
	si->owner = p.ptr();
	p->set_script_instance(si);

	p->toggle(true, arr(1));
	p->add_frame(arr(2));
	p->tick(0.5, 0.25, 0.125, 1.0 / 60.0);
	EXPECT_EQ(si->calls, std::vector<std::string>({ "_tick" }));
	EXPECT_EQ(si->last_args, std::vector<Variant>({ 0.5, 0.25, 0.125, 1.0 / 60.0 }));

	si->implemented = { "_toggle", "_add_frame" };
	p->toggle(false, arr("opt"));
	EXPECT_EQ(si->last_args, std::vector<Variant>({ false, arr("opt") }));
	p->add_frame(arr(1, 2));
	EXPECT_EQ(si->last_args, std::vector<Variant>({ arr(1, 2) }));
}

TEST_F(EngineProfilerTest, ReleasingTheLastReferenceUnregisters) {
	EngineDebugger::initialize("local://", false, false, Vector<String>(), nullptr);
	std::vector<std::string> calls;
	{
		Ref<EngineProfiler> p;
		p.instantiate();
		ProfilerScriptInstance *si = memnew(ProfilerScriptInstance); // Owned by the object.
		si->implemented = { "_toggle", "_tick" };
		si->owner = p.ptr();
		si->sink = &calls;
		p->set_script_instance(si);
		p->bind("scripted");
		EngineDebugger::get_singleton()->profiler_enable("scripted", true);
		EngineDebugger::get_singleton()->iteration(0, 0, 0, 0);
	}
	// Switched off on the way out.
	EXPECT_EQ(calls, std::vector<std::string>({ "_toggle on", "_tick", "_toggle off" }));
	EXPECT_FALSE(EngineDebugger::has_profiler("scripted"));
}

// Answers the performance queries the profiler makes by name.
class FakePerformance : public Object {
	ZVCLASS(FakePerformance, Object);

public:
	Array custom_names;
	uint64_t modified = 0;
	std::vector<Variant> custom_values;

	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		r_error.error = Callable::CallError::CALL_OK;
		const std::string m = S(p_method);
		if (m == "get_custom_monitor_names") {
			return custom_names;
		} else if (m == "get_monitor_modification_time") {
			return modified;
		} else if (m == "get_monitor" && p_argcount == 1) {
			return (int64_t)*p_args[0] * 10;
		} else if (m == "get_custom_monitor" && p_argcount == 1) {
			for (int i = 0; i < custom_names.size(); i++) {
				if (custom_names[i] == *p_args[0]) {
					return custom_values[i];
				}
			}
		}
		return Object::callp(p_method, p_args, p_argcount, r_error);
	}
	bool _get(const StringName &p_name, Variant &r_ret) const {
		if (p_name == StringName("MONITOR_MAX")) {
			r_ret = 3;
			return true;
		}
		return false;
	}
};

FakePeer *g_perf_peer = nullptr;

TEST_F(EngineProfilerTest, PerformanceProfilerSamplesOncePerSecond) {
	EngineDebugger::register_uri_handler("fake://", [](const String &) -> RemoteDebuggerPeer * {
		g_perf_peer = memnew(FakePeer);
		return g_perf_peer;
	});
	EngineDebugger::initialize("fake://x", false, false, Vector<String>(), nullptr);
	FakePerformance perf;
	Ref<RemoteDebugger::PerformanceProfiler> prof = Ref<RemoteDebugger::PerformanceProfiler>(memnew(RemoteDebugger::PerformanceProfiler(&perf)));

	prof->tick(0, 0, 0, 0);
	EXPECT_EQ(g_perf_peer->named("performance:profile_frame"), std::vector<Array>({ arr(0, 10, 20) }));
	EXPECT_TRUE(g_perf_peer->named("performance:profile_names").empty());

	// Within the second: nothing.
	os->now_usec += 999'000;
	prof->tick(0, 0, 0, 0);
	EXPECT_EQ(g_perf_peer->named("performance:profile_frame").size(), 1u);

	perf.custom_names = arr("fps", "label");
	perf.custom_values = { 60.5, String("text") };
	perf.modified = 5;
	os->now_usec += 1'000'000;
	ErrorCapture errors;
	prof->tick(0, 0, 0, 0);
	EXPECT_EQ(g_perf_peer->named("performance:profile_names"), std::vector<Array>({ arr("fps", "label") }));
	EXPECT_EQ(g_perf_peer->named("performance:profile_frame").back(), arr(0, 10, 20, 60.5, Variant()));
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Value of custom monitor 'label' is not a number.");

	// The names go again only when the monitor set changes.
	os->now_usec += 1'000'000;
	prof->tick(0, 0, 0, 0);
	EXPECT_EQ(g_perf_peer->named("performance:profile_names").size(), 1u);
	g_perf_peer = nullptr;
}

/* Profilers from a native extension */

std::vector<std::string> ext_profiler_log;

class EngineProfilerExtensionTest : public zvscript_test::ScriptExtensionFixture {
protected:
	zvscript_test::FakeClass *ext = nullptr;

	void SetUp() override {
		ScriptExtensionFixture::SetUp();
		ClassDB::register_class<EngineProfiler>();
		ext = &new_class("TestExtProfiler", "EngineProfiler");
		register_class(*ext);
		ext_profiler_log.clear();
	}

	Ref<EngineProfiler> make() { return Ref<EngineProfiler>(Object::cast_to<EngineProfiler>(ClassDB::instantiate(ext->name))); }
};

TEST_F(EngineProfilerExtensionTest, OperationsReachTheExtensionWithTheirArguments) {
	using namespace zvscript_test;
	ext->impls["_toggle"] = [](void *, const void *const *p_args, void *) {
		ext_profiler_log.push_back(std::string("toggle ") + (arg_bool(p_args, 0) ? "on " : "off ") + std::to_string(arg<Array>(p_args, 1).size()));
	};
	ext->impls["_add_frame"] = [](void *, const void *const *p_args, void *) {
		ext_profiler_log.push_back("frame " + std::to_string(int64_t(arg<Array>(p_args, 0)[0])));
	};
	ext->impls["_tick"] = [](void *, const void *const *p_args, void *) {
		ext_profiler_log.push_back("tick " + std::to_string(arg<double>(p_args, 0) + arg<double>(p_args, 1) + arg<double>(p_args, 2) + arg<double>(p_args, 3)));
	};
	Ref<EngineProfiler> p = make();
	ASSERT_TRUE(p.is_valid());
	p->toggle(true, arr(1, 2));
	p->tick(0.5, 0.25, 0.125, 0.0625);
	p->toggle(false, Array());
	// Frame data handed to a bound profiler by name arrives the same way.
	ASSERT_EQ(p->bind("ext"), OK);
	EngineDebugger::profiler_add_frame_data("ext", arr(7));
	EXPECT_EQ(p->unbind(), OK);
	const std::vector<std::string> expected = { "toggle on 2", "tick 0.937500", "toggle off 0", "frame 7" };
	EXPECT_EQ(ext_profiler_log, expected);

	// Each lookup is made once per object, with the signature of the declared method.
	std::map<std::string, uint32_t> hashes;
	for (const auto &l : ext->lookups) {
		EXPECT_EQ(hashes.count(l.first), 0u) << l.first;
		hashes[l.first] = l.second;
	}
	MethodInfo toggle("_toggle", PropertyInfo(Variant::BOOL, "enable"), PropertyInfo(Variant::ARRAY, "options"));
	MethodInfo add_frame("_add_frame", PropertyInfo(Variant::ARRAY, "data"));
	const PropertyInfo f(Variant::FLOAT, String());
	MethodInfo tick("_tick", f, f, f, f);
	EXPECT_EQ(hashes["_toggle"], toggle.get_compatibility_hash());
	EXPECT_EQ(hashes["_add_frame"], add_frame.get_compatibility_hash());
	EXPECT_EQ(hashes["_tick"], tick.get_compatibility_hash());
}

TEST_F(EngineProfilerExtensionTest, ScriptFirstThenExtensionElseNothing) {
	ext->impls["_tick"] = [](void *, const void *const *, void *) { ext_profiler_log.push_back("ext tick"); };
	Ref<EngineProfiler> p = make();
	ProfilerScriptInstance *si = memnew(ProfilerScriptInstance); // Owned by the object.
	si->implemented = { "_toggle" };
	si->owner = p.ptr();
	p->set_script_instance(si);

	ErrorCapture capture;
	p->toggle(true, Array()); // the script's
	p->tick(1, 1, 1, 1); // the script lacks it: the extension's
	p->add_frame(arr(1)); // neither: nothing, silently
	EXPECT_EQ(si->calls, std::vector<std::string>({ "_toggle" }));
	EXPECT_EQ(ext_profiler_log, std::vector<std::string>({ "ext tick" }));
	EXPECT_TRUE(capture.empty());
	p->set_script_instance(nullptr);
}

} // namespace
