#include "core/math/quaternion.h"

#include "core/math/basis.h"
#include "core/string/ustring.h"

float Quaternion::angle_to(const Quaternion &p_to) const {
	float d = dot(p_to);
	// acos does clamping.
	return Math::acos(d * d * 2 - 1);
}

Vector3 Quaternion::get_euler(EulerOrder p_order) const {
	return Basis(*this).get_euler(p_order);
}

void Quaternion::operator*=(const Quaternion &p_q) {
	float xx = w * p_q.x + x * p_q.w + y * p_q.z - z * p_q.y;
	float yy = w * p_q.y + y * p_q.w + z * p_q.x - x * p_q.z;
	float zz = w * p_q.z + z * p_q.w + x * p_q.y - y * p_q.x;
	w = w * p_q.w - x * p_q.x - y * p_q.y - z * p_q.z;
	x = xx;
	y = yy;
	z = zz;
}

Quaternion Quaternion::operator*(const Quaternion &p_q) const {
	Quaternion r = *this;
	r *= p_q;
	return r;
}

bool Quaternion::is_equal_approx(const Quaternion &p_quaternion) const {
	return Math::is_equal_approx(x, p_quaternion.x) && Math::is_equal_approx(y, p_quaternion.y) && Math::is_equal_approx(z, p_quaternion.z) && Math::is_equal_approx(w, p_quaternion.w);
}

bool Quaternion::is_finite() const {
	return Math::is_finite(x) && Math::is_finite(y) && Math::is_finite(z) && Math::is_finite(w);
}

float Quaternion::length() const {
	return Math::sqrt(length_squared());
}

void Quaternion::normalize() {
	*this /= length(); // No zero test: a zero quaternion gives NaN components.
}

Quaternion Quaternion::normalized() const {
	return *this / length();
}

bool Quaternion::is_normalized() const {
	return Math::is_equal_approx(length_squared(), 1.0f, (float)NORMALIZED_EPSILON);
}

Quaternion Quaternion::inverse() const {
	return Quaternion(-x, -y, -z, w);
}

Quaternion Quaternion::log() const {
	Vector3 src = get_axis() * get_angle();
	return Quaternion(src.x, src.y, src.z, 0);
}

Quaternion Quaternion::exp() const {
	Vector3 src = Vector3(x, y, z);
	float theta = src.length();
	src = src.normalized();
	if ((double)theta < APPROX_EPSILON || !src.is_normalized()) {
		return Quaternion(0, 0, 0, 1);
	}
	return Quaternion(src, theta);
}

Quaternion Quaternion::slerp(const Quaternion &p_to, float p_weight) const {
	Quaternion to1;
	float omega, cosom, sinom, scale0, scale1;

	cosom = dot(p_to);

	// Take the short way round.
	if (cosom < 0.0f) {
		cosom = -cosom;
		to1 = -p_to;
	} else {
		to1 = p_to;
	}

	if ((1.0f - cosom) > (float)APPROX_EPSILON) {
		omega = Math::acos(cosom);
		sinom = Math::sin(omega);
		// The first weight is computed in double precision.
		scale0 = (float)(Math::sin((double)(1.0f - p_weight) * (double)omega) / (double)sinom);
		scale1 = Math::sin(p_weight * omega) / sinom;
	} else {
		// Nearly equal rotations: a linear blend avoids dividing by a tiny sine.
		scale0 = 1.0f - p_weight;
		scale1 = p_weight;
	}
	return Quaternion(
			scale0 * x + scale1 * to1.x,
			scale0 * y + scale1 * to1.y,
			scale0 * z + scale1 * to1.z,
			scale0 * w + scale1 * to1.w);
}

Quaternion Quaternion::slerpni(const Quaternion &p_to, float p_weight) const {
	const Quaternion &from = *this;

	float dot = from.dot(p_to);

	if (Math::abs(dot) > 0.9999f) {
		return from;
	}

	float theta = Math::acos(dot),
		  sinT = 1.0f / Math::sin(theta),
		  newFactor = Math::sin(p_weight * theta) * sinT,
		  invFactor = Math::sin((1.0f - p_weight) * theta) * sinT;

	return Quaternion(invFactor * from.x + newFactor * p_to.x,
			invFactor * from.y + newFactor * p_to.y,
			invFactor * from.z + newFactor * p_to.z,
			invFactor * from.w + newFactor * p_to.w);
}

