#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/list.h"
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

// An object with one method, to see calls on Object values reach the object.
class VcCallTarget : public Object {
	ZVCLASS(VcCallTarget, Object);

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("twice", "value"), &VcCallTarget::twice);
	}

public:
	int64_t twice(int64_t p_value) { return p_value * 2; }
};

// The signature hash as the native-extension interface recomputes it.
uint32_t expected_hash(bool p_const, bool p_static, bool p_vararg, bool p_has_return, Variant::Type p_return, const std::vector<Variant::Type> &p_args) {
	uint32_t h = hash_murmur3_add32(p_const, 0x7F07C65);
	h = hash_murmur3_add32(p_static, h);
	h = hash_murmur3_add32(p_vararg, h);
	h = hash_murmur3_add32(p_has_return, h);
	if (p_has_return) {
		h = hash_murmur3_add32(uint32_t(p_return), h);
	}
	h = hash_murmur3_add32(uint32_t(p_args.size()), h);
	for (Variant::Type t : p_args) {
		h = hash_murmur3_add32(uint32_t(t), h);
	}
	return hash_fmix32(h);
}

} // namespace

/* Table queries */

TEST(VariantCallTable, MethodCountsPerType) {
	struct Case {
		Variant::Type type;
		int count;
	};
	const Case cases[] = {
		{ Variant::NIL, 0 },
		{ Variant::BOOL, 0 },
		{ Variant::INT, 0 },
		{ Variant::FLOAT, 0 },
		{ Variant::OBJECT, 0 },
		{ Variant::RID, 2 },
		{ Variant::NODE_PATH, 11 },
		{ Variant::CALLABLE, 21 },
		{ Variant::SIGNAL, 10 },
		{ Variant::TRANSFORM2D, 21 },
		{ Variant::BASIS, 20 },
		{ Variant::AABB, 25 },
		{ Variant::TRANSFORM3D, 13 },
		{ Variant::PROJECTION, 26 },
		{ Variant::DICTIONARY, 34 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(text_of(Variant::get_type_name(c.type)));
		EXPECT_EQ(Variant::get_builtin_method_count(c.type), c.count);
		List<StringName> names;
		Variant::get_builtin_method_list(c.type, &names);
		EXPECT_EQ(names.size(), c.count);
	}
}

TEST(VariantCallTable, BadTypeReportsIndexErrorAndFallsBack) {
	const Variant::Type bad_types[] = { Variant::VARIANT_MAX, Variant::Type(-1) };
	for (Variant::Type bad : bad_types) {
		ErrorCapture capture;
		EXPECT_EQ(Variant::get_builtin_method_count(bad), -1);
		EXPECT_FALSE(Variant::has_builtin_method(bad, "size"));
		EXPECT_EQ(Variant::get_validated_builtin_method(bad, "size"), nullptr);
		EXPECT_EQ(Variant::get_ptr_builtin_method(bad, "size"), nullptr);
		EXPECT_EQ(Variant::get_builtin_method_argument_count(bad, "size"), 0);
		EXPECT_EQ(Variant::get_builtin_method_argument_type(bad, "size", 0), Variant::NIL);
		EXPECT_EQ(Variant::get_builtin_method_argument_name(bad, "size", 0), String());
		EXPECT_TRUE(Variant::get_builtin_method_default_arguments(bad, "size").is_empty());
		EXPECT_FALSE(Variant::has_builtin_method_return_value(bad, "size"));
		EXPECT_EQ(Variant::get_builtin_method_return_type(bad, "size"), Variant::NIL);
		EXPECT_FALSE(Variant::is_builtin_method_const(bad, "size"));
		EXPECT_FALSE(Variant::is_builtin_method_static(bad, "size"));
		EXPECT_FALSE(Variant::is_builtin_method_vararg(bad, "size"));
		EXPECT_EQ(Variant::get_builtin_method_hash(bad, "size"), 0u);
		List<StringName> names;
		Variant::get_builtin_method_list(bad, &names);
		EXPECT_TRUE(names.is_empty());
		const MethodInfo info = Variant::get_builtin_method_info(bad, "size");
		EXPECT_EQ(info.name, String());
		EXPECT_EQ(info.flags, uint32_t(METHOD_FLAG_NORMAL));
		EXPECT_TRUE(info.args.is_empty());

		ASSERT_EQ(capture.count(), 16u);
		for (const CapturedError &e : capture.errors) {
			EXPECT_NE(e.error.find("p_type"), std::string::npos) << e.error;
			EXPECT_NE(e.error.find("Variant::VARIANT_MAX"), std::string::npos) << e.error;
		}
	}
}

TEST(VariantCallTable, UnknownMethodReportsNullMethod) {
	const StringName missing("no_such_method");
	ErrorCapture capture;
	EXPECT_FALSE(Variant::has_builtin_method(Variant::DICTIONARY, missing));
	EXPECT_TRUE(capture.empty()); // The existence test is silent.

	EXPECT_EQ(Variant::get_validated_builtin_method(Variant::DICTIONARY, missing), nullptr);
	EXPECT_EQ(Variant::get_ptr_builtin_method(Variant::DICTIONARY, missing), nullptr);
	EXPECT_EQ(Variant::get_builtin_method_argument_count(Variant::DICTIONARY, missing), 0);
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::DICTIONARY, missing, 0), Variant::NIL);
	EXPECT_EQ(Variant::get_builtin_method_argument_name(Variant::DICTIONARY, missing, 0), String());
	EXPECT_TRUE(Variant::get_builtin_method_default_arguments(Variant::DICTIONARY, missing).is_empty());
	EXPECT_FALSE(Variant::has_builtin_method_return_value(Variant::DICTIONARY, missing));
	EXPECT_EQ(Variant::get_builtin_method_return_type(Variant::DICTIONARY, missing), Variant::NIL);
	EXPECT_FALSE(Variant::is_builtin_method_const(Variant::DICTIONARY, missing));
	EXPECT_FALSE(Variant::is_builtin_method_static(Variant::DICTIONARY, missing));
	EXPECT_FALSE(Variant::is_builtin_method_vararg(Variant::DICTIONARY, missing));
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::DICTIONARY, missing), 0u);
	EXPECT_EQ(Variant::get_builtin_method_info(Variant::DICTIONARY, missing).name, String());

	ASSERT_EQ(capture.count(), 13u);
	for (const CapturedError &e : capture.errors) {
		EXPECT_EQ(e.error, "Parameter \"method\" is null.");
	}
	EXPECT_EQ(capture.errors[0].function, "get_validated_builtin_method");
}

