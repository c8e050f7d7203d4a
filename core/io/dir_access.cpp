#include "core/io/dir_access.h"

#include "core/error/error_macros.h"
#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/os/time.h"
#include "core/variant/variant.h"

DirAccess::CreateFunc DirAccess::create_func[ACCESS_MAX] = { nullptr, nullptr, nullptr };
thread_local Error DirAccess::last_open_error = OK;

String DirAccess::get_root_prefix() const {
	switch (access_type) {
		case ACCESS_RESOURCES:
			return "res://";
		case ACCESS_USERDATA:
			return "user://";
		default:
			return String();
	}
}

String DirAccess::get_root_directory() const {
	switch (access_type) {
		case ACCESS_RESOURCES:
			return FileAccess::get_resource_path();
		case ACCESS_USERDATA:
			return FileAccess::get_user_data_dir();
		default:
			return String();
	}
}

// Maps "<prefix>rest" onto p_dir. A rest that climbs above its root maps to
// nothing, which no host operation accepts: content paths cannot leave the root.
static String _map_under_root(const String &p_path, int p_prefix_len, const String &p_dir) {
	const String rest = p_path.substr(p_prefix_len).simplify_path();
	if (rest == ".." || rest.begins_with("../") || rest.begins_with("/")) {
		return String();
	}
	if (p_dir.is_empty()) {
		return rest.is_empty() ? String(".") : rest;
	}
	return p_dir.ends_with("/") ? p_dir + rest : p_dir + "/" + rest;
}

String DirAccess::map_virtual_path(const String &p_path) const {
	if (access_type == ACCESS_RESOURCES && FileAccess::has_resource_path() && p_path.begins_with("res://")) {
		return _map_under_root(p_path, 6, FileAccess::get_resource_path());
	}
	if (access_type == ACCESS_USERDATA && p_path.begins_with("user://")) {
		return _map_under_root(p_path, 7, FileAccess::get_user_data_dir());
	}
	return p_path;
}

int DirAccess::get_current_drive() {
	const String path = get_current_dir().to_lower();
	for (int i = 0; i < drive_count(); i++) {
		const String d = drive_name(i).to_lower();
		if (path.begins_with(d)) {
			return i;
		}
	}
	return 0;
}

bool DirAccess::show_drives_as_places() {
	return false;
}

String DirAccess::get_next() {
	String next = next_entry();
	while (!next.is_empty() && ((!include_navigational && (next == "." || next == "..")) || (!include_hidden && current_entry_hidden()))) {
		next = next_entry();
	}
	return next;
}

Vector<String> DirAccess::collect_entries(bool p_directories) {
	Vector<String> ret;
	list_dir_begin();
	String s = get_next();
	while (!s.is_empty()) {
		if (current_is_dir() == p_directories) {
			ret.push_back(s);
		}
		s = get_next();
	}
	// Plain code-point order, once, after collection.
	ret.sort();
	return ret;
}

Vector<String> DirAccess::get_files() {
	return collect_entries(false);
}

Vector<String> DirAccess::get_directories() {
	return collect_entries(true);
}

Error DirAccess::make_dir_recursive(const String &p_dir) {
	if (p_dir.is_empty()) {
		return OK;
	}

	String full_dir;
	if (p_dir.is_relative_path()) {
		full_dir = get_current_dir().path_join(p_dir);
	} else {
		full_dir = p_dir;
	}
	full_dir = full_dir.replace("\\", "/");

	String base;
	if (full_dir.begins_with("res://")) {
		base = "res://";
	} else if (full_dir.begins_with("user://")) {
		base = "user://";
	} else if (full_dir.is_network_share_path()) {
		int pos = full_dir.find_char('/', 2);
		ERR_FAIL_COND_V(pos < 0, ERR_INVALID_PARAMETER);
		pos = full_dir.find_char('/', pos + 1);
		ERR_FAIL_COND_V(pos < 0, ERR_INVALID_PARAMETER);
		base = full_dir.substr(0, pos + 1);
	} else if (full_dir.begins_with("/")) {
		base = "/";
	} else if (full_dir.contains(":/")) {
		base = full_dir.substr(0, full_dir.find(":/") + 2);
	} else {
		ERR_FAIL_V(ERR_INVALID_PARAMETER);
	}

	full_dir = full_dir.replace_first(base, "").simplify_path();
	const Vector<String> subdirs = full_dir.split("/");

	String curpath = base;
	for (int i = 0; i < subdirs.size(); i++) {
		curpath = curpath.path_join(subdirs[i]);
		Error err = make_dir(curpath);
		if (err != OK && err != ERR_ALREADY_EXISTS) {
			ERR_FAIL_V_MSG(err, "Could not create directory: '" + curpath + "'.");
		}
	}

	return OK;
}

