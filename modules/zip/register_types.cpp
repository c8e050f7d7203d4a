#include "modules/zip/register_types.h"

#include "core/io/zip_packer.h"
#include "core/io/zip_reader.h"
#include "core/object/class_db.h"

// The archive classes live in the core's I/O layer; scripts get them with the scene level.
void initialize_zip_module(ModuleInitializationLevel p_level) {
	if (p_level != INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	ClassDB::register_class<ZIPPacker>();
	ClassDB::register_class<ZIPReader>();
}

void uninitialize_zip_module(ModuleInitializationLevel /*p_level*/) {
}
