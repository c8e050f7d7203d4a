#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_memory.h"
#include "core/io/file_access_pack.h"
#include "core/io/resource_format_binary.h"
#include "core/object/class_db.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"
#include "drivers/unix/file_access_unix_pipe.h"
#include "platform/linux/os_linux.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string S(const String &p_str) {
	return std::string(p_str.utf8().get_data());
}

// A scratch tree per test: <tmp>/res is "res://", <tmp>/user is "user://".
class FileAccessUnixTest : public ::testing::Test {
protected:
	static OS_Linux *os;
	std::string tmp;
	FileAccess::CreateFunc saved_fa[FileAccess::ACCESS_MAX] = {};
	DirAccess::CreateFunc saved_da[DirAccess::ACCESS_MAX] = {};
	bool had_resource_path = false;
	String saved_resource_path;
	String saved_user_dir;

	static void SetUpTestSuite() {
		if (!OS::get_singleton()) {
			os = new OS_Linux;
		}
	}
	static void TearDownTestSuite() {
		FileAccessEncrypted::release_random_generator();
		delete os;
		os = nullptr;
	}

	void SetUp() override {
		char templ[] = "/tmp/zv_fileaccess_XXXXXX";
		ASSERT_NE(mkdtemp(templ), nullptr);
		tmp = templ;
		fs::create_directories(tmp + "/res");
		fs::create_directories(tmp + "/user");

		for (int i = 0; i < FileAccess::ACCESS_MAX; i++) {
			saved_fa[i] = FileAccess::factory_for((FileAccess::AccessType)i);
		}
		for (int i = 0; i < DirAccess::ACCESS_MAX; i++) {
			saved_da[i] = DirAccess::factory_for((DirAccess::AccessType)i);
		}
		had_resource_path = FileAccess::has_resource_path();
		saved_resource_path = FileAccess::get_resource_path();
		saved_user_dir = FileAccess::get_user_data_dir();

		FileAccessUnix::setup();
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_RESOURCES);
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_USERDATA);
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_FILESYSTEM);
		FileAccess::set_resource_path(host("res"));
		FileAccess::set_user_data_dir(host("user"));
	}

	void TearDown() override {
		FileAccessUnix::set_use_save_and_swap(false);
		for (int i = 0; i < FileAccess::ACCESS_MAX; i++) {
			FileAccess::set_factory((FileAccess::AccessType)i, saved_fa[i]);
		}
		for (int i = 0; i < DirAccess::ACCESS_MAX; i++) {
			DirAccess::set_factory((DirAccess::AccessType)i, saved_da[i]);
		}
		if (had_resource_path) {
			FileAccess::set_resource_path(saved_resource_path);
		} else {
			FileAccess::clear_resource_path();
		}
		FileAccess::set_user_data_dir(saved_user_dir);
		std::error_code ec;
		fs::remove_all(tmp, ec);
	}

	String host(const std::string &p_rel) const { return String::utf8((tmp + "/" + p_rel).c_str()); }

	void write(const std::string &p_rel, const std::string &p_content) {
		fs::create_directories(fs::path(tmp + "/" + p_rel).parent_path());
		std::ofstream(tmp + "/" + p_rel, std::ios::binary) << p_content;
	}
	std::string read(const std::string &p_rel) {
		std::ifstream in(tmp + "/" + p_rel, std::ios::binary);
		return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	}
	bool exists(const std::string &p_rel) const {
		std::error_code ec;
		return fs::exists(fs::symlink_status(tmp + "/" + p_rel, ec));
	}
};

OS_Linux *FileAccessUnixTest::os = nullptr;

