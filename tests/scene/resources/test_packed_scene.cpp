#include "../main/scene_test_common.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/resource_format_binary.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/io/resource_uid.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"
#include "scene/main/instance_placeholder.h"
#include "scene/main/timer.h"
#include "scene/resources/packed_scene.h"
#include "scene/resources/resource_format_text.h"
#include "test_error_capture.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// Holds a node reference that scenes store as a path and resolve after building.
class ScenePathLink : public Node {
	ZVCLASS(ScenePathLink, Node);
	ObjectID target;

public:
	void set_target(Node *p_node) { target = p_node ? p_node->get_instance_id() : ObjectID(); }
	Node *get_target() const { return Object::cast_to<Node>(ObjectDB::get_instance(target)); }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_target", "node"), &ScenePathLink::set_target);
		ClassDB::bind_method(D_METHOD("get_target"), &ScenePathLink::get_target);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::OBJECT, "target", PROPERTY_HINT_NODE_TYPE, "Node"), "set_target", "get_target");
	}
};

std::string S(const String &p_s) {
	return p_s.utf8().get_data();
}

class PackedSceneTest : public SceneTest {
protected:
	static inline std::string dir;

	static void SetUpTestSuite() {
		SceneTest::SetUpTestSuite();
		static bool once = false;
		if (once) {
			return;
		}
		once = true;
		ClassDB::register_class<ScenePathLink>();
		FileAccessUnix::setup();
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_RESOURCES);
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_FILESYSTEM);
		static Ref<ResourceFormatLoaderBinary> binary_loader;
		static Ref<ResourceFormatSaverBinary> binary_saver;
		binary_loader.instantiate();
		binary_saver.instantiate();
		ResourceLoader::add_resource_format_loader(binary_loader);
		ResourceSaver::add_resource_format_saver(binary_saver);
		dir = (std::filesystem::temp_directory_path() / ("zalvo_packed_" + std::to_string(::getpid()))).string();
		std::filesystem::create_directories(dir);
	}

	static Ref<Resource> load_fresh(const String &p_path) {
		return ResourceLoader::load(p_path, "", ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP);
	}

	static String path(const char *p_name) { return String::utf8((dir + "/" + p_name).c_str()); }
	static void write(const char *p_name, const std::string &p_text) {
		std::ofstream(dir + "/" + p_name, std::ios::binary) << p_text;
	}
	static std::string read(const char *p_name) {
		std::ifstream in(dir + "/" + p_name, std::ios::binary);
		std::stringstream ss;
		ss << in.rdbuf();
		return ss.str();
	}

	// Root (groups g2, g1) with a Timer child T that has a sub-resource and a second
	// child placed by index; T's timeout reaches Root.touch with one bound value.
	static Node *make_tree(const Ref<Resource> &p_ext) {
		LogNode *root = make("Root");
		root->add_to_group("g2", true);
		root->add_to_group("g1", true);
		root->add_to_group("transient", false);
		if (p_ext.is_valid()) {
			root->set_meta("ext", p_ext);
		}
		Timer *t = memnew(Timer);
		t->set_name("T");
		t->set_wait_time(2.5);
		Ref<Resource> inner;
		inner.instantiate();
		inner->set_name("inner");
		inner->set_scene_unique_id("Resource_one");
		t->set_meta("res", inner);
		root->add_child(t);
		t->set_owner(root);
		Node *leaf = memnew(Node);
		leaf->set_name("Leaf");
		t->add_child(leaf);
		leaf->set_owner(root);
		t->connect("timeout", Callable(root, "touch").bind(7), Object::CONNECT_PERSIST);
		return root;
	}

	// The parts of a tree a scene must bring back.
	static std::string describe(Node *p_node, Node *p_root) {
		std::string s = S(p_node->get_name()) + "<" + S(p_node->get_class()) + ">";
		if (p_node != p_root) {
			s += " owner=" + (p_node->get_owner() ? S(p_node->get_owner()->get_name()) : std::string("-"));
		}
		List<Node::GroupInfo> groups;
		p_node->get_groups(&groups);
		std::set<std::string> persistent; // Text files keep groups sorted.
		for (const Node::GroupInfo &g : groups) {
			if (g.persistent) {
				persistent.insert(S(g.name));
			}
		}
		for (const std::string &g : persistent) {
			s += " #" + g;
		}
		if (Timer *t = Object::cast_to<Timer>(p_node)) {
			s += " wait=" + S(String::num(t->get_wait_time()));
		}
		Ref<Resource> res = p_node->has_meta("res") ? p_node->get_meta("res") : Variant();
		if (res.is_valid()) {
			s += " res=" + S(res->get_name());
		}
		Ref<Resource> ext = p_node->has_meta("ext") ? p_node->get_meta("ext") : Variant();
		if (ext.is_valid()) {
			s += " ext=" + S(ext->get_name());
		}
		List<Object::Connection> conns;
		p_node->get_signal_connection_list("timeout", &conns);
		for (const Object::Connection &c : conns) {
			// Instantiation marks its connections with 32.
			s += " timeout->" + S(c.callable.get_method()) + "/" + std::to_string(c.flags & ~32u);
		}
		s += "\n";
		for (int i = 0; i < p_node->get_child_count(); i++) {
			s += describe(p_node->get_child(i), p_root);
		}
		return s;
	}
};

} // namespace

