#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> &hook_log() {
	static std::vector<std::string> log;
	return log;
}

// A binder over a plain function, enough to drive calls by name.
class ObjTestBind : public MethodBind {
public:
	typedef Variant (*Function)(Object *p_object, const Variant **p_args, int p_argcount);

private:
	Function function;

public:
	Variant call(Object *p_object, const Variant **p_args, int p_argcount, Callable::CallError &r_error) const override {
		if (p_argcount > get_argument_count()) {
			r_error.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
			r_error.expected = get_argument_count();
			return Variant();
		}
		if (p_argcount < get_argument_count()) {
			r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
			r_error.expected = get_argument_count();
			return Variant();
		}
		r_error.error = Callable::CallError::CALL_OK;
		return function(p_object, p_args, p_argcount);
	}

	ObjTestBind(const char *p_name, int p_argcount, bool p_const, Function p_function) :
			function(p_function) {
		set_name(p_name);
		set_argument_count(p_argcount);
		_set_const(p_const);
		_set_returns(true);
	}
};

class HookA : public Object {
	ZVCLASS(HookA, Object);

protected:
	bool _set(const StringName &p_name, const Variant &p_value) {
		hook_log().push_back("A_set");
		if (p_name == StringName("a_prop")) {
			a_value = p_value;
			return true;
		}
		return false;
	}
	bool _get(const StringName &p_name, Variant &r_value) const {
		if (p_name == StringName("a_prop")) {
			r_value = a_value;
			return true;
		}
		return false;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const {
		p_list->push_back(PropertyInfo(Variant::INT, "a_prop"));
	}
	bool _property_can_revert(const StringName &p_name) const {
		return p_name == StringName("a_prop");
	}
	bool _property_get_revert(const StringName &p_name, Variant &r_value) const {
		if (p_name == StringName("a_prop")) {
			r_value = 7;
			return true;
		}
		return false;
	}
	void _validate_property(PropertyInfo &p_property) const {
		if (p_property.name == "a_prop") {
			p_property.usage = PROPERTY_USAGE_NO_EDITOR;
		}
	}
	void _notification(int p_what) {
		hook_log().push_back("A" + std::to_string(p_what));
	}

	static void _bind_methods() {
		hook_log().push_back("bind_A");
		ClassDB::bind_method_custom(get_class_static(), memnew(ObjTestBind("add", 2, true, [](Object *, const Variant **p_args, int) -> Variant {
			return int64_t(*p_args[0]) + int64_t(*p_args[1]);
		})));
		ClassDB::bind_method_custom(get_class_static(), memnew(ObjTestBind("bump", 0, false, [](Object *p_object, const Variant **, int) -> Variant {
			static_cast<HookA *>(p_object)->bumps++;
			return Variant();
		})));
	}

public:
	Variant a_value;
	int bumps = 0;
};

// Declares no hooks at all.
class HookB : public HookA {
	ZVCLASS(HookB, HookA);

protected:
	static void _bind_methods() { hook_log().push_back("bind_B"); }
};

class HookC : public HookB {
	ZVCLASS(HookC, HookB);

protected:
	bool _set(const StringName &p_name, const Variant &p_value) {
		hook_log().push_back("C_set");
		if (p_name == StringName("c_prop")) {
			c_value = p_value;
			return true;
		}
		return false;
	}
	void _notification(int p_what) {
		hook_log().push_back("C" + std::to_string(p_what));
	}
	static void _bind_methods() { hook_log().push_back("bind_C"); }

public:
	Variant c_value;
};

class HookSibling : public HookA {
	ZVCLASS(HookSibling, HookA);
};

class Plain : public Object {
	ZVCLASS(Plain, Object);
};

class ObjectTest : public ::testing::Test {
protected:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		ClassDB::register_class<HookC>();
		ClassDB::register_class<HookSibling>();
		ClassDB::register_class<Plain>();
		hook_log().clear();
	}
};

/* Class macro */

