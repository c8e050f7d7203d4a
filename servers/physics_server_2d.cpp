#include "servers/physics_server_2d.h"

#include "core/config/project_settings.h"
#include "core/variant/typed_array.h"
#include "servers/physics/physics_exclusion.h"

Ref<PhysicsRayQueryParameters2D> PhysicsRayQueryParameters2D::create(Vector2 p_from, Vector2 p_to, uint32_t p_mask, const TypedArray<RID> &p_exclude) {
	Ref<PhysicsRayQueryParameters2D> params;
	params.instantiate();
	params->set_from(p_from);
	params->set_to(p_to);
	params->set_collision_mask(p_mask);
	params->set_exclude(p_exclude);
	return params;
}

void PhysicsRayQueryParameters2D::set_exclude(const TypedArray<RID> &p_exclude) {
	physics_set_exclude_rids(parameters.exclude, p_exclude);
}

TypedArray<RID> PhysicsRayQueryParameters2D::get_exclude() const {
	return physics_get_exclude_rids(parameters.exclude);
}

void PhysicsRayQueryParameters2D::_bind_methods() {
	ClassDB::bind_static_method("PhysicsRayQueryParameters2D", D_METHOD("create", "from", "to", "collision_mask", "exclude"), &PhysicsRayQueryParameters2D::create, DEFVAL(UINT32_MAX), DEFVAL(TypedArray<RID>()));
	ClassDB::bind_method(D_METHOD("set_from", "from"), &PhysicsRayQueryParameters2D::set_from);
	ClassDB::bind_method(D_METHOD("get_from"), &PhysicsRayQueryParameters2D::get_from);
	ClassDB::bind_method(D_METHOD("set_to", "to"), &PhysicsRayQueryParameters2D::set_to);
	ClassDB::bind_method(D_METHOD("get_to"), &PhysicsRayQueryParameters2D::get_to);
	ClassDB::bind_method(D_METHOD("set_collision_mask", "collision_mask"), &PhysicsRayQueryParameters2D::set_collision_mask);
	ClassDB::bind_method(D_METHOD("get_collision_mask"), &PhysicsRayQueryParameters2D::get_collision_mask);
	ClassDB::bind_method(D_METHOD("set_exclude", "exclude"), &PhysicsRayQueryParameters2D::set_exclude);
	ClassDB::bind_method(D_METHOD("get_exclude"), &PhysicsRayQueryParameters2D::get_exclude);
	ClassDB::bind_method(D_METHOD("set_collide_with_bodies", "enable"), &PhysicsRayQueryParameters2D::set_collide_with_bodies);
	ClassDB::bind_method(D_METHOD("is_collide_with_bodies_enabled"), &PhysicsRayQueryParameters2D::is_collide_with_bodies_enabled);
	ClassDB::bind_method(D_METHOD("set_collide_with_areas", "enable"), &PhysicsRayQueryParameters2D::set_collide_with_areas);
	ClassDB::bind_method(D_METHOD("is_collide_with_areas_enabled"), &PhysicsRayQueryParameters2D::is_collide_with_areas_enabled);
	ClassDB::bind_method(D_METHOD("set_hit_from_inside", "enable"), &PhysicsRayQueryParameters2D::set_hit_from_inside);
	ClassDB::bind_method(D_METHOD("is_hit_from_inside_enabled"), &PhysicsRayQueryParameters2D::is_hit_from_inside_enabled);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "from"), "set_from", "get_from");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "to"), "set_to", "get_to");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "collision_mask", PROPERTY_HINT_LAYERS_2D_PHYSICS), "set_collision_mask", "get_collision_mask");
	ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "exclude", PROPERTY_HINT_ARRAY_TYPE, "RID"), "set_exclude", "get_exclude");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "collide_with_bodies"), "set_collide_with_bodies", "is_collide_with_bodies_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "collide_with_areas"), "set_collide_with_areas", "is_collide_with_areas_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "hit_from_inside"), "set_hit_from_inside", "is_hit_from_inside_enabled");
}

void PhysicsPointQueryParameters2D::set_exclude(const TypedArray<RID> &p_exclude) {
	physics_set_exclude_rids(parameters.exclude, p_exclude);
}

TypedArray<RID> PhysicsPointQueryParameters2D::get_exclude() const {
	return physics_get_exclude_rids(parameters.exclude);
}

void PhysicsPointQueryParameters2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_position", "position"), &PhysicsPointQueryParameters2D::set_position);
	ClassDB::bind_method(D_METHOD("get_position"), &PhysicsPointQueryParameters2D::get_position);
	ClassDB::bind_method(D_METHOD("set_canvas_instance_id", "canvas_instance_id"), &PhysicsPointQueryParameters2D::set_canvas_instance_id);
	ClassDB::bind_method(D_METHOD("get_canvas_instance_id"), &PhysicsPointQueryParameters2D::get_canvas_instance_id);
	ClassDB::bind_method(D_METHOD("set_collision_mask", "collision_mask"), &PhysicsPointQueryParameters2D::set_collision_mask);
	ClassDB::bind_method(D_METHOD("get_collision_mask"), &PhysicsPointQueryParameters2D::get_collision_mask);
	ClassDB::bind_method(D_METHOD("set_exclude", "exclude"), &PhysicsPointQueryParameters2D::set_exclude);
	ClassDB::bind_method(D_METHOD("get_exclude"), &PhysicsPointQueryParameters2D::get_exclude);
	ClassDB::bind_method(D_METHOD("set_collide_with_bodies", "enable"), &PhysicsPointQueryParameters2D::set_collide_with_bodies);
	ClassDB::bind_method(D_METHOD("is_collide_with_bodies_enabled"), &PhysicsPointQueryParameters2D::is_collide_with_bodies_enabled);
	ClassDB::bind_method(D_METHOD("set_collide_with_areas", "enable"), &PhysicsPointQueryParameters2D::set_collide_with_areas);
	ClassDB::bind_method(D_METHOD("is_collide_with_areas_enabled"), &PhysicsPointQueryParameters2D::is_collide_with_areas_enabled);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "position"), "set_position", "get_position");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "canvas_instance_id", PROPERTY_HINT_OBJECT_ID), "set_canvas_instance_id", "get_canvas_instance_id");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "collision_mask", PROPERTY_HINT_LAYERS_2D_PHYSICS), "set_collision_mask", "get_collision_mask");
	ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "exclude", PROPERTY_HINT_ARRAY_TYPE, "RID"), "set_exclude", "get_exclude");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "collide_with_bodies"), "set_collide_with_bodies", "is_collide_with_bodies_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "collide_with_areas"), "set_collide_with_areas", "is_collide_with_areas_enabled");
}

void PhysicsShapeQueryParameters2D::set_shape(const Ref<Resource> &p_shape_ref) {
	ERR_FAIL_COND(p_shape_ref.is_null());
	shape_ref = p_shape_ref;
	parameters.shape_rid = p_shape_ref->get_rid();
}

void PhysicsShapeQueryParameters2D::set_shape_rid(const RID &p_shape) {
	if (parameters.shape_rid != p_shape) {
		shape_ref = Ref<Resource>();
		parameters.shape_rid = p_shape;
	}
}

void PhysicsShapeQueryParameters2D::set_exclude(const TypedArray<RID> &p_exclude) {
	physics_set_exclude_rids(parameters.exclude, p_exclude);
}

TypedArray<RID> PhysicsShapeQueryParameters2D::get_exclude() const {
	return physics_get_exclude_rids(parameters.exclude);
}

