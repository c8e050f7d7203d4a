#include "core/math/geometry_3d.h"

#include "core/math/delaunay_3d.h"
#include "core/os/memory.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"

void Geometry3D::get_closest_points_between_segments(const Vector3 &p_p0, const Vector3 &p_p1, const Vector3 &p_q0, const Vector3 &p_q1, Vector3 &r_ps, Vector3 &r_qt) {
	const Vector3 p = p_p1 - p_p0;
	const Vector3 q = p_q1 - p_q0;
	const Vector3 r = p_p0 - p_q0;

	const float a = p.dot(p);
	const float b = p.dot(q);
	const float c = q.dot(q);
	const float d = p.dot(r);
	const float e = q.dot(r);

	float s = 0.0f;
	float t = 0.0f;

	const float det = a * c - b * b;
	// Parameter on the first segment for a numerator x, clamped to the segment.
	auto S = [a](float x) -> float {
		if (x <= 0.0f) {
			return 0.0f;
		}
		if (x >= a) {
			return 1.0f;
		}
		return x / a;
	};

	if (det > EPSILON) {
		// Non-parallel segments.
		const float bte = b * e;
		const float ctd = c * d;

		if (bte <= ctd) {
			// s <= 0
			if (e <= 0.0f) {
				t = 0.0f;
				s = S(-d);
			} else if (e < c) {
				s = 0.0f;
				t = e / c;
			} else {
				t = 1.0f;
				s = S(b - d);
			}
		} else {
			// s > 0
			s = bte - ctd;
			if (s >= det) {
				// s >= 1
				if (b + e <= 0.0f) {
					t = 0.0f;
					s = S(-d);
				} else if (b + e < c) {
					s = 1.0f;
					t = (b + e) / c;
				} else {
					t = 1.0f;
					s = S(b - d);
				}
			} else {
				// 0 < s < 1
				const float ate = a * e;
				const float btd = b * d;
				if (ate <= btd) {
					// t <= 0
					t = 0.0f;
					s = S(-d);
				} else {
					// t > 0
					t = ate - btd;
					if (t >= det) {
						// t >= 1
						t = 1.0f;
						s = S(b - d);
					} else {
						// 0 < t < 1
						s /= det;
						t /= det;
					}
				}
			}
		}
	} else {
		// Parallel segments.
		if (e <= 0.0f) {
			t = 0.0f;
			s = S(-d);
		} else if (e >= c) {
			t = 1.0f;
			s = S(b - d);
		} else {
			s = 0.0f;
			t = e / c;
		}
	}

	r_ps = (1.0f - s) * p_p0 + s * p_p1;
	r_qt = (1.0f - t) * p_q0 + t * p_q1;
}

Vector<Vector3> Geometry3D::clip_polygon(const Vector<Vector3> &p_polygon, const Plane &p_plane) {
	enum LocationCache {
		LOC_INSIDE = 1,
		LOC_BOUNDARY = 0,
		LOC_OUTSIDE = -1
	};

	if (p_polygon.is_empty()) {
		return p_polygon;
	}

	const int polygon_size = p_polygon.size();
	LocalVector<int> location_cache;
	location_cache.resize(polygon_size);
	int inside_count = 0;
	int outside_count = 0;

	for (int a = 0; a < polygon_size; a++) {
		const float dist = p_plane.distance_to(p_polygon[a]);
		if (dist < -EPSILON) {
			location_cache[a] = LOC_INSIDE;
			inside_count++;
		} else if (dist > EPSILON) {
			location_cache[a] = LOC_OUTSIDE;
			outside_count++;
		} else {
			location_cache[a] = LOC_BOUNDARY;
		}
	}

	if (outside_count == 0) {
		return p_polygon; // No changes.
	} else if (inside_count == 0) {
		return Vector<Vector3>(); // Empty.
	}

	int previous = polygon_size - 1;
	Vector<Vector3> clipped;

	for (int index = 0; index < polygon_size; index++) {
		const int loc = location_cache[index];
		if (loc == LOC_OUTSIDE) {
			if (location_cache[previous] == LOC_INSIDE) {
				const Vector3 &v1 = p_polygon[previous];
				const Vector3 &v2 = p_polygon[index];
				const Vector3 segment = v1 - v2;
				const float den = p_plane.normal.dot(segment);
				const float dist = p_plane.distance_to(v1) / den;
				clipped.push_back(v1 + segment * -dist);
			}
		} else {
			const Vector3 &v1 = p_polygon[index];
			if ((loc == LOC_INSIDE) && (location_cache[previous] == LOC_OUTSIDE)) {
				const Vector3 &v2 = p_polygon[previous];
				const Vector3 segment = v1 - v2;
				const float den = p_plane.normal.dot(segment);
				const float dist = p_plane.distance_to(v1) / den;
				clipped.push_back(v1 + segment * -dist);
			}
			clipped.push_back(v1);
		}
		previous = index;
	}

	return clipped;
}

