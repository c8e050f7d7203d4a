#include "core/math/basis.h"
#include "core/math/quaternion.h"

#include "math_test_utils.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const float PI_F = 3.14159265f;

Basis diag(float p_x, float p_y, float p_z) {
	return Basis::from_scale(Vector3(p_x, p_y, p_z));
}

TEST(MathBasis, StorageAndProducts) {
	// Columns are the axes; storage is by rows.
	Basis b(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 10));
	EXPECT_TRUE(exact(b.rows[0], Vector3(1, 4, 7)));
	EXPECT_TRUE(exact(b.get_column(2), Vector3(7, 8, 10)));
	EXPECT_TRUE(exact(b.xform(Vector3(1, 0, 0)), Vector3(1, 2, 3)));
	EXPECT_TRUE(exact(b.xform_inv(Vector3(1, 0, 0)), Vector3(1, 4, 7)));
	EXPECT_FLOAT_EQ(b.tdotz(Vector3(1, 1, 1)), 25.0f);
	EXPECT_FLOAT_EQ(b.determinant(), -3.0f);
	EXPECT_TRUE(approx(b * b.inverse(), Basis()));
	EXPECT_TRUE(approx(b.inverse() * b, Basis()));
	EXPECT_TRUE(exact(b.transposed().transposed(), b));
	EXPECT_TRUE(exact(b.transposed().rows[0], Vector3(1, 2, 3)));
	EXPECT_TRUE(exact(b + b, b * 2.0f));
	EXPECT_TRUE(exact((b * 2.0f) / 2.0f, b));
	EXPECT_TRUE(exact(b - b, diag(0, 0, 0)));
	// A singular basis inverts to non-finite values without a report.
	ErrorCapture capture;
	EXPECT_FALSE(diag(1, 0, 1).inverse().is_finite());
	EXPECT_TRUE(capture.empty());
}

TEST(MathBasis, OrthonormalizeKeepsZeroColumn) {
	Basis b(Vector3(0, 0, 0), Vector3(0, 2, 0), Vector3(0, 1, 3));
	b.orthonormalize();
	EXPECT_TRUE(exact(b.get_column(0), Vector3()));
	EXPECT_TRUE(approx(b.get_column(1), Vector3(0, 1, 0)));
	EXPECT_TRUE(approx(b.get_column(2), Vector3(0, 0, 1)));

	Basis sheared(Vector3(2, 0, 0), Vector3(1, 1, 0), Vector3(0, 0, 3));
	EXPECT_TRUE(sheared.orthonormalized().is_orthonormal());
	Basis orthogonal = sheared.orthogonalized();
	EXPECT_TRUE(orthogonal.is_orthogonal());
	EXPECT_TRUE(approx(orthogonal.get_column_lengths(), sheared.get_column_lengths()));
}

TEST(MathBasis, StructuralTests) {
	const Basis rotation(Vector3(0, 0, 1), 0.7f);
	const Basis uniform = rotation.scaled(Vector3(2, 2, 2));
	const Basis mirrored = rotation * diag(-1, 1, 1);
	const Basis nonuniform = rotation.scaled_local(Vector3(1, 2, 1));
	const Basis sheared(Vector3(1, 0, 0), Vector3(0.5f, 1, 0), Vector3(0, 0, 1));
	struct Case {
		const char *name;
		Basis b;
		bool orthogonal, orthonormal, conformal, rotation, diagonal;
	} cases[] = {
		{ "identity", Basis(), true, true, true, true, true },
		{ "rotation", rotation, true, true, true, true, false },
		{ "uniform", uniform, true, false, true, false, false },
		{ "mirrored", mirrored, true, true, true, false, false },
		{ "nonuniform", nonuniform, true, false, false, false, false },
		{ "sheared", sheared, false, false, false, false, false },
		{ "diagonal", diag(1, 2, 3), true, false, false, false, true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.b.is_orthogonal(), c.orthogonal) << c.name;
		EXPECT_EQ(c.b.is_orthonormal(), c.orthonormal) << c.name;
		EXPECT_EQ(c.b.is_conformal(), c.conformal) << c.name;
		EXPECT_EQ(c.b.is_rotation(), c.rotation) << c.name;
		EXPECT_EQ(c.b.is_diagonal(), c.diagonal) << c.name;
	}
}

