#include "drivers/png/image_loader_png.h"

#include "core/error/error_macros.h"
#include "drivers/png/png_driver_common.h"

Error ImageLoaderPNG::load_image(Ref<Image> p_image, Ref<FileAccess> f, uint32_t p_flags, float /*p_scale*/) {
	ERR_FAIL_COND_V(f.is_null(), ERR_INVALID_PARAMETER);
	const uint64_t buffer_size = f->get_length();
	Vector<uint8_t> file_buffer;
	const Error err = file_buffer.resize((int64_t)buffer_size);
	if (err) {
		return err;
	}
	// A short read leaves zeros at the end, which libpng rejects as a corrupt stream.
	f->get_buffer(file_buffer.ptrw(), buffer_size);
	const bool force_linear = (p_flags & FLAG_FORCE_LINEAR) != 0;
	return PNGDriverCommon::png_to_image(file_buffer.ptr(), buffer_size, force_linear, p_image);
}

void ImageLoaderPNG::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("png");
}

Ref<Image> ImageLoaderPNG::load_mem_png(const uint8_t *p_png, int p_size) {
	Ref<Image> img;
	img.instantiate();
	// A size of -1 widens to the largest size: built-in images end where their PNG stream ends.
	const Error err = PNGDriverCommon::png_to_image(p_png, (size_t)(int64_t)p_size, false, img);
	ERR_FAIL_COND_V(err, Ref<Image>());
	return img;
}

Ref<Image> ImageLoaderPNG::unpack_mem_png(const uint8_t *p_png, int p_size) {
	ERR_FAIL_COND_V(p_size < 4, Ref<Image>());
	ERR_FAIL_COND_V(p_png[0] != 'P', Ref<Image>());
	ERR_FAIL_COND_V(p_png[1] != 'N', Ref<Image>());
	ERR_FAIL_COND_V(p_png[2] != 'G', Ref<Image>());
	ERR_FAIL_COND_V(p_png[3] != ' ', Ref<Image>());
	return load_mem_png(&p_png[4], p_size - 4);
}

Ref<Image> ImageLoaderPNG::lossless_unpack_png(const Vector<uint8_t> &p_data) {
	ERR_FAIL_COND_V(p_data.size() > INT32_MAX, Ref<Image>());
	return unpack_mem_png(p_data.ptr(), (int)p_data.size());
}

Vector<uint8_t> ImageLoaderPNG::lossless_pack_png(const Ref<Image> &p_image) {
	Vector<uint8_t> out_buffer;
	if (out_buffer.resize(4) != OK) {
		ERR_FAIL_V(Vector<uint8_t>());
	}
	uint8_t *w = out_buffer.ptrw();
	w[0] = 'P';
	w[1] = 'N';
	w[2] = 'G';
	w[3] = ' ';
	if (PNGDriverCommon::image_to_png(p_image, out_buffer) != OK) {
		ERR_FAIL_V(Vector<uint8_t>());
	}
	return out_buffer;
}

ImageLoaderPNG::ImageLoaderPNG() {
	Image::png_load_hook = load_mem_png;
	Image::png_unpack_hook = unpack_mem_png;
	Image::png_unpack_vector_hook = lossless_unpack_png;
	Image::png_pack_hook = lossless_pack_png;
}
