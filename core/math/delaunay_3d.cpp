#include "core/math/delaunay_3d.h"

#include "core/error/error_macros.h"
#include "core/math/aabb.h"
#include "core/math/math_funcs.h"
#include "core/templates/a_hash_map.h"

#include <cmath>

static constexpr int32_t ACCEL_GRID_SIZE = 16;
static constexpr uint32_t QUANTIZATION_MAX = 65536;

void DelaunayTetrahedralizer::compute_circumsphere(Simplex &r_simplex, const Vector3 *p_points) {
	const Vector3 &p0 = p_points[r_simplex.points[0]];
	const Vector3 &p1 = p_points[r_simplex.points[1]];
	const Vector3 &p2 = p_points[r_simplex.points[2]];
	const Vector3 &p3 = p_points[r_simplex.points[3]];

	const R128 c0x((double)p0.x), c0y((double)p0.y), c0z((double)p0.z);
	const R128 c1x((double)p1.x), c1y((double)p1.y), c1z((double)p1.z);
	const R128 c2x((double)p2.x), c2y((double)p2.y), c2z((double)p2.z);
	const R128 c3x((double)p3.x), c3y((double)p3.y), c3z((double)p3.z);

	const R128 r1x = c1x - c0x, r1y = c1y - c0y, r1z = c1z - c0z;
	const R128 r2x = c2x - c0x, r2y = c2y - c0y, r2z = c2z - c0z;
	const R128 r3x = c3x - c0x, r3y = c3y - c0y, r3z = c3z - c0z;

	const R128 s1 = r1x * r1x + r1y * r1y + r1z * r1z;
	const R128 s2 = r2x * r2x + r2y * r2y + r2z * r2z;
	const R128 s3 = r3x * r3x + r3y * r3y + r3z * r3z;

	const R128 det = r1x * (r2y * r3z - r3y * r2z) - r2x * (r1y * r3z - r3y * r1z) + r3x * (r1y * r2z - r2y * r1z);

	if (det.is_zero()) {
		// A flat tetrahedron has no circumsphere. Give it an empty one at a corner, so no
		// point is ever inside it, instead of dividing by zero.
		r_simplex.circumcenter_x = c0x;
		r_simplex.circumcenter_y = c0y;
		r_simplex.circumcenter_z = c0z;
		r_simplex.circumradius_squared = R128();
		return;
	}

	const R128 volume = det / R128(6.0);
	const R128 k = R128(1.0) / (volume * R128(12.0));

	r_simplex.circumcenter_x = c0x + k * ((r2y * r3z - r3y * r2z) * s1 - (r1y * r3z - r3y * r1z) * s2 + (r1y * r2z - r2y * r1z) * s3);
	r_simplex.circumcenter_y = c0y + k * (-(r2x * r3z - r3x * r2z) * s1 + (r1x * r3z - r3x * r1z) * s2 - (r1x * r2z - r2x * r1z) * s3);
	r_simplex.circumcenter_z = c0z + k * ((r2x * r3y - r3x * r2y) * s1 - (r1x * r3y - r3x * r1y) * s2 + (r1x * r2y - r2x * r1y) * s3);

	const R128 dx = r_simplex.circumcenter_x - c0x;
	const R128 dy = r_simplex.circumcenter_y - c0y;
	const R128 dz = r_simplex.circumcenter_z - c0z;
	r_simplex.circumradius_squared = dx * dx + dy * dy + dz * dz;
}

bool DelaunayTetrahedralizer::simplex_contains(const Vector3 &p_point, const Simplex &p_simplex) {
	const R128 dx = p_simplex.circumcenter_x - R128((double)p_point.x);
	const R128 dy = p_simplex.circumcenter_y - R128((double)p_point.y);
	const R128 dz = p_simplex.circumcenter_z - R128((double)p_point.z);
	const R128 d = dx * dx + dy * dy + dz * dz;
	return d < p_simplex.circumradius_squared - R128(1e-10);
}

Vector3i DelaunayTetrahedralizer::get_cell(const Vector3 &p_point, const Vector3 &p_proportions) {
	const Vector3 scaled = p_point * p_proportions * (float)ACCEL_GRID_SIZE;
	Vector3i cell;
	for (int a = 0; a < 3; a++) {
		const float v = scaled[a];
		// A flat axis has an infinite proportion: its coordinates are not finite here.
		if (!std::isfinite(v) || v < 0.0f) {
			cell[a] = 0;
		} else if (v >= (float)(ACCEL_GRID_SIZE - 1)) {
			cell[a] = ACCEL_GRID_SIZE - 1;
		} else {
			cell[a] = (int32_t)v;
		}
	}
	return cell;
}