TEST(VariantCallTable, ArgumentNamesArePositional) {
	struct Case {
		Variant::Type type;
		const char *method;
		int index;
		const char *name;
	};
	const Case cases[] = {
		{ Variant::DICTIONARY, "size", 0, "arg1" }, // No arguments at all.
		{ Variant::DICTIONARY, "get", 1, "arg2" },
		{ Variant::DICTIONARY, "get", 7, "arg8" }, // Not checked against the count.
		{ Variant::NODE_PATH, "slice", -1, "arg0" },
		{ Variant::CALLABLE, "rpc_id", 0, "arg1" }, // A registered name is not used.
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		EXPECT_EQ(text_of(Variant::get_builtin_method_argument_name(c.type, c.method, c.index)), c.name) << c.method << " " << c.index;
	}
	EXPECT_TRUE(capture.empty());
}

TEST(VariantCallTable, ArgumentTypesAreBoundedByTheCount) {
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::DICTIONARY, "get", 0), Variant::NIL);
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::DICTIONARY, "merge", 0), Variant::DICTIONARY);
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::DICTIONARY, "merge", 1), Variant::BOOL);
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::NODE_PATH, "slice", 1), Variant::INT);

	const int bad_indexes[] = { 2, -1 };
	for (int index : bad_indexes) {
		ErrorCapture capture;
		EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::DICTIONARY, "merge", index), Variant::NIL);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_NE(capture.last().error.find("p_argument"), std::string::npos);
		EXPECT_NE(capture.last().error.find("method->argument_count"), std::string::npos);
	}
}

