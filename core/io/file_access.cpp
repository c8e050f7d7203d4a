#include "core/io/file_access.h"

#include "core/crypto/crypto_core.h"
#include "core/error/error_macros.h"
#include "core/io/dir_access.h"
#include "core/io/file_access_compressed.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_pack.h"
#include "core/io/marshalls.h"
#include "core/object/class_db.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/os/time.h"

#include <cstring>

FileAccess::CreateFunc FileAccess::create_func[ACCESS_MAX] = {};
thread_local Error FileAccess::last_open_error = OK;
bool FileAccess::resource_path_set = false;
String FileAccess::resource_path;
String FileAccess::user_data_dir;

/* Virtual roots */

void FileAccess::set_resource_path(const String &p_path) {
	resource_path = p_path;
	resource_path_set = true;
}

void FileAccess::clear_resource_path() {
	resource_path = String();
	resource_path_set = false;
}

void FileAccess::set_use_save_and_swap(bool p_enable) {
	if (save_and_swap_func) {
		save_and_swap_func(p_enable);
	}
}

void FileAccess::set_user_data_dir(const String &p_dir) {
	user_data_dir = p_dir;
}

// Resolves "." and ".." of the part after a virtual root. Content may carry paths such
// as "res://../../x": false when the path would climb above its root.
static bool _contain_relative(const String &p_rel, String &r_rel) {
	Vector<String> parts;
	int from = 0;
	const int len = p_rel.length();
	while (from <= len) {
		int to = p_rel.find("/", from);
		if (to < 0) {
			to = len;
		}
		const String part = p_rel.substr(from, to - from);
		from = to + 1;
		if (part.is_empty() || part == ".") {
			continue;
		}
		if (part == "..") {
			if (parts.is_empty()) {
				return false;
			}
			parts.resize(parts.size() - 1);
			continue;
		}
		parts.push_back(part);
	}
	String joined;
	for (int i = 0; i < parts.size(); i++) {
		if (i > 0) {
			joined += "/";
		}
		joined += parts[i];
	}
	r_rel = joined;
	return true;
}

// Maps "<root>rest" onto p_dir; a path that escapes its root maps to nothing, which no
// kind can open.
static String _map_root(const String &p_path, int p_prefix_len, const String &p_dir) {
	String rel;
	if (!_contain_relative(p_path.substr(p_prefix_len), rel)) {
		return String();
	}
	if (p_dir.is_empty()) {
		return rel;
	}
	if (rel.is_empty()) {
		return p_dir;
	}
	return p_dir.ends_with("/") ? p_dir + rel : p_dir + "/" + rel;
}

String FileAccess::map_virtual_path(const String &p_path) const {
	String r_path = p_path.replace("\\", "/");

	if (_access_type == ACCESS_RESOURCES && resource_path_set) {
		if (r_path.begins_with("uid://")) {
			// Identifiers resolve through the identifier table; an unknown one names no file.
			r_path = String();
		}
		if (r_path.begins_with("res://")) {
			return _map_root(r_path, 6, resource_path);
		}
	} else if (_access_type == ACCESS_USERDATA) {
		if (r_path.begins_with("user://")) {
			return _map_root(r_path, 7, user_data_dir);
		}
	}
	return r_path;
}

Error FileAccess::reopen_in_place(const String &p_path, int p_mode_flags) {
	return open_internal(p_path, p_mode_flags);
}

FileAccess::~FileAccess() {
	if (temp_file_created && !keep_temp_file && FileAccess::exists(temp_file_path)) {
		DirAccess::remove_absolute(temp_file_path);
	}
}

/* Factories */

FileAccess::AccessType FileAccess::access_type_for_path(const String &p_path) {
	if (p_path.begins_with("res://") || p_path.begins_with("uid://")) {
		return ACCESS_RESOURCES;
	}
	if (p_path.begins_with("user://")) {
		return ACCESS_USERDATA;
	}
	if (p_path.begins_with("pipe://")) {
		return ACCESS_NAMED_PIPE;
	}
	return ACCESS_FILESYSTEM;
}

Ref<FileAccess> FileAccess::create(AccessType p_access) {
	ERR_FAIL_INDEX_V(p_access, ACCESS_MAX, nullptr);
	ERR_FAIL_NULL_V(create_func[p_access], nullptr);

	Ref<FileAccess> ret = create_func[p_access]();
	if (ret.is_valid()) {
		ret->_assign_access_type(p_access);
	}
	return ret;
}

Ref<FileAccess> FileAccess::create_for_location(const String &p_path) {
	return create(access_type_for_path(p_path));
}

FileAccess::CreateFunc FileAccess::factory_for(AccessType p_access) {
	ERR_FAIL_INDEX_V(p_access, ACCESS_MAX, nullptr);
	return create_func[p_access];
}

void FileAccess::set_factory(AccessType p_access, CreateFunc p_func) {
	ERR_FAIL_INDEX(p_access, ACCESS_MAX);
	create_func[p_access] = p_func;
}

/* Opening */

// Mounted packs shadow the disk for reads, unless they are switched off.
static PackRegistry *_active_packs() {
	PackRegistry *packs = PackRegistry::get_singleton();
	return (packs && !packs->is_disabled()) ? packs : nullptr;
}