void PhysicsShapeQueryParameters2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_shape", "shape"), &PhysicsShapeQueryParameters2D::set_shape);
	ClassDB::bind_method(D_METHOD("get_shape"), &PhysicsShapeQueryParameters2D::get_shape);
	ClassDB::bind_method(D_METHOD("set_shape_rid", "shape"), &PhysicsShapeQueryParameters2D::set_shape_rid);
	ClassDB::bind_method(D_METHOD("get_shape_rid"), &PhysicsShapeQueryParameters2D::get_shape_rid);
	ClassDB::bind_method(D_METHOD("set_transform", "transform"), &PhysicsShapeQueryParameters2D::set_transform);
	ClassDB::bind_method(D_METHOD("get_transform"), &PhysicsShapeQueryParameters2D::get_transform);
	ClassDB::bind_method(D_METHOD("set_motion", "motion"), &PhysicsShapeQueryParameters2D::set_motion);
	ClassDB::bind_method(D_METHOD("get_motion"), &PhysicsShapeQueryParameters2D::get_motion);
	ClassDB::bind_method(D_METHOD("set_margin", "margin"), &PhysicsShapeQueryParameters2D::set_margin);
	ClassDB::bind_method(D_METHOD("get_margin"), &PhysicsShapeQueryParameters2D::get_margin);
	ClassDB::bind_method(D_METHOD("set_collision_mask", "collision_mask"), &PhysicsShapeQueryParameters2D::set_collision_mask);
	ClassDB::bind_method(D_METHOD("get_collision_mask"), &PhysicsShapeQueryParameters2D::get_collision_mask);
	ClassDB::bind_method(D_METHOD("set_exclude", "exclude"), &PhysicsShapeQueryParameters2D::set_exclude);
	ClassDB::bind_method(D_METHOD("get_exclude"), &PhysicsShapeQueryParameters2D::get_exclude);
	ClassDB::bind_method(D_METHOD("set_collide_with_bodies", "enable"), &PhysicsShapeQueryParameters2D::set_collide_with_bodies);
	ClassDB::bind_method(D_METHOD("is_collide_with_bodies_enabled"), &PhysicsShapeQueryParameters2D::is_collide_with_bodies_enabled);
	ClassDB::bind_method(D_METHOD("set_collide_with_areas", "enable"), &PhysicsShapeQueryParameters2D::set_collide_with_areas);
	ClassDB::bind_method(D_METHOD("is_collide_with_areas_enabled"), &PhysicsShapeQueryParameters2D::is_collide_with_areas_enabled);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "collision_mask", PROPERTY_HINT_LAYERS_2D_PHYSICS), "set_collision_mask", "get_collision_mask");
	ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "exclude", PROPERTY_HINT_ARRAY_TYPE, "RID"), "set_exclude", "get_exclude");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "margin", PROPERTY_HINT_RANGE, "0,100,0.01"), "set_margin", "get_margin");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "motion"), "set_motion", "get_motion");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "shape", PROPERTY_HINT_RESOURCE_TYPE, "Shape2D"), "set_shape", "get_shape");
	ClassDB::add_property(cls, PropertyInfo(Variant::RID, "shape_rid"), "set_shape_rid", "get_shape_rid");
	ClassDB::add_property(cls, PropertyInfo(Variant::TRANSFORM2D, "transform"), "set_transform", "get_transform");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "collide_with_bodies"), "set_collide_with_bodies", "is_collide_with_bodies_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "collide_with_areas"), "set_collide_with_areas", "is_collide_with_areas_enabled");
}

Dictionary PhysicsDirectSpaceState2D::_intersect_ray(const Ref<PhysicsRayQueryParameters2D> &p_ray_query) {
	ERR_FAIL_COND_V(p_ray_query.is_null(), Dictionary());

	RayResult result;
	if (!intersect_ray(p_ray_query->get_parameters(), result)) {
		return Dictionary();
	}

	Dictionary d;
	d["position"] = result.position;
	d["normal"] = result.normal;
	d["collider_id"] = result.collider_id;
	d["collider"] = result.collider;
	d["shape"] = result.shape;
	d["rid"] = result.rid;
	return d;
}

static TypedArray<Dictionary> _shape_results_to_array(const Vector<PhysicsDirectSpaceState2D::ShapeResult> &p_results, int p_count) {
	TypedArray<Dictionary> ret;
	for (int i = 0; i < p_count; i++) {
		Dictionary d;
		d["rid"] = p_results[i].rid;
		d["collider_id"] = p_results[i].collider_id;
		d["collider"] = p_results[i].collider;
		d["shape"] = p_results[i].shape;
		ret.push_back(d);
	}
	return ret;
}

TypedArray<Dictionary> PhysicsDirectSpaceState2D::_intersect_point(const Ref<PhysicsPointQueryParameters2D> &p_point_query, int p_max_results) {
	ERR_FAIL_COND_V(p_point_query.is_null(), Array());

	Vector<ShapeResult> ret;
	ret.resize(p_max_results);
	const int rc = intersect_point(p_point_query->get_parameters(), ret.ptrw(), ret.size());
	return _shape_results_to_array(ret, rc);
}

TypedArray<Dictionary> PhysicsDirectSpaceState2D::_intersect_shape(const Ref<PhysicsShapeQueryParameters2D> &p_shape_query, int p_max_results) {
	ERR_FAIL_COND_V(p_shape_query.is_null(), TypedArray<Dictionary>());

	Vector<ShapeResult> ret;
	ret.resize(p_max_results);
	const int rc = intersect_shape(p_shape_query->get_parameters(), ret.ptrw(), ret.size());
	return _shape_results_to_array(ret, rc);
}

Vector<real_t> PhysicsDirectSpaceState2D::_cast_motion(const Ref<PhysicsShapeQueryParameters2D> &p_shape_query) {
	ERR_FAIL_COND_V(p_shape_query.is_null(), Vector<real_t>());

	real_t closest_safe = 0;
	real_t closest_unsafe = 0;
	if (!cast_motion(p_shape_query->get_parameters(), closest_safe, closest_unsafe)) {
		return Vector<real_t>();
	}
	Vector<real_t> ret;
	ret.push_back(closest_safe);
	ret.push_back(closest_unsafe);
	return ret;
}

TypedArray<Vector2> PhysicsDirectSpaceState2D::_collide_shape(const Ref<PhysicsShapeQueryParameters2D> &p_shape_query, int p_max_results) {
	ERR_FAIL_COND_V(p_shape_query.is_null(), TypedArray<Vector2>());

	// Two points per contact.
	Vector<Vector2> ret;
	ret.resize(p_max_results * 2);
	int rc = 0;
	if (!collide_shape(p_shape_query->get_parameters(), ret.ptrw(), p_max_results, rc)) {
		return TypedArray<Vector2>();
	}
	TypedArray<Vector2> r;
	for (int i = 0; i < rc * 2 && i < ret.size(); i++) {
		r.push_back(ret[i]);
	}
	return r;
}

Dictionary PhysicsDirectSpaceState2D::_get_rest_info(const Ref<PhysicsShapeQueryParameters2D> &p_shape_query) {
	ERR_FAIL_COND_V(p_shape_query.is_null(), Dictionary());

	ShapeRestInfo sri;
	if (!rest_info(p_shape_query->get_parameters(), &sri)) {
		return Dictionary();
	}

	Dictionary r;
	r["point"] = sri.point;
	r["normal"] = sri.normal;
	r["rid"] = sri.rid;
	r["collider_id"] = sri.collider_id;
	r["shape"] = sri.shape;
	r["linear_velocity"] = sri.linear_velocity;
	return r;
}

