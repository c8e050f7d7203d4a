#include "core/input/input.h"
#include "core/input/input_map.h"

#include <benchmark/benchmark.h>

// One event through the whole pipeline against the built-in action table (the per-event
// walk of every action), and the merge of buffered mouse motion.

static void ensure_names() {
	if (!StringName::is_configured()) {
		StringName::setup();
	}
}

static void BM_InputKeyThroughBuiltinActions(benchmark::State &state) {
	ensure_names();
	InputMap *map = memnew(InputMap);
	map->load_builtin_actions();
	Input *input = memnew(Input);
	input->set_use_accumulated_input(false);
	Ref<InputEventKey> press = InputEventKey::create_reference(KEY_ENTER);
	press->set_pressed(true);
	Ref<InputEventKey> release = InputEventKey::create_reference(KEY_ENTER);
	for (auto _ : state) {
		input->parse_input_event(press);
		input->parse_input_event(release);
	}
	benchmark::DoNotOptimize(input->is_action_pressed("ui_accept"));
	state.SetItemsProcessed(state.iterations() * 2);
	memdelete(input);
	memdelete(map);
}
BENCHMARK(BM_InputKeyThroughBuiltinActions);

static void BM_InputActionLookup(benchmark::State &state) {
	ensure_names();
	InputMap *map = memnew(InputMap);
	map->load_builtin_actions();
	Ref<InputEventKey> probe = InputEventKey::create_reference(KEY_MASK_CTRL | KEY_Z);
	probe->set_pressed(true);
	int found = 0;
	for (auto _ : state) {
		for (const KeyValue<StringName, InputMap::Action> &E : map->get_action_table()) {
			found += map->event_get_action_index(probe, E.key) >= 0;
		}
	}
	benchmark::DoNotOptimize(found);
	memdelete(map);
}
BENCHMARK(BM_InputActionLookup);

static void BM_InputMotionAccumulation(benchmark::State &state) {
	ensure_names();
	Input *input = memnew(Input);
	for (auto _ : state) {
		for (int i = 0; i < 64; i++) {
			Ref<InputEventMouseMotion> mm;
			mm.instantiate();
			mm->set_relative(Vector2(1, 0));
			input->parse_input_event(mm);
		}
		input->flush_buffered_events();
	}
	state.SetItemsProcessed(state.iterations() * 64);
	memdelete(input);
}
BENCHMARK(BM_InputMotionAccumulation);
