#include "core/io/file_access_zip.h"
#include "core/io/zip_io.h"
#include "core/io/zip_packer.h"
#include "core/io/zip_reader.h"
#include "core/object/class_db.h"

#include "test_error_capture.h"
#include "test_zip_host_fs.h"

#include <gtest/gtest.h>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

using host_fs_test::HostFsScope;

namespace {

std::string S(const String &p_s) {
	return p_s.utf8().get_data();
}

PackedByteArray bytes_of(const std::string &p_text) {
	PackedByteArray out;
	out.resize(p_text.size());
	for (size_t i = 0; i < p_text.size(); i++) {
		out.ptrw()[i] = (uint8_t)p_text[i];
	}
	return out;
}

std::string text_of(const PackedByteArray &p_bytes) {
	return std::string((const char *)p_bytes.ptr(), p_bytes.size());
}

// Compressible but not trivial.
std::string sample(size_t p_len, uint32_t p_seed) {
	std::mt19937 rng(p_seed);
	std::string out;
	for (size_t i = 0; i < p_len; i++) {
		out += (char)('a' + rng() % 6);
	}
	return out;
}

struct Entry {
	std::string name;
	std::string data;
	int level = -1;
};

class ZipTest : public ::testing::Test {
protected:
	HostFsScope fs;

	// Writes an archive through ZIPPacker.
	void pack(const std::string &p_rel, const std::vector<Entry> &p_entries) {
		Ref<ZIPPacker> packer;
		packer.instantiate();
		ASSERT_EQ(packer->open(fs.path(p_rel)), OK);
		for (const Entry &e : p_entries) {
			packer->set_compression_level(e.level);
			ASSERT_EQ(packer->start_file(String::utf8(e.name.c_str())), OK);
			ASSERT_EQ(packer->write_file(bytes_of(e.data)), OK);
			ASSERT_EQ(packer->close_file(), OK);
		}
		ASSERT_EQ(packer->close(), OK);
	}

	Ref<ZIPReader> reader(const std::string &p_rel) {
		Ref<ZIPReader> r;
		r.instantiate();
		EXPECT_EQ(r->open(fs.path(p_rel)), OK);
		return r;
	}
};

} // namespace

// ---------------------------------------------------------------------------
// ZIPPacker and ZIPReader

TEST_F(ZipTest, PackAndReadBack) {
	const std::vector<Entry> entries = {
		{ "a.txt", "hello", -1 },
		{ "dir/b.bin", sample(5000, 1), 9 },
		{ "empty", "", 0 },
		{ String::utf8("ünï/çødé.txt").utf8().get_data(), "utf8 names", 1 },
	};
	pack("out.zip", entries);

	Ref<ZIPReader> r = reader("out.zip");
	const Vector<String> files = r->get_files();
	ASSERT_EQ(files.size(), (int)entries.size());
	for (size_t i = 0; i < entries.size(); i++) {
		EXPECT_EQ(S(files[i]), entries[i].name);
		EXPECT_EQ(text_of(r->read_file(files[i])), entries[i].data) << entries[i].name;
		EXPECT_TRUE(r->file_exists(files[i]));
	}
	EXPECT_FALSE(r->file_exists("missing"));
	EXPECT_EQ(r->close(), OK);
}

TEST_F(ZipTest, RecordedCompressionLevels) {
	struct Case {
		int level;
		int read_back;
	};
	const Case cases[] = {
		{ ZIPPacker::COMPRESSION_BEST, 9 },
		{ 8, 9 },
		{ 2, 2 },
		{ ZIPPacker::COMPRESSION_FAST, 1 },
		{ ZIPPacker::COMPRESSION_DEFAULT, 6 },
		{ ZIPPacker::COMPRESSION_NONE, 6 },
		{ 5, 6 },
	};
	std::vector<Entry> entries;
	for (const Case &c : cases) {
		entries.push_back({ "level" + std::to_string(c.level) + "_" + std::to_string(entries.size()), sample(300, c.level + 20), c.level });
	}
	pack("levels.zip", entries);
	Ref<ZIPReader> r = reader("levels.zip");
	for (size_t i = 0; i < entries.size(); i++) {
		EXPECT_EQ(r->get_compression_level(String::utf8(entries[i].name.c_str())), cases[i].read_back) << entries[i].name;
		EXPECT_EQ(text_of(r->read_file(String::utf8(entries[i].name.c_str()))), entries[i].data);
	}
	EXPECT_EQ(r->get_compression_level("missing"), -1);
}

