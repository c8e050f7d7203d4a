#pragma once

// The registry of image file decoders. Codec modules add one format loader each at
// start-up; loading a file asks the loaders that claim its extension, in order.
// The list has no lock: it is written during registration and clean-up on the main
// thread, and only read while images load.

#include "core/extension/script_extension_virtual.h"
#include "core/io/file_access.h"
#include "core/io/image.h"
#include "core/io/resource_loader.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"

class ImageFormatLoader : public RefCounted {
	ZVCLASS(ImageFormatLoader, RefCounted);

	friend class ImageLoader;
	friend class ResourceFormatLoaderImage;

public:
	enum LoaderFlags {
		FLAG_NONE = 0,
		FLAG_FORCE_LINEAR = 1,
		FLAG_CONVERT_COLORS = 2,
	};

protected:
	static void _bind_methods();

public:
	// Decodes the file from its current position into p_image.
	virtual Error load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, uint32_t p_flags = FLAG_NONE, float p_scale = 1.0) = 0;
	// Appends the loader's extensions, lower case and without the dot.
	virtual void get_recognized_extensions(List<String> *p_extensions) const = 0;

	bool handles_extension(const String &p_extension) const;

	virtual ~ImageFormatLoader() {}
};

// A format loader whose behaviour comes from a script ("_load_image",
// "_get_recognized_extensions").
class ImageFormatLoaderExtension : public ImageFormatLoader {
	ZVCLASS(ImageFormatLoaderExtension, ImageFormatLoader);

protected:
	static void _bind_methods();

	ZVVIRTUAL(_get_recognized_extensions, ZVVIRTUAL_CONST, Vector<String>())
	ZVVIRTUAL(_load_image, ZVVIRTUAL_OPTIONAL, Error(Ref<Image>, Ref<FileAccess>, uint32_t, float))

public:
	virtual Error load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, uint32_t p_flags = FLAG_NONE, float p_scale = 1.0) override;
	virtual void get_recognized_extensions(List<String> *p_extensions) const override;

	void add_format_loader();
	void remove_format_loader();
};

class ImageLoader {
	static Vector<Ref<ImageFormatLoader>> loader;

public:
	static Error load_image(const String &p_file, Ref<Image> p_image, const Ref<FileAccess> &p_custom = Ref<FileAccess>(), uint32_t p_flags = ImageFormatLoader::FLAG_NONE, float p_scale = 1.0);
	static void get_recognized_extensions(List<String> *p_extensions);
	static void list_extensions(List<String> *p_extensions) { get_recognized_extensions(p_extensions); }
	static Ref<ImageFormatLoader> recognize(const String &p_extension);
	static Ref<ImageFormatLoader> find_loader(const String &p_extension) { return recognize(p_extension); }

	static void add_loader(const Ref<ImageFormatLoader> &p_loader);
	static void remove_loader(const Ref<ImageFormatLoader> &p_loader);
	static void clear_loaders();
	static int get_loader_count() { return loader.size(); }
};

// Loads the engine's own image resource file: "ZVIM", the extension of the embedded
// format as a length-prefixed string, then the embedded image file.
class ResourceFormatLoaderImage : public ResourceFormatLoader {
	ZVCLASS(ResourceFormatLoaderImage, ResourceFormatLoader);

public:
	virtual Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	virtual void get_recognized_extensions(List<String> *p_extensions) const override;
	virtual bool handles_type(const String &p_type) const override;
	virtual String get_resource_type(const String &p_path) const override;
};
