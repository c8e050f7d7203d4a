#include "core/math/geometry_3d.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

const float NaN = std::numeric_limits<float>::quiet_NaN();

std::string vtext(const Vector3 &v) {
	return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

::testing::AssertionResult near3(const Vector3 &p_actual, const Vector3 &p_expected, float p_tolerance = 1e-4f) {
	if ((p_actual - p_expected).length() <= p_tolerance) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "got " << vtext(p_actual) << ", expected " << vtext(p_expected);
}

bool has_point(const Vector<Vector3> &p_points, const Vector3 &p_point) {
	for (const Vector3 &p : p_points) {
		if ((p - p_point).length() < 1e-4f) {
			return true;
		}
	}
	return false;
}

// --- Closest points ---

TEST(Geometry3DClosest, PointToSegment) {
	const Vector3 a(0, 0, 0), b(2, 0, 0);
	EXPECT_TRUE(near3(Geometry3D::get_closest_point_to_segment(Vector3(1, 5, 0), a, b), Vector3(1, 0, 0)));
	EXPECT_TRUE(near3(Geometry3D::get_closest_point_to_segment(Vector3(-4, 1, 1), a, b), a));
	EXPECT_TRUE(near3(Geometry3D::get_closest_point_to_segment(Vector3(9, 1, 1), a, b), b));
	EXPECT_TRUE(near3(Geometry3D::get_closest_point_to_segment_uncapped(Vector3(9, 1, 1), a, b), Vector3(9, 0, 0)));
	EXPECT_TRUE(near3(Geometry3D::get_closest_point_to_segment_uncapped(Vector3(-4, 1, 1), a, b), Vector3(-4, 0, 0)));
	EXPECT_EQ(Geometry3D::get_closest_point_to_segment(Vector3(5, 5, 5), a, a), a);
	EXPECT_EQ(Geometry3D::get_closest_point_to_segment_uncapped(Vector3(5, 5, 5), a, a), a);
}

TEST(Geometry3DClosest, BetweenSegments) {
	struct Case {
		const char *name;
		Vector3 p0, p1, q0, q1;
		Vector3 c1, c2;
	} cases[] = {
		{ "skew crossing", Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(0, -1, 1), Vector3(0, 1, 1), Vector3(0, 0, 0), Vector3(0, 0, 1) },
		{ "beyond both ends", Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 1, 0), Vector3(2, 3, 0), Vector3(1, 0, 0), Vector3(2, 1, 0) },
		{ "parallel overlapping", Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(1, 1, 0), Vector3(3, 1, 0), Vector3(1, 0, 0), Vector3(1, 1, 0) },
		{ "parallel apart", Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(3, 1, 0), Vector3(5, 1, 0), Vector3(1, 0, 0), Vector3(3, 1, 0) },
		{ "both degenerate", Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(1, 4, 5), Vector3(1, 4, 5), Vector3(1, 1, 1), Vector3(1, 4, 5) },
		{ "end to middle", Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(2, 3, 0), Vector3(2, 1, 0), Vector3(2, 0, 0), Vector3(2, 1, 0) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Vector3 c1, c2;
		Geometry3D::get_closest_points_between_segments(c.p0, c.p1, c.q0, c.q1, c1, c2);
		EXPECT_TRUE(near3(c1, c.c1));
		EXPECT_TRUE(near3(c2, c.c2));
		EXPECT_NEAR(Geometry3D::get_closest_distance_between_segments(c.p0, c.p1, c.q0, c.q1), (c.c2 - c.c1).length(), 1e-4f);
	}
}

// --- Triangles ---

TEST(Geometry3DTriangles, RayAndSegment) {
	const Vector3 a(0, 0, 0), b(2, 0, 0), c(0, 2, 0);
	Vector3 hit;
	EXPECT_TRUE(Geometry3D::ray_intersects_triangle(Vector3(0.5f, 0.5f, 3), Vector3(0, 0, -1), a, b, c, &hit));
	EXPECT_TRUE(near3(hit, Vector3(0.5f, 0.5f, 0)));
	EXPECT_TRUE(Geometry3D::ray_intersects_triangle(Vector3(0.5f, 0.5f, -3), Vector3(0, 0, 1), a, b, c)); // Both sides.
	EXPECT_FALSE(Geometry3D::ray_intersects_triangle(Vector3(0.5f, 0.5f, 0), Vector3(0, 0, -1), a, b, c)); // Starts on the plane.
	EXPECT_FALSE(Geometry3D::ray_intersects_triangle(Vector3(0.5f, 0.5f, 3), Vector3(0, 0, 1), a, b, c)); // Behind.
	EXPECT_FALSE(Geometry3D::ray_intersects_triangle(Vector3(3, 3, 3), Vector3(0, 0, -1), a, b, c)); // Beside.
	EXPECT_FALSE(Geometry3D::ray_intersects_triangle(Vector3(0.5f, 0.5f, 3), Vector3(1, 0, 0), a, b, c)); // Parallel.
	EXPECT_FALSE(Geometry3D::ray_intersects_triangle(Vector3(0.5f, 0.5f, 3), Vector3(NaN, 0, -1), a, b, c, &hit));

	EXPECT_TRUE(Geometry3D::segment_intersects_triangle(Vector3(0.5f, 0.5f, 1), Vector3(0.5f, 0.5f, 0), a, b, c, &hit)); // Far end touches.
	EXPECT_TRUE(near3(hit, Vector3(0.5f, 0.5f, 0)));
	EXPECT_FALSE(Geometry3D::segment_intersects_triangle(Vector3(0.5f, 0.5f, 2), Vector3(0.5f, 0.5f, 1), a, b, c)); // Too short.
	EXPECT_FALSE(Geometry3D::segment_intersects_triangle(Vector3(0.5f, 0.5f, 0), Vector3(0.5f, 0.5f, 1), a, b, c)); // Starts on it.
	EXPECT_FALSE(Geometry3D::segment_intersects_triangle(Vector3(1, 1, 0), Vector3(1, 1, 0), a, b, c)); // Zero length.
}

TEST(Geometry3DTriangles, BarycentricCoordinates) {
	const Vector3 a(0, 0, 0), b(2, 0, 0), c(0, 2, 0);
	EXPECT_TRUE(near3(Geometry3D::get_triangle_barycentric_coords(a, b, c, a), Vector3(1, 0, 0)));
	EXPECT_TRUE(near3(Geometry3D::get_triangle_barycentric_coords(a, b, c, Vector3(1, 1, 0)), Vector3(0, 0.5f, 0.5f)));
	EXPECT_TRUE(near3(Geometry3D::get_triangle_barycentric_coords(a, b, c, Vector3(-2, 0, 0)), Vector3(2, -1, 0)));
	EXPECT_EQ(Geometry3D::get_triangle_barycentric_coords(a, b, Vector3(4, 0, 0), Vector3(1, 1, 0)), Vector3());

	const Vector3 d(0, 0, 2);
	const Color at_d = Geometry3D::get_tetrahedron_barycentric_coords(a, b, c, d, d);
	EXPECT_NEAR(at_d.r, 0.0f, 1e-6f);
	EXPECT_NEAR(at_d.g, 0.0f, 1e-6f);
	EXPECT_NEAR(at_d.b, 0.0f, 1e-6f);
	EXPECT_NEAR(at_d.a, 1.0f, 1e-6f);
	const Color centre = Geometry3D::get_tetrahedron_barycentric_coords(a, b, c, d, Vector3(0.5f, 0.5f, 0.5f));
	EXPECT_NEAR(centre.r, 0.25f, 1e-6f);
	EXPECT_NEAR(centre.g, 0.25f, 1e-6f);
	EXPECT_NEAR(centre.b, 0.25f, 1e-6f);
	EXPECT_NEAR(centre.a, 0.25f, 1e-6f);
}

// --- Spheres, cylinders, convex sets ---

TEST(Geometry3DShapes, SegmentIntersectsSphere) {
	Vector3 hit, normal;
	EXPECT_TRUE(Geometry3D::segment_intersects_sphere(Vector3(-5, 0, 0), Vector3(5, 0, 0), Vector3(0, 0, 0), 2.0f, &hit, &normal));
	EXPECT_TRUE(near3(hit, Vector3(-2, 0, 0)));
	EXPECT_TRUE(near3(normal, Vector3(-1, 0, 0)));
	EXPECT_FALSE(Geometry3D::segment_intersects_sphere(Vector3(0, 0, 0), Vector3(5, 0, 0), Vector3(0, 0, 0), 2.0f)); // Starts inside.
	EXPECT_FALSE(Geometry3D::segment_intersects_sphere(Vector3(-5, 0, 0), Vector3(-3, 0, 0), Vector3(0, 0, 0), 2.0f)); // Ends short.
	EXPECT_FALSE(Geometry3D::segment_intersects_sphere(Vector3(-5, 3, 0), Vector3(5, 3, 0), Vector3(0, 0, 0), 2.0f)); // Misses.
	EXPECT_FALSE(Geometry3D::segment_intersects_sphere(Vector3(-5, 0, 0), Vector3(-5, 0, 0), Vector3(0, 0, 0), 9.0f)); // Zero length.
	EXPECT_FALSE(Geometry3D::segment_intersects_sphere(Vector3(-5, 0, 0), Vector3(5, NaN, 0), Vector3(0, 0, 0), 2.0f));
}

TEST(Geometry3DShapes, SegmentIntersectsCylinder) {
	struct Case {
		const char *name;
		Vector3 from, to;
		int axis;
		bool hit;
		Vector3 point, normal;
	} cases[] = {
		{ "side along z axis", Vector3(-5, 0, 0), Vector3(5, 0, 0), 2, true, Vector3(-1, 0, 0), Vector3(-1, 0, 0) },
		{ "cap along z axis", Vector3(0, 0, 5), Vector3(0, 0, -5), 2, true, Vector3(0, 0, 2), Vector3(0, 0, 1) },
		{ "side along y axis", Vector3(0, 1, 5), Vector3(0, 1, -5), 1, true, Vector3(0, 1, 1), Vector3(0, 0, 1) },
		{ "cap along x axis", Vector3(-9, 0.5f, 0), Vector3(9, 0.5f, 0), 0, true, Vector3(-2, 0.5f, 0), Vector3(-1, 0, 0) },
		{ "passes beside", Vector3(-5, 3, 0), Vector3(5, 3, 0), 2, false, Vector3(), Vector3() },
		{ "passes over the cap", Vector3(-5, 0, 3), Vector3(5, 0, 3), 2, false, Vector3(), Vector3() },
		{ "ends before", Vector3(-5, 0, 0), Vector3(-2, 0, 0), 2, false, Vector3(), Vector3() },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Vector3 hit, normal;
		EXPECT_EQ(Geometry3D::segment_intersects_cylinder(c.from, c.to, 4.0f, 1.0f, &hit, &normal, c.axis), c.hit);
		if (c.hit) {
			EXPECT_TRUE(near3(hit, c.point));
			EXPECT_TRUE(near3(normal, c.normal));
		}
	}
}

TEST(Geometry3DShapes, CylinderAxisIsChecked) {
	ErrorCapture capture;
	// A zero-length segment is refused before the axis is looked at.
	EXPECT_FALSE(Geometry3D::segment_intersects_cylinder(Vector3(1, 1, 1), Vector3(1, 1, 1), 2.0f, 1.0f, nullptr, nullptr, 3));
	EXPECT_TRUE(capture.empty());

	EXPECT_FALSE(Geometry3D::segment_intersects_cylinder(Vector3(-5, 0, 0), Vector3(5, 0, 0), 2.0f, 1.0f, nullptr, nullptr, 3));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_cylinder_axis > 2\" is true. Returning: false");
	EXPECT_EQ(capture.last().file, "core/math/geometry_3d.h");

	EXPECT_FALSE(Geometry3D::segment_intersects_cylinder(Vector3(-5, 0, 0), Vector3(5, 0, 0), 2.0f, 1.0f, nullptr, nullptr, -1));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Condition \"p_cylinder_axis < 0\" is true. Returning: false");
}

