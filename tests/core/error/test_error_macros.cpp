#include "core/error/error_list.h"
#include "core/error/error_macros.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Each function fails one check so the fixed condition texts can be compared.
void fail_cond(int p_size) {
	ERR_FAIL_COND(p_size < 0);
}
int fail_cond_v(int p_size) {
	ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
	return OK;
}
void fail_cond_msg(int p_size) {
	ERR_FAIL_COND_MSG(p_size < 0, "Size must not be negative.");
}
void fail_null(const int *p_ptr) {
	ERR_FAIL_NULL(p_ptr);
}
int fail_null_v(const int *p_ptr) {
	ERR_FAIL_NULL_V(p_ptr, -1);
	return 0;
}
int fail_v() {
	ERR_FAIL_V(FAILED);
}
void fail() {
	ERR_FAIL();
}
int fail_index(int p_index) {
	int size = 3;
	ERR_FAIL_INDEX_V(p_index, size, -1);
	return p_index;
}
int loop_continue() {
	int visited = 0;
	for (int i = 0; i < 3; i++) {
		ERR_CONTINUE(i == 1);
		visited++;
	}
	return visited;
}
int loop_break() {
	int visited = 0;
	for (int i = 0; i < 3; i++) {
		ERR_BREAK(i == 1);
		visited++;
	}
	return visited;
}
void print_once() {
	ERR_PRINT_ONCE("Only once.");
}
void deprecated() {
	WARN_DEPRECATED_MSG("Use 'other' instead.");
}

} // namespace

TEST(ErrorMacros, ConditionTexts) {
	ErrorCapture capture;
	struct Case {
		void (*run)();
		const char *error;
		const char *message;
		const char *function;
	};
	const Case cases[] = {
		{ [] { fail_cond(-1); }, "Condition \"p_size < 0\" is true.", "", "fail_cond" },
		{ [] { EXPECT_EQ(fail_cond_v(-1), ERR_INVALID_PARAMETER); }, "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER", "", "fail_cond_v" },
		{ [] { fail_cond_msg(-1); }, "Condition \"p_size < 0\" is true.", "Size must not be negative.", "fail_cond_msg" },
		{ [] { fail_null(nullptr); }, "Parameter \"p_ptr\" is null.", "", "fail_null" },
		{ [] { EXPECT_EQ(fail_null_v(nullptr), -1); }, "Parameter \"p_ptr\" is null.", "", "fail_null_v" },
		{ [] { EXPECT_EQ(fail_v(), FAILED); }, "Method/function failed. Returning: FAILED", "", "fail_v" },
		{ [] { fail(); }, "Method/function failed.", "", "fail" },
		{ [] { EXPECT_EQ(fail_index(5), -1); }, "Index p_index = 5 is out of bounds (size = 3).", "", "fail_index" },
		{ [] { EXPECT_EQ(fail_index(-1), -1); }, "Index p_index = -1 is out of bounds (size = 3).", "", "fail_index" },
		{ [] { EXPECT_EQ(loop_continue(), 2); }, "Condition \"i == 1\" is true. Continuing.", "", "loop_continue" },
		{ [] { EXPECT_EQ(loop_break(), 1); }, "Condition \"i == 1\" is true. Breaking.", "", "loop_break" },
	};
	for (const Case &c : cases) {
		capture.clear();
		c.run();
		ASSERT_EQ(capture.count(), 1u) << c.error;
		EXPECT_EQ(capture.last().error, c.error);
		EXPECT_EQ(capture.last().message, c.message);
		EXPECT_EQ(capture.last().function, c.function);
		EXPECT_EQ(capture.last().file, "tests/core/error/test_error_macros.cpp");
		EXPECT_EQ(capture.last().type, ERR_HANDLER_ERROR);
	}
	capture.clear();
	EXPECT_EQ(fail_index(2), 2);
	EXPECT_TRUE(capture.empty());
}

TEST(ErrorMacros, PrintOnceAndDeprecation) {
	ErrorCapture capture;
	print_once();
	print_once();
	deprecated();
	deprecated();
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Only once.");
	EXPECT_EQ(capture.errors[0].type, ERR_HANDLER_ERROR);
	EXPECT_EQ(capture.errors[1].error, "This method has been deprecated and will be removed in the future.");
	EXPECT_EQ(capture.errors[1].message, "Use 'other' instead.");
	EXPECT_EQ(capture.errors[1].type, ERR_HANDLER_WARNING);
}

