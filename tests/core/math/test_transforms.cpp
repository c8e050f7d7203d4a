#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/random_pcg.h"
#include "core/math/transform_interpolator.h"

#include "math_test_utils.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const float PI_F = 3.14159265f;

TEST(MathTransform2D, ScaleRotationSkew) {
	Transform2D mirrored(Vector2(-1, 0), Vector2(0, 1), Vector2());
	EXPECT_TRUE(approx(mirrored.get_scale(), Vector2(1, -1))); // The determinant's sign goes to Y only.

	Transform2D t(0.1f, Vector2(2, -3), 0, Vector2(4, 5));
	t.set_rotation(0.5f);
	EXPECT_TRUE(approx(t.get_scale(), Vector2(2, -3)));
	EXPECT_FLOAT_EQ(t.get_rotation(), 0.5f);
	EXPECT_TRUE(exact(t.get_origin(), Vector2(4, 5)));

	EXPECT_FLOAT_EQ(Transform2D().get_skew(), 0.0f);
	Transform2D skewed(0.2f, Vector2(1.5f, 2), 0.3f, Vector2());
	EXPECT_NEAR(skewed.get_skew(), 0.3f, 1e-6);
	EXPECT_NEAR(skewed.get_rotation(), 0.2f, 1e-6);
	skewed.set_skew(-0.1f);
	EXPECT_NEAR(skewed.get_skew(), -0.1f, 1e-6);
	EXPECT_TRUE(approx(skewed.get_scale(), Vector2(1.5f, 2)));

	Transform2D scaled;
	scaled.set_scale(Vector2(3, 4));
	EXPECT_TRUE(approx(scaled.get_scale(), Vector2(3, 4)));
	EXPECT_FLOAT_EQ(Transform2D(Vector2(2, 1), Vector2(1, 3), Vector2()).determinant(), 5.0f);
}

TEST(MathTransform2D, ParentAndLocalForms) {
	const Transform2D t(0, Vector2(1, 0));
	EXPECT_TRUE(approx(t.rotated(PI_F / 2).get_origin(), Vector2(0, 1)));
	EXPECT_TRUE(approx(t.rotated_local(PI_F / 2).get_origin(), Vector2(1, 0)));
	Transform2D r = t;
	r.rotate(PI_F / 2);
	EXPECT_TRUE(approx(r, t.rotated(PI_F / 2)));

	const Transform2D s(0, Vector2(1, 2));
	EXPECT_TRUE(exact(s.scaled(Vector2(2, 2)).get_origin(), Vector2(2, 4)));
	EXPECT_TRUE(exact(s.scaled_local(Vector2(2, 2)).get_origin(), Vector2(1, 2)));
	EXPECT_TRUE(approx(s.scaled_local(Vector2(2, 3)).get_scale(), Vector2(2, 3)));
	Transform2D basis_only = s;
	basis_only.scale_basis(Vector2(2, 3));
	EXPECT_TRUE(exact(basis_only.get_origin(), Vector2(1, 2)));

	const Transform2D turned(PI_F / 2, Vector2());
	EXPECT_TRUE(approx(turned.translated(Vector2(1, 0)).get_origin(), Vector2(1, 0)));
	EXPECT_TRUE(approx(turned.translated_local(Vector2(1, 0)).get_origin(), Vector2(0, 1)));
	Transform2D moved = turned;
	moved.translate_local(1, 0);
	EXPECT_TRUE(approx(moved.get_origin(), Vector2(0, 1)));
	EXPECT_TRUE(exact(moved.untranslated().get_origin(), Vector2()));
}