Ref<FileAccess> FileAccess::_open(const String &p_path, int p_mode_flags, Error *r_error) {
	// Any mode with the WRITE bit goes to the disk.
	if (!(p_mode_flags & (WRITE | BYPASS_PACKS))) {
		PackRegistry *packs = _active_packs();
		if (packs) {
			Ref<FileAccess> packed = packs->open_packed(p_path);
			if (packed.is_valid()) {
				if (r_error) {
					*r_error = OK;
				}
				return packed;
			}
		}
	}

	Ref<FileAccess> ret = create_for_location(p_path);
	if (ret.is_null()) {
		if (r_error) {
			*r_error = ERR_CANT_CREATE;
		}
		return nullptr;
	}
	const Error err = ret->open_internal(p_path, p_mode_flags & ~BYPASS_PACKS);
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		return nullptr;
	}
	return ret;
}

Ref<FileAccess> FileAccess::open(const String &p_path, int p_mode_flags, Error *r_error) {
	return _open(p_path, p_mode_flags, r_error);
}

bool FileAccess::exists(const String &p_name) {
	PackRegistry *packs = _active_packs();
	if (packs && packs->knows_path(p_name)) {
		return true;
	}
	Ref<FileAccess> f = create_for_location(p_name);
	if (f.is_null()) {
		return false;
	}
	return f->file_exists(p_name);
}

/* Attributes by path */

// A packed path has no host attributes: getters give neutral values, setters refuse.
static bool _is_packed(const String &p_file) {
	PackRegistry *packs = _active_packs();
	return packs && (packs->knows_path(p_file) || packs->knows_directory(p_file));
}

uint64_t FileAccess::get_modified_time(const String &p_file) {
	if (_is_packed(p_file)) {
		return 0;
	}
	Ref<FileAccess> fa = create_for_location(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), 0, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_get_modified_time(p_file);
}

uint64_t FileAccess::get_access_time(const String &p_file) {
	if (_is_packed(p_file)) {
		return 0;
	}
	Ref<FileAccess> fa = create_for_location(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), 0, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_get_access_time(p_file);
}

int64_t FileAccess::get_size(const String &p_file) {
	if (_is_packed(p_file)) {
		// -1 for a packed directory and for files a directory source supplies.
		return _active_packs()->packed_size(p_file);
	}
	Ref<FileAccess> fa = create_for_location(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), -1, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_get_size(p_file);
}

uint32_t FileAccess::get_unix_permissions(const String &p_file) {
	if (_is_packed(p_file)) {
		return 0;
	}
	Ref<FileAccess> fa = create_for_location(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), 0, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_get_unix_permissions(p_file);
}

Error FileAccess::set_unix_permissions(const String &p_file, uint32_t p_permissions) {
	if (_is_packed(p_file)) {
		return ERR_UNAVAILABLE;
	}
	Ref<FileAccess> fa = create_for_location(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), ERR_CANT_CREATE, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_set_unix_permissions(p_file, p_permissions);
}

bool FileAccess::get_hidden_attribute(const String &p_file) {
	if (_is_packed(p_file)) {
		return false;
	}
	Ref<FileAccess> fa = create_for_location(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), false, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_get_hidden_attribute(p_file);
}

Error FileAccess::set_hidden_attribute(const String &p_file, bool p_hidden) {
	if (_is_packed(p_file)) {
		return ERR_UNAVAILABLE;
	}
	Ref<FileAccess> fa = create_for_location(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), ERR_CANT_CREATE, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_set_hidden_attribute(p_file, p_hidden);
}

bool FileAccess::get_read_only_attribute(const String &p_file) {
	if (_is_packed(p_file)) {
		return false;
	}
	Ref<FileAccess> fa = create_for_location(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), false, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_get_read_only_attribute(p_file);
}

Error FileAccess::set_read_only_attribute(const String &p_file, bool p_ro) {
	if (_is_packed(p_file)) {
		return ERR_UNAVAILABLE;
	}
	Ref<FileAccess> fa = create_for_location(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), ERR_CANT_CREATE, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_set_read_only_attribute(p_file, p_ro);
}

/* Typed reads */

uint8_t FileAccess::get_8() const {
	uint8_t data = 0;
	get_buffer(&data, sizeof(uint8_t));
	return data;
}

uint16_t FileAccess::get_16() const {
	uint8_t b[2] = { 0, 0 };
	get_buffer(b, 2);
	uint16_t data = (uint16_t)(b[0] | (b[1] << 8));
	if (big_endian) {
		data = BSWAP16(data);
	}
	return data;
}

uint32_t FileAccess::get_32() const {
	uint8_t b[4] = { 0, 0, 0, 0 };
	get_buffer(b, 4);
	uint32_t data = (uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) | ((uint32_t)b[3] << 24);
	if (big_endian) {
		data = BSWAP32(data);
	}
	return data;
}

uint64_t FileAccess::get_64() const {
	uint8_t b[8] = {};
	get_buffer(b, 8);
	uint64_t data = 0;
	for (int i = 7; i >= 0; i--) {
		data = (data << 8) | b[i];
	}
	if (big_endian) {
		data = BSWAP64(data);
	}
	return data;
}

