#include "core/math/basis.h"

#include "core/error/error_macros.h"
#include "core/string/ustring.h"

#include <cstring>

// Float with the bit pattern 3F7FFFFC: 1 - 2^-22. Euler extraction treats values at or
// beyond it as gimbal lock.
static float _gimbal_threshold() {
	uint32_t bits = 0x3F7FFFFC;
	float f;
	memcpy(&f, &bits, sizeof(f));
	return f;
}

static const float HALF_PI_F = 1.5707964f;
static const float PI_F = 3.1415927f;

static _ALWAYS_INLINE_ float _sign(float p_x) {
	return p_x > 0 ? 1.0f : (p_x < 0 ? -1.0f : 0.0f);
}

void Basis::invert() {
	float co[3] = {
		rows[1][1] * rows[2][2] - rows[1][2] * rows[2][1],
		rows[1][2] * rows[2][0] - rows[1][0] * rows[2][2],
		rows[1][0] * rows[2][1] - rows[1][1] * rows[2][0]
	};
	float det = rows[0][0] * co[0] + rows[0][1] * co[1] + rows[0][2] * co[2];
	// No test for a zero determinant: a singular basis gives non-finite values.
	float s = 1.0f / det;

	set(co[0] * s, (rows[0][2] * rows[2][1] - rows[0][1] * rows[2][2]) * s, (rows[0][1] * rows[1][2] - rows[0][2] * rows[1][1]) * s,
			co[1] * s, (rows[0][0] * rows[2][2] - rows[0][2] * rows[2][0]) * s, (rows[0][2] * rows[1][0] - rows[0][0] * rows[1][2]) * s,
			co[2] * s, (rows[0][1] * rows[2][0] - rows[0][0] * rows[2][1]) * s, (rows[0][0] * rows[1][1] - rows[0][1] * rows[1][0]) * s);
}

void Basis::orthonormalize() {
	// Gram-Schmidt on the columns.
	Vector3 x = get_column(0);
	Vector3 y = get_column(1);
	Vector3 z = get_column(2);

	x.normalize();
	y = (y - x * (x.dot(y)));
	y.normalize();
	z = (z - x * (x.dot(z)) - y * (y.dot(z)));
	z.normalize();

	set_column(0, x);
	set_column(1, y);
	set_column(2, z);
}

Basis Basis::orthonormalized() const {
	Basis c = *this;
	c.orthonormalize();
	return c;
}

void Basis::orthogonalize() {
	Vector3 scl = get_scale();
	orthonormalize();
	scale_local(scl);
}

Basis Basis::orthogonalized() const {
	Basis c = *this;
	c.orthogonalize();
	return c;
}

bool Basis::is_orthogonal() const {
	const Vector3 x = get_column(0);
	const Vector3 y = get_column(1);
	const Vector3 z = get_column(2);
	return Math::is_zero_approx(x.dot(y)) && Math::is_zero_approx(x.dot(z)) && Math::is_zero_approx(z.dot(y));
}

bool Basis::is_orthonormal() const {
	const Vector3 x = get_column(0);
	const Vector3 y = get_column(1);
	const Vector3 z = get_column(2);
	return Math::is_equal_approx(x.length_squared(), 1.0f) && Math::is_equal_approx(y.length_squared(), 1.0f) && Math::is_equal_approx(z.length_squared(), 1.0f) &&
			Math::is_zero_approx(x.dot(y)) && Math::is_zero_approx(x.dot(z)) && Math::is_zero_approx(y.dot(z));
}

bool Basis::is_conformal() const {
	const Vector3 x = get_column(0);
	const Vector3 y = get_column(1);
	const Vector3 z = get_column(2);
	const float x_len_sq = x.length_squared();
	return Math::is_equal_approx(x_len_sq, y.length_squared()) && Math::is_equal_approx(x_len_sq, z.length_squared()) &&
			Math::is_zero_approx(x.dot(y)) && Math::is_zero_approx(x.dot(z)) && Math::is_zero_approx(y.dot(z));
}

bool Basis::is_diagonal() const {
	return Math::is_zero_approx(rows[0][1]) && Math::is_zero_approx(rows[0][2]) &&
			Math::is_zero_approx(rows[1][0]) && Math::is_zero_approx(rows[1][2]) &&
			Math::is_zero_approx(rows[2][0]) && Math::is_zero_approx(rows[2][1]);
}

