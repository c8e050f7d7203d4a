#include "core/core_bind.h"

#include "core/object/class_db.h"
#include "core/os/thread_safe.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>

namespace {

std::string text_of(const String &p_text) {
	return p_text.utf8().get_data();
}

// The objects whose methods script threads run. Blocking is done with core
// semaphores so no test depends on timing.
class CbThreadTarget : public Object {
	ZVCLASS(CbThreadTarget, Object);

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("answer"), &CbThreadTarget::answer);
		ClassDB::bind_method(D_METHOD("gated"), &CbThreadTarget::gated);
		ClassDB::bind_method(D_METHOD("needs_arg", "value"), &CbThreadTarget::needs_arg);
		ClassDB::bind_method(D_METHOD("own_wait"), &CbThreadTarget::own_wait);
		ClassDB::bind_method(D_METHOD("checks_off"), &CbThreadTarget::checks_off);
		ClassDB::bind_method(D_METHOD("gated_then_leave"), &CbThreadTarget::gated_then_leave);
	}

public:
	::Semaphore entered;
	::Semaphore release;
	Ref<CoreBind::Thread> self_thread;
	Variant own_wait_result = 123;
	bool safe_at_entry = true;
	bool safe_after_off = false;
	bool safe_after_on = true;
	uint64_t caller_id = 0;

	int64_t answer() { return 42; }
	String gated() {
		caller_id = ::Thread::get_caller_id();
		entered.post();
		release.wait();
		return "done";
	}
	int64_t needs_arg(int64_t p_value) { return p_value; }
	// Lives for the whole process: the last thing a detached call touches.
	static inline ::Semaphore left;
	int64_t gated_then_leave() {
		entered.post();
		release.wait();
		left.post();
		return 7;
	}
	void own_wait() {
		own_wait_result = self_thread->wait_to_finish();
	}
	void checks_off() {
		safe_at_entry = is_current_thread_safe_for_nodes();
		CoreBind::Thread::set_thread_safety_checks_enabled(false);
		safe_after_off = is_current_thread_safe_for_nodes();
		CoreBind::Thread::set_thread_safety_checks_enabled(true);
		safe_after_on = is_current_thread_safe_for_nodes();
	}
};

void register_thread_classes() {
	static std::once_flag once;
	std::call_once(once, [] {
		ClassDB::register_class<CoreBind::Thread>();
		ClassDB::register_class<CoreBind::Mutex>();
		ClassDB::register_class<CoreBind::Semaphore>();
		ClassDB::register_class<CbThreadTarget>();
	});
}

Variant call(Object *p_object, const char *p_method, std::initializer_list<Variant> p_args = {}, Callable::CallError *r_error = nullptr) {
	std::vector<Variant> args(p_args);
	std::vector<const Variant *> ptrs;
	for (const Variant &arg : args) {
		ptrs.push_back(&arg);
	}
	Callable::CallError ce;
	const Variant ret = p_object->callp(p_method, ptrs.empty() ? nullptr : ptrs.data(), int(ptrs.size()), ce);
	if (r_error) {
		*r_error = ce;
	}
	return ret;
}

class CoreBindThread : public ::testing::Test {
protected:
	CbThreadTarget *target = nullptr;
	Ref<CoreBind::Thread> thread;

	void SetUp() override {
		register_thread_classes();
		target = memnew(CbThreadTarget);
		thread.instantiate();
	}
	void TearDown() override {
		if (thread.is_valid() && thread->is_started()) {
			target->release.post(4);
			thread->wait_to_finish();
		}
		thread = Ref<CoreBind::Thread>();
		memdelete(target);
	}
};

