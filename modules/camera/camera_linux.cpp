#include "modules/camera/camera_linux.h"

#include "core/error/error_macros.h"
#include "core/io/image.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

// An ioctl that is retried when a signal interrupts it.
static int _xioctl(int p_fd, unsigned long p_request, void *p_arg) {
	int r;
	do {
		r = ioctl(p_fd, p_request, p_arg);
	} while (r == -1 && errno == EINTR);
	return r;
}

static uint8_t _clamp_byte(int p_value) {
	return (uint8_t)CLAMP(p_value, 0, 255);
}

Vector<uint8_t> CameraFeedLinux::yuyv_to_rgb(const uint8_t *p_src, int p_width, int p_height, uint32_t p_bytes_per_line) {
	Vector<uint8_t> rgb;
	rgb.resize(p_width * p_height * 3);
	uint8_t *dst = rgb.ptrw();
	for (int y = 0; y < p_height; y++) {
		const uint8_t *row = p_src + (size_t)y * p_bytes_per_line;
		for (int x = 0; x < p_width; x += 2) {
			// An odd last pixel has no pair, and so no V sample of its own.
			const int u = row[x * 2 + 1] - 128;
			const int v = x + 1 < p_width ? row[x * 2 + 3] - 128 : 0;
			for (int k = 0; k < 2 && x + k < p_width; k++) {
				// Studio-range luma, BT.601 colours in fixed point.
				const int c = (row[(x + k) * 2] - 16) * 298;
				*dst++ = _clamp_byte((c + 409 * v + 128) >> 8);
				*dst++ = _clamp_byte((c - 100 * u - 208 * v + 128) >> 8);
				*dst++ = _clamp_byte((c + 516 * u + 128) >> 8);
			}
		}
	}
	return rgb;
}

void CameraFeedLinux::_thread_func(void *p_user) {
	CameraFeedLinux *feed = (CameraFeedLinux *)p_user;
	struct pollfd pfd = { feed->fd, POLLIN, 0 };
	while (!feed->exit_thread.load()) {
		// Wakes up now and then to notice a deactivation.
		if (poll(&pfd, 1, 100) <= 0) {
			continue;
		}
		struct v4l2_buffer buf = {};
		buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
		buf.memory = V4L2_MEMORY_MMAP;
		if (_xioctl(feed->fd, VIDIOC_DQBUF, &buf) == -1) {
			if (errno == EAGAIN) {
				continue;
			}
			ERR_PRINT("Camera " + feed->device_path + " stopped delivering frames: " + String::utf8(strerror(errno)));
			break;
		}
		const size_t needed = (size_t)feed->bytes_per_line * feed->height;
		if (buf.index < (uint32_t)feed->buffers.size() && buf.bytesused >= needed) {
			const Vector<uint8_t> rgb = yuyv_to_rgb((const uint8_t *)feed->buffers[buf.index].start, feed->width, feed->height, feed->bytes_per_line);
			feed->set_rgb_image(Image::create_from_data(feed->width, feed->height, false, Image::FORMAT_RGB8, rgb));
		}
		_xioctl(feed->fd, VIDIOC_QBUF, &buf);
	}
}

void CameraFeedLinux::_release() {
	for (const Buffer &b : buffers) {
		if (b.start && b.start != MAP_FAILED) {
			munmap(b.start, b.length);
		}
	}
	buffers.clear();
	if (fd >= 0) {
		close(fd);
		fd = -1;
	}
}

