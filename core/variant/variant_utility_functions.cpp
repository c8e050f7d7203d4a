#include "core/variant/variant_utility.h"

#include "core/error/error_list.h"
#include "core/io/marshalls.h"
#include "core/math/math_funcs.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/string/print_string.h"
#include "core/templates/rid_owner.h"
#include "core/variant/variant_parser.h"

#include <climits>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

// Constants as the double nearest to each decimal, so every platform computes the same.
static constexpr double UTIL_PI = 3.141592653589793;
static constexpr double UTIL_TAU = 6.283185307179586;
static constexpr double UTIL_HALF_PI = 1.5707963267948966;
static constexpr double UTIL_DEG_TO_RAD = 0.017453292519943295;
static constexpr double UTIL_RAD_TO_DEG = 57.29577951308232;
static constexpr double UTIL_LINEAR_TO_DB = 8.685889638065037;
static constexpr double UTIL_DB_TO_LINEAR = 0.11512925464970228;

struct VariantUtilityFunctions {
	/* Math: fixed types */

	static double sin(double p_angle_rad) { return ::sin(p_angle_rad); }
	static double cos(double p_angle_rad) { return ::cos(p_angle_rad); }
	static double tan(double p_angle_rad) { return ::tan(p_angle_rad); }
	static double sinh(double p_x) { return ::sinh(p_x); }
	static double cosh(double p_x) { return ::cosh(p_x); }
	static double tanh(double p_x) { return ::tanh(p_x); }

	// The inverse functions hold their argument to the domain instead of giving NaN.
	static double asin(double p_x) {
		return p_x < -1 ? -UTIL_HALF_PI : (p_x > 1 ? UTIL_HALF_PI : ::asin(p_x));
	}
	static double acos(double p_x) {
		return p_x < -1 ? UTIL_PI : (p_x > 1 ? 0.0 : ::acos(p_x));
	}
	static double atan(double p_x) { return ::atan(p_x); }
	static double atan2(double p_y, double p_x) { return ::atan2(p_y, p_x); }
	static double asinh(double p_x) { return ::asinh(p_x); }
	static double acosh(double p_x) { return p_x < 1 ? 0.0 : ::acosh(p_x); }
	static double atanh(double p_x) {
		if (p_x <= -1) {
			return -std::numeric_limits<double>::infinity();
		}
		if (p_x >= 1) {
			return std::numeric_limits<double>::infinity();
		}
		return ::atanh(p_x);
	}

	static double sqrt(double p_x) { return ::sqrt(p_x); }
	static double fmod(double p_x, double p_y) { return ::fmod(p_x, p_y); }
	static double fposmod(double p_x, double p_y) { return Math::fposmod(p_x, p_y); }
	static int64_t posmod(int64_t p_x, int64_t p_y) { return Math::posmod(p_x, p_y); }

	static double floorf(double p_x) { return ::floor(p_x); }
	static int64_t floori(double p_x) { return Math::truncate_to_int64(::floor(p_x)); }
	static double ceilf(double p_x) { return ::ceil(p_x); }
	static int64_t ceili(double p_x) { return Math::truncate_to_int64(::ceil(p_x)); }
	static double roundf(double p_x) { return ::round(p_x); }
	static int64_t roundi(double p_x) { return Math::truncate_to_int64(::round(p_x)); }

	static double absf(double p_x) { return ::fabs(p_x); }
	static int64_t absi(int64_t p_x) { return Math::abs(p_x); }
	static double signf(double p_x) { return p_x > 0 ? 1.0 : (p_x < 0 ? -1.0 : 0.0); }
	static int64_t signi(int64_t p_x) { return p_x > 0 ? 1 : (p_x < 0 ? -1 : 0); }

	static double snappedf(double p_x, double p_step) { return Math::snapped(p_x, p_step); }
	static int64_t snappedi(double p_x, int64_t p_step) { return Math::truncate_to_int64(Math::snapped(p_x, (double)p_step)); }

	static double pow(double p_base, double p_exp) { return ::pow(p_base, p_exp); }
	static double log(double p_x) { return ::log(p_x); }
	static double exp(double p_x) { return ::exp(p_x); }

	static bool is_nan(double p_x) { return std::isnan(p_x); }
	static bool is_inf(double p_x) { return std::isinf(p_x); }
	static bool is_equal_approx(double p_a, double p_b) { return Math::is_equal_approx(p_a, p_b); }
	static bool is_zero_approx(double p_x) { return Math::is_zero_approx(p_x); }
	static bool is_finite(double p_x) { return std::isfinite(p_x); }

	// Both work from single precision, as the editor's number fields do.
	static double ease(float p_x, float p_curve) { return Math::ease((double)p_x, (double)p_curve); }
	static int64_t step_decimals(float p_step) { return Math::step_decimals((double)p_step); }

	static double deg_to_rad(double p_deg) { return p_deg * UTIL_DEG_TO_RAD; }
	static double rad_to_deg(double p_rad) { return p_rad * UTIL_RAD_TO_DEG; }
	static double linear_to_db(double p_lin) { return ::log(p_lin) * UTIL_LINEAR_TO_DB; }
	static double db_to_linear(double p_db) { return ::exp(p_db * UTIL_DB_TO_LINEAR); }

	static int64_t wrapi(int64_t p_value, int64_t p_min, int64_t p_max) {
		// Wrapping arithmetic: the range of two far-apart bounds overflows by design.
		const int64_t range = (int64_t)((uint64_t)p_max - (uint64_t)p_min);
		if (range == 0) {
			return p_min;
		}
		if (range == -1) {
			return p_min; // Every remainder by -1 is 0; the machine division of INT64_MIN by -1 would trap.
		}
		const int64_t offset = (int64_t)((uint64_t)p_value - (uint64_t)p_min);
		const int64_t inner = (int64_t)((uint64_t)(offset % range) + (uint64_t)range);
		return (int64_t)((uint64_t)p_min + (uint64_t)(inner % range));
	}
	static double wrapf(double p_value, double p_min, double p_max) {
		const double range = p_max - p_min;
		if (Math::is_zero_approx(range)) {
			return p_min;
		}
		const double result = p_value - (range * ::floor((p_value - p_min) / range));
		if (Math::is_equal_approx(result, p_max)) {
			return p_min;
		}
		return result;
	}
	static double pingpong(double p_value, double p_length) {
		if (p_length == 0) {
			return 0.0;
		}
		const double t = (p_value - p_length) / (p_length + p_length);
		const double fract = t - ::floor(t);
		return ::fabs(fract * p_length * 2.0 - p_length);
	}

	static int64_t maxi(int64_t p_a, int64_t p_b) { return p_a > p_b ? p_a : p_b; }
	static double maxf(double p_a, double p_b) { return p_a > p_b ? p_a : p_b; }
	static int64_t mini(int64_t p_a, int64_t p_b) { return p_a < p_b ? p_a : p_b; }
	static double minf(double p_a, double p_b) { return p_a < p_b ? p_a : p_b; }
	static int64_t clampi(int64_t p_value, int64_t p_min, int64_t p_max) {
		return p_value < p_min ? p_min : (p_value >= p_max ? p_max : p_value);
	}
	static double clampf(double p_value, double p_min, double p_max) {
		return p_min > p_value ? p_min : (p_max < p_value ? p_max : p_value);
	}