void PhysicsDirectSpaceState2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("intersect_point", "parameters", "max_results"), &PhysicsDirectSpaceState2D::_intersect_point, DEFVAL(32));
	ClassDB::bind_method(D_METHOD("intersect_ray", "parameters"), &PhysicsDirectSpaceState2D::_intersect_ray);
	ClassDB::bind_method(D_METHOD("intersect_shape", "parameters", "max_results"), &PhysicsDirectSpaceState2D::_intersect_shape, DEFVAL(32));
	ClassDB::bind_method(D_METHOD("cast_motion", "parameters"), &PhysicsDirectSpaceState2D::_cast_motion);
	ClassDB::bind_method(D_METHOD("collide_shape", "parameters", "max_results"), &PhysicsDirectSpaceState2D::_collide_shape, DEFVAL(32));
	ClassDB::bind_method(D_METHOD("get_rest_info", "parameters"), &PhysicsDirectSpaceState2D::_get_rest_info);
}

void PhysicsDirectBodyState2D::integrate_forces() {
	const real_t step = get_step();
	Vector2 lv = get_linear_velocity();
	lv += get_total_gravity() * step;

	real_t av = get_angular_velocity();

	// A damping factor below zero would reverse the motion, so it stops at rest.
	real_t linear_damp = 1.0f - step * get_total_linear_damp();
	if (linear_damp < 0) {
		linear_damp = 0;
	}
	real_t angular_damp = 1.0f - step * get_total_angular_damp();
	if (angular_damp < 0) {
		angular_damp = 0;
	}

	lv *= linear_damp;
	av *= angular_damp;

	set_linear_velocity(lv);
	set_angular_velocity(av);
}

Object *PhysicsDirectBodyState2D::get_contact_collider_object(int p_contact_idx) const {
	const ObjectID id = get_contact_collider_id(p_contact_idx);
	return ObjectDB::get_instance(id);
}

void PhysicsDirectBodyState2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_total_gravity"), &PhysicsDirectBodyState2D::get_total_gravity);
	ClassDB::bind_method(D_METHOD("get_total_linear_damp"), &PhysicsDirectBodyState2D::get_total_linear_damp);
	ClassDB::bind_method(D_METHOD("get_total_angular_damp"), &PhysicsDirectBodyState2D::get_total_angular_damp);
	ClassDB::bind_method(D_METHOD("get_center_of_mass"), &PhysicsDirectBodyState2D::get_center_of_mass);
	ClassDB::bind_method(D_METHOD("get_center_of_mass_local"), &PhysicsDirectBodyState2D::get_center_of_mass_local);
	ClassDB::bind_method(D_METHOD("get_inverse_mass"), &PhysicsDirectBodyState2D::get_inverse_mass);
	ClassDB::bind_method(D_METHOD("get_inverse_inertia"), &PhysicsDirectBodyState2D::get_inverse_inertia);
	ClassDB::bind_method(D_METHOD("set_linear_velocity"), &PhysicsDirectBodyState2D::set_linear_velocity);
	ClassDB::bind_method(D_METHOD("get_linear_velocity"), &PhysicsDirectBodyState2D::get_linear_velocity);
	ClassDB::bind_method(D_METHOD("set_angular_velocity"), &PhysicsDirectBodyState2D::set_angular_velocity);
	ClassDB::bind_method(D_METHOD("get_angular_velocity"), &PhysicsDirectBodyState2D::get_angular_velocity);
	ClassDB::bind_method(D_METHOD("set_transform"), &PhysicsDirectBodyState2D::set_transform);
	ClassDB::bind_method(D_METHOD("get_transform"), &PhysicsDirectBodyState2D::get_transform);
	ClassDB::bind_method(D_METHOD("get_velocity_at_local_position"), &PhysicsDirectBodyState2D::get_velocity_at_local_position);
	ClassDB::bind_method(D_METHOD("apply_central_impulse"), &PhysicsDirectBodyState2D::apply_central_impulse);
	ClassDB::bind_method(D_METHOD("apply_torque_impulse"), &PhysicsDirectBodyState2D::apply_torque_impulse);
	ClassDB::bind_method(D_METHOD("apply_impulse"), &PhysicsDirectBodyState2D::apply_impulse, DEFVAL(Vector2()));
	ClassDB::bind_method(D_METHOD("apply_central_force"), &PhysicsDirectBodyState2D::apply_central_force, DEFVAL(Vector2()));
	ClassDB::bind_method(D_METHOD("apply_force"), &PhysicsDirectBodyState2D::apply_force, DEFVAL(Vector2()));
	ClassDB::bind_method(D_METHOD("apply_torque"), &PhysicsDirectBodyState2D::apply_torque);
	ClassDB::bind_method(D_METHOD("add_constant_central_force"), &PhysicsDirectBodyState2D::add_constant_central_force, DEFVAL(Vector2()));
	ClassDB::bind_method(D_METHOD("add_constant_force"), &PhysicsDirectBodyState2D::add_constant_force, DEFVAL(Vector2()));
	ClassDB::bind_method(D_METHOD("add_constant_torque"), &PhysicsDirectBodyState2D::add_constant_torque);
	ClassDB::bind_method(D_METHOD("set_constant_force"), &PhysicsDirectBodyState2D::set_constant_force);
	ClassDB::bind_method(D_METHOD("get_constant_force"), &PhysicsDirectBodyState2D::get_constant_force);
	ClassDB::bind_method(D_METHOD("set_constant_torque"), &PhysicsDirectBodyState2D::set_constant_torque);
	ClassDB::bind_method(D_METHOD("get_constant_torque"), &PhysicsDirectBodyState2D::get_constant_torque);
	ClassDB::bind_method(D_METHOD("set_sleep_state"), &PhysicsDirectBodyState2D::set_sleep_state);
	ClassDB::bind_method(D_METHOD("is_sleeping"), &PhysicsDirectBodyState2D::is_sleeping);
	ClassDB::bind_method(D_METHOD("set_collision_layer"), &PhysicsDirectBodyState2D::set_collision_layer);
	ClassDB::bind_method(D_METHOD("get_collision_layer"), &PhysicsDirectBodyState2D::get_collision_layer);
	ClassDB::bind_method(D_METHOD("set_collision_mask"), &PhysicsDirectBodyState2D::set_collision_mask);
	ClassDB::bind_method(D_METHOD("get_collision_mask"), &PhysicsDirectBodyState2D::get_collision_mask);
	ClassDB::bind_method(D_METHOD("get_contact_count"), &PhysicsDirectBodyState2D::get_contact_count);
	ClassDB::bind_method(D_METHOD("get_contact_local_position"), &PhysicsDirectBodyState2D::get_contact_local_position);
	ClassDB::bind_method(D_METHOD("get_contact_local_normal"), &PhysicsDirectBodyState2D::get_contact_local_normal);
	ClassDB::bind_method(D_METHOD("get_contact_local_shape"), &PhysicsDirectBodyState2D::get_contact_local_shape);
	ClassDB::bind_method(D_METHOD("get_contact_local_velocity_at_position"), &PhysicsDirectBodyState2D::get_contact_local_velocity_at_position);
	ClassDB::bind_method(D_METHOD("get_contact_collider"), &PhysicsDirectBodyState2D::get_contact_collider);
	ClassDB::bind_method(D_METHOD("get_contact_collider_position"), &PhysicsDirectBodyState2D::get_contact_collider_position);
	ClassDB::bind_method(D_METHOD("get_contact_collider_id"), &PhysicsDirectBodyState2D::get_contact_collider_id);
	ClassDB::bind_method(D_METHOD("get_contact_collider_object"), &PhysicsDirectBodyState2D::get_contact_collider_object);
	ClassDB::bind_method(D_METHOD("get_contact_collider_shape"), &PhysicsDirectBodyState2D::get_contact_collider_shape);
	ClassDB::bind_method(D_METHOD("get_contact_collider_velocity_at_position"), &PhysicsDirectBodyState2D::get_contact_collider_velocity_at_position);
	ClassDB::bind_method(D_METHOD("get_contact_impulse"), &PhysicsDirectBodyState2D::get_contact_impulse);
	ClassDB::bind_method(D_METHOD("get_step"), &PhysicsDirectBodyState2D::get_step);
	ClassDB::bind_method(D_METHOD("integrate_forces"), &PhysicsDirectBodyState2D::integrate_forces);
	ClassDB::bind_method(D_METHOD("get_space_state"), &PhysicsDirectBodyState2D::get_space_state);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "step"), "", "get_step");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "inverse_mass"), "", "get_inverse_mass");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "inverse_inertia"), "", "get_inverse_inertia");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "total_angular_damp"), "", "get_total_angular_damp");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "total_linear_damp"), "", "get_total_linear_damp");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "total_gravity"), "", "get_total_gravity");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "center_of_mass"), "", "get_center_of_mass");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "center_of_mass_local"), "", "get_center_of_mass_local");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "angular_velocity"), "set_angular_velocity", "get_angular_velocity");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "linear_velocity"), "set_linear_velocity", "get_linear_velocity");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "sleeping"), "set_sleep_state", "is_sleeping");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "collision_layer"), "set_collision_layer", "get_collision_layer");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "collision_mask"), "set_collision_mask", "get_collision_mask");
	ClassDB::add_property(cls, PropertyInfo(Variant::TRANSFORM2D, "transform"), "set_transform", "get_transform");
}

