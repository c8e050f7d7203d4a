#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/variant/variant.h"
#include "servers/camera/camera_feed.h"
#include "servers/camera/camera_server.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every signal a test listens to lands here, in order.
std::vector<std::string> heard;

void on_added(int p_id) {
	heard.push_back("added " + std::to_string(p_id));
}
void on_removed(int p_id) {
	heard.push_back("removed " + std::to_string(p_id));
}
void on_frame() {
	heard.push_back("frame");
}
void on_format() {
	heard.push_back("format");
}

// A feed whose activation can be refused, and which counts the calls.
class TestFeed : public CameraFeed {
public:
	bool allow = true;
	int activations = 0;
	int deactivations = 0;

	virtual bool activate_feed() override {
		activations++;
		return allow;
	}
	virtual void deactivate_feed() override { deactivations++; }
};

class CameraServerTest : public testing::Test {
protected:
	MessageQueue queue;
	CameraServer *server = nullptr;

	void SetUp() override {
		ClassDB::register_class<CameraServer>();
		ClassDB::register_class<CameraFeed>();
		server = CameraServer::create();
		heard.clear();
		server->connect("camera_feed_added", callable_mp_static(&on_added));
		server->connect("camera_feed_removed", callable_mp_static(&on_removed));
	}
	void TearDown() override {
		memdelete(server);
		heard.clear();
	}

	Ref<Image> image(int p_width, int p_height) { return Image::create_empty(p_width, p_height, false, Image::FORMAT_RGB8); }
};

} // namespace

TEST_F(CameraServerTest, LookupsNeedMonitoring) {
	EXPECT_EQ(CameraServer::get_singleton(), server);
	Ref<CameraFeed> feed;
	feed.instantiate();
	ErrorCapture capture;
	server->add_feed(feed); // Adding works without monitoring and is announced.
	EXPECT_EQ(heard, std::vector<std::string>({ "added 1" }));

	EXPECT_EQ(server->get_feed_count(), 0);
	EXPECT_TRUE(server->get_feed(0).is_null());
	EXPECT_TRUE(server->get_feeds().is_empty());
	EXPECT_EQ(server->get_feed_index(1), -1);
	EXPECT_TRUE(server->get_feed_by_id(1).is_null());
	EXPECT_FALSE(server->feed_texture(1, CameraServer::FEED_RGBA_IMAGE).is_valid());
	ASSERT_EQ(capture.count(), 6u);
	for (const CapturedError &e : capture.errors) {
		EXPECT_EQ(e.message, "CameraServer is not actively monitoring feeds; call set_monitoring_feeds(true) first.");
	}
	EXPECT_EQ(capture.errors[0].error, "Condition \"!monitoring_feeds\" is true. Returning: 0");

	capture.clear();
	server->set_monitoring_feeds(true);
	EXPECT_EQ(server->get_feed_count(), 1);
	EXPECT_EQ(server->get_feed(0), feed);
	EXPECT_EQ(server->get_feeds().size(), 1);
	EXPECT_EQ(server->get_feed_by_id(1), feed);
	EXPECT_TRUE(server->get_feed_by_id(7).is_null()); // Silently none.
	EXPECT_TRUE(capture.empty());

	EXPECT_TRUE(server->get_feed(5).is_null());
	EXPECT_FALSE(server->feed_texture(7, CameraServer::FEED_RGBA_IMAGE).is_valid());
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Condition \"index == -1\" is true. Returning: RID()");
}

TEST_F(CameraServerTest, FeedIdsReuseTheSmallestFreeOne) {
	server->set_monitoring_feeds(true);
	Ref<CameraFeed> feeds[3];
	for (Ref<CameraFeed> &feed : feeds) {
		feed.instantiate();
		server->add_feed(feed);
	}
	EXPECT_EQ(feeds[0]->get_id(), 1);
	EXPECT_EQ(feeds[1]->get_id(), 2);
	EXPECT_EQ(feeds[2]->get_id(), 3);
	server->remove_feed(feeds[1]);
	server->remove_feed(feeds[1]); // Absent now: nothing happens.
	Ref<CameraFeed> next;
	next.instantiate();
	EXPECT_EQ(next->get_id(), 2);
	EXPECT_EQ(server->get_feed_index(3), 1);
	EXPECT_EQ(heard, std::vector<std::string>({ "added 1", "added 2", "added 3", "removed 2" }));

	ErrorCapture capture;
	server->add_feed(Ref<CameraFeed>());
	EXPECT_EQ(capture.count(), 1u);
}

TEST_F(CameraServerTest, ImagesReachOnlyActiveFeedsAndQueueTheirSignals) {
	Ref<CameraFeed> feed;
	feed.instantiate();
	EXPECT_EQ(feed->get_name(), "???");
	EXPECT_EQ(feed->get_datatype(), CameraFeed::FEED_RGB);
	EXPECT_EQ(feed->get_transform(), Transform2D(1, 0, 0, -1, 0, 1));
	feed->connect("frame_changed", callable_mp_static(&on_frame));
	feed->connect("format_changed", callable_mp_static(&on_format));

	feed->set_ycbcr_image(image(4, 2)); // Inactive: dropped, nothing changes.
	EXPECT_EQ(feed->get_datatype(), CameraFeed::FEED_RGB);
	EXPECT_EQ(feed->get_frame_width(), 0);

	feed->set_active(true); // No script override: activation succeeds.
	ASSERT_TRUE(feed->is_active());
	feed->set_rgb_image(image(4, 2));
	EXPECT_TRUE(heard.empty()); // Queued, not emitted yet.
	queue.flush();
	EXPECT_EQ(heard, std::vector<std::string>({ "format", "frame" }));

	heard.clear();
	feed->set_rgb_image(image(4, 2));
	queue.flush();
	EXPECT_EQ(heard, std::vector<std::string>({ "frame" }));

	heard.clear();
	feed->set_ycbcr_images(image(8, 6), image(4, 3));
	queue.flush();
	EXPECT_EQ(heard, std::vector<std::string>({ "format", "frame" }));
	EXPECT_EQ(feed->get_frame_width(), 8);
	EXPECT_EQ(feed->get_frame_height(), 6);
	EXPECT_EQ(feed->get_datatype(), CameraFeed::FEED_YCBCR_SEP);

	ErrorCapture capture;
	feed->set_rgb_image(Ref<Image>());
	EXPECT_EQ(capture.last().error, "Condition \"p_rgb_img.is_null()\" is true.");
	EXPECT_FALSE(feed->get_texture(CameraServer::FeedImage(2)).is_valid());
	EXPECT_EQ(capture.count(), 2u);
}

TEST_F(CameraServerTest, ActivationIsAskedOnceAndMayBeRefused) {
	Ref<TestFeed> feed;
	feed.instantiate();
	feed->set_active(true);
	feed->set_active(true);
	EXPECT_EQ(feed->activations, 1);
	feed->set_active(false);
	EXPECT_EQ(feed->deactivations, 1);
	EXPECT_FALSE(feed->is_active());

	feed->allow = false;
	feed->set_active(true);
	EXPECT_FALSE(feed->is_active());
	EXPECT_EQ(feed->activations, 2);
}