TEST_F(FileAccessUnixTest, OpenErrors) {
	write("res/dir/f.txt", "x");
	struct Case {
		std::string path;
		int mode;
		Error expected;
	};
	const Case cases[] = {
		{ tmp + "/missing.txt", FileAccess::READ, ERR_FILE_NOT_FOUND },
		{ tmp + "/nodir/new.txt", FileAccess::WRITE, ERR_FILE_NOT_FOUND },
		{ tmp + "/res/dir", FileAccess::READ, ERR_FILE_CANT_OPEN },
		{ "res://dir", FileAccess::WRITE, ERR_FILE_CANT_OPEN },
		{ tmp + "/res/dir/f.txt", 5, ERR_INVALID_PARAMETER },
		{ "res://../outside.txt", FileAccess::WRITE, ERR_FILE_BAD_PATH },
		{ "user://../../x", FileAccess::READ, ERR_FILE_BAD_PATH },
	};
	for (const Case &c : cases) {
		Error err = OK;
		EXPECT_TRUE(FileAccess::open(String::utf8(c.path.c_str()), c.mode, &err).is_null()) << c.path;
		EXPECT_EQ(err, c.expected) << c.path;
	}
	EXPECT_FALSE(exists("outside.txt"));

	// Before a resource path exists "res://" names no host file, not "./res:/...".
	FileAccess::clear_resource_path();
	char cwd[4096];
	ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
	ASSERT_EQ(chdir(tmp.c_str()), 0);
	Error err = OK;
	const bool opened = FileAccess::open("res://../x.txt", FileAccess::WRITE, &err).is_valid();
	EXPECT_EQ(chdir(cwd), 0);
	EXPECT_FALSE(opened);
	EXPECT_EQ(err, ERR_FILE_BAD_PATH);
	EXPECT_FALSE(exists("x.txt"));
	EXPECT_FALSE(exists("res:"));
}

