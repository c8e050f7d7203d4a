#include "core/math/a_star.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"

#include <cmath>

// Euclidean distance summed as (x² + y²) + z² in single precision.
static _FORCE_INLINE_ real_t _astar_distance(const Vector3 &p_a, const Vector3 &p_b) {
	const real_t dx = p_b.x - p_a.x;
	const real_t dy = p_b.y - p_a.y;
	const real_t dz = p_b.z - p_a.z;
	return std::sqrt((dx * dx + dy * dy) + dz * dz);
}

static _FORCE_INLINE_ real_t _astar_distance_squared(const Vector3 &p_a, const Vector3 &p_b) {
	const real_t dx = p_a.x - p_b.x;
	const real_t dy = p_a.y - p_b.y;
	const real_t dz = p_a.z - p_b.z;
	return (dx * dx + dy * dy) + dz * dz;
}

int64_t AStar3D::get_available_point_id() const {
	if (points.has(free_id_hint)) {
		int64_t cur_new_id = free_id_hint;
		do {
			// Ids are never negative: past the largest id, look again from 0.
			cur_new_id = cur_new_id == INT64_MAX ? 0 : cur_new_id + 1;
		} while (points.has(cur_new_id));
		const_cast<int64_t &>(free_id_hint) = cur_new_id;
	}
	return free_id_hint;
}

void AStar3D::add_point(int64_t p_id, const Vector3 &p_pos, real_t p_weight_scale) {
	ERR_FAIL_COND_MSG(p_id < 0, vformat("Can't add a point with negative id: %d.", p_id));
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, vformat("Can't add a point with weight scale less than 0.0: %f.", p_weight_scale));

	Point **existing = points.getptr(p_id);
	if (existing) {
		(*existing)->position = p_pos;
		(*existing)->weight_scale = p_weight_scale;
		return;
	}
	Point *pt = memnew(Point);
	pt->id = p_id;
	pt->position = p_pos;
	pt->weight_scale = p_weight_scale;
	pt->enabled = true;
	points.insert_new(p_id, pt);
}

Vector3 AStar3D::get_point_position(int64_t p_id) const {
	Point *const *p = points.getptr(p_id);
	ERR_FAIL_COND_V_MSG(!p, Vector3(), vformat("Can't get point's position. Point with id: %d doesn't exist.", p_id));
	return (*p)->position;
}

void AStar3D::set_point_position(int64_t p_id, const Vector3 &p_pos) {
	Point **p = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!p, vformat("Can't set point's position. Point with id: %d doesn't exist.", p_id));
	(*p)->position = p_pos;
}

real_t AStar3D::get_point_weight_scale(int64_t p_id) const {
	Point *const *p = points.getptr(p_id);
	ERR_FAIL_COND_V_MSG(!p, 0, vformat("Can't get point's weight scale. Point with id: %d doesn't exist.", p_id));
	return (*p)->weight_scale;
}

void AStar3D::set_point_weight_scale(int64_t p_id, real_t p_weight_scale) {
	Point **p = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!p, vformat("Can't set point's weight scale. Point with id: %d doesn't exist.", p_id));
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, vformat("Can't set point's weight scale less than 0.0: %f.", p_weight_scale));
	(*p)->weight_scale = p_weight_scale;
}

void AStar3D::remove_point(int64_t p_id) {
	Point **pp = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!pp, vformat("Can't remove point. Point with id: %d doesn't exist.", p_id));
	Point *p = *pp;

	for (KeyValue<int64_t, Point *> &kv : p->neighbors) {
		Segment s(p_id, kv.key);
		segments.erase(s);
		kv.value->neighbors.erase(p->id);
		kv.value->back_links.erase(p->id);
	}
	for (KeyValue<int64_t, Point *> &kv : p->back_links) {
		Segment s(p_id, kv.key);
		segments.erase(s);
		kv.value->neighbors.erase(p->id);
		kv.value->back_links.erase(p->id);
	}

	memdelete(p);
	points.erase(p_id);
	free_id_hint = p_id;
}

bool AStar3D::has_point(int64_t p_id) const {
	return points.has(p_id);
}

