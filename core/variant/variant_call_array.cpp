// Built-in methods of Array and the ten packed arrays, and the byte-buffer methods
// of PackedByteArray (numbers and encoded values at byte offsets, text decoders,
// reinterpretation as other packed arrays, compression).
//
// Every function that can fail is named after the report it makes ("func_" + type +
// "_" + method): scripts see that name in the error, so it must not change.

#include "core/io/compression.h"
#include "core/io/marshalls.h"
#include "core/os/os.h"
#include "core/variant/variant_call.h"

#include <climits>
#include <cmath>
#include <cstring>

/* Array element access */

// Negative indexes never count from the end here: a script error must not silently
// read or write the last element.
static Variant func_Array_get(const Array *p_instance, int64_t p_index) {
	ERR_FAIL_INDEX_V(p_index, p_instance->size(), Variant());
	return p_instance->get(int(p_index));
}

static void func_Array_set(Array *p_instance, int64_t p_index, const Variant &p_value) {
	ERR_FAIL_INDEX(p_index, p_instance->size());
	// Array::set applies the read-only and element-type rules.
	p_instance->set(int(p_index), p_value);
}

/* Packed array element access */

// The element parameter of "set" has the storage width, so the calling forms narrow
// ints and floats (300 stores 44 in a byte array) before the function runs.
#define VC_PACKED_GET_SET(m_type, m_get_type, m_set_type, m_neutral)                      \
	static m_get_type func_##m_type##_get(const m_type *p_instance, int64_t p_index) {    \
		ERR_FAIL_INDEX_V(p_index, p_instance->size(), m_neutral);                         \
		return p_instance->get(p_index);                                                  \
	}                                                                                     \
	static void func_##m_type##_set(m_type *p_instance, int64_t p_index, m_set_type p_value) { \
		ERR_FAIL_INDEX(p_index, p_instance->size());                                      \
		p_instance->ptrw()[p_index] = p_value;                                            \
	}

VC_PACKED_GET_SET(PackedByteArray, uint8_t, uint8_t, 0)
VC_PACKED_GET_SET(PackedInt32Array, int32_t, int32_t, 0)
VC_PACKED_GET_SET(PackedInt64Array, int64_t, int64_t, 0)
VC_PACKED_GET_SET(PackedFloat32Array, float, float, 0.0f)
VC_PACKED_GET_SET(PackedFloat64Array, double, double, 0.0)
VC_PACKED_GET_SET(PackedStringArray, String, const String &, String())
VC_PACKED_GET_SET(PackedVector2Array, Vector2, const Vector2 &, Vector2())
VC_PACKED_GET_SET(PackedVector3Array, Vector3, const Vector3 &, Vector3())
VC_PACKED_GET_SET(PackedColorArray, Color, const Color &, Color(0, 0, 0, 1))
VC_PACKED_GET_SET(PackedVector4Array, Vector4, const Vector4 &, Vector4())

#undef VC_PACKED_GET_SET

/* Common packed array methods */

template <typename T>
struct _VCPackedElement;
template <typename E>
struct _VCPackedElement<Vector<E>> {
	typedef E type;
};

// bsearch and duplicate are registered as mutating methods, so they take the array writable.
template <typename T>
static int64_t _packed_bsearch(T *p_self, const typename _VCPackedElement<T>::type &p_value, bool p_before) {
	return p_self->bsearch(p_value, p_before);
}

template <typename T>
static T _packed_duplicate(T *p_self) {
	return *p_self;
}

// Each string's UTF-8 bytes and one zero byte, so the strings can be told apart again.
static PackedByteArray func_PackedStringArray_to_byte_array(const PackedStringArray *p_instance) {
	PackedByteArray ret;
	for (const String &s : *p_instance) {
		ret.append_array(s.to_utf8_buffer());
		ret.push_back(0);
	}
	return ret;
}

/* PackedByteArray: text */

// The decoders take 32-bit counts; a longer count makes them report that the text
// would be too long instead of cutting it silently.
static int _vc_clamp_len(int64_t p_len) {
	return p_len > INT32_MAX ? INT32_MAX : int(p_len);
}

static String func_PackedByteArray_get_string_from_ascii(const PackedByteArray *p_instance) {
	String s;
	const int64_t size = p_instance->size();
	if (size == 0) {
		return s;
	}
	// Latin-1 up to the first zero byte.
	const uint8_t *r = p_instance->ptr();
	const void *zero = memchr(r, 0, size_t(size));
	const int64_t len = zero ? int64_t(static_cast<const uint8_t *>(zero) - r) : size;
	s.append_latin1(reinterpret_cast<const char *>(r), _vc_clamp_len(len));
	return s;
}

static String func_PackedByteArray_get_string_from_utf8(const PackedByteArray *p_instance) {
	String s;
	if (p_instance->is_empty()) {
		return s;
	}
	s.append_utf8(reinterpret_cast<const char *>(p_instance->ptr()), _vc_clamp_len(p_instance->size()));
	return s;
}

