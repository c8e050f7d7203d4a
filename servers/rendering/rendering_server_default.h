#pragma once

// The rendering server. Every call ends in one of the render-side objects; it
// runs at once when made on the server thread, and otherwise is recorded in the
// command queue that the server thread executes in recording order. With a
// render thread of its own, the server thread is a pump task of the worker pool;
// without one it is the main thread, which runs calls recorded by other threads
// at its next direct call or sync.

#include "core/os/thread.h"
#include "core/templates/command_queue_mt.h"
#include "servers/rendering/rendering_server.h"

#include <atomic>
#include <type_traits>
#include <utility>

class RenderingServerDefault : public RenderingServer {
	ZVCLASS(RenderingServerDefault, RenderingServer);

	bool create_thread = false;
	Thread::ID server_thread = Thread::MAIN_ID;
	int64_t server_task_id = -1;
	std::atomic<bool> exit_requested = false;
	mutable CommandQueueMT command_queue;

	// State-changing calls since the last draw; feeds has_changed only.
	static inline std::atomic<int> changes = 0;

	void _init_renderers();
	void _free_renderers();
	void _bind_render_thread(int64_t p_task_id);
	void _render_thread_loop();
	void _stop_render_thread_loop();
	void _free_rid(RID p_rid);
	void _call_callable(const Callable &p_callable);

	_FORCE_INLINE_ bool _on_server_thread() const { return Thread::get_caller_id() == server_thread; }

	// A call that changes state: recorded off the server thread, else run after
	// the pending commands.
	template <typename T, typename M, typename... Args>
	void _forward_set(T *p_target, M p_method, Args &&...p_args) {
		changes++;
		ERR_FAIL_NULL(p_target);
		if (!_on_server_thread()) {
			command_queue.push(p_target, p_method, std::forward<Args>(p_args)...);
			return;
		}
		command_queue.flush_if_queued();
		(p_target->*p_method)(std::forward<Args>(p_args)...);
	}

	// A call with a result or an output argument: the caller waits for it.
	template <typename R, typename T, typename M, typename... Args>
	R _forward_get(T *p_target, M p_method, Args &&...p_args) const {
		ERR_FAIL_NULL_V(p_target, R());
		if (!_on_server_thread()) {
			// Typed arrays are received as plain arrays, which share the result.
			using Slot = std::conditional_t<std::is_base_of_v<Array, R>, Array, R>;
			Slot ret = Slot();
			command_queue.push_with_result(p_target, p_method, &ret, std::forward<Args>(p_args)...);
			return R(ret);
		}
		command_queue.flush_if_queued();
		return (p_target->*p_method)(std::forward<Args>(p_args)...);
	}

	template <typename T, typename M, typename... Args>
	void _forward_fill(T *p_target, M p_method, Args &&...p_args) const {
		ERR_FAIL_NULL(p_target);
		if (!_on_server_thread()) {
			command_queue.push_and_wait(p_target, p_method, std::forward<Args>(p_args)...);
			return;
		}
		command_queue.flush_if_queued();
		(p_target->*p_method)(std::forward<Args>(p_args)...);
	}

	// The RID is reserved at once on the calling thread; the record is built in
	// queue order, so later commands about it find it initialised.
	template <typename T>
	RID _forward_create(T *p_target, RID (T::*p_allocate)(), void (T::*p_initialize)(RID)) {
		ERR_FAIL_NULL_V(p_target, RID());
		const RID rid = (p_target->*p_allocate)();
		if (!_on_server_thread()) {
			command_queue.push(p_target, p_initialize, rid);
		} else {
			(p_target->*p_initialize)(rid);
		}
		return rid;
	}

protected:
	static void _bind_methods() {}

public:
	void init() override;
	void finish() override;
	void sync() override;
	void free_rid(RID p_rid) override;
	void call_on_render_thread(const Callable &p_callable) override;
	bool is_on_render_thread() override;
	bool has_feature(Features p_feature) const override;

	void shader_fill_parameter_list(RID p_shader, List<PropertyInfo> *p_param_list) const override;
	void texture_fill_debug_usage_list(List<TextureInfo> *r_info_list) override;

	RID instance_create() override;
	void instance_set_base(RID p_instance, RID p_base) override;
	void instance_set_scenario(RID p_instance, RID p_scenario) override;
	void instance_geometry_fill_shader_parameter_list(RID p_instance, List<PropertyInfo> *p_parameters) const override;
	TypedArray<Image> bake_render_uv2(RID p_base, const TypedArray<RID> &p_material_overrides, const Size2i &p_image_size) override;

	void canvas_item_fill_instance_shader_parameter_list(RID p_item, List<PropertyInfo> *p_parameters) const override;

	bool has_changed() const { return changes.load() > 0; }

	explicit RenderingServerDefault(bool p_create_thread = false);
	~RenderingServerDefault() override;
};
