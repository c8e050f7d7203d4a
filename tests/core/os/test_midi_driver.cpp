#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/os/midi_driver.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// The field values of one delivered MIDI input event.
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

std::string describe(const Event &e) {
	return "device " + std::to_string(e.device) + " channel " + std::to_string(e.channel) + " message " + std::to_string((int)e.message) +
			" pitch " + std::to_string(e.pitch) + " velocity " + std::to_string(e.velocity) + " instrument " + std::to_string(e.instrument) +
			" pressure " + std::to_string(e.pressure) + " controller " + std::to_string(e.controller_number) + "=" + std::to_string(e.controller_value);
}

Event make(MIDIMessage p_message, int p_channel = 0) {
	Event e;
	e.message = p_message;
	e.channel = p_channel;
	return e;
}

Event note(MIDIMessage p_message, int p_channel, int p_pitch, int p_velocity) {
	Event e = make(p_message, p_channel);
	e.pitch = p_pitch;
	e.velocity = p_velocity;
	return e;
}

// Collects every event that Input dispatches for the lifetime of a test; without
// accumulation Input runs each parsed event through its pipeline at once.
class MIDIParserTest : public ::testing::Test {
protected:
	static MIDIParserTest *current;
	Input *input = nullptr;
	std::vector<Event> events;
	int other_events = 0;

	static void _dispatch(const Ref<InputEvent> &p_event) {
		Ref<InputEventMIDI> midi = p_event;
		if (midi.is_null()) {
			current->other_events++;
			return;
		}
		Event e;
		e.device = midi->get_device();
		e.channel = midi->get_channel();
		e.message = midi->get_message();
		e.pitch = midi->get_pitch();
		e.velocity = midi->get_velocity();
		e.instrument = midi->get_instrument();
		e.pressure = midi->get_pressure();
		e.controller_number = midi->get_controller_number();
		e.controller_value = midi->get_controller_value();
		current->events.push_back(e);
	}

	void SetUp() override {
		current = this;
		input = memnew(Input);
		input->set_use_accumulated_input(false);
		input->set_event_dispatch_function(_dispatch);
	}
	void TearDown() override {
		memdelete(input);
		current = nullptr;
	}

	void feed(MIDIDriver::Parser &p_parser, std::initializer_list<uint8_t> p_bytes) {
		for (uint8_t b : p_bytes) {
			p_parser.parse_fragment(b);
		}
	}

	void expect_events(const std::vector<Event> &p_expected) {
		ASSERT_EQ(events.size(), p_expected.size());
		for (size_t i = 0; i < events.size(); i++) {
			EXPECT_EQ(describe(events[i]), describe(p_expected[i])) << "event " << i;
		}
	}
};

MIDIParserTest *MIDIParserTest::current = nullptr;

struct StreamCase {
	const char *name;
	std::vector<uint8_t> bytes;
	std::vector<Event> expected;
};

