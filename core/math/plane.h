#pragma once

// Oriented plane: the points p with normal . p == d. Points with a positive signed
// distance are over the plane.

#include "core/math/math_defs.h"
#include "core/math/vector3.h"

class String;
class Variant;

struct Plane {
	Vector3 normal;
	float d = 0;

	void normalize();
	Plane normalized() const;

	// Plane-point operations.
	_FORCE_INLINE_ Vector3 get_center() const { return normal * d; }
	Vector3 get_any_perpendicular_normal() const;

	_FORCE_INLINE_ bool is_point_over(const Vector3 &p_point) const { return (normal.dot(p_point) > d); }
	_FORCE_INLINE_ float distance_to(const Vector3 &p_point) const { return (normal.dot(p_point) - d); }
	_FORCE_INLINE_ bool has_point(const Vector3 &p_point, float p_tolerance = (float)APPROX_EPSILON) const {
		float dist = normal.dot(p_point) - d;
		dist = Math::abs(dist);
		return (dist <= p_tolerance);
	}

	// Intersections. The normal need not be unit length here.
	bool intersect_3(const Plane &p_plane1, const Plane &p_plane2, Vector3 *r_result = nullptr) const;
	bool intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *p_intersection) const;
	bool intersects_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 *p_intersection) const;

	// Script forms: the point as a Vector3, or nil when the forms above return false.
	Variant intersect_3_bind(const Plane &p_plane1, const Plane &p_plane2) const;
	Variant intersects_ray_bind(const Vector3 &p_from, const Vector3 &p_dir) const;
	Variant intersects_segment_bind(const Vector3 &p_begin, const Vector3 &p_end) const;

	_FORCE_INLINE_ Vector3 project(const Vector3 &p_point) const { return p_point - normal * distance_to(p_point); }

	// Comparisons.
	bool is_equal_approx(const Plane &p_plane) const;
	bool is_equal_approx_any_side(const Plane &p_plane) const;
	bool is_same(const Plane &p_plane) const;
	bool is_finite() const;

	_FORCE_INLINE_ bool operator==(const Plane &p_plane) const { return normal == p_plane.normal && d == p_plane.d; }
	_FORCE_INLINE_ bool operator!=(const Plane &p_plane) const { return normal != p_plane.normal || d != p_plane.d; }
	_FORCE_INLINE_ Plane operator-() const { return Plane(-normal, -d); }

	operator String() const;

	_FORCE_INLINE_ Plane() {}
	_FORCE_INLINE_ Plane(float p_a, float p_b, float p_c, float p_d) :
			normal(p_a, p_b, p_c),
			d(p_d) {}
	_FORCE_INLINE_ Plane(const Vector3 &p_normal, float p_d = 0.0f) :
			normal(p_normal),
			d(p_d) {}
	// The normal is normalised; collinear points give the zero normal and d = 0.
	_FORCE_INLINE_ Plane(const Vector3 &p_point1, const Vector3 &p_point2, const Vector3 &p_point3, ClockDirection p_dir = CLOCKWISE) {
		if (p_dir == CLOCKWISE) {
			normal = (p_point1 - p_point3).cross(p_point1 - p_point2);
		} else {
			normal = (p_point1 - p_point2).cross(p_point1 - p_point3);
		}
		normal.normalize();
		d = normal.dot(p_point1);
	}
};
