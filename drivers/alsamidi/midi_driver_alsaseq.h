#pragma once

#include "core/os/midi_driver.h"
#include "core/os/mutex.h"
#include "core/os/thread.h"

#include <atomic>

typedef struct _snd_seq snd_seq_t;

// MIDI input through the ALSA sequencer: one input port of ours, subscribed to every
// readable port of the other clients. A reader thread turns the sequencer's events into
// MIDI messages and hands them to the engine.
class MIDIDriverALSASeq : public MIDIDriver {
	snd_seq_t *seq = nullptr;
	int in_port = -1;

	// Sequencer address (client << 8 | port) of each connected source, in device order.
	Vector<int> connected_sources;
	Mutex sources_mutex;

	Thread thread;
	std::atomic<bool> exit_thread = false;

	static void _thread_func(void *p_user);
	int _device_index(int p_client, int p_port);

public:
	// Splits one raw message into its status byte and data and posts it for the device.
	static void post_raw_message(int p_device_index, const uint8_t *p_bytes, int p_len);

	virtual Error open() override;
	virtual void close() override;

	MIDIDriverALSASeq() {}
	virtual ~MIDIDriverALSASeq();
};
