#include "core/io/image_loader.h"

#include "core/error/error_macros.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/variant/variant.h"

/* Format loader base */

void ImageFormatLoader::_bind_methods() {
	const StringName class_name = get_class_static();
	ClassDB::bind_integer_constant(class_name, "LoaderFlags", "FLAG_NONE", FLAG_NONE, true);
	ClassDB::bind_integer_constant(class_name, "LoaderFlags", "FLAG_FORCE_LINEAR", FLAG_FORCE_LINEAR, true);
	ClassDB::bind_integer_constant(class_name, "LoaderFlags", "FLAG_CONVERT_COLORS", FLAG_CONVERT_COLORS, true);
}

bool ImageFormatLoader::handles_extension(const String &p_extension) const {
	List<String> extensions;
	get_recognized_extensions(&extensions);
	for (const String &E : extensions) {
		if (E.nocasecmp_to(p_extension) == 0) {
			return true;
		}
	}
	return false;
}

/* Script-defined format loader */

void ImageFormatLoaderExtension::_bind_methods() {
	const StringName class_name = get_class_static();

	MethodInfo get_extensions("_get_recognized_extensions");
	get_extensions.return_info = PropertyInfo(Variant::PACKED_STRING_ARRAY, "");
	ClassDB::add_virtual_method(class_name, get_extensions);

	MethodInfo load("_load_image",
			PropertyInfo(Variant::OBJECT, "image", PROPERTY_HINT_RESOURCE_TYPE, "Image"),
			PropertyInfo(Variant::OBJECT, "fileaccess", PROPERTY_HINT_RESOURCE_TYPE, "FileAccess"),
			PropertyInfo(Variant::INT, "flags"),
			PropertyInfo(Variant::FLOAT, "scale"));
	load.return_info = PropertyInfo(Variant::INT, "");
	ClassDB::add_virtual_method(class_name, load);

	ClassDB::bind_method(D_METHOD("add_format_loader"), &ImageFormatLoaderExtension::add_format_loader);
	ClassDB::bind_method(D_METHOD("remove_format_loader"), &ImageFormatLoaderExtension::remove_format_loader);
}

// A script or an extension class supplies both operations; without them the loader
// handles nothing and loads nothing.
Error ImageFormatLoaderExtension::load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, uint32_t p_flags, float p_scale) {
	Error err = ERR_UNAVAILABLE;
	_zvvirtual__load_image_call(&err, p_image, p_fileaccess, p_flags, p_scale);
	return err;
}

void ImageFormatLoaderExtension::get_recognized_extensions(List<String> *p_extensions) const {
	Vector<String> extensions;
	if (!_zvvirtual__get_recognized_extensions_call(&extensions)) {
		return;
	}
	for (const String &E : extensions) {
		p_extensions->push_back(E);
	}
}

void ImageFormatLoaderExtension::add_format_loader() {
	ImageLoader::add_loader(this);
}

void ImageFormatLoaderExtension::remove_format_loader() {
	ImageLoader::remove_loader(this);
}

/* Registry */

Vector<Ref<ImageFormatLoader>> ImageLoader::loader;

Error ImageLoader::load_image(const String &p_file, Ref<Image> p_image, const Ref<FileAccess> &p_custom, uint32_t p_flags, float p_scale) {
	ERR_FAIL_COND_V_MSG(p_image.is_null(), ERR_INVALID_PARAMETER, "Can't load an image: invalid Image object.");
	const String path = ResourceUID::ensure_path(p_file);

	Ref<FileAccess> f = p_custom;
	if (f.is_null()) {
		Error err = OK;
		f = FileAccess::open(path, FileAccess::READ, &err);
		ERR_FAIL_COND_V_MSG(f.is_null(), err, vformat("Error opening file '%s'.", path));
	}

	const String extension = path.get_extension();
	// A copy: a loader may not change the list under us, but a script loader could try.
	const Vector<Ref<ImageFormatLoader>> loaders = loader;
	for (const Ref<ImageFormatLoader> &L : loaders) {
		if (!L->handles_extension(extension)) {
			continue;
		}
		const Error err = L->load_image(p_image, f, p_flags, p_scale);
		if (err != OK) {
			ERR_PRINT(vformat("Error loading image: '%s'.", path));
		}
		if (err != ERR_FILE_UNRECOGNIZED) {
			return err;
		}
	}
	return ERR_FILE_UNRECOGNIZED;
}

void ImageLoader::get_recognized_extensions(List<String> *p_extensions) {
	for (const Ref<ImageFormatLoader> &L : loader) {
		L->get_recognized_extensions(p_extensions);
	}
}

Ref<ImageFormatLoader> ImageLoader::recognize(const String &p_extension) {
	for (const Ref<ImageFormatLoader> &L : loader) {
		if (L->handles_extension(p_extension)) {
			return L;
		}
	}
	return Ref<ImageFormatLoader>();
}

void ImageLoader::add_loader(const Ref<ImageFormatLoader> &p_loader) {
	ERR_FAIL_COND(p_loader.is_null());
	ERR_FAIL_COND(loader.push_back(p_loader));
}

void ImageLoader::remove_loader(const Ref<ImageFormatLoader> &p_loader) {
	for (int64_t i = 0; i < loader.size(); i++) {
		if (loader[i] == p_loader) {
			loader.remove_at(i);
			return;
		}
	}
}

void ImageLoader::clear_loaders() {
	while (!loader.is_empty()) {
		loader.remove_at(0);
	}
}

/* Image resource file */

Ref<Resource> ResourceFormatLoaderImage::load(const String &p_path, const String & /*p_original_path*/, Error *r_error, bool /*p_use_sub_threads*/, float * /*r_progress*/, CacheMode /*p_cache_mode*/) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		if (r_error) {
			*r_error = ERR_CANT_OPEN;
		}
		return Ref<Resource>();
	}

	uint8_t header[4] = { 0, 0, 0, 0 };
	f->get_buffer(header, 4);
	const bool unrecognized = header[0] != 'Z' || header[1] != 'V' || header[2] != 'I' || header[3] != 'M';
	if (unrecognized) {
		if (r_error) {
			*r_error = ERR_FILE_UNRECOGNIZED;
		}
		ERR_FAIL_V(Ref<Resource>());
	}

	const String extension = f->get_pascal_string();
	const Ref<ImageFormatLoader> format_loader = ImageLoader::recognize(extension);
	if (format_loader.is_null()) {
		if (r_error) {
			*r_error = ERR_FILE_UNRECOGNIZED;
		}
		ERR_FAIL_V(Ref<Resource>());
	}

	Ref<Image> image;
	image.instantiate();
	const Error err = format_loader->load_image(image, f, ImageFormatLoader::FLAG_NONE, 1.0);
	if (err != OK) {
		if (r_error) {
			*r_error = err;
		}
		return Ref<Resource>();
	}
	if (r_error) {
		*r_error = OK;
	}
	return image;
}

void ResourceFormatLoaderImage::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("image");
}

bool ResourceFormatLoaderImage::handles_type(const String &p_type) const {
	return p_type == "Image";
}

String ResourceFormatLoaderImage::get_resource_type(const String &p_path) const {
	return p_path.get_extension().to_lower() == "image" ? "Image" : String();
}
