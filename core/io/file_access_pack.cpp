#include "core/io/file_access_pack.h"

#include "core/crypto/crypto_core.h"
#include "core/error/error_macros.h"
#include "core/io/file_access_encrypted.h"

#include <cstring>

// The build's pack key. Chosen when the engine is built; the pack writer uses the same bytes by default.
const uint8_t pack_encryption_key[32] = {
	0x5a, 0x56, 0x50, 0x43, 0x3c, 0x91, 0x0e, 0x7d, 0xa2, 0x48, 0x16, 0xc3, 0x6b, 0xf0, 0x25, 0x89,
	0xd4, 0x3e, 0x71, 0x0a, 0xbb, 0x52, 0xe9, 0x14, 0x8f, 0x67, 0x2c, 0xd1, 0x03, 0x9a, 0x46, 0xe5
};

static String _pack_itos(int64_t p_num) {
	return String::num_int64(p_num);
}

static Vector<uint8_t> _pack_key_vector() {
	Vector<uint8_t> key;
	key.resize(32);
	memcpy(key.ptrw(), pack_encryption_key, 32);
	return key;
}

////////////////////////////////////////////////////////////////////////////////
// Registry

PackRegistry *PackRegistry::singleton = nullptr;

String PackRegistry::normalize_path(const String &p_path) {
	String p = p_path.simplify_path();
	if (p.begins_with("res://")) {
		p = p.substr(6);
	}
	return p;
}

PathKey PackRegistry::path_key(const String &p_normalized) {
	const CharString cs = p_normalized.utf8();
	uint8_t md5[16];
	CryptoCore::md5((const uint8_t *)cs.get_data(), cs.length(), md5);
	PathKey key;
	memcpy(&key.a, md5, 8);
	memcpy(&key.b, md5 + 8, 8);
	return key;
}

void PackRegistry::add_source(PackSource *p_source) {
	if (p_source != nullptr) {
		sources.push_back(p_source);
	}
}

Error PackRegistry::mount_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	for (int i = 0; i < sources.size(); i++) {
		if (sources[i]->try_open_pack(p_path, p_replace_files, p_offset)) {
			return OK;
		}
	}
	return ERR_FILE_UNRECOGNIZED;
}

void PackRegistry::record_file(const String &p_pack_path, const String &p_path, uint64_t p_ofs, uint64_t p_size, const uint8_t *p_md5, PackSource *p_src, bool p_replace_files, bool p_encrypted, bool p_bundle) {
	const String simplified = normalize_path(p_path);
	const PathKey key = path_key(simplified);

	PackEntry pf;
	pf.pack = p_pack_path;
	pf.offset = p_ofs;
	pf.size = p_size;
	if (p_md5) {
		memcpy(pf.md5, p_md5, 16);
	}
	pf.src = p_src;
	pf.encrypted = p_encrypted;
	pf.bundle = p_bundle;

	const bool exists = files.has(key);
	if (!exists || p_replace_files) {
		files[key] = pf;
	}

	if (!exists) {
		// Walk the directory part, making every missing node.
		PackDirNode *cd = root;
		const int last_slash = simplified.rfind("/");
		if (last_slash != -1) {
			const Vector<String> ds = simplified.substr(0, last_slash).split("/");
			for (int j = 0; j < ds.size(); j++) {
				PackDirNode **found = cd->subdirs.getptr(ds[j]);
				if (found) {
					cd = *found;
				} else {
					PackDirNode *pd = memnew(PackDirNode);
					pd->name = ds[j];
					pd->parent = cd;
					cd->subdirs.insert(pd->name, pd);
					cd = pd;
				}
			}
		}
		const String filename = simplified.get_file();
		if (!filename.is_empty()) {
			cd->files.insert(filename);
		}
	}
}

void PackRegistry::forget_file(const String &p_path) {
	const String simplified = normalize_path(p_path);
	const PathKey key = path_key(simplified);
	if (!files.has(key)) {
		return;
	}

	PackDirNode *cd = root;
	const int last_slash = simplified.rfind("/");
	if (last_slash != -1) {
		const Vector<String> ds = simplified.substr(0, last_slash).split("/");
		for (int j = 0; j < ds.size(); j++) {
			PackDirNode **found = cd->subdirs.getptr(ds[j]);
			if (!found) {
				return;
			}
			cd = *found;
		}
	}

	cd->files.erase(simplified.get_file());
	files.erase(key);
}

