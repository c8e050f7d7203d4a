#include "core/crypto/crypto_core.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_memory.h"
#include "test_error_capture.h"
#include "tests/core/os/test_os_double.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

// Generated vectors draw on the OS entropy.
class EntropyOS : public TestOS {
public:
	std::mt19937 rng{ 7 };
	Error get_entropy(uint8_t *r_buffer, int p_bytes) override {
		for (int i = 0; i < p_bytes; i++) {
			r_buffer[i] = uint8_t(rng());
		}
		return OK;
	}
};

class FileAccessEncryptedTest : public ::testing::Test {
protected:
	EntropyOS os;
};

Vector<uint8_t> key_of(uint8_t p_seed, int p_size = 32) {
	Vector<uint8_t> key;
	key.resize(p_size);
	for (int i = 0; i < p_size; i++) {
		key.ptrw()[i] = (uint8_t)(p_seed + i * 7);
	}
	return key;
}

Ref<FileAccessMemory> over(Bytes &r_block, uint64_t p_pos = 0) {
	Ref<FileAccessMemory> f;
	f.instantiate();
	f->open_block(r_block.data(), r_block.size());
	f->seek(p_pos);
	return f;
}

// Encrypts the content into a fresh block and returns the bytes written.
Bytes encrypt(const Bytes &p_plain, const Vector<uint8_t> &p_key, bool p_magic = true, const Vector<uint8_t> &p_iv = Vector<uint8_t>()) {
	Bytes block(p_plain.size() + 128, 0);
	Ref<FileAccessMemory> inner = over(block);
	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	EXPECT_EQ(fae->open_and_parse(inner, p_key, FileAccessEncrypted::MODE_WRITE_AES256, p_magic, p_iv), OK);
	if (!p_plain.empty()) {
		EXPECT_TRUE(fae->store_buffer(p_plain.data(), p_plain.size()));
	}
	fae->close();
	EXPECT_FALSE(fae->is_open());
	block.resize(inner->get_position());
	return block;
}

Error decrypt(Bytes &r_file, const Vector<uint8_t> &p_key, Bytes *r_plain, bool p_magic = true, uint64_t p_pos = 0) {
	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	const Error err = fae->open_and_parse(over(r_file, p_pos), p_key, FileAccessEncrypted::MODE_READ, p_magic);
	if (err == OK && r_plain) {
		r_plain->resize(fae->get_length());
		if (!r_plain->empty()) {
			EXPECT_EQ(fae->get_buffer(r_plain->data(), r_plain->size()), r_plain->size());
		}
	}
	EXPECT_EQ(fae->is_open(), err == OK);
	return err;
}

TEST_F(FileAccessEncryptedTest, LayoutAndRoundTrip) {
	const Vector<uint8_t> key = key_of(1);
	const Bytes plain = { 'h', 'e', 'l', 'l', 'o' };
	Bytes file = encrypt(plain, key);
	ASSERT_EQ(file.size(), 60u); // 4 + 16 + 8 + 16 + 16
	EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "ZVEC");
	unsigned char md5[16];
	CryptoCore::md5(plain.data(), 5, md5);
	EXPECT_EQ(memcmp(file.data() + 4, md5, 16), 0);
	EXPECT_EQ(file[20], 5);
	for (int i = 21; i < 28; i++) {
		EXPECT_EQ(file[i], 0);
	}

	Bytes back;
	EXPECT_EQ(decrypt(file, key, &back), OK);
	EXPECT_EQ(back, plain);

	Bytes empty = encrypt(Bytes(), key);
	ASSERT_EQ(empty.size(), 44u);
	EXPECT_EQ(decrypt(empty, key, &back), OK);
	EXPECT_TRUE(back.empty());

	// Sizes on both sides of a block boundary.
	for (size_t size : { 15u, 16u, 17u, 1000u }) {
		Bytes data(size);
		for (size_t i = 0; i < size; i++) {
			data[i] = (uint8_t)(i * 31);
		}
		Bytes enc = encrypt(data, key);
		EXPECT_EQ(enc.size(), 44 + ((size + 15) / 16) * 16);
		EXPECT_EQ(decrypt(enc, key, &back), OK);
		EXPECT_EQ(back, data);
	}
}

