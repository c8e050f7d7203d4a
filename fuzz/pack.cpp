// Mounts arbitrary bytes as a data pack through a memory file and reads back
// everything the registry recorded. When the first byte is odd, the rest follows a
// fixed, valid version-3 header so that most runs reach the directory parser.
// Checks: no crash, no access outside the buffers, every packed read within its
// request and the entry's size, and a directory walk that ends.

#include "core/io/file_access_memory.h"
#include "core/io/file_access_pack.h"
#include "core/string/print_string.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

static void _put32(std::vector<uint8_t> &r_v, uint32_t p_x) {
	for (int i = 0; i < 4; i++) {
		r_v.push_back((p_x >> (i * 8)) & 0xff);
	}
}

static void _put64(std::vector<uint8_t> &r_v, uint64_t p_x) {
	for (int i = 0; i < 8; i++) {
		r_v.push_back((p_x >> (i * 8)) & 0xff);
	}
}

// Iterative: packed paths may nest very deep.
static int _walk(DirAccessPack *p_da) {
	int count = 0;
	Vector<String> pending;
	pending.push_back("res://");
	while (!pending.is_empty()) {
		const String dir = pending[pending.size() - 1];
		pending.resize(pending.size() - 1);
		if (p_da->change_dir(dir) != OK) {
			abort();
		}
		count += p_da->get_files().size();
		const Vector<String> dirs = p_da->get_directories();
		for (int i = 0; i < dirs.size(); i++) {
			pending.push_back(dir.path_join(dirs[i]));
		}
	}
	return count;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static bool initialized = false;
	if (!initialized) {
		set_print_error_enabled(false);
		FileAccess::set_factory(FileAccess::ACCESS_FILESYSTEM, FileAccessMemory::create);
		initialized = true;
	}
	if (p_size == 0 || p_size > (1 << 20)) {
		return 0;
	}

	std::vector<uint8_t> file;
	if (p_data[0] & 1) {
		_put32(file, PACK_HEADER_MAGIC);
		_put32(file, 3);
		_put32(file, 4);
		_put32(file, 5);
		_put32(file, 1);
		_put32(file, p_data[0] & 0x6); // relative base, maybe sparse
		_put64(file, 0);
		_put64(file, 40);
	}
	file.insert(file.end(), p_data + 1, p_data + p_size);
	if (file.empty()) {
		return 0;
	}

	Vector<uint8_t> bytes;
	bytes.resize(file.size());
	memcpy(bytes.ptrw(), file.data(), file.size());
	FileAccessMemory::register_memory_file("/fuzz/pack", bytes);

	PackRegistry *registry = memnew(PackRegistry);
	registry->mount_pack("/fuzz/pack", false, 0);

	const HashSet<String> paths = registry->list_packed_paths();
	int listed = 0;
	for (const String &path : paths) {
		listed++;
		if (!registry->knows_path(path)) {
			abort();
		}
		Ref<FileAccess> f = registry->open_packed(path);
		if (f.is_null() || !f->is_open()) {
			continue;
		}
		// Bounded: entry sizes may claim anything.
		uint8_t chunk[61];
		uint64_t total = 0;
		for (int i = 0; i < 64; i++) {
			const uint64_t got = f->get_buffer(chunk, sizeof(chunk));
			if (got != UINT64_MAX && got > sizeof(chunk)) {
				abort();
			}
			if (got == 0 || got == UINT64_MAX) {
				break;
			}
			total += got;
		}
		if (total > f->get_length()) {
			abort();
		}
	}

	Ref<DirAccessPack> da = memnew(DirAccessPack);
	if (_walk(da.ptr()) != listed) {
		abort();
	}
	da.unref();

	memdelete(registry);
	FileAccessMemory::release_registry();
	return 0;
}