TEST_F(PackedSceneTest, SceneDictionaryRoundTripAndChildIndexLimit) {
	Ref<SceneState> st;
	st.instantiate();
	const int n_root = st->add_name("Root");
	const int t_node = st->add_name("Node");
	const int n_a = st->add_name("A");
	const int n_b = st->add_name("B");
	const int prop = st->add_name("p");
	const int v = st->add_value(5);
	EXPECT_EQ(st->add_node_path(NodePath("Sub/Child")), 0x40000000);
	EXPECT_EQ(st->add_node_path(NodePath("Other")), 0x40000001);
	st->add_node(-1, -1, t_node, n_root, -1, -1);
	st->add_node(0, 0, t_node, n_a, -1, 16382);
	st->add_node(0, 0, t_node, n_b, -1, 16383);
	st->add_node_property(1, prop, v, true);
	st->add_node_group(1, n_a);
	st->add_connection(1, 2, prop, n_b, 2, 1, Vector<int32_t>{ v });

	const Dictionary d = st->get_bundled_scene();
	EXPECT_EQ(d.keys()[d.size() - 1], Variant("version"));
	EXPECT_EQ(int(d["version"]), 3);
	EXPECT_FALSE(d.has("base_scene"));

	Ref<SceneState> back;
	back.instantiate();
	back->set_bundled_scene(d);
	EXPECT_EQ(back->get_node_index(1), 16382);
	EXPECT_EQ(back->get_node_index(2), -1); // Too large to keep beside the name.
	EXPECT_EQ(back->get_node_index(0), -1);
	EXPECT_EQ(back->get_node_deferred_nodepath_properties(1), Vector<String>{ "p" });
	EXPECT_EQ(back->get_connection_unbinds(0), 1);
	EXPECT_EQ(back->get_connection_binds(0), Array({ 5 }));
	EXPECT_EQ(back->get_node_path(2), NodePath("./B"));
	EXPECT_EQ(S(back->get_node_path(1, true)), ".");
	EXPECT_TRUE(back->is_node_in_group(1, "A"));
	bool found = true, deferred = false;
	EXPECT_EQ(back->get_property_value(1, "p", found, deferred), Variant(5));
	EXPECT_TRUE(found && deferred);
	EXPECT_EQ(back->get_property_value(1, "missing", found, deferred), Variant());
	EXPECT_FALSE(found);
	EXPECT_EQ(back->get_bundled_scene(), d);
}

