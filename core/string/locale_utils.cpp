#include "core/string/locale_utils.h"

#include "core/string/char_utils.h"
#include "core/string/locales.h"

HashMap<String, String> LocaleUtils::language_map;
HashMap<String, String> LocaleUtils::script_map;
HashMap<String, String> LocaleUtils::country_name_map;
LocalVector<LocaleUtils::LocaleScriptInfo> LocaleUtils::locale_script_info;
HashMap<String, String> LocaleUtils::variant_map;
HashMap<String, String> LocaleUtils::language_rename_map;
HashMap<String, String> LocaleUtils::country_rename_map;

LocaleUtils::LocaleUtils() {
	build_locale_tables();
}

void LocaleUtils::build_locale_tables() {
	language_map.clear();
	for (int idx = 0; language_list[idx][0] != nullptr; idx++) {
		language_map[language_list[idx][0]] = String::utf8(language_list[idx][1]);
	}

	script_map.clear();
	for (int idx = 0; script_list[idx][0] != nullptr; idx++) {
		script_map[script_list[idx][1]] = String::utf8(script_list[idx][0]);
	}

	locale_script_info.clear();
	for (int idx = 0; locale_scripts[idx][0] != nullptr; idx++) {
		LocaleScriptInfo info;
		info.language = locale_scripts[idx][0];
		info.script = locale_scripts[idx][1];
		info.default_country = locale_scripts[idx][2];
		const Vector<String> supported = String(locale_scripts[idx][3]).split(",", false);
		for (int i = 0; i < supported.size(); i++) {
			info.supported_countries.insert(supported[i].strip_edges());
		}
		locale_script_info.push_back(info);
	}

	variant_map.clear();
	for (int idx = 0; locale_variants[idx][0] != nullptr; idx++) {
		variant_map[locale_variants[idx][0]] = locale_variants[idx][1];
	}

	language_rename_map.clear();
	for (int idx = 0; language_renames[idx][0] != nullptr; idx++) {
		if (language_renames[idx][1][0] != 0) {
			language_rename_map[language_renames[idx][0]] = language_renames[idx][1];
		}
	}

	country_name_map.clear();
	for (int idx = 0; country_names[idx][0] != nullptr; idx++) {
		country_name_map[String(country_names[idx][0])] = String::utf8(country_names[idx][1]);
	}

	country_rename_map.clear();
	for (int idx = 0; country_renames[idx][0] != nullptr; idx++) {
		if (country_renames[idx][1][0] != 0) {
			country_rename_map[country_renames[idx][0]] = country_renames[idx][1];
		}
	}
}

bool LocaleUtils::_is_script_shape(const String &p_text) {
	return p_text.length() == 4 && is_ascii_upper_case(p_text[0]) && is_ascii_lower_case(p_text[1]) && is_ascii_lower_case(p_text[2]) && is_ascii_lower_case(p_text[3]);
}

bool LocaleUtils::_is_country_shape(const String &p_text) {
	return p_text.length() == 2 && is_ascii_upper_case(p_text[0]) && is_ascii_upper_case(p_text[1]);
}

String LocaleUtils::_find_variant(const String &p_text, const String &p_language) {
	const String variant = p_text.to_lower();
	const String *language = variant_map.getptr(variant);
	if (language && *language == p_language) {
		return variant;
	}
	return String();
}

LocaleParts LocaleUtils::parse_locale(const String &p_locale, bool p_add_defaults) {
	LocaleParts parts;

	const String univ_locale = p_locale.replace_char('-', '_');

	String main_part = univ_locale;
	String modifier_part;
	const int at = univ_locale.find_char('@');
	if (at >= 0) {
		main_part = univ_locale.substr(0, at);
		const int next_at = univ_locale.find_char('@', at + 1);
		modifier_part = next_at < 0 ? univ_locale.substr(at + 1) : univ_locale.substr(at + 1, next_at - at - 1);
	}

	const Vector<String> pieces = main_part.split("_");
	if (pieces.size() >= 1) {
		parts.language = pieces[0];
	}
	if (pieces.size() >= 2) {
		if (_is_script_shape(pieces[1])) {
			parts.script = pieces[1];
		}
		if (_is_country_shape(pieces[1])) {
			parts.country = pieces[1];
		}
	}
	if (pieces.size() >= 3) {
		if (_is_country_shape(pieces[2])) {
			parts.country = pieces[2];
		} else {
			const String variant = _find_variant(pieces[2], parts.language);
			if (!variant.is_empty()) {
				parts.variant = variant;
			}
		}
	}
	if (pieces.size() >= 4) {
		const String variant = _find_variant(pieces[3], parts.language);
		if (!variant.is_empty()) {
			parts.variant = variant;
		}
	}

	const Vector<String> modifiers = modifier_part.split(";");
	for (int i = 0; i < modifiers.size(); i++) {
		const String mod = modifiers[i].to_lower();
		if (mod == "cyrillic") {
			parts.script = "Cyrl";
		} else if (mod == "latin") {
			parts.script = "Latn";
		} else if (mod == "devanagari") {
			parts.script = "Deva";
		} else {
			const String variant = _find_variant(mod, parts.language);
			if (!variant.is_empty()) {
				parts.variant = variant;
			}
		}
	}

	const String *new_language = language_rename_map.getptr(parts.language);
	if (new_language) {
		parts.language = *new_language;
	}
	const String *new_country = country_rename_map.getptr(parts.country);
	if (new_country) {
		parts.country = *new_country;
	}

	if (!parts.script.is_empty() && !script_map.has(parts.script)) {
		parts.script = String();
	}

	if (p_add_defaults) {
		if (parts.script.is_empty()) {
			for (const LocaleScriptInfo &info : locale_script_info) {
				if (info.language == parts.language && (parts.country.is_empty() || info.supported_countries.has(parts.country))) {
					parts.script = info.script;
					break;
				}
			}
		}
		if (!parts.script.is_empty() && parts.country.is_empty()) {
			for (const LocaleScriptInfo &info : locale_script_info) {
				if (info.language == parts.language && info.script == parts.script) {
					parts.country = info.default_country;
					break;
				}
			}
		}
	}

	return parts;
}

