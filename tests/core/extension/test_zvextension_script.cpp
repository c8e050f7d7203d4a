#include "test_zvextension_script_support.h"

using namespace zvscript_test;

namespace {

// A script instance written in the test: answers the methods it was given, fails others.
class AnsweringInstance : public ScriptInstance {
public:
	HashMap<StringName, Variant> answers;
	std::vector<std::pair<std::string, std::vector<Variant>>> calls;

	bool set(const StringName &, const Variant &) override { return false; }
	bool get(const StringName &, Variant &) const override { return false; }
	void get_property_list(List<PropertyInfo> *) const override {}
	Variant::Type get_property_type(const StringName &, bool *) const override { return Variant::NIL; }
	void validate_property(PropertyInfo &) const override {}
	bool property_can_revert(const StringName &) const override { return false; }
	bool property_get_revert(const StringName &, Variant &) const override { return false; }
	void get_method_list(List<MethodInfo> *) const override {}
	bool has_method(const StringName &p_method) const override { return answers.has(p_method); }
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		std::vector<Variant> args;
		for (int i = 0; i < p_argcount; i++) {
			args.push_back(*p_args[i]);
		}
		calls.push_back({ S(p_method), args });
		if (const Variant *v = answers.getptr(p_method)) {
			r_error.error = Callable::CallError::CALL_OK;
			return *v;
		}
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return Variant("ignored");
	}
	void notification(int, bool) override {}
	Ref<Script> get_script() const override { return Ref<Script>(); }
	ScriptLanguage *get_language() override { return nullptr; }
};

// The signature record a virtual is looked up with, built by hand from its declaration.
MethodInfo virtual_record(const char *p_name, const PropertyInfo &p_return, const Vector<PropertyInfo> &p_args, uint32_t p_flags) {
	MethodInfo mi(p_name);
	mi.return_info = p_return;
	mi.args = p_args;
	mi.flags = p_flags;
	return mi;
}

} // namespace

TEST_F(ScriptExtensionFixture, ScriptWithoutOverridesReportsARequiredVirtualOnce) {
	Ref<ScriptExtension> bare = Ref<ScriptExtension>(Object::cast_to<ScriptExtension>(ClassDB::instantiate("ScriptExtension")));
	Ref<ScriptExtension> other = Ref<ScriptExtension>(Object::cast_to<ScriptExtension>(ClassDB::instantiate("ScriptExtension")));
	ASSERT_TRUE(bare.is_valid());
	ErrorCapture capture;
	EXPECT_FALSE(bare->can_instantiate());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Required virtual method ScriptExtension::_can_instantiate must be overridden before calling.");
	EXPECT_EQ(capture.last().message, "");
	EXPECT_EQ(capture.last().function, "_zvvirtual__can_instantiate_call");
	EXPECT_EQ(capture.last().type, ERR_HANDLER_ERROR);
	EXPECT_FALSE(capture.last().editor_notify);

	EXPECT_FALSE(bare->can_instantiate());
	EXPECT_FALSE(other->can_instantiate());
	EXPECT_EQ(capture.count(), 1u);

	// Optional virtuals answer their empty value silently.
	EXPECT_FALSE(bare->is_abstract());
	EXPECT_EQ(capture.count(), 1u);
}

TEST_F(ScriptExtensionFixture, ReportNamesTheExtensionClassAndReloadAnswersOk) {
	Ref<ScriptExtension> script = make_script();
	ErrorCapture capture;
	EXPECT_EQ(script->reload(true), OK);
	EXPECT_EQ(script->reload(false), OK);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Required virtual method TestExtScript::_reload must be overridden before calling.");
	EXPECT_EQ(capture.last().function, "_zvvirtual__reload_call");
}

