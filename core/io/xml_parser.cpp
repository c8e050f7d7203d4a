#include "core/io/xml_parser.h"

#include "core/error/error_macros.h"
#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/os/memory.h"

#include <climits>
#include <cstring>

static _FORCE_INLINE_ bool _is_xml_whitespace(uint8_t p_c) {
	return p_c == ' ' || p_c == '\t' || p_c == '\r' || p_c == '\n';
}

String XMLParser::_utf8(uint64_t p_begin, uint64_t p_end) const {
	if (p_end <= p_begin) {
		return String();
	}
	// Longer runs than a String can index are cut rather than wrapped.
	const uint64_t len = MIN(p_end - p_begin, (uint64_t)INT_MAX);
	return String::utf8((const char *)data + p_begin, (int)len);
}

void XMLParser::_free_copy() {
	if (data_copy) {
		memfree(data_copy);
		data_copy = nullptr;
	}
}

/* Node parsing */

// Returns false when the read reached the end without producing a node.
bool XMLParser::_parse_current_node() {
	const uint64_t start = position;
	node_offset = start;

	while (_at(position) != 0 && _at(position) != '<') {
		if (_at(position) == '\n') {
			current_line++;
		}
		position++;
	}

	if (position > start) {
		bool dropped = false;
		if (position - start < 3) {
			// Indentation between tags is no node of its own.
			dropped = true;
			for (uint64_t i = start; i < position; i++) {
				if (!_is_xml_whitespace(data[i])) {
					dropped = false;
					break;
				}
			}
		}
		if (!dropped) {
			node_type = NODE_TEXT;
			node_empty = false;
			node_name = _utf8(start, position).xml_unescape();
			return true;
		}
	}

	if (_at(position) == 0) {
		return false;
	}

	position++; // The '<'.
	switch (_at(position)) {
		case '/':
			_parse_closing_element();
			break;
		case '?':
			_parse_declaration();
			break;
		case '!':
			if (_at(position + 1) == '[') {
				_parse_cdata();
			} else {
				_parse_comment();
			}
			break;
		default:
			_parse_opening_element();
			break;
	}
	return true;
}

void XMLParser::_parse_opening_element() {
	node_type = NODE_ELEMENT;
	node_empty = false;
	attributes.clear();

	const uint64_t name_begin = position;
	while (_at(position) != 0 && _at(position) != '>' && !_is_xml_whitespace(_at(position))) {
		position++;
	}
	uint64_t name_end = position;

	while (_at(position) != 0 && _at(position) != '>') {
		const uint8_t c = _at(position);
		if (_is_xml_whitespace(c)) {
			position++;
			continue;
		}
		if (c == '/') {
			node_empty = true;
			position++;
			break;
		}

		const uint64_t attr_name_begin = position;
		while (_at(position) != 0 && _at(position) != '=' && !_is_xml_whitespace(_at(position))) {
			position++;
		}
		if (_at(position) == 0) {
			break;
		}
		const uint64_t attr_name_end = position;
		position++; // The '=' or whitespace that ended the name.

		// Any bytes up to the opening quote are skipped, so a = '1' and a '1' both work.
		while (_at(position) != 0 && _at(position) != '"' && _at(position) != '\'') {
			position++;
		}
		if (_at(position) == 0) {
			break;
		}
		const uint8_t quote = _at(position);
		position++;
		const uint64_t value_begin = position;
		while (_at(position) != 0 && _at(position) != quote) {
			position++;
		}
		const uint64_t value_end = position;
		if (_at(position) != 0) {
			position++;
		}

		Attribute attr;
		attr.name = _utf8(attr_name_begin, attr_name_end);
		attr.value = _utf8(value_begin, value_end).xml_unescape();
		attributes.push_back(attr);
	}

	// <br/>: the slash came right after the name.
	if (name_end > name_begin && data[name_end - 1] == '/') {
		node_empty = true;
		name_end--;
	}
	node_name = _utf8(name_begin, name_end);

	if (_at(position) != 0) {
		position++;
	}
}

void XMLParser::_parse_closing_element() {
	node_type = NODE_ELEMENT_END;
	node_empty = false;
	attributes.clear();

	position++; // The '/'.
	const uint64_t begin = position;
	while (_at(position) != 0 && _at(position) != '>') {
		position++;
	}
	node_name = _utf8(begin, position);
	if (_at(position) != 0) {
		position++;
	}
}

void XMLParser::_parse_declaration() {
	node_type = NODE_UNKNOWN;
	node_empty = false;

	const uint64_t begin = position; // The '?' belongs to the name.
	while (_at(position) != 0 && _at(position) != '>') {
		position++;
	}
	node_name = _utf8(begin, position);
	if (_at(position) != 0) {
		position++;
	}
}

