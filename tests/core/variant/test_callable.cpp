#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Binds a plain function as a method; refuses more arguments than it declares.
class VcTestBind : public MethodBind {
public:
	typedef Variant (*Function)(Object *p_object, const Variant **p_args, int p_argcount);

private:
	Function function;

public:
	Variant call(Object *p_object, const Variant **p_args, int p_argcount, Callable::CallError &r_error) const override {
		if (p_argcount > get_argument_count()) {
			r_error.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
			r_error.expected = get_argument_count();
			return Variant();
		}
		r_error.error = Callable::CallError::CALL_OK;
		return function(p_object, p_args, p_argcount);
	}

	VcTestBind(const char *p_name, int p_max_args, Function p_function) :
			function(p_function) {
		set_name(p_name);
		set_argument_count(p_max_args);
	}
};

std::string text_of(const String &p_text) {
	return p_text.utf8().get_data();
}

class VcCallTarget : public Object {
	ZVCLASS(VcCallTarget, Object);

protected:
	static void _bind_methods();

public:
	std::vector<std::string> calls;
};

// Has "rpc_id", which answers the error code given as its third argument.
class VcRpcTarget : public Object {
	ZVCLASS(VcRpcTarget, Object);

protected:
	static void _bind_methods();

public:
	std::vector<std::string> calls;
};

void VcCallTarget::_bind_methods() {
	ClassDB::bind_method_custom(get_class_static(), memnew(VcTestBind("add", 2, [](Object *, const Variant **p_args, int p_argcount) -> Variant {
		int64_t sum = 0;
		for (int i = 0; i < p_argcount; i++) {
			sum += int64_t(*p_args[i]);
		}
		return sum;
	})));
	ClassDB::bind_method_custom(get_class_static(), memnew(VcTestBind("record", 4, [](Object *p_object, const Variant **p_args, int p_argcount) -> Variant {
		std::string text = "record";
		for (int i = 0; i < p_argcount; i++) {
			text += ":" + text_of(String(*p_args[i]));
		}
		static_cast<VcCallTarget *>(p_object)->calls.push_back(text);
		return Variant();
	})));
	ClassDB::bind_method_custom(get_class_static(), memnew(VcTestBind("less", 2, [](Object *, const Variant **p_args, int) -> Variant {
		return int64_t(*p_args[0]) < int64_t(*p_args[1]);
	})));
}

void VcRpcTarget::_bind_methods() {
	ClassDB::bind_method_custom(get_class_static(), memnew(VcTestBind("rpc_id", 8, [](Object *p_object, const Variant **p_args, int p_argcount) -> Variant {
		std::string text;
		for (int i = 0; i < p_argcount; i++) {
			text += (i ? "," : "") + std::string(Variant::get_type_name(p_args[i]->get_type()).utf8().get_data()) + "=" + text_of(String(*p_args[i]));
		}
		static_cast<VcRpcTarget *>(p_object)->calls.push_back(text);
		return p_argcount > 2 ? *p_args[2] : Variant();
	})));
}

// A custom callable that keeps the base class's defaults where it can, and counts how
// many of its kind were destroyed.
class VcPlainCustom : public CallableCustom {
	ObjectID target;
	int tag;

	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) {
		return static_cast<const VcPlainCustom *>(p_a)->tag == static_cast<const VcPlainCustom *>(p_b)->tag;
	}
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) {
		return static_cast<const VcPlainCustom *>(p_a)->tag < static_cast<const VcPlainCustom *>(p_b)->tag;
	}

public:
	static inline std::atomic<int> destroyed = 0;
	static inline int calls = 0;

	uint32_t hash() const override { return uint32_t(tag); }
	String get_as_text() const override { return "plain" + String::num_int64(tag); }
	CompareEqualFunc equal_function() const override { return _equal; }
	CompareLessFunc less_function() const override { return _less; }
	ObjectID get_object() const override { return target; }
	void call(const Variant **, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		calls++;
		r_call_error.error = Callable::CallError::CALL_OK;
		r_return_value = p_argcount;
	}

	VcPlainCustom(ObjectID p_target, int p_tag) :
			target(p_target), tag(p_tag) {}
	~VcPlainCustom() override { destroyed++; }
};

// Another kind, to test ordering and equality across kinds.
class VcOtherCustom : public VcPlainCustom {
	static bool _equal(const CallableCustom *, const CallableCustom *) { return true; }
	static bool _less(const CallableCustom *, const CallableCustom *) { return false; }

public:
	CompareEqualFunc equal_function() const override { return _equal; }
	CompareLessFunc less_function() const override { return _less; }
	using VcPlainCustom::VcPlainCustom;
};

