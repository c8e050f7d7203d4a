#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/ref_counted.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string text_of(const String &p_text) {
	return p_text.utf8().get_data();
}

class CdbBase : public Object {
	ZVCLASS(CdbBase, Object);

protected:
	static void _bind_methods();

public:
	int64_t value = 0;
	std::vector<int64_t> indexed_set;
	int64_t indexed_get = -1;

	void set_value(int64_t p_value) { value = p_value; }
	int64_t get_value() const { return value; }
	void set_slot(int p_index, int64_t p_value) { indexed_set = { p_index, p_value }; }
	int64_t get_slot(int p_index) const { return p_index * 100; }
	int64_t sum(int64_t p_a, int64_t p_b) const { return p_a + p_b; }
	int64_t sum_old(int64_t p_a) const { return p_a; }
	void touch() {}
};

class CdbChild : public CdbBase {
	ZVCLASS(CdbChild, CdbBase);

protected:
	static void _bind_methods();

public:
	void child_only() {}
};

void CdbBase::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_value", "value"), &CdbBase::set_value);
	ClassDB::bind_method(D_METHOD("get_value"), &CdbBase::get_value);
	ClassDB::bind_method(D_METHOD("set_slot", "index", "value"), &CdbBase::set_slot);
	ClassDB::bind_method(D_METHOD("get_slot", "index"), &CdbBase::get_slot);
	ClassDB::bind_method(D_METHOD("sum", "a", "b"), &CdbBase::sum, DEFVAL(10));
	ClassDB::bind_compatibility_method(D_METHOD("sum", "a"), &CdbBase::sum_old);
	ClassDB::bind_compatibility_method(D_METHOD("sum", "a", "b"), &CdbBase::sum, DEFVAL(20));
	ClassDB::bind_method(D_METHOD("touch"), &CdbBase::touch);

	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "slot3"), "set_slot", "get_slot", 3);
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "read_only"), StringName(), "get_value");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "unbound_getter"), StringName(), "no_such_method");
	ClassDB::add_property_group(cls, "Plain", "plain_");
	ClassDB::add_property_subgroup(cls, "Deep", "deep_", 2);
	ClassDB::add_property_array_count(cls, "Items", "item_count", StringName(), StringName(), "item_", 0);
	ClassDB::add_property_array(cls, "entries", "entry_");

	ClassDB::add_signal(cls, MethodInfo("changed"));
	ClassDB::bind_integer_constant(cls, "Outer.Mode.Inner", "MODE_A", 1);
	ClassDB::bind_integer_constant(cls, "Mode", "MODE_B", 2);
	ClassDB::bind_integer_constant(cls, "Flags", "FLAG_X", 4, true);
	ClassDB::bind_integer_constant(cls, StringName(), "LONE", 9);
	ClassDB::bind_integer_constant(cls, "CdbBase::Native", "NATIVE_A", 5);
}

void CdbChild::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("child_only"), &CdbChild::child_only);
	ClassDB::bind_integer_constant(cls, "Mode", "MODE_C", 3);
	ClassDB::bind_integer_constant(cls, "Flags", "FLAG_Y", 8, false);
}

class CdbAbstract : public Object {
	ZVCLASS(CdbAbstract, Object);
};

class ClassRegistryTest : public ::testing::Test {
protected:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		ClassDB::register_class<CdbBase>();
		ClassDB::register_class<CdbChild>();
		ClassDB::register_abstract_class<CdbAbstract>();
		ClassDB::register_class<RefCounted>();
		ClassDB::register_class<WeakRef>();
	}
};

/* Methods */

TEST_F(ClassRegistryTest, BindingANameTwiceKeepsTheFirst) {
	MethodBind *first = ClassDB::get_method("CdbBase", "touch");
	ASSERT_NE(first, nullptr);
	ErrorCapture capture;
	EXPECT_EQ(ClassDB::bind_method(D_METHOD("touch"), &CdbBase::get_value), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "bind_methodfi");
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: nullptr");
	EXPECT_EQ(capture.last().message, "Method already bound 'CdbBase::touch'.");
	EXPECT_EQ(ClassDB::get_method("CdbBase", "touch"), first);
}

