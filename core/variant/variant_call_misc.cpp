// Built-in methods of RID, NodePath, Callable, Signal, the transforms, AABB, Projection and Dictionary.

#include "core/variant/variant_call.h"

/* Adapters where the bound operation's shape differs from the method's */

static int64_t _callable_get_argument_count(Callable *p_self) {
	return p_self->get_argument_count();
}

static Callable _callable_bindv(Callable *p_self, const Array &p_arguments) {
	return p_self->bindv(p_arguments);
}

static Error _signal_connect(Signal *p_self, const Callable &p_callable, int64_t p_flags) {
	return p_self->connect(p_callable, uint32_t(p_flags));
}

static void _signal_disconnect(Signal *p_self, const Callable &p_callable) {
	p_self->disconnect(p_callable);
}

// Nil when the segment misses the box: a zero vector would be a valid point.
static Variant _aabb_intersects_segment(::AABB *p_self, const Vector3 &p_from, const Vector3 &p_to) {
	Vector3 result;
	if (p_self->intersects_segment(p_from, p_to, &result)) {
		return result;
	}
	return Variant();
}

static Variant _aabb_intersects_ray(::AABB *p_self, const Vector3 &p_from, const Vector3 &p_dir) {
	Vector3 result;
	bool inside = false;
	if (p_self->intersects_ray(p_from, p_dir, inside, &result)) {
		if (inside) {
			return p_from;
		}
		return result;
	}
	return Variant();
}

// Any index is accepted: one that names no plane answers the zero plane. The enum
// parameter is only formed from a valid index.
static Plane _projection_get_projection_plane(Projection *p_self, int64_t p_plane) {
	if (p_plane < 0 || p_plane > Projection::PLANE_BOTTOM) {
		return Plane();
	}
	return p_self->get_projection_plane(Projection::Planes(p_plane));
}

/* Variable-argument methods */

static void _callable_call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	VariantInternal::get_callable(p_base)->callp(p_args, p_argcount, r_ret, r_error);
}

static void _callable_call_deferred(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	(void)r_ret;
	VariantInternal::get_callable(p_base)->call_deferredp(p_args, p_argcount);
	r_error.error = Callable::CallError::CALL_OK;
}

static void _callable_rpc(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	(void)r_ret;
	VariantInternal::get_callable(p_base)->rpcp(0, p_args, p_argcount, r_error);
}

static void _callable_rpc_id(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	(void)r_ret;
	if (p_argcount == 0) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return;
	}
	// No conversion: only an int names a peer.
	if (p_args[0]->get_type() != Variant::INT) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::INT;
		return;
	}
	const int peer_id = int32_t(*VariantInternal::get_int(p_args[0]));
	VariantInternal::get_callable(p_base)->rpcp(peer_id, &p_args[1], p_argcount - 1, r_error);
}

static void _callable_bind(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	r_ret = VariantInternal::get_callable(p_base)->bindp(p_args, p_argcount);
}

static void _signal_emit(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	(void)r_ret;
	// A signal whose object is gone emits nothing; that is not a call failure.
	VariantInternal::get_signal(p_base)->emit(p_args, p_argcount);
	r_error.error = Callable::CallError::CALL_OK;
}

/* Registration, in the order of the method lists */

