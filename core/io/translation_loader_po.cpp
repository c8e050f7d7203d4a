#include "core/io/translation_loader_po.h"

#include "core/string/translation_po.h"

static constexpr uint32_t MO_MAGIC = 0x950412DE;
static constexpr int MAX_PLURAL_FORMS = 256;

// Sets the plural rule from the header text that starts at "Plural-Forms", if any.
static void _take_plural_rule(const String &p_config, const Ref<TranslationPO> &p_translation) {
	const int p_start = p_config.find("Plural-Forms");
	if (p_start == -1) {
		return;
	}
	const int p_end = p_config.find("\n", p_start);
	p_translation->set_plural_forms_header(p_end == -1 ? p_config.substr(p_start) : p_config.substr(p_start, p_end - p_start));
}

static String _utf8_part(const Vector<uint8_t> &p_data, int p_from, int p_to) {
	String s;
	if (p_to > p_from) {
		s.append_utf8((const char *)p_data.ptr() + p_from, p_to - p_from);
	}
	return s;
}

// Reads the bytes of table entry p_index at p_table; false when the entry or its string
// lies outside the file. The result carries one extra zero byte.
static bool _read_mo_string(Ref<FileAccess> &f, uint64_t p_file_length, uint32_t p_table, uint32_t p_index, Vector<uint8_t> &r_data) {
	const uint64_t entry = uint64_t(p_table) + 8 * uint64_t(p_index);
	if (entry + 8 > p_file_length) {
		return false;
	}
	f->seek(entry);
	const uint32_t str_len = f->get_32();
	const uint32_t str_start = f->get_32();
	if (uint64_t(str_start) + str_len > p_file_length || str_len >= (uint32_t)INT32_MAX) {
		return false;
	}
	f->seek(str_start);
	if (r_data.resize(int64_t(str_len) + 1) != OK) {
		return false;
	}
	if (f->get_buffer(r_data.ptrw(), str_len) != str_len) {
		return false;
	}
	r_data.ptrw()[str_len] = 0;
	return true;
}

bool TranslationLoaderPO::_load_mo(Ref<FileAccess> f, const String &p_path, const Ref<TranslationPO> &p_translation, String &r_config) {
	const uint16_t version_maj = f->get_16();
	const uint16_t version_min = f->get_16();
	ERR_FAIL_COND_V_MSG(version_maj > 1, false, vformat("Unsupported MO file %s, version %d.%d.", p_path, (int64_t)version_maj, (int64_t)version_min));

	const uint32_t num_strings = f->get_32();
	const uint32_t id_table_offset = f->get_32();
	const uint32_t trans_table_offset = f->get_32();
	const uint64_t file_length = f->get_length();

	// Both tables must fit in the file before anything is sized from the count.
	ERR_FAIL_COND_V_MSG(f->eof_reached() || uint64_t(id_table_offset) + 8 * uint64_t(num_strings) > file_length || uint64_t(trans_table_offset) + 8 * uint64_t(num_strings) > file_length, false, vformat("Malformed MO file %s: its tables lie outside the file.", p_path));

	Vector<uint8_t> data;
	for (uint32_t i = 0; i < num_strings; i++) {
		String msg_id;
		String msg_id_plural;
		String msg_context;

		ERR_FAIL_COND_V_MSG(!_read_mo_string(f, file_length, id_table_offset, i, data), false, vformat("Malformed MO file %s: string %d lies outside the file.", p_path, (int64_t)i));
		int str_start = 0;
		bool is_plural = false;
		for (int j = 0; j < data.size(); j++) {
			if (data[j] == 0x04) {
				msg_context = _utf8_part(data, 0, j);
				str_start = j + 1;
			}
			if (data[j] == 0) {
				if (is_plural) {
					msg_id_plural = _utf8_part(data, str_start, j);
				} else {
					msg_id = _utf8_part(data, str_start, j);
					is_plural = true;
				}
				str_start = j + 1;
			}
		}

		ERR_FAIL_COND_V_MSG(!_read_mo_string(f, file_length, trans_table_offset, i, data), false, vformat("Malformed MO file %s: translation %d lies outside the file.", p_path, (int64_t)i));
		const int str_len = data.size() - 1;

		if (msg_id.is_empty()) {
			r_config = _utf8_part(data, 0, str_len);
			_take_plural_rule(r_config, p_translation);
		} else {
			Vector<String> msgs_plural;
			str_start = 0;
			for (int j = 0; j < data.size(); j++) {
				if (data[j] == 0) {
					const String part = _utf8_part(data, str_start, j);
					if (msg_id_plural.is_empty()) {
						p_translation->add_message(msg_id, part, msg_context);
					} else {
						msgs_plural.push_back(part);
					}
					str_start = j + 1;
				}
			}
			if (!msg_id_plural.is_empty()) {
				p_translation->add_plural_message(msg_id, msgs_plural, msg_context);
			}
		}
	}
	return true;
}

