// Utility functions in their three calling forms: by name with the count check (what an
// expression evaluates), the validated form fetched once (compiled scripts) and the
// pointer form on raw values (native extensions), for a fixed math function, a
// polymorphic one and a vararg one.

#include "core/variant/variant_utility.h"

#include <benchmark/benchmark.h>

namespace {

void ensure_registry() {
	if (!StringName::is_configured()) {
		StringName::setup();
	}
	if (Variant::get_utility_function_count() == 0) {
		register_all_utility_functions();
	}
}

void BM_UtilityByName(benchmark::State &state, const char *p_name, Variant p_a, Variant p_b, int p_argcount) {
	ensure_registry();
	const StringName name(p_name);
	const Variant *args[] = { &p_a, &p_b };
	Variant ret;
	for (auto _ : state) {
		Callable::CallError ce;
		Variant::call_utility_function(name, &ret, args, p_argcount, ce);
		benchmark::DoNotOptimize(ret);
	}
}

void BM_UtilityValidated(benchmark::State &state, const char *p_name, Variant p_a, Variant p_b, int p_argcount) {
	ensure_registry();
	Variant::ValidatedUtilityFunction f = Variant::get_validated_utility_function(StringName(p_name));
	const Variant *args[] = { &p_a, &p_b };
	Variant ret;
	for (auto _ : state) {
		f(&ret, args, p_argcount);
		benchmark::DoNotOptimize(ret);
	}
}

void BM_UtilityPtrSin(benchmark::State &state) {
	ensure_registry();
	Variant::PTRUtilityFunction f = Variant::get_ptr_utility_function(StringName("sin"));
	double x = 0.5;
	double r = 0;
	const void *args[] = { &x };
	for (auto _ : state) {
		f(&r, args, 1);
		benchmark::DoNotOptimize(r);
		x += 1e-9;
	}
}

} // namespace

BENCHMARK_CAPTURE(BM_UtilityByName, sin, "sin", Variant(0.5), Variant(), 1);
BENCHMARK_CAPTURE(BM_UtilityValidated, sin, "sin", Variant(0.5), Variant(), 1);
BENCHMARK(BM_UtilityPtrSin);
BENCHMARK_CAPTURE(BM_UtilityByName, snapped_vector2, "snapped", Variant(Vector2(1.26, 2.74)), Variant(Vector2(0.5, 0.5)), 2);
BENCHMARK_CAPTURE(BM_UtilityValidated, snapped_vector2, "snapped", Variant(Vector2(1.26, 2.74)), Variant(Vector2(0.5, 0.5)), 2);
BENCHMARK_CAPTURE(BM_UtilityByName, max_mixed, "max", Variant(1), Variant(2.5), 2);
BENCHMARK_CAPTURE(BM_UtilityValidated, max_mixed, "max", Variant(1), Variant(2.5), 2);