TEST(MathTransform2D, ProductsAndInverses) {
	const Transform2D a(0.3f, Vector2(2, 0.5f), 0.2f, Vector2(1, -2));
	const Transform2D b(-1.1f, Vector2(5, 6));
	const Vector2 p(0.7f, -3);
	EXPECT_TRUE(approx((a * b).xform(p), a.xform(b.xform(p))));
	EXPECT_TRUE(approx(a.affine_inverse() * a, Transform2D()));
	EXPECT_TRUE(approx(a.affine_inverse().xform(a.xform(p)), p));
	EXPECT_TRUE(approx(b.inverse(), b.affine_inverse())); // Orthonormal: both agree.
	EXPECT_TRUE(approx(b.xform_inv(b.xform(p)), p));
	EXPECT_TRUE(approx(b.basis_xform_inv(b.basis_xform(p)), p));
	Transform2D c = a;
	c *= b;
	EXPECT_TRUE(exact(c, a * b));
	EXPECT_TRUE(a.orthonormalized().is_conformal());
	EXPECT_TRUE(approx(a.orthonormalized().get_scale(), Vector2(1, 1)));
	// A singular transform inverts to non-finite values without a report.
	ErrorCapture capture;
	EXPECT_FALSE(Transform2D(Vector2(1, 0), Vector2(2, 0), Vector2()).affine_inverse().is_finite());
	EXPECT_TRUE(capture.empty());
}

TEST(MathTransform2D, Conformal) {
	EXPECT_TRUE(Transform2D(0.7f, Vector2(2, 2), 0, Vector2()).is_conformal());
	EXPECT_TRUE(Transform2D(0.7f, Vector2(2, -2), 0, Vector2()).is_conformal()); // Mirror image.
	EXPECT_FALSE(Transform2D(0.7f, Vector2(2, 3), 0, Vector2()).is_conformal());
	EXPECT_FALSE(Transform2D(0.7f, Vector2(1, 1), 0.4f, Vector2()).is_conformal());
}

TEST(MathTransform2D, InterpolateTakesShortPath) {
	const Transform2D from(3.0f, Vector2());
	const Transform2D to(-3.0f, Vector2(2, 4));
	const Transform2D mid = from.interpolate_with(to, 0.5f);
	EXPECT_NEAR(std::fabs(mid.get_rotation()), PI_F, 1e-4);
	EXPECT_TRUE(approx(mid.get_origin(), Vector2(1, 2)));

	const Transform2D a(0.2f, Vector2(1, 1), 0.0f, Vector2());
	const Transform2D b(0.6f, Vector2(3, 5), 0.4f, Vector2(10, 0));
	const Transform2D q = a.interpolate_with(b, 0.25f);
	EXPECT_NEAR(q.get_rotation(), 0.3f, 1e-5);
	EXPECT_TRUE(approx(q.get_scale(), Vector2(1.5f, 2)));
	EXPECT_NEAR(q.get_skew(), 0.1f, 1e-5);
	EXPECT_TRUE(approx(q.get_origin(), Vector2(2.5f, 0)));
}

TEST(MathTransform2D, LookingAtDropsScale) {
	// Without skew the result points exactly at the target.
	const Transform2D t(0.4f, Vector2(2, 3), 0.0f, Vector2(1, 1));
	const Transform2D l = t.looking_at(Vector2(1, 5));
	EXPECT_TRUE(approx(l.get_scale(), Vector2(1, 1)));
	EXPECT_NEAR(l.get_rotation(), PI_F / 2, 1e-5);
	EXPECT_TRUE(exact(l.get_origin(), Vector2(1, 1)));
	// Scale and skew never reach the result.
	const Transform2D skewed(0.4f, Vector2(2, 3), 0.2f, Vector2(1, 1));
	EXPECT_TRUE(approx(skewed.looking_at(Vector2(-3, 2)).get_scale(), Vector2(1, 1)));
	EXPECT_FLOAT_EQ(skewed.looking_at(Vector2(-3, 2)).get_skew(), 0.0f);
}

TEST(MathTransform2D, TextForm) {
	EXPECT_EQ(text_of(Transform2D()), "[X: (1.0, 0.0), Y: (0.0, 1.0), O: (0.0, 0.0)]");
	EXPECT_EQ(text_of(Transform2D(Vector2(1.5f, 0), Vector2(0, -2), Vector2(3, 4.25f))), "[X: (1.5, 0.0), Y: (0.0, -2.0), O: (3.0, 4.25)]");
}

