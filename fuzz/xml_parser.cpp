// Feeds arbitrary bytes to the XML pull parser. The first byte picks borrowed bytes
// (held in an allocation of exactly their size, so any over-read is caught) or the
// parser's own copy, and whether sections are skipped and nodes re-read by seeking.
// Checks what the parser promises: no crash, over-read or hang, every read moves on,
// and a node offset is always a position inside the document.

#include "core/io/xml_parser.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static bool ready = (set_print_error_enabled(false), StringName::setup(), true); // The reports would flood the output.
	(void)ready;
	if (p_size < 2 || p_size > (1 << 18)) {
		return 0;
	}
	const uint8_t mode = p_data[0];
	const uint8_t *doc = p_data + 1;
	const size_t doc_size = p_size - 1;

	std::unique_ptr<uint8_t[]> exact(new uint8_t[doc_size]);
	memcpy(exact.get(), doc, doc_size);

	Ref<XMLParser> parser;
	parser.instantiate();
	if (mode & 1) {
		if (parser->_open_buffer(exact.get(), doc_size) != OK) {
			abort();
		}
	} else {
		Vector<uint8_t> bytes;
		bytes.resize(doc_size);
		memcpy(bytes.ptrw(), doc, doc_size);
		if (parser->open_buffer(bytes) != OK) {
			abort();
		}
	}

	const bool skip = mode & 2;
	const bool reseek = mode & 4;
	// Every successful read consumes at least one byte, so this bounds the loop.
	size_t reads = 0;
	while (parser->read() == OK) {
		if (++reads > doc_size + 1) {
			abort();
		}
		const uint64_t offset = parser->get_node_offset();
		if (offset >= doc_size) {
			abort();
		}
		if (parser->get_node_type() == XMLParser::NODE_TEXT) {
			(void)parser->get_node_data();
		} else {
			(void)parser->get_node_name();
		}
		// Every attribute by index; by name (a walk over them all) only the first few and
		// the last, so that a node with many attributes costs linear time.
		const int attributes = parser->get_attribute_count();
		for (int i = 0; i < attributes; i++) {
			(void)parser->get_attribute_value(i);
			if (i >= 4 && i != attributes - 1) {
				continue;
			}
			const String name = parser->get_attribute_name(i);
			if (!parser->has_attribute(name)) {
				abort();
			}
			(void)parser->get_named_attribute_value_safe(name);
		}
		if (reseek) {
			// Re-reading a node from its offset gives the same node again.
			const XMLParser::NodeType type = parser->get_node_type();
			if (parser->seek(offset) != OK || parser->get_node_type() != type || parser->get_node_offset() != offset) {
				abort();
			}
		}
		if (skip && parser->get_node_type() == XMLParser::NODE_ELEMENT) {
			parser->skip_section();
		}
	}
	return 0;
}
