#include "servers/rendering/rendering_server_default.h"

#include "core/io/image.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "servers/rendering/renderer_compositor.h"
#include "servers/rendering/renderer_stand_ins.h"
#include "servers/rendering/rendering_server_globals.h"

RenderingServerDefault::RenderingServerDefault(bool p_create_thread) {
	RenderingServer::init();
	create_thread = p_create_thread;
}

RenderingServerDefault::~RenderingServerDefault() {
}

void RenderingServerDefault::_init_renderers() {
	RenderingGlobals::threaded = create_thread;
	// The canvas culler, viewport manager, scene culler and camera attributes
	// are built here once they exist; until then those globals keep whatever
	// was installed in them.
	RendererCompositor *rasterizer = RendererCompositor::create();
	if (!rasterizer) {
		return;
	}
	RenderingGlobals::rasterizer = rasterizer;
	RenderingGlobals::utilities = rasterizer->get_utilities();
	rasterizer->initialize();
	RenderingGlobals::light_storage = rasterizer->get_light_storage();
	RenderingGlobals::material_storage = rasterizer->get_material_storage();
	RenderingGlobals::mesh_storage = rasterizer->get_mesh_storage();
	RenderingGlobals::particles_storage = rasterizer->get_particles_storage();
	RenderingGlobals::texture_storage = rasterizer->get_texture_storage();
	RenderingGlobals::gi = rasterizer->get_gi();
	RenderingGlobals::fog = rasterizer->get_fog();
	RenderingGlobals::canvas_render = rasterizer->get_canvas();
}

void RenderingServerDefault::_free_renderers() {
	// Of the render side only the compositor is owned so far: see _init_renderers.
	if (RenderingGlobals::rasterizer) {
		RenderingGlobals::rasterizer->finalize();
		memdelete(RenderingGlobals::rasterizer);
		RenderingGlobals::rasterizer = nullptr;
	}
}

void RenderingServerDefault::_bind_render_thread(int64_t p_task_id) {
	server_task_id = p_task_id;
	server_thread = Thread::get_caller_id();
}

void RenderingServerDefault::_render_thread_loop() {
	rendering_make_window_context_current(0);
	while (!exit_requested.load()) {
		WorkerThreadPool::get_singleton()->yield();
		command_queue.flush();
	}
	rendering_release_graphics_context();
}

void RenderingServerDefault::_stop_render_thread_loop() {
	exit_requested.store(true);
}

void RenderingServerDefault::init() {
	if (!create_thread) {
		server_thread = Thread::MAIN_ID;
		_init_renderers();
		return;
	}
	print_verbose("RenderingServerWrapMT: Starting render thread");
	rendering_release_graphics_context();
	const int64_t task_id = WorkerThreadPool::get_singleton()->add_task(callable_mp(this, &RenderingServerDefault::_render_thread_loop), true, "Rendering Server pump task", true);
	command_queue.set_pump_task(task_id);
	command_queue.push(this, &RenderingServerDefault::_bind_render_thread, task_id);
	command_queue.push_and_wait(this, &RenderingServerDefault::_init_renderers);
}

void RenderingServerDefault::finish() {
	if (!create_thread) {
		_free_renderers();
		return;
	}
	command_queue.push(this, &RenderingServerDefault::_free_renderers);
	command_queue.push(this, &RenderingServerDefault::_stop_render_thread_loop);
	if (server_task_id != -1) {
		WorkerThreadPool::get_singleton()->wait_for_task_completion(server_task_id);
		server_task_id = -1;
	}
	server_thread = Thread::MAIN_ID;
}

void RenderingServerDefault::sync() {
	if (create_thread) {
		command_queue.barrier();
	} else {
		command_queue.flush();
	}
}

void RenderingServerDefault::_free_rid(RID p_rid) {
	if (p_rid.is_null()) {
		return;
	}
	if (RenderingGlobals::utilities && RenderingGlobals::utilities->free(p_rid)) {
		return;
	}
	if (RenderingGlobals::canvas && RenderingGlobals::canvas->free(p_rid)) {
		return;
	}
	if (RenderingGlobals::viewport && RenderingGlobals::viewport->free(p_rid)) {
		return;
	}
	if (RenderingGlobals::scene) {
		RenderingGlobals::scene->free(p_rid);
	}
}

void RenderingServerDefault::free_rid(RID p_rid) {
	if (!_on_server_thread()) {
		command_queue.push(this, &RenderingServerDefault::_free_rid, p_rid);
		return;
	}
	command_queue.flush_if_queued();
	_free_rid(p_rid);
}

void RenderingServerDefault::_call_callable(const Callable &p_callable) {
	Variant ret;
	Callable::CallError ce;
	p_callable.callp(nullptr, 0, ret, ce);
}

void RenderingServerDefault::call_on_render_thread(const Callable &p_callable) {
	if (!_on_server_thread()) {
		command_queue.push(this, &RenderingServerDefault::_call_callable, p_callable);
		return;
	}
	command_queue.flush_if_queued();
	_call_callable(p_callable);
}

bool RenderingServerDefault::is_on_render_thread() {
	return _on_server_thread();
}

bool RenderingServerDefault::has_feature(Features p_feature) const {
	(void)p_feature;
	return false;
}

void RenderingServerDefault::shader_fill_parameter_list(RID p_shader, List<PropertyInfo> *p_param_list) const {
	_forward_fill(RenderingGlobals::material_storage, &RendererMaterialStorage::shader_get_parameter_list, p_shader, p_param_list);
}

void RenderingServerDefault::texture_fill_debug_usage_list(List<TextureInfo> *r_info_list) {
	changes++;
	_forward_fill(RenderingGlobals::texture_storage, &RendererTextureStorage::texture_debug_usage, r_info_list);
}

RID RenderingServerDefault::instance_create() {
	return _forward_create(RenderingGlobals::scene, &RenderingMethod::instance_allocate, &RenderingMethod::instance_initialize);
}

void RenderingServerDefault::instance_set_base(RID p_instance, RID p_base) {
	_forward_set(RenderingGlobals::scene, &RenderingMethod::instance_set_base, p_instance, p_base);
}

void RenderingServerDefault::instance_set_scenario(RID p_instance, RID p_scenario) {
	_forward_set(RenderingGlobals::scene, &RenderingMethod::instance_set_scenario, p_instance, p_scenario);
}

void RenderingServerDefault::instance_geometry_fill_shader_parameter_list(RID p_instance, List<PropertyInfo> *p_parameters) const {
	_forward_fill(RenderingGlobals::scene, &RenderingMethod::instance_geometry_get_shader_parameter_list, p_instance, p_parameters);
}

TypedArray<Image> RenderingServerDefault::bake_render_uv2(RID p_base, const TypedArray<RID> &p_material_overrides, const Size2i &p_image_size) {
	changes++;
	return _forward_get<TypedArray<Image>>(RenderingGlobals::scene, &RenderingMethod::bake_render_uv2, p_base, p_material_overrides, p_image_size);
}

void RenderingServerDefault::canvas_item_fill_instance_shader_parameter_list(RID p_item, List<PropertyInfo> *p_parameters) const {
	_forward_fill(RenderingGlobals::canvas, &RendererCanvasCull::canvas_item_get_instance_shader_parameter_list, p_item, p_parameters);
}