TEST(Geometry3DShapes, SegmentIntersectsConvex) {
	const Vector<Plane> box = Geometry3D::build_box_planes(Vector3(1, 1, 1));
	Vector3 hit, normal;
	EXPECT_TRUE(Geometry3D::segment_intersects_convex(Vector3(-5, 0.5f, 0), Vector3(5, 0.5f, 0), box.ptr(), box.size(), &hit, &normal));
	EXPECT_TRUE(near3(hit, Vector3(-1, 0.5f, 0)));
	EXPECT_EQ(normal, Vector3(-1, 0, 0));
	// Along a face plane's direction: the parallel planes do not reject it.
	EXPECT_TRUE(Geometry3D::segment_intersects_convex(Vector3(0, 0, 5), Vector3(0, 0, -5), box.ptr(), box.size(), &hit, &normal));
	EXPECT_EQ(normal, Vector3(0, 0, 1));
	EXPECT_FALSE(Geometry3D::segment_intersects_convex(Vector3(0, 0, 0), Vector3(5, 0, 0), box.ptr(), box.size(), &hit, &normal)); // Starts inside.
	// Parallel to the +y face but in front of it: a miss, not a hit at x = -1.
	EXPECT_FALSE(Geometry3D::segment_intersects_convex(Vector3(-5, 2, 0), Vector3(5, 2, 0), box.ptr(), box.size(), &hit, &normal));
	EXPECT_FALSE(Geometry3D::segment_intersects_convex(Vector3(-5, -2, 0.5f), Vector3(5, -2, 0.5f), box.ptr(), box.size(), &hit, &normal));
	// Parallel and lying on a face plane: it grazes the set.
	EXPECT_TRUE(Geometry3D::segment_intersects_convex(Vector3(-5, 1, 0), Vector3(5, 1, 0), box.ptr(), box.size(), &hit, &normal));
	EXPECT_FALSE(Geometry3D::segment_intersects_convex(Vector3(-5, 3, 0), Vector3(5, 0, 0), box.ptr(), box.size(), &hit, &normal)); // Outside.
	EXPECT_FALSE(Geometry3D::segment_intersects_convex(Vector3(-5, 0, 0), Vector3(-3, 0, 0), box.ptr(), box.size(), &hit, &normal)); // Short.
	EXPECT_FALSE(Geometry3D::segment_intersects_convex(Vector3(-5, 0, 0), Vector3(5, 0, 0), box.ptr(), 0, &hit, &normal)); // No planes.
	EXPECT_FALSE(Geometry3D::segment_intersects_convex(Vector3(-5, 0, 0), Vector3(NaN, 0, 0), box.ptr(), box.size(), &hit, &normal));
}

