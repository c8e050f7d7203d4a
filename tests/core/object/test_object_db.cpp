#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/string/print_string.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint64_t SLOT_MASK = (uint64_t(1) << 24) - 1;

uint32_t slot_of(ObjectID p_id) {
	return uint32_t(uint64_t(p_id) & SLOT_MASK);
}

uint64_t validator_of(ObjectID p_id) {
	return (uint64_t(p_id) >> 24) & ((uint64_t(1) << 39) - 1);
}

class DBCounted : public RefCounted {
	ZVCLASS(DBCounted, RefCounted);
};

// Records which notifications reach it; may veto its own deletion once.
class DBProbe : public Object {
	ZVCLASS(DBProbe, Object);

protected:
	void _notification(int p_what) {
		notifications.push_back(p_what);
		if (p_what == NOTIFICATION_PREDELETE && veto_next_delete) {
			veto_next_delete = false;
			cancel_free();
		}
	}

public:
	std::vector<int> notifications;
	bool veto_next_delete = false;
};

class ObjectDBTest : public ::testing::Test {
protected:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
	}
};

TEST_F(ObjectDBTest, IdentifierLayout) {
	Object *plain = memnew(Object);
	DBCounted *counted = memnew(DBCounted);

	const ObjectID plain_id = plain->get_instance_id();
	const ObjectID counted_id = counted->get_instance_id();

	EXPECT_TRUE(plain_id.is_valid());
	EXPECT_FALSE(plain_id.is_ref_counted());
	EXPECT_NE(validator_of(plain_id), 0u);
	EXPECT_TRUE(counted_id.is_ref_counted());
	EXPECT_NE(validator_of(counted_id), 0u);
	// Validators are handed out in creation order.
	EXPECT_EQ(validator_of(counted_id), validator_of(plain_id) + 1);

	EXPECT_EQ(ObjectDB::get_instance(plain_id), plain);
	EXPECT_EQ(ObjectDB::get_instance(counted_id), counted);
	// Bit 63 takes no part in the lookup.
	EXPECT_EQ(ObjectDB::get_instance(ObjectID(uint64_t(counted_id) & ~(uint64_t(1) << 63))), counted);

	memdelete(plain);
	memdelete(counted);
	EXPECT_EQ(ObjectDB::get_instance(plain_id), nullptr);
	EXPECT_EQ(ObjectDB::get_instance(counted_id), nullptr);
}

TEST_F(ObjectDBTest, NullIdentifierAndForms) {
	ObjectID none;
	EXPECT_TRUE(none.is_null());
	EXPECT_FALSE(none.is_valid());
	EXPECT_EQ(uint64_t(none), 0u);

	const ObjectID id(uint64_t(0x8000000001000005ULL));
	EXPECT_TRUE(id.is_ref_counted());
	EXPECT_EQ(int64_t(id), (int64_t)0x8000000001000005ULL);
	EXPECT_EQ(id, ObjectID(uint64_t(0x8000000001000005ULL)));
	EXPECT_NE(id, none);

	Object *keep = memnew(Object); // At least one slot exists.
	ErrorCapture capture;
	EXPECT_EQ(ObjectDB::get_instance(none), nullptr);
	EXPECT_TRUE(capture.empty());
	memdelete(keep);
}

TEST_F(ObjectDBTest, SlotReuseChangesValidatorAndStaleIdsFail) {
	Object *a = memnew(Object);
	const ObjectID old_id = a->get_instance_id();
	memdelete(a);

	Object *b = memnew(Object);
	const ObjectID new_id = b->get_instance_id();
	EXPECT_EQ(slot_of(new_id), slot_of(old_id));
	EXPECT_NE(validator_of(new_id), validator_of(old_id));
	EXPECT_EQ(ObjectDB::get_instance(old_id), nullptr);
	EXPECT_EQ(ObjectDB::get_instance(new_id), b);
	memdelete(b);
}