void PhysicsTestMotionParameters2D::set_exclude_bodies(const TypedArray<RID> &p_exclude) {
	physics_set_exclude_rids(parameters.exclude_bodies, p_exclude);
}

TypedArray<RID> PhysicsTestMotionParameters2D::get_exclude_bodies() const {
	return physics_get_exclude_rids(parameters.exclude_bodies);
}

void PhysicsTestMotionParameters2D::set_exclude_objects(const Array &p_exclude) {
	physics_set_exclude_objects(parameters.exclude_objects, p_exclude);
}

Array PhysicsTestMotionParameters2D::get_exclude_objects() const {
	return physics_get_exclude_objects(parameters.exclude_objects);
}

void PhysicsTestMotionParameters2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_from"), &PhysicsTestMotionParameters2D::get_from);
	ClassDB::bind_method(D_METHOD("set_from", "from"), &PhysicsTestMotionParameters2D::set_from);
	ClassDB::bind_method(D_METHOD("get_motion"), &PhysicsTestMotionParameters2D::get_motion);
	ClassDB::bind_method(D_METHOD("set_motion", "motion"), &PhysicsTestMotionParameters2D::set_motion);
	ClassDB::bind_method(D_METHOD("get_margin"), &PhysicsTestMotionParameters2D::get_margin);
	ClassDB::bind_method(D_METHOD("set_margin", "margin"), &PhysicsTestMotionParameters2D::set_margin);
	ClassDB::bind_method(D_METHOD("is_collide_separation_ray_enabled"), &PhysicsTestMotionParameters2D::is_collide_separation_ray_enabled);
	ClassDB::bind_method(D_METHOD("set_collide_separation_ray_enabled", "enabled"), &PhysicsTestMotionParameters2D::set_collide_separation_ray_enabled);
	ClassDB::bind_method(D_METHOD("get_exclude_bodies"), &PhysicsTestMotionParameters2D::get_exclude_bodies);
	ClassDB::bind_method(D_METHOD("set_exclude_bodies", "exclude_list"), &PhysicsTestMotionParameters2D::set_exclude_bodies);
	ClassDB::bind_method(D_METHOD("get_exclude_objects"), &PhysicsTestMotionParameters2D::get_exclude_objects);
	ClassDB::bind_method(D_METHOD("set_exclude_objects", "exclude_list"), &PhysicsTestMotionParameters2D::set_exclude_objects);
	ClassDB::bind_method(D_METHOD("is_recovery_as_collision_enabled"), &PhysicsTestMotionParameters2D::is_recovery_as_collision_enabled);
	ClassDB::bind_method(D_METHOD("set_recovery_as_collision_enabled", "enabled"), &PhysicsTestMotionParameters2D::set_recovery_as_collision_enabled);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::TRANSFORM2D, "from"), "set_from", "get_from");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "motion"), "set_motion", "get_motion");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "margin"), "set_margin", "get_margin");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "collide_separation_ray"), "set_collide_separation_ray_enabled", "is_collide_separation_ray_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "exclude_bodies", PROPERTY_HINT_ARRAY_TYPE, "RID"), "set_exclude_bodies", "get_exclude_bodies");
	ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "exclude_objects"), "set_exclude_objects", "get_exclude_objects");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "recovery_as_collision"), "set_recovery_as_collision_enabled", "is_recovery_as_collision_enabled");
}

void PhysicsTestMotionResult2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_travel"), &PhysicsTestMotionResult2D::get_travel);
	ClassDB::bind_method(D_METHOD("get_remainder"), &PhysicsTestMotionResult2D::get_remainder);
	ClassDB::bind_method(D_METHOD("get_collision_point"), &PhysicsTestMotionResult2D::get_collision_point);
	ClassDB::bind_method(D_METHOD("get_collision_normal"), &PhysicsTestMotionResult2D::get_collision_normal);
	ClassDB::bind_method(D_METHOD("get_collider_velocity"), &PhysicsTestMotionResult2D::get_collider_velocity);
	ClassDB::bind_method(D_METHOD("get_collider_id"), &PhysicsTestMotionResult2D::get_collider_id);
	ClassDB::bind_method(D_METHOD("get_collider_rid"), &PhysicsTestMotionResult2D::get_collider_rid);
	ClassDB::bind_method(D_METHOD("get_collider"), &PhysicsTestMotionResult2D::get_collider);
	ClassDB::bind_method(D_METHOD("get_collider_shape"), &PhysicsTestMotionResult2D::get_collider_shape);
	ClassDB::bind_method(D_METHOD("get_collision_local_shape"), &PhysicsTestMotionResult2D::get_collision_local_shape);
	ClassDB::bind_method(D_METHOD("get_collision_depth"), &PhysicsTestMotionResult2D::get_collision_depth);
	ClassDB::bind_method(D_METHOD("get_collision_safe_fraction"), &PhysicsTestMotionResult2D::get_collision_safe_fraction);
	ClassDB::bind_method(D_METHOD("get_collision_unsafe_fraction"), &PhysicsTestMotionResult2D::get_collision_unsafe_fraction);
}

PhysicsServer2D *PhysicsServer2D::singleton = nullptr;

bool PhysicsServer2D::_body_test_motion(RID p_body, const Ref<PhysicsTestMotionParameters2D> &p_parameters, const Ref<PhysicsTestMotionResult2D> &p_result) {
	ERR_FAIL_COND_V(p_parameters.is_null(), false);

	MotionResult *result_ptr = nullptr;
	if (p_result.is_valid()) {
		result_ptr = p_result->get_result_ptr();
	}

	return body_test_motion(p_body, p_parameters->get_parameters(), result_ptr);
}