TEST(VariantCallTable, SignatureHashes) {
	// Fixed values that extensions compiled elsewhere rely on.
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::DICTIONARY, "size"), 3173160232u);
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::DICTIONARY, "clear"), 3218959716u);

	struct Case {
		Variant::Type type;
		const char *method;
		bool is_const, is_static, is_vararg, has_return;
		Variant::Type ret;
		std::vector<Variant::Type> args;
	};
	const Case cases[] = {
		{ Variant::DICTIONARY, "get", true, false, false, true, Variant::NIL, { Variant::NIL, Variant::NIL } },
		{ Variant::DICTIONARY, "merge", false, false, false, false, Variant::NIL, { Variant::DICTIONARY, Variant::BOOL } },
		{ Variant::NODE_PATH, "slice", true, false, false, true, Variant::NODE_PATH, { Variant::INT, Variant::INT } },
		{ Variant::BASIS, "looking_at", false, true, false, true, Variant::BASIS, { Variant::VECTOR3, Variant::VECTOR3, Variant::BOOL } },
		{ Variant::CALLABLE, "call", true, false, true, true, Variant::NIL, {} },
		{ Variant::CALLABLE, "rpc_id", true, false, true, false, Variant::NIL, { Variant::INT } },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Variant::get_builtin_method_hash(c.type, c.method), expected_hash(c.is_const, c.is_static, c.is_vararg, c.has_return, c.ret, c.args)) << c.method;
	}
	// The name does not enter the hash: equal signatures hash equal.
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::DICTIONARY, "is_empty"), Variant::get_builtin_method_hash(Variant::RID, "is_valid"));
}

TEST(VariantCallTable, DefaultArgumentsBelongToTheLastArguments) {
	const Vector<Variant> slice = Variant::get_builtin_method_default_arguments(Variant::NODE_PATH, "slice");
	ASSERT_EQ(slice.size(), 1);
	EXPECT_EQ(slice[0], Variant(2147483647));

	const Vector<Variant> looking_at = Variant::get_builtin_method_default_arguments(Variant::TRANSFORM3D, "looking_at");
	ASSERT_EQ(looking_at.size(), 2);
	EXPECT_EQ(looking_at[0], Variant(Vector3(0, 1, 0)));
	EXPECT_EQ(looking_at[1], Variant(false));

	EXPECT_TRUE(Variant::get_builtin_method_default_arguments(Variant::DICTIONARY, "recursive_equal").is_empty());
}

/* Method descriptions */

