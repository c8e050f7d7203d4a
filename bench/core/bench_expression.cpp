// Expressions are parsed once and executed many times: the cost of one execution of
// arithmetic on inputs, of building containers and of calls, and, for comparison, the
// cost of parsing the text.

#include "bench/core/bench_variant_types.h"
#include "core/math/expression.h"
#include "core/object/class_db.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

namespace {

void ensure_registry() {
	static bool ready = []() {
		bench_ensure_variant_types();
		ClassDB::register_class<Expression>();
		return true;
	}();
	(void)ready;
}

const char *const arithmetic_text = "a * b + (a - b) / 2 - c ** 2 * 0.5";
const char *const containers_text = "[a, {'k': b, 'v': Vector2(a, b)}, [c, c + 1]]";
const char *const calls_text = "max(a, b, c) + abs(a - b) + 'abc'.length() + clamp(c, 0, 10)";

PackedStringArray input_names() {
	PackedStringArray names;
	names.push_back("a");
	names.push_back("b");
	names.push_back("c");
	return names;
}

void BM_Expression_Execute(benchmark::State &state, const char *p_text) {
	ensure_registry();
	Ref<Expression> expression;
	expression.instantiate();
	if (expression->parse(p_text, input_names()) != OK) {
		state.SkipWithError("parse failed");
		return;
	}
	Array inputs;
	inputs.push_back(7);
	inputs.push_back(3.5);
	inputs.push_back(2);
	for (auto _ : state) {
		benchmark::DoNotOptimize(expression->execute(inputs, nullptr, false));
	}
}
BENCHMARK_CAPTURE(BM_Expression_Execute, arithmetic, arithmetic_text);
BENCHMARK_CAPTURE(BM_Expression_Execute, containers, containers_text);
BENCHMARK_CAPTURE(BM_Expression_Execute, calls, calls_text);

void BM_Expression_Parse(benchmark::State &state, const char *p_text) {
	ensure_registry();
	Ref<Expression> expression;
	expression.instantiate();
	const String text = p_text;
	const PackedStringArray names = input_names();
	for (auto _ : state) {
		benchmark::DoNotOptimize(expression->parse(text, names));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * text.length());
}
BENCHMARK_CAPTURE(BM_Expression_Parse, arithmetic, arithmetic_text);
BENCHMARK_CAPTURE(BM_Expression_Parse, calls, calls_text);

// A long flat sum: parsing stays linear in the number of operators.
void BM_Expression_ParseLongSum(benchmark::State &state) {
	ensure_registry();
	String text = "0";
	for (int i = 0; i < state.range(0); i++) {
		text += " * 1 + 1";
	}
	Ref<Expression> expression;
	expression.instantiate();
	for (auto _ : state) {
		benchmark::DoNotOptimize(expression->parse(text));
	}
	state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Expression_ParseLongSum)->Arg(64)->Arg(256)->Arg(1000)->Complexity();

} // namespace
