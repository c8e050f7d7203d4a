#pragma once

// Earlier method hashes that libraries built against older descriptions of the interface
// still ask for, each mapped to the current hash of the method it stands for. Filled when
// the extension manager comes up and read without locks until it goes away.

#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"

class LegacyMethodHashes {
	struct Mapping {
		StringName method;
		uint32_t legacy_hash = 0;
		uint32_t current_hash = 0;
	};

	static HashMap<StringName, LocalVector<Mapping>> mappings;

public:
	static void initialize();
	static void finalize();
	static bool lookup_current_hash(const StringName &p_class, const StringName &p_method, uint32_t p_legacy_hash, uint32_t *r_current_hash);
	static bool get_legacy_hashes(const StringName &p_class, const StringName &p_method, Array &r_hashes, bool p_check_valid = true);
};