TEST_F(ZipTest, CompressionLevelRange) {
	Ref<ZIPPacker> packer;
	packer.instantiate();
	EXPECT_EQ(packer->get_compression_level(), -1);
	packer->set_compression_level(9);
	ErrorCapture ec;
	for (int bad : { 10, -2 }) {
		packer->set_compression_level(bad);
		EXPECT_EQ(packer->get_compression_level(), 9);
		EXPECT_EQ(ec.last().error, "Condition \"p_compression_level < (-1) || p_compression_level > 9\" is true.");
		EXPECT_EQ(ec.last().message, "Invalid compression level.");
	}
	EXPECT_EQ(ec.count(), 2u);
}

TEST_F(ZipTest, ClosedObjectsRefuse) {
	Ref<ZIPPacker> packer;
	packer.instantiate();
	Ref<ZIPReader> r;
	r.instantiate();
	ErrorCapture ec;

	struct Check {
		std::function<bool()> call;
		const char *error;
		const char *message;
	};
	const Check checks[] = {
		{ [&] { return packer->start_file("x") == FAILED; }, "Condition \"fa.is_null()\" is true. Returning: FAILED", "ZIPPacker must be opened before use." },
		{ [&] { return packer->write_file(bytes_of("x")) == FAILED; }, "Condition \"fa.is_null()\" is true. Returning: FAILED", "ZIPPacker must be opened before use." },
		{ [&] { return packer->close_file() == FAILED; }, "Condition \"fa.is_null()\" is true. Returning: FAILED", "ZIPPacker must be opened before use." },
		{ [&] { return packer->close() == FAILED; }, "Condition \"fa.is_null()\" is true. Returning: FAILED", "ZIPPacker cannot be closed because it is not open." },
		{ [&] { return r->close() == FAILED; }, "Condition \"fa.is_null()\" is true. Returning: FAILED", "ZIPReader cannot be closed because it is not open." },
		{ [&] { return r->get_files().is_empty(); }, "Condition \"fa.is_null()\" is true. Returning: PackedStringArray()", "ZIPReader must be opened before use." },
		{ [&] { return r->read_file("x").is_empty(); }, "Condition \"fa.is_null()\" is true. Returning: PackedByteArray()", "ZIPReader must be opened before use." },
		{ [&] { return !r->file_exists("x"); }, "Condition \"fa.is_null()\" is true. Returning: false", "ZIPReader must be opened before use." },
		{ [&] { return r->get_compression_level("x") == -1; }, "Condition \"fa.is_null()\" is true. Returning: -1", "ZIPReader must be opened before use." },
	};
	for (const Check &c : checks) {
		ec.clear();
		EXPECT_TRUE(c.call()) << c.message;
		ASSERT_EQ(ec.count(), 1u) << c.error;
		EXPECT_EQ(ec.last().error, c.error);
		EXPECT_EQ(ec.last().message, c.message);
	}
}

TEST_F(ZipTest, CloseTwiceAndReopen) {
	Ref<ZIPPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->open(fs.path("twice.zip")), OK);
	ASSERT_EQ(packer->start_file("a"), OK);
	ASSERT_EQ(packer->write_file(bytes_of("A")), OK);
	// Starting another entry closes the open one; closing the archive closes the last.
	ASSERT_EQ(packer->start_file("b"), OK);
	ASSERT_EQ(packer->write_file(bytes_of("B")), OK);
	EXPECT_EQ(packer->close(), OK);
	ErrorCapture ec;
	EXPECT_EQ(packer->close(), FAILED);
	EXPECT_EQ(ec.last().message, "ZIPPacker cannot be closed because it is not open.");

	// Opening an open reader closes it first.
	Ref<ZIPReader> r = reader("twice.zip");
	ASSERT_EQ(r->open(fs.path("twice.zip")), OK);
	EXPECT_EQ(S(r->get_files()[1]), "b");
	EXPECT_EQ(text_of(r->read_file("b")), "B");
	EXPECT_EQ(r->close(), OK);
	EXPECT_EQ(r->close(), FAILED);
}

TEST_F(ZipTest, AppendingEntries) {
	pack("app.zip", { { "one", "1", -1 } });
	Ref<ZIPPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->open(fs.path("app.zip"), ZIPPacker::APPEND_ADDINZIP), OK);
	ASSERT_EQ(packer->start_file("two"), OK);
	ASSERT_EQ(packer->write_file(bytes_of("2")), OK);
	ASSERT_EQ(packer->close(), OK);
	Ref<ZIPReader> r = reader("app.zip");
	EXPECT_EQ(r->get_files().size(), 2);
	EXPECT_EQ(text_of(r->read_file("one")), "1");
	EXPECT_EQ(text_of(r->read_file("two")), "2");
}

