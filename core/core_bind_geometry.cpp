#include "core/core_bind.h"

#include "core/math/geometry_2d.h"
#include "core/math/geometry_3d.h"
#include "core/math/triangulate.h"

namespace CoreBind {

////// Geometry2D //////

Geometry2D *Geometry2D::singleton = nullptr;

// Lists of polygons report their element type even when empty.
static TypedArray<PackedVector2Array> _polygons_to_array(const Vector<Vector<Point2>> &p_polygons) {
	TypedArray<PackedVector2Array> ret;
	for (const Vector<Point2> &polygon : p_polygons) {
		ret.push_back(PackedVector2Array(polygon));
	}
	return ret;
}

bool Geometry2D::is_point_in_circle(const Vector2 &p_point, const Vector2 &p_circle_pos, real_t p_circle_radius) {
	return p_point.distance_squared_to(p_circle_pos) <= p_circle_radius * p_circle_radius;
}

real_t Geometry2D::segment_intersects_circle(const Vector2 &p_from, const Vector2 &p_to, const Vector2 &p_circle_pos, real_t p_circle_radius) {
	return ::Geometry2D::segment_intersects_circle(p_from, p_to, p_circle_pos, p_circle_radius);
}

Variant Geometry2D::segment_intersects_segment(const Vector2 &p_from_a, const Vector2 &p_to_a, const Vector2 &p_from_b, const Vector2 &p_to_b) {
	Vector2 result;
	if (::Geometry2D::segment_intersects_segment(p_from_a, p_to_a, p_from_b, p_to_b, &result)) {
		return result;
	}
	return Variant();
}

Variant Geometry2D::line_intersects_line(const Vector2 &p_from_a, const Vector2 &p_dir_a, const Vector2 &p_from_b, const Vector2 &p_dir_b) {
	Vector2 result;
	if (::Geometry2D::line_intersects_line(p_from_a, p_dir_a, p_from_b, p_dir_b, result)) {
		return result;
	}
	return Variant();
}

PackedVector2Array Geometry2D::get_closest_points_between_segments(const Vector2 &p1, const Vector2 &q1, const Vector2 &p2, const Vector2 &q2) {
	Vector2 r1, r2;
	::Geometry2D::get_closest_points_between_segments(p1, q1, p2, q2, r1, r2);
	PackedVector2Array r;
	r.resize(2);
	r.set(0, r1);
	r.set(1, r2);
	return r;
}

Vector2 Geometry2D::get_closest_point_to_segment(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b) {
	return ::Geometry2D::get_closest_point_to_segment(p_point, p_a, p_b);
}

Vector2 Geometry2D::get_closest_point_to_segment_uncapped(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b) {
	return ::Geometry2D::get_closest_point_to_segment_uncapped(p_point, p_a, p_b);
}

bool Geometry2D::point_is_inside_triangle(const Vector2 &s, const Vector2 &a, const Vector2 &b, const Vector2 &c) const {
	return ::Geometry2D::point_is_inside_triangle(s, a, b, c);
}

bool Geometry2D::is_polygon_clockwise(const PackedVector2Array &p_polygon) {
	return ::Geometry2D::is_polygon_clockwise(p_polygon);
}

bool Geometry2D::is_point_in_polygon(const Point2 &p_point, const PackedVector2Array &p_polygon) {
	return ::Geometry2D::is_point_in_polygon(p_point, p_polygon);
}

PackedInt32Array Geometry2D::triangulate_polygon(const PackedVector2Array &p_polygon) {
	Vector<int> triangles;
	if (!Triangulate::triangulate_contour(p_polygon, triangles)) {
		return PackedInt32Array();
	}
	return triangles;
}

PackedInt32Array Geometry2D::triangulate_delaunay(const PackedVector2Array &p_points) {
	return ::Geometry2D::triangulate_delaunay(p_points);
}

PackedVector2Array Geometry2D::convex_hull(const PackedVector2Array &p_points) {
	return ::Geometry2D::convex_hull(p_points);
}

TypedArray<PackedVector2Array> Geometry2D::decompose_polygon_in_convex(const PackedVector2Array &p_polygon) {
	return _polygons_to_array(::Geometry2D::decompose_polygon_in_convex(p_polygon));
}

TypedArray<PackedVector2Array> Geometry2D::merge_polygons(const PackedVector2Array &p_polygon_a, const PackedVector2Array &p_polygon_b) {
	return _polygons_to_array(::Geometry2D::polypath_boolean_operation(::Geometry2D::OPERATION_UNION, p_polygon_a, p_polygon_b, false));
}

TypedArray<PackedVector2Array> Geometry2D::clip_polygons(const PackedVector2Array &p_polygon_a, const PackedVector2Array &p_polygon_b) {
	return _polygons_to_array(::Geometry2D::polypath_boolean_operation(::Geometry2D::OPERATION_DIFFERENCE, p_polygon_a, p_polygon_b, false));
}

TypedArray<PackedVector2Array> Geometry2D::intersect_polygons(const PackedVector2Array &p_polygon_a, const PackedVector2Array &p_polygon_b) {
	return _polygons_to_array(::Geometry2D::polypath_boolean_operation(::Geometry2D::OPERATION_INTERSECTION, p_polygon_a, p_polygon_b, false));
}

TypedArray<PackedVector2Array> Geometry2D::exclude_polygons(const PackedVector2Array &p_polygon_a, const PackedVector2Array &p_polygon_b) {
	return _polygons_to_array(::Geometry2D::polypath_boolean_operation(::Geometry2D::OPERATION_XOR, p_polygon_a, p_polygon_b, false));
}

TypedArray<PackedVector2Array> Geometry2D::clip_polyline_with_polygon(const PackedVector2Array &p_polyline, const PackedVector2Array &p_polygon) {
	return _polygons_to_array(::Geometry2D::polypath_boolean_operation(::Geometry2D::OPERATION_DIFFERENCE, p_polyline, p_polygon, true));
}

TypedArray<PackedVector2Array> Geometry2D::intersect_polyline_with_polygon(const PackedVector2Array &p_polyline, const PackedVector2Array &p_polygon) {
	return _polygons_to_array(::Geometry2D::polypath_boolean_operation(::Geometry2D::OPERATION_INTERSECTION, p_polyline, p_polygon, true));
}

// Scripts may pass any integer; the engine enumerations only hold their own values,
// so values outside them take the fallback the offsetting gives them (square joins,
// polygon ends) before they are converted.
static ::Geometry2D::PolyJoinType _join_type(int32_t p_join_type) {
	return (p_join_type == Geometry2D::JOIN_ROUND || p_join_type == Geometry2D::JOIN_MITER) ? ::Geometry2D::PolyJoinType(p_join_type) : ::Geometry2D::JOIN_SQUARE;
}

static ::Geometry2D::PolyEndType _end_type(int32_t p_end_type) {
	return (p_end_type >= Geometry2D::END_POLYGON && p_end_type <= Geometry2D::END_ROUND) ? ::Geometry2D::PolyEndType(p_end_type) : ::Geometry2D::END_POLYGON;
}

TypedArray<PackedVector2Array> Geometry2D::offset_polygon(const PackedVector2Array &p_polygon, real_t p_delta, PolyJoinType p_join_type) {
	return _polygons_to_array(::Geometry2D::polypath_offset(p_polygon, p_delta, _join_type(p_join_type), ::Geometry2D::END_POLYGON));
}

TypedArray<PackedVector2Array> Geometry2D::offset_polyline(const PackedVector2Array &p_polygon, real_t p_delta, PolyJoinType p_join_type, PolyEndType p_end_type) {
	if (unlikely(p_end_type == END_POLYGON)) {
		// Still a list typed to PackedVector2Array, though empty.
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_end_type == END_POLYGON\" is true. Returning: Vector<Vector<Point2>>()", "Attempt to offset a polyline like a polygon (use offset_polygon instead).");
		return _polygons_to_array(Vector<Vector<Point2>>());
	}
	return _polygons_to_array(::Geometry2D::polypath_offset(p_polygon, p_delta, _join_type(p_join_type), _end_type(p_end_type)));
}

