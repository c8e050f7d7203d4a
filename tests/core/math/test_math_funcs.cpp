#include "core/math/math_funcs.h"
#include "core/math/random_pcg.h"
#include "core/templates/vector.h"

#include "test_error_capture.h"
#include "tests/core/os/test_os_double.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(MathScalar, IsEqualApproxTolerance) {
	const float inf = std::numeric_limits<float>::infinity();
	const float nan = std::numeric_limits<float>::quiet_NaN();
	struct Case {
		float a, b;
		bool expected;
	} cases[] = {
		{ 0.0f, 1e-5f, false }, // The difference equals the tolerance.
		{ 0.0f, 9e-6f, true },
		{ 1000.0f, 1000.009f, true }, // The tolerance scales with the first operand.
		{ 1000.009f, 1000.0f, true },
		{ 1.0f, 1.00002f, false },
		{ inf, inf, true },
		{ -inf, inf, false },
		{ nan, nan, false },
		{ 1.0f, nan, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Math::is_equal_approx(c.a, c.b), c.expected) << c.a << " vs " << c.b;
	}
	// Asymmetry: near zero only the absolute floor applies.
	EXPECT_FALSE(Math::is_equal_approx(0.0f, 1e-4f));
	EXPECT_TRUE(Math::is_equal_approx(10.0f, 10.00009f));
	EXPECT_FALSE(Math::is_equal_approx(0.0, 1e-5)); // Double form: exactly 1e-5.
	EXPECT_TRUE(Math::is_equal_approx(0.0, 0.99e-5));
	EXPECT_TRUE(Math::is_equal_approx(1.0f, 1.0009f, 0.001f));
	EXPECT_FALSE(Math::is_equal_approx(1.0f, 1.001f, 0.0009f));
	EXPECT_TRUE(Math::is_zero_approx(9e-6f));
	EXPECT_FALSE(Math::is_zero_approx(1e-5f));
}

TEST(MathScalar, PositiveModulo) {
	EXPECT_FLOAT_EQ(Math::fposmod(-1.0f, 3.0f), 2.0f);
	const float zero = Math::fposmod(-3.0f, 3.0f);
	EXPECT_EQ(zero, 0.0f);
	EXPECT_FALSE(std::signbit(zero)); // Positive zero, not negative zero.
	EXPECT_FLOAT_EQ(Math::fposmod(5.0f, -3.0f), -1.0f);
	EXPECT_FLOAT_EQ(Math::fposmod(5.5f, 2.0f), 1.5f);
	EXPECT_DOUBLE_EQ(Math::fposmod(-0.5, 2.0), 1.5);

	EXPECT_EQ(Math::posmod(-7, 3), 2);
	EXPECT_EQ(Math::posmod(7, -3), -2);
	EXPECT_EQ(Math::posmod(6, 3), 0);
	// The machine division would trap here; the remainder is 0.
	EXPECT_EQ(Math::posmod(std::numeric_limits<int64_t>::min(), -1), 0);
}

TEST(MathScalar, PosmodByZeroReports) {
	ErrorCapture capture;
	EXPECT_EQ(Math::posmod(7, 0), 0);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_y == 0\" is true. Returning: 0");
	EXPECT_EQ(capture.last().message, "Division by zero in posmod is undefined. Returning 0 as fallback.");
}

TEST(MathScalar, Snapped) {
	EXPECT_EQ(Math::snapped(7.0, 0.0), 7.0);
	EXPECT_EQ(Math::snapped(0.26, 0.1), 0.30000000000000004); // floor(3.1) * 0.1 in double.
	EXPECT_EQ(Math::snapped(2.5, 1.0), 3.0);
	EXPECT_EQ(Math::snapped(-2.5, 1.0), -2.0); // Halves go towards positive infinity.
	EXPECT_EQ(Math::snapped(17.0, 5.0), 15.0);
	EXPECT_TRUE(std::isnan(Math::snapped(1.0, std::nan(""))));
}

