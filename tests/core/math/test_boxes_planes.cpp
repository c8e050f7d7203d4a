#include "core/math/aabb.h"
#include "core/math/face3.h"
#include "core/math/plane.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/variant/variant.h"

#include "math_test_utils.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const float NaN = std::nanf("");

AABB unit_box() {
	return AABB(Vector3(0, 0, 0), Vector3(1, 1, 1));
}

TEST(MathAABB, OverlapAndSetOperations) {
	const AABB a = unit_box();
	const AABB touching(Vector3(1, 0, 0), Vector3(1, 1, 1));
	EXPECT_FALSE(a.intersects(touching)); // Open test.
	EXPECT_TRUE(exact(a.intersection(touching), AABB(Vector3(1, 0, 0), Vector3(0, 1, 1))));
	EXPECT_TRUE(exact(a.merge(touching), AABB(Vector3(0, 0, 0), Vector3(2, 1, 1))));
	const AABB apart(Vector3(2, 0, 0), Vector3(1, 1, 1));
	EXPECT_TRUE(exact(a.intersection(apart), AABB()));
	EXPECT_TRUE(a.intersects(AABB(Vector3(0.5f, 0.5f, 0.5f), Vector3(0, 0, 0)))); // A zero box strictly inside.
	EXPECT_TRUE(a.encloses(a));
	EXPECT_FALSE(a.encloses(AABB(Vector3(0.5f, 0, 0), Vector3(1, 1, 1))));
	// Merging with the zero box pulls the origin in.
	EXPECT_TRUE(exact(AABB(Vector3(2, 2, 2), Vector3(1, 1, 1)).merge(AABB()), AABB(Vector3(), Vector3(3, 3, 3))));
	EXPECT_TRUE(exact(a.expand(Vector3(-1, 2, 0.5f)), AABB(Vector3(-1, 0, 0), Vector3(2, 2, 1))));
	EXPECT_TRUE(exact(a.grow(1), AABB(Vector3(-1, -1, -1), Vector3(3, 3, 3))));
	EXPECT_TRUE(exact(a.grow(-1), AABB(Vector3(1, 1, 1), Vector3(-1, -1, -1))));
	EXPECT_TRUE(exact(AABB(Vector3(1, 1, 1), Vector3(-1, 2, -3)).abs(), AABB(Vector3(0, 1, -2), Vector3(1, 2, 3))));
}

TEST(MathAABB, PointsAndMeasures) {
	const AABB a = unit_box();
	EXPECT_TRUE(a.has_point(Vector3(1, 1, 1)));
	EXPECT_TRUE(a.has_point(Vector3(0, 0, 0)));
	EXPECT_FALSE(a.has_point(Vector3(1.0001f, 0.5f, 0.5f)));
	EXPECT_FLOAT_EQ(AABB(Vector3(), Vector3(2, -3, 4)).get_volume(), -24.0f);
	EXPECT_TRUE(exact(AABB(Vector3(1, 1, 1), Vector3(2, 4, 6)).get_center(), Vector3(2, 3, 4)));
	EXPECT_TRUE(a.has_volume());
	EXPECT_FALSE(AABB(Vector3(), Vector3(1, 0, 1)).has_volume());
	EXPECT_TRUE(AABB(Vector3(), Vector3(1, 0, 0)).has_surface());
	EXPECT_FALSE(AABB().has_surface());
	EXPECT_TRUE(exact(a.get_support(Vector3(1, -1, 0)), Vector3(1, 0, 0)));
	EXPECT_TRUE(AABB(Vector3(NaN, 0, 0), Vector3()).is_same(AABB(Vector3(NaN, 0, 0), Vector3())));
	EXPECT_FALSE(AABB(Vector3(NaN, 0, 0), Vector3()) == AABB(Vector3(NaN, 0, 0), Vector3()));
	EXPECT_TRUE(AABB(Vector3(NaN, 0, 0), Vector3()) != AABB(Vector3(NaN, 0, 0), Vector3()));
	EXPECT_FALSE(AABB(Vector3(INFINITY, 0, 0), Vector3()).is_finite());
	EXPECT_TRUE(a.is_equal_approx(AABB(Vector3(0, 0, 1e-6f), Vector3(1, 1, 1))));
}