class CallableTest : public ::testing::Test {
protected:
	VcCallTarget *target = nullptr;

	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		ClassDB::register_class<VcCallTarget>();
		ClassDB::register_class<VcRpcTarget>();
		target = memnew(VcCallTarget);
		VcPlainCustom::destroyed = 0;
		VcPlainCustom::calls = 0;
	}

	void TearDown() override {
		if (target) {
			memdelete(target);
		}
	}

	// An id that named an object which is gone now.
	static ObjectID freed_id() {
		VcCallTarget *temp = memnew(VcCallTarget);
		const ObjectID id = temp->get_instance_id();
		memdelete(temp);
		return id;
	}
};

TEST_F(CallableTest, ConstructionRefusalsLeaveNull) {
	struct Case {
		bool with_object;
		const char *method;
		const char *message;
	};
	// The name is tested before the object: a null object with an empty name reports only the name.
	const Case cases[] = {
		{ false, "add", "Object argument to Callable constructor must be non-null." },
		{ true, "", "Method argument to Callable constructor must be a non-empty string." },
		{ false, "", "Method argument to Callable constructor must be a non-empty string." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.method) + (c.with_object ? " with object" : " without object"));
		ErrorCapture capture;
		Callable callable(c.with_object ? target : nullptr, StringName(c.method));
		EXPECT_TRUE(callable.is_null());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Method/function failed.");
		EXPECT_EQ(capture.last().message, c.message);
	}

	ErrorCapture capture;
	Callable by_id(target->get_instance_id(), StringName());
	EXPECT_TRUE(by_id.is_null());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Method argument to Callable constructor must be a non-empty string.");
}

TEST_F(CallableTest, KindsFollowFromTheTwoWords) {
	struct Case {
		const char *name;
		Callable callable;
		bool is_null, is_custom, is_standard, is_valid;
		uint64_t object_id;
	};
	const ObjectID gone = freed_id();
	const Case cases[] = {
		{ "null", Callable(), true, false, false, false, 0 },
		{ "standard", Callable(target, "add"), false, false, true, true, uint64_t(target->get_instance_id()) },
		{ "standard, missing method", Callable(target, "missing"), false, false, true, false, uint64_t(target->get_instance_id()) },
		{ "standard, id only", Callable(gone, "add"), false, false, true, false, uint64_t(gone) },
		{ "standard from Nil", Callable::create(Variant(), "add"), false, false, true, false, 0 },
		{ "custom", Callable(memnew(VcPlainCustom(target->get_instance_id(), 1))), false, true, false, true, uint64_t(target->get_instance_id()) },
		{ "custom without live object", Callable(memnew(VcPlainCustom(gone, 1))), false, true, false, false, uint64_t(gone) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.callable.is_null(), c.is_null);
		EXPECT_EQ(c.callable.is_custom(), c.is_custom);
		EXPECT_EQ(c.callable.is_standard(), c.is_standard);
		EXPECT_EQ(c.callable.is_valid(), c.is_valid);
		EXPECT_EQ(uint64_t(c.callable.get_object_id()), c.object_id);
	}
}

TEST_F(CallableTest, CreateFromValues) {
	{
		ErrorCapture capture;
		Callable c = Callable::create(Variant(target), StringName());
		EXPECT_TRUE(c.is_null());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"p_method == StringName()\" is true. Returning: Callable()");
		EXPECT_EQ(capture.last().message, "Method argument to Callable::create method must be a non-empty string.");
	}

	// An Object value gives a standard callable on its id, whether or not the object lives.
	VcCallTarget *temp = memnew(VcCallTarget);
	const Variant value(temp);
	const ObjectID id = temp->get_instance_id();
	memdelete(temp);
	Callable c = Callable::create(value, "add");
	EXPECT_TRUE(c.is_standard());
	EXPECT_EQ(c.get_object_id(), id);
	EXPECT_EQ(c.get_object(), nullptr);
	EXPECT_EQ(c.get_method(), StringName("add"));
}

TEST_F(CallableTest, CustomCanBeWrappedOnlyOnce) {
	VcPlainCustom *custom = memnew(VcPlainCustom(target->get_instance_id(), 7));
	{
		Callable first(custom);
		ErrorCapture capture;
		Callable second(custom);
		EXPECT_TRUE(second.is_null());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Method/function failed.");
		EXPECT_EQ(capture.last().message, "Callable custom is already referenced.");

		Callable copy(first);
		EXPECT_TRUE(copy.is_custom());
		EXPECT_EQ(copy, first);
		EXPECT_EQ(VcPlainCustom::destroyed, 0);
	}
	// The refused wrap did not take a reference: the object went with the last real holder.
	EXPECT_EQ(VcPlainCustom::destroyed, 1);

	ErrorCapture capture;
	Callable from_null((CallableCustom *)nullptr);
	EXPECT_TRUE(from_null.is_null());
	EXPECT_EQ(capture.count(), 1u);
}

