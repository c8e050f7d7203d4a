#include "servers/physics_server_3d.h"

#include "core/config/project_settings.h"
#include "core/variant/typed_array.h"
#include "servers/physics/physics_exclusion.h"

Ref<PhysicsRayQueryParameters3D> PhysicsRayQueryParameters3D::create(Vector3 p_from, Vector3 p_to, uint32_t p_mask, const TypedArray<RID> &p_exclude) {
	Ref<PhysicsRayQueryParameters3D> params;
	params.instantiate();
	params->set_from(p_from);
	params->set_to(p_to);
	params->set_collision_mask(p_mask);
	params->set_exclude(p_exclude);
	return params;
}

void PhysicsRayQueryParameters3D::set_exclude(const TypedArray<RID> &p_exclude) {
	physics_set_exclude_rids(parameters.exclude, p_exclude);
}

TypedArray<RID> PhysicsRayQueryParameters3D::get_exclude() const {
	return physics_get_exclude_rids(parameters.exclude);
}

void PhysicsRayQueryParameters3D::_bind_methods() {
	ClassDB::bind_static_method("PhysicsRayQueryParameters3D", D_METHOD("create", "from", "to", "collision_mask", "exclude"), &PhysicsRayQueryParameters3D::create, DEFVAL(UINT32_MAX), DEFVAL(TypedArray<RID>()));
	ClassDB::bind_method(D_METHOD("set_from", "from"), &PhysicsRayQueryParameters3D::set_from);
	ClassDB::bind_method(D_METHOD("get_from"), &PhysicsRayQueryParameters3D::get_from);
	ClassDB::bind_method(D_METHOD("set_to", "to"), &PhysicsRayQueryParameters3D::set_to);
	ClassDB::bind_method(D_METHOD("get_to"), &PhysicsRayQueryParameters3D::get_to);
	ClassDB::bind_method(D_METHOD("set_collision_mask", "collision_mask"), &PhysicsRayQueryParameters3D::set_collision_mask);
	ClassDB::bind_method(D_METHOD("get_collision_mask"), &PhysicsRayQueryParameters3D::get_collision_mask);
	ClassDB::bind_method(D_METHOD("set_exclude", "exclude"), &PhysicsRayQueryParameters3D::set_exclude);
	ClassDB::bind_method(D_METHOD("get_exclude"), &PhysicsRayQueryParameters3D::get_exclude);
	ClassDB::bind_method(D_METHOD("set_collide_with_bodies", "enable"), &PhysicsRayQueryParameters3D::set_collide_with_bodies);
	ClassDB::bind_method(D_METHOD("is_collide_with_bodies_enabled"), &PhysicsRayQueryParameters3D::is_collide_with_bodies_enabled);
	ClassDB::bind_method(D_METHOD("set_collide_with_areas", "enable"), &PhysicsRayQueryParameters3D::set_collide_with_areas);
	ClassDB::bind_method(D_METHOD("is_collide_with_areas_enabled"), &PhysicsRayQueryParameters3D::is_collide_with_areas_enabled);
	ClassDB::bind_method(D_METHOD("set_hit_from_inside", "enable"), &PhysicsRayQueryParameters3D::set_hit_from_inside);
	ClassDB::bind_method(D_METHOD("is_hit_from_inside_enabled"), &PhysicsRayQueryParameters3D::is_hit_from_inside_enabled);
	ClassDB::bind_method(D_METHOD("set_hit_back_faces", "enable"), &PhysicsRayQueryParameters3D::set_hit_back_faces);
	ClassDB::bind_method(D_METHOD("is_hit_back_faces_enabled"), &PhysicsRayQueryParameters3D::is_hit_back_faces_enabled);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR3, "from"), "set_from", "get_from");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR3, "to"), "set_to", "get_to");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "collision_mask", PROPERTY_HINT_LAYERS_3D_PHYSICS), "set_collision_mask", "get_collision_mask");
	ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "exclude", PROPERTY_HINT_ARRAY_TYPE, "RID"), "set_exclude", "get_exclude");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "collide_with_bodies"), "set_collide_with_bodies", "is_collide_with_bodies_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "collide_with_areas"), "set_collide_with_areas", "is_collide_with_areas_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "hit_from_inside"), "set_hit_from_inside", "is_hit_from_inside_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "hit_back_faces"), "set_hit_back_faces", "is_hit_back_faces_enabled");
}

void PhysicsPointQueryParameters3D::set_exclude(const TypedArray<RID> &p_exclude) {
	physics_set_exclude_rids(parameters.exclude, p_exclude);
}

TypedArray<RID> PhysicsPointQueryParameters3D::get_exclude() const {
	return physics_get_exclude_rids(parameters.exclude);
}

void PhysicsPointQueryParameters3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_position", "position"), &PhysicsPointQueryParameters3D::set_position);
	ClassDB::bind_method(D_METHOD("get_position"), &PhysicsPointQueryParameters3D::get_position);
	ClassDB::bind_method(D_METHOD("set_collision_mask", "collision_mask"), &PhysicsPointQueryParameters3D::set_collision_mask);
	ClassDB::bind_method(D_METHOD("get_collision_mask"), &PhysicsPointQueryParameters3D::get_collision_mask);
	ClassDB::bind_method(D_METHOD("set_exclude", "exclude"), &PhysicsPointQueryParameters3D::set_exclude);
	ClassDB::bind_method(D_METHOD("get_exclude"), &PhysicsPointQueryParameters3D::get_exclude);
	ClassDB::bind_method(D_METHOD("set_collide_with_bodies", "enable"), &PhysicsPointQueryParameters3D::set_collide_with_bodies);
	ClassDB::bind_method(D_METHOD("is_collide_with_bodies_enabled"), &PhysicsPointQueryParameters3D::is_collide_with_bodies_enabled);
	ClassDB::bind_method(D_METHOD("set_collide_with_areas", "enable"), &PhysicsPointQueryParameters3D::set_collide_with_areas);
	ClassDB::bind_method(D_METHOD("is_collide_with_areas_enabled"), &PhysicsPointQueryParameters3D::is_collide_with_areas_enabled);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR3, "position"), "set_position", "get_position");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "collision_mask", PROPERTY_HINT_LAYERS_3D_PHYSICS), "set_collision_mask", "get_collision_mask");
	ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "exclude", PROPERTY_HINT_ARRAY_TYPE, "RID"), "set_exclude", "get_exclude");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "collide_with_bodies"), "set_collide_with_bodies", "is_collide_with_bodies_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "collide_with_areas"), "set_collide_with_areas", "is_collide_with_areas_enabled");
}

void PhysicsShapeQueryParameters3D::set_shape(const Ref<Resource> &p_shape_ref) {
	ERR_FAIL_COND(p_shape_ref.is_null());
	shape_ref = p_shape_ref;
	parameters.shape_rid = p_shape_ref->get_rid();
}

void PhysicsShapeQueryParameters3D::set_shape_rid(const RID &p_shape) {
	if (parameters.shape_rid != p_shape) {
		shape_ref = Ref<Resource>();
		parameters.shape_rid = p_shape;
	}
}

void PhysicsShapeQueryParameters3D::set_exclude(const TypedArray<RID> &p_exclude) {
	physics_set_exclude_rids(parameters.exclude, p_exclude);
}

TypedArray<RID> PhysicsShapeQueryParameters3D::get_exclude() const {
	return physics_get_exclude_rids(parameters.exclude);
}

void PhysicsShapeQueryParameters3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_shape", "shape"), &PhysicsShapeQueryParameters3D::set_shape);
	ClassDB::bind_method(D_METHOD("get_shape"), &PhysicsShapeQueryParameters3D::get_shape);
	ClassDB::bind_method(D_METHOD("set_shape_rid", "shape"), &PhysicsShapeQueryParameters3D::set_shape_rid);
	ClassDB::bind_method(D_METHOD("get_shape_rid"), &PhysicsShapeQueryParameters3D::get_shape_rid);
	ClassDB::bind_method(D_METHOD("set_transform", "transform"), &PhysicsShapeQueryParameters3D::set_transform);
	ClassDB::bind_method(D_METHOD("get_transform"), &PhysicsShapeQueryParameters3D::get_transform);
	ClassDB::bind_method(D_METHOD("set_motion", "motion"), &PhysicsShapeQueryParameters3D::set_motion);
	ClassDB::bind_method(D_METHOD("get_motion"), &PhysicsShapeQueryParameters3D::get_motion);
	ClassDB::bind_method(D_METHOD("set_margin", "margin"), &PhysicsShapeQueryParameters3D::set_margin);
	ClassDB::bind_method(D_METHOD("get_margin"), &PhysicsShapeQueryParameters3D::get_margin);
	ClassDB::bind_method(D_METHOD("set_collision_mask", "collision_mask"), &PhysicsShapeQueryParameters3D::set_collision_mask);
	ClassDB::bind_method(D_METHOD("get_collision_mask"), &PhysicsShapeQueryParameters3D::get_collision_mask);
	ClassDB::bind_method(D_METHOD("set_exclude", "exclude"), &PhysicsShapeQueryParameters3D::set_exclude);
	ClassDB::bind_method(D_METHOD("get_exclude"), &PhysicsShapeQueryParameters3D::get_exclude);
	ClassDB::bind_method(D_METHOD("set_collide_with_bodies", "enable"), &PhysicsShapeQueryParameters3D::set_collide_with_bodies);
	ClassDB::bind_method(D_METHOD("is_collide_with_bodies_enabled"), &PhysicsShapeQueryParameters3D::is_collide_with_bodies_enabled);
	ClassDB::bind_method(D_METHOD("set_collide_with_areas", "enable"), &PhysicsShapeQueryParameters3D::set_collide_with_areas);
	ClassDB::bind_method(D_METHOD("is_collide_with_areas_enabled"), &PhysicsShapeQueryParameters3D::is_collide_with_areas_enabled);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "collision_mask", PROPERTY_HINT_LAYERS_3D_PHYSICS), "set_collision_mask", "get_collision_mask");
	ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "exclude", PROPERTY_HINT_ARRAY_TYPE, "RID"), "set_exclude", "get_exclude");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "margin", PROPERTY_HINT_RANGE, "0,100,0.01"), "set_margin", "get_margin");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR3, "motion"), "set_motion", "get_motion");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "shape", PROPERTY_HINT_RESOURCE_TYPE, "Shape3D"), "set_shape", "get_shape");
	ClassDB::add_property(cls, PropertyInfo(Variant::RID, "shape_rid"), "set_shape_rid", "get_shape_rid");
	ClassDB::add_property(cls, PropertyInfo(Variant::TRANSFORM3D, "transform"), "set_transform", "get_transform");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "collide_with_bodies"), "set_collide_with_bodies", "is_collide_with_bodies_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "collide_with_areas"), "set_collide_with_areas", "is_collide_with_areas_enabled");
}

