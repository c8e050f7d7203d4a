#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/binder_common.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string text_of(const String &p_text) {
	return p_text.utf8().get_data();
}

std::string text_of(const Variant &p_value) {
	return text_of(String(p_value));
}

enum class VcBinderMode {
	FIRST,
	SECOND,
	THIRD,
};

class VcBinderGetRid : public MethodBind {
public:
	Variant call(Object *, const Variant **, int, Callable::CallError &r_error) const override {
		r_error.error = Callable::CallError::CALL_OK;
		return ::RID::from_uint64(77);
	}
	VcBinderGetRid() {
		set_name("get_rid");
	}
};

class VcBinderObject : public Object {
	ZVCLASS(VcBinderObject, Object);

protected:
	static void _bind_methods() {
		ClassDB::bind_method_custom(get_class_static(), memnew(VcBinderGetRid));
	}

public:
	std::vector<std::string> calls;

	void plain(int p_a) { calls.push_back("plain:" + std::to_string(p_a)); }
	void other(int p_a) { calls.push_back("other:" + std::to_string(p_a)); }
	int twice(int p_a) const { return p_a * 2; }
	String join(const String &p_a, const StringName &p_b) { return p_a + "+" + String(p_b); }
	void nothing() { calls.push_back("nothing"); }
	virtual String who() { return "base"; }
	VcBinderObject *self_pointer() { return this; }
	VcBinderMode mode_of(int p_index) { return VcBinderMode(p_index); }
};

class VcBinderDerived : public VcBinderObject {
	ZVCLASS(VcBinderDerived, VcBinderObject);

public:
	String who() override { return "derived"; }
};

class VcBinderOther : public Object {
	ZVCLASS(VcBinderOther, Object);
};

class VcBinderRef : public RefCounted {
	ZVCLASS(VcBinderRef, RefCounted);
};

// A plain class: the calls need nothing of Object.
struct BinderTarget {
	std::vector<std::string> calls;
	Array last_array;
	Ref<VcBinderRef> last_ref;

	void rid_mode(::RID p_rid, VcBinderMode p_mode) {
		calls.push_back("rid_mode:" + std::to_string(p_rid.get_id()) + ":" + std::to_string(int(p_mode)));
	}
	void three(int p_a, float p_b, const String &p_c) {
		calls.push_back("three:" + std::to_string(p_a) + ":" + text_of(Variant(p_b)) + ":" + text_of(p_c));
	}
	void values(bool p_bool, uint32_t p_uint, double p_double, const Variant &p_variant, const Dictionary &p_dict, const StringName &p_name, const Callable &p_callable) {
		calls.push_back("values:" + std::to_string(p_bool) + ":" + std::to_string(p_uint) + ":" + text_of(Variant(p_double)) + ":" + text_of(p_variant) + ":" + std::to_string(p_dict.size()) + ":" + text_of(String(p_name)) + ":" + std::to_string(p_callable.is_null()));
	}
	void object(VcBinderObject *p_object) {
		calls.push_back(p_object ? "object:" + text_of(String(p_object->get_class_name())) : "object:null");
	}
	void typed(const TypedArray<::RID> &p_array) { last_array = p_array; }
	void reference(Ref<VcBinderRef> p_ref) { last_ref = p_ref; }
	void constant(int p_a) const { const_calls.push_back(p_a); }
	mutable std::vector<int> const_calls;
};

class BinderCommonTest : public ::testing::Test {
protected:
	BinderTarget target;

	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		ClassDB::register_class<VcBinderObject>();
		ClassDB::register_class<VcBinderDerived>();
		ClassDB::register_class<VcBinderOther>();
		ClassDB::register_class<VcBinderRef>();
	}

	static std::vector<const Variant *> pointers(const std::vector<Variant> &p_values) {
		std::vector<const Variant *> out;
		for (const Variant &v : p_values) {
			out.push_back(&v);
		}
		return out;
	}

	static Vector<Variant> defaults(const std::vector<Variant> &p_values) {
		Vector<Variant> out;
		for (const Variant &v : p_values) {
			out.push_back(v);
		}
		return out;
	}
};

