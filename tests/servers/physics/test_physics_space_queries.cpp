#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "servers/physics_server_2d_dummy.h"
#include "servers/physics_server_3d_dummy.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

namespace {

// A space that reports what the test put into it and remembers what it was asked.
class ScriptedSpace2D : public PhysicsDirectSpaceState2DDummy {
public:
	int hits = 0;
	int contacts = 0;
	int last_max = -1;
	uint32_t last_mask = 0;
	Object *collider = nullptr;

	bool intersect_ray(const RayParameters &p_parameters, RayResult &r_result) override {
		last_mask = p_parameters.collision_mask;
		if (hits == 0) {
			return false;
		}
		r_result.position = Vector2(1, 2);
		r_result.normal = Vector2(0, -1);
		r_result.collider = collider;
		r_result.collider_id = collider ? collider->get_instance_id() : ObjectID();
		r_result.shape = 4;
		r_result.rid = RID::from_uint64(5);
		return true;
	}
	int intersect_point(const PointParameters &, ShapeResult *r_results, int p_result_max) override {
		last_max = p_result_max;
		int count = 0;
		for (; count < hits && count < p_result_max; count++) {
			r_results[count].shape = count;
		}
		return count;
	}
	bool cast_motion(const ShapeParameters &, real_t &p_closest_safe, real_t &p_closest_unsafe) override {
		if (hits == 0) {
			return false;
		}
		p_closest_safe = 0.25f;
		p_closest_unsafe = 0.5f;
		return true;
	}
	bool collide_shape(const ShapeParameters &, Vector2 *r_results, int p_result_max, int &r_result_count) override {
		last_max = p_result_max;
		r_result_count = MIN(contacts, p_result_max);
		for (int i = 0; i < r_result_count * 2; i++) {
			r_results[i] = Vector2(i, i);
		}
		return r_result_count > 0;
	}
};

class SpaceQueryTest : public testing::Test {
protected:
	ScriptedSpace2D *space = nullptr;

	void SetUp() override {
		ClassDB::register_abstract_class<PhysicsDirectSpaceState2D>();
		ClassDB::register_class<PhysicsDirectSpaceState2DDummy>(true);
		ClassDB::register_class<PhysicsRayQueryParameters2D>();
		ClassDB::register_class<PhysicsPointQueryParameters2D>();
		ClassDB::register_class<PhysicsShapeQueryParameters2D>();
		space = memnew(ScriptedSpace2D);
	}
	void TearDown() override { memdelete(space); }

	Variant query(const char *p_name, const Variant &p_parameters) {
		Callable::CallError ce;
		const Variant *args[] = { &p_parameters };
		return space->callp(p_name, args, 1, ce);
	}
	Variant query(const char *p_name, const Variant &p_parameters, int p_max) {
		Callable::CallError ce;
		const Variant max = p_max;
		const Variant *args[] = { &p_parameters, &max };
		return space->callp(p_name, args, 2, ce);
	}
};

} // namespace

TEST_F(SpaceQueryTest, RayResultsBecomeDictionaries) {
	Ref<PhysicsRayQueryParameters2D> ray = PhysicsRayQueryParameters2D::create(Vector2(), Vector2(10, 0));
	EXPECT_EQ(ray->get_collision_mask(), UINT32_MAX);
	EXPECT_EQ(ray->get_exclude().size(), 0);
	EXPECT_EQ(ray->get_exclude().get_typed_builtin(), Variant::RID);

	Dictionary miss = query("intersect_ray", ray);
	EXPECT_TRUE(miss.is_empty());
	EXPECT_EQ(space->last_mask, UINT32_MAX);

	space->hits = 1;
	Object *collider = memnew(Object);
	space->collider = collider;
	Dictionary hit = query("intersect_ray", ray);
	EXPECT_EQ(hit.size(), 6);
	EXPECT_EQ(Vector2(hit["position"]), Vector2(1, 2));
	EXPECT_EQ(int64_t(hit["collider_id"]), int64_t(uint64_t(collider->get_instance_id())));
	EXPECT_EQ(Object::cast_to<Object>(hit["collider"]), collider);
	EXPECT_EQ(int(hit["shape"]), 4);
	EXPECT_EQ(RID(hit["rid"]), RID::from_uint64(5));
	memdelete(collider);
}

