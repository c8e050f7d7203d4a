#include "core/object/worker_thread_pool.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/os/mutex.h"
#include "core/os/thread_safe.h"
#include "core/string/string_name.h"
#include "core/templates/command_queue_mt.h"
#include "core/variant/variant.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Pools are engine objects: their class names need the name table.
void ensure_names() {
	if (!StringName::is_configured()) {
		StringName::setup();
	}
}

// Owns a pool for one test; `make_singleton` installs it as the engine's pool.
class WtpFixture : public ::testing::Test {
protected:
	WorkerThreadPool *pool = nullptr;

	void SetUp() override { ensure_names(); }

	void make_pool(int p_threads, float p_ratio = 0.3f, bool p_singleton = false) {
		ASSERT_EQ(pool, nullptr);
		if (p_singleton) {
			ASSERT_EQ(WorkerThreadPool::get_singleton(), nullptr);
		}
		pool = memnew(WorkerThreadPool(p_singleton));
		pool->init(p_threads, p_ratio);
	}

	void TearDown() override {
		if (pool) {
			// As the engine's shut-down does: drain the queues before finishing,
			// so that no queued task of a finished group is left behind.
			pool->exit_languages_threads();
			memdelete(pool);
			pool = nullptr;
		}
	}
};

// Spins politely until the flag is set; tests never depend on elapsed time.
void wait_for(const std::atomic<bool> &p_flag) {
	while (!p_flag.load()) {
		std::this_thread::yield();
	}
}

void count_up(void *p_userdata) {
	static_cast<std::atomic<int> *>(p_userdata)->fetch_add(1);
}

struct ElementLog {
	std::vector<std::atomic<int>> hits;
	explicit ElementLog(size_t p_count) :
			hits(p_count) {}
};

void mark_element(void *p_userdata, uint32_t p_index) {
	ElementLog *log = static_cast<ElementLog *>(p_userdata);
	ASSERT_LT(p_index, log->hits.size());
	log->hits[p_index].fetch_add(1);
}

// --- Start-up ---------------------------------------------------------------

TEST(WorkerThreadPoolInit, LowPriorityLimitFollowsThreadsAndRatio) {
	struct Case {
		int threads;
		float ratio;
		uint32_t expected;
	};
	const Case cases[] = {
		{ 1, 0.3f, 1 },
		{ 8, 0.3f, 2 },
		{ 4, 0.9f, 3 },
		{ 4, 5.0f, 3 }, // Never all workers.
		{ 1, 2.0f, 1 }, // At least one, or low-priority tasks would never run.
		{ 3, -1.0f, 1 },
		{ 0, 0.3f, 1 },
	};
	ensure_names();
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.threads) + " threads, ratio " + std::to_string(c.ratio));
		WorkerThreadPool *pool = memnew(WorkerThreadPool(false));
		pool->init(c.threads, c.ratio);
		EXPECT_EQ(pool->get_thread_count(), (uint32_t)c.threads);
		EXPECT_EQ(pool->get_max_low_priority_threads(), c.expected);
		memdelete(pool);
	}
}

TEST_F(WtpFixture, InitTwiceIsRefused) {
	make_pool(2);
	ErrorCapture capture;
	pool->init(4, 0.3f);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"threads.size() > 0\" is true.");
	EXPECT_EQ(pool->get_thread_count(), 2u);
}

TEST_F(WtpFixture, SingletonIsSetAndClearedWithThePool) {
	make_pool(1, 0.3f, true);
	EXPECT_EQ(WorkerThreadPool::get_singleton(), pool);
	memdelete(pool);
	pool = nullptr;
	EXPECT_EQ(WorkerThreadPool::get_singleton(), nullptr);
}

TEST_F(WtpFixture, NamedPoolsAreMadeOnceAndFreedWithTheSingleton) {
	make_pool(1, 0.3f, true);
	WorkerThreadPool *named = WorkerThreadPool::get_named_pool("loader");
	ASSERT_NE(named, nullptr);
	EXPECT_NE(named, pool);
	EXPECT_EQ(WorkerThreadPool::get_named_pool("loader"), named);
	EXPECT_NE(WorkerThreadPool::get_named_pool("other"), named);
	EXPECT_GT(named->get_thread_count(), 0u);
	std::atomic<int> counter = 0;
	const WorkerThreadPool::TaskID id = named->add_native_task(&count_up, &counter);
	EXPECT_EQ(named->wait_for_task_completion(id), OK);
	EXPECT_EQ(counter.load(), 1);
	// The fixture's deletion of the singleton must finish and free both.
}