Vector<Vector3> Geometry3D::compute_convex_mesh_points(const Plane *p_planes, int p_plane_count) {
	Vector<Vector3> points;

	// Iterate through every unique combination of any three planes.
	for (int i = p_plane_count - 1; i >= 0; i--) {
		for (int j = i - 1; j >= 0; j--) {
			for (int k = j - 1; k >= 0; k--) {
				// Find the point where these planes all cross over (if they do at all).
				Vector3 convex_shape_point;
				if (!p_planes[i].intersect_3(p_planes[j], p_planes[k], &convex_shape_point)) {
					continue;
				}
				// See if any *other* plane excludes this point because it's outside it.
				bool excluded = false;
				for (int n = 0; n < p_plane_count; n++) {
					if (n != i && n != j && n != k) {
						const float dp = p_planes[n].normal.dot(convex_shape_point);
						if (dp - p_planes[n].d > EPSILON) {
							excluded = true;
							break;
						}
					}
				}
				if (!excluded) {
					points.push_back(convex_shape_point);
				}
			}
		}
	}
	return points;
}

Vector<Plane> Geometry3D::build_box_planes(const Vector3 &p_extents) {
	Vector<Plane> planes = {
		Plane(Vector3(1, 0, 0), p_extents.x),
		Plane(Vector3(-1, 0, 0), p_extents.x),
		Plane(Vector3(0, 1, 0), p_extents.y),
		Plane(Vector3(0, -1, 0), p_extents.y),
		Plane(Vector3(0, 0, 1), p_extents.z),
		Plane(Vector3(0, 0, -1), p_extents.z)
	};
	return planes;
}

namespace {

// Unit normal around the axis at angle i * 2pi / count, computed in double precision.
Vector3 side_normal(int p_i, int p_count, int p_axis) {
	const double step = Math::TAU / (double)p_count;
	const double angle = (double)p_i * step;
	Vector3 normal;
	normal[(p_axis + 1) % 3] = (float)Math::cos(angle);
	normal[(p_axis + 2) % 3] = (float)Math::sin(angle);
	return normal;
}

} // namespace

Vector<Plane> Geometry3D::build_cylinder_planes(float p_radius, float p_height, int p_sides, int p_axis) {
	ERR_FAIL_INDEX_V(p_axis, 3, Vector<Plane>());

	Vector<Plane> planes;
	for (int i = 0; i < p_sides; i++) {
		planes.push_back(Plane(side_normal(i, p_sides, p_axis), p_radius));
	}
	Vector3 axis;
	axis[p_axis] = 1.0f;
	planes.push_back(Plane(axis, p_height * 0.5f));
	planes.push_back(Plane(-axis, p_height * 0.5f));
	return planes;
}

