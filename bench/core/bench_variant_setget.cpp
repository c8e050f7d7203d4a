// Element and member access on vectors, the hot path of the script VM: the dynamic
// form by index and by name, the validated accessors a compiler fetches once per call
// site, the pointer accessors of native extensions, and plain C++ for reference.

#include "core/variant/variant_internal.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void ensure_tables() {
	if (!StringName::is_configured()) {
		StringName::setup();
	}
	// Another benchmark of the binary may have filled the tables already.
	if (Variant::get_member_count(Variant::VECTOR2) == 0) {
		register_setget_tables();
	}
}

constexpr int COUNT = 1024;

std::vector<Variant> make_vectors() {
	std::vector<Variant> values;
	for (int i = 0; i < COUNT; i++) {
		values.push_back(Vector3(i, i * 0.5f, -i));
	}
	return values;
}

void BM_SetGetIndexedGetDynamic(benchmark::State &state) {
	ensure_tables();
	std::vector<Variant> values = make_vectors();
	double sum = 0;
	for (auto _ : state) {
		for (int i = 0; i < COUNT; i++) {
			bool valid, oob;
			sum += values[i].get_indexed(i % 3, valid, oob).operator double();
		}
	}
	benchmark::DoNotOptimize(sum);
	state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_SetGetIndexedGetDynamic);

void BM_SetGetIndexedSetDynamic(benchmark::State &state) {
	ensure_tables();
	std::vector<Variant> values = make_vectors();
	const Variant value = 2.5;
	for (auto _ : state) {
		for (int i = 0; i < COUNT; i++) {
			bool valid, oob;
			values[i].set_indexed(i % 3, value, valid, oob);
		}
	}
	benchmark::DoNotOptimize(values.data());
	state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_SetGetIndexedSetDynamic);

void BM_SetGetIndexedValidated(benchmark::State &state) {
	ensure_tables();
	std::vector<Variant> values = make_vectors();
	const Variant::ValidatedIndexedGetter getter = Variant::get_member_validated_indexed_getter(Variant::VECTOR3);
	const Variant::ValidatedIndexedSetter setter = Variant::get_member_validated_indexed_setter(Variant::VECTOR3);
	Variant result = 0.0;
	double sum = 0;
	for (auto _ : state) {
		for (int i = 0; i < COUNT; i++) {
			bool oob;
			getter(&values[i], i % 3, &result, &oob);
			setter(&values[i], (i + 1) % 3, &result, &oob);
			sum += *VariantInternal::get_float(&result);
		}
	}
	benchmark::DoNotOptimize(sum);
	state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_SetGetIndexedValidated);

void BM_SetGetIndexedPointer(benchmark::State &state) {
	ensure_tables();
	std::vector<Vector3> values(COUNT, Vector3(1, 2, 3));
	const Variant::PTRIndexedGetter getter = Variant::get_member_ptr_indexed_getter(Variant::VECTOR3);
	double sum = 0;
	for (auto _ : state) {
		for (int i = 0; i < COUNT; i++) {
			double element;
			getter(&values[i], i % 3, &element);
			sum += element;
		}
	}
	benchmark::DoNotOptimize(sum);
	state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_SetGetIndexedPointer);

void BM_SetGetNamedGetDynamic(benchmark::State &state) {
	ensure_tables();
	std::vector<Variant> values = make_vectors();
	const StringName names[3] = { "x", "y", "z" };
	double sum = 0;
	for (auto _ : state) {
		for (int i = 0; i < COUNT; i++) {
			bool valid;
			sum += values[i].get_named(names[i % 3], valid).operator double();
		}
	}
	benchmark::DoNotOptimize(sum);
	state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_SetGetNamedGetDynamic);

// Color members sit up to 14 names deep: the slowest linear scan of the table.
void BM_SetGetNamedGetColorLast(benchmark::State &state) {
	ensure_tables();
	const Variant color = Color(0.2, 0.4, 0.6, 1);
	const StringName name = "a8";
	int64_t sum = 0;
	for (auto _ : state) {
		bool valid;
		sum += color.get_named(name, valid).operator int64_t();
	}
	benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_SetGetNamedGetColorLast);

void BM_SetGetNamedGetValidated(benchmark::State &state) {
	ensure_tables();
	std::vector<Variant> values = make_vectors();
	const Variant::ValidatedGetter getter = Variant::get_member_validated_getter(Variant::VECTOR3, "y");
	Variant result = 0.0;
	double sum = 0;
	for (auto _ : state) {
		for (int i = 0; i < COUNT; i++) {
			getter(&values[i], &result);
			sum += *VariantInternal::get_float(&result);
		}
	}
	benchmark::DoNotOptimize(sum);
	state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_SetGetNamedGetValidated);

void BM_SetGetNamedGetGeneric(benchmark::State &state) {
	ensure_tables();
	std::vector<Variant> values = make_vectors();
	const Variant key = StringName("z");
	double sum = 0;
	for (auto _ : state) {
		for (int i = 0; i < COUNT; i++) {
			sum += values[i].get(key).operator double();
		}
	}
	benchmark::DoNotOptimize(sum);
	state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_SetGetNamedGetGeneric);

void BM_SetGetPlainCpp(benchmark::State &state) {
	std::vector<Vector3> values(COUNT, Vector3(1, 2, 3));
	double sum = 0;
	for (auto _ : state) {
		for (int i = 0; i < COUNT; i++) {
			benchmark::DoNotOptimize(values.data());
			sum += values[i][i % 3];
		}
	}
	benchmark::DoNotOptimize(sum);
	state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_SetGetPlainCpp);

} // namespace
