#pragma once

#include "servers/physics_server_3d.h"

// Answers every query of a space with "nothing there".
class PhysicsDirectSpaceState3DDummy : public PhysicsDirectSpaceState3D {
	ZVCLASS(PhysicsDirectSpaceState3DDummy, PhysicsDirectSpaceState3D);

public:
	virtual bool intersect_ray(const RayParameters &, RayResult &) override { return false; }
	virtual int intersect_point(const PointParameters &, ShapeResult *, int) override { return 0; }
	virtual int intersect_shape(const ShapeParameters &, ShapeResult *, int) override { return 0; }
	virtual bool cast_motion(const ShapeParameters &, real_t &, real_t &, ShapeRestInfo *) override { return false; }
	virtual bool collide_shape(const ShapeParameters &, Vector3 *, int, int &) override { return false; }
	virtual bool rest_info(const ShapeParameters &, ShapeRestInfo *) override { return false; }
	virtual Vector3 get_closest_point_to_object_volume(RID, const Vector3) const override { return Vector3(); }
};

// The one body view a dummy server hands out for every body.
class PhysicsDirectBodyState3DDummy : public PhysicsDirectBodyState3D {
	ZVCLASS(PhysicsDirectBodyState3DDummy, PhysicsDirectBodyState3D);

	PhysicsDirectSpaceState3D *space_state = nullptr;

public:
	void set_space_state(PhysicsDirectSpaceState3D *p_space_state) { space_state = p_space_state; }

	virtual Vector3 get_total_gravity() const override { return Vector3(); }
	virtual real_t get_total_angular_damp() const override { return 0.0; }
	virtual real_t get_total_linear_damp() const override { return 0.0; }
	virtual Vector3 get_center_of_mass() const override { return Vector3(); }
	virtual Vector3 get_center_of_mass_local() const override { return Vector3(); }
	virtual Basis get_principal_inertia_axes() const override { return Basis(); }
	virtual real_t get_inverse_mass() const override { return 0.0; }
	virtual Vector3 get_inverse_inertia() const override { return Vector3(); }
	virtual Basis get_inverse_inertia_tensor() const override { return Basis(); }
	virtual void set_linear_velocity(const Vector3 &) override {}
	virtual Vector3 get_linear_velocity() const override { return Vector3(); }
	virtual void set_angular_velocity(const Vector3 &) override {}
	virtual Vector3 get_angular_velocity() const override { return Vector3(); }
	virtual void set_transform(const Transform3D &) override {}
	virtual Transform3D get_transform() const override { return Transform3D(); }
	virtual Vector3 get_velocity_at_local_position(const Vector3 &) const override { return Vector3(); }
	virtual void apply_central_impulse(const Vector3 &) override {}
	virtual void apply_impulse(const Vector3 &, const Vector3 &) override {}
	virtual void apply_torque_impulse(const Vector3 &) override {}
	virtual void apply_central_force(const Vector3 &) override {}
	virtual void apply_force(const Vector3 &, const Vector3 &) override {}
	virtual void apply_torque(const Vector3 &) override {}
	virtual void add_constant_central_force(const Vector3 &) override {}
	virtual void add_constant_force(const Vector3 &, const Vector3 &) override {}
	virtual void add_constant_torque(const Vector3 &) override {}
	virtual void set_constant_force(const Vector3 &) override {}
	virtual Vector3 get_constant_force() const override { return Vector3(); }
	virtual void set_constant_torque(const Vector3 &) override {}
	virtual Vector3 get_constant_torque() const override { return Vector3(); }
	virtual void set_sleep_state(bool) override {}
	virtual bool is_sleeping() const override { return false; }
	virtual void set_collision_layer(uint32_t) override {}
	virtual uint32_t get_collision_layer() const override { return 0; }
	virtual void set_collision_mask(uint32_t) override {}
	virtual uint32_t get_collision_mask() const override { return 0; }
	virtual int get_contact_count() const override { return 0; }
	virtual Vector3 get_contact_local_position(int) const override { return Vector3(); }
	virtual Vector3 get_contact_local_normal(int) const override { return Vector3(); }
	virtual Vector3 get_contact_impulse(int) const override { return Vector3(); }
	virtual int get_contact_local_shape(int) const override { return 0; }
	virtual Vector3 get_contact_local_velocity_at_position(int) const override { return Vector3(); }
	virtual RID get_contact_collider(int) const override { return RID(); }
	virtual Vector3 get_contact_collider_position(int) const override { return Vector3(); }
	virtual ObjectID get_contact_collider_id(int) const override { return ObjectID(); }
	virtual int get_contact_collider_shape(int) const override { return 0; }
	virtual Vector3 get_contact_collider_velocity_at_position(int) const override { return Vector3(); }
	virtual real_t get_step() const override { return 0.0; }
	virtual void integrate_forces() override {}
	virtual PhysicsDirectSpaceState3D *get_space_state() override { return space_state; }
};

