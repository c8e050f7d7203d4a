#include "core/string/node_path.h"

#include "core/os/memory.h"

void NodePath::unref() {
	if (data && data->refcount.unref()) {
		memdelete(data);
	}
	data = nullptr;
}

void NodePath::_make_unique() {
	if (!data || data->refcount.get() == 1) {
		return;
	}
	// Other paths share this record: change a copy so that they keep their value.
	Data *copy = memnew(Data);
	copy->refcount.init();
	copy->path = data->path;
	copy->subpath = data->subpath;
	copy->concatenated_names = data->concatenated_names;
	copy->concatenated_subnames = data->concatenated_subnames;
	copy->absolute = data->absolute;
	copy->hash_valid = data->hash_valid;
	copy->hash_value = data->hash_value;
	unref();
	data = copy;
}

void NodePath::_invalidate_caches() {
	data->hash_valid = false;
	data->concatenated_names = StringName();
}

bool NodePath::is_absolute() const {
	if (!data) {
		return false;
	}
	return data->absolute;
}

int NodePath::get_name_count() const {
	if (!data) {
		return 0;
	}
	return (int)data->path.size();
}

StringName NodePath::get_name(int p_idx) const {
	ERR_FAIL_NULL_V(data, StringName());
	ERR_FAIL_INDEX_V(p_idx, data->path.size(), StringName());
	return data->path[p_idx];
}

int NodePath::get_subname_count() const {
	if (!data) {
		return 0;
	}
	return (int)data->subpath.size();
}

StringName NodePath::get_subname(int p_idx) const {
	ERR_FAIL_NULL_V(data, StringName());
	ERR_FAIL_INDEX_V(p_idx, data->subpath.size(), StringName());
	return data->subpath[p_idx];
}

Vector<StringName> NodePath::get_names() const {
	if (data) {
		return data->path;
	}
	return Vector<StringName>();
}

Vector<StringName> NodePath::get_subnames() const {
	if (data) {
		return data->subpath;
	}
	return Vector<StringName>();
}

static String _join_names(const Vector<StringName> &p_names, const char *p_separator) {
	String joined;
	for (int i = 0; i < p_names.size(); i++) {
		if (i > 0) {
			joined += p_separator;
		}
		joined += p_names[i].operator String();
	}
	return joined;
}

StringName NodePath::get_concatenated_names() const {
	ERR_FAIL_NULL_V(data, StringName());

	if (data->concatenated_names.is_empty()) {
		data->concatenated_names = _join_names(data->path, "/");
	}
	return data->concatenated_names;
}

StringName NodePath::get_concatenated_subnames() const {
	ERR_FAIL_NULL_V(data, StringName());

	if (data->concatenated_subnames.is_empty()) {
		data->concatenated_subnames = _join_names(data->subpath, ":");
	}
	return data->concatenated_subnames;
}

NodePath NodePath::rel_path_to(const NodePath &p_np) const {
	ERR_FAIL_COND_V(!is_absolute(), NodePath());
	ERR_FAIL_COND_V(!p_np.is_absolute(), NodePath());

	const Vector<StringName> src_dirs = get_names();
	const Vector<StringName> dst_dirs = p_np.get_names();

	int common = 0;
	while (common < src_dirs.size() && common < dst_dirs.size() && src_dirs[common] == dst_dirs[common]) {
		common++;
	}

	Vector<StringName> relpath;
	const StringName up("..");
	for (int i = common; i < src_dirs.size(); i++) {
		relpath.push_back(up);
	}
	for (int i = common; i < dst_dirs.size(); i++) {
		relpath.push_back(dst_dirs[i]);
	}
	if (relpath.is_empty()) {
		relpath.push_back(".");
	}

	return NodePath(relpath, p_np.get_subnames(), false);
}

NodePath NodePath::slice(int p_begin, int p_end) const {
	const int name_count = get_name_count();
	const int total_count = name_count + get_subname_count();

	int begin = CLAMP(p_begin, -total_count, total_count);
	if (begin < 0) {
		begin += total_count;
	}
	int end = CLAMP(p_end, -total_count, total_count);
	if (end < 0) {
		end += total_count;
	}
	const int sub_begin = MAX(begin - name_count, 0);
	const int sub_end = MAX(end - name_count, 0);

	const Vector<StringName> names = get_names().slice(begin, end);
	const Vector<StringName> subnames = get_subnames().slice(sub_begin, sub_end);

	const bool absolute = is_absolute() && begin == 0;
	return NodePath(names, subnames, absolute);
}

NodePath NodePath::get_as_property_path() const {
	if (!data || data->path.is_empty()) {
		return *this;
	}

	Vector<StringName> new_path = data->subpath;
	new_path.insert(0, StringName(_join_names(data->path, "/")));
	return NodePath(Vector<StringName>(), new_path, false);
}

void NodePath::prepend_dot() {
	if (!data || data->path.is_empty()) {
		return;
	}
	if (data->path[0] == ".") {
		return;
	}
	_make_unique();
	data->path.insert(0, StringName("."));
	_invalidate_caches();
}

