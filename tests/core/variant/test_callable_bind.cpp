#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/callable_bind.h"
#include "core/variant/variant.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Binds a plain function as a method of the given argument count (more arguments are refused).
class VcBindTestBind : public MethodBind {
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

	VcBindTestBind(const char *p_name, int p_max_args, Function p_function) :
			function(p_function) {
		set_name(p_name);
		set_argument_count(p_max_args);
	}
};

std::string text_of(const String &p_text) {
	return p_text.utf8().get_data();
}

std::string describe(const char *p_name, const Variant **p_args, int p_argcount) {
	std::string text = std::string(p_name) + "(";
	for (int i = 0; i < p_argcount; i++) {
		text += (i ? ", " : "") + text_of(String(*p_args[i]));
	}
	return text + ")";
}

// "f" takes three arguments and records what it received; "rpc_id" records the remote form.
class VcBindTarget : public Object {
	ZVCLASS(VcBindTarget, Object);

protected:
	static void _bind_methods() {
		ClassDB::bind_method_custom(get_class_static(), memnew(VcBindTestBind("f", 3, [](Object *p_object, const Variant **p_args, int p_argcount) -> Variant {
			static_cast<VcBindTarget *>(p_object)->calls.push_back(describe("f", p_args, p_argcount));
			return p_argcount;
		})));
		ClassDB::bind_method_custom(get_class_static(), memnew(VcBindTestBind("rpc_id", 8, [](Object *p_object, const Variant **p_args, int p_argcount) -> Variant {
			static_cast<VcBindTarget *>(p_object)->calls.push_back(describe("rpc_id", p_args, p_argcount));
			return Variant();
		})));
	}

public:
	std::vector<std::string> calls;
};

class CallableBindTest : public ::testing::Test {
protected:
	VcBindTarget *target = nullptr;
	Callable f;

	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		ClassDB::register_class<VcBindTarget>();
		target = memnew(VcBindTarget);
		f = Callable(target, "f");
	}

	void TearDown() override {
		f = Callable();
		if (target) {
			memdelete(target);
		}
	}

	static std::vector<std::string> texts(const Array &p_array) {
		std::vector<std::string> out;
		for (int i = 0; i < p_array.size(); i++) {
			out.push_back(text_of(String(p_array[i])));
		}
		return out;
	}
};

