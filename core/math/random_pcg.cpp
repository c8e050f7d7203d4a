#include "core/math/random_pcg.h"

#include "core/error/error_macros.h"
#include "core/math/math_defs.h"
#include "core/os/os.h"
#include "core/templates/vector.h"

#include <cmath>

double RandomPCG::rand_double() {
	uint32_t proto_exp_offset = rand();
	if (unlikely(proto_exp_offset == 0)) {
		return 0.0;
	}
	// The high word is drawn before the low one.
	uint64_t hi = rand();
	uint64_t lo = rand();
	uint64_t significand = (hi << 32) | lo | 0x8000000000000001ULL;
	return std::ldexp((double)significand, -64 - __builtin_clz(proto_exp_offset));
}

float RandomPCG::randf() {
	uint32_t proto_exp_offset = rand();
	if (unlikely(proto_exp_offset == 0)) {
		return 0.0f;
	}
	uint32_t significand = rand() | 0x80000001U;
	return (float)std::ldexp((double)(float)significand, -32 - __builtin_clz(proto_exp_offset));
}

double RandomPCG::randfn(double p_mean, double p_deviation) {
	double temp = rand_double();
	if (temp < APPROX_EPSILON) {
		temp += APPROX_EPSILON; // Keeps the logarithm finite.
	}
	double u2 = rand_double();
	return std::cos(6.283185307179586 * u2) * std::sqrt(-2.0 * std::log(temp)) * p_deviation + p_mean;
}

float RandomPCG::randfn(float p_mean, float p_deviation) {
	float temp = randf();
	if ((double)temp < APPROX_EPSILON) {
		temp = (float)((double)temp + APPROX_EPSILON);
	}
	float u2 = randf();
	float c = cosf(u2 * 6.2831855f);
	double l = std::sqrt((double)logf(temp) * -2.0);
	return (float)((double)c * l * (double)p_deviation + (double)p_mean);
}

int32_t RandomPCG::random_int_range(int32_t p_from, int32_t p_to) {
	if (p_from == p_to) {
		return p_from;
	}
	int32_t lo = p_from < p_to ? p_from : p_to;
	int32_t hi = p_from < p_to ? p_to : p_from;
	uint32_t span = (uint32_t)hi - (uint32_t)lo;
	uint32_t r = (span == 0xFFFFFFFFU) ? rand() : rand(span + 1);
	return (int32_t)((uint32_t)lo + r);
}

double RandomPCG::random_float_range(double p_from, double p_to) {
	return (p_to - p_from) * rand_double() + p_from;
}

float RandomPCG::random_float32_range(float p_from, float p_to) {
	return (p_to - p_from) * randf() + p_from;
}

void RandomPCG::randomize() {
	OS *os = OS::get_singleton();
	ERR_FAIL_NULL(os);
	// The wall clock is read first, then the time since start-up.
	double unix_time = os->get_unix_time();
	uint64_t t = unix_time > 0 && unix_time < 18446744073709551616.0 ? (uint64_t)unix_time : 0;
	uint64_t u = os->get_ticks_usec();
	seed((t + u) * state + DEFAULT_INC);
}

int64_t RandomPCG::rand_weighted(const Vector<float> &p_weights) {
	ERR_FAIL_COND_V_MSG(p_weights.is_empty(), -1, "Weights array is empty.");
	int64_t weights_size = p_weights.size();
	const float *weights = p_weights.ptr();
	float weights_sum = 0.0f;
	for (int64_t i = 0; i < weights_size; ++i) {
		weights_sum += weights[i];
	}

	float remaining_distance = weights_sum * randf();
	for (int64_t i = 0; i < weights_size; ++i) {
		remaining_distance -= weights[i];
		if (remaining_distance < 0) {
			return i;
		}
	}

	// Rounding or a draw of exactly 1.0 left something over: take the last positive weight.
	for (int64_t i = weights_size - 1; i >= 0; --i) {
		if (weights[i] > 0) {
			return i;
		}
	}
	return -1;
}