void PhysicsServer2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("body_test_motion"), &PhysicsServer2D::_body_test_motion, DEFVAL(Variant()));
	ClassDB::bind_method(D_METHOD("world_boundary_shape_create"), &PhysicsServer2D::world_boundary_shape_create);
	ClassDB::bind_method(D_METHOD("separation_ray_shape_create"), &PhysicsServer2D::separation_ray_shape_create);
	ClassDB::bind_method(D_METHOD("segment_shape_create"), &PhysicsServer2D::segment_shape_create);
	ClassDB::bind_method(D_METHOD("circle_shape_create"), &PhysicsServer2D::circle_shape_create);
	ClassDB::bind_method(D_METHOD("rectangle_shape_create"), &PhysicsServer2D::rectangle_shape_create);
	ClassDB::bind_method(D_METHOD("capsule_shape_create"), &PhysicsServer2D::capsule_shape_create);
	ClassDB::bind_method(D_METHOD("convex_polygon_shape_create"), &PhysicsServer2D::convex_polygon_shape_create);
	ClassDB::bind_method(D_METHOD("concave_polygon_shape_create"), &PhysicsServer2D::concave_polygon_shape_create);
	ClassDB::bind_method(D_METHOD("shape_set_data"), &PhysicsServer2D::shape_set_data);
	ClassDB::bind_method(D_METHOD("shape_get_type"), &PhysicsServer2D::shape_get_type);
	ClassDB::bind_method(D_METHOD("shape_get_data"), &PhysicsServer2D::shape_get_data);
	ClassDB::bind_method(D_METHOD("space_create"), &PhysicsServer2D::space_create);
	ClassDB::bind_method(D_METHOD("space_set_active"), &PhysicsServer2D::space_set_active);
	ClassDB::bind_method(D_METHOD("space_is_active"), &PhysicsServer2D::space_is_active);
	ClassDB::bind_method(D_METHOD("space_set_param"), &PhysicsServer2D::space_set_param);
	ClassDB::bind_method(D_METHOD("space_get_param"), &PhysicsServer2D::space_get_param);
	ClassDB::bind_method(D_METHOD("space_get_direct_state"), &PhysicsServer2D::space_get_direct_state);
	ClassDB::bind_method(D_METHOD("area_create"), &PhysicsServer2D::area_create);
	ClassDB::bind_method(D_METHOD("area_set_space"), &PhysicsServer2D::area_set_space);
	ClassDB::bind_method(D_METHOD("area_get_space"), &PhysicsServer2D::area_get_space);
	ClassDB::bind_method(D_METHOD("area_add_shape"), &PhysicsServer2D::area_add_shape, DEFVAL(Transform2D()), DEFVAL(false));
	ClassDB::bind_method(D_METHOD("area_set_shape"), &PhysicsServer2D::area_set_shape);
	ClassDB::bind_method(D_METHOD("area_set_shape_transform"), &PhysicsServer2D::area_set_shape_transform);
	ClassDB::bind_method(D_METHOD("area_get_shape_count"), &PhysicsServer2D::area_get_shape_count);
	ClassDB::bind_method(D_METHOD("area_get_shape"), &PhysicsServer2D::area_get_shape);
	ClassDB::bind_method(D_METHOD("area_get_shape_transform"), &PhysicsServer2D::area_get_shape_transform);
	ClassDB::bind_method(D_METHOD("area_remove_shape"), &PhysicsServer2D::area_remove_shape);
	ClassDB::bind_method(D_METHOD("area_clear_shapes"), &PhysicsServer2D::area_clear_shapes);
	ClassDB::bind_method(D_METHOD("area_set_shape_disabled"), &PhysicsServer2D::area_set_shape_disabled);
	ClassDB::bind_method(D_METHOD("area_attach_object_instance_id"), &PhysicsServer2D::area_attach_object_instance_id);
	ClassDB::bind_method(D_METHOD("area_get_object_instance_id"), &PhysicsServer2D::area_get_object_instance_id);
	ClassDB::bind_method(D_METHOD("area_attach_canvas_instance_id"), &PhysicsServer2D::area_attach_canvas_instance_id);
	ClassDB::bind_method(D_METHOD("area_get_canvas_instance_id"), &PhysicsServer2D::area_get_canvas_instance_id);
	ClassDB::bind_method(D_METHOD("area_set_param"), &PhysicsServer2D::area_set_param);
	ClassDB::bind_method(D_METHOD("area_set_transform"), &PhysicsServer2D::area_set_transform);
	ClassDB::bind_method(D_METHOD("area_get_param"), &PhysicsServer2D::area_get_param);
	ClassDB::bind_method(D_METHOD("area_get_transform"), &PhysicsServer2D::area_get_transform);
	ClassDB::bind_method(D_METHOD("area_set_collision_layer"), &PhysicsServer2D::area_set_collision_layer);
	ClassDB::bind_method(D_METHOD("area_get_collision_layer"), &PhysicsServer2D::area_get_collision_layer);
	ClassDB::bind_method(D_METHOD("area_set_collision_mask"), &PhysicsServer2D::area_set_collision_mask);
	ClassDB::bind_method(D_METHOD("area_get_collision_mask"), &PhysicsServer2D::area_get_collision_mask);
	ClassDB::bind_method(D_METHOD("area_set_monitorable"), &PhysicsServer2D::area_set_monitorable);
	ClassDB::bind_method(D_METHOD("area_set_monitor_callback"), &PhysicsServer2D::area_set_monitor_callback);
	ClassDB::bind_method(D_METHOD("area_set_area_monitor_callback"), &PhysicsServer2D::area_set_area_monitor_callback);
	ClassDB::bind_method(D_METHOD("body_create"), &PhysicsServer2D::body_create);
	ClassDB::bind_method(D_METHOD("body_set_space"), &PhysicsServer2D::body_set_space);
	ClassDB::bind_method(D_METHOD("body_get_space"), &PhysicsServer2D::body_get_space);
	ClassDB::bind_method(D_METHOD("body_set_mode"), &PhysicsServer2D::body_set_mode);
	ClassDB::bind_method(D_METHOD("body_get_mode"), &PhysicsServer2D::body_get_mode);
	ClassDB::bind_method(D_METHOD("body_add_shape"), &PhysicsServer2D::body_add_shape, DEFVAL(Transform2D()), DEFVAL(false));
	ClassDB::bind_method(D_METHOD("body_set_shape"), &PhysicsServer2D::body_set_shape);
	ClassDB::bind_method(D_METHOD("body_set_shape_transform"), &PhysicsServer2D::body_set_shape_transform);
	ClassDB::bind_method(D_METHOD("body_get_shape_count"), &PhysicsServer2D::body_get_shape_count);
	ClassDB::bind_method(D_METHOD("body_get_shape"), &PhysicsServer2D::body_get_shape);
	ClassDB::bind_method(D_METHOD("body_get_shape_transform"), &PhysicsServer2D::body_get_shape_transform);
	ClassDB::bind_method(D_METHOD("body_set_shape_disabled"), &PhysicsServer2D::body_set_shape_disabled);
	ClassDB::bind_method(D_METHOD("body_set_shape_as_one_way_collision"), &PhysicsServer2D::body_set_shape_as_one_way_collision);
	ClassDB::bind_method(D_METHOD("body_remove_shape"), &PhysicsServer2D::body_remove_shape);
	ClassDB::bind_method(D_METHOD("body_clear_shapes"), &PhysicsServer2D::body_clear_shapes);
	ClassDB::bind_method(D_METHOD("body_attach_object_instance_id"), &PhysicsServer2D::body_attach_object_instance_id);
	ClassDB::bind_method(D_METHOD("body_get_object_instance_id"), &PhysicsServer2D::body_get_object_instance_id);
	ClassDB::bind_method(D_METHOD("body_attach_canvas_instance_id"), &PhysicsServer2D::body_attach_canvas_instance_id);
	ClassDB::bind_method(D_METHOD("body_get_canvas_instance_id"), &PhysicsServer2D::body_get_canvas_instance_id);
	ClassDB::bind_method(D_METHOD("body_set_continuous_collision_detection_mode"), &PhysicsServer2D::body_set_continuous_collision_detection_mode);
	ClassDB::bind_method(D_METHOD("body_get_continuous_collision_detection_mode"), &PhysicsServer2D::body_get_continuous_collision_detection_mode);
	ClassDB::bind_method(D_METHOD("body_set_collision_layer"), &PhysicsServer2D::body_set_collision_layer);
	ClassDB::bind_method(D_METHOD("body_get_collision_layer"), &PhysicsServer2D::body_get_collision_layer);
	ClassDB::bind_method(D_METHOD("body_set_collision_mask"), &PhysicsServer2D::body_set_collision_mask);
	ClassDB::bind_method(D_METHOD("body_get_collision_mask"), &PhysicsServer2D::body_get_collision_mask);
	ClassDB::bind_method(D_METHOD("body_set_collision_priority"), &PhysicsServer2D::body_set_collision_priority);
	ClassDB::bind_method(D_METHOD("body_get_collision_priority"), &PhysicsServer2D::body_get_collision_priority);
	ClassDB::bind_method(D_METHOD("body_set_param"), &PhysicsServer2D::body_set_param);
	ClassDB::bind_method(D_METHOD("body_get_param"), &PhysicsServer2D::body_get_param);
	ClassDB::bind_method(D_METHOD("body_reset_mass_properties"), &PhysicsServer2D::body_reset_mass_properties);
	ClassDB::bind_method(D_METHOD("body_set_state"), &PhysicsServer2D::body_set_state);
	ClassDB::bind_method(D_METHOD("body_get_state"), &PhysicsServer2D::body_get_state);
	ClassDB::bind_method(D_METHOD("body_apply_central_impulse"), &PhysicsServer2D::body_apply_central_impulse);
	ClassDB::bind_method(D_METHOD("body_apply_torque_impulse"), &PhysicsServer2D::body_apply_torque_impulse);
	ClassDB::bind_method(D_METHOD("body_apply_impulse"), &PhysicsServer2D::body_apply_impulse, DEFVAL(Vector2()));
	ClassDB::bind_method(D_METHOD("body_apply_central_force"), &PhysicsServer2D::body_apply_central_force);
	ClassDB::bind_method(D_METHOD("body_apply_force"), &PhysicsServer2D::body_apply_force, DEFVAL(Vector2()));
	ClassDB::bind_method(D_METHOD("body_apply_torque"), &PhysicsServer2D::body_apply_torque);
	ClassDB::bind_method(D_METHOD("body_add_constant_central_force"), &PhysicsServer2D::body_add_constant_central_force);
	ClassDB::bind_method(D_METHOD("body_add_constant_force"), &PhysicsServer2D::body_add_constant_force, DEFVAL(Vector2()));
	ClassDB::bind_method(D_METHOD("body_add_constant_torque"), &PhysicsServer2D::body_add_constant_torque);
	ClassDB::bind_method(D_METHOD("body_set_constant_force"), &PhysicsServer2D::body_set_constant_force);
	ClassDB::bind_method(D_METHOD("body_get_constant_force"), &PhysicsServer2D::body_get_constant_force);
	ClassDB::bind_method(D_METHOD("body_set_constant_torque"), &PhysicsServer2D::body_set_constant_torque);
	ClassDB::bind_method(D_METHOD("body_get_constant_torque"), &PhysicsServer2D::body_get_constant_torque);
	ClassDB::bind_method(D_METHOD("body_set_axis_velocity"), &PhysicsServer2D::body_set_axis_velocity);
	ClassDB::bind_method(D_METHOD("body_add_collision_exception"), &PhysicsServer2D::body_add_collision_exception);
	ClassDB::bind_method(D_METHOD("body_remove_collision_exception"), &PhysicsServer2D::body_remove_collision_exception);
	ClassDB::bind_method(D_METHOD("body_set_max_contacts_reported"), &PhysicsServer2D::body_set_max_contacts_reported);
	ClassDB::bind_method(D_METHOD("body_get_max_contacts_reported"), &PhysicsServer2D::body_get_max_contacts_reported);
	ClassDB::bind_method(D_METHOD("body_set_omit_force_integration"), &PhysicsServer2D::body_set_omit_force_integration);
	ClassDB::bind_method(D_METHOD("body_is_omitting_force_integration"), &PhysicsServer2D::body_is_omitting_force_integration);
	ClassDB::bind_method(D_METHOD("body_set_state_sync_callback"), &PhysicsServer2D::body_set_state_sync_callback);
	ClassDB::bind_method(D_METHOD("body_set_force_integration_callback"), &PhysicsServer2D::body_set_force_integration_callback, DEFVAL(Variant()));
	ClassDB::bind_method(D_METHOD("body_get_direct_state"), &PhysicsServer2D::body_get_direct_state);
	ClassDB::bind_method(D_METHOD("joint_create"), &PhysicsServer2D::joint_create);
	ClassDB::bind_method(D_METHOD("joint_clear"), &PhysicsServer2D::joint_clear);
	ClassDB::bind_method(D_METHOD("joint_set_param"), &PhysicsServer2D::joint_set_param);
	ClassDB::bind_method(D_METHOD("joint_get_param"), &PhysicsServer2D::joint_get_param);
	ClassDB::bind_method(D_METHOD("joint_disable_collisions_between_bodies"), &PhysicsServer2D::joint_disable_collisions_between_bodies);
	ClassDB::bind_method(D_METHOD("joint_is_disabled_collisions_between_bodies"), &PhysicsServer2D::joint_is_disabled_collisions_between_bodies);
	ClassDB::bind_method(D_METHOD("joint_make_pin"), &PhysicsServer2D::joint_make_pin, DEFVAL(RID()));
	ClassDB::bind_method(D_METHOD("joint_make_groove"), &PhysicsServer2D::joint_make_groove, DEFVAL(RID()), DEFVAL(RID()));
	ClassDB::bind_method(D_METHOD("joint_make_damped_spring"), &PhysicsServer2D::joint_make_damped_spring, DEFVAL(RID()));
	ClassDB::bind_method(D_METHOD("pin_joint_set_param"), &PhysicsServer2D::pin_joint_set_param);
	ClassDB::bind_method(D_METHOD("pin_joint_get_param"), &PhysicsServer2D::pin_joint_get_param);
	ClassDB::bind_method(D_METHOD("pin_joint_set_flag"), &PhysicsServer2D::pin_joint_set_flag);
	ClassDB::bind_method(D_METHOD("pin_joint_get_flag"), &PhysicsServer2D::pin_joint_get_flag);
	ClassDB::bind_method(D_METHOD("damped_spring_joint_set_param"), &PhysicsServer2D::damped_spring_joint_set_param);
	ClassDB::bind_method(D_METHOD("damped_spring_joint_get_param"), &PhysicsServer2D::damped_spring_joint_get_param);
	ClassDB::bind_method(D_METHOD("joint_get_type"), &PhysicsServer2D::joint_get_type);
	ClassDB::bind_method(D_METHOD("free_rid"), &PhysicsServer2D::free_rid);
	ClassDB::bind_method(D_METHOD("set_active"), &PhysicsServer2D::set_active);
	ClassDB::bind_method(D_METHOD("get_process_info"), &PhysicsServer2D::get_process_info);

	const StringName cls = get_class_static();
	auto constants = [&cls](const char *p_enum, std::initializer_list<std::pair<const char *, int64_t>> p_values) {
		for (const auto &value : p_values) {
			ClassDB::bind_integer_constant(cls, p_enum, value.first, value.second);
		}
	};
	constants("SpaceParameter", { { "SPACE_PARAM_CONTACT_RECYCLE_RADIUS", SPACE_PARAM_CONTACT_RECYCLE_RADIUS }, { "SPACE_PARAM_CONTACT_MAX_SEPARATION", SPACE_PARAM_CONTACT_MAX_SEPARATION }, { "SPACE_PARAM_CONTACT_MAX_ALLOWED_PENETRATION", SPACE_PARAM_CONTACT_MAX_ALLOWED_PENETRATION }, { "SPACE_PARAM_CONTACT_DEFAULT_BIAS", SPACE_PARAM_CONTACT_DEFAULT_BIAS }, { "SPACE_PARAM_BODY_LINEAR_VELOCITY_SLEEP_THRESHOLD", SPACE_PARAM_BODY_LINEAR_VELOCITY_SLEEP_THRESHOLD }, { "SPACE_PARAM_BODY_ANGULAR_VELOCITY_SLEEP_THRESHOLD", SPACE_PARAM_BODY_ANGULAR_VELOCITY_SLEEP_THRESHOLD }, { "SPACE_PARAM_BODY_TIME_TO_SLEEP", SPACE_PARAM_BODY_TIME_TO_SLEEP }, { "SPACE_PARAM_CONSTRAINT_DEFAULT_BIAS", SPACE_PARAM_CONSTRAINT_DEFAULT_BIAS }, { "SPACE_PARAM_SOLVER_ITERATIONS", SPACE_PARAM_SOLVER_ITERATIONS } });
	constants("ShapeType", { { "SHAPE_WORLD_BOUNDARY", SHAPE_WORLD_BOUNDARY }, { "SHAPE_SEPARATION_RAY", SHAPE_SEPARATION_RAY }, { "SHAPE_SEGMENT", SHAPE_SEGMENT }, { "SHAPE_CIRCLE", SHAPE_CIRCLE }, { "SHAPE_RECTANGLE", SHAPE_RECTANGLE }, { "SHAPE_CAPSULE", SHAPE_CAPSULE }, { "SHAPE_CONVEX_POLYGON", SHAPE_CONVEX_POLYGON }, { "SHAPE_CONCAVE_POLYGON", SHAPE_CONCAVE_POLYGON }, { "SHAPE_CUSTOM", SHAPE_CUSTOM } });
	constants("AreaParameter", { { "AREA_PARAM_GRAVITY_OVERRIDE_MODE", AREA_PARAM_GRAVITY_OVERRIDE_MODE }, { "AREA_PARAM_GRAVITY", AREA_PARAM_GRAVITY }, { "AREA_PARAM_GRAVITY_VECTOR", AREA_PARAM_GRAVITY_VECTOR }, { "AREA_PARAM_GRAVITY_IS_POINT", AREA_PARAM_GRAVITY_IS_POINT }, { "AREA_PARAM_GRAVITY_POINT_UNIT_DISTANCE", AREA_PARAM_GRAVITY_POINT_UNIT_DISTANCE }, { "AREA_PARAM_LINEAR_DAMP_OVERRIDE_MODE", AREA_PARAM_LINEAR_DAMP_OVERRIDE_MODE }, { "AREA_PARAM_LINEAR_DAMP", AREA_PARAM_LINEAR_DAMP }, { "AREA_PARAM_ANGULAR_DAMP_OVERRIDE_MODE", AREA_PARAM_ANGULAR_DAMP_OVERRIDE_MODE }, { "AREA_PARAM_ANGULAR_DAMP", AREA_PARAM_ANGULAR_DAMP }, { "AREA_PARAM_PRIORITY", AREA_PARAM_PRIORITY } });
	constants("AreaSpaceOverrideMode", { { "AREA_SPACE_OVERRIDE_DISABLED", AREA_SPACE_OVERRIDE_DISABLED }, { "AREA_SPACE_OVERRIDE_COMBINE", AREA_SPACE_OVERRIDE_COMBINE }, { "AREA_SPACE_OVERRIDE_COMBINE_REPLACE", AREA_SPACE_OVERRIDE_COMBINE_REPLACE }, { "AREA_SPACE_OVERRIDE_REPLACE", AREA_SPACE_OVERRIDE_REPLACE }, { "AREA_SPACE_OVERRIDE_REPLACE_COMBINE", AREA_SPACE_OVERRIDE_REPLACE_COMBINE } });
	constants("BodyMode", { { "BODY_MODE_STATIC", BODY_MODE_STATIC }, { "BODY_MODE_KINEMATIC", BODY_MODE_KINEMATIC }, { "BODY_MODE_RIGID", BODY_MODE_RIGID }, { "BODY_MODE_RIGID_LINEAR", BODY_MODE_RIGID_LINEAR } });
	constants("BodyParameter", { { "BODY_PARAM_BOUNCE", BODY_PARAM_BOUNCE }, { "BODY_PARAM_FRICTION", BODY_PARAM_FRICTION }, { "BODY_PARAM_MASS", BODY_PARAM_MASS }, { "BODY_PARAM_INERTIA", BODY_PARAM_INERTIA }, { "BODY_PARAM_CENTER_OF_MASS", BODY_PARAM_CENTER_OF_MASS }, { "BODY_PARAM_GRAVITY_SCALE", BODY_PARAM_GRAVITY_SCALE }, { "BODY_PARAM_LINEAR_DAMP_MODE", BODY_PARAM_LINEAR_DAMP_MODE }, { "BODY_PARAM_ANGULAR_DAMP_MODE", BODY_PARAM_ANGULAR_DAMP_MODE }, { "BODY_PARAM_LINEAR_DAMP", BODY_PARAM_LINEAR_DAMP }, { "BODY_PARAM_ANGULAR_DAMP", BODY_PARAM_ANGULAR_DAMP }, { "BODY_PARAM_MAX", BODY_PARAM_MAX } });
	constants("BodyDampMode", { { "BODY_DAMP_MODE_COMBINE", BODY_DAMP_MODE_COMBINE }, { "BODY_DAMP_MODE_REPLACE", BODY_DAMP_MODE_REPLACE } });
	constants("BodyState", { { "BODY_STATE_TRANSFORM", BODY_STATE_TRANSFORM }, { "BODY_STATE_LINEAR_VELOCITY", BODY_STATE_LINEAR_VELOCITY }, { "BODY_STATE_ANGULAR_VELOCITY", BODY_STATE_ANGULAR_VELOCITY }, { "BODY_STATE_SLEEPING", BODY_STATE_SLEEPING }, { "BODY_STATE_CAN_SLEEP", BODY_STATE_CAN_SLEEP } });
	constants("JointType", { { "JOINT_TYPE_PIN", JOINT_TYPE_PIN }, { "JOINT_TYPE_GROOVE", JOINT_TYPE_GROOVE }, { "JOINT_TYPE_DAMPED_SPRING", JOINT_TYPE_DAMPED_SPRING }, { "JOINT_TYPE_MAX", JOINT_TYPE_MAX } });
	constants("JointParam", { { "JOINT_PARAM_BIAS", JOINT_PARAM_BIAS }, { "JOINT_PARAM_MAX_BIAS", JOINT_PARAM_MAX_BIAS }, { "JOINT_PARAM_MAX_FORCE", JOINT_PARAM_MAX_FORCE } });
	constants("PinJointParam", { { "PIN_JOINT_SOFTNESS", PIN_JOINT_SOFTNESS }, { "PIN_JOINT_LIMIT_UPPER", PIN_JOINT_LIMIT_UPPER }, { "PIN_JOINT_LIMIT_LOWER", PIN_JOINT_LIMIT_LOWER }, { "PIN_JOINT_MOTOR_TARGET_VELOCITY", PIN_JOINT_MOTOR_TARGET_VELOCITY } });
	constants("PinJointFlag", { { "PIN_JOINT_FLAG_ANGULAR_LIMIT_ENABLED", PIN_JOINT_FLAG_ANGULAR_LIMIT_ENABLED }, { "PIN_JOINT_FLAG_MOTOR_ENABLED", PIN_JOINT_FLAG_MOTOR_ENABLED } });
	constants("DampedSpringParam", { { "DAMPED_SPRING_REST_LENGTH", DAMPED_SPRING_REST_LENGTH }, { "DAMPED_SPRING_STIFFNESS", DAMPED_SPRING_STIFFNESS }, { "DAMPED_SPRING_DAMPING", DAMPED_SPRING_DAMPING } });
	constants("CCDMode", { { "CCD_MODE_DISABLED", CCD_MODE_DISABLED }, { "CCD_MODE_CAST_RAY", CCD_MODE_CAST_RAY }, { "CCD_MODE_CAST_SHAPE", CCD_MODE_CAST_SHAPE } });
	constants("AreaBodyStatus", { { "AREA_BODY_ADDED", AREA_BODY_ADDED }, { "AREA_BODY_REMOVED", AREA_BODY_REMOVED } });
	constants("ProcessInfo", { { "INFO_ACTIVE_OBJECTS", INFO_ACTIVE_OBJECTS }, { "INFO_COLLISION_PAIRS", INFO_COLLISION_PAIRS }, { "INFO_ISLAND_COUNT", INFO_ISLAND_COUNT } });
}