TEST(MathScalar, Ease) {
	struct Case {
		double x, curve, expected;
	} cases[] = {
		{ 2.0, 0.5, 1.0 }, // x clamped to 1.
		{ -1.0, 2.0, 0.0 }, // x clamped to 0.
		{ 0.25, -2.0, 0.125 },
		{ 0.75, -2.0, 0.875 },
		{ 0.5, 2.0, 0.25 },
		{ 0.5, 0.5, 0.75 },
		{ 0.3, 0.0, 0.0 },
		{ 1.0, 0.0, 0.0 },
	};
	for (const Case &c : cases) {
		EXPECT_DOUBLE_EQ(Math::ease(c.x, c.curve), c.expected) << c.x << ", " << c.curve;
	}
	EXPECT_EQ(Math::ease(0.7, std::nan("")), 0.0);
}

TEST(MathScalar, StepDecimals) {
	struct Case {
		double step;
		int expected;
	} cases[] = {
		{ 0.001, 3 },
		{ 2.0, 0 },
		{ 1.5, 1 },
		{ 0.25, 1 },
		{ 0.05, 2 },
		{ 1.0, 0 },
		{ 1.99995, 0 }, // A fraction of 0.99995 reaches the first threshold.
		{ -0.01, 2 },
		{ 3e9, 0 }, // Beyond the 32-bit range the "fraction" is huge.
		{ 1e-12, 0 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Math::step_decimals(c.step), c.expected) << c.step;
	}
	EXPECT_EQ(Math::step_decimals(std::nan("")), 0);
	EXPECT_EQ(Math::step_decimals_for_display(0.0), 16);
	EXPECT_EQ(Math::step_decimals_for_display(-1.0), 16);
	EXPECT_EQ(Math::step_decimals_for_display(0.01), 2);
}

TEST(MathScalar, LargerPrime) {
	EXPECT_EQ(Math::larger_prime(0), 5u);
	EXPECT_EQ(Math::larger_prime(4), 5u);
	EXPECT_EQ(Math::larger_prime(5), 13u);
	EXPECT_EQ(Math::larger_prime(1000), 1543u);
	EXPECT_EQ(Math::larger_prime(1610612740), 1610612741u);

	ErrorCapture capture;
	EXPECT_EQ(Math::larger_prime(1610612741), 0u);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"primes[idx] == 0\" is true. Returning: 0");
}

TEST(MathScalar, InterpolationKernels) {
	EXPECT_FLOAT_EQ(Math::lerp(2.0f, 4.0f, 0.25f), 2.5f);
	EXPECT_FLOAT_EQ(Math::cubic_interpolate(1.0f, 2.0f, 0.0f, 3.0f, 0.0f), 1.0f);
	EXPECT_FLOAT_EQ(Math::cubic_interpolate(1.0f, 2.0f, 0.0f, 3.0f, 1.0f), 2.0f);
	// Evenly spaced points on a line stay on the line.
	EXPECT_FLOAT_EQ(Math::cubic_interpolate(1.0f, 2.0f, 0.0f, 3.0f, 0.5f), 1.5f);
	EXPECT_FLOAT_EQ(Math::cubic_interpolate(0.0f, 1.0f, 0.0f, 0.0f, 0.5f), 0.5625f);

	EXPECT_FLOAT_EQ(Math::bezier_interpolate(0.0f, 1.0f, 2.0f, 3.0f, 0.5f), 1.5f);
	EXPECT_FLOAT_EQ(Math::bezier_interpolate(5.0f, 1.0f, 2.0f, 7.0f, 0.0f), 5.0f);
	EXPECT_FLOAT_EQ(Math::bezier_interpolate(5.0f, 1.0f, 2.0f, 7.0f, 1.0f), 7.0f);
	EXPECT_FLOAT_EQ(Math::bezier_derivative(0.0f, 1.0f, 2.0f, 3.0f, 0.3f), 3.0f);
	EXPECT_FLOAT_EQ(Math::bezier_derivative(0.0f, 1.0f, 1.0f, 0.0f, 0.0f), 3.0f);

	// With all key times 0 the weights fall back to 0, 0.5, 1, 0 and 1: the average of pre and post.
	EXPECT_FLOAT_EQ(Math::cubic_interpolate_in_time(10.0f, 20.0f, 2.0f, 6.0f, 0.3f, 0.0f, 0.0f, 0.0f), 4.0f);
	// Evenly spaced key times on a line reproduce the line.
	EXPECT_NEAR(Math::cubic_interpolate_in_time(1.0f, 2.0f, 0.0f, 3.0f, 0.5f, 1.0f, -1.0f, 2.0f), 1.5f, 1e-6);
	EXPECT_NEAR(Math::cubic_interpolate_in_time(1.0f, 2.0f, 0.0f, 3.0f, 1.0f, 1.0f, -1.0f, 2.0f), 2.0f, 1e-6);
}

