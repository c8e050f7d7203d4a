#include "core/io/file_access_compressed.h"
#include "core/io/file_access_memory.h"
#include "core/object/class_db.h"
#include "test_error_capture.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

const char *PATH = "/zcmp/file.bin";

Bytes pattern(size_t p_size, uint32_t p_seed = 1) {
	// Compressible but not trivial: runs mixed with a varying byte.
	Bytes out(p_size);
	uint32_t x = p_seed;
	for (size_t i = 0; i < p_size; i++) {
		x = x * 1103515245u + 12345u;
		out[i] = (i % 64 < 40) ? uint8_t(i / 64) : uint8_t(x >> 24);
	}
	return out;
}

uint32_t u32_at(const Bytes &p_file, size_t p_offset) {
	return uint32_t(p_file[p_offset]) | uint32_t(p_file[p_offset + 1]) << 8 | uint32_t(p_file[p_offset + 2]) << 16 | uint32_t(p_file[p_offset + 3]) << 24;
}

void put_u32(Bytes &r_file, uint32_t p_value) {
	for (int i = 0; i < 4; i++) {
		r_file.push_back(uint8_t(p_value >> (8 * i)));
	}
}

Bytes compress_block(const Bytes &p_data, Compression::Mode p_mode) {
	if (p_mode == Compression::MODE_BROTLI) {
		Bytes out(BrotliEncoderMaxCompressedSize(p_data.size()) + 16);
		size_t size = out.size();
		EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, p_data.size(), p_data.data(), &size, out.data()));
		out.resize(size);
		return out;
	}
	Bytes out(size_t(Compression::get_max_compressed_buffer_size(int64_t(p_data.size()), p_mode)) + 1);
	const int64_t size = Compression::compress(out.data(), p_data.data(), int64_t(p_data.size()), p_mode);
	EXPECT_GE(size, 0);
	out.resize(size_t(size));
	return out;
}

// Lays a file out by hand, independent of the writer, so the reader is tested on its own.
Bytes build(const char *p_magic, Compression::Mode p_mode, uint32_t p_block_size, const Bytes &p_content) {
	const size_t n = p_content.size() / p_block_size + 1;
	std::vector<Bytes> blocks;
	for (size_t i = 0; i < n; i++) {
		const size_t from = i * p_block_size;
		const size_t to = std::min(p_content.size(), from + p_block_size);
		blocks.push_back(compress_block(Bytes(p_content.begin() + from, p_content.begin() + to), p_mode));
	}
	Bytes file(p_magic, p_magic + 4);
	put_u32(file, uint32_t(p_mode));
	put_u32(file, p_block_size);
	put_u32(file, uint32_t(p_content.size()));
	for (const Bytes &b : blocks) {
		put_u32(file, uint32_t(b.size()));
	}
	for (const Bytes &b : blocks) {
		file.insert(file.end(), b.begin(), b.end());
	}
	file.insert(file.end(), p_magic, p_magic + 4);
	return file;
}

Vector<uint8_t> to_vector(const Bytes &p_bytes) {
	Vector<uint8_t> v;
	v.resize(int64_t(p_bytes.size()));
	if (!p_bytes.empty()) {
		memcpy(v.ptrw(), p_bytes.data(), p_bytes.size());
	}
	return v;
}

// A memory file that remembers the path it was opened with, for the texts that name it.
class NamedMemoryFile : public FileAccessMemory {
	String path;

public:
	static Ref<FileAccess> create() { return memnew(NamedMemoryFile); }
	Error open_internal(const String &p_path, int p_mode_flags) override {
		path = p_path;
		return FileAccessMemory::open_internal(p_path, p_mode_flags);
	}
	String get_path() const override { return path; }
};

// Every path goes to the named in-memory files: no disk, and the bytes are inspectable.
class FileAccessCompressedTest : public ::testing::Test {
protected:
	FileAccess::CreateFunc saved[FileAccess::ACCESS_MAX] = {};

