#include "core/math/convex_partition.h"
#include "core/math/geometry_2d.h"
#include "core/math/random_pcg.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

const float NaN = std::numeric_limits<float>::quiet_NaN();
const float INF = std::numeric_limits<float>::infinity();

Vector<Vector2> poly(std::initializer_list<Vector2> p_points) {
	return Vector<Vector2>(p_points);
}

Vector<Vector2> rect_poly(float x, float y, float w, float h) {
	return poly({ Vector2(x, y), Vector2(x + w, y), Vector2(x + w, y + h), Vector2(x, y + h) });
}

// Signed area, positive for counter-clockwise corners (y up).
double area_of(const Vector<Vector2> &p) {
	return ConvexPartition::signed_area_2(p) * 0.5;
}

double total_area(const Vector<Vector<Vector2>> &p_polys) {
	double a = 0.0;
	for (const Vector<Vector2> &p : p_polys) {
		a += area_of(p);
	}
	return a;
}

bool is_convex_ccw(const Vector<Vector2> &p) {
	const int n = p.size();
	if (n < 3) {
		return false;
	}
	for (int i = 0; i < n; i++) {
		const Vector2 a = p[(i + n - 1) % n];
		const Vector2 b = p[i];
		const Vector2 c = p[(i + 1) % n];
		if ((b - a).cross(c - b) < -1e-6f) {
			return false;
		}
	}
	return area_of(p) > 0.0;
}

std::string vtext(const Vector2 &v) {
	return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")";
}

// --- Segments and lines ---

TEST(Geometry2DSegments, SegmentIntersectsSegment) {
	struct Case {
		const char *name;
		Vector2 a0, a1, b0, b1;
		bool hit;
		Vector2 point;
	} cases[] = {
		{ "crossing", Vector2(0, 0), Vector2(2, 2), Vector2(0, 2), Vector2(2, 0), true, Vector2(1, 1) },
		{ "touching end to end", Vector2(0, 0), Vector2(1, 0), Vector2(1, 0), Vector2(1, 1), true, Vector2(1, 0) },
		{ "touching at start of a", Vector2(0, 0), Vector2(1, 0), Vector2(0, -1), Vector2(0, 1), true, Vector2(0, 0) },
		{ "collinear overlap", Vector2(0, 0), Vector2(2, 0), Vector2(1, 0), Vector2(3, 0), false, Vector2() },
		{ "parallel", Vector2(0, 0), Vector2(2, 0), Vector2(0, 1), Vector2(2, 1), false, Vector2() },
		{ "same side", Vector2(0, 0), Vector2(2, 0), Vector2(0, 1), Vector2(2, 3), false, Vector2() },
		{ "beyond the end of a", Vector2(0, 0), Vector2(1, 0), Vector2(2, -1), Vector2(2, 1), false, Vector2() },
		{ "zero-length a", Vector2(1, 1), Vector2(1, 1), Vector2(0, 0), Vector2(2, 2), false, Vector2() },
		{ "NaN end", Vector2(0, 0), Vector2(NaN, 2), Vector2(0, 2), Vector2(2, 0), false, Vector2() },
		{ "NaN other segment", Vector2(0, 0), Vector2(2, 2), Vector2(NaN, 2), Vector2(2, NaN), false, Vector2() },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Vector2 out(-7, -7);
		EXPECT_EQ(Geometry2D::segment_intersects_segment(c.a0, c.a1, c.b0, c.b1, &out), c.hit);
		if (c.hit) {
			EXPECT_TRUE(out.is_equal_approx(c.point)) << vtext(out);
		} else {
			EXPECT_EQ(out, Vector2(-7, -7)); // Untouched on a miss.
		}
		// The out point is optional.
		EXPECT_EQ(Geometry2D::segment_intersects_segment(c.a0, c.a1, c.b0, c.b1, nullptr), c.hit);
	}
}

TEST(Geometry2DSegments, LineIntersectsLine) {
	Vector2 out(-7, -7);
	EXPECT_TRUE(Geometry2D::line_intersects_line(Vector2(0, 0), Vector2(1, 1), Vector2(0, 4), Vector2(1, -1), out));
	EXPECT_TRUE(out.is_equal_approx(Vector2(2, 2)));
	// The crossing may lie behind either start.
	EXPECT_TRUE(Geometry2D::line_intersects_line(Vector2(5, 0), Vector2(1, 0), Vector2(0, -3), Vector2(0, 1), out));
	EXPECT_TRUE(out.is_equal_approx(Vector2(0, 0)));

	out = Vector2(-7, -7);
	EXPECT_FALSE(Geometry2D::line_intersects_line(Vector2(0, 0), Vector2(1, 1), Vector2(0, 1), Vector2(2, 2), out));
	EXPECT_FALSE(Geometry2D::line_intersects_line(Vector2(0, 0), Vector2(0, 0), Vector2(0, 1), Vector2(1, 0), out));
	EXPECT_FALSE(Geometry2D::line_intersects_line(Vector2(0, 0), Vector2(NaN, 1), Vector2(0, 1), Vector2(1, 0), out));
	EXPECT_EQ(out, Vector2(-7, -7));
}

TEST(Geometry2DSegments, ClosestPointToSegment) {
	struct Case {
		Vector2 p, s0, s1, capped, uncapped;
	} cases[] = {
		{ Vector2(1, 1), Vector2(0, 0), Vector2(2, 0), Vector2(1, 0), Vector2(1, 0) },
		{ Vector2(-3, 1), Vector2(0, 0), Vector2(2, 0), Vector2(0, 0), Vector2(-3, 0) },
		{ Vector2(5, -1), Vector2(0, 0), Vector2(2, 0), Vector2(2, 0), Vector2(5, 0) },
		{ Vector2(5, 5), Vector2(1, 1), Vector2(1, 1), Vector2(1, 1), Vector2(1, 1) }, // Degenerate segment.
	};
	for (const Case &c : cases) {
		EXPECT_TRUE(Geometry2D::get_closest_point_to_segment(c.p, c.s0, c.s1).is_equal_approx(c.capped));
		EXPECT_TRUE(Geometry2D::get_closest_point_to_segment_uncapped(c.p, c.s0, c.s1).is_equal_approx(c.uncapped));
	}
}

