#pragma once

// Static triangle soup with welded vertices and a hierarchy of boxes holding one triangle
// per leaf, built once from a flat list of face vertices and then queried: the nearest
// hit of a segment or a ray, and whether the whole mesh lies inside a convex shape.

#include "core/math/aabb.h"
#include "core/math/face3.h"
#include "core/math/plane.h"
#include "core/math/vector3.h"
#include "core/object/ref_counted.h"
#include "core/templates/vector.h"
#include "core/variant/dictionary.h"
#include "core/typedefs.h"

#include <cstdint>

class TriangleMesh : public RefCounted {
	ZVCLASS(TriangleMesh, RefCounted);

public:
	struct Triangle {
		// Normal of the face's input points, before welding.
		Vector3 normal;
		int32_t indices[3] = { 0, 0, 0 };
		int32_t surface_index = 0;
	};

private:
	struct BVH {
		AABB aabb;
		Vector3 center; // orders the leaves while building
		int32_t left = -1;
		int32_t right = -1;
		int32_t face_index = -1;
	};

	Vector<Triangle> triangles;
	Vector<Vector3> vertices;
	// Leaves 0..n-1 are triangles 0..n-1; inner entries follow in the order they were
	// completed, so the last entry is the root.
	Vector<BVH> bvh;
	int32_t max_depth = 0;
	bool valid = false;

	// Lets tests look at the hierarchy.
	friend struct TriangleMeshInspector;

protected:
	static void _bind_methods();

private:
	int _create_bvh(BVH *p_bvh, int32_t *p_leaves, int p_from, int p_size, int p_depth, int &r_max_depth, int &r_max_alloc);

	// The segment and ray queries: walks the tree for the face hit nearest along p_axis,
	// starting from depth p_far. p_hits_box(aabb) prunes; p_hits_face(face, &point) hits.
	Dictionary _intersect_segment_bind(const Vector3 &p_begin, const Vector3 &p_end) const;
	Dictionary _intersect_ray_bind(const Vector3 &p_begin, const Vector3 &p_dir) const;

	template <typename BoxTest, typename FaceTest>
	bool _nearest_hit(const Vector3 &p_axis, float p_far, const BoxTest &p_hits_box, const FaceTest &p_hits_face, Vector3 &r_point, Vector3 &r_normal, int32_t *r_surf_index, int32_t *r_face_index) const;

public:
	// Queries keep their walk in a fixed array on the call stack; a median split keeps
	// the depth near log2 of the triangle count, far below this.
	static constexpr int MAX_STACK_DEPTH = 64;

	void create(const Vector<Vector3> &p_faces, const Vector<int32_t> &p_surface_indices = Vector<int32_t>());
	bool is_valid() const { return valid; }

	bool intersect_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 &r_point, Vector3 &r_normal, int32_t *r_surf_index = nullptr, int32_t *r_face_index = nullptr) const;
	bool intersect_ray(const Vector3 &p_begin, const Vector3 &p_dir, Vector3 &r_point, Vector3 &r_normal, int32_t *r_surf_index = nullptr, int32_t *r_face_index = nullptr) const;
	bool inside_convex_shape(const Plane *p_planes, int p_plane_count, const Vector3 *p_points, int p_point_count, const Vector3 &p_scale = Vector3(1, 1, 1)) const;

	Vector<Face3> get_face3_list() const;
	void get_indices(Vector<int32_t> *r_triangles_indices) const;

	// The bodies of the script methods "create_from_faces" and "get_faces".
	bool create_from_faces(const Vector<Vector3> &p_faces);
	Vector<Vector3> get_faces() const;
};
