#include "core/config/project_settings.h"
#include "core/io/compression.h"
#include "core/io/file_access_pack.h"
#include "core/io/marshalls.h"
#include "core/io/pck_packer.h"
#include "core/io/resource_uid.h"

#include "test_error_capture.h"
#include "test_project_settings_fs.h"
#include "tests/core/os/test_os_double.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

std::string S(const String &p_s) {
	return p_s.utf8().get_data();
}

const std::string HEADER =
		"; Engine configuration file.\n"
		"; It's best edited using the editor UI and not directly,\n"
		"; since the parameters that go here are not all obvious.\n"
		";\n"
		"; Format:\n"
		";   [section] ; section goes between []\n"
		";   param=value ; assign values to parameters\n"
		"\n"
		"config_version=5\n";

class ProjectFileTest : public ::testing::Test {
protected:
	FakeFSInstall *fs = nullptr;
	TestOS *os = nullptr;
	ProjectSettings *ps = nullptr;

	void SetUp() override {
		fs = new FakeFSInstall;
		os = new TestOS;
		ps = memnew(ProjectSettings);
		FakeFS::add_dir("/p");
	}
	void TearDown() override {
		memdelete(ps);
		EXPECT_EQ(ProjectSettings::get_singleton(), nullptr);
		delete os;
		delete fs;
	}

	// Appends one binary entry with raw value bytes.
	static void put_entry(std::vector<uint8_t> &r_out, const std::string &p_key, const std::vector<uint8_t> &p_value) {
		put32(r_out, p_key.size());
		r_out.insert(r_out.end(), p_key.begin(), p_key.end());
		put32(r_out, p_value.size());
		r_out.insert(r_out.end(), p_value.begin(), p_value.end());
	}
	static void put32(std::vector<uint8_t> &r_out, uint32_t p_value) {
		for (int i = 0; i < 4; i++) {
			r_out.push_back((p_value >> (8 * i)) & 0xff);
		}
	}
	static std::vector<uint8_t> encoded(const Variant &p_value) {
		int len = 0;
		encode_variant(p_value, nullptr, len, true);
		std::vector<uint8_t> out(len);
		encode_variant(p_value, out.data(), len, true);
		return out;
	}
};

/* Text form */

TEST_F(ProjectFileTest, SavingDefaultsWritesOnlyTheHeader) {
	ASSERT_EQ(ps->save_custom("/p/project.zalvo"), OK);
	EXPECT_EQ(FakeFS::read("/p/project.zalvo"), HEADER + "\n");

	// A setting changed back to its default is not written either.
	ps->set_setting("display/window/size/viewport_width", 800);
	ps->set_setting("display/window/size/viewport_width", 1152);
	ASSERT_EQ(ps->save_custom("/p/project.zalvo"), OK);
	EXPECT_EQ(FakeFS::read("/p/project.zalvo"), HEADER + "\n");
}

TEST_F(ProjectFileTest, CustomMapEntriesGoFirstAtTheTopLevel) {
	ProjectSettings::CustomMap custom;
	custom["foo"] = 1;
	ps->set_setting("application/config/name", "Game");
	ASSERT_EQ(ps->save_custom("/p/project.zalvo", custom), OK);
	EXPECT_EQ(FakeFS::read("/p/project.zalvo"), HEADER + "\nfoo=1\n\n[application]\n\nconfig/name=\"Game\"\n");
}

TEST_F(ProjectFileTest, SectionsKeysAndQuoting) {
	ps->set_setting("rendering/zz", 1);
	ps->set_setting("a/b c", 1);
	ps->set_setting("application/config/name", "Game");
	ps->set_setting("display/window/size/viewport_width", 800);
	ps->set_setting("application/run/main_scene", "res://main.tscn");
	ps->set_setting("a/q\"x", 2);
	ps->set_setting("top", Vector2i(1, 2));

	ASSERT_EQ(ps->save_custom("/p/project.zalvo"), OK);
	const std::string expected = HEADER + "\n" +
			"top=Vector2i(1, 2)\n"
			"\n"
			"[a]\n"
			"\n"
			"\"b c\"=1\n"
			"\"q\\\"x\"=2\n"
			"\n"
			"[application]\n"
			"\n"
			"config/name=\"Game\"\n"
			"run/main_scene=\"res://main.tscn\"\n"
			"\n"
			"[display]\n"
			"\n"
			"window/size/viewport_width=800\n"
			"\n"
			"[rendering]\n"
			"\n"
			"zz=1\n";
	EXPECT_EQ(FakeFS::read("/p/project.zalvo"), expected);
}

