#include "core/core_bind.h"

#include "core/object/class_db.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

std::string text_of(const String &p_text) {
	return p_text.utf8().get_data();
}

std::vector<std::string> texts_of(const PackedStringArray &p_list) {
	std::vector<std::string> ret;
	for (const String &s : p_list) {
		ret.push_back(text_of(s));
	}
	return ret;
}

// A small hierarchy: a plain base with properties, constants, enums and a signal,
// a reference-counted child, a derived class without descendants.
class CbcBase : public Object {
	ZVCLASS(CbcBase, Object);

protected:
	static void _bind_methods() {
		const StringName cls = get_class_static();
		ClassDB::bind_method(D_METHOD("set_value", "value"), &CbcBase::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &CbcBase::get_value);
		ClassDB::bind_method(D_METHOD("pick", "a", "b"), &CbcBase::pick, DEFVAL(5));
		ClassDB::bind_static_method(cls, D_METHOD("twice", "value"), &CbcBase::twice);
		ClassDB::bind_static_method(cls, D_METHOD("join", "a", "b"), &CbcBase::join);
		ClassDB::add_property(cls, PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
		ClassDB::add_property(cls, PropertyInfo(Variant::INT, "read_only"), StringName(), "get_value");
		ClassDB::add_signal(cls, MethodInfo("changed", PropertyInfo(Variant::INT, "amount")));
		ClassDB::bind_integer_constant(cls, "Mode", "MODE_A", 1);
		ClassDB::bind_integer_constant(cls, "Mode", "MODE_B", 2);
		ClassDB::bind_integer_constant(cls, "Flags", "FLAG_X", 4, true);
		ClassDB::bind_integer_constant(cls, StringName(), "LONE", 9);
	}

public:
	int64_t value = 3;
	void set_value(int64_t p_value) { value = p_value; }
	int64_t get_value() const { return value; }
	int64_t pick(int64_t p_a, int64_t p_b) const { return p_a * 10 + p_b; }
	static int64_t twice(int64_t p_value) { return p_value * 2; }
	static String join(const String &p_a, const String &p_b) { return p_a + "|" + p_b; }
};

class CbcChild : public CbcBase {
	ZVCLASS(CbcChild, CbcBase);

protected:
	static void _bind_methods() {
		const StringName cls = get_class_static();
		ClassDB::bind_method(D_METHOD("child_only"), &CbcChild::child_only);
		ClassDB::bind_integer_constant(cls, "Mode", "MODE_C", 3);
		ClassDB::add_signal(cls, MethodInfo("child_signal"));
	}

public:
	void child_only() {}
};

class CbcCounted : public RefCounted {
	ZVCLASS(CbcCounted, RefCounted);

protected:
	static void _bind_methods() {}

public:
	static inline int alive = 0;
	CbcCounted() { alive++; }
	~CbcCounted() { alive--; }
};

class CbcAbstract : public Object {
	ZVCLASS(CbcAbstract, Object);

protected:
	static void _bind_methods() {}
};

void register_classes() {
	static std::once_flag once;
	std::call_once(once, [] {
		ClassDB::register_class<CbcBase>();
		ClassDB::register_class<CbcChild>();
		ClassDB::register_class<CbcCounted>();
		ClassDB::register_abstract_class<CbcAbstract>();
		ClassDB::register_class<CoreBind::Special::ClassDB>();
	});
}

class CoreBindClassDB : public ::testing::Test {
protected:
	CoreBind::Special::ClassDB *db = nullptr;

	void SetUp() override {
		register_classes();
		db = memnew(CoreBind::Special::ClassDB);
	}
	void TearDown() override { memdelete(db); }

