#include "modules/hdr/register_types.h"

#include "core/io/image_loader.h"
#include "modules/hdr/image_loader_hdr.h"

static Ref<ImageLoaderHDR> image_loader_hdr;

void initialize_hdr_module(ModuleInitializationLevel p_level) {
	if (p_level != INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	image_loader_hdr.instantiate();
	ImageLoader::add_loader(image_loader_hdr);
}

void uninitialize_hdr_module(ModuleInitializationLevel p_level) {
	if (p_level != INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	ImageLoader::remove_loader(image_loader_hdr);
	image_loader_hdr.unref();
}
