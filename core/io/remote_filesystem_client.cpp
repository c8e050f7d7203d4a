#include "core/io/remote_filesystem_client.h"

#include "core/io/compression.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/ip.h"
#include "core/io/stream_peer_tcp.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/templates/hash_set.h"
#include "core/variant/variant.h"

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

// The server names files relative to the mirror: nothing absolute and no step
// upwards may take a write outside it.
static bool _is_mirror_relative(const String &p_path) {
	if (p_path.is_empty() || p_path.begins_with("/") || p_path.begins_with("\\") || p_path.contains("://") || p_path.contains(":")) {
		return false;
	}
	const Vector<String> parts = p_path.replace("\\", "/").split("/");
	for (const String &part : parts) {
		if (part == "..") {
			return false;
		}
	}
	return true;
}

Error RemoteFilesystemClient::_synchronize_with_server(const String &p_host, int p_port, const String &p_password, String &r_project_path) {
	Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	ERR_FAIL_COND_V(dir.is_null(), ERR_CANT_CREATE);
	dir->change_dir(r_project_path);
	base_path = dir->get_current_dir();

	Ref<StreamPeerTCP> tcp_client;
	tcp_client.instantiate();

	IPAddress ip = p_host.is_valid_ip_address() ? IPAddress(p_host) : IPAddress();
	if (!ip.is_valid() && IP::get_singleton()) {
		ip = IP::get_singleton()->resolve_hostname(p_host);
	}
	ERR_FAIL_COND_V_MSG(!ip.is_valid(), ERR_INVALID_PARAMETER, "Unable to resolve remote filesystem server hostname: '" + p_host + "'.");
	print_verbose(vformat("Remote Filesystem: Connecting to host %s, port %d.", String(ip), p_port));
	Error err = tcp_client->connect_to_host(ip, p_port);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Unable to open connection to remote file server (%s, port %d) failed.", p_host, p_port));

	while (tcp_client->get_status() == StreamPeerTCP::STATUS_CONNECTING) {
		tcp_client->poll();
		if (OS::get_singleton()) {
			OS::get_singleton()->delay_usec(100);
		}
	}

	if (tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED) {
		ERR_FAIL_V_MSG(ERR_CANT_CONNECT, vformat("Connection to remote file server (%s, port %d) failed.", p_host, p_port));
	}

	print_verbose("Remote Filesystem: Connection OK.");

	print_verbose("Remote Filesystem: Sending header");
	tcp_client->put_u8('Z');
	tcp_client->put_u8('R');
	tcp_client->put_u8('F');
	tcp_client->put_u8('S');
	tcp_client->put_32(1); // Protocol version.

	// The password travels as 32 bytes, cut or zero-filled.
	print_verbose("Remote Filesystem: Sending password");
	uint8_t password[32] = {};
	for (int i = 0; i < MIN(32, p_password.length()); i++) {
		password[i] = (uint8_t)(p_password[i] & 0xFF);
	}
	tcp_client->put_data(password, 32);

	print_verbose("Remote Filesystem: Tags.");
	Vector<String> tags;
	if (OS::get_singleton()) {
		tags.push_back(OS::get_singleton()->get_name().to_lower());
		switch (OS::get_singleton()->preferred_texture_format()) {
			case 0: {
				tags.push_back("bptc");
				tags.push_back("s3tc");
			} break;
			case 1: {
				tags.push_back("etc2");
				tags.push_back("astc");
			} break;
			default: {
			} break;
		}
	}

	tcp_client->put_32(tags.size());
	for (int i = 0; i < tags.size(); i++) {
		tcp_client->put_utf8_string(tags[i]);
	}

	print_verbose("Remote Filesystem: Sending file list");
	const Vector<CacheEntry> file_cache = _read_cache_file();

	if (file_cache.size()) {
		String file_cache_string;
		for (int i = 0; i < file_cache.size(); i++) {
			file_cache_string += file_cache[i].path + "::" + String::num_uint64(file_cache[i].server_modified_time) + "\n";
		}
		const CharString file_cache_utf8 = file_cache_string.utf8();
		const int64_t src_size = file_cache_utf8.length();

		Vector<uint8_t> compressed;
		const int64_t max_size = Compression::get_max_compressed_buffer_size(src_size, Compression::MODE_ZSTD);
		ERR_FAIL_COND_V(max_size <= 0 || compressed.resize(max_size) != OK, ERR_OUT_OF_MEMORY);
		const int64_t compressed_size = Compression::compress(compressed.ptrw(), (const uint8_t *)file_cache_utf8.get_data(), src_size, Compression::MODE_ZSTD);
		ERR_FAIL_COND_V(compressed_size < 0, ERR_CANT_CREATE);
		compressed.resize(compressed_size);

		tcp_client->put_32((int32_t)src_size);
		tcp_client->put_32((int32_t)compressed.size());
		tcp_client->put_data(compressed.ptr(), compressed.size());
	} else {
		tcp_client->put_32(0);
	}

	tcp_client->poll();
	ERR_FAIL_COND_V_MSG(tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED, ERR_CONNECTION_ERROR, "Remote filesystem server disconnected after sending header.");

	const uint32_t file_count = tcp_client->get_u32();

	ERR_FAIL_COND_V_MSG(tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED, ERR_CONNECTION_ERROR, "Remote filesystem server disconnected while waiting for file list");

	LocalVector<uint8_t> file_buffer;

	Vector<CacheEntry> temp_file_cache;

	HashSet<String> files_processed;
	for (uint32_t i = 0; i < file_count; i++) {
		const String file = tcp_client->get_utf8_string();
		ERR_FAIL_COND_V_MSG(file == String(), ERR_CONNECTION_ERROR, "Invalid file name received from remote filesystem.");
		// A name that would leave the mirror is as unusable as an empty one.
		ERR_FAIL_COND_V_MSG(!_is_mirror_relative(file), ERR_CONNECTION_ERROR, "Invalid file name received from remote filesystem.");
		const uint64_t server_modified_time = tcp_client->get_u64();
		ERR_FAIL_COND_V_MSG(tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED, ERR_CONNECTION_ERROR, "Remote filesystem server disconnected while waiting for file info.");

		CacheEntry fe;
		fe.path = file;
		fe.server_modified_time = server_modified_time;

		temp_file_cache.push_back(fe);

		files_processed.insert(file);
	}

	Vector<CacheEntry> new_file_cache;

	// After the first failure the stream position is lost: every later file is
	// removed rather than read, so mirror and cache never disagree.
	bool server_disconnected = false;
	for (int i = 0; i < temp_file_cache.size(); i++) {
		if (server_disconnected || temp_file_cache[i].server_modified_time == 0) {
			_remove_cached_file(temp_file_cache[i].path);
			continue;
		}

		const uint64_t file_size = tcp_client->get_u64();
		// The stream moves at most 2 GiB per read; a larger size cannot be a real file here.
		Error read_err = file_size > (uint64_t)INT32_MAX - 1 ? ERR_OUT_OF_MEMORY : OK;
		if (read_err == OK) {
			file_buffer.resize((uint32_t)file_size);
			read_err = file_buffer.size() == file_size ? OK : ERR_OUT_OF_MEMORY;
		}
		if (read_err == OK) {
			read_err = tcp_client->get_data(file_buffer.ptr(), (int)file_size);
		}
		if (read_err != OK) {
			ERR_PRINT("Error retrieving file from remote filesystem: '" + temp_file_cache[i].path + "'.");
			server_disconnected = true;
		}

		if (tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED) {
			server_disconnected = true;
		}

		if (server_disconnected) {
			_remove_cached_file(temp_file_cache[i].path);
			continue;
		}

		uint64_t modified_time = 0;
		err = _store_file(temp_file_cache[i].path, file_buffer, modified_time);
		if (err != OK) {
			server_disconnected = true;
			continue;
		}
		temp_file_cache.ptrw()[i].modified_time = modified_time;
		new_file_cache.push_back(temp_file_cache[i]);
	}

	print_verbose("Remote Filesystem: Updating the cache file.");

	// Files the server did not name stay as they were.
	for (int i = 0; i < file_cache.size(); i++) {
		if (files_processed.has(file_cache[i].path)) {
			continue;
		}

		new_file_cache.push_back(file_cache[i]);
	}

	err = _store_cache_file(new_file_cache);
	ERR_FAIL_COND_V_MSG(err != OK, ERR_FILE_CANT_OPEN, "Error writing the remote filesystem file cache.");

	print_verbose("Remote Filesystem: Update success.");

	_get_files_path(r_project_path);
	return OK;
}

Error RemoteFilesystemClient::synchronize_with_server(const String &p_host, int p_port, const String &p_password, String &r_project_path) {
	const Error err = _synchronize_with_server(p_host, p_port, p_password, r_project_path);
	clear_state();
	return err;
}
