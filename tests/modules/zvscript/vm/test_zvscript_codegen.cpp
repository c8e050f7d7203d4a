#include "zvscript_vm_fixture.h"

#include "test_error_capture.h"

#include <functional>
#include <memory>

namespace {

typedef ZVScriptFunction ZF;

std::vector<int> code_of(const ZVScriptFunction *p_function) {
	return std::vector<int>(p_function->code.ptr(), p_function->code.ptr() + p_function->code.size());
}

class ZVScriptCodegenTest : public ZVScriptVMTest {
protected:
	// Dies before the script, as a compiler's generator does.
	std::unique_ptr<ZVScriptByteCodeGenerator> gen_holder;
	ZVScriptByteCodeGenerator &gen = *(gen_holder = std::make_unique<ZVScriptByteCodeGenerator>());

	void SetUp() override {
		ZVScriptVMTest::SetUp();
		gen.write_start(script.ptr(), "shape", true, Variant(), ZVScriptDataType());
	}

	void TearDown() override {
		gen_holder.reset();
		ZVScriptVMTest::TearDown();
	}

	Addr local(const ZVScriptDataType &p_type = ZVScriptDataType()) {
		return Addr(Addr::LOCAL_VARIABLE, gen.add_local("l" + String::num_int64(local_count++), p_type), p_type);
	}

	std::vector<int> finish() {
		ZVScriptFunction *f = gen.write_end();
		std::vector<int> code = code_of(f);
		memdelete(f);
		return code;
	}

	int local_count = 0;
};

} // namespace

TEST_F(ZVScriptCodegenTest, EmptyFunctionAndAddressWords) {
	const Addr c(Addr::CONSTANT, 5);
	const Addr m(Addr::MEMBER, 5);
	gen.write_assign(m, c);
	gen.write_assign(Addr(Addr::SELF), Addr());
	const std::vector<int> code = finish();
	EXPECT_EQ(code, (std::vector<int>{ ZF::OPCODE_ASSIGN, 5 | 0x2000000, 5 | 0x1000000, ZF::OPCODE_ASSIGN, 0, 2, ZF::OPCODE_END }));

	ZVScriptByteCodeGenerator empty;
	empty.write_start(script.ptr(), "empty", true, Variant(), ZVScriptDataType());
	empty.add_parameter("a", false, ZVScriptDataType());
	ZVScriptFunction *f = empty.write_end();
	EXPECT_EQ(code_of(f), (std::vector<int>{ ZF::OPCODE_END }));
	EXPECT_EQ(f->stack_size, 4);
	EXPECT_EQ(f->default_arg_count, 0);
	EXPECT_EQ(f->default_arg_ptr, nullptr);
	memdelete(f);
}

TEST_F(ZVScriptCodegenTest, DefaultArgumentTableRunsOnlyOmittedDefaults) {
	const Addr a(Addr::FUNCTION_PARAMETER, gen.add_parameter("a", false, ZVScriptDataType()));
	const Addr b(Addr::FUNCTION_PARAMETER, gen.add_parameter("b", true, ZVScriptDataType()));
	const Addr c(Addr::FUNCTION_PARAMETER, gen.add_parameter("c", true, ZVScriptDataType()));
	gen.start_parameters();
	gen.write_assign_default_parameter(b, Addr(Addr::CONSTANT, gen.add_or_get_constant(int64_t(1))), false);
	gen.write_assign_default_parameter(c, Addr(Addr::CONSTANT, gen.add_or_get_constant(int64_t(2))), false);
	gen.end_parameters();
	gen.write_construct_array(Addr(Addr::LOCAL_VARIABLE, a.address), { a, b, c });
	gen.write_return(a);
	ZVScriptFunction *f = gen.write_end();
	EXPECT_EQ(std::vector<int>(f->default_arguments.ptr(), f->default_arguments.ptr() + 3), (std::vector<int>{ 7, 4, 1 }));
	EXPECT_EQ(f->default_arg_count, 2);
	EXPECT_EQ(run(f, { 9, 8, 7 }), Variant(Array{ 9, 8, 7 }));
	EXPECT_EQ(run(f, { 9, 8 }), Variant(Array{ 9, 8, 2 }));
	EXPECT_EQ(run(f, { 9 }), Variant(Array{ 9, 1, 2 }));
	memdelete(f);
}

