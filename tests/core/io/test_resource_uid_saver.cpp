#include "core/io/resource_saver.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"

#include "test_error_capture.h"
#include "tests/core/io/test_resource_fs.h"
#include "tests/core/os/test_os_double.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using resource_test::MemTree;
using resource_test::MemTreeScope;
using resource_test::S;

namespace {

/* Identifiers and their text */

TEST(ResourceUIDText, EncodesAndDecodes) {
	struct Case {
		int64_t id;
		const char *text;
	};
	const Case cases[] = {
		{ 0, "uid://a" },
		{ 33, "uid://8" },
		{ 34, "uid://ba" },
		{ INT64_MAX, "uid://" },
	};
	for (const Case &c : cases) {
		const String text = ResourceUID::id_to_text(c.id);
		if (c.id != INT64_MAX) {
			EXPECT_EQ(S(text), c.text);
		}
		EXPECT_EQ(ResourceUID::text_to_id(text), c.id) << S(text);
	}
	EXPECT_LE(ResourceUID::id_to_text(INT64_MAX).length(), 6 + 13);
	for (int64_t id : { int64_t(-1), int64_t(-2), INT64_MIN }) {
		EXPECT_EQ(S(ResourceUID::id_to_text(id)), "uid://<invalid>");
	}
}

TEST(ResourceUIDText, DecodingEdgeCases) {
	struct Case {
		const char *text;
		int64_t id;
	};
	const Case cases[] = {
		{ "uid://", 0 },
		{ "uid://<invalid>", -1 },
		{ "res://a.png", -1 },
		{ "uid://aB", -1 },
		{ "uid://-a", -1 },
		{ "uid://z", 25 }, // Same value as '0'; never written.
		{ "uid://0", 25 },
		{ "uid://9", 34 },
		{ "", -1 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(ResourceUID::text_to_id(c.text), c.id) << c.text;
	}
	// A digit string beyond 64 bits wraps and keeps bit 63 clear.
	EXPECT_GE(ResourceUID::text_to_id("uid://88888888888888888888"), 0);
}

class ResourceUIDTest : public ::testing::Test {
protected:
	MemTreeScope tree;
	ResourceUID *uids = nullptr;

	void SetUp() override { uids = memnew(ResourceUID); }
	void TearDown() override { memdelete(uids); }

	static std::vector<uint8_t> cache_bytes(const std::vector<std::pair<int64_t, std::string>> &p_entries, int p_count = -1) {
		std::vector<uint8_t> out;
		auto put32 = [&](uint32_t v) {
			for (int i = 0; i < 4; i++) {
				out.push_back((v >> (8 * i)) & 0xFF);
			}
		};
		put32(p_count < 0 ? p_entries.size() : p_count);
		for (const auto &e : p_entries) {
			for (int i = 0; i < 8; i++) {
				out.push_back((uint64_t(e.first) >> (8 * i)) & 0xFF);
			}
			put32(e.second.size());
			out.insert(out.end(), e.second.begin(), e.second.end());
		}
		return out;
	}
};

TEST_F(ResourceUIDTest, SecondSingletonIsRefused) {
	ErrorCapture capture;
	ResourceUID *second = memnew(ResourceUID);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"singleton != nullptr\" is true.");
	EXPECT_EQ(ResourceUID::get_singleton(), uids);
	memdelete(second);
	EXPECT_EQ(ResourceUID::get_singleton(), uids);
}

TEST_F(ResourceUIDTest, TableEditsAndReports) {
	uids->add_id(5, "res://a.png");
	EXPECT_TRUE(uids->has_id(5));
	EXPECT_EQ(uids->get_id_path(5), "res://a.png");
	{
		ErrorCapture capture;
		uids->add_id(5, "res://b.png");
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"unique_ids.has(p_id)\" is true.");
		EXPECT_EQ(uids->get_id_path(5), "res://a.png");

		uids->set_id(6, "res://c.png");
		EXPECT_EQ(capture.last().error, "Condition \"!unique_ids.has(p_id)\" is true.");
		EXPECT_FALSE(uids->has_id(6));

		uids->remove_id(6);
		EXPECT_EQ(capture.last().error, "Condition \"!unique_ids.has(p_id)\" is true.");

		EXPECT_TRUE(uids->get_id_path(-1).is_empty());
		EXPECT_EQ(capture.last().message, "Invalid UID.");
		EXPECT_EQ(capture.last().error, "Condition \"p_id == INVALID_ID\" is true. Returning: String()");

		EXPECT_TRUE(uids->get_id_path(34).is_empty());
		EXPECT_EQ(capture.last().message, "Unrecognized UID: \"uid://ba\".");
		EXPECT_EQ(capture.last().error, "Condition \"!cache\" is true. Returning: String()");
	}
	uids->set_id(5, String::utf8("res://ü.png"));
	EXPECT_EQ(uids->get_id_path(5), String::utf8("res://ü.png"));
	EXPECT_EQ(ResourceUID::uid_to_path("uid://f"), String::utf8("res://ü.png"));
	EXPECT_EQ(ResourceUID::ensure_path("uid://f"), String::utf8("res://ü.png"));
	EXPECT_EQ(ResourceUID::ensure_path("res://x.png"), "res://x.png");
	EXPECT_EQ(ResourceUID::path_to_uid("res://x.png"), "res://x.png"); // No loader knows one.
	uids->remove_id(5);
	EXPECT_FALSE(uids->has_id(5));
}

