#include "core/variant/variant_parser.h"

#include "core/object/script_language.h"

#include "core/crypto/crypto_core.h"
#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/string/char_utils.h"
#include "core/templates/local_vector.h"

#include <cmath>
#include <limits>

/* Streams */

// The file stream reads into a byte block of the readahead size on the stack.
static constexpr uint32_t READAHEAD_BYTES = 2048;

char32_t VariantParser::Stream::next_char() {
	if (buffer_pos < buffer_filled) {
		return buffer[buffer_pos++];
	}
	buffer_filled = _read_buffer(buffer, buffered ? READAHEAD_SIZE : 1);
	if (buffer_filled > READAHEAD_SIZE) {
		// A stream that claims more than it was asked for must not make us read past the buffer.
		buffer_filled = buffered ? READAHEAD_SIZE : 1;
	}
	if (buffer_filled > 0) {
		buffer_pos = 1;
		return buffer[0];
	}
	buffer_pos = 1;
	end_reached = true;
	return 0;
}

bool VariantParser::Stream::at_end() const {
	if (buffered) {
		return end_reached;
	}
	return _at_end();
}

uint32_t VariantParser::StreamFile::_read_buffer(char32_t *p_buffer, uint32_t p_num_chars) {
	ERR_FAIL_COND_V(!p_num_chars, 0);
	ERR_FAIL_NULL_V(p_buffer, 0);
	ERR_FAIL_COND_V(file.is_null(), 0);

	uint8_t local[READAHEAD_BYTES];
	LocalVector<uint8_t> heap;
	uint8_t *bytes = local;
	if (p_num_chars > READAHEAD_BYTES) {
		heap.resize(p_num_chars);
		bytes = heap.ptr();
	}

	uint64_t num_read = file->get_buffer(bytes, p_num_chars);
	ERR_FAIL_COND_V(num_read == 0xffffffffffffffffULL, 0);
	if (num_read > p_num_chars) {
		// A file layer that claims more than was asked must not make us read past the bytes.
		num_read = p_num_chars;
	}

	for (uint64_t i = 0; i < num_read; i++) {
		p_buffer[i] = bytes[i];
	}
	return (uint32_t)num_read;
}

bool VariantParser::StreamFile::_at_end() const {
	return file.is_null() || file->eof_reached();
}

uint32_t VariantParser::StreamString::_read_buffer(char32_t *p_buffer, uint32_t p_num_chars) {
	ERR_FAIL_COND_V(!p_num_chars, 0);
	ERR_FAIL_NULL_V(p_buffer, 0);

	int64_t available = (int64_t)text.length() - (int64_t)position;
	if (available < 0) {
		available = 0;
	}
	const char32_t *src = text.get_data() + position;
	if (available >= (int64_t)p_num_chars) {
		memcpy(p_buffer, src, p_num_chars * sizeof(char32_t));
		position += (int32_t)p_num_chars;
		return p_num_chars;
	}
	if (available > 0) {
		memcpy(p_buffer, src, available * sizeof(char32_t));
	}
	position += (int32_t)available;
	// The destination holds at least one more slot: available is below the count asked for.
	p_buffer[available] = 0;
	if (available == 0) {
		read_past_end = true;
	}
	return (uint32_t)available;
}

bool VariantParser::StreamString::_at_end() const {
	return position > text.length() || read_past_end;
}

/* Token text scratch */

namespace {

// Token text: 64 characters in place, then a heap block of a power-of-two capacity.
class TokenText {
	static constexpr uint32_t LOCAL_SIZE = 64;
	// Positions in a String are 32-bit signed; longer tokens are refused.
	static constexpr uint32_t MAX_LENGTH = 0x3FFFFFFF;

	char32_t local[LOCAL_SIZE];
	char32_t *heap = nullptr;
	uint32_t capacity = LOCAL_SIZE;
	uint32_t len = 0;

public:
	_FORCE_INLINE_ char32_t *data() { return heap ? heap : local; }
	_FORCE_INLINE_ const char32_t *data() const { return heap ? heap : local; }
	_FORCE_INLINE_ uint32_t length() const { return len; }

	// False when the text cannot grow (too long or out of memory).
	bool push(char32_t p_char) {
		if (unlikely(len + 2 > capacity)) {
			if (len + 2 > MAX_LENGTH) {
				return false;
			}
			const uint32_t new_capacity = next_power_of_2(len + 2);
			char32_t *block = (char32_t *)memalloc(new_capacity * sizeof(char32_t));
			if (!block) {
				return false;
			}
			memcpy(block, data(), len * sizeof(char32_t));
			if (heap) {
				memfree(heap);
			}
			heap = block;
			capacity = new_capacity;
		}
		data()[len++] = p_char;
		data()[len] = 0;
		return true;
	}

	const char32_t *c_str() {
		data()[len] = 0;
		return data();
	}

	String to_string() const { return String(data(), (int)len); }

	void clear() {
		len = 0;
		data()[0] = 0;
	}

	bool contains(char32_t p_char) const {
		const char32_t *d = data();
		for (uint32_t i = 0; i < len; i++) {
			if (d[i] == p_char) {
				return true;
			}
		}
		return false;
	}

	TokenText() { local[0] = 0; }
	~TokenText() {
		if (heap) {
			memfree(heap);
		}
	}
	TokenText(const TokenText &) = delete;
	TokenText &operator=(const TokenText &) = delete;
};

// Raw bytes of a UTF-8 string run, decoded when an escape or the closing quote ends the run.
struct ByteRun {
	LocalVector<uint8_t> bytes;