TEST_F(ScriptExtensionFixture, ScriptOperationsForwardToTheLibrary) {
	String source = "initial";
	Ref<ScriptExtension> seen_script;
	Object *seen_object = nullptr;
	ScriptLanguageExtension *language = make_language();
	auto &impl = script_class.impls;
	impl["_get_source_code"] = [&](void *, const void *const *, void *r) { set_ret<String>(r, source); };
	impl["_set_source_code"] = [&](void *, const void *const *a, void *) { source = arg<String>(a, 0); };
	impl["_has_source_code"] = [&](void *, const void *const *, void *r) { ret_bool(r, true); };
	// Only the low 32 bits of an Error answer count.
	impl["_reload"] = [&](void *, const void *const *a, void *r) { ret_int(r, (int64_t(0x7F) << 32) | (arg_bool(a, 0) ? ERR_FILE_CORRUPT : ERR_BUSY)); };
	impl["_has_method"] = [&](void *, const void *const *a, void *r) { ret_bool(r, arg<StringName>(a, 0) == StringName("run")); };
	impl["_inherits_script"] = [&](void *, const void *const *a, void *r) {
		seen_script = Ref<ScriptExtension>(Object::cast_to<ScriptExtension>(arg_object(a, 0)));
		ret_bool(r, true);
	};
	impl["_instance_has"] = [&](void *, const void *const *a, void *r) {
		seen_object = arg_object(a, 0);
		ret_bool(r, false);
	};
	impl["_get_language"] = [&](void *, const void *const *, void *r) { set_ret<Object *>(r, language); };
	impl["_get_global_name"] = [&](void *, const void *const *, void *r) { set_ret<StringName>(r, StringName("Hero")); };
	impl["_get_instance_base_type"] = [&](void *, const void *const *, void *r) { set_ret<StringName>(r, StringName("RefCounted")); };
	impl["_get_member_line"] = [&](void *, const void *const *, void *r) { ret_int(r, 42); };
	impl["_get_method_info"] = [&](void *, const void *const *a, void *r) {
		MethodInfo mi(String(arg<StringName>(a, 0)), PropertyInfo(Variant::INT, "x"));
		set_ret<Dictionary>(r, mi.operator Dictionary());
	};
	impl["_get_script_signal_list"] = [&](void *, const void *const *, void *r) {
		Array list;
		list.push_back(MethodInfo("hit").operator Dictionary());
		list.push_back(MethodInfo("died").operator Dictionary());
		set_ret<Array>(r, list);
	};
	impl["_get_script_property_list"] = [&](void *, const void *const *, void *r) {
		Array list;
		list.push_back(PropertyInfo(Variant::FLOAT, "speed").operator Dictionary());
		set_ret<Array>(r, list);
	};
	impl["_has_property_default_value"] = [&](void *, const void *const *a, void *r) { ret_bool(r, arg<StringName>(a, 0) == StringName("speed")); };
	impl["_get_property_default_value"] = [&](void *, const void *const *, void *r) { set_ret<Variant>(r, 2.5); };
	impl["_get_constants"] = [&](void *, const void *const *, void *r) {
		Dictionary d;
		d["B"] = 2;
		d["A"] = 1;
		set_ret<Dictionary>(r, d);
	};
	impl["_get_members"] = [&](void *, const void *const *, void *r) {
		Array m;
		m.push_back(StringName("speed"));
		m.push_back(StringName("hp"));
		set_ret<Array>(r, m);
	};
	impl["_get_rpc_config"] = [&](void *, const void *const *, void *r) { set_ret<Variant>(r, Variant("rpc")); };

	Ref<ScriptExtension> script = make_script();
	ASSERT_TRUE(script.is_valid());
	ErrorCapture capture;

	EXPECT_TRUE(script->has_source_code());
	script->set_source_code("func run(): pass");
	EXPECT_EQ(script->get_source_code(), "func run(): pass");
	EXPECT_EQ(script->reload(true), ERR_FILE_CORRUPT);
	EXPECT_EQ(script->reload(false), ERR_BUSY);
	EXPECT_TRUE(script->has_method("run"));
	EXPECT_FALSE(script->has_method("walk"));
	EXPECT_TRUE(script->inherits_script(script));
	EXPECT_EQ(seen_script, script);
	Object probe;
	EXPECT_FALSE(script->instance_has(&probe));
	EXPECT_EQ(seen_object, &probe);
	EXPECT_EQ(script->get_language(), language);
	EXPECT_EQ(script->get_global_name(), StringName("Hero"));
	EXPECT_EQ(script->get_instance_base_type(), StringName("RefCounted"));
	EXPECT_EQ(script->get_member_line("speed"), 42);

	const MethodInfo info = script->get_method_info("jump");
	EXPECT_EQ(info.name, "jump");
	ASSERT_EQ(info.args.size(), 1);
	EXPECT_EQ(info.args[0].name, "x");

	List<MethodInfo> signals;
	script->get_script_signal_list(&signals);
	ASSERT_EQ(signals.size(), 2);
	EXPECT_EQ(signals.front()->get().name, "hit");
	EXPECT_EQ(signals.back()->get().name, "died");

	List<PropertyInfo> properties;
	script->get_script_property_list(&properties);
	ASSERT_EQ(properties.size(), 1);
	EXPECT_EQ(properties.front()->get().type, Variant::FLOAT);

	Variant value = "untouched";
	EXPECT_FALSE(script->get_property_default_value("hp", value));
	EXPECT_EQ(value, Variant("untouched"));
	EXPECT_TRUE(script->get_property_default_value("speed", value));
	EXPECT_EQ(value, Variant(2.5));

	HashMap<StringName, Variant> constants;
	script->get_constants(&constants);
	ASSERT_EQ(constants.size(), 2u);
	EXPECT_EQ(constants.begin()->key, StringName("B"));
	EXPECT_EQ(constants[StringName("A")], Variant(1));

	HashSet<StringName> members;
	script->get_members(&members);
	EXPECT_EQ(members.size(), 2u);
	EXPECT_TRUE(members.has(StringName("hp")));
	EXPECT_EQ(script->get_rpc_config(), Variant("rpc"));
	EXPECT_TRUE(capture.empty());

	script.unref();
	seen_script.unref();
	EXPECT_EQ(script_class.freed, 1);
	memdelete(language);
}