TEST_F(ProjectFileTest, CustomFeaturesInBothForms) {
	Vector<String> features;
	features.push_back(" a");
	features.push_back("b\"c");
	ASSERT_EQ(ps->save_custom("/p/project.zalvo", ProjectSettings::CustomMap(), features), OK);
	EXPECT_EQ(FakeFS::read("/p/project.zalvo"), HEADER + "custom_features=\"a,bc\"\n\n");

	ps->set_setting("t/x", 1);
	ASSERT_EQ(ps->save_custom("/p/project.binary", ProjectSettings::CustomMap(), features), OK);
	std::vector<uint8_t> expected = { 'E', 'C', 'F', 'G' };
	put32(expected, 2);
	int len = 0;
	encode_variant(String("a,bc"), nullptr, len, false);
	std::vector<uint8_t> value(len);
	encode_variant(String("a,bc"), value.data(), len, false);
	put_entry(expected, "_custom_features", value);
	put_entry(expected, "t/x", encoded(1));
	EXPECT_EQ(FakeFS::files["/p/project.binary"], expected);

	ProjectSettings *other = memnew(ProjectSettings(String("/p/project.binary")));
	EXPECT_TRUE(other->has_custom_feature_tag("a"));
	EXPECT_TRUE(other->has_custom_feature_tag("bc"));
	EXPECT_EQ(other->get_setting("t/x"), Variant(1));
	EXPECT_EQ(other->get_resource_path(), "/p");
	EXPECT_TRUE(other->is_settings_loaded());
	memdelete(other);
}

TEST_F(ProjectFileTest, RoundTripsInBothForms) {
	Array list;
	list.push_back(1);
	list.push_back("two");
	Dictionary dict;
	dict["k"] = Vector2(1.5, -2);
	struct Setting {
		const char *name;
		Variant value;
	};
	const Setting settings[] = {
		{ "t/int", 42 },
		{ "t/float", 0.25 },
		{ "t/neg_inf", -INFINITY },
		{ "t/text", "a \"quoted\"\nline" },
		{ "t/list", list },
		{ "t/dict", dict },
		{ "t/strings", PackedStringArray() },
		{ "t/over.pc", 3 },
		{ "x", true },
		{ "autoload/hero", "*res://hero.tscn" },
		{ "t/unicodé", "ünï" },
	};
	for (const Setting &s : settings) {
		ps->set_setting(s.name, s.value);
	}

	for (const char *path : { "/p/project.zalvo", "/p/project.binary", "/p/override.cfg" }) {
		ASSERT_EQ(ps->save_custom(path), OK) << path;
		ProjectSettings *other = memnew(ProjectSettings(String(path)));
		ASSERT_TRUE(other->is_settings_loaded()) << path;
		for (const Setting &s : settings) {
			ASSERT_TRUE(other->has_setting(s.name)) << path << " " << s.name;
			const Variant v = other->get_setting(s.name);
			EXPECT_TRUE(v.hash_compare(s.value)) << path << " " << s.name << " = " << S(v.operator String());
		}
		EXPECT_TRUE(other->get_autoload("hero").singleton) << path;
		// The override answers for its base even where the base itself is absent.
		EXPECT_EQ(other->get_setting_with_override("t/over"), Variant(3)) << path;
		memdelete(other);
	}
	EXPECT_NE(FakeFS::read("/p/project.zalvo").find("\nneg_inf=inf_neg\n"), std::string::npos);
}

TEST_F(ProjectFileTest, ReaderAcceptsWhatTheWriterNeverWrites) {
	FakeFS::write("/p/in.cfg",
			"; comment\n"
			"top = 1 ; trailing comment\n"
			"[ sec ]\n"
			"\"quoted key\"=2\n"
			"config_version=9\n"
			"[   ]\n"
			"still=3\n"
			"[other\\]x]\n"
			"k=4\n"
			"custom_features=\"z\"\n"
			"unfinished");
	ASSERT_EQ(ps->_load_settings_text("/p/in.cfg"), OK);
	EXPECT_EQ(ps->get_setting("top"), Variant(1));
	EXPECT_EQ(ps->get_setting("sec/quoted key"), Variant(2));
	// Inside a section the version is an ordinary setting.
	EXPECT_EQ(ps->get_setting("sec/config_version"), Variant(9));
	// An empty header keeps the section.
	EXPECT_EQ(ps->get_setting("sec/still"), Variant(3));
	EXPECT_EQ(ps->get_setting("other\\]x/k"), Variant(4));
	EXPECT_EQ(ps->get_setting("other\\]x/custom_features"), Variant("z"));
	EXPECT_FALSE(ps->has_setting("unfinished"));
}