	void SetUp() override {
		for (int i = 0; i < FileAccess::ACCESS_MAX; i++) {
			saved[i] = FileAccess::factory_for((FileAccess::AccessType)i);
			FileAccess::set_factory((FileAccess::AccessType)i, NamedMemoryFile::create);
		}
	}
	void TearDown() override {
		for (int i = 0; i < FileAccess::ACCESS_MAX; i++) {
			FileAccess::set_factory((FileAccess::AccessType)i, saved[i]);
		}
		FileAccessMemory::release_registry();
	}

	static void put_file(const Bytes &p_bytes, const char *p_path = PATH) {
		FileAccessMemory::register_memory_file(p_path, to_vector(p_bytes));
	}

	static Bytes raw(const char *p_path = PATH) {
		Vector<uint8_t> v = FileAccess::get_file_as_bytes(p_path);
		return Bytes(v.ptr(), v.ptr() + v.size());
	}

	// The size of the file the header describes, trailing magic included.
	static size_t described_size(const Bytes &p_file) {
		const uint32_t n = u32_at(p_file, 12) / u32_at(p_file, 8) + 1;
		size_t size = 16 + 4 * size_t(n) + 4;
		for (uint32_t i = 0; i < n; i++) {
			size += u32_at(p_file, 16 + 4 * i);
		}
		return size;
	}

	// Writes through the object into a memory file with room to spare; returns exactly
	// the bytes written.
	static Bytes write(const Bytes &p_content, Compression::Mode p_mode, uint32_t p_block_size = 4096, const char *p_magic = "ZCPF") {
		put_file(Bytes(p_content.size() * 2 + 4096 + 64 * (p_content.size() / p_block_size + 1), 0xEE));
		Ref<FileAccessCompressed> fac;
		fac.instantiate();
		fac->set_format(p_magic, p_mode, p_block_size);
		EXPECT_EQ(fac->open_internal(PATH, FileAccess::WRITE), OK);
		if (!p_content.empty()) {
			EXPECT_TRUE(fac->store_buffer(p_content.data(), p_content.size()));
		}
		EXPECT_EQ(fac->get_length(), p_content.size());
		fac->close();
		EXPECT_FALSE(fac->is_open());
		Bytes file = raw();
		file.resize(described_size(file));
		return file;
	}

	static Ref<FileAccessCompressed> open_read(Error *r_err, const char *p_magic = "ZCPF") {
		Ref<FileAccessCompressed> fac;
		fac.instantiate();
		fac->set_format(p_magic, Compression::MODE_ZSTD, 4096);
		*r_err = fac->open_internal(PATH, FileAccess::READ);
		EXPECT_EQ(fac->is_open(), *r_err == OK);
		return fac;
	}
};

/* Round trips and layout */

class FileAccessCompressedModeTest : public FileAccessCompressedTest, public ::testing::WithParamInterface<Compression::Mode> {};

TEST_P(FileAccessCompressedModeTest, RoundTripAndLayout) {
	const Compression::Mode mode = GetParam();
	for (size_t size : { 0u, 1u, 15u, 4095u, 4096u, 4097u, 8192u, 10000u }) {
		SCOPED_TRACE(size);
		const Bytes content = pattern(size, uint32_t(size));
		Bytes file = write(content, mode);

		const uint32_t n = uint32_t(size / 4096 + 1);
		ASSERT_GE(file.size(), 16u + 4 * n + 4);
		EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "ZCPF");
		EXPECT_EQ(std::string(file.end() - 4, file.end()), "ZCPF");
		EXPECT_EQ(u32_at(file, 4), uint32_t(mode));
		EXPECT_EQ(u32_at(file, 8), 4096u);
		EXPECT_EQ(u32_at(file, 12), uint32_t(size));
		// Each block decompresses on its own to its slice; the last may be empty.
		size_t offset = 16 + 4 * n;
		for (uint32_t i = 0; i < n; i++) {
			const uint32_t csize = u32_at(file, 16 + 4 * i);
			const size_t expected_len = (i == n - 1) ? size % 4096 : 4096;
			Bytes out(4096 + 16);
			const int64_t got = Compression::decompress(out.data(), int64_t(expected_len), file.data() + offset, csize, mode);
			ASSERT_EQ(got, int64_t(expected_len));
			EXPECT_TRUE(expected_len == 0 || memcmp(out.data(), content.data() + i * 4096, expected_len) == 0);
			offset += csize;
		}

		// Read back whole, then in odd-sized steps.
		put_file(file);
		Error err;
		Ref<FileAccessCompressed> fac = open_read(&err);
		ASSERT_EQ(err, OK);
		EXPECT_EQ(fac->get_length(), size);
		Bytes back(size + 1);
		EXPECT_EQ(fac->get_buffer(back.data(), size + 1), size);
		back.resize(size);
		EXPECT_EQ(back, content);
		EXPECT_TRUE(fac->eof_reached());
		EXPECT_EQ(fac->get_error(), ERR_FILE_EOF);
		EXPECT_EQ(fac->get_position(), size);

		fac->seek(0);
		if (size > 0) {
			EXPECT_FALSE(fac->eof_reached()); // A seek to the end itself leaves the flag.
		}
		Bytes steps;
		uint8_t chunk[777];
		uint64_t got;
		while ((got = fac->get_buffer(chunk, sizeof(chunk))) > 0) {
			steps.insert(steps.end(), chunk, chunk + got);
			EXPECT_EQ(fac->get_position(), steps.size());
		}
		EXPECT_EQ(steps, content);
		EXPECT_TRUE(fac->eof_reached());
	}
}

