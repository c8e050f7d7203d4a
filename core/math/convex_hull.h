#pragma once

// Exact 3D convex hull. The points are mapped onto an integer lattice and every
// geometric decision is taken in exact integer or rational arithmetic; the hull is
// built by divide and conquer (merging neighbouring hulls by wrapping a band of faces
// around both) and returned as a half-edge structure or as a convex polyhedron record.

#include "core/error/error_list.h"
#include "core/math/mesh_data.h"
#include "core/math/vector3.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

class ConvexHullInternal {
public:
	class Int128 {
	public:
		uint64_t low = 0;
		uint64_t high = 0;

		Int128() {}
		Int128(uint64_t p_low, uint64_t p_high) :
				low(p_low), high(p_high) {}

		// Full product, from four 32 x 32-bit partial products.
		static Int128 mul(uint64_t p_a, uint64_t p_b);
		// Unsigned comparison: -1, 0 or 1.
		int32_t ucmp(const Int128 &p_b) const;
	};

	class Rational64 {
	public:
		uint64_t numerator = 0;
		uint64_t denominator = 0;
		int32_t sign = 0;

		Rational64() {}
		Rational64(int64_t p_numerator, int64_t p_denominator);

		// 0/0.
		bool is_nan() const { return sign == 0 && denominator == 0; }
		bool is_negative_infinity() const { return sign < 0 && denominator == 0; }
		// Only the sign of the result is meaningful. A zero denominator acts as an
		// infinitely large magnitude.
		int32_t compare(const Rational64 &p_b) const;
	};

	class WidePoint {
	public:
		int64_t x = 0;
		int64_t y = 0;
		int64_t z = 0;

		WidePoint() {}
		WidePoint(int64_t p_x, int64_t p_y, int64_t p_z) :
				x(p_x), y(p_y), z(p_z) {}

		int64_t dot(const WidePoint &p_b) const { return x * p_b.x + y * p_b.y + z * p_b.z; }
	};

	class IntPoint {
	public:
		int32_t x = 0;
		int32_t y = 0;
		int32_t z = 0;
		// Input index for a lattice point made from an input point, -1 otherwise.
		int32_t index = -1;

		IntPoint() {}
		IntPoint(int32_t p_x, int32_t p_y, int32_t p_z) :
				x(p_x), y(p_y), z(p_z) {}

		bool operator==(const IntPoint &p_b) const { return x == p_b.x && y == p_b.y && z == p_b.z; }
		bool operator!=(const IntPoint &p_b) const { return !(*this == p_b); }
		IntPoint operator-(const IntPoint &p_b) const { return IntPoint(x - p_b.x, y - p_b.y, z - p_b.z); }
		IntPoint operator+(const IntPoint &p_b) const { return IntPoint(x + p_b.x, y + p_b.y, z + p_b.z); }

		int64_t dot(const IntPoint &p_b) const { return (int64_t)x * p_b.x + (int64_t)y * p_b.y + (int64_t)z * p_b.z; }
		int64_t dot(const WidePoint &p_b) const { return x * p_b.x + y * p_b.y + z * p_b.z; }
		WidePoint cross(const IntPoint &p_b) const {
			return WidePoint((int64_t)y * p_b.z - (int64_t)z * p_b.y, (int64_t)z * p_b.x - (int64_t)x * p_b.z, (int64_t)x * p_b.y - (int64_t)y * p_b.x);
		}
		WidePoint cross(const WidePoint &p_b) const {
			return WidePoint(y * p_b.z - z * p_b.y, z * p_b.x - x * p_b.z, x * p_b.y - y * p_b.x);
		}
	};

	class Edge;

	class Vertex {
	public:
		// Neighbours on the boundary of the projection onto the lattice xy plane.
		Vertex *next = nullptr;
		Vertex *prev = nullptr;
		Edge *edges = nullptr;
		IntPoint point;
		int32_t mark = -1;
	};

