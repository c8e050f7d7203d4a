#include "core/crypto/crypto_core.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/file_access_pack.h"
#include "core/io/pck_packer.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"
#include "platform/linux/os_linux.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A scratch tree per test: <tmp>/res is "res://", <tmp>/user is "user://", <tmp>/out lies outside both.
class DirAccessUnixTest : public ::testing::Test {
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
		delete os;
		os = nullptr;
	}

	void SetUp() override {
		char templ[] = "/tmp/zv_diraccess_XXXXXX";
		ASSERT_NE(mkdtemp(templ), nullptr);
		tmp = templ;
		fs::create_directories(tmp + "/res");
		fs::create_directories(tmp + "/user");
		fs::create_directories(tmp + "/out");

		for (int i = 0; i < FileAccess::ACCESS_MAX; i++) {
			saved_fa[i] = FileAccess::factory_for((FileAccess::AccessType)i);
		}
		for (int i = 0; i < DirAccess::ACCESS_MAX; i++) {
			saved_da[i] = DirAccess::factory_for((DirAccess::AccessType)i);
		}
		had_resource_path = FileAccess::has_resource_path();
		saved_resource_path = FileAccess::get_resource_path();
		saved_user_dir = FileAccess::get_user_data_dir();

		FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_RESOURCES);
		FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_USERDATA);
		FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_FILESYSTEM);
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_RESOURCES);
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_USERDATA);
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_FILESYSTEM);
		FileAccess::set_resource_path(String::utf8((tmp + "/res").c_str()));
		FileAccess::set_user_data_dir(String::utf8((tmp + "/user").c_str()));
	}

	void TearDown() override {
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

OS_Linux *DirAccessUnixTest::os = nullptr;

std::vector<std::string> names(const Vector<String> &p_v) {
	std::vector<std::string> r;
	for (int i = 0; i < p_v.size(); i++) {
		r.push_back(p_v[i].utf8().get_data());
	}
	return r;
}

TEST_F(DirAccessUnixTest, ListsWithFiltersAndSorting) {
	write("res/b.txt", "b");
	write("res/B.txt", "B");
	write("res/.hidden", "h");
	fs::create_directories(tmp + "/res/sub");
	fs::create_directories(tmp + "/res/.hdir");

	Ref<DirAccess> da = DirAccess::open("res://");
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ(names(da->get_files()), std::vector<std::string>({ "B.txt", "b.txt" }));
	EXPECT_EQ(names(da->get_directories()), std::vector<std::string>({ "sub" }));
	da->set_include_hidden(true);
	EXPECT_EQ(names(da->get_files()), std::vector<std::string>({ ".hidden", "B.txt", "b.txt" }));
	da->set_include_navigational(true);
	EXPECT_EQ(names(da->get_directories()), std::vector<std::string>({ ".", "..", ".hdir", "sub" }));

	EXPECT_EQ(names(DirAccess::get_files_at("res://sub")), std::vector<std::string>());
	ErrorCapture ec;
	EXPECT_TRUE(DirAccess::get_files_at("res://none").is_empty());
	ASSERT_FALSE(ec.errors.empty());
	EXPECT_EQ(ec.errors.back().message, "Couldn't open directory at path \"res://none\".");
}

TEST_F(DirAccessUnixTest, ResourceAccessorStaysInsideItsRoot) {
	fs::create_directories(tmp + "/res/a/b");
	fs::create_symlink(tmp + "/out", tmp + "/res/a/outlink");

	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_RESOURCES);
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ(da->get_current_dir(), "res://");

	struct Case {
		String path;
		Error err;
		const char *after;
	};
	const Case cases[] = {
		{ "a", OK, "res://a" },
		{ "b", OK, "res://a/b" },
		{ "..", OK, "res://a" },
		{ "res://a/b", OK, "res://a/b" },
		{ "res://", OK, "res://" },
		{ "..", ERR_INVALID_PARAMETER, "res://" },
		{ "res://../out", ERR_INVALID_PARAMETER, "res://" },
		{ "res://a/../../out", ERR_INVALID_PARAMETER, "res://" },
		{ host("out"), ERR_INVALID_PARAMETER, "res://" },
		{ "res://a/outlink", ERR_INVALID_PARAMETER, "res://" },
		{ "missing", ERR_INVALID_PARAMETER, "res://" },
		{ "", ERR_INVALID_PARAMETER, "res://" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(da->change_dir(c.path), c.err) << c.path.utf8().get_data();
		EXPECT_EQ(da->get_current_dir(), c.after) << c.path.utf8().get_data();
	}

	// Operations through the mapping cannot reach outside either.
	EXPECT_NE(da->make_dir("res://../escaped"), OK);
	EXPECT_FALSE(exists("escaped"));
	write("out/victim.txt", "keep");
	EXPECT_NE(da->remove("res://../out/victim.txt"), OK);
	EXPECT_EQ(read("out/victim.txt"), "keep");
	EXPECT_FALSE(da->file_exists("res://../out/victim.txt"));
	EXPECT_FALSE(da->dir_exists("res://../out"));
}

TEST_F(DirAccessUnixTest, FileSystemAccessorStartsInTheWorkingDirectory) {
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	ASSERT_TRUE(da.is_valid());
	char buf[4096];
	ASSERT_NE(getcwd(buf, sizeof(buf)), nullptr);
	EXPECT_EQ(da->get_current_dir(), String::utf8(buf));
	EXPECT_EQ(da->change_dir(host("out")), OK);
	EXPECT_EQ(da->get_current_dir(), host("out"));
	EXPECT_EQ(da->get_current_drive(), 0);
	EXPECT_EQ(da->drive_count(), 0);
	EXPECT_GT(da->get_space_left(), 0u);
	EXPECT_TRUE(da->is_equivalent(host("out"), host("res/../out")));
	EXPECT_FALSE(da->is_equivalent(host("out"), host("res")));
}

TEST_F(DirAccessUnixTest, MakeDirRecursive) {
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_USERDATA);
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ(da->make_dir_recursive("user://a/b/c"), OK);
	EXPECT_TRUE(fs::is_directory(tmp + "/user/a/b/c"));
	EXPECT_EQ(da->make_dir_recursive("user://a/b/c"), OK);
	EXPECT_EQ(da->make_dir("user://a"), ERR_ALREADY_EXISTS);
	EXPECT_EQ(da->change_dir("a"), OK);
	EXPECT_EQ(da->make_dir_recursive("rel/x"), OK);
	EXPECT_TRUE(fs::is_directory(tmp + "/user/a/rel/x"));
	EXPECT_EQ(DirAccess::make_dir_recursive_absolute(host("out/p/q")), OK);
	EXPECT_TRUE(fs::is_directory(tmp + "/out/p/q"));
	EXPECT_TRUE(DirAccess::dir_exists_absolute("user://a/rel"));
	EXPECT_EQ(DirAccess::make_dir_absolute("user://solo"), OK);
	EXPECT_TRUE(fs::is_directory(tmp + "/user/solo"));

	write("user/blocker", "x");
	ErrorCapture ec;
	EXPECT_NE(da->make_dir_recursive("user://blocker/inner"), OK);
	ASSERT_FALSE(ec.errors.empty());
	EXPECT_EQ(ec.errors.back().message, "Could not create directory: 'user://blocker/inner'.");
}

