#pragma once

// Copy-on-write element storage. A handle is one pointer to element 0 of a
// block whose two-word header (reference count, then element count) sits
// directly in front of the elements. Copies share the block; the first write
// through a shared handle gives it a private block.
// A private block grows and shrinks with realloc, so elements must stay valid
// when their bytes are moved (no pointers into themselves).

#include "core/error/error_list.h"
#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/safe_refcount.h"
#include "core/typedefs.h"

#include <cstring>
#include <functional>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

template <typename T>
class CowData {
public:
	typedef int64_t Size;
	typedef uint64_t USize;

private:
	typedef SharedCount<uint64_t> RefCount;

	// Header layout, counted from the start of the block.
	static constexpr USize REF_COUNT_OFFSET = 0;
	static constexpr USize SIZE_OFFSET = sizeof(uint64_t);
	static constexpr USize DATA_OFFSET = 2 * sizeof(uint64_t);

	static_assert(sizeof(RefCount) == sizeof(uint64_t));
	static_assert(alignof(T) <= 16, "CowData elements must not need more than 16-byte alignment.");

	T *_ptr = nullptr;

	_FORCE_INLINE_ static uint8_t *_get_block(T *p_ptr) { return reinterpret_cast<uint8_t *>(p_ptr) - DATA_OFFSET; }
	_FORCE_INLINE_ static RefCount *_get_refcount(T *p_ptr) { return reinterpret_cast<RefCount *>(_get_block(p_ptr) + REF_COUNT_OFFSET); }
	_FORCE_INLINE_ static USize *_get_size(T *p_ptr) { return reinterpret_cast<USize *>(_get_block(p_ptr) + SIZE_OFFSET); }

	_FORCE_INLINE_ RefCount *_get_refcount() const { return _get_refcount(_ptr); }
	_FORCE_INLINE_ USize *_get_size() const { return _get_size(_ptr); }

	// Smallest power of two >= p_bytes; 0 when none fits in 64 bits.
	_FORCE_INLINE_ static USize _round_up_pow2(USize p_bytes) {
		if (p_bytes <= 1) {
			return p_bytes;
		}
		const int shift = 64 - __builtin_clzll(p_bytes - 1);
		return shift >= 64 ? 0 : (USize(1) << shift);
	}

	// Capacity in bytes for p_elements: the smallest power of two that holds them.
	_FORCE_INLINE_ static USize _get_alloc_size(USize p_elements) {
		return _round_up_pow2(p_elements * (USize)sizeof(T));
	}

	// As above, but false when the size cannot be allocated: the byte count
	// overflows 64 bits or its power of two does not fit (above 2^63).
	_FORCE_INLINE_ static bool _get_alloc_size_checked(USize p_elements, USize *r_alloc_size) {
		USize bytes;
		if (unlikely(__builtin_mul_overflow(p_elements, (USize)sizeof(T), &bytes))) {
			// A wrapped product could look small and give a block too short
			// for the element count: refuse it outright.
			*r_alloc_size = 0;
			return false;
		}
		*r_alloc_size = _round_up_pow2(bytes);
		return *r_alloc_size != 0;
	}

	Error _alloc(USize p_alloc_size);
	Error _realloc(USize p_alloc_size);
	Error _fork_allocate(Size p_size);
	template <typename V>
	Error _push_back_grow(V &&p_val);

	// Drops one reference to the block at p_ptr; the last one destroys it.
	static void _release_block(T *p_ptr);
	void _ref(const CowData &p_from);

	_FORCE_INLINE_ bool _is_inside(const T *p_value) const {
		if (!_ptr) {
			return false;
		}
		std::less<const T *> less;
		return !less(p_value, _ptr) && less(p_value, _ptr + size());
	}

public:
	void operator=(const CowData &p_from) { _ref(p_from); }
	void operator=(CowData &&p_from) {
		if (_ptr == p_from._ptr) {
			return;
		}
		release_reference();
		_ptr = p_from._ptr;
		p_from._ptr = nullptr;
	}

