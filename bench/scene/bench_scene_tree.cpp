#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/os/thread.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "scene/register_scene_types.h"

#include <benchmark/benchmark.h>

namespace {

class BenchNode : public Node {
	ZVCLASS(BenchNode, Node);

public:
	static int64_t calls;
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_PROCESS) {
			calls++;
		}
	}
	void poke() { calls++; }

protected:
	static void _bind_methods() { ClassDB::bind_method(D_METHOD("poke"), &BenchNode::poke); }
};

int64_t BenchNode::calls = 0;

struct Env {
	MessageQueue *queue = nullptr;
	SceneTree *tree = nullptr;
	Env() {
		static bool registered = false;
		if (!registered) {
			registered = true;
			if (!StringName::is_configured()) {
				StringName::setup();
			}
			Thread::adopt_main_thread();
			ClassDB::register_class<Object>();
			ClassDB::register_class<RefCounted>();
			ClassDB::register_class<Resource>();
			register_scene_types();
			ClassDB::register_class<BenchNode>();
		}
		queue = memnew(MessageQueue);
		tree = memnew(SceneTree);
		tree->initialize();
	}
	~Env() {
		tree->finalize();
		memdelete(tree);
		memdelete(queue);
	}
};

void BM_AddRemoveChildren(benchmark::State &state) {
	Env env;
	Node *parent = memnew(Node);
	env.tree->get_root()->add_child(parent);
	const int count = int(state.range(0));
	Vector<Node *> nodes;
	for (int i = 0; i < count; i++) {
		nodes.push_back(memnew(Node));
	}
	for (auto _ : state) {
		for (Node *n : nodes) {
			parent->add_child(n);
		}
		for (int i = count - 1; i >= 0; i--) {
			parent->remove_child(nodes[i]);
		}
	}
	for (Node *n : nodes) {
		memdelete(n);
	}
	state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AddRemoveChildren)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ProcessFrame(benchmark::State &state) {
	Env env;
	const int count = int(state.range(0));
	for (int i = 0; i < count; i++) {
		BenchNode *n = memnew(BenchNode);
		n->set_process(true);
		env.tree->get_root()->add_child(n);
	}
	for (auto _ : state) {
		env.tree->process(1.0 / 60.0);
	}
	state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ProcessFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_GetNodeByPath(benchmark::State &state) {
	Env env;
	Node *parent = env.tree->get_root();
	for (int depth = 0; depth < 8; depth++) {
		for (int i = 0; i < 16; i++) {
			Node *n = memnew(Node);
			n->set_name("N" + String::num_int64(i));
			parent->add_child(n);
		}
		parent = parent->get_child(15);
	}
	const NodePath path("N15/N15/N15/N15/N15/N15/N15/N7");
	Node *from = env.tree->get_root();
	for (auto _ : state) {
		benchmark::DoNotOptimize(from->get_node(path));
	}
}
BENCHMARK(BM_GetNodeByPath);

void BM_GroupCall(benchmark::State &state) {
	Env env;
	const int count = int(state.range(0));
	for (int i = 0; i < count; i++) {
		BenchNode *n = memnew(BenchNode);
		n->add_to_group("bench");
		env.tree->get_root()->add_child(n);
	}
	for (auto _ : state) {
		env.tree->call_group("bench", "poke");
	}
	state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_GroupCall)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
