#include "core/io/stream_peer_gzip.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace {

std::string sample_text(size_t p_size) {
	std::string out;
	uint32_t x = 12345;
	while (out.size() < p_size) {
		x = x * 1103515245 + 12345;
		out += "word" + std::to_string((x >> 16) % 50) + " ";
	}
	out.resize(p_size);
	return out;
}

std::string random_bytes(size_t p_size) {
	std::string out(p_size, '\0');
	uint32_t x = 99;
	for (char &c : out) {
		x = x * 1664525 + 1013904223;
		c = (char)(x >> 24);
	}
	return out;
}

std::string drain(const Ref<StreamPeerGZIP> &p_peer) {
	std::string out(p_peer->get_available_bytes(), '\0');
	int got = 0;
	EXPECT_EQ(p_peer->get_partial_data((uint8_t *)out.data(), (int)out.size(), got), OK);
	out.resize(got);
	return out;
}

// Inflates with zlib directly; window bits 15 reads the zlib container, 31 gzip.
bool inflate_with_zlib(const std::string &p_in, int p_window_bits, std::string &r_out) {
	z_stream strm = {};
	if (inflateInit2(&strm, p_window_bits) != Z_OK) {
		return false;
	}
	r_out.clear();
	strm.next_in = (Bytef *)p_in.data();
	strm.avail_in = (uInt)p_in.size();
	int ret = Z_OK;
	char buf[4096];
	while (ret == Z_OK) {
		strm.next_out = (Bytef *)buf;
		strm.avail_out = sizeof(buf);
		ret = inflate(&strm, Z_NO_FLUSH);
		r_out.append(buf, sizeof(buf) - strm.avail_out);
		if (ret == Z_BUF_ERROR && strm.avail_in == 0) {
			break;
		}
	}
	inflateEnd(&strm);
	return ret == Z_STREAM_END;
}

std::string deflate_with_zlib(const std::string &p_in, int p_window_bits) {
	z_stream strm = {};
	EXPECT_EQ(deflateInit2(&strm, Z_DEFAULT_COMPRESSION, Z_DEFLATED, p_window_bits, 8, Z_DEFAULT_STRATEGY), Z_OK);
	std::string out(deflateBound(&strm, p_in.size()) + 32, '\0');
	strm.next_in = (Bytef *)p_in.data();
	strm.avail_in = (uInt)p_in.size();
	strm.next_out = (Bytef *)out.data();
	strm.avail_out = (uInt)out.size();
	EXPECT_EQ(deflate(&strm, Z_FINISH), Z_STREAM_END);
	out.resize(strm.total_out);
	deflateEnd(&strm);
	return out;
}

} // namespace

TEST(StreamPeerGZIPTest, CompressesToEitherContainer) {
	struct Case {
		bool zlib_format;
		int window_bits;
		std::string magic;
	};
	const Case cases[] = {
		{ false, 31, std::string("\x1f\x8b\x08", 3) },
		{ true, 15, std::string("\x78\x9c", 2) },
	};
	const std::string text = sample_text(20000);
	for (const Case &c : cases) {
		Ref<StreamPeerGZIP> gz;
		gz.instantiate();
		ASSERT_EQ(gz->start_compression(c.zlib_format), OK);
		ASSERT_EQ(gz->put_data((const uint8_t *)text.data(), (int)text.size()), OK);
		ASSERT_EQ(gz->finish(), OK);
		const std::string packed = drain(gz);
		ASSERT_GT(packed.size(), c.magic.size());
		EXPECT_EQ(packed.substr(0, c.magic.size()), c.magic);
		EXPECT_LT(packed.size(), text.size() / 2);
		std::string back;
		ASSERT_TRUE(inflate_with_zlib(packed, c.window_bits, back));
		EXPECT_EQ(back, text);
		EXPECT_EQ(gz->get_available_bytes(), 0);
	}
}

