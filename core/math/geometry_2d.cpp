#include "core/math/geometry_2d.h"

#include "core/math/convex_partition.h"
#include "core/math/delaunay_2d.h"
#include "core/math/triangulate.h"
#include "core/os/memory.h"
#include "core/templates/local_vector.h"

#include <polyclipping/clipper.hpp>
#include <stb/stb_rect_pack.h>

#include <cmath>
#include <cstring>

namespace {

// Booleans and offsets work on integers with five decimals of the float coordinates.
constexpr int CLIPPER_PRECISION = 5;
const double CLIPPER_SCALE = std::pow(10.0, CLIPPER_PRECISION);
// The merge of many polygons works with two decimals.
constexpr int MERGE_PRECISION = 2;
// Largest integer coordinate accepted; leaves headroom for the clipper's products.
constexpr double CLIPPER_MAX_COORD = (double)(INT64_MAX >> 2);

// Converts to integer coordinates; false when a coordinate is not finite or out of range.
bool to_clipper_path(const Vector<Vector2> &p_path, double p_scale, ClipperLib::Path &r_path, double *r_max_abs = nullptr) {
	r_path.clear();
	r_path.reserve(p_path.size());
	double max_abs = 0.0;
	for (const Vector2 &p : p_path) {
		const double x = std::round((double)p.x * p_scale);
		const double y = std::round((double)p.y * p_scale);
		if (!(std::abs(x) <= CLIPPER_MAX_COORD) || !(std::abs(y) <= CLIPPER_MAX_COORD)) {
			return false;
		}
		max_abs = MAX(max_abs, MAX(std::abs(x), std::abs(y)));
		r_path.push_back(ClipperLib::IntPoint((ClipperLib::cInt)x, (ClipperLib::cInt)y));
	}
	if (r_max_abs) {
		*r_max_abs = max_abs;
	}
	return true;
}

Vector<Vector2> from_clipper_path(const ClipperLib::Path &p_path, double p_scale) {
	const double inv_scale = 1.0 / p_scale;
	Vector<Vector2> result;
	result.resize((int64_t)p_path.size());
	Vector2 *w = result.ptrw();
	for (size_t i = 0; i < p_path.size(); i++) {
		w[i] = Vector2((float)((double)p_path[i].X * inv_scale), (float)((double)p_path[i].Y * inv_scale));
	}
	return result;
}

ClipperLib::ClipType map_clip_type(Geometry2D::PolyBooleanOperation p_op) {
	switch (p_op) {
		case Geometry2D::OPERATION_DIFFERENCE:
			return ClipperLib::ctDifference;
		case Geometry2D::OPERATION_INTERSECTION:
			return ClipperLib::ctIntersection;
		case Geometry2D::OPERATION_XOR:
			return ClipperLib::ctXor;
		default:
			return ClipperLib::ctUnion;
	}
}

ClipperLib::JoinType map_join_type(Geometry2D::PolyJoinType p_join) {
	switch (p_join) {
		case Geometry2D::JOIN_ROUND:
			return ClipperLib::jtRound;
		case Geometry2D::JOIN_MITER:
			return ClipperLib::jtMiter;
		default:
			return ClipperLib::jtSquare;
	}
}

ClipperLib::EndType map_end_type(Geometry2D::PolyEndType p_end) {
	switch (p_end) {
		case Geometry2D::END_JOINED:
			return ClipperLib::etClosedLine;
		case Geometry2D::END_BUTT:
			return ClipperLib::etOpenButt;
		case Geometry2D::END_SQUARE:
			return ClipperLib::etOpenSquare;
		case Geometry2D::END_ROUND:
			return ClipperLib::etOpenRound;
		default:
			return ClipperLib::etClosedPolygon;
	}
}

struct DoublePoint {
	double x = 0.0;
	double y = 0.0;
};

// Squared distance of p from the line through a and b; 0 when a and b coincide.
double perpendicular_distance_squared(const DoublePoint &p, const DoublePoint &a, const DoublePoint &b) {
	const double ax = p.x - a.x;
	const double ay = p.y - a.y;
	const double cx = b.x - a.x;
	const double cy = b.y - a.y;
	if (cx == 0.0 && cy == 0.0) {
		return 0.0;
	}
	const double cross = ax * cy - cx * ay;
	return (cross * cross) / (cx * cx + cy * cy);
}

// Min-heap entry of the simplification; stale entries are skipped by their stamp.
struct SimplifyEntry {
	double distance_squared = 0.0;
	int index = 0;
	uint32_t stamp = 0;
};

void heap_push(LocalVector<SimplifyEntry> &r_heap, const SimplifyEntry &p_entry) {
	r_heap.push_back(p_entry);
	uint32_t i = r_heap.size() - 1;
	while (i > 0) {
		const uint32_t parent = (i - 1) / 2;
		if (!(r_heap[i].distance_squared < r_heap[parent].distance_squared)) {
			break;
		}
		SWAP(r_heap[i], r_heap[parent]);
		i = parent;
	}
}

SimplifyEntry heap_pop(LocalVector<SimplifyEntry> &r_heap) {
	const SimplifyEntry top = r_heap[0];
	r_heap[0] = r_heap[r_heap.size() - 1];
	r_heap.resize(r_heap.size() - 1);
	uint32_t i = 0;
	const uint32_t n = r_heap.size();
	while (true) {
		const uint32_t l = 2 * i + 1;
		const uint32_t r = l + 1;
		uint32_t smallest = i;
		if (l < n && r_heap[l].distance_squared < r_heap[smallest].distance_squared) {
			smallest = l;
		}
		if (r < n && r_heap[r].distance_squared < r_heap[smallest].distance_squared) {
			smallest = r;
		}
		if (smallest == i) {
			break;
		}
		SWAP(r_heap[i], r_heap[smallest]);
		i = smallest;
	}
	return top;
}

// Removes, closest first, the corners of a closed path that lie within p_epsilon of the
// line through their two neighbours. Paths of fewer than four corners are kept, and at
// least three corners always remain.
LocalVector<DoublePoint> simplify_closed_path(const LocalVector<DoublePoint> &p_path, double p_epsilon) {
	const int n = (int)p_path.size();
	if (n < 4) {
		return p_path;
	}
	const double eps_sq = p_epsilon * p_epsilon;
	LocalVector<int> prev;
	LocalVector<int> next;
	LocalVector<uint32_t> stamp;
	LocalVector<bool> removed;
	prev.resize(n);
	next.resize(n);
	stamp.resize(n);
	removed.resize(n);
	LocalVector<SimplifyEntry> heap;
	for (int i = 0; i < n; i++) {
		prev[i] = (i + n - 1) % n;
		next[i] = (i + 1) % n;
		stamp[i] = 0;
		removed[i] = false;
	}
	for (int i = 0; i < n; i++) {
		const double d = perpendicular_distance_squared(p_path[i], p_path[prev[i]], p_path[next[i]]);
		if (d <= eps_sq) {
			heap_push(heap, { d, i, 0 });
		}
	}
	int remaining = n;
	while (heap.size() > 0 && remaining > 3) {
		const SimplifyEntry e = heap_pop(heap);
		if (removed[e.index] || e.stamp != stamp[e.index]) {
			continue;
		}
		removed[e.index] = true;
		remaining--;
		const int a = prev[e.index];
		const int b = next[e.index];
		next[a] = b;
		prev[b] = a;
		// The two neighbours now see a different line.
		const int neighbours[2] = { a, b };
		for (int v : neighbours) {
			stamp[v]++;
			const double d = perpendicular_distance_squared(p_path[v], p_path[prev[v]], p_path[next[v]]);
			if (d <= eps_sq) {
				heap_push(heap, { d, v, stamp[v] });
			}
		}
	}
	LocalVector<DoublePoint> result;
	for (int i = 0; i < n; i++) {
		if (!removed[i]) {
			result.push_back(p_path[i]);
		}
	}
	return result;
}

// Signed area, positive for counter-clockwise corners (y up).
double path_area(const LocalVector<DoublePoint> &p_path) {
	const uint32_t n = p_path.size();
	if (n < 3) {
		return 0.0;
	}
	double a = 0.0;
	for (uint32_t i = 0; i < n; i++) {
		const DoublePoint &prev = p_path[(i + n - 1) % n];
		const DoublePoint &cur = p_path[i];
		a += (prev.y + cur.y) * (prev.x - cur.x);
	}
	return a * 0.5;
}

} // namespace