TEST_F(CallableTest, CustomLivesWhileAnyHolderDoes) {
	Callable a(memnew(VcPlainCustom(target->get_instance_id(), 1)));
	Callable b = a;
	Callable c;
	c = b;
	a = Callable();
	b = Callable(target, "add");
	EXPECT_EQ(VcPlainCustom::destroyed, 0);
	Callable &alias = c;
	c = alias; // Same custom object on both sides: nothing happens.
	EXPECT_EQ(VcPlainCustom::destroyed, 0);
	EXPECT_TRUE(c.is_custom());

	// Assigning a callable that only the old custom object keeps alive stays valid:
	// the old object goes only after the new content was taken.
	Callable inner(memnew(VcPlainCustom(target->get_instance_id(), 2)));
	Callable outer = inner.bind(1);
	inner = Callable();
	outer = *outer.comparison_base();
	EXPECT_EQ(VcPlainCustom::destroyed, 0);
	EXPECT_EQ(text_of(outer), "plain2");
	outer = Callable();
	EXPECT_EQ(VcPlainCustom::destroyed, 1);

	c = Callable();
	EXPECT_EQ(VcPlainCustom::destroyed, 2);
}

TEST_F(CallableTest, CopiesOnManyThreadsDestroyOnce) {
	Callable shared(memnew(VcPlainCustom(target->get_instance_id(), 3)));
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&shared]() {
			for (int i = 0; i < 2000; i++) {
				Callable copy = shared;
				Callable other;
				other = copy;
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(VcPlainCustom::destroyed, 0);
	shared = Callable();
	EXPECT_EQ(VcPlainCustom::destroyed, 1);
}

TEST_F(CallableTest, CallPaths) {
	struct Case {
		const char *name;
		Callable callable;
		int argcount;
		Callable::CallError::Error error;
		Variant result;
	};
	const Case cases[] = {
		{ "standard", Callable(target, "add"), 2, Callable::CallError::CALL_OK, int64_t(5) },
		{ "missing method", Callable(target, "missing"), 2, Callable::CallError::CALL_ERROR_INVALID_METHOD, Variant() },
		{ "freed object", Callable(freed_id(), "add"), 2, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL, Variant() },
		{ "id 0", Callable::create(Variant(), "add"), 2, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL, Variant() },
		{ "null", Callable(), 2, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL, Variant() },
		{ "custom", Callable(memnew(VcPlainCustom(target->get_instance_id(), 1))), 2, Callable::CallError::CALL_OK, int64_t(2) },
		{ "invalid custom", Callable(memnew(VcPlainCustom(freed_id(), 1))), 2, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL, Variant() },
	};
	const Variant a = 2, b = 3;
	const Variant *args[] = { &a, &b };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Variant result = "stale";
		Callable::CallError ce;
		ce.argument = 9;
		ce.expected = 9;
		ErrorCapture capture;
		c.callable.callp(args, c.argcount, result, ce);
		EXPECT_TRUE(capture.empty());
		EXPECT_EQ(ce.error, c.error);
		EXPECT_EQ(result, c.result);
		if (c.error == Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL) {
			EXPECT_EQ(ce.argument, 0);
			EXPECT_EQ(ce.expected, 0);
		}
	}
	// The invalid custom callable was never asked to run.
	EXPECT_EQ(VcPlainCustom::calls, 1);
}

TEST_F(CallableTest, VariadicCallAndCallv) {
	EXPECT_EQ(Callable(target, "add").call(4, 5), Variant(int64_t(9)));
	EXPECT_EQ(Callable(target, "record").call(), Variant());
	ASSERT_EQ(target->calls.size(), 1u);
	EXPECT_EQ(target->calls[0], "record");

	Array args;
	args.push_back(10);
	args.push_back(-4);
	EXPECT_EQ(Callable(target, "add").callv(args), Variant(int64_t(6)));

	// A failed call answers Nil and reports nothing.
	ErrorCapture capture;
	EXPECT_EQ(Callable(target, "missing").callv(args), Variant());
	EXPECT_EQ(Callable(target, "add").callv(Array()), Variant(int64_t(0)));
	EXPECT_TRUE(capture.empty());
}

