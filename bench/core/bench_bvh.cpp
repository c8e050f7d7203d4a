#include "core/math/bvh.h"
#include "core/math/dynamic_bvh.h"
#include "core/math/random_pcg.h"

#include <benchmark/benchmark.h>

#include <vector>

// Boxes of size up to 2 scattered so that the density stays the same at every count:
// a query box of size 4 meets a handful of them.

static std::vector<AABB> make_boxes(int64_t p_count, uint64_t p_seed) {
	RandomPCG rng(p_seed);
	const float extent = 10.0f * std::cbrt((float)p_count);
	std::vector<AABB> boxes;
	boxes.reserve(p_count);
	for (int64_t i = 0; i < p_count; i++) {
		boxes.push_back(AABB(Vector3(rng.randf() * extent, rng.randf() * extent, rng.randf() * extent),
				Vector3(rng.randf() * 2.0f, rng.randf() * 2.0f, rng.randf() * 2.0f)));
	}
	return boxes;
}

static std::vector<AABB> make_queries(int64_t p_count, int p_queries, uint64_t p_seed) {
	RandomPCG rng(p_seed);
	const float extent = 10.0f * std::cbrt((float)p_count);
	std::vector<AABB> queries;
	for (int i = 0; i < p_queries; i++) {
		queries.push_back(AABB(Vector3(rng.randf() * extent, rng.randf() * extent, rng.randf() * extent), Vector3(4, 4, 4)));
	}
	return queries;
}

static void *tag(int64_t p_i) {
	return (void *)(uintptr_t)(p_i + 1);
}

static bool closed_overlap(const AABB &p_a, const AABB &p_b) {
	const Vector3 a_max = p_a.position + p_a.size;
	const Vector3 b_max = p_b.position + p_b.size;
	return p_a.position.x <= b_max.x && a_max.x >= p_b.position.x &&
			p_a.position.y <= b_max.y && a_max.y >= p_b.position.y &&
			p_a.position.z <= b_max.z && a_max.z >= p_b.position.z;
}

struct CountHits {
	int64_t hits = 0;
	bool operator()(void *) {
		hits++;
		return false;
	}
};

// Dynamic tree.

