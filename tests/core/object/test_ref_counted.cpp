#include "core/object/class_db.h"
#include "core/object/ref_counted.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

namespace {

// Counts its own destructions so tests can see an object freed exactly once.
class RCTracked : public RefCounted {
	ZVCLASS(RCTracked, RefCounted);

public:
	static inline int destroyed = 0;
	~RCTracked() { destroyed++; }
};

class RCDerived : public RCTracked {
	ZVCLASS(RCDerived, RCTracked);
};

class RCOther : public RefCounted {
	ZVCLASS(RCOther, RefCounted);
};

class RefCountedTest : public ::testing::Test {
protected:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		RCTracked::destroyed = 0;
	}
};

TEST_F(RefCountedTest, InstantiateCopyAndRelease) {
	ObjectID id;
	{
		Ref<RCTracked> a;
		a.instantiate();
		ASSERT_TRUE(a.is_valid());
		EXPECT_EQ(a->get_reference_count(), 1);
		EXPECT_TRUE(a->is_referenced());
		id = a->get_instance_id();
		EXPECT_TRUE(id.is_ref_counted());
		{
			Ref<RCTracked> b = a;
			EXPECT_EQ(a->get_reference_count(), 2);
			EXPECT_EQ(b, a);
		}
		EXPECT_EQ(a->get_reference_count(), 1);
		EXPECT_EQ(RCTracked::destroyed, 0);
	}
	EXPECT_EQ(RCTracked::destroyed, 1);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

TEST_F(RefCountedTest, FirstHolderTakesTheConstructionReference) {
	RCTracked *raw = memnew(RCTracked);
	EXPECT_EQ(raw->get_reference_count(), 1);
	EXPECT_FALSE(raw->is_referenced());
	{
		Ref<RCTracked> holder(raw);
		EXPECT_EQ(raw->get_reference_count(), 1);
		EXPECT_TRUE(raw->is_referenced());
		// A second init_ref (as a script may call) only adds a reference.
		EXPECT_TRUE(raw->init_ref());
		EXPECT_EQ(raw->get_reference_count(), 2);
		EXPECT_FALSE(raw->unreference());
	}
	EXPECT_EQ(RCTracked::destroyed, 1);
}

TEST_F(RefCountedTest, AssignSamePointerChangesNothing) {
	Ref<RCTracked> a;
	a.instantiate();
	RCTracked *raw = a.ptr();
	a = raw;
	EXPECT_EQ(raw->get_reference_count(), 1);
	Ref<RCTracked> &alias = a;
	a = alias;
	EXPECT_EQ(raw->get_reference_count(), 1);
	Ref<RCTracked> b = a;
	a = b;
	EXPECT_EQ(raw->get_reference_count(), 2);
}

TEST_F(RefCountedTest, MoveLeavesSourceNull) {
	Ref<RCTracked> a;
	a.instantiate();
	RCTracked *raw = a.ptr();
	Ref<RCTracked> b = std::move(a);
	EXPECT_TRUE(a.is_null());
	EXPECT_EQ(b.ptr(), raw);
	EXPECT_EQ(raw->get_reference_count(), 1);
	Ref<RCTracked> c;
	c.instantiate();
	c = std::move(b);
	EXPECT_EQ(RCTracked::destroyed, 1); // c's first object went.
	EXPECT_EQ(c.ptr(), raw);
}

TEST_F(RefCountedTest, CrossClassConversion) {
	Ref<RCDerived> derived;
	derived.instantiate();
	Ref<RCTracked> base = derived;
	EXPECT_EQ(base.ptr(), derived.ptr());
	EXPECT_EQ(derived->get_reference_count(), 2);

	Ref<RCOther> other;
	other.instantiate();
	Ref<RCDerived> none = other;
	EXPECT_TRUE(none.is_null());
	EXPECT_EQ(other->get_reference_count(), 1);

	Ref<RCDerived> back = base;
	EXPECT_EQ(back.ptr(), derived.ptr());
	EXPECT_EQ(derived->get_reference_count(), 3);
}

TEST_F(RefCountedTest, ReferenceNeverRevivesZero) {
	RCTracked *raw = memnew(RCTracked);
	EXPECT_TRUE(raw->unreference()); // 1 -> 0: the caller must delete.
	EXPECT_FALSE(raw->reference());
	EXPECT_EQ(raw->get_reference_count(), 0);
	EXPECT_FALSE(raw->init_ref());
	memdelete(raw);
	EXPECT_EQ(RCTracked::destroyed, 1);
}

struct BindingState {
	bool keep_alive = false;
	int increments = 0;
	int decrements = 0;
};

bool binding_reference(void *p_token, void *p_binding, bool p_reference) {
	(void)p_token;
	BindingState *state = (BindingState *)p_binding;
	if (p_reference) {
		state->increments++;
		return true;
	}
	state->decrements++;
	return !state->keep_alive;
}

void *binding_create(void *p_token, void *p_instance) {
	(void)p_instance;
	return p_token; // The token doubles as the state record.
}

TEST_F(RefCountedTest, BindingHooksSeeTheOneTwoBoundaryAndCanKeepAlive) {
	BindingState state;
	Object::InstanceBindingCallbacks callbacks;
	callbacks.create_callback = binding_create;
	callbacks.reference_callback = binding_reference;

	Ref<RCTracked> a;
	a.instantiate();
	RCTracked *raw = a.ptr();
	ASSERT_EQ(raw->get_instance_binding(&state, &callbacks), &state);

	{
		Ref<RCTracked> b = a; // 1 -> 2
		EXPECT_EQ(state.increments, 1);
		Ref<RCTracked> c = a; // 2 -> 3: not a boundary
		EXPECT_EQ(state.increments, 1);
	}
	EXPECT_EQ(state.decrements, 1); // 2 -> 1 only

	state.keep_alive = true;
	a.unref();
	EXPECT_EQ(RCTracked::destroyed, 0);
	EXPECT_EQ(raw->get_reference_count(), 0);
	EXPECT_FALSE(raw->reference());
	memdelete(raw);
	EXPECT_EQ(RCTracked::destroyed, 1);
}

TEST_F(RefCountedTest, WeakRefFollowsTheObject) {
	Ref<WeakRef> weak;
	weak.instantiate();
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);

	Ref<RCTracked> strong;
	strong.instantiate();
	weak->set_ref(strong);
	{
		Variant held = weak->get_ref();
		ASSERT_EQ(held.get_type(), Variant::OBJECT);
		EXPECT_EQ(held.get_validated_object(), strong.ptr());
		EXPECT_EQ(strong->get_reference_count(), 2);
	}
	EXPECT_EQ(strong->get_reference_count(), 1);

	const ObjectID old_id = strong->get_instance_id();
	strong.unref();
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);

	// A new object in the same slot is not reached through the old identifier.
	Ref<RCTracked> reuse;
	reuse.instantiate();
	EXPECT_EQ(uint64_t(reuse->get_instance_id()) & 0xFFFFFF, uint64_t(old_id) & 0xFFFFFF);
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);
}