TEST_F(DirAccessUnixTest, CopyFiles) {
	std::string big(200000, '\0');
	for (size_t i = 0; i < big.size(); i++) {
		big[i] = (char)(i * 7 + i / 251);
	}
	write("res/big.bin", big);
	write("res/empty", "");
	Ref<DirAccess> da = DirAccess::open("res://");
	ASSERT_TRUE(da.is_valid());

	EXPECT_EQ(da->copy("res://big.bin", "user://big.bin"), OK);
	EXPECT_EQ(read("user/big.bin"), big);
	EXPECT_EQ(da->copy("res://empty", "user://empty"), OK);
	EXPECT_TRUE(exists("user/empty"));
	EXPECT_EQ(read("user/empty"), "");

	EXPECT_EQ(da->copy("res://empty", "user://mode", 0640), OK);
	struct stat st;
	ASSERT_EQ(stat((tmp + "/user/mode").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0640u);

	ErrorCapture ec;
	EXPECT_NE(da->copy("res://missing", "user://x"), OK);
	ASSERT_FALSE(ec.errors.empty());
	EXPECT_EQ(ec.errors.back().error, "Condition \"err != OK\" is true. Returning: err");
	EXPECT_EQ(ec.errors.back().message, "Failed to open 'res://missing'.");
	EXPECT_FALSE(exists("user/x"));

	EXPECT_EQ(DirAccess::copy_absolute("res://big.bin", host("out/abs.bin")), OK);
	EXPECT_EQ(read("out/abs.bin"), big);
	EXPECT_EQ(DirAccess::rename_absolute(host("out/abs.bin"), "user://renamed.bin"), OK);
	EXPECT_FALSE(exists("out/abs.bin"));
	EXPECT_EQ(read("user/renamed.bin"), big);
	EXPECT_EQ(DirAccess::remove_absolute("user://renamed.bin"), OK);
	EXPECT_FALSE(exists("user/renamed.bin"));
}

TEST_F(DirAccessUnixTest, CopyDirWithAndWithoutLinks) {
	write("res/tree/f.txt", "f");
	write("res/tree/sub/g.txt", "g");
	write("res/tree/sub/deeper/h.txt", "h");
	fs::create_symlink("f.txt", tmp + "/res/tree/flink");
	fs::create_symlink("sub", tmp + "/res/tree/dlink");

	Ref<DirAccess> da = DirAccess::open("res://");
	ASSERT_TRUE(da.is_valid());

	EXPECT_EQ(da->copy_dir("tree", "user://copy/links", -1, true), OK);
	EXPECT_EQ(da->get_current_dir(), "res://");
	EXPECT_EQ(read("user/copy/links/sub/deeper/h.txt"), "h");
	EXPECT_TRUE(fs::is_symlink(tmp + "/user/copy/links/flink"));
	EXPECT_TRUE(fs::is_symlink(tmp + "/user/copy/links/dlink"));

	write("user/copy/plain/f.txt", "old");
	EXPECT_EQ(da->copy_dir("res://tree", "user://copy/plain"), OK);
	EXPECT_EQ(read("user/copy/plain/f.txt"), "f"); // Overwritten.
	EXPECT_FALSE(fs::is_symlink(tmp + "/user/copy/plain/flink"));
	EXPECT_EQ(read("user/copy/plain/flink"), "f");
	EXPECT_TRUE(fs::is_directory(tmp + "/user/copy/plain/dlink"));
	EXPECT_EQ(read("user/copy/plain/dlink/g.txt"), "g");

	ErrorCapture ec;
	EXPECT_EQ(da->copy_dir("nothing", "user://x"), ERR_FILE_NOT_FOUND);
	ASSERT_FALSE(ec.errors.empty());
	EXPECT_EQ(ec.errors.back().message, "Source directory doesn't exist.");
}

TEST_F(DirAccessUnixTest, EraseContentsLeavesLinkTargetsAlone) {
	write("out/keep/k.txt", "k");
	write("user/work/a.txt", "a");
	write("user/work/sub/b.txt", "b");
	write("user/work/.hidden", "h");
	fs::create_symlink(tmp + "/out/keep", tmp + "/user/work/link");

	Ref<DirAccess> da = DirAccess::open("user://work");
	ASSERT_TRUE(da.is_valid());
	EXPECT_TRUE(da->is_link("link"));
	EXPECT_EQ(da->read_link("link"), host("out/keep"));
	EXPECT_EQ(da->erase_all_contents(), OK);
	EXPECT_TRUE(fs::is_empty(tmp + "/user/work"));
	EXPECT_EQ(read("out/keep/k.txt"), "k");
	EXPECT_EQ(da->get_current_dir(), "user://work");
}

TEST_F(DirAccessUnixTest, RenameRemoveAndLinks) {
	write("user/a.txt", "a");
	Ref<DirAccess> da = DirAccess::open("user://");
	ASSERT_TRUE(da.is_valid());
	EXPECT_TRUE(da->file_exists("a.txt"));
	EXPECT_FALSE(da->dir_exists("a.txt"));
	EXPECT_EQ(da->rename("a.txt", "user://b.txt"), OK);
	EXPECT_FALSE(da->file_exists("a.txt"));
	EXPECT_EQ(da->create_link("b.txt", "user://l.txt"), OK);
	EXPECT_TRUE(da->is_link("l.txt"));
	EXPECT_EQ(da->read_link("l.txt"), "b.txt");
	EXPECT_EQ(da->remove("l.txt"), OK);
	EXPECT_TRUE(da->file_exists("b.txt"));
	EXPECT_EQ(da->make_dir("d"), OK);
	EXPECT_EQ(da->remove("d"), OK);
	EXPECT_EQ(da->remove("d"), FAILED);
	EXPECT_EQ(da->rename("nope", "nope2"), FAILED);
}

TEST_F(DirAccessUnixTest, RenameReplacesFilesButNeverDirectories) {
	write("user/from.txt", "new");
	write("user/to.txt", "old");
	write("user/full/inside.txt", "x");
	fs::create_directories(tmp + "/user/empty");
	fs::create_directories(tmp + "/user/dir");
	Ref<DirAccess> da = DirAccess::open("user://");
	ASSERT_TRUE(da.is_valid());

	EXPECT_EQ(da->rename("from.txt", "to.txt"), OK);
	EXPECT_EQ(read("user/to.txt"), "new");
	// A directory in the way stays, even an empty one the host would replace.
	EXPECT_EQ(da->rename("to.txt", "empty"), FAILED);
	EXPECT_EQ(da->rename("dir", "empty"), FAILED);
	EXPECT_TRUE(exists("user/dir"));
	EXPECT_EQ(da->rename("dir", "moved"), OK);
	EXPECT_EQ(da->rename("moved", "moved"), OK); // Onto itself: nothing to do.
	EXPECT_EQ(da->make_dir("empty"), ERR_ALREADY_EXISTS);
	EXPECT_EQ(da->make_dir("no/parent"), ERR_CANT_CREATE);
	EXPECT_EQ(da->remove("full"), FAILED); // Not empty.

	// Ordinary Linux directories tell letter cases apart; a missing one answers no.
	EXPECT_TRUE(da->is_case_sensitive(host("user")));
	EXPECT_FALSE(da->is_case_sensitive(host("user/missing")));
	EXPECT_FALSE(da->get_filesystem_type().is_empty());
}

TEST_F(DirAccessUnixTest, TemporaryDirectories) {
	String path;
	{
		Error err = FAILED;
		Ref<DirAccess> da = DirAccess::create_temp("", false, &err);
		ASSERT_TRUE(da.is_valid());
		EXPECT_EQ(err, OK);
		path = da->get_current_dir();
		EXPECT_TRUE(fs::is_directory(path.utf8().get_data()));
		std::ofstream((std::string(path.utf8().get_data()) + "/inside.txt")) << "x";
		fs::create_directories(std::string(path.utf8().get_data()) + "/nested/more");
	}
	EXPECT_FALSE(fs::exists(path.utf8().get_data()));

	{
		Ref<DirAccess> da = DirAccess::_create_temp("zvtest", true);
		ASSERT_TRUE(da.is_valid());
		EXPECT_EQ(DirAccess::get_open_error(), OK);
		path = da->get_current_dir();
		EXPECT_TRUE(path.get_file().begins_with("zvtest-"));
	}
	EXPECT_TRUE(fs::is_directory(path.utf8().get_data()));
	fs::remove_all(path.utf8().get_data());
}

// Packs on disk: the project directory as a source, and files read through the registry.
TEST_F(DirAccessUnixTest, ProjectDirectoryAsAPackSource) {
	write("res/a.txt", "A");
	write("res/sub/b.txt", "B");
	write("res/.hidden/c.txt", "C");
	PackRegistry registry;
	registry.add_source(memnew(PackedSourceDirectory));
	ASSERT_EQ(registry.mount_pack("res://", false, 0), OK);
	EXPECT_TRUE(registry.knows_path("res://a.txt"));
	EXPECT_TRUE(registry.knows_path("res://sub/b.txt"));
	EXPECT_TRUE(registry.knows_path("res://.hidden/c.txt"));
	EXPECT_EQ(registry.packed_size("res://a.txt"), -1);
	Ref<FileAccess> f = registry.open_packed("res://sub/b.txt");
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_as_text(), "B");

	// The pack lister calls nothing hidden.
	Ref<DirAccessPack> dp = memnew(DirAccessPack);
	EXPECT_EQ(names(dp->get_directories()), std::vector<std::string>({ ".hidden", "sub" }));
	EXPECT_EQ(names(dp->get_files()), std::vector<std::string>({ "a.txt" }));
}

