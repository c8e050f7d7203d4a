#include "scene_test_common.h"

#include "core/config/project_settings.h"

#include "test_error_capture.h"

using Log = std::vector<std::string>;

namespace {

std::string str(const String &p_text) {
	return p_text.utf8().get_data();
}

} // namespace

TEST_F(SceneTest, SubtreeEntersReadiesAndLeavesInOrder) {
	LogNode *p = make("P");
	LogNode *a = make("A");
	LogNode *b = make("B");
	LogNode *a1 = make("A1");
	p->add_child(a);
	p->add_child(b);
	a->add_child(a1);
	EXPECT_TRUE(LogNode::log.empty()); // Nothing enters outside a tree.

	root()->add_child(p);
	EXPECT_EQ(LogNode::log, (Log{ "P:enter", "A:enter", "A1:enter", "B:enter", "A1:post", "A1:ready", "A:post", "A:ready", "B:post", "B:ready", "P:post", "P:ready" }));
	EXPECT_EQ(p->get_depth(), 2);
	EXPECT_EQ(a1->get_depth(), 4);
	EXPECT_EQ(a1->get_viewport(), root());

	LogNode::log.clear();
	root()->remove_child(p);
	EXPECT_EQ(LogNode::log, (Log{ "B:exit", "A1:exit", "A:exit", "P:exit" }));
	EXPECT_FALSE(a1->is_inside_tree());
	EXPECT_EQ(a1->get_depth(), -1);

	// Re-entry: POST_ENTER_TREE again, READY only after request_ready.
	LogNode::log.clear();
	b->request_ready();
	root()->add_child(p);
	EXPECT_EQ(LogNode::log, (Log{ "P:enter", "A:enter", "A1:enter", "B:enter", "A1:post", "A:post", "B:post", "B:ready", "P:post" }));
	memdelete(p);
}

TEST_F(SceneTest, ChildIndicesKeepInternalSections) {
	Node *parent = memnew(Node);
	Node *a = memnew(Node);
	Node *b = memnew(Node);
	Node *c = memnew(Node);
	Node *f = memnew(Node);
	Node *k = memnew(Node);
	parent->add_child(a);
	parent->add_child(b);
	parent->add_child(f, false, Node::INTERNAL_MODE_FRONT);
	parent->add_child(c);
	parent->add_child(k, false, Node::INTERNAL_MODE_BACK);

	EXPECT_EQ(parent->get_child(0), a);
	EXPECT_EQ(parent->get_child(0, true), f);
	EXPECT_EQ(parent->get_child(-1), c);
	EXPECT_EQ(parent->get_child(-1, true), k);
	EXPECT_EQ(parent->get_child_count(), 3);
	EXPECT_EQ(parent->get_child_count(true), 5);
	EXPECT_EQ(a->get_index(), 0);
	EXPECT_EQ(a->get_index(true), 1);
	EXPECT_EQ(k->get_index(true), 4);
	{
		ErrorCapture capture;
		EXPECT_EQ(parent->get_child(3), nullptr);
		EXPECT_EQ(parent->get_child(-4), nullptr);
		EXPECT_EQ(f->get_index(), -1);
		EXPECT_EQ(capture.count(), 3u);
		EXPECT_TRUE(capture.has("Node is internal."));
	}

	parent->move_child(a, 3); // One past the last ordinary child: the end of the section.
	EXPECT_EQ(parent->get_child(2), a);
	EXPECT_EQ(parent->get_child(3, true), a);
	EXPECT_EQ(b->get_index(), 0);
	{
		ErrorCapture capture;
		parent->move_child(a, 4);
		EXPECT_TRUE(capture.has("Invalid new child index: 4."));
	}

	// A sibling of a BACK node lands right after it, in the same section.
	Node *s = memnew(Node);
	k->add_sibling(s);
	EXPECT_EQ(s->get_internal_mode(), Node::INTERNAL_MODE_BACK);
	EXPECT_EQ(parent->get_child(-1, true), s);

	parent->remove_child(b);
	EXPECT_EQ(b->get_parent(), nullptr);
	EXPECT_EQ(b->get_index(), -1);
	EXPECT_EQ(parent->get_child(0), c);
	memdelete(b);
	memdelete(parent);
}

