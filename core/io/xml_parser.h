#pragma once

// A forgiving pull parser for XML held in memory: each read moves to the next node
// (element start or end, text, comment, CDATA, declaration) without building a tree,
// validating or checking nesting. Malformed markup only yields odd nodes.

#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

class XMLParser : public RefCounted {
	ZVCLASS(XMLParser, RefCounted);

public:
	enum NodeType {
		NODE_NONE,
		NODE_ELEMENT,
		NODE_ELEMENT_END,
		NODE_TEXT,
		NODE_COMMENT,
		NODE_CDATA,
		NODE_UNKNOWN,
	};

private:
	struct Attribute {
		String name;
		String value;
	};

	uint8_t *data_copy = nullptr; // Null when the bytes are borrowed.
	const uint8_t *data = nullptr;
	uint64_t position = 0; // Offset from data where the next read starts.
	uint64_t length = 0;
	uint64_t current_line = 0;
	String node_name;
	bool node_empty = false;
	NodeType node_type = NODE_NONE;
	uint64_t node_offset = 0;
	Vector<Attribute> attributes;

	// The end of the data reads as a zero byte, so borrowed buffers are never over-read.
	_FORCE_INLINE_ uint8_t _at(uint64_t p_pos) const { return p_pos < length ? data[p_pos] : 0; }
	String _utf8(uint64_t p_begin, uint64_t p_end) const;
	void _free_copy();

	bool _parse_current_node();
	void _parse_opening_element();
	void _parse_closing_element();
	void _parse_declaration();
	void _parse_cdata();
	void _parse_comment();

protected:
	static void _bind_methods();

public:
	Error read();
	NodeType get_node_type() const { return node_type; }
	String get_node_name() const;
	String get_node_data() const;
	uint64_t get_node_offset() const { return node_offset; }
	int get_attribute_count() const { return attributes.size(); }
	String get_attribute_name(int p_idx) const;
	String get_attribute_value(int p_idx) const;
	bool has_attribute(const String &p_name) const;
	String get_named_attribute_value(const String &p_name) const;
	String get_named_attribute_value_safe(const String &p_name) const;
	bool is_empty() const { return node_empty; }
	int get_current_line() const { return (int)current_line; }

	void skip_section();
	Error seek(uint64_t p_pos);

	Error open(const String &p_path);
	Error open_buffer(const Vector<uint8_t> &p_buffer);
	// Parses the caller's bytes in place; they must stay alive and unchanged while in use.
	Error _open_buffer(const uint8_t *p_buffer, size_t p_size);
	void close();

	XMLParser() {}
	~XMLParser();
};