TEST_F(ZVScriptCodegenTest, OperatorSelectionAndResultAdjust) {
	struct Case {
		Variant::Operator op;
		Variant::Type left, right;
		bool validated;
	};
	const Case cases[] = {
		{ Variant::OP_DIVIDE, Variant::INT, Variant::INT, false },
		{ Variant::OP_DIVIDE, Variant::INT, Variant::FLOAT, true },
		{ Variant::OP_MODULE, Variant::INT, Variant::FLOAT, false },
		{ Variant::OP_DIVIDE, Variant::VECTOR3I, Variant::INT, false },
		{ Variant::OP_DIVIDE, Variant::VECTOR3I, Variant::FLOAT, true },
		{ Variant::OP_ADD, Variant::NIL, Variant::INT, false },
	};
	for (const Case &c : cases) {
		ZVScriptByteCodeGenerator g;
		g.write_start(script.ptr(), "op", true, Variant(), ZVScriptDataType());
		const ZVScriptDataType lt = c.left == Variant::NIL ? ZVScriptDataType() : T(c.left);
		const Addr l(Addr::LOCAL_VARIABLE, g.add_local("l", lt), lt);
		const Addr r(Addr::LOCAL_VARIABLE, g.add_local("r", T(c.right)), T(c.right));
		g.write_binary_operator(Addr(Addr::LOCAL_VARIABLE, g.add_local("t", ZVScriptDataType())), c.op, l, r);
		ZVScriptFunction *f = g.write_end();
		EXPECT_EQ(f->code[0], c.validated ? ZF::OPCODE_OPERATOR_VALIDATED : ZF::OPCODE_OPERATOR) << Variant::get_operator_name(c.op).utf8().get_data() << " " << c.left << " " << c.right;
		memdelete(f);
	}

	// An int result into a float-pool temporary is adjusted first; none into an int one.
	const Addr x(Addr::LOCAL_VARIABLE, gen.add_local("x", T(Variant::INT)), T(Variant::INT));
	const Addr ft(Addr::TEMPORARY, gen.add_temporary(T(Variant::FLOAT)), T(Variant::FLOAT));
	gen.write_binary_operator(ft, Variant::OP_ADD, x, x);
	gen.pop_temporary();
	const Addr it(Addr::TEMPORARY, gen.add_temporary(T(Variant::INT)), T(Variant::INT));
	gen.write_binary_operator(it, Variant::OP_ADD, x, x);
	gen.pop_temporary();
	const std::vector<int> code = finish();
	EXPECT_EQ(code[0], ZF::OPCODE_TYPE_ADJUST_INT);
	EXPECT_EQ(code[2], ZF::OPCODE_OPERATOR_VALIDATED);
	EXPECT_EQ(code[7], ZF::OPCODE_OPERATOR_VALIDATED);
}