TEST(VariantCallTable, MethodInfoOfARecord) {
	struct Case {
		Variant::Type type;
		const char *method;
		uint32_t flags;
		Variant::Type ret;
		uint32_t ret_usage;
		std::vector<uint32_t> arg_usages;
	};
	const Case cases[] = {
		{ Variant::DICTIONARY, "size", 1 + 4, Variant::INT, 6, {} },
		{ Variant::DICTIONARY, "clear", 1, Variant::NIL, 6, {} },
		{ Variant::DICTIONARY, "get", 1 + 4, Variant::NIL, 131078, { 131078, 131078 } },
		{ Variant::DICTIONARY, "merge", 1, Variant::NIL, 6, { 6, 6 } },
		{ Variant::BASIS, "from_scale", 1 + 32, Variant::BASIS, 6, { 6 } },
		{ Variant::CALLABLE, "call", 1 + 4 + 16, Variant::NIL, 131078, {} },
		{ Variant::CALLABLE, "rpc_id", 1 + 4 + 16, Variant::NIL, 6, { 6 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		const MethodInfo info = Variant::get_builtin_method_info(c.type, c.method);
		EXPECT_EQ(text_of(info.name), c.method);
		EXPECT_EQ(info.flags, c.flags);
		EXPECT_EQ(info.return_info.type, c.ret);
		EXPECT_EQ(info.return_info.usage, c.ret_usage);
		ASSERT_EQ(info.args.size(), int(c.arg_usages.size()));
		for (int i = 0; i < info.args.size(); i++) {
			EXPECT_EQ(text_of(info.args[i].name), "arg" + std::to_string(i + 1));
			EXPECT_EQ(info.args[i].usage, c.arg_usages[i]);
			EXPECT_EQ(info.args[i].type, Variant::get_builtin_method_argument_type(c.type, c.method, i));
		}
		EXPECT_EQ(info.default_args.size(), Variant::get_builtin_method_default_arguments(c.type, c.method).size());
	}
}

TEST(VariantCallTable, MethodListOfAValue) {
	List<MethodInfo> list;
	list.push_back(MethodInfo("kept"));
	Variant(NodePath("a/b")).get_method_list(&list);
	ASSERT_EQ(list.size(), 12);
	EXPECT_EQ(text_of(list.front()->get().name), "kept");

	List<StringName> names;
	Variant::get_builtin_method_list(Variant::NODE_PATH, &names);
	auto info = list.front()->next();
	for (const StringName &name : names) {
		ASSERT_NE(info, nullptr);
		EXPECT_EQ(info->get().name, String(name));
		EXPECT_EQ(info->get().flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_CONST));
		info = info->next();
	}

	// Types without methods add nothing.
	const Variant plain[] = { Variant(), Variant(true), Variant(3), Variant(2.5) };
	for (const Variant &v : plain) {
		List<MethodInfo> none;
		v.get_method_list(&none);
		EXPECT_TRUE(none.is_empty());
	}
}

TEST(VariantCallTable, HasMethod) {
	EXPECT_TRUE(Variant(Dictionary()).has_method("size"));
	EXPECT_FALSE(Variant(Dictionary()).has_method("length"));
	EXPECT_FALSE(Variant(3).has_method("size")); // int registers no methods.
	EXPECT_FALSE(Variant().has_method("size"));
}

/* Calls by name */

TEST(VariantCallForms, FixedArgumentsWithDefaults) {
	Variant path = NodePath("a/b:c");
	struct Case {
		std::vector<Variant> args;
		Callable::CallError::Error error;
		int expected;
		const char *result;
	};
	const Case cases[] = {
		{ { 1 }, Callable::CallError::CALL_OK, 0, "b:c" }, // The default end takes the rest.
		{ { -1 }, Callable::CallError::CALL_OK, 0, ":c" },
		{ { 0, 1 }, Callable::CallError::CALL_OK, 0, "a" },
		{ { 0, 1, "ignored" }, Callable::CallError::CALL_OK, 0, "a" }, // Surplus is ignored.
		{ { "1" }, Callable::CallError::CALL_OK, 0, "b:c" }, // Converted, not checked.
		{ {}, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 2, "" },
	};
	for (const Case &c : cases) {
		std::vector<const Variant *> argptrs;
		for (const Variant &a : c.args) {
			argptrs.push_back(&a);
		}
		Variant result = "before";
		Callable::CallError ce;
		path.callp("slice", argptrs.data(), int(argptrs.size()), result, ce);
		EXPECT_EQ(ce.error, c.error);
		if (c.error == Callable::CallError::CALL_OK) {
			EXPECT_EQ(result.get_type(), Variant::NODE_PATH);
			EXPECT_EQ(text_of(result.operator String()), c.result);
		} else {
			EXPECT_EQ(ce.expected, c.expected);
			EXPECT_EQ(result, Variant("before"));
		}
	}
}

TEST(VariantCallForms, VariadicCallHelper) {
	Variant path = NodePath("a/b:c");
	EXPECT_EQ(path.call("get_name_count"), Variant(2));
	EXPECT_EQ(path.call("slice", 0, 1), Variant(NodePath("a")));
	EXPECT_EQ(path.call("no_such_method").get_type(), Variant::NIL);
}

TEST(VariantCallForms, WrongTypeGetsTheConversionFallback) {
	Variant key = Dictionary(); // A Dictionary where an int would do is still passed on as a Variant.
	Variant path = NodePath("a/b/c");
	const Variant *args[] = { &key };
	Variant result;
	Callable::CallError ce;
	path.callp("get_name", args, 1, result, ce); // Dictionary -> int gives 0.
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result, Variant(StringName("a")));
}

TEST(VariantCallForms, VoidMethodClearsTheResult) {
	Dictionary d;
	d[1] = 2;
	Variant v = d;
	Variant result = 42;
	Callable::CallError ce;
	v.callp("clear", nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result.get_type(), Variant::NIL);
	EXPECT_EQ(d.size(), 0); // Shared data: the caller's dictionary changed too.
}

