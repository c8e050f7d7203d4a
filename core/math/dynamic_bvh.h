#pragma once

// Tree of axis-aligned boxes with two children per internal node and one opaque user
// pointer per leaf. Leaves are inserted, moved and removed one at a time while the tree
// stays usable; queries hand matching leaves' user pointers to a visitor that can stop
// the walk by returning true.

#include "core/error/error_macros.h"
#include "core/math/aabb.h"
#include "core/math/plane.h"
#include "core/math/vector3.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"
#include "core/typedefs.h"

#include <cstdint>
#include <cstring>

class DynamicBVH {
	struct Node;

public:
	struct ID {
		Node *node = nullptr;

	public:
		_FORCE_INLINE_ bool is_valid() const { return node != nullptr; }
	};

private:
	struct Volume {
		Vector3 min, max;

		_FORCE_INLINE_ Vector3 get_center() const { return ((min + max) * 0.5f); }
		_FORCE_INLINE_ Vector3 get_length() const { return (max - min); }

		_FORCE_INLINE_ bool contains(const Volume &p_a) const {
			return ((min.x <= p_a.min.x) &&
					(min.y <= p_a.min.y) &&
					(min.z <= p_a.min.z) &&
					(max.x >= p_a.max.x) &&
					(max.y >= p_a.max.y) &&
					(max.z >= p_a.max.z));
		}

		// A NaN component gives way to the other operand's: otherwise one NaN leaf would
		// poison its ancestors' volumes, and queries, which reject NaN, would skip every
		// valid leaf below them.
		_FORCE_INLINE_ Volume merge(const Volume &b) const {
			Volume r;
			for (int i = 0; i < 3; ++i) {
				r.min[i] = (min[i] < b.min[i]) ? min[i] : b.min[i];
				r.max[i] = (max[i] > b.max[i]) ? max[i] : b.max[i];
			}
			// A NaN result comes from b's component: keep ours. One test for all six
			// keeps the common case free of branches.
			const bool has_nan = (r.min.x != r.min.x) | (r.min.y != r.min.y) | (r.min.z != r.min.z) |
					(r.max.x != r.max.x) | (r.max.y != r.max.y) | (r.max.z != r.max.z);
			if (unlikely(has_nan)) {
				for (int i = 0; i < 3; ++i) {
					if (r.min[i] != r.min[i]) {
						r.min[i] = min[i];
					}
					if (r.max[i] != r.max[i]) {
						r.max[i] = max[i];
					}
				}
			}
			return r;
		}

		// Bottom-up build cost: volume plus a perimeter term, so flat boxes still compare.
		_FORCE_INLINE_ float get_size() const {
			const Vector3 edges = get_length();
			return (edges.x * edges.y * edges.z +
					edges.x + edges.y + edges.z);
		}

		_FORCE_INLINE_ bool is_not_equal_to(const Volume &b) const {
			return ((min.x != b.min.x) ||
					(min.y != b.min.y) ||
					(min.z != b.min.z) ||
					(max.x != b.max.x) ||
					(max.y != b.max.y) ||
					(max.z != b.max.z));
		}

		_FORCE_INLINE_ float get_proximity_to(const Volume &b) const {
			const Vector3 d = (min + max) - (b.min + b.max);
			return (Math::abs(d.x) + Math::abs(d.y) + Math::abs(d.z));
		}

		_FORCE_INLINE_ int select_by_proximity(const Volume &a, const Volume &b) const {
			return (get_proximity_to(a) < get_proximity_to(b) ? 0 : 1);
		}

		_FORCE_INLINE_ bool intersects(const Volume &b) const {
			return ((min.x <= b.max.x) &&
					(max.x >= b.min.x) &&
					(min.y <= b.max.y) &&
					(max.y >= b.min.y) &&
					(min.z <= b.max.z) &&
					(max.z >= b.min.z));
		}

		_FORCE_INLINE_ bool is_inside(const Plane *p_planes, int p_plane_count) const {
			const Vector3 half_extents = get_length() * 0.5f;
			const Vector3 center = get_center();
			for (int i = 0; i < p_plane_count; i++) {
				const Plane &p = p_planes[i];
				// The corner farthest behind the plane: if even that one is in front, the
				// whole box is.
				const Vector3 corner(
						center.x + ((p.normal.x > 0) ? -half_extents.x : half_extents.x),
						center.y + ((p.normal.y > 0) ? -half_extents.y : half_extents.y),
						center.z + ((p.normal.z > 0) ? -half_extents.z : half_extents.z));
				if (p.normal.dot(corner) > p.d) {
					return false;
				}
			}
			return true;
		}

