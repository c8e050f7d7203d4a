#include "core/math/basis.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"

#include "math_test_utils.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const float NaN = std::numeric_limits<float>::quiet_NaN();
const float INF = std::numeric_limits<float>::infinity();
const float PI_F = 3.14159265f;

TEST(MathVector2, LengthAndNormalization) {
	EXPECT_TRUE(exact(Vector2(0, 0).normalized(), Vector2(0, 0)));
	EXPECT_TRUE(approx(Vector2(3, 4).normalized(), Vector2(0.6f, 0.8f)));
	EXPECT_FALSE(Vector2(3, 4).is_normalized());
	EXPECT_TRUE(Vector2(0.6f, 0.8f).is_normalized());
	EXPECT_TRUE(Vector2(1.0004f, 0).is_normalized()); // Squared length within 0.001 of 1.
	EXPECT_FALSE(Vector2(1.001f, 0).is_normalized());
	EXPECT_FLOAT_EQ(Vector2(3, 4).length(), 5.0f);
	EXPECT_FLOAT_EQ(Vector2(3, 4).length_squared(), 25.0f);
	EXPECT_FLOAT_EQ(Vector2(1, 1).distance_to(Vector2(4, 5)), 5.0f);
	EXPECT_FLOAT_EQ(Vector2(1, 1).distance_squared_to(Vector2(4, 5)), 25.0f);
	EXPECT_TRUE(approx(Vector2(1, 1).direction_to(Vector2(4, 5)), Vector2(0.6f, 0.8f)));

	EXPECT_TRUE(approx(Vector2(3, 4).limit_length(1), Vector2(0.6f, 0.8f)));
	EXPECT_TRUE(exact(Vector2(3, 4).limit_length(10), Vector2(3, 4)));
	EXPECT_TRUE(exact(Vector2(0, 0).limit_length(1), Vector2(0, 0)));
}

TEST(MathVector2, MoveTowardReturnsTargetExactly) {
	EXPECT_TRUE(exact(Vector2(0, 0).move_toward(Vector2(1, 0), 2), Vector2(1, 0)));
	// A target closer than 1e-5 is returned even with a zero delta.
	EXPECT_TRUE(exact(Vector2(0, 0).move_toward(Vector2(5e-6f, 0), 0), Vector2(5e-6f, 0)));
	EXPECT_TRUE(approx(Vector2(0, 0).move_toward(Vector2(10, 0), 3), Vector2(3, 0)));
	EXPECT_TRUE(exact(Vector2(0, 0).move_toward(Vector2(10, 0), 0), Vector2(0, 0)));
}

TEST(MathVector2, AnglesAndRotation) {
	EXPECT_FLOAT_EQ(Vector2(0, 1).angle(), PI_F / 2);
	EXPECT_TRUE(approx(Vector2::from_angle(PI_F / 2), Vector2(0, 1)));
	EXPECT_FLOAT_EQ(Vector2(1, 0).angle_to(Vector2(0, 1)), PI_F / 2);
	EXPECT_FLOAT_EQ(Vector2(1, 0).angle_to(Vector2(0, -1)), -PI_F / 2);
	EXPECT_FLOAT_EQ(Vector2(1, 1).angle_to_point(Vector2(1, 3)), PI_F / 2);
	EXPECT_TRUE(approx(Vector2(1, 0).rotated(PI_F / 2), Vector2(0, 1)));
	EXPECT_TRUE(exact(Vector2(1, 2).orthogonal(), Vector2(2, -1)));
	EXPECT_FLOAT_EQ(Vector2(1, 2).cross(Vector2(3, 4)), -2.0f);
	EXPECT_FLOAT_EQ(Vector2(1, 2).dot(Vector2(3, 4)), 11.0f);
}

