// Interpreter speed over hand-generated functions: a tight integer loop, recursion
// through calls by name, and calls of engine methods.

#include "core/object/method_bind.h"

#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "modules/zvscript/zvscript.h"
#include "modules/zvscript/zvscript_byte_codegen.h"
#include "modules/zvscript/zvscript_utility_functions.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

typedef ZVScriptCodeGenerator::Address Addr;

class BenchCounter : public RefCounted {
	ZVCLASS(BenchCounter, RefCounted);

	int64_t total = 0;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("accumulate", "v"), &BenchCounter::accumulate);
	}

public:
	void accumulate(int64_t p_v) { total += p_v; }
	int64_t get_total() const { return total; }
};

ZVScriptDataType typed(Variant::Type p_type) {
	return ZVScriptDataType::make_builtin(p_type);
}

// The value tables, the classes the scripts use and the language, made once per process.
ZVScriptLanguage *ensure_runtime() {
	static ZVScriptLanguage *language = []() {
		StringName::setup();
		Variant::register_types();
		ClassDB::register_class<Object>();
		ClassDB::register_class<RefCounted>();
		ClassDB::register_class<Resource>();
		ClassDB::register_abstract_class<Script>();
		ClassDB::register_abstract_class<ScriptLanguage>();
		ClassDB::register_class<ZVScript>();
		ClassDB::register_class<ZVScriptNativeClass>();
		ClassDB::register_class<ZVScriptFunctionState>();
		ClassDB::register_class<BenchCounter>();
		ZVScriptUtilityFunctions::register_functions();
		std::atexit([]() {
			memdelete(ZVScriptLanguage::get_singleton());
			ZVScriptUtilityFunctions::unregister_functions();
			Variant::unregister_types();
			StringName::teardown();
		});
		return memnew(ZVScriptLanguage);
	}();
	return language;
}

// for i in range(0, n, 1): acc = acc + i  (typed: validated operators; untyped: cached generic ones)
ZVScriptFunction *make_loop(ZVScript *p_script, bool p_typed) {
	const ZVScriptDataType int_type = p_typed ? typed(Variant::INT) : ZVScriptDataType();
	ZVScriptByteCodeGenerator gen;
	gen.write_start(p_script, "loop", true, Variant(), ZVScriptDataType());
	const Addr n(Addr::FUNCTION_PARAMETER, gen.add_parameter("n", false, typed(Variant::INT)), typed(Variant::INT));
	const Addr acc(Addr::LOCAL_VARIABLE, gen.add_local("acc", int_type), int_type);
	gen.write_assign(acc, Addr(Addr::CONSTANT, gen.add_or_get_constant(int64_t(0)), typed(Variant::INT)));
	gen.start_for(typed(Variant::INT), typed(Variant::INT), true);
	gen.write_for_range_assignment(Addr(Addr::CONSTANT, gen.add_or_get_constant(int64_t(0)), typed(Variant::INT)), n, Addr(Addr::CONSTANT, gen.add_or_get_constant(int64_t(1)), typed(Variant::INT)));
	const Addr i(Addr::LOCAL_VARIABLE, gen.add_local("i", int_type), int_type);
	gen.write_for(i, false, true);
	gen.write_binary_operator(acc, Variant::OP_ADD, acc, i);
	gen.write_endfor(true);
	gen.write_return(acc);
	return gen.write_end();
}

// fib(n): if n < 2: return n; return fib(n - 1) + fib(n - 2), called by name on the class.
ZVScriptFunction *make_fib(ZVScript *p_script) {
	ZVScriptByteCodeGenerator gen;
	gen.write_start(p_script, "fib", true, Variant(), typed(Variant::INT));
	const Addr n(Addr::FUNCTION_PARAMETER, gen.add_parameter("n", false, typed(Variant::INT)), typed(Variant::INT));
	const Addr c(Addr::TEMPORARY, gen.add_temporary(typed(Variant::BOOL)), typed(Variant::BOOL));
	gen.write_binary_operator(c, Variant::OP_LESS, n, Addr(Addr::CONSTANT, gen.add_or_get_constant(int64_t(2)), typed(Variant::INT)));
	gen.write_if(c);
	gen.write_return(n);
	gen.write_endif();
	gen.pop_temporary();
	const Addr a(Addr::TEMPORARY, gen.add_temporary(typed(Variant::INT)), typed(Variant::INT));
	gen.write_binary_operator(a, Variant::OP_SUBTRACT, n, Addr(Addr::CONSTANT, gen.add_or_get_constant(int64_t(1)), typed(Variant::INT)));
	const Addr r1(Addr::TEMPORARY, gen.add_temporary());
	gen.write_call(r1, Addr(Addr::CLASS), "fib", { a });
	gen.write_binary_operator(a, Variant::OP_SUBTRACT, n, Addr(Addr::CONSTANT, gen.add_or_get_constant(int64_t(2)), typed(Variant::INT)));
	const Addr r2(Addr::TEMPORARY, gen.add_temporary());
	gen.write_call(r2, Addr(Addr::CLASS), "fib", { a });
	gen.write_binary_operator(r1, Variant::OP_ADD, r1, r2);
	gen.write_return(r1);
	gen.pop_temporary();
	gen.pop_temporary();
	gen.pop_temporary();
	return gen.write_end();
}