TEST_F(SceneTest, MovingToOwnPositionSendsNothing) {
	Node *parent = memnew(Node);
	Node *a = memnew(Node);
	Node *b = memnew(Node);
	parent->add_child(a);
	parent->add_child(b);
	Hook hook;
	parent->connect("child_order_changed", callable_mp(&hook, &Hook::run));
	parent->move_child(a, 0);
	EXPECT_EQ(hook.count, 0);
	parent->move_child(a, 1);
	EXPECT_EQ(hook.count, 1);
	EXPECT_EQ(parent->get_child(0), b);
	memdelete(parent);
}

TEST_F(SceneTest, StructuralMistakesReportAndChangeNothing) {
	Node *a = memnew(Node);
	Node *b = memnew(Node);
	Node *c = memnew(Node);
	a->add_child(b);
	b->add_child(c);
	ErrorCapture capture;

	a->add_child(a);
	EXPECT_TRUE(capture.has("to itself"));
	c->add_child(a); // An ancestor as a child would make a cycle.
	EXPECT_EQ(a->get_parent(), nullptr);
	EXPECT_EQ(c->get_child_count(), 0);
	Node *other = memnew(Node);
	other->add_child(c);
	EXPECT_TRUE(capture.has("already has a parent"));
	EXPECT_EQ(c->get_parent(), b);
	a->remove_child(c);
	EXPECT_EQ(c->get_parent(), b);
	EXPECT_EQ(a->get_node(NodePath("Missing/Path")), nullptr);
	EXPECT_TRUE(capture.has("Node not found"));
	EXPECT_EQ(a->get_node_or_null(NodePath("/root")), nullptr); // Absolute path outside a tree.
	memdelete(other);
	memdelete(a);
}

TEST_F(SceneTest, RemovingWhileParentWalksChildrenIsRefused) {
	LogNode *p = make("P");
	LogNode *a = make("A");
	p->add_child(a);
	Node *victim = memnew(Node);
	p->add_child(victim);
	ErrorCapture capture;
	Hook hook;
	hook.action = [p, victim]() { p->remove_child(victim); };
	a->connect("tree_entered", callable_mp(&hook, &Hook::run));
	root()->add_child(p);
	EXPECT_TRUE(capture.has("Parent node is busy adding/removing children"));
	EXPECT_EQ(victim->get_parent(), p);
	memdelete(p);
}

TEST_F(SceneTest, ReadableAndGeneratedNames) {
	Node *parent = memnew(Node);
	struct Case {
		const char *first;
		const char *second;
		bool readable;
		int separator;
		const char *expected;
	};
	const Case cases[] = {
		{ "Item", "Item", true, 0, "Item2" },
		{ "Item", "Item", true, 1, "Item 2" },
		{ "Item9", "Item9", true, 0, "Item10" },
		{ "Item007", "Item007", true, 0, "Item008" },
		{ "Item2", "Item2", true, 2, "Item2_2" },
	};
	ProjectSettings *ps = ProjectSettings::get_singleton();
	for (const Case &c : cases) {
		if (ps) {
			ps->set_setting("editor/naming/node_name_num_separator", c.separator);
		}
		if (!ps && c.separator != 0) {
			continue;
		}
		Node *x = memnew(Node);
		x->set_name(c.first);
		parent->add_child(x);
		Node *y = memnew(Node);
		y->set_name(c.second);
		parent->add_child(y, c.readable);
		EXPECT_EQ(str(y->get_name()), c.expected) << c.first;
		memdelete(x);
		memdelete(y);
	}
	Node *x = memnew(Node);
	x->set_name("Item");
	parent->add_child(x);
	Node *y = memnew(Node);
	y->set_name("Item");
	parent->add_child(y);
	EXPECT_TRUE(str(y->get_name()).rfind("@Node@", 0) == 0);
	y->set_name("a/b:c");
	EXPECT_EQ(str(y->get_name()), "a_b_c");
	y->set_name("Item"); // Renaming onto a sibling gives a readable number.
	EXPECT_EQ(str(y->get_name()), "Item2");
	EXPECT_EQ(parent->get_node(NodePath("Item2")), y);
	memdelete(parent);
}

