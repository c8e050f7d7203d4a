// Built-in methods of String and StringName. Every StringName method except its own
// `hash` runs the String operation of the same name on a copy of the name's text, so
// both types answer exactly alike; each shared method is registered on String and then
// at once on StringName, which is the order scripts and extensions list them in.
// No row stores argument names.

#include "core/variant/variant_call.h"

#include "core/string/string_name.h"
#include "core/string/ustring.h"

// Runs a const String operation on the text of a name. The result is what the String
// method gives (a String stays a String, it does not become a name).
template <auto M>
struct _StringNameForward;

template <typename R, typename... P, R (String::*M)(P...) const>
struct _StringNameForward<M> {
	static R call(StringName *p_self, P... p_args) {
		const String text = *p_self;
		return (text.*M)(p_args...);
	}
};

// Picks one overload of a const String operation by its signature.
#define STRING_OVERLOAD(m_ret, m_method, m_args) static_cast<m_ret(String::*) m_args const>(&String::m_method)

// One method on String, then its StringName twin with the same signature and defaults.
#define bind_string_method(m_method, m_arg_names, m_default_args) \
	bind_method(String, m_method, m_arg_names, m_default_args); \
	bind_function(StringName, m_method, _StringNameForward<&String::m_method>::call, m_arg_names, m_default_args)

#define bind_string_methodv(m_name, m_method_ptr, m_arg_names, m_default_args) \
	bind_methodv(String, m_name, m_method_ptr, m_arg_names, m_default_args); \
	bind_function(StringName, m_name, _StringNameForward<m_method_ptr>::call, m_arg_names, m_default_args)

