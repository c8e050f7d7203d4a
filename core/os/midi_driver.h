#pragma once

// Base of the platform MIDI input driver. The platform driver feeds every byte it receives from
// a device into that device's Parser, which reassembles complete messages (running status,
// system-exclusive data skipped, real-time bytes passed straight through) and hands one
// InputEventMIDI per message to Input.

#include "core/error/error_list.h"
#include "core/input/input_enums.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

class MIDIDriver {
	static MIDIDriver *singleton;

public:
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

	// Turns one complete message into an InputEventMIDI and hands it to Input's event
	// parsing; data shorter than the message needs is reported and nothing is posted.
	static void send_event(int p_device_index, uint8_t p_status, const uint8_t *p_data = nullptr, uint64_t p_data_len = 0);

	MIDIDriver();
};