TEST(MathRandom, PCG32KnownAnswer) {
	// The published PCG32 reference sequence for initial state 42 and stream 54.
	RandomPCG rng(42, 54);
	const uint32_t expected[] = { 0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e };
	for (uint32_t e : expected) {
		EXPECT_EQ(rng.rand(), e);
	}
}

TEST(MathRandom, SeedAndStateRepeatSequences) {
	RandomPCG a(1234);
	RandomPCG b(1234);
	for (int i = 0; i < 8; i++) {
		EXPECT_EQ(a.rand(), b.rand());
	}
	EXPECT_EQ(a.get_seed(), 1234u); // Draws do not change the seed.

	// Reseeding a used generator restarts its sequence.
	RandomPCG fresh(1234);
	a.seed(1234);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(a.rand(), fresh.rand());
	}

	const uint64_t saved = a.get_state();
	const uint32_t first = a.rand();
	const double second = a.rand_double();
	a.set_state(saved);
	EXPECT_EQ(a.rand(), first);
	EXPECT_EQ(a.rand_double(), second);

	// Default construction uses the default seed and stream.
	RandomPCG def;
	EXPECT_EQ(def.get_seed(), 12047754176567800795ULL);
	RandomPCG explicit_default(0xA7323897838D73DBULL, 0x14057B7EF767814FULL);
	EXPECT_EQ(def.rand(), explicit_default.rand());
}

