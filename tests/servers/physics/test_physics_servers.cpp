#include "core/config/project_settings.h"
#include "core/math/math_funcs.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "servers/physics_server_2d.h"
#include "servers/physics_server_2d_dummy.h"
#include "servers/physics_server_3d.h"
#include "servers/physics_server_3d_dummy.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

void register_physics_classes() {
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
	ClassDB::register_abstract_class<PhysicsServer3D>();
	ClassDB::register_class<PhysicsServer3DManager>();
	ClassDB::register_abstract_class<PhysicsDirectBodyState3D>();
	ClassDB::register_abstract_class<PhysicsDirectSpaceState3D>();
	ClassDB::register_class<PhysicsTestMotionParameters3D>();
	ClassDB::register_class<PhysicsTestMotionResult3D>();
	ClassDB::register_class<PhysicsRayQueryParameters3D>();
	ClassDB::register_class<PhysicsPointQueryParameters3D>();
	ClassDB::register_class<PhysicsShapeQueryParameters3D>();
	ClassDB::register_class<PhysicsServer3DDummy>(true);
	ClassDB::register_class<PhysicsDirectSpaceState3DDummy>(true);
	ClassDB::register_class<PhysicsDirectBodyState3DDummy>(true);
}

// Bound defaults live in the class registry until it is emptied, as the engine does at exit.
class ClassRegistryCleanup : public testing::Environment {
public:
	void TearDown() override { ClassDB::cleanup(); }
};
const testing::Environment *const class_registry_cleanup = testing::AddGlobalTestEnvironment(new ClassRegistryCleanup);

class PhysicsServerTest : public testing::Test {
protected:
	ProjectSettings *settings = nullptr;

	void SetUp() override {
		settings = memnew(ProjectSettings);
		register_physics_classes();
	}
	void TearDown() override { memdelete(settings); }
};

Variant call_method(Object *p_object, const char *p_method, std::initializer_list<Variant> p_args, Callable::CallError &r_error) {
	std::vector<const Variant *> args;
	for (const Variant &arg : p_args) {
		args.push_back(&arg);
	}
	return p_object->callp(p_method, args.data(), (int)args.size(), r_error);
}

PhysicsServer2D *create_dummy_2d() {
	return memnew(PhysicsServer2DDummy);
}
PhysicsServer3D *create_dummy_3d() {
	return memnew(PhysicsServer3DDummy);
}
RefCounted *create_ref_counted() {
	return memnew(RefCounted);
}
PhysicsServer2D *create_with_argument(int) {
	return nullptr;
}

} // namespace

TEST_F(PhysicsServerTest, LastConstructedServerIsTheSingletonUntilAnyIsDestroyed) {
	EXPECT_EQ(PhysicsServer2D::get_singleton(), nullptr);
	PhysicsServer2D *engine = memnew(PhysicsServer2DDummy);
	PhysicsServer2D *wrapper = memnew(PhysicsServer2DDummy);
	EXPECT_EQ(PhysicsServer2D::get_singleton(), wrapper);
	memdelete(engine);
	EXPECT_EQ(PhysicsServer2D::get_singleton(), nullptr);
	memdelete(wrapper);

	PhysicsServer3D *server_3d = memnew(PhysicsServer3DDummy);
	EXPECT_EQ(PhysicsServer3D::get_singleton(), server_3d);
	memdelete(server_3d);
	EXPECT_EQ(PhysicsServer3D::get_singleton(), nullptr);
}

