#include "zvscript_vm_fixture.h"

#include "core/object/callable_method_pointer.h"
#include "modules/zvscript/zvscript_lambda_callable.h"
#include "test_error_capture.h"

#include <pthread.h>

#include <functional>

ZVScriptLanguage *ZVScriptVMTest::language = nullptr;

namespace {

typedef ZVScriptFunction ZF;

std::vector<int> code_of(const ZVScriptFunction *p_function) {
	return std::vector<int>(p_function->code.ptr(), p_function->code.ptr() + p_function->code.size());
}

Variant awaited_result;

// Runs the body on a thread with a native stack large enough for thousands of script calls.
void on_big_stack(const std::function<void()> &p_body) {
	pthread_attr_t attr;
	pthread_attr_init(&attr);
	pthread_attr_setstacksize(&attr, size_t(1) << 30);
	pthread_t thread;
	std::function<void()> body = p_body;
	const int err = pthread_create(&thread, &attr, [](void *p) -> void * {
		(*(std::function<void()> *)p)();
		return nullptr;
	}, &body);
	ASSERT_EQ(err, 0);
	pthread_join(thread, nullptr);
	pthread_attr_destroy(&attr);
}

void on_completed(const Variant &p_result) {
	awaited_result = p_result;
}

} // namespace

TEST_F(ZVScriptVMTest, TypedAdditionEmitsValidatedOperatorAndRuns) {
	ZVScriptByteCodeGenerator gen;
	gen.write_start(script.ptr(), "inc", true, Variant(), T(Variant::INT));
	const Addr x(Addr::FUNCTION_PARAMETER, gen.add_parameter("x", false, T(Variant::INT)), T(Variant::INT));
	EXPECT_EQ(x.address, 3u);
	const Addr tmp(Addr::TEMPORARY, gen.add_temporary(T(Variant::INT)), T(Variant::INT));
	EXPECT_EQ(tmp.address, 0u);
	const Addr one(Addr::CONSTANT, gen.add_or_get_constant(int64_t(1)), T(Variant::INT));
	gen.write_binary_operator(tmp, Variant::OP_ADD, x, one);
	gen.pop_temporary();
	gen.write_return(tmp);
	ZVScriptFunction *f = add(gen);

	EXPECT_EQ(code_of(f), (std::vector<int>{ 1, 3, 0x1000000, 4, 0, 64, 4, 157 }));
	EXPECT_EQ(f->constants.size(), 1);
	EXPECT_EQ(f->operator_funcs.size(), 1);
	EXPECT_EQ(f->stack_size, 5);
	EXPECT_EQ(f->instruction_args_size, 0);
	ASSERT_TRUE(f->temporary_slots.has(4));
	EXPECT_EQ(f->temporary_slots[4], Variant::INT);

	EXPECT_EQ(run(f, { int64_t(41) }), Variant(int64_t(42)));
	// A float converts strictly to the declared int parameter.
	EXPECT_EQ(run(f, { 2.0 }), Variant(int64_t(3)));
}

TEST_F(ZVScriptVMTest, ArgumentCountsDefaultsAndTypes) {
	// f(a, b = 10): returns a + b through the generic operator.
	ZVScriptByteCodeGenerator gen;
	gen.write_start(script.ptr(), "f", true, Variant(), ZVScriptDataType());
	const Addr a(Addr::FUNCTION_PARAMETER, gen.add_parameter("a", false, T(Variant::INT)), T(Variant::INT));
	const Addr b(Addr::FUNCTION_PARAMETER, gen.add_parameter("b", true, ZVScriptDataType()));
	gen.start_parameters();
	gen.write_assign_default_parameter(b, Addr(Addr::CONSTANT, gen.add_or_get_constant(int64_t(10))), false);
	gen.end_parameters();
	const Addr sum(Addr::TEMPORARY, gen.add_temporary());
	gen.write_binary_operator(sum, Variant::OP_ADD, a, b);
	gen.write_return(sum);
	gen.pop_temporary();
	ZVScriptFunction *f = add(gen);
	EXPECT_EQ(f->default_arg_count, 1);

	Callable::CallError ce;
	EXPECT_EQ(run(f, { int64_t(1), int64_t(2) }, &ce), Variant(int64_t(3)));
	EXPECT_EQ(run(f, { int64_t(1) }, &ce), Variant(int64_t(11)));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	struct Case {
		std::vector<Variant> args;
		Callable::CallError::Error error;
		int argument;
		int expected;
	};
	const Case cases[] = {
		{ {}, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 1 },
		{ { int64_t(1), int64_t(2), int64_t(3) }, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS, 0, 2 },
		{ { Array() }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::INT },
	};
	for (const Case &c : cases) {
		std::vector<const Variant *> ptrs;
		for (const Variant &v : c.args) {
			ptrs.push_back(&v);
		}
		Callable::CallError err;
		Variant ret = f->call(nullptr, ptrs.empty() ? nullptr : ptrs.data(), int(ptrs.size()), err);
		EXPECT_EQ(err.error, c.error);
		EXPECT_EQ(err.expected, c.expected);
		EXPECT_EQ(ret, Variant());
		if (c.error == Callable::CallError::CALL_ERROR_INVALID_ARGUMENT) {
			EXPECT_EQ(err.argument, c.argument);
			EXPECT_EQ(ZF::_get_call_error("function 'f'", ptrs.data(), int(ptrs.size()), ret, err), "Invalid type in function 'f'. Cannot convert argument 1 from Array to int.");
		}
	}
}

