#include "core/math/convex_hull.h"

#include "core/error/error_macros.h"
#include "core/math/aabb.h"
#include "core/templates/a_hash_map.h"

#include <cmath>

// ---------------------------------------------------------------------------
// Exact arithmetic.

ConvexHullInternal::Int128 ConvexHullInternal::Int128::mul(uint64_t p_a, uint64_t p_b) {
	const uint64_t a_lo = (uint32_t)p_a;
	const uint64_t a_hi = p_a >> 32;
	const uint64_t b_lo = (uint32_t)p_b;
	const uint64_t b_hi = p_b >> 32;

	const uint64_t p00 = a_lo * b_lo;
	const uint64_t p01 = a_lo * b_hi;
	const uint64_t p10 = a_hi * b_lo;
	const uint64_t p11 = a_hi * b_hi;

	// Middle terms with their carries; at most three 32-bit values, no overflow.
	const uint64_t mid = (p00 >> 32) + (uint32_t)p01 + (uint32_t)p10;
	return Int128((mid << 32) | (uint32_t)p00, p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32));
}

int32_t ConvexHullInternal::Int128::ucmp(const Int128 &p_b) const {
	if (high < p_b.high) {
		return -1;
	}
	if (high > p_b.high) {
		return 1;
	}
	if (low < p_b.low) {
		return -1;
	}
	if (low > p_b.low) {
		return 1;
	}
	return 0;
}

ConvexHullInternal::Rational64::Rational64(int64_t p_numerator, int64_t p_denominator) {
	// Negation through unsigned arithmetic, so that the most negative value is safe.
	if (p_numerator > 0) {
		sign = 1;
		numerator = (uint64_t)p_numerator;
	} else if (p_numerator < 0) {
		sign = -1;
		numerator = (uint64_t)0 - (uint64_t)p_numerator;
	} else {
		sign = 0;
		numerator = 0;
	}
	if (p_denominator > 0) {
		denominator = (uint64_t)p_denominator;
	} else if (p_denominator < 0) {
		sign = -sign;
		denominator = (uint64_t)0 - (uint64_t)p_denominator;
	} else {
		denominator = 0;
	}
}

int32_t ConvexHullInternal::Rational64::compare(const Rational64 &p_b) const {
	if (sign != p_b.sign) {
		return sign - p_b.sign;
	} else if (sign == 0) {
		return 0;
	}
	return sign * Int128::mul(numerator, p_b.denominator).ucmp(Int128::mul(denominator, p_b.numerator));
}

// ---------------------------------------------------------------------------
// Lattice.

struct IntPointSortComparator {
	_FORCE_INLINE_ bool operator()(const ConvexHullInternal::IntPoint &p_a, const ConvexHullInternal::IntPoint &p_b) const {
		return (p_a.y < p_b.y) || ((p_a.y == p_b.y) && ((p_a.x < p_b.x) || ((p_a.x == p_b.x) && (p_a.z < p_b.z))));
	}
};

// Truncation toward zero, kept inside the lattice whatever the float value: the
// exactness of every later product relies on that bound.
static inline int32_t _to_lattice(float p_value) {
	if (!(p_value == p_value)) {
		return 0;
	}
	const float limit = (float)ConvexHullInternal::LATTICE_EXTENT;
	if (p_value >= limit) {
		return ConvexHullInternal::LATTICE_EXTENT;
	}
	if (p_value <= -limit) {
		return -ConvexHullInternal::LATTICE_EXTENT;
	}
	return (int32_t)p_value;
}

Vector3 ConvexHullInternal::get_coordinates(const Vertex *p_vertex) const {
	Vector3 p;
	p[mid_axis] = (float)p_vertex->point.x;
	p[max_axis] = (float)p_vertex->point.y;
	p[min_axis] = (float)p_vertex->point.z;
	return p * scaling + offset;
}

