#pragma once

// The pointer-form destructors: end the life of a raw value (not wrapped in a Variant)
// of a type that owns a shared resource. Types that own nothing have no entry.

#include "core/variant/variant.h"

template <typename T>
struct VariantDestruct {
	static void ptr_destruct(void *p_base) { reinterpret_cast<T *>(p_base)->~T(); }
};
