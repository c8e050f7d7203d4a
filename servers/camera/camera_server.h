#pragma once

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/os/mutex.h"
#include "core/templates/rid.h"
#include "core/variant/typed_array.h"

class CameraFeed;

// The registry of the machine's cameras. A platform server finds the cameras and adds one
// feed per camera; everything else looks feeds up here, which needs monitoring switched on.
class CameraServer : public Object {
	ZVCLASS(CameraServer, Object);

public:
	enum FeedImage {
		FEED_RGBA_IMAGE = 0,
		FEED_YCBCR_IMAGE = 0,
		FEED_Y_IMAGE = 0,
		FEED_CBCR_IMAGE = 1,
		FEED_IMAGES = 2,
	};

	typedef CameraServer *(*CreateFunc)();

private:
	static CameraServer *singleton;

protected:
	static CreateFunc create_func;

	Mutex mutex; // Left to platform servers, whose feeds may change from other threads.
	bool monitoring_feeds = false;
	Vector<Ref<CameraFeed>> feeds;

	static void _bind_methods();

public:
	static CameraServer *get_singleton();

	// Set by a platform module before set-up; set-up then creates its server instead of
	// the plain one.
	static void set_platform_create_function(CreateFunc p_func) { create_func = p_func; }
	static CreateFunc get_platform_create_function() { return create_func; }
	static CameraServer *create();

	virtual void set_monitoring_feeds(bool p_monitoring_feeds);
	bool is_monitoring_feeds() const { return monitoring_feeds; }

	int next_free_feed_id();
	int get_free_id() { return next_free_feed_id(); }

	int get_feed_index(int p_id);
	Ref<CameraFeed> get_feed_by_id(int p_id);

	void add_feed(const Ref<CameraFeed> &p_feed);
	void remove_feed(const Ref<CameraFeed> &p_feed);

	Ref<CameraFeed> get_feed(int p_index);
	int get_feed_count();
	TypedArray<CameraFeed> get_feeds();

	RID feed_texture(int p_id, FeedImage p_texture);

	CameraServer();
	virtual ~CameraServer();
};

MAKE_ENUM_TYPE_INFO(CameraServer::FeedImage)
