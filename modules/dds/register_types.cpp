#include "modules/dds/register_types.h"

#include "core/io/resource_loader.h"
#include "modules/dds/image_saver_dds.h"
#include "modules/dds/texture_loader_dds.h"

static Ref<ResourceFormatDDS> resource_loader_dds;

void initialize_dds_module(ModuleInitializationLevel p_level) {
	if (p_level != INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	Image::dds_save_hook = save_dds_file;
	Image::dds_save_buffer_hook = save_dds_buffer;
	resource_loader_dds.instantiate();
	ResourceLoader::add_resource_format_loader(resource_loader_dds);
}

void uninitialize_dds_module(ModuleInitializationLevel p_level) {
	if (p_level != INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	ResourceLoader::remove_resource_format_loader(resource_loader_dds);
	resource_loader_dds.unref();
	Image::dds_save_hook = nullptr;
	Image::dds_save_buffer_hook = nullptr;
}
