#include "servers/camera/camera_feed.h"

#include "core/object/class_db.h"
#include "core/variant/callable.h"

// Stands in until the rendering server exists: the texture slots hold no rendering
// texture yet, so updates only record the frame's size and kind and tell the listeners.
void CameraFeed::_set_image(const Ref<Image> &p_image, int /*p_slot*/, bool p_size_changed) {
	if (p_size_changed) {
		frame_width = p_image->get_width();
		frame_height = p_image->get_height();
	}
}

void CameraFeed::_queue_signal(const StringName &p_signal) {
	// Runs when the calling thread's message queue is flushed.
	Callable(this, StringName("emit_signal")).call_deferred(p_signal);
}

void CameraFeed::set_active(bool p_is_active) {
	if (p_is_active == active) {
		return;
	}
	if (!p_is_active) {
		deactivate_feed();
		active = false;
	} else if (activate_feed()) {
		active = true;
	}
}

RID CameraFeed::get_texture(CameraServer::FeedImage p_which) {
	// Exactly two slots exist; anything else would index past them.
	ERR_FAIL_INDEX_V((int)p_which, (int)CameraServer::FEED_IMAGES, RID());
	return texture[p_which];
}

uint64_t CameraFeed::get_texture_tex_id(CameraServer::FeedImage p_which) {
	ERR_FAIL_INDEX_V((int)p_which, (int)CameraServer::FEED_IMAGES, 0);
	// The native handle comes from the rendering server; none exists before it does.
	return 0;
}

// One image for slot 0: a new size replaces the texture and tells of the new format.
void CameraFeed::_take_image(const Ref<Image> &p_image, FeedDataType p_datatype) {
	if (!active) {
		return;
	}
	const bool size_changed = p_image->get_width() != frame_width || p_image->get_height() != frame_height;
	_set_image(p_image, 0, size_changed);
	if (size_changed) {
		_queue_signal(StringName("format_changed"));
	}
	datatype = p_datatype;
	_queue_signal(StringName("frame_changed"));
}

void CameraFeed::set_rgb_image(const Ref<Image> &p_rgb_img) {
	ERR_FAIL_COND(p_rgb_img.is_null());
	_take_image(p_rgb_img, FEED_RGB);
}

void CameraFeed::set_ycbcr_image(const Ref<Image> &p_ycbcr_img) {
	ERR_FAIL_COND(p_ycbcr_img.is_null());
	_take_image(p_ycbcr_img, FEED_YCBCR);
}

void CameraFeed::set_ycbcr_images(const Ref<Image> &p_y_img, const Ref<Image> &p_cbcr_img) {
	ERR_FAIL_COND(p_y_img.is_null());
	ERR_FAIL_COND(p_cbcr_img.is_null());
	if (!active) {
		return;
	}
	const bool size_changed = p_y_img->get_width() != frame_width || p_y_img->get_height() != frame_height;
	_set_image(p_y_img, 0, size_changed);
	_set_image(p_cbcr_img, 1, false);
	if (size_changed) {
		_queue_signal(StringName("format_changed"));
	}
	datatype = FEED_YCBCR_SEP;
	_queue_signal(StringName("frame_changed"));
}

void CameraFeed::set_external(int p_width, int p_height) {
	if (p_width != frame_width || p_height != frame_height) {
		frame_width = p_width;
		frame_height = p_height;
	}
	datatype = FEED_EXTERNAL;
	_queue_signal(StringName("frame_changed"));
}

bool CameraFeed::set_format(int /*p_index*/, const Dictionary & /*p_parameters*/) {
	return false;
}

Array CameraFeed::get_formats() const {
	return Array();
}

CameraFeed::FeedFormat CameraFeed::get_format() const {
	return FeedFormat();
}

bool CameraFeed::activate_feed() {
	bool ret = true;
	_zvvirtual__activate_feed_call(&ret);
	return ret;
}

void CameraFeed::deactivate_feed() {
	_zvvirtual__deactivate_feed_call(nullptr);
}