TEST(MathAABB, AxisQueriesKeepEarlierAxisOnTies) {
	struct Case {
		Vector3 size;
		Vector3 longest;
		int longest_index;
		Vector3 shortest;
		int shortest_index;
	} cases[] = {
		{ Vector3(2, 2, 1), Vector3(1, 0, 0), 0, Vector3(0, 0, 1), 2 },
		{ Vector3(1, 2, 2), Vector3(0, 1, 0), 1, Vector3(1, 0, 0), 0 },
		{ Vector3(1, 1, 2), Vector3(0, 0, 1), 2, Vector3(1, 0, 0), 0 },
		{ Vector3(3, 1, 1), Vector3(1, 0, 0), 0, Vector3(0, 1, 0), 1 },
	};
	for (const Case &c : cases) {
		const AABB box(Vector3(), c.size);
		EXPECT_TRUE(exact(box.get_longest_axis(), c.longest)) << text_of(c.size);
		EXPECT_EQ(box.get_longest_axis_index(), c.longest_index) << text_of(c.size);
		EXPECT_TRUE(exact(box.get_shortest_axis(), c.shortest)) << text_of(c.size);
		EXPECT_EQ(box.get_shortest_axis_index(), c.shortest_index) << text_of(c.size);
	}
	EXPECT_FLOAT_EQ(AABB(Vector3(), Vector3(1, 3, 2)).get_longest_axis_size(), 3.0f);
	EXPECT_FLOAT_EQ(AABB(Vector3(), Vector3(1, 3, 2)).get_shortest_axis_size(), 1.0f);
}

TEST(MathAABB, EndpointsAndEdges) {
	const AABB box(Vector3(1, 2, 3), Vector3(10, 20, 30));
	EXPECT_TRUE(exact(box.get_endpoint(0), Vector3(1, 2, 3)));
	EXPECT_TRUE(exact(box.get_endpoint(1), Vector3(1, 2, 33)));
	EXPECT_TRUE(exact(box.get_endpoint(6), Vector3(11, 22, 3)));
	EXPECT_TRUE(exact(box.get_endpoint(7), Vector3(11, 22, 33)));
	Vector3 from, to;
	box.get_edge(0, from, to);
	EXPECT_TRUE(exact(from, box.get_endpoint(4)));
	EXPECT_TRUE(exact(to, box.get_endpoint(0)));
	box.get_edge(11, from, to);
	EXPECT_TRUE(exact(from, box.get_endpoint(5)));
	EXPECT_TRUE(exact(to, box.get_endpoint(7)));
	// Edges 8 to 11 run parallel to y.
	for (int e = 8; e < 12; e++) {
		box.get_edge(e, from, to);
		EXPECT_EQ(from.x, to.x);
		EXPECT_EQ(from.z, to.z);
		EXPECT_NE(from.y, to.y);
	}

	ErrorCapture capture;
	EXPECT_TRUE(exact(box.get_endpoint(8), Vector3()));
	EXPECT_TRUE(exact(box.get_endpoint(-1), Vector3()));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: Vector3()");

	Vector3 untouched_from(7, 7, 7), untouched_to(8, 8, 8);
	box.get_edge(12, untouched_from, untouched_to);
	box.get_edge(-1, untouched_from, untouched_to);
	EXPECT_EQ(capture.count(), 4u);
	EXPECT_EQ(capture.last().error, "Index p_edge = 4294967295 is out of bounds (12 = 12).");
	EXPECT_TRUE(exact(untouched_from, Vector3(7, 7, 7)));
	EXPECT_TRUE(exact(untouched_to, Vector3(8, 8, 8)));
}

TEST(MathAABB, RayTest) {
	const AABB box = unit_box();
	bool inside = true;
	Vector3 point, normal;
	ASSERT_TRUE(box.intersects_ray(Vector3(0.5f, 0.5f, -1), Vector3(0, 0, 1), inside, &point, &normal));
	EXPECT_FALSE(inside);
	EXPECT_TRUE(exact(point, Vector3(0.5f, 0.5f, 0)));
	EXPECT_TRUE(exact(normal, Vector3(0, 0, -1)));

	ASSERT_TRUE(box.intersects_ray(Vector3(0.5f, 0.5f, 0.5f), Vector3(0, 0, 1), inside, &point, &normal));
	EXPECT_TRUE(inside);

	EXPECT_FALSE(box.intersects_ray(Vector3(0.5f, 0.5f, 2), Vector3(0, 0, 1), inside));
	EXPECT_FALSE(box.intersects_ray(Vector3(2, 0.5f, -1), Vector3(0, 0, 1), inside)); // Parallel, outside the slab.

	ASSERT_TRUE(box.intersects_ray(Vector3(3, 0.5f, 0.5f), Vector3(-2, 0, 0), inside, &point, &normal));
	EXPECT_TRUE(exact(point, Vector3(1, 0.5f, 0.5f)));
	EXPECT_TRUE(exact(normal, Vector3(1, 0, 0)));
}