static String func_PackedByteArray_get_string_from_utf16(const PackedByteArray *p_instance) {
	String s;
	const int64_t units = p_instance->size() / 2;
	if (units == 0) {
		return s;
	}
	// The storage is 16-byte aligned, so the units can be read in place.
	s.append_utf16(reinterpret_cast<const char16_t *>(p_instance->ptr()), _vc_clamp_len(units));
	return s;
}

static String func_PackedByteArray_get_string_from_utf32(const PackedByteArray *p_instance) {
	String s;
	const int64_t units = p_instance->size() / 4;
	if (units == 0) {
		return s;
	}
	s.append_utf32(reinterpret_cast<const char32_t *>(p_instance->ptr()), _vc_clamp_len(units));
	return s;
}

// Wide characters have the width of the platform's wchar_t: UTF-16 units where it is
// 16 bits, code points where it is 32 bits (as String::to_wchar_buffer writes them).
static String func_PackedByteArray_get_string_from_wchar(const PackedByteArray *p_instance) {
	if constexpr (sizeof(wchar_t) == 2) {
		return func_PackedByteArray_get_string_from_utf16(p_instance);
	} else {
		return func_PackedByteArray_get_string_from_utf32(p_instance);
	}
}

static String func_PackedByteArray_get_string_from_multibyte_char(const PackedByteArray *p_instance, const String &p_encoding) {
	if (p_instance->is_empty() || !OS::get_singleton()) {
		return String();
	}
	return OS::get_singleton()->multibyte_to_string(p_encoding, *p_instance);
}

static String func_PackedByteArray_hex_encode(const PackedByteArray *p_instance) {
	const int64_t size = p_instance->size();
	if (size == 0) {
		return String();
	}
	// Two characters per byte: beyond this the text could not be indexed.
	ERR_FAIL_COND_V_MSG(size >= INT32_MAX / 2, String(), "Resulting string is too long.");
	return String::hex_encode_buffer(p_instance->ptr(), int(size));
}

/* PackedByteArray: compression */

static PackedByteArray func_PackedByteArray_compress(const PackedByteArray *p_instance, int p_mode) {
	PackedByteArray compressed;
	if (p_instance->is_empty()) {
		return compressed;
	}
	const Compression::Mode mode = Compression::Mode(p_mode);
	// A mode that cannot compress gives -1, which the resize refuses with its own report.
	if (compressed.resize(Compression::get_max_compressed_buffer_size(p_instance->size(), mode)) != OK) {
		return PackedByteArray();
	}
	const int64_t result = Compression::compress(compressed.ptrw(), p_instance->ptr(), p_instance->size(), mode);
	compressed.resize(result >= 0 ? result : 0);
	return compressed;
}

static PackedByteArray func_PackedByteArray_decompress(const PackedByteArray *p_instance, int64_t p_buffer_size, int p_mode) {
	PackedByteArray decompressed;
	if (p_buffer_size <= 0) {
		ERR_FAIL_V_MSG(decompressed, "Decompression buffer size must be greater than zero.");
	}
	if (p_instance->is_empty()) {
		ERR_FAIL_V_MSG(decompressed, "Compressed buffer size must be greater than zero.");
	}
	if (decompressed.resize(p_buffer_size) != OK) {
		return PackedByteArray();
	}
	const int64_t result = Compression::decompress(decompressed.ptrw(), p_buffer_size, p_instance->ptr(), p_instance->size(), Compression::Mode(p_mode));
	decompressed.resize(result >= 0 ? result : 0);
	return decompressed;
}

static PackedByteArray func_PackedByteArray_decompress_dynamic(const PackedByteArray *p_instance, int64_t p_max_output_size, int p_mode) {
	PackedByteArray decompressed;
	const int result = Compression::decompress_dynamic(&decompressed, p_max_output_size, p_instance->ptr(), p_instance->size(), Compression::Mode(p_mode));
	if (result != 0) {
		// A partial result is not handed out.
		decompressed.clear();
		ERR_FAIL_V_MSG(decompressed, "Decompression failed.");
	}
	return decompressed;
}

/* PackedByteArray: numbers at byte offsets (little-endian) */

// Exact conversion of an IEEE 754 half to a float: subnormals, infinities and NaN kept.
static float _vc_half_to_float(uint16_t p_half) {
	const uint32_t sign = uint32_t(p_half & 0x8000) << 16;
	const uint32_t exponent = (p_half >> 10) & 0x1f;
	uint32_t mantissa = p_half & 0x3ff;
	uint32_t bits;
	if (exponent == 31) {
		bits = sign | 0x7f800000 | (mantissa << 13);
	} else if (exponent == 0 && mantissa == 0) {
		bits = sign;
	} else if (exponent == 0) {
		// Subnormal half: normalise, one shift is the implicit bit.
		mantissa <<= 1;
		uint32_t extra_shifts = 0;
		while (!(mantissa & 0x400)) {
			mantissa <<= 1;
			extra_shifts++;
		}
		bits = sign | ((112 - extra_shifts) << 23) | ((mantissa & 0x3ff) << 13);
	} else {
		bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
	}
	float f;
	memcpy(&f, &bits, sizeof(f));
	return f;
}

