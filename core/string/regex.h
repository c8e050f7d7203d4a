#pragma once

// Perl-compatible regular expressions over String. PCRE2 runs on 32-bit code
// units, so String's code points go to it unchanged and every offset is a
// character index.

#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"

class RegExMatch : public RefCounted {
	ZVCLASS(RegExMatch, RefCounted);

	struct Range {
		int32_t start = 0;
		int32_t end = 0;
	};

	String subject;
	LocalVector<Range> group_ranges;
	HashMap<String, int32_t> names;

	friend class RegEx;

protected:
	static void _bind_methods();

	// -1 for an unknown group: an index out of range, a name not in the match, another type.
	int32_t _find(const Variant &p_name) const;

public:
	String get_subject() const;
	int32_t get_group_count() const;
	Dictionary get_names() const;

	Vector<String> get_strings() const;
	String get_string(const Variant &p_name = 0) const;
	int32_t get_start(const Variant &p_name = 0) const;
	int32_t get_end(const Variant &p_name = 0) const;

	RegExMatch() {}
};

class RegEx : public RefCounted {
	ZVCLASS(RegEx, RefCounted);

	void *general_context = nullptr;
	void *compiled_code = nullptr;
	String pattern_text;

	void _pattern_info(uint32_t p_what, void *p_where) const;
	int _substitute_into(const String &p_subject, const String &p_replacement, int p_offset, int p_end, uint32_t p_flags, String &r_output) const;

protected:
	static void _bind_methods();

	// The one-argument forms that older scripts call.
	static Ref<RegEx> _create_from_string_bind_compat(const String &p_pattern);
	Error _compile_bind_compat(const String &p_pattern);

public:
	static Ref<RegEx> create_from_string(const String &p_pattern, bool p_show_error = true);

	void clear();
	Error compile(const String &p_pattern, bool p_show_error = true);

	Ref<RegExMatch> search(const String &p_subject, int p_offset = 0, int p_end = -1) const;
	TypedArray<RegExMatch> search_all(const String &p_subject, int p_offset = 0, int p_end = -1) const;
	String sub(const String &p_subject, const String &p_replacement, bool p_all = false, int p_offset = 0, int p_end = -1) const;

	bool is_valid() const;
	String get_pattern() const;
	int get_group_count() const;
	Vector<String> get_names() const;

	RegEx();
	RegEx(const String &p_pattern);
	~RegEx();
};