	_FORCE_INLINE_ Size size() const { return _ptr ? (Size)*_get_size() : 0; }
	_FORCE_INLINE_ bool is_empty() const { return _ptr == nullptr; }

	_FORCE_INLINE_ const T *read_ptr() const { return _ptr; }
	_FORCE_INLINE_ T *write_ptr() {
		detach();
		return _ptr;
	}
	// Short forms of read_ptr()/write_ptr().
	_FORCE_INLINE_ const T *ptr() const { return _ptr; }
	_FORCE_INLINE_ T *ptrw() { return write_ptr(); }

	// Makes the block private to this handle. On failure to copy a shared
	// block the handle is left empty (the storage has reported it).
	_FORCE_INLINE_ Error detach() {
		if (!_ptr || _get_refcount()->get() == 1) {
			return OK; // Empty or already private: nothing to copy.
		}
		return _fork_allocate(size());
	}

	void release_reference() {
		if (_ptr) {
			T *p = _ptr;
			_ptr = nullptr;
			_release_block(p);
		}
	}

	_FORCE_INLINE_ const T &get(Size p_index) const {
		CRASH_BAD_INDEX(p_index, size());
		return _ptr[p_index];
	}

	_FORCE_INLINE_ void set(Size p_index, const T &p_elem) {
		ERR_FAIL_INDEX(p_index, size());
		// A value taken from the shared block stays valid: the other handles keep that block.
		if (detach() != OK) {
			return;
		}
		_ptr[p_index] = p_elem;
	}

	// New elements of plain types are left unset by resize() and zero-filled by
	// resize_zeroed(); other types are default-constructed by both.
	template <bool p_zero = false>
	Error resize(Size p_size);
	Error resize_zeroed(Size p_size) { return resize<true>(p_size); }

	// Appends p_val (copied or moved), which must not live in this block. A
	// private block with room left only constructs the element and counts it.
	template <typename V>
	_FORCE_INLINE_ Error push_back(V &&p_val) {
		if (likely(_ptr != nullptr)) {
			const USize s = *_get_size();
			if (likely(_get_refcount()->get() == 1 && (s + 1) * (USize)sizeof(T) <= _get_alloc_size(s))) {
				new (&_ptr[s]) T(std::forward<V>(p_val));
				*_get_size() = s + 1;
				return OK;
			}
		}
		return _push_back_grow(std::forward<V>(p_val));
	}

	Error insert(Size p_pos, const T &p_val);
	void remove_at(Size p_index);

	Size find(const T &p_val, Size p_from = 0) const;
	Size rfind(const T &p_val, Size p_from = -1) const;
	Size count(const T &p_val) const;

	bool operator==(const CowData &p_other) const {
		const Size s = size();
		if (s != p_other.size()) {
			return false;
		}
		// Element-wise even on a shared block: an element need not equal itself (NaN).
		for (Size i = 0; i < s; i++) {
			if (!(get(i) == p_other.get(i))) {
				return false;
			}
		}
		return true;
	}
	bool operator!=(const CowData &p_other) const { return !(*this == p_other); }

	_FORCE_INLINE_ CowData() {}
	_FORCE_INLINE_ ~CowData() { release_reference(); }
	_FORCE_INLINE_ CowData(const CowData &p_from) { _ref(p_from); }
	_FORCE_INLINE_ CowData(CowData &&p_from) {
		_ptr = p_from._ptr;
		p_from._ptr = nullptr;
	}
	CowData(std::initializer_list<T> p_init);
};

template <typename T>
void CowData<T>::_release_block(T *p_ptr) {
	if (!_get_refcount(p_ptr)->release()) {
		return;
	}
	if constexpr (!std::is_trivially_destructible_v<T>) {
		const USize count = *_get_size(p_ptr);
		for (USize i = 0; i < count; i++) {
			p_ptr[i].~T();
		}
	}
	Memory::free_static(_get_block(p_ptr), false);
}