PhysicsServer2D::PhysicsServer2D() {
	singleton = this;

	// Defined by whichever server comes first; a wrapper's second definition keeps the stored values.
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::FLOAT, "physics/2d/default_gravity", PROPERTY_HINT_RANGE, U"-4096,4096,0.001,or_less,or_greater,suffix:px/s²"), 980.0);
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::VECTOR2, "physics/2d/default_gravity_vector", PROPERTY_HINT_RANGE, "-10,10,0.001,or_less,or_greater"), Vector2(0, 1));
	GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/2d/default_linear_damp", PROPERTY_HINT_RANGE, "-1,100,0.001,or_greater"), 0.1);
	GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/2d/default_angular_damp", PROPERTY_HINT_RANGE, "-1,100,0.001,or_greater"), 1.0);
	GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/2d/sleep_threshold_linear", PROPERTY_HINT_RANGE, "0,10,0.001,or_greater"), 2.0);
	GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/2d/sleep_threshold_angular", PROPERTY_HINT_RANGE, "0,90,0.1,radians_as_degrees"), Math::deg_to_rad(8.0));
	GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/2d/time_before_sleep", PROPERTY_HINT_RANGE, "0,5,0.01,or_greater,suffix:s"), 0.5);
	GLOBAL_DEF(PropertyInfo(Variant::INT, "physics/2d/solver/solver_iterations", PROPERTY_HINT_RANGE, "1,32,1,or_greater"), 16);
	GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/2d/solver/contact_recycle_radius", PROPERTY_HINT_RANGE, "0,10,0.01,or_greater"), 1.0);
	GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/2d/solver/contact_max_separation", PROPERTY_HINT_RANGE, "0,10,0.01,or_greater"), 1.5);
	GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/2d/solver/contact_max_allowed_penetration", PROPERTY_HINT_RANGE, "0.01,10,0.01,or_greater"), 0.3);
	GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/2d/solver/default_contact_bias", PROPERTY_HINT_RANGE, "0,1,0.01"), 0.8);
	GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/2d/solver/default_constraint_bias", PROPERTY_HINT_RANGE, "0,1,0.01"), 0.2);
}

