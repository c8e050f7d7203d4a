#include "zvextension_test_support.h"

#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <cstring>

// Values and operations reached by a library through the interface table, by name.

namespace {

typedef void (*CallFn)(void *, const void *, const void *const *, int64_t, void *, ZVExtensionCallError *);
typedef void (*CallStaticFn)(int32_t, const void *, const void *const *, int64_t, void *, ZVExtensionCallError *);
typedef void (*EvaluateFn)(int32_t, const void *, const void *, void *, uint8_t *);
typedef void (*SetFn)(void *, const void *, const void *, uint8_t *);
typedef void (*SetIndexedFn)(void *, int64_t, const void *, uint8_t *, uint8_t *);
typedef void (*GetFn)(const void *, const void *, void *, uint8_t *);
typedef void (*GetIndexedFn)(const void *, int64_t, void *, uint8_t *, uint8_t *);
typedef uint8_t (*IterInitFn)(const void *, void *, uint8_t *);
typedef uint8_t (*IterNextFn)(const void *, void *, uint8_t *);
typedef void (*IterGetFn)(const void *, void *, void *, uint8_t *);
typedef int64_t (*HashFn)(const void *);
typedef int64_t (*RecursiveHashFn)(const void *, int64_t);
typedef uint8_t (*HashCompareFn)(const void *, const void *);
typedef void (*DuplicateFn)(const void *, void *, uint8_t);
typedef void (*StringifyFn)(const void *, void *);
typedef uint8_t (*HasMethodFn)(const void *, const void *);
typedef uint8_t (*HasMemberFn)(int32_t, const void *);
typedef uint8_t (*HasKeyFn)(const void *, const void *, uint8_t *);
typedef uint64_t (*InstanceIdFn)(const void *);
typedef void (*TypeNameFn)(int32_t, void *);
typedef uint8_t (*CanConvertFn)(int32_t, int32_t);
typedef void (*ConstructFn)(int32_t, void *, const void *const *, int32_t, ZVExtensionCallError *);
typedef void (*ConstantFn)(int32_t, const void *, void *);
typedef void (*FromTypeFn)(void *, void *);
typedef void (*ToTypeFn)(void *, void *);
typedef void *(*InternalFn)(void *);
typedef FromTypeFn (*GetFromTypeFn)(int32_t);
typedef ToTypeFn (*GetToTypeFn)(int32_t);
typedef InternalFn (*GetInternalFn)(int32_t);
typedef Variant::PtrOperatorEvaluator (*GetOperatorFn)(int32_t, int32_t, int32_t);
typedef Variant::PTRBuiltInMethod (*GetBuiltinFn)(int32_t, const void *, int64_t);
typedef Variant::PTRConstructor (*GetConstructorFn)(int32_t, int32_t);
typedef Variant::PTRSetter (*GetSetterFn)(int32_t, const void *);
typedef Variant::PTRGetter (*GetGetterFn)(int32_t, const void *);
typedef Variant::PTRIndexedSetter (*GetIndexedSetterFn)(int32_t);
typedef Variant::PTRIndexedGetter (*GetIndexedGetterFn)(int32_t);
typedef Variant::PTRKeyedSetter (*GetKeyedSetterFn)(int32_t);
typedef Variant::PTRKeyedGetter (*GetKeyedGetterFn)(int32_t);
typedef Variant::PTRKeyedChecker (*GetKeyedCheckerFn)(int32_t);
typedef Variant::PTRUtilityFunction (*GetUtilityFn)(const void *, int64_t);

// Raw storage for a value the engine constructs in place, destroyed on scope exit.
template <typename T>
struct Slot {
	alignas(T) unsigned char bytes[sizeof(T)];
	bool live = false;
	void *ptr() {
		memset(bytes, 0xAB, sizeof(bytes)); // Garbage: the engine must not read it.
		live = true;
		return bytes;
	}
	T &get() { return *reinterpret_cast<T *>(bytes); }
	~Slot() {
		if (live) {
			get().~T();
		}
	}
};

class ZVExtensionVariantTest : public ZVExtensionFixture {
protected:
	template <typename F>
	F fn(const char *p_name) {
		F f = (F)ZVExtension::get_proc_address(p_name);
		EXPECT_NE(f, nullptr) << p_name;
		return f;
	}
};

} // namespace

