#include "test_zvextension_script_support.h"

using namespace zvscript_test;

namespace {

// The library's instance: logs every callback and answers from its own state.
struct LibInstance {
	std::vector<std::string> log;
	HashMap<StringName, Variant> values;
	Object *owner = nullptr;
	Object *script = nullptr;
	Object *language = nullptr;
	// The arrays handed out by the list callbacks, and what came back.
	ZVExtensionPropertyInfo properties[2];
	StringName property_names[2];
	StringName empty_name;
	String empty_text;
	uint32_t property_count = 2;
	ZVExtensionScriptMethodInfo methods[1];
	ZVExtensionPropertyInfo method_args[2];
	StringName method_name = "jump";
	StringName arg_names[2] = { StringName("height"), StringName("times") };
	Variant method_defaults[1] = { Variant(3) };
	const void *released_properties = nullptr;
	int64_t released_property_count = -1;
	const void *released_methods = nullptr;
	bool *freed = nullptr;

	LibInstance() {
		property_names[0] = "hp";
		property_names[1] = "name";
		for (int i = 0; i < 2; i++) {
			properties[i] = { uint32_t(i == 0 ? Variant::INT : Variant::STRING), &property_names[i], &empty_name, PROPERTY_HINT_NONE, &empty_text, PROPERTY_USAGE_DEFAULT };
			method_args[i] = { uint32_t(i == 0 ? Variant::FLOAT : Variant::INT), &arg_names[i], &empty_name, PROPERTY_HINT_NONE, &empty_text, PROPERTY_USAGE_DEFAULT };
		}
		methods[0] = {};
		methods[0].name = &method_name;
		methods[0].return_value = { uint32_t(Variant::BOOL), &empty_name, &empty_name, PROPERTY_HINT_NONE, &empty_text, PROPERTY_USAGE_DEFAULT };
		methods[0].flags = METHOD_FLAG_NORMAL;
		methods[0].id = 7;
		methods[0].argument_count = 2;
		methods[0].arguments = method_args;
		methods[0].default_argument_count = 1;
		methods[0].default_arguments = method_defaults;
	}
};

LibInstance *L(void *p) {
	return static_cast<LibInstance *>(p);
}
const StringName &N(ZVExtensionConstStringNamePtr p) {
	return *static_cast<const StringName *>(p);
}

ZVExtensionBool cb_set(void *d, ZVExtensionConstStringNamePtr n, ZVExtensionConstVariantPtr v) {
	L(d)->log.push_back("set " + S(N(n)));
	if (!L(d)->values.has(N(n))) {
		return false;
	}
	L(d)->values[N(n)] = *static_cast<const Variant *>(v);
	return true;
}
ZVExtensionBool cb_get(void *d, ZVExtensionConstStringNamePtr n, ZVExtensionVariantPtr r) {
	if (const Variant *v = L(d)->values.getptr(N(n))) {
		*static_cast<Variant *>(r) = *v;
		return true;
	}
	return false;
}
const ZVExtensionPropertyInfo *cb_property_list(void *d, uint32_t *r_count) {
	*r_count = L(d)->property_count;
	return L(d)->properties;
}
void cb_free_property_list2(void *d, const ZVExtensionPropertyInfo *p, uint32_t c) {
	L(d)->released_properties = p;
	L(d)->released_property_count = c;
}
void cb_free_property_list1(void *d, const ZVExtensionPropertyInfo *p) {
	L(d)->log.push_back("free properties (legacy)");
	L(d)->released_properties = p;
}
ZVExtensionBool cb_can_revert(void *, ZVExtensionConstStringNamePtr n) {
	return N(n) == StringName("hp");
}
ZVExtensionBool cb_get_revert(void *, ZVExtensionConstStringNamePtr n, ZVExtensionVariantPtr r) {
	*static_cast<Variant *>(r) = String(N(n)) + " default";
	return true;
}
ZVExtensionObjectPtr cb_owner(void *d) {
	return L(d)->owner;
}
void cb_property_state(void *d, ZVExtensionScriptInstancePropertyStateAdd add, void *userdata) {
	for (const KeyValue<StringName, Variant> &kv : L(d)->values) {
		add(&kv.key, &kv.value, userdata);
	}
}
const ZVExtensionScriptMethodInfo *cb_method_list(void *d, uint32_t *r_count) {
	*r_count = 1;
	return L(d)->methods;
}
void cb_free_method_list2(void *d, const ZVExtensionScriptMethodInfo *p, uint32_t) {
	L(d)->released_methods = p;
}
void cb_free_method_list1(void *d, const ZVExtensionScriptMethodInfo *p) {
	L(d)->log.push_back("free methods (legacy)");
	L(d)->released_methods = p;
}
ZVExtensionVariantType cb_property_type(void *d, ZVExtensionConstStringNamePtr n, ZVExtensionBool *r_valid) {
	const Variant *v = L(d)->values.getptr(N(n));
	*r_valid = v != nullptr;
	return v ? v->get_type() : Variant::NIL;
}
ZVExtensionBool cb_validate(void *, ZVExtensionPropertyInfo *p) {
	static const StringName renamed("hit_points");
	if (N(p->name) != StringName("hp")) {
		return false;
	}
	p->name = &renamed;
	p->hint = PROPERTY_HINT_RANGE;
	*static_cast<String *>(const_cast<void *>(p->hint_string)) = "0,100";
	p->usage = PROPERTY_USAGE_EDITOR;
	return true;
}
ZVExtensionBool cb_has_method(void *, ZVExtensionConstStringNamePtr n) {
	return N(n) == StringName("jump");
}
ZVExtensionInt cb_argument_count(void *, ZVExtensionConstStringNamePtr n, ZVExtensionBool *r_valid) {
	*r_valid = N(n) == StringName("jump");
	return *r_valid ? 2 : 0;
}
void cb_call(void *d, ZVExtensionConstStringNamePtr m, const ZVExtensionConstVariantPtr *args, ZVExtensionInt count, ZVExtensionVariantPtr r, ZVExtensionCallError *e) {
	L(d)->log.push_back("call " + S(N(m)) + " " + std::to_string(count));
	if (N(m) != StringName("jump")) {
		e->error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return;
	}
	if (count < 2) {
		*e = { Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 2 };
		return;
	}
	*static_cast<Variant *>(r) = double(*static_cast<const Variant *>(args[0])) + double(*static_cast<const Variant *>(args[1]));
}
void cb_notification2(void *d, int32_t what, ZVExtensionBool reversed) {
	L(d)->log.push_back("notification " + std::to_string(what) + (reversed ? " reversed" : ""));
}
void cb_notification1(void *d, int32_t what) {
	L(d)->log.push_back("notification (legacy) " + std::to_string(what));
}
void cb_to_string(void *, ZVExtensionBool *r_valid, ZVExtensionStringPtr r_out) {
	*r_valid = true;
	*static_cast<String *>(r_out) = "[lib instance]";
}
void cb_inc(void *d) {
	L(d)->log.push_back("inc");
}
ZVExtensionBool cb_dec(void *d) {
	L(d)->log.push_back("dec");
	return true;
}
ZVExtensionObjectPtr cb_script(void *d) {
	return L(d)->script;
}
ZVExtensionBool cb_is_placeholder(void *) {
	return true;
}
ZVExtensionBool cb_set_fallback(void *d, ZVExtensionConstStringNamePtr n, ZVExtensionConstVariantPtr) {
	L(d)->log.push_back("set fallback " + S(N(n)));
	return N(n) == StringName("ok");
}
ZVExtensionBool cb_get_fallback(void *, ZVExtensionConstStringNamePtr n, ZVExtensionVariantPtr r) {
	*static_cast<Variant *>(r) = 11;
	return N(n) == StringName("ok");
}
ZVExtensionScriptLanguagePtr cb_language(void *d) {
	return L(d)->language;
}
void cb_free(void *d) {
	if (L(d)->freed) {
		*L(d)->freed = true;
	}
	L(d)->log.push_back("free");
}
void cb_never(void) {
	ADD_FAILURE() << "an entry the engine never calls was called";
}

ScriptInstanceInfo full_table() {
	ScriptInstanceInfo t = {};
	t.set_func = cb_set;
	t.get_func = cb_get;
	t.get_property_list_func = cb_property_list;
	t.free_property_list_func = cb_free_property_list2;
	t.spare_func = cb_never;
	t.property_can_revert_func = cb_can_revert;
	t.property_get_revert_func = cb_get_revert;
	t.get_owner_func = cb_owner;
	t.get_property_state_func = cb_property_state;
	t.get_method_list_func = cb_method_list;
	t.free_method_list_func = cb_free_method_list2;
	t.get_property_type_func = cb_property_type;
	t.validate_property_func = cb_validate;
	t.has_method_func = cb_has_method;
	t.get_method_argument_count_func = cb_argument_count;
	t.call_func = cb_call;
	t.notification_func = cb_notification2;
	t.to_string_func = cb_to_string;
	t.refcount_incremented_func = cb_inc;
	t.refcount_decremented_func = cb_dec;
	t.get_script_func = cb_script;
	t.is_placeholder_func = cb_is_placeholder;
	t.set_fallback_func = cb_set_fallback;
	t.get_fallback_func = cb_get_fallback;
	t.get_language_func = cb_language;
	t.free_func = cb_free;
	return t;
}

class ScriptInstanceTest : public ScriptExtensionFixture {
protected:
	typedef void *(*Create3)(const ScriptInstanceInfo *, void *);
	typedef void *(*Create2)(const ScriptInstanceInfo2 *, void *);
	typedef void *(*Create1)(const ScriptInstanceInfo1 *, void *);
	Create3 create3 = nullptr;
	Create2 create2 = nullptr;
	Create1 create1 = nullptr;
	ZVExtensionScriptInstanceDataPtr (*get_instance)(ZVExtensionConstObjectPtr, ZVExtensionObjectPtr) = nullptr;
	void (*set_instance)(ZVExtensionObjectPtr, ZVExtensionScriptInstancePtr) = nullptr;

