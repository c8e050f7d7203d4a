#include "core/templates/command_queue_mt.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/worker_thread_pool.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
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

// Target of queued calls. Only the draining thread touches `log` while
// commands run; tests read it after the drain.
class Server {
public:
	std::vector<std::string> log;
	int total = 0;

	void add(int p_value) { total += p_value; }
	void record(const String &p_text) { log.push_back(p_text.utf8().get_data()); }
	void record_pair(int p_thread, int p_seq) { log.push_back(std::to_string(p_thread) + ":" + std::to_string(p_seq)); }
	int sum(int p_a, int p_b) const { return p_a + p_b; }
	float half(int p_value) { return p_value / 2.0f; }
	void fill(std::vector<int> *r_out, int p_count) {
		for (int i = 0; i < p_count; i++) {
			r_out->push_back(i);
		}
	}
	void append_to(String &r_stored, const String &p_suffix) {
		r_stored += p_suffix;
		log.push_back(r_stored.utf8().get_data());
	}
	String big(const String &p_a, const String &p_b, const String &p_c) { return p_a + p_b + p_c; }
};

// Drains the queue on a thread of its own, as a threaded server would.
class ServerThread {
	std::atomic<bool> exit = false;
	std::thread thread;

public:
	explicit ServerThread(CommandQueueMT &p_queue) :
			thread([this, &p_queue]() {
				while (!exit.load()) {
					p_queue.flush_if_queued();
					std::this_thread::yield();
				}
				p_queue.flush();
			}) {}

	~ServerThread() {
		exit = true;
		thread.join();
	}
};

TEST(CommandQueueMT, FlushOfAnEmptyQueueRunsNothing) {
	CommandQueueMT queue;
	queue.flush();
	queue.flush_if_queued();
	Server server;
	queue.push(&server, &Server::add, 3);
	queue.flush();
	queue.flush();
	EXPECT_EQ(server.total, 3);
}

TEST(CommandQueueMT, PlainPushesRunInOrderWhenDrained) {
	CommandQueueMT queue;
	Server server;
	for (int i = 0; i < 5; i++) {
		queue.push(&server, &Server::record_pair, 0, i);
	}
	EXPECT_TRUE(server.log.empty()); // Nothing runs before a drain.
	queue.flush_if_queued();
	EXPECT_EQ(server.log, (std::vector<std::string>{ "0:0", "0:1", "0:2", "0:3", "0:4" }));
}

TEST(CommandQueueMT, ArgumentsAreCopiedAtPush) {
	CommandQueueMT queue;
	Server server;
	String text = "before";
	queue.push(&server, &Server::record, text);
	text = "after";
	queue.push(&server, &Server::record, "literal"); // Converted to the stored type.
	String stored = "x";
	queue.push(&server, &Server::append_to, stored, String("y"));
	queue.flush();
	// A reference parameter gets the stored copy, not the caller's object.
	EXPECT_EQ(server.log, (std::vector<std::string>{ "before", "literal", "xy" }));
	EXPECT_TRUE(stored == "x");
}

TEST(CommandQueueMT, ManyCommandsGrowTheBufferAndAllRun) {
	CommandQueueMT queue;
	Server server;
	// Each entry carries three strings: well past the initial 64 KiB.
	constexpr int COUNT = 5000;
	for (int i = 0; i < COUNT; i++) {
		queue.push(&server, &Server::record_pair, 1, i);
		queue.push(&server, &Server::big, String("a"), String("b"), String("c"));
	}
	queue.flush();
	ASSERT_EQ(server.log.size(), (size_t)COUNT);
	for (int i = 0; i < COUNT; i++) {
		EXPECT_EQ(server.log[i], "1:" + std::to_string(i));
	}
}

TEST(CommandQueueMT, ResultIsConvertedToTheSlotType) {
	CommandQueueMT queue;
	Server server;
	ServerThread drain(queue);
	double result = 0.0;
	queue.push_with_result(&server, &Server::half, &result, 5);
	EXPECT_DOUBLE_EQ(result, 2.5);
	int64_t wide = 0;
	queue.push_with_result(&server, &Server::sum, &wide, 40, 2);
	EXPECT_EQ(wide, 42);
}

TEST(CommandQueueMT, ResultWaitsForEarlierPlainPushes) {
	CommandQueueMT queue;
	Server server;
	ServerThread drain(queue);
	for (int i = 1; i <= 100; i++) {
		queue.push(&server, &Server::add, i);
	}
	int result = 0;
	queue.push_with_result(&server, &Server::sum, &result, 1, 2);
	EXPECT_EQ(result, 3);
	// Everything pushed before the result has run.
	std::vector<int> out;
	queue.push_and_wait(&server, &Server::fill, &out, 3);
	EXPECT_EQ(out, (std::vector<int>{ 0, 1, 2 }));
	queue.barrier();
	EXPECT_EQ(server.total, 5050);
}

