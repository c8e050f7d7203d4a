#pragma once

// The value type tables for benchmarks that call, construct or evaluate values.
// All of them share one binary, so the tables are set up once for all of them
// (a second registration would report every method again) and torn down once,
// as the engine does, so the pools are empty at exit.

#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <cstdlib>

inline void bench_ensure_variant_types() {
	static const bool ready = []() {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		Variant::register_types();
		std::atexit([]() {
			Variant::unregister_types();
			StringName::teardown();
		});
		return true;
	}();
	(void)ready;
}