TEST(MathBasis, ScaleQueries) {
	// All three components carry the sign of the determinant.
	EXPECT_TRUE(approx(diag(-1, 1, 1).get_scale(), Vector3(-1, -1, -1)));
	EXPECT_TRUE(exact(diag(1, 0, 1).get_scale(), Vector3(0, 0, 0)));
	EXPECT_TRUE(approx(diag(2, 3, 4).get_scale(), Vector3(2, 3, 4)));
	EXPECT_TRUE(approx(diag(-2, 3, 4).get_signed_row_lengths(), Vector3(-2, -3, -4)));
	EXPECT_FLOAT_EQ(diag(1, 2, 6).get_average_row_length(), 3.0f);

	Basis rotation_part;
	Vector3 scale = diag(-2, 3, 4).split_rotation_and_scale(rotation_part);
	EXPECT_TRUE(approx(scale, Vector3(2, 3, 4)));
	EXPECT_TRUE(approx(rotation_part, diag(1, -1, -1))); // The reflection goes into the rotation.

	// Parent-frame scaling multiplies rows, local scaling multiplies columns.
	Basis b(Vector3(1, 1, 0), Vector3(0, 1, 0), Vector3(0, 0, 1));
	EXPECT_TRUE(exact(b.scaled(Vector3(2, 3, 4)).get_column(0), Vector3(2, 3, 0)));
	EXPECT_TRUE(exact(b.scaled_local(Vector3(2, 3, 4)).get_column(0), Vector3(2, 2, 0)));
	EXPECT_TRUE(approx(Basis().scaled_in_orthonormal_frame(Vector3(2, 3, 4)), diag(2, 3, 4)));
	EXPECT_TRUE(approx(Basis().scaled_in_orthonormal_frame(Vector3(0.5f, 0.5f, 0.5f)), diag(0.5f, 0.5f, 0.5f)));

	Basis d;
	d.set_diagonal(Vector3(5, 6, 7));
	EXPECT_TRUE(exact(d, diag(5, 6, 7)));
	EXPECT_TRUE(approx(Basis().lerp(diag(3, 3, 3), 0.5f), diag(2, 2, 2)));
}

TEST(MathBasis, JacobiDiagonalize) {
	Basis already = diag(1, 2, 3);
	EXPECT_TRUE(exact(already.jacobi_diagonalize(), Basis()));
	EXPECT_TRUE(exact(already, diag(1, 2, 3)));

	const Basis symmetric(2, 1, 0, 1, 2, 0, 0, 0, 3);
	Basis m = symmetric;
	Basis rot = m.jacobi_diagonalize();
	EXPECT_TRUE(m.is_diagonal());
	EXPECT_TRUE(rot.is_orthonormal());
	// The eigenvalues of this matrix are 1, 3 and 3, in some order.
	Vector3 eigen(m.rows[0][0], m.rows[1][1], m.rows[2][2]);
	EXPECT_NEAR(eigen.x + eigen.y + eigen.z, 7.0f, 1e-5);
	EXPECT_NEAR(eigen.x * eigen.y * eigen.z, 9.0f, 1e-4);
	// rot holds the eigenvectors: the matrix is recovered as rot^T * D * rot.
	EXPECT_TRUE(approx(rot.transposed() * m * rot, symmetric));
}

TEST(MathBasis, TextForm) {
	EXPECT_EQ(text_of(Basis()), "[X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0)]");
	EXPECT_EQ(text_of(Basis(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9.5f))), "[X: (1.0, 2.0, 3.0), Y: (4.0, 5.0, 6.0), Z: (7.0, 8.0, 9.5)]");
}

TEST(MathBasisRotation, EulerRoundTripAllOrders) {
	const Vector3 angles(0.3f, -0.4f, 0.5f);
	const EulerOrder orders[] = { EulerOrder::XYZ, EulerOrder::XZY, EulerOrder::YXZ, EulerOrder::YZX, EulerOrder::ZXY, EulerOrder::ZYX };
	for (EulerOrder order : orders) {
		Basis b = Basis::from_euler(angles, order);
		EXPECT_TRUE(b.is_rotation()) << (int)order;
		EXPECT_TRUE(b.get_euler(order).distance_to(angles) < 1e-5f) << (int)order << " " << text_of(b.get_euler(order));
		EXPECT_TRUE(b.scaled(Vector3(2, 2, 2)).get_euler_normalized(order).distance_to(angles) < 1e-5f) << (int)order;
	}
}

