#include "core/math/math_funcs.h"

#include "core/templates/hashfuncs.h"

RandomPCG Math::default_rand(RandomPCG::DEFAULT_SEED, RandomPCG::DEFAULT_INC);

int64_t Math::posmod(int64_t p_x, int64_t p_y) {
	ERR_FAIL_COND_V_MSG(p_y == 0, 0, "Division by zero in posmod is undefined. Returning 0 as fallback.");
	if (p_y == -1) {
		return 0; // The remainder is 0; the machine division of INT64_MIN by -1 would trap.
	}
	int64_t value = p_x % p_y;
	if ((value < 0 && p_y > 0) || (value > 0 && p_y < 0)) {
		value += p_y;
	}
	return value;
}

double Math::snapped(double p_value, double p_step) {
	if (p_step != 0) {
		p_value = floor(p_value / p_step + 0.5) * p_step;
	}
	return p_value;
}

double Math::ease(double p_x, double p_c) {
	if (p_x < 0) {
		p_x = 0;
	} else if (p_x > 1.0) {
		p_x = 1.0;
	}
	if (p_c > 0) {
		if (p_c < 1.0) {
			return 1.0 - pow(1.0 - p_x, 1.0 / p_c);
		} else {
			return pow(p_x, p_c);
		}
	} else if (p_c < 0) {
		// Symmetric in-out curve.
		if (p_x < 0.5) {
			return pow(p_x * 2.0, -p_c) * 0.5;
		} else {
			return (1.0 - pow(1.0 - (p_x - 0.5) * 2.0, -p_c)) * 0.5 + 0.5;
		}
	} else {
		return 0; // No ease (raw).
	}
}

int Math::step_decimals(double p_step) {
	static const int maxn = 10;
	static const double sd[maxn] = {
		0.9999, // Somehow compensate for floating point error.
		0.09999,
		0.009999,
		0.0009999,
		0.00009999,
		0.000009999,
		0.0000009999,
		0.00000009999,
		0.000000009999,
		0.0000000009999
	};

	double abs = Math::abs(p_step);
	double decs = abs - (double)truncate_to_int32(abs); // Strip away the integer part.
	for (int i = 0; i < maxn; i++) {
		if (decs >= sd[i]) {
			return i;
		}
	}
	return 0;
}

int Math::step_decimals_for_display(double p_step) {
	if (p_step < 1e-13) {
		return 16;
	}
	return step_decimals(p_step);
}

uint32_t Math::larger_prime(uint32_t p_val) {
	// The hash containers' capacity list is the prime sequence; reading past its end gives
	// 0, the mark that no larger prime is known.
	struct {
		uint32_t operator[](int p_idx) const {
			return p_idx < HASH_TABLE_SIZE_MAX ? PRIME_CAPACITIES[p_idx] : 0;
		}
	} primes;

	int idx = 0;
	while (true) {
		ERR_FAIL_COND_V(primes[idx] == 0, 0);
		if (primes[idx] > p_val) {
			return primes[idx];
		}
		idx++;
	}
}

uint32_t Math::rand() {
	return default_rand.rand();
}

float Math::randf() {
	return (float)default_rand.rand() * 2.3283064e-10f; // 2^-32.
}

double Math::randfn(double p_mean, double p_deviation) {
	return default_rand.randfn(p_mean, p_deviation);
}

int32_t Math::random_int_range(int32_t p_from, int32_t p_to) {
	return default_rand.random_int_range(p_from, p_to);
}

double Math::random_float_range(double p_from, double p_to) {
	return default_rand.random_float_range(p_from, p_to);
}

float Math::random_float32_range(float p_from, float p_to) {
	return default_rand.random_float32_range(p_from, p_to);
}

void Math::seed(uint64_t p_seed) {
	default_rand.seed(p_seed);
}

void Math::randomize() {
	default_rand.randomize();
}

uint32_t Math::rand_from_seed(uint64_t *p_seed) {
	RandomPCG rng = RandomPCG(*p_seed, RandomPCG::DEFAULT_INC);
	uint32_t r = rng.rand();
	*p_seed = rng.get_seed();
	return r;
}
