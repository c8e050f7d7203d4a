#include "core/io/file_access_memory.h"
#include "core/io/file_access_pack.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds pack bytes the way a writer would, with every field open to the test.
struct PackFile {
	std::string path; // Raw path bytes as stored (padding included when wanted).
	std::string data;
	uint32_t flags = 0;
	int64_t length_override = -1; // Path length field, when it should lie.
};

struct PackSpec {
	uint32_t version = 3;
	uint32_t major = 4, minor = 5, patch = 1;
	uint32_t flags = PACK_REL_FILEBASE;
	int64_t count_override = INT64_MIN;
	std::vector<PackFile> files;
	size_t truncate_to = 0; // When non-zero, the pack is cut to this many bytes.
};

void put32(std::vector<uint8_t> &v, uint32_t x) {
	for (int i = 0; i < 4; i++) {
		v.push_back((x >> (i * 8)) & 0xff);
	}
}
void put64(std::vector<uint8_t> &v, uint64_t x) {
	for (int i = 0; i < 8; i++) {
		v.push_back((x >> (i * 8)) & 0xff);
	}
}
void set64(std::vector<uint8_t> &v, size_t at, uint64_t x) {
	for (int i = 0; i < 8; i++) {
		v[at + i] = (x >> (i * 8)) & 0xff;
	}
}

// A pack placed at absolute position p_base inside its file (for the absolute file base of version 2).
std::vector<uint8_t> build_pack(const PackSpec &p_spec, uint64_t p_base = 0) {
	std::vector<uint8_t> v;
	put32(v, PACK_HEADER_MAGIC);
	put32(v, p_spec.version);
	put32(v, p_spec.major);
	put32(v, p_spec.minor);
	put32(v, p_spec.patch);
	put32(v, p_spec.flags);
	const size_t file_base_field = v.size();
	put64(v, 0);
	size_t dir_offset_field = 0;
	if (p_spec.version == 3) {
		dir_offset_field = v.size();
		put64(v, 0);
	}
	for (int i = 0; i < 16; i++) {
		put32(v, 0);
	}
	// Version 2 has the directory here; version 3 puts the data first.
	auto write_dir = [&](const std::vector<uint64_t> &p_offsets) {
		put32(v, p_spec.count_override != INT64_MIN ? (uint32_t)p_spec.count_override : (uint32_t)p_spec.files.size());
		for (size_t i = 0; i < p_spec.files.size(); i++) {
			const PackFile &f = p_spec.files[i];
			put32(v, f.length_override >= 0 ? (uint32_t)f.length_override : (uint32_t)f.path.size());
			v.insert(v.end(), f.path.begin(), f.path.end());
			put64(v, p_offsets[i]);
			put64(v, f.data.size());
			for (int j = 0; j < 16; j++) {
				v.push_back(0);
			}
			put32(v, f.flags);
		}
	};
	const bool relative = p_spec.version == 3 || (p_spec.flags & PACK_REL_FILEBASE);
	if (p_spec.version == 3) {
		const uint64_t file_base = v.size();
		set64(v, file_base_field, file_base);
		std::vector<uint64_t> offsets;
		for (const PackFile &f : p_spec.files) {
			offsets.push_back(v.size() - file_base);
			v.insert(v.end(), f.data.begin(), f.data.end());
		}
		set64(v, dir_offset_field, v.size());
		write_dir(offsets);
	} else {
		// Directory first: compute its size to know where the data starts.
		size_t dir_size = 4;
		for (const PackFile &f : p_spec.files) {
			dir_size += 4 + f.path.size() + 8 + 8 + 16 + 4;
		}
		const uint64_t data_start = v.size() + dir_size;
		set64(v, file_base_field, relative ? data_start : data_start + p_base);
		std::vector<uint64_t> offsets;
		uint64_t at = 0;
		for (const PackFile &f : p_spec.files) {
			offsets.push_back(at);
			at += f.data.size();
		}
		write_dir(offsets);
		for (const PackFile &f : p_spec.files) {
			v.insert(v.end(), f.data.begin(), f.data.end());
		}
	}
	if (p_spec.truncate_to) {
		v.resize(p_spec.truncate_to);
	}
	return v;
}

Vector<uint8_t> to_vector(const std::vector<uint8_t> &p_bytes) {
	Vector<uint8_t> r;
	r.resize(p_bytes.size());
	if (!p_bytes.empty()) {
		memcpy(r.ptrw(), p_bytes.data(), p_bytes.size());
	}
	return r;
}

std::string read_all(const Ref<FileAccess> &p_f) {
	std::string s;
	s.resize(p_f->get_length());
	const uint64_t got = p_f->get_buffer((uint8_t *)s.data(), s.size());
	s.resize(got == UINT64_MAX ? 0 : got);
	return s;
}

// In-memory files stand in for the disk; every test gets a fresh registry.
class PackTest : public ::testing::Test {
protected:
	FileAccess::CreateFunc saved_factory = nullptr;
	DirAccess::CreateFunc saved_dir_factory = nullptr;
	PackRegistry *registry = nullptr;

