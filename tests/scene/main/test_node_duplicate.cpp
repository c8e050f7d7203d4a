#include "scene_test_common.h"

#include "scene/main/instance_placeholder.h"
#include "test_error_capture.h"

namespace {

// A node with a stored reference to another node, as an exported property would be.
class LinkNode : public Node {
	ZVCLASS(LinkNode, Node);

	Node *target = nullptr;

public:
	int value = 0;
	void set_target(Node *p_target) { target = p_target; }
	Node *get_target() const { return target; }
	void set_value(int p_value) { value = p_value; }
	int get_value() const { return value; }
	void on_signal() {}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_target", "target"), &LinkNode::set_target);
		ClassDB::bind_method(D_METHOD("get_target"), &LinkNode::get_target);
		ClassDB::bind_method(D_METHOD("set_value", "value"), &LinkNode::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &LinkNode::get_value);
		ClassDB::bind_method(D_METHOD("on_signal"), &LinkNode::on_signal);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::OBJECT, "target", PROPERTY_HINT_NODE_TYPE, "Node"), "set_target", "get_target");
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
	}
};

void register_link_node() {
	if (!ClassDB::class_exists("LinkNode")) {
		ClassDB::register_class<LinkNode>();
	}
}

} // namespace

TEST_F(SceneTest, DuplicateCopiesStoredStateAndRemapsInnerReferences) {
	register_link_node();
	Node *outside = memnew(Node);
	LinkNode *root_node = memnew(LinkNode);
	root_node->set_name("R");
	LinkNode *a = memnew(LinkNode);
	a->set_name("A");
	Node *b = memnew(Node);
	b->set_name("B");
	Node *internal = memnew(Node);
	root_node->add_child(a);
	root_node->add_child(b);
	root_node->add_child(internal, false, Node::INTERNAL_MODE_FRONT);
	a->set_target(b);
	a->set_value(7);
	root_node->set_target(outside);
	root_node->add_to_group("g", true);
	a->connect("renamed", Callable(root_node, "on_signal"), Object::CONNECT_PERSIST);

	Node *copy = root_node->duplicate();
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->get_child_count(), 2);
	EXPECT_EQ(copy->get_child_count(true), 2); // Internal children are not copied.
	LinkNode *copy_a = Object::cast_to<LinkNode>(copy->get_child(0));
	ASSERT_NE(copy_a, nullptr);
	EXPECT_EQ(copy_a->get_value(), 7);
	EXPECT_EQ(copy_a->get_target(), copy->get_child(1)); // Inside the subtree: the copy's node.
	EXPECT_EQ(Object::cast_to<LinkNode>(copy)->get_target(), outside); // Outside: unchanged.
	EXPECT_TRUE(copy->is_in_group("g"));
	EXPECT_TRUE(copy_a->is_connected("renamed", Callable(copy, "on_signal")));
	memdelete(copy);

	Node *bare = root_node->duplicate(0);
	EXPECT_FALSE(bare->is_in_group("g"));
	EXPECT_FALSE(bare->get_child(0)->is_connected("renamed", Callable(bare, "on_signal")));
	memdelete(bare);
	memdelete(root_node);
	memdelete(outside);
}

TEST_F(SceneTest, ReplaceByKeepsPlaceChildrenAndOwners) {
	register_link_node();
	Node *scene = memnew(Node);
	Node *first = memnew(Node);
	Node *old_node = memnew(Node);
	Node *last = memnew(Node);
	Node *child = memnew(Node);
	Node *internal = memnew(Node);
	scene->add_child(first);
	scene->add_child(old_node);
	scene->add_child(last);
	old_node->add_child(child);
	old_node->add_child(internal, false, Node::INTERNAL_MODE_BACK);
	old_node->set_owner(scene);
	child->set_owner(scene);
	old_node->add_to_group("keep", true);
	LinkNode *listener = memnew(LinkNode);
	scene->add_child(listener);
	first->connect("renamed", Callable(old_node, "queue_free"), Object::CONNECT_PERSIST);

	LinkNode *replacement = memnew(LinkNode);
	ErrorCapture capture;
	old_node->replace_by(replacement, true);
	EXPECT_EQ(scene->get_child(1), replacement);
	EXPECT_EQ(replacement->get_child_count(true), 1);
	EXPECT_EQ(replacement->get_child(0), child);
	EXPECT_EQ(child->get_owner(), scene);
	EXPECT_EQ(replacement->get_owner(), scene);
	EXPECT_TRUE(replacement->is_in_group("keep"));
	EXPECT_EQ(old_node->get_parent(), nullptr);
	EXPECT_EQ(old_node->get_child_count(true), 0);
	EXPECT_EQ(internal->get_parent(), nullptr); // Internal children stay behind, detached.
	EXPECT_TRUE(first->is_connected("renamed", Callable(replacement, "queue_free")));
	memdelete(internal);
	memdelete(old_node);
	memdelete(scene);
}

