#pragma once

#include "core/error/error_list.h"
#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/hash_set.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant.h"

// Holds one value read from, or to be written as, JSON text.
class JSON : public Resource {
	ZVCLASS(JSON, Resource);

public:
	enum TokenType {
		TK_CURLY_BRACKET_OPEN,
		TK_CURLY_BRACKET_CLOSE,
		TK_BRACKET_OPEN,
		TK_BRACKET_CLOSE,
		TK_IDENTIFIER,
		TK_STRING,
		TK_NUMBER,
		TK_COLON,
		TK_COMMA,
		TK_EOF,
		TK_MAX
	};

	// Deepest container nesting accepted when reading and writing.
	static constexpr int MAX_DEPTH = 1024;

private:
	struct Token {
		TokenType type = TK_EOF;
		Variant value;
	};

	static const char *tk_name[TK_MAX];

	String text;
	Variant data;
	String err_str;
	int err_line = 0;

	static void _stringify(String &r_out, const Variant &p_var, const String &p_indent, int p_cur_indent, bool p_sort_keys, HashSet<uint64_t> &p_markers, bool p_full_precision);
	static void _add_indent(String &r_out, const String &p_indent, int p_size);
	static void _append_escaped(String &r_out, const String &p_str);
	static Error _get_token(const char32_t *p_str, int &index, int p_len, Token &r_token, int &line, String &r_err_str);
	static Error _parse_value(Variant &value, Token &token, const char32_t *p_str, int &index, int p_len, int &line, int p_depth, String &r_err_str);
	static Error _parse_array(Array &array, const char32_t *p_str, int &index, int p_len, int &line, int p_depth, String &r_err_str);
	static Error _parse_object(Dictionary &object, const char32_t *p_str, int &index, int p_len, int &line, int p_depth, String &r_err_str);
	Error _parse_string(const String &p_json, Variant &r_ret, String &r_err_str, int &r_err_line);

protected:
	static void _bind_methods();

private:

	static bool _encode_container_type(Dictionary &r_dict, const String &p_key, const ContainerTypeSpec &p_type, bool p_full_objects);
	static bool _decode_container_type(const Dictionary &p_dict, const String &p_key, ContainerTypeSpec &r_type, bool p_allow_objects);
	static Variant _from_native(const Variant &p_variant, bool p_full_objects, int p_depth);
	static Variant _to_native(const Variant &p_json, bool p_allow_objects, int p_depth);

public:
	Error parse(const String &p_json_string, bool p_keep_text = false);
	String get_parsed_text() const;

	static String stringify(const Variant &p_var, const String &p_indent = "", bool p_sort_keys = true, bool p_full_precision = false);
	static Variant parse_string(const String &p_json_string);

	// Typed encoding: any engine value to a JSON-compatible value and back.
	static Variant from_native(const Variant &p_variant, bool p_full_objects = false);
	static Variant to_native(const Variant &p_json, bool p_allow_objects = false);

	_FORCE_INLINE_ Variant get_data() const { return data; }
	void set_data(const Variant &p_data);
	_FORCE_INLINE_ int get_error_line() const { return err_line; }
	_FORCE_INLINE_ String get_error_message() const { return err_str; }
};

// Makes ".json" files loadable as JSON resources.
class ResourceFormatLoaderJSON : public ResourceFormatLoader {
	ZVCLASS(ResourceFormatLoaderJSON, ResourceFormatLoader);

public:
	virtual Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	virtual void get_recognized_extensions(List<String> *p_extensions) const override;
	virtual bool handles_type(const String &p_type) const override;
	virtual String get_resource_type(const String &p_path) const override;
	// JSON files carry no identifier and need no ".uid" companion.
	virtual int64_t get_resource_uid(const String &p_path) const override;
	virtual bool has_own_uid_support() const override { return true; }
};

// Writes JSON resources back as ".json" text.
class ResourceFormatSaverJSON : public ResourceFormatSaver {
	ZVCLASS(ResourceFormatSaverJSON, ResourceFormatSaver);

public:
	virtual Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	virtual void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;
	virtual bool recognize(const Ref<Resource> &p_resource) const override;
};