template <typename T>
void CowData<T>::_ref(const CowData &p_from) {
	if (_ptr == p_from._ptr) {
		return;
	}
	release_reference();
	if (!p_from._ptr) {
		return;
	}
	// A block whose count already reached 0 is being destroyed by another
	// thread; then this handle simply stays empty.
	if (_get_refcount(p_from._ptr)->share() != 0) {
		_ptr = p_from._ptr;
	}
}

template <typename T>
Error CowData<T>::_alloc(USize p_alloc_size) {
	uint8_t *mem_new = static_cast<uint8_t *>(Memory::alloc_static(p_alloc_size + DATA_OFFSET, false));
	ERR_FAIL_NULL_V(mem_new, ERR_OUT_OF_MEMORY);
	new (mem_new + REF_COUNT_OFFSET) RefCount(1);
	*reinterpret_cast<USize *>(mem_new + SIZE_OFFSET) = 0;
	_ptr = reinterpret_cast<T *>(mem_new + DATA_OFFSET);
	return OK;
}

template <typename T>
Error CowData<T>::_realloc(USize p_alloc_size) {
	uint8_t *mem_new = static_cast<uint8_t *>(Memory::realloc_static(_get_block(_ptr), p_alloc_size + DATA_OFFSET, false));
	ERR_FAIL_NULL_V(mem_new, ERR_OUT_OF_MEMORY);
	_ptr = reinterpret_cast<T *>(mem_new + DATA_OFFSET);
	return OK;
}

template <typename T>
Error CowData<T>::_fork_allocate(Size p_size) {
	if (p_size == 0) {
		release_reference();
		return OK;
	}

	USize alloc_size;
	ERR_FAIL_COND_V(!_get_alloc_size_checked(p_size, &alloc_size), ERR_OUT_OF_MEMORY);

	const Size prev_size = size();

	if (!_ptr) {
		const Error err = _alloc(alloc_size);
		if (err != OK) {
			return err;
		}
	} else if (_get_refcount()->get() == 1) {
		if (p_size == prev_size) {
			return OK;
		}
		if constexpr (!std::is_trivially_destructible_v<T>) {
			for (Size i = prev_size - 1; i >= p_size; i--) {
				_ptr[i].~T();
			}
		}
		if (alloc_size != _get_alloc_size(prev_size)) {
			const Error err = _realloc(alloc_size);
			if (err != OK) {
				if (p_size < prev_size) {
					// The surplus elements are already gone; the larger old block
					// still holds the rest, so record the smaller count.
					*_get_size() = p_size;
				}
				return err;
			}
		}
	} else {
		T *old_ptr = _ptr;
		_ptr = nullptr;
		const Error err = _alloc(alloc_size);
		if (err != OK) {
			_release_block(old_ptr);
			return err;
		}
		const Size copy_count = MIN(prev_size, p_size);
		if constexpr (std::is_trivially_copyable_v<T>) {
			memcpy((void *)_ptr, (const void *)old_ptr, copy_count * sizeof(T));
		} else {
			for (Size i = 0; i < copy_count; i++) {
				new (&_ptr[i]) T(old_ptr[i]);
			}
		}
		_release_block(old_ptr);
	}

	*_get_size() = p_size;
	return OK;
}