void ConvexHullInternal::compute(const Vector3 *p_points, int32_t p_count) {
	AABB aabb(p_points[0], Vector3());
	for (int32_t i = 1; i < p_count; i++) {
		aabb.expand_to(p_points[i]);
	}
	const Vector3 s = aabb.size;

	if (s.y > s.x) {
		max_axis = s.z > s.y ? 2 : 1;
		min_axis = s.z <= s.x ? 2 : 0;
	} else {
		max_axis = s.z > s.x ? 2 : 0;
		min_axis = s.z <= s.y ? 2 : 1;
	}
	mid_axis = 3 - min_axis - max_axis;

	scaling = s / (float)LATTICE_EXTENT;
	// Keep the map from input space to the lattice orientation-preserving: an odd axis
	// permutation is compensated by mirroring all three axes.
	if (((mid_axis + 1) % 3) != max_axis) {
		scaling *= -1.0f;
	}

	Vector3 inv_scaling;
	for (int a = 0; a < 3; a++) {
		// A flat axis collapses to lattice coordinate 0.
		inv_scaling[a] = scaling[a] != 0.0f ? 1.0f / scaling[a] : 0.0f;
	}
	offset = aabb.position;

	LocalVector<IntPoint> points;
	points.resize(p_count);
	for (int32_t i = 0; i < p_count; i++) {
		const Vector3 q = (p_points[i] - offset) * inv_scaling;
		IntPoint &point = points[i];
		point.x = _to_lattice(q[mid_axis]);
		point.y = _to_lattice(q[max_axis]);
		point.z = _to_lattice(q[min_axis]);
		point.index = i;
	}
	points.sort_custom<IntPointSortComparator>();

	reset_pools();
	sorted_vertices.resize(p_count);
	for (int32_t i = 0; i < p_count; i++) {
		Vertex *v = vertex_pool.alloc();
		v->next = nullptr;
		v->prev = nullptr;
		v->edges = nullptr;
		v->point = points[i];
		v->mark = -1;
		sorted_vertices[i] = v;
	}
	points.reset();

	stamp = -3;
	const PartialHull hull = build_range(0, p_count);
	hull_start = hull.min_xy;
}

// ---------------------------------------------------------------------------
// Half-edge records.

ConvexHullInternal::Edge *ConvexHullInternal::new_edge_pair(Vertex *p_from, Vertex *p_to) {
	Edge *e = edge_pool.alloc();
	Edge *r = edge_pool.alloc();
	e->reverse = r;
	r->reverse = e;
	e->mark = stamp;
	r->mark = stamp;
	e->target = p_to;
	r->target = p_from;
	e->next = nullptr;
	e->prev = nullptr;
	r->next = nullptr;
	r->prev = nullptr;
	return e;
}

void ConvexHullInternal::remove_edge_pair(Edge *p_edge) {
	Edge *n = p_edge->next;
	Edge *r = p_edge->reverse;

	if (n != p_edge) {
		n->prev = p_edge->prev;
		p_edge->prev->next = n;
		r->target->edges = n;
	} else {
		r->target->edges = nullptr;
	}

	n = r->next;
	if (n != r) {
		n->prev = r->prev;
		r->prev->next = n;
		p_edge->target->edges = n;
	} else {
		p_edge->target->edges = nullptr;
	}

	edge_pool.free(p_edge);
	edge_pool.free(r);
}

// ---------------------------------------------------------------------------
// Construction.

ConvexHullInternal::PartialHull ConvexHullInternal::build_range(int32_t p_start, int32_t p_end) {
	PartialHull result;
	const int32_t n = p_end - p_start;

	switch (n) {
		case 0: {
			return result;
		}
		case 2: {
			Vertex *v = sorted_vertices[p_start];
			Vertex *w = sorted_vertices[p_start + 1];
			if (v->point != w->point) {
				const int32_t dx = v->point.x - w->point.x;
				const int32_t dy = v->point.y - w->point.y;

				if (dx == 0 && dy == 0) {
					// Same projection: only the lower point is on the projection boundary.
					if (v->point.z > w->point.z) {
						SWAP(v, w);
					}
					v->next = v;
					v->prev = v;
					result.min_xy = v;
					result.max_xy = v;
					result.min_yx = v;
					result.max_yx = v;
				} else {
					v->next = w;
					v->prev = w;
					w->next = v;
					w->prev = v;

					if (dx < 0 || (dx == 0 && dy < 0)) {
						result.min_xy = v;
						result.max_xy = w;
					} else {
						result.min_xy = w;
						result.max_xy = v;
					}

					if (dy < 0 || (dy == 0 && dx < 0)) {
						result.min_yx = v;
						result.max_yx = w;
					} else {
						result.min_yx = w;
						result.max_yx = v;
					}
				}

				Edge *e = new_edge_pair(v, w);
				e->link(e);
				v->edges = e;

				e = e->reverse;
				e->link(e);
				w->edges = e;

				return result;
			}
			// Two equal points make one vertex.
			[[fallthrough]];
		}
		case 1: {
			Vertex *v = sorted_vertices[p_start];
			v->edges = nullptr;
			v->next = v;
			v->prev = v;

			result.min_xy = v;
			result.max_xy = v;
			result.min_yx = v;
			result.max_yx = v;
			return result;
		}
		default:
			break;
	}

	const int32_t split0 = p_start + n / 2;
	const IntPoint p = sorted_vertices[split0 - 1]->point;
	int32_t split1 = split0;
	// Duplicates of the last point of the first half take no part in the hull.
	while (split1 < p_end && sorted_vertices[split1]->point == p) {
		split1++;
	}
	result = build_range(p_start, split0);
	PartialHull hull1 = build_range(split1, p_end);
	merge(result, hull1);
	return result;
}

