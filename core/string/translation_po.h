#pragma once

// Translations in the gettext catalogue style: every message belongs to a context, and
// a message may have several translated forms chosen by a count through the
// catalogue's plural rule (its "Plural-Forms" header).

#include "core/string/translation.h"
#include "core/templates/hash_map.h"
#include "core/variant/array.h"

class Expression;

class TranslationPO : public Translation {
	ZVCLASS(TranslationPO, Translation);

public:
	// One step of a parsed plural rule "cond ? a : b": a leaf when both branches are null.
	class EQNode : public RefCounted {
		ZVCLASS(EQNode, RefCounted);

	public:
		String regex;
		Ref<EQNode> left;
		Ref<EQNode> right;
	};

private:
	// Context, then source text, then the translated forms (element 0 is the singular).
	HashMap<StringName, HashMap<StringName, Vector<StringName>>> translation_map;
	int plural_forms = 0;
	String plural_rule;
	Ref<EQNode> equi_tests;

	Vector<String> input_name;
	Ref<Expression> expr;
	// Lookups are const but reuse these between calls.
	mutable Array input_val;
	mutable StringName last_plural_key;
	mutable StringName last_plural_context;
	mutable int last_plural_n = -1;
	mutable int last_plural_mapped_index = 0;

	int _find_unquoted(const String &p_src, char32_t p_chr) const;
	int _eq_test(const Ref<EQNode> &p_node, const Variant &p_result) const;
	void _build_plural_rule_tree(const String &p_rule, const Ref<EQNode> &p_node, int p_depth);
	const Vector<StringName> *_get_forms(const StringName &p_src_text, const StringName &p_context) const;

protected:
	static void _bind_methods();

public:
	Vector<String> get_message_list() const override;
	Dictionary _get_messages() const override;
	void _set_messages(const Dictionary &p_messages) override;
	void add_message(const StringName &p_src_text, const StringName &p_xlated_text, const StringName &p_context = StringName()) override;
	void add_plural_message(const StringName &p_src_text, const Vector<String> &p_plural_xlated_texts, const StringName &p_context = StringName()) override;
	StringName get_message(const StringName &p_src_text, const StringName &p_context = StringName()) const override;
	StringName get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context = StringName()) const override;
	void erase_message(const StringName &p_src_text, const StringName &p_context = StringName()) override;
	void get_message_keys(List<StringName> *r_messages) const override;
	int get_message_count() const override;
	Vector<String> get_translated_message_list() const override;

	// The catalogue loader hands over the line from "Plural-Forms" to its end.
	void set_plural_forms_header(const String &p_plural_header);
	int get_plural_forms() const { return plural_forms; }
	String get_plural_rule() const { return plural_rule; }
	// The form index the rule gives for p_n; 0 without a rule.
	int evaluate_plural_rule(int p_n) const;
	// The root of the parsed rule (null before a header is set).
	Ref<EQNode> get_plural_rule_tree() const { return equi_tests; }

	TranslationPO();
	~TranslationPO();
};
