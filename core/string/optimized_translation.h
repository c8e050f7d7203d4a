#pragma once

// The shipping form of a translation: a hash table, a bucket table and a block of
// (possibly Smaz-compressed) translated texts. Source texts are not stored, only their
// hashes; a lookup hashes the source text's UTF-8 bytes twice and decodes one text.

#include "core/string/translation.h"
#include "core/templates/vector.h"

class OptimizedTranslation : public Translation {
	ZVCLASS(OptimizedTranslation, Translation);

	// Slot: -1 when empty, else the bucket's index in bucket_table.
	Vector<int32_t> hash_table;
	// Bucket: entry count, seed (0 = default), then {key, offset, compressed size, uncompressed size} per entry.
	Vector<int32_t> bucket_table;
	Vector<uint8_t> strings;

	// The text of the entry at p_entry of bucket_table; false when the entry points outside the arrays.
	bool _decode_entry(int64_t p_entry, String &r_text) const;

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	static void _bind_methods();

public:
	// FNV-1 over the bytes with the FNV prime; a seed of 0 starts from the prime itself.
	static uint32_t hash(uint32_t p_seed, const uint8_t *p_bytes, int64_t p_length);
	// Expands Smaz-compressed bytes into p_out; returns the bytes written, or p_out_size + 1
	// when the output did not fit (what did not fit is dropped).
	static int smaz_decompress(const uint8_t *p_in, int p_in_size, uint8_t *p_out, int p_out_size);

	StringName get_message(const StringName &p_src_text, const StringName &p_context = StringName()) const override;
	StringName get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context = StringName()) const override;
	Vector<String> get_translated_message_list() const override;

	// Building tables is a tooling task: the run-time accepts the call and keeps its arrays.
	void generate(const Ref<Translation> &p_from);

	OptimizedTranslation() {}
};
