#include "core/math/projection.h"

#include "core/math/aabb.h"
#include "core/math/math_funcs.h"
#include "core/math/plane.h"
#include "core/math/rect2.h"
#include "core/math/transform_3d.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

// Degree-radian factors: the double forms where a step computes in double, the float
// forms elsewhere.
static const double DEG_TO_RAD_D = 0.017453292519943295;
static const double RAD_TO_DEG_D = 57.29577951308232;
static const float RAD_TO_DEG_F = 57.2957764f;
static const float DEG_TO_RAD_F = 0.0174532924f;

float Projection::determinant() const {
	const Vector4 *a = columns;
	float s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
	float s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
	float s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
	float s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
	float s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
	float s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];

	float c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
	float c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
	float c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
	float c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
	float c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
	float c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];

	return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
}

void Projection::set_identity() {
	for (int i = 0; i < 4; i++) {
		for (int j = 0; j < 4; j++) {
			columns[i][j] = (i == j) ? 1 : 0;
		}
	}
}

void Projection::set_zero() {
	for (int i = 0; i < 4; i++) {
		for (int j = 0; j < 4; j++) {
			columns[i][j] = 0;
		}
	}
}

Plane Projection::get_projection_plane(Planes p_plane) const {
	// Row r is (x[r], y[r], z[r], w[r]).
	auto get_row = [this](int p_r) { return Vector4(columns[0][p_r], columns[1][p_r], columns[2][p_r], columns[3][p_r]); };
	const Vector4 row3 = get_row(3);
	Vector4 row;
	switch (p_plane) {
		case PLANE_NEAR:
			row = row3 + get_row(2);
			break;
		case PLANE_FAR:
			row = row3 - get_row(2);
			break;
		case PLANE_LEFT:
			row = row3 + get_row(0);
			break;
		case PLANE_TOP:
			row = row3 - get_row(1);
			break;
		case PLANE_RIGHT:
			row = row3 - get_row(0);
			break;
		case PLANE_BOTTOM:
			row = row3 + get_row(1);
			break;
		default:
			return Plane();
	}
	Plane new_plane(-row.x, -row.y, -row.z, row.w);
	new_plane.normalize();
	return new_plane;
}

Projection Projection::flipped_y() const {
	Projection proj = *this;
	proj.flip_y();
	return proj;
}

Projection Projection::perspective_znear_adjusted(float p_new_znear) const {
	Projection proj = *this;
	proj.adjust_perspective_znear(p_new_znear);
	return proj;
}

Projection Projection::jitter_offseted(const Vector2 &p_offset) const {
	Projection proj = *this;
	proj.add_jitter_offset(p_offset);
	return proj;
}

Projection Projection::create_depth_correction(bool p_flip_y) {
	Projection proj;
	proj.set_depth_correction(p_flip_y);
	return proj;
}

Projection Projection::create_light_atlas_rect(const Rect2 &p_rect) {
	Projection proj;
	proj.set_light_atlas_rect(p_rect);
	return proj;
}

Projection Projection::create_perspective(float p_fovy_degrees, float p_aspect, float p_z_near, float p_z_far, bool p_flip_fov) {
	Projection proj;
	proj.set_perspective(p_fovy_degrees, p_aspect, p_z_near, p_z_far, p_flip_fov);
	return proj;
}

Projection Projection::create_perspective_hmd(float p_fovy_degrees, float p_aspect, float p_z_near, float p_z_far, bool p_flip_fov, int p_eye, float p_intraocular_dist, float p_convergence_dist) {
	Projection proj;
	proj.set_perspective_hmd(p_fovy_degrees, p_aspect, p_z_near, p_z_far, p_flip_fov, p_eye, p_intraocular_dist, p_convergence_dist);
	return proj;
}

Projection Projection::create_for_hmd(int p_eye, float p_aspect, float p_intraocular_dist, float p_display_width, float p_display_to_lens, float p_oversample, float p_z_near, float p_z_far) {
	Projection proj;
	proj.set_for_hmd(p_eye, p_aspect, p_intraocular_dist, p_display_width, p_display_to_lens, p_oversample, p_z_near, p_z_far);
	return proj;
}