TEST_F(ProjectFileTest, ConfigVersions) {
	FakeFS::write("/p/v6.zalvo", "config_version=6\n[input]\njump=[1]\n");
	{
		ErrorCapture ec;
		EXPECT_EQ(ps->_load_settings_text("/p/v6.zalvo"), ERR_FILE_CANT_OPEN);
		ASSERT_EQ(ec.count(), 1u);
		EXPECT_EQ(ec.last().error, "Condition \"config_version > CONFIG_VERSION\" is true. Returning: ERR_FILE_CANT_OPEN");
		EXPECT_EQ(ec.last().message, "Can't open project at '/p/v6.zalvo', its `config_version` (6) is from a more recent and incompatible version of the engine. Expected config version: 5.");
		EXPECT_EQ(ec.last().function, "_load_settings_text");
		EXPECT_FALSE(ps->has_setting("input/jump"));
	}

	struct Case {
		const char *text;
		bool converted;
	};
	const Case cases[] = {
		{ "config_version=3\n[input]\njump=[1, 2]\n", true },
		{ "[input]\njump=[1, 2]\n", true }, // No version line: version 0.
		{ "config_version=4\n[input]\njump=[1, 2]\n", false },
		{ "config_version=5\n[input]\njump=[1, 2]\n", false },
	};
	for (const Case &c : cases) {
		ps->set_setting("input/jump", Variant());
		ps->set_setting("other/list", Array());
		FakeFS::write("/p/v.zalvo", c.text);
		ASSERT_EQ(ps->_load_settings_text("/p/v.zalvo"), OK) << c.text;
		const Variant v = ps->get_setting("input/jump");
		if (c.converted) {
			ASSERT_EQ(v.get_type(), Variant::DICTIONARY) << c.text;
			const Dictionary d = v;
			EXPECT_EQ(d.size(), 2);
			EXPECT_EQ(d["deadzone"], Variant(0.5));
			EXPECT_EQ(Array(d["events"]).size(), 2);
		} else {
			EXPECT_EQ(v.get_type(), Variant::ARRAY) << c.text;
		}
		EXPECT_EQ(ps->get_setting("other/list").get_type(), Variant::ARRAY);
	}
}

TEST_F(ProjectFileTest, ParseErrorKeepsWhatCameBefore) {
	FakeFS::write("/p/bad.cfg", "[s]\nfirst=1\n\nsecond=[1,\n");
	ErrorCapture ec;
	const Error err = ps->_load_settings_text("/p/bad.cfg");
	EXPECT_NE(err, OK);
	ASSERT_EQ(ec.count(), 1u);
	const std::string msg = ec.last().message;
	EXPECT_EQ(msg.rfind("Error parsing '/p/bad.cfg' at line ", 0), 0u) << msg;
	EXPECT_NE(msg.find(" File might be corrupted."), std::string::npos) << msg;
	EXPECT_EQ(ps->get_setting("s/first"), Variant(1));
	EXPECT_FALSE(ps->has_setting("s/second"));

	// A malformed quoted key.
	FakeFS::write("/p/bad2.cfg", "\"open=1\n");
	ec.clear();
	EXPECT_EQ(ps->_load_settings_text("/p/bad2.cfg"), ERR_PARSE_ERROR);
	ASSERT_EQ(ec.count(), 1u);
	EXPECT_EQ(ec.last().message, "Error parsing '/p/bad2.cfg' at line 1: Unterminated string File might be corrupted.");
	EXPECT_EQ(ec.last().error, "Condition \"err != OK\" is true. Returning: err");
}

TEST_F(ProjectFileTest, SaveRefusals) {
	FakeFS::locked.insert("/p/locked.zalvo");
	struct Case {
		const char *path;
		Error err;
		const char *function;
		const char *message;
	};
	const Case cases[] = {
		{ "", ERR_INVALID_PARAMETER, "save_custom", "Project settings save path cannot be empty." },
		{ "/p/settings.cfg", ERR_FILE_UNRECOGNIZED, "save_custom", "Unknown config file format: '/p/settings.cfg'." },
		{ "/p/project.json", ERR_FILE_UNRECOGNIZED, "save_custom", "Unknown config file format: '/p/project.json'." },
		{ "/nodir/project.zalvo", ERR_FILE_CANT_OPEN, "_save_settings_text", "Couldn't save project.zalvo - /nodir/project.zalvo." },
		{ "/p/locked.zalvo", ERR_FILE_CANT_OPEN, "_save_settings_text", "Couldn't save project.zalvo - /p/locked.zalvo." },
		{ "/nodir/project.binary", ERR_FILE_CANT_OPEN, "_save_settings_binary", "Couldn't save project.binary at '/nodir/project.binary'." },
	};
	for (const Case &c : cases) {
		ErrorCapture ec;
		EXPECT_EQ(ps->save_custom(c.path), c.err) << c.path;
		ASSERT_EQ(ec.count(), 1u) << c.path;
		EXPECT_EQ(ec.last().function, c.function) << c.path;
		EXPECT_EQ(ec.last().message, c.message) << c.path;
	}

	// Any file name ending in "override.cfg" is written in text form.
	ps->set_setting("t/x", 1);
	ASSERT_EQ(ps->save_custom("/p/myoverride.cfg"), OK);
	EXPECT_EQ(FakeFS::read("/p/myoverride.cfg"), HEADER + "\n[t]\n\nx=1\n");
}

TEST_F(ProjectFileTest, UnencodableValueStopsTheBinaryWriter) {
	ps->set_setting("t/obj", Variant((Object *)ps));
	ErrorCapture ec;
	const Error err = ps->save_custom("/p/project.binary");
	EXPECT_EQ(err, ERR_INVALID_DATA);
	EXPECT_TRUE(ec.has("Error when trying to encode Variant."));
}

/* Binary form */