TEST_F(ScriptExtensionFixture, LookupIsMadeOncePerObjectWithTheSignatureHash) {
	script_class.impls["_get_global_name"] = [](void *, const void *const *, void *r) { set_ret<StringName>(r, StringName("G")); };
	Ref<ScriptExtension> a = make_script();
	Ref<ScriptExtension> b = make_script();

	EXPECT_EQ(a->get_global_name(), StringName("G"));
	EXPECT_EQ(a->get_global_name(), StringName("G"));
	EXPECT_FALSE(a->is_abstract()); // Not implemented: the miss is cached too.
	EXPECT_FALSE(a->is_abstract());
	EXPECT_EQ(b->get_global_name(), StringName("G"));

	std::map<std::string, int> counts;
	for (const auto &l : script_class.lookups) {
		counts[l.first]++;
	}
	EXPECT_EQ(counts["_get_global_name"], 2); // Once for each object.
	EXPECT_EQ(counts["_is_abstract"], 1);
	// Asking whether a virtual is overridden uses the same cached answer.
	EXPECT_TRUE(a->_zvvirtual__get_global_name_overridden());
	EXPECT_FALSE(a->_zvvirtual__is_abstract_overridden());
	EXPECT_EQ(script_class.lookups.size(), 3u);

	// The hash is the one of the declared signature; a table of declarations checks the type records.
	struct Case {
		const char *name;
		MethodInfo record;
		std::function<void(ScriptExtension *)> trigger;
	};
	const PropertyInfo script_ref(Variant::OBJECT, String(), PROPERTY_HINT_RESOURCE_TYPE, "Script");
	const PropertyInfo error_info(Variant::INT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM, "Error");
	const PropertyInfo variant_info(Variant::NIL, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT);
	const PropertyInfo pointer_info(Variant::INT, String(), PROPERTY_HINT_INT_IS_POINTER, "void");
	const PropertyInfo object_info(Variant::OBJECT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT, "Object");
	const PropertyInfo name_info(Variant::STRING_NAME, String());
	const Case cases[] = {
		{ "_get_global_name", virtual_record("_get_global_name", name_info, {}, METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST | METHOD_FLAG_VIRTUAL_REQUIRED), nullptr },
		{ "_inherits_script", virtual_record("_inherits_script", PropertyInfo(Variant::BOOL, String()), { script_ref }, 140), [](ScriptExtension *s) { s->inherits_script(Ref<Script>()); } },
		{ "_reload", virtual_record("_reload", error_info, { PropertyInfo(Variant::BOOL, String()) }, 136), [](ScriptExtension *s) { s->reload(); } },
		{ "_get_script_method_argument_count", virtual_record("_get_script_method_argument_count", variant_info, { name_info }, 12), [](ScriptExtension *s) { s->get_script_method_argument_count("m"); } },
		{ "_placeholder_erased", virtual_record("_placeholder_erased", PropertyInfo(), { pointer_info }, 8), [](ScriptExtension *s) { s->placeholder_erased(nullptr); } },
		{ "_instance_create", virtual_record("_instance_create", pointer_info, { object_info }, 140), [](ScriptExtension *s) { s->instance_create(nullptr); } },
		{ "_get_members", virtual_record("_get_members", PropertyInfo(Variant::ARRAY, String(), PROPERTY_HINT_ARRAY_TYPE, "StringName"), {}, 140), [](ScriptExtension *s) {
			 HashSet<StringName> m;
			 s->get_members(&m);
		 } },
	};
	// Implemented (answering empty values) so that no missing-override report is spent here.
	for (const char *name : { "_inherits_script", "_reload", "_get_script_method_argument_count", "_placeholder_erased", "_instance_create", "_get_members", "_get_method_info" }) {
		script_class.impls[name] = [](void *, const void *const *, void *) {};
	}
	Ref<ScriptExtension> c = make_script();
	ErrorCapture capture;
	for (const Case &k : cases) {
		SCOPED_TRACE(k.name);
		if (k.trigger) {
			k.trigger(c.ptr());
		}
		bool found = false;
		for (const auto &l : script_class.lookups) {
			if (l.first == k.name) {
				EXPECT_EQ(l.second, k.record.get_compatibility_hash());
				found = true;
			}
		}
		EXPECT_TRUE(found);
	}
	EXPECT_TRUE(capture.empty());
	// Const-ness is part of the hash: the same record without it gives another one.
	MethodInfo not_const = cases[0].record;
	not_const.flags = METHOD_FLAG_VIRTUAL;
	EXPECT_NE(not_const.get_compatibility_hash(), cases[0].record.get_compatibility_hash());
}