static float _half_to_float(uint16_t p_half) {
	const uint32_t sign = (uint32_t)(p_half & 0x8000) << 16;
	int32_t exponent = (p_half >> 10) & 0x1f;
	uint32_t mantissa = p_half & 0x3ff;
	uint32_t bits;
	if (exponent == 0) {
		if (mantissa == 0) {
			bits = sign;
		} else {
			// Subnormal: normalise it into the float's range.
			exponent = 1;
			while (!(mantissa & 0x400)) {
				mantissa <<= 1;
				exponent--;
			}
			mantissa &= 0x3ff;
			bits = sign | ((uint32_t)(exponent + 112) << 23) | (mantissa << 13);
		}
	} else if (exponent == 31) {
		bits = sign | 0x7f800000 | (mantissa << 13);
	} else {
		bits = sign | ((uint32_t)(exponent + 112) << 23) | (mantissa << 13);
	}
	float f;
	memcpy(&f, &bits, sizeof(f));
	return f;
}

// Truncates, never rounds; magnitudes below the smallest normal half become +0.
static uint16_t _float_to_half(float p_value) {
	uint32_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	const uint16_t sign = (uint16_t)((bits >> 16) & 0x8000);
	const uint32_t exponent = (bits >> 23) & 0xff;
	const uint32_t mantissa = bits & 0x7fffff;
	if (exponent >= 143) {
		return sign | 0x7c00 | ((exponent == 255 && mantissa != 0) ? 0x3ff : 0);
	}
	if (exponent <= 112) {
		return 0;
	}
	return sign | (uint16_t)((exponent - 112) << 10) | (uint16_t)(mantissa >> 13);
}

float FileAccess::get_half() const {
	return _half_to_float(get_16());
}

float FileAccess::get_float() const {
	const uint32_t bits = get_32();
	float f;
	memcpy(&f, &bits, sizeof(f));
	return f;
}

double FileAccess::get_double() const {
	const uint64_t bits = get_64();
	double d;
	memcpy(&d, &bits, sizeof(d));
	return d;
}

real_t FileAccess::get_real() const {
	if (double_reals) {
		return (real_t)get_double();
	}
	return get_float();
}

/* Byte blocks */

Vector<uint8_t> FileAccess::get_buffer(int64_t p_length) const {
	Vector<uint8_t> data;
	ERR_FAIL_COND_V_MSG(p_length < 0, data, "Length of buffer cannot be smaller than 0.");
	if (p_length == 0) {
		return data;
	}
	const Error err = data.resize(p_length);
	ERR_FAIL_COND_V_MSG(err != OK, Vector<uint8_t>(), vformat("Can't resize data to %d elements.", p_length));

	const uint64_t len = get_buffer(data.ptrw(), (uint64_t)p_length);
	if (len == UINT64_MAX) {
		return Vector<uint8_t>();
	}
	if (len < (uint64_t)p_length) {
		data.resize(len);
	}
	return data;
}

/* Values */

Variant FileAccess::get_var(bool p_allow_objects) const {
	const uint32_t len = get_32();
	// A length past the end of the file is a short read: nothing is allocated for it.
	const uint64_t position = get_position();
	const uint64_t length = get_length();
	const uint64_t remaining = length > position ? length - position : 0;
	const Vector<uint8_t> buff = len <= remaining ? get_buffer(len) : Vector<uint8_t>();
	ERR_FAIL_COND_V((uint32_t)buff.size() != len, Variant());

	Variant value;
	const Error err = decode_variant(value, buff.ptr(), (int)buff.size(), nullptr, p_allow_objects);
	ERR_FAIL_COND_V_MSG(err != OK, Variant(), "Error when trying to encode Variant.");
	return value;
}

bool FileAccess::store_var(const Variant &p_var, bool p_full_objects) {
	int len = 0;
	Error err = encode_variant(p_var, nullptr, len, p_full_objects);
	ERR_FAIL_COND_V_MSG(err != OK, false, "Error when trying to encode Variant.");

	Vector<uint8_t> buff;
	ERR_FAIL_COND_V(buff.resize(len) != OK, false);
	err = encode_variant(p_var, buff.ptrw(), len, p_full_objects);
	ERR_FAIL_COND_V_MSG(err != OK, false, "Error when trying to encode Variant.");

	return store_32((uint32_t)len) && store_buffer(buff);
}

bool FileAccess::store_buffer(const Vector<uint8_t> &p_buffer) {
	const uint64_t len = p_buffer.size();
	if (len == 0) {
		return true;
	}
	return store_buffer(p_buffer.ptr(), len);
}

/* Strings */

// Collects bytes in a small inline block first; lines rarely need the heap.
class _LineBuffer {
	uint8_t inline_data[256];
	uint8_t *data = inline_data;
	uint64_t capacity = sizeof(inline_data);
	uint64_t used = 0;

public:
	void push(uint8_t p_byte) {
		if (used == capacity) {
			const uint64_t new_capacity = next_power_of_2(capacity + 1);
			uint8_t *grown = (uint8_t *)memalloc(new_capacity);
			memcpy(grown, data, used);
			if (data != inline_data) {
				memfree(data);
			}
			data = grown;
			capacity = new_capacity;
		}
		data[used++] = p_byte;
	}
	String to_utf8() const {
		String s;
		// Stop at the first NUL, as a C string would.
		uint64_t n = 0;
		while (n < used && data[n] != 0) {
			n++;
		}
		s.parse_utf8((const char *)data, (int)MIN(n, (uint64_t)INT32_MAX));
		return s;
	}
	_LineBuffer() {}
	~_LineBuffer() {
		if (data != inline_data) {
			memfree(data);
		}
	}
	_LineBuffer(const _LineBuffer &) = delete;
	_LineBuffer &operator=(const _LineBuffer &) = delete;
};