Error DirAccess::_erase_recursive() {
	Vector<String> dirs;
	Vector<String> files;

	list_dir_begin();
	String n = next_entry();
	while (!n.is_empty()) {
		if (n != "." && n != "..") {
			// A link to a directory is removed as a link: its target's contents stay.
			if (current_is_dir() && !is_link(n)) {
				dirs.push_back(n);
			} else {
				files.push_back(n);
			}
		}
		n = next_entry();
	}
	list_dir_end();

	for (int i = 0; i < dirs.size(); i++) {
		const String &name = dirs[i];
		Error err = change_dir(name);
		if (err != OK) {
			return err;
		}
		err = _erase_recursive();
		if (err != OK) {
			change_dir("..");
			return err;
		}
		err = change_dir("..");
		if (err != OK) {
			return err;
		}
		err = remove(get_current_dir().path_join(name));
		if (err != OK) {
			return err;
		}
	}

	for (int i = 0; i < files.size(); i++) {
		const Error err = remove(get_current_dir().path_join(files[i]));
		if (err != OK) {
			return err;
		}
	}

	return OK;
}

Error DirAccess::erase_all_contents() {
	return _erase_recursive();
}

Error DirAccess::copy(const String &p_from, const String &p_to, int p_chmod_flags) {
	ERR_FAIL_COND_V_MSG(p_from == p_to, ERR_INVALID_PARAMETER, "Source and destination path are equal.");

	Error err;
	{
		Ref<FileAccess> fsrc = FileAccess::open(p_from, FileAccess::READ, &err);
		ERR_FAIL_COND_V_MSG(err != OK, err, "Failed to open '" + p_from + "'.");

		Ref<FileAccess> fdst = FileAccess::open(p_to, FileAccess::WRITE, &err);
		if (err != OK) {
			fsrc->close();
			ERR_FAIL_COND_V_MSG(err != OK, err, "Failed to open '" + p_to + "'.");
		}

		const size_t copy_buffer_limit = 65536;
		fsrc->seek_end(0);
		uint64_t size = fsrc->get_position();
		fsrc->seek(0);
		err = OK;
		const size_t buffer_size = MIN(size, copy_buffer_limit);
		Vector<uint8_t> buffer;
		if (buffer_size > 0 && buffer.resize(buffer_size) != OK) {
			err = ERR_OUT_OF_MEMORY;
			size = 0;
		}
		while (size > 0) {
			if (fsrc->get_error() != OK) {
				err = fsrc->get_error();
				break;
			}
			if (fdst->get_error() != OK) {
				err = fdst->get_error();
				break;
			}

			const uint64_t bytes_read = fsrc->get_buffer(buffer.ptrw(), MIN(size, (uint64_t)buffer_size));
			// UINT64_MAX is the read primitive's misuse answer.
			if (bytes_read == 0 || bytes_read == UINT64_MAX) {
				err = FAILED;
				break;
			}
			fdst->store_buffer(buffer.ptr(), bytes_read);
			size -= bytes_read;
		}
		fsrc->close();
		fdst->close();
	}

	if (err == OK && p_chmod_flags != -1) {
		err = FileAccess::set_unix_permissions(p_to, p_chmod_flags);
		// A platform without permissions is no failure of the copy.
		if (err == ERR_UNAVAILABLE) {
			return OK;
		}
	}

	return err;
}

