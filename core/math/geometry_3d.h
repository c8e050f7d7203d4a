#pragma once

// Stateless 3D geometry: closest points, ray and segment tests against triangles,
// spheres, cylinders and convex plane sets, polygon clipping, plane sets of primitive
// shapes, convex polyhedra from planes and voxel tools (wrapping and distance fields).
// All arithmetic is in 32-bit floats unless a function says otherwise.

#include "core/error/error_macros.h"
#include "core/math/color.h"
#include "core/math/face3.h"
#include "core/math/math_funcs.h"
#include "core/math/mesh_data.h"
#include "core/math/plane.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

class Geometry3D {
public:
	static constexpr float EPSILON = 0.00001f;
	// A squared segment length below this counts as zero.
	static constexpr float SEGMENT_LENGTH_SQUARED_FLOOR = 1e-20f;

	// The convex polyhedron record, shared with the convex hull builder.
	using PolyhedronData = ::PolyhedronData;

	static void get_closest_points_between_segments(const Vector3 &p_p0, const Vector3 &p_p1, const Vector3 &p_q0, const Vector3 &p_q1, Vector3 &r_ps, Vector3 &r_qt);
	static float get_closest_distance_between_segments(const Vector3 &p_p0, const Vector3 &p_p1, const Vector3 &p_q0, const Vector3 &p_q1) {
		Vector3 ps;
		Vector3 qt;
		get_closest_points_between_segments(p_p0, p_p1, p_q0, p_q1, ps, qt);
		return (qt - ps).length();
	}

	static inline Vector3 get_closest_point_to_segment(const Vector3 &p_point, const Vector3 &p_segment_a, const Vector3 &p_segment_b) {
		return closest_point_on_segment<true>(p_point, p_segment_a, p_segment_b, SEGMENT_LENGTH_SQUARED_FLOOR);
	}

	static inline Vector3 get_closest_point_to_segment_uncapped(const Vector3 &p_point, const Vector3 &p_segment_a, const Vector3 &p_segment_b) {
		return closest_point_on_segment<false>(p_point, p_segment_a, p_segment_b, SEGMENT_LENGTH_SQUARED_FLOOR);
	}

	// A hit at the ray's origin (t = 0) does not count.
	static inline bool ray_intersects_triangle(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_res = nullptr) {
		float t = 0.0f;
		if (!_ray_triangle_position(p_from, p_dir, p_v0, p_v1, p_v2, t)) {
			return false;
		}
		if (t > EPSILON) {
			if (r_res) {
				*r_res = p_from + p_dir * t;
			}
			return true;
		}
		return false; // The line crosses the triangle, but not the ray.
	}

	// The far end touching the triangle (t = 1) counts; the start does not.
	static inline bool segment_intersects_triangle(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_res = nullptr) {
		const Vector3 rel = p_to - p_from;
		float t = 0.0f;
		if (!_ray_triangle_position(p_from, rel, p_v0, p_v1, p_v2, t)) {
			return false;
		}
		if (t > EPSILON && t <= 1.0f) {
			if (r_res) {
				*r_res = p_from + rel * t;
			}
			return true;
		}
		return false;
	}

	// A segment that starts inside the sphere does not hit it.
	static inline bool segment_intersects_sphere(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_sphere_pos, float p_sphere_radius, Vector3 *r_res = nullptr, Vector3 *r_norm = nullptr) {
		const Vector3 sphere_pos = p_sphere_pos - p_from;
		const Vector3 rel = (p_to - p_from);
		const float rel_l = rel.length();
		if (!(rel_l >= EPSILON)) {
			return false; // Both points are the same.
		}
		const Vector3 normal = rel / rel_l;

		const float sphere_d = normal.dot(sphere_pos);
		const float ray_distance = sphere_pos.distance_to(normal * sphere_d);
		if (!(ray_distance < p_sphere_radius)) {
			return false;
		}

		const float inters_d2 = p_sphere_radius * p_sphere_radius - ray_distance * ray_distance;
		float inters_d = sphere_d;
		if (inters_d2 >= EPSILON) {
			inters_d -= Math::sqrt(inters_d2);
		}

		// Check in segment.
		if (!(inters_d >= 0.0f && inters_d <= rel_l)) {
			return false;
		}

		const Vector3 result = p_from + normal * inters_d;
		if (r_res) {
			*r_res = result;
		}
		if (r_norm) {
			*r_norm = (result - p_sphere_pos).normalized();
		}
		return true;
	}