TEST_F(BinderCommonTest, DefaultsFillFromTheEnd) {
	struct Case {
		const char *name;
		std::vector<Variant> args;
		std::vector<Variant> defaults;
		const char *call; // Empty: not called.
		Callable::CallError::Error error;
		int expected;
	};
	const Case cases[] = {
		{ "all given", { 1, 2.5, "x" }, {}, "three:1:2.5:x", Callable::CallError::CALL_OK, 9 },
		{ "last from its default", { 1, 2.5 }, { "d" }, "three:1:2.5:d", Callable::CallError::CALL_OK, 9 },
		{ "two defaults for one argument", { 1 }, { 7.5, "d" }, "three:1:7.5:d", Callable::CallError::CALL_OK, 9 },
		{ "defaults for every parameter", {}, { 4, 7.5, "d" }, "three:4:7.5:d", Callable::CallError::CALL_OK, 9 },
		{ "given arguments win over defaults", { 1, 2.5, "x" }, { 4, 7.5, "d" }, "three:1:2.5:x", Callable::CallError::CALL_OK, 9 },
		{ "extra arguments ignored", { 1, 2.5, "x", "extra" }, {}, "three:1:2.5:x", Callable::CallError::CALL_OK, 9 },
		{ "too few for the defaults", {}, { 7.5, "d" }, "", Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 3 },
		{ "too few, no defaults", { 1, 2 }, {}, "", Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 3 },
		// No type is tested: values convert to the parameter types.
		{ "converted", { "3", "1.5", 4 }, {}, "three:3:1.5:4", Callable::CallError::CALL_OK, 9 },
		{ "fallbacks", { Array(), Dictionary(), Variant() }, {}, "three:0:0.0:<null>", Callable::CallError::CALL_OK, 9 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		target.calls.clear();
		std::vector<const Variant *> args = pointers(c.args);
		Callable::CallError ce;
		ce.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		ce.argument = 8;
		ce.expected = 9;
		ErrorCapture capture;
		call_with_variant_arguments(&target, &BinderTarget::three, args.data(), int(args.size()), ce, defaults(c.defaults));
		EXPECT_EQ(ce.error, c.error);
		EXPECT_EQ(ce.argument, 8);
		EXPECT_EQ(ce.expected, c.expected);
		if (*c.call) {
			ASSERT_EQ(target.calls.size(), 1u);
			EXPECT_EQ(target.calls[0], c.call);
		} else {
			EXPECT_TRUE(target.calls.empty());
		}
	}
}

TEST_F(BinderCommonTest, RidAndEnumeration) {
	const Variant rid = ::RID::from_uint64(12);
	const Variant *one[] = { &rid };
	Callable::CallError ce;
	call_with_variant_arguments(&target, &BinderTarget::rid_mode, one, 1, ce, defaults({ 2 }));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	call_with_variant_arguments(&target, &BinderTarget::rid_mode, nullptr, 0, ce, defaults({ 2 }));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 2);

	// An object where a RID is expected gives the object's RID; the enumeration takes the low 32 bits.
	VcBinderObject *object = memnew(VcBinderObject);
	const Variant object_value(object);
	const Variant wide = int64_t(0x100000001LL);
	const Variant *three[] = { &object_value, &wide, &rid };
	call_with_variant_arguments(&target, &BinderTarget::rid_mode, three, 3, ce, Vector<Variant>());
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	memdelete(object);

	EXPECT_EQ(target.calls, std::vector<std::string>({ "rid_mode:12:2", "rid_mode:77:1" }));
}

TEST_F(BinderCommonTest, ValueConversions) {
	Dictionary dict;
	dict["k"] = 1;
	const std::vector<Variant> args = { 1, int64_t(-1), "2.25", Vector3(1, 2, 3), dict, "name", Variant() };
	std::vector<const Variant *> argptrs = pointers(args);
	Callable::CallError ce;
	call_with_variant_arguments(&target, &BinderTarget::values, argptrs.data(), int(argptrs.size()), ce, Vector<Variant>());
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	ASSERT_EQ(target.calls.size(), 1u);
	EXPECT_EQ(target.calls[0], "values:1:4294967295:2.25:(1.0, 2.0, 3.0):1:name:1");

	const Variant five = 5;
	const Variant *one[] = { &five };
	call_with_variant_arguments(&target, &BinderTarget::constant, one, 1, ce, Vector<Variant>());
	EXPECT_EQ(target.const_calls, std::vector<int>({ 5 }));
}

TEST_F(BinderCommonTest, ObjectPointersAreCheckedAndLookedUp) {
	VcBinderObject *base = memnew(VcBinderObject);
	VcBinderDerived *derived = memnew(VcBinderDerived);
	VcBinderOther *other = memnew(VcBinderOther);
	VcBinderObject *freed = memnew(VcBinderObject);
	const Variant freed_value(freed);
	memdelete(freed);

	const std::vector<Variant> values = { Variant(base), Variant(derived), Variant(other), freed_value, Variant(), 5 };
	for (const Variant &v : values) {
		const Variant *args[] = { &v };
		Callable::CallError ce;
		call_with_variant_arguments(&target, &BinderTarget::object, args, 1, ce, Vector<Variant>());
	}
	EXPECT_EQ(target.calls, std::vector<std::string>({ "object:VcBinderObject", "object:VcBinderDerived", "object:null", "object:null", "object:null", "object:null" }));

	memdelete(base);
	memdelete(derived);
	memdelete(other);
}

