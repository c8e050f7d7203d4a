#include "core/math/face3.h"

#include "core/math/geometry_3d.h"

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"
#include "core/string/ustring.h"

int Face3::split_by_plane(const Plane &p_plane, Face3 *p_res, bool *p_is_point_over) const {
	ERR_FAIL_COND_V(is_degenerate(), 0);

	Vector3 above[4];
	int above_count = 0;

	Vector3 below[4];
	int below_count = 0;

	for (int i = 0; i < 3; i++) {
		if (p_plane.has_point(vertex[i], (float)APPROX_EPSILON)) { // Point is in plane.
			ERR_FAIL_COND_V(above_count >= 4, 0);
			above[above_count++] = vertex[i];
			ERR_FAIL_COND_V(below_count >= 4, 0);
			below[below_count++] = vertex[i];
		} else {
			if (p_plane.is_point_over(vertex[i])) {
				ERR_FAIL_COND_V(above_count >= 4, 0);
				above[above_count++] = vertex[i];
			} else {
				ERR_FAIL_COND_V(below_count >= 4, 0);
				below[below_count++] = vertex[i];
			}

			int next = (i + 1) % 3;
			Vector3 inters;
			if (p_plane.intersects_segment(vertex[i], vertex[next], &inters)) {
				ERR_FAIL_COND_V(above_count >= 4, 0);
				above[above_count++] = inters;
				ERR_FAIL_COND_V(below_count >= 4, 0);
				below[below_count++] = inters;
			}
		}
	}

	int polygons_created = 0;

	ERR_FAIL_COND_V(above_count >= 4 && below_count >= 4, 0); // Bug in the algorithm.

	if (above_count >= 3) {
		p_res[polygons_created] = Face3(above[0], above[1], above[2]);
		p_is_point_over[polygons_created] = true;
		polygons_created++;

		if (above_count == 4) {
			p_res[polygons_created] = Face3(above[2], above[3], above[0]);
			p_is_point_over[polygons_created] = true;
			polygons_created++;
		}
	}

	if (below_count >= 3) {
		p_res[polygons_created] = Face3(below[0], below[1], below[2]);
		p_is_point_over[polygons_created] = false;
		polygons_created++;

		if (below_count == 4) {
			p_res[polygons_created] = Face3(below[2], below[3], below[0]);
			p_is_point_over[polygons_created] = false;
			polygons_created++;
		}
	}

	return polygons_created;
}

bool Face3::is_degenerate() const {
	Vector3 normal = (vertex[0] - vertex[1]).cross(vertex[0] - vertex[2]);
	return (normal.length_squared() < 1e-10f);
}

float Face3::get_area() const {
	return 0.5f * ((vertex[0] - vertex[1]).cross(vertex[0] - vertex[2])).length();
}

Plane Face3::get_plane(ClockDirection p_dir) const {
	return Plane(vertex[0], vertex[1], vertex[2], p_dir);
}

Vector3 Face3::get_random_point_inside() const {
	float a = (float)Math::random_float_range(0, 1);
	float b = (float)Math::random_float_range(0, 1);
	if (a > b) {
		SWAP(a, b);
	}
	return vertex[0] * a + vertex[1] * (b - a) + vertex[2] * (1.0f - b);
}

void Face3::project_range(const Vector3 &p_normal, const Transform3D &p_transform, float &r_min, float &r_max) const {
	for (int i = 0; i < 3; i++) {
		Vector3 v = p_transform.xform(vertex[i]);
		float d = p_normal.dot(v);

		if (i == 0 || d > r_max) {
			r_max = d;
		}
		if (i == 0 || d < r_min) {
			r_min = d;
		}
	}
}

void Face3::get_support(const Vector3 &p_normal, const Transform3D &p_transform, Vector3 *p_vertices, int *p_count, int p_max) const {
	constexpr double face_support_threshold = 0.98;
	constexpr double edge_support_threshold = 0.05;

	if (p_max <= 0) {
		return;
	}

	Vector3 n = p_transform.basis.xform_inv(p_normal);

	// Check if the face is the support.
	if ((double)get_plane().normal.dot(n) > face_support_threshold) {
		*p_count = MIN(3, p_max);
		for (int i = 0; i < *p_count; i++) {
			p_vertices[i] = p_transform.xform(vertex[i]);
		}
		return;
	}

	// Find the support vertex.
	int vert_support_idx = -1;
	float support_max = 0;

	for (int i = 0; i < 3; i++) {
		float d = n.dot(vertex[i]);
		if (i == 0 || d > support_max) {
			support_max = d;
			vert_support_idx = i;
		}
	}

	// Check whether an edge touching the support vertex is the support.
	for (int i = 0; i < 3; i++) {
		if (i != vert_support_idx && i + 1 != vert_support_idx) {
			continue;
		}

		// Check if the edge is valid as a support.
		float dot = (vertex[i] - vertex[(i + 1) % 3]).normalized().dot(n);
		dot = Math::abs(dot);
		if ((double)dot < edge_support_threshold) {
			*p_count = MIN(2, p_max);
			for (int j = 0; j < *p_count; j++) {
				p_vertices[j] = p_transform.xform(vertex[(j + i) % 3]);
			}
			return;
		}
	}

	*p_count = 1;
	p_vertices[0] = p_transform.xform(vertex[vert_support_idx]);
}

