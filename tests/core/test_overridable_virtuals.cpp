// Script overrides of the resource layer's overridable operations: resources, format
// loaders and savers, importers, and the script paths carried by encoded objects.

#include "core/io/json.h"
#include "core/io/marshalls.h"
#include "core/io/resource.h"
#include "core/io/resource_importer.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/object/callable_method_pointer.h"
#include "core/os/thread.h"

#include "test_error_capture.h"
#include "tests/core/io/test_resource_fs.h"
#include "tests/core/test_overridable_virtuals_script.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using ov_test::OvScript;
using ov_test::S;

namespace {

// An instantiable object with one stored property, for the encoded-object paths.
class OvThing : public RefCounted {
	ZVCLASS(OvThing, RefCounted);

public:
	int64_t value = 0;
	Ref<RefCounted> child;
	void set_value(int64_t p_value) { value = p_value; }
	int64_t get_value() const { return value; }
	void set_child(const Ref<RefCounted> &p_child) { child = p_child; }
	Ref<RefCounted> get_child() const { return child; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_value", "value"), &OvThing::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &OvThing::get_value);
		ClassDB::bind_method(D_METHOD("set_child", "child"), &OvThing::set_child);
		ClassDB::bind_method(D_METHOD("get_child"), &OvThing::get_child);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::OBJECT, "child"), "set_child", "get_child");
	}
};

class OvImporter : public ResourceImporter {
	ZVCLASS(OvImporter, ResourceImporter);

public:
	String importer_name() const override { return "ov"; }
	String get_visible_name() const override { return "Ov"; }
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("ovsrc"); }
	String output_extension() const override { return "ovd"; }
	String get_resource_type() const override { return "Resource"; }
};

void register_classes() {
	static bool done = false;
	if (done) {
		return;
	}
	done = true;
	ov_test::register_script_classes();
	ClassDB::register_class<ResourceFormatLoader>();
	ClassDB::register_class<ResourceFormatSaver>();
	ClassDB::register_class<OvThing>();
}

Array array_of(std::initializer_list<Variant> p_items) {
	Array arr;
	for (const Variant &v : p_items) {
		arr.push_back(v);
	}
	return arr;
}

std::string joined(const List<String> &p_list) {
	std::string out;
	for (const String &E : p_list) {
		out += (out.empty() ? "" : ",") + S(E);
	}
	return out;
}

class OverridableTest : public ::testing::Test {
protected:
	resource_test::MemTreeScope *tree = nullptr;

	void SetUp() override {
		register_classes();
		if (!Thread::is_main_thread()) {
			Thread::adopt_main_thread();
		}
		tree = new resource_test::MemTreeScope();
	}
	void TearDown() override { delete tree; }

	// A script cached under p_path, so the loader finds it as an existing resource.
	static Ref<OvScript> cached_script(const char *p_base_type, const char *p_path) {
		Ref<OvScript> s = OvScript::make(p_base_type);
		s->set_path(p_path);
		return s;
	}
};

/* Resource */

class SignalOrder : public Object {
public:
	const std::vector<std::string> *calls = nullptr;
	size_t calls_at_signal = 99;
	void on_requested() { calls_at_signal = calls->size(); }
};