PackedInt64Array AStar3D::get_point_connections(int64_t p_id) {
	Point **p = points.getptr(p_id);
	ERR_FAIL_COND_V_MSG(!p, PackedInt64Array(), vformat("Can't get point's connections. Point with id: %d doesn't exist.", p_id));

	PackedInt64Array point_list;
	for (const KeyValue<int64_t, Point *> &kv : (*p)->neighbors) {
		point_list.push_back(kv.key);
	}
	return point_list;
}

PackedInt64Array AStar3D::get_point_ids() {
	PackedInt64Array point_list;
	point_list.resize(points.size());
	int64_t *w = point_list.ptrw();
	int64_t i = 0;
	for (const KeyValue<int64_t, Point *> &kv : points) {
		w[i++] = kv.key;
	}
	return point_list;
}

void AStar3D::set_point_disabled(int64_t p_id, bool p_disabled) {
	Point **p = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!p, vformat("Can't set if point is disabled. Point with id: %d doesn't exist.", p_id));
	(*p)->enabled = !p_disabled;
}

bool AStar3D::is_point_disabled(int64_t p_id) const {
	Point *const *p = points.getptr(p_id);
	ERR_FAIL_COND_V_MSG(!p, false, vformat("Can't get if point is disabled. Point with id: %d doesn't exist.", p_id));
	return !(*p)->enabled;
}

void AStar3D::set_neighbor_filter_enabled(bool p_enabled) {
	neighbor_filter_enabled = p_enabled;
}

bool AStar3D::is_neighbor_filter_enabled() const {
	return neighbor_filter_enabled;
}

void AStar3D::connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional) {
	ERR_FAIL_COND_MSG(p_id == p_with_id, vformat("Can't connect point with id: %d to itself.", p_id));

	Point **a_ptr = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!a_ptr, vformat("Can't connect points. Point with id: %d doesn't exist.", p_id));
	Point **b_ptr = points.getptr(p_with_id);
	ERR_FAIL_COND_MSG(!b_ptr, vformat("Can't connect points. Point with id: %d doesn't exist.", p_with_id));
	Point *a = *a_ptr;
	Point *b = *b_ptr;

	a->neighbors.insert(b->id, b);
	if (p_bidirectional) {
		b->neighbors.insert(a->id, a);
	} else {
		b->back_links.insert(a->id, a);
	}

	Segment s(p_id, p_with_id);
	if (p_bidirectional) {
		s.direction = Segment::BIDIRECTIONAL;
	}

	HashSet<Segment, Segment, SegmentComparator>::Iterator element = segments.find(s);
	if (element) {
		s.direction |= element->direction;
		if (s.direction == Segment::BIDIRECTIONAL) {
			// Both directions exist now: neither point is a back link of the other.
			a->back_links.erase(b->id);
			b->back_links.erase(a->id);
		}
		segments.remove(element);
	}
	segments.insert(s);
}

void AStar3D::disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional) {
	Point **a_ptr = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!a_ptr, vformat("Can't disconnect points. Point with id: %d doesn't exist.", p_id));
	Point **b_ptr = points.getptr(p_with_id);
	ERR_FAIL_COND_MSG(!b_ptr, vformat("Can't disconnect points. Point with id: %d doesn't exist.", p_with_id));
	Point *a = *a_ptr;
	Point *b = *b_ptr;

	Segment s(p_id, p_with_id);
	const int remove_direction = p_bidirectional ? (int)Segment::BIDIRECTIONAL : (int)s.direction;

	HashSet<Segment, Segment, SegmentComparator>::Iterator element = segments.find(s);
	if (!element) {
		return;
	}
	const int old_direction = element->direction;
	s.direction = (uint8_t)(old_direction & ~remove_direction);

	a->neighbors.erase(b->id);
	if (p_bidirectional) {
		b->neighbors.erase(a->id);
		if (old_direction != Segment::BIDIRECTIONAL) {
			a->back_links.erase(b->id);
			b->back_links.erase(a->id);
		}
	} else {
		if (s.direction == Segment::NONE) {
			b->back_links.erase(a->id);
		} else {
			a->back_links.insert(b->id, b);
		}
	}

	segments.remove(element);
	if (s.direction != Segment::NONE) {
		segments.insert(s);
	}
}

