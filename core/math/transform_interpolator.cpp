#include "core/math/transform_interpolator.h"

void TransformInterpolation::interpolate_transform_2d(const Transform2D &p_prev, const Transform2D &p_curr, Transform2D &r_result, float p_fraction) {
	// A zero determinant counts as positive.
	const float det_prev = p_prev.determinant();
	const float det_curr = p_curr.determinant();
	if ((det_prev >= 0 && det_curr >= 0) || (det_prev < 0 && det_curr < 0)) {
		r_result = p_prev.interpolate_with(p_curr, p_fraction);
		return;
	}

	// The handedness flips between the ticks: blending the basis would pass through a
	// degenerate one, so take the current basis and blend only the origin.
	r_result.columns[0] = p_curr.columns[0];
	r_result.columns[1] = p_curr.columns[1];
	r_result.columns[2] = p_prev.columns[2].lerp(p_curr.columns[2], p_fraction);
}

void TransformInterpolation::interpolate_transform_3d(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, float p_fraction) {
	r_result.origin = p_prev.origin + ((p_curr.origin - p_prev.origin) * p_fraction);
	interpolate_basis(p_prev.basis, p_curr.basis, r_result.basis, p_fraction);
}

void TransformInterpolation::interpolate_transform_3d_with_method(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, float p_fraction, BasisBlendMethod p_method) {
	r_result.origin = p_prev.origin + ((p_curr.origin - p_prev.origin) * p_fraction);
	interpolate_basis_with_method(p_prev.basis, p_curr.basis, r_result.basis, p_fraction, p_method);
}

void TransformInterpolation::interpolate_basis(const Basis &p_prev, const Basis &p_curr, Basis &r_result, float p_fraction) {
	BasisBlendMethod method = choose_basis_method(p_prev, p_curr);
	interpolate_basis_with_method(p_prev, p_curr, r_result, p_fraction, method);
}

void TransformInterpolation::interpolate_basis_with_method(const Basis &p_prev, const Basis &p_curr, Basis &r_result, float p_fraction, BasisBlendMethod p_method) {
	switch (p_method) {
		case BASIS_SLERP: {
			r_result = basis_slerp_raw(p_prev, p_curr, p_fraction);
		} break;
		case BASIS_SCALED_SLERP: {
			basis_scaled_slerp(p_prev, p_curr, r_result, p_fraction);
		} break;
		default: {
			basis_lerp_guarded(p_prev, p_curr, r_result, p_fraction);
		} break;
	}
}

float TransformInterpolation::transform_3d_checksum(const Transform3D &p_transform) {
	const Vector3 &r0 = p_transform.basis.rows[0];
	const Vector3 &r1 = p_transform.basis.rows[1];
	const Vector3 &r2 = p_transform.basis.rows[2];
	const Vector3 &o = p_transform.origin;
	float sum_r0 = r0.x + r0.y + r0.z;
	float sum_r1 = r1.x + r1.y + r1.z;
	float sum_r2 = r2.x + r2.y + r2.z;
	float sum_o = o.x + o.y + o.z;
	return (sum_r1 + (sum_o - sum_r0)) - sum_r2;
}

void TransformInterpolation::basis_lerp_guarded(const Basis &p_prev, const Basis &p_curr, Basis &r_result, float p_fraction) {
	r_result = p_prev.lerp(p_curr, p_fraction);

	// A zero row would make the basis singular: keep every row non-zero, each repaired row
	// pointing along its own axis.
	for (int n = 0; n < 3; n++) {
		if (r_result.rows[n].length_squared() < 9.999999e-9f) {
			r_result.rows[n][n] = 1e-4f;
		}
	}
}

