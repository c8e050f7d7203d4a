#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

// Array append, indexed access and iteration; Dictionary set, get and erase with
// String and int keys, against std::unordered_map<std::string, ...> for scale.

static void ensure_names() {
	if (!StringName::is_configured()) {
		StringName::setup();
	}
}

static void BM_ArrayAppend(benchmark::State &state) {
	ensure_names();
	const int64_t count = state.range(0);
	for (auto _ : state) {
		Array a;
		for (int64_t i = 0; i < count; i++) {
			a.push_back(i);
		}
		benchmark::DoNotOptimize(a.size());
	}
	state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ArrayAppend)->Arg(64)->Arg(4096);

static void BM_TypedArrayAppend(benchmark::State &state) {
	ensure_names();
	const int64_t count = state.range(0);
	for (auto _ : state) {
		Array a;
		a.set_typed(Variant::FLOAT, StringName(), Variant());
		for (int64_t i = 0; i < count; i++) {
			a.push_back(i); // Converted to float on the way in.
		}
		benchmark::DoNotOptimize(a.size());
	}
	state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TypedArrayAppend)->Arg(4096);

static void BM_ArrayIndex(benchmark::State &state) {
	ensure_names();
	const int count = (int)state.range(0);
	Array a;
	for (int i = 0; i < count; i++) {
		a.push_back(i);
	}
	const Array &ca = a;
	for (auto _ : state) {
		int64_t sum = 0;
		for (int i = 0; i < count; i++) {
			sum += (int64_t)ca[i];
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ArrayIndex)->Arg(4096);

static void BM_ArrayIterate(benchmark::State &state) {
	ensure_names();
	const int count = (int)state.range(0);
	Array a;
	for (int i = 0; i < count; i++) {
		a.push_back(i);
	}
	const Array &ca = a;
	for (auto _ : state) {
		int64_t sum = 0;
		for (const Variant &v : ca) {
			sum += (int64_t)v;
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ArrayIterate)->Arg(4096);

static std::vector<String> make_string_keys(int p_count) {
	std::vector<String> keys;
	keys.reserve(p_count);
	for (int i = 0; i < p_count; i++) {
		keys.push_back(String("key_") + String::num_int64(i));
	}
	return keys;
}

static void BM_DictionaryStringSetGetErase(benchmark::State &state) {
	ensure_names();
	const int count = (int)state.range(0);
	std::vector<Variant> keys;
	for (const String &k : make_string_keys(count)) {
		keys.push_back(k);
	}
	for (auto _ : state) {
		Dictionary d;
		for (int i = 0; i < count; i++) {
			d.set(keys[i], i);
		}
		int64_t sum = 0;
		for (int i = 0; i < count; i++) {
			sum += (int64_t)d.get(keys[i], Variant());
		}
		for (int i = 0; i < count; i++) {
			d.erase(keys[i]);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * count * 3);
}
BENCHMARK(BM_DictionaryStringSetGetErase)->Arg(1024);

static void BM_DictionaryIntSetGetErase(benchmark::State &state) {
	ensure_names();
	const int count = (int)state.range(0);
	for (auto _ : state) {
		Dictionary d;
		for (int i = 0; i < count; i++) {
			d.set(i, i);
		}
		int64_t sum = 0;
		for (int i = 0; i < count; i++) {
			sum += (int64_t)d.get(i, Variant());
		}
		for (int i = 0; i < count; i++) {
			d.erase(i);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * count * 3);
}
BENCHMARK(BM_DictionaryIntSetGetErase)->Arg(1024);

static void BM_StdUnorderedMapStringSetGetErase(benchmark::State &state) {
	const int count = (int)state.range(0);
	std::vector<std::string> keys;
	for (int i = 0; i < count; i++) {
		keys.push_back("key_" + std::to_string(i));
	}
	for (auto _ : state) {
		std::unordered_map<std::string, int64_t> m;
		for (int i = 0; i < count; i++) {
			m[keys[i]] = i;
		}
		int64_t sum = 0;
		for (int i = 0; i < count; i++) {
			sum += m.find(keys[i])->second;
		}
		for (int i = 0; i < count; i++) {
			m.erase(keys[i]);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * count * 3);
}
BENCHMARK(BM_StdUnorderedMapStringSetGetErase)->Arg(1024);
