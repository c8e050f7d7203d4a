#include "core/math/a_star_grid_2d.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"

#include <cmath>

static const char *GRID_NOT_INITIALIZED = "Grid is not initialized. Call the update method.";

real_t AStarGrid2D::heuristic(Heuristic p_heuristic, const Vector2i &p_from, const Vector2i &p_to) {
	const real_t dx = (real_t)std::abs(p_to.x - p_from.x);
	const real_t dy = (real_t)std::abs(p_to.y - p_from.y);
	switch (p_heuristic) {
		case HEURISTIC_MANHATTAN:
			return dx + dy;
		case HEURISTIC_OCTILE: {
			const real_t F = 0.41421357f; // sqrt(2) - 1, as a 32-bit float.
			return (dx < dy) ? F * dx + dy : F * dy + dx;
		}
		case HEURISTIC_CHEBYSHEV:
			return MAX(dx, dy);
		case HEURISTIC_EUCLIDEAN:
		default:
			return std::sqrt(dx * dx + dy * dy);
	}
}

// The solid flags of a region and its border must be addressable with 32-bit
// indices, and the region's far corner must fit in 32 bits.
bool AStarGrid2D::_region_fits(const Rect2i &p_region) {
	const int64_t end_x = (int64_t)p_region.position.x + p_region.size.x;
	const int64_t end_y = (int64_t)p_region.position.y + p_region.size.y;
	if (end_x > INT32_MAX || end_y > INT32_MAX || (int64_t)p_region.position.x - 1 < INT32_MIN || (int64_t)p_region.position.y - 1 < INT32_MIN) {
		return false;
	}
	return ((int64_t)p_region.size.x + 2) * ((int64_t)p_region.size.y + 2) <= (int64_t)INT32_MAX;
}

void AStarGrid2D::set_region(const Rect2i &p_region) {
	ERR_FAIL_COND(p_region.size.x < 0 || p_region.size.y < 0);
	ERR_FAIL_COND_MSG(!_region_fits(p_region), "Grid region is too large.");
	if (p_region != region) {
		region = p_region;
		dirty = true;
	}
}

Rect2i AStarGrid2D::get_region() const {
	return region;
}

void AStarGrid2D::set_size(const Size2i &p_size) {
	WARN_DEPRECATED_MSG(R"(The "size" property is deprecated, use "region" instead.)");
	ERR_FAIL_COND(p_size.x < 0 || p_size.y < 0);
	ERR_FAIL_COND_MSG(!_region_fits(Rect2i(region.position, p_size)), "Grid region is too large.");
	if (p_size != region.size) {
		region.size = p_size;
		dirty = true;
	}
}

Size2i AStarGrid2D::get_size() const {
	return region.size;
}

void AStarGrid2D::set_offset(const Vector2 &p_offset) {
	if (!offset.is_equal_approx(p_offset)) {
		offset = p_offset;
		dirty = true;
	}
}

Vector2 AStarGrid2D::get_offset() const {
	return offset;
}

void AStarGrid2D::set_cell_size(const Size2 &p_cell_size) {
	if (!cell_size.is_equal_approx(p_cell_size)) {
		cell_size = p_cell_size;
		dirty = true;
	}
}

Size2 AStarGrid2D::get_cell_size() const {
	return cell_size;
}

void AStarGrid2D::set_cell_shape(CellShape p_cell_shape) {
	if (cell_shape == p_cell_shape) {
		return;
	}
	ERR_FAIL_INDEX(p_cell_shape, CellShape::CELL_SHAPE_MAX);
	cell_shape = p_cell_shape;
	dirty = true;
}

AStarGrid2D::CellShape AStarGrid2D::get_cell_shape() const {
	return cell_shape;
}

