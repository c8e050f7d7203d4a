// Variant copy, equality and hashing of ints, floats and strings; pooled values and
// packed arrays for comparison of the copy cost.

#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

std::vector<Variant> make_values(int p_kind, int p_count) {
	std::vector<Variant> values;
	char buf[48];
	for (int i = 0; i < p_count; i++) {
		switch (p_kind) {
			case 0:
				values.push_back(Variant(int64_t(i * 7919)));
				break;
			case 1:
				values.push_back(Variant(i * 0.37));
				break;
			default:
				snprintf(buf, sizeof(buf), "value_text_%d", i);
				values.push_back(Variant(String(buf)));
				break;
		}
	}
	return values;
}

const char *kind_name(int p_kind) {
	return p_kind == 0 ? "int" : (p_kind == 1 ? "float" : "string");
}

// Copy construction and destruction of one value.
void BM_Variant_Copy(benchmark::State &state) {
	const int kind = (int)state.range(0);
	state.SetLabel(kind_name(kind));
	const std::vector<Variant> values = make_values(kind, 1024);
	size_t i = 0;
	for (auto _ : state) {
		Variant copy(values[i]);
		benchmark::DoNotOptimize(&copy);
		i = (i + 1) & 1023;
	}
}
BENCHMARK(BM_Variant_Copy)->Arg(0)->Arg(1)->Arg(2);

// Assignment over a value of the same type (in-place path).
void BM_Variant_AssignSameType(benchmark::State &state) {
	const int kind = (int)state.range(0);
	state.SetLabel(kind_name(kind));
	const std::vector<Variant> values = make_values(kind, 1024);
	Variant target = values[0];
	size_t i = 0;
	for (auto _ : state) {
		target = values[i];
		benchmark::DoNotOptimize(&target);
		i = (i + 1) & 1023;
	}
}
BENCHMARK(BM_Variant_AssignSameType)->Arg(0)->Arg(1)->Arg(2);

// Equality of distinct but equal values (strings compare their code points).
void BM_Variant_Equal(benchmark::State &state) {
	const int kind = (int)state.range(0);
	state.SetLabel(kind_name(kind));
	const std::vector<Variant> left = make_values(kind, 1024);
	const std::vector<Variant> right = make_values(kind, 1024);
	size_t i = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(left[i] == right[i]);
		i = (i + 1) & 1023;
	}
}
BENCHMARK(BM_Variant_Equal)->Arg(0)->Arg(1)->Arg(2);

void BM_Variant_Less(benchmark::State &state) {
	const int kind = (int)state.range(0);
	state.SetLabel(kind_name(kind));
	const std::vector<Variant> values = make_values(kind, 1024);
	size_t i = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(values[i] < values[(i + 1) & 1023]);
		i = (i + 1) & 1023;
	}
}
BENCHMARK(BM_Variant_Less)->Arg(0)->Arg(1)->Arg(2);

void BM_Variant_Hash(benchmark::State &state) {
	const int kind = (int)state.range(0);
	state.SetLabel(kind_name(kind));
	const std::vector<Variant> values = make_values(kind, 1024);
	size_t i = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(values[i].hash());
		i = (i + 1) & 1023;
	}
}
BENCHMARK(BM_Variant_Hash)->Arg(0)->Arg(1)->Arg(2);

// A pooled value: each copy pops a cell and the destructor pushes it back.
void BM_Variant_CopyTransform3D(benchmark::State &state) {
	const Variant source = Transform3D(Basis(), Vector3(1, 2, 3));
	for (auto _ : state) {
		Variant copy(source);
		benchmark::DoNotOptimize(&copy);
	}
}
BENCHMARK(BM_Variant_CopyTransform3D);

// A packed array: one atomic increment and decrement, whatever the size.
void BM_Variant_CopyPackedArray(benchmark::State &state) {
	PackedFloat32Array floats;
	floats.resize(state.range(0));
	const Variant source = floats;
	for (auto _ : state) {
		Variant copy(source);
		benchmark::DoNotOptimize(&copy);
	}
}
BENCHMARK(BM_Variant_CopyPackedArray)->Arg(16)->Arg(65536);

} // namespace