Vector<Plane> Geometry3D::build_sphere_planes(float p_radius, int p_lats, int p_lons, int p_axis) {
	ERR_FAIL_INDEX_V(p_axis, 3, Vector<Plane>());

	Vector<Plane> planes;
	Vector3 axis;
	axis[p_axis] = 1.0f;
	// Mirrors a normal to the other hemisphere.
	Vector3 axis_neg = Vector3(1, 1, 1);
	axis_neg[p_axis] = -1.0f;

	for (int i = 0; i < p_lons; i++) {
		const Vector3 normal = side_normal(i, p_lons, p_axis);
		planes.push_back(Plane(normal, p_radius));
		for (int j = 1; j <= p_lats; j++) {
			const Vector3 plane_normal = normal.lerp(axis, j / (float)p_lats).normalized();
			planes.push_back(Plane(plane_normal, p_radius));
			planes.push_back(Plane(plane_normal * axis_neg, p_radius));
		}
	}
	return planes;
}

Vector<Plane> Geometry3D::build_capsule_planes(float p_radius, float p_height, int p_sides, int p_lats, int p_axis) {
	ERR_FAIL_INDEX_V(p_axis, 3, Vector<Plane>());

	Vector<Plane> planes;
	Vector3 axis;
	axis[p_axis] = 1.0f;
	Vector3 axis_neg = Vector3(1, 1, 1);
	axis_neg[p_axis] = -1.0f;

	for (int i = 0; i < p_sides; i++) {
		const Vector3 normal = side_normal(i, p_sides, p_axis);
		planes.push_back(Plane(normal, p_radius));
		for (int j = 1; j <= p_lats; j++) {
			const Vector3 plane_normal = normal.lerp(axis, j / (float)p_lats).normalized();
			// The cap planes touch the hemisphere centred at either end of the side.
			const Vector3 position = axis * p_height * 0.5f + plane_normal * p_radius;
			planes.push_back(Plane(plane_normal, plane_normal.dot(position)));
			const Vector3 mirrored_normal = plane_normal * axis_neg;
			planes.push_back(Plane(mirrored_normal, mirrored_normal.dot(position * axis_neg)));
		}
	}
	return planes;
}

Vector<int32_t> Geometry3D::tetrahedralize_delaunay(const Vector<Vector3> &p_points) {
	const Vector<DelaunayTetrahedralizer::Tetrahedron> tetr = DelaunayTetrahedralizer::tetrahedralize(p_points);
	Vector<int32_t> tetrahedrons;
	tetrahedrons.resize(4 * tetr.size());
	int32_t *ptr = tetrahedrons.ptrw();
	for (int i = 0; i < tetr.size(); i++) {
		for (int j = 0; j < 4; j++) {
			ptr[4 * i + j] = (int32_t)tetr[i].points[j];
		}
	}
	return tetrahedrons;
}