TEST_F(SpaceQueryTest, ListQueriesReturnExactlyWhatWasFound) {
	Ref<PhysicsPointQueryParameters2D> point;
	point.instantiate();
	struct Case {
		int found, max, expected;
	};
	const Case cases[] = { { 3, 32, 3 }, { 3, 2, 2 }, { 3, 0, 0 }, { 0, 32, 0 } };
	for (const Case &c : cases) {
		space->hits = c.found;
		Array results = query("intersect_point", point, c.max);
		EXPECT_EQ(results.size(), c.expected);
		EXPECT_EQ(space->last_max, c.max);
		EXPECT_EQ(results.get_typed_builtin(), Variant::DICTIONARY);
		if (c.expected > 1) {
			EXPECT_EQ(int(Dictionary(results[1])["shape"]), 1);
		}
	}
	space->hits = 3;
	EXPECT_EQ(Array(query("intersect_point", point)).size(), 3); // Default maximum.

	Ref<PhysicsShapeQueryParameters2D> shape;
	shape.instantiate();
	space->contacts = 2;
	EXPECT_EQ(Array(query("collide_shape", shape, 32)).size(), 4);
	Array one = query("collide_shape", shape, 1);
	EXPECT_EQ(space->last_max, 1);
	EXPECT_EQ(one.size(), 2);
	space->contacts = 0;
	EXPECT_EQ(Array(query("collide_shape", shape, 32)).size(), 0);

	space->hits = 0;
	Vector<real_t> none = query("cast_motion", shape);
	EXPECT_TRUE(none.is_empty());
	space->hits = 1;
	Vector<real_t> fractions = query("cast_motion", shape);
	ASSERT_EQ(fractions.size(), 2);
	EXPECT_EQ(fractions[0], 0.25f);
	EXPECT_EQ(fractions[1], 0.5f);
}

TEST_F(SpaceQueryTest, NullParametersAndNegativeMaximumsGiveEmptyResults) {
	ErrorCapture errors;
	EXPECT_TRUE(Dictionary(query("intersect_ray", Variant())).is_empty());
	EXPECT_EQ(errors.last().error, "Condition \"p_ray_query.is_null()\" is true. Returning: Dictionary()");
	EXPECT_EQ(Array(query("intersect_point", Variant(), 4)).size(), 0);
	EXPECT_EQ(errors.last().error, "Condition \"p_point_query.is_null()\" is true. Returning: Array()");
	EXPECT_EQ(Array(query("intersect_shape", Variant(), 4)).size(), 0);
	EXPECT_EQ(errors.last().error, "Condition \"p_shape_query.is_null()\" is true. Returning: TypedArray<Dictionary>()");
	EXPECT_EQ(Vector<real_t>(query("cast_motion", Variant())).size(), 0);
	EXPECT_EQ(errors.last().error, "Condition \"p_shape_query.is_null()\" is true. Returning: Vector<real_t>()");
	EXPECT_EQ(Array(query("collide_shape", Variant(), 4)).size(), 0);
	EXPECT_EQ(errors.last().error, "Condition \"p_shape_query.is_null()\" is true. Returning: TypedArray<Vector2>()");
	EXPECT_TRUE(Dictionary(query("get_rest_info", Variant())).is_empty());
	EXPECT_EQ(errors.count(), 6u);

	Ref<PhysicsPointQueryParameters2D> point;
	point.instantiate();
	space->hits = 3;
	EXPECT_EQ(Array(query("intersect_point", point, -5)).size(), 0);
	Ref<PhysicsShapeQueryParameters2D> shape;
	shape.instantiate();
	space->contacts = 3;
	EXPECT_EQ(Array(query("collide_shape", shape, -5)).size(), 0);
}