Projection Projection::create_orthogonal(float p_left, float p_right, float p_bottom, float p_top, float p_znear, float p_zfar) {
	Projection proj;
	proj.set_orthogonal(p_left, p_right, p_bottom, p_top, p_znear, p_zfar);
	return proj;
}

Projection Projection::create_orthogonal_aspect(float p_size, float p_aspect, float p_znear, float p_zfar, bool p_flip_fov) {
	Projection proj;
	proj.set_orthogonal_size(p_size, p_aspect, p_znear, p_zfar, p_flip_fov);
	return proj;
}

Projection Projection::create_frustum(float p_left, float p_right, float p_bottom, float p_top, float p_near, float p_far) {
	Projection proj;
	proj.set_frustum(p_left, p_right, p_bottom, p_top, p_near, p_far);
	return proj;
}

Projection Projection::create_frustum_aspect(float p_size, float p_aspect, Vector2 p_offset, float p_near, float p_far, bool p_flip_fov) {
	Projection proj;
	proj.set_frustum_aspect(p_size, p_aspect, p_offset, p_near, p_far, p_flip_fov);
	return proj;
}

Projection Projection::create_fit_aabb(const AABB &p_aabb) {
	Projection proj;
	proj.set_fit_aabb(p_aabb);
	return proj;
}

void Projection::set_perspective(float p_fovy_degrees, float p_aspect, float p_z_near, float p_z_far, bool p_flip_fov) {
	if (p_flip_fov) {
		p_fovy_degrees = get_fovy(p_fovy_degrees, 1.0f / p_aspect);
	}

	float sine, cotangent, deltaZ;
	float radians = (float)((double)p_fovy_degrees * 0.5 * DEG_TO_RAD_D);

	deltaZ = p_z_far - p_z_near;
	sine = Math::sin(radians);

	if ((deltaZ == 0) || (sine == 0) || (p_aspect == 0)) {
		return;
	}
	cotangent = Math::cos(radians) / sine;

	set_identity();

	columns[0][0] = cotangent / p_aspect;
	columns[1][1] = cotangent;
	columns[2][2] = -(p_z_far + p_z_near) / deltaZ;
	columns[2][3] = -1;
	columns[3][2] = -2 * p_z_near * p_z_far / deltaZ;
	columns[3][3] = 0;
}

void Projection::set_perspective_hmd(float p_fovy_degrees, float p_aspect, float p_z_near, float p_z_far, bool p_flip_fov, int p_eye, float p_intraocular_dist, float p_convergence_dist) {
	if (p_flip_fov) {
		p_fovy_degrees = get_fovy(p_fovy_degrees, 1.0f / p_aspect);
	}

	float left, right, modeltranslation, ymax, xmax, frustumshift;

	ymax = (float)(Math::tan((double)p_fovy_degrees * 0.5 * DEG_TO_RAD_D) * (double)p_z_near);
	xmax = ymax * p_aspect;
	frustumshift = (float)((double)p_intraocular_dist * 0.5 * (double)p_z_near / (double)p_convergence_dist);

	switch (p_eye) {
		case 1: { // Left eye.
			left = -xmax + frustumshift;
			right = xmax + frustumshift;
			modeltranslation = p_intraocular_dist * 0.5f;
		} break;
		case 2: { // Right eye.
			left = -xmax - frustumshift;
			right = xmax - frustumshift;
			modeltranslation = -p_intraocular_dist * 0.5f;
		} break;
		default: { // Mono, does not apply here.
			left = -xmax;
			right = xmax;
			modeltranslation = 0.0f;
		} break;
	}

	set_frustum(left, right, -ymax, ymax, p_z_near, p_z_far);

	// Move the eye sideways: post-multiply by a translation along x.
	Projection cm;
	cm.set_identity();
	cm.columns[3][0] = modeltranslation;
	*this = *this * cm;
}

