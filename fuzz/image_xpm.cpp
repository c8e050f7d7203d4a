// Feeds arbitrary text, one X PixMap line per text line, to the Image constructor that
// parses XPM tables. Checks that no input crashes, over-reads or hangs, and that a
// parsed image always satisfies the size invariant.

#include "core/io/image.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static bool ready = (set_print_error_enabled(false), StringName::setup(), true); // The reports would flood the output.
	(void)ready;
	if (p_size > (1 << 16)) {
		return 0;
	}

	std::vector<std::string> lines(1);
	for (size_t i = 0; i < p_size; i++) {
		const char c = char(p_data[i]);
		if (c == '\n') {
			lines.emplace_back();
		} else if (c != '\r' && c != '\0') {
			lines.back().push_back(c);
		}
	}

	// The constructor trusts the header's size as compiled-in data does, and allocates the
	// pixels once the colour table has been read. Read the header the same way it does:
	// sizes up to 16M pixels run whole; larger ones only when the table ends before the
	// pixel rows, so that the header checks and the colour table still see them.
	const Vector<String> fields = String::utf8(lines[0].c_str()).replace("\t", " ").split(" ", false);
	const auto field = [&](int p_index) { return p_index < fields.size() ? CLAMP(fields[p_index].to_int(), (int64_t)INT32_MIN, (int64_t)INT32_MAX) : (int64_t)0; };
	const int64_t w = field(0);
	const int64_t h = field(1);
	const int64_t colours = field(2);
	if (w > 0 && h > 0 && w * h > (1 << 24) && (int64_t)lines.size() > 1 + MAX(colours, (int64_t)0)) {
		return 0;
	}

	// A null entry ends the table: the parser stops there instead of reading past it.
	std::vector<const char *> table;
	for (const std::string &line : lines) {
		table.push_back(line.c_str());
	}
	table.push_back(nullptr);

	Image img(table.data());
	if (!img.is_empty()) {
		if (img.get_data_size() != Image::get_image_data_size(img.get_width(), img.get_height(), img.get_format(), img.has_mipmaps())) {
			abort();
		}
		if (img.get_format() != Image::FORMAT_RGB8 && img.get_format() != Image::FORMAT_RGBA8) {
			abort();
		}
	}
	return 0;
}