TEST_F(RefCountedTest, WeakRefToPlainObject) {
	Ref<WeakRef> weak;
	weak.instantiate();
	Object *plain = memnew(Object);
	weak->set_obj(plain);
	EXPECT_EQ(weak->get_ref().get_validated_object(), plain);
	memdelete(plain);
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);
	weak->set_obj(nullptr);
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);
}

TEST_F(RefCountedTest, ClassesRegisterWithTheirParents) {
	Ref<RCDerived> derived;
	derived.instantiate();
	EXPECT_TRUE(ClassDB::class_exists("RefCounted"));
	EXPECT_TRUE(ClassDB::class_exists("RCDerived"));
	EXPECT_EQ(ClassDB::get_parent_class("RefCounted"), StringName("Object"));
	EXPECT_EQ(ClassDB::get_parent_class("RCDerived"), StringName("RCTracked"));
	EXPECT_TRUE(ClassDB::is_parent_class("RCDerived", "RefCounted"));
	EXPECT_TRUE(derived->is_class("RefCounted"));
	EXPECT_EQ(Object::cast_to<RefCounted>(derived.ptr()), derived.ptr());
	EXPECT_EQ(Object::cast_to<RCOther>(derived.ptr()), nullptr);
	// A reference-counted object shows a negative identifier in its text form.
	EXPECT_EQ(derived->to_string(), "<RCDerived#" + String::num_int64((int64_t)(uint64_t)derived->get_instance_id()) + ">");
	EXPECT_TRUE(derived->to_string().contains("#-"));
}

} // namespace