void AStarGrid2D::update() {
	if (!dirty) {
		return;
	}

	cells.clear();
	solid_grid.clear();

	const int64_t end_x = (int64_t)region.position.x + region.size.x;
	const int64_t end_y = (int64_t)region.position.y + region.size.y;
	const Vector2 half_cell_size = cell_size / 2;

	solid_grid.reserve((uint32_t)(((int64_t)region.size.x + 2) * ((int64_t)region.size.y + 2)));
	cells.reserve((uint32_t)region.size.y);

	// Top border row.
	for (int64_t x = region.position.x - 1; x <= end_x; x++) {
		solid_grid.push_back(true);
	}
	for (int64_t y = region.position.y; y < end_y; y++) {
		LocalVector<Point> line;
		line.reserve((uint32_t)region.size.x);
		solid_grid.push_back(true); // Left border.
		for (int64_t x = region.position.x; x < end_x; x++) {
			Vector2 v = offset;
			const real_t fx = (real_t)x;
			const real_t fy = (real_t)y;
			switch (cell_shape) {
				case CELL_SHAPE_ISOMETRIC_RIGHT:
					v += Vector2((real_t)(x + y) * half_cell_size.x + half_cell_size.x, (real_t)(y - x) * half_cell_size.y + half_cell_size.y);
					break;
				case CELL_SHAPE_ISOMETRIC_DOWN:
					v += Vector2((real_t)(x - y) * half_cell_size.x + half_cell_size.x, (real_t)(x + y) * half_cell_size.y + half_cell_size.y);
					break;
				case CELL_SHAPE_SQUARE:
				default:
					v += Vector2(fx * cell_size.x, fy * cell_size.y);
					break;
			}
			line.push_back(Point(Vector2i((int32_t)x, (int32_t)y), v));
			solid_grid.push_back(false);
		}
		solid_grid.push_back(true); // Right border.
		cells.push_back(std::move(line));
	}
	// Bottom border row.
	for (int64_t x = region.position.x - 1; x <= end_x; x++) {
		solid_grid.push_back(true);
	}
	dirty = false;
}

bool AStarGrid2D::is_in_bounds(int32_t p_x, int32_t p_y) const {
	return region.has_point(Vector2i(p_x, p_y));
}

bool AStarGrid2D::is_in_boundsv(const Vector2i &p_id) const {
	return region.has_point(p_id);
}

bool AStarGrid2D::is_dirty() const {
	return dirty;
}

void AStarGrid2D::set_jumping_enabled(bool p_enabled) {
	jumping_enabled = p_enabled;
}

bool AStarGrid2D::is_jumping_enabled() const {
	return jumping_enabled;
}

void AStarGrid2D::set_diagonal_mode(DiagonalMode p_diagonal_mode) {
	ERR_FAIL_INDEX((int)p_diagonal_mode, (int)DIAGONAL_MODE_MAX);
	diagonal_mode = p_diagonal_mode;
}

AStarGrid2D::DiagonalMode AStarGrid2D::get_diagonal_mode() const {
	return diagonal_mode;
}

void AStarGrid2D::set_default_compute_heuristic(Heuristic p_heuristic) {
	ERR_FAIL_INDEX((int)p_heuristic, (int)HEURISTIC_MAX);
	default_compute_heuristic = p_heuristic;
}

AStarGrid2D::Heuristic AStarGrid2D::get_default_compute_heuristic() const {
	return default_compute_heuristic;
}

void AStarGrid2D::set_default_estimate_heuristic(Heuristic p_heuristic) {
	ERR_FAIL_INDEX((int)p_heuristic, (int)HEURISTIC_MAX);
	default_estimate_heuristic = p_heuristic;
}

AStarGrid2D::Heuristic AStarGrid2D::get_default_estimate_heuristic() const {
	return default_estimate_heuristic;
}

void AStarGrid2D::set_point_solid(const Vector2i &p_id, bool p_solid) {
	ERR_FAIL_COND_MSG(dirty, GRID_NOT_INITIALIZED);
	ERR_FAIL_COND_MSG(!is_in_boundsv(p_id), vformat("Can't set if point is disabled. Point %s out of bounds %s.", p_id, region));
	solid_grid[(uint32_t)_solid_index(p_id.x, p_id.y)] = p_solid;
}

bool AStarGrid2D::is_point_solid(const Vector2i &p_id) const {
	ERR_FAIL_COND_V_MSG(dirty, false, GRID_NOT_INITIALIZED);
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_id), false, vformat("Can't get if point is disabled. Point %s out of bounds %s.", p_id, region));
	return solid_grid[(uint32_t)_solid_index(p_id.x, p_id.y)];
}