TEST_F(ClassRegistryTest, VarargDuplicateMessageHasAColon) {
	ErrorCapture capture;
	EXPECT_EQ(ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "call", &Object::_call_bind, MethodInfo("call")), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Method already bound: 'Object::call'.");
}

TEST_F(ClassRegistryTest, BindingForAnUnregisteredClassIsRefused) {
	MethodBind *mb = create_method_bind(&CdbBase::touch);
	mb->set_instance_class("NoSuchCdbClass");
	ErrorCapture capture;
	EXPECT_EQ(ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, mb, false, "touch", nullptr, 0), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Couldn't bind method 'touch' for instance 'NoSuchCdbClass'.");
	capture.clear();
	EXPECT_EQ(ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, nullptr, false, "x", nullptr, 0), nullptr);
	EXPECT_EQ(capture.last().error, "Parameter \"p_bind\" is null.");
}

TEST_F(ClassRegistryTest, DefaultsAreStoredInTheOrderGiven) {
	MethodBind *sum = ClassDB::get_method("CdbBase", "sum");
	ASSERT_NE(sum, nullptr);
	ASSERT_EQ(sum->get_default_argument_count(), 1);
	EXPECT_EQ(int64_t(sum->get_default_arguments()[0]), 10);

	CdbBase *obj = memnew(CdbBase);
	EXPECT_EQ(int64_t(obj->call("sum", 5)), 15);
	EXPECT_EQ(int64_t(obj->call("sum", 5, 6)), 11);
	memdelete(obj);

	MethodInfo mi;
	ASSERT_TRUE(ClassDB::get_method_info("CdbBase", "sum", &mi));
	ASSERT_EQ(mi.default_args.size(), 1);
	EXPECT_EQ(mi.flags, uint32_t(METHOD_FLAGS_DEFAULT | METHOD_FLAG_CONST));
	EXPECT_EQ(mi.id, sum->get_method_id());
	EXPECT_EQ(mi.args.size(), 2);
}

TEST_F(ClassRegistryTest, LookupsByHashFindCurrentAndEarlierForms) {
	MethodBind *current = ClassDB::get_method("CdbChild", "sum");
	ASSERT_NE(current, nullptr);
	const Vector<uint32_t> compat = ClassDB::get_method_compatibility_hashes("CdbChild", "sum");
	ASSERT_EQ(compat.size(), 2); // Both earlier forms kept, in binding order.
	EXPECT_NE(compat[0], compat[1]);

	bool exists = false;
	bool deprecated = false;
	EXPECT_EQ(ClassDB::get_method_with_compatibility("CdbChild", "sum", current->get_hash(), &exists, &deprecated), current);
	EXPECT_TRUE(exists);
	EXPECT_FALSE(deprecated);

	exists = false;
	MethodBind *old = ClassDB::get_method_with_compatibility("CdbChild", "sum", compat[0], &exists, &deprecated);
	ASSERT_NE(old, nullptr);
	EXPECT_EQ(old->get_argument_count(), 1);
	EXPECT_TRUE(deprecated);

	exists = false;
	deprecated = false;
	EXPECT_EQ(ClassDB::get_method_with_compatibility("CdbChild", "sum", uint64_t(current->get_hash()) | (uint64_t(1) << 32), &exists, &deprecated), nullptr);
	EXPECT_TRUE(exists);
	EXPECT_FALSE(deprecated);

	exists = false;
	EXPECT_EQ(ClassDB::get_method_with_compatibility("CdbChild", "nowhere", 0, &exists, nullptr), nullptr);
	EXPECT_FALSE(exists);

	List<Pair<MethodInfo, uint32_t>> with_compat;
	ClassDB::get_method_list_with_compatibility("CdbBase", &with_compat, true);
	EXPECT_EQ(with_compat.size(), 6 + 2);
	EXPECT_EQ(with_compat.back()->get().second, compat[1]);
}

