#include "modules/tga/register_types.h"

#include "core/io/image_loader.h"
#include "modules/tga/image_loader_tga.h"

static Ref<ImageLoaderTGA> image_loader_tga;

void initialize_tga_module(ModuleInitializationLevel p_level) {
	if (p_level != INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	image_loader_tga.instantiate();
	ImageLoader::add_loader(image_loader_tga);
}

void uninitialize_tga_module(ModuleInitializationLevel p_level) {
	if (p_level != INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	ImageLoader::remove_loader(image_loader_tga);
	image_loader_tga.unref();
}
