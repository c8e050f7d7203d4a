#include "core/string/translation_domain.h"

#include "core/object/class_db.h"
#include "core/string/locale_utils.h"
#include "core/string/translation.h"
#include "core/string/translation_server.h"

#include <cmath>

/* Locales from the server */

String TranslationDomain::_current_locale() {
	const TranslationServer *ts = TranslationServer::get_singleton();
	return ts ? ts->get_locale() : String("en");
}

String TranslationDomain::_fallback_locale() {
	const TranslationServer *ts = TranslationServer::get_singleton();
	return ts ? ts->get_fallback_locale() : String();
}

int TranslationDomain::_compare_locales(const String &p_locale_a, const String &p_locale_b) {
	TranslationServer *ts = TranslationServer::get_singleton();
	if (ts) {
		return ts->compare_locales(p_locale_a, p_locale_b);
	}
	return LocaleUtils::score_locales(p_locale_a, p_locale_b);
}

/* Choosing translations */

HashSet<Ref<Translation>, RefPtrHasher<Translation>> TranslationDomain::get_potential_translations(const String &p_locale) const {
	HashSet<Ref<Translation>, RefPtrHasher<Translation>> res;
	for (const Ref<Translation> &E : translations) {
		ERR_CONTINUE(E.is_null());
		if (_compare_locales(p_locale, E->get_locale()) > 0) {
			res.insert(E);
		}
	}
	return res;
}

Ref<Translation> TranslationDomain::get_translation_object(const String &p_locale) const {
	Ref<Translation> res;
	int best_score = 0;
	for (const Ref<Translation> &E : translations) {
		ERR_CONTINUE(E.is_null());
		const int score = _compare_locales(p_locale, E->get_locale());
		if (score > 0 && score >= best_score) {
			res = E;
			best_score = score;
			if (score == 10) {
				break;
			}
		}
	}
	return res;
}

Vector<String> TranslationDomain::get_loaded_locales() const {
	Vector<String> locales;
	for (const Ref<Translation> &E : translations) {
		ERR_CONTINUE(E.is_null());
		const String &l = E->get_locale();
		if (!locales.has(l)) {
			locales.push_back(l);
		}
	}
	return locales;
}

StringName TranslationDomain::get_message_from_translations(const String &p_locale, const StringName &p_message, const StringName &p_context) const {
	StringName res;
	int best_score = 0;
	for (const Ref<Translation> &E : translations) {
		ERR_CONTINUE(E.is_null());
		const int score = _compare_locales(p_locale, E->get_locale());
		if (score > 0 && score >= best_score) {
			const StringName r = E->get_message(p_message, p_context);
			if (r.is_empty()) {
				continue;
			}
			res = r;
			best_score = score;
			if (score == 10) {
				break; // An exact match that answers wins at once.
			}
		}
	}
	return res;
}

StringName TranslationDomain::get_message_from_translations(const String &p_locale, const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	StringName res;
	int best_score = 0;
	for (const Ref<Translation> &E : translations) {
		ERR_CONTINUE(E.is_null());
		const int score = _compare_locales(p_locale, E->get_locale());
		if (score > 0 && score >= best_score) {
			const StringName r = E->get_plural_message(p_message, p_message_plural, p_n, p_context);
			if (r.is_empty()) {
				continue;
			}
			res = r;
			best_score = score;
			if (score == 10) {
				break;
			}
		}
	}
	return res;
}

void TranslationDomain::add_translation(const Ref<Translation> &p_translation) {
	translations.insert(p_translation);
}

void TranslationDomain::remove_translation(const Ref<Translation> &p_translation) {
	translations.erase(p_translation);
}

void TranslationDomain::clear() {
	translations.clear();
}

/* Translating */