// --- Clipping and plane sets ---

TEST(Geometry3DPlanes, ClipPolygon) {
	const Plane plane(Vector3(1, 0, 0), 1.0f); // Keeps x < 1.
	const Vector<Vector3> square = { Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(2, 2, 0), Vector3(0, 2, 0) };
	const Vector<Vector3> clipped = Geometry3D::clip_polygon(square, plane);
	const Vector<Vector3> expected = { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 2, 0), Vector3(0, 2, 0) };
	ASSERT_EQ(clipped.size(), 4);
	for (int i = 0; i < 4; i++) {
		EXPECT_TRUE(near3(clipped[i], expected[i]));
	}

	EXPECT_EQ(Geometry3D::clip_polygon(square, Plane(Vector3(1, 0, 0), 5.0f)), square); // Wholly behind.
	EXPECT_TRUE(Geometry3D::clip_polygon(square, Plane(Vector3(1, 0, 0), -1.0f)).is_empty()); // Wholly in front.
	const Vector<Vector3> flat = { Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(1.000001f, 1, 1) };
	EXPECT_EQ(Geometry3D::clip_polygon(flat, plane), flat); // Within the tolerance of the plane.
	EXPECT_TRUE(Geometry3D::clip_polygon(Vector<Vector3>(), plane).is_empty());
}