TEST_F(ZipTest, FailedOpensLeaveTheObjectsClosed) {
	fs.write("not_a.zip", std::string("this is no archive at all, just text"));
	Ref<ZIPReader> r;
	r.instantiate();
	ErrorCapture ec;
	EXPECT_EQ(r->open(fs.path("not_a.zip")), FAILED);
	EXPECT_EQ(r->open(fs.path("missing.zip")), FAILED);
	Ref<ZIPPacker> packer;
	packer.instantiate();
	EXPECT_EQ(packer->open(fs.path("not_a.zip"), ZIPPacker::APPEND_ADDINZIP), FAILED);
	EXPECT_EQ(packer->open(fs.path("no/such/dir/x.zip")), FAILED);
	ec.clear();
	EXPECT_EQ(r->close(), FAILED);
	EXPECT_EQ(ec.last().message, "ZIPReader cannot be closed because it is not open.");
	EXPECT_EQ(packer->close(), FAILED);
	EXPECT_EQ(ec.last().message, "ZIPPacker cannot be closed because it is not open.");
}

TEST_F(ZipTest, CaseInsensitiveLookups) {
	pack("case.zip", { { "Dir/File.TXT", "content", -1 } });
	Ref<ZIPReader> r = reader("case.zip");
	EXPECT_EQ(text_of(r->read_file("dir/file.txt", false)), "content");
	EXPECT_TRUE(r->file_exists("dir/file.txt", false));
	EXPECT_EQ(r->get_compression_level("DIR/FILE.txt", false), 6);

	ErrorCapture ec;
	EXPECT_TRUE(r->read_file("dir/file.txt").is_empty());
	EXPECT_EQ(ec.last().error, "Condition \"err != (0)\" is true. Returning: PackedByteArray()");
	EXPECT_EQ(ec.last().message, "File does not exist in zip archive: dir/file.txt");
	EXPECT_FALSE(r->file_exists("dir/file.txt"));
}

TEST_F(ZipTest, VeryLongNames) {
	const std::string long_name = std::string(17000, 'n') + "/end.txt";
	const std::string mid_name = std::string(300, 'm');
	pack("long.zip", { { long_name, "far", -1 }, { mid_name, "mid", -1 }, { "short", "s", -1 } });
	Ref<ZIPReader> r = reader("long.zip");
	const Vector<String> files = r->get_files();
	ASSERT_EQ(files.size(), 3);
	EXPECT_EQ(S(files[0]), long_name);
	EXPECT_EQ(S(files[1]), mid_name);
	EXPECT_EQ(text_of(r->read_file(String::utf8(long_name.c_str()))), "far");
	EXPECT_EQ(text_of(r->read_file(String::utf8(mid_name.c_str()))), "mid");
	// The library's own lookup takes names of up to 255 bytes only.
	EXPECT_FALSE(r->file_exists(String::utf8(mid_name.c_str())));
	EXPECT_EQ(r->get_compression_level(String::utf8(mid_name.c_str())), -1);
	EXPECT_TRUE(r->file_exists("short"));
}

TEST_F(ZipTest, EmptyArchive) {
	pack("empty.zip", {});
	EXPECT_EQ(fs.read("empty.zip").size(), 22u); // the end record alone
	// The same record by hand, with an archive comment after it.
	std::string commented("PK\x05\x06", 4);
	commented += std::string(16, '\0') + std::string("\x03\x00", 2) + "abc";
	fs.write("commented.zip", commented);
	// Damaged end records are still refused.
	std::string counted = fs.read("empty.zip");
	counted[10] = 1; // one entry in all, none listed
	fs.write("counted.zip", counted);
	fs.write("long_comment.zip", fs.read("empty.zip") + "x");

	for (const char *name : { "empty.zip", "commented.zip" }) {
		SCOPED_TRACE(name);
		Ref<ZIPReader> r;
		r.instantiate();
		ErrorCapture ec;
		ASSERT_EQ(r->open(fs.path(name)), OK);
		EXPECT_TRUE(r->get_files().is_empty());
		EXPECT_FALSE(r->file_exists("x"));
		EXPECT_EQ(r->get_compression_level("x"), -1);
		EXPECT_TRUE(ec.empty());
		EXPECT_TRUE(r->read_file("x").is_empty());
		EXPECT_EQ(ec.last().message, "File does not exist in zip archive: x");
		EXPECT_EQ(r->close(), OK);
		// Reopened as an ordinary archive after one without entries.
		pack("one.zip", { { "a", "1", -1 } });
		ASSERT_EQ(r->open(fs.path(name)), OK);
		ASSERT_EQ(r->open(fs.path("one.zip")), OK);
		EXPECT_EQ(r->get_files().size(), 1);
	}
	for (const char *name : { "counted.zip", "long_comment.zip" }) {
		SCOPED_TRACE(name);
		Ref<ZIPReader> r;
		r.instantiate();
		ErrorCapture ec;
		EXPECT_EQ(r->open(fs.path(name)), FAILED);
		EXPECT_EQ(r->close(), FAILED);
	}
}