String FileAccess::get_line() const {
	_LineBuffer line;
	while (true) {
		// A zero is either a NUL byte or nothing left to read: both end the line.
		const uint8_t c = get_8();
		if (c == 0 || c == '\n') {
			break;
		}
		if (c != '\r') {
			line.push(c);
		}
		const Error err = get_error();
		if (err != OK && err != ERR_FILE_EOF) {
			break;
		}
	}
	return line.to_utf8();
}

String FileAccess::read_token() const {
	_LineBuffer token;
	uint8_t c = 0;
	while (true) {
		if (get_buffer(&c, 1) != 1) {
			return token.to_utf8();
		}
		if (c > 32) {
			break;
		}
	}
	token.push(c);
	while (get_buffer(&c, 1) == 1 && c > 32) {
		token.push(c);
	}
	return token.to_utf8();
}

Vector<String> FileAccess::get_csv_line(const String &p_delim) const {
	ERR_FAIL_COND_V_MSG(p_delim.length() != 1, Vector<String>(), "Only single character delimiters are supported to parse CSV lines.");
	ERR_FAIL_COND_V_MSG(p_delim[0] == '"', Vector<String>(), "The double quotation mark character (\") is not supported as a delimiter for CSV lines.");

	String line;
	int quotes = 0;
	while (!eof_reached()) {
		const String part = get_line();
		line += part + "\n";
		for (int i = 0; i < part.length(); i++) {
			if (part[i] == '"') {
				quotes++;
			}
		}
		if (quotes % 2 == 0) {
			break;
		}
		// A kind that never reports the end (a pipe) stops on its read error instead.
		const Error err = get_error();
		if (err != OK && err != ERR_FILE_EOF) {
			break;
		}
	}
	if (!line.is_empty()) {
		line = line.substr(0, line.length() - 1);
	}

	const char32_t delim = p_delim[0];
	Vector<String> strings;
	bool in_quote = false;
	String current;
	const int len = line.length();
	for (int i = 0; i < len; i++) {
		const char32_t c = line[i];
		if (!in_quote && c == delim) {
			strings.push_back(current);
			current = String();
		} else if (c == '"') {
			if (in_quote && i + 1 < len && line[i + 1] == '"') {
				current += '"';
				i++;
			} else {
				in_quote = !in_quote;
			}
		} else {
			current += c;
		}
	}
	if (in_quote) {
		WARN_PRINT(vformat("Reached end of file before closing '\"' in CSV file '%s'.", get_path()));
	}
	strings.push_back(current);
	return strings;
}

String FileAccess::get_as_utf8_string(bool p_skip_cr) const {
	const uint64_t len = get_length();
	if (len == 0) {
		return String();
	}
	// Text longer than a String can hold is read as a short read.
	Vector<uint8_t> buff;
	uint64_t r = 0;
	if (len <= (uint64_t)INT32_MAX && buff.resize(len) == OK) {
		r = get_buffer(buff.ptrw(), len);
	}
	ERR_FAIL_COND_V(r != len, String());

	String s;
	s.parse_utf8((const char *)buff.ptr(), (int)len, p_skip_cr);
	return s;
}

String FileAccess::get_as_text(bool p_skip_cr) const {
	const uint64_t original_pos = get_position();
	const_cast<FileAccess *>(this)->seek(0);
	String text = get_as_utf8_string(p_skip_cr);
	const_cast<FileAccess *>(this)->seek(original_pos);
	return text;
}

String FileAccess::get_pascal_string() {
	const uint32_t sl = get_32();
	if (sl == 0) {
		return String();
	}
	// Never allocate more than the file can still deliver: the count comes from content.
	uint64_t want = sl;
	const uint64_t pos = get_position();
	const uint64_t length = get_length();
	if (length >= pos && want > length - pos) {
		want = length - pos;
	}
	Vector<uint8_t> buff;
	if (want == 0 || buff.resize(want) != OK) {
		return String();
	}
	uint64_t got = get_buffer(buff.ptrw(), want);
	if (got == UINT64_MAX) {
		got = 0;
	}
	String s;
	s.parse_utf8((const char *)buff.ptr(), (int)got);
	return s;
}

/* Typed writes */

bool FileAccess::store_8(uint8_t p_dest) {
	return store_buffer(&p_dest, sizeof(uint8_t));
}

bool FileAccess::store_16(uint16_t p_dest) {
	if (big_endian) {
		p_dest = BSWAP16(p_dest);
	}
	const uint8_t b[2] = { (uint8_t)(p_dest & 0xff), (uint8_t)(p_dest >> 8) };
	return store_buffer(b, 2);
}

bool FileAccess::store_32(uint32_t p_dest) {
	if (big_endian) {
		p_dest = BSWAP32(p_dest);
	}
	uint8_t b[4];
	for (int i = 0; i < 4; i++) {
		b[i] = (uint8_t)(p_dest >> (8 * i));
	}
	return store_buffer(b, 4);
}

bool FileAccess::store_64(uint64_t p_dest) {
	if (big_endian) {
		p_dest = BSWAP64(p_dest);
	}
	uint8_t b[8];
	for (int i = 0; i < 8; i++) {
		b[i] = (uint8_t)(p_dest >> (8 * i));
	}
	return store_buffer(b, 8);
}

bool FileAccess::store_half(float p_dest) {
	return store_16(_float_to_half(p_dest));
}