Dictionary Geometry2D::make_atlas(const PackedVector2Array &p_rects) {
	Vector<Size2i> rects;
	for (int i = 0; i < p_rects.size(); i++) {
		// Truncated toward zero, as the integer conversion does.
		rects.push_back(Size2i(int(p_rects[i].x), int(p_rects[i].y)));
	}

	Vector<Point2i> result;
	Size2i size;
	::Geometry2D::make_atlas(rects, result, size);

	PackedVector2Array r_result;
	for (int i = 0; i < result.size(); i++) {
		r_result.push_back(Vector2(result[i]));
	}

	Dictionary ret;
	ret["points"] = r_result;
	ret["size"] = size;
	return ret;
}

TypedArray<Vector2i> Geometry2D::bresenham_line(const Vector2i &p_from, const Vector2i &p_to) {
	const Vector<Vector2i> points = ::Geometry2D::bresenham_line(p_from, p_to);
	TypedArray<Vector2i> result;
	result.resize(points.size());
	for (int i = 0; i < points.size(); i++) {
		result[i] = points[i];
	}
	return result;
}

void Geometry2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_point_in_circle", "point", "circle_position", "circle_radius"), &Geometry2D::is_point_in_circle);
	ClassDB::bind_method(D_METHOD("segment_intersects_circle", "segment_from", "segment_to", "circle_position", "circle_radius"), &Geometry2D::segment_intersects_circle);
	ClassDB::bind_method(D_METHOD("segment_intersects_segment", "from_a", "to_a", "from_b", "to_b"), &Geometry2D::segment_intersects_segment);
	ClassDB::bind_method(D_METHOD("line_intersects_line", "from_a", "dir_a", "from_b", "dir_b"), &Geometry2D::line_intersects_line);

	ClassDB::bind_method(D_METHOD("get_closest_points_between_segments", "p1", "q1", "p2", "q2"), &Geometry2D::get_closest_points_between_segments);

	ClassDB::bind_method(D_METHOD("get_closest_point_to_segment", "point", "s1", "s2"), &Geometry2D::get_closest_point_to_segment);

	ClassDB::bind_method(D_METHOD("get_closest_point_to_segment_uncapped", "point", "s1", "s2"), &Geometry2D::get_closest_point_to_segment_uncapped);

	ClassDB::bind_method(D_METHOD("point_is_inside_triangle", "point", "a", "b", "c"), &Geometry2D::point_is_inside_triangle);

	ClassDB::bind_method(D_METHOD("is_polygon_clockwise", "polygon"), &Geometry2D::is_polygon_clockwise);
	ClassDB::bind_method(D_METHOD("is_point_in_polygon", "point", "polygon"), &Geometry2D::is_point_in_polygon);
	ClassDB::bind_method(D_METHOD("triangulate_polygon", "polygon"), &Geometry2D::triangulate_polygon);
	ClassDB::bind_method(D_METHOD("triangulate_delaunay", "points"), &Geometry2D::triangulate_delaunay);
	ClassDB::bind_method(D_METHOD("convex_hull", "points"), &Geometry2D::convex_hull);
	ClassDB::bind_method(D_METHOD("decompose_polygon_in_convex", "polygon"), &Geometry2D::decompose_polygon_in_convex);

	ClassDB::bind_method(D_METHOD("merge_polygons", "polygon_a", "polygon_b"), &Geometry2D::merge_polygons);
	ClassDB::bind_method(D_METHOD("clip_polygons", "polygon_a", "polygon_b"), &Geometry2D::clip_polygons);
	ClassDB::bind_method(D_METHOD("intersect_polygons", "polygon_a", "polygon_b"), &Geometry2D::intersect_polygons);
	ClassDB::bind_method(D_METHOD("exclude_polygons", "polygon_a", "polygon_b"), &Geometry2D::exclude_polygons);

	ClassDB::bind_method(D_METHOD("clip_polyline_with_polygon", "polyline", "polygon"), &Geometry2D::clip_polyline_with_polygon);
	ClassDB::bind_method(D_METHOD("intersect_polyline_with_polygon", "polyline", "polygon"), &Geometry2D::intersect_polyline_with_polygon);

	ClassDB::bind_method(D_METHOD("offset_polygon", "polygon", "delta", "join_type"), &Geometry2D::offset_polygon, DEFVAL(JOIN_SQUARE));
	ClassDB::bind_method(D_METHOD("offset_polyline", "polyline", "delta", "join_type", "end_type"), &Geometry2D::offset_polyline, DEFVAL(JOIN_SQUARE), DEFVAL(END_SQUARE));

	ClassDB::bind_method(D_METHOD("make_atlas", "sizes"), &Geometry2D::make_atlas);

	ClassDB::bind_method(D_METHOD("bresenham_line", "from", "to"), &Geometry2D::bresenham_line);

	const StringName cls = get_class_static();
	const StringName boolean_op = "PolyBooleanOperation";
	ClassDB::bind_integer_constant(cls, boolean_op, "OPERATION_UNION", OPERATION_UNION);
	ClassDB::bind_integer_constant(cls, boolean_op, "OPERATION_DIFFERENCE", OPERATION_DIFFERENCE);
	ClassDB::bind_integer_constant(cls, boolean_op, "OPERATION_INTERSECTION", OPERATION_INTERSECTION);
	ClassDB::bind_integer_constant(cls, boolean_op, "OPERATION_XOR", OPERATION_XOR);

	const StringName join_type = "PolyJoinType";
	ClassDB::bind_integer_constant(cls, join_type, "JOIN_SQUARE", JOIN_SQUARE);
	ClassDB::bind_integer_constant(cls, join_type, "JOIN_ROUND", JOIN_ROUND);
	ClassDB::bind_integer_constant(cls, join_type, "JOIN_MITER", JOIN_MITER);

	const StringName end_type = "PolyEndType";
	ClassDB::bind_integer_constant(cls, end_type, "END_POLYGON", END_POLYGON);
	ClassDB::bind_integer_constant(cls, end_type, "END_JOINED", END_JOINED);
	ClassDB::bind_integer_constant(cls, end_type, "END_BUTT", END_BUTT);
	ClassDB::bind_integer_constant(cls, end_type, "END_SQUARE", END_SQUARE);
	ClassDB::bind_integer_constant(cls, end_type, "END_ROUND", END_ROUND);
}

