#pragma once

#include "servers/physics_server_2d.h"

// Answers every query of a space with "nothing there".
class PhysicsDirectSpaceState2DDummy : public PhysicsDirectSpaceState2D {
	ZVCLASS(PhysicsDirectSpaceState2DDummy, PhysicsDirectSpaceState2D);

public:
	virtual bool intersect_ray(const RayParameters &, RayResult &) override { return false; }
	virtual int intersect_point(const PointParameters &, ShapeResult *, int) override { return 0; }
	virtual int intersect_shape(const ShapeParameters &, ShapeResult *, int) override { return 0; }
	virtual bool cast_motion(const ShapeParameters &, real_t &, real_t &) override { return false; }
	virtual bool collide_shape(const ShapeParameters &, Vector2 *, int, int &) override { return false; }
	virtual bool rest_info(const ShapeParameters &, ShapeRestInfo *) override { return false; }
};

// The one body view a dummy server hands out for every body.
class PhysicsDirectBodyState2DDummy : public PhysicsDirectBodyState2D {
	ZVCLASS(PhysicsDirectBodyState2DDummy, PhysicsDirectBodyState2D);

	PhysicsDirectSpaceState2D *space_state = nullptr;

public:
	void set_space_state(PhysicsDirectSpaceState2D *p_space_state) { space_state = p_space_state; }

	virtual Vector2 get_total_gravity() const override { return Vector2(); }
	virtual real_t get_total_linear_damp() const override { return 0.0; }
	virtual real_t get_total_angular_damp() const override { return 0.0; }
	virtual Vector2 get_center_of_mass() const override { return Vector2(); }
	virtual Vector2 get_center_of_mass_local() const override { return Vector2(); }
	virtual real_t get_inverse_mass() const override { return 0.0; }
	virtual real_t get_inverse_inertia() const override { return 0.0; }
	virtual void set_linear_velocity(const Vector2 &) override {}
	virtual Vector2 get_linear_velocity() const override { return Vector2(); }
	virtual void set_angular_velocity(real_t) override {}
	virtual real_t get_angular_velocity() const override { return 0.0; }
	virtual void set_transform(const Transform2D &) override {}
	virtual Transform2D get_transform() const override { return Transform2D(); }
	virtual Vector2 get_velocity_at_local_position(const Vector2 &) const override { return Vector2(); }
	virtual void apply_central_impulse(const Vector2 &) override {}
	virtual void apply_torque_impulse(real_t) override {}
	virtual void apply_impulse(const Vector2 &, const Vector2 &) override {}
	virtual void apply_central_force(const Vector2 &) override {}
	virtual void apply_force(const Vector2 &, const Vector2 &) override {}
	virtual void apply_torque(real_t) override {}
	virtual void add_constant_central_force(const Vector2 &) override {}
	virtual void add_constant_force(const Vector2 &, const Vector2 &) override {}
	virtual void add_constant_torque(real_t) override {}
	virtual void set_constant_force(const Vector2 &) override {}
	virtual Vector2 get_constant_force() const override { return Vector2(); }
	virtual void set_constant_torque(real_t) override {}
	virtual real_t get_constant_torque() const override { return 0.0; }
	virtual void set_sleep_state(bool) override {}
	virtual bool is_sleeping() const override { return false; }
	virtual void set_collision_layer(uint32_t) override {}
	virtual uint32_t get_collision_layer() const override { return 0; }
	virtual void set_collision_mask(uint32_t) override {}
	virtual uint32_t get_collision_mask() const override { return 0; }
	virtual int get_contact_count() const override { return 0; }
	virtual Vector2 get_contact_local_position(int) const override { return Vector2(); }
	virtual Vector2 get_contact_local_normal(int) const override { return Vector2(); }
	virtual int get_contact_local_shape(int) const override { return 0; }
	virtual Vector2 get_contact_local_velocity_at_position(int) const override { return Vector2(); }
	virtual RID get_contact_collider(int) const override { return RID(); }
	virtual Vector2 get_contact_collider_position(int) const override { return Vector2(); }
	virtual ObjectID get_contact_collider_id(int) const override { return ObjectID(); }
	virtual int get_contact_collider_shape(int) const override { return 0; }
	virtual Vector2 get_contact_collider_velocity_at_position(int) const override { return Vector2(); }
	virtual Vector2 get_contact_impulse(int) const override { return Vector2(); }
	virtual real_t get_step() const override { return 0.0; }
	virtual void integrate_forces() override {}
	virtual PhysicsDirectSpaceState2D *get_space_state() override { return space_state; }
};

// Accepts every call and simulates nothing, for projects that run without 2D physics.
class PhysicsServer2DDummy : public PhysicsServer2D {
	ZVCLASS(PhysicsServer2DDummy, PhysicsServer2D);