// --- Tasks without workers ---------------------------------------------------

TEST_F(WtpFixture, WithoutWorkersTasksRunInlineAndMustStillBeReclaimed) {
	make_pool(0);
	std::atomic<int> counter = 0;
	const WorkerThreadPool::TaskID id = pool->add_native_task(&count_up, &counter);
	EXPECT_EQ(counter.load(), 1);
	EXPECT_TRUE(pool->is_task_completed(id));
	EXPECT_EQ(pool->wait_for_task_completion(id), OK);

	ErrorCapture capture;
	EXPECT_FALSE(pool->is_task_completed(id));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: false");
	EXPECT_EQ(capture.last().message, "Invalid Task ID");
}

TEST_F(WtpFixture, TaskAndGroupIdsShareOneCounterFromOne) {
	make_pool(0);
	std::atomic<int> counter = 0;
	ElementLog log(3);
	EXPECT_EQ(pool->add_native_task(&count_up, &counter), 1);
	EXPECT_EQ(pool->add_native_group_task(&mark_element, &log, 3), 2);
	EXPECT_EQ(pool->add_native_task(&count_up, &counter), 3);
	EXPECT_EQ(pool->add_native_group_task(&mark_element, &log, 0), 4);
	EXPECT_EQ(pool->wait_for_task_completion(1), OK);
	EXPECT_EQ(pool->wait_for_task_completion(3), OK);
	pool->wait_for_group_task_completion(2);
	pool->wait_for_group_task_completion(4);
}

TEST_F(WtpFixture, MissingIdsAreReportedWithTheirFallbacks) {
	make_pool(0);
	ErrorCapture capture;

	EXPECT_EQ(pool->wait_for_task_completion(99), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.last().message, "Invalid Task ID");

	pool->notify_yield_over(99);
	EXPECT_EQ(capture.last().error, "Method/function failed.");
	EXPECT_EQ(capture.last().message, "Invalid Task ID.");

	EXPECT_FALSE(pool->is_group_task_completed(99));
	EXPECT_EQ(capture.last().message, "Invalid Group ID");
	EXPECT_EQ(pool->get_group_processed_element_count(99), 0u);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: 0");
	EXPECT_EQ(capture.last().message, "Invalid Group ID");

	pool->wait_for_group_task_completion(99);
	EXPECT_EQ(capture.last().error, "Method/function failed.");
	EXPECT_EQ(capture.last().message, "Invalid Group ID.");
	EXPECT_EQ(capture.count(), 5u);
}

TEST_F(WtpFixture, NegativeElementCountIsRefused) {
	make_pool(2);
	ErrorCapture capture;
	ElementLog log(1);
	EXPECT_EQ(pool->add_native_group_task(&mark_element, &log, -1), WorkerThreadPool::INVALID_TASK_ID);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_elements < 0\" is true. Returning: INVALID_TASK_ID");
	EXPECT_EQ(log.hits[0].load(), 0);
}

// --- Tasks on workers --------------------------------------------------------

TEST_F(WtpFixture, ManyTasksFromSeveralThreadsAllRunOnce) {
	make_pool(4);
	std::atomic<int> counter = 0;
	constexpr int POSTERS = 4;
	constexpr int PER_POSTER = 200;
	std::vector<std::thread> posters;
	for (int p = 0; p < POSTERS; p++) {
		posters.emplace_back([this, &counter]() {
			std::vector<WorkerThreadPool::TaskID> ids;
			for (int i = 0; i < PER_POSTER; i++) {
				ids.push_back(pool->add_native_task(&count_up, &counter, i % 2 == 0));
			}
			for (WorkerThreadPool::TaskID id : ids) {
				EXPECT_EQ(pool->wait_for_task_completion(id), OK);
			}
		});
	}
	for (std::thread &t : posters) {
		t.join();
	}
	EXPECT_EQ(counter.load(), POSTERS * PER_POSTER);
}