TEST_F(PhysicsServerTest, ConstructionDefinesTheSettingsOnceAndKeepsStoredValues) {
	struct Case {
		const char *key;
		Variant value;
	};
	const Case cases[] = {
		{ "physics/2d/default_gravity", 980.0 },
		{ "physics/2d/default_gravity_vector", Vector2(0, 1) },
		{ "physics/2d/default_linear_damp", 0.1 },
		{ "physics/2d/default_angular_damp", 1.0 },
		{ "physics/2d/sleep_threshold_linear", 2.0 },
		{ "physics/2d/sleep_threshold_angular", 0.13962634015954636 },
		{ "physics/2d/time_before_sleep", 0.5 },
		{ "physics/2d/solver/solver_iterations", 16 },
		{ "physics/2d/solver/contact_recycle_radius", 1.0 },
		{ "physics/2d/solver/contact_max_separation", 1.5 },
		{ "physics/2d/solver/contact_max_allowed_penetration", 0.3 },
		{ "physics/2d/solver/default_contact_bias", 0.8 },
		{ "physics/2d/solver/default_constraint_bias", 0.2 },
		{ "physics/3d/default_gravity", 9.8 },
		{ "physics/3d/default_gravity_vector", Vector3(0, -1, 0) },
		{ "physics/3d/default_linear_damp", 0.1 },
		{ "physics/3d/default_angular_damp", 0.1 },
		{ "physics/3d/sleep_threshold_linear", 0.1 },
		{ "physics/3d/sleep_threshold_angular", 0.13962634015954636 },
		{ "physics/3d/time_before_sleep", 0.5 },
		{ "physics/3d/solver/solver_iterations", 16 },
		{ "physics/3d/solver/contact_recycle_radius", 0.01 },
		{ "physics/3d/solver/contact_max_separation", 0.05 },
		{ "physics/3d/solver/contact_max_allowed_penetration", 0.01 },
		{ "physics/3d/solver/default_contact_bias", 0.8 },
	};
	EXPECT_FALSE(settings->has_setting("physics/2d/default_gravity"));
	PhysicsServer3D *server_3d = memnew(PhysicsServer3DDummy);
	PhysicsServer2D *server_2d = memnew(PhysicsServer2DDummy);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.key);
		EXPECT_TRUE(settings->get_setting(c.key) == c.value);
	}

	settings->set_setting("physics/2d/default_gravity", 500.0);
	PhysicsServer2D *wrapper = memnew(PhysicsServer2DDummy);
	EXPECT_EQ(double(settings->get_setting("physics/2d/default_gravity")), 500.0);

	memdelete(wrapper);
	memdelete(server_2d);
	memdelete(server_3d);
}

TEST_F(PhysicsServerTest, ScriptsSeeTheBoundOperationsOnly) {
	const char *bound_2d[] = { "body_test_motion", "circle_shape_create", "shape_get_data", "space_get_direct_state", "area_set_area_monitor_callback", "body_set_force_integration_callback", "body_get_direct_state", "joint_make_groove", "free_rid", "set_active", "get_process_info" };
	const char *hidden_2d[] = { "shape_collide", "body_collide_shape", "space_get_contacts", "space_get_contact_count", "init", "step", "sync", "flush_queries", "end_sync", "finish", "is_flushing_queries", "shape_set_custom_solver_bias", "area_set_pickable", "body_set_pickable", "body_get_collision_exceptions", "_body_test_motion" };
	for (const char *name : bound_2d) {
		EXPECT_TRUE(ClassDB::has_method("PhysicsServer2D", name)) << name;
	}
	for (const char *name : hidden_2d) {
		EXPECT_FALSE(ClassDB::has_method("PhysicsServer2D", name)) << name;
	}
	const char *bound_3d[] = { "body_test_motion", "custom_shape_create", "soft_body_pin_point", "generic_6dof_joint_get_flag", "body_set_axis_lock", "area_set_ray_pickable" };
	const char *hidden_3d[] = { "shape_create", "soft_body_update_rendering_server", "joint_make_hinge_simple", "body_set_user_flags", "body_get_user_flags", "soft_body_get_collision_exceptions", "init", "step" };
	for (const char *name : bound_3d) {
		EXPECT_TRUE(ClassDB::has_method("PhysicsServer3D", name)) << name;
	}
	for (const char *name : hidden_3d) {
		EXPECT_FALSE(ClassDB::has_method("PhysicsServer3D", name)) << name;
	}
	// The dummies add nothing of their own.
	EXPECT_FALSE(ClassDB::has_method("PhysicsServer2DDummy", "circle_shape_create", true));
}

