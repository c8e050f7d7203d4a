#include "core/os/condition_variable.h"
#include "core/os/mutex.h"
#include "core/os/rw_lock.h"
#include "core/os/semaphore.h"
#include "core/os/spin_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Runs p_body on p_count threads at once and joins them.
template <typename F>
void run_threads(int p_count, F p_body) {
	std::vector<std::thread> threads;
	for (int i = 0; i < p_count; i++) {
		threads.emplace_back(p_body, i);
	}
	for (std::thread &t : threads) {
		t.join();
	}
}

// Whether another thread can take the lock right now.
template <typename M>
bool other_thread_can_lock(const M &p_mutex) {
	bool locked = false;
	std::thread t([&] {
		locked = p_mutex.try_lock();
		if (locked) {
			p_mutex.unlock();
		}
	});
	t.join();
	return locked;
}

} // namespace

TEST(Mutex, IsRecursiveAndExcludesOtherThreads) {
	Mutex mutex;
	mutex.lock();
	EXPECT_TRUE(mutex.try_lock());
	EXPECT_FALSE(other_thread_can_lock(mutex));
	mutex.unlock();
	EXPECT_FALSE(other_thread_can_lock(mutex)); // Still held once.
	mutex.unlock();
	EXPECT_TRUE(other_thread_can_lock(mutex));
}

TEST(Mutex, GuardReleasesAtScopeEnd) {
	Mutex mutex;
	ExclusiveMutex exclusive;
	{
		MutexLock lock(mutex);
		MutexLock lock2(exclusive);
		EXPECT_FALSE(other_thread_can_lock(mutex));
		EXPECT_FALSE(other_thread_can_lock(exclusive));
	}
	EXPECT_TRUE(other_thread_can_lock(mutex));
	EXPECT_TRUE(other_thread_can_lock(exclusive));
}

TEST(Mutex, HandlerListLockIsRecursive) {
	lock_handler_lists();
	lock_handler_lists(); // A handler that prints or reports re-enters on the same thread.
	unlock_handler_lists();
	unlock_handler_lists();
}

TEST(SpinLock, IsOneByteAndSerialisesIncrements) {
	EXPECT_EQ(sizeof(SpinLock), 1u);

	SpinLock lock;
	int64_t counter = 0; // Deliberately not atomic: only the lock protects it.
	constexpr int threads = 8;
	constexpr int iterations = 20000;
	run_threads(threads, [&](int) {
		for (int i = 0; i < iterations; i++) {
			lock.lock();
			counter++;
			lock.unlock();
		}
	});
	EXPECT_EQ(counter, (int64_t)threads * iterations);
}

TEST(Semaphore, TryWaitNeverBlocksAndPostCounts) {
	Semaphore sem;
	EXPECT_FALSE(sem.try_wait());
	sem.post(3);
	sem.wait();
	sem.wait();
	sem.wait();
	EXPECT_FALSE(sem.try_wait());
	sem.post();
	EXPECT_TRUE(sem.try_wait());
	EXPECT_FALSE(sem.try_wait());
}

TEST(Semaphore, EveryPostWakesExactlyOneWait) {
	Semaphore sem;
	std::atomic<int> consumed = 0;
	constexpr int consumers = 4;
	constexpr int per_consumer = 500;
	std::thread producer([&] {
		for (int i = 0; i < consumers * per_consumer; i++) {
			sem.post();
		}
	});
	run_threads(consumers, [&](int) {
		for (int i = 0; i < per_consumer; i++) {
			sem.wait();
			consumed++;
		}
	});
	producer.join();
	EXPECT_EQ(consumed.load(), consumers * per_consumer);
	EXPECT_FALSE(sem.try_wait());
}

TEST(ConditionVariable, WaiterSeesTheChangeMadeUnderTheLock) {
	ExclusiveMutex mutex;
	ConditionVariable cv;
	bool ready = false;
	int value = 0;

	std::thread waiter([&] {
		MutexLock lock(mutex);
		while (!ready) {
			cv.wait(lock);
		}
		EXPECT_EQ(value, 42);
	});
	{
		MutexLock lock(mutex);
		value = 42;
		ready = true;
	}
	cv.notify_all();
	waiter.join();

	// The form for a mutex locked by hand hands it back still held.
	mutex.lock();
	std::thread notifier([&] {
		MutexLock lock(mutex);
		ready = false;
		cv.notify_one();
	});
	while (ready) {
		cv.wait(mutex);
	}
	EXPECT_FALSE(other_thread_can_lock(mutex));
	mutex.unlock();
	notifier.join();
}

TEST(ReadWriteLock, ReadersShareWritersExclude) {
	ReadWriteLock rw;
	rw.read_lock();
	{
		bool reader_got_in = false;
		bool writer_got_in = true;
		std::thread t([&] {
			reader_got_in = rw.read_try_lock();
			if (reader_got_in) {
				rw.read_unlock();
			}
			writer_got_in = rw.write_try_lock();
		});
		t.join();
		EXPECT_TRUE(reader_got_in);
		EXPECT_FALSE(writer_got_in);
	}
	rw.read_unlock();

	{
		RWLockWrite write(rw);
		bool reader_got_in = true;
		std::thread t([&] { reader_got_in = rw.read_try_lock(); });
		t.join();
		EXPECT_FALSE(reader_got_in);
	}
	{
		RWLockRead read(rw);
	}
	EXPECT_TRUE(rw.write_try_lock());
	rw.write_unlock();
}