TEST_F(ScriptExtensionFixture, ScriptInstanceAnswersFirstAndFailedCallsFallThrough) {
	script_class.impls["_get_source_code"] = [](void *, const void *const *, void *r) { set_ret<String>(r, String("from library")); };
	script_class.impls["_get_global_name"] = [](void *, const void *const *, void *r) { set_ret<StringName>(r, StringName("LibName")); };
	Ref<ScriptExtension> script = make_script();
	AnsweringInstance *instance = memnew(AnsweringInstance);
	instance->answers[StringName("_get_source_code")] = "from instance";
	instance->answers[StringName("_placeholder_erased")] = Variant();
	instance->answers[StringName("_instance_has")] = true;
	script->set_script_instance(instance);

	EXPECT_EQ(script->get_source_code(), "from instance");
	EXPECT_EQ(script->get_global_name(), StringName("LibName"));
	Object probe;
	EXPECT_TRUE(script->instance_has(&probe));
	// Opaque pointers reach a script as integers, objects as objects.
	PlaceHolderScriptInstance *fake_placeholder = reinterpret_cast<PlaceHolderScriptInstance *>(uintptr_t(0x1000));
	script->placeholder_erased(fake_placeholder);

	std::map<std::string, std::vector<Variant>> seen;
	for (const auto &c : instance->calls) {
		seen[c.first] = c.second;
	}
	ASSERT_EQ(seen["_instance_has"].size(), 1u);
	EXPECT_EQ(seen["_instance_has"][0].operator Object *(), &probe);
	ASSERT_EQ(seen["_placeholder_erased"].size(), 1u);
	EXPECT_EQ(seen["_placeholder_erased"][0], Variant(int64_t(0x1000)));
	EXPECT_TRUE(seen.count("_get_global_name")); // Asked first, refused, then the library answered.

	// The instance was asked, so the library's implementation was not looked up for it.
	for (const auto &l : script_class.lookups) {
		EXPECT_NE(l.first, "_get_source_code");
	}
	script->set_script_instance(nullptr);
}