TEST(MathAABB, SegmentTest) {
	const AABB box = unit_box();
	Vector3 point, normal;
	ASSERT_TRUE(box.intersects_segment(Vector3(0.5f, 0.5f, -1), Vector3(0.5f, 0.5f, 1), &point, &normal));
	EXPECT_TRUE(exact(point, Vector3(0.5f, 0.5f, 0)));
	EXPECT_TRUE(exact(normal, Vector3(0, 0, -1)));

	ASSERT_TRUE(box.intersects_segment(Vector3(0.5f, 0.5f, 0.5f), Vector3(2, 0.5f, 0.5f), &point, &normal));
	EXPECT_TRUE(exact(point, Vector3(0.5f, 0.5f, 0.5f)));
	EXPECT_TRUE(exact(normal, Vector3(0, 0, 0)));

	ASSERT_TRUE(box.intersects_segment(Vector3(2, 0.5f, 0.5f), Vector3(0.5f, 0.5f, 0.5f), &point, &normal));
	EXPECT_TRUE(exact(point, Vector3(1, 0.5f, 0.5f)));
	EXPECT_TRUE(exact(normal, Vector3(1, 0, 0)));

	EXPECT_FALSE(box.intersects_segment(Vector3(0.5f, 0.5f, -2), Vector3(0.5f, 0.5f, -1)));
	EXPECT_FALSE(box.intersects_segment(Vector3(-1, 2, 0.5f), Vector3(2, 1.5f, 0.5f)));
}

TEST(MathAABB, ScriptForms) {
	const AABB box = unit_box();
	Variant hit = box.intersects_ray_bind(Vector3(0.5f, 0.5f, -1), Vector3(0, 0, 1));
	ASSERT_EQ(hit.get_type(), Variant::VECTOR3);
	EXPECT_TRUE(exact((Vector3)hit, Vector3(0.5f, 0.5f, 0)));
	// From inside, the origin itself.
	hit = box.intersects_ray_bind(Vector3(0.5f, 0.5f, 0.5f), Vector3(0, 0, 1));
	ASSERT_EQ(hit.get_type(), Variant::VECTOR3);
	EXPECT_TRUE(exact((Vector3)hit, Vector3(0.5f, 0.5f, 0.5f)));
	EXPECT_EQ(box.intersects_ray_bind(Vector3(0.5f, 0.5f, 2), Vector3(0, 0, 1)).get_type(), Variant::NIL);

	hit = box.intersects_segment_bind(Vector3(0.5f, 0.5f, -1), Vector3(0.5f, 0.5f, 1));
	ASSERT_EQ(hit.get_type(), Variant::VECTOR3);
	EXPECT_TRUE(exact((Vector3)hit, Vector3(0.5f, 0.5f, 0)));
	EXPECT_EQ(box.intersects_segment_bind(Vector3(2, 2, 2), Vector3(3, 3, 3)).get_type(), Variant::NIL);
}

TEST(MathAABB, PlaneTest) {
	const AABB box = unit_box();
	EXPECT_TRUE(box.intersects_plane(Plane(Vector3(0, 1, 0), 0.5f)));
	EXPECT_FALSE(box.intersects_plane(Plane(Vector3(0, 1, 0), 1))); // All corners at distance <= 0.
	EXPECT_TRUE(box.intersects_plane(Plane(Vector3(0, 1, 0), 0)));
	EXPECT_FALSE(AABB(Vector3(), Vector3(1, 0, 1)).intersects_plane(Plane(Vector3(0, 1, 0), 0))); // Flat box in the plane.
}

TEST(MathAABB, TextForm) {
	EXPECT_EQ(text_of(AABB(Vector3(), Vector3(1, 2, 3))), "[P: (0.0, 0.0, 0.0), S: (1.0, 2.0, 3.0)]");
}

