#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

#include <benchmark/benchmark.h>

#include "core/string/ustring.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

// Appending one element at a time.

static void BM_Vector_PushBack(benchmark::State &state) {
	const int64_t n = state.range(0);
	for (auto _ : state) {
		Vector<int> v;
		for (int64_t i = 0; i < n; i++) {
			v.push_back((int)i);
		}
		benchmark::DoNotOptimize(v.ptr());
	}
	state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Vector_PushBack)->Arg(16)->Arg(1024)->Arg(65536);

static void BM_LocalVector_PushBack(benchmark::State &state) {
	const int64_t n = state.range(0);
	for (auto _ : state) {
		LocalVector<int> v;
		for (int64_t i = 0; i < n; i++) {
			v.push_back((int)i);
		}
		benchmark::DoNotOptimize(v.ptr());
	}
	state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LocalVector_PushBack)->Arg(16)->Arg(1024)->Arg(65536);

static void BM_StdVector_PushBack(benchmark::State &state) {
	const int64_t n = state.range(0);
	for (auto _ : state) {
		std::vector<int> v;
		for (int64_t i = 0; i < n; i++) {
			v.push_back((int)i);
		}
		benchmark::DoNotOptimize(v.data());
	}
	state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StdVector_PushBack)->Arg(16)->Arg(1024)->Arg(65536);

static void BM_Vector_PushBackString(benchmark::State &state) {
	const int64_t n = state.range(0);
	const std::string value(32, 'x');
	for (auto _ : state) {
		Vector<std::string> v;
		for (int64_t i = 0; i < n; i++) {
			v.push_back(value);
		}
		benchmark::DoNotOptimize(v.ptr());
	}
	state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Vector_PushBackString)->Arg(1024);

static void BM_StdVector_PushBackString(benchmark::State &state) {
	const int64_t n = state.range(0);
	const std::string value(32, 'x');
	for (auto _ : state) {
		std::vector<std::string> v;
		for (int64_t i = 0; i < n; i++) {
			v.push_back(value);
		}
		benchmark::DoNotOptimize(v.data());
	}
	state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StdVector_PushBackString)->Arg(1024);

// Copies: a Vector copy shares the storage; the first write pays for the copy.

static void BM_Vector_Copy(benchmark::State &state) {
	Vector<int> source;
	source.resize(state.range(0));
	for (auto _ : state) {
		Vector<int> copy = source;
		benchmark::DoNotOptimize(copy.ptr());
	}
}
BENCHMARK(BM_Vector_Copy)->Arg(16)->Arg(1024)->Arg(65536);

static void BM_StdVector_Copy(benchmark::State &state) {
	std::vector<int> source(state.range(0));
	for (auto _ : state) {
		std::vector<int> copy = source;
		benchmark::DoNotOptimize(copy.data());
	}
}
BENCHMARK(BM_StdVector_Copy)->Arg(16)->Arg(1024)->Arg(65536);

static void BM_Vector_CopyThenWrite(benchmark::State &state) {
	Vector<int> source;
	source.resize(state.range(0));
	for (auto _ : state) {
		Vector<int> copy = source;
		copy.set(0, 1); // Detaches: one raw copy of the elements.
		benchmark::DoNotOptimize(copy.ptr());
	}
}
BENCHMARK(BM_Vector_CopyThenWrite)->Arg(16)->Arg(1024)->Arg(65536);

static void BM_StdVector_CopyThenWrite(benchmark::State &state) {
	std::vector<int> source(state.range(0));
	for (auto _ : state) {
		std::vector<int> copy = source;
		copy[0] = 1;
		benchmark::DoNotOptimize(copy.data());
	}
}
BENCHMARK(BM_StdVector_CopyThenWrite)->Arg(16)->Arg(1024)->Arg(65536);

// Passing by value down a call chain, the common engine pattern.
static int64_t take_vector(Vector<int> p_vector) {
	return p_vector.size();
}
static int64_t take_std_vector(std::vector<int> p_vector) {
	return (int64_t)p_vector.size();
}

static void BM_Vector_PassByValue(benchmark::State &state) {
	Vector<int> source;
	source.resize(1024);
	for (auto _ : state) {
		benchmark::DoNotOptimize(take_vector(source));
	}
}
BENCHMARK(BM_Vector_PassByValue);

static void BM_StdVector_PassByValue(benchmark::State &state) {
	std::vector<int> source(1024);
	for (auto _ : state) {
		benchmark::DoNotOptimize(take_std_vector(source));
	}
}
BENCHMARK(BM_StdVector_PassByValue);

// Sorting text: the engine's sorter on String against std::sort on std::u32string.

static std::vector<std::u32string> sort_words(int64_t p_count) {
	std::mt19937 rng(7);
	std::vector<std::u32string> words;
	for (int64_t i = 0; i < p_count; i++) {
		std::u32string w;
		const int len = 4 + int(rng() % 12);
		for (int c = 0; c < len; c++) {
			w.push_back(char32_t('a' + rng() % 26));
		}
		words.push_back(w);
	}
	return words;
}

static void BM_Vector_SortString(benchmark::State &state) {
	Vector<String> source;
	for (const std::u32string &w : sort_words(state.range(0))) {
		source.push_back(String(w.c_str()));
	}
	for (auto _ : state) {
		state.PauseTiming();
		Vector<String> v = source;
		v.ptrw(); // The private copy is not part of the sort.
		state.ResumeTiming();
		v.sort();
		benchmark::DoNotOptimize(v.ptr());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Vector_SortString)->Arg(1000)->Arg(100000);

static void BM_StdVector_SortU32String(benchmark::State &state) {
	const std::vector<std::u32string> source = sort_words(state.range(0));
	for (auto _ : state) {
		state.PauseTiming();
		std::vector<std::u32string> v = source;
		state.ResumeTiming();
		std::sort(v.begin(), v.end());
		benchmark::DoNotOptimize(v.data());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdVector_SortU32String)->Arg(1000)->Arg(100000);