TEST(MathVector2, Interpolation) {
	EXPECT_TRUE(approx(Vector2(0, 0).lerp(Vector2(2, 4), 0.5f), Vector2(1, 2)));
	// Spherical blend keeps rotating and blends the lengths.
	EXPECT_TRUE(approx(Vector2(1, 0).slerp(Vector2(0, 2), 0.5f), Vector2(1.5f * 0.70710678f, 1.5f * 0.70710678f)));
	// A zero vector falls back to the linear blend.
	EXPECT_TRUE(approx(Vector2(0, 0).slerp(Vector2(2, 0), 0.25f), Vector2(0.5f, 0)));
	EXPECT_TRUE(approx(Vector2(1, 2).cubic_interpolate(Vector2(2, 3), Vector2(0, 1), Vector2(3, 4), 0.5f), Vector2(1.5f, 2.5f)));
	EXPECT_TRUE(approx(Vector2(0, 0).bezier_interpolate(Vector2(1, 1), Vector2(2, 2), Vector2(3, 3), 0.5f), Vector2(1.5f, 1.5f)));
	EXPECT_TRUE(approx(Vector2(0, 0).bezier_derivative(Vector2(1, 1), Vector2(2, 2), Vector2(3, 3), 0.5f), Vector2(3, 3)));
	EXPECT_TRUE(approx(Vector2(1, 1).cubic_interpolate_in_time(Vector2(2, 2), Vector2(0, 0), Vector2(3, 3), 0.5f, 1, -1, 2), Vector2(1.5f, 1.5f)));
}

TEST(MathVector2, ProjectionsAndReflections) {
	const Vector2 v(2, 3);
	EXPECT_TRUE(approx(v.project(Vector2(2, 0)), Vector2(2, 0)));
	EXPECT_TRUE(approx(v.slide(Vector2(0, 1)), Vector2(2, 0)));
	EXPECT_TRUE(approx(v.reflect(Vector2(0, 1)), Vector2(-2, 3)));
	EXPECT_TRUE(approx(v.bounce(Vector2(0, 1)), Vector2(2, -3)));
	// Fractional normals: nothing may pass through an integer vector on the way.
	EXPECT_TRUE(approx(Vector2(0.5f, 0.25f).reflect(Vector2(0.6f, 0.8f)), Vector2(0.1f, 0.55f)));
	EXPECT_TRUE(approx(Vector2(0.5f, 0.25f).bounce(Vector2(0.6f, 0.8f)), Vector2(-0.1f, -0.55f)));
	EXPECT_TRUE(approx(Vector2(0.5f, 0.25f).slide(Vector2(0.6f, 0.8f)), Vector2(0.2f, -0.15f)));
	Vector2 degenerate = v.project(Vector2(0, 0));
	EXPECT_TRUE(std::isnan(degenerate.x) && std::isnan(degenerate.y));
	EXPECT_FLOAT_EQ(Vector2(4, 2).aspect(), 2.0f);
	EXPECT_TRUE(std::isinf(Vector2(4, 0).aspect()));
}

TEST(MathVector2, ComponentWiseOperations) {
	EXPECT_TRUE(exact(Vector2(-1.5f, 2.5f).round(), Vector2(-2, 3)));
	EXPECT_TRUE(exact(Vector2(-1.5f, 2.5f).floor(), Vector2(-2, 2)));
	EXPECT_TRUE(exact(Vector2(-1.5f, 2.5f).ceil(), Vector2(-1, 3)));
	EXPECT_TRUE(exact(Vector2(-1, 0).sign(), Vector2(-1, 0)));
	Vector2 nan_sign = Vector2(NaN, -0.0f).sign();
	EXPECT_EQ(nan_sign.x, 0.0f);
	EXPECT_EQ(nan_sign.y, 0.0f);
	EXPECT_TRUE(exact(Vector2(-1, 2).abs(), Vector2(1, 2)));
	EXPECT_TRUE(exact(Vector2(-1, 5).posmod(3), Vector2(2, 2)));
	EXPECT_TRUE(exact(Vector2(-1, 5).posmodv(Vector2(3, 4)), Vector2(2, 1)));
	// A zero step leaves its component unchanged.
	EXPECT_TRUE(exact(Vector2(5.3f, 0.26f).snapped(Vector2(0, 0.1f)), Vector2(5.3f, 0.3f)));
	EXPECT_TRUE(exact(Vector2(5.3f, 0.26f).snappedf(0.5f), Vector2(5.5f, 0.5f)));
	EXPECT_TRUE(exact(Vector2(-5, 5).clamp(Vector2(-1, -1), Vector2(1, 1)), Vector2(-1, 1)));
	EXPECT_TRUE(exact(Vector2(-5, 0.5f).clampf(-1, 1), Vector2(-1, 0.5f)));
	EXPECT_TRUE(exact(Vector2(1, 5).min(Vector2(2, 3)), Vector2(1, 3)));
	EXPECT_TRUE(exact(Vector2(1, 5).max(Vector2(2, 3)), Vector2(2, 5)));
	EXPECT_TRUE(exact(Vector2(1, 5).minf(2), Vector2(1, 2)));
	EXPECT_TRUE(exact(Vector2(1, 5).maxf(2), Vector2(2, 5)));
}

