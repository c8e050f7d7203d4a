#include "core/core_bind.h"

#include "core/object/class_db.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

std::string text_of(const String &p_text) {
	return p_text.utf8().get_data();
}

void register_geometry_classes() {
	static std::once_flag once;
	std::call_once(once, [] {
		ClassDB::register_class<CoreBind::Geometry2D>();
		ClassDB::register_class<CoreBind::Geometry3D>();
	});
}

Variant call(Object *p_object, const char *p_method, std::initializer_list<Variant> p_args, Callable::CallError *r_error = nullptr) {
	std::vector<Variant> args(p_args);
	std::vector<const Variant *> ptrs;
	for (const Variant &arg : args) {
		ptrs.push_back(&arg);
	}
	Callable::CallError ce;
	const Variant ret = p_object->callp(p_method, ptrs.empty() ? nullptr : ptrs.data(), int(ptrs.size()), ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
	if (r_error) {
		*r_error = ce;
	}
	return ret;
}

PackedVector2Array poly(std::initializer_list<Vector2> p_points) {
	PackedVector2Array ret;
	for (const Vector2 &p : p_points) {
		ret.push_back(p);
	}
	return ret;
}

class CoreBindGeometry2D : public ::testing::Test {
protected:
	CoreBind::Geometry2D *geo = nullptr;
	void SetUp() override {
		register_geometry_classes();
		geo = memnew(CoreBind::Geometry2D);
	}
	void TearDown() override { memdelete(geo); }
	Variant g(const char *p_method, std::initializer_list<Variant> p_args) { return call(geo, p_method, p_args); }
};

TEST_F(CoreBindGeometry2D, SingletonFollowsTheNewestInstance) {
	EXPECT_EQ(CoreBind::Geometry2D::get_singleton(), geo);
	CoreBind::Geometry2D *second = memnew(CoreBind::Geometry2D);
	EXPECT_EQ(CoreBind::Geometry2D::get_singleton(), second);
	memdelete(second);
	EXPECT_EQ(CoreBind::Geometry2D::get_singleton(), nullptr);
}

TEST_F(CoreBindGeometry2D, PolygonOrientation) {
	struct Case {
		PackedVector2Array polygon;
		bool clockwise;
	};
	const Case cases[] = {
		{ PackedVector2Array(), false },
		{ poly({ Vector2(0, 0) }), false },
		{ poly({ Vector2(0, 0), Vector2(1, 1) }), false },
		{ poly({ Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1) }), false },
		{ poly({ Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0) }), true },
	};
	for (size_t i = 0; i < std::size(cases); i++) {
		EXPECT_EQ(bool(g("is_polygon_clockwise", { cases[i].polygon })), cases[i].clockwise) << i;
	}
}

TEST_F(CoreBindGeometry2D, PointTests) {
	EXPECT_TRUE(bool(g("is_point_in_circle", { Vector2(3, 4), Vector2(), 5.0 })));
	EXPECT_FALSE(bool(g("is_point_in_circle", { Vector2(3, 4.01), Vector2(), 5.0 })));

	const Vector2 a(0, 0), b(4, 0), c(0, 4);
	EXPECT_TRUE(bool(g("point_is_inside_triangle", { Vector2(1, 1), a, b, c })));
	EXPECT_FALSE(bool(g("point_is_inside_triangle", { Vector2(5, 5), a, b, c })));
	// On an edge: a zero cross product is not above 0.
	EXPECT_FALSE(bool(g("point_is_inside_triangle", { Vector2(2, 0), a, b, c })));

	const PackedVector2Array square = poly({ Vector2(0, 0), Vector2(2, 0), Vector2(2, 2), Vector2(0, 2) });
	EXPECT_TRUE(bool(g("is_point_in_polygon", { Vector2(1, 1), square })));
	EXPECT_FALSE(bool(g("is_point_in_polygon", { Vector2(3, 1), square })));
	EXPECT_FALSE(bool(g("is_point_in_polygon", { Vector2(1, 1), poly({ Vector2(0, 0), Vector2(2, 0) }) })));
}

