#include "core/math/a_star.h"
#include "core/object/class_db.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

std::vector<int64_t> ids(const PackedInt64Array &p_array) {
	return std::vector<int64_t>(p_array.ptr(), p_array.ptr() + p_array.size());
}

// A graph that records every cost and estimate request of a search.
class RecordingAStar3D : public AStar3D {
public:
	std::vector<std::pair<int64_t, int64_t>> estimates;
	std::vector<std::pair<int64_t, int64_t>> computes;

protected:
	real_t _estimate_cost(int64_t p_from_id, int64_t p_end_id) override {
		estimates.emplace_back(p_from_id, p_end_id);
		return AStar3D::_estimate_cost(p_from_id, p_end_id);
	}
	real_t _compute_cost(int64_t p_from_id, int64_t p_to_id) override {
		computes.emplace_back(p_from_id, p_to_id);
		return AStar3D::_compute_cost(p_from_id, p_to_id);
	}
};

// No estimate: the search is exact whatever the weights.
class DijkstraAStar3D : public AStar3D {
protected:
	real_t _estimate_cost(int64_t, int64_t) override { return 0; }
};

void setup_names() {
	if (!StringName::is_configured()) {
		StringName::setup();
	}
	// Registration is idempotent; it makes the bound methods reachable by name.
	if (!ClassDB::class_exists("AStar2D")) {
		ClassDB::register_class<AStar3D>();
		ClassDB::register_class<AStar2D>();
	}
}

// Costs every step 1 and estimates nothing, so routes tie on cost.
class FlatAStar2D : public AStar2D {
protected:
	real_t _estimate_cost(int64_t, int64_t) override { return 0; }
	real_t _compute_cost(int64_t, int64_t) override { return 1; }
};

} // namespace

class AStar3DTest : public testing::Test {
protected:
	Ref<AStar3D> a;
	void SetUp() override {
		setup_names();
		a.instantiate();
	}

	// A chain 0-1-2-...-(n-1) along x, two-way.
	void chain(int p_count) {
		for (int i = 0; i < p_count; i++) {
			a->add_point(i, Vector3(i, 0, 0));
		}
		for (int i = 1; i < p_count; i++) {
			a->connect_points(i - 1, i);
		}
	}
};

TEST_F(AStar3DTest, NewGraphDefaults) {
	ErrorCapture capture;
	EXPECT_EQ(a->get_point_count(), 0);
	EXPECT_EQ(a->get_point_capacity(), 16);
	EXPECT_EQ(a->get_available_point_id(), 0);
	EXPECT_EQ(a->get_closest_point(Vector3(1, 2, 3)), -1);
	EXPECT_EQ(a->get_closest_position_in_segment(Vector3(1, 2, 3)), Vector3());
	EXPECT_FALSE(a->is_neighbor_filter_enabled());
	EXPECT_TRUE(capture.empty());
}

TEST_F(AStar3DTest, AddPointOnExistingIdKeepsStateAndLinks) {
	a->add_point(1, Vector3(0, 0, 0));
	a->add_point(2, Vector3(1, 0, 0));
	a->connect_points(1, 2);
	a->set_point_disabled(1);
	a->add_point(1, Vector3(5, 5, 5), 3.0f);
	EXPECT_EQ(a->get_point_position(1), Vector3(5, 5, 5));
	EXPECT_EQ(a->get_point_weight_scale(1), 3.0f);
	EXPECT_TRUE(a->is_point_disabled(1));
	EXPECT_TRUE(a->are_points_connected(1, 2));
	EXPECT_EQ(a->get_point_count(), 2);
}