TEST(Geometry2DSegments, ClosestPointsBetweenSegments) {
	Vector2 c1, c2;
	// Crossing segments.
	EXPECT_FLOAT_EQ(Geometry2D::get_closest_points_between_segments(Vector2(0, 0), Vector2(2, 2), Vector2(0, 2), Vector2(2, 0), c1, c2), 0.0f);
	EXPECT_TRUE(c1.is_equal_approx(Vector2(1, 1)));
	EXPECT_TRUE(c2.is_equal_approx(Vector2(1, 1)));
	// Both degenerate: the distance between the first points.
	EXPECT_FLOAT_EQ(Geometry2D::get_closest_points_between_segments(Vector2(0, 0), Vector2(0, 0), Vector2(3, 4), Vector2(3, 4), c1, c2), 5.0f);
	EXPECT_EQ(c1, Vector2(0, 0));
	EXPECT_EQ(c2, Vector2(3, 4));
	// First degenerate.
	EXPECT_FLOAT_EQ(Geometry2D::get_closest_points_between_segments(Vector2(1, 2), Vector2(1, 2), Vector2(0, 0), Vector2(4, 0), c1, c2), 2.0f);
	EXPECT_TRUE(c2.is_equal_approx(Vector2(1, 0)));
	// Second degenerate, beyond the first segment's end.
	EXPECT_FLOAT_EQ(Geometry2D::get_closest_points_between_segments(Vector2(0, 0), Vector2(4, 0), Vector2(7, 4), Vector2(7, 4), c1, c2), 5.0f);
	EXPECT_TRUE(c1.is_equal_approx(Vector2(4, 0)));
	// Parallel segments, offset.
	EXPECT_FLOAT_EQ(Geometry2D::get_closest_points_between_segments(Vector2(0, 0), Vector2(2, 0), Vector2(3, 1), Vector2(5, 1), c1, c2), Math::sqrt(2.0f));
	EXPECT_TRUE(c1.is_equal_approx(Vector2(2, 0)));
	EXPECT_TRUE(c2.is_equal_approx(Vector2(3, 1)));
	// T configuration: the end of the second segment is closest to the middle of the first.
	EXPECT_FLOAT_EQ(Geometry2D::get_closest_points_between_segments(Vector2(0, 0), Vector2(4, 0), Vector2(2, 3), Vector2(2, 1), c1, c2), 1.0f);
	EXPECT_TRUE(c1.is_equal_approx(Vector2(2, 0)));
	EXPECT_TRUE(c2.is_equal_approx(Vector2(2, 1)));
}

// --- Circles, triangles, rectangles ---

TEST(Geometry2DShapes, PointInCircleIsClosed) {
	EXPECT_TRUE(Geometry2D::is_point_in_circle(Vector2(3, 4), Vector2(0, 0), 5.0f));
	EXPECT_FALSE(Geometry2D::is_point_in_circle(Vector2(3, 4.01f), Vector2(0, 0), 5.0f));
	EXPECT_TRUE(Geometry2D::is_point_in_circle(Vector2(1, 1), Vector2(1, 1), 0.0f));
}

TEST(Geometry2DShapes, SegmentIntersectsCircle) {
	struct Case {
		const char *name;
		Vector2 from, to;
		float expected;
	} cases[] = {
		{ "entry preferred", Vector2(-2, 0), Vector2(2, 0), 0.25f },
		{ "starts inside: exit", Vector2(0, 0), Vector2(4, 0), 0.25f },
		{ "ends before circle", Vector2(-4, 0), Vector2(-2, 0), -1.0f },
		{ "misses", Vector2(-2, 2), Vector2(2, 2), -1.0f },
		{ "zero length on the circle", Vector2(1, 0), Vector2(1, 0), -1.0f },
		{ "zero length inside", Vector2(0, 0), Vector2(0, 0), -1.0f },
		{ "NaN", Vector2(NaN, 0), Vector2(2, 0), -1.0f },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_FLOAT_EQ(Geometry2D::segment_intersects_circle(c.from, c.to, Vector2(0, 0), 1.0f), c.expected);
	}
}

TEST(Geometry2DShapes, PointInsideTriangleEdgeDependsOnWinding) {
	const Vector2 a(0, 0), b(4, 0), c(0, 4);
	EXPECT_TRUE(Geometry2D::point_is_inside_triangle(Vector2(1, 1), a, b, c));
	EXPECT_TRUE(Geometry2D::point_is_inside_triangle(Vector2(1, 1), a, c, b));
	EXPECT_FALSE(Geometry2D::point_is_inside_triangle(Vector2(3, 3), a, b, c));
	// On edge a-b: one zero cross product, which counts as not positive.
	const bool one_way = Geometry2D::point_is_inside_triangle(Vector2(2, 0), a, b, c);
	const bool other_way = Geometry2D::point_is_inside_triangle(Vector2(2, 0), a, c, b);
	EXPECT_NE(one_way, other_way);
}