TEST(MathVector2, AxisIndexTiesAndOrdering) {
	EXPECT_EQ(Vector2(1, 1).max_axis_index(), Vector2::AXIS_X);
	EXPECT_EQ(Vector2(1, 1).min_axis_index(), Vector2::AXIS_Y);
	EXPECT_EQ(Vector2(1, 2).max_axis_index(), Vector2::AXIS_Y);
	EXPECT_EQ(Vector2(1, 2).min_axis_index(), Vector2::AXIS_X);
	EXPECT_EQ(Vector2i(4, 4).max_axis_index(), Vector2i::AXIS_X);
	EXPECT_EQ(Vector2i(4, 4).min_axis_index(), Vector2i::AXIS_Y);

	EXPECT_TRUE(Vector2(1, 2) < Vector2(1, 3));
	EXPECT_FALSE(Vector2(2, 0) < Vector2(1, 5));
	EXPECT_TRUE(Vector2(1, 2) <= Vector2(1, 2));
	EXPECT_FALSE(Vector2(1, 2) < Vector2(1, 2));
	EXPECT_TRUE(Vector2(2, 0) > Vector2(1, 5));
	EXPECT_TRUE(Vector2(1, 3) >= Vector2(1, 3));
	EXPECT_TRUE(Vector2i(1, 2) < Vector2i(1, 3));
	EXPECT_TRUE(Vector2i(2, 0) >= Vector2i(1, 5));
}

TEST(MathVector2, ApproxAndFiniteTests) {
	EXPECT_TRUE(Vector2(1, 2).is_equal_approx(Vector2(1.000001f, 2)));
	EXPECT_FALSE(Vector2(1, 2).is_equal_approx(Vector2(1.0001f, 2)));
	EXPECT_TRUE(Vector2(9e-6f, -9e-6f).is_zero_approx());
	EXPECT_FALSE(Vector2(1e-5f, 0).is_zero_approx());
	EXPECT_TRUE(Vector2(3.4028235e38f, -3.4028235e38f).is_finite());
	EXPECT_FALSE(Vector2(INF, 0).is_finite());
	EXPECT_FALSE(Vector2(0, NaN).is_finite());
	EXPECT_TRUE(Vector2(NaN, 1).is_same(Vector2(NaN, 1)));
	EXPECT_FALSE(Vector2(NaN, 1) == Vector2(NaN, 1));
	EXPECT_FALSE(Vector2(NaN, 1).is_same(Vector2(0, 1)));
}

TEST(MathVector2, Conversions) {
	EXPECT_TRUE(exact(Vector2i(Vector2(-1.9f, 2.9f)), Vector2i(-1, 2)));
	// NaN and out-of-range components become the smallest 32-bit value.
	EXPECT_TRUE(exact(Vector2i(Vector2(NaN, 3e9f)), Vector2i(INT32_MIN, INT32_MIN)));
	EXPECT_TRUE(exact(Vector2(Vector2i(16777217, -3)), Vector2(16777216.0f, -3.0f)));
}

