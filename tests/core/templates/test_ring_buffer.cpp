#include "core/templates/ring_buffer.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> iota_values(int p_from, int p_count) {
	std::vector<int> v;
	for (int i = 0; i < p_count; i++) {
		v.push_back(p_from + i);
	}
	return v;
}

std::vector<int> read_all(RingBuffer<int> &p_ring) {
	std::vector<int> out(p_ring.data_left());
	const int n = p_ring.read(out.data(), (int)out.size());
	EXPECT_EQ(n, (int)out.size());
	return out;
}

TEST(RingBuffer, DefaultRingHoldsNothing) {
	RingBuffer<int> ring;
	EXPECT_EQ(ring.size(), 1);
	EXPECT_EQ(ring.space_left(), 0);
	EXPECT_EQ(ring.data_left(), 0);
	int v = 5;
	EXPECT_EQ(ring.write(&v, 1), 0);
	EXPECT_EQ(ring.read(&v, 1), 0);
}

TEST(RingBuffer, SizeEightAcceptsSevenElements) {
	RingBuffer<int> ring(3);
	const std::vector<int> data = iota_values(1, 7);
	for (int i = 0; i < 7; i++) {
		EXPECT_EQ(ring.write(&data[i], 1), 1);
	}
	int extra = 99;
	EXPECT_EQ(ring.write(&extra, 1), 0);
	EXPECT_EQ(ring.space_left(), 0);
	EXPECT_EQ(ring.data_left(), 7);
	EXPECT_EQ(read_all(ring), data);
	EXPECT_EQ(ring.space_left(), 7);
}

TEST(RingBuffer, PartialWriteAndShortRead) {
	RingBuffer<int> ring(2); // Holds 3.
	const std::vector<int> data = iota_values(10, 5);
	EXPECT_EQ(ring.write(data.data(), 5), 3);

	std::vector<int> out(5, -1);
	EXPECT_EQ(ring.read(out.data(), 5), 3);
	EXPECT_EQ(out, (std::vector<int>{ 10, 11, 12, -1, -1 }));
	EXPECT_EQ(ring.data_left(), 0);
}

TEST(RingBuffer, PeekLeavesReadPositionAlone) {
	RingBuffer<int> ring(3);
	const std::vector<int> data = iota_values(1, 4);
	ring.write(data.data(), 4);

	std::vector<int> out(2);
	EXPECT_EQ(ring.read(out.data(), 2, false), 2);
	EXPECT_EQ(out, (std::vector<int>{ 1, 2 }));
	EXPECT_EQ(ring.data_left(), 4);
	EXPECT_EQ(read_all(ring), data);
}

TEST(RingBuffer, WriteAcrossTheEndWrapsInOrder) {
	RingBuffer<int> ring(3);
	std::vector<int> scratch(6);
	const std::vector<int> first = iota_values(0, 6);
	ring.write(first.data(), 6);
	ring.read(scratch.data(), 6); // Positions now at 6.

	const std::vector<int> second = iota_values(100, 5);
	EXPECT_EQ(ring.write(second.data(), 5), 5); // Slots 6, 7, 0, 1, 2.
	EXPECT_EQ(ring.data_left(), 5);
	EXPECT_EQ(ring.space_left(), 2);
	EXPECT_EQ(read_all(ring), second);
}

TEST(RingBuffer, GrowingWrappedRingKeepsOrder) {
	RingBuffer<int> ring(2); // Size 4.
	std::vector<int> scratch(3);
	const std::vector<int> pre = iota_values(0, 3);
	ring.write(pre.data(), 3);
	ring.read(scratch.data(), 3); // read = write = 3.
	const std::vector<int> data = iota_values(50, 3);
	ring.write(data.data(), 3); // Slots 3, 0, 1: wrapped.

	ring.resize(4); // Size 16.
	EXPECT_EQ(ring.size(), 16);
	EXPECT_EQ(ring.data_left(), 3);
	EXPECT_EQ(ring.space_left(), 12);

	const std::vector<int> more = iota_values(60, 4);
	EXPECT_EQ(ring.write(more.data(), 4), 4);
	std::vector<int> expected = data;
	expected.insert(expected.end(), more.begin(), more.end());
	EXPECT_EQ(read_all(ring), expected);
}

TEST(RingBuffer, GrowingUnwrappedRingMovesNothing) {
	RingBuffer<int> ring(2);
	const std::vector<int> data = iota_values(7, 3);
	ring.write(data.data(), 3);
	ring.resize(3);
	EXPECT_EQ(ring.data_left(), 3);
	EXPECT_EQ(read_all(ring), data);
}