TEST_F(ProjectFileTest, BinaryMagicMustMatchExactly) {
	std::vector<uint8_t> good = { 'E', 'C', 'F', 'G' };
	put32(good, 1);
	put_entry(good, "t/x", encoded(5));
	for (int i = 0; i < 4; i++) {
		std::vector<uint8_t> bad = good;
		bad[i] ^= 0x20;
		FakeFS::write_bytes("/p/project.binary", bad);
		ErrorCapture ec;
		EXPECT_EQ(ps->_load_settings_binary("/p/project.binary"), ERR_FILE_CORRUPT) << i;
		ASSERT_EQ(ec.count(), 1u);
		EXPECT_EQ(ec.last().message, "Corrupted header in binary project.binary (not ECFG).");
		EXPECT_EQ(ec.last().function, "_load_settings_binary");
		EXPECT_FALSE(ps->has_setting("t/x"));
	}
	FakeFS::write_bytes("/p/project.binary", good);
	EXPECT_EQ(ps->_load_settings_binary("/p/project.binary"), OK);
	EXPECT_EQ(ps->get_setting("t/x"), Variant(5));
}

TEST_F(ProjectFileTest, UndecodableEntryIsSkipped) {
	std::vector<uint8_t> data = { 'E', 'C', 'F', 'G' };
	put32(data, 3);
	put_entry(data, "t/a", encoded(1));
	put_entry(data, "t/bad", { 0xff, 0xff, 0x00, 0x00 });
	put_entry(data, "t/c", encoded(3));
	FakeFS::write_bytes("/p/project.binary", data);
	ErrorCapture ec;
	EXPECT_EQ(ps->_load_settings_binary("/p/project.binary"), OK);
	ASSERT_GE(ec.count(), 1u);
	EXPECT_EQ(ec.last().message, "Error decoding property: 't/bad'.");
	EXPECT_EQ(ec.last().error, "Condition \"err != OK\" is true. Continuing.");
	EXPECT_EQ(ps->get_setting("t/a"), Variant(1));
	EXPECT_FALSE(ps->has_setting("t/bad"));
	EXPECT_EQ(ps->get_setting("t/c"), Variant(3));
}

TEST_F(ProjectFileTest, TruncatedOrLyingBinaryFilesFailSafely) {
	std::vector<uint8_t> data = { 'E', 'C', 'F', 'G' };
	put32(data, 2);
	put_entry(data, "t/a", encoded(1));
	put_entry(data, "t/b", encoded(String("two")));
	for (size_t cut = 0; cut < data.size(); cut++) {
		ps->set_setting("t/a", Variant());
		FakeFS::write_bytes("/p/project.binary", std::vector<uint8_t>(data.begin(), data.begin() + cut));
		ErrorCapture ec;
		const Error err = ps->_load_settings_binary("/p/project.binary");
		if (cut == 4) {
			EXPECT_EQ(err, OK); // No count at all reads as zero entries.
		} else {
			EXPECT_EQ(err, ERR_FILE_CORRUPT) << cut;
		}
		EXPECT_FALSE(ps->has_setting("t/b")) << cut;
	}

	// Lengths far beyond the file are refused before anything is allocated.
	for (uint32_t lie : { 0xFFFFFFFFu, 0x7FFFFFFFu, 100u }) {
		std::vector<uint8_t> bad = { 'E', 'C', 'F', 'G' };
		put32(bad, 1);
		put32(bad, lie);
		bad.insert(bad.end(), { 't', '/', 'x' });
		FakeFS::write_bytes("/p/project.binary", bad);
		ErrorCapture ec;
		EXPECT_EQ(ps->_load_settings_binary("/p/project.binary"), ERR_FILE_CORRUPT) << lie;
		EXPECT_EQ(ec.last().message, "Truncated binary project file '/p/project.binary'.");

		std::vector<uint8_t> bad_value = { 'E', 'C', 'F', 'G' };
		put32(bad_value, 0xFFFFFFFFu);
		put32(bad_value, 3);
		bad_value.insert(bad_value.end(), { 't', '/', 'x' });
		put32(bad_value, lie);
		FakeFS::write_bytes("/p/project.binary", bad_value);
		EXPECT_EQ(ps->_load_settings_binary("/p/project.binary"), ERR_FILE_CORRUPT) << lie;
		EXPECT_FALSE(ps->has_setting("t/x"));
	}
}