	static int64_t nearest_po2(int64_t p_value) {
		uint64_t x = (uint64_t)p_value - 1;
		x |= x >> 1;
		x |= x >> 2;
		x |= x >> 4;
		x |= x >> 8;
		x |= x >> 16;
		x |= x >> 32;
		return (int64_t)(x + 1);
	}

	/* Math: interpolation and angles */

	static double lerpf(double p_from, double p_to, double p_weight) { return p_from + (p_to - p_from) * p_weight; }
	static double inverse_lerp(double p_from, double p_to, double p_weight) { return (p_weight - p_from) / (p_to - p_from); }
	static double remap(double p_value, double p_istart, double p_istop, double p_ostart, double p_ostop) {
		return (p_value - p_istart) / (p_istop - p_istart) * (p_ostop - p_ostart) + p_ostart;
	}
	static double smoothstep(double p_from, double p_to, double p_x) {
		if (Math::is_equal_approx(p_from, p_to)) {
			// A step, not a ramp: the comparisons keep NaN on the far side.
			if (likely(p_from <= p_to)) {
				return p_x <= p_from ? 0.0 : 1.0;
			} else {
				return p_x <= p_to ? 1.0 : 0.0;
			}
		}
		double s = (p_x - p_from) / (p_to - p_from);
		if (s < 0) {
			s = 0;
		} else if (s > 1) {
			s = 1;
		}
		return (3.0 - (s + s)) * s * s;
	}
	static double move_toward(double p_from, double p_to, double p_delta) {
		const double d = p_to - p_from;
		if (::fabs(d) <= p_delta) {
			return p_to;
		}
		return p_from + signf(d) * p_delta;
	}
	static double cubic_interpolate(double p_from, double p_to, double p_pre, double p_post, double p_weight) {
		const double w = p_weight;
		const double w2 = w * w;
		return 0.5 *
				((3.0 * p_from - p_pre - 3.0 * p_to + p_post) * w * w2 +
						((p_pre + p_pre - 5.0 * p_from + 4.0 * p_to - p_post) * w2 +
								((p_to - p_pre) * w + (p_from + p_from))));
	}
	static double cubic_interpolate_in_time(double p_from, double p_to, double p_pre, double p_post, double p_weight,
			double p_to_t, double p_pre_t, double p_post_t) {
		// Barry-Goldman pyramid; a zero divisor takes the value the limit would approach.
		const double t = p_weight * p_to_t + 0.0;
		const double a1 = lerpf(p_pre, p_from, p_pre_t == 0 ? 0.0 : (t - p_pre_t) / -p_pre_t);
		const double r2 = p_to_t == 0 ? 0.5 : t / p_to_t;
		const double a2 = lerpf(p_from, p_to, r2);
		const double a3 = lerpf(p_to, p_post, p_post_t - p_to_t == 0 ? 1.0 : (t - p_to_t) / (p_post_t - p_to_t));
		const double b1 = lerpf(a1, a2, p_to_t - p_pre_t == 0 ? 0.0 : (t - p_pre_t) / (p_to_t - p_pre_t));
		const double b2 = lerpf(a2, a3, p_post_t == 0 ? 1.0 : t / p_post_t);
		return lerpf(b1, b2, r2);
	}
	static double bezier_interpolate(double p_start, double p_control_1, double p_control_2, double p_end, double p_t) {
		const double omt = 1.0 - p_t;
		const double omt2 = omt * omt;
		const double omt3 = omt2 * omt;
		const double t2 = p_t * p_t;
		const double t3 = t2 * p_t;
		return p_control_1 * omt2 * p_t * 3.0 + p_start * omt3 + p_control_2 * omt * t2 * 3.0 + p_end * t3;
	}
	static double bezier_derivative(double p_start, double p_control_1, double p_control_2, double p_end, double p_t) {
		const double omt = 1.0 - p_t;
		const double omt2 = omt * omt;
		const double t2 = p_t * p_t;
		return (p_control_1 - p_start) * 3.0 * omt2 + (p_control_2 - p_control_1) * 6.0 * omt * p_t + (p_end - p_control_2) * 3.0 * t2;
	}
	static double angle_difference(double p_from, double p_to) {
		const double difference = ::fmod(p_to - p_from, UTIL_TAU);
		return ::fmod(2.0 * difference, UTIL_TAU) - difference;
	}
	static double lerp_angle(double p_from, double p_to, double p_weight) {
		return p_from + angle_difference(p_from, p_to) * p_weight;
	}
	static double rotate_toward(double p_from, double p_to, double p_delta) {
		const double difference = angle_difference(p_from, p_to);
		const double abs_difference = ::fabs(difference);
		// A negative delta turns away, but never past the angle opposite the target.
		double limited;
		if (p_delta < abs_difference - UTIL_PI) {
			limited = abs_difference - UTIL_PI;
		} else {
			limited = abs_difference < p_delta ? abs_difference : p_delta;
		}
		return p_from + limited * (difference >= 0 ? 1.0 : -1.0);
	}

	// The four keys taken as the nearest turns of each other: pre and to around from,
	// post around to.
	struct UnwrappedAngles {
		double from, to, pre, post;
	};
	static UnwrappedAngles unwrap_angles(double p_from, double p_to, double p_pre, double p_post) {
		UnwrappedAngles r;
		r.from = ::fmod(p_from, UTIL_TAU);
		const double pre_diff = ::fmod(p_pre - r.from, UTIL_TAU);
		r.pre = ::fmod(2.0 * pre_diff, UTIL_TAU) + r.from - pre_diff;
		const double to_diff = ::fmod(p_to - r.from, UTIL_TAU);
		r.to = ::fmod(2.0 * to_diff, UTIL_TAU) + r.from - to_diff;
		const double post_diff = ::fmod(p_post - r.to, UTIL_TAU);
		r.post = ::fmod(2.0 * post_diff, UTIL_TAU) + r.to - post_diff;
		return r;
	}
	static double cubic_interpolate_angle(double p_from, double p_to, double p_pre, double p_post, double p_weight) {
		const UnwrappedAngles a = unwrap_angles(p_from, p_to, p_pre, p_post);
		return cubic_interpolate(a.from, a.to, a.pre, a.post, p_weight);
	}
	static double cubic_interpolate_angle_in_time(double p_from, double p_to, double p_pre, double p_post, double p_weight,
			double p_to_t, double p_pre_t, double p_post_t) {
		const UnwrappedAngles a = unwrap_angles(p_from, p_to, p_pre, p_post);
		return cubic_interpolate_in_time(a.from, a.to, a.pre, a.post, p_weight, p_to_t, p_pre_t, p_post_t);
	}

	/* Math: any value */

