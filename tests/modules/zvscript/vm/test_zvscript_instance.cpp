#include "zvscript_vm_fixture.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/method_bind.h"
#include "modules/zvscript/zvscript_lambda_callable.h"
#include "modules/zvscript/zvscript_utility_callable.h"
#include "test_error_capture.h"

namespace {

// A small engine class the scripts extend and call into.
class ZVVMTarget : public RefCounted {
	ZVCLASS(ZVVMTarget, RefCounted);

	int64_t total = 0;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("add", "a", "b"), &ZVVMTarget::add);
		ClassDB::bind_method(D_METHOD("accumulate", "v"), &ZVVMTarget::accumulate);
		ClassDB::bind_method(D_METHOD("get_total"), &ZVVMTarget::get_total);
		MethodBind *twice_bind = create_static_method_bind(&ZVVMTarget::twice);
		twice_bind->set_instance_class(get_class_static());
		ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, twice_bind, false, "twice", nullptr, 0);
		ClassDB::bind_integer_constant(get_class_static(), StringName(), "MAGIC", 77);
	}

public:
	int64_t add(int64_t a, int64_t b) { return a + b; }
	void accumulate(int64_t v) { total += v; }
	int64_t get_total() const { return total; }
	static int64_t twice(int64_t v) { return v * 2; }
};

class ZVScriptInstanceTest : public ZVScriptVMTest {
protected:
	static void SetUpTestSuite() {
		ZVScriptVMTest::SetUpTestSuite();
		static bool registered = false;
		if (!registered) {
			registered = true;
			ClassDB::register_class<ZVVMTarget>();
		}
	}

	// A script extending the engine class with one typed member "count" and one untyped "tag".
	void SetUp() override {
		ZVScriptVMTest::SetUp();
		script->native = Ref<ZVScriptNativeClass>(memnew(ZVScriptNativeClass("ZVVMTarget")));
		ZVScript::MemberInfo count;
		count.index = 0;
		count.data_type = T(Variant::INT);
		count.property_info = PropertyInfo(Variant::INT, "count");
		script->member_indices["count"] = count;
		ZVScript::MemberInfo tag;
		tag.index = 1;
		tag.property_info = PropertyInfo(Variant::NIL, "tag");
		script->member_indices["tag"] = tag;
		script->members.insert("count");
		script->members.insert("tag");
		// The compiler-made initialiser of the declared defaults: count = 0.
		ZVScriptByteCodeGenerator gen;
		gen.write_start(script.ptr(), "@implicit_new", false, Variant(), ZVScriptDataType());
		gen.write_assign(Addr(Addr::MEMBER, 0, T(Variant::INT)), Addr(Addr::CONSTANT, gen.add_or_get_constant(int64_t(0)), T(Variant::INT)));
		script->implicit_initializer = gen.write_end();
		script->valid = true;
	}

	Ref<ZVVMTarget> make_object() {
		Ref<ZVVMTarget> obj;
		obj.instantiate();
		obj->set_script(script);
		return obj;
	}
};

Variant awaited;

void remember(const Variant &p_value) {
	awaited = p_value;
}

} // namespace

