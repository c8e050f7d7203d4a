#include "drivers/alsamidi/midi_driver_alsaseq.h"

#include "core/error/error_macros.h"
#include "core/string/print_string.h"

#include <alsa/asoundlib.h>

void MIDIDriverALSASeq::post_raw_message(int p_device_index, const uint8_t *p_bytes, int p_len) {
	// System-exclusive data is not a short message and is not passed on.
	if (p_len <= 0 || p_bytes[0] < 0x80 || p_bytes[0] == 0xF0) {
		return;
	}
	send_event(p_device_index, p_bytes[0], p_bytes + 1, (uint64_t)(p_len - 1));
}

int MIDIDriverALSASeq::_device_index(int p_client, int p_port) {
	MutexLock lock(sources_mutex);
	return connected_sources.find(p_client << 8 | p_port);
}

void MIDIDriverALSASeq::_thread_func(void *p_user) {
	MIDIDriverALSASeq *md = (MIDIDriverALSASeq *)p_user;
	snd_midi_event_t *decoder = nullptr;
	if (snd_midi_event_new(256, &decoder) < 0) {
		return;
	}
	snd_midi_event_no_status(decoder, 1); // Every message keeps its own status byte.

	const int fd_count = snd_seq_poll_descriptors_count(md->seq, POLLIN);
	Vector<struct pollfd> fds;
	fds.resize(fd_count);
	snd_seq_poll_descriptors(md->seq, fds.ptrw(), fd_count, POLLIN);

	while (!md->exit_thread.load()) {
		// Wakes up now and then to notice a close.
		if (poll(fds.ptrw(), fd_count, 100) <= 0) {
			continue;
		}
		snd_seq_event_t *event = nullptr;
		while (snd_seq_event_input(md->seq, &event) >= 0 && event) {
			const int index = md->_device_index(event->source.client, event->source.port);
			uint8_t bytes[256];
			const long len = snd_midi_event_decode(decoder, bytes, sizeof(bytes), event);
			if (index >= 0 && len > 0) {
				post_raw_message(index, bytes, (int)len);
			}
			if (snd_seq_event_input_pending(md->seq, 0) <= 0) {
				break;
			}
		}
	}
	snd_midi_event_free(decoder);
}

Error MIDIDriverALSASeq::open() {
	close();
	if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0) {
		// A machine without a sequencer simply has no MIDI inputs, as one without devices.
		seq = nullptr;
		print_verbose("Can't open the ALSA sequencer, no MIDI inputs are available.");
		return OK;
	}
	snd_seq_set_client_name(seq, "Zalvo");
	in_port = snd_seq_create_simple_port(seq, "MIDI input", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE, SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
	if (in_port < 0) {
		ERR_PRINT("Can't create the ALSA sequencer input port.");
		snd_seq_close(seq);
		seq = nullptr;
		return OK;
	}

	const int own_client = snd_seq_client_id(seq);
	snd_seq_client_info_t *client_info;
	snd_seq_port_info_t *port_info;
	snd_seq_client_info_alloca(&client_info);
	snd_seq_port_info_alloca(&port_info);
	snd_seq_client_info_set_client(client_info, -1);
	while (snd_seq_query_next_client(seq, client_info) >= 0) {
		const int client = snd_seq_client_info_get_client(client_info);
		if (client == own_client || client == SND_SEQ_CLIENT_SYSTEM) {
			continue;
		}
		snd_seq_port_info_set_client(port_info, client);
		snd_seq_port_info_set_port(port_info, -1);
		while (snd_seq_query_next_port(seq, port_info) >= 0) {
			const unsigned int caps = snd_seq_port_info_get_capability(port_info);
			if ((caps & (SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ)) != (SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ)) {
				continue;
			}
			const int port = snd_seq_port_info_get_port(port_info);
			const String name = String::utf8(snd_seq_port_info_get_name(port_info));
			const int err = snd_seq_connect_from(seq, in_port, client, port);
			if (err < 0) {
				ERR_PRINT("MIDI subscription error: " + String::utf8(snd_strerror(err)));
				ERR_PRINT("Can't open MIDI device \"" + name + "\", is it being used by another application?");
				continue;
			}
			MutexLock lock(sources_mutex);
			connected_sources.push_back(client << 8 | port);
			connected_inputs.push_back(name);
		}
	}

	exit_thread.store(false);
	thread.start(_thread_func, this);
	return OK;
}

void MIDIDriverALSASeq::close() {
	if (thread.is_started()) {
		exit_thread.store(true);
		thread.wait_to_finish();
	}
	if (seq) {
		snd_seq_close(seq);
		seq = nullptr;
	}
	in_port = -1;
	MutexLock lock(sources_mutex);
	connected_sources.clear();
	connected_inputs.clear();
}

MIDIDriverALSASeq::~MIDIDriverALSASeq() {
	close();
}
