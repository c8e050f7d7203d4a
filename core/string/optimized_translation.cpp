#include "core/string/optimized_translation.h"

#include "core/object/class_db.h"

/* Smaz */

// The fixed Smaz codebook: byte c (below 254) of a compressed text stands for entry c.
static const char *const smaz_codebook[254] = {
	" ", "the", "e", "t", "a", "of", "o", "and", "i", "n", "s", "e ", "r", " th",
	" t", "in", "he", "th", "h", "he ", "to", "\r\n", "l", "s ", "d", " a", "an",
	"er", "c", " o", "d ", "on", " of", "re", "of ", "t ", ", ", "is", "u", "at",
	"   ", "n ", "or", "which", "f", "m", "as", "it", "that", "\n", "was", "en",
	"  ", " w", "es", " an", " i", "\r", "f ", "g", "p", "nd", " s", "nd ", "ed ",
	"w", "ed", "http://", "for", "te", "ing", "y ", "The", " c", "ti", "r ", "his",
	"st", " in", "ar", "nt", ",", " to", "y", "ng", " h", "with", "le", "al", "to ",
	"b", "ou", "be", "were", " b", "se", "o ", "ent", "ha", "ng ", "their", "\"",
	"hi", "from", " f", "in ", "de", "ion", "me", "v", ".", "ve", "all", "re ",
	"ri", "ro", "is ", "co", "f t", "are", "ea", ". ", "her", " m", "er ", " p",
	"es ", "by", "they", "di", "ra", "ic", "not", "s, ", "d t", "at ", "ce", "la",
	"h ", "ne", "as ", "tio", "on ", "n t", "io", "we", " a ", "om", ", a", "s o",
	"ur", "li", "ll", "ch", "had", "this", "e t", "g ", "e\r\n", " wh", "ere",
	" co", "e o", "a ", "us", " d", "ss", "\n\r\n", "\r\n\r", "=\"", " be", " e",
	"s a", "ma", "one", "t t", "or ", "but", "el", "so", "l ", "e s", "s,", "no",
	"ter", " wa", "iv", "ho", "e a", " r", "hat", "s t", "ns", "ch ", "wh", "tr",
	"ut", "/", "have", "ly ", "ta", " ha", " on", "tha", "-", " l", "ati", "en ",
	"pe", " re", "there", "ass", "si", " fo", "wa", "ec", "our", "who", "its", "z",
	"fo", "rs", ">", "ot", "un", "<", "im", "th ", "nc", "ate", "><", "ver", "ad",
	" we", "ly", "ee", " n", "id", " cl", "ac", "il", "</", "rt", " wi", "div",
	"e, ", " it", "whi", " ma", "ge", "x", "e c", "men", ".com"
};

int OptimizedTranslation::smaz_decompress(const uint8_t *p_in, int p_in_size, uint8_t *p_out, int p_out_size) {
	int written = 0;
	bool overflow = false;
	auto emit = [&](const uint8_t *p_bytes, int p_count) {
		for (int i = 0; i < p_count; i++) {
			if (written < p_out_size) {
				p_out[written++] = p_bytes[i];
			} else {
				overflow = true;
			}
		}
	};

	int pos = 0;
	while (pos < p_in_size) {
		const uint8_t c = p_in[pos];
		if (c == 254) {
			// One verbatim byte; a truncated pair ends the input.
			if (pos + 1 >= p_in_size) {
				break;
			}
			emit(p_in + pos + 1, 1);
			pos += 2;
		} else if (c == 255) {
			// A run of length byte + 1 verbatim bytes; only what the input holds is used.
			if (pos + 1 >= p_in_size) {
				break;
			}
			int len = (int)p_in[pos + 1] + 1;
			if (len > p_in_size - pos - 2) {
				len = p_in_size - pos - 2;
			}
			emit(p_in + pos + 2, len);
			pos += 2 + len;
		} else {
			const char *entry = smaz_codebook[c];
			int len = 0;
			while (entry[len] != 0) {
				len++;
			}
			emit((const uint8_t *)entry, len);
			pos++;
		}
	}
	return overflow ? p_out_size + 1 : written;
}

/* Lookup */

uint32_t OptimizedTranslation::hash(uint32_t p_seed, const uint8_t *p_bytes, int64_t p_length) {
	uint32_t h = p_seed == 0 ? 0x01000193 : p_seed;
	for (int64_t i = 0; i < p_length; i++) {
		h = (h * 0x01000193) ^ (uint32_t)p_bytes[i];
	}
	return h;
}