TEST_F(ZipTest, EntryTimeIsLocalTime) {
	const time_t before = time(nullptr);
	pack("time.zip", { { "t", "x", -1 } });
	unzFile uf = unzOpen(S(fs.path("time.zip")).c_str());
	ASSERT_NE(uf, nullptr);
	ASSERT_EQ(unzGoToFirstFile(uf), UNZ_OK);
	unz_file_info info;
	ASSERT_EQ(unzGetCurrentFileInfo(uf, &info, nullptr, 0, nullptr, 0, nullptr, 0), UNZ_OK);
	EXPECT_EQ(info.flag & (1 << 11), 1u << 11); // UTF-8 names
	unzClose(uf);

	struct tm t = {};
	t.tm_year = info.tmu_date.tm_year - 1900;
	t.tm_mon = info.tmu_date.tm_mon;
	t.tm_mday = info.tmu_date.tm_mday;
	t.tm_hour = info.tmu_date.tm_hour;
	t.tm_min = info.tmu_date.tm_min;
	t.tm_sec = info.tmu_date.tm_sec;
	t.tm_isdst = -1;
	const time_t stamped = mktime(&t);
	// DOS time stamps count in two-second steps.
	EXPECT_LE(before - stamped, 2);
	EXPECT_LE(stamped - time(nullptr), 2);
}

// Damaged archives: every read fails with a report or returns bytes, never crashes or over-allocates.
TEST_F(ZipTest, DamagedArchivesAreRefused) {
	const std::string big = sample(20000, 7);
	pack("good.zip", { { "a.txt", "hello hello hello", 9 }, { "b.bin", big, 9 } });
	const std::string good = fs.read("good.zip");
	ASSERT_GT(good.size(), 100u);

	struct Damage {
		const char *what;
		std::function<std::string(std::string)> apply;
	};
	auto set32 = [](std::string s, size_t at, uint32_t v) {
		for (int i = 0; i < 4; i++) {
			s[at + i] = (char)((v >> (8 * i)) & 0xff);
		}
		return s;
	};
	// The first central record is a.txt's.
	const size_t cd = good.find(std::string("PK\x01\x02", 4));
	ASSERT_NE(cd, std::string::npos);
	const Damage damages[] = {
		{ "cut in half", [&](std::string s) { return s.substr(0, s.size() / 2); } },
		{ "end record cut", [&](std::string s) { return s.substr(0, s.size() - 10); } },
		{ "no bytes", [&](std::string) { return std::string(); } },
		{ "data flipped", [&](std::string s) { for (size_t i = 60; i < 200 && i < s.size(); i++) s[i] ^= 0x5a; return s; } },
		{ "local header magic", [&](std::string s) { s[0] = 'X'; return s; } },
		{ "huge size claimed", [&](std::string s) { return set32(s, cd + 24, 0x7ffffff0); } },
		{ "size above 2 GB", [&](std::string s) { return set32(s, cd + 24, 0xfffffff0); } },
		{ "small size claimed", [&](std::string s) { return set32(s, cd + 24, 3); } },
		{ "name length lies", [&](std::string s) { s[cd + 28] = (char)0xff; s[cd + 29] = (char)0xff; return s; } },
		{ "local offset lies", [&](std::string s) { return set32(s, cd + 42, 0x00ffffff); } },
	};
	for (const Damage &d : damages) {
		fs.write("bad.zip", d.apply(good));
		ErrorCapture ec;
		Ref<ZIPReader> r;
		r.instantiate();
		if (r->open(fs.path("bad.zip")) != OK) {
			continue;
		}
		const Vector<String> files = r->get_files();
		for (const String &f : files) {
			const PackedByteArray got = r->read_file(f);
			if (got.is_empty()) {
				EXPECT_FALSE(ec.empty()) << d.what;
			} else {
				const std::string t = text_of(got);
				EXPECT_TRUE(t == "hello hello hello" || t == big || t.size() <= 3) << d.what;
			}
			r->file_exists(f);
			r->get_compression_level(f);
		}
		r->read_file("a.txt");
		r->close();
	}

	// A lying size is reported as it should be.
	// The local header (at 0) repeats the sizes; the library opens an entry only when both agree.
	fs.write("bad.zip", set32(set32(good, cd + 24, 0xfffffff0), 22, 0xfffffff0));
	{
		Ref<ZIPReader> r = reader("bad.zip");
		ErrorCapture ec;
		EXPECT_TRUE(r->read_file("a.txt").is_empty());
		EXPECT_EQ(ec.last().error, "Condition \"info.uncompressed_size > 0x7fffffff\" is true. Returning: PackedByteArray()");
		EXPECT_EQ(ec.last().message, "File contents too large to read from zip archive (>2 GB).");
	}
	fs.write("bad.zip", set32(set32(good, cd + 24, 0x7ffffff0), 22, 0x7ffffff0));
	{
		Ref<ZIPReader> r = reader("bad.zip");
		ErrorCapture ec;
		EXPECT_TRUE(r->read_file("a.txt").is_empty());
		EXPECT_EQ(ec.last().message, "Incomplete file read from zip archive.");
	}
	std::string flipped = good;
	// Inside b.bin's deflate data: its local header is 30 bytes, then the name, no extra field.
	const size_t b_data = good.find("b.bin") + 5;
	ASSERT_LT(b_data + 200, cd);
	flipped[b_data + 100] ^= 0x01;
	fs.write("bad.zip", flipped);
	{
		Ref<ZIPReader> r = reader("bad.zip");
		ErrorCapture ec;
		EXPECT_TRUE(r->read_file("b.bin").is_empty());
		EXPECT_TRUE(ec.has("CRC error reading file from zip archive.") || ec.has("IO/zlib error reading file from zip archive.") || ec.has("Incomplete file read from zip archive.")) << (ec.empty() ? "" : ec.last().message);
	}
}