bool AStar3D::are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional) const {
	Segment s(p_id, p_with_id);
	const HashSet<Segment, Segment, SegmentComparator>::Iterator element = segments.find(s);
	return element && (p_bidirectional || (element->direction & s.direction) == s.direction);
}

int64_t AStar3D::get_point_count() const {
	return points.size();
}

int64_t AStar3D::get_point_capacity() const {
	return points.get_capacity();
}

void AStar3D::reserve_space(int64_t p_num_nodes) {
	ERR_FAIL_COND_MSG(p_num_nodes <= 0, vformat("New capacity must be greater than 0, new was: %d.", p_num_nodes));
	// Beyond 32 bits the map reports its own limit instead of wrapping to a small size.
	points.reserve(p_num_nodes > (int64_t)UINT32_MAX ? UINT32_MAX : (uint32_t)p_num_nodes);
}

void AStar3D::clear() {
	free_id_hint = 0;
	for (KeyValue<int64_t, Point *> &kv : points) {
		memdelete(kv.value);
	}
	segments.clear();
	points.clear();
}

int64_t AStar3D::get_closest_point(const Vector3 &p_point, bool p_include_disabled) const {
	int64_t closest_id = -1;
	real_t closest_dist = 1e20;

	for (const KeyValue<int64_t, Point *> &kv : points) {
		if (!p_include_disabled && !kv.value->enabled) {
			continue;
		}
		const real_t d = _astar_distance_squared(kv.value->position, p_point);
		if (d <= closest_dist) {
			if (d == closest_dist && closest_id < kv.key) {
				// Ties go to the lower id, whatever the map's order.
				continue;
			}
			closest_dist = d;
			closest_id = kv.key;
		}
	}
	return closest_id;
}

Vector3 AStar3D::get_closest_position_in_segment(const Vector3 &p_point) const {
	real_t closest_dist = 1e20;
	Vector3 closest_point;

	for (const Segment &E : segments) {
		Point *const *from_ptr = points.getptr(E.first_id);
		Point *const *to_ptr = points.getptr(E.second_id);
		if (!from_ptr || !to_ptr) {
			continue;
		}
		const Point *from_point = *from_ptr;
		const Point *to_point = *to_ptr;
		if (!(from_point->enabled && to_point->enabled)) {
			continue;
		}

		const Vector3 a = from_point->position;
		const Vector3 n = to_point->position - a;
		const real_t l2 = n.dot(n);
		Vector3 p;
		if (l2 < (real_t)1e-20) {
			p = a;
		} else {
			const real_t d = n.dot(p_point - a) / l2;
			if (d <= 0.0f) {
				p = a;
			} else if (d >= 1.0f) {
				p = to_point->position;
			} else {
				p = a + n * d;
			}
		}
		const real_t dist = _astar_distance_squared(p_point, p);
		if (dist < closest_dist) {
			closest_point = p;
			closest_dist = dist;
		}
	}
	return closest_point;
}

