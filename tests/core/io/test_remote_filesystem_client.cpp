#include "core/io/remote_filesystem_client.h"

#include "test_error_capture.h"
#include "test_zip_host_fs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <string>

using host_fs_test::HostFsScope;

namespace {

// Opens the local storage operations to the tests.
class StorageClient : public RemoteFilesystemClient {
public:
	using RemoteFilesystemClient::CacheEntry;
	using RemoteFilesystemClient::_get_files_path;
	using RemoteFilesystemClient::_has_cache_path;
	using RemoteFilesystemClient::_read_cache_file;
	using RemoteFilesystemClient::_remove_cached_file;
	using RemoteFilesystemClient::_store_cache_file;
	using RemoteFilesystemClient::_store_file;
};

LocalVector<uint8_t> bytes(const std::string &p_text) {
	LocalVector<uint8_t> out;
	for (char c : p_text) {
		out.push_back((uint8_t)c);
	}
	return out;
}

class RemoteFsStorageTest : public ::testing::Test {
protected:
	HostFsScope fs;
	StorageClient client;

	void SetUp() override { client.set_base_path(fs.path("project")); }

	void set_mtime(const std::string &p_rel, time_t p_time) {
		struct utimbuf times = { p_time, p_time };
		utime((fs.root + "/" + p_rel).c_str(), &times);
	}
};

} // namespace

TEST_F(RemoteFsStorageTest, StoresFilesUnderTheMirror) {
	EXPECT_TRUE(client._has_cache_path());
	String files;
	client._get_files_path(files);
	EXPECT_EQ(files, fs.path("project/remote_filesystem_files"));

	uint64_t mtime = 1;
	ASSERT_EQ(client._store_file("a/b/c.txt", bytes("content"), mtime), OK);
	EXPECT_EQ(fs.read("project/remote_filesystem_files/a/b/c.txt"), "content");
	EXPECT_NE(mtime, 0u);
	ASSERT_EQ(client._store_file("a/b/d.txt", bytes(""), mtime), OK);
	EXPECT_TRUE(fs.exists("project/remote_filesystem_files/a/b/d.txt"));

	EXPECT_EQ(client._remove_cached_file("a/b/c.txt"), OK);
	EXPECT_FALSE(fs.exists("project/remote_filesystem_files/a/b/c.txt"));
	EXPECT_NE(client._remove_cached_file("a/b/c.txt"), OK);

	client.clear_state();
	EXPECT_FALSE(client._has_cache_path());
}

TEST_F(RemoteFsStorageTest, UnwritableFileIsReported) {
	fs.write("project/remote_filesystem_files/blocked/x", std::string("file"));
	std::filesystem::create_directories(fs.root + "/project/remote_filesystem_files/dir.txt");
	ErrorCapture ec;
	uint64_t mtime = 7;
	EXPECT_EQ(client._store_file("dir.txt", bytes("x"), mtime), ERR_FILE_CANT_OPEN);
	EXPECT_EQ(mtime, 0u);
	EXPECT_EQ(ec.last().error, "Condition \"f.is_null()\" is true. Returning: ERR_FILE_CANT_OPEN");
	EXPECT_EQ(ec.last().message, "Unable to open file for writing to remote filesystem cache: 'dir.txt'.");
}

TEST_F(RemoteFsStorageTest, CacheRoundTripKeepsOnlyUntouchedFiles) {
	uint64_t t_keep = 0, t_edit = 0, t_gone = 0;
	ASSERT_EQ(client._store_file("keep.txt", bytes("k"), t_keep), OK);
	ASSERT_EQ(client._store_file("sub/edited.txt", bytes("e"), t_edit), OK);
	ASSERT_EQ(client._store_file("gone.txt", bytes("g"), t_gone), OK);

	Vector<StorageClient::CacheEntry> entries;
	entries.push_back({ "keep.txt", 1700000000, t_keep });
	entries.push_back({ "sub/edited.txt", 42, t_edit });
	entries.push_back({ "gone.txt", 43, t_gone });
	ASSERT_EQ(client._store_cache_file(entries), OK);
	EXPECT_EQ(fs.read("project/remote_filesystem.cache"),
			"1\nkeep.txt::1700000000::" + std::to_string(t_keep) + "\nsub/edited.txt::42::" + std::to_string(t_edit) + "\ngone.txt::43::" + std::to_string(t_gone) + "\n");

	// Edited here since it was received, and removed here.
	set_mtime("project/remote_filesystem_files/sub/edited.txt", (time_t)t_edit + 100);
	std::filesystem::remove(fs.root + "/project/remote_filesystem_files/gone.txt");

	const Vector<StorageClient::CacheEntry> read = client._read_cache_file();
	ASSERT_EQ(read.size(), 1);
	EXPECT_EQ(read[0].path, "keep.txt");
	EXPECT_EQ(read[0].server_modified_time, 1700000000u);
	EXPECT_EQ(read[0].modified_time, t_keep);
	// The edited copy is deleted so that the server sends it again.
	EXPECT_FALSE(fs.exists("project/remote_filesystem_files/sub/edited.txt"));
}

TEST_F(RemoteFsStorageTest, MalformedCacheFiles) {
	uint64_t t = 0;
	ASSERT_EQ(client._store_file("f", bytes("x"), t), OK);
	const std::string good_line = "f::5::" + std::to_string(t);
	struct Case {
		std::string text;
		int kept;
	};
	const Case cases[] = {
		{ "1\n" + good_line + "\n", 1 },
		{ "2\n" + good_line + "\n", 0 },
		{ "one\n" + good_line + "\n", 0 },
		{ "", 0 },
		{ "1\nno separators\nf::5\nf::5::" + std::to_string(t) + "::extra\n::::\n" + good_line, 1 },
		{ "1\n" + good_line + "\n" + good_line + "\n", 2 },
		{ std::string("1\n\0\0\xff\xfe::::\n", 10), 0 },
	};
	for (const Case &c : cases) {
		fs.write("project/remote_filesystem.cache", c.text);
		EXPECT_EQ(client._read_cache_file().size(), c.kept) << c.text;
	}
	std::filesystem::remove(fs.root + "/project/remote_filesystem.cache");
	EXPECT_EQ(client._read_cache_file().size(), 0);
}

TEST_F(RemoteFsStorageTest, CacheFileThatCannotBeWritten) {
	std::filesystem::create_directories(fs.root + "/project/remote_filesystem.cache");
	ErrorCapture ec;
	EXPECT_EQ(client._store_cache_file(Vector<StorageClient::CacheEntry>()), ERR_FILE_CANT_OPEN);
	EXPECT_EQ(ec.last().error, "Condition \"f.is_null()\" is true. Returning: ERR_FILE_CANT_OPEN");
	EXPECT_EQ(ec.last().message, "Unable to open the remote cache file for writing: '" + fs.root + "/project/remote_filesystem.cache'.");
}
