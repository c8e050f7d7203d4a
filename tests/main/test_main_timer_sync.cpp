#include "main/main_timer_sync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Feeds the timer frame durations (µs) at the given tick rate and returns each frame's result.
std::vector<MainFrameTime> run_frames(MainTimerSync &p_timer, const std::vector<uint64_t> &p_frame_usec, int p_tps = 60, int p_fixed_fps = -1) {
	std::vector<MainFrameTime> results;
	uint64_t now = 1000000;
	p_timer.reset_ticks(now);
	for (uint64_t duration : p_frame_usec) {
		now += duration;
		p_timer.set_frame_ticks(now);
		p_timer.set_fixed_fps(p_fixed_fps);
		results.push_back(p_timer.advance(1.0 / p_tps, p_tps));
	}
	return results;
}

} // namespace

TEST(MainTimerSync, FixedFpsGivesOneStepPerFrameWhateverTheClock) {
	MainTimerSync timer;
	const std::vector<MainFrameTime> frames = run_frames(timer, { 1000, 250000, 16000, 3, 90000, 16666 }, 60, 60);
	for (const MainFrameTime &f : frames) {
		EXPECT_EQ(f.physics_steps, 1);
		EXPECT_NEAR(f.process_step, 1.0 / 60, 1e-9);
	}
}

TEST(MainTimerSync, JitteryFramesNearThePhysicsRateKeepOneStep) {
	MainTimerSync timer;
	std::vector<uint64_t> durations;
	for (int i = 0; i < 120; i++) {
		durations.push_back(i % 2 ? 16000 : 17333);
	}
	const std::vector<MainFrameTime> frames = run_frames(timer, durations);
	double process_total = 0.0;
	for (size_t i = 0; i < frames.size(); i++) {
		process_total += frames[i].process_step;
		if (i >= 12) {
			EXPECT_EQ(frames[i].physics_steps, 1) << "frame " << i;
		}
		EXPECT_GE(frames[i].interpolation_fraction, 0.0);
		EXPECT_LE(frames[i].interpolation_fraction, 1.0);
	}
	// Game time follows real time: the withheld time is handed back later.
	EXPECT_NEAR(process_total, 60 * (0.016 + 0.017333), 1.0 / 60);
}

TEST(MainTimerSync, LongFrameRunsManyStepsAndNeverShrinksBelowAnEighth) {
	MainTimerSync timer;
	const std::vector<MainFrameTime> frames = run_frames(timer, { 16666, 16666, 500000 });
	EXPECT_NEAR(frames[2].physics_steps, 30, 1);
	EXPECT_GE(frames[2].process_step, (double)(float)(0.5 / 8));

	// A tiny frame still advances by at least its eighth (and at least a microsecond).
	MainTimerSync tiny;
	const std::vector<MainFrameTime> small = run_frames(tiny, { 16666, 16666, 0 });
	EXPECT_GE(small[2].process_step, (double)1e-6f);
}

TEST(MainTimerSync, JitterFixZeroFollowsTheClockExactly) {
	MainTimerSync timer;
	timer.set_timing_options(0.0, false, false);
	const std::vector<MainFrameTime> frames = run_frames(timer, { 25000, 25000, 25000, 25000 });
	for (const MainFrameTime &f : frames) {
		EXPECT_NEAR(f.process_step, 0.025, 1e-9);
	}
	int total_steps = 0;
	for (const MainFrameTime &f : frames) {
		total_steps += f.physics_steps;
	}
	EXPECT_EQ(total_steps, 6); // 100 ms at 60 ticks per second.
}

TEST(VsyncSmoother, PassesDeltasThroughUnlessSmoothingAndVsyncAreOn) {
	struct Case {
		bool smoothing;
		bool vsync;
		int64_t delta;
	} cases[] = {
		{ false, true, 16000 },
		{ true, false, 16000 },
		{ true, true, 1500000 }, // A pause such as a resume from suspend.
		{ true, true, 500 }, // Too short to learn from.
	};
	for (const Case &c : cases) {
		VsyncSmoother smoother;
		for (int i = 0; i < 300; i++) {
			EXPECT_EQ(smoother.smooth_delta(c.delta, c.smoothing, c.vsync), c.delta);
		}
	}
}

TEST(VsyncSmoother, LearnsSixtyHertzThenSnapsAndFreezes) {
	VsyncSmoother smoother;
	// No estimate before the first 60-delta average.
	for (int i = 0; i < 59; i++) {
		EXPECT_EQ(smoother.smooth_delta(16666, true, true), 16666);
	}
	EXPECT_EQ(smoother.get_estimated_rate(), 0);
	smoother.smooth_delta(16666, true, true);
	EXPECT_EQ(smoother.get_estimated_rate(), 60);
	EXPECT_FALSE(smoother.is_estimate_ready());

	// The third matching average makes it ready; deltas then come out as whole intervals.
	for (int i = 0; i < 120; i++) {
		smoother.smooth_delta(16666, true, true);
	}
	EXPECT_TRUE(smoother.is_estimate_ready());
	EXPECT_EQ(smoother.get_vsync_interval_usec(), 16666);
	const int64_t out = smoother.smooth_delta(17000, true, true);
	EXPECT_EQ(out % 16666, 0);

	for (int i = 0; i < 60 * 20; i++) {
		smoother.smooth_delta(16666, true, true);
	}
	EXPECT_TRUE(smoother.is_estimate_frozen());
}

TEST(MainFramePlan, CapTimeScaleAndFixedRate) {
	const double step = 1.0 / 60;
	MainFrameTime slow;
	slow.process_step = 0.25;
	slow.physics_steps = 15;
	struct Case {
		double time_scale;
		int fixed_fps;
		int steps;
		double process_delta;
	} cases[] = {
		// Seven dropped steps take their game time with them; the draw keeps the whole step.
		{ 1.0, -1, 8, 0.25 - 7 * step },
		{ 2.0, -1, 8, 2.0 * (0.25 - 7 * step) },
		// A fixed frame rate runs every step.
		{ 1.0, 60, 15, 0.25 },
	};
	for (const Case &c : cases) {
		const MainFramePlan plan = MainFramePlan::make(slow, step, c.time_scale, 8, c.fixed_fps);
		EXPECT_EQ(plan.physics_steps, c.steps);
		EXPECT_NEAR(plan.process_delta, c.process_delta, 1e-12);
		EXPECT_NEAR(plan.physics_delta, step * c.time_scale, 1e-12);
		EXPECT_NEAR(plan.draw_delta, 0.25 * c.time_scale, 1e-12);
	}

	// Driven by the timer: a 250 ms stall at 60 ticks per second is capped at 8 steps.
	MainTimerSync timer;
	const std::vector<MainFrameTime> frames = run_frames(timer, { 16666, 16666, 250000 });
	const MainFramePlan plan = MainFramePlan::make(frames[2], step, 1.0, 8, -1);
	EXPECT_EQ(plan.physics_steps, 8);
	EXPECT_LT(plan.process_delta, frames[2].process_step);
	EXPECT_DOUBLE_EQ(plan.draw_delta, frames[2].process_step);
}
