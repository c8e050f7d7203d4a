#pragma once

// Reads Radiance RGBE files into RGBE9995 images.

#include "core/io/image_loader.h"

class ImageLoaderHDR : public ImageFormatLoader {
	ZVCLASS(ImageLoaderHDR, ImageFormatLoader);

public:
	virtual Error load_image(Ref<Image> p_image, Ref<FileAccess> f, uint32_t p_flags, float p_scale) override;
	virtual void get_recognized_extensions(List<String> *p_extensions) const override;

	ImageLoaderHDR() {}
};