TEST_F(CoreBindGeometry2D, SegmentAndLineCrossings) {
	EXPECT_EQ(Vector2(g("segment_intersects_segment", { Vector2(0, 0), Vector2(2, 2), Vector2(0, 2), Vector2(2, 0) })), Vector2(1, 1));
	EXPECT_EQ(Vector2(g("segment_intersects_segment", { Vector2(0, 0), Vector2(2, 0), Vector2(2, 0), Vector2(2, 2) })), Vector2(2, 0));
	// Collinear overlap, zero-length A, and a miss give null.
	EXPECT_EQ(g("segment_intersects_segment", { Vector2(0, 0), Vector2(2, 0), Vector2(1, 0), Vector2(3, 0) }).get_type(), Variant::NIL);
	EXPECT_EQ(g("segment_intersects_segment", { Vector2(1, 1), Vector2(1, 1), Vector2(0, 2), Vector2(2, 0) }).get_type(), Variant::NIL);
	EXPECT_EQ(g("segment_intersects_segment", { Vector2(0, 0), Vector2(1, 0), Vector2(5, 5), Vector2(6, 6) }).get_type(), Variant::NIL);

	EXPECT_EQ(Vector2(g("line_intersects_line", { Vector2(0, 0), Vector2(1, 1), Vector2(0, 2), Vector2(1, -1) })), Vector2(1, 1));
	EXPECT_EQ(g("line_intersects_line", { Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(2, 0) }).get_type(), Variant::NIL);
	EXPECT_EQ(g("line_intersects_line", { Vector2(0, 0), Vector2(1, 0), Vector2(5, 0), Vector2(1, 0) }).get_type(), Variant::NIL);

	// Starts inside: the exit parameter.
	EXPECT_DOUBLE_EQ(double(g("segment_intersects_circle", { Vector2(0, 0), Vector2(4, 0), Vector2(0, 0), 2.0 })), 0.5);
	EXPECT_DOUBLE_EQ(double(g("segment_intersects_circle", { Vector2(-4, 0), Vector2(4, 0), Vector2(0, 0), 2.0 })), 0.25);
	EXPECT_DOUBLE_EQ(double(g("segment_intersects_circle", { Vector2(1, 1), Vector2(1, 1), Vector2(0, 0), 2.0 })), -1.0);
	EXPECT_DOUBLE_EQ(double(g("segment_intersects_circle", { Vector2(0, 5), Vector2(4, 5), Vector2(0, 0), 2.0 })), -1.0);
}

TEST_F(CoreBindGeometry2D, ClosestPoints) {
	EXPECT_EQ(Vector2(g("get_closest_point_to_segment", { Vector2(5, 5), Vector2(1, 1), Vector2(1, 1) })), Vector2(1, 1));
	EXPECT_EQ(Vector2(g("get_closest_point_to_segment", { Vector2(5, 3), Vector2(0, 0), Vector2(2, 0) })), Vector2(2, 0));
	EXPECT_EQ(Vector2(g("get_closest_point_to_segment_uncapped", { Vector2(5, 3), Vector2(0, 0), Vector2(2, 0) })), Vector2(5, 0));
	EXPECT_EQ(Vector2(g("get_closest_point_to_segment_uncapped", { Vector2(-3, 3), Vector2(0, 0), Vector2(2, 0) })), Vector2(-3, 0));

	PackedVector2Array r = g("get_closest_points_between_segments", { Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1) });
	ASSERT_EQ(r.size(), 2);
	EXPECT_EQ(r[0], Vector2(0, 0));
	EXPECT_EQ(r[1], Vector2(0, 1));
	r = g("get_closest_points_between_segments", { Vector2(3, 3), Vector2(3, 3), Vector2(7, 1), Vector2(7, 1) });
	ASSERT_EQ(r.size(), 2);
	EXPECT_EQ(r[0], Vector2(3, 3));
	EXPECT_EQ(r[1], Vector2(7, 1));
}