		_FORCE_INLINE_ bool is_points_outside(const Vector3 *p_points, int p_point_count) const {
			const Vector3 half_extents = get_length() * 0.5f;
			const Vector3 center = get_center();
			const Vector3 bound_max = center + half_extents;
			const Vector3 bound_min = center - half_extents;
			for (int axis = 0; axis < 3; axis++) {
				int over = 0;
				int under = 0;
				for (int i = 0; i < p_point_count; i++) {
					if (p_points[i][axis] > bound_max[axis]) {
						over++;
					}
					if (p_points[i][axis] < bound_min[axis]) {
						under++;
					}
				}
				if (over == p_point_count || under == p_point_count) {
					return true;
				}
			}
			return false;
		}

		_FORCE_INLINE_ bool is_left_of_axis(const Vector3 &p_org, const Vector3 &p_axis) const {
			return p_axis.dot(get_center() - p_org) <= 0.0f;
		}

		Volume() {}
		explicit Volume(const AABB &p_aabb) :
				min(p_aabb.position),
				max(p_aabb.position + p_aabb.size) {}
	};

	struct Node {
		Volume volume;
		Node *parent = nullptr;
		// A leaf keeps its user pointer where the first child would be and null in the
		// second slot.
		union {
			Node *children[2];
			void *data;
		};

		_FORCE_INLINE_ bool is_leaf() const { return children[1] == nullptr; }
		_FORCE_INLINE_ bool is_internal() const { return (!is_leaf()); }

		_FORCE_INLINE_ int get_index_in_parent() const {
			ERR_FAIL_NULL_V(parent, 0);
			return (parent->children[1] == this) ? 1 : 0;
		}

		Node() {
			children[0] = nullptr;
			children[1] = nullptr;
		}
	};

	PagedAllocator<Node> node_allocator{ 4096 };
	Node *bvh_root = nullptr;
	int32_t leaf_count = 0;
	uint32_t path_counter = 0;
	int32_t index = 0;

	// Lets tests walk the raw structure to check its invariants.
	friend struct DynamicBVHInspector;

	Node *_create_node(Node *p_parent, void *p_data);
	Node *_create_node_with_volume(Node *p_parent, const Volume &p_volume, void *p_data);
	Node *_create_node_merged(Node *p_parent, const Volume &p_volume1, const Volume &p_volume2, void *p_data);
	void _delete_node(Node *p_node);
	void _recurse_delete_node(Node *p_node);
	void _insert_leaf(Node *p_root, Node *p_leaf);
	void _remove_leaf(Node *p_leaf);
	Node *_node_sort(Node *n, Node *&r);
	void _fetch_leaves(Node *p_root, LocalVector<Node *> &r_leaves, int p_depth = -1);
	static int _split(Node **p_leaves, int p_count, const Vector3 &p_org, const Vector3 &p_axis);
	static Volume _bounds(Node **p_leaves, int p_count);
	void _bottom_up(Node **p_leaves, int p_count);
	Node *_top_down(Node **p_leaves, int p_count, int p_bu_threshold);

	// Fixed stack of the queries; a walk that needs more moves to the heap.
	static constexpr int ALLOCA_STACK_SIZE = 128;

	// Shared iterative walk: p_test says whether a node is worth entering.
	template <typename TestFunc, typename VisitFunc>
	void _walk(TestFunc &p_test, VisitFunc &p_visit) const;

public:
	// Rebuild threshold used when the caller does not give one.
	static constexpr int DEFAULT_BU_THRESHOLD = 128;

	ID insert(const AABB &p_box, void *p_userdata);
	bool update(const ID &p_id, const AABB &p_box);
	void remove(const ID &p_id);
	void clear();
	void set_index(int32_t p_index);
	int32_t get_index() const;
	int32_t get_leaf_count() const { return leaf_count; }
	int get_max_depth() const;
	void get_elements(LocalVector<ID> &r_elements) const;
	void optimize_bottom_up();
	void optimize_top_down(int p_bu_threshold = DEFAULT_BU_THRESHOLD);
	void optimize_incremental(int p_passes);

	template <typename QueryResult>
	void aabb_query(const AABB &p_box, QueryResult &r_result) const;
	template <typename QueryResult>
	void ray_query(const Vector3 &p_from, const Vector3 &p_to, QueryResult &r_result) const;
	template <typename QueryResult>
	void convex_query(const Plane *p_planes, int p_plane_count, const Vector3 *p_points, int p_point_count, QueryResult &r_result) const;

	DynamicBVH() = default;
	DynamicBVH(const DynamicBVH &) = delete;
	DynamicBVH &operator=(const DynamicBVH &) = delete;
	~DynamicBVH();
};