void Projection::set_for_hmd(int p_eye, float p_aspect, float p_intraocular_dist, float p_display_width, float p_display_to_lens, float p_oversample, float p_z_near, float p_z_far) {
	// Lens-based frustum: f1 is the half width of the display seen through the lens, f2 and
	// f3 the outer and inner extents relative to the lens centre.
	float f1 = (float)((double)p_display_width * 0.25 / (double)p_display_to_lens);
	float f2 = (float)((double)(p_display_width - p_intraocular_dist) * 0.5 / (double)p_display_to_lens);
	float f3 = (float)((double)p_intraocular_dist * 0.5 / (double)p_display_to_lens);

	float f4 = f1 * p_oversample / p_aspect;
	float add = (float)(((double)p_oversample - 1.0) * (double)(f3 + f2) * 0.5);
	f2 += add;
	f3 += add;

	switch (p_eye) {
		case 1: { // Left eye.
			set_frustum(-f2 * p_z_near, f3 * p_z_near, -f4 * p_z_near, f4 * p_z_near, p_z_near, p_z_far);
		} break;
		case 2: { // Right eye.
			set_frustum(-f3 * p_z_near, f2 * p_z_near, -f4 * p_z_near, f4 * p_z_near, p_z_near, p_z_far);
		} break;
		default: { // Mono, does not apply here.
		} break;
	}
}

void Projection::set_orthogonal(float p_left, float p_right, float p_bottom, float p_top, float p_znear, float p_zfar) {
	set_identity();

	columns[0][0] = 2.0f / (p_right - p_left);
	columns[3][0] = -((p_right + p_left) / (p_right - p_left));
	columns[1][1] = 2.0f / (p_top - p_bottom);
	columns[3][1] = -((p_top + p_bottom) / (p_top - p_bottom));
	columns[2][2] = -2.0f / (p_zfar - p_znear);
	columns[3][2] = -((p_zfar + p_znear) / (p_zfar - p_znear));
	columns[3][3] = 1.0f;
}

void Projection::set_orthogonal_size(float p_size, float p_aspect, float p_znear, float p_zfar, bool p_flip_fov) {
	if (!p_flip_fov) {
		p_size *= p_aspect;
	}
	set_orthogonal(-p_size * 0.5f, p_size * 0.5f, -p_size / p_aspect * 0.5f, p_size / p_aspect * 0.5f, p_znear, p_zfar);
}

void Projection::set_frustum(float p_left, float p_right, float p_bottom, float p_top, float p_near, float p_far) {
	ERR_FAIL_COND(p_right <= p_left);
	ERR_FAIL_COND(p_top <= p_bottom);
	ERR_FAIL_COND(p_far <= p_near);

	float x = 2 * p_near / (p_right - p_left);
	float y = 2 * p_near / (p_top - p_bottom);

	float a = (p_right + p_left) / (p_right - p_left);
	float b = (p_top + p_bottom) / (p_top - p_bottom);
	float c = -(p_far + p_near) / (p_far - p_near);
	float d = -2 * p_far * p_near / (p_far - p_near);

	columns[0] = Vector4(x, 0, 0, 0);
	columns[1] = Vector4(0, y, 0, 0);
	columns[2] = Vector4(a, b, c, -1);
	columns[3] = Vector4(0, 0, d, 0);
}

void Projection::set_frustum_aspect(float p_size, float p_aspect, Vector2 p_offset, float p_near, float p_far, bool p_flip_fov) {
	if (!p_flip_fov) {
		p_size *= p_aspect;
	}
	set_frustum(-p_size / 2 + p_offset.x, +p_size / 2 + p_offset.x, -p_size / p_aspect / 2 + p_offset.y, +p_size / p_aspect / 2 + p_offset.y, p_near, p_far);
}

float Projection::get_z_far() const {
	return (columns[3][3] - columns[3][2]) / (columns[2][3] - columns[2][2]);
}

float Projection::get_z_near() const {
	return (columns[3][3] + columns[3][2]) / (columns[2][3] + columns[2][2]);
}

Vector2 Projection::get_viewport_half_extents() const {
	float w = -get_z_near() * columns[2][3] + columns[3][3];
	return Vector2(w / columns[0][0], w / columns[1][1]);
}

Vector2 Projection::get_far_plane_half_extents() const {
	float w = -get_z_far() * columns[2][3] + columns[3][3];
	return Vector2(w / columns[0][0], w / columns[1][1]);
}

