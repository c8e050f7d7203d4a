#include "main/main_timer_sync.h"

#include <algorithm>
#include <cmath>

void MainFrameTime::clamp_process_step(double p_min, double p_max) {
	// The lower bound wins when the bounds cross.
	if (process_step < p_min) {
		process_step = p_min;
	} else if (process_step > p_max) {
		process_step = p_max;
	}
}

MainFramePlan MainFramePlan::make(const MainFrameTime &p_time, double p_physics_step, double p_time_scale, int p_max_physics_steps, int p_fixed_fps) {
	MainFramePlan plan;
	plan.physics_steps = p_time.physics_steps;
	double process_step = p_time.process_step;
	// A slow frame drops the physics steps beyond the cap and the game time they stood for,
	// so one stall does not snowball; a fixed frame rate runs every step.
	if (p_fixed_fps == -1 && plan.physics_steps > p_max_physics_steps) {
		process_step -= (plan.physics_steps - p_max_physics_steps) * p_physics_step;
		plan.physics_steps = p_max_physics_steps;
	}
	plan.physics_delta = p_physics_step * p_time_scale;
	plan.process_delta = process_step * p_time_scale;
	plan.draw_delta = p_time.process_step * p_time_scale;
	return plan;
}

bool VsyncSmoother::_is_rate_steady(int64_t p_delta) {
	window_time_usec += p_delta;
	window_frames++;
	if (window_frames == window_end_frame) {
		if (estimate_ready) {
			const int64_t average = (window_time_usec - window_start_usec) / 64;
			if (average != 0) {
				const double ratio = (1000000.0 / (double)average) / (double)estimated_rate;
				rate_is_steady = ratio > 0.95 && ratio < 1.05;
			}
		}
		window_start_usec = window_time_usec;
		window_end_frame += 64;
	}
	return rate_is_steady;
}

void VsyncSmoother::_new_estimate(int32_t p_rate) {
	estimated_rate = p_rate;
	count_equal = 0;
	count_above = 0;
	count_below = 0;
	count_one_above = 0;
	count_one_below = 0;
	estimate_ready = false;
}

void VsyncSmoother::_update_estimate(int64_t p_delta) {
	if (estimate_frozen) {
		return;
	}
	average_sum_usec += p_delta;
	average_count++;
	if (average_count < 60) {
		return;
	}
	const int64_t average = average_sum_usec / 60;
	average_count = 0;
	average_sum_usec = 0;
	if (average == 0) {
		return;
	}
	const int32_t rate = (int32_t)std::lround(1000000.0 / (double)average);

	if (estimated_rate == 0) {
		// No estimate while loading or dropping frames.
		if (rate < 50) {
			return;
		}
		estimated_rate = rate;
	}

	if (rate == estimated_rate) {
		count_equal++;
		if (estimate_ready) {
			if (count_equal == 20) {
				estimate_frozen = true;
			}
		} else if (count_equal > 2 && rate != 0) {
			estimate_ready = true;
			vsync_interval_usec = 1000000 / rate;
		}
		return;
	}

	if (rate < estimated_rate) {
		if (rate == estimated_rate - 1) {
			count_one_below++;
			if (count_one_below > std::max(count_equal, 2)) {
				_new_estimate(rate);
			}
			return;
		}
		count_below++;
		// An established rate does not give way to a slump.
		if (estimate_ready && count_equal > 10) {
			return;
		}
		if (count_below / 8 > count_equal && count_below > 2) {
			_new_estimate(estimated_rate - 1);
		}
		return;
	}

	if (rate == estimated_rate + 1) {
		count_one_above++;
		if (count_one_above > std::max(count_equal, 1)) {
			_new_estimate(rate);
		}
		return;
	}
	count_above++;
	if (count_above > std::max(count_equal, 1)) {
		_new_estimate(estimated_rate + std::max(1, (rate - estimated_rate) / 2));
	}
}

int64_t VsyncSmoother::smooth_delta(int64_t p_delta, bool p_smoothing, bool p_vsync_enabled) {
	if (!p_smoothing) {
		return p_delta;
	}
	// Long pauses such as a resume from suspend pass unchanged.
	if (p_delta > 1000000) {
		return p_delta;
	}
	if (!p_vsync_enabled) {
		return p_delta;
	}
	if (!_is_rate_steady(p_delta)) {
		return p_delta;
	}
	if (p_delta < 1000) {
		return p_delta;
	}
	_update_estimate(p_delta);
	if (!estimate_ready) {
		return p_delta;
	}
	carry_usec += p_delta;
	int64_t units = carry_usec / vsync_interval_usec;
	if (units < 1) {
		units = 1;
	}
	const int64_t result = units * vsync_interval_usec;
	carry_usec -= result;
	return result;
}

MainTimerSync::MainTimerSync() {
	for (int i = 0; i < CONTROL_STEPS; i++) {
		accumulated_physics_steps[i] = i;
		typical_physics_steps[i] = i;
	}
}

void MainTimerSync::reset_ticks(uint64_t p_ticks_usec) {
	last_ticks_usec = p_ticks_usec;
	current_ticks_usec = p_ticks_usec;
}

void MainTimerSync::set_timing_options(double p_jitter_fix, bool p_delta_smoothing, bool p_vsync_enabled) {
	jitter_fix = p_jitter_fix;
	delta_smoothing = p_delta_smoothing;
	vsync_enabled = p_vsync_enabled;
}

