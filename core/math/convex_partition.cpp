#include "core/math/convex_partition.h"

#include "core/templates/hash_map.h"

namespace {

// Twice the signed area of the triangle (a, b, c): positive when c lies left of a -> b.
_FORCE_INLINE_ double orient(const Vector2 &a, const Vector2 &b, const Vector2 &c) {
	return ((double)b.x - (double)a.x) * ((double)c.y - (double)a.y) - ((double)b.y - (double)a.y) * ((double)c.x - (double)a.x);
}

_FORCE_INLINE_ bool on_segment(const Vector2 &a, const Vector2 &b, const Vector2 &p) {
	return MIN(a.x, b.x) <= p.x && p.x <= MAX(a.x, b.x) && MIN(a.y, b.y) <= p.y && p.y <= MAX(a.y, b.y);
}

// Whether two closed segments share any point.
bool segments_touch(const Vector2 &p1, const Vector2 &p2, const Vector2 &q1, const Vector2 &q2) {
	const double d1 = orient(q1, q2, p1);
	const double d2 = orient(q1, q2, p2);
	const double d3 = orient(p1, p2, q1);
	const double d4 = orient(p1, p2, q2);
	if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) {
		return true;
	}
	return (d1 == 0 && on_segment(q1, q2, p1)) || (d2 == 0 && on_segment(q1, q2, p2)) ||
			(d3 == 0 && on_segment(p1, p2, q1)) || (d4 == 0 && on_segment(p1, p2, q2));
}

// Whether the direction from corner p (between prev and next, interior on the left) to q
// points strictly into the interior.
bool in_cone(const Vector2 &p_prev, const Vector2 &p, const Vector2 &p_next, const Vector2 &q) {
	if (orient(p_prev, p, p_next) > 0) {
		return orient(p_prev, p, q) > 0 && orient(p, p_next, q) > 0;
	}
	return orient(p_prev, p, q) > 0 || orient(p, p_next, q) > 0;
}

struct BridgeCandidate {
	double distance_squared = 0.0;
	int outline = 0;
	int corner = 0;

	bool operator<(const BridgeCandidate &p_other) const {
		return distance_squared < p_other.distance_squared;
	}
};

// Whether the cut a-b crosses or touches an edge of the polygon, ignoring the edges that
// meet the cut's ends.
bool cut_blocked_by(const Vector2 &a, const Vector2 &b, const Vector<Vector2> &p_polygon) {
	const int n = p_polygon.size();
	const Vector2 *pts = p_polygon.ptr();
	for (int i = 0; i < n; i++) {
		const Vector2 &e1 = pts[i];
		const Vector2 &e2 = pts[(i + 1) % n];
		if (e1 == a || e1 == b || e2 == a || e2 == b) {
			continue;
		}
		if (segments_touch(a, b, e1, e2)) {
			return true;
		}
	}
	return false;
}

} // namespace

double ConvexPartition::signed_area_2(const Vector<Vector2> &p_points) {
	const int n = p_points.size();
	const Vector2 *pts = p_points.ptr();
	double area = 0.0;
	for (int i = 0; i < n; i++) {
		const Vector2 &a = pts[i];
		const Vector2 &b = pts[(i + 1) % n];
		area += (double)a.x * (double)b.y - (double)b.x * (double)a.y;
	}
	return area;
}

ConvexPartition::Orientation ConvexPartition::get_orientation(const Vector<Vector2> &p_points) {
	const double area = signed_area_2(p_points);
	if (area > 0) {
		return ORIENTATION_CCW;
	}
	if (area < 0) {
		return ORIENTATION_CW;
	}
	return ORIENTATION_NONE;
}

void ConvexPartition::set_orientation(Vector<Vector2> &r_points, Orientation p_orientation) {
	const Orientation current = get_orientation(r_points);
	if (current != ORIENTATION_NONE && current != p_orientation) {
		r_points.reverse();
	}
}

