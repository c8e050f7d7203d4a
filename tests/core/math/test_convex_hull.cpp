#include "core/math/convex_hull.h"

#include "core/math/random_pcg.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

typedef ConvexHullInternal::Rational64 Rational64;
typedef ConvexHullInternal::Int128 Int128;

Vector<Vector3> make_points(const std::vector<Vector3> &p_points) {
	Vector<Vector3> v;
	for (const Vector3 &p : p_points) {
		v.push_back(p);
	}
	return v;
}

Vector<Vector3> random_cloud(uint64_t p_seed, int p_count, float p_scale) {
	RandomPCG rng(p_seed);
	Vector<Vector3> v;
	for (int i = 0; i < p_count; i++) {
		v.push_back(Vector3(rng.randf() * 2.0f - 1.0f, rng.randf() * 2.0f - 1.0f, rng.randf() * 2.0f - 1.0f) * p_scale);
	}
	return v;
}

// Checks what every closed hull must satisfy: Euler's formula, two distinct faces per
// edge, faces lying on their outward planes and all input points behind every plane.
::testing::AssertionResult is_valid_closed_hull(const PolyhedronData &p_mesh, const Vector<Vector3> &p_input, float p_tolerance) {
	const int v = p_mesh.vertices.size();
	const int e = p_mesh.edges.size();
	const int f = p_mesh.faces.size();
	if (v - e + f != 2) {
		return ::testing::AssertionFailure() << "Euler: V=" << v << " E=" << e << " F=" << f;
	}
	std::set<std::pair<int, int>> seen;
	for (const PolyhedronData::Edge &edge : p_mesh.edges) {
		if (edge.vertex_a >= edge.vertex_b || edge.vertex_b >= v) {
			return ::testing::AssertionFailure() << "bad edge vertices " << edge.vertex_a << "," << edge.vertex_b;
		}
		if (edge.face_a < 0 || edge.face_b < 0 || edge.face_a >= f || edge.face_b >= f || edge.face_a == edge.face_b) {
			return ::testing::AssertionFailure() << "bad edge faces " << edge.face_a << "," << edge.face_b;
		}
		if (!seen.insert({ edge.vertex_a, edge.vertex_b }).second) {
			return ::testing::AssertionFailure() << "duplicate edge";
		}
	}
	int index_total = 0;
	for (const PolyhedronData::Face &face : p_mesh.faces) {
		if (face.indices.size() < 3) {
			return ::testing::AssertionFailure() << "face with " << face.indices.size() << " indices";
		}
		if (!face.plane.normal.is_normalized()) {
			return ::testing::AssertionFailure() << "face plane is not normalised";
		}
		index_total += face.indices.size();
		for (int32_t idx : face.indices) {
			const float d = face.plane.distance_to(p_mesh.vertices[idx]);
			if (std::fabs(d) > p_tolerance) {
				return ::testing::AssertionFailure() << "vertex " << idx << " off its face plane by " << d;
			}
		}
		for (int i = 0; i < p_input.size(); i++) {
			const float d = face.plane.distance_to(p_input[i]);
			if (d > p_tolerance) {
				return ::testing::AssertionFailure() << "input point " << i << " outside a face plane by " << d;
			}
		}
	}
	if (index_total != 2 * e) {
		return ::testing::AssertionFailure() << "face indices " << index_total << " != 2E " << 2 * e;
	}
	return ::testing::AssertionSuccess();
}

TEST(ConvexHullArithmetic, Int128FullProductMatchesNative) {
	const uint64_t values[] = { 0, 1, 0xFFFFFFFFULL, 0x100000000ULL, 0xFFFFFFFFFFFFFFFFULL, 0x123456789ABCDEF0ULL, 0x8000000000000000ULL };
	for (uint64_t a : values) {
		for (uint64_t b : values) {
			const unsigned __int128 expected = (unsigned __int128)a * b;
			const Int128 p = Int128::mul(a, b);
			EXPECT_EQ(p.low, (uint64_t)expected) << a << " * " << b;
			EXPECT_EQ(p.high, (uint64_t)(expected >> 64)) << a << " * " << b;
		}
	}
	EXPECT_EQ(Int128(5, 1).ucmp(Int128(7, 0)), 1);
	EXPECT_EQ(Int128(5, 1).ucmp(Int128(6, 1)), -1);
	EXPECT_EQ(Int128(5, 1).ucmp(Int128(5, 1)), 0);
}

