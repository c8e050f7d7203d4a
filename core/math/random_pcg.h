#pragma once

// Seedable pseudo-random generator: PCG32 (64-bit state, 32-bit output) plus the seed and
// stream it was started from, and the uniform, normal, range and weighted draws built on it.

#include "core/typedefs.h"

template <typename T>
class Vector;

class RandomPCG {
	// PCG32 state and increment (2 * stream + 1 once seeded).
	uint64_t state = 0;
	uint64_t inc = 0;
	uint64_t current_seed = 0;
	uint64_t current_inc = 0;

	// The PCG32 step and its seeding and bounded forms, bit for bit as published.
	_ALWAYS_INLINE_ uint32_t _pcg_next() {
		uint64_t oldstate = state;
		state = oldstate * 6364136223846793005ULL + (inc | 1);
		uint32_t xorshifted = (uint32_t)(((oldstate >> 18u) ^ oldstate) >> 27u);
		uint32_t rot = (uint32_t)(oldstate >> 59u);
		return (xorshifted >> rot) | (xorshifted << ((0u - rot) & 31));
	}
	_ALWAYS_INLINE_ void _pcg_seed(uint64_t p_initstate, uint64_t p_initseq) {
		state = 0U;
		inc = (p_initseq << 1u) | 1u;
		_pcg_next();
		state += p_initstate;
		_pcg_next();
	}
	_ALWAYS_INLINE_ uint32_t _pcg_bounded(uint32_t p_bound) {
		uint32_t threshold = (0u - p_bound) % p_bound;
		for (;;) {
			uint32_t r = _pcg_next();
			if (r >= threshold) {
				return r % p_bound;
			}
		}
	}

public:
	static constexpr uint64_t DEFAULT_SEED = 12047754176567800795U;
	static constexpr uint64_t DEFAULT_INC = 1442695040888963407U;

	RandomPCG(uint64_t p_seed = DEFAULT_SEED, uint64_t p_inc = DEFAULT_INC) {
		current_inc = p_inc;
		seed(p_seed);
	}

	_FORCE_INLINE_ void seed(uint64_t p_seed) {
		current_seed = p_seed;
		_pcg_seed(current_seed, current_inc);
	}
	_FORCE_INLINE_ uint64_t get_seed() const { return current_seed; }
	_FORCE_INLINE_ void set_state(uint64_t p_state) { state = p_state; }
	_FORCE_INLINE_ uint64_t get_state() const { return state; }

	// Reseeds from the wall clock and the time since start-up, mixed with the current state.
	void randomize();

	_FORCE_INLINE_ uint32_t rand() { return _pcg_next(); }
	_FORCE_INLINE_ uint32_t rand(uint32_t p_bound) { return _pcg_bounded(p_bound); }

	// The bits of the outputs are the fraction of an infinite binary number, so every
	// representable value can come out; 1.0 is possible through rounding.
	double rand_double();
	float randf();

	double randfn(double p_mean, double p_deviation);
	float randfn(float p_mean, float p_deviation);

	int32_t random_int_range(int32_t p_from, int32_t p_to);
	double random_float_range(double p_from, double p_to);
	float random_float32_range(float p_from, float p_to);

	int64_t rand_weighted(const Vector<float> &p_weights);
};