TEST(MathBasisRotation, EulerOrderProducts) {
	const Vector3 e(0.3f, -0.4f, 0.5f);
	const Basis x = Basis::from_euler(Vector3(e.x, 0, 0), EulerOrder::XYZ);
	const Basis y = Basis::from_euler(Vector3(0, e.y, 0), EulerOrder::XYZ);
	const Basis z = Basis::from_euler(Vector3(0, 0, e.z), EulerOrder::XYZ);
	EXPECT_TRUE(approx(Basis::from_euler(e, EulerOrder::XYZ), x * y * z));
	EXPECT_TRUE(approx(Basis::from_euler(e, EulerOrder::YXZ), y * x * z));
	EXPECT_TRUE(approx(Basis::from_euler(e, EulerOrder::ZYX), z * y * x));
	EXPECT_TRUE(approx(x, Basis(Vector3(1, 0, 0), e.x)));
}

TEST(MathBasisRotation, EulerGimbalAndShortcuts) {
	// +90 degrees about Y: m02 = 1, the upper gimbal branch.
	Basis up(Vector3(0, 1, 0), PI_F / 2);
	up.rows[0][2] = 1;
	Vector3 e = up.get_euler(EulerOrder::XYZ);
	EXPECT_FLOAT_EQ(e.y, 1.5707964f);
	EXPECT_FLOAT_EQ(e.z, 0.0f);
	EXPECT_FLOAT_EQ(e.x, std::atan2(up.rows[2][1], up.rows[1][1]));

	// A pure rotation of 30 degrees about Y takes the exact shortcut.
	const float c = std::cos(0.5235988f), s = std::sin(0.5235988f);
	Basis pure_y(c, 0, s, 0, 1, 0, -s, 0, c);
	Vector3 shortcut = pure_y.get_euler(EulerOrder::XYZ);
	EXPECT_EQ(shortcut.x, 0.0f);
	EXPECT_FLOAT_EQ(shortcut.y, 0.5235988f);
	EXPECT_EQ(shortcut.z, 0.0f);

	// YXZ at -90 degrees about X: m12 = 1.
	Basis down(1, 0, 0, 0, 0, 1, 0, -1, 0);
	Vector3 g = down.get_euler(EulerOrder::YXZ);
	EXPECT_FLOAT_EQ(g.x, -1.5707964f);
	EXPECT_FLOAT_EQ(g.z, 0.0f);
}

TEST(MathBasisRotation, InvalidEulerOrder) {
	ErrorCapture capture;
	EXPECT_TRUE(exact(Basis(Vector3(0, 1, 0), 0.5f).get_euler((EulerOrder)6), Vector3()));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: Vector3()");
	EXPECT_EQ(capture.last().message, "Invalid parameter for get_euler(order)");

	Basis b = diag(2, 3, 4);
	b.set_euler(Vector3(1, 2, 3), (EulerOrder)-1);
	EXPECT_TRUE(exact(b, diag(2, 3, 4)));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Method/function failed.");
	EXPECT_EQ(capture.last().message, "Invalid Euler order parameter.");
	EXPECT_TRUE(exact(Basis::from_euler(Vector3(1, 2, 3), (EulerOrder)9), Basis()));
}