TEST_F(CoreBindThread, StartRunsCallableAndWaitReturnsItsResult) {
	EXPECT_EQ(text_of(call(thread.ptr(), "get_id")), "0");
	EXPECT_FALSE(bool(call(thread.ptr(), "is_started")));

	Callable::CallError ce;
	EXPECT_EQ(int64_t(call(thread.ptr(), "start", { Callable(target, "answer") }, &ce)), int64_t(OK));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(bool(call(thread.ptr(), "is_started")));
	const uint64_t id = String(call(thread.ptr(), "get_id")).to_int();
	EXPECT_GT(id, 1u);

	EXPECT_EQ(int64_t(call(thread.ptr(), "wait_to_finish")), 42);
	EXPECT_FALSE(bool(call(thread.ptr(), "is_started")));
	EXPECT_FALSE(bool(call(thread.ptr(), "is_alive")));
	EXPECT_EQ(text_of(call(thread.ptr(), "get_id")), "0");
}

TEST_F(CoreBindThread, StatesFollowTheCallAndRestartWorksAfterWait) {
	ASSERT_EQ(thread->start(Callable(target, "gated")), OK);
	target->entered.wait();
	// Running: started and alive; the id is the one the new thread sees as its own.
	EXPECT_TRUE(thread->is_started());
	EXPECT_TRUE(thread->is_alive());
	EXPECT_EQ(text_of(thread->get_id()), std::to_string(target->caller_id));

	// A second start while running is refused and changes nothing.
	{
		ErrorCapture capture;
		EXPECT_EQ(thread->start(Callable(target, "answer")), ERR_ALREADY_IN_USE);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().function, "start");
		EXPECT_EQ(capture.last().error, "Condition \"is_started()\" is true. Returning: ERR_ALREADY_IN_USE");
		EXPECT_EQ(capture.last().message, "Thread already started.");
	}

	target->release.post();
	EXPECT_EQ(text_of(thread->wait_to_finish()), "done");

	// Started again with another callable after the wait.
	ASSERT_EQ(thread->start(Callable(target, "answer")), OK);
	EXPECT_EQ(int64_t(thread->wait_to_finish()), 42);
}

TEST_F(CoreBindThread, AliveTurnsFalseWhenCallReturnsBeforeWait) {
	ASSERT_EQ(thread->start(Callable(target, "answer")), OK);
	// Polling the flag: it is cleared by the started thread once the call returned.
	while (thread->is_alive()) {
		std::this_thread::yield();
	}
	EXPECT_TRUE(thread->is_started());
	ErrorCapture capture;
	EXPECT_EQ(thread->start(Callable(target, "answer")), ERR_ALREADY_IN_USE);
	EXPECT_EQ(capture.last().message, "Thread already started.");
	EXPECT_EQ(int64_t(thread->wait_to_finish()), 42);
}

TEST_F(CoreBindThread, StartRefusesBadArguments) {
	struct Case {
		Callable callable;
		int64_t priority;
		std::string error;
	};
	const Case cases[] = {
		{ Callable(), 1, "Condition \"!p_callable.is_valid()\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ Callable(target, "no_such_method"), 1, "Condition \"!p_callable.is_valid()\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ Callable(target, "answer"), 3, "Index p_priority = 3 is out of bounds (PRIORITY_MAX = 3)." },
		{ Callable(target, "answer"), -1, "Index p_priority = -1 is out of bounds (PRIORITY_MAX = 3)." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(int64_t(call(thread.ptr(), "start", { c.callable, c.priority })), int64_t(ERR_INVALID_PARAMETER)) << c.error;
		ASSERT_EQ(capture.count(), 1u) << c.error;
		EXPECT_EQ(capture.last().function, "start");
		EXPECT_EQ(capture.last().error, c.error);
		EXPECT_FALSE(thread->is_started());
		EXPECT_FALSE(thread->is_alive());
	}
}

TEST_F(CoreBindThread, PriorityDefaultsToNormalAndAcceptsEachValue) {
	for (int64_t priority : { 0, 1, 2 }) {
		ASSERT_EQ(int64_t(call(thread.ptr(), "start", { Callable(target, "answer"), priority })), int64_t(OK));
		EXPECT_EQ(int64_t(thread->wait_to_finish()), 42);
	}
	MethodBind *start = ClassDB::get_method("Thread", "start");
	ASSERT_NE(start, nullptr);
	EXPECT_EQ(start->get_argument_count(), 2);
	EXPECT_EQ(int64_t(start->get_default_argument(1)), 1);
	const PropertyInfo info = start->get_argument_info(1);
	EXPECT_EQ(text_of(info.class_name), "Thread.Priority");
	EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM));
}

