#include "zvextension_test_support.h"

#include "core/config/engine.h"
#include "core/extension/zvextension_compat_hashes.h"
#include "core/io/file_access_memory.h"
#include "core/io/image.h"
#include "core/io/xml_parser.h"
#include "core/object/method_bind.h"
#include "core/object/ref_counted.h"
#include "core/object/worker_thread_pool.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// Objects of the test library's classes driven from the engine, and the object,
// reference, callable and engine-service interface functions called in-process
// the way a library calls them.

namespace {

typedef void (*MethodBindCall)(void *, void *, const void *const *, ZVExtensionInt, void *, ZVExtensionCallError *);
typedef void (*MethodBindPtrcall)(void *, void *, const void *const *, void *);
typedef void *(*GetMethodBind)(const void *, const void *, ZVExtensionInt);
typedef void *(*GetSingleton)(const void *);
typedef void *(*GetInstanceBinding)(void *, void *, const void *);
typedef void (*SetInstanceBinding)(void *, void *, void *, const void *);
typedef void (*FreeInstanceBinding)(void *, void *);
typedef ZVExtensionBool (*HasScriptMethod)(const void *, const void *);
typedef void (*CallScriptMethod)(void *, const void *, const void *const *, ZVExtensionInt, void *, ZVExtensionCallError *);
typedef void *(*RefGetObject)(const void *);
typedef void (*RefSetObject)(void *, void *);
typedef void *(*GetInstanceFromId)(uint64_t);
typedef ZVExtensionBool (*GetClassName)(const void *, void *, void *);

// The library's view of an engine value: raw storage of the engine's size.
template <typename T>
struct Raw {
	alignas(T) unsigned char data[sizeof(T)];
	T &get() { return *reinterpret_cast<T *>(data); }
	~Raw() { get().~T(); }
};

template <typename F>
F lookup(const char *p_name) {
	return reinterpret_cast<F>(ZVExtension::get_proc_address(p_name));
}

} // namespace

class ZVExtensionObjectTest : public ZVExtensionFixture {
protected:
	void *library_handle = nullptr;
	Ref<ZVExtension> extension;

	// Loads the test library and runs its core level, where it registers its classes.
	void load_library() {
		write_config("/ext/t.zvextension", "zvext_test_init");
		ASSERT_EQ(manager->load_extension("/ext/t.zvextension"), ZVExtensionManager::LOAD_STATUS_OK);
		manager->initialize_extensions(ZVExtension::INITIALIZATION_LEVEL_CORE);
		extension = manager->get_extension("/ext/t.zvextension");
		library_handle = dlopen(zvext_test_library_path().c_str(), RTLD_NOW | RTLD_NOLOAD);
		ASSERT_NE(library_handle, nullptr);
		take_events();
	}

	void TearDown() override {
		if (extension.is_valid()) {
			extension.unref();
			manager->deinitialize_extensions(ZVExtension::INITIALIZATION_LEVEL_CORE);
		}
		if (library_handle) {
			dlclose(library_handle);
		}
		ZVExtensionFixture::TearDown();
	}

	// What the library's class callbacks were asked since the last call.
	std::string take_events() {
		typedef void (*TakeEvents)(char *, int);
		TakeEvents take = reinterpret_cast<TakeEvents>(dlsym(library_handle, "zvext_test_take_events"));
		if (take == nullptr) {
			return "<no events function>";
		}
		char buf[4096];
		take(buf, sizeof(buf));
		return buf;
	}
};