bool OptimizedTranslation::_decode_entry(int64_t p_entry, String &r_text) const {
	if (p_entry < 0 || p_entry + 4 > bucket_table.size()) {
		return false;
	}
	const int32_t *b = bucket_table.ptr() + p_entry;
	const int64_t offset = b[1];
	const int64_t comp_size = b[2];
	const int64_t uncomp_size = b[3];
	if (offset < 0 || comp_size < 0 || uncomp_size < 0 || offset + comp_size > strings.size()) {
		return false;
	}
	const uint8_t *src = strings.ptr() + offset;

	if (comp_size == uncomp_size) {
		r_text = String::utf8((const char *)src, (int)comp_size);
		return true;
	}

	// No codebook entry is longer than 7 bytes and a verbatim run is never longer than its
	// input, so a larger size comes from a malformed table: refuse it rather than allocate it.
	if (uncomp_size > comp_size * 7) {
		return false;
	}
	Vector<uint8_t> buffer;
	buffer.resize(uncomp_size + 1);
	uint8_t *w = buffer.ptrw();
	memset(w, 0, uncomp_size + 1);
	smaz_decompress(src, (int)comp_size, w, (int)uncomp_size);
	r_text = String::utf8((const char *)w, (int)uncomp_size);
	return true;
}

StringName OptimizedTranslation::get_message(const StringName &p_src_text, const StringName &p_context) const {
	(void)p_context; // Contexts are not part of the tables.
	const int htsize = hash_table.size();
	if (htsize == 0) {
		return StringName();
	}

	const CharString str = String(p_src_text).utf8();
	const uint8_t *bytes = (const uint8_t *)str.get_data();
	const int64_t len = str.length();

	const uint32_t h = hash(0, bytes, len);
	const int32_t idx = hash_table[h % (uint32_t)htsize];
	if (idx < 0) {
		return StringName();
	}
	if ((int64_t)idx + 2 > bucket_table.size()) {
		return StringName(); // Malformed: the slot points past the buckets.
	}

	const int32_t *bucket = bucket_table.ptr() + idx;
	const int64_t count = bucket[0];
	const uint32_t h2 = hash((uint32_t)bucket[1], bytes, len);
	if (count < 0 || (int64_t)idx + 2 + count * 4 > bucket_table.size()) {
		return StringName();
	}

	for (int64_t i = 0; i < count; i++) {
		const int64_t entry = (int64_t)idx + 2 + i * 4;
		if ((uint32_t)bucket_table[entry] != h2) {
			continue;
		}
		String text;
		if (!_decode_entry(entry, text)) {
			return StringName();
		}
		return StringName(text);
	}
	return StringName();
}

StringName OptimizedTranslation::get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context) const {
	(void)p_plural_text;
	(void)p_n;
	return get_message(p_src_text, p_context);
}

Vector<String> OptimizedTranslation::get_translated_message_list() const {
	Vector<String> msgs;
	for (int i = 0; i < hash_table.size(); i++) {
		const int32_t idx = hash_table[i];
		if (idx < 0 || (int64_t)idx + 2 > bucket_table.size()) {
			continue;
		}
		const int64_t count = bucket_table[idx];
		if (count < 0 || (int64_t)idx + 2 + count * 4 > bucket_table.size()) {
			continue;
		}
		for (int64_t j = 0; j < count; j++) {
			String text;
			if (_decode_entry((int64_t)idx + 2 + j * 4, text)) {
				msgs.push_back(text);
			}
		}
	}
	return msgs;
}

void OptimizedTranslation::generate(const Ref<Translation> &p_from) {
	(void)p_from;
}

/* Properties */

bool OptimizedTranslation::_set(const StringName &p_name, const Variant &p_value) {
	const String name = p_name;
	if (name == "hash_table") {
		hash_table = p_value;
	} else if (name == "bucket_table") {
		bucket_table = p_value;
	} else if (name == "strings") {
		strings = p_value;
	} else if (name == "load_from") {
		generate(Ref<Translation>(p_value));
	} else {
		return false;
	}
	return true;
}

bool OptimizedTranslation::_get(const StringName &p_name, Variant &r_ret) const {
	const String name = p_name;
	if (name == "hash_table") {
		r_ret = hash_table;
	} else if (name == "bucket_table") {
		r_ret = bucket_table;
	} else if (name == "strings") {
		r_ret = strings;
	} else {
		return false;
	}
	return true;
}

void OptimizedTranslation::_get_property_list(List<PropertyInfo> *p_list) const {
	p_list->push_back(PropertyInfo(Variant::PACKED_INT32_ARRAY, "hash_table"));
	p_list->push_back(PropertyInfo(Variant::PACKED_INT32_ARRAY, "bucket_table"));
	p_list->push_back(PropertyInfo(Variant::PACKED_BYTE_ARRAY, "strings"));
	p_list->push_back(PropertyInfo(Variant::OBJECT, "load_from", PROPERTY_HINT_RESOURCE_TYPE, "Translation", PROPERTY_USAGE_EDITOR));
}

void OptimizedTranslation::_bind_methods() {
	ClassDB::bind_method(D_METHOD("generate", "from"), &OptimizedTranslation::generate);
}