PhysicsServer2D::~PhysicsServer2D() {
	singleton = nullptr;
}

PhysicsServer2DManager *PhysicsServer2DManager::singleton = nullptr;
const String PhysicsServer2DManager::setting_property_name("physics/2d/physics_engine");

void PhysicsServer2DManager::on_servers_changed() {
	// Engines registered later are listed first, right after the default entry.
	String physics_servers_str("DEFAULT");
	for (int i = get_servers_count() - 1; 0 <= i; --i) {
		physics_servers_str += "," + get_server_name(i);
	}
	ProjectSettings::get_singleton()->set_custom_property_info(PropertyInfo(Variant::STRING, setting_property_name, PROPERTY_HINT_ENUM, physics_servers_str));
	ProjectSettings::get_singleton()->set_restart_if_changed(setting_property_name, true);
	ProjectSettings::get_singleton()->set_as_basic(setting_property_name, true);
}

void PhysicsServer2DManager::_bind_methods() {
	ClassDB::bind_method(D_METHOD("register_server", "name", "create_callback"), &PhysicsServer2DManager::register_server);
	ClassDB::bind_method(D_METHOD("set_default_server", "name", "priority"), &PhysicsServer2DManager::set_default_server);
}

void PhysicsServer2DManager::register_server(const String &p_name, const Callable &p_create_callback) {
	ERR_FAIL_COND(find_server_id(p_name) != -1);
	physics_servers.push_back(ClassInfo{ p_name, p_create_callback });
	on_servers_changed();
}