TEST_F(BinderCommonTest, TypedArrayParameters) {
	Callable::CallError ce;

	// Untyped: the elements are converted into a new array typed to RID.
	Array untyped;
	untyped.push_back(::RID::from_uint64(3));
	const Variant untyped_value = untyped;
	const Variant *args[] = { &untyped_value };
	call_with_variant_arguments(&target, &BinderTarget::typed, args, 1, ce, Vector<Variant>());
	EXPECT_TRUE(target.last_array.is_typed());
	EXPECT_EQ(target.last_array.get_typed_builtin(), uint32_t(Variant::RID));
	ASSERT_EQ(target.last_array.size(), 1);
	EXPECT_EQ(::RID(target.last_array[0]).get_id(), 3u);
	untyped.push_back(::RID());
	EXPECT_EQ(target.last_array.size(), 1); // A copy, not the caller's array.

	// Already typed to RID: passed on shared.
	TypedArray<::RID> typed;
	typed.push_back(::RID::from_uint64(4));
	const Variant typed_value = typed;
	const Variant *typed_args[] = { &typed_value };
	call_with_variant_arguments(&target, &BinderTarget::typed, typed_args, 1, ce, Vector<Variant>());
	typed.push_back(::RID::from_uint64(5));
	EXPECT_EQ(target.last_array.size(), 2);
}

TEST_F(BinderCommonTest, ReferenceParameters) {
	Ref<VcBinderRef> ref;
	ref.instantiate();
	const Variant value = ref;
	const Variant *args[] = { &value };
	Callable::CallError ce;
	call_with_variant_arguments(&target, &BinderTarget::reference, args, 1, ce, Vector<Variant>());
	EXPECT_EQ(target.last_ref, ref);

	// An object of another class reaches the method as an empty reference.
	VcBinderObject *object = memnew(VcBinderObject);
	const Variant object_value(object);
	const Variant *object_args[] = { &object_value };
	call_with_variant_arguments(&target, &BinderTarget::reference, object_args, 1, ce, Vector<Variant>());
	EXPECT_TRUE(target.last_ref.is_null());
	memdelete(object);
}

/* Method-pointer callables */

class MethodPointerTest : public BinderCommonTest {
protected:
	VcBinderObject *object = nullptr;

	void SetUp() override {
		BinderCommonTest::SetUp();
		object = memnew(VcBinderObject);
	}
	void TearDown() override {
		if (object) {
			memdelete(object);
		}
	}
};

int static_add(int p_a, int p_b) {
	return p_a + p_b;
}

int static_sub(int p_a, int p_b) {
	return p_a - p_b;
}

TEST_F(MethodPointerTest, CallsConvertArgumentsAndResults) {
	EXPECT_EQ(callable_mp(object, &VcBinderObject::twice).call(21), Variant(42));
	EXPECT_EQ(callable_mp(object, &VcBinderObject::join).call("a", "b"), Variant("a+b"));
	EXPECT_EQ(callable_mp(object, &VcBinderObject::self_pointer).call().get_validated_object(), object);
	EXPECT_EQ(callable_mp(object, &VcBinderObject::mode_of).call(2), Variant(2));
	EXPECT_EQ(callable_mp_static(&static_add).call(2, "3"), Variant(5));

	// Extra arguments are ignored; a method without a result leaves the result as it was.
	const Variant one = 1, two = 2;
	const Variant *args[] = { &one, &two };
	Variant result = "kept";
	Callable::CallError ce;
	ce.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	callable_mp(object, &VcBinderObject::plain).callp(args, 2, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result, Variant("kept"));
	EXPECT_EQ(object->calls, std::vector<std::string>({ "plain:1" }));

	// Too few: refused with call error 4 rather than reading past the arguments.
	ce = Callable::CallError();
	callable_mp(object, &VcBinderObject::plain).callp(nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 1);
	callable_mp_static(&static_add).callp(args, 1, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 2);
	EXPECT_EQ(object->calls.size(), 1u);
}

TEST_F(MethodPointerTest, VirtualMethodsDispatchOnTheObject) {
	VcBinderDerived *derived = memnew(VcBinderDerived);
	// A base-class member function on a derived instance.
	const Callable c = callable_mp(derived, &VcBinderObject::who);
	EXPECT_EQ(c.call(), Variant("derived"));
	EXPECT_EQ(callable_mp(object, &VcBinderObject::who).call(), Variant("base"));
	memdelete(derived);
}

