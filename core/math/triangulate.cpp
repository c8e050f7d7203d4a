#include "core/math/triangulate.h"

static constexpr float TRIANGULATE_EPSILON = 1e-5f;

float Triangulate::contour_area(const Vector<Vector2> &p_contour) {
	const int n = p_contour.size();
	if (n == 0) {
		return 0.0f;
	}
	const Vector2 *c = p_contour.ptr();
	float area = 0.0f;
	for (int p = n - 1, q = 0; q < n; p = q++) {
		area += c[p].x * c[q].y - c[q].x * c[p].y;
	}
	return area * 0.5f;
}

bool Triangulate::point_in_triangle(float p_ax, float p_ay, float p_bx, float p_by, float p_cx, float p_cy, float p_px, float p_py, bool p_relaxed) {
	const float ax = p_cx - p_bx;
	const float ay = p_cy - p_by;
	const float bx = p_ax - p_cx;
	const float by = p_ay - p_cy;
	const float cx = p_bx - p_ax;
	const float cy = p_by - p_ay;
	const float apx = p_px - p_bx;
	const float apy = p_py - p_by;
	const float bpx = p_px - p_cx;
	const float bpy = p_py - p_cy;
	const float cpx = p_px - p_ax;
	const float cpy = p_py - p_ay;

	const float a_cross_bp = ax * apy - ay * apx;
	const float c_cross_ap = cx * cpy - cy * cpx;
	const float b_cross_cp = bx * bpy - by * bpx;

	if (p_relaxed) {
		return a_cross_bp > 0.0f && b_cross_cp > 0.0f && c_cross_ap > 0.0f;
	}
	return a_cross_bp >= 0.0f && b_cross_cp >= 0.0f && c_cross_ap >= 0.0f;
}

bool Triangulate::is_ear(const Vector<Vector2> &p_contour, int p_u, int p_v, int p_w, int p_n, const Vector<int> &p_indices, bool p_relaxed) {
	const Vector2 *c = p_contour.ptr();
	const int *V = p_indices.ptr();
	const float ax = c[V[p_u]].x;
	const float ay = c[V[p_u]].y;
	const float bx = c[V[p_v]].x;
	const float by = c[V[p_v]].y;
	const float cx = c[V[p_w]].x;
	const float cy = c[V[p_w]].y;

	// Relaxed mode accepts flat and very slightly clockwise corners, so that a polygon
	// whose last vertices are collinear can still be finished.
	const float threshold = p_relaxed ? -TRIANGULATE_EPSILON : TRIANGULATE_EPSILON;
	if ((bx - ax) * (cy - ay) - (by - ay) * (cx - ax) < threshold) {
		return false;
	}

	for (int p = 0; p < p_n; p++) {
		if (p == p_u || p == p_v || p == p_w) {
			continue;
		}
		const float px = c[V[p]].x;
		const float py = c[V[p]].y;
		if (point_in_triangle(ax, ay, bx, by, cx, cy, px, py, p_relaxed)) {
			return false;
		}
	}
	return true;
}

bool Triangulate::triangulate_contour(const Vector<Vector2> &p_contour, Vector<int> &r_result) {
	const int n = p_contour.size();
	if (n < 3) {
		return false;
	}

	// The working list always runs counter-clockwise.
	Vector<int> V;
	V.resize(n);
	{
		int *w = V.ptrw();
		if (contour_area(p_contour) > 0.0f) {
			for (int v = 0; v < n; v++) {
				w[v] = v;
			}
		} else {
			for (int v = 0; v < n; v++) {
				w[v] = (n - 1) - v;
			}
		}
	}

	bool relaxed = false;
	int nv = n;
	// Each pass of 2 * nv steps without a cut means no ear exists at this strictness.
	int count = 2 * nv;

	for (int v = nv - 1; nv > 2;) {
		if (count <= 0) {
			if (relaxed) {
				// Self-intersecting or otherwise invalid outline.
				return false;
			}
			relaxed = true;
			count = 2 * nv;
		} else {
			count--;
		}

		int u = v;
		if (nv <= u) {
			u = 0;
		}
		v = u + 1;
		if (nv <= v) {
			v = 0;
		}
		int w = v + 1;
		if (nv <= w) {
			w = 0;
		}

		if (is_ear(p_contour, u, v, w, nv, V, relaxed)) {
			r_result.push_back(V[u]);
			r_result.push_back(V[v]);
			r_result.push_back(V[w]);
			V.remove_at(v);
			nv--;
			count = 2 * nv;
		}
	}
	return true;
}
