#include "core/math/aabb.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/rect2.h"
#include "core/math/transform_3d.h"
#include "core/templates/vector.h"

#include "math_test_utils.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

::testing::AssertionResult proj_approx(const Projection &p_a, const Projection &p_b) {
	for (int i = 0; i < 4; i++) {
		if (!p_a.columns[i].is_equal_approx(p_b.columns[i])) {
			return ::testing::AssertionFailure() << "got " << text_of(p_a) << ", expected " << text_of(p_b);
		}
	}
	return ::testing::AssertionSuccess();
}

TEST(MathProjection, RefusedArgumentsLeaveIdentity) {
	ErrorCapture capture;
	EXPECT_TRUE(exact(Projection::create_perspective(0, 1, 0.05f, 4000), Projection()));
	EXPECT_TRUE(exact(Projection::create_perspective(60, 0, 0.05f, 4000), Projection()));
	EXPECT_TRUE(exact(Projection::create_perspective(60, 1, 5, 5), Projection()));
	EXPECT_TRUE(capture.empty()); // The perspective builder refuses silently.

	EXPECT_TRUE(exact(Projection::create_frustum(1, 1, -1, 1, 1, 10), Projection()));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_right <= p_left\" is true.");
	EXPECT_TRUE(exact(Projection::create_frustum(-1, 1, 1, -1, 1, 10), Projection()));
	EXPECT_EQ(capture.last().error, "Condition \"p_top <= p_bottom\" is true.");
	EXPECT_TRUE(exact(Projection::create_frustum(-1, 1, -1, 1, 10, 1), Projection()));
	EXPECT_EQ(capture.last().error, "Condition \"p_far <= p_near\" is true.");

	capture.clear();
	EXPECT_TRUE(exact(Projection::create_for_hmd(0, 1, 0.064f, 0.14f, 0.04f, 1.5f, 0.1f, 100), Projection()));
	EXPECT_TRUE(capture.empty());
}

TEST(MathProjection, PerspectiveQueries) {
	const Projection p = Projection::create_perspective(90, 1, 1, 100);
	EXPECT_NEAR(p.get_z_near(), 1.0f, 1e-5);
	EXPECT_NEAR(p.get_z_far(), 100.0f, 1e-3);
	EXPECT_FLOAT_EQ(p.get_aspect(), 1.0f);
	EXPECT_FALSE(p.is_orthogonal());
	EXPECT_NEAR(p.get_fov(), 90.0f, 1e-4);
	EXPECT_TRUE(approx(p.get_viewport_half_extents(), Vector2(1, 1)));
	EXPECT_TRUE(approx(p.get_far_plane_half_extents(), Vector2(100, 100)));
	EXPECT_FLOAT_EQ(p.get_lod_multiplier(), 2.0f);
	EXPECT_EQ(p.get_pixels_per_meter(1024), 512);
	EXPECT_EQ(p.columns[2][3], -1.0f);
	EXPECT_EQ(p.columns[3][3], 0.0f);

	// The near and far distances map to clip depths -1 and +1.
	Vector4 near_point = p.xform(Vector4(0, 0, -1, 1));
	Vector4 far_point = p.xform(Vector4(0, 0, -100, 1));
	EXPECT_NEAR(near_point.z / near_point.w, -1.0f, 1e-5);
	EXPECT_NEAR(far_point.z / far_point.w, 1.0f, 1e-4);

	// Flipping the field of view: 90 degrees horizontal at aspect 2.
	const Projection wide = Projection::create_perspective(90, 2, 1, 100, true);
	EXPECT_NEAR(wide.get_fov(), 90.0f, 1e-3);
	EXPECT_NEAR(Projection::get_fovy(90, 0.5f), 2 * std::atan(0.5) * 180 / M_PI, 1e-4);

	Projection adjusted = p.perspective_znear_adjusted(2);
	EXPECT_NEAR(adjusted.get_z_near(), 2.0f, 1e-5);
	EXPECT_NEAR(adjusted.get_z_far(), 100.0f, 1e-3);
}

