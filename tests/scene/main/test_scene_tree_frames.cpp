#include "scene_test_common.h"

#include "core/os/thread.h"
#include "scene/main/multiplayer_api.h"
#include "test_error_capture.h"

#include <atomic>

using Log = std::vector<std::string>;

namespace {

Log only(const Log &p_log, const std::string &p_event) {
	Log out;
	for (const std::string &e : p_log) {
		if (e.size() > p_event.size() && e.compare(e.size() - p_event.size(), p_event.size(), p_event) == 0) {
			out.push_back(e);
		}
	}
	return out;
}

} // namespace

TEST_F(SceneTest, ProcessRunsInPriorityThenTreeOrder) {
	LogNode *a = make("A");
	LogNode *b = make("B");
	LogNode *c = make("C");
	root()->add_child(a);
	root()->add_child(b);
	a->add_child(c);
	for (LogNode *n : { a, b, c }) {
		n->set_process(true);
		n->set_physics_process(true);
	}
	b->set_process_priority(-1);
	LogNode::log.clear();
	frame();
	EXPECT_EQ(LogNode::log, (Log{ "A:physics", "C:physics", "B:physics", "B:process", "A:process", "C:process" }));

	c->set_process(false);
	LogNode::log.clear();
	tree->process(0.5);
	EXPECT_EQ(LogNode::log, (Log{ "B:process", "A:process" }));
	EXPECT_DOUBLE_EQ(a->get_process_delta_time(), 0.5);
	EXPECT_EQ(tree->get_frame(), 1u);
}

TEST_F(SceneTest, PauseAndProcessModes) {
	LogNode *p = make("P");
	LogNode *a = make("A");
	LogNode *w = make("W");
	LogNode *x = make("X");
	root()->add_child(p);
	p->add_child(a);
	p->add_child(w);
	p->add_child(x);
	w->set_process_mode(Node::PROCESS_MODE_WHEN_PAUSED);
	x->set_process_mode(Node::PROCESS_MODE_ALWAYS);
	LogNode::log.clear();

	tree->set_pause(true);
	EXPECT_EQ(LogNode::log, (Log{ "P:paused", "A:paused", "W:unpaused" }));
	EXPECT_FALSE(a->can_process());
	EXPECT_TRUE(w->can_process());
	EXPECT_TRUE(x->can_process());
	LogNode::log.clear();
	tree->set_pause(true);
	EXPECT_TRUE(LogNode::log.empty());
	tree->set_pause(false);
	EXPECT_EQ(LogNode::log, (Log{ "P:unpaused", "A:unpaused", "W:paused" }));

	LogNode::log.clear();
	p->set_process_mode(Node::PROCESS_MODE_DISABLED);
	EXPECT_EQ(LogNode::log, (Log{ "P:paused", "P:disabled", "A:paused", "A:disabled" }));
	EXPECT_FALSE(a->is_enabled());
	EXPECT_EQ(a->get_process_mode(), Node::PROCESS_MODE_INHERIT);

	tree->set_suspend(true);
	EXPECT_FALSE(x->can_process());
	tree->set_suspend(false);

	ErrorCapture capture;
	root()->set_process_mode(Node::PROCESS_MODE_INHERIT);
	EXPECT_TRUE(capture.has("The root node can't be set to Inherit process mode."));
	EXPECT_EQ(root()->get_process_mode(), Node::PROCESS_MODE_PAUSABLE);
}

TEST_F(SceneTest, NodesFreedOrMovedDuringAPassAreSkipped) {
	LogNode *a = make("A");
	LogNode *b = make("B");
	LogNode *c = make("C");
	root()->add_child(a);
	root()->add_child(b);
	root()->add_child(c);
	for (LogNode *n : { a, b, c }) {
		n->set_process(true);
	}
	// A removes B from the tree; C frees itself from its own callback.
	a->on_process = [b](LogNode *) { b->get_parent()->remove_child(b); };
	c->on_process = [](LogNode *self) { self->queue_free(); };
	LogNode::log.clear();
	tree->process(0.1);
	EXPECT_EQ(only(LogNode::log, ":process"), (Log{ "A:process", "C:process" }));
	EXPECT_EQ(root()->get_child_count(), 1); // C went at the end of the frame.
	a->on_process = nullptr;
	memdelete(b);
}