void PhysicsServer2DManager::set_default_server(const String &p_name, int p_priority) {
	const int id = find_server_id(p_name);
	ERR_FAIL_COND(id == -1);
	// An equal priority keeps the engine proposed first.
	if (default_server_priority < p_priority) {
		default_server_id = id;
		default_server_priority = p_priority;
	}
}

int PhysicsServer2DManager::find_server_id(const String &p_name) {
	for (int i = physics_servers.size() - 1; 0 <= i; --i) {
		if (p_name == physics_servers[i].name) {
			return i;
		}
	}
	return -1;
}

int PhysicsServer2DManager::get_servers_count() {
	return physics_servers.size();
}

String PhysicsServer2DManager::get_server_name(int p_id) {
	ERR_FAIL_INDEX_V(p_id, get_servers_count(), "");
	return physics_servers[p_id].name;
}

static PhysicsServer2D *_create_physics_server_2d(const Callable &p_creator, Callable::CallError &r_error) {
	Variant ret;
	p_creator.callp(nullptr, 0, ret, r_error);
	if (r_error.error != Callable::CallError::CALL_OK) {
		return nullptr;
	}
	return Object::cast_to<PhysicsServer2D>(ret.get_validated_object());
}

PhysicsServer2D *PhysicsServer2DManager::new_default_server() {
	if (default_server_id == -1) {
		return nullptr;
	}
	Callable::CallError ce;
	PhysicsServer2D *server = _create_physics_server_2d(physics_servers[default_server_id].create_callback, ce);
	ERR_FAIL_COND_V(ce.error != Callable::CallError::CALL_OK, nullptr);
	return server;
}

PhysicsServer2D *PhysicsServer2DManager::new_server(const String &p_name) {
	const int id = find_server_id(p_name);
	if (id == -1) {
		return nullptr;
	}
	Callable::CallError ce;
	PhysicsServer2D *server = _create_physics_server_2d(physics_servers[id].create_callback, ce);
	ERR_FAIL_COND_V(ce.error != Callable::CallError::CALL_OK, nullptr);
	return server;
}

PhysicsServer2DManager::PhysicsServer2DManager() {
	singleton = this;
}

PhysicsServer2DManager::~PhysicsServer2DManager() {
	singleton = nullptr;
}

