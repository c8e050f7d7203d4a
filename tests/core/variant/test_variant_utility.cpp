#include "core/variant/variant_utility.h"

#include "core/math/math_funcs.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/string/print_string.h"
#include "core/templates/list.h"
#include "tests/core/os/test_os_double.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();
const int64_t I64_MIN = std::numeric_limits<int64_t>::min();

std::string u8(const String &p_string) {
	return p_string.utf8().get_data();
}

struct CallResult {
	Variant ret;
	Callable::CallError ce;
};

// A dynamic call by name, as scripts make it; the result starts as p_initial.
CallResult ucall(const char *p_name, std::vector<Variant> p_args, const Variant &p_initial = Variant()) {
	CallResult r;
	r.ret = p_initial;
	std::vector<const Variant *> ptrs;
	for (const Variant &a : p_args) {
		ptrs.push_back(&a);
	}
	Variant::call_utility_function(StringName(p_name), &r.ret, ptrs.empty() ? nullptr : ptrs.data(), (int)ptrs.size(), r.ce);
	return r;
}

Variant validated(const char *p_name, std::vector<Variant> p_args) {
	Variant::ValidatedUtilityFunction f = Variant::get_validated_utility_function(StringName(p_name));
	EXPECT_NE(f, nullptr) << p_name;
	std::vector<const Variant *> ptrs;
	for (const Variant &a : p_args) {
		ptrs.push_back(&a);
	}
	Variant ret;
	if (f) {
		f(&ret, ptrs.empty() ? nullptr : ptrs.data(), (int)ptrs.size());
	}
	return ret;
}

std::string describe(const Variant &p_value) {
	return u8(Variant::get_type_name(p_value.get_type())) + " " + u8(p_value.operator String());
}

// Same type and same value; floats must match bit for bit (so -0.0 differs from 0.0),
// except that any NaN matches any NaN.
testing::AssertionResult same(const Variant &p_got, const Variant &p_want) {
	if (p_got.get_type() != p_want.get_type()) {
		return testing::AssertionFailure() << "got " << describe(p_got) << ", want " << describe(p_want);
	}
	if (p_got.get_type() == Variant::FLOAT) {
		const double a = p_got;
		const double b = p_want;
		if ((std::isnan(a) && std::isnan(b)) || std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b)) {
			return testing::AssertionSuccess();
		}
		return testing::AssertionFailure() << "got " << std::to_string(a) << " (" << std::bit_cast<uint64_t>(a) << "), want " << std::to_string(b);
	}
	if (p_got == p_want) {
		return testing::AssertionSuccess();
	}
	return testing::AssertionFailure() << "got " << describe(p_got) << ", want " << describe(p_want);
}

struct Case {
	const char *name;
	std::vector<Variant> args;
	Variant expected;
};

void run_cases(const std::vector<Case> &p_cases) {
	for (const Case &c : p_cases) {
		CallResult r = ucall(c.name, c.args);
		std::string label = c.name;
		for (const Variant &a : c.args) {
			label += " " + describe(a);
		}
		EXPECT_EQ(r.ce.error, Callable::CallError::CALL_OK) << label;
		EXPECT_TRUE(same(r.ret, c.expected)) << label;
	}
}

Variant::Type T(char p_code) {
	switch (p_code) {
		case 'f':
			return Variant::FLOAT;
		case 'i':
			return Variant::INT;
		case 'b':
			return Variant::BOOL;
		case 's':
			return Variant::STRING;
		case 'p':
			return Variant::PACKED_BYTE_ARRAY;
		case 'P':
			return Variant::PACKED_BYTE_ARRAY;
		case 'I':
			return Variant::PACKED_INT64_ARRAY;
		case 'o':
			return Variant::OBJECT;
		case 'r':
			return Variant::RID;
		default:
			return Variant::NIL;
	}
}

// One catalogue row: argument types by letter (v any, f float, i int, s String,
// p PackedByteArray); result by letter ('-' none, v any, b bool, I PackedInt64Array,
// P PackedByteArray, o Object, r RID); argnames comma-separated; -1 marks fixed.
struct Entry {
	const char *name;
	int category;
	const char *args;
	char ret;
	const char *argnames;
	int vararg_count;
};

const Entry catalogue[] = {
	{ "sin", 0, "f", 'f', "angle_rad", -1 },
	{ "cos", 0, "f", 'f', "angle_rad", -1 },
	{ "tan", 0, "f", 'f', "angle_rad", -1 },
	{ "sinh", 0, "f", 'f', "x", -1 },
	{ "cosh", 0, "f", 'f', "x", -1 },
	{ "tanh", 0, "f", 'f', "x", -1 },
	{ "asin", 0, "f", 'f', "x", -1 },
	{ "acos", 0, "f", 'f', "x", -1 },
	{ "atan", 0, "f", 'f', "x", -1 },
	{ "atan2", 0, "ff", 'f', "y,x", -1 },
	{ "asinh", 0, "f", 'f', "x", -1 },
	{ "acosh", 0, "f", 'f', "x", -1 },
	{ "atanh", 0, "f", 'f', "x", -1 },
	{ "sqrt", 0, "f", 'f', "x", -1 },
	{ "fmod", 0, "ff", 'f', "x,y", -1 },
	{ "fposmod", 0, "ff", 'f', "x,y", -1 },
	{ "posmod", 0, "ii", 'i', "x,y", -1 },
	{ "floor", 0, "v", 'v', "x", -1 },
	{ "floorf", 0, "f", 'f', "x", -1 },
	{ "floori", 0, "f", 'i', "x", -1 },
	{ "ceil", 0, "v", 'v', "x", -1 },
	{ "ceilf", 0, "f", 'f', "x", -1 },
	{ "ceili", 0, "f", 'i', "x", -1 },
	{ "round", 0, "v", 'v', "x", -1 },
	{ "roundf", 0, "f", 'f', "x", -1 },
	{ "roundi", 0, "f", 'i', "x", -1 },
	{ "abs", 0, "v", 'v', "x", -1 },
	{ "absf", 0, "f", 'f', "x", -1 },
	{ "absi", 0, "i", 'i', "x", -1 },
	{ "sign", 0, "v", 'v', "x", -1 },
	{ "signf", 0, "f", 'f', "x", -1 },
	{ "signi", 0, "i", 'i', "x", -1 },
	{ "snapped", 0, "vv", 'v', "x,step", -1 },
	{ "snappedf", 0, "ff", 'f', "x,step", -1 },
	{ "snappedi", 0, "fi", 'i', "x,step", -1 },
	{ "pow", 0, "ff", 'f', "base,exp", -1 },
	{ "log", 0, "f", 'f', "x", -1 },
	{ "exp", 0, "f", 'f', "x", -1 },
	{ "is_nan", 0, "f", 'b', "x", -1 },
	{ "is_inf", 0, "f", 'b', "x", -1 },
	{ "is_equal_approx", 0, "ff", 'b', "a,b", -1 },
	{ "is_zero_approx", 0, "f", 'b', "x", -1 },
	{ "is_finite", 0, "f", 'b', "x", -1 },
	{ "ease", 0, "ff", 'f', "x,curve", -1 },
	{ "step_decimals", 0, "f", 'i', "x", -1 },
	{ "lerp", 0, "vvv", 'v', "from,to,weight", -1 },
	{ "lerpf", 0, "fff", 'f', "from,to,weight", -1 },
	{ "cubic_interpolate", 0, "fffff", 'f', "from,to,pre,post,weight", -1 },
	{ "cubic_interpolate_angle", 0, "fffff", 'f', "from,to,pre,post,weight", -1 },
	{ "cubic_interpolate_in_time", 0, "ffffffff", 'f', "from,to,pre,post,weight,to_t,pre_t,post_t", -1 },
	{ "cubic_interpolate_angle_in_time", 0, "ffffffff", 'f', "from,to,pre,post,weight,to_t,pre_t,post_t", -1 },
	{ "bezier_interpolate", 0, "fffff", 'f', "start,control_1,control_2,end,t", -1 },
	{ "bezier_derivative", 0, "fffff", 'f', "start,control_1,control_2,end,t", -1 },
	{ "angle_difference", 0, "ff", 'f', "from,to", -1 },
	{ "lerp_angle", 0, "fff", 'f', "from,to,weight", -1 },
	{ "inverse_lerp", 0, "fff", 'f', "from,to,weight", -1 },
	{ "remap", 0, "fffff", 'f', "value,istart,istop,ostart,ostop", -1 },
	{ "smoothstep", 0, "fff", 'f', "from,to,x", -1 },
	{ "move_toward", 0, "fff", 'f', "from,to,delta", -1 },
	{ "rotate_toward", 0, "fff", 'f', "from,to,delta", -1 },
	{ "deg_to_rad", 0, "f", 'f', "deg", -1 },
	{ "rad_to_deg", 0, "f", 'f', "rad", -1 },
	{ "linear_to_db", 0, "f", 'f', "lin", -1 },
	{ "db_to_linear", 0, "f", 'f', "db", -1 },
	{ "wrap", 0, "vvv", 'v', "value,min,max", -1 },
	{ "wrapi", 0, "iii", 'i', "value,min,max", -1 },
	{ "wrapf", 0, "fff", 'f', "value,min,max", -1 },
	{ "max", 0, "", 'v', "", 2 },
	{ "maxi", 0, "ii", 'i', "a,b", -1 },
	{ "maxf", 0, "ff", 'f', "a,b", -1 },
	{ "min", 0, "", 'v', "", 2 },
	{ "mini", 0, "ii", 'i', "a,b", -1 },
	{ "minf", 0, "ff", 'f', "a,b", -1 },
	{ "clamp", 0, "vvv", 'v', "value,min,max", -1 },
	{ "clampi", 0, "iii", 'i', "value,min,max", -1 },
	{ "clampf", 0, "fff", 'f', "value,min,max", -1 },
	{ "nearest_po2", 0, "i", 'i', "value", -1 },
	{ "pingpong", 0, "ff", 'f', "value,length", -1 },
	{ "randomize", 1, "", '-', "", -1 },
	{ "randi", 1, "", 'i', "", -1 },
	{ "randf", 1, "", 'f', "", -1 },
	{ "randi_range", 1, "ii", 'i', "from,to", -1 },
	{ "randf_range", 1, "ff", 'f', "from,to", -1 },
	{ "randfn", 1, "ff", 'f', "mean,deviation", -1 },
	{ "seed", 1, "i", '-', "base", -1 },
	{ "rand_from_seed", 1, "i", 'I', "seed", -1 },
	{ "weakref", 2, "v", 'v', "obj", -1 },
	{ "typeof", 2, "v", 'i', "variable", -1 },
	{ "type_convert", 2, "vi", 'v', "variant,type", -1 },
	{ "str", 2, "", 's', "", 1 },
	{ "error_string", 2, "i", 's', "error", -1 },
	{ "type_string", 2, "i", 's', "type", -1 },
	{ "print", 2, "", '-', "", 1 },
	{ "print_rich", 2, "", '-', "", 1 },
	{ "printerr", 2, "", '-', "", 1 },
	{ "printt", 2, "", '-', "", 1 },
	{ "prints", 2, "", '-', "", 1 },
	{ "printraw", 2, "", '-', "", 1 },
	{ "print_verbose", 2, "", '-', "", 1 },
	{ "push_error", 2, "", '-', "", 1 },
	{ "push_warning", 2, "", '-', "", 1 },
	{ "var_to_str", 2, "v", 's', "variable", -1 },
	{ "str_to_var", 2, "s", 'v', "string", -1 },
	{ "var_to_bytes", 2, "v", 'P', "variable", -1 },
	{ "bytes_to_var", 2, "p", 'v', "bytes", -1 },
	{ "var_to_bytes_with_objects", 2, "v", 'P', "variable", -1 },
	{ "bytes_to_var_with_objects", 2, "p", 'v', "bytes", -1 },
	{ "hash", 2, "v", 'i', "variable", -1 },
	{ "instance_from_id", 2, "i", 'o', "instance_id", -1 },
	{ "is_instance_id_valid", 2, "i", 'b', "id", -1 },
	{ "is_instance_valid", 2, "v", 'b', "instance", -1 },
	{ "rid_allocate_id", 2, "", 'i', "", -1 },
	{ "rid_from_int64", 2, "i", 'r', "base", -1 },
	{ "is_same", 2, "vv", 'b', "a,b", -1 },
};