uint32_t le32(const std::string &p_b, size_t p_at) {
	uint32_t v = 0;
	for (int i = 0; i < 4; i++) {
		v |= (uint32_t)(uint8_t)p_b[p_at + i] << (i * 8);
	}
	return v;
}
uint64_t le64(const std::string &p_b, size_t p_at) {
	uint64_t v = 0;
	for (int i = 0; i < 8; i++) {
		v |= (uint64_t)(uint8_t)p_b[p_at + i] << (i * 8);
	}
	return v;
}

TEST_F(DirAccessUnixTest, PackerLayout) {
	struct Case {
		int alignment;
		uint64_t file_base;
	};
	const Case cases[] = { { 32, 128 }, { 1, 104 }, { 4096, 4096 } };
	for (const Case &c : cases) {
		Ref<PCKPacker> p = memnew(PCKPacker);
		ASSERT_EQ(p->pck_start(host("out/empty.pck"), c.alignment), OK);
		ASSERT_EQ(p->flush(), OK);
		const std::string b = read("out/empty.pck");
		ASSERT_GE(b.size(), c.file_base + 4);
		EXPECT_EQ(b.substr(0, 4), "ZVPC");
		EXPECT_EQ(le32(b, 4), 3u);
		EXPECT_EQ(le32(b, 8), 4u);
		EXPECT_EQ(le32(b, 12), 5u);
		EXPECT_EQ(le32(b, 16), 1u);
		EXPECT_EQ(le32(b, 20), 2u);
		EXPECT_EQ(le64(b, 24), c.file_base) << c.alignment;
		EXPECT_EQ(le64(b, 32), c.file_base) << c.alignment; // No data: the directory starts there.
		EXPECT_EQ(le32(b, c.file_base), 0u);
		EXPECT_EQ(b.size(), c.file_base + 4);
	}

	write("out/five.txt", "12345");
	Ref<PCKPacker> p = memnew(PCKPacker);
	ASSERT_EQ(p->pck_start(host("out/one.pck"), 32), OK);
	ASSERT_EQ(p->add_file("res://x/../abcde", host("out/five.txt")), OK);
	ASSERT_EQ(p->add_file_removal("res://gone.txt"), OK);
	EXPECT_EQ(p->add_file("res://nope", host("out/missing.txt")), ERR_FILE_CANT_OPEN);
	ASSERT_EQ(p->flush(), OK);
	ErrorCapture ec;
	EXPECT_EQ(p->flush(), ERR_INVALID_PARAMETER);

	const std::string b = read("out/one.pck");
	EXPECT_EQ(b.substr(128, 5), "12345");
	const uint64_t dir = le64(b, 32);
	EXPECT_EQ(dir, 160u);
	EXPECT_EQ(le32(b, dir), 2u);
	size_t at = dir + 4;
	EXPECT_EQ(le32(b, at), 8u); // 5 bytes padded to 8
	EXPECT_EQ(b.substr(at + 4, 8), std::string("abcde\0\0\0", 8));
	at += 12;
	EXPECT_EQ(le64(b, at), 0u);
	EXPECT_EQ(le64(b, at + 8), 5u);
	EXPECT_EQ(le32(b, at + 32), 0u);
	at += 36;
	EXPECT_EQ(le32(b, at), 8u);
	EXPECT_EQ(b.substr(at + 4, 8), "gone.txt");
	at += 12;
	EXPECT_EQ(le64(b, at + 8), 0u);
	EXPECT_EQ(b.substr(at + 16, 16), std::string(16, '\0'));
	EXPECT_EQ(le32(b, at + 32), 2u);
}

