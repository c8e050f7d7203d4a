#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/ref_counted.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::string text_of(const String &p_text) {
	return p_text.utf8().get_data();
}

// A target whose methods record what they received.
class MbTarget : public Object {
	ZVCLASS(MbTarget, Object);

public:
	std::vector<int64_t> ints;
	Dictionary last_dict;
	double last_float = 0;
	int calls = 0;
	Ref<RefCounted> last_ref;
	Object *last_obj = reinterpret_cast<Object *>(1);

	void take_dict(const Dictionary &p_dict) {
		last_dict = p_dict;
		calls++;
	}
	void take_two(int p_a, int p_b) {
		ints = { p_a, p_b };
		calls++;
	}
	void take_three(int p_a, int p_b, int p_c) {
		ints = { p_a, p_b, p_c };
	}
	Dictionary make_dict(const RID &p_rid, int p_n) {
		Dictionary d;
		d["rid"] = p_rid;
		d["n"] = p_n;
		return d;
	}
	int64_t twice(int64_t p_v) const { return p_v * 2; }
	void take_float(float p_v) { last_float = p_v; }
	bool negate(bool p_v) { return !p_v; }
	void take_ref(const Ref<RefCounted> &p_ref) { last_ref = p_ref; }
	void take_obj(MbTarget *p_obj) { last_obj = p_obj; }
	Variant echo(const Variant &p_v) const { return p_v; }
	void take_order(EulerOrder p_order) { ints = { int64_t(p_order) }; }
	static int64_t add_static(int64_t p_a, int64_t p_b) { return p_a + p_b; }
	static void noop_static() {}
	void nothing() {}
	void nothing_named(int p_first) { (void)p_first; }
	void nothing_other(int p_second) { (void)p_second; }
	void nothing_float(float p_v) { (void)p_v; }
	void nothing_const(int p_v) const { (void)p_v; }

	Variant vararg_variant(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		calls = p_argcount;
		(void)p_args;
		(void)r_error;
		return p_argcount == 0 ? Variant("none") : *p_args[0];
	}
	Error vararg_error(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		(void)p_args;
		(void)p_argcount;
		(void)r_error;
		return ERR_BUSY;
	}
	void vararg_void(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		(void)p_args;
		(void)r_error;
		calls = p_argcount;
	}
};

class MbOther : public Object {
	ZVCLASS(MbOther, Object);
};

class MethodBindTest : public ::testing::Test {
protected:
	std::vector<std::unique_ptr<MethodBind, void (*)(MethodBind *)>> owned;
	MbTarget *target = nullptr;

	MethodBind *own(MethodBind *p_bind) {
		owned.emplace_back(p_bind, [](MethodBind *p) { memdelete(p); });
		return p_bind;
	}

	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		ClassDB::register_class<MbTarget>();
		ClassDB::register_class<MbOther>();
		target = memnew(MbTarget);
	}
	void TearDown() override {
		owned.clear();
		memdelete(target);
	}

	static Variant call(MethodBind *p_bind, Object *p_obj, std::vector<Variant> p_args, Callable::CallError &r_error) {
		std::vector<const Variant *> ptrs;
		for (const Variant &v : p_args) {
			ptrs.push_back(&v);
		}
		return p_bind->call(p_obj, ptrs.empty() ? nullptr : ptrs.data(), int(ptrs.size()), r_error);
	}

	static Vector<Variant> defaults(std::vector<Variant> p_values) {
		Vector<Variant> v;
		for (const Variant &x : p_values) {
			v.push_back(x);
		}
		return v;
	}
};

/* Base */

TEST_F(MethodBindTest, IdsFollowConstructionOrderAcrossClasses) {
	MethodBind *a = own(create_method_bind(&MbTarget::nothing));
	MethodBind *b = own(create_static_method_bind(&MbTarget::noop_static));
	MethodBind *c = own(create_method_bind(&MbTarget::twice));
	EXPECT_EQ(b->get_method_id(), a->get_method_id() + 1);
	EXPECT_EQ(c->get_method_id(), a->get_method_id() + 2);
	EXPECT_GE(a->get_method_id(), 0);
}

