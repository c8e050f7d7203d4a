#pragma once

// Sets the value type tables up for a fuzz target and takes them down again when the
// process ends, as the engine's shut-down does, so that the value pools are empty by the
// time they are destroyed and a clean exit reports nothing.

#include "core/variant/variant.h"

#include <cstdlib>

inline void fuzz_register_value_types() {
	Variant::register_types();
	atexit([]() { Variant::unregister_types(); });
}
