#pragma once

// Typed owners of server records addressed by RID. Records live in chunks of
// about 64 KiB that never move; every slot carries a validator so that stale
// handles and handles of other owners are refused. Allocation and
// initialisation are separate steps, so a server can hand out a RID at once
// and construct the record later (possibly on another thread).

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/os/mutex.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid.h"
#include "core/typedefs.h"

#include <atomic>
#include <new>
#include <type_traits>
#include <typeinfo>

class RID_AllocBase {
	static std::atomic<uint64_t> base_id;

protected:
	static _FORCE_INLINE_ RID _make_from_id(uint64_t p_id) {
		RID rid;
		rid._id = p_id;
		return rid;
	}

	// Prints the exit report of an owner destroyed with records left.
	static void _report_leaks(uint32_t p_count, const char *p_type_name);
	// Reports that the element limit of a thread-safe owner was reached.
	static void _report_element_limit(const char *p_function, const char *p_file, int p_line, const char *p_type_description);

public:
	// The process-wide counter behind every validator; the first value is 1.
	static _FORCE_INLINE_ uint64_t generate_id() {
		return base_id.fetch_add(1) + 1;
	}

	virtual ~RID_AllocBase() {}
};

template <typename T, bool THREAD_SAFE = false>
class RID_Alloc : public RID_AllocBase {
	// Slot record: the object lives in raw storage so that free and reserved
	// slots hold no constructed object.
	struct Chunk {
		alignas(T) unsigned char storage[sizeof(T)];
		uint32_t validator;

		_FORCE_INLINE_ T *data() { return std::launder(reinterpret_cast<T *>(storage)); }
	};

	static constexpr uint32_t VALIDATOR_FREE = 0xFFFFFFFF;
	static constexpr uint32_t VALIDATOR_UNINITIALIZED_BIT = 0x80000000;

	Chunk **chunks = nullptr;
	uint32_t **free_index_chunks = nullptr;

	uint32_t slots_per_chunk = 0;
	// Raised only after a new chunk is filled in, so lock-free lookups never see
	// an index whose chunk is not ready.
	std::atomic<uint32_t> slot_count = 0;
	std::atomic<uint32_t> used_count = 0;
	uint32_t max_chunks = 0;

	const char *type_description = nullptr;

	mutable Mutex lock;

	_FORCE_INLINE_ void _lock() const {
		if constexpr (THREAD_SAFE) {
			lock.lock();
		}
	}
	_FORCE_INLINE_ void _unlock() const {
		if constexpr (THREAD_SAFE) {
			lock.unlock();
		}
	}

	_FORCE_INLINE_ Chunk &_slot(uint32_t p_index) const {
		return chunks[p_index / slots_per_chunk][p_index % slots_per_chunk];
	}
	_FORCE_INLINE_ uint32_t &_free_entry(uint32_t p_entry) const {
		return free_index_chunks[p_entry / slots_per_chunk][p_entry % slots_per_chunk];
	}

	// Looks the slot up. The initialising form accepts only a reserved slot and
	// marks it initialised; the plain form accepts only an initialised one.
	T *get_or_null(const RID &p_rid, bool p_initialize) const {
		if (p_rid.get_id() == 0) {
			return nullptr;
		}
		const uint64_t id = p_rid.get_id();
		const uint32_t idx = uint32_t(id & 0xFFFFFFFF);
		if (unlikely(idx >= slot_count.load(std::memory_order_acquire))) {
			return nullptr;
		}
		const uint32_t validator = uint32_t(id >> 32);
		Chunk &c = _slot(idx);

		if (unlikely(p_initialize)) {
			if (unlikely(!(c.validator & VALIDATOR_UNINITIALIZED_BIT))) {
				ERR_FAIL_V_MSG(nullptr, "Initializing already initialized RID");
			}
			if (unlikely((c.validator & 0x7FFFFFFF) != validator)) {
				ERR_FAIL_V_MSG(nullptr, "Attempting to initialize the wrong RID");
			}
			c.validator &= 0x7FFFFFFF; // Initialised from now on.
		} else if (unlikely(c.validator != validator)) {
			if ((c.validator & VALIDATOR_UNINITIALIZED_BIT) && c.validator != VALIDATOR_FREE) {
				ERR_FAIL_V_MSG(nullptr, "Attempting to use an uninitialized RID");
			}
			return nullptr;
		}

		return c.data();
	}

public:
	using ResultType = std::conditional_t<std::is_pointer_v<T>, T, T *>;

