#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/string/print_string.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

class VcMqTestBind : public MethodBind {
public:
	typedef Variant (*Function)(Object *p_object, const Variant **p_args, int p_argcount);

private:
	Function function;

public:
	Variant call(Object *p_object, const Variant **p_args, int p_argcount, Callable::CallError &r_error) const override {
		r_error.error = Callable::CallError::CALL_OK;
		return function(p_object, p_args, p_argcount);
	}

	VcMqTestBind(const char *p_name, int p_args, Function p_function) :
			function(p_function) {
		set_name(p_name);
		set_argument_count(p_args);
	}
};

std::string text_of(const String &p_text) {
	return p_text.utf8().get_data();
}

class VcMqTarget;

// What the running messages do, set per test.
struct MqHooks {
	CallQueue *queue = nullptr;
	Object *to_free = nullptr;
	Error nested_flush = OK;
};
MqHooks hooks;

class VcMqTarget : public Object {
	ZVCLASS(VcMqTarget, Object);

protected:
	static void _bind_methods();

	void _notification(int p_what) {
		if (p_what >= 100) {
			log.push_back("notify:" + std::to_string(p_what));
		}
	}
	bool _set(const StringName &p_name, const Variant &p_value) {
		log.push_back("set:" + text_of(String(p_name)) + "=" + text_of(String(p_value)));
		return true;
	}

public:
	std::vector<std::string> log;
	static inline std::atomic<int> counted = 0;
};

void VcMqTarget::_bind_methods() {
	ClassDB::bind_method_custom(get_class_static(), memnew(VcMqTestBind("record", 0, [](Object *p_object, const Variant **p_args, int p_argcount) -> Variant {
		std::string text = "call";
		for (int i = 0; i < p_argcount; i++) {
			text += ":" + text_of(String(*p_args[i]));
		}
		static_cast<VcMqTarget *>(p_object)->log.push_back(text);
		return Variant();
	})));
	// Pushes one more message onto the test's queue while running.
	ClassDB::bind_method_custom(get_class_static(), memnew(VcMqTestBind("push_more", 0, [](Object *p_object, const Variant **, int) -> Variant {
		static_cast<VcMqTarget *>(p_object)->log.push_back("push_more");
		hooks.queue->push_call(p_object, "record", "pushed while flushing");
		return Variant();
	})));
	ClassDB::bind_method_custom(get_class_static(), memnew(VcMqTestBind("flush_again", 0, [](Object *p_object, const Variant **, int) -> Variant {
		static_cast<VcMqTarget *>(p_object)->log.push_back("flush_again");
		hooks.nested_flush = hooks.queue->flush();
		return Variant();
	})));
	ClassDB::bind_method_custom(get_class_static(), memnew(VcMqTestBind("free_other", 0, [](Object *, const Variant **, int) -> Variant {
		memdelete(hooks.to_free);
		hooks.to_free = nullptr;
		return Variant();
	})));
	ClassDB::bind_method_custom(get_class_static(), memnew(VcMqTestBind("count", 0, [](Object *, const Variant **, int) -> Variant {
		counted++;
		return Variant();
	})));
}

// A custom callable without a target object that is valid all the same.
class VcFreeStanding : public CallableCustom {
	static bool _eq(const CallableCustom *, const CallableCustom *) { return true; }
	static bool _lt(const CallableCustom *, const CallableCustom *) { return false; }

public:
	static inline int runs = 0;
	uint32_t hash() const override { return 1; }
	String get_as_text() const override { return "free standing"; }
	CompareEqualFunc equal_function() const override { return _eq; }
	CompareLessFunc less_function() const override { return _lt; }
	bool is_valid() const override { return true; }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **, int, Variant &, Callable::CallError &r_call_error) const override {
		runs++;
		r_call_error.error = Callable::CallError::CALL_OK;
	}
};

// Records print_line output.
struct PrintCapture {
	PrintHandlerList handler;
	std::vector<std::string> lines;
	std::vector<std::string> errors;

	static void _print(void *p_userdata, const String &p_string, bool p_error, bool) {
		PrintCapture *self = (PrintCapture *)p_userdata;
		(p_error ? self->errors : self->lines).push_back(text_of(p_string));
	}

	PrintCapture() {
		handler.printfunc = _print;
		handler.userdata = this;
		add_print_handler(&handler);
	}
	~PrintCapture() { remove_print_handler(&handler); }
};

