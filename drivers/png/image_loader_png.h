#pragma once

// The PNG file loader, and the PNG memory loader and packed "PNG " form of Image.

#include "core/io/image_loader.h"

class ImageLoaderPNG : public ImageFormatLoader {
	ZVCLASS(ImageLoaderPNG, ImageFormatLoader);

	static Vector<uint8_t> lossless_pack_png(const Ref<Image> &p_image);
	static Ref<Image> lossless_unpack_png(const Vector<uint8_t> &p_data);
	static Ref<Image> load_mem_png(const uint8_t *p_png, int p_size);

public:
	// Decodes the packed form: the tag "PNG " followed by one PNG stream.
	static Ref<Image> unpack_mem_png(const uint8_t *p_png, int p_size);
	static Ref<Image> unpack_mem_png(const Vector<uint8_t> &p_data) { return lossless_unpack_png(p_data); }

	virtual Error load_image(Ref<Image> p_image, Ref<FileAccess> f, uint32_t p_flags, float p_scale) override;
	virtual void get_recognized_extensions(List<String> *p_extensions) const override;

	ImageLoaderPNG();
};