TEST(Geometry3DPlanes, ConvexMeshPointsOfABox) {
	const Vector<Plane> planes = Geometry3D::build_box_planes(Vector3(1, 2, 3));
	ASSERT_EQ(planes.size(), 6);
	EXPECT_EQ(planes[0], Plane(Vector3(1, 0, 0), 1));
	EXPECT_EQ(planes[1], Plane(Vector3(-1, 0, 0), 1));
	EXPECT_EQ(planes[3], Plane(Vector3(0, -1, 0), 2));
	EXPECT_EQ(planes[5], Plane(Vector3(0, 0, -1), 3));

	const Vector<Vector3> points = Geometry3D::compute_convex_mesh_points(planes.ptr(), planes.size());
	EXPECT_EQ(points.size(), 8);
	for (int x = -1; x <= 1; x += 2) {
		for (int y = -2; y <= 2; y += 4) {
			for (int z = -3; z <= 3; z += 6) {
				EXPECT_TRUE(has_point(points, Vector3(x, y, z))) << x << " " << y << " " << z;
			}
		}
	}
	EXPECT_TRUE(Geometry3D::compute_convex_mesh_points(planes.ptr(), 2).is_empty());
}

TEST(Geometry3DPlanes, PrimitivePlaneSets) {
	const Vector<Plane> cyl = Geometry3D::build_cylinder_planes(2.0f, 6.0f, 4, Vector3::AXIS_Y);
	ASSERT_EQ(cyl.size(), 6);
	const Vector3 normals[6] = { Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3(0, 0, -1), Vector3(-1, 0, 0), Vector3(0, 1, 0), Vector3(0, -1, 0) };
	for (int i = 0; i < 6; i++) {
		EXPECT_TRUE(near3(cyl[i].normal, normals[i], 1e-6f)) << i;
		EXPECT_FLOAT_EQ(cyl[i].d, i < 4 ? 2.0f : 3.0f);
	}

	struct Count {
		int lats, lons;
		int expected;
	} counts[] = { { 0, 5, 5 }, { 1, 4, 12 }, { 3, 8, 56 }, { 2, 0, 0 } };
	for (const Count &c : counts) {
		EXPECT_EQ(Geometry3D::build_sphere_planes(1.0f, c.lats, c.lons, Vector3::AXIS_Z).size(), c.expected);
		EXPECT_EQ(Geometry3D::build_capsule_planes(1.0f, 4.0f, c.lons, c.lats, Vector3::AXIS_Z).size(), c.expected);
	}

	// Sphere: the top latitude is the axis itself, mirrored for the other pole.
	const Vector<Plane> sphere = Geometry3D::build_sphere_planes(2.0f, 1, 4, Vector3::AXIS_Z);
	EXPECT_TRUE(near3(sphere[1].normal, Vector3(0, 0, 1), 1e-6f));
	EXPECT_TRUE(near3(sphere[2].normal, Vector3(0, 0, -1), 1e-6f));
	EXPECT_FLOAT_EQ(sphere[2].d, 2.0f);
	// Capsule: the caps sit half the height further out.
	const Vector<Plane> capsule = Geometry3D::build_capsule_planes(2.0f, 6.0f, 4, 1, Vector3::AXIS_Z);
	EXPECT_FLOAT_EQ(capsule[0].d, 2.0f);
	EXPECT_FLOAT_EQ(capsule[1].d, 5.0f);
	EXPECT_FLOAT_EQ(capsule[2].d, 5.0f);
	EXPECT_TRUE(near3(capsule[2].normal, Vector3(0, 0, -1), 1e-6f));
}