TEST_F(CallableTest, RemoteCalls) {
	const Variant arg = "x";
	const Variant *args[] = { &arg };

	{
		Callable::CallError ce;
		EXPECT_EQ(Callable().rpcp(1, args, 1, ce), ERR_UNCONFIGURED);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	}
	{
		Callable::CallError ce;
		EXPECT_EQ(Callable(freed_id(), "hit").rpcp(1, args, 1, ce), ERR_UNCONFIGURED);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	}
	{
		// No "rpc_id" on the object: a Nil result, read as OK, and the record says OK
		// with its other fields as they were.
		Callable::CallError ce;
		ce.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		ce.argument = 4;
		ce.expected = 5;
		EXPECT_EQ(Callable(target, "add").rpcp(1, args, 1, ce), OK);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(ce.argument, 4);
		EXPECT_EQ(ce.expected, 5);
	}
	{
		VcRpcTarget *rpc = memnew(VcRpcTarget);
		const Variant code = int64_t(ERR_BUSY);
		const Variant *code_args[] = { &code, &arg };
		Callable::CallError ce;
		EXPECT_EQ(Callable(rpc, "shoot").rpcp(7, code_args, 2, ce), ERR_BUSY);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		ASSERT_EQ(rpc->calls.size(), 1u);
		EXPECT_EQ(rpc->calls[0], "int=7,StringName=shoot,int=44,String=x");
		memdelete(rpc);
	}
	{
		// The base custom callable has no remote form.
		Callable custom(memnew(VcPlainCustom(target->get_instance_id(), 1)));
		Callable::CallError ce;
		ce.argument = 3;
		EXPECT_EQ(custom.rpcp(1, args, 1, ce), ERR_UNCONFIGURED);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
		EXPECT_EQ(ce.argument, 0);
		EXPECT_EQ(ce.expected, 0);
	}
}

TEST_F(CallableTest, Queries) {
	Callable standard(target, "add");
	EXPECT_EQ(standard.get_object(), target);
	EXPECT_EQ(standard.get_method(), StringName("add"));
	bool valid = false;
	EXPECT_EQ(standard.get_argument_count(&valid), 2);
	EXPECT_TRUE(valid);
	EXPECT_EQ(standard.get_bound_arguments_count(), 0);
	EXPECT_EQ(standard.get_unbound_arguments_count(), 0);
	EXPECT_TRUE(standard.get_bound_arguments().is_empty());
	EXPECT_EQ(standard.comparison_base(), &standard);

	valid = true;
	EXPECT_EQ(Callable(target, "missing").get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_EQ(Callable().get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);
	EXPECT_EQ(Callable().get_object(), nullptr);
	EXPECT_EQ(Callable().get_method(), StringName());

	Vector<Variant> filled;
	filled.push_back(1);
	standard.get_bound_arguments_ref(filled);
	EXPECT_TRUE(filled.is_empty());

	Callable custom(memnew(VcPlainCustom(target->get_instance_id(), 4)));
	EXPECT_EQ(custom.get_object(), target);
	EXPECT_EQ(custom.comparison_base(), &custom);
	valid = true;
	EXPECT_EQ(custom.get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);
	EXPECT_EQ(custom.get_custom() != nullptr, true);

	{
		ErrorCapture capture;
		EXPECT_EQ(custom.get_method(), StringName());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Method/function failed. Returning: StringName()");
		EXPECT_EQ(capture.last().message, "Can't get method on CallableCustom \"plain4\".");
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(standard.get_custom(), nullptr);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"!is_custom()\" is true. Returning: nullptr");
		EXPECT_EQ(capture.last().message, "Can't get custom on non-CallableCustom \"VcCallTarget::add\".");
	}
}

TEST_F(CallableTest, HashOfNonCustomCallables) {
	auto expected = [](const StringName &p_name, uint64_t p_id) {
		uint32_t h = p_name.hash();
		h = hash_murmur3_add32(uint32_t(p_id & 0xFFFFFFFF), h);
		h = hash_murmur3_add32(uint32_t(p_id >> 32), h);
		return hash_fmix32(h);
	};
	const uint64_t id = uint64_t(target->get_instance_id());
	EXPECT_EQ(Callable(target, "add").hash(), expected("add", id));
	EXPECT_EQ(Callable().hash(), expected(StringName(), 0));
	EXPECT_EQ(Callable(target, "add").hash(), Callable(target->get_instance_id(), "add").hash());
	EXPECT_NE(Callable(target, "add").hash(), Callable(target, "record").hash());
	EXPECT_EQ(Callable(memnew(VcPlainCustom(target->get_instance_id(), 42))).hash(), 42u);
}