bool Projection::get_endpoints(const Transform3D &p_transform, Vector3 *p_8points) const {
	Vector<Plane> planes = get_projection_planes(Transform3D());
	const Planes intersections[8][3] = {
		{ PLANE_FAR, PLANE_LEFT, PLANE_TOP },
		{ PLANE_FAR, PLANE_LEFT, PLANE_BOTTOM },
		{ PLANE_FAR, PLANE_RIGHT, PLANE_TOP },
		{ PLANE_FAR, PLANE_RIGHT, PLANE_BOTTOM },
		{ PLANE_NEAR, PLANE_LEFT, PLANE_TOP },
		{ PLANE_NEAR, PLANE_LEFT, PLANE_BOTTOM },
		{ PLANE_NEAR, PLANE_RIGHT, PLANE_TOP },
		{ PLANE_NEAR, PLANE_RIGHT, PLANE_BOTTOM },
	};

	for (int i = 0; i < 8; i++) {
		Vector3 point;
		Plane a = planes[intersections[i][0]];
		Plane b = planes[intersections[i][1]];
		Plane c = planes[intersections[i][2]];
		bool res = a.intersect_3(b, c, &point);
		ERR_FAIL_COND_V(!res, false);
		p_8points[i] = p_transform.xform(point);
	}

	return true;
}

Vector<Plane> Projection::get_projection_planes(const Transform3D &p_transform) const {
	Vector<Plane> planes;
	planes.resize(6);
	for (int i = 0; i < 6; i++) {
		planes.ptrw()[i] = p_transform.xform(get_projection_plane(Planes(i)));
	}
	return planes;
}

void Projection::invert() {
	// Gauss-Jordan elimination with partial pivoting; rows are exchanged as pointers.
	float wtmp[4][8];
	float m0, m1, m2, m3, s;
	float *r0, *r1, *r2, *r3;

	r0 = wtmp[0];
	r1 = wtmp[1];
	r2 = wtmp[2];
	r3 = wtmp[3];

	for (int r = 0; r < 4; r++) {
		for (int c = 0; c < 4; c++) {
			wtmp[r][c] = columns[c][r];
			wtmp[r][4 + c] = (r == c) ? 1.0f : 0.0f;
		}
	}

	// Choose the pivot, or give up.
	if (Math::abs(r3[0]) > Math::abs(r2[0])) {
		SWAP(r3, r2);
	}
	if (Math::abs(r2[0]) > Math::abs(r1[0])) {
		SWAP(r2, r1);
	}
	if (Math::abs(r1[0]) > Math::abs(r0[0])) {
		SWAP(r1, r0);
	}
	ERR_FAIL_COND(0.0 == r0[0]);

	// Eliminate the first variable.
	m1 = r1[0] / r0[0];
	m2 = r2[0] / r0[0];
	m3 = r3[0] / r0[0];
	for (int c = 1; c < 4; c++) {
		s = r0[c];
		r1[c] -= m1 * s;
		r2[c] -= m2 * s;
		r3[c] -= m3 * s;
	}
	for (int c = 4; c < 8; c++) {
		s = r0[c];
		if (s != 0.0f) {
			r1[c] -= m1 * s;
			r2[c] -= m2 * s;
			r3[c] -= m3 * s;
		}
	}

	// Choose the pivot, or give up.
	if (Math::abs(r3[1]) > Math::abs(r2[1])) {
		SWAP(r3, r2);
	}
	if (Math::abs(r2[1]) > Math::abs(r1[1])) {
		SWAP(r2, r1);
	}
	ERR_FAIL_COND(0.0 == r1[1]);

	// Eliminate the second variable.
	m2 = r2[1] / r1[1];
	m3 = r3[1] / r1[1];
	r2[2] -= m2 * r1[2];
	r3[2] -= m3 * r1[2];
	r2[3] -= m2 * r1[3];
	r3[3] -= m3 * r1[3];
	for (int c = 4; c < 8; c++) {
		s = r1[c];
		if (s != 0.0f) {
			r2[c] -= m2 * s;
			r3[c] -= m3 * s;
		}
	}

	// Choose the pivot, or give up.
	if (Math::abs(r3[2]) > Math::abs(r2[2])) {
		SWAP(r3, r2);
	}
	ERR_FAIL_COND(0.0 == r2[2]);

	// Eliminate the third variable.
	m3 = r3[2] / r2[2];
	r3[3] -= m3 * r2[3];
	for (int c = 4; c < 8; c++) {
		r3[c] -= m3 * r2[c];
	}

	// Last check.
	ERR_FAIL_COND(0.0 == r3[3]);

	// Back-substitute row 3.
	s = 1.0f / r3[3];
	for (int c = 4; c < 8; c++) {
		r3[c] *= s;
	}

	// Back-substitute row 2.
	m2 = r2[3];
	s = 1.0f / r2[2];
	for (int c = 4; c < 8; c++) {
		r2[c] = s * (r2[c] - r3[c] * m2);
	}
	m1 = r1[3];
	for (int c = 4; c < 8; c++) {
		r1[c] -= r3[c] * m1;
	}
	m0 = r0[3];
	for (int c = 4; c < 8; c++) {
		r0[c] -= r3[c] * m0;
	}

	// Back-substitute row 1.
	m1 = r1[2];
	s = 1.0f / r1[1];
	for (int c = 4; c < 8; c++) {
		r1[c] = s * (r1[c] - r2[c] * m1);
	}
	m0 = r0[2];
	for (int c = 4; c < 8; c++) {
		r0[c] -= r2[c] * m0;
	}

	// Back-substitute row 0.
	m0 = r0[1];
	s = 1.0f / r0[0];
	for (int c = 4; c < 8; c++) {
		r0[c] = s * (r0[c] - r1[c] * m0);
	}

	for (int c = 0; c < 4; c++) {
		columns[c] = Vector4(r0[4 + c], r1[4 + c], r2[4 + c], r3[4 + c]);
	}
}

