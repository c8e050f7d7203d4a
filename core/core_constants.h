#pragma once

// The engine's one table of named integer constants that belong to no class (sides,
// alignments, key and mouse codes, error codes, property hints, Variant types, ...).
// Filled once during core registration and read-only afterwards, so lookups take no
// lock. Every constant belongs to a named enumeration; a constant's index is stable
// until the table is emptied.

#include "core/string/string_name.h"
#include "core/templates/hash_map.h"

class CoreConstants {
public:
	static void register_global_constants();
	static void unregister_global_constants();

	static int get_global_constant_count();
	// The index must lie in 0 .. count - 1.
	static StringName get_global_constant_enum(int p_idx);
	static const char *get_global_constant_name(int p_idx);
	static int64_t get_global_constant_value(int p_idx);

	static bool is_global_constant(const StringName &p_name);
	static int get_global_constant_index(const StringName &p_name);
	static bool is_global_enum(const StringName &p_enum);
	// Adds (or overwrites) one entry per member, in registration order; p_values is not cleared.
	static void get_enum_values(const StringName &p_enum, HashMap<StringName, int64_t> *p_values);
};