TEST_F(SceneTest, ReparentKeepsOwnersInsideTheScene) {
	Node *scene = memnew(Node);
	Node *a = memnew(Node);
	Node *b = memnew(Node);
	Node *moved = memnew(Node);
	Node *grandchild = memnew(Node);
	scene->add_child(a);
	scene->add_child(b);
	a->add_child(moved);
	moved->add_child(grandchild);
	for (Node *n : { a, b, moved, grandchild }) {
		n->set_owner(scene);
	}
	Hook order;
	a->connect("child_order_changed", callable_mp(&order, &Hook::run));
	moved->reparent(a); // Its own parent: nothing happens.
	EXPECT_EQ(order.count, 0);

	moved->reparent(b);
	EXPECT_EQ(moved->get_parent(), b);
	EXPECT_EQ(moved->get_owner(), scene);
	EXPECT_EQ(grandchild->get_owner(), scene);

	ErrorCapture capture;
	moved->reparent(moved);
	EXPECT_TRUE(capture.has("to itself"));
	Node *loose = memnew(Node);
	loose->reparent(scene);
	EXPECT_TRUE(capture.has("Node needs a parent to be reparented."));
	memdelete(loose);
	memdelete(scene);
}

TEST_F(SceneTest, ScriptInterfaceOfNode) {
	Node *n = memnew(Node);
	n->set("process_physics_priority", 4);
	EXPECT_EQ(n->get_physics_process_priority(), 4);
	List<PropertyInfo> props;
	n->get_property_list(&props);
	bool saw_thread_order = false;
	for (const PropertyInfo &p : props) {
		if (p.name == "name" || p.name == "owner" || p.name == "scene_file_path" || p.name == "multiplayer") {
			EXPECT_EQ(p.usage, 0u) << String(p.name).utf8().get_data();
		}
		if (p.name == "process_thread_group_order") {
			saw_thread_order = true;
			EXPECT_EQ(p.usage, 0u); // Hidden while the thread group inherits.
		}
	}
	EXPECT_TRUE(saw_thread_order);
	EXPECT_TRUE(ClassDB::get_property_setter("Node", "multiplayer").is_empty());
	EXPECT_EQ(n->get_configuration_warnings().size(), 0);
	EXPECT_EQ(ClassDB::get_integer_constant("Node", "NOTIFICATION_ACCESSIBILITY_INVALIDATE"), 3001);
	EXPECT_TRUE(ClassDB::has_enum("Node", "ProcessThreadMessages"));
	EXPECT_EQ(n->get_multiplayer_authority(), 1);
	memdelete(n);
}

TEST_F(SceneTest, PlaceholderTurnsStoredPathsIntoNodes) {
	register_link_node();
	Node *other = memnew(Node);
	other->set_name("Other");
	root()->add_child(other);
	InstancePlaceholder *ph = memnew(InstancePlaceholder);
	ph->set_name("Slot");
	root()->add_child(ph);
	ph->set("target", NodePath("../Other")); // Found from the placeholder: the instance has no parent yet.
	LinkNode *instance = memnew(LinkNode);
	ASSERT_EQ(ph->create_instance_from(instance, true), instance);
	EXPECT_EQ(instance->get_target(), other);
	EXPECT_EQ(instance->get_name(), StringName("Slot")); // Replacing frees the name first.
	EXPECT_EQ(instance->get_index(), 1);
	EXPECT_TRUE(ph->is_queued_for_deletion());
	tree->process(0.1);
}
