#include "modules/camera/register_types.h"

#include "modules/camera/camera_linux.h"

#include "core/object/object.h"
#include "core/os/memory.h"

static CameraServer *_create_camera_linux() {
	return memnew(CameraLinux);
}

void initialize_camera_module(ModuleInitializationLevel p_level) {
	if (p_level != INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	// Set-up creates the camera server after the modules, through this function.
	CameraServer::set_platform_create_function(_create_camera_linux);
}

void uninitialize_camera_module(ModuleInitializationLevel /*p_level*/) {
}