TEST_F(ZVScriptCodegenTest, CallsConstructionAndFallbacks) {
	// Each case emits into a fresh function with locals s: String, f: float, u: untyped, i: int.
	auto emit = [&](const std::function<void(ZVScriptByteCodeGenerator &, const Addr &, const Addr &, const Addr &, const Addr &)> &p_body) {
		ZVScriptByteCodeGenerator g;
		g.write_start(script.ptr(), "c", true, Variant(), ZVScriptDataType());
		const Addr s(Addr::LOCAL_VARIABLE, g.add_local("s", T(Variant::STRING)), T(Variant::STRING));
		const Addr f(Addr::LOCAL_VARIABLE, g.add_local("f", T(Variant::FLOAT)), T(Variant::FLOAT));
		const Addr u(Addr::LOCAL_VARIABLE, g.add_local("u", ZVScriptDataType()));
		const Addr i(Addr::LOCAL_VARIABLE, g.add_local("i", T(Variant::INT)), T(Variant::INT));
		p_body(g, s, f, u, i);
		ZVScriptFunction *fn = g.write_end();
		std::vector<int> code = code_of(fn);
		memdelete(fn);
		return code;
	};

	// A call whose result is not wanted still gets a temporary target (slot 3 + 4 locals).
	EXPECT_EQ(emit([](ZVScriptByteCodeGenerator &g, const Addr &, const Addr &, const Addr &u, const Addr &) { g.write_call(Addr(), u, "m", Vector<Addr>()); }),
			(std::vector<int>{ ZF::OPCODE_CALL, 2, 5, 7, 0, 0, ZF::OPCODE_END }));
	// "substr" declares two arguments, one with a default: a one-argument call stays dynamic.
	EXPECT_EQ(emit([](ZVScriptByteCodeGenerator &g, const Addr &s, const Addr &, const Addr &, const Addr &i) { g.write_call_builtin_type(Addr(), s, Variant::STRING, "substr", { i }); })[0], ZF::OPCODE_CALL);
	EXPECT_EQ(emit([](ZVScriptByteCodeGenerator &g, const Addr &s, const Addr &, const Addr &, const Addr &i) { g.write_call_builtin_type(Addr(), s, Variant::STRING, "substr", { i, i }); })[0], ZF::OPCODE_CALL_BUILTIN_TYPE_VALIDATED);

	const std::vector<int> generic = emit([](ZVScriptByteCodeGenerator &g, const Addr &, const Addr &f, const Addr &u, const Addr &) { g.write_construct(u, Variant::VECTOR2, { f, u }); });
	EXPECT_EQ(generic, (std::vector<int>{ ZF::OPCODE_CONSTRUCT, 3, 4, 5, 5, 2, Variant::VECTOR2, ZF::OPCODE_END }));
	EXPECT_EQ(emit([](ZVScriptByteCodeGenerator &g, const Addr &, const Addr &f, const Addr &u, const Addr &) { g.write_construct(u, Variant::VECTOR2, { f, f }); })[0], ZF::OPCODE_CONSTRUCT_VALIDATED);

	const std::vector<int> dict = emit([](ZVScriptByteCodeGenerator &g, const Addr &s, const Addr &f, const Addr &u, const Addr &) { g.write_construct_dictionary(u, { s, f, f, s }); });
	EXPECT_EQ(dict, (std::vector<int>{ ZF::OPCODE_CONSTRUCT_DICTIONARY, 5, 3, 4, 4, 3, 5, 2, ZF::OPCODE_END }));

	// Casts and adjusts to no type emit nothing; an unresolved type test assigns false.
	ErrorCapture ec;
	const std::vector<int> nothing = emit([](ZVScriptByteCodeGenerator &g, const Addr &s, const Addr &, const Addr &u, const Addr &) {
		g.write_cast(u, s, ZVScriptDataType());
		g.write_type_adjust(u, Variant::NIL);
		g.write_type_test(u, s, ZVScriptDataType());
	});
	EXPECT_EQ(nothing, (std::vector<int>{ ZF::OPCODE_ASSIGN_FALSE, 5, ZF::OPCODE_END }));
	EXPECT_TRUE(ec.has("Compiler bug: unresolved type in type test."));
}

TEST_F(ZVScriptCodegenTest, ControlFlowLayout) {
	const Addr a = local();
	const Addr b = local();
	const Addr t = local();
	gen.write_and_left_operand(a);
	gen.write_and_right_operand(b);
	gen.write_end_and(t);
	const std::vector<int> expected_and = {
		ZF::OPCODE_JUMP_IF_NOT, int(a.address), 13,
		ZF::OPCODE_JUMP_IF_NOT, int(b.address), 13,
		ZF::OPCODE_ASSIGN_TRUE, int(t.address),
		ZF::OPCODE_JUMP, 15,
		ZF::OPCODE_ASSIGN_FALSE, int(t.address)
	};
	(void)expected_and;
	const std::vector<int> code = finish();
	EXPECT_EQ(std::vector<int>(code.begin(), code.begin() + 12), (std::vector<int>{ ZF::OPCODE_JUMP_IF_NOT, int(a.address), 10, ZF::OPCODE_JUMP_IF_NOT, int(b.address), 10, ZF::OPCODE_ASSIGN_TRUE, int(t.address), ZF::OPCODE_JUMP, 12, ZF::OPCODE_ASSIGN_FALSE, int(t.address) }));
}

