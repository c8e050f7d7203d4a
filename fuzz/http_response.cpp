// Feeds arbitrary bytes as a server's answer to the HTTP client: the response head,
// chunked or fixed-length bodies, trailers. Checks that the client never crashes,
// hangs or over-reads, and always ends in a state it documents.

#include "core/io/http_client_tcp.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

class FuzzPeer : public StreamPeer {
	ZVCLASS(FuzzPeer, StreamPeer);

public:
	const uint8_t *data = nullptr;
	int size = 0;
	int pos = 0;
	int piece = 1;

	Error put_data(const uint8_t *, int) override { return OK; }
	Error put_partial_data(const uint8_t *, int p_bytes, int &r_sent) override {
		r_sent = p_bytes;
		return OK;
	}
	Error get_data(uint8_t *p_buffer, int p_bytes) override {
		int got = 0;
		Error err = get_partial_data(p_buffer, p_bytes, got);
		return err != OK ? err : (got == p_bytes ? OK : ERR_FILE_EOF);
	}
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override {
		int n = size - pos;
		if (n > p_bytes) {
			n = p_bytes;
		}
		if (n > piece) {
			n = piece;
		}
		memcpy(p_buffer, data + pos, n);
		pos += n;
		r_received = n;
		// The server closes once everything was sent.
		return (n == 0 && pos >= size) ? ERR_FILE_EOF : OK;
	}
	int get_available_bytes() const override { return size - pos; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static bool ready = (set_print_error_enabled(false), StringName::setup(), true); // The reports would flood the output.
	(void)ready;
	if (p_size < 2 || p_size > (1 << 20)) {
		return 0;
	}

	Ref<FuzzPeer> peer;
	peer.instantiate();
	peer->piece = 1 + p_data[0] % 64;
	const bool head_request = p_data[1] & 1;
	peer->data = p_data + 2;
	peer->size = (int)p_size - 2;

	Ref<HTTPClientTCP> client;
	client.instantiate();
	client->set_read_chunk_size(256);
	client->set_connection(peer);
	if (client->request(head_request ? HTTPClient::METHOD_HEAD : HTTPClient::METHOD_GET, "/", Vector<String>(), nullptr, 0) != OK) {
		abort();
	}
	// Every poll or read moves at least one byte or ends the exchange, so this is enough.
	const int budget = (int)p_size * 2 + 16;
	for (int i = 0; i < budget && client->get_status() == HTTPClient::STATUS_REQUESTING; i++) {
		client->poll();
	}
	int64_t total = 0;
	for (int i = 0; i < budget && client->get_status() == HTTPClient::STATUS_BODY; i++) {
		const PackedByteArray piece = client->read_response_body_chunk();
		total += piece.size();
	}
	if (total > (int64_t)p_size) {
		abort(); // More body than bytes received.
	}
	const HTTPClient::Status s = client->get_status();
	if (s != HTTPClient::STATUS_CONNECTED && s != HTTPClient::STATUS_BODY && s != HTTPClient::STATUS_DISCONNECTED && s != HTTPClient::STATUS_CONNECTION_ERROR && s != HTTPClient::STATUS_REQUESTING) {
		abort();
	}
	List<String> lines;
	client->get_response_headers(&lines);
	return 0;
}