TEST_F(ZVScriptInstanceTest, MembersMethodsAndEngineCalls) {
	// bump(n): count += n; accumulate(count) through the method bind; return add(count, 1) validated.
	ZVScriptByteCodeGenerator gen;
	gen.write_start(script.ptr(), "bump", false, Variant(), ZVScriptDataType());
	const Addr n(Addr::FUNCTION_PARAMETER, gen.add_parameter("n", false, T(Variant::INT)), T(Variant::INT));
	const Addr count(Addr::MEMBER, 0, T(Variant::INT));
	gen.write_binary_operator(count, Variant::OP_ADD, count, n);
	gen.write_call_method_bind(Addr(), Addr(Addr::SELF), ClassDB::get_method("ZVVMTarget", "accumulate"), { count });
	const Addr r(Addr::TEMPORARY, gen.add_temporary());
	gen.write_call_method_bind_validated(r, Addr(Addr::SELF), ClassDB::get_method("ZVVMTarget", "add"), { count, Addr(Addr::CONSTANT, gen.add_or_get_constant(int64_t(1)), T(Variant::INT)) });
	gen.write_return(r);
	gen.pop_temporary();
	add(gen);

	Ref<ZVVMTarget> obj = make_object();
	ASSERT_NE(obj->get_script_instance(), nullptr);
	EXPECT_TRUE(script->instance_has(obj.ptr()));
	EXPECT_EQ(obj->get("count"), Variant(int64_t(0)));
	EXPECT_EQ(obj->call("bump", 5), Variant(int64_t(6)));
	EXPECT_EQ(obj->call("bump", 2), Variant(int64_t(8)));
	EXPECT_EQ(obj->get("count"), Variant(int64_t(7)));
	EXPECT_EQ(obj->get_total(), 5 + 7);

	// Typed members convert on set and refuse values without conversion.
	EXPECT_TRUE(obj->get_script_instance()->set("count", 2.9));
	EXPECT_EQ(obj->get("count"), Variant(int64_t(2)));
	EXPECT_FALSE(obj->get_script_instance()->set("count", Array()));
	EXPECT_TRUE(obj->get_script_instance()->set("tag", "x"));
	EXPECT_EQ(obj->get("tag"), Variant("x"));
}

TEST_F(ZVScriptInstanceTest, NativeClassWrapper) {
	Ref<ZVScriptNativeClass> wrapper = memnew(ZVScriptNativeClass("ZVVMTarget"));
	Variant made = wrapper->call("new");
	Ref<ZVVMTarget> obj = made;
	ASSERT_TRUE(obj.is_valid());
	EXPECT_EQ(obj->get_reference_count(), 2);

	EXPECT_EQ(wrapper->get("MAGIC"), Variant(int64_t(77)));
	bool valid = false;
	wrapper->get("no_such_thing", &valid);
	EXPECT_FALSE(valid);

	Callable::CallError ce;
	const Variant arg = int64_t(21);
	const Variant *args[] = { &arg };
	EXPECT_EQ(wrapper->callp("twice", args, 1, ce), Variant(int64_t(42)));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	wrapper->callp("add", args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);

	Ref<ZVScriptNativeClass> abstract_wrapper = memnew(ZVScriptNativeClass("Script"));
	ErrorCapture ec;
	EXPECT_EQ(abstract_wrapper->call("new"), Variant());
	EXPECT_TRUE(ec.has("Class type: 'Script' is not instantiable."));
}

TEST_F(ZVScriptInstanceTest, FreeingTheRunningObjectStopsSafely) {
	// die(): self.free(); tag = "after" -> the member write must not touch freed memory.
	ZVScriptByteCodeGenerator gen;
	gen.write_start(script.ptr(), "die", false, Variant(), ZVScriptDataType());
	gen.write_call(Addr(), Addr(Addr::SELF), "free", Vector<Addr>());
	gen.write_assign(Addr(Addr::MEMBER, 1), Addr(Addr::CONSTANT, gen.add_or_get_constant("after")));
	gen.write_return(Addr(Addr::CONSTANT, gen.add_or_get_constant("finished")));
	add(gen);

	Object *plain = memnew(Object);
	script->native = Ref<ZVScriptNativeClass>(memnew(ZVScriptNativeClass("Object")));
	plain->set_script(script);
	ASSERT_NE(plain->get_script_instance(), nullptr);
	const ObjectID id = plain->get_instance_id();
	const Variant ret = plain->call("die");
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	EXPECT_EQ(ret, Variant());
	EXPECT_EQ(ZVScriptLanguage::get_thread_debug_error(), "Trying to use an instance member without an instance.");
}