TEST_F(ClassRegistryTest, MethodFlagsOnlyForTheClassOwnMethods) {
	ErrorCapture capture;
	ClassDB::set_method_flags("CdbChild", "touch", METHOD_FLAG_EDITOR);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"!check->method_map.has(p_method)\" is true.");
	EXPECT_EQ(ClassDB::get_method("CdbBase", "touch")->get_hint_flags(), uint32_t(METHOD_FLAGS_DEFAULT));
	capture.clear();
	ClassDB::set_method_flags("NoSuchCdbClass", "touch", 1);
	EXPECT_EQ(capture.last().error, "Parameter \"check\" is null.");
}

TEST_F(ClassRegistryTest, DisabledClassMethodsAreHiddenFromListsButFound) {
	ClassDB::set_class_enabled("CdbChild", false);
	List<MethodInfo> list;
	ClassDB::get_method_list("CdbChild", &list);
	bool saw_child_only = false;
	for (const MethodInfo &mi : list) {
		saw_child_only |= mi.name == "child_only";
	}
	EXPECT_FALSE(saw_child_only);
	EXPECT_FALSE(list.is_empty());
	EXPECT_NE(ClassDB::get_method("CdbChild", "child_only"), nullptr);
	EXPECT_FALSE(ClassDB::get_method_info("CdbChild", "child_only", nullptr));
	ClassDB::set_class_enabled("CdbChild", true);
}

TEST_F(ClassRegistryTest, VirtualMethodsAreOnlyChecked) {
	ErrorCapture capture;
	ClassDB::add_virtual_method("NoSuchCdbClass", MethodInfo("_x"));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"!classes.has(p_class)\" is true.");
	EXPECT_EQ(capture.last().message, "Request for nonexistent class 'NoSuchCdbClass'.");
	capture.clear();
	ClassDB::add_virtual_method("CdbBase", MethodInfo("_x"));
	EXPECT_TRUE(capture.empty());
	EXPECT_FALSE(ClassDB::has_method("CdbBase", "_x"));

	MethodInfo older("_y", PropertyInfo(Variant::INT, "a"));
	ClassDB::add_virtual_compatibility_method("CdbBase", older);
	const Vector<uint32_t> hashes = ClassDB::get_virtual_method_compat_hashes("CdbChild", "_y");
	ASSERT_GE(hashes.size(), 1);
	EXPECT_EQ(hashes[0], older.get_compatibility_hash());
	EXPECT_TRUE(ClassDB::get_virtual_method_compat_hashes("CdbChild", "_none").is_empty());
}

TEST_F(ClassRegistryTest, DefaultArrayArgumentIsOneInstance) {
	EXPECT_TRUE(ClassDB::is_default_array_arg(ClassDB::get_default_array_arg()));
	const Array copy = ClassDB::get_default_array_arg();
	EXPECT_TRUE(ClassDB::is_default_array_arg(copy));
	EXPECT_FALSE(ClassDB::is_default_array_arg(Array()));
}

/* Properties */

