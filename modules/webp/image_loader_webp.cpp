#include "modules/webp/image_loader_webp.h"

#include "core/error/error_macros.h"
#include "modules/webp/webp_common.h"

static Ref<Image> _webp_mem_loader_func(const uint8_t *p_webp, int p_size) {
	Ref<Image> img;
	img.instantiate();
	const Error err = WebPCommon::webp_load_image_from_buffer(img.ptr(), p_webp, p_size);
	ERR_FAIL_COND_V(err, Ref<Image>());
	return img;
}

Error ImageLoaderWebP::load_image(Ref<Image> p_image, Ref<FileAccess> f, uint32_t /*p_flags*/, float /*p_scale*/) {
	ERR_FAIL_COND_V(f.is_null(), ERR_INVALID_PARAMETER);
	const uint64_t src_image_len = f->get_length();
	ERR_FAIL_COND_V(src_image_len == 0, ERR_FILE_CORRUPT);
	ERR_FAIL_COND_V(src_image_len > (uint64_t)INT32_MAX, ERR_FILE_CORRUPT);
	Vector<uint8_t> src_image;
	const Error err = src_image.resize((int64_t)src_image_len);
	ERR_FAIL_COND_V(err != OK, err);
	f->get_buffer(src_image.ptrw(), src_image_len);
	return WebPCommon::webp_load_image_from_buffer(p_image.ptr(), src_image.ptr(), (int)src_image_len);
}

void ImageLoaderWebP::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("webp");
}

ImageLoaderWebP::ImageLoaderWebP() {
	Image::webp_load_hook = _webp_mem_loader_func;
	Image::webp_lossy_pack_hook = WebPCommon::_webp_lossy_pack;
	Image::webp_lossless_pack_hook = WebPCommon::_webp_lossless_pack;
	Image::webp_unpack_hook = WebPCommon::_webp_unpack;
}