	// The cylinder is centred on the origin along the given axis (0 x, 1 y, 2 z).
	static inline bool segment_intersects_cylinder(const Vector3 &p_from, const Vector3 &p_to, float p_height, float p_radius, Vector3 *r_res = nullptr, Vector3 *r_norm = nullptr, int p_cylinder_axis = 2) {
		const Vector3 rel = (p_to - p_from);
		const float rel_l = rel.length();
		if (!(rel_l >= EPSILON)) {
			return false; // Both points are the same.
		}

		ERR_FAIL_COND_V(p_cylinder_axis < 0, false);
		ERR_FAIL_COND_V(p_cylinder_axis > 2, false);
		Vector3 cylinder_axis;
		cylinder_axis[p_cylinder_axis] = 1.0f;

		// First check if they are parallel.
		const Vector3 normal = (rel / rel_l);
		const Vector3 crs = normal.cross(cylinder_axis);
		const float crs_l = crs.length();

		Vector3 axis_dir;
		if (crs_l < EPSILON) {
			Vector3 side_axis;
			side_axis[(p_cylinder_axis + 1) % 3] = 1.0f; // Any side axis OK.
			axis_dir = side_axis;
		} else {
			axis_dir = crs / crs_l;
		}

		const float dist = axis_dir.dot(p_from);
		if (!(dist < p_radius)) {
			return false;
		}

		// Convert to 2D.
		const float w2 = p_radius * p_radius - dist * dist;
		if (!(w2 >= EPSILON)) {
			return false; // Avoid numerical error.
		}
		const Size2 size(Math::sqrt(w2), p_height * 0.5f);

		const Vector3 side_dir = axis_dir.cross(cylinder_axis).normalized();

		const Vector2 from2D(side_dir.dot(p_from), p_from[p_cylinder_axis]);
		const Vector2 to2D(side_dir.dot(p_to), p_to[p_cylinder_axis]);

		float min = 0.0f;
		float max = 1.0f;
		int axis = -1;

		for (int i = 0; i < 2; i++) {
			const float seg_from = from2D[i];
			const float seg_to = to2D[i];
			const float box_begin = -size[i];
			const float box_end = size[i];
			float cmin;
			float cmax;

			if (seg_from < seg_to) {
				if (seg_from > box_end || seg_to < box_begin) {
					return false;
				}
				const float length = seg_to - seg_from;
				cmin = (seg_from < box_begin) ? ((box_begin - seg_from) / length) : 0.0f;
				cmax = (seg_to > box_end) ? ((box_end - seg_from) / length) : 1.0f;
			} else {
				if (seg_to > box_end || seg_from < box_begin) {
					return false;
				}
				const float length = seg_to - seg_from;
				cmin = (seg_from > box_end) ? (box_end - seg_from) / length : 0.0f;
				cmax = (seg_to < box_begin) ? (box_begin - seg_from) / length : 1.0f;
			}

			if (cmin > min) {
				min = cmin;
				axis = i;
			}
			if (cmax < max) {
				max = cmax;
			}
			// Written so that NaN positions also miss.
			if (!(min <= max)) {
				return false;
			}
		}

		// Convert to 3D again.
		const Vector3 result = p_from + (rel * min);
		Vector3 res_normal = result;

		if (axis == 0) {
			res_normal[p_cylinder_axis] = 0.0f; // Entered through the curved side.
		} else {
			// Entered through a cap, or started inside.
			const int axis_h = (p_cylinder_axis + 1) % 3;
			const int axis_w = (p_cylinder_axis + 2) % 3;
			res_normal[axis_h] = 0.0f;
			res_normal[axis_w] = 0.0f;
		}
		res_normal.normalize();

		if (r_res) {
			*r_res = result;
		}
		if (r_norm) {
			*r_norm = res_normal;
		}
		return true;
	}

