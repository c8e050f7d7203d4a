#include "core/debugger/servers_debugger.h"

#include "test_debugger_common.h"
#include "test_error_capture.h"

namespace {

typedef ServersDebugger SD;

SD::ResourceUsageEntry usage(const char *p_path, int p_vram, uint64_t p_id) {
	SD::ResourceUsageEntry e;
	e.path = p_path;
	e.format = "256x128 RGBA8";
	e.type = "Texture2D";
	e.vram = p_vram;
	e.id = RID::from_uint64(p_id);
	return e;
}

TEST(ServersDebuggerRecords, ResourceUsageIsSortedBySizeThenId) {
	SD::ResourceUsage ru;
	ru.entries.push_back(usage("a", 10, 5));
	ru.entries.push_back(usage("b", 30, 9));
	ru.entries.push_back(usage("c", 10, 2));
	const Array a = ru.serialize();
	EXPECT_EQ(a, arr(12, "b", "256x128 RGBA8", "Texture2D", 30, "c", "256x128 RGBA8", "Texture2D", 10, "a", "256x128 RGBA8", "Texture2D", 10));

	SD::ResourceUsage back;
	ASSERT_TRUE(back.deserialize(a));
	EXPECT_EQ(back.serialize(), a);
}

TEST(ServersDebuggerRecords, ProfilerFramesRoundTrip) {
	SD::ServersProfilerFrame frame;
	frame.frame_number = 77;
	frame.frame_time = 0.016;
	frame.script_time = 0.002;
	SD::ServerTimings physics;
	physics.name = "physics_2d";
	physics.functions.push_back({ StringName("step"), 0.001 });
	frame.servers.push_back(physics);
	SD::ScriptFunctionTiming f;
	f.signature_id = 3;
	f.call_count = 2;
	f.self_time = 0.5;
	f.total_time = 0.75;
	frame.script_functions.push_back(f);
	const Array a = frame.serialize();
	EXPECT_EQ(a, arr(77, 0.016, 0.0, 0.0, 0.0, 0.002, 1, StringName("physics_2d"), 2, StringName("step"), 0.001, 5, 3, 2, 0.5, 0.75, 0.0));
	SD::ServersProfilerFrame back;
	ASSERT_TRUE(back.deserialize(a));
	EXPECT_EQ(back.serialize(), a);

	SD::VisualProfilerFrame visual;
	visual.frame_number = 9;
	visual.areas.push_back({ "Render", 1.5, 0.25 });
	EXPECT_EQ(visual.serialize(), arr(9, 3, "Render", 0.25, 1.5));
	SD::VisualProfilerFrame visual_back;
	ASSERT_TRUE(visual_back.deserialize(visual.serialize()));
	EXPECT_EQ(visual_back.serialize(), visual.serialize());

	SD::ScriptFunctionSignature sig;
	sig.name = "res://a.zv::f";
	sig.id = 4;
	SD::ScriptFunctionSignature sig_back;
	ASSERT_TRUE(sig_back.deserialize(sig.serialize()));
	EXPECT_EQ(sig_back.id, 4);
	EXPECT_EQ(sig_back.name, StringName("res://a.zv::f"));
}

TEST(ServersDebuggerRecords, DeserializeChecks) {
	auto usage_rec = [](const Array &p_a) {
		SD::ResourceUsage r;
		return r.deserialize(p_a);
	};
	auto frame_rec = [](const Array &p_a) {
		SD::ServersProfilerFrame r;
		return r.deserialize(p_a);
	};
	auto visual_rec = [](const Array &p_a) {
		SD::VisualProfilerFrame r;
		return r.deserialize(p_a);
	};
	auto sig_rec = [](const Array &p_a) {
		SD::ScriptFunctionSignature r;
		return r.deserialize(p_a);
	};
	struct Case {
		const char *what;
		std::function<bool(const Array &)> deserialize;
		Array input;
		const char *condition; // Checked when the message is empty.
		const char *message;
	};
	const Case cases[] = {
		{ "usage not multiple of 4", usage_rec, arr(6), "Condition \"size % 4\" is true. Returning: false", "" },
		{ "usage short", usage_rec, arr(4, "p"), "", "Malformed ResourceUsage message from script debugger, message too short. Expected size: 5, actual size: 2" },
		{ "usage long", usage_rec, arr(0, "p"), "", "Malformed ResourceUsage message from script debugger, message too long. Expected size: 1, actual size: 2" },
		{ "frame no script size", frame_rec, arr(1, 0.0, 0.0, 0.0, 0.0, 0.0, 0), "", "Malformed ServersProfilerFrame message from script debugger, message too short. Expected size: 8, actual size: 7" },
		{ "frame negative servers", frame_rec, arr(1, 0.0, 0.0, 0.0, 0.0, 0.0, -1, "s", -2, "t", -2), "", "Malformed ServersProfilerFrame message from script debugger, message too short. Expected size: 13, actual size: 11" },
		{ "frame long", frame_rec, arr(1, 0.0, 0.0, 0.0, 0.0, 0.0, 0, 0, "x"), "", "Malformed ServersProfilerFrame message from script debugger, message too long. Expected size: 8, actual size: 9" },
		{ "visual short", visual_rec, arr(1, 3, "a"), "", "Malformed VisualProfilerFrame message from script debugger, message too short. Expected size: 5, actual size: 3" },
		{ "visual long", visual_rec, arr(1, 0, "a"), "", "Malformed VisualProfilerFrame message from script debugger, message too long. Expected size: 2, actual size: 3" },
		{ "signature short", sig_rec, arr("f"), "", "Malformed ScriptFunctionSignature message from script debugger, message too short. Expected size: 2, actual size: 1" },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		EXPECT_FALSE(c.deserialize(c.input)) << c.what;
		ASSERT_EQ(errors.count(), 1u) << c.what;
		if (c.message[0]) {
			EXPECT_EQ(errors.last().message, c.message) << c.what;
		} else {
			EXPECT_EQ(errors.last().error, c.condition) << c.what;
			EXPECT_TRUE(errors.last().message.empty()) << c.what;
		}
	}
	// Negative block sizes give empty blocks; the frame still reads.
	SD::ServersProfilerFrame frame;
	ErrorCapture errors;
	EXPECT_TRUE(frame.deserialize(arr(1, 0.0, 0.0, 0.0, 0.0, 0.0, 1, "s", -1, -1)));
	EXPECT_TRUE(errors.empty());
	ASSERT_EQ(frame.servers.size(), 1);
	EXPECT_TRUE(frame.servers.front()->get().functions.is_empty());
	EXPECT_TRUE(frame.script_functions.is_empty());
}

} // namespace