TEST_F(ClassRegistryTest, PropertiesGoThroughSettersAndGetters) {
	CdbChild *obj = memnew(CdbChild);
	bool valid = false;
	EXPECT_TRUE(ClassDB::set_property(obj, "value", 12, &valid));
	EXPECT_TRUE(valid);
	EXPECT_EQ(obj->value, 12);
	Variant out;
	EXPECT_TRUE(ClassDB::get_property(obj, "value", out));
	EXPECT_EQ(int64_t(out), 12);

	EXPECT_TRUE(ClassDB::set_property(obj, "slot3", 5, &valid));
	EXPECT_EQ(obj->indexed_set, std::vector<int64_t>({ 3, 5 }));
	EXPECT_TRUE(ClassDB::get_property(obj, "slot3", out));
	EXPECT_EQ(int64_t(out), 300);

	valid = true;
	EXPECT_TRUE(ClassDB::set_property(obj, "read_only", 99, &valid));
	EXPECT_FALSE(valid);
	EXPECT_EQ(obj->value, 12);

	out = 7;
	EXPECT_TRUE(ClassDB::get_property(obj, "unbound_getter", out));
	EXPECT_EQ(out.get_type(), Variant::NIL);

	valid = true;
	EXPECT_FALSE(ClassDB::set_property(obj, "nothing_here", 1, &valid));
	EXPECT_TRUE(valid); // Untouched.
	memdelete(obj);

	ErrorCapture capture;
	EXPECT_FALSE(ClassDB::set_property(nullptr, "value", 1));
	EXPECT_EQ(capture.last().error, "Parameter \"p_object\" is null.");
}

TEST_F(ClassRegistryTest, GetPropertyResolvesConstantsMethodsSignalsAndFree) {
	CdbChild *obj = memnew(CdbChild);
	Variant out;
	EXPECT_TRUE(ClassDB::get_property(obj, "LONE", out));
	EXPECT_EQ(int64_t(out), 9);
	EXPECT_TRUE(ClassDB::get_property(obj, "touch", out));
	ASSERT_EQ(out.get_type(), Variant::CALLABLE);
	EXPECT_EQ(Callable(out).get_method(), StringName("touch"));
	EXPECT_TRUE(ClassDB::get_property(obj, "changed", out));
	EXPECT_EQ(out.get_type(), Variant::SIGNAL);
	EXPECT_TRUE(ClassDB::get_property(obj, "free", out));
	EXPECT_EQ(Callable(out).get_method(), StringName("free"));
	EXPECT_FALSE(ClassDB::get_property(obj, "absent_name", out));
	memdelete(obj);
}

TEST_F(ClassRegistryTest, PropertyListMarkers) {
	List<PropertyInfo> list;
	ClassDB::get_property_list("CdbBase", &list, true);
	std::vector<PropertyInfo> items;
	for (const PropertyInfo &pi : list) {
		items.push_back(pi);
	}
	ASSERT_EQ(items.size(), 8u);
	EXPECT_EQ(items[4].usage, uint32_t(PROPERTY_USAGE_GROUP));
	EXPECT_EQ(text_of(items[4].hint_string), "plain_");
	EXPECT_EQ(items[5].usage, uint32_t(PROPERTY_USAGE_SUBGROUP));
	EXPECT_EQ(text_of(items[5].hint_string), "deep_,2");
	EXPECT_EQ(items[6].type, Variant::INT);
	EXPECT_EQ(items[6].usage, 0x40000u);
	EXPECT_EQ(items[6].class_name, StringName("Items,item_"));
	EXPECT_EQ(items[7].usage, 0x40004u);
	EXPECT_EQ(items[7].class_name, StringName("entry_"));

	EXPECT_EQ(ClassDB::get_property_index("CdbChild", "slot3"), 3);
	EXPECT_EQ(ClassDB::get_property_setter("CdbChild", "value"), StringName("set_value"));
	EXPECT_EQ(ClassDB::get_property_getter("CdbChild", "read_only"), StringName("get_value"));
	bool valid = true;
	EXPECT_EQ(ClassDB::get_property_type("CdbChild", "none", &valid), Variant::NIL);
	EXPECT_FALSE(valid);
	PropertyInfo info;
	EXPECT_TRUE(ClassDB::get_property_info("CdbChild", "value", &info));
	EXPECT_EQ(info.type, Variant::INT);
	EXPECT_FALSE(ClassDB::get_property_info("CdbChild", "value", &info, true));
}