TEST_F(ZVScriptInstanceTest, FreedObjectsInCallsAndTypeTests) {
	// probe(o): var t = o is ZVVMTarget; o.get_total(); return t
	ZVScriptByteCodeGenerator gen;
	gen.write_start(script.ptr(), "probe", true, Variant(), ZVScriptDataType());
	const Addr o(Addr::FUNCTION_PARAMETER, gen.add_parameter("o", false, ZVScriptDataType()));
	const Addr t(Addr::LOCAL_VARIABLE, gen.add_local("t", ZVScriptDataType()));
	gen.write_call(Addr(), o, "get_total", Vector<Addr>());
	gen.write_type_test(t, o, ZVScriptDataType::make_native("ZVVMTarget"));
	gen.write_return(t);
	ZVScriptFunction *f = add(gen);

	Ref<ZVVMTarget> live;
	live.instantiate();
	EXPECT_EQ(run(f, { live }), Variant(true));
	EXPECT_EQ(run(f, { Variant((Object *)nullptr) }), Variant(false));
	EXPECT_EQ(ZVScriptLanguage::get_thread_debug_error(), "Attempt to call function 'get_total' in base 'Object' on a null instance.");

	Object *gone = memnew(Object);
	const Variant stale = gone;
	memdelete(gone);
	EXPECT_EQ(run(f, { stale }), Variant());
	EXPECT_EQ(ZVScriptLanguage::get_thread_debug_error(), "Left operand of 'is' is a previously freed instance.");
}

TEST_F(ZVScriptInstanceTest, SelfLambdaKeepsReferenceCountedOwnerAlive) {
	ZVScriptByteCodeGenerator lg;
	lg.write_start(script.ptr(), "get_count", false, Variant(), ZVScriptDataType());
	lg.write_return(Addr(Addr::MEMBER, 0, T(Variant::INT)));
	ZVScriptFunction *lambda = lg.write_end();
	lambda->script = script.ptr();

	ZVScriptByteCodeGenerator gen;
	gen.write_start(script.ptr(), "make_getter", false, Variant(), ZVScriptDataType());
	const Addr out(Addr::TEMPORARY, gen.add_temporary());
	gen.write_lambda(out, lambda, Vector<Addr>(), true);
	gen.write_return(out);
	gen.pop_temporary();
	add(gen);

	Callable getter;
	{
		Ref<ZVVMTarget> obj = make_object();
		obj->set("count", 9);
		getter = obj->call("make_getter");
	}
	ASSERT_TRUE(getter.is_valid());
	EXPECT_EQ(getter.call(), Variant(int64_t(9)));
	EXPECT_EQ(String(getter), "get_count(self lambda)");
}

TEST_F(ZVScriptInstanceTest, AwaitOnInstanceIsCancelledWhenTheObjectGoes) {
	ZVScriptByteCodeGenerator gen;
	gen.write_start(script.ptr(), "wait_then_set", false, Variant(), ZVScriptDataType());
	const Addr sig(Addr::FUNCTION_PARAMETER, gen.add_parameter("sig", false, ZVScriptDataType()));
	const Addr first(Addr::LOCAL_VARIABLE, gen.add_local("first", ZVScriptDataType()));
	gen.write_await(first, sig);
	const Addr second(Addr::LOCAL_VARIABLE, gen.add_local("second", ZVScriptDataType()));
	gen.write_await(second, sig);
	gen.write_assign(Addr(Addr::MEMBER, 1), second);
	gen.write_construct_array(Addr(Addr::LOCAL_VARIABLE, first.address), { first, second });
	gen.write_return(first);
	add(gen);

	Object *emitter = memnew(Object);
	emitter->add_user_signal(MethodInfo("fired"));
	const Signal fired(emitter, "fired");

	// Awaiting twice: the first state's completion carries the final result once.
	Ref<ZVVMTarget> obj = make_object();
	Ref<ZVScriptFunctionState> state = obj->call("wait_then_set", fired);
	ASSERT_TRUE(state.is_valid());
	awaited = Variant();
	state->connect("completed", callable_mp_static(&remember));
	emitter->emit_signal("fired", int64_t(1), int64_t(2));
	EXPECT_EQ(awaited, Variant());
	emitter->emit_signal("fired");
	EXPECT_EQ(awaited, Variant(Array{ Array{ 1, 2 }, Variant() }));

	// The object goes while suspended: the signal resumes nothing.
	Ref<ZVScriptFunctionState> orphan;
	{
		Ref<ZVVMTarget> doomed = make_object();
		orphan = doomed->call("wait_then_set", fired);
		ASSERT_TRUE(orphan.is_valid());
		EXPECT_TRUE(orphan->is_valid(true));
	}
	EXPECT_FALSE(orphan->is_valid(true));
	emitter->emit_signal("fired");
	EXPECT_EQ(orphan->resume(), Variant());
	memdelete(emitter);
}

