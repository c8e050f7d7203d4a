#include "modules/bmp/register_types.h"

#include "core/io/image_loader.h"
#include "modules/bmp/image_loader_bmp.h"

static Ref<ImageLoaderBMP> image_loader_bmp;

void initialize_bmp_module(ModuleInitializationLevel p_level) {
	if (p_level != INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	image_loader_bmp.instantiate();
	ImageLoader::add_loader(image_loader_bmp);
}

void uninitialize_bmp_module(ModuleInitializationLevel p_level) {
	if (p_level != INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	ImageLoader::remove_loader(image_loader_bmp);
	image_loader_bmp.unref();
}