class MessageQueueTest : public ::testing::Test {
protected:
	VcMqTarget *target = nullptr;

	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		ClassDB::register_class<VcMqTarget>();
		target = memnew(VcMqTarget);
		hooks = MqHooks();
		VcFreeStanding::runs = 0;
	}

	void TearDown() override {
		if (target) {
			memdelete(target);
		}
	}

	static std::vector<const Variant *> pointers(const std::vector<Variant> &p_values) {
		std::vector<const Variant *> out;
		for (const Variant &v : p_values) {
			out.push_back(&v);
		}
		return out;
	}
};

TEST_F(MessageQueueTest, RunsCallsSetsAndNotificationsInPushOrder) {
	CallQueue queue;
	EXPECT_FALSE(queue.has_messages());
	EXPECT_EQ(queue.get_max_buffer_usage(), 0);
	// Never pushed to: nothing to do.
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(queue.get_max_buffer_usage(), 0);

	EXPECT_EQ(queue.push_call(target, "record", 1, "a"), OK);
	EXPECT_EQ(queue.push_set(target, "speed", 2.5), OK);
	EXPECT_EQ(queue.push_notification(target, 100), OK);
	EXPECT_EQ(queue.push_callable(Callable(target, "record")), OK);
	EXPECT_EQ(queue.push_notification(target->get_instance_id(), 70000), OK); // Wider than 16 bits.
	EXPECT_TRUE(queue.has_messages());
	EXPECT_TRUE(target->log.empty());

	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(target->log, std::vector<std::string>({ "call:1:a", "set:speed=2.5", "notify:100", "call", "notify:70000" }));
	EXPECT_FALSE(queue.has_messages());
	EXPECT_EQ(queue.get_max_buffer_usage(), CallQueue::PAGE_SIZE_BYTES);

	// Nothing queued after earlier use: OK, one empty page in use.
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_FALSE(queue.has_messages());
}