TEST_F(DirAccessUnixTest, PackerRoundTripThroughTheRegistry) {
	write("out/src/a.txt", "alpha");
	write("out/src/big.bin", std::string(70000, 'z'));
	write("out/src/secret.txt", "top secret");
	write("res/shadowed.txt", "disk");

	for (bool enc_dir : { false, true }) {
		Ref<PCKPacker> p = memnew(PCKPacker);
		ASSERT_EQ(p->pck_start(host("out/game.pck"), 16, PCKPacker::default_key(), enc_dir), OK);
		ASSERT_EQ(p->add_file("a.txt", host("out/src/a.txt")), OK);
		ASSERT_EQ(p->add_file("res://data/big.bin", host("out/src/big.bin")), OK);
		ASSERT_EQ(p->add_file("res://data/secret.txt", host("out/src/secret.txt"), true), OK);
		ASSERT_EQ(p->add_file_removal("res://shadowed.txt"), OK);
		p.unref(); // Destruction completes the pack.

		PackRegistry registry;
		ASSERT_EQ(registry.mount_pack(host("out/game.pck"), false, 0), OK) << enc_dir;
		Ref<FileAccess> f = registry.open_packed("res://a.txt");
		ASSERT_TRUE(f.is_valid());
		EXPECT_EQ(f->get_as_text(), "alpha");
		f = registry.open_packed("res://data/big.bin");
		ASSERT_TRUE(f.is_valid());
		EXPECT_EQ(f->get_length(), 70000u);
		f = registry.open_packed("res://data/secret.txt");
		ASSERT_TRUE(f.is_valid());
		EXPECT_EQ(f->get_length(), 10u);
		EXPECT_EQ(f->get_as_text(), "top secret");
		EXPECT_EQ(registry.packed_size("res://data/secret.txt"), 10);
		EXPECT_FALSE(registry.knows_path("res://shadowed.txt"));

		uint8_t md5[16];
		ASSERT_TRUE(registry.packed_md5("a.txt", md5));
		uint8_t expected[16];
		CryptoCore::md5((const uint8_t *)"alpha", 5, expected);
		EXPECT_EQ(memcmp(md5, expected, 16), 0);
	}
	// The encrypted copy takes more room than its plain size.
	EXPECT_EQ(read("out/game.pck").find("top secret"), std::string::npos);
}