	static Variant x_type_message() {
		return String("Argument \"x\" must be \"int\", \"float\", \"Vector2\", \"Vector2i\", \"Vector3\", \"Vector3i\", \"Vector4\", or \"Vector4i\".");
	}
	static void invalid_argument(Callable::CallError &r_error, int p_argument, int p_expected) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = p_argument;
		r_error.expected = p_expected;
	}

	enum RoundMode {
		ROUND_FLOOR,
		ROUND_CEIL,
		ROUND_NEAREST,
	};
	template <RoundMode MODE>
	static float round_component(float p_v) {
		return MODE == ROUND_FLOOR ? ::floorf(p_v) : (MODE == ROUND_CEIL ? ::ceilf(p_v) : ::roundf(p_v));
	}
	template <RoundMode MODE>
	static Variant round_any(Callable::CallError &r_error, const Variant &p_x) {
		r_error.error = Callable::CallError::CALL_OK;
		switch (p_x.get_type()) {
			case Variant::INT:
			case Variant::VECTOR2I:
			case Variant::VECTOR3I:
			case Variant::VECTOR4I:
				return p_x;
			case Variant::FLOAT: {
				const double v = p_x;
				return MODE == ROUND_FLOOR ? ::floor(v) : (MODE == ROUND_CEIL ? ::ceil(v) : ::round(v));
			}
			case Variant::VECTOR2: {
				const Vector2 v = p_x;
				return Vector2(round_component<MODE>(v.x), round_component<MODE>(v.y));
			}
			case Variant::VECTOR3: {
				const Vector3 v = p_x;
				return Vector3(round_component<MODE>(v.x), round_component<MODE>(v.y), round_component<MODE>(v.z));
			}
			case Variant::VECTOR4: {
				const Vector4 v = p_x;
				return Vector4(round_component<MODE>(v.x), round_component<MODE>(v.y), round_component<MODE>(v.z), round_component<MODE>(v.w));
			}
			default:
				invalid_argument(r_error, 0, Variant::NIL);
				return x_type_message();
		}
	}
	static Variant floor(Callable::CallError &r_error, const Variant &p_x) { return round_any<ROUND_FLOOR>(r_error, p_x); }
	static Variant ceil(Callable::CallError &r_error, const Variant &p_x) { return round_any<ROUND_CEIL>(r_error, p_x); }
	static Variant round(Callable::CallError &r_error, const Variant &p_x) { return round_any<ROUND_NEAREST>(r_error, p_x); }

	static Variant abs(Callable::CallError &r_error, const Variant &p_x) {
		r_error.error = Callable::CallError::CALL_OK;
		switch (p_x.get_type()) {
			case Variant::INT:
				return absi(p_x);
			case Variant::FLOAT:
				return absf(p_x);
			case Variant::VECTOR2:
				return p_x.operator Vector2().abs();
			case Variant::VECTOR2I:
				return p_x.operator Vector2i().abs();
			case Variant::VECTOR3:
				return p_x.operator Vector3().abs();
			case Variant::VECTOR3I:
				return p_x.operator Vector3i().abs();
			case Variant::VECTOR4:
				return p_x.operator Vector4().abs();
			case Variant::VECTOR4I:
				return p_x.operator Vector4i().abs();
			default:
				invalid_argument(r_error, 0, Variant::NIL);
				return x_type_message();
		}
	}

	static Variant sign(Callable::CallError &r_error, const Variant &p_x) {
		r_error.error = Callable::CallError::CALL_OK;
		switch (p_x.get_type()) {
			case Variant::INT:
				return signi(p_x);
			case Variant::FLOAT:
				return signf(p_x);
			case Variant::VECTOR2:
				return p_x.operator Vector2().sign();
			case Variant::VECTOR2I:
				return p_x.operator Vector2i().sign();
			case Variant::VECTOR3:
				return p_x.operator Vector3().sign();
			case Variant::VECTOR3I:
				return p_x.operator Vector3i().sign();
			case Variant::VECTOR4:
				return p_x.operator Vector4().sign();
			case Variant::VECTOR4I:
				return p_x.operator Vector4i().sign();
			default:
				invalid_argument(r_error, 0, Variant::NIL);
				return x_type_message();
		}
	}

	static bool is_number(Variant::Type p_type) { return p_type == Variant::INT || p_type == Variant::FLOAT; }

	static Variant snapped(Callable::CallError &r_error, const Variant &p_x, const Variant &p_step) {
		const Variant::Type x_type = p_x.get_type();
		switch (x_type) {
			case Variant::INT:
			case Variant::FLOAT:
			case Variant::VECTOR2:
			case Variant::VECTOR2I:
			case Variant::VECTOR3:
			case Variant::VECTOR3I:
			case Variant::VECTOR4:
			case Variant::VECTOR4I:
				break;
			default:
				invalid_argument(r_error, 0, Variant::NIL);
				return x_type_message();
		}

		if (x_type != p_step.get_type()) {
			if (!is_number(x_type)) {
				invalid_argument(r_error, 1, x_type);
				return Variant();
			}
			if (!is_number(p_step.get_type())) {
				invalid_argument(r_error, 1, Variant::NIL);
				return String("Argument \"step\" must be \"int\" or \"float\".");
			}
		}

		r_error.error = Callable::CallError::CALL_OK;
		switch (p_step.get_type()) {
			case Variant::INT:
				return snappedi(p_x, int64_t(p_step));
			case Variant::FLOAT:
				return snappedf(p_x, double(p_step));
			case Variant::VECTOR2:
				return p_x.operator Vector2().snapped(p_step.operator Vector2());
			case Variant::VECTOR2I:
				return p_x.operator Vector2i().snapped(p_step.operator Vector2i());
			case Variant::VECTOR3:
				return p_x.operator Vector3().snapped(p_step.operator Vector3());
			case Variant::VECTOR3I:
				return p_x.operator Vector3i().snapped(p_step.operator Vector3i());
			case Variant::VECTOR4:
				return p_x.operator Vector4().snapped(p_step.operator Vector4());
			case Variant::VECTOR4I:
				return p_x.operator Vector4i().snapped(p_step.operator Vector4i());
			default:
				return Variant(); // Not reached: the step has the type of x or is a number.
		}
	}

	static Variant lerp(Callable::CallError &r_error, const Variant &p_from, const Variant &p_to, const Variant &p_weight) {
		const Variant::Type from_type = p_from.get_type();
		switch (from_type) {
			case Variant::INT:
			case Variant::FLOAT:
			case Variant::VECTOR2:
			case Variant::VECTOR3:
			case Variant::VECTOR4:
			case Variant::COLOR:
			case Variant::QUATERNION:
			case Variant::BASIS:
			case Variant::TRANSFORM2D:
			case Variant::TRANSFORM3D:
				break;
			default:
				invalid_argument(r_error, 0, Variant::NIL);
				return String("Argument \"from\" must be \"int\", \"float\", \"Vector2\", \"Vector3\", \"Vector4\", \"Color\", \"Quaternion\", \"Basis\", \"Transform2D\", or \"Transform3D\".");
		}
		if (from_type != p_to.get_type()) {
			invalid_argument(r_error, 1, from_type);
			return Variant();
		}

		const double weight = p_weight;
		const float weight32 = (float)weight;
		r_error.error = Callable::CallError::CALL_OK;
		switch (from_type) {
			case Variant::INT:
			case Variant::FLOAT:
				return lerpf(p_from, p_to, weight);
			case Variant::VECTOR2:
				return p_from.operator Vector2().lerp(p_to.operator Vector2(), weight32);
			case Variant::VECTOR3:
				return p_from.operator Vector3().lerp(p_to.operator Vector3(), weight32);
			case Variant::VECTOR4:
				return p_from.operator Vector4().lerp(p_to.operator Vector4(), weight32);
			case Variant::COLOR:
				return p_from.operator Color().lerp(p_to.operator Color(), weight32);
			case Variant::QUATERNION:
				return p_from.operator Quaternion().slerp(p_to.operator Quaternion(), weight32);
			case Variant::BASIS:
				return p_from.operator Basis().slerp(p_to.operator Basis(), weight32);
			case Variant::TRANSFORM2D:
				return p_from.operator Transform2D().interpolate_with(p_to.operator Transform2D(), weight32);
			case Variant::TRANSFORM3D:
				return p_from.operator Transform3D().interpolate_with(p_to.operator Transform3D(), weight32);
			default:
				return Variant(); // Not reached: checked above.
		}
	}

	static Variant wrap(Callable::CallError &r_error, const Variant &p_value, const Variant &p_min, const Variant &p_max) {
		const Variant::Type value_type = p_value.get_type();
		if (!is_number(value_type)) {
			invalid_argument(r_error, 0, Variant::FLOAT);
			return Variant();
		}
		if (!is_number(p_min.get_type())) {
			invalid_argument(r_error, 1, value_type);
			return Variant();
		}
		if (!is_number(p_max.get_type())) {
			invalid_argument(r_error, 2, value_type);
			return Variant();
		}

		Variant ret;
		if (value_type == Variant::INT && p_min.get_type() == Variant::INT && p_max.get_type() == Variant::INT) {
			ret = wrapi(p_value, p_min, p_max);
		} else {
			ret = wrapf(p_value, p_min, p_max);
		}
		r_error.error = Callable::CallError::CALL_OK;
		return ret;
	}

	template <Variant::Operator OP>
	static Variant pick_extreme(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		if (p_argcount < 2) {
			r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
			r_error.expected = 2;
			return Variant();
		}
		Variant best = *p_args[0];
		for (int i = 0; i < p_argcount; i++) {
			if (!is_number(p_args[i]->get_type())) {
				invalid_argument(r_error, i, Variant::FLOAT);
				return Variant();
			}
			if (i == 0) {
				continue;
			}
			bool valid = false;
			Variant replace;
			Variant::evaluate(OP, best, *p_args[i], replace, valid);
			if (valid && replace.booleanize()) {
				best = *p_args[i];
			}
		}
		r_error.error = Callable::CallError::CALL_OK;
		return best;
	}
	static Variant max(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		return pick_extreme<Variant::OP_LESS>(p_args, p_argcount, r_error);
	}
	static Variant min(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		return pick_extreme<Variant::OP_GREATER>(p_args, p_argcount, r_error);
	}

	static Variant clamp(Callable::CallError &r_error, const Variant &p_value, const Variant &p_min, const Variant &p_max) {
		Variant current = p_value;

		bool valid = false;
		Variant outside;
		Variant::evaluate(Variant::OP_LESS, current, p_min, outside, valid);
		if (!valid) {
			invalid_argument(r_error, 1, current.get_type());
			return Variant();
		}
		if (outside.booleanize()) {
			current = p_min;
		}

		Variant::evaluate(Variant::OP_GREATER, current, p_max, outside, valid);
		if (!valid) {
			invalid_argument(r_error, 2, current.get_type());
			return Variant();
		}
		if (outside.booleanize()) {
			current = p_max;
		}

		r_error.error = Callable::CallError::CALL_OK;
		return current;
	}

	/* Random */

	static void randomize() { Math::randomize(); }
	static int64_t randi() { return Math::rand(); }
	static double randf() { return Math::randf(); }
	static int64_t randi_range(int64_t p_from, int64_t p_to) {
		// The generator draws in 32 bits: the high bits of the bounds are dropped.
		return Math::random_int_range((int32_t)p_from, (int32_t)p_to);
	}
	static double randf_range(double p_from, double p_to) { return Math::random_float_range(p_from, p_to); }
	static double randfn(double p_mean, double p_deviation) { return Math::randfn(p_mean, p_deviation); }
	static void seed(int64_t p_base) { Math::seed((uint64_t)p_base); }
	static PackedInt64Array rand_from_seed(int64_t p_seed) {
		uint64_t used_seed = (uint64_t)p_seed;
		const uint32_t value = Math::rand_from_seed(&used_seed);
		PackedInt64Array arr;
		arr.resize(2);
		arr.edit[0] = value;
		arr.edit[1] = (int64_t)used_seed;
		return arr;
	}

	/* Text and output */

	static String join(const Variant **p_args, int p_argcount, const char *p_separator = nullptr) {
		String s;
		for (int i = 0; i < p_argcount; i++) {
			if (p_separator && i > 0) {
				s += p_separator;
			}
			s += p_args[i]->operator String();
		}
		return s;
	}

	static String str(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		if (p_argcount < 1) {
			r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
			r_error.expected = 1;
			return String();
		}
		r_error.error = Callable::CallError::CALL_OK;
		return join(p_args, p_argcount);
	}
	static void print(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		print_line(join(p_args, p_argcount));
		r_error.error = Callable::CallError::CALL_OK;
	}
	static void print_rich(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		print_line_rich(join(p_args, p_argcount));
		r_error.error = Callable::CallError::CALL_OK;
	}
	static void printerr(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		print_error(join(p_args, p_argcount));
		r_error.error = Callable::CallError::CALL_OK;
	}
	static void printt(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		print_line(join(p_args, p_argcount, "\t"));
		r_error.error = Callable::CallError::CALL_OK;
	}
	static void prints(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		print_line(join(p_args, p_argcount, " "));
		r_error.error = Callable::CallError::CALL_OK;
	}
	static void printraw(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		print_raw(join(p_args, p_argcount));
		r_error.error = Callable::CallError::CALL_OK;
	}
	static void print_verbose_line(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		// Tested first, so that silent calls do not ask objects for their text.
		if (is_print_verbose_enabled()) {
			print_line(join(p_args, p_argcount));
		}
		r_error.error = Callable::CallError::CALL_OK;
	}
	// The location is fixed: scripts see it in every report they push.
	static constexpr const char *UTILITY_SOURCE_FILE = "core/variant/variant_utility.cpp";
	static constexpr int PUSH_ERROR_LINE = 1024;
	static constexpr int PUSH_WARNING_LINE = 1034;
	static void push_error(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		if (p_argcount < 1) {
			r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
			r_error.expected = 1;
			return;
		}
		_report_error("push_error", UTILITY_SOURCE_FILE, PUSH_ERROR_LINE, join(p_args, p_argcount), false, ERR_HANDLER_ERROR);
		r_error.error = Callable::CallError::CALL_OK;
	}
	static void push_warning(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		if (p_argcount < 1) {
			r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
			r_error.expected = 1;
			return;
		}
		_report_error("push_warning", UTILITY_SOURCE_FILE, PUSH_WARNING_LINE, join(p_args, p_argcount), false, ERR_HANDLER_WARNING);
		r_error.error = Callable::CallError::CALL_OK;
	}

	/* Types, conversion and serialization */

	static int64_t _typeof(const Variant &p_variable) { return p_variable.get_type(); }

	static String type_string(int64_t p_type_value) {
		const Variant::Type p_type = Variant::Type((int32_t)p_type_value);
		ERR_FAIL_INDEX_V_MSG((int)p_type, (int)Variant::VARIANT_MAX, "<invalid type>", "Invalid type argument to type_string(), use the TYPE_* constants.");
		return Variant::get_type_name(p_type);
	}

	static Variant type_convert(const Variant &p_variant, int64_t p_type_value) {
		const uint32_t type = (uint32_t)p_type_value;
		switch (type) {
			case Variant::NIL:
				return Variant();
			case Variant::BOOL:
				return p_variant.operator bool();
			case Variant::INT:
				return p_variant.operator int64_t();
			case Variant::FLOAT:
				return p_variant.operator double();
			case Variant::STRING:
				return p_variant.operator String();
			case Variant::VECTOR2:
				return p_variant.operator Vector2();
			case Variant::VECTOR2I:
				return p_variant.operator Vector2i();
			case Variant::RECT2:
				return p_variant.operator Rect2();
			case Variant::RECT2I:
				return p_variant.operator Rect2i();
			case Variant::VECTOR3:
				return p_variant.operator Vector3();
			case Variant::VECTOR3I:
				return p_variant.operator Vector3i();
			case Variant::TRANSFORM2D:
				return p_variant.operator Transform2D();
			case Variant::VECTOR4:
				return p_variant.operator Vector4();
			case Variant::VECTOR4I:
				return p_variant.operator Vector4i();
			case Variant::PLANE:
				return p_variant.operator Plane();
			case Variant::QUATERNION:
				return p_variant.operator Quaternion();
			case Variant::AABB:
				return p_variant.operator ::AABB();
			case Variant::BASIS:
				return p_variant.operator Basis();
			case Variant::TRANSFORM3D:
				return p_variant.operator Transform3D();
			case Variant::PROJECTION:
				return p_variant.operator Projection();
			case Variant::COLOR:
				return p_variant.operator Color();
			case Variant::STRING_NAME:
				return p_variant.operator StringName();
			case Variant::NODE_PATH:
				return p_variant.operator NodePath();
			case Variant::RID:
				return p_variant.operator ::RID();
			case Variant::OBJECT:
				if (p_variant.get_type() == Variant::OBJECT) {
					// Copied, not rebuilt from the raw pointer: the object may be gone.
					return p_variant;
				}
				return Variant((Object *)nullptr);
			case Variant::CALLABLE:
				return p_variant.operator Callable();
			case Variant::SIGNAL:
				return p_variant.operator Signal();
			case Variant::DICTIONARY:
				return p_variant.operator Dictionary();
			case Variant::ARRAY:
				return p_variant.operator Array();
			case Variant::PACKED_BYTE_ARRAY:
				return p_variant.operator PackedByteArray();
			case Variant::PACKED_INT32_ARRAY:
				return p_variant.operator PackedInt32Array();
			case Variant::PACKED_INT64_ARRAY:
				return p_variant.operator PackedInt64Array();
			case Variant::PACKED_FLOAT32_ARRAY:
				return p_variant.operator PackedFloat32Array();
			case Variant::PACKED_FLOAT64_ARRAY:
				return p_variant.operator PackedFloat64Array();
			case Variant::PACKED_STRING_ARRAY:
				return p_variant.operator PackedStringArray();
			case Variant::PACKED_VECTOR2_ARRAY:
				return p_variant.operator PackedVector2Array();
			case Variant::PACKED_VECTOR3_ARRAY:
				return p_variant.operator PackedVector3Array();
			case Variant::PACKED_COLOR_ARRAY:
				return p_variant.operator PackedColorArray();
			case Variant::PACKED_VECTOR4_ARRAY:
				return p_variant.operator PackedVector4Array();
			case Variant::VARIANT_MAX:
				ERR_PRINT("Invalid type argument to type_convert(), use the TYPE_* constants. Returning the unconverted Variant.");
				return p_variant;
			default:
				return p_variant;
		}
	}

	static String error_string(int64_t p_error) {
		const uint32_t code = (uint32_t)p_error;
		if (code >= ERR_MAX) {
			return String("(invalid error code)");
		}
		return String(error_names[code]);
	}

	static String var_to_str(const Variant &p_variable) {
		String text;
		VariantWriter::write_to_string(p_variable, text, nullptr, nullptr, true);
		return text;
	}

	static Variant str_to_var(const String &p_string) {
		VariantParser::StreamString stream(p_string);
		String error_text;
		int line = 0;
		Variant ret;
		// On failure the parser leaves the value as it was: Nil.
		(void)VariantParser::read_variant(&stream, ret, error_text, line);
		return ret;
	}

	static PackedByteArray encode(const Variant &p_variable, bool p_full_objects) {
		int len = 0;
		Error err = encode_variant(p_variable, nullptr, len, p_full_objects, 0);
		if (err != OK || len < 0) {
			return PackedByteArray();
		}
		PackedByteArray barr;
		if (barr.resize(len) != OK) {
			return PackedByteArray();
		}
		err = encode_variant(p_variable, barr.ptrw(), len, p_full_objects, 0);
		if (err != OK) {
			return PackedByteArray();
		}
		return barr;
	}
	static Variant decode(const PackedByteArray &p_bytes, bool p_allow_objects) {
		// The decoder counts in 32 bits; a longer array is read up to that length.
		const int len = p_bytes.size() > INT_MAX ? INT_MAX : (int)p_bytes.size();
		Variant ret;
		const Error err = decode_variant(ret, p_bytes.ptr(), len, nullptr, p_allow_objects, 0);
		if (err != OK) {
			return Variant();
		}
		return ret;
	}
	static PackedByteArray var_to_bytes(const Variant &p_variable) { return encode(p_variable, false); }
	static Variant bytes_to_var(const PackedByteArray &p_bytes) { return decode(p_bytes, false); }
	static PackedByteArray var_to_bytes_with_objects(const Variant &p_variable) { return encode(p_variable, true); }
	static Variant bytes_to_var_with_objects(const PackedByteArray &p_bytes) { return decode(p_bytes, true); }

	static int64_t hash(const Variant &p_variable) { return (int64_t)p_variable.hash(); }
	static bool is_same(const Variant &p_a, const Variant &p_b) { return p_a.identity_compare(p_b); }

	/* Objects and identifiers */

	static Variant weakref(Callable::CallError &r_error, const Variant &p_obj) {
		if (p_obj.get_type() == Variant::OBJECT) {
			r_error.error = Callable::CallError::CALL_OK;
			Ref<WeakRef> wref;
			wref.instantiate();
			Object *object = p_obj.get_validated_object();
			if (p_obj.is_ref_counted()) {
				// Held while it is stored, so it cannot go away in between.
				Ref<RefCounted> held = Object::cast_to<RefCounted>(object);
				if (held.is_valid()) {
					wref->set_ref(held);
				}
			} else if (object) {
				wref->set_obj(object);
			}
			return wref;
		}
		if (p_obj.get_type() == Variant::NIL) {
			r_error.error = Callable::CallError::CALL_OK;
			Ref<WeakRef> wref;
			wref.instantiate();
			return wref;
		}
		invalid_argument(r_error, 0, Variant::OBJECT);
		return Variant();
	}

	static Object *instance_from_id(int64_t p_instance_id) {
		return ObjectDB::get_instance(ObjectID(p_instance_id));
	}
	static bool is_instance_id_valid(int64_t p_id) {
		return ObjectDB::get_instance(ObjectID(p_id)) != nullptr;
	}
	static bool is_instance_valid(const Variant &p_instance) {
		if (p_instance.get_type() != Variant::OBJECT) {
			return false;
		}
		return p_instance.get_validated_object() != nullptr;
	}
	static int64_t rid_allocate_id() { return (int64_t)RID_AllocBase::generate_id(); }
	static ::RID rid_from_int64(int64_t p_base) { return ::RID::from_uint64((uint64_t)p_base); }
};

