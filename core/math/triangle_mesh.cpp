#include "core/math/triangle_mesh.h"

#include "core/object/class_db.h"

#include "core/error/error_macros.h"
#include "core/math/basis.h"
#include "core/math/geometry_3d.h"
#include "core/templates/hash_map.h"

// Walk state of one stack entry, kept in the top bits above the entry index.
static constexpr uint32_t TEST_AABB = 0;
static constexpr uint32_t VISIT_LEFT = 1;
static constexpr uint32_t VISIT_RIGHT = 2;
static constexpr uint32_t VISIT_DONE = 3;
static constexpr uint32_t VISITED_BIT_SHIFT = 29;
static constexpr uint32_t NODE_IDX_MASK = (1u << VISITED_BIT_SHIFT) - 1;

// Reorders p_leaves[p_from, p_to) so that position p_nth holds the leaf a full sort by
// the centre on p_axis would put there, with no greater centre before it and no smaller
// one after it. Three-way partitioning keeps every step inside the range, whatever the
// centres hold (NaN compares neither less nor greater and stays with the pivot).
template <typename GetKey>
static void select_nth(int32_t *p_leaves, int p_from, int p_to, int p_nth, const GetKey &p_key) {
	int lo = p_from;
	int hi = p_to; // exclusive
	while (hi - lo > 1) {
		const int mid = lo + (hi - lo) / 2;
		const float a = p_key(p_leaves[lo]);
		const float b = p_key(p_leaves[mid]);
		const float c = p_key(p_leaves[hi - 1]);
		float pivot;
		if (a < b) {
			pivot = (b < c) ? b : ((a < c) ? c : a);
		} else {
			pivot = (a < c) ? a : ((b < c) ? c : b);
		}
		// [lo, lt) less, [lt, i) equal or unordered, [gt, hi) greater.
		int lt = lo;
		int i = lo;
		int gt = hi;
		while (i < gt) {
			const float k = p_key(p_leaves[i]);
			if (k < pivot) {
				SWAP(p_leaves[lt], p_leaves[i]);
				lt++;
				i++;
			} else if (k > pivot) {
				gt--;
				SWAP(p_leaves[gt], p_leaves[i]);
			} else {
				i++;
			}
		}
		if (p_nth < lt) {
			hi = lt;
		} else if (p_nth >= gt) {
			lo = gt;
		} else {
			return;
		}
		if (lt == lo && gt == hi) {
			// Everything matched the pivot (a NaN pivot): any order is as good.
			return;
		}
	}
}

int TriangleMesh::_create_bvh(BVH *p_bvh, int32_t *p_leaves, int p_from, int p_size, int p_depth, int &r_max_depth, int &r_max_alloc) {
	if (p_depth > r_max_depth) {
		r_max_depth = p_depth;
	}

	if (p_size == 1) {
		return p_leaves[p_from];
	} else if (p_size == 0) {
		return -1;
	}

	AABB aabb = p_bvh[p_leaves[p_from]].aabb;
	for (int i = 1; i < p_size; i++) {
		aabb.merge_with(p_bvh[p_leaves[p_from + i]].aabb);
	}

	const int li = aabb.get_longest_axis_index();
	select_nth(p_leaves, p_from, p_from + p_size, p_from + p_size / 2, [p_bvh, li](int32_t p_leaf) {
		return p_bvh[p_leaf].center[li];
	});

	const int left = _create_bvh(p_bvh, p_leaves, p_from, p_size / 2, p_depth + 1, r_max_depth, r_max_alloc);
	const int right = _create_bvh(p_bvh, p_leaves, p_from + p_size / 2, p_size - p_size / 2, p_depth + 1, r_max_depth, r_max_alloc);

	const int index = r_max_alloc++;
	BVH &entry = p_bvh[index];
	entry.aabb = aabb;
	entry.center = aabb.get_center();
	entry.face_index = -1;
	entry.left = left;
	entry.right = right;

	return index;
}

