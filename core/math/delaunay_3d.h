#pragma once

// Delaunay tetrahedralisation of 3D points by incremental insertion into a large
// enclosing tetrahedron. The points are normalised into the unit cube and quantised,
// circumspheres are computed in 128-bit fixed point, and a 16x16x16 grid of cells
// limits each insertion to the tetrahedra whose circumsphere box touches its cell.

#include "core/math/r128_fixed.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

class DelaunayTetrahedralizer {
public:
	struct Simplex;

	struct CellLink {
		Vector3i cell;
		List<Simplex *>::Element *element = nullptr;
	};

	struct Simplex {
		uint32_t points[4] = { 0, 0, 0, 0 };
		R128 circumcenter_x;
		R128 circumcenter_y;
		R128 circumcenter_z;
		R128 circumradius_squared;
		LocalVector<CellLink> cells;
		List<Simplex *>::Element *list_element = nullptr;
		// Creation order; cell scans visit tetrahedra in this order.
		uint64_t sequence = 0;
		// A tetrahedron whose sphere box covers the whole grid is kept once in a shared
		// list instead of in all 4096 cell lists: same visiting order, far less traffic.
		List<Simplex *>::Element *global_element = nullptr;

		Simplex() {}
		Simplex(uint32_t p_a, uint32_t p_b, uint32_t p_c, uint32_t p_d) {
			points[0] = p_a;
			points[1] = p_b;
			points[2] = p_c;
			points[3] = p_d;
		}
	};

	struct FaceKey {
		uint32_t indices[3] = { 0, 0, 0 };
		bool bad = false;

		bool operator==(const FaceKey &p_other) const {
			return indices[0] == p_other.indices[0] && indices[1] == p_other.indices[1] && indices[2] == p_other.indices[2];
		}
	};

	struct FaceKeyHash {
		static _FORCE_INLINE_ uint32_t hash(const FaceKey &p_key) {
			uint32_t h = 5381;
			h = (h * 33) ^ p_key.indices[0];
			h = (h * 33) ^ p_key.indices[1];
			h = (h * 33) ^ p_key.indices[2];
			// 32-bit finaliser of MurmurHash3.
			h ^= h >> 16;
			h *= 0x85ebca6b;
			h ^= h >> 13;
			h *= 0xc2b2ae35;
			h ^= h >> 16;
			return h;
		}
	};

	struct Tetrahedron {
		uint32_t points[4] = { 0, 0, 0, 0 };
	};

	// Circumsphere of the simplex over the (normalised) points, in fixed point.
	static void compute_circumsphere(Simplex &r_simplex, const Vector3 *p_points);
	// Strictly inside, with a margin of 1e-10 in squared normalised units.
	static bool simplex_contains(const Vector3 &p_point, const Simplex &p_simplex);
	// Grid cell of a normalised point; coordinates that are not finite go to cell 0.
	static Vector3i get_cell(const Vector3 &p_point, const Vector3 &p_proportions);

	// Whether one corner lies within 0.001 (input units) of the plane through the other three.
	static bool is_flat(const Vector<Vector3> &p_points, const Tetrahedron &p_tetrahedron);

	// Indices refer to p_points. Flat tetrahedra and those touching the enclosing
	// corners are not part of the result. Non-finite input is refused with an error.
	static Vector<Tetrahedron> tetrahedralize(const Vector<Vector3> &p_points);
};
