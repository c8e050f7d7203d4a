#include "zvscript_vm_fixture.h"

#include "core/object/callable_method_pointer.h"
#include "test_error_capture.h"

namespace {

// Records which class's hook ran, in order.
Array hook_log;

void log_hook(const Variant &p_entry) {
	hook_log.push_back(p_entry);
}

// The engine class the scripts here extend (other tests may register the core ones differently).
class ZVVMHost : public RefCounted {
	ZVCLASS(ZVVMHost, RefCounted);

protected:
	static void _bind_methods() {}
};

class ZVScriptResourceTest : public ZVScriptVMTest {
protected:
	static void SetUpTestSuite() {
		ZVScriptVMTest::SetUpTestSuite();
		static bool registered = false;
		if (!registered) {
			registered = true;
			ClassDB::register_class<ZVVMHost>();
		}
	}

	// A function of the script that logs a constant and returns a value.
	ZVScriptFunction *add_logging_function(ZVScript *p_script, const StringName &p_name, int p_params, const Variant &p_log, const Variant &p_return) {
		ZVScriptByteCodeGenerator gen;
		gen.write_start(p_script, p_name, false, Variant(), ZVScriptDataType());
		for (int i = 0; i < p_params; i++) {
			gen.add_parameter(StringName("p" + String::num_int64(i)), false, ZVScriptDataType());
		}
		const Addr logger(Addr::CONSTANT, gen.add_or_get_constant(Callable(callable_mp_static(&log_hook))));
		gen.write_call(Addr(), logger, "call", { Addr(Addr::CONSTANT, gen.add_or_get_constant(p_log)) });
		gen.write_return(Addr(Addr::CONSTANT, gen.add_or_get_constant(p_return)));
		ZVScriptFunction *f = gen.write_end();
		p_script->add_member_function(f);
		return f;
	}

	static ZVScriptFunction *empty_initializer(ZVScript *p_script) {
		ZVScriptByteCodeGenerator gen;
		gen.write_start(p_script, "@implicit_new", false, Variant(), ZVScriptDataType());
		return gen.write_end();
	}

	static void make_member(ZVScript *p_script, const StringName &p_name, int p_index, bool p_own) {
		ZVScript::MemberInfo info;
		info.index = p_index;
		info.property_info = PropertyInfo(Variant::NIL, p_name);
		p_script->member_indices[p_name] = info;
		if (p_own) {
			p_script->members.insert(p_name);
		}
	}
};

} // namespace

TEST_F(ZVScriptResourceTest, InheritanceChainHooksAndPropertyOrder) {
	Ref<ZVScript> base_script;
	base_script.instantiate();
	base_script->native = Ref<ZVScriptNativeClass>(memnew(ZVScriptNativeClass("ZVVMHost")));
	base_script->implicit_initializer = empty_initializer(base_script.ptr());
	make_member(base_script.ptr(), "x", 0, true);
	make_member(base_script.ptr(), "y", 1, true);
	base_script->valid = true;
	add_logging_function(base_script.ptr(), "_notification", 1, "base", Variant());

	script->base = base_script;
	script->_base = base_script.ptr();
	script->implicit_initializer = empty_initializer(script.ptr());
	make_member(script.ptr(), "x", 0, false);
	make_member(script.ptr(), "y", 1, false);
	make_member(script.ptr(), "a", 2, true);
	make_member(script.ptr(), "b", 3, true);
	script->valid = true;
	add_logging_function(script.ptr(), "_notification", 1, "derived", Variant());
	add_logging_function(script.ptr(), "_to_string", 0, "to_string", int64_t(5));
	// A hook list with one good entry and two broken ones.
	Dictionary good;
	good["name"] = "extra";
	good["type"] = int64_t(Variant::INT);
	Dictionary nameless;
	nameless["type"] = int64_t(Variant::INT);
	Dictionary bad_type;
	bad_type["name"] = "bad";
	bad_type["type"] = int64_t(99);
	add_logging_function(script.ptr(), "_get_property_list", 0, "list", Array{ good, nameless, bad_type });

	EXPECT_TRUE(script->inherits_script(base_script));
	EXPECT_FALSE(base_script->inherits_script(script));
	EXPECT_EQ(script->get_instance_base_type(), StringName("ZVVMHost"));

	Ref<ZVVMHost> obj;
	obj.instantiate();
	obj->set_script(script);
	ASSERT_NE(obj->get_script_instance(), nullptr);

	hook_log.clear();
	obj->get_script_instance()->notification(7, false);
	obj->get_script_instance()->notification(7, true);
	EXPECT_EQ(hook_log, (Array{ "base", "derived", "derived", "base" }));

	ErrorCapture ec;
	List<PropertyInfo> props;
	obj->get_script_instance()->get_property_list(&props);
	String names;
	for (const PropertyInfo &p : props) {
		names += p.name + ",";
	}
	EXPECT_EQ(names, "a,b,extra,x,y,");
	EXPECT_EQ(ec.count(), 2u);

	List<PropertyInfo> script_props;
	script->get_script_property_list(&script_props);
	names = "";
	for (const PropertyInfo &p : script_props) {
		names += p.name + ",";
	}
	EXPECT_EQ(names, "a,b,x,y,");

	// A "_to_string" that answers a non-String is refused with a report.
	bool valid = true;
	EXPECT_EQ(obj->get_script_instance()->to_string(&valid), String());
	EXPECT_FALSE(valid);
	EXPECT_TRUE(ec.has("Wrong type for _to_string, must be a String."));

	// Reloading without keeping state is refused while an instance lives.
	EXPECT_EQ(script->reload(false), ERR_ALREADY_IN_USE);
	EXPECT_TRUE(ec.has("Cannot reload script while instances exist."));
	EXPECT_TRUE(script->is_valid());
	obj.unref();
	base_script->clear();
}