TEST_F(DirAccessUnixTest, PackAppendedToAnExecutable) {
	write("out/src/a.txt", "appended");
	Ref<PCKPacker> p = memnew(PCKPacker);
	ASSERT_EQ(p->pck_start(host("out/p.pck"), 8), OK);
	ASSERT_EQ(p->add_file("a.txt", host("out/src/a.txt")), OK);
	ASSERT_EQ(p->flush(), OK);
	const std::string pack = read("out/p.pck");
	std::string exe = std::string("\x7f" "ELF", 4) + std::string(1000, 'x') + pack;
	const uint64_t d = pack.size();
	for (int i = 0; i < 8; i++) {
		exe.push_back((char)((d >> (i * 8)) & 0xff));
	}
	exe += "ZVPC";
	write("out/game.bin", exe);

	PackRegistry registry;
	ASSERT_EQ(registry.mount_pack(host("out/game.bin"), false, 0), OK);
	Ref<FileAccess> f = registry.open_packed("res://a.txt");
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_as_text(), "appended");
}

TEST_F(DirAccessUnixTest, BundleEntriesReadTheFileAtTheirPath) {
	write("res/b.txt", "on disk");
	PackEntry e;
	e.pack = host("out/none.pck");
	e.offset = 1;
	e.size = 7;
	e.bundle = true;
	Ref<FileAccess> f = memnew(FileAccessPack("res://b.txt", e));
	ASSERT_TRUE(f->is_open());
	EXPECT_EQ(f->get_as_text(), "on disk");
}

