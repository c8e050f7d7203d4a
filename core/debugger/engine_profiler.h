#pragma once

// A profiler written as an object: binding it registers it with the engine debugger
// under a name, and its three operations reach the script's or extension's "_toggle",
// "_add_frame" and "_tick". Native profilers derive from it and override them.

#include "core/object/ref_counted.h"
#include "core/variant/array.h"

class EngineProfiler : public RefCounted {
	ZVCLASS(EngineProfiler, RefCounted);

	String registration;

	bool _call_script(const StringName &p_method, const Variant **p_args, int p_argcount);

protected:
	static void _bind_methods();

public:
	virtual void toggle(bool p_enable, const Array &p_opts);
	virtual void add_frame(const Array &p_data);
	virtual void tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time);

	Error bind(const String &p_name);
	Error unbind();
	bool is_bound() const { return !registration.is_empty(); }

	EngineProfiler() {}
	virtual ~EngineProfiler();
};