std::vector<std::string> split_names(const char *p_names) {
	std::vector<std::string> out;
	std::string cur;
	for (const char *c = p_names; *c; c++) {
		if (*c == ',') {
			out.push_back(cur);
			cur.clear();
		} else {
			cur += *c;
		}
	}
	if (!cur.empty()) {
		out.push_back(cur);
	}
	return out;
}

} // namespace

/* Catalogue */

TEST(VariantUtilityCatalogue, HoldsTheFunctionsInRegistrationOrder) {
	const int expected_count = (int)(sizeof(catalogue) / sizeof(catalogue[0]));
	ASSERT_EQ(expected_count, 114);
	EXPECT_EQ(Variant::get_utility_function_count(), 114);

	List<StringName> names;
	names.push_back(StringName("already_there"));
	Variant::get_utility_function_list(&names);
	ASSERT_EQ(names.size(), 115);
	int i = -1;
	for (const StringName &name : names) {
		if (i == -1) {
			EXPECT_EQ(name, StringName("already_there")); // Kept in front.
		} else {
			EXPECT_EQ(u8(name), catalogue[i].name) << "entry " << i + 1;
		}
		i++;
	}
}

TEST(VariantUtilityCatalogue, EveryEntryCarriesItsSignature) {
	int per_category[3] = {};
	int per_count[9] = {};
	for (const Entry &e : catalogue) {
		SCOPED_TRACE(e.name);
		const StringName name(e.name);
		ASSERT_TRUE(Variant::has_utility_function(name));
		const bool vararg = e.vararg_count >= 0;
		const int argc = vararg ? e.vararg_count : (int)strlen(e.args);
		EXPECT_EQ(Variant::get_utility_function_type(name), e.category);
		EXPECT_EQ(Variant::is_utility_function_vararg(name), vararg);
		EXPECT_EQ(Variant::get_utility_function_argument_count(name), argc);
		EXPECT_EQ(Variant::has_utility_function_return_value(name), e.ret != '-');
		EXPECT_EQ(Variant::get_utility_function_return_type(name), T(e.ret));
		for (int a = -1; a <= argc + 1; a++) {
			const Variant::Type want = (a >= 0 && a < (int)strlen(e.args)) ? T(e.args[a]) : Variant::NIL;
			EXPECT_EQ(Variant::get_utility_function_argument_type(name, a), want) << "argument " << a;
		}
		const std::vector<std::string> argnames = split_names(e.argnames);
		for (int a = 0; a < (int)argnames.size(); a++) {
			EXPECT_EQ(u8(Variant::get_utility_function_argument_name(name, a)), argnames[a]);
		}
		const MethodInfo info = Variant::get_utility_function_info(name);
		EXPECT_EQ(u8(info.name), e.name);
		ASSERT_EQ(info.args.size(), (int)argnames.size());
		for (int a = 0; a < (int)argnames.size(); a++) {
			EXPECT_EQ(u8(info.args[a].name), argnames[a]);
			EXPECT_EQ(info.args[a].type, T(e.args[a]));
			EXPECT_EQ(info.args[a].usage, (uint32_t)PROPERTY_USAGE_DEFAULT);
		}
		EXPECT_NE(Variant::get_validated_utility_function(name), nullptr);
		EXPECT_NE(Variant::get_ptr_utility_function(name), nullptr);
		per_category[e.category]++;
		per_count[argc]++;
	}
	EXPECT_EQ(per_category[0], 78);
	EXPECT_EQ(per_category[1], 8);
	EXPECT_EQ(per_category[2], 28);
	EXPECT_EQ(per_count[0], 4);
	EXPECT_EQ(per_count[1], 67);
	EXPECT_EQ(per_count[2], 23);
	EXPECT_EQ(per_count[3], 13);
	EXPECT_EQ(per_count[5], 5);
	EXPECT_EQ(per_count[8], 2);
}

TEST(VariantUtilityCatalogue, TypeofIsFoundWithoutItsUnderscore) {
	EXPECT_TRUE(Variant::has_utility_function(StringName("typeof")));
	EXPECT_FALSE(Variant::has_utility_function(StringName("_typeof")));
}

TEST(VariantUtilityCatalogue, SignatureHashes) {
	const struct {
		const char *name;
		uint32_t hash;
	} cases[] = {
		{ "sin", 2140049587u },
		{ "randomize", 1691721052u },
		{ "print", 2648703342u },
		{ "max", 3896050336u },
		{ "type_convert", 2453062746u },
		{ "rand_from_seed", 1391063685u },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(Variant::get_utility_function_hash(StringName(c.name)), c.hash) << c.name;
	}
	// Same signature, same hash: the name takes no part.
	EXPECT_EQ(Variant::get_utility_function_hash(StringName("sin")), Variant::get_utility_function_hash(StringName("sqrt")));
	EXPECT_NE(Variant::get_utility_function_hash(StringName("sin")), Variant::get_utility_function_hash(StringName("absi")));
}