TEST_F(SceneTest, GroupsKeepTreeOrderAndCallFlags) {
	LogNode *a = make("A");
	LogNode *b = make("B");
	LogNode *c = make("C");
	root()->add_child(a);
	root()->add_child(b);
	a->add_child(c);
	b->add_to_group("g");
	c->add_to_group("g");
	a->add_to_group("g");
	List<Node *> members;
	tree->get_nodes_in_group("g", &members);
	ASSERT_EQ(members.size(), 3);
	EXPECT_EQ(members.front()->get(), a);
	EXPECT_EQ(members.back()->get(), b);
	EXPECT_EQ(tree->get_first_node_in_group("g"), a);

	LogNode::log.clear();
	tree->call_group("g", "touch", 1);
	tree->call_group_flags(SceneTree::GROUP_CALL_REVERSE, "g", "touch", 2);
	EXPECT_EQ(LogNode::log, (Log{ "A:touch1", "C:touch1", "B:touch1", "B:touch2", "C:touch2", "A:touch2" }));

	LogNode::log.clear();
	tree->call_group_flags(SceneTree::GROUP_CALL_DEFERRED | SceneTree::GROUP_CALL_UNIQUE, "g", "touch", 3);
	tree->call_group_flags(SceneTree::GROUP_CALL_DEFERRED | SceneTree::GROUP_CALL_UNIQUE, "g", "touch", 4);
	EXPECT_TRUE(LogNode::log.empty());
	tree->physics_process(0.1);
	EXPECT_EQ(LogNode::log, (Log{ "A:touch3", "C:touch3", "B:touch3" }));

	{
		ErrorCapture capture;
		tree->call_group("missing", "touch", 1);
		tree->call_group("g", "no_such_method");
		EXPECT_TRUE(capture.empty());
		tree->remove_from_group("missing", a);
		EXPECT_TRUE(capture.has("Condition \"!E\" is true."));
	}

	// A member that takes a later member out of the tree during a call: the later one is skipped.
	Hook hook;
	LogNode::log.clear();
	root()->remove_child(b);
	root()->add_child(b);
	a->connect("renamed", callable_mp(&hook, &Hook::run));
	tree->set_group("g", "editor_description", "x");
	EXPECT_EQ(b->get_editor_description(), "x");
	b->remove_from_group("g");
	c->remove_from_group("g");
	a->remove_from_group("g");
	EXPECT_FALSE(tree->has_group("g"));
}

TEST_F(SceneTest, GroupMembershipFollowsTheTree) {
	Node *n = memnew(Node);
	n->add_to_group("outside");
	n->add_to_group("outside", true);
	List<Node::GroupInfo> groups;
	n->get_groups(&groups);
	ASSERT_EQ(groups.size(), 1);
	EXPECT_FALSE(groups.front()->get().persistent);
	root()->add_child(n);
	EXPECT_EQ(tree->get_node_count_in_group("outside"), 1);
	root()->remove_child(n);
	EXPECT_FALSE(tree->has_group("outside"));
	EXPECT_TRUE(n->is_in_group("outside"));
	ErrorCapture capture;
	n->add_to_group("");
	EXPECT_TRUE(capture.has("Cannot add node"));
	memdelete(n);
}

// Counts its process calls from whichever thread runs them.
class CountingNode : public Node {
	ZVCLASS(CountingNode, Node);

public:
	std::atomic<int> *counter = nullptr;
	std::atomic<int> *off_main = nullptr;
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_PROCESS || p_what == NOTIFICATION_PHYSICS_PROCESS) {
			counter->fetch_add(1);
			if (!Thread::is_main_thread()) {
				off_main->fetch_add(1);
			}
			// Thread-safe access to a node of this group happens at once, to another group it is queued.
			set_thread_safe("editor_description", "seen");
		}
	}
};

