#include "core/math/triangle_mesh.h"
#include "core/object/class_db.h"
#include "core/variant/variant.h"

#include "core/math/geometry_3d.h"
#include "core/math/random_pcg.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

struct TriangleMeshInspector {
	static int bvh_size(const TriangleMesh &p_mesh) { return p_mesh.bvh.size(); }
	static int max_depth(const TriangleMesh &p_mesh) { return p_mesh.max_depth; }
	static int root_left(const TriangleMesh &p_mesh) { return p_mesh.bvh[p_mesh.bvh.size() - 1].left; }
	static int root_right(const TriangleMesh &p_mesh) { return p_mesh.bvh[p_mesh.bvh.size() - 1].right; }
	static int root_face(const TriangleMesh &p_mesh) { return p_mesh.bvh[p_mesh.bvh.size() - 1].face_index; }
	static const TriangleMesh::Triangle &triangle(const TriangleMesh &p_mesh, int p_i) { return p_mesh.triangles[p_i]; }
	static int vertex_count(const TriangleMesh &p_mesh) { return p_mesh.vertices.size(); }

	// Every inner entry's box holds its children's boxes; every triangle has one leaf.
	static ::testing::AssertionResult check(const TriangleMesh &p_mesh) {
		const int n = p_mesh.triangles.size();
		if (p_mesh.bvh.size() != 2 * n - 1) {
			return ::testing::AssertionFailure() << p_mesh.bvh.size() << " entries for " << n << " triangles";
		}
		std::vector<int> seen(n, 0);
		for (int i = 0; i < p_mesh.bvh.size(); i++) {
			const auto &e = p_mesh.bvh[i];
			if (i < n) {
				if (e.face_index != i || e.left != -1 || e.right != -1) {
					return ::testing::AssertionFailure() << "leaf " << i << " is malformed";
				}
				continue;
			}
			if (e.face_index != -1 || e.left < 0 || e.right < 0 || e.left >= i || e.right >= i) {
				return ::testing::AssertionFailure() << "inner entry " << i << " is malformed";
			}
			for (int c : { e.left, e.right }) {
				// Position and size round separately: allow for it.
				if (!e.aabb.grow(1e-3f).encloses(p_mesh.bvh[c].aabb)) {
					return ::testing::AssertionFailure() << "entry " << i << " does not enclose " << c;
				}
				if (c < n) {
					seen[c]++;
				}
			}
		}
		for (int i = 0; i < n; i++) {
			if (n > 1 && seen[i] != 1) {
				return ::testing::AssertionFailure() << "triangle " << i << " has " << seen[i] << " parents";
			}
		}
		return ::testing::AssertionSuccess();
	}
};

namespace {

Vector<Vector3> faces_of(std::initializer_list<Vector3> p_points) {
	Vector<Vector3> faces;
	for (const Vector3 &p : p_points) {
		faces.push_back(p);
	}
	return faces;
}

// A unit-ish triangle in the plane z = p_z, counter-clockwise or clockwise seen from +z.
Vector<Vector3> flat_triangle(float p_z, bool p_flip = false) {
	if (p_flip) {
		return faces_of({ Vector3(-1, -1, p_z), Vector3(0, 2, p_z), Vector3(2, -1, p_z) });
	}
	return faces_of({ Vector3(-1, -1, p_z), Vector3(2, -1, p_z), Vector3(0, 2, p_z) });
}

Vector<Vector3> concat(const Vector<Vector3> &p_a, const Vector<Vector3> &p_b) {
	Vector<Vector3> out = p_a;
	out.append_array(p_b);
	return out;
}

} // namespace

TEST(TriangleMesh, NewMeshIsInvalidAndAnswersNothing) {
	TriangleMesh mesh;
	EXPECT_FALSE(mesh.is_valid());
	Vector3 point, normal;
	ErrorCapture capture;
	EXPECT_FALSE(mesh.intersect_segment(Vector3(0, 0, -1), Vector3(0, 0, 1), point, normal));
	EXPECT_FALSE(mesh.intersect_ray(Vector3(0, 0, -1), Vector3(0, 0, 1), point, normal));
	const Plane plane(Vector3(1, 0, 0), 1.0f);
	EXPECT_FALSE(mesh.inside_convex_shape(&plane, 1, &point, 1));
	EXPECT_TRUE(mesh.get_faces().is_empty());
	EXPECT_TRUE(mesh.get_face3_list().is_empty());
	Vector<int32_t> indices;
	indices.push_back(7);
	mesh.get_indices(&indices);
	EXPECT_EQ(indices.size(), 1);
	EXPECT_EQ(indices[0], 7);
	EXPECT_TRUE(capture.empty());
}