TEST_P(FileAccessCompressedModeTest, ReadsHandBuiltFile) {
	const Compression::Mode mode = GetParam();
	const Bytes content = pattern(9000, 5);
	put_file(build("ZCPF", mode, 4096, content));
	Error err;
	Ref<FileAccessCompressed> fac = open_read(&err);
	ASSERT_EQ(err, OK);
	Bytes back(9000);
	EXPECT_EQ(fac->get_buffer(back.data(), back.size()), 9000u);
	EXPECT_EQ(back, content);
}

INSTANTIATE_TEST_SUITE_P(Modes, FileAccessCompressedModeTest, ::testing::Values(Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP));

TEST_F(FileAccessCompressedTest, BrotliReadsButDoesNotWrite) {
	const Bytes content = pattern(5000, 9);
	put_file(build("ZCPF", Compression::MODE_BROTLI, 4096, content));
	Error err;
	Ref<FileAccessCompressed> fac = open_read(&err);
	ASSERT_EQ(err, OK);
	Bytes back(5000);
	EXPECT_EQ(fac->get_buffer(back.data(), back.size()), 5000u);
	EXPECT_EQ(back, content);
	fac->close();

	// No brotli encoder: the close reports and leaves the object closed.
	Ref<FileAccessCompressed> w;
	w.instantiate();
	w->set_format("ZCPF", Compression::MODE_BROTLI, 4096);
	ASSERT_EQ(w->open_internal(PATH, FileAccess::WRITE), OK);
	EXPECT_TRUE(w->store_buffer(content.data(), 10));
	ErrorCapture capture;
	w->close();
	EXPECT_FALSE(w->is_open());
	ASSERT_FALSE(capture.empty());
	EXPECT_EQ(capture.last().error, "Condition \"compressed_size < 0\" is true.");
	EXPECT_EQ(capture.last().message, "FileAccessCompressed: Error compressing data.");
}

TEST_F(FileAccessCompressedTest, EdgeLayouts) {
	// Empty: one empty block listed and stored.
	Bytes empty = write(Bytes(), Compression::MODE_ZSTD);
	EXPECT_EQ(u32_at(empty, 12), 0u);
	EXPECT_EQ(empty.size(), 16u + 4 + u32_at(empty, 16) + 4);
	EXPECT_GT(u32_at(empty, 16), 0u);

	// Exactly two blocks of content: three entries, the last for an empty block.
	Bytes two = write(pattern(8192), Compression::MODE_ZSTD);
	EXPECT_EQ(two.size(), 16u + 12 + u32_at(two, 16) + u32_at(two, 20) + u32_at(two, 24) + 4);
	Bytes empty_block(size_t(Compression::get_max_compressed_buffer_size(0, Compression::MODE_ZSTD)));
	const int64_t empty_size = Compression::compress(empty_block.data(), nullptr, 0, Compression::MODE_ZSTD);
	EXPECT_EQ(u32_at(two, 24), uint32_t(empty_size));
}