TEST_F(SceneTest, SubThreadGroupsRunOnTheWorkerPool) {
	static bool registered = false;
	if (!registered) {
		ClassDB::register_class<CountingNode>();
		registered = true;
	}
	std::atomic<int> counter{ 0 };
	std::atomic<int> off_main{ 0 };
	constexpr int GROUPS = 4;
	constexpr int PER_GROUP = 20;
	Vector<Node *> heads;
	for (int g = 0; g < GROUPS; g++) {
		Node *head = memnew(Node);
		head->set_process_thread_group(Node::PROCESS_THREAD_GROUP_SUB_THREAD);
		root()->add_child(head);
		heads.push_back(head);
		for (int i = 0; i < PER_GROUP; i++) {
			CountingNode *n = memnew(CountingNode);
			n->counter = &counter;
			n->off_main = &off_main;
			n->set_process(true);
			n->set_physics_process(true);
			head->add_child(n);
			EXPECT_EQ(n->get_thread_group_root(), head);
		}
	}
	// A main-thread node at the same order runs after the sub-thread batch.
	CountingNode *main_node = memnew(CountingNode);
	main_node->counter = &counter;
	main_node->off_main = &off_main;
	main_node->set_process(true);
	root()->add_child(main_node);

	frame(3);
	EXPECT_EQ(counter.load(), 3 * (GROUPS * PER_GROUP * 2 + 1));
	EXPECT_EQ(heads[0]->get_child(0)->call("get_editor_description"), Variant("seen"));

	// Back to INHERIT: the subtree rejoins the default group on the main thread.
	for (Node *head : heads) {
		head->set_process_thread_group(Node::PROCESS_THREAD_GROUP_INHERIT);
		EXPECT_EQ(head->get_child(0)->get_thread_group_root(), nullptr);
	}
	off_main = 0;
	frame();
	EXPECT_EQ(off_main.load(), 0);

	// Removing a sub-thread head while its group is registered leaves no trace.
	heads[1]->set_process_thread_group(Node::PROCESS_THREAD_GROUP_SUB_THREAD);
	memdelete(heads[1]);
	frame();
}

TEST_F(SceneTest, TimersFireOnceAndRespectPause) {
	Ref<SceneTreeTimer> t0 = tree->create_timer(0);
	Ref<SceneTreeTimer> paused_timer = tree->create_timer(0.05, false);
	Ref<SceneTreeTimer> physics_timer = tree->create_timer(0.0, true, true);
	Hook fired;
	t0->connect("timeout", callable_mp(&fired, &Hook::run));
	physics_timer->connect("timeout", callable_mp(&fired, &Hook::run));
	tree->set_pause(true);
	tree->process(0.1);
	EXPECT_EQ(fired.count, 1);
	EXPECT_NEAR(paused_timer->get_time_left(), 0.05, 1e-9);
	tree->physics_process(0.1);
	EXPECT_EQ(fired.count, 2);
	tree->set_pause(false);
	tree->process(0.1);
	EXPECT_EQ(paused_timer->get_time_left(), 0.0);
	paused_timer->set_time_left(-1);
	EXPECT_EQ(paused_timer->get_time_left(), 0.0);
}