TEST(VariantUtilityCatalogue, DescriptionsOfVarargAndFixedFunctions) {
	const MethodInfo max_info = Variant::get_utility_function_info(StringName("max"));
	EXPECT_EQ(max_info.flags, 17u);
	EXPECT_EQ(max_info.return_info.usage, 131078u);
	EXPECT_EQ(max_info.return_info.type, Variant::NIL);
	EXPECT_EQ(max_info.args.size(), 0);

	const MethodInfo print_info = Variant::get_utility_function_info(StringName("print"));
	EXPECT_EQ(print_info.flags, 17u);
	EXPECT_EQ(print_info.return_info.usage, 6u);
	EXPECT_EQ(print_info.args.size(), 0);

	const MethodInfo atan2_info = Variant::get_utility_function_info(StringName("atan2"));
	EXPECT_EQ(atan2_info.flags, 1u);
	EXPECT_EQ(atan2_info.return_info.type, Variant::FLOAT);
	EXPECT_EQ(atan2_info.return_info.usage, 6u);
	ASSERT_EQ(atan2_info.args.size(), 2);
	EXPECT_EQ(u8(atan2_info.args[0].name), "y");
	EXPECT_EQ(u8(atan2_info.args[1].name), "x");
	EXPECT_EQ(atan2_info.args[1].type, Variant::FLOAT);
}

/* Registry */

TEST(VariantUtilityRegistry, UnknownNamesGetNeutralAnswers) {
	const StringName missing("no_such_function");
	ErrorCapture capture;
	EXPECT_FALSE(Variant::has_utility_function(missing));
	EXPECT_EQ(Variant::get_validated_utility_function(missing), nullptr);
	EXPECT_EQ(Variant::get_ptr_utility_function(missing), nullptr);
	EXPECT_EQ(Variant::get_utility_function_type(missing), Variant::UTILITY_MATH);
	EXPECT_EQ(Variant::get_utility_function_argument_count(missing), 0);
	EXPECT_EQ(Variant::get_utility_function_argument_type(missing, 0), Variant::NIL);
	EXPECT_EQ(Variant::get_utility_function_argument_name(missing, 0), String());
	EXPECT_FALSE(Variant::has_utility_function_return_value(missing));
	EXPECT_EQ(Variant::get_utility_function_return_type(missing), Variant::NIL);
	EXPECT_FALSE(Variant::is_utility_function_vararg(missing));
	const MethodInfo info = Variant::get_utility_function_info(missing);
	EXPECT_EQ(info.name, String());
	EXPECT_EQ(info.flags, 1u);
	EXPECT_EQ(info.return_info.usage, 6u);
	EXPECT_TRUE(capture.empty()); // None of these reports.

	EXPECT_EQ(Variant::get_utility_function_hash(missing), 0u);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "get_utility_function_hash");
	EXPECT_EQ(capture.last().error, "Parameter \"bfi\" is null.");
}

TEST(VariantUtilityRegistry, ArgumentNameOfVarargOrOutOfRangeIndexReports) {
	ErrorCapture capture;
	EXPECT_EQ(Variant::get_utility_function_argument_name(StringName("print"), 0), String());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "get_utility_function_argument_name");
	EXPECT_EQ(capture.last().error, "Index p_arg = 0 is out of bounds (bfi->argnames.size() = 0).");

	capture.clear();
	EXPECT_EQ(Variant::get_utility_function_argument_name(StringName("atan2"), 2), String());
	EXPECT_EQ(Variant::get_utility_function_argument_name(StringName("atan2"), -1), String());
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Index p_arg = -1 is out of bounds (bfi->argnames.size() = 2).");
}