bool FileAccess::store_float(float p_dest) {
	uint32_t bits;
	memcpy(&bits, &p_dest, sizeof(bits));
	return store_32(bits);
}

bool FileAccess::store_double(double p_dest) {
	uint64_t bits;
	memcpy(&bits, &p_dest, sizeof(bits));
	return store_64(bits);
}

bool FileAccess::store_real(real_t p_real) {
	// The engine's real type is single precision; the width switch is on the reading side.
	return store_float((float)p_real);
}

bool FileAccess::store_string(const String &p_string) {
	if (p_string.is_empty()) {
		return true;
	}
	const CharString cs = p_string.utf8();
	return store_buffer((const uint8_t *)cs.get_data(), cs.length());
}

bool FileAccess::store_line(const String &p_line) {
	const bool ok = store_string(p_line);
	return store_8('\n') && ok;
}

bool FileAccess::store_csv_line(const Vector<String> &p_values, const String &p_delim) {
	ERR_FAIL_COND_V(p_delim.length() != 1, false);

	String line;
	for (int i = 0; i < p_values.size(); i++) {
		String value = p_values[i];
		if (value.contains("\"") || value.contains(p_delim) || value.contains("\n")) {
			value = "\"" + value.replace("\"", "\"\"") + "\"";
		}
		if (i > 0) {
			line += p_delim;
		}
		line += value;
	}
	return store_line(line);
}

bool FileAccess::store_pascal_string(const String &p_string) {
	const CharString cs = p_string.utf8();
	if (!store_32((uint32_t)cs.length())) {
		return false;
	}
	if (cs.length() == 0) {
		return true;
	}
	return store_buffer((const uint8_t *)cs.get_data(), cs.length());
}

/* Whole files */

Vector<uint8_t> FileAccess::get_file_as_bytes(const String &p_path, Error *r_error) {
	Ref<FileAccess> f = FileAccess::open(p_path, READ, r_error);
	if (f.is_null()) {
		if (!r_error) {
			ERR_FAIL_V_MSG(Vector<uint8_t>(), vformat("Can't open file from path '%s'.", String(p_path)));
		}
		return Vector<uint8_t>();
	}
	Vector<uint8_t> data;
	const uint64_t len = f->get_length();
	if (len == 0 || data.resize(len) != OK) {
		return data;
	}
	uint64_t got = f->get_buffer(data.ptrw(), len);
	if (got == UINT64_MAX) {
		got = 0;
	}
	// A file that shrank meanwhile must not hand out bytes nobody read.
	if (got < len) {
		data.resize(got);
	}
	return data;
}

String FileAccess::get_file_as_string(const String &p_path, Error *r_error) {
	Error err = OK;
	const Vector<uint8_t> array = get_file_as_bytes(p_path, &err);
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		if (!r_error) {
			ERR_FAIL_V_MSG(String(), vformat("Can't get file as string from path '%s'.", String(p_path)));
		}
		return String();
	}
	String ret;
	ret.parse_utf8((const char *)array.ptr(), (int)array.size());
	return ret;
}

static constexpr uint64_t HASH_CHUNK = 32768;

template <typename Stream>
static bool _hash_file(const Ref<FileAccess> &p_file, Stream &r_stream) {
	uint8_t step[HASH_CHUNK];
	while (true) {
		uint64_t br = p_file->get_buffer(step, HASH_CHUNK);
		if (br == UINT64_MAX) {
			br = 0;
		}
		if (br > 0) {
			r_stream.update(step, br);
		}
		if (br < 4096) {
			break;
		}
	}
	return true;
}

String FileAccess::get_md5(const String &p_file) {
	Ref<FileAccess> f = FileAccess::open(p_file, READ);
	if (f.is_null()) {
		return String();
	}
	CryptoCore::MD5Stream ctx;
	ctx.start();
	_hash_file(f, ctx);
	unsigned char hash[16];
	ctx.finish(hash);
	return String::hex_encode_buffer(hash, 16);
}

String FileAccess::get_multiple_md5(const Vector<String> &p_file) {
	CryptoCore::MD5Stream ctx;
	ctx.start();
	for (int i = 0; i < p_file.size(); i++) {
		Ref<FileAccess> f = FileAccess::open(p_file[i], READ);
		ERR_CONTINUE(f.is_null());
		_hash_file(f, ctx);
	}
	unsigned char hash[16];
	ctx.finish(hash);
	return String::hex_encode_buffer(hash, 16);
}

String FileAccess::get_sha256(const String &p_file) {
	Ref<FileAccess> f = FileAccess::open(p_file, READ);
	if (f.is_null()) {
		return String();
	}
	CryptoCore::SHA256Stream ctx;
	ctx.start();
	_hash_file(f, ctx);
	unsigned char hash[32];
	ctx.finish(hash);
	return String::hex_encode_buffer(hash, 32);
}

/* Temporary files */

