#pragma once

// Stateless 2D geometry: intersection and closest-point queries, point-in-shape tests,
// hulls, polygon booleans and offsets, convex decomposition and rectangle packing.
// All arithmetic is in 32-bit floats unless a function says otherwise.

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"
#include "core/math/rect2.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3i.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

class Geometry2D {
public:
	static constexpr float EPSILON = 0.00001f;
	// A squared segment length below this counts as zero.
	static constexpr float SEGMENT_LENGTH_SQUARED_FLOOR = 1e-20f;

	static float get_closest_points_between_segments(const Vector2 &p1, const Vector2 &q1, const Vector2 &p2, const Vector2 &q2, Vector2 &c1, Vector2 &c2) {
		const Vector2 d1 = q1 - p1; // Direction of the first segment.
		const Vector2 d2 = q2 - p2; // Direction of the second segment.
		const Vector2 r = p1 - p2;
		const float a = d1.dot(d1);
		const float e = d2.dot(d2);
		const float f = d2.dot(r);
		float s = 0.0f;
		float t = 0.0f;

		if (a <= EPSILON && e <= EPSILON) {
			// Both segments are points.
			c1 = p1;
			c2 = p2;
			return Math::sqrt((c1 - c2).dot(c1 - c2));
		}
		if (a <= EPSILON) {
			// Only the first segment is a point.
			s = 0.0f;
			t = CLAMP(f / e, 0.0f, 1.0f);
		} else {
			const float c = d1.dot(r);
			if (e <= EPSILON) {
				// Only the second segment is a point.
				t = 0.0f;
				s = CLAMP(-c / a, 0.0f, 1.0f);
			} else {
				const float b = d1.dot(d2);
				const float denom = a * e - b * b;
				// Parallel segments give denom 0: any s works, take the start.
				if (denom != 0.0f) {
					s = CLAMP((b * f - c * e) / denom, 0.0f, 1.0f);
				} else {
					s = 0.0f;
				}
				t = (b * s + f) / e;
				if (t < 0.0f) {
					t = 0.0f;
					s = CLAMP(-c / a, 0.0f, 1.0f);
				} else if (t > 1.0f) {
					t = 1.0f;
					s = CLAMP((b - c) / a, 0.0f, 1.0f);
				}
			}
		}
		c1 = p1 + d1 * s;
		c2 = p2 + d2 * t;
		return Math::sqrt((c1 - c2).dot(c1 - c2));
	}

	static Vector2 get_closest_point_to_segment(const Vector2 &p_point, const Vector2 &p_segment_a, const Vector2 &p_segment_b) {
		return closest_point_on_segment<true>(p_point, p_segment_a, p_segment_b, SEGMENT_LENGTH_SQUARED_FLOOR);
	}

	static Vector2 get_closest_point_to_segment_uncapped(const Vector2 &p_point, const Vector2 &p_segment_a, const Vector2 &p_segment_b) {
		return closest_point_on_segment<false>(p_point, p_segment_a, p_segment_b, SEGMENT_LENGTH_SQUARED_FLOOR);
	}

	// A point on an edge counts as inside or outside depending on the triangle's winding.
	static bool point_is_inside_triangle(const Vector2 &s, const Vector2 &a, const Vector2 &b, const Vector2 &c) {
		const Vector2 an = a - s;
		const Vector2 bn = b - s;
		const Vector2 cn = c - s;
		const bool orientation = an.cross(bn) > 0;
		if ((bn.cross(cn) > 0) != orientation) {
			return false;
		}
		return (cn.cross(an) > 0) == orientation;
	}

	static bool line_intersects_line(const Vector2 &p_from_a, const Vector2 &p_dir_a, const Vector2 &p_from_b, const Vector2 &p_dir_b, Vector2 &r_result) {
		const float denom = p_dir_b.y * p_dir_a.x - p_dir_b.x * p_dir_a.y;
		// Written so that a NaN direction also counts as parallel.
		if (!(Math::abs(denom) >= EPSILON)) {
			return false;
		}
		const Vector2 v = p_from_a - p_from_b;
		const float t = (p_dir_b.x * v.y - p_dir_b.y * v.x) / denom;
		r_result = p_from_a + t * p_dir_a;
		return true;
	}

	// Parallel and collinear segments never intersect; touching ends do.
	static bool segment_intersects_segment(const Vector2 &p_from_a, const Vector2 &p_to_a, const Vector2 &p_from_b, const Vector2 &p_to_b, Vector2 *r_result) {
		const Vector2 B = p_to_a - p_from_a;
		const Vector2 C = p_from_b - p_from_a;
		const Vector2 D = p_to_b - p_from_a;

		const float ABlen = B.dot(B);
		// NaN lengths are refused along with zero ones.
		if (!(ABlen > 0.0f)) {
			return false;
		}
		// Dividing by the squared length makes positions along B fractions of B.
		const Vector2 Bn = B / ABlen;
		const Vector2 Cp = Vector2(C.dot(Bn), C.y * Bn.x - C.x * Bn.y);
		const Vector2 Dp = Vector2(D.dot(Bn), D.y * Bn.x - D.x * Bn.y);

		// Both ends of segment b on the same side of segment a.
		if ((Cp.y < -EPSILON && Dp.y < -EPSILON) || (Cp.y > EPSILON && Dp.y > EPSILON)) {
			return false;
		}
		// Parallel or collinear.
		if (Math::is_equal_approx(Cp.y, Dp.y)) {
			return false;
		}

		const float ABpos = Dp.x + (Cp.x - Dp.x) * Dp.y / (Dp.y - Cp.y);
		// Outside the segment, or not a number.
		if (!(ABpos >= 0.0f && ABpos <= 1.0f)) {
			return false;
		}
		if (r_result) {
			*r_result = p_from_a + B * ABpos;
		}
		return true;
	}

