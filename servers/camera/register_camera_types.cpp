#include "servers/camera/register_camera_types.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "core/os/memory.h"
#include "servers/camera/camera_feed.h"
#include "servers/camera/camera_server.h"

static CameraServer *camera_server = nullptr;

void register_camera_types() {
	ClassDB::register_class<CameraServer>();
	ClassDB::register_class<CameraFeed>();
}

void setup_camera_server() {
	ERR_FAIL_COND(camera_server != nullptr);
	camera_server = CameraServer::create();
	if (Engine::get_singleton()) {
		Engine::get_singleton()->add_singleton(Engine::Singleton("CameraServer", camera_server));
	}
}

void unregister_camera_types() {
	if (camera_server) {
		if (Engine::get_singleton() && Engine::get_singleton()->has_singleton("CameraServer")) {
			Engine::get_singleton()->remove_singleton("CameraServer");
		}
		memdelete(camera_server);
		camera_server = nullptr;
	}
}