TEST(CommandQueueMT, SynchronousPushWaitsForADrain) {
	CommandQueueMT queue;
	Server server;
	std::atomic<bool> returned = false;
	std::thread caller([&]() {
		std::vector<int> out;
		queue.push_and_wait(&server, &Server::fill, &out, 2);
		EXPECT_EQ(out.size(), 2u);
		returned = true;
	});
	// Without a pump task nobody is woken: the caller waits until we drain.
	std::this_thread::sleep_for(std::chrono::milliseconds(50));
	EXPECT_FALSE(returned.load());
	while (!returned.load()) {
		queue.flush();
		std::this_thread::yield();
	}
	caller.join();
}

TEST(CommandQueueMT, FlushFromInsideACommandReturnsAtOnce) {
	CommandQueueMT queue;
	Server server;
	struct Reentrant {
		CommandQueueMT *queue = nullptr;
		Server *server = nullptr;
		int calls = 0;
		void run() {
			calls++;
			queue->flush(); // A drain is in progress: returns immediately.
			queue->flush_if_queued();
			server->record("inner");
		}
	} reentrant{ &queue, &server };
	queue.push(&reentrant, &Reentrant::run);
	queue.push(&server, &Server::record, String("after"));
	queue.flush();
	EXPECT_EQ(reentrant.calls, 1);
	EXPECT_EQ(server.log, (std::vector<std::string>{ "inner", "after" }));
}

TEST(CommandQueueMT, FlushOnAnotherThreadDuringADrainDoesNotWait) {
	CommandQueueMT queue;
	Server server;
	struct Blocker {
		std::atomic<bool> entered = false;
		std::atomic<bool> release = false;
		void run() {
			entered = true;
			while (!release.load()) {
				std::this_thread::yield();
			}
		}
	} blocker;
	queue.push(&blocker, &Blocker::run);
	queue.push(&server, &Server::add, 1);
	std::thread drainer([&]() { queue.flush(); });
	while (!blocker.entered.load()) {
		std::this_thread::yield();
	}
	queue.flush(); // Returns although the queue is not empty.
	EXPECT_EQ(server.total, 0);
	blocker.release = true;
	drainer.join();
	EXPECT_EQ(server.total, 1);
}

TEST(CommandQueueMTConcurrency, PushersOnSeveralThreadsKeepTheirOrder) {
	CommandQueueMT queue;
	Server server;
	constexpr int THREADS = 4;
	constexpr int PER_THREAD = 500;
	{
		ServerThread drain(queue);
		std::vector<std::thread> pushers;
		for (int t = 0; t < THREADS; t++) {
			pushers.emplace_back([&, t]() {
				for (int i = 0; i < PER_THREAD; i++) {
					if (i % 50 == 49) {
						int result = -1;
						queue.push_with_result(&server, &Server::sum, &result, t, i);
						EXPECT_EQ(result, t + i);
					} else if (i % 50 == 24) {
						queue.push_and_wait(&server, &Server::record_pair, t, i);
						continue;
					}
					queue.push(&server, &Server::record_pair, t, i);
				}
			});
		}
		for (std::thread &th : pushers) {
			th.join();
		}
		queue.barrier();
	}
	// Each thread's commands ran in its own push order.
	std::vector<int> next(THREADS, 0);
	for (const std::string &entry : server.log) {
		const size_t colon = entry.find(':');
		const int t = std::stoi(entry.substr(0, colon));
		const int seq = std::stoi(entry.substr(colon + 1));
		EXPECT_EQ(seq, next[t]);
		next[t] = seq + 1;
	}
	for (int t = 0; t < THREADS; t++) {
		EXPECT_EQ(next[t], PER_THREAD);
	}
	EXPECT_EQ(server.log.size(), (size_t)(THREADS * PER_THREAD));
}

TEST(CommandQueueMTConcurrency, TwoSynchronousWaitersWakeInTurn) {
	CommandQueueMT queue;
	Server server;
	std::atomic<int> returned = 0;
	std::vector<std::thread> waiters;
	for (int t = 0; t < 2; t++) {
		waiters.emplace_back([&, t]() {
			queue.push_and_wait(&server, &Server::record_pair, t, 0);
			returned++;
		});
	}
	while (returned.load() < 2) {
		queue.flush();
		std::this_thread::yield();
	}
	for (std::thread &th : waiters) {
		th.join();
	}
	EXPECT_EQ(server.log.size(), 2u);
	// The counters started over: later synchronous pushes still complete.
	{
		ServerThread drain(queue);
		for (int i = 0; i < 20; i++) {
			queue.barrier();
		}
	}
}

// --- With the worker pool ------------------------------------------------------