bool Basis::is_rotation() const {
	return is_conformal() && Math::is_equal_approx(determinant(), 1.0f, (float)NORMALIZED_EPSILON);
}

Basis Basis::jacobi_diagonalize() {
	const int ite_max = 1024;

	float off_matrix_norm_2 = rows[0][1] * rows[0][1] + rows[0][2] * rows[0][2] + rows[1][2] * rows[1][2];

	int ite = 0;
	Basis acc_rot;
	while (off_matrix_norm_2 > 1e-10f && ite++ < ite_max) {
		float el01_2 = rows[0][1] * rows[0][1];
		float el02_2 = rows[0][2] * rows[0][2];
		float el12_2 = rows[1][2] * rows[1][2];
		// Find the pivot element.
		int i, j;
		if (el01_2 > el02_2) {
			if (el12_2 > el01_2) {
				i = 1;
				j = 2;
			} else {
				i = 0;
				j = 1;
			}
		} else {
			if (el12_2 > el02_2) {
				i = 1;
				j = 2;
			} else {
				i = 0;
				j = 2;
			}
		}

		// Compute the rotation angle.
		float angle;
		if (Math::is_equal_approx(rows[j][j], rows[i][i])) {
			angle = 0.7853982f; // Quarter pi.
		} else {
			angle = 0.5f * Math::atan(2 * rows[i][j] / (rows[j][j] - rows[i][i]));
		}

		// Compute the rotation matrix.
		Basis rot;
		rot.rows[i][i] = rot.rows[j][j] = Math::cos(angle);
		rot.rows[i][j] = -(rot.rows[j][i] = Math::sin(angle));

		// Update the off-diagonal norm.
		off_matrix_norm_2 -= rows[i][j] * rows[i][j];

		// Apply the rotation.
		*this = rot * *this * rot.transposed();
		acc_rot = rot * acc_rot;
	}

	return acc_rot;
}

Basis Basis::inverse() const {
	Basis inv = *this;
	inv.invert();
	return inv;
}

void Basis::transpose() {
	SWAP(rows[0][1], rows[1][0]);
	SWAP(rows[0][2], rows[2][0]);
	SWAP(rows[1][2], rows[2][1]);
}

Basis Basis::transposed() const {
	Basis tr = *this;
	tr.transpose();
	return tr;
}

Basis Basis::from_scale(const Vector3 &p_scale) {
	return Basis(p_scale.x, 0, 0, 0, p_scale.y, 0, 0, 0, p_scale.z);
}

// Scales in the parent frame: row i is multiplied by the scale's component i.
void Basis::scale(const Vector3 &p_scale) {
	rows[0][0] *= p_scale.x;
	rows[0][1] *= p_scale.x;
	rows[0][2] *= p_scale.x;
	rows[1][0] *= p_scale.y;
	rows[1][1] *= p_scale.y;
	rows[1][2] *= p_scale.y;
	rows[2][0] *= p_scale.z;
	rows[2][1] *= p_scale.z;
	rows[2][2] *= p_scale.z;
}

Basis Basis::scaled(const Vector3 &p_scale) const {
	Basis m = *this;
	m.scale(p_scale);
	return m;
}

// Scales in the local frame: column j is multiplied by the scale's component j.
void Basis::scale_local(const Vector3 &p_scale) {
	rows[0] *= p_scale;
	rows[1] *= p_scale;
	rows[2] *= p_scale;
}

Basis Basis::scaled_local(const Vector3 &p_scale) const {
	Basis m = *this;
	m.scale_local(p_scale);
	return m;
}

void Basis::scale_in_orthonormal_frame(const Vector3 &p_scale) {
	*this = scaled_in_orthonormal_frame(p_scale);
}

Basis Basis::scaled_in_orthonormal_frame(const Vector3 &p_scale) const {
	Basis m = *this;
	Vector3 s = Vector3(-1, -1, -1) + p_scale;
	bool sign = std::signbit(s.x + s.y + s.z);
	Basis b = m.orthonormalized();
	s = b.xform_inv(s);
	Vector3 dots;
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			dots[j] += s[i] * Math::abs(m.get_column(i).normalized().dot(b.get_column(j)));
		}
	}
	if (sign != std::signbit(dots.x + dots.y + dots.z)) {
		dots = -dots;
	}
	m.scale_local(Vector3(1, 1, 1) + dots);
	return m;
}

