#pragma once

#include <shared_mutex>

// Many readers or one writer. Not recursive: a thread holding either lock must
// not take it again.
class ReadWriteLock {
	mutable std::shared_mutex mutex;

public:
	void read_lock() const { mutex.lock_shared(); }
	bool read_try_lock() const { return mutex.try_lock_shared(); }
	void read_unlock() const { mutex.unlock_shared(); }

	void write_lock() { mutex.lock(); }
	bool write_try_lock() { return mutex.try_lock(); }
	void write_unlock() { mutex.unlock(); }

	ReadWriteLock() = default;
	ReadWriteLock(const ReadWriteLock &) = delete;
	ReadWriteLock &operator=(const ReadWriteLock &) = delete;
};

// Shorter name used across the engine.
using RWLock = ReadWriteLock;

// Holds a read lock for the scope it lives in.
class RWLockRead {
	const ReadWriteLock &lock;

public:
	explicit RWLockRead(const ReadWriteLock &p_lock) :
			lock(p_lock) { lock.read_lock(); }
	~RWLockRead() { lock.read_unlock(); }

	RWLockRead(const RWLockRead &) = delete;
	RWLockRead &operator=(const RWLockRead &) = delete;
};

// Holds the write lock for the scope it lives in.
class RWLockWrite {
	ReadWriteLock &lock;

public:
	explicit RWLockWrite(ReadWriteLock &p_lock) :
			lock(p_lock) { lock.write_lock(); }
	~RWLockWrite() { lock.write_unlock(); }

	RWLockWrite(const RWLockWrite &) = delete;
	RWLockWrite &operator=(const RWLockWrite &) = delete;
};