	void SetUp() override {
		saved_factory = FileAccess::factory_for(FileAccess::ACCESS_FILESYSTEM);
		saved_dir_factory = DirAccess::factory_for(DirAccess::ACCESS_RESOURCES);
		FileAccess::set_factory(FileAccess::ACCESS_FILESYSTEM, FileAccessMemory::create);
		DirAccess::make_default<DirAccessPack>(DirAccess::ACCESS_RESOURCES);
		registry = memnew(PackRegistry);
	}
	void TearDown() override {
		memdelete(registry);
		FileAccessMemory::release_registry();
		FileAccess::set_factory(FileAccess::ACCESS_FILESYSTEM, saved_factory);
		DirAccess::set_factory(DirAccess::ACCESS_RESOURCES, saved_dir_factory);
	}

	void put_file(const String &p_name, const std::vector<uint8_t> &p_bytes) {
		FileAccessMemory::register_memory_file(p_name, to_vector(p_bytes));
	}

	std::string packed_text(const String &p_path) {
		Ref<FileAccess> f = registry->open_packed(p_path);
		if (f.is_null()) {
			return "<null>";
		}
		return read_all(f);
	}
};

PackSpec basic_spec() {
	PackSpec s;
	s.files = {
		{ "a.txt", "hello", 0, -1 },
		{ "dir/sub/b.bin", "0123456789", 0, -1 },
		{ "dir/c.txt", "c!", 0, -1 },
	};
	return s;
}

TEST_F(PackTest, MountsAndReadsFiles) {
	put_file("/mem/game.pck", build_pack(basic_spec()));
	ASSERT_EQ(registry->mount_pack("/mem/game.pck", false, 0), OK);

	EXPECT_TRUE(registry->knows_path("res://a.txt"));
	EXPECT_TRUE(registry->knows_path("dir/sub/b.bin"));
	EXPECT_FALSE(registry->knows_path("res://missing.txt"));
	EXPECT_EQ(registry->packed_size("res://dir/sub/b.bin"), 10);
	EXPECT_EQ(registry->packed_size("res://nope"), -1);
	EXPECT_EQ(packed_text("res://a.txt"), "hello");
	EXPECT_EQ(packed_text("res://dir/sub/b.bin"), "0123456789");
	EXPECT_EQ(packed_text("res://dir/c.txt"), "c!");
	EXPECT_TRUE(registry->open_packed("res://missing.txt").is_null());

	const HashSet<String> paths = registry->list_packed_paths();
	EXPECT_EQ(paths.size(), 3u);
	EXPECT_TRUE(paths.has("dir/sub/b.bin"));
}

TEST_F(PackTest, EquivalentPathsShareOneEntry) {
	put_file("/mem/game.pck", build_pack(basic_spec()));
	ASSERT_EQ(registry->mount_pack("/mem/game.pck", false, 0), OK);
	const char *paths[] = { "res://a.txt", "a.txt", "res://dir/../a.txt", "./a.txt", "res://dir//..//a.txt", "dir\\..\\a.txt" };
	for (const char *p : paths) {
		EXPECT_TRUE(registry->knows_path(p)) << p;
		EXPECT_EQ(packed_text(p), "hello") << p;
	}
	EXPECT_EQ(PackRegistry::path_key("a.txt"), PackRegistry::path_key(PackRegistry::normalize_path("res://x/../a.txt")));
	EXPECT_NE(PackRegistry::path_key("a.txt"), PackRegistry::path_key("A.txt"));
}

TEST_F(PackTest, ReadingClipsToTheEntrySize) {
	put_file("/mem/game.pck", build_pack(basic_spec()));
	ASSERT_EQ(registry->mount_pack("/mem/game.pck", false, 0), OK);
	Ref<FileAccess> f = registry->open_packed("res://dir/sub/b.bin");
	ASSERT_TRUE(f.is_valid());
	EXPECT_TRUE(f->is_open());
	EXPECT_EQ(f->get_length(), 10u);
	EXPECT_TRUE(f->get_path().is_empty());

	uint8_t buf[32];
	f->seek(6);
	EXPECT_EQ(f->get_buffer(buf, 32), 4u); // Bytes of the next file never leak in.
	EXPECT_EQ(std::string((char *)buf, 4), "6789");
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
	EXPECT_EQ(f->get_buffer(buf, 1), 0u);

	f->seek(2);
	EXPECT_FALSE(f->eof_reached());
	EXPECT_EQ(f->get_8(), '2');
	EXPECT_EQ(f->get_position(), 3u);

	f->seek(11); // Past the end: at once.
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_buffer(buf, 4), 0u);

	f->seek_end(-2);
	EXPECT_EQ(f->get_position(), 8u);
	EXPECT_EQ(f->get_buffer(buf, 2), 2u);
	EXPECT_EQ(std::string((char *)buf, 2), "89");

	f->seek(0);
	EXPECT_EQ(f->get_buffer(buf, 0), 0u);
	ErrorCapture ec;
	EXPECT_EQ(f->get_buffer(nullptr, 4), UINT64_MAX);
	ASSERT_EQ(ec.errors.size(), 1u);
	EXPECT_EQ(ec.errors[0].error, "Condition \"!p_dst && p_length > 0\" is true. Returning: -1");
}