float Basis::get_average_row_length() const {
	return (rows[0].length() + rows[1].length() + rows[2].length()) / 3.0f;
}

Vector3 Basis::get_column_lengths() const {
	return Vector3(get_column(0).length(), get_column(1).length(), get_column(2).length());
}

Vector3 Basis::get_signed_row_lengths() const {
	return Vector3(rows[0].length(), rows[1].length(), rows[2].length()) * _sign(determinant());
}

// All three components carry the sign of the determinant: a mirrored basis reports three
// negative scales, a singular one (0, 0, 0).
Vector3 Basis::get_scale() const {
	float det_sign = _sign(determinant());
	return det_sign * get_column_lengths();
}

Vector3 Basis::split_rotation_and_scale(Basis &r_rotation) const {
	Vector3 scale = get_scale();
	// The scale is signed, so a reflection ends up in the rotation.
	Basis inv_scale = Basis().scaled(scale.inverse());
	r_rotation = (*this) * inv_scale;
	return scale.abs();
}

void Basis::rotate(const Vector3 &p_axis, float p_angle) {
	*this = rotated(p_axis, p_angle);
}

Basis Basis::rotated(const Vector3 &p_axis, float p_angle) const {
	return Basis(p_axis, p_angle) * (*this);
}

void Basis::rotate_local(const Vector3 &p_axis, float p_angle) {
	*this = rotated_local(p_axis, p_angle);
}

Basis Basis::rotated_local(const Vector3 &p_axis, float p_angle) const {
	return (*this) * Basis(p_axis, p_angle);
}

void Basis::rotate_by_euler(const Vector3 &p_euler, EulerOrder p_order) {
	*this = rotated_by_euler(p_euler, p_order);
}

Basis Basis::rotated_by_euler(const Vector3 &p_euler, EulerOrder p_order) const {
	return Basis::from_euler(p_euler, p_order) * (*this);
}

void Basis::rotate_by_quaternion(const Quaternion &p_quaternion) {
	*this = rotated_by_quaternion(p_quaternion);
}

Basis Basis::rotated_by_quaternion(const Quaternion &p_quaternion) const {
	return Basis(p_quaternion) * (*this);
}

Vector3 Basis::get_euler_normalized(EulerOrder p_order) const {
	// The rotation part only: orthonormalize and remove a reflection.
	Basis m = orthonormalized();
	float det = m.determinant();
	if (det < 0) {
		m.scale(Vector3(-1, -1, -1));
	}
	return m.get_euler(p_order);
}

Quaternion Basis::get_rotation_quaternion() const {
	Basis m = orthonormalized();
	float det = m.determinant();
	if (det < 0) {
		m.scale(Vector3(-1, -1, -1));
	}
	return m.get_quaternion();
}

void Basis::rotate_to_align(const Vector3 &p_start_direction, const Vector3 &p_end_direction) {
	const Vector3 axis = p_start_direction.cross(p_end_direction).normalized();
	if (axis.length_squared() != 0) {
		float dot = p_start_direction.dot(p_end_direction);
		dot = dot < -1.0f ? -1.0f : (dot > 1.0f ? 1.0f : dot);
		const float angle_rads = Math::acos(dot);
		*this = Basis(axis, angle_rads) * (*this);
	}
}

void Basis::get_rotation_axis_angle(Vector3 &r_axis, float &r_angle) const {
	Basis m = orthonormalized();
	float det = m.determinant();
	if (det < 0) {
		m.scale(Vector3(-1, -1, -1));
	}
	m.get_axis_angle(r_axis, r_angle);
}

void Basis::get_rotation_axis_angle_local(Vector3 &r_axis, float &r_angle) const {
	Basis m = transposed();
	m.orthonormalize();
	float det = m.determinant();
	if (det < 0) {
		m.scale(Vector3(-1, -1, -1));
	}
	m.get_axis_angle(r_axis, r_angle);
	r_angle = -r_angle;
}