TEST_F(ZipTest, RandomDamageNeverCrashes) {
	pack("good.zip", { { "a.txt", sample(3000, 3), 9 }, { "b/c.txt", "small", 0 } });
	const std::string good = fs.read("good.zip");
	std::mt19937 rng(1234);
	ErrorCapture ec; // keeps the expected reports out of the output
	for (int round = 0; round < 200; round++) {
		std::string bad = good;
		const int flips = 1 + rng() % 8;
		for (int i = 0; i < flips; i++) {
			bad[rng() % bad.size()] = (char)rng();
		}
		if (round % 5 == 0) {
			bad.resize(rng() % bad.size());
		}
		fs.write("bad.zip", bad);
		Ref<ZIPReader> r;
		r.instantiate();
		if (r->open(fs.path("bad.zip")) == OK) {
			for (const String &f : r->get_files()) {
				const PackedByteArray got = r->read_file(f, false);
				EXPECT_LE(got.size(), 3000);
			}
		}
	}
}

// ---------------------------------------------------------------------------
// The I/O table

TEST(ZipIoTest, StreamChecks) {
	ErrorCapture ec;
	EXPECT_EQ(zipio_testerror(nullptr, nullptr), 1);
	EXPECT_EQ(ec.last().error, "Parameter \"fa\" is null.");
	Ref<FileAccess> empty;
	EXPECT_EQ(zipio_testerror(&empty, &empty), 0);
	EXPECT_EQ(ec.last().error, "Condition \"fa->is_null()\" is true. Returning: 0");
	char buf[4];
	EXPECT_EQ(zipio_read(&empty, &empty, buf, 4), 0u);
	EXPECT_EQ(zipio_write(&empty, nullptr, buf, 4), 0u);
	EXPECT_EQ(ec.last().error, "Parameter \"fa\" is null.");
	EXPECT_EQ(zipio_tell(&empty, &empty), 0);
	EXPECT_EQ(zipio_seek(&empty, &empty, 3, 0), 0);
	EXPECT_EQ(zipio_close(&empty, &empty), 0);
	EXPECT_EQ(ec.last().error, "Condition \"fa->is_null()\" is true. Returning: 0");
	EXPECT_EQ(zipio_open(nullptr, "x", 1), nullptr);
	EXPECT_EQ(ec.last().error, "Parameter \"fa\" is null.");
	EXPECT_EQ(ec.count(), 8u);
}

TEST(ZipIoTest, OpensAndClosesTheCallersFile) {
	HostFsScope fs;
	fs.write("f.bin", std::string("0123456789"));
	Ref<FileAccess> fa;
	zlib_filefunc_def io = zipio_create_io(&fa);
	void *stream = io.zopen_file(io.opaque, S(fs.path("f.bin")).c_str(), ZLIB_FILEFUNC_MODE_READ | ZLIB_FILEFUNC_MODE_EXISTING);
	ASSERT_EQ(stream, (void *)&fa);
	ASSERT_TRUE(fa.is_valid());
	EXPECT_EQ(io.zseek_file(io.opaque, stream, 3, ZLIB_FILEFUNC_SEEK_END), 0);
	EXPECT_EQ(io.ztell_file(io.opaque, stream), 13);
	io.zseek_file(io.opaque, stream, 4, ZLIB_FILEFUNC_SEEK_SET);
	io.zseek_file(io.opaque, stream, 2, ZLIB_FILEFUNC_SEEK_CUR);
	char buf[8] = {};
	EXPECT_EQ(io.zread_file(io.opaque, stream, buf, 8), 4u);
	EXPECT_EQ(std::string(buf, 4), "6789");
	EXPECT_EQ(io.zerror_file(io.opaque, stream), 1); // read past the end
	EXPECT_EQ(io.zclose_file(io.opaque, stream), 0);
	EXPECT_TRUE(fa.is_null());
	EXPECT_EQ(io.zopen_file(io.opaque, S(fs.path("missing")).c_str(), ZLIB_FILEFUNC_MODE_READ), nullptr);
}

