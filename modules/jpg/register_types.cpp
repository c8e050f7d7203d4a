#include "modules/jpg/register_types.h"

#include "core/io/image_loader.h"
#include "modules/jpg/image_loader_libjpeg_turbo.h"

static Ref<ImageLoaderLibJPEGTurbo> image_loader_libjpeg_turbo;

// The servers level is where the Motion-JPEG movie writer joins once movie writers exist.
void initialize_jpg_module(ModuleInitializationLevel p_level) {
	if (p_level != INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	image_loader_libjpeg_turbo.instantiate();
	ImageLoader::add_loader(image_loader_libjpeg_turbo);
}

void uninitialize_jpg_module(ModuleInitializationLevel p_level) {
	if (p_level != INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	ImageLoader::remove_loader(image_loader_libjpeg_turbo);
	image_loader_libjpeg_turbo.unref();
}