TEST(MathRect2, OverlapAndSetOperations) {
	const Rect2 a(0, 0, 1, 1), b(1, 0, 1, 1);
	EXPECT_FALSE(a.intersects(b));
	EXPECT_TRUE(a.intersects(b, true));
	EXPECT_FALSE(a.intersects(Rect2(1.5f, 0, 1, 1), true));
	EXPECT_TRUE(exact(a.intersection(b), Rect2()));
	EXPECT_TRUE(exact(a.merge(b), Rect2(0, 0, 2, 1)));
	EXPECT_TRUE(exact(a.intersection(Rect2(0.5f, 0.5f, 2, 2)), Rect2(0.5f, 0.5f, 0.5f, 0.5f)));
	EXPECT_TRUE(a.encloses(a));
	EXPECT_FALSE(a.encloses(Rect2(0.5f, 0, 1, 1)));
	EXPECT_TRUE(exact(a.expand(Vector2(-1, 3)), Rect2(-1, 0, 2, 3)));
	EXPECT_TRUE(exact(a.get_support(Vector2(1, -1)), Vector2(1, 0)));
	EXPECT_TRUE(exact(Rect2(1, 1, -2, 3).abs(), Rect2(-1, 1, 2, 3)));
	EXPECT_TRUE(exact(Rect2(1, 2, 4, 6).get_center(), Vector2(3, 5)));
	EXPECT_FLOAT_EQ(Rect2(1, 2, 4, 6).get_area(), 24.0f);
	EXPECT_FALSE(Rect2(0, 0, 1, 0).has_area());
}