/* Call forms */

// How one declared argument type is read: from a Variant (converted, never tested) and
// from a raw pointer (an int is an int64_t, a float a double, Nil a Variant).
template <typename T>
struct UtilityArg;

template <>
struct UtilityArg<double> {
	static constexpr Variant::Type TYPE = Variant::FLOAT;
	static double from_variant(const Variant &p_v) { return p_v.operator double(); }
	static double from_ptr(const void *p_ptr) { return *(const double *)p_ptr; }
};

// A float computed in single precision: the raw double is rounded to nearest.
template <>
struct UtilityArg<float> {
	static constexpr Variant::Type TYPE = Variant::FLOAT;
	static float from_variant(const Variant &p_v) { return p_v.operator float(); }
	static float from_ptr(const void *p_ptr) { return (float)*(const double *)p_ptr; }
};

template <>
struct UtilityArg<int64_t> {
	static constexpr Variant::Type TYPE = Variant::INT;
	static int64_t from_variant(const Variant &p_v) { return p_v.operator int64_t(); }
	static int64_t from_ptr(const void *p_ptr) { return *(const int64_t *)p_ptr; }
};

template <>
struct UtilityArg<String> {
	static constexpr Variant::Type TYPE = Variant::STRING;
	static String from_variant(const Variant &p_v) { return p_v.operator String(); }
	static const String &from_ptr(const void *p_ptr) { return *(const String *)p_ptr; }
};

