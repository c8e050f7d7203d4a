// Script overrides of the main loop's steps and the path-finding costs, and the way
// scripts show in the text forms of callables and signals.

#include "core/math/a_star.h"
#include "core/math/a_star_grid_2d.h"
#include "core/os/main_loop.h"
#include "core/variant/callable.h"

#include "test_error_capture.h"
#include "tests/core/test_overridable_virtuals_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ov_test::OvScript;
using ov_test::S;

namespace {

class RuntimeOverridableTest : public ::testing::Test {
protected:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		ov_test::register_script_classes();
		static bool done = false;
		if (!done) {
			done = true;
			ClassDB::register_class<AStar3D>();
			ClassDB::register_class<AStar2D>();
			ClassDB::register_class<AStarGrid2D>();
			ClassDB::register_class<MainLoop>();
		}
	}
};

/* Main loop */

TEST_F(RuntimeOverridableTest, MainLoopStepsRunTheScript) {
	Ref<OvScript> script = OvScript::make("MainLoop");
	script->ret("_initialize", 0, Variant());
	script->def("_process", 1, [](Object *, const Variant **p_args, int) -> Variant { return double(*p_args[0]) > 1.0; });
	script->ret("_physics_process", 2, true); // cannot take the call: as if missing
	script->ret("_finalize", 0, Variant());

	MainLoop *loop = memnew(MainLoop);
	loop->set_script(script);
	loop->initialize();
	EXPECT_FALSE(loop->physics_process(0.5));
	EXPECT_FALSE(loop->process(0.25));
	EXPECT_TRUE(loop->process(1.5));
	loop->finalize();
	EXPECT_TRUE(loop->get_script().is_null()); // dropped at the end
	const std::vector<std::string> expected = { "_initialize()", "_process(0.25)", "_process(1.5)", "_finalize()" };
	EXPECT_EQ(script->calls, expected);

	// With the script gone every step is the native default again.
	EXPECT_FALSE(loop->process(5.0));
	EXPECT_EQ(script->calls.size(), expected.size());
	memdelete(loop);
}

/* Path-finding costs */

// Four points: 1 at the origin, 2 slightly up, 3 far down and 4 to the right; 1 and 4
// connect through 2 and through 3. Without overrides the way through 2 is shorter.
template <typename TGraph>
Ref<TGraph> diamond() {
	Ref<TGraph> g;
	g.instantiate();
	if constexpr (std::is_same_v<TGraph, AStar3D>) {
		g->add_point(1, Vector3(0, 0, 0));
		g->add_point(2, Vector3(1, 0.5, 0));
		g->add_point(3, Vector3(1, -2, 0));
		g->add_point(4, Vector3(2, 0, 0));
	} else {
		g->add_point(1, Vector2(0, 0));
		g->add_point(2, Vector2(1, 0.5));
		g->add_point(3, Vector2(1, -2));
		g->add_point(4, Vector2(2, 0));
	}
	g->connect_points(1, 2);
	g->connect_points(2, 4);
	g->connect_points(1, 3);
	g->connect_points(3, 4);
	return g;
}

std::vector<int64_t> ids(const Vector<int64_t> &p_path) {
	return std::vector<int64_t>(p_path.ptr(), p_path.ptr() + p_path.size());
}

template <typename TGraph>
void check_graph_overrides() {
	const std::vector<int64_t> through_2 = { 1, 2, 4 };
	const std::vector<int64_t> through_3 = { 1, 3, 4 };

	Ref<TGraph> g = diamond<TGraph>();
	EXPECT_EQ(ids(g->get_id_path(1, 4)), through_2);

	// A costly step into point 2 sends the path through 3; the estimate is asked too.
	Ref<OvScript> costs = OvScript::make("RefCounted");
	costs->def("_compute_cost", 2, [](Object *, const Variant **p_args, int) -> Variant { return int64_t(*p_args[1]) == 2 ? 100.0 : 1.0; });
	costs->ret("_estimate_cost", 2, 0.0);
	g->set_script(costs);
	EXPECT_EQ(ids(g->get_id_path(1, 4)), through_3);
	ASSERT_GE(costs->calls.size(), 2u);
	EXPECT_EQ(costs->calls[0], "_estimate_cost(1, 4)");
	EXPECT_EQ(costs->calls[1], "_estimate_cost(1, 4)");

	// The neighbour filter runs only while enabled.
	Ref<OvScript> filter = OvScript::make("RefCounted");
	filter->def("_filter_neighbor", 2, [](Object *, const Variant **p_args, int) -> Variant { return int64_t(*p_args[1]) == 2; });
	g->set_script(filter);
	EXPECT_EQ(ids(g->get_id_path(1, 4)), through_2);
	EXPECT_TRUE(filter->calls.empty());
	g->set_neighbor_filter_enabled(true);
	EXPECT_EQ(ids(g->get_id_path(1, 4)), through_3);
	EXPECT_EQ(filter->calls.front(), "_filter_neighbor(1, 2)");

	// A script without the methods leaves the built-in costs.
	g->set_script(OvScript::make("RefCounted"));
	EXPECT_EQ(ids(g->get_id_path(1, 4)), through_2);
	g->set_script(Variant());
}