TEST_F(ResourceUIDTest, CreatedIdentifiersAreFreshAndNonNegative) {
	TestOS os; // The entropy source.
	for (int i = 0; i < 100; i++) {
		const int64_t id = uids->create_id();
		ASSERT_GE(id, 0);
		EXPECT_FALSE(uids->has_id(id));
		uids->add_id(id, "res://x");
	}
}

TEST_F(ResourceUIDTest, FailingRandomSourceGivesInvalidId) {
	ASSERT_EQ(OS::get_singleton(), nullptr); // No entropy source at all.
	ErrorCapture capture;
	EXPECT_EQ(uids->create_id(), ResourceUID::INVALID_ID);
	EXPECT_EQ(capture.last().error, "Condition \"err != OK\" is true. Returning: INVALID_ID");
}

TEST_F(ResourceUIDTest, PathIdentifiersDependOnPathAndContents) {
	MemTree::get().put("res://a.png", "bytes");
	const int64_t first = uids->create_id_for_path("res://a.png");
	EXPECT_GE(first, 0);
	EXPECT_EQ(uids->create_id_for_path("res://a.png"), first);
	MemTree::get().put("res://a.png", "other bytes");
	EXPECT_NE(uids->create_id_for_path("res://a.png"), first);
	// Taken identifiers are skipped.
	MemTree::get().put("res://a.png", "bytes");
	uids->add_id(first, "res://a.png");
	const int64_t next = uids->create_id_for_path("res://a.png");
	EXPECT_NE(next, first);
	EXPECT_GE(next, 0);
}

TEST_F(ResourceUIDTest, CacheRoundTripAndIncrementalUpdate) {
	uids->add_id(1, "res://one");
	uids->add_id(2, "res://two");
	ASSERT_EQ(uids->save_to_cache(), OK);
	const std::string cache_path = S(ResourceUID::get_cache_file());
	EXPECT_EQ(MemTree::get().bytes(cache_path), cache_bytes({ { 1, "res://one" }, { 2, "res://two" } }));

	// Nothing changed: nothing written.
	EXPECT_EQ(uids->update_cache(), OK);
	uids->add_id(3, "res://three");
	uids->remove_id(1); // Kept in the file until a full save.
	ASSERT_EQ(uids->update_cache(), OK);
	EXPECT_EQ(MemTree::get().bytes(cache_path), cache_bytes({ { 1, "res://one" }, { 2, "res://two" }, { 3, "res://three" } }));

	uids->clear();
	ASSERT_EQ(uids->load_from_cache(true), OK);
	EXPECT_EQ(uids->get_id_path(1), "res://one");
	EXPECT_EQ(uids->get_id_path(3), "res://three");

	uids->remove_id(1);
	ASSERT_EQ(uids->save_to_cache(), OK);
	EXPECT_EQ(MemTree::get().bytes(cache_path), cache_bytes({ { 2, "res://two" }, { 3, "res://three" } }));

	Ref<FileAccess> f = FileAccess::open(ResourceUID::get_cache_file(), FileAccess::READ);
	EXPECT_EQ(ResourceUID::get_path_from_cache(f, "uid://d"), "res://three");
	f->seek(0);
	EXPECT_TRUE(ResourceUID::get_path_from_cache(f, "uid://b").is_empty());
}

