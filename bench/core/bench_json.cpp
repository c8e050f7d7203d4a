#include "core/io/json.h"
#include "core/string/string_name.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

// A document of many small records, as a save file or a web reply would hold:
// reading it, writing it compact and sorted, and writing it indented in insertion order.
// The same document goes through RapidJSON and nlohmann-json (as UTF-8 text, their
// native form) for comparison; take ratios from one run.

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

std::string utf8_of(const String &p_text) {
	const CharString cs = p_text.utf8();
	return std::string(cs.get_data(), cs.length());
}

// Argument 10000 gives a document of about 1 MB.
void BM_JSONParse_RapidJSON(benchmark::State &state) {
	ensure_string_name_table();
	const std::string text = utf8_of(JSON::stringify(make_records(int(state.range(0))), "\t"));
	for (auto _ : state) {
		rapidjson::Document doc;
		doc.Parse(text.c_str(), text.size());
		benchmark::DoNotOptimize(doc.HasParseError());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_JSONParse_RapidJSON)->Arg(100)->Arg(10000);

void BM_JSONParse_Nlohmann(benchmark::State &state) {
	ensure_string_name_table();
	const std::string text = utf8_of(JSON::stringify(make_records(int(state.range(0))), "\t"));
	for (auto _ : state) {
		nlohmann::json doc = nlohmann::json::parse(text);
		benchmark::DoNotOptimize(doc.size());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_JSONParse_Nlohmann)->Arg(100)->Arg(10000);

void BM_JSONStringify_RapidJSON(benchmark::State &state) {
	ensure_string_name_table();
	const std::string text = utf8_of(JSON::stringify(make_records(int(state.range(0)))));
	rapidjson::Document doc;
	doc.Parse(text.c_str(), text.size());
	for (auto _ : state) {
		rapidjson::StringBuffer buffer;
		rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
		doc.Accept(writer);
		benchmark::DoNotOptimize(buffer.GetString());
	}
}
BENCHMARK(BM_JSONStringify_RapidJSON)->Arg(100)->Arg(10000);

void BM_JSONStringify_Nlohmann(benchmark::State &state) {
	ensure_string_name_table();
	const nlohmann::json doc = nlohmann::json::parse(utf8_of(JSON::stringify(make_records(int(state.range(0))))));
	for (auto _ : state) {
		benchmark::DoNotOptimize(doc.dump());
	}
}
BENCHMARK(BM_JSONStringify_Nlohmann)->Arg(100)->Arg(10000);

} // namespace
