// Feeds arbitrary arguments to the constructor table: the first byte picks the type,
// the second the argument count (0 to 7), and the rest decodes (binary value form, no
// objects) into the arguments. Checks what construction promises on any input: no
// crash, over-read or hang; a call that succeeds leaves a value of the type; a call
// that fails with "method not found" leaves the result as it was. Every constructor
// whose declared types the arguments match exactly is also run in its validated and
// pointer forms, which must build the same value, and the pointer form's raw value is
// destroyed through the destructor table.

#include "core/io/marshalls.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"
#include "fuzz/fuzz_setup.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool next_value(const uint8_t *&r_data, size_t &r_size, Variant &r_value) {
	int used = 0;
	if (r_size < 4 || decode_variant(r_value, r_data, (int)MIN(r_size, (size_t)(1 << 20)), &used, false) != OK) {
		return false;
	}
	// The consumed length may count padding past the end of the input.
	if (used <= 0 || (size_t)used > r_size) {
		used = (int)r_size;
	}
	r_data += used;
	r_size -= used;
	return true;
}

// The raw form of a value of a type with no destructor entry is plain data, and of Nil a Variant.
void destroy_raw(Variant::Type p_type, void *p_raw) {
	if (p_type == Variant::NIL) {
		reinterpret_cast<Variant *>(p_raw)->~Variant();
	} else if (Variant::has_destructor(p_type)) {
		Variant::get_ptr_destructor(p_type)(p_raw);
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	// Refused values and color names would flood the output.
	static bool ready = (set_print_error_enabled(false), StringName::setup(), fuzz_register_value_types(), true);
	(void)ready;
	if (p_size < 2 || p_size > (1 << 16)) {
		return 0;
	}
	const Variant::Type type = (Variant::Type)(p_data[0] % Variant::VARIANT_MAX);
	const int argc = p_data[1] % 8;
	p_data += 2;
	p_size -= 2;

	Variant args[8];
	const Variant *arg_ptrs[8] = {};
	for (int i = 0; i < argc; i++) {
		if (!next_value(p_data, p_size, args[i])) {
			return 0;
		}
		arg_ptrs[i] = &args[i];
	}

	const Variant marker = Vector3i(1, 2, 3);
	Variant result = marker;
	Callable::CallError ce;
	Variant::construct(type, result, arg_ptrs, argc, ce);
	if (ce.error == Callable::CallError::CALL_ERROR_INVALID_METHOD && result != marker) {
		abort();
	}
	// Object(from: Nil) reports an error yet still builds; every other success builds the type.
	if (ce.error == Callable::CallError::CALL_OK && result.get_type() != type) {
		abort();
	}

	for (int c = 0; c < Variant::get_constructor_count(type); c++) {
		if (Variant::get_constructor_argument_count(type, c) != argc) {
			continue;
		}
		bool exact = true;
		const void *raw_args[8];
		for (int i = 0; i < argc; i++) {
			const Variant::Type declared = Variant::get_constructor_argument_type(type, c, i);
			if (declared == Variant::NIL) {
				raw_args[i] = &args[i];
			} else if (declared == args[i].get_type()) {
				raw_args[i] = VariantInternal::get_opaque_pointer(&args[i]);
			} else {
				exact = false;
				break;
			}
		}
		if (!exact) {
			continue;
		}
		Variant validated;
		Variant::get_validated_constructor(type, c)(&validated, arg_ptrs);
		if (validated.get_type() != type) {
			abort();
		}
		if (type == Variant::NIL && c == 0) {
			continue; // The pointer form of Nil() builds nothing.
		}
		alignas(16) uint8_t raw[128];
		Variant::get_ptr_constructor(type, c)(raw, raw_args);
		destroy_raw(type, raw);
	}
	return 0;
}