Error DirAccess::_copy_dir(Ref<DirAccess> &p_target_da, const String &p_to, int p_chmod_flags, bool p_copy_links) {
	Vector<String> dirs;

	list_dir_begin();
	String n = next_entry();
	while (!n.is_empty()) {
		if (n != "." && n != "..") {
			if (p_copy_links && is_link(get_current_dir().path_join(n))) {
				if (p_target_da->create_link(read_link(get_current_dir().path_join(n)), p_to + n) != OK) {
					ERR_PRINT("Failed to copy symlink \"" + n + "\".");
				}
			} else if (current_is_dir()) {
				dirs.push_back(n);
			} else {
				const String &rel_path = n;
				if (!n.is_relative_path()) {
					list_dir_end();
					ERR_FAIL_V_MSG(ERR_BUG, "BUG: \"" + n + "\" is not a relative path.");
				}
				Error err = copy(get_current_dir().path_join(n), p_to + rel_path, p_chmod_flags);
				if (err) {
					list_dir_end();
					ERR_FAIL_V_MSG(err, "Failed to copy file \"" + rel_path + "\".");
				}
			}
		}

		n = next_entry();
	}

	list_dir_end();

	for (int i = 0; i < dirs.size(); i++) {
		const String &rel_path = dirs[i];
		const String target_dir = p_to + rel_path;
		if (!p_target_da->dir_exists(target_dir)) {
			Error err = p_target_da->make_dir(target_dir);
			ERR_FAIL_COND_V_MSG(err != OK, err, "Cannot create directory '" + target_dir + "'.");
		}

		Error err = change_dir(rel_path);
		ERR_FAIL_COND_V_MSG(err != OK, err, "Cannot change current directory to '" + rel_path + "'.");

		err = _copy_dir(p_target_da, p_to + rel_path + "/", p_chmod_flags, p_copy_links);
		if (err) {
			change_dir("..");
			ERR_FAIL_V_MSG(err, "Failed to copy recursively.");
		}
		err = change_dir("..");
		ERR_FAIL_COND_V_MSG(err != OK, err, "Failed to go back.");
	}

	return OK;
}

Error DirAccess::copy_dir(const String &p_from, String p_to, int p_chmod_flags, bool p_copy_links) {
	ERR_FAIL_COND_V_MSG(!dir_exists(p_from), ERR_FILE_NOT_FOUND, "Source directory doesn't exist.");

	Ref<DirAccess> target_da = DirAccess::create_for_location(p_to);
	ERR_FAIL_COND_V_MSG(target_da.is_null(), ERR_CANT_CREATE, "Cannot create DirAccess for path '" + p_to + "'.");

	if (!target_da->dir_exists(p_to)) {
		Error err = target_da->make_dir_recursive(p_to);
		ERR_FAIL_COND_V_MSG(err != OK, err, "Cannot create directory '" + p_to + "'.");
	}

	if (!p_to.ends_with("/")) {
		p_to = p_to + "/";
	}

	const String curdir = get_current_dir();
	change_dir(p_from);
	Error err = _copy_dir(target_da, p_to, p_chmod_flags, p_copy_links);
	change_dir(curdir);

	return err;
}

Ref<DirAccess> DirAccess::create(AccessType p_access) {
	// The table is indexed directly: a value outside it is a caller's fault, not a crash.
	ERR_FAIL_INDEX_V(p_access, ACCESS_MAX, Ref<DirAccess>());
	if (!create_func[p_access]) {
		return Ref<DirAccess>();
	}
	Ref<DirAccess> da = create_func[p_access]();
	if (da.is_valid()) {
		da->access_type = p_access;
		if (p_access == ACCESS_RESOURCES) {
			da->change_dir("res://");
		} else if (p_access == ACCESS_USERDATA) {
			da->change_dir("user://");
		}
	}
	return da;
}

Ref<DirAccess> DirAccess::create_for_location(const String &p_path) {
	if (p_path.begins_with("res://")) {
		return create(ACCESS_RESOURCES);
	} else if (p_path.begins_with("user://")) {
		return create(ACCESS_USERDATA);
	}
	return create(ACCESS_FILESYSTEM);
}

Ref<DirAccess> DirAccess::open(const String &p_path, Error *r_error) {
	Ref<DirAccess> da = create_for_location(p_path);
	if (da.is_null() && r_error) {
		// No kind is installed for this location.
		*r_error = ERR_CANT_CREATE;
	}
	ERR_FAIL_COND_V_MSG(da.is_null(), nullptr, "Cannot create DirAccess for path '" + p_path + "'.");
	Error err = da->change_dir(p_path);
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		return nullptr;
	}
	return da;
}