ConvexHullInternal::Orientation ConvexHullInternal::edge_orientation(const Edge *p_prev, const Edge *p_next, const IntPoint &p_s, const IntPoint &p_t) {
	if (p_prev->next == p_next) {
		if (p_prev->prev == p_next) {
			// A ring of two: decide by the sides of the two targets.
			const WidePoint n = p_t.cross(p_s);
			const IntPoint q = p_next->reverse->target->point;
			const WidePoint m = (p_prev->target->point - q).cross(p_next->target->point - q);
			return n.dot(m) > 0 ? COUNTER_CLOCKWISE : CLOCKWISE;
		}
		return COUNTER_CLOCKWISE;
	} else if (p_prev->prev == p_next) {
		return CLOCKWISE;
	}
	return NONE;
}

ConvexHullInternal::Edge *ConvexHullInternal::find_wrap_edge(bool p_ccw, const Vertex *p_start, const IntPoint &p_s, const WidePoint &p_rxs, const WidePoint &p_sxrxs, Rational64 &r_min_cot) const {
	Edge *min_edge = nullptr;
	Edge *e = p_start->edges;
	if (e) {
		do {
			// Half-edges made by the running merge are skipped.
			if (e->mark > stamp) {
				const IntPoint t = e->target->point - p_start->point;
				const Rational64 cot(t.dot(p_sxrxs), t.dot(p_rxs));
				if (!cot.is_nan()) {
					if (min_edge == nullptr) {
						r_min_cot = cot;
						min_edge = e;
					} else {
						const int32_t cmp = cot.compare(r_min_cot);
						if (cmp < 0) {
							r_min_cot = cot;
							min_edge = e;
						} else if (cmp == 0 && p_ccw == (edge_orientation(min_edge, e, p_s, t) == COUNTER_CLOCKWISE)) {
							min_edge = e;
						}
					}
				}
			}
			e = e->next;
		} while (e != p_start->edges);
	}
	return min_edge;
}