TEST_F(ObjectDBTest, FreedSlotsAreReusedLastFreedFirst) {
	Object *a = memnew(Object);
	Object *b = memnew(Object);
	Object *c = memnew(Object);
	const uint32_t sa = slot_of(a->get_instance_id());
	const uint32_t sb = slot_of(b->get_instance_id());
	const uint32_t sc = slot_of(c->get_instance_id());
	memdelete(a);
	memdelete(b);
	memdelete(c);

	Object *x = memnew(Object);
	Object *y = memnew(Object);
	Object *z = memnew(Object);
	EXPECT_EQ(slot_of(x->get_instance_id()), sc);
	EXPECT_EQ(slot_of(y->get_instance_id()), sb);
	EXPECT_EQ(slot_of(z->get_instance_id()), sa);
	memdelete(x);
	memdelete(y);
	memdelete(z);
}

TEST_F(ObjectDBTest, OutOfRangeSlotIsReported) {
	Object *keep = memnew(Object);
	ErrorCapture capture;
	EXPECT_EQ(ObjectDB::get_instance(ObjectID(uint64_t((uint64_t(1) << 24) | SLOT_MASK))), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"slot >= slot_max\" is true. Returning: nullptr");
	memdelete(keep);
}

TEST_F(ObjectDBTest, LiveCountAndVisit) {
	const uint32_t before = ObjectDB::live_object_count();
	Object *a = memnew(Object);
	Object *b = memnew(Object);
	EXPECT_EQ(ObjectDB::live_object_count(), before + 2);

	static std::vector<Object *> seen;
	seen.clear();
	ObjectDB::visit_objects([](Object *p_obj) { seen.push_back(p_obj); });
	EXPECT_EQ(seen.size(), size_t(before + 2));
	EXPECT_NE(std::find(seen.begin(), seen.end(), a), seen.end());
	EXPECT_NE(std::find(seen.begin(), seen.end(), b), seen.end());

	memdelete(a);
	memdelete(b);
	EXPECT_EQ(ObjectDB::live_object_count(), before);
}

TEST_F(ObjectDBTest, LeaveObjectDatabase) {
	const uint32_t before = ObjectDB::live_object_count();
	Object *a = memnew(Object);
	const ObjectID id = a->get_instance_id();
	a->leave_object_database();
	EXPECT_TRUE(a->get_instance_id().is_null());
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	EXPECT_EQ(ObjectDB::live_object_count(), before);

	// Its slot went back to the free list; a new object takes it while the first lives.
	Object *b = memnew(Object);
	EXPECT_EQ(slot_of(b->get_instance_id()), slot_of(id));
	memdelete(a); // Must not release b's slot.
	EXPECT_EQ(ObjectDB::get_instance(b->get_instance_id()), b);
	EXPECT_EQ(ObjectDB::live_object_count(), before + 1);
	memdelete(b);
}