TEST_F(ZVScriptInstanceTest, MemberAccessOnBuiltinsValidatedAndGeneric) {
	// v.x = 3.0 (validated), read v.y (generic by name on an untyped copy), a[1] = 5 (indexed), d["k"] (keyed)
	ZVScriptByteCodeGenerator gen;
	gen.write_start(script.ptr(), "members", true, Variant(), ZVScriptDataType());
	const Addr v(Addr::FUNCTION_PARAMETER, gen.add_parameter("v", false, T(Variant::VECTOR2)), T(Variant::VECTOR2));
	const Addr a(Addr::FUNCTION_PARAMETER, gen.add_parameter("a", false, T(Variant::PACKED_INT64_ARRAY)), T(Variant::PACKED_INT64_ARRAY));
	const Addr d(Addr::FUNCTION_PARAMETER, gen.add_parameter("d", false, ZVScriptDataType()));
	gen.write_set_named(v, "x", Addr(Addr::CONSTANT, gen.add_or_get_constant(3.0), T(Variant::FLOAT)));
	gen.write_set(a, Addr(Addr::CONSTANT, gen.add_or_get_constant(int64_t(1)), T(Variant::INT)), Addr(Addr::CONSTANT, gen.add_or_get_constant(int64_t(5)), T(Variant::INT)));
	const Addr y(Addr::TEMPORARY, gen.add_temporary());
	gen.write_get_named(y, "y", Addr(Addr::FUNCTION_PARAMETER, v.address));
	const Addr k(Addr::TEMPORARY, gen.add_temporary());
	gen.write_get(k, Addr(Addr::CONSTANT, gen.add_or_get_constant("k")), d);
	const Addr e(Addr::TEMPORARY, gen.add_temporary());
	gen.write_get(e, Addr(Addr::CONSTANT, gen.add_or_get_constant(int64_t(9)), T(Variant::INT)), a);
	gen.write_construct_array(Addr(Addr::FUNCTION_PARAMETER, d.address), { v, a, y, k, e });
	gen.write_return(d);
	gen.pop_temporary();
	gen.pop_temporary();
	gen.pop_temporary();
	ZVScriptFunction *f = add(gen);
	EXPECT_EQ(f->setters.size(), 1);
	EXPECT_EQ(f->indexed_setters.size(), 1);
	EXPECT_EQ(f->indexed_getters.size(), 1);

	PackedInt64Array packed;
	packed.push_back(0);
	packed.push_back(0);
	Dictionary dict;
	dict["k"] = "value";
	const Array out = run(f, { Vector2(1, 2), packed, dict });
	ASSERT_EQ(out.size(), 5);
	EXPECT_EQ(out[0], Variant(Vector2(3, 2)));
	EXPECT_EQ(PackedInt64Array(out[1])[1], 5);
	EXPECT_EQ(out[2], Variant(2.0));
	EXPECT_EQ(out[3], Variant("value"));
	// An out-of-range read leaves the target untouched and the function goes on.
	EXPECT_EQ(out[4].get_type(), Variant::NIL);
}

