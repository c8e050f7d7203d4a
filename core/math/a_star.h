#pragma once

// A* path finding over a graph of numbered points joined by one-way or two-way
// connections. AStar3D holds the graph; AStar2D is a 2D front over one AStar3D
// with its own search and cost hooks.

#include "core/extension/script_extension_virtual.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/object/ref_counted.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

// Follows prev_point links back from p_end to p_begin and returns p_value of each
// point, p_begin first. Shared by the point-graph and the grid searches.
template <typename TValue, typename TPoint, typename TGetter>
Vector<TValue> _astar_trace_path(TPoint *p_begin, TPoint *p_end, TGetter p_value) {
	int64_t pc = 1;
	for (const TPoint *p = p_end; p != p_begin; p = p->prev_point) {
		pc++;
	}

	Vector<TValue> path;
	path.resize(pc);
	TValue *w = path.ptrw();
	const TPoint *p = p_end;
	int64_t idx = pc - 1;
	while (p != p_begin) {
		w[idx--] = p_value(p);
		p = p->prev_point;
	}
	w[0] = p_value(p);
	return path;
}

// Binary heap over search points, element 0 being the next point to expand.
// A point ranks behind another when its f score is larger, or, on equal f
// scores, when its g score is smaller (so the point farther along comes first).
// Shared by the point-graph and the grid searches.
struct AStarHeap {
	template <typename P>
	static _FORCE_INLINE_ bool is_worse(const P *p_a, const P *p_b) {
		if (p_a->f_score > p_b->f_score) {
			return true;
		}
		if (p_a->f_score < p_b->f_score) {
			return false;
		}
		return p_a->g_score < p_b->g_score;
	}

	template <typename P>
	static void sift_up(LocalVector<P *> &r_heap, uint32_t p_hole, P *p_value) {
		while (p_hole > 0) {
			const uint32_t parent = (p_hole - 1) / 2;
			if (!is_worse(r_heap[parent], p_value)) {
				break;
			}
			r_heap[p_hole] = r_heap[parent];
			p_hole = parent;
		}
		r_heap[p_hole] = p_value;
	}

	// Moves the top to the last slot; the caller then drops that slot.
	template <typename P>
	static void pop(LocalVector<P *> &r_heap) {
		const uint32_t n = r_heap.size();
		if (n < 2) {
			return;
		}
		P *value = r_heap[n - 1];
		r_heap[n - 1] = r_heap[0];
		const uint32_t m = n - 1;
		uint32_t hole = 0;
		uint32_t child = 2;
		while (child < m) {
			// The right child wins a full tie.
			if (is_worse(r_heap[child], r_heap[child - 1])) {
				child--;
			}
			r_heap[hole] = r_heap[child];
			hole = child;
			child = 2 * hole + 2;
		}
		if (child == m) {
			r_heap[hole] = r_heap[m - 1];
			hole = m - 1;
		}
		sift_up(r_heap, hole, value);
	}

	// Re-positions a point whose score improved while it was already open.
	template <typename P>
	static void improve(LocalVector<P *> &r_heap, P *p_value) {
		for (uint32_t i = 0; i < r_heap.size(); i++) {
			if (r_heap[i] == p_value) {
				sift_up(r_heap, i, p_value);
				return;
			}
		}
	}
};

class AStar3D : public RefCounted {
	ZVCLASS(AStar3D, RefCounted);
	friend class AStar2D;

public:
	struct Point {
		Point() {}

		int64_t id = 0;
		Vector3 position;
		real_t weight_scale = 0;
		bool enabled = false;

		// Small maps: a point allocates only when it gets its first link.
		AHashMap<int64_t, Point *> neighbors = AHashMap<int64_t, Point *>(4u);
		AHashMap<int64_t, Point *> back_links = AHashMap<int64_t, Point *>(4u);

		// Search fields; compared with the graph's search id instead of being reset.
		Point *prev_point = nullptr;
		real_t g_score = 0;
		real_t f_score = 0;
		uint64_t opened_search = 0;
		uint64_t closed_search = 0;

		// Used for getting the closest point when a path is not found.
		real_t partial_g_score = 0;
		real_t partial_h_score = 0;
	};

	struct Segment {
		int64_t first_id = 0; // The smaller id.
		int64_t second_id = 0; // The larger id.

		enum {
			NONE = 0,
			FORWARD = 1,
			BACKWARD = 2,
			BIDIRECTIONAL = FORWARD | BACKWARD
		};
		uint8_t direction = NONE;

		static uint32_t hash(const Segment &p_seg) {
			return hash_uint64_to_32((((uint64_t)hash_uint64_to_32((uint64_t)p_seg.first_id)) << 32) | (uint64_t)hash_uint64_to_32((uint64_t)p_seg.second_id));
		}
		bool operator==(const Segment &p_s) const { return first_id == p_s.first_id && second_id == p_s.second_id; }

		Segment() {}
		Segment(int64_t p_from, int64_t p_to) {
			if (p_from < p_to) {
				first_id = p_from;
				second_id = p_to;
				direction = FORWARD;
			} else {
				first_id = p_to;
				second_id = p_from;
				direction = BACKWARD;
			}
		}
	};

	struct SegmentComparator {
		static bool compare(const Segment &p_a, const Segment &p_b) { return p_a == p_b; }
	};

private:
	int64_t free_id_hint = 0;
	uint64_t search_id = 1;

	AHashMap<int64_t, Point *> points;
	HashSet<Segment, Segment, SegmentComparator> segments;
	Point *closest_point = nullptr;
	bool neighbor_filter_enabled = false;