TEST_F(ZVScriptCodegenTest, LoopInstructionPairsByContainerType) {
	struct Case {
		ZVScriptDataType type;
		bool range;
		int begin, iterate;
	};
	const Case cases[] = {
		{ T(Variant::PACKED_STRING_ARRAY), false, 85, 107 },
		{ T(Variant::RECT2), false, 70, 92 },
		{ ZVScriptDataType(), false, 70, 92 },
		{ ZVScriptDataType::make_script(script.ptr()), false, 90, 112 },
		{ T(Variant::ARRAY), false, 79, 101 },
		{ T(Variant::INT), true, 91, 113 },
	};
	for (const Case &c : cases) {
		ZVScriptByteCodeGenerator g;
		g.write_start(script.ptr(), "loop", true, Variant(), ZVScriptDataType());
		const Addr list(Addr::LOCAL_VARIABLE, g.add_local("list", c.type), c.type);
		g.start_for(ZVScriptDataType(), c.type, c.range);
		if (c.range) {
			g.write_for_range_assignment(list, list, list);
		} else {
			g.write_for_list_assignment(list);
		}
		const Addr v(Addr::LOCAL_VARIABLE, g.add_local("v", ZVScriptDataType()));
		const int begin_at = c.range ? 9 : 3;
		g.write_for(v, false, c.range);
		g.write_break();
		g.write_endfor(c.range);
		ZVScriptFunction *f = g.write_end();
		const std::vector<int> code = code_of(f);
		const int words = c.range ? 7 : 5;
		EXPECT_EQ(code[begin_at], c.begin);
		EXPECT_EQ(code[begin_at + words], ZF::OPCODE_JUMP);
		// The jump lands right after the iterate instruction, where the body begins.
		EXPECT_EQ(code[begin_at + words + 1], begin_at + words + 2 + (c.range ? 6 : 5));
		EXPECT_EQ(code[begin_at + words + 2], c.iterate);
		const int after_loop = int(code.size()) - 1;
		// Both exits and the break land after the loop.
		EXPECT_EQ(code[begin_at + words - 1], after_loop);
		EXPECT_EQ(code[begin_at + words + 2 + (c.range ? 5 : 4)], after_loop);
		memdelete(f);
	}
}

TEST_F(ZVScriptCodegenTest, TypedReturnsAndAssignmentsPickTheirForms) {
	struct Case {
		ZVScriptDataType ret;
		ZVScriptDataType value;
		int opcode;
	};
	const Case cases[] = {
		{ T(Variant::INT), T(Variant::FLOAT), ZF::OPCODE_RETURN_TYPED_BUILTIN },
		{ T(Variant::INT), T(Variant::INT), ZF::OPCODE_RETURN },
		{ T(Variant::INT), ZVScriptDataType(), ZF::OPCODE_RETURN_TYPED_BUILTIN },
		{ ZVScriptDataType::make_native("Object"), ZVScriptDataType(), ZF::OPCODE_RETURN_TYPED_NATIVE },
		{ ZVScriptDataType::make_script(script.ptr()), ZVScriptDataType(), ZF::OPCODE_RETURN_TYPED_SCRIPT },
		{ ZVScriptDataType(), T(Variant::INT), ZF::OPCODE_RETURN },
	};
	for (const Case &c : cases) {
		ZVScriptByteCodeGenerator g;
		g.write_start(script.ptr(), "r", true, Variant(), c.ret);
		g.write_return(Addr(Addr::LOCAL_VARIABLE, g.add_local("v", c.value), c.value));
		ZVScriptFunction *f = g.write_end();
		EXPECT_EQ(f->code[0], c.opcode);
		if (c.opcode == ZF::OPCODE_RETURN_TYPED_BUILTIN) {
			EXPECT_EQ(f->code[2], Variant::INT);
		}
		memdelete(f);
	}

	// A typed dictionary assignment writes both script constants before its four immediates.
	ZVScriptDataType dict = T(Variant::DICTIONARY);
	dict.set_container_element_type(0, T(Variant::STRING));
	dict.set_container_element_type(1, T(Variant::INT));
	const Addr target = local(dict);
	const Addr source = local();
	gen.write_assign(target, source);
	const std::vector<int> code = finish();
	ASSERT_EQ(code.size(), 10u);
	EXPECT_EQ(code[0], ZF::OPCODE_ASSIGN_TYPED_DICTIONARY);
	EXPECT_EQ(code[3] >> 24, 1);
	EXPECT_EQ(code[4] >> 24, 1);
	EXPECT_EQ(code[5], Variant::STRING);
	EXPECT_EQ(code[7], Variant::INT);
}