TEST_F(ZVScriptInstanceTest, GlobalsStaticsAndCasts) {
	language->init();
	EXPECT_TRUE(language->has_any_global_constant("PI"));
	EXPECT_EQ(language->get_any_global_constant("TAU"), Variant(Math::TAU));
	Ref<ZVScriptNativeClass> native = language->get_any_global_constant("ZVVMTarget");
	ASSERT_TRUE(native.is_valid());
	language->add_named_global_constant("Autoload", int64_t(12));
	{
		ErrorCapture ec;
		language->remove_named_global_constant("Missing");
		EXPECT_EQ(ec.last().error, "Condition \"!named_globals.has(p_name)\" is true.");
	}

	script->static_variables.resize(1);
	ZVScriptByteCodeGenerator gen;
	gen.write_start(script.ptr(), "globals", true, Variant(), ZVScriptDataType());
	const Addr o(Addr::FUNCTION_PARAMETER, gen.add_parameter("o", false, ZVScriptDataType()));
	const Addr g(Addr::TEMPORARY, gen.add_temporary());
	gen.write_store_global(g, language->get_global_map()["PI"]);
	gen.write_set_static_variable(g, Addr(Addr::CLASS), 0);
	const Addr named(Addr::TEMPORARY, gen.add_temporary());
	gen.write_store_named_global(named, "Autoload");
	const Addr as_native(Addr::TEMPORARY, gen.add_temporary());
	gen.write_cast(as_native, o, ZVScriptDataType::make_native("ZVVMTarget"));
	const Addr as_int(Addr::TEMPORARY, gen.add_temporary());
	gen.write_cast(as_int, Addr(Addr::CONSTANT, gen.add_or_get_constant("42")), T(Variant::INT));
	const Addr st(Addr::TEMPORARY, gen.add_temporary());
	gen.write_get_static_variable(st, Addr(Addr::CLASS), 0);
	const Addr out(Addr::TEMPORARY, gen.add_temporary());
	gen.write_construct_array(out, { st, named, as_native, as_int });
	gen.write_return(out);
	for (int i = 0; i < 6; i++) {
		gen.pop_temporary();
	}
	ZVScriptFunction *f = add(gen);

	Ref<ZVVMTarget> target;
	target.instantiate();
	Array result = run(f, { target });
	EXPECT_EQ(result, (Array{ Math::PI, 12, target, 42 }));
	EXPECT_EQ(script->static_variables[0], Variant(Math::PI));
	Object *plain = memnew(Object);
	result = run(f, { plain });
	EXPECT_EQ(result[2], Variant());
	memdelete(plain);
}