TEST_F(FileAccessEncryptedTest, WrongKeyIsCorrupt) {
	Bytes file = encrypt({ 1, 2, 3, 4, 5 }, key_of(1));
	ErrorCapture capture;
	EXPECT_EQ(decrypt(file, key_of(2), nullptr), ERR_FILE_CORRUPT);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "The MD5 sum of the decrypted file does not match the expected value. It could be that the file is corrupt, or that the provided decryption key is invalid.");
}

TEST_F(FileAccessEncryptedTest, DamagedHeaders) {
	const Vector<uint8_t> key = key_of(3);
	const Bytes good = encrypt({ 9, 8, 7, 6, 5, 4, 3, 2, 1 }, key);

	struct Case {
		const char *name;
		size_t offset; // byte to patch, or SIZE_MAX to truncate
		Bytes patch;
		size_t truncate_to;
		Error expected;
		const char *error;
		bool flip = false; // XOR the patch in: the bytes there are random (the IV differs per run).
	};
	const Case cases[] = {
		{ "bad magic", 0, { 'X' }, 0, ERR_FILE_UNRECOGNIZED, "Condition \"magic != ENCRYPTED_HEADER_MAGIC\" is true. Returning: ERR_FILE_UNRECOGNIZED" },
		{ "length beyond file", 20, { 0xFF, 0x00 }, 0, ERR_FILE_CORRUPT, "Condition \"p_base->get_length() < base + length\" is true. Returning: ERR_FILE_CORRUPT" },
		{ "length wraps", 20, { 0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }, 0, ERR_FILE_CORRUPT, "Condition \"p_base->get_length() < base + length\" is true. Returning: ERR_FILE_CORRUPT" },
		{ "padding cut", SIZE_MAX, {}, 44 + 9, ERR_FILE_CORRUPT, "Condition \"blen != ds\" is true. Returning: ERR_FILE_CORRUPT" },
		{ "header cut", SIZE_MAX, {}, 10, ERR_FILE_CORRUPT, nullptr },
		{ "damaged data", 50, { 0x55 }, 0, ERR_FILE_CORRUPT, nullptr, true },
	};
	for (const Case &c : cases) {
		Bytes file = good;
		if (c.offset == SIZE_MAX) {
			file.resize(c.truncate_to);
		} else {
			for (size_t i = 0; i < c.patch.size(); i++) {
				file[c.offset + i] = c.flip ? uint8_t(file[c.offset + i] ^ c.patch[i]) : c.patch[i];
			}
		}
		ErrorCapture capture;
		EXPECT_EQ(decrypt(file, key, nullptr), c.expected) << c.name;
		if (c.error) {
			bool found = false;
			for (const CapturedError &e : capture.errors) {
				found = found || e.error == c.error;
			}
			EXPECT_TRUE(found) << c.name;
		}
	}
}

TEST_F(FileAccessEncryptedTest, WithoutMagicInsideLargerFile) {
	const Vector<uint8_t> key = key_of(5);
	const Bytes plain = { 'p', 'a', 'c', 'k' };
	const Bytes block = encrypt(plain, key, false);
	ASSERT_EQ(block.size(), 56u);

	Bytes file(1000, 0xAA);
	file.insert(file.end(), block.begin(), block.end());
	file.insert(file.end(), { 'n', 'e', 'x', 't' });

	Ref<FileAccessMemory> inner = over(file, 1000);
	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	ASSERT_EQ(fae->open_and_parse(inner, key, FileAccessEncrypted::MODE_READ, false), OK);
	EXPECT_EQ(fae->get_length(), 4u);
	EXPECT_EQ(fae->get_32(), 0x6b636170u);
	// The inner file stops right after the block; what follows is someone else's.
	EXPECT_EQ(inner->get_position(), 1056u);
	EXPECT_EQ(inner->get_32(), 0x7478656eu);
}