TEST_F(RuntimeOverridableTest, GraphCostsAndFilterComeFromTheScript) {
	check_graph_overrides<AStar3D>();
	check_graph_overrides<AStar2D>();
}

TEST_F(RuntimeOverridableTest, GridCostsComeFromTheScript) {
	Ref<AStarGrid2D> g;
	g.instantiate();
	g->set_region(Rect2i(0, 0, 3, 2));
	g->set_diagonal_mode(AStarGrid2D::DIAGONAL_MODE_NEVER);
	g->update();

	auto cells = [&]() {
		std::vector<Vector2i> out;
		const TypedArray<Vector2i> path = g->get_id_path(Vector2i(0, 0), Vector2i(2, 0));
		for (int64_t i = 0; i < path.size(); i++) {
			out.push_back(path[i]);
		}
		return out;
	};
	const std::vector<Vector2i> straight = { Vector2i(0, 0), Vector2i(1, 0), Vector2i(2, 0) };
	const std::vector<Vector2i> detour = { Vector2i(0, 0), Vector2i(0, 1), Vector2i(1, 1), Vector2i(2, 1), Vector2i(2, 0) };
	EXPECT_EQ(cells(), straight);

	Ref<OvScript> costs = OvScript::make("RefCounted");
	costs->def("_compute_cost", 2, [](Object *, const Variant **p_args, int) -> Variant { return Vector2i(*p_args[1]) == Vector2i(1, 0) ? 100.0 : 1.0; });
	g->set_script(costs);
	EXPECT_EQ(cells(), detour);
	EXPECT_EQ(costs->calls.front().rfind("_compute_cost((0, 0), ", 0), 0u) << costs->calls.front();

	g->set_script(OvScript::make("RefCounted"));
	EXPECT_EQ(cells(), straight);
	g->set_script(Variant());
}

/* Text forms */

TEST_F(RuntimeOverridableTest, CallableAndSignalTextNameTheScript) {
	struct Case {
		const char *global_name;
		const char *path;
		const char *callable_text;
		const char *signal_text;
	};
	const Case cases[] = {
		{ "Player", "res://a/player.ovs", "RefCounted(Player)::m", "RefCounted(player.ovs)::[signal]hit" },
		{ "", "res://a/enemy.ovs", "RefCounted(enemy.ovs)::m", "RefCounted(enemy.ovs)::[signal]hit" },
		{ "Player", "", "RefCounted(Player)::m", "RefCounted::[signal]hit" },
		{ "", "", "RefCounted::m", "RefCounted::[signal]hit" },
		{ "", "res://a/scene.tscn::3", "RefCounted::m", "RefCounted::[signal]hit" }, // built in: not a file
	};
	for (const Case &c : cases) {
		Ref<OvScript> script = OvScript::make("RefCounted");
		script->global_name = StringName(c.global_name);
		script->set_path(c.path);
		Ref<RefCounted> obj;
		obj.instantiate();
		obj->set_script(script);
		EXPECT_EQ(S(String(Callable(obj.ptr(), StringName("m")))), c.callable_text) << c.path;
		EXPECT_EQ(S(String(Signal(obj.ptr(), StringName("hit")))), c.signal_text) << c.path;
		obj->set_script(Variant());
	}
	Ref<RefCounted> plain;
	plain.instantiate();
	EXPECT_EQ(S(String(Callable(plain.ptr(), StringName("m")))), "RefCounted::m");
}

} // namespace
