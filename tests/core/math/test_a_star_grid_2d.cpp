#include "core/math/a_star_grid_2d.h"
#include "core/object/class_db.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

std::vector<Vector2i> cells_of(const TypedArray<Vector2i> &p_path) {
	std::vector<Vector2i> out;
	for (int64_t i = 0; i < p_path.size(); i++) {
		out.push_back(p_path[i]);
	}
	return out;
}

bool is_orthogonal_walk(const std::vector<Vector2i> &p_path) {
	for (size_t i = 1; i < p_path.size(); i++) {
		const Vector2i d = p_path[i] - p_path[i - 1];
		if (std::abs(d.x) + std::abs(d.y) != 1) {
			return false;
		}
	}
	return true;
}

} // namespace

class AStarGrid2DTest : public testing::Test {
protected:
	Ref<AStarGrid2D> g;
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		if (!ClassDB::class_exists("AStarGrid2D")) {
			ClassDB::register_class<AStarGrid2D>();
		}
		g.instantiate();
	}

	void grid(int p_w, int p_h) {
		g->set_region(Rect2i(0, 0, p_w, p_h));
		g->update();
	}
};

TEST_F(AStarGrid2DTest, NewGridIsCleanAndEmpty) {
	EXPECT_FALSE(g->is_dirty());
	EXPECT_EQ(g->get_region(), Rect2i());
	EXPECT_EQ(g->get_cell_size(), Vector2(1, 1));
	EXPECT_EQ(g->get_diagonal_mode(), AStarGrid2D::DIAGONAL_MODE_ALWAYS);
	EXPECT_EQ(g->get_default_compute_heuristic(), AStarGrid2D::HEURISTIC_EUCLIDEAN);
	ErrorCapture capture;
	EXPECT_FALSE(g->is_point_solid(Vector2i(0, 0)));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Can't get if point is disabled. Point (0, 0) out of bounds [P: (0, 0), S: (0, 0)].");
}

TEST_F(AStarGrid2DTest, DirtyUntilUpdate) {
	g->set_region(Rect2i(0, 0, 4, 3));
	EXPECT_TRUE(g->is_dirty());
	{
		ErrorCapture capture;
		EXPECT_EQ(g->get_point_position(Vector2i(1, 1)), Vector2());
		EXPECT_EQ(capture.last().message, "Grid is not initialized. Call the update method.");
		EXPECT_TRUE(g->get_id_path(Vector2i(0, 0), Vector2i(1, 1)).is_empty());
		EXPECT_EQ(capture.last().message, "Grid is not initialized. Call the update method.");
		EXPECT_EQ(capture.count(), 2u);
	}
	g->update();
	EXPECT_FALSE(g->is_dirty());
	EXPECT_EQ(g->get_point_position(Vector2i(1, 1)), Vector2(1, 1));
	// Bounds tests ignore the dirty flag and are half-open.
	EXPECT_TRUE(g->is_in_bounds(3, 2));
	EXPECT_FALSE(g->is_in_bounds(4, 2));
	EXPECT_FALSE(g->is_in_boundsv(Vector2i(0, -1)));
}

TEST_F(AStarGrid2DTest, CellPositionsForEachShape) {
	struct Case {
		AStarGrid2D::CellShape shape;
		Vector2i cell;
		Vector2 expected;
	};
	const Case cases[] = {
		{ AStarGrid2D::CELL_SHAPE_SQUARE, Vector2i(2, 1), Vector2(10 + 2 * 64, 20 + 32) },
		{ AStarGrid2D::CELL_SHAPE_ISOMETRIC_RIGHT, Vector2i(0, 0), Vector2(10 + 32, 20 + 16) },
		{ AStarGrid2D::CELL_SHAPE_ISOMETRIC_RIGHT, Vector2i(1, 0), Vector2(10 + 64, 20 + 0) },
		{ AStarGrid2D::CELL_SHAPE_ISOMETRIC_DOWN, Vector2i(1, 0), Vector2(10 + 64, 20 + 32) },
		{ AStarGrid2D::CELL_SHAPE_ISOMETRIC_DOWN, Vector2i(0, 1), Vector2(10 + 0, 20 + 32) },
	};
	for (const Case &c : cases) {
		Ref<AStarGrid2D> grid;
		grid.instantiate();
		grid->set_region(Rect2i(0, 0, 3, 3));
		grid->set_cell_size(Vector2(64, 32));
		grid->set_offset(Vector2(10, 20));
		grid->set_cell_shape(c.shape);
		grid->update();
		EXPECT_EQ(grid->get_point_position(c.cell), c.expected) << (int)c.shape;
	}
}

