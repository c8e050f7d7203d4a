// Calls the reading methods of PackedByteArray (numbers at byte offsets, encoded values,
// text decoders, reinterpretation, byte swaps) on arbitrary bytes. The first byte picks
// the method, the next ones the offset (mostly near the array's ends, sometimes any
// 64-bit value) and the count; the rest is the array. Each method is called by name and
// through its validated form. Checks what the methods promise: no crash, hang or
// over-read for any input; numbers read inside the array equal a plain little-endian
// read, and reads outside it give 0; the encoded-value queries agree with each other.

#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "fuzz/fuzz_setup.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct Method {
	const char *name;
	int width; // Bytes read by a number decoder; 0 for the other methods.
	bool is_signed;
	int args; // 0: none, 1: offset, 2: offset and allow-objects flag, 3: offset and count.
};

const Method methods[] = {
	{ "decode_u8", 1, false, 1 },
	{ "decode_s8", 1, true, 1 },
	{ "decode_u16", 2, false, 1 },
	{ "decode_s16", 2, true, 1 },
	{ "decode_u32", 4, false, 1 },
	{ "decode_s32", 4, true, 1 },
	{ "decode_u64", 8, false, 1 },
	{ "decode_s64", 8, true, 1 },
	{ "decode_half", 0, false, 1 },
	{ "decode_float", 0, false, 1 },
	{ "decode_double", 0, false, 1 },
	{ "has_encoded_var", 0, false, 2 },
	{ "decode_var", 0, false, 2 },
	{ "decode_var_size", 0, false, 2 },
	{ "get_string_from_ascii", 0, false, 0 },
	{ "get_string_from_utf8", 0, false, 0 },
	{ "get_string_from_utf16", 0, false, 0 },
	{ "get_string_from_utf32", 0, false, 0 },
	{ "get_string_from_wchar", 0, false, 0 },
	{ "hex_encode", 0, false, 0 },
	{ "to_int32_array", 0, false, 0 },
	{ "to_int64_array", 0, false, 0 },
	{ "to_float32_array", 0, false, 0 },
	{ "to_float64_array", 0, false, 0 },
	{ "to_vector2_array", 0, false, 0 },
	{ "to_vector3_array", 0, false, 0 },
	{ "to_vector4_array", 0, false, 0 },
	{ "to_color_array", 0, false, 0 },
	{ "bswap16", 0, false, 3 },
	{ "bswap32", 0, false, 3 },
	{ "bswap64", 0, false, 3 },
};

constexpr int METHOD_COUNT = int(sizeof(methods) / sizeof(methods[0]));

int64_t read_i64(const uint8_t *p_data) {
	uint64_t v = 0;
	for (int i = 0; i < 8; i++) {
		v |= uint64_t(p_data[i]) << (8 * i);
	}
	return int64_t(v);
}

// The number at p_offset as the method reads it; the caller checked the range.
int64_t expected_number(const PackedByteArray &p_bytes, int64_t p_offset, const Method &p_method) {
	uint64_t v = 0;
	for (int i = 0; i < p_method.width; i++) {
		v |= uint64_t(p_bytes[p_offset + i]) << (8 * i);
	}
	if (p_method.is_signed && p_method.width < 8) {
		const int shift = 64 - 8 * p_method.width;
		return int64_t(v << shift) >> shift;
	}
	return int64_t(v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static bool ready = (set_print_error_enabled(false), StringName::setup(), fuzz_register_value_types(), true); // The reports would flood the output.
	(void)ready;
	if (p_size < 12 || p_size > (1 << 20)) {
		return 0;
	}
	const Method &method = methods[p_data[0] % METHOD_COUNT];
	const uint8_t offset_mode = p_data[1];
	const int64_t raw_offset = read_i64(p_data + 2);
	const int8_t count_byte = int8_t(p_data[10]);
	const bool allow_objects = p_data[11] & 1;

	PackedByteArray bytes;
	bytes.resize(int64_t(p_size - 12));
	if (p_size > 12) {
		memcpy(bytes.ptrw(), p_data + 12, p_size - 12);
	}
	const PackedByteArray original = bytes;
	const int64_t size = bytes.size();

	// Offsets near the edges find the off-by-one faults; a raw one the overflows.
	const int64_t offset = (offset_mode & 0x80) ? raw_offset : int64_t(offset_mode & 0x7f) % (size + 12) - 4;

	Variant args[2];
	int argc = 0;
	switch (method.args) {
		case 1:
			args[0] = offset;
			argc = 1;
			break;
		case 2:
			args[0] = offset;
			args[1] = allow_objects;
			argc = 2;
			break;
		case 3:
			args[0] = offset;
			args[1] = int64_t(count_byte);
			argc = 2;
			break;
		default:
			break;
	}
	const Variant *argptrs[2] = { &args[0], &args[1] };

	Variant base = bytes;
	Variant result;
	Callable::CallError ce;
	base.callp(method.name, argptrs, argc, result, ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		abort();
	}

	// The validated form computes the same.
	Variant::ValidatedBuiltInMethod validated = Variant::get_validated_builtin_method(Variant::PACKED_BYTE_ARRAY, method.name);
	if (!validated) {
		abort();
	}
	Variant validated_base = original;
	Variant validated_result;
	if (Variant::has_builtin_method_return_value(Variant::PACKED_BYTE_ARRAY, method.name)) {
		Callable::CallError ignored;
		Variant::construct(Variant::get_builtin_method_return_type(Variant::PACKED_BYTE_ARRAY, method.name), validated_result, nullptr, 0, ignored);
	}
	validated(&validated_base, argptrs, argc, &validated_result);
	if (validated_base != base) {
		abort();
	}
	if (result.get_type() != validated_result.get_type()) {
		abort();
	}
	if (std::strcmp(method.name, "decode_var") == 0) {
		// Decoded objects are new instances each time and floats may be NaN: the type must do.
	} else if (result.get_type() == Variant::FLOAT) {
		// NaN never equals itself: compare the bits.
		const double a = result;
		const double b = validated_result;
		if (memcmp(&a, &b, sizeof(a)) != 0) {
			abort();
		}
	} else if (result.get_type() > Variant::PACKED_BYTE_ARRAY) {
		// Reinterpreted arrays may hold NaN too: compare their bytes.
		if (result.call("to_byte_array") != validated_result.call("to_byte_array")) {
			abort();
		}
	} else if (result != validated_result) {
		abort();
	}

	if (method.width > 0) {
		const bool inside = offset >= 0 && offset <= size - method.width;
		const int64_t got = result;
		if (inside ? got != expected_number(original, offset, method) : got != 0) {
			abort();
		}
	}

	if (std::strcmp(method.name, "has_encoded_var") == 0) {
		// The three encoded-value queries agree.
		Variant size_result = base.call("decode_var_size", offset, allow_objects);
		const int64_t used = size_result;
		if (bool(result) != (used > 0)) {
			abort();
		}
		// Only a packed byte array's padding may lie beyond the end.
		if (used > 0 && (offset < 0 || used > size - offset + 3)) {
			abort();
		}
	}

	// Only the byte swappers change the array, and never its size.
	if (method.args == 3) {
		if (PackedByteArray(base).size() != size) {
			abort();
		}
	} else if (PackedByteArray(base) != original) {
		abort();
	}
	return 0;
}
