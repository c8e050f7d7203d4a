#include "core/string/translation_po.h"

#include "core/math/expression.h"
#include "core/object/class_db.h"

// Rules nest one level per '?'; real catalogues need a handful. Deeper text is kept
// as one condition, so hostile headers cannot exhaust the stack.
static const int MAX_PLURAL_RULE_DEPTH = 64;

TranslationPO::TranslationPO() {
}

TranslationPO::~TranslationPO() {
}

/* Plural rules */

int TranslationPO::_find_unquoted(const String &p_src, char32_t p_chr) const {
	const int len = p_src.length();
	if (len == 0) {
		return -1;
	}
	const char32_t *src = p_src.get_data();
	bool in_group = false;
	for (int i = 0; i < len; i++) {
		if (in_group) {
			if (src[i] == ')') {
				in_group = false; // Groups do not nest: the first ')' closes them all.
			}
		} else {
			if (src[i] == '(') {
				in_group = true;
			} else if (src[i] == p_chr) {
				return i;
			}
		}
	}
	return -1;
}

void TranslationPO::_build_plural_rule_tree(const String &p_rule, const Ref<EQNode> &p_node, int p_depth) {
	String rule = p_rule;

	const int len = rule.length();
	if (len >= 2 && rule[0] == '(' && rule[len - 1] == ')') {
		// Drop one outer pair, but only when it encloses the whole rule.
		int depth = 0;
		bool balanced = true;
		for (int i = 1; i < len - 1; i++) {
			if (rule[i] == '(') {
				depth++;
			} else if (rule[i] == ')') {
				depth--;
				if (depth < 0) {
					balanced = false;
					break;
				}
			}
		}
		if (balanced && depth == 0) {
			rule = rule.substr(1, len - 2);
		}
	}

	const int q = _find_unquoted(rule, '?');
	const int c = q < 0 ? -1 : _find_unquoted(rule, ':');
	if (q < 0 || c < q || p_depth >= MAX_PLURAL_RULE_DEPTH) {
		// A leaf; also a '?' without its ':' (nothing to split), which then fails to parse.
		p_node->regex = rule.strip_edges();
		return;
	}

	p_node->regex = rule.substr(0, q).strip_edges();

	Ref<EQNode> left;
	left.instantiate();
	_build_plural_rule_tree(rule.substr(q + 1, c - q - 1).strip_edges(), left, p_depth + 1);
	p_node->left = left;

	Ref<EQNode> right;
	right.instantiate();
	_build_plural_rule_tree(rule.substr(c + 1).strip_edges(), right, p_depth + 1);
	p_node->right = right;
}

int TranslationPO::_eq_test(const Ref<EQNode> &p_node, const Variant &p_result) const {
	if (p_node.is_null()) {
		return p_result;
	}

	const Error err = expr->parse(p_node->regex, input_name);
	ERR_FAIL_COND_V_MSG(err != OK, 0, vformat("Cannot parse expression \"%s\". Error: %s", p_node->regex, expr->get_error_text()));

	const Variant result = expr->execute(input_val, nullptr, true, false);
	ERR_FAIL_COND_V_MSG(expr->has_execute_failed(), 0, vformat("Cannot evaluate expression \"%s\".", p_node->regex));

	if (bool(result)) {
		return _eq_test(p_node->left, result);
	}
	return _eq_test(p_node->right, result);
}

int TranslationPO::evaluate_plural_rule(int p_n) const {
	if (equi_tests.is_null() || expr.is_null()) {
		return 0;
	}
	input_val.clear();
	input_val.push_back(p_n);
	return _eq_test(equi_tests, 0);
}

