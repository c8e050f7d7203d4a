#include "core/config/project_settings.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/thread.h"
#include "servers/physics_server_2d_dummy.h"
#include "servers/physics_server_2d_wrap_mt.h"
#include "servers/physics_server_3d_dummy.h"
#include "servers/physics_server_3d_wrap_mt.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

namespace {

// An engine that keeps one value per body and notes on which thread it ran what.
class RecordingEngine2D : public PhysicsServer2DDummy {
public:
	std::map<uint64_t, uint32_t> layers; // Touched only by whoever runs the engine.
	std::vector<uint32_t> order;
	std::atomic<Thread::ID> init_thread{ 0 };
	std::atomic<Thread::ID> step_thread{ 0 };
	std::atomic<Thread::ID> finish_thread{ 0 };
	std::atomic<int> steps{ 0 };
	std::atomic<bool> finished{ false };

	void body_set_collision_layer(RID p_body, uint32_t p_layer) override {
		layers[p_body.get_id()] = p_layer;
		order.push_back(p_layer);
	}
	uint32_t body_get_collision_layer(RID p_body) const override {
		auto it = layers.find(p_body.get_id());
		return it == layers.end() ? 0 : it->second;
	}
	void free_rid(RID p_rid) override { layers.erase(p_rid.get_id()); }
	RID body_create() override { return RID::from_uint64(next_rid++); }
	void init() override {
		init_thread = Thread::get_caller_id();
		PhysicsServer2DDummy::init();
	}
	void step(real_t) override {
		step_thread = Thread::get_caller_id();
		steps++;
	}
	void finish() override {
		finish_thread = Thread::get_caller_id();
		finished = true;
		PhysicsServer2DDummy::finish();
	}

private:
	std::atomic<uint64_t> next_rid{ 1 };
};

class PhysicsWrapTest : public testing::Test {
protected:
	ProjectSettings *settings = nullptr;
	WorkerThreadPool *pool = nullptr;

	void SetUp() override {
		Thread::adopt_main_thread();
		settings = memnew(ProjectSettings);
		pool = memnew(WorkerThreadPool);
		pool->init(4, 0.3f);
	}
	void TearDown() override {
		pool->finish();
		memdelete(pool);
		memdelete(settings);
	}
};

} // namespace

TEST_F(PhysicsWrapTest, WrapperIsTheSingletonAndOwnsItsEngine) {
	RecordingEngine2D *engine = memnew(RecordingEngine2D);
	PhysicsServer2DWrapMT *wrapper = memnew(PhysicsServer2DWrapMT(engine, false));
	EXPECT_EQ(PhysicsServer2D::get_singleton(), wrapper);
	memdelete(wrapper); // Deletes the engine too; the sanitizer would report it otherwise.
	EXPECT_EQ(PhysicsServer2D::get_singleton(), nullptr);
}

TEST_F(PhysicsWrapTest, SingleThreadedRunsMainThreadCallsAtOnceAndOthersAtTheNextFlush) {
	RecordingEngine2D *engine = memnew(RecordingEngine2D);
	PhysicsServer2DWrapMT *wrapper = memnew(PhysicsServer2DWrapMT(engine, false));
	wrapper->init();
	EXPECT_EQ(engine->init_thread.load(), Thread::MAIN_ID);

	const RID body = wrapper->body_create();
	EXPECT_TRUE(body.is_valid());
	wrapper->body_set_collision_layer(body, 3);
	EXPECT_EQ(wrapper->body_get_collision_layer(body), 3u);

	// Another thread's setter waits in the queue; its getter blocks until the main thread flushes.
	std::thread([&]() { wrapper->body_set_collision_layer(body, 5); }).join();
	EXPECT_EQ(engine->layers[body.get_id()], 3u);
	std::atomic<uint32_t> seen{ 0 };
	std::atomic<bool> done{ false };
	std::thread reader([&]() {
		seen = wrapper->body_get_collision_layer(body);
		done = true;
	});
	while (!done) {
		wrapper->sync();
		wrapper->end_sync();
		std::this_thread::yield();
	}
	reader.join();
	EXPECT_EQ(seen.load(), 5u);

	wrapper->step(1.0f / 60.0f);
	EXPECT_EQ(engine->steps.load(), 1);
	wrapper->finish();
	EXPECT_TRUE(engine->finished.load());
	memdelete(wrapper);
}

