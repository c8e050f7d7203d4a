#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/object/object.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void ensure_names() {
	if (!StringName::is_configured()) {
		StringName::setup();
	}
}

class BenchQueueTarget : public Object {
public:
	int64_t total = 0;
	void hit() { total++; }
	void hit2(int64_t p_a, int64_t p_b) { total += p_a + p_b; }
	void hit8(int64_t p_a, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t p_h) { total += p_a + p_h; }
};

constexpr int BATCH = 256;

// One deferred call: push it (callable and argument copies written into the page),
// then run it at the flush (object check, conversion, call, release). Arg 0 is the
// argument count.
void BM_MessageQueue_PushFlush(benchmark::State &state) {
	ensure_names();
	BenchQueueTarget *target = memnew(BenchQueueTarget);
	const int argcount = int(state.range(0));
	Callable callable;
	switch (argcount) {
		case 0:
			callable = callable_mp(target, &BenchQueueTarget::hit);
			break;
		case 2:
			callable = callable_mp(target, &BenchQueueTarget::hit2);
			break;
		default:
			callable = callable_mp(target, &BenchQueueTarget::hit8);
			break;
	}
	std::vector<Variant> values(argcount, Variant(int64_t(1)));
	std::vector<const Variant *> args;
	for (const Variant &v : values) {
		args.push_back(&v);
	}

	CallQueue queue;
	for (auto _ : state) {
		for (int i = 0; i < BATCH; i++) {
			queue.push_callablep(callable, args.data(), argcount);
		}
		queue.flush();
	}
	state.SetItemsProcessed(state.iterations() * BATCH);
	benchmark::DoNotOptimize(target->total);
	callable = Callable();
	memdelete(target);
}
BENCHMARK(BM_MessageQueue_PushFlush)->Arg(0)->Arg(2)->Arg(8);

} // namespace