struct TemplateTarget {
	std::atomic<int> sum = 0;
	std::atomic<int> elements = 0;
	void add(int p_value) { sum += p_value; }
	void element(uint32_t p_index, int p_weight) {
		sum += (int)p_index * p_weight;
		elements++;
	}
};

TEST_F(WtpFixture, TemplateTasksCallTheMemberWithTheUserValue) {
	make_pool(2);
	TemplateTarget target;
	const WorkerThreadPool::TaskID id = pool->add_template_task(&target, &TemplateTarget::add, 5, true, "template");
	EXPECT_EQ(pool->wait_for_task_completion(id), OK);
	EXPECT_EQ(target.sum.load(), 5);

	target.sum = 0;
	const WorkerThreadPool::GroupID group = pool->add_template_group_task(&target, &TemplateTarget::element, 2, 10, 3);
	pool->wait_for_group_task_completion(group);
	EXPECT_EQ(target.sum.load(), 2 * 45);
	EXPECT_EQ(target.elements.load(), 10);
}

std::atomic<int> callable_sum = 0;
void add_to_callable_sum(int p_value) {
	callable_sum += p_value;
}
void bump_callable_sum() {
	callable_sum += 1000;
}

TEST_F(WtpFixture, CallableTasksAndGroupsReceiveTheirArguments) {
	make_pool(3);
	callable_sum = 0;
	const WorkerThreadPool::GroupID group = pool->add_group_task(callable_mp_static(&add_to_callable_sum), 20, 4);
	pool->wait_for_group_task_completion(group);
	EXPECT_EQ(callable_sum.load(), 190);
	const WorkerThreadPool::TaskID id = pool->add_task(callable_mp_static(&bump_callable_sum));
	EXPECT_EQ(pool->wait_for_task_completion(id), OK);
	EXPECT_EQ(callable_sum.load(), 1190);
}

// --- Groups ------------------------------------------------------------------

TEST_F(WtpFixture, GroupsHandEachElementOutExactlyOnce) {
	make_pool(4);
	struct Case {
		int elements;
		int tasks;
	};
	const Case cases[] = {
		{ 10, 4 },
		{ 3, 8 }, // More tasks than elements.
		{ 1, 1 },
		{ 5000, -1 }, // One task per worker.
		{ 7, 0 }, // No task at all would never complete: runs with one.
		// Elements go out in runs: counts that no run size divides.
		{ 100003, 3 },
		{ 20011, 1 },
		{ 200001, -1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.elements) + " elements, " + std::to_string(c.tasks) + " tasks");
		ElementLog log(c.elements);
		const WorkerThreadPool::GroupID id = pool->add_native_group_task(&mark_element, &log, c.elements, c.tasks, true);
		while (!pool->is_group_task_completed(id)) {
			std::this_thread::yield();
		}
		EXPECT_EQ(pool->get_group_processed_element_count(id), (uint32_t)c.elements);
		pool->wait_for_group_task_completion(id);
		for (int i = 0; i < c.elements; i++) {
			ASSERT_EQ(log.hits[i].load(), 1) << "element " << i;
		}
	}
}

TEST_F(WtpFixture, FinishedGroupReportsItsCountUntilReclaimed) {
	make_pool(2);
	ElementLog log(10);
	const WorkerThreadPool::GroupID id = pool->add_native_group_task(&mark_element, &log, 10, 4);
	while (!pool->is_group_task_completed(id)) {
		std::this_thread::yield();
	}
	EXPECT_EQ(pool->get_group_processed_element_count(id), 10u);
	pool->wait_for_group_task_completion(id);

	ErrorCapture capture;
	EXPECT_FALSE(pool->is_group_task_completed(id));
	EXPECT_EQ(capture.last().message, "Invalid Group ID");
}

TEST_F(WtpFixture, EmptyGroupIsCompleteAtOnce) {
	make_pool(2);
	ElementLog log(0);
	const WorkerThreadPool::GroupID id = pool->add_native_group_task(&mark_element, &log, 0, 4);
	EXPECT_TRUE(pool->is_group_task_completed(id));
	EXPECT_EQ(pool->get_group_processed_element_count(id), 0u);
	pool->wait_for_group_task_completion(id);
}

