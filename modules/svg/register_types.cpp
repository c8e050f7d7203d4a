#include "modules/svg/register_types.h"

#include "modules/svg/image_loader_svg.h"

static Ref<ImageLoaderSVG> image_loader_svg;

void initialize_svg_module(ModuleInitializationLevel p_level) {
	if (p_level != INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	image_loader_svg.instantiate();
	ImageLoader::add_loader(image_loader_svg);
}

void uninitialize_svg_module(ModuleInitializationLevel p_level) {
	if (p_level != INITIALIZATION_LEVEL_SCENE || image_loader_svg.is_null()) {
		return;
	}
	ImageLoader::remove_loader(image_loader_svg);
	image_loader_svg.unref();
}
