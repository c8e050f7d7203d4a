#include "core/string/regex.h"

#include "core/object/class_db.h"
#include "core/os/memory.h"

#define PCRE2_CODE_UNIT_WIDTH 32
#include <pcre2.h>

static_assert(sizeof(char32_t) == sizeof(PCRE2_UCHAR32), "String code points must be PCRE2 code units.");

// The library allocates through the engine, without a size header.
static void *_regex_alloc(PCRE2_SIZE p_size, void * /*p_user*/) {
	return Memory::alloc_static(p_size, false);
}

static void _regex_free(void *p_ptr, void * /*p_user*/) {
	if (p_ptr) {
		Memory::free_static(p_ptr, false);
	}
}

static String _pcre2_message(int p_code) {
	PCRE2_UCHAR32 buf[256];
	const int len = pcre2_get_error_message(p_code, buf, 256);
	if (len < 0) {
		return String();
	}
	return String((const char32_t *)buf, len);
}

////////////////////////////////////////////////////////////////////////////////
// RegExMatch

int32_t RegExMatch::_find(const Variant &p_name) const {
	if (p_name.get_type() == Variant::INT || p_name.get_type() == Variant::FLOAT) {
		const int64_t i = (int64_t)p_name;
		if (i < 0 || i >= (int64_t)group_ranges.size()) {
			return -1;
		}
		return (int32_t)i;
	} else if (p_name.get_type() == Variant::STRING || p_name.get_type() == Variant::STRING_NAME) {
		const int32_t *found = names.getptr((String)p_name);
		return found ? *found : -1;
	}
	return -1;
}

String RegExMatch::get_subject() const {
	return subject;
}

int32_t RegExMatch::get_group_count() const {
	if (group_ranges.is_empty()) {
		return 0;
	}
	return (int32_t)group_ranges.size() - 1;
}

Dictionary RegExMatch::get_names() const {
	Dictionary result;
	for (const KeyValue<String, int32_t> &E : names) {
		result[E.key] = E.value;
	}
	return result;
}

Vector<String> RegExMatch::get_strings() const {
	Vector<String> result;
	for (const Range &r : group_ranges) {
		if (r.start < 0 || r.end < r.start) {
			result.push_back(String());
		} else {
			result.push_back(subject.substr(r.start, r.end - r.start));
		}
	}
	return result;
}

String RegExMatch::get_string(const Variant &p_name) const {
	const int32_t id = _find(p_name);
	if (id < 0) {
		return String();
	}
	const Range &r = group_ranges[id];
	// An end before the start (possible with \K) gives no text rather than "to the end".
	if (r.start < 0 || r.end < r.start) {
		return String();
	}
	return subject.substr(r.start, r.end - r.start);
}

int32_t RegExMatch::get_start(const Variant &p_name) const {
	const int32_t id = _find(p_name);
	if (id < 0) {
		return -1;
	}
	return group_ranges[id].start;
}

int32_t RegExMatch::get_end(const Variant &p_name) const {
	const int32_t id = _find(p_name);
	if (id < 0) {
		return -1;
	}
	return group_ranges[id].end;
}

void RegExMatch::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_subject"), &RegExMatch::get_subject);
	ClassDB::bind_method(D_METHOD("get_group_count"), &RegExMatch::get_group_count);
	ClassDB::bind_method(D_METHOD("get_names"), &RegExMatch::get_names);
	ClassDB::bind_method(D_METHOD("get_strings"), &RegExMatch::get_strings);
	ClassDB::bind_method(D_METHOD("get_string", "name"), &RegExMatch::get_string, DEFVAL(0));
	ClassDB::bind_method(D_METHOD("get_start", "name"), &RegExMatch::get_start, DEFVAL(0));
	ClassDB::bind_method(D_METHOD("get_end", "name"), &RegExMatch::get_end, DEFVAL(0));

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "subject"), "", "get_subject");
	ClassDB::add_property(cls, PropertyInfo(Variant::DICTIONARY, "names"), "", "get_names");
	ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "strings"), "", "get_strings");
}

