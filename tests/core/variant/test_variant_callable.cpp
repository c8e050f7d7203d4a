#include "core/templates/hashfuncs.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"
#include "core/variant/variant_callable.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

std::string text_of(const String &p_text) {
	return p_text.utf8().get_data();
}

// The stored hash as an independent computation: the value's hash, then the method's
// signature hash mixed in as a 64-bit block (low half, then a zero high half).
uint32_t expected_hash(const Variant &p_value, const StringName &p_method) {
	const uint32_t method_hash = Variant::get_builtin_method_hash(p_value.get_type(), p_method);
	uint32_t h = p_value.hash();
	h = hash_murmur3_add32(method_hash, h);
	return hash_murmur3_add32(0, h);
}

} // namespace

TEST(VariantCallable, CreateWrapsBuiltinValues) {
	Dictionary d;
	d["a"] = 1;
	const Callable c = Callable::create(d, "size");
	EXPECT_TRUE(c.is_custom());
	EXPECT_FALSE(c.is_null());
	EXPECT_TRUE(c.is_valid());
	EXPECT_EQ(c.get_object_id(), ObjectID());
	EXPECT_EQ(c.get_object(), nullptr);
	EXPECT_EQ(c.get_method(), StringName("size"));
	EXPECT_EQ(text_of(String(c)), "Dictionary::size");
	EXPECT_EQ(c.get_bound_arguments_count(), 0);
	EXPECT_TRUE(c.get_bound_arguments().is_empty());
	EXPECT_EQ(c.get_unbound_arguments_count(), 0);
	EXPECT_EQ(c.hash(), expected_hash(d, "size"));

	bool valid = false;
	EXPECT_EQ(c.get_argument_count(&valid), 0);
	EXPECT_TRUE(valid);
	valid = false;
	EXPECT_EQ(Callable::create(NodePath("a"), "slice").get_argument_count(&valid), 2); // Defaults included.
	EXPECT_TRUE(valid);

	EXPECT_EQ(c.call(), Variant(1));
}

TEST(VariantCallable, CallsWorkOnACopy) {
	// A method that changes its base changes only the copy of a value type...
	const Transform2D xform(0, Vector2(1, 2));
	const Callable inverse = Callable::create(xform, "affine_inverse");
	EXPECT_EQ(inverse.call(), Variant(xform.affine_inverse()));

	// ...while shared containers are shared with the copy.
	Dictionary d;
	d["k"] = 1;
	const Callable clear = Callable::create(d, "clear");
	Variant result = "before";
	Callable::CallError ce;
	clear.callp(nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(d.is_empty());

	// Arguments reach the method; the stored path is unchanged afterwards.
	const Callable slice = Callable::create(NodePath("a/b:c"), "slice");
	EXPECT_EQ(slice.call(1), Variant(NodePath("a/b:c").slice(1)));
	EXPECT_EQ(slice.call(0, 1), Variant(NodePath("a")));
	EXPECT_EQ(slice.call(0, 1), Variant(NodePath("a")));
	slice.callp(nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 2);
}

TEST(VariantCallable, UnknownMethod) {
	ErrorCapture capture;
	const Callable c = Callable::create(Transform2D(), "no_such_method");
	// The hash lookup at construction reports the missing method.
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "get_builtin_method_hash");
	EXPECT_EQ(capture.last().error, "Parameter \"method\" is null.");
	// The method hash counts as 0.
	EXPECT_EQ(c.hash(), hash_murmur3_add32(0, hash_murmur3_add32(0, Variant(Transform2D()).hash())));

	EXPECT_FALSE(c.is_valid());
	bool valid = true;
	EXPECT_EQ(c.get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);

	// The callable itself answers "method not found" and leaves the result alone...
	Variant result = "untouched";
	Callable::CallError ce;
	c.get_custom()->call(nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	EXPECT_EQ(result, Variant("untouched"));
	// ...while a call through the Callable stops earlier at the validity test.
	c.callp(nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(result.get_type(), Variant::NIL);

	// Values of types without methods behave alike.
	capture.clear();
	const Callable on_int = Callable::create(5, "abs");
	EXPECT_FALSE(on_int.is_valid());
	result = "untouched";
	on_int.get_custom()->call(nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	EXPECT_EQ(result, Variant("untouched"));

	// Remote calls are not configured.
	EXPECT_EQ(c.rpcp(1, nullptr, 0, ce), ERR_UNCONFIGURED);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
}

TEST(VariantCallable, ComparisonByHashOnly) {
	Dictionary one;
	one[1] = 1;
	Dictionary same;
	same[1] = 1;
	Dictionary other;
	other[2] = 2;

	const Callable a = Callable::create(one, "size");
	const Callable b = Callable::create(same, "size");
	const Callable c = Callable::create(other, "size");
	EXPECT_TRUE(a == b); // Equal values, same method.
	EXPECT_EQ(a == c, a.hash() == c.hash());
	EXPECT_EQ(a < c, a.hash() < c.hash());
	EXPECT_EQ(c < a, c.hash() < a.hash());
	EXPECT_FALSE(a < b);

	// Same value, methods of different signatures.
	const Callable d = Callable::create(one, "keys");
	EXPECT_NE(a.hash(), d.hash());
	EXPECT_FALSE(a == d);
}

TEST(VariantCallable, NilAndObjectAreNotWrapped) {
	const Callable nil = Callable::create(Variant(), "method");
	EXPECT_TRUE(nil.is_standard());
	EXPECT_FALSE(nil.is_custom());

	ErrorCapture capture;
	const Callable empty_name = Callable::create(Vector2(1, 2), StringName());
	EXPECT_TRUE(empty_name.is_null());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Method argument to Callable::create method must be a non-empty string.");
}

TEST(VariantCallable, ConcurrentCalls) {
	Dictionary d;
	for (int i = 0; i < 10; i++) {
		d[i] = i;
	}
	const Callable c = Callable::create(d, "size");
	std::vector<std::thread> threads;
	std::vector<int64_t> results(4, -1);
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&c, &results, t]() {
			int64_t last = 0;
			for (int i = 0; i < 200; i++) {
				last = c.call().operator int64_t();
			}
			results[t] = last;
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}
	for (int64_t r : results) {
		EXPECT_EQ(r, 10);
	}
}