// ---------------------------------------------------------------------------
// ZIP archives mounted as packs

namespace {

class ZipPackTest : public ZipTest {
protected:
	PackRegistry *registry = nullptr;

	void SetUp() override {
		registry = memnew(PackRegistry);
		registry->add_source(ZipArchive::get_singleton());
	}
	void TearDown() override {
		// The registry owns its sources: the archive source goes with it.
		memdelete(registry);
		EXPECT_EQ(registry = nullptr, nullptr);
	}

	std::string read_all(const String &p_path) {
		Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
		if (f.is_null()) {
			return "<null>";
		}
		std::string out(f->get_length(), '\0');
		const uint64_t got = f->get_buffer((uint8_t *)out.data(), out.size());
		out.resize(got == UINT64_MAX ? 0 : got);
		return out;
	}

	// An archive with one stored (method 0) entry, which ZIPPacker never writes.
	void pack_stored(const std::string &p_rel, const std::string &p_name, const std::string &p_data) {
		zipFile zf = zipOpen(S(fs.path(p_rel)).c_str(), APPEND_STATUS_CREATE);
		ASSERT_NE(zf, nullptr);
		zip_fileinfo zi = {};
		ASSERT_EQ(zipOpenNewFileInZip(zf, p_name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, 0, 0), ZIP_OK);
		zipWriteInFileInZip(zf, p_data.data(), p_data.size());
		zipCloseFileInZip(zf);
		zipClose(zf, nullptr);
	}
};

} // namespace

TEST_F(ZipPackTest, MountsByExtension) {
	const std::string big = sample(70000, 5);
	pack("game.ZIP", { { "a/b.png", big, 9 }, { "a/", "", -1 }, { "top.txt", "top", -1 } });
	fs.write("game.pcz", fs.read("game.ZIP"));
	fs.write("game.pck", fs.read("game.ZIP"));

	ErrorCapture ec;
	EXPECT_FALSE(ZipArchive::get_singleton()->try_open_pack(fs.path("game.pck"), false, 0));
	EXPECT_TRUE(ec.empty());
	EXPECT_TRUE(ZipArchive::get_singleton()->try_open_pack(fs.path("game.pcz"), false, 0));
	ASSERT_EQ(registry->mount_pack(fs.path("game.ZIP"), true, 0), OK);
	EXPECT_TRUE(ec.empty());

	EXPECT_TRUE(registry->knows_path("res://a/b.png"));
	EXPECT_TRUE(FileAccess::exists("res://top.txt"));
	EXPECT_EQ(read_all("res://a/b.png"), big);
	EXPECT_EQ(read_all("res://./a/../top.txt"), "top");

	Ref<FileAccess> f = FileAccess::open("res://a/b.png", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_length(), big.size());
	EXPECT_EQ(f->get_path(), "");
}

TEST_F(ZipPackTest, OffsetIsRefused) {
	pack("game.zip", { { "x", "x", -1 } });
	ErrorCapture ec;
	EXPECT_FALSE(ZipArchive::get_singleton()->try_open_pack(fs.path("game.zip"), false, 1));
	ASSERT_EQ(ec.count(), 1u);
	EXPECT_EQ(ec.last().error, "Condition \"p_offset != 0\" is true. Returning: false");
	EXPECT_EQ(ec.last().message, "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with ZIP archives.");
}

