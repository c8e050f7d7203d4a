#include "core/io/ip_address.h"

#include "core/error/error_macros.h"
#include "core/templates/vector.h"

#include <cstring>

static bool _is_hex_digit(char32_t p_c) {
	return (p_c >= '0' && p_c <= '9') || (p_c >= 'a' && p_c <= 'f') || (p_c >= 'A' && p_c <= 'F');
}

static uint16_t _hex_digit_value(char32_t p_c) {
	if (p_c >= '0' && p_c <= '9') {
		return (uint16_t)(p_c - '0');
	}
	if (p_c >= 'a' && p_c <= 'f') {
		return (uint16_t)(p_c - 'a' + 10);
	}
	return (uint16_t)(p_c - 'A' + 10);
}

// Reads one group of up to four hex digits into two bytes, most significant first.
static void _parse_hex(const String &p_string, int p_start, uint8_t *p_dst) {
	uint16_t ret = 0;
	const int len = p_string.length();
	for (int i = p_start; i < len && i < p_start + 4; i++) {
		const char32_t c = p_string[i];
		if (c == ':') {
			break;
		}
		if (!_is_hex_digit(c)) {
			ERR_FAIL_MSG("Invalid character in IPv6 address: " + p_string + ".");
		}
		ret = (uint16_t)((ret << 4) + _hex_digit_value(c));
	}
	p_dst[0] = (uint8_t)(ret >> 8);
	p_dst[1] = (uint8_t)(ret & 0xff);
}

void IPAddress::_parse_ipv6(const String &p_string) {
	static const int ITEMS_MAX = 8;
	// Each item is the start of a group, or -1 for a run of zero groups.
	int items[ITEMS_MAX];
	int item_count = 0;
	int parts_count = 0;
	bool part_open = false;
	bool zero_run = false;
	bool ipv4 = false;

	const int len = p_string.length();
	for (int i = 0; i < len; i++) {
		const char32_t c = p_string[i];
		if (c == ':') {
			if (i == 0) {
				continue;
			}
			if (part_open) {
				part_open = false;
			} else {
				// Never index past the item list, however many colons the text has.
				ERR_FAIL_COND_MSG(item_count >= ITEMS_MAX, "Invalid IPv6 address: " + p_string + ".");
				items[item_count++] = -1;
				zero_run = true;
			}
		} else if (c == '.') {
			ipv4 = true;
		} else if (_is_hex_digit(c)) {
			if (!part_open) {
				ERR_FAIL_COND_MSG(item_count >= ITEMS_MAX, "Invalid IPv6 address: " + p_string + ".");
				items[item_count++] = i;
				parts_count++;
				part_open = true;
			}
		} else {
			ERR_FAIL_MSG("Invalid character in IPv6 address: " + p_string + ".");
		}
	}

	int zero_len = 0;
	if (zero_run) {
		zero_len = 8 - parts_count - (ipv4 ? 1 : 0);
		if (zero_len < 0) {
			zero_len = 0;
		}
	}

	int group = 0;
	for (int i = 0; i < item_count; i++) {
		if (items[i] == -1) {
			// A second double colon can ask for more groups than are left.
			ERR_FAIL_COND_MSG(group + zero_len > 8, "Invalid IPv6 address: " + p_string + ".");
			for (int j = 0; j < zero_len; j++) {
				field16[group + j] = 0;
			}
			group += zero_len;
		} else if (i == item_count - 1 && ipv4) {
			ERR_FAIL_COND_MSG(group + 2 > 8, "Invalid IPv6 address: " + p_string + ".");
			_parse_ipv4(p_string, items[i], &field8[group * 2]);
		} else {
			ERR_FAIL_COND_MSG(group >= 8, "Invalid IPv6 address: " + p_string + ".");
			_parse_hex(p_string, items[i], &field8[group * 2]);
			group++;
		}
	}
}

