// Tokenizing and parsing a script of 10^4 lines; the rate is reported in lines per second.

#include "modules/zvscript/zvscript_parser.h"
#include "modules/zvscript/zvscript_tokenizer.h"
#include "modules/zvscript/zvscript_tokenizer_buffer.h"

#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int LINES_PER_FUNCTION = 10;
constexpr int FUNCTIONS = 1000; // 10^4 lines in all.

const String &script() {
	static const String text = []() {
		StringName::setup();
		Variant::register_types();
		// Emptied at exit, as the engine's shut-down does, so the value pools close clean.
		std::atexit([]() { Variant::unregister_types(); });
		String out;
		for (int i = 0; i < FUNCTIONS; i++) {
			const String n = String::num_int64(i);
			out += "func f" + n + "(a: int, b := 2.5) -> float:\n";
			out += "\tvar total := a * b + 0x1F\n";
			out += "\tfor i in range(a):\n";
			out += "\t\tif i % 2 == 0 and not total > 100:\n";
			out += "\t\t\ttotal += i ** 2\n";
			out += "\t\telif i in [1, 2, 3]:\n";
			out += "\t\t\ttotal -= {\"k\": i}[\"k\"]\n";
			out += "\tmatch a:\n";
			out += "\t\t[var x, ..]: return x\n";
			out += "\treturn total if total > 0 else -total # done\n";
		}
		return out;
	}();
	return text;
}

void BM_ZVScriptTokenize(benchmark::State &state) {
	const String &text = script();
	for (auto _ : state) {
		ZVScriptTokenizerText tokenizer;
		tokenizer.set_source_code(text);
		while (tokenizer.scan().type != ZVScriptTokenizer::Token::TK_EOF) {
		}
	}
	state.counters["lines/s"] = benchmark::Counter((double)state.iterations() * FUNCTIONS * LINES_PER_FUNCTION, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ZVScriptTokenize)->Unit(benchmark::kMillisecond);

void BM_ZVScriptParse(benchmark::State &state) {
	const String &text = script();
	for (auto _ : state) {
		ZVScriptParser parser;
		if (parser.parse(text, "res://bench.zv") != OK) {
			state.SkipWithError("the script did not parse");
			break;
		}
	}
	state.counters["lines/s"] = benchmark::Counter((double)state.iterations() * FUNCTIONS * LINES_PER_FUNCTION, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ZVScriptParse)->Unit(benchmark::kMillisecond);

void BM_ZVScriptParseBinary(benchmark::State &state) {
	const Vector<uint8_t> bytes = ZVScriptTokenizerBuffer::parse_code_string(script(), ZVScriptTokenizerBuffer::STORE_ZSTD);
	for (auto _ : state) {
		ZVScriptParser parser;
		if (parser.parse_binary(bytes, "res://bench.zvc") != OK) {
			state.SkipWithError("the script did not parse");
			break;
		}
	}
	state.counters["lines/s"] = benchmark::Counter((double)state.iterations() * FUNCTIONS * LINES_PER_FUNCTION, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ZVScriptParseBinary)->Unit(benchmark::kMillisecond);

} // namespace