StringName TranslationDomain::translate(const StringName &p_message, const StringName &p_context) const {
	if (!enabled) {
		return p_message;
	}

	const String &locale = locale_override.is_empty() ? _current_locale() : locale_override;
	StringName res = get_message_from_translations(locale, p_message, p_context);

	const String fallback = _fallback_locale();
	if (res.is_empty() && fallback.length() >= 2) {
		res = get_message_from_translations(fallback, p_message, p_context);
	}

	if (res.is_empty()) {
		res = p_message;
	}
	if (pseudolocalization.enabled) {
		return pseudolocalize(res);
	}
	return res;
}

StringName TranslationDomain::translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	if (!enabled) {
		return p_n == 1 ? p_message : p_message_plural;
	}

	const String &locale = locale_override.is_empty() ? _current_locale() : locale_override;
	StringName res = get_message_from_translations(locale, p_message, p_message_plural, p_n, p_context);

	const String fallback = _fallback_locale();
	if (res.is_empty() && fallback.length() >= 2) {
		res = get_message_from_translations(fallback, p_message, p_message_plural, p_n, p_context);
	}

	if (res.is_empty()) {
		return p_n == 1 ? p_message : p_message_plural;
	}
	return res;
}

void TranslationDomain::set_locale_override(const String &p_locale) {
	if (p_locale.is_empty()) {
		locale_override = p_locale;
		return;
	}
	TranslationServer *ts = TranslationServer::get_singleton();
	locale_override = ts ? ts->standardize_locale(p_locale) : LocaleUtils::standardize_locale(p_locale);
}

/* Pseudolocalization */

static bool _placeholder_at(const String &p_message, int p_index) {
	if (p_index >= p_message.length() - 1 || p_message[p_index] != '%') {
		return false;
	}
	const char32_t c = p_message[p_index + 1];
	return c == 's' || c == 'c' || c == 'd' || c == 'o' || c == 'x' || c == 'X' || c == 'f';
}

bool TranslationDomain::_is_placeholder(const String &p_message, int p_index) const {
	return _placeholder_at(p_message, p_index);
}

// Rewrites a message one character at a time; when asked, placeholders ("%s", "%d", ...)
// pass through whole so the message still formats.
template <typename F>
static String _map_characters(const String &p_message, bool p_skip_placeholders, F p_map) {
	String res;
	for (int i = 0; i < p_message.length(); i++) {
		if (p_skip_placeholders && _placeholder_at(p_message, i)) {
			res += p_message[i];
			res += p_message[i + 1];
			i++;
			continue;
		}
		p_map(res, p_message[i]);
	}
	return res;
}

String TranslationDomain::_get_override_string(const String &p_message) const {
	return _map_characters(p_message, pseudolocalization.skip_placeholders_enabled, [](String &r_res, char32_t) { r_res += '*'; });
}

String TranslationDomain::_double_vowels(const String &p_message) const {
	return _map_characters(p_message, pseudolocalization.skip_placeholders_enabled, [](String &r_res, char32_t p_char) {
		r_res += p_char;
		if (p_char == 'a' || p_char == 'e' || p_char == 'i' || p_char == 'o' || p_char == 'u' || p_char == 'A' || p_char == 'E' || p_char == 'I' || p_char == 'O' || p_char == 'U') {
			r_res += p_char;
		}
	});
}

