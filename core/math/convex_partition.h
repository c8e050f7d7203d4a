#pragma once

// Convex partition of polygons with holes: holes are first joined to an outline by a
// two-way cut, each outline is cut into triangles by ear clipping, and neighbouring
// pieces are then merged while the result stays convex (Hertel-Mehlhorn). The number of
// pieces is at most four times the minimum.

#include "core/math/vector2.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

class ConvexPartition {
public:
	enum Orientation {
		ORIENTATION_CW = -1,
		ORIENTATION_NONE = 0,
		ORIENTATION_CCW = 1,
	};

	struct Polygon {
		Vector<Vector2> points;
		bool hole = false;
	};

	// Twice the signed area, positive for counter-clockwise corners (y up); computed in
	// double precision.
	static double signed_area_2(const Vector<Vector2> &p_points);
	// ORIENTATION_NONE when the area is zero (or not a number).
	static Orientation get_orientation(const Vector<Vector2> &p_points);
	// Reverses the corners when they wind the other way; a polygon whose winding cannot
	// be told keeps its order.
	static void set_orientation(Vector<Vector2> &r_points, Orientation p_orientation);

	// Outlines must wind counter-clockwise and holes clockwise. Appends the convex pieces
	// to r_parts, each counter-clockwise. Fails (returning false, r_parts then unspecified)
	// for a polygon of fewer than three corners, a hole that cannot be joined to any
	// outline, or an outline that cannot be cut into ears.
	static bool partition_hm(const LocalVector<Polygon> &p_polygons, Vector<Vector<Vector2>> &r_parts);

	// Ear clipping of one counter-clockwise outline; three indices into p_points per
	// triangle. Corners at equal positions (the two sides of a hole cut) are allowed.
	static bool triangulate_ec(const Vector<Vector2> &p_points, LocalVector<int> &r_triangles);

private:
	static bool _remove_holes(const LocalVector<Polygon> &p_polygons, LocalVector<Vector<Vector2>> &r_outlines);
	static void _partition_outline(const Vector<Vector2> &p_points, const LocalVector<int> &p_triangles, Vector<Vector<Vector2>> &r_parts);
};