TEST_F(ObjectTest, FirstUseRegistersAncestorsOnceInOrder) {
	// Registration happened in SetUp; the binding functions ran root first.
	EXPECT_TRUE(ClassDB::class_exists("HookA"));
	EXPECT_EQ(ClassDB::get_parent_class("HookC"), StringName("HookB"));
	EXPECT_EQ(ClassDB::get_parent_class("HookB"), StringName("HookA"));
	EXPECT_EQ(ClassDB::get_parent_class("Object"), StringName());

	HookC *c = memnew(HookC);
	EXPECT_EQ(hook_log(), std::vector<std::string>({ "A0", "C0" })); // No binding again.
	memdelete(c);
}

class OrderA : public Object {
	ZVCLASS(OrderA, Object);

protected:
	static void _bind_methods() { hook_log().push_back("bind_OrderA"); }
};

class OrderB : public OrderA {
	ZVCLASS(OrderB, OrderA);
};

class OrderC : public OrderB {
	ZVCLASS(OrderC, OrderB);

protected:
	static void _bind_methods() { hook_log().push_back("bind_OrderC"); }
};

// Nothing else touches these classes, so the first initializer call registers them.
TEST(ObjectClassMacro, InitializerRegistersRootFirstOnce) {
	if (!StringName::is_configured()) {
		StringName::setup();
	}
	if (ClassDB::class_exists("OrderC")) {
		GTEST_SKIP() << "Registration happens once per process.";
	}
	hook_log().clear();
	OrderC::initialize_class();
	EXPECT_EQ(hook_log(), std::vector<std::string>({ "bind_OrderA", "bind_OrderC" }));
	OrderC::initialize_class();
	OrderA::initialize_class();
	EXPECT_EQ(hook_log().size(), 2u);
	EXPECT_EQ(ClassDB::get_parent_class("OrderC"), StringName("OrderB"));
	EXPECT_FALSE(ClassDB::is_class_exposed("OrderB")); // Added, never registered.
}