TEST_F(ScriptExtensionFixture, MethodArgumentCountTakesOnlyAnIntegerAnswer) {
	Variant answer = 2.0;
	script_class.impls["_get_script_method_argument_count"] = [&](void *, const void *const *, void *r) { set_ret<Variant>(r, answer); };
	script_class.impls["_get_method_info"] = [](void *, const void *const *a, void *r) {
		MethodInfo mi(String(arg<StringName>(a, 0)), PropertyInfo(Variant::INT, "a"), PropertyInfo(Variant::INT, "b"), PropertyInfo(Variant::INT, "c"), PropertyInfo(Variant::INT, "d"));
		set_ret<Dictionary>(r, mi.operator Dictionary());
	};
	Ref<ScriptExtension> script = make_script();
	struct Case {
		Variant answer;
		int expected;
	};
	const Case cases[] = {
		{ Variant(3), 3 },
		{ Variant(2.0), 4 }, // Not an integer: the script's own count from its method record.
		{ Variant("3"), 4 },
		{ Variant(), 4 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(S(c.answer.operator String()));
		answer = c.answer;
		bool valid = false;
		EXPECT_EQ(script->get_script_method_argument_count("m", &valid), c.expected);
		EXPECT_TRUE(valid);
	}
}

// The lookup forms older registrations offer, one library class each.
namespace {

void name_from_function(ZVExtensionClassInstancePtr, const ZVExtensionConstTypePtr *, ZVExtensionTypePtr r_ret) {
	set_ret<StringName>(r_ret, StringName("FromFunction"));
}

void has_method_from_function(ZVExtensionClassInstancePtr p_instance, const ZVExtensionConstTypePtr *p_args, ZVExtensionTypePtr r_ret) {
	// The library's own instance data comes first.
	ret_bool(r_ret, static_cast<FakeInstance *>(p_instance)->serial == 1 && arg<StringName>(reinterpret_cast<const void *const *>(p_args), 0) == StringName("go"));
}

struct FormLog {
	std::vector<std::string> names;
	std::vector<void *> data;
};
FormLog form_log;

ZVExtensionClassCallVirtual pick_function(const StringName &p_name) {
	if (p_name == StringName("_get_global_name")) {
		return name_from_function;
	}
	if (p_name == StringName("_has_method")) {
		return has_method_from_function;
	}
	return nullptr;
}

ZVExtensionClassCallVirtual get_virtual2(void *, ZVExtensionConstStringNamePtr p_name, uint32_t) {
	form_log.names.push_back("get_virtual2 " + S(*static_cast<const StringName *>(p_name)));
	return pick_function(*static_cast<const StringName *>(p_name));
}

ZVExtensionClassCallVirtual get_virtual(void *, ZVExtensionConstStringNamePtr p_name) {
	form_log.names.push_back("get_virtual " + S(*static_cast<const StringName *>(p_name)));
	return pick_function(*static_cast<const StringName *>(p_name));
}

void *get_virtual_call_data(void *, ZVExtensionConstStringNamePtr p_name) {
	form_log.names.push_back("get_virtual_call_data " + S(*static_cast<const StringName *>(p_name)));
	return reinterpret_cast<void *>(pick_function(*static_cast<const StringName *>(p_name)));
}

void call_with_function_data(ZVExtensionClassInstancePtr p_instance, ZVExtensionConstStringNamePtr, void *p_data, const ZVExtensionConstTypePtr *p_args, ZVExtensionTypePtr r_ret) {
	form_log.data.push_back(p_data);
	reinterpret_cast<ZVExtensionClassCallVirtual>(p_data)(p_instance, p_args, r_ret);
}

} // namespace

TEST_F(ScriptExtensionFixture, OlderLookupFormsAreUsedInTheirOrder) {
	enum Form {
		VIRTUAL2_WITH_DATA_CALL,
		VIRTUAL2_DIRECT,
		NAME_CALL_DATA,
		NAME_ONLY_V1,
	};
	struct Case {
		const char *class_name;
		Form form;
		const char *expected_lookup;
		bool through_data_call;
	};
	const Case cases[] = {
		{ "FormVirtual2Data", VIRTUAL2_WITH_DATA_CALL, "get_virtual2 _get_global_name", true },
		{ "FormVirtual2", VIRTUAL2_DIRECT, "get_virtual2 _get_global_name", false },
		{ "FormNameData", NAME_CALL_DATA, "get_virtual_call_data _get_global_name", true },
		{ "FormNameOnly", NAME_ONLY_V1, "get_virtual _get_global_name", false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.class_name);
		FakeClass &fc = new_class(c.class_name, "ScriptExtension");
		const StringName base("ScriptExtension");
		if (c.form == NAME_ONLY_V1) {
			ZVExtensionClassCreationInfo info = {};
			info.create_instance_func = fake_create;
			info.free_instance_func = fake_free;
			info.get_virtual_func = get_virtual;
			info.class_userdata = &fc;
			auto register1 = (ZVExtensionInterfaceClassdbRegisterExtensionClass)ZVExtension::get_proc_address("classdb_register_extension_class");
			register1(library.ptr(), &fc.name, &base, &info);
			registered.push_back(&fc);
		} else if (c.form == NAME_CALL_DATA) {
			ZVExtensionClassCreationInfo2 info = {};
			info.is_exposed = true;
			info.create_instance_func = fake_create;
			info.free_instance_func = fake_free;
			info.get_virtual_call_data_func = get_virtual_call_data;
			info.call_virtual_with_data_func = call_with_function_data;
			info.class_userdata = &fc;
			auto register2 = (ZVExtensionInterfaceClassdbRegisterExtensionClass2)ZVExtension::get_proc_address("classdb_register_extension_class2");
			register2(library.ptr(), &fc.name, &base, &info);
			registered.push_back(&fc);
		} else {
			ZVExtensionClassCreationInfo5 info = {};
			info.is_exposed = true;
			info.create_instance_func = fake_create2;
			info.free_instance_func = fake_free;
			info.get_virtual_func = get_virtual2;
			info.call_virtual_with_data_func = c.form == VIRTUAL2_WITH_DATA_CALL ? call_with_function_data : nullptr;
			info.class_userdata = &fc;
			register_class(fc, info);
		}
		form_log = FormLog();
		Ref<ScriptExtension> script = make_script(fc);
		ASSERT_TRUE(script.is_valid());
		EXPECT_EQ(script->get_global_name(), StringName("FromFunction"));
		EXPECT_EQ(script->get_global_name(), StringName("FromFunction"));
		EXPECT_TRUE(script->has_method("go"));
		ASSERT_GE(form_log.names.size(), 1u);
		EXPECT_EQ(form_log.names[0], c.expected_lookup);
		EXPECT_EQ(form_log.names.size(), 2u); // One lookup per virtual.
		if (c.through_data_call) {
			ASSERT_EQ(form_log.data.size(), 3u);
			EXPECT_EQ(form_log.data[0], reinterpret_cast<void *>(&name_from_function));
			EXPECT_EQ(form_log.data[2], reinterpret_cast<void *>(&has_method_from_function));
		} else {
			EXPECT_TRUE(form_log.data.empty());
		}
	}
}

TEST_F(ScriptExtensionFixture, NameOnlyLookupIsSkippedWhenTheVirtualHasOlderSignatures) {
	// An older signature of the declaring class's virtual: a lookup by name alone could
	// hand out the wrong function, so none is made.
	ClassDB::add_virtual_compatibility_method("ScriptExtension", MethodInfo("_get_member_line"));
	FakeClass &fc = new_class("FormCompat", "ScriptExtension");
	ZVExtensionClassCreationInfo info = {};
	info.create_instance_func = fake_create;
	info.free_instance_func = fake_free;
	info.get_virtual_func = get_virtual;
	info.class_userdata = &fc;
	const StringName base("ScriptExtension");
	auto register1 = (ZVExtensionInterfaceClassdbRegisterExtensionClass)ZVExtension::get_proc_address("classdb_register_extension_class");
	register1(library.ptr(), &fc.name, &base, &info);
	registered.push_back(&fc);

	form_log = FormLog();
	Ref<ScriptExtension> script = make_script(fc);
	ErrorCapture capture;
	EXPECT_EQ(script->get_member_line("x"), 0);
	EXPECT_EQ(script->get_member_line("x"), 0);
	EXPECT_TRUE(form_log.names.empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Required virtual method FormCompat::_get_member_line must be overridden before calling.");
	// Other virtuals of the class are still looked up by name.
	EXPECT_EQ(script->get_global_name(), StringName("FromFunction"));
	EXPECT_EQ(form_log.names.size(), 1u);
}

TEST_F(ScriptExtensionFixture, InstanceCreationHandsOverTheLibrarysInstance) {
	// The library makes the instance through the interface function and hands it back.
	static ScriptInstanceInfo table = {};
	auto create3 = (void *(*)(const ScriptInstanceInfo *, void *))ZVExtension::get_proc_address("script_instance_create3");
	ASSERT_NE(create3, nullptr);
	Object *owner_seen = nullptr;
	script_class.impls["_instance_create"] = [&](void *, const void *const *a, void *r) {
		owner_seen = arg_object(a, 0);
		set_ret<void *>(r, create3(&table, nullptr));
	};
	Ref<ScriptExtension> script = make_script();
	Object owner;
	ScriptInstance *instance = script->instance_create(&owner);
	ASSERT_NE(instance, nullptr);
	EXPECT_EQ(owner_seen, &owner);
	EXPECT_NE(dynamic_cast<ScriptInstanceExtension *>(instance), nullptr);
	owner.set_script_instance(instance);
	EXPECT_EQ(owner.get_script_instance(), instance);
	owner.set_script_instance(nullptr);

	// Placeholders: the interface's placeholder passes; any other instance is refused and freed.
	auto placeholder_create = (void *(*)(void *, void *, void *))ZVExtension::get_proc_address("placeholder_script_instance_create");
	bool make_real_placeholder = true;
	script_class.impls["_placeholder_instance_create"] = [&](void *, const void *const *a, void *r) {
		set_ret<void *>(r, make_real_placeholder ? placeholder_create(nullptr, nullptr, arg_object(a, 0)) : create3(&table, nullptr));
	};
	PlaceHolderScriptInstance *placeholder = script->placeholder_instance_create(&owner);
	ASSERT_NE(placeholder, nullptr);
	EXPECT_EQ(placeholder->get_owner(), &owner);
	memdelete(placeholder);
	make_real_placeholder = false;
	ErrorCapture capture;
	EXPECT_EQ(script->placeholder_instance_create(&owner), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "The placeholder instance made by the script is not a placeholder instance.");
}