TEST_F(ClassRegistryTest, DefaultValuesComeFromATemporaryInstanceOnce) {
	ClassDB::set_property_default_value("CdbChild", "value", 77);
	bool valid = false;
	EXPECT_EQ(int64_t(ClassDB::get_property_default_value("CdbChild", "value", &valid)), 77);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int64_t(ClassDB::get_property_default_value("CdbChild", "slot3", &valid)), 300);
	EXPECT_TRUE(valid);

	valid = true;
	EXPECT_EQ(ClassDB::get_property_default_value("CdbAbstract", "x", &valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
}

/* Signals, constants and enums */

TEST_F(ClassRegistryTest, ConstantsAndEnums) {
	EXPECT_TRUE(ClassDB::has_enum("CdbBase", "Mode", true));
	EXPECT_FALSE(ClassDB::has_enum("CdbBase", "Outer", true));
	EXPECT_TRUE(ClassDB::has_enum("CdbBase", "Native", true)); // From its native "CdbBase::Native".
	List<StringName> constants;
	ClassDB::get_enum_constants("CdbChild", "Mode", &constants);
	std::vector<std::string> names;
	for (const StringName &n : constants) {
		names.push_back(text_of(n));
	}
	EXPECT_EQ(names, std::vector<std::string>({ "MODE_C", "MODE_A", "MODE_B" }));
	EXPECT_EQ(ClassDB::get_integer_constant_enum("CdbChild", "MODE_A"), StringName("Mode"));
	EXPECT_TRUE(ClassDB::is_enum_bitfield("CdbChild", "Flags")); // The parent's bit field counts.
	EXPECT_FALSE(ClassDB::is_enum_bitfield("CdbChild", "Flags", true));

	ErrorCapture capture;
	ClassDB::bind_integer_constant("CdbBase", StringName(), "LONE", 10);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Method/function failed.");
	bool ok = false;
	EXPECT_EQ(ClassDB::get_integer_constant("CdbChild", "LONE", &ok), 9);
	EXPECT_TRUE(ok);
	capture.clear();
	ClassDB::bind_integer_constant("NoSuchCdbClass", StringName(), "X", 1);
	EXPECT_EQ(capture.last().error, "Parameter \"type\" is null.");
}

/* Native structures */

TEST_F(ClassRegistryTest, NativeStructs) {
	ClassDB::register_native_struct("ObjectID", "uint64_t id = 0", 8);
	EXPECT_EQ(ClassDB::get_native_struct_size("ObjectID"), 8u);
	EXPECT_EQ(text_of(ClassDB::get_native_struct_code("ObjectID")), "uint64_t id = 0");
	ErrorCapture capture;
	EXPECT_EQ(ClassDB::get_native_struct_size("NoSuchStruct"), 0u);
	EXPECT_EQ(capture.last().error, "Condition \"!native_structs.has(p_name)\" is true. Returning: 0");
	EXPECT_EQ(ClassDB::get_native_struct_code("NoSuchStruct"), String());
	EXPECT_EQ(capture.last().error, "Condition \"!native_structs.has(p_name)\" is true. Returning: String()");
}

/* What Object, RefCounted and WeakRef publish */

TEST_F(ClassRegistryTest, ObjectPublishesItsInterface) {
	List<MethodInfo> methods;
	ClassDB::get_method_list("Object", &methods, true);
	const char *expected[] = { "get_class", "is_class", "set", "get", "set_indexed", "get_indexed", "get_property_list", "get_method_list", "property_can_revert", "property_get_revert", "notification", "to_string", "get_instance_id", "set_script", "get_script", "set_meta", "remove_meta", "get_meta", "has_meta", "get_meta_list", "add_user_signal", "has_user_signal", "remove_user_signal", "emit_signal", "call", "call_deferred", "set_deferred", "callv", "has_method", "get_method_argument_count", "has_signal", "get_signal_list", "get_signal_connection_list", "get_incoming_connections", "connect", "disconnect", "is_connected", "has_connections", "set_block_signals", "is_blocking_signals", "notify_property_list_changed", "set_message_translation", "can_translate_messages", "tr", "tr_n", "get_translation_domain", "set_translation_domain", "is_queued_for_deletion", "cancel_free" };
	ASSERT_EQ(methods.size(), 49);
	const char *const_methods[] = { "get_class", "is_class", "get", "get_indexed", "get_property_list", "get_method_list", "property_can_revert", "property_get_revert", "get_instance_id", "get_script", "get_meta", "has_meta", "get_meta_list", "has_user_signal", "has_method", "get_method_argument_count", "has_signal", "get_signal_list", "get_signal_connection_list", "get_incoming_connections", "is_connected", "has_connections", "is_blocking_signals", "can_translate_messages", "tr", "tr_n", "get_translation_domain", "is_queued_for_deletion" };
	int i = 0;
	for (const MethodInfo &mi : methods) {
		const std::string name = text_of(mi.name);
		EXPECT_EQ(name, expected[i]);
		bool should_be_const = false;
		for (const char *c : const_methods) {
			should_be_const |= name == c;
		}
		EXPECT_EQ((mi.flags & METHOD_FLAG_CONST) != 0, should_be_const) << name;
		const bool vararg = name == "emit_signal" || name == "call" || name == "call_deferred";
		EXPECT_EQ((mi.flags & METHOD_FLAG_VARARG) != 0, vararg) << name;
		i++;
	}

	List<MethodInfo> signals;
	ClassDB::get_signal_list("Object", &signals, true);
	EXPECT_EQ(signals.size(), 2);
	List<String> constant_names;
	ClassDB::get_integer_constant_list("Object", &constant_names, true);
	EXPECT_EQ(constant_names.size(), 8);
	List<StringName> flags;
	ClassDB::get_enum_constants("Object", "ConnectFlags", &flags, true);
	EXPECT_EQ(flags.size(), 5);

	MethodInfo connect;
	ASSERT_TRUE(ClassDB::get_method_info("Object", "connect", &connect));
	ASSERT_EQ(connect.default_args.size(), 1);
	EXPECT_EQ(connect.return_info.class_name, StringName("Error"));
	MethodInfo emit;
	ASSERT_TRUE(ClassDB::get_method_info("Object", "emit_signal", &emit));
	EXPECT_EQ(emit.return_info.type, Variant::INT);
	EXPECT_EQ(emit.flags, uint32_t(METHOD_FLAGS_DEFAULT | METHOD_FLAG_VARARG));
}

TEST_F(ClassRegistryTest, ObjectMethodsAnswerCallsByName) {
	CdbChild *obj = memnew(CdbChild);
	EXPECT_EQ(text_of(obj->call("get_class")), "CdbChild");
	EXPECT_EQ(text_of(obj->call("call", "get_class")), "CdbChild");
	EXPECT_TRUE(bool(obj->call("is_class", "CdbBase")));
	obj->call("set", "value", 41);
	EXPECT_EQ(int64_t(obj->call("get", "value")), 41);
	EXPECT_EQ(int64_t(obj->call("get_instance_id")), int64_t(uint64_t(obj->get_instance_id())));
	EXPECT_EQ(int64_t(obj->call("get_method_argument_count", "sum")), 2);
	EXPECT_EQ(text_of(obj->call("get_meta", "missing", "fallback")), "fallback");

	Callable::CallError ce;
	const Variant bad = 5;
	const Variant *bad_args[] = { &bad };
	EXPECT_EQ(obj->callp("call", bad_args, 1, ce).get_type(), Variant::NIL);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(ce.argument, 0);

	{
		ErrorCapture capture;
		EXPECT_EQ(int64_t(obj->callp("emit_signal", nullptr, 0, ce)), int64_t(ERR_INVALID_PARAMETER));
		EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
		EXPECT_EQ(ce.expected, 1);
		EXPECT_EQ(capture.last().error, "Method/function failed. Returning: Error::ERR_INVALID_PARAMETER");
	}

	Dictionary arg;
	arg["name"] = "damage";
	arg["type"] = 2;
	Array args;
	args.push_back(arg);
	obj->call("add_user_signal", "hit", args);
	EXPECT_TRUE(bool(obj->call("has_user_signal", "hit")));
	List<MethodInfo> sigs;
	obj->get_signal_list(&sigs);
	bool found = false;
	for (const MethodInfo &mi : sigs) {
		if (mi.name == "hit") {
			found = true;
			ASSERT_EQ(mi.args.size(), 1);
			EXPECT_EQ(mi.args[0].type, Variant::INT);
			EXPECT_EQ(text_of(mi.args[0].name), "damage");
		}
	}
	EXPECT_TRUE(found);
	obj->call("remove_user_signal", "hit");
	EXPECT_FALSE(bool(obj->call("has_user_signal", "hit")));

	const Array plist = obj->call("get_property_list");
	EXPECT_EQ(plist.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	EXPECT_GT(plist.size(), 0);
	memdelete(obj);
}

TEST_F(ClassRegistryTest, RefCountedAndWeakRefMethods) {
	List<MethodInfo> methods;
	ClassDB::get_method_list("RefCounted", &methods, true);
	std::vector<std::string> names;
	for (const MethodInfo &mi : methods) {
		names.push_back(text_of(mi.name));
	}
	EXPECT_EQ(names, std::vector<std::string>({ "init_ref", "reference", "unreference", "get_reference_count" }));
	MethodInfo count;
	ASSERT_TRUE(ClassDB::get_method_info("RefCounted", "get_reference_count", &count));
	EXPECT_TRUE(count.flags & METHOD_FLAG_CONST);
	MethodInfo init;
	ASSERT_TRUE(ClassDB::get_method_info("RefCounted", "init_ref", &init));
	EXPECT_FALSE(init.flags & METHOD_FLAG_CONST);
	EXPECT_EQ(init.return_info.type, Variant::BOOL);

	Ref<RefCounted> ref;
	ref.instantiate();
	EXPECT_EQ(int64_t(ref->call("get_reference_count")), 1);
	EXPECT_TRUE(bool(ref->call("init_ref")));
	EXPECT_EQ(ref->get_reference_count(), 2);
	EXPECT_FALSE(bool(ref->call("unreference")));
	EXPECT_EQ(ref->get_reference_count(), 1);

	Ref<WeakRef> weak;
	weak.instantiate();
	weak->set_ref(ref);
	const Variant held = weak->call("get_ref");
	EXPECT_EQ(held.get_validated_object(), ref.ptr());
}

/* Concurrency */

TEST_F(ClassRegistryTest, RegistryLockUnderConcurrentReadersAndAWriter) {
	std::atomic<bool> stop = false;
	std::atomic<int> misses = 0;
	std::vector<std::thread> readers;
	for (int t = 0; t < 4; t++) {
		readers.emplace_back([&]() {
			while (!stop.load()) {
				if (ClassDB::get_method("CdbChild", "sum") == nullptr || !ClassDB::is_parent_class("CdbChild", "Object")) {
					misses++;
				}
				List<MethodInfo> list;
				ClassDB::get_method_list("CdbChild", &list);
			}
		});
	}
	static std::atomic<int> round = 0;
	for (int i = 0; i < 200; i++) {
		const StringName cls = String("CdbDynamic") + String::num_int64(round.fetch_add(1));
		ClassDB::_add_class(cls, "CdbBase");
		ClassDB::add_signal(cls, MethodInfo("s"));
		ClassDB::bind_integer_constant(cls, StringName(), "K", i);
		EXPECT_TRUE(ClassDB::has_signal(cls, "s"));
	}
	stop = true;
	for (std::thread &t : readers) {
		t.join();
	}
	EXPECT_EQ(misses.load(), 0);
}

} // namespace
