// Ear-clips arbitrary outlines: raw float bits (NaN and infinities included) or a
// coarse integer grid full of collinear and repeated vertices. Every call must end,
// and every emitted index must address the outline.

#include "core/math/triangulate.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static void _check(bool p_cond, const char *p_what) {
	if (!p_cond) {
		fprintf(stderr, "fuzz_triangulate: %s\n", p_what);
		abort();
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size < 1 || p_size > 2048) {
		return 0;
	}
	const bool grid = (p_data[0] & 1) == 0;
	p_data++;
	p_size--;

	Vector<Vector2> contour;
	if (grid) {
		for (size_t i = 0; i + 2 <= p_size; i += 2) {
			contour.push_back(Vector2((int8_t)p_data[i] % 8, (int8_t)p_data[i + 1] % 8));
		}
	} else {
		for (size_t i = 0; i + 8 <= p_size; i += 8) {
			float c[2];
			memcpy(c, p_data + i, 8);
			contour.push_back(Vector2(c[0], c[1]));
		}
	}

	Vector<int> result;
	const bool ok = Triangulate::triangulate_contour(contour, result);
	_check(result.size() % 3 == 0, "partial triangle");
	if (ok) {
		_check(result.size() == (contour.size() - 2) * 3, "a complete triangulation has n - 2 triangles");
	}
	for (int i = 0; i < result.size(); i++) {
		_check(result[i] >= 0 && result[i] < contour.size(), "index out of range");
	}
	(void)Triangulate::contour_area(contour);
	return 0;
}