TEST_F(OverridableTest, ResourceHooksReachTheScript) {
	Ref<OvScript> script = OvScript::make("Resource");
	script->ret("_get_rid", 0, RID::from_uint64(77));
	script->ret("_set_path_cache", 1, Variant());
	script->ret("_reset_state", 0, Variant());
	script->ret("_setup_local_to_scene", 0, Variant());

	Ref<Resource> res;
	res.instantiate();
	res->set_script(script);

	EXPECT_EQ(res->get_rid().get_id(), 77u);

	res->set_path_cache("res://ov/p.tres");
	EXPECT_EQ(S(res->get_path()), "res://ov/p.tres");
	EXPECT_FALSE(ResourceCache::has("res://ov/p.tres")); // Only the path, never the cache.

	script->calls.clear();
	res->set_path_cache(String());
	EXPECT_EQ(script->calls, std::vector<std::string>{ "_set_path_cache()" });

	// The request signal goes out before the script's set-up runs.
	SignalOrder order;
	order.calls = &script->calls;
	script->calls.clear();
	res->connect(StringName("setup_local_to_scene_requested"), callable_mp(&order, &SignalOrder::on_requested));
	res->setup_local_to_scene();
	EXPECT_EQ(order.calls_at_signal, 0u);

	// copy_from resets the state through the script before taking the properties
	// (the script among them, so the copy ends up without one).
	Ref<Resource> other;
	other.instantiate();
	ASSERT_EQ(res->copy_from(other), OK);

	const std::vector<std::string> expected = { "_setup_local_to_scene()", "_reset_state()" };
	EXPECT_EQ(script->calls, expected);
	res->set_script(Variant());
}

TEST_F(OverridableTest, ResourceWithoutOverridesKeepsItsDefaults) {
	// A script that lacks the methods, or has one that cannot take the call, changes nothing.
	Ref<OvScript> script = OvScript::make("Resource");
	script->ret("_get_rid", 1, RID::from_uint64(5)); // wrong argument count: refused

	Ref<Resource> res;
	res.instantiate();
	res->set_script(script);
	ErrorCapture capture;
	EXPECT_EQ(res->get_rid(), RID());
	res->reset_state();
	res->setup_local_to_scene();
	res->set_path_cache("res://ov/q.tres");
	EXPECT_EQ(S(res->get_path()), "res://ov/q.tres");
	EXPECT_TRUE(script->calls.empty());
	EXPECT_TRUE(capture.empty()); // optional hooks: nothing to report
	res->set_script(Variant());
}

/* Format loaders */

// A loader script that answers every query; paths containing "bad" fail to load.
Ref<OvScript> make_loader_script() {
	Ref<OvScript> s = OvScript::make("ResourceFormatLoader");
	s->ret("_get_recognized_extensions", 0, PackedStringArray{ "ovd" });
	s->def("_load", 4, [](Object *, const Variant **p_args, int) -> Variant {
		const String path = *p_args[0];
		if (path.contains("bad")) {
			return int64_t(ERR_FILE_CORRUPT);
		}
		if (path.contains("text")) {
			return "not a resource";
		}
		Ref<Resource> res;
		res.instantiate();
		res->set_name(path.get_file());
		return res;
	});
	s->ret("_exists", 1, true);
	s->ret("_recognize_path", 2, true);
	s->ret("_handles_type", 1, true);
	s->ret("_get_resource_type", 1, "OvData");
	s->ret("_get_resource_script_class", 1, "OvClass");
	s->ret("_get_classes_used", 1, PackedStringArray{ "A", "B" });
	s->ret("_get_resource_uid", 1, int64_t(42));
	s->ret("_get_dependencies", 2, PackedStringArray{ "res://d1.ovd", "res://d2.ovd" });
	s->def("_rename_dependencies", 2, [](Object *, const Variant **p_args, int) -> Variant {
		const Dictionary map = *p_args[1];
		return map.get("res://old.ovd", Variant()) == Variant("res://new.ovd") ? int64_t(ERR_FILE_CANT_WRITE) : int64_t(ERR_BUG);
	});
	return s;
}