TEST_F(ZVScriptVMTest, CallErrorTexts) {
	const Variant arg = int64_t(5);
	const Variant *args[] = { &arg };
	struct Case {
		Callable::CallError::Error error;
		Variant ret;
		const char *text;
	};
	const Case cases[] = {
		{ Callable::CallError::CALL_OK, Variant(), "" },
		{ Callable::CallError::CALL_ERROR_INVALID_METHOD, Variant(), "Invalid call. Nonexistent function 'g'." },
		{ Callable::CallError::CALL_ERROR_INVALID_METHOD, Variant("why"), "Invalid call function 'g': why" },
		{ Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, Variant(), "Invalid call to function 'g'. Expected 3 argument(s)." },
		{ Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL, Variant(), "Attempt to call function 'g' on a null instance." },
		{ Callable::CallError::CALL_ERROR_METHOD_NOT_CONST, Variant(), "Attempt to call function 'g' on a const instance." },
		// 7 is the first code past the known ones that the enumeration can still hold.
		{ Callable::CallError::Error(7), Variant(), "Bug: Invalid call error code 7." },
	};
	for (const Case &c : cases) {
		Callable::CallError err;
		err.error = c.error;
		err.expected = 3;
		EXPECT_EQ(ZF::_get_call_error("function 'g'", args, 1, c.ret, err), String(c.text));
	}
}

TEST_F(ZVScriptVMTest, GenericOperatorCachesAndStopsOnInvalidOperands) {
	ZVScriptByteCodeGenerator gen;
	gen.write_start(script.ptr(), "add", true, Variant(), ZVScriptDataType());
	const Addr a(Addr::FUNCTION_PARAMETER, gen.add_parameter("a", false, ZVScriptDataType()));
	const Addr b(Addr::FUNCTION_PARAMETER, gen.add_parameter("b", false, ZVScriptDataType()));
	const Addr r(Addr::TEMPORARY, gen.add_temporary());
	gen.write_binary_operator(r, Variant::OP_ADD, a, b);
	gen.write_return(r);
	gen.pop_temporary();
	ZVScriptFunction *f = add(gen);

	EXPECT_EQ(run(f, { int64_t(2), int64_t(3) }), Variant(int64_t(5)));
	EXPECT_EQ(f->code[5], (int(Variant::INT) << 8) + int(Variant::INT));
	// Other operand types fall back to the generic evaluation and leave the cache alone.
	EXPECT_EQ(run(f, { 1.5, 2.0 }), Variant(3.5));
	EXPECT_EQ(f->code[5], (int(Variant::INT) << 8) + int(Variant::INT));

	ZVScriptByteCodeGenerator gen2;
	gen2.write_start(script.ptr(), "bad", true, Variant(), ZVScriptDataType());
	const Addr p(Addr::FUNCTION_PARAMETER, gen2.add_parameter("p", false, ZVScriptDataType()));
	const Addr q(Addr::FUNCTION_PARAMETER, gen2.add_parameter("q", false, ZVScriptDataType()));
	const Addr t(Addr::TEMPORARY, gen2.add_temporary());
	gen2.write_binary_operator(t, Variant::OP_SUBTRACT, p, q);
	gen2.write_return(Addr(Addr::CONSTANT, gen2.add_or_get_constant("reached")));
	gen2.pop_temporary();
	ZVScriptFunction *bad = add(gen2);
	EXPECT_EQ(run(bad, { Array(), "text" }), Variant());
	EXPECT_EQ(ZVScriptLanguage::get_thread_debug_error(), "Invalid operands 'Array' and 'String' in operator '-'.");
}