// The shared frame work of the two spherical cubic interpolations: the four rotations are
// normalised and flipped onto the short path, blended as logarithms in the frames of
// "from" and "to", and the two results joined by a slerp.
template <typename Kernel>
static Quaternion _spherical_cubic(const Quaternion &p_from, const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, float p_weight, Kernel p_kernel) {
	Quaternion from_q = Basis(p_from).get_rotation_quaternion();
	Quaternion pre_q = Basis(p_pre_a).get_rotation_quaternion();
	Quaternion to_q = Basis(p_b).get_rotation_quaternion();
	Quaternion post_q = Basis(p_post_b).get_rotation_quaternion();

	// Flip quaternions to the shortest path if necessary; the sign bit catches -0.0.
	bool flip1 = std::signbit(from_q.dot(pre_q));
	pre_q = flip1 ? -pre_q : pre_q;
	bool flip2 = std::signbit(from_q.dot(to_q));
	to_q = flip2 ? -to_q : to_q;
	bool flip3 = flip2 ? to_q.dot(post_q) <= 0 : std::signbit(to_q.dot(post_q));
	post_q = flip3 ? -post_q : post_q;

	// In the frame of from.
	Quaternion ln_from = Quaternion(0, 0, 0, 0);
	Quaternion ln_to = (from_q.inverse() * to_q).log();
	Quaternion ln_pre = (from_q.inverse() * pre_q).log();
	Quaternion ln_post = (from_q.inverse() * post_q).log();
	Quaternion ln = Quaternion(0, 0, 0, 0);
	ln.x = p_kernel(ln_from.x, ln_to.x, ln_pre.x, ln_post.x);
	ln.y = p_kernel(ln_from.y, ln_to.y, ln_pre.y, ln_post.y);
	ln.z = p_kernel(ln_from.z, ln_to.z, ln_pre.z, ln_post.z);
	Quaternion q1 = from_q * ln.exp();

	// In the frame of to.
	ln_from = (to_q.inverse() * from_q).log();
	ln_to = Quaternion(0, 0, 0, 0);
	ln_pre = (to_q.inverse() * pre_q).log();
	ln_post = (to_q.inverse() * post_q).log();
	ln = Quaternion(0, 0, 0, 0);
	ln.x = p_kernel(ln_from.x, ln_to.x, ln_pre.x, ln_post.x);
	ln.y = p_kernel(ln_from.y, ln_to.y, ln_pre.y, ln_post.y);
	ln.z = p_kernel(ln_from.z, ln_to.z, ln_pre.z, ln_post.z);
	Quaternion q2 = to_q * ln.exp();

	return q1.slerp(q2, p_weight);
}

Quaternion Quaternion::spherical_cubic_interpolate(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, float p_weight) const {
	return _spherical_cubic(*this, p_b, p_pre_a, p_post_b, p_weight, [p_weight](float p_f, float p_t, float p_pre, float p_post) {
		return Math::cubic_interpolate(p_f, p_t, p_pre, p_post, p_weight);
	});
}

Quaternion Quaternion::spherical_cubic_interpolate_in_time(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, float p_weight,
		float p_b_t, float p_pre_a_t, float p_post_b_t) const {
	return _spherical_cubic(*this, p_b, p_pre_a, p_post_b, p_weight, [=](float p_f, float p_t, float p_pre, float p_post) {
		return Math::cubic_interpolate_in_time(p_f, p_t, p_pre, p_post, p_weight, p_b_t, p_pre_a_t, p_post_b_t);
	});
}

Vector3 Quaternion::get_axis() const {
	if (Math::abs((double)w) > 0.99999) {
		return Vector3(x, y, z);
	}
	float r = 1.0f / Math::sqrt(1 - w * w);
	return Vector3(x * r, y * r, z * r);
}

float Quaternion::get_angle() const {
	return 2 * Math::acos(w);
}

Quaternion::Quaternion(const Vector3 &p_axis, float p_angle) {
	float d = p_axis.length();
	if (d == 0) {
		x = 0;
		y = 0;
		z = 0;
		w = 0;
	} else {
		float sin_angle = Math::sin(p_angle * 0.5f);
		float cos_angle = Math::cos(p_angle * 0.5f);
		float s = sin_angle / d;
		x = p_axis.x * s;
		y = p_axis.y * s;
		z = p_axis.z * s;
		w = cos_angle;
	}
}

Quaternion::Quaternion(const Vector3 &p_v0, const Vector3 &p_v1) {
	Vector3 n0 = p_v0.normalized();
	Vector3 n1 = p_v1.normalized();
	float d = n0.dot(n1);
	const float gimbal = 0.99999976f;
	if (Math::abs(d) > gimbal) {
		if (d >= 0) {
			x = 0;
			y = 0;
			z = 0;
			w = 1;
			return; // Vectors are same.
		}
		Vector3 axis = n0.get_any_perpendicular();
		x = axis.x;
		y = axis.y;
		z = axis.z;
		w = 0;
	} else {
		float s = Math::sqrt((d + 1.0f) * 2.0f);
		Vector3 c = n0.cross(n1);
		x = c.x / s;
		y = c.y / s;
		z = c.z / s;
		w = s / 2.0f;
	}
	normalize();
}

// Euler angles in the fixed order YXZ.
Quaternion Quaternion::from_euler(const Vector3 &p_euler) {
	float half_a1 = p_euler.y * 0.5f;
	float half_a2 = p_euler.x * 0.5f;
	float half_a3 = p_euler.z * 0.5f;

	float cos_a1 = Math::cos(half_a1);
	float sin_a1 = Math::sin(half_a1);
	float cos_a2 = Math::cos(half_a2);
	float sin_a2 = Math::sin(half_a2);
	float cos_a3 = Math::cos(half_a3);
	float sin_a3 = Math::sin(half_a3);

	return Quaternion(
			sin_a1 * cos_a2 * sin_a3 + cos_a1 * sin_a2 * cos_a3,
			sin_a1 * cos_a2 * cos_a3 - cos_a1 * sin_a2 * sin_a3,
			-sin_a1 * sin_a2 * cos_a3 + cos_a1 * cos_a2 * sin_a3,
			sin_a1 * sin_a2 * sin_a3 + cos_a1 * cos_a2 * cos_a3);
}

// Integral values print as integers, unlike the vector text forms.
Quaternion::operator String() const {
	return "(" + String::num_auto(x, false) + ", " + String::num_auto(y, false) + ", " + String::num_auto(z, false) + ", " + String::num_auto(w, false) + ")";
}