Geometry2D::Geometry2D() {
	singleton = this;
}

Geometry2D::~Geometry2D() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

////// Geometry3D //////

Geometry3D *Geometry3D::singleton = nullptr;

// Elements that are no Plane become the zero plane.
static Vector<Plane> _array_to_planes(const Array &p_planes) {
	Vector<Plane> planes;
	planes.resize(p_planes.size());
	Plane *w = planes.ptrw();
	for (int i = 0; i < p_planes.size(); i++) {
		w[i] = p_planes[i].operator Plane();
	}
	return planes;
}

static TypedArray<Plane> _planes_to_array(const Vector<Plane> &p_planes) {
	TypedArray<Plane> ret;
	for (const Plane &plane : p_planes) {
		ret.push_back(plane);
	}
	return ret;
}

PackedVector3Array Geometry3D::compute_convex_mesh_points(const TypedArray<Plane> &p_planes) {
	const Vector<Plane> planes = _array_to_planes(p_planes);
	return ::Geometry3D::compute_convex_mesh_points(planes.ptr(), planes.size());
}

TypedArray<Plane> Geometry3D::build_box_planes(const Vector3 &p_extents) {
	return _planes_to_array(::Geometry3D::build_box_planes(p_extents));
}

TypedArray<Plane> Geometry3D::build_cylinder_planes(float p_radius, float p_height, int p_sides, int p_axis) {
	return _planes_to_array(::Geometry3D::build_cylinder_planes(p_radius, p_height, p_sides, p_axis));
}