Projection Projection::inverse() const {
	Projection cm = *this;
	cm.invert();
	return cm;
}

void Projection::flip_y() {
	for (int i = 0; i < 4; i++) {
		columns[1][i] = -columns[1][i];
	}
}

Projection::Projection() {
	set_identity();
}

Projection Projection::operator*(const Projection &p_matrix) const {
	Projection new_matrix;
	for (int j = 0; j < 4; j++) {
		for (int i = 0; i < 4; i++) {
			float ab = 0;
			for (int k = 0; k < 4; k++) {
				ab += columns[k][i] * p_matrix.columns[j][k];
			}
			new_matrix.columns[j][i] = ab;
		}
	}
	return new_matrix;
}

void Projection::set_depth_correction(bool p_flip_y, bool p_reverse_z, bool p_remap_z) {
	columns[0] = Vector4(1, 0, 0, 0);
	columns[1] = Vector4(0, p_flip_y ? -1.0f : 1.0f, 0, 0);
	columns[2] = Vector4(0, 0, p_remap_z ? (p_reverse_z ? -0.5f : 0.5f) : (p_reverse_z ? -1.0f : 1.0f), 0);
	columns[3] = Vector4(0, 0, p_remap_z ? 0.5f : 0.0f, 1);
}

void Projection::set_light_bias() {
	columns[0] = Vector4(0.5f, 0, 0, 0);
	columns[1] = Vector4(0, 0.5f, 0, 0);
	columns[2] = Vector4(0, 0, 0.5f, 0);
	columns[3] = Vector4(0.5f, 0.5f, 0.5f, 1);
}

void Projection::set_light_atlas_rect(const Rect2 &p_rect) {
	columns[0] = Vector4(p_rect.size.width, 0, 0, 0);
	columns[1] = Vector4(0, p_rect.size.height, 0, 0);
	columns[2] = Vector4(0, 0, 1, 0);
	columns[3] = Vector4(p_rect.position.x, p_rect.position.y, 0, 1);
}


float Projection::get_aspect() const {
	return columns[1][1] / columns[0][0];
}