TEST(MathBasisRotation, QuaternionConversions) {
	EXPECT_TRUE(exact(Basis().get_quaternion(), Quaternion()));
	EXPECT_TRUE(exact(diag(-1, -1, 1).get_quaternion(), Quaternion(0, 0, 1, 0)));
	EXPECT_TRUE(exact(diag(1, -1, -1).get_quaternion(), Quaternion(1, 0, 0, 0)));
	const Quaternion q = Quaternion(Vector3(1, 2, 3).normalized(), 1.1f);
	EXPECT_TRUE(approx(Basis(q).get_quaternion(), q));
	EXPECT_TRUE(approx(Basis(q), Basis(Vector3(1, 2, 3).normalized(), 1.1f)));
	// set_quaternion divides by the squared length: a non-unit quaternion still rotates.
	EXPECT_TRUE(approx(Basis(q * 3.0f), Basis(q)));
	// The rotation part of a scaled and mirrored basis.
	EXPECT_TRUE(approx(Basis(q).scaled_local(Vector3(-2, -2, -2)).get_rotation_quaternion(), q));
	EXPECT_TRUE(approx(Basis(q, Vector3(1, 2, 3)), Basis(q) * diag(1, 2, 3)));
}

TEST(MathBasisRotation, AxisAngle) {
	Vector3 axis;
	float angle = -1;
	Basis().get_axis_angle(axis, angle);
	EXPECT_TRUE(exact(axis, Vector3(0, 1, 0)));
	EXPECT_EQ(angle, 0.0f);

	diag(1, -1, -1).get_axis_angle(axis, angle);
	EXPECT_TRUE(approx(axis, Vector3(1, 0, 0)));
	EXPECT_FLOAT_EQ(angle, PI_F);

	Basis(Vector3(0, 0, 1), 0.5f).get_axis_angle(axis, angle);
	EXPECT_TRUE(approx(axis, Vector3(0, 0, 1)));
	EXPECT_FLOAT_EQ(angle, 0.5f);

	Basis(Vector3(0, 0, 1), 0.5f).scaled(Vector3(3, 3, 3)).get_rotation_axis_angle(axis, angle);
	EXPECT_TRUE(approx(axis, Vector3(0, 0, 1)));
	EXPECT_FLOAT_EQ(angle, 0.5f);
	Basis(Vector3(0, 0, 1), 0.5f).get_rotation_axis_angle_local(axis, angle);
	EXPECT_TRUE(approx(axis, Vector3(0, 0, -1)));
	EXPECT_FLOAT_EQ(angle, -0.5f);
}

TEST(MathBasisRotation, ParentAndLocalRotation) {
	const Basis a(Vector3(0, 1, 0), 0.4f);
	const Basis r(Vector3(1, 0, 0), 0.9f);
	EXPECT_TRUE(approx(a.rotated(Vector3(1, 0, 0), 0.9f), r * a));
	EXPECT_TRUE(approx(a.rotated_local(Vector3(1, 0, 0), 0.9f), a * r));
	EXPECT_TRUE(approx(a.rotated_by_quaternion(Quaternion(Vector3(1, 0, 0), 0.9f)), r * a));
	EXPECT_TRUE(approx(a.rotated_by_euler(Vector3(0.9f, 0, 0)), r * a));
	Basis set;
	set.set_euler_scale(Vector3(0.9f, 0, 0), Vector3(1, 2, 3));
	EXPECT_TRUE(approx(set, r * diag(1, 2, 3)));
	set.set_axis_angle_scale(Vector3(1, 0, 0), 0.9f, Vector3(1, 2, 3));
	EXPECT_TRUE(approx(set, r * diag(1, 2, 3)));

	Basis align;
	align.rotate_to_align(Vector3(1, 0, 0), Vector3(0, 1, 0));
	EXPECT_TRUE(approx(align.xform(Vector3(1, 0, 0)), Vector3(0, 1, 0)));
	Basis unchanged = diag(2, 2, 2);
	unchanged.rotate_to_align(Vector3(1, 0, 0), Vector3(1, 0, 0));
	EXPECT_TRUE(exact(unchanged, diag(2, 2, 2)));
}

TEST(MathBasisRotation, SlerpBlendsRowLengths) {
	EXPECT_TRUE(approx(Basis().slerp(diag(2, 2, 2), 0.5f), diag(1.5f, 1.5f, 1.5f)));
	EXPECT_TRUE(approx(Basis().slerp(Basis(Vector3(0, 1, 0), 1.0f), 0.5f), Basis(Vector3(0, 1, 0), 0.5f)));
}

