// The project file: its text form ("project.zalvo", override files) and its
// binary form ("project.binary"), the writers, the readers and the conversion of
// files written by older versions.

#include "core/config/project_settings.h"

#include "core/error/error_macros.h"
#include "core/io/file_access.h"
#include "core/io/marshalls.h"
#include "core/templates/rb_set.h"
#include "core/variant/variant_parser.h"

/* Saving */

Error ProjectSettings::save() {
	return save_custom(resource_path.path_join(PROJECT_FILE_TEXT));
}

Error ProjectSettings::save_custom(const String &p_path, const CustomMap &p_custom, const Vector<String> &p_custom_features, bool p_merge_with_current) {
	ERR_FAIL_COND_V_MSG(p_path.is_empty(), ERR_INVALID_PARAMETER, "Project settings save path cannot be empty.");

	RBSet<SaveEntry> entries;

	if (p_merge_with_current) {
		for (const SettingMap::Element &E : props) {
			const String name = E.key();
			if (p_custom.has(name)) {
				continue;
			}
			if (E.value().value.hash_compare(E.value().initial_value)) {
				// Settings at their default are not written.
				continue;
			}
			SaveEntry entry;
			entry.name = name;
			entry.order = E.value().order;
			entries.insert(entry);
		}
	}

	for (const KeyValue<String, Variant> &E : p_custom) {
		SaveEntry entry;
		entry.name = E.key;
		const SettingMap::Element *P = props.find(StringName(E.key));
		entry.order = P ? P->value().order : (int32_t)NO_ORDER;
		entries.insert(entry);
	}

	SaveList save_list;
	for (const SaveEntry &entry : entries) {
		String category = entry.name;
		String key;
		const int slash = category.find_char('/');
		if (slash < 0) {
			key = category;
			category = String();
		} else {
			key = category.substr(slash + 1);
			category = category.substr(0, slash);
		}
		RBMap<String, Vector<String>>::Element *C = save_list.find(category);
		if (C == nullptr) {
			C = save_list.insert(category, Vector<String>());
		}
		C->value().push_back(key);
	}

	String custom_features;
	for (int i = 0; i < p_custom_features.size(); i++) {
		if (i > 0) {
			custom_features += ",";
		}
		custom_features += p_custom_features[i].strip_edges().remove_char('"');
	}

	if (p_path.ends_with(".zalvo") || p_path.ends_with("override.cfg")) {
		return _save_settings_text(p_path, save_list, p_custom, custom_features);
	}
	if (!p_path.ends_with(".binary")) {
		ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, vformat("Unknown config file format: '%s'.", p_path));
	}
	return _save_settings_binary(p_path, save_list, p_custom, custom_features);
}

Error ProjectSettings::_save_settings_text(const String &p_path, const SaveList &p_save_list, const CustomMap &p_custom, const String &p_custom_features) {
	Error err;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(err != OK || file.is_null(), err != OK ? err : ERR_CANT_CREATE, vformat("Couldn't save project.zalvo - %s.", p_path));

	file->store_line("; Engine configuration file.");
	file->store_line("; It's best edited using the editor UI and not directly,");
	file->store_line("; since the parameters that go here are not all obvious.");
	file->store_line(";");
	file->store_line("; Format:");
	file->store_line(";   [section] ; section goes between []");
	file->store_line(";   param=value ; assign values to parameters");
	file->store_line("");

	file->store_string("config_version=" + String::num_int64(CONFIG_VERSION) + "\n");
	if (!p_custom_features.is_empty()) {
		file->store_string("custom_features=\"" + p_custom_features + "\"\n");
	}
	file->store_string("\n");

	bool first = true;
	for (const SaveList::Element &E : p_save_list) {
		if (!first) {
			file->store_string("\n");
		}
		first = false;
		if (!E.key().is_empty()) {
			file->store_string("[" + E.key() + "]\n\n");
		}
		for (const String &key : E.value()) {
			const String name = E.key().is_empty() ? key : E.key() + "/" + key;
			Variant value;
			const Variant *custom = p_custom.getptr(name);
			if (custom) {
				value = *custom;
			} else {
				value = get(StringName(name));
			}
			String text;
			VariantWriter::write_to_string(value, text, nullptr, nullptr, true);
			file->store_string(key.quote_key_if_needed() + "=" + text + "\n");
		}
	}
	return OK;
}