TEST_F(FileAccessCompressedTest, SetFormatPadsAndCutsMagic) {
	struct Case {
		const char *given;
		const char *stored;
	} cases[] = { { "AB", "AB  " }, { "RSCC", "RSCC" }, { "ABCDEF", "ABCD" }, { "", "    " } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.given);
		Bytes file = write(pattern(10), Compression::MODE_DEFLATE, 4096, c.given);
		EXPECT_EQ(std::string(file.begin(), file.begin() + 4), c.stored);
		EXPECT_EQ(std::string(file.end() - 4, file.end()), c.stored);
		put_file(file);
		Error err;
		open_read(&err, c.given);
		EXPECT_EQ(err, OK);
	}
}

TEST_F(FileAccessCompressedTest, HeaderOverridesFormatOnRead) {
	put_file(build("ZCPF", Compression::MODE_GZIP, 100, pattern(250)));
	Error err;
	Ref<FileAccessCompressed> fac = open_read(&err); // Configured for zstd, 4096.
	ASSERT_EQ(err, OK);
	Bytes back(250);
	EXPECT_EQ(fac->get_buffer(back.data(), 250), 250u);
	EXPECT_EQ(back, pattern(250));
}

TEST_F(FileAccessCompressedTest, OpenAfterMagic) {
	Bytes file = build("RSCC", Compression::MODE_ZSTD, 4096, pattern(5000));
	put_file(file);
	Ref<FileAccess> base = FileAccess::open(PATH, FileAccess::READ);
	ASSERT_TRUE(base.is_valid());
	uint8_t magic[4];
	ASSERT_EQ(base->get_buffer(magic, 4), 4u);
	Ref<FileAccessCompressed> fac;
	fac.instantiate();
	ASSERT_EQ(fac->open_after_magic(base), OK);
	Bytes back(5000);
	EXPECT_EQ(fac->get_buffer(back.data(), 5000), 5000u);
	EXPECT_EQ(back, pattern(5000));
}

/* Seeking */

TEST_F(FileAccessCompressedTest, RandomAccess) {
	const Bytes content = pattern(3 * 4096 + 100, 3);
	put_file(write(content, Compression::MODE_ZSTD));
	Error err;
	Ref<FileAccessCompressed> fac = open_read(&err);
	ASSERT_EQ(err, OK);
	for (uint64_t pos : { 5000u, 10u, 4095u, 4096u, 12287u, 12288u, 12387u, 0u, 8191u }) {
		SCOPED_TRACE(pos);
		fac->seek(pos);
		EXPECT_EQ(fac->get_position(), pos);
		uint8_t two[2] = {};
		const uint64_t want = MIN(uint64_t(2), content.size() - pos);
		EXPECT_EQ(fac->get_buffer(two, 2), want);
		for (uint64_t i = 0; i < want; i++) {
			EXPECT_EQ(two[i], content[pos + i]);
		}
	}
	fac->seek_end(-1);
	EXPECT_EQ(fac->get_8(), content.back());
}

TEST_F(FileAccessCompressedTest, SeekToAndPastEnd) {
	put_file(write(pattern(5000), Compression::MODE_ZSTD));
	Error err;
	Ref<FileAccessCompressed> fac = open_read(&err);
	ASSERT_EQ(err, OK);
	fac->seek(123);

	{
		ErrorCapture capture;
		fac->seek(5001);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"p_position > read_total\" is true.");
	}
	EXPECT_EQ(fac->get_position(), 123u);
	EXPECT_EQ(fac->get_8(), pattern(5000)[123]);

	fac->seek_end();
	EXPECT_EQ(fac->get_position(), 5000u);
	EXPECT_FALSE(fac->eof_reached());
	uint8_t b;
	EXPECT_EQ(fac->get_buffer(&b, 1), 0u);
	EXPECT_TRUE(fac->eof_reached());

	// Leaving the end clears the flags.
	fac->seek(4999);
	EXPECT_FALSE(fac->eof_reached());
	EXPECT_EQ(fac->get_8(), pattern(5000)[4999]);
}