static void BM_DynamicBVH_Insert(benchmark::State &state) {
	const std::vector<AABB> boxes = make_boxes(state.range(0), 1);
	for (auto _ : state) {
		DynamicBVH tree;
		for (size_t i = 0; i < boxes.size(); i++) {
			tree.insert(boxes[i], tag(i));
		}
		benchmark::DoNotOptimize(tree.get_leaf_count());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DynamicBVH_Insert)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Every leaf moves a little, then one incremental pass per hundred leaves, as a scene
// update would.
static void BM_DynamicBVH_Move(benchmark::State &state) {
	std::vector<AABB> boxes = make_boxes(state.range(0), 2);
	DynamicBVH tree;
	std::vector<DynamicBVH::ID> ids;
	for (size_t i = 0; i < boxes.size(); i++) {
		ids.push_back(tree.insert(boxes[i], tag(i)));
	}
	RandomPCG rng(3);
	for (auto _ : state) {
		for (size_t i = 0; i < boxes.size(); i++) {
			boxes[i].position += Vector3(rng.randf() - 0.5f, rng.randf() - 0.5f, rng.randf() - 0.5f);
			tree.update(ids[i], boxes[i]);
		}
		tree.optimize_incremental((int)(boxes.size() / 100));
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DynamicBVH_Move)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Full rebuilds from a tree built by insertion.
static void BM_DynamicBVH_OptimizeTopDown(benchmark::State &state) {
	const std::vector<AABB> boxes = make_boxes(state.range(0), 12);
	for (auto _ : state) {
		state.PauseTiming();
		DynamicBVH tree;
		for (size_t i = 0; i < boxes.size(); i++) {
			tree.insert(boxes[i], tag(i));
		}
		state.ResumeTiming();
		tree.optimize_top_down();
		benchmark::DoNotOptimize(tree.get_leaf_count());
		state.PauseTiming();
		tree.clear();
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DynamicBVH_OptimizeTopDown)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_DynamicBVH_OptimizeBottomUp(benchmark::State &state) {
	const std::vector<AABB> boxes = make_boxes(state.range(0), 13);
	for (auto _ : state) {
		state.PauseTiming();
		DynamicBVH tree;
		for (size_t i = 0; i < boxes.size(); i++) {
			tree.insert(boxes[i], tag(i));
		}
		state.ResumeTiming();
		tree.optimize_bottom_up();
		benchmark::DoNotOptimize(tree.get_leaf_count());
		state.PauseTiming();
		tree.clear();
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DynamicBVH_OptimizeBottomUp)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

static void BM_DynamicBVH_AabbQuery(benchmark::State &state) {
	const std::vector<AABB> boxes = make_boxes(state.range(0), 4);
	const std::vector<AABB> queries = make_queries(state.range(0), 1000, 5);
	DynamicBVH tree;
	for (size_t i = 0; i < boxes.size(); i++) {
		tree.insert(boxes[i], tag(i));
	}
	tree.optimize_top_down();
	for (auto _ : state) {
		CountHits counter;
		for (const AABB &q : queries) {
			tree.aabb_query(q, counter);
		}
		benchmark::DoNotOptimize(counter.hits);
	}
	state.SetItemsProcessed(state.iterations() * queries.size());
}
BENCHMARK(BM_DynamicBVH_AabbQuery)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_BruteForce_AabbQuery(benchmark::State &state) {
	const std::vector<AABB> boxes = make_boxes(state.range(0), 4);
	const std::vector<AABB> queries = make_queries(state.range(0), 1000, 5);
	for (auto _ : state) {
		int64_t hits = 0;
		for (const AABB &q : queries) {
			for (const AABB &b : boxes) {
				hits += closed_overlap(b, q);
			}
		}
		benchmark::DoNotOptimize(hits);
	}
	state.SetItemsProcessed(state.iterations() * queries.size());
}
BENCHMARK(BM_BruteForce_AabbQuery)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_DynamicBVH_RayQuery(benchmark::State &state) {
	const std::vector<AABB> boxes = make_boxes(state.range(0), 6);
	const std::vector<AABB> queries = make_queries(state.range(0), 1000, 7);
	DynamicBVH tree;
	for (size_t i = 0; i < boxes.size(); i++) {
		tree.insert(boxes[i], tag(i));
	}
	tree.optimize_top_down();
	for (auto _ : state) {
		CountHits counter;
		for (size_t i = 0; i + 1 < queries.size(); i++) {
			tree.ray_query(queries[i].position, queries[i + 1].position, counter);
		}
		benchmark::DoNotOptimize(counter.hits);
	}
	state.SetItemsProcessed(state.iterations() * (queries.size() - 1));
}
BENCHMARK(BM_DynamicBVH_RayQuery)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_BruteForce_RayQuery(benchmark::State &state) {
	const std::vector<AABB> boxes = make_boxes(state.range(0), 6);
	const std::vector<AABB> queries = make_queries(state.range(0), 1000, 7);
	for (auto _ : state) {
		int64_t hits = 0;
		for (size_t i = 0; i + 1 < queries.size(); i++) {
			for (const AABB &b : boxes) {
				hits += b.intersects_segment(queries[i].position, queries[i + 1].position);
			}
		}
		benchmark::DoNotOptimize(hits);
	}
	state.SetItemsProcessed(state.iterations() * (queries.size() - 1));
}
BENCHMARK(BM_BruteForce_RayQuery)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Paired tree, as a 3D broad phase drives it.

struct BenchObject {
	uint32_t layer = 1;
	uint32_t mask = 1;
};

struct BenchPairTest {
	static bool user_pair_check(const BenchObject *p_a, const BenchObject *p_b) {
		return (p_a->layer & p_b->mask) || (p_b->layer & p_a->mask);
	}
};

typedef PairedBVHManager<BenchObject, AABB, Vector3, BenchPairTest> BenchManager;

static void *bench_pair(void *, uint32_t, BenchObject *, int, uint32_t, BenchObject *, int) {
	return nullptr;
}
static void bench_unpair(void *, uint32_t, BenchObject *, int, uint32_t, BenchObject *, int, void *) {}

static void BM_PairedBVH_CullAabb(benchmark::State &state) {
	const std::vector<AABB> boxes = make_boxes(state.range(0), 8);
	const std::vector<AABB> queries = make_queries(state.range(0), 1000, 9);
	BenchManager manager(&bench_pair, nullptr, &bench_unpair, nullptr);
	BenchObject object;
	for (size_t i = 0; i < boxes.size(); i++) {
		manager.create(&object, boxes[i], 0, 1, 3);
	}
	std::vector<BenchObject *> results(4096);
	for (auto _ : state) {
		int64_t hits = 0;
		for (const AABB &q : queries) {
			hits += manager.cull_aabb(q, results.data(), (int)results.size());
		}
		benchmark::DoNotOptimize(hits);
	}
	state.SetItemsProcessed(state.iterations() * queries.size());
}
BENCHMARK(BM_PairedBVH_CullAabb)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Every item moves a little and the pairs are checked, as one physics step does.
static void BM_PairedBVH_MoveAndUpdate(benchmark::State &state) {
	std::vector<AABB> boxes = make_boxes(state.range(0), 10);
	BenchManager manager(&bench_pair, nullptr, &bench_unpair, nullptr);
	std::vector<BenchObject> objects(boxes.size());
	std::vector<uint32_t> ids;
	for (size_t i = 0; i < boxes.size(); i++) {
		ids.push_back(manager.create(&objects[i], boxes[i], 0, 1, 3));
	}
	RandomPCG rng(11);
	for (auto _ : state) {
		for (size_t i = 0; i < boxes.size(); i++) {
			boxes[i].position += Vector3(rng.randf() - 0.5f, rng.randf() - 0.5f, rng.randf() - 0.5f) * 0.2f;
			manager.move(ids[i], boxes[i]);
		}
		manager.update();
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PairedBVH_MoveAndUpdate)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