TEST(MathProjection, OrthogonalAndFrustum) {
	const Projection o = Projection::create_orthogonal(-2, 2, -1, 1, 0.5f, 10);
	EXPECT_TRUE(o.is_orthogonal());
	EXPECT_FLOAT_EQ(o.get_lod_multiplier(), 2 / o.columns[0][0]);
	EXPECT_NEAR(o.get_z_near(), 0.5f, 1e-5);
	EXPECT_NEAR(o.get_z_far(), 10.0f, 1e-4);
	EXPECT_TRUE(proj_approx(Projection::create_orthogonal_aspect(2, 2, 0.5f, 10), Projection::create_orthogonal(-2, 2, -1, 1, 0.5f, 10)));
	EXPECT_TRUE(proj_approx(Projection::create_orthogonal_aspect(4, 2, 0.5f, 10, true), Projection::create_orthogonal(-2, 2, -1, 1, 0.5f, 10)));

	const Projection f = Projection::create_frustum(-1, 3, -1, 1, 1, 10);
	EXPECT_NEAR(f.get_z_near(), 1.0f, 1e-5);
	EXPECT_NEAR(f.get_z_far(), 10.0f, 1e-4);
	EXPECT_FLOAT_EQ(f.columns[2][0], 0.5f);
	// Asymmetric frustum: the two half angles are 45 and about 71.57 degrees.
	EXPECT_NEAR(f.get_fov(), 45.0f + 71.565051f, 1e-3);
	EXPECT_TRUE(proj_approx(Projection::create_frustum_aspect(2, 2, Vector2(1, 0), 1, 10), Projection::create_frustum(-1, 3, -1, 1, 1, 10)));
	EXPECT_TRUE(proj_approx(Projection::create_perspective(90, 1, 1, 100), Projection::create_frustum(-1, 1, -1, 1, 1, 100)));
}

TEST(MathProjection, HeadMounted) {
	const Projection mono = Projection::create_perspective_hmd(90, 1, 1, 100, false, 0, 0.064f, 2);
	EXPECT_TRUE(proj_approx(mono, Projection::create_perspective(90, 1, 1, 100)));
	const Projection left = Projection::create_perspective_hmd(90, 1, 1, 100, false, 1, 0.064f, 2);
	const Projection right = Projection::create_perspective_hmd(90, 1, 1, 100, false, 2, 0.064f, 2);
	// The two eyes are mirror images: opposite skews and translations.
	EXPECT_NEAR(left.columns[2][0], -right.columns[2][0], 1e-6);
	EXPECT_NEAR(left.columns[3][0], -right.columns[3][0], 1e-6);
	EXPECT_NE(left.columns[3][0], 0.0f);

	const Projection hmd_left = Projection::create_for_hmd(1, 1, 0.064f, 0.14f, 0.04f, 1.5f, 0.1f, 100);
	const Projection hmd_right = Projection::create_for_hmd(2, 1, 0.064f, 0.14f, 0.04f, 1.5f, 0.1f, 100);
	EXPECT_NEAR(hmd_left.columns[2][0], -hmd_right.columns[2][0], 1e-6);
	EXPECT_NEAR(hmd_left.get_z_near(), 0.1f, 1e-6);
}

