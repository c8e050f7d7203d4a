#include "core/debugger/engine_profiler.h"

#include "core/debugger/engine_debugger.h"
#include "core/object/class_db.h"

void EngineProfiler::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::add_virtual_method(cls, MethodInfo("_toggle", PropertyInfo(Variant::BOOL, "enable"), PropertyInfo(Variant::ARRAY, "options")), true, { "enable", "options" });
	ClassDB::add_virtual_method(cls, MethodInfo("_add_frame", PropertyInfo(Variant::ARRAY, "data")), true, { "data" });
	ClassDB::add_virtual_method(cls, MethodInfo("_tick", PropertyInfo(Variant::FLOAT, "frame_time"), PropertyInfo(Variant::FLOAT, "process_time"), PropertyInfo(Variant::FLOAT, "physics_time"), PropertyInfo(Variant::FLOAT, "physics_frame_time")), true, { "frame_time", "process_time", "physics_time", "physics_frame_time" });
}

void EngineProfiler::toggle(bool p_enable, const Array &p_opts) {
	_zvvirtual__toggle_call(nullptr, p_enable, p_opts);
}

void EngineProfiler::add_frame(const Array &p_data) {
	_zvvirtual__add_frame_call(nullptr, p_data);
}

void EngineProfiler::tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	_zvvirtual__tick_call(nullptr, p_frame_time, p_process_time, p_physics_time, p_physics_frame_time);
}

static void _profiler_toggle(void *p_user, bool p_enable, const Array &p_opts) {
	static_cast<EngineProfiler *>(p_user)->toggle(p_enable, p_opts);
}

static void _profiler_add(void *p_user, const Array &p_data) {
	static_cast<EngineProfiler *>(p_user)->add_frame(p_data);
}

static void _profiler_tick(void *p_user, double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	static_cast<EngineProfiler *>(p_user)->tick(p_frame_time, p_process_time, p_physics_time, p_physics_frame_time);
}

Error EngineProfiler::bind(const String &p_name) {
	ERR_FAIL_COND_V(is_bound(), ERR_ALREADY_IN_USE);
	EngineDebugger::Profiler prof(this, _profiler_toggle, _profiler_add, _profiler_tick);
	if (EngineDebugger::has_profiler(p_name)) {
		// The registry reports the taken name. Recording it here would make a later
		// unbind remove the other profiler's registration.
		EngineDebugger::register_profiler(p_name, prof);
		return ERR_ALREADY_IN_USE;
	}
	registration = p_name;
	EngineDebugger::register_profiler(p_name, prof);
	return OK;
}

Error EngineProfiler::unbind() {
	ERR_FAIL_COND_V(!is_bound(), ERR_UNCONFIGURED);
	EngineDebugger::unregister_profiler(registration);
	registration.clear();
	return OK;
}

EngineProfiler::~EngineProfiler() {
	if (is_bound()) {
		unbind();
	}
}
