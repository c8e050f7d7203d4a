#pragma once

// 3x3 matrix of rotation, scale and shear. Stored as three rows; the columns are the
// local X, Y and Z axes.

#include "core/math/math_defs.h"
#include "core/math/quaternion.h"
#include "core/math/vector3.h"

class String;

struct Basis {
	Vector3 rows[3] = {
		Vector3(1, 0, 0),
		Vector3(0, 1, 0),
		Vector3(0, 0, 1)
	};

	_FORCE_INLINE_ const Vector3 &operator[](int p_row) const { return rows[p_row]; }
	_FORCE_INLINE_ Vector3 &operator[](int p_row) { return rows[p_row]; }

	void invert();
	void transpose();

	Basis inverse() const;
	Basis transposed() const;

	_FORCE_INLINE_ float determinant() const {
		return rows[0][0] * (rows[1][1] * rows[2][2] - rows[2][1] * rows[1][2]) -
				rows[1][0] * (rows[2][2] * rows[0][1] - rows[2][1] * rows[0][2]) +
				rows[2][0] * (rows[1][2] * rows[0][1] - rows[1][1] * rows[0][2]);
	}

	void rotate(const Vector3 &p_axis, float p_angle);
	Basis rotated(const Vector3 &p_axis, float p_angle) const;

	void rotate_local(const Vector3 &p_axis, float p_angle);
	Basis rotated_local(const Vector3 &p_axis, float p_angle) const;

	void rotate_by_euler(const Vector3 &p_euler, EulerOrder p_order = EulerOrder::YXZ);
	Basis rotated_by_euler(const Vector3 &p_euler, EulerOrder p_order = EulerOrder::YXZ) const;

	void rotate_by_quaternion(const Quaternion &p_quaternion);
	Basis rotated_by_quaternion(const Quaternion &p_quaternion) const;

	Vector3 get_euler_normalized(EulerOrder p_order = EulerOrder::YXZ) const;
	void get_rotation_axis_angle(Vector3 &r_axis, float &r_angle) const;
	void get_rotation_axis_angle_local(Vector3 &r_axis, float &r_angle) const;
	Quaternion get_rotation_quaternion() const;

	void rotate_to_align(const Vector3 &p_start_direction, const Vector3 &p_end_direction);


	Vector3 get_euler(EulerOrder p_order = EulerOrder::YXZ) const;
	void set_euler(const Vector3 &p_euler, EulerOrder p_order = EulerOrder::YXZ);
	static Basis from_euler(const Vector3 &p_euler, EulerOrder p_order = EulerOrder::YXZ) {
		Basis b;
		b.set_euler(p_euler, p_order);
		return b;
	}

	Quaternion get_quaternion() const;
	void set_quaternion(const Quaternion &p_quaternion);

	void get_axis_angle(Vector3 &r_axis, float &r_angle) const;
	void set_axis_angle(const Vector3 &p_axis, float p_angle);

	void scale(const Vector3 &p_scale);
	Basis scaled(const Vector3 &p_scale) const;

	void scale_local(const Vector3 &p_scale);
	Basis scaled_local(const Vector3 &p_scale) const;

	void scale_in_orthonormal_frame(const Vector3 &p_scale);
	Basis scaled_in_orthonormal_frame(const Vector3 &p_scale) const;

	float get_average_row_length() const;
	Vector3 get_column_lengths() const;
	Vector3 get_signed_row_lengths() const;

	Vector3 get_scale() const;
	Vector3 split_rotation_and_scale(Basis &r_rotation) const;

	void set_axis_angle_scale(const Vector3 &p_axis, float p_angle, const Vector3 &p_scale);
	void set_euler_scale(const Vector3 &p_euler, const Vector3 &p_scale, EulerOrder p_order = EulerOrder::YXZ);
	void set_quaternion_scale(const Quaternion &p_quaternion, const Vector3 &p_scale);

	// Columns dotted with a vector: the components of xform_inv.
	_FORCE_INLINE_ float tdotx(const Vector3 &p_v) const { return rows[0][0] * p_v[0] + rows[1][0] * p_v[1] + rows[2][0] * p_v[2]; }
	_FORCE_INLINE_ float tdoty(const Vector3 &p_v) const { return rows[0][1] * p_v[0] + rows[1][1] * p_v[1] + rows[2][1] * p_v[2]; }
	_FORCE_INLINE_ float tdotz(const Vector3 &p_v) const { return rows[0][2] * p_v[0] + rows[1][2] * p_v[1] + rows[2][2] * p_v[2]; }

	bool is_equal_approx(const Basis &p_basis) const;
	bool is_finite() const;

	bool operator==(const Basis &p_matrix) const;
	bool operator!=(const Basis &p_matrix) const;

	_FORCE_INLINE_ Vector3 xform(const Vector3 &p_vector) const {
		return Vector3(rows[0].dot(p_vector), rows[1].dot(p_vector), rows[2].dot(p_vector));
	}
	_FORCE_INLINE_ Vector3 xform_inv(const Vector3 &p_vector) const {
		return Vector3(
				(rows[0][0] * p_vector.x) + (rows[1][0] * p_vector.y) + (rows[2][0] * p_vector.z),
				(rows[0][1] * p_vector.x) + (rows[1][1] * p_vector.y) + (rows[2][1] * p_vector.z),
				(rows[0][2] * p_vector.x) + (rows[1][2] * p_vector.y) + (rows[2][2] * p_vector.z));
	}

