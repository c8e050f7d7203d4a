#include "servers/physics/register_physics_types.h"

#include "core/config/engine.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "servers/physics_server_2d.h"
#include "servers/physics_server_2d_dummy.h"
#include "servers/physics_server_3d.h"
#include "servers/physics_server_3d_dummy.h"

static PhysicsServer2DManager *physics_server_2d_manager = nullptr;
static PhysicsServer3DManager *physics_server_3d_manager = nullptr;

// The dummies are never wrapped for a physics thread: they keep no state to protect.
static PhysicsServer2D *_create_dummy_physics_server_2d() {
	return memnew(PhysicsServer2DDummy);
}

static PhysicsServer3D *_create_dummy_physics_server_3d() {
	return memnew(PhysicsServer3DDummy);
}

void register_physics_types() {
	if (!physics_server_3d_manager) {
		physics_server_3d_manager = memnew(PhysicsServer3DManager);
	}
	if (!physics_server_2d_manager) {
		physics_server_2d_manager = memnew(PhysicsServer2DManager);
	}

	ClassDB::register_abstract_class<PhysicsServer2D>();
	ClassDB::register_class<PhysicsServer2DManager>();
	ClassDB::register_abstract_class<PhysicsDirectBodyState2D>();
	ClassDB::register_abstract_class<PhysicsDirectSpaceState2D>();
	ClassDB::register_class<PhysicsTestMotionParameters2D>();
	ClassDB::register_class<PhysicsTestMotionResult2D>();
	ClassDB::register_class<PhysicsRayQueryParameters2D>();
	ClassDB::register_class<PhysicsPointQueryParameters2D>();
	ClassDB::register_class<PhysicsShapeQueryParameters2D>();
	ClassDB::register_class<PhysicsServer2DDummy>(true);
	ClassDB::register_class<PhysicsDirectSpaceState2DDummy>(true);
	ClassDB::register_class<PhysicsDirectBodyState2DDummy>(true);
	PhysicsServer2DManager::get_singleton()->register_server("Dummy", callable_mp_static(_create_dummy_physics_server_2d));

	ClassDB::register_abstract_class<PhysicsServer3D>();
	ClassDB::register_class<PhysicsServer3DManager>();
	ClassDB::register_abstract_class<PhysicsDirectBodyState3D>();
	ClassDB::register_abstract_class<PhysicsDirectSpaceState3D>();
	ClassDB::register_class<PhysicsTestMotionParameters3D>();
	ClassDB::register_class<PhysicsTestMotionResult3D>();
	ClassDB::register_class<PhysicsRayQueryParameters3D>();
	ClassDB::register_class<PhysicsPointQueryParameters3D>();
	ClassDB::register_class<PhysicsShapeQueryParameters3D>();
	ClassDB::register_class<PhysicsServer3DRenderingServerHandler>();
	ClassDB::register_class<PhysicsServer3DDummy>(true);
	ClassDB::register_class<PhysicsDirectSpaceState3DDummy>(true);
	ClassDB::register_class<PhysicsDirectBodyState3DDummy>(true);
	PhysicsServer3DManager::get_singleton()->register_server("Dummy", callable_mp_static(_create_dummy_physics_server_3d));

	Engine *engine = Engine::get_singleton();
	engine->add_singleton(Engine::Singleton("PhysicsServer2DManager", PhysicsServer2DManager::get_singleton()));
	engine->add_singleton(Engine::Singleton("PhysicsServer3DManager", PhysicsServer3DManager::get_singleton()));
}

void unregister_physics_types() {
	// The servers themselves are gone by now; the registries go last, 3D first.
	if (physics_server_3d_manager) {
		memdelete(physics_server_3d_manager);
		physics_server_3d_manager = nullptr;
	}
	if (physics_server_2d_manager) {
		memdelete(physics_server_2d_manager);
		physics_server_2d_manager = nullptr;
	}
}

void register_physics_singletons() {
	Engine *engine = Engine::get_singleton();
	engine->add_singleton(Engine::Singleton("PhysicsServer2D", PhysicsServer2D::get_singleton(), "PhysicsServer2D"));
	engine->add_singleton(Engine::Singleton("PhysicsServer3D", PhysicsServer3D::get_singleton(), "PhysicsServer3D"));
}