template <typename THooks>
bool AStar3D::_solve(Point *p_begin_point, Point *p_end_point, bool p_allow_partial_path, THooks &p_hooks) {
	search_id++;
	closest_point = nullptr;

	if (!p_end_point->enabled && !p_allow_partial_path) {
		return false;
	}

	bool found_route = false;

	LocalVector<Point *> open_list;

	p_begin_point->g_score = 0;
	p_begin_point->f_score = p_hooks._estimate_cost(p_begin_point->id, p_end_point->id);
	p_begin_point->partial_g_score = 0;
	p_begin_point->partial_h_score = p_hooks._estimate_cost(p_begin_point->id, p_end_point->id);
	open_list.push_back(p_begin_point);

	while (!open_list.is_empty()) {
		Point *p = open_list[0];

		if (closest_point == nullptr || closest_point->partial_h_score > p->partial_h_score || (closest_point->partial_h_score == p->partial_h_score && closest_point->partial_g_score > p->partial_g_score)) {
			closest_point = p;
		}

		if (p == p_end_point) {
			found_route = true;
			break;
		}

		AStarHeap::pop(open_list);
		open_list.remove_at(open_list.size() - 1);
		p->closed_search = search_id;

		for (const KeyValue<int64_t, Point *> &kv : p->neighbors) {
			Point *e = kv.value;
			if (!e->enabled || e->closed_search == search_id) {
				continue;
			}
			if (neighbor_filter_enabled && p_hooks._call_filter_neighbor(p->id, e->id)) {
				continue;
			}

			const real_t tentative_g_score = p->g_score + p_hooks._compute_cost(p->id, e->id) * e->weight_scale;

			bool new_point = false;
			if (e->opened_search != search_id) {
				e->opened_search = search_id;
				open_list.push_back(e);
				new_point = true;
			} else if (tentative_g_score >= e->g_score) {
				// An equal cost keeps the path recorded first.
				continue;
			}

			e->prev_point = p;
			e->g_score = tentative_g_score;
			e->f_score = e->g_score + p_hooks._estimate_cost(e->id, p_end_point->id);
			e->partial_g_score = tentative_g_score;
			e->partial_h_score = e->f_score - e->g_score;

			if (new_point) {
				AStarHeap::sift_up(open_list, open_list.size() - 1, e);
			} else {
				AStarHeap::improve(open_list, e);
			}
		}
	}
	return found_route;
}

bool AStar3D::solve(Point *p_begin_point, Point *p_end_point, bool p_allow_partial_path) {
	return _solve(p_begin_point, p_end_point, p_allow_partial_path, *this);
}

real_t AStar3D::_estimate_cost(int64_t p_from_id, int64_t p_end_id) {
	real_t scripted = 0;
	if (_zvvirtual__estimate_cost_call(&scripted, p_from_id, p_end_id)) {
		return scripted;
	}
	Point **from_point = points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!from_point, 0, vformat("Can't estimate cost. Point with id: %d doesn't exist.", p_from_id));
	Point **end_point = points.getptr(p_end_id);
	ERR_FAIL_COND_V_MSG(!end_point, 0, vformat("Can't estimate cost. Point with id: %d doesn't exist.", p_end_id));
	return _astar_distance((*from_point)->position, (*end_point)->position);
}

real_t AStar3D::_compute_cost(int64_t p_from_id, int64_t p_to_id) {
	real_t scripted = 0;
	if (_zvvirtual__compute_cost_call(&scripted, p_from_id, p_to_id)) {
		return scripted;
	}
	Point **from_point = points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!from_point, 0, vformat("Can't compute cost. Point with id: %d doesn't exist.", p_from_id));
	Point **to_point = points.getptr(p_to_id);
	ERR_FAIL_COND_V_MSG(!to_point, 0, vformat("Can't compute cost. Point with id: %d doesn't exist.", p_to_id));
	return _astar_distance((*from_point)->position, (*to_point)->position);
}

bool AStar3D::_call_filter_neighbor(int64_t p_from_id, int64_t p_neighbor_id) {
	// Only a script or extension override filters; without one nothing is removed.
	bool filtered = false;
	_zvvirtual__filter_neighbor_call(&filtered, p_from_id, p_neighbor_id);
	return filtered;
}

Vector<Vector3> AStar3D::get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	Point **a_ptr = points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!a_ptr, Vector<Vector3>(), vformat("Can't get point path. Point with id: %d doesn't exist.", p_from_id));
	Point **b_ptr = points.getptr(p_to_id);
	ERR_FAIL_COND_V_MSG(!b_ptr, Vector<Vector3>(), vformat("Can't get point path. Point with id: %d doesn't exist.", p_to_id));
	Point *a = *a_ptr;
	Point *b = *b_ptr;

	if (a == b) {
		Vector<Vector3> ret;
		ret.push_back(a->position);
		return ret;
	}

	Point *begin_point = a;
	Point *end_point = b;

	bool found_route = solve(begin_point, end_point, p_allow_partial_path);
	if (!found_route) {
		if (!p_allow_partial_path || closest_point == nullptr) {
			return Vector<Vector3>();
		}
		end_point = closest_point;
	}

	return _astar_trace_path<Vector3>(begin_point, end_point, [](const Point *p_point) { return p_point->position; });
}