bool DelaunayTetrahedralizer::is_flat(const Vector<Vector3> &p_points, const Tetrahedron &p_tetrahedron) {
	const Vector3 *pts = p_points.ptr();
	Vector3 p[4];
	for (int i = 0; i < 4; i++) {
		p[i] = pts[p_tetrahedron.points[i]];
	}
	for (int i = 1; i <= 4; i++) {
		const Vector3 a = p[i - 1];
		const Vector3 b = p[(i + 1) % 4];
		const Vector3 c = p[i % 4];
		const Vector3 normal = (a - b).cross(a - c).normalized();
		const float d = normal.dot(a);
		const Vector3 q = p[(i + 2) % 4];
		if (std::abs((double)(normal.dot(q) - d)) < 0.001) {
			return true;
		}
	}
	return false;
}

static inline uint32_t _quantize(float p_value) {
	const float scaled = p_value * (float)QUANTIZATION_MAX;
	// All points equal make the extent zero and the ratio NaN: they all quantise to 0.
	if (!(scaled > 0.0f)) {
		return 0;
	}
	if (scaled >= (float)QUANTIZATION_MAX) {
		return QUANTIZATION_MAX;
	}
	return (uint32_t)scaled;
}

Vector<DelaunayTetrahedralizer::Tetrahedron> DelaunayTetrahedralizer::tetrahedralize(const Vector<Vector3> &p_points) {
	const uint32_t point_count = p_points.size();
	if (point_count == 0) {
		return Vector<Tetrahedron>();
	}
	const Vector3 *input = p_points.ptr();

	for (uint32_t i = 0; i < point_count; i++) {
		ERR_FAIL_COND_V_MSG(!input[i].is_finite(), Vector<Tetrahedron>(), "Points must have finite coordinates.");
	}

	AABB aabb(input[0], Vector3());
	for (uint32_t i = 1; i < point_count; i++) {
		aabb.expand_to(input[i]);
	}
	ERR_FAIL_COND_V_MSG(!aabb.size.is_finite(), Vector<Tetrahedron>(), "The extent of the points is too large to be represented.");

	const float longest = aabb.size[aabb.get_longest_axis_index()];
	const Vector3 proportions = Vector3(longest, longest, longest) / aabb.size;

	LocalVector<Vector3> points;
	points.resize(point_count + 4);
	// Quantised coordinates, to find repeated points; the last copy is the one inserted.
	LocalVector<Vector3i> keys;
	keys.resize(point_count);
	AHashMap<Vector3i, uint32_t> last_copy;
	last_copy.reserve(point_count);

	const float inv_quantization = 1.0f / (float)QUANTIZATION_MAX;
	for (uint32_t i = 0; i < point_count; i++) {
		const Vector3 q = (input[i] - aabb.position) / longest;
		for (int a = 0; a < 3; a++) {
			keys[i][a] = (int32_t)_quantize(q[a]);
			points[i][a] = (float)keys[i][a] * inv_quantization;
		}
		last_copy[keys[i]] = i;
	}

	const float corner = 141.421356f;
	points[point_count + 0] = Vector3(0.5f, 0.5f, 0.5f) + Vector3(0, corner, 0);
	points[point_count + 1] = Vector3(0.5f, 0.5f, 0.5f) + Vector3(0, -corner, corner);
	points[point_count + 2] = Vector3(0.5f, 0.5f, 0.5f) + Vector3(corner, -corner, -corner);
	points[point_count + 3] = Vector3(0.5f, 0.5f, 0.5f) + Vector3(-corner, -corner, -corner);
	const Vector3 *pts = points.ptr();

	List<Simplex *> simplex_list;
	LocalVector<List<Simplex *>> acceleration_grid;
	acceleration_grid.resize(ACCEL_GRID_SIZE * ACCEL_GRID_SIZE * ACCEL_GRID_SIZE);

	auto grid_index = [](const Vector3i &p_cell) -> uint32_t {
		return (uint32_t)((p_cell.x * ACCEL_GRID_SIZE + p_cell.y) * ACCEL_GRID_SIZE + p_cell.z);
	};

	// Tetrahedra listed in every cell.
	List<Simplex *> global_list;
	uint64_t next_sequence = 0;

	auto register_simplex = [&](Simplex *p_simplex, const Vector3i &p_from, const Vector3i &p_to) {
		if (p_from == Vector3i(0, 0, 0) && p_to == Vector3i(ACCEL_GRID_SIZE - 1, ACCEL_GRID_SIZE - 1, ACCEL_GRID_SIZE - 1)) {
			p_simplex->global_element = global_list.push_back(p_simplex);
			return;
		}
		for (int32_t x = p_from.x; x <= p_to.x; x++) {
			for (int32_t y = p_from.y; y <= p_to.y; y++) {
				for (int32_t z = p_from.z; z <= p_to.z; z++) {
					const Vector3i c(x, y, z);
					CellLink link;
					link.cell = c;
					link.element = acceleration_grid[grid_index(c)].push_back(p_simplex);
					p_simplex->cells.push_back(link);
				}
			}
		}
	};

	{
		Simplex *root = memnew(Simplex(point_count + 0, point_count + 1, point_count + 2, point_count + 3));
		root->sequence = next_sequence++;
		root->list_element = simplex_list.push_back(root);
		register_simplex(root, Vector3i(0, 0, 0), Vector3i(ACCEL_GRID_SIZE - 1, ACCEL_GRID_SIZE - 1, ACCEL_GRID_SIZE - 1));
		compute_circumsphere(*root, pts);
	}

	LocalVector<FaceKey> simplex_faces;
	AHashMap<FaceKey, uint32_t, FaceKeyHash> simplex_faces_map;

	static const uint32_t face_corners[4][3] = { { 0, 1, 2 }, { 0, 1, 3 }, { 0, 2, 3 }, { 1, 2, 3 } };

	for (uint32_t i = 0; i < point_count; i++) {
		if (last_copy[keys[i]] != i) {
			continue; // A later copy of the same point is inserted instead.
		}

		const Vector3 &point = pts[i];
		const Vector3i cell = get_cell(point, proportions);

		// Merge the cell's list with the shared list, both in creation order.
		List<Simplex *>::Element *E = acceleration_grid[grid_index(cell)].front();
		List<Simplex *>::Element *G = global_list.front();
		while (E || G) {
			Simplex *simplex;
			// The element may be freed below: step past it first.
			if (E && (!G || E->get()->sequence < G->get()->sequence)) {
				simplex = E->get();
				E = E->next();
			} else {
				simplex = G->get();
				G = G->next();
			}

			if (simplex_contains(point, *simplex)) {
				for (int f = 0; f < 4; f++) {
					FaceKey key;
					key.indices[0] = simplex->points[face_corners[f][0]];
					key.indices[1] = simplex->points[face_corners[f][1]];
					key.indices[2] = simplex->points[face_corners[f][2]];
					// Three elements: sort by hand.
					if (key.indices[0] > key.indices[1]) {
						SWAP(key.indices[0], key.indices[1]);
					}
					if (key.indices[1] > key.indices[2]) {
						SWAP(key.indices[1], key.indices[2]);
					}
					if (key.indices[0] > key.indices[1]) {
						SWAP(key.indices[0], key.indices[1]);
					}

					uint32_t *existing = simplex_faces_map.getptr(key);
					if (existing) {
						// Shared by two removed tetrahedra: inside the cavity.
						simplex_faces[*existing].bad = true;
					} else {
						simplex_faces_map.insert(key, simplex_faces.size());
						simplex_faces.push_back(key);
					}
				}

				for (const CellLink &link : simplex->cells) {
					acceleration_grid[grid_index(link.cell)].erase(link.element);
				}
				if (simplex->global_element) {
					global_list.erase(simplex->global_element);
				}
				simplex_list.erase(simplex->list_element);
				memdelete(simplex);
			}
		}

		for (const FaceKey &face : simplex_faces) {
			if (face.bad) {
				continue;
			}
			Simplex *new_simplex = memnew(Simplex(face.indices[0], face.indices[1], face.indices[2], i));
			new_simplex->sequence = next_sequence++;
			new_simplex->list_element = simplex_list.push_back(new_simplex);
			compute_circumsphere(*new_simplex, pts);

			const Vector3 center((float)new_simplex->circumcenter_x.to_double(), (float)new_simplex->circumcenter_y.to_double(), (float)new_simplex->circumcenter_z.to_double());
			const float radius = (float)(std::sqrt(new_simplex->circumradius_squared.to_double()) + 0.0001);
			const Vector3 extents(radius, radius, radius);
			const Vector3i from = get_cell(center - extents, proportions);
			const Vector3i to = get_cell(center + extents, proportions);

			register_simplex(new_simplex, from, to);
		}

		simplex_faces.clear();
		simplex_faces_map.clear();
	}

	Vector<Tetrahedron> tetrahedrons;
	tetrahedrons.resize(simplex_list.size());
	uint32_t tetrahedrons_copied = 0;
	{
		Tetrahedron *w = tetrahedrons.ptrw();
		for (Simplex *simplex : simplex_list) {
			bool invalid = false;
			for (int j = 0; j < 4; j++) {
				if (simplex->points[j] >= point_count) {
					invalid = true;
					break;
				}
			}
			if (!invalid) {
				Tetrahedron t;
				for (int j = 0; j < 4; j++) {
					t.points[j] = simplex->points[j];
				}
				if (!is_flat(p_points, t)) {
					w[tetrahedrons_copied++] = t;
				}
			}
			memdelete(simplex);
		}
	}
	tetrahedrons.resize(tetrahedrons_copied);

	// The pointers are gone; the lists only need their elements released.
	simplex_list.clear();
	global_list.clear();
	for (List<Simplex *> &cell_list : acceleration_grid) {
		cell_list.clear();
	}
	return tetrahedrons;
}
