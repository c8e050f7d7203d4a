#pragma once

// The text notation of values: the reader (tokens, values, tags and "key = value"
// entries) and the writer whose output the reader accepts. Text scenes and resources,
// the project file, configuration files and importer metadata all use it.

#include "core/error/error_list.h"
#include "core/io/file_access.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant.h"

class Resource;

class VariantParser {
public:
	// Source of characters with a readahead buffer and one pushed-back character.
	struct Stream {
	private:
		enum {
			READAHEAD_SIZE = 2048
		};

		char32_t buffer[READAHEAD_SIZE];
		uint32_t buffer_pos = 0;
		uint32_t buffer_filled = 0;
		bool end_reached = false;

	public:
		// Read a block at a time (true) or one character at a time.
		bool buffered = true;
		// A character given back by the tokenizer or the entry reader; 0 for none.
		char32_t pushed_back = 0;

		// Fills up to p_num_chars characters; 0 means the end.
		virtual uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) = 0;
		virtual bool _at_end() const = 0;
		// Whether each character is one byte of UTF-8 text (decoded inside strings).
		virtual bool reads_utf8() const = 0;

		// The next character, or 0 at the end of input.
		char32_t next_char();
		bool at_end() const;

		virtual ~Stream() {}
	};

	// Bytes of an open file, one character per byte; strings are decoded as UTF-8.
	struct StreamFile : public Stream {
		Ref<FileAccess> file;

		virtual uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) override;
		virtual bool _at_end() const override;
		virtual bool reads_utf8() const override { return true; }

		StreamFile() {}
		explicit StreamFile(const Ref<FileAccess> &p_file) :
				file(p_file) {}
	};

	struct StreamString : public Stream {
		String text;
		int32_t position = 0;

		virtual uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) override;
		virtual bool _at_end() const override;
		virtual bool reads_utf8() const override { return false; }

		StreamString() {}
		explicit StreamString(const String &p_text) :
				text(p_text) {}

	private:
		// Set once a read found no characters left, so that a stream read one
		// character at a time still reports its end.
		bool read_past_end = false;
	};

	typedef Error (*ResourceCallback)(void *p_user_data, Stream *p_stream, Ref<Resource> &r_res, int &r_line, String &r_err_str);

	struct ResourceCallbacks {
		void *user_data = nullptr;
		ResourceCallback on_resource = nullptr;
		ResourceCallback on_ext_resource = nullptr;
		ResourceCallback on_sub_resource = nullptr;
	};

	enum TokenKind : int32_t {
		TOKEN_BRACE_OPEN,
		TOKEN_BRACE_CLOSE,
		TOKEN_BRACKET_OPEN,
		TOKEN_BRACKET_CLOSE,
		TOKEN_PAREN_OPEN,
		TOKEN_PAREN_CLOSE,
		TOKEN_IDENTIFIER,
		TOKEN_STRING,
		TOKEN_STRING_NAME,
		TOKEN_NUMBER,
		TOKEN_COLOR,
		TOKEN_COLON,
		TOKEN_COMMA,
		TOKEN_PERIOD,
		TOKEN_EQUAL,
		TOKEN_EOF,
		TOKEN_ERROR,
		TOKEN_MAX
	};

	// Display names used in messages, quotes included ("'{'", "identifier", "EOF" ...).
	static const char *tk_name[TOKEN_MAX];

	struct Token {
		TokenKind kind = TOKEN_EOF;
		Variant value;
	};

	struct Tag {
		String name;
		HashMap<String, Variant> fields;
	};

	// Nesting of arrays, dictionaries, objects and typed containers that the reader
	// follows before it gives up; deeper input fails instead of exhausting the stack.
	static constexpr int MAX_NESTING_DEPTH = 256;

	enum SpecialFloat {
		SPECIAL_FLOAT_NONE,
		SPECIAL_FLOAT_INF,
		SPECIAL_FLOAT_INF_NEG,
		SPECIAL_FLOAT_NAN,
	};