Vector<int64_t> AStar3D::get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	Point **a_ptr = points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!a_ptr, Vector<int64_t>(), vformat("Can't get id path. Point with id: %d doesn't exist.", p_from_id));
	Point **b_ptr = points.getptr(p_to_id);
	ERR_FAIL_COND_V_MSG(!b_ptr, Vector<int64_t>(), vformat("Can't get id path. Point with id: %d doesn't exist.", p_to_id));
	Point *a = *a_ptr;
	Point *b = *b_ptr;

	if (a == b) {
		Vector<int64_t> ret;
		ret.push_back(a->id);
		return ret;
	}

	if (!a->enabled) {
		return Vector<int64_t>();
	}

	Point *begin_point = a;
	Point *end_point = b;

	bool found_route = solve(begin_point, end_point, p_allow_partial_path);
	if (!found_route) {
		if (!p_allow_partial_path || closest_point == nullptr) {
			return Vector<int64_t>();
		}
		end_point = closest_point;
	}

	return _astar_trace_path<int64_t>(begin_point, end_point, [](const Point *p_point) { return p_point->id; });
}

// Declares the three overridables both graph classes share.
static void _bind_overridables(const StringName &p_class) {
	typedef ZVVirtualCall<bool(int64_t, int64_t)> Filter;
	typedef ZVVirtualCall<real_t(int64_t, int64_t)> Cost;
	ClassDB::add_virtual_method(p_class, Filter::make_info("_filter_neighbor", ZVVIRTUAL_CONST), true, { "from_id", "neighbor_id" });
	ClassDB::add_virtual_method(p_class, Cost::make_info("_estimate_cost", ZVVIRTUAL_CONST), true, { "from_id", "end_id" });
	ClassDB::add_virtual_method(p_class, Cost::make_info("_compute_cost", ZVVIRTUAL_CONST), true, { "from_id", "to_id" });
}

void AStar3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_available_point_id"), &AStar3D::get_available_point_id);
	ClassDB::bind_method(D_METHOD("add_point", "id", "position", "weight_scale"), &AStar3D::add_point, DEFVAL(1.0));
	ClassDB::bind_method(D_METHOD("get_point_position", "id"), &AStar3D::get_point_position);
	ClassDB::bind_method(D_METHOD("set_point_position", "id", "position"), &AStar3D::set_point_position);
	ClassDB::bind_method(D_METHOD("get_point_weight_scale", "id"), &AStar3D::get_point_weight_scale);
	ClassDB::bind_method(D_METHOD("set_point_weight_scale", "id", "weight_scale"), &AStar3D::set_point_weight_scale);
	ClassDB::bind_method(D_METHOD("remove_point", "id"), &AStar3D::remove_point);
	ClassDB::bind_method(D_METHOD("has_point", "id"), &AStar3D::has_point);
	ClassDB::bind_method(D_METHOD("get_point_connections", "id"), &AStar3D::get_point_connections);
	ClassDB::bind_method(D_METHOD("get_point_ids"), &AStar3D::get_point_ids);

	ClassDB::bind_method(D_METHOD("set_point_disabled", "id", "disabled"), &AStar3D::set_point_disabled, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("is_point_disabled", "id"), &AStar3D::is_point_disabled);

	ClassDB::bind_method(D_METHOD("set_neighbor_filter_enabled", "enabled"), &AStar3D::set_neighbor_filter_enabled);
	ClassDB::bind_method(D_METHOD("is_neighbor_filter_enabled"), &AStar3D::is_neighbor_filter_enabled);

	ClassDB::bind_method(D_METHOD("connect_points", "id", "with_id", "bidirectional"), &AStar3D::connect_points, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("disconnect_points", "id", "with_id", "bidirectional"), &AStar3D::disconnect_points, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("are_points_connected", "id", "with_id", "bidirectional"), &AStar3D::are_points_connected, DEFVAL(true));

	ClassDB::bind_method(D_METHOD("get_point_count"), &AStar3D::get_point_count);
	ClassDB::bind_method(D_METHOD("get_point_capacity"), &AStar3D::get_point_capacity);
	ClassDB::bind_method(D_METHOD("reserve_space", "num_nodes"), &AStar3D::reserve_space);
	ClassDB::bind_method(D_METHOD("clear"), &AStar3D::clear);

	ClassDB::bind_method(D_METHOD("get_closest_point", "to_position", "include_disabled"), &AStar3D::get_closest_point, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_closest_position_in_segment", "to_position"), &AStar3D::get_closest_position_in_segment);

	ClassDB::bind_method(D_METHOD("get_point_path", "from_id", "to_id", "allow_partial_path"), &AStar3D::get_point_path, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_id_path", "from_id", "to_id", "allow_partial_path"), &AStar3D::get_id_path, DEFVAL(false));

	ClassDB::bind_compatibility_method(D_METHOD("get_id_path", "from_id", "to_id"), &AStar3D::_get_id_path_compat);
	ClassDB::bind_compatibility_method(D_METHOD("get_point_path", "from_id", "to_id"), &AStar3D::_get_point_path_compat);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::BOOL, "neighbor_filter_enabled"), "set_neighbor_filter_enabled", "is_neighbor_filter_enabled");

	_bind_overridables(get_class_static());
}

