#include "scene_test_common.h"

#include "core/os/thread.h"

std::vector<std::string> LogNode::log;
bool LogNode::record_process = true;

void LogNode::_notification(int p_what) {
	const std::string name = String(get_name()).utf8().get_data();
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE:
			log.push_back(name + ":enter");
			break;
		case NOTIFICATION_EXIT_TREE:
			log.push_back(name + ":exit");
			break;
		case NOTIFICATION_READY:
			log.push_back(name + ":ready");
			break;
		case NOTIFICATION_POST_ENTER_TREE:
			log.push_back(name + ":post");
			break;
		case NOTIFICATION_PAUSED:
			log.push_back(name + ":paused");
			break;
		case NOTIFICATION_UNPAUSED:
			log.push_back(name + ":unpaused");
			break;
		case NOTIFICATION_DISABLED:
			log.push_back(name + ":disabled");
			break;
		case NOTIFICATION_ENABLED:
			log.push_back(name + ":enabled");
			break;
		case NOTIFICATION_PROCESS:
			if (record_process) {
				log.push_back(name + ":process");
			}
			if (on_process) {
				on_process(this);
			}
			break;
		case NOTIFICATION_PHYSICS_PROCESS:
			if (record_process) {
				log.push_back(name + ":physics");
			}
			break;
		default:
			break;
	}
}

void LogNode::unhandled_input(const Ref<InputEvent> &) {
	log.push_back(std::string(String(get_name()).utf8().get_data()) + ":unhandled");
	if (handle_input) {
		get_viewport()->set_input_as_handled();
	}
}

static WorkerThreadPool *pool = nullptr;

namespace {

// The pool's threads end before the test main tears the interned names down.
class PoolEnvironment : public ::testing::Environment {
public:
	void TearDown() override {
		if (pool) {
			pool->finish();
			memdelete(pool);
			pool = nullptr;
		}
	}
};

::testing::Environment *const pool_environment = ::testing::AddGlobalTestEnvironment(new PoolEnvironment);

} // namespace

void SceneTest::SetUpTestSuite() {
	static bool registered = false;
	if (registered) {
		return;
	}
	registered = true;
	Thread::adopt_main_thread();
	ClassDB::register_class<Object>();
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<Resource>();
	ClassDB::register_abstract_class<PacketPeer>();
	register_scene_types();
	ClassDB::register_class<LogNode>();
	ClassDB::register_class<Hook>();
	pool = memnew(WorkerThreadPool);
	pool->init(4);
}

void SceneTest::SetUp() {
	queue = memnew(MessageQueue);
	tree = memnew(SceneTree);
	tree->initialize();
	LogNode::log.clear();
	LogNode::record_process = true;
}

void SceneTest::TearDown() {
	tree->finalize();
	memdelete(tree);
	tree = nullptr;
	memdelete(queue);
	queue = nullptr;
}

LogNode *SceneTest::make(const char *p_name) {
	LogNode *n = memnew(LogNode);
	n->set_name(p_name);
	return n;
}

void SceneTest::frame(int p_count) {
	for (int i = 0; i < p_count; i++) {
		tree->physics_process(1.0 / 60.0);
		tree->process(1.0 / 60.0);
	}
}
