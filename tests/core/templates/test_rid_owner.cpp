#include "core/templates/rid_owner.h"

#include "core/string/print_string.h"
#include "core/string/ustring.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Record {
	static inline int live = 0;
	int value = 0;

	Record() { live++; }
	explicit Record(int p_value) :
			value(p_value) { live++; }
	Record(const Record &p_other) :
			value(p_other.value) { live++; }
	~Record() { live--; }
};

// 16 bytes, so a 64-byte chunk holds exactly 4.
struct Small {
	uint64_t a = 0;
	uint64_t b = 0;
};

uint32_t validator_of(const RID &p_rid) {
	return uint32_t(p_rid.get_id() >> 32);
}

uint32_t index_of(const RID &p_rid) {
	return uint32_t(p_rid.get_id() & 0xFFFFFFFF);
}

// Collects print_error output.
class PrintCapture {
	PrintHandlerList handler;

	static void _print(void *p_userdata, const String &p_string, bool p_error, bool p_rich) {
		(void)p_rich;
		if (p_error) {
			((PrintCapture *)p_userdata)->errors.push_back(p_string.utf8().get_data());
		}
	}

public:
	std::vector<std::string> errors;

	PrintCapture() {
		handler.printfunc = _print;
		handler.userdata = this;
		add_print_handler(&handler);
	}
	~PrintCapture() { remove_print_handler(&handler); }
};

TEST(RID, NullAndComparisons) {
	RID null_rid;
	EXPECT_TRUE(null_rid.is_null());
	EXPECT_FALSE(null_rid.is_valid());
	EXPECT_EQ(null_rid.get_id(), 0u);
	RID a = RID::from_uint64(5);
	RID b = RID::from_uint64((uint64_t(3) << 32) | 1);
	EXPECT_TRUE(a.is_valid());
	EXPECT_EQ(b.get_local_index(), 1u);
	EXPECT_LT(a, b);
	EXPECT_NE(a, b);
	EXPECT_EQ(a, RID::from_uint64(5));
}

TEST(RIDAlloc, ValidatorComesFromTheSharedCounter) {
	RID_Alloc<Record> owner;
	const uint64_t before = RID_AllocBase::generate_id(); // Consumes one value.
	RID rid = owner.create_rid(Record(7));
	EXPECT_EQ(index_of(rid), 0u);
	EXPECT_EQ(validator_of(rid), uint32_t(((before + 1) % 2147483647ULL) + 1));
	EXPECT_EQ(owner.get_or_null(rid)->value, 7);
	owner.free(rid);
}

TEST(RIDAlloc, FreedSlotIsReusedWithANewValidator) {
	RID_Alloc<Record> owner;
	RID first = owner.create_rid(Record(1));
	RID second = owner.create_rid(Record(2));
	EXPECT_EQ(index_of(second), 1u);
	owner.free(first);

	ErrorCapture capture;
	RID third = owner.create_rid(Record(3));
	EXPECT_EQ(index_of(third), 0u);
	EXPECT_NE(validator_of(third), validator_of(first));
	EXPECT_EQ(owner.get_or_null(first), nullptr); // Stale: silent.
	EXPECT_FALSE(owner.owns(first));
	EXPECT_TRUE(owner.owns(third));
	EXPECT_EQ(owner.get_or_null(third)->value, 3);
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(owner.get_rid_count(), 2u);
	owner.free(second);
	owner.free(third);
	EXPECT_EQ(owner.get_rid_count(), 0u);
}

TEST(RIDAlloc, ReservedSlotIsOwnedButNotUsable) {
	RID_Alloc<Record> owner;
	RID rid = owner._allocate_rid();
	EXPECT_TRUE(owner.owns(rid));
	{
		ErrorCapture capture;
		EXPECT_EQ(owner.get_or_null(rid), nullptr);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Method/function failed. Returning: nullptr");
		EXPECT_EQ(capture.last().message, "Attempting to use an uninitialized RID");
		EXPECT_EQ(capture.last().function, "get_or_null");
	}
	{
		ErrorCapture capture;
		owner.free(rid);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Method/function failed.");
		EXPECT_EQ(capture.last().message, "Attempted to free an uninitialized or invalid RID");
		EXPECT_EQ(capture.last().function, "free");
		EXPECT_TRUE(owner.owns(rid));
	}
	const int live_before = Record::live;
	owner.initialize_rid(rid, Record(5));
	EXPECT_EQ(Record::live, live_before + 1);
	EXPECT_EQ(owner.get_or_null(rid)->value, 5);
	owner.free(rid);
	EXPECT_EQ(Record::live, live_before);
}

