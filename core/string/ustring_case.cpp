// Case mapping and the conversions between naming styles (display names,
// camel, Pascal, snake and kebab case).

#include "core/string/ustring.h"

#include "core/string/char_utils.h"

// Maps every code point; text that the mapping leaves alone is returned as is, sharing its storage.
template <char32_t (*MAP)(char32_t)>
static String _map_case(const String &p_text) {
	const int len = p_text.length();
	const char32_t *src = p_text.get_data();
	int first = 0;
	while (first < len && MAP(src[first]) == src[first]) {
		first++;
	}
	if (first == len) {
		return p_text;
	}

	String mapped;
	if (mapped.resize((int64_t)len + 1) != OK) {
		return p_text;
	}
	char32_t *dst = mapped.ptrw();
	memcpy(dst, src, first * sizeof(char32_t));
	for (int i = first; i < len; i++) {
		dst[i] = MAP(src[i]);
	}
	dst[len] = 0;
	return mapped;
}

String String::to_upper() const {
	return _map_case<_find_upper>(*this);
}

String String::to_lower() const {
	return _map_case<_find_lower>(*this);
}

bool String::has_no_upper_case() const {
	const char32_t *s = get_data();
	const int len = length();
	for (int i = 0; i < len; i++) {
		if (is_unicode_upper_case(s[i])) {
			return false;
		}
	}
	return true;
}

// "_", "-" and the two Unicode hyphens separate words like spaces do.
static _FORCE_INLINE_ bool _is_word_separator(char32_t p_char) {
	return p_char == '_' || p_char == '-' || p_char == 0x2010 || p_char == 0x2011;
}

String String::split_compound_words() const {
	if (is_empty()) {
		return *this;
	}

	const char32_t *s = get_data();
	const int len = length();
	String new_string;
	int start_index = 0;

	for (int i = 1; i < len; i++) {
		const bool is_prev_upper = is_unicode_upper_case(s[i - 1]);
		const bool is_prev_lower = is_unicode_lower_case(s[i - 1]);
		const bool is_prev_digit = is_digit(s[i - 1]);

		const bool is_curr_upper = is_unicode_upper_case(s[i]);
		const bool is_curr_lower = is_unicode_lower_case(s[i]);
		const bool is_curr_digit = is_digit(s[i]);

		const bool is_next_lower = i + 1 < len && is_unicode_lower_case(s[i + 1]);

		const bool cond_a = is_prev_lower && is_curr_upper; // aA
		const bool cond_b = (is_prev_upper || is_prev_digit) && is_curr_upper && is_next_lower; // AAa, 2Aa
		const bool cond_c = is_prev_digit && is_curr_lower && is_next_lower; // 2aa
		const bool cond_d = (is_prev_upper || is_prev_lower) && is_curr_digit; // A2, a2

		if (cond_a || cond_b || cond_c || cond_d) {
			new_string += substr(start_index, i - start_index) + " ";
			start_index = i;
		}
	}
	new_string += substr(start_index, len - start_index);

	const int new_len = new_string.length();
	char32_t *w = new_string.ptrw();
	for (int i = 0; i < new_len; i++) {
		if (is_whitespace(w[i]) || _is_word_separator(w[i])) {
			w[i] = ' ';
		}
	}
	return new_string.to_lower();
}

// The words of split_compound_words, each with its first character mapped to upper case
// (except the first word when p_first_upper is false), joined with p_separator.
static String _join_words(const String &p_text, bool p_first_upper, const char *p_separator) {
	const Vector<String> words = p_text.split_compound_words().strip_edges().split(" ", false);
	String result;
	for (int i = 0; i < words.size(); i++) {
		String word = words[i];
		if (i > 0 || p_first_upper) {
			word[0] = _find_upper(word[0]);
		}
		if (i > 0) {
			result += p_separator;
		}
		result += word;
	}
	return result;
}

String String::capitalize() const {
	return _join_words(*this, true, " ");
}

String String::to_pascal_case() const {
	return _join_words(*this, true, "");
}

String String::to_camel_case() const {
	return _join_words(*this, false, "");
}

String String::to_snake_case() const {
	return split_compound_words().replace(" ", "_");
}

String String::to_kebab_case() const {
	return split_compound_words().replace(" ", "-");
}