TEST_F(MethodBindTest, TypeTableHasReturnFirstThenParameters) {
	MethodBind *mb = own(create_method_bind(&MbTarget::make_dict));
	ASSERT_EQ(mb->get_argument_count(), 2);
	ASSERT_NE(mb->get_argument_types(), nullptr);
	EXPECT_EQ(mb->get_argument_types()[0], Variant::DICTIONARY);
	EXPECT_EQ(mb->get_argument_types()[1], Variant::RID);
	EXPECT_EQ(mb->get_argument_types()[2], Variant::INT);
	EXPECT_EQ(mb->get_argument_type(-1), Variant::DICTIONARY);
	EXPECT_TRUE(mb->has_return());
	EXPECT_EQ(mb->get_instance_class(), StringName("MbTarget"));

	MethodBind *noret = own(create_method_bind(&MbTarget::take_dict));
	EXPECT_EQ(noret->get_argument_types()[0], Variant::NIL);
	EXPECT_EQ(noret->get_argument_types()[1], Variant::DICTIONARY);
	EXPECT_FALSE(noret->has_return());
	EXPECT_EQ(noret->get_return_info().type, Variant::NIL);
	EXPECT_EQ(noret->get_return_info().usage, uint32_t(PROPERTY_USAGE_DEFAULT));
}

TEST_F(MethodBindTest, ArgumentInfoRefusesIndicesOutsideTheDeclaredOnes) {
	MethodBind *mb = own(create_method_bind(&MbTarget::take_two));
	for (int index : { -1, 2 }) {
		ErrorCapture capture;
		const PropertyInfo info = mb->get_argument_info(index);
		ASSERT_EQ(capture.count(), 1u) << index;
		EXPECT_EQ(capture.last().function, "get_argument_info");
		EXPECT_NE(capture.last().error.find("p_argument"), std::string::npos);
		EXPECT_NE(capture.last().error.find("get_argument_count()"), std::string::npos);
		EXPECT_EQ(info.type, Variant::NIL);
		EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	}
	ErrorCapture capture;
	EXPECT_EQ(mb->get_argument_info(1).type, Variant::INT);
	EXPECT_TRUE(capture.empty());
}

TEST_F(MethodBindTest, DefaultsBelongToTheLastParameters) {
	MethodBind *mb = own(create_method_bind(&MbTarget::take_three));
	mb->set_default_arguments(defaults({ 30 }));
	EXPECT_EQ(mb->get_default_argument_count(), 1);
	EXPECT_FALSE(mb->has_default_argument(0));
	EXPECT_FALSE(mb->has_default_argument(1));
	EXPECT_TRUE(mb->has_default_argument(2));
	EXPECT_EQ(int64_t(mb->get_default_argument(2)), 30);
	EXPECT_EQ(mb->get_default_argument(0).get_type(), Variant::NIL);
}

TEST_F(MethodBindTest, HintFlagsCarryConstStaticAndVararg) {
	MethodBind *c = own(create_method_bind(&MbTarget::twice));
	MethodBind *s = own(create_static_method_bind(&MbTarget::add_static));
	MethodBind *v = own(create_vararg_method_bind(&MbTarget::vararg_void, MethodInfo("v"), false));
	for (MethodBind *mb : { c, s, v }) {
		mb->set_hint_flags(METHOD_FLAGS_DEFAULT);
	}
	EXPECT_EQ(c->get_hint_flags(), 5u);
	EXPECT_EQ(s->get_hint_flags(), 33u);
	EXPECT_EQ(v->get_hint_flags(), 17u);
	EXPECT_TRUE(s->is_static());
	EXPECT_TRUE(c->is_const());
}

TEST_F(MethodBindTest, HashOfTheEmptySignatureIsFixed) {
	MethodBind *mb = own(create_method_bind(&MbTarget::nothing));
	EXPECT_EQ(mb->get_hash(), 0xBFDD6D64u);
	EXPECT_EQ(MethodInfo("anything").get_compatibility_hash(), 0xBFDD6D64u);
}

TEST_F(MethodBindTest, HashIgnoresNamesButNotTypesDefaultsOrConstness) {
	MethodBind *first = own(create_method_bind(&MbTarget::nothing_named));
	MethodBind *second = own(create_method_bind(&MbTarget::nothing_other));
	first->set_name("one");
	second->set_name("two");
	EXPECT_EQ(first->get_hash(), second->get_hash());

	MethodBind *as_float = own(create_method_bind(&MbTarget::nothing_float));
	MethodBind *as_const = own(create_method_bind(&MbTarget::nothing_const));
	EXPECT_NE(first->get_hash(), as_float->get_hash());
	EXPECT_NE(first->get_hash(), as_const->get_hash());

	const uint32_t before = second->get_hash();
	second->set_default_arguments(defaults({ 1 }));
	EXPECT_NE(second->get_hash(), before);
}