// Replacements for 'A' to 'Z', then 'a' to 'z'; a second code point of 0 is absent.
static const char32_t accented_letters[52][2] = {
	{ 0x00C5, 0 }, { 0x00DF, 0 }, { 0x00C7, 0 }, { 0x00D0, 0 }, { 0x00C9, 0 }, { 0x0046, 0x0301 }, { 0x011C, 0 },
	{ 0x0124, 0 }, { 0x0128, 0 }, { 0x0134, 0 }, { 0x0138, 0 }, { 0x0141, 0 }, { 0x1E3E, 0 }, { 0x0439, 0 },
	{ 0x00D6, 0 }, { 0x1E54, 0 }, { 0x0051, 0x0301 }, { 0x0158, 0 }, { 0x015C, 0 }, { 0x0166, 0 }, { 0x0168, 0 },
	{ 0x1E7C, 0 }, { 0x0174, 0 }, { 0x0058, 0x0301 }, { 0x0178, 0 }, { 0x017D, 0 },
	{ 0x00E1, 0 }, { 0x1E05, 0 }, { 0x0107, 0 }, { 0x0064, 0x0301 }, { 0x00E9, 0 }, { 0x0066, 0x0301 }, { 0x01F5, 0 },
	{ 0x0068, 0x0300 }, { 0x00ED, 0 }, { 0x01F0, 0 }, { 0x1E31, 0 }, { 0x0142, 0 }, { 0x006D, 0x0300 }, { 0x1F75, 0 },
	{ 0x00F4, 0 }, { 0x1E55, 0 }, { 0x0071, 0x0301 }, { 0x0155, 0 }, { 0x0161, 0 }, { 0x0167, 0 }, { 0x00FC, 0 },
	{ 0x1E7D, 0 }, { 0x0175, 0 }, { 0x0078, 0x0301 }, { 0x00FD, 0 }, { 0x017A, 0 },
};

String TranslationDomain::_replace_with_accented_string(const String &p_message) const {
	return _map_characters(p_message, pseudolocalization.skip_placeholders_enabled, [](String &r_res, char32_t p_char) {
		int idx = -1;
		if (p_char >= 'A' && p_char <= 'Z') {
			idx = p_char - 'A';
		} else if (p_char >= 'a' && p_char <= 'z') {
			idx = 26 + (p_char - 'a');
		}
		if (idx < 0) {
			r_res += p_char;
			return;
		}
		r_res += accented_letters[idx][0];
		if (accented_letters[idx][1] != 0) {
			r_res += accented_letters[idx][1];
		}
	});
}

String TranslationDomain::_wrap_with_fakebidi_characters(const String &p_message) const {
	const char32_t rlo = 0x202E; // Right-to-left override.
	const char32_t pdf = 0x202C; // Pop directional formatting.

	String res;
	res += rlo;
	for (int i = 0; i < p_message.length(); i++) {
		if (p_message[i] == '\n') {
			res += pdf;
			res += '\n';
			res += rlo;
		} else if (pseudolocalization.skip_placeholders_enabled && _is_placeholder(p_message, i)) {
			res += pdf;
			res += p_message[i];
			res += p_message[i + 1];
			res += rlo;
			i++;
		} else {
			res += p_message[i];
		}
	}
	res += pdf;
	return res;
}

String TranslationDomain::_add_padding(const String &p_message, int p_length) const {
	const float count_f = (float)p_length * pseudolocalization.expansion_ratio * 0.5f;
	// A ratio too large (or not a number) would not convert to an int; treat it as no count.
	int count = 0;
	if (std::isfinite(count_f) && count_f > (float)INT32_MIN && count_f < (float)INT32_MAX) {
		count = (int)count_f;
	}
	const String underscores = String("_").repeat(count);
	return pseudolocalization.prefix + underscores + p_message + underscores + pseudolocalization.suffix;
}

StringName TranslationDomain::pseudolocalize(const StringName &p_message) const {
	String message = p_message;
	if (message.is_empty()) {
		return p_message;
	}
	const int length = message.length();

	if (pseudolocalization.override_enabled) {
		message = _get_override_string(message);
	}
	if (pseudolocalization.double_vowels_enabled) {
		message = _double_vowels(message);
	}
	if (pseudolocalization.accents_enabled) {
		message = _replace_with_accented_string(message);
	}
	if (pseudolocalization.fake_bidi_enabled) {
		message = _wrap_with_fakebidi_characters(message);
	}

	return StringName(_add_padding(message, length));
}