TEST(Geometry3DPlanes, BadAxisIsReported) {
	ErrorCapture capture;
	EXPECT_TRUE(Geometry3D::build_cylinder_planes(1.0f, 1.0f, 4, 3).is_empty());
	EXPECT_TRUE(Geometry3D::build_sphere_planes(1.0f, 1, 4, -1).is_empty());
	EXPECT_TRUE(Geometry3D::build_capsule_planes(1.0f, 1.0f, 4, 1, 7).is_empty());
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.errors[0].error, "Index p_axis = 3 is out of bounds (3 = 3).");
	EXPECT_EQ(capture.errors[1].error, "Index p_axis = -1 is out of bounds (3 = 3).");
}

TEST(Geometry3DPlanes, TetrahedralizeDelaunay) {
	const Vector<Vector3> points = { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1) };
	const Vector<int32_t> tetra = Geometry3D::tetrahedralize_delaunay(points);
	ASSERT_EQ(tetra.size(), 4);
	int seen = 0;
	for (int32_t i : tetra) {
		ASSERT_GE(i, 0);
		ASSERT_LT(i, 4);
		seen |= 1 << i;
	}
	EXPECT_EQ(seen, 15);
	EXPECT_TRUE(Geometry3D::tetrahedralize_delaunay(Vector<Vector3>()).is_empty());
}

// --- Convex polyhedra from planes ---

TEST(Geometry3DPolyhedron, BoxFromPlanes) {
	const Geometry3D::PolyhedronData mesh = Geometry3D::build_convex_mesh(Geometry3D::build_box_planes(Vector3(1, 1, 1)));
	ASSERT_EQ(mesh.faces.size(), 6u);
	EXPECT_EQ(mesh.vertices.size(), 8u);
	EXPECT_EQ(mesh.edges.size(), 12u);
	for (const Geometry3D::PolyhedronData::Face &f : mesh.faces) {
		EXPECT_EQ(f.indices.size(), 4u);
		for (int32_t i : f.indices) {
			EXPECT_NEAR(f.plane.distance_to(mesh.vertices[i]), 0.0f, 1e-4f);
		}
	}
	for (const Geometry3D::PolyhedronData::Edge &e : mesh.edges) {
		EXPECT_GE(e.face_a, 0);
		EXPECT_GE(e.face_b, 0);
		EXPECT_NE(e.face_a, e.face_b);
	}
	for (const Vector3 &v : mesh.vertices) {
		EXPECT_TRUE(near3(v.abs(), Vector3(1, 1, 1)));
	}
}

TEST(Geometry3DPolyhedron, SinglePlaneGivesTheStartingQuad) {
	Vector<Plane> planes;
	planes.push_back(Plane(Vector3(0, 1, 0), 3.0f));
	const Geometry3D::PolyhedronData mesh = Geometry3D::build_convex_mesh(planes);
	ASSERT_EQ(mesh.faces.size(), 1u);
	EXPECT_EQ(mesh.vertices.size(), 4u);
	ASSERT_EQ(mesh.edges.size(), 4u);
	for (const Geometry3D::PolyhedronData::Edge &e : mesh.edges) {
		EXPECT_EQ(e.face_a, 0);
		EXPECT_EQ(e.face_b, -1);
	}
	for (const Vector3 &v : mesh.vertices) {
		EXPECT_FLOAT_EQ(v.y, 3.0f);
		EXPECT_FLOAT_EQ(Math::abs(v.x), 1024.0f);
		EXPECT_FLOAT_EQ(Math::abs(v.z), 1024.0f);
	}
}