Vector<int> Geometry2D::triangulate_polygon(const Vector<Vector2> &p_polygon) {
	Vector<int> triangles;
	if (!Triangulate::triangulate_contour(p_polygon, triangles)) {
		return Vector<int>(); // Failed.
	}
	return triangles;
}

Vector<int> Geometry2D::triangulate_delaunay(const Vector<Vector2> &p_points) {
	const Vector<DelaunayTriangulator::Triangle> tr = DelaunayTriangulator::triangulate(p_points);
	Vector<int> triangles;
	triangles.resize(3 * tr.size());
	int *ptr = triangles.ptrw();
	for (int i = 0; i < tr.size(); i++) {
		ptr[3 * i + 0] = tr[i].points[0];
		ptr[3 * i + 1] = tr[i].points[1];
		ptr[3 * i + 2] = tr[i].points[2];
	}
	return triangles;
}

Vector<Point2> Geometry2D::convex_hull(Vector<Point2> P) {
	const int n = P.size();
	int k = 0;
	Vector<Point2> H;
	H.resize(2 * n);
	if (n == 0) {
		return H;
	}

	// Sort points lexicographically.
	P.sort();
	const Point2 *p = P.ptr();
	Point2 *h = H.ptrw();

	auto cross = [](const Point2 &O, const Point2 &A, const Point2 &B) -> float {
		return (A.x - O.x) * (B.y - O.y) - (A.y - O.y) * (B.x - O.x);
	};

	// Build lower hull.
	for (int i = 0; i < n; ++i) {
		while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) {
			k--;
		}
		h[k++] = p[i];
	}

	// Build upper hull.
	for (int i = n - 2, t = k + 1; i >= 0; i--) {
		while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 0) {
			k--;
		}
		h[k++] = p[i];
	}

	H.resize(k);
	return H;
}