Quaternion TransformInterpolation::quat_slerp_raw(const Quaternion &p_from, const Quaternion &p_to, float p_fraction) {
	Quaternion to1;
	float omega, cosom, sinom, scale0, scale1;

	cosom = p_from.dot(p_to);

	// Take the short way round.
	if (cosom < 0.0f) {
		cosom = -cosom;
		to1 = -p_to;
	} else {
		to1 = p_to;
	}

	scale0 = 1.0f - p_fraction;
	scale1 = p_fraction;
	if ((1.0f - cosom) > 1e-5f) {
		omega = Math::acos(cosom);
		sinom = Math::sin(omega);
		scale0 = Math::sin((1.0f - p_fraction) * omega) / sinom;
		scale1 = Math::sin(p_fraction * omega) / sinom;
	}

	return Quaternion(
			scale0 * p_from.x + scale1 * to1.x,
			scale0 * p_from.y + scale1 * to1.y,
			scale0 * p_from.z + scale1 * to1.z,
			scale0 * p_from.w + scale1 * to1.w);
}

Basis TransformInterpolation::basis_slerp_raw(const Basis &p_from, const Basis &p_to, float p_fraction) {
	Quaternion from = quat_from_basis_raw(p_from);
	Quaternion to = quat_from_basis_raw(p_to);

	// set_quaternion divides by the squared length, so a non-unit result is still a rotation.
	Basis b;
	b.set_quaternion(quat_slerp_raw(from, to, p_fraction));
	return b;
}

Quaternion TransformInterpolation::quat_from_basis_raw(const Basis &p_basis) {
	const Basis &m = p_basis;
	float trace = m.rows[0][0] + m.rows[1][1] + m.rows[2][2];
	float temp[4];

	if (trace > 0.0f) {
		float s = Math::sqrt(trace + 1.0f);
		temp[3] = (s * 0.5f);
		s = 0.5f / s;

		temp[0] = ((m.rows[2][1] - m.rows[1][2]) * s);
		temp[1] = ((m.rows[0][2] - m.rows[2][0]) * s);
		temp[2] = ((m.rows[1][0] - m.rows[0][1]) * s);
	} else {
		int i = m.rows[0][0] < m.rows[1][1]
				? (m.rows[1][1] < m.rows[2][2] ? 2 : 1)
				: (m.rows[0][0] < m.rows[2][2] ? 2 : 0);
		int j = (i + 1) % 3;
		int k = (i + 2) % 3;

		float s = Math::sqrt(m.rows[i][i] - m.rows[j][j] - m.rows[k][k] + 1.0f);
		temp[i] = s * 0.5f;
		s = 0.5f / s;

		temp[3] = (m.rows[k][j] - m.rows[j][k]) * s;
		temp[j] = (m.rows[j][i] + m.rows[i][j]) * s;
		temp[k] = (m.rows[k][i] + m.rows[i][k]) * s;
	}

	return Quaternion(temp[0], temp[1], temp[2], temp[3]);
}

void TransformInterpolation::basis_scaled_slerp(Basis p_prev, Basis p_curr, Basis &r_result, float p_fraction) {
	Vector3 lengths_prev = orthonormalize_columns(p_prev);
	Vector3 lengths_curr = orthonormalize_columns(p_curr);

	r_result = basis_slerp_raw(p_prev, p_curr, p_fraction);

	// Reapply the blended axis lengths to the columns.
	Vector3 lengths_lerped = lengths_prev + ((lengths_curr - lengths_prev) * p_fraction);
	for (int i = 0; i < 3; i++) {
		r_result.rows[i][0] *= lengths_lerped.x;
		r_result.rows[i][1] *= lengths_lerped.y;
		r_result.rows[i][2] *= lengths_lerped.z;
	}
}

float TransformInterpolation::normalize_with_length(Vector3 &r_vec) {
	float lengthsq = r_vec.length_squared();
	if (lengthsq == 0) {
		r_vec.x = r_vec.y = r_vec.z = 0;
		return 0;
	}
	float length = Math::sqrt(lengthsq);
	r_vec.x /= length;
	r_vec.y /= length;
	r_vec.z /= length;
	return length;
}

Vector3 TransformInterpolation::orthonormalize_columns(Basis &r_basis) {
	// Gram-Schmidt that also returns the lengths it divided out.
	Vector3 x = r_basis.get_column(0);
	Vector3 y = r_basis.get_column(1);
	Vector3 z = r_basis.get_column(2);

	Vector3 lengths;

	lengths.x = normalize_with_length(x);
	y = (y - x * (x.dot(y)));
	lengths.y = normalize_with_length(y);
	z = (z - x * (x.dot(z)) - y * (y.dot(z)));
	lengths.z = normalize_with_length(z);

	r_basis.set_column(0, x);
	r_basis.set_column(1, y);
	r_basis.set_column(2, z);

	return lengths;
}