Dictionary PhysicsDirectSpaceState3D::_intersect_ray(const Ref<PhysicsRayQueryParameters3D> &p_ray_query) {
	ERR_FAIL_COND_V(p_ray_query.is_null(), Dictionary());

	RayResult result;
	if (!intersect_ray(p_ray_query->get_parameters(), result)) {
		return Dictionary();
	}

	Dictionary d;
	d["position"] = result.position;
	d["normal"] = result.normal;
	d["face_index"] = result.face_index;
	d["collider_id"] = result.collider_id;
	d["collider"] = result.collider;
	d["shape"] = result.shape;
	d["rid"] = result.rid;
	return d;
}

static TypedArray<Dictionary> _shape_results_to_array(const Vector<PhysicsDirectSpaceState3D::ShapeResult> &p_results, int p_count) {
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

TypedArray<Dictionary> PhysicsDirectSpaceState3D::_intersect_point(const Ref<PhysicsPointQueryParameters3D> &p_point_query, int p_max_results) {
	ERR_FAIL_COND_V(p_point_query.is_null(), TypedArray<Dictionary>());

	Vector<ShapeResult> ret;
	ret.resize(p_max_results);
	const int rc = intersect_point(p_point_query->get_parameters(), ret.ptrw(), ret.size());
	return _shape_results_to_array(ret, rc);
}

TypedArray<Dictionary> PhysicsDirectSpaceState3D::_intersect_shape(const Ref<PhysicsShapeQueryParameters3D> &p_shape_query, int p_max_results) {
	ERR_FAIL_COND_V(p_shape_query.is_null(), TypedArray<Dictionary>());

	Vector<ShapeResult> ret;
	ret.resize(p_max_results);
	const int rc = intersect_shape(p_shape_query->get_parameters(), ret.ptrw(), ret.size());
	return _shape_results_to_array(ret, rc);
}

Vector<real_t> PhysicsDirectSpaceState3D::_cast_motion(const Ref<PhysicsShapeQueryParameters3D> &p_shape_query) {
	ERR_FAIL_COND_V(p_shape_query.is_null(), Vector<real_t>());

	real_t closest_safe = 1.0f;
	real_t closest_unsafe = 1.0f;
	if (!cast_motion(p_shape_query->get_parameters(), closest_safe, closest_unsafe, nullptr)) {
		return Vector<real_t>();
	}
	Vector<real_t> ret;
	ret.push_back(closest_safe);
	ret.push_back(closest_unsafe);
	return ret;
}

TypedArray<Vector3> PhysicsDirectSpaceState3D::_collide_shape(const Ref<PhysicsShapeQueryParameters3D> &p_shape_query, int p_max_results) {
	ERR_FAIL_COND_V(p_shape_query.is_null(), TypedArray<Vector3>());

	// Two points per contact.
	Vector<Vector3> ret;
	ret.resize(p_max_results * 2);
	int rc = 0;
	if (!collide_shape(p_shape_query->get_parameters(), ret.ptrw(), p_max_results, rc)) {
		return TypedArray<Vector3>();
	}
	TypedArray<Vector3> r;
	for (int i = 0; i < rc * 2 && i < ret.size(); i++) {
		r.push_back(ret[i]);
	}
	return r;
}

Dictionary PhysicsDirectSpaceState3D::_get_rest_info(const Ref<PhysicsShapeQueryParameters3D> &p_shape_query) {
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

void PhysicsDirectSpaceState3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("intersect_point", "parameters", "max_results"), &PhysicsDirectSpaceState3D::_intersect_point, DEFVAL(32));
	ClassDB::bind_method(D_METHOD("intersect_ray", "parameters"), &PhysicsDirectSpaceState3D::_intersect_ray);
	ClassDB::bind_method(D_METHOD("intersect_shape", "parameters", "max_results"), &PhysicsDirectSpaceState3D::_intersect_shape, DEFVAL(32));
	ClassDB::bind_method(D_METHOD("cast_motion", "parameters"), &PhysicsDirectSpaceState3D::_cast_motion);
	ClassDB::bind_method(D_METHOD("collide_shape", "parameters", "max_results"), &PhysicsDirectSpaceState3D::_collide_shape, DEFVAL(32));
	ClassDB::bind_method(D_METHOD("get_rest_info", "parameters"), &PhysicsDirectSpaceState3D::_get_rest_info);
}

void PhysicsDirectBodyState3D::integrate_forces() {
	const real_t step = get_step();
	Vector3 lv = get_linear_velocity();
	lv += get_total_gravity() * step;

	Vector3 av = get_angular_velocity();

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

Object *PhysicsDirectBodyState3D::get_contact_collider_object(int p_contact_idx) const {
	const ObjectID id = get_contact_collider_id(p_contact_idx);
	return ObjectDB::get_instance(id);
}

void PhysicsDirectBodyState3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_total_gravity"), &PhysicsDirectBodyState3D::get_total_gravity);
	ClassDB::bind_method(D_METHOD("get_total_angular_damp"), &PhysicsDirectBodyState3D::get_total_angular_damp);
	ClassDB::bind_method(D_METHOD("get_total_linear_damp"), &PhysicsDirectBodyState3D::get_total_linear_damp);
	ClassDB::bind_method(D_METHOD("get_center_of_mass"), &PhysicsDirectBodyState3D::get_center_of_mass);
	ClassDB::bind_method(D_METHOD("get_center_of_mass_local"), &PhysicsDirectBodyState3D::get_center_of_mass_local);
	ClassDB::bind_method(D_METHOD("get_principal_inertia_axes"), &PhysicsDirectBodyState3D::get_principal_inertia_axes);
	ClassDB::bind_method(D_METHOD("get_inverse_mass"), &PhysicsDirectBodyState3D::get_inverse_mass);
	ClassDB::bind_method(D_METHOD("get_inverse_inertia"), &PhysicsDirectBodyState3D::get_inverse_inertia);
	ClassDB::bind_method(D_METHOD("get_inverse_inertia_tensor"), &PhysicsDirectBodyState3D::get_inverse_inertia_tensor);
	ClassDB::bind_method(D_METHOD("set_linear_velocity"), &PhysicsDirectBodyState3D::set_linear_velocity);
	ClassDB::bind_method(D_METHOD("get_linear_velocity"), &PhysicsDirectBodyState3D::get_linear_velocity);
	ClassDB::bind_method(D_METHOD("set_angular_velocity"), &PhysicsDirectBodyState3D::set_angular_velocity);
	ClassDB::bind_method(D_METHOD("get_angular_velocity"), &PhysicsDirectBodyState3D::get_angular_velocity);
	ClassDB::bind_method(D_METHOD("set_transform"), &PhysicsDirectBodyState3D::set_transform);
	ClassDB::bind_method(D_METHOD("get_transform"), &PhysicsDirectBodyState3D::get_transform);
	ClassDB::bind_method(D_METHOD("get_velocity_at_local_position"), &PhysicsDirectBodyState3D::get_velocity_at_local_position);
	ClassDB::bind_method(D_METHOD("apply_central_impulse"), &PhysicsDirectBodyState3D::apply_central_impulse, DEFVAL(Vector3()));
	ClassDB::bind_method(D_METHOD("apply_impulse"), &PhysicsDirectBodyState3D::apply_impulse, DEFVAL(Vector3()));
	ClassDB::bind_method(D_METHOD("apply_torque_impulse"), &PhysicsDirectBodyState3D::apply_torque_impulse);
	ClassDB::bind_method(D_METHOD("apply_central_force"), &PhysicsDirectBodyState3D::apply_central_force, DEFVAL(Vector3()));
	ClassDB::bind_method(D_METHOD("apply_force"), &PhysicsDirectBodyState3D::apply_force, DEFVAL(Vector3()));
	ClassDB::bind_method(D_METHOD("apply_torque"), &PhysicsDirectBodyState3D::apply_torque);
	ClassDB::bind_method(D_METHOD("add_constant_central_force"), &PhysicsDirectBodyState3D::add_constant_central_force, DEFVAL(Vector3()));
	ClassDB::bind_method(D_METHOD("add_constant_force"), &PhysicsDirectBodyState3D::add_constant_force, DEFVAL(Vector3()));
	ClassDB::bind_method(D_METHOD("add_constant_torque"), &PhysicsDirectBodyState3D::add_constant_torque);
	ClassDB::bind_method(D_METHOD("set_constant_force"), &PhysicsDirectBodyState3D::set_constant_force);
	ClassDB::bind_method(D_METHOD("get_constant_force"), &PhysicsDirectBodyState3D::get_constant_force);
	ClassDB::bind_method(D_METHOD("set_constant_torque"), &PhysicsDirectBodyState3D::set_constant_torque);
	ClassDB::bind_method(D_METHOD("get_constant_torque"), &PhysicsDirectBodyState3D::get_constant_torque);
	ClassDB::bind_method(D_METHOD("set_sleep_state"), &PhysicsDirectBodyState3D::set_sleep_state);
	ClassDB::bind_method(D_METHOD("is_sleeping"), &PhysicsDirectBodyState3D::is_sleeping);
	ClassDB::bind_method(D_METHOD("set_collision_layer"), &PhysicsDirectBodyState3D::set_collision_layer);
	ClassDB::bind_method(D_METHOD("get_collision_layer"), &PhysicsDirectBodyState3D::get_collision_layer);
	ClassDB::bind_method(D_METHOD("set_collision_mask"), &PhysicsDirectBodyState3D::set_collision_mask);
	ClassDB::bind_method(D_METHOD("get_collision_mask"), &PhysicsDirectBodyState3D::get_collision_mask);
	ClassDB::bind_method(D_METHOD("get_contact_count"), &PhysicsDirectBodyState3D::get_contact_count);
	ClassDB::bind_method(D_METHOD("get_contact_local_position"), &PhysicsDirectBodyState3D::get_contact_local_position);
	ClassDB::bind_method(D_METHOD("get_contact_local_normal"), &PhysicsDirectBodyState3D::get_contact_local_normal);
	ClassDB::bind_method(D_METHOD("get_contact_impulse"), &PhysicsDirectBodyState3D::get_contact_impulse);
	ClassDB::bind_method(D_METHOD("get_contact_local_shape"), &PhysicsDirectBodyState3D::get_contact_local_shape);
	ClassDB::bind_method(D_METHOD("get_contact_local_velocity_at_position"), &PhysicsDirectBodyState3D::get_contact_local_velocity_at_position);
	ClassDB::bind_method(D_METHOD("get_contact_collider"), &PhysicsDirectBodyState3D::get_contact_collider);
	ClassDB::bind_method(D_METHOD("get_contact_collider_position"), &PhysicsDirectBodyState3D::get_contact_collider_position);
	ClassDB::bind_method(D_METHOD("get_contact_collider_id"), &PhysicsDirectBodyState3D::get_contact_collider_id);
	ClassDB::bind_method(D_METHOD("get_contact_collider_object"), &PhysicsDirectBodyState3D::get_contact_collider_object);
	ClassDB::bind_method(D_METHOD("get_contact_collider_shape"), &PhysicsDirectBodyState3D::get_contact_collider_shape);
	ClassDB::bind_method(D_METHOD("get_contact_collider_velocity_at_position"), &PhysicsDirectBodyState3D::get_contact_collider_velocity_at_position);
	ClassDB::bind_method(D_METHOD("get_step"), &PhysicsDirectBodyState3D::get_step);
	ClassDB::bind_method(D_METHOD("integrate_forces"), &PhysicsDirectBodyState3D::integrate_forces);
	ClassDB::bind_method(D_METHOD("get_space_state"), &PhysicsDirectBodyState3D::get_space_state);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "step"), "", "get_step");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "inverse_mass"), "", "get_inverse_mass");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "total_angular_damp"), "", "get_total_angular_damp");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "total_linear_damp"), "", "get_total_linear_damp");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR3, "inverse_inertia"), "", "get_inverse_inertia");
	ClassDB::add_property(cls, PropertyInfo(Variant::BASIS, "inverse_inertia_tensor"), "", "get_inverse_inertia_tensor");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR3, "total_gravity"), "", "get_total_gravity");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR3, "center_of_mass"), "", "get_center_of_mass");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR3, "center_of_mass_local"), "", "get_center_of_mass_local");
	ClassDB::add_property(cls, PropertyInfo(Variant::BASIS, "principal_inertia_axes"), "", "get_principal_inertia_axes");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR3, "angular_velocity"), "set_angular_velocity", "get_angular_velocity");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR3, "linear_velocity"), "set_linear_velocity", "get_linear_velocity");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "sleeping"), "set_sleep_state", "is_sleeping");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "collision_layer"), "set_collision_layer", "get_collision_layer");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "collision_mask"), "set_collision_mask", "get_collision_mask");
	ClassDB::add_property(cls, PropertyInfo(Variant::TRANSFORM3D, "transform"), "set_transform", "get_transform");
}