TEST(VariantCallForms, UnknownMethodAndConstness) {
	Variant v = Dictionary();
	Variant result = 7;
	Callable::CallError ce;

	v.callp("no_such_method", nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	EXPECT_EQ(result, Variant(7));

	v.call_const("clear", nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
	EXPECT_EQ(result, Variant(7));

	v.call_const("size", nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result, Variant(0));

	v.call_const("no_such_method", nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);

	// Static methods are not const.
	Variant callable = Callable();
	Variant target = Dictionary();
	Variant name = StringName("size");
	const Variant *args[] = { &target, &name };
	callable.call_const("create", args, 2, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
}

TEST(VariantCallForms, CallStatic) {
	Variant result;
	Callable::CallError ce;

	Variant::call_static(Variant::DICTIONARY, "size", nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	Variant::call_static(Variant::DICTIONARY, "length", nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);

	Variant target = Vector3(1, 0, 0);
	const Variant *args[] = { &target };
	Variant::call_static(Variant::BASIS, "looking_at", args, 1, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	ASSERT_EQ(result.get_type(), Variant::BASIS);
	EXPECT_TRUE(result.operator Basis().is_equal_approx(Basis::looking_at(Vector3(1, 0, 0), Vector3(0, 1, 0), false)));

	// A static method reached through a value ignores that value.
	Variant some_basis = Basis(2, 0, 0, 0, 2, 0, 0, 0, 2);
	Variant scale = Vector3(3, 3, 3);
	const Variant *scale_args[] = { &scale };
	some_basis.callp("from_scale", scale_args, 1, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result, Variant(Basis::from_scale(Vector3(3, 3, 3))));
	EXPECT_EQ(some_basis, Variant(Basis(2, 0, 0, 0, 2, 0, 0, 0, 2)));
}

TEST(VariantCallForms, ObjectValues) {
	ClassDB::register_class<VcCallTarget>();
	VcCallTarget *target = memnew(VcCallTarget);
	Variant v = target;
	Variant arg = 21;
	const Variant *args[] = { &arg };
	Variant result;
	Callable::CallError ce;

	v.callp("twice", args, 1, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result, Variant(42));
	EXPECT_TRUE(v.has_method("twice"));
	List<MethodInfo> methods;
	v.get_method_list(&methods);
	EXPECT_FALSE(methods.is_empty());

	memdelete(target);
	result = "untouched";
	v.callp("twice", args, 1, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(result, Variant("untouched"));
	v.call_const("twice", args, 1, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_FALSE(v.has_method("twice"));
	List<MethodInfo> none;
	v.get_method_list(&none);
	EXPECT_TRUE(none.is_empty());

	Variant null_object = (Object *)nullptr;
	null_object.callp("size", nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

/* Validated and pointer forms */

TEST(VariantCallForms, ValidatedForm) {
	Variant::ValidatedBuiltInMethod slice = Variant::get_validated_builtin_method(Variant::NODE_PATH, "slice");
	ASSERT_NE(slice, nullptr);
	Variant path = NodePath("a/b:c");
	Variant begin = 1;
	Variant end = 2;
	const Variant *args[] = { &begin, &end };
	Variant result = NodePath();
	slice(&path, args, 2, &result);
	ASSERT_EQ(result.get_type(), Variant::NODE_PATH);
	EXPECT_EQ(text_of(result.operator String()), "b");

	// A method without a result leaves the result alone.
	Variant::ValidatedBuiltInMethod clear = Variant::get_validated_builtin_method(Variant::DICTIONARY, "clear");
	Dictionary d;
	d[1] = 1;
	Variant dv = d;
	Variant untouched = 5;
	clear(&dv, nullptr, 0, &untouched);
	EXPECT_EQ(untouched, Variant(5));
	EXPECT_TRUE(d.is_empty());

	// Results of declared type any are assigned whole.
	Variant::ValidatedBuiltInMethod get = Variant::get_validated_builtin_method(Variant::DICTIONARY, "get");
	d["k"] = Vector2(1, 2);
	Variant key = "k";
	Variant def;
	const Variant *get_args[] = { &key, &def };
	Variant any_result;
	get(&dv, get_args, 2, &any_result);
	EXPECT_EQ(any_result, Variant(Vector2(1, 2)));

	// Float results land in the float payload.
	Variant::ValidatedBuiltInMethod rotation = Variant::get_validated_builtin_method(Variant::TRANSFORM2D, "get_rotation");
	Variant xform = Transform2D(0.5f, Vector2());
	Variant angle = 0.0;
	rotation(&xform, nullptr, 0, &angle);
	EXPECT_NEAR(angle.operator double(), 0.5, 1e-6);
}

TEST(VariantCallForms, PointerFormEncodings) {
	// bool: exactly one byte.
	{
		Variant::PTRBuiltInMethod is_valid = Variant::get_ptr_builtin_method(Variant::RID, "is_valid");
		::RID rid = ::RID::from_uint64(9);
		uint8_t out[8];
		memset(out, 0xAA, sizeof(out));
		is_valid(&rid, nullptr, out, 0);
		EXPECT_EQ(out[0], 1);
		EXPECT_EQ(out[1], 0xAA);
	}
	// 32-bit signed int: eight bytes, sign-extended.
	{
		Variant::PTRBuiltInMethod ppm = Variant::get_ptr_builtin_method(Variant::PROJECTION, "get_pixels_per_meter");
		Projection identity;
		int64_t width = -100;
		const void *args[] = { &width };
		int64_t out = 0x1234;
		ppm(&identity, args, &out, 1);
		EXPECT_EQ(out, int64_t(identity.get_pixels_per_meter(-100)));
		EXPECT_LT(out, 0);
	}
	// 32-bit unsigned hash: zero-extended.
	{
		Variant::PTRBuiltInMethod hash = Variant::get_ptr_builtin_method(Variant::NODE_PATH, "hash");
		NodePath path("some/long/path:with:subnames");
		int64_t out = -1;
		hash(&path, nullptr, &out, 0);
		EXPECT_EQ(out, int64_t(path.hash()));
		EXPECT_GE(out, 0);
	}
	// 32-bit float: widened to a double.
	{
		Variant::PTRBuiltInMethod rotation = Variant::get_ptr_builtin_method(Variant::TRANSFORM2D, "get_rotation");
		Transform2D xform(0.25f, Vector2());
		double out = 0;
		rotation(&xform, nullptr, &out, 0);
		EXPECT_EQ(out, double(xform.get_rotation()));
	}
	// int arguments: only their low 32 bits reach a 32-bit parameter.
	{
		Variant::PTRBuiltInMethod slice = Variant::get_ptr_builtin_method(Variant::NODE_PATH, "slice");
		NodePath path("a/b:c");
		int64_t begin = (int64_t(7) << 32) | 1;
		int64_t end = 2;
		const void *args[] = { &begin, &end };
		NodePath out;
		slice(&path, args, &out, 2);
		EXPECT_EQ(text_of(String(out)), "b");
	}
	// Containers are shared, not copied.
	{
		Variant::PTRBuiltInMethod merge = Variant::get_ptr_builtin_method(Variant::DICTIONARY, "merge");
		Dictionary target;
		Dictionary source;
		source["x"] = 1;
		uint8_t overwrite = 0;
		const void *args[] = { &source, &overwrite };
		merge(&target, args, nullptr, 2);
		EXPECT_EQ(target.size(), 1);
		Variant::PTRBuiltInMethod keys = Variant::get_ptr_builtin_method(Variant::DICTIONARY, "keys");
		Array out;
		keys(&target, nullptr, &out, 0);
		ASSERT_EQ(out.size(), 1);
		EXPECT_EQ(out[0], Variant("x"));
	}
}

TEST(VariantCallForms, PointerFormOfVarargMethod) {
	Variant::PTRBuiltInMethod bind = Variant::get_ptr_builtin_method(Variant::CALLABLE, "bind");
	ASSERT_NE(bind, nullptr);
	Dictionary d;
	d[1] = 1;
	d[2] = 2;
	Callable base = Callable::create(d, "size");
	Variant a = 1;
	Variant b = "two";
	const void *args[] = { &a, &b };
	Callable out;
	bind(&base, args, &out, 2);
	EXPECT_EQ(out.get_bound_arguments_count(), 2);
	Array bound = out.get_bound_arguments();
	ASSERT_EQ(bound.size(), 2);
	EXPECT_EQ(bound[0], Variant(1));
	EXPECT_EQ(bound[1], Variant("two"));

	// Vararg with a result of declared type any: copied as a Variant.
	Variant::PTRBuiltInMethod call = Variant::get_ptr_builtin_method(Variant::CALLABLE, "call");
	Variant ret;
	call(&base, nullptr, &ret, 0);
	EXPECT_EQ(ret, Variant(2));
}