// --- Priorities --------------------------------------------------------------

struct OrderLog {
	std::mutex mutex;
	std::vector<std::string> entries;
	std::atomic<int> running = 0;
	std::atomic<int> max_running = 0;
	std::atomic<bool> release = false;

	void add(const std::string &p_entry) {
		std::lock_guard<std::mutex> lock(mutex);
		entries.push_back(p_entry);
	}
};

struct OrderedTask {
	OrderLog *log;
	std::string name;
	bool block;
};

void run_ordered(void *p_userdata) {
	OrderedTask *task = static_cast<OrderedTask *>(p_userdata);
	const int now = ++task->log->running;
	int seen = task->log->max_running.load();
	while (now > seen && !task->log->max_running.compare_exchange_weak(seen, now)) {
	}
	task->log->add(task->name);
	if (task->block) {
		wait_for(task->log->release);
	}
	for (int i = 0; i < 1000; i++) {
		std::this_thread::yield(); // Give an overlapping task a chance to show.
	}
	task->log->running--;
}

TEST_F(WtpFixture, LowPriorityTasksNeverExceedTheirLimit) {
	make_pool(4, 0.3f); // One low-priority task at a time.
	ASSERT_EQ(pool->get_max_low_priority_threads(), 1u);
	OrderLog log;
	std::vector<OrderedTask> items;
	for (int i = 0; i < 6; i++) {
		items.push_back({ &log, "low" + std::to_string(i), false });
	}
	std::vector<WorkerThreadPool::TaskID> ids;
	for (OrderedTask &item : items) {
		ids.push_back(pool->add_native_task(&run_ordered, &item, false));
	}
	for (WorkerThreadPool::TaskID id : ids) {
		EXPECT_EQ(pool->wait_for_task_completion(id), OK);
	}
	EXPECT_EQ(log.max_running.load(), 1);
	const std::vector<std::string> expected = { "low0", "low1", "low2", "low3", "low4", "low5" };
	EXPECT_EQ(log.entries, expected);
}

TEST_F(WtpFixture, HighPriorityTaskOvertakesWaitingLowPriorityOnes) {
	make_pool(1);
	OrderLog log;
	OrderedTask blocker = { &log, "blocker", true };
	OrderedTask low_a = { &log, "low_a", false };
	OrderedTask low_b = { &log, "low_b", false };
	OrderedTask high = { &log, "high", false };
	const WorkerThreadPool::TaskID ids[] = {
		pool->add_native_task(&run_ordered, &blocker, false),
		pool->add_native_task(&run_ordered, &low_a, false),
		pool->add_native_task(&run_ordered, &low_b, false),
		pool->add_native_task(&run_ordered, &high, true),
	};
	log.release = true;
	for (WorkerThreadPool::TaskID id : ids) {
		EXPECT_EQ(pool->wait_for_task_completion(id), OK);
	}
	const std::vector<std::string> expected = { "blocker", "high", "low_a", "low_b" };
	EXPECT_EQ(log.entries, expected);
}

// --- Waits and caller queries from workers -----------------------------------

struct NestedWait {
	WorkerThreadPool *pool = nullptr;
	std::atomic<int> inner_runs = 0;
	WorkerThreadPool::TaskID own_id = -1;
	WorkerThreadPool::TaskID inner_id = -1;
	Error wait_newer = FAILED;
	Error wait_self = FAILED;
	int inner_thread_index = -2;
	int outer_thread_index = -3;
};

void inner_task(void *p_userdata) {
	NestedWait *data = static_cast<NestedWait *>(p_userdata);
	data->inner_thread_index = data->pool->get_thread_index();
	data->inner_runs++;
}

void outer_task(void *p_userdata) {
	NestedWait *data = static_cast<NestedWait *>(p_userdata);
	data->own_id = data->pool->get_caller_task_id();
	data->outer_thread_index = data->pool->get_thread_index();
	data->wait_self = data->pool->wait_for_task_completion(data->own_id);
	data->inner_id = data->pool->add_native_task(&inner_task, data, true);
	data->wait_newer = data->pool->wait_for_task_completion(data->inner_id);
}