bool CameraFeedLinux::activate_feed() {
	fd = open(device_path.utf8().get_data(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
	ERR_FAIL_COND_V_MSG(fd < 0, false, "Can't open camera " + device_path + ": " + String::utf8(strerror(errno)));

	// The device's current frame size, in the packed 4:2:2 form every webcam offers.
	struct v4l2_format format = {};
	format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
	if (_xioctl(fd, VIDIOC_G_FMT, &format) == -1) {
		_release();
		ERR_FAIL_V_MSG(false, "Can't read the format of camera " + device_path + ".");
	}
	format.fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
	format.fmt.pix.field = V4L2_FIELD_NONE;
	if (_xioctl(fd, VIDIOC_S_FMT, &format) == -1 || format.fmt.pix.pixelformat != V4L2_PIX_FMT_YUYV) {
		_release();
		ERR_FAIL_V_MSG(false, "Camera " + device_path + " offers no YUYV frames.");
	}
	width = (int)format.fmt.pix.width;
	height = (int)format.fmt.pix.height;
	bytes_per_line = MAX(format.fmt.pix.bytesperline, (uint32_t)width * 2);

	struct v4l2_requestbuffers request = {};
	request.count = 4;
	request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
	request.memory = V4L2_MEMORY_MMAP;
	if (_xioctl(fd, VIDIOC_REQBUFS, &request) == -1 || request.count < 2) {
		_release();
		ERR_FAIL_V_MSG(false, "Camera " + device_path + " has no stream buffers.");
	}
	for (uint32_t i = 0; i < request.count; i++) {
		struct v4l2_buffer buf = {};
		buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
		buf.memory = V4L2_MEMORY_MMAP;
		buf.index = i;
		Buffer mapped;
		if (_xioctl(fd, VIDIOC_QUERYBUF, &buf) == 0) {
			mapped.length = buf.length;
			mapped.start = mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, buf.m.offset);
		}
		if (!mapped.start || mapped.start == MAP_FAILED || _xioctl(fd, VIDIOC_QBUF, &buf) == -1) {
			buffers.push_back(mapped);
			_release();
			ERR_FAIL_V_MSG(false, "Can't map the stream buffers of camera " + device_path + ".");
		}
		buffers.push_back(mapped);
	}
	enum v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
	if (_xioctl(fd, VIDIOC_STREAMON, &type) == -1) {
		_release();
		ERR_FAIL_V_MSG(false, "Camera " + device_path + " does not start streaming.");
	}
	exit_thread.store(false);
	thread.start(_thread_func, this);
	return true;
}

void CameraFeedLinux::deactivate_feed() {
	if (thread.is_started()) {
		exit_thread.store(true);
		thread.wait_to_finish();
	}
	if (fd >= 0) {
		enum v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
		_xioctl(fd, VIDIOC_STREAMOFF, &type);
	}
	_release();
}

CameraFeedLinux::CameraFeedLinux(const String &p_device_path, const String &p_name) :
		CameraFeed(p_name),
		device_path(p_device_path) {
}

CameraFeedLinux::~CameraFeedLinux() {
	deactivate_feed();
}

// The capture devices under /dev, in name order.
static Vector<String> _video_devices() {
	Vector<String> paths;
	DIR *dir = opendir("/dev");
	if (!dir) {
		return paths;
	}
	while (struct dirent *entry = readdir(dir)) {
		if (strncmp(entry->d_name, "video", 5) == 0) {
			paths.push_back(String("/dev/") + entry->d_name);
		}
	}
	closedir(dir);
	paths.sort();
	return paths;
}

void CameraLinux::_update_feeds() {
	for (const String &path : _video_devices()) {
		const int fd = open(path.utf8().get_data(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
		if (fd < 0) {
			continue;
		}
		struct v4l2_capability caps = {};
		const bool queried = _xioctl(fd, VIDIOC_QUERYCAP, &caps) == 0;
		close(fd);
		if (!queried) {
			continue;
		}
		// Metadata nodes of the same camera lack the capture capability.
		const uint32_t device_caps = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
		if (!(device_caps & V4L2_CAP_VIDEO_CAPTURE) || !(device_caps & V4L2_CAP_STREAMING)) {
			continue;
		}
		Ref<CameraFeedLinux> feed = memnew(CameraFeedLinux(path, String::utf8((const char *)caps.card)));
		add_feed(feed);
	}
}

void CameraLinux::set_monitoring_feeds(bool p_monitoring_feeds) {
	if (p_monitoring_feeds == monitoring_feeds) {
		return;
	}
	CameraServer::set_monitoring_feeds(p_monitoring_feeds);
	if (p_monitoring_feeds) {
		_update_feeds();
		return;
	}
	while (!feeds.is_empty()) {
		Ref<CameraFeed> feed = feeds[feeds.size() - 1];
		feed->set_active(false);
		remove_feed(feed);
	}
}

CameraLinux::~CameraLinux() {
	for (const Ref<CameraFeed> &feed : feeds) {
		feed->set_active(false);
	}
}
