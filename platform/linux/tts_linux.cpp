#include "platform/linux/tts_linux.h"

#include "core/error/error_macros.h"
#include "core/os/os.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <speech-dispatcher/libspeechd.h>

#include <cmath>

TTS_Linux *TTS_Linux::singleton = nullptr;
TTS_Linux::EventSink TTS_Linux::event_sink = nullptr;

void TTS_Linux::_post(UtteranceEvent p_event, int p_utterance_id, int p_position) {
	if (event_sink) {
		event_sink(p_event, p_utterance_id, p_position);
	}
}

String TTS_Linux::build_markup(const String &p_text) {
	String markup = "<speak>";
	bool in_word = false;
	for (int i = 0; i < p_text.length(); i++) {
		const char32_t c = p_text[i];
		const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
		if (!space && !in_word) {
			markup += "<mark name=\"" + String::num_int64(i) + "\"/>";
		}
		in_word = !space;
		// The text is spoken, never read as markup.
		switch (c) {
			case '&':
				markup += "&amp;";
				break;
			case '<':
				markup += "&lt;";
				break;
			case '>':
				markup += "&gt;";
				break;
			case '"':
				markup += "&quot;";
				break;
			case '\'':
				markup += "&apos;";
				break;
			default:
				markup += String::chr(c);
		}
	}
	return markup + "</speak>";
}

void TTS_Linux::_speech_event(size_t p_msg_id, size_t /*p_client_id*/, SPDNotificationType p_type) {
	TTS_Linux *tts = singleton;
	if (!tts) {
		return;
	}
	UtteranceEvent event;
	switch (p_type) {
		case SPD_EVENT_BEGIN:
			event = UTTERANCE_STARTED;
			break;
		case SPD_EVENT_END:
			event = UTTERANCE_ENDED;
			break;
		case SPD_EVENT_CANCEL:
			event = UTTERANCE_CANCELED;
			break;
		default:
			return;
	}
	MutexLock lock(tts->pending_mutex);
	tts->pending.push_back({ event, (int)p_msg_id, 0 });
}

void TTS_Linux::_speech_index_mark(size_t p_msg_id, size_t /*p_client_id*/, SPDNotificationType /*p_type*/, char *p_index_mark) {
	TTS_Linux *tts = singleton;
	if (!tts || !p_index_mark) {
		return;
	}
	MutexLock lock(tts->pending_mutex);
	tts->pending.push_back({ UTTERANCE_BOUNDARY, (int)p_msg_id, (int)String::utf8(p_index_mark).to_int() });
}

void TTS_Linux::_dispatch_pending() {
	List<Pending> events;
	{
		MutexLock lock(pending_mutex);
		events = pending;
		pending.clear();
	}
	for (const Pending &p : events) {
		const int *id = ids.getptr(p.message_id);
		if (!id) {
			continue;
		}
		const int utterance_id = *id;
		if (p.event == UTTERANCE_ENDED || p.event == UTTERANCE_CANCELED) {
			ids.erase(p.message_id);
			update_requested = true;
		}
		_post(p.event, utterance_id, p.position);
	}
}

Array TTS_Linux::get_voices() const {
	Array list;
	if (!synth) {
		return list;
	}
	SPDVoice **voices = spd_list_synthesis_voices(synth);
	for (int i = 0; voices && voices[i]; i++) {
		Dictionary voice;
		voice["id"] = String::utf8(voices[i]->name);
		voice["name"] = String::utf8(voices[i]->name);
		// The service names languages as "en-US"; the engine's form is "en_US".
		voice["language"] = String::utf8(voices[i]->language ? voices[i]->language : "").replace("-", "_");
		list.push_back(voice);
	}
	if (voices) {
		free_spd_voices(voices);
	}
	return list;
}

