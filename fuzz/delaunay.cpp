// Triangulates and tetrahedralises arbitrary point sets: raw float bits (NaN and
// infinities included) or a coarse integer grid full of cocircular, cospherical and
// repeated points. Every call must end with indices that address the input.

#include "core/math/delaunay_2d.h"
#include "core/math/delaunay_3d.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static void _check(bool p_cond, const char *p_what) {
	if (!p_cond) {
		fprintf(stderr, "fuzz_delaunay: %s\n", p_what);
		abort();
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size < 1 || p_size > 1200) {
		return 0;
	}
	const bool grid = (p_data[0] & 1) == 0;
	const bool three_d = (p_data[0] & 2) != 0;
	p_data++;
	p_size--;

	if (three_d) {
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
		const Vector<DelaunayTetrahedralizer::Tetrahedron> tets = DelaunayTetrahedralizer::tetrahedralize(points);
		for (int i = 0; i < tets.size(); i++) {
			for (int k = 0; k < 4; k++) {
				_check(tets[i].points[k] < (uint32_t)points.size(), "tetrahedron index out of range");
			}
		}
	} else {
		Vector<Vector2> points;
		if (grid) {
			for (size_t i = 0; i + 2 <= p_size; i += 2) {
				points.push_back(Vector2((int8_t)p_data[i] % 8, (int8_t)p_data[i + 1] % 8));
			}
		} else {
			for (size_t i = 0; i + 8 <= p_size; i += 8) {
				float c[2];
				memcpy(c, p_data + i, 8);
				points.push_back(Vector2(c[0], c[1]));
			}
		}
		const Vector<DelaunayTriangulator::Triangle> tris = DelaunayTriangulator::triangulate(points);
		for (int i = 0; i < tris.size(); i++) {
			for (int k = 0; k < 3; k++) {
				_check(tris[i].points[k] >= 0 && tris[i].points[k] < points.size(), "triangle index out of range");
			}
		}
	}
	return 0;
}