// Half precision, truncating: too large gives an infinity, too small (subnormals
// included) gives +0, NaN stays NaN.
static uint16_t _vc_float_to_half(double p_value) {
	const float f = float(p_value);
	uint32_t bits;
	memcpy(&bits, &f, sizeof(bits));
	const uint16_t sign = uint16_t((bits >> 16) & 0x8000);
	const uint32_t exponent = (bits >> 23) & 0xff;
	const uint32_t mantissa = bits & 0x7fffff;
	if (exponent >= 143) {
		if (exponent == 255 && mantissa != 0) {
			return sign | 0x7fff;
		}
		return sign | 0x7c00;
	}
	if (exponent <= 112) {
		return 0;
	}
	return sign | uint16_t((exponent - 112) << 10) | uint16_t(mantissa >> 13);
}

static int64_t func_PackedByteArray_decode_u8(const PackedByteArray *p_instance, int64_t p_offset) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND_V(p_offset < 0 || p_offset > int64_t(size) - 1, 0);
	return p_instance->ptr()[p_offset];
}

static int64_t func_PackedByteArray_decode_s8(const PackedByteArray *p_instance, int64_t p_offset) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND_V(p_offset < 0 || p_offset > int64_t(size) - 1, 0);
	return int8_t(p_instance->ptr()[p_offset]);
}

static int64_t func_PackedByteArray_decode_u16(const PackedByteArray *p_instance, int64_t p_offset) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND_V(p_offset < 0 || p_offset > (int64_t(size) - 2), 0);
	return decode_uint16(p_instance->ptr() + p_offset);
}

static int64_t func_PackedByteArray_decode_s16(const PackedByteArray *p_instance, int64_t p_offset) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND_V(p_offset < 0 || p_offset > (int64_t(size) - 2), 0);
	return int16_t(decode_uint16(p_instance->ptr() + p_offset));
}

static int64_t func_PackedByteArray_decode_u32(const PackedByteArray *p_instance, int64_t p_offset) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND_V(p_offset < 0 || p_offset > (int64_t(size) - 4), 0);
	return decode_uint32(p_instance->ptr() + p_offset);
}

static int64_t func_PackedByteArray_decode_s32(const PackedByteArray *p_instance, int64_t p_offset) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND_V(p_offset < 0 || p_offset > (int64_t(size) - 4), 0);
	return int32_t(decode_uint32(p_instance->ptr() + p_offset));
}

static int64_t func_PackedByteArray_decode_u64(const PackedByteArray *p_instance, int64_t p_offset) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND_V(p_offset < 0 || p_offset > (int64_t(size) - 8), 0);
	// The bit pattern: values of 2^63 and above come out negative.
	return int64_t(decode_uint64(p_instance->ptr() + p_offset));
}

static int64_t func_PackedByteArray_decode_s64(const PackedByteArray *p_instance, int64_t p_offset) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND_V(p_offset < 0 || p_offset > (int64_t(size) - 8), 0);
	return int64_t(decode_uint64(p_instance->ptr() + p_offset));
}

static double func_PackedByteArray_decode_half(const PackedByteArray *p_instance, int64_t p_offset) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND_V(p_offset < 0 || p_offset > (int64_t(size) - 2), 0);
	return _vc_half_to_float(decode_uint16(p_instance->ptr() + p_offset));
}

static double func_PackedByteArray_decode_float(const PackedByteArray *p_instance, int64_t p_offset) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND_V(p_offset < 0 || p_offset > (int64_t(size) - 4), 0);
	return decode_float(p_instance->ptr() + p_offset);
}

static double func_PackedByteArray_decode_double(const PackedByteArray *p_instance, int64_t p_offset) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND_V(p_offset < 0 || p_offset > (int64_t(size) - 8), 0);
	return decode_double(p_instance->ptr() + p_offset);
}

// The u and s variants of one width write the same low bytes.
static void func_PackedByteArray_encode_u8(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 1);
	p_instance->ptrw()[p_offset] = uint8_t(p_value);
}

static void func_PackedByteArray_encode_s8(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 1);
	p_instance->ptrw()[p_offset] = uint8_t(p_value);
}

static void func_PackedByteArray_encode_u16(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 2);
	encode_uint16(uint16_t(p_value), p_instance->ptrw() + p_offset);
}

static void func_PackedByteArray_encode_s16(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 2);
	encode_uint16(uint16_t(p_value), p_instance->ptrw() + p_offset);
}

static void func_PackedByteArray_encode_u32(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 4);
	encode_uint32(uint32_t(p_value), p_instance->ptrw() + p_offset);
}

