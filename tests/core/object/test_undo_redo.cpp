#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/object/undo_redo.h"
#include "core/variant/callable_bind.h"
#include "test_error_capture.h"
#include "tests/core/os/test_os_double.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string text_of(const String &p_text) {
	return p_text.utf8().get_data();
}

// A target whose property "value" and methods leave a trace in one shared log.
class URTarget : public Object {
	ZVCLASS(URTarget, Object);

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_value"), &URTarget::set_value);
		ClassDB::bind_method(D_METHOD("note"), &URTarget::note);
		ClassDB::bind_method(D_METHOD("undo_inside"), &URTarget::undo_inside);
	}
	bool _set(const StringName &p_name, const Variant &p_value) {
		if (p_name == StringName("value")) {
			value = p_value;
			log.push_back("value=" + text_of(String(p_value)));
			return true;
		}
		return false;
	}

public:
	static inline std::vector<std::string> log;
	static inline int destroyed = 0;
	int value = 0;
	UndoRedo *history = nullptr;

	void set_value(int p_value) {
		value = p_value;
		log.push_back("set_value(" + std::to_string(p_value) + ")");
	}
	void note(const String &p_text) { log.push_back(text_of(p_text)); }
	// Changes the history while one of its operations runs.
	void undo_inside() {
		log.push_back("undo_inside");
		history->clear_history();
	}
	~URTarget() { destroyed++; }
};

class URCounted : public RefCounted {
	ZVCLASS(URCounted, RefCounted);

public:
	static inline int destroyed = 0;
	~URCounted() { destroyed++; }
};

// A custom callable with no method name and, optionally, no object; its call fails on demand.
class URCustom : public CallableCustom {
	ObjectID object;
	bool fail;

	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

public:
	static inline int calls = 0;

	uint32_t hash() const override { return 7; }
	String get_as_text() const override { return "URCustom"; }
	CompareEqualFunc equal_function() const override { return _equal; }
	CompareLessFunc less_function() const override { return _less; }
	bool is_valid() const override { return object.is_null() || ObjectDB::get_instance(object) != nullptr; }
	StringName get_method() const override { return StringName(); }
	ObjectID get_object() const override { return object; }
	void call(const Variant **, int, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		calls++;
		r_return_value = Variant();
		r_call_error.error = fail ? Callable::CallError::CALL_ERROR_INVALID_METHOD : Callable::CallError::CALL_OK;
	}

	URCustom(ObjectID p_object, bool p_fail) :
			object(p_object), fail(p_fail) {}
};

class UndoRedoTest : public testing::Test {
protected:
	TestOS *os = nullptr;
	UndoRedo *ur = nullptr;
	URTarget *target = nullptr;

	void SetUp() override {
		os = new TestOS;
		os->now_usec = 10'000'000;
		ur = memnew(UndoRedo);
		target = memnew(URTarget);
		target->history = ur;
		URTarget::log.clear();
		URTarget::destroyed = 0;
		URCounted::destroyed = 0;
		URCustom::calls = 0;
	}
	void TearDown() override {
		memdelete(ur);
		if (ObjectDB::get_instance(target_id())) {
			memdelete(target);
		}
		delete os;
	}

	ObjectID target_id() const { return target->get_instance_id(); }
	void advance_ms(uint64_t p_ms) { os->now_usec += p_ms * 1000; }

	// One action that sets "value" to p_to and undoes to p_from, with a call traced on each side.
	void set_action(const char *p_name, int p_from, int p_to, UndoRedo::MergeMode p_mode = UndoRedo::MERGE_DISABLE, bool p_backward = false) {
		ur->create_action(p_name, p_mode, p_backward);
		ur->add_do_property(target, "value", p_to);
		ur->add_do_method(Callable(target, "note").bind(String("do ") + String::num_int64(p_to)));
		ur->add_undo_property(target, "value", p_from);
		ur->add_undo_method(Callable(target, "note").bind(String("undo ") + String::num_int64(p_from)));
		ur->commit_action();
	}
};

using Log = std::vector<std::string>;

} // namespace

