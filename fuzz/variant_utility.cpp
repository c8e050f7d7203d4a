// Calls the global utility functions with arbitrary arguments. The first byte picks the
// function, the second the number of arguments (0 to 9, so wrong counts are tried too);
// each argument is a type byte and its payload. Every function is called by name and
// through its validated form, and the fixed math functions through their pointer form
// with raw values. Checks what the functions promise: no crash, hang, over-read or
// undefined arithmetic for any argument, and that a call by name either succeeds or
// names a known failure.

#include "core/object/object.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/variant/variant_utility.h"
#include "fuzz/fuzz_setup.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Reader {
	const uint8_t *data;
	size_t size;
	size_t pos = 0;

	uint8_t byte() { return pos < size ? data[pos++] : 0; }
	template <typename T>
	T raw() {
		T value{};
		uint8_t bytes[sizeof(T)] = {};
		for (size_t i = 0; i < sizeof(T); i++) {
			bytes[i] = byte();
		}
		memcpy(&value, bytes, sizeof(T));
		return value;
	}
	float f32() { return raw<float>(); }
};

Variant read_argument(Reader &r) {
	switch (r.byte() % 16) {
		case 0:
			return Variant();
		case 1:
			return (r.byte() & 1) != 0;
		case 2:
			return r.raw<int64_t>();
		case 3:
			return r.raw<double>();
		case 4: {
			// Short texts, including the digits and signs the numeric parsers read.
			static const char alphabet[] = "0123456789.-+eE xinfa[](){},\"";
			String s;
			const int len = r.byte() % 12;
			for (int i = 0; i < len; i++) {
				s += String::chr(alphabet[r.byte() % (sizeof(alphabet) - 1)]);
			}
			return s;
		}
		case 5:
			return Vector2(r.f32(), r.f32());
		case 6:
			return Vector2i(r.raw<int32_t>(), r.raw<int32_t>());
		case 7:
			return Vector3(r.f32(), r.f32(), r.f32());
		case 8:
			return Vector3i(r.raw<int32_t>(), r.raw<int32_t>(), r.raw<int32_t>());
		case 9:
			return Vector4(r.f32(), r.f32(), r.f32(), r.f32());
		case 10:
			return Vector4i(r.raw<int32_t>(), r.raw<int32_t>(), r.raw<int32_t>(), r.raw<int32_t>());
		case 11:
			return Color(r.f32(), r.f32(), r.f32(), r.f32());
		case 12:
			return Quaternion(r.f32(), r.f32(), r.f32(), r.f32());
		case 13: {
			PackedByteArray bytes;
			const int len = r.byte() % 24;
			for (int i = 0; i < len; i++) {
				bytes.push_back(r.byte());
			}
			return bytes;
		}
		case 14: {
			Array arr;
			arr.push_back(r.raw<int64_t>());
			arr.push_back(r.raw<double>());
			return arr;
		}
		default:
			return Transform2D(r.f32(), Vector2(r.f32(), r.f32()));
	}
}

// Functions that write to the output or build objects by class name stay out: the
// first would flood the fuzzer's output, the second needs the class registry.
bool skipped(const StringName &p_name) {
	static const char *names[] = { "print", "print_rich", "printerr", "printt", "prints", "printraw", "print_verbose", "push_error", "push_warning", "bytes_to_var_with_objects", "randomize" };
	for (const char *name : names) {
		if (p_name == StringName(name)) {
			return true;
		}
	}
	return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static bool ready = (set_print_error_enabled(false), StringName::setup(), fuzz_register_value_types(), true);
	(void)ready;
	if (p_size < 2 || p_size > 4096) {
		return 0;
	}
	Reader r{ p_data, p_size };
	const Vector<StringName> &names = Variant::get_utility_function_names();
	if (names.is_empty()) {
		abort();
	}
	const StringName name = names[r.byte() % names.size()];
	if (skipped(name)) {
		return 0;
	}

	const int argcount = r.byte() % 10;
	std::vector<Variant> args;
	for (int i = 0; i < argcount; i++) {
		args.push_back(read_argument(r));
	}
	std::vector<const Variant *> argptrs;
	for (const Variant &a : args) {
		argptrs.push_back(&a);
	}
	const Variant **argv = argptrs.empty() ? nullptr : argptrs.data();

	Variant ret;
	Callable::CallError ce;
	Variant::call_utility_function(name, &ret, argv, argcount, ce);
	if (ce.error > Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS) {
		abort(); // Utility functions have no instance and no const state.
	}

	// The validated form trusts the count: give it exactly the declared one for fixed functions.
	const bool vararg = Variant::is_utility_function_vararg(name);
	const int declared = Variant::get_utility_function_argument_count(name);
	if (vararg || declared == argcount) {
		Variant validated_ret;
		Variant::get_validated_utility_function(name)(&validated_ret, argv, argcount);
	}

	// The pointer form of functions whose arguments and result are all int, float or bool.
	if (!vararg && declared == argcount) {
		bool plain = true;
		int64_t ints[9] = {};
		double floats[9] = {};
		const void *ptrs[9] = {};
		for (int i = 0; i < argcount && plain; i++) {
			const Variant::Type t = Variant::get_utility_function_argument_type(name, i);
			if (t == Variant::INT) {
				ints[i] = args[i];
				ptrs[i] = &ints[i];
			} else if (t == Variant::FLOAT) {
				floats[i] = args[i];
				ptrs[i] = &floats[i];
			} else {
				plain = false;
			}
		}
		const Variant::Type rt = Variant::get_utility_function_return_type(name);
		if (plain && (rt == Variant::INT || rt == Variant::FLOAT || rt == Variant::BOOL)) {
			alignas(8) uint8_t result[8] = {};
			Variant::get_ptr_utility_function(name)(result, ptrs, argcount);
		}
	}
	return 0;
}
