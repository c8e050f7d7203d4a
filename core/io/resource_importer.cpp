#include "core/io/resource_importer.h"

#include "core/config/project_settings.h"
#include "core/io/config_file.h"
#include "core/io/image.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/variant_parser.h"

ResourceFormatImporter *ResourceFormatImporter::singleton = nullptr;

// Whether images of a compressed texture format can be decoded in software.
static bool _has_software_decoder(const String &p_format) {
	return Image::has_decompressor_for(p_format);
}

static bool _has_feature(const String &p_feature) {
	OS *os = OS::get_singleton();
	return os && os->has_feature(p_feature);
}

Error ResourceFormatImporter::_get_path_and_type(const String &p_path, ImportTarget &r_target, bool p_load, bool *r_valid) const {
	Error err;
	Ref<FileAccess> f = FileAccess::open(p_path + ".import", FileAccess::READ, &err);
	if (f.is_null()) {
		if (r_valid) {
			*r_valid = false;
		}
		return err;
	}

	VariantParser::StreamFile stream;
	stream.file = f;

	String assign;
	Variant value;
	VariantParser::Tag next_tag;

	if (r_valid) {
		*r_valid = true;
	}

	int lines = 0;
	String error_text;
	bool path_found = false;
	String decompressable_fallback;

	// The fallback stands in for the path only when loading found none of its own.
	auto take_fallback = [&]() {
		print_verbose(vformat("No natively supported texture format found for %s, using decompressable format %s.", p_path, decompressable_fallback));
		r_target.path = decompressable_fallback;
	};

	while (true) {
		assign = String();
		next_tag.fields.clear();
		next_tag.name = String();

		err = VariantParser::parse_assignment_or_tag(&stream, lines, error_text, next_tag, assign, value, nullptr, true);
		if (err == ERR_FILE_EOF) {
			if (p_load && !path_found && !decompressable_fallback.is_empty()) {
				take_fallback();
			}
			return OK;
		} else if (err != OK) {
			ERR_PRINT(vformat("ResourceFormatImporter::load - %s.import:%d error: %s.", p_path, lines, error_text));
			return err;
		}

		if (!assign.is_empty()) {
			if (!path_found && assign.begins_with("path.") && r_target.path.is_empty()) {
				const String feature = assign.get_slicec('.', 1);
				if (_has_feature(feature)) {
					r_target.path = value;
					path_found = true;
				} else if (p_load && decompressable_fallback.is_empty() && _has_software_decoder(feature)) {
					decompressable_fallback = value;
				}
			} else if (!path_found && assign == "path") {
				r_target.path = value;
				path_found = true;
			} else if (assign == "type") {
				r_target.type = ClassDB::get_compatibility_remapped_class(StringName(String(value)));
			} else if (assign == "importer") {
				r_target.importer = value;
			} else if (assign == "uid") {
				r_target.uid = ResourceUID::text_to_id(value);
			} else if (assign == "group_file") {
				r_target.group_file = value;
			} else if (assign == "metadata") {
				r_target.metadata = value;
			} else if (assign == "valid") {
				if (r_valid) {
					*r_valid = value;
				}
			}
		} else if (next_tag.name != "remap") {
			break;
		}
	}

	if (p_load && !path_found && !decompressable_fallback.is_empty()) {
		take_fallback();
		return OK;
	}
	if (r_target.type.is_empty()) {
		return ERR_FILE_CORRUPT;
	}
	if (!r_target.path.is_empty()) {
		return OK;
	}
	if (r_target.importer.is_empty()) {
		return ERR_FILE_CORRUPT;
	}
	Ref<ResourceImporter> importer = importer_named(r_target.importer);
	if (importer.is_null() || !importer->output_extension().is_empty()) {
		return ERR_FILE_CORRUPT;
	}
	return OK; // An importer that writes no converted file needs no path.
}

Ref<Resource> ResourceFormatImporter::load(const String &p_path, const String &/*p_original_path*/, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	ImportTarget target;
	const Error err = _get_path_and_type(p_path, target, true);
	if (err != OK) {
		if (r_error) {
			*r_error = err;
		}
		return Ref<Resource>();
	}
	return ResourceLoader::_load(target.path, p_path, target.type, p_cache_mode, r_error, p_use_sub_threads, r_progress);
}

bool ResourceFormatImporter::exists(const String &p_path) const {
	return FileAccess::exists(p_path + ".import");
}

void ResourceFormatImporter::get_recognized_extensions(List<String> *p_extensions) const {
	HashSet<String> found;
	for (int i = 0; i < importers.size(); i++) {
		List<String> local;
		importers[i]->get_recognized_extensions(&local);
		for (const String &F : local) {
			if (!found.has(F)) {
				p_extensions->push_back(F);
				found.insert(F);
			}
		}
	}
}