TEST_F(CoreBindThread, WaitWithoutStartReportsAndReturnsNil) {
	ErrorCapture capture;
	const Variant ret = call(thread.ptr(), "wait_to_finish");
	EXPECT_EQ(ret.get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "wait_to_finish");
	EXPECT_EQ(capture.last().error, "Condition \"!is_started()\" is true. Returning: Variant()");
	EXPECT_EQ(capture.last().message, "Thread must have been started to wait for its completion.");

	// After a completed wait, a second wait is refused the same way.
	ASSERT_EQ(thread->start(Callable(target, "answer")), OK);
	EXPECT_EQ(int64_t(thread->wait_to_finish()), 42);
	capture.clear();
	EXPECT_EQ(thread->wait_to_finish().get_type(), Variant::NIL);
	EXPECT_EQ(capture.count(), 1u);
}

TEST_F(CoreBindThread, FailedCallIsReportedAndGivesNil) {
	ErrorCapture capture;
	ASSERT_EQ(thread->start(Callable(target, "needs_arg")), OK);
	const String id = thread->get_id();
	EXPECT_EQ(thread->wait_to_finish().get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "_start_func");
	EXPECT_EQ(capture.last().error, "Method/function failed.");
	const std::string prefix = "Could not call function 'needs_arg' to start thread " + text_of(id) + ": ";
	EXPECT_EQ(capture.last().message.substr(0, prefix.size()), prefix);
	EXPECT_NE(capture.last().message.find("Method expected 1 argument(s), but called with 0"), std::string::npos);
}

// Valid for the first question only: start sees a live target, the new thread a
// freed one, as when the target's object goes between the two.
class CbFlipCustom : public CallableCustom {
	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

public:
	mutable std::atomic<int> questions = 0;
	int valid_answers = 1;

	uint32_t hash() const override { return 7; }
	String get_as_text() const override { return "flip_custom"; }
	CompareEqualFunc equal_function() const override { return _equal; }
	CompareLessFunc less_function() const override { return _less; }
	bool is_valid() const override { return questions.fetch_add(1) < valid_answers; }
	StringName get_method() const override { return "flip_method"; }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **, int, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		r_call_error.error = Callable::CallError::CALL_OK;
		r_return_value = "custom result";
	}
};

std::mutex thread_names_mutex;
std::vector<std::string> thread_names;

Error record_thread_name(const String &p_name) {
	std::lock_guard<std::mutex> lock(thread_names_mutex);
	thread_names.push_back(text_of(p_name));
	return OK;
}

TEST_F(CoreBindThread, TargetFreedBeforeEntryIsReported) {
	ErrorCapture capture;
	CbFlipCustom *custom = memnew(CbFlipCustom);
	ASSERT_EQ(thread->start(Callable(custom)), OK);
	const String id = thread->get_id();
	EXPECT_EQ(thread->wait_to_finish().get_type(), Variant::NIL);
	EXPECT_FALSE(thread->is_alive());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "_start_func");
	EXPECT_EQ(capture.last().error, "Method/function failed.");
	EXPECT_EQ(capture.last().message, "Could not call function 'flip_method' on previously freed instance to start thread " + text_of(id) + ".");
}

TEST_F(CoreBindThread, NativeThreadIsNamedAfterTheTarget) {
	::Thread::PlatformFunctions functions;
	functions.set_name = record_thread_name;
	::Thread::_set_platform_functions(functions);
	thread_names.clear();

	ASSERT_EQ(thread->start(Callable(target, "answer")), OK);
	thread->wait_to_finish();
	CbFlipCustom *custom = memnew(CbFlipCustom);
	custom->valid_answers = 1000;
	ASSERT_EQ(thread->start(Callable(custom)), OK);
	EXPECT_EQ(text_of(thread->wait_to_finish()), "custom result");

	::Thread::_set_platform_functions(::Thread::PlatformFunctions());
	EXPECT_EQ(thread_names, (std::vector<std::string>{ "answer", "flip_custom" }));
}

