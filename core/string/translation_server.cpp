#include "core/string/translation_server.h"

#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"

TranslationServer::TranslationServer() {
	singleton = this;
	main_domain.instantiate();
	editor_domain = get_or_add_domain("zalvo.editor");
	property_domain = get_or_add_domain("zalvo.properties");
	doc_domain = get_or_add_domain("zalvo.documentation");
	// The locale tables were built by locale_utils' constructor.
}

TranslationServer::~TranslationServer() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

void TranslationServer::_translation_changed() {
	ResourceLoader::reload_remapped_resources();

	const OS *os = OS::get_singleton();
	MainLoop *main_loop = os ? os->get_main_loop() : nullptr;
	if (main_loop) {
		main_loop->notification(MainLoop::NOTIFICATION_TRANSLATION_CHANGED);
	}
}

void TranslationServer::set_locale(const String &p_locale) {
	const String new_locale = standardize_locale(p_locale);
	if (new_locale == locale) {
		return;
	}
	locale = new_locale;
	_translation_changed();
}

String TranslationServer::get_tool_locale() {
	const Ref<Translation> t = main_domain->get_translation_object(locale);
	if (t.is_valid()) {
		return t->get_locale();
	}
	return fallback;
}

/* Domains */

Ref<TranslationDomain> TranslationServer::get_or_add_domain(const StringName &p_domain) {
	if (p_domain.is_empty()) {
		return main_domain;
	}
	const Ref<TranslationDomain> *domain = custom_domains.getptr(p_domain);
	if (domain) {
		if (domain->is_valid()) {
			return *domain;
		}
		ERR_PRINT("Bug (please report): Found invalid translation domain.");
	}
	Ref<TranslationDomain> new_domain;
	new_domain.instantiate();
	custom_domains[p_domain] = new_domain;
	return new_domain;
}

bool TranslationServer::has_domain(const StringName &p_domain) const {
	if (p_domain.is_empty()) {
		return true;
	}
	return custom_domains.has(p_domain);
}

void TranslationServer::remove_domain(const StringName &p_domain) {
	ERR_FAIL_COND_MSG(p_domain == StringName(), "Cannot remove main translation domain.");
	custom_domains.erase(p_domain);
}

/* The main domain */

void TranslationServer::add_translation(const Ref<Translation> &p_translation) {
	main_domain->add_translation(p_translation);
}

void TranslationServer::remove_translation(const Ref<Translation> &p_translation) {
	main_domain->remove_translation(p_translation);
}

Ref<Translation> TranslationServer::get_translation_object(const String &p_locale) {
	return main_domain->get_translation_object(p_locale);
}

void TranslationServer::clear() {
	main_domain->clear();
}

Vector<String> TranslationServer::get_loaded_locales() const {
	return main_domain->get_loaded_locales();
}

StringName TranslationServer::translate(const StringName &p_message, const StringName &p_context) const {
	return main_domain->translate(p_message, p_context);
}

StringName TranslationServer::translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	return main_domain->translate_plural(p_message, p_message_plural, p_n, p_context);
}

bool TranslationServer::is_pseudolocalization_enabled() const {
	return main_domain->is_pseudolocalization_enabled();
}

void TranslationServer::set_pseudolocalization_enabled(bool p_enabled) {
	main_domain->set_pseudolocalization_enabled(p_enabled);
	// Also when unchanged: listeners refresh their texts either way.
	_translation_changed();
}

void TranslationServer::reload_pseudolocalization() {
	const ProjectSettings *ps = ProjectSettings::get_singleton();
	if (ps) {
		main_domain->set_pseudolocalization_accents_enabled(ps->get_setting_with_override("internationalization/pseudolocalization/replace_with_accents"));
		main_domain->set_pseudolocalization_double_vowels_enabled(ps->get_setting_with_override("internationalization/pseudolocalization/double_vowels"));
		main_domain->set_pseudolocalization_fake_bidi_enabled(ps->get_setting_with_override("internationalization/pseudolocalization/fake_bidi"));
		main_domain->set_pseudolocalization_override_enabled(ps->get_setting_with_override("internationalization/pseudolocalization/override"));
		main_domain->set_pseudolocalization_expansion_ratio(ps->get_setting_with_override("internationalization/pseudolocalization/expansion_ratio"));
		main_domain->set_pseudolocalization_prefix(ps->get_setting_with_override("internationalization/pseudolocalization/prefix"));
		main_domain->set_pseudolocalization_suffix(ps->get_setting_with_override("internationalization/pseudolocalization/suffix"));
		main_domain->set_pseudolocalization_skip_placeholders_enabled(ps->get_setting_with_override("internationalization/pseudolocalization/skip_placeholders"));
	}
	_translation_changed();
}

StringName TranslationServer::pseudolocalize(const StringName &p_message) const {
	return main_domain->pseudolocalize(p_message);
}

/* The built-in domains */

StringName TranslationServer::translate_editor_text(const StringName &p_message, const StringName &p_context) const {
	return editor_domain->translate(p_message, p_context);
}

StringName TranslationServer::translate_editor_text_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	return editor_domain->translate_plural(p_message, p_message_plural, p_n, p_context);
}

StringName TranslationServer::translate_property_text(const StringName &p_message, const StringName &p_context) const {
	return property_domain->translate(p_message, p_context);
}

StringName TranslationServer::translate_documentation_text(const StringName &p_message, const StringName &p_context) const {
	return doc_domain->translate(p_message, p_context);
}

StringName TranslationServer::translate_documentation_text_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	return doc_domain->translate_plural(p_message, p_message_plural, p_n, p_context);
}