bool DirAccess::can_enter(const String &p_path) {
	Ref<DirAccess> da = create_for_location(p_path);
	return da.is_valid() && da->change_dir(p_path) == OK;
}

String DirAccess::resolve_full_path(const String &p_path, AccessType p_access) {
	Ref<DirAccess> da = create(p_access);
	if (da.is_null()) {
		return p_path;
	}
	da->change_dir(p_path);
	return da->get_current_dir();
}

void DirAccess::set_factory(AccessType p_access, CreateFunc p_func) {
	ERR_FAIL_INDEX(p_access, ACCESS_MAX);
	create_func[p_access] = p_func;
}

DirAccess::CreateFunc DirAccess::factory_for(AccessType p_access) {
	ERR_FAIL_INDEX_V(p_access, ACCESS_MAX, nullptr);
	return create_func[p_access];
}

Ref<DirAccess> DirAccess::create_temp(const String &p_prefix, bool p_keep, Error *r_error) {
	const String ERROR_COMMON_PREFIX = "Error while creating temporary directory";

	if (!p_prefix.is_empty() && !p_prefix.is_valid_filename()) {
		if (r_error) {
			*r_error = ERR_FILE_BAD_PATH;
		}
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: Ref<FileAccess>()", ERROR_COMMON_PREFIX + ": \"" + p_prefix + "\" is not a valid prefix.");
		return Ref<DirAccess>();
	}

	Error err;
	const String temp_dir = OS::get_singleton() ? OS::get_singleton()->get_temp_dir() : String(".");
	Ref<DirAccess> dir_access = DirAccess::open(temp_dir, &err);
	if (err != OK || dir_access.is_null()) {
		if (r_error) {
			*r_error = err != OK ? err : ERR_CANT_OPEN;
		}
		return Ref<DirAccess>();
	}

	uint32_t suffix_i = 0;
	String path;
	while (true) {
		String datetime;
		if (Time::get_singleton()) {
			datetime = Time::get_singleton()->get_datetime_string_from_system().replace("-", "").replace("T", "").replace(":", "");
			datetime += String::num_uint64(Time::get_singleton()->get_ticks_usec());
		} else if (OS::get_singleton()) {
			datetime = String::num_uint64(OS::get_singleton()->get_ticks_usec());
		}
		String suffix = datetime + (suffix_i > 0 ? String::num_uint64(suffix_i) : "");
		path = (p_prefix.is_empty() ? "" : p_prefix + "-") + suffix;
		if (!path.is_valid_filename()) {
			if (r_error) {
				*r_error = ERR_FILE_BAD_PATH;
			}
			return Ref<DirAccess>();
		}
		if (!dir_access->dir_exists(path)) {
			break;
		}
		suffix_i += 1;
	}

	err = dir_access->make_dir(path);
	if (err != OK) {
		if (r_error) {
			*r_error = err;
		}
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: Ref<FileAccess>()", ERROR_COMMON_PREFIX + ": \"" + path + "\" couldn't create directory \"" + temp_dir.path_join(path) + "\".");
		return Ref<DirAccess>();
	}
	err = dir_access->change_dir(path);
	if (err != OK) {
		if (r_error) {
			*r_error = err;
		}
		return Ref<DirAccess>();
	}

	dir_access->temp_dir_created = true;
	dir_access->keep_temp_dir = p_keep;
	dir_access->temp_dir_path = dir_access->get_current_dir();

	if (r_error) {
		*r_error = OK;
	}
	return dir_access;
}

Error DirAccess::make_dir_absolute(const String &p_dir) {
	Ref<DirAccess> d = create_for_location(p_dir);
	ERR_FAIL_COND_V(d.is_null(), ERR_CANT_CREATE);
	return d->make_dir(p_dir);
}

Error DirAccess::make_dir_recursive_absolute(const String &p_dir) {
	Ref<DirAccess> d = create_for_location(p_dir);
	ERR_FAIL_COND_V(d.is_null(), ERR_CANT_CREATE);
	return d->make_dir_recursive(p_dir);
}