TEST_F(FileAccessUnixTest, VirtualRootsReachTheirDirectories) {
	{
		Ref<FileAccess> f = FileAccess::open("res://sub/../a.txt", FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		EXPECT_TRUE(f->store_string("res"));
		EXPECT_EQ(S(f->get_path()), "res://sub/../a.txt");
		EXPECT_EQ(S(f->get_path_absolute()), tmp + "/res/a.txt");
	}
	{
		Ref<FileAccess> f = FileAccess::open("user://s.cfg", FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		EXPECT_TRUE(f->store_line("user"));
	}
	EXPECT_EQ(read("res/a.txt"), "res");
	EXPECT_EQ(read("user/s.cfg"), "user\n");
	EXPECT_TRUE(FileAccess::exists("res://a.txt"));
	EXPECT_FALSE(FileAccess::exists("res://sub"));
	EXPECT_FALSE(FileAccess::exists("res://../res/a.txt"));

	// Relative host paths resolve against the working directory.
	char cwd[4096];
	ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
	ASSERT_EQ(chdir((tmp + "/user").c_str()), 0);
	Ref<FileAccess> rel = FileAccess::open("s.cfg", FileAccess::READ);
	EXPECT_EQ(chdir(cwd), 0);
	ASSERT_TRUE(rel.is_valid());
	EXPECT_EQ(S(rel->get_path_absolute()), tmp + "/user/s.cfg");
}

TEST_F(FileAccessUnixTest, ReadPastEndAndErrorState) {
	write("f.bin", "abc");
	Ref<FileAccess> f = FileAccess::open(host("f.bin"), FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_length(), 3u);
	uint8_t buf[8];
	EXPECT_EQ(f->get_buffer(buf, 3), 3u);
	// Reading exactly to the end is not yet the end.
	EXPECT_FALSE(f->eof_reached());
	EXPECT_EQ(f->get_error(), OK);
	EXPECT_EQ(f->get_buffer(buf, 8), 0u);
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
	// A successful seek keeps the last transfer's error.
	f->seek(0);
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
	EXPECT_EQ(f->get_8(), 'a');
	EXPECT_EQ(f->get_error(), OK);
	EXPECT_EQ(S(f->get_line()), "bc");
}

TEST_F(FileAccessUnixTest, ReadWriteInterleaving) {
	write("rw.bin", "0123456789");
	Ref<FileAccess> f = FileAccess::open(host("rw.bin"), FileAccess::READ_WRITE);
	ASSERT_TRUE(f.is_valid());
	uint8_t buf[4];
	EXPECT_EQ(f->get_buffer(buf, 4), 4u);
	EXPECT_TRUE(f->store_string("ab"));
	EXPECT_EQ(f->get_8(), '6');
	while (f->get_buffer(buf, 4) > 0) {
	}
	EXPECT_TRUE(f->store_string("Z"));
	f->close();
	EXPECT_FALSE(f->is_open());
	EXPECT_EQ(read("rw.bin"), "0123ab6789Z");

	Ref<FileAccess> g = FileAccess::open(host("new.bin"), FileAccess::WRITE_READ);
	ASSERT_TRUE(g.is_valid());
	EXPECT_TRUE(g->store_32(0xdeadbeef));
	g->seek(0);
	EXPECT_EQ(g->get_32(), 0xdeadbeefu);
}

// An empty buffer may come as a null pointer: every writable file kind takes it as a
// write of nothing that succeeds.
TEST_F(FileAccessUnixTest, EmptyBufferWritesNothingForEveryFileKind) {
	Vector<uint8_t> key;
	key.resize_zeroed(32);
	uint8_t block[4] = {};
	int fds[2];
	ASSERT_EQ(pipe(fds), 0);
	Ref<FileAccessUnixPipe> pipe_end;
	pipe_end.instantiate();
	ASSERT_EQ(pipe_end->open_existing(fds[0], fds[1], false), OK);
	Ref<FileAccessMemory> memory;
	memory.instantiate();
	ASSERT_EQ(memory->open_block(block, sizeof(block)), OK);

	const struct {
		const char *kind;
		Ref<FileAccess> file;
	} cases[] = {
		{ "plain", FileAccess::open(host("plain.bin"), FileAccess::WRITE) },
		{ "read-write", FileAccess::open(host("plain.bin"), FileAccess::READ_WRITE) },
		{ "compressed", FileAccess::open_compressed(host("packed.bin"), FileAccess::WRITE) },
		{ "encrypted", FileAccess::open_encrypted(host("enc.bin"), FileAccess::WRITE, key) },
		{ "memory", memory },
		{ "pipe", pipe_end },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.kind);
		ASSERT_TRUE(c.file.is_valid());
		EXPECT_TRUE(c.file->store_buffer(nullptr, 0));
		EXPECT_TRUE(c.file->store_buffer(Vector<uint8_t>()));
		EXPECT_EQ(c.file->get_position(), 0u);
	}
	EXPECT_EQ(pipe_end->get_length(), 0u);
	EXPECT_EQ(fs::file_size(tmp + "/plain.bin"), 0u);
}

// The binary saver writes an empty byte array as its length alone, and reads it back.
TEST_F(FileAccessUnixTest, BinaryResourceWithEmptyByteArraysSavesToDisk) {
	// Other tests may have made the class known without exposing it.
	ClassDB::register_class<Resource>();
	Ref<Resource> res;
	res.instantiate();
	Array list;
	list.push_back(PackedByteArray());
	res->set_meta("list", list);
	res->set_meta("bytes", PackedByteArray());
	Ref<ResourceFormatSaverBinary> saver;
	saver.instantiate();
	ASSERT_EQ(saver->save(res, host("res/empty.res")), OK);

	Ref<ResourceFormatLoaderBinary> loader;
	loader.instantiate();
	Error err = FAILED;
	Ref<Resource> back = loader->load(host("res/empty.res"), "", &err, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_EQ(err, OK);
	ASSERT_TRUE(back.is_valid());
	const Array back_list = back->get_meta("list");
	ASSERT_EQ(back_list.size(), 1);
	EXPECT_EQ(back_list[0].get_type(), Variant::PACKED_BYTE_ARRAY);
	EXPECT_EQ(PackedByteArray(back_list[0]).size(), 0);
	EXPECT_EQ(back->get_meta("bytes").get_type(), Variant::PACKED_BYTE_ARRAY);
}

TEST_F(FileAccessUnixTest, ResizeAndClosedHandle) {
	Ref<FileAccess> f = FileAccess::open(host("r.bin"), FileAccess::WRITE_READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_TRUE(f->store_string("abcdef"));
	EXPECT_EQ(f->resize(3), OK);
	EXPECT_EQ(f->get_length(), 3u);
	EXPECT_EQ(f->resize(5), OK);
	f->seek(0);
	const Vector<uint8_t> bytes = f->get_buffer(10);
	ASSERT_EQ(bytes.size(), 5);
	EXPECT_EQ(bytes[2], 'c');
	EXPECT_EQ(bytes[3], 0);
	EXPECT_EQ(bytes[4], 0);
	f->close();

	ErrorCapture capture;
	EXPECT_EQ(f->resize(1), FAILED);
	EXPECT_EQ(f->get_position(), 0u);
	EXPECT_EQ(f->get_length(), 0u);
	uint8_t byte;
	EXPECT_EQ(f->get_buffer(&byte, 1), UINT64_MAX);
	EXPECT_FALSE(f->store_8(1));
	EXPECT_FALSE(f->eof_reached());
	EXPECT_EQ(capture.count(), 5u);
	EXPECT_EQ(capture.last().message, "File must be opened before use.");
}

TEST_F(FileAccessUnixTest, SaveAndSwapReplacesOnlyAtClose) {
	write("save.dat", "old");
	// Through the engine-wide switch, which the host file kind installs at setup.
	FileAccess::set_use_save_and_swap(true);
	EXPECT_TRUE(FileAccessUnix::is_using_save_and_swap());
	Ref<FileAccess> f = FileAccess::open(host("save.dat"), FileAccess::WRITE);
	ASSERT_TRUE(f.is_valid());
	EXPECT_TRUE(f->store_string("new"));
	f->flush();
	EXPECT_EQ(read("save.dat"), "old");
	const std::string temp = S(f->get_path_absolute());
	EXPECT_EQ(temp.rfind(tmp + "/save.dat", 0), 0u);
	EXPECT_EQ(temp.substr(temp.size() - 4), ".tmp");
	f.unref();
	EXPECT_EQ(read("save.dat"), "new");
	EXPECT_FALSE(fs::exists(temp));

	// A target that did not exist yet is created by the swap.
	Ref<FileAccess> g = FileAccess::open(host("fresh.dat"), FileAccess::WRITE);
	ASSERT_TRUE(g.is_valid());
	EXPECT_FALSE(exists("fresh.dat"));
	g->store_8('!');
	g->close();
	EXPECT_EQ(read("fresh.dat"), "!");
}

TEST_F(FileAccessUnixTest, AttributesByPath) {
	write("res/attr.txt", "12345");
	EXPECT_EQ(FileAccess::get_size("res://attr.txt"), 5);
	EXPECT_GT(FileAccess::get_modified_time("res://attr.txt"), 1600000000u);
	EXPECT_EQ(FileAccess::set_unix_permissions("res://attr.txt", 0640), OK);
	EXPECT_EQ(FileAccess::get_unix_permissions("res://attr.txt"), 0640u);
	EXPECT_FALSE(FileAccess::get_read_only_attribute("res://attr.txt"));
	EXPECT_EQ(FileAccess::set_read_only_attribute("res://attr.txt", true), OK);
	EXPECT_TRUE(FileAccess::get_read_only_attribute("res://attr.txt"));
	EXPECT_EQ(FileAccess::set_read_only_attribute("res://attr.txt", false), OK);
	EXPECT_EQ(FileAccess::get_unix_permissions("res://attr.txt") & 0200u, 0200u);
	EXPECT_FALSE(FileAccess::get_hidden_attribute("res://attr.txt"));
	write("res/.hidden", "");
	EXPECT_TRUE(FileAccess::get_hidden_attribute("res://.hidden"));

	ErrorCapture capture;
	EXPECT_EQ(FileAccess::get_size("res://missing.txt"), -1);
	EXPECT_EQ(capture.last().message, "Failed to get size for: res://missing.txt");
	EXPECT_EQ(FileAccess::get_size("res://"), -1);
	EXPECT_EQ(FileAccess::get_modified_time("res://missing.txt"), 0u);
}

TEST_F(FileAccessUnixTest, PackedPathsShadowTheDisk) {
	write("res/a.txt", "disk");
	PackRegistry registry;
	uint8_t md5[16] = {};
	write("pack.bin", "xxxxpacked!");
	PackSource *src = memnew(PackedSourcePCK);
	registry.add_source(src);
	registry.record_file(host("pack.bin"), "res://a.txt", 4, 7, md5, src, false);
	registry.record_file(host("pack.bin"), "res://d/b.txt", 4, 3, md5, src, false);

	Ref<FileAccess> f = FileAccess::open("res://a.txt", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_length(), 7u);
	EXPECT_EQ(S(f->get_as_text()), "packed!");
	// Any mode with the write bit goes to the disk.
	Ref<FileAccess> rw = FileAccess::open("res://a.txt", FileAccess::READ_WRITE);
	ASSERT_TRUE(rw.is_valid());
	EXPECT_EQ(S(rw->get_as_text()), "disk");
	Ref<FileAccess> bypass = FileAccess::open("res://a.txt", FileAccess::READ | FileAccess::BYPASS_PACKS);
	ASSERT_TRUE(bypass.is_valid());
	EXPECT_EQ(S(bypass->get_as_text()), "disk");

	EXPECT_TRUE(FileAccess::exists("res://d/b.txt"));
	EXPECT_EQ(FileAccess::get_size("res://a.txt"), 7);
	EXPECT_EQ(FileAccess::get_size("res://d"), -1);
	EXPECT_EQ(FileAccess::get_modified_time("res://a.txt"), 0u);
	EXPECT_EQ(FileAccess::set_read_only_attribute("res://a.txt", true), ERR_UNAVAILABLE);
	EXPECT_FALSE(FileAccess::get_read_only_attribute("res://a.txt"));

	registry.set_disabled(true);
	Ref<FileAccess> disk = FileAccess::open("res://a.txt", FileAccess::READ);
	ASSERT_TRUE(disk.is_valid());
	EXPECT_EQ(S(disk->get_as_text()), "disk");
	EXPECT_FALSE(FileAccess::exists("res://d/b.txt"));
}

TEST_F(FileAccessUnixTest, TemporaryFiles) {
	Error err = FAILED;
	String path;
	{
		Ref<FileAccess> f = FileAccess::create_temp(FileAccess::WRITE_READ, "", "", false, &err);
		ASSERT_TRUE(f.is_valid());
		EXPECT_EQ(err, OK);
		path = f->get_path_absolute();
		EXPECT_TRUE(path.begins_with(os->get_temp_dir()));
		EXPECT_TRUE(f->store_string("tmp"));
		EXPECT_TRUE(FileAccess::exists(path));
	}
	EXPECT_FALSE(FileAccess::exists(path));

	{
		Ref<FileAccess> f = FileAccess::create_temp(FileAccess::WRITE, "zvtest", ".log", true, &err);
		ASSERT_TRUE(f.is_valid());
		path = f->get_path_absolute();
		EXPECT_TRUE(path.get_file().begins_with("zvtest-"));
		EXPECT_TRUE(path.ends_with(".log"));
	}
	EXPECT_TRUE(FileAccess::exists(path));
	EXPECT_EQ(DirAccess::remove_absolute(path), OK);

	struct Case {
		const char *prefix;
		const char *extension;
		const char *message;
	};
	const Case cases[] = {
		{ "a:b", "", "Error while creating temporary file: \"a:b\" is not a valid prefix." },
		{ " p", "", "Error while creating temporary file: \" p\" is not a valid prefix." },
		{ "", "x/y", "Error while creating temporary file: \"x/y\" is not a valid extension." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		err = OK;
		EXPECT_TRUE(FileAccess::create_temp(FileAccess::WRITE, c.prefix, c.extension, false, &err).is_null());
		EXPECT_EQ(err, ERR_FILE_BAD_PATH);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, c.message);
		EXPECT_EQ(capture.last().error, "Method/function failed. Returning: Ref<FileAccess>()");
	}
}

TEST_F(FileAccessUnixTest, ScriptOpenersKeepTheErrorPerThread) {
	EXPECT_TRUE(FileAccess::_open_for_script(host("missing"), FileAccess::READ).is_null());
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_NOT_FOUND);

	std::atomic<int> other{ -1 };
	std::thread t([&]() {
		Ref<FileAccess> f = FileAccess::_open_for_script(host("other.txt"), FileAccess::WRITE);
		other = (int)FileAccess::get_open_error();
	});
	t.join();
	EXPECT_EQ(other.load(), (int)OK);
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_NOT_FOUND);

	EXPECT_TRUE(FileAccess::_get_file_as_bytes_for_script(host("other.txt")).is_empty());
	EXPECT_EQ(FileAccess::get_open_error(), OK);
	ErrorCapture capture;
	EXPECT_EQ(S(FileAccess::_get_file_as_string_for_script(host("nope"))), "");
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_NOT_FOUND);
}