bool TranslationLoaderPO::_load_po(Ref<FileAccess> f, const String &p_path, const Ref<TranslationPO> &p_translation, String &r_config) {
	enum Status {
		STATUS_NONE,
		STATUS_READING_ID,
		STATUS_READING_STRING,
		STATUS_READING_CONTEXT,
		STATUS_READING_PLURAL,
	};

	Status status = STATUS_NONE;
	String msg_id;
	String msg_str;
	String msg_context;
	Vector<String> msgs_plural;
	int line = 1;
	int plural_forms = 0;
	int plural_index = -1;
	bool entered_context = false;
	bool skip_this = false;
	bool skip_next = false;
	bool is_eof = false;

	while (!is_eof) {
		String l = f->get_line().strip_edges();
		is_eof = f->eof_reached();

		// A last line with content is still processed; an empty one ends the file.
		if (is_eof && l.is_empty()) {
			if (status == STATUS_READING_ID || status == STATUS_READING_CONTEXT || (status == STATUS_READING_PLURAL && plural_index != plural_forms - 1)) {
				ERR_FAIL_V_MSG(false, vformat("Unexpected EOF while reading PO file at: %s:%d.", p_path, (int64_t)line));
			}
			break;
		}

		if (l.begins_with("msgctxt")) {
			ERR_FAIL_COND_V_MSG(status != STATUS_READING_STRING && status != STATUS_READING_PLURAL, false, vformat("Unexpected 'msgctxt', was expecting 'msgid_plural' or 'msgstr' before 'msgctxt' while parsing: %s:%d.", p_path, (int64_t)line));

			// The context belongs to the next entry: the one read so far is complete.
			if (!skip_this && !msg_id.is_empty()) {
				if (status == STATUS_READING_STRING) {
					p_translation->add_message(msg_id, msg_str, msg_context);
				} else if (status == STATUS_READING_PLURAL) {
					ERR_FAIL_COND_V_MSG(plural_index != plural_forms - 1, false, vformat("Number of 'msgstr[]' doesn't match with number of plural forms: %s:%d.", p_path, (int64_t)line));
					p_translation->add_plural_message(msg_id, msgs_plural, msg_context);
				}
			}
			msg_context = "";
			l = l.substr(7).strip_edges();
			status = STATUS_READING_CONTEXT;
			entered_context = true;
		}

		if (l.begins_with("msgid_plural")) {
			if (plural_forms == 0) {
				ERR_FAIL_V_MSG(false, vformat("PO file uses 'msgid_plural' but 'Plural-Forms' is invalid or missing in header: %s:%d.", p_path, (int64_t)line));
			} else if (status != STATUS_READING_ID) {
				ERR_FAIL_V_MSG(false, vformat("Unexpected 'msgid_plural', was expecting 'msgid' before 'msgid_plural' while parsing: %s:%d.", p_path, (int64_t)line));
			}
			l = l.substr(12).strip_edges();
			plural_index = -1;
			msgs_plural.clear();
			msgs_plural.resize(plural_forms);
			status = STATUS_READING_PLURAL;
		} else if (l.begins_with("msgid")) {
			ERR_FAIL_COND_V_MSG(status == STATUS_READING_ID, false, vformat("Unexpected 'msgid', was expecting 'msgstr' while parsing: %s:%d.", p_path, (int64_t)line));

			if (!msg_id.is_empty()) {
				if (!skip_this && !entered_context) {
					if (status == STATUS_READING_STRING) {
						p_translation->add_message(msg_id, msg_str, msg_context);
					} else if (status == STATUS_READING_PLURAL) {
						ERR_FAIL_COND_V_MSG(plural_index != plural_forms - 1, false, vformat("Number of 'msgstr[]' doesn't match with number of plural forms: %s:%d.", p_path, (int64_t)line));
						p_translation->add_plural_message(msg_id, msgs_plural, msg_context);
					}
				}
			} else if (r_config.is_empty()) {
				r_config = msg_str;
				if (r_config.contains("Plural-Forms")) {
					_take_plural_rule(r_config, p_translation);
					plural_forms = p_translation->get_plural_forms();
					// Languages have a handful of forms; a count outside any sane range
					// would only size a huge list, so it counts as an invalid header.
					if (plural_forms < 1 || plural_forms > MAX_PLURAL_FORMS) {
						plural_forms = 0;
					}
				}
			}

			l = l.substr(5).strip_edges();
			status = STATUS_READING_ID;
			// Without a "msgctxt" line of its own, an entry has no context.
			if (!entered_context) {
				msg_context = "";
			}
			msg_id = "";
			msg_str = "";
			skip_this = skip_next;
			skip_next = false;
			entered_context = false;
		}

		if (l.begins_with("msgstr[")) {
			ERR_FAIL_COND_V_MSG(status != STATUS_READING_PLURAL, false, vformat("Unexpected 'msgstr[]', was expecting 'msgid_plural' before 'msgstr[]' while parsing: %s:%d.", p_path, (int64_t)line));
			plural_index++; // The forms count in line order; the bracketed number is not read.
			l = l.substr(9).strip_edges();
		} else if (l.begins_with("msgstr")) {
			ERR_FAIL_COND_V_MSG(status != STATUS_READING_ID, false, vformat("Unexpected 'msgstr', was expecting 'msgid' before 'msgstr' while parsing: %s:%d.", p_path, (int64_t)line));
			l = l.substr(6).strip_edges();
			status = STATUS_READING_STRING;
		}

		if (l.is_empty() || l.begins_with("#")) {
			if (l.contains("fuzzy")) {
				skip_next = true;
			}
			line++;
			continue;
		}

		ERR_FAIL_COND_V_MSG(!l.begins_with("\"") || status == STATUS_NONE, false, vformat("Invalid line '%s' while parsing: %s:%d.", l, p_path, (int64_t)line));

		l = l.substr(1);
		// The closing quote is the first one that no backslash escapes.
		int end_pos = -1;
		for (int i = 0; i < l.length(); i++) {
			if (l[i] == '\\') {
				i++;
				continue;
			}
			if (l[i] == '"') {
				end_pos = i;
				break;
			}
		}
		ERR_FAIL_COND_V_MSG(end_pos == -1, false, vformat("Expected '\"' at end of message while parsing: %s:%d.", p_path, (int64_t)line));

		l = l.substr(0, end_pos);
		l = l.c_unescape();

		if (status == STATUS_READING_ID) {
			msg_id += l;
		} else if (status == STATUS_READING_STRING) {
			msg_str += l;
		} else if (status == STATUS_READING_CONTEXT) {
			msg_context += l;
		} else if (status == STATUS_READING_PLURAL && plural_index >= 0) {
			ERR_FAIL_COND_V_MSG(plural_index >= plural_forms, false, vformat("Unexpected plural form while parsing: %s:%d.", p_path, (int64_t)line));
			msgs_plural.set(plural_index, msgs_plural[plural_index] + l);
		}

		line++;
	}

	// The entry read last.
	if (status == STATUS_READING_STRING) {
		if (!msg_id.is_empty()) {
			if (!skip_this) {
				p_translation->add_message(msg_id, msg_str, msg_context);
			}
		} else if (r_config.is_empty()) {
			r_config = msg_str;
		}
	} else if (status == STATUS_READING_PLURAL) {
		if (!skip_this && !msg_id.is_empty()) {
			ERR_FAIL_COND_V_MSG(plural_index != plural_forms - 1, false, vformat("Number of 'msgstr[]' doesn't match with number of plural forms: %s:%d.", p_path, (int64_t)line));
			p_translation->add_plural_message(msg_id, msgs_plural, msg_context);
		}
	}
	return true;
}