TEST_F(ZVExtensionVariantTest, CallAndCallStatic) {
	auto call = fn<CallFn>("variant_call");
	auto call_static = fn<CallStaticFn>("variant_call_static");

	Variant text = String("hello");
	StringName length("length");
	{
		Slot<Variant> ret;
		ZVExtensionCallError err = { 99, 99, 99 };
		call(&text, &length, nullptr, 0, ret.ptr(), &err);
		EXPECT_EQ(err.error, 0);
		EXPECT_EQ(ret.get(), Variant(5));
	}
	{
		// No error record: the call still happens.
		Slot<Variant> ret;
		call(&text, &length, nullptr, 0, ret.ptr(), nullptr);
		EXPECT_EQ(ret.get(), Variant(5));
	}
	{
		StringName missing("no_such_method");
		Slot<Variant> ret;
		ZVExtensionCallError err = { 0, 0, 0 };
		ErrorCapture capture;
		call(&text, &missing, nullptr, 0, ret.ptr(), &err);
		EXPECT_EQ(err.error, (int32_t)Callable::CallError::CALL_ERROR_INVALID_METHOD);
		EXPECT_EQ(ret.get().get_type(), Variant::NIL);
	}
	{
		// Only the low 32 bits of the count are used: 2^32 + 1 is one argument.
		Variant begin = 1;
		const void *args[] = { &begin };
		StringName substr("substr");
		Slot<Variant> ret;
		ZVExtensionCallError err = { 0, 0, 0 };
		call(&text, &substr, args, (int64_t(1) << 32) + 1, ret.ptr(), &err);
		EXPECT_EQ(err.error, 0);
		EXPECT_EQ(ret.get(), Variant(String("ello")));
	}
	{
		Variant angle = 0.0;
		const void *args[] = { &angle };
		StringName from_angle("from_angle");
		Slot<Variant> ret;
		ZVExtensionCallError err = { 99, 99, 99 };
		call_static(Variant::VECTOR2, &from_angle, args, 1, ret.ptr(), &err);
		EXPECT_EQ(err.error, 0);
		EXPECT_EQ(ret.get(), Variant(Vector2(1, 0)));

		Slot<Variant> ret2;
		call_static(Variant::VECTOR2, &from_angle, nullptr, 0, ret2.ptr(), &err);
		EXPECT_EQ(err.error, (int32_t)Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
		EXPECT_EQ(err.expected, 1);
	}
}

TEST_F(ZVExtensionVariantTest, EvaluateWritesResultAndValidFlag) {
	auto evaluate = fn<EvaluateFn>("variant_evaluate");
	struct Case {
		Variant::Operator op;
		Variant a, b;
		bool valid;
		Variant expected;
	};
	const Case cases[] = {
		{ Variant::OP_ADD, 2, 3, true, 5 },
		{ Variant::OP_MULTIPLY, Vector2(1, 2), 2.0, true, Vector2(2, 4) },
		{ Variant::OP_EQUAL, String("a"), String("a"), true, true },
		{ Variant::OP_LESS, 1, 2.5, true, true },
		{ Variant::OP_ADD, 1, Array(), false, Variant() },
		{ Variant::OP_SUBTRACT, String("a"), String("b"), false, Variant() },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(Variant::get_operator_name(c.op).utf8().get_data());
		Slot<Variant> ret;
		uint8_t valid = c.valid ? 0 : 1; // The opposite, so the write is seen.
		ErrorCapture capture;
		evaluate(c.op, &c.a, &c.b, ret.ptr(), &valid);
		EXPECT_EQ(valid, c.valid ? 1 : 0);
		if (c.valid) {
			EXPECT_EQ(ret.get(), c.expected);
		}
	}
}

TEST_F(ZVExtensionVariantTest, SetAndGetByNameKeyAndIndex) {
	auto set = fn<SetFn>("variant_set");
	auto set_named = fn<SetFn>("variant_set_named");
	auto set_keyed = fn<SetFn>("variant_set_keyed");
	auto set_indexed = fn<SetIndexedFn>("variant_set_indexed");
	auto get = fn<GetFn>("variant_get");
	auto get_named = fn<GetFn>("variant_get_named");
	auto get_keyed = fn<GetFn>("variant_get_keyed");
	auto get_indexed = fn<GetIndexedFn>("variant_get_indexed");

	ErrorCapture capture;
	uint8_t valid = 0;
	uint8_t oob = 1;

	// By name.
	Variant v2 = Vector2(1, 2);
	StringName x("x"), nope("nope");
	Variant seven = 7.0;
	set_named(&v2, &x, &seven, &valid);
	EXPECT_EQ(valid, 1);
	EXPECT_EQ(v2, Variant(Vector2(7, 2)));
	{
		Slot<Variant> out;
		get_named(&v2, &x, out.ptr(), &valid);
		EXPECT_EQ(valid, 1);
		EXPECT_EQ(out.get(), Variant(7.0));
	}
	set_named(&v2, &nope, &seven, &valid);
	EXPECT_EQ(valid, 0);
	{
		valid = 1;
		Slot<Variant> out;
		get_named(&v2, &nope, out.ptr(), &valid);
		EXPECT_EQ(valid, 0);
	}

	// By key.
	Variant dict = Dictionary();
	Variant key = String("k"), value = 42, missing = String("missing");
	set_keyed(&dict, &key, &value, &valid);
	EXPECT_EQ(valid, 1);
	{
		Slot<Variant> out;
		get_keyed(&dict, &key, out.ptr(), &valid);
		EXPECT_EQ(valid, 1);
		EXPECT_EQ(out.get(), Variant(42));
	}
	{
		Slot<Variant> out;
		get_keyed(&dict, &missing, out.ptr(), &valid);
		EXPECT_EQ(valid, 0);
	}
	Variant integer = 3;
	set_keyed(&integer, &key, &value, &valid);
	EXPECT_EQ(valid, 0);

	// By any key (a name key reaches members).
	Variant yname = StringName("y");
	set(&v2, &yname, &seven, &valid);
	EXPECT_EQ(valid, 1);
	EXPECT_EQ(v2, Variant(Vector2(7, 7)));
	{
		Slot<Variant> out;
		get(&dict, &key, out.ptr(), &valid);
		EXPECT_EQ(valid, 1);
		EXPECT_EQ(out.get(), Variant(42));
	}

	// By index, with the out-of-bounds flag.
	Array arr;
	arr.push_back(10);
	arr.push_back(20);
	Variant array = arr;
	set_indexed(&array, 1, &value, &valid, &oob);
	EXPECT_EQ(valid, 1);
	EXPECT_EQ(oob, 0);
	EXPECT_EQ(arr[1], Variant(42));
	set_indexed(&array, 5, &value, &valid, &oob);
	EXPECT_EQ(valid, 0);
	EXPECT_EQ(oob, 1);
	{
		Slot<Variant> out;
		get_indexed(&array, 0, out.ptr(), &valid, &oob);
		EXPECT_EQ(valid, 1);
		EXPECT_EQ(oob, 0);
		EXPECT_EQ(out.get(), Variant(10));
	}
	{
		Slot<Variant> out;
		get_indexed(&array, 2, out.ptr(), &valid, &oob);
		EXPECT_EQ(valid, 0);
		EXPECT_EQ(oob, 1);
	}
}

TEST_F(ZVExtensionVariantTest, IterationAndKeys) {
	auto iter_init = fn<IterInitFn>("variant_iter_init");
	auto iter_next = fn<IterNextFn>("variant_iter_next");
	auto iter_get = fn<IterGetFn>("variant_iter_get");
	auto has_key = fn<HasKeyFn>("variant_has_key");
	auto has_method = fn<HasMethodFn>("variant_has_method");
	auto has_member = fn<HasMemberFn>("variant_has_member");

	Array arr;
	arr.push_back(1);
	arr.push_back(2);
	arr.push_back(3);
	Variant array = arr;
	uint8_t valid = 0;
	Slot<Variant> iter;
	int64_t sum = 0;
	int steps = 0;
	for (bool more = iter_init(&array, iter.ptr(), &valid); more && steps < 10; more = iter_next(&array, &iter.get(), &valid)) {
		EXPECT_EQ(valid, 1);
		Slot<Variant> element;
		iter_get(&array, &iter.get(), element.ptr(), &valid);
		EXPECT_EQ(valid, 1);
		sum += int64_t(element.get());
		steps++;
	}
	EXPECT_EQ(steps, 3);
	EXPECT_EQ(sum, 6);

	Variant empty = Array();
	Slot<Variant> iter2;
	EXPECT_EQ(iter_init(&empty, iter2.ptr(), &valid), 0);

	Variant nil;
	Slot<Variant> iter3;
	valid = 1;
	ErrorCapture capture;
	EXPECT_EQ(iter_init(&nil, iter3.ptr(), &valid), 0);
	EXPECT_EQ(valid, 0);

	Dictionary d;
	d["a"] = 1;
	Variant dict = d;
	Variant a = String("a"), b = String("b");
	EXPECT_EQ(has_key(&dict, &a, &valid), 1);
	EXPECT_EQ(valid, 1);
	EXPECT_EQ(has_key(&dict, &b, &valid), 0);

	StringName size("size"), nope("nope"), x("x");
	EXPECT_EQ(has_method(&dict, &size), 1);
	EXPECT_EQ(has_method(&dict, &nope), 0);
	EXPECT_EQ(has_member(Variant::VECTOR2, &x), 1);
	EXPECT_EQ(has_member(Variant::INT, &x), 0);
}

TEST_F(ZVExtensionVariantTest, HashDuplicateAndText) {
	auto hash = fn<HashFn>("variant_hash");
	auto recursive_hash = fn<RecursiveHashFn>("variant_recursive_hash");
	auto hash_compare = fn<HashCompareFn>("variant_hash_compare");
	auto duplicate = fn<DuplicateFn>("variant_duplicate");
	auto stringify = fn<StringifyFn>("variant_stringify");

	Array inner;
	inner.push_back(1);
	Array outer;
	outer.push_back(inner);
	const Variant values[] = { Variant(), -1, 1.5, String("text"), Vector3(1, 2, 3), outer, Color(1, 0, 0) };
	for (const Variant &v : values) {
		const int64_t h = hash(&v);
		EXPECT_GE(h, 0);
		EXPECT_LE(h, int64_t(UINT32_MAX));
		EXPECT_EQ(uint32_t(h), v.hash());
		EXPECT_EQ(uint32_t(recursive_hash(&v, 0)), v.recursive_hash(0));
		EXPECT_EQ(hash_compare(&v, &v), 1);
	}
	Variant one = 1, two = 2;
	EXPECT_EQ(hash_compare(&one, &two), 0);

	Variant source = outer;
	{
		Slot<Variant> shallow;
		duplicate(&source, shallow.ptr(), false);
		Array copy = shallow.get();
		Array(copy[0]).push_back(2);
		EXPECT_EQ(inner.size(), 2); // The inner array is shared.
	}
	{
		Slot<Variant> deep;
		duplicate(&source, deep.ptr(), true);
		Array copy = deep.get();
		Array(copy[0]).push_back(3);
		EXPECT_EQ(inner.size(), 2); // The inner array was copied.
	}

	Variant v = Vector2(1, 2);
	Slot<String> text;
	stringify(&v, text.ptr());
	EXPECT_EQ(text.get(), String("(1.0, 2.0)"));
}

TEST_F(ZVExtensionVariantTest, TypeQueries) {
	auto type_name = fn<TypeNameFn>("variant_get_type_name");
	auto can_convert = fn<CanConvertFn>("variant_can_convert");
	auto can_convert_strict = fn<CanConvertFn>("variant_can_convert_strict");
	auto instance_id = fn<InstanceIdFn>("variant_get_object_instance_id");

	struct NameCase {
		Variant::Type type;
		const char *name;
	};
	const NameCase names[] = { { Variant::NIL, "Nil" }, { Variant::BOOL, "bool" }, { Variant::VECTOR3, "Vector3" }, { Variant::PACKED_VECTOR4_ARRAY, "PackedVector4Array" } };
	for (const NameCase &c : names) {
		Slot<String> s;
		type_name(c.type, s.ptr());
		EXPECT_EQ(s.get(), String(c.name));
	}

	for (int from = 0; from < Variant::VARIANT_MAX; from++) {
		for (int to = 0; to < Variant::VARIANT_MAX; to++) {
			EXPECT_EQ(can_convert(from, to) != 0, Variant::can_convert(Variant::Type(from), Variant::Type(to)));
			EXPECT_EQ(can_convert_strict(from, to) != 0, Variant::can_convert_strict(Variant::Type(from), Variant::Type(to)));
		}
	}
	EXPECT_EQ(can_convert(Variant::INT, Variant::STRING), 1);
	EXPECT_EQ(can_convert_strict(Variant::INT, Variant::STRING), 0);

	Variant integer = 24;
	EXPECT_EQ(instance_id(&integer), 0u);
	Object *o = memnew(Object);
	Variant obj = o;
	EXPECT_EQ(instance_id(&obj), (uint64_t)o->get_instance_id());
	EXPECT_NE(instance_id(&obj), 0u);
	obj = Variant();
	memdelete(o);
}

TEST_F(ZVExtensionVariantTest, ConstructAndConstants) {
	auto construct = fn<ConstructFn>("variant_construct");
	auto constant = fn<ConstantFn>("variant_get_constant_value");

	Variant x = 1.0, y = 2.0;
	const void *args[] = { &x, &y };
	{
		Slot<Variant> v;
		ZVExtensionCallError err = { 99, 99, 99 };
		construct(Variant::VECTOR2, v.ptr(), args, 2, &err);
		EXPECT_EQ(err.error, 0);
		EXPECT_EQ(v.get(), Variant(Vector2(1, 2)));
	}
	{
		Variant arr = Array();
		const void *bad[] = { &arr };
		Slot<Variant> v;
		ZVExtensionCallError err = { 0, 0, 0 };
		ErrorCapture capture;
		construct(Variant::VECTOR2, v.ptr(), bad, 1, &err);
		EXPECT_EQ(err.error, (int32_t)Callable::CallError::CALL_ERROR_INVALID_METHOD);
		// No matching constructor; without a record the call still constructs.
		Slot<Variant> w;
		construct(Variant::VECTOR2, w.ptr(), args, 2, nullptr);
		EXPECT_EQ(w.get(), Variant(Vector2(1, 2)));
	}
	StringName up("UP");
	Slot<Variant> c;
	constant(Variant::VECTOR3, &up, c.ptr());
	EXPECT_EQ(c.get(), Variant(Vector3(0, 1, 0)));
}

TEST_F(ZVExtensionVariantTest, ConversionGettersRejectInvalidTypes) {
	auto from_type = fn<GetFromTypeFn>("get_variant_from_type_constructor");
	auto to_type = fn<GetToTypeFn>("get_variant_to_type_constructor");
	auto internal = fn<GetInternalFn>("variant_get_ptr_internal_getter");
	struct Getter {
		const char *function;
		const char *message;
		void *(*get)(void *, int32_t);
	};
	const Getter getters[] = {
		{ "zvextension_get_variant_from_type_constructor", "Getting Variant conversion function with invalid type", [](void *f, int32_t t) { return (void *)((GetFromTypeFn)f)(t); } },
		{ "zvextension_get_variant_to_type_constructor", "Getting Variant conversion function with invalid type", [](void *f, int32_t t) { return (void *)((GetToTypeFn)f)(t); } },
		{ "zvextension_variant_get_ptr_internal_getter", "Getting Variant get internal pointer function with invalid type.", [](void *f, int32_t t) { return (void *)((GetInternalFn)f)(t); } },
	};
	void *fns[] = { (void *)from_type, (void *)to_type, (void *)internal };
	for (int g = 0; g < 3; g++) {
		SCOPED_TRACE(getters[g].function);
		for (int32_t type : { 0, 39, -1, 1000 }) {
			ErrorCapture capture;
			EXPECT_EQ(getters[g].get(fns[g], type), nullptr) << type;
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.last().error, "Method/function failed. Returning: nullptr");
			EXPECT_EQ(capture.last().message, getters[g].message);
			EXPECT_EQ(capture.last().function, getters[g].function);
			EXPECT_NE(capture.last().file.find("core/extension/zvextension_interface"), std::string::npos);
		}
		ErrorCapture capture;
		for (int32_t type = 1; type < Variant::VARIANT_MAX; type++) {
			EXPECT_NE(getters[g].get(fns[g], type), nullptr) << type;
		}
		EXPECT_TRUE(capture.empty());
	}
}

