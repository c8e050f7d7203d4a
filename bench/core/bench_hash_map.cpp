// HashMap against std::unordered_map, both hashing with DefaultHasher, for int and
// String keys. Sizes 10^3 .. 10^6.

#include "core/string/ustring.h"
#include "core/templates/hash_map.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

template <typename K>
struct StdHasher {
	size_t operator()(const K &p_key) const { return DefaultHasher::hash(p_key); }
};

template <typename K>
struct StdEqual {
	bool operator()(const K &p_a, const K &p_b) const { return DefaultComparator<K>::compare(p_a, p_b); }
};

template <typename K>
using StdMap = std::unordered_map<K, int, StdHasher<K>, StdEqual<K>>;

// Keys in a shuffled order, so neither container sees them sorted.
template <typename K>
const std::vector<K> &bench_keys(size_t p_count);

template <>
const std::vector<int> &bench_keys<int>(size_t p_count) {
	static std::vector<int> all;
	if (all.size() < p_count) {
		all.clear();
		std::mt19937 rng(42);
		for (size_t i = 0; i < p_count; i++) {
			all.push_back((int)(rng() & 0x7FFFFFFF));
		}
	}
	static std::vector<int> keys;
	keys.assign(all.begin(), all.begin() + p_count);
	return keys;
}

template <>
const std::vector<String> &bench_keys<String>(size_t p_count) {
	static std::vector<String> all;
	if (all.size() < p_count) {
		all.clear();
		std::mt19937 rng(42);
		char buf[32];
		for (size_t i = 0; i < p_count; i++) {
			snprintf(buf, sizeof(buf), "node_%u_%zu", (unsigned)(rng() % 100000), i);
			all.push_back(String(buf));
		}
	}
	static std::vector<String> keys;
	keys.assign(all.begin(), all.begin() + p_count);
	return keys;
}

template <typename K>
void BM_HashMap_Insert(benchmark::State &state) {
	const std::vector<K> keys = bench_keys<K>(state.range(0));
	for (auto _ : state) {
		HashMap<K, int> map;
		for (size_t i = 0; i < keys.size(); i++) {
			map.insert(keys[i], (int)i);
		}
		benchmark::DoNotOptimize(map.size());
	}
	state.SetItemsProcessed(state.iterations() * keys.size());
}

template <typename K>
void BM_StdMap_Insert(benchmark::State &state) {
	const std::vector<K> keys = bench_keys<K>(state.range(0));
	for (auto _ : state) {
		StdMap<K> map;
		for (size_t i = 0; i < keys.size(); i++) {
			map[keys[i]] = (int)i;
		}
		benchmark::DoNotOptimize(map.size());
	}
	state.SetItemsProcessed(state.iterations() * keys.size());
}

template <typename K>
void BM_HashMap_Find(benchmark::State &state) {
	const std::vector<K> keys = bench_keys<K>(state.range(0));
	HashMap<K, int> map;
	for (size_t i = 0; i < keys.size(); i++) {
		map.insert(keys[i], (int)i);
	}
	for (auto _ : state) {
		int64_t sum = 0;
		for (const K &k : keys) {
			sum += *map.getptr(k);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * keys.size());
}

template <typename K>
void BM_StdMap_Find(benchmark::State &state) {
	const std::vector<K> keys = bench_keys<K>(state.range(0));
	StdMap<K> map;
	for (size_t i = 0; i < keys.size(); i++) {
		map[keys[i]] = (int)i;
	}
	for (auto _ : state) {
		int64_t sum = 0;
		for (const K &k : keys) {
			sum += map.find(k)->second;
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * keys.size());
}

template <typename K>
void BM_HashMap_Erase(benchmark::State &state) {
	const std::vector<K> keys = bench_keys<K>(state.range(0));
	for (auto _ : state) {
		state.PauseTiming();
		HashMap<K, int> map;
		for (size_t i = 0; i < keys.size(); i++) {
			map.insert(keys[i], (int)i);
		}
		state.ResumeTiming();
		for (const K &k : keys) {
			map.erase(k);
		}
		benchmark::DoNotOptimize(map.size());
		// The emptied map's arrays are freed inside the timed part, as for std.
	}
	state.SetItemsProcessed(state.iterations() * keys.size());
}

template <typename K>
void BM_StdMap_Erase(benchmark::State &state) {
	const std::vector<K> keys = bench_keys<K>(state.range(0));
	for (auto _ : state) {
		state.PauseTiming();
		StdMap<K> map;
		for (size_t i = 0; i < keys.size(); i++) {
			map[keys[i]] = (int)i;
		}
		state.ResumeTiming();
		for (const K &k : keys) {
			map.erase(k);
		}
		benchmark::DoNotOptimize(map.size());
	}
	state.SetItemsProcessed(state.iterations() * keys.size());
}

#define HASH_BENCH(m_fn, m_key) BENCHMARK_TEMPLATE(m_fn, m_key)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond)

HASH_BENCH(BM_HashMap_Insert, int);
HASH_BENCH(BM_StdMap_Insert, int);
HASH_BENCH(BM_HashMap_Find, int);
HASH_BENCH(BM_StdMap_Find, int);
HASH_BENCH(BM_HashMap_Erase, int);
HASH_BENCH(BM_StdMap_Erase, int);
HASH_BENCH(BM_HashMap_Insert, String);
HASH_BENCH(BM_StdMap_Insert, String);
HASH_BENCH(BM_HashMap_Find, String);
HASH_BENCH(BM_StdMap_Find, String);
HASH_BENCH(BM_HashMap_Erase, String);
HASH_BENCH(BM_StdMap_Erase, String);

} // namespace
