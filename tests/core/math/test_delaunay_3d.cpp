#include "core/math/delaunay_3d.h"

#include "core/math/convex_hull.h"
#include "core/math/random_pcg.h"
#include "core/math/r128_fixed.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace {

typedef DelaunayTetrahedralizer::Tetrahedron Tetrahedron;

Vector<Vector3> make_points(const std::vector<Vector3> &p_points) {
	Vector<Vector3> v;
	for (const Vector3 &p : p_points) {
		v.push_back(p);
	}
	return v;
}

double volume6(const Vector3 &a, const Vector3 &b, const Vector3 &c, const Vector3 &d) {
	const double ux = (double)b.x - a.x, uy = (double)b.y - a.y, uz = (double)b.z - a.z;
	const double vx = (double)c.x - a.x, vy = (double)c.y - a.y, vz = (double)c.z - a.z;
	const double wx = (double)d.x - a.x, wy = (double)d.y - a.y, wz = (double)d.z - a.z;
	return ux * (vy * wz - vz * wy) - uy * (vx * wz - vz * wx) + uz * (vx * wy - vy * wx);
}

// ---------------------------------------------------------------------------
// Fixed point.

TEST(R128Fixed, ConversionsRoundTrip) {
	const double values[] = { 0.0, 1.0, -1.0, 0.5, -0.25, 141.421356, -141.421356, 1.0 / 65536.0, 123456789.125, -9.0e18 };
	for (double v : values) {
		EXPECT_EQ(R128(v).to_double(), v) << v;
	}
	EXPECT_EQ(R128(1.0).bits, ((R128::U128)1) << 64);
	EXPECT_EQ(R128(-1.0).bits, ~(((R128::U128)1) << 64) + 1);
	// NaN gives zero, out-of-range values saturate.
	EXPECT_TRUE(R128(std::nan("")).is_zero());
	EXPECT_EQ(R128(1e30), R128::max_value());
	EXPECT_EQ(R128(-INFINITY), R128::min_value());
}

TEST(R128Fixed, ArithmeticMatchesDouble) {
	struct Case {
		double a;
		double b;
	} cases[] = { { 3.0, 4.0 }, { -2.5, 0.75 }, { -7.0, -0.125 }, { 1.0 / 3.0, 3.0 }, { 1000000.0, 0.000001 }, { 141.421356, -141.421356 } };
	for (const Case &c : cases) {
		const R128 a(c.a), b(c.b);
		EXPECT_DOUBLE_EQ((a + b).to_double(), c.a + c.b);
		EXPECT_DOUBLE_EQ((a - b).to_double(), c.a - c.b);
		EXPECT_NEAR((a * b).to_double(), c.a * c.b, 1e-12 * std::fabs(c.a * c.b) + 1e-18);
		EXPECT_NEAR((a / b).to_double(), c.a / c.b, 1e-12 * std::fabs(c.a / c.b) + 1e-18);
		EXPECT_EQ(a < b, c.a < c.b);
		EXPECT_DOUBLE_EQ((-a).to_double(), -c.a);
	}
	// Exact where float and double are not: (1 + 2^-60)^2 keeps its 2^-59 term.
	const R128 x = R128::from_bits((((R128::U128)1) << 64) + 16);
	EXPECT_EQ((x * x).bits, (((R128::U128)1) << 64) + 32);
	// Truncation toward zero in division.
	EXPECT_EQ((R128(1.0) / R128(3.0)).bits, (R128::U128)0x5555555555555555ULL);
	EXPECT_EQ((R128(-1.0) / R128(3.0)), -(R128(1.0) / R128(3.0)));
}

TEST(R128Fixed, OverflowAndDivisionByZeroSaturate) {
	const R128 big(5.0e18);
	EXPECT_EQ(big + big, R128::max_value());
	EXPECT_EQ((-big) - big, R128::min_value());
	EXPECT_EQ(big * big, R128::max_value());
	EXPECT_EQ(big * (-big), R128::min_value());
	EXPECT_EQ(R128(1.0) / R128(), R128::max_value());
	EXPECT_EQ(R128(-1.0) / R128(), R128::min_value());
	EXPECT_TRUE((R128() / R128()).is_zero());
	EXPECT_EQ(big / R128(1.0 / 65536.0), R128::max_value());
	EXPECT_EQ(-R128::min_value(), R128::max_value());
}

// ---------------------------------------------------------------------------
// Tetrahedralisation.

TEST(Delaunay3D, FewerThanFourPointsGiveNothing) {
	EXPECT_TRUE(DelaunayTetrahedralizer::tetrahedralize(Vector<Vector3>()).is_empty());
	EXPECT_TRUE(DelaunayTetrahedralizer::tetrahedralize(make_points({ { 0, 0, 0 } })).is_empty());
	EXPECT_TRUE(DelaunayTetrahedralizer::tetrahedralize(make_points({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } })).is_empty());
}