TEST(MathVector2, TextForm) {
	struct Case {
		Vector2 v;
		const char *text;
	} cases[] = {
		{ Vector2(0.1f, 2.5f), "(0.1, 2.5)" },
		{ Vector2(123.456f, -7), "(123.456, -7.0)" },
		{ Vector2(1, -0.0f), "(1.0, 0.0)" },
		{ Vector2(1e-7f, 0), "(0.0, 0.0)" },
		{ Vector2(NaN, INF), "(nan, inf)" },
		{ Vector2(-INF, 3), "(-inf, 3.0)" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(text_of(c.v), c.text);
	}
	EXPECT_EQ(text_of(Vector2i(3, -4)), "(3, -4)");
}

TEST(MathVector2i, WrappingArithmetic) {
	const Vector2i big(INT32_MAX, INT32_MIN);
	EXPECT_TRUE(exact(big + Vector2i(1, 0), Vector2i(INT32_MIN, INT32_MIN)));
	EXPECT_TRUE(exact(big - Vector2i(0, 1), Vector2i(INT32_MAX, INT32_MAX)));
	EXPECT_TRUE(exact(-big, Vector2i(-INT32_MAX, INT32_MIN)));
	EXPECT_TRUE(exact(big * 2, Vector2i(-2, 0)));
	EXPECT_TRUE(exact(Vector2i(7, -7) / Vector2i(2, 2), Vector2i(3, -3)));
	EXPECT_TRUE(exact(Vector2i(7, -7) % Vector2i(2, 2), Vector2i(1, -1)));
	EXPECT_TRUE(exact(Vector2i(INT32_MIN, 5) / -1, Vector2i(INT32_MIN, -5)));
	EXPECT_TRUE(exact(Vector2i(INT32_MIN, 5) % -1, Vector2i(0, 0)));
}

TEST(MathVector2i, DivisionByZeroReportsInsteadOfTrapping) {
	ErrorCapture capture;
	EXPECT_TRUE(exact(Vector2i(7, 8) / Vector2i(0, 2), Vector2i(0, 4)));
	EXPECT_TRUE(exact(Vector2i(7, 8) % 0, Vector2i(0, 0)));
	EXPECT_EQ(capture.count(), 3u);
	EXPECT_TRUE(capture.has("Division by zero error."));
	EXPECT_TRUE(capture.has("Modulo by zero error."));
}

TEST(MathVector2i, Operations) {
	EXPECT_EQ(Vector2i(3, 4).length_squared(), 25);
	EXPECT_DOUBLE_EQ(Vector2i(3, 4).length(), 5.0);
	EXPECT_EQ(Vector2i(INT32_MIN, 0).length_squared(), 4611686018427387904LL);
	EXPECT_TRUE(exact(Vector2i(INT32_MIN, 0).abs(), Vector2i(INT32_MIN, 0)));
	EXPECT_TRUE(exact(Vector2i(-3, 0).abs(), Vector2i(3, 0)));
	EXPECT_EQ(Vector2i(1, 1).distance_squared_to(Vector2i(4, 5)), 25);
	EXPECT_DOUBLE_EQ(Vector2i(1, 1).distance_to(Vector2i(4, 5)), 5.0);
	EXPECT_FLOAT_EQ(Vector2i(3, 2).aspect(), 1.5f);
	EXPECT_TRUE(exact(Vector2i(-5, 0).sign(), Vector2i(-1, 0)));
	EXPECT_TRUE(exact(Vector2i(-5, 9).clamp(Vector2i(-1, -1), Vector2i(1, 1)), Vector2i(-1, 1)));
	EXPECT_TRUE(exact(Vector2i(-5, 9).clampi(0, 3), Vector2i(0, 3)));
	EXPECT_TRUE(exact(Vector2i(1, 5).min(Vector2i(2, 3)), Vector2i(1, 3)));
	EXPECT_TRUE(exact(Vector2i(1, 5).maxi(2), Vector2i(2, 5)));
	EXPECT_TRUE(exact(Vector2i(7, -7).snappedi(5), Vector2i(5, -5)));
	EXPECT_TRUE(exact(Vector2i(7, -8).snapped(Vector2i(0, 5)), Vector2i(7, -10)));
	// The snapped value 2147483648 is out of range.
	EXPECT_TRUE(exact(Vector2i(INT32_MAX, 0).snappedi(2), Vector2i(INT32_MIN, 0)));
}

TEST(MathVector3, CrossDotAndAngles) {
	EXPECT_TRUE(exact(Vector3(1, 0, 0).cross(Vector3(0, 1, 0)), Vector3(0, 0, 1)));
	EXPECT_FLOAT_EQ(Vector3(1, 2, 3).dot(Vector3(4, 5, 6)), 32.0f);
	EXPECT_FLOAT_EQ(Vector3(1, 0, 0).angle_to(Vector3(0, 1, 0)), PI_F / 2);
	EXPECT_FLOAT_EQ(Vector3(1, 0, 0).angle_to(Vector3(-1, 0, 0)), PI_F);
	EXPECT_FLOAT_EQ(Vector3(1, 0, 0).signed_angle_to(Vector3(0, 1, 0), Vector3(0, 0, -1)), -PI_F / 2);
	EXPECT_FLOAT_EQ(Vector3(1, 0, 0).signed_angle_to(Vector3(0, 1, 0), Vector3(0, 0, 1)), PI_F / 2);
	EXPECT_TRUE(exact(Vector3(2, 4, -0.5f).inverse(), Vector3(0.5f, 0.25f, -2)));
	EXPECT_TRUE(std::isinf(Vector3(0, 1, 1).inverse().x));
}

TEST(MathVector3, NormalizationAndLimits) {
	EXPECT_TRUE(exact(Vector3().normalized(), Vector3()));
	EXPECT_TRUE(approx(Vector3(0, 3, 4).normalized(), Vector3(0, 0.6f, 0.8f)));
	EXPECT_TRUE(Vector3(0, 0.6f, 0.8f).is_normalized());
	EXPECT_TRUE(approx(Vector3(0, 3, 4).limit_length(1), Vector3(0, 0.6f, 0.8f)));
	EXPECT_TRUE(exact(Vector3(0, 3, 4).move_toward(Vector3(0, 3, 5), 2), Vector3(0, 3, 5)));
	EXPECT_TRUE(approx(Vector3(0, 0, 0).move_toward(Vector3(0, 0, 10), 4), Vector3(0, 0, 4)));
	EXPECT_TRUE(approx(Vector3(1, 2, 3).direction_to(Vector3(1, 2, 5)), Vector3(0, 0, 1)));
	EXPECT_FLOAT_EQ(Vector3(1, 2, 3).distance_to(Vector3(1, 5, 7)), 5.0f);
}

TEST(MathVector3, AxisIndexTies) {
	EXPECT_EQ(Vector3(1, 1, 1).min_axis_index(), Vector3::AXIS_Z);
	EXPECT_EQ(Vector3(1, 1, 1).max_axis_index(), Vector3::AXIS_X);
	EXPECT_EQ(Vector3(3, 1, 1).min_axis_index(), Vector3::AXIS_Z);
	EXPECT_EQ(Vector3(1, 3, 3).max_axis_index(), Vector3::AXIS_Y);
	EXPECT_EQ(Vector3(1, 2, NaN).min_axis_index(), Vector3::AXIS_Z); // Comparisons with NaN fail.
	EXPECT_EQ(Vector3(NaN, 2, 1).min_axis_index(), Vector3::AXIS_Z);
	EXPECT_EQ(Vector3i(2, 2, 2).min_axis_index(), Vector3i::AXIS_Z);
	EXPECT_EQ(Vector3i(2, 2, 2).max_axis_index(), Vector3i::AXIS_X);
}

TEST(MathVector3, Ordering) {
	EXPECT_TRUE(Vector3(1, 2, 3) <= Vector3(1, 2, 3));
	EXPECT_FALSE(Vector3(1, 2, 3) < Vector3(1, 2, 3));
	EXPECT_TRUE(Vector3(1, 2, 3) < Vector3(1, 3, 0));
	EXPECT_TRUE(Vector3(1, 2, 4) > Vector3(1, 2, 3));
	EXPECT_TRUE(Vector3(1, 2, 3) >= Vector3(1, 2, 3));
	EXPECT_TRUE(Vector3i(1, 2, 3) <= Vector3i(1, 2, 3));
	EXPECT_TRUE(Vector3i(0, 9, 9) < Vector3i(1, 0, 0));
}

TEST(MathVector3, OctahedralEncoding) {
	struct EncodeCase {
		Vector3 v;
		Vector2 uv;
	} encode_cases[] = {
		{ Vector3(0, 0, 1), Vector2(0.5f, 0.5f) },
		{ Vector3(0, 0, -1), Vector2(1, 1) },
		{ Vector3(1, 0, 0), Vector2(1, 0.5f) },
		{ Vector3(0, -1, 0), Vector2(0.5f, 0) },
	};
	for (const EncodeCase &c : encode_cases) {
		EXPECT_TRUE(approx(c.v.octahedron_encode(), c.uv));
		EXPECT_TRUE(approx(Vector3::octahedron_decode(c.uv), c.v));
	}
	// Round trip of an arbitrary unit vector.
	Vector3 n = Vector3(0.3f, -0.5f, -0.8f).normalized();
	EXPECT_TRUE(Vector3::octahedron_decode(n.octahedron_encode()).distance_to(n) < 1e-5f);

	EXPECT_TRUE(approx(Vector3(0, 0, 1).octahedron_tangent_encode(1), Vector2(0.5f, 0.75f)));
	EXPECT_TRUE(approx(Vector3(0, 0, 1).octahedron_tangent_encode(-1), Vector2(0.5f, 0.25f)));
	float sign = 0;
	EXPECT_TRUE(approx(Vector3::octahedron_tangent_decode(Vector2(0.5f, 0.25f), &sign), Vector3(0, 0, 1)));
	EXPECT_EQ(sign, -1.0f);
	EXPECT_TRUE(approx(Vector3::octahedron_tangent_decode(Vector2(0.5f, 0.75f), &sign), Vector3(0, 0, 1)));
	EXPECT_EQ(sign, 1.0f);
	// An encoded y of 0 is lifted to the bound so the sign stays recoverable.
	Vector2 lifted = Vector3(0, -1, 0).octahedron_tangent_encode(1);
	EXPECT_EQ(lifted.y, 0.5f + 0.5f * 3.0518509e-05f);
	Vector2 mirrored = Vector3(0, -1, 0).octahedron_tangent_encode(-1);
	EXPECT_EQ(mirrored.y, 1.0f - (0.5f + 0.5f * 3.0518509e-05f));
	(void)Vector3::octahedron_tangent_decode(mirrored, &sign);
	EXPECT_EQ(sign, -1.0f);
}

TEST(MathVector3, AnyPerpendicular) {
	EXPECT_TRUE(approx(Vector3(0, 0, 5).get_any_perpendicular(), Vector3(0, 1, 0)));
	Vector3 p = Vector3(1, 2, 3).get_any_perpendicular();
	EXPECT_NEAR(p.dot(Vector3(1, 2, 3)), 0.0f, 1e-6);
	EXPECT_TRUE(p.is_normalized());

	ErrorCapture capture;
	EXPECT_TRUE(exact(Vector3().get_any_perpendicular(), Vector3()));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "The Vector3 must not be zero.");
	EXPECT_EQ(capture.last().error, "Condition \"is_zero_approx()\" is true. Returning: Vector3(0, 0, 0)");
}

