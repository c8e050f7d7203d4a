#pragma once

// Doubles for the debugger tests: a message transport that keeps everything in memory,
// a script language whose break state the test sets, and a fixture that starts from a
// clean engine debugger with a fake clock and captured output.

#include "core/debugger/engine_debugger.h"
#include "core/debugger/remote_debugger_peer.h"
#include "core/debugger/script_debugger.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "tests/core/object/test_script_language_common.h"
#include "tests/core/os/test_os_double.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <string>
#include <vector>

// An Array of the given values, in order.
template <typename... Args>
Array arr(Args... p_args) {
	Array a;
	(a.push_back(Variant(p_args)), ...);
	return a;
}

// Everything put is kept in `sent`; `incoming` is what the game will receive.
class FakePeer : public RemoteDebuggerPeer {
public:
	bool connected = true;
	bool blocking = true;
	// put_message refuses once this many messages were accepted.
	int accept_limit = 1 << 30;
	int refused = 0;
	std::vector<Array> sent;
	List<Array> incoming;
	// Runs on every poll, so a test can answer a break while it waits.
	std::function<void(FakePeer &)> on_poll;
	std::function<void(FakePeer &, const Array &)> on_put;

	bool is_peer_connected() override { return connected; }
	int get_max_message_size() const override { return 1 << 20; }
	bool has_message() override { return !incoming.is_empty(); }
	Error put_message(const Array &p_arr) override {
		if ((int)sent.size() >= accept_limit) {
			refused++;
			return ERR_OUT_OF_MEMORY;
		}
		sent.push_back(p_arr);
		if (on_put) {
			on_put(*this, p_arr);
		}
		return OK;
	}
	Array get_message() override {
		Array a = incoming.front()->get();
		incoming.pop_front();
		return a;
	}
	void close() override {}
	void poll() override {
		if (on_poll) {
			on_poll(*this);
		}
	}
	bool supports_blocking() override { return blocking; }

	// Queues [name, thread, data] for the game.
	void queue(const String &p_name, const Array &p_data = Array(), int64_t p_thread = Thread::MAIN_ID) {
		Array msg;
		msg.push_back(p_name);
		msg.push_back(p_thread);
		msg.push_back(p_data);
		incoming.push_back(msg);
	}

	// The sent messages with the given name, in order (their data arrays).
	std::vector<Array> named(const std::string &p_name) const {
		std::vector<Array> out;
		for (const Array &m : sent) {
			if (S(m[0]) == p_name) {
				out.push_back(m[2]);
			}
		}
		return out;
	}
	std::vector<std::string> names() const {
		std::vector<std::string> out;
		for (const Array &m : sent) {
			out.push_back(S(m[0]));
		}
		return out;
	}
};

// A language stopped at a break: the test fills its stack, variables and error text.
class BreakLang : public TLang {
public:
	String error = "Breakpoint";
	int reload_all_count = 0;
	std::vector<Array> reloads;
	std::vector<ScriptInstance *> instances;
	std::vector<ProfilingInfo> frame_data;
	std::vector<ProfilingInfo> accumulated_data;
	int profiling_starts = 0;
	int profiling_stops = 0;
	std::vector<bool> save_native_calls;
	String parsed;

	String debug_get_error() const override { return error; }
	ScriptInstance *debug_get_stack_level_instance(int p_level) override {
		return p_level >= 0 && p_level < (int)instances.size() ? instances[p_level] : nullptr;
	}
	String debug_parse_stack_level_expression(int p_level, const String &p_expression, int, int) override {
		parsed = p_expression;
		return "value of " + p_expression + " at " + String::num_int64(p_level);
	}
	void reload_all_scripts() override { reload_all_count++; }
	void reload_scripts(const Array &p_scripts, bool) override { reloads.push_back(p_scripts); }
	void profiling_start() override { profiling_starts++; }
	void profiling_stop() override { profiling_stops++; }
	void profiling_set_save_native_calls(bool p_enable) override { save_native_calls.push_back(p_enable); }
	static int _copy(const std::vector<ProfilingInfo> &p_from, ProfilingInfo *p_to, int p_max) {
		int n = 0;
		for (; n < (int)p_from.size() && n < p_max; n++) {
			p_to[n] = p_from[n];
		}
		return n;
	}
	int profiling_get_accumulated_data(ProfilingInfo *p_info, int p_max) override { return _copy(accumulated_data, p_info, p_max); }
	int profiling_get_frame_data(ProfilingInfo *p_info, int p_max) override { return _copy(frame_data, p_info, p_max); }

	void set_stack(const std::vector<std::tuple<std::string, std::string, int>> &p_frames) {
		stack.clear();
		for (const auto &f : p_frames) {
			ScriptStackEntry e;
			e.file = String::utf8(std::get<0>(f).c_str());
			e.func = String::utf8(std::get<1>(f).c_str());
			e.line = std::get<2>(f);
			stack.push_back(e);
		}
	}
};

class DebuggerFixture : public testing::Test {
protected:
	TestOS *os = nullptr;
	CaptureLogger *logger = nullptr;

	void SetUp() override {
		Thread::adopt_main_thread();
		register_script_test_classes();
		EngineDebugger::deinitialize();
		os = new TestOS;
		logger = os->capture();
		// A fake clock that starts well past zero, as a running process would.
		os->now_usec = 10'000'000;
	}

	void TearDown() override {
		EngineDebugger::deinitialize();
		while (ScriptLanguageRegistry::get_language_count() > 0) {
			ScriptLanguageRegistry::unregister_language(ScriptLanguageRegistry::get_language(0));
		}
		delete os;
		os = nullptr;
	}

	// The printed lines since the last call, split at line feeds.
	std::vector<std::string> take_lines() {
		std::vector<std::string> lines;
		std::string cur;
		for (char c : logger->out) {
			if (c == '\n') {
				lines.push_back(cur);
				cur.clear();
			} else {
				cur += c;
			}
		}
		if (!cur.empty()) {
			lines.push_back(cur);
		}
		logger->out.clear();
		return lines;
	}
};
