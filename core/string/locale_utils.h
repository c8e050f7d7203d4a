#pragma once

// Locale identifiers such as en, pt_BR, sr_Latn_RS or ca_ES_valencia: parsing into parts,
// the standard text form, the comparison score that picks a translation for a requested
// locale, and display names from the built-in tables (locales.h).
//
// These are the locale operations of the translation server: the tables are class-wide and
// built once by the owner's constructor, the comparison cache belongs to the instance. Nothing
// here takes a lock; use it from the main thread.

#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

// An empty part is absent.
struct LocaleParts {
	String language;
	String script;
	String country;
	String variant;
};

class LocaleUtils {
	struct LocaleScriptInfo {
		String language;
		String script;
		String default_country;
		HashSet<String> supported_countries;
	};

	static HashMap<String, String> language_map;
	static HashMap<String, String> script_map;
	static HashMap<String, String> country_name_map;
	static LocalVector<LocaleScriptInfo> locale_script_info;
	static HashMap<String, String> variant_map;
	static HashMap<String, String> language_rename_map;
	static HashMap<String, String> country_rename_map;

	// Scores of earlier comparisons, keyed by locale_a + "|" + locale_b.
	HashMap<String, int> locale_compare_cache;

	static bool _is_script_shape(const String &p_text);
	static bool _is_country_shape(const String &p_text);
	// The variant named by p_text (lower-cased) when it belongs to p_language, else "".
	static String _find_variant(const String &p_text, const String &p_language);

public:
	// Clears and fills the class-wide maps from the built-in tables.
	static void build_locale_tables();

	static LocaleParts parse_locale(const String &p_locale, bool p_add_defaults);
	static String standardize_locale(const String &p_locale, bool p_add_defaults = false);
	// 10 for the same locale, 0 for another language, 2 to 7 in between.
	int compare_locales(const String &p_locale_a, const String &p_locale_b);
	// The same score, computed without the cache.
	static int score_locales(const String &p_locale_a, const String &p_locale_b);

	// Names fall back to the argument when the code is not in the table.
	static String get_language_name(const String &p_language);
	static String get_script_name(const String &p_script);
	static String get_country_name(const String &p_country);
	static String get_locale_name(const String &p_locale);

	static Vector<String> get_all_languages();
	static Vector<String> get_all_scripts();
	static Vector<String> get_all_countries();

	LocaleUtils();
};