void ResourceFormatImporter::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const {
	if (p_type.is_empty()) {
		get_recognized_extensions(p_extensions);
		return;
	}
	HashSet<String> found;
	for (int i = 0; i < importers.size(); i++) {
		const String res_type = importers[i]->get_resource_type();
		if (res_type.is_empty() || !ClassDB::is_parent_class(StringName(res_type), StringName(p_type))) {
			continue;
		}
		List<String> local;
		importers[i]->get_recognized_extensions(&local);
		for (const String &F : local) {
			if (!found.has(F)) {
				p_extensions->push_back(F);
				found.insert(F);
			}
		}
	}
}

bool ResourceFormatImporter::recognize_path(const String &p_path, const String &/*p_for_type*/) const {
	return FileAccess::exists(p_path + ".import");
}

bool ResourceFormatImporter::handles_type(const String &/*p_type*/) const {
	return true;
}

void ResourceFormatImporter::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	ImportTarget target;
	if (_get_path_and_type(p_path, target, false) != OK) {
		return;
	}
	ResourceLoader::get_classes_used(target.path, r_classes);
}

String ResourceFormatImporter::get_resource_type(const String &p_path) const {
	return _target_field<String>(p_path, &ImportTarget::type, String());
}

int64_t ResourceFormatImporter::get_resource_uid(const String &p_path) const {
	return _target_field<int64_t>(p_path, &ImportTarget::uid, ResourceUID::INVALID_ID);
}

void ResourceFormatImporter::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	ImportTarget target;
	if (_get_path_and_type(p_path, target, false) != OK) {
		return;
	}
	ResourceLoader::get_dependencies(target.path, p_dependencies, p_add_types);
}

bool ResourceFormatImporter::import_is_valid(const String &p_path) const {
	ImportTarget target;
	bool valid = true;
	_get_path_and_type(p_path, target, false, &valid);
	return valid;
}

bool ResourceFormatImporter::is_import_product(const String &p_path) const {
	return recognize_path(p_path);
}

int ResourceFormatImporter::import_order(const String &p_path) const {
	Ref<ResourceImporter> importer;
	if (FileAccess::exists(p_path + ".import")) {
		ImportTarget target;
		if (_get_path_and_type(p_path, target, false) == OK) {
			importer = importer_named(target.importer);
		}
	} else {
		importer = importer_for_extension(p_path.get_extension().to_lower());
	}
	return importer.is_valid() ? importer->import_rank() : 0;
}

String ResourceFormatImporter::import_group_file(const String &p_path) const {
	ImportTarget target;
	bool valid = true;
	_get_path_and_type(p_path, target, false, &valid);
	return valid ? target.group_file : String();
}

Variant ResourceFormatImporter::import_metadata_of(const String &p_path) const {
	return _target_field<Variant>(p_path, &ImportTarget::metadata, Variant());
}

String ResourceFormatImporter::get_internal_resource_path(const String &p_path) const {
	return _target_field<String>(p_path, &ImportTarget::path, String());
}

void ResourceFormatImporter::get_internal_resource_path_list(const String &p_path, List<String> *r_paths) {
	Error err;
	Ref<FileAccess> f = FileAccess::open(p_path + ".import", FileAccess::READ, &err);
	if (f.is_null()) {
		return;
	}

	VariantParser::StreamFile stream;
	stream.file = f;
	String assign;
	Variant value;
	VariantParser::Tag next_tag;
	int lines = 0;
	String error_text;
	while (true) {
		assign = String();
		next_tag.fields.clear();
		next_tag.name = String();

		err = VariantParser::parse_assignment_or_tag(&stream, lines, error_text, next_tag, assign, value, nullptr, true);
		if (err == ERR_FILE_EOF) {
			return;
		} else if (err != OK) {
			ERR_PRINT(vformat("ResourceFormatImporter::get_internal_resource_path_list - %s.import:%d error: %s.", p_path, lines, error_text));
			return;
		}

		if (!assign.is_empty()) {
			if (assign.begins_with("path.") || assign == "path") {
				r_paths->push_back(value);
			}
		} else if (next_tag.name != "remap") {
			break;
		}
	}
}

Error ResourceFormatImporter::import_info_of(const String &p_path, StringName &r_type, int64_t &r_uid, String &r_import_group_file) const {
	ImportTarget target;
	const Error err = _get_path_and_type(p_path, target, false);
	if (err == OK) {
		r_type = StringName(target.type);
		r_uid = target.uid;
		r_import_group_file = target.group_file;
	} else {
		r_type = StringName();
		r_uid = ResourceUID::INVALID_ID;
		r_import_group_file = String();
	}
	return err;
}

Error ResourceFormatImporter::import_schedule_of(const String &p_path, int &r_order, bool &r_can_threads, String &r_importer) const {
	Ref<ResourceImporter> importer;
	if (FileAccess::exists(p_path + ".import")) {
		ImportTarget target;
		if (_get_path_and_type(p_path, target, false) == OK) {
			importer = importer_named(target.importer);
		}
	} else {
		importer = importer_for_extension(p_path.get_extension().to_lower());
	}
	if (importer.is_null()) {
		return ERR_INVALID_PARAMETER;
	}
	r_order = importer->import_rank();
	r_can_threads = importer->imports_on_threads();
	r_importer = importer->importer_name();
	return OK;
}

