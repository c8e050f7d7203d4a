// Treats the input as the three stored arrays of an optimized translation (hash table,
// bucket table, string bytes) and looks messages up: malformed tables must answer
// empty texts without reading outside the arrays or allocating without bound.

#include "core/string/optimized_translation.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "fuzz/fuzz_setup.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static bool ready = (set_print_error_enabled(false), StringName::setup(), fuzz_register_value_types(), true);
	(void)ready;
	if (p_size < 2 || p_size > (1 << 16)) {
		return 0;
	}
	// Byte 0: hash table length; byte 1: bucket table length (both in 32-bit elements).
	const size_t ht_len = p_data[0] % 16;
	const size_t bt_len = p_data[1];
	size_t pos = 2;

	auto take_ints = [&](size_t p_count, Vector<int32_t> &r_out) {
		for (size_t i = 0; i < p_count && pos + 4 <= p_size; i++) {
			int32_t v;
			memcpy(&v, p_data + pos, 4);
			r_out.push_back(v);
			pos += 4;
		}
	};
	Vector<int32_t> hash_table;
	Vector<int32_t> bucket_table;
	take_ints(ht_len, hash_table);
	take_ints(bt_len, bucket_table);
	Vector<uint8_t> strings;
	for (; pos < p_size; pos++) {
		strings.push_back(p_data[pos]);
	}

	Ref<OptimizedTranslation> tr;
	tr.instantiate();
	tr->set("hash_table", hash_table);
	tr->set("bucket_table", bucket_table);
	tr->set("strings", strings);

	static const char *const keys[] = { "", "a", "Hello", "\xC3\xA9t\xC3\xA9", "%d files" };
	for (const char *k : keys) {
		tr->get_message(StringName(String::utf8(k)));
	}
	tr->get_translated_message_list();

	uint8_t out[64];
	OptimizedTranslation::smaz_decompress(strings.ptr(), (int)strings.size(), out, sizeof(out));
	return 0;
}