TEST_F(MessageQueueTest, ArgumentCountLimit) {
	CallQueue queue;
	std::vector<Variant> values(170, Variant(1));
	std::vector<const Variant *> args = pointers(values);

	EXPECT_EQ(queue.push_callablep(Callable(target, "count"), args.data(), 169), OK);

	ErrorCapture capture;
	EXPECT_EQ(queue.push_callablep(Callable(target, "count"), args.data(), 170), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"room_needed > uint32_t(PAGE_SIZE_BYTES)\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.last().message, "Message is too large to fit on a page (4096 bytes), consider passing less arguments.");

	EXPECT_EQ(queue.push_callablep(Callable(target, "count"), args.data(), -1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.count(), 2u);

	{
		ErrorCapture notification_capture;
		EXPECT_EQ(queue.push_notification(target, -1), ERR_INVALID_PARAMETER);
		ASSERT_EQ(notification_capture.count(), 1u);
		EXPECT_EQ(notification_capture.last().error, "Condition \"p_notification < 0\" is true. Returning: ERR_INVALID_PARAMETER");
	}

	VcMqTarget::counted = 0;
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(VcMqTarget::counted, 1);
}

TEST_F(MessageQueueTest, OrderAcrossPageBoundaries) {
	CallQueue queue;
	// Each call with 100 arguments takes 2424 bytes: one per page, the rest of each page stays empty.
	std::vector<Variant> values(100, Variant(0));
	std::vector<const Variant *> args = pointers(values);
	for (int i = 0; i < 5; i++) {
		values[0] = i;
		ASSERT_EQ(queue.push_callablep(Callable(target, "record"), args.data(), 1), OK);
		ASSERT_EQ(queue.push_callablep(Callable(target, "count"), args.data(), 100), OK);
	}
	EXPECT_EQ(queue.get_max_buffer_usage(), 5 * CallQueue::PAGE_SIZE_BYTES);

	VcMqTarget::counted = 0;
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(target->log, std::vector<std::string>({ "call:0", "call:1", "call:2", "call:3", "call:4" }));
	EXPECT_EQ(VcMqTarget::counted, 5);
	// Pages stay for reuse: the high-water mark does not shrink.
	EXPECT_EQ(queue.get_max_buffer_usage(), 5 * CallQueue::PAGE_SIZE_BYTES);

	target->log.clear();
	ASSERT_EQ(queue.push_call(target, "record", "again"), OK);
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(target->log, std::vector<std::string>({ "call:again" }));
	EXPECT_EQ(queue.get_max_buffer_usage(), 5 * CallQueue::PAGE_SIZE_BYTES);
}

TEST_F(MessageQueueTest, MessagesPushedWhileFlushingRunInTheSameFlush) {
	CallQueue queue;
	hooks.queue = &queue;
	queue.push_call(target, "push_more");
	queue.push_call(target, "record", "queued before");
	queue.push_call(target, "flush_again");
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(target->log, std::vector<std::string>({ "push_more", "call:queued before", "flush_again", "call:pushed while flushing" }));
	EXPECT_EQ(hooks.nested_flush, ERR_BUSY);
	EXPECT_FALSE(queue.is_flushing());
	EXPECT_FALSE(queue.has_messages());
}

TEST_F(MessageQueueTest, MessagesOfDeletedObjectsAreDropped) {
	CallQueue queue;
	VcMqTarget *victim = memnew(VcMqTarget);
	VcMqTarget *gone = memnew(VcMqTarget);
	hooks.to_free = victim;

	queue.push_call(target, "free_other");
	// Each of these would report or crash if it ran on a freed object.
	queue.push_callp(victim, "missing", nullptr, 0, true);
	queue.push_set(victim, "speed", 1);
	queue.push_notification(victim, 100);
	queue.push_callp(gone, "missing", nullptr, 0, true);
	queue.push_callable(Callable(memnew(VcFreeStanding)));
	memdelete(gone);

	ErrorCapture capture;
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_TRUE(capture.empty());
	// A custom callable that needs no object still runs.
	EXPECT_EQ(VcFreeStanding::runs, 1);
}

TEST_F(MessageQueueTest, FailedCallsReportOnlyWhenAsked) {
	CallQueue queue;
	const Variant arg = 1;
	const Variant *args[] = { &arg };
	queue.push_callablep(Callable(target, "missing"), args, 1, true);
	queue.push_callablep(Callable(target, "missing"), args, 1, false);
	queue.push_call(target, "record", "after");

	ErrorCapture capture;
	EXPECT_EQ(queue.flush(), OK);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Error calling deferred method: 'VcMqTarget::missing': Method not found.");
	EXPECT_EQ(target->log, std::vector<std::string>({ "call:after" }));
}

TEST_F(MessageQueueTest, FullQueueRefusesAndKeepsWhatItHas) {
	CallQueue queue(nullptr, 2, "(try a bigger queue)");
	std::vector<Variant> values(100, Variant(0));
	std::vector<const Variant *> args = pointers(values);
	const String id_text = String::num_uint64(uint64_t(target->get_instance_id()));

	ASSERT_EQ(queue.push_callablep(Callable(target, "count"), args.data(), 100), OK);
	ASSERT_EQ(queue.push_callablep(Callable(target, "count"), args.data(), 100), OK);
	{
		PrintCapture prints;
		EXPECT_EQ(queue.push_callablep(Callable(target, "count"), args.data(), 100), ERR_OUT_OF_MEMORY);
		EXPECT_EQ(prints.errors, std::vector<std::string>({ "Failed method: VcMqTarget::count. Message queue out of memory. (try a bigger queue)" }));
		EXPECT_EQ(prints.lines, std::vector<std::string>({ "TOTAL PAGES: 2 (8192 bytes).", "NULL count: 0.", "CALL VcMqTarget::count: 2." }));
	}

	// Fill the last page up: then sets and notifications no longer fit either.
	std::vector<Variant> more(68, Variant(0)); // 1656 bytes: 16 stay free on the last page.
	std::vector<const Variant *> more_args = pointers(more);
	ASSERT_EQ(queue.push_callablep(Callable(target, "count"), more_args.data(), 68), OK);
	{
		PrintCapture prints;
		EXPECT_EQ(queue.push_set(target, "speed", 3), ERR_OUT_OF_MEMORY);
		EXPECT_EQ(queue.push_notification(target, 100), ERR_OUT_OF_MEMORY);
		ASSERT_EQ(prints.errors.size(), 2u);
		EXPECT_EQ(prints.errors[0], "Failed set: VcMqTarget: speed target ID: " + text_of(id_text) + ". Message queue out of memory. (try a bigger queue)");
		EXPECT_EQ(prints.errors[1], "Failed notification: 100 target ID: " + text_of(id_text) + ". Message queue out of memory. (try a bigger queue)");
	}

	VcMqTarget::counted = 0;
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(VcMqTarget::counted, 3);
	EXPECT_TRUE(target->log.empty());
}

TEST_F(MessageQueueTest, StatisticsCountsByKind) {
	CallQueue queue;
	VcMqTarget *gone = memnew(VcMqTarget);
	queue.push_set(target, "speed", 1);
	queue.push_call(target, "record");
	queue.push_notification(target, 100);
	queue.push_call(target, "record", 2);
	queue.push_set(target, "speed", 2);
	queue.push_call(gone, "record");
	queue.push_set(target, "mass", 3);
	queue.push_notification(target, 100);
	queue.push_callable(Callable(memnew(VcFreeStanding)));
	memdelete(gone);

	PrintCapture prints;
	queue.statistics();
	EXPECT_EQ(prints.lines, std::vector<std::string>({
									"Object was deleted while awaiting a callback.",
									"TOTAL PAGES: 1 (4096 bytes).",
									"NULL count: 1.",
									"SET speed: 2.",
									"SET mass: 1.",
									"CALL VcMqTarget::record: 2.",
									"CALL free standing: 1.",
									"NOTIFY 100: 2.",
							}));
	// Counting changes nothing.
	EXPECT_TRUE(target->log.empty());
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(target->log.size(), 7u);
}

TEST_F(MessageQueueTest, ClearDropsWithoutRunning) {
	CallQueue queue;
	Array payload;
	payload.push_back("held");
	queue.push_call(target, "record", payload);
	queue.push_set(target, "speed", payload);
	queue.clear();
	EXPECT_FALSE(queue.has_messages());
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_TRUE(target->log.empty());

	// A queue destroyed with messages in it releases them too (the sanitizer checks).
	CallQueue *pending = memnew(CallQueue);
	pending->push_call(target, "record", payload, "text");
	memdelete(pending);
	EXPECT_TRUE(target->log.empty());
}

TEST_F(MessageQueueTest, PushesFromManyThreads) {
	CallQueue queue;
	VcMqTarget::counted = 0;
	constexpr int THREADS = 4;
	constexpr int PUSHES = 1000;
	std::atomic<int> finished = 0;
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&]() {
			for (int i = 0; i < PUSHES; i++) {
				queue.push_call(target, "count", i);
			}
			finished++;
		});
	}
	// The owner flushes while the others push.
	while (finished < THREADS) {
		EXPECT_EQ(queue.flush(), OK);
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(VcMqTarget::counted, THREADS * PUSHES);
}

