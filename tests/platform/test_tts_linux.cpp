#include "platform/linux/os_linux.h"
#include "platform/linux/tts_linux.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The speech client library keeps its own error texts when no service answers; those are
// its allocations, not the engine's.
extern "C" const char *__lsan_default_suppressions() {
	return "leak:libspeechd.so\nleak:libglib-2.0.so\nleak:__vasprintf_internal\n";
}

namespace {

std::vector<std::string> posted;

void record(TTS_Linux::UtteranceEvent p_event, int p_id, int p_position) {
	posted.push_back(std::to_string(p_event) + ":" + std::to_string(p_id) + ":" + std::to_string(p_position));
}

} // namespace

TEST(TTSLinux, MarkupMarksEveryWordAndEscapesTheText) {
	EXPECT_EQ(TTS_Linux::build_markup("Hello world"), "<speak><mark name=\"0\"/>Hello <mark name=\"6\"/>world</speak>");
	EXPECT_EQ(TTS_Linux::build_markup("  a<b>&\"c'"), "<speak>  <mark name=\"2\"/>a&lt;b&gt;&amp;&quot;c&apos;</speak>");
	EXPECT_EQ(TTS_Linux::build_markup(""), "<speak></speak>");
	// Positions count characters, so one outside the basic plane counts once.
	EXPECT_EQ(TTS_Linux::build_markup(String::utf8("\xf0\x9f\x98\x80 x")), String::utf8("<speak><mark name=\"0\"/>\xf0\x9f\x98\x80 <mark name=\"2\"/>x</speak>"));
}

// This machine runs no speech service: every operation reports the missing synthesizer
// and does nothing, and no voices are listed.
TEST(TTSLinux, WithoutASpeechServiceEveryOperationRefuses) {
	OS_Linux os;
	posted.clear();
	TTS_Linux::set_event_sink(record);
	{
		TTS_Linux tts;
		ErrorCapture capture;
		EXPECT_TRUE(tts.get_voices().is_empty());
		tts.speak("Hello", "", 50, 1.f, 1.f, 7);
		tts.pause();
		tts.resume();
		tts.stop();
		EXPECT_FALSE(tts.is_speaking());
		EXPECT_FALSE(tts.is_paused());
		tts.process_events();
		ASSERT_EQ(capture.count(), 6u);
		for (const CapturedError &e : capture.errors) {
			EXPECT_EQ(e.error, "Parameter \"synth\" is null.");
		}
		EXPECT_TRUE(posted.empty());
	}
	TTS_Linux::set_event_sink(nullptr);
}