TEST_F(CoreBindThread, DroppingLastReferenceWhileRunningIsSilent) {
	ErrorCapture capture;
	ASSERT_EQ(thread->start(Callable(target, "gated_then_leave")), OK);
	target->entered.wait();
	// The running thread holds no reference during the call: this frees the object,
	// and the native thread runs on, detached.
	thread = Ref<CoreBind::Thread>();
	target->release.post();
	CbThreadTarget::left.wait();
	// The detached thread finds its object gone and stores nothing, silently. Give it
	// a chance to get there by running another thread to completion.
	Ref<CoreBind::Thread> second;
	second.instantiate();
	ASSERT_EQ(second->start(Callable(target, "answer")), OK);
	EXPECT_EQ(int64_t(second->wait_to_finish()), 42);
	EXPECT_TRUE(capture.empty());
}

TEST_F(CoreBindThread, WaitOnOwnThreadIsRefusedByCoreThread) {
	ErrorCapture capture;
	target->self_thread = thread;
	ASSERT_EQ(thread->start(Callable(target, "own_wait")), OK);
	// Joined from here: the inner wait was refused without joining.
	thread->wait_to_finish();
	target->self_thread = Ref<CoreBind::Thread>();
	// While the call still ran, the result was Nil.
	EXPECT_EQ(target->own_wait_result.get_type(), Variant::NIL);
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.errors[0].message, "Threads can't wait to finish on themselves, another thread must wait.");
}

TEST_F(CoreBindThread, SafetyChecksSwitchOnlyOffTheMainThread) {
	ErrorCapture capture;
	::Thread::adopt_main_thread();
	set_current_thread_safe_for_nodes(false);
	CoreBind::Thread::set_thread_safety_checks_enabled(false);
	EXPECT_FALSE(is_current_thread_safe_for_nodes());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "set_thread_safety_checks_enabled");
	EXPECT_EQ(capture.last().error, "Condition \"::Thread::is_main_thread()\" is true.");
	EXPECT_EQ(capture.last().message, "This call is forbidden on the main thread.");

	capture.clear();
	ASSERT_EQ(thread->start(Callable(target, "checks_off")), OK);
	thread->wait_to_finish();
	EXPECT_TRUE(capture.empty());
	EXPECT_FALSE(target->safe_at_entry);
	EXPECT_TRUE(target->safe_after_off);
	EXPECT_FALSE(target->safe_after_on);

	MethodBind *bind = ClassDB::get_method("Thread", "set_thread_safety_checks_enabled");
	ASSERT_NE(bind, nullptr);
	EXPECT_TRUE(bind->is_static());
}

TEST_F(CoreBindThread, RegistrationOrderAndConstants) {
	List<MethodInfo> methods;
	ClassDB::get_method_list("Thread", &methods, true);
	std::vector<std::string> names;
	for (const MethodInfo &mi : methods) {
		names.push_back(text_of(mi.name));
	}
	const std::vector<std::string> expected = { "start", "get_id", "is_started", "is_alive", "wait_to_finish", "set_thread_safety_checks_enabled" };
	EXPECT_EQ(names, expected);

	List<String> constants;
	ClassDB::get_integer_constant_list("Thread", &constants, true);
	std::vector<std::string> constant_names;
	for (const String &c : constants) {
		constant_names.push_back(text_of(c));
	}
	EXPECT_EQ(constant_names, (std::vector<std::string>{ "PRIORITY_LOW", "PRIORITY_NORMAL", "PRIORITY_HIGH" }));
	EXPECT_EQ(text_of(ClassDB::get_integer_constant_enum("Thread", "PRIORITY_HIGH")), "Priority");
	EXPECT_FALSE(ClassDB::is_enum_bitfield("Thread", "Priority"));
}