bool ResourceFormatImporter::import_settings_current(const String &p_path) const {
	ImportTarget target;
	bool valid = true;
	_get_path_and_type(p_path, target, false, &valid);
	if (!valid) {
		return false;
	}
	for (int i = 0; i < importers.size(); i++) {
		if (importers[i]->importer_name() == target.importer) {
			if (!importers[i]->import_settings_current(p_path, target.metadata)) {
				return false;
			}
		}
	}
	return true;
}

String ResourceFormatImporter::import_settings_digest() const {
	Vector<Ref<ResourceImporter>> sorted = importers;
	struct ByName {
		bool operator()(const Ref<ResourceImporter> &p_a, const Ref<ResourceImporter> &p_b) const {
			return p_a->importer_name() < p_b->importer_name();
		}
	};
	sorted.sort_custom<ByName>();
	String text;
	for (int i = 0; i < sorted.size(); i++) {
		text += ":" + sorted[i]->importer_name() + ":" + sorted[i]->import_settings_text();
	}
	return text.md5_text();
}

String ResourceFormatImporter::import_base_path(const String &p_for_file) const {
	const ProjectSettings *ps = ProjectSettings::get_singleton();
	const String imported = ps ? ps->imported_files_path() : String("res://imported");
	return imported.path_join(p_for_file.get_file() + "-" + p_for_file.md5_text());
}

void ResourceFormatImporter::add_importer(const Ref<ResourceImporter> &p_importer, bool p_first_priority) {
	ERR_FAIL_COND(p_importer.is_null());
	if (p_first_priority) {
		importers.insert(0, p_importer);
	} else {
		importers.push_back(p_importer);
	}
}

Ref<ResourceImporter> ResourceFormatImporter::importer_named(const String &p_name) const {
	for (int i = 0; i < importers.size(); i++) {
		if (importers[i]->importer_name() == p_name) {
			return importers[i];
		}
	}
	return Ref<ResourceImporter>();
}

// Whether the file name ends with one of the importer's extensions, ignoring case.
static bool _importer_matches(const Ref<ResourceImporter> &p_importer, const String &p_file) {
	List<String> local;
	p_importer->get_recognized_extensions(&local);
	for (const String &F : local) {
		if (p_file.length() >= F.length() && p_file.right(F.length()).nocasecmp_to(F) == 0) {
			return true;
		}
	}
	return false;
}

Ref<ResourceImporter> ResourceFormatImporter::importer_for_extension(const String &p_extension) const {
	Ref<ResourceImporter> importer;
	float priority = 0.0f;
	for (int i = 0; i < importers.size(); i++) {
		if (_importer_matches(importers[i], p_extension) && importers[i]->get_priority() > priority) {
			importer = importers[i];
			priority = importers[i]->get_priority();
		}
	}
	return importer;
}

void ResourceFormatImporter::importers_for_file(const String &p_file, Vector<Ref<ResourceImporter>> *r_importers) {
	for (int i = 0; i < importers.size(); i++) {
		if (_importer_matches(importers[i], p_file) && !r_importers->has(importers[i])) {
			r_importers->push_back(importers[i]);
		}
	}
}

void ResourceFormatImporter::all_importers(Vector<Ref<ResourceImporter>> *r_importers) {
	for (int i = 0; i < importers.size(); i++) {
		r_importers->push_back(importers[i]);
	}
}

void ResourceFormatImporter::get_build_dependencies(const String &p_path, HashSet<String> *r_dependencies) {
	if (!exists(p_path)) {
		return;
	}
	Vector<Ref<ResourceImporter>> found;
	importers_for_file(p_path, &found);
	for (int i = 0; i < found.size(); i++) {
		found.ptrw()[i]->get_build_dependencies(p_path, r_dependencies);
	}
}

ResourceFormatImporter::ResourceFormatImporter() {
	singleton = this;
}

ResourceFormatImporter::~ResourceFormatImporter() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

/* Importer base */

void ResourceImporter::get_build_dependencies(const String &p_path, HashSet<String> *r_build_dependencies) {
	Vector<String> dependencies;
	if (_zvvirtual__get_build_dependencies_call(&dependencies, p_path)) {
		for (const String &E : dependencies) {
			r_build_dependencies->insert(E);
		}
	}
}

void ResourceImporter::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_integer_constant(cls, "ImportOrder", "IMPORT_ORDER_DEFAULT", IMPORT_ORDER_DEFAULT);
	ClassDB::bind_integer_constant(cls, "ImportOrder", "IMPORT_ORDER_SCENE", IMPORT_ORDER_SCENE);
}

/* UID writer for ".import" files */

Error ResourceFormatImporterSaver::set_uid(const String &p_path, int64_t p_uid) {
	Ref<ConfigFile> cf;
	cf.instantiate();
	const Error err = cf->load(p_path + ".import");
	if (err != OK) {
		return err;
	}
	cf->set_value("remap", "uid", ResourceUID::id_to_text(p_uid));
	cf->save(p_path + ".import");
	return OK;
}