TEST_F(ProjectFileTest, BinaryFirstTextAsFallback) {
	{
		ErrorCapture ec;
		EXPECT_EQ(ps->_load_settings_text_or_binary("/p/project.zalvo", "/p/project.binary"), ERR_FILE_NOT_FOUND);
		EXPECT_TRUE(ec.empty());
	}
	FakeFS::write("/p/project.zalvo", "[t]\nsource=\"text\"\n");
	FakeFS::write("/p/project.binary", "unreadable");
	FakeFS::locked.insert("/p/project.binary");
	{
		ErrorCapture ec;
		EXPECT_EQ(ps->_load_settings_text_or_binary("/p/project.zalvo", "/p/project.binary"), OK);
		ASSERT_EQ(ec.count(), 1u);
		EXPECT_EQ(ec.last().error, "Couldn't load file '/p/project.binary', error code 12.");
		EXPECT_EQ(ec.last().function, "_load_settings_text_or_binary");
		EXPECT_EQ(ps->get_setting("t/source"), Variant("text"));
	}
	FakeFS::locked.clear();
	FakeFS::write("/p/project.zalvo", "[t]\nsource=[\n");
	{
		ErrorCapture ec;
		EXPECT_EQ(ps->_load_settings_text_or_binary("/p/project.zalvo", "/p/project.binary"), ERR_PARSE_ERROR);
		ASSERT_EQ(ec.count(), 4u);
		EXPECT_EQ(ec.errors[0].message, "Corrupted header in binary project.binary (not ECFG).");
		EXPECT_EQ(ec.errors[1].error, "Couldn't load file '/p/project.binary', error code 16.");
		EXPECT_EQ(ec.errors[2].message.rfind("Error parsing '/p/project.zalvo' at line ", 0), 0u);
		EXPECT_EQ(ec.errors[3].error, "Couldn't load file '/p/project.zalvo', error code 43.");
		EXPECT_EQ(ec.errors[3].message, "");
	}
}

/* Paths */

class ProjectPathTest : public ProjectFileTest {
protected:
	void SetUp() override {
		ProjectFileTest::SetUp();
		FakeFS::add_dir("/proj/a/b");
		FakeFS::add_dir("/projdata");
		FakeFS::write("/proj/project.zalvo", "");
		FakeFS::cwd = "/proj";
		ASSERT_EQ(ps->setup(".", "", false), OK);
		ASSERT_EQ(ps->get_resource_path(), "/proj");
	}
};