private:
	template <typename T>
	static Error _read_number_list(Stream *p_stream, Vector<T> &r_list, int &r_line, String &r_err_str, const char *p_element_message);
	static Error _read_fixed_reals(Stream *p_stream, real_t *r_values, int p_count, int &r_line, String &r_err_str);
	static Error _read_fixed_ints(Stream *p_stream, int32_t *r_values, int p_count, int &r_line, String &r_err_str);
	static Error _read_identifier_value(const String &p_id, Token &p_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceCallbacks *p_callbacks);
	static Error _read_object(Token &p_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceCallbacks *p_callbacks);
	static Error _read_resource(const String &p_id, Token &p_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceCallbacks *p_callbacks);
	static Error _read_container_type(Token &p_token, Stream *p_stream, int &r_line, String &r_err_str, ResourceCallbacks *p_callbacks, TokenKind p_fallback_token, Variant::Type &r_type, StringName &r_class_name, Variant &r_script, bool &r_next_read);
	static Error _read_typed_array(Token &p_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceCallbacks *p_callbacks);
	static bool _expect_token(Stream *p_stream, Token &r_token, int &r_line, String &r_err_str, TokenKind p_kind, const char *p_message);
	static Error _read_typed_dictionary(Token &p_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceCallbacks *p_callbacks);

public:
	static Error get_token(Stream *p_stream, Token &r_token, int &r_line, String &r_err_str);

	// Reads one value whose first token (already read) is p_token; p_token is reused
	// for the following tokens. On failure r_value is left unchanged.
	static Error read_value(Token &p_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceCallbacks *p_callbacks = nullptr);
	static Error read_variant(Stream *p_stream, Variant &r_ret, String &r_err_str, int &r_line, ResourceCallbacks *p_callbacks = nullptr);

	static Error read_array_items(Array &r_array, Stream *p_stream, int &r_line, String &r_err_str, ResourceCallbacks *p_callbacks = nullptr);
	static Error read_dictionary_items(Dictionary &r_dict, Stream *p_stream, int &r_line, String &r_err_str, ResourceCallbacks *p_callbacks = nullptr);
	static Error read_number_list(Stream *p_stream, Vector<double> &r_list, int &r_line, String &r_err_str);
	static Error read_number_list(Stream *p_stream, Vector<float> &r_list, int &r_line, String &r_err_str);
	static Error read_number_list(Stream *p_stream, Vector<int32_t> &r_list, int &r_line, String &r_err_str);
	static Error read_number_list(Stream *p_stream, Vector<int64_t> &r_list, int &r_line, String &r_err_str);
	static Error read_byte_array(Stream *p_stream, Vector<uint8_t> &r_list, int &r_line, String &r_err_str);
	static SpecialFloat special_float_value(const String &p_id, double *r_value = nullptr);

	static Error read_tag(Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, ResourceCallbacks *p_callbacks = nullptr, bool p_simple_tag = false);
	static Error read_tag_body(Token &p_token, Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, ResourceCallbacks *p_callbacks = nullptr, bool p_simple_tag = false);
	static Error parse_assignment_or_tag(Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, String &r_assign, Variant &r_value, ResourceCallbacks *p_callbacks = nullptr, bool p_simple_tag = false);
};

class VariantWriter {
public:
	typedef void (*TextSink)(void *p_user_data, const String &p_piece);
	// The reference text for a resource, or an empty String when the encoder has none.
	typedef String (*ResourceEncoder)(void *p_user_data, const Ref<Resource> &p_resource);

	// Containers and objects deeper than this are cut (written empty or as null).
	static constexpr int MAX_RECURSION_DEPTH = 100;

	static String format_real(double p_value, bool p_compatible);
	static String format_real(float p_value, bool p_compatible);
	static String resource_reference_text(const String &p_path);

	static Error write(const Variant &p_variant, TextSink p_sink, void *p_sink_user_data, ResourceEncoder p_encoder, void *p_encoder_user_data, int p_depth = 0, bool p_compatible = true);
	static Error write_to_string(const Variant &p_variant, String &r_string, ResourceEncoder p_encoder = nullptr, void *p_encoder_user_data = nullptr, bool p_compatible = true);
};