	bool flush_into(TokenText &r_text) {
		if (bytes.is_empty()) {
			return true;
		}
		String decoded;
		decoded.append_utf8((const char *)bytes.ptr(), (int)bytes.size());
		bytes.clear();
		const char32_t *d = decoded.get_data();
		for (int i = 0; i < decoded.length(); i++) {
			if (!r_text.push(d[i])) {
				return false;
			}
		}
		return true;
	}
};

// Counts the nesting of value reads on this thread so deep input fails cleanly.
thread_local int parse_depth = 0;

struct DepthGuard {
	DepthGuard() { parse_depth++; }
	~DepthGuard() { parse_depth--; }
	bool exceeded() const { return parse_depth > VariantParser::MAX_NESTING_DEPTH; }
};

_FORCE_INLINE_ bool _is_hex(char32_t c) {
	return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

_FORCE_INLINE_ uint32_t _hex_value(char32_t c) {
	if (c >= '0' && c <= '9') {
		return c - '0';
	}
	if (c >= 'a' && c <= 'f') {
		return c - 'a' + 10;
	}
	return c - 'A' + 10;
}

_FORCE_INLINE_ bool _is_digit(char32_t c) {
	return c >= '0' && c <= '9';
}

_FORCE_INLINE_ bool _is_ident_start(char32_t c) {
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// A float as a 64-bit integer without undefined conversions: truncated toward zero,
// saturated at the range ends, NaN as 0.
int64_t _float_to_int64(double p_value) {
	if (std::isnan(p_value)) {
		return 0;
	}
	if (p_value >= 9223372036854775807.0) {
		return std::numeric_limits<int64_t>::max();
	}
	if (p_value <= -9223372036854775808.0) {
		return std::numeric_limits<int64_t>::min();
	}
	return (int64_t)p_value;
}

// A number token's value as a 64-bit integer (ints exactly, floats truncated).
int64_t _number_to_int64(const Variant &p_number) {
	if (p_number.get_type() == Variant::INT) {
		return (int64_t)p_number;
	}
	return _float_to_int64((double)p_number);
}

template <typename T>
struct NumberCast;

template <>
struct NumberCast<double> {
	static double cast(const Variant &p_number) { return (double)p_number; }
	static double cast_special(double p_value) { return p_value; }
};

template <>
struct NumberCast<float> {
	static float cast(const Variant &p_number) { return (float)(double)p_number; }
	static float cast_special(double p_value) { return (float)p_value; }
};

template <>
struct NumberCast<int32_t> {
	// Ints keep their low 32 bits; floats are truncated first.
	static int32_t cast(const Variant &p_number) { return (int32_t)(uint32_t)(uint64_t)_number_to_int64(p_number); }
	static int32_t cast_special(double p_value) { return (int32_t)(uint32_t)(uint64_t)_float_to_int64(p_value); }
};

template <>
struct NumberCast<int64_t> {
	static int64_t cast(const Variant &p_number) { return _number_to_int64(p_number); }
	static int64_t cast_special(double p_value) { return _float_to_int64(p_value); }
};

template <>
struct NumberCast<uint8_t> {
	static uint8_t cast(const Variant &p_number) { return (uint8_t)(uint64_t)_number_to_int64(p_number); }
	static uint8_t cast_special(double p_value) { return (uint8_t)(uint64_t)_float_to_int64(p_value); }
};

template <typename T>
Vector<T> _to_vector(const LocalVector<T> &p_list) {
	Vector<T> result;
	if (p_list.is_empty()) {
		return result;
	}
	if (result.resize(p_list.size()) != OK) {
		return Vector<T>();
	}
	T *w = result.ptrw();
	for (uint32_t i = 0; i < p_list.size(); i++) {
		w[i] = p_list[i];
	}
	return result;
}

} // namespace

/* Tokenizer */

const char *VariantParser::tk_name[TOKEN_MAX] = {
	"'{'",
	"'}'",
	"'['",
	"']'",
	"'('",
	"')'",
	"identifier",
	"string",
	"string_name",
	"number",
	"color",
	"':'",
	"','",
	"'.'",
	"'='",
	"EOF",
	"ERROR",
};

#define TOKEN_FAIL(m_message)         \
	{                                 \
		r_err_str = m_message;        \
		r_token.kind = TOKEN_ERROR;   \
		return ERR_PARSE_ERROR;       \
	}

// Reads the next token and checks its kind; on a mismatch the message replaces any
// tokenizer error text, so callers report what was expected.
bool VariantParser::_expect_token(Stream *p_stream, Token &r_token, int &r_line, String &r_err_str, TokenKind p_kind, const char *p_message) {
	get_token(p_stream, r_token, r_line, r_err_str);
	if (r_token.kind != p_kind) {
		r_err_str = p_message;
		return false;
	}
	return true;
}

Error VariantParser::get_token(Stream *p_stream, Token &r_token, int &r_line, String &r_err_str) {
	ERR_FAIL_NULL_V(p_stream, ERR_INVALID_PARAMETER);

	while (true) {
		char32_t cchar;
		if (p_stream->pushed_back) {
			cchar = p_stream->pushed_back;
			p_stream->pushed_back = 0;
		} else {
			cchar = p_stream->next_char();
			if (p_stream->at_end()) {
				r_token.kind = TOKEN_EOF;
				return OK;
			}
		}

		switch (cchar) {
			case 0: {
				r_token.kind = TOKEN_EOF;
				return OK;
			}
			case '\n': {
				r_line++;
				break;
			}
			case '{': {
				r_token.kind = TOKEN_BRACE_OPEN;
				return OK;
			}
			case '}': {
				r_token.kind = TOKEN_BRACE_CLOSE;
				return OK;
			}
			case '[': {
				r_token.kind = TOKEN_BRACKET_OPEN;
				return OK;
			}
			case ']': {
				r_token.kind = TOKEN_BRACKET_CLOSE;
				return OK;
			}
			case '(': {
				r_token.kind = TOKEN_PAREN_OPEN;
				return OK;
			}
			case ')': {
				r_token.kind = TOKEN_PAREN_CLOSE;
				return OK;
			}
			case ':': {
				r_token.kind = TOKEN_COLON;
				return OK;
			}
			case ',': {
				r_token.kind = TOKEN_COMMA;
				return OK;
			}
			case '.': {
				r_token.kind = TOKEN_PERIOD;
				return OK;
			}
			case '=': {
				r_token.kind = TOKEN_EQUAL;
				return OK;
			}
			case ';': {
				// A comment runs to the end of the line.
				while (true) {
					const char32_t ch = p_stream->next_char();
					if (p_stream->at_end()) {
						r_token.kind = TOKEN_EOF;
						return OK;
					}
					if (ch == '\n') {
						r_line++;
						break;
					}
				}
				break;
			}
			case '#': {
				TokenText color;
				color.push('#');
				while (true) {
					const char32_t ch = p_stream->next_char();
					if (p_stream->at_end()) {
						r_token.kind = TOKEN_EOF;
						return OK;
					}
					if (_is_hex(ch)) {
						if (!color.push(ch)) {
							TOKEN_FAIL("Token too long");
						}
					} else {
						p_stream->pushed_back = ch;
						break;
					}
				}
				r_token.value = Color::html(color.to_string());
				r_token.kind = TOKEN_COLOR;
				return OK;
			}
			case '&':
			case '@':
			case '"': {
				bool string_name = false;
				if (cchar != '"') {
					const char32_t ch = p_stream->next_char();
					if (ch != '"') {
						TOKEN_FAIL("Expected '\"' after '&'");
					}
					string_name = true;
				}

				const bool utf8 = p_stream->reads_utf8();
				TokenText str;
				ByteRun run;
				char32_t pending_lead = 0;

				while (true) {
					char32_t ch = p_stream->next_char();
					if (ch == 0) {
						TOKEN_FAIL("Unterminated string");
					}
					if (ch == '"') {
						if (pending_lead) {
							TOKEN_FAIL("Invalid UTF-16 sequence in string, unpaired lead surrogate");
						}
						break;
					}
					if (ch == '\\') {
						const char32_t next = p_stream->next_char();
						if (next == 0) {
							TOKEN_FAIL("Unterminated string");
						}
						char32_t res = 0;
						switch (next) {
							case 'b':
								res = 8;
								break;
							case 't':
								res = 9;
								break;
							case 'n':
								res = 10;
								break;
							case 'f':
								res = 12;
								break;
							case 'r':
								res = 13;
								break;
							// The writer escapes these two inside names, paths and string arrays.
							case 'a':
								res = 7;
								break;
							case 'v':
								res = 11;
								break;
							case 'u':
							case 'U': {
								const int digits = next == 'u' ? 4 : 6;
								for (int j = 0; j < digits; j++) {
									const char32_t c = p_stream->next_char();
									if (c == 0) {
										TOKEN_FAIL("Unterminated string");
									}
									if (!_is_hex(c)) {
										TOKEN_FAIL("Malformed hex constant in string");
									}
									res = (res << 4) | _hex_value(c);
								}
								// NUL would cut the text short; beyond U+10FFFF is no character.
								if (res == 0 || res > 0x10FFFF) {
									TOKEN_FAIL("Invalid code point in string escape");
								}
							} break;
							default: {
								res = next;
							} break;
						}

						if (utf8 && !run.flush_into(str)) {
							TOKEN_FAIL("Token too long");
						}

						if (res >= 0xD800 && res <= 0xDBFF) {
							if (pending_lead) {
								TOKEN_FAIL("Invalid UTF-16 sequence in string, unpaired lead surrogate");
							}
							pending_lead = res;
							continue;
						} else if (res >= 0xDC00 && res <= 0xDFFF) {
							if (!pending_lead) {
								TOKEN_FAIL("Invalid UTF-16 sequence in string, unpaired trail surrogate");
							}
							res = 0x10000 + ((pending_lead - 0xD800) << 10) + (res - 0xDC00);
							pending_lead = 0;
						} else if (pending_lead) {
							TOKEN_FAIL("Invalid UTF-16 sequence in string, unpaired lead surrogate");
						}
						if (!str.push(res)) {
							TOKEN_FAIL("Token too long");
						}
						continue;
					}

					if (pending_lead) {
						TOKEN_FAIL("Invalid UTF-16 sequence in string, unpaired lead surrogate");
					}
					if (ch == '\n') {
						r_line++;
					}
					if (utf8) {
						run.bytes.push_back((uint8_t)ch);
					} else if (!str.push(ch)) {
						TOKEN_FAIL("Token too long");
					}
				}

				if (utf8 && !run.flush_into(str)) {
					TOKEN_FAIL("Token too long");
				}

				if (string_name) {
					r_token.kind = TOKEN_STRING_NAME;
					r_token.value = StringName(str.to_string());
				} else {
					r_token.kind = TOKEN_STRING;
					r_token.value = str.to_string();
				}
				return OK;
			}
			default: {
				if (cchar <= 32) {
					break;
				}

				if (cchar == '-' || _is_digit(cchar)) {
					TokenText num;
					char32_t c = cchar;
					if (c == '-') {
						num.push('-');
						c = p_stream->next_char();
					}

					if (_is_digit(c)) {
						enum {
							READING_INT,
							READING_DEC,
							READING_EXP,
						} reading = READING_INT;
						bool exp_sign = false;
						bool exp_digits = false;
						bool is_float = false;

						while (true) {
							if (_is_digit(c)) {
								if (reading == READING_EXP) {
									exp_digits = true;
								}
							} else if (reading == READING_INT && c == '.') {
								reading = READING_DEC;
								is_float = true;
							} else if ((reading == READING_INT || reading == READING_DEC) && (c == 'e' || c == 'E')) {
								reading = READING_EXP;
								is_float = true;
							} else if (reading == READING_EXP && (c == '+' || c == '-') && !exp_sign && !exp_digits) {
								exp_sign = true;
							} else {
								break;
							}
							if (!num.push(c)) {
								TOKEN_FAIL("Token too long");
							}
							c = p_stream->next_char();
						}
						p_stream->pushed_back = c;

						r_token.kind = TOKEN_NUMBER;
						if (is_float) {
							r_token.value = String::to_float(num.c_str());
						} else {
							r_token.value = String::to_int(num.c_str(), (int)num.length());
						}
						return OK;
					}

					if (_is_ident_start(c)) {
						// "-inf" and the like: an identifier that keeps its minus sign.
						cchar = c;
						TokenText id;
						id.push('-');
						bool first = true;
						while (_is_ident_start(cchar) || (!first && _is_digit(cchar))) {
							if (!id.push(cchar)) {
								TOKEN_FAIL("Token too long");
							}
							cchar = p_stream->next_char();
							first = false;
						}
						p_stream->pushed_back = cchar;
						r_token.kind = TOKEN_IDENTIFIER;
						r_token.value = id.to_string();
						return OK;
					}

					TOKEN_FAIL("Unexpected character");
				}

				if (_is_ident_start(cchar)) {
					TokenText id;
					bool first = true;
					while (_is_ident_start(cchar) || (!first && _is_digit(cchar))) {
						if (!id.push(cchar)) {
							TOKEN_FAIL("Token too long");
						}
						cchar = p_stream->next_char();
						first = false;
					}
					p_stream->pushed_back = cchar;
					r_token.kind = TOKEN_IDENTIFIER;
					r_token.value = id.to_string();
					return OK;
				}

				TOKEN_FAIL("Unexpected character");
			}
		}
	}
}

#undef TOKEN_FAIL

/* Values */

VariantParser::SpecialFloat VariantParser::special_float_value(const String &p_id, double *r_value) {
	SpecialFloat kind = SPECIAL_FLOAT_NONE;
	double value = 0;
	if (p_id == "inf") {
		kind = SPECIAL_FLOAT_INF;
		value = std::numeric_limits<double>::infinity();
	} else if (p_id == "-inf" || p_id == "inf_neg") {
		kind = SPECIAL_FLOAT_INF_NEG;
		value = -std::numeric_limits<double>::infinity();
	} else if (p_id == "nan") {
		kind = SPECIAL_FLOAT_NAN;
		value = std::numeric_limits<double>::quiet_NaN();
	}
	if (r_value && kind != SPECIAL_FLOAT_NONE) {
		*r_value = value;
	}
	return kind;
}

template <typename T>
Error VariantParser::_read_number_list(Stream *p_stream, Vector<T> &r_list, int &r_line, String &r_err_str, const char *p_element_message) {
	Token token;
	get_token(p_stream, token, r_line, r_err_str);
	if (token.kind != TOKEN_PAREN_OPEN) {
		r_err_str = "Expected '(' in constructor";
		return ERR_PARSE_ERROR;
	}

	LocalVector<T> list;
	bool first = true;
	while (true) {
		get_token(p_stream, token, r_line, r_err_str);
		if (first && token.kind == TOKEN_PAREN_CLOSE) {
			break;
		}
		first = false;

		if (token.kind == TOKEN_NUMBER) {
			list.push_back(NumberCast<T>::cast(token.value));
		} else {
			double special = 0;
			if (token.kind == TOKEN_IDENTIFIER && special_float_value(token.value, &special) != SPECIAL_FLOAT_NONE) {
				list.push_back(NumberCast<T>::cast_special(special));
			} else {
				r_err_str = p_element_message;
				return ERR_PARSE_ERROR;
			}
		}

		get_token(p_stream, token, r_line, r_err_str);
		if (token.kind == TOKEN_PAREN_CLOSE) {
			break;
		}
		if (token.kind != TOKEN_COMMA) {
			r_err_str = "Expected ',' or ')' in constructor";
			return ERR_PARSE_ERROR;
		}
	}

	r_list = _to_vector(list);
	return OK;
}

Error VariantParser::read_number_list(Stream *p_stream, Vector<double> &r_list, int &r_line, String &r_err_str) {
	return _read_number_list(p_stream, r_list, r_line, r_err_str, "Expected float in constructor");
}

Error VariantParser::read_number_list(Stream *p_stream, Vector<float> &r_list, int &r_line, String &r_err_str) {
	return _read_number_list(p_stream, r_list, r_line, r_err_str, "Expected float in constructor");
}

Error VariantParser::read_number_list(Stream *p_stream, Vector<int32_t> &r_list, int &r_line, String &r_err_str) {
	return _read_number_list(p_stream, r_list, r_line, r_err_str, "Expected float in constructor");
}

Error VariantParser::read_number_list(Stream *p_stream, Vector<int64_t> &r_list, int &r_line, String &r_err_str) {
	return _read_number_list(p_stream, r_list, r_line, r_err_str, "Expected float in constructor");
}

static Error _expected_arguments(String &r_err_str, int p_count) {
	r_err_str = "Expected " + String::num_int64(p_count) + " arguments for constructor";
	return ERR_PARSE_ERROR;
}

Error VariantParser::_read_fixed_reals(Stream *p_stream, real_t *r_values, int p_count, int &r_line, String &r_err_str) {
	Vector<float> list;
	Error err = read_number_list(p_stream, list, r_line, r_err_str);
	if (err != OK) {
		return err;
	}
	if (list.size() != p_count) {
		return _expected_arguments(r_err_str, p_count);
	}
	for (int i = 0; i < p_count; i++) {
		r_values[i] = list[i];
	}
	return OK;
}

Error VariantParser::_read_fixed_ints(Stream *p_stream, int32_t *r_values, int p_count, int &r_line, String &r_err_str) {
	Vector<int32_t> list;
	Error err = read_number_list(p_stream, list, r_line, r_err_str);
	if (err != OK) {
		return err;
	}
	if (list.size() != p_count) {
		return _expected_arguments(r_err_str, p_count);
	}
	for (int i = 0; i < p_count; i++) {
		r_values[i] = list[i];
	}
	return OK;
}

Error VariantParser::read_byte_array(Stream *p_stream, Vector<uint8_t> &r_list, int &r_line, String &r_err_str) {
	Token token;
	get_token(p_stream, token, r_line, r_err_str);
	if (token.kind != TOKEN_PAREN_OPEN) {
		r_err_str = "Expected '(' in constructor";
		return ERR_PARSE_ERROR;
	}

	get_token(p_stream, token, r_line, r_err_str);
	if (token.kind == TOKEN_PAREN_CLOSE) {
		r_list = Vector<uint8_t>();
		return OK;
	}

	if (token.kind == TOKEN_STRING) {
		const CharString base64 = String(token.value).ascii();
		const size_t text_len = (size_t)base64.length();
		Vector<uint8_t> bytes;
		if (bytes.resize((int64_t)(text_len / 4) * 3 + 1) != OK) {
			r_err_str = "Invalid base64-encoded string";
			return ERR_PARSE_ERROR;
		}
		size_t decoded = 0;
		if (CryptoCore::b64_decode(bytes.ptrw(), (size_t)bytes.size(), &decoded, (const uint8_t *)base64.get_data(), text_len) != OK) {
			r_err_str = "Invalid base64-encoded string";
			return ERR_PARSE_ERROR;
		}
		bytes.resize((int64_t)decoded);

		get_token(p_stream, token, r_line, r_err_str);
		if (token.kind != TOKEN_PAREN_CLOSE) {
			r_err_str = "Expected ')' in constructor";
			return ERR_PARSE_ERROR;
		}
		r_list = bytes;
		return OK;
	}

	if (token.kind != TOKEN_NUMBER && token.kind != TOKEN_IDENTIFIER) {
		r_err_str = "Expected base64 string, or list of numbers in constructor";
		return ERR_PARSE_ERROR;
	}

	LocalVector<uint8_t> list;
	while (true) {
		if (token.kind == TOKEN_NUMBER) {
			list.push_back(NumberCast<uint8_t>::cast(token.value));
		} else {
			double special = 0;
			if (token.kind == TOKEN_IDENTIFIER && special_float_value(token.value, &special) != SPECIAL_FLOAT_NONE) {
				list.push_back(NumberCast<uint8_t>::cast_special(special));
			} else {
				r_err_str = "Expected number in constructor";
				return ERR_PARSE_ERROR;
			}
		}

		get_token(p_stream, token, r_line, r_err_str);
		if (token.kind == TOKEN_PAREN_CLOSE) {
			break;
		}
		if (token.kind != TOKEN_COMMA) {
			r_err_str = "Expected ',' or ')' in constructor";
			return ERR_PARSE_ERROR;
		}
		get_token(p_stream, token, r_line, r_err_str);
	}

	r_list = _to_vector(list);
	return OK;
}

Error VariantParser::read_array_items(Array &r_array, Stream *p_stream, int &r_line, String &r_err_str, ResourceCallbacks *p_callbacks) {
	Token token;
	bool need_comma = false;

	while (true) {
		if (p_stream->at_end()) {
			r_err_str = "Unexpected EOF while parsing array";
			return ERR_FILE_CORRUPT;
		}

		Error err = get_token(p_stream, token, r_line, r_err_str);
		if (err != OK) {
			return err;
		}

		if (token.kind == TOKEN_BRACKET_CLOSE) {
			return OK;
		}

		if (need_comma) {
			if (token.kind != TOKEN_COMMA) {
				r_err_str = "Expected ','";
				return ERR_PARSE_ERROR;
			}
			need_comma = false;
			continue;
		}

		Variant value;
		err = read_value(token, value, p_stream, r_line, r_err_str, p_callbacks);
		if (err != OK) {
			return err;
		}
		r_array.push_back(value);
		need_comma = true;
	}
}

Error VariantParser::read_dictionary_items(Dictionary &r_dict, Stream *p_stream, int &r_line, String &r_err_str, ResourceCallbacks *p_callbacks) {
	bool at_key = true;
	Variant key;
	Token token;
	bool need_comma = false;

	while (true) {
		if (p_stream->at_end()) {
			r_err_str = "Unexpected EOF while parsing dictionary";
			return ERR_FILE_CORRUPT;
		}

		if (at_key) {
			Error err = get_token(p_stream, token, r_line, r_err_str);
			if (err != OK) {
				return err;
			}

			if (token.kind == TOKEN_BRACE_CLOSE) {
				return OK;
			}

			if (need_comma) {
				if (token.kind != TOKEN_COMMA) {
					r_err_str = "Expected '}' or ','";
					return ERR_PARSE_ERROR;
				}
				need_comma = false;
				continue;
			}

			err = read_value(token, key, p_stream, r_line, r_err_str, p_callbacks);
			if (err != OK) {
				return err;
			}

			err = get_token(p_stream, token, r_line, r_err_str);
			if (err != OK) {
				return err;
			}
			if (token.kind != TOKEN_COLON) {
				r_err_str = "Expected ':'";
				return ERR_PARSE_ERROR;
			}
			at_key = false;
		} else {
			Error err = get_token(p_stream, token, r_line, r_err_str);
			if (err != OK) {
				return err;
			}

			Variant value;
			err = read_value(token, value, p_stream, r_line, r_err_str, p_callbacks);
			if (err != OK && err != ERR_FILE_MISSING_DEPENDENCIES) {
				return err;
			}
			// A missing dependency keeps the entry, with no value.
			r_dict[key] = err == OK ? value : Variant();
			need_comma = true;
			at_key = true;
		}
	}
}

// Every form that nests values (arrays, dictionaries, objects, typed containers) counts one level.
#define CHECK_NESTING_DEPTH                                                                                                          \
	DepthGuard depth_guard;                                                                                                          \
	if (depth_guard.exceeded()) {                                                                                                    \
		r_err_str = "Value nested too deeply (more than " + String::num_int64(VariantParser::MAX_NESTING_DEPTH) + " levels)"; \
		return ERR_PARSE_ERROR;                                                                                                      \
	}

Error VariantParser::read_value(Token &p_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceCallbacks *p_callbacks) {
	ERR_FAIL_NULL_V(p_stream, ERR_INVALID_PARAMETER);

	switch (p_token.kind) {
		case TOKEN_BRACE_OPEN: {
			CHECK_NESTING_DEPTH;
			Dictionary dict;
			Error err = read_dictionary_items(dict, p_stream, r_line, r_err_str, p_callbacks);
			if (err != OK) {
				return err;
			}
			r_value = dict;
			return OK;
		}
		case TOKEN_BRACKET_OPEN: {
			CHECK_NESTING_DEPTH;
			Array array;
			Error err = read_array_items(array, p_stream, r_line, r_err_str, p_callbacks);
			if (err != OK) {
				return err;
			}
			r_value = array;
			return OK;
		}
		case TOKEN_STRING:
		case TOKEN_STRING_NAME:
		case TOKEN_NUMBER:
		case TOKEN_COLOR: {
			r_value = p_token.value;
			return OK;
		}
		case TOKEN_IDENTIFIER: {
			const String id = p_token.value;
			return _read_identifier_value(id, p_token, r_value, p_stream, r_line, r_err_str, p_callbacks);
		}
		default: {
			const int kind = (int)p_token.kind;
			const char *name = (kind >= 0 && kind < TOKEN_MAX) ? tk_name[kind] : "ERROR";
			r_err_str = vformat("Expected value, got '%s'", String(name));
			return ERR_PARSE_ERROR;
		}
	}
}

Error VariantParser::_read_identifier_value(const String &p_id, Token &p_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceCallbacks *p_callbacks) {
	const String &id = p_id;
	Error err = OK;

	if (id == "true") {
		r_value = true;
		return OK;
	}
	if (id == "false") {
		r_value = false;
		return OK;
	}
	if (id == "null" || id == "nil") {
		r_value = Variant();
		return OK;
	}
	{
		double special = 0;
		if (special_float_value(id, &special) != SPECIAL_FLOAT_NONE) {
			r_value = special;
			return OK;
		}
	}

	if (id == "Vector2") {
		real_t v[2];
		if ((err = _read_fixed_reals(p_stream, v, 2, r_line, r_err_str)) != OK) {
			return err;
		}
		r_value = Vector2(v[0], v[1]);
		return OK;
	}
	if (id == "Vector2i") {
		int32_t v[2];
		if ((err = _read_fixed_ints(p_stream, v, 2, r_line, r_err_str)) != OK) {
			return err;
		}
		r_value = Vector2i(v[0], v[1]);
		return OK;
	}
	if (id == "Rect2") {
		real_t v[4];
		if ((err = _read_fixed_reals(p_stream, v, 4, r_line, r_err_str)) != OK) {
			return err;
		}
		r_value = Rect2(v[0], v[1], v[2], v[3]);
		return OK;
	}
	if (id == "Rect2i") {
		int32_t v[4];
		if ((err = _read_fixed_ints(p_stream, v, 4, r_line, r_err_str)) != OK) {
			return err;
		}
		r_value = Rect2i(v[0], v[1], v[2], v[3]);
		return OK;
	}
	if (id == "Vector3") {
		real_t v[3];
		if ((err = _read_fixed_reals(p_stream, v, 3, r_line, r_err_str)) != OK) {
			return err;
		}
		r_value = Vector3(v[0], v[1], v[2]);
		return OK;
	}
	if (id == "Vector3i") {
		int32_t v[3];
		if ((err = _read_fixed_ints(p_stream, v, 3, r_line, r_err_str)) != OK) {
			return err;
		}
		r_value = Vector3i(v[0], v[1], v[2]);
		return OK;
	}
	if (id == "Vector4") {
		real_t v[4];
		if ((err = _read_fixed_reals(p_stream, v, 4, r_line, r_err_str)) != OK) {
			return err;
		}
		r_value = Vector4(v[0], v[1], v[2], v[3]);
		return OK;
	}
	if (id == "Vector4i") {
		int32_t v[4];
		if ((err = _read_fixed_ints(p_stream, v, 4, r_line, r_err_str)) != OK) {
			return err;
		}
		r_value = Vector4i(v[0], v[1], v[2], v[3]);
		return OK;
	}
	if (id == "Transform2D" || id == "Matrix32") {
		real_t v[6];
		if ((err = _read_fixed_reals(p_stream, v, 6, r_line, r_err_str)) != OK) {
			return err;
		}
		Transform2D m;
		m.columns[0] = Vector2(v[0], v[1]);
		m.columns[1] = Vector2(v[2], v[3]);
		m.columns[2] = Vector2(v[4], v[5]);
		r_value = m;
		return OK;
	}
	if (id == "Plane") {
		real_t v[4];
		if ((err = _read_fixed_reals(p_stream, v, 4, r_line, r_err_str)) != OK) {
			return err;
		}
		r_value = Plane(Vector3(v[0], v[1], v[2]), v[3]);
		return OK;
	}
	if (id == "Quaternion" || id == "Quat") {
		real_t v[4];
		if ((err = _read_fixed_reals(p_stream, v, 4, r_line, r_err_str)) != OK) {
			return err;
		}
		Quaternion q;
		q.x = v[0];
		q.y = v[1];
		q.z = v[2];
		q.w = v[3];
		r_value = q;
		return OK;
	}
	if (id == "AABB" || id == "Rect3") {
		real_t v[6];
		if ((err = _read_fixed_reals(p_stream, v, 6, r_line, r_err_str)) != OK) {
			return err;
		}
		r_value = ::AABB(Vector3(v[0], v[1], v[2]), Vector3(v[3], v[4], v[5]));
		return OK;
	}
	if (id == "Basis" || id == "Matrix3") {
		real_t v[9];
		if ((err = _read_fixed_reals(p_stream, v, 9, r_line, r_err_str)) != OK) {
			return err;
		}
		Basis b;
		for (int i = 0; i < 3; i++) {
			b.rows[i] = Vector3(v[i * 3 + 0], v[i * 3 + 1], v[i * 3 + 2]);
		}
		r_value = b;
		return OK;
	}
	if (id == "Transform3D" || id == "Transform") {
		real_t v[12];
		if ((err = _read_fixed_reals(p_stream, v, 12, r_line, r_err_str)) != OK) {
			return err;
		}
		Transform3D t;
		for (int i = 0; i < 3; i++) {
			t.basis.rows[i] = Vector3(v[i * 3 + 0], v[i * 3 + 1], v[i * 3 + 2]);
		}
		t.origin = Vector3(v[9], v[10], v[11]);
		r_value = t;
		return OK;
	}
	if (id == "Projection") {
		real_t v[16];
		if ((err = _read_fixed_reals(p_stream, v, 16, r_line, r_err_str)) != OK) {
			return err;
		}
		Projection p;
		for (int i = 0; i < 4; i++) {
			p.columns[i] = Vector4(v[i * 4 + 0], v[i * 4 + 1], v[i * 4 + 2], v[i * 4 + 3]);
		}
		r_value = p;
		return OK;
	}
	if (id == "Color") {
		real_t v[4];
		if ((err = _read_fixed_reals(p_stream, v, 4, r_line, r_err_str)) != OK) {
			return err;
		}
		r_value = Color(v[0], v[1], v[2], v[3]);
		return OK;
	}

	if (id == "NodePath" || id == "RID" || id == "Signal" || id == "Callable") {
		if (!_expect_token(p_stream, p_token, r_line, r_err_str, TOKEN_PAREN_OPEN, "Expected '('")) {
			return ERR_PARSE_ERROR;
		}

		Variant result;
		if (id == "NodePath") {
			if (!_expect_token(p_stream, p_token, r_line, r_err_str, TOKEN_STRING, "Expected string as argument for NodePath()")) {
				return ERR_PARSE_ERROR;
			}
			result = NodePath(String(p_token.value));
		} else if (id == "RID") {
			get_token(p_stream, p_token, r_line, r_err_str);
			if (p_token.kind == TOKEN_PAREN_CLOSE) {
				r_value = ::RID();
				return OK;
			}
			if (p_token.kind != TOKEN_NUMBER) {
				r_err_str = "Expected number as argument or ')'";
				return ERR_PARSE_ERROR;
			}
			result = ::RID::from_uint64((uint64_t)_number_to_int64(p_token.value));
		} else if (id == "Signal") {
			result = Signal();
		} else {
			result = Callable();
		}

		if (!_expect_token(p_stream, p_token, r_line, r_err_str, TOKEN_PAREN_CLOSE, "Expected ')'")) {
			return ERR_PARSE_ERROR;
		}
		r_value = result;
		return OK;
	}

	if (id == "Object") {
		return _read_object(p_token, r_value, p_stream, r_line, r_err_str, p_callbacks);
	}
	if (id == "Resource" || id == "SubResource" || id == "ExtResource") {
		return _read_resource(id, p_token, r_value, p_stream, r_line, r_err_str, p_callbacks);
	}
	if (id == "Dictionary") {
		return _read_typed_dictionary(p_token, r_value, p_stream, r_line, r_err_str, p_callbacks);
	}
	if (id == "Array") {
		return _read_typed_array(p_token, r_value, p_stream, r_line, r_err_str, p_callbacks);
	}

	if (id == "PackedByteArray" || id == "PoolByteArray" || id == "ByteArray") {
		Vector<uint8_t> list;
		if ((err = read_byte_array(p_stream, list, r_line, r_err_str)) != OK) {
			return err;
		}
		r_value = list;
		return OK;
	}
	if (id == "PackedInt32Array" || id == "PackedIntArray" || id == "PoolIntArray" || id == "IntArray") {
		Vector<int32_t> list;
		if ((err = read_number_list(p_stream, list, r_line, r_err_str)) != OK) {
			return err;
		}
		r_value = list;
		return OK;
	}
	if (id == "PackedInt64Array") {
		Vector<int64_t> list;
		if ((err = read_number_list(p_stream, list, r_line, r_err_str)) != OK) {
			return err;
		}
		r_value = list;
		return OK;
	}
	if (id == "PackedFloat32Array" || id == "PackedRealArray" || id == "PoolRealArray" || id == "FloatArray") {
		Vector<float> list;
		if ((err = read_number_list(p_stream, list, r_line, r_err_str)) != OK) {
			return err;
		}
		r_value = list;
		return OK;
	}
	if (id == "PackedFloat64Array") {
		Vector<double> list;
		if ((err = read_number_list(p_stream, list, r_line, r_err_str)) != OK) {
			return err;
		}
		r_value = list;
		return OK;
	}
	if (id == "PackedStringArray" || id == "PoolStringArray" || id == "StringArray") {
		if (!_expect_token(p_stream, p_token, r_line, r_err_str, TOKEN_PAREN_OPEN, "Expected '('")) {
			return ERR_PARSE_ERROR;
		}

		LocalVector<String> list;
		while (true) {
			get_token(p_stream, p_token, r_line, r_err_str);
			if (p_token.kind == TOKEN_PAREN_CLOSE) {
				break;
			}
			if (p_token.kind != TOKEN_STRING) {
				r_err_str = "Expected string";
				return ERR_PARSE_ERROR;
			}
			list.push_back(p_token.value);

			get_token(p_stream, p_token, r_line, r_err_str);
			if (p_token.kind == TOKEN_PAREN_CLOSE) {
				break;
			}
			if (p_token.kind != TOKEN_COMMA) {
				r_err_str = "Expected ',' or ')'";
				return ERR_PARSE_ERROR;
			}
		}
		r_value = _to_vector(list);
		return OK;
	}

	if (id == "PackedVector2Array" || id == "PoolVector2Array" || id == "Vector2Array") {
		Vector<float> list;
		if ((err = read_number_list(p_stream, list, r_line, r_err_str)) != OK) {
			return err;
		}
		const int count = list.size() / 2;
		LocalVector<Vector2> out;
		out.reserve(count);
		for (int i = 0; i < count; i++) {
			out.push_back(Vector2(list[i * 2 + 0], list[i * 2 + 1]));
		}
		r_value = _to_vector(out);
		return OK;
	}
	if (id == "PackedVector3Array" || id == "PoolVector3Array" || id == "Vector3Array") {
		Vector<float> list;
		if ((err = read_number_list(p_stream, list, r_line, r_err_str)) != OK) {
			return err;
		}
		const int count = list.size() / 3;
		LocalVector<Vector3> out;
		out.reserve(count);
		for (int i = 0; i < count; i++) {
			out.push_back(Vector3(list[i * 3 + 0], list[i * 3 + 1], list[i * 3 + 2]));
		}
		r_value = _to_vector(out);
		return OK;
	}
	if (id == "PackedVector4Array" || id == "PoolVector4Array" || id == "Vector4Array") {
		Vector<float> list;
		if ((err = read_number_list(p_stream, list, r_line, r_err_str)) != OK) {
			return err;
		}
		const int count = list.size() / 4;
		LocalVector<Vector4> out;
		out.reserve(count);
		for (int i = 0; i < count; i++) {
			out.push_back(Vector4(list[i * 4 + 0], list[i * 4 + 1], list[i * 4 + 2], list[i * 4 + 3]));
		}
		r_value = _to_vector(out);
		return OK;
	}
	if (id == "PackedColorArray" || id == "PoolColorArray" || id == "ColorArray") {
		Vector<float> list;
		if ((err = read_number_list(p_stream, list, r_line, r_err_str)) != OK) {
			return err;
		}
		const int count = list.size() / 4;
		LocalVector<Color> out;
		out.reserve(count);
		for (int i = 0; i < count; i++) {
			out.push_back(Color(list[i * 4 + 0], list[i * 4 + 1], list[i * 4 + 2], list[i * 4 + 3]));
		}
		r_value = _to_vector(out);
		return OK;
	}

	r_err_str = vformat("Unexpected identifier '%s'", id);
	return ERR_PARSE_ERROR;
}

Error VariantParser::_read_object(Token &p_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceCallbacks *p_callbacks) {
	CHECK_NESTING_DEPTH;

	if (!_expect_token(p_stream, p_token, r_line, r_err_str, TOKEN_PAREN_OPEN, "Expected '('")) {
		return ERR_PARSE_ERROR;
	}

	if (!_expect_token(p_stream, p_token, r_line, r_err_str, TOKEN_IDENTIFIER, "Expected identifier with type of object")) {
		return ERR_PARSE_ERROR;
	}

	const String type = p_token.value;
	Object *obj = ClassDB::instantiate(StringName(type));
	if (!obj) {
		r_err_str = vformat("Can't instantiate Object() of type '%s'", type);
		return ERR_PARSE_ERROR;
	}

	// From here a reference-counted instance lives in its Ref; a plain one is deleted
	// on failure, since nothing else will ever own it.
	Ref<RefCounted> ref = Ref<RefCounted>(Object::cast_to<RefCounted>(obj));
	struct PlainOwner {
		Object *obj = nullptr;
		~PlainOwner() {
			if (obj) {
				memdelete(obj);
			}
		}
	} plain;
	if (ref.is_null()) {
		if (obj->is_ref_counted()) {
			// A reference-counted object that refused its first reference is already going away.
			r_err_str = vformat("Can't instantiate Object() of type '%s'", type);
			return ERR_PARSE_ERROR;
		}
		plain.obj = obj;
	}

	if (!_expect_token(p_stream, p_token, r_line, r_err_str, TOKEN_COMMA, "Expected ',' after object type")) {
		return ERR_PARSE_ERROR;
	}

	bool at_key = true;
	String key;
	bool need_comma = false;

	while (true) {
		if (p_stream->at_end()) {
			r_err_str = "Unexpected EOF while parsing Object()";
			return ERR_FILE_CORRUPT;
		}

		if (at_key) {
			Error err = get_token(p_stream, p_token, r_line, r_err_str);
			if (err != OK) {
				return err;
			}

			if (p_token.kind == TOKEN_PAREN_CLOSE) {
				if (ref.is_valid()) {
					r_value = ref;
				} else {
					plain.obj = nullptr;
					r_value = obj;
				}
				return OK;
			}

			if (need_comma) {
				if (p_token.kind != TOKEN_COMMA) {
					r_err_str = "Expected '}' or ','";
					return ERR_PARSE_ERROR;
				}
				need_comma = false;
				continue;
			}

			if (p_token.kind != TOKEN_STRING) {
				r_err_str = "Expected property name as string";
				return ERR_PARSE_ERROR;
			}
			key = p_token.value;

			err = get_token(p_stream, p_token, r_line, r_err_str);
			if (err != OK) {
				return err;
			}
			if (p_token.kind != TOKEN_COLON) {
				r_err_str = "Expected ':'";
				return ERR_PARSE_ERROR;
			}
			at_key = false;
		} else {
			Error err = get_token(p_stream, p_token, r_line, r_err_str);
			if (err != OK) {
				return err;
			}

			Variant value;
			err = read_value(p_token, value, p_stream, r_line, r_err_str, p_callbacks);
			if (err != OK) {
				return err;
			}
			obj->set(StringName(key), value);
			need_comma = true;
			at_key = true;
		}
	}
}

// Loads a resource by identifier text and path: the identifier's registered path
// first, then the path given.
static Ref<Resource> _load_resource_reference(const String &p_uid_text, const String &p_path) {
	Ref<Resource> res;
	if (!p_uid_text.is_empty()) {
		const ResourceUID::ID uid = ResourceUID::text_to_id(p_uid_text);
		ResourceUID *registry = ResourceUID::get_singleton();
		if (uid != ResourceUID::INVALID_ID && registry && registry->has_id(uid)) {
			const String uid_path = registry->get_id_path(uid);
			if (!uid_path.is_empty()) {
				res = ResourceLoader::load(uid_path, "", ResourceFormatLoader::CACHE_MODE_REUSE);
			}
		}
	}
	if (res.is_null() && !p_path.is_empty()) {
		res = ResourceLoader::load(p_path, "", ResourceFormatLoader::CACHE_MODE_REUSE);
	}
	return res;
}

Error VariantParser::_read_resource(const String &p_id, Token &p_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceCallbacks *p_callbacks) {
	if (!_expect_token(p_stream, p_token, r_line, r_err_str, TOKEN_PAREN_OPEN, "Expected '('")) {
		return ERR_PARSE_ERROR;
	}

	if (p_callbacks) {
		ResourceCallback callback = nullptr;
		bool external = false;
		if (p_id == "Resource") {
			callback = p_callbacks->on_resource;
		} else if (p_id == "SubResource") {
			callback = p_callbacks->on_sub_resource;
		} else {
			callback = p_callbacks->on_ext_resource;
			external = true;
		}

		if (callback) {
			Ref<Resource> res;
			Error err = callback(p_callbacks->user_data, p_stream, res, r_line, r_err_str);
			if (external) {
				// A missing external file leaves a null reference, not a failed read.
				if (err == OK || err == ERR_FILE_NOT_FOUND || err == ERR_FILE_CANT_OPEN || err == ERR_CANT_OPEN) {
					r_value = Variant(res.ptr());
					return OK;
				}
				return err;
			}
			if (err != OK) {
				return err;
			}
			r_value = Variant(res.ptr());
			return OK;
		}
	}

	if (!_expect_token(p_stream, p_token, r_line, r_err_str, TOKEN_STRING, "Expected string as argument for Resource()")) {
		return ERR_PARSE_ERROR;
	}

	String uid_text;
	String path;
	const String first = p_token.value;
	if (first.begins_with("uid://")) {
		uid_text = first;
	} else {
		path = first;
	}

	get_token(p_stream, p_token, r_line, r_err_str);
	if (p_token.kind == TOKEN_COMMA) {
		if (!_expect_token(p_stream, p_token, r_line, r_err_str, TOKEN_STRING, "Expected string in Resource reference")) {
			return ERR_PARSE_ERROR;
		}
		const String second = p_token.value;
		if (second.begins_with("uid://")) {
			if (!uid_text.is_empty()) {
				r_err_str = "Two uid:// paths in one Resource reference";
				return ERR_PARSE_ERROR;
			}
			uid_text = second;
		} else {
			if (!path.is_empty() || !first.begins_with("uid://")) {
				r_err_str = "Two non-uid paths in one Resource reference";
				return ERR_PARSE_ERROR;
			}
			path = second;
		}
		get_token(p_stream, p_token, r_line, r_err_str);
	}

	const Ref<Resource> res = _load_resource_reference(uid_text, path);
	if (res.is_null()) {
		r_err_str = "Can't load resource at path: " + path + " with uid: " + uid_text;
		return ERR_PARSE_ERROR;
	}

	if (p_token.kind != TOKEN_PAREN_CLOSE) {
		r_err_str = "Expected ')'";
		return ERR_PARSE_ERROR;
	}
	r_value = Variant(res.ptr());
	return OK;
}

// Every type name but "Nil", to its type; built once, then only read.
static const HashMap<String, Variant::Type> &_type_name_table() {
	static const HashMap<String, Variant::Type> table = []() {
		HashMap<String, Variant::Type> t;
		for (int i = 1; i < Variant::VARIANT_MAX; i++) {
			t.insert(Variant::get_type_name(Variant::Type(i)), Variant::Type(i));
		}
		return t;
	}();
	return table;
}

Error VariantParser::_read_container_type(Token &p_token, Stream *p_stream, int &r_line, String &r_err_str, ResourceCallbacks *p_callbacks, TokenKind p_fallback_token, Variant::Type &r_type, StringName &r_class_name, Variant &r_script, bool &r_next_read) {
	r_type = Variant::NIL;
	r_class_name = StringName();
	r_script = Variant();
	r_next_read = false;

	const String id = p_token.value;

	const Variant::Type *builtin = _type_name_table().getptr(id);
	if (builtin) {
		r_type = *builtin;
		return OK;
	}

	if (id == "Resource" || id == "SubResource" || id == "ExtResource") {
		Variant resource;
		Error err = read_value(p_token, resource, p_stream, r_line, r_err_str, p_callbacks);
		if (err != OK) {
			// "Array[Resource]": the head names the class, not a reference.
			if (id == "Resource" && err == ERR_PARSE_ERROR && r_err_str == "Expected '('" && p_token.kind == p_fallback_token) {
				r_err_str = String();
				r_type = Variant::OBJECT;
				r_class_name = StringName("Resource");
				r_next_read = true;
				return OK;
			}
			return err;
		}
		// A valid script types the side to its instance base class and itself; any other
		// resource leaves the side untyped.
		Script *script = Object::cast_to<Script>(resource.get_validated_object());
		if (script && script->is_valid()) {
			r_type = Variant::OBJECT;
			r_class_name = script->get_instance_base_type();
			r_script = resource;
		}
		return OK;
	}

	if (ClassDB::class_exists(StringName(id))) {
		r_type = Variant::OBJECT;
		r_class_name = StringName(id);
		return OK;
	}

	// "Variant" or an unknown name: untyped.
	return OK;
}

Error VariantParser::_read_typed_array(Token &p_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceCallbacks *p_callbacks) {
	CHECK_NESTING_DEPTH;

	if (!_expect_token(p_stream, p_token, r_line, r_err_str, TOKEN_BRACKET_OPEN, "Expected '['")) {
		return ERR_PARSE_ERROR;
	}

	if (!_expect_token(p_stream, p_token, r_line, r_err_str, TOKEN_IDENTIFIER, "Expected type identifier")) {
		return ERR_PARSE_ERROR;
	}

	Variant::Type type = Variant::NIL;
	StringName class_name;
	Variant script;
	bool next_read = false;
	Error err = _read_container_type(p_token, p_stream, r_line, r_err_str, p_callbacks, TOKEN_BRACKET_CLOSE, type, class_name, script, next_read);
	if (err != OK) {
		return err;
	}

	if (!next_read) {
		if (!_expect_token(p_stream, p_token, r_line, r_err_str, TOKEN_BRACKET_CLOSE, "Expected ']'")) {
			return ERR_PARSE_ERROR;
		}
	}

	if (!_expect_token(p_stream, p_token, r_line, r_err_str, TOKEN_PAREN_OPEN, "Expected '('")) {
		return ERR_PARSE_ERROR;
	}

	if (!_expect_token(p_stream, p_token, r_line, r_err_str, TOKEN_BRACKET_OPEN, "Expected '['")) {
		return ERR_PARSE_ERROR;
	}

	Array items;
	err = read_array_items(items, p_stream, r_line, r_err_str, p_callbacks);
	if (err != OK) {
		return err;
	}

	if (!_expect_token(p_stream, p_token, r_line, r_err_str, TOKEN_PAREN_CLOSE, "Expected ')'")) {
		return ERR_PARSE_ERROR;
	}

	Array array;
	if (type != Variant::NIL) {
		array.set_typed(type, class_name, script);
	}
	array.assign(items);
	r_value = array;
	return OK;
}

Error VariantParser::_read_typed_dictionary(Token &p_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceCallbacks *p_callbacks) {
	CHECK_NESTING_DEPTH;

	if (!_expect_token(p_stream, p_token, r_line, r_err_str, TOKEN_BRACKET_OPEN, "Expected '['")) {
		return ERR_PARSE_ERROR;
	}

	if (!_expect_token(p_stream, p_token, r_line, r_err_str, TOKEN_IDENTIFIER, "Expected type identifier for key")) {
		return ERR_PARSE_ERROR;
	}

	Variant::Type key_type = Variant::NIL;
	StringName key_class;
	Variant key_script;
	bool next_read = false;
	Error err = _read_container_type(p_token, p_stream, r_line, r_err_str, p_callbacks, TOKEN_COMMA, key_type, key_class, key_script, next_read);
	if (err != OK) {
		return err;
	}

	if (!next_read) {
		if (!_expect_token(p_stream, p_token, r_line, r_err_str, TOKEN_COMMA, "Expected ',' after key type")) {
			return ERR_PARSE_ERROR;
		}
	}

	if (!_expect_token(p_stream, p_token, r_line, r_err_str, TOKEN_IDENTIFIER, "Expected type identifier for value")) {
		return ERR_PARSE_ERROR;
	}

	Variant::Type value_type = Variant::NIL;
	StringName value_class;
	Variant value_script;
	err = _read_container_type(p_token, p_stream, r_line, r_err_str, p_callbacks, TOKEN_BRACKET_CLOSE, value_type, value_class, value_script, next_read);
	if (err != OK) {
		return err;
	}

	if (!next_read) {
		if (!_expect_token(p_stream, p_token, r_line, r_err_str, TOKEN_BRACKET_CLOSE, "Expected ']'")) {
			return ERR_PARSE_ERROR;
		}
	}

	if (!_expect_token(p_stream, p_token, r_line, r_err_str, TOKEN_PAREN_OPEN, "Expected '('")) {
		return ERR_PARSE_ERROR;
	}

	if (!_expect_token(p_stream, p_token, r_line, r_err_str, TOKEN_BRACE_OPEN, "Expected '{'")) {
		return ERR_PARSE_ERROR;
	}

	Dictionary entries;
	err = read_dictionary_items(entries, p_stream, r_line, r_err_str, p_callbacks);
	if (err != OK) {
		return err;
	}

	if (!_expect_token(p_stream, p_token, r_line, r_err_str, TOKEN_PAREN_CLOSE, "Expected ')'")) {
		return ERR_PARSE_ERROR;
	}

	Dictionary dict;
	if (key_type != Variant::NIL || value_type != Variant::NIL) {
		dict.set_typed(key_type, key_class, key_script, value_type, value_class, value_script);
	}
	dict.assign(entries);
	r_value = dict;
	return OK;
}

Error VariantParser::read_variant(Stream *p_stream, Variant &r_ret, String &r_err_str, int &r_line, ResourceCallbacks *p_callbacks) {
	ERR_FAIL_NULL_V(p_stream, ERR_INVALID_PARAMETER);

	Token token;
	Error err = get_token(p_stream, token, r_line, r_err_str);
	if (err != OK) {
		return err;
	}
	if (token.kind == TOKEN_EOF) {
		return ERR_FILE_EOF;
	}
	return read_value(token, r_ret, p_stream, r_line, r_err_str, p_callbacks);
}

/* Tags and assignments */

Error VariantParser::read_tag_body(Token &p_token, Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, ResourceCallbacks *p_callbacks, bool p_simple_tag) {
	ERR_FAIL_NULL_V(p_stream, ERR_INVALID_PARAMETER);

	r_tag.fields.clear();

	if (p_token.kind != TOKEN_BRACKET_OPEN) {
		r_err_str = "Expected '['";
		return ERR_PARSE_ERROR;
	}

	if (p_simple_tag) {
		r_tag.name = String();
		const bool utf8 = p_stream->reads_utf8();
		LocalVector<uint8_t> bytes;
		TokenText text;
		char32_t last = 0;

		while (true) {
			char32_t c;
			if (p_stream->pushed_back) {
				c = p_stream->pushed_back;
				p_stream->pushed_back = 0;
			} else {
				c = p_stream->next_char();
			}
			if (p_stream->at_end()) {
				r_err_str = "Unexpected EOF while parsing simple tag";
				return ERR_PARSE_ERROR;
			}
			if (c == ']' && last != '\\') {
				break;
			}
			last = c;
			if (utf8) {
				bytes.push_back((uint8_t)c);
			} else if (!text.push(c)) {
				r_err_str = "Token too long";
				return ERR_PARSE_ERROR;
			}
		}

		String name;
		if (utf8) {
			if (!bytes.is_empty()) {
				name.append_utf8((const char *)bytes.ptr(), (int)bytes.size());
			}
		} else {
			name = text.to_string();
		}
		r_tag.name = name.strip_edges();
		return OK;
	}

	if (!_expect_token(p_stream, p_token, r_line, r_err_str, TOKEN_IDENTIFIER, "Expected identifier (tag name)")) {
		return ERR_PARSE_ERROR;
	}

	r_tag.name = p_token.value;
	bool parsing_tag = true;

	while (true) {
		if (p_stream->at_end()) {
			r_err_str = vformat("Unexpected EOF while parsing tag '%s'", r_tag.name);
			return ERR_FILE_CORRUPT;
		}

		get_token(p_stream, p_token, r_line, r_err_str);
		if (p_token.kind == TOKEN_BRACKET_CLOSE) {
			break;
		}

		if (parsing_tag && p_token.kind == TOKEN_PERIOD) {
			r_tag.name += ".";
			get_token(p_stream, p_token, r_line, r_err_str);
		} else if (parsing_tag && p_token.kind == TOKEN_COLON) {
			r_tag.name += ":";
			get_token(p_stream, p_token, r_line, r_err_str);
		} else {
			parsing_tag = false;
		}

		if (p_token.kind != TOKEN_IDENTIFIER) {
			r_err_str = "Expected identifier";
			return ERR_PARSE_ERROR;
		}

		const String id = p_token.value;

		if (parsing_tag) {
			r_tag.name += id;
			continue;
		}

		if (!_expect_token(p_stream, p_token, r_line, r_err_str, TOKEN_EQUAL, "Expected '=' after identifier")) {
			return ERR_PARSE_ERROR;
		}

		get_token(p_stream, p_token, r_line, r_err_str);
		Variant value;
		Error err = read_value(p_token, value, p_stream, r_line, r_err_str, p_callbacks);
		if (err != OK) {
			return err;
		}

		r_tag.fields[id] = value;
	}

	return OK;
}

Error VariantParser::read_tag(Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, ResourceCallbacks *p_callbacks, bool p_simple_tag) {
	ERR_FAIL_NULL_V(p_stream, ERR_INVALID_PARAMETER);

	Token token;
	get_token(p_stream, token, r_line, r_err_str);

	if (token.kind == TOKEN_EOF) {
		return ERR_FILE_EOF;
	}

	if (token.kind != TOKEN_BRACKET_OPEN) {
		r_err_str = "Expected '['";
		return ERR_PARSE_ERROR;
	}

	return read_tag_body(token, p_stream, r_line, r_err_str, r_tag, p_callbacks, p_simple_tag);
}

Error VariantParser::parse_assignment_or_tag(Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, String &r_assign, Variant &r_value, ResourceCallbacks *p_callbacks, bool p_simple_tag) {
	ERR_FAIL_NULL_V(p_stream, ERR_INVALID_PARAMETER);

	r_assign = String();
	TokenText what;

	while (true) {
		char32_t c;
		if (p_stream->pushed_back) {
			c = p_stream->pushed_back;
			p_stream->pushed_back = 0;
		} else {
			c = p_stream->next_char();
		}

		if (p_stream->at_end()) {
			return ERR_FILE_EOF;
		}

		if (c == ';') {
			while (true) {
				const char32_t ch = p_stream->next_char();
				if (p_stream->at_end()) {
					return ERR_FILE_EOF;
				}
				if (ch == '\n') {
					r_line++;
					break;
				}
			}
			continue;
		}

		if (c == '[' && what.length() == 0) {
			p_stream->pushed_back = '[';
			return read_tag(p_stream, r_line, r_err_str, r_tag, p_callbacks, p_simple_tag);
		}

		if (c <= 32) {
			if (c == '\n') {
				r_line++;
			}
			continue;
		}

		if (c == '"') {
			p_stream->pushed_back = '"';
			Token token;
			Error err = get_token(p_stream, token, r_line, r_err_str);
			if (err != OK) {
				return err;
			}
			if (token.kind != TOKEN_STRING) {
				r_err_str = "Error reading quoted string";
				return ERR_INVALID_DATA;
			}
			// The quoted text replaces whatever was collected before it.
			const String quoted = token.value;
			const char32_t *d = quoted.get_data();
			what.clear();
			for (int i = 0; i < quoted.length(); i++) {
				if (!what.push(d[i])) {
					r_err_str = "Token too long";
					return ERR_PARSE_ERROR;
				}
			}
			continue;
		}

		if (c == '=') {
			r_assign = what.to_string();
			Token token;
			get_token(p_stream, token, r_line, r_err_str);
			return read_value(token, r_value, p_stream, r_line, r_err_str, p_callbacks);
		}

		if (!what.push(c)) {
			r_err_str = "Token too long";
			return ERR_PARSE_ERROR;
		}
	}
}

/* Writer */

String VariantWriter::format_real(double p_value, bool p_compatible) {
	if (p_value == 0.0) {
		return "0";
	}
	if (p_compatible && std::isinf(p_value) && p_value < 0) {
		return "inf_neg";
	}
	return String::num_scientific(p_value);
}

String VariantWriter::format_real(float p_value, bool p_compatible) {
	if (p_value == 0.0f) {
		return "0";
	}
	if (p_compatible && std::isinf(p_value) && p_value < 0) {
		return "inf_neg";
	}
	return String::num_scientific(p_value);
}

String VariantWriter::resource_reference_text(const String &p_path) {
	const int64_t uid = ResourceLoader::get_resource_uid(p_path);
	if (uid != ResourceUID::INVALID_ID) {
		return "Resource(\"" + ResourceUID::id_to_text(uid) + "\", \"" + p_path.escape_backslash_and_quote() + "\")";
	}
	return "Resource(\"" + p_path.escape_backslash_and_quote() + "\")";
}

namespace {

struct WriteContext {
	VariantWriter::TextSink sink;
	void *sink_ud;
	VariantWriter::ResourceEncoder encoder;
	void *encoder_ud;
	bool compatible;

	_FORCE_INLINE_ void put(const String &p_text) const { sink(sink_ud, p_text); }
	_FORCE_INLINE_ void put(const char *p_text) const { sink(sink_ud, String(p_text)); }
};

String _real(real_t p_value, bool p_compatible) {
	return VariantWriter::format_real((float)p_value, p_compatible);
}

template <typename T>
void _write_real_list(const WriteContext &p_ctx, const T *p_values, int p_count) {
	for (int i = 0; i < p_count; i++) {
		if (i > 0) {
			p_ctx.put(", ");
		}
		p_ctx.put(VariantWriter::format_real(p_values[i], p_ctx.compatible));
	}
}

String _reals(std::initializer_list<real_t> p_values, bool p_compatible) {
	String s;
	bool first = true;
	for (real_t v : p_values) {
		if (!first) {
			s += ", ";
		}
		first = false;
		s += _real(v, p_compatible);
	}
	return s;
}

String _ints(std::initializer_list<int32_t> p_values) {
	String s;
	bool first = true;
	for (int32_t v : p_values) {
		if (!first) {
			s += ", ";
		}
		first = false;
		s += String::num_int64(v);
	}
	return s;
}

// Head text of one side of a typed container: script, class name or type name.
String _container_type_text(const WriteContext &p_ctx, Variant::Type p_type, const StringName &p_class_name, const Variant &p_script, const char *p_failure_message) {
	Object *script = p_script.get_type() == Variant::OBJECT ? p_script.get_validated_object() : nullptr;
	if (script) {
		String text;
		Resource *script_res = Object::cast_to<Resource>(script);
		if (p_ctx.encoder && script_res) {
			text = p_ctx.encoder(p_ctx.encoder_ud, Ref<Resource>(script_res));
		}
		if (text.is_empty() && script_res && script_res->get_path().is_resource_file()) {
			text = VariantWriter::resource_reference_text(script_res->get_path());
		}
		if (!text.is_empty()) {
			return text;
		}
		_report_error("write", __FILE__, __LINE__, p_failure_message);
		return String(p_class_name);
	}
	if (p_class_name != StringName()) {
		return String(p_class_name);
	}
	if (p_type == Variant::NIL) {
		return "Variant";
	}
	return Variant::get_type_name(p_type);
}

struct KeySort {
	bool operator()(const Variant &p_a, const Variant &p_b) const { return Variant::string_like_less(p_a, p_b); }
};

} // namespace

static void _report_max_recursion() {
	_report_error("write", __FILE__, __LINE__, "Max recursion reached");
}

Error VariantWriter::write(const Variant &p_variant, TextSink p_sink, void *p_sink_user_data, ResourceEncoder p_encoder, void *p_encoder_user_data, int p_depth, bool p_compatible) {
	ERR_FAIL_NULL_V(p_sink, ERR_INVALID_PARAMETER);

	const WriteContext ctx{ p_sink, p_sink_user_data, p_encoder, p_encoder_user_data, p_compatible };
	const bool compat = p_compatible;

	switch (p_variant.get_type()) {
		case Variant::NIL: {
			ctx.put("null");
		} break;
		case Variant::BOOL: {
			ctx.put(bool(p_variant) ? "true" : "false");
		} break;
		case Variant::INT: {
			ctx.put(String::num_int64(int64_t(p_variant)));
		} break;
		case Variant::FLOAT: {
			const double value = p_variant;
			String s;
			if ((double)(float)value == value) {
				s = format_real((float)value, compat);
			} else {
				s = format_real(value, compat);
			}
			if (s != "inf" && s != "-inf" && s != "nan" && !s.contains(".") && !s.contains("e") && !s.contains("E")) {
				s += ".0";
			}
			ctx.put(s);
		} break;
		case Variant::STRING: {
			const String str = p_variant;
			ctx.put("\"" + str.escape_backslash_and_quote() + "\"");
		} break;
		case Variant::VECTOR2: {
			const Vector2 v = p_variant;
			ctx.put("Vector2(" + _reals({ v.x, v.y }, compat) + ")");
		} break;
		case Variant::VECTOR2I: {
			const Vector2i v = p_variant;
			ctx.put("Vector2i(" + _ints({ v.x, v.y }) + ")");
		} break;
		case Variant::RECT2: {
			const Rect2 r = p_variant;
			ctx.put("Rect2(" + _reals({ r.position.x, r.position.y, r.size.x, r.size.y }, compat) + ")");
		} break;
		case Variant::RECT2I: {
			const Rect2i r = p_variant;
			ctx.put("Rect2i(" + _ints({ r.position.x, r.position.y, r.size.x, r.size.y }) + ")");
		} break;
		case Variant::VECTOR3: {
			const Vector3 v = p_variant;
			ctx.put("Vector3(" + _reals({ v.x, v.y, v.z }, compat) + ")");
		} break;
		case Variant::VECTOR3I: {
			const Vector3i v = p_variant;
			ctx.put("Vector3i(" + _ints({ v.x, v.y, v.z }) + ")");
		} break;
		case Variant::VECTOR4: {
			const Vector4 v = p_variant;
			ctx.put("Vector4(" + _reals({ v.x, v.y, v.z, v.w }, compat) + ")");
		} break;
		case Variant::VECTOR4I: {
			const Vector4i v = p_variant;
			ctx.put("Vector4i(" + _ints({ v.x, v.y, v.z, v.w }) + ")");
		} break;
		case Variant::TRANSFORM2D: {
			const Transform2D m = p_variant;
			ctx.put("Transform2D(" + _reals({ m.columns[0].x, m.columns[0].y, m.columns[1].x, m.columns[1].y, m.columns[2].x, m.columns[2].y }, compat) + ")");
		} break;
		case Variant::PLANE: {
			const Plane p = p_variant;
			ctx.put("Plane(" + _reals({ p.normal.x, p.normal.y, p.normal.z, p.d }, compat) + ")");
		} break;
		case Variant::QUATERNION: {
			const Quaternion q = p_variant;
			ctx.put("Quaternion(" + _reals({ q.x, q.y, q.z, q.w }, compat) + ")");
		} break;
		case Variant::AABB: {
			const ::AABB b = p_variant;
			ctx.put("AABB(" + _reals({ b.position.x, b.position.y, b.position.z, b.size.x, b.size.y, b.size.z }, compat) + ")");
		} break;
		case Variant::BASIS: {
			const Basis b = p_variant;
			String s = "Basis(";
			for (int i = 0; i < 3; i++) {
				if (i > 0) {
					s += ", ";
				}
				s += _reals({ b.rows[i].x, b.rows[i].y, b.rows[i].z }, compat);
			}
			ctx.put(s + ")");
		} break;
		case Variant::TRANSFORM3D: {
			const Transform3D t = p_variant;
			String s = "Transform3D(";
			for (int i = 0; i < 3; i++) {
				s += _reals({ t.basis.rows[i].x, t.basis.rows[i].y, t.basis.rows[i].z }, compat) + ", ";
			}
			s += _reals({ t.origin.x, t.origin.y, t.origin.z }, compat);
			ctx.put(s + ")");
		} break;
		case Variant::PROJECTION: {
			const Projection p = p_variant;
			String s = "Projection(";
			for (int i = 0; i < 4; i++) {
				if (i > 0) {
					s += ", ";
				}
				s += _reals({ p.columns[i].x, p.columns[i].y, p.columns[i].z, p.columns[i].w }, compat);
			}
			ctx.put(s + ")");
		} break;
		case Variant::COLOR: {
			const Color c = p_variant;
			ctx.put("Color(" + _reals({ c.r, c.g, c.b, c.a }, compat) + ")");
		} break;
		case Variant::STRING_NAME: {
			const String str = String(StringName(p_variant));
			ctx.put("&\"" + str.c_escape() + "\"");
		} break;
		case Variant::NODE_PATH: {
			const String str = String(NodePath(p_variant));
			ctx.put("NodePath(\"" + str.c_escape() + "\")");
		} break;
		case Variant::RID: {
			const ::RID rid = p_variant;
			if (rid.get_id() == 0) {
				ctx.put("RID()");
			} else {
				ctx.put("RID(" + String::num_int64((int64_t)rid.get_id()) + ")");
			}
		} break;
		case Variant::OBJECT: {
			if (unlikely(p_depth > MAX_RECURSION_DEPTH)) {
				_report_max_recursion();
				ctx.put("null");
				break;
			}

			Object *obj = p_variant.get_validated_object();
			if (!obj) {
				ctx.put("null");
				break;
			}

			// Resources are written as references: the caller's encoder first (a scene's
			// own sub- and external resources), else by their resource file path.
			Resource *res = Object::cast_to<Resource>(obj);
			if (res) {
				String text;
				if (p_encoder) {
					text = p_encoder(p_encoder_user_data, Ref<Resource>(res));
				}
				if (text.is_empty() && res->get_path().is_resource_file()) {
					text = VariantWriter::resource_reference_text(res->get_path());
				}
				if (!text.is_empty()) {
					ctx.put(text);
					break;
				}
			}

			ctx.put("Object(" + String(obj->get_class_name()) + ",");

			List<PropertyInfo> props;
			obj->get_property_list(&props);
			bool first = true;
			for (const PropertyInfo &pi : props) {
				if (!(pi.usage & (PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_SCRIPT_VARIABLE))) {
					continue;
				}
				if (!first) {
					ctx.put(",");
				}
				first = false;
				ctx.put("\"" + String(pi.name) + "\":");
				write(obj->get(StringName(pi.name)), p_sink, p_sink_user_data, p_encoder, p_encoder_user_data, p_depth + 1, p_compatible);
			}
			ctx.put(")\n");
		} break;
		case Variant::CALLABLE: {
			ctx.put("Callable()");
		} break;
		case Variant::SIGNAL: {
			ctx.put("Signal()");
		} break;
		case Variant::DICTIONARY: {
			const Dictionary dict = p_variant;

			if (dict.is_typed()) {
				ctx.put("Dictionary[");
				ctx.put(_container_type_text(ctx, Variant::Type(dict.get_typed_key_builtin()), dict.get_typed_key_class_name(), dict.get_typed_key_script(), "Failed to encode a path to a custom script for a dictionary key type."));
				ctx.put(", ");
				ctx.put(_container_type_text(ctx, Variant::Type(dict.get_typed_value_builtin()), dict.get_typed_value_class_name(), dict.get_typed_value_script(), "Failed to encode a path to a custom script for a dictionary value type."));
				ctx.put("](");
			}

			if (unlikely(p_depth > MAX_RECURSION_DEPTH)) {
				_report_max_recursion();
				ctx.put("{}");
			} else {
				LocalVector<Variant> keys = dict.key_list();
				if (keys.is_empty()) {
					ctx.put("{}");
				} else {
					keys.sort_custom<KeySort>();
					ctx.put("{\n");
					for (uint32_t i = 0; i < keys.size(); i++) {
						write(keys[i], p_sink, p_sink_user_data, p_encoder, p_encoder_user_data, p_depth + 1, p_compatible);
						ctx.put(": ");
						write(dict[keys[i]], p_sink, p_sink_user_data, p_encoder, p_encoder_user_data, p_depth + 1, p_compatible);
						ctx.put(i + 1 < keys.size() ? ",\n" : "\n");
					}
					ctx.put("}");
				}
			}

			if (dict.is_typed()) {
				ctx.put(")");
			}
		} break;
		case Variant::ARRAY: {
			const Array array = p_variant;

			if (array.is_typed()) {
				ctx.put("Array[");
				ctx.put(_container_type_text(ctx, Variant::Type(array.get_typed_builtin()), array.get_typed_class_name(), array.get_typed_script(), "Failed to encode a path to a custom script for an array type."));
				ctx.put("](");
			}

			if (unlikely(p_depth > MAX_RECURSION_DEPTH)) {
				_report_max_recursion();
				ctx.put("[]");
			} else {
				ctx.put("[");
				const int size = array.size();
				for (int i = 0; i < size; i++) {
					if (i > 0) {
						ctx.put(", ");
					}
					write(array[i], p_sink, p_sink_user_data, p_encoder, p_encoder_user_data, p_depth + 1, p_compatible);
				}
				ctx.put("]");
			}

			if (array.is_typed()) {
				ctx.put(")");
			}
		} break;
		case Variant::PACKED_BYTE_ARRAY: {
			const PackedByteArray data = p_variant;
			ctx.put("PackedByteArray(");
			if (compat) {
				String s;
				for (int i = 0; i < data.size(); i++) {
					if (i > 0) {
						s += ", ";
					}
					s += String::num_int64(data[i]);
				}
				ctx.put(s);
			} else if (data.size() > 0) {
				ctx.put("\"" + CryptoCore::b64_encode_to_string(data.ptr(), (size_t)data.size()) + "\"");
			}
			ctx.put(")");
		} break;
		case Variant::PACKED_INT32_ARRAY: {
			const PackedInt32Array data = p_variant;
			String s = "PackedInt32Array(";
			for (int i = 0; i < data.size(); i++) {
				if (i > 0) {
					s += ", ";
				}
				s += String::num_int64(data[i]);
			}
			ctx.put(s + ")");
		} break;
		case Variant::PACKED_INT64_ARRAY: {
			const PackedInt64Array data = p_variant;
			String s = "PackedInt64Array(";
			for (int i = 0; i < data.size(); i++) {
				if (i > 0) {
					s += ", ";
				}
				s += String::num_int64(data[i]);
			}
			ctx.put(s + ")");
		} break;
		case Variant::PACKED_FLOAT32_ARRAY: {
			const PackedFloat32Array data = p_variant;
			ctx.put("PackedFloat32Array(");
			_write_real_list(ctx, data.ptr(), data.size());
			ctx.put(")");
		} break;
		case Variant::PACKED_FLOAT64_ARRAY: {
			const PackedFloat64Array data = p_variant;
			ctx.put("PackedFloat64Array(");
			_write_real_list(ctx, data.ptr(), data.size());
			ctx.put(")");
		} break;
		case Variant::PACKED_STRING_ARRAY: {
			const PackedStringArray data = p_variant;
			String s = "PackedStringArray(";
			for (int i = 0; i < data.size(); i++) {
				if (i > 0) {
					s += ", ";
				}
				s += "\"" + data[i].c_escape() + "\"";
			}
			ctx.put(s + ")");
		} break;
		case Variant::PACKED_VECTOR2_ARRAY: {
			const PackedVector2Array data = p_variant;
			ctx.put("PackedVector2Array(");
			for (int i = 0; i < data.size(); i++) {
				ctx.put((i > 0 ? ", " : "") + _reals({ data[i].x, data[i].y }, compat));
			}
			ctx.put(")");
		} break;
		case Variant::PACKED_VECTOR3_ARRAY: {
			const PackedVector3Array data = p_variant;
			ctx.put("PackedVector3Array(");
			for (int i = 0; i < data.size(); i++) {
				ctx.put((i > 0 ? ", " : "") + _reals({ data[i].x, data[i].y, data[i].z }, compat));
			}
			ctx.put(")");
		} break;
		case Variant::PACKED_COLOR_ARRAY: {
			const PackedColorArray data = p_variant;
			ctx.put("PackedColorArray(");
			for (int i = 0; i < data.size(); i++) {
				ctx.put((i > 0 ? ", " : "") + _reals({ data[i].r, data[i].g, data[i].b, data[i].a }, compat));
			}
			ctx.put(")");
		} break;
		case Variant::PACKED_VECTOR4_ARRAY: {
			const PackedVector4Array data = p_variant;
			ctx.put("PackedVector4Array(");
			for (int i = 0; i < data.size(); i++) {
				ctx.put((i > 0 ? ", " : "") + _reals({ data[i].x, data[i].y, data[i].z, data[i].w }, compat));
			}
			ctx.put(")");
		} break;
		default: {
			ERR_PRINT("Unknown variant type");
			return ERR_BUG;
		}
	}

	return OK;
}

static void _append_to_string(void *p_user_data, const String &p_piece) {
	*static_cast<String *>(p_user_data) += p_piece;
}

Error VariantWriter::write_to_string(const Variant &p_variant, String &r_string, ResourceEncoder p_encoder, void *p_encoder_user_data, bool p_compatible) {
	r_string = String();
	return write(p_variant, _append_to_string, &r_string, p_encoder, p_encoder_user_data, 0, p_compatible);
}