/* Typed call forms */

TEST_F(MethodBindTest, CallFillsMissingTrailingParametersFromDefaults) {
	MethodBind *dict = own(create_method_bind(&MbTarget::take_dict));
	Dictionary def;
	def["d"] = 1;
	dict->set_default_arguments(defaults({ def }));
	Callable::CallError ce;
	ce.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	call(dict, target, {}, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(target->last_dict.has("d"));

	Dictionary given;
	given["g"] = 2;
	call(dict, target, { given, 99 }, ce); // The extra argument is ignored.
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(target->last_dict.has("g"));

	MethodBind *two = own(create_method_bind(&MbTarget::take_two));
	two->set_default_arguments(defaults({ 7 }));
	call(two, target, { 1 }, ce);
	EXPECT_EQ(target->ints, std::vector<int64_t>({ 1, 7 }));
	two->set_default_arguments(defaults({ 5, 6 }));
	call(two, target, { 1 }, ce);
	EXPECT_EQ(target->ints, std::vector<int64_t>({ 1, 6 }));
}

TEST_F(MethodBindTest, CallWithTooFewArgumentsForTheDefaultsCallsNothing) {
	MethodBind *two = own(create_method_bind(&MbTarget::take_two));
	Callable::CallError ce;
	call(two, target, { 1 }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 2);
	EXPECT_EQ(target->calls, 0);
}

TEST_F(MethodBindTest, CallConvertsArgumentsWithoutCheckingTypes) {
	MethodBind *two = own(create_method_bind(&MbTarget::take_two));
	Callable::CallError ce;
	call(two, target, { "42", 3.9 }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(target->ints, std::vector<int64_t>({ 42, 3 }));

	// An object of another class reaches a reference parameter as an empty reference,
	// and an object pointer parameter as null.
	MethodBind *ref = own(create_method_bind(&MbTarget::take_ref));
	MbOther *other = memnew(MbOther);
	call(ref, target, { Variant(other) }, ce);
	EXPECT_TRUE(target->last_ref.is_null());
	MethodBind *obj = own(create_method_bind(&MbTarget::take_obj));
	call(obj, target, { Variant(other) }, ce);
	EXPECT_EQ(target->last_obj, nullptr);
	call(obj, target, { Variant(target) }, ce);
	EXPECT_EQ(target->last_obj, target);
	memdelete(other);
}

TEST_F(MethodBindTest, ReturningAndStaticFamiliesGiveTheirResult) {
	MethodBind *twice = own(create_method_bind(&MbTarget::twice));
	Callable::CallError ce;
	EXPECT_EQ(int64_t(call(twice, target, { 21 }, ce)), 42);

	MethodBind *add = own(create_static_method_bind(&MbTarget::add_static));
	EXPECT_EQ(int64_t(call(add, nullptr, { 2, 3 }, ce)), 5);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	MethodBind *md = own(create_method_bind(&MbTarget::make_dict));
	const Dictionary d = call(md, target, { ::RID::from_uint64(9), 4 }, ce);
	EXPECT_EQ(int64_t(d["n"]), 4);
}

TEST_F(MethodBindTest, ValidatedCallReplacesTheReturnValue) {
	MethodBind *twice = own(create_method_bind(&MbTarget::twice));
	const Variant arg = int64_t(8);
	const Variant *args[] = { &arg };
	Variant ret = int64_t(0);
	twice->validated_call(target, args, &ret);
	EXPECT_EQ(int64_t(ret), 16);

	MethodBind *echo = own(create_method_bind(&MbTarget::echo));
	const Variant text = "text";
	const Variant *targs[] = { &text };
	ret = int64_t(5);
	echo->validated_call(target, targs, &ret);
	EXPECT_EQ(ret.get_type(), Variant::STRING);
}

TEST_F(MethodBindTest, PtrcallUsesTheNativeEncodings) {
	MethodBind *take_float = own(create_method_bind(&MbTarget::take_float));
	const double value = 2.5;
	const void *fargs[] = { &value };
	take_float->ptrcall(target, fargs, nullptr);
	EXPECT_DOUBLE_EQ(target->last_float, 2.5);

	MethodBind *twice = own(create_method_bind(&MbTarget::twice));
	const int64_t in = int64_t(1) << 40;
	const void *iargs[] = { &in };
	int64_t out = 0;
	twice->ptrcall(target, iargs, &out);
	EXPECT_EQ(out, int64_t(1) << 41);

	MethodBind *neg = own(create_method_bind(&MbTarget::negate));
	const uint8_t yes = 7; // Any non-zero byte is true.
	const void *bargs[] = { &yes };
	uint8_t result = 9;
	neg->ptrcall(target, bargs, &result);
	EXPECT_EQ(result, 0);

	MethodBind *obj = own(create_method_bind(&MbTarget::take_obj));
	const void *nargs[] = { nullptr };
	obj->ptrcall(target, nargs, nullptr);
	EXPECT_EQ(target->last_obj, nullptr);
}

TEST_F(MethodBindTest, TypeDescriptionsByKindOfType) {
	MethodBind *order = own(create_method_bind(&MbTarget::take_order));
	const PropertyInfo e = order->get_argument_info(0);
	EXPECT_EQ(e.type, Variant::INT);
	EXPECT_EQ(e.usage, 0x10006u);
	EXPECT_EQ(e.class_name, StringName("EulerOrder"));

	MethodBind *echo = own(create_method_bind(&MbTarget::echo));
	EXPECT_EQ(echo->get_argument_info(0).usage, 0x20006u);
	EXPECT_EQ(echo->get_return_info().usage, 0x20006u);

	MethodBind *ref = own(create_method_bind(&MbTarget::take_ref));
	const PropertyInfo r = ref->get_argument_info(0);
	EXPECT_EQ(r.type, Variant::OBJECT);
	EXPECT_EQ(r.hint, PROPERTY_HINT_RESOURCE_TYPE);
	EXPECT_EQ(r.class_name, StringName("RefCounted"));

	MethodBind *obj = own(create_method_bind(&MbTarget::take_obj));
	EXPECT_EQ(obj->get_argument_info(0).class_name, StringName("MbTarget"));
	EXPECT_EQ(obj->get_argument_info(0).hint, PROPERTY_HINT_NONE);
}

/* Vararg binders */

TEST_F(MethodBindTest, VarargDescribesDeclaredAndExtraArguments) {
	MethodInfo mi("v", PropertyInfo(Variant::STRING_NAME, "method"));
	MethodBind *mb = own(create_vararg_method_bind(&MbTarget::vararg_variant, mi, true));
	EXPECT_EQ(mb->get_argument_count(), 1);
	EXPECT_TRUE(mb->is_vararg());
	EXPECT_EQ(text_of(mb->get_argument_info(0).name), "method");
	EXPECT_EQ(mb->get_argument_type(0), Variant::STRING_NAME);

	auto *base = static_cast<MethodBindVarArgTR<MbTarget, Variant> *>(mb);
	const PropertyInfo extra = base->compute_argument_info(1);
	EXPECT_EQ(extra.type, Variant::NIL);
	EXPECT_EQ(text_of(extra.name), "arg_1");
	EXPECT_EQ(extra.usage, 0x20006u);
	EXPECT_EQ(mb->get_return_info().usage, 0x20006u);

	MethodBind *err = own(create_vararg_method_bind(&MbTarget::vararg_error, MethodInfo("e"), false));
	const PropertyInfo ret = err->get_return_info();
	EXPECT_EQ(ret.type, Variant::INT);
	EXPECT_EQ(ret.class_name, StringName("Error"));
	EXPECT_EQ(ret.usage, 0x10006u);

	MethodBind *none = own(create_vararg_method_bind(&MbTarget::vararg_void, MethodInfo("n"), false));
	EXPECT_EQ(none->get_return_info().type, Variant::NIL);
	EXPECT_EQ(none->get_return_info().usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_FALSE(none->has_return());
}

TEST_F(MethodBindTest, VarargCallForwardsUntouched) {
	MethodBind *mb = own(create_vararg_method_bind(&MbTarget::vararg_variant, MethodInfo("v"), false));
	Callable::CallError ce;
	ce.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
	ce.argument = 3;
	EXPECT_EQ(text_of(call(mb, target, {}, ce)), "none");
	EXPECT_EQ(target->calls, 0);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL); // The method's business.
	EXPECT_EQ(ce.argument, 3);

	MethodBind *err = own(create_vararg_method_bind(&MbTarget::vararg_error, MethodInfo("e"), false));
	const Variant r = call(err, target, { 1 }, ce);
	EXPECT_EQ(r.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(r), int64_t(ERR_BUSY));
}

TEST_F(MethodBindTest, VarargRefusesTheTypedFastPaths) {
	MethodBind *mb = own(create_vararg_method_bind(&MbTarget::vararg_variant, MethodInfo("v"), false));
	{
		ErrorCapture capture;
		int64_t storage = 1234;
		mb->ptrcall(target, nullptr, &storage);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().function, "ptrcall");
		EXPECT_EQ(capture.last().error, "Method/function failed.");
		EXPECT_EQ(capture.last().message, "ptrcall can't be used with vararg methods. This is a bug.");
		EXPECT_EQ(storage, 1234);
	}
	{
		ErrorCapture capture;
		Variant ret = "kept";
		mb->validated_call(target, nullptr, &ret);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().function, "validated_call");
		EXPECT_EQ(capture.last().message, "Validated call can't be used with vararg methods. This is a bug.");
		EXPECT_EQ(text_of(ret), "kept");
	}
	EXPECT_EQ(target->calls, 0);
}