TEST_F(UndoRedoTest, CommitUndoRedoWalkTheHistory) {
	EXPECT_FALSE(ur->has_undo());
	EXPECT_FALSE(ur->has_redo());
	EXPECT_EQ(ur->get_version(), 1u);
	EXPECT_EQ(ur->get_current_action(), -1);
	EXPECT_EQ(text_of(ur->get_current_action_name()), "");

	set_action("first", 0, 1);
	set_action("second", 1, 2);
	EXPECT_EQ(URTarget::log, (Log{ "value=1", "do 1", "value=2", "do 2" }));
	EXPECT_EQ(ur->get_history_count(), 2);
	EXPECT_EQ(ur->get_current_action(), 1);
	EXPECT_EQ(text_of(ur->get_current_action_name()), "second");
	EXPECT_EQ(text_of(ur->get_action_name(0)), "first");
	EXPECT_EQ(ur->get_version(), 3u);
	EXPECT_TRUE(ur->has_undo());
	EXPECT_FALSE(ur->has_redo());

	URTarget::log.clear();
	EXPECT_TRUE(ur->undo());
	EXPECT_EQ(target->value, 1);
	EXPECT_TRUE(ur->undo());
	EXPECT_EQ(target->value, 0);
	EXPECT_FALSE(ur->undo());
	EXPECT_EQ(URTarget::log, (Log{ "value=1", "undo 1", "value=0", "undo 0" }));
	EXPECT_EQ(ur->get_version(), 1u);
	EXPECT_EQ(ur->get_current_action(), -1);
	EXPECT_TRUE(ur->has_redo());

	EXPECT_TRUE(ur->redo());
	EXPECT_EQ(target->value, 1);
	EXPECT_EQ(text_of(ur->get_current_action_name()), "first");
	EXPECT_TRUE(ur->redo());
	EXPECT_FALSE(ur->redo());
	EXPECT_EQ(target->value, 2);
	EXPECT_EQ(ur->get_version(), 3u);
}

TEST_F(UndoRedoTest, VersionChangedIsEmittedOnEveryStep) {
	ASSERT_EQ(ur->connect("version_changed", Callable(target, "note").bind(String("changed"))), OK);
	set_action("a", 0, 1);
	ur->undo();
	ur->redo();
	ur->clear_history(false);
	EXPECT_EQ(URTarget::log, (Log{ "value=1", "do 1", "changed", "value=0", "undo 0", "changed", "value=1", "do 1", "changed" }));
	EXPECT_EQ(ur->get_version(), 2u); // clear_history(false) leaves it.
	ur->clear_history();
	EXPECT_EQ(ur->get_version(), 3u);
	EXPECT_EQ(URTarget::log.back(), "changed");
}

namespace {
struct MergeCase {
	const char *label;
	UndoRedo::MergeMode mode;
	uint64_t gap_ms;
	const char *second_name;
	bool second_backward;
	int expected_count;
};
} // namespace

TEST_F(UndoRedoTest, MergeNeedsModeNameDirectionAndTime) {
	const MergeCase cases[] = {
		{ "ends within window", UndoRedo::MERGE_ENDS, 500, "drag", false, 1 },
		{ "all within window", UndoRedo::MERGE_ALL, 799, "drag", false, 1 },
		{ "at the window edge", UndoRedo::MERGE_ENDS, 800, "drag", false, 2 },
		{ "after the window", UndoRedo::MERGE_ENDS, 900, "drag", false, 2 },
		{ "disabled", UndoRedo::MERGE_DISABLE, 0, "drag", false, 2 },
		{ "other name", UndoRedo::MERGE_ENDS, 10, "move", false, 2 },
		{ "other direction", UndoRedo::MERGE_ENDS, 10, "drag", true, 2 },
	};
	for (const MergeCase &c : cases) {
		ur->clear_history();
		set_action("drag", 0, 1, c.mode);
		advance_ms(c.gap_ms);
		set_action(c.second_name, 1, 2, c.mode, c.second_backward);
		EXPECT_EQ(ur->get_history_count(), c.expected_count) << c.label;
		EXPECT_EQ(ur->is_merging(), false) << c.label;
		advance_ms(5000);
	}
}