TEST_F(MIDIParserTest, ByteStreamsBecomeEvents) {
	Event program5 = make(MIDI_MESSAGE_PROGRAM_CHANGE);
	program5.instrument = 5;
	Event program6 = program5;
	program6.instrument = 6;
	Event bend = make(MIDI_MESSAGE_PITCH_BEND, 2);
	bend.pitch = 8192;
	Event bend_max = make(MIDI_MESSAGE_PITCH_BEND, 0);
	bend_max.pitch = 16383;
	Event aftertouch = make(MIDI_MESSAGE_AFTERTOUCH, 2);
	aftertouch.pitch = 60;
	aftertouch.pressure = 127;
	Event control = make(MIDI_MESSAGE_CONTROL_CHANGE, 1);
	control.controller_number = 7;
	control.controller_value = 100;
	Event channel_pressure = make(MIDI_MESSAGE_CHANNEL_PRESSURE, 4);
	channel_pressure.pressure = 80;

	const StreamCase cases[] = {
		{ "running status makes a second note-on", { 0x90, 0x3C, 0x64, 0x3C, 0x00 }, { note(MIDI_MESSAGE_NOTE_ON, 0, 60, 100), note(MIDI_MESSAGE_NOTE_ON, 0, 60, 0) } },
		{ "timing clock inside a note-on", { 0x90, 0xF8, 0x3C, 0x64 }, { make(MIDI_MESSAGE_TIMING_CLOCK), note(MIDI_MESSAGE_NOTE_ON, 0, 60, 100) } },
		{ "real-time between the data bytes", { 0x90, 0x3C, 0xFE, 0x64 }, { make(MIDI_MESSAGE_ACTIVE_SENSING), note(MIDI_MESSAGE_NOTE_ON, 0, 60, 100) } },
		{ "system exclusive is skipped", { 0xF0, 0x01, 0x02, 0x03, 0xF7 }, {} },
		{ "real-time inside system exclusive", { 0xF0, 0x01, 0xFA, 0x02, 0xF7 }, { make(MIDI_MESSAGE_START) } },
		{ "voice status ends system exclusive", { 0xF0, 0x01, 0x02, 0x91, 0x3C, 0x64 }, { note(MIDI_MESSAGE_NOTE_ON, 1, 60, 100) } },
		{ "data after system exclusive end is dropped", { 0xF0, 0x01, 0xF7, 0x3C, 0x64 }, {} },
		{ "program change keeps running status", { 0xC0, 0x05, 0x06 }, { program5, program6 } },
		{ "song select clears the status", { 0xF3, 0x01, 0x02 }, { make(MIDI_MESSAGE_SONG_SELECT) } },
		{ "song position pointer carries no fields", { 0xF2, 0x10, 0x20, 0x30 }, { make(MIDI_MESSAGE_SONG_POSITION_POINTER) } },
		{ "quarter frame", { 0xF1, 0x05 }, { make(MIDI_MESSAGE_QUARTER_FRAME) } },
		{ "tune request needs no data", { 0xF6 }, { make(MIDI_MESSAGE_TUNE_REQUEST) } },
		{ "pitch bend centre", { 0xE2, 0x00, 0x40 }, { bend } },
		{ "pitch bend maximum", { 0xE0, 0x7F, 0x7F }, { bend_max } },
		{ "note off on channel 16", { 0x8F, 0x3C, 0x40 }, { note(MIDI_MESSAGE_NOTE_OFF, 15, 60, 64) } },
		{ "aftertouch", { 0xA2, 0x3C, 0x7F }, { aftertouch } },
		{ "control change", { 0xB1, 0x07, 0x64 }, { control } },
		{ "channel pressure", { 0xD4, 0x50 }, { channel_pressure } },
		{ "data without a status is dropped", { 0x3C, 0x64, 0x00 }, {} },
		{ "a new status abandons a partial message", { 0x90, 0x3C, 0x80, 0x3D, 0x00 }, { note(MIDI_MESSAGE_NOTE_OFF, 0, 61, 0) } },
		{ "stray system exclusive end", { 0xF7, 0x90, 0x3C, 0x64 }, { note(MIDI_MESSAGE_NOTE_ON, 0, 60, 100) } },
		{ "system reset keeps running status", { 0x90, 0x3C, 0x64, 0xFF, 0x3E, 0x50 }, { note(MIDI_MESSAGE_NOTE_ON, 0, 60, 100), make(MIDI_MESSAGE_SYSTEM_RESET), note(MIDI_MESSAGE_NOTE_ON, 0, 62, 80) } },
		{ "undefined real-time byte is passed on", { 0xF9 }, { make((MIDIMessage)0xF9) } },
		{ "undefined system common byte needs no data", { 0xF4, 0x10 }, { make((MIDIMessage)0xF4) } },
	};

	for (const StreamCase &c : cases) {
		SCOPED_TRACE(c.name);
		events.clear();
		MIDIDriver::Parser parser;
		for (uint8_t b : c.bytes) {
			parser.parse_fragment(b);
		}
		expect_events(c.expected);
	}
}

TEST_F(MIDIParserTest, EventsCarryTheDeviceIndex) {
	MIDIDriver::Parser first(3);
	MIDIDriver::Parser second(7);
	// Interleaved streams of two devices must not disturb each other.
	feed(first, { 0x90, 0x3C });
	feed(second, { 0x91, 0x40, 0x10 });
	feed(first, { 0x64 });

	ASSERT_EQ(events.size(), 2u);
	EXPECT_EQ(events[0].device, 7);
	EXPECT_EQ(events[0].channel, 1);
	EXPECT_EQ(events[0].pitch, 0x40);
	EXPECT_EQ(events[1].device, 3);
	EXPECT_EQ(events[1].channel, 0);
	EXPECT_EQ(events[1].velocity, 100);
}

