#pragma once

// Copy-on-write array: copies share the storage and pay one atomic increment;
// the first write through a shared copy duplicates it.

#include "core/error/error_macros.h"
#include "core/templates/cowdata.h"
#include "core/templates/sort_array.h"
#include "core/typedefs.h"

#include <functional>
#include <initializer_list>
#include <utility>

template <typename T>
class Vector {
public:
	typedef int64_t Size;

	// Writable element access: `v.edit[i] = x`. Checks the index fatally and
	// gives the vector a private copy first. It occupies no storage of its own
	// and sits at the vector's address, which is how it finds the vector.
	class Edit {
		friend class Vector;

		Edit() {}
		Edit(const Edit &) {}
		Edit &operator=(const Edit &) { return *this; }

	public:
		_FORCE_INLINE_ T &operator[](Size p_index) {
			CRASH_BAD_INDEX(p_index, ((Vector<T> *)(this))->_cowdata.size());
			return ((Vector<T> *)(this))->_cowdata.write_ptr()[p_index];
		}
	};

	[[no_unique_address]] Edit edit;

private:
	friend class Edit;
	CowData<T> _cowdata;

	_FORCE_INLINE_ bool _is_inside(const T *p_value) const {
		const T *p = _cowdata.read_ptr();
		if (!p) {
			return false;
		}
		std::less<const T *> less;
		return !less(p_value, p) && less(p_value, p + _cowdata.size());
	}

public:
	_FORCE_INLINE_ Size size() const { return _cowdata.size(); }
	_FORCE_INLINE_ bool is_empty() const { return _cowdata.is_empty(); }

	_FORCE_INLINE_ const T *ptr() const { return _cowdata.read_ptr(); }
	_FORCE_INLINE_ T *ptrw() { return _cowdata.write_ptr(); }

	_FORCE_INLINE_ const T &get(Size p_index) const { return _cowdata.get(p_index); }
	_FORCE_INLINE_ const T &operator[](Size p_index) const { return _cowdata.get(p_index); }
	_FORCE_INLINE_ void set(Size p_index, const T &p_elem) { _cowdata.set(p_index, p_elem); }

	_FORCE_INLINE_ Error resize(Size p_size) { return _cowdata.resize(p_size); }
	_FORCE_INLINE_ Error resize_zeroed(Size p_size) { return _cowdata.resize_zeroed(p_size); }
	_FORCE_INLINE_ Error insert(Size p_pos, const T &p_val) { return _cowdata.insert(p_pos, p_val); }
	_FORCE_INLINE_ void remove_at(Size p_index) { _cowdata.remove_at(p_index); }
	_FORCE_INLINE_ void clear() { _cowdata.resize(0); }

	_FORCE_INLINE_ Size find(const T &p_val, Size p_from = 0) const { return _cowdata.find(p_val, p_from); }
	_FORCE_INLINE_ Size rfind(const T &p_val, Size p_from = -1) const { return _cowdata.rfind(p_val, p_from); }
	_FORCE_INLINE_ Size count(const T &p_val) const { return _cowdata.count(p_val); }
	_FORCE_INLINE_ bool has(const T &p_val) const { return find(p_val, 0) != -1; }

	// False on success, true when the element could not be appended.
	bool push_back(const T &p_elem);
	_FORCE_INLINE_ bool append(const T &p_elem) { return push_back(p_elem); }

	void append_array(const Vector<T> &p_other);

	bool erase(const T &p_val) {
		const Size idx = find(p_val, 0);
		if (idx >= 0) {
			remove_at(idx);
			return true;
		}
		return false;
	}

	void fill(const T &p_elem) {
		const T value = p_elem;
		T *p = ptrw();
		const Size s = size();
		for (Size i = 0; i < s; i++) {
			p[i] = value;
		}
	}

	void reverse() {
		T *p = ptrw();
		const Size s = size();
		for (Size i = 0; i < s / 2; i++) {
			SWAP(p[i], p[s - i - 1]);
		}
	}

	void sort() { sort_custom<typename DefaultSortComparator<T>::type>(); }

	// The comparator is built from p_args; compare(a, b) is true when a comes first.
	template <typename C, bool Validate = false, typename... Args>
	void sort_custom(Args &&...p_args) {
		const Size len = _cowdata.size();
		if (len == 0) {
			return;
		}
		T *data = ptrw();
		if (!data) {
			return;
		}
		SortArray<T, C, Validate> sorter{ C(std::forward<Args>(p_args)...) };
		sorter.sort(data, len);
	}