Vector3 Basis::get_euler(EulerOrder p_order) const {
	const float T = _gimbal_threshold();
	Vector3 euler;
	switch (p_order) {
		case EulerOrder::XYZ: {
			// rot = cy*cz, -cy*sz, sy; cz*sx*sy+cx*sz, cx*cz-sx*sy*sz, -cy*sx; -cx*cz*sy+sx*sz, cz*sx+cx*sy*sz, cx*cy
			float sy = rows[0][2];
			if (sy < T) {
				if (sy > -T) {
					// Is this a pure Y rotation?
					if (rows[1][0] == 0 && rows[0][1] == 0 && rows[1][2] == 0 && rows[2][1] == 0 && rows[1][1] == 1) {
						euler.x = 0;
						euler.y = Math::atan2(rows[0][2], rows[0][0]);
						euler.z = 0;
					} else {
						euler.x = Math::atan2(-rows[1][2], rows[2][2]);
						euler.y = Math::asin(sy);
						euler.z = Math::atan2(-rows[0][1], rows[0][0]);
					}
				} else {
					euler.x = Math::atan2(rows[2][1], rows[1][1]);
					euler.y = -HALF_PI_F;
					euler.z = 0.0f;
				}
			} else {
				euler.x = Math::atan2(rows[2][1], rows[1][1]);
				euler.y = HALF_PI_F;
				euler.z = 0.0f;
			}
			return euler;
		}
		case EulerOrder::XZY: {
			float sz = rows[0][1];
			if (sz < T) {
				if (sz > -T) {
					euler.x = Math::atan2(rows[2][1], rows[1][1]);
					euler.y = Math::atan2(rows[0][2], rows[0][0]);
					euler.z = Math::asin(-sz);
				} else {
					euler.x = -Math::atan2(rows[1][2], rows[2][2]);
					euler.y = 0.0f;
					euler.z = HALF_PI_F;
				}
			} else {
				euler.x = -Math::atan2(rows[1][2], rows[2][2]);
				euler.y = 0.0f;
				euler.z = -HALF_PI_F;
			}
			return euler;
		}
		case EulerOrder::YXZ: {
			float m12 = rows[1][2];
			if (m12 < T) {
				if (m12 > -T) {
					// Is this a pure X rotation?
					if (rows[1][0] == 0 && rows[0][1] == 0 && rows[0][2] == 0 && rows[2][0] == 0 && rows[0][0] == 1) {
						euler.x = Math::atan2(-m12, rows[1][1]);
						euler.y = 0;
						euler.z = 0;
					} else {
						euler.x = Math::asin(-m12);
						euler.y = Math::atan2(rows[0][2], rows[2][2]);
						euler.z = Math::atan2(rows[1][0], rows[1][1]);
					}
				} else {
					euler.x = HALF_PI_F;
					euler.y = Math::atan2(rows[0][1], rows[0][0]);
					euler.z = 0;
				}
			} else {
				euler.x = -HALF_PI_F;
				euler.y = -Math::atan2(rows[0][1], rows[0][0]);
				euler.z = 0;
			}
			return euler;
		}
		case EulerOrder::YZX: {
			float sz = rows[1][0];
			if (sz < T) {
				if (sz > -T) {
					euler.x = Math::atan2(-rows[1][2], rows[1][1]);
					euler.y = Math::atan2(-rows[2][0], rows[0][0]);
					euler.z = Math::asin(sz);
				} else {
					euler.x = Math::atan2(rows[2][1], rows[2][2]);
					euler.y = 0.0f;
					euler.z = -HALF_PI_F;
				}
			} else {
				euler.x = Math::atan2(rows[2][1], rows[2][2]);
				euler.y = 0.0f;
				euler.z = HALF_PI_F;
			}
			return euler;
		}
		case EulerOrder::ZXY: {
			float sx = rows[2][1];
			if (sx < T) {
				if (sx > -T) {
					euler.x = Math::asin(sx);
					euler.y = Math::atan2(-rows[2][0], rows[2][2]);
					euler.z = Math::atan2(-rows[0][1], rows[1][1]);
				} else {
					euler.x = -HALF_PI_F;
					euler.y = Math::atan2(rows[0][2], rows[0][0]);
					euler.z = 0;
				}
			} else {
				euler.x = HALF_PI_F;
				euler.y = Math::atan2(rows[0][2], rows[0][0]);
				euler.z = 0;
			}
			return euler;
		}
		case EulerOrder::ZYX: {
			float sy = rows[2][0];
			if (sy < T) {
				if (sy > -T) {
					euler.x = Math::atan2(rows[2][1], rows[2][2]);
					euler.y = Math::asin(-sy);
					euler.z = Math::atan2(rows[1][0], rows[0][0]);
				} else {
					euler.x = 0;
					euler.y = HALF_PI_F;
					euler.z = -Math::atan2(rows[0][1], rows[1][1]);
				}
			} else {
				euler.x = 0;
				euler.y = -HALF_PI_F;
				euler.z = -Math::atan2(rows[0][1], rows[1][1]);
			}
			return euler;
		}
		default: {
			ERR_FAIL_V_MSG(Vector3(), "Invalid parameter for get_euler(order)");
		}
	}
	return Vector3();
}

