#include "core/io/file_access_memory.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class FileAccessMemoryTest : public ::testing::Test {
protected:
	void TearDown() override { FileAccessMemory::release_registry(); }

	static Ref<FileAccessMemory> make() {
		Ref<FileAccessMemory> f;
		f.instantiate();
		return f;
	}
};

TEST_F(FileAccessMemoryTest, RegisteredFileReadsThenEnds) {
	FileAccessMemory::register_memory_file("/mem/a.bin", Vector<uint8_t>({ 1, 2, 3, 4 }));
	Ref<FileAccessMemory> f = make();
	ASSERT_EQ(f->open_internal("/mem/a.bin", FileAccess::READ), OK);
	EXPECT_TRUE(f->is_open());
	EXPECT_EQ(f->get_length(), 4u);
	EXPECT_EQ(f->get_32(), 0x04030201u);
	// The end is reached with the last byte, not only after reading past it.
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);

	ErrorCapture capture;
	EXPECT_EQ(f->get_32(), 0u);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Reading less data than requested");
	EXPECT_EQ(capture.last().type, ERR_HANDLER_WARNING);
}

TEST_F(FileAccessMemoryTest, WritesThroughPathPersist) {
	Vector<uint8_t> original({ 'a', 'b', 'c' });
	FileAccessMemory::register_memory_file("m", original);
	{
		Ref<FileAccessMemory> f = make();
		ASSERT_EQ(f->open_internal("m", FileAccess::WRITE), OK);
		EXPECT_TRUE(f->store_8('X'));
	}
	Ref<FileAccessMemory> g = make();
	ASSERT_EQ(g->open_internal("m", FileAccess::READ), OK);
	EXPECT_EQ(g->get_8(), 'X');
	// The caller's array is not written through: the registry copy detached.
	EXPECT_EQ(original[0], 'a');
	EXPECT_TRUE(g->file_exists("m"));
	EXPECT_FALSE(g->file_exists("n"));
}

TEST_F(FileAccessMemoryTest, EmptyRegisteredFileIsOpen) {
	FileAccessMemory::register_memory_file("empty", Vector<uint8_t>());
	Ref<FileAccessMemory> f = make();
	ErrorCapture capture;
	ASSERT_EQ(f->open_internal("empty", FileAccess::READ), OK);
	EXPECT_TRUE(f->is_open());
	EXPECT_EQ(f->get_length(), 0u);
	EXPECT_TRUE(f->eof_reached());
	EXPECT_TRUE(capture.empty());
	uint8_t byte = 7;
	EXPECT_EQ(f->get_buffer(&byte, 1), 0u);
	EXPECT_FALSE(f->store_8(1));
}

TEST_F(FileAccessMemoryTest, OpenFailures) {
	Ref<FileAccessMemory> f = make();
	{
		ErrorCapture capture;
		EXPECT_EQ(f->open_internal("x", FileAccess::READ), ERR_FILE_NOT_FOUND);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Parameter \"files\" is null.");
		EXPECT_FALSE(f->file_exists("x"));
	}
	FileAccessMemory::register_memory_file("y", Vector<uint8_t>({ 1 }));
	ErrorCapture capture;
	EXPECT_EQ(f->open_internal("x\\z", FileAccess::READ), ERR_FILE_NOT_FOUND);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Can't find file 'x\\z'.");
	EXPECT_FALSE(f->is_open());
}

TEST_F(FileAccessMemoryTest, BlockNeverGrows) {
	uint8_t block[4] = { 0, 0, 0, 0 };
	Ref<FileAccessMemory> f = make();
	ASSERT_EQ(f->open_block(block, 4), OK);
	f->seek(2);
	const uint8_t src[6] = { 1, 2, 3, 4, 5, 6 };
	{
		ErrorCapture capture;
		EXPECT_FALSE(f->store_buffer(src, 6));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"write < p_length\" is true. Returning: false");
		EXPECT_EQ(capture.last().message, "Writing less data than requested.");
	}
	EXPECT_EQ(f->get_length(), 4u);
	EXPECT_EQ(block[2], 1);
	EXPECT_EQ(block[3], 2);

	f->seek(10);
	uint8_t dst[2];
	ErrorCapture capture;
	EXPECT_EQ(f->get_buffer(dst, 2), 0u);
	EXPECT_FALSE(f->store_buffer(src, 1));
	EXPECT_EQ(f->get_position(), 10u);
	f->seek_end(-1);
	EXPECT_EQ(f->get_position(), 3u);
	EXPECT_EQ(f->get_buffer(dst, 0), 0u);
	EXPECT_TRUE(f->store_buffer(src, 0));
}

TEST_F(FileAccessMemoryTest, ClosedHandleAndMisuse) {
	Ref<FileAccessMemory> f = make();
	EXPECT_FALSE(f->is_open());
	{
		ErrorCapture capture;
		EXPECT_EQ(f->get_length(), 0u);
		EXPECT_EQ(f->get_position(), 0u);
		f->seek(1);
		f->seek_end(0);
		f->flush();
		ASSERT_EQ(capture.count(), 5u);
		for (const CapturedError &e : capture.errors) {
			EXPECT_EQ(e.error, "Parameter \"data\" is null.");
		}
	}
	uint8_t byte = 0;
	EXPECT_EQ(f->get_buffer(&byte, 1), UINT64_MAX);
	EXPECT_FALSE(f->store_buffer(&byte, 1));
	ErrorCapture capture;
	EXPECT_EQ(f->get_buffer(nullptr, 1), UINT64_MAX);
	EXPECT_FALSE(f->store_buffer(nullptr, 1));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Parameter \"p_dst\" is null.");
	EXPECT_EQ(capture.errors[1].error, "Parameter \"p_src\" is null.");
}

TEST_F(FileAccessMemoryTest, AttributesAreNeutral) {
	Ref<FileAccessMemory> f = make();
	EXPECT_EQ(f->resize(10), ERR_UNAVAILABLE);
	EXPECT_EQ(f->_set_hidden_attribute("x", true), ERR_UNAVAILABLE);
	EXPECT_EQ(f->_set_read_only_attribute("x", true), ERR_UNAVAILABLE);
	EXPECT_EQ(f->_set_unix_permissions("x", 0644), FAILED);
	EXPECT_EQ(f->_get_unix_permissions("x"), 0u);
	EXPECT_EQ(f->_get_modified_time("x"), 0u);
	EXPECT_EQ(f->_get_size("x"), -1);
	EXPECT_FALSE(f->_get_hidden_attribute("x"));
	EXPECT_EQ(f->get_path(), String());
}

} // namespace