TEST_F(ZVScriptInstanceTest, UtilityFunctions) {
	List<StringName> names;
	ZVScriptUtilityFunctions::get_function_list(&names);
	String joined;
	for (const StringName &n : names) {
		joined += String(n) + ",";
	}
	EXPECT_EQ(joined, "convert,type_exists,char,ord,range,load,inst_to_dict,dict_to_inst,Color8,print_debug,print_stack,get_stack,len,is_instance_of,");

	auto call = [](const char *p_name, std::initializer_list<Variant> p_args, Callable::CallError &r_error) {
		std::vector<Variant> args(p_args);
		std::vector<const Variant *> ptrs;
		for (const Variant &v : args) {
			ptrs.push_back(&v);
		}
		Variant ret;
		r_error = Callable::CallError();
		ZVScriptUtilityFunctions::get_function(p_name)(&ret, ptrs.data(), int(ptrs.size()), r_error);
		return ret;
	};
	struct Case {
		const char *name;
		std::vector<Variant> args;
		Variant expected;
		Callable::CallError::Error error;
	};
	const Case cases[] = {
		{ "range", { 5, 1, -2 }, Array{ 5, 3 }, Callable::CallError::CALL_OK },
		{ "range", { 1, 5, -1 }, Array(), Callable::CallError::CALL_OK },
		{ "range", { 0, 10, 3 }, Array{ 0, 3, 6, 9 }, Callable::CallError::CALL_OK },
		{ "range", { 3 }, Array{ 0, 1, 2 }, Callable::CallError::CALL_OK },
		{ "range", { 0, 1, 0 }, "Step argument is zero!", Callable::CallError::CALL_ERROR_INVALID_ARGUMENT },
		{ "range", { int64_t(0), int64_t(1) << 40 }, "Range too big.", Callable::CallError::CALL_ERROR_INVALID_METHOD },
		{ "char", { 65 }, "A", Callable::CallError::CALL_OK },
		{ "char", { -1 }, "Expected an integer between 0 and 2^32 - 1.", Callable::CallError::CALL_ERROR_INVALID_ARGUMENT },
		{ "ord", { "A" }, 65, Callable::CallError::CALL_OK },
		{ "ord", { "AB" }, "Expected a string of length 1 (a character).", Callable::CallError::CALL_ERROR_INVALID_ARGUMENT },
		{ "len", { StringName("abcd") }, 4, Callable::CallError::CALL_OK },
		{ "len", { 3 }, "Value of type 'int' can't provide a length.", Callable::CallError::CALL_ERROR_INVALID_ARGUMENT },
		{ "Color8", { 255, 0, 0 }, Color(1, 0, 0, 1), Callable::CallError::CALL_OK },
		{ "is_instance_of", { 3, int64_t(Variant::INT) }, true, Callable::CallError::CALL_OK },
		{ "type_exists", { StringName("ZVVMTarget") }, true, Callable::CallError::CALL_OK },
		{ "convert", { "12", int64_t(Variant::INT) }, 12, Callable::CallError::CALL_OK },
	};
	for (const Case &c : cases) {
		std::vector<const Variant *> ptrs;
		for (const Variant &v : c.args) {
			ptrs.push_back(&v);
		}
		Variant ret;
		Callable::CallError ce;
		ZVScriptUtilityFunctions::get_function(c.name)(&ret, ptrs.data(), int(ptrs.size()), ce);
		EXPECT_EQ(ret, c.expected) << c.name;
		EXPECT_EQ(ce.error, c.error) << c.name;
	}
	Callable::CallError ce;
	EXPECT_EQ(call("is_instance_of", { 3, Ref<ZVScriptNativeClass>(memnew(ZVScriptNativeClass("Object"))) }, ce), Variant(false));

	// As values.
	const Callable len_callable(memnew(ZVScriptUtilityCallable("len")));
	EXPECT_EQ(String(len_callable), "@ZVScript::len");
	EXPECT_EQ(len_callable.call("abc"), Variant(int64_t(3)));
	EXPECT_EQ(String(Callable(memnew(ZVScriptUtilityCallable("absi")))), "@GlobalScope::absi");
	EXPECT_TRUE(Callable(memnew(ZVScriptUtilityCallable("print_stack"))) == Callable(memnew(ZVScriptUtilityCallable("print_stack"))));
	bool valid = false;
	EXPECT_EQ(Callable(memnew(ZVScriptUtilityCallable("Color8"))).get_argument_count(&valid), 4);
	EXPECT_TRUE(valid);
	ErrorCapture ec;
	const Callable unknown(memnew(ZVScriptUtilityCallable("nope")));
	EXPECT_TRUE(ec.has("Unknown utility function \"nope\"."));
	EXPECT_EQ(String(unknown), "<invalid scope>::nope");
	// Too few arguments are refused before the implementation reads them.
	Variant ret;
	len_callable.callp(nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 1);
}

TEST_F(ZVScriptInstanceTest, CallStackTrackingAndLines) {
	language->set_track_call_stack(true);
	ZVScriptByteCodeGenerator gen;
	gen.write_start(script.ptr(), "where", true, Variant(), ZVScriptDataType());
	gen.set_initial_line(10);
	gen.write_newline(12);
	const Addr out(Addr::TEMPORARY, gen.add_temporary());
	gen.write_call_zvscript_utility(out, "get_stack", Vector<Addr>());
	gen.write_return(out);
	gen.pop_temporary();
	ZVScriptFunction *f = add(gen);
	EXPECT_EQ(f->code[0], ZVScriptFunction::OPCODE_LINE);
	const Array stack = run(f, {});
	language->set_track_call_stack(false);
	ASSERT_EQ(stack.size(), 1);
	const Dictionary frame = stack[0];
	EXPECT_EQ(frame["function"], Variant("where"));
	EXPECT_EQ(frame["line"], Variant(int64_t(12)));
	EXPECT_EQ(frame["source"], Variant(script->get_script_path()));
	// Untracked: no line markers and no levels.
	ZVScriptByteCodeGenerator quiet;
	quiet.write_start(script.ptr(), "quiet", true, Variant(), ZVScriptDataType());
	quiet.write_newline(3);
	ZVScriptFunction *q = quiet.write_end();
	EXPECT_EQ(q->code.size(), 1);
	memdelete(q);
	EXPECT_TRUE(language->debug_get_current_stack_info().is_empty());
}