// Writes a length-prefixed UTF-8 key and one encoded value.
static Error _store_binary_entry(const Ref<FileAccess> &p_file, const String &p_key, const Variant &p_value, bool p_full_objects) {
	int len = 0;
	Error err = encode_variant(p_value, nullptr, len, p_full_objects);
	if (err != OK) {
		return err;
	}
	Vector<uint8_t> buffer;
	if (buffer.resize(len) != OK) {
		return ERR_OUT_OF_MEMORY;
	}
	err = encode_variant(p_value, buffer.ptrw(), len, p_full_objects);
	if (err != OK) {
		return err;
	}
	p_file->store_pascal_string(p_key);
	p_file->store_32((uint32_t)len);
	p_file->store_buffer(buffer.ptr(), buffer.size());
	return OK;
}

Error ProjectSettings::_save_settings_binary(const String &p_path, const SaveList &p_save_list, const CustomMap &p_custom, const String &p_custom_features) {
	Error err;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(err != OK || file.is_null(), err != OK ? err : ERR_CANT_CREATE, vformat("Couldn't save project.binary at '%s'.", p_path));

	const uint8_t magic[4] = { 'E', 'C', 'F', 'G' };
	file->store_buffer(magic, 4);

	uint32_t count = 0;
	for (const SaveList::Element &E : p_save_list) {
		count += E.value().size();
	}
	if (!p_custom_features.is_empty()) {
		count++;
	}
	file->store_32(count);

	if (!p_custom_features.is_empty()) {
		err = _store_binary_entry(file, "_custom_features", p_custom_features, false);
		ERR_FAIL_COND_V(err != OK, err);
	}

	for (const SaveList::Element &E : p_save_list) {
		for (const String &key : E.value()) {
			const String name = E.key().is_empty() ? key : E.key() + "/" + key;
			Variant value;
			const Variant *custom = p_custom.getptr(name);
			if (custom) {
				value = *custom;
			} else {
				value = get(StringName(name));
			}
			err = _store_binary_entry(file, name, value, true);
			ERR_FAIL_COND_V_MSG(err != OK, ERR_INVALID_DATA, "Error when trying to encode Variant.");
		}
	}
	return OK;
}

/* Loading */

Error ProjectSettings::_load_settings_text(const String &p_path) {
	Error err;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &err);
	if (file.is_null()) {
		return ERR_FILE_NOT_FOUND;
	}

	VariantParser::StreamFile stream(file);
	int config_version = 0;
	String section;
	int lines = 0;

	while (true) {
		String assign;
		Variant value;
		VariantParser::Tag next_tag;
		String error_text;

		err = VariantParser::parse_assignment_or_tag(&stream, lines, error_text, next_tag, assign, value, nullptr, true);
		if (err == ERR_FILE_EOF) {
			_convert_settings_version(config_version);
			return OK;
		}
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Error parsing '%s' at line %d: %s File might be corrupted.", p_path, lines, error_text));

		if (!assign.is_empty()) {
			if (section.is_empty() && assign == "config_version") {
				config_version = value;
				ERR_FAIL_COND_V_MSG(config_version > CONFIG_VERSION, ERR_FILE_CANT_OPEN, vformat("Can't open project at '%s', its `config_version` (%d) is from a more recent and incompatible version of the engine. Expected config version: %d.", p_path, config_version, CONFIG_VERSION));
			} else if (section.is_empty()) {
				set(StringName(assign), value);
			} else {
				set(StringName(section + "/" + assign), value);
			}
		} else {
			const String name = next_tag.name.strip_edges();
			if (!name.is_empty()) {
				section = name;
			}
		}
	}
}

