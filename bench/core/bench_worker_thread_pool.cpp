#include "core/object/worker_thread_pool.h"
#include "core/string/string_name.h"

#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <thread>
#include <vector>

namespace {

// Pools are engine objects: their class names need the name table.
WorkerThreadPool *make_pool() {
	if (!StringName::is_configured()) {
		StringName::setup();
	}
	WorkerThreadPool *pool = memnew(WorkerThreadPool(false));
	pool->init((int)std::thread::hardware_concurrency(), 0.3f);
	return pool;
}

constexpr uint32_t ELEMENTS = 1000000;

// Trivial per-element work: one store, so the cost measured is the hand-out.
struct Work {
	std::vector<uint32_t> out;
	Work() :
			out(ELEMENTS) {}
};

void element(void *p_userdata, uint32_t p_index) {
	static_cast<Work *>(p_userdata)->out[p_index] = p_index * 3u;
}

uint32_t worker_count() {
	const uint32_t n = std::thread::hardware_concurrency();
	return n == 0 ? 4 : n;
}

// Group task over 10^6 elements, handed out in runs by the atomic counter.
// Arg 0 is the number of pool tasks (-1: one per worker).
void BM_WorkerPoolGroupTask(benchmark::State &state) {
	WorkerThreadPool *pool = make_pool();
	Work work;
	for (auto _ : state) {
		const WorkerThreadPool::GroupID id = pool->add_native_group_task(&element, &work, ELEMENTS, (int)state.range(0), true);
		pool->wait_for_group_task_completion(id);
		benchmark::DoNotOptimize(work.out.data());
	}
	state.SetItemsProcessed(state.iterations() * ELEMENTS);
	memdelete(pool);
}
BENCHMARK(BM_WorkerPoolGroupTask)->Arg(-1)->Arg(4)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same work split into equal contiguous ranges over fresh std::threads.
void BM_StdThreadSplit(benchmark::State &state) {
	const uint32_t threads = worker_count();
	Work work;
	for (auto _ : state) {
		std::vector<std::thread> pool;
		const uint32_t chunk = (ELEMENTS + threads - 1) / threads;
		for (uint32_t t = 0; t < threads; t++) {
			pool.emplace_back([&work, t, chunk]() {
				const uint32_t end = MIN(ELEMENTS, (t + 1) * chunk);
				for (uint32_t i = t * chunk; i < end; i++) {
					element(&work, i);
				}
			});
		}
		for (std::thread &th : pool) {
			th.join();
		}
		benchmark::DoNotOptimize(work.out.data());
	}
	state.SetItemsProcessed(state.iterations() * ELEMENTS);
}
BENCHMARK(BM_StdThreadSplit)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same work through oneTBB's parallel_for: per element, as the pool hands it out,
// and with TBB's own range splitting.
void BM_TBBParallelForEach(benchmark::State &state) {
	Work work;
	for (auto _ : state) {
		tbb::parallel_for(0u, ELEMENTS, [&work](uint32_t i) { element(&work, i); });
		benchmark::DoNotOptimize(work.out.data());
	}
	state.SetItemsProcessed(state.iterations() * ELEMENTS);
}
BENCHMARK(BM_TBBParallelForEach)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TBBParallelForRange(benchmark::State &state) {
	Work work;
	for (auto _ : state) {
		tbb::parallel_for(tbb::blocked_range<uint32_t>(0, ELEMENTS), [&work](const tbb::blocked_range<uint32_t> &r) {
			for (uint32_t i = r.begin(); i != r.end(); i++) {
				element(&work, i);
			}
		});
		benchmark::DoNotOptimize(work.out.data());
	}
	state.SetItemsProcessed(state.iterations() * ELEMENTS);
}
BENCHMARK(BM_TBBParallelForRange)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline on one thread.
void BM_SingleThreadLoop(benchmark::State &state) {
	Work work;
	for (auto _ : state) {
		for (uint32_t i = 0; i < ELEMENTS; i++) {
			element(&work, i);
		}
		benchmark::DoNotOptimize(work.out.data());
	}
	state.SetItemsProcessed(state.iterations() * ELEMENTS);
}
BENCHMARK(BM_SingleThreadLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

// One thread making the same calls the pool makes: through the function pointer.
void BM_SingleThreadCalls(benchmark::State &state) {
	Work work;
	void (*func)(void *, uint32_t) = &element;
	benchmark::DoNotOptimize(func);
	for (auto _ : state) {
		for (uint32_t i = 0; i < ELEMENTS; i++) {
			func(&work, i);
		}
		benchmark::DoNotOptimize(work.out.data());
	}
	state.SetItemsProcessed(state.iterations() * ELEMENTS);
}
BENCHMARK(BM_SingleThreadCalls)->Unit(benchmark::kMillisecond)->UseRealTime();

// Heavy elements: each does a few microseconds of arithmetic, so the hand-out cost
// vanishes and what counts is how evenly the work is spread.
constexpr uint32_t HEAVY_ELEMENTS = 20000;

void heavy_element(void *p_userdata, uint32_t p_index) {
	double x = p_index;
	for (int i = 0; i < 2000; i++) {
		x = x * 1.0000001 + 0.5;
	}
	static_cast<std::vector<double> *>(p_userdata)->at(p_index) = x;
}

void BM_WorkerPoolGroupTaskHeavy(benchmark::State &state) {
	WorkerThreadPool *pool = make_pool();
	std::vector<double> out(HEAVY_ELEMENTS);
	for (auto _ : state) {
		const WorkerThreadPool::GroupID id = pool->add_native_group_task(&heavy_element, &out, HEAVY_ELEMENTS, -1, true);
		pool->wait_for_group_task_completion(id);
		benchmark::DoNotOptimize(out.data());
	}
	state.SetItemsProcessed(state.iterations() * HEAVY_ELEMENTS);
	memdelete(pool);
}
BENCHMARK(BM_WorkerPoolGroupTaskHeavy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TBBParallelForEachHeavy(benchmark::State &state) {
	std::vector<double> out(HEAVY_ELEMENTS);
	for (auto _ : state) {
		tbb::parallel_for(0u, HEAVY_ELEMENTS, [&out](uint32_t i) { heavy_element(&out, i); });
		benchmark::DoNotOptimize(out.data());
	}
	state.SetItemsProcessed(state.iterations() * HEAVY_ELEMENTS);
}
BENCHMARK(BM_TBBParallelForEachHeavy)->Unit(benchmark::kMillisecond)->UseRealTime();

void count_task(void *p_userdata) {
	static_cast<std::atomic<uint32_t> *>(p_userdata)->fetch_add(1, std::memory_order_relaxed);
}

// Posting and reclaiming small single tasks: the cost of the scheduling itself.
void BM_WorkerPoolSingleTasks(benchmark::State &state) {
	WorkerThreadPool *pool = make_pool();
	std::atomic<uint32_t> counter = 0;
	std::vector<WorkerThreadPool::TaskID> ids(256);
	for (auto _ : state) {
		for (WorkerThreadPool::TaskID &id : ids) {
			id = pool->add_native_task(&count_task, &counter, true);
		}
		for (WorkerThreadPool::TaskID id : ids) {
			pool->wait_for_task_completion(id);
		}
	}
	state.SetItemsProcessed(state.iterations() * ids.size());
	memdelete(pool);
}
BENCHMARK(BM_WorkerPoolSingleTasks)->UseRealTime();

} // namespace