bool PackRegistry::knows_path(const String &p_path) const {
	return files.has(path_key(normalize_path(p_path)));
}

bool PackRegistry::knows_directory(const String &p_path) const {
	Ref<DirAccessPack> da = memnew(DirAccessPack);
	return da->change_dir(p_path) == OK;
}

Ref<FileAccess> PackRegistry::open_packed(const String &p_path) const {
	const PackEntry *e = files.getptr(path_key(normalize_path(p_path)));
	if (!e || !e->src) {
		return Ref<FileAccess>();
	}
	return e->src->open_entry(p_path, *e);
}

int64_t PackRegistry::packed_size(const String &p_path) const {
	const PackEntry *e = files.getptr(path_key(normalize_path(p_path)));
	if (!e || e->offset == 0) {
		return -1;
	}
	return (int64_t)e->size;
}

bool PackRegistry::packed_md5(const String &p_path, uint8_t r_md5[16]) const {
	const PackEntry *e = files.getptr(path_key(normalize_path(p_path)));
	if (!e) {
		return false;
	}
	memcpy(r_md5, e->md5, 16);
	return true;
}

// Both walks keep their own stack: a hostile pack may nest directories deeper than the call stack allows.
void PackRegistry::_collect_paths(const PackDirNode *p_dir, const String &p_prefix, HashSet<String> &r_paths) const {
	struct Pending {
		const PackDirNode *dir;
		String prefix;
	};
	Vector<Pending> pending;
	pending.push_back({ p_dir, p_prefix });
	while (!pending.is_empty()) {
		const Pending cur = pending[pending.size() - 1];
		pending.resize(pending.size() - 1);
		for (const String &f : cur.dir->files) {
			r_paths.insert(cur.prefix + f);
		}
		for (const KeyValue<String, PackDirNode *> &kv : cur.dir->subdirs) {
			pending.push_back({ kv.value, cur.prefix + kv.key + "/" });
		}
	}
}

HashSet<String> PackRegistry::list_packed_paths() const {
	HashSet<String> paths;
	_collect_paths(root, String(), paths);
	return paths;
}

void PackRegistry::_free_dir(PackDirNode *p_dir) {
	Vector<PackDirNode *> pending;
	pending.push_back(p_dir);
	while (!pending.is_empty()) {
		PackDirNode *d = pending[pending.size() - 1];
		pending.resize(pending.size() - 1);
		for (const KeyValue<String, PackDirNode *> &kv : d->subdirs) {
			pending.push_back(kv.value);
		}
		memdelete(d);
	}
}

void PackRegistry::clear() {
	files.clear();
	_free_dir(root);
	root = memnew(PackDirNode);
}

PackRegistry::PackRegistry() {
	singleton = this;
	root = memnew(PackDirNode);
	add_source(memnew(PackedSourcePCK));
}

PackRegistry::~PackRegistry() {
	if (singleton == this) {
		singleton = nullptr;
	}
	for (int i = 0; i < sources.size(); i++) {
		memdelete(sources[i]);
	}
	sources.clear();
	_free_dir(root);
	root = nullptr;
	files.clear();
}

////////////////////////////////////////////////////////////////////////////////
// Pack files

