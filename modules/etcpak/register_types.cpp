#include "modules/etcpak/register_types.h"

#include "modules/etcpak/image_decompress_etcpak.h"

void initialize_etcpak_module(ModuleInitializationLevel p_level) {
	if (p_level != INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	Image::_image_decompress_etc1_func = _decompress_etc;
	Image::_image_decompress_etc2_func = _decompress_etc;
}

void uninitialize_etcpak_module(ModuleInitializationLevel p_level) {
	// The decoder stays in its slots until the process ends.
	(void)p_level;
}