void XMLParser::_parse_cdata() {
	node_type = NODE_CDATA;
	node_empty = false;

	// The '!' and "[CDATA[", taken on trust.
	for (int i = 0; i < 8 && _at(position) != 0; i++) {
		position++;
	}
	if (_at(position) == 0) {
		node_name = String();
		return;
	}

	// The "]]>" must lie inside the section, not borrow brackets from its header.
	const uint64_t begin = position;
	uint64_t end = length;
	for (uint64_t p = begin; p + 2 < length && data[p] != 0; p++) {
		if (data[p] == ']' && data[p + 1] == ']' && data[p + 2] == '>') {
			end = p;
			break;
		}
	}
	if (end < length) {
		position = end + 3;
	} else {
		// Unterminated: the content runs to the end of the data.
		while (_at(position) != 0) {
			position++;
		}
		end = position;
	}
	node_name = _utf8(begin, end);
}

void XMLParser::_parse_comment() {
	node_type = NODE_COMMENT;
	node_empty = false;

	position++; // The '!'.
	uint64_t begin;
	uint64_t end;
	if (position + 1 < length && data[position] == '-' && data[position + 1] == '-') {
		begin = position + 2;
		end = length;
		for (uint64_t p = begin; p + 2 < length; p++) {
			if (data[p] == '-' && data[p + 1] == '-' && data[p + 2] == '>') {
				end = p;
				break;
			}
		}
		position = end < length ? end + 3 : length;
	} else {
		// A document type declaration and the like: keep nested brackets in one node.
		begin = position;
		uint64_t depth = 1;
		while (_at(position) != 0 && depth > 0) {
			const uint8_t c = _at(position);
			if (c == '>') {
				depth--;
			} else if (c == '<') {
				depth++;
			} else if (c == '\n') {
				current_line++;
			}
			position++;
		}
		end = depth > 0 ? position : position - 1;
	}
	node_name = _utf8(begin, end);
}

/* Reading */

Error XMLParser::read() {
	// The last byte of the document never starts a node.
	if (data && length > 0 && position < length - 1 && data[position] != 0) {
		const uint64_t previous_offset = node_offset;
		if (_parse_current_node()) {
			return OK;
		}
		// Only dropped whitespace before the end: there was no node to report.
		node_offset = previous_offset;
	}
	return ERR_FILE_EOF;
}

String XMLParser::get_node_name() const {
	ERR_FAIL_COND_V(node_type == NODE_TEXT, "");
	return node_name;
}

String XMLParser::get_node_data() const {
	ERR_FAIL_COND_V(node_type != NODE_TEXT, "");
	return node_name;
}

String XMLParser::get_attribute_name(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, attributes.size(), String());
	return attributes[p_idx].name;
}

String XMLParser::get_attribute_value(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, attributes.size(), String());
	return attributes[p_idx].value;
}

bool XMLParser::has_attribute(const String &p_name) const {
	for (const Attribute &attr : attributes) {
		if (attr.name == p_name) {
			return true;
		}
	}
	return false;
}

String XMLParser::get_named_attribute_value(const String &p_name) const {
	int idx = -1;
	for (int i = 0; i < attributes.size(); i++) {
		if (attributes[i].name == p_name) {
			idx = i;
			break;
		}
	}
	ERR_FAIL_COND_V_MSG(idx < 0, "", "Attribute not found: '" + p_name + "'.");
	return attributes[idx].value;
}

String XMLParser::get_named_attribute_value_safe(const String &p_name) const {
	for (const Attribute &attr : attributes) {
		if (attr.name == p_name) {
			return attr.value;
		}
	}
	return String();
}

void XMLParser::skip_section() {
	if (node_empty) {
		return;
	}
	uint64_t depth = 1;
	while (read() == OK) {
		if (node_type == NODE_ELEMENT && !node_empty) {
			depth++;
		} else if (node_type == NODE_ELEMENT_END) {
			if (depth == 1) {
				return;
			}
			depth--;
		}
	}
}

Error XMLParser::seek(uint64_t p_pos) {
	ERR_FAIL_NULL_V(data, ERR_FILE_EOF);
	ERR_FAIL_COND_V(p_pos >= length, ERR_FILE_EOF);
	position = p_pos;
	return read();
}

/* Opening */