void CameraFeed::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("get_id"), &CameraFeed::get_id);
	ClassDB::bind_method(D_METHOD("is_active"), &CameraFeed::is_active);
	ClassDB::bind_method(D_METHOD("set_active", "active"), &CameraFeed::set_active);
	ClassDB::bind_method(D_METHOD("get_name"), &CameraFeed::get_name);
	ClassDB::bind_method(D_METHOD("set_name", "name"), &CameraFeed::set_name);
	ClassDB::bind_method(D_METHOD("get_position"), &CameraFeed::get_position);
	ClassDB::bind_method(D_METHOD("set_position", "position"), &CameraFeed::set_position);
	ClassDB::bind_method(D_METHOD("get_transform"), &CameraFeed::get_transform);
	ClassDB::bind_method(D_METHOD("set_transform", "transform"), &CameraFeed::set_transform);
	ClassDB::bind_method(D_METHOD("set_rgb_image", "rgb_image"), &CameraFeed::set_rgb_image);
	ClassDB::bind_method(D_METHOD("set_ycbcr_image", "ycbcr_image"), &CameraFeed::set_ycbcr_image);
	ClassDB::bind_method(D_METHOD("set_external", "width", "height"), &CameraFeed::set_external);
	ClassDB::bind_method(D_METHOD("get_texture_tex_id", "feed_image_type"), &CameraFeed::get_texture_tex_id);
	ClassDB::bind_method(D_METHOD("get_datatype"), &CameraFeed::get_datatype);
	ClassDB::bind_method(D_METHOD("get_formats"), &CameraFeed::get_formats);
	ClassDB::bind_method(D_METHOD("set_format", "index", "parameters"), &CameraFeed::set_format);

	MethodInfo activate("_activate_feed");
	activate.return_info = PropertyInfo(Variant::BOOL, "");
	ClassDB::add_virtual_method(cls, activate, true);
	ClassDB::add_virtual_method(cls, MethodInfo("_deactivate_feed"), true);

	ClassDB::add_signal(cls, MethodInfo("frame_changed"));
	ClassDB::add_signal(cls, MethodInfo("format_changed"));

	ClassDB::add_property_group(cls, "Feed", "feed_");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "feed_is_active"), "set_active", "is_active");
	ClassDB::add_property(cls, PropertyInfo(Variant::TRANSFORM2D, "feed_transform"), "set_transform", "get_transform");
	ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "formats"), "", "get_formats");

	const StringName data_type = "FeedDataType";
	ClassDB::bind_integer_constant(cls, data_type, "FEED_NOIMAGE", FEED_NOIMAGE);
	ClassDB::bind_integer_constant(cls, data_type, "FEED_RGB", FEED_RGB);
	ClassDB::bind_integer_constant(cls, data_type, "FEED_YCBCR", FEED_YCBCR);
	ClassDB::bind_integer_constant(cls, data_type, "FEED_YCBCR_SEP", FEED_YCBCR_SEP);
	ClassDB::bind_integer_constant(cls, data_type, "FEED_EXTERNAL", FEED_EXTERNAL);
	const StringName feed_position = "FeedPosition";
	ClassDB::bind_integer_constant(cls, feed_position, "FEED_UNSPECIFIED", FEED_UNSPECIFIED);
	ClassDB::bind_integer_constant(cls, feed_position, "FEED_FRONT", FEED_FRONT);
	ClassDB::bind_integer_constant(cls, feed_position, "FEED_BACK", FEED_BACK);
}

// Texture coordinates flipped vertically: camera rows run top to bottom.
static const Transform2D FEED_TRANSFORM(1.0, 0.0, 0.0, -1.0, 0.0, 1.0);

CameraFeed::CameraFeed() :
		id(CameraServer::get_singleton() ? CameraServer::get_singleton()->next_free_feed_id() : 0),
		name("???"),
		datatype(FEED_RGB),
		position(FEED_UNSPECIFIED),
		transform(FEED_TRANSFORM) {
}

CameraFeed::CameraFeed(const String &p_name, FeedPosition p_position) :
		id(CameraServer::get_singleton() ? CameraServer::get_singleton()->next_free_feed_id() : 0),
		name(p_name),
		datatype(FEED_NOIMAGE),
		position(p_position),
		transform(FEED_TRANSFORM) {
}

CameraFeed::~CameraFeed() {
}