Geometry3D::PolyhedronData Geometry3D::build_convex_mesh(const Vector<Plane> &p_planes) {
	PolyhedronData mesh;

	// Half size of the quad each plane starts from.
	constexpr float SUBPLANE_SIZE = 1024.0f;
	// Planes whose normals are closer than this never clip each other.
	constexpr float PARALLEL_THRESHOLD = 0.95f;
	// Corners closer than this share one vertex.
	constexpr float WELD_DISTANCE = 0.001f;

	for (int i = 0; i < p_planes.size(); i++) {
		const Plane &p = p_planes[i];

		Vector3 ref = Vector3(0.0f, 1.0f, 0.0f);
		if (Math::abs(p.normal.dot(ref)) > PARALLEL_THRESHOLD) {
			ref = Vector3(0.0f, 0.0f, 1.0f); // Change axis.
		}
		const Vector3 right = p.normal.cross(ref).normalized();
		const Vector3 up = p.normal.cross(right).normalized();

		const Vector3 center = p.get_center();

		// Make a quad clockwise.
		LocalVector<Vector3> vertices = {
			center - up * SUBPLANE_SIZE + right * SUBPLANE_SIZE,
			center - up * SUBPLANE_SIZE - right * SUBPLANE_SIZE,
			center + up * SUBPLANE_SIZE - right * SUBPLANE_SIZE,
			center + up * SUBPLANE_SIZE + right * SUBPLANE_SIZE
		};

		for (int j = 0; j < p_planes.size(); j++) {
			if (j == i) {
				continue;
			}

			LocalVector<Vector3> new_vertices;
			const Plane &clip = p_planes[j];

			if (clip.normal.dot(p.normal) > PARALLEL_THRESHOLD) {
				continue;
			}
			if (vertices.size() < 3) {
				break;
			}

			for (uint32_t k = 0; k < vertices.size(); k++) {
				const uint32_t k_n = (k + 1) % vertices.size();

				const Vector3 edge0_A = vertices[k];
				const Vector3 edge1_A = vertices[k_n];

				const float dist0 = clip.distance_to(edge0_A);
				const float dist1 = clip.distance_to(edge1_A);

				if (dist0 <= 0.0f) { // Behind plane.
					new_vertices.push_back(vertices[k]);
				}

				// Check for different sides and non coplanar.
				if (dist0 * dist1 < 0.0f) {
					// Calculate intersection.
					const Vector3 rel = edge1_A - edge0_A;
					const float den = clip.normal.dot(rel);
					if (Math::abs(den) < EPSILON) {
						continue; // Point too short.
					}
					const float dist = -(clip.normal.dot(edge0_A) - clip.d) / den;
					const Vector3 inters = edge0_A + rel * dist;
					new_vertices.push_back(inters);
				}
			}

			vertices = new_vertices;
		}

		if (vertices.size() < 3) {
			continue;
		}

		// Result is a clockwise face.
		PolyhedronData::Face face;

		// Add face indices.
		for (const Vector3 &vertex : vertices) {
			int idx = -1;
			for (uint32_t k = 0; k < mesh.vertices.size(); k++) {
				if (mesh.vertices[k].distance_to(vertex) < WELD_DISTANCE) {
					idx = (int)k;
					break;
				}
			}
			if (idx == -1) {
				idx = (int)mesh.vertices.size();
				mesh.vertices.push_back(vertex);
			}
			face.indices.push_back(idx);
		}
		face.plane = p;
		mesh.faces.push_back(face);

		// Add edge.
		const int face_index = (int)mesh.faces.size() - 1;
		const uint32_t count = face.indices.size();
		for (uint32_t j = 0; j < count; j++) {
			const int a = face.indices[j];
			const int b = face.indices[(j + 1) % count];

			bool found = false;
			for (PolyhedronData::Edge &edge : mesh.edges) {
				if ((edge.vertex_a == a && edge.vertex_b == b) || (edge.vertex_a == b && edge.vertex_b == a)) {
					edge.face_b = face_index;
					found = true;
					break;
				}
			}
			if (found) {
				continue;
			}
			PolyhedronData::Edge edge;
			edge.vertex_a = a;
			edge.vertex_b = b;
			edge.face_a = face_index;
			edge.face_b = -1;
			mesh.edges.push_back(edge);
		}
	}

	return mesh;
}

void PolyhedronData::optimize_vertices() {
	HashMap<int, int> vtx_remap;

	auto remap = [&vtx_remap](int32_t &r_index) {
		const int *found = vtx_remap.getptr(r_index);
		if (found) {
			r_index = *found;
			return;
		}
		const int new_index = (int)vtx_remap.size();
		vtx_remap.insert(r_index, new_index);
		r_index = new_index;
	};

	for (Face &face : faces) {
		for (int32_t &index : face.indices) {
			remap(index);
		}
	}
	for (Edge &edge : edges) {
		remap(edge.vertex_a);
		remap(edge.vertex_b);
	}

	LocalVector<Vector3> new_vertices;
	new_vertices.resize(vtx_remap.size());
	for (uint32_t i = 0; i < vertices.size(); i++) {
		const int *found = vtx_remap.getptr((int)i);
		if (found) {
			new_vertices[*found] = vertices[i];
		}
	}
	vertices = new_vertices;
}