TEST_F(AStarGrid2DTest, SettersThatDoNotDirty) {
	grid(3, 3);
	g->set_offset(Vector2(0.000001f, 0));
	g->set_cell_size(Vector2(1, 1.000001f));
	g->set_diagonal_mode(AStarGrid2D::DIAGONAL_MODE_NEVER);
	g->set_default_compute_heuristic(AStarGrid2D::HEURISTIC_MANHATTAN);
	g->set_default_estimate_heuristic(AStarGrid2D::HEURISTIC_OCTILE);
	g->set_jumping_enabled(true);
	g->set_cell_shape(AStarGrid2D::CELL_SHAPE_SQUARE);
	g->set_region(Rect2i(0, 0, 3, 3));
	EXPECT_FALSE(g->is_dirty());
	g->set_offset(Vector2(1, 0));
	EXPECT_TRUE(g->is_dirty());
}

TEST_F(AStarGrid2DTest, InvalidSettingsReportAndChangeNothing) {
	grid(3, 3);
	ErrorCapture capture;
	g->set_region(Rect2i(0, 0, -1, 3));
	EXPECT_EQ(capture.last().error, "Condition \"p_region.size.x < 0 || p_region.size.y < 0\" is true.");
	EXPECT_EQ(g->get_region(), Rect2i(0, 0, 3, 3));
	EXPECT_FALSE(g->is_dirty());

	g->set_cell_shape((AStarGrid2D::CellShape)3);
	EXPECT_EQ(g->get_cell_shape(), AStarGrid2D::CELL_SHAPE_SQUARE);
	g->set_diagonal_mode((AStarGrid2D::DiagonalMode)4);
	EXPECT_EQ(g->get_diagonal_mode(), AStarGrid2D::DIAGONAL_MODE_ALWAYS);
	g->set_default_compute_heuristic((AStarGrid2D::Heuristic)-1);
	g->set_default_estimate_heuristic((AStarGrid2D::Heuristic)4);
	EXPECT_EQ(g->get_default_estimate_heuristic(), AStarGrid2D::HEURISTIC_EUCLIDEAN);
	EXPECT_EQ(capture.count(), 5u);
	EXPECT_FALSE(g->is_dirty());

	// A region whose cells cannot be addressed is refused instead of allocating without bound.
	capture.clear();
	g->set_region(Rect2i(0, 0, 100000, 100000));
	g->set_region(Rect2i(INT32_MAX - 1, 0, 5, 5));
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().message, "Grid region is too large.");
	EXPECT_EQ(g->get_region(), Rect2i(0, 0, 3, 3));
}

TEST_F(AStarGrid2DTest, SetSizeWarnsOnceAndKeepsPosition) {
	g->set_region(Rect2i(2, 3, 1, 1));
	ErrorCapture capture;
	g->set_size(Vector2i(4, 5));
	g->set_size(Vector2i(4, 6));
	int warnings = 0;
	for (const CapturedError &e : capture.errors) {
		if (e.message == "The \"size\" property is deprecated, use \"region\" instead.") {
			warnings++;
			EXPECT_EQ(e.type, ERR_HANDLER_WARNING);
		}
	}
	// The warning is once per process; another test may have printed it already.
	EXPECT_LE(warnings, 1);
	EXPECT_EQ(g->get_region(), Rect2i(2, 3, 4, 6));
	EXPECT_EQ(g->get_size(), Vector2i(4, 6));
	EXPECT_TRUE(g->is_dirty());
}