TEST_F(CoreBindGeometry2D, TriangulationAndHull) {
	const PackedVector2Array square = poly({ Vector2(0, 0), Vector2(2, 0), Vector2(2, 2), Vector2(0, 2) });
	const PackedInt32Array tris = g("triangulate_polygon", { square });
	EXPECT_EQ(tris.size(), 6);
	EXPECT_TRUE(PackedInt32Array(g("triangulate_polygon", { poly({ Vector2(0, 0), Vector2(1, 0) }) })).is_empty());
	EXPECT_EQ(PackedInt32Array(g("triangulate_delaunay", { square })).size(), 6);

	const PackedVector2Array points = poly({ Vector2(1, 1), Vector2(0, 0), Vector2(2, 0), Vector2(2, 2), Vector2(0, 2) });
	const PackedVector2Array hull = g("convex_hull", { points });
	ASSERT_EQ(hull.size(), 5);
	EXPECT_EQ(hull[0], hull[4]); // Closed: the first point repeated.
	EXPECT_EQ(points[0], Vector2(1, 1)); // The caller's array is untouched.

	const Array parts = g("decompose_polygon_in_convex", { square });
	EXPECT_EQ(parts.get_typed_builtin(), uint32_t(Variant::PACKED_VECTOR2_ARRAY));
	EXPECT_EQ(parts.size(), 1);
}

TEST_F(CoreBindGeometry2D, PolygonBooleansReturnTypedLists) {
	const PackedVector2Array a = poly({ Vector2(0, 0), Vector2(2, 0), Vector2(2, 2), Vector2(0, 2) });
	const PackedVector2Array b = poly({ Vector2(1, 1), Vector2(3, 1), Vector2(3, 3), Vector2(1, 3) });
	const PackedVector2Array far = poly({ Vector2(10, 10), Vector2(11, 10), Vector2(11, 11) });
	struct Case {
		const char *method;
		PackedVector2Array first;
		PackedVector2Array second;
		int count;
	};
	const Case cases[] = {
		{ "merge_polygons", a, b, 1 },
		{ "clip_polygons", a, b, 1 },
		{ "intersect_polygons", a, b, 1 },
		{ "exclude_polygons", a, b, 2 },
		{ "intersect_polygons", a, far, 0 },
		{ "clip_polyline_with_polygon", poly({ Vector2(-1, 1), Vector2(3, 1) }), a, 2 },
		{ "intersect_polyline_with_polygon", poly({ Vector2(-1, 1), Vector2(3, 1) }), a, 1 },
	};
	for (const Case &c : cases) {
		const Array result = g(c.method, { c.first, c.second });
		EXPECT_EQ(result.get_typed_builtin(), uint32_t(Variant::PACKED_VECTOR2_ARRAY)) << c.method;
		EXPECT_EQ(result.size(), c.count) << c.method;
	}
	const Array inside = g("intersect_polyline_with_polygon", { poly({ Vector2(-1, 1), Vector2(3, 1) }), a });
	ASSERT_EQ(inside.size(), 1);
	const PackedVector2Array piece = inside[0];
	ASSERT_EQ(piece.size(), 2);
	EXPECT_NEAR(std::min(piece[0].x, piece[1].x), 0.0, 1e-4);
	EXPECT_NEAR(std::max(piece[0].x, piece[1].x), 2.0, 1e-4);
}