void TranslationPO::set_plural_forms_header(const String &p_plural_header) {
	const int first_eq = p_plural_header.find_char('=');
	const int first_semi = p_plural_header.find_char(';');
	if (first_eq >= 0 && first_semi > first_eq) {
		plural_forms = p_plural_header.substr(first_eq + 1, first_semi - first_eq - 1).to_int();
	} else {
		plural_forms = 0;
	}

	plural_rule = String();
	if (first_semi >= 0) {
		const int rule_eq = p_plural_header.find_char('=', first_semi);
		const int last_semi = p_plural_header.rfind_char(';');
		if (rule_eq >= 0 && last_semi > rule_eq) {
			plural_rule = p_plural_header.substr(rule_eq + 1, last_semi - rule_eq - 1).strip_edges();
		}
	}

	equi_tests.instantiate();
	_build_plural_rule_tree(plural_rule, equi_tests, 0);

	expr.instantiate();
	// One input, whatever number of headers came before.
	input_name.clear();
	input_name.push_back("n");
	last_plural_n = -1;
}

/* Messages */

const Vector<StringName> *TranslationPO::_get_forms(const StringName &p_src_text, const StringName &p_context) const {
	const HashMap<StringName, Vector<StringName>> *context = translation_map.getptr(p_context);
	if (!context) {
		return nullptr;
	}
	return context->getptr(p_src_text);
}

Vector<String> TranslationPO::get_message_list() const {
	List<StringName> keys;
	get_message_keys(&keys);

	Vector<String> msgs;
	msgs.resize(keys.size());
	String *w = msgs.ptrw();
	int idx = 0;
	for (const StringName &E : keys) {
		w[idx++] = E;
	}
	return msgs;
}

Dictionary TranslationPO::_get_messages() const {
	Dictionary d;
	for (const KeyValue<StringName, HashMap<StringName, Vector<StringName>>> &E : translation_map) {
		Dictionary inner;
		for (const KeyValue<StringName, Vector<StringName>> &F : E.value) {
			Vector<String> forms;
			forms.resize(F.value.size());
			for (int i = 0; i < F.value.size(); i++) {
				forms.set(i, F.value[i]);
			}
			inner[F.key] = forms;
		}
		d[E.key] = inner;
	}
	return d;
}

void TranslationPO::_set_messages(const Dictionary &p_messages) {
	for (const KeyValue<Variant, Variant> &E : p_messages) {
		const Dictionary inner = E.value;
		HashMap<StringName, Vector<StringName>> table;
		for (const KeyValue<Variant, Variant> &F : inner) {
			const Vector<String> texts = F.value;
			Vector<StringName> forms;
			forms.resize(texts.size());
			for (int i = 0; i < texts.size(); i++) {
				forms.set(i, StringName(texts[i]));
			}
			table[F.key.operator StringName()] = forms;
		}
		translation_map[E.key.operator StringName()] = table;
	}
}

void TranslationPO::add_message(const StringName &p_src_text, const StringName &p_xlated_text, const StringName &p_context) {
	HashMap<StringName, Vector<StringName>> &map_id_str = translation_map[p_context];

	Vector<StringName> *forms = map_id_str.getptr(p_src_text);
	if (forms) {
		WARN_PRINT(vformat("Double translations for \"%s\" under the same context \"%s\" for locale \"%s\".\nThere should only be one unique translation for a given string under the same context.", String(p_src_text), String(p_context), get_locale()));
		if (forms->is_empty()) {
			forms->push_back(p_xlated_text); // A stored empty list has no form 0 to replace.
		} else {
			forms->set(0, p_xlated_text);
		}
		return;
	}

	Vector<StringName> new_forms;
	new_forms.push_back(p_xlated_text);
	map_id_str[p_src_text] = new_forms;
}

void TranslationPO::add_plural_message(const StringName &p_src_text, const Vector<String> &p_plural_xlated_texts, const StringName &p_context) {
	ERR_FAIL_COND_MSG(p_plural_xlated_texts.size() != plural_forms, vformat("Trying to add plural texts that don't match the required number of plural forms for locale \"%s\".", get_locale()));

	HashMap<StringName, Vector<StringName>> &map_id_str = translation_map[p_context];
	Vector<StringName> *forms = map_id_str.getptr(p_src_text);
	if (forms) {
		WARN_PRINT(vformat("Double translations for \"%s\" under the same context \"%s\" for locale %s.\nThere should only be one unique translation for a given string under the same context.", String(p_src_text), String(p_context), get_locale()));
		forms->clear();
	} else {
		forms = &map_id_str.insert(p_src_text, Vector<StringName>())->value;
	}

	for (int i = 0; i < p_plural_xlated_texts.size(); i++) {
		forms->push_back(StringName(p_plural_xlated_texts[i]));
	}
}

