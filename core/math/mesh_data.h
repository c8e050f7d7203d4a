#pragma once

// The convex polyhedron record shared by the convex hull builder and the builder
// from planes. Geometry3D exposes it as Geometry3D::PolyhedronData.

#include "core/math/plane.h"
#include "core/math/vector3.h"
#include "core/templates/local_vector.h"
#include "core/typedefs.h"

struct PolyhedronData {
	struct Face {
		Plane plane;
		LocalVector<int32_t> indices;
	};

	struct Edge {
		int32_t vertex_a = 0;
		int32_t vertex_b = 0;
		// face_a lies on the side of the half-edge a -> b, face_b on the side of b -> a.
		int32_t face_a = 0;
		int32_t face_b = -1;
	};

	LocalVector<Face> faces;
	LocalVector<Edge> edges;
	LocalVector<Vector3> vertices;

	// Drops vertices that no face or edge uses and renumbers the rest.
	// Defined with the plane-set builder (core/math/geometry_3d.cpp).
	void optimize_vertices();
};