// Sums the elements of whatever it iterates, with a typed or untyped container.
static ZVScriptFunction *make_sum_loop(ZVScriptVMTest *p_test, ZVScript *p_script, const ZVScriptDataType &p_list_type, Variant::Operator p_op, ZVScriptFunction **r_out) {
	(void)p_test;
	ZVScriptByteCodeGenerator gen;
	gen.write_start(p_script, "sum", true, Variant(), ZVScriptDataType());
	const Addr list(Addr::FUNCTION_PARAMETER, gen.add_parameter("list", false, p_list_type), p_list_type);
	const Addr acc(Addr::LOCAL_VARIABLE, gen.add_local("acc", ZVScriptDataType()));
	gen.write_assign(acc, Addr(Addr::CONSTANT, gen.add_or_get_constant(Variant())));
	gen.start_block();
	gen.start_for(ZVScriptDataType(), p_list_type, false);
	gen.write_for_list_assignment(list);
	const Addr item(Addr::LOCAL_VARIABLE, gen.add_local("item", ZVScriptDataType()));
	gen.write_for(item, false, false);
	gen.write_binary_operator(acc, p_op, acc, item);
	gen.write_endfor(false);
	gen.end_block();
	gen.write_return(acc);
	*r_out = gen.write_end();
	return *r_out;
}

TEST_F(ZVScriptVMTest, ForLoopsOverEveryIterable) {
	struct Case {
		const char *name;
		Variant container;
		Variant::Type typed_as;
		Variant start;
		Variant expected;
	};
	PackedStringArray psa;
	psa.push_back("x");
	psa.push_back("y");
	PackedInt32Array pia;
	pia.push_back(4);
	pia.push_back(5);
	Dictionary dict;
	dict["k1"] = 1;
	dict["k2"] = 2;
	const Case cases[] = {
		{ "int", int64_t(4), Variant::INT, int64_t(0), int64_t(6) },
		{ "negative int", int64_t(-3), Variant::INT, int64_t(0), int64_t(0) },
		{ "float", 2.5, Variant::FLOAT, 0.0, 3.0 },
		{ "vector2i", Vector2i(2, 5), Variant::VECTOR2I, int64_t(0), int64_t(9) },
		{ "vector3", Vector3(0, 1, 0.25), Variant::VECTOR3, 0.0, 1.5 },
		{ "vector3i backwards", Vector3i(5, 0, -2), Variant::VECTOR3I, int64_t(0), int64_t(9) },
		{ "string", "ab", Variant::STRING, "", "ab" },
		{ "empty string", "", Variant::STRING, "", "" },
		{ "array", Array{ 1, 2, 3 }, Variant::ARRAY, int64_t(0), int64_t(6) },
		{ "dictionary keys in order", dict, Variant::DICTIONARY, "", "k1k2" },
		{ "packed strings", psa, Variant::PACKED_STRING_ARRAY, "", "xy" },
		{ "packed ints", pia, Variant::PACKED_INT32_ARRAY, int64_t(0), int64_t(9) },
	};
	for (const Case &c : cases) {
		for (bool typed : { true, false }) {
			ZVScriptFunction *f = nullptr;
			make_sum_loop(this, script.ptr(), typed ? T(c.typed_as) : ZVScriptDataType(), Variant::OP_ADD, &f);
			// The accumulator starts at the case's neutral value through the constant pool.
			f->constants.edit[0] = c.start;
			f->finalize_tables();
			EXPECT_EQ(run(f, { c.container }), c.expected) << c.name << (typed ? " typed" : " untyped");
			memdelete(f);
		}
	}
}