void Geometry3D::_plot_face(uint8_t ***p_cell_status, int x, int y, int z, int len_x, int len_y, int len_z, const Vector3 &p_voxelsize, const Face3 &p_face) {
	AABB aabb(Vector3(x, y, z), Vector3(len_x, len_y, len_z));
	aabb.position = aabb.position * p_voxelsize;
	aabb.size = aabb.size * p_voxelsize;

	if (!p_face.intersects_aabb(aabb)) {
		return;
	}

	if (len_x == 1 && len_y == 1 && len_z == 1) {
		p_cell_status[x][y][z] = 1; // Solid.
		return;
	}

	int div_x = len_x > 1 ? 2 : 1;
	int div_y = len_y > 1 ? 2 : 1;
	int div_z = len_z > 1 ? 2 : 1;

	const int half_x = len_x / 2;
	const int half_y = len_y / 2;
	const int half_z = len_z / 2;

	for (int i = 0; i < div_x; i++) {
		const int new_x = i == 0 ? x : x + half_x;
		const int new_len_x = div_x == 1 ? len_x : (i == 0 ? half_x : len_x - half_x);
		for (int j = 0; j < div_y; j++) {
			const int new_y = j == 0 ? y : y + half_y;
			const int new_len_y = div_y == 1 ? len_y : (j == 0 ? half_y : len_y - half_y);
			for (int k = 0; k < div_z; k++) {
				const int new_z = k == 0 ? z : z + half_z;
				const int new_len_z = div_z == 1 ? len_z : (k == 0 ? half_z : len_z - half_z);
				_plot_face(p_cell_status, new_x, new_y, new_z, new_len_x, new_len_y, new_len_z, p_voxelsize, p_face);
			}
		}
	}
}

namespace {

enum {
	_CELL_SOLID = 1,
	_CELL_EXTERIOR = 2,
	_CELL_STEP_MASK = 0x1C,
	_CELL_STEP_NONE = 0 << 2,
	_CELL_STEP_Y_POS = 1 << 2,
	_CELL_STEP_Y_NEG = 2 << 2,
	_CELL_STEP_X_POS = 3 << 2,
	_CELL_STEP_X_NEG = 4 << 2,
	_CELL_STEP_Z_POS = 5 << 2,
	_CELL_STEP_Z_NEG = 6 << 2,
	_CELL_STEP_DONE = 7 << 2,
	_CELL_PREV_MASK = 0xE0,
	_CELL_PREV_NONE = 0 << 5,
	_CELL_PREV_Y_POS = 1 << 5,
	_CELL_PREV_Y_NEG = 2 << 5,
	_CELL_PREV_X_POS = 3 << 5,
	_CELL_PREV_X_NEG = 4 << 5,
	_CELL_PREV_Z_POS = 5 << 5,
	_CELL_PREV_Z_NEG = 6 << 5,
	_CELL_PREV_FIRST = 7 << 5,
};

} // namespace

void Geometry3D::_mark_outside(uint8_t ***p_cell_status, int x, int y, int z, int len_x, int len_y, int len_z) {
	if (p_cell_status[x][y][z] & 3) {
		return; // Nothing to do, already used and/or visited.
	}

	p_cell_status[x][y][z] = _CELL_PREV_FIRST;

	while (true) {
		uint8_t &c = p_cell_status[x][y][z];

		if ((c & _CELL_STEP_MASK) == _CELL_STEP_NONE) {
			// Haven't been in here, mark as outside.
			p_cell_status[x][y][z] |= _CELL_EXTERIOR;
		}

		if ((c & _CELL_STEP_MASK) != _CELL_STEP_DONE) {
			// If not done, increase step.
			c += 1 << 2;
		}

		if ((c & _CELL_STEP_MASK) == _CELL_STEP_DONE) {
			// Go back.
			switch (c & _CELL_PREV_MASK) {
				case _CELL_PREV_FIRST: {
					return;
				} break;
				case _CELL_PREV_Y_POS: {
					y++;
					ERR_FAIL_COND(y >= len_y);
				} break;
				case _CELL_PREV_Y_NEG: {
					y--;
					ERR_FAIL_COND(y < 0);
				} break;
				case _CELL_PREV_X_POS: {
					x++;
					ERR_FAIL_COND(x >= len_x);
				} break;
				case _CELL_PREV_X_NEG: {
					x--;
					ERR_FAIL_COND(x < 0);
				} break;
				case _CELL_PREV_Z_POS: {
					z++;
					ERR_FAIL_COND(z >= len_z);
				} break;
				case _CELL_PREV_Z_NEG: {
					z--;
					ERR_FAIL_COND(z < 0);
				} break;
				default: {
					ERR_FAIL();
				}
			}
			continue;
		}

		int next_x = x;
		int next_y = y;
		int next_z = z;
		uint8_t prev = 0;

		switch (c & _CELL_STEP_MASK) {
			case _CELL_STEP_Y_POS: {
				next_y++;
				prev = _CELL_PREV_Y_NEG;
			} break;
			case _CELL_STEP_Y_NEG: {
				next_y--;
				prev = _CELL_PREV_Y_POS;
			} break;
			case _CELL_STEP_X_POS: {
				next_x++;
				prev = _CELL_PREV_X_NEG;
			} break;
			case _CELL_STEP_X_NEG: {
				next_x--;
				prev = _CELL_PREV_X_POS;
			} break;
			case _CELL_STEP_Z_POS: {
				next_z++;
				prev = _CELL_PREV_Z_NEG;
			} break;
			case _CELL_STEP_Z_NEG: {
				next_z--;
				prev = _CELL_PREV_Z_POS;
			} break;
			default:
				ERR_FAIL();
		}

		if (next_x < 0 || next_x >= len_x) {
			continue;
		}
		if (next_y < 0 || next_y >= len_y) {
			continue;
		}
		if (next_z < 0 || next_z >= len_z) {
			continue;
		}
		if (p_cell_status[next_x][next_y][next_z] & 3) {
			continue;
		}

		x = next_x;
		y = next_y;
		z = next_z;
		p_cell_status[x][y][z] |= prev;
	}
}