TEST_F(AStarGrid2DTest, CellEditsAndTheirErrors) {
	grid(4, 3);
	g->set_point_solid(Vector2i(1, 1));
	EXPECT_TRUE(g->is_point_solid(Vector2i(1, 1)));
	g->set_point_weight_scale(Vector2i(2, 1), 4.0f);
	EXPECT_EQ(g->get_point_weight_scale(Vector2i(2, 1)), 4.0f);

	struct Case {
		std::function<void()> call;
		const char *message;
	};
	const Case cases[] = {
		{ [&] { g->set_point_solid(Vector2i(4, 0)); }, "Can't set if point is disabled. Point (4, 0) out of bounds [P: (0, 0), S: (4, 3)]." },
		{ [&] { g->is_point_solid(Vector2i(-1, 0)); }, "Can't get if point is disabled. Point (-1, 0) out of bounds [P: (0, 0), S: (4, 3)]." },
		{ [&] { g->set_point_weight_scale(Vector2i(0, 3), 1); }, "Can't set point's weight scale. Point (0, 3) out of bounds [P: (0, 0), S: (4, 3)]." },
		{ [&] { g->set_point_weight_scale(Vector2i(0, 0), -1); }, "Can't set point's weight scale less than 0.0: -1.000000." },
		{ [&] { g->fill_weight_scale_region(Rect2i(0, 0, 2, 2), -0.5f); }, "Can't set point's weight scale less than 0.0: -0.500000." },
		{ [&] { g->get_point_weight_scale(Vector2i(9, 9)); }, "Can't get point's weight scale. Point (9, 9) out of bounds [P: (0, 0), S: (4, 3)]." },
		{ [&] { g->get_point_position(Vector2i(9, 9)); }, "Can't get point's position. Point (9, 9) out of bounds [P: (0, 0), S: (4, 3)]." },
		{ [&] { g->get_id_path(Vector2i(9, 9), Vector2i(0, 0)); }, "Can't get id path. Point (9, 9) out of bounds [P: (0, 0), S: (4, 3)]." },
		{ [&] { g->get_point_path(Vector2i(0, 0), Vector2i(0, 7)); }, "Can't get id path. Point (0, 7) out of bounds [P: (0, 0), S: (4, 3)]." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		c.call();
		ASSERT_EQ(capture.count(), 1u) << c.message;
		EXPECT_EQ(capture.last().message, c.message);
	}
	EXPECT_EQ(g->get_point_weight_scale(Vector2i(0, 0)), 1.0f);
	EXPECT_EQ(g->get_point_weight_scale(Vector2i(1, 1)), 1.0f);
}

TEST_F(AStarGrid2DTest, FillRegionsClipToGridAndUpdateResets) {
	g->set_region(Rect2i(-2, -2, 4, 4));
	g->update();
	ErrorCapture capture;
	g->fill_solid_region(Rect2i(0, 0, 10, 10));
	g->fill_solid_region(Rect2i(50, 50, 3, 3));
	g->fill_weight_scale_region(Rect2i(-5, -5, 4, 4), 2.0f);
	EXPECT_TRUE(capture.empty());
	EXPECT_TRUE(g->is_point_solid(Vector2i(0, 0)));
	EXPECT_TRUE(g->is_point_solid(Vector2i(1, 1)));
	EXPECT_FALSE(g->is_point_solid(Vector2i(-1, 0)));
	EXPECT_EQ(g->get_point_weight_scale(Vector2i(-2, -2)), 2.0f);
	EXPECT_EQ(g->get_point_weight_scale(Vector2i(-1, -2)), 1.0f);

	g->set_region(Rect2i(-2, -2, 4, 5));
	g->update();
	EXPECT_FALSE(g->is_point_solid(Vector2i(0, 0)));
	EXPECT_EQ(g->get_point_weight_scale(Vector2i(-2, -2)), 1.0f);
}

TEST_F(AStarGrid2DTest, PointDataInRegionRowByRow) {
	g->set_region(Rect2i(0, 0, 3, 3));
	g->set_cell_size(Vector2(2, 2));
	g->update();
	g->set_point_solid(Vector2i(2, 2));
	TypedArray<Dictionary> data = g->get_point_data_in_region(Rect2i(1, 1, 5, 5));
	ASSERT_EQ(data.size(), 4);
	const Vector2i order[] = { Vector2i(1, 1), Vector2i(2, 1), Vector2i(1, 2), Vector2i(2, 2) };
	for (int i = 0; i < 4; i++) {
		Dictionary d = data[i];
		EXPECT_EQ(Vector2i(d["id"]), order[i]);
		EXPECT_EQ(Vector2(d["position"]), Vector2(order[i]) * 2);
		EXPECT_EQ(bool(d["solid"]), i == 3);
		EXPECT_EQ(double(d["weight_scale"]), 1.0);
	}
	EXPECT_TRUE(g->get_point_data_in_region(Rect2i(10, 10, 1, 1)).is_empty());
}

TEST_F(AStarGrid2DTest, ClearKeepsDirtyFlagAndEmptiesRegion) {
	grid(3, 3);
	g->clear();
	EXPECT_FALSE(g->is_dirty());
	EXPECT_EQ(g->get_region(), Rect2i());
	ErrorCapture capture;
	EXPECT_EQ(g->get_point_position(Vector2i(0, 0)), Vector2());
	EXPECT_EQ(capture.last().message, "Can't get point's position. Point (0, 0) out of bounds [P: (0, 0), S: (0, 0)].");
	// A new region works again after an update.
	grid(2, 2);
	EXPECT_EQ(g->get_id_path(Vector2i(0, 0), Vector2i(1, 1)).size(), 2);
}

TEST(AStarGrid2DHeuristicTest, BuiltInHeuristics) {
	const Vector2i from(1, 2);
	const Vector2i to(4, 3);
	EXPECT_FLOAT_EQ(AStarGrid2D::heuristic(AStarGrid2D::HEURISTIC_EUCLIDEAN, from, to), std::sqrt(10.0f));
	EXPECT_EQ(AStarGrid2D::heuristic(AStarGrid2D::HEURISTIC_MANHATTAN, from, to), 4.0f);
	EXPECT_EQ(AStarGrid2D::heuristic(AStarGrid2D::HEURISTIC_OCTILE, from, to), 0.41421357f + 3.0f);
	EXPECT_EQ(AStarGrid2D::heuristic(AStarGrid2D::HEURISTIC_OCTILE, to, from), 0.41421357f + 3.0f);
	EXPECT_EQ(AStarGrid2D::heuristic(AStarGrid2D::HEURISTIC_CHEBYSHEV, from, to), 3.0f);
}

TEST_F(AStarGrid2DTest, DiagonalAlwaysAndNever) {
	grid(3, 3);
	EXPECT_EQ(cells_of(g->get_id_path(Vector2i(0, 0), Vector2i(2, 2))), (std::vector<Vector2i>{ Vector2i(0, 0), Vector2i(1, 1), Vector2i(2, 2) }));
	g->set_diagonal_mode(AStarGrid2D::DIAGONAL_MODE_NEVER);
	std::vector<Vector2i> path = cells_of(g->get_id_path(Vector2i(0, 0), Vector2i(2, 2)));
	EXPECT_EQ(path.size(), 5u);
	EXPECT_TRUE(is_orthogonal_walk(path));
	PackedVector2Array points = g->get_point_path(Vector2i(0, 0), Vector2i(2, 2));
	ASSERT_EQ(points.size(), 5);
	EXPECT_EQ(points[4], Vector2(2, 2));
}

TEST_F(AStarGrid2DTest, DiagonalModesAroundObstacles) {
	// From (0, 0) to (1, 1) with (1, 0) solid: one orthogonal cell beside the diagonal is blocked.
	struct Case {
		AStarGrid2D::DiagonalMode mode;
		size_t length;
	};
	const Case cases[] = {
		{ AStarGrid2D::DIAGONAL_MODE_ALWAYS, 2 },
		{ AStarGrid2D::DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE, 2 },
		{ AStarGrid2D::DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES, 3 },
		{ AStarGrid2D::DIAGONAL_MODE_NEVER, 3 },
	};
	for (const Case &c : cases) {
		grid(3, 3);
		g->set_diagonal_mode(c.mode);
		g->set_point_solid(Vector2i(1, 0));
		EXPECT_EQ(g->get_id_path(Vector2i(0, 0), Vector2i(1, 1)).size(), (int64_t)c.length) << (int)c.mode;
		// Both side cells blocked: only the always mode may cut the corner.
		g->set_point_solid(Vector2i(0, 1));
		const int64_t expected = c.mode == AStarGrid2D::DIAGONAL_MODE_ALWAYS ? 2 : 0;
		EXPECT_EQ(g->get_id_path(Vector2i(0, 0), Vector2i(1, 1)).size(), expected) << (int)c.mode;
		g->set_region(Rect2i());
		g->update();
	}
}

TEST_F(AStarGrid2DTest, SolidGoalAndPartialPath) {
	grid(5, 1);
	g->set_point_solid(Vector2i(4, 0));
	EXPECT_TRUE(g->get_id_path(Vector2i(0, 0), Vector2i(4, 0)).is_empty());
	EXPECT_EQ(cells_of(g->get_id_path(Vector2i(0, 0), Vector2i(4, 0), true)),
			(std::vector<Vector2i>{ Vector2i(0, 0), Vector2i(1, 0), Vector2i(2, 0), Vector2i(3, 0) }));
	// A wall in front: the partial path stops at the wall.
	g->set_point_solid(Vector2i(4, 0), false);
	g->set_point_solid(Vector2i(2, 0));
	EXPECT_TRUE(g->get_point_path(Vector2i(0, 0), Vector2i(4, 0)).is_empty());
	EXPECT_EQ(g->get_point_path(Vector2i(0, 0), Vector2i(4, 0), true).size(), 2);
}

TEST_F(AStarGrid2DTest, SolidStartAndSameCell) {
	grid(3, 1);
	g->set_point_solid(Vector2i(0, 0));
	EXPECT_EQ(g->get_id_path(Vector2i(0, 0), Vector2i(2, 0)).size(), 3);
	EXPECT_EQ(cells_of(g->get_id_path(Vector2i(0, 0), Vector2i(0, 0))), std::vector<Vector2i>{ Vector2i(0, 0) });
	EXPECT_EQ(g->get_point_path(Vector2i(0, 0), Vector2i(0, 0)).size(), 1);
}

TEST_F(AStarGrid2DTest, WeightsSteerWithoutJumpingOnly) {
	grid(5, 3);
	g->set_diagonal_mode(AStarGrid2D::DIAGONAL_MODE_NEVER);
	g->set_point_weight_scale(Vector2i(2, 1), 10.0f);
	std::vector<Vector2i> path = cells_of(g->get_id_path(Vector2i(0, 1), Vector2i(4, 1)));
	ASSERT_FALSE(path.empty());
	for (const Vector2i &c : path) {
		EXPECT_NE(c, Vector2i(2, 1));
	}
	g->set_jumping_enabled(true);
	EXPECT_EQ(cells_of(g->get_id_path(Vector2i(0, 1), Vector2i(4, 1))), (std::vector<Vector2i>{ Vector2i(0, 1), Vector2i(4, 1) }));
}

TEST_F(AStarGrid2DTest, JumpingKeepsOnlyTurningPoints) {
	grid(10, 10);
	g->set_jumping_enabled(true);
	EXPECT_EQ(cells_of(g->get_id_path(Vector2i(0, 0), Vector2i(9, 9))), (std::vector<Vector2i>{ Vector2i(0, 0), Vector2i(9, 9) }));
	EXPECT_EQ(cells_of(g->get_id_path(Vector2i(0, 0), Vector2i(9, 0))), (std::vector<Vector2i>{ Vector2i(0, 0), Vector2i(9, 0) }));
	// A wall with a gap forces a turn at the gap.
	g->fill_solid_region(Rect2i(5, 0, 1, 9));
	for (AStarGrid2D::DiagonalMode mode : { AStarGrid2D::DIAGONAL_MODE_ALWAYS, AStarGrid2D::DIAGONAL_MODE_NEVER, AStarGrid2D::DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE, AStarGrid2D::DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES }) {
		g->set_diagonal_mode(mode);
		std::vector<Vector2i> path = cells_of(g->get_id_path(Vector2i(0, 0), Vector2i(9, 0)));
		ASSERT_GE(path.size(), 3u) << (int)mode;
		EXPECT_EQ(path.front(), Vector2i(0, 0));
		EXPECT_EQ(path.back(), Vector2i(9, 0));
		// Every leg is a straight or diagonal line over walkable cells.
		for (size_t i = 1; i < path.size(); i++) {
			Vector2i d = path[i] - path[i - 1];
			ASSERT_TRUE(d.x == 0 || d.y == 0 || std::abs(d.x) == std::abs(d.y)) << (int)mode;
			const Vector2i step(SIGN(d.x), SIGN(d.y));
			for (Vector2i c = path[i - 1]; c != path[i]; c += step) {
				EXPECT_FALSE(g->is_point_solid(c)) << (int)mode;
			}
			if (mode == AStarGrid2D::DIAGONAL_MODE_NEVER) {
				EXPECT_TRUE(d.x == 0 || d.y == 0);
			}
		}
	}
	// No route at all: jumping and plain searches both fail cleanly.
	g->fill_solid_region(Rect2i(5, 0, 1, 10));
	EXPECT_TRUE(g->get_id_path(Vector2i(0, 0), Vector2i(9, 0)).is_empty());
	g->set_jumping_enabled(false);
	EXPECT_TRUE(g->get_id_path(Vector2i(0, 0), Vector2i(9, 0)).is_empty());
}

TEST_F(AStarGrid2DTest, ComputeAndEstimateHeuristicsChangeCosts) {
	grid(4, 4);
	g->set_default_compute_heuristic(AStarGrid2D::HEURISTIC_MANHATTAN);
	// Diagonal steps cost 2 like two orthogonal ones, so routes tie; the path still reaches the goal.
	PackedVector2Array path = g->get_point_path(Vector2i(0, 0), Vector2i(3, 3));
	ASSERT_FALSE(path.is_empty());
	EXPECT_EQ(path[path.size() - 1], Vector2(3, 3));
	g->set_default_compute_heuristic(AStarGrid2D::HEURISTIC_CHEBYSHEV);
	EXPECT_EQ(g->get_id_path(Vector2i(0, 0), Vector2i(3, 3)).size(), 4);
}

TEST_F(AStarGrid2DTest, EnumerationsAndScriptCalls) {
	struct Case {
		const char *name;
		int64_t value;
	};
	const Case cases[] = {
		{ "HEURISTIC_EUCLIDEAN", 0 }, { "HEURISTIC_MANHATTAN", 1 }, { "HEURISTIC_OCTILE", 2 }, { "HEURISTIC_CHEBYSHEV", 3 }, { "HEURISTIC_MAX", 4 },
		{ "DIAGONAL_MODE_ALWAYS", 0 }, { "DIAGONAL_MODE_NEVER", 1 }, { "DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE", 2 }, { "DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES", 3 }, { "DIAGONAL_MODE_MAX", 4 },
		{ "CELL_SHAPE_SQUARE", 0 }, { "CELL_SHAPE_ISOMETRIC_RIGHT", 1 }, { "CELL_SHAPE_ISOMETRIC_DOWN", 2 }, { "CELL_SHAPE_MAX", 3 },
	};
	for (const Case &c : cases) {
		bool ok = false;
		EXPECT_EQ(ClassDB::get_integer_constant("AStarGrid2D", c.name, &ok), c.value) << c.name;
		EXPECT_TRUE(ok) << c.name;
	}

	g->set("region", Rect2i(0, 0, 3, 3));
	g->call("update");
	g->set("diagonal_mode", (int64_t)AStarGrid2D::DIAGONAL_MODE_NEVER);
	EXPECT_EQ(g->get_diagonal_mode(), AStarGrid2D::DIAGONAL_MODE_NEVER);
	g->call("set_point_solid", Vector2i(1, 1));
	EXPECT_TRUE((bool)g->call("is_point_solid", Vector2i(1, 1)));
	Array path = g->call("get_id_path", Vector2i(0, 0), Vector2i(2, 2));
	EXPECT_EQ(path.size(), 5);
}

TEST_F(AStarGrid2DTest, NanWeightsAndUnreachableGoalsEndCleanly) {
	grid(16, 16);
	g->fill_weight_scale_region(Rect2i(4, 4, 8, 8), NAN);
	for (bool jumping : { false, true }) {
		g->set_jumping_enabled(jumping);
		std::vector<Vector2i> path = cells_of(g->get_id_path(Vector2i(0, 0), Vector2i(15, 15)));
		ASSERT_FALSE(path.empty());
		EXPECT_EQ(path.front(), Vector2i(0, 0));
		EXPECT_EQ(path.back(), Vector2i(15, 15));
	}
	// Goal walled in: every search ends; the partial path stops next to the wall.
	g->set_jumping_enabled(false);
	g->fill_solid_region(Rect2i(13, 13, 3, 1));
	g->fill_solid_region(Rect2i(13, 14, 1, 2));
	EXPECT_TRUE(g->get_id_path(Vector2i(0, 0), Vector2i(15, 15)).is_empty());
	std::vector<Vector2i> partial = cells_of(g->get_id_path(Vector2i(0, 0), Vector2i(15, 15), true));
	ASSERT_FALSE(partial.empty());
	EXPECT_FALSE(g->is_point_solid(partial.back()));
	EXPECT_NE(partial.back(), Vector2i(15, 15));
}