TEST(Delaunay3D, SingleTetrahedronKeepsFaceThenInsertedPoint) {
	const Vector<Tetrahedron> tets = DelaunayTetrahedralizer::tetrahedralize(make_points({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } }));
	ASSERT_EQ(tets.size(), 1);
	EXPECT_EQ(tets[0].points[0], 0u);
	EXPECT_EQ(tets[0].points[1], 1u);
	EXPECT_EQ(tets[0].points[2], 2u);
	EXPECT_EQ(tets[0].points[3], 3u);
}

TEST(Delaunay3D, RepeatedPointsInsertOnlyTheLastCopy) {
	const Vector<Tetrahedron> tets = DelaunayTetrahedralizer::tetrahedralize(make_points({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, { 0, 0, 0 } }));
	ASSERT_EQ(tets.size(), 1);
	const std::set<uint32_t> s(tets[0].points, tets[0].points + 4);
	EXPECT_EQ(s, (std::set<uint32_t>{ 1, 2, 3, 4 }));

	EXPECT_TRUE(DelaunayTetrahedralizer::tetrahedralize(make_points({ { 2, 2, 2 }, { 2, 2, 2 }, { 2, 2, 2 }, { 2, 2, 2 }, { 2, 2, 2 } })).is_empty());
}

TEST(Delaunay3D, FlatTetrahedraAreDropped) {
	// Coplanar, and a fourth corner 0.0005 (input units) off the plane of the other three.
	EXPECT_TRUE(DelaunayTetrahedralizer::tetrahedralize(make_points({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 } })).is_empty());
	EXPECT_TRUE(DelaunayTetrahedralizer::tetrahedralize(make_points({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0.3f, 0.3f, 0.0005f } })).is_empty());

	struct Case {
		Vector3 d;
		bool flat;
	} cases[] = { { { 0, 0, 1 }, false }, { { 0, 0, 0.0009f }, true }, { { 0, 0, 0.0011f }, false }, { { 5, 5, 0 }, true } };
	const Vector<Vector3> base = make_points({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } });
	for (const Case &c : cases) {
		Vector<Vector3> pts = base;
		pts.push_back(c.d);
		Tetrahedron t;
		for (uint32_t i = 0; i < 4; i++) {
			t.points[i] = i;
		}
		EXPECT_EQ(DelaunayTetrahedralizer::is_flat(pts, t), c.flat) << c.d.z;
	}
}

TEST(Delaunay3D, InsideTestIsStrictWithMargin) {
	const Vector3 corners[4] = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } };
	DelaunayTetrahedralizer::Simplex s(0, 1, 2, 3);
	DelaunayTetrahedralizer::compute_circumsphere(s, corners);
	// 1/6 is not exact in fixed point: the results may be off by a few units of 2^-64.
	EXPECT_NEAR(s.circumcenter_x.to_double(), 0.5, 1e-17);
	EXPECT_NEAR(s.circumcenter_y.to_double(), 0.5, 1e-17);
	EXPECT_NEAR(s.circumcenter_z.to_double(), 0.5, 1e-17);
	EXPECT_NEAR(s.circumradius_squared.to_double(), 0.75, 1e-17);
	EXPECT_TRUE(DelaunayTetrahedralizer::simplex_contains(Vector3(0.5f, 0.5f, 0.5f), s));
	// On the sphere, and just inside it by less than the margin.
	EXPECT_FALSE(DelaunayTetrahedralizer::simplex_contains(Vector3(1, 1, 1), s));
	EXPECT_FALSE(DelaunayTetrahedralizer::simplex_contains(Vector3(1, 1, 0), s));
	EXPECT_FALSE(DelaunayTetrahedralizer::simplex_contains(Vector3(0.5f, 0.5f, 0.5f + std::sqrt(0.75f) - 1e-11f), s));
	EXPECT_TRUE(DelaunayTetrahedralizer::simplex_contains(Vector3(0.5f, 0.5f, 1.3f), s));

	// A flat tetrahedron contains nothing.
	const Vector3 flat[4] = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 } };
	DelaunayTetrahedralizer::Simplex f(0, 1, 2, 3);
	DelaunayTetrahedralizer::compute_circumsphere(f, flat);
	EXPECT_FALSE(DelaunayTetrahedralizer::simplex_contains(Vector3(0.5f, 0.5f, 0), f));
	EXPECT_FALSE(DelaunayTetrahedralizer::simplex_contains(Vector3(0, 0, 0), f));
}

TEST(Delaunay3D, CellsOfNonFiniteCoordinatesAreZero) {
	const Vector3 prop(1.0f, INFINITY, 2.0f);
	EXPECT_EQ(DelaunayTetrahedralizer::get_cell(Vector3(0.5f, 0.0f, 0.7f), prop), Vector3i(8, 0, 15));
	EXPECT_EQ(DelaunayTetrahedralizer::get_cell(Vector3(-0.5f, 0.3f, 0.2f), prop), Vector3i(0, 0, 6));
	EXPECT_EQ(DelaunayTetrahedralizer::get_cell(Vector3(std::nanf(""), 1.0f, 0.0f), prop), Vector3i(0, 0, 0));
	EXPECT_EQ(DelaunayTetrahedralizer::get_cell(Vector3(2.0f, 0.0f, 0.0f), prop), Vector3i(15, 0, 0));
}