TEST(ConvexHullArithmetic, Rational64SignsAndSpecialValues) {
	const Rational64 half(1, 2);
	EXPECT_EQ(half.sign, 1);
	const Rational64 neg(3, -4);
	EXPECT_EQ(neg.sign, -1);
	EXPECT_EQ(neg.numerator, 3u);
	EXPECT_EQ(neg.denominator, 4u);
	const Rational64 minus_inf(-5, 0);
	EXPECT_TRUE(minus_inf.is_negative_infinity());
	EXPECT_FALSE(minus_inf.is_nan());
	const Rational64 nan(0, 0);
	EXPECT_TRUE(nan.is_nan());
	// The most negative numerator is taken without overflow.
	const Rational64 extreme(INT64_MIN, 1);
	EXPECT_EQ(extreme.sign, -1);
	EXPECT_EQ(extreme.numerator, 0x8000000000000000ULL);

	EXPECT_LT(Rational64(1, 3).compare(Rational64(1, 2)), 0);
	EXPECT_GT(Rational64(2, 3).compare(Rational64(1, 2)), 0);
	EXPECT_EQ(Rational64(2, 4).compare(Rational64(1, 2)), 0);
	EXPECT_LT(Rational64(-2, 3).compare(Rational64(-1, 2)), 0);
	// Products beyond 64 bits still compare exactly.
	EXPECT_LT(Rational64(INT64_MAX - 1, INT64_MAX).compare(Rational64(INT64_MAX, INT64_MAX - 1)), 0);

	// 0/0 equals every other value of sign 0.
	EXPECT_EQ(nan.compare(Rational64(0, 7)), 0);
	EXPECT_EQ(Rational64(0, 7).compare(nan), 0);
	// Minus infinity lies below every finite negative value.
	EXPECT_LT(minus_inf.compare(Rational64(-1000000, 1)), 0);
	EXPECT_LT(minus_inf.compare(Rational64(-1, 1000000)), 0);
	EXPECT_GT(Rational64(-1, 1000000).compare(minus_inf), 0);
}

struct AxisCase {
	Vector3 size;
	int max_axis;
	int mid_axis;
	int min_axis;
	bool negated;
};

TEST(ConvexHullLattice, AxisOrderAndOrientation) {
	const AxisCase cases[] = {
		{ { 1, 1, 1 }, 0, 1, 2, true },
		{ { 3, 2, 1 }, 0, 1, 2, true },
		{ { 1, 2, 3 }, 2, 1, 0, false },
		{ { 2, 3, 1 }, 1, 0, 2, false },
		{ { 1, 3, 2 }, 1, 2, 0, true },
		{ { 3, 1, 2 }, 0, 2, 1, false },
		{ { 2, 1, 3 }, 2, 0, 1, true },
		{ { 2, 2, 1 }, 0, 1, 2, true },
	};
	for (const AxisCase &c : cases) {
		const Vector3 pts[2] = { Vector3(), c.size };
		ConvexHullInternal hull;
		hull.compute(pts, 2);
		EXPECT_EQ(hull.max_axis, c.max_axis);
		EXPECT_EQ(hull.mid_axis, c.mid_axis);
		EXPECT_EQ(hull.min_axis, c.min_axis);
		const Vector3 expected = c.size / 10216.0f * (c.negated ? -1.0f : 1.0f);
		EXPECT_EQ(hull.scaling, expected);
		EXPECT_EQ(hull.offset, Vector3());
	}
}

TEST(ConvexHull, EmptyInputFails) {
	PolyhedronData mesh;
	mesh.vertices.push_back(Vector3(1, 2, 3));
	EXPECT_EQ(ConvexHull::convex_hull(Vector<Vector3>(), mesh), FAILED);
	EXPECT_TRUE(mesh.vertices.is_empty());
	EXPECT_TRUE(mesh.edges.is_empty());
	EXPECT_TRUE(mesh.faces.is_empty());
}