	void SetUp() override {
		ScriptExtensionFixture::SetUp();
		create3 = (Create3)ZVExtension::get_proc_address("script_instance_create3");
		create2 = (Create2)ZVExtension::get_proc_address("script_instance_create2");
		create1 = (Create1)ZVExtension::get_proc_address("script_instance_create");
		get_instance = (decltype(get_instance))ZVExtension::get_proc_address("object_get_script_instance");
		set_instance = (decltype(set_instance))ZVExtension::get_proc_address("object_set_script_instance");
		ASSERT_NE(create3, nullptr);
		ASSERT_NE(create2, nullptr);
		ASSERT_NE(create1, nullptr);
	}

	static ScriptInstance *as_instance(void *p) { return reinterpret_cast<ScriptInstance *>(p); }
};

} // namespace

TEST_F(ScriptInstanceTest, FullTableAnswersThroughTheOwnerObject) {
	const ScriptInstanceInfo table = full_table();
	LibInstance lib;
	bool freed = false;
	lib.freed = &freed;
	lib.values[StringName("hp")] = 10;
	lib.values[StringName("name")] = "Bob";
	ScriptLanguageExtension *language = make_language();
	lib.language = language;
	Ref<ScriptExtension> script = make_script();
	lib.script = script.ptr();

	Object *owner = memnew(Object);
	lib.owner = owner;
	set_instance(owner, create3(&table, &lib));
	ScriptInstance *si = owner->get_script_instance();
	ASSERT_NE(si, nullptr);
	EXPECT_EQ(get_instance(owner, language), &lib);
	EXPECT_EQ(owner->get_script(), Variant(script)); // The object adopted the instance's script.

	// Property access and calls by name reach the library through the object.
	owner->set("hp", 25);
	EXPECT_EQ(owner->get("hp"), Variant(25));
	Callable::CallError ce;
	const Variant a = 1.5;
	const Variant b = 2;
	const Variant *args[] = { &a, &b };
	EXPECT_EQ(owner->callp("jump", args, 2, ce), Variant(3.5));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	si->callp("jump", args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 2);
	si->notification(5, true);
	EXPECT_EQ(owner->to_string(), "[lib instance]");

	List<PropertyInfo> properties;
	si->get_property_list(&properties);
	ASSERT_EQ(properties.size(), 2);
	EXPECT_EQ(properties.front()->get().name, "hp");
	EXPECT_EQ(properties.back()->get().type, Variant::STRING);
	EXPECT_EQ(lib.released_properties, lib.properties);
	EXPECT_EQ(lib.released_property_count, 2);

	List<MethodInfo> methods;
	si->get_method_list(&methods);
	ASSERT_EQ(methods.size(), 1);
	const MethodInfo &m = methods.front()->get();
	EXPECT_EQ(m.name, "jump");
	EXPECT_EQ(m.id, 7);
	EXPECT_EQ(m.return_info.type, Variant::BOOL);
	ASSERT_EQ(m.args.size(), 2);
	EXPECT_EQ(m.args[1].name, "times");
	ASSERT_EQ(m.default_args.size(), 1);
	EXPECT_EQ(m.default_args[0], Variant(3));
	EXPECT_EQ(lib.released_methods, lib.methods);

	bool valid = false;
	EXPECT_EQ(si->get_property_type("name", &valid), Variant::STRING);
	EXPECT_TRUE(valid);
	EXPECT_EQ(si->get_property_type("nothing", &valid), Variant::NIL);
	EXPECT_FALSE(valid);
	EXPECT_EQ(si->get_method_argument_count("jump", &valid), 2);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(si->has_method("jump"));
	EXPECT_TRUE(si->property_can_revert("hp"));
	Variant revert;
	EXPECT_TRUE(si->property_get_revert("hp", revert));
	EXPECT_EQ(revert, Variant("hp default"));
	EXPECT_EQ(si->get_owner(), owner);
	EXPECT_EQ(si->get_script().ptr(), script.ptr());
	EXPECT_TRUE(si->is_placeholder());
	EXPECT_EQ(si->get_language(), language);

	PropertyInfo pi(Variant::INT, "hp");
	si->validate_property(pi);
	EXPECT_EQ(pi.name, "hit_points");
	EXPECT_EQ(pi.hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(pi.hint_string, "0,100");
	EXPECT_EQ(pi.usage, uint32_t(PROPERTY_USAGE_EDITOR));
	PropertyInfo untouched(Variant::INT, "other", PROPERTY_HINT_FLAGS, "a,b");
	si->validate_property(untouched);
	EXPECT_EQ(untouched.name, "other");
	EXPECT_EQ(untouched.hint_string, "a,b");

	List<Pair<StringName, Variant>> state;
	si->get_property_state(state);
	EXPECT_EQ(state.size(), 2);

	bool fallback_valid = false;
	si->property_set_fallback("ok", 1, &fallback_valid);
	EXPECT_TRUE(fallback_valid);
	si->property_set_fallback("no", 1, &fallback_valid);
	EXPECT_FALSE(fallback_valid);
	EXPECT_EQ(si->property_get_fallback("ok", &fallback_valid), Variant(11));
	EXPECT_TRUE(fallback_valid);

	si->refcount_incremented();
	EXPECT_TRUE(si->refcount_decremented());

	const std::vector<std::string> expected_log = { "set hp", "call jump 2", "call jump 1", "notification 5 reversed", "set fallback ok", "set fallback no", "inc", "dec" };
	EXPECT_EQ(lib.log, expected_log);

	memdelete(owner);
	EXPECT_TRUE(freed);
	memdelete(language);
}

TEST_F(ScriptInstanceTest, EmptyTableGivesTheNeutralAnswers) {
	ScriptInstanceInfo table = {};
	ScriptInstance *si = as_instance(create3(&table, nullptr));
	ASSERT_NE(si, nullptr);
	Variant value = "kept";
	EXPECT_FALSE(si->set("a", 1));
	EXPECT_FALSE(si->get("a", value));
	EXPECT_EQ(value, Variant("kept"));
	List<PropertyInfo> properties;
	si->get_property_list(&properties);
	EXPECT_TRUE(properties.is_empty());
	bool valid = true;
	EXPECT_EQ(si->get_property_type("a", &valid), Variant::NIL);
	EXPECT_TRUE(valid); // Untouched.
	PropertyInfo pi(Variant::INT, "a", PROPERTY_HINT_RANGE, "1,2");
	si->validate_property(pi);
	EXPECT_EQ(pi.hint_string, "1,2");
	EXPECT_FALSE(si->property_can_revert("a"));
	EXPECT_FALSE(si->property_get_revert("a", value));
	EXPECT_EQ(si->get_owner(), nullptr);
	List<MethodInfo> methods;
	si->get_method_list(&methods);
	EXPECT_TRUE(methods.is_empty());
	EXPECT_FALSE(si->has_method("a"));
	EXPECT_EQ(si->get_method_argument_count("a", &valid), 0);
	EXPECT_FALSE(valid); // The base behaviour: no script knows the method.
	Callable::CallError ce;
	ce.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
	EXPECT_EQ(si->callp("a", nullptr, 0, ce), Variant());
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL); // Untouched.
	si->notification(1, false);
	valid = true;
	EXPECT_EQ(si->to_string(&valid), "");
	EXPECT_TRUE(valid);
	EXPECT_FALSE(si->refcount_decremented());
	EXPECT_TRUE(si->get_script().is_null());
	EXPECT_FALSE(si->is_placeholder());
	si->property_set_fallback("a", 1, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(si->property_get_fallback("a", &valid), Variant());
	EXPECT_TRUE(valid);
	EXPECT_EQ(si->get_language(), nullptr);
	List<Pair<StringName, Variant>> state;
	si->get_property_state(state);
	EXPECT_TRUE(state.is_empty());
	// A table the library keeps: destruction frees neither it nor anything else.
	memdelete(si);
}

TEST_F(ScriptInstanceTest, WithoutRefcountAnswerAReferenceCountedOwnerIsKept) {
	ScriptInstanceInfo table = {};
	RefCounted *owner = memnew(RefCounted);
	owner->init_ref();
	set_instance(owner, create3(&table, nullptr));
	EXPECT_FALSE(owner->unreference()); // The instance did not agree to the release.
	set_instance(owner, nullptr);
	memdelete(owner);
}

TEST_F(ScriptInstanceTest, EmptyListsAreStillHandedBack) {
	const ScriptInstanceInfo table = full_table();
	LibInstance lib;
	lib.property_count = 0;
	ScriptInstance *si = as_instance(create3(&table, &lib));
	List<PropertyInfo> properties;
	si->get_property_list(&properties);
	EXPECT_TRUE(properties.is_empty());
	EXPECT_EQ(lib.released_properties, lib.properties);
	EXPECT_EQ(lib.released_property_count, 0);
	memdelete(si);
}

TEST_F(ScriptInstanceTest, OlderTablesAreConvertedWithTheirLegacyCallbacks) {
	// Heap tables that the library frees right after the call: the engine keeps its own copies.
	ScriptInstanceInfo1 *v1 = new ScriptInstanceInfo1{};
	v1->get_property_list_func = cb_property_list;
	v1->free_property_list_func = cb_free_property_list1;
	v1->get_method_list_func = cb_method_list;
	v1->free_method_list_func = cb_free_method_list1;
	v1->get_property_type_func = cb_property_type;
	v1->has_method_func = cb_has_method;
	v1->call_func = cb_call;
	v1->notification_func = cb_notification1;
	v1->to_string_func = cb_to_string;
	v1->free_func = cb_free;

	ScriptInstanceInfo2 *v2 = new ScriptInstanceInfo2{};
	v2->get_property_list_func = cb_property_list;
	v2->free_property_list_func = cb_free_property_list1;
	v2->unused_4 = cb_never;
	v2->get_method_list_func = cb_method_list;
	v2->free_method_list_func = cb_free_method_list1;
	v2->unused_12 = cb_never;
	v2->has_method_func = cb_has_method;
	v2->call_func = cb_call;
	v2->notification_func = cb_notification2;
	v2->free_func = cb_free;

	LibInstance lib1;
	LibInstance lib2;
	lib1.values[StringName("hp")] = 1;
	ScriptInstance *si1 = as_instance(create1(v1, &lib1));
	ScriptInstance *si2 = as_instance(create2(v2, &lib2));
	delete v1;
	delete v2;

	for (ScriptInstance *si : { si1, si2 }) {
		List<PropertyInfo> properties;
		si->get_property_list(&properties);
		EXPECT_EQ(properties.size(), 2);
		List<MethodInfo> methods;
		si->get_method_list(&methods);
		EXPECT_EQ(methods.size(), 1);
		EXPECT_TRUE(si->has_method("jump"));
		Callable::CallError ce;
		si->callp("walk", nullptr, 0, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
		si->notification(9, true);
		PropertyInfo pi(Variant::INT, "hp");
		si->validate_property(pi); // Version 2's position 12 is never called.
		EXPECT_EQ(pi.name, "hp");
	}
	bool valid = false;
	EXPECT_EQ(si1->get_property_type("hp", &valid), Variant::INT);
	EXPECT_TRUE(valid);
	EXPECT_EQ(si1->to_string(&valid), "[lib instance]");

	const std::vector<std::string> log1 = { "free properties (legacy)", "free methods (legacy)", "call walk 0", "notification (legacy) 9" };
	const std::vector<std::string> log2 = { "free properties (legacy)", "free methods (legacy)", "call walk 0", "notification 9 reversed" };
	EXPECT_EQ(lib1.log, log1);
	EXPECT_EQ(lib2.log, log2);
	EXPECT_EQ(lib1.released_methods, lib1.methods);

	memdelete(si1);
	memdelete(si2);
	EXPECT_EQ(lib1.log.back(), "free");
	EXPECT_EQ(lib2.log.back(), "free");
}

TEST_F(ScriptInstanceTest, ObjectScriptInstanceLookupNeedsTheSameLanguage) {
	const ScriptInstanceInfo table = full_table();
	LibInstance lib;
	ScriptLanguageExtension *language = make_language();
	ScriptLanguageExtension *other = make_language();
	lib.language = language;
	Object owner;

	EXPECT_EQ(get_instance(nullptr, language), nullptr);
	EXPECT_EQ(get_instance(&owner, language), nullptr); // No script instance.
	set_instance(&owner, create3(&table, &lib));
	EXPECT_EQ(get_instance(&owner, nullptr), nullptr);
	EXPECT_EQ(get_instance(&owner, other), nullptr);
	Object not_a_language;
	EXPECT_EQ(get_instance(&owner, &not_a_language), nullptr);
	EXPECT_EQ(get_instance(&owner, language), &lib);

	// A placeholder of the same language carries no library data.
	auto placeholder_create = (ZVExtensionScriptInstancePtr(*)(ZVExtensionObjectPtr, ZVExtensionObjectPtr, ZVExtensionObjectPtr))ZVExtension::get_proc_address("placeholder_script_instance_create");
	set_instance(&owner, placeholder_create(language, nullptr, &owner));
	EXPECT_EQ(get_instance(&owner, language), nullptr);

	ErrorCapture capture;
	set_instance(nullptr, nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Parameter \"p_object\" is null.");

	set_instance(&owner, nullptr);
	EXPECT_EQ(owner.get_script_instance(), nullptr);
	memdelete(language);
	memdelete(other);
}

TEST_F(ScriptInstanceTest, PlaceholdersAreMadeAndUpdatedThroughTheInterface) {
	auto placeholder_create = (ZVExtensionScriptInstancePtr(*)(ZVExtensionObjectPtr, ZVExtensionObjectPtr, ZVExtensionObjectPtr))ZVExtension::get_proc_address("placeholder_script_instance_create");
	auto placeholder_update = (void (*)(ZVExtensionScriptInstancePtr, ZVExtensionConstTypePtr, ZVExtensionConstTypePtr))ZVExtension::get_proc_address("placeholder_script_instance_update");
	ASSERT_NE(placeholder_create, nullptr);
	ASSERT_NE(placeholder_update, nullptr);

	ScriptLanguageExtension *language = make_language();
	Object owner;
	Object not_a_script;
	ScriptInstance *si = as_instance(placeholder_create(language, &not_a_script, &owner));
	PlaceHolderScriptInstance *placeholder = dynamic_cast<PlaceHolderScriptInstance *>(si);
	ASSERT_NE(placeholder, nullptr);
	EXPECT_EQ(placeholder->get_language(), language);
	EXPECT_EQ(placeholder->get_owner(), &owner);
	EXPECT_TRUE(placeholder->get_script().is_null()); // Not a script: no script.

	Array properties;
	properties.push_back(PropertyInfo(Variant::INT, "hp").operator Dictionary());
	properties.push_back(PropertyInfo(Variant::STRING, "title").operator Dictionary());
	Dictionary values;
	values["title"] = "Knight";
	values["hp"] = 30;
	placeholder_update(si, &properties, &values);
	Variant got;
	EXPECT_TRUE(placeholder->get("title", got));
	EXPECT_EQ(got, Variant("Knight"));
	List<PropertyInfo> list;
	placeholder->get_property_list(&list);
	ASSERT_EQ(list.size(), 2);
	EXPECT_EQ(list.back()->get().name, "title");

	// Anything but a placeholder is refused, and nothing changes.
	const ScriptInstanceInfo table = {};
	ScriptInstance *not_placeholder = as_instance(create3(&table, nullptr));
	for (ScriptInstance *target : { not_placeholder, static_cast<ScriptInstance *>(nullptr) }) {
		ErrorCapture capture;
		placeholder_update(target, &properties, &values);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Parameter \"placeholder\" is null.");
		EXPECT_EQ(capture.last().message, "Unable to update placeholder, expected a PlaceHolderScriptInstance but received an invalid type.");
	}
	memdelete(not_placeholder);
	memdelete(si);
	memdelete(language);
}