TEST_F(ZipPackTest, ReadingSeekingAndEnd) {
	const std::string big = sample(5000, 9);
	pack("game.zip", { { "deflated.bin", big, 9 } });
	pack_stored("stored.zip", "stored.bin", big);
	ASSERT_EQ(registry->mount_pack(fs.path("game.zip"), true, 0), OK);
	ASSERT_EQ(registry->mount_pack(fs.path("stored.zip"), true, 0), OK);

	for (const char *path : { "res://deflated.bin", "res://stored.bin" }) {
		SCOPED_TRACE(path);
		Ref<FileAccess> f = FileAccess::open(path, FileAccess::READ);
		ASSERT_TRUE(f.is_valid());
		std::string all(big.size(), '\0');
		ASSERT_EQ(f->get_buffer((uint8_t *)all.data(), all.size()), big.size());
		EXPECT_EQ(all, big);
		EXPECT_FALSE(f->eof_reached());
		EXPECT_EQ(f->get_error(), OK);

		uint8_t tail[8];
		EXPECT_EQ(f->get_buffer(tail, 8), 0u);
		EXPECT_TRUE(f->eof_reached());
		EXPECT_EQ(f->get_error(), ERR_FILE_EOF);

		// Back to the start after reading it whole, then read again.
		f->seek(0);
		EXPECT_EQ(f->get_position(), 0u);
		std::string again(big.size(), '\0');
		ASSERT_EQ(f->get_buffer((uint8_t *)again.data(), again.size()), big.size());
		EXPECT_EQ(again, big);

		f->seek(1000);
		EXPECT_EQ(f->get_position(), 1000u);
		uint8_t some[10];
		ASSERT_EQ(f->get_buffer(some, 10), 10u);
		EXPECT_EQ(std::string((char *)some, 10), big.substr(1000, 10));
		f->seek(20); // backward in the entry
		ASSERT_EQ(f->get_buffer(some, 10), 10u);
		EXPECT_EQ(std::string((char *)some, 10), big.substr(20, 10));

		f->seek_end(-3);
		EXPECT_EQ(f->get_position(), big.size() - 3);
		ASSERT_EQ(f->get_buffer(some, 10), 3u);
		EXPECT_EQ(std::string((char *)some, 3), big.substr(big.size() - 3));
		EXPECT_TRUE(f->eof_reached());

		EXPECT_EQ(f->get_8(), 0);
		f->seek(0);
		EXPECT_EQ(f->get_8(), (uint8_t)big[0]);
	}
}

TEST_F(ZipPackTest, TheLastMountedArchiveWins) {
	pack("one.zip", { { "same.txt", "first", -1 }, { "only1.txt", "1", -1 } });
	pack("two.zip", { { "same.txt", "second", -1 } });
	ASSERT_EQ(registry->mount_pack(fs.path("one.zip"), false, 0), OK);
	ASSERT_EQ(registry->mount_pack(fs.path("two.zip"), false, 0), OK);
	EXPECT_EQ(read_all("res://same.txt"), "second");
	EXPECT_EQ(read_all("res://only1.txt"), "1");
}

TEST_F(ZipPackTest, EntriesOutsideResAreNotMounted) {
	pack("evil.zip", { { "../escape.txt", "x", -1 }, { "/abs.txt", "x", -1 }, { "a/../../up.txt", "x", -1 }, { "user://cfg", "x", -1 }, { "ok.txt", "fine", -1 } });
	ErrorCapture ec;
	ASSERT_EQ(registry->mount_pack(fs.path("evil.zip"), false, 0), OK);
	EXPECT_EQ(ec.count(), 4u);
	EXPECT_EQ(ec.errors[0].error, "Ignoring pack entry with a path outside res://: '../escape.txt'.");
	EXPECT_EQ(registry->list_packed_paths().size(), 1u);
	EXPECT_EQ(read_all("res://ok.txt"), "fine");
	EXPECT_FALSE(ZipArchive::get_singleton()->file_exists("res://../escape.txt"));
}

TEST_F(ZipPackTest, EntryHandlesRefuseWrites) {
	pack("game.zip", { { "a.txt", "abc", -1 } });
	ASSERT_EQ(registry->mount_pack(fs.path("game.zip"), false, 0), OK);
	PackEntry pe;
	Ref<FileAccessZip> f = memnew(FileAccessZip("res://a.txt", pe));
	ASSERT_TRUE(f->is_open());

	ErrorCapture ec;
	EXPECT_FALSE(f->store_buffer((const uint8_t *)"x", 1));
	EXPECT_EQ(ec.last().error, "Method/function failed. Returning: false");
	f->flush();
	EXPECT_EQ(ec.last().error, "Method/function failed.");
	EXPECT_EQ(f->resize(0), ERR_UNAVAILABLE);
	EXPECT_EQ(f->open_internal("res://a.txt", FileAccess::WRITE), FAILED);
	EXPECT_EQ(ec.last().error, "Condition \"p_mode_flags & FileAccess::WRITE\" is true. Returning: FAILED");
	EXPECT_FALSE(f->is_open());

	// A handle for a missing entry exists but is not open.
	ec.clear();
	Ref<FileAccess> missing = ZipArchive::get_singleton()->open_entry("res://missing.txt", pe);
	ASSERT_TRUE(missing.is_valid());
	EXPECT_FALSE(missing->is_open());
	EXPECT_EQ(missing->get_error(), ERR_UNCONFIGURED);
	ASSERT_GE(ec.count(), 2u);
	EXPECT_EQ(ec.errors[0].error, "Condition \"!file_exists(p_file)\" is true. Returning: nullptr");
	EXPECT_EQ(ec.errors[0].message, "File 'res://missing.txt' doesn't exist.");
	EXPECT_EQ(ec.errors[1].error, "Parameter \"zfile\" is null.");

	ec.clear();
	EXPECT_EQ(missing->get_length(), 0u);
	EXPECT_TRUE(missing->eof_reached());
	uint8_t b;
	EXPECT_EQ(missing->get_buffer(&b, 1), UINT64_MAX);
	EXPECT_EQ(ec.last().error, "Parameter \"zfile\" is null.");
	EXPECT_EQ(missing->get_buffer(nullptr, 1), UINT64_MAX);
	EXPECT_EQ(ec.last().error, "Condition \"!p_dst && p_length > 0\" is true. Returning: -1");
}