TEST(ConvexHull, SinglePointAndRepeatsGiveOneVertex) {
	for (int copies : { 1, 5 }) {
		Vector<Vector3> pts;
		for (int i = 0; i < copies; i++) {
			pts.push_back(Vector3(1.5f, -2.0f, 3.25f));
		}
		PolyhedronData mesh;
		ErrorCapture capture;
		ASSERT_EQ(ConvexHull::convex_hull(pts, mesh), OK);
		EXPECT_TRUE(capture.empty());
		ASSERT_EQ(mesh.vertices.size(), 1u);
		EXPECT_EQ(mesh.vertices[0], Vector3(1.5f, -2.0f, 3.25f));
		EXPECT_TRUE(mesh.edges.is_empty());
		EXPECT_TRUE(mesh.faces.is_empty());
	}
}

TEST(ConvexHull, TwoPointsGiveOneEdgeAndAFlatFace) {
	PolyhedronData mesh;
	ErrorCapture capture;
	ASSERT_EQ(ConvexHull::convex_hull(make_points({ { 0, 0, 0 }, { 1, 2, 3 } }), mesh), OK);
	ASSERT_EQ(mesh.vertices.size(), 2u);
	ASSERT_EQ(mesh.edges.size(), 1u);
	EXPECT_EQ(mesh.edges[0].vertex_a, 0);
	EXPECT_EQ(mesh.edges[0].vertex_b, 1);
	EXPECT_EQ(mesh.edges[0].face_a, 0);
	EXPECT_EQ(mesh.edges[0].face_b, 0);
	ASSERT_EQ(mesh.faces.size(), 1u);
	EXPECT_EQ(mesh.faces[0].indices, (LocalVector<int32_t>{ 1, 0 }));
	EXPECT_EQ(mesh.faces[0].plane, Plane());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Too few vertices per face.");
	EXPECT_EQ(capture.last().type, ERR_HANDLER_WARNING);
}

TEST(ConvexHull, CubeWithInteriorAndDuplicatePoints) {
	std::vector<Vector3> raw;
	for (int i = 0; i < 8; i++) {
		raw.push_back(Vector3((i & 1) ? 1 : -1, (i & 2) ? 1 : -1, (i & 4) ? 1 : -1));
	}
	// Face centres, edge midpoints, the centre and repeated corners add nothing.
	raw.push_back(Vector3(0, 0, 1));
	raw.push_back(Vector3(1, 0, 0));
	raw.push_back(Vector3(1, 1, 0));
	raw.push_back(Vector3(0, 0, 0));
	raw.push_back(Vector3(1, 1, 1));
	raw.push_back(Vector3(-1, -1, -1));
	const Vector<Vector3> pts = make_points(raw);

	PolyhedronData mesh;
	ErrorCapture capture;
	ASSERT_EQ(ConvexHull::convex_hull(pts, mesh), OK);
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(mesh.vertices.size(), 8u);
	EXPECT_EQ(mesh.edges.size(), 12u);
	ASSERT_EQ(mesh.faces.size(), 6u);
	for (const Vector3 &v : mesh.vertices) {
		EXPECT_EQ(v.abs(), Vector3(1, 1, 1));
	}
	std::set<std::vector<float>> normals;
	for (const PolyhedronData::Face &face : mesh.faces) {
		EXPECT_EQ(face.indices.size(), 4u);
		EXPECT_FLOAT_EQ(face.plane.d, 1.0f);
		normals.insert({ face.plane.normal.x, face.plane.normal.y, face.plane.normal.z });
	}
	// Six distinct outward axis normals.
	EXPECT_EQ(normals.size(), 6u);
	EXPECT_TRUE(is_valid_closed_hull(mesh, pts, 1e-4f));
}

TEST(ConvexHull, TetrahedronFacesPointOutward) {
	const Vector<Vector3> pts = make_points({ { 0, 0, 0 }, { 4, 0, 0 }, { 0, 4, 0 }, { 0, 0, 4 } });
	PolyhedronData mesh;
	ASSERT_EQ(ConvexHull::convex_hull(pts, mesh), OK);
	EXPECT_EQ(mesh.vertices.size(), 4u);
	EXPECT_EQ(mesh.edges.size(), 6u);
	EXPECT_EQ(mesh.faces.size(), 4u);
	EXPECT_TRUE(is_valid_closed_hull(mesh, pts, 1e-4f));
	// Equal extents mirror the lattice, so the smallest lattice x (the first vertex of the
	// output) comes from the largest input y.
	EXPECT_EQ(mesh.vertices[0], Vector3(0, 4, 0));
	const Vector3 centroid(1, 1, 1);
	for (const PolyhedronData::Face &face : mesh.faces) {
		EXPECT_LT(face.plane.distance_to(centroid), 0.0f);
	}
}

