#pragma once

// Reads DirectDraw Surface files: as textures through the resource loader, or as one
// Image through the DDS memory loader of Image.

#include "core/io/file_access.h"
#include "core/io/image.h"
#include "core/io/resource_loader.h"
#include "modules/dds/dds_enums.h"

// What the reader found besides the images: the texture builder needs it.
struct DDSShape {
	DDSFormat format = DDS_MAX;
	uint32_t width = 0;
	uint32_t height = 0;
	uint32_t mipmaps = 0;
	uint32_t type = DDST_2D;
	uint32_t layer_count = 0;
};

// One image per layer (face, slice or array element), in file order; empty on failure.
Vector<Ref<Image>> _dds_load_images_from_buffer(Ref<FileAccess> p_f, const String &p_path, DDSShape *r_shape);

Ref<Image> load_mem_dds(const uint8_t *p_dds, int p_size);

class ResourceFormatDDS : public ResourceFormatLoader {
	ZVCLASS(ResourceFormatDDS, ResourceFormatLoader);

public:
	virtual Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	virtual void get_recognized_extensions(List<String> *p_extensions) const override;
	virtual bool handles_type(const String &p_type) const override;
	virtual String get_resource_type(const String &p_path) const override;

	ResourceFormatDDS();
};