bool DirAccess::dir_exists_absolute(const String &p_dir) {
	Ref<DirAccess> d = create_for_location(p_dir);
	return d.is_valid() && d->dir_exists(p_dir);
}

// Until the project settings exist, "res://" and "user://" become host paths
// through the same roots FileAccess maps with.
static String _globalize(const String &p_path) {
	if (p_path.begins_with("res://")) {
		const String rp = FileAccess::get_resource_path();
		return rp.is_empty() ? p_path.replace_first("res://", "") : p_path.replace_first("res:/", rp);
	}
	if (p_path.begins_with("user://")) {
		const String ud = FileAccess::get_user_data_dir();
		return ud.is_empty() ? p_path.replace_first("user://", "") : p_path.replace_first("user:/", ud);
	}
	return p_path;
}

Error DirAccess::copy_absolute(const String &p_from, const String &p_to, int p_chmod_flags) {
	Ref<DirAccess> d = create(ACCESS_FILESYSTEM);
	ERR_FAIL_COND_V(d.is_null(), ERR_CANT_CREATE);
	return d->copy(_globalize(p_from), _globalize(p_to), p_chmod_flags);
}

Error DirAccess::rename_absolute(const String &p_from, const String &p_to) {
	Ref<DirAccess> d = create(ACCESS_FILESYSTEM);
	ERR_FAIL_COND_V(d.is_null(), ERR_CANT_CREATE);
	return d->rename(_globalize(p_from), _globalize(p_to));
}

Error DirAccess::remove_absolute(const String &p_path) {
	Ref<DirAccess> d = create_for_location(p_path);
	ERR_FAIL_COND_V(d.is_null(), ERR_CANT_CREATE);
	return d->remove(p_path);
}

Vector<String> DirAccess::get_files_at(const String &p_path) {
	Ref<DirAccess> da = DirAccess::open(p_path);
	ERR_FAIL_COND_V_MSG(da.is_null(), PackedStringArray(), "Couldn't open directory at path \"" + p_path + "\".");
	return da->get_files();
}

Vector<String> DirAccess::get_directories_at(const String &p_path) {
	Ref<DirAccess> da = DirAccess::open(p_path);
	ERR_FAIL_COND_V_MSG(da.is_null(), PackedStringArray(), "Couldn't open directory at path \"" + p_path + "\".");
	return da->get_directories();
}

int DirAccess::get_drive_count() {
	Ref<DirAccess> d = create(ACCESS_FILESYSTEM);
	return d.is_valid() ? d->drive_count() : 0;
}

String DirAccess::get_drive_name(int p_idx) {
	Ref<DirAccess> d = create(ACCESS_FILESYSTEM);
	return d.is_valid() ? d->drive_name(p_idx) : String();
}

Ref<DirAccess> DirAccess::_open(const String &p_path) {
	Error err = OK;
	Ref<DirAccess> da = open(p_path, &err);
	last_open_error = err;
	if (err) {
		return Ref<DirAccess>();
	}
	return da;
}

Ref<DirAccess> DirAccess::_create_temp(const String &p_prefix, bool p_keep) {
	Error err = OK;
	Ref<DirAccess> da = create_temp(p_prefix, p_keep, &err);
	last_open_error = err;
	return da;
}

DirAccess::~DirAccess() {
	if (temp_dir_created && !keep_temp_dir) {
		// Silent on every step: a destructor has nobody to tell.
		if (can_enter(temp_dir_path)) {
			Error err = OK;
			Ref<DirAccess> da = open(temp_dir_path, &err);
			if (da.is_valid() && err == OK && da->erase_all_contents() == OK) {
				remove_absolute(temp_dir_path);
			}
		}
	}
}