void register_string_builtin_methods() {
	bind_string_method(casecmp_to, sarray(), varray());
	bind_string_method(nocasecmp_to, sarray(), varray());
	bind_string_method(naturalcasecmp_to, sarray(), varray());
	bind_string_method(naturalnocasecmp_to, sarray(), varray());
	bind_string_method(filecasecmp_to, sarray(), varray());
	bind_string_method(filenocasecmp_to, sarray(), varray());
	bind_string_method(length, sarray(), varray());
	bind_string_method(substr, sarray(), varray(-1));
	bind_string_methodv(get_slice, STRING_OVERLOAD(String, get_slice, (const String &, int)), sarray(), varray());
	bind_string_method(get_slicec, sarray(), varray());
	bind_string_methodv(get_slice_count, STRING_OVERLOAD(int, get_slice_count, (const String &)), sarray(), varray());
	bind_string_methodv(find, STRING_OVERLOAD(int, find, (const String &, int)), sarray(), varray(0));
	bind_string_methodv(findn, STRING_OVERLOAD(int, findn, (const String &, int)), sarray(), varray(0));
	bind_string_methodv(count, STRING_OVERLOAD(int, count, (const String &, int, int)), sarray(), varray(0, 0));
	bind_string_methodv(countn, STRING_OVERLOAD(int, countn, (const String &, int, int)), sarray(), varray(0, 0));
	bind_string_methodv(rfind, STRING_OVERLOAD(int, rfind, (const String &, int)), sarray(), varray(-1));
	bind_string_methodv(rfindn, STRING_OVERLOAD(int, rfindn, (const String &, int)), sarray(), varray(-1));
	bind_string_method(match, sarray(), varray());
	bind_string_method(matchn, sarray(), varray());
	bind_string_methodv(begins_with, STRING_OVERLOAD(bool, begins_with, (const String &)), sarray(), varray());
	bind_string_methodv(ends_with, STRING_OVERLOAD(bool, ends_with, (const String &)), sarray(), varray());
	bind_string_method(is_subsequence_of, sarray(), varray());
	bind_string_method(is_subsequence_ofn, sarray(), varray());
	bind_string_method(bigrams, sarray(), varray());
	bind_string_method(similarity, sarray(), varray());
	bind_string_method(format, sarray(), varray("{_}"));
	bind_string_methodv(replace, STRING_OVERLOAD(String, replace, (const String &, const String &)), sarray(), varray());
	bind_string_methodv(replacen, STRING_OVERLOAD(String, replacen, (const String &, const String &)), sarray(), varray());
	bind_string_method(replace_char, sarray(), varray());
	bind_string_methodv(replace_chars, STRING_OVERLOAD(String, replace_chars, (const String &, char32_t)), sarray(), varray());
	bind_string_method(remove_char, sarray(), varray());
	bind_string_methodv(remove_chars, STRING_OVERLOAD(String, remove_chars, (const String &)), sarray(), varray());
	bind_string_method(repeat, sarray(), varray());
	bind_string_method(reverse, sarray(), varray());
	bind_string_method(insert, sarray(), varray());
	bind_string_method(erase, sarray(), varray(1));
	bind_string_method(capitalize, sarray(), varray());
	bind_string_method(to_camel_case, sarray(), varray());
	bind_string_method(to_pascal_case, sarray(), varray());
	bind_string_method(to_snake_case, sarray(), varray());
	bind_string_method(to_kebab_case, sarray(), varray());
	bind_string_methodv(split, STRING_OVERLOAD(Vector<String>, split, (const String &, bool, int)), sarray(), varray("", true, 0));
	bind_string_methodv(rsplit, STRING_OVERLOAD(Vector<String>, rsplit, (const String &, bool, int)), sarray(), varray("", true, 0));
	bind_string_method(split_floats, sarray(), varray(true));
	bind_string_method(join, sarray(), varray());
	bind_string_method(to_upper, sarray(), varray());
	bind_string_method(to_lower, sarray(), varray());
	bind_string_method(left, sarray(), varray());
	bind_string_method(right, sarray(), varray());
	bind_string_method(strip_edges, sarray(), varray(true, true));
	bind_string_method(strip_escapes, sarray(), varray());
	bind_string_method(lstrip, sarray(), varray());
	bind_string_method(rstrip, sarray(), varray());
	bind_string_method(get_extension, sarray(), varray());
	bind_string_method(get_basename, sarray(), varray());
	bind_string_method(path_join, sarray(), varray());
	bind_string_method(unicode_at, sarray(), varray());
	bind_string_method(indent, sarray(), varray());
	bind_string_method(dedent, sarray(), varray());

	// StringName answers `hash` with the hash kept in its record, registered last.
	bind_methodv(String, hash, STRING_OVERLOAD(uint32_t, hash, ()), sarray(), varray());

	bind_string_method(md5_text, sarray(), varray());
	bind_string_method(sha1_text, sarray(), varray());
	bind_string_method(sha256_text, sarray(), varray());
	bind_string_method(md5_buffer, sarray(), varray());
	bind_string_method(sha1_buffer, sarray(), varray());
	bind_string_method(sha256_buffer, sarray(), varray());
	bind_string_method(is_empty, sarray(), varray());
	bind_string_method(contains, sarray(), varray());
	bind_string_method(containsn, sarray(), varray());
	bind_string_method(is_absolute_path, sarray(), varray());
	bind_string_method(is_relative_path, sarray(), varray());
	bind_string_method(simplify_path, sarray(), varray());
	bind_string_method(get_base_dir, sarray(), varray());
	bind_string_method(get_file, sarray(), varray());
	bind_string_method(xml_escape, sarray(), varray(false));
	bind_string_method(xml_unescape, sarray(), varray());
	bind_string_method(uri_encode, sarray(), varray());
	bind_string_method(uri_decode, sarray(), varray());
	bind_string_method(uri_file_decode, sarray(), varray());
	bind_string_method(c_escape, sarray(), varray());
	bind_string_method(c_unescape, sarray(), varray());
	bind_string_method(json_escape, sarray(), varray());
	bind_string_method(validate_node_name, sarray(), varray());
	bind_string_method(validate_filename, sarray(), varray());
	bind_string_method(is_valid_ascii_identifier, sarray(), varray());
	bind_string_method(is_valid_unicode_identifier, sarray(), varray());
	// Scripts' `is_valid_identifier` is the ASCII rule.
	bind_string_methodv(is_valid_identifier, &String::is_valid_ascii_identifier, sarray(), varray());
	bind_string_method(is_valid_int, sarray(), varray());
	bind_string_method(is_valid_float, sarray(), varray());
	bind_string_method(is_valid_hex_number, sarray(), varray(false));
	bind_string_method(is_valid_html_color, sarray(), varray());
	bind_string_method(is_valid_ip_address, sarray(), varray());
	bind_string_method(is_valid_filename, sarray(), varray());
	bind_string_methodv(to_int, STRING_OVERLOAD(int64_t, to_int, ()), sarray(), varray());
	bind_string_methodv(to_float, STRING_OVERLOAD(double, to_float, ()), sarray(), varray());
	bind_string_method(hex_to_int, sarray(), varray());
	bind_string_method(bin_to_int, sarray(), varray());
	bind_string_method(lpad, sarray(), varray(" "));
	bind_string_method(rpad, sarray(), varray(" "));
	bind_string_method(pad_decimals, sarray(), varray());
	bind_string_method(pad_zeros, sarray(), varray());
	bind_string_methodv(trim_prefix, STRING_OVERLOAD(String, trim_prefix, (const String &)), sarray(), varray());
	bind_string_methodv(trim_suffix, STRING_OVERLOAD(String, trim_suffix, (const String &)), sarray(), varray());
	bind_string_method(to_ascii_buffer, sarray(), varray());
	bind_string_method(to_utf8_buffer, sarray(), varray());
	bind_string_method(to_utf16_buffer, sarray(), varray());
	bind_string_method(to_utf32_buffer, sarray(), varray());
	bind_string_method(to_wchar_buffer, sarray(), varray());
	bind_string_method(to_multibyte_char_buffer, sarray(), varray(""));
	bind_string_method(hex_decode, sarray(), varray());

	bind_static_methodv(String, num_scientific, static_cast<String (*)(double)>(&String::num_scientific), sarray(), varray());
	bind_static_method(String, num, sarray(), varray(-1));
	bind_static_method(String, num_int64, sarray(), varray(10, false));
	bind_static_method(String, num_uint64, sarray(), varray(10, false));
	bind_static_method(String, chr, sarray(), varray());
	bind_static_method(String, humanize_size, sarray(), varray());

	bind_method(StringName, hash, sarray(), varray());
}

#undef bind_string_methodv
#undef bind_string_method
#undef STRING_OVERLOAD