TEST_F(ResourceUIDTest, DamagedCacheFiles) {
	const std::string cache_path = S(ResourceUID::get_cache_file());
	EXPECT_EQ(uids->load_from_cache(true), ERR_CANT_OPEN);

	MemTree::get().put_bytes(cache_path, cache_bytes({}));
	EXPECT_EQ(uids->load_from_cache(true), OK);

	// Two entries announced, the second cut inside its path.
	std::vector<uint8_t> bytes = cache_bytes({ { 7, "res://seven" }, { 8, "res://eight" } });
	bytes.resize(bytes.size() - 3);
	MemTree::get().put_bytes(cache_path, bytes);
	{
		ErrorCapture capture;
		EXPECT_EQ(uids->load_from_cache(true), ERR_FILE_CORRUPT);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"rl != len\" is true. Returning: ERR_FILE_CORRUPT");
	}
	EXPECT_EQ(uids->get_id_path(7), "res://seven");
	EXPECT_FALSE(uids->has_id(8));

	// A hostile length is refused without allocating it.
	std::vector<uint8_t> huge = cache_bytes({ { 9, "" } });
	huge[4 + 8] = 0xFF;
	huge[4 + 9] = 0xFF;
	huge[4 + 10] = 0xFF;
	huge[4 + 11] = 0x7F;
	MemTree::get().put_bytes(cache_path, huge);
	{
		ErrorCapture capture;
		EXPECT_EQ(uids->load_from_cache(true), ERR_FILE_CORRUPT);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"c.cs.size() != len + 1\" is true. Returning: ERR_FILE_CORRUPT");
	}

	// A count far beyond the file ends at the file's end instead of spinning.
	MemTree::get().put_bytes(cache_path, cache_bytes({ { 1, "res://a" } }, 0x7FFFFFFF));
	{
		ErrorCapture capture;
		EXPECT_EQ(uids->load_from_cache(true), ERR_FILE_CORRUPT);
	}
	EXPECT_EQ(uids->get_id_path(1), "res://a");
}

/* Saver registry and saving */

class SvRes : public Resource {
	ZVCLASS(SvRes, Resource);

protected:
	static void _bind_methods() {}
};

class SvFormat : public ResourceFormatSaver {
	ZVCLASS(SvFormat, ResourceFormatSaver);

public:
	Error result = OK;
	std::vector<std::string> seen_paths;
	std::vector<std::string> paths_during_save;
	std::vector<uint32_t> seen_flags;
	Error uid_result = ERR_FILE_UNRECOGNIZED;

	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) override {
		seen_paths.push_back(S(p_path));
		paths_during_save.push_back(S(p_resource->get_path()));
		seen_flags.push_back(p_flags);
		return result;
	}
	Error set_uid(const String &, int64_t) override { return uid_result; }
	bool recognize(const Ref<Resource> &p_resource) const override { return p_resource->is_class("SvRes"); }
	void get_recognized_extensions(const Ref<Resource> &, List<String> *p_extensions) const override { p_extensions->push_back("sv"); }
};

class SaverTest : public ::testing::Test {
protected:
	Ref<SvFormat> first;
	Ref<SvFormat> second;
	Ref<SvRes> res;
	int before = 0;

	void SetUp() override {
		static bool registered = false;
		if (!registered) {
			registered = true;
			ClassDB::register_class<Resource>();
			ClassDB::register_class<SvRes>();
		}
		before = ResourceSaver::get_saver_count();
		first.instantiate();
		second.instantiate();
		ResourceSaver::add_resource_format_saver(first);
		ResourceSaver::add_resource_format_saver(second);
		res.instantiate();
	}
	void TearDown() override {
		ResourceSaver::remove_resource_format_saver(first);
		ResourceSaver::remove_resource_format_saver(second);
		EXPECT_EQ(ResourceSaver::get_saver_count(), before);
	}
};

TEST_F(SaverTest, FirstAcceptingSaverWritesAndFailuresFallThrough) {
	EXPECT_EQ(ResourceSaver::save(res, "res://a.SV", ResourceSaver::FLAG_COMPRESS), OK);
	ASSERT_EQ(first->seen_paths.size(), 1u);
	EXPECT_EQ(first->seen_paths[0], "res://a.SV"); // Extension case does not matter.
	EXPECT_EQ(first->seen_flags[0], (uint32_t)ResourceSaver::FLAG_COMPRESS);
	EXPECT_TRUE(second->seen_paths.empty());

	first->result = ERR_CANT_CREATE;
	second->result = ERR_FILE_CANT_WRITE;
	EXPECT_EQ(ResourceSaver::save(res, "res://b.sv"), ERR_FILE_CANT_WRITE);
	EXPECT_EQ(second->seen_paths.size(), 1u);

	EXPECT_EQ(ResourceSaver::save(res, "res://c.other"), ERR_FILE_UNRECOGNIZED);
	Ref<Resource> plain;
	plain.instantiate();
	EXPECT_EQ(ResourceSaver::save(plain, "res://d.sv"), ERR_FILE_UNRECOGNIZED);
}

