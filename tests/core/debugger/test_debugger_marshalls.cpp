#include "core/debugger/debugger_marshalls.h"

#include "core/input/input_event.h"
#include "core/io/marshalls.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "test_debugger_common.h"
#include "test_error_capture.h"

namespace {

typedef DebuggerMarshalls DM;

ScriptLanguage::ScriptStackEntry entry(const char *p_file, const char *p_func, int p_line) {
	ScriptLanguage::ScriptStackEntry e;
	e.file = p_file;
	e.func = p_func;
	e.line = p_line;
	return e;
}

TEST(DebuggerMarshalls, StackVariableSerializeSendsValueUpToTheLimit) {
	DM::ScriptStackVariable var;
	var.name = "hp";
	var.type = 1;
	var.value = String("abcdefgh");
	int len = 0;
	ASSERT_EQ(encode_variant(var.value, nullptr, len, false), OK);

	const Array at_limit = var.serialize(len);
	EXPECT_EQ(at_limit, arr("hp", 1, (int)Variant::STRING, "abcdefgh"));
	const Array over = var.serialize(len - 1);
	EXPECT_EQ(over, arr("hp", 1, (int)Variant::STRING, Variant()));
}

TEST(DebuggerMarshalls, StackVariableOfFreedObjectSendsNil) {
	Object *obj = memnew(Object);
	DM::ScriptStackVariable var;
	var.name = "node";
	var.type = 0;
	var.value = obj;
	memdelete(obj);
	const Array a = var.serialize();
	ASSERT_EQ(a.size(), 4);
	EXPECT_EQ((int)a[2], (int)Variant::OBJECT);
	EXPECT_EQ(a[3].get_type(), Variant::NIL);
}

TEST(DebuggerMarshalls, StackDumpAndErrorLayoutsDifferInFieldOrder) {
	DM::ScriptStackDump dump;
	dump.frames.push_back(entry("res://a.zv", "f", 3));
	dump.frames.push_back(entry("res://b.zv", "g", 9));
	EXPECT_EQ(dump.serialize(), arr(6, "res://a.zv", 3, "f", "res://b.zv", 9, "g"));

	DM::OutputError err;
	err.hours = 1;
	err.minutes = 2;
	err.seconds = 3;
	err.milliseconds = 4;
	err.source_file = "file.cpp";
	err.source_function = "func";
	err.source_line = 42;
	err.error = "E";
	err.error_description = "D";
	err.warning = true;
	err.callstack.push_back(entry("res://a.zv", "f", 3));
	err.callstack.push_back(entry("res://b.zv", "g", 9));
	const Array a = err.serialize();
	EXPECT_EQ(a, arr(1, 2, 3, 4, "file.cpp", "func", 42, "E", "D", true, 6, "res://a.zv", "f", 3, "res://b.zv", "g", 9));

	DM::OutputError back;
	ASSERT_TRUE(back.deserialize(a));
	EXPECT_EQ(back.serialize(), a);

	DM::ScriptStackDump dump_back;
	ASSERT_TRUE(dump_back.deserialize(dump.serialize()));
	EXPECT_EQ(dump_back.serialize(), dump.serialize());
}

struct SizeCase {
	const char *what;
	std::function<bool(const Array &)> deserialize;
	Array input;
	bool ok;
	const char *message; // Empty when nothing is reported.
};


TEST(DebuggerMarshalls, DeserializeChecksSizesBeforeReading) {
	auto dump = [](const Array &p_a) {
		DM::ScriptStackDump d;
		return d.deserialize(p_a);
	};
	auto var = [](const Array &p_a) {
		DM::ScriptStackVariable v;
		return v.deserialize(p_a);
	};
	auto error = [](const Array &p_a) {
		DM::OutputError e;
		return e.deserialize(p_a);
	};
	const Array eleven = arr(0, 0, 0, 0, "f", "fn", 1, "e", "d", false, 0);
	Array error_too_short = eleven.duplicate();
	error_too_short[10] = 3;
	Array error_negative = eleven.duplicate();
	error_negative[10] = -3;
	Array error_extra = eleven.duplicate();
	error_extra.push_back("x");

	const SizeCase cases[] = {
		{ "dump ok", dump, arr(3, "file", 7, "function"), true, "" },
		{ "dump empty", dump, arr(0), true, "" },
		{ "dump short", dump, arr(3, "file", 7), false, "Malformed ScriptStackDump message from script debugger, message too short. Expected size: 4, actual size: 3" },
		{ "dump long", dump, arr(3, "file", 7, "function", "extra"), false, "Malformed ScriptStackDump message from script debugger, message too long. Expected size: 4, actual size: 5" },
		{ "dump no count", dump, Array(), false, "Malformed ScriptStackDump message from script debugger, message too short. Expected size: 1, actual size: 0" },
		{ "dump negative", dump, arr(-1, "a"), false, "Malformed ScriptStackDump message from script debugger, message too short. Expected size: 4294967296, actual size: 2" },
		{ "var ok", var, arr("n", 0, 2, 5), true, "" },
		{ "var short", var, arr("n", 0, 2), false, "Malformed ScriptStackVariable message from script debugger, message too short. Expected size: 4, actual size: 3" },
		{ "var long", var, arr("n", 0, 2, 5, 6), false, "Malformed ScriptStackVariable message from script debugger, message too long. Expected size: 4, actual size: 5" },
		{ "error ok", error, eleven, true, "" },
		{ "error short", error, arr(1, 2, 3), false, "Malformed OutputError message from script debugger, message too short. Expected size: 11, actual size: 3" },
		{ "error stack short", error, error_too_short, false, "Malformed OutputError message from script debugger, message too short. Expected size: 14, actual size: 11" },
		{ "error negative stack", error, error_negative, false, "Malformed OutputError message from script debugger, message too short. Expected size: 4294967304, actual size: 11" },
		{ "error long", error, error_extra, false, "Malformed OutputError message from script debugger, message too long. Expected size: 11, actual size: 12" },
	};
	for (const SizeCase &c : cases) {
		ErrorCapture errors;
		EXPECT_EQ(c.deserialize(c.input), c.ok) << c.what;
		if (c.message[0] == '\0') {
			EXPECT_TRUE(errors.empty()) << c.what;
		} else {
			ASSERT_EQ(errors.count(), 1u) << c.what;
			EXPECT_EQ(errors.last().message, c.message) << c.what;
			EXPECT_EQ(errors.last().function, "deserialize") << c.what;
		}
	}
}

TEST(DebuggerMarshalls, DeserializeConvertsElementsAndKeepsWhatWasRead) {
	DM::ScriptStackDump dump;
	dump.frames.push_back(entry("old", "old", 1));
	// A count that is not a multiple of three reads the whole groups only.
	ASSERT_TRUE(dump.deserialize(arr(4, 12, "7", "f", "spare")) == false);
	EXPECT_EQ(dump.frames.size(), 2); // Appended before the too-long check.
	EXPECT_EQ(S(dump.frames.back()->get().file), "12");
	EXPECT_EQ(dump.frames.back()->get().line, 7);

	DM::ScriptStackVariable var;
	ASSERT_TRUE(var.deserialize(arr(5, "1", 4, arr(1, 2))));
	EXPECT_EQ(S(var.name), "5");
	EXPECT_EQ(var.type, 1);
	EXPECT_EQ(var.value_type, 4);
	EXPECT_EQ(Array(var.value), arr(1, 2));
}

} // namespace