TEST(Geometry3DPolyhedron, NearParallelAndOutsidePlanes) {
	Vector<Plane> planes = Geometry3D::build_box_planes(Vector3(1, 1, 1));
	planes.push_back(Plane(Vector3(1, 0, 0), 5.0f));
	Geometry3D::PolyhedronData mesh = Geometry3D::build_convex_mesh(planes);
	ASSERT_EQ(mesh.faces.size(), 7u);
	// The extra face lies on x = 5, clipped only by the four side planes.
	const Geometry3D::PolyhedronData::Face &extra = mesh.faces[6];
	EXPECT_EQ(extra.indices.size(), 4u);
	for (int32_t i : extra.indices) {
		EXPECT_TRUE(near3(Vector3(mesh.vertices[i].x, Math::abs(mesh.vertices[i].y), Math::abs(mesh.vertices[i].z)), Vector3(5, 1, 1)));
	}

	planes = Geometry3D::build_box_planes(Vector3(1, 1, 1));
	planes.push_back(Plane(Vector3(0.7071f, 0.7071f, 0), 10.0f));
	mesh = Geometry3D::build_convex_mesh(planes);
	EXPECT_EQ(mesh.faces.size(), 6u);
	EXPECT_EQ(mesh.vertices.size(), 8u);
}

TEST(Geometry3DPolyhedron, OptimizeVertices) {
	Geometry3D::PolyhedronData mesh;
	for (int i = 0; i < 6; i++) {
		mesh.vertices.push_back(Vector3(i, 0, 0));
	}
	Geometry3D::PolyhedronData::Face face;
	face.indices = { 5, 2, 5 };
	mesh.faces.push_back(face);
	mesh.optimize_vertices();
	ASSERT_EQ(mesh.faces[0].indices.size(), 3u);
	EXPECT_EQ(mesh.faces[0].indices[0], 0);
	EXPECT_EQ(mesh.faces[0].indices[1], 1);
	EXPECT_EQ(mesh.faces[0].indices[2], 0);
	ASSERT_EQ(mesh.vertices.size(), 2u);
	EXPECT_EQ(mesh.vertices[0], Vector3(5, 0, 0));
	EXPECT_EQ(mesh.vertices[1], Vector3(2, 0, 0));

	// Edges are renumbered after the faces; vertices only they use are kept.
	Geometry3D::PolyhedronData::Edge edge;
	edge.vertex_a = 1;
	edge.vertex_b = 0;
	mesh.edges.push_back(edge);
	mesh.vertices.push_back(Vector3(9, 9, 9));
	mesh.edges[0].vertex_b = 2;
	mesh.optimize_vertices();
	EXPECT_EQ(mesh.edges[0].vertex_a, 1);
	EXPECT_EQ(mesh.edges[0].vertex_b, 2);
	ASSERT_EQ(mesh.vertices.size(), 3u);
	EXPECT_EQ(mesh.vertices[2], Vector3(9, 9, 9));
}

TEST(Geometry3DPolyhedron, BoxOfPlanesRoundTripsThroughOptimize) {
	Geometry3D::PolyhedronData mesh = Geometry3D::build_convex_mesh(Geometry3D::build_box_planes(Vector3(2, 3, 4)));
	const LocalVector<Vector3> before = mesh.vertices;
	mesh.optimize_vertices();
	EXPECT_EQ(mesh.vertices.size(), before.size()); // Every vertex is used.
}

// --- Voxel wrapping ---

TEST(Geometry3DWrap, EmptyInput) {
	float error = -1.0f;
	EXPECT_TRUE(Geometry3D::wrap_geometry(Vector<Face3>(), &error).is_empty());
	EXPECT_NEAR(error, Vector3(0.02f, 0.02f, 0.02f).length(), 1e-6f);
}

TEST(Geometry3DWrap, SingleTriangle) {
	Vector<Face3> faces;
	faces.push_back(Face3(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 1)));
	float error = 0.0f;
	const Vector<Face3> wrapped = Geometry3D::wrap_geometry(faces, &error);
	// 2 cells per axis, each 0.51 wide.
	EXPECT_NEAR(error, Vector3(0.51f, 0.51f, 0.51f).length(), 1e-5f);
	ASSERT_FALSE(wrapped.is_empty());
	EXPECT_EQ(wrapped.size() % 2, 0);
	// Every corner lies on the grid, which spans -0.01 .. 1.01.
	for (const Face3 &f : wrapped) {
		for (int i = 0; i < 3; i++) {
			for (int axis = 0; axis < 3; axis++) {
				const float cell = (f.vertex[i][axis] + 0.01f) / 0.51f;
				EXPECT_NEAR(cell, Math::round(cell), 1e-4f);
				EXPECT_GE(cell, -1e-4f);
				EXPECT_LE(cell, 2.0001f);
			}
		}
	}
	// A closed surface: its face normals sum to zero.
	Vector3 sum;
	for (const Face3 &f : wrapped) {
		sum += (f.vertex[1] - f.vertex[0]).cross(f.vertex[2] - f.vertex[0]);
	}
	EXPECT_TRUE(near3(sum, Vector3()));
}