	static inline bool is_point_in_circle(const Vector2 &p_point, const Vector2 &p_circle_pos, float p_circle_radius) {
		return p_point.distance_squared_to(p_circle_pos) <= p_circle_radius * p_circle_radius;
	}

	// Position in [0, 1] of the first crossing along the segment (the entry preferred
	// over the exit), or -1 when the segment does not cross the circle.
	static float segment_intersects_circle(const Vector2 &p_from, const Vector2 &p_to, const Vector2 &p_circle_pos, float p_circle_radius) {
		const Vector2 line_vec = p_to - p_from;
		const Vector2 vec_to_line = p_from - p_circle_pos;

		// Quadratic a*t^2 + b*t + c = 0 in the position t along the segment.
		const float a = line_vec.dot(line_vec);
		const float b = 2.0f * vec_to_line.dot(line_vec);
		const float c = vec_to_line.dot(vec_to_line) - p_circle_radius * p_circle_radius;

		const float sqrtterm = b * b - 4.0f * a * c;
		// Also refuses NaN.
		if (!(sqrtterm >= 0.0f)) {
			return -1.0f;
		}
		const float root = Math::sqrt(sqrtterm);
		// A zero-length segment gives a = 0 and non-finite positions, which fail both tests.
		const float res1 = (-b - root) / (2.0f * a);
		const float res2 = (-b + root) / (2.0f * a);
		if (res1 >= 0.0f && res1 <= 1.0f) {
			return res1;
		}
		if (res2 >= 0.0f && res2 <= 1.0f) {
			return res2;
		}
		return -1.0f;
	}

	static bool segment_intersects_rect(const Vector2 &p_from, const Vector2 &p_to, const Rect2 &p_rect) {
		if (p_rect.has_point(p_from) || p_rect.has_point(p_to)) {
			return true;
		}
		const Vector2 rect_points[4] = {
			p_rect.position,
			p_rect.position + Vector2(p_rect.size.x, 0.0f),
			p_rect.position + p_rect.size,
			p_rect.position + Vector2(0.0f, p_rect.size.y)
		};
		// Sides in the order top, right, bottom, left (position first).
		for (int i = 0; i < 4; i++) {
			if (segment_intersects_segment(p_from, p_to, rect_points[i], rect_points[(i + 1) % 4], nullptr)) {
				return true;
			}
		}
		return false;
	}

	// Triangles as three corner indices each; empty when the polygon cannot be cut into ears.
	static Vector<int> triangulate_polygon(const Vector<Vector2> &p_polygon);
	// Three point indices per Delaunay triangle.
	static Vector<int> triangulate_delaunay(const Vector<Vector2> &p_points);

	static bool is_polygon_clockwise(const Vector<Vector2> &p_polygon) {
		const int c = p_polygon.size();
		if (c < 3) {
			return false;
		}
		const Vector2 *p = p_polygon.ptr();
		float sum = 0.0f;
		for (int i = 0; i < c; i++) {
			const Vector2 &v1 = p[i];
			const Vector2 &v2 = p[(i + 1) % c];
			sum += (v2.x - v1.x) * (v2.y + v1.y);
		}
		return sum > 0.0f;
	}

	// Even-odd crossing count towards a far point off the polygon's box; a point on an
	// edge is inside.
	static bool is_point_in_polygon(const Vector2 &p_point, const Vector<Vector2> &p_polygon) {
		const int c = p_polygon.size();
		if (c < 3) {
			return false;
		}
		const Vector2 *p = p_polygon.ptr();
		Vector2 further_away(-1e20f, -1e20f);
		Vector2 further_away_opposite(1e20f, 1e20f);
		for (int i = 0; i < c; i++) {
			further_away = further_away.max(p[i]);
			further_away_opposite = further_away_opposite.min(p[i]);
		}
		// Odd factors make it unlikely that the ray passes exactly through a corner.
		further_away += (further_away - further_away_opposite) * Vector2(1.221313f, 1.512312f);

		int intersections = 0;
		for (int i = 0; i < c; i++) {
			const Vector2 &v1 = p[i];
			const Vector2 &v2 = p[(i + 1) % c];
			Vector2 res;
			if (segment_intersects_segment(v1, v2, p_point, further_away, &res)) {
				intersections++;
				if (res.is_equal_approx(p_point)) {
					// The point is on the edge.
					return true;
				}
			}
		}
		return (intersections & 1);
	}

