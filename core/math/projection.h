#pragma once

// 4x4 matrix for camera, light and head-mounted-display projections. Four Vector4 columns;
// transforms column vectors. Perspective matrices look down -z and map the near and far
// distances to clip depths -1 and +1.

#include "core/math/vector3.h"
#include "core/math/vector4.h"

template <typename T>
class Vector;

struct AABB;
struct Plane;
struct Rect2;
struct Transform3D;
struct Vector2;
class String;

struct Projection {
	enum Planes {
		PLANE_NEAR,
		PLANE_FAR,
		PLANE_LEFT,
		PLANE_TOP,
		PLANE_RIGHT,
		PLANE_BOTTOM
	};

	Vector4 columns[4] = {
		{ 1, 0, 0, 0 },
		{ 0, 1, 0, 0 },
		{ 0, 0, 1, 0 },
		{ 0, 0, 0, 1 }
	};

	_FORCE_INLINE_ const Vector4 &operator[](int p_axis) const {
		DEV_ASSERT((unsigned int)p_axis < 4);
		return columns[p_axis];
	}
	_FORCE_INLINE_ Vector4 &operator[](int p_axis) {
		DEV_ASSERT((unsigned int)p_axis < 4);
		return columns[p_axis];
	}

	float determinant() const;
	void set_identity();
	void set_zero();
	void set_light_bias();
	void set_depth_correction(bool p_flip_y = true, bool p_reverse_z = true, bool p_remap_z = true);

	void set_light_atlas_rect(const Rect2 &p_rect);
	void set_perspective(float p_fovy_degrees, float p_aspect, float p_z_near, float p_z_far, bool p_flip_fov = false);
	void set_perspective_hmd(float p_fovy_degrees, float p_aspect, float p_z_near, float p_z_far, bool p_flip_fov, int p_eye, float p_intraocular_dist, float p_convergence_dist);
	void set_for_hmd(int p_eye, float p_aspect, float p_intraocular_dist, float p_display_width, float p_display_to_lens, float p_oversample, float p_z_near, float p_z_far);
	void set_orthogonal(float p_left, float p_right, float p_bottom, float p_top, float p_znear, float p_zfar);
	void set_orthogonal_size(float p_size, float p_aspect, float p_znear, float p_zfar, bool p_flip_fov = false);
	void set_frustum(float p_left, float p_right, float p_bottom, float p_top, float p_near, float p_far);
	void set_frustum_aspect(float p_size, float p_aspect, Vector2 p_offset, float p_near, float p_far, bool p_flip_fov = false);
	void adjust_perspective_znear(float p_new_znear);

	static Projection create_depth_correction(bool p_flip_y);
	static Projection create_light_atlas_rect(const Rect2 &p_rect);
	static Projection create_perspective(float p_fovy_degrees, float p_aspect, float p_z_near, float p_z_far, bool p_flip_fov = false);
	static Projection create_perspective_hmd(float p_fovy_degrees, float p_aspect, float p_z_near, float p_z_far, bool p_flip_fov, int p_eye, float p_intraocular_dist, float p_convergence_dist);
	static Projection create_for_hmd(int p_eye, float p_aspect, float p_intraocular_dist, float p_display_width, float p_display_to_lens, float p_oversample, float p_z_near, float p_z_far);
	static Projection create_orthogonal(float p_left, float p_right, float p_bottom, float p_top, float p_znear, float p_zfar);
	static Projection create_orthogonal_aspect(float p_size, float p_aspect, float p_znear, float p_zfar, bool p_flip_fov = false);
	static Projection create_frustum(float p_left, float p_right, float p_bottom, float p_top, float p_near, float p_far);
	static Projection create_frustum_aspect(float p_size, float p_aspect, Vector2 p_offset, float p_near, float p_far, bool p_flip_fov = false);
	static Projection create_fit_aabb(const AABB &p_aabb);
	Projection perspective_znear_adjusted(float p_new_znear) const;
	Plane get_projection_plane(Planes p_plane) const;
	Projection flipped_y() const;
	Projection jitter_offseted(const Vector2 &p_offset) const;

	static float get_fovy(float p_fovx, float p_aspect);

	float get_z_far() const;
	float get_z_near() const;
	float get_aspect() const;
	float get_fov() const;
	bool is_orthogonal() const;

	Vector<Plane> get_projection_planes(const Transform3D &p_transform) const;

	bool get_endpoints(const Transform3D &p_transform, Vector3 *p_8points) const;
	Vector2 get_viewport_half_extents() const;
	Vector2 get_far_plane_half_extents() const;

	void invert();
	Projection inverse() const;

	Projection operator*(const Projection &p_matrix) const;

	Vector4 xform(const Vector4 &p_vec4) const;
	Vector4 xform_inv(const Vector4 &p_vec4) const;

	void set_fit_aabb(const AABB &p_aabb);
	void set_scale(const Vector3 &p_scale);
	void add_jitter_offset(const Vector2 &p_offset);
	void flip_y();

	int get_pixels_per_meter(int p_for_pixel_width) const;
	operator Transform3D() const;

	float get_lod_multiplier() const;

	bool is_same(const Projection &p_cam) const;

	bool operator==(const Projection &p_cam) const {
		for (uint32_t i = 0; i < 4; i++) {
			for (uint32_t j = 0; j < 4; j++) {
				if (columns[i][j] != p_cam.columns[i][j]) {
					return false;
				}
			}
		}
		return true;
	}
	bool operator!=(const Projection &p_cam) const { return !(*this == p_cam); }

	operator String() const;

	Projection();
	Projection(const Vector4 &p_x, const Vector4 &p_y, const Vector4 &p_z, const Vector4 &p_w);
	Projection(const Transform3D &p_transform);
};

Vector4 operator*(const Vector4 &p_vector, const Projection &p_projection);

inline Vector4 Projection::xform(const Vector4 &p_vec4) const {
	return Vector4(
			columns[0][0] * p_vec4.x + columns[1][0] * p_vec4.y + columns[2][0] * p_vec4.z + columns[3][0] * p_vec4.w,
			columns[0][1] * p_vec4.x + columns[1][1] * p_vec4.y + columns[2][1] * p_vec4.z + columns[3][1] * p_vec4.w,
			columns[0][2] * p_vec4.x + columns[1][2] * p_vec4.y + columns[2][2] * p_vec4.z + columns[3][2] * p_vec4.w,
			columns[0][3] * p_vec4.x + columns[1][3] * p_vec4.y + columns[2][3] * p_vec4.z + columns[3][3] * p_vec4.w);
}

inline Vector4 Projection::xform_inv(const Vector4 &p_vec4) const {
	return Vector4(
			columns[0][0] * p_vec4.x + columns[0][1] * p_vec4.y + columns[0][2] * p_vec4.z + columns[0][3] * p_vec4.w,
			columns[1][0] * p_vec4.x + columns[1][1] * p_vec4.y + columns[1][2] * p_vec4.z + columns[1][3] * p_vec4.w,
			columns[2][0] * p_vec4.x + columns[2][1] * p_vec4.y + columns[2][2] * p_vec4.z + columns[2][3] * p_vec4.w,
			columns[3][0] * p_vec4.x + columns[3][1] * p_vec4.y + columns[3][2] * p_vec4.z + columns[3][3] * p_vec4.w);
}

inline Vector4 operator*(const Vector4 &p_vector, const Projection &p_projection) {
	return p_projection.xform_inv(p_vector);
}

inline Vector4 operator*(const Projection &p_projection, const Vector4 &p_vector) {
	return p_projection.xform(p_vector);
}