TEST_F(ZVExtensionVariantTest, ConversionsRoundTrip) {
	auto from_type = fn<GetFromTypeFn>("get_variant_from_type_constructor");
	auto to_type = fn<GetToTypeFn>("get_variant_to_type_constructor");
	auto internal = fn<GetInternalFn>("variant_get_ptr_internal_getter");

	// int: inline payload.
	{
		int64_t value = -77;
		Slot<Variant> v;
		from_type(Variant::INT)(v.ptr(), &value);
		EXPECT_EQ(v.get(), Variant(-77));
		int64_t back = 0;
		to_type(Variant::INT)(&back, &v.get());
		EXPECT_EQ(back, -77);
		*(int64_t *)internal(Variant::INT)(&v.get()) = 5;
		EXPECT_EQ(v.get(), Variant(5));
	}
	// bool is one byte.
	{
		bool value = true;
		Slot<Variant> v;
		from_type(Variant::BOOL)(v.ptr(), &value);
		EXPECT_EQ(v.get(), Variant(true));
	}
	// String: shared payload.
	{
		String value = "abc";
		Slot<Variant> v;
		from_type(Variant::STRING)(v.ptr(), &value);
		EXPECT_EQ(v.get(), Variant(String("abc")));
		Slot<String> back;
		to_type(Variant::STRING)(back.ptr(), &v.get());
		EXPECT_EQ(back.get(), String("abc"));
		EXPECT_EQ(*(String *)internal(Variant::STRING)(&v.get()), String("abc"));
	}
	// Transform2D: pooled payload.
	{
		Transform2D value(0.5, Vector2(3, 4));
		Slot<Variant> v;
		from_type(Variant::TRANSFORM2D)(v.ptr(), &value);
		Slot<Transform2D> back;
		to_type(Variant::TRANSFORM2D)(back.ptr(), &v.get());
		EXPECT_EQ(back.get(), value);
		EXPECT_EQ(*(Transform2D *)internal(Variant::TRANSFORM2D)(&v.get()), value);
	}
	// Packed array: writes through the internal pointer reach the Variant.
	{
		PackedInt32Array value;
		value.push_back(9);
		Slot<Variant> v;
		from_type(Variant::PACKED_INT32_ARRAY)(v.ptr(), &value);
		PackedInt32Array *inside = (PackedInt32Array *)internal(Variant::PACKED_INT32_ARRAY)(&v.get());
		inside->push_back(10);
		Slot<PackedInt32Array> back;
		to_type(Variant::PACKED_INT32_ARRAY)(back.ptr(), &v.get());
		ASSERT_EQ(back.get().size(), 2);
		EXPECT_EQ(back.get()[1], 10);
		EXPECT_EQ(value.size(), 1); // The source stays as it was.
	}
	// Objects cross as a pointer to an Object pointer.
	{
		Object *o = memnew(Object);
		Slot<Variant> v;
		from_type(Variant::OBJECT)(v.ptr(), &o);
		EXPECT_EQ(v.get().get_type(), Variant::OBJECT);
		Object *back = nullptr;
		to_type(Variant::OBJECT)(&back, &v.get());
		EXPECT_EQ(back, o);
		EXPECT_EQ(*(Object **)internal(Variant::OBJECT)(&v.get()), o);
		v.get() = Variant();
		memdelete(o);
	}
}