TEST(MathProjection, SpecialMatrices) {
	const Projection depth = Projection::create_depth_correction(true);
	EXPECT_EQ(depth.columns[1][1], -1.0f);
	EXPECT_EQ(depth.columns[2][2], -0.5f);
	EXPECT_EQ(depth.columns[3][2], 0.5f);
	EXPECT_EQ(depth.columns[3][3], 1.0f);
	Projection plain;
	plain.set_depth_correction(false, false, false);
	EXPECT_TRUE(exact(plain, Projection()));

	Projection bias;
	bias.set_light_bias();
	EXPECT_TRUE(approx(bias.xform(Vector4(-1, 1, 0, 1)), Vector4(0, 1, 0.5f, 1)));

	const Projection atlas = Projection::create_light_atlas_rect(Rect2(0.5f, 0.25f, 0.5f, 0.25f));
	EXPECT_TRUE(approx(atlas.xform(Vector4(1, 1, 0.3f, 1)), Vector4(1, 0.5f, 0.3f, 1)));

	const Projection fit = Projection::create_fit_aabb(AABB(Vector3(1, 2, 3), Vector3(2, 4, 6)));
	EXPECT_TRUE(approx(fit.xform(Vector4(1, 2, 3, 1)), Vector4(-1, -1, -1, 1)));
	EXPECT_TRUE(approx(fit.xform(Vector4(3, 6, 9, 1)), Vector4(1, 1, 1, 1))); // Positive z scale.

	Projection scale;
	scale.set_scale(Vector3(2, 3, 4));
	EXPECT_TRUE(exact(scale.xform(Vector4(1, 1, 1, 1)), Vector4(2, 3, 4, 1)));

	Projection zero;
	zero.set_zero();
	EXPECT_TRUE(exact(zero.xform(Vector4(1, 2, 3, 4)), Vector4()));

	const Projection p = Projection::create_perspective(60, 1.5f, 0.1f, 50);
	const Projection flipped = p.flipped_y();
	for (int i = 0; i < 4; i++) {
		EXPECT_TRUE(same_bits(flipped.columns[1][i], -p.columns[1][i]));
	}
	const Projection jittered = p.jitter_offseted(Vector2(0.25f, -0.5f));
	EXPECT_EQ(jittered.columns[3][0], p.columns[3][0] + 0.25f);
	EXPECT_EQ(jittered.columns[3][1], p.columns[3][1] - 0.5f);
}

TEST(MathProjection, Planes) {
	const Projection p = Projection::create_perspective(90, 1, 1, 100);
	const Plane near_plane = p.get_projection_plane(Projection::PLANE_NEAR);
	EXPECT_TRUE(approx(near_plane.normal, Vector3(0, 0, 1)));
	EXPECT_FLOAT_EQ(near_plane.d, -1.0f);
	const Plane far_plane = p.get_projection_plane(Projection::PLANE_FAR);
	EXPECT_TRUE(approx(far_plane.normal, Vector3(0, 0, -1)));
	EXPECT_NEAR(far_plane.d, 100.0f, 1e-3);
	const Plane left = p.get_projection_plane(Projection::PLANE_LEFT);
	EXPECT_TRUE(approx(left.normal, Vector3(-0.70710678f, 0, 0.70710678f)));
	EXPECT_TRUE(exact(p.get_projection_plane((Projection::Planes)6), Plane()));
	EXPECT_TRUE(exact(p.get_projection_plane((Projection::Planes)-1), Plane()));

	// Points inside the frustum are under every plane.
	const Vector<Plane> planes = p.get_projection_planes(Transform3D());
	ASSERT_EQ(planes.size(), 6);
	for (int i = 0; i < 6; i++) {
		EXPECT_LT(planes[i].distance_to(Vector3(0.1f, -0.2f, -10)), 0.0f) << i;
	}
	// Transformed planes follow the transform.
	const Transform3D moved(Basis(), Vector3(0, 0, 5));
	const Vector<Plane> moved_planes = p.get_projection_planes(moved);
	EXPECT_TRUE(approx(moved_planes[Projection::PLANE_NEAR].normal, Vector3(0, 0, 1)));
	EXPECT_NEAR(moved_planes[Projection::PLANE_NEAR].d, 4.0f, 1e-5);
}

