#pragma once

// A stream that compresses or decompresses what is written into it (gzip or
// zlib container); the transformed bytes wait in a ring buffer until read.

#include "core/io/stream_peer.h"
#include "core/templates/ring_buffer.h"

class StreamPeerGZIP : public StreamPeer {
	ZVCLASS(StreamPeerGZIP, StreamPeer);

private:
	void *ctx = nullptr; // The zlib stream record; null while idle.
	bool compressing = true;
	RingBuffer<uint8_t> ring;
	Vector<uint8_t> scratch;

	Error _process(uint8_t *p_dst, int p_dst_size, const uint8_t *p_src, int p_src_size, int &r_consumed, int &r_out, bool p_close = false);
	void _close();
	Error _start(bool p_compress, bool p_zlib_format, int buffer_size = 65535);

protected:
	static void _bind_methods();

public:
	Error start_compression(bool p_zlib_format, int buffer_size = 65535);
	Error start_decompression(bool p_zlib_format, int buffer_size = 65535);

	Error finish();
	void clear();

	virtual Error put_data(const uint8_t *p_data, int p_bytes) override;
	virtual Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;

	virtual Error get_data(uint8_t *p_buffer, int p_bytes) override;
	virtual Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;

	virtual int get_available_bytes() const override;

	StreamPeerGZIP();
	~StreamPeerGZIP();
};