template <>
struct UtilityArg<PackedByteArray> {
	static constexpr Variant::Type TYPE = Variant::PACKED_BYTE_ARRAY;
	static PackedByteArray from_variant(const Variant &p_v) { return p_v.operator PackedByteArray(); }
	static const PackedByteArray &from_ptr(const void *p_ptr) { return *(const PackedByteArray *)p_ptr; }
};

template <>
struct UtilityArg<Variant> {
	static constexpr Variant::Type TYPE = Variant::NIL;
	static const Variant &from_variant(const Variant &p_v) { return p_v; }
	static const Variant &from_ptr(const void *p_ptr) { return *(const Variant *)p_ptr; }
};

// How one declared result type is written: into a Variant and through a raw pointer.
template <typename T>
struct UtilityRet {
	static constexpr Variant::Type TYPE = Variant::NIL;
	static void to_ptr(void *r_ptr, T &&p_value) { *(T *)r_ptr = std::move(p_value); }
};

#define UTILITY_RET_TYPE(m_type, m_variant_type)                                            \
	template <>                                                                             \
	struct UtilityRet<m_type> {                                                             \
		static constexpr Variant::Type TYPE = m_variant_type;                               \
		static void to_ptr(void *r_ptr, m_type &&p_value) { *(m_type *)r_ptr = p_value; } \
	};

