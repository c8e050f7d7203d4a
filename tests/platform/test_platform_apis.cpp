#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "core/variant/variant.h"
#include "platform/android/api/java_class_wrapper.h"
#include "platform/register_platform_apis.h"
#include "platform/web/api/javascript_bridge_singleton.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

TEST(PlatformApis, BridgesAnswerEmptyAndAreReachableByName) {
	Engine *engine = memnew(Engine);
	register_platform_apis();

	ASSERT_TRUE(engine->has_singleton("JavaClassWrapper"));
	ASSERT_TRUE(engine->has_singleton("JavaScriptBridge"));
	Object *bridge = engine->get_singleton_object("JavaScriptBridge");
	Object *wrapper = engine->get_singleton_object("JavaClassWrapper");
	ASSERT_NE(bridge, nullptr);
	ASSERT_NE(wrapper, nullptr);

	EXPECT_EQ(bridge->call("eval", "1 + 1"), Variant());
	EXPECT_EQ(int(bridge->call("pwa_update")), ERR_UNAVAILABLE);
	EXPECT_EQ(bridge->call("pwa_needs_update"), Variant(false));
	const Variant wrapped = wrapper->call("wrap", "java.lang.String");
	EXPECT_EQ(wrapped.get_type(), Variant::OBJECT);
	EXPECT_EQ((Object *)wrapped, nullptr);
	EXPECT_FALSE(ClassDB::can_instantiate("JavaScriptBridge"));
	EXPECT_TRUE(ClassDB::class_exists("JNISingleton"));

	// create_object checks its first argument.
	struct Case {
		std::vector<Variant> args;
		Callable::CallError::Error error;
	};
	const Case cases[] = {
		{ {}, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS },
		{ { Variant(5) }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT },
		{ { Variant("Array"), Variant(3) }, Callable::CallError::CALL_OK },
		{ { Variant(StringName("Object")) }, Callable::CallError::CALL_OK },
	};
	for (const Case &c : cases) {
		std::vector<const Variant *> ptrs;
		for (const Variant &v : c.args) {
			ptrs.push_back(&v);
		}
		Callable::CallError err;
		const Variant ret = bridge->callp("create_object", ptrs.data(), (int)ptrs.size(), err);
		EXPECT_EQ(err.error, c.error);
		EXPECT_EQ(ret.get_type() == Variant::OBJECT ? (Object *)ret : nullptr, nullptr);
		if (c.error == Callable::CallError::CALL_ERROR_INVALID_ARGUMENT) {
			EXPECT_EQ(err.argument, 0);
			EXPECT_EQ(err.expected, Variant::STRING);
		}
	}

	// Unbound calls on Java objects answer Nil without an error.
	Ref<JavaObject> object;
	object.instantiate();
	Callable::CallError err;
	EXPECT_EQ(object->callp("anything", nullptr, 0, err), Variant());
	EXPECT_EQ(err.error, Callable::CallError::CALL_OK);

	// A second bridge is refused; the first stays.
	{
		ErrorCapture capture;
		JavaScriptBridge *second = memnew(JavaScriptBridge);
		EXPECT_EQ(capture.last().message, "JavaScriptBridge singleton already exists.");
		EXPECT_EQ(JavaScriptBridge::get_singleton(), bridge);
		memdelete(second);
	}

	unregister_platform_apis();
	EXPECT_FALSE(engine->has_singleton("JavaScriptBridge"));
	EXPECT_EQ(JavaClassWrapper::get_singleton(), nullptr);
	memdelete(engine);
}