TEST_F(CoreBindGeometry2D, Offsetting) {
	const PackedVector2Array a = poly({ Vector2(0, 0), Vector2(2, 0), Vector2(2, 2), Vector2(0, 2) });
	const Array grown = g("offset_polygon", { a, 1.0 });
	ASSERT_EQ(grown.size(), 1);
	EXPECT_EQ(grown.get_typed_builtin(), uint32_t(Variant::PACKED_VECTOR2_ARRAY));

	// A join type outside the enumeration joins square, as the default does.
	const Array odd_join = g("offset_polygon", { a, 1.0, 99 });
	EXPECT_EQ(odd_join, Array(g("offset_polygon", { a, 1.0, 0 })));
	// An end type outside the enumeration offsets as a closed polygon: a two-point
	// line encloses nothing, so nothing comes back (and nothing is reported).
	{
		ErrorCapture capture;
		const Array odd_end = g("offset_polyline", { poly({ Vector2(0, 0), Vector2(4, 0) }), 1.0, -7, 42 });
		EXPECT_TRUE(odd_end.is_empty());
		EXPECT_TRUE(capture.empty());
	}

	const Array line = g("offset_polyline", { poly({ Vector2(0, 0), Vector2(4, 0) }), 1.0 });
	ASSERT_EQ(line.size(), 1);
	// Square ends (the default) reach one unit beyond each end.
	float min_x = 100, max_x = -100;
	for (const Vector2 &p : PackedVector2Array(line[0])) {
		min_x = std::min(min_x, p.x);
		max_x = std::max(max_x, p.x);
	}
	EXPECT_NEAR(min_x, -1.0, 1e-3);
	EXPECT_NEAR(max_x, 5.0, 1e-3);

	ErrorCapture capture;
	const Array refused = g("offset_polyline", { poly({ Vector2(0, 0), Vector2(4, 0) }), 1.0, 0, int64_t(CoreBind::Geometry2D::END_POLYGON) });
	EXPECT_TRUE(refused.is_empty());
	EXPECT_EQ(refused.get_typed_builtin(), uint32_t(Variant::PACKED_VECTOR2_ARRAY));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "offset_polyline");
	EXPECT_EQ(capture.last().error, "Condition \"p_end_type == END_POLYGON\" is true. Returning: Vector<Vector<Point2>>()");
	EXPECT_EQ(capture.last().message, "Attempt to offset a polyline like a polygon (use offset_polygon instead).");

	MethodBind *bind = ClassDB::get_method("Geometry2D", "offset_polyline");
	ASSERT_NE(bind, nullptr);
	EXPECT_EQ(int64_t(bind->get_default_argument(2)), 0);
	EXPECT_EQ(int64_t(bind->get_default_argument(3)), 3);
	EXPECT_EQ(text_of(bind->get_argument_info(2).class_name), "Geometry2D.PolyJoinType");
	EXPECT_EQ(text_of(bind->get_argument_info(3).class_name), "Geometry2D.PolyEndType");
}

TEST_F(CoreBindGeometry2D, MakeAtlas) {
	const Dictionary atlas = g("make_atlas", { poly({ Vector2(2.9, 2), Vector2(1, 1) }) });
	ASSERT_EQ(atlas.size(), 2);
	EXPECT_EQ(text_of(atlas.keys()[0]), "points");
	EXPECT_EQ(text_of(atlas.keys()[1]), "size");
	const PackedVector2Array points = atlas["points"];
	EXPECT_EQ(points.size(), 2);
	const Vector2i size = atlas["size"];
	EXPECT_GE(size.x, 2);
	EXPECT_GE(size.y, 2);

	for (const PackedVector2Array &sizes : { PackedVector2Array(), poly({ Vector2(0.9, 5) }) }) {
		ErrorCapture capture;
		const Dictionary refused = g("make_atlas", { sizes });
		EXPECT_TRUE(PackedVector2Array(refused["points"]).is_empty());
		EXPECT_EQ(Vector2i(refused["size"]), Vector2i(0, 0));
		EXPECT_EQ(capture.count(), 1u);
	}
}

TEST_F(CoreBindGeometry2D, BresenhamLine) {
	Array cells = g("bresenham_line", { Vector2i(3, 3), Vector2i(3, 3) });
	EXPECT_EQ(cells.get_typed_builtin(), uint32_t(Variant::VECTOR2I));
	ASSERT_EQ(cells.size(), 1);
	EXPECT_EQ(Vector2i(cells[0]), Vector2i(3, 3));

	cells = g("bresenham_line", { Vector2i(0, 0), Vector2i(3, 1) });
	ASSERT_EQ(cells.size(), 4);
	EXPECT_EQ(Vector2i(cells[0]), Vector2i(0, 0));
	EXPECT_EQ(Vector2i(cells[3]), Vector2i(3, 1));
}

