#include "core/math/convex_hull.h"
#include "core/math/delaunay_2d.h"
#include "core/math/delaunay_3d.h"
#include "core/math/random_pcg.h"
#include "core/math/triangulate.h"

#include <benchmark/benchmark.h>

#include <cmath>

static Vector<Vector3> bench_cloud_3d(int p_count, bool p_on_sphere) {
	RandomPCG rng(12345);
	Vector<Vector3> points;
	points.resize(p_count);
	Vector3 *w = points.ptrw();
	for (int i = 0; i < p_count; i++) {
		Vector3 p(rng.randf() * 2.0f - 1.0f, rng.randf() * 2.0f - 1.0f, rng.randf() * 2.0f - 1.0f);
		w[i] = p_on_sphere ? p.normalized() * 10.0f : p * 10.0f;
	}
	return points;
}

static void BM_ConvexHull3D_Cube(benchmark::State &state) {
	const Vector<Vector3> points = bench_cloud_3d((int)state.range(0), false);
	for (auto _ : state) {
		PolyhedronData mesh;
		ConvexHull::convex_hull(points, mesh);
		benchmark::DoNotOptimize(mesh.vertices.size());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ConvexHull3D_Cube)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Every point is a hull vertex: the worst case for the merges.
static void BM_ConvexHull3D_Sphere(benchmark::State &state) {
	const Vector<Vector3> points = bench_cloud_3d((int)state.range(0), true);
	for (auto _ : state) {
		PolyhedronData mesh;
		ConvexHull::convex_hull(points, mesh);
		benchmark::DoNotOptimize(mesh.vertices.size());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ConvexHull3D_Sphere)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Ear clipping tests every remaining vertex per ear: quadratic for a convex outline.
static void BM_TriangulateContour_Convex(benchmark::State &state) {
	const int n = (int)state.range(0);
	Vector<Vector2> contour;
	contour.resize(n);
	Vector2 *w = contour.ptrw();
	for (int i = 0; i < n; i++) {
		const float angle = (float)i / (float)n * 6.2831853f;
		w[i] = Vector2(std::cos(angle), std::sin(angle)) * 100.0f;
	}
	for (auto _ : state) {
		Vector<int> result;
		Triangulate::triangulate_contour(contour, result);
		benchmark::DoNotOptimize(result.size());
	}
	state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TriangulateContour_Convex)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
// One pass is enough to show the quadratic growth (over ten seconds).
BENCHMARK(BM_TriangulateContour_Convex)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every insertion tests every triangle: quadratic in the point count.
static void BM_Delaunay2D(benchmark::State &state) {
	const int n = (int)state.range(0);
	RandomPCG rng(777);
	Vector<Vector2> points;
	for (int i = 0; i < n; i++) {
		points.push_back(Vector2(rng.randf(), rng.randf()) * 100.0f);
	}
	for (auto _ : state) {
		Vector<DelaunayTriangulator::Triangle> tris = DelaunayTriangulator::triangulate(points);
		benchmark::DoNotOptimize(tris.size());
	}
	state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Delaunay2D)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Delaunay2D)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

static void BM_Delaunay3D(benchmark::State &state) {
	const Vector<Vector3> points = bench_cloud_3d((int)state.range(0), false);
	for (auto _ : state) {
		Vector<DelaunayTetrahedralizer::Tetrahedron> tets = DelaunayTetrahedralizer::tetrahedralize(points);
		benchmark::DoNotOptimize(tets.size());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Delaunay3D)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