MainFrameTime MainTimerSync::_advance_core(double p_physics_step, int p_physics_ticks_per_second, double p_process_step) {
	MainFrameTime ret;
	ret.process_step = p_process_step;

	time_accumulator += ret.process_step;
	ret.physics_steps = (int)std::floor(time_accumulator * p_physics_ticks_per_second);

	int min_typical_steps = typical_physics_steps[0];
	int max_typical_steps = min_typical_steps + 1;

	// Steps this frame would need for the last i+2 frames to stay typical.
	bool update_typical = false;
	for (int i = 0; i < CONTROL_STEPS - 1; ++i) {
		const int steps_left_to_match_typical = typical_physics_steps[i + 1] - accumulated_physics_steps[i];
		if (steps_left_to_match_typical > max_typical_steps || steps_left_to_match_typical + 1 < min_typical_steps) {
			update_typical = true;
			break;
		}
		min_typical_steps = std::max(min_typical_steps, steps_left_to_match_typical);
		max_typical_steps = std::min(max_typical_steps, steps_left_to_match_typical + 1);
	}

	if (ret.physics_steps < min_typical_steps) {
		const int max_possible_steps = (int)std::floor(time_accumulator * p_physics_ticks_per_second + jitter_fix);
		if (max_possible_steps < min_typical_steps) {
			ret.physics_steps = max_possible_steps;
			update_typical = true;
		} else {
			ret.physics_steps = min_typical_steps;
		}
	} else if (ret.physics_steps > max_typical_steps) {
		const int min_possible_steps = (int)std::floor(time_accumulator * p_physics_ticks_per_second - jitter_fix);
		if (min_possible_steps > max_typical_steps) {
			ret.physics_steps = min_possible_steps;
			update_typical = true;
		} else {
			ret.physics_steps = max_typical_steps;
		}
	}

	if (ret.physics_steps < 0) {
		ret.physics_steps = 0;
	}

	time_accumulator -= ret.physics_steps * p_physics_step;

	for (int i = CONTROL_STEPS - 2; i >= 0; --i) {
		accumulated_physics_steps[i + 1] = accumulated_physics_steps[i] + ret.physics_steps;
	}
	accumulated_physics_steps[0] = ret.physics_steps;

	if (update_typical) {
		for (int i = CONTROL_STEPS - 1; i >= 0; --i) {
			if (typical_physics_steps[i] > accumulated_physics_steps[i]) {
				typical_physics_steps[i] = accumulated_physics_steps[i];
			} else if (typical_physics_steps[i] < accumulated_physics_steps[i] - 1) {
				typical_physics_steps[i] = accumulated_physics_steps[i] - 1;
			}
		}
	}

	return ret;
}

int MainTimerSync::_get_average_physics_steps(double &r_min, double &r_max) {
	r_min = typical_physics_steps[0];
	r_max = r_min + 1;
	for (int i = 1; i < CONTROL_STEPS; ++i) {
		const double typical_lower = typical_physics_steps[i];
		const double current_min = typical_lower / (i + 1);
		if (current_min > r_max) {
			return i;
		} else if (current_min > r_min) {
			r_min = current_min;
		}
		const double current_max = (typical_lower + 1) / (i + 1);
		if (current_max < r_min) {
			return i;
		} else if (current_max < r_max) {
			r_max = current_max;
		}
	}
	return CONTROL_STEPS;
}

MainFrameTime MainTimerSync::_advance_checked(double p_physics_step, int p_physics_ticks_per_second, double p_process_step) {
	if (fixed_fps != -1) {
		p_process_step = 1.0 / fixed_fps;
	}

	const float min_output_step = std::max((float)(p_process_step / 8), 1E-6f);

	// Time withheld or added by earlier clamping is given back now.
	p_process_step += time_deficit;

	MainFrameTime ret = _advance_core(p_physics_step, p_physics_ticks_per_second, p_process_step);

	// The step must keep the accumulator within [0, physics_step].
	const double process_minus_accumulator = ret.process_step - time_accumulator;

	double min_average_physics_steps, max_average_physics_steps;
	const int consistent_steps = _get_average_physics_steps(min_average_physics_steps, max_average_physics_steps);
	if (consistent_steps > 3) {
		ret.clamp_process_step(min_average_physics_steps * p_physics_step, max_average_physics_steps * p_physics_step);
	}

	const double max_clock_deviation = jitter_fix * p_physics_step;
	ret.clamp_process_step(p_process_step - max_clock_deviation, p_process_step + max_clock_deviation);

	ret.clamp_process_step(process_minus_accumulator, process_minus_accumulator + p_physics_step);

	if (ret.process_step < (double)min_output_step) {
		ret.process_step = min_output_step;
	}

	time_accumulator = ret.process_step - process_minus_accumulator;
	if (time_accumulator > p_physics_step) {
		const double extra_physics_steps = std::floor(time_accumulator * p_physics_ticks_per_second);
		time_accumulator -= extra_physics_steps * p_physics_step;
		ret.physics_steps += (int)extra_physics_steps;
	}

	time_deficit = p_process_step - ret.process_step;

	ret.interpolation_fraction = time_accumulator / p_physics_step;

	return ret;
}

MainFrameTime MainTimerSync::advance(double p_physics_step, int p_physics_ticks_per_second) {
	int64_t delta = (int64_t)(current_ticks_usec - last_ticks_usec);
	last_ticks_usec = current_ticks_usec;
	delta = smoother.smooth_delta(delta, delta_smoothing, vsync_enabled);
	return _advance_checked(p_physics_step, p_physics_ticks_per_second, delta / 1000000.0);
}
