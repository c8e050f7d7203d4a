#pragma once

// A profiler written as an object: binding it registers it with the engine debugger
// under a name, and its three operations reach the script's or extension's "_toggle",
// "_add_frame" and "_tick". Native profilers derive from it and override them.

#include "core/extension/script_extension_virtual.h"
#include "core/object/ref_counted.h"
#include "core/variant/array.h"

class EngineProfiler : public RefCounted {
	ZVCLASS(EngineProfiler, RefCounted);

	String registration;

protected:
	static void _bind_methods();

	// Each operation reaches the script instance first, then the extension class; with
	// neither the call does nothing.
	ZVVIRTUAL(_toggle, ZVVIRTUAL_OPTIONAL, void(bool, const Array &))
	ZVVIRTUAL(_add_frame, ZVVIRTUAL_OPTIONAL, void(const Array &))
	ZVVIRTUAL(_tick, ZVVIRTUAL_OPTIONAL, void(double, double, double, double))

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