TEST_F(ZVScriptInstanceTest, BaseCallsReachScriptsNativeMethodsOrStop) {
	// The base script defines describe(); the derived one calls it, a native method and a missing one.
	Ref<ZVScript> base_script;
	base_script.instantiate();
	base_script->native = script->native;
	base_script->valid = true;
	{
		ZVScriptByteCodeGenerator g;
		g.write_start(base_script.ptr(), "describe", false, Variant(), ZVScriptDataType());
		g.write_return(Addr(Addr::CONSTANT, g.add_or_get_constant("base")));
		base_script->add_member_function(g.write_end());
		ZVScriptByteCodeGenerator init;
		init.write_start(base_script.ptr(), "@implicit_new", false, Variant(), ZVScriptDataType());
		base_script->implicit_initializer = init.write_end();
	}
	script->native = Ref<ZVScriptNativeClass>();
	script->base = base_script;
	script->_base = base_script.ptr();

	ZVScriptByteCodeGenerator gen;
	gen.write_start(script.ptr(), "probe", false, Variant(), ZVScriptDataType());
	const Addr a(Addr::LOCAL_VARIABLE, gen.add_local("a", ZVScriptDataType()));
	const Addr b(Addr::LOCAL_VARIABLE, gen.add_local("b", ZVScriptDataType()));
	gen.write_super_call(a, "describe", Vector<Addr>());
	gen.write_super_call(Addr(), "_init", Vector<Addr>());
	gen.write_super_call(b, "get_total", Vector<Addr>());
	const Addr out(Addr::TEMPORARY, gen.add_temporary());
	gen.write_construct_array(out, { a, b });
	gen.write_assign(Addr(Addr::MEMBER, 1), out);
	gen.write_super_call(Addr(), "nothing_defines_this", Vector<Addr>());
	gen.write_return(Addr(Addr::CONSTANT, gen.add_or_get_constant("not reached")));
	gen.pop_temporary();
	add(gen);

	Ref<ZVVMTarget> obj = make_object();
	obj->accumulate(4);
	EXPECT_EQ(obj->call("probe"), Variant());
	EXPECT_EQ(obj->get("tag"), Variant(Array{ "base", 4 }));
	EXPECT_EQ(ZVScriptLanguage::get_thread_debug_error(), "Invalid call. Nonexistent function 'nothing_defines_this'.");
	obj.unref();
	base_script->clear();
}