TEST_F(PackTest, PackedHandleRefusesWritesAndReopen) {
	put_file("/mem/game.pck", build_pack(basic_spec()));
	ASSERT_EQ(registry->mount_pack("/mem/game.pck", false, 0), OK);
	Ref<FileAccess> f = registry->open_packed("res://a.txt");
	ASSERT_TRUE(f.is_valid());
	ErrorCapture ec;
	EXPECT_FALSE(f->store_8(1));
	f->flush();
	EXPECT_EQ(f->reopen_in_place("res://a.txt", FileAccess::READ), ERR_UNAVAILABLE);
	EXPECT_EQ(f->resize(2), ERR_UNAVAILABLE);
	ASSERT_EQ(ec.errors.size(), 3u);
	EXPECT_EQ(ec.errors[0].error, "Method/function failed. Returning: false");
	EXPECT_EQ(ec.errors[1].error, "Method/function failed.");
	EXPECT_EQ(ec.errors[2].error, "Can't open pack-referenced file.");
	EXPECT_EQ(read_all(f), "hello"); // Still readable after the refusals.
	f->close();
	EXPECT_FALSE(f->is_open());
}

TEST_F(PackTest, MissingPackFileGivesHandleWithoutInnerFile) {
	PackEntry e;
	e.pack = "/mem/gone.pck";
	e.offset = 100;
	e.size = 5;
	ErrorCapture ec;
	Ref<FileAccess> f = memnew(FileAccessPack("res://x.txt", e));
	ASSERT_FALSE(ec.errors.empty());
	EXPECT_EQ(ec.errors.back().message, "Can't open pack-referenced file '/mem/gone.pck'.");
	EXPECT_FALSE(f->is_open());
	EXPECT_EQ(f->get_position(), 0u);
	EXPECT_FALSE(f->eof_reached());

	ec.errors.clear();
	uint8_t b[4];
	EXPECT_EQ(f->get_buffer(b, 4), UINT64_MAX);
	f->seek(1);
	f->set_big_endian(true);
	ASSERT_EQ(ec.errors.size(), 3u);
	for (const CapturedError &e2 : ec.errors) {
		EXPECT_EQ(e2.message, "File must be opened before use.");
	}
}

struct VersionCase {
	uint32_t version, major, minor, patch;
	bool accepted;
	const char *message; // Expected report when refused.
};

TEST_F(PackTest, VersionChecks) {
	const VersionCase cases[] = {
		{ 3, 4, 5, 1, true, "" },
		{ 3, 4, 5, 9, true, "" },
		{ 3, 3, 7, 0, true, "" },
		{ 2, 4, 0, 0, true, "" },
		{ 3, 4, 6, 2, false, "Pack created with a newer version of the engine: 4.6.2." },
		{ 3, 5, 0, 0, false, "Pack created with a newer version of the engine: 5.0.0." },
		{ 1, 4, 5, 1, false, "Pack version unsupported: 1." },
		{ 4, 4, 5, 1, false, "Pack version unsupported: 4." },
	};
	int n = 0;
	for (const VersionCase &c : cases) {
		PackSpec s = basic_spec();
		s.version = c.version == 4 || c.version == 1 ? 3 : c.version;
		s.major = c.major;
		s.minor = c.minor;
		s.patch = c.patch;
		std::vector<uint8_t> bytes = build_pack(s);
		bytes[4] = (uint8_t)c.version;
		const String name = "/mem/v" + String::num_int64(n++) + ".pck";
		put_file(name, bytes);
		registry->clear();
		ErrorCapture ec;
		const Error err = registry->mount_pack(name, false, 0);
		if (c.accepted) {
			EXPECT_EQ(err, OK) << c.version << " " << c.major << "." << c.minor;
			EXPECT_TRUE(ec.errors.empty());
			EXPECT_EQ(packed_text("res://a.txt"), "hello");
		} else {
			EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);
			ASSERT_EQ(ec.errors.size(), 1u);
			EXPECT_EQ(ec.errors[0].message, c.message);
			EXPECT_FALSE(registry->knows_path("a.txt"));
		}
	}
}

TEST_F(PackTest, NotAPackIsDeclinedSilently) {
	const std::vector<std::vector<uint8_t>> blobs = {
		{ 'Z', 'V' },
		{ 'Z', 'V', 'P', 'C' }, // Magic and nothing else: read as an unknown version.
		std::vector<uint8_t>(300, 0xAB),
	};
	int n = 0;
	for (const std::vector<uint8_t> &b : blobs) {
		const String name = "/mem/blob" + String::num_int64(n++);
		put_file(name, b);
		ErrorCapture ec;
		EXPECT_EQ(registry->mount_pack(name, false, 0), ERR_FILE_UNRECOGNIZED);
		if (n != 2) {
			EXPECT_TRUE(ec.errors.empty()) << n;
		}
	}
	EXPECT_EQ(registry->mount_pack("/mem/does-not-exist", false, 0), ERR_FILE_UNRECOGNIZED);
}