TypedArray<Plane> Geometry3D::build_capsule_planes(float p_radius, float p_height, int p_sides, int p_lats, int p_axis) {
	return _planes_to_array(::Geometry3D::build_capsule_planes(p_radius, p_height, p_sides, p_lats, p_axis));
}

PackedVector3Array Geometry3D::get_closest_points_between_segments(const Vector3 &p1, const Vector3 &p2, const Vector3 &q1, const Vector3 &q2) {
	Vector3 r1, r2;
	::Geometry3D::get_closest_points_between_segments(p1, p2, q1, q2, r1, r2);
	PackedVector3Array r;
	r.resize(2);
	r.set(0, r1);
	r.set(1, r2);
	return r;
}

Vector3 Geometry3D::get_closest_point_to_segment(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b) {
	return ::Geometry3D::get_closest_point_to_segment(p_point, p_a, p_b);
}

Vector3 Geometry3D::get_closest_point_to_segment_uncapped(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b) {
	return ::Geometry3D::get_closest_point_to_segment_uncapped(p_point, p_a, p_b);
}

Vector3 Geometry3D::get_triangle_barycentric_coords(const Vector3 &p_point, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2) {
	return ::Geometry3D::get_triangle_barycentric_coords(p_v0, p_v1, p_v2, p_point);
}

Variant Geometry3D::ray_intersects_triangle(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2) {
	Vector3 res;
	if (::Geometry3D::ray_intersects_triangle(p_from, p_dir, p_v0, p_v1, p_v2, &res)) {
		return res;
	}
	return Variant();
}

Variant Geometry3D::segment_intersects_triangle(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2) {
	Vector3 res;
	if (::Geometry3D::segment_intersects_triangle(p_from, p_to, p_v0, p_v1, p_v2, &res)) {
		return res;
	}
	return Variant();
}