void PhysicsTestMotionParameters3D::set_exclude_bodies(const TypedArray<RID> &p_exclude) {
	physics_set_exclude_rids(parameters.exclude_bodies, p_exclude);
}

TypedArray<RID> PhysicsTestMotionParameters3D::get_exclude_bodies() const {
	return physics_get_exclude_rids(parameters.exclude_bodies);
}

void PhysicsTestMotionParameters3D::set_exclude_objects(const Array &p_exclude) {
	physics_set_exclude_objects(parameters.exclude_objects, p_exclude);
}

Array PhysicsTestMotionParameters3D::get_exclude_objects() const {
	return physics_get_exclude_objects(parameters.exclude_objects);
}

void PhysicsTestMotionParameters3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_from"), &PhysicsTestMotionParameters3D::get_from);
	ClassDB::bind_method(D_METHOD("set_from", "from"), &PhysicsTestMotionParameters3D::set_from);
	ClassDB::bind_method(D_METHOD("get_motion"), &PhysicsTestMotionParameters3D::get_motion);
	ClassDB::bind_method(D_METHOD("set_motion", "motion"), &PhysicsTestMotionParameters3D::set_motion);
	ClassDB::bind_method(D_METHOD("get_max_collisions"), &PhysicsTestMotionParameters3D::get_max_collisions);
	ClassDB::bind_method(D_METHOD("set_max_collisions", "max_collisions"), &PhysicsTestMotionParameters3D::set_max_collisions);
	ClassDB::bind_method(D_METHOD("get_margin"), &PhysicsTestMotionParameters3D::get_margin);
	ClassDB::bind_method(D_METHOD("set_margin", "margin"), &PhysicsTestMotionParameters3D::set_margin);
	ClassDB::bind_method(D_METHOD("is_collide_separation_ray_enabled"), &PhysicsTestMotionParameters3D::is_collide_separation_ray_enabled);
	ClassDB::bind_method(D_METHOD("set_collide_separation_ray_enabled", "enabled"), &PhysicsTestMotionParameters3D::set_collide_separation_ray_enabled);
	ClassDB::bind_method(D_METHOD("get_exclude_bodies"), &PhysicsTestMotionParameters3D::get_exclude_bodies);
	ClassDB::bind_method(D_METHOD("set_exclude_bodies", "exclude_list"), &PhysicsTestMotionParameters3D::set_exclude_bodies);
	ClassDB::bind_method(D_METHOD("get_exclude_objects"), &PhysicsTestMotionParameters3D::get_exclude_objects);
	ClassDB::bind_method(D_METHOD("set_exclude_objects", "exclude_list"), &PhysicsTestMotionParameters3D::set_exclude_objects);
	ClassDB::bind_method(D_METHOD("is_recovery_as_collision_enabled"), &PhysicsTestMotionParameters3D::is_recovery_as_collision_enabled);
	ClassDB::bind_method(D_METHOD("set_recovery_as_collision_enabled", "enabled"), &PhysicsTestMotionParameters3D::set_recovery_as_collision_enabled);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::TRANSFORM3D, "from"), "set_from", "get_from");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR3, "motion"), "set_motion", "get_motion");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "margin"), "set_margin", "get_margin");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "max_collisions"), "set_max_collisions", "get_max_collisions");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "collide_separation_ray"), "set_collide_separation_ray_enabled", "is_collide_separation_ray_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "exclude_bodies", PROPERTY_HINT_ARRAY_TYPE, "RID"), "set_exclude_bodies", "get_exclude_bodies");
	ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "exclude_objects"), "set_exclude_objects", "get_exclude_objects");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "recovery_as_collision"), "set_recovery_as_collision_enabled", "is_recovery_as_collision_enabled");
}

Vector3 PhysicsTestMotionResult3D::get_collision_point(int p_collision_index) const {
	ERR_FAIL_INDEX_V(p_collision_index, result.collision_count, Vector3());
	return result.collisions[p_collision_index].position;
}

Vector3 PhysicsTestMotionResult3D::get_collision_normal(int p_collision_index) const {
	ERR_FAIL_INDEX_V(p_collision_index, result.collision_count, Vector3());
	return result.collisions[p_collision_index].normal;
}

Vector3 PhysicsTestMotionResult3D::get_collider_velocity(int p_collision_index) const {
	ERR_FAIL_INDEX_V(p_collision_index, result.collision_count, Vector3());
	return result.collisions[p_collision_index].collider_velocity;
}

ObjectID PhysicsTestMotionResult3D::get_collider_id(int p_collision_index) const {
	ERR_FAIL_INDEX_V(p_collision_index, result.collision_count, ObjectID());
	return result.collisions[p_collision_index].collider_id;
}

RID PhysicsTestMotionResult3D::get_collider_rid(int p_collision_index) const {
	ERR_FAIL_INDEX_V(p_collision_index, result.collision_count, RID());
	return result.collisions[p_collision_index].collider;
}

Object *PhysicsTestMotionResult3D::get_collider(int p_collision_index) const {
	ERR_FAIL_INDEX_V(p_collision_index, result.collision_count, nullptr);
	return ObjectDB::get_instance(result.collisions[p_collision_index].collider_id);
}

int PhysicsTestMotionResult3D::get_collider_shape(int p_collision_index) const {
	ERR_FAIL_INDEX_V(p_collision_index, result.collision_count, 0);
	return result.collisions[p_collision_index].collider_shape;
}

int PhysicsTestMotionResult3D::get_collision_local_shape(int p_collision_index) const {
	ERR_FAIL_INDEX_V(p_collision_index, result.collision_count, 0);
	return result.collisions[p_collision_index].local_shape;
}

real_t PhysicsTestMotionResult3D::get_collision_depth(int p_collision_index) const {
	ERR_FAIL_INDEX_V(p_collision_index, result.collision_count, 0.0);
	return result.collisions[p_collision_index].depth;
}

void PhysicsTestMotionResult3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_travel"), &PhysicsTestMotionResult3D::get_travel);
	ClassDB::bind_method(D_METHOD("get_remainder"), &PhysicsTestMotionResult3D::get_remainder);
	ClassDB::bind_method(D_METHOD("get_collision_safe_fraction"), &PhysicsTestMotionResult3D::get_collision_safe_fraction);
	ClassDB::bind_method(D_METHOD("get_collision_unsafe_fraction"), &PhysicsTestMotionResult3D::get_collision_unsafe_fraction);
	ClassDB::bind_method(D_METHOD("get_collision_count"), &PhysicsTestMotionResult3D::get_collision_count);
	ClassDB::bind_method(D_METHOD("get_collision_point", "collision_index"), &PhysicsTestMotionResult3D::get_collision_point, DEFVAL(0));
	ClassDB::bind_method(D_METHOD("get_collision_normal", "collision_index"), &PhysicsTestMotionResult3D::get_collision_normal, DEFVAL(0));
	ClassDB::bind_method(D_METHOD("get_collider_velocity", "collision_index"), &PhysicsTestMotionResult3D::get_collider_velocity, DEFVAL(0));
	ClassDB::bind_method(D_METHOD("get_collider_id", "collision_index"), &PhysicsTestMotionResult3D::get_collider_id, DEFVAL(0));
	ClassDB::bind_method(D_METHOD("get_collider_rid", "collision_index"), &PhysicsTestMotionResult3D::get_collider_rid, DEFVAL(0));
	ClassDB::bind_method(D_METHOD("get_collider", "collision_index"), &PhysicsTestMotionResult3D::get_collider, DEFVAL(0));
	ClassDB::bind_method(D_METHOD("get_collider_shape", "collision_index"), &PhysicsTestMotionResult3D::get_collider_shape, DEFVAL(0));
	ClassDB::bind_method(D_METHOD("get_collision_local_shape", "collision_index"), &PhysicsTestMotionResult3D::get_collision_local_shape, DEFVAL(0));
	ClassDB::bind_method(D_METHOD("get_collision_depth", "collision_index"), &PhysicsTestMotionResult3D::get_collision_depth, DEFVAL(0));
}

