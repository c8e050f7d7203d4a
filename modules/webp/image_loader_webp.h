#pragma once

// The WebP file loader; fills the WebP memory loader, packers and unpacker of Image.

#include "core/io/image_loader.h"

class ImageLoaderWebP : public ImageFormatLoader {
	ZVCLASS(ImageLoaderWebP, ImageFormatLoader);

public:
	virtual Error load_image(Ref<Image> p_image, Ref<FileAccess> f, uint32_t p_flags, float p_scale) override;
	virtual void get_recognized_extensions(List<String> *p_extensions) const override;

	ImageLoaderWebP();
};