TEST_F(ObjectDBTest, LifecycleNotificationsAndCancelFree) {
	DBProbe *probe = memnew(DBProbe);
	EXPECT_EQ(probe->notifications, std::vector<int>({ Object::NOTIFICATION_POSTINITIALIZE }));
	EXPECT_EQ(probe->get_class_name(), StringName("DBProbe"));

	const ObjectID id = probe->get_instance_id();
	probe->veto_next_delete = true;
	probe->notifications.clear();
	delete_object(probe);
	// Kept: still registered, same identifier, no late notification.
	EXPECT_EQ(ObjectDB::get_instance(id), probe);
	EXPECT_EQ(probe->notifications, std::vector<int>({ Object::NOTIFICATION_PREDELETE }));
	EXPECT_EQ(probe->get_class_name(), StringName("DBProbe"));

	probe->notifications.clear();
	EXPECT_TRUE(predelete_object(probe));
	EXPECT_EQ(probe->notifications, std::vector<int>({ Object::NOTIFICATION_PREDELETE, Object::NOTIFICATION_PREDELETE_LATE }));
	// Only the destructor and the free are left; run them the way the allocator does.
	probe->~DBProbe();
	Memory::free_static(probe, false);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

TEST_F(ObjectDBTest, ConcurrentCreationLookupAndDeletion) {
	constexpr int THREADS = 8;
	constexpr int ROUNDS = 400;
	constexpr int BATCH = 16;

	const uint32_t before = ObjectDB::live_object_count();
	std::atomic<int> failures = 0;
	std::vector<std::thread> threads;
	// Identifiers of objects other threads have freed: they must stay dead.
	std::vector<std::vector<ObjectID>> dead(THREADS);

	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([t, &failures, &dead]() {
			std::vector<ObjectID> &my_dead = dead[t];
			for (int r = 0; r < ROUNDS; r++) {
				Object *objects[BATCH];
				for (int i = 0; i < BATCH; i++) {
					objects[i] = memnew(Object);
				}
				for (int i = 0; i < BATCH; i++) {
					if (ObjectDB::get_instance(objects[i]->get_instance_id()) != objects[i]) {
						failures++;
					}
				}
				for (int i = 0; i < BATCH; i++) {
					my_dead.push_back(objects[i]->get_instance_id());
					memdelete(objects[i]);
				}
				if (my_dead.size() > 256) {
					for (const ObjectID &id : my_dead) {
						if (ObjectDB::get_instance(id) != nullptr) {
							failures++;
						}
					}
					my_dead.clear();
				}
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(failures.load(), 0);
	EXPECT_EQ(ObjectDB::live_object_count(), before);

	// Every live identifier is distinct after all that reuse.
	std::set<uint64_t> ids;
	std::vector<Object *> fresh;
	for (int i = 0; i < 64; i++) {
		fresh.push_back(memnew(Object));
		EXPECT_TRUE(ids.insert(uint64_t(fresh.back()->get_instance_id())).second);
	}
	for (Object *obj : fresh) {
		memdelete(obj);
	}
}

// A fresh process: the very first objects have known identifiers.
TEST_F(ObjectDBTest, FirstIdentifiersInAFreshDatabase) {
	EXPECT_EXIT(
			{
				if (!StringName::is_configured()) {
					StringName::setup();
				}
				bool ok = ObjectDB::live_object_count() == 0;
				Object *first = memnew(Object);
				ok = ok && uint64_t(first->get_instance_id()) == (uint64_t(1) << 24);
				ok = ok && first->to_string() == "<Object#16777216>";
				memdelete(first);
				// Slot 0 again, validator 2.
				Object *second = memnew(Object);
				ok = ok && uint64_t(second->get_instance_id()) == (uint64_t(2) << 24);
				memdelete(second);
				_exit(ok ? 0 : 1);
			},
			::testing::ExitedWithCode(0), "");
	EXPECT_EXIT(
			{
				if (!StringName::is_configured()) {
					StringName::setup();
				}
				RefCounted *first = memnew(RefCounted);
				const bool ok = uint64_t(first->get_instance_id()) == ((uint64_t(1) << 63) | (uint64_t(1) << 24));
				_exit(ok ? 0 : 1);
			},
			::testing::ExitedWithCode(0), "");
}

// The leak report frees the whole database, so it runs in a child process.
TEST_F(ObjectDBTest, CleanupReportsLeaks) {
	EXPECT_EXIT(
			{
				if (!StringName::is_configured()) {
					StringName::setup();
				}
				Object *leaked = memnew(Object);
				(void)leaked;
				ErrorCapture capture;
				ObjectDB::cleanup();
				const bool ok = capture.count() == 1 && capture.last().error == "ObjectDB instances leaked at exit (run with --verbose for details)." && capture.last().type == ERR_HANDLER_WARNING;
				_exit(ok ? 0 : 1);
			},
			::testing::ExitedWithCode(0), "");
}

TEST_F(ObjectDBTest, CleanupWithoutLeaksIsSilent) {
	EXPECT_EXIT(
			{
				if (!StringName::is_configured()) {
					StringName::setup();
				}
				Object *obj = memnew(Object);
				memdelete(obj);
				ErrorCapture capture;
				ObjectDB::cleanup();
				_exit(capture.empty() && ObjectDB::live_object_count() == 0 ? 0 : 1);
			},
			::testing::ExitedWithCode(0), "");
}

} // namespace