TEST_F(ZipPackTest, ArchiveGoneAfterMounting) {
	pack("gone.zip", { { "a.txt", "abc", -1 } });
	ASSERT_EQ(registry->mount_pack(fs.path("gone.zip"), false, 0), OK);
	std::filesystem::remove(S(fs.path("gone.zip")));
	ErrorCapture ec;
	// The handle comes back unopened; it reads nothing.
	const std::string got = read_all("res://a.txt");
	EXPECT_TRUE(got == "" || got == "<null>") << got;
	EXPECT_TRUE(ec.has("Cannot open file '"));
}

TEST_F(ZipPackTest, DamagedArchivesMountWhatTheyCan) {
	pack("good.zip", { { "a.txt", sample(2000, 4), 9 }, { "b.txt", "bee", -1 } });
	const std::string good = fs.read("good.zip");
	std::mt19937 rng(99);
	ErrorCapture ec;
	for (int round = 0; round < 150; round++) {
		std::string bad = good;
		for (int i = 0; i < 1 + (int)(rng() % 6); i++) {
			bad[rng() % bad.size()] = (char)rng();
		}
		if (round % 4 == 0) {
			bad.resize(rng() % bad.size());
		}
		const std::string name = "bad" + std::to_string(round) + ".zip";
		fs.write(name, bad);
		if (!ZipArchive::get_singleton()->try_open_pack(fs.path(name), true, 0)) {
			continue;
		}
		for (const char *p : { "res://a.txt", "res://b.txt" }) {
			Ref<FileAccess> f = FileAccess::open(p, FileAccess::READ);
			if (f.is_valid()) {
				std::string buf(4096, '\0');
				const uint64_t got = f->get_buffer((uint8_t *)buf.data(), buf.size());
				EXPECT_TRUE(got == UINT64_MAX || got <= buf.size());
				f->seek(0);
				f->seek_end(-1);
			}
		}
	}
}

TEST(ZipClassesTest, RegisteredInterface) {
	ClassDB::register_class<ZIPPacker>();
	ClassDB::register_class<ZIPReader>();
	for (const char *m : { "open", "set_compression_level", "get_compression_level", "start_file", "write_file", "close_file", "close" }) {
		EXPECT_TRUE(ClassDB::has_method("ZIPPacker", m)) << m;
	}
	for (const char *m : { "open", "close", "get_files", "read_file", "file_exists", "get_compression_level" }) {
		EXPECT_TRUE(ClassDB::has_method("ZIPReader", m)) << m;
	}
	EXPECT_TRUE(ClassDB::has_property("ZIPPacker", "compression_level"));
	struct Constant {
		const char *name;
		int64_t value;
		const char *enum_name;
	};
	const Constant constants[] = {
		{ "APPEND_CREATE", 0, "ZipAppend" },
		{ "APPEND_CREATEAFTER", 1, "ZipAppend" },
		{ "APPEND_ADDINZIP", 2, "ZipAppend" },
		{ "COMPRESSION_DEFAULT", -1, "CompressionLevel" },
		{ "COMPRESSION_NONE", 0, "CompressionLevel" },
		{ "COMPRESSION_FAST", 1, "CompressionLevel" },
		{ "COMPRESSION_BEST", 9, "CompressionLevel" },
	};
	for (const Constant &c : constants) {
		bool ok = false;
		EXPECT_EQ(ClassDB::get_integer_constant("ZIPPacker", c.name, &ok), c.value) << c.name;
		EXPECT_TRUE(ok);
		EXPECT_EQ(ClassDB::get_integer_constant_enum("ZIPPacker", c.name), StringName(c.enum_name));
	}

	// The property goes through the refusing setter.
	Ref<ZIPPacker> packer;
	packer.instantiate();
	packer->set("compression_level", 9);
	EXPECT_EQ(packer->get_compression_level(), 9);
	ErrorCapture ec;
	packer->set("compression_level", 12);
	EXPECT_EQ(packer->get("compression_level"), Variant(9));
}