TEST_F(DirAccessUnixTest, MountedPacksShadowTheDiskForReads) {
	write("res/a.txt", "disk");
	write("out/src/a.txt", "packed");
	Ref<PCKPacker> p = memnew(PCKPacker);
	ASSERT_EQ(p->pck_start(host("out/base.pck")), OK);
	ASSERT_EQ(p->add_file("a.txt", host("out/src/a.txt")), OK);
	ASSERT_EQ(p->flush(), OK);
	ASSERT_EQ(p->pck_start(host("out/patch.pck")), OK);
	ASSERT_EQ(p->add_file_removal("a.txt"), OK);
	ASSERT_EQ(p->flush(), OK);
	// A pack stored inside another pack mounts through the first one.
	ASSERT_EQ(p->pck_start(host("out/outer.pck")), OK);
	ASSERT_EQ(p->add_file("inner.pck", host("out/patch.pck")), OK);
	ASSERT_EQ(p->flush(), OK);

	PackRegistry registry;
	ASSERT_EQ(registry.mount_pack(host("out/base.pck"), false, 0), OK);
	EXPECT_EQ(FileAccess::get_file_as_string("res://a.txt"), "packed");
	Ref<FileAccess> w = FileAccess::open("res://a.txt", FileAccess::READ_WRITE);
	ASSERT_TRUE(w.is_valid());
	EXPECT_EQ(w->get_as_text(), "disk"); // Any mode with WRITE goes to the disk.
	w.unref();

	ASSERT_EQ(registry.mount_pack(host("out/outer.pck"), false, 0), OK);
	ASSERT_EQ(registry.mount_pack("res://inner.pck", false, 0), OK);
	EXPECT_FALSE(registry.knows_path("res://a.txt"));
	EXPECT_EQ(FileAccess::get_file_as_string("res://a.txt"), "disk");
}

} // namespace