TEST(MathVector3, BasisBackedOperations) {
	EXPECT_TRUE(approx(Vector3(1, 0, 0).rotated(Vector3(0, 0, 1), PI_F / 2), Vector3(0, 1, 0)));
	Vector3 v(1, 0, 0);
	v.rotate(Vector3(0, 1, 0), PI_F / 2);
	EXPECT_TRUE(approx(v, Vector3(0, 0, -1)));
	// Anti-parallel vectors have no rotation axis: linear fallback.
	EXPECT_TRUE(approx(Vector3(1, 0, 0).slerp(Vector3(-1, 0, 0), 0.5f), Vector3(0, 0, 0)));
	EXPECT_TRUE(approx(Vector3(1, 0, 0).slerp(Vector3(0, 2, 0), 0.5f), Vector3(1.5f * 0.70710678f, 1.5f * 0.70710678f, 0)));
	EXPECT_TRUE(approx(Vector3().slerp(Vector3(0, 2, 0), 0.5f), Vector3(0, 1, 0)));
	Basis outer = Vector3(1, 2, 3).outer(Vector3(4, 5, 6));
	EXPECT_TRUE(exact(outer.rows[1], Vector3(8, 10, 12)));
	EXPECT_TRUE(exact(outer.rows[2], Vector3(12, 15, 18)));
}