void Basis::set_euler(const Vector3 &p_euler, EulerOrder p_order) {
	float c, s;

	c = Math::cos(p_euler.x);
	s = Math::sin(p_euler.x);
	Basis xmat(1, 0, 0, 0, c, -s, 0, s, c);

	c = Math::cos(p_euler.y);
	s = Math::sin(p_euler.y);
	Basis ymat(c, 0, s, 0, 1, 0, -s, 0, c);

	c = Math::cos(p_euler.z);
	s = Math::sin(p_euler.z);
	Basis zmat(c, -s, 0, s, c, 0, 0, 0, 1);

	switch (p_order) {
		case EulerOrder::XYZ: {
			*this = xmat * ymat * zmat;
		} break;
		case EulerOrder::XZY: {
			*this = xmat * zmat * ymat;
		} break;
		case EulerOrder::YXZ: {
			*this = ymat * xmat * zmat;
		} break;
		case EulerOrder::YZX: {
			*this = ymat * zmat * xmat;
		} break;
		case EulerOrder::ZXY: {
			*this = zmat * xmat * ymat;
		} break;
		case EulerOrder::ZYX: {
			*this = zmat * ymat * xmat;
		} break;
		default: {
			ERR_FAIL_MSG("Invalid Euler order parameter.");
		}
	}
}

bool Basis::is_equal_approx(const Basis &p_basis) const {
	return rows[0].is_equal_approx(p_basis.rows[0]) && rows[1].is_equal_approx(p_basis.rows[1]) && rows[2].is_equal_approx(p_basis.rows[2]);
}

bool Basis::is_finite() const {
	return rows[0].is_finite() && rows[1].is_finite() && rows[2].is_finite();
}

bool Basis::operator==(const Basis &p_matrix) const {
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			if (rows[i][j] != p_matrix.rows[i][j]) {
				return false;
			}
		}
	}
	return true;
}

bool Basis::operator!=(const Basis &p_matrix) const {
	return (!(*this == p_matrix));
}

Quaternion Basis::get_quaternion() const {
	// No orthonormalization: the caller decides whether the matrix is a rotation.
	float trace = rows[0][0] + rows[1][1] + rows[2][2];
	float temp[4];

	if (trace > 0.0f) {
		float s = Math::sqrt(trace + 1.0f);
		temp[3] = (s * 0.5f);
		s = 0.5f / s;

		temp[0] = ((rows[2][1] - rows[1][2]) * s);
		temp[1] = ((rows[0][2] - rows[2][0]) * s);
		temp[2] = ((rows[1][0] - rows[0][1]) * s);
	} else {
		int i = rows[0][0] < rows[1][1]
				? (rows[1][1] < rows[2][2] ? 2 : 1)
				: (rows[0][0] < rows[2][2] ? 2 : 0);
		int j = (i + 1) % 3;
		int k = (i + 2) % 3;

		float s = Math::sqrt(rows[i][i] - rows[j][j] - rows[k][k] + 1.0f);
		temp[i] = s * 0.5f;
		s = 0.5f / s;

		temp[3] = (rows[k][j] - rows[j][k]) * s;
		temp[j] = (rows[j][i] + rows[i][j]) * s;
		temp[k] = (rows[k][i] + rows[i][k]) * s;
	}

	return Quaternion(temp[0], temp[1], temp[2], temp[3]);
}

