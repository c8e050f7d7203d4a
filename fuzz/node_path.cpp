// Parses arbitrary UTF-8 as a node path and checks that the parsed form survives a
// round trip through its text and that the path arithmetic stays in bounds.

#include "core/string/node_path.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	StringName::setup();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size > 4096) {
		return 0;
	}
	const String text = String::utf8((const char *)p_data, (int)p_size);
	const NodePath path(text);

	// The text form of a parsed path parses back to an equal path with an equal hash.
	const String form = path;
	const NodePath reparsed(form);
	if (reparsed != path || reparsed.hash() != path.hash() || String(reparsed) != form) {
		abort();
	}

	const int names = path.get_name_count();
	const int subnames = path.get_subname_count();
	for (int i = 0; i < names; i++) {
		if (path.get_name(i).is_empty()) {
			abort(); // Empty pieces are never kept as names.
		}
	}
	for (int i = 0; i < subnames; i++) {
		if (path.get_subname(i).is_empty()) {
			abort();
		}
	}

	const int total = names + subnames;
	const uint32_t mix = p_size ? p_data[0] : 0;
	const NodePath sliced = path.slice((int)(mix % 7) - 3, (int)((mix >> 3) % 7) - 3 + total);
	(void)String(sliced);

	NodePath simplified = path.get_simplified();
	if (simplified.get_name_count() > names || (names > 0 && simplified.get_name_count() == 0)) {
		abort();
	}
	simplified.prepend_dot();
	(void)path.get_as_property_path().hash();

	if (path.is_absolute()) {
		(void)path.rel_path_to(NodePath("/root/a/b"));
		(void)NodePath("/root/x").rel_path_to(path);
	}
	if (!path.is_empty()) {
		(void)path.get_concatenated_names();
		(void)path.get_concatenated_subnames();
	}
	return 0;
}
