#include "modules/webp/register_types.h"

#include "core/io/image_loader.h"
#include "core/io/resource_saver.h"
#include "modules/webp/image_loader_webp.h"
#include "modules/webp/resource_saver_webp.h"

static Ref<ImageLoaderWebP> webp_loader;
static Ref<ResourceSaverWebP> resource_saver_webp;

void initialize_webp_module(ModuleInitializationLevel p_level) {
	if (p_level != INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	webp_loader.instantiate();
	ImageLoader::add_loader(webp_loader);
	resource_saver_webp.instantiate();
	ResourceSaver::add_resource_format_saver(resource_saver_webp);
}

void uninitialize_webp_module(ModuleInitializationLevel p_level) {
	if (p_level != INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	ImageLoader::remove_loader(webp_loader);
	webp_loader.unref();
	ResourceSaver::remove_resource_format_saver(resource_saver_webp);
	resource_saver_webp.unref();
}
