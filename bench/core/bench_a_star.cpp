#include "core/math/a_star.h"
#include "core/math/a_star_grid_2d.h"
#include "core/math/random_pcg.h"

#include <benchmark/benchmark.h>

// Path searches on a 512 x 512 grid (with scattered walls, with and without
// jumping) and on a 10^4-point graph of random neighbours.

static void ensure_names() {
	if (!StringName::is_configured()) {
		StringName::setup();
	}
}

static Ref<AStarGrid2D> make_grid(AStarGrid2D::DiagonalMode p_mode, bool p_jumping) {
	Ref<AStarGrid2D> grid;
	grid.instantiate();
	grid->set_region(Rect2i(0, 0, 512, 512));
	grid->update();
	grid->set_diagonal_mode(p_mode);
	grid->set_jumping_enabled(p_jumping);
	// Vertical walls every 32 columns, each with one gap, so routes have to weave.
	RandomPCG rng(1234);
	for (int x = 32; x < 512; x += 32) {
		const int gap = (int)rng.random_int_range(0, 511);
		grid->fill_solid_region(Rect2i(x, 0, 1, gap));
		grid->fill_solid_region(Rect2i(x, gap + 1, 1, 511 - gap));
	}
	return grid;
}

static void BM_AStarGrid512(benchmark::State &state) {
	ensure_names();
	Ref<AStarGrid2D> grid = make_grid((AStarGrid2D::DiagonalMode)state.range(0), state.range(1) != 0);
	int64_t length = 0;
	for (auto _ : state) {
		TypedArray<Vector2i> path = grid->get_id_path(Vector2i(0, 0), Vector2i(511, 511));
		length = path.size();
		benchmark::DoNotOptimize(length);
	}
	state.counters["path_cells"] = (double)length;
}
BENCHMARK(BM_AStarGrid512)
		->ArgNames({ "diagonal_mode", "jumping" })
		->Args({ AStarGrid2D::DIAGONAL_MODE_ALWAYS, 0 })
		->Args({ AStarGrid2D::DIAGONAL_MODE_ALWAYS, 1 })
		->Args({ AStarGrid2D::DIAGONAL_MODE_NEVER, 0 })
		->Args({ AStarGrid2D::DIAGONAL_MODE_NEVER, 1 })
		->Unit(benchmark::kMillisecond);

static void BM_AStarGridUpdate512(benchmark::State &state) {
	ensure_names();
	Ref<AStarGrid2D> grid;
	grid.instantiate();
	int toggle = 0;
	for (auto _ : state) {
		// Alternate the size so every update rebuilds.
		grid->set_region(Rect2i(0, 0, 512, 512 - (toggle++ & 1)));
		grid->update();
	}
}
BENCHMARK(BM_AStarGridUpdate512)->Unit(benchmark::kMillisecond);

// 10^4 points scattered in a square: a chain through all ids keeps the graph
// connected, and each point gets up to 6 more links to points at most 201 ids ahead.
static Ref<AStar3D> make_graph(int p_count) {
	Ref<AStar3D> graph;
	graph.instantiate();
	graph->reserve_space(p_count);
	RandomPCG rng(99);
	const int side = 100;
	for (int i = 0; i < p_count; i++) {
		graph->add_point(i, Vector3(rng.randf() * side, rng.randf() * side, 0));
	}
	for (int i = 0; i < p_count; i++) {
		if (i + 1 < p_count) {
			graph->connect_points(i, i + 1);
		}
		for (int k = 0; k < 6; k++) {
			const int j = i + 2 + (int)rng.random_int_range(0, 199);
			if (j < p_count) {
				graph->connect_points(i, j);
			}
		}
	}
	return graph;
}

static void BM_AStar3DGraph10k(benchmark::State &state) {
	ensure_names();
	Ref<AStar3D> graph = make_graph(10000);
	RandomPCG rng(7);
	int64_t total = 0;
	for (auto _ : state) {
		const int64_t from = rng.random_int_range(0, 9999);
		const int64_t to = rng.random_int_range(0, 9999);
		total += graph->get_id_path(from, to).size();
	}
	benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_AStar3DGraph10k)->Unit(benchmark::kMicrosecond);

static void BM_AStar3DClosestPoint10k(benchmark::State &state) {
	ensure_names();
	Ref<AStar3D> graph = make_graph(10000);
	RandomPCG rng(8);
	for (auto _ : state) {
		benchmark::DoNotOptimize(graph->get_closest_point(Vector3(rng.randf() * 100, rng.randf() * 100, 0)));
	}
}
BENCHMARK(BM_AStar3DClosestPoint10k)->Unit(benchmark::kMicrosecond);
