// Builds input events with field values taken from arbitrary bytes (any key code, code
// point, button, axis or MIDI message) and renders their text forms and matches. Checks that
// no value, in or out of the tables' ranges, reads past a description table or crashes.

#include "core/input/input_event.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "fuzz/fuzz_setup.h"

#include <cstdint>
#include <cstring>

namespace {

uint32_t take32(const uint8_t *&p_data, size_t &p_size) {
	uint32_t v = 0;
	const size_t n = p_size < 4 ? p_size : 4;
	memcpy(&v, p_data, n);
	p_data += n;
	p_size -= n;
	return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static bool ready = (set_print_error_enabled(false), StringName::setup(), fuzz_register_value_types(), true); // The reports would flood the output.
	(void)ready;

	const uint32_t a = take32(p_data, p_size);
	const uint32_t b = take32(p_data, p_size);
	const uint32_t c = take32(p_data, p_size);
	const uint32_t flags = take32(p_data, p_size);

	Ref<InputEventKey> k = InputEventKey::create_reference((Key)a, flags & 1);
	k->set_key_label((Key)b);
	k->set_unicode((char32_t)c);
	k->set_location((KeyLocation)((flags >> 1) % 4));
	k->set_pressed(flags & 8);
	k->set_echo(flags & 16);
	k->as_text();
	k->to_string();
	k->as_text_keycode();
	k->as_text_physical_keycode();
	k->as_text_key_label();
	Ref<InputEventKey> probe = InputEventKey::create_reference((Key)b, flags & 32);
	probe->set_pressed(flags & 64);
	k->match_for_action(probe, flags & 128, 0.5f, nullptr, nullptr, nullptr);
	k->is_match(probe, flags & 256);

	Ref<InputEventMouseButton> mb;
	mb.instantiate();
	mb->set_button_index((MouseButton)(int32_t)a);
	mb->set_button_mask(b);
	mb->as_text();
	mb->to_string();

	Ref<InputEventMouseMotion> mm;
	mm.instantiate();
	mm->set_button_mask(((uint64_t)a << 32) | b);
	mm->to_string();

	Ref<InputEventJoypadButton> jb;
	jb.instantiate();
	jb->set_button_index((JoyButton)(int32_t)a);
	float pressure;
	memcpy(&pressure, &c, sizeof(pressure));
	jb->set_pressure(pressure);
	jb->as_text();
	jb->to_string();

	Ref<InputEventJoypadMotion> jm;
	jm.instantiate();
	jm->set_axis((JoyAxis)(int32_t)b);
	jm->set_axis_value(pressure);
	jm->as_text();
	jm->to_string();
	Ref<InputEventJoypadMotion> jm_probe;
	jm_probe.instantiate();
	float value;
	memcpy(&value, &a, sizeof(value));
	jm_probe->set_axis_value(value);
	float strength = 0.0f;
	float deadzone;
	memcpy(&deadzone, &flags, sizeof(deadzone));
	jm->match_for_action(jm_probe, flags & 2, deadzone, nullptr, &strength, nullptr);

	Ref<InputEventMIDI> midi;
	midi.instantiate();
	midi->set_message((MIDIMessage)(int32_t)a);
	midi->set_channel((int32_t)b);
	midi->as_text();
	midi->to_string();
	return 0;
}
