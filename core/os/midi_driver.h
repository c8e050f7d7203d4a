#pragma once

// Base of the platform MIDI input driver. The platform driver feeds every byte it receives from
// a device into that device's Parser, which reassembles complete messages (running status,
// system-exclusive data skipped, real-time bytes passed straight through) and posts one input
// event per message.

#include "core/error/error_list.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

enum MIDIMessage {
	MIDI_MESSAGE_NONE = 0,
	MIDI_MESSAGE_NOTE_OFF = 0x8,
	MIDI_MESSAGE_NOTE_ON = 0x9,
	MIDI_MESSAGE_AFTERTOUCH = 0xA,
	MIDI_MESSAGE_CONTROL_CHANGE = 0xB,
	MIDI_MESSAGE_PROGRAM_CHANGE = 0xC,
	MIDI_MESSAGE_CHANNEL_PRESSURE = 0xD,
	MIDI_MESSAGE_PITCH_BEND = 0xE,
	MIDI_MESSAGE_SYSTEM_EXCLUSIVE = 0xF0,
	MIDI_MESSAGE_QUARTER_FRAME = 0xF1,
	MIDI_MESSAGE_SONG_POSITION_POINTER = 0xF2,
	MIDI_MESSAGE_SONG_SELECT = 0xF3,
	MIDI_MESSAGE_TUNE_REQUEST = 0xF6,
	MIDI_MESSAGE_TIMING_CLOCK = 0xF8,
	MIDI_MESSAGE_START = 0xFA,
	MIDI_MESSAGE_CONTINUE = 0xFB,
	MIDI_MESSAGE_STOP = 0xFC,
	MIDI_MESSAGE_ACTIVE_SENSING = 0xFE,
	MIDI_MESSAGE_SYSTEM_RESET = 0xFF,
};

class MIDIDriver {
	static MIDIDriver *singleton;

public:
	// The field values of one MIDI input event; fields a message does not carry stay 0.
	struct Event {
		int device = 0;
		int channel = 0;
		MIDIMessage message = MIDI_MESSAGE_NONE;
		int pitch = 0;
		int velocity = 0;
		int instrument = 0;
		int pressure = 0;
		int controller_number = 0;
		int controller_value = 0;
	};

	// Receives every event that send_event posts (see _post_event).
	typedef void (*EventReceiver)(const Event &p_event, void *p_userdata);

	// Reassembles the messages of one input device from its byte stream.
	class Parser {
	public:
		enum {
			// The largest data length of any message.
			DATA_BUFFER_SIZE = 2,
		};

		enum class ByteCategory {
			DATA,
			VOICE,
			SYSTEM_EXCLUSIVE_BEGIN,
			SYSTEM_COMMON,
			SYSTEM_EXCLUSIVE_END,
			REALTIME,
		};

		static ByteCategory category(uint8_t p_byte);
		static MIDIMessage status_to_message(uint8_t p_status_byte);
		static uint8_t channel_of(uint8_t p_status_byte);
		static uint8_t expected_data(uint8_t p_status_byte);
		static uint8_t expected_data(MIDIMessage p_message);

		int32_t device_index = 0;

		void parse_fragment(uint8_t p_fragment);

		Parser() {}
		explicit Parser(int32_t p_device_index) :
				device_index(p_device_index) {}

	private:
		uint8_t status_byte = 0;
		uint8_t data_buffer[DATA_BUFFER_SIZE] = {};
		uint64_t received_data_len = 0;
		bool skipping_sys_ex = false;
	};

protected:
	// Filled by the platform driver.
	Vector<String> connected_inputs;

public:
	static MIDIDriver *get_singleton();

	// A shared copy of the names of the connected inputs.
	Vector<String> connected_input_names() const;

	virtual ~MIDIDriver();
	virtual Error open() = 0;
	virtual void close() = 0;

	// Turns one complete message into an event and posts it; data shorter than the message
	// needs is reported and nothing is posted.
	static void send_event(int p_device_index, uint8_t p_status, const uint8_t *p_data = nullptr, uint64_t p_data_len = 0);

	// Where posted events go until they are delivered as input events; null drops them.
	static void set_event_receiver(EventReceiver p_receiver, void *p_userdata = nullptr);

	MIDIDriver();

private:
	static EventReceiver event_receiver;
	static void *event_receiver_userdata;
	static void _post_event(const Event &p_event);
};
