#include "modules/jpg/register_types.h"

#include "core/io/image_loader.h"
#include "modules/jpg/image_loader_libjpeg_turbo.h"
#include "modules/jpg/movie_writer_mjpeg.h"

static Ref<ImageLoaderLibJPEGTurbo> image_loader_libjpeg_turbo;
static MovieWriterMJPEG *writer_mjpeg = nullptr;

void initialize_jpg_module(ModuleInitializationLevel p_level) {
	if (p_level == INITIALIZATION_LEVEL_SERVERS) {
		writer_mjpeg = memnew(MovieWriterMJPEG);
		MovieWriter::add_writer(writer_mjpeg);
		return;
	}
	if (p_level != INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	image_loader_libjpeg_turbo.instantiate();
	ImageLoader::add_loader(image_loader_libjpeg_turbo);
}

void uninitialize_jpg_module(ModuleInitializationLevel p_level) {
	if (p_level == INITIALIZATION_LEVEL_SERVERS) {
		if (writer_mjpeg) {
			memdelete(writer_mjpeg);
			writer_mjpeg = nullptr;
		}
		return;
	}
	if (p_level != INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	ImageLoader::remove_loader(image_loader_libjpeg_turbo);
	image_loader_libjpeg_turbo.unref();
}
