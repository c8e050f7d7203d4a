#pragma once

#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/array.h"

#include <speech-dispatcher/libspeechd.h>

// Text-to-speech through the speech service: a queue of utterances handed to the service one
// at a time, with their start, end, cancellation and word boundaries reported back.
class TTS_Linux {
public:
	// Mirrors the display server's utterance events, which are posted through the sink
	// below; stands in until the display server exists and takes the events itself.
	enum UtteranceEvent {
		UTTERANCE_STARTED,
		UTTERANCE_ENDED,
		UTTERANCE_CANCELED,
		UTTERANCE_BOUNDARY,
	};
	typedef void (*EventSink)(UtteranceEvent p_event, int p_utterance_id, int p_position);

	struct Utterance {
		String text;
		String voice;
		int volume = 50;
		float pitch = 1.0f;
		float rate = 1.0f;
		int id = 0;
	};

private:
	static TTS_Linux *singleton;
	static EventSink event_sink;

	List<Utterance> queue;
	SPDConnection *synth = nullptr;
	bool paused = false;
	bool update_requested = false;
	// Service message id -> utterance id, for utterances handed over and not yet ended.
	HashMap<int, int> ids;

	// The service reports from its own thread; reports wait here for process_events.
	struct Pending {
		UtteranceEvent event;
		int message_id;
		int position;
	};
	Mutex pending_mutex;
	List<Pending> pending;

	static void _speech_event(size_t p_msg_id, size_t p_client_id, SPDNotificationType p_type);
	static void _speech_index_mark(size_t p_msg_id, size_t p_client_id, SPDNotificationType p_type, char *p_index_mark);
	static void _post(UtteranceEvent p_event, int p_utterance_id, int p_position);
	void _dispatch_pending();

public:
	static void set_event_sink(EventSink p_sink) { event_sink = p_sink; }
	// The markup spoken for a text: the text escaped, with a mark before every word that
	// carries the word's position in the text.
	static String build_markup(const String &p_text);

	Array get_voices() const;
	void speak(const String &p_text, const String &p_voice, int p_volume = 50, float p_pitch = 1.f, float p_rate = 1.f, int p_utterance_id = 0, bool p_interrupt = false);
	void pause();
	void resume();
	void stop();
	bool is_speaking() const;
	bool is_paused() const;
	// Delivers the service's reports and hands over the next utterance when due; called by
	// the display server's event pump.
	void process_events();

	TTS_Linux();
	~TTS_Linux();
};
