#include "core/debugger/remote_debugger_peer.h"

#include "core/config/project_settings.h"
#include "core/io/marshalls.h"
#include "core/os/memory.h"
#include "core/os/os.h"

RemoteDebuggerPeer::RemoteDebuggerPeer() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings && settings->has_setting("network/limits/debugger/max_queued_messages")) {
		max_queued_messages = settings->get_setting_with_override("network/limits/debugger/max_queued_messages");
	}
}

////// RemoteDebuggerPeerTCP //////

void RemoteDebuggerPeerTCP::_init_buffers() {
	// Allocated once: packets are encoded into and decoded from these, never per message.
	in_buf.resize(IN_BUFFER_SIZE);
	out_buf.resize(OUT_BUFFER_SIZE);
}

RemoteDebuggerPeerTCP::RemoteDebuggerPeerTCP(RemoteDebuggerStreamLink *p_link, bool p_start_thread) {
	_init_buffers();
	link = p_link;
	if (link) {
		connected = true;
		running = true;
		if (p_start_thread) {
			thread.start(_thread_func, this);
		}
	}
}

RemoteDebuggerPeerTCP::~RemoteDebuggerPeerTCP() {
	close();
	if (link) {
		memdelete(link);
		link = nullptr;
	}
	MutexLock lock(mutex);
	in_queue.clear();
	out_queue.clear();
}

bool RemoteDebuggerPeerTCP::is_peer_connected() {
	return connected;
}

int RemoteDebuggerPeerTCP::get_max_message_size() const {
	return OUT_BUFFER_SIZE;
}

bool RemoteDebuggerPeerTCP::has_message() {
	MutexLock lock(mutex);
	return in_queue.size() > 0;
}

Error RemoteDebuggerPeerTCP::put_message(const Array &p_arr) {
	MutexLock lock(mutex);
	if (out_queue.size() >= max_queued_messages) {
		// The remote debugger counts refused messages and reports them at its next flush.
		return ERR_OUT_OF_MEMORY;
	}
	out_queue.push_back(p_arr);
	return OK;
}

Array RemoteDebuggerPeerTCP::get_message() {
	MutexLock lock(mutex);
	List<Array>::Element *E = in_queue.front();
	ERR_FAIL_NULL_V_MSG(E, Array(), "No remote debugger messages in queue.");
	Array out = E->get();
	in_queue.pop_front();
	return out;
}

void RemoteDebuggerPeerTCP::poll() {
	// All network work happens on the network thread.
}

void RemoteDebuggerPeerTCP::close() {
	running = false;
	if (thread.is_started()) {
		thread.wait_to_finish();
	}
	if (link) {
		link->disconnect();
	}
	connected = false;
	out_buf.clear();
	in_buf.clear();
	out_left = 0;
	in_left = 0;
}

void RemoteDebuggerPeerTCP::_write_out() {
	while (link->is_connected() && link->can_write()) {
		uint8_t *buf = out_buf.ptrw();
		if (out_left <= 0) {
			Array msg;
			{
				MutexLock lock(mutex);
				if (out_queue.size() == 0) {
					break;
				}
				msg = out_queue.front()->get();
				out_queue.pop_front();
			}
			int size = 0;
			Error err = encode_variant(msg, nullptr, size, false);
			ERR_CONTINUE(err != OK || size > out_buf.size() - 4);
			encode_uint32(size, buf);
			encode_variant(msg, buf + 4, size, false);
			out_left = size + 4;
			out_pos = 0;
		}
		int sent = 0;
		const Error err = link->put_partial_data(buf + out_pos, out_left, sent);
		out_left -= sent;
		out_pos += sent;
		if (err != OK || sent == 0) {
			// The socket takes nothing more now (or failed): try again next pass.
			break;
		}
	}
}

void RemoteDebuggerPeerTCP::_read_in() {
	while (link->is_connected() && link->can_read()) {
		uint8_t *buf = in_buf.ptrw();
		if (in_left <= 0) {
			{
				MutexLock lock(mutex);
				if (in_queue.size() > max_queued_messages) {
					// Leave the data in the socket until the reader drains the queue.
					break;
				}
			}
			if (link->get_available_bytes() < 4) {
				break;
			}
			int read = 0;
			Error err = link->get_partial_data(buf, 4, read);
			const uint32_t size = read == 4 ? decode_uint32(buf) : 0;
			ERR_CONTINUE(read != 4 || err != OK || size > (uint32_t)in_buf.size());
			in_left = size;
			in_pos = 0;
		}
		int read = 0;
		Error err = OK;
		if (in_left > 0) {
			err = link->get_partial_data(buf + in_pos, in_left, read);
			in_left -= read;
			in_pos += read;
		}
		if (in_left == 0) {
			Variant var;
			int used = 0;
			err = decode_variant(var, buf, in_pos, &used, false);
			read = used;
			ERR_CONTINUE(read != in_pos || err != OK);
			ERR_CONTINUE_MSG(var.get_type() != Variant::ARRAY, "Malformed packet received, not an Array.");
			MutexLock lock(mutex);
			in_queue.push_back(var);
		} else if (err != OK || read == 0) {
			// Nothing more has arrived (or the stream failed): wait for the next pass.
			break;
		}
	}
}

void RemoteDebuggerPeerTCP::network_pass() {
	if (!link || in_buf.is_empty()) {
		return;
	}
	link->poll();
	if (connected) {
		_write_out();
		_read_in();
		connected = link->is_connected();
	}
}

void RemoteDebuggerPeerTCP::_thread_func(void *p_ud) {
	RemoteDebuggerPeerTCP *peer = static_cast<RemoteDebuggerPeerTCP *>(p_ud);
	const OS *os = OS::get_singleton();
	while (peer->running && peer->connected) {
		const uint64_t t0 = os->get_ticks_usec();
		peer->network_pass();
		if (!peer->connected) {
			break;
		}
		const uint64_t elapsed = os->get_ticks_usec() - t0;
		if (elapsed < PASS_USEC) {
			os->delay_usec(PASS_USEC - elapsed);
		}
	}
}
