#include "main/performance.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A monitor callable that sums its integer arguments and wants exactly p_arity of them.
class SumCallable : public CallableCustom {
	int arity;

	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

public:
	uint32_t hash() const override { return (uint32_t)(uintptr_t)this; }
	String get_as_text() const override { return "SumCallable"; }
	CompareEqualFunc equal_function() const override { return _equal; }
	CompareLessFunc less_function() const override { return _less; }
	ObjectID get_object() const override { return ObjectID(); }
	bool is_valid() const override { return true; }
	StringName get_method() const override { return "sum"; }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		if (p_argcount != arity) {
			r_call_error.error = p_argcount > arity ? Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS : Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
			r_call_error.expected = arity;
			return;
		}
		int64_t sum = 0;
		for (int i = 0; i < p_argcount; i++) {
			sum += (int64_t)*p_arguments[i];
		}
		r_call_error.error = Callable::CallError::CALL_OK;
		r_return_value = sum;
	}
	explicit SumCallable(int p_arity) :
			arity(p_arity) {}
};

Callable sum_callable(int p_arity) {
	return Callable(memnew(SumCallable(p_arity)));
}

Array args(std::initializer_list<int> p_values) {
	Array a;
	for (int v : p_values) {
		a.push_back(v);
	}
	return a;
}

} // namespace

TEST(Performance, CustomMonitorsKeepOrderAndReportMisuse) {
	Performance performance;
	performance.add_custom_monitor("b", sum_callable(2), args({ 1, 2 }));
	performance.add_custom_monitor("a", sum_callable(0));
	{
		ErrorCapture capture;
		// The second add of an id reports and keeps the first callable.
		performance.add_custom_monitor("b", sum_callable(0));
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].message, "Custom monitor with id 'b' already exists.");
	}
	EXPECT_EQ(int64_t(performance.get_custom_monitor("b")), 3);
	EXPECT_EQ(int64_t(performance.get_custom_monitor("a")), 0);

	performance.remove_custom_monitor("b");
	const Array names = performance.get_custom_monitor_names();
	ASSERT_EQ(names.size(), 1);
	EXPECT_EQ(StringName(names[0]), StringName("a"));

	ErrorCapture capture;
	performance.remove_custom_monitor("b");
	EXPECT_EQ(performance.get_custom_monitor("b").get_type(), Variant::NIL);
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].message, "Custom monitor with id 'b' doesn't exist.");

	// A callable given the wrong number of arguments reports and yields null.
	performance.add_custom_monitor("bad", sum_callable(1), args({ 1, 2 }));
	EXPECT_EQ(performance.get_custom_monitor("bad").get_type(), Variant::NIL);
	ASSERT_EQ(capture.errors.size(), 3u);
	EXPECT_EQ(capture.errors[2].error.rfind("Error calling from custom monitor 'bad' to callable: ", 0), 0u) << capture.errors[2].error;
}

TEST(Performance, BuiltInMonitors) {
	Performance performance;
	ErrorCapture capture;
	EXPECT_EQ(performance.get_monitor(Performance::MONITOR_MAX), 0.0);
	EXPECT_TRUE(capture.errors.empty());

	performance.set_process_time(0.004);
	EXPECT_DOUBLE_EQ(performance.get_monitor(Performance::TIME_PROCESS), 0.004);
	EXPECT_EQ(performance.get_monitor(Performance::MEMORY_STATIC), 0.0);
	EXPECT_GE(performance.get_monitor(Performance::OBJECT_COUNT), 1.0);

	struct Case {
		int monitor;
		const char *name;
		Performance::MonitorType type;
	} cases[] = {
		{ Performance::TIME_FPS, "time/fps", Performance::MONITOR_TYPE_QUANTITY },
		{ Performance::TIME_PHYSICS_PROCESS, "time/physics_process", Performance::MONITOR_TYPE_TIME },
		{ Performance::MEMORY_MESSAGE_BUFFER_MAX, "memory/msg_buf_max", Performance::MONITOR_TYPE_MEMORY },
		{ Performance::RENDER_BUFFER_MEM_USED, "video/buffer_mem", Performance::MONITOR_TYPE_MEMORY },
		{ Performance::AUDIO_OUTPUT_LATENCY, "audio/driver/output_latency", Performance::MONITOR_TYPE_TIME },
		{ 33, "navigation/obstacles", Performance::MONITOR_TYPE_QUANTITY },
		{ 38, "pipeline/compilations_specialization", Performance::MONITOR_TYPE_QUANTITY },
		{ 58, "navigation_3d/obstacles", Performance::MONITOR_TYPE_QUANTITY },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(performance.get_monitor_name(Performance::Monitor(c.monitor)), c.name);
		EXPECT_EQ(performance.get_monitor_type(Performance::Monitor(c.monitor)), c.type);
	}
	EXPECT_EQ(performance.get_monitor_name(Performance::MONITOR_MAX), "");
	EXPECT_FALSE(capture.errors.empty());
}