TEST(RIDAlloc, InitializingTwiceOrWronglyConstructsNothing) {
	RID_Alloc<Record> owner;
	RID rid = owner.create_rid(Record(1));
	const int live_before = Record::live;
	{
		ErrorCapture capture;
		owner.initialize_rid(rid, Record(2));
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.errors[0].error, "Method/function failed. Returning: nullptr");
		EXPECT_EQ(capture.errors[0].message, "Initializing already initialized RID");
		EXPECT_EQ(capture.errors[0].function, "get_or_null");
		EXPECT_EQ(capture.errors[1].error, "Parameter \"mem\" is null.");
		EXPECT_EQ(capture.errors[1].function, "initialize_rid");
		EXPECT_EQ(owner.get_or_null(rid)->value, 1);
		EXPECT_EQ(Record::live, live_before);
	}

	RID reserved = owner._allocate_rid();
	const RID wrong = RID::from_uint64((uint64_t(validator_of(reserved) ^ 1) << 32) | index_of(reserved));
	{
		ErrorCapture capture;
		owner.initialize_rid(wrong);
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.errors[0].message, "Attempting to initialize the wrong RID");
		EXPECT_EQ(capture.errors[1].error, "Parameter \"mem\" is null.");
	}
	for (const RID &bad : { RID(), RID::from_uint64((uint64_t(1) << 32) | 5000000) }) {
		ErrorCapture capture;
		owner.initialize_rid(bad);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Parameter \"mem\" is null.");
		EXPECT_EQ(capture.last().function, "initialize_rid");
	}
	EXPECT_EQ(Record::live, live_before);
	owner.initialize_rid(reserved);
	owner.free(reserved);
	owner.free(rid);
}

TEST(RIDAlloc, NullAndOutOfRangeLookups) {
	RID_Alloc<Record> owner;
	RID rid = owner.create_rid();
	const RID beyond = RID::from_uint64((uint64_t(validator_of(rid)) << 32) | 999999);
	{
		ErrorCapture capture;
		EXPECT_EQ(owner.get_or_null(RID()), nullptr);
		EXPECT_EQ(owner.get_or_null(beyond), nullptr);
		EXPECT_FALSE(owner.owns(RID()));
		EXPECT_FALSE(owner.owns(beyond));
		EXPECT_TRUE(capture.empty());
	}
	{
		ErrorCapture capture;
		owner.free(beyond);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Method/function failed.");
		EXPECT_EQ(capture.last().message, "");
	}
	{
		// Right slot, wrong validator.
		ErrorCapture capture;
		const RID stale = RID::from_uint64((uint64_t(validator_of(rid) ^ 2) << 32) | index_of(rid));
		owner.free(stale);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Method/function failed.");
		EXPECT_NE(owner.get_or_null(rid), nullptr);
	}
	owner.free(rid);
}

TEST(RIDAlloc, ListsOwnedRidsInSlotOrder) {
	RID_Alloc<Record> owner;
	RID a = owner.create_rid();
	RID b = owner._allocate_rid();
	RID c = owner.create_rid();
	owner.free(a);
	LocalVector<RID> owned = owner.list_owned_rids();
	ASSERT_EQ(owned.size(), 2u);
	// Reserved slots keep bit 31 in the listed validator.
	EXPECT_EQ(owned[0].get_id(), b.get_id() | (uint64_t(0x80000000) << 32));
	EXPECT_EQ(owned[1], c);
	owner.initialize_rid(b);
	owner.free(b);
	owner.free(c);
}

TEST(RIDAlloc, ManyChunksStayValid) {
	RID_Alloc<Small> owner(64); // 4 per chunk.
	std::vector<RID> rids;
	for (int i = 0; i < 50; i++) {
		rids.push_back(owner.create_rid(Small{ uint64_t(i), 0 }));
	}
	const Small *first = owner.get_or_null(rids[0]);
	for (int i = 0; i < 50; i++) {
		EXPECT_EQ(owner.get_or_null(rids[i])->a, uint64_t(i));
	}
	EXPECT_EQ(first, owner.get_or_null(rids[0])); // Chunks never move.
	for (int i = 0; i < 50; i += 2) {
		owner.free(rids[i]);
	}
	EXPECT_EQ(owner.get_rid_count(), 25u);
	// Freed slots come back last-freed-first.
	RID again = owner.create_rid();
	EXPECT_EQ(index_of(again), index_of(rids[48]));
	owner.free(again);
	for (int i = 1; i < 50; i += 2) {
		owner.free(rids[i]);
	}
}