AStar3D::~AStar3D() {
	clear();
}

/////////////////////////////////////////////////////////////

int64_t AStar2D::get_available_point_id() const {
	return graph.get_available_point_id();
}

void AStar2D::add_point(int64_t p_id, const Vector2 &p_pos, real_t p_weight_scale) {
	graph.add_point(p_id, Vector3(p_pos.x, p_pos.y, 0), p_weight_scale);
}

Vector2 AStar2D::get_point_position(int64_t p_id) const {
	const Vector3 p = graph.get_point_position(p_id);
	return Vector2(p.x, p.y);
}

void AStar2D::set_point_position(int64_t p_id, const Vector2 &p_pos) {
	graph.set_point_position(p_id, Vector3(p_pos.x, p_pos.y, 0));
}

real_t AStar2D::get_point_weight_scale(int64_t p_id) const {
	return graph.get_point_weight_scale(p_id);
}

void AStar2D::set_point_weight_scale(int64_t p_id, real_t p_weight_scale) {
	graph.set_point_weight_scale(p_id, p_weight_scale);
}

void AStar2D::remove_point(int64_t p_id) {
	graph.remove_point(p_id);
}

bool AStar2D::has_point(int64_t p_id) const {
	return graph.has_point(p_id);
}

PackedInt64Array AStar2D::get_point_connections(int64_t p_id) {
	return graph.get_point_connections(p_id);
}

PackedInt64Array AStar2D::get_point_ids() {
	return graph.get_point_ids();
}

void AStar2D::set_neighbor_filter_enabled(bool p_enabled) {
	graph.neighbor_filter_enabled = p_enabled;
}

bool AStar2D::is_neighbor_filter_enabled() const {
	return graph.neighbor_filter_enabled;
}

void AStar2D::set_point_disabled(int64_t p_id, bool p_disabled) {
	graph.set_point_disabled(p_id, p_disabled);
}

bool AStar2D::is_point_disabled(int64_t p_id) const {
	return graph.is_point_disabled(p_id);
}

void AStar2D::connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional) {
	graph.connect_points(p_id, p_with_id, p_bidirectional);
}

void AStar2D::disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional) {
	graph.disconnect_points(p_id, p_with_id, p_bidirectional);
}

bool AStar2D::are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional) const {
	return graph.are_points_connected(p_id, p_with_id, p_bidirectional);
}

int64_t AStar2D::get_point_count() const {
	return graph.get_point_count();
}

int64_t AStar2D::get_point_capacity() const {
	return graph.get_point_capacity();
}

void AStar2D::clear() {
	graph.clear();
}

void AStar2D::reserve_space(int64_t p_num_nodes) {
	graph.reserve_space(p_num_nodes);
}

