#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <gtest/gtest.h>

// Tests of allocation failures ask for impossible sizes: the sanitizer must return null, as the C library does.
extern "C" const char *__asan_default_options() {
	return "allocator_may_return_null=1:detect_leaks=1";
}

int main(int argc, char **argv) {
	::testing::InitGoogleTest(&argc, argv);
	// Death tests fork; the threadsafe style re-executes the binary so it works with threads running.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// As the core type registration does in the engine: the interned-name table first, then
	// the value type tables (operators, ...); torn down in reverse order at exit.
	StringName::setup();
	Variant::register_types();
	const int result = RUN_ALL_TESTS();
	Variant::unregister_types();
	StringName::teardown();
	return result;
}