TEST(CommandQueueMTPool, RefusedZoneRunsTheCommandWithTheLockHeld) {
	CommandQueueMT queue;
	Server server;
	ExclusiveMutex first, second;
	const uint32_t zone_a = WorkerThreadPool::_thread_enter_unlock_allowance_zone(first);
	const uint32_t zone_b = WorkerThreadPool::_thread_enter_unlock_allowance_zone(second);
	queue.push(&server, &Server::add, 3);
	queue.push(&server, &Server::add, 4);
	{
		ErrorCapture capture;
		queue.flush();
		EXPECT_EQ(capture.count(), 2u);
		EXPECT_TRUE(capture.has("No more unlockable lock slots available. Engine bug."));
	}
	EXPECT_EQ(server.total, 7);
	WorkerThreadPool::_thread_exit_unlock_allowance_zone(zone_b);
	WorkerThreadPool::_thread_exit_unlock_allowance_zone(zone_a);
	// The drain left our zones as they were: with both closed, slot 0 is free.
	ExclusiveMutex third;
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(third), 0u);
	WorkerThreadPool::_thread_exit_unlock_allowance_zone(0);
}

// A server whose queue is drained by a pump task of the pool singleton.
struct PumpedServer {
	CommandQueueMT queue;
	Server server;
	std::atomic<bool> exit = false;
	WorkerThreadPool::TaskID pump_id = -1;

	void set_exit() { exit = true; }
};
PumpedServer *pumped = nullptr;

void pump_loop() {
	while (!pumped->exit.load()) {
		WorkerThreadPool::get_singleton()->yield();
		pumped->queue.flush();
	}
}

class CommandQueueMTPumpFixture : public ::testing::Test {
protected:
	WorkerThreadPool *pool = nullptr;
	PumpedServer owner;

	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		ASSERT_EQ(WorkerThreadPool::get_singleton(), nullptr);
		pool = memnew(WorkerThreadPool(true));
		pool->init(2, 0.3f);
		pumped = &owner;
		owner.pump_id = pool->add_task(callable_mp_static(&pump_loop), true, "pump", true);
		owner.queue.set_pump_task(owner.pump_id);
	}

	void TearDown() override {
		// The owner stops the pump with a queued command, then waits for it.
		owner.queue.push(&owner, &PumpedServer::set_exit);
		EXPECT_EQ(pool->wait_for_task_completion(owner.pump_id), OK);
		pumped = nullptr;
		memdelete(pool);
	}
};

TEST_F(CommandQueueMTPumpFixture, PushesWakeThePumpFromSeveralThreads) {
	constexpr int THREADS = 3;
	constexpr int PER_THREAD = 100;
	std::vector<std::thread> pushers;
	for (int t = 0; t < THREADS; t++) {
		pushers.emplace_back([this, t]() {
			for (int i = 0; i < PER_THREAD; i++) {
				if (i % 10 == 9) {
					int result = -1;
					owner.queue.push_with_result(&owner.server, &Server::sum, &result, t, i);
					EXPECT_EQ(result, t + i);
				} else {
					owner.queue.push(&owner.server, &Server::add, 1);
				}
			}
		});
	}
	for (std::thread &th : pushers) {
		th.join();
	}
	owner.queue.barrier(); // Returns only because the push woke the pump.
	EXPECT_EQ(owner.server.total, THREADS * (PER_THREAD - PER_THREAD / 10));
}

// A command that waits in the pool for a task which itself pushes to the
// same queue: the pool must release the queue's lock while the command sleeps.
struct WaitingCommand {
	WorkerThreadPool *pool = nullptr;
	PumpedServer *owner = nullptr;
	std::atomic<bool> helper_started = false;
	std::atomic<bool> may_push = false;
	Error wait_result = FAILED;

	static void helper(void *p_ud) {
		WaitingCommand *self = static_cast<WaitingCommand *>(p_ud);
		self->helper_started = true;
		while (!self->may_push.load()) {
			std::this_thread::yield();
		}
		self->owner->queue.push(&self->owner->server, &Server::record, String("from helper"));
	}

	void run() {
		const WorkerThreadPool::TaskID id = pool->add_native_task(&WaitingCommand::helper, this, true);
		while (!helper_started.load()) {
			std::this_thread::yield(); // The helper is on the other worker now.
		}
		may_push = true;
		wait_result = pool->wait_for_task_completion(id);
		owner->server.record("command done");
	}
};

TEST_F(CommandQueueMTPumpFixture, CommandWaitingInThePoolReleasesTheQueueLock) {
	WaitingCommand command;
	command.pool = pool;
	command.owner = &owner;
	owner.queue.push_and_wait(&command, &WaitingCommand::run);
	owner.queue.barrier();
	EXPECT_EQ(command.wait_result, OK);
	EXPECT_EQ(owner.server.log, (std::vector<std::string>{ "command done", "from helper" }));
}

} // namespace
