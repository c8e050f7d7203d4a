// Feeds arbitrary text to the reader of the value notation. The first byte picks the
// reader (values from a String, values from UTF-8 bytes, simple or full entries) and
// whether the stream reads one character at a time; the rest is the text. Checks what
// the reader promises: no crash, hang or stack exhaustion on any input, and that every
// value it reads is written by the writer into text that reads back without error.

#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/variant/variant_parser.h"
#include "fuzz/fuzz_setup.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Serves the bytes as characters, as a file stream does.
struct ByteStream : public VariantParser::Stream {
	const uint8_t *data = nullptr;
	size_t size = 0;
	size_t pos = 0;

	uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) override {
		uint32_t n = 0;
		while (n < p_num_chars && pos < size) {
			p_buffer[n++] = data[pos++];
		}
		return n;
	}
	bool _at_end() const override { return pos >= size; }
	bool reads_utf8() const override { return true; }
};

bool set_up() {
	set_print_error_enabled(false); // The reports would flood the output.
	StringName::setup();
	fuzz_register_value_types();
	// "Object(...)" texts create these; a plain Object is freed by the caller of the reader.
	ClassDB::register_class<Object>();
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<Resource>();
	return true;
}

// Frees the plain objects a value holds; counted ones go with their last reference.
void free_objects(const Variant &p_value, int p_depth = 0) {
	if (p_depth > 64) {
		return;
	}
	switch (p_value.get_type()) {
		case Variant::OBJECT: {
			Object *obj = p_value.get_validated_object();
			if (obj && !obj->is_ref_counted()) {
				memdelete(obj);
			}
		} break;
		case Variant::ARRAY: {
			const Array array = p_value;
			for (int i = 0; i < array.size(); i++) {
				free_objects(array[i], p_depth + 1);
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary dict = p_value;
			const Array keys = dict.keys();
			for (int i = 0; i < keys.size(); i++) {
				free_objects(keys[i], p_depth + 1);
				free_objects(dict[keys[i]], p_depth + 1);
			}
		} break;
		default:
			break;
	}
}

void check_written_text_reads_back(const Variant &p_value) {
	String text;
	if (VariantWriter::write_to_string(p_value, text, nullptr, nullptr, true) != OK) {
		abort();
	}
	VariantParser::StreamString stream(text);
	Variant back;
	String error;
	int line = 1;
	if (VariantParser::read_variant(&stream, back, error, line) != OK) {
		abort();
	}
	if (back.get_type() != p_value.get_type()) {
		abort();
	}
	free_objects(back);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static bool ready = set_up();
	(void)ready;
	if (p_size < 1 || p_size > (1 << 18)) {
		return 0;
	}
	const uint8_t mode = p_data[0] & 3;
	const bool buffered = (p_data[0] & 4) == 0;
	const uint8_t *text = p_data + 1;
	const size_t text_size = p_size - 1;

	ByteStream bytes;
	bytes.data = text;
	bytes.size = text_size;
	VariantParser::StreamString string_stream;
	string_stream.text.append_latin1((const char *)text, (int)text_size);

	VariantParser::Stream *stream = mode == 0 ? (VariantParser::Stream *)&string_stream : (VariantParser::Stream *)&bytes;
	stream->buffered = buffered;

	int line = 1;
	String error;
	// Every call consumes at least one character or ends, so this bounds the loop.
	for (size_t calls = 0; calls <= text_size + 1; calls++) {
		Variant value;
		Error err;
		if (mode <= 1) {
			err = VariantParser::read_variant(stream, value, error, line);
		} else {
			VariantParser::Tag tag;
			String key;
			err = VariantParser::parse_assignment_or_tag(stream, line, error, tag, key, value, nullptr, mode == 2);
			for (const KeyValue<String, Variant> &field : tag.fields) {
				check_written_text_reads_back(field.value);
				free_objects(field.value);
			}
		}
		if (err != OK) {
			free_objects(value);
			break;
		}
		check_written_text_reads_back(value);
		free_objects(value);
	}
	return 0;
}