TEST(Geometry2DShapes, SegmentIntersectsRect) {
	const Rect2 r(0, 0, 2, 2);
	EXPECT_TRUE(Geometry2D::segment_intersects_rect(Vector2(1, 1), Vector2(5, 5), r)); // Starts inside.
	EXPECT_TRUE(Geometry2D::segment_intersects_rect(Vector2(-1, 1), Vector2(3, 1), r)); // Crosses through.
	EXPECT_TRUE(Geometry2D::segment_intersects_rect(Vector2(1, -1), Vector2(1, 0.5f), r)); // Ends inside.
	EXPECT_FALSE(Geometry2D::segment_intersects_rect(Vector2(-1, 3), Vector2(3, 3), r));
	EXPECT_FALSE(Geometry2D::segment_intersects_rect(Vector2(3, -1), Vector2(4, 4), r));
}

// --- Polygons ---

TEST(Geometry2DPolygons, IsPolygonClockwise) {
	const Vector<Vector2> square = rect_poly(0, 0, 1, 1);
	Vector<Vector2> reversed = square;
	reversed.reverse();
	EXPECT_FALSE(Geometry2D::is_polygon_clockwise(square));
	EXPECT_TRUE(Geometry2D::is_polygon_clockwise(reversed));
	EXPECT_FALSE(Geometry2D::is_polygon_clockwise(poly({ Vector2(0, 0), Vector2(1, 1) })));
	EXPECT_FALSE(Geometry2D::is_polygon_clockwise(Vector<Vector2>()));
}

TEST(Geometry2DPolygons, IsPointInPolygon) {
	// A U shape: the notch between x = 1 and x = 2 above y = 1 is outside.
	const Vector<Vector2> u = poly({ Vector2(0, 0), Vector2(3, 0), Vector2(3, 3), Vector2(2, 3), Vector2(2, 1), Vector2(1, 1), Vector2(1, 3), Vector2(0, 3) });
	struct Case {
		Vector2 p;
		bool inside;
	} cases[] = {
		{ Vector2(0.5f, 2), true },
		{ Vector2(2.5f, 2), true },
		{ Vector2(1.5f, 0.5f), true },
		{ Vector2(1.5f, 2), false },
		{ Vector2(-1, 1), false },
		{ Vector2(4, 4), false },
		{ Vector2(1.5f, 0), true }, // On an edge.
		{ Vector2(3, 1.5f), true }, // On an edge.
		{ Vector2(NaN, 1), false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Geometry2D::is_point_in_polygon(c.p, u), c.inside) << vtext(c.p);
	}
	EXPECT_FALSE(Geometry2D::is_point_in_polygon(Vector2(0.5f, 0), poly({ Vector2(0, 0), Vector2(1, 0) })));
}

TEST(Geometry2DPolygons, ConvexHull) {
	const Vector<Vector2> hull = Geometry2D::convex_hull(poly({ Vector2(0, 0), Vector2(2, 0), Vector2(1, 1), Vector2(2, 2), Vector2(0, 2) }));
	EXPECT_EQ(hull, poly({ Vector2(0, 0), Vector2(2, 0), Vector2(2, 2), Vector2(0, 2), Vector2(0, 0) }));

	EXPECT_EQ(Geometry2D::convex_hull(poly({ Vector2(3, 1), Vector2(1, 1) })), poly({ Vector2(1, 1), Vector2(3, 1), Vector2(1, 1) }));
	EXPECT_EQ(Geometry2D::convex_hull(poly({ Vector2(3, 1) })), poly({ Vector2(3, 1) }));
	EXPECT_TRUE(Geometry2D::convex_hull(Vector<Vector2>()).is_empty());
	// Collinear and duplicate points are dropped.
	EXPECT_EQ(Geometry2D::convex_hull(poly({ Vector2(0, 0), Vector2(1, 0), Vector2(2, 0), Vector2(2, 0), Vector2(0, 0) })), poly({ Vector2(0, 0), Vector2(2, 0), Vector2(0, 0) }));
}

TEST(Geometry2DPolygons, ConvexHullOfHostilePointsStaysInBounds) {
	Vector<Vector2> points;
	RandomPCG rng(7);
	for (int i = 0; i < 200; i++) {
		const float special[] = { NaN, INF, -INF, 0.0f };
		points.push_back(Vector2(i % 7 == 0 ? special[i % 4] : rng.randf() * 10.0f, i % 11 == 0 ? NaN : rng.randf() * 10.0f));
	}
	const Vector<Vector2> hull = Geometry2D::convex_hull(points);
	EXPECT_LE(hull.size(), 2 * points.size());
}

TEST(Geometry2DPolygons, BresenhamLine) {
	struct Case {
		Point2i from, to;
		Vector<Point2i> expected;
	} cases[] = {
		{ Point2i(0, 0), Point2i(3, 1), { Point2i(0, 0), Point2i(1, 0), Point2i(2, 1), Point2i(3, 1) } },
		{ Point2i(2, 2), Point2i(2, 2), { Point2i(2, 2) } },
		{ Point2i(0, 0), Point2i(1, 3), { Point2i(0, 0), Point2i(0, 1), Point2i(1, 2), Point2i(1, 3) } },
		{ Point2i(0, 0), Point2i(-3, 0), { Point2i(0, 0), Point2i(-1, 0), Point2i(-2, 0), Point2i(-3, 0) } },
		{ Point2i(0, 0), Point2i(-2, -2), { Point2i(0, 0), Point2i(-1, -1), Point2i(-2, -2) } },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Geometry2D::bresenham_line(c.from, c.to), c.expected);
	}
}