	// A plane parallel to the segment limits nothing unless the segment runs in front of
	// it; a segment that starts inside the set does not hit it.
	static bool segment_intersects_convex(const Vector3 &p_from, const Vector3 &p_to, const Plane *p_planes, int p_plane_count, Vector3 *r_res = nullptr, Vector3 *r_norm = nullptr) {
		const Vector3 rel = p_to - p_from;
		const float rel_l = rel.length();
		if (!(rel_l >= EPSILON)) {
			return false;
		}
		const Vector3 dir = rel / rel_l;

		float min = -1e20f;
		float max = 1e20f;
		int min_index = -1;

		for (int i = 0; i < p_plane_count; i++) {
			const Plane &p = p_planes[i];
			const float den = p.normal.dot(dir);
			if (!(Math::abs(den) > EPSILON)) {
				// Parallel to the plane: it cannot be crossed, so a segment running in front
				// of it misses the set, and one running behind it is not limited by it.
				if (p.distance_to(p_from) > 0.0f) {
					return false;
				}
				continue;
			}
			const float dist = -p.distance_to(p_from) / den;
			if (den > 0.0f) {
				// Backwards facing plane.
				if (dist < max) {
					max = dist;
				}
			} else {
				// Front facing plane.
				if (dist > min) {
					min = dist;
					min_index = i;
				}
			}
		}

		if (max <= min || min < 0.0f || min > rel_l || min_index == -1) {
			return false; // Exit before entry, starts inside, or no entry plane.
		}

		if (r_res) {
			*r_res = p_from + dir * min;
		}
		if (r_norm) {
			*r_norm = p_planes[min_index].normal;
		}
		return true;
	}

	// Keeps the part of the polygon behind the plane (negative signed distance).
	static Vector<Vector3> clip_polygon(const Vector<Vector3> &p_polygon, const Plane &p_plane);

	// Weights of a, b and c; (0, 0, 0) for a degenerate triangle.
	static Vector3 get_triangle_barycentric_coords(const Vector3 &p_a, const Vector3 &p_b, const Vector3 &p_c, const Vector3 &p_pos) {
		const Vector3 v0 = p_b - p_a;
		const Vector3 v1 = p_c - p_a;
		const Vector3 v2 = p_pos - p_a;

		const float d00 = v0.dot(v0);
		const float d01 = v0.dot(v1);
		const float d11 = v1.dot(v1);
		const float d20 = v2.dot(v0);
		const float d21 = v2.dot(v1);
		const float denom = (d00 * d11 - d01 * d01);
		if (denom == 0.0f) {
			return Vector3(); // Degenerate triangle.
		}
		const float b = (d11 * d20 - d01 * d21) / denom;
		const float c = (d00 * d21 - d01 * d20) / denom;
		const float a = 1.0f - b - c;
		return Vector3(a, b, c);
	}

