#pragma once

// Mirrors a project served by a remote file server into a local directory, with a
// small cache file recording what the mirror holds. The local storage (cache file
// and mirrored files) sits behind virtuals, so a platform may replace it.

#include "core/string/ustring.h"
#include "core/templates/hash_set.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

class RemoteFilesystemClient {
	String base_path;
	HashSet<String> created_directories;

protected:
	struct CacheEntry {
		String path;
		uint64_t server_modified_time = 0;
		uint64_t modified_time = 0;
	};

	static constexpr const char *CACHE_FILE = "remote_filesystem.cache";
	static constexpr const char *FILES_FOLDER = "remote_filesystem_files";

	virtual bool _has_cache_path() const { return !base_path.is_empty(); }
	virtual Vector<CacheEntry> _read_cache_file();
	virtual Error _store_file(const String &p_path, const LocalVector<uint8_t> &p_file, uint64_t &r_modified_time);
	virtual Error _remove_cached_file(const String &p_path);
	virtual Error _store_cache_file(const Vector<CacheEntry> &p_entries);
	// Talks to the server; on success points r_project_path at the mirror.
	virtual Error _synchronize_with_server(const String &p_host, int p_port, const String &p_password, String &r_project_path);
	virtual void _get_files_path(String &r_path) const;

public:
	// Mirrors the project served at host:port into the project path's directory and
	// points r_project_path at the mirror. The local state is dropped afterwards.
	Error synchronize_with_server(const String &p_host, int p_port, const String &p_password, String &r_project_path);

	// The directory that holds the cache file and the mirror; empty outside a synchronisation.
	void set_base_path(const String &p_path) { base_path = p_path; }
	String get_base_path() const { return base_path; }
	// Forgets the directories made during a synchronisation.
	void clear_state();

	virtual ~RemoteFilesystemClient() {}
};