TEST(MathTransform3D, Inverses) {
	const Transform3D t(Basis(Vector3(0, 1, 0), 0.6f).scaled(Vector3(2, 2, 2)), Vector3(1, 2, 3));
	EXPECT_FALSE((t.inverse() * t).is_equal_approx(Transform3D())); // Only transposed.
	EXPECT_TRUE(approx(t.affine_inverse() * t, Transform3D()));
	const Transform3D r(Basis(Vector3(1, 0, 0), 0.6f), Vector3(1, 2, 3));
	EXPECT_TRUE(approx(r.inverse() * r, Transform3D()));
	EXPECT_TRUE(approx(r.xform_inv(r.xform(Vector3(4, 5, 6))), Vector3(4, 5, 6)));
	const Vector3 p(0.5f, -1, 2);
	const Transform3D u(Basis(Vector3(0, 0, 1), -0.4f), Vector3(-1, 0, 5));
	EXPECT_TRUE(approx((t * u).xform(p), t.xform(u.xform(p))));
	Transform3D v = t;
	v *= u;
	EXPECT_TRUE(exact(v, t * u));
}

TEST(MathTransform3D, ParentAndLocalForms) {
	const Transform3D t(Basis(), Vector3(1, 0, 0));
	EXPECT_TRUE(approx(t.rotated(Vector3(0, 1, 0), PI_F / 2).origin, Vector3(0, 0, -1)));
	EXPECT_TRUE(approx(t.rotated_local(Vector3(0, 1, 0), PI_F / 2).origin, Vector3(1, 0, 0)));
	Transform3D rb = t;
	rb.rotate_basis(Vector3(0, 1, 0), PI_F / 2);
	EXPECT_TRUE(exact(rb.origin, Vector3(1, 0, 0)));
	EXPECT_TRUE(approx(rb.basis, Basis(Vector3(0, 1, 0), PI_F / 2)));

	EXPECT_TRUE(exact(t.scaled(Vector3(2, 2, 2)).origin, Vector3(2, 0, 0)));
	EXPECT_TRUE(exact(t.scaled_local(Vector3(2, 2, 2)).origin, Vector3(1, 0, 0)));
	Transform3D sb = t;
	sb.scale_basis(Vector3(3, 3, 3));
	EXPECT_TRUE(exact(sb.origin, Vector3(1, 0, 0)));

	const Transform3D turned(Basis(Vector3(0, 1, 0), PI_F / 2), Vector3());
	EXPECT_TRUE(approx(turned.translated_local(Vector3(0, 0, 1)).origin, Vector3(1, 0, 0)));
	EXPECT_TRUE(approx(turned.translated(Vector3(0, 0, 1)).origin, Vector3(0, 0, 1)));
	Transform3D moved = turned;
	moved.translate_local(0, 0, 1);
	EXPECT_TRUE(approx(moved.origin, Vector3(1, 0, 0)));

	Transform3D sheared(Basis(Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 0, 2)), Vector3(1, 2, 3));
	EXPECT_TRUE(sheared.orthonormalized().basis.is_orthonormal());
	EXPECT_TRUE(sheared.orthogonalized().basis.is_orthogonal());
	EXPECT_TRUE(exact(sheared.orthonormalized().origin, Vector3(1, 2, 3)));
}