Ref<FileAccess> FileAccess::create_temp(int p_mode_flags, const String &p_prefix, const String &p_extension, bool p_keep, Error *r_error) {
	const String ERROR_COMMON_PREFIX = "Error while creating temporary file";

	if (!p_prefix.is_empty() && !p_prefix.is_valid_filename()) {
		if (r_error) {
			*r_error = ERR_FILE_BAD_PATH;
		}
		ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat(R"(%s: "%s" is not a valid prefix.)", ERROR_COMMON_PREFIX, p_prefix));
	}
	if (!p_extension.is_empty() && !p_extension.is_valid_filename()) {
		if (r_error) {
			*r_error = ERR_FILE_BAD_PATH;
		}
		ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat(R"(%s: "%s" is not a valid extension.)", ERROR_COMMON_PREFIX, p_extension));
	}

	const String temp_dir = OS::get_singleton() ? OS::get_singleton()->get_temp_dir() : String("/tmp");
	String extension = p_extension.begins_with(".") ? p_extension.substr(1) : p_extension;

	const String stamp = Time::get_singleton()
			? Time::get_singleton()->get_datetime_string_from_system().replace("-", "").replace("T", "").replace(":", "")
			: String();
	const uint64_t ticks = OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 0;

	String path;
	for (uint32_t i = 0;; i++) {
		String stem = stamp + String::num_uint64(ticks);
		if (i > 0) {
			stem += String::num_uint64(i);
		}
		String name = p_prefix.is_empty() ? stem : p_prefix + "-" + stem;
		if (!extension.is_empty()) {
			name += "." + extension;
		}
		path = temp_dir.path_join(name);
		if (!DirAccess::can_enter(path)) {
			break;
		}
	}

	Error err = OK;
	{
		Ref<FileAccess> created = FileAccess::open(path, WRITE, &err);
		if (err != OK) {
			if (r_error) {
				*r_error = err;
			}
			ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat(R"(%s: could not create "%s".)", ERROR_COMMON_PREFIX, path));
		}
		created->flush();
	}

	Ref<FileAccess> ret = FileAccess::open(path, p_mode_flags, &err);
	if (err != OK) {
		if (r_error) {
			*r_error = err;
		}
		ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat(R"(%s: could not open "%s".)", ERROR_COMMON_PREFIX, path));
	}

	ret->temp_file_created = true;
	ret->keep_temp_file = p_keep;
	ret->temp_file_path = ret->get_path_absolute();
	if (r_error) {
		*r_error = OK;
	}
	return ret;
}

Ref<FileAccess> FileAccess::_create_temp(int p_mode_flags, const String &p_prefix, const String &p_extension, bool p_keep) {
	return create_temp(p_mode_flags, p_prefix, p_extension, p_keep, &last_open_error);
}

/* Script-facing openers */

Ref<FileAccess> FileAccess::_open_for_script(const String &p_path, ModeFlags p_mode_flags) {
	Error err = OK;
	// Scripts never get to skip the packs.
	Ref<FileAccess> fa = open(p_path, p_mode_flags & ~BYPASS_PACKS, &err);
	last_open_error = err;
	if (err != OK) {
		return Ref<FileAccess>();
	}
	return fa;
}

Ref<FileAccess> FileAccess::open_encrypted(const String &p_path, ModeFlags p_mode_flags, const Vector<uint8_t> &p_key, const Vector<uint8_t> &p_iv) {
	Ref<FileAccess> f = _open_for_script(p_path, p_mode_flags);
	if (f.is_null()) {
		return f;
	}

	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	const Error err = fae->open_and_parse(f, p_key, (p_mode_flags == WRITE) ? FileAccessEncrypted::MODE_WRITE_AES256 : FileAccessEncrypted::MODE_READ, true, p_iv);
	last_open_error = err;
	if (err) {
		return Ref<FileAccess>();
	}
	return fae;
}

Ref<FileAccess> FileAccess::open_encrypted_with_pass(const String &p_path, ModeFlags p_mode_flags, const String &p_pass) {
	Ref<FileAccess> f = _open_for_script(p_path, p_mode_flags);
	if (f.is_null()) {
		return f;
	}

	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	const Error err = fae->open_and_parse_password(f, p_pass, (p_mode_flags == WRITE) ? FileAccessEncrypted::MODE_WRITE_AES256 : FileAccessEncrypted::MODE_READ);
	last_open_error = err;
	if (err) {
		return Ref<FileAccess>();
	}
	return fae;
}

Ref<FileAccess> FileAccess::open_compressed(const String &p_path, ModeFlags p_mode_flags, CompressionMode p_compress_mode) {
	Ref<FileAccessCompressed> fac;
	fac.instantiate();
	fac->set_format("ZCPF", (Compression::Mode)p_compress_mode, 4096);
	// The compressed handle opens its inner file itself; scripts never skip the packs.
	const Error err = fac->open_internal(p_path, p_mode_flags & ~BYPASS_PACKS);
	last_open_error = err;
	if (err != OK) {
		return Ref<FileAccess>();
	}
	return fac;
}

Vector<uint8_t> FileAccess::_get_file_as_bytes_for_script(const String &p_path) {
	return get_file_as_bytes(p_path, &last_open_error);
}

String FileAccess::_get_file_as_string_for_script(const String &p_path) {
	return get_file_as_string(p_path, &last_open_error);
}

/* Registration */