TEST_F(MIDIParserTest, SendEventWithTooLittleDataIsReported) {
	const uint8_t data[2] = { 0x3C, 0x64 };
	struct ShortCase {
		uint8_t status;
		uint64_t len;
	};
	const ShortCase cases[] = { { 0x90, 1 }, { 0x80, 0 }, { 0xE5, 1 }, { 0xC0, 0 }, { 0xF2, 1 }, { 0xF3, 0 } };
	for (const ShortCase &c : cases) {
		SCOPED_TRACE(c.status);
		ErrorCapture capture;
		MIDIDriver::send_event(0, c.status, data, c.len);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"p_data_len < Parser::expected_data(msg)\" is true.");
		EXPECT_EQ(capture.last().function, "send_event");
		EXPECT_NE(capture.last().file.find("core/os/midi_driver"), std::string::npos);
	}
	EXPECT_TRUE(events.empty());
}

TEST_F(MIDIParserTest, SendEventWithoutDataBufferIsReported) {
	ErrorCapture capture;
	MIDIDriver::send_event(0, 0x90, nullptr, 2);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Parameter \"p_data\" is null.");
	EXPECT_TRUE(events.empty());

	// Messages without data need no buffer.
	MIDIDriver::send_event(4, 0xFC);
	ASSERT_EQ(events.size(), 1u);
	EXPECT_EQ(events[0].message, MIDI_MESSAGE_STOP);
	EXPECT_EQ(events[0].device, 4);
}

TEST_F(MIDIParserTest, LongerDataUsesOnlyWhatTheMessageNeeds) {
	const uint8_t data[4] = { 0x05, 0x06, 0x07, 0x08 };
	MIDIDriver::send_event(1, 0xC3, data, 4);
	ASSERT_EQ(events.size(), 1u);
	EXPECT_EQ(describe(events[0]), "device 1 channel 3 message 12 pitch 0 velocity 0 instrument 5 pressure 0 controller 0=0");
}

TEST_F(MIDIParserTest, RandomStreamsGiveWellFormedEvents) {
	// Whatever arrives, fields stay within their MIDI ranges and only real messages are posted.
	uint32_t state = 12345;
	auto next_byte = [&state]() {
		state = state * 1664525u + 1013904223u;
		return (uint8_t)(state >> 24);
	};
	MIDIDriver::Parser parser(2);
	for (int i = 0; i < 20000; i++) {
		parser.parse_fragment(next_byte());
	}
	ASSERT_FALSE(events.empty());
	for (const Event &e : events) {
		SCOPED_TRACE(describe(e));
		EXPECT_EQ(e.device, 2);
		EXPECT_TRUE((e.message >= MIDI_MESSAGE_NOTE_OFF && e.message <= MIDI_MESSAGE_PITCH_BEND) || (e.message >= 0xF1 && e.message <= 0xFF && e.message != 0xF7));
		EXPECT_LE(e.channel, 15);
		if (e.message >= 0xF0) {
			EXPECT_EQ(e.channel, 0);
		}
		EXPECT_LE(e.pitch, e.message == MIDI_MESSAGE_PITCH_BEND ? 16383 : 127);
		EXPECT_LE(e.velocity, 127);
		EXPECT_LE(e.instrument, 127);
		EXPECT_LE(e.pressure, 127);
		EXPECT_LE(e.controller_number, 127);
		EXPECT_LE(e.controller_value, 127);
	}
}

TEST_F(MIDIParserTest, EventsFollowInputBuffering) {
	// With accumulation on, the events wait for the flush like any other input, in order.
	input->set_use_accumulated_input(true);
	MIDIDriver::Parser parser(1);
	feed(parser, { 0x90, 0x3C, 0x64, 0x3E, 0x50 });
	EXPECT_TRUE(events.empty());
	input->flush_buffered_events();
	Event first = note(MIDI_MESSAGE_NOTE_ON, 0, 60, 100);
	Event second = note(MIDI_MESSAGE_NOTE_ON, 0, 62, 80);
	first.device = second.device = 1;
	expect_events({ first, second });
	EXPECT_EQ(other_events, 0);
}