void TriangleMesh::create(const Vector<Vector3> &p_faces, const Vector<int32_t> &p_surface_indices) {
	valid = false;

	const int64_t fc = p_faces.size();
	ERR_FAIL_COND(!fc || ((fc % 3) != 0));
	const int64_t tc = fc / 3;
	// Walk entries keep the entry index in 29 bits; 2 * tc - 1 entries must fit.
	ERR_FAIL_COND(tc > (int64_t)(NODE_IDX_MASK / 2));
	// One surface number per triangle.
	ERR_FAIL_COND(!p_surface_indices.is_empty() && p_surface_indices.size() != tc);
	const int face_count = (int)tc;

	ERR_FAIL_COND(triangles.resize(face_count) != OK);
	ERR_FAIL_COND(bvh.resize(face_count * 3) != OK);

	int max_alloc = face_count;
	{
		const Vector3 *r = p_faces.ptr();
		const int32_t *si = p_surface_indices.ptr();
		Triangle *w = triangles.ptrw();
		BVH *bw = bvh.ptrw();
		HashMap<Vector3, int32_t> db;

		for (int i = 0; i < face_count; i++) {
			const Vector3 *f = &r[i * 3];
			Triangle &t = w[i];
			BVH &entry = bw[i];

			for (int j = 0; j < 3; j++) {
				// Corners within a tenth of a millimetre become one vertex.
				const Vector3 vs = f[j].snappedf(0.0001f);
				int32_t idx;
				if (const int32_t *found = db.getptr(vs)) {
					idx = *found;
				} else {
					idx = (int32_t)db.size();
					db.insert(vs, idx);
				}
				if (j == 0) {
					entry.aabb = AABB(vs, Vector3());
				} else {
					entry.aabb.expand_to(vs);
				}
				t.indices[j] = idx;
			}

			t.normal = Face3(f[0], f[1], f[2]).get_plane().normal;
			t.surface_index = si ? si[i] : 0;

			entry.left = -1;
			entry.right = -1;
			entry.face_index = i;
			entry.center = entry.aabb.position + entry.aabb.size * 0.5f;
		}

		ERR_FAIL_COND(vertices.resize(db.size()) != OK);
		Vector3 *vw = vertices.ptrw();
		for (const KeyValue<Vector3, int32_t> &E : db) {
			vw[E.value] = E.key;
		}
	}

	Vector<int32_t> leaves;
	ERR_FAIL_COND(leaves.resize(face_count) != OK);
	{
		int32_t *lw = leaves.ptrw();
		for (int i = 0; i < face_count; i++) {
			lw[i] = i;
		}
	}

	max_depth = 0;
	_create_bvh(bvh.ptrw(), leaves.ptrw(), 0, face_count, 1, max_depth, max_alloc);

	ERR_FAIL_COND(bvh.resize(max_alloc) != OK);
	valid = true;
}