TEST_F(FileAccessEncryptedTest, VectorsGeneratedOrGiven) {
	const Vector<uint8_t> key = key_of(7);
	const Bytes plain = { 1, 2, 3 };
	EXPECT_NE(encrypt(plain, key), encrypt(plain, key));

	const Vector<uint8_t> iv = key_of(9, 16);
	const Bytes a = encrypt(plain, key, true, iv);
	EXPECT_EQ(a, encrypt(plain, key, true, iv));
	EXPECT_EQ(memcmp(a.data() + 28, iv.ptr(), 16), 0);
}

TEST_F(FileAccessEncryptedTest, PasswordKeyIsHexDigits) {
	Bytes block(128, 0);
	Ref<FileAccessMemory> inner = over(block);
	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	ASSERT_EQ(fae->open_and_parse_password(inner, "", FileAccessEncrypted::MODE_WRITE_AES256), OK);
	EXPECT_TRUE(fae->store_string("secret"));
	fae->close();
	block.resize(inner->get_position());

	const char *hex = "d41d8cd98f00b204e9800998ecf8427e"; // MD5 of zero bytes
	Vector<uint8_t> key;
	for (int i = 0; i < 32; i++) {
		key.push_back((uint8_t)hex[i]);
	}
	Bytes back;
	ASSERT_EQ(decrypt(block, key, &back), OK);
	EXPECT_EQ(std::string(back.begin(), back.end()), "secret");

	Ref<FileAccessEncrypted> wrong;
	wrong.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(wrong->open_and_parse_password(over(block), "nope", FileAccessEncrypted::MODE_READ), ERR_FILE_CORRUPT);
}

TEST_F(FileAccessEncryptedTest, SeekReadAndOverwrite) {
	const Vector<uint8_t> key = key_of(11);
	Bytes file = encrypt({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }, key);
	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	ASSERT_EQ(fae->open_and_parse(over(file), key, FileAccessEncrypted::MODE_READ), OK);
	fae->seek(1000);
	EXPECT_EQ(fae->get_position(), 10u);
	uint8_t byte = 0;
	EXPECT_EQ(fae->get_buffer(&byte, 1), 0u);
	EXPECT_TRUE(fae->eof_reached());
	EXPECT_EQ(fae->get_error(), ERR_FILE_EOF);
	fae->seek_end(-2);
	EXPECT_FALSE(fae->eof_reached());
	EXPECT_EQ(fae->get_8(), 8);

	// Write mode: overwrite the tail and grow.
	Bytes block(128, 0);
	Ref<FileAccessMemory> inner = over(block);
	Ref<FileAccessEncrypted> w;
	w.instantiate();
	ASSERT_EQ(w->open_and_parse(inner, key, FileAccessEncrypted::MODE_WRITE_AES256), OK);
	EXPECT_TRUE(w->store_32(0x04030201));
	w->seek(2);
	const uint8_t three[3] = { 9, 9, 9 };
	EXPECT_TRUE(w->store_buffer(three, 3));
	EXPECT_EQ(w->get_length(), 5u);
	w->close();
	block.resize(inner->get_position());
	Bytes back;
	ASSERT_EQ(decrypt(block, key, &back), OK);
	EXPECT_EQ(back, Bytes({ 1, 2, 9, 9, 9 }));
}

