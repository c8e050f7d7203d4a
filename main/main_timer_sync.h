#pragma once

#include <cstdint>

// One frame's share of game time: the process step, the number of fixed physics steps to
// run, and how far the present lies between the last physics step and the next.
struct MainFrameTime {
	double process_step = 0.0;
	int physics_steps = 0;
	double interpolation_fraction = 0.0;

	void clamp_process_step(double p_min, double p_max);
};

// What one iteration runs, from the timer's result: the physics steps (capped unless the
// frame rate is fixed) and the scaled deltas handed to the main loop and the renderer.
struct MainFramePlan {
	int physics_steps = 0;
	double physics_delta = 0.0; // Each physics step, scaled.
	double process_delta = 0.0; // Less the time of any dropped physics steps, scaled.
	double draw_delta = 0.0; // The uncapped step, scaled.

	static MainFramePlan make(const MainFrameTime &p_time, double p_physics_step, double p_time_scale, int p_max_physics_steps, int p_fixed_fps);
};

// Learns the display's refresh interval from steady frame times and, once sure of it,
// snaps deltas to whole intervals so vsynced frames advance game time evenly.
class VsyncSmoother {
	int64_t vsync_interval_usec = 16666;
	int64_t carry_usec = 0;

	int64_t window_time_usec = 0;
	int64_t window_frames = 0;
	int64_t window_end_frame = 64;
	int64_t window_start_usec = 0;
	bool rate_is_steady = true;

	int32_t estimated_rate = 0;
	int32_t count_equal = 0;
	int32_t count_above = 0;
	int32_t count_below = 0;
	int32_t count_one_above = 0;
	int32_t count_one_below = 0;
	bool estimate_ready = false;
	bool estimate_frozen = false;

	int64_t average_sum_usec = 0;
	int32_t average_count = 0;

	bool _is_rate_steady(int64_t p_delta);
	void _update_estimate(int64_t p_delta);
	void _new_estimate(int32_t p_rate);

public:
	// p_smoothing: delta smoothing is on; p_vsync_enabled: the main window syncs to the display.
	int64_t smooth_delta(int64_t p_delta, bool p_smoothing, bool p_vsync_enabled);

	int32_t get_estimated_rate() const { return estimated_rate; }
	bool is_estimate_ready() const { return estimate_ready; }
	bool is_estimate_frozen() const { return estimate_frozen; }
	int64_t get_vsync_interval_usec() const { return vsync_interval_usec; }
};

// The frame timer: turns wall-clock time into process steps and physics step counts,
// keeping the step count per frame steady when frame and physics rates nearly match.
class MainTimerSync {
	static constexpr int CONTROL_STEPS = 12;

	VsyncSmoother smoother;
	uint64_t last_ticks_usec = 0;
	uint64_t current_ticks_usec = 0;
	double time_accumulator = 0.0;
	double time_deficit = 0.0;
	int accumulated_physics_steps[CONTROL_STEPS];
	int typical_physics_steps[CONTROL_STEPS];
	int fixed_fps = 0;

	// Read at each advance; the defaults stand for a run without settings.
	double jitter_fix = 0.5;
	bool delta_smoothing = false;
	bool vsync_enabled = false;

	MainFrameTime _advance_core(double p_physics_step, int p_physics_ticks_per_second, double p_process_step);
	MainFrameTime _advance_checked(double p_physics_step, int p_physics_ticks_per_second, double p_process_step);
	int _get_average_physics_steps(double &r_min, double &r_max);

public:
	void reset_ticks(uint64_t p_ticks_usec);
	void set_frame_ticks(uint64_t p_ticks_usec) { current_ticks_usec = p_ticks_usec; }
	void set_fixed_fps(int p_fixed_fps) { fixed_fps = p_fixed_fps; }
	void set_timing_options(double p_jitter_fix, bool p_delta_smoothing, bool p_vsync_enabled);

	MainFrameTime advance(double p_physics_step, int p_physics_ticks_per_second);

	double get_time_accumulator() const { return time_accumulator; }

	MainTimerSync();
};