TEST_F(ZVScriptResourceTest, AttachingToTheWrongNativeTypeAndFailingConstructors) {
	script->native = Ref<ZVScriptNativeClass>(memnew(ZVScriptNativeClass("ZVVMHost")));
	script->implicit_initializer = empty_initializer(script.ptr());
	script->valid = true;
	ErrorCapture ec;
	Object *plain = memnew(Object);
	EXPECT_EQ(script->instance_create(plain), nullptr);
	EXPECT_EQ(ec.last().message, "Script inherits from native type 'ZVVMHost', so it can't be assigned to an object of type 'Object'.");
	memdelete(plain);

	// _init(a) called by "new" without arguments fails: nothing is left registered.
	ZVScriptByteCodeGenerator gen;
	gen.write_start(script.ptr(), "_init", false, Variant(), ZVScriptDataType());
	gen.add_parameter("a", false, ZVScriptDataType());
	script->add_member_function(gen.write_end());
	Callable::CallError ce;
	EXPECT_EQ(script->_new(nullptr, 0, ce), Variant());
	EXPECT_TRUE(ec.has("Error constructing a ZVScriptInstance: "));
	EXPECT_TRUE(script->instances.is_empty());
	const Variant one = int64_t(1);
	const Variant *args[] = { &one };
	Ref<RefCounted> made = script->_new(args, 1, ce);
	EXPECT_TRUE(made.is_valid());
	EXPECT_TRUE(script->instance_has(made.ptr()));
}