void ConvexHullInternal::advance_coplanar(Vertex *p_c0, Vertex *p_c1, Edge *&r_e0, Edge *&r_e1) {
	Edge *start0 = r_e0;
	Edge *start1 = r_e1;
	IntPoint et0 = start0 ? start0->target->point : p_c0->point;
	IntPoint et1 = start1 ? start1->target->point : p_c1->point;
	const IntPoint s = p_c1->point - p_c0->point;
	const WidePoint normal = ((start0 ? start0 : start1)->target->point - p_c0->point).cross(s);
	const int64_t dist = p_c0->point.dot(normal);
	const WidePoint perp = s.cross(normal);

	int64_t max_dot0 = et0.dot(perp);
	if (r_e0) {
		while (true) {
			Edge *f = r_e0->reverse->prev;
			if (f->target->point.dot(normal) < dist || f->mark == stamp) {
				break;
			}
			const int64_t dot = f->target->point.dot(perp);
			if (dot <= max_dot0) {
				break;
			}
			max_dot0 = dot;
			r_e0 = f;
			et0 = f->target->point;
		}
	}

	int64_t max_dot1 = et1.dot(perp);
	if (r_e1) {
		while (true) {
			Edge *f = r_e1->reverse->next;
			if (f->target->point.dot(normal) < dist || f->mark == stamp) {
				break;
			}
			const int64_t dot = f->target->point.dot(perp);
			if (dot <= max_dot1) {
				break;
			}
			max_dot1 = dot;
			r_e1 = f;
			et1 = f->target->point;
		}
	}

	int64_t dx = max_dot1 - max_dot0;
	if (dx > 0) {
		while (true) {
			const int64_t dy = (et1 - et0).dot(s);

			if (r_e0) {
				Edge *f0 = r_e0->next->reverse;
				if (f0->mark > stamp) {
					const IntPoint d0 = f0->target->point - et0;
					const int64_t dx0 = d0.dot(perp);
					const int64_t dy0 = d0.dot(s);
					if ((dx0 == 0 && dy0 < 0) || (dx0 < 0 && Rational64(dy0, dx0).compare(Rational64(dy, dx)) >= 0)) {
						et0 = f0->target->point;
						dx = (et1 - et0).dot(perp);
						r_e0 = (r_e0 == start0) ? nullptr : f0;
						continue;
					}
				}
			}

			if (r_e1) {
				Edge *f1 = r_e1->reverse->next;
				if (f1->mark > stamp) {
					const IntPoint d1 = f1->target->point - et1;
					if (d1.dot(normal) == 0) {
						const int64_t dx1 = d1.dot(perp);
						const int64_t dy1 = d1.dot(s);
						const int64_t dxn = (f1->target->point - et0).dot(perp);
						if (dxn > 0 && ((dx1 == 0 && dy1 < 0) || (dx1 < 0 && Rational64(dy1, dx1).compare(Rational64(dy, dx)) > 0))) {
							r_e1 = f1;
							et1 = f1->target->point;
							dx = dxn;
							continue;
						}
					}
				}
			}
			break;
		}
	} else if (dx < 0) {
		while (true) {
			const int64_t dy = (et1 - et0).dot(s);

			if (r_e1) {
				Edge *f1 = r_e1->prev->reverse;
				if (f1->mark > stamp) {
					const IntPoint d1 = f1->target->point - et1;
					const int64_t dx1 = d1.dot(perp);
					const int64_t dy1 = d1.dot(s);
					if ((dx1 == 0 && dy1 > 0) || (dx1 < 0 && Rational64(dy1, dx1).compare(Rational64(dy, dx)) <= 0)) {
						et1 = f1->target->point;
						dx = (et1 - et0).dot(perp);
						r_e1 = (r_e1 == start1) ? nullptr : f1;
						continue;
					}
				}
			}

			if (r_e0) {
				Edge *f0 = r_e0->reverse->prev;
				if (f0->mark > stamp) {
					const IntPoint d0 = f0->target->point - et0;
					if (d0.dot(normal) == 0) {
						const int64_t dx0 = d0.dot(perp);
						const int64_t dy0 = d0.dot(s);
						const int64_t dxn = (et1 - f0->target->point).dot(perp);
						if (dxn < 0 && ((dx0 == 0 && dy0 > 0) || (dx0 < 0 && Rational64(dy0, dx0).compare(Rational64(dy, dx)) < 0))) {
							r_e0 = f0;
							et0 = f0->target->point;
							dx = dxn;
							continue;
						}
					}
				}
			}
			break;
		}
	}
}