TEST_F(ZVExtensionObjectTest, PropertiesGoThroughTheLibraryCallbacks) {
	REQUIRE_TEST_LIBRARY();
	load_library();
	Object *node = ClassDB::instantiate("ZVTestNode");
	ASSERT_NE(node, nullptr);
	take_events();

	bool valid = false;
	node->set("dyn", 5, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(node->get("dyn", &valid), Variant(5));
	EXPECT_TRUE(valid);
	EXPECT_EQ(take_events(), "set_dyn");

	// Names the library does not take reach the registry's accessors, then the chains.
	node->set("speed", 3, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(node->get("speed"), Variant(3));
	node->set("nothing", 1, &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(node->get("nothing", &valid), Variant());
	EXPECT_FALSE(valid);
	EXPECT_EQ(take_events(), "");

	EXPECT_TRUE(node->property_can_revert("dyn"));
	EXPECT_EQ(node->property_get_revert("dyn"), Variant(42));
	EXPECT_FALSE(node->property_can_revert("speed"));
	EXPECT_EQ(node->property_get_revert("speed"), Variant());

	PropertyInfo speed(Variant::INT, "speed");
	node->validate_property(speed);
	EXPECT_EQ(speed.hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(speed.hint_string, String("0,100"));
	EXPECT_EQ(speed.name, String("speed"));
	EXPECT_EQ(speed.type, Variant::INT);
	PropertyInfo other(Variant::FLOAT, "other", PROPERTY_HINT_NONE, "keep");
	node->validate_property(other);
	EXPECT_EQ(other.hint, PROPERTY_HINT_NONE);
	EXPECT_EQ(other.hint_string, String("keep"));
	memdelete(node);
}

TEST_F(ZVExtensionObjectTest, PropertyListWalksTheExtensionClassesBeforeTheNativeOnes) {
	REQUIRE_TEST_LIBRARY();
	load_library();
	struct Case {
		const char *class_name;
		// name:usage:hint_string of the first records; "speed" is validated by the library.
		std::vector<std::string> leading;
	};
	const Case cases[] = {
		{ "ZVTestNode", { "ZVTestNode:128:ZVTestNode", "speed:0:0,100", "dyn:6:", "script:1048582:Script" } },
		{ "ZVTestChild", { "ZVTestChild:128:ZVTestChild", "ZVTestNode:128:ZVTestNode", "speed:0:0,100", "dyn:6:", "script:1048582:Script" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.class_name);
		Object *obj = ClassDB::instantiate(c.class_name);
		ASSERT_NE(obj, nullptr);
		take_events();
		List<PropertyInfo> list;
		obj->get_property_list(&list);
		std::vector<std::string> got;
		for (const PropertyInfo &pi : list) {
			if (got.size() == c.leading.size()) {
				break;
			}
			got.push_back(std::string(pi.name.utf8().get_data()) + ":" + std::to_string(pi.usage) + ":" + pi.hint_string.utf8().get_data());
		}
		EXPECT_EQ(got, c.leading);
		// The library's list is handed back once, with its count.
		EXPECT_EQ(take_events(), "list free_list");
		memdelete(obj);
	}
}

TEST_F(ZVExtensionObjectTest, NotificationsAndTextReachTheLibrary) {
	REQUIRE_TEST_LIBRARY();
	load_library();
	Object *node = ClassDB::instantiate("ZVTestNode");
	ASSERT_NE(node, nullptr);
	take_events();
	node->notification(10);
	node->notification(11, true);
	EXPECT_EQ(take_events(), "n10f n11r");

	EXPECT_EQ(node->to_string(), String("ZVTestNode(speed=7)"));
	// Without a valid text from the library the engine's own form shows.
	node->set("speed", 0);
	EXPECT_EQ(node->to_string(), "<ZVTestNode#" + String::num_int64((int64_t)(uint64_t)node->get_instance_id()) + ">");

	// Deletion sends the pre-delete notifications in reverse order.
	memdelete(node);
	const std::string events = take_events();
	EXPECT_EQ(events.rfind("n1r", 0), 0u) << events;
}

TEST_F(ZVExtensionObjectTest, ReferenceCountCallbacksFireAtTheOneTwoBoundary) {
	REQUIRE_TEST_LIBRARY();
	load_library();
	Object *obj = ClassDB::instantiate("ZVTestRef");
	ASSERT_NE(obj, nullptr);
	ASSERT_TRUE(obj->is_ref_counted());
	const ObjectID id = obj->get_instance_id();
	take_events();
	{
		Ref<RefCounted> first = Object::cast_to<RefCounted>(obj);
		// The first holder's reference goes 1 -> 2, the constructor's one is dropped 2 -> 1.
		EXPECT_EQ(take_events(), "ref unref");
		{
			Ref<RefCounted> second = first;
			EXPECT_EQ(take_events(), "ref");
			Ref<RefCounted> third = first; // 2 -> 3: no boundary crossed.
			EXPECT_EQ(take_events(), "");
		}
		EXPECT_EQ(take_events(), "unref");
		EXPECT_EQ(first->get_reference_count(), 1);
	}
	EXPECT_EQ(take_events(), "unref");
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

TEST_F(ZVExtensionObjectTest, ExposedClassNameDependsOnTheAskingLibrary) {
	REQUIRE_TEST_LIBRARY();
	load_library();
	Object *child = ClassDB::instantiate("ZVTestChild");
	ASSERT_NE(child, nullptr);
	auto get_class_name = lookup<GetClassName>("object_get_class_name");
	Ref<ZVExtension> stranger;
	stranger.instantiate();
	struct Case {
		void *library;
		const char *expected;
	};
	const Case cases[] = { { extension.ptr(), "ZVTestChild" }, { stranger.ptr(), "Object" }, { nullptr, "Object" } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.expected);
		Raw<StringName> name;
		ASSERT_TRUE(get_class_name(child, c.library, name.data));
		EXPECT_EQ(name.get(), StringName(c.expected));
	}
	memdelete(child);
}

TEST_F(ZVExtensionObjectTest, MethodBindsFoundAndCalledThroughTheInterface) {
	REQUIRE_TEST_LIBRARY();
	load_library();
	auto get_method_bind = lookup<GetMethodBind>("classdb_get_method_bind");
	auto bind_call = lookup<MethodBindCall>("object_method_bind_call");
	auto bind_ptrcall = lookup<MethodBindPtrcall>("object_method_bind_ptrcall");
	Object *node = ClassDB::instantiate("ZVTestNode");
	ASSERT_NE(node, nullptr);

	const StringName node_class("ZVTestNode");
	const StringName set_speed_name("set_speed");
	const StringName get_speed_name("get_speed");
	MethodBind *set_speed = ClassDB::get_method(node_class, set_speed_name);
	MethodBind *get_speed = ClassDB::get_method(node_class, get_speed_name);
	ASSERT_TRUE(set_speed && get_speed);
	EXPECT_EQ(get_method_bind(&node_class, &set_speed_name, set_speed->get_hash()), set_speed);
	// Methods of an ancestor are found from the derived class.
	const StringName child_class("ZVTestChild");
	EXPECT_EQ(get_method_bind(&child_class, &get_speed_name, get_speed->get_hash()), get_speed);

	const Variant value = 13;
	const Variant *args[] = { &value };
	Raw<Variant> ret;
	ZVExtensionCallError error = { -1, -1, -1 };
	bind_call(set_speed, node, (const void *const *)args, 1, ret.data, &error);
	EXPECT_EQ(error.error, 0);
	EXPECT_EQ(ret.get(), Variant());
	{
		Raw<Variant> speed;
		bind_call(get_speed, node, nullptr, 0, speed.data, nullptr); // No error record: still fine.
		EXPECT_EQ(speed.get(), Variant(13));
	}
	{
		Raw<Variant> none;
		bind_call(set_speed, node, nullptr, 0, none.data, &error);
		EXPECT_EQ(error.error, (int)Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
		EXPECT_EQ(error.expected, 1);
	}
	int64_t out = 0;
	bind_ptrcall(get_speed, node, nullptr, &out);
	EXPECT_EQ(out, 13);

	// A native method through the same functions.
	const StringName object_class("Object");
	const StringName get_class_name("get_class");
	MethodBind *get_class = ClassDB::get_method(object_class, get_class_name);
	ASSERT_NE(get_class, nullptr);
	void *found = get_method_bind(&object_class, &get_class_name, get_class->get_hash());
	ASSERT_EQ(found, get_class);
	Raw<Variant> class_text;
	bind_call(found, node, nullptr, 0, class_text.data, &error);
	EXPECT_EQ(class_text.get(), Variant(String("ZVTestNode")));
	Raw<String> class_ptr;
	memnew_placement(class_ptr.data, String);
	bind_ptrcall(found, node, nullptr, class_ptr.data);
	EXPECT_EQ(class_ptr.get(), String("ZVTestNode"));

	{
		ErrorCapture capture;
		EXPECT_EQ(get_method_bind(&node_class, &set_speed_name, int64_t(set_speed->get_hash()) + 1), nullptr);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Method 'ZVTestNode.set_speed' has changed and no compatibility fallback has been provided. Please open an issue.");
		EXPECT_EQ(capture.last().function, "zvextension_classdb_get_method_bind");
	}
	{
		ErrorCapture capture;
		const StringName missing("no_such_method");
		EXPECT_EQ(get_method_bind(&node_class, &missing, 0), nullptr);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Parameter \"mb\" is null.");
		const StringName no_class("NoSuchClass");
		EXPECT_EQ(get_method_bind(&no_class, &set_speed_name, set_speed->get_hash()), nullptr);
	}
	memdelete(node);
}

TEST_F(ZVExtensionObjectTest, TheLibraryCallsBackThroughBindsBindingsAndCallables) {
	REQUIRE_TEST_LIBRARY();
	load_library();
	Object *node = ClassDB::instantiate("ZVTestNode");
	Object *target = ClassDB::instantiate("ZVTestNode");
	ASSERT_TRUE(node && target);
	target->set("speed", 9);
	const int64_t hash = ClassDB::get_method("ZVTestNode", "get_speed")->get_hash();
	take_events();

	// The library binds itself to the target once and reads it through a method bind.
	EXPECT_EQ(node->call("speed_of", target, hash), Variant(9));
	EXPECT_EQ(node->call("speed_of", target, hash), Variant(9));
	EXPECT_EQ(take_events(), "binding_create");
	{
		ErrorCapture capture;
		EXPECT_EQ(node->call("speed_of", target, hash + 1), Variant(-1));
		EXPECT_EQ(capture.count(), 1u);
	}
	// The binding goes with its object.
	memdelete(target);
	const std::string events = take_events();
	EXPECT_NE(events.find("binding_free"), std::string::npos) << events;

	// A callable made by the library runs the library's function until the last copy goes.
	{
		const Variant made = node->call("make_adder", 10);
		ASSERT_EQ(made.get_type(), Variant::CALLABLE);
		const Callable adder = made;
		EXPECT_TRUE(adder.is_valid());
		EXPECT_EQ(adder.call(1, 2), Variant(13));
		Variant reused = String("held before");
		const Variant one = 1;
		const Variant *args[] = { &one };
		Callable::CallError ce;
		adder.callp(args, 1, reused, ce);
		EXPECT_EQ(reused, Variant(11));
		EXPECT_EQ(take_events(), "");
	}
	EXPECT_EQ(take_events(), "adder_free");
	memdelete(node);
}

TEST_F(ZVExtensionObjectTest, MethodBindByAnEarlierHashFindsTheCurrentBind) {
	auto get_method_bind = lookup<GetMethodBind>("classdb_get_method_bind");
	LegacyMethodHashes::initialize();
	const StringName object_class("Object");
	const StringName connect("connect");
	MethodBind *current = ClassDB::get_method(object_class, connect);
	ASSERT_NE(current, nullptr);
	uint32_t mapped = 0;
	ASSERT_TRUE(LegacyMethodHashes::lookup_current_hash(object_class, connect, 1469446357u, &mapped));
	ASSERT_EQ(current->get_hash(), mapped);
	ErrorCapture capture;
	EXPECT_EQ(get_method_bind(&object_class, &connect, 1469446357), current);
	EXPECT_TRUE(capture.empty());
	// An unknown earlier hash still reports the change.
	EXPECT_EQ(get_method_bind(&object_class, &connect, 12345), nullptr);
	EXPECT_EQ(capture.last().error, "Method 'Object.connect' has changed and no compatibility fallback has been provided. Please open an issue.");
	LegacyMethodHashes::finalize();
}

TEST_F(ZVExtensionObjectTest, ScriptMethodCallsFallBackToTheClassMethods) {
	REQUIRE_TEST_LIBRARY();
	load_library();
	auto has_script_method = lookup<HasScriptMethod>("object_has_script_method");
	auto call_script_method = lookup<CallScriptMethod>("object_call_script_method");
	Object *node = ClassDB::instantiate("ZVTestNode");
	ASSERT_NE(node, nullptr);
	const StringName get_speed("get_speed");
	const StringName missing("no_such_method");
	// Without a script instance nothing is a script method.
	EXPECT_FALSE(has_script_method(node, &get_speed));

	struct Case {
		const StringName *method;
		int error;
		Variant result;
	};
	const Case cases[] = {
		{ &get_speed, (int)Callable::CallError::CALL_OK, Variant(7) },
		{ &missing, (int)Callable::CallError::CALL_ERROR_INVALID_METHOD, Variant() },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(String(*c.method).utf8().get_data());
		Raw<Variant> ret;
		ZVExtensionCallError error = { -1, -1, -1 };
		call_script_method(node, c.method, nullptr, 0, ret.data, &error);
		EXPECT_EQ(error.error, c.error);
		EXPECT_EQ(ret.get(), c.result);
	}
	memdelete(node);
}

namespace {

struct BindingLog {
	int created = 0;
	std::vector<std::string> events;
	void *freed_for = nullptr;
	bool keep_alive = false;
};

BindingLog *binding_log = nullptr;

void *binding_create(void *p_token, void *p_instance) {
	binding_log->created++;
	binding_log->events.push_back("create");
	(void)p_token;
	return p_instance;
}

void binding_free(void *p_token, void *p_instance, void *p_binding) {
	(void)p_token;
	binding_log->events.push_back(p_binding == p_instance ? "free" : "free_wrong");
	binding_log->freed_for = p_instance;
}

ZVExtensionBool binding_reference(void *p_token, void *p_binding, ZVExtensionBool p_reference) {
	(void)p_token;
	(void)p_binding;
	binding_log->events.push_back(p_reference ? "ref" : "unref");
	return !binding_log->keep_alive || p_reference;
}

struct BindingCallbacks {
	void *(*create_callback)(void *, void *);
	void (*free_callback)(void *, void *, void *);
	ZVExtensionBool (*reference_callback)(void *, void *, ZVExtensionBool);
};

const BindingCallbacks binding_callbacks = { &binding_create, &binding_free, &binding_reference };

} // namespace

TEST_F(ZVExtensionObjectTest, InstanceBindingsLiveAsLongAsTheirObject) {
	auto get_binding = lookup<GetInstanceBinding>("object_get_instance_binding");
	auto set_binding = lookup<SetInstanceBinding>("object_set_instance_binding");
	auto free_binding = lookup<FreeInstanceBinding>("object_free_instance_binding");
	BindingLog log;
	binding_log = &log;
	int token_a = 0;
	int token_b = 0;

	Object *obj = memnew(Object);
	EXPECT_EQ(get_binding(obj, &token_a, nullptr), nullptr);
	EXPECT_EQ(get_binding(obj, &token_a, &binding_callbacks), obj);
	EXPECT_EQ(get_binding(obj, &token_a, &binding_callbacks), obj);
	EXPECT_EQ(log.created, 1);
	EXPECT_EQ(get_binding(obj, &token_b, nullptr), nullptr);

	free_binding(obj, &token_a);
	EXPECT_EQ(log.events, (std::vector<std::string>{ "create", "free" }));
	free_binding(obj, &token_a); // Absent: nothing happens.
	EXPECT_EQ(log.events.size(), 2u);

	// The binding of a deleted object is released with it.
	EXPECT_EQ(get_binding(obj, &token_a, &binding_callbacks), obj);
	log.events.clear();
	memdelete(obj);
	EXPECT_EQ(log.events, std::vector<std::string>{ "free" });
	EXPECT_EQ(log.freed_for, (void *)obj);

	// A binding set by its layer hears about references and can keep the object alive.
	log.events.clear();
	RefCounted *rc = memnew(RefCounted);
	set_binding(rc, &token_b, rc, &binding_callbacks);
	{
		Ref<RefCounted> holder = rc;
		EXPECT_EQ(log.events, (std::vector<std::string>{ "ref", "unref" }));
		log.keep_alive = true;
		log.events.clear();
	}
	EXPECT_EQ(log.events, std::vector<std::string>{ "unref" });
	EXPECT_NE(ObjectDB::get_instance(rc->get_instance_id()), nullptr);
	log.events.clear();
	memdelete(rc);
	EXPECT_EQ(log.events, std::vector<std::string>{ "free" });
	binding_log = nullptr;
}

TEST_F(ZVExtensionObjectTest, ReferencesHeldByTheLibrary) {
	auto ref_get = lookup<RefGetObject>("ref_get_object");
	auto ref_set = lookup<RefSetObject>("ref_set_object");
	ClassDB::register_class<WeakRef>();

	Ref<RefCounted> ref;
	EXPECT_EQ(ref_get(nullptr), nullptr);
	EXPECT_EQ(ref_get(&ref), nullptr);

	// A fresh object: the reference initialises its count.
	RefCounted *first = memnew(RefCounted);
	const ObjectID first_id = first->get_instance_id();
	ref_set(&ref, first);
	EXPECT_EQ(ref.ptr(), first);
	EXPECT_EQ(ref_get(&ref), first);
	EXPECT_EQ(first->get_reference_count(), 1);
	ref_set(&ref, first); // The same object: not even the count changes.
	EXPECT_EQ(first->get_reference_count(), 1);

	// Another reference-counted object replaces it and releases the old one.
	RefCounted *second = memnew(WeakRef);
	ref_set(&ref, second);
	EXPECT_EQ(ref.ptr(), second);
	EXPECT_EQ(ObjectDB::get_instance(first_id), nullptr);

	// An object that is not reference-counted empties the reference.
	const ObjectID second_id = second->get_instance_id();
	Object *plain = memnew(Object);
	ref_set(&ref, plain);
	EXPECT_TRUE(ref.is_null());
	EXPECT_EQ(ObjectDB::get_instance(second_id), nullptr);
	memdelete(plain);

	ErrorCapture capture;
	ref_set(nullptr, nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Parameter \"ref\" is null.");
	EXPECT_EQ(capture.last().function, "zvextension_ref_set_object");
}

TEST_F(ZVExtensionObjectTest, StaleIdentifiersAnswerNull) {
	auto from_id = lookup<GetInstanceFromId>("object_get_instance_from_id");
	Object *obj = memnew(Object);
	const uint64_t id = (uint64_t)obj->get_instance_id();
	EXPECT_EQ(from_id(id), obj);
	memdelete(obj);
	EXPECT_EQ(from_id(id), nullptr);
	ErrorCapture capture;
	EXPECT_EQ(from_id(ObjectDB::SLOT_MASK), nullptr);
	EXPECT_EQ(capture.last().error, "Condition \"slot >= slot_max\" is true. Returning: nullptr");
}

TEST_F(ZVExtensionObjectTest, SingletonsByName) {
	auto get_singleton = lookup<GetSingleton>("global_get_singleton");
	Engine engine;
	Object *service = memnew(Object);
	engine.add_singleton(Engine::Singleton("TestService", service));
	const StringName name("TestService");
	EXPECT_EQ(get_singleton(&name), service);
	ErrorCapture capture;
	const StringName missing("NoService");
	EXPECT_EQ(get_singleton(&missing), nullptr);
	EXPECT_EQ(capture.last().message, "Failed to retrieve non-existent singleton 'NoService'.");
	engine.remove_singleton(name);
	memdelete(service);
}

/* Custom callables */

namespace {

typedef void (*CallableCreate)(void *, const void *);
typedef void *(*CallableGetUserdata)(const void *, void *);

struct CallableInfo {
	void *callable_userdata = nullptr;
	void *token = nullptr;
	uint64_t object_id = 0;
	void (*call_func)(void *, const void *const *, ZVExtensionInt, void *, ZVExtensionCallError *) = nullptr;
	ZVExtensionBool (*is_valid_func)(void *) = nullptr;
	void (*free_func)(void *) = nullptr;
	uint32_t (*hash_func)(void *) = nullptr;
	ZVExtensionBool (*equal_func)(void *, void *) = nullptr;
	ZVExtensionBool (*less_than_func)(void *, void *) = nullptr;
	void (*to_string_func)(void *, ZVExtensionBool *, void *) = nullptr;
	ZVExtensionInt (*get_argument_count_func)(void *, ZVExtensionBool *) = nullptr;
};

struct CallableState {
	int64_t offset = 0;
	int frees = 0;
	bool valid = true;
};

// Adds its integer arguments to the state's offset; a non-integer is refused.
void sum_call(void *p_userdata, const void *const *p_args, ZVExtensionInt p_count, void *r_return, ZVExtensionCallError *r_error) {
	int64_t sum = ((CallableState *)p_userdata)->offset;
	for (ZVExtensionInt i = 0; i < p_count; i++) {
		const Variant &v = *(const Variant *)p_args[i];
		if (v.get_type() != Variant::INT) {
			r_error->error = (int32_t)Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
			r_error->argument = (int32_t)i;
			r_error->expected = Variant::INT;
			return;
		}
		sum += (int64_t)v;
	}
	*(Variant *)r_return = sum;
}
ZVExtensionBool state_is_valid(void *p_userdata) { return ((CallableState *)p_userdata)->valid; }
void state_free(void *p_userdata) { ((CallableState *)p_userdata)->frees++; }
uint32_t fixed_hash(void *) { return 1234; }
ZVExtensionBool offsets_equal(void *p_a, void *p_b) { return ((CallableState *)p_a)->offset == ((CallableState *)p_b)->offset; }
ZVExtensionBool offsets_less(void *p_a, void *p_b) { return ((CallableState *)p_a)->offset < ((CallableState *)p_b)->offset; }
void named_text(void *, ZVExtensionBool *r_valid, void *r_text) {
	*(String *)r_text = "sum callable";
	*r_valid = true;
}
// Keeps the first argument in the state's offset.
void record_call(void *p_userdata, const void *const *p_args, ZVExtensionInt p_count, void *, ZVExtensionCallError *) {
	((CallableState *)p_userdata)->offset = p_count > 0 ? (int64_t)*(const Variant *)p_args[0] : -1;
}
ZVExtensionInt two_arguments(void *, ZVExtensionBool *r_valid) {
	*r_valid = true;
	return 2;
}

Callable make_callable(const CallableInfo &p_info, bool p_version2 = true) {
	Raw<Callable> raw;
	lookup<CallableCreate>(p_version2 ? "callable_custom_create2" : "callable_custom_create")(raw.data, &p_info);
	return raw.get();
}

} // namespace

TEST_F(ZVExtensionObjectTest, CustomCallablesCallTheLibraryFunctions) {
	CallableState state;
	state.offset = 100;
	int token = 0;
	int other_token = 0;
	Object *target = memnew(Object);
	CallableInfo info;
	info.callable_userdata = &state;
	info.token = &token;
	info.object_id = (uint64_t)target->get_instance_id();
	info.call_func = &sum_call;
	info.free_func = &state_free;
	{
		const Callable c = make_callable(info);
		ASSERT_TRUE(c.is_custom());
		EXPECT_TRUE(c.is_valid());
		EXPECT_EQ(c.call(2, 3), Variant(105));
		EXPECT_EQ(c.get_object_id(), target->get_instance_id());
		EXPECT_EQ(c.get_method(), StringName());
		EXPECT_EQ(String(Variant(c)), String("<CallableCustom>"));

		const Variant bad = "x";
		const Variant *args[] = { &bad };
		Variant ret;
		Callable::CallError ce;
		c.callp(args, 1, ret, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
		EXPECT_EQ(ce.argument, 0);
		EXPECT_EQ(ce.expected, (int)Variant::INT);

		auto get_userdata = lookup<CallableGetUserdata>("callable_custom_get_userdata");
		EXPECT_EQ(get_userdata(&c, &token), &state);
		EXPECT_EQ(get_userdata(&c, &other_token), nullptr);
		const Callable method_callable(target, "get_class");
		EXPECT_EQ(get_userdata(&method_callable, &token), nullptr);

		bool count_valid = true;
		EXPECT_EQ(c.get_argument_count(&count_valid), 0);
		EXPECT_FALSE(count_valid);
		EXPECT_EQ(state.frees, 0);
	}
	// The last copy gone, the library's free function runs once.
	EXPECT_EQ(state.frees, 1);

	info.to_string_func = &named_text;
	info.get_argument_count_func = &two_arguments;
	info.hash_func = &fixed_hash;
	{
		const Callable c2 = make_callable(info);
		EXPECT_EQ(String(Variant(c2)), String("sum callable"));
		EXPECT_EQ(c2.hash(), 1234u);
		bool count_valid = false;
		EXPECT_EQ(c2.get_argument_count(&count_valid), 2);
		EXPECT_TRUE(count_valid);
		// The first version of the record has no argument-count function.
		const Callable c1 = make_callable(info, false);
		count_valid = true;
		c1.get_argument_count(&count_valid);
		EXPECT_FALSE(count_valid);
	}
	memdelete(target);
}

TEST_F(ZVExtensionObjectTest, CustomCallableValidityEqualityAndOrder) {
	CallableState a;
	CallableState b;
	a.offset = 1;
	b.offset = 1;
	CallableInfo info;
	info.call_func = &sum_call;
	info.callable_userdata = &a;

	// Without an equality function: equal when function and user data are the same.
	const Callable a1 = make_callable(info);
	const Callable a2 = make_callable(info);
	EXPECT_TRUE(a1 == a2);
	EXPECT_EQ(a1.hash(), a2.hash());
	info.callable_userdata = &b;
	const Callable b1 = make_callable(info);
	EXPECT_FALSE(a1 == b1);
	EXPECT_NE(a1.hash(), b1.hash());
	// Default order: by function, then by user data address.
	EXPECT_EQ(a1 < b1, (uintptr_t)&a < (uintptr_t)&b);

	// With the library's equality and order functions, they decide.
	info.equal_func = &offsets_equal;
	info.less_than_func = &offsets_less;
	const Callable eb = make_callable(info);
	info.callable_userdata = &a;
	const Callable ea = make_callable(info);
	EXPECT_TRUE(ea == eb);
	b.offset = 2;
	EXPECT_FALSE(ea == eb);
	EXPECT_TRUE(ea < eb);
	EXPECT_FALSE(eb < ea);
	// Different equality functions never match.
	EXPECT_FALSE(ea == a1);

	struct ValidityCase {
		bool with_call;
		bool with_is_valid;
		bool is_valid_answer;
		bool expected;
	};
	const ValidityCase cases[] = {
		{ true, false, false, true },
		{ false, false, false, false },
		{ true, true, false, false },
		{ true, true, true, true },
	};
	for (const ValidityCase &c : cases) {
		SCOPED_TRACE(testing::Message() << c.with_call << c.with_is_valid << c.is_valid_answer);
		CallableState state;
		state.valid = c.is_valid_answer;
		CallableInfo v;
		v.callable_userdata = &state;
		v.call_func = c.with_call ? &sum_call : nullptr;
		v.is_valid_func = c.with_is_valid ? &state_is_valid : nullptr;
		const Callable callable = make_callable(v);
		EXPECT_EQ(callable.is_valid(), c.expected);
		if (!c.expected) {
			// An invalid callable is never called.
			Variant ret = 5;
			Callable::CallError ce;
			callable.callp(nullptr, 0, ret, ce);
			EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
			EXPECT_EQ(ret, Variant());
		}
	}
}

TEST_F(ZVExtensionObjectTest, SignalsOfALibraryClassReachCustomCallablesAndFreeEndsTheObject) {
	REQUIRE_TEST_LIBRARY();
	load_library();
	Object *node = ClassDB::instantiate("ZVTestChild");
	ASSERT_NE(node, nullptr);
	const ObjectID id = node->get_instance_id();
	EXPECT_TRUE(node->has_signal("hit"));
	CallableState state;
	CallableInfo info;
	info.callable_userdata = &state;
	info.call_func = &record_call;
	const Callable receiver = make_callable(info);
	ASSERT_EQ(node->connect("hit", receiver), OK);
	EXPECT_EQ(node->emit_signal("hit", 4), OK);
	EXPECT_EQ(state.offset, 4);
	EXPECT_TRUE(node->is_connected("hit", make_callable(info))); // Equal by function and user data.

	// "free" by name deletes the object and the library's instance with it.
	ErrorCapture capture;
	node->call("free");
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	EXPECT_EQ(warnings(capture), std::vector<std::string>{ "free_instance" });
}

/* Engine services */

TEST_F(ZVExtensionObjectTest, FileParserAndPoolServices) {
	typedef void (*StoreBuffer)(void *, const uint8_t *, uint64_t);
	typedef uint64_t (*GetBuffer)(const void *, uint8_t *, uint64_t);
	typedef ZVExtensionInt (*OpenBuffer)(void *, const uint8_t *, size_t);
	typedef int64_t (*AddTask)(void *, void (*)(void *), void *, ZVExtensionBool, const void *);
	typedef int64_t (*AddGroupTask)(void *, void (*)(void *, uint32_t), void *, int32_t, int32_t, ZVExtensionBool, const void *);

	uint8_t block[8] = {};
	Ref<FileAccessMemory> file;
	file.instantiate();
	ASSERT_EQ(file->open_block(block, sizeof(block)), OK);
	const uint8_t bytes[] = { 1, 2, 3, 4 };
	lookup<StoreBuffer>("file_access_store_buffer")(file.ptr(), bytes, 4);
	EXPECT_EQ(block[3], 4);
	file->seek(1);
	uint8_t back[8] = {};
	EXPECT_EQ(lookup<GetBuffer>("file_access_get_buffer")(file.ptr(), back, 8), 7u);
	EXPECT_EQ(back[0], 2);

	Ref<XMLParser> parser;
	parser.instantiate();
	const char xml[] = "<root a=\"1\"/>";
	EXPECT_EQ(lookup<OpenBuffer>("xml_parser_open_buffer")(parser.ptr(), (const uint8_t *)xml, strlen(xml)), (ZVExtensionInt)OK);
	EXPECT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_node_name(), String("root"));
	EXPECT_EQ(lookup<OpenBuffer>("xml_parser_open_buffer")(parser.ptr(), nullptr, 0), (ZVExtensionInt)parser->_open_buffer(nullptr, 0));

	WorkerThreadPool *pool = memnew(WorkerThreadPool(false));
	pool->init(2);
	static std::atomic<int> single{ 0 };
	static std::atomic<int> elements{ 0 };
	single = 0;
	elements = 0;
	const String description = "from a library";
	static int five = 5;
	const int64_t task = lookup<AddTask>("worker_thread_pool_add_native_task")(pool, [](void *p_userdata) { single += *(int *)p_userdata; }, &five, true, &description);
	EXPECT_EQ(pool->wait_for_task_completion(task), OK);
	EXPECT_EQ(single.load(), 5);
	const int64_t group = lookup<AddGroupTask>("worker_thread_pool_add_native_group_task")(pool, [](void *, uint32_t p_index) { elements += int(p_index) + 1; }, nullptr, 10, -1, false, &description);
	pool->wait_for_group_task_completion(group);
	EXPECT_EQ(elements.load(), 55);
	pool->exit_languages_threads();
	memdelete(pool);
}

TEST_F(ZVExtensionObjectTest, ImagePixelsInPlace) {
	typedef uint8_t *(*ImagePtrw)(void *);
	typedef const uint8_t *(*ImagePtr)(void *);
	auto image_ptr = lookup<ImagePtr>("image_ptr");
	auto image_ptrw = lookup<ImagePtrw>("image_ptrw");
	Ref<Image> empty;
	empty.instantiate();
	EXPECT_EQ(image_ptr(empty.ptr()), nullptr);

	Vector<uint8_t> pixels;
	pixels.resize(4);
	pixels.fill(7);
	Ref<Image> image = Image::create_from_data(2, 2, false, Image::FORMAT_L8, pixels);
	ASSERT_TRUE(image.is_valid());
	// Reading shares the data; writing gives the image its own copy first.
	const Vector<uint8_t> shared = image->get_data();
	EXPECT_EQ(image_ptr(image.ptr()), shared.ptr());
	uint8_t *w = image_ptrw(image.ptr());
	ASSERT_NE(w, nullptr);
	EXPECT_NE((const uint8_t *)w, shared.ptr());
	w[0] = 99;
	EXPECT_EQ(image->get_data()[0], 99);
	EXPECT_EQ(shared[0], 7);
}

/* Strings */

TEST_F(ZVExtensionObjectTest, StringsFromWideBuffers) {
	typedef void (*New16)(void *, const char16_t *);
	typedef void (*New32)(void *, const char32_t *);
	typedef void (*NewWide)(void *, const wchar_t *);
	typedef void (*New16Len)(void *, const char16_t *, ZVExtensionInt);
	typedef ZVExtensionInt (*New16Len2)(void *, const char16_t *, ZVExtensionInt, ZVExtensionBool);
	typedef void (*New32Len)(void *, const char32_t *, ZVExtensionInt);
	typedef void (*NewWideLen)(void *, const wchar_t *, ZVExtensionInt);

	const char16_t le[] = { u'h', u'i', 0 };
	const char16_t bom_be[] = { 0xFFFE, 0x6800, 0x6900, 0 }; // "hi" in the other byte order.
	const char16_t pair[] = { 0xD83D, 0xDE00, 0 };
	const char32_t u32[] = { U'a', 0x1F600, 0, U'z' };
	const wchar_t wide[] = L"w\u00e9";
	struct Case {
		const char *what;
		std::function<void(void *)> build;
		String expected;
	};
	const Case cases[] = {
		{ "utf16", [&](void *d) { lookup<New16>("string_new_with_utf16_chars")(d, le); }, "hi" },
		{ "utf16 byte-order mark", [&](void *d) { lookup<New16>("string_new_with_utf16_chars")(d, bom_be); }, "hi" },
		{ "utf16 surrogate pair", [&](void *d) { lookup<New16>("string_new_with_utf16_chars")(d, pair); }, String::chr(0x1F600) },
		{ "utf16 null", [&](void *d) { lookup<New16>("string_new_with_utf16_chars")(d, nullptr); }, "" },
		{ "utf16 and len", [&](void *d) { lookup<New16Len>("string_new_with_utf16_chars_and_len")(d, le, 1); }, "h" },
		{ "utf16 and negative len", [&](void *d) { lookup<New16Len>("string_new_with_utf16_chars_and_len")(d, le, -1); }, "hi" },
		{ "utf32 stops at zero", [&](void *d) { lookup<New32>("string_new_with_utf32_chars")(d, u32); }, "a" + String::chr(0x1F600) },
		{ "utf32 and len stops at zero", [&](void *d) { lookup<New32Len>("string_new_with_utf32_chars_and_len")(d, u32, 4); }, "a" + String::chr(0x1F600) },
		{ "utf32 and len", [&](void *d) { lookup<New32Len>("string_new_with_utf32_chars_and_len")(d, u32, 1); }, "a" },
		{ "wide", [&](void *d) { lookup<NewWide>("string_new_with_wide_chars")(d, wide); }, String::utf8("w\xc3\xa9") },
		{ "wide and len", [&](void *d) { lookup<NewWideLen>("string_new_with_wide_chars_and_len")(d, wide, 1); }, "w" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Raw<String> s;
		c.build(s.data);
		EXPECT_EQ(s.get(), c.expected);
	}

	// The second form answers the decoder's error and takes the default byte order.
	const char16_t big[] = { 0x6800, 0x6900 };
	Raw<String> s;
	EXPECT_EQ(lookup<New16Len2>("string_new_with_utf16_chars_and_len2")(s.data, big, 2, false), (ZVExtensionInt)OK);
	EXPECT_EQ(s.get(), String("hi"));
	const char16_t lone[] = { 0xD800, u'x' };
	Raw<String> broken;
	ErrorCapture capture;
	EXPECT_NE(lookup<New16Len2>("string_new_with_utf16_chars_and_len2")(broken.data, lone, 2, true), (ZVExtensionInt)OK);
}

TEST_F(ZVExtensionObjectTest, StringsToWideBuffers) {
	typedef ZVExtensionInt (*To16)(const void *, char16_t *, ZVExtensionInt);
	typedef ZVExtensionInt (*To32)(const void *, char32_t *, ZVExtensionInt);
	typedef ZVExtensionInt (*ToWide)(const void *, wchar_t *, ZVExtensionInt);
	const String text = "a" + String::chr(0x1F600) + "b";

	auto to16 = lookup<To16>("string_to_utf16_chars");
	EXPECT_EQ(to16(&text, nullptr, 0), 4); // The emoji takes a surrogate pair.
	char16_t out16[8] = { 9, 9, 9, 9, 9, 9, 9, 9 };
	EXPECT_EQ(to16(&text, out16, 2), 4);
	EXPECT_EQ(out16[0], u'a');
	EXPECT_EQ(out16[1], 0xD83D);
	EXPECT_EQ(out16[2], 9); // Only the maximum count is written, no terminator.

	auto to32 = lookup<To32>("string_to_utf32_chars");
	char32_t out32[8] = {};
	EXPECT_EQ(to32(&text, nullptr, 0), 3);
	EXPECT_EQ(to32(&text, out32, 8), 3);
	EXPECT_EQ(out32[1], (char32_t)0x1F600);
	EXPECT_EQ(out32[3], 0u);

	wchar_t outw[8] = {};
	EXPECT_EQ(lookup<ToWide>("string_to_wide_chars")(&text, outw, 8), 3);
	EXPECT_EQ((char32_t)outw[1], (char32_t)0x1F600);
	const String empty;
	EXPECT_EQ(to16(&empty, out16, 8), 0);
}

TEST_F(ZVExtensionObjectTest, StringIndexAppendAndResize) {
	typedef char32_t *(*Index)(void *, ZVExtensionInt);
	typedef const char32_t *(*IndexConst)(const void *, ZVExtensionInt);
	typedef void (*AppendWide)(void *, const wchar_t *);
	typedef void (*Append32)(void *, const char32_t *);
	typedef ZVExtensionInt (*Resize)(void *, ZVExtensionInt);
	auto index = lookup<Index>("string_operator_index");
	auto index_const = lookup<IndexConst>("string_operator_index_const");

	String original = "abc";
	String copy = original;
	struct Case {
		ZVExtensionInt index;
		bool found;
	};
	const Case cases[] = { { 0, true }, { 2, true }, { 3, true }, { 4, false }, { -1, false } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.index);
		EXPECT_EQ(index_const(&copy, c.index) != nullptr, c.found);
		EXPECT_EQ(index(&copy, c.index) != nullptr, c.found);
	}
	EXPECT_EQ(*index_const(&copy, 3), 0u); // The terminator may be addressed.
	// Writing makes the storage unique first.
	*index(&copy, 0) = U'x';
	EXPECT_EQ(copy, String("xbc"));
	EXPECT_EQ(original, String("abc"));
	const String empty;
	String empty_w;
	EXPECT_EQ(index_const(&empty, 0), nullptr);
	EXPECT_EQ(index(&empty_w, 0), nullptr);

	String grown = "a";
	lookup<AppendWide>("string_operator_plus_eq_wcstr")(&grown, L"b\u00e9");
	const char32_t more[] = { U'c', 0 };
	lookup<Append32>("string_operator_plus_eq_c32str")(&grown, more);
	lookup<Append32>("string_operator_plus_eq_c32str")(&grown, nullptr);
	EXPECT_EQ(grown, String::utf8("ab\xc3\xa9" "c"));

	auto resize = lookup<Resize>("string_resize");
	String shared = "hello";
	String holder = shared;
	EXPECT_EQ(resize(&shared, 6), (ZVExtensionInt)OK); // The current stored count.
	EXPECT_EQ(shared.ptr(), holder.ptr());
	EXPECT_EQ(resize(&shared, 3), (ZVExtensionInt)OK);
	index(&shared, 2)[0] = 0; // The library writes the terminator.
	EXPECT_EQ(shared, String("he"));
	EXPECT_EQ(holder, String("hello"));
	{
		ErrorCapture capture;
		EXPECT_EQ(resize(&shared, -1), (ZVExtensionInt)ERR_INVALID_PARAMETER);
		EXPECT_EQ(capture.last().error, "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER");
		EXPECT_EQ(shared, String("he"));
	}
}

TEST_F(ZVExtensionObjectTest, EveryObjectAndStringFunctionResolves) {
	const char *const names[] = {
		"object_method_bind_call", "object_method_bind_ptrcall", "global_get_singleton",
		"object_get_instance_binding", "object_set_instance_binding", "object_free_instance_binding",
		"object_has_script_method", "object_call_script_method", "ref_get_object", "ref_set_object",
		"callable_custom_create", "callable_custom_create2", "callable_custom_get_userdata",
		"classdb_get_method_bind", "xml_parser_open_buffer", "file_access_store_buffer", "file_access_get_buffer",
		"worker_thread_pool_add_native_group_task", "worker_thread_pool_add_native_task", "image_ptr", "image_ptrw",
		"string_new_with_utf16_chars", "string_new_with_utf32_chars", "string_new_with_wide_chars",
		"string_new_with_utf16_chars_and_len", "string_new_with_utf16_chars_and_len2",
		"string_new_with_utf32_chars_and_len", "string_new_with_wide_chars_and_len",
		"string_to_utf16_chars", "string_to_utf32_chars", "string_to_wide_chars",
		"string_operator_index", "string_operator_index_const",
		"string_operator_plus_eq_wcstr", "string_operator_plus_eq_c32str", "string_resize",
	};
	ErrorCapture capture;
	for (const char *name : names) {
		EXPECT_NE(ZVExtension::get_proc_address(name), nullptr) << name;
	}
	EXPECT_TRUE(capture.empty());
}