	Size bsearch(const T &p_value, bool p_before) const {
		return bsearch_custom<Comparator<T>>(p_value, p_before);
	}

	// Insertion position of p_value in an array sorted by the comparator:
	// in front of equal elements with p_before, behind them otherwise.
	template <typename C, typename Value, typename... Args>
	Size bsearch_custom(const Value &p_value, bool p_before, Args &&...p_args) const {
		C compare{ std::forward<Args>(p_args)... };
		const T *p = ptr();
		Size lo = 0;
		Size hi = size();
		if (p_before) {
			while (lo < hi) {
				const Size mid = (lo + hi) >> 1;
				if (compare(p[mid], p_value)) {
					lo = mid + 1;
				} else {
					hi = mid;
				}
			}
		} else {
			while (lo < hi) {
				const Size mid = (lo + hi) >> 1;
				if (compare(p_value, p[mid])) {
					hi = mid;
				} else {
					lo = mid + 1;
				}
			}
		}
		return lo;
	}

	Vector<T> slice(Size p_begin, Size p_end = INT64_MAX) const;

	Vector<uint8_t> to_byte_array() const {
		Vector<uint8_t> ret;
		if (is_empty()) {
			return ret;
		}
		const Size bytes = size() * (Size)sizeof(T);
		if (ret.resize(bytes) != OK) {
			return Vector<uint8_t>();
		}
		memcpy(ret.ptrw(), ptr(), bytes);
		return ret;
	}

	bool operator==(const Vector<T> &p_other) const { return _cowdata == p_other._cowdata; }
	bool operator!=(const Vector<T> &p_other) const { return _cowdata != p_other._cowdata; }

	// Iteration. The writable forms give the vector a private copy first.
	_FORCE_INLINE_ T *begin() { return ptrw(); }
	_FORCE_INLINE_ T *end() {
		T *p = ptrw();
		return p ? p + size() : nullptr;
	}
	_FORCE_INLINE_ const T *begin() const { return ptr(); }
	_FORCE_INLINE_ const T *end() const { return ptr() ? ptr() + size() : nullptr; }

	void operator=(const Vector &p_from) { _cowdata = p_from._cowdata; }
	void operator=(Vector &&p_from) { _cowdata = std::move(p_from._cowdata); }

	_FORCE_INLINE_ Vector() {}
	_FORCE_INLINE_ Vector(std::initializer_list<T> p_init) :
			_cowdata(p_init) {}
	_FORCE_INLINE_ Vector(const Vector &p_from) :
			_cowdata(p_from._cowdata) {}
	_FORCE_INLINE_ Vector(Vector &&p_from) :
			_cowdata(std::move(p_from._cowdata)) {}
	_FORCE_INLINE_ ~Vector() {}
};

template <typename T>
bool Vector<T>::push_back(const T &p_elem) {
	if (unlikely(_is_inside(&p_elem))) {
		// Growing may move the block the value lives in.
		const T copy = p_elem;
		return push_back(copy);
	}
	const Error err = _cowdata.push_back(p_elem);
	ERR_FAIL_COND_V(err, true);
	return false;
}

template <typename T>
void Vector<T>::append_array(const Vector<T> &p_other) {
	// Holding a copy keeps the other's elements as they were, even when the
	// other is this vector.
	const Vector<T> other = p_other;
	const Size ds = other.size();
	if (ds == 0) {
		return;
	}
	const Size bs = size();
	if (resize(bs + ds) != OK) {
		return;
	}
	T *p = ptrw();
	if (!p) {
		return;
	}
	for (Size i = 0; i < ds; ++i) {
		p[bs + i] = other.get(i);
	}
}

template <typename T>
Vector<T> Vector<T>::slice(Size p_begin, Size p_end) const {
	Vector<T> result;

	const Size s = size();

	Size begin = CLAMP(p_begin, -s, s);
	if (begin < 0) {
		begin += s;
	}
	Size end = CLAMP(p_end, -s, s);
	if (end < 0) {
		end += s;
	}

	ERR_FAIL_COND_V(begin > end, result);

	const Size result_size = end - begin;
	if (result_size == 0) {
		return result;
	}
	if (result.resize(result_size) != OK) {
		return Vector<T>();
	}

	const T *r = ptr();
	T *w = result.ptrw();
	for (Size i = 0; i < result_size; ++i) {
		w[i] = r[begin + i];
	}
	return result;
}

static_assert(sizeof(Vector<int>) == sizeof(void *), "The write accessor must take no room.");
