#include "core/extension/zvextension_compat_hashes.h"

#include "core/object/class_db.h"

HashMap<StringName, LocalVector<LegacyMethodHashes::Mapping>> LegacyMethodHashes::mappings;

namespace {

struct LegacyHashEntry {
	const char *class_name;
	const char *method;
	uint32_t legacy_hash;
	uint32_t current_hash;
};

// Grouped by class; within a class in the order the lookups walk them.
const LegacyHashEntry legacy_hash_table[] = {
	{ "AESContext", "start", 3167574919u, 3122411423u },
	{ "AStar2D", "connect_points", 3785370599u, 3710494224u },
	{ "AStar2D", "disconnect_points", 3785370599u, 3710494224u },
	{ "AnimationPlayer", "play", 3697947785u, 3118260607u },
	{ "AnimationPlayer", "play", 2221377757u, 3118260607u },
	{ "DisplayServer", "global_menu_add_item", 3415468211u, 3616842746u },
	{ "DisplayServer", "global_menu_add_item", 3401266716u, 3616842746u },
	{ "Node", "add_child", 3070154285u, 3863233950u },
	{ "Object", "connect", 1469446357u, 1518946055u },
	{ "PopupMenu", "add_shortcut", 2482211467u, 3451850107u },
	{ "PopupMenu", "add_shortcut", 2168272394u, 1642193386u },
};

} // namespace

void LegacyMethodHashes::initialize() {
	for (const LegacyHashEntry &entry : legacy_hash_table) {
		const StringName class_name(entry.class_name);
		LocalVector<Mapping> *list = mappings.getptr(class_name);
		if (list == nullptr) {
			list = &mappings.insert(class_name, LocalVector<Mapping>())->value;
		}
		Mapping mapping;
		mapping.method = StringName(entry.method);
		mapping.legacy_hash = entry.legacy_hash;
		mapping.current_hash = entry.current_hash;
		list->push_back(mapping);
	}
}

void LegacyMethodHashes::finalize() {
	mappings.clear();
}

bool LegacyMethodHashes::lookup_current_hash(const StringName &p_class, const StringName &p_method, uint32_t p_legacy_hash, uint32_t *r_current_hash) {
	const LocalVector<Mapping> *list = mappings.getptr(p_class);
	if (list == nullptr) {
		return false;
	}
	for (const Mapping &mapping : *list) {
		if (mapping.method == p_method && mapping.legacy_hash == p_legacy_hash) {
			if (r_current_hash) {
				*r_current_hash = mapping.current_hash;
			}
			return true;
		}
	}
	return false;
}

bool LegacyMethodHashes::get_legacy_hashes(const StringName &p_class, const StringName &p_method, Array &r_hashes, bool p_check_valid) {
	const LocalVector<Mapping> *list = mappings.getptr(p_class);
	if (list == nullptr) {
		return false;
	}
	bool found = false;
	for (const Mapping &mapping : *list) {
		if (mapping.method != p_method) {
			continue;
		}
		if (!p_check_valid || ClassDB::get_method_with_compatibility(p_class, p_method, mapping.current_hash) != nullptr) {
			r_hashes.push_back(int64_t(mapping.legacy_hash));
			found = true;
		} else {
			// Hashes are unsigned 32-bit values: printed as such, never as negative numbers.
			_report_error("get_legacy_hashes", "core/extension/zvextension_special_compat_hashes.cpp", __LINE__,
					"Compatibility hash " + String::num_uint64(mapping.legacy_hash) + " for " + String(p_class) + "::" + String(p_method) + "() mapped to non-existent hash " + String::num_uint64(mapping.current_hash) + ". Please update zvextension_special_compat_hashes.",
					false, ERR_HANDLER_WARNING);
		}
	}
	return found;
}
