#include "core/io/config_file.h"

#include "core/error/error_macros.h"
#include "core/io/file_access_encrypted.h"
#include "core/object/class_db.h"
#include "core/string/string_builder.h"

// Emits the text form piece by piece; save and encode_to_text share it so that both
// produce the same text. Stops at the first piece the sink refuses.
template <typename Sink>
static Error _write_config_text(const HashMap<String, HashMap<String, Variant>> &p_values, Sink p_sink) {
	bool first = true;
	for (const KeyValue<String, HashMap<String, Variant>> &E : p_values) {
		if (first) {
			first = false;
		} else if (!p_sink("\n")) {
			return ERR_FILE_CANT_WRITE;
		}
		if (!E.key.is_empty() && !p_sink("[" + E.key.replace("]", "\\]") + "]\n\n")) {
			return ERR_FILE_CANT_WRITE;
		}
		for (const KeyValue<String, Variant> &F : E.value) {
			String vstr;
			VariantWriter::write_to_string(F.value, vstr, nullptr, nullptr, true);
			if (!p_sink(F.key.quote_key_if_needed() + "=" + vstr + "\n")) {
				return ERR_FILE_CANT_WRITE;
			}
		}
	}
	return OK;
}

void ConfigFile::set_value(const String &p_section, const String &p_key, const Variant &p_value) {
	if (p_value.get_type() == Variant::NIL) {
		HashMap<String, Variant> *section = values.getptr(p_section);
		if (!section) {
			return;
		}
		section->erase(p_key);
		if (section->is_empty()) {
			values.erase(p_section);
		}
		return;
	}

	HashMap<String, Variant> *section = values.getptr(p_section);
	if (!section) {
		// Keys without a section come before every header in the text, so they go first.
		section = &values.insert(p_section, HashMap<String, Variant>(), p_section.is_empty())->value;
	}
	(*section)[p_key] = p_value;
}

Variant ConfigFile::get_value(const String &p_section, const String &p_key, const Variant &p_default) const {
	const HashMap<String, Variant> *section = values.getptr(p_section);
	const Variant *value = section ? section->getptr(p_key) : nullptr;
	if (!value) {
		ERR_FAIL_COND_V_MSG(p_default.get_type() == Variant::NIL, Variant(), vformat("Couldn't find the given section \"%s\" and key \"%s\", and no default was given.", p_section, p_key));
		return p_default;
	}
	return *value;
}

bool ConfigFile::has_section(const String &p_section) const {
	return values.has(p_section);
}

bool ConfigFile::has_section_key(const String &p_section, const String &p_key) const {
	const HashMap<String, Variant> *section = values.getptr(p_section);
	return section && section->has(p_key);
}

Vector<String> ConfigFile::get_sections() const {
	Vector<String> sections;
	sections.resize(values.size());
	int i = 0;
	for (const KeyValue<String, HashMap<String, Variant>> &E : values) {
		sections.set(i++, E.key);
	}
	return sections;
}

Vector<String> ConfigFile::get_section_keys(const String &p_section) const {
	Vector<String> keys;
	ERR_FAIL_COND_V_MSG(!values.has(p_section), keys, vformat("Cannot get keys from nonexistent section \"%s\".", p_section));

	const HashMap<String, Variant> &section = *values.getptr(p_section);
	keys.resize(section.size());
	int i = 0;
	for (const KeyValue<String, Variant> &E : section) {
		keys.set(i++, E.key);
	}
	return keys;
}

void ConfigFile::erase_section(const String &p_section) {
	ERR_FAIL_COND_MSG(!values.has(p_section), vformat("Cannot erase nonexistent section \"%s\".", p_section));
	values.erase(p_section);
}

void ConfigFile::erase_section_key(const String &p_section, const String &p_key) {
	ERR_FAIL_COND_MSG(!values.has(p_section), vformat("Cannot erase key \"%s\" from nonexistent section \"%s\".", p_key, p_section));
	ERR_FAIL_COND_MSG(!values[p_section].has(p_key), vformat("Cannot erase nonexistent key \"%s\" from section \"%s\".", p_key, p_section));

	values[p_section].erase(p_key);
	if (values[p_section].is_empty()) {
		values.erase(p_section);
	}
}

String ConfigFile::encode_to_text() const {
	StringBuilder sb;
	_write_config_text(values, [&sb](const String &p_piece) {
		sb.append(p_piece);
		return true;
	});
	return sb.as_string();
}

Error ConfigFile::write_to_file(Ref<FileAccess> p_file) const {
	ERR_FAIL_COND_V(p_file.is_null(), ERR_INVALID_PARAMETER);
	return _write_config_text(values, [&p_file](const String &p_piece) {
		return p_file->store_string(p_piece);
	});
}

Error ConfigFile::save(const String &p_path) {
	Error err = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
	if (err) {
		return err;
	}
	return _internal_save(file);
}