namespace {

TEST(DebuggerMarshalls, KeyShortcutRoundTrip) {
	{
		ErrorCapture errors;
		Ref<Shortcut> sc = DM::deserialize_key_shortcut(arr(true, 65));
		ASSERT_TRUE(sc.is_valid());
		const Array events = sc->get_events();
		ASSERT_EQ(events.size(), 1);
		const Ref<InputEventKey> key = events[0];
		ASSERT_TRUE(key.is_valid());
		EXPECT_EQ((int64_t)key->get_physical_keycode_with_modifiers(), 65);
		EXPECT_EQ(DM::serialize_key_shortcut(sc), arr(true, 65));
		EXPECT_TRUE(errors.empty());
	}
	struct Case {
		Array keys;
		const char *condition;
	};
	const Case cases[] = {
		{ arr(1, 65), "Condition \"p_keys[i].get_type() != Variant::BOOL\" is true. Continuing." },
		{ arr(false, "A"), "Condition \"p_keys[i + 1].get_type() != Variant::INT\" is true. Continuing." },
		{ arr(true), "Condition \"p_keys.size() % 2 != 0\" is true. Returning: Ref<Shortcut>()" },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		EXPECT_TRUE(DM::deserialize_key_shortcut(c.keys).is_null()) << c.condition;
		ASSERT_EQ(errors.count(), 1u) << c.condition;
		EXPECT_EQ(errors.last().error, c.condition);
	}
}

TEST(DebuggerMarshalls, SerializeKeyShortcutSkipsOtherEvents) {
	Ref<Shortcut> sc;
	sc.instantiate();
	Ref<InputEventMouseButton> mouse;
	mouse.instantiate();
	const Ref<InputEventKey> key = InputEventKey::create_reference((Key)(KEY_MASK_CTRL | 83));
	sc->set_events(arr(mouse, key));
	ErrorCapture errors;
	EXPECT_EQ(DM::serialize_key_shortcut(sc), arr(false, (int64_t)(KEY_MASK_CTRL | 83)));
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition \"kev.is_null()\" is true. Continuing.");

	errors.clear();
	EXPECT_TRUE(DM::serialize_key_shortcut(Ref<Shortcut>()).is_empty());
	EXPECT_EQ(errors.last().error, "Condition \"p_shortcut.is_null()\" is true. Returning: Array()");
}

} // namespace
