#include "core/os/semaphore.h"
#include "core/os/thread.h"
#include "core/os/thread_safe.h"
#include "core/string/ustring.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Restores the default (empty) platform record, since it is process-wide.
class ThreadTest : public testing::Test {
protected:
	void TearDown() override {
		Thread::_set_platform_functions(Thread::PlatformFunctions());
	}
};

struct IdProbe {
	std::atomic<Thread::ID> seen{ 0 };
	std::atomic<bool> main{ true };
};

void record_caller_id(void *p_userdata) {
	IdProbe *probe = (IdProbe *)p_userdata;
	probe->seen = Thread::get_caller_id();
	probe->main = Thread::is_main_thread();
}

} // namespace

TEST_F(ThreadTest, StartRunsCallbackWithTheReturnedIdentifier) {
	IdProbe probe;
	Thread thread;
	EXPECT_FALSE(thread.is_started());

	const Thread::ID id = thread.start(record_caller_id, &probe);
	EXPECT_GT(id, Thread::MAIN_ID);
	EXPECT_TRUE(thread.is_started());
	EXPECT_EQ(thread.get_id(), id);
	thread.wait_to_finish();

	EXPECT_EQ(probe.seen.load(), id);
	EXPECT_FALSE(probe.main.load());
	EXPECT_FALSE(thread.is_started());

	// The same object runs a second thread, with a new identifier.
	const Thread::ID second = thread.start(record_caller_id, &probe);
	EXPECT_GT(second, id);
	thread.wait_to_finish();
	EXPECT_EQ(probe.seen.load(), second);
}

TEST_F(ThreadTest, RestartWithoutWaitIsReportedAndLeavesTheFirstThreadAlone) {
	Semaphore release;
	Thread thread;
	const Thread::ID id = thread.start([](void *p_sem) { ((Semaphore *)p_sem)->wait(); }, &release);
	ASSERT_NE(id, Thread::UNASSIGNED_ID);

	ErrorCapture capture;
	EXPECT_EQ(thread.start(record_caller_id, nullptr), Thread::UNASSIGNED_ID);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"id != UNASSIGNED_ID\" is true. Returning: UNASSIGNED_ID");
	EXPECT_EQ(capture.last().message, "A Thread object has been re-started without wait_to_finish() having been called on it.");
	EXPECT_EQ(capture.last().function, "start");
	EXPECT_EQ(thread.get_id(), id);

	release.post();
	thread.wait_to_finish();
	EXPECT_EQ(capture.count(), 1u);
}

TEST_F(ThreadTest, WaitingOnANeverStartedThreadIsReported) {
	ErrorCapture capture;
	Thread thread;
	thread.wait_to_finish();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"id == UNASSIGNED_ID\" is true.");
	EXPECT_EQ(capture.last().message, "Attempt of waiting to finish on a thread that was never started.");
	EXPECT_FALSE(thread.is_started());
}

TEST_F(ThreadTest, AThreadCannotWaitForItself) {
	struct SelfWait {
		Thread thread;
		Semaphore started;
	} self;

	ErrorCapture capture;
	self.thread.start([](void *p_self) {
		SelfWait *s = (SelfWait *)p_self;
		// The start call may not have stored the identifier yet.
		s->started.wait();
		s->thread.wait_to_finish();
	},
			&self);
	self.started.post();
	// The failed self-wait changes nothing, so the real wait still joins.
	self.thread.wait_to_finish();

	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"id == get_caller_id()\" is true.");
	EXPECT_EQ(capture.last().message, "Threads can't wait to finish on themselves, another thread must wait.");
	EXPECT_FALSE(self.thread.is_started());
}

TEST_F(ThreadTest, ThreadsOutsideStartGetDistinctIdentifiers) {
	Thread::ID a = 0;
	Thread::ID b = 0;
	std::thread ta([&] { a = Thread::get_caller_id(); EXPECT_EQ(Thread::get_caller_id(), a); });
	std::thread tb([&] { b = Thread::get_caller_id(); });
	ta.join();
	tb.join();
	EXPECT_GT(a, Thread::MAIN_ID);
	EXPECT_GT(b, Thread::MAIN_ID);
	EXPECT_NE(a, b);
}

TEST_F(ThreadTest, AdoptAndDropMainThread) {
	std::thread t([] {
		const Thread::ID before = Thread::get_caller_id();
		EXPECT_FALSE(Thread::is_main_thread());

		Thread::adopt_main_thread();
		EXPECT_EQ(Thread::get_caller_id(), Thread::MAIN_ID);
		EXPECT_EQ(Thread::main_thread_id(), Thread::MAIN_ID);
		EXPECT_TRUE(Thread::is_main_thread());

		Thread::drop_main_thread();
		EXPECT_FALSE(Thread::is_main_thread());
		EXPECT_GT(Thread::get_caller_id(), before); // Fresh, never reused.
	});
	t.join();
}

TEST_F(ThreadTest, SetNameNeedsAPlatformFunction) {
	EXPECT_EQ(Thread::set_name("worker"), ERR_UNAVAILABLE);

	static String last_name;
	Thread::PlatformFunctions functions;
	functions.set_name = [](const String &p_name) {
		last_name = p_name;
		return OK;
	};
	Thread::_set_platform_functions(functions);
	EXPECT_EQ(Thread::set_name("worker"), OK);
	EXPECT_EQ(last_name, "worker");
}

TEST_F(ThreadTest, PlatformHooksRunAroundTheCallbackInOrder) {
	static std::atomic<int> step;
	static int order[5];
	static Thread::Priority priority_seen;
	step = 0;

	Thread::PlatformFunctions functions;
	functions.set_priority = [](Thread::Priority p_priority) {
		priority_seen = p_priority;
		order[0] = ++step;
	};
	functions.init = [] { order[1] = ++step; };
	functions.wrapper = [](Thread::Callback p_callback, void *p_userdata) {
		order[2] = ++step;
		p_callback(p_userdata);
	};
	functions.term = [] { order[4] = ++step; };
	Thread::_set_platform_functions(functions);

	Thread::Settings settings;
	settings.priority = Thread::PRIORITY_HIGH;
	Thread thread;
	thread.start([](void *) { order[3] = ++step; }, nullptr, settings);
	thread.wait_to_finish();

	EXPECT_EQ(priority_seen, Thread::PRIORITY_HIGH);
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(order[i], i + 1) << "hook " << i;
	}
}

// Not in the fixture: the detached thread may still be reading the platform
// record in its epilogue while the fixture would reset it.
TEST(ThreadDetach, DestroyingARunningThreadDetachesIt) {
	static Semaphore release;
	static Semaphore finished;
	{
		Thread thread;
		thread.start([](void *) {
			release.wait();
			finished.post();
		},
				nullptr);
	}
	// The thread outlived its object and still runs to the end.
	release.post();
	finished.wait();
}

TEST(ThreadSafeForNodes, FlagIsPerThread) {
	EXPECT_FALSE(is_current_thread_safe_for_nodes());
	set_current_thread_safe_for_nodes(true);
	bool other = true;
	std::thread t([&] { other = is_current_thread_safe_for_nodes(); });
	t.join();
	EXPECT_FALSE(other);
	EXPECT_TRUE(is_current_thread_safe_for_nodes());
	set_current_thread_safe_for_nodes(false);
}