void Basis::get_axis_angle(Vector3 &r_axis, float &r_angle) const {
	// The matrix as it is, without orthonormalization.
	float x, y, z;
	if (Math::is_zero_approx(rows[0][1] - rows[1][0]) && Math::is_zero_approx(rows[0][2] - rows[2][0]) && Math::is_zero_approx(rows[1][2] - rows[2][1])) {
		// Symmetric: the angle is 0 or pi.
		if (is_diagonal() && (Math::abs((double)(rows[0][0] + rows[1][1] + rows[2][2]) - 3.0) < 3.0 * APPROX_EPSILON)) {
			// The identity: any axis, angle 0.
			r_axis = Vector3(0, 1, 0);
			r_angle = 0;
			return;
		}
		// Angle pi.
		float xx = (rows[0][0] + 1) / 2;
		float yy = (rows[1][1] + 1) / 2;
		float zz = (rows[2][2] + 1) / 2;
		float xy = (rows[0][1] + rows[1][0]) / 4;
		float xz = (rows[0][2] + rows[2][0]) / 4;
		float yz = (rows[1][2] + rows[2][1]) / 4;

		if ((xx > yy) && (xx > zz)) { // rows[0][0] is the largest diagonal term.
			if ((double)xx < APPROX_EPSILON) {
				x = 0;
				y = (float)Math::SQRT12;
				z = (float)Math::SQRT12;
			} else {
				x = Math::sqrt(xx);
				y = xy / x;
				z = xz / x;
			}
		} else if (yy > zz) { // rows[1][1] is the largest diagonal term.
			if ((double)yy < APPROX_EPSILON) {
				x = (float)Math::SQRT12;
				y = 0;
				z = (float)Math::SQRT12;
			} else {
				y = Math::sqrt(yy);
				x = xy / y;
				z = yz / y;
			}
		} else { // rows[2][2] is the largest diagonal term.
			if ((double)zz < APPROX_EPSILON) {
				x = (float)Math::SQRT12;
				y = (float)Math::SQRT12;
				z = 0;
			} else {
				z = Math::sqrt(zz);
				x = xz / z;
				y = yz / z;
			}
		}
		r_axis = Vector3(x, y, z);
		r_angle = PI_F;
		return;
	}

	// No singularity: the angle lies strictly between 0 and pi.
	float s = Math::sqrt((rows[2][1] - rows[1][2]) * (rows[2][1] - rows[1][2]) + (rows[0][2] - rows[2][0]) * (rows[0][2] - rows[2][0]) + (rows[1][0] - rows[0][1]) * (rows[1][0] - rows[0][1]));
	if (Math::abs(s) < (float)APPROX_EPSILON) {
		// Prevents a division by zero; should not happen if the matrix is orthogonal.
		s = 1;
	}

	x = (rows[2][1] - rows[1][2]) / s;
	y = (rows[0][2] - rows[2][0]) / s;
	z = (rows[1][0] - rows[0][1]) / s;

	r_axis = Vector3(x, y, z);
	r_angle = Math::acos((rows[0][0] + rows[1][1] + rows[2][2] - 1) / 2);
}

void Basis::set_quaternion(const Quaternion &p_quaternion) {
	float d = p_quaternion.length_squared();
	float s = 2.0f / d;
	float xs = p_quaternion.x * s, ys = p_quaternion.y * s, zs = p_quaternion.z * s;
	float wx = p_quaternion.w * xs, wy = p_quaternion.w * ys, wz = p_quaternion.w * zs;
	float xx = p_quaternion.x * xs, xy = p_quaternion.x * ys, xz = p_quaternion.x * zs;
	float yy = p_quaternion.y * ys, yz = p_quaternion.y * zs, zz = p_quaternion.z * zs;
	set(1.0f - (yy + zz), xy - wz, xz + wy,
			xy + wz, 1.0f - (xx + zz), yz - wx,
			xz - wy, yz + wx, 1.0f - (xx + yy));
}