void AStarGrid2D::set_point_weight_scale(const Vector2i &p_id, real_t p_weight_scale) {
	ERR_FAIL_COND_MSG(dirty, GRID_NOT_INITIALIZED);
	ERR_FAIL_COND_MSG(!is_in_boundsv(p_id), vformat("Can't set point's weight scale. Point %s out of bounds %s.", p_id, region));
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, vformat("Can't set point's weight scale less than 0.0: %f.", p_weight_scale));
	_get_point_unchecked(p_id)->weight_scale = p_weight_scale;
}

real_t AStarGrid2D::get_point_weight_scale(const Vector2i &p_id) const {
	ERR_FAIL_COND_V_MSG(dirty, 0, GRID_NOT_INITIALIZED);
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_id), 0, vformat("Can't get point's weight scale. Point %s out of bounds %s.", p_id, region));
	return cells[(uint32_t)(p_id.y - region.position.y)][(uint32_t)(p_id.x - region.position.x)].weight_scale;
}

void AStarGrid2D::fill_solid_region(const Rect2i &p_region, bool p_solid) {
	ERR_FAIL_COND_MSG(dirty, GRID_NOT_INITIALIZED);

	const Rect2i safe_region = p_region.intersection(region);
	const int64_t end_x = (int64_t)safe_region.position.x + safe_region.size.x;
	const int64_t end_y = (int64_t)safe_region.position.y + safe_region.size.y;
	for (int64_t y = safe_region.position.y; y < end_y; y++) {
		for (int64_t x = safe_region.position.x; x < end_x; x++) {
			solid_grid[(uint32_t)_solid_index(x, y)] = p_solid;
		}
	}
}

void AStarGrid2D::fill_weight_scale_region(const Rect2i &p_region, real_t p_weight_scale) {
	ERR_FAIL_COND_MSG(dirty, GRID_NOT_INITIALIZED);
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, vformat("Can't set point's weight scale less than 0.0: %f.", p_weight_scale));

	const Rect2i safe_region = p_region.intersection(region);
	const int64_t end_x = (int64_t)safe_region.position.x + safe_region.size.x;
	const int64_t end_y = (int64_t)safe_region.position.y + safe_region.size.y;
	for (int64_t y = safe_region.position.y; y < end_y; y++) {
		for (int64_t x = safe_region.position.x; x < end_x; x++) {
			_get_point_unchecked(x, y)->weight_scale = p_weight_scale;
		}
	}
}

AStarGrid2D::Point *AStarGrid2D::_scan(int64_t p_x, int64_t p_y, int64_t p_dx, int64_t p_dy, bool p_inclusive) {
	// Side cells are anchored at (p_x, p_y); the examined cell runs one step
	// ahead of them in the inclusive form. The solid border ends every scan.
	const int64_t step = p_inclusive ? 1 : 0;
	for (int64_t k = 0;; k++) {
		const int64_t bx = p_x + k * p_dx;
		const int64_t by = p_y + k * p_dy;
		const int64_t cx = bx + step * p_dx;
		const int64_t cy = by + step * p_dy;
		if (!_is_walkable(cx, cy)) {
			return nullptr;
		}
		if (goal_point->id.x == cx && goal_point->id.y == cy) {
			return goal_point;
		}
		const int64_t nbx = bx + p_dx;
		const int64_t nby = by + p_dy;
		if ((!_is_walkable(bx - p_dy, by - p_dx) && _is_walkable(nbx - p_dy, nby - p_dx)) ||
				(!_is_walkable(bx + p_dy, by + p_dx) && _is_walkable(nbx + p_dy, nby + p_dx))) {
			return _get_point_unchecked(cx, cy);
		}
	}
}