TEST(MathRandom, IntRange) {
	RandomPCG rng(99);
	const uint64_t state = rng.get_state();
	EXPECT_EQ(rng.random_int_range(5, 5), 5);
	EXPECT_EQ(rng.get_state(), state); // Nothing drawn.

	// The order of the arguments does not matter.
	RandomPCG a(7), b(7);
	for (int i = 0; i < 50; i++) {
		int32_t va = a.random_int_range(10, 1);
		int32_t vb = b.random_int_range(1, 10);
		EXPECT_EQ(va, vb);
		EXPECT_GE(va, 1);
		EXPECT_LE(va, 10);
	}

	// The full 32-bit range uses one plain draw.
	RandomPCG c(11), d(11);
	int32_t full = c.random_int_range(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
	EXPECT_EQ((uint32_t)full, d.rand() + 0x80000000u);
	EXPECT_EQ(c.get_state(), d.get_state());

	// Both ends are reachable in a small range.
	RandomPCG e(3);
	bool seen_lo = false, seen_hi = false;
	for (int i = 0; i < 200; i++) {
		int32_t v = e.random_int_range(-1, 1);
		seen_lo = seen_lo || v == -1;
		seen_hi = seen_hi || v == 1;
		EXPECT_GE(v, -1);
		EXPECT_LE(v, 1);
	}
	EXPECT_TRUE(seen_lo && seen_hi);
}

TEST(MathRandom, UniformDrawsStayInRange) {
	RandomPCG rng(2024);
	for (int i = 0; i < 2000; i++) {
		float f = rng.randf();
		double d = rng.rand_double();
		// Zero only when the first draw is zero; otherwise at least 2^-32.
		EXPECT_TRUE(f == 0.0f || f >= 2.3283064e-10f);
		EXPECT_LE(f, 1.0f);
		EXPECT_TRUE(d == 0.0 || d >= 2.3283064365386963e-10);
		EXPECT_LE(d, 1.0);
		float r = rng.random_float32_range(-2.0f, 3.0f);
		EXPECT_GE(r, -2.0f);
		EXPECT_LE(r, 3.0f);
		double rd = rng.random_float_range(5.0, 6.0);
		EXPECT_GE(rd, 5.0);
		EXPECT_LE(rd, 6.0);
		EXPECT_TRUE(std::isfinite(rng.randfn(0.0, 1.0)));
		EXPECT_TRUE(std::isfinite(rng.randfn(0.0f, 1.0f)));
	}
}

TEST(MathRandom, UniformDrawsUseExpectedOutputs) {
	// rand_double draws three outputs (or one when the first is zero); randf two.
	RandomPCG a(5), b(5);
	a.rand_double();
	b.rand();
	b.rand();
	b.rand();
	EXPECT_EQ(a.get_state(), b.get_state());

	RandomPCG c(5), d(5);
	c.randf();
	d.rand();
	d.rand();
	EXPECT_EQ(c.get_state(), d.get_state());

	// The exponent comes from the leading zeros of the first draw.
	RandomPCG e(77), f(77);
	uint32_t p = f.rand();
	uint32_t q = f.rand() | 0x80000001u;
	float expected = (float)std::ldexp((double)(float)q, -32 - __builtin_clz(p));
	EXPECT_EQ(e.randf(), expected);
}

TEST(MathRandom, RandWeighted) {
	RandomPCG rng(1);
	Vector<float> first_only;
	first_only.push_back(1);
	first_only.push_back(0);
	first_only.push_back(0);
	Vector<float> second_only;
	second_only.push_back(0);
	second_only.push_back(1);
	Vector<float> zeros;
	zeros.push_back(0);
	zeros.push_back(0);
	for (int i = 0; i < 50; i++) {
		EXPECT_EQ(rng.rand_weighted(first_only), 0);
		EXPECT_EQ(rng.rand_weighted(second_only), 1);
	}

	ErrorCapture capture;
	EXPECT_EQ(rng.rand_weighted(zeros), -1);
	EXPECT_TRUE(capture.empty());

	Vector<float> empty;
	EXPECT_EQ(rng.rand_weighted(empty), -1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Weights array is empty.");
	EXPECT_EQ(capture.last().error, "Condition \"p_weights.is_empty()\" is true. Returning: -1");
}

TEST(MathRandom, GlobalGenerator) {
	Math::seed(4242);
	RandomPCG reference(4242);
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(Math::rand(), reference.rand());
	}
	EXPECT_EQ(Math::random_int_range(3, 9), reference.random_int_range(3, 9));
	EXPECT_EQ(Math::random_float_range(0.0, 2.0), reference.random_float_range(0.0, 2.0));
	EXPECT_EQ(Math::randfn(1.0, 2.0), reference.randfn(1.0, 2.0));
	// Math::randf is the coarse form: the output times 2^-32 in single precision.
	uint32_t next = reference.rand();
	EXPECT_EQ(Math::randf(), (float)next * 2.3283064e-10f);

	uint64_t seed = 987654321;
	uint32_t v1 = Math::rand_from_seed(&seed);
	EXPECT_EQ(seed, 987654321u); // The seed comes back unchanged.
	uint32_t v2 = Math::rand_from_seed(&seed);
	EXPECT_EQ(v1, v2);
	EXPECT_EQ(v1, RandomPCG(987654321).rand());
	// The engine-wide generator is not touched.
	EXPECT_EQ(Math::rand(), reference.rand());
}

TEST(MathRandom, RandomizeMixesClockAndState) {
	{
		ErrorCapture capture;
		if (OS::get_singleton() == nullptr) {
			// Without an OS there is no clock: reported, and the sequence is kept.
			RandomPCG rng(77);
			rng.randomize();
			EXPECT_EQ(rng.get_seed(), 77u);
			EXPECT_EQ(capture.count(), 1u);
		}
	}

	TestOS os;
	// new seed = (unix seconds + ticks) * state + default stream; one more tick moves
	// the seed by exactly the state (unless the wall clock's second changes in between).
	bool checked = false;
	for (int attempt = 0; attempt < 3 && !checked; attempt++) {
		RandomPCG a(5), b(5);
		const uint64_t state = a.get_state();
		os.now_usec = 1000;
		a.randomize();
		os.now_usec = 1001;
		b.randomize();
		if (b.get_seed() - a.get_seed() == state) {
			checked = true;
		}
	}
	EXPECT_TRUE(checked);

	RandomPCG c(5);
	c.randomize();
	EXPECT_NE(c.get_seed(), 5u);
	// The stream is kept: the sequence is that of the new seed with the default stream.
	RandomPCG d(c.get_seed());
	EXPECT_EQ(c.rand(), d.rand());

	// The engine-wide generator leaves the seeded sequence.
	Math::seed(1);
	Math::randomize();
	RandomPCG seeded(1);
	seeded.rand();
	EXPECT_NE(Math::rand(), seeded.rand());
}

} // namespace