TEST(MathTransform3D, InterpolateAndLookAt) {
	const Transform3D a(Basis(Vector3(0, 1, 0), 0.2f), Vector3(0, 0, 0));
	const Transform3D b(Basis(Vector3(0, 1, 0), 1.0f).scaled(Vector3(3, 3, 3)), Vector3(4, 0, 0));
	EXPECT_TRUE(approx(a.interpolate_with(b, 0), a));
	EXPECT_TRUE(approx(a.interpolate_with(b, 1), b));
	const Transform3D mid = a.interpolate_with(b, 0.5f);
	EXPECT_TRUE(approx(mid.basis.get_scale(), Vector3(2, 2, 2)));
	EXPECT_TRUE(approx(mid.origin, Vector3(2, 0, 0)));
	EXPECT_TRUE(approx(mid.basis.orthonormalized(), Basis(Vector3(0, 1, 0), 0.6f)));
	// A mirrored basis is reproduced at the end points.
	const Transform3D mirrored(Basis(Vector3(0, 1, 0), 0.5f).scaled(Vector3(-1, 1, 1)), Vector3());
	EXPECT_TRUE(approx(a.interpolate_with(mirrored, 1), mirrored));

	EXPECT_TRUE(approx(Transform3D().looking_at(Vector3(0, 0, -5), Vector3(0, 1, 0), false).basis, Basis()));
	Transform3D eye;
	eye.set_look_at(Vector3(1, 1, 1), Vector3(1, 1, -4));
	EXPECT_TRUE(approx(eye, Transform3D(Basis(), Vector3(1, 1, 1))));
	const Transform3D scaled(Basis().scaled(Vector3(5, 5, 5)), Vector3(0, 0, 2));
	EXPECT_TRUE(approx(scaled.looking_at(Vector3(0, 0, -1)).basis, Basis())); // The old scale is discarded.
}

TEST(MathTransform3D, PlaneTransform) {
	const Transform3D moved(Basis(), Vector3(0, 2, 0));
	const Plane p(Vector3(0, 1, 0), 1);
	const Plane q = moved.xform(p);
	EXPECT_TRUE(approx(q.normal, Vector3(0, 1, 0)));
	EXPECT_FLOAT_EQ(q.d, 3.0f);
	// A non-uniform scale keeps the normal perpendicular to the plane.
	const Transform3D squash(Basis().scaled(Vector3(1, 2, 1)), Vector3());
	const Plane diagonal = Plane(Vector3(1, 1, 0).normalized(), 0);
	const Plane squashed = squash.xform(diagonal);
	EXPECT_NEAR(squashed.normal.dot(squash.xform(Vector3(1, -1, 0))), 0.0f, 1e-6);
	EXPECT_TRUE(squashed.normal.is_normalized());
}

TEST(MathTransform3D, TextForm) {
	EXPECT_EQ(text_of(Transform3D()), "[X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0), O: (0.0, 0.0, 0.0)]");
}

class MathTransformInterpolation : public ::testing::Test {
protected:
	static Basis rot(float p_angle) { return Basis(Vector3(0, 1, 0), p_angle); }
	static TransformInterpolation::BasisBlendMethod method(const Basis &p_a, const Basis &p_b) {
		return TransformInterpolation::choose_basis_method(p_a, p_b);
	}
};

TEST_F(MathTransformInterpolation, MethodChoice) {
	using TI = TransformInterpolation;
	struct Case {
		const char *name;
		Basis a, b;
		TI::BasisBlendMethod expected;
	} cases[] = {
		{ "two rotations", rot(0), rot(PI_F / 2), TI::BASIS_SLERP },
		{ "equal rotations", rot(0.5f), rot(0.5f), TI::BASIS_LERP },
		{ "both scaled", rot(0).scaled(Vector3(2, 2, 2)), rot(1).scaled(Vector3(2, 2, 2)), TI::BASIS_SCALED_SLERP },
		{ "only prev scaled", rot(0).scaled(Vector3(2, 2, 2)), rot(1), TI::BASIS_SLERP },
		{ "zero column", Basis(Vector3(), Vector3(0, 1, 0), Vector3(0, 0, 1)), rot(1), TI::BASIS_LERP },
		{ "mirrored", rot(0).scaled(Vector3(-1, 1, 1)), rot(1), TI::BASIS_LERP },
		{ "sheared", Basis(Vector3(1, 0, 0), Vector3(0.5f, 1, 0), Vector3(0, 0, 1)), rot(1), TI::BASIS_LERP },
		{ "sheared second", rot(1), Basis(Vector3(1, 0, 0), Vector3(0.5f, 1, 0), Vector3(0, 0, 1)), TI::BASIS_LERP },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(method(c.a, c.b), c.expected) << c.name;
	}
}