AStarGrid2D::Point *AStarGrid2D::_jump(Point *p_from, Point *p_to) {
	int64_t x = p_to->id.x;
	int64_t y = p_to->id.y;
	const int64_t dx = (int64_t)p_to->id.x - p_from->id.x;
	const int64_t dy = (int64_t)p_to->id.y - p_from->id.y;

	switch (diagonal_mode) {
		case DIAGONAL_MODE_ALWAYS:
		case DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE: {
			if (dx == 0 || dy == 0) {
				return _scan(x, y, dx, dy, false);
			}
			while (true) {
				if (!_is_walkable(x, y)) {
					return nullptr;
				}
				if (diagonal_mode == DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE && !_is_walkable(x, y - dy) && !_is_walkable(x - dx, y)) {
					return nullptr;
				}
				if (goal_point->id.x == x && goal_point->id.y == y) {
					return goal_point;
				}
				if (_is_walkable(x - dx, y + dy) && !_is_walkable(x - dx, y)) {
					return _get_point_unchecked(x, y);
				}
				if (_is_walkable(x + dx, y - dy) && !_is_walkable(x, y - dy)) {
					return _get_point_unchecked(x, y);
				}
				if (_scan(x + dx, y, dx, 0, false) != nullptr || _scan(x, y + dy, 0, dy, false) != nullptr) {
					return _get_point_unchecked(x, y);
				}
				x += dx;
				y += dy;
			}
		} break;
		case DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES: {
			if (dx == 0 || dy == 0) {
				return _scan(p_from->id.x, p_from->id.y, dx, dy, true);
			}
			while (true) {
				if (!_is_walkable(x, y) || !_is_walkable(x, y - dy) || !_is_walkable(x - dx, y)) {
					return nullptr;
				}
				if (goal_point->id.x == x && goal_point->id.y == y) {
					return goal_point;
				}
				if ((_is_walkable(x + dx, y + dy) && !_is_walkable(x, y + dy)) || !_is_walkable(x + dx, y)) {
					return _get_point_unchecked(x, y);
				}
				if (_scan(x, y, dx, 0, false) != nullptr || _scan(x, y, 0, dy, false) != nullptr) {
					return _get_point_unchecked(x, y);
				}
				x += dx;
				y += dy;
			}
		} break;
		case DIAGONAL_MODE_NEVER:
		default: {
			if (dy == 0) {
				return _scan(p_from->id.x, p_from->id.y, dx, 0, true);
			}
			while (true) {
				if (!_is_walkable(x, y)) {
					return nullptr;
				}
				if (goal_point->id.x == x && goal_point->id.y == y) {
					return goal_point;
				}
				if (_is_walkable(x - 1, y) && !_is_walkable(x - 1, y - dy)) {
					return _get_point_unchecked(x, y);
				}
				if (_is_walkable(x + 1, y) && !_is_walkable(x + 1, y - dy)) {
					return _get_point_unchecked(x, y);
				}
				if (_scan(x, y, 1, 0, true) != nullptr || _scan(x, y, -1, 0, true) != nullptr) {
					return _get_point_unchecked(x, y);
				}
				y += dy;
			}
		} break;
	}
	return nullptr;
}

