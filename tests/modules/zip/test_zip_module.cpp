#include "core/object/class_db.h"
#include "modules/zip/register_types.h"

#include <gtest/gtest.h>

TEST(ZipModule, ArchiveClassesArriveWithTheSceneLevel) {
	initialize_zip_module(INITIALIZATION_LEVEL_CORE);
	initialize_zip_module(INITIALIZATION_LEVEL_SERVERS);
	EXPECT_FALSE(ClassDB::class_exists("ZIPReader"));
	initialize_zip_module(INITIALIZATION_LEVEL_SCENE);
	for (const char *cls : { "ZIPPacker", "ZIPReader" }) {
		SCOPED_TRACE(cls);
		EXPECT_TRUE(ClassDB::class_exists(cls));
		EXPECT_TRUE(ClassDB::can_instantiate(cls));
		EXPECT_EQ(String(ClassDB::get_parent_class(cls)), "RefCounted");
	}
	EXPECT_NE(ClassDB::get_method("ZIPReader", "get_files"), nullptr);
	EXPECT_NE(ClassDB::get_method("ZIPPacker", "start_file"), nullptr);
}
