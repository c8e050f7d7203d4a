#include "servers/camera/camera_server.h"

#include "core/object/class_db.h"
#include "core/os/memory.h"
#include "core/string/print_string.h"
#include "servers/camera/camera_feed.h"

CameraServer *CameraServer::singleton = nullptr;
CameraServer::CreateFunc CameraServer::create_func = nullptr;

CameraServer *CameraServer::get_singleton() {
	return singleton;
}

CameraServer *CameraServer::create() {
	if (create_func) {
		return create_func();
	}
	return memnew(CameraServer);
}

void CameraServer::set_monitoring_feeds(bool p_monitoring_feeds) {
	monitoring_feeds = p_monitoring_feeds;
}

int CameraServer::next_free_feed_id() {
	int id = 1;
	bool taken = true;
	while (taken) {
		taken = false;
		for (const Ref<CameraFeed> &feed : feeds) {
			if (feed->get_id() == id) {
				taken = true;
				id++;
				break;
			}
		}
	}
	return id;
}

#define MONITORING_MESSAGE "CameraServer is not actively monitoring feeds; call set_monitoring_feeds(true) first."

int CameraServer::get_feed_index(int p_id) {
	ERR_FAIL_COND_V_MSG(!monitoring_feeds, -1, MONITORING_MESSAGE);
	for (int i = 0; i < feeds.size(); i++) {
		if (feeds[i]->get_id() == p_id) {
			return i;
		}
	}
	return -1;
}

Ref<CameraFeed> CameraServer::get_feed_by_id(int p_id) {
	ERR_FAIL_COND_V_MSG(!monitoring_feeds, nullptr, MONITORING_MESSAGE);
	const int index = get_feed_index(p_id);
	if (index == -1) {
		return nullptr;
	}
	return feeds[index];
}

void CameraServer::add_feed(const Ref<CameraFeed> &p_feed) {
	ERR_FAIL_COND(p_feed.is_null());
	feeds.push_back(p_feed);
	print_verbose("CameraServer: Registered camera " + p_feed->get_name() + " with ID " + String::num_int64(p_feed->get_id()) + " and position " + String::num_int64(p_feed->get_position()) + " at index " + String::num_int64(feeds.size() - 1));
	emit_signal(StringName("camera_feed_added"), p_feed->get_id());
}

void CameraServer::remove_feed(const Ref<CameraFeed> &p_feed) {
	for (int i = 0; i < feeds.size(); i++) {
		if (feeds[i] == p_feed) {
			const int id = p_feed->get_id();
			print_verbose("CameraServer: Removed camera " + p_feed->get_name() + " with ID " + String::num_int64(id) + " and position " + String::num_int64(p_feed->get_position()));
			feeds.remove_at(i);
			emit_signal(StringName("camera_feed_removed"), id);
			return;
		}
	}
}

Ref<CameraFeed> CameraServer::get_feed(int p_index) {
	ERR_FAIL_COND_V_MSG(!monitoring_feeds, nullptr, MONITORING_MESSAGE);
	ERR_FAIL_INDEX_V(p_index, feeds.size(), nullptr);
	return feeds[p_index];
}

int CameraServer::get_feed_count() {
	ERR_FAIL_COND_V_MSG(!monitoring_feeds, 0, MONITORING_MESSAGE);
	return feeds.size();
}

TypedArray<CameraFeed> CameraServer::get_feeds() {
	ERR_FAIL_COND_V_MSG(!monitoring_feeds, {}, MONITORING_MESSAGE);
	TypedArray<CameraFeed> result;
	for (const Ref<CameraFeed> &feed : feeds) {
		result.push_back(feed);
	}
	return result;
}

RID CameraServer::feed_texture(int p_id, FeedImage p_texture) {
	ERR_FAIL_COND_V_MSG(!monitoring_feeds, RID(), MONITORING_MESSAGE);
	const int index = get_feed_index(p_id);
	ERR_FAIL_COND_V(index == -1, RID());
	return feeds[index]->get_texture(p_texture);
}

void CameraServer::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_monitoring_feeds", "is_monitoring_feeds"), &CameraServer::set_monitoring_feeds);
	ClassDB::bind_method(D_METHOD("is_monitoring_feeds"), &CameraServer::is_monitoring_feeds);
	ClassDB::bind_method(D_METHOD("get_feed", "index"), &CameraServer::get_feed);
	ClassDB::bind_method(D_METHOD("get_feed_count"), &CameraServer::get_feed_count);
	ClassDB::bind_method(D_METHOD("feeds"), &CameraServer::get_feeds);
	ClassDB::bind_method(D_METHOD("add_feed", "feed"), &CameraServer::add_feed);
	ClassDB::bind_method(D_METHOD("remove_feed", "feed"), &CameraServer::remove_feed);

	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "monitoring_feeds"), "set_monitoring_feeds", "is_monitoring_feeds");

	ClassDB::add_signal(cls, MethodInfo("camera_feed_added", PropertyInfo(Variant::INT, "id")));
	ClassDB::add_signal(cls, MethodInfo("camera_feed_removed", PropertyInfo(Variant::INT, "id")));
	ClassDB::add_signal(cls, MethodInfo("camera_feeds_updated"));

	const StringName feed_image = "FeedImage";
	ClassDB::bind_integer_constant(cls, feed_image, "FEED_RGBA_IMAGE", FEED_RGBA_IMAGE);
	ClassDB::bind_integer_constant(cls, feed_image, "FEED_YCBCR_IMAGE", FEED_YCBCR_IMAGE);
	ClassDB::bind_integer_constant(cls, feed_image, "FEED_Y_IMAGE", FEED_Y_IMAGE);
	ClassDB::bind_integer_constant(cls, feed_image, "FEED_CBCR_IMAGE", FEED_CBCR_IMAGE);
}

CameraServer::CameraServer() {
	singleton = this;
}

CameraServer::~CameraServer() {
	feeds.clear();
	if (singleton == this) {
		singleton = nullptr;
	}
}
