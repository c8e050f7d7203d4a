// Built-in method calls in their three forms: by name with Variant arguments (lookup,
// conversion and defaults each call), the validated form and the pointer form as a
// compiler or an extension fetches them once per call site, and the plain C++ call
// for reference. Methods: Dictionary "has" (one Variant argument), Transform2D
// "basis_xform" (a pooled base and a math argument), NodePath "get_name_count" (no
// argument) and Dictionary "get" called with its default.

#include "bench/core/bench_variant_types.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>


namespace {

Dictionary make_dictionary() {
	Dictionary d;
	for (int i = 0; i < 64; i++) {
		d[i] = i * 3;
	}
	return d;
}

/* Dictionary "has" */

void BM_DictionaryHas_ByName(benchmark::State &state) {
	bench_ensure_variant_types();
	Variant base = make_dictionary();
	const StringName name("has");
	Variant key = 17;
	const Variant *args[] = { &key };
	Variant result;
	Callable::CallError ce;
	for (auto _ : state) {
		base.callp(name, args, 1, result, ce);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_DictionaryHas_ByName);

void BM_DictionaryHas_Validated(benchmark::State &state) {
	bench_ensure_variant_types();
	Variant base = make_dictionary();
	const Variant::ValidatedBuiltInMethod method = Variant::get_validated_builtin_method(Variant::DICTIONARY, "has");
	Variant key = 17;
	const Variant *args[] = { &key };
	Variant result = false;
	for (auto _ : state) {
		method(&base, args, 1, &result);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_DictionaryHas_Validated);

void BM_DictionaryHas_Pointer(benchmark::State &state) {
	bench_ensure_variant_types();
	Dictionary base = make_dictionary();
	const Variant::PTRBuiltInMethod method = Variant::get_ptr_builtin_method(Variant::DICTIONARY, "has");
	Variant key = 17;
	const void *args[] = { &key };
	uint8_t result = 0;
	for (auto _ : state) {
		method(&base, args, &result, 1);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_DictionaryHas_Pointer);

void BM_DictionaryHas_Native(benchmark::State &state) {
	bench_ensure_variant_types();
	Dictionary base = make_dictionary();
	Variant key = 17;
	for (auto _ : state) {
		bool result = base.has(key);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_DictionaryHas_Native);

/* Transform2D "basis_xform" */

void BM_Transform2DBasisXform_ByName(benchmark::State &state) {
	bench_ensure_variant_types();
	Variant base = Transform2D(0.3f, Vector2(1, 2));
	const StringName name("basis_xform");
	Variant v = Vector2(3, 4);
	const Variant *args[] = { &v };
	Variant result;
	Callable::CallError ce;
	for (auto _ : state) {
		base.callp(name, args, 1, result, ce);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_Transform2DBasisXform_ByName);

void BM_Transform2DBasisXform_Validated(benchmark::State &state) {
	bench_ensure_variant_types();
	Variant base = Transform2D(0.3f, Vector2(1, 2));
	const Variant::ValidatedBuiltInMethod method = Variant::get_validated_builtin_method(Variant::TRANSFORM2D, "basis_xform");
	Variant v = Vector2(3, 4);
	const Variant *args[] = { &v };
	Variant result = Vector2();
	for (auto _ : state) {
		method(&base, args, 1, &result);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_Transform2DBasisXform_Validated);

void BM_Transform2DBasisXform_Pointer(benchmark::State &state) {
	bench_ensure_variant_types();
	Transform2D base(0.3f, Vector2(1, 2));
	const Variant::PTRBuiltInMethod method = Variant::get_ptr_builtin_method(Variant::TRANSFORM2D, "basis_xform");
	Vector2 v(3, 4);
	const void *args[] = { &v };
	Vector2 result;
	for (auto _ : state) {
		method(&base, args, &result, 1);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_Transform2DBasisXform_Pointer);

/* NodePath "get_name_count" */

void BM_NodePathNameCount_ByName(benchmark::State &state) {
	bench_ensure_variant_types();
	Variant base = NodePath("a/b/c:d");
	const StringName name("get_name_count");
	Variant result;
	Callable::CallError ce;
	for (auto _ : state) {
		base.callp(name, nullptr, 0, result, ce);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_NodePathNameCount_ByName);

void BM_NodePathNameCount_Validated(benchmark::State &state) {
	bench_ensure_variant_types();
	Variant base = NodePath("a/b/c:d");
	const Variant::ValidatedBuiltInMethod method = Variant::get_validated_builtin_method(Variant::NODE_PATH, "get_name_count");
	Variant result = 0;
	for (auto _ : state) {
		method(&base, nullptr, 0, &result);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_NodePathNameCount_Validated);

/* Dictionary "get" with one argument: the default fills the second */

void BM_DictionaryGetDefault_ByName(benchmark::State &state) {
	bench_ensure_variant_types();
	Variant base = make_dictionary();
	const StringName name("get");
	Variant key = 1000;
	const Variant *args[] = { &key };
	Variant result;
	Callable::CallError ce;
	for (auto _ : state) {
		base.callp(name, args, 1, result, ce);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_DictionaryGetDefault_ByName);

} // namespace