TEST_F(ZVScriptResourceTest, StaticVariablesConstantsAndPaths) {
	ZVScript::MemberInfo counter;
	counter.index = 0;
	counter.data_type = T(Variant::FLOAT);
	counter.property_info = PropertyInfo(Variant::FLOAT, "counter");
	script->static_variables_indices["counter"] = counter;
	ZVScriptDataType int_array = T(Variant::ARRAY);
	int_array.set_container_element_type(0, T(Variant::INT));
	ZVScript::MemberInfo list;
	list.index = 1;
	list.data_type = int_array;
	script->static_variables_indices["list"] = list;
	script->static_variables.resize(2);
	script->init_static_defaults();
	EXPECT_EQ(script->get("counter"), Variant(0.0));
	const Array typed_list = script->get("list");
	EXPECT_EQ(typed_list.get_typed_builtin(), uint32_t(Variant::INT));

	bool valid = false;
	script->set("counter", int64_t(3), &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(script->get("counter"), Variant(3.0));
	script->set("counter", Array(), &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(script->get("counter"), Variant(3.0));

	script->constants["LIMIT"] = int64_t(10);
	EXPECT_EQ(script->get("LIMIT"), Variant(int64_t(10)));

	EXPECT_TRUE(script->get_script_path().begins_with("zvscript://"));
	script->set_path("res://player.zv", true);
	EXPECT_EQ(script->get_script_path(), "res://player.zv");
	EXPECT_EQ(ZVScript::canonicalize_path("res://a.zvc"), "res://a.zv");
	EXPECT_EQ(ZVScript::canonicalize_path("res://a.zv"), "res://a.zv");
	EXPECT_EQ(script->load_source_code("zvscript://12.zv"), OK);

	Ref<ZVScript> inner;
	inner.instantiate();
	inner->_owner = script.ptr();
	inner->local_name = "Inner";
	script->subclasses["Inner"] = inner;
	EXPECT_EQ(script->find_class(""), script.ptr());
	EXPECT_EQ(script->find_class("::Inner"), inner.ptr());
	EXPECT_EQ(script->find_class("res://player.zv::Inner"), inner.ptr());
	EXPECT_EQ(script->find_class("::Missing"), nullptr);
	EXPECT_EQ(inner->get_root_script(), script.ptr());
	EXPECT_EQ(script->get("Inner"), Variant(inner));
}

TEST_F(ZVScriptResourceTest, ClearingReleasesFunctionsAndKeepsUsedInnerClasses) {
	ZVScriptByteCodeGenerator gen;
	gen.write_start(script.ptr(), "f", true, Variant(), ZVScriptDataType());
	ZVScriptFunction *f = gen.write_end();
	script->add_member_function(f);

	// A lambda pointer follows a replacement and empties when the script is cleared.
	ZVScript::UpdatableFuncPtr pointer(f);
	ZVScriptByteCodeGenerator gen2;
	gen2.write_start(script.ptr(), "f", true, Variant(), ZVScriptDataType());
	ZVScriptFunction *replacement = gen2.write_end();
	HashMap<ZVScriptFunction *, ZVScriptFunction *> map;
	map[f] = replacement;
	script->replace_function_pointers(map);
	EXPECT_EQ((ZVScriptFunction *)pointer, replacement);
	memdelete(replacement);

	Ref<ZVScript> kept;
	kept.instantiate();
	kept->fully_qualified_name = "res://x.zv::Kept";
	kept->_owner = script.ptr();
	script->subclasses["Kept"] = kept;
	Ref<ZVScript> dropped;
	dropped.instantiate();
	dropped->fully_qualified_name = "res://x.zv::Dropped";
	script->subclasses["Dropped"] = dropped;
	dropped.unref();

	script->clear();
	EXPECT_EQ((ZVScriptFunction *)pointer, nullptr);
	EXPECT_TRUE(script->member_functions.is_empty());
	EXPECT_TRUE(script->subclasses.is_empty());
	EXPECT_EQ(kept->_owner, nullptr);
	EXPECT_EQ(language->get_orphan_subclass("res://x.zv::Kept"), kept);
	EXPECT_TRUE(language->get_orphan_subclass("res://x.zv::Kept").is_null());
	EXPECT_TRUE(language->get_orphan_subclass("res://x.zv::Dropped").is_null());
}

TEST_F(ZVScriptResourceTest, LanguageDescribesItself) {
	EXPECT_EQ(language->get_name(), "ZVScript");
	EXPECT_EQ(language->get_extension(), "zv");
	const Vector<String> words = language->get_reserved_words();
	EXPECT_EQ(words.size(), 43);
	EXPECT_EQ(words[0], "break");
	EXPECT_EQ(words[42], "void");
	EXPECT_TRUE(language->is_control_flow_keyword("when"));
	EXPECT_FALSE(language->is_control_flow_keyword("func"));
	EXPECT_TRUE(language->handles_global_class_type("ZVScript"));

	ZVScriptLanguage *second = nullptr;
	{
		ErrorCapture ec;
		second = memnew(ZVScriptLanguage);
		EXPECT_EQ(ec.last().error, "Condition \"singleton\" is true.");
	}
	EXPECT_EQ(ZVScriptLanguage::get_singleton(), language);
	memdelete(second);
	EXPECT_EQ(ZVScriptLanguage::get_singleton(), language);

	language->add_global("ZVVM_ONE", int64_t(1));
	const int index = language->get_global_map()["ZVVM_ONE"];
	language->add_global("ZVVM_ONE", int64_t(2));
	EXPECT_EQ(language->get_global_map()["ZVVM_ONE"], index);
	EXPECT_EQ(language->get_any_global_constant("ZVVM_ONE"), Variant(int64_t(2)));
	ErrorCapture ec;
	EXPECT_EQ(language->get_any_global_constant("ZVVM_NONE"), Variant());
	EXPECT_TRUE(ec.has("Could not find any global constant with name: ZVVM_NONE."));
}

TEST_F(ZVScriptResourceTest, ShutDownBreaksCyclesBetweenScripts) {
	// Two scripts that hold each other as constants would never be freed without clearing.
	Ref<ZVScript> a;
	a.instantiate();
	Ref<ZVScript> b;
	b.instantiate();
	a->constants["Other"] = b;
	b->constants["Other"] = a;
	for (ZVScript *s : { a.ptr(), b.ptr() }) {
		ZVScriptByteCodeGenerator gen;
		gen.write_start(s, "f", true, Variant(), ZVScriptDataType());
		gen.write_return(Addr(Addr::CONSTANT, gen.add_or_get_constant(Variant(s == a.ptr() ? b : a))));
		s->add_member_function(gen.write_end());
	}
	EXPECT_TRUE(a->get_script_dependencies().has(b.ptr()));

	language->finish();
	EXPECT_TRUE(a->member_functions.is_empty());
	EXPECT_TRUE(b->constants.is_empty());
	// Both go with their last outside reference (the leak checker would see them otherwise).
	a.unref();
	b.unref();
}