TEST(MIDIParser, WithoutInputNothingIsPosted) {
	ASSERT_EQ(Input::get_singleton(), nullptr);
	ErrorCapture capture;
	MIDIDriver::Parser parser;
	for (uint8_t b : { 0x90, 0x3C, 0x64, 0xF8 }) {
		parser.parse_fragment(b);
	}
	EXPECT_TRUE(capture.empty());
}

TEST(MIDIParser, StatusBytesMapToMessagesAndLengths) {
	struct StatusCase {
		uint8_t status;
		MIDIMessage message;
		int expected_data;
		int channel;
	};
	const StatusCase cases[] = {
		{ 0x00, MIDI_MESSAGE_NONE, 0, 0 },
		{ 0x7F, MIDI_MESSAGE_NONE, 0, 0 },
		{ 0x80, MIDI_MESSAGE_NOTE_OFF, 2, 0 },
		{ 0x9A, MIDI_MESSAGE_NOTE_ON, 2, 10 },
		{ 0xA1, MIDI_MESSAGE_AFTERTOUCH, 2, 1 },
		{ 0xBF, MIDI_MESSAGE_CONTROL_CHANGE, 2, 15 },
		{ 0xC2, MIDI_MESSAGE_PROGRAM_CHANGE, 1, 2 },
		{ 0xD3, MIDI_MESSAGE_CHANNEL_PRESSURE, 1, 3 },
		{ 0xEF, MIDI_MESSAGE_PITCH_BEND, 2, 15 },
		{ 0xF0, MIDI_MESSAGE_SYSTEM_EXCLUSIVE, 0, 0 },
		{ 0xF1, MIDI_MESSAGE_QUARTER_FRAME, 1, 0 },
		{ 0xF2, MIDI_MESSAGE_SONG_POSITION_POINTER, 2, 0 },
		{ 0xF3, MIDI_MESSAGE_SONG_SELECT, 1, 0 },
		{ 0xF6, MIDI_MESSAGE_TUNE_REQUEST, 0, 0 },
		{ 0xF7, (MIDIMessage)0xF7, 0, 0 },
		{ 0xF8, MIDI_MESSAGE_TIMING_CLOCK, 0, 0 },
		{ 0xFA, MIDI_MESSAGE_START, 0, 0 },
		{ 0xFB, MIDI_MESSAGE_CONTINUE, 0, 0 },
		{ 0xFC, MIDI_MESSAGE_STOP, 0, 0 },
		{ 0xFE, MIDI_MESSAGE_ACTIVE_SENSING, 0, 0 },
		{ 0xFF, MIDI_MESSAGE_SYSTEM_RESET, 0, 0 },
	};
	for (const StatusCase &c : cases) {
		SCOPED_TRACE(c.status);
		EXPECT_EQ(MIDIDriver::Parser::status_to_message(c.status), c.message);
		EXPECT_EQ(MIDIDriver::Parser::expected_data(c.status), c.expected_data);
		EXPECT_EQ(MIDIDriver::Parser::expected_data(c.message), c.expected_data);
		EXPECT_EQ(MIDIDriver::Parser::channel_of(c.status), c.channel);
	}
}

class TestMIDIDriver : public MIDIDriver {
public:
	int opened = 0;
	Error open() override {
		opened++;
		return OK;
	}
	void close() override {}
	void connect(const String &p_name) { connected_inputs.push_back(p_name); }
};

TEST(MIDIDriver, SingletonFollowsTheDriversLifetime) {
	EXPECT_EQ(MIDIDriver::get_singleton(), nullptr);
	{
		TestMIDIDriver driver;
		EXPECT_EQ(MIDIDriver::get_singleton(), &driver);
		EXPECT_EQ(MIDIDriver::get_singleton()->open(), OK);
		EXPECT_EQ(driver.opened, 1);
	}
	EXPECT_EQ(MIDIDriver::get_singleton(), nullptr);
}

TEST(MIDIDriver, ConnectedInputNamesAreACopy) {
	TestMIDIDriver driver;
	EXPECT_TRUE(driver.connected_input_names().is_empty());
	driver.connect("Keys");
	Vector<String> names = driver.connected_input_names();
	driver.connect("Pads");
	ASSERT_EQ(names.size(), 1);
	EXPECT_TRUE(names[0] == "Keys");
	EXPECT_EQ(driver.connected_input_names().size(), 2);
}

} // namespace