bool TransformInterpolation::is_orthogonal_tolerant(const Basis &p_basis, float p_epsilon) {
	// B * B^T must be the identity within the tolerance.
	const Vector3 *rows = p_basis.rows;
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			float value = rows[i].dot(rows[j]);
			float expected = (i == j) ? 1.0f : 0.0f;
			if (!Math::is_equal_approx(value, expected, p_epsilon)) {
				return false;
			}
		}
	}
	return true;
}

bool TransformInterpolation::columns_orthogonal_any_scale(const Basis &p_basis) {
	Vector3 cols[3];
	cols[0] = p_basis.get_column(0);
	cols[1] = p_basis.get_column(1);
	cols[2] = p_basis.get_column(2);

	const float min_cross_length = 0.001f;
	const float min_dot = 0.9995f;

	Vector3 n = cols[0].cross(cols[1]);
	if (normalize_with_length(n) < min_cross_length) {
		return false;
	}
	if (n.dot(cols[2]) < min_dot) {
		return false;
	}

	n = cols[1].cross(cols[2]);
	if (normalize_with_length(n) < min_cross_length) {
		return false;
	}
	if (n.dot(cols[0]) < min_dot) {
		return false;
	}

	return true;
}

TransformInterpolation::BasisBlendMethod TransformInterpolation::classify_basis(Basis &p_basis, bool p_force_normalize, Quaternion &r_quat) {
	Vector3 lengths_sq(p_basis.get_column(0).length_squared(), p_basis.get_column(1).length_squared(), p_basis.get_column(2).length_squared());

	bool scaled = false;
	const float unit = 1.0f;
	const float unit_tolerance = 0.001f;
	bool is_unit = Math::is_equal_approx(lengths_sq.x, unit, unit_tolerance) && Math::is_equal_approx(lengths_sq.y, unit, unit_tolerance) && Math::is_equal_approx(lengths_sq.z, unit, unit_tolerance);

	if (p_force_normalize || !is_unit) {
		// A (nearly) zero axis cannot be normalised: blend linearly.
		if (lengths_sq.x < 1e-5f || lengths_sq.y < 1e-5f || lengths_sq.z < 1e-5f) {
			return BASIS_LERP;
		}
		for (int j = 0; j < 3; j++) {
			float l = Math::sqrt(lengths_sq[j]);
			p_basis.rows[0][j] /= l;
			p_basis.rows[1][j] /= l;
			p_basis.rows[2][j] /= l;
		}
		scaled = true;
	}

	// Mirrored or sheared bases cannot go through a quaternion.
	if (!Math::is_equal_approx(p_basis.determinant(), 1.0f, 0.01f)) {
		return BASIS_LERP;
	}
	if (!is_orthogonal_tolerant(p_basis, 0.01f)) {
		return BASIS_LERP;
	}

	r_quat = quat_from_basis_raw(p_basis);
	if (!r_quat.is_normalized()) {
		return BASIS_LERP;
	}

	return scaled ? BASIS_SCALED_SLERP : BASIS_SLERP;
}

TransformInterpolation::BasisBlendMethod TransformInterpolation::choose_basis_method(const Basis &p_a, const Basis &p_b) {
	Basis a = p_a;
	Basis b = p_b;

	Quaternion qa;
	BasisBlendMethod method = classify_basis(a, false, qa);
	if (method == BASIS_LERP) {
		return BASIS_LERP;
	}

	Quaternion qb;
	method = classify_basis(b, false, qb);
	if (method == BASIS_LERP) {
		return BASIS_LERP;
	}

	// Equal rotations: a linear blend is exact and cheaper.
	if ((1.0f - Math::abs(qa.dot(qb))) <= 1e-5f) {
		return BASIS_LERP;
	}

	return method;
}
