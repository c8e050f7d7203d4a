#include "core/templates/rid_owner.h"

#include "core/string/print_string.h"
#include "core/string/ustring.h"

#include <string>

std::atomic<uint64_t> RID_AllocBase::base_id{ 0 };

void RID_AllocBase::_report_leaks(uint32_t p_count, const char *p_type_name) {
	const std::string text = "ERROR: " + std::to_string(p_count) + " RID allocations of type '" + std::string(p_type_name ? p_type_name : "") + "' were leaked at exit.";
	print_error(String::utf8(text.c_str()));
}

void RID_AllocBase::_report_element_limit(const char *p_function, const char *p_file, int p_line, const char *p_type_description) {
	if (p_type_description) {
		const std::string message = "Element limit for RID of type '" + std::string(p_type_description) + "' reached.";
		_report_error(p_function, p_file, p_line, "Method/function failed. Returning: RID()", message.c_str());
	} else {
		_report_error(p_function, p_file, p_line, "Method/function failed. Returning: RID()", "Element limit reached.");
	}
}