TEST(Geometry3DWrap, ClosedBoxFillsTheGrid) {
	// The twelve triangles of a closed box 50 units wide.
	Vector<Face3> faces;
	const float s = 50.0f;
	const Vector3 c[8] = { Vector3(0, 0, 0), Vector3(s, 0, 0), Vector3(s, s, 0), Vector3(0, s, 0), Vector3(0, 0, s), Vector3(s, 0, s), Vector3(s, s, s), Vector3(0, s, s) };
	const int quads[6][4] = { { 0, 1, 2, 3 }, { 4, 5, 6, 7 }, { 0, 1, 5, 4 }, { 3, 2, 6, 7 }, { 0, 3, 7, 4 }, { 1, 2, 6, 5 } };
	for (const auto &q : quads) {
		faces.push_back(Face3(c[q[0]], c[q[1]], c[q[2]]));
		faces.push_back(Face3(c[q[2]], c[q[3]], c[q[0]]));
	}
	const Vector<Face3> wrapped = Geometry3D::wrap_geometry(faces);
	EXPECT_EQ(wrapped.size(), 6 * 20 * 20 * 2);
	for (const Face3 &f : wrapped) {
		for (int i = 0; i < 3; i++) {
			const Vector3 v = f.vertex[i];
			const bool on_boundary = Math::abs(v.x + 0.01f) < 1e-3f || Math::abs(v.x - 50.01f) < 1e-3f ||
					Math::abs(v.y + 0.01f) < 1e-3f || Math::abs(v.y - 50.01f) < 1e-3f ||
					Math::abs(v.z + 0.01f) < 1e-3f || Math::abs(v.z - 50.01f) < 1e-3f;
			ASSERT_TRUE(on_boundary) << vtext(v);
		}
	}
}

TEST(Geometry3DWrap, IsolatedTrianglesGiveOneCubeEach) {
	// Two tiny triangles at opposite corners of an 11-cell grid.
	Vector<Face3> faces;
	faces.push_back(Face3(Vector3(0, 0, 0), Vector3(0.1f, 0, 0), Vector3(0, 0.1f, 0)));
	faces.push_back(Face3(Vector3(9.9f, 9.9f, 9.9f), Vector3(10, 9.9f, 9.9f), Vector3(10, 10, 10)));
	const Vector<Face3> wrapped = Geometry3D::wrap_geometry(faces);
	// 11 cells per axis; each triangle touches one corner cell: two cubes of 6 sides.
	EXPECT_EQ(wrapped.size(), 2 * 6 * 2);
}

TEST(Geometry3DWrap, NonFiniteTrianglesDoNotCrash) {
	Vector<Face3> faces;
	faces.push_back(Face3(Vector3(0, 0, 0), Vector3(NaN, 0, 0), Vector3(0, 1, 1)));
	faces.push_back(Face3(Vector3(0, 0, 0), Vector3(std::numeric_limits<float>::infinity(), 0, 0), Vector3(0, 1, 1)));
	const Vector<Face3> wrapped = Geometry3D::wrap_geometry(faces);
	EXPECT_LE(wrapped.size(), 6 * 20 * 20 * 20 * 2);
}

TEST(Geometry3DWrap, MarkOutsideStopsAtSolidCells) {
	// A 3x3x3 grid whose centre column is solid: the flood reaches every other cell.
	uint8_t storage[3][3][3] = {};
	uint8_t *rows[3][3];
	uint8_t **planes[3];
	for (int x = 0; x < 3; x++) {
		for (int y = 0; y < 3; y++) {
			rows[x][y] = storage[x][y];
		}
		planes[x] = rows[x];
	}
	for (int y = 0; y < 3; y++) {
		storage[1][y][1] = 1;
	}
	Geometry3D::_mark_outside(planes, 0, 0, 0, 3, 3, 3);
	for (int x = 0; x < 3; x++) {
		for (int y = 0; y < 3; y++) {
			for (int z = 0; z < 3; z++) {
				EXPECT_EQ(storage[x][y][z] & 3, (x == 1 && z == 1) ? 1 : 2) << x << y << z;
			}
		}
	}
	// Starting on a solid or already visited cell changes nothing.
	const uint8_t before = storage[2][2][2];
	Geometry3D::_mark_outside(planes, 2, 2, 2, 3, 3, 3);
	EXPECT_EQ(storage[2][2][2], before);
}

// --- Distance fields ---