Error XMLParser::open(const String &p_path) {
	Error err = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &err);
	ERR_FAIL_COND_V_MSG(err != OK, err, "Cannot open file '" + p_path + "'.");

	length = file->get_length();
	ERR_FAIL_COND_V(length < 1, ERR_FILE_CORRUPT);

	uint8_t *copy = (uint8_t *)memalloc(length + 1);
	ERR_FAIL_NULL_V(copy, ERR_OUT_OF_MEMORY);
	// A file that shrank since its length was taken gives only what it still holds.
	const uint64_t got = file->get_buffer(copy, length);
	copy[got] = 0;

	_free_copy();
	data_copy = copy;
	data = data_copy;
	position = 0;
	length = got;
	current_line = 0;
	return OK;
}

Error XMLParser::open_buffer(const Vector<uint8_t> &p_buffer) {
	ERR_FAIL_COND_V(p_buffer.is_empty(), ERR_INVALID_DATA);

	const uint64_t size = (uint64_t)p_buffer.size();
	uint8_t *copy = (uint8_t *)memalloc(size + 1);
	ERR_FAIL_NULL_V(copy, ERR_OUT_OF_MEMORY);
	memcpy(copy, p_buffer.ptr(), size);
	copy[size] = 0;

	_free_copy();
	data_copy = copy;
	data = data_copy;
	position = 0;
	length = size;
	current_line = 0;
	return OK;
}

Error XMLParser::_open_buffer(const uint8_t *p_buffer, size_t p_size) {
	ERR_FAIL_COND_V(p_size == 0, ERR_INVALID_DATA);
	ERR_FAIL_NULL_V(p_buffer, ERR_INVALID_DATA);

	_free_copy();
	data = p_buffer;
	position = 0;
	length = p_size;
	current_line = 0;
	return OK;
}

void XMLParser::close() {
	_free_copy();
	data = nullptr;
	position = 0;
	length = 0;
	node_empty = false;
	node_type = NODE_NONE;
	node_offset = 0;
}

XMLParser::~XMLParser() {
	_free_copy();
}

/* Registration */

void XMLParser::_bind_methods() {
	ClassDB::bind_method(D_METHOD("read"), &XMLParser::read);
	ClassDB::bind_method(D_METHOD("get_node_type"), &XMLParser::get_node_type);
	ClassDB::bind_method(D_METHOD("get_node_name"), &XMLParser::get_node_name);
	ClassDB::bind_method(D_METHOD("get_node_data"), &XMLParser::get_node_data);
	ClassDB::bind_method(D_METHOD("get_node_offset"), &XMLParser::get_node_offset);
	ClassDB::bind_method(D_METHOD("get_attribute_count"), &XMLParser::get_attribute_count);
	ClassDB::bind_method(D_METHOD("get_attribute_name"), &XMLParser::get_attribute_name);
	ClassDB::bind_method(D_METHOD("get_attribute_value"), &XMLParser::get_attribute_value);
	ClassDB::bind_method(D_METHOD("has_attribute"), &XMLParser::has_attribute);
	ClassDB::bind_method(D_METHOD("get_named_attribute_value"), &XMLParser::get_named_attribute_value);
	ClassDB::bind_method(D_METHOD("get_named_attribute_value_safe"), &XMLParser::get_named_attribute_value_safe);
	ClassDB::bind_method(D_METHOD("is_empty"), &XMLParser::is_empty);
	ClassDB::bind_method(D_METHOD("get_current_line"), &XMLParser::get_current_line);
	ClassDB::bind_method(D_METHOD("skip_section"), &XMLParser::skip_section);
	ClassDB::bind_method(D_METHOD("seek"), &XMLParser::seek);
	ClassDB::bind_method(D_METHOD("open"), &XMLParser::open);
	ClassDB::bind_method(D_METHOD("open_buffer"), &XMLParser::open_buffer);

	const StringName cls = get_class_static();
	const StringName node_type_enum = "XMLParser::NodeType";
	ClassDB::bind_integer_constant(cls, node_type_enum, "NODE_NONE", NODE_NONE);
	ClassDB::bind_integer_constant(cls, node_type_enum, "NODE_ELEMENT", NODE_ELEMENT);
	ClassDB::bind_integer_constant(cls, node_type_enum, "NODE_ELEMENT_END", NODE_ELEMENT_END);
	ClassDB::bind_integer_constant(cls, node_type_enum, "NODE_TEXT", NODE_TEXT);
	ClassDB::bind_integer_constant(cls, node_type_enum, "NODE_COMMENT", NODE_COMMENT);
	ClassDB::bind_integer_constant(cls, node_type_enum, "NODE_CDATA", NODE_CDATA);
	ClassDB::bind_integer_constant(cls, node_type_enum, "NODE_UNKNOWN", NODE_UNKNOWN);
}