bool ConvexHullInternal::bridge_projections(PartialHull &r_h0, PartialHull &r_h1, Vertex *&r_c0, Vertex *&r_c1) {
	Vertex *v0 = r_h0.max_yx;
	Vertex *v1 = r_h1.min_yx;
	if (v0->point.x == v1->point.x && v0->point.y == v1->point.y) {
		// Sorted order puts v1 above v0 on the same vertical lattice line.
		Vertex *v1p = v1->prev;
		if (v1p == v1) {
			r_c0 = v0;
			if (v1->edges) {
				v1 = v1->edges->target;
			}
			r_c1 = v1;
			return false;
		}
		Vertex *v1n = v1->next;
		v1p->next = v1n;
		v1n->prev = v1p;
		if (v1 == r_h1.min_xy) {
			if (v1n->point.x < v1p->point.x || (v1n->point.x == v1p->point.x && v1n->point.y < v1p->point.y)) {
				r_h1.min_xy = v1n;
			} else {
				r_h1.min_xy = v1p;
			}
		}
		if (v1 == r_h1.max_xy) {
			if (v1n->point.x > v1p->point.x || (v1n->point.x == v1p->point.x && v1n->point.y > v1p->point.y)) {
				r_h1.max_xy = v1n;
			} else {
				r_h1.max_xy = v1p;
			}
		}
	}

	v0 = r_h0.max_xy;
	v1 = r_h1.max_xy;
	Vertex *v00 = nullptr;
	Vertex *v10 = nullptr;
	int32_t sign = 1;

	// Side 0 walks the upper bridge (forward is prev), side 1 the lower (forward is next).
	for (int32_t side = 0; side <= 1; side++) {
		int32_t dx = (v1->point.x - v0->point.x) * sign;
		if (dx > 0) {
			while (true) {
				const int32_t dy = v1->point.y - v0->point.y;

				Vertex *w0 = side ? v0->next : v0->prev;
				if (w0 != v0) {
					const int32_t dx0 = (w0->point.x - v0->point.x) * sign;
					const int32_t dy0 = w0->point.y - v0->point.y;
					if (dy0 <= 0 && (dx0 == 0 || (dx0 < 0 && dy0 * dx <= dy * dx0))) {
						v0 = w0;
						dx = (v1->point.x - v0->point.x) * sign;
						continue;
					}
				}

				Vertex *w1 = side ? v1->next : v1->prev;
				if (w1 != v1) {
					const int32_t dx1 = (w1->point.x - v1->point.x) * sign;
					const int32_t dy1 = w1->point.y - v1->point.y;
					const int32_t dxn = (w1->point.x - v0->point.x) * sign;
					if (dxn > 0 && dy1 < 0 && (dx1 == 0 || (dx1 < 0 && dy1 * dx < dy * dx1))) {
						v1 = w1;
						dx = dxn;
						continue;
					}
				}
				break;
			}
		} else if (dx < 0) {
			while (true) {
				const int32_t dy = v1->point.y - v0->point.y;

				Vertex *w1 = side ? v1->prev : v1->next;
				if (w1 != v1) {
					const int32_t dx1 = (w1->point.x - v1->point.x) * sign;
					const int32_t dy1 = w1->point.y - v1->point.y;
					if (dy1 >= 0 && (dx1 == 0 || (dx1 < 0 && dy1 * dx <= dy * dx1))) {
						v1 = w1;
						dx = (v1->point.x - v0->point.x) * sign;
						continue;
					}
				}

				Vertex *w0 = side ? v0->prev : v0->next;
				if (w0 != v0) {
					const int32_t dx0 = (w0->point.x - v0->point.x) * sign;
					const int32_t dy0 = w0->point.y - v0->point.y;
					const int32_t dxn = (v1->point.x - w0->point.x) * sign;
					if (dxn < 0 && dy0 > 0 && (dx0 == 0 || (dx0 < 0 && dy0 * dx < dy * dx0))) {
						v0 = w0;
						dx = dxn;
						continue;
					}
				}
				break;
			}
		} else {
			const int32_t x = v0->point.x;
			int32_t y0 = v0->point.y;
			Vertex *w0 = v0;
			Vertex *t;
			while ((t = side ? w0->next : w0->prev) != v0 && t->point.x == x && t->point.y <= y0) {
				w0 = t;
				y0 = t->point.y;
			}
			v0 = w0;

			int32_t y1 = v1->point.y;
			Vertex *w1 = v1;
			while ((t = side ? w1->prev : w1->next) != v1 && t->point.x == x && t->point.y >= y1) {
				w1 = t;
				y1 = t->point.y;
			}
			v1 = w1;
		}

		if (side == 0) {
			v00 = v0;
			v10 = v1;

			v0 = r_h0.min_xy;
			v1 = r_h1.min_xy;
			sign = -1;
		}
	}

	v0->prev = v1;
	v1->next = v0;

	v00->next = v10;
	v10->prev = v00;

	if (r_h1.min_xy->point.x < r_h0.min_xy->point.x) {
		r_h0.min_xy = r_h1.min_xy;
	}
	if (r_h1.max_xy->point.x >= r_h0.max_xy->point.x) {
		r_h0.max_xy = r_h1.max_xy;
	}
	r_h0.max_yx = r_h1.max_yx;

	r_c0 = v00;
	r_c1 = v10;
	return true;
}