TEST(Geometry2DPolygons, TriangulationFrontEnds) {
	const Vector<int> square = Geometry2D::triangulate_polygon(rect_poly(0, 0, 1, 1));
	EXPECT_EQ(square.size(), 6);
	for (int i : square) {
		EXPECT_GE(i, 0);
		EXPECT_LT(i, 4);
	}
	EXPECT_TRUE(Geometry2D::triangulate_polygon(poly({ Vector2(0, 0), Vector2(1, 0) })).is_empty());

	const Vector<int> delaunay = Geometry2D::triangulate_delaunay(rect_poly(0, 0, 1, 1));
	EXPECT_EQ(delaunay.size(), 6);
	for (int i : delaunay) {
		EXPECT_GE(i, 0);
		EXPECT_LT(i, 4);
	}
	EXPECT_TRUE(Geometry2D::triangulate_delaunay(poly({ Vector2(0, 0), Vector2(1, 0) })).is_empty());
}

// --- Booleans and offsets ---

TEST(Geometry2DBooleans, MergeOverlappingAndDisjoint) {
	const Vector<Vector<Vector2>> merged = Geometry2D::merge_polygons(rect_poly(0, 0, 2, 2), rect_poly(1, 1, 2, 2));
	ASSERT_EQ(merged.size(), 1);
	EXPECT_EQ(merged[0].size(), 8);
	EXPECT_NEAR(std::abs(area_of(merged[0])), 7.0, 1e-6);

	const Vector<Vector<Vector2>> apart = Geometry2D::merge_polygons(rect_poly(0, 0, 1, 1), rect_poly(5, 5, 1, 1));
	EXPECT_EQ(apart.size(), 2);
}

TEST(Geometry2DBooleans, ClipIntersectExclude) {
	EXPECT_TRUE(Geometry2D::clip_polygons(rect_poly(1, 1, 1, 1), rect_poly(0, 0, 4, 4)).is_empty());
	EXPECT_TRUE(Geometry2D::exclude_polygons(rect_poly(0, 0, 2, 2), rect_poly(0, 0, 2, 2)).is_empty());

	const Vector<Vector<Vector2>> inter = Geometry2D::intersect_polygons(rect_poly(0, 0, 2, 2), rect_poly(1, 1, 2, 2));
	ASSERT_EQ(inter.size(), 1);
	EXPECT_NEAR(std::abs(area_of(inter[0])), 1.0, 1e-6);

	// A hole comes back as a second path of the opposite winding, not as a tree.
	const Vector<Vector<Vector2>> ring = Geometry2D::clip_polygons(rect_poly(0, 0, 4, 4), rect_poly(1, 1, 2, 2));
	ASSERT_EQ(ring.size(), 2);
	EXPECT_NE(area_of(ring[0]) > 0, area_of(ring[1]) > 0);
	EXPECT_NEAR(std::abs(total_area(ring)), 12.0, 1e-6);

	const Vector<Vector<Vector2>> x = Geometry2D::exclude_polygons(rect_poly(0, 0, 2, 2), rect_poly(1, 1, 2, 2));
	double abs_area = 0.0;
	for (const Vector<Vector2> &p : x) {
		abs_area += std::abs(area_of(p));
	}
	EXPECT_NEAR(abs_area, 6.0, 1e-6);
}

TEST(Geometry2DBooleans, OutOfRangeValuesFallBack) {
	const Vector<Vector2> a = rect_poly(0, 0, 2, 2);
	const Vector<Vector2> b = rect_poly(1, 1, 2, 2);
	EXPECT_EQ(Geometry2D::polypath_boolean_operation((Geometry2D::PolyBooleanOperation)7, a, b), Geometry2D::merge_polygons(a, b));
	EXPECT_EQ(Geometry2D::offset_polygon(a, 1.0f, (Geometry2D::PolyJoinType)5), Geometry2D::offset_polygon(a, 1.0f, Geometry2D::JOIN_SQUARE));
	EXPECT_EQ(Geometry2D::polypath_offset(a, 1.0f, Geometry2D::JOIN_MITER, (Geometry2D::PolyEndType)9), Geometry2D::offset_polygon(a, 1.0f, Geometry2D::JOIN_MITER));
}

TEST(Geometry2DBooleans, CoordinatesKeepFiveDecimals) {
	const Vector<Vector<Vector2>> r = Geometry2D::merge_polygons(rect_poly(0.123456f, 0, 1, 1), Vector<Vector2>());
	ASSERT_EQ(r.size(), 1);
	bool found = false;
	for (const Vector2 &p : r[0]) {
		if (p.y == 0.0f && p.x < 0.5f) {
			found = true;
			EXPECT_FLOAT_EQ(p.x, 0.12346f);
		}
	}
	EXPECT_TRUE(found);
}

TEST(Geometry2DBooleans, HostileCoordinatesGiveNoResult) {
	const Vector<Vector2> good = rect_poly(0, 0, 1, 1);
	const Vector<Vector2> bads[] = {
		poly({ Vector2(0, 0), Vector2(NaN, 0), Vector2(1, 1) }),
		poly({ Vector2(0, 0), Vector2(INF, 0), Vector2(1, 1) }),
		poly({ Vector2(0, 0), Vector2(3e38f, 0), Vector2(1, 1) }),
	};
	for (const Vector<Vector2> &bad : bads) {
		EXPECT_TRUE(Geometry2D::merge_polygons(good, bad).is_empty());
		EXPECT_TRUE(Geometry2D::intersect_polyline_with_polygon(bad, good).is_empty());
		EXPECT_TRUE(Geometry2D::offset_polygon(bad, 1.0f, Geometry2D::JOIN_ROUND).is_empty());
	}
	// A finite polygon pushed off the integer grid by the offset itself.
	EXPECT_TRUE(Geometry2D::offset_polygon(good, 3e38f, Geometry2D::JOIN_MITER).is_empty());
	// Degenerate inputs simply give nothing.
	EXPECT_TRUE(Geometry2D::intersect_polygons(poly({ Vector2(0, 0), Vector2(1, 1) }), good).is_empty());
	EXPECT_TRUE(Geometry2D::intersect_polygons(Vector<Vector2>(), Vector<Vector2>()).is_empty());
}