UTILITY_RET_TYPE(double, Variant::FLOAT)
UTILITY_RET_TYPE(int64_t, Variant::INT)
UTILITY_RET_TYPE(bool, Variant::BOOL)
UTILITY_RET_TYPE(String, Variant::STRING)
UTILITY_RET_TYPE(Object *, Variant::OBJECT)
UTILITY_RET_TYPE(::RID, Variant::RID)
UTILITY_RET_TYPE(PackedByteArray, Variant::PACKED_BYTE_ARRAY)
UTILITY_RET_TYPE(PackedInt64Array, Variant::PACKED_INT64_ARRAY)

#undef UTILITY_RET_TYPE

template <typename T>
using UtilityArgOf = UtilityArg<std::remove_cvref_t<T>>;

// Fills the traits every binder shares.
template <typename B>
static Variant::UtilityFunctionInfo utility_traits(Variant::UtilityCategory p_category) {
	Variant::UtilityFunctionInfo info;
	info.call = B::call;
	info.validated_call = B::validated_call;
	info.ptrcall = B::ptrcall;
	info.is_vararg = B::IS_VARARG;
	info.has_result = B::HAS_RESULT;
	info.argcount = B::ARGCOUNT;
	info.get_argument_type = B::get_argument_type;
	info.return_type = B::RETURN_TYPE;
	info.category = p_category;
	return info;
}

// The argument types of fixed functions, with or without the call-error record in front.
template <typename... P>
struct UtilityArgTypes {
	static Variant::Type get(int p_arg) {
		static constexpr Variant::Type types[sizeof...(P) + 1] = { UtilityArgOf<P>::TYPE..., Variant::NIL };
		if (p_arg < 0 || p_arg >= (int)sizeof...(P)) {
			return Variant::NIL;
		}
		return types[p_arg];
	}
};

// A function of fixed arguments that computes from them alone.
template <auto F>
struct UtilityFixed;

template <typename R, typename... P, R (*F)(P...)>
struct UtilityFixed<F> {
	static constexpr bool IS_VARARG = false;
	static constexpr bool HAS_RESULT = !std::is_void_v<R>;
	static constexpr int ARGCOUNT = sizeof...(P);
	static constexpr Variant::Type RETURN_TYPE = UtilityRet<std::conditional_t<std::is_void_v<R>, Variant, R>>::TYPE;

	template <size_t... Is>
	static void _call_variant(Variant *r_ret, const Variant **p_args, std::index_sequence<Is...>) {
		(void)p_args;
		if constexpr (std::is_void_v<R>) {
			(void)r_ret;
			F(UtilityArgOf<P>::from_variant(*p_args[Is])...);
		} else {
			*r_ret = Variant(F(UtilityArgOf<P>::from_variant(*p_args[Is])...));
		}
	}
	template <size_t... Is>
	static void _call_ptr(void *r_ret, const void **p_args, std::index_sequence<Is...>) {
		(void)p_args;
		if constexpr (std::is_void_v<R>) {
			(void)r_ret;
			F(UtilityArgOf<P>::from_ptr(p_args[Is])...);
		} else {
			UtilityRet<R>::to_ptr(r_ret, F(UtilityArgOf<P>::from_ptr(p_args[Is])...));
		}
	}