void Basis::set_axis_angle(const Vector3 &p_axis, float p_angle) {
	// Rodrigues form; the axis is assumed to be unit length.
	Vector3 axis_sq(p_axis.x * p_axis.x, p_axis.y * p_axis.y, p_axis.z * p_axis.z);
	float cosine = Math::cos(p_angle);
	rows[0][0] = (1.0f - axis_sq.x) * cosine + axis_sq.x;
	rows[1][1] = (1.0f - axis_sq.y) * cosine + axis_sq.y;
	rows[2][2] = (1.0f - axis_sq.z) * cosine + axis_sq.z;

	float sine = Math::sin(p_angle);
	float t = 1 - cosine;

	float xyzt = p_axis.x * p_axis.y * t;
	float zyxs = p_axis.z * sine;
	rows[0][1] = xyzt - zyxs;
	rows[1][0] = xyzt + zyxs;

	xyzt = p_axis.x * p_axis.z * t;
	zyxs = p_axis.y * sine;
	rows[0][2] = xyzt + zyxs;
	rows[2][0] = xyzt - zyxs;

	xyzt = p_axis.y * p_axis.z * t;
	zyxs = p_axis.x * sine;
	rows[1][2] = xyzt - zyxs;
	rows[2][1] = xyzt + zyxs;
}

void Basis::set_axis_angle_scale(const Vector3 &p_axis, float p_angle, const Vector3 &p_scale) {
	set_diagonal(p_scale);
	rotate(p_axis, p_angle);
}

void Basis::set_euler_scale(const Vector3 &p_euler, const Vector3 &p_scale, EulerOrder p_order) {
	set_diagonal(p_scale);
	rotate_by_euler(p_euler, p_order);
}

void Basis::set_quaternion_scale(const Quaternion &p_quaternion, const Vector3 &p_scale) {
	set_diagonal(p_scale);
	rotate_by_quaternion(p_quaternion);
}

void Basis::set_diagonal(const Vector3 &p_diag) {
	rows[0][0] = p_diag.x;
	rows[0][1] = 0;
	rows[0][2] = 0;

	rows[1][0] = 0;
	rows[1][1] = p_diag.y;
	rows[1][2] = 0;

	rows[2][0] = 0;
	rows[2][1] = 0;
	rows[2][2] = p_diag.z;
}

Basis Basis::lerp(const Basis &p_to, float p_weight) const {
	Basis b;
	b.rows[0] = rows[0].lerp(p_to.rows[0], p_weight);
	b.rows[1] = rows[1].lerp(p_to.rows[1], p_weight);
	b.rows[2] = rows[2].lerp(p_to.rows[2], p_weight);
	return b;
}

Basis Basis::slerp(const Basis &p_to, float p_weight) const {
	// The matrices are converted as they are; the row lengths are blended separately.
	Quaternion from = get_quaternion();
	Quaternion to = p_to.get_quaternion();

	Basis b(from.slerp(to, p_weight));
	b.rows[0] *= Math::lerp(rows[0].length(), p_to.rows[0].length(), p_weight);
	b.rows[1] *= Math::lerp(rows[1].length(), p_to.rows[1].length(), p_weight);
	b.rows[2] *= Math::lerp(rows[2].length(), p_to.rows[2].length(), p_weight);
	return b;
}