TEST_F(WtpFixture, WaitingWorkerRunsTheNewerTaskItselfAndRefusesOlderOnes) {
	make_pool(1); // The only worker must run the inner task while it waits.
	NestedWait data;
	data.pool = pool;
	const WorkerThreadPool::TaskID id = pool->add_native_task(&outer_task, &data, true);
	EXPECT_EQ(pool->wait_for_task_completion(id), OK);
	EXPECT_EQ(data.own_id, id);
	EXPECT_EQ(data.wait_self, ERR_BUSY);
	EXPECT_EQ(data.wait_newer, OK);
	EXPECT_EQ(data.inner_runs.load(), 1);
	EXPECT_EQ(data.inner_thread_index, 0);
	EXPECT_EQ(data.outer_thread_index, 0);
	EXPECT_EQ(pool->get_thread_index(), -1);
	// The inner task was reclaimed by the worker's wait.
	ErrorCapture capture;
	EXPECT_FALSE(pool->is_task_completed(data.inner_id));
	EXPECT_EQ(capture.last().message, "Invalid Task ID");
}

struct CallerIds {
	WorkerThreadPool *pool = nullptr;
	std::atomic<int64_t> task_seen = -100;
	std::atomic<int64_t> group_seen = -100;
	std::atomic<int64_t> group_task_seen = -100;
};

TEST_F(WtpFixture, CallerIdsNameTheRunningTaskOrGroup) {
	make_pool(2);
	EXPECT_EQ(pool->get_caller_task_id(), -1);
	EXPECT_EQ(pool->get_caller_group_id(), -1);

	CallerIds ids;
	ids.pool = pool;
	const WorkerThreadPool::TaskID task = pool->add_native_task([](void *p_ud) {
		CallerIds *ids = static_cast<CallerIds *>(p_ud);
		ids->task_seen = ids->pool->get_caller_task_id();
		ids->group_seen = ids->pool->get_caller_group_id();
	},
			&ids);
	EXPECT_EQ(pool->wait_for_task_completion(task), OK);
	EXPECT_EQ(ids.task_seen.load(), task);
	EXPECT_EQ(ids.group_seen.load(), -1);

	const WorkerThreadPool::GroupID group = pool->add_native_group_task([](void *p_ud, uint32_t) {
		CallerIds *ids = static_cast<CallerIds *>(p_ud);
		ids->group_task_seen = ids->pool->get_caller_task_id();
		ids->group_seen = ids->pool->get_caller_group_id();
	},
			&ids, 3, 2);
	pool->wait_for_group_task_completion(group);
	EXPECT_EQ(ids.group_task_seen.load(), -1);
	EXPECT_EQ(ids.group_seen.load(), group);
}

// --- Yields ------------------------------------------------------------------

TEST_F(WtpFixture, YieldOutsideAWorkerIsRefused) {
	make_pool(1);
	ErrorCapture capture;
	pool->yield();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"th_index == -1\" is true.");
	EXPECT_EQ(capture.last().message, "This function can only be called from a worker thread.");
}

struct YieldData {
	WorkerThreadPool *pool = nullptr;
	std::atomic<int> yields_done = 0;
	std::atomic<bool> stop = false;
};

void yield_once(void *p_userdata) {
	YieldData *data = static_cast<YieldData *>(p_userdata);
	data->pool->yield();
	data->yields_done++;
}

TEST_F(WtpFixture, NoticeBeforeTheTaskStartsEndsItsFirstYield) {
	make_pool(1);
	OrderLog log;
	OrderedTask blocker = { &log, "blocker", true };
	YieldData data;
	data.pool = pool;
	const WorkerThreadPool::TaskID blocker_id = pool->add_native_task(&run_ordered, &blocker, true);
	const WorkerThreadPool::TaskID yielder = pool->add_native_task(&yield_once, &data, true);
	pool->notify_yield_over(yielder); // Still queued behind the blocker.
	log.release = true;
	EXPECT_EQ(pool->wait_for_task_completion(yielder), OK);
	EXPECT_EQ(data.yields_done.load(), 1);
	EXPECT_EQ(pool->wait_for_task_completion(blocker_id), OK);
}

void yield_until_stopped(void *p_userdata) {
	YieldData *data = static_cast<YieldData *>(p_userdata);
	while (!data->stop.load()) {
		data->pool->yield();
		data->yields_done++;
	}
}