// for i in range(0, n, 1): target.accumulate(i)  through the validated method bind.
ZVScriptFunction *make_method_calls(ZVScript *p_script, bool p_validated) {
	ZVScriptByteCodeGenerator gen;
	gen.write_start(p_script, "calls", true, Variant(), ZVScriptDataType());
	const Addr target(Addr::FUNCTION_PARAMETER, gen.add_parameter("target", false, ZVScriptDataType::make_native("BenchCounter")), ZVScriptDataType::make_native("BenchCounter"));
	const Addr n(Addr::FUNCTION_PARAMETER, gen.add_parameter("n", false, typed(Variant::INT)), typed(Variant::INT));
	gen.start_for(typed(Variant::INT), typed(Variant::INT), true);
	gen.write_for_range_assignment(Addr(Addr::CONSTANT, gen.add_or_get_constant(int64_t(0)), typed(Variant::INT)), n, Addr(Addr::CONSTANT, gen.add_or_get_constant(int64_t(1)), typed(Variant::INT)));
	const Addr i(Addr::LOCAL_VARIABLE, gen.add_local("i", typed(Variant::INT)), typed(Variant::INT));
	gen.write_for(i, false, true);
	if (p_validated) {
		gen.write_call_method_bind_validated(Addr(), target, ClassDB::get_method("BenchCounter", "accumulate"), { i });
	} else {
		gen.write_call(Addr(), target, "accumulate", { i });
	}
	gen.write_endfor(true);
	gen.write_return(Addr());
	return gen.write_end();
}

Variant run(ZVScriptFunction *p_function, const Variant &p_a, const Variant &p_b = Variant(), int p_count = 1) {
	const Variant *args[] = { &p_a, &p_b };
	Callable::CallError ce;
	return p_function->call(nullptr, args, p_count, ce);
}

void BM_IntegerLoop(benchmark::State &state) {
	ensure_runtime();
	Ref<ZVScript> script;
	script.instantiate();
	ZVScriptFunction *f = make_loop(script.ptr(), state.range(1) != 0);
	const int64_t n = state.range(0);
	for (auto _ : state) {
		benchmark::DoNotOptimize(run(f, n));
	}
	state.SetItemsProcessed(state.iterations() * n);
	memdelete(f);
}
BENCHMARK(BM_IntegerLoop)->Args({ 10000000, 1 })->Args({ 10000000, 0 })->ArgNames({ "steps", "typed" })->Unit(benchmark::kMillisecond);

void BM_RecursiveFib(benchmark::State &state) {
	ensure_runtime();
	Ref<ZVScript> script;
	script.instantiate();
	script->valid = true;
	ZVScriptFunction *f = make_fib(script.ptr());
	script->add_member_function(f);
	for (auto _ : state) {
		benchmark::DoNotOptimize(run(f, int64_t(state.range(0))));
	}
	script->clear();
}
BENCHMARK(BM_RecursiveFib)->Arg(25)->Unit(benchmark::kMillisecond);

void BM_MethodCalls(benchmark::State &state) {
	ensure_runtime();
	Ref<ZVScript> script;
	script.instantiate();
	ZVScriptFunction *f = make_method_calls(script.ptr(), state.range(1) != 0);
	Ref<BenchCounter> counter;
	counter.instantiate();
	const int64_t n = state.range(0);
	for (auto _ : state) {
		run(f, counter, n, 2);
	}
	benchmark::DoNotOptimize(counter->get_total());
	state.SetItemsProcessed(state.iterations() * n);
	memdelete(f);
}
BENCHMARK(BM_MethodCalls)->Args({ 1000000, 1 })->Args({ 1000000, 0 })->ArgNames({ "calls", "validated" })->Unit(benchmark::kMillisecond);

} // namespace