void ConvexHullInternal::merge(PartialHull &r_h0, PartialHull &r_h1) {
	if (!r_h1.max_xy) {
		return;
	}
	if (!r_h0.max_xy) {
		r_h0 = r_h1;
		return;
	}

	stamp--;

	Vertex *c0 = nullptr;
	Edge *to_prev0 = nullptr;
	Edge *first_new0 = nullptr;
	Edge *pending_head0 = nullptr;
	Edge *pending_tail0 = nullptr;
	Vertex *c1 = nullptr;
	Edge *to_prev1 = nullptr;
	Edge *first_new1 = nullptr;
	Edge *pending_head1 = nullptr;
	Edge *pending_tail1 = nullptr;
	IntPoint prev_point;

	if (bridge_projections(r_h0, r_h1, c0, c1)) {
		const IntPoint s = c1->point - c0->point;
		const IntPoint down(0, 0, -1);
		const WidePoint normal = down.cross(s);
		const WidePoint t = s.cross(normal);

		// Start from faces coplanar with the vertical plane through the bridge.
		Edge *start0 = nullptr;
		Edge *e = c0->edges;
		if (e) {
			do {
				const IntPoint d = e->target->point - c0->point;
				if (d.dot(normal) == 0 && d.dot(t) > 0) {
					if (!start0 || edge_orientation(start0, e, s, down) == CLOCKWISE) {
						start0 = e;
					}
				}
				e = e->next;
			} while (e != c0->edges);
		}

		Edge *start1 = nullptr;
		e = c1->edges;
		if (e) {
			do {
				const IntPoint d = e->target->point - c1->point;
				if (d.dot(normal) == 0 && d.dot(t) > 0) {
					if (!start1 || edge_orientation(start1, e, s, down) == COUNTER_CLOCKWISE) {
						start1 = e;
					}
				}
				e = e->next;
			} while (e != c1->edges);
		}

		if (start0 || start1) {
			advance_coplanar(c0, c1, start0, start1);
			if (start0) {
				c0 = start0->target;
			}
			if (start1) {
				c1 = start1->target;
			}
		}

		prev_point = c1->point;
		prev_point.z++;
	} else {
		prev_point = c1->point;
		prev_point.x++;
	}

	Vertex *first0 = c0;
	Vertex *first1 = c1;
	bool first_run = true;

	while (true) {
		const IntPoint s = c1->point - c0->point;
		const IntPoint r = prev_point - c0->point;
		const WidePoint rxs = r.cross(s);
		const WidePoint sxrxs = s.cross(rxs);

		Rational64 min_cot0(0, 0);
		Edge *min0 = find_wrap_edge(false, c0, s, rxs, sxrxs, min_cot0);
		Rational64 min_cot1(0, 0);
		Edge *min1 = find_wrap_edge(true, c1, s, rxs, sxrxs, min_cot1);

		if (!min0 && !min1) {
			// Nothing to wrap around: the two hulls are joined by one edge.
			Edge *e = new_edge_pair(c0, c1);
			e->link(e);
			c0->edges = e;

			e = e->reverse;
			e->link(e);
			c1->edges = e;
			return;
		}

		const int32_t cmp = !min0 ? 1 : (!min1 ? -1 : min_cot0.compare(min_cot1));
		if (first_run || ((cmp >= 0) ? !min_cot1.is_negative_infinity() : !min_cot0.is_negative_infinity())) {
			Edge *e = new_edge_pair(c0, c1);
			if (pending_tail0) {
				pending_tail0->prev = e;
			} else {
				pending_head0 = e;
			}
			e->next = pending_tail0;
			pending_tail0 = e;

			e = e->reverse;
			if (pending_tail1) {
				pending_tail1->next = e;
			} else {
				pending_head1 = e;
			}
			e->prev = pending_tail1;
			pending_tail1 = e;
		}

		Edge *e0 = min0;
		Edge *e1 = min1;

		if (cmp == 0) {
			advance_coplanar(c0, c1, e0, e1);
		}

		if (cmp >= 0 && e1) {
			if (to_prev1) {
				for (Edge *e = to_prev1->next, *n = nullptr; e != min1; e = n) {
					n = e->next;
					remove_edge_pair(e);
				}
			}

			if (pending_tail1) {
				if (to_prev1) {
					to_prev1->link(pending_head1);
				} else {
					min1->prev->link(pending_head1);
					first_new1 = pending_head1;
				}
				pending_tail1->link(min1);
				pending_head1 = nullptr;
				pending_tail1 = nullptr;
			} else if (!to_prev1) {
				first_new1 = min1;
			}

			prev_point = c1->point;
			c1 = e1->target;
			to_prev1 = e1->reverse;
		}

		if (cmp <= 0 && e0) {
			if (to_prev0) {
				for (Edge *e = to_prev0->prev, *n = nullptr; e != min0; e = n) {
					n = e->prev;
					remove_edge_pair(e);
				}
			}

			if (pending_tail0) {
				if (to_prev0) {
					pending_head0->link(to_prev0);
				} else {
					pending_head0->link(min0->next);
					first_new0 = pending_head0;
				}
				min0->link(pending_tail0);
				pending_head0 = nullptr;
				pending_tail0 = nullptr;
			} else if (!to_prev0) {
				first_new0 = min0;
			}

			prev_point = c0->point;
			c0 = e0->target;
			to_prev0 = e0->reverse;
		}

		if (c0 == first0 && c1 == first1) {
			// The band is closed.
			if (to_prev0 == nullptr) {
				pending_head0->link(pending_tail0);
				c0->edges = pending_tail0;
			} else {
				for (Edge *e = to_prev0->prev, *n = nullptr; e != first_new0; e = n) {
					n = e->prev;
					remove_edge_pair(e);
				}
				if (pending_tail0) {
					pending_head0->link(to_prev0);
					first_new0->link(pending_tail0);
				}
			}

			if (to_prev1 == nullptr) {
				pending_tail1->link(pending_head1);
				c1->edges = pending_tail1;
			} else {
				for (Edge *e = to_prev1->next, *n = nullptr; e != first_new1; e = n) {
					n = e->next;
					remove_edge_pair(e);
				}
				if (pending_tail1) {
					to_prev1->link(pending_head1);
					pending_tail1->link(first_new1);
				}
			}
			return;
		}

		first_run = false;
	}
}

