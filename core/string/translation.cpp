#include "core/string/translation.h"

#include "core/object/class_db.h"
#include "core/string/translation_server.h"

/* Overrides by scripts and native extensions */

bool Translation::_get_message_override(const StringName &p_src_text, const StringName &p_context, StringName &r_ret) const {
	// Even an empty answer is the answer.
	return _zvvirtual__get_message_call(&r_ret, p_src_text, p_context);
}

bool Translation::_get_plural_message_override(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context, StringName &r_ret) const {
	return _zvvirtual__get_plural_message_call(&r_ret, p_src_text, p_plural_text, p_n, p_context);
}

/* Table */

Vector<String> Translation::get_message_list() const {
	Vector<String> msgs;
	msgs.resize(translation_map.size());
	String *w = msgs.ptrw();
	int idx = 0;
	for (const KeyValue<StringName, StringName> &E : translation_map) {
		w[idx++] = E.key;
	}
	return msgs;
}

Dictionary Translation::_get_messages() const {
	Dictionary d;
	for (const KeyValue<StringName, StringName> &E : translation_map) {
		d[E.key] = E.value;
	}
	return d;
}

void Translation::_set_messages(const Dictionary &p_messages) {
	for (const KeyValue<Variant, Variant> &E : p_messages) {
		translation_map[E.key.operator StringName()] = E.value.operator StringName();
	}
}

void Translation::add_message(const StringName &p_src_text, const StringName &p_xlated_text, const StringName &p_context) {
	(void)p_context; // The plain table has no contexts.
	translation_map[p_src_text] = p_xlated_text;
}

void Translation::add_plural_message(const StringName &p_src_text, const Vector<String> &p_plural_xlated_texts, const StringName &p_context) {
	(void)p_context;
	WARN_PRINT("Translation class doesn't handle plural messages. Calling add_plural_message() on a Translation instance is probably a mistake. \nUse a derived Translation class that handles plurals, such as TranslationPO class");
	ERR_FAIL_COND_MSG(p_plural_xlated_texts.is_empty(), "Parameter vector p_plural_xlated_texts passed in is empty.");
	translation_map[p_src_text] = StringName(p_plural_xlated_texts[0]);
}

StringName Translation::get_message(const StringName &p_src_text, const StringName &p_context) const {
	StringName ret;
	if (_get_message_override(p_src_text, p_context, ret)) {
		return ret;
	}

	if (p_context != StringName()) {
		WARN_PRINT("Translation class doesn't handle context. Using context in get_message() on a Translation instance is probably a mistake. \nUse a derived Translation class that handles context, such as TranslationPO class");
	}

	const StringName *E = translation_map.getptr(p_src_text);
	if (!E) {
		return StringName();
	}
	return *E;
}

StringName Translation::get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context) const {
	StringName ret;
	if (_get_plural_message_override(p_src_text, p_plural_text, p_n, p_context, ret)) {
		return ret;
	}

	WARN_PRINT("Translation class doesn't handle plural messages. Calling get_plural_message() on a Translation instance is probably a mistake. \nUse a derived Translation class that handles plurals, such as TranslationPO class");
	return get_message(p_src_text);
}

void Translation::erase_message(const StringName &p_src_text, const StringName &p_context) {
	if (p_context != StringName()) {
		WARN_PRINT("Translation class doesn't handle context. Using context in erase_message() on a Translation instance is probably a mistake. \nUse a derived Translation class that handles context, such as TranslationPO class");
	}
	translation_map.erase(p_src_text);
}

void Translation::get_message_keys(List<StringName> *r_messages) const {
	for (const KeyValue<StringName, StringName> &E : translation_map) {
		r_messages->push_back(E.key);
	}
}

int Translation::get_message_count() const {
	return translation_map.size();
}

Vector<String> Translation::get_translated_message_list() const {
	Vector<String> msgs;
	msgs.resize(translation_map.size());
	String *w = msgs.ptrw();
	int idx = 0;
	for (const KeyValue<StringName, StringName> &E : translation_map) {
		w[idx++] = E.value;
	}
	return msgs;
}

void Translation::set_locale(const String &p_locale) {
	const TranslationServer *ts = TranslationServer::get_singleton();
	locale = ts ? ts->standardize_locale(p_locale) : LocaleUtils::standardize_locale(p_locale);
}

void Translation::_bind_methods() {
	const StringName cls = get_class_static();

	ClassDB::bind_method(D_METHOD("set_locale", "locale"), &Translation::set_locale);
	ClassDB::bind_method(D_METHOD("get_locale"), &Translation::get_locale);
	ClassDB::bind_method(D_METHOD("add_message", "src_message", "xlated_message", "context"), &Translation::add_message, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("add_plural_message", "src_message", "xlated_messages", "context"), &Translation::add_plural_message, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("get_message", "src_message", "context"), &Translation::get_message, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("get_plural_message", "src_message", "src_plural_message", "n", "context"), &Translation::get_plural_message, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("erase_message", "src_message", "context"), &Translation::erase_message, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("get_message_list"), &Translation::get_message_list);
	ClassDB::bind_method(D_METHOD("get_translated_message_list"), &Translation::get_translated_message_list);
	ClassDB::bind_method(D_METHOD("get_message_count"), &Translation::get_message_count);
	ClassDB::bind_method(D_METHOD("_set_messages", "messages"), &Translation::_set_messages);
	ClassDB::bind_method(D_METHOD("_get_messages"), &Translation::_get_messages);

	MethodInfo get_message_info("_get_message", PropertyInfo(Variant::STRING_NAME, "src_message"), PropertyInfo(Variant::STRING_NAME, "context"));
	get_message_info.return_info = PropertyInfo(Variant::STRING_NAME, "");
	ClassDB::add_virtual_method(cls, get_message_info, true, { "src_message", "context" });
	MethodInfo get_plural_info("_get_plural_message", PropertyInfo(Variant::STRING_NAME, "src_message"), PropertyInfo(Variant::STRING_NAME, "src_plural_message"), PropertyInfo(Variant::INT, "n"), PropertyInfo(Variant::STRING_NAME, "context"));
	get_plural_info.return_info = PropertyInfo(Variant::STRING_NAME, "");
	ClassDB::add_virtual_method(cls, get_plural_info, true, { "src_message", "src_plural_message", "n", "context" });

	ClassDB::add_property(cls, PropertyInfo(Variant::DICTIONARY, "messages", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_messages", "_get_messages");
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "locale"), "set_locale", "get_locale");

	ClassDB::add_resource_base_extension("translation", cls);
}
