#include "core/io/remote_filesystem_client.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"

void RemoteFilesystemClient::clear_state() {
	// A fresh set, so the memory goes too.
	created_directories = HashSet<String>();
	base_path = String();
}

void RemoteFilesystemClient::_get_files_path(String &r_path) const {
	r_path = base_path.path_join(FILES_FOLDER);
}

Vector<RemoteFilesystemClient::CacheEntry> RemoteFilesystemClient::_read_cache_file() {
	Vector<CacheEntry> ret;
	Ref<FileAccess> f = FileAccess::open(base_path.path_join(CACHE_FILE), FileAccess::READ);
	if (f.is_null()) {
		return ret;
	}

	const int64_t version = f->get_line().to_int();
	if (version != 1) {
		// Another format: start over.
		return ret;
	}

	String files_path;
	_get_files_path(files_path);
	while (!f->eof_reached()) {
		const String l = f->get_line();
		const Vector<String> parts = l.split("::");
		if (parts.size() != 3) {
			continue;
		}
		const String file = parts[0];
		const uint64_t server_modified_time = parts[1].to_int();
		const uint64_t modified_time = parts[2].to_int();

		const String full_path = files_path.path_join(file);
		if (!FileAccess::exists(full_path)) {
			continue;
		}
		if (FileAccess::get_modified_time(full_path) != modified_time) {
			// Changed here since it was received: drop it so the server sends it again.
			DirAccess::remove_absolute(full_path);
			continue;
		}
		CacheEntry fe;
		fe.path = file;
		fe.server_modified_time = server_modified_time;
		fe.modified_time = modified_time;
		ret.push_back(fe);
	}
	return ret;
}

Error RemoteFilesystemClient::_store_file(const String &p_path, const LocalVector<uint8_t> &p_file, uint64_t &r_modified_time) {
	r_modified_time = 0;
	String full_path;
	_get_files_path(full_path);
	full_path = full_path.path_join(p_path);

	const String dir = full_path.get_base_dir();
	if (!created_directories.has(dir)) {
		DirAccess::make_dir_recursive_absolute(dir);
		created_directories.insert(dir);
	}

	{
		Ref<FileAccess> f = FileAccess::open(full_path, FileAccess::WRITE);
		ERR_FAIL_COND_V_MSG(f.is_null(), ERR_FILE_CANT_OPEN, "Unable to open file for writing to remote filesystem cache: '" + p_path + "'.");
		f->store_buffer(p_file.ptr(), p_file.size());
		const Error err = f->get_error();
		if (err) {
			return err;
		}
	}
	// Taken after the close, when the time no longer moves.
	r_modified_time = FileAccess::get_modified_time(full_path);
	return OK;
}

Error RemoteFilesystemClient::_remove_cached_file(const String &p_path) {
	String full_path;
	_get_files_path(full_path);
	return DirAccess::remove_absolute(full_path.path_join(p_path));
}

Error RemoteFilesystemClient::_store_cache_file(const Vector<CacheEntry> &p_entries) {
	const String full_path = base_path.path_join(CACHE_FILE);
	const Error err = DirAccess::make_dir_recursive_absolute(base_path);
	ERR_FAIL_COND_V_MSG(err != OK && err != ERR_ALREADY_EXISTS, err, "Unable to create base directory to store cache file: '" + base_path + "'.");

	Ref<FileAccess> f = FileAccess::open(full_path, FileAccess::WRITE);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_FILE_CANT_OPEN, "Unable to open the remote cache file for writing: '" + full_path + "'.");
	f->store_line("1");
	for (int i = 0; i < p_entries.size(); i++) {
		f->store_line(p_entries[i].path + "::" + String::num_uint64(p_entries[i].server_modified_time) + "::" + String::num_uint64(p_entries[i].modified_time));
	}
	return OK;
}