TEST_F(UndoRedoTest, MergeEndsKeepsFirstUndoAndLastDo) {
	set_action("drag", 0, 1, UndoRedo::MERGE_ENDS);
	advance_ms(500);
	const uint64_t version = ur->get_version();
	set_action("drag", 1, 2, UndoRedo::MERGE_ENDS);
	EXPECT_EQ(ur->get_version(), version); // A merge commit leaves the version.
	ASSERT_EQ(ur->get_history_count(), 1);
	EXPECT_EQ(target->value, 2);

	URTarget::log.clear();
	ur->undo();
	EXPECT_EQ(URTarget::log, (Log{ "value=0", "undo 0" }));
	URTarget::log.clear();
	ur->redo();
	EXPECT_EQ(URTarget::log, (Log{ "value=2", "do 2" }));
}

TEST_F(UndoRedoTest, MergeAllKeepsEverythingAndRunsOnlyNewDoOperations) {
	set_action("drag", 0, 1, UndoRedo::MERGE_ALL);
	advance_ms(100);
	URTarget::log.clear();
	set_action("drag", 1, 2, UndoRedo::MERGE_ALL);
	EXPECT_EQ(URTarget::log, (Log{ "value=2", "do 2" }));
	ASSERT_EQ(ur->get_history_count(), 1);

	URTarget::log.clear();
	ur->undo();
	EXPECT_EQ(URTarget::log, (Log{ "value=0", "undo 0", "value=1", "undo 1" }));
	URTarget::log.clear();
	ur->redo();
	EXPECT_EQ(URTarget::log, (Log{ "value=1", "do 1", "value=2", "do 2" }));
}

TEST_F(UndoRedoTest, MergeWindowRestartsAtEachMerge) {
	for (int i = 0; i < 4; i++) {
		set_action("drag", i, i + 1, UndoRedo::MERGE_ENDS);
		advance_ms(600); // Beyond 800 ms from the first, within 800 ms of the last merge.
	}
	EXPECT_EQ(ur->get_history_count(), 1);
}

TEST_F(UndoRedoTest, MergeEndsReleasesTheReplacedDoReferences) {
	Ref<URCounted> first;
	first.instantiate();
	ur->create_action("drag", UndoRedo::MERGE_ENDS);
	ur->add_do_reference(first.ptr());
	ur->commit_action();
	first.unref();
	EXPECT_EQ(URCounted::destroyed, 0);
	advance_ms(100);
	set_action("drag", 1, 2, UndoRedo::MERGE_ENDS);
	EXPECT_EQ(URCounted::destroyed, 1);
	EXPECT_EQ(ur->get_history_count(), 1);
}

TEST_F(UndoRedoTest, ForceKeepRecordsUndoOperationsInMergeEnds) {
	set_action("drag", 0, 1, UndoRedo::MERGE_ENDS);
	advance_ms(100);
	ur->create_action("drag", UndoRedo::MERGE_ENDS);
	ur->add_do_method(Callable(target, "note").bind(String("do 2")));
	ur->add_undo_method(Callable(target, "note").bind(String("dropped")));
	ur->start_force_keep_in_merge_ends();
	ur->add_undo_method(Callable(target, "note").bind(String("kept")));
	ur->end_force_keep_in_merge_ends();
	ur->add_undo_method(Callable(target, "note").bind(String("dropped too")));
	ur->commit_action();

	URTarget::log.clear();
	ur->undo();
	EXPECT_EQ(URTarget::log, (Log{ "value=0", "undo 0", "kept" }));
}

TEST_F(UndoRedoTest, BackwardUndoOperationsRunInReverse) {
	ur->create_action("multi", UndoRedo::MERGE_ALL, true);
	ur->add_undo_method(Callable(target, "note").bind(String("u1")));
	ur->add_undo_method(Callable(target, "note").bind(String("u2")));
	ur->commit_action();
	advance_ms(100);
	ur->create_action("multi", UndoRedo::MERGE_ALL, true);
	ur->add_undo_method(Callable(target, "note").bind(String("u3")));
	ur->commit_action();
	ASSERT_EQ(ur->get_history_count(), 1);

	ur->undo();
	EXPECT_EQ(URTarget::log, (Log{ "u3", "u2", "u1" }));
}