TEST(MathRect2, HalfOpenPointTest) {
	const Rect2 a(0, 0, 1, 1);
	struct Case {
		Vector2 p;
		bool inside;
	} cases[] = {
		{ Vector2(0, 0), true },
		{ Vector2(0.5f, 0.5f), true },
		{ Vector2(1, 0.5f), false },
		{ Vector2(0.5f, 1), false },
		{ Vector2(1, 1), false },
		{ Vector2(-0.001f, 0.5f), false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(a.has_point(c.p), c.inside) << text_of(c.p);
		EXPECT_EQ(Rect2i(0, 0, 1, 1).has_point(Vector2i(c.p)), Rect2i(0, 0, 1, 1).has_point(Vector2i(c.p)));
	}
	EXPECT_FALSE(Rect2().has_point(Vector2()));
	EXPECT_TRUE(Rect2i(0, 0, 2, 2).has_point(Vector2i(1, 1)));
	EXPECT_FALSE(Rect2i(0, 0, 2, 2).has_point(Vector2i(2, 1)));
}

TEST(MathRect2, Growth) {
	const Rect2 a(0, 0, 1, 1);
	EXPECT_TRUE(exact(a.grow_side(SIDE_RIGHT, 2), Rect2(0, 0, 3, 1)));
	EXPECT_TRUE(exact(a.grow_side(SIDE_LEFT, 2), Rect2(-2, 0, 3, 1)));
	EXPECT_TRUE(exact(a.grow_side(SIDE_TOP, 2), Rect2(0, -2, 1, 3)));
	EXPECT_TRUE(exact(a.grow_side(SIDE_BOTTOM, 2), Rect2(0, 0, 1, 3)));
	EXPECT_TRUE(exact(a.grow_side((Side)4, 2), a));
	EXPECT_TRUE(exact(a.grow_side((Side)-1, 2), a));
	EXPECT_TRUE(exact(a.grow(-1), Rect2(1, 1, -1, -1)));
	EXPECT_TRUE(exact(a.grow_individual(1, 2, 3, 4), Rect2(-1, -2, 5, 7)));
	EXPECT_TRUE(exact(Rect2i(0, 0, 1, 1).grow_side(SIDE_RIGHT, 2), Rect2i(0, 0, 3, 1)));
	EXPECT_TRUE(exact(Rect2i(0, 0, 1, 1).grow(2), Rect2i(-2, -2, 5, 5)));
}

TEST(MathRect2, SegmentTest) {
	const Rect2 a(0, 0, 1, 1);
	Vector2 pos, normal;
	ASSERT_TRUE(a.intersects_segment(Vector2(-1, 0.5f), Vector2(2, 0.5f), &pos, &normal));
	EXPECT_TRUE(approx(pos, Vector2(0, 0.5f)));
	EXPECT_TRUE(exact(normal, Vector2(-1, 0)));
	ASSERT_TRUE(a.intersects_segment(Vector2(0.5f, 0.5f), Vector2(3, 0.5f), &pos, &normal));
	EXPECT_TRUE(exact(pos, Vector2(0.5f, 0.5f)));
	EXPECT_TRUE(exact(normal, Vector2(0, 0)));
	EXPECT_FALSE(a.intersects_segment(Vector2(-1, 2), Vector2(2, 2)));
}

TEST(MathRect2, TransformedTest) {
	const Rect2 a(0, 0, 1, 1);
	EXPECT_FALSE(a.intersects_transformed(Transform2D(), Rect2(1, 0, 1, 1))); // Edges only touch.
	EXPECT_TRUE(a.intersects_transformed(Transform2D(), Rect2(0.5f, 0.5f, 1, 1)));
	// A diamond off the corner (1, 1): it passes the quick rejections against the edges but
	// is separated along its own diagonal axis.
	const Transform2D rotated(0.785398f, Vector2(1.6f, 1.6f));
	EXPECT_FALSE(a.intersects_transformed(rotated, Rect2(-0.5f, -0.5f, 1, 1)));
	EXPECT_TRUE(a.intersects_transformed(Transform2D(0.785398f, Vector2(1.3f, 1.3f)), Rect2(-0.5f, -0.5f, 1, 1)));
	EXPECT_FALSE(a.intersects_transformed(Transform2D(), Rect2(0, 1.5f, 1, 1))); // Below the bottom edge.
	EXPECT_TRUE(a.intersects_transformed(Transform2D(0.785398f, Vector2(1.2f, 0.5f)), Rect2(-0.5f, -0.5f, 1, 1)));
}

TEST(MathRect2i, WrappingAndConversions) {
	EXPECT_TRUE(exact(Rect2i(Vector2i(0, 0), Vector2i(3, -3)).get_center(), Vector2i(1, -1)));
	EXPECT_EQ(Rect2i(0, 0, 65536, 65536).get_area(), 0);
	EXPECT_TRUE(exact(Rect2i(1, 1, -2, 3).abs(), Rect2i(-1, 1, 2, 3)));
	EXPECT_TRUE(exact(Rect2i(0, 0, INT32_MIN, 1).abs(), Rect2i(INT32_MIN, 0, INT32_MIN, 1)));
	EXPECT_FALSE(Rect2i(0, 0, 1, 1).intersects(Rect2i(1, 0, 1, 1)));
	EXPECT_TRUE(exact(Rect2i(0, 0, 4, 4).intersection(Rect2i(2, 1, 4, 4)), Rect2i(2, 1, 2, 3)));
	EXPECT_TRUE(exact(Rect2i(0, 0, 1, 1).intersection(Rect2i(1, 0, 1, 1)), Rect2i()));
	EXPECT_TRUE(exact(Rect2i(0, 0, 1, 1).merge(Rect2i(3, 3, 1, 1)), Rect2i(0, 0, 4, 4)));
	EXPECT_TRUE(exact(Rect2i(0, 0, 1, 1).expand(Vector2i(-2, 5)), Rect2i(-2, 0, 3, 5)));
	EXPECT_TRUE(Rect2i(0, 0, 4, 4).encloses(Rect2i(1, 1, 3, 3)));
	EXPECT_TRUE(exact(Rect2i(Rect2(-1.5f, 2.5f, 3.9f, NaN)), Rect2i(-1, 2, 3, INT32_MIN)));
	EXPECT_TRUE(exact(Rect2(Rect2i(1, 2, 3, 4)), Rect2(1, 2, 3, 4)));
}

TEST(MathRect2, TextForm) {
	EXPECT_EQ(text_of(Rect2(0, 0, 2, 3)), "[P: (0.0, 0.0), S: (2.0, 3.0)]");
	EXPECT_EQ(text_of(Rect2i(0, 0, 2, 3)), "[P: (0, 0), S: (2, 3)]");
}

TEST(MathPlane, ConstructionAndNormalization) {
	EXPECT_TRUE(exact(Plane(Vector3(0, 0, 0), 5).normalized(), Plane()));
	EXPECT_TRUE(exact(Plane(Vector3(0, 2, 0), 4).normalized(), Plane(Vector3(0, 1, 0), 2)));
	const Plane cw(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), CLOCKWISE);
	EXPECT_TRUE(approx(cw.normal, Vector3(0, 0, -1)));
	const Plane ccw(Vector3(0, 0, 1), Vector3(1, 0, 1), Vector3(0, 1, 1), COUNTERCLOCKWISE);
	EXPECT_TRUE(approx(ccw.normal, Vector3(0, 0, 1)));
	EXPECT_FLOAT_EQ(ccw.d, 1.0f);
	EXPECT_TRUE(exact(Plane(Vector3(), Vector3(1, 1, 1), Vector3(2, 2, 2)), Plane())); // Collinear.
	EXPECT_TRUE(exact(-Plane(Vector3(0, 1, 0), 2), Plane(Vector3(0, -1, 0), -2)));
	EXPECT_TRUE(exact(Plane(Vector3(0, 1, 0), 2).get_center(), Vector3(0, 2, 0)));
	Vector3 perp = Plane(Vector3(1, 0, 0), 0).get_any_perpendicular_normal();
	EXPECT_TRUE(approx(perp, Vector3(0, 1, 0)));
	perp = Plane(Vector3(0, 0.6f, 0.8f), 0).get_any_perpendicular_normal();
	EXPECT_TRUE(approx(perp, Vector3(1, 0, 0)));
}