// The file offset of an ELF file's section named "pck", or 0. Every field is
// checked against the file's length, so a hostile header reads nothing outside it.
static uint64_t _find_elf_pck_section(const Ref<FileAccess> &p_f) {
	const uint64_t len = p_f->get_length();
	if (len < 64) {
		return 0;
	}
	p_f->seek(0);
	uint8_t ident[16];
	if (p_f->get_buffer(ident, 16) != 16) {
		return 0;
	}
	if (ident[0] != 0x7f || ident[1] != 'E' || ident[2] != 'L' || ident[3] != 'F' || ident[5] != 1) {
		return 0; // Not ELF, or big-endian.
	}
	const bool is64 = ident[4] == 2;
	if (!is64 && ident[4] != 1) {
		return 0;
	}

	uint64_t shoff;
	uint16_t shentsize, shnum, shstrndx;
	if (is64) {
		p_f->seek(0x28);
		shoff = p_f->get_64();
		p_f->seek(0x3A);
	} else {
		p_f->seek(0x20);
		shoff = p_f->get_32();
		p_f->seek(0x2E);
	}
	shentsize = p_f->get_16();
	shnum = p_f->get_16();
	shstrndx = p_f->get_16();

	const uint64_t min_entsize = is64 ? 64 : 40;
	if (shoff == 0 || shnum == 0 || shentsize < min_entsize || shstrndx >= shnum) {
		return 0;
	}
	if (shoff > len || (uint64_t)shnum * shentsize > len - shoff) {
		return 0;
	}

	auto read_section = [&](uint32_t p_index, uint32_t &r_name, uint64_t &r_offset, uint64_t &r_size) {
		const uint64_t base = shoff + (uint64_t)p_index * shentsize;
		p_f->seek(base);
		r_name = p_f->get_32();
		if (is64) {
			p_f->seek(base + 0x18);
			r_offset = p_f->get_64();
			r_size = p_f->get_64();
		} else {
			p_f->seek(base + 0x10);
			r_offset = p_f->get_32();
			r_size = p_f->get_32();
		}
	};

	uint32_t strtab_name;
	uint64_t strtab_offset, strtab_size;
	read_section(shstrndx, strtab_name, strtab_offset, strtab_size);
	if (strtab_offset > len || strtab_size > len - strtab_offset) {
		return 0;
	}

	for (uint32_t i = 0; i < shnum; i++) {
		uint32_t name;
		uint64_t offset, size;
		read_section(i, name, offset, size);
		if ((uint64_t)name + 4 > strtab_size) {
			continue;
		}
		uint8_t n[4];
		p_f->seek(strtab_offset + name);
		if (p_f->get_buffer(n, 4) != 4) {
			continue;
		}
		if (n[0] == 'p' && n[1] == 'c' && n[2] == 'k' && n[3] == 0) {
			return offset < len ? offset : 0;
		}
	}
	return 0;
}