static void func_PackedByteArray_encode_s32(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 4);
	encode_uint32(uint32_t(p_value), p_instance->ptrw() + p_offset);
}

static void func_PackedByteArray_encode_u64(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 8);
	encode_uint64(uint64_t(p_value), p_instance->ptrw() + p_offset);
}

static void func_PackedByteArray_encode_s64(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 8);
	encode_uint64(uint64_t(p_value), p_instance->ptrw() + p_offset);
}

static void func_PackedByteArray_encode_half(PackedByteArray *p_instance, int64_t p_offset, double p_value) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 2);
	encode_uint16(_vc_float_to_half(p_value), p_instance->ptrw() + p_offset);
}

static void func_PackedByteArray_encode_float(PackedByteArray *p_instance, int64_t p_offset, double p_value) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 4);
	encode_float(float(p_value), p_instance->ptrw() + p_offset);
}

static void func_PackedByteArray_encode_double(PackedByteArray *p_instance, int64_t p_offset, double p_value) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 8);
	encode_double(p_value, p_instance->ptrw() + p_offset);
}

/* PackedByteArray: byte order */

// Reverses the bytes of p_count units of p_width bytes from p_offset; the range was checked.
static void _vc_bswap_units(PackedByteArray *p_instance, int64_t p_offset, int64_t p_count, int p_width) {
	uint8_t *w = p_instance->ptrw() + p_offset;
	for (int64_t i = 0; i < p_count; i++) {
		uint8_t *unit = w + i * p_width;
		for (int a = 0, b = p_width - 1; a < b; a++, b--) {
			SWAP(unit[a], unit[b]);
		}
	}
}

static void func_PackedByteArray_bswap16(PackedByteArray *p_instance, int64_t p_offset, int64_t p_count) {
	const int64_t sz = p_instance->size();
	if (sz == 0 || p_count == 0) {
		return;
	}
	ERR_FAIL_COND(p_offset < 0 || p_offset > int64_t(sz) - 2);
	if (p_count < 0) {
		p_count = (sz - p_offset) / 2;
	}
	ERR_FAIL_COND(p_count > floor((sz - p_offset) / 2));
	_vc_bswap_units(p_instance, p_offset, p_count, 2);
}

static void func_PackedByteArray_bswap32(PackedByteArray *p_instance, int64_t p_offset, int64_t p_count) {
	const int64_t sz = p_instance->size();
	if (sz == 0 || p_count == 0) {
		return;
	}
	ERR_FAIL_COND(p_offset < 0 || p_offset > int64_t(sz) - 4);
	if (p_count < 0) {
		p_count = (sz - p_offset) / 4;
	}
	ERR_FAIL_COND(p_count > floor((sz - p_offset) / 4));
	_vc_bswap_units(p_instance, p_offset, p_count, 4);
}

static void func_PackedByteArray_bswap64(PackedByteArray *p_instance, int64_t p_offset, int64_t p_count) {
	const int64_t sz = p_instance->size();
	if (sz == 0 || p_count == 0) {
		return;
	}
	ERR_FAIL_COND(p_offset < 0 || p_offset > int64_t(sz) - 8);
	if (p_count < 0) {
		p_count = (sz - p_offset) / 8;
	}
	ERR_FAIL_COND(p_count > floor((sz - p_offset) / 8));
	_vc_bswap_units(p_instance, p_offset, p_count, 8);
}

/* PackedByteArray: encoded values */

// Decodes one value from the bytes at p_offset. Past the end the decoder is given no
// bytes at all, so it fails with its own short-data report before reading.
static Error _vc_decode_var_at(const PackedByteArray *p_instance, int64_t p_offset, bool p_allow_objects, Variant &r_value, int *r_len) {
	const int64_t size = p_instance->size();
	const uint8_t *r = p_instance->ptr();
	const int64_t available = size - p_offset;
	const uint8_t *from = (available > 0) ? r + p_offset : r;
	return decode_variant(r_value, from, available > 0 ? _vc_clamp_len(available) : 0, r_len, p_allow_objects, 0);
}

static bool func_PackedByteArray_has_encoded_var(const PackedByteArray *p_instance, int64_t p_offset, bool p_allow_objects) {
	ERR_FAIL_COND_V(p_offset < 0, false);
	Variant value;
	return _vc_decode_var_at(p_instance, p_offset, p_allow_objects, value, nullptr) == OK;
}

static Variant func_PackedByteArray_decode_var(const PackedByteArray *p_instance, int64_t p_offset, bool p_allow_objects) {
	ERR_FAIL_COND_V(p_offset < 0, Variant());
	Variant value;
	if (_vc_decode_var_at(p_instance, p_offset, p_allow_objects, value, nullptr) != OK) {
		return Variant();
	}
	return value;
}

