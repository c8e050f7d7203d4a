// Add and compare of ints, floats and strings through the operator tables: the Variant
// form through evaluate, the validated form and the pointer form as a compiler would
// fetch them once per call site, and the plain C++ operation for reference.

#include "core/variant/variant_internal.h"
#include "core/variant/variant_op.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

typedef Variant VO;

void ensure_tables() {
	static bool done = false;
	if (!done) {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		VO::register_operator_tables();
		done = true;
	}
}

constexpr int COUNT = 1024;

std::vector<Variant> make_values(int p_kind) {
	std::vector<Variant> values;
	char buf[48];
	for (int i = 0; i < COUNT; i++) {
		switch (p_kind) {
			case 0:
				values.push_back(Variant(int64_t(i * 7919)));
				break;
			case 1:
				values.push_back(Variant(i * 0.37));
				break;
			default:
				snprintf(buf, sizeof(buf), "text_%d", i);
				values.push_back(Variant(String(buf)));
				break;
		}
	}
	return values;
}

const char *kind_name(int p_kind) {
	return p_kind == 0 ? "int" : (p_kind == 1 ? "float" : "string");
}

VO::Operator op_of(int p_which) {
	return p_which == 0 ? VO::OP_ADD : VO::OP_LESS;
}

// evaluate: bounds checks, one table load, the Variant-form evaluator, a Variant result.
void BM_VariantOp_Evaluate(benchmark::State &state) {
	ensure_tables();
	const int kind = (int)state.range(0);
	const VO::Operator op = op_of((int)state.range(1));
	state.SetLabel(String(kind_name(kind)).utf8().get_data() + std::string(op == VO::OP_ADD ? " add" : " less"));
	const std::vector<Variant> values = make_values(kind);
	Variant ret;
	bool valid = false;
	for (auto _ : state) {
		for (int i = 0; i < COUNT - 1; i++) {
			VO::evaluate(op, values[i], values[i + 1], ret, valid);
		}
		benchmark::DoNotOptimize(ret);
	}
	state.SetItemsProcessed(state.iterations() * (COUNT - 1));
}
BENCHMARK(BM_VariantOp_Evaluate)->ArgsProduct({ { 0, 1, 2 }, { 0, 1 } });

// The validated form, fetched once; the result keeps its type and storage.
void BM_VariantOp_Validated(benchmark::State &state) {
	ensure_tables();
	const int kind = (int)state.range(0);
	const VO::Operator op = op_of((int)state.range(1));
	state.SetLabel(String(kind_name(kind)).utf8().get_data() + std::string(op == VO::OP_ADD ? " add" : " less"));
	const std::vector<Variant> values = make_values(kind);
	const Variant::Type type = values[0].get_type();
	VO::ValidatedOperatorEvaluator ev = VO::get_validated_operator_evaluator(op, type, type);
	Variant ret;
	VariantInternal::initialize(&ret, VO::get_operator_return_type(op, type, type));
	for (auto _ : state) {
		for (int i = 0; i < COUNT - 1; i++) {
			ev(&values[i], &values[i + 1], &ret);
		}
		benchmark::DoNotOptimize(ret);
	}
	state.SetItemsProcessed(state.iterations() * (COUNT - 1));
}
BENCHMARK(BM_VariantOp_Validated)->ArgsProduct({ { 0, 1, 2 }, { 0, 1 } });

// The pointer form on raw values.
template <typename T, typename R>
void run_ptr(benchmark::State &state, const std::vector<T> &p_values, VO::PtrOperatorEvaluator p_ev) {
	R ret = R();
	for (auto _ : state) {
		for (int i = 0; i < COUNT - 1; i++) {
			p_ev(&p_values[i], &p_values[i + 1], &ret);
		}
		benchmark::DoNotOptimize(ret);
	}
	state.SetItemsProcessed(state.iterations() * (COUNT - 1));
}

void BM_VariantOp_Pointer(benchmark::State &state) {
	ensure_tables();
	const int kind = (int)state.range(0);
	const VO::Operator op = op_of((int)state.range(1));
	state.SetLabel(String(kind_name(kind)).utf8().get_data() + std::string(op == VO::OP_ADD ? " add" : " less"));
	const std::vector<Variant> values = make_values(kind);
	const Variant::Type type = values[0].get_type();
	VO::PtrOperatorEvaluator ev = VO::get_ptr_operator_evaluator(op, type, type);
	if (kind == 0) {
		std::vector<int64_t> raw;
		for (const Variant &v : values) {
			raw.push_back(v);
		}
		op == VO::OP_ADD ? run_ptr<int64_t, int64_t>(state, raw, ev) : run_ptr<int64_t, bool>(state, raw, ev);
	} else if (kind == 1) {
		std::vector<double> raw;
		for (const Variant &v : values) {
			raw.push_back(v);
		}
		op == VO::OP_ADD ? run_ptr<double, double>(state, raw, ev) : run_ptr<double, bool>(state, raw, ev);
	} else {
		std::vector<String> raw;
		for (const Variant &v : values) {
			raw.push_back(v);
		}
		op == VO::OP_ADD ? run_ptr<String, String>(state, raw, ev) : run_ptr<String, bool>(state, raw, ev);
	}
}
BENCHMARK(BM_VariantOp_Pointer)->ArgsProduct({ { 0, 1, 2 }, { 0, 1 } });

// The same additions and comparisons on plain values, for scale.
template <typename T>
void run_native(benchmark::State &state, const std::vector<T> &p_values, bool p_add) {
	for (auto _ : state) {
		if (p_add) {
			T ret = T();
			for (int i = 0; i < COUNT - 1; i++) {
				ret = p_values[i] + p_values[i + 1];
				benchmark::DoNotOptimize(ret);
			}
		} else {
			bool ret = false;
			for (int i = 0; i < COUNT - 1; i++) {
				ret = p_values[i] < p_values[i + 1];
				benchmark::DoNotOptimize(ret);
			}
		}
	}
	state.SetItemsProcessed(state.iterations() * (COUNT - 1));
}

void BM_VariantOp_Native(benchmark::State &state) {
	ensure_tables();
	const int kind = (int)state.range(0);
	const bool add = state.range(1) == 0;
	state.SetLabel(String(kind_name(kind)).utf8().get_data() + std::string(add ? " add" : " less"));
	const std::vector<Variant> values = make_values(kind);
	if (kind == 0) {
		std::vector<int64_t> raw;
		for (const Variant &v : values) {
			raw.push_back(v);
		}
		run_native(state, raw, add);
	} else if (kind == 1) {
		std::vector<double> raw;
		for (const Variant &v : values) {
			raw.push_back(v);
		}
		run_native(state, raw, add);
	} else {
		std::vector<String> raw;
		for (const Variant &v : values) {
			raw.push_back(v);
		}
		run_native(state, raw, add);
	}
}
BENCHMARK(BM_VariantOp_Native)->ArgsProduct({ { 0, 1, 2 }, { 0, 1 } });

} // namespace