bool PackedSourcePCK::try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return false;
	}

	const uint64_t file_len = f->get_length();
	bool pck_header_found = false;

	// The header at the given offset.
	// Bounds are checked by position, not by the end-of-file flag, whose timing differs between kinds.
	uint32_t magic = 0;
	if (file_len >= 4 && p_offset <= file_len - 4) {
		f->seek(p_offset);
		magic = f->get_32();
		pck_header_found = magic == PACK_HEADER_MAGIC;
	}

	if (!pck_header_found && p_offset != 0) {
		ERR_FAIL_V_MSG(false, "Loading self-contained executable with offset not supported.");
	}

	// A pack inside the executable's "pck" section; the pack may be aligned differently from the section.
	if (!pck_header_found) {
		const uint64_t pck_off = _find_elf_pck_section(f);
		if (pck_off != 0) {
			for (int i = 0; i < 8 && pck_off + i + 4 <= file_len; i++) {
				f->seek(pck_off + i);
				magic = f->get_32();
				if (magic == PACK_HEADER_MAGIC) {
					p_offset = pck_off + i;
					pck_header_found = true;
					break;
				}
			}
		}
	}

	// A pack appended to the file: pack, 8-byte pack size, magic.
	if (!pck_header_found && file_len >= 12) {
		f->seek_end();
		f->seek(f->get_position() - 4);
		magic = f->get_32();
		if (magic == PACK_HEADER_MAGIC) {
			f->seek(f->get_position() - 12);
			const uint64_t ds = f->get_64();
			// A size that points before the file's start is no pack.
			if (ds <= file_len - 12) {
				f->seek(f->get_position() - ds - 8);
				const uint64_t start = f->get_position();
				magic = f->get_32();
				if (magic == PACK_HEADER_MAGIC) {
					p_offset = start;
					pck_header_found = true;
				}
			}
		}
	}

	if (!pck_header_found) {
		return false;
	}

	const uint64_t pck_start_pos = p_offset;

	const uint32_t version = f->get_32();
	const uint32_t ver_major = f->get_32();
	const uint32_t ver_minor = f->get_32();
	const uint32_t ver_patch = f->get_32();

	ERR_FAIL_COND_V_MSG(version != PACK_FORMAT_VERSION_V2 && version != PACK_FORMAT_VERSION_V3, false, "Pack version unsupported: " + _pack_itos(version) + ".");
	ERR_FAIL_COND_V_MSG(ver_major > 4 || (ver_major == 4 && ver_minor > 5), false, "Pack created with a newer version of the engine: " + _pack_itos(ver_major) + "." + _pack_itos(ver_minor) + "." + _pack_itos(ver_patch) + ".");

	const uint32_t pack_flags = f->get_32();
	uint64_t file_base = f->get_64();

	const bool enc_directory = (pack_flags & PACK_DIR_ENCRYPTED);
	const bool rel_filebase = (pack_flags & PACK_REL_FILEBASE);
	const bool sparse_bundle = (pack_flags & PACK_SPARSE_BUNDLE);

	if (version == PACK_FORMAT_VERSION_V3 || rel_filebase) {
		file_base += pck_start_pos;
	}

	if (version == PACK_FORMAT_VERSION_V3) {
		const uint64_t dir_offset = f->get_64() + pck_start_pos;
		f->seek(dir_offset);
	} else {
		for (int i = 0; i < 16; i++) {
			f->get_32();
		}
	}

	const int32_t file_count = (int32_t)f->get_32();

	if (enc_directory) {
		Ref<FileAccessEncrypted> fae;
		fae.instantiate();
		ERR_FAIL_COND_V_MSG(fae.is_null(), false, "Can't open encrypted pack directory.");

		Error err = fae->open_and_parse(f, _pack_key_vector(), FileAccessEncrypted::MODE_READ, false);
		ERR_FAIL_COND_V_MSG(err, false, "Can't open encrypted pack directory.");
		f = fae;
	}

	// Every entry needs at least this many bytes; it also bounds each path's buffer.
	const uint64_t min_entry_size = 4 + 8 + 8 + 16 + 4;
	Vector<uint8_t> path_buf;
	for (int32_t i = 0; i < file_count; i++) {
		const uint64_t pos = f->get_position();
		const uint64_t remaining = f->get_length() > pos ? f->get_length() - pos : 0;
		if (remaining < min_entry_size) {
			ERR_PRINT("Pack directory of '" + p_path + "' is truncated: " + _pack_itos(file_count - i) + " of " + _pack_itos(file_count) + " entries are missing.");
			break;
		}
		const uint32_t sl = f->get_32();
		// A length beyond the directory is read only as far as the directory goes.
		const uint64_t to_read = MIN((uint64_t)sl, remaining - 4);
		if (path_buf.resize(to_read + 1) != OK) {
			break;
		}
		uint8_t *cs = path_buf.ptrw();
		const uint64_t got = f->get_buffer(cs, to_read);
		cs[got <= to_read ? got : 0] = 0;

		String path;
		path.append_utf8((const char *)cs);

		if (f->get_length() < f->get_position() || f->get_length() - f->get_position() < min_entry_size - 4) {
			ERR_PRINT("Pack directory of '" + p_path + "' is truncated: " + _pack_itos(file_count - i) + " of " + _pack_itos(file_count) + " entries are missing.");
			break;
		}

		const uint64_t ofs = f->get_64();
		const uint64_t size = f->get_64();
		uint8_t md5[16];
		memset(md5, 0, 16);
		f->get_buffer(md5, 16);
		const uint32_t flags = f->get_32();

		// A packed path must stay inside "res://": no scheme, no absolute path, no climbing out.
		const String n = PackRegistry::normalize_path(path);
		if (n.is_empty() || n.is_absolute_path() || n.contains("://") || n == ".." || n.begins_with("../")) {
			ERR_PRINT("Ignoring pack entry with a path outside res://: '" + path + "'.");
			continue;
		}

		if (flags & PACK_FILE_REMOVAL) {
			PackRegistry::get_singleton()->forget_file(path);
		} else {
			PackRegistry::get_singleton()->record_file(p_path, path, file_base + ofs, size, md5, this, p_replace_files, (flags & PACK_FILE_ENCRYPTED), sparse_bundle);
		}
	}

	return true;
}

Ref<FileAccess> PackedSourcePCK::open_entry(const String &p_path, const PackEntry &p_entry) {
	return memnew(FileAccessPack(p_path, p_entry));
}

////////////////////////////////////////////////////////////////////////////////
// The project directory as a source

bool PackedSourceDirectory::try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	ERR_FAIL_COND_V_MSG(p_offset != 0, false, "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with directories.");
	if (p_path != "res://") {
		return false;
	}
	add_directory(p_path, p_replace_files);
	return true;
}

Ref<FileAccess> PackedSourceDirectory::open_entry(const String &p_path, const PackEntry & /*p_entry*/) {
	Ref<FileAccess> ret = FileAccess::create_for_location(p_path);
	if (ret.is_valid()) {
		ret->reopen_in_place(p_path, FileAccess::READ);
	}
	return ret;
}

