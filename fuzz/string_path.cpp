// Feeds arbitrary text to the path operations and checks a few invariants of
// simplify_path and the path parts.

#include "core/string/ustring.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

static void _check(bool p_cond, const char *p_what) {
	if (!p_cond) {
		fprintf(stderr, "fuzz_string_path: %s\n", p_what);
		abort();
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size > 4096) {
		return 0;
	}
	// The first NUL, if any, splits the input into a path and a second path.
	size_t split = 0;
	while (split < p_size && p_data[split] != 0) {
		split++;
	}
	String path;
	path.append_latin1((const char *)p_data, (int)split);
	String other;
	if (split + 1 < p_size) {
		size_t len = p_size - split - 1;
		size_t i = 0;
		while (i < len && p_data[split + 1 + i] != 0) {
			i++;
		}
		other.append_latin1((const char *)p_data + split + 1, (int)i);
	}

	const String simple = path.simplify_path();
	// Simplifying never adds characters. (It is not idempotent: G:\/C gives G:\C, whose
	// drive prefix is no longer recognised without a "/".)
	_check(simple.length() <= path.length(), "simplify_path made the path longer");
	_check(simple.simplify_path().length() <= simple.length(), "simplify_path grew a simplified path");

	const String file = path.get_file();
	const String base_dir = path.get_base_dir();
	const String extension = path.get_extension();
	const String basename = path.get_basename();
	_check(file.length() <= path.length() && base_dir.length() <= path.length(), "path part longer than the path");
	_check(path.ends_with(file), "get_file is not a suffix");
	_check(path.begins_with(basename), "get_basename is not a prefix");
	if (!extension.is_empty()) {
		_check(basename + "." + extension == path, "basename and extension do not rebuild the path");
	}

	(void)path.is_absolute_path();
	(void)path.is_network_share_path();
	(void)path.is_resource_file();
	(void)path.is_valid_filename();
	(void)path.validate_filename();
	(void)path.path_join(other);
	(void)path.relative_path_to(other);
	(void)path.relative_path_to_file(other);
	(void)path.uri_decode();
	(void)path.xml_unescape();
	return 0;
}