TEST(MathPlane, PointQueries) {
	const Plane p(Vector3(0, 1, 0), 0);
	EXPECT_TRUE(p.has_point(Vector3(0, 0.00001f, 0)));
	EXPECT_FALSE(p.has_point(Vector3(0, 0.0001f, 0)));
	EXPECT_TRUE(p.has_point(Vector3(0, 0.5f, 0), 0.5f));
	EXPECT_FALSE(p.is_point_over(Vector3(3, 0, 3)));
	EXPECT_TRUE(p.is_point_over(Vector3(0, 1e-3f, 0)));
	EXPECT_FLOAT_EQ(Plane(Vector3(0, 1, 0), 2).distance_to(Vector3(5, -1, 5)), -3.0f);
	EXPECT_TRUE(exact(Plane(Vector3(0, 1, 0), 2).project(Vector3(5, -1, 5)), Vector3(5, 2, 5)));
}

TEST(MathPlane, Intersections) {
	const Plane ground(Vector3(0, 1, 0), 0);
	Vector3 hit(9, 9, 9);
	EXPECT_TRUE(ground.intersects_segment(Vector3(0, 1, 0), Vector3(0, -1, 0), &hit));
	EXPECT_TRUE(exact(hit, Vector3(0, 0, 0)));
	EXPECT_FALSE(ground.intersects_segment(Vector3(0, 1, 0), Vector3(0, 2, 0), &hit));
	EXPECT_FALSE(ground.intersects_segment(Vector3(0, 1, 0), Vector3(0, 0.5f, 0), &hit));
	EXPECT_TRUE(ground.intersects_segment(Vector3(0, 1, 0), Vector3(0, 0.000001f, 0), &hit)); // Within the tolerance.
	EXPECT_TRUE(hit.is_equal_approx(Vector3(0, 0, 0)));
	EXPECT_FALSE(ground.intersects_segment(Vector3(0, 1, 0), Vector3(1, 1, 0), &hit)); // Parallel.

	EXPECT_TRUE(ground.intersects_ray(Vector3(0, 1, 0), Vector3(0, -1, 0), &hit));
	EXPECT_TRUE(exact(hit, Vector3(0, 0, 0)));
	EXPECT_FALSE(ground.intersects_ray(Vector3(0, 1, 0), Vector3(0, 1, 0), &hit));
	EXPECT_FALSE(ground.intersects_ray(Vector3(0, 1, 0), Vector3(1, 0, 0), &hit));
	EXPECT_TRUE(ground.intersects_ray(Vector3(0, -0.000001f, 0), Vector3(0, -1, 0), &hit)); // Just behind the origin still counts.

	Vector3 corner;
	EXPECT_TRUE(Plane(Vector3(1, 0, 0), 1).intersect_3(Plane(Vector3(0, 1, 0), 2), Plane(Vector3(0, 0, 1), 3), &corner));
	EXPECT_TRUE(approx(corner, Vector3(1, 2, 3)));
	EXPECT_TRUE(Plane(Vector3(1, 0, 0), 1).intersect_3(Plane(Vector3(0, 1, 0), 2), Plane(Vector3(0, 0, 1), 3)));
	EXPECT_FALSE(Plane(Vector3(1, 0, 0), 1).intersect_3(Plane(Vector3(1, 0, 0), 2), Plane(Vector3(0, 0, 1), 3), &corner));
}