TEST_F(MethodPointerTest, Queries) {
	const Callable c = callable_mp(object, &VcBinderObject::plain);
	EXPECT_TRUE(c.is_custom());
	EXPECT_TRUE(c.is_valid());
	EXPECT_EQ(c.get_object(), object);
	EXPECT_EQ(c.get_object_id(), object->get_instance_id());

	ErrorCapture capture;
	EXPECT_EQ(text_of(String(c)), "");
	EXPECT_EQ(c.get_method(), StringName());
	EXPECT_TRUE(capture.empty());

	struct Case {
		const char *name;
		Callable callable;
		int count;
	};
	const Case cases[] = {
		{ "no parameters", callable_mp(object, &VcBinderObject::nothing), 0 },
		{ "one", c, 1 },
		{ "const, one", callable_mp(object, &VcBinderObject::twice), 1 },
		{ "static, two", callable_mp_static(&static_add), 2 },
	};
	for (const Case &k : cases) {
		SCOPED_TRACE(k.name);
		bool valid = false;
		EXPECT_EQ(k.callable.get_argument_count(&valid), k.count);
		EXPECT_TRUE(valid);
	}

	{
		ErrorCapture null_capture;
		EXPECT_TRUE(callable_mp((VcBinderObject *)nullptr, &VcBinderObject::plain).is_null());
		ASSERT_EQ(null_capture.count(), 1u);
		EXPECT_EQ(null_capture.last().error, "Parameter \"p_instance\" is null.");
	}

	const Callable s = callable_mp_static(&static_add);
	EXPECT_TRUE(s.is_valid());
	EXPECT_TRUE(s.get_object_id().is_null());
	EXPECT_EQ(s.get_object(), nullptr);
}

TEST_F(MethodPointerTest, EqualityHashAndOrdering) {
	VcBinderObject *second = memnew(VcBinderObject);
	const Callable a = callable_mp(object, &VcBinderObject::plain);
	const Callable a_again = callable_mp(object, &VcBinderObject::plain);
	const Callable other_method = callable_mp(object, &VcBinderObject::other);
	const Callable other_object = callable_mp(second, &VcBinderObject::plain);
	const Callable s = callable_mp_static(&static_add);
	const Callable s_again = callable_mp_static(&static_add);
	const Callable s_other = callable_mp_static(&static_sub);

	EXPECT_TRUE(a == a_again);
	EXPECT_EQ(a.hash(), a_again.hash());
	EXPECT_TRUE(a != other_method);
	EXPECT_TRUE(a != other_object);
	EXPECT_TRUE(s == s_again);
	EXPECT_TRUE(s != s_other);
	EXPECT_TRUE(s != a);

	// Fewer words first: plain functions before methods.
	EXPECT_TRUE(s < a);
	EXPECT_FALSE(a < s);
	EXPECT_NE(a < other_method, other_method < a);
	EXPECT_NE(a < other_object, other_object < a);
	EXPECT_FALSE(a < a_again);

	// The hash of a plain-function callable: block steps over the pointer's two words.
	int (*function)(int, int) = &static_add;
	uint32_t words[2];
	static_assert(sizeof(function) == sizeof(words));
	memcpy(words, &function, sizeof(words));
	uint32_t expected = hash_murmur3_add32(words[0], 0x7F07C65);
	expected = hash_murmur3_add32(words[1], expected);
	EXPECT_EQ(s.hash(), expected);

	memdelete(second);
}

TEST_F(MethodPointerTest, TargetFreed) {
	const Callable c = callable_mp(object, &VcBinderObject::plain);
	const ObjectID id = object->get_instance_id();
	memdelete(object);
	object = nullptr;

	EXPECT_FALSE(c.is_valid());
	EXPECT_TRUE(c.get_object_id().is_null());
	EXPECT_EQ(c.get_object(), nullptr);

	const Variant one = 1;
	const Variant *args[] = { &one };
	Variant result = "stale";
	Callable::CallError ce;
	ErrorCapture capture;
	c.callp(args, 1, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(result, Variant());
	EXPECT_TRUE(capture.empty());

	// Called directly, the callable reports and leaves both outputs alone.
	result = "kept";
	ce = Callable::CallError();
	ce.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
	c.get_custom()->call(args, 1, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(result, Variant("kept"));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "call");
	EXPECT_EQ(capture.last().error, "Parameter \"ObjectDB::get_instance(ObjectID(data.object_id))\" is null.");
	EXPECT_EQ(capture.last().message, "Invalid Object id '" + text_of(String::num_uint64(uint64_t(id))) + "', can't call method.");

	// A new object in the same slot is not reached.
	VcBinderObject *later = memnew(VcBinderObject);
	EXPECT_FALSE(c.is_valid());
	memdelete(later);
}

} // namespace