TEST(TriangleMesh, CreateRejectsIncompleteFaceLists) {
	TriangleMesh mesh;
	ASSERT_TRUE(mesh.create_from_faces(flat_triangle(0)));
	const struct {
		int count;
	} cases[] = { { 0 }, { 1 }, { 2 }, { 4 }, { 8 } };
	for (const auto &c : cases) {
		Vector<Vector3> faces;
		for (int i = 0; i < c.count; i++) {
			faces.push_back(Vector3((float)i, 0, 0));
		}
		ErrorCapture capture;
		EXPECT_FALSE(mesh.create_from_faces(faces)) << c.count;
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"!fc || ((fc % 3) != 0)\" is true.");
		EXPECT_NE(capture.last().file.find("core/math/triangle_mesh"), std::string::npos);
		EXPECT_FALSE(mesh.is_valid());
		Vector3 point, normal;
		EXPECT_FALSE(mesh.intersect_segment(Vector3(0, 0, -1), Vector3(0, 0, 1), point, normal));
		EXPECT_TRUE(mesh.get_faces().is_empty());
	}
}

TEST(TriangleMesh, SingleTriangleIsItsOwnRoot) {
	TriangleMesh mesh;
	ASSERT_TRUE(mesh.create_from_faces(flat_triangle(3)));
	EXPECT_EQ(TriangleMeshInspector::bvh_size(mesh), 1);
	EXPECT_EQ(TriangleMeshInspector::max_depth(mesh), 1);
	EXPECT_EQ(TriangleMeshInspector::root_face(mesh), 0);
	Vector3 point, normal;
	int32_t face = -1;
	ASSERT_TRUE(mesh.intersect_segment(Vector3(0, 0, 10), Vector3(0, 0, -10), point, normal, nullptr, &face));
	EXPECT_TRUE(point.is_equal_approx(Vector3(0, 0, 3)));
	EXPECT_EQ(face, 0);
	EXPECT_TRUE(TriangleMeshInspector::check(mesh));
}

TEST(TriangleMesh, TwoTrianglesPutTheLowerCentreLeft) {
	const Vector<Vector3> low = faces_of({ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0) });
	const Vector<Vector3> high = faces_of({ Vector3(10, 0, 0), Vector3(11, 0, 0), Vector3(10, 1, 0) });
	struct Case {
		Vector<Vector3> faces;
		int left;
	};
	const Case cases[] = {
		{ concat(low, high), 0 },
		{ concat(high, low), 1 },
		{ concat(low, low), 0 }, // equal centres keep the input order
	};
	for (const Case &c : cases) {
		TriangleMesh mesh;
		ASSERT_TRUE(mesh.create_from_faces(c.faces));
		EXPECT_EQ(TriangleMeshInspector::bvh_size(mesh), 3);
		EXPECT_EQ(TriangleMeshInspector::max_depth(mesh), 2);
		EXPECT_EQ(TriangleMeshInspector::root_face(mesh), -1);
		EXPECT_EQ(TriangleMeshInspector::root_left(mesh), c.left);
		EXPECT_EQ(TriangleMeshInspector::root_right(mesh), 1 - c.left);
		EXPECT_TRUE(TriangleMeshInspector::check(mesh));
	}
}