TEST_F(FileAccessUnixTest, EncryptedFilesThroughTheOpeners) {
	Vector<uint8_t> key;
	for (int i = 0; i < 32; i++) {
		key.push_back((uint8_t)i);
	}
	{
		Ref<FileAccess> f = FileAccess::open_encrypted(host("enc.bin"), FileAccess::WRITE, key);
		ASSERT_TRUE(f.is_valid());
		EXPECT_TRUE(f->store_string("hello"));
	}
	EXPECT_EQ(fs::file_size(tmp + "/enc.bin"), 60u);
	{
		Ref<FileAccess> f = FileAccess::open_encrypted(host("enc.bin"), FileAccess::READ, key);
		ASSERT_TRUE(f.is_valid());
		EXPECT_EQ(S(f->get_as_text()), "hello");
		EXPECT_EQ(S(f->get_path()), tmp + "/enc.bin");
	}
	key.ptrw()[0] = 99;
	{
		ErrorCapture capture;
		EXPECT_TRUE(FileAccess::open_encrypted(host("enc.bin"), FileAccess::READ, key).is_null());
		EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_CORRUPT);
	}
	{
		Ref<FileAccess> f = FileAccess::open_encrypted_with_pass(host("pw.bin"), FileAccess::WRITE, "pass");
		ASSERT_TRUE(f.is_valid());
		EXPECT_TRUE(f->store_line("line"));
	}
	Ref<FileAccess> f = FileAccess::open_encrypted_with_pass(host("pw.bin"), FileAccess::READ, "pass");
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(S(f->get_line()), "line");
	ErrorCapture capture;
	EXPECT_TRUE(FileAccess::open_encrypted_with_pass(host("pw.bin"), FileAccess::READ, "wrong").is_null());
	EXPECT_TRUE(FileAccess::open_encrypted_with_pass(host("none.bin"), FileAccess::READ, "pass").is_null());
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_NOT_FOUND);
}