void IPAddress::_parse_ipv4(const String &p_string, int p_start, uint8_t *p_ret) {
	const String ip = p_start != 0 ? p_string.substr(p_start) : p_string;
	const Vector<String> parts = ip.split(".");
	const int slices = (int)parts.size();
	ERR_FAIL_COND_MSG(slices != 4, "Invalid IP address string: " + ip + ".");
	for (int i = 0; i < 4; i++) {
		// No range check: only the low byte of each number is kept.
		p_ret[i] = (uint8_t)(parts[i].to_int() & 0xff);
	}
}

void IPAddress::clear() {
	memset(field8, 0, sizeof(field8));
	valid = false;
	wildcard = false;
}

bool IPAddress::is_ipv4() const {
	for (int i = 0; i < 10; i++) {
		if (field8[i] != 0) {
			return false;
		}
	}
	return field8[10] == 0xff && field8[11] == 0xff;
}

const uint8_t *IPAddress::get_ipv4() const {
	ERR_FAIL_COND_V_MSG(!is_ipv4(), &(field8[12]), "IPv4 requested, but current IP is IPv6.");
	return &(field8[12]);
}

void IPAddress::set_ipv4(const uint8_t *p_ip) {
	clear();
	valid = true;
	field8[10] = 0xff;
	field8[11] = 0xff;
	memcpy(&field8[12], p_ip, 4);
}

const uint8_t *IPAddress::get_ipv6() const {
	return field8;
}

void IPAddress::set_ipv6(const uint8_t *p_buf) {
	clear();
	valid = true;
	memcpy(field8, p_buf, 16);
}

bool IPAddress::operator==(const IPAddress &p_ip) const {
	// An address that holds nothing (empty or wildcard) equals nothing.
	if (!valid || !p_ip.valid) {
		return false;
	}
	return memcmp(field8, p_ip.field8, sizeof(field8)) == 0;
}

IPAddress::operator String() const {
	if (wildcard) {
		return "*";
	}
	if (!valid) {
		return String();
	}
	if (is_ipv4()) {
		return String::num_int64(field8[12]) + "." + String::num_int64(field8[13]) + "." + String::num_int64(field8[14]) + "." + String::num_int64(field8[15]);
	}
	String ret;
	for (int i = 0; i < 8; i++) {
		if (i > 0) {
			ret = ret + ":";
		}
		const uint16_t group = (uint16_t)((field8[i * 2] << 8) | field8[i * 2 + 1]);
		ret = ret + String::num_int64(group, 16);
	}
	return ret;
}

IPAddress::IPAddress(const String &p_string) {
	clear();

	if (p_string == "*") {
		wildcard = true;
		return;
	}

	if (p_string.find(":") < 0) {
		if (p_string.split(".").size() != 4) {
			ERR_FAIL_MSG("Invalid IP address.");
		}
		field8[10] = 0xff;
		field8[11] = 0xff;
		_parse_ipv4(p_string, 0, &field8[12]);
		valid = true;
		return;
	}

	// Kept valid even after a parse error: the groups read so far stay.
	_parse_ipv6(p_string);
	valid = true;
}

static void _write_be32(uint8_t *p_dst, uint32_t p_value) {
	p_dst[0] = (uint8_t)(p_value >> 24);
	p_dst[1] = (uint8_t)(p_value >> 16);
	p_dst[2] = (uint8_t)(p_value >> 8);
	p_dst[3] = (uint8_t)p_value;
}

IPAddress::IPAddress(uint32_t p_a, uint32_t p_b, uint32_t p_c, uint32_t p_d, bool p_is_v6) {
	clear();
	valid = true;
	if (p_is_v6) {
		_write_be32(&field8[0], p_a);
		_write_be32(&field8[4], p_b);
		_write_be32(&field8[8], p_c);
		_write_be32(&field8[12], p_d);
	} else {
		field8[10] = 0xff;
		field8[11] = 0xff;
		field8[12] = (uint8_t)(p_a & 0xff);
		field8[13] = (uint8_t)(p_b & 0xff);
		field8[14] = (uint8_t)(p_c & 0xff);
		field8[15] = (uint8_t)(p_d & 0xff);
	}
}
