// Reading and writing the value notation: a scene-like dictionary of mixed values,
// a long packed array and a configuration file of entries.

#include "core/string/string_name.h"
#include "core/variant/variant_parser.h"

#include <benchmark/benchmark.h>

namespace {

void ensure_string_name_table() {
	if (!StringName::is_configured()) {
		StringName::setup();
	}
}

Dictionary make_scene_like(int p_count) {
	Dictionary d;
	for (int i = 0; i < p_count; i++) {
		Dictionary node;
		node["name"] = "Node" + String::num_int64(i);
		node["position"] = Vector2(i * 1.5f, i * -0.25f);
		node["transform"] = Transform3D(Basis(), Vector3(i, 2, 3));
		node["color"] = Color(0.1f, 0.2f, 0.3f, 1);
		node["tags"] = PackedStringArray({ "a", "b", "c" });
		node["visible"] = (i % 2) == 0;
		node["speed"] = 0.1 * i;
		d[StringName("node_" + String::num_int64(i))] = node;
	}
	return d;
}

String write_text(const Variant &p_value) {
	String text;
	VariantWriter::write_to_string(p_value, text);
	return text;
}

void BM_VariantParser_ReadSceneLike(benchmark::State &state) {
	ensure_string_name_table();
	const String text = write_text(make_scene_like((int)state.range(0)));
	for (auto _ : state) {
		VariantParser::StreamString stream(text);
		Variant value;
		String error;
		int line = 1;
		benchmark::DoNotOptimize(VariantParser::read_variant(&stream, value, error, line));
		benchmark::DoNotOptimize(value);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * text.length());
}
BENCHMARK(BM_VariantParser_ReadSceneLike)->Arg(10)->Arg(1000);

void BM_VariantParser_ReadPackedFloats(benchmark::State &state) {
	ensure_string_name_table();
	PackedFloat32Array floats;
	for (int i = 0; i < state.range(0); i++) {
		floats.push_back(i * 0.37f);
	}
	const String text = write_text(floats);
	for (auto _ : state) {
		VariantParser::StreamString stream(text);
		Variant value;
		String error;
		int line = 1;
		benchmark::DoNotOptimize(VariantParser::read_variant(&stream, value, error, line));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * text.length());
}
BENCHMARK(BM_VariantParser_ReadPackedFloats)->Arg(100000);

void BM_VariantParser_ReadConfigEntries(benchmark::State &state) {
	ensure_string_name_table();
	String text;
	for (int s = 0; s < 20; s++) {
		text += "[section_" + String::num_int64(s) + "]\n\n";
		for (int k = 0; k < 50; k++) {
			text += "group/key_" + String::num_int64(k) + "=\"value " + String::num_int64(k) + "\"\n";
		}
	}
	for (auto _ : state) {
		VariantParser::StreamString stream(text);
		VariantParser::Tag tag;
		String key;
		Variant value;
		String error;
		int line = 1;
		while (VariantParser::parse_assignment_or_tag(&stream, line, error, tag, key, value, nullptr, true) == OK) {
		}
		benchmark::DoNotOptimize(line);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * text.length());
}
BENCHMARK(BM_VariantParser_ReadConfigEntries);

void BM_VariantWriter_WriteSceneLike(benchmark::State &state) {
	ensure_string_name_table();
	const Dictionary d = make_scene_like((int)state.range(0));
	for (auto _ : state) {
		String text;
		VariantWriter::write_to_string(d, text);
		benchmark::DoNotOptimize(text);
	}
}
BENCHMARK(BM_VariantWriter_WriteSceneLike)->Arg(10)->Arg(1000);

} // namespace
