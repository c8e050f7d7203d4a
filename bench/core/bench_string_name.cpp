// StringName creation (interning) and comparison.

#include "core/string/string_name.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

// The interned-name table must exist before the first name is built.
void ensure_string_name_table() {
	if (!StringName::is_configured()) {
		StringName::setup();
	}
}

std::vector<String> make_texts(int p_count) {
	std::vector<String> texts;
	char buf[48];
	for (int i = 0; i < p_count; i++) {
		snprintf(buf, sizeof(buf), "property_name_%d", i);
		texts.push_back(String(buf));
	}
	return texts;
}

// Interning a text that already has a record: hash, lock, short chain walk.
void BM_StringName_FromExistingString(benchmark::State &state) {
	ensure_string_name_table();
	const std::vector<String> texts = make_texts(1000);
	std::vector<StringName> keep(texts.begin(), texts.end());
	size_t i = 0;
	for (auto _ : state) {
		StringName n(texts[i]);
		benchmark::DoNotOptimize(n._get_data());
		i = (i + 1) % texts.size();
	}
}
BENCHMARK(BM_StringName_FromExistingString);

void BM_StringName_FromExistingCString(benchmark::State &state) {
	ensure_string_name_table();
	const std::vector<String> texts = make_texts(1000);
	std::vector<StringName> keep(texts.begin(), texts.end());
	std::vector<CharString> cstrs;
	for (const String &t : texts) {
		cstrs.push_back(t.utf8());
	}
	size_t i = 0;
	for (auto _ : state) {
		StringName n(cstrs[i].get_data());
		benchmark::DoNotOptimize(n._get_data());
		i = (i + 1) % cstrs.size();
	}
}
BENCHMARK(BM_StringName_FromExistingCString);

// A text without a record: allocates one, then frees it when the name goes.
void BM_StringName_CreateAndRelease(benchmark::State &state) {
	ensure_string_name_table();
	const std::vector<String> texts = make_texts(1000);
	size_t i = 0;
	for (auto _ : state) {
		StringName n(texts[i]);
		benchmark::DoNotOptimize(n._get_data());
		i = (i + 1) % texts.size();
	}
}
BENCHMARK(BM_StringName_CreateAndRelease);

void BM_StringName_Copy(benchmark::State &state) {
	ensure_string_name_table();
	StringName name("copied_name");
	for (auto _ : state) {
		StringName copy(name);
		benchmark::DoNotOptimize(copy._get_data());
	}
}
BENCHMARK(BM_StringName_Copy);

void BM_StringName_Compare(benchmark::State &state) {
	ensure_string_name_table();
	const std::vector<String> texts = make_texts(64);
	std::vector<StringName> a(texts.begin(), texts.end());
	std::vector<StringName> b(texts.rbegin(), texts.rend());
	for (auto _ : state) {
		int equal = 0;
		for (size_t i = 0; i < a.size(); i++) {
			equal += a[i] == b[i];
		}
		benchmark::DoNotOptimize(equal);
	}
	state.SetItemsProcessed(state.iterations() * a.size());
}
BENCHMARK(BM_StringName_Compare);

// The same comparison on the texts, for scale.
void BM_String_Compare(benchmark::State &state) {
	const std::vector<String> a = make_texts(64);
	std::vector<String> b(a.rbegin(), a.rend());
	for (auto _ : state) {
		int equal = 0;
		for (size_t i = 0; i < a.size(); i++) {
			equal += a[i] == b[i];
		}
		benchmark::DoNotOptimize(equal);
	}
	state.SetItemsProcessed(state.iterations() * a.size());
}
BENCHMARK(BM_String_Compare);

void BM_StringName_Hash(benchmark::State &state) {
	ensure_string_name_table();
	StringName name("hashed_name");
	for (auto _ : state) {
		benchmark::DoNotOptimize(name.hash());
	}
}
BENCHMARK(BM_StringName_Hash);

} // namespace