template <typename TestFunc, typename VisitFunc>
void DynamicBVH::_walk(TestFunc &p_test, VisitFunc &p_visit) const {
	if (!bvh_root) {
		return;
	}
	const Node *stack_local[ALLOCA_STACK_SIZE];
	const Node **stack = stack_local;
	LocalVector<const Node *> aux_stack;
	int depth = 1;
	int threshold = ALLOCA_STACK_SIZE - 2;
	stack[0] = bvh_root;
	do {
		depth--;
		const Node *n = stack[depth];
		if (!p_test(n->volume)) {
			continue;
		}
		if (n->is_internal()) {
			if (depth > threshold) {
				if (aux_stack.is_empty()) {
					aux_stack.resize(ALLOCA_STACK_SIZE * 2);
					memcpy((void *)aux_stack.ptr(), (const void *)stack_local, ALLOCA_STACK_SIZE * sizeof(const Node *));
				} else {
					aux_stack.resize(aux_stack.size() * 2);
				}
				stack = aux_stack.ptr();
				threshold = (int)aux_stack.size() - 2;
			}
			stack[depth++] = n->children[0];
			stack[depth++] = n->children[1];
		} else {
			if (p_visit(n->data)) {
				return;
			}
		}
	} while (depth > 0);
}

template <typename QueryResult>
void DynamicBVH::aabb_query(const AABB &p_box, QueryResult &r_result) const {
	const Volume volume(p_box);
	auto test = [&volume](const Volume &p_node_volume) -> bool {
		return p_node_volume.intersects(volume);
	};
	auto visit = [&r_result](void *p_data) -> bool {
		return r_result(p_data);
	};
	_walk(test, visit);
}

template <typename QueryResult>
void DynamicBVH::ray_query(const Vector3 &p_from, const Vector3 &p_to, QueryResult &r_result) const {
	if (!bvh_root) {
		return;
	}
	Vector3 ray_dir = (p_to - p_from);
	Vector3 inv_dir;
	if (ray_dir.length_squared() == 0.0f) {
		// A point query: only boxes that hold the start strictly inside pass.
		ray_dir = Vector3();
		inv_dir = Vector3(1e20f, 1e20f, 1e20f);
	} else {
		ray_dir.normalize();
		inv_dir.x = ray_dir.x == 0.0f ? 1e20f : 1.0f / ray_dir.x;
		inv_dir.y = ray_dir.y == 0.0f ? 1e20f : 1.0f / ray_dir.y;
		inv_dir.z = ray_dir.z == 0.0f ? 1e20f : 1.0f / ray_dir.z;
	}
	const unsigned int signs[3] = { inv_dir.x < 0.0f, inv_dir.y < 0.0f, inv_dir.z < 0.0f };
	const float lambda_max = ray_dir.dot(p_to - p_from);
	const Vector3 from = p_from;

	auto test = [&](const Volume &p_volume) -> bool {
		const Vector3 bounds[2] = { p_volume.min, p_volume.max };
		float tmin = (bounds[signs[0]].x - from.x) * inv_dir.x;
		float tmax = (bounds[1 - signs[0]].x - from.x) * inv_dir.x;
		const float tymin = (bounds[signs[1]].y - from.y) * inv_dir.y;
		const float tymax = (bounds[1 - signs[1]].y - from.y) * inv_dir.y;
		if ((tmin > tymax) || (tymin > tmax)) {
			return false;
		}
		if (tymin > tmin) {
			tmin = tymin;
		}
		if (tymax < tmax) {
			tmax = tymax;
		}
		const float tzmin = (bounds[signs[2]].z - from.z) * inv_dir.z;
		const float tzmax = (bounds[1 - signs[2]].z - from.z) * inv_dir.z;
		if ((tmin > tzmax) || (tzmin > tmax)) {
			return false;
		}
		if (tzmin > tmin) {
			tmin = tzmin;
		}
		if (tzmax < tmax) {
			tmax = tzmax;
		}
		return ((tmin < lambda_max) && (tmax > 0.0f));
	};
	auto visit = [&r_result](void *p_data) -> bool {
		return r_result(p_data);
	};
	_walk(test, visit);
}

template <typename QueryResult>
void DynamicBVH::convex_query(const Plane *p_planes, int p_plane_count, const Vector3 *p_points, int p_point_count, QueryResult &r_result) const {
	// With no points the point test rejects every node (zero of zero points lie
	// beyond it), so nothing can be visited; stopping here also avoids reading a first
	// point that is not there.
	if (!bvh_root || p_point_count <= 0 || p_points == nullptr) {
		return;
	}
	if (p_plane_count < 0 || (p_plane_count > 0 && p_planes == nullptr)) {
		return;
	}
	Volume bounds;
	bounds.min = p_points[0];
	bounds.max = p_points[0];
	for (int i = 1; i < p_point_count; i++) {
		Volume point_volume;
		point_volume.min = p_points[i];
		point_volume.max = p_points[i];
		bounds = bounds.merge(point_volume);
	}
	auto test = [&](const Volume &p_volume) -> bool {
		return p_volume.intersects(bounds) && p_volume.is_inside(p_planes, p_plane_count) && !p_volume.is_points_outside(p_points, p_point_count);
	};
	auto visit = [&r_result](void *p_data) -> bool {
		return r_result(p_data);
	};
	_walk(test, visit);
}