TEST(Geometry2DBooleans, PolylineAgainstPolygon) {
	const Vector<Vector2> square = rect_poly(0, 0, 2, 2);
	const Vector<Vector2> line = poly({ Vector2(-1, 1), Vector2(3, 1) });

	const Vector<Vector<Vector2>> inside = Geometry2D::intersect_polyline_with_polygon(line, square);
	ASSERT_EQ(inside.size(), 1);
	ASSERT_EQ(inside[0].size(), 2);
	const Vector2 lo = inside[0][0].x < inside[0][1].x ? inside[0][0] : inside[0][1];
	const Vector2 hi = inside[0][0].x < inside[0][1].x ? inside[0][1] : inside[0][0];
	EXPECT_EQ(lo, Vector2(0, 1));
	EXPECT_EQ(hi, Vector2(2, 1));

	const Vector<Vector<Vector2>> outside = Geometry2D::clip_polyline_with_polygon(line, square);
	EXPECT_EQ(outside.size(), 2);
	for (const Vector<Vector2> &piece : outside) {
		ASSERT_EQ(piece.size(), 2);
		EXPECT_FLOAT_EQ(std::abs(piece[1].x - piece[0].x), 1.0f);
	}
}

TEST(Geometry2DOffsets, OffsetPolygon) {
	const Vector<Vector2> square = rect_poly(0, 0, 2, 2);
	// Zero delta: the polygon unchanged (not even rounded).
	const Vector<Vector2> odd = poly({ Vector2(0.1234567f, 0), Vector2(1, 0), Vector2(1, 1) });
	const Vector<Vector<Vector2>> same = Geometry2D::offset_polygon(odd, 0.0f, Geometry2D::JOIN_ROUND);
	ASSERT_EQ(same.size(), 1);
	EXPECT_EQ(same[0], odd);

	const Vector<Vector<Vector2>> grown = Geometry2D::offset_polygon(square, 1.0f, Geometry2D::JOIN_MITER);
	ASSERT_EQ(grown.size(), 1);
	EXPECT_NEAR(std::abs(area_of(grown[0])), 16.0, 1e-4);

	const Vector<Vector<Vector2>> shrunk = Geometry2D::offset_polygon(square, -0.5f, Geometry2D::JOIN_MITER);
	ASSERT_EQ(shrunk.size(), 1);
	EXPECT_NEAR(std::abs(area_of(shrunk[0])), 1.0, 1e-4);

	EXPECT_TRUE(Geometry2D::offset_polygon(square, -2.0f, Geometry2D::JOIN_MITER).is_empty());

	// Round joins: corners on the arcs, which stay within a quarter unit of the true
	// rounded square, so the area is a little short of it.
	const Vector<Vector<Vector2>> round = Geometry2D::offset_polygon(square, 10.0f, Geometry2D::JOIN_ROUND);
	ASSERT_EQ(round.size(), 1);
	const double exact = 4.0 + 4.0 * 2.0 * 10.0 + Math::PI * 100.0;
	const double perimeter = 4.0 * 2.0 + Math::TAU * 10.0;
	EXPECT_LE(std::abs(area_of(round[0])), exact + 1e-3);
	EXPECT_GE(std::abs(area_of(round[0])), exact - 0.25 * perimeter);
	EXPECT_GT(round[0].size(), 12);
	for (const Vector2 &p : round[0]) {
		// Every corner is 10 from the square (up to the five-decimal grid).
		const Vector2 nearest = p.clamp(Vector2(0, 0), Vector2(2, 2));
		EXPECT_NEAR(p.distance_to(nearest), 10.0f, 1e-4f);
	}
}

TEST(Geometry2DOffsets, OffsetPolyline) {
	ErrorCapture capture;
	const Vector<Vector2> line = poly({ Vector2(0, 0), Vector2(4, 0) });
	EXPECT_TRUE(Geometry2D::offset_polyline(line, 1.0f, Geometry2D::JOIN_SQUARE, Geometry2D::END_POLYGON).is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_end_type == END_POLYGON\" is true. Returning: Vector<Vector<Point2>>()");
	EXPECT_EQ(capture.last().message, "Attempt to offset a polyline like a polygon (use offset_polygon instead).");
	EXPECT_EQ(capture.last().file, "core/math/geometry_2d.h");
	capture.clear();

	const Vector<Vector<Vector2>> butt = Geometry2D::offset_polyline(line, 1.0f, Geometry2D::JOIN_SQUARE, Geometry2D::END_BUTT);
	ASSERT_EQ(butt.size(), 1);
	EXPECT_NEAR(std::abs(area_of(butt[0])), 8.0, 1e-4);
	const Vector<Vector<Vector2>> square_end = Geometry2D::offset_polyline(line, 1.0f, Geometry2D::JOIN_SQUARE, Geometry2D::END_SQUARE);
	ASSERT_EQ(square_end.size(), 1);
	EXPECT_NEAR(std::abs(area_of(square_end[0])), 12.0, 1e-4);
	EXPECT_TRUE(capture.empty());
}