TEST_F(FileAccessEncryptedTest, MisuseIsReported) {
	const Vector<uint8_t> key = key_of(13);
	Bytes block(128, 0);
	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	{
		ErrorCapture capture;
		EXPECT_EQ(fae->open_and_parse(over(block), key_of(1, 31), FileAccessEncrypted::MODE_WRITE_AES256), ERR_INVALID_PARAMETER);
		EXPECT_EQ(capture.last().error, "Condition \"p_key.size() != 32\" is true. Returning: ERR_INVALID_PARAMETER");
		EXPECT_EQ(fae->open_and_parse(over(block), key, FileAccessEncrypted::MODE_WRITE_AES256, true, key_of(1, 15)), ERR_INVALID_PARAMETER);
		EXPECT_EQ(capture.last().error, "Condition \"p_iv.size() != 16\" is true. Returning: ERR_INVALID_PARAMETER");
		// A refused open holds nothing and writes nothing.
		EXPECT_FALSE(fae->is_open());
		fae->close();
		EXPECT_EQ(block, Bytes(128, 0));
	}

	ASSERT_EQ(fae->open_and_parse(over(block), key, FileAccessEncrypted::MODE_WRITE_AES256), OK);
	ErrorCapture capture;
	EXPECT_EQ(fae->open_and_parse(over(block), key, FileAccessEncrypted::MODE_WRITE_AES256), ERR_ALREADY_IN_USE);
	EXPECT_EQ(capture.last().message, "Can't open file while another file from path '' is open.");
	uint8_t byte;
	EXPECT_EQ(fae->get_buffer(&byte, 1), UINT64_MAX);
	EXPECT_EQ(capture.last().message, "File has not been opened in read mode.");
	EXPECT_EQ(fae->resize(3), ERR_UNAVAILABLE);
	fae->close();

	Ref<FileAccessEncrypted> reader;
	reader.instantiate();
	Bytes file = encrypt({ 1 }, key);
	ASSERT_EQ(reader->open_and_parse(over(file), key, FileAccessEncrypted::MODE_READ), OK);
	capture.clear();
	EXPECT_FALSE(reader->store_8(1));
	EXPECT_EQ(capture.last().message, "File has not been opened in write mode.");
	reader->flush();
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(reader->get_buffer(nullptr, 1), UINT64_MAX);
	EXPECT_EQ(capture.last().error, "Parameter \"p_dst\" is null.");
}

TEST_F(FileAccessEncryptedTest, DestructionWhileWritingStillWrites) {
	const Vector<uint8_t> key = key_of(17);
	Bytes block(128, 0);
	Ref<FileAccessMemory> inner = over(block);
	{
		Ref<FileAccessEncrypted> fae;
		fae.instantiate();
		ASSERT_EQ(fae->open_and_parse(inner, key, FileAccessEncrypted::MODE_WRITE_AES256), OK);
		fae->store_8(42);
	}
	block.resize(inner->get_position());
	Bytes back;
	ASSERT_EQ(decrypt(block, key, &back), OK);
	EXPECT_EQ(back, Bytes({ 42 }));
}

} // namespace

namespace {

TEST(FileAccessEncryptedNoOS, GeneratorFailureIsReportedAndRetried) {
	ASSERT_EQ(OS::get_singleton(), nullptr);
	FileAccessEncrypted::release_random_generator();
	Bytes block(64, 0);
	Ref<FileAccessMemory> inner = over(block);
	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	{
		ErrorCapture capture;
		EXPECT_EQ(fae->open_and_parse(inner, key_of(1), FileAccessEncrypted::MODE_WRITE_AES256), FAILED);
		EXPECT_EQ(capture.last().message, "Failed to initialize random number generator.");
		EXPECT_FALSE(fae->is_open());
	}
	// The failed generator was dropped: with entropy available the next write open works.
	EntropyOS os;
	EXPECT_EQ(fae->open_and_parse(inner, key_of(1), FileAccessEncrypted::MODE_WRITE_AES256), OK);
	fae->close();
	EXPECT_EQ(inner->get_position(), 44u);
	FileAccessEncrypted::release_random_generator();
}

} // namespace