PhysicsServer3D *PhysicsServer3D::singleton = nullptr;

void PhysicsServer3DRenderingServerHandler::set_vertex(int p_vertex_id, const Vector3 &p_vertex) {
	_zvvirtual__set_vertex_call(nullptr, p_vertex_id, p_vertex);
}

void PhysicsServer3DRenderingServerHandler::set_normal(int p_vertex_id, const Vector3 &p_normal) {
	_zvvirtual__set_normal_call(nullptr, p_vertex_id, p_normal);
}

void PhysicsServer3DRenderingServerHandler::set_aabb(const AABB &p_aabb) {
	_zvvirtual__set_aabb_call(nullptr, p_aabb);
}

void PhysicsServer3DRenderingServerHandler::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_vertex", "vertex_id", "vertex"), &PhysicsServer3DRenderingServerHandler::set_vertex);
	ClassDB::bind_method(D_METHOD("set_normal", "vertex_id", "normal"), &PhysicsServer3DRenderingServerHandler::set_normal);
	ClassDB::bind_method(D_METHOD("set_aabb", "aabb"), &PhysicsServer3DRenderingServerHandler::set_aabb);

	const StringName cls = get_class_static();
	typedef ZVVirtualCall<void(int, const Vector3 &)> VertexCall;
	ClassDB::add_virtual_method(cls, VertexCall::make_info("_set_vertex", ZVVIRTUAL_REQUIRED), true, { "vertex_id", "vertex" });
	ClassDB::add_virtual_method(cls, VertexCall::make_info("_set_normal", ZVVIRTUAL_REQUIRED), true, { "vertex_id", "normal" });
	ClassDB::add_virtual_method(cls, ZVVirtualCall<void(const AABB &)>::make_info("_set_aabb", ZVVIRTUAL_REQUIRED), true, { "aabb" });
}

RID PhysicsServer3D::shape_create(ShapeType p_shape) {
	switch (p_shape) {
		case SHAPE_WORLD_BOUNDARY:
			return world_boundary_shape_create();
		case SHAPE_SEPARATION_RAY:
			return separation_ray_shape_create();
		case SHAPE_SPHERE:
			return sphere_shape_create();
		case SHAPE_BOX:
			return box_shape_create();
		case SHAPE_CAPSULE:
			return capsule_shape_create();
		case SHAPE_CYLINDER:
			return cylinder_shape_create();
		case SHAPE_CONVEX_POLYGON:
			return convex_polygon_shape_create();
		case SHAPE_CONCAVE_POLYGON:
			return concave_polygon_shape_create();
		case SHAPE_HEIGHTMAP:
			return heightmap_shape_create();
		case SHAPE_CUSTOM:
			return custom_shape_create();
		default:
			// Soft bodies are not shapes of their own.
			return RID();
	}
}

bool PhysicsServer3D::_body_test_motion(RID p_body, const Ref<PhysicsTestMotionParameters3D> &p_parameters, const Ref<PhysicsTestMotionResult3D> &p_result) {
	ERR_FAIL_COND_V(p_parameters.is_null(), false);

	MotionResult *result_ptr = nullptr;
	if (p_result.is_valid()) {
		result_ptr = p_result->get_result_ptr();
	}

	return body_test_motion(p_body, p_parameters->get_parameters(), result_ptr);
}