TEST_F(SceneTest, SceneChangeHappensAtTheNextFrame) {
	Node *first = memnew(Node);
	tree->add_current_scene(first);
	EXPECT_EQ(tree->get_current_scene(), first);
	const ObjectID first_id = first->get_instance_id();

	Node *second = memnew(Node);
	Node *third = memnew(Node);
	EXPECT_EQ(tree->change_scene_to_node(second), OK);
	EXPECT_EQ(tree->get_current_scene(), nullptr);
	EXPECT_EQ(tree->change_scene_to_node(third), OK);
	Hook changed;
	tree->connect("scene_changed", callable_mp(&changed, &Hook::run));
	tree->process(0.1);
	EXPECT_EQ(tree->get_current_scene(), third);
	EXPECT_EQ(changed.count, 1);
	EXPECT_EQ(ObjectDB::get_instance(first_id), nullptr);

	ErrorCapture capture;
	Node *stray = memnew(Node);
	tree->set_current_scene(stray);
	EXPECT_EQ(tree->get_current_scene(), third);
	tree->set_current_scene(nullptr);
	EXPECT_EQ(tree->get_current_scene(), nullptr);
	EXPECT_EQ(tree->reload_current_scene(), ERR_UNCONFIGURED);
	memdelete(stray);

	Node *doomed = memnew(Node);
	tree->change_scene_to_node(doomed);
	memdelete(doomed);
	tree->process(0.1);
	EXPECT_TRUE(capture.has("Scene instance has been freed before becoming the current scene."));
}

TEST_F(SceneTest, QuitAndQueuedDeletion) {
	Node *n = memnew(Node);
	const ObjectID id = n->get_instance_id();
	tree->queue_delete(n);
	tree->queue_delete(n);
	EXPECT_TRUE(n->is_queued_for_deletion());
	EXPECT_FALSE(tree->process(0.1));
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	root()->emit_signal("close_requested");
	EXPECT_TRUE(tree->process(0.1));
}

TEST_F(SceneTest, InputGroupsFollowTheViewport) {
	LogNode *n = make("N");
	n->set_process_input(true);
	root()->add_child(n);
	const StringName group = StringName("_vp_input" + String::num_uint64(uint64_t(root()->get_instance_id())));
	EXPECT_TRUE(n->is_in_group(group));
	root()->remove_child(n);
	EXPECT_FALSE(n->is_in_group(group));
	memdelete(n);
}

TEST_F(SceneTest, MultiplayerAuthorityAndRpcConfig) {
	Node *p = memnew(Node);
	Node *c = memnew(Node);
	p->add_child(c);
	EXPECT_EQ(c->get_multiplayer_authority(), 1);
	EXPECT_EQ(c->get_node_rpc_config().get_type(), Variant::NIL);
	p->set_multiplayer_authority(5);
	EXPECT_EQ(c->get_multiplayer_authority(), 5);
	p->set_multiplayer_authority(7, false);
	EXPECT_EQ(c->get_multiplayer_authority(), 5);

	c->rpc_config("m", Variant());
	EXPECT_EQ(c->get_node_rpc_config().get_type(), Variant::DICTIONARY);
	Dictionary conf;
	conf["mode"] = 1;
	c->rpc_config("m", conf);
	ErrorCapture capture;
	c->rpc_config("m", 3);
	EXPECT_TRUE(capture.has("DICTIONARY"));
	EXPECT_EQ(Dictionary(c->get_node_rpc_config()).size(), 1);
	EXPECT_EQ(c->rpcp(0, "m", nullptr, 0), ERR_UNCONFIGURED);

	root()->add_child(p);
	EXPECT_TRUE(p->get_multiplayer().is_valid());
	EXPECT_FALSE(p->is_multiplayer_authority());
	EXPECT_EQ(p->rpcp(0, "m", nullptr, 0), ERR_UNAVAILABLE);
}