static int64_t func_PackedByteArray_decode_var_size(const PackedByteArray *p_instance, int64_t p_offset, bool p_allow_objects) {
	ERR_FAIL_COND_V(p_offset < 0, 0);
	Variant value;
	int len = 0;
	if (_vc_decode_var_at(p_instance, p_offset, p_allow_objects, value, &len) != OK) {
		return 0;
	}
	return len;
}

// The array never grows: a value that does not fit is refused silently with -1.
static int64_t func_PackedByteArray_encode_var(PackedByteArray *p_instance, int64_t p_offset, const Variant &p_value, bool p_allow_objects) {
	ERR_FAIL_COND_V(p_offset < 0, -1);
	uint8_t *w = p_instance->ptrw();
	int len = 0;
	if (encode_variant(p_value, nullptr, len, p_allow_objects, 0) != OK) {
		return -1;
	}
	// Compared as the room left, so a huge offset cannot overflow.
	if (int64_t(len) > p_instance->size() - p_offset) {
		return -1;
	}
	int written = 0;
	if (encode_variant(p_value, w + p_offset, written, p_allow_objects, 0) != OK) {
		return -1;
	}
	return written;
}

/* PackedByteArray: reinterpretation as other packed arrays */

// A raw copy of the bytes into size / W elements of the target type.
// Leaves r_dest empty when it cannot be allocated.
template <typename A>
static void _vc_copy_bytes_into(const PackedByteArray *p_instance, A &r_dest, uint64_t p_size) {
	r_dest.resize(int64_t(p_size / sizeof(typename _VCPackedElement<A>::type)));
	if (!r_dest.is_empty()) {
		memcpy((void *)r_dest.ptrw(), p_instance->ptr(), p_size);
	}
}

static PackedInt32Array func_PackedByteArray_decode_s32_array(const PackedByteArray *p_instance) {
	const uint64_t size = p_instance->size();
	PackedInt32Array dest;
	if (size == 0) {
		return dest;
	}
	ERR_FAIL_COND_V_MSG(size % sizeof(int32_t), dest, "PackedByteArray size must be a multiple of 4 (size of 32-bit integer) to convert to PackedInt32Array.");
	_vc_copy_bytes_into(p_instance, dest, size);
	ERR_FAIL_COND_V(dest.is_empty(), dest);
	return dest;
}

static PackedInt64Array func_PackedByteArray_decode_s64_array(const PackedByteArray *p_instance) {
	const uint64_t size = p_instance->size();
	PackedInt64Array dest;
	if (size == 0) {
		return dest;
	}
	ERR_FAIL_COND_V_MSG(size % sizeof(int64_t), dest, "PackedByteArray size must be a multiple of 8 (size of 64-bit integer) to convert to PackedInt64Array.");
	_vc_copy_bytes_into(p_instance, dest, size);
	ERR_FAIL_COND_V(dest.is_empty(), dest);
	return dest;
}

static PackedFloat32Array func_PackedByteArray_decode_float_array(const PackedByteArray *p_instance) {
	const uint64_t size = p_instance->size();
	PackedFloat32Array dest;
	if (size == 0) {
		return dest;
	}
	ERR_FAIL_COND_V_MSG(size % sizeof(float), dest, "PackedByteArray size must be a multiple of 4 (size of 32-bit float) to convert to PackedFloat32Array.");
	_vc_copy_bytes_into(p_instance, dest, size);
	ERR_FAIL_COND_V(dest.is_empty(), dest);
	return dest;
}

static PackedFloat64Array func_PackedByteArray_decode_double_array(const PackedByteArray *p_instance) {
	const uint64_t size = p_instance->size();
	PackedFloat64Array dest;
	if (size == 0) {
		return dest;
	}
	ERR_FAIL_COND_V_MSG(size % sizeof(double), dest, "PackedByteArray size must be a multiple of 8 (size of 64-bit double) to convert to PackedFloat64Array.");
	_vc_copy_bytes_into(p_instance, dest, size);
	ERR_FAIL_COND_V(dest.is_empty(), dest);
	return dest;
}

static PackedVector2Array func_PackedByteArray_decode_vector2_array(const PackedByteArray *p_instance) {
	const uint64_t size = p_instance->size();
	PackedVector2Array dest;
	if (size == 0) {
		return dest;
	}
	ERR_FAIL_COND_V_MSG(size % sizeof(Vector2), dest, "PackedByteArray size must be a multiple of " + String::num_uint64(sizeof(Vector2)) + " (size of Vector2) to convert to PackedVector2Array.");
	_vc_copy_bytes_into(p_instance, dest, size);
	ERR_FAIL_COND_V(dest.is_empty(), dest);
	return dest;
}

static PackedVector3Array func_PackedByteArray_decode_vector3_array(const PackedByteArray *p_instance) {
	const uint64_t size = p_instance->size();
	PackedVector3Array dest;
	if (size == 0) {
		return dest;
	}
	ERR_FAIL_COND_V_MSG(size % sizeof(Vector3), dest, "PackedByteArray size must be a multiple of " + String::num_uint64(sizeof(Vector3)) + " (size of Vector3) to convert to PackedVector3Array.");
	_vc_copy_bytes_into(p_instance, dest, size);
	ERR_FAIL_COND_V(dest.is_empty(), dest);
	return dest;
}