void PhysicsServer3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("body_test_motion"), &PhysicsServer3D::_body_test_motion, DEFVAL(Variant()));
	ClassDB::bind_method(D_METHOD("world_boundary_shape_create"), &PhysicsServer3D::world_boundary_shape_create);
	ClassDB::bind_method(D_METHOD("separation_ray_shape_create"), &PhysicsServer3D::separation_ray_shape_create);
	ClassDB::bind_method(D_METHOD("sphere_shape_create"), &PhysicsServer3D::sphere_shape_create);
	ClassDB::bind_method(D_METHOD("box_shape_create"), &PhysicsServer3D::box_shape_create);
	ClassDB::bind_method(D_METHOD("capsule_shape_create"), &PhysicsServer3D::capsule_shape_create);
	ClassDB::bind_method(D_METHOD("cylinder_shape_create"), &PhysicsServer3D::cylinder_shape_create);
	ClassDB::bind_method(D_METHOD("convex_polygon_shape_create"), &PhysicsServer3D::convex_polygon_shape_create);
	ClassDB::bind_method(D_METHOD("concave_polygon_shape_create"), &PhysicsServer3D::concave_polygon_shape_create);
	ClassDB::bind_method(D_METHOD("heightmap_shape_create"), &PhysicsServer3D::heightmap_shape_create);
	ClassDB::bind_method(D_METHOD("custom_shape_create"), &PhysicsServer3D::custom_shape_create);
	ClassDB::bind_method(D_METHOD("shape_set_data"), &PhysicsServer3D::shape_set_data);
	ClassDB::bind_method(D_METHOD("shape_get_type"), &PhysicsServer3D::shape_get_type);
	ClassDB::bind_method(D_METHOD("shape_get_data"), &PhysicsServer3D::shape_get_data);
	ClassDB::bind_method(D_METHOD("shape_set_margin"), &PhysicsServer3D::shape_set_margin);
	ClassDB::bind_method(D_METHOD("shape_get_margin"), &PhysicsServer3D::shape_get_margin);
	ClassDB::bind_method(D_METHOD("space_create"), &PhysicsServer3D::space_create);
	ClassDB::bind_method(D_METHOD("space_set_active"), &PhysicsServer3D::space_set_active);
	ClassDB::bind_method(D_METHOD("space_is_active"), &PhysicsServer3D::space_is_active);
	ClassDB::bind_method(D_METHOD("space_set_param"), &PhysicsServer3D::space_set_param);
	ClassDB::bind_method(D_METHOD("space_get_param"), &PhysicsServer3D::space_get_param);
	ClassDB::bind_method(D_METHOD("space_get_direct_state"), &PhysicsServer3D::space_get_direct_state);
	ClassDB::bind_method(D_METHOD("area_create"), &PhysicsServer3D::area_create);
	ClassDB::bind_method(D_METHOD("area_set_space"), &PhysicsServer3D::area_set_space);
	ClassDB::bind_method(D_METHOD("area_get_space"), &PhysicsServer3D::area_get_space);
	ClassDB::bind_method(D_METHOD("area_add_shape"), &PhysicsServer3D::area_add_shape, DEFVAL(Transform3D()), DEFVAL(false));
	ClassDB::bind_method(D_METHOD("area_set_shape"), &PhysicsServer3D::area_set_shape);
	ClassDB::bind_method(D_METHOD("area_set_shape_transform"), &PhysicsServer3D::area_set_shape_transform);
	ClassDB::bind_method(D_METHOD("area_get_shape_count"), &PhysicsServer3D::area_get_shape_count);
	ClassDB::bind_method(D_METHOD("area_get_shape"), &PhysicsServer3D::area_get_shape);
	ClassDB::bind_method(D_METHOD("area_get_shape_transform"), &PhysicsServer3D::area_get_shape_transform);
	ClassDB::bind_method(D_METHOD("area_remove_shape"), &PhysicsServer3D::area_remove_shape);
	ClassDB::bind_method(D_METHOD("area_clear_shapes"), &PhysicsServer3D::area_clear_shapes);
	ClassDB::bind_method(D_METHOD("area_set_shape_disabled"), &PhysicsServer3D::area_set_shape_disabled);
	ClassDB::bind_method(D_METHOD("area_attach_object_instance_id"), &PhysicsServer3D::area_attach_object_instance_id);
	ClassDB::bind_method(D_METHOD("area_get_object_instance_id"), &PhysicsServer3D::area_get_object_instance_id);
	ClassDB::bind_method(D_METHOD("area_set_param"), &PhysicsServer3D::area_set_param);
	ClassDB::bind_method(D_METHOD("area_set_transform"), &PhysicsServer3D::area_set_transform);
	ClassDB::bind_method(D_METHOD("area_get_param"), &PhysicsServer3D::area_get_param);
	ClassDB::bind_method(D_METHOD("area_get_transform"), &PhysicsServer3D::area_get_transform);
	ClassDB::bind_method(D_METHOD("area_set_collision_layer"), &PhysicsServer3D::area_set_collision_layer);
	ClassDB::bind_method(D_METHOD("area_get_collision_layer"), &PhysicsServer3D::area_get_collision_layer);
	ClassDB::bind_method(D_METHOD("area_set_collision_mask"), &PhysicsServer3D::area_set_collision_mask);
	ClassDB::bind_method(D_METHOD("area_get_collision_mask"), &PhysicsServer3D::area_get_collision_mask);
	ClassDB::bind_method(D_METHOD("area_set_monitorable"), &PhysicsServer3D::area_set_monitorable);
	ClassDB::bind_method(D_METHOD("area_set_monitor_callback"), &PhysicsServer3D::area_set_monitor_callback);
	ClassDB::bind_method(D_METHOD("area_set_area_monitor_callback"), &PhysicsServer3D::area_set_area_monitor_callback);
	ClassDB::bind_method(D_METHOD("area_set_ray_pickable"), &PhysicsServer3D::area_set_ray_pickable);
	ClassDB::bind_method(D_METHOD("body_create"), &PhysicsServer3D::body_create);
	ClassDB::bind_method(D_METHOD("body_set_space"), &PhysicsServer3D::body_set_space);
	ClassDB::bind_method(D_METHOD("body_get_space"), &PhysicsServer3D::body_get_space);
	ClassDB::bind_method(D_METHOD("body_set_mode"), &PhysicsServer3D::body_set_mode);
	ClassDB::bind_method(D_METHOD("body_get_mode"), &PhysicsServer3D::body_get_mode);
	ClassDB::bind_method(D_METHOD("body_add_shape"), &PhysicsServer3D::body_add_shape, DEFVAL(Transform3D()), DEFVAL(false));
	ClassDB::bind_method(D_METHOD("body_set_shape"), &PhysicsServer3D::body_set_shape);
	ClassDB::bind_method(D_METHOD("body_set_shape_transform"), &PhysicsServer3D::body_set_shape_transform);
	ClassDB::bind_method(D_METHOD("body_get_shape_count"), &PhysicsServer3D::body_get_shape_count);
	ClassDB::bind_method(D_METHOD("body_get_shape"), &PhysicsServer3D::body_get_shape);
	ClassDB::bind_method(D_METHOD("body_get_shape_transform"), &PhysicsServer3D::body_get_shape_transform);
	ClassDB::bind_method(D_METHOD("body_remove_shape"), &PhysicsServer3D::body_remove_shape);
	ClassDB::bind_method(D_METHOD("body_clear_shapes"), &PhysicsServer3D::body_clear_shapes);
	ClassDB::bind_method(D_METHOD("body_set_shape_disabled"), &PhysicsServer3D::body_set_shape_disabled);
	ClassDB::bind_method(D_METHOD("body_attach_object_instance_id"), &PhysicsServer3D::body_attach_object_instance_id);
	ClassDB::bind_method(D_METHOD("body_get_object_instance_id"), &PhysicsServer3D::body_get_object_instance_id);
	ClassDB::bind_method(D_METHOD("body_set_enable_continuous_collision_detection"), &PhysicsServer3D::body_set_enable_continuous_collision_detection);
	ClassDB::bind_method(D_METHOD("body_is_continuous_collision_detection_enabled"), &PhysicsServer3D::body_is_continuous_collision_detection_enabled);
	ClassDB::bind_method(D_METHOD("body_set_collision_layer"), &PhysicsServer3D::body_set_collision_layer);
	ClassDB::bind_method(D_METHOD("body_get_collision_layer"), &PhysicsServer3D::body_get_collision_layer);
	ClassDB::bind_method(D_METHOD("body_set_collision_mask"), &PhysicsServer3D::body_set_collision_mask);
	ClassDB::bind_method(D_METHOD("body_get_collision_mask"), &PhysicsServer3D::body_get_collision_mask);
	ClassDB::bind_method(D_METHOD("body_set_collision_priority"), &PhysicsServer3D::body_set_collision_priority);
	ClassDB::bind_method(D_METHOD("body_get_collision_priority"), &PhysicsServer3D::body_get_collision_priority);
	ClassDB::bind_method(D_METHOD("body_set_param"), &PhysicsServer3D::body_set_param);
	ClassDB::bind_method(D_METHOD("body_get_param"), &PhysicsServer3D::body_get_param);
	ClassDB::bind_method(D_METHOD("body_reset_mass_properties"), &PhysicsServer3D::body_reset_mass_properties);
	ClassDB::bind_method(D_METHOD("body_set_state"), &PhysicsServer3D::body_set_state);
	ClassDB::bind_method(D_METHOD("body_get_state"), &PhysicsServer3D::body_get_state);
	ClassDB::bind_method(D_METHOD("body_apply_central_impulse"), &PhysicsServer3D::body_apply_central_impulse);
	ClassDB::bind_method(D_METHOD("body_apply_impulse"), &PhysicsServer3D::body_apply_impulse, DEFVAL(Vector3()));
	ClassDB::bind_method(D_METHOD("body_apply_torque_impulse"), &PhysicsServer3D::body_apply_torque_impulse);
	ClassDB::bind_method(D_METHOD("body_apply_central_force"), &PhysicsServer3D::body_apply_central_force);
	ClassDB::bind_method(D_METHOD("body_apply_force"), &PhysicsServer3D::body_apply_force, DEFVAL(Vector3()));
	ClassDB::bind_method(D_METHOD("body_apply_torque"), &PhysicsServer3D::body_apply_torque);
	ClassDB::bind_method(D_METHOD("body_add_constant_central_force"), &PhysicsServer3D::body_add_constant_central_force);
	ClassDB::bind_method(D_METHOD("body_add_constant_force"), &PhysicsServer3D::body_add_constant_force, DEFVAL(Vector3()));
	ClassDB::bind_method(D_METHOD("body_add_constant_torque"), &PhysicsServer3D::body_add_constant_torque);
	ClassDB::bind_method(D_METHOD("body_set_constant_force"), &PhysicsServer3D::body_set_constant_force);
	ClassDB::bind_method(D_METHOD("body_get_constant_force"), &PhysicsServer3D::body_get_constant_force);
	ClassDB::bind_method(D_METHOD("body_set_constant_torque"), &PhysicsServer3D::body_set_constant_torque);
	ClassDB::bind_method(D_METHOD("body_get_constant_torque"), &PhysicsServer3D::body_get_constant_torque);
	ClassDB::bind_method(D_METHOD("body_set_axis_velocity"), &PhysicsServer3D::body_set_axis_velocity);
	ClassDB::bind_method(D_METHOD("body_set_axis_lock"), &PhysicsServer3D::body_set_axis_lock);
	ClassDB::bind_method(D_METHOD("body_is_axis_locked"), &PhysicsServer3D::body_is_axis_locked);
	ClassDB::bind_method(D_METHOD("body_add_collision_exception"), &PhysicsServer3D::body_add_collision_exception);
	ClassDB::bind_method(D_METHOD("body_remove_collision_exception"), &PhysicsServer3D::body_remove_collision_exception);
	ClassDB::bind_method(D_METHOD("body_set_max_contacts_reported"), &PhysicsServer3D::body_set_max_contacts_reported);
	ClassDB::bind_method(D_METHOD("body_get_max_contacts_reported"), &PhysicsServer3D::body_get_max_contacts_reported);
	ClassDB::bind_method(D_METHOD("body_set_omit_force_integration"), &PhysicsServer3D::body_set_omit_force_integration);
	ClassDB::bind_method(D_METHOD("body_is_omitting_force_integration"), &PhysicsServer3D::body_is_omitting_force_integration);
	ClassDB::bind_method(D_METHOD("body_set_state_sync_callback"), &PhysicsServer3D::body_set_state_sync_callback);
	ClassDB::bind_method(D_METHOD("body_set_force_integration_callback"), &PhysicsServer3D::body_set_force_integration_callback, DEFVAL(Variant()));
	ClassDB::bind_method(D_METHOD("body_set_ray_pickable"), &PhysicsServer3D::body_set_ray_pickable);
	ClassDB::bind_method(D_METHOD("body_get_direct_state"), &PhysicsServer3D::body_get_direct_state);
	ClassDB::bind_method(D_METHOD("soft_body_create"), &PhysicsServer3D::soft_body_create);
	ClassDB::bind_method(D_METHOD("soft_body_set_space"), &PhysicsServer3D::soft_body_set_space);
	ClassDB::bind_method(D_METHOD("soft_body_get_space"), &PhysicsServer3D::soft_body_get_space);
	ClassDB::bind_method(D_METHOD("soft_body_set_mesh"), &PhysicsServer3D::soft_body_set_mesh);
	ClassDB::bind_method(D_METHOD("soft_body_get_bounds"), &PhysicsServer3D::soft_body_get_bounds);
	ClassDB::bind_method(D_METHOD("soft_body_set_collision_layer"), &PhysicsServer3D::soft_body_set_collision_layer);
	ClassDB::bind_method(D_METHOD("soft_body_get_collision_layer"), &PhysicsServer3D::soft_body_get_collision_layer);
	ClassDB::bind_method(D_METHOD("soft_body_set_collision_mask"), &PhysicsServer3D::soft_body_set_collision_mask);
	ClassDB::bind_method(D_METHOD("soft_body_get_collision_mask"), &PhysicsServer3D::soft_body_get_collision_mask);
	ClassDB::bind_method(D_METHOD("soft_body_add_collision_exception"), &PhysicsServer3D::soft_body_add_collision_exception);
	ClassDB::bind_method(D_METHOD("soft_body_remove_collision_exception"), &PhysicsServer3D::soft_body_remove_collision_exception);
	ClassDB::bind_method(D_METHOD("soft_body_set_state"), &PhysicsServer3D::soft_body_set_state);
	ClassDB::bind_method(D_METHOD("soft_body_get_state"), &PhysicsServer3D::soft_body_get_state);
	ClassDB::bind_method(D_METHOD("soft_body_set_transform"), &PhysicsServer3D::soft_body_set_transform);
	ClassDB::bind_method(D_METHOD("soft_body_set_ray_pickable"), &PhysicsServer3D::soft_body_set_ray_pickable);
	ClassDB::bind_method(D_METHOD("soft_body_set_simulation_precision"), &PhysicsServer3D::soft_body_set_simulation_precision);
	ClassDB::bind_method(D_METHOD("soft_body_get_simulation_precision"), &PhysicsServer3D::soft_body_get_simulation_precision);
	ClassDB::bind_method(D_METHOD("soft_body_set_total_mass"), &PhysicsServer3D::soft_body_set_total_mass);
	ClassDB::bind_method(D_METHOD("soft_body_get_total_mass"), &PhysicsServer3D::soft_body_get_total_mass);
	ClassDB::bind_method(D_METHOD("soft_body_set_linear_stiffness"), &PhysicsServer3D::soft_body_set_linear_stiffness);
	ClassDB::bind_method(D_METHOD("soft_body_get_linear_stiffness"), &PhysicsServer3D::soft_body_get_linear_stiffness);
	ClassDB::bind_method(D_METHOD("soft_body_set_shrinking_factor"), &PhysicsServer3D::soft_body_set_shrinking_factor);
	ClassDB::bind_method(D_METHOD("soft_body_get_shrinking_factor"), &PhysicsServer3D::soft_body_get_shrinking_factor);
	ClassDB::bind_method(D_METHOD("soft_body_set_pressure_coefficient"), &PhysicsServer3D::soft_body_set_pressure_coefficient);
	ClassDB::bind_method(D_METHOD("soft_body_get_pressure_coefficient"), &PhysicsServer3D::soft_body_get_pressure_coefficient);
	ClassDB::bind_method(D_METHOD("soft_body_set_damping_coefficient"), &PhysicsServer3D::soft_body_set_damping_coefficient);
	ClassDB::bind_method(D_METHOD("soft_body_get_damping_coefficient"), &PhysicsServer3D::soft_body_get_damping_coefficient);
	ClassDB::bind_method(D_METHOD("soft_body_set_drag_coefficient"), &PhysicsServer3D::soft_body_set_drag_coefficient);
	ClassDB::bind_method(D_METHOD("soft_body_get_drag_coefficient"), &PhysicsServer3D::soft_body_get_drag_coefficient);
	ClassDB::bind_method(D_METHOD("soft_body_move_point"), &PhysicsServer3D::soft_body_move_point);
	ClassDB::bind_method(D_METHOD("soft_body_get_point_global_position"), &PhysicsServer3D::soft_body_get_point_global_position);
	ClassDB::bind_method(D_METHOD("soft_body_apply_point_impulse"), &PhysicsServer3D::soft_body_apply_point_impulse);
	ClassDB::bind_method(D_METHOD("soft_body_apply_point_force"), &PhysicsServer3D::soft_body_apply_point_force);
	ClassDB::bind_method(D_METHOD("soft_body_apply_central_impulse"), &PhysicsServer3D::soft_body_apply_central_impulse);
	ClassDB::bind_method(D_METHOD("soft_body_apply_central_force"), &PhysicsServer3D::soft_body_apply_central_force);
	ClassDB::bind_method(D_METHOD("soft_body_remove_all_pinned_points"), &PhysicsServer3D::soft_body_remove_all_pinned_points);
	ClassDB::bind_method(D_METHOD("soft_body_pin_point"), &PhysicsServer3D::soft_body_pin_point);
	ClassDB::bind_method(D_METHOD("soft_body_is_point_pinned"), &PhysicsServer3D::soft_body_is_point_pinned);
	ClassDB::bind_method(D_METHOD("joint_create"), &PhysicsServer3D::joint_create);
	ClassDB::bind_method(D_METHOD("joint_clear"), &PhysicsServer3D::joint_clear);
	ClassDB::bind_method(D_METHOD("joint_get_type"), &PhysicsServer3D::joint_get_type);
	ClassDB::bind_method(D_METHOD("joint_set_solver_priority"), &PhysicsServer3D::joint_set_solver_priority);
	ClassDB::bind_method(D_METHOD("joint_get_solver_priority"), &PhysicsServer3D::joint_get_solver_priority);
	ClassDB::bind_method(D_METHOD("joint_disable_collisions_between_bodies"), &PhysicsServer3D::joint_disable_collisions_between_bodies);
	ClassDB::bind_method(D_METHOD("joint_is_disabled_collisions_between_bodies"), &PhysicsServer3D::joint_is_disabled_collisions_between_bodies);
	ClassDB::bind_method(D_METHOD("joint_make_pin"), &PhysicsServer3D::joint_make_pin);
	ClassDB::bind_method(D_METHOD("pin_joint_set_param"), &PhysicsServer3D::pin_joint_set_param);
	ClassDB::bind_method(D_METHOD("pin_joint_get_param"), &PhysicsServer3D::pin_joint_get_param);
	ClassDB::bind_method(D_METHOD("pin_joint_set_local_a"), &PhysicsServer3D::pin_joint_set_local_a);
	ClassDB::bind_method(D_METHOD("pin_joint_get_local_a"), &PhysicsServer3D::pin_joint_get_local_a);
	ClassDB::bind_method(D_METHOD("pin_joint_set_local_b"), &PhysicsServer3D::pin_joint_set_local_b);
	ClassDB::bind_method(D_METHOD("pin_joint_get_local_b"), &PhysicsServer3D::pin_joint_get_local_b);
	ClassDB::bind_method(D_METHOD("joint_make_hinge"), &PhysicsServer3D::joint_make_hinge);
	ClassDB::bind_method(D_METHOD("hinge_joint_set_param"), &PhysicsServer3D::hinge_joint_set_param);
	ClassDB::bind_method(D_METHOD("hinge_joint_get_param"), &PhysicsServer3D::hinge_joint_get_param);
	ClassDB::bind_method(D_METHOD("hinge_joint_set_flag"), &PhysicsServer3D::hinge_joint_set_flag);
	ClassDB::bind_method(D_METHOD("hinge_joint_get_flag"), &PhysicsServer3D::hinge_joint_get_flag);
	ClassDB::bind_method(D_METHOD("joint_make_slider"), &PhysicsServer3D::joint_make_slider);
	ClassDB::bind_method(D_METHOD("slider_joint_set_param"), &PhysicsServer3D::slider_joint_set_param);
	ClassDB::bind_method(D_METHOD("slider_joint_get_param"), &PhysicsServer3D::slider_joint_get_param);
	ClassDB::bind_method(D_METHOD("joint_make_cone_twist"), &PhysicsServer3D::joint_make_cone_twist);
	ClassDB::bind_method(D_METHOD("cone_twist_joint_set_param"), &PhysicsServer3D::cone_twist_joint_set_param);
	ClassDB::bind_method(D_METHOD("cone_twist_joint_get_param"), &PhysicsServer3D::cone_twist_joint_get_param);
	ClassDB::bind_method(D_METHOD("joint_make_generic_6dof"), &PhysicsServer3D::joint_make_generic_6dof);
	ClassDB::bind_method(D_METHOD("generic_6dof_joint_set_param"), &PhysicsServer3D::generic_6dof_joint_set_param);
	ClassDB::bind_method(D_METHOD("generic_6dof_joint_get_param"), &PhysicsServer3D::generic_6dof_joint_get_param);
	ClassDB::bind_method(D_METHOD("generic_6dof_joint_set_flag"), &PhysicsServer3D::generic_6dof_joint_set_flag);
	ClassDB::bind_method(D_METHOD("generic_6dof_joint_get_flag"), &PhysicsServer3D::generic_6dof_joint_get_flag);
	ClassDB::bind_method(D_METHOD("free_rid"), &PhysicsServer3D::free_rid);
	ClassDB::bind_method(D_METHOD("set_active"), &PhysicsServer3D::set_active);
	ClassDB::bind_method(D_METHOD("get_process_info"), &PhysicsServer3D::get_process_info);

	const StringName cls = get_class_static();
	auto constants = [&cls](const char *p_enum, std::initializer_list<std::pair<const char *, int64_t>> p_values) {
		for (const auto &value : p_values) {
			ClassDB::bind_integer_constant(cls, p_enum, value.first, value.second);
		}
	};
	constants("JointType", { { "JOINT_TYPE_PIN", JOINT_TYPE_PIN }, { "JOINT_TYPE_HINGE", JOINT_TYPE_HINGE }, { "JOINT_TYPE_SLIDER", JOINT_TYPE_SLIDER }, { "JOINT_TYPE_CONE_TWIST", JOINT_TYPE_CONE_TWIST }, { "JOINT_TYPE_6DOF", JOINT_TYPE_6DOF }, { "JOINT_TYPE_MAX", JOINT_TYPE_MAX } });
	constants("PinJointParam", { { "PIN_JOINT_BIAS", PIN_JOINT_BIAS }, { "PIN_JOINT_DAMPING", PIN_JOINT_DAMPING }, { "PIN_JOINT_IMPULSE_CLAMP", PIN_JOINT_IMPULSE_CLAMP } });
	constants("HingeJointParam", { { "HINGE_JOINT_BIAS", HINGE_JOINT_BIAS }, { "HINGE_JOINT_LIMIT_UPPER", HINGE_JOINT_LIMIT_UPPER }, { "HINGE_JOINT_LIMIT_LOWER", HINGE_JOINT_LIMIT_LOWER }, { "HINGE_JOINT_LIMIT_BIAS", HINGE_JOINT_LIMIT_BIAS }, { "HINGE_JOINT_LIMIT_SOFTNESS", HINGE_JOINT_LIMIT_SOFTNESS }, { "HINGE_JOINT_LIMIT_RELAXATION", HINGE_JOINT_LIMIT_RELAXATION }, { "HINGE_JOINT_MOTOR_TARGET_VELOCITY", HINGE_JOINT_MOTOR_TARGET_VELOCITY }, { "HINGE_JOINT_MOTOR_MAX_IMPULSE", HINGE_JOINT_MOTOR_MAX_IMPULSE } });
	constants("HingeJointFlag", { { "HINGE_JOINT_FLAG_USE_LIMIT", HINGE_JOINT_FLAG_USE_LIMIT }, { "HINGE_JOINT_FLAG_ENABLE_MOTOR", HINGE_JOINT_FLAG_ENABLE_MOTOR } });
	constants("SliderJointParam", { { "SLIDER_JOINT_LINEAR_LIMIT_UPPER", SLIDER_JOINT_LINEAR_LIMIT_UPPER }, { "SLIDER_JOINT_LINEAR_LIMIT_LOWER", SLIDER_JOINT_LINEAR_LIMIT_LOWER }, { "SLIDER_JOINT_LINEAR_LIMIT_SOFTNESS", SLIDER_JOINT_LINEAR_LIMIT_SOFTNESS }, { "SLIDER_JOINT_LINEAR_LIMIT_RESTITUTION", SLIDER_JOINT_LINEAR_LIMIT_RESTITUTION }, { "SLIDER_JOINT_LINEAR_LIMIT_DAMPING", SLIDER_JOINT_LINEAR_LIMIT_DAMPING }, { "SLIDER_JOINT_LINEAR_MOTION_SOFTNESS", SLIDER_JOINT_LINEAR_MOTION_SOFTNESS }, { "SLIDER_JOINT_LINEAR_MOTION_RESTITUTION", SLIDER_JOINT_LINEAR_MOTION_RESTITUTION }, { "SLIDER_JOINT_LINEAR_MOTION_DAMPING", SLIDER_JOINT_LINEAR_MOTION_DAMPING }, { "SLIDER_JOINT_LINEAR_ORTHOGONAL_SOFTNESS", SLIDER_JOINT_LINEAR_ORTHOGONAL_SOFTNESS }, { "SLIDER_JOINT_LINEAR_ORTHOGONAL_RESTITUTION", SLIDER_JOINT_LINEAR_ORTHOGONAL_RESTITUTION }, { "SLIDER_JOINT_LINEAR_ORTHOGONAL_DAMPING", SLIDER_JOINT_LINEAR_ORTHOGONAL_DAMPING }, { "SLIDER_JOINT_ANGULAR_LIMIT_UPPER", SLIDER_JOINT_ANGULAR_LIMIT_UPPER }, { "SLIDER_JOINT_ANGULAR_LIMIT_LOWER", SLIDER_JOINT_ANGULAR_LIMIT_LOWER }, { "SLIDER_JOINT_ANGULAR_LIMIT_SOFTNESS", SLIDER_JOINT_ANGULAR_LIMIT_SOFTNESS }, { "SLIDER_JOINT_ANGULAR_LIMIT_RESTITUTION", SLIDER_JOINT_ANGULAR_LIMIT_RESTITUTION }, { "SLIDER_JOINT_ANGULAR_LIMIT_DAMPING", SLIDER_JOINT_ANGULAR_LIMIT_DAMPING }, { "SLIDER_JOINT_ANGULAR_MOTION_SOFTNESS", SLIDER_JOINT_ANGULAR_MOTION_SOFTNESS }, { "SLIDER_JOINT_ANGULAR_MOTION_RESTITUTION", SLIDER_JOINT_ANGULAR_MOTION_RESTITUTION }, { "SLIDER_JOINT_ANGULAR_MOTION_DAMPING", SLIDER_JOINT_ANGULAR_MOTION_DAMPING }, { "SLIDER_JOINT_ANGULAR_ORTHOGONAL_SOFTNESS", SLIDER_JOINT_ANGULAR_ORTHOGONAL_SOFTNESS }, { "SLIDER_JOINT_ANGULAR_ORTHOGONAL_RESTITUTION", SLIDER_JOINT_ANGULAR_ORTHOGONAL_RESTITUTION }, { "SLIDER_JOINT_ANGULAR_ORTHOGONAL_DAMPING", SLIDER_JOINT_ANGULAR_ORTHOGONAL_DAMPING }, { "SLIDER_JOINT_MAX", SLIDER_JOINT_MAX } });
	constants("ConeTwistJointParam", { { "CONE_TWIST_JOINT_SWING_SPAN", CONE_TWIST_JOINT_SWING_SPAN }, { "CONE_TWIST_JOINT_TWIST_SPAN", CONE_TWIST_JOINT_TWIST_SPAN }, { "CONE_TWIST_JOINT_BIAS", CONE_TWIST_JOINT_BIAS }, { "CONE_TWIST_JOINT_SOFTNESS", CONE_TWIST_JOINT_SOFTNESS }, { "CONE_TWIST_JOINT_RELAXATION", CONE_TWIST_JOINT_RELAXATION } });
	constants("G6DOFJointAxisParam", { { "G6DOF_JOINT_LINEAR_LOWER_LIMIT", G6DOF_JOINT_LINEAR_LOWER_LIMIT }, { "G6DOF_JOINT_LINEAR_UPPER_LIMIT", G6DOF_JOINT_LINEAR_UPPER_LIMIT }, { "G6DOF_JOINT_LINEAR_LIMIT_SOFTNESS", G6DOF_JOINT_LINEAR_LIMIT_SOFTNESS }, { "G6DOF_JOINT_LINEAR_RESTITUTION", G6DOF_JOINT_LINEAR_RESTITUTION }, { "G6DOF_JOINT_LINEAR_DAMPING", G6DOF_JOINT_LINEAR_DAMPING }, { "G6DOF_JOINT_LINEAR_MOTOR_TARGET_VELOCITY", G6DOF_JOINT_LINEAR_MOTOR_TARGET_VELOCITY }, { "G6DOF_JOINT_LINEAR_MOTOR_FORCE_LIMIT", G6DOF_JOINT_LINEAR_MOTOR_FORCE_LIMIT }, { "G6DOF_JOINT_LINEAR_SPRING_STIFFNESS", G6DOF_JOINT_LINEAR_SPRING_STIFFNESS }, { "G6DOF_JOINT_LINEAR_SPRING_DAMPING", G6DOF_JOINT_LINEAR_SPRING_DAMPING }, { "G6DOF_JOINT_LINEAR_SPRING_EQUILIBRIUM_POINT", G6DOF_JOINT_LINEAR_SPRING_EQUILIBRIUM_POINT }, { "G6DOF_JOINT_ANGULAR_LOWER_LIMIT", G6DOF_JOINT_ANGULAR_LOWER_LIMIT }, { "G6DOF_JOINT_ANGULAR_UPPER_LIMIT", G6DOF_JOINT_ANGULAR_UPPER_LIMIT }, { "G6DOF_JOINT_ANGULAR_LIMIT_SOFTNESS", G6DOF_JOINT_ANGULAR_LIMIT_SOFTNESS }, { "G6DOF_JOINT_ANGULAR_DAMPING", G6DOF_JOINT_ANGULAR_DAMPING }, { "G6DOF_JOINT_ANGULAR_RESTITUTION", G6DOF_JOINT_ANGULAR_RESTITUTION }, { "G6DOF_JOINT_ANGULAR_FORCE_LIMIT", G6DOF_JOINT_ANGULAR_FORCE_LIMIT }, { "G6DOF_JOINT_ANGULAR_ERP", G6DOF_JOINT_ANGULAR_ERP }, { "G6DOF_JOINT_ANGULAR_MOTOR_TARGET_VELOCITY", G6DOF_JOINT_ANGULAR_MOTOR_TARGET_VELOCITY }, { "G6DOF_JOINT_ANGULAR_MOTOR_FORCE_LIMIT", G6DOF_JOINT_ANGULAR_MOTOR_FORCE_LIMIT }, { "G6DOF_JOINT_ANGULAR_SPRING_STIFFNESS", G6DOF_JOINT_ANGULAR_SPRING_STIFFNESS }, { "G6DOF_JOINT_ANGULAR_SPRING_DAMPING", G6DOF_JOINT_ANGULAR_SPRING_DAMPING }, { "G6DOF_JOINT_ANGULAR_SPRING_EQUILIBRIUM_POINT", G6DOF_JOINT_ANGULAR_SPRING_EQUILIBRIUM_POINT }, { "G6DOF_JOINT_MAX", G6DOF_JOINT_MAX } });
	constants("G6DOFJointAxisFlag", { { "G6DOF_JOINT_FLAG_ENABLE_LINEAR_LIMIT", G6DOF_JOINT_FLAG_ENABLE_LINEAR_LIMIT }, { "G6DOF_JOINT_FLAG_ENABLE_ANGULAR_LIMIT", G6DOF_JOINT_FLAG_ENABLE_ANGULAR_LIMIT }, { "G6DOF_JOINT_FLAG_ENABLE_ANGULAR_SPRING", G6DOF_JOINT_FLAG_ENABLE_ANGULAR_SPRING }, { "G6DOF_JOINT_FLAG_ENABLE_LINEAR_SPRING", G6DOF_JOINT_FLAG_ENABLE_LINEAR_SPRING }, { "G6DOF_JOINT_FLAG_ENABLE_MOTOR", G6DOF_JOINT_FLAG_ENABLE_MOTOR }, { "G6DOF_JOINT_FLAG_ENABLE_LINEAR_MOTOR", G6DOF_JOINT_FLAG_ENABLE_LINEAR_MOTOR }, { "G6DOF_JOINT_FLAG_MAX", G6DOF_JOINT_FLAG_MAX } });
	constants("ShapeType", { { "SHAPE_WORLD_BOUNDARY", SHAPE_WORLD_BOUNDARY }, { "SHAPE_SEPARATION_RAY", SHAPE_SEPARATION_RAY }, { "SHAPE_SPHERE", SHAPE_SPHERE }, { "SHAPE_BOX", SHAPE_BOX }, { "SHAPE_CAPSULE", SHAPE_CAPSULE }, { "SHAPE_CYLINDER", SHAPE_CYLINDER }, { "SHAPE_CONVEX_POLYGON", SHAPE_CONVEX_POLYGON }, { "SHAPE_CONCAVE_POLYGON", SHAPE_CONCAVE_POLYGON }, { "SHAPE_HEIGHTMAP", SHAPE_HEIGHTMAP }, { "SHAPE_SOFT_BODY", SHAPE_SOFT_BODY }, { "SHAPE_CUSTOM", SHAPE_CUSTOM } });
	constants("AreaParameter", { { "AREA_PARAM_GRAVITY_OVERRIDE_MODE", AREA_PARAM_GRAVITY_OVERRIDE_MODE }, { "AREA_PARAM_GRAVITY", AREA_PARAM_GRAVITY }, { "AREA_PARAM_GRAVITY_VECTOR", AREA_PARAM_GRAVITY_VECTOR }, { "AREA_PARAM_GRAVITY_IS_POINT", AREA_PARAM_GRAVITY_IS_POINT }, { "AREA_PARAM_GRAVITY_POINT_UNIT_DISTANCE", AREA_PARAM_GRAVITY_POINT_UNIT_DISTANCE }, { "AREA_PARAM_LINEAR_DAMP_OVERRIDE_MODE", AREA_PARAM_LINEAR_DAMP_OVERRIDE_MODE }, { "AREA_PARAM_LINEAR_DAMP", AREA_PARAM_LINEAR_DAMP }, { "AREA_PARAM_ANGULAR_DAMP_OVERRIDE_MODE", AREA_PARAM_ANGULAR_DAMP_OVERRIDE_MODE }, { "AREA_PARAM_ANGULAR_DAMP", AREA_PARAM_ANGULAR_DAMP }, { "AREA_PARAM_PRIORITY", AREA_PARAM_PRIORITY }, { "AREA_PARAM_WIND_FORCE_MAGNITUDE", AREA_PARAM_WIND_FORCE_MAGNITUDE }, { "AREA_PARAM_WIND_SOURCE", AREA_PARAM_WIND_SOURCE }, { "AREA_PARAM_WIND_DIRECTION", AREA_PARAM_WIND_DIRECTION }, { "AREA_PARAM_WIND_ATTENUATION_FACTOR", AREA_PARAM_WIND_ATTENUATION_FACTOR } });
	constants("AreaSpaceOverrideMode", { { "AREA_SPACE_OVERRIDE_DISABLED", AREA_SPACE_OVERRIDE_DISABLED }, { "AREA_SPACE_OVERRIDE_COMBINE", AREA_SPACE_OVERRIDE_COMBINE }, { "AREA_SPACE_OVERRIDE_COMBINE_REPLACE", AREA_SPACE_OVERRIDE_COMBINE_REPLACE }, { "AREA_SPACE_OVERRIDE_REPLACE", AREA_SPACE_OVERRIDE_REPLACE }, { "AREA_SPACE_OVERRIDE_REPLACE_COMBINE", AREA_SPACE_OVERRIDE_REPLACE_COMBINE } });
	constants("BodyMode", { { "BODY_MODE_STATIC", BODY_MODE_STATIC }, { "BODY_MODE_KINEMATIC", BODY_MODE_KINEMATIC }, { "BODY_MODE_RIGID", BODY_MODE_RIGID }, { "BODY_MODE_RIGID_LINEAR", BODY_MODE_RIGID_LINEAR } });
	constants("BodyParameter", { { "BODY_PARAM_BOUNCE", BODY_PARAM_BOUNCE }, { "BODY_PARAM_FRICTION", BODY_PARAM_FRICTION }, { "BODY_PARAM_MASS", BODY_PARAM_MASS }, { "BODY_PARAM_INERTIA", BODY_PARAM_INERTIA }, { "BODY_PARAM_CENTER_OF_MASS", BODY_PARAM_CENTER_OF_MASS }, { "BODY_PARAM_GRAVITY_SCALE", BODY_PARAM_GRAVITY_SCALE }, { "BODY_PARAM_LINEAR_DAMP_MODE", BODY_PARAM_LINEAR_DAMP_MODE }, { "BODY_PARAM_ANGULAR_DAMP_MODE", BODY_PARAM_ANGULAR_DAMP_MODE }, { "BODY_PARAM_LINEAR_DAMP", BODY_PARAM_LINEAR_DAMP }, { "BODY_PARAM_ANGULAR_DAMP", BODY_PARAM_ANGULAR_DAMP }, { "BODY_PARAM_MAX", BODY_PARAM_MAX } });
	constants("BodyDampMode", { { "BODY_DAMP_MODE_COMBINE", BODY_DAMP_MODE_COMBINE }, { "BODY_DAMP_MODE_REPLACE", BODY_DAMP_MODE_REPLACE } });
	constants("BodyState", { { "BODY_STATE_TRANSFORM", BODY_STATE_TRANSFORM }, { "BODY_STATE_LINEAR_VELOCITY", BODY_STATE_LINEAR_VELOCITY }, { "BODY_STATE_ANGULAR_VELOCITY", BODY_STATE_ANGULAR_VELOCITY }, { "BODY_STATE_SLEEPING", BODY_STATE_SLEEPING }, { "BODY_STATE_CAN_SLEEP", BODY_STATE_CAN_SLEEP } });
	constants("AreaBodyStatus", { { "AREA_BODY_ADDED", AREA_BODY_ADDED }, { "AREA_BODY_REMOVED", AREA_BODY_REMOVED } });
	constants("ProcessInfo", { { "INFO_ACTIVE_OBJECTS", INFO_ACTIVE_OBJECTS }, { "INFO_COLLISION_PAIRS", INFO_COLLISION_PAIRS }, { "INFO_ISLAND_COUNT", INFO_ISLAND_COUNT } });
	constants("SpaceParameter", { { "SPACE_PARAM_CONTACT_RECYCLE_RADIUS", SPACE_PARAM_CONTACT_RECYCLE_RADIUS }, { "SPACE_PARAM_CONTACT_MAX_SEPARATION", SPACE_PARAM_CONTACT_MAX_SEPARATION }, { "SPACE_PARAM_CONTACT_MAX_ALLOWED_PENETRATION", SPACE_PARAM_CONTACT_MAX_ALLOWED_PENETRATION }, { "SPACE_PARAM_CONTACT_DEFAULT_BIAS", SPACE_PARAM_CONTACT_DEFAULT_BIAS }, { "SPACE_PARAM_BODY_LINEAR_VELOCITY_SLEEP_THRESHOLD", SPACE_PARAM_BODY_LINEAR_VELOCITY_SLEEP_THRESHOLD }, { "SPACE_PARAM_BODY_ANGULAR_VELOCITY_SLEEP_THRESHOLD", SPACE_PARAM_BODY_ANGULAR_VELOCITY_SLEEP_THRESHOLD }, { "SPACE_PARAM_BODY_TIME_TO_SLEEP", SPACE_PARAM_BODY_TIME_TO_SLEEP }, { "SPACE_PARAM_SOLVER_ITERATIONS", SPACE_PARAM_SOLVER_ITERATIONS } });
	constants("BodyAxis", { { "BODY_AXIS_LINEAR_X", BODY_AXIS_LINEAR_X }, { "BODY_AXIS_LINEAR_Y", BODY_AXIS_LINEAR_Y }, { "BODY_AXIS_LINEAR_Z", BODY_AXIS_LINEAR_Z }, { "BODY_AXIS_ANGULAR_X", BODY_AXIS_ANGULAR_X }, { "BODY_AXIS_ANGULAR_Y", BODY_AXIS_ANGULAR_Y }, { "BODY_AXIS_ANGULAR_Z", BODY_AXIS_ANGULAR_Z } });
}

