#pragma once

// The one interface to directories, whatever the storage behind it (host file
// system, mounted packs, the user data directory). This base holds what every
// kind shares: factories per access type, the mapping of "res://" and
// "user://", filtered and sorted listings, recursive creation and erasure,
// file and tree copies, and self-removing temporary directories.

#include "core/error/error_list.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

class DirAccess : public RefCounted {
	ZVCLASS(DirAccess, RefCounted);

public:
	enum AccessType : int32_t {
		ACCESS_RESOURCES,
		ACCESS_USERDATA,
		ACCESS_FILESYSTEM,
		ACCESS_MAX
	};

	typedef Ref<DirAccess> (*CreateFunc)();

private:
	AccessType access_type = ACCESS_FILESYSTEM;
	bool include_navigational = false;
	bool include_hidden = false;
	bool temp_dir_created = false;
	bool keep_temp_dir = false;
	String temp_dir_path;

	static CreateFunc create_func[ACCESS_MAX];
	static thread_local Error last_open_error;

	template <typename T>
	static Ref<DirAccess> _create_builtin() {
		return memnew(T);
	}

	Error _erase_recursive();
	Vector<String> collect_entries(bool p_directories);

protected:
	static void _bind_methods();

	Error _copy_dir(Ref<DirAccess> &p_target_da, const String &p_to, int p_chmod_flags, bool p_copy_links);

public:
	// "res://", "user://" or empty, and the host directory it stands for.
	virtual String get_root_prefix() const;
	String get_root_directory() const;
	virtual String map_virtual_path(const String &p_path) const;

	// Listing.
	virtual Error list_dir_begin() = 0;
	virtual String next_entry() = 0;
	virtual bool current_is_dir() const = 0;
	virtual bool current_entry_hidden() const = 0;
	virtual void list_dir_end() = 0;

	// Drives.
	virtual int drive_count() = 0;
	virtual String drive_name(int p_drive) = 0;
	virtual int get_current_drive();
	virtual bool show_drives_as_places();

	virtual Error change_dir(String p_dir) = 0;
	virtual String get_current_dir(bool p_include_drive = true) const = 0;
	virtual Error make_dir(String p_dir) = 0;
	virtual Error make_dir_recursive(const String &p_dir);
	virtual Error erase_all_contents();

	virtual bool file_exists(String p_file) = 0;
	virtual bool dir_exists(String p_dir) = 0;
	virtual bool path_readable(const String & /*p_path*/) { return true; }
	virtual bool path_writable(const String & /*p_path*/) { return true; }
	virtual uint64_t get_space_left() = 0;

	virtual Error copy(const String &p_from, const String &p_to, int p_chmod_flags = -1);
	virtual Error rename(String p_from, String p_to) = 0;
	virtual Error remove(String p_name) = 0;

	virtual bool is_link(String p_file) = 0;
	virtual String read_link(String p_file) = 0;
	virtual Error create_link(String p_source, String p_target) = 0;

	virtual String get_filesystem_type() const = 0;
	virtual bool is_case_sensitive(const String & /*p_path*/) const { return true; }
	virtual bool is_bundle(const String & /*p_file*/) const { return false; }
	virtual bool is_equivalent(const String &p_path_a, const String &p_path_b) const { return p_path_a == p_path_b; }

	// The filtered listing the callers use.
	String get_next();
	Vector<String> get_files();
	Vector<String> get_directories();

	Error copy_dir(const String &p_from, String p_to, int p_chmod_flags = -1, bool p_copy_links = false);

	AccessType get_access_type() const { return access_type; }

	void set_include_navigational(bool p_enable) { include_navigational = p_enable; }
	bool get_include_navigational() const { return include_navigational; }
	void set_include_hidden(bool p_enable) { include_hidden = p_enable; }
	bool get_include_hidden() const { return include_hidden; }

	// Factories.
	static Ref<DirAccess> create(AccessType p_access);
	static Ref<DirAccess> create_for_location(const String &p_path);
	static Ref<DirAccess> open(const String &p_path, Error *r_error = nullptr);
	static Ref<DirAccess> create_temp(const String &p_prefix = "", bool p_keep = false, Error *r_error = nullptr);
	static bool can_enter(const String &p_path);
	static String resolve_full_path(const String &p_path, AccessType p_access);
	static void set_factory(AccessType p_access, CreateFunc p_func);
	static CreateFunc factory_for(AccessType p_access);
	template <typename T>
	static void make_default(AccessType p_access) {
		set_factory(p_access, _create_builtin<T>);
	}

	// Operations on absolute paths: a fresh accessor per call.
	static Error make_dir_absolute(const String &p_dir);
	static Error make_dir_recursive_absolute(const String &p_dir);
	static bool dir_exists_absolute(const String &p_dir);
	static Error copy_absolute(const String &p_from, const String &p_to, int p_chmod_flags = -1);
	static Error rename_absolute(const String &p_from, const String &p_to);
	static Error remove_absolute(const String &p_path);
	static Vector<String> get_files_at(const String &p_path);
	static Vector<String> get_directories_at(const String &p_path);
	static int get_drive_count();
	static String get_drive_name(int p_idx);

	// Script-facing openers: failure is a null result and this thread's open error.
	static Ref<DirAccess> _open(const String &p_path);
	static Ref<DirAccess> _create_temp(const String &p_prefix = "", bool p_keep = false);
	static Error get_open_error() { return last_open_error; }

	DirAccess() {}
	virtual ~DirAccess();
};
