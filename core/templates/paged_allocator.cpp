#include "core/templates/paged_allocator.h"

#include <cstring>

bool paged_allocator_leak_reporting_enabled = true;

void _paged_allocator_report_leak(const char *p_function, const char *p_file, int p_line, const char *p_type_name) {
	// Built with the plain allocator: this runs during static destruction, when the
	// string types may already be gone.
	static const char prefix[] = "Pages in use exist at exit in PagedAllocator: ";
	const char *name = p_type_name ? p_type_name : "";
	const size_t prefix_len = sizeof(prefix) - 1;
	const size_t name_len = strlen(name);
	char *text = (char *)memalloc(prefix_len + name_len + 1);
	if (text == nullptr) {
		_report_error(p_function, p_file, p_line, prefix);
		return;
	}
	memcpy(text, prefix, prefix_len);
	memcpy(text + prefix_len, name, name_len + 1);
	_report_error(p_function, p_file, p_line, text);
	memfree(text);
}
