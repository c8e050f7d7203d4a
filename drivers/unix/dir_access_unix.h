#pragma once

// Directories of the host file system through POSIX calls. A resources or
// user-data accessor stays inside its root and reports its current directory
// in "res://" or "user://" form.

#include "core/io/dir_access.h"

#include <dirent.h>

class DirAccessUnix : public DirAccess {
	ZVCLASS(DirAccessUnix, DirAccess);

	DIR *dir_stream = nullptr;
	bool _cisdir = false;
	bool _cishidden = false;

	// Absolute host path, always resolved (no links, no "." or "..").
	String current_dir;

	// The host path behind an argument: virtual roots mapped, relative paths joined to the current directory.
	String fix_path(const String &p_path) const;
	// The resolved host directory of the root, or empty for a file-system accessor.
	String _resolved_root() const;
	// The root as an absolute path without "." or ".." (links kept).
	String _logical_root() const;

public:
	virtual Error list_dir_begin() override;
	virtual String next_entry() override;
	virtual bool current_is_dir() const override;
	virtual bool current_entry_hidden() const override;
	virtual void list_dir_end() override;

	virtual int drive_count() override;
	virtual String drive_name(int p_drive) override;

	virtual Error change_dir(String p_dir) override;
	virtual String get_current_dir(bool p_include_drive = true) const override;
	virtual Error make_dir(String p_dir) override;

	virtual bool file_exists(String p_file) override;
	virtual bool dir_exists(String p_dir) override;

	virtual uint64_t get_space_left() override;

	virtual Error rename(String p_from, String p_to) override;
	virtual Error remove(String p_name) override;

	virtual bool is_link(String p_file) override;
	virtual String read_link(String p_file) override;
	virtual Error create_link(String p_source, String p_target) override;

	virtual String get_filesystem_type() const override;
	virtual bool is_case_sensitive(const String &p_path) const override;
	virtual bool is_equivalent(const String &p_path_a, const String &p_path_b) const override;

	DirAccessUnix();
	~DirAccessUnix();
};