TEST(MathVector3, ComponentWise) {
	EXPECT_TRUE(exact(Vector3(-1, 5, 7).posmod(3), Vector3(2, 2, 1)));
	EXPECT_TRUE(exact(Vector3(1.26f, 7, 0).snappedf(0.5f), Vector3(1.5f, 7, 0)));
	EXPECT_TRUE(exact(Vector3(-1.5f, 2.5f, 0.4f).round(), Vector3(-2, 3, 0)));
	EXPECT_TRUE(exact(Vector3(-2, 0, 3).sign(), Vector3(-1, 0, 1)));
	EXPECT_TRUE(exact(Vector3(-2, 0, 3).clampf(-1, 1), Vector3(-1, 0, 1)));
	EXPECT_TRUE(approx(Vector3(2, 3, 0).reflect(Vector3(0, 1, 0)), Vector3(-2, 3, 0)));
	EXPECT_TRUE(approx(Vector3(0.5f, 0.25f, 0.1f).reflect(Vector3(0, 0.6f, 0.8f)), Vector3(-0.5f, 0.026f, 0.268f)));
	EXPECT_TRUE(approx(Vector3(0.5f, 0.25f, 0.1f).bounce(Vector3(0, 0.6f, 0.8f)), Vector3(0.5f, -0.026f, -0.268f)));
	EXPECT_TRUE(exact(Vector3(2, 4, 8) / 2.0f, Vector3(1, 2, 4)));
	EXPECT_TRUE(exact(Vector3i(Vector3(-1.5f, 2.5f, NaN)), Vector3i(-1, 2, INT32_MIN)));
}