TEST_F(MathTransformInterpolation, BlendResults) {
	Basis result;
	TransformInterpolation::interpolate_basis(rot(0), rot(PI_F / 2), result, 0.5f);
	EXPECT_TRUE(approx(result, rot(PI_F / 4)));
	EXPECT_TRUE(result.is_orthonormal());

	TransformInterpolation::interpolate_basis(rot(0.5f), rot(0.5f), result, 0.3f);
	EXPECT_TRUE(approx(result, rot(0.5f)));

	TransformInterpolation::interpolate_basis(rot(0).scaled(Vector3(2, 2, 2)), rot(1).scaled(Vector3(2, 2, 2)), result, 0.5f);
	EXPECT_TRUE(approx(result.get_column_lengths(), Vector3(2, 2, 2)));
	EXPECT_TRUE(approx(result.orthonormalized(), rot(0.5f)));

	TransformInterpolation::interpolate_basis(rot(0).scaled(Vector3(2, 2, 2)), rot(1), result, 0.5f);
	EXPECT_TRUE(result.is_orthonormal()); // A pure rotation.

	// The linear blend repairs a zero row.
	TransformInterpolation::interpolate_basis(Basis(), Basis::from_scale(Vector3(-1, 1, 1)), result, 0.5f);
	EXPECT_TRUE(exact(result.rows[0], Vector3(1e-4f, 0, 0)));
	EXPECT_TRUE(exact(result.rows[1], Vector3(0, 1, 0)));
}

TEST_F(MathTransformInterpolation, OriginAlwaysLinear) {
	const Transform3D a(rot(0).scaled(Vector3(-1, 1, 1)), Vector3(0, 0, 0));
	const Transform3D b(rot(1), Vector3(2, 4, 6));
	Transform3D result;
	TransformInterpolation::interpolate_transform_3d(a, b, result, 0.25f);
	EXPECT_TRUE(approx(result.origin, Vector3(0.5f, 1, 1.5f)));
	TransformInterpolation::interpolate_transform_3d_with_method(a, b, result, 0.75f, TransformInterpolation::BASIS_SLERP);
	EXPECT_TRUE(approx(result.origin, Vector3(1.5f, 3, 4.5f)));
	EXPECT_TRUE(result.basis.is_orthonormal());
	// An unknown method is the linear blend.
	Basis unknown;
	TransformInterpolation::interpolate_basis_with_method(Basis(), Basis::from_scale(Vector3(3, 3, 3)), unknown, 0.5f, (TransformInterpolation::BasisBlendMethod)7);
	EXPECT_TRUE(approx(unknown, Basis::from_scale(Vector3(2, 2, 2))));
}

TEST_F(MathTransformInterpolation, TwoDimensional) {
	const Transform2D prev(0.2f, Vector2(1, 1), 0, Vector2(0, 0));
	const Transform2D curr_mirrored(Vector2(-1, 0), Vector2(0, 1), Vector2(4, 8));
	Transform2D result;
	TransformInterpolation::interpolate_transform_2d(prev, curr_mirrored, result, 0.25f);
	EXPECT_TRUE(exact(result.columns[0], curr_mirrored.columns[0]));
	EXPECT_TRUE(exact(result.columns[1], curr_mirrored.columns[1]));
	EXPECT_TRUE(approx(result.columns[2], Vector2(1, 2)));

	const Transform2D prev_mirrored(0.3f, Vector2(1, -1), 0, Vector2(0, 0));
	TransformInterpolation::interpolate_transform_2d(prev_mirrored, curr_mirrored, result, 0.5f);
	EXPECT_TRUE(exact(result, prev_mirrored.interpolate_with(curr_mirrored, 0.5f)));
}