	_FORCE_INLINE_ void operator*=(const Basis &p_matrix) {
		set(
				p_matrix.tdotx(rows[0]), p_matrix.tdoty(rows[0]), p_matrix.tdotz(rows[0]),
				p_matrix.tdotx(rows[1]), p_matrix.tdoty(rows[1]), p_matrix.tdotz(rows[1]),
				p_matrix.tdotx(rows[2]), p_matrix.tdoty(rows[2]), p_matrix.tdotz(rows[2]));
	}
	_FORCE_INLINE_ Basis operator*(const Basis &p_matrix) const {
		return Basis(
				p_matrix.tdotx(rows[0]), p_matrix.tdoty(rows[0]), p_matrix.tdotz(rows[0]),
				p_matrix.tdotx(rows[1]), p_matrix.tdoty(rows[1]), p_matrix.tdotz(rows[1]),
				p_matrix.tdotx(rows[2]), p_matrix.tdoty(rows[2]), p_matrix.tdotz(rows[2]));
	}
	_FORCE_INLINE_ void operator+=(const Basis &p_matrix) {
		rows[0] += p_matrix.rows[0];
		rows[1] += p_matrix.rows[1];
		rows[2] += p_matrix.rows[2];
	}
	_FORCE_INLINE_ Basis operator+(const Basis &p_matrix) const {
		Basis ret(*this);
		ret += p_matrix;
		return ret;
	}
	_FORCE_INLINE_ void operator-=(const Basis &p_matrix) {
		rows[0] -= p_matrix.rows[0];
		rows[1] -= p_matrix.rows[1];
		rows[2] -= p_matrix.rows[2];
	}
	_FORCE_INLINE_ Basis operator-(const Basis &p_matrix) const {
		Basis ret(*this);
		ret -= p_matrix;
		return ret;
	}
	_FORCE_INLINE_ void operator*=(float p_val) {
		rows[0] *= p_val;
		rows[1] *= p_val;
		rows[2] *= p_val;
	}
	_FORCE_INLINE_ Basis operator*(float p_val) const {
		Basis ret(*this);
		ret *= p_val;
		return ret;
	}
	_FORCE_INLINE_ void operator/=(float p_val) {
		rows[0] /= p_val;
		rows[1] /= p_val;
		rows[2] /= p_val;
	}
	_FORCE_INLINE_ Basis operator/(float p_val) const {
		Basis ret(*this);
		ret /= p_val;
		return ret;
	}

	bool is_orthogonal() const;
	bool is_orthonormal() const;
	bool is_conformal() const;
	bool is_diagonal() const;
	bool is_rotation() const;

	Basis lerp(const Basis &p_to, float p_weight) const;
	Basis slerp(const Basis &p_to, float p_weight) const;
	void rotate_sh_coefficients(float *p_values) const;

	operator String() const;

	// Row-wise element setter.
	_FORCE_INLINE_ void set(float p_xx, float p_xy, float p_xz, float p_yx, float p_yy, float p_yz, float p_zx, float p_zy, float p_zz) {
		rows[0][0] = p_xx;
		rows[0][1] = p_xy;
		rows[0][2] = p_xz;
		rows[1][0] = p_yx;
		rows[1][1] = p_yy;
		rows[1][2] = p_yz;
		rows[2][0] = p_zx;
		rows[2][1] = p_zy;
		rows[2][2] = p_zz;
	}
	// Sets the three columns.
	_FORCE_INLINE_ void set_columns(const Vector3 &p_x, const Vector3 &p_y, const Vector3 &p_z) {
		set_column(0, p_x);
		set_column(1, p_y);
		set_column(2, p_z);
	}
	_FORCE_INLINE_ Vector3 get_column(int p_index) const {
		// Get actual basis axis column (we store transposed as rows for performance).
		return Vector3(rows[0][p_index], rows[1][p_index], rows[2][p_index]);
	}
	_FORCE_INLINE_ void set_column(int p_index, const Vector3 &p_value) {
		rows[0][p_index] = p_value.x;
		rows[1][p_index] = p_value.y;
		rows[2][p_index] = p_value.z;
	}

	void orthonormalize();
	Basis orthonormalized() const;
	void orthogonalize();
	Basis orthogonalized() const;


	// Eigen decomposition of a symmetric matrix: this becomes (nearly) diagonal and the
	// accumulated rotation is returned.
	Basis jacobi_diagonalize();

	void set_diagonal(const Vector3 &p_diag);

	static Basis looking_at(const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false);
	static Basis from_scale(const Vector3 &p_scale);

	_FORCE_INLINE_ Basis(float p_xx, float p_xy, float p_xz, float p_yx, float p_yy, float p_yz, float p_zx, float p_zy, float p_zz) {
		set(p_xx, p_xy, p_xz, p_yx, p_yy, p_yz, p_zx, p_zy, p_zz);
	}

	Basis(const Quaternion &p_quaternion) { set_quaternion(p_quaternion); }
	Basis(const Quaternion &p_quaternion, const Vector3 &p_scale) { set_quaternion_scale(p_quaternion, p_scale); }

	Basis(const Vector3 &p_axis, float p_angle) { set_axis_angle(p_axis, p_angle); }
	Basis(const Vector3 &p_axis, float p_angle, const Vector3 &p_scale) { set_axis_angle_scale(p_axis, p_angle, p_scale); }

	// The three vectors become the columns.
	_FORCE_INLINE_ Basis(const Vector3 &p_x_axis, const Vector3 &p_y_axis, const Vector3 &p_z_axis) {
		set_columns(p_x_axis, p_y_axis, p_z_axis);
	}

	Basis() {}
};