TEST_F(SceneTest, PathsOwnersAndUniqueNames) {
	Node *r = memnew(Node);
	r->set_name("R");
	Node *a = memnew(Node);
	a->set_name("A");
	Node *b = memnew(Node);
	b->set_name("B");
	Node *c = memnew(Node);
	c->set_name("C");
	r->add_child(a);
	r->add_child(b);
	b->add_child(c);
	a->set_owner(r);
	b->set_owner(r);
	c->set_owner(r);
	EXPECT_EQ(a->get_node(NodePath("../B/C")), c);
	EXPECT_EQ(str(String(a->get_path_to(c))), "../B/C");
	EXPECT_EQ(str(String(b->get_path_to(a))), "../A");

	c->set_unique_name_in_owner(true);
	EXPECT_EQ(a->get_node(NodePath("%C")), c);
	EXPECT_EQ(r->get_node(NodePath("%C")), c);
	EXPECT_EQ(str(String(a->get_path_to(c, true))), "%C");

	{
		ErrorCapture capture;
		Node *loose = memnew(Node);
		loose->set_owner(r);
		EXPECT_TRUE(capture.has("Invalid owner. Owner must be an ancestor in the tree."));
		EXPECT_EQ(loose->get_owner(), nullptr);
		memdelete(loose);
	}

	root()->add_child(r);
	EXPECT_EQ(str(String(c->get_path())), "/root/R/B/C");
	EXPECT_EQ(c->get_node(NodePath("/root/R/A")), a);
	EXPECT_TRUE(c->is_greater_than(a));
	EXPECT_TRUE(c->is_greater_than(r));
	EXPECT_FALSE(a->is_greater_than(c));
	EXPECT_FALSE(a->is_greater_than(a));
	EXPECT_EQ(r->find_child("C"), c);
	EXPECT_EQ(c->find_parent("R"), r);
	EXPECT_EQ(str(r->get_tree_string()), ".\nA\nB\nB/C\n");
	EXPECT_EQ(str(r->get_tree_string_pretty()), str(String::utf8(" ┖╴R\n    ┠╴A\n    ┖╴B\n       ┖╴C\n")));

	// Removing a subtree whose owner stays behind drops the owner.
	b->reparent(root());
	EXPECT_EQ(b->get_owner(), nullptr);
	EXPECT_EQ(r->get_node_or_null(NodePath("%C")), nullptr);
	memdelete(r);
	memdelete(b);
}

TEST_F(SceneTest, FreeingAParentDeletesChildrenLastAddedFirst) {
	LogNode *p = make("P");
	p->add_child(make("A"));
	p->add_child(make("B"));
	root()->add_child(p);
	LogNode::log.clear();
	memdelete(p);
	EXPECT_EQ(LogNode::log, (Log{ "B:exit", "A:exit", "P:exit" }));
	EXPECT_EQ(root()->get_child_count(), 0);
}

TEST_F(SceneTest, RenameInTheTreeNotifiesEvenToTheSameName) {
	Node *n = memnew(Node);
	n->set_name("Same");
	root()->add_child(n);
	const NodePath before = n->get_path();
	Hook renamed;
	Hook tree_renamed;
	n->connect("renamed", callable_mp(&renamed, &Hook::run));
	tree->connect("node_renamed", callable_mp(&tree_renamed, &Hook::run).unbind(1));
	n->set_name("Same");
	EXPECT_EQ(renamed.count, 1);
	EXPECT_EQ(tree_renamed.count, 1);
	n->set_name("Other");
	EXPECT_EQ(str(String(n->get_path())), "/root/Other"); // The cached path was dropped.
	EXPECT_NE(n->get_path(), before);
	ErrorCapture capture;
	n->set_name("");
	EXPECT_EQ(str(String(n->get_name())), "Other");
}