TEST_F(ZVExtensionVariantTest, TypedFunctionGetters) {
	auto get_operator = fn<GetOperatorFn>("variant_get_ptr_operator_evaluator");
	auto get_constructor = fn<GetConstructorFn>("variant_get_ptr_constructor");
	auto get_setter = fn<GetSetterFn>("variant_get_ptr_setter");
	auto get_getter = fn<GetGetterFn>("variant_get_ptr_getter");
	auto get_indexed_setter = fn<GetIndexedSetterFn>("variant_get_ptr_indexed_setter");
	auto get_indexed_getter = fn<GetIndexedGetterFn>("variant_get_ptr_indexed_getter");
	auto get_keyed_setter = fn<GetKeyedSetterFn>("variant_get_ptr_keyed_setter");
	auto get_keyed_getter = fn<GetKeyedGetterFn>("variant_get_ptr_keyed_getter");
	auto get_keyed_checker = fn<GetKeyedCheckerFn>("variant_get_ptr_keyed_checker");

	Variant::PtrOperatorEvaluator add = get_operator(Variant::OP_ADD, Variant::INT, Variant::INT);
	ASSERT_NE(add, nullptr);
	int64_t a = 40, b = 2, sum = 0;
	add(&a, &b, &sum);
	EXPECT_EQ(sum, 42);
	EXPECT_EQ(get_operator(Variant::OP_ADD, Variant::INT, Variant::ARRAY), nullptr);

	// Constructor 0 of Vector2 is the default one.
	Variant::PTRConstructor ctor = get_constructor(Variant::VECTOR2, 0);
	ASSERT_NE(ctor, nullptr);
	Vector2 v(5, 5);
	ctor(&v, nullptr);
	EXPECT_EQ(v, Vector2());
	{
		ErrorCapture capture;
		EXPECT_EQ(get_constructor(Variant::VECTOR2, 1000), nullptr);
		EXPECT_EQ(capture.count(), 1u);
	}

	StringName y("y"), nope("nope");
	Variant::PTRSetter set_y = get_setter(Variant::VECTOR2, &y);
	Variant::PTRGetter get_y = get_getter(Variant::VECTOR2, &y);
	ASSERT_NE(set_y, nullptr);
	ASSERT_NE(get_y, nullptr);
	double value = 3.5, read = 0;
	set_y(&v, &value);
	get_y(&v, &read);
	EXPECT_EQ(v, Vector2(0, 3.5));
	EXPECT_EQ(read, 3.5);
	{
		ErrorCapture capture;
		EXPECT_EQ(get_setter(Variant::VECTOR2, &nope), nullptr);
		EXPECT_EQ(get_getter(Variant::VECTOR2, &nope), nullptr);
	}

	PackedInt64Array packed;
	packed.push_back(1);
	packed.push_back(2);
	Variant::PTRIndexedSetter iset = get_indexed_setter(Variant::PACKED_INT64_ARRAY);
	Variant::PTRIndexedGetter iget = get_indexed_getter(Variant::PACKED_INT64_ARRAY);
	ASSERT_NE(iset, nullptr);
	ASSERT_NE(iget, nullptr);
	int64_t nine = 9, got = 0;
	iset(&packed, 1, &nine);
	iget(&packed, 1, &got);
	EXPECT_EQ(packed[1], 9);
	EXPECT_EQ(got, 9);

	Dictionary d;
	Variant key = String("k"), val = 8;
	Variant::PTRKeyedSetter kset = get_keyed_setter(Variant::DICTIONARY);
	Variant::PTRKeyedGetter kget = get_keyed_getter(Variant::DICTIONARY);
	Variant::PTRKeyedChecker kcheck = get_keyed_checker(Variant::DICTIONARY);
	ASSERT_NE(kset, nullptr);
	ASSERT_NE(kget, nullptr);
	ASSERT_NE(kcheck, nullptr);
	kset(&d, &key, &val);
	Variant out;
	kget(&d, &key, &out);
	EXPECT_EQ(out, Variant(8));
	EXPECT_NE(kcheck(&d, &key), 0u);
	EXPECT_EQ(get_keyed_setter(Variant::INT), nullptr);
}

