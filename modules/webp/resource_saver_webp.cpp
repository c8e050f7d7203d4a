#include "modules/webp/resource_saver_webp.h"

#include "core/error/error_macros.h"
#include "core/io/file_access.h"
#include "modules/webp/webp_common.h"

// The texture classes live above the core; they are reached through their bound
// methods ("get_width", "get_image") so this saver needs none of their headers.
static bool _is_image_texture(const Ref<Resource> &p_resource) {
	return p_resource.is_valid() && p_resource->is_class("ImageTexture");
}

Error ResourceSaverWebP::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t /*p_flags*/) {
	ERR_FAIL_COND_V_MSG(!_is_image_texture(p_resource), ERR_INVALID_PARAMETER, "Can't save invalid texture as WebP.");
	const int64_t width = p_resource->call("get_width");
	ERR_FAIL_COND_V_MSG(width == 0, ERR_INVALID_PARAMETER, "Can't save empty texture as WebP.");
	const Ref<Image> img = p_resource->call("get_image");
	return save_image(p_path, img, false, 0.75f);
}

Error ResourceSaverWebP::save_image(const String &p_path, const Ref<Image> &p_img, const bool p_lossy, const float p_quality) {
	const Vector<uint8_t> buffer = save_image_to_buffer(p_img, p_lossy, p_quality);
	Error err;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(err, err, vformat("Can't save WebP at path: '%s'.", p_path));

	file->store_buffer(buffer.ptr(), buffer.size());
	if (file->get_error() != OK && file->get_error() != ERR_FILE_EOF) {
		return ERR_CANT_CREATE;
	}
	return OK;
}

Vector<uint8_t> ResourceSaverWebP::save_image_to_buffer(const Ref<Image> &p_img, const bool p_lossy, const float p_quality) {
	if (p_lossy) {
		return WebPCommon::_webp_lossy_pack(p_img, p_quality);
	}
	return WebPCommon::_webp_lossless_pack(p_img);
}

bool ResourceSaverWebP::recognize(const Ref<Resource> &p_resource) const {
	return _is_image_texture(p_resource);
}

void ResourceSaverWebP::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	if (_is_image_texture(p_resource)) {
		p_extensions->push_back("webp");
	}
}

ResourceSaverWebP::ResourceSaverWebP() {
	Image::webp_save_hook = save_image;
	Image::webp_save_buffer_hook = save_image_to_buffer;
}