PhysicsServer3D::PhysicsServer3D() {
	singleton = this;

	// Defined by whichever server comes first; a wrapper's second definition keeps the stored values.
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::FLOAT, "physics/3d/default_gravity", PROPERTY_HINT_RANGE, U"-32,32,0.001,or_less,or_greater,suffix:m/s²"), 9.8);
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::VECTOR3, "physics/3d/default_gravity_vector", PROPERTY_HINT_RANGE, "-10,10,0.001,or_less,or_greater"), Vector3(0, -1, 0));
	GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/3d/default_linear_damp", PROPERTY_HINT_RANGE, "0,100,0.001,or_greater"), 0.1);
	GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/3d/default_angular_damp", PROPERTY_HINT_RANGE, "0,100,0.001,or_greater"), 0.1);
	GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/3d/sleep_threshold_linear", PROPERTY_HINT_RANGE, "0,1,0.001,or_greater"), 0.1);
	GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/3d/sleep_threshold_angular", PROPERTY_HINT_RANGE, "0,90,0.1,radians_as_degrees"), Math::deg_to_rad(8.0));
	GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/3d/time_before_sleep", PROPERTY_HINT_RANGE, "0,5,0.01,or_greater"), 0.5);
	GLOBAL_DEF(PropertyInfo(Variant::INT, "physics/3d/solver/solver_iterations", PROPERTY_HINT_RANGE, "1,32,1,or_greater"), 16);
	GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/3d/solver/contact_recycle_radius", PROPERTY_HINT_RANGE, "0,0.1,0.001,or_greater"), 0.01);
	GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/3d/solver/contact_max_separation", PROPERTY_HINT_RANGE, "0,0.1,0.001,or_greater"), 0.05);
	GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/3d/solver/contact_max_allowed_penetration", PROPERTY_HINT_RANGE, "0.001,0.1,0.001,or_greater"), 0.01);
	GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/3d/solver/default_contact_bias", PROPERTY_HINT_RANGE, "0,1,0.01"), 0.8);
}

