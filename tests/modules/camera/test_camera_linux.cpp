#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/variant/variant.h"
#include "modules/camera/camera_linux.h"
#include "modules/camera/register_types.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

int added = 0;
void on_added(int) {
	added++;
}

} // namespace

TEST(CameraLinux, YuyvFramesBecomeRgb) {
	struct Case {
		uint8_t y0, u, y1, v;
		uint8_t rgb[6];
	};
	const Case cases[] = {
		{ 16, 128, 235, 128, { 0, 0, 0, 255, 255, 255 } }, // Black, then white.
		{ 81, 90, 81, 240, { 255, 0, 0, 255, 0, 0 } }, // Red.
		{ 0, 128, 255, 128, { 0, 0, 0, 255, 255, 255 } }, // Beyond the studio range clamps.
	};
	for (const Case &c : cases) {
		const uint8_t src[4] = { c.y0, c.u, c.y1, c.v };
		const Vector<uint8_t> rgb = CameraFeedLinux::yuyv_to_rgb(src, 2, 1, 4);
		ASSERT_EQ(rgb.size(), 6);
		for (int i = 0; i < 6; i++) {
			EXPECT_NEAR(rgb[i], c.rgb[i], 2) << "byte " << i;
		}
	}
	// Rows may be padded; an odd width takes one pixel of the last pair.
	const uint8_t padded[2 * 8] = { 235, 128, 16, 128, 235, 128, 9, 9, 16, 128, 235, 128, 16, 128, 9, 9 };
	const Vector<uint8_t> rgb = CameraFeedLinux::yuyv_to_rgb(padded, 3, 2, 8);
	ASSERT_EQ(rgb.size(), 18);
	EXPECT_EQ(rgb[0], 255);
	EXPECT_EQ(rgb[3], 0);
	EXPECT_EQ(rgb[6], 255);
	EXPECT_EQ(rgb[9], 0);
	EXPECT_EQ(rgb[15], 0);
}

TEST(CameraLinux, TheModuleMakesTheServerAndFindsOnlyCaptureDevices) {
	ClassDB::register_class<CameraServer>();
	ClassDB::register_class<CameraFeed>();
	initialize_camera_module(INITIALIZATION_LEVEL_CORE);
	EXPECT_EQ(CameraServer::get_platform_create_function(), nullptr);
	initialize_camera_module(INITIALIZATION_LEVEL_SCENE);
	ASSERT_NE(CameraServer::get_platform_create_function(), nullptr);

	CameraServer *server = CameraServer::create();
	CameraServer::set_platform_create_function(nullptr);
	ASSERT_NE(dynamic_cast<CameraLinux *>(server), nullptr);
	EXPECT_EQ(server->get_class(), "CameraServer"); // Scripts see the base class.

	added = 0;
	server->connect("camera_feed_added", callable_mp_static(&on_added));
	server->set_monitoring_feeds(true);
	int capture_devices = 0;
	for (const auto &entry : std::filesystem::directory_iterator("/dev")) {
		capture_devices += entry.path().filename().string().rfind("video", 0) == 0;
	}
	if (capture_devices == 0) {
		// No camera on this machine: no feeds and nothing announced.
		EXPECT_EQ(server->get_feed_count(), 0);
		EXPECT_TRUE(server->get_feeds().is_empty());
		EXPECT_EQ(added, 0);
	}
	const int found = server->get_feed_count();
	EXPECT_EQ(found, added);
	// Stopping drops the feeds; starting again finds the same devices.
	server->set_monitoring_feeds(false);
	EXPECT_FALSE(server->is_monitoring_feeds());
	server->set_monitoring_feeds(true);
	EXPECT_EQ(server->get_feed_count(), found);
	memdelete(server);
}

TEST(CameraLinux, AFeedWithoutItsDeviceStaysInactive) {
	CameraServer server;
	Ref<CameraFeedLinux> feed = memnew(CameraFeedLinux("/dev/zalvo-no-such-camera", "gone"));
	EXPECT_EQ(feed->get_name(), "gone");
	EXPECT_EQ(feed->get_datatype(), CameraFeed::FEED_NOIMAGE);
	ErrorCapture capture;
	feed->set_active(true);
	EXPECT_FALSE(feed->is_active());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message.rfind("Can't open camera /dev/zalvo-no-such-camera: ", 0), 0u);
}