TEST_F(PackTest, FileBaseRelativeOrAbsolute) {
	// The pack sits 100 bytes into its file, found by the appended-pack trailer.
	struct Case {
		uint32_t version;
		uint32_t flags;
	};
	const Case cases[] = { { 2, 0 }, { 2, PACK_REL_FILEBASE }, { 3, 0 }, { 3, PACK_REL_FILEBASE } };
	int n = 0;
	for (const Case &c : cases) {
		PackSpec s = basic_spec();
		s.version = c.version;
		s.flags = c.flags;
		std::vector<uint8_t> file(100, 0x11);
		const std::vector<uint8_t> pack = build_pack(s, 100);
		file.insert(file.end(), pack.begin(), pack.end());
		put64(file, pack.size());
		put32(file, PACK_HEADER_MAGIC);
		const String name = "/mem/base" + String::num_int64(n++);
		put_file(name, file);
		registry->clear();
		ASSERT_EQ(registry->mount_pack(name, false, 0), OK) << c.version << "/" << c.flags;
		EXPECT_EQ(packed_text("res://dir/c.txt"), "c!") << c.version << "/" << c.flags;
		EXPECT_EQ(packed_text("res://a.txt"), "hello");
	}
}

TEST_F(PackTest, AppendedPackNeedsAPlausibleSize) {
	std::vector<uint8_t> file(64, 0x22);
	const std::vector<uint8_t> pack = build_pack(basic_spec());
	file.insert(file.end(), pack.begin(), pack.end());
	const uint64_t sizes[] = { pack.size() + 1, UINT64_MAX, UINT64_MAX - 11, (uint64_t)file.size() * 4 };
	for (uint64_t sz : sizes) {
		std::vector<uint8_t> f = file;
		put64(f, sz);
		put32(f, PACK_HEADER_MAGIC);
		put_file("/mem/exe", f);
		ErrorCapture ec;
		EXPECT_EQ(registry->mount_pack("/mem/exe", false, 0), ERR_FILE_UNRECOGNIZED) << sz;
		EXPECT_TRUE(ec.errors.empty());
	}
}

TEST_F(PackTest, OffsetMustPointAtTheMagic) {
	std::vector<uint8_t> file(40, 0);
	const std::vector<uint8_t> pack = build_pack(basic_spec());
	file.insert(file.end(), pack.begin(), pack.end());
	put_file("/mem/off", file);
	{
		ErrorCapture ec;
		EXPECT_EQ(registry->mount_pack("/mem/off", false, 8), ERR_FILE_UNRECOGNIZED);
		ASSERT_EQ(ec.errors.size(), 1u);
		EXPECT_EQ(ec.errors[0].message, "Loading self-contained executable with offset not supported.");
		EXPECT_EQ(registry->mount_pack("/mem/off", false, UINT64_MAX - 1), ERR_FILE_UNRECOGNIZED);
	}
	EXPECT_EQ(registry->mount_pack("/mem/off", false, 40), OK);
	EXPECT_EQ(packed_text("res://a.txt"), "hello");
}

// A little-endian ELF64 file whose section table names a "pck" section at p_section_offset.
std::vector<uint8_t> build_elf(uint64_t p_section_offset, const std::vector<uint8_t> &p_section) {
	std::vector<uint8_t> v(64, 0);
	v[0] = 0x7f;
	v[1] = 'E';
	v[2] = 'L';
	v[3] = 'F';
	v[4] = 2; // 64-bit
	v[5] = 1; // little-endian
	v[6] = 1;
	const std::string strtab("\0.shstrtab\0pck\0", 15);
	const uint64_t strtab_off = 64;
	v.insert(v.end(), strtab.begin(), strtab.end());
	v.resize(p_section_offset, 0);
	v.insert(v.end(), p_section.begin(), p_section.end());
	while (v.size() % 8) {
		v.push_back(0);
	}
	const uint64_t shoff = v.size();
	auto section = [&](uint32_t p_name, uint64_t p_off, uint64_t p_size) {
		std::vector<uint8_t> s(64, 0);
		for (int i = 0; i < 4; i++) {
			s[i] = (p_name >> (i * 8)) & 0xff;
		}
		for (int i = 0; i < 8; i++) {
			s[0x18 + i] = (p_off >> (i * 8)) & 0xff;
			s[0x20 + i] = (p_size >> (i * 8)) & 0xff;
		}
		v.insert(v.end(), s.begin(), s.end());
	};
	section(0, 0, 0);
	section(1, strtab_off, strtab.size());
	section(11, p_section_offset, p_section.size());
	set64(v, 0x28, shoff);
	v[0x3A] = 64;
	v[0x3C] = 3; // three sections
	v[0x3E] = 1; // names in section 1
	return v;
}