////////////////////////////////////////////////////////////////////////////////
// RegEx

void RegEx::_pattern_info(uint32_t p_what, void *p_where) const {
	pcre2_pattern_info_32((const pcre2_code_32 *)compiled_code, p_what, p_where);
}

Ref<RegEx> RegEx::create_from_string(const String &p_pattern, bool p_show_error) {
	Ref<RegEx> ret;
	ret.instantiate();
	ret->compile(p_pattern, p_show_error);
	return ret;
}

Ref<RegEx> RegEx::_create_from_string_bind_compat(const String &p_pattern) {
	return create_from_string(p_pattern, true);
}

Error RegEx::_compile_bind_compat(const String &p_pattern) {
	return compile(p_pattern, true);
}

void RegEx::clear() {
	if (compiled_code) {
		pcre2_code_free_32((pcre2_code_32 *)compiled_code);
		compiled_code = nullptr;
	}
}

Error RegEx::compile(const String &p_pattern, bool p_show_error) {
	pattern_text = p_pattern;
	clear();

	int err;
	PCRE2_SIZE offset;
	const uint32_t flags = PCRE2_DUPNAMES;

	pcre2_general_context_32 *gctx = (pcre2_general_context_32 *)general_context;
	pcre2_compile_context_32 *cctx = pcre2_compile_context_create_32(gctx);
	// An empty String may have no buffer at all; hand the library a valid empty text.
	static const PCRE2_UCHAR32 empty_text[1] = { 0 };
	PCRE2_SPTR32 p = pattern_text.is_empty() ? empty_text : (PCRE2_SPTR32)pattern_text.ptr();

	compiled_code = pcre2_compile_32(p, pattern_text.length(), flags, &err, &offset, cctx);

	pcre2_compile_context_free_32(cctx);

	if (!compiled_code) {
		if (p_show_error) {
			const String message = String::num_int64((int64_t)offset) + ": " + _pcre2_message(err);
			ERR_PRINT(message.utf8().get_data());
		}
		return FAILED;
	}
	return OK;
}

Ref<RegExMatch> RegEx::search(const String &p_subject, int p_offset, int p_end) const {
	ERR_FAIL_COND_V(!is_valid(), nullptr);
	ERR_FAIL_COND_V_MSG(p_offset < 0, nullptr, "RegEx search offset must be >= 0");

	int length = p_subject.length();
	if (p_end >= 0 && p_end < length) {
		length = p_end;
	}

	pcre2_code_32 *c = (pcre2_code_32 *)compiled_code;
	pcre2_general_context_32 *gctx = (pcre2_general_context_32 *)general_context;
	pcre2_match_context_32 *mctx = pcre2_match_context_create_32(gctx);
	pcre2_match_data_32 *match = pcre2_match_data_create_from_pattern_32(c, gctx);
	static const PCRE2_UCHAR32 empty_text[1] = { 0 };
	PCRE2_SPTR32 s = p_subject.is_empty() ? empty_text : (PCRE2_SPTR32)p_subject.ptr();

	const int res = pcre2_match_32(c, s, length, p_offset, 0, match, mctx);

	if (res < 0) {
		pcre2_match_data_free_32(match);
		pcre2_match_context_free_32(mctx);
		return nullptr;
	}

	const uint32_t size = pcre2_get_ovector_count_32(match);
	const PCRE2_SIZE *ovector = pcre2_get_ovector_pointer_32(match);

	Ref<RegExMatch> result;
	result.instantiate();
	result->group_ranges.resize(size);
	for (uint32_t i = 0; i < size; i++) {
		// Cut to 32 bits on purpose: PCRE2_UNSET becomes -1.
		result->group_ranges[i].start = (int32_t)ovector[i * 2];
		result->group_ranges[i].end = (int32_t)ovector[i * 2 + 1];
	}

	pcre2_match_data_free_32(match);
	pcre2_match_context_free_32(mctx);

	result->subject = p_subject;

	uint32_t count;
	const char32_t *table;
	uint32_t entry_size;
	_pattern_info(PCRE2_INFO_NAMECOUNT, &count);
	_pattern_info(PCRE2_INFO_NAMETABLE, &table);
	_pattern_info(PCRE2_INFO_NAMEENTRYSIZE, &entry_size);

	for (uint32_t i = 0; i < count; i++) {
		const char32_t id = table[i * entry_size];
		if (id >= size || result->group_ranges[id].start == -1) {
			continue;
		}
		const String name = &table[i * entry_size + 1];
		if (result->names.has(name)) {
			continue;
		}
		result->names.insert(name, (int32_t)id);
	}

	return result;
}