bool ConvexPartition::_remove_holes(const LocalVector<Polygon> &p_polygons, LocalVector<Vector<Vector2>> &r_outlines) {
	LocalVector<Vector<Vector2>> holes;
	for (const Polygon &poly : p_polygons) {
		if (poly.hole) {
			holes.push_back(poly.points);
		} else {
			r_outlines.push_back(poly.points);
		}
	}

	LocalVector<BridgeCandidate> candidates;
	while (holes.size() > 0) {
		// The hole reaching furthest right goes first, cut from its right-most corner.
		int hole_index = -1;
		int hole_corner = -1;
		for (uint32_t h = 0; h < holes.size(); h++) {
			const Vector2 *pts = holes[h].ptr();
			for (int i = 0; i < holes[h].size(); i++) {
				if (hole_index < 0 || pts[i].x > holes[hole_index][hole_corner].x) {
					hole_index = (int)h;
					hole_corner = i;
				}
			}
		}
		const Vector<Vector2> hole = holes[hole_index];
		const int hn = hole.size();
		const Vector2 hp = hole[hole_corner];
		const Vector2 hprev = hole[(hole_corner + hn - 1) % hn];
		const Vector2 hnext = hole[(hole_corner + 1) % hn];

		candidates.clear();
		for (uint32_t o = 0; o < r_outlines.size(); o++) {
			const Vector2 *pts = r_outlines[o].ptr();
			for (int i = 0; i < r_outlines[o].size(); i++) {
				BridgeCandidate c;
				c.distance_squared = ((double)pts[i].x - hp.x) * ((double)pts[i].x - hp.x) + ((double)pts[i].y - hp.y) * ((double)pts[i].y - hp.y);
				c.outline = (int)o;
				c.corner = i;
				candidates.push_back(c);
			}
		}
		candidates.sort();

		// The nearest outline corner that the cut can reach without crossing anything.
		int found = -1;
		for (uint32_t c = 0; c < candidates.size() && found < 0; c++) {
			const Vector<Vector2> &outline = r_outlines[candidates[c].outline];
			const int on = outline.size();
			const int k = candidates[c].corner;
			const Vector2 op = outline[k];
			if (!in_cone(outline[(k + on - 1) % on], op, outline[(k + 1) % on], hp)) {
				continue;
			}
			if (!in_cone(hprev, hp, hnext, op)) {
				continue;
			}
			bool blocked = false;
			for (uint32_t o = 0; o < r_outlines.size() && !blocked; o++) {
				blocked = cut_blocked_by(hp, op, r_outlines[o]);
			}
			for (uint32_t h = 0; h < holes.size() && !blocked; h++) {
				blocked = cut_blocked_by(hp, op, holes[h]);
			}
			if (!blocked) {
				found = (int)c;
			}
		}
		if (found < 0) {
			return false;
		}

		// Outline up to the cut corner, around the hole and back along the cut.
		const Vector<Vector2> &outline = r_outlines[candidates[found].outline];
		const int on = outline.size();
		const int k = candidates[found].corner;
		Vector<Vector2> merged;
		merged.resize(on + hn + 2);
		Vector2 *w = merged.ptrw();
		int pos = 0;
		for (int i = 0; i <= k; i++) {
			w[pos++] = outline[i];
		}
		for (int i = 0; i <= hn; i++) {
			w[pos++] = hole[(hole_corner + i) % hn];
		}
		for (int i = k; i < on; i++) {
			w[pos++] = outline[i];
		}
		r_outlines[candidates[found].outline] = merged;
		holes.remove_at(hole_index);
	}
	return true;
}