TEST(StreamPeerGZIPTest, DecompressesInPiecesOfAnySize) {
	const std::string text = sample_text(30000);
	for (bool zlib_format : { false, true }) {
		const std::string packed = deflate_with_zlib(text, zlib_format ? 15 : 31);
		for (size_t piece : { (size_t)1, (size_t)7, (size_t)4096, packed.size() }) {
			SCOPED_TRACE(piece);
			Ref<StreamPeerGZIP> gz;
			gz.instantiate();
			ASSERT_EQ(gz->start_decompression(zlib_format), OK);
			std::string out;
			for (size_t at = 0; at < packed.size(); at += piece) {
				const int n = (int)std::min(piece, packed.size() - at);
				ASSERT_EQ(gz->put_data((const uint8_t *)packed.data() + at, n), OK);
				out += drain(gz);
			}
			EXPECT_EQ(out, text);
			// Decompression ends by itself.
			ErrorCapture capture;
			EXPECT_EQ(gz->finish(), ERR_UNAVAILABLE);
			EXPECT_EQ(capture.last().error, "Condition \"!ctx || !compressing\" is true. Returning: ERR_UNAVAILABLE");
		}
	}
}

TEST(StreamPeerGZIPTest, StartRules) {
	Ref<StreamPeerGZIP> gz;
	gz.instantiate();
	ErrorCapture capture;
	ASSERT_EQ(gz->start_compression(false), OK);
	EXPECT_EQ(gz->start_decompression(false), ERR_ALREADY_IN_USE);
	EXPECT_EQ(capture.last().error, "Condition \"ctx != nullptr\" is true. Returning: ERR_ALREADY_IN_USE");
	gz->clear();
	EXPECT_EQ(gz->start_decompression(false), OK);
	gz->clear();

	for (int size : { 0, -5 }) {
		capture.clear();
		EXPECT_EQ(gz->start_compression(false, size), ERR_INVALID_PARAMETER);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"buffer_size <= 0\" is true. Returning: ERR_INVALID_PARAMETER");
		EXPECT_EQ(capture.last().message, "Invalid buffer size. It should be a positive integer.");
	}
	EXPECT_EQ(gz->start_compression(false, (1 << 30) + 1), ERR_INVALID_PARAMETER);

	// Not started: writes are refused, reads find nothing.
	capture.clear();
	uint8_t b = 0;
	int n = -1;
	EXPECT_EQ(gz->put_partial_data(&b, 1, n), ERR_UNCONFIGURED);
	EXPECT_EQ(capture.last().error, "Parameter \"ctx\" is null.");
	EXPECT_EQ(gz->get_partial_data(&b, 1, n), OK);
	EXPECT_EQ(n, 0);
	EXPECT_EQ(gz->finish(), ERR_UNAVAILABLE);
}

TEST(StreamPeerGZIPTest, SmallRingsMakeNoProgress) {
	const std::string text = sample_text(100);
	struct Case {
		int buffer_size;
		bool works;
	};
	const Case cases[] = { { 1, false }, { 1024, false }, { 1025, true } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.buffer_size);
		Ref<StreamPeerGZIP> gz;
		gz.instantiate();
		ASSERT_EQ(gz->start_compression(false, c.buffer_size), OK);
		int sent = -1;
		EXPECT_EQ(gz->put_partial_data((const uint8_t *)text.data(), (int)text.size(), sent), OK);
		EXPECT_EQ(sent, c.works ? (int)text.size() : 0);
		ErrorCapture capture;
		EXPECT_EQ(gz->put_data((const uint8_t *)text.data(), (int)text.size()), c.works ? OK : ERR_OUT_OF_MEMORY);
		if (!c.works) {
			EXPECT_EQ(capture.last().error, "Condition \"p_bytes != wrote\" is true. Returning: ERR_OUT_OF_MEMORY");
		}
	}
}