// ---------------------------------------------------------------------------
// Output.

int32_t ConvexHull::output_index(ConvexHullInternal::Vertex *p_vertex, LocalVector<ConvexHullInternal::Vertex *> &r_list) {
	int32_t index = p_vertex->mark;
	if (index < 0) {
		index = r_list.size();
		p_vertex->mark = index;
		r_list.push_back(p_vertex);
	}
	return index;
}

void ConvexHull::compute(const Vector3 *p_points, int32_t p_count) {
	vertices.clear();
	edges.clear();
	faces.clear();
	if (p_count <= 0) {
		return;
	}

	ConvexHullInternal hull;
	hull.compute(p_points, p_count);

	LocalVector<ConvexHullInternal::Vertex *> old_vertices;
	output_index(hull.hull_start, old_vertices);

	uint32_t copied = 0;
	while (copied < old_vertices.size()) {
		ConvexHullInternal::Vertex *v = old_vertices[copied];
		vertices.push_back(hull.get_coordinates(v));

		ConvexHullInternal::Edge *first_edge = v->edges;
		if (first_edge) {
			int32_t first_copy = -1;
			int32_t prev_copy = -1;
			ConvexHullInternal::Edge *e = first_edge;
			do {
				if (e->mark < 0) {
					const int32_t s = edges.size();
					edges.push_back(Edge());
					edges.push_back(Edge());
					e->mark = s;
					e->reverse->mark = s + 1;
					edges[s].reverse = 1;
					edges[s + 1].reverse = -1;
					edges[s].target_vertex = output_index(e->target, old_vertices);
					edges[s + 1].target_vertex = copied;
				}
				// The output ring runs opposite to the builder's ring.
				if (prev_copy >= 0) {
					edges[e->mark].next = prev_copy - e->mark;
				} else {
					first_copy = e->mark;
				}
				prev_copy = e->mark;
				e = e->next;
			} while (e != first_edge);

			edges[first_copy].next = prev_copy - first_copy;
		}
		copied++;
	}

	// A face walk visits each half-edge once; more steps than half-edges means a broken
	// structure, which must not loop forever.
	const uint32_t max_steps = edges.size() + 1;
	for (uint32_t i = 0; i < copied; i++) {
		ConvexHullInternal::Vertex *v = old_vertices[i];
		ConvexHullInternal::Edge *first_edge = v->edges;
		if (first_edge) {
			ConvexHullInternal::Edge *e = first_edge;
			do {
				if (e->mark >= 0) {
					faces.push_back(e->mark);
					ConvexHullInternal::Edge *f = e;
					uint32_t steps = 0;
					do {
						f->mark = -1;
						f = f->reverse->prev;
						steps++;
					} while (f != e && steps <= max_steps);
				}
				e = e->next;
			} while (e != first_edge);
		}
	}
}