TEST_F(PhysicsServerTest, EnumerationConstantsHaveTheirValues) {
	struct Case {
		const char *cls;
		const char *name;
		int64_t value;
	};
	const Case cases[] = {
		{ "PhysicsServer2D", "SPACE_PARAM_SOLVER_ITERATIONS", 8 },
		{ "PhysicsServer2D", "SHAPE_CUSTOM", 8 },
		{ "PhysicsServer2D", "AREA_PARAM_PRIORITY", 9 },
		{ "PhysicsServer2D", "BODY_PARAM_MAX", 10 },
		{ "PhysicsServer2D", "JOINT_TYPE_MAX", 3 },
		{ "PhysicsServer2D", "CCD_MODE_CAST_SHAPE", 2 },
		{ "PhysicsServer2D", "INFO_ISLAND_COUNT", 2 },
		{ "PhysicsServer3D", "SPACE_PARAM_SOLVER_ITERATIONS", 7 },
		{ "PhysicsServer3D", "SHAPE_SOFT_BODY", 9 },
		{ "PhysicsServer3D", "AREA_PARAM_WIND_ATTENUATION_FACTOR", 13 },
		{ "PhysicsServer3D", "SLIDER_JOINT_MAX", 22 },
		{ "PhysicsServer3D", "G6DOF_JOINT_ANGULAR_SPRING_EQUILIBRIUM_POINT", 21 },
		{ "PhysicsServer3D", "G6DOF_JOINT_FLAG_MAX", 6 },
		{ "PhysicsServer3D", "BODY_AXIS_ANGULAR_Z", 32 },
		{ "PhysicsServer3D", "HINGE_JOINT_MOTOR_MAX_IMPULSE", 7 },
	};
	for (const Case &c : cases) {
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant(c.cls, c.name, &found), c.value) << c.name;
		EXPECT_TRUE(found) << c.name;
	}
	bool found = true;
	ClassDB::get_integer_constant("PhysicsServer3D", "HINGE_JOINT_MAX", &found);
	EXPECT_FALSE(found);
}

TEST_F(PhysicsServerTest, DummyServer2DAnswersWithFixedValues) {
	PhysicsServer2DDummy *server = memnew(PhysicsServer2DDummy);
	EXPECT_EQ(server->space_get_direct_state(RID()), nullptr);
	EXPECT_EQ(server->body_get_direct_state(RID()), nullptr);
	server->init();

	const RID body = server->body_create();
	EXPECT_FALSE(body.is_valid());
	PhysicsDirectBodyState2D *state = server->body_get_direct_state(body);
	ASSERT_NE(state, nullptr);
	EXPECT_EQ(server->body_get_direct_state(RID::from_uint64(12345)), state);
	EXPECT_EQ(state->get_space_state(), server->space_get_direct_state(RID::from_uint64(99)));
	EXPECT_EQ(server->shape_get_type(server->rectangle_shape_create()), PhysicsServer2D::SHAPE_CIRCLE);

	server->body_set_state(body, PhysicsServer2D::BODY_STATE_TRANSFORM, Transform2D(1.0, Vector2(5, 5)));
	server->body_add_shape(body, RID(), Transform2D(2.0, Vector2(1, 1)), false);
	EXPECT_EQ(server->body_get_state(body, PhysicsServer2D::BODY_STATE_TRANSFORM).get_type(), Variant::NIL);
	EXPECT_TRUE(server->body_get_shape_transform(body, 0) == Transform2D());
	for (int i = 0; i < 3; i++) {
		server->step(1.0 / 60.0);
	}
	EXPECT_TRUE(server->space_get_contacts(RID()).is_empty());
	EXPECT_EQ(server->space_get_contact_count(RID()), 0);
	server->free_rid(RID::from_uint64(777));

	Vector2 results[2] = { Vector2(7, 7), Vector2(8, 8) };
	int count = 5;
	EXPECT_FALSE(server->shape_collide(RID(), Transform2D(), Vector2(), RID(), Transform2D(), Vector2(), results, 1, count));
	EXPECT_EQ(count, 5);
	EXPECT_EQ(results[0], Vector2(7, 7));

	PhysicsServer2D::MotionResult motion;
	motion.travel = Vector2(3, 4);
	EXPECT_FALSE(server->body_test_motion(body, PhysicsServer2D::MotionParameters(), &motion));
	EXPECT_EQ(motion.travel, Vector2(3, 4));

	List<RID> exceptions;
	exceptions.push_back(RID::from_uint64(1));
	server->body_get_collision_exceptions(body, &exceptions);
	EXPECT_EQ(exceptions.size(), 1);

	server->finish();
	EXPECT_EQ(server->body_get_direct_state(body), nullptr);
	memdelete(server);
}