namespace {

// Emits the side of cell (x, y, z) that faces direction p_dir (0..5: +x, +y, +z, -x, -y, -z)
// as two triangles, in grid units.
void plot_face_side(LocalVector<Face3> &r_faces, int p_dir, int x, int y, int z) {
	static const uint8_t indices[6][4] = {
		{ 7, 6, 4, 5 },
		{ 7, 3, 2, 6 },
		{ 7, 5, 1, 3 },
		{ 0, 2, 3, 1 },
		{ 0, 1, 5, 4 },
		{ 0, 4, 6, 2 },
	};

	Vector3 corners[4];
	for (int i = 0; i < 4; i++) {
		const uint8_t code = indices[p_dir][i];
		corners[i] = Vector3(x + ((code >> 2) & 1), y + ((code >> 1) & 1), z + (code & 1));
	}
	r_faces.push_back(Face3(corners[0], corners[1], corners[2]));
	r_faces.push_back(Face3(corners[2], corners[3], corners[0]));
}

// Cells along one axis of the wrapping grid; not-a-number sizes get one cell.
int wrap_cells(float p_size) {
	if (p_size >= 20.0f) {
		return 20;
	}
	if (p_size >= 0.0f) {
		return (int)p_size + 1;
	}
	return 1;
}

} // namespace