TEST_F(WtpFixture, EachNoticeEndsOneYieldAndTheYielderKeepsRunningOtherTasks) {
	make_pool(1); // The yielding worker is the only one: it must run the others.
	YieldData data;
	data.pool = pool;
	const WorkerThreadPool::TaskID yielder = pool->add_native_task(&yield_until_stopped, &data, true);

	std::atomic<int> counter = 0;
	std::vector<WorkerThreadPool::TaskID> ids;
	for (int i = 0; i < 20; i++) {
		ids.push_back(pool->add_native_task(&count_up, &counter, true));
	}
	for (WorkerThreadPool::TaskID id : ids) {
		EXPECT_EQ(pool->wait_for_task_completion(id), OK);
	}
	EXPECT_EQ(counter.load(), 20);

	for (int round = 1; round <= 3; round++) {
		const int before = data.yields_done.load();
		pool->notify_yield_over(yielder);
		while (data.yields_done.load() == before) {
			std::this_thread::yield();
		}
	}
	data.stop = true;
	pool->notify_yield_over(yielder);
	EXPECT_EQ(pool->wait_for_task_completion(yielder), OK);
	EXPECT_GE(data.yields_done.load(), 4);
}

// --- Unlock allowance zones --------------------------------------------------

TEST(WorkerThreadPoolUnlockZones, TwoSlotsPerThreadWithNesting) {
	ExclusiveMutex a, b, c;
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(a), 0u);
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(a), 0u); // Same lock: count 2.
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(b), 1u);
	{
		ErrorCapture capture;
		EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(c), 0xFFFFFFFFu);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Method/function failed. Returning: 0xffffffffU");
		EXPECT_EQ(capture.last().message, "No more unlockable lock slots available. Engine bug.");
	}
	{
		// A refused id touches neither slot.
		ErrorCapture capture;
		WorkerThreadPool::_thread_exit_unlock_allowance_zone(0xFFFFFFFFu);
		EXPECT_EQ(capture.count(), 1u);
	}
	// Other threads have slots of their own.
	std::thread other([&c]() {
		EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(c), 0u);
		WorkerThreadPool::_thread_exit_unlock_allowance_zone(0);
	});
	other.join();

	WorkerThreadPool::_thread_exit_unlock_allowance_zone(1);
	WorkerThreadPool::_thread_exit_unlock_allowance_zone(0);
	// Slot 0 still holds `a` once; slot 1 is free again for `c`.
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(c), 1u);
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(a), 0u);
	WorkerThreadPool::_thread_exit_unlock_allowance_zone(0);
	WorkerThreadPool::_thread_exit_unlock_allowance_zone(0);
	WorkerThreadPool::_thread_exit_unlock_allowance_zone(1);
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(b), 0u);
	WorkerThreadPool::_thread_exit_unlock_allowance_zone(0);
}

struct LockedWork {
	ExclusiveMutex *mutex;
	std::atomic<int> done = 0;
};

TEST_F(WtpFixture, GroupWaitOfTheSingletonReleasesLocksInAZone) {
	make_pool(2, 0.3f, true);
	ExclusiveMutex mutex;
	LockedWork work = { &mutex };
	mutex.lock();
	const uint32_t zone = WorkerThreadPool::_thread_enter_unlock_allowance_zone(mutex);
	ASSERT_EQ(zone, 0u);
	// Every element needs the lock this thread holds: only the release lets them run.
	const WorkerThreadPool::GroupID group = pool->add_native_group_task([](void *p_ud, uint32_t) {
		LockedWork *work = static_cast<LockedWork *>(p_ud);
		work->mutex->lock();
		work->done++;
		work->mutex->unlock();
	},
			&work, 8, 2, true);
	pool->wait_for_group_task_completion(group);
	WorkerThreadPool::_thread_exit_unlock_allowance_zone(zone);
	EXPECT_FALSE(mutex.try_lock()); // Held again after the wait.
	mutex.unlock();
	EXPECT_EQ(work.done.load(), 8);
}

// --- Pump tasks --------------------------------------------------------------

struct PumpData {
	WorkerThreadPool *pool = nullptr;
	std::atomic<bool> exit = false;
	std::atomic<int> thread_index = -2;
};
PumpData *pump_data = nullptr;

