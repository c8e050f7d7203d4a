#pragma once

// A loadable table of translated texts for one locale. Derived classes add contexts
// and plural forms (TranslationPO) or a compact hashed form (OptimizedTranslation);
// scripts and native extensions may answer lookups themselves through "_get_message"
// and "_get_plural_message".

#include "core/extension/script_extension_virtual.h"
#include "core/io/resource.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/dictionary.h"

class Translation : public Resource {
	ZVCLASS(Translation, Resource);

	String locale = "en";
	HashMap<StringName, StringName> translation_map;

protected:
	static void _bind_methods();

	// Script or native-extension answers to lookups: the script instance first, then the
	// extension class (its implementation looked up once per object).
	ZVVIRTUAL(_get_message, ZVVIRTUAL_OPTIONAL | ZVVIRTUAL_CONST, StringName(const StringName &, const StringName &))
	ZVVIRTUAL(_get_plural_message, ZVVIRTUAL_OPTIONAL | ZVVIRTUAL_CONST, StringName(const StringName &, const StringName &, int, const StringName &))

	// True with the answer in r_ret when a script or extension answered.
	bool _get_message_override(const StringName &p_src_text, const StringName &p_context, StringName &r_ret) const;
	bool _get_plural_message_override(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context, StringName &r_ret) const;

public:
	virtual Vector<String> get_message_list() const;
	virtual Dictionary _get_messages() const;
	virtual void _set_messages(const Dictionary &p_messages);
	virtual void add_message(const StringName &p_src_text, const StringName &p_xlated_text, const StringName &p_context = StringName());
	virtual void add_plural_message(const StringName &p_src_text, const Vector<String> &p_plural_xlated_texts, const StringName &p_context = StringName());
	virtual StringName get_message(const StringName &p_src_text, const StringName &p_context = StringName()) const;
	virtual StringName get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context = StringName()) const;
	virtual void erase_message(const StringName &p_src_text, const StringName &p_context = StringName());
	virtual void get_message_keys(List<StringName> *r_messages) const;
	virtual int get_message_count() const;
	virtual Vector<String> get_translated_message_list() const;

	void set_locale(const String &p_locale);
	String get_locale() const { return locale; }

	Translation() {}
};