// The mismatch report is once per process and per getter, so the first call here
// may already have been preceded by another mismatch; what holds in every order:
// a second mismatch is silent, and any report carries the exact text.
TEST_F(ZVExtensionVariantTest, HashCheckedGetters) {
	auto get_builtin = fn<GetBuiltinFn>("variant_get_ptr_builtin_method");
	auto get_utility = fn<GetUtilityFn>("variant_get_ptr_utility_function");

	StringName size("size");
	const uint32_t size_hash = Variant::get_builtin_method_hash(Variant::DICTIONARY, size);
	ASSERT_NE(size_hash, 0u);
	Variant::PTRBuiltInMethod method = get_builtin(Variant::DICTIONARY, &size, size_hash);
	ASSERT_NE(method, nullptr);
	Dictionary d;
	d[1] = 2;
	int64_t count = 0;
	method(&d, nullptr, &count, 0);
	EXPECT_EQ(count, 1);
	{
		ErrorCapture capture;
		// The hash is compared as a zero-extended 64-bit value.
		EXPECT_EQ(get_builtin(Variant::DICTIONARY, &size, int64_t(size_hash) | (int64_t(1) << 32)), nullptr);
		EXPECT_LE(capture.count(), 1u);
		for (const CapturedError &e : capture.errors) {
			EXPECT_EQ(e.function, "zvextension_variant_get_ptr_builtin_method");
			EXPECT_EQ(e.error, "Error getting method size, hash mismatch.");
		}
		capture.clear();
		EXPECT_EQ(get_builtin(Variant::DICTIONARY, &size, int64_t(size_hash) + 1), nullptr);
		StringName clear("clear");
		EXPECT_EQ(get_builtin(Variant::DICTIONARY, &clear, 1), nullptr);
		EXPECT_TRUE(capture.empty());
	}

	StringName absi("absi");
	const uint32_t absi_hash = Variant::get_utility_function_hash(absi);
	ASSERT_NE(absi_hash, 0u);
	Variant::PTRUtilityFunction utility = get_utility(&absi, absi_hash);
	ASSERT_NE(utility, nullptr);
	int64_t arg = -12, result = 0;
	const void *args[] = { &arg };
	utility(&result, args, 1);
	EXPECT_EQ(result, 12);
	{
		ErrorCapture capture;
		EXPECT_EQ(get_utility(&absi, int64_t(absi_hash) + 1), nullptr);
		EXPECT_LE(capture.count(), 1u);
		for (const CapturedError &e : capture.errors) {
			EXPECT_EQ(e.function, "zvextension_variant_get_ptr_utility_function");
			EXPECT_EQ(e.error, "Error getting utility function absi, hash mismatch.");
		}
		capture.clear();
		EXPECT_EQ(get_utility(&absi, 0), nullptr);
		EXPECT_TRUE(capture.empty());
	}
}