TEST_F(UndoRedoTest, MaxStepsDropsTheOldestAtCommit) {
	ur->set_max_steps(2);
	EXPECT_EQ(ur->get_max_steps(), 2);
	set_action("a", 0, 1);
	set_action("b", 1, 2);
	set_action("c", 2, 3);
	ASSERT_EQ(ur->get_history_count(), 2);
	EXPECT_EQ(text_of(ur->get_action_name(0)), "b");
	EXPECT_EQ(ur->get_current_action(), 1);
	EXPECT_EQ(text_of(ur->get_current_action_name()), "c");

	// Lowered afterwards: nothing is trimmed until the next commit.
	ur->set_max_steps(1);
	EXPECT_EQ(ur->get_history_count(), 2);
	set_action("d", 3, 4);
	EXPECT_EQ(ur->get_history_count(), 1);
	EXPECT_EQ(ur->get_current_action(), 0);
}

TEST_F(UndoRedoTest, NewActionAfterUndoFreesWhatOnlyDoReferencesHeld) {
	URTarget *plain = memnew(URTarget);
	const ObjectID plain_id = plain->get_instance_id();
	Ref<URCounted> counted;
	counted.instantiate();

	ur->create_action("add");
	ur->add_do_reference(plain);
	ur->add_do_reference(counted.ptr());
	ur->commit_action();
	counted.unref();
	EXPECT_EQ(URCounted::destroyed, 0); // The history holds it.

	ur->undo();
	set_action("other", 0, 1);
	EXPECT_EQ(ObjectDB::get_instance(plain_id), nullptr);
	EXPECT_EQ(URCounted::destroyed, 1);
	EXPECT_EQ(ur->get_history_count(), 1);
}

TEST_F(UndoRedoTest, DroppedTailFreesWhatOnlyUndoReferencesHeld) {
	URTarget *removed = memnew(URTarget);
	const ObjectID removed_id = removed->get_instance_id();
	ur->set_max_steps(1);
	ur->create_action("remove");
	ur->add_undo_reference(removed);
	ur->commit_action();
	EXPECT_NE(ObjectDB::get_instance(removed_id), nullptr);
	set_action("next", 0, 1);
	EXPECT_EQ(ObjectDB::get_instance(removed_id), nullptr);
}

TEST_F(UndoRedoTest, HistoryKeepsCountedTargetsAlive) {
	Ref<URCounted> counted;
	counted.instantiate();
	ur->create_action("set");
	ur->add_do_property(counted.ptr(), "meta_x", 1);
	ur->add_undo_method(Callable(counted.ptr(), "get_reference_count"));
	ur->commit_action();
	counted.unref();
	EXPECT_EQ(URCounted::destroyed, 0);
	ur->clear_history();
	EXPECT_EQ(URCounted::destroyed, 1);
}

TEST_F(UndoRedoTest, NestedActionsAddToTheOuterOne) {
	ur->create_action("outer");
	ur->add_do_property(target, "value", 1);
	ur->create_action("inner");
	EXPECT_EQ(ur->get_action_level(), 2);
	ur->add_do_property(target, "value", 2);
	ur->commit_action();
	EXPECT_TRUE(URTarget::log.empty()); // The inner commit runs nothing.
	EXPECT_EQ(ur->get_action_level(), 1);
	ur->commit_action();
	EXPECT_EQ(URTarget::log, (Log{ "value=1", "value=2" }));
	EXPECT_EQ(ur->get_history_count(), 1);
	EXPECT_EQ(text_of(ur->get_action_name(0)), "outer");
}