TEST(StreamPeerGZIPTest, OutputBeyondTheRingWaitsUntilRead) {
	// 200 KB of zeros pack into a few hundred bytes and expand far past a 4 KiB ring.
	const std::string text(200000, '\0');
	const std::string packed = deflate_with_zlib(text, 31);
	Ref<StreamPeerGZIP> gz;
	gz.instantiate();
	ASSERT_EQ(gz->start_decompression(false, 4096), OK);
	{
		ErrorCapture capture;
		EXPECT_EQ(gz->put_data((const uint8_t *)packed.data(), (int)packed.size()), ERR_OUT_OF_MEMORY);
	}
	std::string out = drain(gz);
	EXPECT_LE(out.size(), 4095u);
	// put_data took some input: start again and go with partial writes this time.
	gz->clear();
	ASSERT_EQ(gz->start_decompression(false, 4096), OK);
	out.clear();
	size_t at = 0;
	for (int guard = 0; guard < 10000 && (at < packed.size() || gz->get_available_bytes() > 0); guard++) {
		int sent = 0;
		ASSERT_EQ(gz->put_partial_data((const uint8_t *)packed.data() + at, (int)(packed.size() - at), sent), OK);
		at += sent;
		out += drain(gz);
	}
	EXPECT_EQ(at, packed.size());
	EXPECT_EQ(out, text);
}

TEST(StreamPeerGZIPTest, ReadsOfMoreThanIsWaiting) {
	Ref<StreamPeerGZIP> gz;
	gz.instantiate();
	const std::string text = "abc";
	const std::string packed = deflate_with_zlib(text, 31);
	ASSERT_EQ(gz->start_decompression(false), OK);
	ASSERT_EQ(gz->put_data((const uint8_t *)packed.data(), (int)packed.size()), OK);
	ASSERT_EQ(gz->get_available_bytes(), 3);
	uint8_t buf[8] = {};
	ErrorCapture capture;
	EXPECT_EQ(gz->get_data(buf, 8), ERR_UNAVAILABLE);
	EXPECT_EQ(capture.last().error, "Condition \"p_bytes != received\" is true. Returning: ERR_UNAVAILABLE");
	EXPECT_EQ(std::string((char *)buf, 3), "abc");
	EXPECT_EQ(gz->get_available_bytes(), 0);
	int got = -1;
	EXPECT_EQ(gz->get_partial_data(buf, -1, got), ERR_INVALID_PARAMETER);
	EXPECT_EQ(gz->put_partial_data(buf, -1, got), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Condition \"p_bytes < 0\" is true. Returning: ERR_INVALID_PARAMETER");

	// Input after the end of the stream is not consumed.
	int sent = -1;
	EXPECT_EQ(gz->put_partial_data((const uint8_t *)packed.data(), (int)packed.size(), sent), OK);
	EXPECT_EQ(sent, 0);
}

TEST(StreamPeerGZIPTest, CorruptOrMismatchedInputFails) {
	const std::string text = sample_text(5000);
	struct Case {
		const char *name;
		std::string input;
		bool zlib_format;
	};
	std::string corrupt = deflate_with_zlib(text, 31);
	for (size_t i = 20; i < 60; i++) {
		corrupt[i] = (char)0xFF;
	}
	const Case cases[] = {
		{ "gzip into zlib", deflate_with_zlib(text, 31), true },
		{ "zlib into gzip", deflate_with_zlib(text, 15), false },
		{ "corrupt", corrupt, false },
		{ "noise", random_bytes(3000), false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Ref<StreamPeerGZIP> gz;
		gz.instantiate();
		ASSERT_EQ(gz->start_decompression(c.zlib_format), OK);
		ErrorCapture capture;
		Error first = OK;
		for (size_t at = 0; at < c.input.size() && first == OK; at += 512) {
			first = gz->put_data((const uint8_t *)c.input.data() + at, (int)std::min<size_t>(512, c.input.size() - at));
		}
		EXPECT_EQ(first, FAILED);
		EXPECT_TRUE(capture.has("Condition \"err != 0 && err != 1\" is true. Returning: FAILED"));
		// Later writes fail too, until clear.
		EXPECT_EQ(gz->put_data((const uint8_t *)"x", 1), FAILED);
		gz->clear();
		EXPECT_EQ(gz->get_available_bytes(), 0);
	}
}
