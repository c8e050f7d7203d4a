// Feeds arbitrary bytes to the remote debugger's packet reader as if they came from a
// front end over the socket, split into passes of varying size, then hands every
// message it accepted to the record readers. Checks what the reader promises: no
// crash, hang, over-read or unbounded allocation; only Arrays are queued; records
// either load or are refused with a report, and those that load write back.

#include "core/debugger/debugger_marshalls.h"
#include "core/debugger/remote_debugger_peer.h"
#include "core/debugger/servers_debugger.h"
#include "core/os/memory.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "fuzz/fuzz_setup.h"

#include <cstdint>
#include <cstdlib>
#include <deque>

namespace {

// The bytes arrive in pieces whose sizes the input itself picks.
class FuzzLink : public RemoteDebuggerStreamLink {
public:
	std::deque<uint8_t> arrived;

	void poll() override {}
	bool is_connected() override { return true; }
	bool can_read() override { return !arrived.empty(); }
	bool can_write() override { return true; }
	int get_available_bytes() override { return (int)arrived.size(); }
	Error put_partial_data(const uint8_t *, int p_bytes, int &r_sent) override {
		r_sent = p_bytes;
		return OK;
	}
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override {
		r_received = 0;
		while (r_received < p_bytes && !arrived.empty()) {
			p_buffer[r_received++] = arrived.front();
			arrived.pop_front();
		}
		return OK;
	}
	void disconnect() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static bool ready = (set_print_error_enabled(false), StringName::setup(), fuzz_register_value_types(), true); // The reports would flood the output.
	(void)ready;
	if (p_size < 1 || p_size > (1 << 20)) {
		return 0;
	}

	// A fresh peer per run, so no half-read packet carries over.
	FuzzLink *link = memnew(FuzzLink);
	Ref<RemoteDebuggerPeerTCP> peer = Ref<RemoteDebuggerPeerTCP>(memnew(RemoteDebuggerPeerTCP(link, false)));

	const size_t chunk = 1 + p_data[0] % 64;
	size_t pos = 1;
	int passes = 0;
	while (pos < p_size) {
		const size_t n = MIN(chunk, p_size - pos);
		link->arrived.insert(link->arrived.end(), p_data + pos, p_data + pos + n);
		pos += n;
		peer->network_pass();
		passes++;
		while (peer->has_message()) {
			const Array msg = peer->get_message();
			// Every record reader gets the message and its data part.
			for (const Array &a : { msg, msg.size() == 3 && msg[2].get_type() == Variant::ARRAY ? Array(msg[2]) : Array() }) {
				DebuggerMarshalls::ScriptStackVariable var;
				var.deserialize(a);
				DebuggerMarshalls::ScriptStackDump dump;
				if (dump.deserialize(a)) {
					dump.serialize();
				}
				DebuggerMarshalls::OutputError err;
				if (err.deserialize(a)) {
					err.serialize();
				}
				ServersDebugger::ResourceUsage usage;
				if (usage.deserialize(a)) {
					usage.serialize();
				}
				ServersDebugger::ServersProfilerFrame frame;
				if (frame.deserialize(a)) {
					frame.serialize();
				}
				ServersDebugger::VisualProfilerFrame visual;
				if (visual.deserialize(a)) {
					visual.serialize();
				}
				ServersDebugger::ScriptFunctionSignature signature;
				signature.deserialize(a);
				DebuggerMarshalls::deserialize_key_shortcut(a);
			}
		}
	}
	(void)passes;
	return 0;
}