void AStarGrid2D::_get_nbors(Point *p_point, LocalVector<Point *> &r_nbors) {
	bool ts0 = false, td0 = false,
		 ts1 = false, td1 = false,
		 ts2 = false, td2 = false,
		 ts3 = false, td3 = false;

	Point *left = nullptr;
	Point *right = nullptr;
	Point *top = nullptr;
	Point *bottom = nullptr;

	Point *top_left = nullptr;
	Point *top_right = nullptr;
	Point *bottom_left = nullptr;
	Point *bottom_right = nullptr;

	const int64_t x = p_point->id.x;
	const int64_t y = p_point->id.y;
	const int64_t end_x = (int64_t)region.position.x + region.size.x;
	const int64_t end_y = (int64_t)region.position.y + region.size.y;

	const bool has_left = x > region.position.x;
	const bool has_right = x + 1 < end_x;
	const bool has_top = y > region.position.y;
	const bool has_bottom = y + 1 < end_y;

	if (has_top) {
		top = _get_point_unchecked(x, y - 1);
		if (has_left) {
			top_left = _get_point_unchecked(x - 1, y - 1);
		}
		if (has_right) {
			top_right = _get_point_unchecked(x + 1, y - 1);
		}
	}
	if (has_right) {
		right = _get_point_unchecked(x + 1, y);
	}
	if (has_bottom) {
		bottom = _get_point_unchecked(x, y + 1);
		if (has_left) {
			bottom_left = _get_point_unchecked(x - 1, y + 1);
		}
		if (has_right) {
			bottom_right = _get_point_unchecked(x + 1, y + 1);
		}
	}
	if (has_left) {
		left = _get_point_unchecked(x - 1, y);
	}

	if (top && _is_walkable(x, y - 1)) {
		r_nbors.push_back(top);
		ts0 = true;
	}
	if (right && _is_walkable(x + 1, y)) {
		r_nbors.push_back(right);
		ts1 = true;
	}
	if (bottom && _is_walkable(x, y + 1)) {
		r_nbors.push_back(bottom);
		ts2 = true;
	}
	if (left && _is_walkable(x - 1, y)) {
		r_nbors.push_back(left);
		ts3 = true;
	}

	switch (diagonal_mode) {
		case DIAGONAL_MODE_ALWAYS: {
			td0 = true;
			td1 = true;
			td2 = true;
			td3 = true;
		} break;
		case DIAGONAL_MODE_NEVER: {
		} break;
		case DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE: {
			td0 = ts3 || ts0;
			td1 = ts0 || ts1;
			td2 = ts1 || ts2;
			td3 = ts2 || ts3;
		} break;
		case DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES: {
			td0 = ts3 && ts0;
			td1 = ts0 && ts1;
			td2 = ts1 && ts2;
			td3 = ts2 && ts3;
		} break;
		default:
			break;
	}

	if (td0 && top_left && _is_walkable(x - 1, y - 1)) {
		r_nbors.push_back(top_left);
	}
	if (td1 && top_right && _is_walkable(x + 1, y - 1)) {
		r_nbors.push_back(top_right);
	}
	if (td2 && bottom_right && _is_walkable(x + 1, y + 1)) {
		r_nbors.push_back(bottom_right);
	}
	if (td3 && bottom_left && _is_walkable(x - 1, y + 1)) {
		r_nbors.push_back(bottom_left);
	}
}

bool AStarGrid2D::_solve(Point *p_begin_point, Point *p_end_point, bool p_allow_partial_path) {
	search_id++;
	closest_point = nullptr;

	if (!_is_walkable(p_end_point->id.x, p_end_point->id.y) && !p_allow_partial_path) {
		return false;
	}

	bool found_route = false;

	LocalVector<Point *> open_list;
	LocalVector<Point *> nbors;

	p_begin_point->g_score = 0;
	p_begin_point->f_score = _estimate_cost(p_begin_point->id, p_end_point->id);
	p_begin_point->partial_g_score = 0;
	p_begin_point->partial_h_score = _estimate_cost(p_begin_point->id, p_end_point->id);
	open_list.push_back(p_begin_point);
	goal_point = p_end_point;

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

		nbors.clear();
		_get_nbors(p, nbors);

		for (Point *e : nbors) {
			real_t weight_scale = 1.0;

			if (jumping_enabled) {
				// Jump points ignore the weights of the cells they skip.
				e = _jump(p, e);
				if (!e || e->closed_search == search_id) {
					continue;
				}
			} else {
				if (!_is_walkable(e->id.x, e->id.y) || e->closed_search == search_id) {
					continue;
				}
				weight_scale = e->weight_scale;
			}

			const real_t tentative_g_score = p->g_score + _compute_cost(p->id, e->id) * weight_scale;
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
			e->f_score = e->g_score + _estimate_cost(e->id, p_end_point->id);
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

real_t AStarGrid2D::_estimate_cost(const Vector2i &p_from_id, const Vector2i &p_end_id) {
	real_t scripted = 0;
	if (_zvvirtual__estimate_cost_call(&scripted, p_from_id, p_end_id)) {
		return scripted;
	}
	return heuristic(default_estimate_heuristic, p_from_id, p_end_id);
}

real_t AStarGrid2D::_compute_cost(const Vector2i &p_from_id, const Vector2i &p_to_id) {
	real_t scripted = 0;
	if (_zvvirtual__compute_cost_call(&scripted, p_from_id, p_to_id)) {
		return scripted;
	}
	return heuristic(default_compute_heuristic, p_from_id, p_to_id);
}

void AStarGrid2D::clear() {
	cells.clear();
	region = Rect2i();
}

Vector2 AStarGrid2D::get_point_position(const Vector2i &p_id) const {
	ERR_FAIL_COND_V_MSG(dirty, Vector2(), GRID_NOT_INITIALIZED);
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_id), Vector2(), vformat("Can't get point's position. Point %s out of bounds %s.", p_id, region));
	return cells[(uint32_t)(p_id.y - region.position.y)][(uint32_t)(p_id.x - region.position.x)].position;
}

