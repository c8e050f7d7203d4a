#include "core/math/random_number_generator.h"
#include "core/object/class_db.h"

#include "test_error_capture.h"
#include "tests/core/os/test_os_double.h"

#include <gtest/gtest.h>

// New generators seed themselves from the OS clock, so every test runs with a
// test OS whose clock it controls.
class RandomNumberGeneratorTest : public testing::Test {
protected:
	TestOS *os = nullptr;

	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		if (!ClassDB::class_exists("RandomNumberGenerator")) {
			ClassDB::register_class<RandomNumberGenerator>();
		}
		os = new TestOS;
		os->now_usec = 123456789;
	}
	void TearDown() override { delete os; }

	static Ref<RandomNumberGenerator> make(uint64_t p_seed) {
		Ref<RandomNumberGenerator> rng;
		rng.instantiate();
		rng->set_seed(p_seed);
		return rng;
	}
};

TEST_F(RandomNumberGeneratorTest, NewInstanceSeedsFromClockOnDefaultStream) {
	Ref<RandomNumberGenerator> rng;
	rng.instantiate();

	// randomize mixes (unix seconds + ticks) with the state of the default seed.
	RandomPCG reference;
	const uint64_t expected = (0 + os->now_usec) * reference.get_state() + 1442695040888963407ULL;
	EXPECT_EQ(rng->get_seed(), expected);
	EXPECT_NE(rng->get_seed(), 12047754176567800795ULL);

	RandomPCG same(expected);
	for (int i = 0; i < 8; i++) {
		EXPECT_EQ(rng->randi(), same.rand());
	}
}

TEST_F(RandomNumberGeneratorTest, SameSeedGivesSameDrawsInOrder) {
	Ref<RandomNumberGenerator> a = make(42);
	Ref<RandomNumberGenerator> b = make(42);
	PackedFloat32Array weights;
	weights.push_back(1.0f);
	weights.push_back(3.0f);
	weights.push_back(0.0f);
	for (int i = 0; i < 50; i++) {
		ASSERT_EQ(a->randi(), b->randi());
		ASSERT_EQ(a->randf(), b->randf());
		ASSERT_EQ(a->randfn(), b->randfn());
		ASSERT_EQ(a->randf_range(-3.0f, 7.5f), b->randf_range(-3.0f, 7.5f));
		ASSERT_EQ(a->randi_range(-10, 10), b->randi_range(-10, 10));
		ASSERT_EQ(a->rand_weighted(weights), b->rand_weighted(weights));
	}
}

TEST_F(RandomNumberGeneratorTest, DrawsMatchTheUnderlyingGenerator) {
	Ref<RandomNumberGenerator> rng = make(7);
	RandomPCG pcg(7);
	EXPECT_EQ(rng->randi(), pcg.rand());
	EXPECT_EQ(rng->randf(), pcg.randf());
	// The default mean and deviation are 0 and 1, in single precision.
	EXPECT_EQ(rng->randfn(), pcg.randfn(0.0f, 1.0f));
	EXPECT_EQ(rng->randfn(5.0f, 2.0f), pcg.randfn(5.0f, 2.0f));
	EXPECT_EQ(rng->randf_range(1.0f, 2.0f), pcg.random_float32_range(1.0f, 2.0f));
	EXPECT_EQ(rng->randi_range(1, 100), pcg.random_int_range(1, 100));
}

TEST_F(RandomNumberGeneratorTest, StateRoundTripRepeatsDraws) {
	Ref<RandomNumberGenerator> rng = make(99);
	rng->randi();
	const uint64_t saved = rng->get_state();
	uint32_t first[5];
	for (uint32_t &v : first) {
		v = rng->randi();
	}
	rng->set_state(saved);
	for (uint32_t v : first) {
		EXPECT_EQ(rng->randi(), v);
	}
	// Draws and state writes never change the stored seed.
	EXPECT_EQ(rng->get_seed(), 99u);
}

