// Feeds arbitrary polygons (raw float bits, so NaN, infinities, duplicates and
// self-intersections all occur) to the 2D queries, booleans, offsets, merging and
// convex decomposition, and checks a few invariants of what comes back.

#include "core/error/error_macros.h"
#include "core/math/geometry_2d.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static void _check(bool p_cond, const char *p_what) {
	if (!p_cond) {
		fprintf(stderr, "fuzz_geometry_2d: %s\n", p_what);
		abort();
	}
}

// Silences the expected reports of refused input.
static void _quiet(void *, const char *, const char *, int, const char *, const char *, bool, ErrorHandlerType) {}

static Vector<Vector2> _read_polygon(const uint8_t *&r_data, size_t &r_size, bool p_small) {
	Vector<Vector2> points;
	if (r_size < 1) {
		return points;
	}
	const int count = r_data[0] % 24;
	r_data++;
	r_size--;
	for (int i = 0; i < count && r_size >= 8; i++) {
		Vector2 p;
		if (p_small) {
			// Small integer grid: many collinear and coincident corners.
			p = Vector2((float)(int8_t)r_data[0] / 16.0f, (float)(int8_t)r_data[1] / 16.0f);
		} else {
			memcpy(&p.x, r_data, 4);
			memcpy(&p.y, r_data + 4, 4);
		}
		points.push_back(p);
		r_data += p_small ? 2 : 8;
		r_size -= p_small ? 2 : 8;
	}
	return points;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static ErrorHandlerList handler;
	static bool installed = false;
	if (!installed) {
		handler.errfunc = _quiet;
		add_error_handler(&handler);
		installed = true;
	}
	if (p_size < 2 || p_size > 2048) {
		return 0;
	}
	const uint8_t mode = p_data[0];
	const bool small = mode & 1;
	p_data++;
	p_size--;

	const Vector<Vector2> a = _read_polygon(p_data, p_size, small);
	const Vector<Vector2> b = _read_polygon(p_data, p_size, small);

	(void)Geometry2D::is_polygon_clockwise(a);
	if (b.size() > 0) {
		(void)Geometry2D::is_point_in_polygon(b[0], a);
	}
	const Vector<Vector2> hull = Geometry2D::convex_hull(a);
	_check(hull.size() <= 2 * a.size(), "hull larger than twice the input");

	const Vector<int> tris = Geometry2D::triangulate_polygon(a);
	_check(tris.size() % 3 == 0, "triangle list not a multiple of three");
	for (int i : tris) {
		_check(i >= 0 && i < a.size(), "triangle index out of range");
	}

	const Geometry2D::PolyBooleanOperation op = (Geometry2D::PolyBooleanOperation)((mode >> 1) & 3);
	(void)Geometry2D::polypath_boolean_operation(op, a, b, (mode >> 3) & 1);
	const float delta = small ? (float)((int)(mode >> 4) - 8) * 0.25f : 1.5f;
	(void)Geometry2D::polypath_offset(a, delta, (Geometry2D::PolyJoinType)((mode >> 4) % 3), (Geometry2D::PolyEndType)((mode >> 5) % 5));

	Vector<Vector<Vector2>> list;
	list.push_back(a);
	list.push_back(b);
	Vector<Vector<Vector2>> outlines;
	Vector<Vector<Vector2>> holes;
	Geometry2D::merge_polygon_list(list, outlines, holes);

	Vector<Vector<Vector2>> hole_list;
	if (mode & 0x80) {
		hole_list.push_back(b);
		list.resize(1);
	}
	const Vector<Vector<Vector2>> parts = Geometry2D::decompose_many_polygons_in_convex(list, hole_list);
	for (const Vector<Vector2> &part : parts) {
		_check(part.size() >= 3, "convex piece with fewer than three corners");
	}
	return 0;
}