template <typename BoxTest, typename FaceTest>
bool TriangleMesh::_nearest_hit(const Vector3 &p_axis, float p_far, const BoxTest &p_hits_box, const FaceTest &p_hits_face, Vector3 &r_point, Vector3 &r_normal, int32_t *r_surf_index, int32_t *r_face_index) const {
	uint32_t stack[MAX_STACK_DEPTH];
	float d = p_far;
	bool inters = false;

	int level = 0;
	const Triangle *triangleptr = triangles.ptr();
	const Vector3 *vertexptr = vertices.ptr();
	const BVH *bvhptr = bvh.ptr();

	stack[0] = (uint32_t)(bvh.size() - 1) | (TEST_AABB << VISITED_BIT_SHIFT);

	while (true) {
		const uint32_t node = stack[level] & NODE_IDX_MASK;
		const BVH &b = bvhptr[node];

		switch (stack[level] >> VISITED_BIT_SHIFT) {
			case TEST_AABB: {
				if (!p_hits_box(b.aabb)) {
					stack[level] = (VISIT_DONE << VISITED_BIT_SHIFT) | node;
				} else if (b.face_index >= 0) {
					const Triangle &s = triangleptr[b.face_index];
					const Face3 f3(vertexptr[s.indices[0]], vertexptr[s.indices[1]], vertexptr[s.indices[2]]);
					Vector3 res;
					if (p_hits_face(f3, &res)) {
						const float nd = p_axis.dot(res);
						if (nd < d) {
							d = nd;
							r_point = res;
							r_normal = f3.get_plane().normal;
							if (r_surf_index) {
								*r_surf_index = s.surface_index;
							}
							if (r_face_index) {
								*r_face_index = b.face_index;
							}
							inters = true;
						}
					}
					stack[level] = (VISIT_DONE << VISITED_BIT_SHIFT) | node;
				} else {
					stack[level] = (VISIT_LEFT << VISITED_BIT_SHIFT) | node;
				}
				continue;
			}
			case VISIT_LEFT: {
				stack[level] = (VISIT_RIGHT << VISITED_BIT_SHIFT) | node;
				level++;
				stack[level] = (uint32_t)b.left | (TEST_AABB << VISITED_BIT_SHIFT);
				continue;
			}
			case VISIT_RIGHT: {
				stack[level] = (VISIT_DONE << VISITED_BIT_SHIFT) | node;
				level++;
				stack[level] = (uint32_t)b.right | (TEST_AABB << VISITED_BIT_SHIFT);
				continue;
			}
			default: {
				if (level == 0) {
					break;
				}
				level--;
				continue;
			}
		}
		break;
	}

	if (inters) {
		// Face the caller whatever the winding.
		if (p_axis.dot(r_normal) > 0) {
			r_normal = -r_normal;
		}
	}

	return inters;
}

bool TriangleMesh::intersect_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 &r_point, Vector3 &r_normal, int32_t *r_surf_index, int32_t *r_face_index) const {
	if (!valid) {
		return false;
	}

	Vector3 n = p_end - p_begin;
	if (n.length_squared() == 0.0f) {
		n = Vector3();
	} else {
		n.normalize();
	}

	return _nearest_hit(
			n, 1e10f,
			[&](const AABB &p_aabb) { return p_aabb.intersects_segment(p_begin, p_end); },
			[&](const Face3 &p_face, Vector3 *r_res) { return Geometry3D::segment_intersects_triangle(p_begin, p_end, p_face.vertex[0], p_face.vertex[1], p_face.vertex[2], r_res); },
			r_point, r_normal, r_surf_index, r_face_index);
}

bool TriangleMesh::intersect_ray(const Vector3 &p_begin, const Vector3 &p_dir, Vector3 &r_point, Vector3 &r_normal, int32_t *r_surf_index, int32_t *r_face_index) const {
	if (!valid) {
		return false;
	}

	return _nearest_hit(
			p_dir, 1e20f,
			[&](const AABB &p_aabb) {
				bool inside = false;
				return p_aabb.intersects_ray(p_begin, p_dir, inside);
			},
			[&](const Face3 &p_face, Vector3 *r_res) { return Geometry3D::ray_intersects_triangle(p_begin, p_dir, p_face.vertex[0], p_face.vertex[1], p_face.vertex[2], r_res); },
			r_point, r_normal, r_surf_index, r_face_index);
}

