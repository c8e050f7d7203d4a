#include "platform/linux/os_linux.h"

#include "core/config/engine.h"

// Frames end on time: sleep whole sleep-resolution periods, then spin out the last one.
// Only the main thread paces frames.
static uint64_t frame_target_usec = 0;
static constexpr uint64_t delay_resolution_usec = 1000;

void OS_Linux::pace_frame(bool p_can_draw, bool /*p_wake_for_events*/) {
	// No window system wakes us early yet, so waking for events takes the normal path.
	Engine *engine = Engine::get_singleton();
	const uint32_t fixed_delay_msec = engine ? engine->get_frame_delay() : 0;
	if (fixed_delay_msec) {
		delay_usec(fixed_delay_msec * 1000);
	}

	uint64_t dynamic_delay = 0;
	if (is_in_low_processor_usage_mode() || !p_can_draw) {
		dynamic_delay = (uint64_t)MAX(0, get_low_processor_usage_mode_sleep_usec());
	}
	const int max_fps = engine ? engine->get_max_fps() : 0;
	if (max_fps > 0) {
		dynamic_delay = MAX(dynamic_delay, (uint64_t)(1000000 / max_fps));
	}
	if (dynamic_delay == 0) {
		return;
	}

	frame_target_usec += dynamic_delay;
	uint64_t now = get_ticks_usec();
	if (!is_in_low_processor_usage_mode()) {
		if (frame_target_usec > now + delay_resolution_usec) {
			const uint64_t sleep = ((frame_target_usec - delay_resolution_usec - now) / delay_resolution_usec) * delay_resolution_usec;
			if (sleep > 0) {
				delay_usec((uint32_t)MIN(sleep, (uint64_t)UINT32_MAX));
			}
		}
		while (get_ticks_usec() < frame_target_usec) {
#if defined(__x86_64__) || defined(__i386__)
			__builtin_ia32_pause();
#endif
		}
	} else if (frame_target_usec > now) {
		delay_usec((uint32_t)MIN(frame_target_usec - now, (uint64_t)UINT32_MAX));
	}

	// A long stall pulls the target back within one period, so no burst of catch-up frames follows.
	now = get_ticks_usec();
	const uint64_t lowest = now > dynamic_delay ? now - dynamic_delay : 0;
	frame_target_usec = MIN(MAX(frame_target_usec, lowest), now + dynamic_delay);
}