TEST_F(ZVScriptVMTest, RangeLoopWithBreakAndContinue) {
	// for i in range(from, to, step): if i == 3: continue; if i == 7: break; acc += i
	ZVScriptByteCodeGenerator gen;
	gen.write_start(script.ptr(), "r", true, Variant(), T(Variant::INT));
	const Addr from(Addr::FUNCTION_PARAMETER, gen.add_parameter("from", false, T(Variant::INT)), T(Variant::INT));
	const Addr to(Addr::FUNCTION_PARAMETER, gen.add_parameter("to", false, T(Variant::INT)), T(Variant::INT));
	const Addr step(Addr::FUNCTION_PARAMETER, gen.add_parameter("step", false, T(Variant::INT)), T(Variant::INT));
	const Addr acc(Addr::LOCAL_VARIABLE, gen.add_local("acc", T(Variant::INT)), T(Variant::INT));
	gen.write_assign(acc, Addr(Addr::CONSTANT, gen.add_or_get_constant(int64_t(0)), T(Variant::INT)));
	gen.start_for(T(Variant::INT), T(Variant::INT), true);
	gen.write_for_range_assignment(from, to, step);
	const Addr i(Addr::LOCAL_VARIABLE, gen.add_local("i", T(Variant::INT)), T(Variant::INT));
	gen.write_for(i, false, true);
	const Addr cond(Addr::TEMPORARY, gen.add_temporary(T(Variant::BOOL)), T(Variant::BOOL));
	gen.write_binary_operator(cond, Variant::OP_EQUAL, i, Addr(Addr::CONSTANT, gen.add_or_get_constant(int64_t(3)), T(Variant::INT)));
	gen.write_if(cond);
	gen.write_continue();
	gen.write_endif();
	gen.write_binary_operator(cond, Variant::OP_EQUAL, i, Addr(Addr::CONSTANT, gen.add_or_get_constant(int64_t(7)), T(Variant::INT)));
	gen.write_if(cond);
	gen.write_break();
	gen.write_endif();
	gen.pop_temporary();
	gen.write_binary_operator(acc, Variant::OP_ADD, acc, i);
	gen.write_endfor(true);
	gen.write_return(acc);
	ZVScriptFunction *f = add(gen);

	struct Case {
		int64_t from, to, step, expected;
	};
	const Case cases[] = {
		{ 0, 5, 1, 0 + 1 + 2 + 4 },
		{ 0, 100, 1, 0 + 1 + 2 + 4 + 5 + 6 },
		{ 5, 0, -2, 5 + 1 },
		{ 5, 0, 2, 0 },
		{ 0, 5, 0, 0 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(run(f, { c.from, c.to, c.step }), Variant(c.expected)) << c.from << " " << c.to << " " << c.step;
	}
}

TEST_F(ZVScriptVMTest, CallsOfEveryKind) {
	// Builtin method validated, builtin by name, utility (validated and by name), language utility, construction.
	ZVScriptByteCodeGenerator gen;
	gen.write_start(script.ptr(), "calls", true, Variant(), ZVScriptDataType());
	const Addr s(Addr::FUNCTION_PARAMETER, gen.add_parameter("s", false, T(Variant::STRING)), T(Variant::STRING));
	const Addr arr(Addr::LOCAL_VARIABLE, gen.add_local("arr", ZVScriptDataType()));
	gen.write_construct_array(arr, Vector<Addr>());
	const Addr t(Addr::TEMPORARY, gen.add_temporary());
	gen.write_call_builtin_type(t, s, Variant::STRING, "to_upper", Vector<Addr>());
	gen.write_call(Addr(), arr, "push_back", { t });
	gen.write_call_utility(t, "absi", { Addr(Addr::CONSTANT, gen.add_or_get_constant(int64_t(-7)), T(Variant::INT)) });
	gen.write_call(Addr(), arr, "push_back", { t });
	gen.write_call_utility(t, "max", { Addr(Addr::CONSTANT, gen.add_or_get_constant(int64_t(2))), Addr(Addr::CONSTANT, gen.add_or_get_constant(9.5)) });
	gen.write_call(Addr(), arr, "push_back", { t });
	gen.write_call_zvscript_utility(t, "len", { s });
	gen.write_call(Addr(), arr, "push_back", { t });
	gen.write_construct(t, Variant::VECTOR2, { Addr(Addr::CONSTANT, gen.add_or_get_constant(1.0), T(Variant::FLOAT)), Addr(Addr::CONSTANT, gen.add_or_get_constant(2.0), T(Variant::FLOAT)) });
	gen.write_call(Addr(), arr, "push_back", { t });
	gen.write_construct_dictionary(t, { Addr(Addr::CONSTANT, gen.add_or_get_constant("k")), Addr(Addr::CONSTANT, gen.add_or_get_constant(int64_t(1))), Addr(Addr::CONSTANT, gen.add_or_get_constant("k")), Addr(Addr::CONSTANT, gen.add_or_get_constant(int64_t(2))) });
	gen.write_call(Addr(), arr, "push_back", { t });
	gen.write_call(Addr(), arr, "no_such_method", Vector<Addr>());
	gen.pop_temporary();
	gen.write_return(arr);
	ZVScriptFunction *f = add(gen);
	EXPECT_EQ(f->builtin_methods.size(), 1);
	EXPECT_EQ(f->utilities.size(), 1);
	EXPECT_EQ(f->constructors.size(), 1);

	Dictionary expected_dict;
	expected_dict["k"] = 2;
	const Array result = run(f, { "abc" });
	ASSERT_EQ(result.size(), 6);
	EXPECT_EQ(result[0], Variant("ABC"));
	EXPECT_EQ(result[1], Variant(int64_t(7)));
	EXPECT_EQ(result[2], Variant(9.5));
	EXPECT_EQ(result[3], Variant(int64_t(3)));
	EXPECT_EQ(result[4], Variant(Vector2(1, 2)));
	EXPECT_EQ(result[5], Variant(expected_dict));
	// A failed dynamic call does not stop the function; its text is kept for the debugger.
	EXPECT_EQ(ZVScriptLanguage::get_thread_debug_error(), "Invalid call. Nonexistent function 'no_such_method' in base 'Array'.");
}

TEST_F(ZVScriptVMTest, RecursionThroughTheClassAndStackLimits) {
	// fib(n): n < 2 ? n : fib(n - 1) + fib(n - 2), called by name on the script class.
	ZVScriptByteCodeGenerator gen;
	gen.write_start(script.ptr(), "fib", true, Variant(), T(Variant::INT));
	const Addr n(Addr::FUNCTION_PARAMETER, gen.add_parameter("n", false, T(Variant::INT)), T(Variant::INT));
	const Addr c(Addr::TEMPORARY, gen.add_temporary(T(Variant::BOOL)), T(Variant::BOOL));
	gen.write_binary_operator(c, Variant::OP_LESS, n, Addr(Addr::CONSTANT, gen.add_or_get_constant(int64_t(2)), T(Variant::INT)));
	gen.write_if(c);
	gen.write_return(n);
	gen.write_endif();
	gen.pop_temporary();
	const Addr a(Addr::TEMPORARY, gen.add_temporary(T(Variant::INT)), T(Variant::INT));
	gen.write_binary_operator(a, Variant::OP_SUBTRACT, n, Addr(Addr::CONSTANT, gen.add_or_get_constant(int64_t(1)), T(Variant::INT)));
	const Addr r1(Addr::TEMPORARY, gen.add_temporary());
	gen.write_call(r1, Addr(Addr::CLASS), "fib", { a });
	gen.write_binary_operator(a, Variant::OP_SUBTRACT, n, Addr(Addr::CONSTANT, gen.add_or_get_constant(int64_t(2)), T(Variant::INT)));
	const Addr r2(Addr::TEMPORARY, gen.add_temporary());
	gen.write_call(r2, Addr(Addr::CLASS), "fib", { a });
	gen.write_binary_operator(r1, Variant::OP_ADD, r1, r2);
	gen.write_return(r1);
	gen.pop_temporary();
	gen.pop_temporary();
	gen.pop_temporary();
	ZVScriptFunction *f = add(gen);
	EXPECT_EQ(run(f, { int64_t(15) }), Variant(int64_t(610)));

	// With call stacks tracked, the level past the limit runs untracked and leaves the text.
	language->set_track_call_stack(true);
	language->set_max_call_stack(512);
	EXPECT_EQ(run(f, { int64_t(10) }), Variant(int64_t(55)));
	EXPECT_EQ(ZVScriptLanguage::get_thread_debug_error(), String());
	EXPECT_EQ(ZVScriptLanguage::get_call_stack_size(), 0u);

	// down(n): n > 0 ? down(n - 1) : 7
	ZVScriptByteCodeGenerator g2;
	g2.write_start(script.ptr(), "down", true, Variant(), ZVScriptDataType());
	const Addr m(Addr::FUNCTION_PARAMETER, g2.add_parameter("m", false, T(Variant::INT)), T(Variant::INT));
	const Addr cc(Addr::TEMPORARY, g2.add_temporary(T(Variant::BOOL)), T(Variant::BOOL));
	g2.write_binary_operator(cc, Variant::OP_GREATER, m, Addr(Addr::CONSTANT, g2.add_or_get_constant(int64_t(0)), T(Variant::INT)));
	g2.write_if(cc);
	const Addr mm(Addr::TEMPORARY, g2.add_temporary(T(Variant::INT)), T(Variant::INT));
	g2.write_binary_operator(mm, Variant::OP_SUBTRACT, m, Addr(Addr::CONSTANT, g2.add_or_get_constant(int64_t(1)), T(Variant::INT)));
	const Addr rr(Addr::TEMPORARY, g2.add_temporary());
	g2.write_call(rr, Addr(Addr::CLASS), "down", { mm });
	g2.write_return(rr);
	g2.pop_temporary();
	g2.pop_temporary();
	g2.write_endif();
	g2.pop_temporary();
	g2.write_return(Addr(Addr::CONSTANT, g2.add_or_get_constant(int64_t(7))));
	ZVScriptFunction *down = add(g2);

	// Deep recursion needs more native stack than the test runner's thread has.
	String overflow_text;
	uint32_t levels_left = 1;
	Variant tracked_result;
	on_big_stack([&]() {
		tracked_result = run(down, { int64_t(600) });
		overflow_text = ZVScriptLanguage::get_thread_debug_error();
		levels_left = ZVScriptLanguage::get_call_stack_size();
	});
	EXPECT_EQ(tracked_result, Variant(int64_t(7)));
	EXPECT_EQ(overflow_text, "Stack overflow (stack size: 512). Check for infinite recursion in your script.");
	EXPECT_EQ(levels_left, 0u);
	language->set_track_call_stack(false);

	// Past 2048 nested calls a call returns its default at once: the innermost refused call
	// gives Nil, which every level above returns, instead of exhausting the native stack.
	Variant deep_result = int64_t(-1);
	on_big_stack([&]() { deep_result = run(down, { int64_t(5000) }); });
	EXPECT_EQ(deep_result, Variant());
	Variant limit_result;
	on_big_stack([&]() { limit_result = run(down, { int64_t(2040) }); });
	EXPECT_EQ(limit_result, Variant(int64_t(7)));
}

TEST_F(ZVScriptVMTest, LambdaWithCaptures) {
	// lambda(c1, c2, x): return c1 * x + c2
	ZVScriptByteCodeGenerator lg;
	lg.write_start(script.ptr(), "scale", false, Variant(), ZVScriptDataType());
	const Addr c1(Addr::FUNCTION_PARAMETER, lg.add_parameter("c1", false, ZVScriptDataType()));
	const Addr c2(Addr::FUNCTION_PARAMETER, lg.add_parameter("c2", false, ZVScriptDataType()));
	const Addr x(Addr::FUNCTION_PARAMETER, lg.add_parameter("x", false, T(Variant::INT)), T(Variant::INT));
	const Addr t(Addr::TEMPORARY, lg.add_temporary());
	lg.write_binary_operator(t, Variant::OP_MULTIPLY, c1, x);
	lg.write_binary_operator(t, Variant::OP_ADD, t, c2);
	lg.write_return(t);
	lg.pop_temporary();
	ZVScriptFunction *lambda = lg.write_end();
	lambda->script = script.ptr();

	ZVScriptByteCodeGenerator gen;
	gen.write_start(script.ptr(), "make", true, Variant(), ZVScriptDataType());
	const Addr k(Addr::FUNCTION_PARAMETER, gen.add_parameter("k", false, ZVScriptDataType()));
	const Addr out(Addr::TEMPORARY, gen.add_temporary());
	gen.write_lambda(out, lambda, { k, Addr(Addr::CONSTANT, gen.add_or_get_constant(int64_t(100))) }, false);
	gen.write_return(out);
	gen.pop_temporary();
	ZVScriptFunction *make = add(gen);

	const Callable a = run(make, { int64_t(3) });
	const Callable b = run(make, { int64_t(3) });
	ASSERT_TRUE(a.is_valid());
	EXPECT_EQ(a.call(int64_t(5)), Variant(int64_t(115)));
	EXPECT_EQ(String(a.operator String()), "scale(lambda)");
	bool valid = false;
	EXPECT_EQ(a.get_argument_count(&valid), 1);
	EXPECT_TRUE(valid);
	EXPECT_FALSE(a == b);

	Callable::CallError ce;
	Variant ret;
	const Variant bad = Array();
	const Variant *args[] = { &bad };
	a.callp(args, 1, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(ce.argument, 0);
	a.callp(nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 1);
}

TEST_F(ZVScriptVMTest, TypedReturnsConvertOrFallBack) {
	struct Case {
		ZVScriptDataType type;
		Variant value;
		Variant expected;
	};
	ZVScriptDataType int_array = T(Variant::ARRAY);
	int_array.set_container_element_type(0, T(Variant::INT));
	Array typed_ints;
	typed_ints.set_typed(Variant::INT, StringName(), Variant());
	typed_ints.push_back(1);
	const Case cases[] = {
		{ T(Variant::INT), 2.75, int64_t(2) },
		{ T(Variant::INT), Array(), int64_t(0) },
		{ T(Variant::STRING), "s", "s" },
		{ int_array, Array{ 1 }, Variant() },
		{ int_array, typed_ints, typed_ints },
	};
	for (const Case &c : cases) {
		ZVScriptByteCodeGenerator gen;
		gen.write_start(script.ptr(), "ret", true, Variant(), c.type);
		const Addr v(Addr::FUNCTION_PARAMETER, gen.add_parameter("v", false, ZVScriptDataType()));
		gen.write_return(v);
		ZVScriptFunction *f = gen.write_end();
		EXPECT_EQ(run(f, { c.value }), c.expected) << String(Variant(c.value)).utf8().get_data();
		memdelete(f);
	}
}

TEST_F(ZVScriptVMTest, ShortCircuitAndTernary) {
	// (a and b) ? "yes" : "no"
	ZVScriptByteCodeGenerator gen;
	gen.write_start(script.ptr(), "logic", true, Variant(), ZVScriptDataType());
	const Addr a(Addr::FUNCTION_PARAMETER, gen.add_parameter("a", false, ZVScriptDataType()));
	const Addr b(Addr::FUNCTION_PARAMETER, gen.add_parameter("b", false, ZVScriptDataType()));
	const Addr both(Addr::TEMPORARY, gen.add_temporary(T(Variant::BOOL)), T(Variant::BOOL));
	gen.write_and_left_operand(a);
	gen.write_and_right_operand(b);
	gen.write_end_and(both);
	const Addr out(Addr::TEMPORARY, gen.add_temporary());
	gen.write_start_ternary(out);
	gen.write_ternary_condition(both);
	gen.write_ternary_true_expr(Addr(Addr::CONSTANT, gen.add_or_get_constant("yes")));
	gen.write_ternary_false_expr(Addr(Addr::CONSTANT, gen.add_or_get_constant("no")));
	gen.write_end_ternary();
	gen.write_return(out);
	ZVScriptFunction *f = add(gen);
	EXPECT_EQ(run(f, { true, 1 }), Variant("yes"));
	EXPECT_EQ(run(f, { true, 0 }), Variant("no"));
	EXPECT_EQ(run(f, { Variant(), true }), Variant("no"));
}

TEST_F(ZVScriptVMTest, GeneratorPoolsAndProtocolErrors) {
	ZVScriptByteCodeGenerator gen;
	gen.write_start(script.ptr(), "pools", true, Variant(), ZVScriptDataType());
	EXPECT_EQ(gen.add_or_get_constant(int64_t(1)), 0u);
	EXPECT_EQ(gen.add_or_get_constant(1.0), 1u);
	EXPECT_EQ(gen.add_or_get_constant(int64_t(1)), 0u);
	EXPECT_EQ(gen.add_or_get_name("a"), 0u);
	EXPECT_EQ(gen.add_or_get_name("a"), 0u);

	const uint32_t ta = gen.add_temporary(T(Variant::INT));
	const uint32_t tb = gen.add_temporary(T(Variant::INT));
	gen.pop_temporary();
	gen.pop_temporary();
	EXPECT_EQ(gen.add_temporary(T(Variant::INT)), tb);
	EXPECT_EQ(gen.add_temporary(T(Variant::INT)), ta);
	EXPECT_NE(gen.add_temporary(), ta);
	gen.pop_temporary();
	gen.pop_temporary();
	gen.pop_temporary();

	ErrorCapture ec;
	gen.pop_temporary();
	ASSERT_EQ(ec.count(), 1u);
	EXPECT_EQ(ec.last().error, "Condition \"used_temporaries.is_empty()\" is true.");
	EXPECT_FALSE(gen.is_local_dirty(Addr(Addr::TEMPORARY, 0)));
	EXPECT_EQ(ec.last().error, "Condition \"p_address.mode != Address::LOCAL_VARIABLE\" is true. Returning: false");

	gen.start_block();
	const Addr inner(Addr::LOCAL_VARIABLE, gen.add_local("inner", ZVScriptDataType()));
	gen.end_block();
	EXPECT_TRUE(gen.is_local_dirty(inner));
	gen.clear_address(inner);
	EXPECT_FALSE(gen.is_local_dirty(inner));
	// The unfinished record dies with the generator.
}

TEST_F(ZVScriptVMTest, AwaitOnSignalResumes) {
	// wait(obj): var v = await obj.done; return v + 1
	ZVScriptByteCodeGenerator gen;
	gen.write_start(script.ptr(), "wait", true, Variant(), ZVScriptDataType());
	const Addr sig(Addr::FUNCTION_PARAMETER, gen.add_parameter("sig", false, ZVScriptDataType()));
	const Addr v(Addr::LOCAL_VARIABLE, gen.add_local("v", ZVScriptDataType()));
	gen.write_await(v, sig);
	gen.write_binary_operator(v, Variant::OP_ADD, v, Addr(Addr::CONSTANT, gen.add_or_get_constant(int64_t(1))));
	gen.write_return(v);
	ZVScriptFunction *f = add(gen);

	// Not a signal: continues at once with the value.
	EXPECT_EQ(run(f, { int64_t(4) }), Variant(int64_t(5)));

	Object *emitter = memnew(Object);
	emitter->add_user_signal(MethodInfo("done", PropertyInfo(Variant::INT, "value")));
	const Variant state_value = run(f, { Signal(emitter, "done") });
	Ref<ZVScriptFunctionState> state = state_value;
	ASSERT_TRUE(state.is_valid());
	EXPECT_TRUE(state->is_valid(true));

	Object *receiver = memnew(Object);
	receiver->add_user_signal(MethodInfo("sink"));
	awaited_result = Variant();
	state->connect("completed", callable_mp_static(&on_completed));
	emitter->emit_signal("done", int64_t(41));
	EXPECT_FALSE(state->is_valid());
	memdelete(receiver);
	memdelete(emitter);
	EXPECT_EQ(awaited_result, Variant(int64_t(42)));
}

TEST_F(ZVScriptVMTest, GenericOperatorWritingIntoItsOwnOperand) {
	// x = x < y, then a = a + b on packed arrays: the target is also the left operand.
	ZVScriptByteCodeGenerator gen;
	gen.write_start(script.ptr(), "alias", true, Variant(), ZVScriptDataType());
	const Addr x(Addr::FUNCTION_PARAMETER, gen.add_parameter("x", false, ZVScriptDataType()));
	const Addr y(Addr::FUNCTION_PARAMETER, gen.add_parameter("y", false, ZVScriptDataType()));
	const Addr a(Addr::FUNCTION_PARAMETER, gen.add_parameter("a", false, ZVScriptDataType()));
	gen.write_binary_operator(x, Variant::OP_LESS, x, y);
	gen.write_binary_operator(a, Variant::OP_ADD, a, a);
	gen.write_construct_array(y, { x, a });
	gen.write_return(y);
	ZVScriptFunction *f = add(gen);

	PackedInt32Array packed;
	packed.push_back(7);
	PackedInt32Array doubled = packed;
	doubled.push_back(7);
	// Twice: the first run fills the inline caches, the second runs through them.
	for (int run_index = 0; run_index < 2; run_index++) {
		EXPECT_EQ(run(f, { int64_t(6), int64_t(3), packed }), Variant(Array{ false, doubled })) << run_index;
		EXPECT_EQ(run(f, { int64_t(1), int64_t(3), packed }), Variant(Array{ true, doubled })) << run_index;
	}
}

TEST_F(ZVScriptVMTest, LoopVariableReassignedInTheBody) {
	// for i in 3: i = "text"  -> the next step writes a fresh int, not into the String.
	ZVScriptByteCodeGenerator gen;
	gen.write_start(script.ptr(), "rebind", true, Variant(), ZVScriptDataType());
	const Addr n(Addr::FUNCTION_PARAMETER, gen.add_parameter("n", false, T(Variant::INT)), T(Variant::INT));
	const Addr seen(Addr::LOCAL_VARIABLE, gen.add_local("seen", ZVScriptDataType()));
	gen.write_construct_array(seen, Vector<Addr>());
	gen.start_for(T(Variant::INT), T(Variant::INT), false);
	gen.write_for_list_assignment(n);
	const Addr i(Addr::LOCAL_VARIABLE, gen.add_local("i", ZVScriptDataType()));
	gen.write_for(i, false, false);
	gen.write_call(Addr(), seen, "push_back", { i });
	gen.write_assign(i, Addr(Addr::CONSTANT, gen.add_or_get_constant("text")));
	gen.write_endfor(false);
	gen.write_return(seen);
	ZVScriptFunction *f = add(gen);
	EXPECT_EQ(run(f, { int64_t(3) }), Variant(Array{ 0, 1, 2 }));
}

TEST_F(ZVScriptVMTest, TypeMismatchesStopOrFallBackWithTheirTexts) {
	ZVScriptDataType int_array = T(Variant::ARRAY);
	int_array.set_container_element_type(0, T(Variant::INT));
	{
		// var typed: Array[int] = value; return "reached"
		ZVScriptByteCodeGenerator gen;
		gen.write_start(script.ptr(), "assign_typed", true, Variant(), ZVScriptDataType());
		const Addr v(Addr::FUNCTION_PARAMETER, gen.add_parameter("v", false, ZVScriptDataType()));
		const Addr typed(Addr::LOCAL_VARIABLE, gen.add_local("typed", int_array), int_array);
		gen.write_assign(typed, v);
		gen.write_return(Addr(Addr::CONSTANT, gen.add_or_get_constant("reached")));
		ZVScriptFunction *f = add(gen);
		Array ints;
		ints.set_typed(Variant::INT, StringName(), Variant());
		EXPECT_EQ(run(f, { ints }), Variant("reached"));
		EXPECT_EQ(run(f, { Array{ 1 } }), Variant());
		EXPECT_EQ(ZVScriptLanguage::get_thread_debug_error(), "Trying to assign an array of type \"Array\" to a variable of type \"Array[int]\".");
	}
	{
		// A function typed to return an engine class that returns a String gives Nil.
		language->add_global("Object", Ref<ZVScriptNativeClass>(memnew(ZVScriptNativeClass("Object"))));
		ZVScriptByteCodeGenerator gen;
		gen.write_start(script.ptr(), "ret_native", true, Variant(), ZVScriptDataType::make_native("Object"));
		const Addr v(Addr::FUNCTION_PARAMETER, gen.add_parameter("v", false, ZVScriptDataType()));
		gen.write_return(v);
		ZVScriptFunction *f = add(gen);
		EXPECT_EQ(run(f, { "text" }), Variant());
		EXPECT_EQ(ZVScriptLanguage::get_thread_debug_error(), "Trying to return value of type \"String\" from a function whose return type is \"Object\".");
		Object *o = memnew(Object);
		EXPECT_EQ(run(f, { o }), Variant(o));
		memdelete(o);
	}
}