TEST(TriangleMesh, NearbyCornersWeldToSnappedPositions) {
	TriangleMesh mesh;
	const Vector<Vector3> faces = faces_of({
			Vector3(0.00001f, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0),
			Vector3(0.00004f, 0, 0), Vector3(0, 1.00002f, 0), Vector3(0, 0, 1.23456f) });
	ASSERT_TRUE(mesh.create_from_faces(faces));
	EXPECT_EQ(TriangleMeshInspector::vertex_count(mesh), 4);
	Vector<int32_t> indices;
	mesh.get_indices(&indices);
	ASSERT_EQ(indices.size(), 6);
	const int32_t expected[6] = { 0, 1, 2, 0, 2, 3 };
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(indices[i], expected[i]) << i;
	}
	const Vector<Vector3> out = mesh.get_faces();
	ASSERT_EQ(out.size(), 6);
	EXPECT_EQ(out[0], Vector3(0, 0, 0));
	EXPECT_EQ(out[4], Vector3(0, 1, 0));
	EXPECT_TRUE(out[5].is_equal_approx(Vector3(0, 0, 1.2346f)));
	const Vector<Face3> face3 = mesh.get_face3_list();
	ASSERT_EQ(face3.size(), 2);
	EXPECT_EQ(face3[1].vertex[0], out[3]);
	EXPECT_EQ(face3[1].vertex[2], out[5]);
	// The stored normal comes from the input points, before welding.
	EXPECT_TRUE(TriangleMeshInspector::triangle(mesh, 0).normal.is_equal_approx(Face3(faces[0], faces[1], faces[2]).get_plane().normal));
}

TEST(TriangleMesh, SegmentReportsTheNearestOfStackedTriangles) {
	struct Case {
		bool flip_near;
		bool flip_far;
		Vector3 from, to;
		float expected_z;
		int expected_face;
	};
	// Triangle 0 at z = 1, triangle 1 at z = 5, in both windings.
	const Case cases[] = {
		{ false, false, Vector3(0, 0, -10), Vector3(0, 0, 10), 1.0f, 0 },
		{ true, true, Vector3(0, 0, -10), Vector3(0, 0, 10), 1.0f, 0 },
		{ false, true, Vector3(0, 0, 10), Vector3(0, 0, -10), 5.0f, 1 },
		{ true, false, Vector3(0, 0, 10), Vector3(0, 0, -10), 5.0f, 1 },
		{ false, false, Vector3(0, 0, 3), Vector3(0, 0, -10), 1.0f, 0 },
	};
	for (const Case &c : cases) {
		TriangleMesh mesh;
		ASSERT_TRUE(mesh.create_from_faces(concat(flat_triangle(1, c.flip_near), flat_triangle(5, c.flip_far))));
		Vector3 point, normal;
		int32_t face = -1, surface = -1;
		ASSERT_TRUE(mesh.intersect_segment(c.from, c.to, point, normal, &surface, &face));
		EXPECT_TRUE(point.is_equal_approx(Vector3(0, 0, c.expected_z)));
		EXPECT_EQ(face, c.expected_face);
		EXPECT_EQ(surface, 0);
		EXPECT_LE((c.to - c.from).dot(normal), 0.0f);
		EXPECT_TRUE(Math::is_equal_approx(Math::abs(normal.z), 1.0f));
	}
	// Ending short of both triangles.
	TriangleMesh mesh;
	ASSERT_TRUE(mesh.create_from_faces(concat(flat_triangle(1), flat_triangle(5))));
	Vector3 point, normal;
	EXPECT_FALSE(mesh.intersect_segment(Vector3(0, 0, 2), Vector3(0, 0, 4), point, normal));
	EXPECT_FALSE(mesh.intersect_segment(Vector3(0, 0, 2), Vector3(0, 0, 2), point, normal));
}

TEST(TriangleMesh, RayNormalFacesTheCallerWhateverTheWinding) {
	for (bool flip : { false, true }) {
		for (float dir_z : { 1.0f, -1.0f }) {
			TriangleMesh mesh;
			ASSERT_TRUE(mesh.create_from_faces(concat(flat_triangle(0, flip), flat_triangle(4 * dir_z, !flip))));
			Vector3 point, normal;
			const Vector3 dir(0.01f, 0, dir_z * 3.0f); // unnormalised on purpose
			const Vector3 from(0, 0, -2 * dir_z);
			ASSERT_TRUE(mesh.intersect_ray(from, dir, point, normal)) << flip << " " << dir_z;
			EXPECT_NEAR(point.z, 0.0f, 1e-5f);
			EXPECT_LE(dir.dot(normal), 0.0f);
			EXPECT_FALSE(mesh.intersect_ray(from, -dir, point, normal));
		}
	}
}