	// Weights of a, b, c and d in r, g, b and a.
	static Color get_tetrahedron_barycentric_coords(const Vector3 &p_a, const Vector3 &p_b, const Vector3 &p_c, const Vector3 &p_d, const Vector3 &p_pos) {
		const Vector3 vap = p_pos - p_a;
		const Vector3 vbp = p_pos - p_b;
		const Vector3 vab = p_b - p_a;
		const Vector3 vac = p_c - p_a;
		const Vector3 vad = p_d - p_a;
		const Vector3 vbc = p_c - p_b;
		const Vector3 vbd = p_d - p_b;
		// Scalar triple products.
		const float va6 = vbp.dot(vbd.cross(vbc));
		const float vb6 = vap.dot(vac.cross(vad));
		const float vc6 = vap.dot(vad.cross(vab));
		const float vd6 = vap.dot(vab.cross(vac));
		const float v6 = 1.0f / vab.dot(vac.cross(vad));
		return Color(va6 * v6, vb6 * v6, vc6 * v6, vd6 * v6);
	}

	// Corners of the region bounded by the planes: every three-plane intersection that no
	// other plane has in front of it. Duplicates are kept.
	static Vector<Vector3> compute_convex_mesh_points(const Plane *p_planes, int p_plane_count);

	// The curved shapes take an axis index 0..2.
	static Vector<Plane> build_box_planes(const Vector3 &p_extents);
	static Vector<Plane> build_cylinder_planes(float p_radius, float p_height, int p_sides, int p_axis = Vector3::AXIS_Z);
	static Vector<Plane> build_sphere_planes(float p_radius, int p_lats, int p_lons, int p_axis = Vector3::AXIS_Z);
	static Vector<Plane> build_capsule_planes(float p_radius, float p_height, int p_sides, int p_lats, int p_axis = Vector3::AXIS_Z);

	// Four point indices per tetrahedron.
	static Vector<int32_t> tetrahedralize_delaunay(const Vector<Vector3> &p_points);

	// One face per plane that touches the region where every signed distance is <= 0.
	static PolyhedronData build_convex_mesh(const Vector<Plane> &p_planes);

	// Closed surface around the triangles on a grid of at most 20 cells per axis;
	// cavities are filled. r_error receives the length of one cell's diagonal.
	static Vector<Face3> wrap_geometry(const Vector<Face3> &p_array, float *r_error = nullptr);

	// Distance of every voxel to the nearest seed: the set voxels, or with p_negative
	// the clear ones. Voxel (x, y, z) sits at x + y * size.x + z * size.x * size.y.
	static Vector<uint32_t> generate_edf(const Vector<bool> &p_voxels, const Vector3i &p_size, bool p_negative);
	// positive - negative, clamped to a signed byte.
	static Vector<int8_t> generate_sdf8(const Vector<uint32_t> &p_positive, const Vector<uint32_t> &p_negative);

	// Wrapping helpers, exposed for their tests. Cell layout: bits 0-1 state (0 unknown,
	// 1 solid, 2 exterior), bits 2-4 the flood fill's next step, bits 5-7 the way back.
	static void _plot_face(uint8_t ***p_cell_status, int x, int y, int z, int len_x, int len_y, int len_z, const Vector3 &p_voxelsize, const Face3 &p_face);
	static void _mark_outside(uint8_t ***p_cell_status, int x, int y, int z, int len_x, int len_y, int len_z);

private:
	// Position along p_dir of the crossing with the triangle's plane when the line
	// crosses inside the triangle.
	static inline bool _ray_triangle_position(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2, float &r_t) {
		const Vector3 e1 = p_v1 - p_v0;
		const Vector3 e2 = p_v2 - p_v0;
		const Vector3 h = p_dir.cross(e2);
		const float a = e1.dot(h);
		// Parallel test, written so that NaN also misses.
		if (!(Math::abs(a) >= EPSILON)) {
			return false;
		}
		const float f = 1.0f / a;
		const Vector3 s = p_from - p_v0;
		const float u = f * s.dot(h);
		if (!(u >= 0.0f && u <= 1.0f)) {
			return false;
		}
		const Vector3 q = s.cross(e1);
		const float v = f * p_dir.dot(q);
		if (!(v >= 0.0f && u + v <= 1.0f)) {
			return false;
		}
		// The line crosses the triangle; find where.
		r_t = f * e2.dot(q);
		return true;
	}
};