TEST_F(PhysicsWrapTest, SeparateThreadRunsTheEngineOnItsPump) {
	RecordingEngine2D *engine = memnew(RecordingEngine2D);
	PhysicsServer2DWrapMT *wrapper = memnew(PhysicsServer2DWrapMT(engine, true));
	const RID early = wrapper->body_create();
	wrapper->body_set_collision_layer(early, 9); // Queued before init: runs first on the pump.
	wrapper->init();
	const Thread::ID pump = engine->init_thread.load();
	EXPECT_NE(pump, Thread::MAIN_ID);
	EXPECT_NE(pump, Thread::ID(0));

	// A getter after a setter sees the setter's value: its command runs after it.
	const RID body = wrapper->body_create();
	wrapper->body_set_collision_layer(body, 7);
	EXPECT_EQ(wrapper->body_get_collision_layer(body), 7u);
	EXPECT_EQ(wrapper->body_get_collision_layer(early), 9u);

	// Several threads queue at once; every value arrives and the getters stay consistent.
	std::vector<std::thread> threads;
	std::atomic<int> wrong{ 0 };
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&, t]() {
			const RID own = wrapper->body_create();
			for (uint32_t i = 1; i <= 200; i++) {
				wrapper->body_set_collision_layer(own, i + 1000 * t);
				if (wrapper->body_get_collision_layer(own) != i + 1000 * t) {
					wrong++;
				}
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(wrong.load(), 0);

	// One tick as the main loop runs it.
	for (int tick = 0; tick < 3; tick++) {
		wrapper->sync();
		wrapper->flush_queries();
		wrapper->body_set_collision_layer(body, 20 + tick);
		EXPECT_EQ(wrapper->body_get_collision_layer(body), uint32_t(20 + tick)); // Served on the main thread.
		wrapper->end_sync();
		wrapper->step(1.0f / 60.0f);
	}
	wrapper->sync();
	wrapper->end_sync();
	EXPECT_EQ(engine->steps.load(), 3);
	EXPECT_EQ(engine->step_thread.load(), pump);

	// free_rid is queued; a later getter runs after it.
	wrapper->free_rid(body);
	EXPECT_EQ(wrapper->body_get_collision_layer(body), 0u);

	wrapper->finish();
	EXPECT_TRUE(engine->finished.load());
	EXPECT_EQ(engine->finish_thread.load(), pump);
	// After finish the main thread is the server thread again.
	wrapper->body_set_collision_layer(early, 4);
	EXPECT_EQ(engine->layers[early.get_id()], 4u);
	memdelete(wrapper);
}

TEST_F(PhysicsWrapTest, MainThreadOnlyOperationsRefuseOtherThreads) {
	PhysicsServer3DWrapMT *wrapper = memnew(PhysicsServer3DWrapMT(memnew(PhysicsServer3DDummy), false));
	wrapper->init();
	EXPECT_NE(wrapper->body_get_direct_state(RID()), nullptr);

	ErrorCapture errors;
	std::thread([&]() {
		EXPECT_EQ(wrapper->body_get_direct_state(RID()), nullptr);
		EXPECT_EQ(wrapper->space_get_direct_state(RID()), nullptr);
		EXPECT_EQ(wrapper->space_get_contact_count(RID()), 0);
		EXPECT_TRUE(wrapper->space_get_contacts(RID()).is_empty());
		EXPECT_FALSE(wrapper->body_test_motion(RID(), PhysicsServer3D::MotionParameters(), nullptr));
		// Creation answers on any thread.
		wrapper->shape_create(PhysicsServer3D::SHAPE_BOX);
	}).join();
	ASSERT_EQ(errors.count(), 5u);
	EXPECT_EQ(errors.errors[0].error, "Condition \"!Thread::is_main_thread()\" is true. Returning: nullptr");
	EXPECT_EQ(errors.errors[0].function, "body_get_direct_state");
	EXPECT_EQ(errors.errors[3].error, "Condition \"!Thread::is_main_thread()\" is true. Returning: Vector<Vector3>()");
	wrapper->finish();
	memdelete(wrapper);
}