TEST(MathProjection, Endpoints) {
	const Projection o = Projection::create_orthogonal(-2, 2, -1, 1, 0.5f, 10);
	Vector3 points[8];
	ASSERT_TRUE(o.get_endpoints(Transform3D(), points));
	EXPECT_TRUE(approx(points[0], Vector3(-2, 1, -10))); // Far corners first.
	EXPECT_TRUE(approx(points[3], Vector3(2, -1, -10)));
	EXPECT_TRUE(approx(points[4], Vector3(-2, 1, -0.5f)));
	EXPECT_TRUE(approx(points[7], Vector3(2, -1, -0.5f)));

	ASSERT_TRUE(o.get_endpoints(Transform3D(Basis(), Vector3(1, 1, 1)), points));
	EXPECT_TRUE(approx(points[7], Vector3(3, 0, 0.5f)));

	// A degenerate matrix has no corners.
	Projection flat = o;
	flat.columns[0] = Vector4();
	ErrorCapture capture;
	Vector3 untouched[8];
	EXPECT_FALSE(flat.get_endpoints(Transform3D(), untouched));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"!res\" is true. Returning: false");
}

TEST(MathProjection, Inversion) {
	EXPECT_TRUE(exact(Projection().inverse(), Projection()));
	const Projection p = Projection::create_perspective(70, 1.3f, 0.1f, 200);
	EXPECT_TRUE(proj_approx(p * p.inverse(), Projection()));
	EXPECT_TRUE(proj_approx(p.inverse() * p, Projection()));

	// A first column of (0, 0, 0, 1) needs row exchanges.
	const Projection swap(Vector4(0, 0, 0, 1), Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0));
	EXPECT_TRUE(proj_approx(swap * swap.inverse(), Projection()));

	ErrorCapture capture;
	Projection zero;
	zero.set_zero();
	Projection z = zero;
	z.invert();
	EXPECT_TRUE(exact(z, zero));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"0.0 == r0[0]\" is true.");

	const struct {
		Projection m;
		const char *condition;
	} singular[] = {
		{ Projection(Vector4(1, 0, 0, 0), Vector4(1, 0, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1)), "Condition \"0.0 == r1[1]\" is true." },
		{ Projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 0, 1)), "Condition \"0.0 == r2[2]\" is true." },
		{ Projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 1, 0)), "Condition \"0.0 == r3[3]\" is true." },
	};
	for (const auto &c : singular) {
		capture.clear();
		Projection m = c.m;
		m.invert();
		EXPECT_TRUE(exact(m, c.m));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, c.condition);
	}
}

TEST(MathProjection, DeterminantAndConversions) {
	EXPECT_FLOAT_EQ(Projection().determinant(), 1.0f);
	Projection s;
	s.set_scale(Vector3(2, 3, 4));
	EXPECT_FLOAT_EQ(s.determinant(), 24.0f);
	const Projection swap(Vector4(0, 0, 0, 1), Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0));
	EXPECT_FLOAT_EQ(swap.determinant(), -1.0f);

	const Transform3D t(Basis(Vector3(0, 1, 0), 0.5f).scaled(Vector3(1, 2, 3)), Vector3(4, 5, 6));
	const Projection from_t(t);
	EXPECT_TRUE(approx((Transform3D)from_t, t));
	EXPECT_TRUE(approx(from_t.xform(Vector4(1, 2, 3, 1)), Vector4(t.xform(Vector3(1, 2, 3)).x, t.xform(Vector3(1, 2, 3)).y, t.xform(Vector3(1, 2, 3)).z, 1)));
	EXPECT_TRUE(exact(Vector4(1, 2, 3, 4) * s, s.xform_inv(Vector4(1, 2, 3, 4))));
	EXPECT_TRUE(exact(s * Vector4(1, 2, 3, 4), Vector4(2, 6, 12, 4)));

	Projection nan_a, nan_b;
	nan_a.columns[0][0] = NAN;
	nan_b.columns[0][0] = NAN;
	EXPECT_TRUE(nan_a.is_same(nan_b));
	EXPECT_FALSE(nan_a == nan_b);
}

TEST(MathProjection, TextForm) {
	EXPECT_EQ(text_of(Projection()), "[X: (1.0, 0.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0, 0.0), Z: (0.0, 0.0, 1.0, 0.0), W: (0.0, 0.0, 0.0, 1.0)]");
}

} // namespace