TEST(TriangleMesh, InsideConvexShapeWithBoxPlanes) {
	// A small tetrahedron-like soup around the origin.
	TriangleMesh mesh;
	ASSERT_TRUE(mesh.create_from_faces(faces_of({
			Vector3(-1, -1, -1), Vector3(1, -1, -1), Vector3(0, 1, -1),
			Vector3(-1, -1, -1), Vector3(0, 1, -1), Vector3(0, 0, 1),
			Vector3(1, -1, -1), Vector3(0, 1, -1), Vector3(0, 0, 1) })));
	const float e = 4.0f;
	const Plane planes[6] = {
		Plane(Vector3(1, 0, 0), e), Plane(Vector3(-1, 0, 0), e),
		Plane(Vector3(0, 1, 0), e), Plane(Vector3(0, -1, 0), e),
		Plane(Vector3(0, 0, 1), e), Plane(Vector3(0, 0, -1), e)
	};
	Vector3 corners[8];
	const AABB box(Vector3(-e, -e, -e), Vector3(2 * e, 2 * e, 2 * e));
	for (int i = 0; i < 8; i++) {
		corners[i] = box.get_endpoint(i);
	}
	struct Case {
		Vector3 scale;
		bool inside;
	};
	const Case cases[] = {
		{ Vector3(1, 1, 1), true },
		{ Vector3(3.9f, 3.9f, 3.9f), true },
		{ Vector3(1, 1, 4.5f), false }, // the apex at z = 4.5
		{ Vector3(-3.9f, 1, 1), true },
		{ Vector3(10, 10, 10), false },
		{ Vector3(100, 100, 100), false }, // wholly beside the shape
	};
	for (const Case &c : cases) {
		EXPECT_EQ(mesh.inside_convex_shape(planes, 6, corners, 8, c.scale), c.inside) << c.scale.x << "," << c.scale.y << "," << c.scale.z;
	}
}

TEST(TriangleMesh, SurfaceIndicesAreOnePerTriangle) {
	TriangleMesh mesh;
	Vector<int32_t> surfaces;
	surfaces.push_back(4);
	surfaces.push_back(9);
	mesh.create(concat(flat_triangle(1), flat_triangle(5)), surfaces);
	ASSERT_TRUE(mesh.is_valid());
	Vector3 point, normal;
	int32_t surface = -1;
	ASSERT_TRUE(mesh.intersect_ray(Vector3(0, 0, 10), Vector3(0, 0, -1), point, normal, &surface));
	EXPECT_EQ(surface, 9);

	surfaces.push_back(1);
	ErrorCapture capture;
	mesh.create(concat(flat_triangle(1), flat_triangle(5)), surfaces);
	EXPECT_FALSE(mesh.is_valid());
	EXPECT_EQ(capture.count(), 1u);
}

// Nearest hits agree with a scan over every triangle of the welded mesh.
TEST(TriangleMesh, QueriesMatchBruteForce) {
	RandomPCG rng(2024);
	Vector<Vector3> faces;
	for (int i = 0; i < 3000; i++) {
		const Vector3 base(rng.randf() * 100.0f, rng.randf() * 100.0f, rng.randf() * 100.0f);
		for (int j = 0; j < 3; j++) {
			faces.push_back(base + Vector3(rng.randf() * 8.0f - 4.0f, rng.randf() * 8.0f - 4.0f, rng.randf() * 8.0f - 4.0f));
		}
	}
	TriangleMesh mesh;
	ASSERT_TRUE(mesh.create_from_faces(faces));
	ASSERT_TRUE(TriangleMeshInspector::check(mesh));
	EXPECT_LE(TriangleMeshInspector::max_depth(mesh), 13);
	const Vector<Face3> welded = mesh.get_face3_list();
	int hits = 0;
	for (int q = 0; q < 300; q++) {
		const Vector3 from(rng.randf() * 120.0f - 10.0f, rng.randf() * 120.0f - 10.0f, rng.randf() * 120.0f - 10.0f);
		const Vector3 to(rng.randf() * 120.0f - 10.0f, rng.randf() * 120.0f - 10.0f, rng.randf() * 120.0f - 10.0f);
		const Vector3 dir = (to - from).normalized();
		float best = 1e10f;
		int best_face = -1;
		for (int i = 0; i < welded.size(); i++) {
			Vector3 res;
			if (Geometry3D::segment_intersects_triangle(from, to, welded[i].vertex[0], welded[i].vertex[1], welded[i].vertex[2], &res) && dir.dot(res) < best) {
				best = dir.dot(res);
				best_face = i;
			}
		}
		Vector3 point, normal;
		int32_t face = -1;
		const bool hit = mesh.intersect_segment(from, to, point, normal, nullptr, &face);
		ASSERT_EQ(hit, best_face >= 0) << q;
		if (hit) {
			hits++;
			EXPECT_EQ(face, best_face) << q;
			EXPECT_LE(dir.dot(normal), 0.0f);
		}
	}
	EXPECT_GT(hits, 20);
}