TEST_F(PackedSceneTest, SceneDictionaryVersionsAndDamage) {
	// Version 1 connections end after their binds; version 3 adds unbinds.
	Dictionary d;
	d["names"] = PackedStringArray({ "R", "Node", "sig", "m" });
	d["variants"] = Array({ 1 });
	d["node_count"] = 1;
	d["nodes"] = PackedInt32Array({ -1, -1, 1, 0, -1, 0, 0, 99, 99 }); // Extra words are ignored.
	d["conn_count"] = 1;
	d["conns"] = PackedInt32Array({ 0, 0, 2, 3, 2, 1, 0 });
	Ref<SceneState> st;
	st.instantiate();
	st->set_bundled_scene(d);
	ASSERT_EQ(st->get_connection_count(), 1);
	EXPECT_EQ(st->get_connection_unbinds(0), 0);
	EXPECT_EQ(st->get_connection_binds(0), Array({ 1 }));

	struct Case {
		const char *what;
		std::function<void(Dictionary &)> damage;
		const char *message;
	};
	const Case cases[] = {
		{ "too new", [](Dictionary &p_d) { p_d["version"] = 4; }, "Save format version too new." },
		{ "no conns", [](Dictionary &p_d) { p_d.erase("conns"); }, "Condition \"!p_dictionary.has(\"conns\")\" is true." },
		{ "short nodes", [](Dictionary &p_d) { p_d["node_count"] = 50; }, "Condition \"snodes.size() < node_count\" is true." },
		{ "huge property count", [](Dictionary &p_d) { p_d["nodes"] = PackedInt32Array({ -1, -1, 1, 0, -1, 0x7fffffff, 0 }); }, "Node records run past the end of the scene data." },
		{ "huge bind count", [](Dictionary &p_d) { p_d["version"] = 3; p_d["conns"] = PackedInt32Array({ 0, 0, 2, 3, 2, 0x40000000, 0 }); }, "Connection records run past the end of the scene data." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Dictionary bad = d.duplicate();
		c.damage(bad);
		ErrorCapture capture;
		st->set_bundled_scene(bad);
		EXPECT_TRUE(capture.has(c.message));
		EXPECT_EQ(st->get_node_count(), 1); // Unchanged.
		EXPECT_EQ(st->get_connection_binds(0), Array({ 1 }));
	}
}

TEST_F(PackedSceneTest, QueriesRefuseBadIndices) {
	Ref<PackedScene> ps;
	ps.instantiate();
	EXPECT_FALSE(ps->can_instantiate());
	Ref<SceneState> st = ps->get_state();
	ErrorCapture capture;
	EXPECT_EQ(st->get_node_index(3), -1);
	EXPECT_EQ(st->get_node_property_count(3), -1);
	EXPECT_EQ(st->get_connection_flags(0), -1);
	EXPECT_EQ(st->get_connection_unbinds(-1), -1);
	EXPECT_EQ(st->get_node_name(0), StringName());
	EXPECT_FALSE(st->is_connection(0, "a", -1, "b"));
	EXPECT_TRUE(capture.has("Condition \"p_to_node < 0\" is true."));
	EXPECT_EQ(ps->instantiate(), nullptr);
	EXPECT_TRUE(capture.has("node count is 0"));
	EXPECT_EQ(ps->instantiate(PackedScene::GEN_EDIT_STATE_INSTANCE), nullptr);
	EXPECT_TRUE(capture.has("Edit state is only for editors, does not work without tools compiled."));
}

TEST_F(PackedSceneTest, PackAndInstantiateKeepTheTree) {
	Node *root = make_tree(Ref<Resource>());
	Ref<PackedScene> ps;
	ps.instantiate();
	ASSERT_EQ(ps->pack(root), OK);
	Ref<SceneState> st = ps->get_state();
	ASSERT_EQ(st->get_node_count(), 3);
	EXPECT_EQ(st->get_node_groups(0), (Vector<StringName>{ "g2", "g1" })); // Only persistent groups.
	EXPECT_EQ(st->get_node_type(1), StringName("Timer"));
	EXPECT_EQ(st->get_connection_count(), 1);
	EXPECT_EQ(st->get_connection_binds(0), Array({ 7 }));
	EXPECT_EQ(st->get_connection_flags(0), Object::CONNECT_PERSIST);

	Node *copy = ps->instantiate();
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(describe(copy, copy), describe(root, root));
	List<Object::Connection> made;
	copy->get_node(NodePath("T"))->get_signal_connection_list("timeout", &made);
	ASSERT_EQ(made.size(), 1);
	EXPECT_EQ(made.front()->get().flags, uint32_t(Object::CONNECT_PERSIST | 32));
	// The copy's connection works and carries the bound value.
	Object::cast_to<Timer>(copy->get_node(NodePath("T")))->emit_signal("timeout");
	ASSERT_FALSE(LogNode::log.empty());
	EXPECT_EQ(LogNode::log.back(), "Root:touch7");
	// Repacking the copy gives the same scene (instantiation's mark is dropped again).
	Ref<PackedScene> again;
	again.instantiate();
	ASSERT_EQ(again->pack(copy), OK);
	EXPECT_EQ(again->get_state()->get_connection_flags(0), Object::CONNECT_PERSIST);
	memdelete(copy);
	memdelete(root);
}

TEST_F(PackedSceneTest, TextSceneIsWrittenAsLaidOutAndLoadsBack) {
	Ref<Resource> ext;
	ext.instantiate();
	ext->set_name("outside");
	ASSERT_EQ(ResourceSaver::save(ext, path("ext.tres")), OK);
	EXPECT_EQ(read("ext.tres"), "[zv_resource type=\"Resource\" format=3]\n\n[resource]\nresource_name = \"outside\"\n");
	ext = ResourceLoader::load(path("ext.tres"));
	ASSERT_TRUE(ext.is_valid());

	Node *root = make_tree(ext);
	Ref<PackedScene> ps;
	ps.instantiate();
	ASSERT_EQ(ps->pack(root), OK);
	ASSERT_EQ(ResourceSaver::save(ps, path("scene.tscn")), OK);
	const std::string expected = "[zv_scene load_steps=3 format=3]\n"
								 "\n"
								 "[ext_resource type=\"Resource\" path=\"" +
			S(path("ext.tres")) + "\" id=\"1\"]\n"
								  "\n"
								  "[sub_resource type=\"Resource\" id=\"Resource_one\"]\n"
								  "resource_name = \"inner\"\n"
								  "\n"
								  "[node name=\"Root\" type=\"LogNode\" groups=[\"g1\", \"g2\"]]\n"
								  "metadata/ext = ExtResource(\"1\")\n"
								  "\n"
								  "[node name=\"T\" type=\"Timer\" parent=\".\"]\n"
								  "wait_time = 2.5\n"
								  "metadata/res = SubResource(\"Resource_one\")\n"
								  "\n"
								  "[node name=\"Leaf\" type=\"Node\" parent=\"T\"]\n"
								  "\n"
								  "[connection signal=\"timeout\" from=\"T\" to=\".\" method=\"touch\" binds= [7]]\n";
	EXPECT_EQ(read("scene.tscn"), expected);

	Ref<PackedScene> loaded = load_fresh(path("scene.tscn"));
	ASSERT_TRUE(loaded.is_valid());
	Node *copy = loaded->instantiate();
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(describe(copy, copy), describe(root, root));
	EXPECT_EQ(copy->get_scene_file_path(), path("scene.tscn"));

	// The same scene through the binary format gives the same tree again.
	ASSERT_EQ(ResourceSaver::save(loaded, path("scene.scn")), OK);
	HashSet<StringName> classes;
	ResourceLoader::get_classes_used(path("scene.scn"), &classes);
	EXPECT_TRUE(classes.has("Timer") && classes.has("LogNode"));
	Ref<PackedScene> binary = load_fresh(path("scene.scn"));
	ASSERT_TRUE(binary.is_valid());
	Node *copy2 = binary->instantiate();
	ASSERT_NE(copy2, nullptr);
	EXPECT_EQ(describe(copy2, copy2), describe(root, root));

	List<String> deps;
	ResourceLoader::get_dependencies(path("scene.tscn"), &deps, true);
	ASSERT_EQ(deps.size(), 1);
	EXPECT_EQ(S(deps.front()->get()), S(path("ext.tres")) + "::Resource");

	memdelete(copy2);
	memdelete(copy);
	memdelete(root);
}

TEST_F(PackedSceneTest, InstancedEditableAndInheritedScenes) {
	// A child scene, instanced twice in a parent scene, one instance editable.
	Node *child = memnew(Node);
	child->set_name("Child");
	Timer *inner = memnew(Timer);
	inner->set_name("Inner");
	child->add_child(inner);
	inner->set_owner(child);
	Ref<PackedScene> child_scene;
	child_scene.instantiate();
	ASSERT_EQ(child_scene->pack(child), OK);
	ASSERT_EQ(ResourceSaver::save(child_scene, path("child.tscn")), OK);
	memdelete(child);

	Ref<PackedScene> loaded_child = ResourceLoader::load(path("child.tscn"));
	ASSERT_TRUE(loaded_child.is_valid());
	Node *parent = memnew(Node);
	parent->set_name("Parent");
	Node *a = loaded_child->instantiate();
	a->set_name("A");
	parent->add_child(a);
	a->set_owner(parent);
	parent->set_editable_instance(a, true);
	Object::cast_to<Timer>(a->get_node(NodePath("Inner")))->set_wait_time(9);
	Node *placeholder_src = loaded_child->instantiate();
	placeholder_src->set_name("Later");
	placeholder_src->set_scene_instance_load_placeholder(true);
	parent->add_child(placeholder_src);
	placeholder_src->set_owner(parent);

	Ref<PackedScene> parent_scene;
	parent_scene.instantiate();
	ASSERT_EQ(parent_scene->pack(parent), OK);
	ASSERT_EQ(ResourceSaver::save(parent_scene, path("parent.tscn")), OK);
	const std::string text = read("parent.tscn");
	EXPECT_NE(text.find("[node name=\"A\" parent=\".\" instance=ExtResource(\"1\")]"), std::string::npos) << text;
	EXPECT_NE(text.find("[node name=\"Inner\" parent=\"A\" index=\"0\"]\nwait_time = 9.0\n"), std::string::npos) << text;
	EXPECT_NE(text.find("[node name=\"Later\" type=\"Node\" parent=\".\" instance_placeholder=\"" + S(path("child.tscn")) + "\"]"), std::string::npos) << text;
	EXPECT_NE(text.find("[editable path=\"A\"]"), std::string::npos) << text;

	Ref<PackedScene> loaded = load_fresh(path("parent.tscn"));
	ASSERT_TRUE(loaded.is_valid());
	Node *copy = loaded->instantiate();
	ASSERT_NE(copy, nullptr);
	EXPECT_DOUBLE_EQ(Object::cast_to<Timer>(copy->get_node(NodePath("A/Inner")))->get_wait_time(), 9);
	EXPECT_TRUE(copy->is_editable_instance(copy->get_node(NodePath("A"))));
	EXPECT_NE(Object::cast_to<InstancePlaceholder>(copy->get_node(NodePath("Later"))), nullptr);
	EXPECT_EQ(copy->get_node(NodePath("A"))->get_scene_file_path(), path("child.tscn"));

	// In the tree, the placeholder loads its scene and takes its place, name and index.
	root()->add_child(copy);
	Node *later_placeholder = copy->get_node(NodePath("Later"));
	const int later_index = later_placeholder->get_index();
	Node *later = Object::cast_to<Node>(later_placeholder->call("create_instance", true).get_validated_object());
	ASSERT_NE(later, nullptr);
	EXPECT_EQ(Object::cast_to<InstancePlaceholder>(later), nullptr);
	EXPECT_EQ(copy->get_node(NodePath("Later")), later);
	EXPECT_EQ(later->get_index(), later_index);
	EXPECT_NE(Object::cast_to<Timer>(later->get_node_or_null(NodePath("Inner"))), nullptr);
	root()->remove_child(copy);
	tree->process(0.1); // frees the replaced placeholder
	memdelete(copy);
	memdelete(parent);

	// An inherited scene: the first node instances its base and changes a property.
	write("inherited.tscn", "[zv_scene load_steps=2 format=3]\n\n[ext_resource type=\"PackedScene\" path=\"" + S(path("child.tscn")) +
									"\" id=\"1\"]\n\n[node name=\"Child\" instance=ExtResource(\"1\")]\n\n[node name=\"Inner\" parent=\".\"]\nwait_time = 4.0\n");
	Ref<PackedScene> inherited = ResourceLoader::load(path("inherited.tscn"));
	ASSERT_TRUE(inherited.is_valid());
	EXPECT_TRUE(inherited->get_state()->get_base_scene_state().is_valid());
	ASSERT_TRUE(inherited->get_state()->get_node_instance(0).is_valid());
	EXPECT_EQ(inherited->get_state()->get_node_instance(0)->get_path(), path("child.tscn"));
	Node *inst = inherited->instantiate();
	ASSERT_NE(inst, nullptr);
	EXPECT_DOUBLE_EQ(Object::cast_to<Timer>(inst->get_node(NodePath("Inner")))->get_wait_time(), 4);
	memdelete(inst);
}

TEST_F(PackedSceneTest, BadTextScenesReportAndFailSafely) {
	struct Case {
		const char *what;
		std::string text;
		Error error; // OK: loads, possibly with less than asked for.
		const char *message;
	};
	const std::string head = "[zv_scene format=3]\n\n";
	const Case cases[] = {
		{ "empty", "", ERR_FILE_EOF, "Parse Error" },
		{ "header only", head, ERR_FILE_CORRUPT, ":3 - Parse Error: Unexpected end of file." },
		{ "newer format", "[zv_scene format=5]\n", ERR_FILE_UNRECOGNIZED, "Saved with newer format version" },
		{ "unknown header", "[zv_other]\n", ERR_PARSE_ERROR, "Unrecognized file type 'zv_other'" },
		{ "truncated tag", head + "[node name=\"R\" type=\"No", ERR_FILE_CORRUPT, "Unexpected end of file" },
		{ "malformed value", head + "[node name=\"R\" type=\"Node\"]\nprocess_priority = Vector2(1,\n", ERR_PARSE_ERROR, "Parse Error" },
		{ "sub-resource used before defined", head + "[node name=\"R\" type=\"Node\"]\nmetadata/x = SubResource(\"nope\")\n", ERR_INVALID_PARAMETER, "!int_resources.has(id)" },
		{ "unknown sub-resource class", head + "[sub_resource type=\"NoSuchThing\" id=\"1\"]\n", ERR_FILE_CORRUPT, "Can't create sub resource of type 'NoSuchThing'" },
		{ "node in a resource file", "[zv_resource type=\"Resource\" format=3]\n[node name=\"R\"]\n", ERR_FILE_CORRUPT, "Unexpected 'node' tag in a resource file" },
		{ "placeholder as base", head + "[node name=\"R\" instance_placeholder=\"res://x.tscn\"]\n", ERR_FILE_CORRUPT, "Instance Placeholder can't be used for inheritance" },
		{ "connection without method", head + "[node name=\"R\" type=\"Node\"]\n[connection signal=\"a\" from=\".\" to=\".\"]\n", ERR_FILE_CORRUPT, "missing 'method' field from connection tag" },
		{ "unknown tag", head + "[node name=\"R\" type=\"Node\"]\n[bogus]\n", ERR_FILE_CORRUPT, "Unknown tag 'bogus' in file" },
		{ "tres ends in a sub-resource", "[zv_resource type=\"Resource\" format=3]\n[sub_resource type=\"Resource\" id=\"a\"]\n", ERR_FILE_EOF, "Unexpected end of file" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const bool is_tres = c.text.rfind("[zv_resource", 0) == 0;
		const char *name = is_tres ? "bad.tres" : "bad.tscn";
		write(name, c.text);
		ErrorCapture capture;
		Error err = OK;
		Ref<Resource> res = ResourceFormatLoaderText::singleton->load(path(name), "", &err, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
		EXPECT_EQ(err, c.error);
		EXPECT_TRUE(res.is_null());
		EXPECT_TRUE(capture.has(c.message)) << (capture.errors.empty() ? "" : capture.errors.back().message);
		if (std::string(c.message) == "Parse Error") {
			EXPECT_TRUE(capture.has(S(path(name))));
		}
	}
}

TEST_F(PackedSceneTest, DamagedScenesInstantiatePartlyOrNotAtAll) {
	const std::string head = "[zv_scene format=3]\n\n";
	// A missing external resource leaves the property null; an unknown class gets a
	// stand-in; a node whose parent path leaves the scene is dropped.
	write("partial.tscn", head + "[ext_resource type=\"Resource\" path=\"" + S(path("gone.tres")) + "\" id=\"1\"]\n\n" +
								  "[node name=\"R\" type=\"Node\"]\nmetadata/x = ExtResource(\"1\")\n\n" +
								  "[node name=\"U\" type=\"NoSuchNode\" parent=\".\"]\n\n" +
								  "[node name=\"Out\" type=\"Node\" parent=\"../..\"]\n");
	ErrorCapture capture;
	Ref<PackedScene> ps = ResourceLoader::load(path("partial.tscn"));
	ASSERT_TRUE(ps.is_valid());
	Node *n = ps->instantiate();
	ASSERT_NE(n, nullptr);
	EXPECT_FALSE(n->has_meta("x") && Object::cast_to<Resource>(n->get_meta("x").get_validated_object()));
	ASSERT_EQ(n->get_child_count(), 1);
	EXPECT_EQ(S(n->get_child(0)->get_name()), "U");
	EXPECT_TRUE(capture.has("Node U of type NoSuchNode cannot be created. A placeholder will be created instead."));
	memdelete(n);

	// A scene that inherits from itself fails instead of recursing forever.
	write("cycle.tscn", head + "[ext_resource type=\"PackedScene\" path=\"" + S(path("cycle.tscn")) + "\" id=\"1\"]\n\n[node name=\"R\" instance=ExtResource(\"1\")]\n");
	Ref<PackedScene> cyc = ResourceLoader::load(path("cycle.tscn"));
	EXPECT_TRUE(cyc.is_null());
	EXPECT_TRUE(capture.has("cycle.tscn:5 - Parse Error: [ext_resource] referenced non-existent resource at: " + S(path("cycle.tscn"))));

	// Hand-made states with indices outside their tables fail with an index error.
	Ref<PackedScene> bad;
	bad.instantiate();
	Ref<SceneState> st = bad->get_state();
	st->add_node(-1, -1, st->add_name("Node"), st->add_name("R"), -1, -1);
	st->add_node(5, 0, 0, 1, -1, -1);
	EXPECT_EQ(bad->instantiate(), nullptr);
	EXPECT_TRUE(capture.has("n.parent & FLAG_MASK"));

	// A root that names a parent fails before any node exists.
	Ref<PackedScene> rooted;
	rooted.instantiate();
	Ref<SceneState> rs = rooted->get_state();
	rs->add_node(0, -1, rs->add_name("Node"), rs->add_name("R"), -1, -1);
	EXPECT_EQ(rooted->instantiate(), nullptr);
	EXPECT_TRUE(capture.has("Invalid scene: root node R cannot specify a parent node."));
}

TEST_F(PackedSceneTest, LocalToSceneResourcesAreCopiedPerInstance) {
	Ref<Resource> shared;
	shared.instantiate();
	shared->set_local_to_scene(true);
	shared->set_name("mat");
	Node *root = memnew(Node);
	root->set_name("R");
	Node *a = memnew(Node);
	a->set_name("A");
	Node *b = memnew(Node);
	b->set_name("B");
	root->add_child(a);
	root->add_child(b);
	a->set_owner(root);
	b->set_owner(root);
	a->set_meta("m", shared);
	b->set_meta("m", Array({ shared, 3 }));
	Ref<PackedScene> ps;
	ps.instantiate();
	ASSERT_EQ(ps->pack(root), OK);

	Node *one = ps->instantiate();
	Node *two = ps->instantiate();
	ASSERT_TRUE(one && two);
	const Ref<Resource> a1 = one->get_node(NodePath("A"))->get_meta("m");
	const Array b1 = one->get_node(NodePath("B"))->get_meta("m");
	const Ref<Resource> a2 = two->get_node(NodePath("A"))->get_meta("m");
	ASSERT_TRUE(a1.is_valid() && a2.is_valid());
	EXPECT_NE(a1, shared);
	EXPECT_EQ(Ref<Resource>(b1[0]), a1); // One copy per instance, shared by its nodes.
	EXPECT_EQ(b1[1], Variant(3));
	EXPECT_NE(a2, a1);
	EXPECT_EQ(Ref<Resource>(Array(two->get_node(NodePath("B"))->get_meta("m"))[0]), a2);
	EXPECT_EQ(Ref<Resource>(Array(one->get_node(NodePath("B"))->get_meta("m"))[0]), a1); // Not touched by the second instance.
	bool found = false, deferred = false;
	EXPECT_EQ(Ref<Resource>(Array(ps->get_state()->get_property_value(2, "metadata/m", found, deferred))[0]), shared); // The scene keeps its own.
	EXPECT_EQ(a1->get_name(), "mat");
	EXPECT_EQ(a1->get_local_scene(), one);
	memdelete(one);
	memdelete(two);
	memdelete(root);
}

TEST_F(PackedSceneTest, NodeReferencesAreStoredAsPathsAndResolvedAfterBuilding) {
	Node *root = memnew(Node);
	root->set_name("R");
	ScenePathLink *a = memnew(ScenePathLink);
	a->set_name("A");
	Node *b = memnew(Node);
	b->set_name("B");
	root->add_child(a);
	root->add_child(b);
	a->set_owner(root);
	b->set_owner(root);
	a->set_target(b); // B comes after A in the records.
	Ref<PackedScene> ps;
	ps.instantiate();
	ASSERT_EQ(ps->pack(root), OK);
	ASSERT_EQ(ps->get_state()->get_node_deferred_nodepath_properties(1), Vector<String>{ "target" });
	EXPECT_EQ(ps->get_state()->get_node_property_value(1, 0), Variant(NodePath("../B")));

	ASSERT_EQ(ResourceSaver::save(ps, path("links.tscn")), OK);
	EXPECT_NE(read("links.tscn").find("[node name=\"A\" type=\"ScenePathLink\" parent=\".\" node_paths=PackedStringArray(\"target\")]\ntarget = NodePath(\"../B\")\n"), std::string::npos) << read("links.tscn");
	Ref<PackedScene> loaded = load_fresh(path("links.tscn"));
	ASSERT_TRUE(loaded.is_valid());
	Node *copy = loaded->instantiate();
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(Object::cast_to<ScenePathLink>(copy->get_node(NodePath("A")))->get_target(), copy->get_node(NodePath("B")));
	memdelete(copy);
	memdelete(root);
}

TEST_F(PackedSceneTest, ByteArraysPickTheFormatVersion) {
	struct Case {
		int size;
		const char *header;
		const char *value_start;
	};
	const Case cases[] = {
		{ 64, "[zv_resource type=\"Resource\" format=3]\n", "metadata/bytes = PackedByteArray(0, 1, 2" },
		{ 65, "[zv_resource type=\"Resource\" format=4]\n", "metadata/bytes = PackedByteArray(\"AAEC" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.size);
		PackedByteArray bytes;
		for (int i = 0; i < c.size; i++) {
			bytes.push_back(uint8_t(i));
		}
		Ref<Resource> res;
		res.instantiate();
		res->set_meta("bytes", Dictionary({ { "nested", bytes } }).get("nested", Variant()));
		ASSERT_EQ(ResourceSaver::save(res, path("bytes.tres")), OK);
		const std::string text = read("bytes.tres");
		EXPECT_EQ(text.rfind(c.header, 0), 0u) << text;
		EXPECT_NE(text.find(c.value_start), std::string::npos) << text;
		Ref<Resource> back = load_fresh(path("bytes.tres"));
		ASSERT_TRUE(back.is_valid());
		EXPECT_EQ(PackedByteArray(back->get_meta("bytes")), bytes);
	}
}

TEST_F(PackedSceneTest, RenamingDependenciesRewritesOnlyTheExternalTags) {
	const std::string rest = "[node name=\"R\" type=\"Node\"]\nmetadata/x = ExtResource(\"1\")\n";
	write("deps.tscn", "[zv_scene format=3]\n\n[ext_resource type=\"Resource\" path=\"old/a.tres\" id=\"1\"]\n\n" + rest);
	HashMap<String, String> map;
	map[String::utf8((dir + "/old/a.tres").c_str())] = String::utf8((dir + "/new/a.tres").c_str());
	ASSERT_EQ(ResourceFormatLoaderText::singleton->rename_dependencies(path("deps.tscn"), map), OK);
	EXPECT_EQ(read("deps.tscn"), "[zv_scene load_steps=0 format=3]\n\n[ext_resource type=\"Resource\" path=\"new/a.tres\" id=\"1\"]\n\n" + rest);
	EXPECT_FALSE(std::filesystem::exists(dir + "/deps.tscn.depren"));

	// Without external resources the file stays as it is.
	const std::string plain = "[zv_scene format=3]\n\n" + rest;
	write("plain.tscn", plain);
	ASSERT_EQ(ResourceFormatLoaderText::singleton->rename_dependencies(path("plain.tscn"), map), OK);
	EXPECT_EQ(read("plain.tscn"), plain);
	EXPECT_EQ(ResourceFormatLoaderText::singleton->get_resource_type(path("nowhere.tscn")), "PackedScene");
	EXPECT_EQ(ResourceFormatSaverText::singleton->set_uid(path("deps.bin"), 5), ERR_FILE_UNRECOGNIZED);

	// A new identifier rewrites the header only.
	ASSERT_EQ(ResourceFormatSaverText::singleton->set_uid(path("plain.tscn"), 5), OK);
	EXPECT_EQ(read("plain.tscn"), "[zv_scene load_steps=0 format=3 uid=\"" + S(ResourceUID::id_to_text(5)) + "\"]\n\n" + rest);
	EXPECT_EQ(ResourceFormatLoaderText::singleton->get_resource_uid(path("plain.tscn")), 5);
	EXPECT_FALSE(std::filesystem::exists(dir + "/plain.tscn.uidren"));
}

TEST_F(PackedSceneTest, CacheModesAndProgressOfResourceFiles) {
	const auto text = [](const char *p_inner, const char *p_main) {
		return std::string("[zv_resource type=\"Resource\" load_steps=2 format=3]\n\n[sub_resource type=\"Resource\" id=\"s\"]\nresource_name = \"") + p_inner +
				"\"\n\n[resource]\nresource_name = \"" + p_main + "\"\nmetadata/inner = SubResource(\"s\")\n";
	};
	write("cached.tres", text("first", "main1"));
	float progress = 0;
	Error err = FAILED;
	Ref<Resource> first = ResourceFormatLoaderText::singleton->load(path("cached.tres"), "", &err, false, &progress, ResourceFormatLoader::CACHE_MODE_REUSE);
	ASSERT_EQ(err, OK);
	EXPECT_FLOAT_EQ(progress, 1.0f);
	const Ref<Resource> inner = first->get_meta("inner");
	ASSERT_TRUE(inner.is_valid());
	EXPECT_EQ(inner->get_path(), path("cached.tres") + "::s");

	write("cached.tres", text("second", "main2"));
	// Reuse keeps the cached sub-resource as it is; replace refills the same object.
	Ref<Resource> reused = ResourceFormatLoaderText::singleton->load(path("cached.tres"), "", &err, false, nullptr, ResourceFormatLoader::CACHE_MODE_REUSE);
	EXPECT_EQ(Ref<Resource>(reused->get_meta("inner")), inner);
	EXPECT_EQ(inner->get_name(), "first");
	Ref<Resource> replaced = ResourceFormatLoaderText::singleton->load(path("cached.tres"), "", &err, false, nullptr, ResourceFormatLoader::CACHE_MODE_REPLACE);
	EXPECT_EQ(Ref<Resource>(replaced->get_meta("inner")), inner);
	EXPECT_EQ(inner->get_name(), "second");
	// Ignore makes fresh objects that stay out of the cache.
	Ref<Resource> ignored = ResourceFormatLoaderText::singleton->load(path("cached.tres"), "", &err, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
	const Ref<Resource> fresh = ignored->get_meta("inner");
	EXPECT_NE(fresh, inner);
	EXPECT_EQ(fresh->get_path(), path("cached.tres") + "::s");
	EXPECT_EQ(ResourceCache::get_ref(path("cached.tres") + "::s"), inner);
}

TEST_F(PackedSceneTest, PinnedPropertiesArePrunedToStorableOnes) {
	Timer *t = memnew(Timer);
	t->set_meta("_edit_pinned_properties_", Array({ "wait_time", "no_such_property" }));
	EXPECT_EQ(SceneState::prune_pinned_properties(t), Array({ "wait_time" }));
	EXPECT_EQ(t->get_meta("_edit_pinned_properties_"), Variant(Array({ "wait_time" })));
	// A pinned property is stored even at its default value.
	Ref<PackedScene> ps;
	ps.instantiate();
	ASSERT_EQ(ps->pack(t), OK);
	bool found = false, deferred = false;
	EXPECT_EQ(ps->get_state()->get_property_value(0, "wait_time", found, deferred), Variant(1.0));
	EXPECT_TRUE(found);

	t->set_meta("_edit_pinned_properties_", Array({ "nothing" }));
	EXPECT_EQ(SceneState::prune_pinned_properties(t), Array());
	EXPECT_FALSE(t->has_meta("_edit_pinned_properties_"));
	memdelete(t);
}

TEST_F(PackedSceneTest, SubSceneRootRefillsItsOwnLocalResource) {
	Ref<Resource> source;
	source.instantiate();
	source->set_local_to_scene(true);
	source->set_name("from scene");
	source->set_scene_unique_id("Resource_src");
	Node *node = memnew(Node);
	Ref<Resource> held;
	held.instantiate();
	held->set_local_to_scene(true);
	node->set_meta("m", held);

	SceneState::NodeRecord record;
	record.instance = 0; // The root of an instanced sub-scene.
	Resource::DuplicateMap sub_remap, scene_remap;
	const Ref<Resource> got = SceneState::remap_local_resource(source, record, sub_remap, node, "metadata/m", scene_remap, 1, node);
	EXPECT_EQ(got, held); // The node keeps its object...
	EXPECT_EQ(held->get_name(), "from scene"); // ...filled from the scene's.
	EXPECT_EQ(held->get_scene_unique_id(), "Resource_src");

	// Held resource of no use (not local to scene): a fresh copy.
	held->set_local_to_scene(false);
	Resource::DuplicateMap other_remap;
	const Ref<Resource> copy = SceneState::remap_local_resource(source, record, other_remap, node, "metadata/m", scene_remap, 1, node);
	EXPECT_NE(copy, held);
	EXPECT_NE(copy, source);
	memdelete(node);
}

TEST_F(PackedSceneTest, TreeChangesToSceneFilesAndPackedScenes) {
	write("level.tscn", "[zv_scene format=3]\n\n[node name=\"Level\" type=\"Node\"]\n\n[node name=\"Clock\" type=\"Timer\" parent=\".\"]\n");
	Ref<Resource> not_a_scene;
	not_a_scene.instantiate();
	ASSERT_EQ(ResourceSaver::save(not_a_scene, path("plain.tres")), OK);

	Node *first = memnew(Node);
	first->set_name("First");
	tree->add_current_scene(first);
	const ObjectID first_id = first->get_instance_id();

	// A file that holds no scene leaves the current scene in place.
	EXPECT_EQ(tree->change_scene_to_file(path("plain.tres")), ERR_CANT_OPEN);
	EXPECT_EQ(tree->change_scene_to_file(path("absent.tscn")), ERR_CANT_OPEN);
	EXPECT_EQ(tree->get_current_scene(), first);

	// The scene is instantiated now and becomes current at the next frame.
	ASSERT_EQ(tree->change_scene_to_file(path("level.tscn")), OK);
	EXPECT_EQ(tree->get_current_scene(), nullptr);
	tree->process(0.1);
	Node *level = tree->get_current_scene();
	ASSERT_NE(level, nullptr);
	EXPECT_EQ(S(level->get_name()), "Level");
	EXPECT_NE(level->get_node_or_null(NodePath("Clock")), nullptr);
	EXPECT_EQ(level->get_scene_file_path(), path("level.tscn"));
	EXPECT_EQ(ObjectDB::get_instance(first_id), nullptr);

	// Reloading instantiates the scene file again.
	const ObjectID level_id = level->get_instance_id();
	ASSERT_EQ(tree->reload_current_scene(), OK);
	tree->process(0.1);
	ASSERT_NE(tree->get_current_scene(), nullptr);
	EXPECT_NE(tree->get_current_scene()->get_instance_id(), level_id);
	EXPECT_EQ(ObjectDB::get_instance(level_id), nullptr);

	ErrorCapture capture;
	EXPECT_EQ(tree->change_scene_to_packed(Ref<PackedScene>()), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(capture.has("Can't change to a null scene. Use unload_current_scene() if you wish to unload it."));
	Ref<PackedScene> empty;
	empty.instantiate();
	EXPECT_EQ(tree->change_scene_to_packed(empty), ERR_CANT_CREATE);
	ASSERT_NE(tree->get_current_scene(), nullptr);
	EXPECT_EQ(S(tree->get_current_scene()->get_name()), "Level");
}
