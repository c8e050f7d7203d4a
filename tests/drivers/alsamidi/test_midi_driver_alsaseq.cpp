#include "core/input/input.h"
#include "core/input/input_event.h"
#include "drivers/alsamidi/midi_driver_alsaseq.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> delivered;

void record(const Ref<InputEvent> &p_event) {
	Ref<InputEventMIDI> midi = p_event;
	if (midi.is_valid()) {
		delivered.push_back("device " + std::to_string(midi->get_device()) + " message " + std::to_string((int)midi->get_message()) + " channel " + std::to_string(midi->get_channel()) + " pitch " + std::to_string(midi->get_pitch()) + " velocity " + std::to_string(midi->get_velocity()));
	}
}

} // namespace

TEST(MIDIDriverALSASeq, RawMessagesBecomeEventsOfTheirDevice) {
	Input *input = memnew(Input);
	input->set_use_accumulated_input(false);
	input->set_event_dispatch_function(record);
	delivered.clear();

	const uint8_t note_on[] = { 0x90, 0x3C, 0x40 };
	MIDIDriverALSASeq::post_raw_message(0, note_on, 3);
	const uint8_t note_off[] = { 0x81, 0x3C, 0x00 };
	MIDIDriverALSASeq::post_raw_message(2, note_off, 3);
	// Not short messages: system-exclusive data, stray data bytes, nothing at all.
	const uint8_t sysex[] = { 0xF0, 0x7E, 0x7F, 0xF7 };
	MIDIDriverALSASeq::post_raw_message(0, sysex, 4);
	const uint8_t data_only[] = { 0x3C, 0x40 };
	MIDIDriverALSASeq::post_raw_message(0, data_only, 2);
	MIDIDriverALSASeq::post_raw_message(0, note_on, 0);

	ASSERT_EQ(delivered.size(), 2u);
	EXPECT_EQ(delivered[0], "device 0 message " + std::to_string((int)MIDI_MESSAGE_NOTE_ON) + " channel 0 pitch 60 velocity 64");
	EXPECT_EQ(delivered[1], "device 2 message " + std::to_string((int)MIDI_MESSAGE_NOTE_OFF) + " channel 1 pitch 60 velocity 0");
	memdelete(input);
}

TEST(MIDIDriverALSASeq, OpenAndCloseOnAnyMachine) {
	MIDIDriverALSASeq driver;
	EXPECT_EQ(MIDIDriver::get_singleton(), &driver);
	ErrorCapture capture;
	// Without a sequencer device the driver still opens, with no inputs and no report:
	// such a machine simply has no MIDI devices.
	EXPECT_EQ(driver.open(), OK);
	if (access("/dev/snd/seq", R_OK) != 0) {
		EXPECT_TRUE(driver.connected_input_names().is_empty());
		EXPECT_TRUE(capture.empty());
	}
	driver.close();
	EXPECT_TRUE(driver.connected_input_names().is_empty());
	// Reopening after a close starts over.
	EXPECT_EQ(driver.open(), OK);
	driver.close();
	driver.close();
}