	PhysicsDirectSpaceState2DDummy *space_state = nullptr;
	PhysicsDirectBodyState2DDummy *body_state = nullptr;

public:
	virtual RID world_boundary_shape_create() override { return RID(); }
	virtual RID separation_ray_shape_create() override { return RID(); }
	virtual RID segment_shape_create() override { return RID(); }
	virtual RID circle_shape_create() override { return RID(); }
	virtual RID rectangle_shape_create() override { return RID(); }
	virtual RID capsule_shape_create() override { return RID(); }
	virtual RID convex_polygon_shape_create() override { return RID(); }
	virtual RID concave_polygon_shape_create() override { return RID(); }
	virtual void shape_set_data(RID, const Variant &) override {}
	virtual void shape_set_custom_solver_bias(RID, real_t) override {}
	virtual ShapeType shape_get_type(RID) const override { return SHAPE_CIRCLE; }
	virtual Variant shape_get_data(RID) const override { return Variant(); }
	virtual real_t shape_get_custom_solver_bias(RID) const override { return 0.0; }
	virtual bool shape_collide(RID, const Transform2D &, const Vector2 &, RID, const Transform2D &, const Vector2 &, Vector2 *, int, int &) override { return false; }
	virtual RID space_create() override { return RID(); }
	virtual void space_set_active(RID, bool) override {}
	virtual bool space_is_active(RID) const override { return false; }
	virtual void space_set_param(RID, SpaceParameter, real_t) override {}
	virtual real_t space_get_param(RID, SpaceParameter) const override { return 0.0; }
	virtual PhysicsDirectSpaceState2D *space_get_direct_state(RID) override { return space_state; }
	virtual void space_set_debug_contacts(RID, int) override {}
	virtual Vector<Vector2> space_get_contacts(RID) const override { return Vector<Vector2>(); }
	virtual int space_get_contact_count(RID) const override { return 0; }
	virtual RID area_create() override { return RID(); }
	virtual void area_set_space(RID, RID) override {}
	virtual RID area_get_space(RID) const override { return RID(); }
	virtual void area_add_shape(RID, RID, const Transform2D &, bool) override {}
	virtual void area_set_shape(RID, int, RID) override {}
	virtual void area_set_shape_transform(RID, int, const Transform2D &) override {}
	virtual int area_get_shape_count(RID) const override { return 0; }
	virtual RID area_get_shape(RID, int) const override { return RID(); }
	virtual Transform2D area_get_shape_transform(RID, int) const override { return Transform2D(); }
	virtual void area_remove_shape(RID, int) override {}
	virtual void area_clear_shapes(RID) override {}
	virtual void area_set_shape_disabled(RID, int, bool) override {}
	virtual void area_attach_object_instance_id(RID, ObjectID) override {}
	virtual ObjectID area_get_object_instance_id(RID) const override { return ObjectID(); }
	virtual void area_attach_canvas_instance_id(RID, ObjectID) override {}
	virtual ObjectID area_get_canvas_instance_id(RID) const override { return ObjectID(); }
	virtual void area_set_param(RID, AreaParameter, const Variant &) override {}
	virtual void area_set_transform(RID, const Transform2D &) override {}
	virtual Variant area_get_param(RID, AreaParameter) const override { return Variant(); }
	virtual Transform2D area_get_transform(RID) const override { return Transform2D(); }
	virtual void area_set_collision_layer(RID, uint32_t) override {}
	virtual uint32_t area_get_collision_layer(RID) const override { return 0; }
	virtual void area_set_collision_mask(RID, uint32_t) override {}
	virtual uint32_t area_get_collision_mask(RID) const override { return 0; }
	virtual void area_set_monitorable(RID, bool) override {}
	virtual void area_set_pickable(RID, bool) override {}
	virtual void area_set_monitor_callback(RID, const Callable &) override {}
	virtual void area_set_area_monitor_callback(RID, const Callable &) override {}
	virtual RID body_create() override { return RID(); }
	virtual void body_set_space(RID, RID) override {}
	virtual RID body_get_space(RID) const override { return RID(); }
	virtual void body_set_mode(RID, BodyMode) override {}
	virtual BodyMode body_get_mode(RID) const override { return BodyMode(0); }
	virtual void body_add_shape(RID, RID, const Transform2D &, bool) override {}
	virtual void body_set_shape(RID, int, RID) override {}
	virtual void body_set_shape_transform(RID, int, const Transform2D &) override {}
	virtual int body_get_shape_count(RID) const override { return 0; }
	virtual RID body_get_shape(RID, int) const override { return RID(); }
	virtual Transform2D body_get_shape_transform(RID, int) const override { return Transform2D(); }
	virtual void body_set_shape_disabled(RID, int, bool) override {}
	virtual void body_set_shape_as_one_way_collision(RID, int, bool, real_t) override {}
	virtual void body_remove_shape(RID, int) override {}
	virtual void body_clear_shapes(RID) override {}
	virtual void body_attach_object_instance_id(RID, ObjectID) override {}
	virtual ObjectID body_get_object_instance_id(RID) const override { return ObjectID(); }
	virtual void body_attach_canvas_instance_id(RID, ObjectID) override {}
	virtual ObjectID body_get_canvas_instance_id(RID) const override { return ObjectID(); }
	virtual void body_set_continuous_collision_detection_mode(RID, CCDMode) override {}
	virtual CCDMode body_get_continuous_collision_detection_mode(RID) const override { return CCDMode(0); }
	virtual void body_set_collision_layer(RID, uint32_t) override {}
	virtual uint32_t body_get_collision_layer(RID) const override { return 0; }
	virtual void body_set_collision_mask(RID, uint32_t) override {}
	virtual uint32_t body_get_collision_mask(RID) const override { return 0; }
	virtual void body_set_collision_priority(RID, real_t) override {}
	virtual real_t body_get_collision_priority(RID) const override { return 0.0; }
	virtual void body_set_param(RID, BodyParameter, const Variant &) override {}
	virtual Variant body_get_param(RID, BodyParameter) const override { return Variant(); }
	virtual void body_reset_mass_properties(RID) override {}
	virtual void body_set_state(RID, BodyState, const Variant &) override {}
	virtual Variant body_get_state(RID, BodyState) const override { return Variant(); }
	virtual void body_apply_central_impulse(RID, const Vector2 &) override {}
	virtual void body_apply_torque_impulse(RID, real_t) override {}
	virtual void body_apply_impulse(RID, const Vector2 &, const Vector2 &) override {}
	virtual void body_apply_central_force(RID, const Vector2 &) override {}
	virtual void body_apply_force(RID, const Vector2 &, const Vector2 &) override {}
	virtual void body_apply_torque(RID, real_t) override {}
	virtual void body_add_constant_central_force(RID, const Vector2 &) override {}
	virtual void body_add_constant_force(RID, const Vector2 &, const Vector2 &) override {}
	virtual void body_add_constant_torque(RID, real_t) override {}
	virtual void body_set_constant_force(RID, const Vector2 &) override {}
	virtual Vector2 body_get_constant_force(RID) const override { return Vector2(); }
	virtual void body_set_constant_torque(RID, real_t) override {}
	virtual real_t body_get_constant_torque(RID) const override { return 0.0; }
	virtual void body_set_axis_velocity(RID, const Vector2 &) override {}
	virtual void body_add_collision_exception(RID, RID) override {}
	virtual void body_remove_collision_exception(RID, RID) override {}
	virtual void body_get_collision_exceptions(RID, List<RID> *) override {}
	virtual void body_set_max_contacts_reported(RID, int) override {}
	virtual int body_get_max_contacts_reported(RID) const override { return 0; }
	virtual void body_set_contacts_reported_depth_threshold(RID, real_t) override {}
	virtual real_t body_get_contacts_reported_depth_threshold(RID) const override { return 0.0; }
	virtual void body_set_omit_force_integration(RID, bool) override {}
	virtual bool body_is_omitting_force_integration(RID) const override { return false; }
	virtual void body_set_state_sync_callback(RID, const Callable &) override {}
	virtual void body_set_force_integration_callback(RID, const Callable &, const Variant &) override {}
	virtual bool body_collide_shape(RID, int, RID, const Transform2D &, const Vector2 &, Vector2 *, int, int &) override { return false; }
	virtual void body_set_pickable(RID, bool) override {}
	virtual PhysicsDirectBodyState2D *body_get_direct_state(RID) override { return body_state; }
	virtual bool body_test_motion(RID, const MotionParameters &, MotionResult *) override { return false; }
	virtual RID joint_create() override { return RID(); }
	virtual void joint_clear(RID) override {}
	virtual void joint_set_param(RID, JointParam, real_t) override {}
	virtual real_t joint_get_param(RID, JointParam) const override { return 0.0; }
	virtual void joint_disable_collisions_between_bodies(RID, bool) override {}
	virtual bool joint_is_disabled_collisions_between_bodies(RID) const override { return false; }
	virtual void joint_make_pin(RID, const Vector2 &, RID, RID) override {}
	virtual void joint_make_groove(RID, const Vector2 &, const Vector2 &, const Vector2 &, RID, RID) override {}
	virtual void joint_make_damped_spring(RID, const Vector2 &, const Vector2 &, RID, RID) override {}
	virtual void pin_joint_set_param(RID, PinJointParam, real_t) override {}
	virtual real_t pin_joint_get_param(RID, PinJointParam) const override { return 0.0; }
	virtual void pin_joint_set_flag(RID, PinJointFlag, bool) override {}
	virtual bool pin_joint_get_flag(RID, PinJointFlag) const override { return false; }
	virtual void damped_spring_joint_set_param(RID, DampedSpringParam, real_t) override {}
	virtual real_t damped_spring_joint_get_param(RID, DampedSpringParam) const override { return 0.0; }
	virtual JointType joint_get_type(RID) const override { return JointType(0); }
	virtual void free_rid(RID) override {}
	virtual void set_active(bool) override {}
	virtual void init() override;
	virtual void step(real_t) override {}
	virtual void sync() override {}
	virtual void flush_queries() override {}
	virtual void end_sync() override {}
	virtual void finish() override;
	virtual bool is_flushing_queries() const override { return false; }
	virtual int get_process_info(ProcessInfo) override { return 0; }
};
