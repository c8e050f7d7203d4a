#pragma once

// The process-wide translation singleton: the current and fallback locales, the main
// translation domain and further domains by name, the locale operations over the
// built-in tables, and the start-up reading of the internationalization settings.
// Used from the main thread only; nothing here takes a lock.

#include "core/object/object.h"
#include "core/string/locale_utils.h"
#include "core/string/translation.h"
#include "core/string/translation_domain.h"
#include "core/templates/hash_map.h"

class TranslationServer : public Object {
	ZVCLASS(TranslationServer, Object);

	String locale = "en";
	String fallback;

	Ref<TranslationDomain> main_domain;
	Ref<TranslationDomain> editor_domain;
	Ref<TranslationDomain> property_domain;
	Ref<TranslationDomain> doc_domain;
	HashMap<StringName, Ref<TranslationDomain>> custom_domains;

	// The class-wide tables and this instance's comparison cache.
	LocaleUtils locale_utils;

	static inline TranslationServer *singleton = nullptr;

	// Reloads remapped resources and tells the main loop that texts changed.
	void _translation_changed();
	String _standardize_locale_compat(const String &p_locale) const { return standardize_locale(p_locale); }

protected:
	static void _bind_methods();
	static void _bind_legacy_methods();

public:
	_FORCE_INLINE_ static TranslationServer *get_singleton() { return singleton; }

	void set_locale(const String &p_locale);
	String get_locale() const { return locale; }
	String get_fallback_locale() const { return fallback; }
	String get_tool_locale();

	/* Locale identifiers */

	static void build_locale_tables() { LocaleUtils::build_locale_tables(); }
	static LocaleParts parse_locale(const String &p_locale, bool p_add_defaults) { return LocaleUtils::parse_locale(p_locale, p_add_defaults); }
	String standardize_locale(const String &p_locale, bool p_add_defaults = false) const { return LocaleUtils::standardize_locale(p_locale, p_add_defaults); }
	int compare_locales(const String &p_locale_a, const String &p_locale_b) { return locale_utils.compare_locales(p_locale_a, p_locale_b); }

	Vector<String> get_all_languages() const { return LocaleUtils::get_all_languages(); }
	String get_language_name(const String &p_language) const { return LocaleUtils::get_language_name(p_language); }
	Vector<String> get_all_scripts() const { return LocaleUtils::get_all_scripts(); }
	String get_script_name(const String &p_script) const { return LocaleUtils::get_script_name(p_script); }
	Vector<String> get_all_countries() const { return LocaleUtils::get_all_countries(); }
	String get_country_name(const String &p_country) const { return LocaleUtils::get_country_name(p_country); }
	String get_locale_name(const String &p_locale) const { return LocaleUtils::get_locale_name(p_locale); }

	/* Domains */

	Ref<TranslationDomain> get_or_add_domain(const StringName &p_domain);
	bool has_domain(const StringName &p_domain) const;
	void remove_domain(const StringName &p_domain);

	/* The main domain */

	void add_translation(const Ref<Translation> &p_translation);
	void remove_translation(const Ref<Translation> &p_translation);
	Ref<Translation> get_translation_object(const String &p_locale);
	void clear();
	Vector<String> get_loaded_locales() const;

	StringName translate(const StringName &p_message, const StringName &p_context = StringName()) const;
	StringName translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = StringName()) const;

	bool is_pseudolocalization_enabled() const;
	void set_pseudolocalization_enabled(bool p_enabled);
	void reload_pseudolocalization();
	StringName pseudolocalize(const StringName &p_message) const;

	/* The built-in domains */

	StringName translate_editor_text(const StringName &p_message, const StringName &p_context = StringName()) const;
	StringName translate_editor_text_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = StringName()) const;
	StringName translate_property_text(const StringName &p_message, const StringName &p_context = StringName()) const;
	StringName translate_documentation_text(const StringName &p_message, const StringName &p_context = StringName()) const;
	StringName translate_documentation_text_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = StringName()) const;

	/* Start-up */

	void setup_from_project_settings();
	void load_project_translations();

	TranslationServer();
	~TranslationServer();
};