TEST_F(UndoRedoTest, CommitWithoutExecuteRecordsOnly) {
	ur->create_action("already done");
	ur->add_do_property(target, "value", 5);
	ur->add_undo_property(target, "value", 0);
	ur->commit_action(false);
	EXPECT_TRUE(URTarget::log.empty());
	EXPECT_EQ(ur->get_version(), 2u);
	ur->undo();
	ur->redo();
	EXPECT_EQ(URTarget::log, (Log{ "value=0", "value=5" }));
}

TEST_F(UndoRedoTest, RefusalsReportExactTexts) {
	struct Case {
		const char *label;
		void (*run)(UndoRedo *p_ur, URTarget *p_target);
		const char *error;
	};
	const Case outside[] = {
		{ "do property, no action", [](UndoRedo *u, URTarget *t) { u->add_do_property(t, "value", 1); }, "Condition \"action_level <= 0\" is true." },
		{ "undo method, no action", [](UndoRedo *u, URTarget *t) { u->add_undo_method(Callable(t, "note")); }, "Condition \"action_level <= 0\" is true." },
		{ "do reference, no action", [](UndoRedo *u, URTarget *t) { u->add_do_reference(t); }, "Condition \"action_level <= 0\" is true." },
		{ "force keep, no action", [](UndoRedo *u, URTarget *) { u->start_force_keep_in_merge_ends(); }, "Condition \"action_level <= 0\" is true." },
		{ "commit, no action", [](UndoRedo *u, URTarget *) { u->commit_action(); }, "Condition \"action_level <= 0\" is true." },
		{ "null object", [](UndoRedo *u, URTarget *) { u->add_undo_property(nullptr, "value", 1); }, "Parameter \"p_object\" is null." },
		{ "null reference", [](UndoRedo *u, URTarget *) { u->add_do_reference(nullptr); }, "Parameter \"p_object\" is null." },
		{ "invalid callable", [](UndoRedo *u, URTarget *t) { u->add_do_method(Callable(t, "no_such_method")); }, "Condition \"!p_callable.is_valid()\" is true." },
		{ "action name", [](UndoRedo *u, URTarget *) { u->get_action_name(3); }, "Index p_id = 3 is out of bounds (actions.size() = 0)." },
	};
	for (const Case &c : outside) {
		ErrorCapture capture;
		c.run(ur, target);
		ASSERT_EQ(capture.count(), 1u) << c.label;
		EXPECT_EQ(capture.last().error, c.error) << c.label;
	}
	EXPECT_EQ(ur->get_history_count(), 0);
	EXPECT_EQ(ur->get_version(), 1u);

	ur->create_action("open");
	const Case inside[] = {
		{ "undo", [](UndoRedo *u, URTarget *) { EXPECT_FALSE(u->undo()); }, "Condition \"action_level > 0\" is true. Returning: false" },
		{ "redo", [](UndoRedo *u, URTarget *) { EXPECT_FALSE(u->redo()); }, "Condition \"action_level > 0\" is true. Returning: false" },
		{ "clear", [](UndoRedo *u, URTarget *) { u->clear_history(); }, "Condition \"action_level > 0\" is true." },
		{ "count", [](UndoRedo *u, URTarget *) { EXPECT_EQ(u->get_history_count(), -1); }, "Condition \"action_level > 0\" is true. Returning: -1" },
		{ "current", [](UndoRedo *u, URTarget *) { EXPECT_EQ(u->get_current_action(), -1); }, "Condition \"action_level > 0\" is true. Returning: -1" },
		{ "current name", [](UndoRedo *u, URTarget *) { EXPECT_EQ(text_of(u->get_current_action_name()), ""); }, "Condition \"action_level > 0\" is true. Returning: \"\"" },
	};
	for (const Case &c : inside) {
		ErrorCapture capture;
		c.run(ur, target);
		ASSERT_EQ(capture.count(), 1u) << c.label;
		EXPECT_EQ(capture.last().error, c.error) << c.label;
	}
	ur->commit_action();

	ErrorCapture quiet;
	ur->undo();
	EXPECT_FALSE(ur->undo()); // Nothing left: refused without a word.
	EXPECT_TRUE(quiet.empty());
}

