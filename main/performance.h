#pragma once

#include "core/object/class_db.h"
#include "core/templates/hash_map.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"

// The script-facing monitors of the running engine: frame rate and phase times, object
// counts and the other built-in values, plus monitors that scripts add as callables.
class Performance : public Object {
	ZVCLASS(Performance, Object);

	static Performance *singleton;

	double process_time = 0.0;
	double physics_process_time = 0.0;
	double navigation_process_time = 0.0;

	struct CustomMonitorCall {
		Callable callable;
		Vector<Variant> arguments;
	};
	HashMap<StringName, CustomMonitorCall> custom_monitors;
	uint64_t monitor_modification_time = 0;

protected:
	static void _bind_methods();

public:
	enum Monitor {
		TIME_FPS,
		TIME_PROCESS,
		TIME_PHYSICS_PROCESS,
		TIME_NAVIGATION_PROCESS,
		MEMORY_STATIC,
		MEMORY_STATIC_MAX,
		MEMORY_MESSAGE_BUFFER_MAX,
		OBJECT_COUNT,
		OBJECT_RESOURCE_COUNT,
		OBJECT_NODE_COUNT,
		OBJECT_ORPHAN_NODE_COUNT,
		RENDER_TOTAL_OBJECTS_IN_FRAME,
		RENDER_TOTAL_PRIMITIVES_IN_FRAME,
		RENDER_TOTAL_DRAW_CALLS_IN_FRAME,
		RENDER_VIDEO_MEM_USED,
		RENDER_TEXTURE_MEM_USED,
		RENDER_BUFFER_MEM_USED,
		PHYSICS_2D_ACTIVE_OBJECTS,
		PHYSICS_2D_COLLISION_PAIRS,
		PHYSICS_2D_ISLAND_COUNT,
		PHYSICS_3D_ACTIVE_OBJECTS,
		PHYSICS_3D_COLLISION_PAIRS,
		PHYSICS_3D_ISLAND_COUNT,
		AUDIO_OUTPUT_LATENCY,
		NAVIGATION_ACTIVE_MAPS,
		PIPELINE_COMPILATIONS_CANVAS = 34,
		NAVIGATION_2D_ACTIVE_MAPS = 39,
		NAVIGATION_3D_ACTIVE_MAPS = 49,
		MONITOR_MAX = 59,
	};

	enum MonitorType {
		MONITOR_TYPE_QUANTITY,
		MONITOR_TYPE_MEMORY,
		MONITOR_TYPE_TIME,
	};

	static Performance *get_singleton() { return singleton; }

	double get_monitor(Monitor p_monitor) const;
	String get_monitor_name(Monitor p_monitor) const;
	MonitorType get_monitor_type(Monitor p_monitor) const;

	void set_process_time(double p_seconds) { process_time = p_seconds; }
	void set_physics_process_time(double p_seconds) { physics_process_time = p_seconds; }
	void set_navigation_process_time(double p_seconds) { navigation_process_time = p_seconds; }

	void add_custom_monitor(const StringName &p_id, const Callable &p_callable, const Array &p_args = Array());
	void remove_custom_monitor(const StringName &p_id);
	bool has_custom_monitor(const StringName &p_id) const { return custom_monitors.has(p_id); }
	Variant get_custom_monitor(const StringName &p_id);
	uint64_t get_monitor_modification_time() const { return monitor_modification_time; }
	Array get_custom_monitor_names() const;

	Performance();
	~Performance();
};

MAKE_ENUM_TYPE_INFO(Performance::Monitor)