typedef void *(*PackedIndexFn)(void *, int64_t);
typedef void *(*PackedIndexConstFn)(const void *, int64_t);

template <typename T>
static void check_packed_family(const char *p_family, size_t p_element_size, const T &p_a, const T &p_b) {
	SCOPED_TRACE(p_family);
	const std::string name = std::string(p_family) + "_operator_index";
	auto index = (PackedIndexFn)ZVExtension::get_proc_address(name.c_str());
	auto index_const = (PackedIndexConstFn)ZVExtension::get_proc_address((name + "_const").c_str());
	ASSERT_NE(index, nullptr);
	ASSERT_NE(index_const, nullptr);
	EXPECT_EQ(sizeof(T), p_element_size);

	Vector<T> empty;
	EXPECT_EQ(index(&empty, 0), nullptr);
	EXPECT_EQ(index_const(&empty, 0), nullptr);

	Vector<T> original;
	original.push_back(p_a);
	original.push_back(p_a);
	for (int64_t bad : { int64_t(-1), int64_t(2), int64_t(1) << 40 }) {
		EXPECT_EQ(index(&original, bad), nullptr) << bad;
		EXPECT_EQ(index_const(&original, bad), nullptr) << bad;
	}
	const unsigned char *c0 = (const unsigned char *)index_const(&original, 0);
	const unsigned char *c1 = (const unsigned char *)index_const(&original, 1);
	EXPECT_EQ(c0, (const unsigned char *)original.ptr());
	EXPECT_EQ(size_t(c1 - c0), p_element_size);

	// Writing into a copy leaves the original alone.
	Vector<T> copy = original;
	T *w = (T *)index(&copy, 1);
	ASSERT_NE(w, nullptr);
	EXPECT_NE((const T *)w, original.ptr() + 1);
	*w = p_b;
	EXPECT_EQ(copy[1], p_b);
	EXPECT_EQ(original[1], p_a);
	EXPECT_EQ((unsigned char *)index(&copy, 1) - (unsigned char *)index(&copy, 0), (ptrdiff_t)p_element_size);
}