TEST(Geometry2DOffsets, MergePolygonList) {
	// Four overlapping bars around a 2x2 gap.
	Vector<Vector<Vector2>> bars;
	bars.push_back(rect_poly(0, 0, 4, 1));
	bars.push_back(rect_poly(3, 0, 1, 4));
	bars.push_back(rect_poly(0, 3, 4, 1));
	bars.push_back(rect_poly(0, 0, 1, 4));
	Vector<Vector<Vector2>> outlines;
	Vector<Vector<Vector2>> holes;
	outlines.push_back(rect_poly(9, 9, 1, 1)); // Cleared first.
	Geometry2D::merge_polygon_list(bars, outlines, holes);
	ASSERT_EQ(outlines.size(), 1);
	ASSERT_EQ(holes.size(), 1);
	EXPECT_EQ(outlines[0].size(), 4);
	EXPECT_EQ(holes[0].size(), 4);
	EXPECT_NEAR(area_of(outlines[0]), 16.0, 1e-6);
	EXPECT_NEAR(area_of(holes[0]), -4.0, 1e-6);
}

TEST(Geometry2DOffsets, MergePolygonListSimplifiesNearlyStraightCorners) {
	// A corner 0.005 off the slanted top edge, and one well off it.
	Vector<Vector<Vector2>> polys;
	polys.push_back(poly({ Vector2(0, 0), Vector2(3, 0), Vector2(3, 2.01f), Vector2(1.5f, 2.01f), Vector2(0, 2) }));
	polys.push_back(poly({ Vector2(10, 0), Vector2(14, 0), Vector2(14, 2), Vector2(12, 2.5f), Vector2(10, 2) }));
	Vector<Vector<Vector2>> outlines;
	Vector<Vector<Vector2>> holes;
	Geometry2D::merge_polygon_list(polys, outlines, holes);
	ASSERT_EQ(outlines.size(), 2);
	EXPECT_TRUE(holes.is_empty());
	int sizes = outlines[0].size() * 10 + outlines[1].size();
	EXPECT_TRUE(sizes == 45 || sizes == 54) << sizes;

	// Empty and hostile input give nothing.
	Geometry2D::merge_polygon_list(Vector<Vector<Vector2>>(), outlines, holes);
	EXPECT_TRUE(outlines.is_empty());
	polys.push_back(poly({ Vector2(NaN, 0), Vector2(1, 0), Vector2(1, 1) }));
	Geometry2D::merge_polygon_list(polys, outlines, holes);
	EXPECT_TRUE(outlines.is_empty());
	EXPECT_TRUE(holes.is_empty());
}

// --- Convex decomposition ---

TEST(Geometry2DDecompose, TriangleComesBackCounterClockwise) {
	ErrorCapture capture;
	const Vector<Vector2> cw = poly({ Vector2(0, 0), Vector2(0, 1), Vector2(1, 0) });
	const Vector<Vector<Vector2>> parts = Geometry2D::decompose_polygon_in_convex(cw);
	ASSERT_EQ(parts.size(), 1);
	EXPECT_EQ(parts[0], poly({ Vector2(1, 0), Vector2(0, 1), Vector2(0, 0) }));
	EXPECT_TRUE(capture.empty());
}