TEST_F(FileAccessCompressedTest, ShortReadSetsEofAtOnce) {
	put_file(write(pattern(100), Compression::MODE_ZSTD));
	Error err;
	Ref<FileAccessCompressed> fac = open_read(&err);
	ASSERT_EQ(err, OK);
	fac->seek(98);
	uint8_t buf[3];
	EXPECT_EQ(fac->get_buffer(buf, 3), 2u); // Short by exactly one byte.
	EXPECT_TRUE(fac->eof_reached());
	fac->seek(98);
	EXPECT_EQ(fac->get_buffer(buf, 2), 2u); // Exactly to the end: not yet past it.
	EXPECT_FALSE(fac->eof_reached());
}

/* Writing */

TEST_F(FileAccessCompressedTest, WriterSeeksAndOverwrites) {
	put_file(Bytes(8192, 0));
	Ref<FileAccessCompressed> fac;
	fac.instantiate();
	fac->set_format("ZCPF", Compression::MODE_DEFLATE, 64);
	ASSERT_EQ(fac->open_internal(PATH, FileAccess::WRITE), OK);
	const Bytes content = pattern(1000);
	EXPECT_TRUE(fac->store_buffer(content.data(), content.size()));
	EXPECT_EQ(fac->get_position(), 1000u);
	EXPECT_FALSE(fac->eof_reached());

	{
		ErrorCapture capture;
		fac->seek(1001);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"p_position > write_max\" is true.");
	}
	EXPECT_EQ(fac->get_position(), 1000u);
	fac->seek(10);
	EXPECT_TRUE(fac->store_32(0xAABBCCDD));
	EXPECT_EQ(fac->get_length(), 1000u);
	fac->seek_end();
	EXPECT_TRUE(fac->store_8(7));

	// Nothing reaches the file before close.
	fac->flush();
	EXPECT_EQ(raw(), Bytes(8192, 0));
	fac->close();

	Bytes expected = content;
	expected[10] = 0xDD;
	expected[11] = 0xCC;
	expected[12] = 0xBB;
	expected[13] = 0xAA;
	expected.push_back(7);
	Error err;
	Ref<FileAccessCompressed> r = open_read(&err);
	ASSERT_EQ(err, OK);
	EXPECT_EQ(r->get_length(), 1001u);
	Bytes back(1001);
	EXPECT_EQ(r->get_buffer(back.data(), back.size()), 1001u);
	EXPECT_EQ(back, expected);
}

TEST_F(FileAccessCompressedTest, DestructionWritesTheFile) {
	put_file(Bytes(1024, 0));
	{
		Ref<FileAccessCompressed> fac;
		fac.instantiate();
		fac->set_format("ZCPF", Compression::MODE_ZSTD, 4096);
		ASSERT_EQ(fac->open_internal(PATH, FileAccess::WRITE), OK);
		EXPECT_TRUE(fac->store_string("hello"));
	}
	Error err;
	Ref<FileAccessCompressed> r = open_read(&err);
	ASSERT_EQ(err, OK);
	EXPECT_EQ(r->get_as_text(), String("hello"));
}

TEST_F(FileAccessCompressedTest, WriterNeedsABlockSize) {
	const Bytes before(64, 0x55);
	put_file(before);
	for (uint32_t bs : { 0u, FileAccessCompressed::MAX_BLOCK_SIZE + 1 }) {
		Ref<FileAccessCompressed> fac;
		fac.instantiate();
		fac->set_format("ZCMP", Compression::MODE_ZSTD, bs);
		ErrorCapture capture;
		EXPECT_EQ(fac->open_internal(PATH, FileAccess::WRITE), ERR_INVALID_PARAMETER);
		EXPECT_FALSE(fac->is_open());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, "Can't write compressed file '/zcmp/file.bin' with block size " + std::to_string(bs) + ".");
	}
	// A new object keeps the unset block size of "ZCMP".
	Ref<FileAccessCompressed> fresh;
	fresh.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(fresh->open_internal(PATH, FileAccess::WRITE), ERR_INVALID_PARAMETER);
	EXPECT_EQ(raw(), before);
}