Vector3 Face3::get_closest_point_to(const Vector3 &p_point) const {
	Vector3 edge0 = vertex[1] - vertex[0];
	Vector3 edge1 = vertex[2] - vertex[0];
	Vector3 v0 = vertex[0] - p_point;

	float a = edge0.dot(edge0);
	float b = edge0.dot(edge1);
	float c = edge1.dot(edge1);
	float d = edge0.dot(v0);
	float e = edge1.dot(v0);

	float det = a * c - b * b;
	float s = b * e - c * d;
	float t = b * d - a * e;

	if (s + t < det) {
		if (s < 0.0f) {
			if (t < 0.0f) {
				if (d < 0.0f) {
					s = CLAMP(-d / a, 0.0f, 1.0f);
					t = 0.0f;
				} else {
					s = 0.0f;
					t = CLAMP(-e / c, 0.0f, 1.0f);
				}
			} else {
				s = 0.0f;
				t = CLAMP(-e / c, 0.0f, 1.0f);
			}
		} else if (t < 0.0f) {
			s = CLAMP(-d / a, 0.0f, 1.0f);
			t = 0.0f;
		} else {
			float invDet = 1.0f / det;
			s *= invDet;
			t *= invDet;
		}
	} else {
		if (s < 0.0f) {
			float tmp0 = b + d;
			float tmp1 = c + e;
			if (tmp1 > tmp0) {
				float numer = tmp1 - tmp0;
				float denom = a - 2 * b + c;
				s = CLAMP(numer / denom, 0.0f, 1.0f);
				t = 1 - s;
			} else {
				t = CLAMP(-e / c, 0.0f, 1.0f);
				s = 0.0f;
			}
		} else if (t < 0.0f) {
			if (a + d > b + e) {
				float numer = c + e - b - d;
				float denom = a - 2 * b + c;
				s = CLAMP(numer / denom, 0.0f, 1.0f);
				t = 1 - s;
			} else {
				s = CLAMP(-d / a, 0.0f, 1.0f);
				t = 0.0f;
			}
		} else {
			float numer = c + e - b - d;
			float denom = a - 2 * b + c;
			s = CLAMP(numer / denom, 0.0f, 1.0f);
			t = 1.0f - s;
		}
	}

	return vertex[0] + s * edge0 + t * edge1;
}

bool Face3::intersects_aabb(const AABB &p_aabb) const {
	// Separating-axis test: the triangle's plane, the box axes, then the edge cross products.
	if (!p_aabb.intersects_plane(get_plane())) {
		return false;
	}

#define TEST_AXIS(m_ax)                                            \
	{                                                              \
		float aabb_min = p_aabb.position.m_ax;                     \
		float aabb_max = p_aabb.position.m_ax + p_aabb.size.m_ax;  \
		float tri_min = vertex[0].m_ax;                            \
		float tri_max = vertex[0].m_ax;                            \
		for (int i = 1; i < 3; i++) {                              \
			if (vertex[i].m_ax > tri_max) {                        \
				tri_max = vertex[i].m_ax;                          \
			}                                                      \
			if (vertex[i].m_ax < tri_min) {                        \
				tri_min = vertex[i].m_ax;                          \
			}                                                      \
		}                                                          \
                                                                   \
		if (tri_max < aabb_min || aabb_max < tri_min) {            \
			return false;                                          \
		}                                                          \
	}

	TEST_AXIS(x);
	TEST_AXIS(y);
	TEST_AXIS(z);

#undef TEST_AXIS

	const Vector3 edge_norms[3] = {
		vertex[0] - vertex[1],
		vertex[1] - vertex[2],
		vertex[2] - vertex[0],
	};

	for (int i = 0; i < 12; i++) {
		Vector3 from, to;
		p_aabb.get_edge(i, from, to);
		Vector3 e1 = from - to;
		for (int j = 0; j < 3; j++) {
			Vector3 e2 = edge_norms[j];

			Vector3 axis = e1.cross(e2);

			if (axis.length_squared() < 0.0001f) {
				continue; // Coplanar.
			}
			axis.normalize();

			float minA, maxA, minB, maxB;
			project_range(axis, Transform3D(), minA, maxA);

			// Project the box onto the axis.
			float length = 0;
			for (int k = 0; k < 3; k++) {
				length += Math::abs(axis[k]) * p_aabb.size[k] * 0.5f;
			}
			float distance = axis.dot(p_aabb.position + p_aabb.size * 0.5f);
			minB = distance - length;
			maxB = distance + length;

			if (maxB < minA || maxA < minB) {
				return false;
			}
		}
	}

	return true;
}

Face3::operator String() const {
	return String(vertex[0]) + ", " + String(vertex[1]) + ", " + String(vertex[2]);
}

bool Face3::intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *p_intersection) const {
	return Geometry3D::ray_intersects_triangle(p_from, p_dir, vertex[0], vertex[1], vertex[2], p_intersection);
}

bool Face3::intersects_segment(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *p_intersection) const {
	return Geometry3D::segment_intersects_triangle(p_from, p_dir, vertex[0], vertex[1], vertex[2], p_intersection);
}
