#include "main/performance.h"

#include "core/config/engine.h"
#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/os/os.h"

Performance *Performance::singleton = nullptr;

namespace {

const char *const monitor_names[Performance::MONITOR_MAX] = {
	"time/fps", "time/process", "time/physics_process", "time/navigation_process",
	"memory/static", "memory/static_max", "memory/msg_buf_max",
	"object/objects", "object/resources", "object/nodes", "object/orphan_nodes",
	"raster/total_objects_drawn", "raster/total_primitives_drawn", "raster/total_draw_calls",
	"video/video_mem", "video/texture_mem", "video/buffer_mem",
	"physics_2d/active_objects", "physics_2d/collision_pairs", "physics_2d/islands",
	"physics_3d/active_objects", "physics_3d/collision_pairs", "physics_3d/islands",
	"audio/driver/output_latency",
	"navigation/active_maps", "navigation/regions", "navigation/agents", "navigation/links", "navigation/polygons",
	"navigation/edges", "navigation/edges_merged", "navigation/edges_connected", "navigation/edges_free", "navigation/obstacles",
	"pipeline/compilations_canvas", "pipeline/compilations_mesh", "pipeline/compilations_surface", "pipeline/compilations_draw", "pipeline/compilations_specialization",
	"navigation_2d/active_maps", "navigation_2d/regions", "navigation_2d/agents", "navigation_2d/links", "navigation_2d/polygons",
	"navigation_2d/edges", "navigation_2d/edges_merged", "navigation_2d/edges_connected", "navigation_2d/edges_free", "navigation_2d/obstacles",
	"navigation_3d/active_maps", "navigation_3d/regions", "navigation_3d/agents", "navigation_3d/links", "navigation_3d/polygons",
	"navigation_3d/edges", "navigation_3d/edges_merged", "navigation_3d/edges_connected", "navigation_3d/edges_free", "navigation_3d/obstacles",
};

const char *const monitor_constants[Performance::MONITOR_MAX] = {
	"TIME_FPS", "TIME_PROCESS", "TIME_PHYSICS_PROCESS", "TIME_NAVIGATION_PROCESS",
	"MEMORY_STATIC", "MEMORY_STATIC_MAX", "MEMORY_MESSAGE_BUFFER_MAX",
	"OBJECT_COUNT", "OBJECT_RESOURCE_COUNT", "OBJECT_NODE_COUNT", "OBJECT_ORPHAN_NODE_COUNT",
	"RENDER_TOTAL_OBJECTS_IN_FRAME", "RENDER_TOTAL_PRIMITIVES_IN_FRAME", "RENDER_TOTAL_DRAW_CALLS_IN_FRAME",
	"RENDER_VIDEO_MEM_USED", "RENDER_TEXTURE_MEM_USED", "RENDER_BUFFER_MEM_USED",
	"PHYSICS_2D_ACTIVE_OBJECTS", "PHYSICS_2D_COLLISION_PAIRS", "PHYSICS_2D_ISLAND_COUNT",
	"PHYSICS_3D_ACTIVE_OBJECTS", "PHYSICS_3D_COLLISION_PAIRS", "PHYSICS_3D_ISLAND_COUNT",
	"AUDIO_OUTPUT_LATENCY",
	"NAVIGATION_ACTIVE_MAPS", "NAVIGATION_REGION_COUNT", "NAVIGATION_AGENT_COUNT", "NAVIGATION_LINK_COUNT", "NAVIGATION_POLYGON_COUNT",
	"NAVIGATION_EDGE_COUNT", "NAVIGATION_EDGE_MERGE_COUNT", "NAVIGATION_EDGE_CONNECTION_COUNT", "NAVIGATION_EDGE_FREE_COUNT", "NAVIGATION_OBSTACLE_COUNT",
	"PIPELINE_COMPILATIONS_CANVAS", "PIPELINE_COMPILATIONS_MESH", "PIPELINE_COMPILATIONS_SURFACE", "PIPELINE_COMPILATIONS_DRAW", "PIPELINE_COMPILATIONS_SPECIALIZATION",
	"NAVIGATION_2D_ACTIVE_MAPS", "NAVIGATION_2D_REGION_COUNT", "NAVIGATION_2D_AGENT_COUNT", "NAVIGATION_2D_LINK_COUNT", "NAVIGATION_2D_POLYGON_COUNT",
	"NAVIGATION_2D_EDGE_COUNT", "NAVIGATION_2D_EDGE_MERGE_COUNT", "NAVIGATION_2D_EDGE_CONNECTION_COUNT", "NAVIGATION_2D_EDGE_FREE_COUNT", "NAVIGATION_2D_OBSTACLE_COUNT",
	"NAVIGATION_3D_ACTIVE_MAPS", "NAVIGATION_3D_REGION_COUNT", "NAVIGATION_3D_AGENT_COUNT", "NAVIGATION_3D_LINK_COUNT", "NAVIGATION_3D_POLYGON_COUNT",
	"NAVIGATION_3D_EDGE_COUNT", "NAVIGATION_3D_EDGE_MERGE_COUNT", "NAVIGATION_3D_EDGE_CONNECTION_COUNT", "NAVIGATION_3D_EDGE_FREE_COUNT", "NAVIGATION_3D_OBSTACLE_COUNT",
};

} // namespace