TEST_F(AStar3DTest, ErrorsReportExactMessagesAndChangeNothing) {
	a->add_point(1, Vector3());
	struct Case {
		std::function<void()> call;
		const char *message;
	};
	const Case cases[] = {
		{ [&] { a->add_point(-1, Vector3()); }, "Can't add a point with negative id: -1." },
		{ [&] { a->add_point(2, Vector3(), -1.0f); }, "Can't add a point with weight scale less than 0.0: -1.000000." },
		{ [&] { a->get_point_position(9); }, "Can't get point's position. Point with id: 9 doesn't exist." },
		{ [&] { a->set_point_position(9, Vector3()); }, "Can't set point's position. Point with id: 9 doesn't exist." },
		{ [&] { a->get_point_weight_scale(9); }, "Can't get point's weight scale. Point with id: 9 doesn't exist." },
		{ [&] { a->set_point_weight_scale(9, 1); }, "Can't set point's weight scale. Point with id: 9 doesn't exist." },
		{ [&] { a->set_point_weight_scale(1, -2); }, "Can't set point's weight scale less than 0.0: -2.000000." },
		{ [&] { a->remove_point(9); }, "Can't remove point. Point with id: 9 doesn't exist." },
		{ [&] { a->reserve_space(0); }, "New capacity must be greater than 0, new was: 0." },
		{ [&] { a->connect_points(1, 1); }, "Can't connect point with id: 1 to itself." },
		{ [&] { a->connect_points(9, 1); }, "Can't connect points. Point with id: 9 doesn't exist." },
		{ [&] { a->connect_points(1, 8); }, "Can't connect points. Point with id: 8 doesn't exist." },
		{ [&] { a->disconnect_points(9, 1); }, "Can't disconnect points. Point with id: 9 doesn't exist." },
		{ [&] { a->disconnect_points(1, 8); }, "Can't disconnect points. Point with id: 8 doesn't exist." },
		{ [&] { a->get_point_connections(9); }, "Can't get point's connections. Point with id: 9 doesn't exist." },
		{ [&] { a->set_point_disabled(9); }, "Can't set if point is disabled. Point with id: 9 doesn't exist." },
		{ [&] { a->is_point_disabled(9); }, "Can't get if point is disabled. Point with id: 9 doesn't exist." },
		{ [&] { a->get_id_path(9, 1); }, "Can't get id path. Point with id: 9 doesn't exist." },
		{ [&] { a->get_id_path(1, 8); }, "Can't get id path. Point with id: 8 doesn't exist." },
		{ [&] { a->get_point_path(9, 1); }, "Can't get point path. Point with id: 9 doesn't exist." },
		{ [&] { a->get_point_path(1, 8); }, "Can't get point path. Point with id: 8 doesn't exist." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		c.call();
		ASSERT_EQ(capture.count(), 1u) << c.message;
		EXPECT_EQ(capture.last().message, c.message);
		EXPECT_EQ(capture.last().type, ERR_HANDLER_ERROR);
	}
	EXPECT_EQ(a->get_point_count(), 1);
	EXPECT_EQ(a->get_point_weight_scale(1), 1.0f);
	EXPECT_EQ(a->get_point_capacity(), 16);
	EXPECT_TRUE(a->get_point_connections(1).is_empty());
}

TEST_F(AStar3DTest, ErrorResultsAreTheFallbacks) {
	ErrorCapture capture;
	EXPECT_EQ(a->get_point_position(3), Vector3());
	EXPECT_EQ(a->get_point_weight_scale(3), 0.0f);
	EXPECT_FALSE(a->is_point_disabled(3));
	EXPECT_TRUE(a->get_point_connections(3).is_empty());
	EXPECT_TRUE(a->get_id_path(3, 4).is_empty());
	EXPECT_TRUE(a->get_point_path(3, 4).is_empty());
	// Quiet queries.
	capture.clear();
	EXPECT_FALSE(a->has_point(3));
	EXPECT_FALSE(a->are_points_connected(3, 4));
	EXPECT_TRUE(capture.empty());
}

TEST_F(AStar3DTest, AvailableIdReusesRemovedIdAndHandlesHugeIds) {
	for (int i = 0; i < 10; i++) {
		a->add_point(i, Vector3());
	}
	EXPECT_EQ(a->get_available_point_id(), 10);
	a->remove_point(7);
	EXPECT_EQ(a->get_available_point_id(), 7);
	a->add_point(7, Vector3());
	EXPECT_EQ(a->get_available_point_id(), 10);

	// Past the largest id the search wraps to the free low ids instead of going negative.
	Ref<AStar3D> b;
	b.instantiate();
	b->add_point(INT64_MAX, Vector3());
	b->add_point(0, Vector3());
	b->remove_point(INT64_MAX);
	b->add_point(INT64_MAX, Vector3());
	EXPECT_EQ(b->get_available_point_id(), 1);
	EXPECT_TRUE(b->has_point(INT64_MAX));
}

TEST_F(AStar3DTest, OneWayConnectionsBothWaysMergeIntoOneSegment) {
	a->add_point(1, Vector3(0, 0, 0));
	a->add_point(2, Vector3(1, 0, 0));
	a->connect_points(1, 2, false);
	EXPECT_TRUE(a->are_points_connected(1, 2, false));
	EXPECT_FALSE(a->are_points_connected(2, 1, false));
	EXPECT_TRUE(a->are_points_connected(2, 1));
	EXPECT_TRUE(a->get_point_connections(2).is_empty());

	a->connect_points(2, 1, false);
	EXPECT_TRUE(a->are_points_connected(1, 2, false));
	EXPECT_TRUE(a->are_points_connected(2, 1, false));
	EXPECT_EQ(ids(a->get_point_connections(1)), std::vector<int64_t>{ 2 });
	EXPECT_EQ(ids(a->get_point_connections(2)), std::vector<int64_t>{ 1 });

	// The pair is now two-way: removing one point cleans both sides and the segment.
	a->remove_point(2);
	EXPECT_TRUE(a->get_point_connections(1).is_empty());
	EXPECT_FALSE(a->are_points_connected(1, 2));
	EXPECT_EQ(a->get_closest_position_in_segment(Vector3(0.5f, 1, 0)), Vector3());
}

TEST_F(AStar3DTest, DisconnectOneDirectionOfTwoWayPair) {
	a->add_point(1, Vector3(0, 0, 0));
	a->add_point(2, Vector3(1, 0, 0));
	a->connect_points(1, 2);
	a->disconnect_points(1, 2, false);
	EXPECT_TRUE(a->get_point_connections(1).is_empty());
	EXPECT_EQ(ids(a->get_point_connections(2)), std::vector<int64_t>{ 1 });
	EXPECT_FALSE(a->are_points_connected(1, 2, false));
	EXPECT_TRUE(a->are_points_connected(2, 1, false));
	EXPECT_TRUE(a->are_points_connected(1, 2));
	// The remaining direction still works for searches.
	EXPECT_TRUE(a->get_id_path(1, 2).is_empty());
	EXPECT_EQ(a->get_id_path(2, 1).size(), 2);

	// Removing the remaining direction leaves no segment and no links; removing
	// point 1 afterwards must not touch point 2's maps through stale back links.
	a->disconnect_points(2, 1, false);
	EXPECT_FALSE(a->are_points_connected(1, 2));
	EXPECT_TRUE(a->get_point_connections(2).is_empty());
	a->remove_point(1);
	a->add_point(1, Vector3(0, 0, 0));
	EXPECT_TRUE(a->get_point_connections(2).is_empty());
	a->connect_points(1, 2);
	EXPECT_EQ(a->get_id_path(2, 1).size(), 2);
}

TEST_F(AStar3DTest, DisconnectUnconnectedPairIsSilent) {
	a->add_point(1, Vector3());
	a->add_point(2, Vector3());
	ErrorCapture capture;
	a->disconnect_points(1, 2);
	a->disconnect_points(2, 1, false);
	EXPECT_TRUE(capture.empty());
	EXPECT_FALSE(a->are_points_connected(1, 2));
}

TEST_F(AStar3DTest, RemovePointWithBackLinks) {
	a->add_point(1, Vector3());
	a->add_point(2, Vector3(1, 0, 0));
	a->add_point(3, Vector3(2, 0, 0));
	a->connect_points(1, 2, false); // 2 has a back link to 1.
	a->connect_points(3, 2, false);
	a->remove_point(2);
	EXPECT_TRUE(a->get_point_connections(1).is_empty());
	EXPECT_TRUE(a->get_point_connections(3).is_empty());
	EXPECT_FALSE(a->are_points_connected(1, 2));
	EXPECT_FALSE(a->are_points_connected(3, 2));
	// Point 1 and 3 are freed afterwards with no dangling links (checked by the sanitizer).
	a->remove_point(1);
	a->remove_point(3);
	EXPECT_EQ(a->get_point_count(), 0);
}

TEST_F(AStar3DTest, PointIdsFollowMapOrderAfterErase) {
	for (int i = 0; i < 5; i++) {
		a->add_point(i * 10, Vector3());
	}
	a->remove_point(10);
	// The last element moves into the erased slot.
	EXPECT_EQ(ids(a->get_point_ids()), (std::vector<int64_t>{ 0, 40, 20, 30 }));
}

TEST_F(AStar3DTest, ClosestPointTiesGoToLowerIdAndSkipDisabled) {
	a->add_point(5, Vector3(1, 0, 0));
	a->add_point(2, Vector3(-1, 0, 0));
	a->add_point(9, Vector3(0, 0.5f, 0));
	a->set_point_disabled(9);
	EXPECT_EQ(a->get_closest_point(Vector3()), 2);
	EXPECT_EQ(a->get_closest_point(Vector3(), true), 9);
	// Points at 1e20 or more squared distance never qualify.
	Ref<AStar3D> far;
	far.instantiate();
	far->add_point(0, Vector3(1e10f, 1e10f, 0));
	EXPECT_EQ(far->get_closest_point(Vector3()), -1);
}

TEST_F(AStar3DTest, ClosestPositionInSegment) {
	a->add_point(0, Vector3(0, 0, 0));
	a->add_point(1, Vector3(10, 0, 0));
	a->add_point(2, Vector3(0, 10, 0));
	a->add_point(3, Vector3(0, 10, 0));
	a->connect_points(0, 1);
	EXPECT_EQ(a->get_closest_position_in_segment(Vector3(3, 4, 0)), Vector3(3, 0, 0));
	EXPECT_EQ(a->get_closest_position_in_segment(Vector3(-5, 1, 0)), Vector3(0, 0, 0));
	EXPECT_EQ(a->get_closest_position_in_segment(Vector3(15, 1, 0)), Vector3(10, 0, 0));
	// A zero-length segment yields its first point.
	a->connect_points(3, 2);
	EXPECT_EQ(a->get_closest_position_in_segment(Vector3(1, 9, 0)), Vector3(0, 10, 0));
	// A segment with a disabled end is ignored.
	a->set_point_disabled(2);
	EXPECT_EQ(a->get_closest_position_in_segment(Vector3(1, 9, 0)), Vector3(1, 0, 0));
}

TEST_F(AStar3DTest, ReserveSpaceAndClear) {
	a->reserve_space(5);
	EXPECT_EQ(a->get_point_capacity(), 8);
	a->add_point(0, Vector3());
	a->reserve_space(3);
	EXPECT_EQ(a->get_point_capacity(), 8);
	a->reserve_space(100);
	EXPECT_EQ(a->get_point_capacity(), 128);
	{
		// A request past 32 bits is refused by the map, not wrapped to a small size.
		ErrorCapture capture;
		a->reserve_space(INT64_MAX);
		EXPECT_EQ(a->get_point_capacity(), 128);
		EXPECT_EQ(capture.count(), 1u);
	}
	chain(4);
	a->set_neighbor_filter_enabled(true);
	a->clear();
	EXPECT_EQ(a->get_point_count(), 0);
	EXPECT_EQ(a->get_point_capacity(), 128);
	EXPECT_EQ(a->get_available_point_id(), 0);
	EXPECT_TRUE(a->is_neighbor_filter_enabled());
	EXPECT_FALSE(a->are_points_connected(0, 1));
}

TEST_F(AStar3DTest, PathAlongChainAndPositions) {
	chain(5);
	EXPECT_EQ(ids(a->get_id_path(0, 4)), (std::vector<int64_t>{ 0, 1, 2, 3, 4 }));
	EXPECT_EQ(ids(a->get_id_path(4, 1)), (std::vector<int64_t>{ 4, 3, 2, 1 }));
	PackedVector3Array points = a->get_point_path(0, 2);
	ASSERT_EQ(points.size(), 3);
	EXPECT_EQ(points[2], Vector3(2, 0, 0));
	// Repeated searches reuse the points without a reset.
	EXPECT_EQ(a->get_id_path(0, 4).size(), 5);
}

TEST_F(AStar3DTest, SameStartAndGoalReturnsOneElementEvenWhenDisabled) {
	chain(2);
	a->set_point_disabled(0);
	EXPECT_EQ(ids(a->get_id_path(0, 0)), std::vector<int64_t>{ 0 });
	ASSERT_EQ(a->get_point_path(0, 0).size(), 1);
}

TEST_F(AStar3DTest, DisabledStartAndGoal) {
	chain(3);
	a->set_point_disabled(0);
	EXPECT_TRUE(a->get_id_path(0, 2).is_empty());
	EXPECT_EQ(a->get_point_path(0, 2).size(), 3);
	a->set_point_disabled(0, false);

	a->set_point_disabled(2);
	EXPECT_TRUE(a->get_id_path(0, 2).is_empty());
	// The disabled goal is never entered: the partial path ends nearest to it.
	EXPECT_EQ(ids(a->get_id_path(0, 2, true)), (std::vector<int64_t>{ 0, 1 }));
}

TEST_F(AStar3DTest, PartialPathToOtherComponent) {
	chain(3);
	a->add_point(10, Vector3(10, 0, 0));
	a->add_point(11, Vector3(11, 0, 0));
	a->connect_points(10, 11);
	EXPECT_TRUE(a->get_id_path(0, 11).is_empty());
	EXPECT_EQ(ids(a->get_id_path(0, 11, true)), (std::vector<int64_t>{ 0, 1, 2 }));
	EXPECT_EQ(a->get_point_path(0, 11, true).size(), 3);
}

TEST_F(AStar3DTest, OneWayConnectionRestrictsSearch) {
	a->add_point(0, Vector3(0, 0, 0));
	a->add_point(1, Vector3(1, 0, 0));
	a->connect_points(0, 1, false);
	EXPECT_EQ(a->get_id_path(0, 1).size(), 2);
	EXPECT_TRUE(a->get_id_path(1, 0).is_empty());
}

TEST_F(AStar3DTest, WeightScalesTheStepIntoAPoint) {
	// Two routes 0 -> 3: over 1 (upper) or over 2 (lower), same length.
	a->add_point(0, Vector3(0, 0, 0));
	a->add_point(1, Vector3(1, 1, 0));
	a->add_point(2, Vector3(1, -1, 0));
	a->add_point(3, Vector3(2, 0, 0));
	a->connect_points(0, 1);
	a->connect_points(1, 3);
	a->connect_points(0, 2);
	a->connect_points(2, 3);
	a->set_point_weight_scale(1, 3.0f);
	EXPECT_EQ(ids(a->get_id_path(0, 3)), (std::vector<int64_t>{ 0, 2, 3 }));
	a->set_point_weight_scale(1, 1.0f);
	a->set_point_weight_scale(2, 3.0f);
	EXPECT_EQ(ids(a->get_id_path(0, 3)), (std::vector<int64_t>{ 0, 1, 3 }));
}

TEST_F(AStar3DTest, ZeroWeightMakesEnteringFree) {
	// Without an estimate the search is exact, so only the weights decide.
	Ref<DijkstraAStar3D> d;
	d.instantiate();
	d->add_point(0, Vector3(0, 0, 0));
	d->add_point(1, Vector3(1, 0, 0));
	d->add_point(2, Vector3(50, 50, 0), 0.0f);
	d->add_point(3, Vector3(2, 0, 0));
	d->connect_points(0, 1);
	d->connect_points(1, 3);
	d->connect_points(0, 2);
	d->connect_points(2, 3);
	EXPECT_EQ(ids(d->get_id_path(0, 3)), (std::vector<int64_t>{ 0, 1, 3 }));
	// Entering 3 is free too: the long way over 2 now costs nothing.
	d->set_point_weight_scale(3, 0.0f);
	EXPECT_EQ(ids(d->get_id_path(0, 3)), (std::vector<int64_t>{ 0, 2, 3 }));
	// The start's weight never counts; a weight of 2 doubles only the step into the point.
	d->set_point_weight_scale(3, 1.0f);
	d->set_point_weight_scale(0, 1000.0f);
	d->set_point_weight_scale(1, 2.0f);
	EXPECT_EQ(ids(d->get_id_path(0, 3)), (std::vector<int64_t>{ 0, 1, 3 }));
	d->set_point_weight_scale(1, 71.0f);
	EXPECT_EQ(ids(d->get_id_path(0, 3)), (std::vector<int64_t>{ 0, 2, 3 }));
}

TEST_F(AStar3DTest, CallOrderOfCostsAndEstimates) {
	Ref<RecordingAStar3D> r;
	r.instantiate();
	r->add_point(0, Vector3(0, 0, 0));
	r->add_point(1, Vector3(1, 0, 0));
	r->add_point(2, Vector3(2, 0, 0));
	r->add_point(3, Vector3(0, 5, 0));
	r->connect_points(0, 1);
	r->connect_points(1, 2);
	r->connect_points(0, 3);
	r->set_point_disabled(3);
	ASSERT_EQ(r->get_id_path(0, 2).size(), 3);
	// Twice for the start, then once per improved neighbour; disabled and finished neighbours are skipped.
	EXPECT_EQ(r->estimates, (std::vector<std::pair<int64_t, int64_t>>{ { 0, 2 }, { 0, 2 }, { 1, 2 }, { 2, 2 } }));
	EXPECT_EQ(r->computes, (std::vector<std::pair<int64_t, int64_t>>{ { 0, 1 }, { 1, 2 } }));
}

TEST_F(AStar3DTest, BuiltInCostsReportMissingPoints) {
	// The built-in forms look both points up.
	struct Probe : public AStar3D {
		real_t est(int64_t p_a, int64_t p_b) { return _estimate_cost(p_a, p_b); }
		real_t cmp(int64_t p_a, int64_t p_b) { return _compute_cost(p_a, p_b); }
	};
	Ref<Probe> p;
	p.instantiate();
	p->add_point(0, Vector3(0, 0, 0));
	p->add_point(1, Vector3(3, 4, 0));
	EXPECT_EQ(p->est(0, 1), 5.0f);
	EXPECT_EQ(p->cmp(1, 0), 5.0f);
	ErrorCapture capture;
	EXPECT_EQ(p->est(7, 1), 0.0f);
	EXPECT_EQ(capture.last().message, "Can't estimate cost. Point with id: 7 doesn't exist.");
	EXPECT_EQ(p->cmp(0, 8), 0.0f);
	EXPECT_EQ(capture.last().message, "Can't compute cost. Point with id: 8 doesn't exist.");
}

TEST_F(AStar3DTest, NeighborFilterWithoutOverrideChangesNothing) {
	chain(4);
	a->set_neighbor_filter_enabled(true);
	EXPECT_EQ(a->get_id_path(0, 3).size(), 4);
}

TEST_F(AStar3DTest, NanWeightStillTerminates) {
	// A grid of 10x10 points, one with a NaN weight: the search must end.
	for (int y = 0; y < 10; y++) {
		for (int x = 0; x < 10; x++) {
			a->add_point(y * 10 + x, Vector3(x, y, 0));
			if (x > 0) {
				a->connect_points(y * 10 + x - 1, y * 10 + x);
			}
			if (y > 0) {
				a->connect_points((y - 1) * 10 + x, y * 10 + x);
			}
		}
	}
	a->set_point_weight_scale(55, NAN);
	PackedInt64Array path = a->get_id_path(0, 99);
	ASSERT_FALSE(path.is_empty());
	EXPECT_EQ(path[0], 0);
	EXPECT_EQ(path[path.size() - 1], 99);
}

TEST(AStar2DTest, ForwardsWithPlanarPositions) {
	setup_names();
	Ref<AStar2D> a;
	a.instantiate();
	a->add_point(1, Vector2(3, 4));
	a->add_point(2, Vector2(0, 0));
	EXPECT_EQ(a->get_point_position(1), Vector2(3, 4));
	EXPECT_EQ(a->get_closest_point(Vector2(2.9f, 4)), 1);
	a->connect_points(1, 2);
	// The segment runs from the lower id (1) to the higher (2).
	EXPECT_TRUE(a->get_closest_position_in_segment(Vector2(0, 5)).is_equal_approx(Vector2(2.4f, 3.2f)));
	PackedVector2Array path = a->get_point_path(1, 2);
	ASSERT_EQ(path.size(), 2);
	EXPECT_EQ(path[0], Vector2(3, 4));
	EXPECT_EQ(path[1], Vector2(0, 0));
	EXPECT_EQ(a->get_point_capacity(), 16);
	a->set_neighbor_filter_enabled(true);
	EXPECT_TRUE(a->is_neighbor_filter_enabled());

	ErrorCapture capture;
	EXPECT_EQ(a->get_point_position(7), Vector2());
	EXPECT_EQ(capture.last().message, "Can't get point's position. Point with id: 7 doesn't exist.");
	EXPECT_TRUE(a->get_point_path(7, 1).is_empty());
	EXPECT_EQ(capture.last().message, "Can't get point path. Point with id: 7 doesn't exist.");
}

TEST(AStar2DTest, OwnCostOverridesAndTieBreaking) {
	// Diamond 0 -> {1, 2} -> 3 with flat costs: both routes tie; the route
	// recorded first stays (1 is the first neighbour of 0).
	setup_names();
	Ref<FlatAStar2D> a;
	a.instantiate();
	a->add_point(0, Vector2(0, 0));
	a->add_point(1, Vector2(0, 100));
	a->add_point(2, Vector2(1, 0));
	a->add_point(3, Vector2(2, 0));
	a->connect_points(0, 1);
	a->connect_points(0, 2);
	a->connect_points(1, 3);
	a->connect_points(2, 3);
	// With Euclidean costs the route over 2 would win; the flat override makes them tie.
	EXPECT_EQ(ids(a->get_id_path(0, 3)), (std::vector<int64_t>{ 0, 1, 3 }));
	a->set_point_disabled(0);
	EXPECT_TRUE(a->get_id_path(0, 3).is_empty());
	EXPECT_EQ(a->get_point_path(0, 3).size(), 3);
	a->set_point_disabled(0, false);
	a->set_point_disabled(3);
	EXPECT_TRUE(a->get_id_path(0, 3).is_empty());
	EXPECT_EQ(a->get_id_path(0, 3, true).size(), 1);
}

TEST(AStarHeapTest, PopsInOrderWithTieBreakOnG) {
	struct P {
		real_t f_score;
		real_t g_score;
	};
	std::vector<P> store = { { 5, 0 }, { 1, 0 }, { 3, 1 }, { 3, 2 }, { 2, 0 }, { 3, 0 }, { 8, 0 }, { 1, 1 } };
	LocalVector<P *> heap;
	for (P &p : store) {
		heap.push_back(&p);
		AStarHeap::sift_up(heap, heap.size() - 1, &p);
	}
	std::vector<std::pair<real_t, real_t>> order;
	while (!heap.is_empty()) {
		order.emplace_back(heap[0]->f_score, heap[0]->g_score);
		AStarHeap::pop(heap);
		heap.remove_at(heap.size() - 1);
	}
	EXPECT_EQ(order, (std::vector<std::pair<real_t, real_t>>{ { 1, 1 }, { 1, 0 }, { 2, 0 }, { 3, 2 }, { 3, 1 }, { 3, 0 }, { 5, 0 }, { 8, 0 } }));
}

TEST_F(AStar3DTest, ScriptCallsUseDefaultsAndCompatibilityForms) {
	a->call("add_point", 1, Vector3(0, 0, 0));
	a->call("add_point", 2, Vector3(1, 0, 0), 2.5);
	EXPECT_EQ((double)a->call("get_point_weight_scale", 1), 1.0);
	EXPECT_EQ((double)a->call("get_point_weight_scale", 2), 2.5);
	a->call("connect_points", 1, 2);
	EXPECT_TRUE((bool)a->call("are_points_connected", 2, 1, false));
	a->call("set_point_disabled", 2);
	EXPECT_TRUE((bool)a->call("is_point_disabled", 2));
	a->call("set_point_disabled", 2, false);
	PackedInt64Array path = a->call("get_id_path", 1, 2);
	EXPECT_EQ(ids(path), (std::vector<int64_t>{ 1, 2 }));
	bool valid = false;
	a->set("neighbor_filter_enabled", true, &valid);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(a->is_neighbor_filter_enabled());
}

TEST(AStar2DTest, ScriptCallsForwardPlanarPositions) {
	setup_names();
	Ref<AStar2D> a;
	a.instantiate();
	a->call("add_point", 4, Vector2(3, 4));
	EXPECT_EQ((Vector2)a->call("get_point_position", 4), Vector2(3, 4));
	EXPECT_EQ((int64_t)a->call("get_closest_point", Vector2(3, 3)), 4);
}
