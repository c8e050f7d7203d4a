#pragma once

// Delaunay triangulation of 2D points by incremental insertion into a large enclosing
// triangle. Plain 32-bit float arithmetic with a strict in-circle test.

#include "core/math/rect2.h"
#include "core/math/vector2.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

class DelaunayTriangulator {
public:
	struct Edge {
		int32_t a = 0;
		int32_t b = 0;
		bool bad = false;

		Edge() {}
		Edge(int32_t p_a, int32_t p_b) {
			// Stored in ascending order so that shared edges compare equal.
			if (p_a > p_b) {
				SWAP(p_a, p_b);
			}
			a = p_a;
			b = p_b;
		}
	};

	struct Triangle {
		int32_t points[3] = { 0, 0, 0 };
		Vector2 circumcenter;
		float circumradius_squared = 0.0f;

		Triangle() {}
		Triangle(int32_t p_a, int32_t p_b, int32_t p_c, const Vector2 *p_points) {
			points[0] = p_a;
			points[1] = p_b;
			points[2] = p_c;

			const Vector2 A = p_points[p_a];
			const Vector2 B = p_points[p_b];
			const Vector2 C = p_points[p_c];
			const Vector2 ab = B - A;
			const Vector2 ac = C - A;
			// Collinear corners divide by zero here: the circle becomes infinite or NaN and
			// no later point is ever found inside it.
			const float cross = ab.x * ac.y - ab.y * ac.x;
			const float lab = ab.length_squared();
			const float lac = ac.length_squared();
			const Vector2 u = Vector2((lab * ac.y - ab.y * lac) / (2.0f * cross), -(ac.x * lab - lac * ab.x) / (2.0f * cross));
			circumradius_squared = u.length_squared();
			circumcenter = A + u;
		}
	};

	static Vector<Triangle> triangulate(const Vector<Vector2> &p_points) {
		const int32_t n = p_points.size();
		Vector<Triangle> triangles;
		if (n < 3) {
			return triangles;
		}

		Rect2 rect = Rect2(p_points[0], Size2());
		for (int32_t i = 1; i < n; i++) {
			rect.expand_to(p_points[i]);
		}
		const float delta = MAX(rect.size.x, rect.size.y);
		const Vector2 center = rect.position + rect.size * 0.5f;

		Vector<Vector2> points = p_points;
		points.push_back(Vector2(center.x - 16.0f * delta, center.y - delta));
		points.push_back(Vector2(center.x, center.y + 16.0f * delta));
		points.push_back(Vector2(center.x + 16.0f * delta, center.y - delta));
		const Vector2 *pts = points.ptr();

		triangles.push_back(Triangle(n, n + 1, n + 2, pts));

		Vector<Edge> polygon;
		for (int32_t i = 0; i < n; i++) {
			polygon.clear();
			const Vector2 p = pts[i];

			for (int32_t j = triangles.size() - 1; j >= 0; j--) {
				const Triangle &t = triangles[j];
				if (t.circumcenter.distance_squared_to(p) < t.circumradius_squared) {
					polygon.push_back(Edge(t.points[0], t.points[1]));
					polygon.push_back(Edge(t.points[1], t.points[2]));
					polygon.push_back(Edge(t.points[0], t.points[2]));
					triangles.remove_at(j);
				}
			}

			Edge *edges = polygon.ptrw();
			const int32_t edge_count = polygon.size();
			for (int32_t j = 0; j < edge_count; j++) {
				if (edges[j].bad) {
					continue;
				}
				// An edge shared by two removed triangles lies inside the hole.
				for (int32_t k = j + 1; k < edge_count; k++) {
					if (edges[k].a == edges[j].a && edges[k].b == edges[j].b) {
						edges[j].bad = true;
						edges[k].bad = true;
						break;
					}
				}
				if (!edges[j].bad) {
					triangles.push_back(Triangle(edges[j].a, edges[j].b, i, pts));
				}
			}
		}

		Vector<Triangle> result;
		const Triangle *tris = triangles.ptr();
		for (int32_t i = 0; i < triangles.size(); i++) {
			const Triangle &t = tris[i];
			if (t.points[0] >= n || t.points[1] >= n || t.points[2] >= n) {
				continue;
			}
			result.push_back(t);
		}
		return result;
	}
};