void pump_until_exit() {
	pump_data->thread_index = pump_data->pool->get_thread_index();
	while (!pump_data->exit.load()) {
		pump_data->pool->yield();
	}
}

TEST_F(WtpFixture, PumpTaskReachingTheThreadCountAddsAWorker) {
	make_pool(1);
	PumpData data;
	data.pool = pool;
	pump_data = &data;
	const WorkerThreadPool::TaskID pump = pool->add_task(callable_mp_static(&pump_until_exit), true, "pump", true);
	EXPECT_EQ(pool->get_thread_count(), 2u);
	// Ordinary work still gets a worker while the pump sleeps.
	std::atomic<int> counter = 0;
	const WorkerThreadPool::TaskID id = pool->add_native_task(&count_up, &counter, true);
	EXPECT_EQ(pool->wait_for_task_completion(id), OK);
	EXPECT_EQ(counter.load(), 1);
	data.exit = true;
	pool->notify_yield_over(pump);
	EXPECT_EQ(pool->wait_for_task_completion(pump), OK);
	EXPECT_GE(data.thread_index.load(), 0);
	pump_data = nullptr;
}

// --- Thread-local state around tasks -----------------------------------------

struct SeenState {
	CallQueue *queue = nullptr;
	bool safe_for_nodes = true;
};

TEST_F(WtpFixture, TaskRunsWithoutTheCallersQueueOverrideOrNodePermission) {
	make_pool(0); // Inline: the task runs on this very thread.
	CallQueue own_queue;
	MessageQueue::set_thread_singleton_override(&own_queue);
	set_current_thread_safe_for_nodes(true);

	SeenState seen;
	const WorkerThreadPool::TaskID id = pool->add_native_task([](void *p_ud) {
		SeenState *seen = static_cast<SeenState *>(p_ud);
		seen->queue = MessageQueue::get_singleton();
		seen->safe_for_nodes = is_current_thread_safe_for_nodes();
	},
			&seen);
	EXPECT_EQ(seen.queue, MessageQueue::get_main_singleton());
	EXPECT_FALSE(seen.safe_for_nodes);
	EXPECT_EQ(MessageQueue::get_singleton(), &own_queue);
	EXPECT_TRUE(is_current_thread_safe_for_nodes());

	MessageQueue::set_thread_singleton_override(nullptr);
	set_current_thread_safe_for_nodes(false);
	EXPECT_EQ(pool->wait_for_task_completion(id), OK);
}

// --- Shut-down ---------------------------------------------------------------

std::atomic<bool> *finish_release = nullptr;

void release_on_reclaim_report(void *, const char *, const char *, int, const char *p_error, const char *, bool, ErrorHandlerType) {
	if (finish_release && std::string(p_error).find("never re-claimed") != std::string::npos) {
		finish_release->store(true);
	}
}

TEST_F(WtpFixture, FinishReportsLowPriorityTasksThatNeverStarted) {
	make_pool(1);
	OrderLog log;
	OrderedTask blocker = { &log, "blocker", true };
	std::atomic<int> counter = 0;
	pool->add_native_task(&run_ordered, &blocker, false);
	pool->add_native_task(&count_up, &counter, false, "late work");

	finish_release = &log.release;
	ErrorHandlerList handler;
	handler.errfunc = &release_on_reclaim_report;
	ErrorCapture capture;
	add_error_handler(&handler);
	pool->finish(); // The report frees the blocker; the late task never runs.
	remove_error_handler(&handler);
	finish_release = nullptr;

	ASSERT_TRUE(capture.has("Task waiting was never re-claimed: late work"));
	EXPECT_EQ(counter.load(), 0);
	EXPECT_EQ(pool->get_thread_count(), 0u);
}

TEST_F(WtpFixture, ExitLanguagesDrainsTheQueuesFirst) {
	make_pool(2);
	std::atomic<int> counter = 0;
	for (int i = 0; i < 50; i++) {
		pool->add_native_task(&count_up, &counter, i % 3 == 0);
	}
	pool->exit_languages_threads();
	EXPECT_EQ(counter.load(), 50);
	pool->finish(); // Frees the fifty tasks nobody waited for.
}

} // namespace
