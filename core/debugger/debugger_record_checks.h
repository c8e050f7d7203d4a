#pragma once

// Size checks shared by the record readers: an Array from outside is measured before
// every read, and the report names the record and both sizes, so a front end with a
// mismatched layout is easy to spot. The checks report from the calling function.

#include "core/error/error_macros.h"
#include "core/string/ustring.h"

inline String _debugger_record_size_message(const char *p_record, bool p_too_long, uint64_t p_expected, int64_t p_actual) {
	return String("Malformed ") + p_record + " message from script debugger, message " + (p_too_long ? "too long" : "too short") + ". Expected size: " + String::num_uint64(p_expected) + ", actual size: " + String::num_int64(p_actual);
}

// Before a group is read: the Array must reach past it.
#define CHECK_SIZE(m_arr, m_expected, m_what) \
	ERR_FAIL_COND_V_MSG((uint64_t)(m_arr).size() < (uint64_t)(m_expected), false, _debugger_record_size_message(m_what, false, (uint64_t)(m_expected), (m_arr).size()))
// After the last group: nothing may follow it.
#define CHECK_END(m_arr, m_expected, m_what) \
	ERR_FAIL_COND_V_MSG((uint64_t)(m_arr).size() > (uint64_t)(m_expected), false, _debugger_record_size_message(m_what, true, (uint64_t)(m_expected), (m_arr).size()))