TEST_F(CoreBindGeometry2D, RegistrationShape) {
	List<MethodInfo> methods;
	ClassDB::get_method_list("Geometry2D", &methods, true);
	EXPECT_EQ(methods.size(), 24);
	EXPECT_EQ(text_of(methods.front()->get().name), "is_point_in_circle");
	EXPECT_EQ(text_of(methods.back()->get().name), "bresenham_line");
	MethodBind *inside = ClassDB::get_method("Geometry2D", "point_is_inside_triangle");
	ASSERT_NE(inside, nullptr);
	EXPECT_TRUE(inside->is_const());

	List<StringName> enums;
	ClassDB::get_enum_list("Geometry2D", &enums, true);
	std::vector<std::string> names;
	for (const StringName &e : enums) {
		names.push_back(text_of(e));
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "PolyBooleanOperation", "PolyJoinType", "PolyEndType" }));
	EXPECT_EQ(ClassDB::get_integer_constant("Geometry2D", "END_ROUND"), 4);
	EXPECT_EQ(ClassDB::get_integer_constant("Geometry2D", "JOIN_MITER"), 2);
}

class CoreBindGeometry3D : public ::testing::Test {
protected:
	CoreBind::Geometry3D *geo = nullptr;
	void SetUp() override {
		register_geometry_classes();
		geo = memnew(CoreBind::Geometry3D);
	}
	void TearDown() override { memdelete(geo); }
	Variant g(const char *p_method, std::initializer_list<Variant> p_args) { return call(geo, p_method, p_args); }
};

TEST_F(CoreBindGeometry3D, BoxAndCylinderPlanes) {
	const Array box = g("build_box_planes", { Vector3(1, 2, 3) });
	EXPECT_EQ(box.get_typed_builtin(), uint32_t(Variant::PLANE));
	ASSERT_EQ(box.size(), 6);
	const Plane expected[] = {
		Plane(Vector3(1, 0, 0), 1), Plane(Vector3(-1, 0, 0), 1),
		Plane(Vector3(0, 1, 0), 2), Plane(Vector3(0, -1, 0), 2),
		Plane(Vector3(0, 0, 1), 3), Plane(Vector3(0, 0, -1), 3)
	};
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(Plane(box[i]), expected[i]) << i;
	}

	const Array ends = g("build_cylinder_planes", { 1.0, 2.0, 0 });
	ASSERT_EQ(ends.size(), 2);
	EXPECT_EQ(Plane(ends[0]), Plane(Vector3(0, 0, 1), 1));
	EXPECT_EQ(Plane(ends[1]), Plane(Vector3(0, 0, -1), 1));
	EXPECT_EQ(Array(g("build_cylinder_planes", { 1.0, 2.0, 8 })).size(), 10);
	EXPECT_EQ(Array(g("build_capsule_planes", { 1.0, 2.0, 4, 2 })).size(), 4 * (1 + 2 * 2));

	for (const char *method : { "build_cylinder_planes", "build_capsule_planes" }) {
		for (int64_t axis : { 3, -1, 1000 }) {
			ErrorCapture capture;
			const Array none = std::string(method) == "build_cylinder_planes" ? g(method, { 1.0, 2.0, 8, axis }) : g(method, { 1.0, 2.0, 8, 2, axis });
			EXPECT_TRUE(none.is_empty()) << method;
			EXPECT_EQ(none.get_typed_builtin(), uint32_t(Variant::PLANE)) << method;
			ASSERT_EQ(capture.count(), 1u) << method;
			EXPECT_EQ(capture.last().function, method);
			EXPECT_EQ(capture.last().error, "Index p_axis = " + std::to_string(axis) + " is out of bounds (3 = 3).");
		}
	}
}

