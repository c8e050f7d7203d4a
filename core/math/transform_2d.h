#pragma once

// 2D affine transform: columns x and y (the linear part) and the origin.

#include "core/math/math_funcs.h"
#include "core/math/vector2.h"

class String;

struct Transform2D {
	// A point p maps to x * p.x + y * p.y + origin.
	Vector2 columns[3] = {
		{ 1, 0 },
		{ 0, 1 },
		{ 0, 0 }
	};

	_FORCE_INLINE_ float tdotx(const Vector2 &p_v) const { return columns[0][0] * p_v.x + columns[1][0] * p_v.y; }
	_FORCE_INLINE_ float tdoty(const Vector2 &p_v) const { return columns[0][1] * p_v.x + columns[1][1] * p_v.y; }

	_FORCE_INLINE_ const Vector2 &operator[](int p_idx) const { return columns[p_idx]; }
	_FORCE_INLINE_ Vector2 &operator[](int p_idx) { return columns[p_idx]; }

	void invert();
	Transform2D inverse() const;

	void affine_invert();
	Transform2D affine_inverse() const;

	void set_rotation(float p_rot);
	float get_rotation() const;
	float get_skew() const;
	void set_skew(float p_angle);
	void rotate(float p_angle);

	void scale(const Size2 &p_scale);
	void scale_basis(const Size2 &p_scale);
	void translate_local(float p_tx, float p_ty);
	void translate_local(const Vector2 &p_translation);

	float determinant() const;

	Size2 get_scale() const;
	void set_scale(const Size2 &p_scale);

	_FORCE_INLINE_ const Vector2 &get_origin() const { return columns[2]; }

	Transform2D scaled(const Size2 &p_scale) const;
	Transform2D scaled_local(const Size2 &p_scale) const;
	Transform2D translated(const Vector2 &p_offset) const;
	Transform2D translated_local(const Vector2 &p_offset) const;
	Transform2D rotated(float p_angle) const;
	Transform2D rotated_local(float p_angle) const;

	Transform2D untranslated() const;

	void orthonormalize();
	Transform2D orthonormalized() const;
	bool is_conformal() const;
	bool is_equal_approx(const Transform2D &p_transform) const;
	bool is_finite() const;

	Transform2D looking_at(const Vector2 &p_target) const;

	bool operator==(const Transform2D &p_transform) const;
	bool operator!=(const Transform2D &p_transform) const;

	void operator*=(const Transform2D &p_transform);
	Transform2D operator*(const Transform2D &p_transform) const;

	Transform2D interpolate_with(const Transform2D &p_transform, float p_c) const;

	_FORCE_INLINE_ Vector2 basis_xform(const Vector2 &p_vec) const {
		return Vector2(tdotx(p_vec), tdoty(p_vec));
	}
	_FORCE_INLINE_ Vector2 basis_xform_inv(const Vector2 &p_vec) const {
		return Vector2(columns[0].dot(p_vec), columns[1].dot(p_vec));
	}
	_FORCE_INLINE_ Vector2 xform(const Vector2 &p_vec) const {
		return Vector2(tdotx(p_vec), tdoty(p_vec)) + columns[2];
	}
	_FORCE_INLINE_ Vector2 xform_inv(const Vector2 &p_vec) const {
		Vector2 v = p_vec - columns[2];
		return Vector2(columns[0].dot(v), columns[1].dot(v));
	}

	operator String() const;

	Transform2D(float p_xx, float p_xy, float p_yx, float p_yy, float p_ox, float p_oy) {
		columns[0][0] = p_xx;
		columns[0][1] = p_xy;
		columns[1][0] = p_yx;
		columns[1][1] = p_yy;
		columns[2][0] = p_ox;
		columns[2][1] = p_oy;
	}

	Transform2D(const Vector2 &p_x, const Vector2 &p_y, const Vector2 &p_origin) {
		columns[0] = p_x;
		columns[1] = p_y;
		columns[2] = p_origin;
	}

	Transform2D(float p_rot, const Vector2 &p_pos);
	Transform2D(float p_rot, const Size2 &p_scale, float p_skew, const Vector2 &p_pos);

	Transform2D() {}
};
