#pragma once

// One environment for the scene tests: the classes registered once, a message queue,
// a worker pool and a running tree whose root the tests build on.

#include "core/io/packet_peer.h"
#include "core/io/resource.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "scene/register_scene_types.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Records what happens to it into a shared log as "name:event".
class LogNode : public Node {
	ZVCLASS(LogNode, Node);

public:
	static std::vector<std::string> log;
	static bool record_process;
	// Marks unhandled input as handled when it arrives.
	bool handle_input = false;

	void unhandled_input(const Ref<InputEvent> &p_event) override;
	// Called from the node's process step when set (may free nodes, move them...).
	std::function<void(LogNode *)> on_process;

	void _notification(int p_what);
	void touch(int p_value) { log.push_back(std::string(String(get_name()).utf8().get_data()) + ":touch" + std::to_string(p_value)); }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("touch", "value"), &LogNode::touch);
	}
};

// Runs an action when a signal reaches it.
class Hook : public Object {
	ZVCLASS(Hook, Object);

public:
	std::function<void()> action;
	int count = 0;
	void run() {
		count++;
		if (action) {
			action();
		}
	}
};

class SceneTest : public ::testing::Test {
protected:
	static void SetUpTestSuite();
	void SetUp() override;
	void TearDown() override;

	SceneTree *tree = nullptr;
	MessageQueue *queue = nullptr;

	Window *root() const { return tree->get_root(); }
	static LogNode *make(const char *p_name);
	void frame(int p_count = 1);
};
