#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void ensure_names() {
	if (!StringName::is_configured()) {
		StringName::setup();
	}
}

// Identifier to object: runs on every use of an object held in a value or callable.
void BM_ObjectDB_GetInstance(benchmark::State &state) {
	ensure_names();
	std::vector<Object *> objects;
	for (int i = 0; i < 1024; i++) {
		objects.push_back(memnew(Object));
	}
	std::vector<ObjectID> ids;
	for (Object *obj : objects) {
		ids.push_back(obj->get_instance_id());
	}
	size_t i = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(ObjectDB::get_instance(ids[i++ & 1023]));
	}
	for (Object *obj : objects) {
		memdelete(obj);
	}
}
BENCHMARK(BM_ObjectDB_GetInstance)->ThreadRange(1, 8);

void BM_Object_CreateDelete(benchmark::State &state) {
	ensure_names();
	for (auto _ : state) {
		Object *obj = memnew(Object);
		benchmark::DoNotOptimize(obj);
		memdelete(obj);
	}
}
BENCHMARK(BM_Object_CreateDelete);

void BM_Ref_CopyRelease(benchmark::State &state) {
	ensure_names();
	Ref<RefCounted> held;
	held.instantiate();
	for (auto _ : state) {
		Ref<RefCounted> copy = held;
		benchmark::DoNotOptimize(copy.ptr());
	}
}
BENCHMARK(BM_Ref_CopyRelease);

void BM_Object_CastTo(benchmark::State &state) {
	ensure_names();
	Ref<WeakRef> weak;
	weak.instantiate();
	Object *obj = weak.ptr();
	for (auto _ : state) {
		benchmark::DoNotOptimize(Object::cast_to<RefCounted>(obj));
	}
}
BENCHMARK(BM_Object_CastTo);

void BM_Object_EmitUserSignal(benchmark::State &state) {
	ensure_names();
	Object *source = memnew(Object);
	source->add_user_signal(MethodInfo("tick"));
	// Targets whose method is missing are skipped, which keeps the cost on the emission itself.
	std::vector<Object *> targets;
	for (int i = 0; i < state.range(0); i++) {
		targets.push_back(memnew(Object));
		source->connect("tick", Callable(targets.back(), "missing"));
	}
	const StringName tick("tick");
	for (auto _ : state) {
		benchmark::DoNotOptimize(source->emit_signal(tick));
	}
	memdelete(source);
	for (Object *obj : targets) {
		memdelete(obj);
	}
}
BENCHMARK(BM_Object_EmitUserSignal)->Arg(0)->Arg(5)->Arg(6)->Arg(32);

class BenchTarget : public Object {
	ZVCLASS(BenchTarget, Object);

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("bump", "by"), &BenchTarget::bump);
		ClassDB::add_signal(get_class_static(), MethodInfo("tick", PropertyInfo(Variant::INT, "by")));
	}

public:
	int64_t total = 0;
	void bump(int64_t p_by) { total += p_by; }
};

void ensure_bench_class() {
	ensure_names();
	ClassDB::register_class<BenchTarget>();
}

// A call by name: method lookup through the class chain, then the binder.
void BM_Object_CallByName(benchmark::State &state) {
	ensure_bench_class();
	BenchTarget *target = memnew(BenchTarget);
	const StringName bump("bump");
	const Variant one = 1;
	const Variant *args[] = { &one };
	Callable::CallError ce;
	for (auto _ : state) {
		benchmark::DoNotOptimize(target->callp(bump, args, 1, ce));
	}
	memdelete(target);
}
BENCHMARK(BM_Object_CallByName);

// The same call with the binder looked up once.
void BM_MethodBind_Call(benchmark::State &state) {
	ensure_bench_class();
	BenchTarget *target = memnew(BenchTarget);
	MethodBind *mb = ClassDB::get_method("BenchTarget", "bump");
	const Variant one = 1;
	const Variant *args[] = { &one };
	Callable::CallError ce;
	for (auto _ : state) {
		benchmark::DoNotOptimize(mb->call(target, args, 1, ce));
	}
	memdelete(target);
}
BENCHMARK(BM_MethodBind_Call);

void BM_MethodBind_Ptrcall(benchmark::State &state) {
	ensure_bench_class();
	BenchTarget *target = memnew(BenchTarget);
	MethodBind *mb = ClassDB::get_method("BenchTarget", "bump");
	const int64_t one = 1;
	const void *args[] = { &one };
	for (auto _ : state) {
		mb->ptrcall(target, args, nullptr);
	}
	benchmark::DoNotOptimize(target->total);
	memdelete(target);
}
BENCHMARK(BM_MethodBind_Ptrcall);

// Emission of a class signal to bound methods of N receivers.
void BM_Object_EmitToBoundMethods(benchmark::State &state) {
	ensure_bench_class();
	BenchTarget *source = memnew(BenchTarget);
	std::vector<BenchTarget *> targets;
	for (int i = 0; i < state.range(0); i++) {
		targets.push_back(memnew(BenchTarget));
		source->connect("tick", Callable(targets.back(), "bump"));
	}
	const StringName tick("tick");
	const Variant one = 1;
	for (auto _ : state) {
		benchmark::DoNotOptimize(source->emit_signal(tick, one));
	}
	memdelete(source);
	for (BenchTarget *obj : targets) {
		memdelete(obj);
	}
}
BENCHMARK(BM_Object_EmitToBoundMethods)->Arg(1)->Arg(100);

} // namespace