int64_t AStar2D::get_closest_point(const Vector2 &p_point, bool p_include_disabled) const {
	return graph.get_closest_point(Vector3(p_point.x, p_point.y, 0), p_include_disabled);
}

Vector2 AStar2D::get_closest_position_in_segment(const Vector2 &p_point) const {
	const Vector3 p = graph.get_closest_position_in_segment(Vector3(p_point.x, p_point.y, 0));
	return Vector2(p.x, p.y);
}

real_t AStar2D::_estimate_cost(int64_t p_from_id, int64_t p_end_id) {
	real_t scripted = 0;
	if (_zvvirtual__estimate_cost_call(&scripted, p_from_id, p_end_id)) {
		return scripted;
	}
	AStar3D::Point **from_point = graph.points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!from_point, 0, vformat("Can't estimate cost. Point with id: %d doesn't exist.", p_from_id));
	AStar3D::Point **end_point = graph.points.getptr(p_end_id);
	ERR_FAIL_COND_V_MSG(!end_point, 0, vformat("Can't estimate cost. Point with id: %d doesn't exist.", p_end_id));
	return _astar_distance((*from_point)->position, (*end_point)->position);
}

real_t AStar2D::_compute_cost(int64_t p_from_id, int64_t p_to_id) {
	real_t scripted = 0;
	if (_zvvirtual__compute_cost_call(&scripted, p_from_id, p_to_id)) {
		return scripted;
	}
	AStar3D::Point **from_point = graph.points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!from_point, 0, vformat("Can't compute cost. Point with id: %d doesn't exist.", p_from_id));
	AStar3D::Point **to_point = graph.points.getptr(p_to_id);
	ERR_FAIL_COND_V_MSG(!to_point, 0, vformat("Can't compute cost. Point with id: %d doesn't exist.", p_to_id));
	return _astar_distance((*from_point)->position, (*to_point)->position);
}

bool AStar2D::_call_filter_neighbor(int64_t p_from_id, int64_t p_neighbor_id) {
	// Only a script or extension override filters; without one nothing is removed.
	bool filtered = false;
	_zvvirtual__filter_neighbor_call(&filtered, p_from_id, p_neighbor_id);
	return filtered;
}

bool AStar2D::solve(AStar3D::Point *p_begin_point, AStar3D::Point *p_end_point, bool p_allow_partial_path) {
	return graph._solve(p_begin_point, p_end_point, p_allow_partial_path, *this);
}

Vector<Vector2> AStar2D::get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	AStar3D::Point **a_ptr = graph.points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!a_ptr, Vector<Vector2>(), vformat("Can't get point path. Point with id: %d doesn't exist.", p_from_id));
	AStar3D::Point **b_ptr = graph.points.getptr(p_to_id);
	ERR_FAIL_COND_V_MSG(!b_ptr, Vector<Vector2>(), vformat("Can't get point path. Point with id: %d doesn't exist.", p_to_id));
	AStar3D::Point *a = *a_ptr;
	AStar3D::Point *b = *b_ptr;

	if (a == b) {
		Vector<Vector2> ret;
		ret.push_back(Vector2(a->position.x, a->position.y));
		return ret;
	}

	AStar3D::Point *begin_point = a;
	AStar3D::Point *end_point = b;

	bool found_route = solve(begin_point, end_point, p_allow_partial_path);
	if (!found_route) {
		if (!p_allow_partial_path || graph.closest_point == nullptr) {
			return Vector<Vector2>();
		}
		end_point = graph.closest_point;
	}

	return _astar_trace_path<Vector2>(begin_point, end_point, [](const AStar3D::Point *p_point) { return Vector2(p_point->position.x, p_point->position.y); });
}