Error ProjectSettings::_load_settings_binary(const String &p_path) {
	Error err;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &err);
	if (err != OK) {
		return err;
	}
	if (file.is_null()) {
		return ERR_CANT_OPEN;
	}

	uint8_t header[4] = { 0, 0, 0, 0 };
	file->get_buffer(header, 4);
	if (header[0] != 'E' || header[1] != 'C' || header[2] != 'F' || header[3] != 'G') {
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, "Corrupted header in binary project.binary (not ECFG).");
	}

	const uint64_t length = file->get_length();
	const uint32_t count = file->get_32();

	for (uint32_t i = 0; i < count; i++) {
		// Lengths are checked against what is left of the file: a damaged length
		// must neither allocate without bound nor read past the end.
		uint64_t left = length - MIN(length, file->get_position());
		ERR_FAIL_COND_V_MSG(left < 4, ERR_FILE_CORRUPT, vformat("Truncated binary project file '%s'.", p_path));
		const uint32_t key_len = file->get_32();
		left -= 4;
		ERR_FAIL_COND_V_MSG(key_len > left, ERR_FILE_CORRUPT, vformat("Truncated binary project file '%s'.", p_path));

		Vector<uint8_t> key_bytes;
		key_bytes.resize(key_len);
		if (key_len > 0 && file->get_buffer(key_bytes.ptrw(), key_len) != key_len) {
			ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Truncated binary project file '%s'.", p_path));
		}
		String key;
		key.append_utf8((const char *)key_bytes.ptr(), key_len);
		left -= key_len;

		ERR_FAIL_COND_V_MSG(left < 4, ERR_FILE_CORRUPT, vformat("Truncated binary project file '%s'.", p_path));
		const uint32_t value_len = file->get_32();
		left -= 4;
		ERR_FAIL_COND_V_MSG(value_len > left, ERR_FILE_CORRUPT, vformat("Truncated binary project file '%s'.", p_path));

		Vector<uint8_t> value_bytes;
		value_bytes.resize(value_len);
		if (value_len > 0 && file->get_buffer(value_bytes.ptrw(), value_len) != value_len) {
			ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Truncated binary project file '%s'.", p_path));
		}

		Variant value;
		err = decode_variant(value, value_bytes.ptr(), value_len, nullptr, true);
		ERR_CONTINUE_MSG(err != OK, vformat("Error decoding property: '%s'.", key));
		set(StringName(key), value);
	}
	return OK;
}

Error ProjectSettings::_load_settings_text_or_binary(const String &p_text_path, const String &p_bin_path) {
	Error err = _load_settings_binary(p_bin_path);
	if (err == OK) {
		return OK;
	}
	if (err != ERR_FILE_NOT_FOUND) {
		ERR_PRINT(vformat("Couldn't load file '%s', error code %d.", p_bin_path, err));
	}

	err = _load_settings_text(p_text_path);
	if (err == OK) {
		return OK;
	}
	if (err != ERR_FILE_NOT_FOUND) {
		ERR_PRINT(vformat("Couldn't load file '%s', error code %d.", p_text_path, err));
	}
	return err;
}

Error ProjectSettings::_load_settings_file(const String &p_path) {
	if (p_path.ends_with(".binary")) {
		return _load_settings_binary(p_path);
	}
	return _load_settings_text(p_path);
}

void ProjectSettings::_convert_settings_version(int p_from_version) {
	if (p_from_version > 3) {
		return;
	}
	// Before version 4 an input action was its bare event list.
	for (SettingMap::Element &E : props) {
		if (!String(E.key()).begins_with("input/")) {
			continue;
		}
		if (E.value().value.get_type() != Variant::ARRAY) {
			continue;
		}
		Dictionary action;
		action["deadzone"] = 0.5;
		action["events"] = E.value().value;
		E.value().value = action;
	}
}