void Basis::rotate_sh_coefficients(float *p_values) const {
	// Rotates second-order spherical-harmonic coefficients; p_values[0] does not change.
	const float src[9] = {
		p_values[0],
		p_values[1],
		p_values[2],
		p_values[3],
		p_values[4],
		p_values[5],
		p_values[6],
		p_values[7],
		p_values[8],
	};

	float m00 = rows[0][0], m01 = rows[0][1], m02 = rows[0][2];
	float m10 = rows[1][0], m11 = rows[1][1], m12 = rows[1][2];
	float m20 = rows[2][0], m21 = rows[2][1], m22 = rows[2][2];

	p_values[1] = src[1] * m11 - src[2] * m12 + src[3] * m10;
	p_values[2] = src[2] * m22 - src[1] * m21 - src[3] * m20;
	p_values[3] = src[3] * m00 + src[1] * m01 - src[2] * m02;

	float sh0 = src[7] + src[8] + src[8] - src[5];
	float sh1 = src[8] + src[6] * 1.7320509f + src[4] + src[7];
	float sh2 = src[4];
	float sh3 = -src[7];
	float sh4 = -src[5];

	// Rotations. R0 and R1 are just the first two rows of the matrix.
	float r2x = m00 + m01;
	float r2y = m10 + m11;
	float r2z = m20 + m21;

	float r3x = m00 + m02;
	float r3y = m10 + m12;
	float r3z = m20 + m22;

	float r4x = m01 + m02;
	float r4y = m11 + m12;
	float r4z = m21 + m22;

	float a = m00 * sh0;
	float b = m02 * sh1;
	float c = r2x * sh2;
	float d = r3x * sh3;
	float e = r4x * sh4;
	float f = r2y * sh2;

	p_values[4] = m10 * a + m12 * b + r2y * c + r3y * d + r4y * e;
	p_values[5] = -(m20 * m10 * sh0 + m22 * m12 * sh1 + r2z * f + r3z * sh3 * r3y + r4z * sh4 * r4y);
	p_values[6] = ((m20 * m20 - 0.33333334f) * sh0 + (m22 * m22 - 0.33333334f) * sh1 + (r2z * r2z - 0.6666667f) * sh2 +
						  (r3z * r3z - 0.6666667f) * sh3 + (r4z * r4z - 0.6666667f) * sh4) *
			0.8660254f;
	p_values[7] = -(m20 * a + m22 * b + r2z * c + r3z * d + r4z * e);

	float half;
	{
		uint32_t bits = 0x3F000001; // Slightly above 0.5.
		memcpy(&half, &bits, sizeof(half));
	}
	p_values[8] = ((m00 * a - m10 * m10 * sh0) + (m02 * b - m12 * m12 * sh1) + (r2x * c - r2y * f) + (r3x * d - sh3 * r3y * r3y) + (r4x * e - sh4 * r4y * r4y)) * half;
}

Basis Basis::looking_at(const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) {
	Vector3 v_z = p_target.normalized();
	if (!p_use_model_front) {
		v_z = -v_z;
	}
	Vector3 v_x = p_up.cross(v_z);
	if (v_x.is_zero_approx()) {
		WARN_PRINT("Target and up vectors are colinear. This is not advised as it may cause unwanted rotation around local Z axis.");
		v_x = p_up.get_any_perpendicular(); // Vectors are almost parallel.
	}
	v_x.normalize();
	Vector3 v_y = v_z.cross(v_x);

	Basis basis;
	basis.set_columns(v_x, v_y, v_z);
	return basis;
}

// Vector3 operations that need a Basis.

void Vector3::rotate(const Vector3 &p_axis, float p_angle) {
	*this = Basis(p_axis, p_angle).xform(*this);
}

Vector3 Vector3::rotated(const Vector3 &p_axis, float p_angle) const {
	Vector3 r = *this;
	r.rotate(p_axis, p_angle);
	return r;
}

Vector3 Vector3::slerp(const Vector3 &p_to, float p_weight) const {
	// Zero-length vectors and parallel vectors have no rotation axis: blend linearly.
	float start_length_sq = length_squared();
	float end_length_sq = p_to.length_squared();
	if (unlikely(start_length_sq == 0.0f || end_length_sq == 0.0f)) {
		return lerp(p_to, p_weight);
	}
	Vector3 axis = cross(p_to);
	float axis_length_sq = axis.length_squared();
	if (unlikely(axis_length_sq == 0.0f)) {
		return lerp(p_to, p_weight);
	}
	axis /= Math::sqrt(axis_length_sq);
	float start_length = Math::sqrt(start_length_sq);
	float result_length = Math::lerp(start_length, Math::sqrt(end_length_sq), p_weight);
	float angle = angle_to(p_to);
	return rotated(axis, angle * p_weight) * (result_length / start_length);
}

Basis Vector3::outer(const Vector3 &p_with) const {
	Basis basis;
	basis.rows[0] = Vector3(x * p_with.x, x * p_with.y, x * p_with.z);
	basis.rows[1] = Vector3(y * p_with.x, y * p_with.y, y * p_with.z);
	basis.rows[2] = Vector3(z * p_with.x, z * p_with.y, z * p_with.z);
	return basis;
}

// The columns, which are the axes.
Basis::operator String() const {
	return "[X: " + String(get_column(0)) + ", Y: " + String(get_column(1)) + ", Z: " + String(get_column(2)) + "]";
}