void FileAccess::_bind_methods() {
	const StringName cls = get_class_static();

	ClassDB::bind_static_method(cls, D_METHOD("open", "path", "flags"), &FileAccess::_open_for_script);
	ClassDB::bind_static_method(cls, D_METHOD("open_encrypted", "path", "mode_flags", "key", "iv"), &FileAccess::open_encrypted, Vector<uint8_t>());
	ClassDB::bind_static_method(cls, D_METHOD("open_encrypted_with_pass", "path", "mode_flags", "pass"), &FileAccess::open_encrypted_with_pass);
	ClassDB::bind_static_method(cls, D_METHOD("open_compressed", "path", "mode_flags", "compression_mode"), &FileAccess::open_compressed, 0);
	ClassDB::bind_static_method(cls, D_METHOD("get_open_error"), &FileAccess::get_open_error);
	ClassDB::bind_static_method(cls, D_METHOD("create_temp", "mode_flags", "prefix", "extension", "keep"), &FileAccess::_create_temp, String(), String(), false);
	ClassDB::bind_static_method(cls, D_METHOD("get_file_as_bytes", "path"), &FileAccess::_get_file_as_bytes_for_script);
	ClassDB::bind_static_method(cls, D_METHOD("get_file_as_string", "path"), &FileAccess::_get_file_as_string_for_script);

	ClassDB::bind_method(D_METHOD("resize", "length"), &FileAccess::resize);
	ClassDB::bind_method(D_METHOD("flush"), &FileAccess::flush);
	ClassDB::bind_method(D_METHOD("get_path"), &FileAccess::get_path);
	ClassDB::bind_method(D_METHOD("get_path_absolute"), &FileAccess::get_path_absolute);
	ClassDB::bind_method(D_METHOD("is_open"), &FileAccess::is_open);
	ClassDB::bind_method(D_METHOD("seek", "position"), &FileAccess::seek);
	ClassDB::bind_method(D_METHOD("seek_end", "position"), &FileAccess::seek_end, 0);
	ClassDB::bind_method(D_METHOD("get_position"), &FileAccess::get_position);
	ClassDB::bind_method(D_METHOD("get_length"), &FileAccess::get_length);
	ClassDB::bind_method(D_METHOD("eof_reached"), &FileAccess::eof_reached);
	ClassDB::bind_method(D_METHOD("get_8"), &FileAccess::get_8);
	ClassDB::bind_method(D_METHOD("get_16"), &FileAccess::get_16);
	ClassDB::bind_method(D_METHOD("get_32"), &FileAccess::get_32);
	ClassDB::bind_method(D_METHOD("get_64"), &FileAccess::get_64);
	ClassDB::bind_method(D_METHOD("get_half"), &FileAccess::get_half);
	ClassDB::bind_method(D_METHOD("get_float"), &FileAccess::get_float);
	ClassDB::bind_method(D_METHOD("get_double"), &FileAccess::get_double);
	ClassDB::bind_method(D_METHOD("get_real"), &FileAccess::get_real);
	ClassDB::bind_method(D_METHOD("get_buffer", "length"), static_cast<Vector<uint8_t> (FileAccess::*)(int64_t) const>(&FileAccess::get_buffer));
	ClassDB::bind_method(D_METHOD("get_line"), &FileAccess::get_line);
	ClassDB::bind_method(D_METHOD("get_csv_line", "delim"), &FileAccess::get_csv_line, ",");
	ClassDB::bind_method(D_METHOD("get_as_text", "skip_cr"), &FileAccess::get_as_text, false);
	ClassDB::bind_static_method(cls, D_METHOD("get_md5", "path"), &FileAccess::get_md5);
	ClassDB::bind_static_method(cls, D_METHOD("get_sha256", "path"), &FileAccess::get_sha256);
	ClassDB::bind_method(D_METHOD("is_big_endian"), &FileAccess::is_big_endian);
	ClassDB::bind_method(D_METHOD("set_big_endian", "big_endian"), &FileAccess::set_big_endian);
	ClassDB::bind_method(D_METHOD("get_error"), &FileAccess::get_error);
	ClassDB::bind_method(D_METHOD("get_var", "allow_objects"), &FileAccess::get_var, false);

	ClassDB::bind_method(D_METHOD("store_8", "value"), &FileAccess::store_8);
	ClassDB::bind_method(D_METHOD("store_16", "value"), &FileAccess::store_16);
	ClassDB::bind_method(D_METHOD("store_32", "value"), &FileAccess::store_32);
	ClassDB::bind_method(D_METHOD("store_64", "value"), &FileAccess::store_64);
	ClassDB::bind_method(D_METHOD("store_half", "value"), &FileAccess::store_half);
	ClassDB::bind_method(D_METHOD("store_float", "value"), &FileAccess::store_float);
	ClassDB::bind_method(D_METHOD("store_double", "value"), &FileAccess::store_double);
	ClassDB::bind_method(D_METHOD("store_real", "value"), &FileAccess::store_real);
	ClassDB::bind_method(D_METHOD("store_buffer", "buffer"), static_cast<bool (FileAccess::*)(const Vector<uint8_t> &)>(&FileAccess::store_buffer));
	ClassDB::bind_method(D_METHOD("store_line", "line"), &FileAccess::store_line);
	ClassDB::bind_method(D_METHOD("store_csv_line", "values", "delim"), &FileAccess::store_csv_line, ",");
	ClassDB::bind_method(D_METHOD("store_string", "string"), &FileAccess::store_string);
	ClassDB::bind_method(D_METHOD("store_var", "value", "full_objects"), &FileAccess::store_var, false);
	ClassDB::bind_method(D_METHOD("store_pascal_string", "string"), &FileAccess::store_pascal_string);
	ClassDB::bind_method(D_METHOD("get_pascal_string"), &FileAccess::get_pascal_string);
	ClassDB::bind_method(D_METHOD("close"), &FileAccess::close);

	ClassDB::bind_static_method(cls, D_METHOD("file_exists", "path"), &FileAccess::exists);
	ClassDB::bind_static_method(cls, D_METHOD("get_modified_time", "file"), &FileAccess::get_modified_time);
	ClassDB::bind_static_method(cls, D_METHOD("get_access_time", "file"), &FileAccess::get_access_time);
	ClassDB::bind_static_method(cls, D_METHOD("get_size", "file"), &FileAccess::get_size);
	ClassDB::bind_static_method(cls, D_METHOD("get_unix_permissions", "file"), &FileAccess::get_unix_permissions);
	ClassDB::bind_static_method(cls, D_METHOD("set_unix_permissions", "file", "permissions"), &FileAccess::set_unix_permissions);
	ClassDB::bind_static_method(cls, D_METHOD("get_hidden_attribute", "file"), &FileAccess::get_hidden_attribute);
	ClassDB::bind_static_method(cls, D_METHOD("set_hidden_attribute", "file", "hidden"), &FileAccess::set_hidden_attribute);
	ClassDB::bind_static_method(cls, D_METHOD("get_read_only_attribute", "file"), &FileAccess::get_read_only_attribute);
	ClassDB::bind_static_method(cls, D_METHOD("set_read_only_attribute", "file", "ro"), &FileAccess::set_read_only_attribute);

	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "big_endian"), "set_big_endian", "is_big_endian");

	const StringName mode_flags = "FileAccess::ModeFlags";
	ClassDB::bind_integer_constant(cls, mode_flags, "READ", READ);
	ClassDB::bind_integer_constant(cls, mode_flags, "WRITE", WRITE);
	ClassDB::bind_integer_constant(cls, mode_flags, "READ_WRITE", READ_WRITE);
	ClassDB::bind_integer_constant(cls, mode_flags, "WRITE_READ", WRITE_READ);

	const StringName compression = "FileAccess::CompressionMode";
	ClassDB::bind_integer_constant(cls, compression, "COMPRESSION_FASTLZ", COMPRESSION_FASTLZ);
	ClassDB::bind_integer_constant(cls, compression, "COMPRESSION_DEFLATE", COMPRESSION_DEFLATE);
	ClassDB::bind_integer_constant(cls, compression, "COMPRESSION_ZSTD", COMPRESSION_ZSTD);
	ClassDB::bind_integer_constant(cls, compression, "COMPRESSION_GZIP", COMPRESSION_GZIP);
	ClassDB::bind_integer_constant(cls, compression, "COMPRESSION_BROTLI", COMPRESSION_BROTLI);

	const StringName permissions = "FileAccess::UnixPermissionFlags";
	ClassDB::bind_integer_constant(cls, permissions, "UNIX_READ_OWNER", UNIX_READ_OWNER, true);
	ClassDB::bind_integer_constant(cls, permissions, "UNIX_WRITE_OWNER", UNIX_WRITE_OWNER, true);
	ClassDB::bind_integer_constant(cls, permissions, "UNIX_EXECUTE_OWNER", UNIX_EXECUTE_OWNER, true);
	ClassDB::bind_integer_constant(cls, permissions, "UNIX_READ_GROUP", UNIX_READ_GROUP, true);
	ClassDB::bind_integer_constant(cls, permissions, "UNIX_WRITE_GROUP", UNIX_WRITE_GROUP, true);
	ClassDB::bind_integer_constant(cls, permissions, "UNIX_EXECUTE_GROUP", UNIX_EXECUTE_GROUP, true);
	ClassDB::bind_integer_constant(cls, permissions, "UNIX_READ_OTHER", UNIX_READ_OTHER, true);
	ClassDB::bind_integer_constant(cls, permissions, "UNIX_WRITE_OTHER", UNIX_WRITE_OTHER, true);
	ClassDB::bind_integer_constant(cls, permissions, "UNIX_EXECUTE_OTHER", UNIX_EXECUTE_OTHER, true);
	ClassDB::bind_integer_constant(cls, permissions, "UNIX_SET_USER_ID", UNIX_SET_USER_ID, true);
	ClassDB::bind_integer_constant(cls, permissions, "UNIX_SET_GROUP_ID", UNIX_SET_GROUP_ID, true);
	ClassDB::bind_integer_constant(cls, permissions, "UNIX_RESTRICTED_DELETE", UNIX_RESTRICTED_DELETE, true);
}

void FileAccess::_bind_legacy_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("store_8", "value"), &FileAccess::_store_8_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_16", "value"), &FileAccess::_store_16_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_32", "value"), &FileAccess::_store_32_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_64", "value"), &FileAccess::_store_64_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_half", "value"), &FileAccess::_store_half_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_float", "value"), &FileAccess::_store_float_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_double", "value"), &FileAccess::_store_double_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_real", "value"), &FileAccess::_store_real_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_buffer", "buffer"), &FileAccess::_store_buffer_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_line", "line"), &FileAccess::_store_line_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_csv_line", "values", "delim"), &FileAccess::_store_csv_line_compat, ",");
	ClassDB::bind_compatibility_method(D_METHOD("store_string", "string"), &FileAccess::_store_string_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_var", "value", "full_objects"), &FileAccess::_store_var_compat, false);
	ClassDB::bind_compatibility_method(D_METHOD("store_pascal_string", "string"), &FileAccess::_store_pascal_string_compat);
}