TEST_F(PackTest, PackInsideTheElfSection) {
	const std::vector<uint8_t> pack = build_pack(basic_spec());
	struct Case {
		int shift;
		bool mounts;
	};
	const Case cases[] = { { 0, true }, { 3, true }, { 7, true }, { 8, false } };
	for (const Case &c : cases) {
		std::vector<uint8_t> section(c.shift, 0);
		section.insert(section.end(), pack.begin(), pack.end());
		put_file("/mem/elf", build_elf(256, section));
		registry->clear();
		EXPECT_EQ(registry->mount_pack("/mem/elf", false, 0), c.mounts ? OK : ERR_FILE_UNRECOGNIZED) << c.shift;
		EXPECT_EQ(registry->knows_path("a.txt"), c.mounts);
	}

	// An empty section falls through to the appended pack.
	std::vector<uint8_t> elf = build_elf(256, std::vector<uint8_t>(64, 0));
	elf.insert(elf.end(), pack.begin(), pack.end());
	put64(elf, pack.size());
	put32(elf, PACK_HEADER_MAGIC);
	put_file("/mem/elf2", elf);
	registry->clear();
	EXPECT_EQ(registry->mount_pack("/mem/elf2", false, 0), OK);
	EXPECT_EQ(packed_text("res://dir/c.txt"), "c!");
}

TEST_F(PackTest, HostileElfHeadersReadNothingOutside) {
	const std::vector<uint8_t> pack = build_pack(basic_spec());
	std::vector<uint8_t> good = build_elf(256, pack);
	const size_t shoff = good.size() - 3 * 64;
	struct Patch {
		size_t at;
		uint64_t value;
		int width;
	};
	const Patch patches[] = {
		{ 0x28, UINT64_MAX - 8, 8 }, // section table beyond the file
		{ 0x3C, 0xFFFF, 2 }, // more sections than the file holds
		{ 0x3A, 1, 2 }, // entries smaller than a section header
		{ 0x3E, 7, 2 }, // names in a section that does not exist
		{ shoff + 64 + 0x18, UINT64_MAX - 2, 8 }, // string table beyond the file
		{ shoff + 128, 0xFFFFFFF0, 4 }, // name beyond the string table
		{ shoff + 128 + 0x18, UINT64_MAX, 8 }, // section beyond the file
	};
	for (const Patch &p : patches) {
		std::vector<uint8_t> v = good;
		for (int i = 0; i < p.width; i++) {
			v[p.at + i] = (p.value >> (i * 8)) & 0xff;
		}
		put_file("/mem/bad-elf", v);
		registry->clear();
		EXPECT_EQ(registry->mount_pack("/mem/bad-elf", false, 0), ERR_FILE_UNRECOGNIZED) << p.at;
	}
}

TEST_F(PackTest, ReplaceFilesDecidesWhichPackWins) {
	PackSpec first;
	first.files = { { "a.txt", "first", 0, -1 }, { "only1.txt", "1", 0, -1 } };
	PackSpec second;
	second.files = { { "a.txt", "second", 0, -1 }, { "only2.txt", "2", 0, -1 } };
	put_file("/mem/1.pck", build_pack(first));
	put_file("/mem/2.pck", build_pack(second));

	ASSERT_EQ(registry->mount_pack("/mem/1.pck", false, 0), OK);
	ASSERT_EQ(registry->mount_pack("/mem/2.pck", false, 0), OK);
	EXPECT_EQ(packed_text("res://a.txt"), "first");
	EXPECT_EQ(packed_text("res://only2.txt"), "2");

	registry->clear();
	ASSERT_EQ(registry->mount_pack("/mem/1.pck", false, 0), OK);
	ASSERT_EQ(registry->mount_pack("/mem/2.pck", true, 0), OK);
	EXPECT_EQ(packed_text("res://a.txt"), "second");
	EXPECT_EQ(packed_text("res://only1.txt"), "1");
	EXPECT_EQ(registry->list_packed_paths().size(), 3u); // a.txt once in the tree
}

TEST_F(PackTest, RemovalEntries) {
	put_file("/mem/base.pck", build_pack(basic_spec()));
	PackSpec patch;
	patch.files = { { "dir/c.txt", "", PACK_FILE_REMOVAL, -1 }, { "never/was.txt", "", PACK_FILE_REMOVAL, -1 } };
	put_file("/mem/patch.pck", build_pack(patch));

	ASSERT_EQ(registry->mount_pack("/mem/base.pck", false, 0), OK);
	ASSERT_EQ(registry->mount_pack("/mem/patch.pck", false, 0), OK);
	EXPECT_FALSE(registry->knows_path("res://dir/c.txt"));
	EXPECT_TRUE(registry->knows_path("res://dir/sub/b.bin"));
	EXPECT_EQ(registry->list_packed_paths().size(), 2u);

	Ref<DirAccessPack> da = memnew(DirAccessPack);
	EXPECT_EQ(da->change_dir("res://dir"), OK);
	EXPECT_FALSE(da->file_exists("c.txt"));
	EXPECT_FALSE(da->dir_exists("res://never")); // A removal makes no directories.
	EXPECT_TRUE(da->dir_exists("res://dir/sub")); // Directories stay.
}