Error ConfigFile::save_encrypted(const String &p_path, const Vector<uint8_t> &p_key) {
	// Checked before the file is opened: opening for writing empties it, and a bad
	// key would otherwise destroy the previous content for nothing.
	ERR_FAIL_COND_V(p_key.size() != 32, ERR_INVALID_PARAMETER);

	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::WRITE, &err);
	if (err) {
		return err;
	}

	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	err = fae->open_and_parse(f, p_key, FileAccessEncrypted::MODE_WRITE_AES256);
	if (err) {
		return err;
	}
	return _internal_save(fae);
}

Error ConfigFile::save_encrypted_pass(const String &p_path, const String &p_password) {
	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::WRITE, &err);
	if (err) {
		return err;
	}

	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	err = fae->open_and_parse_password(f, p_password, FileAccessEncrypted::MODE_WRITE_AES256);
	if (err) {
		return err;
	}
	return _internal_save(fae);
}

Error ConfigFile::_internal_save(Ref<FileAccess> p_file) {
	// The encrypted writer completes its file when this last reference goes.
	return write_to_file(p_file);
}

Error ConfigFile::load(const String &p_path) {
	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	if (f.is_null()) {
		return err != OK ? err : ERR_CANT_OPEN;
	}
	return _internal_load(p_path, f);
}

Error ConfigFile::load_encrypted(const String &p_path, const Vector<uint8_t> &p_key) {
	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	if (f.is_null()) {
		return err != OK ? err : ERR_CANT_OPEN;
	}

	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	err = fae->open_and_parse(f, p_key, FileAccessEncrypted::MODE_READ);
	if (err) {
		return err;
	}
	return _internal_load(p_path, fae);
}

Error ConfigFile::load_encrypted_pass(const String &p_path, const String &p_password) {
	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	if (f.is_null()) {
		return err != OK ? err : ERR_CANT_OPEN;
	}

	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	err = fae->open_and_parse_password(f, p_password, FileAccessEncrypted::MODE_READ);
	if (err) {
		return err;
	}
	return _internal_load(p_path, fae);
}

Error ConfigFile::_internal_load(const String &p_path, Ref<FileAccess> p_file) {
	return read_from_file(p_path, p_file);
}

Error ConfigFile::read_from_file(const String &p_path, Ref<FileAccess> p_file) {
	ERR_FAIL_COND_V(p_file.is_null(), ERR_INVALID_PARAMETER);
	VariantParser::StreamFile stream(p_file);
	return _parse(p_path, &stream);
}

Error ConfigFile::parse(const String &p_data) {
	VariantParser::StreamString stream(p_data);
	return _parse("<string>", &stream);
}

Error ConfigFile::_parse(const String &p_path, VariantParser::Stream *p_stream) {
	String assign;
	Variant value;

	String section;
	int lines = 0;
	String error_text;

	while (true) {
		// Fresh each round, so that an entry never sees the previous round's header.
		VariantParser::Tag next_tag;
		assign = String();
		value = Variant();
		error_text = String();

		Error err = VariantParser::parse_assignment_or_tag(p_stream, lines, error_text, next_tag, assign, value, nullptr, true);
		if (err == ERR_FILE_EOF) {
			return OK;
		} else if (err != OK) {
			ERR_PRINT(vformat("ConfigFile parse error at %s:%d: %s.", p_path, lines, error_text));
			return err;
		}

		if (!assign.is_empty()) {
			set_value(section, assign, value);
		} else if (!next_tag.name.is_empty()) {
			section = next_tag.name.replace("\\]", "]");
		}
	}
}

void ConfigFile::clear() {
	values.clear();
}

void ConfigFile::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_value"), &ConfigFile::set_value);
	ClassDB::bind_method(D_METHOD("get_value"), &ConfigFile::get_value, Variant());
	ClassDB::bind_method(D_METHOD("has_section"), &ConfigFile::has_section);
	ClassDB::bind_method(D_METHOD("has_section_key"), &ConfigFile::has_section_key);
	ClassDB::bind_method(D_METHOD("get_sections"), &ConfigFile::get_sections);
	ClassDB::bind_method(D_METHOD("get_section_keys"), &ConfigFile::get_section_keys);
	ClassDB::bind_method(D_METHOD("erase_section"), &ConfigFile::erase_section);
	ClassDB::bind_method(D_METHOD("erase_section_key"), &ConfigFile::erase_section_key);
	ClassDB::bind_method(D_METHOD("load"), &ConfigFile::load);
	ClassDB::bind_method(D_METHOD("parse"), &ConfigFile::parse);
	ClassDB::bind_method(D_METHOD("save"), &ConfigFile::save);
	ClassDB::bind_method(D_METHOD("encode_to_text"), &ConfigFile::encode_to_text);
	ClassDB::bind_method(D_METHOD("load_encrypted"), &ConfigFile::load_encrypted);
	ClassDB::bind_method(D_METHOD("load_encrypted_pass"), &ConfigFile::load_encrypted_pass);
	ClassDB::bind_method(D_METHOD("save_encrypted"), &ConfigFile::save_encrypted);
	ClassDB::bind_method(D_METHOD("save_encrypted_pass"), &ConfigFile::save_encrypted_pass);
	ClassDB::bind_method(D_METHOD("clear"), &ConfigFile::clear);
}
