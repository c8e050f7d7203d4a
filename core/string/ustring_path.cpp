// Path and file-name operations. Pure text functions: nothing here touches the file system.
// Both "/" and the backslash count as separators.

#include "core/string/ustring.h"

#include "core/string/char_utils.h"

// Characters that file systems reject or that have special meaning in paths.
static const char *const INVALID_FILENAME_CHARS = ":/\\?*\"|%<>";

static _FORCE_INLINE_ int _last_separator(const String &p_path) {
	return MAX(p_path.rfind_char('/'), p_path.rfind_char('\\'));
}

/* Tests */

bool String::is_absolute_path() const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t first = get_data()[0];
	if (first == '/' || first == '\\') {
		return true;
	}
	if (len == 1) {
		return false;
	}
	return find(":/") != -1 || find(":\\") != -1;
}

bool String::is_relative_path() const {
	return !is_absolute_path();
}

bool String::is_network_share_path() const {
	return begins_with("//") || begins_with("\\\\");
}

bool String::is_resource_file() const {
	return begins_with("res://") && find("::") == -1;
}

bool String::is_valid_filename() const {
	if (is_empty() || strip_edges() != *this) {
		return false;
	}
	const char32_t *s = get_data();
	const int len = length();
	for (int i = 0; i < len; i++) {
		for (const char *c = INVALID_FILENAME_CHARS; *c; c++) {
			if (s[i] == (char32_t)*c) {
				return false;
			}
		}
	}
	return true;
}

/* Parts of a path */

String String::get_file() const {
	const int sep = _last_separator(*this);
	if (sep == -1) {
		return *this;
	}
	return substr(sep + 1);
}

String String::get_extension() const {
	const int pos = rfind_char('.');
	if (pos < 0 || pos < _last_separator(*this)) {
		return String();
	}
	return substr(pos + 1);
}

String String::get_basename() const {
	const int pos = rfind_char('.');
	if (pos < 0 || pos < _last_separator(*this)) {
		return *this;
	}
	return substr(0, pos);
}

String String::get_base_dir() const {
	// The root (scheme, drive, network share or "/") stays whole.
	int end = 0;
	int pos = find("://");
	if (pos != -1) {
		end = pos + 3;
	} else {
		pos = find(":/");
		if (pos == -1) {
			pos = find(":\\");
		}
		if (pos != -1) {
			end = pos + 2;
		} else if (is_network_share_path()) {
			// "//server/share/": the separator after the server name, then the one after the share.
			pos = find("/", 2);
			if (pos == -1) {
				pos = find("\\", 2);
			}
			if (pos != -1) {
				int pos2 = find("/", pos + 1);
				if (pos2 == -1) {
					pos2 = find("\\", pos + 1);
				}
				if (pos2 != -1) {
					end = pos2 + 1;
				}
			}
		} else if (begins_with("/")) {
			end = 1;
		}
	}

	const String rest = substr(end);
	const String root = substr(0, end);
	const int sep = _last_separator(rest);
	if (sep == -1) {
		return root;
	}
	return root + rest.substr(0, sep);
}

/* Building paths */

String String::path_join(const String &p_file) const {
	if (is_empty()) {
		return p_file;
	}
	if (get_data()[length() - 1] == '/' || (!p_file.is_empty() && p_file[0] == '/')) {
		return *this + p_file;
	}
	return *this + "/" + p_file;
}

String String::simplify_path() const {
	String s = *this;
	String prefix;

	// A scheme such as "res://": only letters and digits before "://".
	bool found = false;
	int p = s.find("://");
	if (p > 0) {
		bool only_chars = true;
		for (int i = 0; i < p; i++) {
			if (!is_ascii_alphanumeric_char(s[i])) {
				only_chars = false;
				break;
			}
		}
		if (only_chars) {
			found = true;
			prefix = s.substr(0, p + 3);
			s = s.substr(p + 3);
		}
	}
	if (!found) {
		if (is_network_share_path()) {
			prefix = s.substr(0, 2);
			s = s.substr(2);
		} else if (s.begins_with("/") || s.begins_with("\\")) {
			prefix = s.substr(0, 1);
			s = s.substr(1);
		} else {
			// A drive, only when its ":/" comes before the first "/".
			p = s.find(":/");
			if (p == -1) {
				p = s.find(":\\");
			}
			if (p != -1 && p < s.find_char('/')) {
				prefix = s.substr(0, p + 2);
				s = s.substr(p + 2);
			}
		}
	}

	s = s.replace("\\", "/");
	while (true) {
		const String compare = s.replace("//", "/");
		if (compare == s) {
			break;
		}
		s = compare;
	}

	// Walk the pieces with a stack: "." goes, ".." takes back the previous piece unless that is "..".
	const Vector<String> dirs = s.split("/", false);
	Vector<String> kept;
	int kept_count = 0;
	if (kept.resize(dirs.size()) != OK) {
		return *this;
	}
	for (int i = 0; i < dirs.size(); i++) {
		const String &d = dirs[i];
		if (d == ".") {
			continue;
		}
		if (d == ".." && kept_count > 0 && kept[kept_count - 1] != "..") {
			kept_count--;
			continue;
		}
		kept.set(kept_count++, d);
	}
	kept.resize(kept_count);

	return prefix + String("/").join(kept);
}

String String::relative_path_to(const String &p_path) const {
	String src = replace("\\", "/");
	String dst = p_path.replace("\\", "/");
	if (!src.ends_with("/")) {
		src += "/";
	}
	if (!dst.ends_with("/")) {
		dst += "/";
	}

	if (src.begins_with("res://") && dst.begins_with("res://")) {
		src = src.replace("res://", "/");
		dst = dst.replace("res://", "/");
	} else if (src.begins_with("user://") && dst.begins_with("user://")) {
		src = src.replace("user://", "/");
		dst = dst.replace("user://", "/");
	} else if (src.begins_with("/") && dst.begins_with("/")) {
		// Already comparable.
	} else {
		// Drives or other forms: only paths on the same one can be related.
		const String src_begin = src.get_slicec('/', 0);
		const String dst_begin = dst.get_slicec('/', 0);
		if (src_begin != dst_begin) {
			return p_path;
		}
		src = src.substr(src_begin.length());
		dst = dst.substr(dst_begin.length());
	}

	// Drop the leading and trailing "/" and split.
	const Vector<String> src_dirs = src.substr(1, src.length() - 2).split("/");
	const Vector<String> dst_dirs = dst.substr(1, dst.length() - 2).split("/");

	int common = 0;
	while (common < src_dirs.size() && common < dst_dirs.size() && src_dirs[common] == dst_dirs[common]) {
		common++;
	}

	String dir = String("../").repeat(src_dirs.size() - common);
	for (int i = common; i < dst_dirs.size(); i++) {
		dir += dst_dirs[i] + "/";
	}
	if (dir.is_empty()) {
		dir = "./";
	}
	return dir;
}

String String::relative_path_to_file(const String &p_path) const {
	const String src = replace("\\", "/");
	const String dst = p_path.replace("\\", "/");
	const String base_dir = dst.get_base_dir();
	const String rel = src.relative_path_to(base_dir);
	if (rel == base_dir) {
		// Not relatable (another drive): keep the target as given.
		return p_path;
	}
	return rel + dst.get_file();
}

String String::validate_filename() const {
	return strip_edges().replace_chars(INVALID_FILENAME_CHARS, '_');
}
