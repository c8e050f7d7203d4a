#pragma once

#include "core/os/thread.h"
#include "servers/camera/camera_feed.h"
#include "servers/camera/camera_server.h"

#include <atomic>

// A Video4Linux capture device. Active, it streams frames from the device's memory-mapped
// buffers on a thread of its own and hands each one to the feed as an RGB image.
class CameraFeedLinux : public CameraFeed {
	String device_path;
	int fd = -1;
	struct Buffer {
		void *start = nullptr;
		size_t length = 0;
	};
	Vector<Buffer> buffers;
	int width = 0;
	int height = 0;
	uint32_t bytes_per_line = 0;

	Thread thread;
	std::atomic<bool> exit_thread = false;

	static void _thread_func(void *p_user);
	void _release();

public:
	// Packed 4:2:2 luma and chroma (Y0 U Y1 V per two pixels) to 8-bit RGB, row by row.
	static Vector<uint8_t> yuyv_to_rgb(const uint8_t *p_src, int p_width, int p_height, uint32_t p_bytes_per_line);

	String get_device_path() const { return device_path; }

	virtual bool activate_feed() override;
	virtual void deactivate_feed() override;

	CameraFeedLinux(const String &p_device_path, const String &p_name);
	virtual ~CameraFeedLinux();
};

// The camera server of Linux: when monitoring starts it looks for capture devices under
// /dev and adds one feed per device; when it stops the feeds go again.
class CameraLinux : public CameraServer {
	void _update_feeds();

public:
	virtual void set_monitoring_feeds(bool p_monitoring_feeds) override;

	CameraLinux() {}
	virtual ~CameraLinux();
};