Vector<Point2i> Geometry2D::bresenham_line(const Point2i &p_from, const Point2i &p_to) {
	Vector<Point2i> points;

	// Differences in 64 bits: the two ends may be as far apart as the whole integer range.
	const int64_t dx = ABS((int64_t)p_to.x - (int64_t)p_from.x);
	const int64_t dy = ABS((int64_t)p_to.y - (int64_t)p_from.y);
	const int32_t sx = p_to.x == p_from.x ? 0 : (p_to.x > p_from.x ? 1 : -1);
	const int32_t sy = p_to.y == p_from.y ? 0 : (p_to.y > p_from.y ? 1 : -1);

	Point2i current = p_from;
	if (dy < dx) {
		int64_t err = dx;
		while (current.x != p_to.x) {
			points.push_back(current);
			err -= 2 * dy;
			if (err < 0) {
				current.y += sy;
				err += 2 * dx;
			}
			current.x += sx;
		}
	} else {
		int64_t err = dy;
		while (current.y != p_to.y) {
			points.push_back(current);
			err -= 2 * dx;
			if (err < 0) {
				current.x += sx;
				err += 2 * dy;
			}
			current.y += sy;
		}
	}
	points.push_back(current);
	return points;
}

Vector<Vector<Point2>> Geometry2D::_polypaths_do_operation(PolyBooleanOperation p_op, const Vector<Point2> &p_polypath_a, const Vector<Point2> &p_polypath_b, bool p_is_a_open) {
	Vector<Vector<Point2>> polypaths;

	ClipperLib::Path path_a;
	ClipperLib::Path path_b;
	// Coordinates the integer grid cannot hold give no result, as the clipper's own range check does.
	if (!to_clipper_path(p_polypath_a, CLIPPER_SCALE, path_a) || !to_clipper_path(p_polypath_b, CLIPPER_SCALE, path_b)) {
		return polypaths;
	}

	try {
		ClipperLib::Clipper clipper;
		clipper.PreserveCollinear(false);
		clipper.AddPath(path_a, ClipperLib::ptSubject, !p_is_a_open);
		clipper.AddPath(path_b, ClipperLib::ptClip, true);

		ClipperLib::Paths paths;
		if (p_is_a_open) {
			// Only the open pieces are wanted; closed results in the tree are dropped.
			ClipperLib::PolyTree tree;
			clipper.Execute(map_clip_type(p_op), tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
			ClipperLib::OpenPathsFromPolyTree(tree, paths);
		} else {
			clipper.Execute(map_clip_type(p_op), paths, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
		}
		for (const ClipperLib::Path &path : paths) {
			polypaths.push_back(from_clipper_path(path, CLIPPER_SCALE));
		}
	} catch (...) {
		return Vector<Vector<Point2>>();
	}
	return polypaths;
}

Vector<Vector<Point2>> Geometry2D::_polypath_offset(const Vector<Point2> &p_polypath, float p_delta, PolyJoinType p_join_type, PolyEndType p_end_type) {
	Vector<Vector<Point2>> polypaths;
	if (p_delta == 0.0f) {
		// A zero offset gives the input back unchanged.
		polypaths.push_back(p_polypath);
		return polypaths;
	}

	ClipperLib::Path path;
	double max_abs = 0.0;
	if (!to_clipper_path(p_polypath, CLIPPER_SCALE, path, &max_abs)) {
		return polypaths;
	}
	const double delta = (double)p_delta * CLIPPER_SCALE;
	// The grown outline must stay on the integer grid as well.
	if (!(std::abs(delta) + max_abs <= CLIPPER_MAX_COORD)) {
		return polypaths;
	}

	try {
		// Miter limit 2; arcs within a quarter unit of the true circle.
		ClipperLib::ClipperOffset co(2.0, 0.25 * CLIPPER_SCALE);
		co.AddPath(path, map_join_type(p_join_type), map_end_type(p_end_type));
		ClipperLib::Paths paths;
		co.Execute(paths, delta);
		for (const ClipperLib::Path &p : paths) {
			polypaths.push_back(from_clipper_path(p, CLIPPER_SCALE));
		}
	} catch (...) {
		return Vector<Vector<Point2>>();
	}
	return polypaths;
}

void Geometry2D::merge_polygon_list(const Vector<Vector<Vector2>> &p_polygons, Vector<Vector<Vector2>> &r_outlines, Vector<Vector<Vector2>> &r_holes) {
	const double scale = std::pow(10.0, MERGE_PRECISION);

	ClipperLib::Paths subjects;
	bool valid = true;
	for (const Vector<Vector2> &polygon : p_polygons) {
		ClipperLib::Path path;
		if (!to_clipper_path(polygon, scale, path)) {
			valid = false;
			break;
		}
		subjects.push_back(path);
	}

	ClipperLib::Paths merged;
	if (valid) {
		try {
			ClipperLib::Clipper clipper;
			clipper.PreserveCollinear(true); // The simplification below removes them.
			clipper.AddPaths(subjects, ClipperLib::ptSubject, true);
			clipper.Execute(ClipperLib::ctUnion, merged, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
		} catch (...) {
			merged.clear();
		}
	}

	r_outlines.clear();
	r_holes.clear();
	const double inv_scale = 1.0 / scale;
	for (const ClipperLib::Path &path : merged) {
		LocalVector<DoublePoint> points;
		points.resize((uint32_t)path.size());
		for (size_t i = 0; i < path.size(); i++) {
			points[i] = { (double)path[i].X * inv_scale, (double)path[i].Y * inv_scale };
		}
		const LocalVector<DoublePoint> simplified = simplify_closed_path(points, 0.01);

		Vector<Vector2> polygon;
		polygon.resize(simplified.size());
		Vector2 *w = polygon.ptrw();
		for (uint32_t i = 0; i < simplified.size(); i++) {
			w[i] = Vector2((float)simplified[i].x, (float)simplified[i].y);
		}
		if (path_area(simplified) >= 0.0) {
			r_outlines.push_back(polygon);
		} else {
			r_holes.push_back(polygon);
		}
	}
}

Vector<Vector<Vector2>> Geometry2D::decompose_many_polygons_in_convex(const Vector<Vector<Point2>> &p_polygons, const Vector<Vector<Point2>> &p_holes) {
	LocalVector<ConvexPartition::Polygon> in_polys;
	for (const Vector<Point2> &polygon : p_polygons) {
		ConvexPartition::Polygon poly;
		poly.points = polygon;
		ConvexPartition::set_orientation(poly.points, ConvexPartition::ORIENTATION_CCW);
		in_polys.push_back(poly);
	}
	for (const Vector<Point2> &hole : p_holes) {
		ConvexPartition::Polygon poly;
		poly.points = hole;
		ConvexPartition::set_orientation(poly.points, ConvexPartition::ORIENTATION_CW);
		poly.hole = true;
		in_polys.push_back(poly);
	}

	Vector<Vector<Vector2>> decomp;
	if (!ConvexPartition::partition_hm(in_polys, decomp)) {
		ERR_PRINT("Convex decomposing failed!");
		return Vector<Vector<Vector2>>();
	}
	return decomp;
}

Vector<Vector<Vector2>> Geometry2D::decompose_polygon_in_convex(const Vector<Point2> &p_polygon) {
	Vector<Vector<Vector2>> polygons;
	polygons.push_back(p_polygon);
	return decompose_many_polygons_in_convex(polygons, Vector<Vector<Vector2>>());
}

namespace {

struct AtlasEntry {
	Size2i size;
	Point2i pos;
	int idx = 0;

	// Widest first; only the width is compared.
	bool operator<(const AtlasEntry &p_other) const {
		return size.width > p_other.size.x;
	}
};

struct AtlasCandidate {
	Vector<AtlasEntry> entries;
	int max_w = 0;
	int max_h = 0;
};

} // namespace

void Geometry2D::make_atlas(const Vector<Size2i> &p_rects, Vector<Point2i> &r_result, Size2i &r_size) {
	// Positions each rectangle in columns of a power-of-two width, keeping the
	// candidate whose power-of-two-rounded extents are closest to square.
	ERR_FAIL_COND(p_rects.is_empty());
	for (int i = 0; i < p_rects.size(); i++) {
		ERR_FAIL_COND(p_rects[i].width <= 0);
		ERR_FAIL_COND(p_rects[i].height <= 0);
	}

	Vector<AtlasEntry> wrects;
	wrects.resize(p_rects.size());
	for (int i = 0; i < p_rects.size(); i++) {
		wrects.edit[i].size = p_rects[i];
		wrects.edit[i].idx = i;
	}
	wrects.sort();
	const int widest = wrects[0].size.x;
	ERR_FAIL_COND_MSG(widest > 4096, "Rectangles wider than 4096 cannot be placed in an atlas.");

	Vector<AtlasCandidate> results;
	for (int i = 0; i <= 12; i++) {
		const int w = 1 << i;
		if (w < widest) {
			continue;
		}

		Vector<int64_t> hmax;
		hmax.resize(w);
		int64_t *hmaxw = hmax.ptrw();
		for (int j = 0; j < w; j++) {
			hmaxw[j] = 0;
		}

		// Heights add up in 64 bits; a layout whose height leaves the 32-bit range is dropped.
		Vector<AtlasEntry> entries = wrects;
		AtlasEntry *e = entries.ptrw();
		int ofs = 0;
		int64_t limit_h = 0;
		int64_t max_w = 0;
		int64_t max_h = 0;
		for (int j = 0; j < entries.size(); j++) {
			if (ofs + e[j].size.x > w) {
				ofs = 0;
			}
			int64_t from_y = 0;
			for (int k = 0; k < e[j].size.x; k++) {
				from_y = MAX(from_y, hmaxw[ofs + k]);
			}
			const int64_t end_h = from_y + e[j].size.y;
			e[j].pos.x = ofs;
			e[j].pos.y = (int32_t)MIN(from_y, (int64_t)INT32_MAX);
			if (ofs == 0) {
				limit_h = end_h;
			}
			for (int k = 0; k < e[j].size.x; k++) {
				hmaxw[ofs + k] = end_h;
			}
			max_h = MAX(max_h, end_h);
			max_w = MAX(max_w, (int64_t)ofs + e[j].size.x);

			// Narrower rectangles stack in the column while they stay below the first one.
			if (ofs == 0 || end_h > limit_h) {
				ofs += e[j].size.x;
			}
		}
		if (max_h > INT32_MAX) {
			continue;
		}

		AtlasCandidate candidate;
		candidate.entries = entries;
		candidate.max_w = (int)max_w;
		candidate.max_h = (int)max_h;
		results.push_back(candidate);
	}
	ERR_FAIL_COND_MSG(results.is_empty(), "The rectangles do not fit in an atlas of 32-bit extents.");

	int best = -1;
	float best_aspect = 1e20f;
	for (int i = 0; i < results.size(); i++) {
		const float h = (float)next_power_of_2((uint32_t)results[i].max_h);
		const float w = (float)next_power_of_2((uint32_t)results[i].max_w);
		const float aspect = h > w ? h / w : w / h;
		if (aspect < best_aspect) {
			best = i;
			best_aspect = aspect;
		}
	}

	r_result.resize(p_rects.size());
	Point2i *rw = r_result.ptrw();
	for (int j = 0; j < results[best].entries.size(); j++) {
		rw[results[best].entries[j].idx] = results[best].entries[j].pos;
	}
	r_size = Size2i(results[best].max_w, results[best].max_h);
}

static constexpr int32_t MAX_PACK_AREA_SIDE = 1 << 30;

Vector<Vector3i> Geometry2D::pack_rects_in_area(const Vector<Vector2i> &p_sizes, const Size2i &p_area) {
	Vector<Vector3i> ret;
	// The packer divides by the node count (the width), sums widths in int, keeps a
	// sentinel at height 2^30 and trusts non-negative sizes.
	ERR_FAIL_COND_V(p_area.x <= 0, ret);
	ERR_FAIL_COND_V(p_area.y <= 0, ret);
	ERR_FAIL_COND_V(p_area.x > MAX_PACK_AREA_SIDE, ret);
	ERR_FAIL_COND_V(p_area.y > MAX_PACK_AREA_SIDE, ret);
	for (int i = 0; i < p_sizes.size(); i++) {
		ERR_FAIL_COND_V(p_sizes[i].x < 0, ret);
		ERR_FAIL_COND_V(p_sizes[i].y < 0, ret);
	}

	const int node_count = p_area.x;
	stbrp_node *nodes = (stbrp_node *)memalloc(sizeof(stbrp_node) * (size_t)node_count);
	ERR_FAIL_NULL_V(nodes, ret);
	memset(nodes, 0, sizeof(stbrp_node) * (size_t)node_count);

	stbrp_context context;
	stbrp_init_target(&context, p_area.x, p_area.y, nodes, node_count);

	const int size = p_sizes.size();
	Vector<stbrp_rect> rects;
	rects.resize(size);
	stbrp_rect *rw = rects.ptrw();
	for (int i = 0; i < size; i++) {
		memset(&rw[i], 0, sizeof(stbrp_rect));
		rw[i].id = i;
		rw[i].w = p_sizes[i].x;
		rw[i].h = p_sizes[i].y;
	}
	if (size > 0) {
		stbrp_pack_rects(&context, rw, size);
	}
	memfree(nodes);

	ret.resize(size);
	Vector3i *r = ret.ptrw();
	for (int i = 0; i < size; i++) {
		const stbrp_rect &rect = rects[i];
		ERR_CONTINUE(rect.id < 0 || rect.id >= size);
		r[rect.id] = Vector3i(rect.x, rect.y, rect.was_packed != 0 ? 1 : 0);
	}
	return ret;
}
