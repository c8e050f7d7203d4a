#include "core/io/dir_access.h"
#include "core/object/class_db.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A scripted accessor: a fixed listing and a record of the directories asked for.
class ScriptedDirAccess : public DirAccess {
	ZVCLASS(ScriptedDirAccess, DirAccess);

public:
	struct Entry {
		const char *name;
		bool dir;
		bool hidden;
	};
	std::vector<Entry> listing;
	size_t next = 0;
	int last = -1;
	String cwd = "/base";
	std::vector<std::string> made;
	String fail_on; // make_dir of this path fails with ERR_CANT_CREATE
	std::vector<String> drives;

	Error list_dir_begin() override {
		next = 0;
		return OK;
	}
	String next_entry() override {
		if (next >= listing.size()) {
			return String();
		}
		last = (int)next;
		return listing[next++].name;
	}
	bool current_is_dir() const override { return last >= 0 && listing[last].dir; }
	bool current_entry_hidden() const override { return last >= 0 && listing[last].hidden; }
	void list_dir_end() override {}
	int drive_count() override { return drives.size(); }
	String drive_name(int p_drive) override { return drives[p_drive]; }
	Error change_dir(String p_dir) override {
		if (p_dir == "res://" || p_dir == "user://") {
			cwd = p_dir;
			return OK;
		}
		return p_dir == "/missing" ? ERR_INVALID_PARAMETER : OK;
	}
	String get_current_dir(bool /*p_include_drive*/) const override { return cwd; }
	Error make_dir(String p_dir) override {
		if (p_dir == fail_on) {
			return ERR_CANT_CREATE;
		}
		made.push_back(p_dir.utf8().get_data());
		return made.size() == 1 ? ERR_ALREADY_EXISTS : OK;
	}
	bool file_exists(String /*p_file*/) override { return false; }
	bool dir_exists(String /*p_dir*/) override { return false; }
	uint64_t get_space_left() override { return 0; }
	Error rename(String /*p_from*/, String /*p_to*/) override { return OK; }
	Error remove(String /*p_name*/) override { return OK; }
	bool is_link(String /*p_file*/) override { return false; }
	String read_link(String p_file) override { return p_file; }
	Error create_link(String /*p_source*/, String /*p_target*/) override { return OK; }
	String get_filesystem_type() const override { return "SCRIPTED"; }
};

class DirAccessBaseTest : public ::testing::Test {
protected:
	DirAccess::CreateFunc saved[DirAccess::ACCESS_MAX] = {};
	void SetUp() override {
		for (int i = 0; i < DirAccess::ACCESS_MAX; i++) {
			saved[i] = DirAccess::factory_for((DirAccess::AccessType)i);
		}
	}
	void TearDown() override {
		for (int i = 0; i < DirAccess::ACCESS_MAX; i++) {
			DirAccess::set_factory((DirAccess::AccessType)i, saved[i]);
		}
	}
};

TEST_F(DirAccessBaseTest, GetNextFiltersNavigationalAndHidden) {
	Ref<ScriptedDirAccess> da = memnew(ScriptedDirAccess);
	da->listing = { { ".", true, false }, { "..", true, false }, { ".git", true, true }, { "b", false, false }, { "A", true, false }, { ".hid", false, true }, { "a", false, false } };

	struct Case {
		bool nav, hidden;
		std::vector<std::string> expected;
	};
	const Case cases[] = {
		{ false, false, { "b", "A", "a" } },
		{ true, false, { ".", "..", "b", "A", "a" } },
		{ false, true, { ".git", "b", "A", ".hid", "a" } },
		{ true, true, { ".", "..", ".git", "b", "A", ".hid", "a" } },
	};
	for (const Case &c : cases) {
		da->set_include_navigational(c.nav);
		da->set_include_hidden(c.hidden);
		EXPECT_EQ(da->get_include_navigational(), c.nav);
		EXPECT_EQ(da->get_include_hidden(), c.hidden);
		da->list_dir_begin();
		std::vector<std::string> got;
		for (String n = da->get_next(); !n.is_empty(); n = da->get_next()) {
			got.push_back(n.utf8().get_data());
		}
		EXPECT_EQ(got, c.expected) << c.nav << c.hidden;
	}

	da->set_include_navigational(false);
	da->set_include_hidden(false);
	const Vector<String> files = da->get_files();
	ASSERT_EQ(files.size(), 2);
	EXPECT_EQ(files[0], "a");
	EXPECT_EQ(files[1], "b");
	da->set_include_navigational(true);
	da->set_include_hidden(true);
	const Vector<String> dirs = da->get_directories();
	ASSERT_EQ(dirs.size(), 4);
	EXPECT_EQ(dirs[0], ".");
	EXPECT_EQ(dirs[1], "..");
	EXPECT_EQ(dirs[2], ".git");
	EXPECT_EQ(dirs[3], "A"); // Upper case before lower case.
}

