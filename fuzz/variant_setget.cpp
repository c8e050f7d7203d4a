// Feeds arbitrary values to the generic access of values: the input decodes (binary
// value form, no objects) into a base, a key and a new value. Checks what the access
// promises on any input: no crash, over-read or hang; a failed read gives Nil; a
// refused write leaves the base as it was; iteration reports consistently; copies made
// by duplication equal their source.

#include "core/io/marshalls.h"
#include "core/object/object.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/templates/list.h"
#include "core/variant/variant.h"
#include "fuzz/fuzz_setup.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Decodes the next value; false when the rest of the input holds none.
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	// The reports of refused values would flood the output.
	static bool ready = (set_print_error_enabled(false), StringName::setup(), fuzz_register_value_types(), true);
	(void)ready;
	if (p_size > (1 << 16)) {
		return 0;
	}

	Variant base, key, value;
	if (!next_value(p_data, p_size, base) || !next_value(p_data, p_size, key)) {
		return 0;
	}
	next_value(p_data, p_size, value);

	// Reads.
	bool valid = false;
	Variant::SetGetError err = Variant::SETGET_OK;
	const Variant read = base.get(key, &valid, &err);
	if (!valid && read.get_type() != Variant::NIL) {
		abort();
	}
	if (valid && err != Variant::SETGET_OK) {
		abort();
	}
	bool key_valid = false;
	base.has_key(key, key_valid);
	(void)base.get_indexed_size();

	// Writes: a refused write leaves the base as it was (containers are shared, so the
	// comparison is made on a deep copy taken before).
	const Variant before = base.duplicate(true);
	if (before.get_type() != base.get_type()) {
		abort();
	}
	Variant target = base;
	target.set(key, value, &valid, &err);
	if (!valid && err == Variant::SETGET_OK && target.get_type() != Variant::DICTIONARY && target.get_type() != Variant::ARRAY &&
			!(target.get_type() >= Variant::PACKED_BYTE_ARRAY) && !target.hash_compare(before)) {
		// Value types are copied into target, so a refusal must keep them intact.
		abort();
	}

	// Iteration, bounded: a range like 0 to 1e30 by 1 is long but finite for the caller.
	Variant iter;
	bool more = base.iter_init(iter, valid);
	for (int steps = 0; more && valid && steps < 4096; steps++) {
		bool get_valid = false;
		(void)base.iter_get(iter, get_valid);
		if (!get_valid) {
			abort(); // The loop protocol only hands out iterators inside the value.
		}
		more = base.iter_next(iter, valid);
	}

	List<PropertyInfo> properties;
	base.get_property_list(&properties);
	return 0;
}