TypedArray<RegExMatch> RegEx::search_all(const String &p_subject, int p_offset, int p_end) const {
	ERR_FAIL_COND_V_MSG(p_offset < 0, Array(), "RegEx search offset must be >= 0");

	int last_end = 0;
	TypedArray<RegExMatch> result;
	Ref<RegExMatch> match = search(p_subject, p_offset, p_end);

	while (match.is_valid()) {
		last_end = match->get_end(0);
		if (match->get_start(0) == last_end) {
			// An empty match would be found again at the same place.
			last_end++;
		}
		result.push_back(match);
		match = search(p_subject, last_end, p_end);
	}
	return result;
}

int RegEx::_substitute_into(const String &p_subject, const String &p_replacement, int p_offset, int p_end, uint32_t p_flags, String &r_output) const {
	const int length = p_subject.length();
	PCRE2_SIZE olength = (PCRE2_SIZE)length + 1;

	// One code unit more than the library is told, as a guard.
	LocalVector<char32_t> output;
	output.resize(olength + 1);

	pcre2_code_32 *c = (pcre2_code_32 *)compiled_code;
	pcre2_general_context_32 *gctx = (pcre2_general_context_32 *)general_context;
	pcre2_match_context_32 *mctx = pcre2_match_context_create_32(gctx);
	pcre2_match_data_32 *match = pcre2_match_data_create_from_pattern_32(c, gctx);

	static const PCRE2_UCHAR32 empty_text[1] = { 0 };
	PCRE2_SPTR32 s = p_subject.is_empty() ? empty_text : (PCRE2_SPTR32)p_subject.ptr();
	PCRE2_SPTR32 r = p_replacement.is_empty() ? empty_text : (PCRE2_SPTR32)p_replacement.ptr();
	PCRE2_UCHAR32 *o = (PCRE2_UCHAR32 *)output.ptr();

	const int effective_end = (p_end >= 0 && p_end < length) ? p_end : length;

	int res = pcre2_substitute_32(c, s, effective_end, p_offset, p_flags, match, mctx, r, p_replacement.length(), o, &olength);

	if (res == PCRE2_ERROR_NOMEMORY) {
		// With the overflow-length flag the library told us the size it needs.
		output.resize(olength + 1);
		o = (PCRE2_UCHAR32 *)output.ptr();
		res = pcre2_substitute_32(c, s, effective_end, p_offset, p_flags, match, mctx, r, p_replacement.length(), o, &olength);
	}

	pcre2_match_data_free_32(match);
	pcre2_match_context_free_32(mctx);

	if (res >= 0) {
		r_output = String((const char32_t *)o, (int)olength) + p_subject.substr(effective_end);
	}
	return res;
}

