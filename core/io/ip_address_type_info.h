#pragma once

// Lets bound methods take and return IPAddress: scripts see its text form, and
// the pointer call form carries a String.

#include "core/io/ip_address.h"
#include "core/object/method_bind.h"
#include "core/variant/type_info.h"

template <>
struct GetTypeInfo<IPAddress> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::STRING;
	static inline PropertyInfo type_property_info() { return PropertyInfo(VARIANT_TYPE, String()); }
};

template <>
struct GetTypeInfo<const IPAddress &> : public GetTypeInfo<IPAddress> {};

template <>
struct PtrToArg<IPAddress> {
	static _FORCE_INLINE_ IPAddress convert(const void *p_ptr) { return IPAddress(*reinterpret_cast<const String *>(p_ptr)); }
	static _FORCE_INLINE_ void encode(const IPAddress &p_value, void *p_ptr) { *reinterpret_cast<String *>(p_ptr) = String(p_value); }
};
