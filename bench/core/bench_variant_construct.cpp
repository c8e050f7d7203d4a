// Construction in its three forms: `construct` with Variant arguments (selection by
// strict conversion, then conversion of each argument), the validated form and the
// pointer form as compiled scripts and extensions fetch them once. Cases: Vector2 from
// two floats (an in-place result), Transform3D from basis and origin (a pooled result
// that already holds the type, so no pool traffic), int from a String (the last of the
// int constructors) and Array from a PackedInt32Array of 64 elements.

#include "bench/core/bench_variant_types.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>


namespace {

/* Vector2(x: float, y: float) */

void BM_Vector2_Construct(benchmark::State &state) {
	bench_ensure_variant_types();
	Variant x = 1.5, y = -2.5;
	const Variant *args[] = { &x, &y };
	Variant result;
	Callable::CallError ce;
	for (auto _ : state) {
		Variant::construct(Variant::VECTOR2, result, args, 2, ce);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_Vector2_Construct);

void BM_Vector2_Validated(benchmark::State &state) {
	bench_ensure_variant_types();
	const Variant::ValidatedConstructor ctor = Variant::get_validated_constructor(Variant::VECTOR2, 3);
	Variant x = 1.5, y = -2.5;
	const Variant *args[] = { &x, &y };
	Variant result = Vector2();
	for (auto _ : state) {
		ctor(&result, args);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_Vector2_Validated);

void BM_Vector2_Ptr(benchmark::State &state) {
	bench_ensure_variant_types();
	const Variant::PTRConstructor ctor = Variant::get_ptr_constructor(Variant::VECTOR2, 3);
	const double x = 1.5, y = -2.5;
	const void *args[] = { &x, &y };
	Vector2 result;
	for (auto _ : state) {
		ctor(&result, args);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_Vector2_Ptr);

/* Transform3D(basis: Basis, origin: Vector3) */

void BM_Transform3D_Construct(benchmark::State &state) {
	bench_ensure_variant_types();
	Variant basis = Basis(), origin = Vector3(1, 2, 3);
	const Variant *args[] = { &basis, &origin };
	Variant result = Transform3D();
	Callable::CallError ce;
	for (auto _ : state) {
		Variant::construct(Variant::TRANSFORM3D, result, args, 2, ce);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_Transform3D_Construct);

void BM_Transform3D_Validated(benchmark::State &state) {
	bench_ensure_variant_types();
	const Variant::ValidatedConstructor ctor = Variant::get_validated_constructor(Variant::TRANSFORM3D, 2);
	Variant basis = Basis(), origin = Vector3(1, 2, 3);
	const Variant *args[] = { &basis, &origin };
	Variant result = Transform3D();
	for (auto _ : state) {
		ctor(&result, args);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_Transform3D_Validated);

/* int(from: String) */

void BM_IntFromString_Construct(benchmark::State &state) {
	bench_ensure_variant_types();
	Variant text = String("12345");
	const Variant *args[] = { &text };
	Variant result;
	Callable::CallError ce;
	for (auto _ : state) {
		Variant::construct(Variant::INT, result, args, 1, ce);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_IntFromString_Construct);

/* Array(from: PackedInt32Array) */

void BM_ArrayFromPacked_Validated(benchmark::State &state) {
	bench_ensure_variant_types();
	PackedInt32Array packed;
	for (int i = 0; i < 64; i++) {
		packed.push_back(i);
	}
	Variant from = packed;
	const Variant::ValidatedConstructor ctor = Variant::get_validated_constructor(Variant::ARRAY, 4);
	const Variant *args[] = { &from };
	Variant result = Array();
	for (auto _ : state) {
		ctor(&result, args);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_ArrayFromPacked_Validated);

} // namespace