// Random clouds: no input point lies inside a result tetrahedron's circumsphere, no
// tetrahedron is flat, and the volumes add up to at most the convex hull's volume.
TEST(Delaunay3D, RandomCloudsAreDelaunay) {
	struct Case {
		uint64_t seed;
		int count;
		Vector3 scale;
	} cases[] = { { 1, 50, { 1, 1, 1 } }, { 2, 250, { 10, 3, 1 } }, { 3, 300, { 100, 100, 100 } } };
	for (const Case &c : cases) {
		RandomPCG rng(c.seed);
		Vector<Vector3> pts;
		for (int i = 0; i < c.count; i++) {
			pts.push_back(Vector3(rng.randf(), rng.randf(), rng.randf()) * c.scale);
		}
		const Vector<Tetrahedron> tets = DelaunayTetrahedralizer::tetrahedralize(pts);
		ASSERT_GT(tets.size(), c.count);

		double total = 0.0;
		const double extent = MAX(c.scale.x, MAX(c.scale.y, c.scale.z));
		for (int t = 0; t < tets.size(); t++) {
			const Tetrahedron &tet = tets[t];
			const Vector3 a = pts[tet.points[0]], b = pts[tet.points[1]], cc = pts[tet.points[2]], d = pts[tet.points[3]];
			EXPECT_FALSE(DelaunayTetrahedralizer::is_flat(pts, tet));
			total += std::fabs(volume6(a, b, cc, d)) / 6.0;

			// The circumsphere from the fixed-point construction, checked in double.
			DelaunayTetrahedralizer::Simplex s(0, 1, 2, 3);
			const Vector3 corners[4] = { a, b, cc, d };
			DelaunayTetrahedralizer::compute_circumsphere(s, corners);
			const Vector3 center((float)s.circumcenter_x.to_double(), (float)s.circumcenter_y.to_double(), (float)s.circumcenter_z.to_double());
			const double r = std::sqrt(s.circumradius_squared.to_double());
			for (int i = 0; i < pts.size(); i++) {
				// Quantisation to 1/65536 of the extent moves points a little.
				EXPECT_GE(center.distance_to(pts[i]), r - extent * 1e-3) << "point " << i << " in tetrahedron " << t;
			}
		}

		PolyhedronData hull;
		ASSERT_EQ(ConvexHull::convex_hull(pts, hull), OK);
		double hull_volume = 0.0;
		for (const PolyhedronData::Face &f : hull.faces) {
			for (uint32_t k = 1; k + 1 < f.indices.size(); k++) {
				hull_volume += std::fabs(volume6(Vector3(), hull.vertices[f.indices[0]], hull.vertices[f.indices[k]], hull.vertices[f.indices[k + 1]])) / 6.0 * (f.plane.d >= 0 ? 1.0 : -1.0);
			}
		}
		EXPECT_LE(total, hull_volume * 1.001);
		EXPECT_GE(total, hull_volume * 0.8);
	}
}

TEST(Delaunay3D, FlatAndNonFiniteInput) {
	// Flat along z: every tetrahedron is flat, and the infinite proportion must still
	// land in the grid.
	Vector<Vector3> flat;
	for (int i = 0; i < 30; i++) {
		flat.push_back(Vector3((float)(i % 6), (float)(i / 6), 3.0f));
	}
	EXPECT_TRUE(DelaunayTetrahedralizer::tetrahedralize(flat).is_empty());

	// A regular grid is full of cospherical points.
	Vector<Vector3> grid;
	for (int i = 0; i < 64; i++) {
		grid.push_back(Vector3((float)(i % 4), (float)((i / 4) % 4), (float)(i / 16)));
	}
	const Vector<Tetrahedron> tets = DelaunayTetrahedralizer::tetrahedralize(grid);
	double total = 0.0;
	for (int t = 0; t < tets.size(); t++) {
		total += std::fabs(volume6(grid[tets[t].points[0]], grid[tets[t].points[1]], grid[tets[t].points[2]], grid[tets[t].points[3]])) / 6.0;
	}
	EXPECT_LE(total, 27.0 + 1e-6);
	EXPECT_GE(total, 27.0 * 0.8);

	ErrorCapture capture;
	EXPECT_TRUE(DelaunayTetrahedralizer::tetrahedralize(make_points({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, std::nanf(""), 0 }, { 0, 0, 1 } })).is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Points must have finite coordinates.");
	capture.clear();
	EXPECT_TRUE(DelaunayTetrahedralizer::tetrahedralize(make_points({ { -3e38f, 0, 0 }, { 3e38f, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } })).is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "The extent of the points is too large to be represented.");
}

} // namespace
