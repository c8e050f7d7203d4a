#pragma once

// Sections of keyed values kept in insertion order, read and written as a small
// INI-like text whose values use the engine's value text notation. The text can
// also be stored encrypted, with a raw key or a password.

#include "core/error/error_list.h"
#include "core/io/file_access.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant.h"
#include "core/variant/variant_parser.h"

class ConfigFile : public RefCounted {
	ZVCLASS(ConfigFile, RefCounted);

	HashMap<String, HashMap<String, Variant>> values;

	Error _internal_load(const String &p_path, Ref<FileAccess> p_file);
	Error _internal_save(Ref<FileAccess> p_file);
	Error _parse(const String &p_path, VariantParser::Stream *p_stream);

protected:
	static void _bind_methods();

public:
	void set_value(const String &p_section, const String &p_key, const Variant &p_value);
	Variant get_value(const String &p_section, const String &p_key, const Variant &p_default = Variant()) const;

	bool has_section(const String &p_section) const;
	bool has_section_key(const String &p_section, const String &p_key) const;

	Vector<String> get_sections() const;
	Vector<String> get_section_keys(const String &p_section) const;

	void erase_section(const String &p_section);
	void erase_section_key(const String &p_section, const String &p_key);

	Error save(const String &p_path);
	Error load(const String &p_path);
	Error parse(const String &p_data);

	String encode_to_text() const;

	Error load_encrypted(const String &p_path, const Vector<uint8_t> &p_key);
	Error load_encrypted_pass(const String &p_path, const String &p_password);

	Error save_encrypted(const String &p_path, const Vector<uint8_t> &p_key);
	Error save_encrypted_pass(const String &p_path, const String &p_password);

	// Writes the text form through the file's string store.
	Error write_to_file(Ref<FileAccess> p_file) const;
	// Parses the rest of an open file; p_path only names it in messages.
	Error read_from_file(const String &p_path, Ref<FileAccess> p_file);

	void clear();

	ConfigFile() {}
};