// Random clouds across scales and sizes, including ones dense enough that many points
// share a lattice cell.
TEST(ConvexHull, RandomCloudsAreValidClosedHulls) {
	struct Case {
		uint64_t seed;
		int count;
		float scale;
	} cases[] = { { 1, 10, 1.0f }, { 2, 100, 1.0f }, { 3, 1000, 50.0f }, { 4, 5000, 0.001f }, { 5, 20000, 1.0f } };
	for (const Case &c : cases) {
		const Vector<Vector3> pts = random_cloud(c.seed, c.count, c.scale);
		PolyhedronData mesh;
		ErrorCapture capture;
		ASSERT_EQ(ConvexHull::convex_hull(pts, mesh), OK);
		EXPECT_TRUE(capture.empty()) << capture.last().error;
		EXPECT_TRUE(is_valid_closed_hull(mesh, pts, c.scale * 1e-3f)) << "seed " << c.seed;
	}
}

// Points on a sphere are all extreme; coarse integer grids are full of coplanar faces
// and collinear edges, which must merge into polygons.
TEST(ConvexHull, SphereAndGridInputs) {
	Vector<Vector3> sphere;
	RandomPCG rng(7);
	for (int i = 0; i < 500; i++) {
		Vector3 p(rng.randfn(0.0f, 1.0f), rng.randfn(0.0f, 1.0f), rng.randfn(0.0f, 1.0f));
		sphere.push_back(p.normalized() * 10.0f);
	}
	PolyhedronData mesh;
	ASSERT_EQ(ConvexHull::convex_hull(sphere, mesh), OK);
	EXPECT_TRUE(is_valid_closed_hull(mesh, sphere, 1e-2f));
	EXPECT_GT(mesh.vertices.size(), 450u);

	Vector<Vector3> grid;
	for (int x = 0; x < 5; x++) {
		for (int y = 0; y < 4; y++) {
			for (int z = 0; z < 3; z++) {
				grid.push_back(Vector3(x, y, z));
			}
		}
	}
	ASSERT_EQ(ConvexHull::convex_hull(grid, mesh), OK);
	EXPECT_EQ(mesh.vertices.size(), 8u);
	EXPECT_EQ(mesh.faces.size(), 6u);
	EXPECT_TRUE(is_valid_closed_hull(mesh, grid, 1e-4f));
}

// Many small sets on a coarse integer grid: coplanar faces, collinear edges, repeated
// points and shared projections in every combination. Each result is a consistent
// closed hull, a double-sided polygon, a segment or a point.
TEST(ConvexHull, CoarseGridSetsGiveConsistentHulls) {
	RandomPCG rng(99);
	for (int round = 0; round < 400; round++) {
		const int count = 1 + (int)rng.rand(40);
		const int range = 1 + (int)rng.rand(3);
		Vector<Vector3> pts;
		for (int i = 0; i < count; i++) {
			pts.push_back(Vector3((int)rng.rand(range + 1), (int)rng.rand(range + 1), (int)rng.rand(range + 1)));
		}
		PolyhedronData mesh;
		ErrorCapture capture;
		ASSERT_EQ(ConvexHull::convex_hull(pts, mesh), OK);
		bool closed = mesh.faces.size() >= 2;
		for (const PolyhedronData::Face &face : mesh.faces) {
			closed = closed && face.indices.size() >= 3;
		}
		if (closed) {
			if (mesh.faces.size() == 2) {
				// A planar set: both sides of one polygon.
				EXPECT_EQ(mesh.faces[0].indices.size(), mesh.vertices.size()) << "round " << round;
			}
			EXPECT_TRUE(is_valid_closed_hull(mesh, pts, 1e-3f)) << "round " << round;
			EXPECT_TRUE(capture.empty()) << "round " << round << ": " << capture.last().error;
		} else if (mesh.vertices.size() > 1) {
			EXPECT_EQ(mesh.vertices.size(), 2u) << "round " << round;
			EXPECT_EQ(mesh.edges.size(), 1u) << "round " << round;
			EXPECT_EQ(mesh.faces.size(), 1u) << "round " << round;
		} else {
			EXPECT_TRUE(mesh.faces.is_empty());
		}
	}
}