	// Reserves a slot; the record is not constructed until initialize_rid.
	RID _allocate_rid() {
		_lock();

		if (used_count.load(std::memory_order_relaxed) == slot_count.load(std::memory_order_relaxed)) {
			const uint32_t current_slots = slot_count.load(std::memory_order_relaxed);
			const uint32_t chunk_count = current_slots == 0 ? 0 : current_slots / slots_per_chunk;

			bool at_limit = false;
			if constexpr (THREAD_SAFE) {
				at_limit = chunk_count == max_chunks;
			}
			// Slot indices are 32-bit: no owner can address more slots than that.
			at_limit = at_limit || (uint64_t)current_slots + slots_per_chunk > 0xFFFFFFFFULL;
			if (unlikely(at_limit)) {
				_unlock();
				_report_element_limit(FUNCTION_STR, __FILE__, __LINE__, type_description);
				return RID();
			}

			if constexpr (!THREAD_SAFE) {
				Chunk **new_chunks = (Chunk **)Memory::realloc_static(chunks, sizeof(Chunk *) * (chunk_count + 1));
				CRASH_COND_MSG(!new_chunks, "Out of memory");
				chunks = new_chunks;
				uint32_t **new_free = (uint32_t **)Memory::realloc_static(free_index_chunks, sizeof(uint32_t *) * (chunk_count + 1));
				CRASH_COND_MSG(!new_free, "Out of memory");
				free_index_chunks = new_free;
			}

			Chunk *chunk = (Chunk *)Memory::alloc_static(sizeof(Chunk) * slots_per_chunk);
			uint32_t *free_chunk = (uint32_t *)Memory::alloc_static(sizeof(uint32_t) * slots_per_chunk);
			if (unlikely(!chunk || !free_chunk)) {
				_unlock();
				CRASH_NOW_MSG("Out of memory");
			}
			chunks[chunk_count] = chunk;
			free_index_chunks[chunk_count] = free_chunk;

			const uint32_t used = used_count.load(std::memory_order_relaxed);
			for (uint32_t i = 0; i < slots_per_chunk; i++) {
				chunk[i].validator = VALIDATOR_FREE;
				// The new chunk's free entries start at `used`, which lies in this chunk.
				free_chunk[i] = used + i;
			}

			slot_count.store(current_slots + slots_per_chunk, std::memory_order_release);
		}

		const uint32_t used = used_count.load(std::memory_order_relaxed);
		const uint32_t free_index = _free_entry(used);

		const uint32_t validator = uint32_t((generate_id() % 0x7FFFFFFFULL) + 1);
		_slot(free_index).validator = validator | VALIDATOR_UNINITIALIZED_BIT;
		used_count.store(used + 1, std::memory_order_relaxed);

		const uint64_t id = (uint64_t(validator) << 32) | free_index;

		_unlock();
		return _make_from_id(id);
	}

	_FORCE_INLINE_ RID allocate_rid() {
		return _allocate_rid();
	}

	void initialize_rid(RID p_rid) {
		T *mem = get_or_null(p_rid, true);
		ERR_FAIL_NULL(mem);
		new (mem) T;
	}

	void initialize_rid(RID p_rid, const T &p_value) {
		T *mem = get_or_null(p_rid, true);
		ERR_FAIL_NULL(mem);
		new (mem) T(p_value);
	}

	RID create_rid() {
		RID rid = _allocate_rid();
		initialize_rid(rid);
		return rid;
	}

	RID create_rid(const T &p_value) {
		RID rid = _allocate_rid();
		initialize_rid(rid, p_value);
		return rid;
	}

	// No lock: lookups run from any thread.
	_FORCE_INLINE_ ResultType get_or_null(const RID &p_rid) const {
		T *slot = get_or_null(p_rid, false);
		if constexpr (std::is_pointer_v<T>) {
			return slot ? *slot : nullptr;
		} else {
			return slot;
		}
	}

	// Owners of pointer type: overwrites the stored pointer.
	void replace(const RID &p_rid, T p_new_ptr) {
		static_assert(std::is_pointer_v<T>, "replace() is only for owners of pointer type.");
		T *ptr = get_or_null(p_rid, false);
		ERR_FAIL_NULL(ptr);
		*ptr = p_new_ptr;
	}