double Performance::get_monitor(Monitor p_monitor) const {
	switch (p_monitor) {
		case TIME_FPS:
			return Engine::get_singleton() ? Engine::get_singleton()->get_frames_per_second() : 0.0;
		case TIME_PROCESS:
			return process_time;
		case TIME_PHYSICS_PROCESS:
			return physics_process_time;
		case TIME_NAVIGATION_PROCESS:
			return navigation_process_time;
		case OBJECT_COUNT:
			return (double)ObjectDB::live_object_count();
		case OBJECT_RESOURCE_COUNT:
			return (double)ResourceCache::entry_count();
		default:
			// Scene, rendering, physics, audio and navigation values read 0 until their
			// servers exist; the static memory figures are 0 in this run-time.
			return 0.0;
	}
}

String Performance::get_monitor_name(Monitor p_monitor) const {
	ERR_FAIL_INDEX_V(p_monitor, MONITOR_MAX, String());
	return monitor_names[p_monitor];
}

Performance::MonitorType Performance::get_monitor_type(Monitor p_monitor) const {
	ERR_FAIL_INDEX_V(p_monitor, MONITOR_MAX, MONITOR_TYPE_QUANTITY);
	switch (p_monitor) {
		case TIME_PROCESS:
		case TIME_PHYSICS_PROCESS:
		case TIME_NAVIGATION_PROCESS:
		case AUDIO_OUTPUT_LATENCY:
			return MONITOR_TYPE_TIME;
		case MEMORY_STATIC:
		case MEMORY_STATIC_MAX:
		case MEMORY_MESSAGE_BUFFER_MAX:
		case RENDER_VIDEO_MEM_USED:
		case RENDER_TEXTURE_MEM_USED:
		case RENDER_BUFFER_MEM_USED:
			return MONITOR_TYPE_MEMORY;
		default:
			return MONITOR_TYPE_QUANTITY;
	}
}

void Performance::add_custom_monitor(const StringName &p_id, const Callable &p_callable, const Array &p_args) {
	ERR_FAIL_COND_MSG(has_custom_monitor(p_id), "Custom monitor with id '" + String(p_id) + "' already exists.");
	CustomMonitorCall call;
	call.callable = p_callable;
	for (int i = 0; i < p_args.size(); i++) {
		call.arguments.push_back(p_args[i]);
	}
	custom_monitors.insert(p_id, call);
	monitor_modification_time = OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 0;
}

void Performance::remove_custom_monitor(const StringName &p_id) {
	ERR_FAIL_COND_MSG(!has_custom_monitor(p_id), "Custom monitor with id '" + String(p_id) + "' doesn't exist.");
	custom_monitors.erase(p_id);
	monitor_modification_time = OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 0;
}

Variant Performance::get_custom_monitor(const StringName &p_id) {
	ERR_FAIL_COND_V_MSG(!has_custom_monitor(p_id), Variant(), "Custom monitor with id '" + String(p_id) + "' doesn't exist.");
	const CustomMonitorCall &call = custom_monitors[p_id];
	Vector<const Variant *> args;
	for (const Variant &arg : call.arguments) {
		args.push_back(&arg);
	}
	Variant result;
	Callable::CallError error;
	call.callable.callp(const_cast<const Variant **>(args.ptr()), args.size(), result, error);
	if (error.error != Callable::CallError::CALL_OK) {
		ERR_PRINT("Error calling from custom monitor '" + String(p_id) + "' to callable: " + Variant::get_callable_error_text(call.callable, const_cast<const Variant **>(args.ptr()), args.size(), error));
	}
	return result;
}

Array Performance::get_custom_monitor_names() const {
	Array names;
	for (const KeyValue<StringName, CustomMonitorCall> &entry : custom_monitors) {
		names.push_back(entry.key);
	}
	return names;
}

void Performance::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_monitor", "monitor"), &Performance::get_monitor);
	ClassDB::bind_method(D_METHOD("add_custom_monitor", "id", "callable", "arguments"), &Performance::add_custom_monitor, DEFVAL(Array()));
	ClassDB::bind_method(D_METHOD("remove_custom_monitor", "id"), &Performance::remove_custom_monitor);
	ClassDB::bind_method(D_METHOD("has_custom_monitor", "id"), &Performance::has_custom_monitor);
	ClassDB::bind_method(D_METHOD("get_custom_monitor", "id"), &Performance::get_custom_monitor);
	ClassDB::bind_method(D_METHOD("get_monitor_modification_time"), &Performance::get_monitor_modification_time);
	ClassDB::bind_method(D_METHOD("get_custom_monitor_names"), &Performance::get_custom_monitor_names);

	const StringName cls = get_class_static();
	const StringName monitor = "Monitor";
	for (int i = 0; i < MONITOR_MAX; i++) {
		ClassDB::bind_integer_constant(cls, monitor, monitor_constants[i], i);
	}
	ClassDB::bind_integer_constant(cls, monitor, "MONITOR_MAX", MONITOR_MAX);
}

Performance::Performance() {
	singleton = this;
}

Performance::~Performance() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