TEST_F(DirAccessBaseTest, MakeDirRecursiveWalksFromItsBase) {
	struct Case {
		const char *path;
		Error err;
		std::vector<std::string> made;
	};
	const Case cases[] = {
		{ "", OK, {} },
		{ "res://a/b/c", OK, { "res://a", "res://a/b", "res://a/b/c" } },
		{ "user://x//y/./z/..", OK, { "user://x", "user://x/y" } },
		{ "/abs/dir", OK, { "/abs", "/abs/dir" } },
		{ "rel/d", OK, { "/base", "/base/rel", "/base/rel/d" } },
		{ "C:\\games\\x", OK, { "C:/games", "C:/games/x" } },
		{ "//server/share/dir", OK, { "//server/share/dir" } },
	};
	for (const Case &c : cases) {
		Ref<ScriptedDirAccess> da = memnew(ScriptedDirAccess);
		EXPECT_EQ(da->make_dir_recursive(c.path), c.err) << c.path;
		EXPECT_EQ(da->made, c.made) << c.path;
	}
}

TEST_F(DirAccessBaseTest, MakeDirRecursiveFailures) {
	struct Case {
		const char *path;
		const char *cwd;
		const char *error;
	};
	const Case cases[] = {
		{ "//server", "/", "Condition \"pos < 0\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ "//server/share", "/", "Condition \"pos < 0\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ "rel", "nowhere", "Method/function failed. Returning: ERR_INVALID_PARAMETER" },
	};
	for (const Case &c : cases) {
		Ref<ScriptedDirAccess> da = memnew(ScriptedDirAccess);
		da->cwd = c.cwd;
		ErrorCapture ec;
		EXPECT_EQ(da->make_dir_recursive(c.path), ERR_INVALID_PARAMETER) << c.path;
		ASSERT_EQ(ec.errors.size(), 1u) << c.path;
		EXPECT_EQ(ec.errors[0].error, c.error);
		EXPECT_TRUE(da->made.empty());
	}

	Ref<ScriptedDirAccess> da = memnew(ScriptedDirAccess);
	da->fail_on = "/a/b";
	ErrorCapture ec;
	EXPECT_EQ(da->make_dir_recursive("/a/b/c"), ERR_CANT_CREATE);
	ASSERT_EQ(ec.errors.size(), 1u);
	EXPECT_EQ(ec.errors[0].error, "Method/function failed. Returning: err");
	EXPECT_EQ(ec.errors[0].message, "Could not create directory: '/a/b'.");
	EXPECT_EQ(ec.errors[0].function, "make_dir_recursive");
	EXPECT_EQ(da->made, std::vector<std::string>({ "/a" }));
}

TEST_F(DirAccessBaseTest, CurrentDriveAndBaseAnswers) {
	Ref<ScriptedDirAccess> da = memnew(ScriptedDirAccess);
	EXPECT_EQ(da->get_current_drive(), 0);
	da->drives = { "A:", "c:", "D:" };
	da->cwd = "C:/Games";
	EXPECT_EQ(da->get_current_drive(), 1);
	da->cwd = "res://x";
	EXPECT_EQ(da->get_current_drive(), 0);
	EXPECT_FALSE(da->show_drives_as_places());
	EXPECT_TRUE(da->is_equivalent("a/b", "a/b"));
	EXPECT_FALSE(da->is_equivalent("a/b", "a//b"));
	EXPECT_TRUE(da->is_case_sensitive("x"));
	EXPECT_FALSE(da->is_bundle("x"));
	EXPECT_TRUE(da->path_readable("x"));
	EXPECT_TRUE(da->path_writable("x"));
	EXPECT_EQ(da->get_root_prefix(), "");
}

TEST_F(DirAccessBaseTest, FactoriesPickTheTypeByPrefix) {
	for (int i = 0; i < DirAccess::ACCESS_MAX; i++) {
		DirAccess::make_default<ScriptedDirAccess>((DirAccess::AccessType)i);
	}
	struct Case {
		const char *path;
		DirAccess::AccessType type;
		const char *cwd;
		const char *prefix;
	};
	const Case cases[] = {
		{ "res://a", DirAccess::ACCESS_RESOURCES, "res://", "res://" },
		{ "user://b", DirAccess::ACCESS_USERDATA, "user://", "user://" },
		{ "res:/one-slash", DirAccess::ACCESS_FILESYSTEM, "/base", "" },
		{ "C:/x", DirAccess::ACCESS_FILESYSTEM, "/base", "" },
		{ "relative", DirAccess::ACCESS_FILESYSTEM, "/base", "" },
	};
	for (const Case &c : cases) {
		Ref<DirAccess> da = DirAccess::create_for_location(c.path);
		ASSERT_TRUE(da.is_valid());
		EXPECT_EQ(da->get_access_type(), c.type) << c.path;
		EXPECT_EQ(da->get_current_dir(), c.cwd) << c.path;
		EXPECT_EQ(da->get_root_prefix(), c.prefix) << c.path;
	}

	ErrorCapture ec;
	EXPECT_TRUE(DirAccess::create((DirAccess::AccessType)7).is_null());
	EXPECT_EQ(ec.errors.size(), 1u);
}

TEST_F(DirAccessBaseTest, OpenReportsAndKeepsThePerThreadError) {
	DirAccess::make_default<ScriptedDirAccess>(DirAccess::ACCESS_FILESYSTEM);
	Error err = FAILED;
	EXPECT_TRUE(DirAccess::open("/somewhere", &err).is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_TRUE(DirAccess::open("/missing", &err).is_null());
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);

	EXPECT_TRUE(DirAccess::_open("/missing").is_null());
	EXPECT_EQ(DirAccess::get_open_error(), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(DirAccess::_open("/x").is_valid());
	EXPECT_EQ(DirAccess::get_open_error(), OK);
	EXPECT_TRUE(DirAccess::can_enter("/x"));
	EXPECT_FALSE(DirAccess::can_enter("/missing"));

	DirAccess::set_factory(DirAccess::ACCESS_USERDATA, nullptr);
	ErrorCapture ec;
	EXPECT_TRUE(DirAccess::open("user://x", &err).is_null());
	EXPECT_EQ(err, ERR_CANT_CREATE);
	ASSERT_EQ(ec.errors.size(), 1u);
	EXPECT_EQ(ec.errors[0].error, "Condition \"da.is_null()\" is true. Returning: nullptr");
	EXPECT_EQ(ec.errors[0].message, "Cannot create DirAccess for path 'user://x'.");
	EXPECT_EQ(ec.errors[0].function, "open");
	EXPECT_EQ(DirAccess::resolve_full_path("user://q", DirAccess::ACCESS_USERDATA), "user://q");
	EXPECT_FALSE(DirAccess::can_enter("user://x"));
}

TEST_F(DirAccessBaseTest, GetFilesAtAMissingDirectory) {
	DirAccess::make_default<ScriptedDirAccess>(DirAccess::ACCESS_FILESYSTEM);
	ErrorCapture ec;
	EXPECT_TRUE(DirAccess::get_files_at("/missing").is_empty());
	EXPECT_TRUE(DirAccess::get_directories_at("/missing").is_empty());
	ASSERT_EQ(ec.errors.size(), 2u);
	EXPECT_EQ(ec.errors[0].error, "Condition \"da.is_null()\" is true. Returning: PackedStringArray()");
	EXPECT_EQ(ec.errors[0].message, "Couldn't open directory at path \"/missing\".");
	EXPECT_EQ(ec.errors[0].function, "get_files_at");
	EXPECT_EQ(ec.errors[1].function, "get_directories_at");
}

TEST_F(DirAccessBaseTest, CopyOntoItselfTouchesNothing) {
	Ref<ScriptedDirAccess> da = memnew(ScriptedDirAccess);
	ErrorCapture ec;
	EXPECT_EQ(da->copy("/a/file", "/a/file"), ERR_INVALID_PARAMETER);
	ASSERT_EQ(ec.errors.size(), 1u);
	EXPECT_EQ(ec.errors[0].error, "Condition \"p_from == p_to\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(ec.errors[0].message, "Source and destination path are equal.");
}

TEST_F(DirAccessBaseTest, CopyDirNeedsItsSource) {
	Ref<ScriptedDirAccess> da = memnew(ScriptedDirAccess);
	ErrorCapture ec;
	EXPECT_EQ(da->copy_dir("/nope", "/dest"), ERR_FILE_NOT_FOUND);
	ASSERT_EQ(ec.errors.size(), 1u);
	EXPECT_EQ(ec.errors[0].error, "Condition \"!dir_exists(p_from)\" is true. Returning: ERR_FILE_NOT_FOUND");
	EXPECT_EQ(ec.errors[0].message, "Source directory doesn't exist.");
}

TEST_F(DirAccessBaseTest, CreateTempRefusesBadPrefixes) {
	const char *prefixes[] = { "a/b", " lead", "trail ", "a:b", "q?" };
	for (const char *p : prefixes) {
		ErrorCapture ec;
		Error err = OK;
		EXPECT_TRUE(DirAccess::create_temp(p, false, &err).is_null()) << p;
		EXPECT_EQ(err, ERR_FILE_BAD_PATH) << p;
		ASSERT_EQ(ec.errors.size(), 1u) << p;
		EXPECT_EQ(ec.errors[0].error, "Method/function failed. Returning: Ref<FileAccess>()");
		EXPECT_EQ(ec.errors[0].message, "Error while creating temporary directory: \"" + std::string(p) + "\" is not a valid prefix.");
	}
	EXPECT_TRUE(DirAccess::_create_temp("a/b").is_null());
	EXPECT_EQ(DirAccess::get_open_error(), ERR_FILE_BAD_PATH);
}

TEST_F(DirAccessBaseTest, ScriptRegistration) {
	Ref<ScriptedDirAccess> da = memnew(ScriptedDirAccess);
	struct Case {
		const char *name;
		int arguments;
		int defaults;
		bool is_static;
	};
	const Case cases[] = {
		{ "open", 1, 0, true },
		{ "get_open_error", 0, 0, true },
		{ "create_temp", 2, 2, true },
		{ "get_files_at", 1, 0, true },
		{ "get_directories_at", 1, 0, true },
		{ "get_drive_count", 0, 0, true },
		{ "get_drive_name", 1, 0, true },
		{ "make_dir_absolute", 1, 0, true },
		{ "make_dir_recursive_absolute", 1, 0, true },
		{ "dir_exists_absolute", 1, 0, true },
		{ "copy_absolute", 3, 1, true },
		{ "rename_absolute", 2, 0, true },
		{ "remove_absolute", 1, 0, true },
		{ "list_dir_begin", 0, 0, false },
		{ "get_next", 0, 0, false },
		{ "get_current_dir", 1, 1, false },
		{ "copy", 3, 1, false },
		{ "is_equivalent", 2, 0, false },
		{ "get_space_left", 0, 0, false },
		{ "create_link", 2, 0, false },
	};
	for (const Case &c : cases) {
		MethodBind *bind = ClassDB::get_method("DirAccess", c.name);
		ASSERT_NE(bind, nullptr) << c.name;
		EXPECT_EQ(bind->get_argument_count(), c.arguments) << c.name;
		EXPECT_EQ(bind->get_default_argument_count(), c.defaults) << c.name;
		EXPECT_EQ(bind->is_static(), c.is_static) << c.name;
	}
	EXPECT_EQ(ClassDB::get_method("DirAccess", "map_virtual_path"), nullptr); // Native only.
	EXPECT_EQ(ClassDB::get_method("DirAccess", "copy_dir"), nullptr);
	EXPECT_TRUE(ClassDB::has_property("DirAccess", "include_hidden"));
	EXPECT_TRUE(ClassDB::has_property("DirAccess", "include_navigational"));

	// A bound call reaches the accessor.
	Variant arg = true;
	const Variant *args[1] = { &arg };
	Callable::CallError ce;
	ClassDB::get_method("DirAccess", "set_include_hidden")->call(da.ptr(), args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(da->get_include_hidden());
	const Variant cwd = ClassDB::get_method("DirAccess", "get_current_dir")->call(da.ptr(), nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(String(cwd), "/base");
}

} // namespace