TEST_F(PackTest, PaddedAndOddPaths) {
	PackSpec s;
	s.files = {
		{ std::string("abc\0\0\0\0\0", 8), "padded", 0, -1 },
		{ "\xEF\xBB\xBF" "bom.txt", "bom", 0, -1 },
		{ "res://pre/fixed.txt", "prefixed", 0, -1 },
		{ "x/./y/../z.txt", "z", 0, -1 },
		{ "\xC3\xA9t\xC3\xA9.txt", "utf8", 0, -1 },
	};
	put_file("/mem/odd.pck", build_pack(s));
	ASSERT_EQ(registry->mount_pack("/mem/odd.pck", false, 0), OK);
	EXPECT_EQ(packed_text("res://abc"), "padded");
	EXPECT_EQ(packed_text("res://bom.txt"), "bom");
	EXPECT_EQ(packed_text("res://pre/fixed.txt"), "prefixed");
	EXPECT_EQ(packed_text("res://x/z.txt"), "z");
	EXPECT_EQ(packed_text(String::utf8("res://\xC3\xA9t\xC3\xA9.txt")), "utf8");
}

TEST_F(PackTest, PathsOutsideResAreNotMounted) {
	PackSpec s;
	s.files = {
		{ "../escape.txt", "x", 0, -1 },
		{ "res://../../up.txt", "x", 0, -1 },
		{ "a/../../up2.txt", "x", 0, -1 },
		{ "/etc/passwd", "x", 0, -1 },
		{ "user://settings.cfg", "x", 0, -1 },
		{ "C:/windows.txt", "x", 0, -1 },
		{ "", "x", 0, -1 },
		{ "ok.txt", "fine", 0, -1 },
	};
	put_file("/mem/evil.pck", build_pack(s));
	ErrorCapture ec;
	ASSERT_EQ(registry->mount_pack("/mem/evil.pck", false, 0), OK);
	EXPECT_EQ(ec.errors.size(), 7u);
	EXPECT_EQ(ec.errors[0].error, "Ignoring pack entry with a path outside res://: '../escape.txt'.");
	EXPECT_EQ(registry->list_packed_paths().size(), 1u);
	EXPECT_EQ(packed_text("res://ok.txt"), "fine");
	EXPECT_FALSE(registry->knows_path("/etc/passwd"));
	EXPECT_FALSE(registry->knows_path("user://settings.cfg"));
	Ref<DirAccessPack> da = memnew(DirAccessPack);
	EXPECT_EQ(da->get_directories().size(), 0);
}

TEST_F(PackTest, TruncatedAndLyingDirectories) {
	struct Case {
		const char *name;
		PackSpec spec;
		size_t expected_files;
		bool reports;
	};
	std::vector<Case> cases;
	{
		PackSpec s = basic_spec();
		s.count_override = 1000000;
		cases.push_back({ "count larger than the directory", s, 3, true });
	}
	{
		PackSpec s = basic_spec();
		s.count_override = 0x7fffffff;
		cases.push_back({ "huge count", s, 3, true });
	}
	{
		PackSpec s = basic_spec();
		s.count_override = -5;
		cases.push_back({ "negative count", s, 0, false });
	}
	{
		PackSpec s = basic_spec();
		s.files.push_back({ "last.txt", "l", 0, 0x7fffffff });
		cases.push_back({ "path length beyond the file", s, 3, true });
	}
	{
		PackSpec s = basic_spec();
		s.files[0].length_override = 0xffffffff;
		cases.push_back({ "first path length beyond the file", s, 0, true });
	}
	{
		PackSpec s = basic_spec();
		const size_t full = build_pack(s).size();
		s.truncate_to = full - 10;
		cases.push_back({ "last entry cut", s, 2, true });
	}
	int n = 0;
	for (const Case &c : cases) {
		const String name = "/mem/trunc" + String::num_int64(n++);
		put_file(name, build_pack(c.spec));
		registry->clear();
		ErrorCapture ec;
		EXPECT_EQ(registry->mount_pack(name, false, 0), OK) << c.name;
		EXPECT_EQ(registry->list_packed_paths().size(), c.expected_files) << c.name;
		EXPECT_EQ(!ec.errors.empty(), c.reports) << c.name;
	}
}