	static void call(Variant *r_ret, const Variant **p_args, int, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		_call_variant(r_ret, p_args, std::index_sequence_for<P...>{});
	}
	static void validated_call(Variant *r_ret, const Variant **p_args, int) {
		_call_variant(r_ret, p_args, std::index_sequence_for<P...>{});
	}
	static void ptrcall(void *r_ret, const void **p_args, int) {
		_call_ptr(r_ret, p_args, std::index_sequence_for<P...>{});
	}
	static Variant::Type get_argument_type(int p_arg) { return UtilityArgTypes<P...>::get(p_arg); }
};

// A function of fixed arguments that may refuse them through the call-error record
// (given first). The validated and pointer forms drop the record.
template <auto F>
struct UtilityFixedErr;

template <typename R, typename... P, R (*F)(Callable::CallError &, P...)>
struct UtilityFixedErr<F> {
	static constexpr bool IS_VARARG = false;
	static constexpr bool HAS_RESULT = true;
	static constexpr int ARGCOUNT = sizeof...(P);
	static constexpr Variant::Type RETURN_TYPE = UtilityRet<R>::TYPE;

	template <size_t... Is>
	static void _call_variant(Variant *r_ret, const Variant **p_args, Callable::CallError &r_error, std::index_sequence<Is...>) {
		*r_ret = Variant(F(r_error, UtilityArgOf<P>::from_variant(*p_args[Is])...));
	}
	template <size_t... Is>
	static void _call_ptr(void *r_ret, const void **p_args, std::index_sequence<Is...>) {
		Callable::CallError dropped;
		UtilityRet<R>::to_ptr(r_ret, F(dropped, UtilityArgOf<P>::from_ptr(p_args[Is])...));
	}

	static void call(Variant *r_ret, const Variant **p_args, int, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		_call_variant(r_ret, p_args, r_error, std::index_sequence_for<P...>{});
	}
	static void validated_call(Variant *r_ret, const Variant **p_args, int) {
		Callable::CallError dropped;
		_call_variant(r_ret, p_args, dropped, std::index_sequence_for<P...>{});
	}
	static void ptrcall(void *r_ret, const void **p_args, int) {
		_call_ptr(r_ret, p_args, std::index_sequence_for<P...>{});
	}
	static Variant::Type get_argument_type(int p_arg) { return UtilityArgTypes<P...>::get(p_arg); }
};

// A function of any number of arguments of any type, which checks them itself. Its
// pointer form receives Variants and goes through the validated form.
template <auto F, int DECLARED_ARGCOUNT>
struct UtilityVararg;

template <typename R, R (*F)(const Variant **, int, Callable::CallError &), int DECLARED_ARGCOUNT>
struct UtilityVararg<F, DECLARED_ARGCOUNT> {
	static constexpr bool IS_VARARG = true;
	static constexpr bool HAS_RESULT = !std::is_void_v<R>;
	static constexpr int ARGCOUNT = DECLARED_ARGCOUNT;
	static constexpr Variant::Type RETURN_TYPE = UtilityRet<std::conditional_t<std::is_void_v<R>, Variant, R>>::TYPE;

	static void call(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		if constexpr (std::is_void_v<R>) {
			(void)r_ret;
			F(p_args, p_argcount, r_error);
		} else {
			*r_ret = Variant(F(p_args, p_argcount, r_error));
		}
	}
	static void validated_call(Variant *r_ret, const Variant **p_args, int p_argcount) {
		Callable::CallError dropped;
		call(r_ret, p_args, p_argcount, dropped);
	}
	static void ptrcall(void *r_ret, const void **p_args, int p_argcount) {
		if (p_argcount < 0) {
			p_argcount = 0;
		}
		Vector<Variant> args;
		args.resize(p_argcount);
		Vector<const Variant *> argptrs;
		argptrs.resize(p_argcount);
		for (int i = 0; i < p_argcount; i++) {
			args.edit[i] = *(const Variant *)p_args[i];
		}
		for (int i = 0; i < p_argcount; i++) {
			argptrs.edit[i] = &args[i];
		}
		Variant ret;
		validated_call(&ret, (const Variant **)argptrs.ptr(), p_argcount);
		if constexpr (std::is_same_v<R, String>) {
			*(String *)r_ret = ret.operator String();
		} else if constexpr (std::is_same_v<R, Variant>) {
			*(Variant *)r_ret = ret;
		} else {
			(void)r_ret;
		}
	}
	static Variant::Type get_argument_type(int) { return Variant::NIL; }
};

/* The catalogue */

using VUF = VariantUtilityFunctions;

template <typename B>
static void add(const char *p_name, Variant::UtilityCategory p_category, std::initializer_list<const char *> p_argnames = {}) {
	Vector<String> argnames;
	for (const char *argname : p_argnames) {
		argnames.push_back(String(argname));
	}
	Variant::register_utility_function(String(p_name), argnames, utility_traits<B>(p_category));
}

#define FUNC(m_func, m_category, ...) add<UtilityFixed<&VUF::m_func>>(#m_func, Variant::m_category, { __VA_ARGS__ })
#define FUNC0(m_func, m_category) add<UtilityFixed<&VUF::m_func>>(#m_func, Variant::m_category)
#define FUNCE(m_func, m_category, ...) add<UtilityFixedErr<&VUF::m_func>>(#m_func, Variant::m_category, { __VA_ARGS__ })
#define FUNCV(m_func, m_argcount, m_category) add<UtilityVararg<&VUF::m_func, m_argcount>>(#m_func, Variant::m_category)

