#include "core/os/midi_driver.h"

#include "core/error/error_macros.h"
#include "core/input/input.h"
#include "core/input/input_event.h"

MIDIDriver *MIDIDriver::singleton = nullptr;

MIDIDriver *MIDIDriver::get_singleton() {
	return singleton;
}

MIDIDriver::MIDIDriver() {
	singleton = this;
}

MIDIDriver::~MIDIDriver() {
	// Never leave the singleton pointing at a destroyed driver.
	if (singleton == this) {
		singleton = nullptr;
	}
}

Vector<String> MIDIDriver::connected_input_names() const {
	return connected_inputs;
}

void MIDIDriver::send_event(int p_device_index, uint8_t p_status, const uint8_t *p_data, uint64_t p_data_len) {
	const MIDIMessage msg = Parser::status_to_message(p_status);
	ERR_FAIL_COND(p_data_len < Parser::expected_data(msg));
	if (Parser::expected_data(msg) > 0) {
		ERR_FAIL_NULL(p_data);
	}

	Ref<InputEventMIDI> event;
	event.instantiate();
	event->set_device(p_device_index);
	event->set_channel(Parser::channel_of(p_status));
	event->set_message(msg);
	switch (msg) {
		case MIDI_MESSAGE_NOTE_OFF:
		case MIDI_MESSAGE_NOTE_ON:
			event->set_pitch(p_data[0]);
			event->set_velocity(p_data[1]);
			break;
		case MIDI_MESSAGE_AFTERTOUCH:
			event->set_pitch(p_data[0]);
			event->set_pressure(p_data[1]);
			break;
		case MIDI_MESSAGE_CONTROL_CHANGE:
			event->set_controller_number(p_data[0]);
			event->set_controller_value(p_data[1]);
			break;
		case MIDI_MESSAGE_PROGRAM_CHANGE:
			event->set_instrument(p_data[0]);
			break;
		case MIDI_MESSAGE_CHANNEL_PRESSURE:
			event->set_pressure(p_data[0]);
			break;
		case MIDI_MESSAGE_PITCH_BEND:
			// 14 bits: the second data byte is the most significant.
			event->set_pitch(p_data[1] * 128 + p_data[0]);
			break;
		default:
			break;
	}

	Input *input = Input::get_singleton();
	if (input) {
		input->parse_input_event(event);
	}
}

MIDIDriver::Parser::ByteCategory MIDIDriver::Parser::category(uint8_t p_byte) {
	if (p_byte >= 0xF8) {
		return ByteCategory::REALTIME;
	}
	if (p_byte == 0xF0) {
		return ByteCategory::SYSTEM_EXCLUSIVE_BEGIN;
	}
	if (p_byte == 0xF7) {
		return ByteCategory::SYSTEM_EXCLUSIVE_END;
	}
	if (p_byte >= 0xF0) {
		return ByteCategory::SYSTEM_COMMON;
	}
	if (p_byte >= 0x80) {
		return ByteCategory::VOICE;
	}
	return ByteCategory::DATA;
}

MIDIMessage MIDIDriver::Parser::status_to_message(uint8_t p_status_byte) {
	if ((p_status_byte & 0x80) == 0) {
		return MIDI_MESSAGE_NONE;
	}
	if (p_status_byte < 0xF0) {
		return (MIDIMessage)(p_status_byte >> 4);
	}
	return (MIDIMessage)p_status_byte;
}

uint8_t MIDIDriver::Parser::channel_of(uint8_t p_status_byte) {
	return category(p_status_byte) == ByteCategory::VOICE ? (p_status_byte & 0x0F) : 0;
}

uint8_t MIDIDriver::Parser::expected_data(MIDIMessage p_message) {
	switch (p_message) {
		case MIDI_MESSAGE_NOTE_OFF:
		case MIDI_MESSAGE_NOTE_ON:
		case MIDI_MESSAGE_AFTERTOUCH:
		case MIDI_MESSAGE_CONTROL_CHANGE:
		case MIDI_MESSAGE_PITCH_BEND:
		case MIDI_MESSAGE_SONG_POSITION_POINTER:
			return 2;
		case MIDI_MESSAGE_PROGRAM_CHANGE:
		case MIDI_MESSAGE_CHANNEL_PRESSURE:
		case MIDI_MESSAGE_QUARTER_FRAME:
		case MIDI_MESSAGE_SONG_SELECT:
			return 1;
		default:
			return 0;
	}
}

uint8_t MIDIDriver::Parser::expected_data(uint8_t p_status_byte) {
	return expected_data(status_to_message(p_status_byte));
}

void MIDIDriver::Parser::parse_fragment(uint8_t p_fragment) {
	switch (category(p_fragment)) {
		case ByteCategory::REALTIME:
			// May arrive in the middle of another message: pass it on and keep the state.
			send_event(device_index, p_fragment);
			return;

		case ByteCategory::SYSTEM_EXCLUSIVE_BEGIN:
			status_byte = p_fragment;
			skipping_sys_ex = true;
			return;

		case ByteCategory::SYSTEM_EXCLUSIVE_END:
			status_byte = 0;
			skipping_sys_ex = false;
			return;

		case ByteCategory::VOICE:
		case ByteCategory::SYSTEM_COMMON:
			skipping_sys_ex = false;
			received_data_len = 0;
			status_byte = 0;
			ERR_FAIL_COND(expected_data(p_fragment) > DATA_BUFFER_SIZE);
			if (expected_data(p_fragment) == 0) {
				send_event(device_index, p_fragment);
			} else {
				status_byte = p_fragment;
			}
			return;

		case ByteCategory::DATA:
			break;
	}

	if (skipping_sys_ex) {
		return;
	}
	const uint8_t expected = expected_data(status_byte);
	if (received_data_len < expected) {
		data_buffer[received_data_len] = p_fragment;
		received_data_len++;
		if (received_data_len == expected) {
			send_event(device_index, status_byte, data_buffer, expected);
			received_data_len = 0;
			// Voice messages keep their status: further data bytes form further messages of
			// the same kind (running status).
			if (category(status_byte) != ByteCategory::VOICE) {
				status_byte = 0;
			}
		}
	}
}