void TTS_Linux::speak(const String &p_text, const String &p_voice, int p_volume, float p_pitch, float p_rate, int p_utterance_id, bool p_interrupt) {
	ERR_FAIL_NULL(synth);
	if (p_interrupt) {
		stop();
	}
	if (p_text.is_empty()) {
		_post(UTTERANCE_CANCELED, p_utterance_id, 0);
		return;
	}
	Utterance message;
	message.text = p_text;
	message.voice = p_voice;
	message.volume = CLAMP(p_volume, 0, 100);
	message.pitch = CLAMP(p_pitch, 0.f, 2.f);
	message.rate = CLAMP(p_rate, 0.1f, 10.f);
	message.id = p_utterance_id;
	queue.push_back(message);
	if (paused) {
		resume();
	} else {
		update_requested = true;
	}
}

void TTS_Linux::process_events() {
	_dispatch_pending();
	if (!synth || !update_requested || paused || queue.is_empty() || is_speaking()) {
		return;
	}
	const Utterance message = queue.front()->get();
	queue.pop_front();
	update_requested = false;

	if (!message.voice.is_empty()) {
		spd_set_synthesis_voice(synth, message.voice.utf8().get_data());
	}
	// The service counts volume, pitch and rate from -100 to 100 with 0 as the default;
	// rate goes on a logarithmic scale so that 0.1 and 10 are the two ends.
	spd_set_volume(synth, message.volume * 2 - 100);
	spd_set_voice_pitch(synth, (int)((message.pitch - 1.f) * 100.f));
	spd_set_voice_rate(synth, (int)(std::log10(message.rate) * 100.f));
	const int message_id = spd_say(synth, SPD_TEXT, build_markup(message.text).utf8().get_data());
	if (message_id > 0) {
		ids[message_id] = message.id;
	}
}

void TTS_Linux::stop() {
	ERR_FAIL_NULL(synth);
	spd_cancel(synth);
	_dispatch_pending();
	// Whatever was handed over and has not ended is canceled, then the queue in order.
	for (const KeyValue<int, int> &E : ids) {
		_post(UTTERANCE_CANCELED, E.value, 0);
	}
	ids.clear();
	for (const Utterance &message : queue) {
		_post(UTTERANCE_CANCELED, message.id, 0);
	}
	queue.clear();
	paused = false;
}

void TTS_Linux::pause() {
	ERR_FAIL_NULL(synth);
	if (!paused && spd_pause(synth) == 0) {
		paused = true;
	}
}

void TTS_Linux::resume() {
	ERR_FAIL_NULL(synth);
	spd_resume(synth);
	paused = false;
}

bool TTS_Linux::is_speaking() const {
	ERR_FAIL_NULL_V(synth, false);
	return !ids.is_empty();
}

bool TTS_Linux::is_paused() const {
	ERR_FAIL_NULL_V(synth, false);
	return paused;
}

TTS_Linux::TTS_Linux() {
	singleton = this;
	// The address is looked up here so that its record is ours to free.
	char *error = nullptr;
	SPDConnectionAddress *address = spd_get_default_address(&error);
	if (address) {
		free(error);
		error = nullptr;
		synth = spd_open2("Zalvo", "main", nullptr, SPD_MODE_THREADED, address, true, &error);
		SPDConnectionAddress__free(address);
	}
	if (!synth) {
		if (OS::get_singleton() && OS::get_singleton()->is_stdout_verbose()) {
			OS::get_singleton()->print("Text-to-Speech: Cannot initialize Speech Dispatcher synthesizer! %s\n", error ? error : "");
		}
		free(error);
		return;
	}
	synth->callback_begin = synth->callback_end = synth->callback_cancel = _speech_event;
	synth->callback_im = _speech_index_mark;
	spd_set_notification_on(synth, SPD_BEGIN);
	spd_set_notification_on(synth, SPD_END);
	spd_set_notification_on(synth, SPD_CANCEL);
	spd_set_notification_on(synth, SPD_INDEX_MARKS);
	spd_set_data_mode(synth, SPD_DATA_SSML);
	if (OS::get_singleton() && OS::get_singleton()->is_stdout_verbose()) {
		OS::get_singleton()->print("Text-to-Speech: Speech Dispatcher initialized.\n");
	}
}

TTS_Linux::~TTS_Linux() {
	if (synth) {
		spd_close(synth);
		synth = nullptr;
	}
	if (singleton == this) {
		singleton = nullptr;
	}
	ids.clear();
	queue.clear();
}
