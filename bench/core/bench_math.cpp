#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/random_pcg.h"
#include "core/math/transform_interpolator.h"
#include "core/string/ustring.h"

#include <benchmark/benchmark.h>

// Per-frame work of the value types: products, conversions, interpolation, parsing.

static void BM_MathBasisProduct(benchmark::State &state) {
	Basis a(Vector3(0.3f, 0.5f, 0.8f).normalized(), 0.7f);
	const Basis b(Vector3(0, 1, 0), 0.01f);
	for (auto _ : state) {
		a = a * b;
		benchmark::DoNotOptimize(a);
	}
}
BENCHMARK(BM_MathBasisProduct);

static void BM_MathRotationQuaternion(benchmark::State &state) {
	const Basis a = Basis(Vector3(0.3f, 0.5f, 0.8f).normalized(), 0.7f).scaled(Vector3(1, 2, 3));
	for (auto _ : state) {
		benchmark::DoNotOptimize(a.get_rotation_quaternion());
	}
}
BENCHMARK(BM_MathRotationQuaternion);

static void BM_MathQuaternionSlerp(benchmark::State &state) {
	const Quaternion a(Vector3(1, 0, 0), 0.2f), b(Vector3(0, 1, 0), 1.3f);
	float t = 0;
	for (auto _ : state) {
		t = t > 1 ? 0 : t + 0.001f;
		benchmark::DoNotOptimize(a.slerp(b, t));
	}
}
BENCHMARK(BM_MathQuaternionSlerp);

static void BM_MathPhysicsInterpolation(benchmark::State &state) {
	const Transform3D prev(Basis(Vector3(0, 1, 0), 0.2f).scaled(Vector3(2, 2, 2)), Vector3(1, 2, 3));
	const Transform3D curr(Basis(Vector3(0, 1, 0), 0.3f).scaled(Vector3(2, 2, 2)), Vector3(1.1f, 2, 3));
	Transform3D result;
	for (auto _ : state) {
		TransformInterpolation::interpolate_transform_3d(prev, curr, result, 0.4f);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_MathPhysicsInterpolation);

static void BM_MathProjectionInverse(benchmark::State &state) {
	const Projection p = Projection::create_perspective(70, 1.7f, 0.05f, 4000);
	for (auto _ : state) {
		benchmark::DoNotOptimize(p.inverse());
	}
}
BENCHMARK(BM_MathProjectionInverse);

static void BM_MathRandomDouble(benchmark::State &state) {
	RandomPCG rng(42);
	for (auto _ : state) {
		benchmark::DoNotOptimize(rng.rand_double());
	}
}
BENCHMARK(BM_MathRandomDouble);

static void BM_MathColorFromString(benchmark::State &state) {
	const String html = "#80ff00c0";
	const String name = "medium spring green";
	for (auto _ : state) {
		benchmark::DoNotOptimize(Color::from_string(html, Color()));
		benchmark::DoNotOptimize(Color::from_string(name, Color()));
	}
}
BENCHMARK(BM_MathColorFromString);

static void BM_MathOkHsl(benchmark::State &state) {
	float h = 0;
	for (auto _ : state) {
		h = h > 1 ? 0 : h + 0.001f;
		Color c = Color::from_ok_hsl(h, 0.7f, 0.6f);
		benchmark::DoNotOptimize(c.get_ok_hsl_s());
	}
}
BENCHMARK(BM_MathOkHsl);