/* Refused opens and damaged files */

TEST_F(FileAccessCompressedTest, RefusedOpens) {
	Ref<FileAccessCompressed> fac;
	fac.instantiate();
	{
		ErrorCapture capture;
		EXPECT_EQ(fac->open_internal(PATH, FileAccess::READ_WRITE), ERR_UNAVAILABLE);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"p_mode_flags == READ_WRITE\" is true. Returning: ERR_UNAVAILABLE");
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(fac->open_internal("/zcmp/missing.bin", FileAccess::READ), ERR_FILE_NOT_FOUND);
		EXPECT_FALSE(fac->is_open());
	}

	put_file(build("ZCMP", Compression::MODE_ZSTD, 4096, pattern(10)));
	Error err;
	open_read(&err, "ZCPF");
	EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);
	open_read(&err, "ZCMP");
	EXPECT_EQ(err, OK);
}

TEST_F(FileAccessCompressedTest, DamagedHeaders) {
	const Bytes good = build("ZCPF", Compression::MODE_ZSTD, 4096, pattern(9000));
	const size_t table_end = 16 + 3 * 4;

	struct Case {
		const char *name;
		size_t offset; // where to patch a 32-bit value
		uint32_t value;
		size_t truncate_to; // 0: keep the length
		Error expected;
		const char *message; // exact, or "" for none
	};
	const Case cases[] = {
		{ "block size 0", 8, 0, 0, ERR_FILE_CORRUPT, "Can't open compressed file '/zcmp/file.bin' with block size 0, it is corrupted." },
		{ "block size too large", 8, FileAccessCompressed::MAX_BLOCK_SIZE + 1, 0, ERR_FILE_CORRUPT, "Can't open compressed file '/zcmp/file.bin' with block size 16777217, it is larger than 16777216 bytes." },
		{ "unknown mode", 4, 9, 0, ERR_FILE_CORRUPT, "Can't open compressed file '/zcmp/file.bin' with unknown compression mode 9." },
		{ "bomb: a 4 GiB total", 12, 0xFFFFFFFF, 0, ERR_FILE_CORRUPT, "" },
		{ "total larger than the table", 12, 20000, 0, ERR_FILE_CORRUPT, "" },
		{ "block size larger than the total", 8, 1 << 20, 0, ERR_FILE_CORRUPT, "" },
		{ "block beyond the file", 16, 0x7FFFFFF0, 0, ERR_FILE_CORRUPT, "" },
		{ "later block beyond the file", 20, 100000, 0, ERR_FILE_CORRUPT, "" },
		{ "header cut", 0, 0, 14, ERR_FILE_CORRUPT, "" },
		{ "table cut", 0, 0, table_end - 2, ERR_FILE_CORRUPT, "" },
		{ "magic cut", 0, 0, 3, ERR_FILE_UNRECOGNIZED, "" },
		{ "first block cut", 0, 0, table_end + 5, ERR_FILE_CORRUPT, "" },
		{ "first block size too small", 16, 3, 0, ERR_FILE_CORRUPT, "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Bytes file = good;
		if (c.truncate_to) {
			file.resize(c.truncate_to);
		} else {
			for (int i = 0; i < 4; i++) {
				file[c.offset + i] = uint8_t(c.value >> (8 * i));
			}
		}
		put_file(file);
		ErrorCapture capture;
		Error err;
		Ref<FileAccessCompressed> fac = open_read(&err);
		EXPECT_EQ(err, c.expected);
		EXPECT_FALSE(fac->is_open());
		if (c.message[0]) {
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.last().message, c.message);
		}
	}
}