TEST(MathVector3i, Operations) {
	EXPECT_TRUE(exact(Vector3i(5, -5, 0).sign(), Vector3i(1, -1, 0)));
	EXPECT_DOUBLE_EQ(Vector3i(3, 4, 12).length(), 13.0);
	EXPECT_EQ(Vector3i(INT32_MIN, 0, 0).length_squared(), 4611686018427387904LL);
	// Two extreme components: the 64-bit sum wraps, defined rather than undefined.
	EXPECT_EQ(Vector3i(INT32_MIN, INT32_MIN, 0).length_squared(), INT64_MIN);
	EXPECT_TRUE(exact(Vector3i(INT32_MAX, 0, 0) + Vector3i(1, 0, 0), Vector3i(INT32_MIN, 0, 0)));
	EXPECT_TRUE(exact(Vector3i(1, 2, 3) * 3, Vector3i(3, 6, 9)));
	EXPECT_TRUE(exact(Vector3i(-5, 15, 7).clampi(0, 10), Vector3i(0, 10, 7)));
	EXPECT_TRUE(exact(Vector3i(12, -12, 3).snappedi(5), Vector3i(10, -10, 5)));
	EXPECT_EQ(text_of(Vector3i(1, -2, 3)), "(1, -2, 3)");
	EXPECT_EQ(text_of(Vector3(1, -2.25f, 1e10f)), "(1.0, -2.25, 10000000000.0)");
}

TEST(MathVector4, AxisIndexScan) {
	EXPECT_EQ(Vector4(1, 1, 1, 1).min_axis_index(), Vector4::AXIS_W);
	EXPECT_EQ(Vector4(1, 1, 1, 1).max_axis_index(), Vector4::AXIS_X);
	EXPECT_EQ(Vector4(2, 5, 5, 1).max_axis_index(), Vector4::AXIS_Y);
	EXPECT_EQ(Vector4(NaN, 5, 5, 1).max_axis_index(), Vector4::AXIS_X); // A NaN is never taken.
	EXPECT_EQ(Vector4i(3, 1, 1, 2).min_axis_index(), Vector4i::AXIS_Z);
	EXPECT_EQ(Vector4i(3, 1, 3, 2).max_axis_index(), Vector4i::AXIS_X);
}