Error ConvexHull::convex_hull(const Vector<Vector3> &p_points, PolyhedronData &r_mesh) {
	r_mesh = PolyhedronData();

	if (p_points.is_empty()) {
		return FAILED;
	}
	const Vector3 *points = p_points.ptr();
	const int64_t point_count = p_points.size();
	ERR_FAIL_COND_V_MSG(point_count > INT32_MAX, FAILED, "Too many points for a convex hull.");
	for (int64_t i = 0; i < point_count; i++) {
		ERR_FAIL_COND_V_MSG(!points[i].is_finite(), FAILED, "Points must have finite coordinates.");
	}

	ConvexHull hull;
	hull.compute(points, (int32_t)point_count);

	r_mesh.vertices = hull.vertices;

	const uint32_t half_edge_count = hull.edges.size();
	const uint32_t max_steps = half_edge_count + 1;

	LocalVector<int32_t> edge_faces;
	edge_faces.resize(half_edge_count);
	for (uint32_t i = 0; i < half_edge_count; i++) {
		edge_faces[i] = -1;
	}
	for (uint32_t i = 0; i < hull.faces.size(); i++) {
		const int32_t first = hull.faces[i];
		int32_t e = first;
		uint32_t steps = 0;
		do {
			edge_faces[e] = i;
			e = hull.get_next_of_face(e);
			steps++;
		} while (e != first && steps <= max_steps);
	}

	r_mesh.edges.resize(half_edge_count / 2);
	AHashMap<uint64_t, int32_t> edge_map(MAX(4u, half_edge_count * 4));
	uint32_t edges_copied = 0;
	for (uint32_t i = 0; i < half_edge_count; i++) {
		ERR_CONTINUE(edge_faces[i] == -1);

		const uint64_t a = (uint32_t)hull.get_source_vertex(i);
		const uint64_t b = (uint32_t)hull.edges[i].target_vertex;
		if (a < b) {
			ERR_BREAK(edges_copied >= (uint32_t)r_mesh.edges.size());
			PolyhedronData::Edge &edge = r_mesh.edges[edges_copied];
			edge.vertex_a = (int32_t)a;
			edge.vertex_b = (int32_t)b;
			edge.face_a = edge_faces[i];
			edge.face_b = -1;
			edge_map[(a << 32) | b] = edges_copied;
			edges_copied++;
		} else {
			const int32_t *found = edge_map.getptr((b << 32) | a);
			if (!found) {
				ERR_PRINT("Invalid edge");
			} else {
				r_mesh.edges[*found].face_b = edge_faces[i];
			}
		}
	}

	if (edges_copied != r_mesh.edges.size()) {
		ERR_PRINT("Invalid edge count.");
	}

	r_mesh.faces.resize(hull.faces.size());
	for (uint32_t i = 0; i < hull.faces.size(); i++) {
		PolyhedronData::Face &face = r_mesh.faces[i];
		const int32_t first = hull.faces[i];
		int32_t e = first;
		uint32_t steps = 0;
		do {
			face.indices.push_back(hull.edges[e].target_vertex);
			e = hull.get_next_of_face(e);
			steps++;
		} while (e != first && steps <= max_steps);

		const uint32_t index_count = face.indices.size();
		if (index_count > 2) {
			// Reverse all but the first, so the indices run clockwise seen from outside.
			for (uint32_t c = 0; c < (index_count - 1) / 2; c++) {
				SWAP(face.indices[c + 1], face.indices[index_count - 1 - c]);
			}
			face.plane = Plane(r_mesh.vertices[face.indices[0]], r_mesh.vertices[face.indices[1]], r_mesh.vertices[face.indices[2]]);
		} else {
			WARN_PRINT("Too few vertices per face.");
		}
	}

	return OK;
}