TEST_F(FileAccessCompressedTest, CorruptLaterBlock) {
	const Bytes content = pattern(3 * 4096, 4);
	Bytes file = build("ZCPF", Compression::MODE_DEFLATE, 4096, content);
	// Damage the middle of block 1 (a deflate stream checks itself).
	const size_t block1 = 16 + 4 * 4 + u32_at(file, 16);
	for (size_t i = 0; i < 8; i++) {
		file[block1 + 2 + i] ^= 0x5A;
	}
	put_file(file);
	Error err;
	Ref<FileAccessCompressed> fac = open_read(&err);
	ASSERT_EQ(err, OK);

	// Sequential: block 0 is delivered, then the damaged block is refused.
	Bytes back(4096 + 10);
	{
		ErrorCapture capture;
		EXPECT_EQ(fac->get_buffer(back.data(), back.size()), uint64_t(-1));
		ASSERT_FALSE(capture.empty());
		EXPECT_EQ(capture.last().error, "Condition \"ret == -1\" is true. Returning: -1");
		EXPECT_EQ(capture.last().message, "Compressed file is corrupt.");
	}
	EXPECT_EQ(memcmp(back.data(), content.data(), 4096), 0);
	{
		// Its bytes stay undelivered on later reads.
		ErrorCapture capture;
		uint8_t b;
		EXPECT_EQ(fac->get_buffer(&b, 1), uint64_t(-1));
	}

	// Seeking into it is refused; the blocks around it still read.
	{
		ErrorCapture capture;
		fac->seek(4096 + 100);
		ASSERT_FALSE(capture.empty());
		EXPECT_EQ(capture.last().error, "Condition \"ret == -1\" is true.");
		EXPECT_EQ(capture.last().message, "Compressed file is corrupt.");
	}
	fac->seek(2 * 4096 + 5);
	EXPECT_EQ(fac->get_8(), content[2 * 4096 + 5]);
	fac->seek(7);
	EXPECT_EQ(fac->get_8(), content[7]);
}

TEST_F(FileAccessCompressedTest, BlockDecodingShortIsCorrupt) {
	// Block 0 holds only 100 bytes although 4096 are due: stale bytes must not leak.
	const Bytes content = pattern(5000);
	Bytes file;
	const Bytes b0 = compress_block(Bytes(content.begin(), content.begin() + 100), Compression::MODE_ZSTD);
	const Bytes b1 = compress_block(Bytes(content.begin() + 4096, content.end()), Compression::MODE_ZSTD);
	file = { 'Z', 'C', 'P', 'F' };
	put_u32(file, Compression::MODE_ZSTD);
	put_u32(file, 4096);
	put_u32(file, 5000);
	put_u32(file, uint32_t(b0.size()));
	put_u32(file, uint32_t(b1.size()));
	file.insert(file.end(), b0.begin(), b0.end());
	file.insert(file.end(), b1.begin(), b1.end());
	put_file(file);
	Error err;
	open_read(&err);
	EXPECT_EQ(err, ERR_FILE_CORRUPT);
}

/* The script-facing opener */

TEST_F(FileAccessCompressedTest, OpenCompressed) {
	put_file(Bytes(4096, 0));
	Ref<FileAccess> w = FileAccess::open_compressed(PATH, FileAccess::WRITE, FileAccess::COMPRESSION_GZIP);
	ASSERT_TRUE(w.is_valid());
	EXPECT_EQ(FileAccess::get_open_error(), OK);
	EXPECT_TRUE(w->store_string("compressed"));
	w->close();
	const Bytes file = raw();
	EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "ZCPF");
	EXPECT_EQ(u32_at(file, 4), uint32_t(Compression::MODE_GZIP));
	EXPECT_EQ(u32_at(file, 8), 4096u);

	Ref<FileAccess> r = FileAccess::open_compressed(PATH, FileAccess::READ);
	ASSERT_TRUE(r.is_valid());
	EXPECT_EQ(r->get_as_text(), String("compressed"));

	ErrorCapture capture;
	EXPECT_TRUE(FileAccess::open_compressed(PATH, FileAccess::READ_WRITE).is_null());
	EXPECT_EQ(FileAccess::get_open_error(), ERR_UNAVAILABLE);
	EXPECT_TRUE(FileAccess::open_compressed("/zcmp/missing", FileAccess::READ).is_null());
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_NOT_FOUND);
	put_file(build("RSCC", Compression::MODE_ZSTD, 4096, pattern(3)));
	EXPECT_TRUE(FileAccess::open_compressed(PATH, FileAccess::READ).is_null());
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_UNRECOGNIZED);

	MethodBind *bind = ClassDB::get_method("FileAccess", "open_compressed");
	ASSERT_NE(bind, nullptr);
	EXPECT_TRUE(bind->is_static());
	EXPECT_EQ(bind->get_argument_count(), 3);
	EXPECT_EQ(bind->get_default_argument_count(), 1);
}