void TranslationDomain::_bind_methods() {
	const StringName cls = get_class_static();

	ClassDB::bind_method(D_METHOD("get_translation_object", "locale"), &TranslationDomain::get_translation_object);
	ClassDB::bind_method(D_METHOD("add_translation", "translation"), &TranslationDomain::add_translation);
	ClassDB::bind_method(D_METHOD("remove_translation", "translation"), &TranslationDomain::remove_translation);
	ClassDB::bind_method(D_METHOD("clear"), &TranslationDomain::clear);
	ClassDB::bind_method(D_METHOD("translate", "message", "context"), &TranslationDomain::translate, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("translate_plural", "message", "message_plural", "n", "context"), &TranslationDomain::translate_plural, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("get_locale_override"), &TranslationDomain::get_locale_override);
	ClassDB::bind_method(D_METHOD("set_locale_override", "locale"), &TranslationDomain::set_locale_override);

	ClassDB::bind_method(D_METHOD("is_enabled"), &TranslationDomain::is_enabled);
	ClassDB::bind_method(D_METHOD("set_enabled", "enabled"), &TranslationDomain::set_enabled);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_enabled"), &TranslationDomain::is_pseudolocalization_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_enabled);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_accents_enabled"), &TranslationDomain::is_pseudolocalization_accents_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_accents_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_accents_enabled);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_double_vowels_enabled"), &TranslationDomain::is_pseudolocalization_double_vowels_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_double_vowels_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_double_vowels_enabled);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_fake_bidi_enabled"), &TranslationDomain::is_pseudolocalization_fake_bidi_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_fake_bidi_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_fake_bidi_enabled);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_override_enabled"), &TranslationDomain::is_pseudolocalization_override_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_override_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_override_enabled);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_skip_placeholders_enabled"), &TranslationDomain::is_pseudolocalization_skip_placeholders_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_skip_placeholders_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_skip_placeholders_enabled);
	ClassDB::bind_method(D_METHOD("get_pseudolocalization_expansion_ratio"), &TranslationDomain::get_pseudolocalization_expansion_ratio);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_expansion_ratio", "ratio"), &TranslationDomain::set_pseudolocalization_expansion_ratio);
	ClassDB::bind_method(D_METHOD("get_pseudolocalization_prefix"), &TranslationDomain::get_pseudolocalization_prefix);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_prefix", "prefix"), &TranslationDomain::set_pseudolocalization_prefix);
	ClassDB::bind_method(D_METHOD("get_pseudolocalization_suffix"), &TranslationDomain::get_pseudolocalization_suffix);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_suffix", "suffix"), &TranslationDomain::set_pseudolocalization_suffix);
	ClassDB::bind_method(D_METHOD("pseudolocalize", "message"), &TranslationDomain::pseudolocalize);

	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "enabled"), "set_enabled", "is_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pseudolocalization_enabled"), "set_pseudolocalization_enabled", "is_pseudolocalization_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pseudolocalization_accents_enabled"), "set_pseudolocalization_accents_enabled", "is_pseudolocalization_accents_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pseudolocalization_double_vowels_enabled"), "set_pseudolocalization_double_vowels_enabled", "is_pseudolocalization_double_vowels_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pseudolocalization_fake_bidi_enabled"), "set_pseudolocalization_fake_bidi_enabled", "is_pseudolocalization_fake_bidi_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pseudolocalization_override_enabled"), "set_pseudolocalization_override_enabled", "is_pseudolocalization_override_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pseudolocalization_skip_placeholders_enabled"), "set_pseudolocalization_skip_placeholders_enabled", "is_pseudolocalization_skip_placeholders_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "pseudolocalization_expansion_ratio"), "set_pseudolocalization_expansion_ratio", "get_pseudolocalization_expansion_ratio");
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "pseudolocalization_prefix"), "set_pseudolocalization_prefix", "get_pseudolocalization_prefix");
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "pseudolocalization_suffix"), "set_pseudolocalization_suffix", "get_pseudolocalization_suffix");
}
