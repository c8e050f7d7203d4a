#include "platform/register_platform_apis.h"

#include "platform/android/api/java_class_wrapper.h"
#include "platform/web/api/javascript_bridge_singleton.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "core/os/memory.h"

static JavaClassWrapper *java_class_wrapper = nullptr;
static JavaScriptBridge *javascript_bridge = nullptr;

static void _register_android_api() {
	java_class_wrapper = memnew(JavaClassWrapper);
	ClassDB::register_class<JNISingleton>();
	ClassDB::register_class<JavaClass>();
	ClassDB::register_class<JavaObject>();
	ClassDB::register_class<JavaClassWrapper>();
	Engine::get_singleton()->add_singleton(Engine::Singleton("JavaClassWrapper", JavaClassWrapper::get_singleton()));
}

static void _register_web_api() {
	ClassDB::register_abstract_class<JavaScriptObject>();
	ClassDB::register_abstract_class<JavaScriptBridge>();
	javascript_bridge = memnew(JavaScriptBridge);
	Engine::get_singleton()->add_singleton(Engine::Singleton("JavaScriptBridge", JavaScriptBridge::get_singleton()));
}

// The two platforms in between bring no bridge of their own here.
static void _register_none() {}

void register_platform_apis() {
	_register_android_api();
	_register_none();
	_register_none();
	_register_web_api();
}

// The published names go first, so nothing can reach a freed bridge through them.
static void _unpublish(const char *p_name) {
	if (Engine::get_singleton() && Engine::get_singleton()->has_singleton(p_name)) {
		Engine::get_singleton()->remove_singleton(p_name);
	}
}

void unregister_platform_apis() {
	_unpublish("JavaClassWrapper");
	_unpublish("JavaScriptBridge");
	if (java_class_wrapper) {
		memdelete(java_class_wrapper);
		java_class_wrapper = nullptr;
	}
	_register_none();
	_register_none();
	if (javascript_bridge) {
		memdelete(javascript_bridge);
		javascript_bridge = nullptr;
	}
}