TEST_F(FileAccessUnixTest, WholeFilesAndDigests) {
	write("t.txt", "a\r\nb");
	EXPECT_EQ(S(FileAccess::get_file_as_string(host("t.txt"))), "a\r\nb");
	EXPECT_EQ(S(FileAccess::get_md5(host("t.txt"))), S(String("a\r\nb").md5_text()));
	std::string big(100000, 'q');
	write("big.txt", big);
	EXPECT_EQ(S(FileAccess::get_sha256(host("big.txt"))), S(String::utf8(big.c_str()).sha256_text()));
	EXPECT_EQ(FileAccess::get_file_as_bytes(host("big.txt")).size(), 100000);
}

/* Pipes */

TEST_F(FileAccessUnixTest, NamedPipeConnectsTwoHandles) {
	const String name = String("pipe://zvtest/") + String::num_int64(getpid());
	Ref<FileAccess> server = FileAccess::open(name, FileAccess::READ);
	ASSERT_TRUE(server.is_valid());
	Ref<FileAccess> client = FileAccess::open(name, FileAccess::WRITE);
	ASSERT_TRUE(client.is_valid());
	const std::string fifo = S(FileAccessUnixPipe::fifo_path(name));
	EXPECT_EQ(fifo.find("zvtest_"), fifo.rfind('/') + 1 + std::string("zalvo_pipe_").size());

	EXPECT_EQ(server->get_length(), 0u);
	EXPECT_TRUE(client->store_string("ping"));
	EXPECT_EQ(server->get_length(), 4u);
	uint8_t buf[8];
	EXPECT_EQ(server->get_buffer(buf, 4), 4u);
	EXPECT_EQ(std::string((char *)buf, 4), "ping");
	EXPECT_EQ(server->get_error(), OK);
	// Nothing waiting: a short read and an error, never a block or an end of file.
	EXPECT_EQ(server->get_buffer(buf, 1), 0u);
	EXPECT_EQ(server->get_error(), ERR_FILE_CANT_READ);
	EXPECT_FALSE(server->eof_reached());
	EXPECT_EQ(server->resize(1), ERR_UNAVAILABLE);
	EXPECT_EQ(server->get_position(), 0u);
	EXPECT_FALSE(server->file_exists(name));
	EXPECT_EQ(S(server->get_path()), S(name));

	client->close();
	server->close();
	EXPECT_FALSE(fs::exists(fifo));

	ErrorCapture capture;
	EXPECT_EQ(server->get_length(), UINT64_MAX);
	EXPECT_EQ(capture.last().message, "Pipe must be opened before use.");
	EXPECT_FALSE(server->store_8(1));
}

TEST_F(FileAccessUnixTest, PipeRefusesNonFifoAndWrapsDescriptors) {
	const String name = String("pipe://zvplain") + String::num_int64(getpid());
	const std::string fifo = S(FileAccessUnixPipe::fifo_path(name));
	std::ofstream(fifo) << "regular";
	Error err = OK;
	EXPECT_TRUE(FileAccess::open(name, FileAccess::READ, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CANT_OPEN);
	fs::remove(fifo);

	int fds[2];
	ASSERT_EQ(pipe(fds), 0);
	Ref<FileAccessUnixPipe> p;
	p.instantiate();
	ASSERT_EQ(p->open_existing(fds[0], fds[1], false), OK);
	EXPECT_TRUE(p->store_32(7));
	EXPECT_EQ(p->get_32(), 7u);
	EXPECT_EQ(p->get_8(), 0);
	EXPECT_EQ(p->get_error(), ERR_FILE_CANT_READ);
}

} // namespace
