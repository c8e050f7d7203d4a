#include "core/io/stream_peer_gzip.h"

#include "core/io/zip_io.h"
#include "core/object/class_db.h"

#include <zlib.h>

void StreamPeerGZIP::_bind_methods() {
	ClassDB::bind_method(D_METHOD("start_compression", "use_zlib", "buffer_size"), &StreamPeerGZIP::start_compression, DEFVAL(false), DEFVAL(65535));
	ClassDB::bind_method(D_METHOD("start_decompression", "use_zlib", "buffer_size"), &StreamPeerGZIP::start_decompression, DEFVAL(false), DEFVAL(65535));
	ClassDB::bind_method(D_METHOD("finish"), &StreamPeerGZIP::finish);
	ClassDB::bind_method(D_METHOD("clear"), &StreamPeerGZIP::clear);
}

StreamPeerGZIP::StreamPeerGZIP() {
}

StreamPeerGZIP::~StreamPeerGZIP() {
	_close();
}

void StreamPeerGZIP::_close() {
	if (ctx) {
		z_stream *strm = (z_stream *)ctx;
		if (compressing) {
			deflateEnd(strm);
		} else {
			inflateEnd(strm);
		}
		memfree(strm);
		ctx = nullptr;
	}
}

void StreamPeerGZIP::clear() {
	_close();
	ring.advance_read(ring.data_left());
	scratch.clear();
}

Error StreamPeerGZIP::start_compression(bool p_zlib_format, int buffer_size) {
	return _start(true, p_zlib_format, buffer_size);
}

Error StreamPeerGZIP::start_decompression(bool p_zlib_format, int buffer_size) {
	return _start(false, p_zlib_format, buffer_size);
}

Error StreamPeerGZIP::_start(bool p_compress, bool p_zlib_format, int buffer_size) {
	ERR_FAIL_COND_V(ctx != nullptr, ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V_MSG(buffer_size <= 0, ERR_INVALID_PARAMETER, "Invalid buffer size. It should be a positive integer.");
	// The ring holds at most 2^30 bytes.
	ERR_FAIL_COND_V(buffer_size > (1 << 30), ERR_INVALID_PARAMETER);
	clear();
	compressing = p_compress;
	// The smallest power of two not below the asked size.
	int power = 0;
	for (unsigned int v = (unsigned int)(buffer_size - 1); v != 0; v >>= 1) {
		power++;
	}
	ring.resize(power);
	scratch.resize(1024);
	z_stream &strm = *(z_stream *)memalloc(sizeof(z_stream));
	memset(&strm, 0, sizeof(z_stream));
	ctx = &strm;
	strm.next_in = Z_NULL;
	strm.avail_in = 0;
	strm.zalloc = zipio_alloc;
	strm.zfree = zipio_free;
	strm.opaque = Z_NULL;
	int window_bits = p_zlib_format ? 15 : (15 + 16);
	int err = Z_OK;
	int level = Z_DEFAULT_COMPRESSION;
	if (compressing) {
		err = deflateInit2(&strm, level, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
	} else {
		err = inflateInit2(&strm, window_bits);
	}
	ERR_FAIL_COND_V(err != 0, FAILED);
	return OK;
}

Error StreamPeerGZIP::_process(uint8_t *p_dst, int p_dst_size, const uint8_t *p_src, int p_src_size, int &r_consumed, int &r_out, bool p_close) {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	z_stream &strm = *(z_stream *)ctx;
	strm.avail_in = p_src_size;
	strm.avail_out = p_dst_size;
	strm.next_in = (Bytef *)p_src;
	strm.next_out = (Bytef *)p_dst;
	int flush = p_close ? Z_FINISH : Z_NO_FLUSH;
	if (compressing) {
		int err = deflate(&strm, flush);
		ERR_FAIL_COND_V(err != (p_close ? 1 : 0), FAILED);
	} else {
		int err = inflate(&strm, flush);
		ERR_FAIL_COND_V(err != 0 && err != 1, FAILED);
	}
	r_out = p_dst_size - strm.avail_out;
	r_consumed = p_src_size - strm.avail_in;
	return OK;
}

Error StreamPeerGZIP::put_data(const uint8_t *p_data, int p_bytes) {
	int wrote = 0;
	Error err = put_partial_data(p_data, p_bytes, wrote);
	if (err != OK) {
		return err;
	}
	ERR_FAIL_COND_V(p_bytes != wrote, ERR_OUT_OF_MEMORY);
	return OK;
}

Error StreamPeerGZIP::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(p_bytes < 0, ERR_INVALID_PARAMETER);

	// The output area only grows: to the largest single write.
	if (scratch.size() < p_bytes) {
		scratch.resize(p_bytes);
	}

	r_sent = 0;
	// Writing pauses while the ring has 1024 free bytes or fewer, until output is read.
	while (r_sent < p_bytes && ring.space_left() > 1024) {
		int sent = 0;
		int to_write = 0;
		Error err = _process(scratch.ptrw(), MIN(scratch.size(), ring.space_left()), p_data + r_sent, p_bytes - r_sent, sent, to_write);
		if (err != OK) {
			return err;
		}
		r_sent += sent;

		// Nothing moved: zlib needs more room or more input than it has now.
		if (sent == 0 && to_write == 0) {
			return OK;
		}
		if (to_write) {
			int wrote = ring.write(scratch.ptr(), to_write);
			ERR_FAIL_COND_V(wrote != to_write, ERR_BUG);
		}
	}
	return OK;
}

Error StreamPeerGZIP::get_data(uint8_t *p_buffer, int p_bytes) {
	int received = 0;
	Error err = get_partial_data(p_buffer, p_bytes, received);
	if (err != OK) {
		return err;
	}
	ERR_FAIL_COND_V(p_bytes != received, ERR_UNAVAILABLE);
	return OK;
}

Error StreamPeerGZIP::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	ERR_FAIL_COND_V(p_bytes < 0, ERR_INVALID_PARAMETER);

	r_received = MIN(p_bytes, ring.data_left());
	if (r_received == 0) {
		return OK;
	}
	int received = ring.read(p_buffer, r_received);
	ERR_FAIL_COND_V(received != r_received, ERR_BUG);
	return OK;
}

int StreamPeerGZIP::get_available_bytes() const {
	return ring.data_left();
}

Error StreamPeerGZIP::finish() {
	ERR_FAIL_COND_V(!ctx || !compressing, ERR_UNAVAILABLE);
	if (scratch.size() < get_available_bytes()) {
		scratch.resize(get_available_bytes());
	}
	int consumed = 0;
	int to_write = 0;
	Error err = _process(scratch.ptrw(), scratch.size(), nullptr, 0, consumed, to_write, true);
	if (err != OK) {
		return err;
	}
	int wrote = ring.write(scratch.ptr(), to_write);
	ERR_FAIL_COND_V(wrote != to_write, ERR_OUT_OF_MEMORY);
	return OK;
}