TEST(ConvexHull, OutputVerticesLieOnTheLattice) {
	const Vector<Vector3> pts = make_points({ { 0.1f, 0.2f, 0.3f }, { 7.3f, 0.25f, 0.4f }, { 0.3f, 5.9f, 0.1f }, { 0.2f, 0.3f, 3.7f }, { 3.33f, 3.1f, 1.7f } });
	PolyhedronData mesh;
	ASSERT_EQ(ConvexHull::convex_hull(pts, mesh), OK);
	ConvexHullInternal lattice;
	lattice.compute(pts.ptr(), pts.size());
	for (const Vector3 &v : mesh.vertices) {
		for (int a = 0; a < 3; a++) {
			const float steps = (v[a] - lattice.offset[a]) / lattice.scaling[a];
			EXPECT_NEAR(steps, std::round(steps), 1e-2f);
			EXPECT_LE(std::fabs(steps), 10216.5f);
		}
	}
}

// Flat and collinear sets: a flat axis keeps the box minimum, a planar set gives the
// two sides of a polygon, a collinear set a segment.
TEST(ConvexHull, FlatAndCollinearSets) {
	const Vector<Vector3> square = make_points({ { 0, 0, 2 }, { 1, 0, 2 }, { 1, 1, 2 }, { 0, 1, 2 }, { 0.5f, 0.5f, 2 } });
	PolyhedronData mesh;
	ErrorCapture capture;
	ASSERT_EQ(ConvexHull::convex_hull(square, mesh), OK);
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(mesh.vertices.size(), 4u);
	EXPECT_EQ(mesh.edges.size(), 4u);
	ASSERT_EQ(mesh.faces.size(), 2u);
	for (const Vector3 &v : mesh.vertices) {
		EXPECT_EQ(v.z, 2.0f);
	}
	EXPECT_EQ(mesh.faces[0].plane.normal, -mesh.faces[1].plane.normal);
	EXPECT_FLOAT_EQ(std::fabs(mesh.faces[0].plane.normal.z), 1.0f);

	const Vector<Vector3> line = make_points({ { 0, 0, 0 }, { 1, 1, 1 }, { 2, 2, 2 }, { 3, 3, 3 } });
	capture.clear();
	ASSERT_EQ(ConvexHull::convex_hull(line, mesh), OK);
	EXPECT_EQ(mesh.vertices.size(), 2u);
	EXPECT_EQ(mesh.edges.size(), 1u);
	EXPECT_EQ(mesh.faces.size(), 1u);
	EXPECT_TRUE(capture.has("Too few vertices per face."));

	// All on one vertical lattice line, plus one point off it.
	const Vector<Vector3> vertical = make_points({ { 0, 0, 0 }, { 0, 1, 0 }, { 0, 2, 0 }, { 0, 3, 0 }, { 0, 4, 0 }, { 0.5f, 2, 0.5f } });
	capture.clear();
	ASSERT_EQ(ConvexHull::convex_hull(vertical, mesh), OK);
	EXPECT_EQ(mesh.vertices.size(), 3u);
	EXPECT_EQ(mesh.faces.size(), 2u);
	EXPECT_TRUE(capture.empty());
}

TEST(ConvexHull, NonFiniteInputIsRefused) {
	const float bad[] = { std::nanf(""), INFINITY, -INFINITY };
	for (float b : bad) {
		PolyhedronData mesh;
		ErrorCapture capture;
		EXPECT_EQ(ConvexHull::convex_hull(make_points({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, b, 0 }, { 0, 0, 1 } }), mesh), FAILED);
		EXPECT_TRUE(mesh.vertices.is_empty());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, "Points must have finite coordinates.");
	}
	// Finite points whose extent overflows a float still give a result.
	PolyhedronData mesh;
	EXPECT_EQ(ConvexHull::convex_hull(make_points({ { -3e38f, 0, 0 }, { 3e38f, 1, 0 }, { 0, 2, 1 }, { 5, 1, 3 } }), mesh), OK);
}

} // namespace