TEST(RIDAlloc, ThreadSafeOwnerStopsAtItsElementLimit) {
	// At most 8 elements, 4 per chunk: 3 chunks reserved, so 12 fit.
	RID_Alloc<Small, true> owner(64, 8);
	std::vector<RID> rids;
	for (int i = 0; i < 12; i++) {
		rids.push_back(owner.create_rid());
		EXPECT_TRUE(rids.back().is_valid());
	}
	{
		ErrorCapture capture;
		EXPECT_TRUE(owner._allocate_rid().is_null());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Method/function failed. Returning: RID()");
		EXPECT_EQ(capture.last().message, "Element limit reached.");
		EXPECT_EQ(capture.last().function, "_allocate_rid");
	}
	owner.set_description("Small");
	{
		ErrorCapture capture;
		EXPECT_TRUE(owner._allocate_rid().is_null());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, "Element limit for RID of type 'Small' reached.");
	}
	owner.free(rids[3]);
	EXPECT_TRUE(owner.create_rid().is_valid()); // A freed slot is usable again.
	for (const RID &rid : owner.list_owned_rids()) {
		owner.free(rid);
	}
	EXPECT_EQ(owner.get_rid_count(), 0u);
}

TEST(RIDAlloc, PointerOwnerStoresPointers) {
	int a = 1;
	int b = 2;
	RID_Alloc<int *> owner;
	RID rid = owner.create_rid(&a);
	EXPECT_EQ(owner.get_or_null(rid), &a);
	owner.replace(rid, &b);
	EXPECT_EQ(owner.get_or_null(rid), &b);

	ErrorCapture capture;
	owner.replace(RID::from_uint64(uint64_t(7) << 32), &a);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Parameter \"ptr\" is null.");
	EXPECT_EQ(capture.last().function, "replace");
	owner.free(rid);
	EXPECT_EQ(owner.get_or_null(rid), nullptr);
}

TEST(RIDAlloc, LeakedRecordsAreReportedAndDestroyed) {
	const int live_before = Record::live;
	PrintCapture prints;
	{
		RID_Alloc<Record> owner;
		owner.set_description("Record");
		owner.create_rid();
		owner.create_rid();
		owner.create_rid();
		owner._allocate_rid(); // Reserved: counted, not destroyed.
		RID freed = owner.create_rid();
		owner.free(freed);
		EXPECT_EQ(Record::live, live_before + 3);
	}
	EXPECT_EQ(Record::live, live_before);
	ASSERT_EQ(prints.errors.size(), 1u);
	EXPECT_EQ(prints.errors[0], "ERROR: 4 RID allocations of type 'Record' were leaked at exit.");
}

TEST(RIDAlloc, LeakReportNamesTheTypeWithoutDescription) {
	PrintCapture prints;
	{
		RID_Alloc<Small> owner;
		owner.create_rid();
	}
	ASSERT_EQ(prints.errors.size(), 1u);
	EXPECT_EQ(prints.errors[0], std::string("ERROR: 1 RID allocations of type '") + typeid(Small).name() + "' were leaked at exit.");
}

TEST(RIDAllocConcurrency, ThreadsAllocateLookUpAndFree) {
	RID_Alloc<Small, true> owner(256, 1 << 16);
	constexpr int THREADS = 6;
	constexpr int PER_THREAD = 2000;
	std::vector<std::vector<RID>> kept(THREADS);
	std::vector<std::vector<RID>> freed(THREADS);
	std::vector<int> failures(THREADS, 0);
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&, t]() {
			for (int i = 0; i < PER_THREAD; i++) {
				const uint64_t tag = uint64_t(t) << 32 | uint64_t(i);
				RID rid = owner._allocate_rid();
				owner.initialize_rid(rid, Small{ tag, 0 });
				const Small *s = owner.get_or_null(rid);
				if (!s || s->a != tag) {
					failures[t]++;
				}
				if (i % 3 == 0) {
					owner.free(rid);
					freed[t].push_back(rid);
				} else {
					kept[t].push_back(rid);
				}
			}
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}
	std::set<uint64_t> unique;
	size_t total = 0;
	for (int t = 0; t < THREADS; t++) {
		EXPECT_EQ(failures[t], 0);
		for (const RID &rid : kept[t]) {
			unique.insert(rid.get_id());
			total++;
			const Small *s = owner.get_or_null(rid);
			ASSERT_NE(s, nullptr);
			EXPECT_EQ(s->a >> 32, uint64_t(t));
		}
	}
	EXPECT_EQ(unique.size(), total);
	for (int t = 0; t < THREADS; t++) {
		for (const RID &rid : freed[t]) {
			EXPECT_FALSE(owner.owns(rid));
		}
	}
	EXPECT_EQ(owner.get_rid_count(), total);
	EXPECT_EQ(owner.list_owned_rids().size(), total);
	for (int t = 0; t < THREADS; t++) {
		for (const RID &rid : kept[t]) {
			owner.free(rid);
		}
	}
	EXPECT_EQ(owner.get_rid_count(), 0u);
}

} // namespace
