#pragma once

// The engine allocator front: a thin layer over the C library that can keep the requested
// size in a 16-byte header, reports failures, and offers aligned blocks. Every engine object,
// container block and string buffer comes from here.

#include "core/error/error_macros.h"
#include "core/typedefs.h"

#include <new>
#include <type_traits>

class Memory {
public:
	// Size of the optional header in front of padded blocks: word 0 = requested size,
	// word 1 = element count of arrays made by memnew_arr.
	static constexpr size_t SIZE_OFFSET = 0;
	static constexpr size_t ELEMENT_OFFSET = sizeof(uint64_t);
	static constexpr size_t DATA_OFFSET = 16;

	static void *alloc_static(size_t p_bytes, bool p_pad_align = false);
	static void *alloc_static_cleared(size_t p_bytes, bool p_pad_align = false);
	static void *realloc_static(void *p_memory, size_t p_bytes, bool p_pad_align = false);
	static void free_static(void *p_ptr, bool p_pad_align = false);

	static void *alloc_aligned_static(size_t p_bytes, size_t p_alignment);
	static void *realloc_aligned_static(void *p_memory, size_t p_bytes, size_t p_prev_bytes, size_t p_alignment);
	static void free_aligned_static(void *p_memory);

	// The allocator keeps no statistics: these answer fixed values.
	static uint64_t get_mem_available();
	static uint64_t get_mem_usage();
	static uint64_t get_mem_max_usage();

	// Header words of a padded block, given the caller's pointer.
	_FORCE_INLINE_ static uint64_t *get_size_ptr(void *p_ptr) { return (uint64_t *)((uint8_t *)p_ptr - DATA_OFFSET + SIZE_OFFSET); }
	_FORCE_INLINE_ static uint64_t *get_element_count_ptr(void *p_ptr) { return (uint64_t *)((uint8_t *)p_ptr - DATA_OFFSET + ELEMENT_OFFSET); }
};

// Fixed-value answers spelled as the OS reports them.
_FORCE_INLINE_ uint64_t memory_available() { return Memory::get_mem_available(); }
_FORCE_INLINE_ uint64_t memory_in_use() { return Memory::get_mem_usage(); }
_FORCE_INLINE_ uint64_t memory_peak() { return Memory::get_mem_max_usage(); }

class DefaultAllocator {
public:
	_FORCE_INLINE_ static void *alloc(size_t p_memory) { return Memory::alloc_static(p_memory, false); }
	_FORCE_INLINE_ static void free(void *p_ptr) { Memory::free_static(p_ptr, false); }
};

// The object creation operator: the description is ignored (the engine always passes "").
// The description travels in a type of its own: a bare `const char *` parameter would also
// capture placement new on `char *` storage (`new (ptr) char(x)`) and allocate instead.
// Declared noexcept so that a failed allocation yields null without running the constructor.
struct MemoryDescription {
	const char *text;
};
void *operator new(size_t p_size, MemoryDescription p_description) noexcept;
// Placement through a caller-supplied allocation function (containers with their own allocator).
void *operator new(size_t p_size, void *(*p_allocfunc)(size_t p_size)) noexcept;
// Matching deletes, only called by the language when a constructor throws.
void operator delete(void *p_mem, MemoryDescription p_description);
void operator delete(void *p_mem, void *(*p_allocfunc)(size_t p_size));

#define memalloc(m_size) Memory::alloc_static(m_size)
#define memalloc_zeroed(m_size) Memory::alloc_static_cleared(m_size)
#define memrealloc(m_mem, m_size) Memory::realloc_static(m_mem, m_size)
#define memfree(m_mem) Memory::free_static(m_mem)

// Hooks of the object model: engine objects get a post-initialisation step after
// construction and a pre-delete step (which may veto) before destruction. Only types
// derived from Object pick the Object overloads, which the object model defines.
class Object;
void postinitialize_handler(Object *p_object);
bool predelete_handler(Object *p_object);
_ALWAYS_INLINE_ void postinitialize_handler(void *) {}
_ALWAYS_INLINE_ bool predelete_handler(void *) { return true; }

template <typename T>
_ALWAYS_INLINE_ T *_post_initialize(T *p_obj) {
	if (p_obj) {
		postinitialize_handler(p_obj);
	}
	return p_obj;
}

#define memnew(m_class) _post_initialize(::new (MemoryDescription{ "" }) m_class)
#define memnew_allocator(m_class, m_allocator) _post_initialize(::new (m_allocator::alloc) m_class)
#define memnew_placement(m_placement, m_class) _post_initialize(::new (m_placement) m_class)

template <typename T>
void memdelete(T *p_class) {
	if (!predelete_handler(p_class)) {
		return; // Vetoed by the pre-delete step.
	}
	if constexpr (!std::is_trivially_destructible_v<T>) {
		p_class->~T();
	}
	Memory::free_static(p_class, false);
}

template <typename T, typename A>
void memdelete_allocator(T *p_class) {
	if (!predelete_handler(p_class)) {
		return;
	}
	if constexpr (!std::is_trivially_destructible_v<T>) {
		p_class->~T();
	}
	A::free(p_class);
}

#define memdelete_notnull(m_v) \
	{                          \
		if (m_v) {             \
			memdelete(m_v);    \
		}                      \
	}

#define memnew_arr(m_class, m_count) memnew_arr_template<m_class>(m_count)

template <typename T>
T *memnew_arr_template(size_t p_elements) {
	if (p_elements == 0) {
		return nullptr;
	}
	// The element count lives in header word 1 so that memdelete_arr can destroy every element.
	uint64_t *mem = (uint64_t *)Memory::alloc_static(sizeof(T) * p_elements, true);
	T *failptr = nullptr;
	ERR_FAIL_NULL_V(mem, failptr);

	*Memory::get_element_count_ptr(mem) = p_elements;

	if constexpr (!std::is_trivially_constructible_v<T>) {
		T *elems = (T *)mem;
		for (size_t i = 0; i < p_elements; i++) {
			::new (&elems[i]) T;
		}
	}
	return (T *)mem;
}

// Number of elements of an array made by memnew_arr.
template <typename T>
size_t memarr_len(const T *p_class) {
	uint8_t *ptr = (uint8_t *)p_class;
	return *Memory::get_element_count_ptr(ptr);
}

template <typename T>
void memdelete_arr(T *p_class) {
	uint64_t *ptr = (uint64_t *)p_class;
	if constexpr (!std::is_trivially_destructible_v<T>) {
		uint64_t elem_count = *Memory::get_element_count_ptr(ptr);
		for (uint64_t i = 0; i < elem_count; i++) {
			p_class[i].~T();
		}
	}
	Memory::free_static(ptr, true);
}