	// Monotone chain; collinear and duplicate points are dropped. For two or more points
	// the last hull point repeats the first.
	static Vector<Point2> convex_hull(Vector<Point2> P);

	static Vector<Point2i> bresenham_line(const Point2i &p_from, const Point2i &p_to);

	// Polygon booleans and offsets.
	enum PolyBooleanOperation {
		OPERATION_UNION,
		OPERATION_DIFFERENCE,
		OPERATION_INTERSECTION,
		OPERATION_XOR
	};
	enum PolyJoinType {
		JOIN_SQUARE,
		JOIN_ROUND,
		JOIN_MITER
	};
	enum PolyEndType {
		END_POLYGON,
		END_JOINED,
		END_BUTT,
		END_SQUARE,
		END_ROUND
	};

	static Vector<Vector<Point2>> merge_polygons(const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b) {
		return _polypaths_do_operation(OPERATION_UNION, p_polygon_a, p_polygon_b);
	}
	static Vector<Vector<Point2>> clip_polygons(const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b) {
		return _polypaths_do_operation(OPERATION_DIFFERENCE, p_polygon_a, p_polygon_b);
	}
	static Vector<Vector<Point2>> intersect_polygons(const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b) {
		return _polypaths_do_operation(OPERATION_INTERSECTION, p_polygon_a, p_polygon_b);
	}
	static Vector<Vector<Point2>> exclude_polygons(const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b) {
		return _polypaths_do_operation(OPERATION_XOR, p_polygon_a, p_polygon_b);
	}
	static Vector<Vector<Point2>> clip_polyline_with_polygon(const Vector<Vector2> &p_polyline, const Vector<Vector2> &p_polygon) {
		return _polypaths_do_operation(OPERATION_DIFFERENCE, p_polyline, p_polygon, true);
	}
	static Vector<Vector<Point2>> intersect_polyline_with_polygon(const Vector<Vector2> &p_polyline, const Vector<Vector2> &p_polygon) {
		return _polypaths_do_operation(OPERATION_INTERSECTION, p_polyline, p_polygon, true);
	}
	// The worker of the six functions above; values outside the enumeration act as a union.
	static Vector<Vector<Point2>> polypath_boolean_operation(PolyBooleanOperation p_op, const Vector<Point2> &p_polypath_a, const Vector<Point2> &p_polypath_b, bool p_is_a_open = false) {
		return _polypaths_do_operation(p_op, p_polypath_a, p_polypath_b, p_is_a_open);
	}

	static Vector<Vector<Point2>> offset_polygon(const Vector<Vector2> &p_polygon, float p_delta, PolyJoinType p_join_type) {
		return _polypath_offset(p_polygon, p_delta, p_join_type, END_POLYGON);
	}
	static Vector<Vector<Point2>> offset_polyline(const Vector<Vector2> &p_polygon, float p_delta, PolyJoinType p_join_type, PolyEndType p_end_type) {
		ERR_FAIL_COND_V_MSG(p_end_type == END_POLYGON, Vector<Vector<Point2>>(), "Attempt to offset a polyline like a polygon (use offset_polygon instead).");
		return _polypath_offset(p_polygon, p_delta, p_join_type, p_end_type);
	}
	static Vector<Vector<Point2>> polypath_offset(const Vector<Vector2> &p_polypath, float p_delta, PolyJoinType p_join_type, PolyEndType p_end_type) {
		return _polypath_offset(p_polypath, p_delta, p_join_type, p_end_type);
	}

	// Fuses many polygons (nonzero union at two decimals, then simplified); outlines have a
	// non-negative signed area, holes a negative one.
	static void merge_polygon_list(const Vector<Vector<Vector2>> &p_polygons, Vector<Vector<Vector2>> &r_outlines, Vector<Vector<Vector2>> &r_holes);

	static Vector<Vector<Vector2>> decompose_polygon_in_convex(const Vector<Point2> &p_polygon);
	static Vector<Vector<Vector2>> decompose_many_polygons_in_convex(const Vector<Vector<Point2>> &p_polygons, const Vector<Vector<Point2>> &p_holes);

	// Rectangle packing.
	static void make_atlas(const Vector<Size2i> &p_rects, Vector<Point2i> &r_result, Size2i &r_size);
	// Per input rectangle (x, y, 1) when placed in the area, (x, y, 0) when not.
	static Vector<Vector3i> pack_rects_in_area(const Vector<Vector2i> &p_sizes, const Size2i &p_area);

private:
	static Vector<Vector<Point2>> _polypaths_do_operation(PolyBooleanOperation p_op, const Vector<Point2> &p_polypath_a, const Vector<Point2> &p_polypath_b, bool p_is_a_open = false);
	static Vector<Vector<Point2>> _polypath_offset(const Vector<Point2> &p_polypath, float p_delta, PolyJoinType p_join_type, PolyEndType p_end_type);
};
