#pragma once

// Decodes JPEG files and encodes baseline JPEG (YCbCr 4:2:0) through libjpeg-turbo.

#include "core/io/image_loader.h"

class ImageLoaderLibJPEGTurbo : public ImageFormatLoader {
	ZVCLASS(ImageLoaderLibJPEGTurbo, ImageFormatLoader);

public:
	// Decodes a JPEG stream into p_image, touching it only on success.
	static Error jpeg_buffer_to_image(Ref<Image> p_image, const uint8_t *p_buffer, int p_buffer_len);

	virtual Error load_image(Ref<Image> p_image, Ref<FileAccess> f, uint32_t p_flags, float p_scale) override;
	virtual void get_recognized_extensions(List<String> *p_extensions) const override;

	ImageLoaderLibJPEGTurbo();
};

Ref<Image> _jpeg_turbo_mem_loader_func(const uint8_t *p_png, int p_size);
Vector<uint8_t> _jpeg_turbo_buffer_save_func(const Ref<Image> &p_img, float p_quality);
Error _jpeg_turbo_save_func(const String &p_path, const Ref<Image> &p_img, float p_quality);
