#include "core/math/rect2.h"

#include "core/math/transform_2d.h"
#include "core/string/ustring.h"

bool Rect2::intersects_segment(const Point2 &p_from, const Point2 &p_to, Point2 *r_pos, Point2 *r_normal) const {
	return box_intersects_segment<2>(position, size, p_from, p_to, r_pos, r_normal);
}

bool Rect2::intersects_transformed(const Transform2D &p_xform, const Rect2 &p_rect) const {
	// The parallelogram's corners.
	const Vector2 xf_points[4] = {
		p_xform.xform(p_rect.position),
		p_xform.xform(Vector2(p_rect.position.x + p_rect.size.x, p_rect.position.y)),
		p_xform.xform(Vector2(p_rect.position.x, p_rect.position.y + p_rect.size.y)),
		p_xform.xform(Vector2(p_rect.position.x + p_rect.size.x, p_rect.position.y + p_rect.size.y)),
	};

	// Quick rejections against this rectangle's edges; a parallelogram that only touches an
	// edge is rejected here.
	bool any_below_top = false;
	bool any_above_bottom = false;
	bool any_right_of_left = false;
	bool any_left_of_right = false;
	const Vector2 end = position + size;
	for (int i = 0; i < 4; i++) {
		any_below_top = any_below_top || xf_points[i].y > position.y;
		any_above_bottom = any_above_bottom || xf_points[i].y < end.y;
		any_right_of_left = any_right_of_left || xf_points[i].x > position.x;
		any_left_of_right = any_left_of_right || xf_points[i].x < end.x;
	}
	if (!any_below_top || !any_above_bottom || !any_right_of_left || !any_left_of_right) {
		return false;
	}

	const Vector2 xf_points2[4] = {
		position,
		Vector2(position.x + size.x, position.y),
		Vector2(position.x, position.y + size.y),
		Vector2(position.x + size.x, position.y + size.y),
	};

	// Separating axes: the two basis columns of the transform, not normalised.
	for (int axis_index = 0; axis_index < 2; axis_index++) {
		const Vector2 axis = p_xform.columns[axis_index];

		float maxa = axis.dot(xf_points2[0]);
		float mina = maxa;
		for (int i = 1; i < 4; i++) {
			float dp = axis.dot(xf_points2[i]);
			maxa = MAX(dp, maxa);
			mina = MIN(dp, mina);
		}

		float maxb = axis.dot(xf_points[0]);
		float minb = maxb;
		for (int i = 1; i < 4; i++) {
			float dp = axis.dot(xf_points[i]);
			maxb = MAX(dp, maxb);
			minb = MIN(dp, minb);
		}

		if (mina > maxb) {
			return false;
		}
		if (minb > maxa) {
			return false;
		}
	}

	return true;
}

Rect2::operator String() const {
	return "[P: " + String(position) + ", S: " + String(size) + "]";
}

Rect2i::operator String() const {
	return "[P: " + String(position) + ", S: " + String(size) + "]";
}