// How layers of binding and unbinding compose, for a target of three parameters.
TEST_F(CallableBindTest, LayersCompose) {
	struct Case {
		const char *name;
		std::function<Callable(const Callable &)> make;
		std::vector<Variant> args;
		const char *calls;
		std::vector<std::string> bound;
		int bound_count;
		int unbound_count;
		int argument_count;
	};
	const Case cases[] = {
		{ "bound with a", [](const Callable &c) { return c.bind("a"); }, { "p", "q" }, "f(p, q, a)", { "a" }, 1, 0, 2 },
		{ "bound with a, then b", [](const Callable &c) { return c.bind("a").bind("b"); }, { "p" }, "f(p, b, a)", { "b", "a" }, 2, 0, 1 },
		{ "unbound by 2", [](const Callable &c) { return c.unbind(2); }, { "p", "q", "r", "s", "t" }, "f(p, q, r)", {}, 0, 2, 5 },
		{ "unbound by 2, then bound with x, y, z", [](const Callable &c) { return c.unbind(2).bind("x", "y", "z"); }, { "p", "q" }, "f(p, q, x)", { "x" }, 1, 0, 2 },
		{ "bound with a, then unbound by 1", [](const Callable &c) { return c.bind("a").unbind(1); }, { "p", "q" }, "f(p, a)", { "a" }, 1, 1, 3 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		target->calls.clear();
		const Callable callable = c.make(f);
		std::vector<const Variant *> argptrs;
		for (const Variant &v : c.args) {
			argptrs.push_back(&v);
		}
		Variant result;
		Callable::CallError ce;
		callable.callp(argptrs.data(), int(argptrs.size()), result, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		ASSERT_EQ(target->calls.size(), 1u);
		EXPECT_EQ(target->calls[0], c.calls);

		EXPECT_EQ(texts(callable.get_bound_arguments()), c.bound);
		EXPECT_EQ(callable.get_bound_arguments_count(), c.bound_count);
		EXPECT_EQ(callable.get_unbound_arguments_count(), c.unbound_count);
		bool valid = false;
		EXPECT_EQ(callable.get_argument_count(&valid), c.argument_count);
		EXPECT_TRUE(valid);
	}
}

TEST_F(CallableBindTest, LayersCountAsTheirInnerCallable) {
	const Callable layered = f.bind(1).unbind(2).bind(3);
	EXPECT_TRUE(layered.is_custom());
	EXPECT_EQ(*layered.comparison_base(), f);
	EXPECT_EQ(layered.hash(), f.hash());
	EXPECT_EQ(layered.get_object(), target);
	EXPECT_EQ(layered.get_object_id(), target->get_instance_id());
	EXPECT_EQ(layered.get_method(), StringName("f"));
	EXPECT_TRUE(layered.is_valid());
	// The text form is that of the inner callable; bound values are not shown.
	EXPECT_EQ(text_of(layered), "VcBindTarget::f");
	EXPECT_EQ(text_of(f.unbind(1)), "VcBindTarget::f");
	EXPECT_EQ(f.unbind(1).unbind(2).get_unbound_arguments_count(), 3);
}

TEST_F(CallableBindTest, EqualityCountsValuesNotTheirContent) {
	const Callable one_a = f.bind(1);
	const Callable one_b = f.bind(2);
	const Callable two = f.bind(1, 2);
	EXPECT_TRUE(one_a == one_b);
	EXPECT_EQ(one_a.hash(), one_b.hash());
	EXPECT_TRUE(one_a != two);
	EXPECT_TRUE(one_a < two);
	EXPECT_FALSE(two < one_a);
	EXPECT_FALSE(one_a < one_b);

	EXPECT_TRUE(f.unbind(1) == f.unbind(1));
	EXPECT_TRUE(f.unbind(1) != f.unbind(2));
	EXPECT_TRUE(f.unbind(1) < f.unbind(2));
	// A bound and an unbound layer are different kinds.
	EXPECT_TRUE(f.bind(1) != f.unbind(1));
	EXPECT_NE(f.bind(1) < f.unbind(1), f.unbind(1) < f.bind(1));

	// Inner callables decide first.
	VcBindTarget *other = memnew(VcBindTarget);
	const Callable g(other, "f");
	EXPECT_EQ(f.bind(1, 2) < g.bind(1), f < g);
	EXPECT_TRUE(f.bind(1) != g.bind(1));
	memdelete(other);
}

TEST_F(CallableBindTest, UnboundCallWithTooFewArguments) {
	const Callable unbound = f.unbind(2);
	const Variant a = "a", b = "b";
	const Variant *args[] = { &a, &b };

	Variant result = "untouched";
	Callable::CallError ce;
	ce.argument = 7;
	unbound.callp(args, 1, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 2);
	EXPECT_EQ(ce.argument, 7);
	EXPECT_EQ(result, Variant("untouched"));
	EXPECT_TRUE(target->calls.empty());

	unbound.callp(args, 2, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(target->calls, std::vector<std::string>({ "f()" }));
	EXPECT_EQ(result, Variant(0));
}

TEST_F(CallableBindTest, BindingMoreThanTheMethodTakes) {
	bool valid = false;
	EXPECT_EQ(f.bind(1, 2, 3, 4).get_argument_count(&valid), -1);
	EXPECT_TRUE(valid);

	// Invalid inner: no count, whatever the layers.
	valid = true;
	EXPECT_EQ(Callable(target, "missing").bind(1).get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_EQ(Callable(target, "missing").unbind(1).get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);
}

TEST_F(CallableBindTest, BindForms) {
	// An empty array binds nothing and keeps the callable as it is.
	const Callable same = f.bindv(Array());
	EXPECT_TRUE(same == f);
	EXPECT_TRUE(same.is_standard());

	// Zero pointers still make a (custom) bound layer.
	const Callable zero = f.bindp(nullptr, 0);
	EXPECT_TRUE(zero.is_custom());
	EXPECT_EQ(zero.get_bound_arguments_count(), 0);

	Array values;
	values.push_back("x");
	values.push_back("y");
	const Callable bound = f.bindv(values);
	EXPECT_EQ(texts(bound.get_bound_arguments()), std::vector<std::string>({ "x", "y" }));
	EXPECT_EQ(bound.call("p"), Variant(3));
	EXPECT_EQ(target->calls.back(), "f(p, x, y)");

	ErrorCapture capture;
	const Callable refused = f.unbind(0);
	EXPECT_TRUE(refused == f);
	EXPECT_TRUE(refused.is_standard());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_argcount <= 0\" is true. Returning: Callable(*this)");
	EXPECT_EQ(capture.last().message, "Amount of unbind() arguments must be 1 or greater.");
	f.unbind(-3);
	EXPECT_EQ(capture.count(), 2u);
}

TEST_F(CallableBindTest, RemoteCallsAdjustArgumentsAndForward) {
	const Variant p = "p", q = "q";
	const Variant *args[] = { &p, &q };
	Callable::CallError ce;
	EXPECT_EQ(f.bind("a").rpcp(3, args, 1, ce), OK);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(target->calls.back(), "rpc_id(3, f, p, a)");

	EXPECT_EQ(f.unbind(1).rpcp(4, args, 2, ce), OK);
	EXPECT_EQ(target->calls.back(), "rpc_id(4, f, p)");

	EXPECT_EQ(f.unbind(2).rpcp(4, args, 1, ce), ERR_UNCONFIGURED);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 2);
}

TEST_F(CallableBindTest, LayersOverAFreedObject) {
	const Callable bound = f.bind(1);
	const Callable unbound = f.unbind(1);
	memdelete(target);
	target = nullptr;

	EXPECT_FALSE(bound.is_valid());
	EXPECT_FALSE(unbound.is_valid());
	EXPECT_EQ(bound.get_object(), nullptr);
	EXPECT_EQ(text_of(bound), "null::f");

	const Variant a = 1;
	const Variant *args[] = { &a };
	Variant result = "stale";
	Callable::CallError ce;
	bound.callp(args, 1, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(result, Variant());
	unbound.callp(args, 1, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

} // namespace