	Variant call(const char *p_method, std::initializer_list<Variant> p_args = {}, Callable::CallError *r_error = nullptr) {
		std::vector<Variant> args(p_args);
		std::vector<const Variant *> ptrs;
		for (const Variant &arg : args) {
			ptrs.push_back(&arg);
		}
		Callable::CallError ce;
		const Variant ret = db->callp(p_method, ptrs.empty() ? nullptr : ptrs.data(), int(ptrs.size()), ce);
		if (r_error) {
			*r_error = ce;
		}
		return ret;
	}
};

TEST_F(CoreBindClassDB, ClassListIsInCodePointOrder) {
	const std::vector<std::string> list = texts_of(call("get_class_list"));
	ASSERT_FALSE(list.empty());
	for (size_t i = 1; i < list.size(); i++) {
		EXPECT_LT(list[i - 1], list[i]);
	}
	auto pos = [&](const std::string &p_name) { return std::find(list.begin(), list.end(), p_name) - list.begin(); };
	EXPECT_LT(pos("Object"), pos("RefCounted"));
	EXPECT_LT(size_t(pos("CbcBase")), list.size());
}

TEST_F(CoreBindClassDB, InheritanceQueries) {
	const std::vector<std::string> inheriters = texts_of(call("get_inheriters_from_class", { "CbcBase" }));
	EXPECT_EQ(inheriters, (std::vector<std::string>{ "CbcChild" }));
	EXPECT_TRUE(texts_of(call("get_inheriters_from_class", { "CbcChild" })).empty());

	const std::vector<std::string> of_object = texts_of(call("get_inheriters_from_class", { "Object" }));
	EXPECT_EQ(std::count(of_object.begin(), of_object.end(), "Object"), 0);
	EXPECT_EQ(std::count(of_object.begin(), of_object.end(), "CbcChild"), 1);
	{
		ErrorCapture capture;
		EXPECT_TRUE(texts_of(call("get_inheriters_from_class", { "NoSuchClass" })).empty());
		EXPECT_TRUE(capture.empty());
	}

	EXPECT_EQ(text_of(call("get_parent_class", { "CbcChild" })), "CbcBase");
	EXPECT_EQ(text_of(call("get_parent_class", { "Object" })), "");
	EXPECT_TRUE(bool(call("class_exists", { "CbcChild" })));
	EXPECT_FALSE(bool(call("class_exists", { "NoSuchClass" })));
	EXPECT_TRUE(bool(call("is_parent_class", { "CbcChild", "CbcChild" })));
	EXPECT_TRUE(bool(call("is_parent_class", { "CbcChild", "Object" })));
	EXPECT_FALSE(bool(call("is_parent_class", { "CbcBase", "CbcChild" })));
	EXPECT_FALSE(bool(call("is_parent_class", { "NoSuchClass", "Object" })));
}

TEST_F(CoreBindClassDB, UnregisteredClassReportsPassThrough) {
	struct Case {
		const char *method;
		Variant expected;
	};
	const Case cases[] = {
		{ "get_parent_class", StringName() },
		{ "class_get_api_type", int64_t(CoreBind::Special::ClassDB::API_NONE) },
		{ "is_class_enabled", false },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		const Variant ret = call(c.method, { "NoSuchClass" });
		EXPECT_TRUE(ret == c.expected) << c.method;
		ASSERT_EQ(capture.count(), 1u) << c.method;
		EXPECT_EQ(capture.last().message, "Cannot get class 'NoSuchClass'.") << c.method;
	}
	EXPECT_EQ(int64_t(call("class_get_api_type", { "CbcBase" })), int64_t(ClassDB::get_api_type("CbcBase")));
}

TEST_F(CoreBindClassDB, InstantiateOwnsReferenceCountedAndHandsOutPlainObjects) {
	{
		const int before = CbcCounted::alive;
		Variant v = call("instantiate", { "CbcCounted" });
		ASSERT_EQ(v.get_type(), Variant::OBJECT);
		EXPECT_EQ(CbcCounted::alive, before + 1);
		Ref<CbcCounted> ref = v;
		ASSERT_TRUE(ref.is_valid());
		EXPECT_EQ(ref->get_reference_count(), 2);
		v = Variant();
		ref = Ref<CbcCounted>();
		EXPECT_EQ(CbcCounted::alive, before);
	}
	{
		Variant v = call("instantiate", { "CbcChild" });
		Object *obj = v;
		ASSERT_NE(obj, nullptr);
		EXPECT_EQ(text_of(obj->get_class()), "CbcChild");
		v = Variant();
		// Not counted: still alive until freed explicitly.
		EXPECT_EQ(ObjectDB::get_instance(obj->get_instance_id()), obj);
		memdelete(obj);
	}
	for (const char *name : { "NoSuchClass", "CbcAbstract" }) {
		ErrorCapture capture;
		EXPECT_EQ(call("instantiate", { name }).get_type(), Variant::NIL) << name;
		EXPECT_EQ(capture.count(), 1u) << name;
	}
	EXPECT_TRUE(bool(call("can_instantiate", { "CbcCounted" })));
	EXPECT_FALSE(bool(call("can_instantiate", { "CbcAbstract" })));
}

TEST_F(CoreBindClassDB, SignalQueries) {
	EXPECT_TRUE(bool(call("class_has_signal", { "CbcChild", "changed" })));
	EXPECT_FALSE(bool(call("class_has_signal", { "CbcBase", "child_signal" })));

	const Dictionary sig = call("class_get_signal", { "CbcChild", "changed" });
	EXPECT_EQ(text_of(sig["name"]), "changed");
	EXPECT_EQ(Array(sig["args"]).size(), 1);
	EXPECT_TRUE(Dictionary(call("class_get_signal", { "CbcChild", "missing" })).is_empty());

	const Array all = call("class_get_signal_list", { "CbcChild" });
	EXPECT_EQ(all.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	ASSERT_GE(all.size(), 2);
	EXPECT_EQ(text_of(Dictionary(all[0])["name"]), "child_signal");
	EXPECT_EQ(text_of(Dictionary(all[1])["name"]), "changed");
	EXPECT_EQ(Array(call("class_get_signal_list", { "CbcChild", true })).size(), 1);
}

TEST_F(CoreBindClassDB, PropertyQueriesAndAccess) {
	const Array props = call("class_get_property_list", { "CbcBase", true });
	EXPECT_EQ(props.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	ASSERT_EQ(props.size(), 2);
	const Dictionary first = props[0];
	EXPECT_EQ(text_of(first["name"]), "value");
	EXPECT_EQ(int64_t(first["type"]), int64_t(Variant::INT));
	EXPECT_TRUE(first.has("usage") && first.has("hint") && first.has("hint_string") && first.has("class_name"));

	EXPECT_EQ(text_of(call("class_get_property_getter", { "CbcChild", "value" })), "get_value");
	EXPECT_EQ(text_of(call("class_get_property_setter", { "CbcChild", "value" })), "set_value");
	EXPECT_EQ(text_of(call("class_get_property_setter", { "CbcChild", "read_only" })), "");

	CbcChild *obj = memnew(CbcChild);
	EXPECT_EQ(int64_t(call("class_set_property", { obj, "value", 77 })), int64_t(OK));
	EXPECT_EQ(obj->value, 77);
	EXPECT_EQ(int64_t(call("class_get_property", { obj, "value" })), 77);
	EXPECT_EQ(int64_t(call("class_set_property", { obj, "read_only", 1 })), int64_t(ERR_INVALID_DATA));
	EXPECT_EQ(int64_t(call("class_set_property", { obj, "get_value", 1 })), int64_t(ERR_UNAVAILABLE));
	EXPECT_EQ(int64_t(call("class_set_property", { obj, "LONE", 1 })), int64_t(ERR_UNAVAILABLE));
	EXPECT_EQ(obj->value, 77);

	EXPECT_EQ(int64_t(call("class_get_property", { obj, "LONE" })), 9);
	const Variant method = call("class_get_property", { obj, "get_value" });
	ASSERT_EQ(method.get_type(), Variant::CALLABLE);
	EXPECT_EQ(text_of(Callable(method).get_method()), "get_value");
	const Variant free_method = call("class_get_property", { obj, "free" });
	ASSERT_EQ(free_method.get_type(), Variant::CALLABLE);
	EXPECT_EQ(text_of(Callable(free_method).get_method()), "free");
	EXPECT_EQ(call("class_get_property", { obj, "nothing_here" }).get_type(), Variant::NIL);
	memdelete(obj);

	ErrorCapture capture;
	EXPECT_EQ(int64_t(call("class_set_property", { Variant((Object *)nullptr), "value", 1 })), int64_t(ERR_UNAVAILABLE));
	EXPECT_EQ(call("class_get_property", { Variant((Object *)nullptr), "value" }).get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Parameter \"p_object\" is null.");
	EXPECT_EQ(capture.errors[1].error, "Parameter \"p_object\" is null.");
}

TEST_F(CoreBindClassDB, PropertyDefaultValue) {
	EXPECT_EQ(int64_t(call("class_get_property_default_value", { "CbcBase", "value" })), 3);
	EXPECT_EQ(call("class_get_property_default_value", { "CbcBase", "missing" }).get_type(), Variant::NIL);
}

TEST_F(CoreBindClassDB, MethodQueries) {
	EXPECT_TRUE(bool(call("class_has_method", { "CbcChild", "pick" })));
	EXPECT_FALSE(bool(call("class_has_method", { "CbcChild", "pick", true })));
	EXPECT_EQ(int64_t(call("class_get_method_argument_count", { "CbcChild", "pick" })), 2);
	EXPECT_EQ(int64_t(call("class_get_method_argument_count", { "CbcChild", "pick", true })), 0);
	EXPECT_EQ(int64_t(call("class_get_method_argument_count", { "CbcChild", "missing" })), 0);

	const Array own = call("class_get_method_list", { "CbcChild", true });
	EXPECT_EQ(own.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	ASSERT_EQ(own.size(), 1);
	const Dictionary entry = own[0];
	EXPECT_EQ(entry.size(), 1);
	EXPECT_EQ(text_of(entry["name"]), "child_only");

	const Array all = call("class_get_method_list", { "CbcChild" });
	ASSERT_GE(all.size(), 7);
	EXPECT_EQ(text_of(Dictionary(all[0])["name"]), "child_only");
	EXPECT_EQ(text_of(Dictionary(all[1])["name"]), "set_value");
}

TEST_F(CoreBindClassDB, CallStatic) {
	struct Case {
		std::vector<Variant> args;
		Callable::CallError::Error error;
		Variant result;
	};
	const Case cases[] = {
		{ { "CbcBase", "twice", 21 }, Callable::CallError::CALL_OK, 42 },
		{ { StringName("CbcChild"), StringName("twice"), 4 }, Callable::CallError::CALL_OK, 8 }, // Found on the ancestor.
		{ { "CbcBase", "join", "a", "b" }, Callable::CallError::CALL_OK, "a|b" },
		{ { "CbcBase" }, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, Variant() },
		{ {}, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, Variant() },
		{ { 5, "twice", 1 }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, Variant() },
		{ { "CbcBase", 5, 1 }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, Variant() },
		{ { "CbcBase", "twice" }, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, Variant() },
	};
	for (size_t i = 0; i < std::size(cases); i++) {
		const Case &c = cases[i];
		std::vector<const Variant *> ptrs;
		for (const Variant &arg : c.args) {
			ptrs.push_back(&arg);
		}
		Callable::CallError ce;
		ce.argument = 77;
		ce.expected = 88;
		ErrorCapture capture;
		const Variant ret = db->callp("class_call_static", ptrs.empty() ? nullptr : ptrs.data(), int(ptrs.size()), ce);
		EXPECT_EQ(ce.error, c.error) << i;
		EXPECT_TRUE(ret == c.result) << i;
		EXPECT_TRUE(capture.empty()) << i;
		if (c.error == Callable::CallError::CALL_ERROR_INVALID_ARGUMENT || c.args.size() < 2) {
			// Only the code is set by the facade's own checks.
			EXPECT_EQ(ce.argument, 77) << i;
			EXPECT_EQ(ce.expected, 88) << i;
		}
	}

	ErrorCapture capture;
	Callable::CallError ce;
	EXPECT_EQ(call("class_call_static", { "CbcBase", "pick", 1, 2 }, &ce).get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "class_call_static");
	EXPECT_EQ(capture.last().error, "Condition \"!bind->is_static()\" is true. Returning: Variant::NIL");
	EXPECT_EQ(capture.last().message, "Method is not static.");

	capture.clear();
	EXPECT_EQ(call("class_call_static", { "CbcBase", "missing" }).get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Parameter \"bind\" is null.");
	EXPECT_EQ(capture.last().message, "Cannot find static method.");

	MethodBind *bind = ClassDB::get_method("ClassDB", "class_call_static");
	ASSERT_NE(bind, nullptr);
	EXPECT_TRUE(bind->is_vararg());
	EXPECT_EQ(bind->get_argument_count(), 2);
	EXPECT_EQ(bind->get_argument_type(0), Variant::STRING_NAME);
	EXPECT_TRUE(bind->get_return_info().usage & PROPERTY_USAGE_NIL_IS_VARIANT);
}

TEST_F(CoreBindClassDB, ConstantAndEnumQueries) {
	EXPECT_EQ(texts_of(call("class_get_integer_constant_list", { "CbcBase", true })), (std::vector<std::string>{ "MODE_A", "MODE_B", "FLAG_X", "LONE" }));
	const std::vector<std::string> with_parent = texts_of(call("class_get_integer_constant_list", { "CbcChild" }));
	ASSERT_GE(with_parent.size(), 5u);
	EXPECT_EQ(with_parent[0], "MODE_C");
	EXPECT_EQ(with_parent[1], "MODE_A");

	EXPECT_TRUE(bool(call("class_has_integer_constant", { "CbcChild", "LONE" })));
	EXPECT_EQ(int64_t(call("class_get_integer_constant", { "CbcChild", "MODE_B" })), 2);
	{
		ErrorCapture capture;
		EXPECT_FALSE(bool(call("class_has_integer_constant", { "CbcChild", "MISSING" })));
		EXPECT_TRUE(capture.empty());
		EXPECT_EQ(int64_t(call("class_get_integer_constant", { "CbcChild", "MISSING" })), 0);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().function, "class_get_integer_constant");
		EXPECT_EQ(capture.last().error, "Condition \"!found\" is true. Returning: 0");
		EXPECT_TRUE(capture.last().message.empty());
	}

	EXPECT_TRUE(bool(call("class_has_enum", { "CbcChild", "Flags" })));
	EXPECT_FALSE(bool(call("class_has_enum", { "CbcChild", "Flags", true })));
	EXPECT_EQ(texts_of(call("class_get_enum_list", { "CbcBase", true })), (std::vector<std::string>{ "Mode", "Flags" }));
	EXPECT_EQ(texts_of(call("class_get_enum_constants", { "CbcChild", "Mode" })), (std::vector<std::string>{ "MODE_C", "MODE_A", "MODE_B" }));
	EXPECT_EQ(texts_of(call("class_get_enum_constants", { "CbcChild", "Mode", true })), (std::vector<std::string>{ "MODE_C" }));
	EXPECT_EQ(text_of(call("class_get_integer_constant_enum", { "CbcChild", "MODE_A" })), "Mode");
	EXPECT_EQ(text_of(call("class_get_integer_constant_enum", { "CbcChild", "LONE" })), "");
	EXPECT_TRUE(bool(call("is_class_enum_bitfield", { "CbcChild", "Flags" })));
	EXPECT_FALSE(bool(call("is_class_enum_bitfield", { "CbcChild", "Flags", true })));
	EXPECT_FALSE(bool(call("is_class_enum_bitfield", { "CbcBase", "Mode" })));
	EXPECT_TRUE(bool(call("is_class_enabled", { "CbcBase" })));
}

TEST_F(CoreBindClassDB, RegistrationShape) {
	// Const marks: all but the getter/setter name queries and the static call.
	List<MethodInfo> methods;
	ClassDB::get_method_list("ClassDB", &methods, true);
	ASSERT_EQ(methods.size(), 30);
	for (const MethodInfo &mi : methods) {
		MethodBind *bind = ClassDB::get_method("ClassDB", mi.name);
		ASSERT_NE(bind, nullptr);
		const bool non_const = mi.name == StringName("class_get_property_getter") || mi.name == StringName("class_get_property_setter") || mi.name == StringName("class_call_static");
		EXPECT_EQ(bind->is_const(), !non_const) << text_of(mi.name);
	}
	EXPECT_EQ(text_of(methods.front()->get().name), "get_class_list");
	EXPECT_EQ(text_of(methods.back()->get().name), "is_class_enabled");

	EXPECT_EQ(texts_of(call("class_get_enum_constants", { "ClassDB", "APIType", true })), (std::vector<std::string>{ "API_CORE", "API_EDITOR", "API_EXTENSION", "API_EDITOR_EXTENSION", "API_NONE" }));
	MethodBind *api = ClassDB::get_method("ClassDB", "class_get_api_type");
	ASSERT_NE(api, nullptr);
	EXPECT_EQ(text_of(api->get_return_info().class_name), "ClassDB.APIType");
	MethodBind *signals = ClassDB::get_method("ClassDB", "class_get_signal_list");
	ASSERT_NE(signals, nullptr);
	EXPECT_EQ(bool(signals->get_default_argument(1)), false);
}

} // namespace