TEST_F(ZVScriptInstanceTest, ObjectsThatIterateThemselves) {
	const Addr zero(Addr::CONSTANT, 0);
	{
		// _iter_init(state): state[0] = 0; return true
		ZVScriptByteCodeGenerator g;
		g.write_start(script.ptr(), "_iter_init", false, Variant(), ZVScriptDataType());
		const Addr state(Addr::FUNCTION_PARAMETER, g.add_parameter("state", false, ZVScriptDataType()));
		const Addr c0(Addr::CONSTANT, g.add_or_get_constant(int64_t(0)));
		g.write_set(state, c0, c0);
		g.write_return(Addr(Addr::CONSTANT, g.add_or_get_constant(true)));
		add(g);
	}
	{
		// _iter_next(state): state[0] += 1; return state[0] < 3
		ZVScriptByteCodeGenerator g;
		g.write_start(script.ptr(), "_iter_next", false, Variant(), ZVScriptDataType());
		const Addr state(Addr::FUNCTION_PARAMETER, g.add_parameter("state", false, ZVScriptDataType()));
		const Addr c0(Addr::CONSTANT, g.add_or_get_constant(int64_t(0)));
		const Addr t(Addr::TEMPORARY, g.add_temporary());
		g.write_get(t, c0, state);
		g.write_binary_operator(t, Variant::OP_ADD, t, Addr(Addr::CONSTANT, g.add_or_get_constant(int64_t(1))));
		g.write_set(state, c0, t);
		g.write_binary_operator(t, Variant::OP_LESS, t, Addr(Addr::CONSTANT, g.add_or_get_constant(int64_t(3))));
		g.write_return(t);
		g.pop_temporary();
		add(g);
	}
	{
		// _iter_get(counter): return counter * 10
		ZVScriptByteCodeGenerator g;
		g.write_start(script.ptr(), "_iter_get", false, Variant(), ZVScriptDataType());
		const Addr counter(Addr::FUNCTION_PARAMETER, g.add_parameter("counter", false, ZVScriptDataType()));
		const Addr t(Addr::TEMPORARY, g.add_temporary());
		g.write_binary_operator(t, Variant::OP_MULTIPLY, counter, Addr(Addr::CONSTANT, g.add_or_get_constant(int64_t(10))));
		g.write_return(t);
		g.pop_temporary();
		add(g);
	}
	(void)zero;
	{
		Ref<ZVVMTarget> probe = make_object();
		Array state = { 0 };
		EXPECT_EQ(probe->call("_iter_next", state), Variant(true));
		EXPECT_EQ(state[0], Variant(1));
		state[0] = 5;
		EXPECT_EQ(probe->call("_iter_next", state), Variant(false));
		EXPECT_EQ(probe->call("_iter_get", 2), Variant(20));
	}

	for (const ZVScriptDataType &list_type : { ZVScriptDataType::make_script(script.ptr()), ZVScriptDataType() }) {
		ZVScriptByteCodeGenerator g;
		g.write_start(script.ptr(), "walk", true, Variant(), ZVScriptDataType());
		const Addr list(Addr::FUNCTION_PARAMETER, g.add_parameter("list", false, list_type), list_type);
		const Addr acc(Addr::LOCAL_VARIABLE, g.add_local("acc", ZVScriptDataType()));
		g.write_assign(acc, Addr(Addr::CONSTANT, g.add_or_get_constant(int64_t(0))));
		g.start_for(ZVScriptDataType(), list_type, false);
		g.write_for_list_assignment(list);
		const Addr item(Addr::LOCAL_VARIABLE, g.add_local("item", ZVScriptDataType()));
		g.write_for(item, false, false);
		g.write_binary_operator(acc, Variant::OP_ADD, acc, item);
		g.write_endfor(false);
		g.write_return(acc);
		ZVScriptFunction *walk = g.write_end();
		EXPECT_EQ(walk->code[6], list_type.has_type ? ZVScriptFunction::OPCODE_ITERATE_BEGIN_OBJECT : ZVScriptFunction::OPCODE_ITERATE_BEGIN);
		Ref<ZVVMTarget> obj = make_object();
		EXPECT_EQ(run(walk, { obj }), Variant(int64_t(0 + 10 + 20)));
		memdelete(walk);
	}
}

TEST_F(ZVScriptInstanceTest, InstanceDictionariesRefuseWhatTheyCannotRebuild) {
	auto call = [](const char *p_name, const Variant &p_arg, Callable::CallError &r_error) {
		const Variant *args[] = { &p_arg };
		Variant ret;
		r_error = Callable::CallError();
		ZVScriptUtilityFunctions::get_function(p_name)(&ret, args, 1, r_error);
		return ret;
	};
	Callable::CallError ce;
	EXPECT_EQ(call("inst_to_dict", Variant(), ce), Variant());
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	Ref<ZVVMTarget> plain;
	plain.instantiate();
	EXPECT_EQ(call("inst_to_dict", plain, ce), Variant("Not a script with an instance."));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(ce.expected, Variant::DICTIONARY);

	// A script made in memory has no resource file to come back from.
	Ref<ZVVMTarget> obj = make_object();
	EXPECT_EQ(call("inst_to_dict", obj, ce), Variant("Not based on a resource file."));

	script->set_path("res://target.zv", true);
	obj->set("tag", "kept");
	const Dictionary d = call("inst_to_dict", obj, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(d["@path"], Variant("res://target.zv"));
	EXPECT_EQ(d["tag"], Variant("kept"));
	EXPECT_EQ(d["count"], Variant(int64_t(0)));

	EXPECT_EQ(call("dict_to_inst", Dictionary(), ce), Variant("Invalid instance dictionary format (missing @path)."));
	EXPECT_EQ(ce.expected, Variant::OBJECT);
}