TEST_F(ZVExtensionVariantTest, PackedArrayIndex) {
	check_packed_family<uint8_t>("packed_byte_array", 1, 1, 2);
	check_packed_family<int32_t>("packed_int32_array", 4, 1, -2);
	check_packed_family<int64_t>("packed_int64_array", 8, 1, int64_t(1) << 40);
	check_packed_family<float>("packed_float32_array", 4, 1.5f, 2.5f);
	check_packed_family<double>("packed_float64_array", 8, 1.5, -2.5);
	check_packed_family<String>("packed_string_array", 8, String("a"), String("b"));
	check_packed_family<Vector2>("packed_vector2_array", 8, Vector2(1, 2), Vector2(3, 4));
	check_packed_family<Vector3>("packed_vector3_array", 12, Vector3(1, 2, 3), Vector3(4, 5, 6));
	check_packed_family<Color>("packed_color_array", 16, Color(1, 0, 0), Color(0, 1, 0));
	check_packed_family<Vector4>("packed_vector4_array", 16, Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8));
}

typedef void (*ArrayRefFn)(void *, const void *);
typedef void (*ArraySetTypedFn)(void *, int32_t, const void *, const void *);
typedef void (*DictionarySetTypedFn)(void *, int32_t, const void *, const void *, int32_t, const void *, const void *);