String RegEx::sub(const String &p_subject, const String &p_replacement, bool p_all, int p_offset, int p_end) const {
	ERR_FAIL_COND_V(!is_valid(), String());
	ERR_FAIL_COND_V_MSG(p_offset < 0, String(), "RegEx sub offset must be >= 0");

	// Basic replacement syntax only: the extended syntax is never turned on.
	uint32_t flags = PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | PCRE2_SUBSTITUTE_UNSET_EMPTY;
	if (p_all) {
		flags |= PCRE2_SUBSTITUTE_GLOBAL;
	}

	String output;
	const int res = _substitute_into(p_subject, p_replacement, p_offset, p_end, flags, output);

	if (res < 0) {
		const String message = "PCRE2 Error: " + _pcre2_message(res);
		ERR_PRINT(message.utf8().get_data());

		if (res == PCRE2_ERROR_NOSUBSTRING) {
			// Groups the pattern lacks expand to nothing.
			flags |= PCRE2_SUBSTITUTE_UNKNOWN_UNSET;
			_substitute_into(p_subject, p_replacement, p_offset, p_end, flags, output);
		}
	}
	return output;
}

bool RegEx::is_valid() const {
	return compiled_code != nullptr;
}

String RegEx::get_pattern() const {
	return pattern_text;
}

int RegEx::get_group_count() const {
	ERR_FAIL_COND_V(!is_valid(), 0);
	uint32_t count;
	_pattern_info(PCRE2_INFO_CAPTURECOUNT, &count);
	return (int)count;
}

Vector<String> RegEx::get_names() const {
	Vector<String> result;
	ERR_FAIL_COND_V(!is_valid(), result);

	uint32_t count;
	const char32_t *table;
	uint32_t entry_size;
	_pattern_info(PCRE2_INFO_NAMECOUNT, &count);
	_pattern_info(PCRE2_INFO_NAMETABLE, &table);
	_pattern_info(PCRE2_INFO_NAMEENTRYSIZE, &entry_size);

	for (uint32_t i = 0; i < count; i++) {
		const String name = &table[i * entry_size + 1];
		if (!result.has(name)) {
			result.append(name);
		}
	}
	return result;
}

RegEx::RegEx() {
	general_context = pcre2_general_context_create_32(&_regex_alloc, &_regex_free, nullptr);
}

RegEx::RegEx(const String &p_pattern) {
	general_context = pcre2_general_context_create_32(&_regex_alloc, &_regex_free, nullptr);
	compile(p_pattern);
}

RegEx::~RegEx() {
	if (compiled_code) {
		pcre2_code_free_32((pcre2_code_32 *)compiled_code);
	}
	pcre2_general_context_free_32((pcre2_general_context_32 *)general_context);
}

void RegEx::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_static_method(cls, D_METHOD("create_from_string", "pattern", "show_error"), &RegEx::create_from_string, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("clear"), &RegEx::clear);
	ClassDB::bind_method(D_METHOD("compile", "pattern", "show_error"), &RegEx::compile, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("search", "subject", "offset", "end"), &RegEx::search, DEFVAL(0), DEFVAL(-1));
	ClassDB::bind_method(D_METHOD("search_all", "subject", "offset", "end"), &RegEx::search_all, DEFVAL(0), DEFVAL(-1));
	ClassDB::bind_method(D_METHOD("sub", "subject", "replacement", "all", "offset", "end"), &RegEx::sub, DEFVAL(false), DEFVAL(0), DEFVAL(-1));
	ClassDB::bind_method(D_METHOD("is_valid"), &RegEx::is_valid);
	ClassDB::bind_method(D_METHOD("get_pattern"), &RegEx::get_pattern);
	ClassDB::bind_method(D_METHOD("get_group_count"), &RegEx::get_group_count);
	ClassDB::bind_method(D_METHOD("get_names"), &RegEx::get_names);

	ClassDB::bind_compatibility_method(D_METHOD("compile", "pattern"), &RegEx::_compile_bind_compat);
	MethodBind *compat_create = create_static_method_bind(&RegEx::_create_from_string_bind_compat);
	compat_create->set_instance_class(cls);
	ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, compat_create, true, "create_from_string", nullptr, 0);
}