TEST(MathBasisRotation, LookingAt) {
	EXPECT_TRUE(approx(Basis::looking_at(Vector3(0, 0, -1), Vector3(0, 1, 0), false), Basis()));
	EXPECT_TRUE(approx(Basis::looking_at(Vector3(0, 0, -1), Vector3(0, 1, 0), true), Basis(Vector3(-1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, -1))));

	ErrorCapture capture;
	Basis colinear = Basis::looking_at(Vector3(0, 1, 0), Vector3(0, 1, 0));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().type, ERR_HANDLER_WARNING);
	EXPECT_EQ(capture.last().error, "Target and up vectors are colinear. This is not advised as it may cause unwanted rotation around local Z axis.");
	EXPECT_TRUE(colinear.is_orthonormal());
	EXPECT_TRUE(approx(colinear.get_column(2), Vector3(0, -1, 0)));

	capture.clear();
	Basis zero_up = Basis::looking_at(Vector3(0, 0, -1), Vector3(0, 0, 0));
	EXPECT_EQ(capture.count(), 2u); // The warning, then the perpendicular's own error.
	EXPECT_TRUE(capture.has("The Vector3 must not be zero."));
	EXPECT_TRUE(exact(zero_up.get_column(0), Vector3()));
}

TEST(MathBasisRotation, SphericalHarmonics) {
	const float src[9] = { 1, 2, 3, 4, 5, 6, 7, 8, 9 };
	float values[9];
	memcpy(values, src, sizeof(values));
	Basis().rotate_sh_coefficients(values);
	for (int i = 0; i < 9; i++) {
		EXPECT_NEAR(values[i], src[i], 1e-5) << i;
	}
	// A quarter turn about Z moves the first-order band: (s1, s2, s3) -> (s3, s2, -s1).
	memcpy(values, src, sizeof(values));
	Basis(0, -1, 0, 1, 0, 0, 0, 0, 1).rotate_sh_coefficients(values);
	EXPECT_EQ(values[0], 1.0f);
	EXPECT_FLOAT_EQ(values[1], 4.0f);
	EXPECT_FLOAT_EQ(values[2], 3.0f);
	EXPECT_FLOAT_EQ(values[3], -2.0f);
}

TEST(MathQuaternion, ConstructorsAndAlgebra) {
	EXPECT_TRUE(exact(Quaternion(Vector3(0, 0, 0), 1.0f), Quaternion(0, 0, 0, 0)));
	Quaternion scaled_axis(Vector3(0, 2, 0), PI_F);
	EXPECT_FLOAT_EQ(scaled_axis.y, 1.0f); // The axis length is divided out.
	EXPECT_NEAR(scaled_axis.w, 0.0f, 1e-7);

	const Quaternion a(Vector3(1, 0, 0), 0.5f), b(Vector3(0, 1, 0), 0.7f);
	EXPECT_TRUE(approx(Basis(a * b), Basis(a) * Basis(b)));
	EXPECT_TRUE(approx(a * a.inverse(), Quaternion()));
	EXPECT_TRUE(exact(Quaternion(1, 2, 3, 4).inverse(), Quaternion(-1, -2, -3, 4)));
	EXPECT_FLOAT_EQ(Quaternion(1, 2, 3, 4).length_squared(), 30.0f);
	EXPECT_TRUE(Quaternion(1, 2, 3, 4).normalized().is_normalized());
	EXPECT_FALSE(Quaternion(1, 2, 3, 4).is_normalized());
	EXPECT_TRUE(std::isnan(Quaternion(0, 0, 0, 0).normalized().x));
	EXPECT_FALSE(Quaternion(0, 0, INFINITY, 1).is_finite());
}

TEST(MathQuaternion, ArcConstructor) {
	// Opposite directions: 180 degrees about the perpendicular.
	EXPECT_TRUE(approx(Quaternion(Vector3(1, 0, 0), Vector3(-1, 0, 0)), Quaternion(0, 0, 1, 0)));
	EXPECT_TRUE(exact(Quaternion(Vector3(1, 0, 0), Vector3(2, 0, 0)), Quaternion()));
	Quaternion q(Vector3(1, 0, 0), Vector3(0, 1, 0));
	EXPECT_TRUE(approx(Basis(q).xform(Vector3(1, 0, 0)), Vector3(0, 1, 0)));

	ErrorCapture capture;
	Quaternion from_zero(Vector3(), Vector3(-1, 0, 0));
	(void)from_zero;
	EXPECT_TRUE(capture.empty()); // d = 0 is not near -1, so no perpendicular is needed.
}