TEST_F(CoreBindGeometry3D, ConvexPointsAndHits) {
	const Array box = g("build_box_planes", { Vector3(1, 1, 1) });
	const PackedVector3Array corners = g("compute_convex_mesh_points", { box });
	EXPECT_EQ(corners.size(), 8);

	PackedVector3Array hit = g("segment_intersects_convex", { Vector3(-5, 0, 0), Vector3(5, 0, 0), box });
	ASSERT_EQ(hit.size(), 2);
	EXPECT_EQ(hit[0], Vector3(-1, 0, 0));
	EXPECT_EQ(hit[1], Vector3(-1, 0, 0));
	EXPECT_TRUE(PackedVector3Array(g("segment_intersects_convex", { Vector3(-5, 3, 0), Vector3(5, 3, 0), box })).is_empty());

	// An untyped list of planes is accepted; one holding a value that is no plane is
	// refused by the binder's conversion to a list of planes, leaving no planes.
	Array untyped;
	for (int i = 0; i < box.size(); i++) {
		untyped.push_back(box[i]);
	}
	EXPECT_EQ(PackedVector3Array(g("compute_convex_mesh_points", { untyped })).size(), 8);
	untyped.push_back("not a plane");
	ErrorCapture capture;
	EXPECT_TRUE(PackedVector3Array(g("compute_convex_mesh_points", { untyped })).is_empty());
	EXPECT_EQ(capture.count(), 1u);
}

TEST_F(CoreBindGeometry3D, SphereAndCylinderHits) {
	PackedVector3Array hit = g("segment_intersects_sphere", { Vector3(-5, 0, 0), Vector3(5, 0, 0), Vector3(), 1.0 });
	ASSERT_EQ(hit.size(), 2);
	EXPECT_TRUE(hit[0].is_equal_approx(Vector3(-1, 0, 0)));
	EXPECT_TRUE(hit[1].is_equal_approx(Vector3(-1, 0, 0)));
	const Variant miss = g("segment_intersects_sphere", { Vector3(-5, 3, 0), Vector3(5, 3, 0), Vector3(), 1.0 });
	EXPECT_EQ(miss.get_type(), Variant::PACKED_VECTOR3_ARRAY);
	EXPECT_TRUE(PackedVector3Array(miss).is_empty());

	// The cylinder stands along Z: a segment along Z from above hits the top cap.
	hit = g("segment_intersects_cylinder", { Vector3(0, 0, 5), Vector3(0, 0, -5), 2.0, 1.0 });
	ASSERT_EQ(hit.size(), 2);
	EXPECT_TRUE(hit[0].is_equal_approx(Vector3(0, 0, 1)));
	EXPECT_TRUE(hit[1].is_equal_approx(Vector3(0, 0, 1)));
	EXPECT_TRUE(PackedVector3Array(g("segment_intersects_cylinder", { Vector3(0, 5, 2), Vector3(0, -5, 2), 2.0, 1.0 })).is_empty());
}

TEST_F(CoreBindGeometry3D, TrianglesAndBarycentrics) {
	const Vector3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
	EXPECT_EQ(Vector3(g("get_triangle_barycentric_coords", { a, a, b, c })), Vector3(1, 0, 0));
	EXPECT_EQ(Vector3(g("get_triangle_barycentric_coords", { c, a, b, c })), Vector3(0, 0, 1));
	EXPECT_EQ(Vector3(g("get_triangle_barycentric_coords", { Vector3(1, 0, 0), Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0) })), Vector3(0, 0, 0));

	const Variant hit = g("ray_intersects_triangle", { Vector3(0.25, 0.25, 1), Vector3(0, 0, -1), a, b, c });
	ASSERT_EQ(hit.get_type(), Variant::VECTOR3);
	EXPECT_TRUE(Vector3(hit).is_equal_approx(Vector3(0.25, 0.25, 0)));
	// Behind the origin.
	EXPECT_EQ(g("ray_intersects_triangle", { Vector3(0.25, 0.25, 1), Vector3(0, 0, 1), a, b, c }).get_type(), Variant::NIL);
	EXPECT_EQ(g("segment_intersects_triangle", { Vector3(0.25, 0.25, 1), Vector3(0.25, 0.25, 0.5), a, b, c }).get_type(), Variant::NIL);
	EXPECT_EQ(g("segment_intersects_triangle", { Vector3(0.25, 0.25, 1), Vector3(0.25, 0.25, -1), a, b, c }).get_type(), Variant::VECTOR3);
}

