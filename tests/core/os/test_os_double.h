#pragma once

// A minimal OS for tests: fills the platform's pure operations with fixed
// answers, keeps a fake clock that delay_usec advances, and can route every
// print into memory.

#include "core/io/logger.h"
#include "core/os/memory.h"
#include "core/os/os.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

// Records everything that reaches it, split into the standard-output and the
// standard-error side. Loggers are called outside any engine lock, so it keeps
// its own.
class CaptureLogger : public Logger {
	std::mutex mutex;

public:
	std::string out;
	std::string err;

	void logv(const char *p_format, va_list p_list, bool p_err) override {
		va_list size_list;
		va_copy(size_list, p_list);
		const int size = vsnprintf(nullptr, 0, p_format, size_list);
		va_end(size_list);
		std::string text(size > 0 ? size : 0, '\0');
		vsnprintf(text.data(), text.size() + 1, p_format, p_list);
		std::lock_guard<std::mutex> lock(mutex);
		(p_err ? err : out) += text;
	}
};

class TestOS : public OS {
public:
	uint64_t now_usec = 0;
	uint64_t slept_usec = 0;
	int delay_calls = 0;
	String locale = "en";
	DateTime datetime;
	std::vector<std::string> opened;

	// Replaces the standard logger so the tests see every print; owned by the OS.
	CaptureLogger *capture() {
		CaptureLogger *logger = memnew(CaptureLogger);
		Vector<Logger *> loggers;
		loggers.push_back(logger);
		replace_logger(memnew(CompositeLogger(loggers)));
		return logger;
	}

	using OS::_frame_delay_usec;
	using OS::_pace_frame;
	using OS::_user_data_dir_from_settings;
	using OS::get_user_data_dir;

	void initialize() override {}
	void initialize_gamepads() override {}
	void attach_main_loop(MainLoop *) override {}
	void destroy_main_loop() override {}
	void finalize() override {}
	void shutdown_core() override {}
	bool has_platform_feature(const String &p_feature) override { return p_feature == "pc"; }
	Vector<String> get_video_adapter_driver_info() const override { return Vector<String>(); }
	String read_string_from_stdin(int64_t) override { return String(); }
	Vector<uint8_t> read_buffer_from_stdin(int64_t) override { return Vector<uint8_t>(); }
	Error get_entropy(uint8_t *, int) override { return OK; }
	Error execute(const String &, const Vector<String> &, String *, int *, bool, Mutex *, bool) override { return ERR_UNAVAILABLE; }
	Error create_process(const String &, const Vector<String> &, int *, bool) override { return ERR_UNAVAILABLE; }
	Error kill(const int &) override { return ERR_UNAVAILABLE; }
	bool is_process_running(const int &) const override { return false; }
	int get_process_exit_code(const int &) const override { return -1; }
	Error shell_open(const String &p_uri) override {
		opened.push_back(p_uri.utf8().get_data());
		return OK;
	}
	bool has_environment(const String &) const override { return false; }
	String get_environment(const String &) const override { return String(); }
	void set_environment(const String &, const String &) const override {}
	void unset_environment(const String &) const override {}
	String get_name() const override { return "TestOS"; }
	String get_distribution_name() const override { return "Test"; }
	String get_version() const override { return "1"; }
	MainLoop *get_main_loop() const override { return nullptr; }
	DateTime system_datetime(bool) const override { return datetime; }
	TimeZoneInfo time_zone;
	TimeZoneInfo system_time_zone() const override { return time_zone; }
	void delay_usec(uint32_t p_usec) const override {
		TestOS *self = const_cast<TestOS *>(this);
		self->now_usec += p_usec;
		self->slept_usec += p_usec;
		self->delay_calls++;
	}
	uint64_t get_ticks_usec() const override { return now_usec; }
	String get_locale() const override { return locale; }
	// Shows the name the base chose instead of a platform location.
	String get_user_data_dir(const String &p_name) const override { return p_name; }
};