Ref<Resource> TranslationLoaderPO::_load_translation(Ref<FileAccess> f, const String &p_path, Error *r_error) {
	if (r_error) {
		*r_error = ERR_FILE_CORRUPT;
	}
	ERR_FAIL_COND_V(f.is_null(), Ref<Resource>());

	Ref<TranslationPO> translation;
	translation.instantiate();
	String config;

	const uint32_t magic = f->get_32();
	if (magic == MO_MAGIC) {
		if (!_load_mo(f, p_path, translation, config)) {
			return Ref<Resource>();
		}
	} else {
		// Anything else, the byte-swapped magic included, is the text form.
		f->seek(0);
		if (!_load_po(f, p_path, translation, config)) {
			return Ref<Resource>();
		}
	}

	ERR_FAIL_COND_V_MSG(config.is_empty(), Ref<Resource>(), vformat("No config found in file: '%s'.", p_path));

	const Vector<String> configs = config.split("\n");
	for (int i = 0; i < configs.size(); i++) {
		const String c = configs[i].strip_edges();
		const int p = c.find(":");
		if (p == -1) {
			continue;
		}
		const String prop = c.substr(0, p).strip_edges();
		const String value = c.substr(p + 1).strip_edges();
		if (prop == "X-Language" || prop == "Language") {
			translation->set_locale(value);
		}
	}

	if (r_error) {
		*r_error = OK;
	}
	return translation;
}

Ref<Resource> TranslationLoaderPO::load_translation(Ref<FileAccess> f, Error *r_error) {
	return _load_translation(f, f.is_valid() ? f->get_path() : String(), r_error);
}

Ref<Resource> TranslationLoaderPO::load(const String &p_path, const String & /*p_original_path*/, Error *r_error, bool /*p_use_sub_threads*/, float * /*r_progress*/, CacheMode /*p_cache_mode*/) {
	if (r_error) {
		*r_error = ERR_CANT_OPEN;
	}

	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_V_MSG(f.is_null(), Ref<Resource>(), vformat("Cannot open file '%s'.", p_path));

	// Some file kinds do not know their path: the messages then name the one asked for.
	const String file_path = f->get_path();
	return _load_translation(f, file_path.is_empty() ? p_path : file_path, r_error);
}

void TranslationLoaderPO::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("po");
	p_extensions->push_back("mo");
}

bool TranslationLoaderPO::handles_type(const String &p_type) const {
	return p_type == "Translation" || p_type == "TranslationPO";
}

String TranslationLoaderPO::get_resource_type(const String &p_path) const {
	const String ext = p_path.get_extension().to_lower();
	if (ext == "po" || ext == "mo") {
		return "Translation";
	}
	return "";
}