TEST_F(PackTest, EntryPastTheEndOfItsPackReadsShort) {
	PackSpec s;
	s.files = { { "a.txt", "hello", 0, -1 } };
	std::vector<uint8_t> bytes = build_pack(s);
	// Claim 1000 bytes for a 5-byte file: the read stops at the pack's end.
	const size_t size_field = bytes.size() - 4 - 16 - 8;
	set64(bytes, size_field, 1000);
	put_file("/mem/short.pck", bytes);
	ASSERT_EQ(registry->mount_pack("/mem/short.pck", false, 0), OK);
	Ref<FileAccess> f = registry->open_packed("a.txt");
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_length(), 1000u);
	std::vector<uint8_t> buf(1000, 0xEE);
	ErrorCapture ec; // The memory file warns about the short read.
	const uint64_t got = f->get_buffer(buf.data(), 1000);
	EXPECT_LT(got, 1000u);
	EXPECT_EQ(f->get_position(), got);
	EXPECT_TRUE(f->eof_reached());
}

TEST_F(PackTest, DirectorySourceRefusesOffsetsAndOtherPaths) {
	PackedSourceDirectory src;
	ErrorCapture ec;
	EXPECT_FALSE(src.try_open_pack("res://", false, 16));
	ASSERT_EQ(ec.errors.size(), 1u);
	EXPECT_EQ(ec.errors[0].message, "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with directories.");
	EXPECT_FALSE(src.try_open_pack("/mem/game.pck", false, 0));
	EXPECT_EQ(ec.errors.size(), 1u);
}

TEST_F(PackTest, RegistryBasics) {
	EXPECT_EQ(PackRegistry::get_singleton(), registry);
	EXPECT_FALSE(registry->is_disabled());
	registry->set_disabled(true);
	EXPECT_TRUE(registry->is_disabled());
	registry->add_source(nullptr); // Ignored.
	const uint8_t md5[16] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
	registry->record_file("/p", "res://q/r.txt", 77, 5, md5, nullptr, false);
	uint8_t out[16] = {};
	ASSERT_TRUE(registry->packed_md5("q/r.txt", out));
	EXPECT_EQ(memcmp(out, md5, 16), 0);
	EXPECT_FALSE(registry->packed_md5("q/none.txt", out));
	EXPECT_EQ(registry->packed_size("res://q/r.txt"), 5);
	registry->record_file("/p", "res://zero.txt", 0, 5, md5, nullptr, false);
	EXPECT_EQ(registry->packed_size("res://zero.txt"), -1); // Offset 0: supplied by a directory.
	EXPECT_TRUE(registry->knows_directory("res://q"));
	EXPECT_FALSE(registry->knows_directory("res://r"));
	EXPECT_TRUE(registry->open_packed("q/r.txt").is_null()); // No source to open it.
	registry->forget_file("res://q/r.txt");
	EXPECT_FALSE(registry->knows_path("q/r.txt"));
	registry->clear();
	EXPECT_TRUE(registry->list_packed_paths().is_empty());
}

class DirAccessPackTest : public PackTest {
protected:
	void SetUp() override {
		PackTest::SetUp();
		const uint8_t md5[16] = {};
		const char *paths[] = { "b.txt", "a/x.txt", "a/b/deep.txt", "a/B.txt", "Z.txt", "c/d.txt" };
		for (const char *p : paths) {
			registry->record_file("/p", p, 1, 1, md5, nullptr, false);
		}
	}
};

TEST_F(DirAccessPackTest, ListsDirectoriesBeforeFilesInInsertionOrder) {
	Ref<DirAccessPack> da = memnew(DirAccessPack);
	EXPECT_EQ(da->get_current_dir(), "res://");
	ASSERT_EQ(da->list_dir_begin(), OK);
	std::vector<std::pair<std::string, bool>> got;
	for (String n = da->next_entry(); !n.is_empty(); n = da->next_entry()) {
		got.push_back({ n.utf8().get_data(), da->current_is_dir() });
		EXPECT_FALSE(da->current_entry_hidden());
	}
	const std::vector<std::pair<std::string, bool>> expected = { { "a", true }, { "c", true }, { "b.txt", false }, { "Z.txt", false } };
	EXPECT_EQ(got, expected);
	da->list_dir_end();
	EXPECT_TRUE(da->next_entry().is_empty());

	// The base sorts by code point.
	const Vector<String> files = da->get_files();
	ASSERT_EQ(files.size(), 2);
	EXPECT_EQ(files[0], "Z.txt");
	EXPECT_EQ(files[1], "b.txt");
}

