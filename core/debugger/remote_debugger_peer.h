#pragma once

// The transport between a running game and a debugger front end. Every message is one
// Array [name, thread id, data]; on a byte stream it travels as a 4-byte little-endian
// length followed by the binary Variant encoding of that Array.

#include "core/object/ref_counted.h"
#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"

#include <atomic>

class StreamPeerTCP;

class RemoteDebuggerPeer : public RefCounted {
	ZVCLASS(RemoteDebuggerPeer, RefCounted);

protected:
	int max_queued_messages = 4096;

public:
	virtual bool is_peer_connected() = 0;
	virtual int get_max_message_size() const = 0;
	virtual bool has_message() = 0;
	virtual Error put_message(const Array &p_arr) = 0;
	virtual Array get_message() = 0;
	virtual void close() = 0;
	virtual void poll() = 0;
	// Whether the remote break loop may block on this transport.
	virtual bool supports_blocking() { return true; }

	RemoteDebuggerPeer();
};

// What the packet framing needs of a byte stream. The TCP peer wraps its StreamPeerTCP
// in one; anything else that moves bytes (an in-memory pipe in tests) can stand in.
class RemoteDebuggerStreamLink {
public:
	virtual void poll() = 0;
	virtual bool is_connected() = 0;
	// Zero time-out readiness tests: never block.
	virtual bool can_read() = 0;
	virtual bool can_write() = 0;
	virtual int get_available_bytes() = 0;
	virtual Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) = 0;
	virtual Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) = 0;
	virtual void disconnect() = 0;

	virtual ~RemoteDebuggerStreamLink() {}
};

class RemoteDebuggerPeerTCP : public RemoteDebuggerPeer {
	ZVCLASS(RemoteDebuggerPeerTCP, RemoteDebuggerPeer);

public:
	static constexpr int OUT_BUFFER_SIZE = 8 << 20; // 8 MiB
	static constexpr int IN_BUFFER_SIZE = OUT_BUFFER_SIZE + 4;
	static constexpr uint64_t PASS_USEC = 6900;

private:
	// The TCP stream lives inside the link.
	RemoteDebuggerStreamLink *link = nullptr;

	Mutex mutex;
	Thread thread;
	List<Array> in_queue;
	List<Array> out_queue;
	int out_left = 0;
	int out_pos = 0;
	Vector<uint8_t> out_buf;
	int in_left = 0;
	int in_pos = 0;
	Vector<uint8_t> in_buf;
	std::atomic<bool> connected = false;
	std::atomic<bool> running = false;

	static void _thread_func(void *p_ud);

	void _write_out();
	void _read_in();

	void _init_buffers();

public:
	static RemoteDebuggerPeer *create(const String &p_uri);

	Error connect_to_host(const String &p_host, uint16_t p_port);

	// One pass of the network thread: write what is queued, read what arrived, and
	// notice a lost connection. Callers other than the thread are tests.
	void network_pass();

	bool is_peer_connected() override;
	int get_max_message_size() const override;
	bool has_message() override;
	Error put_message(const Array &p_arr) override;
	Array get_message() override;
	void poll() override;
	void close() override;

	// Unconnected until connect_to_host.
	RemoteDebuggerPeerTCP();
	// Over an already connected TCP stream: the network thread starts at once.
	RemoteDebuggerPeerTCP(const Ref<StreamPeerTCP> &p_stream);
	// Over any byte link (owned from here on); starts the network thread when asked.
	RemoteDebuggerPeerTCP(RemoteDebuggerStreamLink *p_link, bool p_start_thread);
	~RemoteDebuggerPeerTCP();
};