	// True for a reserved slot as well as an initialised one.
	bool owns(const RID &p_rid) const {
		if (p_rid.get_id() == 0) {
			return false;
		}
		_lock();
		const uint64_t id = p_rid.get_id();
		const uint32_t idx = uint32_t(id & 0xFFFFFFFF);
		bool owned = false;
		if (idx < slot_count.load(std::memory_order_relaxed)) {
			const uint32_t validator = uint32_t(id >> 32);
			owned = (_slot(idx).validator & 0x7FFFFFFF) == validator;
		}
		_unlock();
		return owned;
	}

	void free(const RID &p_rid) {
		_lock();
		const uint64_t id = p_rid.get_id();
		const uint32_t idx = uint32_t(id & 0xFFFFFFFF);
		if (unlikely(idx >= slot_count.load(std::memory_order_relaxed))) {
			_unlock();
			ERR_FAIL();
		}

		Chunk &c = _slot(idx);
		const uint32_t validator = uint32_t(id >> 32);
		if (unlikely(c.validator & VALIDATOR_UNINITIALIZED_BIT)) {
			_unlock();
			ERR_FAIL_MSG("Attempted to free an uninitialized or invalid RID");
		}
		if (unlikely(c.validator != validator)) {
			_unlock();
			ERR_FAIL();
		}

		if constexpr (!std::is_trivially_destructible_v<T>) {
			c.data()->~T();
		}
		c.validator = VALIDATOR_FREE;

		const uint32_t used = used_count.load(std::memory_order_relaxed) - 1;
		used_count.store(used, std::memory_order_relaxed);
		_free_entry(used) = idx;

		_unlock();
	}

	_FORCE_INLINE_ uint32_t get_rid_count() const {
		return used_count.load(std::memory_order_relaxed);
	}

	// Every slot that is not free, in slot order; reserved slots keep bit 31 in
	// their validator.
	LocalVector<RID> list_owned_rids() const {
		LocalVector<RID> owned;
		_lock();
		const uint32_t count = slot_count.load(std::memory_order_relaxed);
		for (uint32_t i = 0; i < count; i++) {
			const uint32_t validator = _slot(i).validator;
			if (validator != VALIDATOR_FREE) {
				owned.push_back(_make_from_id((uint64_t(validator) << 32) | i));
			}
		}
		_unlock();
		return owned;
	}

	void set_description(const char *p_description) {
		type_description = p_description;
	}

	const char *get_description() const {
		return type_description;
	}

	RID_Alloc(const RID_Alloc &) = delete;
	RID_Alloc &operator=(const RID_Alloc &) = delete;

	explicit RID_Alloc(uint32_t p_target_chunk_byte_size = 65536, uint32_t p_maximum_number_of_elements = 262144) {
		// A chunk holds at least one element, however large the element is.
		slots_per_chunk = MAX(1u, uint32_t(p_target_chunk_byte_size / sizeof(T)));

		if constexpr (THREAD_SAFE) {
			// One more than needed even when the division is exact.
			max_chunks = p_maximum_number_of_elements / slots_per_chunk + 1;
			chunks = (Chunk **)Memory::alloc_static_cleared(sizeof(Chunk *) * max_chunks);
			free_index_chunks = (uint32_t **)Memory::alloc_static_cleared(sizeof(uint32_t *) * max_chunks);
			CRASH_COND_MSG(!chunks || !free_index_chunks, "Out of memory");
		}
	}

	~RID_Alloc() {
		const uint32_t used = used_count.load(std::memory_order_relaxed);
		const uint32_t count = slot_count.load(std::memory_order_relaxed);
		if (used != 0) {
			_report_leaks(used, type_description ? type_description : typeid(T).name());

			for (uint32_t i = 0; i < count; i++) {
				Chunk &c = _slot(i);
				if (!(c.validator & VALIDATOR_UNINITIALIZED_BIT)) {
					if constexpr (!std::is_trivially_destructible_v<T>) {
						c.data()->~T();
					}
				}
			}
		}

		const uint32_t chunk_count = count / slots_per_chunk;
		for (uint32_t i = 0; i < chunk_count; i++) {
			Memory::free_static(chunks[i]);
			Memory::free_static(free_index_chunks[i]);
		}
		if (chunks) {
			Memory::free_static(chunks);
		}
		if (free_index_chunks) {
			Memory::free_static(free_index_chunks);
		}
	}
};

// Owner of records stored in place.
template <typename T, bool THREAD_SAFE = false>
using RID_Owner = RID_Alloc<T, THREAD_SAFE>;

// Owner of pointers to records that live elsewhere.
template <typename T, bool THREAD_SAFE = false>
using RID_PtrOwner = RID_Alloc<T *, THREAD_SAFE>;