/* Start-up */

// Defines the setting when the project lacks it and answers its value; without project
// settings (tools and tests) the default answers.
static Variant _define_setting(const char *p_name, const Variant &p_default) {
	if (!ProjectSettings::get_singleton()) {
		return p_default;
	}
	return define_project_setting(p_name, p_default);
}

void TranslationServer::setup_from_project_settings() {
	const String test = String(_define_setting("internationalization/locale/test", "")).strip_edges();
	if (!test.is_empty()) {
		set_locale(test);
	} else {
		const OS *os = OS::get_singleton();
		set_locale(os ? os->get_locale() : String("en"));
	}

	fallback = _define_setting("internationalization/locale/fallback", "en");

	main_domain->set_pseudolocalization_enabled(_define_setting("internationalization/pseudolocalization/use_pseudolocalization", false));
	main_domain->set_pseudolocalization_accents_enabled(_define_setting("internationalization/pseudolocalization/replace_with_accents", true));
	main_domain->set_pseudolocalization_double_vowels_enabled(_define_setting("internationalization/pseudolocalization/double_vowels", false));
	main_domain->set_pseudolocalization_fake_bidi_enabled(_define_setting("internationalization/pseudolocalization/fake_bidi", false));
	main_domain->set_pseudolocalization_override_enabled(_define_setting("internationalization/pseudolocalization/override", false));
	main_domain->set_pseudolocalization_expansion_ratio(_define_setting("internationalization/pseudolocalization/expansion_ratio", 0.0));
	main_domain->set_pseudolocalization_prefix(_define_setting("internationalization/pseudolocalization/prefix", "["));
	main_domain->set_pseudolocalization_suffix(_define_setting("internationalization/pseudolocalization/suffix", "]"));
	main_domain->set_pseudolocalization_skip_placeholders_enabled(_define_setting("internationalization/pseudolocalization/skip_placeholders", true));
}

void TranslationServer::load_project_translations() {
	const ProjectSettings *ps = ProjectSettings::get_singleton();
	if (!ps || !ps->has_setting("internationalization/locale/translations")) {
		return;
	}
	const Vector<String> paths = ps->get_setting_with_override("internationalization/locale/translations");
	for (int i = 0; i < paths.size(); i++) {
		const Ref<Resource> res = ResourceLoader::load(paths[i], "", ResourceFormatLoader::CACHE_MODE_REUSE);
		const Ref<Translation> tr = res;
		if (tr.is_valid()) {
			main_domain->add_translation(tr);
		}
	}
}

void TranslationServer::_bind_methods() {
	const StringName cls = get_class_static();

	ClassDB::bind_method(D_METHOD("set_locale", "locale"), &TranslationServer::set_locale);
	ClassDB::bind_method(D_METHOD("get_locale"), &TranslationServer::get_locale);
	ClassDB::bind_method(D_METHOD("get_tool_locale"), &TranslationServer::get_tool_locale);
	ClassDB::bind_method(D_METHOD("compare_locales", "locale_a", "locale_b"), &TranslationServer::compare_locales);
	ClassDB::bind_method(D_METHOD("standardize_locale", "locale", "add_defaults"), &TranslationServer::standardize_locale, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_all_languages"), &TranslationServer::get_all_languages);
	ClassDB::bind_method(D_METHOD("get_language_name", "language"), &TranslationServer::get_language_name);
	ClassDB::bind_method(D_METHOD("get_all_scripts"), &TranslationServer::get_all_scripts);
	ClassDB::bind_method(D_METHOD("get_script_name", "script"), &TranslationServer::get_script_name);
	ClassDB::bind_method(D_METHOD("get_all_countries"), &TranslationServer::get_all_countries);
	ClassDB::bind_method(D_METHOD("get_country_name", "country"), &TranslationServer::get_country_name);
	ClassDB::bind_method(D_METHOD("get_locale_name", "locale"), &TranslationServer::get_locale_name);
	ClassDB::bind_method(D_METHOD("translate", "message", "context"), &TranslationServer::translate, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("translate_plural", "message", "plural_message", "n", "context"), &TranslationServer::translate_plural, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("add_translation", "translation"), &TranslationServer::add_translation);
	ClassDB::bind_method(D_METHOD("remove_translation", "translation"), &TranslationServer::remove_translation);
	ClassDB::bind_method(D_METHOD("get_translation_object", "locale"), &TranslationServer::get_translation_object);
	ClassDB::bind_method(D_METHOD("has_domain", "domain"), &TranslationServer::has_domain);
	ClassDB::bind_method(D_METHOD("get_or_add_domain", "domain"), &TranslationServer::get_or_add_domain);
	ClassDB::bind_method(D_METHOD("remove_domain", "domain"), &TranslationServer::remove_domain);
	ClassDB::bind_method(D_METHOD("clear"), &TranslationServer::clear);
	ClassDB::bind_method(D_METHOD("get_loaded_locales"), &TranslationServer::get_loaded_locales);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_enabled"), &TranslationServer::is_pseudolocalization_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_enabled", "enabled"), &TranslationServer::set_pseudolocalization_enabled);
	ClassDB::bind_method(D_METHOD("reload_pseudolocalization"), &TranslationServer::reload_pseudolocalization);
	ClassDB::bind_method(D_METHOD("pseudolocalize", "message"), &TranslationServer::pseudolocalize);

	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pseudolocalization_enabled"), "set_pseudolocalization_enabled", "is_pseudolocalization_enabled");
}

void TranslationServer::_bind_legacy_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("standardize_locale", "locale"), &TranslationServer::_standardize_locale_compat);
}