PhysicsServer3D::~PhysicsServer3D() {
	singleton = nullptr;
}

PhysicsServer3DManager *PhysicsServer3DManager::singleton = nullptr;
const String PhysicsServer3DManager::setting_property_name("physics/3d/physics_engine");

void PhysicsServer3DManager::on_servers_changed() {
	// Engines registered later are listed first, right after the default entry.
	String physics_servers_str("DEFAULT");
	for (int i = get_servers_count() - 1; 0 <= i; --i) {
		physics_servers_str += "," + get_server_name(i);
	}
	ProjectSettings::get_singleton()->set_custom_property_info(PropertyInfo(Variant::STRING, setting_property_name, PROPERTY_HINT_ENUM, physics_servers_str));
	ProjectSettings::get_singleton()->set_restart_if_changed(setting_property_name, true);
	ProjectSettings::get_singleton()->set_as_basic(setting_property_name, true);
}

void PhysicsServer3DManager::_bind_methods() {
	ClassDB::bind_method(D_METHOD("register_server", "name", "create_callback"), &PhysicsServer3DManager::register_server);
	ClassDB::bind_method(D_METHOD("set_default_server", "name", "priority"), &PhysicsServer3DManager::set_default_server);
}

void PhysicsServer3DManager::register_server(const String &p_name, const Callable &p_create_callback) {
	ERR_FAIL_COND(find_server_id(p_name) != -1);
	physics_servers.push_back(ClassInfo{ p_name, p_create_callback });
	on_servers_changed();
}