TypedArray<Dictionary> AStarGrid2D::get_point_data_in_region(const Rect2i &p_region) const {
	ERR_FAIL_COND_V_MSG(dirty, TypedArray<Dictionary>(), GRID_NOT_INITIALIZED);
	const Rect2i inter_region = region.intersection(p_region);

	const int64_t end_x = (int64_t)inter_region.position.x + inter_region.size.x;
	const int64_t end_y = (int64_t)inter_region.position.y + inter_region.size.y;
	TypedArray<Dictionary> data;

	for (int64_t y = inter_region.position.y; y < end_y; y++) {
		for (int64_t x = inter_region.position.x; x < end_x; x++) {
			const Point &p = cells[(uint32_t)(y - region.position.y)][(uint32_t)(x - region.position.x)];

			Dictionary dict;
			dict["id"] = p.id;
			dict["position"] = p.position;
			dict["solid"] = (bool)solid_grid[(uint32_t)_solid_index(x, y)];
			dict["weight_scale"] = p.weight_scale;
			data.push_back(dict);
		}
	}
	return data;
}

Vector<Vector2> AStarGrid2D::get_point_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path) {
	ERR_FAIL_COND_V_MSG(dirty, Vector<Vector2>(), GRID_NOT_INITIALIZED);
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_from_id), Vector<Vector2>(), vformat("Can't get id path. Point %s out of bounds %s.", p_from_id, region));
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_to_id), Vector<Vector2>(), vformat("Can't get id path. Point %s out of bounds %s.", p_to_id, region));

	Point *a = _get_point_unchecked(p_from_id);
	Point *b = _get_point_unchecked(p_to_id);

	if (a == b) {
		Vector<Vector2> ret;
		ret.push_back(a->position);
		return ret;
	}

	Point *begin_point = a;
	Point *end_point = b;

	bool found_route = _solve(begin_point, end_point, p_allow_partial_path);
	if (!found_route) {
		if (!p_allow_partial_path || closest_point == nullptr) {
			return Vector<Vector2>();
		}
		end_point = closest_point;
	}

	return _astar_trace_path<Vector2>(begin_point, end_point, [](const Point *p_point) { return p_point->position; });
}

TypedArray<Vector2i> AStarGrid2D::get_id_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path) {
	ERR_FAIL_COND_V_MSG(dirty, TypedArray<Vector2i>(), GRID_NOT_INITIALIZED);
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_from_id), TypedArray<Vector2i>(), vformat("Can't get id path. Point %s out of bounds %s.", p_from_id, region));
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_to_id), TypedArray<Vector2i>(), vformat("Can't get id path. Point %s out of bounds %s.", p_to_id, region));

	Point *a = _get_point_unchecked(p_from_id);
	Point *b = _get_point_unchecked(p_to_id);

	if (a == b) {
		TypedArray<Vector2i> ret;
		ret.push_back(a->id);
		return ret;
	}

	Point *begin_point = a;
	Point *end_point = b;

	bool found_route = _solve(begin_point, end_point, p_allow_partial_path);
	if (!found_route) {
		if (!p_allow_partial_path || closest_point == nullptr) {
			return TypedArray<Vector2i>();
		}
		end_point = closest_point;
	}

	Point *p = end_point;
	int64_t pc = 1;
	while (p != begin_point) {
		pc++;
		p = p->prev_point;
	}

	TypedArray<Vector2i> path;
	path.resize(pc);
	p = end_point;
	int64_t idx = pc - 1;
	while (p != begin_point) {
		path[idx--] = p->id;
		p = p->prev_point;
	}
	path[0] = p->id;
	return path;
}