Vector<Face3> Geometry3D::wrap_geometry(const Vector<Face3> &p_array, float *r_error) {
	const int face_count = p_array.size();
	const Face3 *faces = p_array.ptr();
	constexpr float min_size = 0.01f;
	constexpr int max_length = 20;

	AABB global_aabb;
	for (int i = 0; i < face_count; i++) {
		if (i == 0) {
			global_aabb = faces[i].get_aabb();
		} else {
			global_aabb.merge_with(faces[i].get_aabb());
		}
	}

	global_aabb = global_aabb.grow(min_size); // Avoid numerical error.

	// Determine amount of cells in grid axis.
	const int div_x = MIN(wrap_cells(global_aabb.size.x), max_length);
	const int div_y = MIN(wrap_cells(global_aabb.size.y), max_length);
	const int div_z = MIN(wrap_cells(global_aabb.size.z), max_length);

	Vector3 voxelsize = global_aabb.size;
	voxelsize.x /= div_x;
	voxelsize.y /= div_y;
	voxelsize.z /= div_z;

	// Create and initialize cells to zero.
	uint8_t ***cell_status = memnew_arr(uint8_t **, div_x);
	for (int i = 0; i < div_x; i++) {
		cell_status[i] = memnew_arr(uint8_t *, div_y);
		for (int j = 0; j < div_y; j++) {
			cell_status[i][j] = memnew_arr(uint8_t, div_z);
			for (int k = 0; k < div_z; k++) {
				cell_status[i][j][k] = 0;
			}
		}
	}

	// Plot faces into cells.
	for (int i = 0; i < face_count; i++) {
		Face3 f = faces[i];
		for (int j = 0; j < 3; j++) {
			f.vertex[j] -= global_aabb.position;
		}
		_plot_face(cell_status, 0, 0, 0, div_x, div_y, div_z, voxelsize, f);
	}

	// Determine which cells connect to the outside by traversing the outside and recursively flood-fill marking.
	for (int i = 0; i < div_x; i++) {
		for (int j = 0; j < div_y; j++) {
			_mark_outside(cell_status, i, j, 0, div_x, div_y, div_z);
			_mark_outside(cell_status, i, j, div_z - 1, div_x, div_y, div_z);
		}
	}
	for (int i = 0; i < div_z; i++) {
		for (int j = 0; j < div_y; j++) {
			_mark_outside(cell_status, 0, j, i, div_x, div_y, div_z);
			_mark_outside(cell_status, div_x - 1, j, i, div_x, div_y, div_z);
		}
	}
	for (int i = 0; i < div_x; i++) {
		for (int j = 0; j < div_z; j++) {
			_mark_outside(cell_status, i, 0, j, div_x, div_y, div_z);
			_mark_outside(cell_status, i, div_y - 1, j, div_x, div_y, div_z);
		}
	}

	// Build faces for the inside-outside cell divisors.
	LocalVector<Face3> wrapped_faces;
	static const int offsets[6][3] = {
		{ 1, 0, 0 },
		{ 0, 1, 0 },
		{ 0, 0, 1 },
		{ -1, 0, 0 },
		{ 0, -1, 0 },
		{ 0, 0, -1 },
	};
	for (int i = 0; i < div_x; i++) {
		for (int j = 0; j < div_y; j++) {
			for (int k = 0; k < div_z; k++) {
				if ((cell_status[i][j][k] & 3) == _CELL_EXTERIOR) {
					continue;
				}
				for (int d = 0; d < 6; d++) {
					const int nx = i + offsets[d][0];
					const int ny = j + offsets[d][1];
					const int nz = k + offsets[d][2];
					const bool outside_grid = nx < 0 || nx >= div_x || ny < 0 || ny >= div_y || nz < 0 || nz >= div_z;
					if (outside_grid || (cell_status[nx][ny][nz] & 3) == _CELL_EXTERIOR) {
						plot_face_side(wrapped_faces, d, i, j, k);
					}
				}
			}
		}
	}

	// Transform face vertices to global coords.
	Vector<Face3> wrapped;
	wrapped.resize(wrapped_faces.size());
	Face3 *w = wrapped.ptrw();
	for (uint32_t i = 0; i < wrapped_faces.size(); i++) {
		Face3 f = wrapped_faces[i];
		for (int j = 0; j < 3; j++) {
			f.vertex[j] = f.vertex[j] * voxelsize + global_aabb.position;
		}
		w[i] = f;
	}

	for (int i = 0; i < div_x; i++) {
		for (int j = 0; j < div_y; j++) {
			memdelete_arr(cell_status[i][j]);
		}
		memdelete_arr(cell_status[i]);
	}
	memdelete_arr(cell_status);

	if (r_error) {
		*r_error = voxelsize.length();
	}
	return wrapped;
}