void register_all_utility_functions() {
	FUNC(sin, UTILITY_MATH, "angle_rad");
	FUNC(cos, UTILITY_MATH, "angle_rad");
	FUNC(tan, UTILITY_MATH, "angle_rad");

	FUNC(sinh, UTILITY_MATH, "x");
	FUNC(cosh, UTILITY_MATH, "x");
	FUNC(tanh, UTILITY_MATH, "x");

	FUNC(asin, UTILITY_MATH, "x");
	FUNC(acos, UTILITY_MATH, "x");
	FUNC(atan, UTILITY_MATH, "x");

	FUNC(atan2, UTILITY_MATH, "y", "x");

	FUNC(asinh, UTILITY_MATH, "x");
	FUNC(acosh, UTILITY_MATH, "x");
	FUNC(atanh, UTILITY_MATH, "x");

	FUNC(sqrt, UTILITY_MATH, "x");
	FUNC(fmod, UTILITY_MATH, "x", "y");
	FUNC(fposmod, UTILITY_MATH, "x", "y");
	FUNC(posmod, UTILITY_MATH, "x", "y");

	FUNCE(floor, UTILITY_MATH, "x");
	FUNC(floorf, UTILITY_MATH, "x");
	FUNC(floori, UTILITY_MATH, "x");

	FUNCE(ceil, UTILITY_MATH, "x");
	FUNC(ceilf, UTILITY_MATH, "x");
	FUNC(ceili, UTILITY_MATH, "x");

	FUNCE(round, UTILITY_MATH, "x");
	FUNC(roundf, UTILITY_MATH, "x");
	FUNC(roundi, UTILITY_MATH, "x");

	FUNCE(abs, UTILITY_MATH, "x");
	FUNC(absf, UTILITY_MATH, "x");
	FUNC(absi, UTILITY_MATH, "x");

	FUNCE(sign, UTILITY_MATH, "x");
	FUNC(signf, UTILITY_MATH, "x");
	FUNC(signi, UTILITY_MATH, "x");

	FUNCE(snapped, UTILITY_MATH, "x", "step");
	FUNC(snappedf, UTILITY_MATH, "x", "step");
	FUNC(snappedi, UTILITY_MATH, "x", "step");

	FUNC(pow, UTILITY_MATH, "base", "exp");
	FUNC(log, UTILITY_MATH, "x");
	FUNC(exp, UTILITY_MATH, "x");

	FUNC(is_nan, UTILITY_MATH, "x");
	FUNC(is_inf, UTILITY_MATH, "x");

	FUNC(is_equal_approx, UTILITY_MATH, "a", "b");
	FUNC(is_zero_approx, UTILITY_MATH, "x");
	FUNC(is_finite, UTILITY_MATH, "x");

	FUNC(ease, UTILITY_MATH, "x", "curve");
	FUNC(step_decimals, UTILITY_MATH, "x");

	FUNCE(lerp, UTILITY_MATH, "from", "to", "weight");
	FUNC(lerpf, UTILITY_MATH, "from", "to", "weight");
	FUNC(cubic_interpolate, UTILITY_MATH, "from", "to", "pre", "post", "weight");
	FUNC(cubic_interpolate_angle, UTILITY_MATH, "from", "to", "pre", "post", "weight");
	FUNC(cubic_interpolate_in_time, UTILITY_MATH, "from", "to", "pre", "post", "weight", "to_t", "pre_t", "post_t");
	FUNC(cubic_interpolate_angle_in_time, UTILITY_MATH, "from", "to", "pre", "post", "weight", "to_t", "pre_t", "post_t");
	FUNC(bezier_interpolate, UTILITY_MATH, "start", "control_1", "control_2", "end", "t");
	FUNC(bezier_derivative, UTILITY_MATH, "start", "control_1", "control_2", "end", "t");
	FUNC(angle_difference, UTILITY_MATH, "from", "to");
	FUNC(lerp_angle, UTILITY_MATH, "from", "to", "weight");
	FUNC(inverse_lerp, UTILITY_MATH, "from", "to", "weight");
	FUNC(remap, UTILITY_MATH, "value", "istart", "istop", "ostart", "ostop");

	FUNC(smoothstep, UTILITY_MATH, "from", "to", "x");
	FUNC(move_toward, UTILITY_MATH, "from", "to", "delta");
	FUNC(rotate_toward, UTILITY_MATH, "from", "to", "delta");

	FUNC(deg_to_rad, UTILITY_MATH, "deg");
	FUNC(rad_to_deg, UTILITY_MATH, "rad");
	FUNC(linear_to_db, UTILITY_MATH, "lin");
	FUNC(db_to_linear, UTILITY_MATH, "db");

	FUNCE(wrap, UTILITY_MATH, "value", "min", "max");
	FUNC(wrapi, UTILITY_MATH, "value", "min", "max");
	FUNC(wrapf, UTILITY_MATH, "value", "min", "max");

	FUNCV(max, 2, UTILITY_MATH);
	FUNC(maxi, UTILITY_MATH, "a", "b");
	FUNC(maxf, UTILITY_MATH, "a", "b");

	FUNCV(min, 2, UTILITY_MATH);
	FUNC(mini, UTILITY_MATH, "a", "b");
	FUNC(minf, UTILITY_MATH, "a", "b");

	FUNCE(clamp, UTILITY_MATH, "value", "min", "max");
	FUNC(clampi, UTILITY_MATH, "value", "min", "max");
	FUNC(clampf, UTILITY_MATH, "value", "min", "max");

	FUNC(nearest_po2, UTILITY_MATH, "value");
	FUNC(pingpong, UTILITY_MATH, "value", "length");

	// Random

	FUNC0(randomize, UTILITY_RANDOM);
	FUNC0(randi, UTILITY_RANDOM);
	FUNC0(randf, UTILITY_RANDOM);
	FUNC(randi_range, UTILITY_RANDOM, "from", "to");
	FUNC(randf_range, UTILITY_RANDOM, "from", "to");
	FUNC(randfn, UTILITY_RANDOM, "mean", "deviation");
	FUNC(seed, UTILITY_RANDOM, "base");
	FUNC(rand_from_seed, UTILITY_RANDOM, "seed");

	// General

	FUNCE(weakref, UTILITY_GENERAL, "obj");
	FUNC(_typeof, UTILITY_GENERAL, "variable");
	FUNC(type_convert, UTILITY_GENERAL, "variant", "type");
	FUNCV(str, 1, UTILITY_GENERAL);
	FUNC(error_string, UTILITY_GENERAL, "error");
	FUNC(type_string, UTILITY_GENERAL, "type");
	FUNCV(print, 1, UTILITY_GENERAL);
	FUNCV(print_rich, 1, UTILITY_GENERAL);
	FUNCV(printerr, 1, UTILITY_GENERAL);
	FUNCV(printt, 1, UTILITY_GENERAL);
	FUNCV(prints, 1, UTILITY_GENERAL);
	FUNCV(printraw, 1, UTILITY_GENERAL);
	// print_verbose is also the name of the core logging macro.
	add<UtilityVararg<&VUF::print_verbose_line, 1>>("print_verbose", Variant::UTILITY_GENERAL);
	FUNCV(push_error, 1, UTILITY_GENERAL);
	FUNCV(push_warning, 1, UTILITY_GENERAL);

	FUNC(var_to_str, UTILITY_GENERAL, "variable");
	FUNC(str_to_var, UTILITY_GENERAL, "string");

	FUNC(var_to_bytes, UTILITY_GENERAL, "variable");
	FUNC(bytes_to_var, UTILITY_GENERAL, "bytes");

	FUNC(var_to_bytes_with_objects, UTILITY_GENERAL, "variable");
	FUNC(bytes_to_var_with_objects, UTILITY_GENERAL, "bytes");

	FUNC(hash, UTILITY_GENERAL, "variable");

	FUNC(instance_from_id, UTILITY_GENERAL, "instance_id");
	FUNC(is_instance_id_valid, UTILITY_GENERAL, "id");
	FUNC(is_instance_valid, UTILITY_GENERAL, "instance");

	FUNC0(rid_allocate_id, UTILITY_GENERAL);
	FUNC(rid_from_int64, UTILITY_GENERAL, "base");

	FUNC(is_same, UTILITY_GENERAL, "a", "b");
}

#undef FUNC
#undef FUNC0
#undef FUNCE
#undef FUNCV