static PackedVector3Array _hit_to_array(const Vector3 &p_point, const Vector3 &p_normal) {
	PackedVector3Array r;
	r.resize(2);
	r.set(0, p_point);
	r.set(1, p_normal);
	return r;
}

PackedVector3Array Geometry3D::segment_intersects_sphere(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_sphere_pos, real_t p_sphere_radius) {
	Vector3 res, norm;
	if (!::Geometry3D::segment_intersects_sphere(p_from, p_to, p_sphere_pos, p_sphere_radius, &res, &norm)) {
		return PackedVector3Array();
	}
	return _hit_to_array(res, norm);
}

PackedVector3Array Geometry3D::segment_intersects_cylinder(const Vector3 &p_from, const Vector3 &p_to, float p_height, float p_radius) {
	Vector3 res, norm;
	if (!::Geometry3D::segment_intersects_cylinder(p_from, p_to, p_height, p_radius, &res, &norm, Vector3::AXIS_Z)) {
		return PackedVector3Array();
	}
	return _hit_to_array(res, norm);
}

PackedVector3Array Geometry3D::segment_intersects_convex(const Vector3 &p_from, const Vector3 &p_to, const TypedArray<Plane> &p_planes) {
	const Vector<Plane> planes = _array_to_planes(p_planes);
	Vector3 res, norm;
	if (!::Geometry3D::segment_intersects_convex(p_from, p_to, planes.ptr(), planes.size(), &res, &norm)) {
		return PackedVector3Array();
	}
	return _hit_to_array(res, norm);
}

PackedVector3Array Geometry3D::clip_polygon(const PackedVector3Array &p_points, const Plane &p_plane) {
	return ::Geometry3D::clip_polygon(p_points, p_plane);
}

PackedInt32Array Geometry3D::tetrahedralize_delaunay(const PackedVector3Array &p_points) {
	return ::Geometry3D::tetrahedralize_delaunay(p_points);
}

void Geometry3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("compute_convex_mesh_points", "planes"), &Geometry3D::compute_convex_mesh_points);
	ClassDB::bind_method(D_METHOD("build_box_planes", "extents"), &Geometry3D::build_box_planes);
	ClassDB::bind_method(D_METHOD("build_cylinder_planes", "radius", "height", "sides", "axis"), &Geometry3D::build_cylinder_planes, DEFVAL(Vector3::AXIS_Z));
	ClassDB::bind_method(D_METHOD("build_capsule_planes", "radius", "height", "sides", "lats", "axis"), &Geometry3D::build_capsule_planes, DEFVAL(Vector3::AXIS_Z));

	ClassDB::bind_method(D_METHOD("get_closest_points_between_segments", "p1", "p2", "q1", "q2"), &Geometry3D::get_closest_points_between_segments);

	ClassDB::bind_method(D_METHOD("get_closest_point_to_segment", "point", "s1", "s2"), &Geometry3D::get_closest_point_to_segment);

	ClassDB::bind_method(D_METHOD("get_closest_point_to_segment_uncapped", "point", "s1", "s2"), &Geometry3D::get_closest_point_to_segment_uncapped);

	ClassDB::bind_method(D_METHOD("get_triangle_barycentric_coords", "point", "a", "b", "c"), &Geometry3D::get_triangle_barycentric_coords);

	ClassDB::bind_method(D_METHOD("ray_intersects_triangle", "from", "dir", "a", "b", "c"), &Geometry3D::ray_intersects_triangle);
	ClassDB::bind_method(D_METHOD("segment_intersects_triangle", "from", "to", "a", "b", "c"), &Geometry3D::segment_intersects_triangle);
	ClassDB::bind_method(D_METHOD("segment_intersects_sphere", "from", "to", "sphere_position", "sphere_radius"), &Geometry3D::segment_intersects_sphere);
	ClassDB::bind_method(D_METHOD("segment_intersects_cylinder", "from", "to", "height", "radius"), &Geometry3D::segment_intersects_cylinder);
	ClassDB::bind_method(D_METHOD("segment_intersects_convex", "from", "to", "planes"), &Geometry3D::segment_intersects_convex);

	ClassDB::bind_method(D_METHOD("clip_polygon", "points", "plane"), &Geometry3D::clip_polygon);
	ClassDB::bind_method(D_METHOD("tetrahedralize_delaunay", "points"), &Geometry3D::tetrahedralize_delaunay);
}

Geometry3D::Geometry3D() {
	singleton = this;
}

Geometry3D::~Geometry3D() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

} // namespace CoreBind