static PackedVector4Array func_PackedByteArray_decode_vector4_array(const PackedByteArray *p_instance) {
	const uint64_t size = p_instance->size();
	PackedVector4Array dest;
	if (size == 0) {
		return dest;
	}
	ERR_FAIL_COND_V_MSG(size % sizeof(Vector4), dest, "PackedByteArray size must be a multiple of " + String::num_uint64(sizeof(Vector4)) + " (size of Vector4) to convert to PackedVector4Array.");
	_vc_copy_bytes_into(p_instance, dest, size);
	ERR_FAIL_COND_V(dest.is_empty(), dest);
	return dest;
}

static PackedColorArray func_PackedByteArray_decode_color_array(const PackedByteArray *p_instance) {
	const uint64_t size = p_instance->size();
	PackedColorArray dest;
	if (size == 0) {
		return dest;
	}
	ERR_FAIL_COND_V_MSG(size % sizeof(Color), dest, "PackedByteArray size must be a multiple of " + String::num_uint64(sizeof(Color)) + " (size of Color variant) to convert to PackedColorArray.");
	_vc_copy_bytes_into(p_instance, dest, size);
	ERR_FAIL_COND_V(dest.is_empty(), dest);
	return dest;
}

/* Registration, in the order of the method lists */

static void _register_array_methods() {
	bind_method(Array, size, sarray(), varray());
	bind_method(Array, is_empty, sarray(), varray());
	bind_method(Array, clear, sarray(), varray());
	bind_method(Array, hash, sarray(), varray());
	bind_method(Array, assign, sarray(), varray());
	bind_function(Array, get, func_Array_get, sarray(), varray());
	bind_functionnc(Array, set, func_Array_set, sarray(), varray());
	bind_method(Array, push_back, sarray(), varray());
	bind_method(Array, push_front, sarray(), varray());
	bind_method(Array, append, sarray(), varray());
	bind_method(Array, append_array, sarray(), varray());
	bind_method(Array, resize, sarray(), varray());
	bind_method(Array, insert, sarray(), varray());
	bind_method(Array, remove_at, sarray(), varray());
	bind_method(Array, fill, sarray(), varray());
	bind_method(Array, erase, sarray(), varray());
	bind_method(Array, front, sarray(), varray());
	bind_method(Array, back, sarray(), varray());
	bind_method(Array, pick_random, sarray(), varray());
	bind_method(Array, find, sarray(), varray(0));
	bind_method(Array, find_custom, sarray(), varray(0));
	bind_method(Array, rfind, sarray(), varray(-1));
	bind_method(Array, rfind_custom, sarray(), varray(-1));
	bind_method(Array, count, sarray(), varray());
	bind_method(Array, has, sarray(), varray());
	bind_method(Array, pop_back, sarray(), varray());
	bind_method(Array, pop_front, sarray(), varray());
	bind_method(Array, pop_at, sarray(), varray());
	bind_method(Array, sort, sarray(), varray());
	bind_method(Array, sort_custom, sarray(), varray());
	bind_method(Array, shuffle, sarray(), varray());
	bind_method(Array, bsearch, sarray(), varray(true));
	bind_method(Array, bsearch_custom, sarray(), varray(true));
	bind_method(Array, reverse, sarray(), varray());
	bind_method(Array, duplicate, sarray(), varray(false));
	bind_method(Array, duplicate_deep, sarray(), varray(1));
	bind_method(Array, slice, sarray(), varray(INT_MAX, 1, false));
	bind_method(Array, filter, sarray(), varray());
	bind_method(Array, map, sarray(), varray());
	bind_methodv(Array, reduce, static_cast<Variant (Array::*)(const Callable &, const Variant &) const>(&Array::reduce), sarray(), varray(Variant()));
	bind_method(Array, any, sarray(), varray());
	bind_method(Array, all, sarray(), varray());
	bind_method(Array, max, sarray(), varray());
	bind_method(Array, min, sarray(), varray());
	bind_method(Array, is_typed, sarray(), varray());
	bind_method(Array, is_same_typed, sarray(), varray());
	bind_method(Array, get_typed_builtin, sarray(), varray());
	bind_method(Array, get_typed_class_name, sarray(), varray());
	bind_method(Array, get_typed_script, sarray(), varray());
	bind_method(Array, make_read_only, sarray(), varray());
	bind_method(Array, is_read_only, sarray(), varray());
}