void AStarGrid2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_region", "region"), &AStarGrid2D::set_region);
	ClassDB::bind_method(D_METHOD("get_region"), &AStarGrid2D::get_region);
	ClassDB::bind_method(D_METHOD("set_size", "size"), &AStarGrid2D::set_size);
	ClassDB::bind_method(D_METHOD("get_size"), &AStarGrid2D::get_size);
	ClassDB::bind_method(D_METHOD("set_offset", "offset"), &AStarGrid2D::set_offset);
	ClassDB::bind_method(D_METHOD("get_offset"), &AStarGrid2D::get_offset);
	ClassDB::bind_method(D_METHOD("set_cell_size", "cell_size"), &AStarGrid2D::set_cell_size);
	ClassDB::bind_method(D_METHOD("get_cell_size"), &AStarGrid2D::get_cell_size);
	ClassDB::bind_method(D_METHOD("set_cell_shape", "cell_shape"), &AStarGrid2D::set_cell_shape);
	ClassDB::bind_method(D_METHOD("get_cell_shape"), &AStarGrid2D::get_cell_shape);
	ClassDB::bind_method(D_METHOD("is_in_bounds", "x", "y"), &AStarGrid2D::is_in_bounds);
	ClassDB::bind_method(D_METHOD("is_in_boundsv", "id"), &AStarGrid2D::is_in_boundsv);
	ClassDB::bind_method(D_METHOD("is_dirty"), &AStarGrid2D::is_dirty);
	ClassDB::bind_method(D_METHOD("update"), &AStarGrid2D::update);
	ClassDB::bind_method(D_METHOD("set_jumping_enabled", "enabled"), &AStarGrid2D::set_jumping_enabled);
	ClassDB::bind_method(D_METHOD("is_jumping_enabled"), &AStarGrid2D::is_jumping_enabled);
	ClassDB::bind_method(D_METHOD("set_diagonal_mode", "diagonal_mode"), &AStarGrid2D::set_diagonal_mode);
	ClassDB::bind_method(D_METHOD("get_diagonal_mode"), &AStarGrid2D::get_diagonal_mode);
	ClassDB::bind_method(D_METHOD("set_default_compute_heuristic", "heuristic"), &AStarGrid2D::set_default_compute_heuristic);
	ClassDB::bind_method(D_METHOD("get_default_compute_heuristic"), &AStarGrid2D::get_default_compute_heuristic);
	ClassDB::bind_method(D_METHOD("set_default_estimate_heuristic", "heuristic"), &AStarGrid2D::set_default_estimate_heuristic);
	ClassDB::bind_method(D_METHOD("get_default_estimate_heuristic"), &AStarGrid2D::get_default_estimate_heuristic);
	ClassDB::bind_method(D_METHOD("set_point_solid", "id", "solid"), &AStarGrid2D::set_point_solid, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("is_point_solid", "id"), &AStarGrid2D::is_point_solid);
	ClassDB::bind_method(D_METHOD("set_point_weight_scale", "id", "weight_scale"), &AStarGrid2D::set_point_weight_scale);
	ClassDB::bind_method(D_METHOD("get_point_weight_scale", "id"), &AStarGrid2D::get_point_weight_scale);
	ClassDB::bind_method(D_METHOD("fill_solid_region", "region", "solid"), &AStarGrid2D::fill_solid_region, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("fill_weight_scale_region", "region", "weight_scale"), &AStarGrid2D::fill_weight_scale_region);
	ClassDB::bind_method(D_METHOD("clear"), &AStarGrid2D::clear);

	ClassDB::bind_method(D_METHOD("get_point_position", "id"), &AStarGrid2D::get_point_position);
	ClassDB::bind_method(D_METHOD("get_point_data_in_region", "region"), &AStarGrid2D::get_point_data_in_region);
	ClassDB::bind_method(D_METHOD("get_point_path", "from_id", "to_id", "allow_partial_path"), &AStarGrid2D::get_point_path, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_id_path", "from_id", "to_id", "allow_partial_path"), &AStarGrid2D::get_id_path, DEFVAL(false));

	ClassDB::bind_compatibility_method(D_METHOD("get_id_path", "from_id", "to_id"), &AStarGrid2D::_get_id_path_compat);
	ClassDB::bind_compatibility_method(D_METHOD("get_point_path", "from_id", "to_id"), &AStarGrid2D::_get_point_path_compat);

	typedef ZVVirtualCall<real_t(Vector2i, Vector2i)> Cost;
	ClassDB::add_virtual_method(get_class_static(), Cost::make_info("_estimate_cost", ZVVIRTUAL_CONST), true, { "from_id", "end_id" });
	ClassDB::add_virtual_method(get_class_static(), Cost::make_info("_compute_cost", ZVVIRTUAL_CONST), true, { "from_id", "to_id" });

	const StringName class_name = get_class_static();
	ClassDB::add_property(class_name, PropertyInfo(Variant::RECT2I, "region"), "set_region", "get_region");
	ClassDB::add_property(class_name, PropertyInfo(Variant::VECTOR2I, "size"), "set_size", "get_size");
	ClassDB::add_property(class_name, PropertyInfo(Variant::VECTOR2, "offset"), "set_offset", "get_offset");
	ClassDB::add_property(class_name, PropertyInfo(Variant::VECTOR2, "cell_size"), "set_cell_size", "get_cell_size");
	ClassDB::add_property(class_name, PropertyInfo(Variant::INT, "cell_shape", PROPERTY_HINT_ENUM, "Square,IsometricRight,IsometricDown"), "set_cell_shape", "get_cell_shape");
	ClassDB::add_property(class_name, PropertyInfo(Variant::BOOL, "jumping_enabled"), "set_jumping_enabled", "is_jumping_enabled");
	ClassDB::add_property(class_name, PropertyInfo(Variant::INT, "default_compute_heuristic", PROPERTY_HINT_ENUM, "Euclidean,Manhattan,Octile,Chebyshev"), "set_default_compute_heuristic", "get_default_compute_heuristic");
	ClassDB::add_property(class_name, PropertyInfo(Variant::INT, "default_estimate_heuristic", PROPERTY_HINT_ENUM, "Euclidean,Manhattan,Octile,Chebyshev"), "set_default_estimate_heuristic", "get_default_estimate_heuristic");
	ClassDB::add_property(class_name, PropertyInfo(Variant::INT, "diagonal_mode", PROPERTY_HINT_ENUM, "Always,Never,At Least One Walkable,Only If No Obstacles"), "set_diagonal_mode", "get_diagonal_mode");
	const StringName heuristic_enum = "Heuristic";
	ClassDB::bind_integer_constant(class_name, heuristic_enum, "HEURISTIC_EUCLIDEAN", HEURISTIC_EUCLIDEAN);
	ClassDB::bind_integer_constant(class_name, heuristic_enum, "HEURISTIC_MANHATTAN", HEURISTIC_MANHATTAN);
	ClassDB::bind_integer_constant(class_name, heuristic_enum, "HEURISTIC_OCTILE", HEURISTIC_OCTILE);
	ClassDB::bind_integer_constant(class_name, heuristic_enum, "HEURISTIC_CHEBYSHEV", HEURISTIC_CHEBYSHEV);
	ClassDB::bind_integer_constant(class_name, heuristic_enum, "HEURISTIC_MAX", HEURISTIC_MAX);

	const StringName diagonal_enum = "DiagonalMode";
	ClassDB::bind_integer_constant(class_name, diagonal_enum, "DIAGONAL_MODE_ALWAYS", DIAGONAL_MODE_ALWAYS);
	ClassDB::bind_integer_constant(class_name, diagonal_enum, "DIAGONAL_MODE_NEVER", DIAGONAL_MODE_NEVER);
	ClassDB::bind_integer_constant(class_name, diagonal_enum, "DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE", DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE);
	ClassDB::bind_integer_constant(class_name, diagonal_enum, "DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES", DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES);
	ClassDB::bind_integer_constant(class_name, diagonal_enum, "DIAGONAL_MODE_MAX", DIAGONAL_MODE_MAX);

	const StringName shape_enum = "CellShape";
	ClassDB::bind_integer_constant(class_name, shape_enum, "CELL_SHAPE_SQUARE", CELL_SHAPE_SQUARE);
	ClassDB::bind_integer_constant(class_name, shape_enum, "CELL_SHAPE_ISOMETRIC_RIGHT", CELL_SHAPE_ISOMETRIC_RIGHT);
	ClassDB::bind_integer_constant(class_name, shape_enum, "CELL_SHAPE_ISOMETRIC_DOWN", CELL_SHAPE_ISOMETRIC_DOWN);
	ClassDB::bind_integer_constant(class_name, shape_enum, "CELL_SHAPE_MAX", CELL_SHAPE_MAX);
}