TEST_F(DirAccessPackTest, ChangeDirLookups) {
	Ref<DirAccessPack> da = memnew(DirAccessPack);
	EXPECT_EQ(da->change_dir(".."), ERR_INVALID_PARAMETER);
	EXPECT_EQ(da->change_dir("a/../.."), OK);
	EXPECT_EQ(da->get_current_dir(), "res://");

	struct Case {
		const char *path;
		Error err;
		const char *after;
	};
	const Case cases[] = {
		{ "a", OK, "res://a" },
		{ "b", OK, "res://a/b" },
		{ "..", OK, "res://a" },
		{ "res://a/b", OK, "res://a/b" },
		{ "/c", OK, "res://c" },
		{ "res://", OK, "res://" },
		{ "a\\b", OK, "res://a/b" },
		{ "nope", ERR_INVALID_PARAMETER, "res://a/b" },
		{ "", OK, "res://a/b" },
		{ "../../..", OK, "res://" },
		{ "b.txt", ERR_INVALID_PARAMETER, "res://" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(da->change_dir(c.path), c.err) << c.path;
		EXPECT_EQ(da->get_current_dir(), c.after) << c.path;
	}
}

TEST_F(DirAccessPackTest, ExistenceAndRefusals) {
	Ref<DirAccessPack> da = memnew(DirAccessPack);
	EXPECT_TRUE(da->file_exists("b.txt"));
	EXPECT_TRUE(da->file_exists("res://a/b/deep.txt"));
	EXPECT_FALSE(da->file_exists("a"));
	EXPECT_TRUE(da->dir_exists("a"));
	EXPECT_TRUE(da->dir_exists("res://a/b"));
	EXPECT_FALSE(da->dir_exists("b.txt"));
	EXPECT_TRUE(da->dir_exists("c"));
	EXPECT_EQ(da->make_dir("n"), ERR_UNAVAILABLE);
	EXPECT_EQ(da->rename("b.txt", "c.txt"), ERR_UNAVAILABLE);
	EXPECT_EQ(da->remove("b.txt"), ERR_UNAVAILABLE);
	EXPECT_EQ(da->create_link("a", "b"), FAILED);
	EXPECT_FALSE(da->is_link("a"));
	EXPECT_EQ(da->read_link("a/x"), "a/x");
	EXPECT_EQ(da->get_space_left(), 0u);
	EXPECT_EQ(da->drive_count(), 0);
	EXPECT_EQ(da->get_current_drive(), 0);
	EXPECT_EQ(da->get_filesystem_type(), "PCK");
}

TEST_F(DirAccessPackTest, CreatedThroughTheResourceFactory) {
	Ref<DirAccess> da = DirAccess::open("res://a/b");
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ(da->get_access_type(), DirAccess::ACCESS_RESOURCES);
	EXPECT_EQ(da->get_current_dir(), "res://a/b");
	const Vector<String> dirs = DirAccess::get_directories_at("res://a");
	ASSERT_EQ(dirs.size(), 1);
	EXPECT_EQ(dirs[0], "b");
	EXPECT_TRUE(DirAccess::dir_exists_absolute("res://c"));
	EXPECT_EQ(DirAccess::make_dir_absolute("res://new"), ERR_UNAVAILABLE);
}

TEST_F(PackTest, UndecryptableContentIsReported) {
	// An "encrypted" file whose bytes are no encrypted stream: reported, then read raw.
	PackSpec s;
	s.files = { { "enc.txt", std::string(64, 'r'), PACK_FILE_ENCRYPTED, -1 } };
	put_file("/mem/enc.pck", build_pack(s));
	ASSERT_EQ(registry->mount_pack("/mem/enc.pck", false, 0), OK);
	ErrorCapture ec;
	Ref<FileAccess> f = registry->open_packed("res://enc.txt");
	ASSERT_TRUE(f.is_valid());
	ASSERT_FALSE(ec.errors.empty());
	EXPECT_EQ(ec.errors.back().message, "Can't open encrypted pack-referenced file '/mem/enc.pck'.");
	EXPECT_EQ(read_all(f), std::string(64, 'r'));

	// A directory flagged encrypted that is not: the pack is declined.
	PackSpec d = basic_spec();
	d.flags |= PACK_DIR_ENCRYPTED;
	put_file("/mem/encdir.pck", build_pack(d));
	registry->clear();
	ec.errors.clear();
	EXPECT_EQ(registry->mount_pack("/mem/encdir.pck", false, 0), ERR_FILE_UNRECOGNIZED);
	ASSERT_FALSE(ec.errors.empty());
	EXPECT_EQ(ec.errors.back().message, "Can't open encrypted pack directory.");
	EXPECT_TRUE(registry->list_packed_paths().is_empty());
}

TEST_F(PackTest, DeeplyNestedPathsNeedNoDeepRecursion) {
	std::string deep;
	for (int i = 0; i < 20000; i++) {
		deep += "d/";
	}
	PackSpec s;
	s.files = { { deep + "leaf.txt", "leaf", 0, -1 } };
	put_file("/mem/deep.pck", build_pack(s));
	ASSERT_EQ(registry->mount_pack("/mem/deep.pck", false, 0), OK);
	EXPECT_EQ(packed_text(String::utf8((deep + "leaf.txt").c_str())), "leaf");
	const HashSet<String> paths = registry->list_packed_paths();
	ASSERT_EQ(paths.size(), 1u);
	Ref<DirAccessPack> da = memnew(DirAccessPack);
	EXPECT_EQ(da->change_dir(String::utf8(deep.c_str())), OK);
	EXPECT_EQ(da->get_current_dir().length(), 6 + 20000 * 2 - 1);
	registry->clear(); // Frees the chain without recursing.
}

} // namespace