TEST(TriangleMesh, DegenerateInputNeverBreaksTheMesh) {
	Vector<Vector3> faces;
	RandomPCG rng(5);
	for (int i = 0; i < 20000; i++) {
		switch (i % 4) {
			case 0: // all corners the same point
				for (int j = 0; j < 3; j++) {
					faces.push_back(Vector3(1, 2, 3));
				}
				break;
			case 1:
				faces.push_back(Vector3(NAN, 0, 0));
				faces.push_back(Vector3(0, NAN, 0));
				faces.push_back(Vector3(INFINITY, 0, -INFINITY));
				break;
			case 2: // collinear
				faces.push_back(Vector3(0, 0, 0));
				faces.push_back(Vector3(1, 1, 1));
				faces.push_back(Vector3(2, 2, 2));
				break;
			default:
				for (int j = 0; j < 3; j++) {
					faces.push_back(Vector3(rng.randf(), rng.randf(), rng.randf()));
				}
				break;
		}
	}
	TriangleMesh mesh;
	ASSERT_TRUE(mesh.create_from_faces(faces));
	EXPECT_LE(TriangleMeshInspector::max_depth(mesh), TriangleMesh::MAX_STACK_DEPTH);
	EXPECT_EQ(TriangleMeshInspector::bvh_size(mesh), 2 * 20000 - 1);
	Vector3 point, normal;
	mesh.intersect_segment(Vector3(-1, 0.5f, 0.5f), Vector3(2, 0.5f, 0.5f), point, normal);
	mesh.intersect_ray(Vector3(NAN, 0, 0), Vector3(1, 0, 0), point, normal);
	mesh.intersect_ray(Vector3(0.5f, 0.5f, -5), Vector3(0, 0, 0), point, normal);
	const Plane plane(Vector3(0, 0, 1), 10.0f);
	mesh.inside_convex_shape(&plane, 1, &point, 1);
	EXPECT_EQ(mesh.get_faces().size(), 60000);
}

TEST(TriangleMeshScript, BoundMethodsAnswerDictionaries) {
	if (!ClassDB::class_exists("TriangleMesh")) {
		ClassDB::register_class<TriangleMesh>();
	}
	Ref<TriangleMesh> mesh;
	mesh.instantiate();
	Variant v = mesh;
	Callable::CallError ce;

	// Before a successful create every query is empty.
	const Variant begin = Vector3(0.25, 0.25, 1);
	const Variant end = Vector3(0.25, 0.25, -1);
	const Variant *segment_args[] = { &begin, &end };
	Variant ret;
	v.callp("intersect_segment", segment_args, 2, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(Dictionary(ret).is_empty());

	PackedVector3Array faces;
	faces.push_back(Vector3(0, 0, 0));
	faces.push_back(Vector3(1, 0, 0));
	faces.push_back(Vector3(0, 1, 0));
	const Variant faces_arg = faces;
	const Variant *create_args[] = { &faces_arg };
	v.callp("create_from_faces", create_args, 1, ret, ce);
	EXPECT_EQ(ret, Variant(true));
	v.callp("get_faces", nullptr, 0, ret, ce);
	EXPECT_EQ(PackedVector3Array(ret).size(), 3);

	v.callp("intersect_segment", segment_args, 2, ret, ce);
	const Dictionary hit = ret;
	ASSERT_EQ(hit.size(), 3);
	EXPECT_EQ(String(hit.keys()[0]), "position");
	EXPECT_EQ(String(hit.keys()[1]), "normal");
	EXPECT_EQ(String(hit.keys()[2]), "face_index");
	EXPECT_TRUE(Vector3(hit["position"]).is_equal_approx(Vector3(0.25, 0.25, 0)));
	EXPECT_EQ(int64_t(hit["face_index"]), 0);

	const Variant dir = Vector3(0, 0, 1); // Pointing away from the triangle.
	const Variant *ray_args[] = { &begin, &dir };
	v.callp("intersect_ray", ray_args, 2, ret, ce);
	EXPECT_TRUE(Dictionary(ret).is_empty());
}