NodePath NodePath::get_simplified() const {
	NodePath np = *this;
	np.simplify_in_place();
	return np;
}

void NodePath::simplify_in_place() {
	if (!data) {
		return;
	}
	_make_unique();
	for (int i = 0; i < data->path.size(); i++) {
		if (data->path.size() == 1) {
			break;
		}
		if (data->path[i] == ".") {
			data->path.remove_at(i);
			i--;
		} else if (i > 0 && data->path[i] == ".." && data->path[i - 1] != "." && data->path[i - 1] != "..") {
			// "name/.." cancels out.
			data->path.remove_at(i - 1);
			data->path.remove_at(i - 1);
			i -= 2;
			if (data->path.is_empty()) {
				data->path.push_back(".");
				break;
			}
		}
	}
	_invalidate_caches();
}

uint32_t NodePath::hash() const {
	if (!data) {
		return 0;
	}
	if (!data->hash_valid) {
		uint32_t h = data->absolute ? 1 : 0;
		for (int i = 0; i < data->path.size(); i++) {
			h = h ^ data->path[i].hash();
		}
		for (int i = 0; i < data->subpath.size(); i++) {
			h = h ^ data->subpath[i].hash();
		}
		data->hash_value = h;
		data->hash_valid = true;
	}
	return data->hash_value;
}

NodePath::operator String() const {
	if (!data) {
		return String();
	}

	String ret;
	if (data->absolute) {
		ret = "/";
	}
	ret += _join_names(data->path, "/");
	for (int i = 0; i < data->subpath.size(); i++) {
		ret += ":";
		ret += data->subpath[i].operator String();
	}
	return ret;
}

bool NodePath::is_empty() const {
	return !data;
}

bool NodePath::operator==(const NodePath &p_path) const {
	if (data == p_path.data) {
		return true;
	}
	if (!data || !p_path.data) {
		return false;
	}
	if (data->absolute != p_path.data->absolute) {
		return false;
	}
	const int path_size = (int)data->path.size();
	if (path_size != p_path.data->path.size()) {
		return false;
	}
	const int subpath_size = (int)data->subpath.size();
	if (subpath_size != p_path.data->subpath.size()) {
		return false;
	}
	for (int i = 0; i < path_size; i++) {
		if (data->path[i] != p_path.data->path[i]) {
			return false;
		}
	}
	for (int i = 0; i < subpath_size; i++) {
		if (data->subpath[i] != p_path.data->subpath[i]) {
			return false;
		}
	}
	return true;
}

bool NodePath::operator!=(const NodePath &p_path) const {
	return !(*this == p_path);
}

NodePath &NodePath::operator=(const NodePath &p_path) {
	if (this == &p_path || data == p_path.data) {
		return *this;
	}
	unref();
	if (p_path.data && p_path.data->refcount.ref()) {
		data = p_path.data;
	}
	return *this;
}

NodePath::NodePath(const Vector<StringName> &p_path, bool p_absolute) {
	if (p_path.is_empty() && !p_absolute) {
		return;
	}
	data = memnew(Data);
	data->refcount.init();
	data->absolute = p_absolute;
	data->path = p_path;
}

NodePath::NodePath(const Vector<StringName> &p_path, const Vector<StringName> &p_subpath, bool p_absolute) {
	if (p_path.is_empty() && p_subpath.is_empty() && !p_absolute) {
		return;
	}
	data = memnew(Data);
	data->refcount.init();
	data->absolute = p_absolute;
	data->path = p_path;
	data->subpath = p_subpath;
}

NodePath::NodePath(const NodePath &p_path) {
	if (p_path.data && p_path.data->refcount.ref()) {
		data = p_path.data;
	}
}

NodePath::NodePath(const String &p_path) {
	const int len = p_path.length();
	if (len == 0) {
		return;
	}
	const char32_t *text = p_path.get_data();

	Vector<StringName> subpath;
	int node_end = len;
	for (int i = 0; i < len; i++) {
		if (text[i] == ':') {
			node_end = i;
			break;
		}
	}
	if (node_end < len) {
		int from = node_end + 1;
		for (int i = from; i <= len; i++) {
			if (i < len && text[i] != ':') {
				continue;
			}
			if (i == from) {
				// An empty subname is only allowed as a trailing ":".
				if (i == len) {
					break;
				}
				ERR_FAIL_MSG("Invalid NodePath '" + p_path + "'.");
			}
			subpath.push_back(String(text + from, i - from));
			from = i + 1;
		}
	}

	const bool absolute = text[0] == '/';
	Vector<StringName> path;
	int from = absolute ? 1 : 0;
	for (int i = from; i <= node_end; i++) {
		if (i < node_end && text[i] != '/') {
			continue;
		}
		// Repeated, leading and trailing "/" leave empty pieces: dropped.
		if (i > from) {
			path.push_back(String(text + from, i - from));
		}
		from = i + 1;
	}

	if (path.is_empty() && subpath.is_empty() && !absolute) {
		return;
	}

	data = memnew(Data);
	data->refcount.init();
	data->absolute = absolute;
	data->path = path;
	data->subpath = subpath;
}

NodePath::~NodePath() {
	unref();
}
