#pragma once

// Reads Khronos texture files, KTX (version 1) and KTX2, as one 2D Image: through the
// resource loader, or through the KTX memory loader of Image.

#include "core/io/file_access.h"
#include "core/io/image.h"
#include "core/io/resource_loader.h"

// Null on failure; r_error becomes OK only on success.
Ref<Image> load_from_file_access(Ref<FileAccess> p_file, Error *r_error);

Ref<Image> _ktx_mem_loader_func(const uint8_t *p_data, int p_size);

class ResourceFormatKTX : public ResourceFormatLoader {
	ZVCLASS(ResourceFormatKTX, ResourceFormatLoader);

public:
	virtual Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	virtual void get_recognized_extensions(List<String> *p_extensions) const override;
	virtual bool handles_type(const String &p_type) const override;
	virtual String get_resource_type(const String &p_path) const override;

	ResourceFormatKTX();
};