TEST_F(MessageQueueTest, SingletonAndThreadOverride) {
	EXPECT_EQ(MessageQueue::get_main_singleton(), nullptr);
	{
		MessageQueue main_queue;
		EXPECT_EQ(MessageQueue::get_main_singleton(), &main_queue);
		EXPECT_EQ(MessageQueue::get_singleton(), &main_queue);
		{
			ErrorCapture capture;
			MessageQueue second;
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.last().error, "Condition \"main_singleton != nullptr\" is true.");
			EXPECT_EQ(capture.last().message, "A MessageQueue singleton already exists.");
		}
		// The refused queue went without taking the singleton with it.
		EXPECT_EQ(MessageQueue::get_main_singleton(), &main_queue);

		std::thread worker([&]() {
			CallQueue own;
			MessageQueue::set_thread_singleton_override(&own);
			EXPECT_EQ(MessageQueue::get_singleton(), &own);
			EXPECT_EQ(MessageQueue::get_main_singleton(), &main_queue);
			Callable(target, "record").call_deferred("worker");
			EXPECT_TRUE(own.has_messages());
			EXPECT_FALSE(main_queue.has_messages());
			EXPECT_EQ(own.flush(), OK);
			MessageQueue::set_thread_singleton_override(nullptr);
		});
		worker.join();
		EXPECT_EQ(target->log, std::vector<std::string>({ "call:worker" }));

		// Other threads still push into the main queue.
		std::thread pusher([&]() { Callable(target, "record").call_deferred("main"); });
		pusher.join();
		EXPECT_TRUE(main_queue.has_messages());
		EXPECT_EQ(main_queue.flush(), OK);
		EXPECT_EQ(target->log.back(), "call:main");
	}
	EXPECT_EQ(MessageQueue::get_main_singleton(), nullptr);
}

} // namespace