TEST(VariantUtilityRegistry, CallByNameChecksTheArgumentCount) {
	CallResult missing = ucall("no_such_function", { 1 }, Variant("kept"));
	EXPECT_EQ(missing.ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	EXPECT_EQ(missing.ce.argument, 0);
	EXPECT_EQ(missing.ce.expected, 0);
	EXPECT_TRUE(same(missing.ret, Variant("kept")));

	CallResult too_few = ucall("sin", {}, Variant("kept"));
	EXPECT_EQ(too_few.ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(too_few.ce.expected, 1);
	EXPECT_TRUE(same(too_few.ret, Variant("kept")));

	CallResult too_many = ucall("sin", { 1.0, 2.0 }, Variant("kept"));
	EXPECT_EQ(too_many.ce.error, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(too_many.ce.expected, 1);
	EXPECT_TRUE(same(too_many.ret, Variant("kept")));

	CallResult ok = ucall("sin", { 0.0 });
	EXPECT_EQ(ok.ce.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(same(ok.ret, 0.0));

	// Vararg: no count check here, max decides itself.
	CallResult max_none = ucall("max", {}, Variant("kept"));
	EXPECT_EQ(max_none.ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(max_none.ce.expected, 2);
	EXPECT_TRUE(same(max_none.ret, Variant()));

	// A function without a result leaves the result alone.
	CallResult seeded = ucall("seed", { 3 }, Variant("kept"));
	EXPECT_EQ(seeded.ce.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(same(seeded.ret, Variant("kept")));
}

namespace {

double probe_twice(double p_x) {
	return p_x * 2;
}

Variant::Type probe_arg_type(int p_arg) {
	return p_arg == 0 ? Variant::FLOAT : Variant::NIL;
}

void probe_call(Variant *r_ret, const Variant **p_args, int, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	*r_ret = probe_twice(*p_args[0]);
}

Variant::UtilityFunctionInfo probe_traits(int p_argcount) {
	Variant::UtilityFunctionInfo info;
	info.call = probe_call;
	info.argcount = p_argcount;
	info.has_result = true;
	info.return_type = Variant::FLOAT;
	info.get_argument_type = probe_arg_type;
	info.category = Variant::UTILITY_GENERAL;
	return info;
}

// Registration changes the process-wide table: every case puts the catalogue back.
class VariantUtilityRegistration : public testing::Test {
protected:
	void TearDown() override {
		unregister_all_utility_functions();
		register_all_utility_functions();
		EXPECT_EQ(Variant::get_utility_function_count(), 114);
	}
};

} // namespace

TEST_F(VariantUtilityRegistration, LeadingUnderscoreIsDroppedAndDuplicatesRefused) {
	Vector<String> argnames;
	argnames.push_back("x");
	ErrorCapture capture;
	Variant::register_utility_function("_zz_probe", argnames, probe_traits(1));
	EXPECT_TRUE(capture.empty());
	EXPECT_TRUE(Variant::has_utility_function(StringName("zz_probe")));
	EXPECT_FALSE(Variant::has_utility_function(StringName("_zz_probe")));
	EXPECT_EQ(Variant::get_utility_function_count(), 115);
	EXPECT_EQ(Variant::get_utility_function_type(StringName("zz_probe")), Variant::UTILITY_GENERAL);
	CallResult r = ucall("zz_probe", { 2.5 });
	EXPECT_TRUE(same(r.ret, 5.0));

	// Again under the same name: refused, the first record stays.
	Variant::register_utility_function("zz_probe", Vector<String>(), probe_traits(0));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "register_utility_function");
	EXPECT_EQ(capture.last().error, "Condition \"utility_function_table.has(sname)\" is true.");
	EXPECT_EQ(Variant::get_utility_function_argument_count(StringName("zz_probe")), 1);
	EXPECT_EQ(Variant::get_utility_function_count(), 115);
}

TEST_F(VariantUtilityRegistration, WrongNumberOfNamesIsRefused) {
	ErrorCapture capture;
	Variant::register_utility_function("zz_bad", Vector<String>(), probe_traits(1));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"argnames.size() != bfi.argcount\" is true.");
	EXPECT_EQ(capture.last().message, "Wrong number of arguments binding utility function: 'zz_bad'.");
	EXPECT_FALSE(Variant::has_utility_function(StringName("zz_bad")));
	EXPECT_EQ(Variant::get_utility_function_count(), 114);
}

TEST_F(VariantUtilityRegistration, UnregisterEmptiesEverything) {
	unregister_all_utility_functions();
	EXPECT_FALSE(Variant::has_utility_function(StringName("sin")));
	EXPECT_EQ(Variant::get_utility_function_count(), 0);
	List<StringName> names;
	Variant::get_utility_function_list(&names);
	EXPECT_EQ(names.size(), 0);
	CallResult r = ucall("sin", { 1.0 });
	EXPECT_EQ(r.ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
}

/* Math with fixed types */

TEST(VariantUtilityMath, TrigonometryAndClampedDomains) {
	run_cases({
			{ "sin", { 0.0 }, 0.0 },
			{ "cos", { 0.0 }, 1.0 },
			{ "atan2", { 1.0, 1.0 }, std::atan2(1.0, 1.0) },
			{ "asin", { 2.0 }, 1.5707963267948966 },
			{ "asin", { -2.0 }, -1.5707963267948966 },
			{ "asin", { NaN }, NaN },
			{ "acos", { -2.0 }, 3.141592653589793 },
			{ "acos", { 2.0 }, 0.0 },
			{ "acosh", { 0.5 }, 0.0 },
			{ "acosh", { 1.0 }, 0.0 },
			{ "atanh", { 1.0 }, INF },
			{ "atanh", { -3.0 }, -INF },
			{ "atanh", { -0.0 }, -0.0 },
			{ "sqrt", { -1.0 }, NaN },
			{ "log", { 0.0 }, -INF },
			{ "pow", { 2.0, 10.0 }, 1024.0 },
	});
}

TEST(VariantUtilityMath, RoundingAndModulo) {
	run_cases({
			{ "roundf", { 2.5 }, 3.0 },
			{ "roundf", { -2.5 }, -3.0 },
			{ "roundi", { -0.5 }, -1 },
			{ "floori", { -0.5 }, -1 },
			{ "ceili", { -0.5 }, 0 },
			{ "floori", { NaN }, I64_MIN },
			{ "ceili", { INF }, I64_MIN },
			{ "roundi", { 1e19 }, I64_MIN },
			{ "floorf", { -0.5 }, -1.0 },
			{ "posmod", { -7, 3 }, 2 },
			{ "posmod", { 7, -3 }, -2 },
			{ "posmod", { -6, 3 }, 0 },
			{ "posmod", { I64_MIN, -1 }, 0 },
			{ "fmod", { -7.5, 3.0 }, -1.5 },
			{ "fposmod", { -7.5, 3.0 }, 1.5 },
			{ "fposmod", { 7.5, -3.0 }, -1.5 },
			{ "fposmod", { -0.0, 3.0 }, 0.0 },
			{ "fposmod", { 1.0, 0.0 }, NaN },
	});
}

TEST(VariantUtilityMath, PosmodByZeroReports) {
	ErrorCapture capture;
	CallResult r = ucall("posmod", { 5, 0 });
	EXPECT_EQ(r.ce.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(same(r.ret, 0));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "posmod");
	EXPECT_EQ(capture.last().error, "Condition \"p_y == 0\" is true. Returning: 0");
	EXPECT_EQ(capture.last().message, "Division by zero in posmod is undefined. Returning 0 as fallback.");
}

TEST(VariantUtilityMath, SignMagnitudeAndSnapping) {
	run_cases({
			{ "absf", { -0.0 }, 0.0 },
			{ "absf", { NaN }, NaN },
			{ "absi", { I64_MIN }, I64_MIN },
			{ "absi", { -4 }, 4 },
			{ "signf", { -0.0 }, 0.0 },
			{ "signf", { NaN }, 0.0 },
			{ "signf", { -3.0 }, -1.0 },
			{ "signi", { -9 }, -1 },
			{ "signi", { 0 }, 0 },
			{ "snappedf", { 7.3, 0.5 }, 7.5 },
			{ "snappedf", { 7.25, 0.5 }, 7.5 },
			{ "snappedf", { -7.25, 0.5 }, -7.0 },
			{ "snappedf", { 7.3, 0.0 }, 7.3 },
			{ "snappedi", { 7.6, 2 }, 8 },
			{ "snappedi", { 7.9, 0 }, 7 },
			{ "step_decimals", { 0.1 }, 1 },
			{ "step_decimals", { 0.01 }, 2 },
			{ "step_decimals", { 0.0001 }, 4 },
			{ "step_decimals", { 2.0 }, 0 },
			{ "step_decimals", { 0.9999 }, 1 },
			{ "step_decimals", { 0.25 }, 1 },
			{ "step_decimals", { 1e-10 }, 0 },
			{ "step_decimals", { 4294967296.5 }, 0 },
			{ "step_decimals", { INF }, 0 },
			{ "step_decimals", { NaN }, 0 },
	});
}

TEST(VariantUtilityMath, ClassificationAndUnits) {
	run_cases({
			{ "is_equal_approx", { 100000.0, 100000.5 }, true },
			{ "is_equal_approx", { 0.0, 0.000001 }, true },
			{ "is_equal_approx", { 1.0, 1.0001 }, false },
			{ "is_equal_approx", { INF, INF }, true },
			{ "is_equal_approx", { NaN, NaN }, false },
			{ "is_zero_approx", { 0.00001 }, false },
			{ "is_zero_approx", { -0.000009 }, true },
			{ "is_inf", { NaN }, false },
			{ "is_finite", { NaN }, false },
			{ "is_inf", { -INF }, true },
			{ "is_finite", { 1.7976931348623157e308 }, true },
			{ "is_nan", { NaN }, true },
			{ "deg_to_rad", { 180.0 }, 3.141592653589793 },
			{ "rad_to_deg", { 3.141592653589793 }, 180.0 },
			{ "linear_to_db", { 1.0 }, 0.0 },
			{ "linear_to_db", { 0.0 }, -INF },
			{ "linear_to_db", { -1.0 }, NaN },
			{ "db_to_linear", { 0.0 }, 1.0 },
	});
}

TEST(VariantUtilityMath, RangesMinimaAndMaxima) {
	run_cases({
			{ "wrapi", { 5, 0, 5 }, 0 },
			{ "wrapi", { -1, 0, 5 }, 4 },
			{ "wrapi", { 12, 0, 5 }, 2 },
			{ "wrapi", { 7, 3, 3 }, 3 },
			{ "wrapi", { 0, 5, 0 }, 5 },
			{ "wrapi", { I64_MIN, 1, 0 }, 1 }, // A range of -1 wraps everything onto min.
			{ "wrapi", { 3, I64_MIN, int64_t(9223372036854775807) }, I64_MIN }, // The range wraps to -1 as well.
			{ "wrapi", { 5, -5, 5 }, -5 },
			{ "wrapi", { -6, -5, 5 }, 4 },
			{ "wrapf", { 5.5, 0.0, 5.0 }, 0.5 },
			{ "wrapf", { -0.5, 0.0, 5.0 }, 4.5 },
			{ "wrapf", { 5.0, 0.0, 5.0 }, 0.0 },
			{ "wrapf", { 4.9999999, 0.0, 5.0 }, 0.0 },
			{ "wrapf", { 3.0, 2.0, 2.000001 }, 2.0 },
			{ "pingpong", { 3.0, 2.0 }, 1.0 },
			{ "pingpong", { 4.0, 2.0 }, 0.0 },
			{ "pingpong", { 0.5, 2.0 }, 0.5 },
			{ "pingpong", { -1.0, 2.0 }, 1.0 },
			{ "pingpong", { 7.0, 0.0 }, 0.0 },
			{ "nearest_po2", { 0 }, 0 },
			{ "nearest_po2", { 1 }, 1 },
			{ "nearest_po2", { 3 }, 4 },
			{ "nearest_po2", { 1025 }, 2048 },
			{ "nearest_po2", { -5 }, 0 },
			{ "nearest_po2", { I64_MIN }, I64_MIN },
			{ "nearest_po2", { (int64_t(1) << 62) + 1 }, I64_MIN },
			{ "maxf", { NaN, 1.0 }, 1.0 },
			{ "maxf", { 1.0, NaN }, NaN },
			{ "maxf", { 0.0, -0.0 }, -0.0 },
			{ "minf", { NaN, 1.0 }, 1.0 },
			{ "minf", { 1.0, NaN }, NaN },
			{ "maxi", { -3, 2 }, 2 },
			{ "mini", { -3, 2 }, -3 },
			{ "clampf", { 5.0, 10.0, 0.0 }, 10.0 },
			{ "clampf", { 15.0, 10.0, 0.0 }, 0.0 },
			{ "clampf", { NaN, 0.0, 1.0 }, NaN },
			{ "clampf", { 0.5, NaN, NaN }, 0.5 },
			{ "clampi", { 5, 10, 0 }, 10 },
			{ "clampi", { 15, 10, 0 }, 0 },
			{ "clampi", { 4, 1, 9 }, 4 },
	});
}

TEST(VariantUtilityMath, DynamicCallConvertsWithoutTesting) {
	run_cases({
			{ "sqrt", { "16" }, 4.0 },
			{ "sqrt", { Array() }, 0.0 },
			{ "absi", { 2.9 }, 2 },
			{ "posmod", { "7", true }, 0 },
	});
}

TEST(VariantUtilityMath, PointerCallsTakeRawValues) {
	double x = 16.0;
	double r = 0.0;
	const void *args1[] = { &x };
	Variant::get_ptr_utility_function(StringName("sqrt"))(&r, args1, 1);
	EXPECT_EQ(r, 4.0);

	double value = 7.6;
	int64_t step = 2;
	int64_t ri = 0;
	const void *args2[] = { &value, &step };
	Variant::get_ptr_utility_function(StringName("snappedi"))(&ri, args2, 2);
	EXPECT_EQ(ri, 8);

	double nan = NaN;
	uint8_t rb = 0;
	const void *args3[] = { &nan };
	Variant::get_ptr_utility_function(StringName("is_nan"))(&rb, args3, 1);
	EXPECT_EQ(rb, 1);

	// ease rounds its raw doubles to single precision first.
	double ex = 0.1;
	double curve = 2.0;
	double re = 0.0;
	const void *args4[] = { &ex, &curve };
	Variant::get_ptr_utility_function(StringName("ease"))(&re, args4, 2);
	EXPECT_EQ(re, 0.010000000298023226);
}

/* Interpolation and angles */

TEST(VariantUtilityInterpolation, Results) {
	run_cases({
			{ "lerpf", { 0.0, 10.0, 1.5 }, 15.0 },
			{ "inverse_lerp", { 10.0, 20.0, 15.0 }, 0.5 },
			{ "inverse_lerp", { 5.0, 5.0, 5.0 }, NaN },
			{ "remap", { 5.0, 0.0, 10.0, 100.0, 200.0 }, 150.0 },
			{ "smoothstep", { 0.0, 1.0, 0.5 }, 0.5 },
			{ "smoothstep", { 0.0, 1.0, -1.0 }, 0.0 },
			{ "smoothstep", { 0.0, 1.0, 2.0 }, 1.0 },
			{ "smoothstep", { 1.0, 0.0, 0.25 }, 0.84375 },
			{ "smoothstep", { 2.0, 2.0, 2.0 }, 0.0 },
			{ "smoothstep", { 2.0, 2.0, 2.5 }, 1.0 },
			{ "smoothstep", { 2.0, 2.0, NaN }, 1.0 },
			{ "move_toward", { 0.0, 10.0, 3.0 }, 3.0 },
			{ "move_toward", { 0.0, 10.0, 30.0 }, 10.0 },
			{ "move_toward", { 0.0, 10.0, -3.0 }, -3.0 },
			{ "move_toward", { 5.0, 5.0, 1.0 }, 5.0 },
			{ "ease", { 0.5, 1.0 }, 0.5 },
			{ "ease", { 0.1, 2.0 }, 0.010000000298023226 },
			{ "ease", { 2.0, 1.0 }, 1.0 },
			{ "ease", { -1.0, 2.0 }, 0.0 },
			{ "ease", { 0.3, 0.0 }, 0.0 },
			{ "cubic_interpolate", { 0.0, 1.0, 0.0, 1.0, 0.5 }, 0.5 },
			{ "cubic_interpolate", { 3.0, 7.0, -2.0, 11.0, 0.0 }, 3.0 },
			{ "cubic_interpolate", { 3.0, 7.0, -2.0, 11.0, 1.0 }, 7.0 },
			{ "cubic_interpolate_in_time", { 0.0, 1.0, -1.0, 2.0, 0.5, 1.0, -1.0, 2.0 }, 0.5 },
			{ "cubic_interpolate_in_time", { 1.0, 2.0, 10.0, 20.0, 0.3, 0.0, 0.0, 0.0 }, 15.0 },
			{ "cubic_interpolate_in_time", { 3.0, 7.0, -2.0, 11.0, 0.0, 1.0, -1.0, 2.0 }, 3.0 },
			{ "cubic_interpolate_in_time", { 3.0, 7.0, -2.0, 11.0, 1.0, 1.0, -1.0, 2.0 }, 7.0 },
			{ "bezier_interpolate", { 0.0, 0.0, 1.0, 1.0, 0.5 }, 0.5 },
			{ "bezier_derivative", { 0.0, 0.0, 1.0, 1.0, 0.5 }, 1.5 },
			{ "angle_difference", { 0.0, 3.141592653589793 }, -3.141592653589793 },
			{ "angle_difference", { 0.0, -3.141592653589793 }, 3.141592653589793 },
			{ "rotate_toward", { 0.0, 1.0, 0.25 }, 0.25 },
			{ "rotate_toward", { 0.0, 1.0, 5.0 }, 1.0 },
			{ "rotate_toward", { 0.0, 1.0, -10.0 }, 1.0 - 3.141592653589793 },
			{ "cubic_interpolate_angle", { 6.0, 0.5, 5.5, 1.0, 0.5 }, 6.391592653589793 },
	});
}

TEST(VariantUtilityInterpolation, AnglesTakeTheShortWay) {
	EXPECT_NEAR(double(ucall("angle_difference", { 0.0, 4.71238898038469 }).ret), -1.5707963267948966, 1e-12);
	EXPECT_NEAR(double(ucall("angle_difference", { 0.0, 7.0 }).ret), 7.0 - 6.283185307179586, 1e-12);
	EXPECT_NEAR(double(ucall("lerp_angle", { 0.0, 4.71238898038469, 0.5 }).ret), -0.7853981633974483, 1e-12);
	// The angle form at the ends gives the unwrapped keys.
	EXPECT_NEAR(double(ucall("cubic_interpolate_angle_in_time", { 6.0, 0.5, 5.5, 1.0, 1.0, 1.0, -1.0, 2.0 }).ret), 0.5 + 6.283185307179586, 1e-12);
}

/* Math with any value */

namespace {

const char *X_MESSAGE = "Argument \"x\" must be \"int\", \"float\", \"Vector2\", \"Vector2i\", \"Vector3\", \"Vector3i\", \"Vector4\", or \"Vector4i\".";
const char *STEP_MESSAGE = "Argument \"step\" must be \"int\" or \"float\".";
const char *FROM_MESSAGE = "Argument \"from\" must be \"int\", \"float\", \"Vector2\", \"Vector3\", \"Vector4\", \"Color\", \"Quaternion\", \"Basis\", \"Transform2D\", or \"Transform3D\".";

struct Failure {
	const char *name;
	std::vector<Variant> args;
	Callable::CallError::Error error;
	int argument;
	int expected;
	Variant result;
};

} // namespace

TEST(VariantUtilityPolymorphic, ResultsFollowTheArgumentTypes) {
	run_cases({
			{ "floor", { 2.7 }, 2.0 },
			{ "floor", { 7 }, 7 },
			{ "floor", { Vector2(1.5, -1.5) }, Vector2(1, -2) },
			{ "floor", { Vector3i(1, 2, 3) }, Vector3i(1, 2, 3) },
			{ "ceil", { Vector4(0.5, -0.5, 1.0, 1.1f) }, Vector4(1, -0.0f, 1, 2) },
			{ "round", { -2.5 }, -3.0 },
			{ "round", { Vector3(0.5, -0.5, 1.5) }, Vector3(1, -1, 2) },
			{ "abs", { I64_MIN }, I64_MIN },
			{ "abs", { Vector2i(-2147483647 - 1, -3) }, Vector2i(-2147483647 - 1, 3) },
			{ "abs", { -0.0 }, 0.0 },
			{ "abs", { Vector3(-1, 2, -3) }, Vector3(1, 2, 3) },
			{ "sign", { Vector3(-0.0f, NAN, -4.0f) }, Vector3(0, 0, -1) },
			{ "sign", { -7 }, -1 },
			{ "sign", { Vector4i(-3, 0, 5, 0) }, Vector4i(-1, 0, 1, 0) },
			{ "snapped", { 7.3, 0.5 }, 7.5 },
			{ "snapped", { 2.7, 1 }, 3 },
			{ "snapped", { 5, 0.5 }, 5.0 },
			{ "snapped", { Vector2(1.26, 2.74), Vector2(0.5, 0.5) }, Vector2(1.5, 2.5) },
			{ "snapped", { Vector3i(7, -7, 3), Vector3i(5, 5, 0) }, Vector3i(5, -5, 3) },
			{ "lerp", { 0, 10, 0.25 }, 2.5 },
			{ "lerp", { Vector2(0, 0), Vector2(10, 20), 0.5 }, Vector2(5, 10) },
			{ "lerp", { 0.0, 10.0, "0.5" }, 5.0 },
			{ "lerp", { Color(0, 0, 0, 0), Color(1, 1, 1, 1), 0.5 }, Color(0.5, 0.5, 0.5, 0.5) },
			{ "lerp", { Quaternion(), Quaternion(), 0.5 }, Quaternion() },
			{ "wrap", { 5, 0, 5 }, 0 },
			{ "wrap", { 5.5, 0, 5 }, 0.5 },
			{ "wrap", { 5, 0.0, 5 }, 0.0 },
			{ "wrap", { int64_t(4294967298), 0, 10 }, 8 },
			{ "max", { 1, 2.5, 2 }, 2.5 },
			{ "max", { 2, 2.0 }, 2 },
			{ "min", { 3, 1, 1.0 }, 1 },
			{ "max", { NaN, 1.0 }, NaN },
			{ "max", { 1.0, NaN }, 1.0 },
			{ "clamp", { 5, 1.5, 3.5 }, 3.5 },
			{ "clamp", { 2, 1.5, 3.5 }, 2 },
			{ "clamp", { 5, 10, 0 }, 0 },
			{ "clamp", { "b", "a", "c" }, "b" },
	});
}

TEST(VariantUtilityPolymorphic, RefusedTypesReportThroughTheCallError) {
	const Failure cases[] = {
		{ "floor", { "2.5" }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 0, 0, X_MESSAGE },
		{ "abs", { Color() }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 0, 0, X_MESSAGE },
		{ "sign", { Color() }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 0, 0, X_MESSAGE },
		{ "snapped", { Vector2(1, 2), 0.5 }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 1, Variant::VECTOR2, Variant() },
		{ "snapped", { 1.0, "a" }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 1, 0, STEP_MESSAGE },
		{ "snapped", { Array(), 1 }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 0, 0, X_MESSAGE },
		{ "lerp", { 1.0, 2, 0.5 }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 1, Variant::FLOAT, Variant() },
		{ "lerp", { "a", "b", 0.5 }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 0, 0, FROM_MESSAGE },
		{ "wrap", { "5", 0, 5 }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::FLOAT, Variant() },
		{ "wrap", { 1, 0, "5" }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 2, Variant::INT, Variant() },
		{ "wrap", { 1.5, Vector2(), 5 }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 1, Variant::FLOAT, Variant() },
		{ "max", { 5 }, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 2, Variant() },
		{ "max", { 1, "2" }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 1, Variant::FLOAT, Variant() },
		{ "min", { "1", 2 }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::FLOAT, Variant() },
		{ "clamp", { 1, "a", 2 }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 1, Variant::INT, Variant() },
		{ "clamp", { 1, 0, "a" }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 2, Variant::INT, Variant() },
		// The lower bound replaced the value first: its type is the one expected.
		{ "clamp", { 1, 2.5, "a" }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 2, Variant::FLOAT, Variant() },
	};
	for (const Failure &c : cases) {
		SCOPED_TRACE(c.name);
		CallResult r = ucall(c.name, c.args, Variant("before"));
		EXPECT_EQ(r.ce.error, c.error);
		EXPECT_EQ(r.ce.argument, c.argument);
		EXPECT_EQ(r.ce.expected, c.expected);
		EXPECT_TRUE(same(r.ret, c.result));
		// The validated form gives the same result and no record.
		EXPECT_TRUE(same(validated(c.name, c.args), c.result));
	}
}

TEST(VariantUtilityPolymorphic, PointerCallsWorkOnVariants) {
	Variant x = "2.5";
	Variant ret = 1;
	const void *args[] = { &x };
	Variant::get_ptr_utility_function(StringName("floor"))(&ret, args, 1);
	EXPECT_TRUE(same(ret, X_MESSAGE));

	Variant a = 1, b = 2.5, c = 2;
	const void *max_args[] = { &a, &b, &c };
	Variant::get_ptr_utility_function(StringName("max"))(&ret, max_args, 3);
	EXPECT_TRUE(same(ret, 2.5));

	Variant weight = 0.5;
	Variant from = 0, to = 10;
	const void *lerp_args[] = { &from, &to, &weight };
	Variant::get_ptr_utility_function(StringName("lerp"))(&ret, lerp_args, 3);
	EXPECT_TRUE(same(ret, 5.0));
}

/* Printing and error reports */

namespace {

class VariantUtilityPrint : public testing::Test {
protected:
	TestOS *os = nullptr;
	CaptureLogger *logger = nullptr;
	PrintHandlerList handler;
	struct Record {
		std::string text;
		bool error;
		bool rich;
	};
	std::vector<Record> records;

	void SetUp() override {
		os = new TestOS;
		logger = os->capture();
		handler.printfunc = [](void *p_userdata, const String &p_string, bool p_error, bool p_rich) {
			((VariantUtilityPrint *)p_userdata)->records.push_back({ u8(p_string), p_error, p_rich });
		};
		handler.userdata = this;
		add_print_handler(&handler);
	}
	void TearDown() override {
		remove_print_handler(&handler);
		delete os;
	}
};

// Counts how often it is asked for its text.
class TextProbe : public Object {
	ZVCLASS(TextProbe, Object);

public:
	int asked = 0;
	String to_string() override {
		asked++;
		return "probe";
	}
};

} // namespace

TEST_F(VariantUtilityPrint, JoinedTextReachesEachChannel) {
	ucall("print", { "a", "b", 1 });
	ucall("prints", { "a", "b", 1 });
	ucall("printt", { "a", "b", 1 });
	ucall("print", {});
	EXPECT_EQ(logger->out, "ab1\na b 1\na\tb\t1\n\n");
	ASSERT_EQ(records.size(), 4u);
	EXPECT_EQ(records[0].text, "ab1");
	EXPECT_FALSE(records[0].error);
	EXPECT_EQ(records[1].text, "a b 1");
	EXPECT_EQ(records[2].text, "a\tb\t1");
	EXPECT_EQ(records[3].text, "");

	records.clear();
	logger->out.clear();
	ucall("printraw", { "a" });
	ucall("printraw", {});
	ucall("printraw", { "b", 2 });
	EXPECT_EQ(logger->out, "ab2");
	EXPECT_TRUE(records.empty());

	ucall("printerr", { "x", 1.5 });
	EXPECT_EQ(logger->err, "x1.5\n");
	ASSERT_EQ(records.size(), 1u);
	EXPECT_TRUE(records[0].error);

	records.clear();
	logger->out.clear();
	ucall("print_rich", { "[b]x[/b]" });
	EXPECT_EQ(logger->out, "\033[1mx\033[22m\033[0m\n");
	ASSERT_EQ(records.size(), 1u);
	EXPECT_EQ(records[0].text, "[b]x[/b]");
	EXPECT_TRUE(records[0].rich);
}

TEST_F(VariantUtilityPrint, VerbosePrintsOnlyWhenVerbose) {
	TextProbe *probe = memnew(TextProbe);
	os->set_stdout_verbose(false);
	CallResult r = ucall("print_verbose", { Variant(probe) });
	EXPECT_EQ(r.ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(probe->asked, 0);
	EXPECT_EQ(logger->out, "");

	os->set_stdout_verbose(true);
	ucall("print_verbose", { Variant(probe), 2 });
	EXPECT_EQ(probe->asked, 1);
	EXPECT_EQ(logger->out, "probe2\n");
	os->set_stdout_verbose(false);
	memdelete(probe);
}

TEST(VariantUtilityText, StrJoinsItsArguments) {
	CallResult r = ucall("str", { 1, 2 });
	EXPECT_EQ(r.ce.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(same(r.ret, "12"));

	CallResult none = ucall("str", {}, Variant(5));
	EXPECT_EQ(none.ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(none.ce.expected, 1);
	EXPECT_TRUE(same(none.ret, String()));

	// The pointer form writes a String.
	Variant a = "x", b = Vector2i(1, 2);
	String out = "old";
	const void *args[] = { &a, &b };
	Variant::get_ptr_utility_function(StringName("str"))(&out, args, 2);
	EXPECT_EQ(u8(out), "x(1, 2)");
}

TEST(VariantUtilityText, PushErrorAndWarningReportTheJoinedText) {
	ErrorCapture capture;
	CallResult r = ucall("push_error", { "x", 1 });
	EXPECT_EQ(r.ce.error, Callable::CallError::CALL_OK);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "push_error");
	EXPECT_EQ(capture.last().file, "core/variant/variant_utility.cpp");
	EXPECT_EQ(capture.last().line, 1024);
	EXPECT_EQ(capture.last().error, "x1");
	EXPECT_EQ(capture.last().message, "");
	EXPECT_EQ(capture.last().type, ERR_HANDLER_ERROR);

	ucall("push_warning", { "careful" });
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().function, "push_warning");
	EXPECT_EQ(capture.last().line, 1034);
	EXPECT_EQ(capture.last().error, "careful");
	EXPECT_EQ(capture.last().type, ERR_HANDLER_WARNING);

	for (const char *name : { "push_error", "push_warning" }) {
		CallResult none = ucall(name, {});
		EXPECT_EQ(none.ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS) << name;
		EXPECT_EQ(none.ce.expected, 1) << name;
	}
	EXPECT_EQ(capture.count(), 2u);
}

/* Random numbers */

TEST(VariantUtilityRandom, SeededSequencesAreFixed) {
	Variant first = ucall("rand_from_seed", { 0 }).ret;
	ASSERT_EQ(first.get_type(), Variant::PACKED_INT64_ARRAY);
	PackedInt64Array pair = first;
	ASSERT_EQ(pair.size(), 2);
	EXPECT_EQ(pair[0], 881477183);
	EXPECT_EQ(pair[1], 0);
	pair = ucall("rand_from_seed", { 42 }).ret;
	EXPECT_EQ(pair[0], 492690617);
	EXPECT_EQ(pair[1], 42);
	PackedInt64Array again = ucall("rand_from_seed", { pair[1] }).ret;
	EXPECT_EQ(again[0], 492690617);

	ucall("seed", { 42 });
	EXPECT_TRUE(same(ucall("randi", {}).ret, int64_t(492690617)));
	EXPECT_TRUE(same(ucall("randi", {}).ret, int64_t(1919685028)));
	ucall("seed", { 0 });
	EXPECT_TRUE(same(ucall("randi", {}).ret, int64_t(881477183)));
	EXPECT_TRUE(same(ucall("randi", {}).ret, int64_t(1327520283)));
}

TEST(VariantUtilityRandom, RangesAndDegenerateBounds) {
	ucall("seed", { 7 });
	const int64_t first_of_7 = ucall("randi", {}).ret;

	// Equal bounds do not draw.
	ucall("seed", { 7 });
	EXPECT_TRUE(same(ucall("randi_range", { 5, 5 }).ret, 5));
	EXPECT_TRUE(same(ucall("randi", {}).ret, first_of_7));
	// Equal float bounds still draw.
	ucall("seed", { 7 });
	EXPECT_TRUE(same(ucall("randf_range", { 2.0, 2.0 }).ret, 2.0));
	EXPECT_FALSE(same(ucall("randi", {}).ret, first_of_7));

	bool seen_low = false, seen_high = false;
	for (int i = 0; i < 400; i++) {
		const int64_t v = ucall("randi_range", { 10, 1 }).ret;
		ASSERT_GE(v, 1);
		ASSERT_LE(v, 10);
		seen_low |= v == 1;
		seen_high |= v == 10;
		const int64_t high_bits = ucall("randi_range", { int64_t(4294967296), int64_t(4294967300) }).ret;
		ASSERT_GE(high_bits, 0);
		ASSERT_LE(high_bits, 4);
		const double f = ucall("randf", {}).ret;
		ASSERT_GE(f, 0.0);
		ASSERT_LE(f, 1.0);
		const int64_t u = ucall("randi", {}).ret;
		ASSERT_GE(u, 0);
		ASSERT_LE(u, int64_t(4294967295));
		const double down = ucall("randf_range", { 5.0, 3.0 }).ret;
		ASSERT_LE(down, 5.0);
		ASSERT_GE(down, 3.0);
	}
	EXPECT_TRUE(seen_low);
	EXPECT_TRUE(seen_high);
	EXPECT_TRUE(same(ucall("randfn", { 3.5, 0.0 }).ret, 3.5));

	// The full 32-bit span takes one plain output, signed.
	ucall("seed", { 42 });
	EXPECT_TRUE(same(ucall("randi_range", { int64_t(-2147483647 - 1), int64_t(2147483647) }).ret, int64_t(-2147483648LL + 492690617)));
}

/* Types, conversion and serialization */

TEST(VariantUtilityTypes, TypeofAndTypeString) {
	run_cases({
			{ "typeof", { 1 }, 2 },
			{ "typeof", { Variant() }, 0 },
			{ "typeof", { "a" }, 4 },
			{ "type_string", { 4 }, "String" },
			{ "type_string", { int64_t(4294967300) }, "String" },
			{ "type_string", { 38 }, "PackedVector4Array" },
			{ "error_string", { 0 }, "OK" },
			{ "error_string", { 48 }, "Printer on fire" },
			{ "error_string", { 49 }, "(invalid error code)" },
			{ "error_string", { -1 }, "(invalid error code)" },
	});

	ErrorCapture capture;
	EXPECT_TRUE(same(ucall("type_string", { 39 }).ret, "<invalid type>"));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "type_string");
	EXPECT_EQ(capture.last().error, "Index (int)p_type = 39 is out of bounds ((int)Variant::VARIANT_MAX = 39).");
	EXPECT_EQ(capture.last().message, "Invalid type argument to type_string(), use the TYPE_* constants.");
	EXPECT_TRUE(same(ucall("type_string", { -1 }).ret, "<invalid type>"));
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Index (int)p_type = -1 is out of bounds ((int)Variant::VARIANT_MAX = 39).");
}

TEST(VariantUtilityTypes, TypeConvert) {
	run_cases({
			{ "type_convert", { "12", 2 }, 12 },
			{ "type_convert", { 5, 0 }, Variant() },
			{ "type_convert", { 2.9, 2 }, 2 },
			{ "type_convert", { 1, 1 }, true },
			{ "type_convert", { 3, 4 }, "3" },
			{ "type_convert", { "abc", 5 }, Vector2() },
			{ "type_convert", { Vector2(1.5, -2.5), 6 }, Vector2i(1, -2) },
			{ "type_convert", { "x", 21 }, StringName("x") },
			{ "type_convert", { "x", 40 }, "x" },
			{ "type_convert", { "x", -1 }, "x" },
	});
	// Object: a null object value, not Nil.
	Variant obj = ucall("type_convert", { 5, 24 }).ret;
	EXPECT_EQ(obj.get_type(), Variant::OBJECT);
	EXPECT_EQ(obj.get_validated_object(), nullptr);

	ErrorCapture capture;
	EXPECT_TRUE(same(ucall("type_convert", { "x", 39 }).ret, "x"));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "type_convert");
	EXPECT_EQ(capture.last().error, "Invalid type argument to type_convert(), use the TYPE_* constants. Returning the unconverted Variant.");
}

TEST(VariantUtilityTypes, TextFormRoundTrips) {
	Array numbers;
	numbers.push_back(1);
	numbers.push_back(2.5);
	Dictionary strings;
	strings["a"] = "b";
	const Variant values[] = { Vector3(1, -2, 3.5), numbers, strings, 7, "text" };
	for (const Variant &v : values) {
		const Variant text = ucall("var_to_str", { v }).ret;
		ASSERT_EQ(text.get_type(), Variant::STRING);
		EXPECT_TRUE(same(ucall("str_to_var", { text }).ret, v)) << u8(text);
	}
	EXPECT_TRUE(same(ucall("var_to_str", { Vector2(1, 2) }).ret, "Vector2(1, 2)"));
	EXPECT_TRUE(same(ucall("str_to_var", { "" }).ret, Variant()));
	EXPECT_TRUE(same(ucall("str_to_var", { "[1, " }).ret, Variant()));
	EXPECT_TRUE(same(ucall("str_to_var", { "Vector2(" }).ret, Variant()));
}

TEST(VariantUtilityTypes, BytesRoundTripAndBadInput) {
	Array numbers;
	numbers.push_back(1);
	numbers.push_back("two");
	Dictionary dict;
	dict[3] = Vector2(1, 2);
	const Variant values[] = { 1, 2.5, "text", Vector3(1, 2, 3), numbers, dict };
	for (const Variant &v : values) {
		const Variant bytes = ucall("var_to_bytes", { v }).ret;
		ASSERT_EQ(bytes.get_type(), Variant::PACKED_BYTE_ARRAY);
		EXPECT_GT(PackedByteArray(bytes).size(), 0);
		EXPECT_TRUE(same(ucall("bytes_to_var", { bytes }).ret, v)) << describe(v);
	}
	PackedByteArray four = ucall("var_to_bytes", { 7 }).ret;
	ASSERT_EQ(four.size(), 8); // Type tag then the 32-bit value.

	ErrorCapture capture;
	EXPECT_TRUE(same(ucall("bytes_to_var", { PackedByteArray() }).ret, Variant()));
	EXPECT_FALSE(capture.empty());
	capture.clear();
	// Truncated: the tag of a String whose length runs past the end.
	PackedByteArray cut = ucall("var_to_bytes", { "abcdef" }).ret;
	cut.resize(9);
	EXPECT_TRUE(same(ucall("bytes_to_var", { cut }).ret, Variant()));
	EXPECT_FALSE(capture.empty());
}

TEST(VariantUtilityTypes, HashAndIdentity) {
	const int64_t h1 = ucall("hash", { "same text" }).ret;
	const int64_t h2 = ucall("hash", { String("same ") + "text" }).ret;
	EXPECT_EQ(h1, h2);
	EXPECT_GE(h1, 0);
	EXPECT_EQ(h1, (int64_t)Variant("same text").hash());

	Array a;
	a.push_back(1);
	Array b;
	b.push_back(1);
	run_cases({
			{ "is_same", { a, b }, false },
			{ "is_same", { a, a }, true },
			{ "is_same", { 1, 1 }, true },
			{ "is_same", { 1, 1.0 }, false },
	});
}

/* Objects and identifiers */

namespace {

class UtilityProbe : public RefCounted {
	ZVCLASS(UtilityProbe, RefCounted);
};

class UtilityPlain : public Object {
	ZVCLASS(UtilityPlain, Object);
};

class VariantUtilityObjects : public testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<Object>();
		ClassDB::register_class<RefCounted>();
		ClassDB::register_class<WeakRef>();
		ClassDB::register_class<UtilityProbe>();
		ClassDB::register_class<UtilityPlain>();
	}
};

Variant weak_target(const Variant &p_weakref) {
	WeakRef *w = Object::cast_to<WeakRef>(p_weakref.operator Object *());
	EXPECT_NE(w, nullptr);
	return w ? w->get_ref() : Variant("no weakref");
}

} // namespace

TEST_F(VariantUtilityObjects, InstanceIdsResolveWhileTheObjectLives) {
	UtilityPlain *plain = memnew(UtilityPlain);
	const int64_t id = (int64_t)(uint64_t)plain->get_instance_id();
	Variant found = ucall("instance_from_id", { id }).ret;
	EXPECT_EQ(found.get_type(), Variant::OBJECT);
	EXPECT_EQ(found.get_validated_object(), plain);
	EXPECT_TRUE(same(ucall("is_instance_id_valid", { id }).ret, true));
	Variant held = plain;
	EXPECT_TRUE(same(ucall("is_instance_valid", { held }).ret, true));

	Object *raw = nullptr;
	const void *args[] = { &id };
	Variant::get_ptr_utility_function(StringName("instance_from_id"))(&raw, args, 1);
	EXPECT_EQ(raw, plain);

	memdelete(plain);
	Variant gone = ucall("instance_from_id", { id }).ret;
	EXPECT_EQ(gone.get_type(), Variant::OBJECT);
	EXPECT_EQ(gone.get_validated_object(), nullptr);
	EXPECT_TRUE(same(ucall("is_instance_id_valid", { id }).ret, false));
	EXPECT_TRUE(same(ucall("is_instance_valid", { held }).ret, false));
	EXPECT_TRUE(same(ucall("is_instance_valid", { Variant() }).ret, false));
	EXPECT_TRUE(same(ucall("is_instance_valid", { 5 }).ret, false));

	ErrorCapture capture;
	EXPECT_EQ(ucall("instance_from_id", { int64_t(0xFFFFFF) }).ret.get_validated_object(), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"slot >= slot_max\" is true. Returning: nullptr");
}

TEST_F(VariantUtilityObjects, WeakReferences) {
	Ref<UtilityProbe> probe;
	probe.instantiate();
	CallResult r = ucall("weakref", { Variant(probe) });
	EXPECT_EQ(r.ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(probe->get_reference_count(), 1); // Holds no counted reference.
	EXPECT_EQ(weak_target(r.ret).get_validated_object(), probe.ptr());
	const Variant weak = r.ret;
	probe.unref();
	EXPECT_TRUE(same(weak_target(weak), Variant()));

	UtilityPlain *plain = memnew(UtilityPlain);
	Variant plain_weak = ucall("weakref", { Variant(plain) }).ret;
	EXPECT_EQ(weak_target(plain_weak).get_validated_object(), plain);
	memdelete(plain);
	EXPECT_TRUE(same(weak_target(plain_weak), Variant()));

	CallResult empty = ucall("weakref", { Variant() });
	EXPECT_EQ(empty.ce.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(same(weak_target(empty.ret), Variant()));

	CallResult bad = ucall("weakref", { 5 });
	EXPECT_EQ(bad.ce.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(bad.ce.argument, 0);
	EXPECT_EQ(bad.ce.expected, 24);
	EXPECT_TRUE(same(bad.ret, Variant()));
	EXPECT_TRUE(same(validated("weakref", { 5 }), Variant()));
}

TEST_F(VariantUtilityObjects, ObjectsTravelAsBytesOnlyWhenAllowed) {
	Ref<UtilityProbe> probe;
	probe.instantiate();
	const Variant bytes = ucall("var_to_bytes_with_objects", { Variant(probe) }).ret;
	ASSERT_GT(PackedByteArray(bytes).size(), 0);

	ErrorCapture capture;
	EXPECT_TRUE(same(ucall("bytes_to_var", { bytes }).ret, Variant()));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"!p_allow_objects\" is true. Returning: ERR_UNAUTHORIZED");

	const Variant built = ucall("bytes_to_var_with_objects", { bytes }).ret;
	ASSERT_EQ(built.get_type(), Variant::OBJECT);
	Object *copy = built.get_validated_object();
	ASSERT_NE(copy, nullptr);
	EXPECT_NE(copy, probe.ptr());
	EXPECT_NE(Object::cast_to<UtilityProbe>(copy), nullptr);
}

TEST(VariantUtilityIds, RidIdentifiers) {
	const int64_t first = ucall("rid_allocate_id", {}).ret;
	const int64_t second = ucall("rid_allocate_id", {}).ret;
	EXPECT_GE(second, first + 1);

	const Variant rid = ucall("rid_from_int64", { int64_t(-5) }).ret;
	ASSERT_EQ(rid.get_type(), Variant::RID);
	EXPECT_EQ(rid.operator ::RID().get_id(), uint64_t(-5));

	int64_t base = 77;
	::RID out;
	const void *args[] = { &base };
	Variant::get_ptr_utility_function(StringName("rid_from_int64"))(&out, args, 1);
	EXPECT_EQ(out.get_id(), 77u);

	int64_t seed = 42;
	PackedInt64Array pair;
	const void *seed_args[] = { &seed };
	Variant::get_ptr_utility_function(StringName("rand_from_seed"))(&pair, seed_args, 1);
	ASSERT_EQ(pair.size(), 2);
	EXPECT_EQ(pair[0], 492690617);
}

TEST(VariantUtilityIds, PointerFormsOfTextAndAnyValue) {
	int64_t type = 4;
	String name;
	const void *type_args[] = { &type };
	Variant::get_ptr_utility_function(StringName("type_string"))(&name, type_args, 1);
	EXPECT_EQ(u8(name), "String");

	String text = "Vector2i(3, -4)";
	Variant parsed;
	const void *text_args[] = { &text };
	Variant::get_ptr_utility_function(StringName("str_to_var"))(&parsed, text_args, 1);
	EXPECT_TRUE(same(parsed, Vector2i(3, -4)));

	Variant value = "12";
	int64_t to_int = Variant::INT;
	Variant converted;
	const void *convert_args[] = { &value, &to_int };
	Variant::get_ptr_utility_function(StringName("type_convert"))(&converted, convert_args, 2);
	EXPECT_TRUE(same(converted, 12));

	// The validated form converts as the call by name does.
	EXPECT_TRUE(same(validated("snappedi", { "7.6", 2.0 }), 8));
	EXPECT_TRUE(same(validated("type_string", { 4.9 }), "String"));
}