TEST_F(PhysicsServerTest, DummySpaceStatesLeaveTheCallersRecordsAlone) {
	PhysicsServer2DDummy *server_2d = memnew(PhysicsServer2DDummy);
	PhysicsServer3DDummy *server_3d = memnew(PhysicsServer3DDummy);
	server_2d->init();
	server_3d->init();

	PhysicsDirectSpaceState2D *space_2d = server_2d->space_get_direct_state(RID());
	PhysicsDirectSpaceState2D::RayParameters ray;
	PhysicsDirectSpaceState2D::RayResult hit;
	hit.position = Vector2(1, 2);
	EXPECT_FALSE(space_2d->intersect_ray(ray, hit));
	EXPECT_EQ(hit.position, Vector2(1, 2));
	PhysicsDirectSpaceState2D::ShapeResult shapes[32];
	EXPECT_EQ(space_2d->intersect_point(PhysicsDirectSpaceState2D::PointParameters(), shapes, 32), 0);
	real_t safe = 0.25f;
	real_t unsafe = 0.75f;
	EXPECT_FALSE(space_2d->cast_motion(PhysicsDirectSpaceState2D::ShapeParameters(), safe, unsafe));
	EXPECT_EQ(safe, 0.25f);
	EXPECT_EQ(unsafe, 0.75f);

	PhysicsDirectSpaceState3D *space_3d = server_3d->space_get_direct_state(RID());
	PhysicsDirectSpaceState3D::ShapeRestInfo rest;
	rest.point = Vector3(1, 1, 1);
	EXPECT_FALSE(space_3d->cast_motion(PhysicsDirectSpaceState3D::ShapeParameters(), safe, unsafe, &rest));
	EXPECT_EQ(rest.point, Vector3(1, 1, 1));
	EXPECT_FALSE(space_3d->rest_info(PhysicsDirectSpaceState3D::ShapeParameters(), &rest));
	EXPECT_EQ(space_3d->get_closest_point_to_object_volume(RID(), Vector3(4, 5, 6)), Vector3());

	EXPECT_EQ(server_3d->shape_get_type(server_3d->box_shape_create()), PhysicsServer3D::SHAPE_SPHERE);
	EXPECT_TRUE(server_3d->area_get_transform(RID()) == Transform3D());
	EXPECT_TRUE(server_3d->soft_body_get_bounds(RID()) == AABB());
	PhysicsDirectBodyState3D *body_3d = server_3d->body_get_direct_state(RID());
	EXPECT_TRUE(body_3d->get_principal_inertia_axes() == Basis());
	EXPECT_EQ(body_3d->get_contact_collider_object(0), nullptr);

	server_3d->finish();
	server_2d->finish();
	memdelete(server_3d);
	memdelete(server_2d);
}

