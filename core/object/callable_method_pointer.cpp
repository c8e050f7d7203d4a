#include "core/object/callable_method_pointer.h"

#include "core/templates/hashfuncs.h"

#include <cstring>

bool CallableCustomMethodPointerBase::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomMethodPointerBase *a = static_cast<const CallableCustomMethodPointerBase *>(p_a);
	const CallableCustomMethodPointerBase *b = static_cast<const CallableCustomMethodPointerBase *>(p_b);

	if (a->comparison_word_count != b->comparison_word_count) {
		return false;
	}
	return memcmp(a->comparison_words, b->comparison_words, a->comparison_word_count * 4) == 0;
}

bool CallableCustomMethodPointerBase::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomMethodPointerBase *a = static_cast<const CallableCustomMethodPointerBase *>(p_a);
	const CallableCustomMethodPointerBase *b = static_cast<const CallableCustomMethodPointerBase *>(p_b);

	// Fewer words first: every plain-function callable orders before every method callable.
	if (a->comparison_word_count != b->comparison_word_count) {
		return a->comparison_word_count < b->comparison_word_count;
	}
	return memcmp(a->comparison_words, b->comparison_words, a->comparison_word_count * 4) < 0;
}

void CallableCustomMethodPointerBase::_setup(uint32_t *p_base_ptr, uint32_t p_byte_size) {
	comparison_words = p_base_ptr;
	comparison_word_count = p_byte_size / 4;

	// MurmurHash3 block steps only: no length term and no finaliser.
	for (uint32_t i = 0; i < comparison_word_count; i++) {
		hash_value = hash_murmur3_add32(comparison_words[i], i == 0 ? MURMUR3_DEFAULT_SEED : hash_value);
	}
}

uint32_t CallableCustomMethodPointerBase::hash() const {
	return hash_value;
}

String CallableCustomMethodPointerBase::get_as_text() const {
	return String();
}

CallableCustom::CompareEqualFunc CallableCustomMethodPointerBase::equal_function() const {
	return compare_equal;
}

CallableCustom::CompareLessFunc CallableCustomMethodPointerBase::less_function() const {
	return compare_less;
}

StringName CallableCustomMethodPointerBase::get_method() const {
	return StringName();
}