	bool solve(Point *p_begin_point, Point *p_end_point, bool p_allow_partial_path);
	// The search over this graph, with the cost and filter hooks of p_hooks (this graph
	// or the AStar2D in front of it).
	template <typename THooks>
	bool _solve(Point *p_begin_point, Point *p_end_point, bool p_allow_partial_path, THooks &p_hooks);

protected:
	static void _bind_methods();

	// Hooks for scripts and extensions; native subclasses override the virtuals.
	virtual real_t _estimate_cost(int64_t p_from_id, int64_t p_end_id);
	virtual real_t _compute_cost(int64_t p_from_id, int64_t p_to_id);
	bool _call_filter_neighbor(int64_t p_from_id, int64_t p_neighbor_id);

	ZVVIRTUAL(_filter_neighbor, ZVVIRTUAL_CONST, bool(int64_t, int64_t))
	ZVVIRTUAL(_estimate_cost, ZVVIRTUAL_CONST, real_t(int64_t, int64_t))
	ZVVIRTUAL(_compute_cost, ZVVIRTUAL_CONST, real_t(int64_t, int64_t))

	// The two-argument forms kept for extensions built against them.
	Vector<Vector3> _get_point_path_compat(int64_t p_from_id, int64_t p_to_id) { return get_point_path(p_from_id, p_to_id, false); }
	Vector<int64_t> _get_id_path_compat(int64_t p_from_id, int64_t p_to_id) { return get_id_path(p_from_id, p_to_id, false); }

public:
	int64_t get_available_point_id() const;

	void add_point(int64_t p_id, const Vector3 &p_pos, real_t p_weight_scale = 1);
	Vector3 get_point_position(int64_t p_id) const;
	void set_point_position(int64_t p_id, const Vector3 &p_pos);
	real_t get_point_weight_scale(int64_t p_id) const;
	void set_point_weight_scale(int64_t p_id, real_t p_weight_scale);
	void remove_point(int64_t p_id);
	bool has_point(int64_t p_id) const;
	PackedInt64Array get_point_connections(int64_t p_id);
	PackedInt64Array get_point_ids();

	void set_point_disabled(int64_t p_id, bool p_disabled = true);
	bool is_point_disabled(int64_t p_id) const;

	void set_neighbor_filter_enabled(bool p_enabled);
	bool is_neighbor_filter_enabled() const;

	void connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true);
	void disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true);
	bool are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true) const;

	int64_t get_point_count() const;
	int64_t get_point_capacity() const;
	void reserve_space(int64_t p_num_nodes);
	void clear();

	int64_t get_closest_point(const Vector3 &p_point, bool p_include_disabled = false) const;
	Vector3 get_closest_position_in_segment(const Vector3 &p_point) const;

	Vector<Vector3> get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);
	Vector<int64_t> get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);

	AStar3D() {}
	~AStar3D();
};

class AStar2D : public RefCounted {
	ZVCLASS(AStar2D, RefCounted);
	AStar3D graph;
	// The graph's search calls this front's cost and filter hooks.
	friend class AStar3D;

	bool solve(AStar3D::Point *p_begin_point, AStar3D::Point *p_end_point, bool p_allow_partial_path);

protected:
	static void _bind_methods();

	virtual real_t _estimate_cost(int64_t p_from_id, int64_t p_end_id);
	virtual real_t _compute_cost(int64_t p_from_id, int64_t p_to_id);
	bool _call_filter_neighbor(int64_t p_from_id, int64_t p_neighbor_id);

	// Its own overrides: those of the inner graph are never consulted.
	ZVVIRTUAL(_filter_neighbor, ZVVIRTUAL_CONST, bool(int64_t, int64_t))
	ZVVIRTUAL(_estimate_cost, ZVVIRTUAL_CONST, real_t(int64_t, int64_t))
	ZVVIRTUAL(_compute_cost, ZVVIRTUAL_CONST, real_t(int64_t, int64_t))

	Vector<Vector2> _get_point_path_compat(int64_t p_from_id, int64_t p_to_id) { return get_point_path(p_from_id, p_to_id, false); }
	Vector<int64_t> _get_id_path_compat(int64_t p_from_id, int64_t p_to_id) { return get_id_path(p_from_id, p_to_id, false); }

public:
	int64_t get_available_point_id() const;

	void add_point(int64_t p_id, const Vector2 &p_pos, real_t p_weight_scale = 1);
	Vector2 get_point_position(int64_t p_id) const;
	void set_point_position(int64_t p_id, const Vector2 &p_pos);
	real_t get_point_weight_scale(int64_t p_id) const;
	void set_point_weight_scale(int64_t p_id, real_t p_weight_scale);
	void remove_point(int64_t p_id);
	bool has_point(int64_t p_id) const;
	PackedInt64Array get_point_connections(int64_t p_id);
	PackedInt64Array get_point_ids();

	void set_neighbor_filter_enabled(bool p_enabled);
	bool is_neighbor_filter_enabled() const;

	void set_point_disabled(int64_t p_id, bool p_disabled = true);
	bool is_point_disabled(int64_t p_id) const;

	void connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true);
	void disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true);
	bool are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true) const;

	int64_t get_point_count() const;
	int64_t get_point_capacity() const;
	void reserve_space(int64_t p_num_nodes);
	void clear();

	int64_t get_closest_point(const Vector2 &p_point, bool p_include_disabled = false) const;
	Vector2 get_closest_position_in_segment(const Vector2 &p_point) const;

	Vector<Vector2> get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);
	Vector<int64_t> get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);

	AStar2D() {}
	~AStar2D() {}
};