// The common methods after "get" and "set", in each packed array's list order.
template <typename T>
static void _register_packed_common() {
	bind_method(T, size, sarray(), varray());
	bind_method(T, is_empty, sarray(), varray());
	bind_method(T, push_back, sarray(), varray());
	bind_method(T, append, sarray(), varray());
	bind_method(T, append_array, sarray(), varray());
	bind_method(T, remove_at, sarray(), varray());
	bind_method(T, insert, sarray(), varray());
	bind_method(T, fill, sarray(), varray());
	// Grown elements are zeroed: a script must never see stale memory.
	bind_methodv(T, resize, &T::resize_zeroed, sarray(), varray());
	bind_method(T, clear, sarray(), varray());
	bind_method(T, has, sarray(), varray());
	bind_method(T, reverse, sarray(), varray());
	bind_method(T, slice, sarray(), varray(INT_MAX));
	if constexpr (std::is_same_v<T, PackedStringArray>) {
		bind_function(T, to_byte_array, func_PackedStringArray_to_byte_array, sarray(), varray());
	} else if constexpr (!std::is_same_v<T, PackedByteArray>) {
		bind_method(T, to_byte_array, sarray(), varray());
	}
	bind_method(T, sort, sarray(), varray());
	bind_functionnc(T, bsearch, _packed_bsearch<T>, sarray(), varray(true));
	bind_functionnc(T, duplicate, _packed_duplicate<T>, sarray(), varray());
	bind_method(T, find, sarray(), varray(0));
	bind_method(T, rfind, sarray(), varray(-1));
	bind_method(T, count, sarray(), varray());
	bind_method(T, erase, sarray(), varray());
}

static void _register_byte_array_methods() {
	bind_function(PackedByteArray, get_string_from_ascii, func_PackedByteArray_get_string_from_ascii, sarray(), varray());
	bind_function(PackedByteArray, get_string_from_utf8, func_PackedByteArray_get_string_from_utf8, sarray(), varray());
	bind_function(PackedByteArray, get_string_from_utf16, func_PackedByteArray_get_string_from_utf16, sarray(), varray());
	bind_function(PackedByteArray, get_string_from_utf32, func_PackedByteArray_get_string_from_utf32, sarray(), varray());
	bind_function(PackedByteArray, get_string_from_wchar, func_PackedByteArray_get_string_from_wchar, sarray(), varray());
	bind_function(PackedByteArray, get_string_from_multibyte_char, func_PackedByteArray_get_string_from_multibyte_char, sarray(), varray(String()));
	bind_function(PackedByteArray, hex_encode, func_PackedByteArray_hex_encode, sarray(), varray());
	bind_function(PackedByteArray, compress, func_PackedByteArray_compress, sarray(), varray(0));
	bind_function(PackedByteArray, decompress, func_PackedByteArray_decompress, sarray(), varray(0));
	bind_function(PackedByteArray, decompress_dynamic, func_PackedByteArray_decompress_dynamic, sarray(), varray(0));

	bind_function(PackedByteArray, decode_u8, func_PackedByteArray_decode_u8, sarray(), varray());
	bind_function(PackedByteArray, decode_s8, func_PackedByteArray_decode_s8, sarray(), varray());
	bind_function(PackedByteArray, decode_u16, func_PackedByteArray_decode_u16, sarray(), varray());
	bind_function(PackedByteArray, decode_s16, func_PackedByteArray_decode_s16, sarray(), varray());
	bind_function(PackedByteArray, decode_u32, func_PackedByteArray_decode_u32, sarray(), varray());
	bind_function(PackedByteArray, decode_s32, func_PackedByteArray_decode_s32, sarray(), varray());
	bind_function(PackedByteArray, decode_u64, func_PackedByteArray_decode_u64, sarray(), varray());
	bind_function(PackedByteArray, decode_s64, func_PackedByteArray_decode_s64, sarray(), varray());
	bind_function(PackedByteArray, decode_half, func_PackedByteArray_decode_half, sarray(), varray());
	bind_function(PackedByteArray, decode_float, func_PackedByteArray_decode_float, sarray(), varray());
	bind_function(PackedByteArray, decode_double, func_PackedByteArray_decode_double, sarray(), varray());
	bind_function(PackedByteArray, has_encoded_var, func_PackedByteArray_has_encoded_var, sarray(), varray(false));
	bind_function(PackedByteArray, decode_var, func_PackedByteArray_decode_var, sarray(), varray(false));
	bind_function(PackedByteArray, decode_var_size, func_PackedByteArray_decode_var_size, sarray(), varray(false));

	bind_function(PackedByteArray, to_int32_array, func_PackedByteArray_decode_s32_array, sarray(), varray());
	bind_function(PackedByteArray, to_int64_array, func_PackedByteArray_decode_s64_array, sarray(), varray());
	bind_function(PackedByteArray, to_float32_array, func_PackedByteArray_decode_float_array, sarray(), varray());
	bind_function(PackedByteArray, to_float64_array, func_PackedByteArray_decode_double_array, sarray(), varray());
	bind_function(PackedByteArray, to_vector2_array, func_PackedByteArray_decode_vector2_array, sarray(), varray());
	bind_function(PackedByteArray, to_vector3_array, func_PackedByteArray_decode_vector3_array, sarray(), varray());
	bind_function(PackedByteArray, to_vector4_array, func_PackedByteArray_decode_vector4_array, sarray(), varray());
	bind_function(PackedByteArray, to_color_array, func_PackedByteArray_decode_color_array, sarray(), varray());

	bind_functionnc(PackedByteArray, bswap16, func_PackedByteArray_bswap16, sarray(), varray(0, -1));
	bind_functionnc(PackedByteArray, bswap32, func_PackedByteArray_bswap32, sarray(), varray(0, -1));
	bind_functionnc(PackedByteArray, bswap64, func_PackedByteArray_bswap64, sarray(), varray(0, -1));

	bind_functionnc(PackedByteArray, encode_u8, func_PackedByteArray_encode_u8, sarray(), varray());
	bind_functionnc(PackedByteArray, encode_s8, func_PackedByteArray_encode_s8, sarray(), varray());
	bind_functionnc(PackedByteArray, encode_u16, func_PackedByteArray_encode_u16, sarray(), varray());
	bind_functionnc(PackedByteArray, encode_s16, func_PackedByteArray_encode_s16, sarray(), varray());
	bind_functionnc(PackedByteArray, encode_u32, func_PackedByteArray_encode_u32, sarray(), varray());
	bind_functionnc(PackedByteArray, encode_s32, func_PackedByteArray_encode_s32, sarray(), varray());
	bind_functionnc(PackedByteArray, encode_u64, func_PackedByteArray_encode_u64, sarray(), varray());
	bind_functionnc(PackedByteArray, encode_s64, func_PackedByteArray_encode_s64, sarray(), varray());
	bind_functionnc(PackedByteArray, encode_half, func_PackedByteArray_encode_half, sarray(), varray());
	bind_functionnc(PackedByteArray, encode_float, func_PackedByteArray_encode_float, sarray(), varray());
	bind_functionnc(PackedByteArray, encode_double, func_PackedByteArray_encode_double, sarray(), varray());
	bind_functionnc(PackedByteArray, encode_var, func_PackedByteArray_encode_var, sarray(), varray(false));
}