TEST_F(PhysicsServerTest, ScriptCallsWithBadValuesAreAcceptedWithoutHarm) {
	PhysicsServer2DDummy *server = memnew(PhysicsServer2DDummy);
	server->init();
	const real_t nan = std::numeric_limits<real_t>::quiet_NaN();
	const real_t inf = std::numeric_limits<real_t>::infinity();
	ErrorCapture errors;
	Callable::CallError ce;

	// Two arguments use the declared defaults.
	call_method(server, "area_add_shape", { RID(), RID() }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	call_method(server, "body_apply_impulse", { RID(), Vector2(1, 1) }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	call_method(server, "body_set_state", { RID::from_uint64(42), PhysicsServer2D::BODY_STATE_TRANSFORM, Transform2D(nan, Vector2(inf, nan)) }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	call_method(server, "body_set_state", { RID(), PhysicsServer2D::BODY_STATE_LINEAR_VELOCITY, Vector2(inf, -inf) }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	Variant state = call_method(server, "body_get_state", { RID(), PhysicsServer2D::BODY_STATE_TRANSFORM }, ce);
	EXPECT_EQ(state.get_type(), Variant::NIL);
	EXPECT_TRUE(errors.empty());

	// A call with too few arguments is the caller's error, reported by the call itself.
	call_method(server, "body_set_state", { RID() }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);

	Object *body_state = call_method(server, "body_get_direct_state", { RID() }, ce);
	ASSERT_NE(body_state, nullptr);
	EXPECT_EQ(body_state->get_class(), "PhysicsDirectBodyState2DDummy");
	EXPECT_EQ(body_state->get("step").get_type(), Variant::FLOAT);

	server->finish();
	memdelete(server);
}

TEST_F(PhysicsServerTest, ScriptMotionTestNeedsParameters) {
	PhysicsServer2DDummy *server_2d = memnew(PhysicsServer2DDummy);
	PhysicsServer3DDummy *server_3d = memnew(PhysicsServer3DDummy);
	{
		ErrorCapture errors;
		EXPECT_FALSE(server_2d->_body_test_motion(RID(), Ref<PhysicsTestMotionParameters2D>()));
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.last().error, "Condition \"p_parameters.is_null()\" is true. Returning: false");
		EXPECT_FALSE(server_3d->_body_test_motion(RID(), Ref<PhysicsTestMotionParameters3D>()));
		EXPECT_EQ(errors.count(), 2u);
	}
	ErrorCapture errors;
	Ref<PhysicsTestMotionParameters2D> parameters;
	parameters.instantiate();
	EXPECT_EQ(parameters->get_margin(), 0.08f);
	Ref<PhysicsTestMotionResult2D> result;
	result.instantiate();
	EXPECT_FALSE(server_2d->_body_test_motion(RID(), parameters, result));
	EXPECT_FALSE(server_2d->_body_test_motion(RID(), parameters));
	EXPECT_TRUE(errors.empty());
	EXPECT_EQ(result->get_collider(), nullptr);
	memdelete(server_3d);
	memdelete(server_2d);
}

TEST_F(PhysicsServerTest, ShapeCreateDispatchesOnTheType) {
	// Counts which creation operation the dispatch reached.
	class CountingServer : public PhysicsServer3DDummy {
	public:
		std::string last;
		RID custom_shape_create() override {
			last = "custom";
			return RID::from_uint64(1);
		}
		RID heightmap_shape_create() override {
			last = "heightmap";
			return RID::from_uint64(2);
		}
	};
	CountingServer *server = memnew(CountingServer);
	EXPECT_EQ(server->shape_create(PhysicsServer3D::SHAPE_CUSTOM), RID::from_uint64(1));
	EXPECT_EQ(server->last, "custom");
	EXPECT_EQ(server->shape_create(PhysicsServer3D::SHAPE_HEIGHTMAP), RID::from_uint64(2));
	server->last.clear();
	EXPECT_FALSE(server->shape_create(PhysicsServer3D::SHAPE_SOFT_BODY).is_valid());
	EXPECT_FALSE(server->shape_create(PhysicsServer3D::ShapeType(99)).is_valid());
	EXPECT_TRUE(server->last.empty());
	memdelete(server);
}

namespace {

// A body whose getters give fixed values and whose setters record what they got.
class RecordingBody2D : public PhysicsDirectBodyState2DDummy {
public:
	real_t step = 0;
	Vector2 gravity;
	real_t linear_damp = 0;
	real_t angular_damp = 0;
	Vector2 linear_velocity;
	real_t angular_velocity = 0;
	int setter_calls = 0;

	real_t get_step() const override { return step; }
	Vector2 get_total_gravity() const override { return gravity; }
	real_t get_total_linear_damp() const override { return linear_damp; }
	real_t get_total_angular_damp() const override { return angular_damp; }
	Vector2 get_linear_velocity() const override { return linear_velocity; }
	real_t get_angular_velocity() const override { return angular_velocity; }
	void set_linear_velocity(const Vector2 &p_velocity) override {
		linear_velocity = p_velocity;
		setter_calls++;
	}
	void set_angular_velocity(real_t p_velocity) override {
		angular_velocity = p_velocity;
		setter_calls++;
	}
	void integrate_forces() override { PhysicsDirectBodyState2D::integrate_forces(); }
	ObjectID collider;
	ObjectID get_contact_collider_id(int) const override { return collider; }
};

} // namespace

TEST_F(PhysicsServerTest, DefaultIntegrationAddsGravityThenDamps) {
	struct Case {
		const char *name;
		real_t step, damp, angular_damp;
		Vector2 gravity, velocity;
		real_t angular;
		Vector2 expected_velocity;
		real_t expected_angular;
	};
	const Case cases[] = {
		{ "zero step", 0, 0.5f, 0.5f, Vector2(0, 10), Vector2(3, 4), 2, Vector2(3, 4), 2 },
		{ "from rest", 0.5f, 1, 0, Vector2(0, 10), Vector2(), 0, Vector2(0, 10 * 0.5f * (1 - 0.5f)), 0 },
		{ "clamped to rest", 0.5f, 4, 2, Vector2(0, 10), Vector2(5, 5), 3, Vector2(), 0 },
		{ "negative damp grows", 0.5f, -1, -1, Vector2(), Vector2(2, 0), 2, Vector2(3, 0), 3 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		RecordingBody2D *body = memnew(RecordingBody2D);
		body->step = c.step;
		body->linear_damp = c.damp;
		body->angular_damp = c.angular_damp;
		body->gravity = c.gravity;
		body->linear_velocity = c.velocity;
		body->angular_velocity = c.angular;
		body->integrate_forces();
		EXPECT_NEAR(body->linear_velocity.x, c.expected_velocity.x, 1e-5);
		EXPECT_NEAR(body->linear_velocity.y, c.expected_velocity.y, 1e-5);
		EXPECT_NEAR(body->angular_velocity, c.expected_angular, 1e-5);
		EXPECT_EQ(body->setter_calls, 2);
		memdelete(body);
	}
}

TEST_F(PhysicsServerTest, ContactColliderObjectIsNullOnceFreed) {
	RecordingBody2D *body = memnew(RecordingBody2D);
	Object *collider = memnew(Object);
	body->collider = collider->get_instance_id();
	EXPECT_EQ(body->get_contact_collider_object(0), collider);
	memdelete(collider);
	EXPECT_EQ(body->get_contact_collider_object(0), nullptr);
	memdelete(body);
}

TEST_F(PhysicsServerTest, RegistryListsEnginesNewestFirstAndKeepsTheFirstDefault) {
	PhysicsServer2DManager *manager = memnew(PhysicsServer2DManager);
	settings->set_setting("physics/2d/physics_engine", "DEFAULT");
	manager->register_server("A", callable_mp_static(create_dummy_2d));
	manager->register_server("B", callable_mp_static(create_dummy_2d));
	EXPECT_EQ(settings->get_custom_property_infos()["physics/2d/physics_engine"].hint_string, "DEFAULT,B,A");
	EXPECT_EQ(manager->find_server_id("B"), 1);
	EXPECT_EQ(manager->find_server_id("b"), -1);

	ErrorCapture errors;
	manager->register_server("A", callable_mp_static(create_ref_counted));
	EXPECT_EQ(errors.last().error, "Condition \"find_server_id(p_name) != -1\" is true.");
	EXPECT_EQ(manager->get_servers_count(), 2);
	EXPECT_EQ(settings->get_custom_property_infos()["physics/2d/physics_engine"].hint_string, "DEFAULT,B,A");

	EXPECT_EQ(manager->new_default_server(), nullptr);
	manager->set_default_server("A", -1);
	EXPECT_EQ(manager->new_default_server(), nullptr);

	// Equal priorities keep the first proposal; a higher one takes over.
	manager->register_server("C", callable_mp_static(create_ref_counted));
	EXPECT_EQ(settings->get_custom_property_infos()["physics/2d/physics_engine"].hint_string, "DEFAULT,C,B,A");
	manager->set_default_server("A", 0);
	manager->set_default_server("C", 0);
	PhysicsServer2D *server = manager->new_default_server();
	ASSERT_NE(server, nullptr);
	memdelete(server);
	manager->set_default_server("C", 1);
	errors.clear();
	EXPECT_EQ(manager->new_default_server(), nullptr); // Not a 2D server: no server, no report.
	EXPECT_TRUE(errors.empty());

	manager->set_default_server("missing", 5);
	EXPECT_EQ(errors.last().error, "Condition \"id == -1\" is true.");
	EXPECT_EQ(manager->get_server_name(-1), "");
	EXPECT_EQ(manager->get_server_name(manager->get_servers_count()), "");
	EXPECT_EQ(manager->get_server_name(0), "A");
	EXPECT_EQ(manager->new_server("DEFAULT"), nullptr);
	memdelete(manager);
	EXPECT_EQ(PhysicsServer2DManager::get_singleton(), nullptr);
}

TEST_F(PhysicsServerTest, RegistryRejectsCreatorsThatYieldNoServer) {
	PhysicsServer3DManager *manager = memnew(PhysicsServer3DManager);
	settings->set_setting("physics/3d/physics_engine", "DEFAULT");
	manager->register_server("Dummy", callable_mp_static(create_dummy_3d));
	manager->register_server("Counted", callable_mp_static(create_ref_counted));
	manager->register_server("Argument", Callable(callable_mp_static(create_with_argument)));
	ErrorCapture errors;
	EXPECT_EQ(manager->new_server("Counted"), nullptr);
	EXPECT_TRUE(errors.empty());
	EXPECT_EQ(manager->new_server("Argument"), nullptr);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition \"ce.error != Callable::CallError::CALL_OK\" is true. Returning: nullptr");
	PhysicsServer3D *server = manager->new_server("Dummy");
	ASSERT_NE(server, nullptr);
	EXPECT_EQ(server->get_class(), "PhysicsServer3DDummy");
	memdelete(server);
	memdelete(manager);
}

TEST_F(PhysicsServerTest, DummyServesManyThreadsAtOnce) {
	PhysicsServer3DDummy *server = memnew(PhysicsServer3DDummy);
	server->init();
	PhysicsDirectBodyState3D *shared = server->body_get_direct_state(RID());
	std::atomic<int> mismatches{ 0 };
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&, t]() {
			for (int i = 0; i < 2000; i++) {
				const RID rid = RID::from_uint64(uint64_t(t) * 10000 + i);
				server->body_set_state(rid, PhysicsServer3D::BODY_STATE_LINEAR_VELOCITY, Vector3(i, t, 0));
				server->body_apply_impulse(rid, Vector3(1, 0, 0), Vector3());
				if (server->body_get_direct_state(rid) != shared || server->body_get_state(rid, PhysicsServer3D::BODY_STATE_LINEAR_VELOCITY).get_type() != Variant::NIL) {
					mismatches++;
				}
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(mismatches.load(), 0);
	server->finish();
	memdelete(server);
}

TEST_F(PhysicsServerTest, MotionParametersKeepExclusionsInFirstSeenOrder) {
	Ref<PhysicsTestMotionParameters2D> parameters;
	parameters.instantiate();
	EXPECT_TRUE(parameters->get_from() == Transform2D());
	EXPECT_TRUE(parameters->get_exclude_bodies().is_empty());
	EXPECT_TRUE(parameters->get_exclude_objects().is_empty());

	Object *object = memnew(Object);
	Array objects;
	objects.push_back(0);
	objects.push_back(5);
	objects.push_back(5);
	objects.push_back(object);
	objects.push_back("not an id");
	ErrorCapture errors;
	parameters->set_exclude_objects(objects);
	EXPECT_EQ(errors.count(), 2u);
	EXPECT_EQ(errors.last().error, "Condition \"object_id.is_null()\" is true. Continuing.");
	Array kept = parameters->get_exclude_objects();
	ASSERT_EQ(kept.size(), 2);
	EXPECT_EQ(int64_t(kept[0]), 5);
	EXPECT_EQ(uint64_t(int64_t(kept[1])), uint64_t(object->get_instance_id()));
	EXPECT_EQ(kept.get_typed_builtin(), Variant::INT);
	memdelete(object);

	TypedArray<RID> bodies;
	bodies.push_back(RID::from_uint64(9));
	bodies.push_back(RID::from_uint64(9));
	parameters->set_exclude_bodies(bodies);
	EXPECT_EQ(parameters->get_exclude_bodies().size(), 1);
	EXPECT_TRUE(parameters->get_parameters().exclude_bodies.has(RID::from_uint64(9)));

	Ref<PhysicsTestMotionParameters3D> parameters_3d;
	parameters_3d.instantiate();
	EXPECT_EQ(parameters_3d->get_margin(), 0.001f);
	EXPECT_EQ(parameters_3d->get_max_collisions(), 1);
	parameters_3d->set_max_collisions(99); // The engine judges the range when it runs.
	EXPECT_EQ(parameters_3d->get_max_collisions(), 99);
}

TEST_F(PhysicsServerTest, MotionResultGettersCheckTheCollisionIndex) {
	// Writes two collisions, the second against a live object.
	class CollidingServer : public PhysicsServer3DDummy {
	public:
		ObjectID collider;
		bool body_test_motion(RID, const MotionParameters &p_parameters, MotionResult *r_result) override {
			if (r_result) {
				r_result->collision_count = MIN(2, p_parameters.max_collisions);
				r_result->collisions[1].collider_id = collider;
				r_result->collisions[1].depth = 0.5f;
			}
			return true;
		}
	};
	CollidingServer *server = memnew(CollidingServer);
	Object *object = memnew(Object);
	server->collider = object->get_instance_id();
	Ref<PhysicsTestMotionParameters3D> parameters;
	parameters.instantiate();
	parameters->set_max_collisions(2);
	Ref<PhysicsTestMotionResult3D> result;
	result.instantiate();
	EXPECT_TRUE(server->_body_test_motion(RID(), parameters, result));
	EXPECT_EQ(result->get_collision_count(), 2);
	EXPECT_EQ(result->get_collider(1), object);
	EXPECT_EQ(result->get_collision_depth(1), 0.5f);
	EXPECT_EQ(result->get_collider(), nullptr);

	ErrorCapture errors;
	EXPECT_EQ(result->get_collision_depth(2), 0.0f);
	EXPECT_EQ(result->get_collider(-1), nullptr);
	EXPECT_EQ(errors.count(), 2u);
	memdelete(object);
	EXPECT_EQ(result->get_collider(1), nullptr);
	EXPECT_EQ(result->get_collider_id(1), server->collider);
	memdelete(server);
}

TEST_F(PhysicsServerTest, RenderingHandlerWithoutOverridesReportsOnce) {
	ClassDB::register_class<PhysicsServer3DRenderingServerHandler>();
	PhysicsServer3DRenderingServerHandler *handler = memnew(PhysicsServer3DRenderingServerHandler);
	ErrorCapture errors;
	handler->set_vertex(0, Vector3(1, 2, 3));
	handler->set_vertex(1, Vector3(1, 2, 3));
	handler->set_aabb(AABB());
	EXPECT_TRUE(errors.has("Required virtual method PhysicsServer3DRenderingServerHandler::_set_vertex must be overridden before calling."));
	size_t vertex_reports = 0;
	for (const CapturedError &e : errors.errors) {
		vertex_reports += (e.error + e.message).find("_set_vertex") != std::string::npos;
	}
	EXPECT_LE(vertex_reports, 1u);
	memdelete(handler);
}