TEST_F(OverridableTest, ScriptLoaderLoadsThroughTheRegistry) {
	Ref<OvScript> script = make_loader_script();
	script->set_path("res://ov/loader.ovs");
	const int before = ResourceLoader::get_loader_count();
	ASSERT_TRUE(ResourceLoader::add_custom_resource_format_loader("res://ov/loader.ovs"));
	EXPECT_FALSE(ResourceLoader::add_custom_resource_format_loader("res://ov/loader.ovs"));
	ASSERT_EQ(ResourceLoader::get_loader_count(), before + 1);

	resource_test::MemTree::get().put("res://data/a.ovd", "a");
	Error err = FAILED;
	Ref<Resource> res = ResourceLoader::load("res://data/a.ovd", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err);
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(S(res->get_name()), "a.ovd");
	EXPECT_EQ(S(res->get_path()), "res://data/a.ovd");
	// Path, requested path, sub-threads flag and the cache mode as a number.
	EXPECT_EQ(script->calls.back(), "_load(res://data/a.ovd, res://data/a.ovd, false, 1)");

	{
		ErrorCapture capture;
		err = OK;
		EXPECT_TRUE(ResourceLoader::load("res://data/bad.ovd", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err).is_null());
		EXPECT_EQ(err, ERR_FILE_CORRUPT); // an integer answer is the error
	}

	ResourceLoader::remove_script_loaders();
	EXPECT_EQ(ResourceLoader::get_loader_count(), before);
}

struct LoaderQuery {
	const char *name;
	std::function<std::string(ResourceFormatLoader *)> run;
	const char *scripted;
	const char *fallback;
};

TEST_F(OverridableTest, LoaderQueriesAskTheScriptThenFallBack) {
	const LoaderQuery queries[] = {
		{ "exists", [](ResourceFormatLoader *l) { return std::string(l->exists("res://x.ovd") ? "yes" : "no"); }, "yes", "no" },
		{ "extensions", [](ResourceFormatLoader *l) { List<String> e; l->get_recognized_extensions(&e); return joined(e); }, "ovd", "" },
		{ "extensions for type", [](ResourceFormatLoader *l) { List<String> e; l->get_recognized_extensions_for_type("OvData", &e); return joined(e); }, "ovd", "" },
		{ "recognize path", [](ResourceFormatLoader *l) { return std::string(l->recognize_path("res://x.png") ? "yes" : "no"); }, "yes", "no" },
		{ "handles type", [](ResourceFormatLoader *l) { return std::string(l->handles_type("OvData") ? "yes" : "no"); }, "yes", "no" },
		{ "resource type", [](ResourceFormatLoader *l) { return S(l->get_resource_type("res://x.ovd")); }, "OvData", "" },
		{ "script class", [](ResourceFormatLoader *l) { return S(l->get_resource_script_class("res://x.ovd")); }, "OvClass", "" },
		{ "classes used", [](ResourceFormatLoader *l) {
			 HashSet<StringName> c;
			 l->get_classes_used("res://x.ovd", &c);
			 std::string out;
			 for (const char *n : { "A", "B", "OvData" }) {
				 out += c.has(StringName(n)) ? n : "";
			 }
			 return out; }, "AB", "" },
		{ "own uid support", [](ResourceFormatLoader *l) { return std::string(l->has_own_uid_support() ? "yes" : "no"); }, "yes", "no" },
		{ "uid", [](ResourceFormatLoader *l) { return std::to_string(l->get_resource_uid("res://x.ovd")); }, "42", "-1" },
		{ "dependencies", [](ResourceFormatLoader *l) { List<String> d; l->get_dependencies("res://x.ovd", &d, true); return joined(d); }, "res://d1.ovd,res://d2.ovd", "" },
		{ "rename", [](ResourceFormatLoader *l) {
			 HashMap<String, String> m;
			 m["res://old.ovd"] = "res://new.ovd";
			 return std::to_string(int(l->rename_dependencies("res://x.ovd", m))); }, "13", "0" },
	};
	ASSERT_EQ(int(ERR_FILE_CANT_WRITE), 13);

	Ref<ResourceFormatLoader> scripted;
	scripted.instantiate();
	scripted->set_script(make_loader_script());
	// A script without the methods: the built-in answers stay.
	Ref<ResourceFormatLoader> plain;
	plain.instantiate();
	plain->set_script(OvScript::make("ResourceFormatLoader"));

	ErrorCapture capture;
	for (const LoaderQuery &q : queries) {
		EXPECT_EQ(q.run(scripted.ptr()), q.scripted) << q.name;
		EXPECT_EQ(q.run(plain.ptr()), q.fallback) << q.name;
	}
	EXPECT_TRUE(capture.empty());
	scripted->set_script(Variant());
	plain->set_script(Variant());
}