Vector<int64_t> AStar2D::get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	AStar3D::Point **a_ptr = graph.points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!a_ptr, Vector<int64_t>(), vformat("Can't get id path. Point with id: %d doesn't exist.", p_from_id));
	AStar3D::Point **b_ptr = graph.points.getptr(p_to_id);
	ERR_FAIL_COND_V_MSG(!b_ptr, Vector<int64_t>(), vformat("Can't get id path. Point with id: %d doesn't exist.", p_to_id));
	AStar3D::Point *a = *a_ptr;
	AStar3D::Point *b = *b_ptr;

	if (a == b) {
		Vector<int64_t> ret;
		ret.push_back(a->id);
		return ret;
	}

	if (!a->enabled) {
		return Vector<int64_t>();
	}

	AStar3D::Point *begin_point = a;
	AStar3D::Point *end_point = b;

	bool found_route = solve(begin_point, end_point, p_allow_partial_path);
	if (!found_route) {
		if (!p_allow_partial_path || graph.closest_point == nullptr) {
			return Vector<int64_t>();
		}
		end_point = graph.closest_point;
	}

	return _astar_trace_path<int64_t>(begin_point, end_point, [](const AStar3D::Point *p_point) { return p_point->id; });
}

void AStar2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_available_point_id"), &AStar2D::get_available_point_id);
	ClassDB::bind_method(D_METHOD("add_point", "id", "position", "weight_scale"), &AStar2D::add_point, DEFVAL(1.0));
	ClassDB::bind_method(D_METHOD("get_point_position", "id"), &AStar2D::get_point_position);
	ClassDB::bind_method(D_METHOD("set_point_position", "id", "position"), &AStar2D::set_point_position);
	ClassDB::bind_method(D_METHOD("get_point_weight_scale", "id"), &AStar2D::get_point_weight_scale);
	ClassDB::bind_method(D_METHOD("set_point_weight_scale", "id", "weight_scale"), &AStar2D::set_point_weight_scale);
	ClassDB::bind_method(D_METHOD("remove_point", "id"), &AStar2D::remove_point);
	ClassDB::bind_method(D_METHOD("has_point", "id"), &AStar2D::has_point);
	ClassDB::bind_method(D_METHOD("get_point_connections", "id"), &AStar2D::get_point_connections);
	ClassDB::bind_method(D_METHOD("get_point_ids"), &AStar2D::get_point_ids);

	ClassDB::bind_method(D_METHOD("set_neighbor_filter_enabled", "enabled"), &AStar2D::set_neighbor_filter_enabled);
	ClassDB::bind_method(D_METHOD("is_neighbor_filter_enabled"), &AStar2D::is_neighbor_filter_enabled);

	ClassDB::bind_method(D_METHOD("set_point_disabled", "id", "disabled"), &AStar2D::set_point_disabled, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("is_point_disabled", "id"), &AStar2D::is_point_disabled);

	ClassDB::bind_method(D_METHOD("connect_points", "id", "with_id", "bidirectional"), &AStar2D::connect_points, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("disconnect_points", "id", "with_id", "bidirectional"), &AStar2D::disconnect_points, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("are_points_connected", "id", "with_id", "bidirectional"), &AStar2D::are_points_connected, DEFVAL(true));

	ClassDB::bind_method(D_METHOD("get_point_count"), &AStar2D::get_point_count);
	ClassDB::bind_method(D_METHOD("get_point_capacity"), &AStar2D::get_point_capacity);
	ClassDB::bind_method(D_METHOD("reserve_space", "num_nodes"), &AStar2D::reserve_space);
	ClassDB::bind_method(D_METHOD("clear"), &AStar2D::clear);

	ClassDB::bind_method(D_METHOD("get_closest_point", "to_position", "include_disabled"), &AStar2D::get_closest_point, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_closest_position_in_segment", "to_position"), &AStar2D::get_closest_position_in_segment);

	ClassDB::bind_method(D_METHOD("get_point_path", "from_id", "to_id", "allow_partial_path"), &AStar2D::get_point_path, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_id_path", "from_id", "to_id", "allow_partial_path"), &AStar2D::get_id_path, DEFVAL(false));

	ClassDB::bind_compatibility_method(D_METHOD("get_id_path", "from_id", "to_id"), &AStar2D::_get_id_path_compat);
	ClassDB::bind_compatibility_method(D_METHOD("get_point_path", "from_id", "to_id"), &AStar2D::_get_point_path_compat);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::BOOL, "neighbor_filter_enabled"), "set_neighbor_filter_enabled", "is_neighbor_filter_enabled");

	_bind_overridables(get_class_static());
}
