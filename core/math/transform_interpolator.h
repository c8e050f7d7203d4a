#pragma once

// Blends the transform of the previous physics tick with the current one, for physics
// interpolation. Accepts any pair of transforms (scaled, mirrored, sheared, degenerate),
// chooses per pair how to blend the 3D basis, and never produces a zero axis.

#include "core/math/basis.h"
#include "core/math/quaternion.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector3.h"

class TransformInterpolation {
public:
	enum BasisBlendMethod : int32_t {
		BASIS_LERP, // Element-wise linear blend with a zero-axis guard.
		BASIS_SLERP, // Spherical blend of two rotations.
		BASIS_SCALED_SLERP, // Spherical blend of the orthonormalised bases, axis lengths blended linearly.
	};

	static void interpolate_transform_2d(const Transform2D &p_prev, const Transform2D &p_curr, Transform2D &r_result, float p_fraction);
	static void interpolate_transform_3d(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, float p_fraction);
	static void interpolate_transform_3d_with_method(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, float p_fraction, BasisBlendMethod p_method);

	static void interpolate_basis(const Basis &p_prev, const Basis &p_curr, Basis &r_result, float p_fraction);
	static void interpolate_basis_with_method(const Basis &p_prev, const Basis &p_curr, Basis &r_result, float p_fraction, BasisBlendMethod p_method);

	static BasisBlendMethod choose_basis_method(const Basis &p_a, const Basis &p_b);
	// p_basis is a working copy: it may be normalised.
	static BasisBlendMethod classify_basis(Basis &p_basis, bool p_force_normalize, Quaternion &r_quat);
	static bool is_orthogonal_tolerant(const Basis &p_basis, float p_epsilon);
	static bool columns_orthogonal_any_scale(const Basis &p_basis);

	static void basis_lerp_guarded(const Basis &p_prev, const Basis &p_curr, Basis &r_result, float p_fraction);
	static Basis basis_slerp_raw(const Basis &p_from, const Basis &p_to, float p_fraction);
	static void basis_scaled_slerp(Basis p_prev, Basis p_curr, Basis &r_result, float p_fraction);

	static Vector3 orthonormalize_columns(Basis &r_basis);
	static float normalize_with_length(Vector3 &r_vec);

	static Quaternion quat_from_basis_raw(const Basis &p_basis);
	static Quaternion quat_slerp_raw(const Quaternion &p_from, const Quaternion &p_to, float p_fraction);

	// A cheap fingerprint of a transform, not a hash.
	static float transform_3d_checksum(const Transform3D &p_transform);
};