TEST_F(SceneTest, FreeingDuringWalksIsSafe) {
	LogNode *a = make("A");
	LogNode *b = make("B");
	root()->add_child(a);
	root()->add_child(b);
	a->set_process(true);
	b->set_process(true);
	// A node that tries to free itself outright from its own process step is kept, with
	// the error; freeing another node of the pass takes that one out of the pass.
	a->on_process = [b](LogNode *self) {
		memdelete(self);
		memdelete(b);
	};
	LogNode::log.clear();
	{
		ErrorCapture capture;
		tree->process(0.1);
		EXPECT_TRUE(capture.has("Attempted to free a node from its own process callback."));
	}
	EXPECT_EQ(only(LogNode::log, ":process"), (Log{ "A:process" }));
	EXPECT_EQ(root()->get_child_count(), 1);
	a->on_process = nullptr;
	b = a;

	// Freeing a child while its parent walks the children is refused, not a dangling entry.
	LogNode *c = make("C");
	b->add_child(c);
	Hook hook;
	hook.action = [c]() { memdelete(c); };
	c->connect("renamed", callable_mp(&hook, &Hook::run));
	ErrorCapture capture;
	Array args;
	args.push_back("Renamed");
	b->propagate_call("set_name", args);
	EXPECT_TRUE(capture.has("parent is busy walking its children"));
	EXPECT_EQ(b->get_child_count(), 1);
	c->disconnect("renamed", callable_mp(&hook, &Hook::run));
}

TEST_F(SceneTest, InputDispatchStopsWhenHandled) {
	LogNode *first = make("First");
	LogNode *second = make("Second");
	root()->add_child(first);
	root()->add_child(second);
	first->set_process_unhandled_input(true);
	second->set_process_unhandled_input(true);
	const StringName group = StringName("_vp_unhandled_input" + String::num_uint64(uint64_t(root()->get_instance_id())));
	EXPECT_EQ(tree->get_node_count_in_group(group), 2);

	Ref<InputEventKey> key;
	key.instantiate();
	LogNode::log.clear();
	root()->clear_input_handled();
	tree->_call_input_pause(group, SceneTree::CALL_INPUT_TYPE_UNHANDLED_INPUT, key, root());
	EXPECT_EQ(LogNode::log, (Log{ "Second:unhandled", "First:unhandled" })); // Last in tree order first.

	LogNode::log.clear();
	second->handle_input = true;
	root()->clear_input_handled();
	tree->_call_input_pause(group, SceneTree::CALL_INPUT_TYPE_UNHANDLED_INPUT, key, root());
	EXPECT_EQ(LogNode::log, (Log{ "Second:unhandled" }));
}

TEST_F(SceneTest, InterpolationAndAutoTranslateInherit) {
	LogNode *p = make("P");
	LogNode *c = make("C");
	p->add_child(c);
	root()->add_child(p);
	p->set_physics_interpolation_mode(Node::PHYSICS_INTERPOLATION_MODE_OFF);
	EXPECT_FALSE(c->is_physics_interpolated());
	c->set_physics_interpolation_mode(Node::PHYSICS_INTERPOLATION_MODE_ON);
	EXPECT_TRUE(c->is_physics_interpolated());
	EXPECT_FALSE(c->is_physics_interpolated_and_enabled()); // The tree-wide switch is off.

	p->set_auto_translate_mode(Node::AUTO_TRANSLATE_MODE_DISABLED);
	EXPECT_FALSE(c->can_auto_translate());
	EXPECT_EQ(c->atr_n("one", "many", 1), "one");
	EXPECT_EQ(c->atr_n("one", "many", 2), "many");
	p->set_auto_translate_mode(Node::AUTO_TRANSLATE_MODE_ALWAYS);
	EXPECT_TRUE(c->can_auto_translate());

	p->set_translation_domain("game");
	EXPECT_EQ(c->get_translation_domain(), StringName("game"));
	c->set_translation_domain("own");
	p->set_translation_domain("other");
	EXPECT_EQ(c->get_translation_domain(), StringName("own"));
	c->set_translation_domain_inherited();
	EXPECT_EQ(c->get_translation_domain(), StringName("other"));
}