/* Misuse */

TEST_F(FileAccessCompressedTest, ClosedFileMisuse) {
	Ref<FileAccessCompressed> fac;
	fac.instantiate();
	ErrorCapture capture;
	uint8_t b = 0;
	EXPECT_EQ(fac->get_buffer(&b, 1), uint64_t(-1));
	EXPECT_EQ(capture.last().error, "Condition \"f.is_null()\" is true. Returning: -1");
	EXPECT_EQ(capture.last().message, "File must be opened before use.");
	EXPECT_FALSE(fac->store_buffer(&b, 1));
	EXPECT_EQ(capture.last().error, "Condition \"f.is_null()\" is true. Returning: false");
	EXPECT_EQ(fac->get_length(), 0u);
	EXPECT_EQ(capture.last().error, "Condition \"f.is_null()\" is true. Returning: 0");
	fac->seek(0);
	EXPECT_EQ(capture.last().error, "Condition \"f.is_null()\" is true.");
	EXPECT_EQ(capture.last().message, "File must be opened before use.");
	capture.clear();

	EXPECT_EQ(fac->get_buffer(nullptr, 0), 0u);
	EXPECT_EQ(fac->get_path(), String());
	EXPECT_EQ(fac->resize(0), ERR_UNAVAILABLE);
	EXPECT_EQ(fac->_get_size(PATH), -1);
	EXPECT_EQ(fac->_get_modified_time(PATH), 0u);
	EXPECT_EQ(fac->_set_unix_permissions(PATH, 0), FAILED);
	EXPECT_FALSE(fac->_get_read_only_attribute(PATH));
	EXPECT_TRUE(capture.empty());
}

TEST_F(FileAccessCompressedTest, WrongDirectionMisuse) {
	put_file(write(pattern(10), Compression::MODE_ZSTD));
	Error err;
	Ref<FileAccessCompressed> r = open_read(&err);
	ASSERT_EQ(err, OK);
	EXPECT_EQ(r->get_path(), String(PATH));
	EXPECT_TRUE(r->file_exists(PATH));
	EXPECT_FALSE(r->file_exists("/zcmp/none"));
	{
		ErrorCapture capture;
		uint8_t b = 0;
		EXPECT_FALSE(r->store_buffer(&b, 1));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"!writing\" is true. Returning: false");
		EXPECT_EQ(capture.last().message, "File has not been opened in write mode.");
		r->flush();
		EXPECT_EQ(capture.last().error, "Condition \"!writing\" is true.");
		EXPECT_EQ(r->get_buffer(nullptr, 1), uint64_t(-1));
		EXPECT_EQ(capture.last().error, "Parameter \"p_dst\" is null.");
	}

	Ref<FileAccessCompressed> w;
	w.instantiate();
	w->set_format("ZCPF", Compression::MODE_ZSTD, 4096);
	ASSERT_EQ(w->open_internal("/zcmp/other.bin", FileAccess::WRITE), ERR_FILE_NOT_FOUND);
	put_file(Bytes(256, 0), "/zcmp/other.bin");
	ASSERT_EQ(w->open_internal("/zcmp/other.bin", FileAccess::WRITE), OK);
	ErrorCapture capture;
	uint8_t b;
	EXPECT_EQ(w->get_buffer(&b, 1), uint64_t(-1));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"writing\" is true. Returning: -1");
	EXPECT_EQ(capture.last().message, "File has not been opened in read mode.");

	// The header's 32-bit length cannot describe more; refused before any copy.
	EXPECT_FALSE(w->store_buffer(&b, uint64_t(UINT32_MAX) + 1));
	EXPECT_EQ(capture.last().message, "Compressed files are limited to 4 GiB of content.");
	EXPECT_EQ(w->get_length(), 0u);
}

} // namespace
