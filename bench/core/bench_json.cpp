#include "core/io/json.h"
#include "core/string/string_name.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <benchmark/benchmark.h>

// A document of many small records, as a save file or a web reply would hold:
// reading it, writing it compact and sorted, and writing it indented in insertion order.

namespace {

void ensure_string_name_table() {
	if (!StringName::is_configured()) {
		StringName::setup();
	}
}

Array make_records(int p_count) {
	Array records;
	for (int i = 0; i < p_count; i++) {
		Dictionary rec;
		rec["name"] = "record \"" + String::num_int64(i) + "\"\n";
		rec["id"] = int64_t(i);
		rec["score"] = double(i) * 0.37;
		rec["active"] = (i % 2) == 0;
		Array tags;
		tags.push_back("a");
		tags.push_back("b");
		rec["tags"] = tags;
		records.push_back(rec);
	}
	return records;
}

void BM_JSONParse(benchmark::State &state) {
	ensure_string_name_table();
	const String text = JSON::stringify(make_records(int(state.range(0))), "\t");
	for (auto _ : state) {
		Ref<JSON> json;
		json.instantiate();
		benchmark::DoNotOptimize(json->parse(text));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * text.length());
}
BENCHMARK(BM_JSONParse)->Arg(100)->Arg(10000);

void BM_JSONStringifySorted(benchmark::State &state) {
	ensure_string_name_table();
	const Array records = make_records(int(state.range(0)));
	for (auto _ : state) {
		benchmark::DoNotOptimize(JSON::stringify(records));
	}
}
BENCHMARK(BM_JSONStringifySorted)->Arg(100)->Arg(10000);

void BM_JSONStringifyIndented(benchmark::State &state) {
	ensure_string_name_table();
	const Array records = make_records(int(state.range(0)));
	for (auto _ : state) {
		benchmark::DoNotOptimize(JSON::stringify(records, "\t", false, true));
	}
}
BENCHMARK(BM_JSONStringifyIndented)->Arg(100)->Arg(10000);

} // namespace
