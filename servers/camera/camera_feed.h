#pragma once

#include "core/extension/script_extension_virtual.h"
#include "core/io/image.h"
#include "core/math/transform_2d.h"
#include "core/object/ref_counted.h"
#include "core/templates/rid.h"
#include "core/variant/dictionary.h"
#include "servers/camera/camera_server.h"

// One camera: the platform pushes its frames in as images, the feed keeps one texture per
// image slot current and tells listeners when the frame or its format changed.
class CameraFeed : public RefCounted {
	ZVCLASS(CameraFeed, RefCounted);

public:
	enum FeedDataType {
		FEED_NOIMAGE,
		FEED_RGB,
		FEED_YCBCR,
		FEED_YCBCR_SEP,
		FEED_EXTERNAL,
	};

	enum FeedPosition {
		FEED_UNSPECIFIED,
		FEED_FRONT,
		FEED_BACK,
	};

	// One format a camera offers: its frame size and pixel format.
	struct FeedFormat {
		int width = 0;
		int height = 0;
		String format;
		int frame_numerator = 0;
		int frame_denominator = 0;
		uint32_t pixel_format = 0;
	};

private:
	int id;

protected:
	String name;
	FeedDataType datatype;
	FeedPosition position;
	Transform2D transform;
	int frame_width = 0;
	int frame_height = 0;
	Vector<FeedFormat> formats;
	Dictionary parameters;
	int selected_format = -1;
	bool active = false;
	RID texture[CameraServer::FEED_IMAGES];

	static void _bind_methods();

	ZVVIRTUAL(_activate_feed, ZVVIRTUAL_OPTIONAL, bool())
	ZVVIRTUAL(_deactivate_feed, ZVVIRTUAL_OPTIONAL, void())

	// Queues a signal of this feed for the calling thread's message queue.
	void _queue_signal(const StringName &p_signal);
	// A new image size: the slot's texture is replaced behind the same RID.
	void _set_image(const Ref<Image> &p_image, int p_slot, bool p_size_changed);
	void _take_image(const Ref<Image> &p_image, FeedDataType p_datatype);

public:
	int get_id() const { return id; }

	bool is_active() const { return active; }
	void set_active(bool p_is_active);

	String get_name() const { return name; }
	void set_name(const String &p_name) { name = p_name; }

	int get_frame_width() const { return frame_width; }
	int get_frame_height() const { return frame_height; }

	FeedPosition get_position() const { return position; }
	void set_position(FeedPosition p_position) { position = p_position; }

	Transform2D get_transform() const { return transform; }
	void set_transform(const Transform2D &p_transform) { transform = p_transform; }

	RID get_texture(CameraServer::FeedImage p_which);
	uint64_t get_texture_tex_id(CameraServer::FeedImage p_which);

	FeedDataType get_datatype() const { return datatype; }
	void set_rgb_image(const Ref<Image> &p_rgb_img);
	void set_ycbcr_image(const Ref<Image> &p_ycbcr_img);
	void set_ycbcr_images(const Ref<Image> &p_y_img, const Ref<Image> &p_cbcr_img);
	void set_external(int p_width, int p_height);

	virtual bool set_format(int p_index, const Dictionary &p_parameters);
	virtual Array get_formats() const;
	virtual FeedFormat get_format() const;

	virtual bool activate_feed();
	virtual void deactivate_feed();

	CameraFeed();
	CameraFeed(const String &p_name, FeedPosition p_position = FEED_UNSPECIFIED);
	virtual ~CameraFeed();
};

MAKE_ENUM_TYPE_INFO(CameraFeed::FeedDataType)
MAKE_ENUM_TYPE_INFO(CameraFeed::FeedPosition)
