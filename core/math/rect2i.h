#pragma once

// Axis-aligned integer rectangle. Arithmetic wraps in two's complement without a report.
// Point containment is half-open: left and top edges in, right and bottom edges out.

#include "core/math/math_defs.h"
#include "core/math/vector2i.h"

class String;
struct Rect2;

struct Rect2i {
	Point2i position;
	Size2i size;

	_FORCE_INLINE_ Vector2i get_end() const { return position + size; }

	// Each half truncated toward zero.
	_FORCE_INLINE_ Vector2i get_center() const { return position + (size / 2); }

	int32_t get_area() const { return Vector2i::wrap_mul(size.x, size.y); }
	_FORCE_INLINE_ bool has_area() const { return size.x > 0 && size.y > 0; }

	inline bool intersects(const Rect2i &p_rect) const {
		const Vector2i end = get_end();
		const Vector2i b_end = p_rect.get_end();
		if (position.x >= b_end.x) {
			return false;
		}
		if (end.x <= p_rect.position.x) {
			return false;
		}
		if (position.y >= b_end.y) {
			return false;
		}
		if (end.y <= p_rect.position.y) {
			return false;
		}
		return true;
	}

	inline bool encloses(const Rect2i &p_rect) const {
		const Vector2i end = get_end();
		const Vector2i b_end = p_rect.get_end();
		return (p_rect.position.x >= position.x) && (p_rect.position.y >= position.y) &&
				(b_end.x <= end.x) && (b_end.y <= end.y);
	}

	// The zero rectangle when the two do not overlap (touching ones included).
	inline Rect2i intersection(const Rect2i &p_rect) const {
		Rect2i new_rect = p_rect;
		if (!intersects(new_rect)) {
			return Rect2i();
		}
		new_rect.position = p_rect.position.max(position);
		Point2i p_rect_end = p_rect.get_end();
		Point2i end = get_end();
		new_rect.size = p_rect_end.min(end) - new_rect.position;
		return new_rect;
	}

	inline Rect2i merge(const Rect2i &p_rect) const {
		Rect2i new_rect;
		new_rect.position = p_rect.position.min(position);
		new_rect.size = p_rect.get_end().max(get_end());
		new_rect.size = new_rect.size - new_rect.position; // Make relative again.
		return new_rect;
	}

	bool has_point(const Point2i &p_point) const {
		if (p_point.x < position.x) {
			return false;
		}
		if (p_point.y < position.y) {
			return false;
		}
		const Vector2i end = get_end();
		if (p_point.x >= end.x) {
			return false;
		}
		if (p_point.y >= end.y) {
			return false;
		}
		return true;
	}

	bool operator==(const Rect2i &p_rect) const { return position == p_rect.position && size == p_rect.size; }
	bool operator!=(const Rect2i &p_rect) const { return position != p_rect.position || size != p_rect.size; }

	Rect2i grow(int32_t p_amount) const { return grow_individual(p_amount, p_amount, p_amount, p_amount); }

	inline Rect2i grow_side(Side p_side, int32_t p_amount) const {
		Rect2i g = *this;
		g = g.grow_individual((SIDE_LEFT == p_side) ? p_amount : 0,
				(SIDE_TOP == p_side) ? p_amount : 0,
				(SIDE_RIGHT == p_side) ? p_amount : 0,
				(SIDE_BOTTOM == p_side) ? p_amount : 0);
		return g;
	}

	inline Rect2i grow_individual(int32_t p_left, int32_t p_top, int32_t p_right, int32_t p_bottom) const {
		Rect2i g = *this;
		g.position.x = Vector2i::wrap_sub(g.position.x, p_left);
		g.position.y = Vector2i::wrap_sub(g.position.y, p_top);
		g.size.x = Vector2i::wrap_add(g.size.x, Vector2i::wrap_add(p_left, p_right));
		g.size.y = Vector2i::wrap_add(g.size.y, Vector2i::wrap_add(p_top, p_bottom));
		return g;
	}

	inline Rect2i expand(const Vector2i &p_vector) const {
		Rect2i r = *this;
		r.expand_to(p_vector);
		return r;
	}

	inline void expand_to(const Point2i &p_vector) {
		Point2i begin = position;
		Point2i end = get_end();

		if (p_vector.x < begin.x) {
			begin.x = p_vector.x;
		}
		if (p_vector.y < begin.y) {
			begin.y = p_vector.y;
		}

		if (p_vector.x > end.x) {
			end.x = p_vector.x;
		}
		if (p_vector.y > end.y) {
			end.y = p_vector.y;
		}

		position = begin;
		size = end - begin;
	}

	_FORCE_INLINE_ Rect2i abs() const {
		return Rect2i(position + size.mini(0), size.abs());
	}

	operator String() const;
	operator Rect2() const;

	Rect2i() {}
	Rect2i(int32_t p_x, int32_t p_y, int32_t p_width, int32_t p_height) :
			position(Point2i(p_x, p_y)),
			size(Size2i(p_width, p_height)) {
	}
	Rect2i(const Point2i &p_pos, const Size2i &p_size) :
			position(p_pos),
			size(p_size) {
	}
};