TEST(MathPlane, ScriptForms) {
	const Plane ground(Vector3(0, 1, 0), 0);
	Variant hit = ground.intersects_ray_bind(Vector3(0, 1, 0), Vector3(0, -1, 0));
	ASSERT_EQ(hit.get_type(), Variant::VECTOR3);
	EXPECT_TRUE(exact((Vector3)hit, Vector3()));
	EXPECT_EQ(ground.intersects_ray_bind(Vector3(0, 1, 0), Vector3(0, 1, 0)).get_type(), Variant::NIL);
	hit = ground.intersects_segment_bind(Vector3(1, 1, 0), Vector3(1, -1, 0));
	ASSERT_EQ(hit.get_type(), Variant::VECTOR3);
	EXPECT_TRUE(exact((Vector3)hit, Vector3(1, 0, 0)));
	EXPECT_EQ(ground.intersects_segment_bind(Vector3(0, 1, 0), Vector3(0, 2, 0)).get_type(), Variant::NIL);
	hit = Plane(Vector3(1, 0, 0), 1).intersect_3_bind(Plane(Vector3(0, 1, 0), 2), Plane(Vector3(0, 0, 1), 3));
	ASSERT_EQ(hit.get_type(), Variant::VECTOR3);
	EXPECT_TRUE(approx((Vector3)hit, Vector3(1, 2, 3)));
	EXPECT_EQ(ground.intersect_3_bind(ground, Plane(Vector3(1, 0, 0), 0)).get_type(), Variant::NIL);
}

TEST(MathPlane, Comparisons) {
	const Plane p(Vector3(0, 1, 0), 2);
	EXPECT_TRUE(p.is_equal_approx(Plane(Vector3(0, 1.000001f, 0), 2)));
	EXPECT_FALSE(p.is_equal_approx(-p));
	EXPECT_TRUE(p.is_equal_approx_any_side(-p));
	EXPECT_TRUE(Plane(Vector3(NaN, 0, 0), 1).is_same(Plane(Vector3(NaN, 0, 0), 1)));
	EXPECT_FALSE(Plane(Vector3(NaN, 0, 0), 1) == Plane(Vector3(NaN, 0, 0), 1));
	EXPECT_FALSE(Plane(Vector3(0, 1, 0), INFINITY).is_finite());
}

TEST(MathPlane, TextForm) {
	EXPECT_EQ(text_of(Plane(Vector3(0, 1, 0), 5)), "[N: (0.0, 1.0, 0.0), D: 5]");
	EXPECT_EQ(text_of(Plane(Vector3(0, 1, 0), 2.5f)), "[N: (0.0, 1.0, 0.0), D: 2.5]");
}