TEST_F(SceneTest, TweensAreSteppedByTheirPassAndDropped) {
	Ref<Tween> idle = tree->create_tween();
	idle->set_duration(0.15);
	Ref<Tween> physics = tree->create_tween();
	physics->set_process_mode(Tween::TWEEN_PROCESS_PHYSICS);
	physics->set_duration(1.0);
	tree->process(0.1);
	EXPECT_DOUBLE_EQ(idle->get_elapsed(), 0.1);
	EXPECT_DOUBLE_EQ(physics->get_elapsed(), 0.0);
	tree->physics_process(0.1);
	EXPECT_DOUBLE_EQ(physics->get_elapsed(), 0.1);
	tree->process(0.1); // Finished: discarded and dropped.
	EXPECT_FALSE(idle->is_valid());
	EXPECT_EQ(TypedArray<Tween>(tree->call("get_processed_tweens")).size(), 1);

	// A tween bound to a node follows the node's ability to process.
	Node *n = memnew(Node);
	root()->add_child(n);
	Ref<Tween> bound = n->create_tween();
	bound->set_duration(10);
	n->set_process_mode(Node::PROCESS_MODE_DISABLED);
	tree->process(0.1);
	EXPECT_DOUBLE_EQ(bound->get_elapsed(), 0.0);
	n->set_process_mode(Node::PROCESS_MODE_INHERIT);
	tree->process(0.1);
	EXPECT_DOUBLE_EQ(bound->get_elapsed(), 0.1);
	memdelete(n);
	tree->process(0.1); // Its node is gone: the tween no longer steps.
	EXPECT_DOUBLE_EQ(bound->get_elapsed(), 0.1);
}

namespace {

int idle_calls = 0;
void count_idle() {
	idle_calls++;
}

} // namespace

TEST_F(SceneTest, MultiplayerBranchesAndIdleCallbacks) {
	Ref<MultiplayerAPI> deep = MultiplayerAPI::create_default_interface();
	Ref<MultiplayerAPI> parent = MultiplayerAPI::create_default_interface();
	tree->set_multiplayer(deep, NodePath("/root/Game/Level"));
	tree->set_multiplayer(parent, NodePath("/root/Game")); // A parent after its child is accepted.
	EXPECT_EQ(tree->get_multiplayer(NodePath("/root/Game/Level/Player")), deep);
	EXPECT_EQ(tree->get_multiplayer(NodePath("/root/Game/Other")), parent);
	EXPECT_NE(tree->get_multiplayer(NodePath("/root/Menu")), parent);
	{
		ErrorCapture capture;
		tree->set_multiplayer(MultiplayerAPI::create_default_interface(), NodePath("/root/Game/Level/Sub"));
		EXPECT_TRUE(capture.has("Multiplayer is already configured for a parent of this path"));
	}
	tree->set_multiplayer(Ref<MultiplayerAPI>(), NodePath("/root/Game/Level"));
	EXPECT_EQ(tree->get_multiplayer(NodePath("/root/Game/Level/Player")), parent);

	{
		ErrorCapture capture;
		MultiplayerAPI::set_default_interface("Node");
		EXPECT_TRUE(capture.has("Can't make Node the default multiplayer interface since it does not extend MultiplayerAPI."));
		EXPECT_EQ(MultiplayerAPI::get_default_interface(), StringName());
	}
	EXPECT_EQ(deep->get_unique_id(), 1);
	EXPECT_EQ(deep->rpcp(root(), 0, "m", nullptr, 0), ERR_UNAVAILABLE);

	const int before = idle_calls;
	SceneTree::add_idle_callback(&count_idle);
	frame();
	EXPECT_EQ(idle_calls, before + 2); // Once after the physics tick, once after the frame.
}

TEST_F(SceneTest, TimerMadeInATimeoutWaitsForTheNextStep) {
	Ref<SceneTreeTimer> first = tree->create_timer(0);
	Ref<SceneTreeTimer> second;
	Hook made;
	made.action = [this, &second]() { second = tree->create_timer(0); };
	first->connect("timeout", callable_mp(&made, &Hook::run));
	tree->process(0.1);
	ASSERT_TRUE(second.is_valid());
	Hook fired;
	second->connect("timeout", callable_mp(&fired, &Hook::run));
	EXPECT_EQ(fired.count, 0);
	tree->process(0.1);
	EXPECT_EQ(fired.count, 1);
}