	// Half-edge; next and prev run around the ring of half-edges leaving one vertex.
	class Edge {
	public:
		Edge *next = nullptr;
		Edge *prev = nullptr;
		Edge *reverse = nullptr;
		Vertex *target = nullptr;
		int32_t mark = -1;

		void link(Edge *p_next) {
			next = p_next;
			p_next->prev = this;
		}
	};

	struct PartialHull {
		Vertex *min_xy = nullptr;
		Vertex *max_xy = nullptr;
		Vertex *min_yx = nullptr;
		Vertex *max_yx = nullptr;
	};

	enum Orientation {
		NONE,
		CLOCKWISE,
		COUNTER_CLOCKWISE,
	};

	// Every lattice coordinate lies in [-LATTICE_EXTENT, LATTICE_EXTENT].
	static constexpr int32_t LATTICE_EXTENT = 10216;

	Vector3 scaling;
	Vector3 offset;
	int32_t max_axis = 0;
	int32_t mid_axis = 0;
	int32_t min_axis = 0;

	PagedAllocator<Vertex> vertex_pool;
	PagedAllocator<Edge> edge_pool;
	LocalVector<Vertex *> sorted_vertices;
	int32_t stamp = 0;
	Vertex *hull_start = nullptr;

	// Both pools hold records that point at each other: they are dropped all at once.
	void reset_pools() {
		vertex_pool._reset(true);
		edge_pool._reset(true);
	}

	// Maps input points onto the lattice, sorts them, and builds the hull.
	void compute(const Vector3 *p_points, int32_t p_count);
	// Lattice step 1 is one 10216th of the extent; the result is on the lattice.
	Vector3 get_coordinates(const Vertex *p_vertex) const;

	Edge *new_edge_pair(Vertex *p_from, Vertex *p_to);
	void remove_edge_pair(Edge *p_edge);

	PartialHull build_range(int32_t p_start, int32_t p_end);
	void merge(PartialHull &r_h0, PartialHull &r_h1);
	bool bridge_projections(PartialHull &r_h0, PartialHull &r_h1, Vertex *&r_c0, Vertex *&r_c1);
	Edge *find_wrap_edge(bool p_ccw, const Vertex *p_start, const IntPoint &p_s, const WidePoint &p_rxs, const WidePoint &p_sxrxs, Rational64 &r_min_cot) const;
	static Orientation edge_orientation(const Edge *p_prev, const Edge *p_next, const IntPoint &p_s, const IntPoint &p_t);
	void advance_coplanar(Vertex *p_c0, Vertex *p_c1, Edge *&r_e0, Edge *&r_e1);

	ConvexHullInternal() :
			vertex_pool(4096), edge_pool(4096) {}
	~ConvexHullInternal() { reset_pools(); }
};

class ConvexHull {
public:
	class Edge {
	public:
		// Offset to the next half-edge leaving the same source vertex.
		int32_t next = 0;
		// +1 for the first half of a pair, -1 for the second.
		int32_t reverse = 0;
		int32_t target_vertex = 0;
	};

	LocalVector<Vector3> vertices;
	// The two halves of every edge sit at 2k and 2k + 1.
	LocalVector<Edge> edges;
	// One half-edge per face.
	LocalVector<int32_t> faces;

	int32_t get_source_vertex(int32_t p_edge) const { return edges[p_edge + edges[p_edge].reverse].target_vertex; }
	// The next half-edge around the same face.
	int32_t get_next_of_face(int32_t p_edge) const {
		const int32_t j = p_edge + edges[p_edge].reverse;
		return j + edges[j].next;
	}

	void compute(const Vector3 *p_points, int32_t p_count);

	static Error convex_hull(const Vector<Vector3> &p_points, PolyhedronData &r_mesh);

private:
	static int32_t output_index(ConvexHullInternal::Vertex *p_vertex, LocalVector<ConvexHullInternal::Vertex *> &r_list);
};