bool ConvexPartition::triangulate_ec(const Vector<Vector2> &p_points, LocalVector<int> &r_triangles) {
	const int n = p_points.size();
	if (n < 3) {
		return false;
	}
	if (n == 3) {
		r_triangles.push_back(0);
		r_triangles.push_back(1);
		r_triangles.push_back(2);
		return true;
	}
	const Vector2 *pts = p_points.ptr();

	LocalVector<int> prev;
	LocalVector<int> next;
	LocalVector<bool> is_ear;
	LocalVector<bool> active;
	LocalVector<double> sharpness;
	prev.resize(n);
	next.resize(n);
	is_ear.resize(n);
	active.resize(n);
	sharpness.resize(n);
	for (int i = 0; i < n; i++) {
		prev[i] = (i + n - 1) % n;
		next[i] = (i + 1) % n;
		active[i] = true;
	}

	// In relaxed mode corners lying on an ear's border no longer block it; used only when
	// nothing else can be cut, which happens for degenerate outlines.
	bool relaxed = false;

	auto update = [&](int v) {
		const int u = prev[v];
		const int w = next[v];
		const Vector2 &a = pts[u];
		const Vector2 &b = pts[v];
		const Vector2 &c = pts[w];
		is_ear[v] = false;
		if (!(orient(a, b, c) > 0)) {
			return;
		}
		for (int x = next[w]; x != u; x = next[x]) {
			const Vector2 &p = pts[x];
			if (p == a || p == b || p == c) {
				continue;
			}
			const double o1 = orient(a, b, p);
			const double o2 = orient(b, c, p);
			const double o3 = orient(c, a, p);
			const bool inside = relaxed ? (o1 > 0 && o2 > 0 && o3 > 0) : (o1 >= 0 && o2 >= 0 && o3 >= 0);
			if (inside) {
				return;
			}
		}
		is_ear[v] = true;
		// Cutting the sharpest ears first keeps the remaining outline rounder.
		const Vector2 d1 = (a - b).normalized();
		const Vector2 d2 = (c - b).normalized();
		sharpness[v] = (double)d1.x * d2.x + (double)d1.y * d2.y;
	};

	for (int i = 0; i < n; i++) {
		update(i);
	}

	int remaining = n;
	int start = 0;
	while (remaining > 3) {
		int ear = -1;
		int v = start;
		for (int i = 0; i < remaining; i++) {
			if (is_ear[v] && (ear < 0 || sharpness[v] > sharpness[ear])) {
				ear = v;
			}
			v = next[v];
		}
		if (ear < 0) {
			if (relaxed) {
				return false;
			}
			relaxed = true;
			v = start;
			for (int i = 0; i < remaining; i++) {
				update(v);
				v = next[v];
			}
			continue;
		}
		const int u = prev[ear];
		const int w = next[ear];
		r_triangles.push_back(u);
		r_triangles.push_back(ear);
		r_triangles.push_back(w);
		active[ear] = false;
		next[u] = w;
		prev[w] = u;
		remaining--;
		start = u;
		if (remaining > 3) {
			update(u);
			update(w);
		}
	}
	const int a = start;
	r_triangles.push_back(prev[a]);
	r_triangles.push_back(a);
	r_triangles.push_back(next[a]);
	return true;
}