TEST_F(UndoRedoTest, OperationsOnDeletedObjectsAreSkipped) {
	URTarget *gone = memnew(URTarget);
	ur->create_action("a");
	ur->add_do_property(gone, "value", 1);
	ur->add_do_method(Callable(gone, "note").bind(String("gone")));
	ur->add_do_property(target, "value", 2);
	ur->commit_action(false);
	memdelete(gone);

	URTarget::log.clear();
	ErrorCapture capture;
	ur->undo();
	ur->redo();
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(URTarget::log, (Log{ "value=2" }));

	// A callable whose object is already gone cannot be added.
	URTarget *dead = memnew(URTarget);
	URCustom *custom = memnew(URCustom(dead->get_instance_id(), false));
	Callable stale(custom);
	memdelete(dead);
	ur->create_action("b");
	ur->add_do_method(stale);
	ur->commit_action();
	EXPECT_EQ(capture.last().error, "Condition \"!p_callable.is_valid()\" is true.");
}

TEST_F(UndoRedoTest, FailingCallIsReportedUnderTheOperationName) {
	ur->create_action("a");
	ur->add_do_method(Callable(memnew(URCustom(target_id(), true))));
	ur->add_do_method(Callable(target, "set_value")); // Too few arguments.
	ur->add_do_property(target, "value", 3);
	ErrorCapture capture;
	ur->commit_action();
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Error calling UndoRedo method operation 'URCustom': 'URTarget::URCustom': Method not found.");
	EXPECT_EQ(capture.errors[1].error, "Error calling UndoRedo method operation 'set_value': 'URTarget::set_value': Method expected 1 argument(s), but called with 0.");
	EXPECT_EQ(target->value, 3); // Processing goes on after a failure.
}

TEST_F(UndoRedoTest, CallableWithoutObjectStillRuns) {
	ur->create_action("a");
	ur->add_do_method(Callable(memnew(URCustom(ObjectID(), false))));
	ur->add_undo_method(Callable(memnew(URCustom(ObjectID(), false))));
	ur->commit_action();
	EXPECT_EQ(URCustom::calls, 1);
	ur->undo();
	EXPECT_EQ(URCustom::calls, 2);
}

TEST_F(UndoRedoTest, NotifyCallbacksTellEveryOperation) {
	struct Seen {
		Log lines;
	} seen;
	ur->set_commit_notify_callback([](void *ud, const String &p_name) { static_cast<Seen *>(ud)->lines.push_back("commit " + text_of(p_name)); }, &seen);
	ur->set_method_notify_callback([](void *ud, Object *, const StringName &p_name, const Variant **p_args, int p_argcount) {
		std::string line = "method " + text_of(p_name);
		for (int i = 0; i < p_argcount; i++) {
			line += " " + text_of(String(*p_args[i]));
		}
		static_cast<Seen *>(ud)->lines.push_back(line); }, &seen);
	ur->set_property_notify_callback([](void *ud, Object *, const StringName &p_name, const Variant &p_value) { static_cast<Seen *>(ud)->lines.push_back("property " + text_of(p_name) + " " + text_of(String(p_value))); }, &seen);

	ur->create_action("act", UndoRedo::MERGE_ALL);
	ur->add_do_method(Callable(target, "note").bind(String("x"), 1, 2));
	ur->add_do_property(target, "value", 4);
	ur->add_do_reference(target);
	ur->commit_action(false); // Not executed, still told.
	advance_ms(10);
	ur->create_action("act", UndoRedo::MERGE_ALL);
	ur->add_do_method(Callable(target, "note"));
	ur->commit_action(false); // A merge commit is not told as a commit.

	EXPECT_EQ(seen.lines, (Log{ "method note x 1 2", "property value 4", "commit act", "method note" }));
	EXPECT_TRUE(URTarget::log.empty());
}