void PhysicsServer3DManager::set_default_server(const String &p_name, int p_priority) {
	const int id = find_server_id(p_name);
	ERR_FAIL_COND(id == -1);
	// An equal priority keeps the engine proposed first.
	if (default_server_priority < p_priority) {
		default_server_id = id;
		default_server_priority = p_priority;
	}
}

int PhysicsServer3DManager::find_server_id(const String &p_name) {
	for (int i = physics_servers.size() - 1; 0 <= i; --i) {
		if (p_name == physics_servers[i].name) {
			return i;
		}
	}
	return -1;
}

int PhysicsServer3DManager::get_servers_count() {
	return physics_servers.size();
}

String PhysicsServer3DManager::get_server_name(int p_id) {
	ERR_FAIL_INDEX_V(p_id, get_servers_count(), "");
	return physics_servers[p_id].name;
}

static PhysicsServer3D *_create_physics_server_3d(const Callable &p_creator, Callable::CallError &r_error) {
	Variant ret;
	p_creator.callp(nullptr, 0, ret, r_error);
	if (r_error.error != Callable::CallError::CALL_OK) {
		return nullptr;
	}
	return Object::cast_to<PhysicsServer3D>(ret.get_validated_object());
}

PhysicsServer3D *PhysicsServer3DManager::new_default_server() {
	if (default_server_id == -1) {
		return nullptr;
	}
	Callable::CallError ce;
	PhysicsServer3D *server = _create_physics_server_3d(physics_servers[default_server_id].create_callback, ce);
	ERR_FAIL_COND_V(ce.error != Callable::CallError::CALL_OK, nullptr);
	return server;
}

PhysicsServer3D *PhysicsServer3DManager::new_server(const String &p_name) {
	const int id = find_server_id(p_name);
	if (id == -1) {
		return nullptr;
	}
	Callable::CallError ce;
	PhysicsServer3D *server = _create_physics_server_3d(physics_servers[id].create_callback, ce);
	ERR_FAIL_COND_V(ce.error != Callable::CallError::CALL_OK, nullptr);
	return server;
}

PhysicsServer3DManager::PhysicsServer3DManager() {
	singleton = this;
}

PhysicsServer3DManager::~PhysicsServer3DManager() {
	singleton = nullptr;
}