// Accepts every call and simulates nothing, for projects that run without 3D physics.
class PhysicsServer3DDummy : public PhysicsServer3D {
	ZVCLASS(PhysicsServer3DDummy, PhysicsServer3D);

	PhysicsDirectSpaceState3DDummy *space_state = nullptr;
	PhysicsDirectBodyState3DDummy *body_state = nullptr;

public:
	virtual RID world_boundary_shape_create() override { return RID(); }
	virtual RID separation_ray_shape_create() override { return RID(); }
	virtual RID sphere_shape_create() override { return RID(); }
	virtual RID box_shape_create() override { return RID(); }
	virtual RID capsule_shape_create() override { return RID(); }
	virtual RID cylinder_shape_create() override { return RID(); }
	virtual RID convex_polygon_shape_create() override { return RID(); }
	virtual RID concave_polygon_shape_create() override { return RID(); }
	virtual RID heightmap_shape_create() override { return RID(); }
	virtual RID custom_shape_create() override { return RID(); }
	virtual void shape_set_data(RID, const Variant &) override {}
	virtual void shape_set_custom_solver_bias(RID, real_t) override {}
	virtual ShapeType shape_get_type(RID) const override { return SHAPE_SPHERE; }
	virtual Variant shape_get_data(RID) const override { return Variant(); }
	virtual void shape_set_margin(RID, real_t) override {}
	virtual real_t shape_get_margin(RID) const override { return 0.0; }
	virtual real_t shape_get_custom_solver_bias(RID) const override { return 0.0; }
	virtual RID space_create() override { return RID(); }
	virtual void space_set_active(RID, bool) override {}
	virtual bool space_is_active(RID) const override { return false; }
	virtual void space_set_param(RID, SpaceParameter, real_t) override {}
	virtual real_t space_get_param(RID, SpaceParameter) const override { return 0.0; }
	virtual PhysicsDirectSpaceState3D *space_get_direct_state(RID) override { return space_state; }
	virtual void space_set_debug_contacts(RID, int) override {}
	virtual Vector<Vector3> space_get_contacts(RID) const override { return Vector<Vector3>(); }
	virtual int space_get_contact_count(RID) const override { return 0; }
	virtual RID area_create() override { return RID(); }
	virtual void area_set_space(RID, RID) override {}
	virtual RID area_get_space(RID) const override { return RID(); }
	virtual void area_add_shape(RID, RID, const Transform3D &, bool) override {}
	virtual void area_set_shape(RID, int, RID) override {}
	virtual void area_set_shape_transform(RID, int, const Transform3D &) override {}
	virtual int area_get_shape_count(RID) const override { return 0; }
	virtual RID area_get_shape(RID, int) const override { return RID(); }
	virtual Transform3D area_get_shape_transform(RID, int) const override { return Transform3D(); }
	virtual void area_remove_shape(RID, int) override {}
	virtual void area_clear_shapes(RID) override {}
	virtual void area_set_shape_disabled(RID, int, bool) override {}
	virtual void area_attach_object_instance_id(RID, ObjectID) override {}
	virtual ObjectID area_get_object_instance_id(RID) const override { return ObjectID(); }
	virtual void area_set_param(RID, AreaParameter, const Variant &) override {}
	virtual void area_set_transform(RID, const Transform3D &) override {}
	virtual Variant area_get_param(RID, AreaParameter) const override { return Variant(); }
	virtual Transform3D area_get_transform(RID) const override { return Transform3D(); }
	virtual void area_set_collision_layer(RID, uint32_t) override {}
	virtual uint32_t area_get_collision_layer(RID) const override { return 0; }
	virtual void area_set_collision_mask(RID, uint32_t) override {}
	virtual uint32_t area_get_collision_mask(RID) const override { return 0; }
	virtual void area_set_monitorable(RID, bool) override {}
	virtual void area_set_monitor_callback(RID, const Callable &) override {}
	virtual void area_set_area_monitor_callback(RID, const Callable &) override {}
	virtual void area_set_ray_pickable(RID, bool) override {}
	virtual RID body_create() override { return RID(); }
	virtual void body_set_space(RID, RID) override {}
	virtual RID body_get_space(RID) const override { return RID(); }
	virtual void body_set_mode(RID, BodyMode) override {}
	virtual BodyMode body_get_mode(RID) const override { return BodyMode(0); }
	virtual void body_add_shape(RID, RID, const Transform3D &, bool) override {}
	virtual void body_set_shape(RID, int, RID) override {}
	virtual void body_set_shape_transform(RID, int, const Transform3D &) override {}
	virtual int body_get_shape_count(RID) const override { return 0; }
	virtual RID body_get_shape(RID, int) const override { return RID(); }
	virtual Transform3D body_get_shape_transform(RID, int) const override { return Transform3D(); }
	virtual void body_remove_shape(RID, int) override {}
	virtual void body_clear_shapes(RID) override {}
	virtual void body_set_shape_disabled(RID, int, bool) override {}
	virtual void body_attach_object_instance_id(RID, ObjectID) override {}
	virtual ObjectID body_get_object_instance_id(RID) const override { return ObjectID(); }
	virtual void body_set_enable_continuous_collision_detection(RID, bool) override {}
	virtual bool body_is_continuous_collision_detection_enabled(RID) const override { return false; }
	virtual void body_set_collision_layer(RID, uint32_t) override {}
	virtual uint32_t body_get_collision_layer(RID) const override { return 0; }
	virtual void body_set_collision_mask(RID, uint32_t) override {}
	virtual uint32_t body_get_collision_mask(RID) const override { return 0; }
	virtual void body_set_collision_priority(RID, real_t) override {}
	virtual real_t body_get_collision_priority(RID) const override { return 0.0; }
	virtual void body_set_user_flags(RID, uint32_t) override {}
	virtual uint32_t body_get_user_flags(RID) const override { return 0; }
	virtual void body_set_param(RID, BodyParameter, const Variant &) override {}
	virtual Variant body_get_param(RID, BodyParameter) const override { return Variant(); }
	virtual void body_reset_mass_properties(RID) override {}
	virtual void body_set_state(RID, BodyState, const Variant &) override {}
	virtual Variant body_get_state(RID, BodyState) const override { return Variant(); }
	virtual void body_apply_central_impulse(RID, const Vector3 &) override {}
	virtual void body_apply_impulse(RID, const Vector3 &, const Vector3 &) override {}
	virtual void body_apply_torque_impulse(RID, const Vector3 &) override {}
	virtual void body_apply_central_force(RID, const Vector3 &) override {}
	virtual void body_apply_force(RID, const Vector3 &, const Vector3 &) override {}
	virtual void body_apply_torque(RID, const Vector3 &) override {}
	virtual void body_add_constant_central_force(RID, const Vector3 &) override {}
	virtual void body_add_constant_force(RID, const Vector3 &, const Vector3 &) override {}
	virtual void body_add_constant_torque(RID, const Vector3 &) override {}
	virtual void body_set_constant_force(RID, const Vector3 &) override {}
	virtual Vector3 body_get_constant_force(RID) const override { return Vector3(); }
	virtual void body_set_constant_torque(RID, const Vector3 &) override {}
	virtual Vector3 body_get_constant_torque(RID) const override { return Vector3(); }
	virtual void body_set_axis_velocity(RID, const Vector3 &) override {}
	virtual void body_set_axis_lock(RID, BodyAxis, bool) override {}
	virtual bool body_is_axis_locked(RID, BodyAxis) const override { return false; }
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
	virtual void body_set_ray_pickable(RID, bool) override {}
	virtual PhysicsDirectBodyState3D *body_get_direct_state(RID) override { return body_state; }
	virtual bool body_test_motion(RID, const MotionParameters &, MotionResult *) override { return false; }
	virtual RID soft_body_create() override { return RID(); }
	virtual void soft_body_update_rendering_server(RID, PhysicsServer3DRenderingServerHandler *) override {}
	virtual void soft_body_set_space(RID, RID) override {}
	virtual RID soft_body_get_space(RID) const override { return RID(); }
	virtual void soft_body_set_mesh(RID, RID) override {}
	virtual AABB soft_body_get_bounds(RID) const override { return AABB(); }
	virtual void soft_body_set_collision_layer(RID, uint32_t) override {}
	virtual uint32_t soft_body_get_collision_layer(RID) const override { return 0; }
	virtual void soft_body_set_collision_mask(RID, uint32_t) override {}
	virtual uint32_t soft_body_get_collision_mask(RID) const override { return 0; }
	virtual void soft_body_add_collision_exception(RID, RID) override {}
	virtual void soft_body_remove_collision_exception(RID, RID) override {}
	virtual void soft_body_get_collision_exceptions(RID, List<RID> *) override {}
	virtual void soft_body_set_state(RID, BodyState, const Variant &) override {}
	virtual Variant soft_body_get_state(RID, BodyState) const override { return Variant(); }
	virtual void soft_body_set_transform(RID, const Transform3D &) override {}
	virtual void soft_body_set_ray_pickable(RID, bool) override {}
	virtual void soft_body_set_simulation_precision(RID, int) override {}
	virtual int soft_body_get_simulation_precision(RID) const override { return 0; }
	virtual void soft_body_set_total_mass(RID, real_t) override {}
	virtual real_t soft_body_get_total_mass(RID) const override { return 0.0; }
	virtual void soft_body_set_linear_stiffness(RID, real_t) override {}
	virtual real_t soft_body_get_linear_stiffness(RID) const override { return 0.0; }
	virtual void soft_body_set_shrinking_factor(RID, real_t) override {}
	virtual real_t soft_body_get_shrinking_factor(RID) const override { return 0.0; }
	virtual void soft_body_set_pressure_coefficient(RID, real_t) override {}
	virtual real_t soft_body_get_pressure_coefficient(RID) const override { return 0.0; }
	virtual void soft_body_set_damping_coefficient(RID, real_t) override {}
	virtual real_t soft_body_get_damping_coefficient(RID) const override { return 0.0; }
	virtual void soft_body_set_drag_coefficient(RID, real_t) override {}
	virtual real_t soft_body_get_drag_coefficient(RID) const override { return 0.0; }
	virtual void soft_body_move_point(RID, int, const Vector3 &) override {}
	virtual Vector3 soft_body_get_point_global_position(RID, int) const override { return Vector3(); }
	virtual void soft_body_apply_point_impulse(RID, int, const Vector3 &) override {}
	virtual void soft_body_apply_point_force(RID, int, const Vector3 &) override {}
	virtual void soft_body_apply_central_impulse(RID, const Vector3 &) override {}
	virtual void soft_body_apply_central_force(RID, const Vector3 &) override {}
	virtual void soft_body_remove_all_pinned_points(RID) override {}
	virtual void soft_body_pin_point(RID, int, bool) override {}
	virtual bool soft_body_is_point_pinned(RID, int) const override { return false; }
	virtual RID joint_create() override { return RID(); }
	virtual void joint_clear(RID) override {}
	virtual JointType joint_get_type(RID) const override { return JointType(0); }
	virtual void joint_set_solver_priority(RID, int) override {}
	virtual int joint_get_solver_priority(RID) const override { return 0; }
	virtual void joint_disable_collisions_between_bodies(RID, bool) override {}
	virtual bool joint_is_disabled_collisions_between_bodies(RID) const override { return false; }
	virtual void joint_make_pin(RID, RID, const Vector3 &, RID, const Vector3 &) override {}
	virtual void pin_joint_set_param(RID, PinJointParam, real_t) override {}
	virtual real_t pin_joint_get_param(RID, PinJointParam) const override { return 0.0; }
	virtual void pin_joint_set_local_a(RID, const Vector3 &) override {}
	virtual Vector3 pin_joint_get_local_a(RID) const override { return Vector3(); }
	virtual void pin_joint_set_local_b(RID, const Vector3 &) override {}
	virtual Vector3 pin_joint_get_local_b(RID) const override { return Vector3(); }
	virtual void joint_make_hinge(RID, RID, const Transform3D &, RID, const Transform3D &) override {}
	virtual void joint_make_hinge_simple(RID, RID, const Vector3 &, const Vector3 &, RID, const Vector3 &, const Vector3 &) override {}
	virtual void hinge_joint_set_param(RID, HingeJointParam, real_t) override {}
	virtual real_t hinge_joint_get_param(RID, HingeJointParam) const override { return 0.0; }
	virtual void hinge_joint_set_flag(RID, HingeJointFlag, bool) override {}
	virtual bool hinge_joint_get_flag(RID, HingeJointFlag) const override { return false; }
	virtual void joint_make_slider(RID, RID, const Transform3D &, RID, const Transform3D &) override {}
	virtual void slider_joint_set_param(RID, SliderJointParam, real_t) override {}
	virtual real_t slider_joint_get_param(RID, SliderJointParam) const override { return 0.0; }
	virtual void joint_make_cone_twist(RID, RID, const Transform3D &, RID, const Transform3D &) override {}
	virtual void cone_twist_joint_set_param(RID, ConeTwistJointParam, real_t) override {}
	virtual real_t cone_twist_joint_get_param(RID, ConeTwistJointParam) const override { return 0.0; }
	virtual void joint_make_generic_6dof(RID, RID, const Transform3D &, RID, const Transform3D &) override {}
	virtual void generic_6dof_joint_set_param(RID, Vector3::Axis, G6DOFJointAxisParam, real_t) override {}
	virtual real_t generic_6dof_joint_get_param(RID, Vector3::Axis, G6DOFJointAxisParam) const override { return 0.0; }
	virtual void generic_6dof_joint_set_flag(RID, Vector3::Axis, G6DOFJointAxisFlag, bool) override {}
	virtual bool generic_6dof_joint_get_flag(RID, Vector3::Axis, G6DOFJointAxisFlag) const override { return false; }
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