void register_array_builtin_methods() {
	_register_array_methods();

	// "get" of every packed array first, then "set", then the rest type by type; each
	// type keeps its own list, so each list still reads get, set, size, ...
	bind_function(PackedByteArray, get, func_PackedByteArray_get, sarray(), varray());
	bind_function(PackedInt32Array, get, func_PackedInt32Array_get, sarray(), varray());
	bind_function(PackedInt64Array, get, func_PackedInt64Array_get, sarray(), varray());
	bind_function(PackedFloat32Array, get, func_PackedFloat32Array_get, sarray(), varray());
	bind_function(PackedFloat64Array, get, func_PackedFloat64Array_get, sarray(), varray());
	bind_function(PackedStringArray, get, func_PackedStringArray_get, sarray(), varray());
	bind_function(PackedVector2Array, get, func_PackedVector2Array_get, sarray(), varray());
	bind_function(PackedVector3Array, get, func_PackedVector3Array_get, sarray(), varray());
	bind_function(PackedColorArray, get, func_PackedColorArray_get, sarray(), varray());
	bind_function(PackedVector4Array, get, func_PackedVector4Array_get, sarray(), varray());

	bind_functionnc(PackedByteArray, set, func_PackedByteArray_set, sarray(), varray());
	bind_functionnc(PackedInt32Array, set, func_PackedInt32Array_set, sarray(), varray());
	bind_functionnc(PackedInt64Array, set, func_PackedInt64Array_set, sarray(), varray());
	bind_functionnc(PackedFloat32Array, set, func_PackedFloat32Array_set, sarray(), varray());
	bind_functionnc(PackedFloat64Array, set, func_PackedFloat64Array_set, sarray(), varray());
	bind_functionnc(PackedStringArray, set, func_PackedStringArray_set, sarray(), varray());
	bind_functionnc(PackedVector2Array, set, func_PackedVector2Array_set, sarray(), varray());
	bind_functionnc(PackedVector3Array, set, func_PackedVector3Array_set, sarray(), varray());
	bind_functionnc(PackedColorArray, set, func_PackedColorArray_set, sarray(), varray());
	bind_functionnc(PackedVector4Array, set, func_PackedVector4Array_set, sarray(), varray());

	_register_packed_common<PackedByteArray>();
	_register_byte_array_methods();
	_register_packed_common<PackedInt32Array>();
	_register_packed_common<PackedInt64Array>();
	_register_packed_common<PackedFloat32Array>();
	_register_packed_common<PackedFloat64Array>();
	_register_packed_common<PackedStringArray>();
	_register_packed_common<PackedVector2Array>();
	_register_packed_common<PackedVector3Array>();
	_register_packed_common<PackedColorArray>();
	_register_packed_common<PackedVector4Array>();
}