void PackedSourceDirectory::add_directory(const String &p_path, bool p_replace_files) {
	// Iterative with a depth bound: a directory link that points at an ancestor would never end.
	struct Pending {
		String path;
		int depth;
	};
	const int max_depth = 64;
	Vector<Pending> pending;
	pending.push_back({ p_path, 0 });
	const uint8_t zero_md5[16] = {};
	while (!pending.is_empty()) {
		const Pending cur = pending[pending.size() - 1];
		pending.resize(pending.size() - 1);

		Ref<DirAccess> da = DirAccess::open(cur.path);
		if (da.is_null()) {
			continue;
		}
		da->set_include_hidden(true);

		const Vector<String> file_names = da->get_files();
		for (int i = 0; i < file_names.size(); i++) {
			PackRegistry::get_singleton()->record_file(cur.path, cur.path.path_join(file_names[i]), 0, 0, zero_md5, this, p_replace_files, false, false);
		}

		const Vector<String> dirs = da->get_directories();
		if (cur.depth >= max_depth) {
			if (!dirs.is_empty()) {
				ERR_PRINT("Directory tree too deep, not mounting below '" + cur.path + "'.");
			}
			continue;
		}
		// Reversed so the walk visits them in listing order.
		for (int i = dirs.size() - 1; i >= 0; i--) {
			pending.push_back({ cur.path.path_join(dirs[i]), cur.depth + 1 });
		}
	}
}

////////////////////////////////////////////////////////////////////////////////
// FileAccessPack

Error FileAccessPack::open_internal(const String & /*p_path*/, int /*p_mode_flags*/) {
	ERR_PRINT("Can't open pack-referenced file.");
	return ERR_UNAVAILABLE;
}

bool FileAccessPack::is_open() const {
	return f.is_valid() && f->is_open();
}

void FileAccessPack::seek(uint64_t p_position) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");

	eof = p_position > pf.size;
	f->seek(off + p_position);
	pos = p_position;
}

void FileAccessPack::seek_end(int64_t p_position) {
	seek(pf.size + p_position);
}

uint64_t FileAccessPack::get_position() const {
	return pos;
}

uint64_t FileAccessPack::get_length() const {
	return pf.size;
}

bool FileAccessPack::eof_reached() const {
	return eof;
}

uint64_t FileAccessPack::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V_MSG(f.is_null(), -1, "File must be opened before use.");
	ERR_FAIL_COND_V(!p_dst && p_length > 0, -1);

	if (eof) {
		return 0;
	}

	int64_t to_read = p_length;
	if (pos >= pf.size || to_read > (int64_t)(pf.size - pos)) {
		eof = true;
		to_read = pos >= pf.size ? 0 : (int64_t)(pf.size - pos);
	}

	if (to_read <= 0) {
		return 0;
	}

	const uint64_t got = f->get_buffer(p_dst, to_read);
	if (got == UINT64_MAX) {
		return got;
	}
	// A pack cut short delivers fewer bytes than its directory promised: report what was read.
	if (got < (uint64_t)to_read) {
		eof = true;
	}
	pos += got;
	return got;
}

void FileAccessPack::set_big_endian(bool p_big_endian) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");

	FileAccess::set_big_endian(p_big_endian);
	f->set_big_endian(p_big_endian);
}

Error FileAccessPack::get_error() const {
	if (eof) {
		return ERR_FILE_EOF;
	}
	return OK;
}

void FileAccessPack::flush() {
	ERR_FAIL();
}

bool FileAccessPack::store_buffer(const uint8_t * /*p_src*/, uint64_t /*p_length*/) {
	ERR_FAIL_V(false);
}

void FileAccessPack::close() {
	f = Ref<FileAccess>();
}

FileAccessPack::FileAccessPack(const String &p_path, const PackEntry &p_file) :
		pf(p_file) {
	if (pf.bundle) {
		String simplified_path = p_path.simplify_path();
		f = FileAccess::open(simplified_path, FileAccess::READ | FileAccess::BYPASS_PACKS);
		off = 0;
	} else {
		f = FileAccess::open(pf.pack, FileAccess::READ);
		if (f.is_valid()) {
			f->seek(pf.offset);
		}
		off = pf.offset;
	}

	ERR_FAIL_COND_MSG(f.is_null(), "Can't open pack-referenced file '" + String(pf.pack) + "'.");

	if (pf.encrypted) {
		Ref<FileAccessEncrypted> fae;
		fae.instantiate();
		ERR_FAIL_COND_MSG(fae.is_null(), "Can't open encrypted pack-referenced file '" + String(pf.pack) + "'.");

		Error err = fae->open_and_parse(f, _pack_key_vector(), FileAccessEncrypted::MODE_READ, false);
		if (err != OK) {
			// The failed parse moved the inner file: the raw bytes are read from the entry's start.
			f->seek(off);
			ERR_FAIL_MSG("Can't open encrypted pack-referenced file '" + String(pf.pack) + "'.");
		}
		f = fae;
		off = 0;
	}
}