TEST_F(CallableTest, EqualityAndOrdering) {
	const ObjectID id = target->get_instance_id();
	Callable null_a, null_b;
	Callable add(target, "add");
	Callable add_by_id(id, "add");
	Callable record(target, "record");
	Callable low_id(ObjectID(uint64_t(1)), "zzz");
	Callable custom1(memnew(VcPlainCustom(id, 1)));
	Callable custom1_again(memnew(VcPlainCustom(id, 1)));
	Callable custom2(memnew(VcPlainCustom(id, 2)));
	Callable other(memnew(VcOtherCustom(id, 1)));

	EXPECT_TRUE(null_a == null_b);
	EXPECT_TRUE(add == add_by_id);
	EXPECT_TRUE(add != record);
	EXPECT_TRUE(add != null_a);
	EXPECT_TRUE(custom1 == custom1_again); // Same kind, the kind's equality says so.
	EXPECT_TRUE(custom1 != custom2);
	EXPECT_TRUE(custom1 != other); // Different kinds are unequal.
	EXPECT_TRUE(custom1 != add);

	// Non-custom before custom, never the reverse.
	EXPECT_TRUE(add < custom1);
	EXPECT_FALSE(custom1 < add);
	EXPECT_TRUE(null_a < custom1);
	// Smaller object id first, then the interned record order of the names.
	EXPECT_TRUE(null_a < add);
	EXPECT_TRUE(low_id < add);
	EXPECT_FALSE(add < low_id);
	EXPECT_NE(add < record, record < add);
	EXPECT_FALSE(add < add_by_id);
	EXPECT_FALSE(add < add);
	EXPECT_FALSE(null_a < null_b);
	// Custom: same object is not less; same kind asks the kind; other kinds have a fixed order.
	EXPECT_FALSE(custom1 < custom1);
	EXPECT_TRUE(custom1 < custom2);
	EXPECT_FALSE(custom2 < custom1);
	EXPECT_NE(custom1 < other, other < custom1);
}

TEST_F(CallableTest, TextForms) {
	EXPECT_EQ(text_of(Callable()), "null::null");
	EXPECT_EQ(text_of(Callable(target, "add")), "VcCallTarget::add");
	EXPECT_EQ(text_of(Callable(freed_id(), "add")), "null::add");
	EXPECT_EQ(text_of(Callable::create(Variant(), "on_timeout")), "null::on_timeout");
	EXPECT_EQ(text_of(Callable(memnew(VcPlainCustom(target->get_instance_id(), 9)))), "plain9");
}

TEST_F(CallableTest, SortPredicate) {
	Callable less(target, "less");
	CallableSortPredicate predicate{ &less };
	const Variant one = 1, two = 2;
	ErrorCapture capture;
	EXPECT_TRUE(predicate(one, two));
	EXPECT_FALSE(predicate(two, one));
	EXPECT_TRUE(capture.empty());

	Callable missing(target, "missing");
	CallableSortPredicate failing{ &missing };
	EXPECT_FALSE(failing(one, two));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"err.error != Callable::CallError::CALL_OK\" is true. Returning: false");
	EXPECT_EQ(capture.last().message, "Error calling compare method: 'VcCallTarget::missing': Method not found");
}

TEST_F(CallableTest, DeferredCallsGoThroughTheQueue) {
	{
		// No queue yet: reported, nothing else happens.
		ErrorCapture capture;
		Callable(target, "record").call_deferred(1);
		EXPECT_EQ(capture.count(), 1u);
	}

	MessageQueue queue;
	Callable(target, "record").call_deferred(1, "two");
	const Variant three = 3.5;
	const Variant *args[] = { &three };
	Callable(target, "record").call_deferredp(args, 1);
	Callable(target, "missing").call_deferredp(args, 1);
	EXPECT_TRUE(target->calls.empty());

	ErrorCapture capture;
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(target->calls, std::vector<std::string>({ "record:1:two", "record:3.5" }));
	// Deferred calls are pushed with error reporting on.
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Error calling deferred method: 'VcCallTarget::missing': Method not found.");

	// A thread's own queue takes its deferred calls.
	CallQueue own;
	std::thread worker([&]() {
		MessageQueue::set_thread_singleton_override(&own);
		Callable(target, "record").call_deferred("from thread");
		MessageQueue::set_thread_singleton_override(nullptr);
	});
	worker.join();
	EXPECT_FALSE(queue.has_messages());
	EXPECT_TRUE(own.has_messages());
	EXPECT_EQ(own.flush(), OK);
	EXPECT_EQ(target->calls.back(), "record:from thread");
}

} // namespace