StringName TranslationPO::get_message(const StringName &p_src_text, const StringName &p_context) const {
	const Vector<StringName> *forms = _get_forms(p_src_text, p_context);
	if (!forms) {
		return StringName();
	}
	if (forms->is_empty()) {
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"translation_map[p_context][p_src_text].is_empty()\" is true. Returning: StringName()", vformat("Source text \"%s\" is registered but doesn't have a translation. Please report this bug.", String(p_src_text)));
		return StringName();
	}
	return (*forms)[0];
}

StringName TranslationPO::get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context) const {
	(void)p_plural_text; // The rule picks the form; the source plural is not needed.
	ERR_FAIL_COND_V_MSG(p_n < 0, StringName(), "N passed into translation to get a plural message should not be negative. For negative numbers, use singular translation please. Search \"gettext PO Plural Forms\" online for the documentation on translating negative numbers.");

	const Vector<StringName> *forms = _get_forms(p_src_text, p_context);

	// The last lookup answers while its entry still holds that form (an erase or a
	// replacement may have removed or shortened it since).
	if (forms && p_n == last_plural_n && p_context == last_plural_context && p_src_text == last_plural_key && last_plural_mapped_index < forms->size()) {
		return (*forms)[last_plural_mapped_index];
	}

	if (!forms) {
		return StringName();
	}
	if (forms->is_empty()) {
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"translation_map[p_context][p_src_text].is_empty()\" is true. Returning: StringName()", vformat("Source text \"%s\" is registered but doesn't have a translation. Please report this bug.", String(p_src_text)));
		return StringName();
	}

	const int plural_index = evaluate_plural_rule(p_n);
	if (plural_index < 0 || forms->size() < plural_index + 1) {
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"plural_index < 0 || translation_map[p_context][p_src_text].size() < plural_index + 1\" is true. Returning: StringName()", "Plural index returned or number of plural translations is not valid. Please report this bug.");
		return StringName();
	}

	last_plural_key = p_src_text;
	last_plural_context = p_context;
	last_plural_n = p_n;
	last_plural_mapped_index = plural_index;
	return (*forms)[plural_index];
}

void TranslationPO::erase_message(const StringName &p_src_text, const StringName &p_context) {
	HashMap<StringName, Vector<StringName>> *context = translation_map.getptr(p_context);
	if (!context) {
		return;
	}
	context->erase(p_src_text);
}

void TranslationPO::get_message_keys(List<StringName> *r_messages) const {
	// Only messages without context: the list form has no place for one.
	const HashMap<StringName, Vector<StringName>> *context = translation_map.getptr(StringName());
	if (!context) {
		return;
	}
	for (const KeyValue<StringName, Vector<StringName>> &E : *context) {
		r_messages->push_back(E.key);
	}
}

int TranslationPO::get_message_count() const {
	int count = 0;
	for (const KeyValue<StringName, HashMap<StringName, Vector<StringName>>> &E : translation_map) {
		count += E.value.size();
	}
	return count;
}

Vector<String> TranslationPO::get_translated_message_list() const {
	Vector<String> msgs;
	const HashMap<StringName, Vector<StringName>> *context = translation_map.getptr(StringName());
	if (!context) {
		return msgs;
	}
	for (const KeyValue<StringName, Vector<StringName>> &E : *context) {
		for (const StringName &form : E.value) {
			msgs.push_back(form);
		}
	}
	return msgs;
}

void TranslationPO::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_plural_forms"), &TranslationPO::get_plural_forms);
	ClassDB::bind_method(D_METHOD("get_plural_rule"), &TranslationPO::get_plural_rule);
}