TEST_F(CoreBindGeometry3D, ClosestPointsClipAndTetrahedra) {
	EXPECT_EQ(Vector3(g("get_closest_point_to_segment", { Vector3(5, 5, 5), Vector3(1, 1, 1), Vector3(1, 1, 1) })), Vector3(1, 1, 1));
	EXPECT_EQ(Vector3(g("get_closest_point_to_segment_uncapped", { Vector3(5, 1, 0), Vector3(0, 0, 0), Vector3(2, 0, 0) })), Vector3(5, 0, 0));
	EXPECT_EQ(Vector3(g("get_closest_point_to_segment", { Vector3(5, 1, 0), Vector3(0, 0, 0), Vector3(2, 0, 0) })), Vector3(2, 0, 0));

	const PackedVector3Array pair = g("get_closest_points_between_segments", { Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(1, 1, -1), Vector3(1, 1, 1) });
	ASSERT_EQ(pair.size(), 2);
	EXPECT_TRUE(pair[0].is_equal_approx(Vector3(1, 0, 0)));
	EXPECT_TRUE(pair[1].is_equal_approx(Vector3(1, 1, 0)));

	PackedVector3Array square;
	square.push_back(Vector3(-1, -1, 0));
	square.push_back(Vector3(1, -1, 0));
	square.push_back(Vector3(1, 1, 0));
	square.push_back(Vector3(-1, 1, 0));
	EXPECT_EQ(PackedVector3Array(g("clip_polygon", { square, Plane(Vector3(1, 0, 0), 5) })), square);
	EXPECT_TRUE(PackedVector3Array(g("clip_polygon", { square, Plane(Vector3(1, 0, 0), -5) })).is_empty());
	EXPECT_EQ(PackedVector3Array(g("clip_polygon", { square, Plane(Vector3(1, 0, 0), 0) })).size(), 4);

	PackedVector3Array tetra;
	tetra.push_back(Vector3(0, 0, 0));
	tetra.push_back(Vector3(1, 0, 0));
	tetra.push_back(Vector3(0, 1, 0));
	tetra.push_back(Vector3(0, 0, 1));
	EXPECT_EQ(PackedInt32Array(g("tetrahedralize_delaunay", { tetra })).size(), 4);
}

TEST_F(CoreBindGeometry3D, RegistrationShape) {
	List<MethodInfo> methods;
	ClassDB::get_method_list("Geometry3D", &methods, true);
	EXPECT_EQ(methods.size(), 15);
	EXPECT_EQ(text_of(methods.front()->get().name), "compute_convex_mesh_points");
	EXPECT_EQ(text_of(methods.back()->get().name), "tetrahedralize_delaunay");
	MethodBind *cyl = ClassDB::get_method("Geometry3D", "build_cylinder_planes");
	ASSERT_NE(cyl, nullptr);
	EXPECT_EQ(int64_t(cyl->get_default_argument(3)), 2);
	MethodBind *cap = ClassDB::get_method("Geometry3D", "build_capsule_planes");
	ASSERT_NE(cap, nullptr);
	EXPECT_EQ(int64_t(cap->get_default_argument(4)), 2);
	EXPECT_EQ(ClassDB::get_method("Geometry3D", "segment_intersects_cylinder")->get_argument_count(), 4);
}

} // namespace