TEST_F(MethodBindTest, VarargHashIncludesArgumentsAndTheVarargBit) {
	MethodBind *none = own(create_vararg_method_bind(&MbTarget::vararg_void, MethodInfo("n"), false));
	MethodBind *one = own(create_vararg_method_bind(&MbTarget::vararg_void, MethodInfo("n", PropertyInfo(Variant::INT, "a")), false));
	EXPECT_NE(none->get_hash(), one->get_hash());
	MethodInfo plain("n");
	EXPECT_NE(none->get_hash(), plain.get_compatibility_hash());
	plain.flags |= METHOD_FLAG_VARARG;
	EXPECT_EQ(none->get_hash(), plain.get_compatibility_hash());
}

/* Records */

TEST(PropertyMethodRecords, DefaultsAndResourceClassName) {
	const PropertyInfo def;
	EXPECT_EQ(def.usage, 6u);
	const MethodInfo mi;
	EXPECT_EQ(mi.flags, 1u);
	EXPECT_EQ(mi.id, 0);
	EXPECT_EQ(mi.return_info.type, Variant::NIL);
	EXPECT_EQ(mi.return_info.usage, 6u);

	EXPECT_EQ(PropertyInfo(Variant::OBJECT, "t", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D", 6, "Other").class_name, StringName("Texture2D"));
	EXPECT_EQ(PropertyInfo(Variant::OBJECT, "t", PROPERTY_HINT_NONE, "Texture2D", 6, "Other").class_name, StringName("Other"));
}

TEST(PropertyMethodRecords, DictionaryFormsKeepTheirKeyOrder) {
	const Dictionary pd = PropertyInfo(Variant::INT, "n", PROPERTY_HINT_RANGE, "0,10", 0x80000006u);
	const Array pkeys = pd.keys();
	const char *pexpected[] = { "name", "class_name", "type", "hint", "hint_string", "usage" };
	ASSERT_EQ(pkeys.size(), 6);
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(text_of(pkeys[i]), pexpected[i]);
	}
	EXPECT_EQ(int64_t(pd["usage"]), int64_t(0x80000006u)); // Zero-extended.

	MethodInfo mi("m", PropertyInfo(Variant::INT, "a"));
	mi.id = 5;
	const Dictionary md = mi;
	const Array mkeys = md.keys();
	const char *mexpected[] = { "name", "args", "default_args", "flags", "id", "return" };
	ASSERT_EQ(mkeys.size(), 6);
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(text_of(mkeys[i]), mexpected[i]);
	}
	const Array args = md["args"];
	EXPECT_EQ(args.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	EXPECT_EQ(MethodInfo::from_dict(md).id, 0);
	EXPECT_EQ(MethodInfo::from_dict(md).args.size(), 1);
}

TEST(PropertyMethodRecords, FromDictFallsBackPerKey) {
	const PropertyInfo empty = PropertyInfo::from_dict(Dictionary());
	EXPECT_EQ(empty.type, Variant::NIL);
	EXPECT_EQ(empty.usage, 6u);

	Dictionary d;
	d["hint"] = 17;
	d["hint_string"] = "Texture2D";
	EXPECT_EQ(PropertyInfo::from_dict(d).class_name, StringName());

	Dictionary m;
	Array args;
	args.push_back(5); // Not a Dictionary: a default record.
	m["args"] = args;
	const MethodInfo mi = MethodInfo::from_dict(m);
	ASSERT_EQ(mi.args.size(), 1);
	EXPECT_EQ(mi.args[0].type, Variant::NIL);
	EXPECT_EQ(mi.args[0].usage, 6u);
}

} // namespace
