#pragma once

// Ear-clipping triangulation of simple polygons. Stateless: every call works on its
// arguments only.

#include "core/math/vector2.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

class Triangulate {
public:
	// Signed area, positive for counter-clockwise outlines (y up). An empty contour has area 0.
	static float contour_area(const Vector<Vector2> &p_contour);

	// Inside when all three edge cross products are >= 0; in relaxed mode they must be > 0,
	// so that points on the boundary do not block an ear.
	static bool point_in_triangle(float p_ax, float p_ay, float p_bx, float p_by, float p_cx, float p_cy, float p_px, float p_py, bool p_relaxed);

	// Whether the corner at working-list entry p_v (between p_u and p_w) can be cut off.
	static bool is_ear(const Vector<Vector2> &p_contour, int p_u, int p_v, int p_w, int p_n, const Vector<int> &p_indices, bool p_relaxed);

	// Appends three indices per counter-clockwise triangle to r_result (which is not
	// cleared). Returns false for fewer than three points or when no ear can be found;
	// triangles cut before such a failure stay in r_result.
	static bool triangulate_contour(const Vector<Vector2> &p_contour, Vector<int> &r_result);
};
