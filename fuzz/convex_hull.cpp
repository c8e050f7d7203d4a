// Builds convex hulls of arbitrary point sets. Half of the inputs use a coarse integer
// grid, which is full of coplanar, collinear and repeated points; the other half raw
// float bits, including NaN and infinities. Finite input must give a consistent hull
// without any internal error report.

#include "core/error/error_macros.h"
#include "core/math/convex_hull.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static bool internal_error = false;

static void _on_error(void *, const char *, const char *, int, const char *p_error, const char *, bool, ErrorHandlerType) {
	// The warning for segment hulls and the refusal of non-finite input are expected.
	if (strcmp(p_error, "Too few vertices per face.") != 0 && strstr(p_error, "finite") == nullptr) {
		internal_error = true;
	}
}

static void _check(bool p_cond, const char *p_what) {
	if (!p_cond) {
		fprintf(stderr, "fuzz_convex_hull: %s\n", p_what);
		abort();
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static ErrorHandlerList handler;
	static bool installed = false;
	if (!installed) {
		handler.errfunc = _on_error;
		add_error_handler(&handler);
		installed = true;
	}
	if (p_size < 1 || p_size > 8192) {
		return 0;
	}

	const bool grid = (p_data[0] & 1) == 0;
	p_data++;
	p_size--;

	Vector<Vector3> points;
	if (grid) {
		for (size_t i = 0; i + 3 <= p_size; i += 3) {
			points.push_back(Vector3((int8_t)p_data[i] % 4, (int8_t)p_data[i + 1] % 4, (int8_t)p_data[i + 2] % 4));
		}
	} else {
		for (size_t i = 0; i + 12 <= p_size; i += 12) {
			float c[3];
			memcpy(c, p_data + i, 12);
			points.push_back(Vector3(c[0], c[1], c[2]));
		}
	}

	bool finite = true;
	for (int i = 0; i < points.size(); i++) {
		finite = finite && points[i].is_finite();
	}

	internal_error = false;
	PolyhedronData mesh;
	const Error err = ConvexHull::convex_hull(points, mesh);
	if (points.is_empty()) {
		_check(err == FAILED, "empty input must fail");
		return 0;
	}
	if (!finite) {
		_check(err == FAILED && mesh.vertices.is_empty(), "non-finite input must be refused");
		return 0;
	}
	_check(err == OK, "finite input must succeed");
	_check(!internal_error, "internal error reported");

	const int v = mesh.vertices.size();
	const int e = mesh.edges.size();
	const int f = mesh.faces.size();
	_check(v >= 1 && v <= points.size(), "vertex count");
	bool closed = f >= 2;
	for (const PolyhedronData::Face &face : mesh.faces) {
		closed = closed && face.indices.size() >= 3;
		for (int32_t idx : face.indices) {
			_check(idx >= 0 && idx < v, "face index out of range");
		}
	}
	for (const PolyhedronData::Edge &edge : mesh.edges) {
		_check(edge.vertex_a < edge.vertex_b && edge.vertex_b < v, "edge vertices");
		_check(edge.face_a >= 0 && edge.face_a < f && edge.face_b >= 0 && edge.face_b < f, "edge faces");
	}
	if (closed) {
		_check(v - e + f == 2, "Euler formula");
		if (grid) {
			// Every input point lies behind every face plane (the grid keeps rounding small).
			for (const PolyhedronData::Face &face : mesh.faces) {
				for (int i = 0; i < points.size(); i++) {
					_check(face.plane.distance_to(points[i]) < 0.01f, "point outside the hull");
				}
			}
		}
	} else if (v > 1) {
		_check(v == 2 && e == 1 && f == 1, "segment hull");
	}
	return 0;
}