TEST(MathVector4, DivisionByScalarUsesReciprocal) {
	const Vector4 v(1, 2, 3, 6);
	const Vector4 divided = v / 3.0f;
	const Vector4 by_reciprocal = v * (1.0f / 3.0f);
	for (int i = 0; i < 4; i++) {
		EXPECT_TRUE(same_bits(divided[i], by_reciprocal[i]));
	}
	Vector4 w = v;
	w /= 3.0f;
	EXPECT_TRUE(exact(w, by_reciprocal));
	// A zero divisor gives infinities through the reciprocal.
	EXPECT_TRUE(std::isinf((v / 0.0f).x));
}

TEST(MathVector4, OrderingAndOperations) {
	EXPECT_TRUE(Vector4(1, 2, 3, 4) <= Vector4(1, 2, 3, 4));
	EXPECT_TRUE(Vector4(1, 2, 3, 4) < Vector4(1, 2, 3, 5));
	EXPECT_TRUE(Vector4(1, 2, 4, 0) > Vector4(1, 2, 3, 9));
	EXPECT_FALSE(Vector4(1, 2, 3, 4) > Vector4(1, 2, 3, 4));
	EXPECT_TRUE(exact(Vector4().normalized(), Vector4()));
	EXPECT_TRUE(approx(Vector4(0, 0, 3, 4).normalized(), Vector4(0, 0, 0.6f, 0.8f)));
	EXPECT_TRUE(Vector4(0, 0, 0.6f, 0.8f).is_normalized());
	EXPECT_TRUE(exact(Vector4(2, 4, -8, 0.5f).inverse(), Vector4(0.5f, 0.25f, -0.125f, 2)));
	EXPECT_TRUE(exact(Vector4(-1, 5, 2.5f, -0.5f).posmod(2), Vector4(1, 1, 0.5f, 1.5f)));
	EXPECT_TRUE(exact(Vector4(-1.5f, 2.5f, 0.4f, 3).round(), Vector4(-2, 3, 0, 3)));
	EXPECT_TRUE(approx(Vector4(0, 0, 0, 0).lerp(Vector4(4, 8, 12, 16), 0.25f), Vector4(1, 2, 3, 4)));
	EXPECT_TRUE(Vector4(NaN, 1, 2, 3).is_same(Vector4(NaN, 1, 2, 3)));
	EXPECT_FALSE(Vector4(INF, 1, 2, 3).is_finite());
	EXPECT_TRUE(exact(Vector4i(Vector4(-1.5f, 2.5f, 3e10f, -0.5f)), Vector4i(-1, 2, INT32_MIN, 0)));
}

TEST(MathVector4i, Operations) {
	EXPECT_TRUE(exact(Vector4i(7, -7, 7, -7) % Vector4i(2, 2, -2, -2), Vector4i(1, -1, 1, -1)));
	EXPECT_TRUE(exact(Vector4i(7, -7, 7, -7) / Vector4i(2, 2, -2, -2), Vector4i(3, -3, -3, 3)));
	EXPECT_TRUE(exact(Vector4i(1, 2, 3, 4) * Vector4i(2, 2, 2, 2), Vector4i(2, 4, 6, 8)));
	EXPECT_TRUE(exact(-Vector4i(1, INT32_MIN, 0, -4), Vector4i(-1, INT32_MIN, 0, 4)));
	EXPECT_EQ(Vector4i(1, 1, 1, 1).distance_squared_to(Vector4i(2, 3, 4, 5)), 30);
	EXPECT_TRUE(exact(Vector4i(INT32_MIN, -1, 0, 1).abs(), Vector4i(INT32_MIN, 1, 0, 1)));
	EXPECT_TRUE(exact(Vector4i(INT32_MAX, 0, 3, -3).snappedi(2), Vector4i(INT32_MIN, 0, 4, -2)));
}

TEST(MathVector4, TextForm) {
	EXPECT_EQ(text_of(Vector4(1, 2.5f, -3, 0.125f)), "(1.0, 2.5, -3.0, 0.125)");
	EXPECT_EQ(text_of(Vector4i(1, -2, 3, -4)), "(1, -2, 3, -4)");
}

} // namespace
