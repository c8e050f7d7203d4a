#include "test_script_language_common.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

namespace {

class ScriptBacktraceTest : public ::testing::Test {
protected:
	TLang lang;

	void SetUp() override {
		register_script_test_classes();
		lang.name = "ZVScript";
		lang.stack.push_back({ "res://main.zv", "_ready", 3 });
		lang.stack.push_back({ "", "step", 9 });
	}
};

TEST_F(ScriptBacktraceTest, FormatsFramesMostRecentFirst) {
	Ref<ScriptBacktrace> bt;
	bt.instantiate(&lang, false);
	EXPECT_EQ(S(bt->format()), "ZVScript backtrace (most recent call first):\n    [0] _ready (res://main.zv:3)\n    [1] step");
	EXPECT_EQ(S(bt->to_string()), S(bt->format(0, 4)));
	EXPECT_EQ(S(bt->format(2, 1)), "  ZVScript backtrace (most recent call first):\n   [0] _ready (res://main.zv:3)\n   [1] step");
	EXPECT_EQ(bt->get_frame_count(), 2);
	EXPECT_FALSE(bt->is_empty());
	EXPECT_EQ(S(bt->get_frame_file(1)), "");
	EXPECT_EQ(bt->get_frame_line(1), 9);

	// Through the registry's method table, with the defaults 0 and 4.
	EXPECT_EQ(bt->call("format"), Variant(bt->format()));
	EXPECT_EQ(bt->call("get_language_name"), Variant("ZVScript"));

	// A negative indent gives the empty indent and the text-repeat report.
	ErrorCapture ec;
	EXPECT_EQ(S(bt->format(-1, 0)), "ZVScript backtrace (most recent call first):\n[0] _ready (res://main.zv:3)\n[1] step");
	EXPECT_FALSE(ec.empty());
}

TEST_F(ScriptBacktraceTest, EmptyBacktraces) {
	Ref<ScriptBacktrace> plain;
	plain.instantiate();
	EXPECT_TRUE(plain->is_empty());
	EXPECT_EQ(S(plain->get_language_name()), "");
	EXPECT_EQ(S(plain->format()), "");

	TLang quiet;
	Ref<ScriptBacktrace> bt;
	bt.instantiate(&quiet, true);
	EXPECT_TRUE(bt->is_empty());
	EXPECT_EQ(S(bt->format(3, 3)), "");
	EXPECT_EQ(S(bt->get_language_name()), "TLang");
}

TEST_F(ScriptBacktraceTest, VariablesAreZippedWhenRequested) {
	lang.globals = { { "g", 1 }, { "h", "two" } };
	lang.locals = { { { "l0", 10 } }, {} };
	lang.members = { {}, { { "m1", 20 }, { "m2", 21 } } };

	Ref<ScriptBacktrace> with;
	with.instantiate(&lang, true);
	EXPECT_EQ(with->get_global_variable_count(), 2);
	EXPECT_EQ(S(with->get_global_variable_name(1)), "h");
	EXPECT_EQ(with->get_global_variable_value(1), Variant("two"));
	EXPECT_EQ(with->get_local_variable_count(0), 1);
	EXPECT_EQ(S(with->get_local_variable_name(0, 0)), "l0");
	EXPECT_EQ(with->get_local_variable_value(0, 0), Variant(10));
	EXPECT_EQ(with->get_member_variable_count(1), 2);
	EXPECT_EQ(S(with->get_member_variable_name(1, 1)), "m2");
	EXPECT_EQ(with->get_member_variable_value(1, 0), Variant(20));

	// Lists of different lengths: only the common prefix is kept.
	lang.uneven_globals = true;
	Ref<ScriptBacktrace> uneven;
	uneven.instantiate(&lang, true);
	EXPECT_EQ(uneven->get_global_variable_count(), 2);

	Ref<ScriptBacktrace> without;
	without.instantiate(&lang, false);
	EXPECT_EQ(without->get_global_variable_count(), 0);
	EXPECT_EQ(without->get_local_variable_count(0), 0);
	EXPECT_EQ(without->get_member_variable_count(1), 0);
	ErrorCapture ec;
	EXPECT_EQ(without->get_global_variable_value(0), Variant(String()));
	EXPECT_EQ(S(without->get_local_variable_name(0, 0)), "");
	EXPECT_EQ(without->get_member_variable_value(1, 0), Variant(String()));
	EXPECT_EQ(ec.count(), 3u);
}

TEST_F(ScriptBacktraceTest, BadIndicesReportAndFallBack) {
	Ref<ScriptBacktrace> bt;
	bt.instantiate(&lang, false);

	struct Case {
		const char *what;
		std::function<void()> call;
		const char *function;
		const char *error;
	};
	const Case cases[] = {
		{ "frame line", [&] { EXPECT_EQ(bt->get_frame_line(2), -1); }, "get_frame_line", "Index p_index = 2 is out of bounds ((int)stack_frames.size() = 2)." },
		{ "frame function", [&] { EXPECT_EQ(S(bt->get_frame_function(-1)), ""); }, "get_frame_function", "Index p_index = -1 is out of bounds ((int)stack_frames.size() = 2)." },
		{ "frame file", [&] { EXPECT_EQ(S(bt->get_frame_file(5)), ""); }, "get_frame_file", "Index p_index = 5 is out of bounds ((int)stack_frames.size() = 2)." },
		{ "global value", [&] {
			const Variant v = bt->get_global_variable_value(-1);
			EXPECT_EQ(v.get_type(), Variant::STRING);
			EXPECT_EQ(v, Variant(String()));
		},
				"get_global_variable_value", "Index p_variable_index = -1 is out of bounds ((int)global_variables.size() = 0)." },
		{ "global name", [&] { EXPECT_EQ(S(bt->get_global_variable_name(0)), ""); }, "get_global_variable_name", "Index p_variable_index = 0 is out of bounds ((int)global_variables.size() = 0)." },
		{ "local count", [&] { EXPECT_EQ(bt->get_local_variable_count(2), 0); }, "get_local_variable_count", "Index p_frame_index = 2 is out of bounds ((int)stack_frames.size() = 2)." },
		{ "member count", [&] { EXPECT_EQ(bt->get_member_variable_count(-3), 0); }, "get_member_variable_count", "Index p_frame_index = -3 is out of bounds ((int)stack_frames.size() = 2)." },
		{ "local name, frame", [&] { EXPECT_EQ(S(bt->get_local_variable_name(9, 0)), ""); }, "get_local_variable_name", "Index p_frame_index = 9 is out of bounds ((int)stack_frames.size() = 2)." },
		{ "local name, variable", [&] { EXPECT_EQ(S(bt->get_local_variable_name(0, 0)), ""); }, "get_local_variable_name", "Index p_variable_index = 0 is out of bounds ((int)local_variables.size() = 0)." },
		{ "local value, variable", [&] { EXPECT_EQ(bt->get_local_variable_value(1, 4), Variant(String())); }, "get_local_variable_value", "Index p_variable_index = 4 is out of bounds ((int)variables.size() = 0)." },
		{ "member name, variable", [&] { EXPECT_EQ(S(bt->get_member_variable_name(1, 0)), ""); }, "get_member_variable_name", "Index p_variable_index = 0 is out of bounds ((int)variables.size() = 0)." },
		{ "member value, frame", [&] { EXPECT_EQ(bt->get_member_variable_value(2, 0), Variant(String())); }, "get_member_variable_value", "Index p_frame_index = 2 is out of bounds ((int)stack_frames.size() = 2)." },
	};
	for (const Case &c : cases) {
		ErrorCapture ec;
		c.call();
		ASSERT_EQ(ec.count(), 1u) << c.what;
		EXPECT_EQ(ec.last().error, c.error) << c.what;
		EXPECT_EQ(ec.last().function, c.function) << c.what;
	}
}

TEST_F(ScriptBacktraceTest, MethodsAreBoundConst) {
	const char *names[] = { "get_language_name", "is_empty", "get_frame_count", "get_frame_function", "get_frame_file", "get_frame_line", "get_global_variable_count", "get_global_variable_name", "get_global_variable_value", "get_local_variable_count", "get_local_variable_name", "get_local_variable_value", "get_member_variable_count", "get_member_variable_name", "get_member_variable_value", "format" };
	for (const char *n : names) {
		MethodBind *mb = ClassDB::get_method("ScriptBacktrace", n);
		ASSERT_NE(mb, nullptr) << n;
		EXPECT_TRUE(mb->is_const()) << n;
	}
	EXPECT_TRUE(ClassDB::can_instantiate("ScriptBacktrace"));
}

} // namespace