int Projection::get_pixels_per_meter(int p_for_pixel_width) const {
	// The width of the near plane in view units.
	float near_width = (-get_z_near() * columns[2][3] + columns[3][3]) * 2 / columns[0][0];
	return Math::truncate_to_int32((float)p_for_pixel_width / near_width);
}

bool Projection::is_orthogonal() const {
	return columns[2][3] == 0.0f;
}

float Projection::get_fov() const {
	if (columns[2][0] == 0) {
		return Math::atan2(1.0f, columns[0][0]) * 2 * RAD_TO_DEG_F;
	}
	// Asymmetric frustum: the two half angles differ.
	return (Math::atan2(columns[2][0] + 1, columns[0][0]) - Math::atan2(columns[2][0] - 1, columns[0][0])) * RAD_TO_DEG_F;
}

float Projection::get_fovy(float p_fovx, float p_aspect) {
	float r = p_fovx * DEG_TO_RAD_F;
	return (float)(2.0 * Math::atan((double)p_aspect * Math::tan((double)r * 0.5)) * RAD_TO_DEG_D);
}

float Projection::get_lod_multiplier() const {
	return 2 / columns[0][0];
}

void Projection::set_fit_aabb(const AABB &p_aabb) {
	Vector3 min = p_aabb.position;
	Vector3 max = p_aabb.position + p_aabb.size;

	columns[0][0] = 2 / (max.x - min.x);
	columns[1][0] = 0;
	columns[2][0] = 0;
	columns[3][0] = -(max.x + min.x) / (max.x - min.x);

	columns[0][1] = 0;
	columns[1][1] = 2 / (max.y - min.y);
	columns[2][1] = 0;
	columns[3][1] = -(max.y + min.y) / (max.y - min.y);

	columns[0][2] = 0;
	columns[1][2] = 0;
	columns[2][2] = 2 / (max.z - min.z);
	columns[3][2] = -(max.z + min.z) / (max.z - min.z);

	columns[0][3] = 0;
	columns[1][3] = 0;
	columns[2][3] = 0;
	columns[3][3] = 1;
}

void Projection::set_scale(const Vector3 &p_scale) {
	set_identity();
	columns[0][0] = p_scale.x;
	columns[1][1] = p_scale.y;
	columns[2][2] = p_scale.z;
}

void Projection::add_jitter_offset(const Vector2 &p_offset) {
	columns[3][0] += p_offset.x;
	columns[3][1] += p_offset.y;
}

void Projection::adjust_perspective_znear(float p_new_znear) {
	float zfar = get_z_far();
	float znear = p_new_znear;

	float deltaZ = zfar - znear;
	columns[2][2] = -(zfar + znear) / deltaZ;
	columns[3][2] = -2 * znear * zfar / deltaZ;
}

bool Projection::is_same(const Projection &p_cam) const {
	return columns[0].is_same(p_cam.columns[0]) && columns[1].is_same(p_cam.columns[1]) && columns[2].is_same(p_cam.columns[2]) && columns[3].is_same(p_cam.columns[3]);
}

Projection::operator Transform3D() const {
	Transform3D tr;
	for (int c = 0; c < 3; c++) {
		tr.basis.set_column(c, Vector3(columns[c].x, columns[c].y, columns[c].z));
	}
	tr.origin = Vector3(columns[3].x, columns[3].y, columns[3].z);
	return tr;
}

Projection::Projection(const Vector4 &p_x, const Vector4 &p_y, const Vector4 &p_z, const Vector4 &p_w) {
	columns[0] = p_x;
	columns[1] = p_y;
	columns[2] = p_z;
	columns[3] = p_w;
}

Projection::Projection(const Transform3D &p_transform) {
	for (int c = 0; c < 3; c++) {
		const Vector3 column = p_transform.basis.get_column(c);
		columns[c] = Vector4(column.x, column.y, column.z, 0);
	}
	columns[3] = Vector4(p_transform.origin.x, p_transform.origin.y, p_transform.origin.z, 1);
}

Projection::operator String() const {
	return "[X: " + String(columns[0]) + ", Y: " + String(columns[1]) + ", Z: " + String(columns[2]) + ", W: " + String(columns[3]) + "]";
}