TEST(Geometry2DDecompose, FailuresAreReported) {
	struct Case {
		const char *name;
		Vector<Vector<Vector2>> polygons;
		Vector<Vector<Vector2>> holes;
	} cases[] = {
		{ "two points", { poly({ Vector2(0, 0), Vector2(1, 1) }) }, {} },
		{ "empty polygon", { Vector<Vector2>() }, {} },
		{ "degenerate hole", { rect_poly(0, 0, 4, 4) }, { poly({ Vector2(1, 1), Vector2(2, 2) }) } },
		{ "hole outside every outline", { rect_poly(0, 0, 4, 4) }, { rect_poly(10, 10, 1, 1) } },
		{ "hole without outline", {}, { rect_poly(1, 1, 1, 1) } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		EXPECT_TRUE(Geometry2D::decompose_many_polygons_in_convex(c.polygons, c.holes).is_empty());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Convex decomposing failed!");
	}
	ErrorCapture capture;
	EXPECT_TRUE(Geometry2D::decompose_many_polygons_in_convex(Vector<Vector<Vector2>>(), Vector<Vector<Vector2>>()).is_empty());
	EXPECT_TRUE(capture.empty());
}

struct DecomposeCase {
	const char *name;
	Vector<Vector<Vector2>> polygons;
	Vector<Vector<Vector2>> holes;
	double area;
	int max_parts;
};

class Geometry2DDecomposeShapes : public ::testing::TestWithParam<int> {};

DecomposeCase decompose_case(int p_index) {
	switch (p_index) {
		case 0:
			return { "square stays whole", { rect_poly(0, 0, 2, 2) }, {}, 4.0, 1 };
		case 1:
			return { "L shape", { poly({ Vector2(0, 0), Vector2(2, 0), Vector2(2, 1), Vector2(1, 1), Vector2(1, 2), Vector2(0, 2) }) }, {}, 3.0, 2 };
		case 2: {
			Vector<Vector2> cw = poly({ Vector2(0, 0), Vector2(2, 0), Vector2(2, 1), Vector2(1, 1), Vector2(1, 2), Vector2(0, 2) });
			cw.reverse();
			return { "clockwise L shape", { cw }, {}, 3.0, 2 };
		}
		case 3:
			return { "square with hole", { rect_poly(0, 0, 4, 4) }, { rect_poly(1, 1, 2, 2) }, 12.0, 8 };
		case 4:
			return { "two holes", { rect_poly(0, 0, 10, 4) }, { rect_poly(1, 1, 2, 2), rect_poly(6, 1, 2, 2) }, 32.0, 16 };
		case 5: {
			Vector<Vector2> star;
			for (int i = 0; i < 16; i++) {
				const float r = (i % 2) ? 1.0f : 3.0f;
				const float a = (float)Math::TAU * i / 16.0f;
				star.push_back(Vector2(r * Math::cos(a), r * Math::sin(a)));
			}
			return { "star", { star }, {}, area_of(star), 16 };
		}
		case 6:
			return { "two outlines, hole in the second", { rect_poly(0, 0, 1, 1), rect_poly(5, 0, 3, 3) }, { rect_poly(6, 1, 1, 1) }, 1.0 + 8.0, 9 };
		default:
			// A comb: many reflex corners.
			Vector<Vector2> comb;
			comb.push_back(Vector2(0, 0));
			comb.push_back(Vector2(10, 0));
			for (int i = 10; i > 0; i--) {
				comb.push_back(Vector2((float)i, 3));
				comb.push_back(Vector2(i - 0.5f, 3));
				comb.push_back(Vector2(i - 0.5f, 1));
				comb.push_back(Vector2((float)i - 1.0f, 1));
			}
			return { "comb", { comb }, {}, area_of(comb), 44 };
	}
}

TEST_P(Geometry2DDecomposeShapes, PiecesAreConvexAndCoverTheShape) {
	const DecomposeCase c = decompose_case(GetParam());
	SCOPED_TRACE(c.name);
	ErrorCapture capture;
	const Vector<Vector<Vector2>> parts = Geometry2D::decompose_many_polygons_in_convex(c.polygons, c.holes);
	EXPECT_TRUE(capture.empty());
	ASSERT_FALSE(parts.is_empty());
	EXPECT_LE(parts.size(), c.max_parts);
	for (const Vector<Vector2> &part : parts) {
		EXPECT_TRUE(is_convex_ccw(part));
		// No piece lies in a hole.
		Vector2 centroid;
		for (const Vector2 &p : part) {
			centroid += p;
		}
		centroid /= (float)part.size();
		for (const Vector<Vector2> &hole : c.holes) {
			Rect2 box(hole[0], Vector2());
			for (const Vector2 &p : hole) {
				box.expand_to(p);
			}
			EXPECT_FALSE(box.has_point(centroid) && centroid.x > box.position.x && centroid.y > box.position.y) << vtext(centroid);
		}
	}
	EXPECT_NEAR(total_area(parts), c.area, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Geometry2D, Geometry2DDecomposeShapes, ::testing::Range(0, 8));

TEST(Geometry2DDecompose, RandomStarsWithHolesAreCovered) {
	RandomPCG rng(11);
	for (int round = 0; round < 40; round++) {
		SCOPED_TRACE(round);
		Vector<Vector2> star;
		const int n = 5 + rng.rand() % 60;
		for (int i = 0; i < n; i++) {
			const float r = 60.0f + rng.randf() * 40.0f;
			const float a = (float)Math::TAU * i / n;
			star.push_back(Vector2(r * Math::cos(a), r * Math::sin(a)));
		}
		// Disjoint square holes on a grid well inside the star, some winding each way.
		Vector<Vector<Vector2>> holes;
		double hole_area = 0.0;
		for (int gx = -3; gx <= 2; gx++) {
			for (int gy = -3; gy <= 2; gy++) {
				if (rng.rand() % 3 != 0) {
					continue;
				}
				Vector<Vector2> h = rect_poly(gx * 8.0f + 1.0f, gy * 8.0f + 1.0f, 5.0f, 4.0f);
				if (rng.rand() % 2) {
					h.reverse();
				}
				holes.push_back(h);
				hole_area += 20.0;
			}
		}
		Vector<Vector<Vector2>> polys;
		polys.push_back(star);
		ErrorCapture capture;
		const Vector<Vector<Vector2>> parts = Geometry2D::decompose_many_polygons_in_convex(polys, holes);
		EXPECT_TRUE(capture.empty());
		for (const Vector<Vector2> &part : parts) {
			EXPECT_TRUE(is_convex_ccw(part));
		}
		EXPECT_NEAR(total_area(parts), area_of(star) - hole_area, 1e-2);
	}
}

TEST(Geometry2DDecompose, HostileInputNeverCrashes) {
	RandomPCG rng(42);
	for (int round = 0; round < 200; round++) {
		Vector<Vector2> p;
		const int n = 3 + rng.rand() % 12;
		for (int i = 0; i < n; i++) {
			// Coarse grid: many duplicates, collinear runs and self-intersections.
			p.push_back(Vector2((float)(rng.rand() % 5), (float)(rng.rand() % 5)));
		}
		if (round % 17 == 0) {
			p.edit[0] = Vector2(NaN, 1);
		}
		Vector<Vector<Vector2>> holes;
		if (round % 3 == 0) {
			holes.push_back(poly({ Vector2(1.5f, 1.5f), Vector2(2.5f, 1.5f), Vector2(2, 2.5f) }));
		}
		ErrorCapture capture;
		Vector<Vector<Vector2>> polys;
		polys.push_back(p);
		const Vector<Vector<Vector2>> parts = Geometry2D::decompose_many_polygons_in_convex(polys, holes);
		for (const Vector<Vector2> &part : parts) {
			EXPECT_GE(part.size(), 3);
		}
	}
}

TEST(Geometry2DDecompose, EarClippingHandlesCutCorners) {
	// The two sides of a hole cut share positions; every triangle must still be used once.
	const Vector<Vector2> cut = poly({ Vector2(0, 0), Vector2(4, 0), Vector2(4, 4), Vector2(3, 2), Vector2(2, 1), Vector2(1, 2), Vector2(2, 3), Vector2(3, 2), Vector2(4, 4), Vector2(0, 4) });
	LocalVector<int> triangles;
	ASSERT_TRUE(ConvexPartition::triangulate_ec(cut, triangles));
	EXPECT_EQ(triangles.size(), (uint32_t)(cut.size() - 2) * 3);
	double area = 0.0;
	for (uint32_t t = 0; t < triangles.size(); t += 3) {
		const double a = area_of(poly({ cut[triangles[t]], cut[triangles[t + 1]], cut[triangles[t + 2]] }));
		EXPECT_GE(a, 0.0);
		area += a;
	}
	EXPECT_NEAR(area, area_of(cut), 1e-6);
}

// --- Atlas packing ---

TEST(Geometry2DAtlas, SingleRectangle) {
	Vector<Point2i> pos;
	Size2i size;
	Geometry2D::make_atlas({ Size2i(5, 3) }, pos, size);
	EXPECT_EQ(pos, Vector<Point2i>({ Point2i(0, 0) }));
	EXPECT_EQ(size, Size2i(5, 3));
}

TEST(Geometry2DAtlas, TiesGoToTheNarrowerWidth) {
	Vector<Point2i> pos;
	Size2i size;
	Geometry2D::make_atlas({ Size2i(4, 4), Size2i(4, 4) }, pos, size);
	EXPECT_EQ(pos, Vector<Point2i>({ Point2i(0, 0), Point2i(0, 4) }));
	EXPECT_EQ(size, Size2i(4, 8));
}

TEST(Geometry2DAtlas, RefusedInputKeepsOutputs) {
	struct Case {
		const char *name;
		Vector<Size2i> rects;
		const char *error;
	} cases[] = {
		{ "empty", {}, "Condition \"p_rects.is_empty()\" is true." },
		{ "zero width", { Size2i(2, 2), Size2i(0, 3) }, "Condition \"p_rects[i].width <= 0\" is true." },
		{ "negative height", { Size2i(2, -2) }, "Condition \"p_rects[i].height <= 0\" is true." },
		{ "too wide", { Size2i(4097, 1) }, "Condition \"widest > 4096\" is true." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		Vector<Point2i> pos = { Point2i(9, 9) };
		Size2i size(7, 7);
		Geometry2D::make_atlas(c.rects, pos, size);
		EXPECT_EQ(pos, Vector<Point2i>({ Point2i(9, 9) }));
		EXPECT_EQ(size, Size2i(7, 7));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, c.error);
	}
}

TEST(Geometry2DAtlas, PlacementsDoNotOverlap) {
	RandomPCG rng(3);
	Vector<Size2i> rects;
	for (int i = 0; i < 60; i++) {
		rects.push_back(Size2i(1 + rng.rand() % 40, 1 + rng.rand() % 40));
	}
	Vector<Point2i> pos;
	Size2i size;
	Geometry2D::make_atlas(rects, pos, size);
	ASSERT_EQ(pos.size(), rects.size());
	for (int i = 0; i < rects.size(); i++) {
		EXPECT_GE(pos[i].x, 0);
		EXPECT_GE(pos[i].y, 0);
		EXPECT_LE(pos[i].x + rects[i].x, size.x);
		EXPECT_LE(pos[i].y + rects[i].y, size.y);
		for (int j = i + 1; j < rects.size(); j++) {
			const bool apart = pos[i].x + rects[i].x <= pos[j].x || pos[j].x + rects[j].x <= pos[i].x ||
					pos[i].y + rects[i].y <= pos[j].y || pos[j].y + rects[j].y <= pos[i].y;
			EXPECT_TRUE(apart) << i << " and " << j;
		}
	}
}

TEST(Geometry2DAtlas, PackRectsInArea) {
	const Vector<Vector3i> r = Geometry2D::pack_rects_in_area({ Vector2i(6, 6), Vector2i(6, 6), Vector2i(0, 5) }, Size2i(10, 10));
	ASSERT_EQ(r.size(), 3);
	EXPECT_EQ(r[0], Vector3i(0, 0, 1));
	EXPECT_EQ(r[1], Vector3i(2147483647, 2147483647, 0));
	EXPECT_EQ(r[2], Vector3i(0, 0, 1)); // Empty rectangles need no space.

	const Vector<Vector3i> fit = Geometry2D::pack_rects_in_area({ Vector2i(5, 5), Vector2i(5, 5), Vector2i(5, 5), Vector2i(5, 5) }, Size2i(10, 10));
	ASSERT_EQ(fit.size(), 4);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(fit[i].z, 1);
		EXPECT_EQ(fit[i].x % 5, 0);
		EXPECT_EQ(fit[i].y % 5, 0);
		for (int j = 0; j < i; j++) {
			EXPECT_FALSE(fit[i].x == fit[j].x && fit[i].y == fit[j].y);
		}
	}
	EXPECT_TRUE(Geometry2D::pack_rects_in_area({}, Size2i(4, 4)).is_empty());
}

TEST(Geometry2DAtlas, PackRectsRefusesBadSizes) {
	struct Case {
		Vector<Vector2i> sizes;
		Size2i area;
		const char *error;
	} cases[] = {
		{ { Vector2i(1, 1) }, Size2i(0, 10), "Condition \"p_area.x <= 0\" is true. Returning: ret" },
		{ { Vector2i(1, 1) }, Size2i(10, -1), "Condition \"p_area.y <= 0\" is true. Returning: ret" },
		{ { Vector2i(1, 1) }, Size2i((1 << 30) + 1, 10), "Condition \"p_area.x > MAX_PACK_AREA_SIDE\" is true. Returning: ret" },
		{ { Vector2i(1, 1) }, Size2i(10, 2147483647), "Condition \"p_area.y > MAX_PACK_AREA_SIDE\" is true. Returning: ret" },
		{ { Vector2i(-1, 1) }, Size2i(10, 10), "Condition \"p_sizes[i].x < 0\" is true. Returning: ret" },
		{ { Vector2i(1, -1) }, Size2i(10, 10), "Condition \"p_sizes[i].y < 0\" is true. Returning: ret" },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_TRUE(Geometry2D::pack_rects_in_area(c.sizes, c.area).is_empty());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, c.error);
	}
}

} // namespace
