#include "core/debugger/remote_debugger_peer.h"

#include "core/io/ip.h"
#include "core/io/stream_peer_tcp.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"

namespace {

// The framing's view of a TCP stream: zero time-out waits, partial reads and writes.
class TCPStreamLink : public RemoteDebuggerStreamLink {
public:
	Ref<StreamPeerTCP> stream;

	explicit TCPStreamLink(const Ref<StreamPeerTCP> &p_stream) :
			stream(p_stream) {}

	void poll() override { stream->poll(); }
	bool is_connected() override { return stream->get_status() == StreamPeerTCP::STATUS_CONNECTED; }
	bool can_read() override { return stream->wait(NetSocket::POLL_TYPE_IN, 0) == OK; }
	bool can_write() override { return stream->wait(NetSocket::POLL_TYPE_OUT, 0) == OK; }
	int get_available_bytes() override { return stream->get_available_bytes(); }
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override { return stream->put_partial_data(p_data, p_bytes, r_sent); }
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override { return stream->get_partial_data(p_buffer, p_bytes, r_received); }
	void disconnect() override { stream->disconnect_from_host(); }
};

} // namespace

RemoteDebuggerPeerTCP::RemoteDebuggerPeerTCP() {
	_init_buffers();
	Ref<StreamPeerTCP> stream;
	stream.instantiate();
	link = memnew(TCPStreamLink(stream));
}

RemoteDebuggerPeerTCP::RemoteDebuggerPeerTCP(const Ref<StreamPeerTCP> &p_stream) {
	_init_buffers();
	if (p_stream.is_valid()) {
		link = memnew(TCPStreamLink(p_stream));
		connected = true;
		running = true;
		thread.start(_thread_func, this);
	} else {
		Ref<StreamPeerTCP> stream;
		stream.instantiate();
		link = memnew(TCPStreamLink(stream));
	}
}

Error RemoteDebuggerPeerTCP::connect_to_host(const String &p_host, uint16_t p_port) {
	TCPStreamLink *tcp = static_cast<TCPStreamLink *>(link);
	IPAddress ip;
	if (p_host.is_valid_ip_address()) {
		ip = p_host;
	} else if (IP::get_singleton()) {
		ip = IP::get_singleton()->resolve_hostname(p_host);
	}

	int port = p_port;
	const int tries = 6;
	const int waits[tries] = { 1, 10, 100, 1000, 1000, 1000 };

	Error err = tcp->stream->connect_to_host(ip, port);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Remote Debugger: Unable to connect to host '%s:%d'.", p_host, port));

	for (int i = 0; i < tries; i++) {
		tcp->stream->poll();
		if (tcp->stream->get_status() == StreamPeerTCP::STATUS_CONNECTED) {
			print_verbose("Remote Debugger: Connected!");
			break;
		}
		const int ms = waits[i];
		OS::get_singleton()->delay_usec(ms * 1000);
		print_verbose("Remote Debugger: Connection failed with status: '" + String::num_int64(tcp->stream->get_status()) + "', retrying in " + String::num_int64(ms) + " msec.");
	}

	if (tcp->stream->get_status() != StreamPeerTCP::STATUS_CONNECTED) {
		ERR_PRINT(vformat("Remote Debugger: Unable to connect. Status: %s.", String::num_int64(tcp->stream->get_status())));
		return FAILED;
	}
	connected = true;
	running = true;
	thread.start(_thread_func, this);
	return OK;
}

RemoteDebuggerPeer *RemoteDebuggerPeerTCP::create(const String &p_uri) {
	ERR_FAIL_COND_V(!p_uri.begins_with("tcp://"), nullptr);

	String debug_host = p_uri.replace("tcp://", "");
	uint16_t debug_port = 6007;

	if (debug_host.contains(":")) {
		const int sep_pos = debug_host.rfind_char(':');
		// Higher bits are dropped, as the 16-bit port field does.
		debug_port = (uint16_t)debug_host.substr(sep_pos + 1).to_int();
		debug_host = debug_host.substr(0, sep_pos);
	}

	RemoteDebuggerPeerTCP *peer = memnew(RemoteDebuggerPeerTCP);
	Error err = peer->connect_to_host(debug_host, debug_port);
	if (err != OK) {
		memdelete(peer);
		return nullptr;
	}
	return peer;
}