TEST(ErrorMacros, FallbackFormatWithoutOS) {
	struct Case {
		const char *function;
		const char *file;
		const char *error;
		const char *message;
		int type;
		const char *expected;
	};
	const Case cases[] = {
		{ "f", "a.cpp", "Condition \"x\" is true.", "", ERR_HANDLER_ERROR, "ERROR: Condition \"x\" is true.\n   at: f (a.cpp:7)\n" },
		{ "f", "a.cpp", "Condition \"x\" is true.", "Details.", ERR_HANDLER_WARNING, "WARNING: Details.\n   at: f (a.cpp:7)\n" },
		{ "s", "res://s.zv", "Bad.", "", ERR_HANDLER_SCRIPT, "SCRIPT ERROR: Bad.\n   at: s (res://s.zv:7)\n" },
		{ "s", "sh", "Bad.", "", ERR_HANDLER_SHADER, "SHADER ERROR: Bad.\n   at: s (sh:7)\n" },
		{ nullptr, "a.cpp", "No place.", "", ERR_HANDLER_ERROR, "ERROR: No place.\n" },
		{ "f", "a.cpp", "Odd kind.", "", 7, "UNKNOWN ERROR: Odd kind.\n   at: f (a.cpp:7)\n" },
	};
	for (const Case &c : cases) {
		testing::internal::CaptureStderr();
		_report_error(c.function, c.file, 7, c.error, c.message, false, (ErrorHandlerType)c.type);
		EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected);
	}
}

namespace {
int nested_calls = 0;
void reporting_handler(void *, const char *, const char *, int, const char *, const char *, bool, ErrorHandlerType) {
	nested_calls++;
	_report_error("inner", "inner.cpp", 3, "Inner report.");
}
} // namespace

TEST(ErrorMacros, ReportInsideHandlerTakesFallbackOnce) {
	ErrorHandlerList h;
	h.errfunc = reporting_handler;
	nested_calls = 0;
	add_error_handler(&h);
	testing::internal::CaptureStderr();
	_report_error("outer", "outer.cpp", 1, "Outer report.");
	std::string out = testing::internal::GetCapturedStderr();
	remove_error_handler(&h);
	EXPECT_EQ(nested_calls, 1);
	EXPECT_EQ(out, "ERROR: Outer report.\n   at: outer (outer.cpp:1)\n"
				   "While attempting to print an error, another error was printed:\n"
				   "ERROR: Inner report.\n   at: inner (inner.cpp:3)\n");
}

namespace {
std::vector<int> order;
void handler_a(void *, const char *, const char *, int, const char *, const char *, bool, ErrorHandlerType) { order.push_back(1); }
void handler_b(void *, const char *, const char *, int, const char *, const char *, bool, ErrorHandlerType) { order.push_back(2); }
} // namespace

TEST(ErrorMacros, HandlerListOrderAndReRegistration) {
	ErrorHandlerList a, b, never;
	a.errfunc = handler_a;
	b.errfunc = handler_b;
	add_error_handler(&a);
	add_error_handler(&b);
	add_error_handler(&a); // Moves to the front, not linked twice.
	remove_error_handler(&never); // Unknown record: ignored.
	order.clear();
	testing::internal::CaptureStderr();
	_report_error("f", "f.cpp", 1, "x");
	testing::internal::GetCapturedStderr();
	EXPECT_EQ(order, (std::vector<int>{ 1, 2 }));
	remove_error_handler(&a);
	remove_error_handler(&b);
	order.clear();
	testing::internal::CaptureStderr();
	_report_error("f", "f.cpp", 1, "x");
	testing::internal::GetCapturedStderr();
	EXPECT_TRUE(order.empty());
}

TEST(ErrorMacros, ReportImmediatelyReachesHandlersWithoutLocation) {
	ErrorCapture capture;
	testing::internal::CaptureStderr();
	_report_error_immediately_utf8("Crashing soon.", ERR_HANDLER_WARNING);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARNING: Crashing soon.\n");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "");
	EXPECT_EQ(capture.last().file, "");
	EXPECT_EQ(capture.last().line, 0);
	EXPECT_EQ(capture.last().error, "Crashing soon.");
	EXPECT_EQ(capture.last().type, ERR_HANDLER_WARNING);
}

TEST(ErrorMacrosDeathTest, FatalChecksStopTheProcess) {
	auto fatal_index = [] {
		int p_index = 3;
		CRASH_BAD_INDEX(p_index, 3);
	};
	EXPECT_DEATH(fatal_index(), "ERROR: FATAL: Index p_index = 3 is out of bounds \\(3 = 3\\)\\.");
	auto fatal_cond = [] {
		void *data = nullptr;
		CRASH_COND(!data);
	};
	EXPECT_DEATH(fatal_cond(), "ERROR: FATAL: Condition \"!data\" is true\\.");
	EXPECT_DEATH([] { CRASH_NOW(); }(), "ERROR: FATAL: Method/function failed\\.");
}

TEST(ErrorList, EveryCodeHasItsMessage) {
	EXPECT_EQ(ERR_MAX, 49);
	EXPECT_STREQ(error_names[OK], "OK");
	EXPECT_STREQ(error_names[ERR_FILE_BAD_DRIVE], "File: Bad drive");
	EXPECT_STREQ(error_names[ERR_CYCLIC_LINK], "Cyclic link detected");
	EXPECT_STREQ(error_names[ERR_PRINTER_ON_FIRE], "Printer on fire");
	EXPECT_EQ(ERR_PRINTER_ON_FIRE, 48);
	for (int i = 0; i < ERR_MAX; i++) {
		ASSERT_NE(error_names[i], nullptr);
		EXPECT_GT(strlen(error_names[i]), 0u);
	}
}