TEST_F(ZVScriptCodegenTest, LocalsDebugRecords) {
	language->set_track_locals(true);
	ZVScriptByteCodeGenerator g;
	g.write_start(script.ptr(), "locals", true, Variant(), ZVScriptDataType());
	language->set_track_call_stack(true);
	g.write_newline(1);
	const uint32_t outer = g.add_local("x", ZVScriptDataType());
	g.add_local("y", ZVScriptDataType());
	g.write_newline(2);
	g.start_block();
	const uint32_t inner = g.add_local("x", ZVScriptDataType());
	g.write_newline(3);
	g.end_block();
	g.write_newline(4);
	ZVScriptFunction *f = g.write_end();
	language->set_track_locals(false);
	language->set_track_call_stack(false);

	auto state_at = [&](int p_line) {
		List<Pair<StringName, int>> vars;
		f->debug_get_stack_member_state(p_line, &vars);
		String out;
		for (const Pair<StringName, int> &v : vars) {
			out += String(v.first) + "=" + String::num_int64(v.second) + ",";
		}
		return out;
	};
	EXPECT_EQ(state_at(3), "x=" + String::num_int64(inner) + ",y=4,");
	EXPECT_EQ(state_at(5), "x=" + String::num_int64(outer) + ",y=4,");
	memdelete(f);
}

TEST_F(ZVScriptCodegenTest, RuntimeTypeDescriptors) {
	ZVScriptDataType int_array = T(Variant::ARRAY);
	int_array.set_container_element_type(0, T(Variant::INT));
	Array typed;
	typed.set_typed(Variant::INT, StringName(), Variant());
	EXPECT_TRUE(int_array.is_type(typed));
	EXPECT_FALSE(int_array.is_type(Array{ 1, 2 }));
	EXPECT_FALSE(int_array.is_type(Array{ 1, 2 }, true));
	EXPECT_TRUE(T(Variant::INT).is_type(2.5, true));
	EXPECT_FALSE(T(Variant::INT).is_type(2.5));

	const ZVScriptDataType native = ZVScriptDataType::make_native("RefCounted");
	Object *gone = memnew(Object);
	const Variant stale = gone;
	memdelete(gone);
	EXPECT_TRUE(native.is_type(Variant()));
	EXPECT_TRUE(native.is_type(Variant((Object *)nullptr)));
	EXPECT_FALSE(native.is_type(stale));
	EXPECT_FALSE(native.is_type("text"));

	ZVScriptDataType node_array = T(Variant::ARRAY);
	node_array.set_container_element_type(0, ZVScriptDataType::make_native("Object"));
	const Array def = zvscript_default_variant_for_data_type(node_array);
	EXPECT_EQ(def.get_typed_builtin(), uint32_t(Variant::OBJECT));
	EXPECT_EQ(def.get_typed_class_name(), StringName("Object"));
	EXPECT_EQ(zvscript_default_variant_for_data_type(native), Variant());
	EXPECT_TRUE(int_array.can_contain_object() == false);
	EXPECT_TRUE(node_array.can_contain_object());
	EXPECT_FALSE(T(Variant::PACKED_INT32_ARRAY).can_contain_object());

	ErrorCapture ec;
	ZVScriptFunction f;
	EXPECT_EQ(f.get_constant(-1), Variant("<errconst>"));
	EXPECT_EQ(f.get_global_name(3), StringName("<errgname>"));
	ZVScriptDataType t;
	t.set_container_element_type(-1, T(Variant::INT));
	EXPECT_EQ(ec.last().error, "Condition \"p_index < 0\" is true.");
	EXPECT_FALSE(t.has_container_element_types());
}
