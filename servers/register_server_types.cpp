#include "servers/register_server_types.h"
#include "servers/camera/register_camera_types.h"
#include "servers/physics/register_physics_types.h"
#include "servers/rendering/register_rendering_types.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "servers/display/display_server.h"
#include "servers/display/display_server_headless.h"
#include "servers/display/native_menu.h"
#include "servers/movie_writer/movie_writer.h"
#include "servers/movie_writer/movie_writer_pngwav.h"

static MovieWriterPNGWAV *writer_pngwav = nullptr;

// Features only a rendering server can confirm; none until that server exists.
static bool server_feature_query(const String & /*p_feature*/) {
	return false;
}

void register_server_types() {
	OS::get_singleton()->begin_timing("Servers", "Register Extensions");

	// The layouts through which extensions exchange query results with the text and
	// physics servers; their sizes are part of the extension interface.
	ClassDB::register_native_struct("Glyph", "int start = -1;int end = -1;uint8_t count = 0;uint8_t repeat = 1;uint16_t flags = 0;float x_off = 0.f;float y_off = 0.f;float advance = 0.f;RID font_rid;int font_size = 0;int32_t index = 0", 48);
	ClassDB::register_native_struct("CaretInfo", "Rect2 leading_caret;Rect2 trailing_caret;TextServer::Direction leading_direction;TextServer::Direction trailing_direction", 40);

	OS::get_singleton()->set_server_feature_test(server_feature_query);

	ClassDB::register_abstract_class<DisplayServer>();
	register_rendering_types();
	ClassDB::register_class<NativeMenu>();
	register_camera_types();
	ClassDB::register_class<MovieWriter>(true);

	ClassDB::register_native_struct("PhysicsServer2DExtensionRayResult", "Vector2 position;Vector2 normal;RID rid;ObjectID collider_id;Object *collider;int shape", 48);
	ClassDB::register_native_struct("PhysicsServer2DExtensionShapeResult", "RID rid;ObjectID collider_id;Object *collider;int shape", 32);
	ClassDB::register_native_struct("PhysicsServer2DExtensionShapeRestInfo", "Vector2 point;Vector2 normal;RID rid;ObjectID collider_id;int shape;Vector2 linear_velocity", 48);
	ClassDB::register_native_struct("PhysicsServer2DExtensionMotionResult", "Vector2 travel;Vector2 remainder;Vector2 collision_point;Vector2 collision_normal;Vector2 collider_velocity;real_t collision_depth;real_t collision_safe_fraction;real_t collision_unsafe_fraction;int collision_local_shape;ObjectID collider_id;RID collider;int collider_shape", 80);
	define_project_setting_with_hint(PropertyInfo(Variant::STRING, "physics/2d/physics_engine", PROPERTY_HINT_ENUM, "DEFAULT"), "DEFAULT");

	ClassDB::register_native_struct("PhysicsServer3DExtensionRayResult", "Vector3 position;Vector3 normal;RID rid;ObjectID collider_id;Object *collider;int shape;int face_index", 56);
	ClassDB::register_native_struct("PhysicsServer3DExtensionShapeResult", "RID rid;ObjectID collider_id;Object *collider;int shape", 32);
	ClassDB::register_native_struct("PhysicsServer3DExtensionShapeRestInfo", "Vector3 point;Vector3 normal;RID rid;ObjectID collider_id;int shape;Vector3 linear_velocity", 56);
	ClassDB::register_native_struct("PhysicsServer3DExtensionMotionCollision", "Vector3 position;Vector3 normal;Vector3 collider_velocity;Vector3 collider_angular_velocity;real_t depth;int local_shape;ObjectID collider_id;RID collider;int collider_shape", 80);
	ClassDB::register_native_struct("PhysicsServer3DExtensionMotionResult", "Vector3 travel;Vector3 remainder;real_t collision_depth;real_t collision_safe_fraction;real_t collision_unsafe_fraction;PhysicsServer3DExtensionMotionCollision collisions[32];int collision_count", 2608);
	define_project_setting_with_hint(PropertyInfo(Variant::STRING, "physics/3d/physics_engine", PROPERTY_HINT_ENUM, "DEFAULT"), "DEFAULT");
	register_physics_types();

	writer_pngwav = memnew(MovieWriterPNGWAV);
	MovieWriter::add_writer(writer_pngwav);

	OS::get_singleton()->end_timing("Servers", "Register Extensions");
}

void unregister_server_types() {
	OS::get_singleton()->begin_timing("Servers", "Unregister Extensions");
	// The writer list has no removal: it is emptied with the writer it points to.
	MovieWriter::clear_writers();
	unregister_physics_types();
	if (writer_pngwav) {
		memdelete(writer_pngwav);
		writer_pngwav = nullptr;
	}
	OS::get_singleton()->end_timing("Servers", "Unregister Extensions");
}

void register_server_singletons() {
	OS::get_singleton()->begin_timing("Servers", "Register Singletons");
	// Audio, camera, rendering, navigation, physics and XR join this list with their servers.
	Engine *engine = Engine::get_singleton();
	engine->add_singleton(Engine::Singleton("DisplayServer", DisplayServer::get_singleton(), "DisplayServer"));
	engine->add_singleton(Engine::Singleton("NativeMenu", NativeMenu::get_singleton(), "NativeMenu"));
	register_physics_singletons();
	OS::get_singleton()->end_timing("Servers", "Register Singletons");
}
