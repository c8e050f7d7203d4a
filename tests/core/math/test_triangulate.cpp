#include "core/math/triangulate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

Vector<Vector2> make_contour(const std::vector<Vector2> &p_points) {
	Vector<Vector2> contour;
	for (const Vector2 &p : p_points) {
		contour.push_back(p);
	}
	return contour;
}

std::vector<int> to_std_vector(const Vector<int> &p_indices) {
	return std::vector<int>(p_indices.ptr(), p_indices.ptr() + p_indices.size());
}

float signed_area(const Vector2 &a, const Vector2 &b, const Vector2 &c) {
	return ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5f;
}

struct ContourCase {
	const char *name;
	std::vector<Vector2> points;
	bool success;
	std::vector<int> indices;
};

class TriangulateContour : public ::testing::TestWithParam<ContourCase> {};

TEST_P(TriangulateContour, GivesExactIndices) {
	const ContourCase &c = GetParam();
	Vector<int> result;
	EXPECT_EQ(Triangulate::triangulate_contour(make_contour(c.points), result), c.success);
	EXPECT_EQ(to_std_vector(result), c.indices);
}

INSTANTIATE_TEST_SUITE_P(Cases, TriangulateContour,
		::testing::Values(
				ContourCase{ "ccw_triangle", { { 0, 0 }, { 1, 0 }, { 0, 1 } }, true, { 2, 0, 1 } },
				ContourCase{ "cw_triangle", { { 0, 0 }, { 0, 1 }, { 1, 0 } }, true, { 0, 2, 1 } },
				ContourCase{ "ccw_square", { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } }, true, { 3, 0, 1, 1, 2, 3 } },
				ContourCase{ "cw_square", { { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } }, true, { 0, 3, 2, 2, 1, 0 } },
				ContourCase{ "collinear_relaxed", { { 0, 0 }, { 1, 0 }, { 2, 0 } }, true, { 0, 2, 1 } },
				ContourCase{ "concave", { { 0, 0 }, { 4, 0 }, { 4, 4 }, { 2, 1 }, { 0, 4 } }, true, { 1, 2, 3, 3, 4, 0, 0, 1, 3 } },
				ContourCase{ "bow_tie", { { 0, 0 }, { 2, 2 }, { 2, 0 }, { 0, 2 } }, false, { 3, 2, 1 } },
				ContourCase{ "two_points", { { 0, 0 }, { 1, 1 } }, false, {} },
				ContourCase{ "empty", {}, false, {} }),
		[](const ::testing::TestParamInfo<ContourCase> &p_info) { return std::string(p_info.param.name); });

TEST(Triangulate, AppendsWithoutClearing) {
	Vector<int> result;
	result.push_back(42);
	ASSERT_TRUE(Triangulate::triangulate_contour(make_contour({ { 0, 0 }, { 1, 0 }, { 0, 1 } }), result));
	EXPECT_EQ(to_std_vector(result), (std::vector<int>{ 42, 2, 0, 1 }));

	// A failing call leaves the earlier content alone.
	EXPECT_FALSE(Triangulate::triangulate_contour(make_contour({ { 0, 0 } }), result));
	EXPECT_EQ(result.size(), 4);
}

TEST(Triangulate, ContourArea) {
	EXPECT_FLOAT_EQ(Triangulate::contour_area(make_contour({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } })), 1.0f);
	EXPECT_FLOAT_EQ(Triangulate::contour_area(make_contour({ { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } })), -1.0f);
	EXPECT_FLOAT_EQ(Triangulate::contour_area(make_contour({ { 0, 0 }, { 1, 0 }, { 2, 0 } })), 0.0f);
	EXPECT_FLOAT_EQ(Triangulate::contour_area(Vector<Vector2>()), 0.0f);
}

TEST(Triangulate, PointInTriangleBoundaryDependsOnMode) {
	struct Case {
		Vector2 p;
		bool strict;
		bool relaxed;
	} cases[] = {
		{ { 0.25f, 0.25f }, true, true }, // interior
		{ { 0.5f, 0.0f }, true, false }, // on an edge
		{ { 0.0f, 0.0f }, true, false }, // on a corner
		{ { 2.0f, 2.0f }, false, false }, // outside
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Triangulate::point_in_triangle(0, 0, 1, 0, 0, 1, c.p.x, c.p.y, false), c.strict) << c.p.x << "," << c.p.y;
		EXPECT_EQ(Triangulate::point_in_triangle(0, 0, 1, 0, 0, 1, c.p.x, c.p.y, true), c.relaxed) << c.p.x << "," << c.p.y;
	}
}

// A star-shaped concave outline: every emitted triangle is counter-clockwise, the areas
// add up to the outline's area, and every index is used.
TEST(Triangulate, StarPolygonCoversAreaWithCcwTriangles) {
	for (bool clockwise : { false, true }) {
		std::vector<Vector2> pts;
		const int n = 40;
		for (int i = 0; i < n; i++) {
			const float angle = (float)i / n * 6.2831853f;
			const float radius = (i % 2) ? 1.0f : 2.5f;
			pts.push_back(Vector2(std::cos(angle) * radius, std::sin(angle) * radius));
		}
		if (clockwise) {
			std::vector<Vector2> rev(pts.rbegin(), pts.rend());
			pts = rev;
		}
		const Vector<Vector2> contour = make_contour(pts);
		Vector<int> result;
		ASSERT_TRUE(Triangulate::triangulate_contour(contour, result));
		ASSERT_EQ(result.size(), (n - 2) * 3);
		float total = 0.0f;
		std::vector<int> used(n, 0);
		for (int t = 0; t < result.size(); t += 3) {
			const float a = signed_area(pts[result[t]], pts[result[t + 1]], pts[result[t + 2]]);
			EXPECT_GT(a, 0.0f);
			total += a;
			for (int k = 0; k < 3; k++) {
				used[result[t + k]]++;
			}
		}
		EXPECT_NEAR(total, std::fabs(Triangulate::contour_area(contour)), 1e-3f);
		for (int i = 0; i < n; i++) {
			EXPECT_GT(used[i], 0) << i;
		}
	}
}

// Hostile outlines end with a result, never a hang or an out-of-range index.
TEST(Triangulate, DegenerateAndNonFiniteInputTerminates) {
	const float nan = std::nanf("");
	const float inf = INFINITY;
	const std::vector<std::vector<Vector2>> inputs = {
		{ { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 } },
		{ { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 } },
		{ { nan, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } },
		{ { inf, 0 }, { -inf, 0 }, { 0, inf }, { 0, 1 } },
		{ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 0 }, { 1, 0 }, { 1, 1 } },
	};
	for (const std::vector<Vector2> &pts : inputs) {
		Vector<int> result;
		Triangulate::triangulate_contour(make_contour(pts), result);
		EXPECT_EQ(result.size() % 3, 0);
		for (int i = 0; i < result.size(); i++) {
			EXPECT_GE(result[i], 0);
			EXPECT_LT(result[i], (int)pts.size());
		}
	}
}

} // namespace