TEST_F(RandomNumberGeneratorTest, SeedThenStateReproducesSavedGenerator) {
	Ref<RandomNumberGenerator> a = make(5);
	for (int i = 0; i < 10; i++) {
		a->randi();
	}
	Ref<RandomNumberGenerator> b = make(123);
	b->set_seed(a->get_seed());
	b->set_state(a->get_state());
	for (int i = 0; i < 10; i++) {
		EXPECT_EQ(a->randi(), b->randi());
	}
	// Setting only the seed restarts the sequence from its beginning.
	Ref<RandomNumberGenerator> c = make(5);
	b->set_seed(5);
	EXPECT_EQ(b->randi(), c->randi());
}

TEST_F(RandomNumberGeneratorTest, IntRangeOrderAndDegenerateRange) {
	Ref<RandomNumberGenerator> a = make(11);
	Ref<RandomNumberGenerator> b = make(11);
	for (int i = 0; i < 20; i++) {
		const int v = a->randi_range(10, 1);
		EXPECT_EQ(v, b->randi_range(1, 10));
		EXPECT_GE(v, 1);
		EXPECT_LE(v, 10);
	}
	const uint64_t state = a->get_state();
	EXPECT_EQ(a->randi_range(3, 3), 3);
	EXPECT_EQ(a->get_state(), state);
}

TEST_F(RandomNumberGeneratorTest, SeedKeepsAll64Bits) {
	Ref<RandomNumberGenerator> rng = make(0);
	rng->set_seed((uint64_t)(int64_t)-1);
	EXPECT_EQ(rng->get_seed(), 18446744073709551615ULL);
	EXPECT_EQ((int64_t)rng->get_seed(), -1);
}

TEST_F(RandomNumberGeneratorTest, WeightedDraws) {
	Ref<RandomNumberGenerator> rng = make(3);
	PackedFloat32Array only_first;
	only_first.push_back(1.0f);
	only_first.push_back(0.0f);
	only_first.push_back(0.0f);
	PackedFloat32Array zeros;
	zeros.push_back(0.0f);
	zeros.push_back(0.0f);
	ErrorCapture capture;
	for (int i = 0; i < 20; i++) {
		EXPECT_EQ(rng->rand_weighted(only_first), 0);
		EXPECT_EQ(rng->rand_weighted(zeros), -1);
	}
	EXPECT_TRUE(capture.empty());

	EXPECT_EQ(rng->rand_weighted(PackedFloat32Array()), -1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Weights array is empty.");
}

TEST_F(RandomNumberGeneratorTest, RandomizeUsesTheClock) {
	Ref<RandomNumberGenerator> rng = make(1);
	const uint64_t state = rng->get_state();
	os->now_usec = 1000;
	rng->randomize();
	EXPECT_EQ(rng->get_seed(), 1000 * state + 1442695040888963407ULL);
}

TEST_F(RandomNumberGeneratorTest, ScriptCallsReachTheGenerator) {
	Ref<RandomNumberGenerator> rng = make(0);
	RandomPCG reference(77);
	rng->call("set_seed", (int64_t)77);
	EXPECT_EQ((int64_t)rng->call("get_seed"), 77);
	EXPECT_EQ((int64_t)rng->call("randi"), (int64_t)reference.rand());
	// "randfn" defaults to mean 0 and deviation 1.
	EXPECT_EQ((double)rng->call("randfn"), (double)reference.randfn(0.0f, 1.0f));
	EXPECT_EQ((int64_t)rng->call("randi_range", 3, 3), 3);

	// "set_seed"(-1) keeps all 64 bits; "get_seed" reads them back as -1.
	rng->call("set_seed", (int64_t)-1);
	EXPECT_EQ(rng->get_seed(), 18446744073709551615ULL);
	EXPECT_EQ((int64_t)rng->call("get_seed"), -1);

	// Properties: "seed" then "state" reproduce a generator.
	bool valid = false;
	rng->set("seed", 5, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ((int64_t)rng->get("seed"), 5);
	const int64_t state = rng->get("state");
	const int64_t first = rng->call("randi");
	rng->set("state", state);
	EXPECT_EQ((int64_t)rng->call("randi"), first);
}
