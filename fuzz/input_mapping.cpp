// Feeds arbitrary bytes, decoded as UTF-8, to the gamepad mapping parser, then drives a
// joypad that uses the new mapping with raw buttons, axes and hats taken from the same
// bytes. Checks that no mapping string, however malformed, crashes the parser or the
// translation of raw input, and that a parse adds at most one mapping.

#include "core/input/input.h"
#include "core/object/message_queue.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "fuzz/fuzz_setup.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static bool ready = (set_print_error_enabled(false), StringName::setup(), fuzz_register_value_types(), true); // The reports would flood the output.
	(void)ready;
	static MessageQueue *queue = memnew(MessageQueue);
	if (p_size > (1 << 16)) {
		return 0;
	}

	String text;
	text.append_utf8((const char *)p_data, (int)p_size);

	Input *input = memnew(Input);
	input->set_use_accumulated_input(false);
	const int before = input->get_joy_mapping_count();
	input->add_joy_mapping(text, false);
	if (input->get_joy_mapping_count() > before + 1) {
		abort();
	}

	// The first field is the guid; a joypad with it picks the mapping when it connects.
	input->joy_connection_changed(0, true, "Fuzz", text.get_slicec(',', 0));
	for (size_t i = 0; i + 1 < p_size && i < 512; i += 2) {
		const uint8_t kind = p_data[i] % 3;
		const uint8_t value = p_data[i + 1];
		switch (kind) {
			case 0:
				input->joy_button(0, (JoyButton)(value % 130), value & 1);
				break;
			case 1:
				input->joy_axis(0, (JoyAxis)(value % 12), ((float)value - 128.0f) / 64.0f);
				break;
			default:
				input->joy_hat(0, value & 0x0F);
				break;
		}
	}
	input->remove_joy_mapping(text.get_slicec(',', 0));
	input->joy_button(0, JOY_BUTTON_A, true);
	memdelete(input);
	queue->flush();
	return 0;
}