TEST_F(OverridableTest, LoaderLoadConvertsTheScriptAnswer) {
	Ref<ResourceFormatLoader> scripted;
	scripted.instantiate();
	scripted->set_script(make_loader_script());

	Error err = FAILED;
	EXPECT_TRUE(scripted->load("res://x.ovd", "res://x.ovd", &err).is_valid());
	EXPECT_EQ(err, OK);
	err = FAILED;
	EXPECT_TRUE(scripted->load("res://text.ovd", "res://text.ovd", &err).is_null()); // not a resource
	EXPECT_EQ(err, OK);

	// Without "_load" the loader reports and leaves the error alone.
	Ref<ResourceFormatLoader> plain;
	plain.instantiate();
	plain->set_script(OvScript::make("ResourceFormatLoader"));
	ErrorCapture capture;
	err = ERR_BUSY;
	EXPECT_TRUE(plain->load("res://x.ovd", "res://x.ovd", &err).is_null());
	EXPECT_EQ(err, ERR_BUSY);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Failed to load resource 'res://x.ovd'. ResourceFormatLoader::load was not implemented for this resource type.");
	scripted->set_script(Variant());
	plain->set_script(Variant());
}

/* Format savers */

TEST_F(OverridableTest, ScriptSaverSavesThroughTheRegistry) {
	Ref<OvScript> script = OvScript::make("ResourceFormatSaver");
	script->ret("_recognize", 1, true);
	script->ret("_get_recognized_extensions", 1, PackedStringArray{ "ovd" });
	script->def("_save", 3, [](Object *, const Variant **p_args, int) -> Variant {
		const Ref<Resource> res = *p_args[0];
		resource_test::MemTree::get().put(S(*p_args[1]), S(res->get_name()));
		return int64_t(OK);
	});
	script->def("_set_uid", 2, [](Object *, const Variant **p_args, int) -> Variant {
		return int64_t(int64_t(*p_args[1]) == 99 ? OK : ERR_BUG);
	});
	script->set_path("res://ov/saver.ovs");
	ASSERT_TRUE(ResourceSaver::add_custom_resource_format_saver("res://ov/saver.ovs"));
	EXPECT_FALSE(ResourceSaver::add_custom_resource_format_saver("res://ov/saver.ovs"));

	Ref<Resource> res;
	res.instantiate();
	res->set_name("payload");
	// "_recognize_path" is missing: the extensions the script gives decide, ignoring case.
	EXPECT_EQ(ResourceSaver::save(res, "res://out/a.OVD"), OK);
	EXPECT_EQ(resource_test::MemTree::get().text("res://out/a.OVD"), "payload");
	EXPECT_EQ(ResourceSaver::save(res, "res://out/a.png"), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(ResourceSaver::set_uid("res://out/a.OVD", 99), OK);

	List<String> extensions;
	ResourceSaver::get_recognized_extensions(res, &extensions);
	EXPECT_EQ(joined(extensions), "ovd");

	ResourceSaver::remove_script_savers();
	EXPECT_EQ(ResourceSaver::save(res, "res://out/b.ovd"), ERR_FILE_UNRECOGNIZED);
}

TEST_F(OverridableTest, SaverWithoutOverridesAnswersItsDefaults) {
	Ref<ResourceFormatSaver> plain;
	plain.instantiate();
	plain->set_script(OvScript::make("ResourceFormatSaver"));
	Ref<Resource> res;
	res.instantiate();

	EXPECT_EQ(plain->save(res, "res://x.ovd", 0), ERR_METHOD_NOT_FOUND);
	EXPECT_EQ(plain->set_uid("res://x.ovd", 1), ERR_FILE_UNRECOGNIZED);
	EXPECT_FALSE(plain->recognize(res));
	EXPECT_FALSE(plain->recognize_path(res, "res://x.ovd"));
	List<String> extensions;
	plain->get_recognized_extensions(res, &extensions);
	EXPECT_TRUE(extensions.is_empty());

	// "_recognize_path" overrides the extension match whatever the extension.
	Ref<OvScript> picky = OvScript::make("ResourceFormatSaver");
	picky->ret("_get_recognized_extensions", 1, PackedStringArray{ "ovd" });
	picky->ret("_recognize_path", 2, false);
	plain->set_script(picky);
	EXPECT_FALSE(plain->recognize_path(res, "res://x.ovd"));
	EXPECT_TRUE(String(picky->calls.back().c_str()).ends_with(", res://x.ovd)")) << picky->calls.back();
	plain->set_script(Variant());
}

/* Importers */

TEST_F(OverridableTest, ImporterBuildDependenciesComeFromTheScript) {
	Ref<OvImporter> importer;
	importer.instantiate();
	HashSet<String> deps;
	importer->get_build_dependencies("res://src.ovsrc", &deps);
	EXPECT_EQ(deps.size(), 0u);

	Ref<OvScript> script = OvScript::make("ResourceImporter");
	script->ret("_get_build_dependencies", 1, PackedStringArray{ "res://tool.ovs", "res://lib.ovs" });
	importer->set_script(script);
	deps.insert("res://kept.ovs");
	importer->get_build_dependencies("res://src.ovsrc", &deps);
	EXPECT_EQ(deps.size(), 3u);
	EXPECT_TRUE(deps.has("res://tool.ovs") && deps.has("res://lib.ovs") && deps.has("res://kept.ovs"));
	EXPECT_EQ(script->calls, std::vector<std::string>{ "_get_build_dependencies(res://src.ovsrc)" });
	importer->set_script(Variant());
}

/* Script paths in encoded values */

const char *const THING_SCRIPT = "res://ov/thing.ovs";

Ref<OvThing> scripted_thing(const Ref<OvScript> &p_script, int64_t p_value) {
	Ref<OvThing> thing;
	thing.instantiate();
	thing->value = p_value;
	thing->set_script(p_script);
	return thing;
}

std::vector<uint8_t> encode_bytes(const Variant &p_value) {
	int len = 0;
	EXPECT_EQ(encode_variant(p_value, nullptr, len, true), OK);
	std::vector<uint8_t> out(len);
	EXPECT_EQ(encode_variant(p_value, out.data(), len, true), OK);
	return out;
}

Error decode_bytes(const std::vector<uint8_t> &p_bytes, Variant &r_value, bool p_allow_objects = true) {
	return decode_variant(r_value, p_bytes.data(), int(p_bytes.size()), nullptr, p_allow_objects);
}

Array script_typed_array(const Ref<OvScript> &p_script) {
	Array arr;
	arr.set_typed(ContainerTypeSpec(Variant::OBJECT, StringName("RefCounted"), p_script));
	return arr;
}

TEST_F(OverridableTest, EncodedObjectsAndContainersCarryTheirScript) {
	Ref<OvScript> script = cached_script("RefCounted", THING_SCRIPT);

	Variant back;
	ASSERT_EQ(decode_bytes(encode_bytes(scripted_thing(script, 5)), back), OK);
	Ref<OvThing> thing = back;
	ASSERT_TRUE(thing.is_valid());
	EXPECT_EQ(thing->value, 5);
	EXPECT_EQ(thing->get_script().get_validated_object(), script.ptr());

	ASSERT_EQ(decode_bytes(encode_bytes(script_typed_array(script)), back), OK);
	const Array arr = back;
	EXPECT_EQ(arr.get_typed_script().get_validated_object(), script.ptr());
	EXPECT_EQ(arr.get_typed_class_name(), StringName("RefCounted")); // the script's native base

	// JSON: the object names its script by path, and both come back.
	const Variant json = JSON::from_native(scripted_thing(script, 7), true);
	const Dictionary dict = json;
	EXPECT_EQ(S(dict["type"]), "OvThing");
	const Array props = dict["props"];
	const int at = props.find("script");
	ASSERT_GE(at, 0);
	EXPECT_EQ(S(props[at + 1]), std::string("s:") + THING_SCRIPT); // encoded like any String
	thing = JSON::to_native(json, true);
	ASSERT_TRUE(thing.is_valid());
	EXPECT_EQ(thing->value, 7);
	EXPECT_EQ(thing->get_script().get_validated_object(), script.ptr());

	const Dictionary typed = JSON::from_native(script_typed_array(script), true);
	EXPECT_EQ(S(typed["elem_type"]), THING_SCRIPT);
	const Array typed_back = JSON::to_native(typed, true);
	EXPECT_EQ(typed_back.get_typed_script().get_validated_object(), script.ptr());
	EXPECT_EQ(typed_back.get_typed_class_name(), StringName("RefCounted"));
}

// How the script path stops resolving between writing and reading.
enum Breakage {
	SCRIPT_GONE, // nothing at the path any more
	NOT_A_SCRIPT, // another kind of resource sits at the path
};

struct ScriptPathCase {
	const char *name;
	Breakage breakage;
	bool container;
	const char *condition;
	const char *message;
};

const ScriptPathCase SCRIPT_PATH_CASES[] = {
	{ "object, gone", SCRIPT_GONE, false,
			"Condition \"path.is_empty() || !path.begins_with(\"res://\") || !ResourceLoader::exists(path, \"Script\")\" is true. Returning: ERR_INVALID_DATA",
			"Invalid script path \"res://ov/thing.ovs\"." },
	{ "object, not a script", NOT_A_SCRIPT, false, "Condition \"script.is_null()\" is true. Returning: ERR_INVALID_DATA",
			"Can't load script at path \"res://ov/thing.ovs\"." },
	{ "container, gone", SCRIPT_GONE, true,
			"Condition \"path.is_empty() || !path.begins_with(\"res://\") || !ResourceLoader::exists(path, \"Script\")\" is true. Returning: ERR_INVALID_DATA",
			"Invalid script path \"res://ov/thing.ovs\"." },
	{ "container, not a script", NOT_A_SCRIPT, true, "Condition \"r_type.script.is_null()\" is true. Returning: ERR_INVALID_DATA",
			"Can't load script at path \"res://ov/thing.ovs\"." },
};

TEST_F(OverridableTest, UnresolvableScriptPathsAreRefused) {
	for (const ScriptPathCase &c : SCRIPT_PATH_CASES) {
		Ref<OvScript> script = cached_script("RefCounted", THING_SCRIPT);
		const Variant value = c.container ? Variant(script_typed_array(script)) : Variant(scripted_thing(script, 1));
		const std::vector<uint8_t> bytes = encode_bytes(value);
		const Variant json = JSON::from_native(value, true);

		script->set_path(String());
		Ref<Resource> impostor;
		if (c.breakage == NOT_A_SCRIPT) {
			impostor.instantiate();
			impostor->set_path(THING_SCRIPT);
		}

		{
			ErrorCapture capture;
			Variant back = 3;
			EXPECT_EQ(decode_bytes(bytes, back), ERR_INVALID_DATA) << c.name;
			EXPECT_EQ(int64_t(back), 3) << c.name; // unchanged on failure
			ASSERT_FALSE(capture.empty()) << c.name;
			EXPECT_EQ(capture.last().error, c.condition) << c.name;
			EXPECT_EQ(capture.last().message, c.message) << c.name;
		}
		{
			// JSON refuses with the same message, and the whole object or container is Nil.
			ErrorCapture capture;
			EXPECT_EQ(JSON::to_native(json, true).get_type(), Variant::NIL) << c.name;
			ASSERT_FALSE(capture.empty()) << c.name;
			EXPECT_EQ(capture.last().message, c.message) << c.name;
			EXPECT_EQ(capture.last().function, c.container ? "_decode_container_type" : "_to_native") << c.name;
		}
	}
}

TEST_F(OverridableTest, ScriptsWithoutAResourcePathCannotBeEncoded) {
	Ref<OvScript> script = cached_script("RefCounted", "user://ov/thing.ovs");
	ErrorCapture capture;
	EXPECT_EQ(JSON::from_native(scripted_thing(script, 1), true).get_type(), Variant::NIL);
	EXPECT_EQ(capture.last().message, "Failed to encode a path to a custom script.");
	EXPECT_EQ(capture.last().error, "Condition \"path.is_empty() || !path.begins_with(\"res://\")\" is true. Returning: Variant()");
	capture.clear();
	EXPECT_EQ(JSON::from_native(script_typed_array(script), true).get_type(), Variant::NIL);
	EXPECT_EQ(capture.last().message, "Failed to encode a path to a custom script for a container type.");

	// Without full objects a script-typed container is refused before its path is looked at.
	script->set_path(THING_SCRIPT);
	capture.clear();
	EXPECT_EQ(JSON::from_native(script_typed_array(script), false).get_type(), Variant::NIL);
	EXPECT_EQ(capture.last().error, "Condition \"!p_full_objects\" is true. Returning: false");
}

TEST_F(OverridableTest, JsonObjectsNeedPermissionAndAnInstantiableClass) {
	struct Case {
		const char *name;
		Dictionary json;
		bool allow;
		const char *condition;
	};
	Dictionary no_props;
	no_props["type"] = "OvThing";
	Dictionary odd_props = no_props.duplicate();
	odd_props["props"] = array_of({ "value" });
	Dictionary abstract;
	abstract["type"] = "Script";
	abstract["props"] = Array();
	const Case cases[] = {
		{ "not allowed", odd_props, false, "Condition \"!p_allow_objects\" is true. Returning: Variant()" },
		{ "no props", no_props, true, "Condition \"!dict.has(\"props\")\" is true. Returning: Variant()" },
		{ "odd props", odd_props, true, "Condition \"props.size() % 2 != 0\" is true. Returning: Variant()" },
		{ "abstract", abstract, true, "Condition \"!ClassDB::can_instantiate(dict[\"type\"])\" is true. Returning: Variant()" },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(JSON::to_native(c.json, c.allow).get_type(), Variant::NIL) << c.name;
		ASSERT_EQ(capture.count(), 1u) << c.name;
		EXPECT_EQ(capture.last().error, c.condition) << c.name;
	}

	// A failed property keeps its place as Nil; names the object lacks are ignored.
	Dictionary ok = no_props.duplicate();
	ok["props"] = array_of({ "value", "i:9", "missing", "s:x", "script", Variant() });
	ErrorCapture capture;
	Ref<OvThing> thing = JSON::to_native(ok, true);
	ASSERT_TRUE(thing.is_valid());
	EXPECT_EQ(thing->value, 9);
	EXPECT_TRUE(thing->get_script().is_null());
	EXPECT_TRUE(capture.empty());
}

TEST_F(OverridableTest, DeeplyNestedJsonObjectsStopAtTheDepthLimit) {
	// Each level holds the next one as a property value; past the limit the innermost
	// object is refused and its parent keeps Nil in its place.
	Variant json;
	for (int i = 0; i < JSON::MAX_DEPTH + 10; i++) {
		Dictionary level;
		level["type"] = "OvThing";
		level["props"] = array_of({ "child", json });
		json = level;
	}
	ErrorCapture capture;
	Ref<OvThing> top = JSON::to_native(json, true);
	ASSERT_TRUE(top.is_valid());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Variant is too deep. Bailing.");
	int depth = 0;
	for (Ref<OvThing> at = top; at.is_valid(); at = at->child) {
		depth++;
	}
	EXPECT_EQ(depth, JSON::MAX_DEPTH + 1); // levels 0 to the limit, the next one is Nil
}

} // namespace