// Mutex and Semaphore, through their bound methods.

class CoreBindSync : public ::testing::Test {
protected:
	void SetUp() override { register_thread_classes(); }
};

TEST_F(CoreBindSync, MutexIsRecursiveAcrossThreads) {
	Ref<CoreBind::Mutex> mutex;
	mutex.instantiate();
	call(mutex.ptr(), "lock");
	EXPECT_TRUE(bool(call(mutex.ptr(), "try_lock"))); // Held by this thread: taken again.

	auto other_try = [&]() {
		bool got = false;
		std::thread t([&]() {
			got = bool(call(mutex.ptr(), "try_lock"));
			if (got) {
				call(mutex.ptr(), "unlock");
			}
		});
		t.join();
		return got;
	};
	EXPECT_FALSE(other_try());
	call(mutex.ptr(), "unlock");
	EXPECT_FALSE(other_try()); // Still held once.
	call(mutex.ptr(), "unlock");
	EXPECT_TRUE(other_try());
}

TEST_F(CoreBindSync, SemaphoreCountsPosts) {
	Ref<CoreBind::Semaphore> sem;
	sem.instantiate();
	EXPECT_FALSE(bool(call(sem.ptr(), "try_wait")));

	call(sem.ptr(), "post"); // Default count 1.
	EXPECT_TRUE(bool(call(sem.ptr(), "try_wait")));
	EXPECT_FALSE(bool(call(sem.ptr(), "try_wait")));

	call(sem.ptr(), "post", { 3 });
	std::thread waiters[3];
	for (std::thread &t : waiters) {
		t = std::thread([&]() { call(sem.ptr(), "wait"); });
	}
	for (std::thread &t : waiters) {
		t.join();
	}
	EXPECT_FALSE(bool(call(sem.ptr(), "try_wait")));
}

TEST_F(CoreBindSync, SemaphoreRefusesCountsBelowOne) {
	Ref<CoreBind::Semaphore> sem;
	sem.instantiate();
	for (int64_t count : { 0, -2 }) {
		ErrorCapture capture;
		call(sem.ptr(), "post", { count });
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().function, "post");
		EXPECT_EQ(capture.last().error, "Condition \"p_count <= 0\" is true.");
		EXPECT_TRUE(capture.last().message.empty());
		EXPECT_FALSE(sem->try_wait());
	}
}

TEST_F(CoreBindSync, SemaphoreWaitBlocksUntilPosted) {
	Ref<CoreBind::Semaphore> sem;
	sem.instantiate();
	::Semaphore started;
	std::atomic<bool> passed = false;
	std::thread waiter([&]() {
		started.post();
		sem->wait();
		passed = true;
	});
	started.wait();
	sem->post();
	waiter.join();
	EXPECT_TRUE(passed);
}

TEST_F(CoreBindSync, SemaphoreCompatibilityPostPostsOnce) {
	const Vector<uint32_t> hashes = ClassDB::get_method_compatibility_hashes("Semaphore", "post");
	ASSERT_EQ(hashes.size(), 1);
	MethodBind *compat = ClassDB::get_method_with_compatibility("Semaphore", "post", hashes[0]);
	ASSERT_NE(compat, nullptr);
	EXPECT_EQ(compat->get_argument_count(), 0);

	Ref<CoreBind::Semaphore> sem;
	sem.instantiate();
	Callable::CallError ce;
	compat->call(sem.ptr(), nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(sem->try_wait());
	EXPECT_FALSE(sem->try_wait());

	// The ordinary method keeps its single defaulted argument.
	MethodBind *post = ClassDB::get_method("Semaphore", "post");
	ASSERT_NE(post, nullptr);
	EXPECT_EQ(post->get_argument_count(), 1);
	EXPECT_EQ(int64_t(post->get_default_argument(0)), 1);
}

} // namespace