String LocaleUtils::standardize_locale(const String &p_locale, bool p_add_defaults) {
	const LocaleParts parts = parse_locale(p_locale, p_add_defaults);
	String out = parts.language;
	if (!parts.script.is_empty()) {
		out = out + "_" + parts.script;
	}
	if (!parts.country.is_empty()) {
		out = out + "_" + parts.country;
	}
	if (!parts.variant.is_empty()) {
		out = out + "_" + parts.variant;
	}
	return out;
}

int LocaleUtils::compare_locales(const String &p_locale_a, const String &p_locale_b) {
	if (p_locale_a == p_locale_b) {
		// Exact match: no parsing, no cache.
		return 10;
	}

	const String cache_key = p_locale_a + "|" + p_locale_b;
	const int *cached = locale_compare_cache.getptr(cache_key);
	if (cached) {
		return *cached;
	}

	const int score = score_locales(p_locale_a, p_locale_b);
	locale_compare_cache.insert(cache_key, score);
	return score;
}

int LocaleUtils::score_locales(const String &p_locale_a, const String &p_locale_b) {
	if (p_locale_a == p_locale_b) {
		return 10;
	}
	const LocaleParts a = parse_locale(p_locale_a, true);
	const LocaleParts b = parse_locale(p_locale_b, true);

	int score;
	if (a.language == b.language && a.script == b.script && a.country == b.country && a.variant == b.variant) {
		score = 10;
	} else if (a.language != b.language) {
		score = 0;
	} else {
		score = 5;
		const String *parts_a[3] = { &a.script, &a.country, &a.variant };
		const String *parts_b[3] = { &b.script, &b.country, &b.variant };
		for (int i = 0; i < 3; i++) {
			if (!parts_a[i]->is_empty() && !parts_b[i]->is_empty()) {
				score += (*parts_a[i] == *parts_b[i]) ? 1 : -1;
			}
		}
	}
	return score;
}

String LocaleUtils::get_language_name(const String &p_language) {
	const String *name = language_map.getptr(p_language);
	return name ? *name : p_language;
}

String LocaleUtils::get_script_name(const String &p_script) {
	const String *name = script_map.getptr(p_script);
	return name ? *name : p_script;
}

String LocaleUtils::get_country_name(const String &p_country) {
	const String *name = country_name_map.getptr(p_country);
	return name ? *name : p_country;
}

String LocaleUtils::get_locale_name(const String &p_locale) {
	const String std_locale = standardize_locale(p_locale);
	const Vector<String> pieces = std_locale.split("_");

	String language;
	String script;
	String country;
	if (pieces.size() >= 1) {
		language = pieces[0];
	}
	if (pieces.size() >= 2) {
		if (_is_script_shape(pieces[1])) {
			script = pieces[1];
		}
		if (_is_country_shape(pieces[1])) {
			country = pieces[1];
		}
	}
	if (pieces.size() >= 3) {
		if (_is_country_shape(pieces[2])) {
			country = pieces[2];
		}
	}

	String name = get_language_name(language);
	if (!script.is_empty()) {
		name = name + " (" + get_script_name(script) + ")";
	}
	if (!country.is_empty()) {
		name = name + ", " + get_country_name(country);
	}
	return name;
}

static Vector<String> _map_keys(const HashMap<String, String> &p_map) {
	Vector<String> keys;
	keys.resize(p_map.size());
	String *w = keys.ptrw();
	int i = 0;
	for (const KeyValue<String, String> &E : p_map) {
		w[i++] = E.key;
	}
	return keys;
}

Vector<String> LocaleUtils::get_all_languages() {
	return _map_keys(language_map);
}

Vector<String> LocaleUtils::get_all_scripts() {
	return _map_keys(script_map);
}

Vector<String> LocaleUtils::get_all_countries() {
	return _map_keys(country_name_map);
}