TEST_F(ZVExtensionVariantTest, ArrayRefAndTyping) {
	auto array_ref = fn<ArrayRefFn>("array_ref");
	auto array_set_typed = fn<ArraySetTypedFn>("array_set_typed");
	auto dictionary_set_typed = fn<DictionarySetTypedFn>("dictionary_set_typed");

	Array a, b;
	b.push_back(1);
	array_ref(&a, &b);
	a.push_back(2);
	EXPECT_EQ(b.size(), 2); // Shared storage.
	array_ref(&a, &a);
	EXPECT_EQ(a.size(), 2);

	Array typed;
	StringName no_class;
	Variant no_script;
	array_set_typed(&typed, Variant::INT, &no_class, &no_script);
	EXPECT_TRUE(typed.is_typed());
	EXPECT_EQ(typed.get_typed_builtin(), (uint32_t)Variant::INT);

	Dictionary d;
	dictionary_set_typed(&d, Variant::STRING, &no_class, &no_script, Variant::FLOAT, &no_class, &no_script);
	EXPECT_TRUE(d.is_typed());
	EXPECT_EQ(d.get_typed_key_builtin(), (uint32_t)Variant::STRING);
	EXPECT_EQ(d.get_typed_value_builtin(), (uint32_t)Variant::FLOAT);
}