TEST(MathQuaternion, Interpolation) {
	const Quaternion q(Vector3(0, 1, 0), 0.8f);
	for (float t : { 0.0f, 0.3f, 1.0f }) {
		EXPECT_TRUE(approx(q.slerp(q, t), q));
	}
	EXPECT_TRUE(approx(q.slerp(-q, 0.5f), q)); // Sign flip onto the short path.
	EXPECT_TRUE(exact(q.slerpni(-q, 0.5f), q)); // |d| > 0.9999: unchanged.
	EXPECT_TRUE(approx(Quaternion().slerp(Quaternion(Vector3(0, 1, 0), PI_F / 2), 0.5f), Quaternion(0, 0.38268343f, 0, 0.9238795f)));
	EXPECT_TRUE(approx(Quaternion().slerpni(Quaternion(Vector3(0, 1, 0), PI_F / 2), 0.5f), Quaternion(0, 0.38268343f, 0, 0.9238795f)));

	const Quaternion a(Vector3(1, 0, 0), 0.2f), b(Vector3(0, 1, 0), 1.0f);
	const Quaternion pre(Vector3(1, 0, 0), -0.3f), post(Vector3(0, 0, 1), 0.5f);
	EXPECT_TRUE(approx(a.spherical_cubic_interpolate(b, pre, post, 0.0f), a));
	EXPECT_TRUE(approx(a.spherical_cubic_interpolate(b, pre, post, 1.0f), b));
	EXPECT_TRUE(approx(a.spherical_cubic_interpolate_in_time(b, pre, post, 0.0f, 1, -1, 2), a));
	EXPECT_TRUE(approx(a.spherical_cubic_interpolate_in_time(b, pre, post, 1.0f, 1, -1, 2), b));
	EXPECT_TRUE(a.spherical_cubic_interpolate(b, pre, post, 0.5f).is_normalized());
}

TEST(MathQuaternion, LogExpAxisAngle) {
	EXPECT_TRUE(exact(Quaternion(0, 0, 0, 0).exp(), Quaternion()));
	EXPECT_TRUE(exact(Quaternion().log(), Quaternion(0, 0, 0, 0)));
	EXPECT_TRUE(exact(Quaternion().get_axis(), Vector3()));
	EXPECT_EQ(Quaternion().get_angle(), 0.0f);
	const Quaternion q(Vector3(0, 0, 1), 1.2f);
	EXPECT_TRUE(approx(q.get_axis(), Vector3(0, 0, 1)));
	EXPECT_FLOAT_EQ(q.get_angle(), 1.2f);
	EXPECT_TRUE(approx(q.log().exp(), q));
	EXPECT_FLOAT_EQ(Quaternion(0, 0, 0, -2).get_angle(), 6.2831855f); // w < -1 clamps.
	EXPECT_FLOAT_EQ(q.angle_to(-q), 0.0f);
	EXPECT_NEAR(Quaternion().angle_to(q), 1.2f, 1e-5);
}

TEST(MathQuaternion, Euler) {
	EXPECT_TRUE(exact(Quaternion::from_euler(Vector3()), Quaternion()));
	const Vector3 e(0.4f, -1.1f, 2.0f);
	EXPECT_TRUE(Quaternion::from_euler(e).get_euler(EulerOrder::YXZ).distance_to(e) < 1e-5f);
	EXPECT_TRUE(approx(Basis(Quaternion::from_euler(e)), Basis::from_euler(e, EulerOrder::YXZ)));
}

TEST(MathQuaternion, TextForm) {
	EXPECT_EQ(text_of(Quaternion()), "(0, 0, 0, 1)");
	EXPECT_EQ(text_of(Quaternion(0.5f, 0, 0, 1)), "(0.5, 0, 0, 1)");
	EXPECT_EQ(text_of(Quaternion(-0.25f, 2, -3, 0.125f)), "(-0.25, 2, -3, 0.125)");
}

} // namespace
