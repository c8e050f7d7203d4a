#pragma once

#include "servers/physics/physics_server_wrap_mt_common.h"
#include "servers/physics_server_3d.h"

// Puts a 3D physics engine behind a command queue: calls that change state are queued for the
// server thread, calls that answer wait for it, unless the caller may touch the engine itself.
class PhysicsServer3DWrapMT : public PhysicsServerWrapMTCommon<PhysicsServer3D> {
public:
	virtual RID world_boundary_shape_create() override {
		return wrapped_server->world_boundary_shape_create();
	}
	virtual RID separation_ray_shape_create() override {
		return wrapped_server->separation_ray_shape_create();
	}
	virtual RID sphere_shape_create() override {
		return wrapped_server->sphere_shape_create();
	}
	virtual RID box_shape_create() override {
		return wrapped_server->box_shape_create();
	}
	virtual RID capsule_shape_create() override {
		return wrapped_server->capsule_shape_create();
	}
	virtual RID cylinder_shape_create() override {
		return wrapped_server->cylinder_shape_create();
	}
	virtual RID convex_polygon_shape_create() override {
		return wrapped_server->convex_polygon_shape_create();
	}
	virtual RID concave_polygon_shape_create() override {
		return wrapped_server->concave_polygon_shape_create();
	}
	virtual RID heightmap_shape_create() override {
		return wrapped_server->heightmap_shape_create();
	}
	virtual RID custom_shape_create() override {
		return wrapped_server->custom_shape_create();
	}
	virtual void shape_set_data(RID p_shape, const Variant &p_data) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->shape_set_data(p_shape, p_data);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::shape_set_data, p_shape, p_data);
		}
	}
	virtual void shape_set_custom_solver_bias(RID p_shape, real_t p_bias) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->shape_set_custom_solver_bias(p_shape, p_bias);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::shape_set_custom_solver_bias, p_shape, p_bias);
		}
	}
	virtual ShapeType shape_get_type(RID p_shape) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->shape_get_type(p_shape);
		}
		ShapeType ret = ShapeType();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::shape_get_type, &ret, p_shape);
		return ret;
	}
	virtual Variant shape_get_data(RID p_shape) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->shape_get_data(p_shape);
		}
		Variant ret = Variant();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::shape_get_data, &ret, p_shape);
		return ret;
	}
	virtual void shape_set_margin(RID p_shape, real_t p_margin) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->shape_set_margin(p_shape, p_margin);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::shape_set_margin, p_shape, p_margin);
		}
	}
	virtual real_t shape_get_margin(RID p_shape) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->shape_get_margin(p_shape);
		}
		real_t ret = real_t();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::shape_get_margin, &ret, p_shape);
		return ret;
	}
	virtual real_t shape_get_custom_solver_bias(RID p_shape) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->shape_get_custom_solver_bias(p_shape);
		}
		real_t ret = real_t();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::shape_get_custom_solver_bias, &ret, p_shape);
		return ret;
	}
	virtual RID space_create() override {
		return wrapped_server->space_create();
	}
	virtual void space_set_active(RID p_space, bool p_active) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->space_set_active(p_space, p_active);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::space_set_active, p_space, p_active);
		}
	}
	virtual bool space_is_active(RID p_space) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->space_is_active(p_space);
		}
		bool ret = bool();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::space_is_active, &ret, p_space);
		return ret;
	}
	virtual void space_set_param(RID p_space, SpaceParameter p_param, real_t p_value) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->space_set_param(p_space, p_param, p_value);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::space_set_param, p_space, p_param, p_value);
		}
	}
	virtual real_t space_get_param(RID p_space, SpaceParameter p_param) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->space_get_param(p_space, p_param);
		}
		real_t ret = real_t();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::space_get_param, &ret, p_space, p_param);
		return ret;
	}
	virtual PhysicsDirectSpaceState3D *space_get_direct_state(RID p_space) override {
		ERR_FAIL_COND_V(!Thread::is_main_thread(), nullptr);
		return wrapped_server->space_get_direct_state(p_space);
	}
	virtual void space_set_debug_contacts(RID p_space, int p_max_contacts) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->space_set_debug_contacts(p_space, p_max_contacts);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::space_set_debug_contacts, p_space, p_max_contacts);
		}
	}
	virtual Vector<Vector3> space_get_contacts(RID p_space) const override {
		ERR_FAIL_COND_V(!Thread::is_main_thread(), Vector<Vector3>());
		return wrapped_server->space_get_contacts(p_space);
	}
	virtual int space_get_contact_count(RID p_space) const override {
		ERR_FAIL_COND_V(!Thread::is_main_thread(), 0);
		return wrapped_server->space_get_contact_count(p_space);
	}
	virtual RID area_create() override {
		return wrapped_server->area_create();
	}
	virtual void area_set_space(RID p_area, RID p_space) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->area_set_space(p_area, p_space);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::area_set_space, p_area, p_space);
		}
	}
	virtual RID area_get_space(RID p_area) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->area_get_space(p_area);
		}
		RID ret = RID();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::area_get_space, &ret, p_area);
		return ret;
	}
	virtual void area_add_shape(RID p_area, RID p_shape, const Transform3D &p_transform, bool p_disabled) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->area_add_shape(p_area, p_shape, p_transform, p_disabled);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::area_add_shape, p_area, p_shape, p_transform, p_disabled);
		}
	}
	virtual void area_set_shape(RID p_area, int p_shape_idx, RID p_shape) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->area_set_shape(p_area, p_shape_idx, p_shape);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::area_set_shape, p_area, p_shape_idx, p_shape);
		}
	}
	virtual void area_set_shape_transform(RID p_area, int p_shape_idx, const Transform3D &p_transform) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->area_set_shape_transform(p_area, p_shape_idx, p_transform);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::area_set_shape_transform, p_area, p_shape_idx, p_transform);
		}
	}
	virtual int area_get_shape_count(RID p_area) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->area_get_shape_count(p_area);
		}
		int ret = int();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::area_get_shape_count, &ret, p_area);
		return ret;
	}
	virtual RID area_get_shape(RID p_area, int p_shape_idx) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->area_get_shape(p_area, p_shape_idx);
		}
		RID ret = RID();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::area_get_shape, &ret, p_area, p_shape_idx);
		return ret;
	}
	virtual Transform3D area_get_shape_transform(RID p_area, int p_shape_idx) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->area_get_shape_transform(p_area, p_shape_idx);
		}
		Transform3D ret = Transform3D();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::area_get_shape_transform, &ret, p_area, p_shape_idx);
		return ret;
	}
	virtual void area_remove_shape(RID p_area, int p_shape_idx) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->area_remove_shape(p_area, p_shape_idx);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::area_remove_shape, p_area, p_shape_idx);
		}
	}
	virtual void area_clear_shapes(RID p_area) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->area_clear_shapes(p_area);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::area_clear_shapes, p_area);
		}
	}
	virtual void area_set_shape_disabled(RID p_area, int p_shape_idx, bool p_disabled) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->area_set_shape_disabled(p_area, p_shape_idx, p_disabled);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::area_set_shape_disabled, p_area, p_shape_idx, p_disabled);
		}
	}
	virtual void area_attach_object_instance_id(RID p_area, ObjectID p_id) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->area_attach_object_instance_id(p_area, p_id);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::area_attach_object_instance_id, p_area, p_id);
		}
	}
	virtual ObjectID area_get_object_instance_id(RID p_area) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->area_get_object_instance_id(p_area);
		}
		ObjectID ret = ObjectID();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::area_get_object_instance_id, &ret, p_area);
		return ret;
	}
	virtual void area_set_param(RID p_area, AreaParameter p_param, const Variant &p_value) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->area_set_param(p_area, p_param, p_value);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::area_set_param, p_area, p_param, p_value);
		}
	}
	virtual void area_set_transform(RID p_area, const Transform3D &p_transform) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->area_set_transform(p_area, p_transform);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::area_set_transform, p_area, p_transform);
		}
	}
	virtual Variant area_get_param(RID p_area, AreaParameter p_param) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->area_get_param(p_area, p_param);
		}
		Variant ret = Variant();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::area_get_param, &ret, p_area, p_param);
		return ret;
	}
	virtual Transform3D area_get_transform(RID p_area) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->area_get_transform(p_area);
		}
		Transform3D ret = Transform3D();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::area_get_transform, &ret, p_area);
		return ret;
	}
	virtual void area_set_collision_layer(RID p_area, uint32_t p_layer) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->area_set_collision_layer(p_area, p_layer);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::area_set_collision_layer, p_area, p_layer);
		}
	}
	virtual uint32_t area_get_collision_layer(RID p_area) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->area_get_collision_layer(p_area);
		}
		uint32_t ret = uint32_t();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::area_get_collision_layer, &ret, p_area);
		return ret;
	}
	virtual void area_set_collision_mask(RID p_area, uint32_t p_mask) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->area_set_collision_mask(p_area, p_mask);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::area_set_collision_mask, p_area, p_mask);
		}
	}
	virtual uint32_t area_get_collision_mask(RID p_area) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->area_get_collision_mask(p_area);
		}
		uint32_t ret = uint32_t();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::area_get_collision_mask, &ret, p_area);
		return ret;
	}
	virtual void area_set_monitorable(RID p_area, bool p_monitorable) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->area_set_monitorable(p_area, p_monitorable);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::area_set_monitorable, p_area, p_monitorable);
		}
	}
	virtual void area_set_monitor_callback(RID p_area, const Callable &p_callback) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->area_set_monitor_callback(p_area, p_callback);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::area_set_monitor_callback, p_area, p_callback);
		}
	}
	virtual void area_set_area_monitor_callback(RID p_area, const Callable &p_callback) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->area_set_area_monitor_callback(p_area, p_callback);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::area_set_area_monitor_callback, p_area, p_callback);
		}
	}
	virtual void area_set_ray_pickable(RID p_area, bool p_enable) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->area_set_ray_pickable(p_area, p_enable);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::area_set_ray_pickable, p_area, p_enable);
		}
	}
	virtual RID body_create() override {
		return wrapped_server->body_create();
	}
	virtual void body_set_space(RID p_body, RID p_space) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_set_space(p_body, p_space);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_set_space, p_body, p_space);
		}
	}
	virtual RID body_get_space(RID p_body) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->body_get_space(p_body);
		}
		RID ret = RID();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::body_get_space, &ret, p_body);
		return ret;
	}
	virtual void body_set_mode(RID p_body, BodyMode p_mode) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_set_mode(p_body, p_mode);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_set_mode, p_body, p_mode);
		}
	}
	virtual BodyMode body_get_mode(RID p_body) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->body_get_mode(p_body);
		}
		BodyMode ret = BodyMode();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::body_get_mode, &ret, p_body);
		return ret;
	}
	virtual void body_add_shape(RID p_body, RID p_shape, const Transform3D &p_transform, bool p_disabled) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_add_shape(p_body, p_shape, p_transform, p_disabled);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_add_shape, p_body, p_shape, p_transform, p_disabled);
		}
	}
	virtual void body_set_shape(RID p_body, int p_shape_idx, RID p_shape) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_set_shape(p_body, p_shape_idx, p_shape);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_set_shape, p_body, p_shape_idx, p_shape);
		}
	}
	virtual void body_set_shape_transform(RID p_body, int p_shape_idx, const Transform3D &p_transform) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_set_shape_transform(p_body, p_shape_idx, p_transform);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_set_shape_transform, p_body, p_shape_idx, p_transform);
		}
	}
	virtual int body_get_shape_count(RID p_body) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->body_get_shape_count(p_body);
		}
		int ret = int();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::body_get_shape_count, &ret, p_body);
		return ret;
	}
	virtual RID body_get_shape(RID p_body, int p_shape_idx) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->body_get_shape(p_body, p_shape_idx);
		}
		RID ret = RID();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::body_get_shape, &ret, p_body, p_shape_idx);
		return ret;
	}
	virtual Transform3D body_get_shape_transform(RID p_body, int p_shape_idx) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->body_get_shape_transform(p_body, p_shape_idx);
		}
		Transform3D ret = Transform3D();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::body_get_shape_transform, &ret, p_body, p_shape_idx);
		return ret;
	}
	virtual void body_remove_shape(RID p_body, int p_shape_idx) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_remove_shape(p_body, p_shape_idx);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_remove_shape, p_body, p_shape_idx);
		}
	}
	virtual void body_clear_shapes(RID p_body) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_clear_shapes(p_body);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_clear_shapes, p_body);
		}
	}
	virtual void body_set_shape_disabled(RID p_body, int p_shape_idx, bool p_disabled) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_set_shape_disabled(p_body, p_shape_idx, p_disabled);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_set_shape_disabled, p_body, p_shape_idx, p_disabled);
		}
	}
	virtual void body_attach_object_instance_id(RID p_body, ObjectID p_id) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_attach_object_instance_id(p_body, p_id);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_attach_object_instance_id, p_body, p_id);
		}
	}
	virtual ObjectID body_get_object_instance_id(RID p_body) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->body_get_object_instance_id(p_body);
		}
		ObjectID ret = ObjectID();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::body_get_object_instance_id, &ret, p_body);
		return ret;
	}
	virtual void body_set_enable_continuous_collision_detection(RID p_body, bool p_enable) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_set_enable_continuous_collision_detection(p_body, p_enable);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_set_enable_continuous_collision_detection, p_body, p_enable);
		}
	}
	virtual bool body_is_continuous_collision_detection_enabled(RID p_body) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->body_is_continuous_collision_detection_enabled(p_body);
		}
		bool ret = bool();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::body_is_continuous_collision_detection_enabled, &ret, p_body);
		return ret;
	}
	virtual void body_set_collision_layer(RID p_body, uint32_t p_layer) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_set_collision_layer(p_body, p_layer);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_set_collision_layer, p_body, p_layer);
		}
	}
	virtual uint32_t body_get_collision_layer(RID p_body) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->body_get_collision_layer(p_body);
		}
		uint32_t ret = uint32_t();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::body_get_collision_layer, &ret, p_body);
		return ret;
	}
	virtual void body_set_collision_mask(RID p_body, uint32_t p_mask) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_set_collision_mask(p_body, p_mask);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_set_collision_mask, p_body, p_mask);
		}
	}
	virtual uint32_t body_get_collision_mask(RID p_body) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->body_get_collision_mask(p_body);
		}
		uint32_t ret = uint32_t();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::body_get_collision_mask, &ret, p_body);
		return ret;
	}
	virtual void body_set_collision_priority(RID p_body, real_t p_priority) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_set_collision_priority(p_body, p_priority);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_set_collision_priority, p_body, p_priority);
		}
	}
	virtual real_t body_get_collision_priority(RID p_body) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->body_get_collision_priority(p_body);
		}
		real_t ret = real_t();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::body_get_collision_priority, &ret, p_body);
		return ret;
	}
	virtual void body_set_user_flags(RID p_body, uint32_t p_flags) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_set_user_flags(p_body, p_flags);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_set_user_flags, p_body, p_flags);
		}
	}
	virtual uint32_t body_get_user_flags(RID p_body) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->body_get_user_flags(p_body);
		}
		uint32_t ret = uint32_t();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::body_get_user_flags, &ret, p_body);
		return ret;
	}
	virtual void body_set_param(RID p_body, BodyParameter p_param, const Variant &p_value) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_set_param(p_body, p_param, p_value);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_set_param, p_body, p_param, p_value);
		}
	}
	virtual Variant body_get_param(RID p_body, BodyParameter p_param) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->body_get_param(p_body, p_param);
		}
		Variant ret = Variant();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::body_get_param, &ret, p_body, p_param);
		return ret;
	}
	virtual void body_reset_mass_properties(RID p_body) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_reset_mass_properties(p_body);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_reset_mass_properties, p_body);
		}
	}
	virtual void body_set_state(RID p_body, BodyState p_state, const Variant &p_value) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_set_state(p_body, p_state, p_value);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_set_state, p_body, p_state, p_value);
		}
	}
	virtual Variant body_get_state(RID p_body, BodyState p_state) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->body_get_state(p_body, p_state);
		}
		Variant ret = Variant();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::body_get_state, &ret, p_body, p_state);
		return ret;
	}
	virtual void body_apply_central_impulse(RID p_body, const Vector3 &p_impulse) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_apply_central_impulse(p_body, p_impulse);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_apply_central_impulse, p_body, p_impulse);
		}
	}
	virtual void body_apply_impulse(RID p_body, const Vector3 &p_impulse, const Vector3 &p_position) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_apply_impulse(p_body, p_impulse, p_position);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_apply_impulse, p_body, p_impulse, p_position);
		}
	}
	virtual void body_apply_torque_impulse(RID p_body, const Vector3 &p_impulse) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_apply_torque_impulse(p_body, p_impulse);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_apply_torque_impulse, p_body, p_impulse);
		}
	}
	virtual void body_apply_central_force(RID p_body, const Vector3 &p_force) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_apply_central_force(p_body, p_force);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_apply_central_force, p_body, p_force);
		}
	}
	virtual void body_apply_force(RID p_body, const Vector3 &p_force, const Vector3 &p_position) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_apply_force(p_body, p_force, p_position);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_apply_force, p_body, p_force, p_position);
		}
	}
	virtual void body_apply_torque(RID p_body, const Vector3 &p_torque) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_apply_torque(p_body, p_torque);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_apply_torque, p_body, p_torque);
		}
	}
	virtual void body_add_constant_central_force(RID p_body, const Vector3 &p_force) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_add_constant_central_force(p_body, p_force);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_add_constant_central_force, p_body, p_force);
		}
	}
	virtual void body_add_constant_force(RID p_body, const Vector3 &p_force, const Vector3 &p_position) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_add_constant_force(p_body, p_force, p_position);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_add_constant_force, p_body, p_force, p_position);
		}
	}
	virtual void body_add_constant_torque(RID p_body, const Vector3 &p_torque) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_add_constant_torque(p_body, p_torque);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_add_constant_torque, p_body, p_torque);
		}
	}
	virtual void body_set_constant_force(RID p_body, const Vector3 &p_force) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_set_constant_force(p_body, p_force);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_set_constant_force, p_body, p_force);
		}
	}
	virtual Vector3 body_get_constant_force(RID p_body) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->body_get_constant_force(p_body);
		}
		Vector3 ret = Vector3();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::body_get_constant_force, &ret, p_body);
		return ret;
	}
	virtual void body_set_constant_torque(RID p_body, const Vector3 &p_torque) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_set_constant_torque(p_body, p_torque);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_set_constant_torque, p_body, p_torque);
		}
	}
	virtual Vector3 body_get_constant_torque(RID p_body) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->body_get_constant_torque(p_body);
		}
		Vector3 ret = Vector3();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::body_get_constant_torque, &ret, p_body);
		return ret;
	}
	virtual void body_set_axis_velocity(RID p_body, const Vector3 &p_axis_velocity) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_set_axis_velocity(p_body, p_axis_velocity);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_set_axis_velocity, p_body, p_axis_velocity);
		}
	}
	virtual void body_set_axis_lock(RID p_body, BodyAxis p_axis, bool p_lock) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_set_axis_lock(p_body, p_axis, p_lock);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_set_axis_lock, p_body, p_axis, p_lock);
		}
	}
	virtual bool body_is_axis_locked(RID p_body, BodyAxis p_axis) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->body_is_axis_locked(p_body, p_axis);
		}
		bool ret = bool();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::body_is_axis_locked, &ret, p_body, p_axis);
		return ret;
	}
	virtual void body_add_collision_exception(RID p_body, RID p_body_b) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_add_collision_exception(p_body, p_body_b);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_add_collision_exception, p_body, p_body_b);
		}
	}
	virtual void body_remove_collision_exception(RID p_body, RID p_body_b) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_remove_collision_exception(p_body, p_body_b);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_remove_collision_exception, p_body, p_body_b);
		}
	}
	virtual void body_get_collision_exceptions(RID p_body, List<RID> *p_exceptions) override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			wrapped_server->body_get_collision_exceptions(p_body, p_exceptions);
		} else {
			command_queue.push_and_wait(wrapped_server, &PhysicsServer3D::body_get_collision_exceptions, p_body, p_exceptions);
		}
	}
	virtual void body_set_max_contacts_reported(RID p_body, int p_contacts) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_set_max_contacts_reported(p_body, p_contacts);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_set_max_contacts_reported, p_body, p_contacts);
		}
	}
	virtual int body_get_max_contacts_reported(RID p_body) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->body_get_max_contacts_reported(p_body);
		}
		int ret = int();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::body_get_max_contacts_reported, &ret, p_body);
		return ret;
	}
	virtual void body_set_contacts_reported_depth_threshold(RID p_body, real_t p_threshold) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_set_contacts_reported_depth_threshold(p_body, p_threshold);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_set_contacts_reported_depth_threshold, p_body, p_threshold);
		}
	}
	virtual real_t body_get_contacts_reported_depth_threshold(RID p_body) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->body_get_contacts_reported_depth_threshold(p_body);
		}
		real_t ret = real_t();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::body_get_contacts_reported_depth_threshold, &ret, p_body);
		return ret;
	}
	virtual void body_set_omit_force_integration(RID p_body, bool p_omit) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_set_omit_force_integration(p_body, p_omit);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_set_omit_force_integration, p_body, p_omit);
		}
	}
	virtual bool body_is_omitting_force_integration(RID p_body) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->body_is_omitting_force_integration(p_body);
		}
		bool ret = bool();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::body_is_omitting_force_integration, &ret, p_body);
		return ret;
	}
	virtual void body_set_state_sync_callback(RID p_body, const Callable &p_callable) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_set_state_sync_callback(p_body, p_callable);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_set_state_sync_callback, p_body, p_callable);
		}
	}
	virtual void body_set_force_integration_callback(RID p_body, const Callable &p_callable, const Variant &p_udata) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_set_force_integration_callback(p_body, p_callable, p_udata);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_set_force_integration_callback, p_body, p_callable, p_udata);
		}
	}
	virtual void body_set_ray_pickable(RID p_body, bool p_enable) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->body_set_ray_pickable(p_body, p_enable);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::body_set_ray_pickable, p_body, p_enable);
		}
	}
	virtual PhysicsDirectBodyState3D *body_get_direct_state(RID p_body) override {
		ERR_FAIL_COND_V(!Thread::is_main_thread(), nullptr);
		return wrapped_server->body_get_direct_state(p_body);
	}
	virtual bool body_test_motion(RID p_body, const MotionParameters &p_parameters, MotionResult *r_result) override {
		ERR_FAIL_COND_V(!Thread::is_main_thread(), false);
		return wrapped_server->body_test_motion(p_body, p_parameters, r_result);
	}
	virtual RID soft_body_create() override {
		return wrapped_server->soft_body_create();
	}
	virtual void soft_body_update_rendering_server(RID p_body, PhysicsServer3DRenderingServerHandler *p_rendering_server_handler) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->soft_body_update_rendering_server(p_body, p_rendering_server_handler);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::soft_body_update_rendering_server, p_body, p_rendering_server_handler);
		}
	}
	virtual void soft_body_set_space(RID p_body, RID p_space) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->soft_body_set_space(p_body, p_space);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::soft_body_set_space, p_body, p_space);
		}
	}
	virtual RID soft_body_get_space(RID p_body) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->soft_body_get_space(p_body);
		}
		RID ret = RID();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::soft_body_get_space, &ret, p_body);
		return ret;
	}
	virtual void soft_body_set_mesh(RID p_body, RID p_mesh) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->soft_body_set_mesh(p_body, p_mesh);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::soft_body_set_mesh, p_body, p_mesh);
		}
	}
	virtual AABB soft_body_get_bounds(RID p_body) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->soft_body_get_bounds(p_body);
		}
		AABB ret = AABB();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::soft_body_get_bounds, &ret, p_body);
		return ret;
	}
	virtual void soft_body_set_collision_layer(RID p_body, uint32_t p_layer) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->soft_body_set_collision_layer(p_body, p_layer);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::soft_body_set_collision_layer, p_body, p_layer);
		}
	}
	virtual uint32_t soft_body_get_collision_layer(RID p_body) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->soft_body_get_collision_layer(p_body);
		}
		uint32_t ret = uint32_t();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::soft_body_get_collision_layer, &ret, p_body);
		return ret;
	}
	virtual void soft_body_set_collision_mask(RID p_body, uint32_t p_mask) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->soft_body_set_collision_mask(p_body, p_mask);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::soft_body_set_collision_mask, p_body, p_mask);
		}
	}
	virtual uint32_t soft_body_get_collision_mask(RID p_body) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->soft_body_get_collision_mask(p_body);
		}
		uint32_t ret = uint32_t();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::soft_body_get_collision_mask, &ret, p_body);
		return ret;
	}
	virtual void soft_body_add_collision_exception(RID p_body, RID p_body_b) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->soft_body_add_collision_exception(p_body, p_body_b);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::soft_body_add_collision_exception, p_body, p_body_b);
		}
	}
	virtual void soft_body_remove_collision_exception(RID p_body, RID p_body_b) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->soft_body_remove_collision_exception(p_body, p_body_b);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::soft_body_remove_collision_exception, p_body, p_body_b);
		}
	}
	virtual void soft_body_get_collision_exceptions(RID p_body, List<RID> *p_exceptions) override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			wrapped_server->soft_body_get_collision_exceptions(p_body, p_exceptions);
		} else {
			command_queue.push_and_wait(wrapped_server, &PhysicsServer3D::soft_body_get_collision_exceptions, p_body, p_exceptions);
		}
	}
	virtual void soft_body_set_state(RID p_body, BodyState p_state, const Variant &p_variant) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->soft_body_set_state(p_body, p_state, p_variant);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::soft_body_set_state, p_body, p_state, p_variant);
		}
	}
	virtual Variant soft_body_get_state(RID p_body, BodyState p_state) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->soft_body_get_state(p_body, p_state);
		}
		Variant ret = Variant();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::soft_body_get_state, &ret, p_body, p_state);
		return ret;
	}
	virtual void soft_body_set_transform(RID p_body, const Transform3D &p_transform) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->soft_body_set_transform(p_body, p_transform);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::soft_body_set_transform, p_body, p_transform);
		}
	}
	virtual void soft_body_set_ray_pickable(RID p_body, bool p_enable) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->soft_body_set_ray_pickable(p_body, p_enable);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::soft_body_set_ray_pickable, p_body, p_enable);
		}
	}
	virtual void soft_body_set_simulation_precision(RID p_body, int p_simulation_precision) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->soft_body_set_simulation_precision(p_body, p_simulation_precision);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::soft_body_set_simulation_precision, p_body, p_simulation_precision);
		}
	}
	virtual int soft_body_get_simulation_precision(RID p_body) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->soft_body_get_simulation_precision(p_body);
		}
		int ret = int();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::soft_body_get_simulation_precision, &ret, p_body);
		return ret;
	}
	virtual void soft_body_set_total_mass(RID p_body, real_t p_total_mass) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->soft_body_set_total_mass(p_body, p_total_mass);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::soft_body_set_total_mass, p_body, p_total_mass);
		}
	}
	virtual real_t soft_body_get_total_mass(RID p_body) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->soft_body_get_total_mass(p_body);
		}
		real_t ret = real_t();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::soft_body_get_total_mass, &ret, p_body);
		return ret;
	}
	virtual void soft_body_set_linear_stiffness(RID p_body, real_t p_stiffness) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->soft_body_set_linear_stiffness(p_body, p_stiffness);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::soft_body_set_linear_stiffness, p_body, p_stiffness);
		}
	}
	virtual real_t soft_body_get_linear_stiffness(RID p_body) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->soft_body_get_linear_stiffness(p_body);
		}
		real_t ret = real_t();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::soft_body_get_linear_stiffness, &ret, p_body);
		return ret;
	}
	virtual void soft_body_set_shrinking_factor(RID p_body, real_t p_shrinking_factor) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->soft_body_set_shrinking_factor(p_body, p_shrinking_factor);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::soft_body_set_shrinking_factor, p_body, p_shrinking_factor);
		}
	}
	virtual real_t soft_body_get_shrinking_factor(RID p_body) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->soft_body_get_shrinking_factor(p_body);
		}
		real_t ret = real_t();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::soft_body_get_shrinking_factor, &ret, p_body);
		return ret;
	}
	virtual void soft_body_set_pressure_coefficient(RID p_body, real_t p_pressure_coefficient) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->soft_body_set_pressure_coefficient(p_body, p_pressure_coefficient);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::soft_body_set_pressure_coefficient, p_body, p_pressure_coefficient);
		}
	}
	virtual real_t soft_body_get_pressure_coefficient(RID p_body) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->soft_body_get_pressure_coefficient(p_body);
		}
		real_t ret = real_t();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::soft_body_get_pressure_coefficient, &ret, p_body);
		return ret;
	}
	virtual void soft_body_set_damping_coefficient(RID p_body, real_t p_damping_coefficient) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->soft_body_set_damping_coefficient(p_body, p_damping_coefficient);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::soft_body_set_damping_coefficient, p_body, p_damping_coefficient);
		}
	}
	virtual real_t soft_body_get_damping_coefficient(RID p_body) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->soft_body_get_damping_coefficient(p_body);
		}
		real_t ret = real_t();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::soft_body_get_damping_coefficient, &ret, p_body);
		return ret;
	}
	virtual void soft_body_set_drag_coefficient(RID p_body, real_t p_drag_coefficient) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->soft_body_set_drag_coefficient(p_body, p_drag_coefficient);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::soft_body_set_drag_coefficient, p_body, p_drag_coefficient);
		}
	}
	virtual real_t soft_body_get_drag_coefficient(RID p_body) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->soft_body_get_drag_coefficient(p_body);
		}
		real_t ret = real_t();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::soft_body_get_drag_coefficient, &ret, p_body);
		return ret;
	}
	virtual void soft_body_move_point(RID p_body, int p_point_index, const Vector3 &p_global_position) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->soft_body_move_point(p_body, p_point_index, p_global_position);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::soft_body_move_point, p_body, p_point_index, p_global_position);
		}
	}
	virtual Vector3 soft_body_get_point_global_position(RID p_body, int p_point_index) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->soft_body_get_point_global_position(p_body, p_point_index);
		}
		Vector3 ret = Vector3();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::soft_body_get_point_global_position, &ret, p_body, p_point_index);
		return ret;
	}
	virtual void soft_body_apply_point_impulse(RID p_body, int p_point_index, const Vector3 &p_impulse) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->soft_body_apply_point_impulse(p_body, p_point_index, p_impulse);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::soft_body_apply_point_impulse, p_body, p_point_index, p_impulse);
		}
	}
	virtual void soft_body_apply_point_force(RID p_body, int p_point_index, const Vector3 &p_force) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->soft_body_apply_point_force(p_body, p_point_index, p_force);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::soft_body_apply_point_force, p_body, p_point_index, p_force);
		}
	}
	virtual void soft_body_apply_central_impulse(RID p_body, const Vector3 &p_impulse) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->soft_body_apply_central_impulse(p_body, p_impulse);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::soft_body_apply_central_impulse, p_body, p_impulse);
		}
	}
	virtual void soft_body_apply_central_force(RID p_body, const Vector3 &p_force) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->soft_body_apply_central_force(p_body, p_force);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::soft_body_apply_central_force, p_body, p_force);
		}
	}
	virtual void soft_body_remove_all_pinned_points(RID p_body) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->soft_body_remove_all_pinned_points(p_body);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::soft_body_remove_all_pinned_points, p_body);
		}
	}
	virtual void soft_body_pin_point(RID p_body, int p_point_index, bool p_pin) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->soft_body_pin_point(p_body, p_point_index, p_pin);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::soft_body_pin_point, p_body, p_point_index, p_pin);
		}
	}
	virtual bool soft_body_is_point_pinned(RID p_body, int p_point_index) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->soft_body_is_point_pinned(p_body, p_point_index);
		}
		bool ret = bool();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::soft_body_is_point_pinned, &ret, p_body, p_point_index);
		return ret;
	}
	virtual RID joint_create() override {
		return wrapped_server->joint_create();
	}
	virtual void joint_clear(RID p_joint) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->joint_clear(p_joint);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::joint_clear, p_joint);
		}
	}
	virtual JointType joint_get_type(RID p_joint) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->joint_get_type(p_joint);
		}
		JointType ret = JointType();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::joint_get_type, &ret, p_joint);
		return ret;
	}
	virtual void joint_set_solver_priority(RID p_joint, int p_priority) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->joint_set_solver_priority(p_joint, p_priority);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::joint_set_solver_priority, p_joint, p_priority);
		}
	}
	virtual int joint_get_solver_priority(RID p_joint) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->joint_get_solver_priority(p_joint);
		}
		int ret = int();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::joint_get_solver_priority, &ret, p_joint);
		return ret;
	}
	virtual void joint_disable_collisions_between_bodies(RID p_joint, bool p_disable) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->joint_disable_collisions_between_bodies(p_joint, p_disable);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::joint_disable_collisions_between_bodies, p_joint, p_disable);
		}
	}
	virtual bool joint_is_disabled_collisions_between_bodies(RID p_joint) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->joint_is_disabled_collisions_between_bodies(p_joint);
		}
		bool ret = bool();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::joint_is_disabled_collisions_between_bodies, &ret, p_joint);
		return ret;
	}
	virtual void joint_make_pin(RID p_joint, RID p_body_A, const Vector3 &p_local_A, RID p_body_B, const Vector3 &p_local_B) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->joint_make_pin(p_joint, p_body_A, p_local_A, p_body_B, p_local_B);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::joint_make_pin, p_joint, p_body_A, p_local_A, p_body_B, p_local_B);
		}
	}
	virtual void pin_joint_set_param(RID p_joint, PinJointParam p_param, real_t p_value) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->pin_joint_set_param(p_joint, p_param, p_value);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::pin_joint_set_param, p_joint, p_param, p_value);
		}
	}
	virtual real_t pin_joint_get_param(RID p_joint, PinJointParam p_param) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->pin_joint_get_param(p_joint, p_param);
		}
		real_t ret = real_t();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::pin_joint_get_param, &ret, p_joint, p_param);
		return ret;
	}
	virtual void pin_joint_set_local_a(RID p_joint, const Vector3 &p_A) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->pin_joint_set_local_a(p_joint, p_A);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::pin_joint_set_local_a, p_joint, p_A);
		}
	}
	virtual Vector3 pin_joint_get_local_a(RID p_joint) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->pin_joint_get_local_a(p_joint);
		}
		Vector3 ret = Vector3();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::pin_joint_get_local_a, &ret, p_joint);
		return ret;
	}
	virtual void pin_joint_set_local_b(RID p_joint, const Vector3 &p_B) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->pin_joint_set_local_b(p_joint, p_B);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::pin_joint_set_local_b, p_joint, p_B);
		}
	}
	virtual Vector3 pin_joint_get_local_b(RID p_joint) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->pin_joint_get_local_b(p_joint);
		}
		Vector3 ret = Vector3();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::pin_joint_get_local_b, &ret, p_joint);
		return ret;
	}
	virtual void joint_make_hinge(RID p_joint, RID p_body_A, const Transform3D &p_hinge_A, RID p_body_B, const Transform3D &p_hinge_B) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->joint_make_hinge(p_joint, p_body_A, p_hinge_A, p_body_B, p_hinge_B);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::joint_make_hinge, p_joint, p_body_A, p_hinge_A, p_body_B, p_hinge_B);
		}
	}
	virtual void joint_make_hinge_simple(RID p_joint, RID p_body_A, const Vector3 &p_pivot_A, const Vector3 &p_axis_A, RID p_body_B, const Vector3 &p_pivot_B, const Vector3 &p_axis_B) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->joint_make_hinge_simple(p_joint, p_body_A, p_pivot_A, p_axis_A, p_body_B, p_pivot_B, p_axis_B);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::joint_make_hinge_simple, p_joint, p_body_A, p_pivot_A, p_axis_A, p_body_B, p_pivot_B, p_axis_B);
		}
	}
	virtual void hinge_joint_set_param(RID p_joint, HingeJointParam p_param, real_t p_value) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->hinge_joint_set_param(p_joint, p_param, p_value);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::hinge_joint_set_param, p_joint, p_param, p_value);
		}
	}
	virtual real_t hinge_joint_get_param(RID p_joint, HingeJointParam p_param) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->hinge_joint_get_param(p_joint, p_param);
		}
		real_t ret = real_t();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::hinge_joint_get_param, &ret, p_joint, p_param);
		return ret;
	}
	virtual void hinge_joint_set_flag(RID p_joint, HingeJointFlag p_flag, bool p_enabled) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->hinge_joint_set_flag(p_joint, p_flag, p_enabled);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::hinge_joint_set_flag, p_joint, p_flag, p_enabled);
		}
	}
	virtual bool hinge_joint_get_flag(RID p_joint, HingeJointFlag p_flag) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->hinge_joint_get_flag(p_joint, p_flag);
		}
		bool ret = bool();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::hinge_joint_get_flag, &ret, p_joint, p_flag);
		return ret;
	}
	virtual void joint_make_slider(RID p_joint, RID p_body_A, const Transform3D &p_local_ref_A, RID p_body_B, const Transform3D &p_local_ref_B) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->joint_make_slider(p_joint, p_body_A, p_local_ref_A, p_body_B, p_local_ref_B);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::joint_make_slider, p_joint, p_body_A, p_local_ref_A, p_body_B, p_local_ref_B);
		}
	}
	virtual void slider_joint_set_param(RID p_joint, SliderJointParam p_param, real_t p_value) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->slider_joint_set_param(p_joint, p_param, p_value);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::slider_joint_set_param, p_joint, p_param, p_value);
		}
	}
	virtual real_t slider_joint_get_param(RID p_joint, SliderJointParam p_param) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->slider_joint_get_param(p_joint, p_param);
		}
		real_t ret = real_t();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::slider_joint_get_param, &ret, p_joint, p_param);
		return ret;
	}
	virtual void joint_make_cone_twist(RID p_joint, RID p_body_A, const Transform3D &p_local_ref_A, RID p_body_B, const Transform3D &p_local_ref_B) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->joint_make_cone_twist(p_joint, p_body_A, p_local_ref_A, p_body_B, p_local_ref_B);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::joint_make_cone_twist, p_joint, p_body_A, p_local_ref_A, p_body_B, p_local_ref_B);
		}
	}
	virtual void cone_twist_joint_set_param(RID p_joint, ConeTwistJointParam p_param, real_t p_value) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->cone_twist_joint_set_param(p_joint, p_param, p_value);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::cone_twist_joint_set_param, p_joint, p_param, p_value);
		}
	}
	virtual real_t cone_twist_joint_get_param(RID p_joint, ConeTwistJointParam p_param) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->cone_twist_joint_get_param(p_joint, p_param);
		}
		real_t ret = real_t();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::cone_twist_joint_get_param, &ret, p_joint, p_param);
		return ret;
	}
	virtual void joint_make_generic_6dof(RID p_joint, RID p_body_A, const Transform3D &p_local_ref_A, RID p_body_B, const Transform3D &p_local_ref_B) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->joint_make_generic_6dof(p_joint, p_body_A, p_local_ref_A, p_body_B, p_local_ref_B);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::joint_make_generic_6dof, p_joint, p_body_A, p_local_ref_A, p_body_B, p_local_ref_B);
		}
	}
	virtual void generic_6dof_joint_set_param(RID p_joint, Vector3::Axis p_axis, G6DOFJointAxisParam p_param, real_t p_value) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->generic_6dof_joint_set_param(p_joint, p_axis, p_param, p_value);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::generic_6dof_joint_set_param, p_joint, p_axis, p_param, p_value);
		}
	}
	virtual real_t generic_6dof_joint_get_param(RID p_joint, Vector3::Axis p_axis, G6DOFJointAxisParam p_param) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->generic_6dof_joint_get_param(p_joint, p_axis, p_param);
		}
		real_t ret = real_t();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::generic_6dof_joint_get_param, &ret, p_joint, p_axis, p_param);
		return ret;
	}
	virtual void generic_6dof_joint_set_flag(RID p_joint, Vector3::Axis p_axis, G6DOFJointAxisFlag p_flag, bool p_enable) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->generic_6dof_joint_set_flag(p_joint, p_axis, p_flag, p_enable);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::generic_6dof_joint_set_flag, p_joint, p_axis, p_flag, p_enable);
		}
	}
	virtual bool generic_6dof_joint_get_flag(RID p_joint, Vector3::Axis p_axis, G6DOFJointAxisFlag p_flag) const override {
		if (_runs_here()) {
			command_queue.flush_if_queued();
			return wrapped_server->generic_6dof_joint_get_flag(p_joint, p_axis, p_flag);
		}
		bool ret = bool();
		command_queue.push_with_result(wrapped_server, &PhysicsServer3D::generic_6dof_joint_get_flag, &ret, p_joint, p_axis, p_flag);
		return ret;
	}
	virtual void free_rid(RID p_rid) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->free_rid(p_rid);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::free_rid, p_rid);
		}
	}
	virtual void set_active(bool p_active) override {
		if (Thread::get_caller_id() == server_thread_id) {
			command_queue.flush_if_queued();
			wrapped_server->set_active(p_active);
		} else {
			command_queue.push(wrapped_server, &PhysicsServer3D::set_active, p_active);
		}
	}
	virtual void flush_queries() override {
		wrapped_server->flush_queries();
	}
	virtual bool is_flushing_queries() const override {
		return wrapped_server->is_flushing_queries();
	}
	virtual int get_process_info(ProcessInfo p_info) override {
		return wrapped_server->get_process_info(p_info);
	}

	PhysicsServer3DWrapMT(PhysicsServer3D *p_wrapped_server, bool p_separate_thread) :
			PhysicsServerWrapMTCommon<PhysicsServer3D>(p_wrapped_server, p_separate_thread, "Physics server 3D pump task") {}
};