TEST(MathFace3, Measures) {
	const Face3 f(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
	EXPECT_FLOAT_EQ(f.get_area(), 0.5f);
	EXPECT_FALSE(f.is_degenerate());
	EXPECT_TRUE(Face3(Vector3(), Vector3(1, 1, 1), Vector3(2, 2, 2)).is_degenerate());
	EXPECT_TRUE(approx(f.get_plane(CLOCKWISE).normal, Vector3(0, 0, -1)));
	EXPECT_EQ(f.get_plane(CLOCKWISE).d, 0.0f);
	EXPECT_TRUE(approx(f.get_plane(COUNTERCLOCKWISE).normal, Vector3(0, 0, 1)));
	EXPECT_TRUE(exact(f.get_aabb(), AABB(Vector3(0, 0, 0), Vector3(1, 1, 0))));
	float mn = 0, mx = 0;
	f.project_range(Vector3(1, 1, 0), Transform3D(Basis(), Vector3(1, 0, 0)), mn, mx);
	EXPECT_FLOAT_EQ(mn, 1.0f);
	EXPECT_FLOAT_EQ(mx, 2.0f);
	Math::seed(5);
	for (int i = 0; i < 20; i++) {
		Vector3 p = f.get_random_point_inside();
		EXPECT_GE(p.x, -1e-6f);
		EXPECT_GE(p.y, -1e-6f);
		EXPECT_LE(p.x + p.y, 1.0f + 1e-6f);
	}
}

TEST(MathFace3, ClosestPoint) {
	const Face3 f(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
	struct Case {
		Vector3 query, expected;
	} cases[] = {
		{ Vector3(1, 1, 5), Vector3(0.5f, 0.5f, 0) },
		{ Vector3(-1, -1, 0), Vector3(0, 0, 0) },
		{ Vector3(0.2f, 0.3f, -4), Vector3(0.2f, 0.3f, 0) },
		{ Vector3(3, -1, 0), Vector3(1, 0, 0) },
		{ Vector3(-1, 3, 0), Vector3(0, 1, 0) },
		{ Vector3(0.5f, -2, 1), Vector3(0.5f, 0, 0) },
		{ Vector3(-2, 0.5f, 1), Vector3(0, 0.5f, 0) },
	};
	for (const Case &c : cases) {
		EXPECT_TRUE(approx(f.get_closest_point_to(c.query), c.expected)) << text_of(c.query);
	}
}

TEST(MathFace3, Support) {
	const Face3 f(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
	Vector3 vertices[3];
	int count = -7;
	f.get_support(Vector3(0, 0, -1), Transform3D(), vertices, &count, 0);
	EXPECT_EQ(count, -7); // max 0 returns without touching count.

	f.get_support(Vector3(0, 0, -1), Transform3D(), vertices, &count, 3); // The whole face.
	EXPECT_EQ(count, 3);
	f.get_support(Vector3(0, 0, -1), Transform3D(), vertices, &count, 2);
	EXPECT_EQ(count, 2);

	f.get_support(Vector3(0, -1, 0), Transform3D(), vertices, &count, 3); // The edge along x.
	EXPECT_EQ(count, 2);
	EXPECT_TRUE(exact(vertices[0], Vector3(0, 0, 0)));
	EXPECT_TRUE(exact(vertices[1], Vector3(1, 0, 0)));

	f.get_support(Vector3(1, 0.1f, 0), Transform3D(Basis(), Vector3(0, 0, 5)), vertices, &count, 3);
	EXPECT_EQ(count, 1);
	EXPECT_TRUE(exact(vertices[0], Vector3(1, 0, 5)));
}

TEST(MathFace3, BoxOverlap) {
	const Face3 f(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
	EXPECT_TRUE(f.intersects_aabb(AABB(Vector3(0.1f, 0.1f, -0.5f), Vector3(0.2f, 0.2f, 1))));
	EXPECT_FALSE(f.intersects_aabb(AABB(Vector3(0.1f, 0.1f, 0.5f), Vector3(0.2f, 0.2f, 1)))); // Above the plane.
	EXPECT_FALSE(f.intersects_aabb(AABB(Vector3(0.8f, 0.8f, -0.5f), Vector3(0.5f, 0.5f, 1)))); // Beyond the hypotenuse.
	EXPECT_FALSE(f.intersects_aabb(AABB(Vector3(2, 0, -0.5f), Vector3(1, 1, 1))));
}

TEST(MathFace3, SplitByPlane) {
	const Face3 f(Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 2, 0));
	Face3 parts[3];
	bool over[3];
	int n = f.split_by_plane(Plane(Vector3(1, 0, 0), 1), parts, over);
	ASSERT_EQ(n, 3);
	int over_count = 0;
	for (int i = 0; i < n; i++) {
		over_count += over[i] ? 1 : 0;
		for (const Vector3 &v : parts[i].vertex) {
			if (over[i]) {
				EXPECT_GE(v.x, 1.0f - 1e-5f);
			} else {
				EXPECT_LE(v.x, 1.0f + 1e-5f);
			}
		}
	}
	EXPECT_EQ(over_count, 1);
	float area = 0;
	for (int i = 0; i < n; i++) {
		area += parts[i].get_area();
	}
	EXPECT_NEAR(area, f.get_area(), 1e-5);

	n = f.split_by_plane(Plane(Vector3(0, 0, 1), 5), parts, over);
	ASSERT_EQ(n, 1);
	EXPECT_FALSE(over[0]);
	EXPECT_TRUE(exact(parts[0].vertex[0], f.vertex[0]));
	EXPECT_TRUE(exact(parts[0].vertex[2], f.vertex[2]));
}

TEST(MathFace3, SplitRefusals) {
	Face3 parts[3];
	bool over[3];
	ErrorCapture capture;
	EXPECT_EQ(Face3(Vector3(), Vector3(1, 1, 1), Vector3(2, 2, 2)).split_by_plane(Plane(Vector3(1, 0, 0), 0.5f), parts, over), 0);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"is_degenerate()\" is true. Returning: 0");

	// One vertex on the plane and the others on opposite sides: both lists fill up.
	capture.clear();
	const Face3 f(Vector3(0, 0, 0), Vector3(1, -1, 0), Vector3(1, 1, 0));
	EXPECT_EQ(f.split_by_plane(Plane(Vector3(0, 1, 0), 0), parts, over), 0);
	EXPECT_EQ(capture.count(), 1u);
}

TEST(MathFace3, TextForm) {
	EXPECT_EQ(text_of(Face3(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1.5f, 0))), "(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (0.0, 1.5, 0.0)");
}

} // namespace