TEST_F(SaverTest, EmptyPathUsesTheResourcePath) {
	res->set_path("res://own.sv");
	EXPECT_EQ(ResourceSaver::save(res), OK);
	ASSERT_EQ(first->seen_paths.size(), 1u);
	EXPECT_EQ(first->seen_paths[0], "res://own.sv");
	res->set_path("");

	ErrorCapture capture;
	EXPECT_EQ(ResourceSaver::save(res), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"path.is_empty()\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.last().message, "Can't save resource to empty path. Provide non-empty path or a Resource with non-empty resource_path.");

	EXPECT_EQ(ResourceSaver::save(Ref<Resource>(), "res://x.sv"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Condition \"p_resource.is_null()\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.last().message, "Can't save empty resource to path 'res://x.sv'.");
}

TEST_F(SaverTest, ChangePathFlagHoldsTheTargetPathOnlyDuringTheSave) {
	res->set_path("res://before.sv");
	EXPECT_EQ(ResourceSaver::save(res, "res://target.sv", ResourceSaver::FLAG_CHANGE_PATH), OK);
	ASSERT_EQ(first->paths_during_save.size(), 1u);
	EXPECT_EQ(first->paths_during_save[0], "res://target.sv");
	EXPECT_EQ(res->get_path(), "res://before.sv");

	// Without the flag the path is untouched during the save.
	EXPECT_EQ(ResourceSaver::save(res, "res://target.sv"), OK);
	EXPECT_EQ(first->paths_during_save[1], "res://before.sv");
	res->set_path("");
}

TEST_F(SaverTest, RegistryOrderLimitAndMisuse) {
	Ref<SvFormat> front;
	front.instantiate();
	ResourceSaver::add_resource_format_saver(front, true);
	EXPECT_EQ(ResourceSaver::get_saver(0), front);
	EXPECT_EQ(ResourceSaver::save(res, "res://f.sv"), OK);
	EXPECT_EQ(front->seen_paths.size(), 1u);
	EXPECT_TRUE(first->seen_paths.empty());
	ResourceSaver::remove_resource_format_saver(front);
	EXPECT_EQ(ResourceSaver::get_saver(before), first);
	EXPECT_EQ(ResourceSaver::get_saver(before + 1), second);

	ErrorCapture capture;
	ResourceSaver::remove_resource_format_saver(front);
	EXPECT_EQ(capture.last().error, "Condition \"i >= saver_count\" is true.");
	ResourceSaver::add_resource_format_saver(Ref<ResourceFormatSaver>());
	EXPECT_EQ(capture.last().error, "Condition \"p_format_saver.is_null()\" is true.");
	EXPECT_EQ(capture.last().message, "It's not a reference to a valid ResourceFormatSaver object.");

	std::vector<Ref<SvFormat>> extra;
	while (ResourceSaver::get_saver_count() < 64) {
		Ref<SvFormat> f;
		f.instantiate();
		ResourceSaver::add_resource_format_saver(f);
		extra.push_back(f);
	}
	capture.clear();
	Ref<SvFormat> one_more;
	one_more.instantiate();
	ResourceSaver::add_resource_format_saver(one_more);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"saver_count >= MAX_SAVERS\" is true.");
	EXPECT_EQ(ResourceSaver::get_saver_count(), 64);
	for (const Ref<SvFormat> &f : extra) {
		ResourceSaver::remove_resource_format_saver(f);
	}
}

TEST_F(SaverTest, UidsAndExtensions) {
	EXPECT_EQ(ResourceSaver::set_uid("res://a.sv", 3), ERR_FILE_UNRECOGNIZED);
	second->uid_result = OK;
	EXPECT_EQ(ResourceSaver::set_uid("res://a.sv", 3), OK);
	{
		ErrorCapture capture;
		EXPECT_EQ(ResourceSaver::set_uid("", 3), ERR_INVALID_PARAMETER);
		EXPECT_EQ(capture.last().message, "Can't update UID to empty path. Provide non-empty path.");
	}
	EXPECT_EQ(ResourceSaver::get_resource_id_for_path("res://a.sv", true), -1);

	List<String> extensions;
	ResourceSaver::get_recognized_extensions(res, &extensions);
	int sv_count = 0;
	for (const String &e : extensions) {
		sv_count += e == "sv" ? 1 : 0;
	}
	EXPECT_EQ(sv_count, 2); // Duplicates stay.
	ErrorCapture capture;
	ResourceSaver::get_recognized_extensions(Ref<Resource>(), &extensions);
	EXPECT_EQ(capture.last().message, "It's not a reference to a valid Resource object.");
}

} // namespace