namespace {

// Squared distance transform of one line: the lower envelope of the parabolas centred
// on each position. Scratch arrays are sized by the caller for the longest line.
void edt_line(float *f, int p_length, int p_stride, float *d, int *v, float *z) {
	int k = 0;
	v[0] = 0;
	z[0] = -1e20f;
	z[1] = 1e20f;

	auto intersection = [&](int q, int vk) -> float {
		return ((f[q * p_stride] + (float)((int64_t)q * q)) - (f[vk * p_stride] + (float)((int64_t)vk * vk))) / (float)(2 * (int64_t)q - 2 * (int64_t)vk);
	};

	for (int q = 1; q < p_length; q++) {
		float s = intersection(q, v[k]);
		// The envelope always keeps its first parabola; the guard only protects the index.
		while (k > 0 && z[k] >= s) {
			k--;
			s = intersection(q, v[k]);
		}
		k++;
		v[k] = q;
		z[k] = s;
		z[k + 1] = 1e20f;
	}

	k = 0;
	for (int q = 0; q < p_length; q++) {
		while (z[k + 1] < q) {
			k++;
		}
		const int64_t dist = (int64_t)q - v[k];
		d[q] = (float)(dist * dist) + f[v[k] * p_stride];
	}

	for (int i = 0; i < p_length; i++) {
		f[i * p_stride] = d[i];
	}
}

} // namespace

Vector<uint32_t> Geometry3D::generate_edf(const Vector<bool> &p_voxels, const Vector3i &p_size, bool p_negative) {
	ERR_FAIL_COND_V(p_size.x < 0 || p_size.y < 0 || p_size.z < 0, Vector<uint32_t>());
	const uint64_t float_count = (uint64_t)p_size.x * (uint64_t)p_size.y * (uint64_t)p_size.z;
	ERR_FAIL_COND_V((uint64_t)p_voxels.size() != float_count, Vector<uint32_t>());

	const int sx = p_size.x;
	const int sy = p_size.y;
	const int sz = p_size.z;
	const int64_t count = (int64_t)float_count;

	Vector<float> work_memory;
	work_memory.resize(count);
	float *work = work_memory.ptrw();
	const bool *voxels = p_voxels.ptr();
	for (int64_t i = 0; i < count; i++) {
		work[i] = voxels[i] == p_negative ? 1e20f : 0.0f;
	}

	const int longest = MAX(sx, MAX(sy, sz));
	LocalVector<float> d;
	LocalVector<int> v;
	LocalVector<float> z;
	d.resize(longest);
	v.resize(longest);
	z.resize(longest + 1);

	const int64_t plane = (int64_t)sx * sy;
	if (sz > 0) {
		for (int x = 0; x < sx; x++) {
			for (int y = 0; y < sy; y++) {
				edt_line(&work[x + (int64_t)y * sx], sz, (int)plane, d.ptr(), v.ptr(), z.ptr());
			}
		}
	}
	if (sy > 0) {
		for (int x = 0; x < sx; x++) {
			for (int zz = 0; zz < sz; zz++) {
				edt_line(&work[x + zz * plane], sy, sx, d.ptr(), v.ptr(), z.ptr());
			}
		}
	}
	if (sx > 0) {
		for (int y = 0; y < sy; y++) {
			for (int zz = 0; zz < sz; zz++) {
				edt_line(&work[(int64_t)y * sx + zz * plane], sx, 1, d.ptr(), v.ptr(), z.ptr());
			}
		}
	}

	Vector<uint32_t> ret;
	ret.resize(count);
	uint32_t *w = ret.ptrw();
	for (int64_t i = 0; i < count; i++) {
		w[i] = (uint32_t)(int64_t)Math::sqrt(work[i]);
	}
	return ret;
}

Vector<int8_t> Geometry3D::generate_sdf8(const Vector<uint32_t> &p_positive, const Vector<uint32_t> &p_negative) {
	ERR_FAIL_COND_V(p_positive.size() != p_negative.size(), Vector<int8_t>());
	Vector<int8_t> sfield;
	const int64_t count = p_positive.size();
	sfield.resize(count);
	const uint32_t *rpos = p_positive.ptr();
	const uint32_t *rneg = p_negative.ptr();
	int8_t *wf = sfield.ptrw();
	for (int64_t i = 0; i < count; i++) {
		const int32_t diff = (int32_t)(rpos[i] - rneg[i]);
		wf[i] = (int8_t)CLAMP(diff, (int32_t)-128, (int32_t)127);
	}
	return sfield;
}
