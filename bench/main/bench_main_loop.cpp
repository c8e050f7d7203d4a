// Start-up, frame and shut-down costs of the engine running the sample project headless.
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "main/main.h"
#include "platform/linux/os_linux.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

bool engine_running = false;

// The sample project, headless, at a fixed frame rate so no frame waits for the clock.
bool start_sample() {
	static std::string path = ZALVO_SAMPLES_DIR "/hello";
	std::vector<const char *> args = { "--headless", "--no-header", "--quiet", "--fixed-fps", "60", "--path", path.c_str() };
	if (Main::setup("zalvo", (int)args.size(), const_cast<char **>(args.data())) != OK || Main::start() != 0) {
		return false;
	}
	OS::get_singleton()->get_main_loop()->initialize();
	return true;
}

void stop_sample() {
	OS::get_singleton()->get_main_loop()->finalize();
	Main::cleanup();
}

// Set-up, start and the first frame, then shut-down, each timed apart. The engine sets up
// once per process, so every round runs in a child process.
void BM_StartupAndShutdown(benchmark::State &state) {
	double startup_ms = 0.0;
	double shutdown_ms = 0.0;
	for (auto _ : state) {
		int fds[2];
		if (pipe(fds) != 0) {
			state.SkipWithError("pipe failed");
			return;
		}
		const pid_t pid = fork();
		if (pid == 0) {
			close(fds[0]);
			double times[2] = { -1.0, -1.0 };
			const auto t0 = std::chrono::steady_clock::now();
			if (start_sample()) {
				Main::iteration();
				const auto t1 = std::chrono::steady_clock::now();
				stop_sample();
				const auto t2 = std::chrono::steady_clock::now();
				times[0] = std::chrono::duration<double, std::milli>(t1 - t0).count();
				times[1] = std::chrono::duration<double, std::milli>(t2 - t1).count();
			}
			ssize_t written = write(fds[1], times, sizeof(times));
			_exit(written == sizeof(times) ? 0 : 1);
		}
		close(fds[1]);
		double times[2] = { -1.0, -1.0 };
		const ssize_t got = read(fds[0], times, sizeof(times));
		close(fds[0]);
		int status = 0;
		waitpid(pid, &status, 0);
		if (got != sizeof(times) || times[0] < 0) {
			state.SkipWithError("start-up failed");
			return;
		}
		startup_ms += times[0];
		shutdown_ms += times[1];
	}
	state.counters["startup_to_first_frame_ms"] = benchmark::Counter(startup_ms, benchmark::Counter::kAvgIterations);
	state.counters["shutdown_ms"] = benchmark::Counter(shutdown_ms, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartupAndShutdown)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// One empty main-loop frame.
void BM_MainIteration(benchmark::State &state) {
	if (!engine_running) {
		engine_running = start_sample();
		if (!engine_running) {
			state.SkipWithError("set-up failed");
			return;
		}
	}
	for (auto _ : state) {
		benchmark::DoNotOptimize(Main::iteration());
	}
}
BENCHMARK(BM_MainIteration)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
	OS_Linux os;
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	if (engine_running) {
		stop_sample();
	}
	return 0;
}
