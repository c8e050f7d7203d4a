#include "core/math/delaunay_2d.h"

#include "core/math/random_pcg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace {

typedef DelaunayTriangulator::Triangle Triangle;

Vector<Vector2> make_points(const std::vector<Vector2> &p_points) {
	Vector<Vector2> v;
	for (const Vector2 &p : p_points) {
		v.push_back(p);
	}
	return v;
}

double area2(const Vector2 &a, const Vector2 &b, const Vector2 &c) {
	return ((double)b.x - a.x) * ((double)c.y - a.y) - ((double)b.y - a.y) * ((double)c.x - a.x);
}

// No input point lies clearly inside the circumcircle of a result triangle (the exact
// test in double precision, with a margin for the float construction).
::testing::AssertionResult is_delaunay(const Vector<Triangle> &p_tris, const Vector<Vector2> &p_points, double p_margin) {
	for (int t = 0; t < p_tris.size(); t++) {
		const Triangle &tri = p_tris[t];
		const Vector2 a = p_points[tri.points[0]];
		const Vector2 b = p_points[tri.points[1]];
		const Vector2 c = p_points[tri.points[2]];
		const double orient = area2(a, b, c);
		for (int i = 0; i < p_points.size(); i++) {
			const Vector2 d = p_points[i];
			const double adx = a.x - d.x, ady = a.y - d.y;
			const double bdx = b.x - d.x, bdy = b.y - d.y;
			const double cdx = c.x - d.x, cdy = c.y - d.y;
			double det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) - (bdx * bdx + bdy * bdy) * (adx * cdy - cdx * ady) + (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
			if (orient < 0) {
				det = -det;
			}
			if (det > p_margin) {
				return ::testing::AssertionFailure() << "point " << i << " inside the circle of triangle " << t;
			}
		}
	}
	return ::testing::AssertionSuccess();
}

TEST(Delaunay2D, FewerThanThreePointsGiveNothing) {
	EXPECT_TRUE(DelaunayTriangulator::triangulate(Vector<Vector2>()).is_empty());
	EXPECT_TRUE(DelaunayTriangulator::triangulate(make_points({ { 0, 0 }, { 1, 1 } })).is_empty());
}

TEST(Delaunay2D, SingleTriangleKeepsEdgeThenInsertedPoint) {
	const Vector<Triangle> tris = DelaunayTriangulator::triangulate(make_points({ { 0, 0 }, { 4, 0 }, { 1, 3 } }));
	ASSERT_EQ(tris.size(), 1);
	EXPECT_EQ(tris[0].points[0], 0);
	EXPECT_EQ(tris[0].points[1], 1);
	EXPECT_EQ(tris[0].points[2], 2);
	EXPECT_FLOAT_EQ(tris[0].circumcenter.x, 2.0f);
	EXPECT_FLOAT_EQ(tris[0].circumcenter.y, 1.0f);
	EXPECT_FLOAT_EQ(tris[0].circumradius_squared, 5.0f);
}

TEST(Delaunay2D, EdgeStoresAscending) {
	const DelaunayTriangulator::Edge e(7, 3);
	EXPECT_EQ(e.a, 3);
	EXPECT_EQ(e.b, 7);
	EXPECT_FALSE(e.bad);
}

// Four cocircular corners: the fourth lies on the first triangle's circle, which the
// strict test does not count as inside, so that triangle survives.
TEST(Delaunay2D, CocircularSquareKeepsFirstTriangle) {
	const Vector<Vector2> pts = make_points({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } });
	const Vector<Triangle> tris = DelaunayTriangulator::triangulate(pts);
	ASSERT_EQ(tris.size(), 2);
	double total = 0.0;
	bool has_first = false;
	for (int i = 0; i < tris.size(); i++) {
		std::set<int> s(tris[i].points, tris[i].points + 3);
		has_first = has_first || s == std::set<int>{ 0, 1, 2 };
		total += std::fabs(area2(pts[tris[i].points[0]], pts[tris[i].points[1]], pts[tris[i].points[2]])) * 0.5;
	}
	EXPECT_TRUE(has_first);
	EXPECT_DOUBLE_EQ(total, 1.0);
}

TEST(Delaunay2D, RandomCloudsAreDelaunay) {
	for (uint64_t seed : { 1u, 2u, 3u }) {
		RandomPCG rng(seed);
		Vector<Vector2> pts;
		for (int i = 0; i < 300; i++) {
			pts.push_back(Vector2(rng.randf() * 100.0f, rng.randf() * 50.0f));
		}
		const Vector<Triangle> tris = DelaunayTriangulator::triangulate(pts);
		// At most 2n - 5 triangles in any triangulation of n points.
		EXPECT_LE(tris.size(), 2 * pts.size() - 5);
		EXPECT_GT(tris.size(), pts.size());
		EXPECT_TRUE(is_delaunay(tris, pts, 1e-2));
		for (int i = 0; i < tris.size(); i++) {
			for (int k = 0; k < 3; k++) {
				EXPECT_GE(tris[i].points[k], 0);
				EXPECT_LT(tris[i].points[k], pts.size());
			}
		}
	}
}

// Degenerate sets must finish with valid indices: collinear, repeated, all-equal and
// non-finite points.
TEST(Delaunay2D, DegenerateInputStaysInRange) {
	const float nan = std::nanf("");
	const std::vector<std::vector<Vector2>> inputs = {
		{ { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 } },
		{ { 1, 1 }, { 1, 1 }, { 1, 1 } },
		{ { 0, 0 }, { 1, 0 }, { 0, 1 }, { 0, 0 }, { 1, 0 } },
		{ { 0, 0 }, { nan, 1 }, { 1, 0 }, { 0, 1 } },
		{ { 0, 0 }, { INFINITY, 1 }, { 1, 0 }, { 0, 1 } },
	};
	for (const std::vector<Vector2> &raw : inputs) {
		const Vector<Triangle> tris = DelaunayTriangulator::triangulate(make_points(raw));
		for (int i = 0; i < tris.size(); i++) {
			for (int k = 0; k < 3; k++) {
				EXPECT_GE(tris[i].points[k], 0);
				EXPECT_LT(tris[i].points[k], (int)raw.size());
			}
		}
	}
	// A repeated point lies on the circles at its first copy: the duplicate is left out
	// or forms triangles, but never more than a valid count.
	const Vector<Triangle> dup = DelaunayTriangulator::triangulate(make_points({ { 0, 0 }, { 4, 0 }, { 1, 3 }, { 0, 0 } }));
	EXPECT_LE(dup.size(), 3);
}

} // namespace