void DirAccess::_bind_methods() {
	const StringName cls = get_class_static();

	ClassDB::bind_static_method(cls, D_METHOD("open"), &DirAccess::_open);
	ClassDB::bind_static_method(cls, D_METHOD("get_open_error"), &DirAccess::get_open_error);
	ClassDB::bind_static_method(cls, D_METHOD("create_temp"), &DirAccess::_create_temp, String(), false);

	ClassDB::bind_method(D_METHOD("list_dir_begin"), &DirAccess::list_dir_begin);
	ClassDB::bind_method(D_METHOD("get_next"), &DirAccess::get_next);
	ClassDB::bind_method(D_METHOD("current_is_dir"), &DirAccess::current_is_dir);
	ClassDB::bind_method(D_METHOD("list_dir_end"), &DirAccess::list_dir_end);
	ClassDB::bind_method(D_METHOD("get_files"), &DirAccess::get_files);
	ClassDB::bind_static_method(cls, D_METHOD("get_files_at"), &DirAccess::get_files_at);
	ClassDB::bind_method(D_METHOD("get_directories"), &DirAccess::get_directories);
	ClassDB::bind_static_method(cls, D_METHOD("get_directories_at"), &DirAccess::get_directories_at);
	ClassDB::bind_static_method(cls, D_METHOD("get_drive_count"), &DirAccess::get_drive_count);
	ClassDB::bind_static_method(cls, D_METHOD("get_drive_name"), &DirAccess::get_drive_name);
	ClassDB::bind_method(D_METHOD("get_current_drive"), &DirAccess::get_current_drive);
	ClassDB::bind_method(D_METHOD("change_dir"), &DirAccess::change_dir);
	ClassDB::bind_method(D_METHOD("get_current_dir"), &DirAccess::get_current_dir, true);
	ClassDB::bind_method(D_METHOD("make_dir"), &DirAccess::make_dir);
	ClassDB::bind_static_method(cls, D_METHOD("make_dir_absolute"), &DirAccess::make_dir_absolute);
	ClassDB::bind_method(D_METHOD("make_dir_recursive"), &DirAccess::make_dir_recursive);
	ClassDB::bind_static_method(cls, D_METHOD("make_dir_recursive_absolute"), &DirAccess::make_dir_recursive_absolute);
	ClassDB::bind_method(D_METHOD("file_exists"), &DirAccess::file_exists);
	ClassDB::bind_method(D_METHOD("dir_exists"), &DirAccess::dir_exists);
	ClassDB::bind_static_method(cls, D_METHOD("dir_exists_absolute"), &DirAccess::dir_exists_absolute);
	ClassDB::bind_method(D_METHOD("get_space_left"), &DirAccess::get_space_left);
	ClassDB::bind_method(D_METHOD("copy"), &DirAccess::copy, -1);
	ClassDB::bind_static_method(cls, D_METHOD("copy_absolute"), &DirAccess::copy_absolute, -1);
	ClassDB::bind_method(D_METHOD("rename"), &DirAccess::rename);
	ClassDB::bind_static_method(cls, D_METHOD("rename_absolute"), &DirAccess::rename_absolute);
	ClassDB::bind_method(D_METHOD("remove"), &DirAccess::remove);
	ClassDB::bind_static_method(cls, D_METHOD("remove_absolute"), &DirAccess::remove_absolute);
	ClassDB::bind_method(D_METHOD("is_link"), &DirAccess::is_link);
	ClassDB::bind_method(D_METHOD("read_link"), &DirAccess::read_link);
	ClassDB::bind_method(D_METHOD("create_link"), &DirAccess::create_link);
	ClassDB::bind_method(D_METHOD("is_bundle"), &DirAccess::is_bundle);
	ClassDB::bind_method(D_METHOD("set_include_navigational"), &DirAccess::set_include_navigational);
	ClassDB::bind_method(D_METHOD("get_include_navigational"), &DirAccess::get_include_navigational);
	ClassDB::bind_method(D_METHOD("set_include_hidden"), &DirAccess::set_include_hidden);
	ClassDB::bind_method(D_METHOD("get_include_hidden"), &DirAccess::get_include_hidden);
	ClassDB::bind_method(D_METHOD("get_filesystem_type"), &DirAccess::get_filesystem_type);
	ClassDB::bind_method(D_METHOD("is_case_sensitive"), &DirAccess::is_case_sensitive);
	ClassDB::bind_method(D_METHOD("is_equivalent"), &DirAccess::is_equivalent);

	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "include_navigational"), "set_include_navigational", "get_include_navigational");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "include_hidden"), "set_include_hidden", "get_include_hidden");
}