TEST(RingBuffer, ShrinkMasksPositionsIntoTheNewSize) {
	RingBuffer<int> ring(4);
	const std::vector<int> data = iota_values(0, 12);
	std::vector<int> scratch(12);
	ring.write(data.data(), 12);
	ring.read(scratch.data(), 10); // read 10, write 12.
	ring.resize(2); // read 2, write 0: what the masked positions designate.
	EXPECT_EQ(ring.size(), 4);
	EXPECT_EQ(ring.data_left(), 2);
	EXPECT_EQ(ring.space_left(), 1);
	EXPECT_EQ(read_all(ring), (std::vector<int>{ 2, 3 }));
}

struct CopyCase {
	int offset;
	int count;
	int expected_count;
	int first_value;
};

class RingBufferCopyTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(RingBufferCopyTest, CopyPeeksAtOffset) {
	const CopyCase &c = GetParam();
	RingBuffer<int> ring(3);
	std::vector<int> scratch(5);
	const std::vector<int> pre = iota_values(0, 5);
	ring.write(pre.data(), 5);
	ring.read(scratch.data(), 5); // Start near the end so copies wrap.
	const std::vector<int> data = iota_values(20, 6);
	ring.write(data.data(), 6);

	std::vector<int> out(8, -1);
	EXPECT_EQ(ring.copy(out.data(), c.offset, c.count), c.expected_count);
	for (int i = 0; i < c.expected_count; i++) {
		EXPECT_EQ(out[i], c.first_value + i);
	}
	if (c.expected_count < 8) {
		EXPECT_EQ(out[MAX(c.expected_count, 0)], -1);
	}
	EXPECT_EQ(ring.data_left(), 6); // Positions unchanged.
}

INSTANTIATE_TEST_SUITE_P(Cases, RingBufferCopyTest,
		::testing::Values(
				CopyCase{ 0, 4, 4, 20 }, // Within the data.
				CopyCase{ 2, 4, 4, 22 }, // offset + count == data_left.
				CopyCase{ 4, 4, 2, 24 }, // Cut to data_left - offset.
				CopyCase{ 6, 1, 0, 0 }, // offset == data_left.
				CopyCase{ 9, 1, 0, 0 }, // offset beyond the data.
				CopyCase{ -1, 2, 0, 0 }, // Negative offset.
				CopyCase{ 0, 0, 0, 0 }));

TEST(RingBuffer, AdvanceReadSkipsAtMostTheData) {
	RingBuffer<int> ring(3);
	const std::vector<int> data = iota_values(1, 5);
	ring.write(data.data(), 5);
	EXPECT_EQ(ring.advance_read(2), 2);
	EXPECT_EQ(read_all(ring), (std::vector<int>{ 3, 4, 5 }));
	ring.write(data.data(), 5);
	EXPECT_EQ(ring.advance_read(100), 5);
	EXPECT_EQ(ring.data_left(), 0);
}

TEST(RingBuffer, BadPowerIsReportedAndIgnored) {
	RingBuffer<int> ring(2);
	for (int power : { -1, 31, 64 }) {
		ErrorCapture capture;
		ring.resize(power);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().function, "resize");
		EXPECT_EQ(capture.last().error, "Condition \"p_power < 0 || p_power > MAX_POWER\" is true.");
		EXPECT_EQ(capture.last().message, "Ring buffer power must be between 0 and 30.");
		EXPECT_EQ(ring.size(), 4);
	}
}

TEST(RingBuffer, BadPowerAtConstructionGivesTheDefaultRing) {
	ErrorCapture capture;
	RingBuffer<int> ring(-5);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(ring.size(), 1);
	EXPECT_EQ(ring.space_left(), 0);
	EXPECT_EQ(ring.data_left(), 0);
}

TEST(RingBuffer, NullBuffersAreReported) {
	RingBuffer<int> ring(2);
	ErrorCapture capture;
	EXPECT_EQ(ring.write(nullptr, 2), 0);
	EXPECT_EQ(capture.last().error, "Parameter \"p_from\" is null.");
	int v = 1;
	ring.write(&v, 1);
	EXPECT_EQ(ring.read(nullptr, 1), 0);
	EXPECT_EQ(capture.last().error, "Parameter \"p_to\" is null.");
	EXPECT_EQ(ring.copy(nullptr, 0, 1), 0);
	EXPECT_EQ(capture.count(), 3u);
	EXPECT_EQ(ring.data_left(), 1);
}

TEST(RingBuffer, StereoFramesAreCopiedWhole) {
	struct Frame {
		float left = 0;
		float right = 0;
	};
	RingBuffer<Frame> ring(2);
	Frame in[2] = { { 1.0f, -1.0f }, { 0.5f, -0.5f } };
	EXPECT_EQ(ring.write(in, 2), 2);
	Frame out[2];
	EXPECT_EQ(ring.read(out, 2), 2);
	EXPECT_EQ(out[1].left, 0.5f);
	EXPECT_EQ(out[1].right, -0.5f);
}

} // namespace