bool TriangleMesh::inside_convex_shape(const Plane *p_planes, int p_plane_count, const Vector3 *p_points, int p_point_count, const Vector3 &p_scale) const {
	if (!valid) {
		return false;
	}
	ERR_FAIL_COND_V(p_plane_count < 0 || p_point_count < 0, false);
	ERR_FAIL_COND_V((p_plane_count > 0 && !p_planes) || (p_point_count > 0 && !p_points), false);

	uint32_t stack[MAX_STACK_DEPTH];

	const Basis scale = Basis().scaled(p_scale);

	int level = 0;
	const Triangle *triangleptr = triangles.ptr();
	const Vector3 *vertexptr = vertices.ptr();
	const BVH *bvhptr = bvh.ptr();

	stack[0] = (uint32_t)(bvh.size() - 1) | (TEST_AABB << VISITED_BIT_SHIFT);

	while (true) {
		const uint32_t node = stack[level] & NODE_IDX_MASK;
		const BVH &b = bvhptr[node];

		switch (stack[level] >> VISITED_BIT_SHIFT) {
			case TEST_AABB: {
				// The entry's box under the scale, as the bounds of its transformed corners.
				const Vector3 box_min = b.aabb.position;
				const Vector3 box_max = b.aabb.position + b.aabb.size;
				Vector3 new_min, new_max;
				for (int i = 0; i < 3; i++) {
					for (int j = 0; j < 3; j++) {
						const float e = scale[i][j] * box_min[j];
						const float f = scale[i][j] * box_max[j];
						if (e < f) {
							new_min[i] += e;
							new_max[i] += f;
						} else {
							new_min[i] += f;
							new_max[i] += e;
						}
					}
				}
				const Vector3 half = (new_max - new_min) * 0.5f;
				const Vector3 center = new_min + half;

				// Wholly in front of a plane: some vertex is outside.
				for (int i = 0; i < p_plane_count; i++) {
					const Plane &p = p_planes[i];
					const Vector3 near_corner(
							center.x + ((p.normal.x > 0) ? -half.x : half.x),
							center.y + ((p.normal.y > 0) ? -half.y : half.y),
							center.z + ((p.normal.z > 0) ? -half.z : half.z));
					if (p.normal.dot(near_corner) > p.d) {
						return false;
					}
				}

				// Wholly beside the shape's points on some axis.
				for (int axis = 0; axis < 3; axis++) {
					int over = 0;
					int under = 0;
					for (int i = 0; i < p_point_count; i++) {
						if (p_points[i][axis] > center[axis] + half[axis]) {
							over++;
						}
						if (p_points[i][axis] < center[axis] - half[axis]) {
							under++;
						}
					}
					if (over == p_point_count || under == p_point_count) {
						return false;
					}
				}

				bool partly_outside = false;
				for (int i = 0; i < p_plane_count; i++) {
					const Plane &p = p_planes[i];
					const Vector3 far_corner(
							center.x + ((p.normal.x < 0) ? -half.x : half.x),
							center.y + ((p.normal.y < 0) ? -half.y : half.y),
							center.z + ((p.normal.z < 0) ? -half.z : half.z));
					if (p.normal.dot(far_corner) > p.d) {
						partly_outside = true;
						break;
					}
				}

				if (!partly_outside) {
					// The whole subtree is inside.
					stack[level] = (VISIT_DONE << VISITED_BIT_SHIFT) | node;
				} else if (b.face_index >= 0) {
					const Triangle &s = triangleptr[b.face_index];
					for (int j = 0; j < 3; ++j) {
						const Vector3 point = scale.xform(vertexptr[s.indices[j]]);
						for (int i = 0; i < p_plane_count; i++) {
							const Plane &p = p_planes[i];
							if (p.normal.dot(point) > p.d) {
								return false;
							}
						}
					}
					stack[level] = (VISIT_DONE << VISITED_BIT_SHIFT) | node;
				} else {
					stack[level] = (VISIT_LEFT << VISITED_BIT_SHIFT) | node;
				}
				continue;
			}
			case VISIT_LEFT: {
				stack[level] = (VISIT_RIGHT << VISITED_BIT_SHIFT) | node;
				level++;
				stack[level] = (uint32_t)b.left | (TEST_AABB << VISITED_BIT_SHIFT);
				continue;
			}
			case VISIT_RIGHT: {
				stack[level] = (VISIT_DONE << VISITED_BIT_SHIFT) | node;
				level++;
				stack[level] = (uint32_t)b.right | (TEST_AABB << VISITED_BIT_SHIFT);
				continue;
			}
			default: {
				if (level == 0) {
					break;
				}
				level--;
				continue;
			}
		}
		break;
	}

	return true;
}