template <typename T>
template <bool p_zero>
Error CowData<T>::resize(Size p_size) {
	ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);

	const Size prev_size = size();
	if (p_size == prev_size) {
		return OK;
	}

	USize alloc_size;
	if (p_size > prev_size && prev_size > 0 && _get_refcount()->get() == 1 && _get_alloc_size_checked(p_size, &alloc_size) && alloc_size == _get_alloc_size(prev_size)) {
		// Growing a private block within its capacity: only the count changes.
		*_get_size() = p_size;
	} else {
		const Error err = _fork_allocate(p_size);
		if (err != OK) {
			return err;
		}
	}

	if (p_size > prev_size) {
		if constexpr (!std::is_trivially_default_constructible_v<T>) {
			for (Size i = prev_size; i < p_size; i++) {
				new (&_ptr[i]) T();
			}
		} else if constexpr (p_zero) {
			memset((void *)(_ptr + prev_size), 0, (p_size - prev_size) * sizeof(T));
		}
	}
	return OK;
}

template <typename T>
template <typename V>
Error CowData<T>::_push_back_grow(V &&p_val) {
	const Size s = size();
	const Error err = resize(s + 1);
	if (err != OK) {
		return err;
	}
	_ptr[s] = std::forward<V>(p_val);
	return OK;
}

template <typename T>
Error CowData<T>::insert(Size p_pos, const T &p_val) {
	const Size new_size = size() + 1;
	ERR_FAIL_INDEX_V(p_pos, new_size, ERR_INVALID_PARAMETER);

	if (_is_inside(&p_val)) {
		// Growing may move or leave the block the value lives in.
		const T copy = p_val;
		return insert(p_pos, copy);
	}

	Error err = resize(new_size);
	ERR_FAIL_COND_V(err, err);

	T *p = write_ptr();
	if constexpr (std::is_trivially_copyable_v<T>) {
		memmove((void *)(p + p_pos + 1), (const void *)(p + p_pos), (new_size - 1 - p_pos) * sizeof(T));
	} else {
		for (Size i = new_size - 1; i > p_pos; i--) {
			p[i] = std::move(p[i - 1]);
		}
	}
	p[p_pos] = p_val;
	return OK;
}

template <typename T>
void CowData<T>::remove_at(Size p_index) {
	ERR_FAIL_INDEX(p_index, size());
	const Size len = size();
	if (detach() != OK) {
		return;
	}
	T *p = _ptr;
	if constexpr (std::is_trivially_copyable_v<T>) {
		memmove((void *)(p + p_index), (const void *)(p + p_index + 1), (len - p_index - 1) * sizeof(T));
	} else {
		for (Size i = p_index; i < len - 1; i++) {
			p[i] = std::move(p[i + 1]);
		}
	}
	resize(len - 1);
}

template <typename T>
typename CowData<T>::Size CowData<T>::find(const T &p_val, Size p_from) const {
	const Size s = size();
	if (p_from < 0) {
		p_from += s;
	}
	if (p_from < 0 || p_from >= s) {
		return -1;
	}
	for (Size i = p_from; i < s; i++) {
		if (_ptr[i] == p_val) {
			return i;
		}
	}
	return -1;
}

template <typename T>
typename CowData<T>::Size CowData<T>::rfind(const T &p_val, Size p_from) const {
	const Size s = size();
	if (p_from < 0) {
		p_from += s;
	}
	if (p_from < 0 || p_from >= s) {
		return -1;
	}
	for (Size i = p_from; i >= 0; i--) {
		if (_ptr[i] == p_val) {
			return i;
		}
	}
	return -1;
}

template <typename T>
typename CowData<T>::Size CowData<T>::count(const T &p_val) const {
	const Size s = size();
	Size amount = 0;
	for (Size i = 0; i < s; i++) {
		if (_ptr[i] == p_val) {
			amount++;
		}
	}
	return amount;
}

template <typename T>
CowData<T>::CowData(std::initializer_list<T> p_init) {
	const Size s = (Size)p_init.size();
	if (s == 0) {
		return;
	}
	if (_fork_allocate(s) != OK) {
		return;
	}
	// Count the elements as they are constructed so a partial block stays consistent.
	*_get_size() = 0;
	for (const T &element : p_init) {
		new (&_ptr[*_get_size()]) T(element);
		(*_get_size())++;
	}
}