TEST_F(UndoRedoTest, MethodNotifyTellsEveryBoundArgument) {
	static int told = -1;
	ur->set_method_notify_callback([](void *, Object *, const StringName &, const Variant **p_args, int p_argcount) {
		told = p_argcount;
		for (int i = 0; i < p_argcount; i++) {
			EXPECT_EQ(int(*p_args[i]), i);
		} }, nullptr);
	Array binds;
	for (int i = 0; i < 20; i++) {
		binds.push_back(i); // More than a fixed room of 16 would take.
	}
	ur->create_action("many");
	ur->add_do_method(Callable(target, "note").bindv(binds));
	ErrorCapture capture; // The call itself fails: too many arguments.
	ur->commit_action();
	EXPECT_EQ(told, 20);
}

TEST_F(UndoRedoTest, DestroyingTheHistoryReleasesItsReferences) {
	UndoRedo *other = memnew(UndoRedo);
	ASSERT_EQ(other->connect("version_changed", Callable(target, "note").bind(String("changed"))), OK);
	Ref<URCounted> counted;
	counted.instantiate();
	other->create_action("hold");
	other->add_undo_reference(counted.ptr());
	other->commit_action();
	counted.unref();
	URTarget::log.clear();
	memdelete(other);
	EXPECT_EQ(URCounted::destroyed, 1);
	EXPECT_EQ(URTarget::log, (Log{ "changed" }));
}

TEST_F(UndoRedoTest, OperationMayClearTheHistoryWhileRunning) {
	ur->create_action("a");
	ur->add_undo_method(Callable(target, "undo_inside"));
	ur->add_undo_property(target, "value", 9);
	ur->commit_action();
	EXPECT_TRUE(ur->undo());
	EXPECT_EQ(URTarget::log, (Log{ "undo_inside", "value=9" }));
	EXPECT_EQ(ur->get_history_count(), 0);
	EXPECT_EQ(ur->get_current_action(), -1);
	EXPECT_FALSE(ur->redo());
	EXPECT_FALSE(ur->undo());
}

TEST_F(UndoRedoTest, IsCommittingOnlyWhileDoOperationsRun) {
	static bool during = false;
	static UndoRedo *current = nullptr;
	current = ur;
	ur->set_property_notify_callback([](void *, Object *, const StringName &, const Variant &) { during = current->is_committing_action(); }, nullptr);
	ur->create_action("a");
	ur->add_do_property(target, "value", 1);
	ur->add_undo_property(target, "value", 0);
	EXPECT_FALSE(ur->is_committing_action());
	ur->commit_action();
	EXPECT_TRUE(during);
	EXPECT_FALSE(ur->is_committing_action());
	ur->undo();
	EXPECT_FALSE(during);
}

TEST(UndoRedoClass, ScriptInterfaceIsRegistered) {
	UndoRedo *ur = memnew(UndoRedo);
	const StringName cls = UndoRedo::get_class_static();
	for (const char *method : { "create_action", "commit_action", "is_committing_action", "add_do_method", "add_undo_method", "add_do_property", "add_undo_property", "add_do_reference", "add_undo_reference", "start_force_keep_in_merge_ends", "end_force_keep_in_merge_ends", "get_history_count", "get_current_action", "get_action_name", "clear_history", "get_current_action_name", "has_undo", "has_redo", "get_version", "set_max_steps", "get_max_steps", "redo", "undo" }) {
		EXPECT_TRUE(ClassDB::has_method(cls, method)) << method;
	}
	EXPECT_TRUE(ClassDB::has_signal(cls, "version_changed"));
	EXPECT_EQ(ClassDB::get_integer_constant(cls, "MERGE_ALL"), 2);
	EXPECT_EQ(ClassDB::get_integer_constant_enum(cls, "MERGE_ENDS"), StringName("MergeMode"));
	PropertyInfo info;
	ASSERT_TRUE(ClassDB::get_property_info(cls, "max_steps", &info));
	EXPECT_EQ(text_of(info.hint_string), "0,50,1,or_greater");

	// Called by name with the defaults filled in.
	ur->call("create_action", String("scripted"));
	ur->call("commit_action");
	EXPECT_EQ(int(ur->call("get_history_count")), 1);
	ur->set("max_steps", 7);
	EXPECT_EQ(ur->get_max_steps(), 7);
	memdelete(ur);
}