TEST_F(ProjectPathTest, Globalize) {
	FileAccess::set_user_data_dir("/home/u/data");
	struct Case {
		const char *in;
		const char *out;
	};
	const Case cases[] = {
		{ "res://icon.png", "/proj/icon.png" },
		{ "res://", "/proj/" },
		{ "res://a/res://b", "/proj/a//proj/b" },
		{ "user://save.dat", "/home/u/data/save.dat" },
		{ "/abs/file", "/abs/file" },
		{ "relative/file", "relative/file" },
		{ "http://x/y", "http://x/y" },
		{ "uid://abc", "" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(S(ps->globalize_path(c.in)), c.out) << c.in;
	}
	FileAccess::set_user_data_dir("");
	EXPECT_EQ(ps->globalize_path("user://save.dat"), "save.dat");

	// Identifiers go through the identifier cache, then through "res://".
	ResourceUID *uids = memnew(ResourceUID);
	uids->add_id(1234, "res://art/icon.png");
	EXPECT_EQ(ps->globalize_path(ResourceUID::id_to_text(1234)), "/proj/art/icon.png");
	{
		ErrorCapture ec;
		EXPECT_EQ(ps->globalize_path(ResourceUID::id_to_text(99)), "");
	}
	memdelete(uids);
}

TEST_F(ProjectPathTest, Localize) {
	struct Case {
		const char *in;
		const char *out;
	};
	const Case cases[] = {
		{ "/proj/a/b.png", "res://a/b.png" },
		{ "/proj/a", "res://a/" },
		{ "/proj/a/b", "res://a/b/" },
		{ "/proj", "res://" },
		{ "/proj/", "res://" },
		{ "/proj/a/../a/c.png", "res://a/c.png" },
		{ "/proj/missing/deeper/x.png", "res://missing/deeper/x.png" },
		{ "/projdata/x.png", "/projdata/x.png" },
		{ "/projdata", "/projdata" },
		{ "/other/x.png", "/other/x.png" },
		{ "res://a/../b.png", "res://b.png" },
		{ "user://x", "user://x" },
		{ "plain.png", "res://plain.png" },
		{ "a", "res://a/" },
		{ "a/new.png", "res://a/new.png" },
		{ "C:\\dir\\x", "C:/dir/x" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(S(ps->localize_path(c.in)), c.out) << c.in;
	}

	// A very deep path is walked without recursion.
	String deep = "/proj";
	for (int i = 0; i < 500; i++) {
		deep += "/d";
	}
	EXPECT_EQ(ps->localize_path(deep), "res://" + deep.substr(6));
}

TEST_F(ProjectFileTest, LocalizeWithoutResourcePathOnlySimplifies) {
	EXPECT_EQ(ps->localize_path("a//b/../c"), "a/c");
	EXPECT_EQ(ps->localize_path("/x/./y"), "/x/y");
	EXPECT_EQ(ps->globalize_path("res://icon.png"), "icon.png");
}

TEST_F(ProjectPathTest, DataFolderPaths) {
	EXPECT_EQ(ps->get_data_folder_name(), ".zalvo");
	EXPECT_EQ(ps->get_data_folder_path(), "res://.zalvo");
	EXPECT_EQ(ps->get_project_data_path(), "res://.zalvo");
	EXPECT_EQ(ps->get_imported_folder_path(), "res://.zalvo/imported");
	EXPECT_EQ(ps->imported_files_path(), "res://.zalvo/imported");
	EXPECT_EQ(ps->get_class_cache_path(), "res://.zalvo/global_script_class_cache.cfg");
	EXPECT_EQ(ps->get_groups_cache_path(), "res://.zalvo/scene_groups_cache.cfg");
}

TEST_F(ProjectPathTest, SceneGroupsCacheRoundTrip) {
	FakeFS::add_dir("/proj/.zalvo");
	HashSet<StringName> groups;
	groups.insert("enemies");
	groups.insert("flying");
	ps->set_scene_groups("res://b.tscn", groups);
	ps->set_scene_groups("res://empty.tscn", HashSet<StringName>());
	HashSet<StringName> one;
	one.insert("solo");
	ps->set_scene_groups("res://a.tscn", one);
	ps->write_scene_groups_cache();
	const std::string text = FakeFS::read("/proj/.zalvo/scene_groups_cache.cfg");
	EXPECT_EQ(text.find("empty.tscn"), std::string::npos) << text;
	EXPECT_LT(text.find("res://b.tscn"), text.find("res://a.tscn")) << text;

	ps->erase_scene_groups("res://b.tscn");
	ps->erase_scene_groups("res://a.tscn");
	ps->erase_scene_groups("res://never.tscn");
	ps->read_scene_groups_cache();
	std::vector<std::string> scenes;
	for (const KeyValue<StringName, HashSet<StringName>> &E : ps->get_scene_groups()) {
		scenes.push_back(S(E.key));
	}
	EXPECT_EQ(scenes, (std::vector<std::string>{ "res://empty.tscn", "res://b.tscn", "res://a.tscn" }));
	EXPECT_EQ(ps->get_scene_groups()["res://b.tscn"].size(), 2u);
	EXPECT_TRUE(ps->get_scene_groups()["res://b.tscn"].has("flying"));

	// A section without "groups" gives an empty set; a missing file is silent.
	FakeFS::write("/proj/.zalvo/scene_groups_cache.cfg", "[res://c.tscn]\n\nother=1\n");
	ps->read_scene_groups_cache();
	ASSERT_TRUE(ps->get_scene_groups().has("res://c.tscn"));
	EXPECT_TRUE(ps->get_scene_groups()["res://c.tscn"].is_empty());
	FakeFS::files.erase("/proj/.zalvo/scene_groups_cache.cfg");
	ErrorCapture ec;
	ps->read_scene_groups_cache();
	EXPECT_TRUE(ec.empty());
}

TEST_F(ProjectPathTest, GlobalClassListIsReadOnce) {
	ErrorCapture ec;
	EXPECT_EQ(ps->get_global_class_list().size(), 0);
	EXPECT_EQ(ps->get_global_class_list().size(), 0);
	ASSERT_EQ(ec.count(), 1u);
	EXPECT_EQ(ec.last().error, "Could not load global script cache.");
	ps->reload_global_classes();
	EXPECT_EQ(ec.count(), 2u);
	ps->get_global_class_list();
	EXPECT_EQ(ec.count(), 2u);

	FakeFS::add_dir("/proj/.zalvo");
	Dictionary entry;
	entry["class"] = StringName("Hero");
	entry["language"] = StringName("Script");
	entry["path"] = "res://hero.gd";
	entry["base"] = StringName("Node");
	entry["icon"] = "";
	entry["is_abstract"] = false;
	entry["is_tool"] = false;
	Array classes;
	classes.push_back(entry);
	ps->write_global_class_list(classes);
	const TypedArray<Dictionary> stored = ps->get_global_class_list();
	ASSERT_EQ(stored.size(), 1);
	EXPECT_EQ(Dictionary(stored[0])["path"], Variant("res://hero.gd"));
	EXPECT_EQ(ec.count(), 2u);

	// A fresh read comes from the file just written.
	ps->reload_global_classes();
	EXPECT_EQ(ec.count(), 2u);
	ASSERT_EQ(ps->get_global_class_list().size(), 1);
	EXPECT_EQ(Dictionary(ps->get_global_class_list()[0])["class"], Variant(StringName("Hero")));
}

/* Packs */

class ProjectPackTest : public ProjectFileTest {
protected:
	PackRegistry *packs = nullptr;

	void SetUp() override {
		ProjectFileTest::SetUp();
		packs = memnew(PackRegistry);
	}
	void TearDown() override {
		memdelete(packs);
		ProjectFileTest::TearDown();
	}

	// Builds a pack of (target path, text) files at the given path.
	static void make_pack(const String &p_path, const std::vector<std::pair<std::string, std::string>> &p_files) {
		FakeFS::add_dir("/src");
		Ref<PCKPacker> packer;
		packer.instantiate();
		ASSERT_EQ(packer->pck_start(p_path), OK);
		int n = 0;
		for (const auto &f : p_files) {
			const std::string src = "/src/f" + std::to_string(n++);
			FakeFS::write(src, f.second);
			ASSERT_EQ(packer->add_file(String::utf8(f.first.c_str()), String::utf8(src.c_str())), OK);
		}
		ASSERT_EQ(packer->flush(), OK);
	}
	static std::string read_text(const String &p_path) {
		Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
		if (f.is_null()) {
			return "<unreadable>";
		}
		return S(f->get_as_text());
	}
};

TEST_F(ProjectPackTest, MountsAPackBuiltWithThePacker) {
	EXPECT_FALSE(ps->load_resource_pack("res://"));
	EXPECT_FALSE(ps->load_resource_pack("/p/missing.pck"));
	EXPECT_FALSE(ps->is_pack_mounted());

	FakeFS::add_dir("/packs");
	make_pack("/packs/data.pck", { { "res://data/hello.txt", "hello" } });
	EXPECT_TRUE(ps->load_resource_pack("/packs/data.pck"));
	EXPECT_TRUE(ps->is_pack_mounted());
	EXPECT_EQ(read_text("res://data/hello.txt"), "hello");

	packs->set_disabled(true);
	EXPECT_FALSE(ps->load_resource_pack("/packs/data.pck"));
	packs->set_disabled(false);
	EXPECT_FALSE(ps->load_resource_pack("/packs/data.pck", true, -1));
}

TEST_F(ProjectPackTest, MainPackGivesTheProjectAndTheOverrideBesideIt) {
	ErrorCapture ec;
	EXPECT_EQ(ps->setup(".", "/packs/none.pck", false), ERR_CANT_OPEN);
	ASSERT_EQ(ec.count(), 1u);
	EXPECT_EQ(ec.last().message, "Cannot open resource pack '/packs/none.pck'.");
	EXPECT_EQ(ec.last().error, "Condition \"!ok\" is true. Returning: ERR_CANT_OPEN");
	EXPECT_FALSE(ps->is_settings_loaded());
	EXPECT_EQ(ps->get_data_folder_name(), ".zalvo");

	// Even with a project directory present, a failed main pack does not fall back.
	FakeFS::write("/work/project.zalvo", "[application]\nconfig/name=\"Dir\"\n");
	FakeFS::cwd = "/work";
	EXPECT_EQ(ps->setup(".", "/packs/none.pck", false), ERR_CANT_OPEN);
	EXPECT_EQ(ps->get_setting("application/config/name"), Variant(""));

	FakeFS::add_dir("/packs");
	make_pack("/packs/game.pck", { { "res://project.zalvo", "[application]\nconfig/name=\"Packed\"\n[t]\na=1\nb=1\n" }, { "res://override.cfg", "[t]\na=2\n" } });
	FakeFS::write("/packs/override.cfg", "[t]\nb=3\n");
	ec.clear();
	ASSERT_EQ(ps->setup(".", "/packs/game.pck", false), OK);
	EXPECT_TRUE(ps->is_settings_loaded());
	EXPECT_TRUE(ps->is_pack_mounted());
	EXPECT_EQ(ps->get_setting("application/config/name"), Variant("Packed"));
	// Only the override beside the main pack applies; the packed one is for the other cases.
	EXPECT_EQ(ps->get_setting("t/a"), Variant(1));
	EXPECT_EQ(ps->get_setting("t/b"), Variant(3));
	EXPECT_TRUE(ec.empty());
}

TEST_F(ProjectPackTest, PackBesideTheExecutable) {
	os->store_command_line("/game/bin/game.x86_64", Vector<String>(), Vector<String>());
	FakeFS::write("/game/bin/game.x86_64", "not a pack");
	make_pack("/game/bin/game.pck", { { "res://project.zalvo", "[t]\na=1\nb=1\nc=1\n" }, { "res://override.cfg", "[t]\na=2\nb=2\n" } });
	FakeFS::write("/game/bin/override.cfg", "[t]\nb=3\n");
	FakeFS::cwd = "/";
	ASSERT_EQ(ps->setup(".", "", false), OK);
	EXPECT_EQ(ps->get_setting("t/a"), Variant(2));
	EXPECT_EQ(ps->get_setting("t/b"), Variant(3));
	EXPECT_EQ(ps->get_setting("t/c"), Variant(1));
}

TEST_F(ProjectPackTest, PackCandidatesInOrder) {
	struct Case {
		const char *what;
		std::vector<const char *> packs;
		const char *expected;
	};
	const Case cases[] = {
		{ "inside the executable", { "/game/bin/game.x86_64", "/game/bin/game.pck" }, "/game/bin/game.x86_64" },
		{ "base name beside", { "/game/bin/game.pck", "/game/bin/game.x86_64.pck", "/cwd/game.pck" }, "/game/bin/game.pck" },
		{ "full name beside", { "/game/bin/game.x86_64.pck", "/cwd/game.pck" }, "/game/bin/game.x86_64.pck" },
		{ "base name in the working directory", { "/cwd/game.pck", "/cwd/game.x86_64.pck" }, "/cwd/game.pck" },
		{ "full name in the working directory", { "/cwd/game.x86_64.pck" }, "/cwd/game.x86_64.pck" },
	};
	for (const Case &c : cases) {
		memdelete(ps);
		memdelete(packs);
		packs = memnew(PackRegistry);
		ps = memnew(ProjectSettings);
		FakeFS::reset();
		os->store_command_line("/game/bin/game.x86_64", Vector<String>(), Vector<String>());
		FakeFS::write("/game/bin/game.x86_64", "not a pack");
		FakeFS::add_dir("/cwd");
		for (const char *pack : c.packs) {
			make_pack(pack, { { "res://project.zalvo", std::string("[t]\nwhere=\"") + pack + "\"\n" } });
		}
		FakeFS::cwd = "/cwd";
		ASSERT_EQ(ps->setup(".", "", false), OK) << c.what;
		EXPECT_EQ(ps->get_setting("t/where"), Variant(c.expected)) << c.what;
	}
}

/* Directory search */

TEST_F(ProjectFileTest, SetupFindsTheProjectDirectory) {
	struct Case {
		const char *what;
		std::vector<std::pair<std::string, std::string>> files;
		const char *cwd;
		bool upwards;
		Error err;
		const char *resource_path;
		const char *name;
	};
	const std::string binary_marker = "binary";
	const Case cases[] = {
		{ "text only", { { "/g/project.zalvo", "[application]\nconfig/name=\"Text\"\n" } }, "/g", false, OK, "/g", "Text" },
		{ "both forms", { { "/g/project.zalvo", "[application]\nconfig/name=\"Text\"\n" }, { "/g/project.binary", binary_marker } }, "/g", false, OK, "/g", "Binary" },
		{ "two levels up", { { "/g/project.zalvo", "[application]\nconfig/name=\"Up\"\n" }, { "/g/x/y/keep", "" } }, "/g/x/y", true, OK, "/g", "Up" },
		{ "not upwards", { { "/g/project.zalvo", "" }, { "/g/x/keep", "" } }, "/g/x", false, ERR_FILE_NOT_FOUND, "/g/x", "" },
		{ "nothing anywhere", { { "/g/x/keep", "" } }, "/g/x", true, ERR_FILE_NOT_FOUND, "/", "" },
		{ "at the root", { { "/project.zalvo", "[application]\nconfig/name=\"Root\"\n" } }, "/", false, OK, "", "Root" },
	};
	for (const Case &c : cases) {
		memdelete(ps);
		ps = memnew(ProjectSettings);
		FakeFS::reset();
		for (const auto &f : c.files) {
			if (f.second == binary_marker) {
				ProjectSettings::CustomMap custom;
				custom["application/config/name"] = "Binary";
				ASSERT_EQ(ps->save_custom(String::utf8(f.first.c_str()), custom), OK);
			} else {
				FakeFS::write(f.first, f.second);
			}
		}
		FakeFS::cwd = c.cwd;
		ErrorCapture ec;
		EXPECT_EQ(ps->setup(".", "", c.upwards), c.err) << c.what;
		EXPECT_TRUE(ec.empty()) << c.what;
		EXPECT_EQ(S(ps->get_resource_path()), c.resource_path) << c.what;
		EXPECT_EQ(ps->get_setting("application/config/name"), Variant(c.name)) << c.what;
		EXPECT_EQ(ps->is_settings_loaded(), c.err == OK) << c.what;
		EXPECT_EQ(ps->get_data_folder_name(), ".zalvo") << c.what;
	}
}

TEST_F(ProjectFileTest, SetupAppliesOverridesInOrder) {
	FakeFS::write("/g/project.zalvo",
			"[application]\n"
			"config/project_settings_override=\"/etc/last.cfg\"\n"
			"config/use_hidden_project_data_directory=false\n"
			"[compression]\n"
			"formats/zstd/compression_level=10\n"
			"[t]\n"
			"a=1\nb=1\nc=1\n");
	FakeFS::write("/g/override.cfg", "[t]\nb=2\nc=2\n");
	FakeFS::write("/etc/last.cfg", "[t]\nc=3\n");
	FakeFS::cwd = "/g";
	ASSERT_EQ(ps->setup(".", "", false), OK);
	EXPECT_EQ(ps->get_setting("t/a"), Variant(1));
	EXPECT_EQ(ps->get_setting("t/b"), Variant(2));
	EXPECT_EQ(ps->get_setting("t/c"), Variant(3));
	EXPECT_EQ(ps->get_data_folder_name(), "zalvo");
	EXPECT_EQ(Compression::zstd_compression_level, 10);
	Compression::zstd_compression_level = 3;

	// A missing override file changes nothing and reports nothing.
	memdelete(ps);
	ps = memnew(ProjectSettings);
	FakeFS::files.erase("/etc/last.cfg");
	ErrorCapture ec;
	ASSERT_EQ(ps->setup(".", "", false), OK);
	EXPECT_TRUE(ec.empty());
	EXPECT_EQ(ps->get_setting("t/c"), Variant(2));
	EXPECT_EQ(Compression::zstd_compression_level, 10);
	Compression::zstd_compression_level = 3;
}

} // namespace