Vector<Face3> TriangleMesh::get_face3_list() const {
	Vector<Face3> faces;
	if (!valid) {
		return faces;
	}
	const int tc = triangles.size();
	ERR_FAIL_COND_V(faces.resize(tc) != OK, Vector<Face3>());
	Face3 *w = faces.ptrw();
	const Triangle *r = triangles.ptr();
	const Vector3 *rv = vertices.ptr();
	for (int i = 0; i < tc; i++) {
		for (int j = 0; j < 3; j++) {
			w[i].vertex[j] = rv[r[i].indices[j]];
		}
	}
	return faces;
}

void TriangleMesh::get_indices(Vector<int32_t> *r_triangles_indices) const {
	if (!valid) {
		return;
	}
	const int tc = triangles.size();
	ERR_FAIL_COND(r_triangles_indices->resize(tc * 3) != OK);
	int32_t *w = r_triangles_indices->ptrw();
	const Triangle *r = triangles.ptr();
	for (int i = 0; i < tc; i++) {
		w[i * 3 + 0] = r[i].indices[0];
		w[i * 3 + 1] = r[i].indices[1];
		w[i * 3 + 2] = r[i].indices[2];
	}
}

bool TriangleMesh::create_from_faces(const Vector<Vector3> &p_faces) {
	create(p_faces);
	return valid;
}

Vector<Vector3> TriangleMesh::get_faces() const {
	Vector<Vector3> faces;
	if (!valid) {
		return faces;
	}
	const int tc = triangles.size();
	ERR_FAIL_COND_V(faces.resize(tc * 3) != OK, Vector<Vector3>());
	Vector3 *w = faces.ptrw();
	const Triangle *r = triangles.ptr();
	const Vector3 *rv = vertices.ptr();
	for (int i = 0; i < tc; i++) {
		for (int j = 0; j < 3; j++) {
			w[i * 3 + j] = rv[r[i].indices[j]];
		}
	}
	return faces;
}

// The script forms of the two queries: the hit as a dictionary, or an empty one.
template <typename Query>
static Dictionary _hit_dictionary(bool p_valid, const Query &p_query) {
	Vector3 point;
	Vector3 normal;
	int32_t face_index = -1;
	if (!p_valid || !p_query(point, normal, face_index)) {
		return Dictionary();
	}
	Dictionary hit;
	hit["position"] = point;
	hit["normal"] = normal;
	hit["face_index"] = face_index;
	return hit;
}

Dictionary TriangleMesh::_intersect_segment_bind(const Vector3 &p_begin, const Vector3 &p_end) const {
	return _hit_dictionary(valid, [&](Vector3 &r_point, Vector3 &r_normal, int32_t &r_face) {
		return intersect_segment(p_begin, p_end, r_point, r_normal, nullptr, &r_face);
	});
}

Dictionary TriangleMesh::_intersect_ray_bind(const Vector3 &p_begin, const Vector3 &p_dir) const {
	return _hit_dictionary(valid, [&](Vector3 &r_point, Vector3 &r_normal, int32_t &r_face) {
		return intersect_ray(p_begin, p_dir, r_point, r_normal, nullptr, &r_face);
	});
}

void TriangleMesh::_bind_methods() {
	ClassDB::bind_method(D_METHOD("create_from_faces", "faces"), &TriangleMesh::create_from_faces);
	ClassDB::bind_method(D_METHOD("get_faces"), &TriangleMesh::get_faces);
	ClassDB::bind_method(D_METHOD("intersect_segment", "begin", "end"), &TriangleMesh::_intersect_segment_bind);
	ClassDB::bind_method(D_METHOD("intersect_ray", "begin", "dir"), &TriangleMesh::_intersect_ray_bind);
}