////////////////////////////////////////////////////////////////////////////////
// DirAccessPack

PackDirNode *DirAccessPack::_find_dir(const String &p_dir) const {
	PackRegistry *reg = PackRegistry::get_singleton();
	if (!reg || !current) {
		return nullptr;
	}

	if (p_dir == "..") {
		return current->parent;
	}

	String nd = p_dir.replace("\\", "/");
	bool absolute = false;
	if (nd.begins_with("res://")) {
		nd = nd.replace_first("res://", "");
		absolute = true;
	}

	nd = nd.simplify_path();

	if (nd.is_empty()) {
		nd = ".";
	}

	if (nd.begins_with("/")) {
		nd = nd.replace_first("/", "");
		absolute = true;
	}

	const Vector<String> paths = nd.split("/");

	PackDirNode *pd = absolute ? reg->root_dir() : current;

	for (int i = 0; i < paths.size(); i++) {
		const String &p = paths[i];
		if (p == ".") {
			continue;
		} else if (p == "..") {
			if (pd->parent) {
				pd = pd->parent;
			}
		} else {
			PackDirNode **found = pd->subdirs.getptr(p);
			if (!found) {
				return nullptr;
			}
			pd = *found;
		}
	}

	return pd;
}

Error DirAccessPack::list_dir_begin() {
	list_dirs.clear();
	list_files.clear();
	list_dirs_pos = 0;
	list_files_pos = 0;
	if (!current) {
		return OK;
	}

	for (const KeyValue<String, PackDirNode *> &kv : current->subdirs) {
		list_dirs.push_back(kv.key);
	}
	for (const String &e : current->files) {
		list_files.push_back(e);
	}

	return OK;
}

String DirAccessPack::next_entry() {
	if (list_dirs_pos < list_dirs.size()) {
		cdir = true;
		return list_dirs[list_dirs_pos++];
	} else if (list_files_pos < list_files.size()) {
		cdir = false;
		return list_files[list_files_pos++];
	}
	return String();
}

bool DirAccessPack::current_is_dir() const {
	return cdir;
}

bool DirAccessPack::current_entry_hidden() const {
	return false;
}

void DirAccessPack::list_dir_end() {
	list_dirs.clear();
	list_files.clear();
	list_dirs_pos = 0;
	list_files_pos = 0;
}

int DirAccessPack::drive_count() {
	return 0;
}

String DirAccessPack::drive_name(int /*p_drive*/) {
	return String();
}

Error DirAccessPack::change_dir(String p_dir) {
	PackDirNode *pd = _find_dir(p_dir);
	if (pd) {
		current = pd;
		return OK;
	}
	return ERR_INVALID_PARAMETER;
}

String DirAccessPack::get_current_dir(bool /*p_include_drive*/) const {
	Vector<String> names;
	for (const PackDirNode *pd = current; pd && pd->parent; pd = pd->parent) {
		names.push_back(pd->name);
	}
	names.reverse();
	return "res://" + String("/").join(names);
}

bool DirAccessPack::file_exists(String p_file) {
	PackDirNode *pd = _find_dir(p_file.get_base_dir());
	if (!pd) {
		return false;
	}
	return pd->files.has(p_file.get_file());
}

bool DirAccessPack::dir_exists(String p_dir) {
	return _find_dir(p_dir) != nullptr;
}

Error DirAccessPack::make_dir(String /*p_dir*/) {
	return ERR_UNAVAILABLE;
}

Error DirAccessPack::rename(String /*p_from*/, String /*p_to*/) {
	return ERR_UNAVAILABLE;
}

Error DirAccessPack::remove(String /*p_name*/) {
	return ERR_UNAVAILABLE;
}

uint64_t DirAccessPack::get_space_left() {
	return 0;
}

String DirAccessPack::get_filesystem_type() const {
	return "PCK";
}

DirAccessPack::DirAccessPack() {
	PackRegistry *reg = PackRegistry::get_singleton();
	current = reg ? reg->root_dir() : nullptr;
}