TEST_F(ObjectTest, SetChainStopsAtFirstTaker) {
	HookC *c = memnew(HookC);
	hook_log().clear();

	bool valid = false;
	c->set("a_prop", 3, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(hook_log(), std::vector<std::string>({ "A_set" }));
	EXPECT_EQ(int64_t(c->get("a_prop")), 3);

	hook_log().clear();
	c->set("c_prop", 4, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(hook_log(), std::vector<std::string>({ "A_set", "C_set" }));
	EXPECT_EQ(int64_t(c->c_value), 4);

	c->set("nobody", 1, &valid);
	EXPECT_FALSE(valid);
	Variant v = c->get("nobody", &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(v.get_type(), Variant::NIL);
	memdelete(c);
}

TEST_F(ObjectTest, ClassWithoutHooksAnswersFalse) {
	Plain *p = memnew(Plain);
	bool valid = true;
	p->set("x", 1, &valid);
	EXPECT_FALSE(valid);
	EXPECT_FALSE(p->property_can_revert("x"));
	EXPECT_EQ(p->property_get_revert("x").get_type(), Variant::NIL);

	List<PropertyInfo> list;
	p->get_property_list(&list);
	ASSERT_EQ(list.size(), 2);
	EXPECT_EQ(list.front()->get().name, "Plain");
	EXPECT_EQ(list.front()->get().usage, uint32_t(PROPERTY_USAGE_CATEGORY));
	EXPECT_EQ(list.front()->get().hint_string, "Plain");
	EXPECT_EQ(list.back()->get().name, "script");
	EXPECT_EQ(list.back()->get().class_name, StringName("Script"));
	EXPECT_EQ(list.back()->get().usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NEVER_DUPLICATE));
	memdelete(p);
}

TEST_F(ObjectTest, PropertyListOrderAndRevert) {
	HookC *c = memnew(HookC);
	List<PropertyInfo> forward;
	c->get_property_list(&forward);
	std::vector<std::string> names;
	for (const PropertyInfo &pi : forward) {
		names.push_back(pi.name.utf8().get_data());
	}
	EXPECT_EQ(names, std::vector<std::string>({ "HookA", "a_prop", "HookB", "HookC", "script" }));

	List<PropertyInfo> reversed;
	c->get_property_list(&reversed, true);
	names.clear();
	for (const PropertyInfo &pi : reversed) {
		names.push_back(pi.name.utf8().get_data());
	}
	EXPECT_EQ(names, std::vector<std::string>({ "HookC", "HookB", "HookA", "a_prop", "script" }));

	EXPECT_TRUE(c->property_can_revert("a_prop"));
	EXPECT_EQ(int64_t(c->property_get_revert("a_prop")), 7);

	PropertyInfo pi(Variant::INT, "a_prop");
	c->validate_property(pi);
	EXPECT_EQ(pi.usage, uint32_t(PROPERTY_USAGE_NO_EDITOR));
	memdelete(c);
}

TEST_F(ObjectTest, NotificationOrder) {
	HookC *c = memnew(HookC);
	hook_log().clear();
	c->notification(42);
	EXPECT_EQ(hook_log(), std::vector<std::string>({ "A42", "C42" }));
	hook_log().clear();
	c->notification(42, true);
	EXPECT_EQ(hook_log(), std::vector<std::string>({ "C42", "A42" }));
	hook_log().clear();
	memdelete(c);
	EXPECT_EQ(hook_log(), std::vector<std::string>({ "C1", "A1", "C3", "A3" }));
}

TEST_F(ObjectTest, CastsAndClassTests) {
	HookC *c = memnew(HookC);
	Object *as_object = c;
	EXPECT_EQ(Object::cast_to<HookA>(as_object), c);
	EXPECT_EQ(Object::cast_to<HookC>(as_object), c);
	EXPECT_EQ(Object::cast_to<HookSibling>(as_object), nullptr);
	EXPECT_EQ(Object::cast_to<HookA>((Object *)nullptr), nullptr);
	const Object *as_const = c;
	EXPECT_EQ(Object::cast_to<HookB>(as_const), c);

	EXPECT_TRUE(c->is_class("HookC"));
	EXPECT_TRUE(c->is_class("HookA"));
	EXPECT_TRUE(c->is_class("Object"));
	EXPECT_FALSE(c->is_class("HookSibling"));
	EXPECT_EQ(c->get_class(), "HookC");
	EXPECT_EQ(HookC::get_class_static(), StringName("HookC"));
	EXPECT_EQ(&HookC::get_class_static(), &HookC::get_class_static());
	EXPECT_EQ(c->get_saved_class_name(), "HookC");
	EXPECT_EQ(c->get_exposed_class_name(nullptr), StringName("HookC"));
	memdelete(c);
}

/* Calls */

TEST_F(ObjectTest, CallsByName) {
	HookC *c = memnew(HookC);
	EXPECT_TRUE(c->has_method("add"));
	EXPECT_TRUE(c->has_method("free"));
	EXPECT_FALSE(c->has_method("nope"));

	bool valid = false;
	EXPECT_EQ(c->get_method_argument_count("add", &valid), 2);
	EXPECT_TRUE(valid);
	EXPECT_EQ(c->get_method_argument_count("free", &valid), 0);
	EXPECT_TRUE(valid);
	EXPECT_EQ(c->get_method_argument_count("nope", &valid), 0);
	EXPECT_FALSE(valid);

	EXPECT_EQ(int64_t(c->call("add", 2, 3)), 5);

	Callable::CallError ce;
	Variant a = 1;
	const Variant *args[] = { &a };
	Variant r = c->callp("add", args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(c->call("add", 1).get_type(), Variant::NIL);

	c->callp("nope", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);

	c->call_const("bump", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
	EXPECT_EQ(c->bumps, 0);
	c->call_const("free", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
	const Variant two = 2;
	const Variant *const_args[] = { &two, &two };
	EXPECT_EQ(int64_t(c->call_const("add", const_args, 2, ce)), 4);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	List<MethodInfo> methods;
	c->get_method_list(&methods);
	ASSERT_EQ(methods.size(), 2 + 49); // Its own two, then the 49 that Object binds.
	EXPECT_EQ(methods.front()->get().name, "add");
	EXPECT_EQ(methods.front()->get().flags, uint32_t(METHOD_FLAGS_DEFAULT | METHOD_FLAG_CONST));

	const ObjectID id = c->get_instance_id();
	c->callp("free", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

TEST_F(ObjectTest, CallvReportsFailures) {
	HookC *c = memnew(HookC);
	Array args;
	args.push_back(4);
	args.push_back(5);
	EXPECT_EQ(int64_t(c->callv("add", args)), 9);

	ErrorCapture capture;
	EXPECT_EQ(c->callv("nope", Array()).get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Error calling method from 'callv': 'HookC::nope': Method not found.");
	memdelete(c);
}

TEST_F(ObjectTest, FreeByNameRefusesReferenceCounted) {
	Ref<RefCounted> rc;
	rc.instantiate();
	ErrorCapture capture;
	Callable::CallError ce;
	rc->callp("free", nullptr, 0, ce);
	EXPECT_NE(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(rc->get_reference_count(), 1);
}

/* Metadata */

TEST_F(ObjectTest, MetadataRules) {
	Plain *p = memnew(Plain);
	ErrorCapture capture;

	p->set_meta("foo", 5);
	EXPECT_TRUE(p->has_meta("foo"));
	EXPECT_EQ(int64_t(p->get_meta("foo")), 5);
	EXPECT_EQ(int64_t(p->get("metadata/foo")), 5);

	p->set_meta("1abc", 1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Invalid metadata identifier: '1abc'.");
	EXPECT_FALSE(p->has_meta("1abc"));

	capture.clear();
	EXPECT_EQ(p->get_meta("missing").get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "The object does not have any 'meta' values with the key 'missing'.");
	capture.clear();
	EXPECT_EQ(int64_t(p->get_meta("missing", 3)), 3);
	EXPECT_TRUE(capture.empty());

	// Set through the property keeps a NIL value; only set_meta removes keys.
	p->set("metadata/foo", Variant());
	EXPECT_TRUE(p->has_meta("foo"));
	EXPECT_EQ(p->get_meta("foo", 9).get_type(), Variant::NIL); // The stored NIL, not the default.
	p->set_meta("foo", Variant());
	EXPECT_FALSE(p->has_meta("foo"));
	p->set_meta("absent", Variant());
	EXPECT_FALSE(p->has_meta("absent"));

	p->set("metadata/bar", 8);
	p->set_meta("_hidden", 1);
	List<StringName> keys;
	p->get_meta_list(&keys);
	ASSERT_EQ(keys.size(), 2);
	EXPECT_EQ(keys.front()->get(), StringName("bar"));
	EXPECT_EQ(keys.back()->get(), StringName("_hidden"));

	List<PropertyInfo> list;
	p->get_property_list(&list);
	EXPECT_EQ(list.back()->get().name, "metadata/_hidden");
	EXPECT_EQ(list.back()->get().type, Variant::INT);

	Plain *copy = memnew(Plain);
	copy->set_meta("bar", 1);
	copy->set_meta("other", 2);
	copy->copy_meta_from(p);
	EXPECT_EQ(int64_t(copy->get_meta("bar")), 8);
	EXPECT_EQ(int64_t(copy->get_meta("_hidden")), 1);
	EXPECT_TRUE(copy->has_meta("other"));

	p->remove_meta("bar");
	EXPECT_FALSE(p->has_meta("bar"));
	bool valid = true;
	p->get("metadata/bar", &valid);
	EXPECT_FALSE(valid);
	EXPECT_TRUE(capture.empty());
	memdelete(copy);
	memdelete(p);
}

TEST_F(ObjectTest, KeyedAndIndexedAccess) {
	HookA *a = memnew(HookA);
	bool valid = false;
	a->set_keyed(String("a_prop"), 11, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int64_t(a->get_keyed(StringName("a_prop"), &valid)), 11);
	EXPECT_TRUE(valid);
	a->set_keyed(5, 1, &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(a->get_keyed(5, &valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);

	Vector<StringName> path;
	EXPECT_EQ(a->get_indexed(path, &valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
	path.push_back("a_prop");
	a->set_indexed(path, 12, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int64_t(a->get_indexed(path, &valid)), 12);
	EXPECT_TRUE(valid);
	memdelete(a);
}

TEST_F(ObjectTest, IndexedPathsWriteValueMembersBack) {
	Object *o = memnew(Object);
	Dictionary inner;
	inner["size"] = Vector2(1, 2);
	o->set_meta("pos", Vector2(3, 4));
	o->set_meta("dict", inner);
	bool valid = false;

	const Vector<StringName> pos_x = { "metadata/pos", "x" };
	o->set_indexed(pos_x, 5.0, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(Vector2(o->get_meta("pos")), Vector2(5, 4));
	EXPECT_EQ(double(o->get_indexed(pos_x, &valid)), 5.0);
	EXPECT_TRUE(valid);

	// Three levels: object -> dictionary entry -> vector component.
	const Vector<StringName> size_y = { "metadata/dict", "size", "y" };
	o->set_indexed(size_y, 9.0, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(Vector2(Dictionary(o->get_meta("dict"))["size"]), Vector2(1, 9));
	EXPECT_EQ(double(o->get_indexed(size_y, &valid)), 9.0);

	// A missing member in the middle writes nothing back.
	const Vector<StringName> bad = { "metadata/pos", "nope", "x" };
	o->set_indexed(bad, 1.0, &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(Vector2(o->get_meta("pos")), Vector2(5, 4));
	EXPECT_EQ(o->get_indexed(bad, &valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
	// A missing first property stops at once.
	const Vector<StringName> missing = { "metadata/none", "x" };
	o->set_indexed(missing, 1.0, &valid);
	EXPECT_FALSE(valid);
	memdelete(o);
}

/* Text and translation */

TEST_F(ObjectTest, TextFormAndTranslationFallback) {
	Object *o = memnew(Object);
	EXPECT_EQ(o->to_string(), "<Object#" + String::num_int64((int64_t)(uint64_t)o->get_instance_id()) + ">");
	EXPECT_EQ(o->tr("hello"), "hello");
	o->set_message_translation(false);
	EXPECT_FALSE(o->can_translate_messages());
	EXPECT_EQ(o->tr_n("apple", "apples", 1), "apple");
	EXPECT_EQ(o->tr_n("apple", "apples", 0), "apples");
	EXPECT_EQ(o->tr_n("apple", "apples", 2), "apples");
	o->set_translation_domain("menu");
	EXPECT_EQ(o->get_translation_domain(), StringName("menu"));
	memdelete(o);
}

TEST_F(ObjectTest, ScriptPropertyRefusesNonScripts) {
	Object *o = memnew(Object);
	Object *not_a_script = memnew(Object);
	ErrorCapture capture;
	o->set("script", Variant(not_a_script));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"s.is_null()\" is true.");
	EXPECT_EQ(capture.last().message, "Cannot set object script. Parameter should be null or a reference to a valid script.");
	EXPECT_EQ(o->get_script().get_type(), Variant::NIL);
	memdelete(not_a_script);
	memdelete(o);
}

/* Instance bindings */

struct BindingLog {
	int created = 0;
	std::vector<void *> freed;
};

BindingLog binding_log;

void *log_create(void *p_token, void *) {
	binding_log.created++;
	return p_token;
}

void log_free(void *p_token, void *, void *) {
	binding_log.freed.push_back(p_token);
}

TEST_F(ObjectTest, InstanceBindings) {
	binding_log = BindingLog();
	Object::InstanceBindingCallbacks callbacks;
	callbacks.create_callback = log_create;
	callbacks.free_callback = log_free;
	int t1, t2, t3;

	Object *o = memnew(Object);
	EXPECT_EQ(o->get_instance_binding(&t1, nullptr), nullptr);
	EXPECT_FALSE(o->has_instance_binding(&t1));

	EXPECT_EQ(o->get_instance_binding(&t1, &callbacks), &t1);
	EXPECT_EQ(o->get_instance_binding(&t1, &callbacks), &t1);
	EXPECT_EQ(binding_log.created, 1);
	o->get_instance_binding(&t2, &callbacks);
	o->get_instance_binding(&t3, &callbacks);
	EXPECT_TRUE(o->has_instance_binding(&t2));

	o->free_instance_binding(&t2);
	EXPECT_EQ(binding_log.freed, std::vector<void *>({ &t2 }));
	EXPECT_FALSE(o->has_instance_binding(&t2));
	EXPECT_EQ(o->get_instance_binding(&t1, nullptr), &t1);
	EXPECT_EQ(o->get_instance_binding(&t3, nullptr), &t3);
	o->free_instance_binding(&t2); // Absent: nothing.

	ErrorCapture capture;
	o->set_instance_binding(&t2, &t2, &callbacks);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"_instance_bindings != nullptr && _instance_bindings[0].binding != nullptr\" is true.");

	memdelete(o);
	// Freed in record order at destruction.
	EXPECT_EQ(binding_log.freed, std::vector<void *>({ &t2, &t1, &t3 }));
}

TEST_F(ObjectTest, SetInstanceBindingReusesClearedFirstRecord) {
	binding_log = BindingLog();
	Object::InstanceBindingCallbacks callbacks;
	callbacks.free_callback = log_free; // No create callback: the binding stays null.
	int t1, t2, t3;

	Object *o = memnew(Object);
	o->get_instance_binding(&t1, &callbacks);
	o->get_instance_binding(&t2, &callbacks);
	o->set_instance_binding(&t3, &t3, &callbacks);
	EXPECT_EQ(o->get_instance_binding(&t3, nullptr), &t3);
	EXPECT_FALSE(o->has_instance_binding(&t1));
	EXPECT_TRUE(o->has_instance_binding(&t2));
	memdelete(o);
	EXPECT_EQ(binding_log.freed.size(), 2u);
}

/* Class registry */

class Abstract : public Object {
	ZVCLASS(Abstract, Object);
};

class Virtual : public Object {
	ZVCLASS(Virtual, Object);
};

class OnlyAdded : public Object {
	ZVCLASS(OnlyAdded, Object);
};

// Its constructor uses the registry, writing included.
class SelfRegistering : public Object {
	ZVCLASS(SelfRegistering, Object);

public:
	SelfRegistering() {
		ClassDB::class_exists("Object");
		ClassDB::register_class<Plain>();
	}
};

class ClassDBTest : public ObjectTest {
protected:
	void SetUp() override {
		ObjectTest::SetUp();
		ClassDB::register_abstract_class<Abstract>();
		ClassDB::register_class<Virtual>(true);
		OnlyAdded::initialize_class();
		ClassDB::register_class<SelfRegistering>();
	}
};

TEST_F(ClassDBTest, InstantiateByName) {
	Object *obj = ClassDB::instantiate("HookC");
	ASSERT_NE(obj, nullptr);
	EXPECT_EQ(obj->get_class_name(), StringName("HookC"));
	memdelete(obj);

	Object *self = ClassDB::instantiate("SelfRegistering");
	ASSERT_NE(self, nullptr);
	memdelete(self);
}

struct InstantiateFailure {
	const char *class_name;
	bool unexposed;
	const char *error;
	const char *message;
};

TEST_F(ClassDBTest, InstantiateFailures) {
	const InstantiateFailure cases[] = {
		{ "Abstract", false, "Parameter \"ti->creation_func\" is null.", "Class 'Abstract' or its base class cannot be instantiated." },
		{ "OnlyAdded", false, "Condition \"!ti->exposed\" is true. Returning: nullptr", "Class 'OnlyAdded' isn't exposed." },
		{ "OnlyAdded", true, "Parameter \"ti->creation_func\" is null.", "Class 'OnlyAdded' or its base class cannot be instantiated." },
		{ "NoSuchClass", false, "Parameter \"ti\" is null.", "Cannot get class 'NoSuchClass'." },
	};
	for (const InstantiateFailure &c : cases) {
		SCOPED_TRACE(c.class_name);
		ErrorCapture capture;
		Object *obj = c.unexposed ? ClassDB::instantiate_unexposed(c.class_name) : ClassDB::instantiate(c.class_name);
		EXPECT_EQ(obj, nullptr);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, c.error);
		EXPECT_EQ(capture.last().message, c.message);
		EXPECT_EQ(capture.last().function, "_instantiate_internal");
	}

	ClassDB::set_class_enabled("Plain", false);
	{
		ErrorCapture capture;
		EXPECT_EQ(ClassDB::instantiate("Plain"), nullptr);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"ti->disabled\" is true. Returning: nullptr");
		EXPECT_EQ(capture.last().message, "Class 'Plain' is disabled.");
		EXPECT_FALSE(ClassDB::is_class_enabled("Plain"));
	}
	ClassDB::set_class_enabled("Plain", true);
	EXPECT_TRUE(ClassDB::is_class_enabled("Plain"));
}

TEST_F(ClassDBTest, StatusQueries) {
	EXPECT_TRUE(ClassDB::can_instantiate("Virtual"));
	EXPECT_TRUE(ClassDB::is_virtual("Virtual"));
	EXPECT_FALSE(ClassDB::is_abstract("Virtual"));
	EXPECT_TRUE(ClassDB::is_abstract("Abstract"));
	EXPECT_FALSE(ClassDB::can_instantiate("Abstract"));
	EXPECT_FALSE(ClassDB::is_virtual("HookC"));
	EXPECT_TRUE(ClassDB::is_class_exposed("HookC"));
	EXPECT_FALSE(ClassDB::is_class_exposed("OnlyAdded"));
	EXPECT_FALSE(ClassDB::is_class_runtime("HookC"));
	EXPECT_EQ(ClassDB::get_api_type("HookC"), ClassDB::API_CORE);

	ErrorCapture capture;
	EXPECT_FALSE(ClassDB::can_instantiate("NoSuchClass"));
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: false");
	EXPECT_EQ(capture.last().message, "Cannot get class 'NoSuchClass'.");
	EXPECT_EQ(ClassDB::get_api_type("NoSuchClass"), ClassDB::API_NONE);
	EXPECT_EQ(capture.last().error, "Parameter \"ti\" is null.");
	EXPECT_EQ(ClassDB::get_parent_class("NoSuchClass"), StringName());
	EXPECT_EQ(capture.count(), 3u);
	EXPECT_EQ(ClassDB::get_parent_class_nocheck("NoSuchClass"), StringName());
	EXPECT_EQ(capture.count(), 3u);
}

TEST_F(ClassDBTest, AddingTwiceAndMissingParent) {
	ErrorCapture capture;
	ClassDB::_add_class("HookA", "Object");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"classes.has(name)\" is true.");
	EXPECT_EQ(capture.last().message, "Class 'HookA' already exists.");
	EXPECT_TRUE(ClassDB::has_method("HookA", "add")); // The first record keeps its bindings.

	if (ClassDB::class_exists("Orphan")) {
		GTEST_SKIP() << "Registration happens once per process.";
	}
	capture.clear();
	ClassDB::_add_class("Orphan", "NeverRegistered");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"!classes.has(ti.inherits)\" is true.");
	EXPECT_TRUE(ClassDB::class_exists("Orphan"));
	EXPECT_EQ(ClassDB::get_parent_class("Orphan"), StringName("NeverRegistered"));
	EXPECT_FALSE(ClassDB::is_parent_class("Orphan", "NeverRegistered"));
	EXPECT_TRUE(ClassDB::is_parent_class("Orphan", "Orphan"));
	EXPECT_FALSE(ClassDB::is_parent_class("NeverRegistered", "NeverRegistered"));
}

TEST_F(ClassDBTest, InheritanceQueries) {
	Vector<StringName> chain;
	chain.push_back("before");
	ASSERT_TRUE(ClassDB::get_inheritance_chain("HookC", chain));
	ASSERT_EQ(chain.size(), 5);
	EXPECT_EQ(chain[0], StringName("before"));
	EXPECT_EQ(chain[1], StringName("HookC"));
	EXPECT_EQ(chain[4], StringName("Object"));
	EXPECT_FALSE(ClassDB::get_inheritance_chain("NoSuchClass", chain));

	Vector<StringName> inheriters;
	ClassDB::get_inheriters_from_class("HookA", inheriters);
	EXPECT_EQ(inheriters.size(), 3); // HookB, HookC, HookSibling
	EXPECT_EQ(inheriters.find("HookA"), -1);

	List<StringName> direct;
	ClassDB::get_direct_inheriters_from_class("HookA", &direct);
	ASSERT_EQ(direct.size(), 2);
	EXPECT_EQ(direct.front()->get(), StringName("HookB"));
	EXPECT_EQ(direct.back()->get(), StringName("HookSibling"));

	List<StringName> all;
	all.push_back("zzz");
	ClassDB::get_class_list(&all);
	StringName previous;
	for (const StringName &name : all) {
		EXPECT_FALSE(StringName::TextCompare()(name, previous));
		previous = name;
	}
	EXPECT_EQ(all.back()->get(), StringName("zzz"));
}

TEST_F(ClassDBTest, CompatibilityNames) {
	ClassDB::add_compatibility_class("OldPlain", "Plain");
	EXPECT_EQ(ClassDB::get_compatibility_class("OldPlain"), StringName("Plain"));
	EXPECT_EQ(ClassDB::get_compatibility_remapped_class("OldPlain"), StringName("Plain"));
	EXPECT_EQ(ClassDB::get_compatibility_remapped_class("HookA"), StringName("HookA"));
	EXPECT_EQ(ClassDB::get_compatibility_remapped_class("Unknown"), StringName("Unknown"));

	Object *obj = ClassDB::instantiate("OldPlain");
	ASSERT_NE(obj, nullptr);
	EXPECT_EQ(obj->get_class_name(), StringName("Plain"));
	memdelete(obj);
}

TEST_F(ClassDBTest, ResourceExtensionsFirstClaimStays) {
	ClassDB::add_resource_base_extension("tst", "HookA");
	ClassDB::add_resource_base_extension("tst", "HookC");
	ClassDB::add_resource_base_extension("sib", "HookSibling");
	EXPECT_TRUE(ClassDB::is_resource_extension("tst"));
	List<String> for_c;
	ClassDB::get_extensions_for_type("HookC", &for_c);
	ASSERT_EQ(for_c.size(), 1);
	EXPECT_EQ(for_c.front()->get(), "tst");
	List<String> for_a;
	ClassDB::get_extensions_for_type("HookA", &for_a);
	EXPECT_EQ(for_a.size(), 2); // Its own and a descendant's.
}

TEST_F(ClassDBTest, ObjectRegistration) {
	EXPECT_TRUE(ClassDB::has_signal("Object", "script_changed"));
	EXPECT_TRUE(ClassDB::has_signal("HookC", "property_list_changed"));
	List<MethodInfo> signals;
	ClassDB::get_signal_list("Object", &signals);
	EXPECT_EQ(signals.size(), 2);

	List<String> constants;
	ClassDB::get_integer_constant_list("Object", &constants, true);
	EXPECT_EQ(constants.size(), 8);
	List<StringName> flags;
	ClassDB::get_enum_constants("Object", "ConnectFlags", &flags);
	EXPECT_EQ(flags.size(), 5);
	bool found = false;
	EXPECT_EQ(ClassDB::get_integer_constant("HookC", "CONNECT_APPEND_SOURCE_OBJECT", &found), 16);
	EXPECT_TRUE(found);
	EXPECT_EQ(ClassDB::get_integer_constant("Object", "NOTIFICATION_EXTENSION_RELOADED", &found), 2);
}

TEST_F(ClassDBTest, LockUpgradeIsFatal) {
	EXPECT_DEATH(
			{
				ClassDB::Lock read_lock(ClassDB::Lock::READ);
				ClassDB::Lock write_lock(ClassDB::Lock::WRITE);
			},
			"Lock can't be upgraded from read to write.");
}

TEST_F(ClassDBTest, NestedLocksOnOneThread) {
	ClassDB::Lock write_lock(ClassDB::Lock::WRITE);
	ClassDB::Lock nested_write(ClassDB::Lock::WRITE);
	ClassDB::Lock nested_read(ClassDB::Lock::READ);
	EXPECT_TRUE(ClassDB::class_exists("Object"));
}

} // namespace
