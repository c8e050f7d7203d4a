#pragma once

// A* path finding over a rectangle of integer cells. Neighbours come from the
// grid and a diagonal rule; an optional jump-point scan replaces each neighbour
// by the next cell where a path may turn. The cells are rebuilt lazily by update().

#include "core/math/a_star.h"
#include "core/math/rect2i.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/object/ref_counted.h"
#include "core/templates/local_vector.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"

class AStarGrid2D : public RefCounted {
	ZVCLASS(AStarGrid2D, RefCounted);

public:
	enum DiagonalMode {
		DIAGONAL_MODE_ALWAYS,
		DIAGONAL_MODE_NEVER,
		DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE,
		DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES,
		DIAGONAL_MODE_MAX,
	};

	enum Heuristic {
		HEURISTIC_EUCLIDEAN,
		HEURISTIC_MANHATTAN,
		HEURISTIC_OCTILE,
		HEURISTIC_CHEBYSHEV,
		HEURISTIC_MAX,
	};

	enum CellShape {
		CELL_SHAPE_SQUARE,
		CELL_SHAPE_ISOMETRIC_RIGHT,
		CELL_SHAPE_ISOMETRIC_DOWN,
		CELL_SHAPE_MAX,
	};

	struct Point {
		Vector2i id;
		Vector2 position;
		real_t weight_scale = 1.0;

		// Search fields; compared with the grid's search id instead of being reset.
		Point *prev_point = nullptr;
		real_t g_score = 0;
		real_t f_score = 0;
		uint64_t opened_search = 0;
		uint64_t closed_search = 0;

		// Used for getting the closest point when a path is not found.
		real_t partial_g_score = 0;
		real_t partial_h_score = 0;

		Point() {}
		Point(const Vector2i &p_id, const Vector2 &p_pos) :
				id(p_id), position(p_pos) {}
	};

	static real_t heuristic(Heuristic p_heuristic, const Vector2i &p_from, const Vector2i &p_to);

private:
	Rect2i region;
	Vector2 offset;
	Size2 cell_size = Size2(1, 1);
	bool dirty = false;
	CellShape cell_shape = CELL_SHAPE_SQUARE;

	bool jumping_enabled = false;
	DiagonalMode diagonal_mode = DIAGONAL_MODE_ALWAYS;
	Heuristic default_compute_heuristic = HEURISTIC_EUCLIDEAN;
	Heuristic default_estimate_heuristic = HEURISTIC_EUCLIDEAN;

	// Solid flags of the cells inside a one-cell solid border, row by row.
	LocalVector<bool> solid_grid;
	LocalVector<LocalVector<Point>> cells;
	Point *goal_point = nullptr;
	Point *closest_point = nullptr;
	uint64_t search_id = 1;

	_FORCE_INLINE_ int64_t _solid_index(int64_t p_x, int64_t p_y) const {
		return (p_y - region.position.y + 1) * ((int64_t)region.size.x + 2) + (p_x - region.position.x + 1);
	}
	// Valid from one cell outside the region to one inside: the border is solid.
	_FORCE_INLINE_ bool _is_walkable(int64_t p_x, int64_t p_y) const {
		return !solid_grid[(uint32_t)_solid_index(p_x, p_y)];
	}
	_FORCE_INLINE_ Point *_get_point_unchecked(int64_t p_x, int64_t p_y) {
		return &cells[(uint32_t)(p_y - region.position.y)][(uint32_t)(p_x - region.position.x)];
	}
	_FORCE_INLINE_ Point *_get_point_unchecked(const Vector2i &p_id) {
		return _get_point_unchecked(p_id.x, p_id.y);
	}

	static bool _region_fits(const Rect2i &p_region);

	void _get_nbors(Point *p_point, LocalVector<Point *> &r_nbors);
	Point *_scan(int64_t p_x, int64_t p_y, int64_t p_dx, int64_t p_dy, bool p_inclusive);
	Point *_jump(Point *p_from, Point *p_to);
	bool _solve(Point *p_begin_point, Point *p_end_point, bool p_allow_partial_path);

protected:
	static void _bind_methods();

	// Hooks for scripts and extensions; native subclasses override them.
	virtual real_t _estimate_cost(const Vector2i &p_from_id, const Vector2i &p_end_id);
	virtual real_t _compute_cost(const Vector2i &p_from_id, const Vector2i &p_to_id);

	ZVVIRTUAL(_estimate_cost, ZVVIRTUAL_CONST, real_t(Vector2i, Vector2i))
	ZVVIRTUAL(_compute_cost, ZVVIRTUAL_CONST, real_t(Vector2i, Vector2i))

	// The two-argument forms kept for extensions built against them.
	TypedArray<Vector2i> _get_id_path_compat(const Vector2i &p_from, const Vector2i &p_to) { return get_id_path(p_from, p_to, false); }
	Vector<Vector2> _get_point_path_compat(const Vector2i &p_from, const Vector2i &p_to) { return get_point_path(p_from, p_to, false); }

public:
	void set_region(const Rect2i &p_region);
	Rect2i get_region() const;

	void set_size(const Size2i &p_size);
	Size2i get_size() const;

	void set_offset(const Vector2 &p_offset);
	Vector2 get_offset() const;

	void set_cell_size(const Size2 &p_cell_size);
	Size2 get_cell_size() const;

	void set_cell_shape(CellShape p_cell_shape);
	CellShape get_cell_shape() const;

	void update();

	bool is_in_bounds(int32_t p_x, int32_t p_y) const;
	bool is_in_boundsv(const Vector2i &p_id) const;
	bool is_dirty() const;

	void set_jumping_enabled(bool p_enabled);
	bool is_jumping_enabled() const;

	void set_diagonal_mode(DiagonalMode p_diagonal_mode);
	DiagonalMode get_diagonal_mode() const;

	void set_default_compute_heuristic(Heuristic p_heuristic);
	Heuristic get_default_compute_heuristic() const;

	void set_default_estimate_heuristic(Heuristic p_heuristic);
	Heuristic get_default_estimate_heuristic() const;

	void set_point_solid(const Vector2i &p_id, bool p_solid = true);
	bool is_point_solid(const Vector2i &p_id) const;

	void set_point_weight_scale(const Vector2i &p_id, real_t p_weight_scale);
	real_t get_point_weight_scale(const Vector2i &p_id) const;

	void fill_solid_region(const Rect2i &p_region, bool p_solid = true);
	void fill_weight_scale_region(const Rect2i &p_region, real_t p_weight_scale);

	void clear();

	Vector2 get_point_position(const Vector2i &p_id) const;
	TypedArray<Dictionary> get_point_data_in_region(const Rect2i &p_region) const;
	Vector<Vector2> get_point_path(const Vector2i &p_from, const Vector2i &p_to, bool p_allow_partial_path = false);
	TypedArray<Vector2i> get_id_path(const Vector2i &p_from, const Vector2i &p_to, bool p_allow_partial_path = false);
};
