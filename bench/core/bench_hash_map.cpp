// HashMap against std::unordered_map and absl::flat_hash_map, for int and String
// keys, sizes 10^3 .. 10^6. String keys hash with DefaultHasher everywhere; int keys
// use each container's own default hash. Compare ratios taken in one run.

#include "core/string/ustring.h"
#include "core/templates/hash_map.h"

#include <absl/container/flat_hash_map.h>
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

template <typename K>
struct AbslTraits {
	using Map = absl::flat_hash_map<K, int>;
};
template <>
struct AbslTraits<String> {
	using Map = absl::flat_hash_map<String, int, StdHasher<String>, StdEqual<String>>;
};
template <typename K>
using AbslMap = typename AbslTraits<K>::Map;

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

// Keys that none of the maps built from bench_keys holds.
template <typename K>
std::vector<K> miss_keys(size_t p_count);

template <>
std::vector<int> miss_keys<int>(size_t p_count) {
	std::vector<int> keys = bench_keys<int>(p_count);
	for (int &k : keys) {
		k = -k - 1;
	}
	return keys;
}

template <>
std::vector<String> miss_keys<String>(size_t p_count) {
	std::vector<String> keys = bench_keys<String>(p_count);
	for (String &k : keys) {
		k = "miss_" + k;
	}
	return keys;
}

template <typename K, typename V, typename H, typename C, typename A>
void map_put(HashMap<K, V, H, C, A> &p_map, const K &p_key, int p_value) {
	p_map.insert(p_key, p_value);
}
template <typename M, typename K>
void map_put(M &p_map, const K &p_key, int p_value) {
	p_map[p_key] = p_value;
}

template <typename K, typename V, typename H, typename C, typename A>
const int *map_lookup(const HashMap<K, V, H, C, A> &p_map, const K &p_key) {
	return p_map.getptr(p_key);
}
template <typename M, typename K>
const int *map_lookup(const M &p_map, const K &p_key) {
	auto it = p_map.find(p_key);
	return it == p_map.end() ? nullptr : &it->second;
}

template <typename M, typename K>
void fill_map(M &p_map, const std::vector<K> &p_keys) {
	for (size_t i = 0; i < p_keys.size(); i++) {
		map_put(p_map, p_keys[i], (int)i);
	}
}

template <typename M, typename K>
void BM_Insert(benchmark::State &state) {
	const std::vector<K> keys = bench_keys<K>(state.range(0));
	for (auto _ : state) {
		M map;
		fill_map(map, keys);
		benchmark::DoNotOptimize(map.size());
	}
	state.SetItemsProcessed(state.iterations() * keys.size());
}

template <typename M, typename K>
void BM_FindHit(benchmark::State &state) {
	const std::vector<K> keys = bench_keys<K>(state.range(0));
	M map;
	fill_map(map, keys);
	for (auto _ : state) {
		int64_t sum = 0;
		for (const K &k : keys) {
			sum += *map_lookup(map, k);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * keys.size());
}

template <typename M, typename K>
void BM_FindMiss(benchmark::State &state) {
	const std::vector<K> keys = bench_keys<K>(state.range(0));
	const std::vector<K> misses = miss_keys<K>(state.range(0));
	M map;
	fill_map(map, keys);
	for (auto _ : state) {
		int64_t found = 0;
		for (const K &k : misses) {
			found += map_lookup(map, k) != nullptr;
		}
		benchmark::DoNotOptimize(found);
	}
	state.SetItemsProcessed(state.iterations() * misses.size());
}

template <typename M, typename K>
void BM_Erase(benchmark::State &state) {
	const std::vector<K> keys = bench_keys<K>(state.range(0));
	for (auto _ : state) {
		state.PauseTiming();
		M map;
		fill_map(map, keys);
		state.ResumeTiming();
		for (const K &k : keys) {
			map.erase(k);
		}
		benchmark::DoNotOptimize(map.size());
		// The emptied map's storage is freed inside the timed part, for all of them.
	}
	state.SetItemsProcessed(state.iterations() * keys.size());
}

// Engine, absl and std runs of one operation and key type sit next to each other.
#define HASH_BENCH(m_fn, m_key)                                                                                            \
	BENCHMARK_TEMPLATE(m_fn, HashMap<m_key, int>, m_key)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond); \
	BENCHMARK_TEMPLATE(m_fn, AbslMap<m_key>, m_key)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);      \
	BENCHMARK_TEMPLATE(m_fn, StdMap<m_key>, m_key)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond)

HASH_BENCH(BM_Insert, int);
HASH_BENCH(BM_FindHit, int);
HASH_BENCH(BM_FindMiss, int);
HASH_BENCH(BM_Erase, int);
HASH_BENCH(BM_Insert, String);
HASH_BENCH(BM_FindHit, String);
HASH_BENCH(BM_FindMiss, String);
HASH_BENCH(BM_Erase, String);

} // namespace