void register_misc_builtin_methods() {
	/* RID */

	bind_method(::RID, is_valid, sarray(), varray());
	bind_method(::RID, get_id, sarray(), varray());

	/* NodePath */

	bind_method(NodePath, is_absolute, sarray(), varray());
	bind_method(NodePath, get_name_count, sarray(), varray());
	bind_method(NodePath, get_name, sarray(), varray());
	bind_method(NodePath, get_subname_count, sarray(), varray());
	bind_method(NodePath, hash, sarray(), varray());
	bind_method(NodePath, get_subname, sarray(), varray());
	bind_method(NodePath, get_concatenated_names, sarray(), varray());
	bind_method(NodePath, get_concatenated_subnames, sarray(), varray());
	bind_method(NodePath, slice, sarray(), varray(INT32_MAX));
	bind_method(NodePath, get_as_property_path, sarray(), varray());
	bind_method(NodePath, is_empty, sarray(), varray());

	/* Callable */

	bind_static_method(Callable, create, sarray(), varray());
	bind_method(Callable, callv, sarray(), varray());
	bind_method(Callable, is_null, sarray(), varray());
	bind_method(Callable, is_custom, sarray(), varray());
	bind_method(Callable, is_standard, sarray(), varray());
	bind_method(Callable, is_valid, sarray(), varray());
	bind_method(Callable, get_object, sarray(), varray());
	bind_method(Callable, get_object_id, sarray(), varray());
	bind_method(Callable, get_method, sarray(), varray());
	bind_function(Callable, get_argument_count, _callable_get_argument_count, sarray(), varray());
	bind_method(Callable, get_bound_arguments_count, sarray(), varray());
	bind_method(Callable, get_bound_arguments, sarray(), varray());
	bind_method(Callable, get_unbound_arguments_count, sarray(), varray());
	bind_method(Callable, hash, sarray(), varray());
	bind_functionnc(Callable, bindv, _callable_bindv, sarray(), varray());
	bind_method(Callable, unbind, sarray(), varray());

	bind_custom(Callable, call, _callable_call, true, Variant::NIL);
	bind_custom(Callable, call_deferred, _callable_call_deferred, false, Variant::NIL);
	bind_custom(Callable, rpc, _callable_rpc, false, Variant::NIL);
	bind_custom1(Callable, rpc_id, _callable_rpc_id, Variant::INT, "peer_id");
	bind_custom(Callable, bind, _callable_bind, true, Variant::CALLABLE);

	/* Signal */

	bind_method(Signal, is_null, sarray(), varray());
	bind_method(Signal, get_object, sarray(), varray());
	bind_method(Signal, get_object_id, sarray(), varray());
	bind_method(Signal, get_name, sarray(), varray());
	bind_functionnc(Signal, connect, _signal_connect, sarray(), varray(0));
	bind_functionnc(Signal, disconnect, _signal_disconnect, sarray(), varray());
	bind_method(Signal, is_connected, sarray(), varray());
	bind_method(Signal, get_connections, sarray(), varray());
	bind_method(Signal, has_connections, sarray(), varray());

	bind_custom(Signal, emit, _signal_emit, false, Variant::NIL);

	/* Transform2D */

	bind_method(Transform2D, inverse, sarray(), varray());
	bind_method(Transform2D, affine_inverse, sarray(), varray());
	bind_method(Transform2D, get_rotation, sarray(), varray());
	bind_method(Transform2D, get_origin, sarray(), varray());
	bind_method(Transform2D, get_scale, sarray(), varray());
	bind_method(Transform2D, get_skew, sarray(), varray());
	bind_method(Transform2D, orthonormalized, sarray(), varray());
	bind_method(Transform2D, rotated, sarray(), varray());
	bind_method(Transform2D, rotated_local, sarray(), varray());
	bind_method(Transform2D, scaled, sarray(), varray());
	bind_method(Transform2D, scaled_local, sarray(), varray());
	bind_method(Transform2D, translated, sarray(), varray());
	bind_method(Transform2D, translated_local, sarray(), varray());
	bind_method(Transform2D, determinant, sarray(), varray());
	bind_method(Transform2D, basis_xform, sarray(), varray());
	bind_method(Transform2D, basis_xform_inv, sarray(), varray());
	bind_method(Transform2D, interpolate_with, sarray(), varray());
	bind_method(Transform2D, is_conformal, sarray(), varray());
	bind_method(Transform2D, is_equal_approx, sarray(), varray());
	bind_method(Transform2D, is_finite, sarray(), varray());
	bind_method(Transform2D, looking_at, sarray(), varray(Vector2()));

	/* Basis */

	bind_method(Basis, inverse, sarray(), varray());
	bind_method(Basis, transposed, sarray(), varray());
	bind_method(Basis, orthonormalized, sarray(), varray());
	bind_method(Basis, determinant, sarray(), varray());
	bind_methodv(Basis, rotated, static_cast<Basis (Basis::*)(const Vector3 &, float) const>(&Basis::rotated), sarray(), varray());
	bind_method(Basis, scaled, sarray(), varray());
	bind_method(Basis, scaled_local, sarray(), varray());
	bind_method(Basis, get_scale, sarray(), varray());
	bind_method(Basis, get_euler, sarray(), varray((int64_t)EulerOrder::YXZ));
	bind_method(Basis, tdotx, sarray(), varray());
	bind_method(Basis, tdoty, sarray(), varray());
	bind_method(Basis, tdotz, sarray(), varray());
	bind_method(Basis, slerp, sarray(), varray());
	bind_method(Basis, is_conformal, sarray(), varray());
	bind_method(Basis, is_equal_approx, sarray(), varray());
	bind_method(Basis, is_finite, sarray(), varray());
	bind_method(Basis, get_rotation_quaternion, sarray(), varray());
	bind_static_method(Basis, looking_at, sarray(), varray(Vector3(0, 1, 0), false));
	bind_static_method(Basis, from_scale, sarray(), varray());
	bind_static_method(Basis, from_euler, sarray(), varray((int64_t)EulerOrder::YXZ));

	/* AABB */

	bind_method(::AABB, abs, sarray(), varray());
	bind_method(::AABB, get_center, sarray(), varray());
	bind_method(::AABB, get_volume, sarray(), varray());
	bind_method(::AABB, has_volume, sarray(), varray());
	bind_method(::AABB, has_surface, sarray(), varray());
	bind_method(::AABB, has_point, sarray(), varray());
	bind_method(::AABB, is_equal_approx, sarray(), varray());
	bind_method(::AABB, is_finite, sarray(), varray());
	bind_method(::AABB, intersects, sarray(), varray());
	bind_method(::AABB, encloses, sarray(), varray());
	bind_method(::AABB, intersects_plane, sarray(), varray());
	bind_method(::AABB, intersection, sarray(), varray());
	bind_method(::AABB, merge, sarray(), varray());
	bind_method(::AABB, expand, sarray(), varray());
	bind_method(::AABB, grow, sarray(), varray());
	bind_method(::AABB, get_support, sarray(), varray());
	bind_method(::AABB, get_longest_axis, sarray(), varray());
	bind_method(::AABB, get_longest_axis_index, sarray(), varray());
	bind_method(::AABB, get_longest_axis_size, sarray(), varray());
	bind_method(::AABB, get_shortest_axis, sarray(), varray());
	bind_method(::AABB, get_shortest_axis_index, sarray(), varray());
	bind_method(::AABB, get_shortest_axis_size, sarray(), varray());
	bind_method(::AABB, get_endpoint, sarray(), varray());
	bind_function(::AABB, intersects_segment, _aabb_intersects_segment, sarray(), varray());
	bind_function(::AABB, intersects_ray, _aabb_intersects_ray, sarray(), varray());

	/* Transform3D */

	bind_method(Transform3D, inverse, sarray(), varray());
	bind_method(Transform3D, affine_inverse, sarray(), varray());
	bind_method(Transform3D, orthonormalized, sarray(), varray());
	bind_method(Transform3D, rotated, sarray(), varray());
	bind_method(Transform3D, rotated_local, sarray(), varray());
	bind_method(Transform3D, scaled, sarray(), varray());
	bind_method(Transform3D, scaled_local, sarray(), varray());
	bind_method(Transform3D, translated, sarray(), varray());
	bind_method(Transform3D, translated_local, sarray(), varray());
	bind_method(Transform3D, looking_at, sarray(), varray(Vector3(0, 1, 0), false));
	bind_method(Transform3D, interpolate_with, sarray(), varray());
	bind_method(Transform3D, is_equal_approx, sarray(), varray());
	bind_method(Transform3D, is_finite, sarray(), varray());

	/* Projection */

	bind_static_method(Projection, create_depth_correction, sarray(), varray());
	bind_static_method(Projection, create_light_atlas_rect, sarray(), varray());
	bind_static_method(Projection, create_perspective, sarray(), varray(false));
	bind_static_method(Projection, create_perspective_hmd, sarray(), varray());
	bind_static_method(Projection, create_for_hmd, sarray(), varray());
	bind_static_method(Projection, create_orthogonal, sarray(), varray());
	bind_static_method(Projection, create_orthogonal_aspect, sarray(), varray(false));
	bind_static_method(Projection, create_frustum, sarray(), varray());
	bind_static_method(Projection, create_frustum_aspect, sarray(), varray(false));
	bind_static_method(Projection, create_fit_aabb, sarray(), varray());
	bind_method(Projection, determinant, sarray(), varray());
	bind_method(Projection, perspective_znear_adjusted, sarray(), varray());
	bind_function(Projection, get_projection_plane, _projection_get_projection_plane, sarray(), varray());
	bind_method(Projection, flipped_y, sarray(), varray());
	bind_method(Projection, jitter_offseted, sarray(), varray());
	bind_static_method(Projection, get_fovy, sarray(), varray());
	bind_method(Projection, get_z_far, sarray(), varray());
	bind_method(Projection, get_z_near, sarray(), varray());
	bind_method(Projection, get_aspect, sarray(), varray());
	bind_method(Projection, get_fov, sarray(), varray());
	bind_method(Projection, is_orthogonal, sarray(), varray());
	bind_method(Projection, get_viewport_half_extents, sarray(), varray());
	bind_method(Projection, get_far_plane_half_extents, sarray(), varray());
	bind_method(Projection, inverse, sarray(), varray());
	bind_method(Projection, get_pixels_per_meter, sarray(), varray());
	bind_method(Projection, get_lod_multiplier, sarray(), varray());

	/* Dictionary */

	bind_method(Dictionary, size, sarray(), varray());
	bind_method(Dictionary, is_empty, sarray(), varray());
	bind_method(Dictionary, clear, sarray(), varray());
	bind_method(Dictionary, assign, sarray(), varray());
	bind_method(Dictionary, sort, sarray(), varray());
	bind_method(Dictionary, merge, sarray(), varray(false));
	bind_method(Dictionary, merged, sarray(), varray(false));
	bind_method(Dictionary, has, sarray(), varray());
	bind_method(Dictionary, has_all, sarray(), varray());
	bind_method(Dictionary, find_key, sarray(), varray());
	bind_method(Dictionary, erase, sarray(), varray());
	bind_methodv(Dictionary, hash, static_cast<uint32_t (Dictionary::*)() const>(&Dictionary::hash), sarray(), varray());
	bind_method(Dictionary, keys, sarray(), varray());
	bind_method(Dictionary, values, sarray(), varray());
	bind_method(Dictionary, duplicate, sarray(), varray(false));
	bind_method(Dictionary, duplicate_deep, sarray(), varray(1));
	bind_method(Dictionary, get, sarray(), varray(Variant()));
	bind_method(Dictionary, get_or_add, sarray(), varray(Variant()));
	bind_method(Dictionary, set, sarray(), varray());
	bind_method(Dictionary, is_typed, sarray(), varray());
	bind_method(Dictionary, is_typed_key, sarray(), varray());
	bind_method(Dictionary, is_typed_value, sarray(), varray());
	bind_method(Dictionary, is_same_typed, sarray(), varray());
	bind_method(Dictionary, is_same_typed_key, sarray(), varray());
	bind_method(Dictionary, is_same_typed_value, sarray(), varray());
	bind_method(Dictionary, get_typed_key_builtin, sarray(), varray());
	bind_method(Dictionary, get_typed_value_builtin, sarray(), varray());
	bind_method(Dictionary, get_typed_key_class_name, sarray(), varray());
	bind_method(Dictionary, get_typed_value_class_name, sarray(), varray());
	bind_method(Dictionary, get_typed_key_script, sarray(), varray());
	bind_method(Dictionary, get_typed_value_script, sarray(), varray());
	bind_method(Dictionary, make_read_only, sarray(), varray());
	bind_method(Dictionary, is_read_only, sarray(), varray());
	bind_method(Dictionary, recursive_equal, sarray(), varray());
}
