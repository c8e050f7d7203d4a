#include "core/templates/command_queue_mt.h"

#include "core/string/ustring.h"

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

} // namespace