TEST_F(SpaceQueryTest, ParametersKeepTheirExclusionsAndShape) {
	Ref<PhysicsShapeQueryParameters2D> shape;
	shape.instantiate();
	TypedArray<RID> exclude;
	exclude.push_back(RID::from_uint64(3));
	exclude.push_back(RID::from_uint64(1));
	exclude.push_back(RID::from_uint64(3));
	shape->set_exclude(exclude);
	TypedArray<RID> kept = shape->get_exclude();
	ASSERT_EQ(kept.size(), 2);
	EXPECT_EQ(RID(kept[0]), RID::from_uint64(3));
	EXPECT_EQ(RID(kept[1]), RID::from_uint64(1));

	ErrorCapture errors;
	shape->set_shape(Ref<Resource>());
	EXPECT_EQ(errors.last().error, "Condition \"p_shape_ref.is_null()\" is true.");
	Ref<Resource> resource;
	resource.instantiate();
	shape->set_shape(resource);
	shape->set_shape_rid(shape->get_shape_rid());
	EXPECT_EQ(shape->get_shape(), resource);
	shape->set_shape_rid(RID::from_uint64(77));
	EXPECT_TRUE(shape->get_shape().is_null());
	EXPECT_EQ(shape->get_shape_rid(), RID::from_uint64(77));

	shape->set_margin(-3.0f); // Stored as given.
	EXPECT_EQ(shape->get_margin(), -3.0f);
}

namespace {

// A 3D space that hits once, leaving the fields it does not know at their starting values.
class ScriptedSpace3D : public PhysicsDirectSpaceState3DDummy {
public:
	bool intersect_ray(const RayParameters &, RayResult &r_result) override {
		r_result.position = Vector3(1, 2, 3);
		return true;
	}
	bool cast_motion(const ShapeParameters &, real_t &p_closest_safe, real_t &, ShapeRestInfo *) override {
		p_closest_safe = 0.5f;
		return true;
	}
	bool collide_shape(const ShapeParameters &, Vector3 *r_results, int p_result_max, int &r_result_count) override {
		r_result_count = MIN(3, p_result_max);
		for (int i = 0; i < r_result_count * 2; i++) {
			r_results[i] = Vector3(i, 0, 0);
		}
		return true;
	}
};

} // namespace

TEST(SpaceQuery3DTest, QueriesFillTheirResultsAsTheEngineLeftThem) {
	ClassDB::register_abstract_class<PhysicsDirectSpaceState3D>();
	ClassDB::register_class<PhysicsDirectSpaceState3DDummy>(true);
	ClassDB::register_class<PhysicsRayQueryParameters3D>();
	ClassDB::register_class<PhysicsShapeQueryParameters3D>();
	ScriptedSpace3D *space = memnew(ScriptedSpace3D);

	Ref<PhysicsRayQueryParameters3D> ray = PhysicsRayQueryParameters3D::create(Vector3(), Vector3(0, 0, 10));
	EXPECT_EQ(ray->get_collision_mask(), UINT32_MAX);
	EXPECT_TRUE(ray->is_collide_with_bodies_enabled());
	EXPECT_FALSE(ray->is_collide_with_areas_enabled());
	EXPECT_FALSE(ray->is_hit_from_inside_enabled());
	EXPECT_TRUE(ray->is_hit_back_faces_enabled());
	Dictionary hit = space->call("intersect_ray", ray);
	EXPECT_EQ(hit.size(), 7);
	EXPECT_EQ(int(hit["face_index"]), -1);
	EXPECT_EQ(hit["collider"].get_validated_object(), nullptr);

	Ref<PhysicsShapeQueryParameters3D> shape;
	shape.instantiate();
	Vector<real_t> fractions = space->call("cast_motion", shape);
	ASSERT_EQ(fractions.size(), 2);
	EXPECT_EQ(fractions[0], 0.5f);
	EXPECT_EQ(fractions[1], 1.0f);
	Array points = space->call("collide_shape", shape);
	EXPECT_EQ(points.size(), 6);
	EXPECT_EQ(points.get_typed_builtin(), Variant::VECTOR3);

	ErrorCapture errors;
	EXPECT_EQ(Array(space->call("intersect_point", Variant())).size(), 0);
	EXPECT_EQ(errors.last().error, "Condition \"p_point_query.is_null()\" is true. Returning: TypedArray<Dictionary>()");
	memdelete(space);
}