TEST(Geometry3DDistance, LineOfThree) {
	const Vector<bool> voxels = { true, false, false };
	EXPECT_EQ(Geometry3D::generate_edf(voxels, Vector3i(3, 1, 1), false), Vector<uint32_t>({ 0, 1, 2 }));
	EXPECT_EQ(Geometry3D::generate_edf(voxels, Vector3i(3, 1, 1), true), Vector<uint32_t>({ 1, 0, 0 }));
	// The same line laid along the other axes.
	EXPECT_EQ(Geometry3D::generate_edf(voxels, Vector3i(1, 3, 1), false), Vector<uint32_t>({ 0, 1, 2 }));
	EXPECT_EQ(Geometry3D::generate_edf(voxels, Vector3i(1, 1, 3), false), Vector<uint32_t>({ 0, 1, 2 }));
}

TEST(Geometry3DDistance, NoSeedGivesTheWrappedInfinity) {
	const Vector<bool> voxels = { false, false };
	EXPECT_EQ(Geometry3D::generate_edf(voxels, Vector3i(2, 1, 1), false), Vector<uint32_t>({ 1410065408u, 1410065408u }));
}

TEST(Geometry3DDistance, MatchesBruteForce) {
	const Vector3i size(5, 4, 3);
	Vector<bool> voxels;
	for (int i = 0; i < size.x * size.y * size.z; i++) {
		voxels.push_back(i % 13 == 2 || i == 31);
	}
	const Vector<uint32_t> edf = Geometry3D::generate_edf(voxels, size, false);
	ASSERT_EQ(edf.size(), voxels.size());
	for (int z = 0; z < size.z; z++) {
		for (int y = 0; y < size.y; y++) {
			for (int x = 0; x < size.x; x++) {
				int best = 1 << 30;
				for (int i = 0; i < voxels.size(); i++) {
					if (!voxels[i]) {
						continue;
					}
					const int sx = i % size.x, sy = (i / size.x) % size.y, sz = i / (size.x * size.y);
					best = MIN(best, (sx - x) * (sx - x) + (sy - y) * (sy - y) + (sz - z) * (sz - z));
				}
				EXPECT_EQ(edf[x + y * size.x + z * size.x * size.y], (uint32_t)Math::sqrt((float)best)) << x << y << z;
			}
		}
	}
}

TEST(Geometry3DDistance, SizeMismatchesAreReported) {
	ErrorCapture capture;
	EXPECT_TRUE(Geometry3D::generate_edf({ true, false }, Vector3i(3, 1, 1), false).is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"(uint64_t)p_voxels.size() != float_count\" is true. Returning: Vector<uint32_t>()");
	EXPECT_TRUE(Geometry3D::generate_edf({ true }, Vector3i(-1, -1, 1), false).is_empty());
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_TRUE(Geometry3D::generate_edf(Vector<bool>(), Vector3i(0, 5, 5), false).is_empty());
	EXPECT_EQ(capture.count(), 2u); // An empty grid is fine.

	EXPECT_TRUE(Geometry3D::generate_sdf8({ 1, 2 }, { 1 }).is_empty());
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.last().error, "Condition \"p_positive.size() != p_negative.size()\" is true. Returning: Vector<int8_t>()");
}

TEST(Geometry3DDistance, SignedField) {
	const Vector<int8_t> sdf = Geometry3D::generate_sdf8({ 300, 0, 5, 0, 0xFFFFFFFFu }, { 0, 1410065408u, 0, 7, 0 });
	EXPECT_EQ(sdf, Vector<int8_t>({ 127, -128, 5, -7, -1 }));

	// Fed with both fields of one grid: positive outside the solid, negative inside.
	const Vector<bool> voxels = { false, true, true, true, false };
	const Vector<int8_t> field = Geometry3D::generate_sdf8(Geometry3D::generate_edf(voxels, Vector3i(5, 1, 1), false), Geometry3D::generate_edf(voxels, Vector3i(5, 1, 1), true));
	EXPECT_EQ(field, Vector<int8_t>({ 1, -1, -2, -1, 1 }));
}

} // namespace

TEST(GeometryFace3, RayAndSegmentForwardToTheTriangleTests) {
	const Face3 face(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
	Vector3 hit;
	EXPECT_TRUE(face.intersects_ray(Vector3(0.25, 0.25, 1), Vector3(0, 0, -1), &hit));
	EXPECT_TRUE(hit.is_equal_approx(Vector3(0.25, 0.25, 0)));
	EXPECT_FALSE(face.intersects_ray(Vector3(0.25, 0.25, 1), Vector3(0, 0, 1)));
	EXPECT_TRUE(face.intersects_segment(Vector3(0.25, 0.25, 1), Vector3(0.25, 0.25, -1), &hit));
	EXPECT_FALSE(face.intersects_segment(Vector3(0.25, 0.25, 1), Vector3(0.25, 0.25, 0.5)));
	EXPECT_FALSE(face.intersects_segment(Vector3(2, 2, 1), Vector3(2, 2, -1)));
}