TEST_F(MathTransformInterpolation, NeverProducesAZeroAxis) {
	// Random pairs of rotations, scales, mirrors, shears and collapsed axes.
	RandomPCG rng(2718);
	auto random_basis = [&rng]() {
		Vector3 axis(rng.random_float32_range(-1, 1), rng.random_float32_range(-1, 1), rng.random_float32_range(-1, 1));
		if (axis.is_zero_approx()) {
			axis = Vector3(0, 1, 0);
		}
		Basis b(axis.normalized(), rng.random_float32_range(-3.2f, 3.2f));
		switch (rng.random_int_range(0, 4)) {
			case 0:
				break;
			case 1:
				b.scale_local(Vector3(1, 1, 1) * rng.random_float32_range(0.1f, 3));
				break;
			case 2:
				b.scale_local(Vector3(-1, 1, 1));
				break;
			case 3:
				b.rows[0][1] += rng.random_float32_range(-1, 1);
				break;
			default:
				b.set_column(rng.random_int_range(0, 2), Vector3());
				break;
		}
		return b;
	};
	for (int i = 0; i < 500; i++) {
		const Basis a = random_basis();
		const Basis b = random_basis();
		const float fraction = rng.randf();
		Basis result;
		TransformInterpolation::interpolate_basis(a, b, result, fraction);
		for (int r = 0; r < 3; r++) {
			EXPECT_GT(result.rows[r].length_squared(), 0.0f) << text_of(a) << " " << text_of(b) << " " << fraction;
		}
		EXPECT_TRUE(result.is_finite());
	}
}

TEST_F(MathTransformInterpolation, Helpers) {
	Vector3 v(0, 3, 4);
	EXPECT_FLOAT_EQ(TransformInterpolation::normalize_with_length(v), 5.0f);
	EXPECT_TRUE(approx(v, Vector3(0, 0.6f, 0.8f)));
	Vector3 z;
	EXPECT_EQ(TransformInterpolation::normalize_with_length(z), 0.0f);

	Basis b(Vector3(2, 0, 0), Vector3(1, 3, 0), Vector3(0, 0, 4));
	Vector3 lengths = TransformInterpolation::orthonormalize_columns(b);
	EXPECT_TRUE(approx(lengths, Vector3(2, 3, 4)));
	EXPECT_TRUE(b.is_orthonormal());

	EXPECT_TRUE(TransformInterpolation::is_orthogonal_tolerant(rot(0.3f), 0.01f));
	EXPECT_FALSE(TransformInterpolation::is_orthogonal_tolerant(rot(0.3f).scaled(Vector3(1.1f, 1, 1)), 0.01f));
	EXPECT_TRUE(TransformInterpolation::columns_orthogonal_any_scale(rot(0.3f).scaled_local(Vector3(2, 3, 4))));
	EXPECT_FALSE(TransformInterpolation::columns_orthogonal_any_scale(Basis(Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 0, 1))));

	const Quaternion q(Vector3(1, 2, 3).normalized(), 0.9f);
	EXPECT_TRUE(approx(TransformInterpolation::quat_from_basis_raw(Basis(q)), Basis(q).get_quaternion()));
	EXPECT_TRUE(approx(TransformInterpolation::quat_slerp_raw(Quaternion(), q, 0.5f), Quaternion().slerp(q, 0.5f)));

	Quaternion out;
	Basis unit = rot(0.4f);
	EXPECT_EQ(TransformInterpolation::classify_basis(unit, true, out), TransformInterpolation::BASIS_SCALED_SLERP);
	EXPECT_TRUE(approx(out, Quaternion(Vector3(0, 1, 0), 0.4f)));

	const Transform3D t(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(10, 20, 30));
	EXPECT_FLOAT_EQ(TransformInterpolation::transform_3d_checksum(t), (15.0f + (60.0f - 6.0f)) - 24.0f);
}

} // namespace