void ConvexPartition::_partition_outline(const Vector<Vector2> &p_points, const LocalVector<int> &p_triangles, Vector<Vector<Vector2>> &r_parts) {
	const int n = p_points.size();
	const Vector2 *pts = p_points.ptr();

	// Corners at the same position (both sides of a hole cut) share one key, so pieces on
	// either side of an edge find each other.
	LocalVector<int> canonical;
	canonical.resize(n);
	{
		HashMap<Vector2, int> first_at;
		for (int i = 0; i < n; i++) {
			const int *found = first_at.getptr(pts[i]);
			if (found) {
				canonical[i] = *found;
			} else {
				first_at.insert(pts[i], i);
				canonical[i] = i;
			}
		}
	}
	auto key = [&](int a, int b) -> uint64_t {
		return ((uint64_t)(uint32_t)canonical[a] << 32) | (uint32_t)canonical[b];
	};

	LocalVector<LocalVector<int>> pieces;
	LocalVector<bool> alive;
	HashMap<uint64_t, int> edge_owner;
	for (uint32_t t = 0; t + 2 < p_triangles.size(); t += 3) {
		LocalVector<int> piece;
		piece.push_back(p_triangles[t]);
		piece.push_back(p_triangles[t + 1]);
		piece.push_back(p_triangles[t + 2]);
		const int id = (int)pieces.size();
		for (int j = 0; j < 3; j++) {
			edge_owner[key(piece[j], piece[(j + 1) % 3])] = id;
		}
		pieces.push_back(piece);
		alive.push_back(true);
	}

	for (uint32_t i = 0; i < pieces.size(); i++) {
		if (!alive[i]) {
			continue;
		}
		uint32_t j = 0;
		while (j < pieces[i].size()) {
			LocalVector<int> &p1 = pieces[i];
			const int n1 = (int)p1.size();
			const int a = p1[j];
			const int b = p1[(j + 1) % n1];
			const int *other_ptr = edge_owner.getptr(key(b, a));
			if (!other_ptr || *other_ptr == (int)i || !alive[*other_ptr]) {
				j++;
				continue;
			}
			const int k = *other_ptr;
			const LocalVector<int> &p2 = pieces[k];
			const int n2 = (int)p2.size();
			// The shared edge runs b -> a in the neighbour.
			int m = -1;
			for (int q = 0; q < n2; q++) {
				if (canonical[p2[q]] == canonical[b] && canonical[p2[(q + 1) % n2]] == canonical[a]) {
					m = q;
					break;
				}
			}
			if (m < 0) {
				j++;
				continue;
			}
			// Removing the edge must leave both of its ends convex.
			const Vector2 &a_prev = pts[p1[(j + n1 - 1) % n1]];
			const Vector2 &a_next = pts[p2[(m + 2) % n2]];
			const Vector2 &b_prev = pts[p2[(m + n2 - 1) % n2]];
			const Vector2 &b_next = pts[p1[(j + 2) % n1]];
			if (!(orient(a_prev, pts[a], a_next) > 0) || !(orient(b_prev, pts[b], b_next) > 0)) {
				j++;
				continue;
			}

			LocalVector<int> merged;
			for (int q = 0; q < n1; q++) {
				merged.push_back(p1[(j + 1 + q) % n1]); // b ... a
			}
			for (int q = 2; q < n2; q++) {
				merged.push_back(p2[(m + q) % n2]); // after a, up to before b
			}
			edge_owner.erase(key(a, b));
			edge_owner.erase(key(b, a));
			alive[k] = false;
			pieces[k].clear();
			const int mn = (int)merged.size();
			for (int q = 0; q < mn; q++) {
				edge_owner[key(merged[q], merged[(q + 1) % mn])] = (int)i;
			}
			pieces[i] = merged;
			j = 0;
		}
	}

	for (uint32_t i = 0; i < pieces.size(); i++) {
		if (!alive[i]) {
			continue;
		}
		Vector<Vector2> part;
		part.resize(pieces[i].size());
		Vector2 *w = part.ptrw();
		for (uint32_t q = 0; q < pieces[i].size(); q++) {
			w[q] = pts[pieces[i][q]];
		}
		r_parts.push_back(part);
	}
}

bool ConvexPartition::partition_hm(const LocalVector<Polygon> &p_polygons, Vector<Vector<Vector2>> &r_parts) {
	for (const Polygon &poly : p_polygons) {
		if (poly.points.size() < 3) {
			return false;
		}
	}

	LocalVector<Vector<Vector2>> outlines;
	if (!_remove_holes(p_polygons, outlines)) {
		return false;
	}

	for (const Vector<Vector2> &outline : outlines) {
		const int n = outline.size();
		const Vector2 *pts = outline.ptr();
		bool has_reflex = false;
		for (int i = 0; i < n && !has_reflex; i++) {
			has_reflex = orient(pts[(i + n - 1) % n], pts[i], pts[(i + 1) % n]) < 0;
		}
		if (!has_reflex) {
			r_parts.push_back(outline);
			continue;
		}
		LocalVector<int> triangles;
		if (!triangulate_ec(outline, triangles)) {
			return false;
		}
		_partition_outline(outline, triangles, r_parts);
	}
	return true;
}
