#include "servers/rendering/rendering_server_default.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/thread.h"
#include "test_rendering_server_fakes.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Runs a function on a thread of its own and waits for it.
template <typename F>
void on_other_thread(F p_function) {
	Thread thread;
	thread.start([](void *p_user) { (*static_cast<F *>(p_user))(); }, &p_function);
	thread.wait_to_finish();
}

// Answers questions from inside commands the server runs.
class Probe : public Object {
	ZVCLASS(Probe, Object);

protected:
	static void _bind_methods() {}

public:
	RenderingServerDefault *server = nullptr;
	FakeScene *scene = nullptr;
	std::atomic<bool> ran_on_render_thread = false;
	std::atomic<bool> nested_ran_at_once = false;
	RID seen_base;

	void check_thread() { ran_on_render_thread = server->is_on_render_thread(); }
	// A call from the render thread runs at once, after what is pending.
	void nested_call() {
		bool nested = false;
		server->call_on_render_thread(callable_mp(this, &Probe::mark));
		nested = nested_ran_at_once.load();
		nested_ran_at_once = nested;
	}
	void mark() { nested_ran_at_once = true; }
};

class RenderingThreadedTest : public RenderingTest {
protected:
	WorkerThreadPool *pool = nullptr;

	void SetUp() override {
		RenderingTest::SetUp();
		pool = memnew(WorkerThreadPool(true));
		pool->init(4);
	}
	void TearDown() override {
		pool->exit_languages_threads();
		memdelete(pool);
		RenderingTest::TearDown();
	}
};

TEST_F(RenderingTest, UnthreadedRunsMainThreadCallsAtOnceAndOthersAtSync) {
	FakeRenderSide render_side;
	RenderingServerDefault server(false);
	server.init();
	EXPECT_TRUE(server.is_on_render_thread());

	const RID instance = server.instance_create();
	ASSERT_NE(render_side.scene.instances.get_or_null(instance), nullptr);

	const RID base = RID::from_uint64(9);
	on_other_thread([&]() {
		EXPECT_FALSE(server.is_on_render_thread());
		server.instance_set_base(instance, base);
	});
	EXPECT_TRUE(render_side.scene.instances.get_or_null(instance)->base.is_null());
	server.sync();
	EXPECT_EQ(render_side.scene.instances.get_or_null(instance)->base, base);

	// A direct call on the main thread first runs what other threads recorded.
	on_other_thread([&]() { server.instance_set_base(instance, RID()); });
	List<PropertyInfo> parameters;
	server.instance_geometry_fill_shader_parameter_list(instance, &parameters);
	ASSERT_EQ(parameters.size(), 1);
	EXPECT_EQ(parameters.front()->get().name, "without_base");

	server.finish();
}

TEST_F(RenderingTest, CreationOnAnotherThreadIsUsableAtOnce) {
	FakeRenderSide render_side;
	RenderingServerDefault server(false);
	server.init();
	RID instance;
	const RID base = RID::from_uint64(3);
	on_other_thread([&]() {
		instance = server.instance_create();
		// Recorded after the initialisation, so it finds the record.
		server.instance_set_base(instance, base);
	});
	EXPECT_TRUE(instance.is_valid());
	server.sync();
	ASSERT_NE(render_side.scene.instances.get_or_null(instance), nullptr);
	EXPECT_EQ(render_side.scene.instances.get_or_null(instance)->base, base);
	server.finish();
}

TEST_F(RenderingTest, FreeRidOfAnEmptyRidDoesNothing) {
	FakeRenderSide render_side;
	RenderingServerDefault server(false);
	server.init();
	server.free_rid(RID());
	EXPECT_TRUE(render_side.scene.freed.empty());
	const RID instance = server.instance_create();
	server.free_rid(instance);
	ASSERT_EQ(render_side.scene.freed.size(), 1u);
	EXPECT_FALSE(render_side.scene.instances.owns(instance));
	server.finish();
}

TEST_F(RenderingTest, ChangeCounterCountsSettersOnly) {
	FakeRenderSide render_side;
	RenderingServerDefault server(false);
	server.init();
	const bool before = server.has_changed();
	const RID instance = server.instance_create();
	List<PropertyInfo> parameters;
	server.instance_geometry_fill_shader_parameter_list(instance, &parameters);
	// Creations and plain list fills leave the counter alone.
	EXPECT_EQ(server.has_changed(), before);
	server.instance_set_base(instance, RID());
	EXPECT_TRUE(server.has_changed());
	server.finish();
}

TEST_F(RenderingThreadedTest, CallsFromTheMainThreadRunOnTheRenderThreadInOrder) {
	FakeRenderSide render_side;
	RenderingServerDefault server(true);
	server.init();
	EXPECT_FALSE(server.is_on_render_thread());

	const RID instance = server.instance_create();
	const RID base = RID::from_uint64(11);
	server.instance_set_base(instance, base);
	// The list fill waits for the render thread, after the setter before it.
	List<PropertyInfo> parameters;
	server.instance_geometry_fill_shader_parameter_list(instance, &parameters);
	ASSERT_EQ(parameters.size(), 1);
	EXPECT_EQ(parameters.front()->get().name, "with_base");
	EXPECT_NE(render_side.scene.last_caller.load(), Thread::MAIN_ID);

	Probe probe;
	probe.server = &server;
	server.call_on_render_thread(callable_mp(&probe, &Probe::check_thread));
	server.call_on_render_thread(callable_mp(&probe, &Probe::nested_call));
	server.sync();
	EXPECT_TRUE(probe.ran_on_render_thread.load());
	EXPECT_TRUE(probe.nested_ran_at_once.load());

	// Getters with a result wait for it too.
	Array materials;
	materials.push_back(RID::from_uint64(4));
	server.bake_render_uv2_from_array(RID(), materials, Size2i(4, 4));
	EXPECT_EQ(render_side.scene.last_materials.size(), 1);

	server.free_rid(instance);
	server.finish();
	EXPECT_FALSE(render_side.scene.instances.owns(instance));
	EXPECT_TRUE(server.is_on_render_thread());
}

} // namespace
