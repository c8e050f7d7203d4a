#pragma once

// What the servers debugger exchanges with a front end: the video-memory dump, the
// servers profiler's frames with the script functions they name, and the visual
// profiler's per-area GPU and CPU times. Each record converts to and from one flat Array.

#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"

class ServersDebugger {
public:
	struct ResourceUsageEntry {
		String path;
		String format;
		String type;
		RID id;
		int vram = 0;
		// Largest first; equal sizes by identifier.
		bool operator<(const ResourceUsageEntry &p_other) const {
			return vram == p_other.vram ? id.get_id() < p_other.id.get_id() : vram > p_other.vram;
		}
	};

	struct ResourceUsage {
		List<ResourceUsageEntry> entries;

		Array serialize();
		bool deserialize(const Array &p_arr);
	};

	struct ScriptFunctionSignature {
		StringName name;
		int id = -1;

		Array serialize();
		bool deserialize(const Array &p_arr);
	};

	struct ScriptFunctionTiming {
		StringName name; // Not transmitted.
		int signature_id = -1;
		int call_count = 0;
		double self_time = 0;
		double total_time = 0;
		double internal_time = 0;
	};

	struct ServerFunctionTiming {
		StringName name;
		double time = 0;
	};

	struct ServerTimings {
		StringName name;
		List<ServerFunctionTiming> functions;
	};

	struct ServersProfilerFrame {
		int frame_number = 0;
		double frame_time = 0;
		double process_time = 0;
		double physics_time = 0;
		double physics_frame_time = 0;
		double script_time = 0;
		List<ServerTimings> servers;
		Vector<ScriptFunctionTiming> script_functions;

		Array serialize();
		bool deserialize(const Array &p_arr);
	};

	// One area of the rendering server's frame profile.
	struct FrameProfileArea {
		String name;
		double gpu_msec = 0;
		double cpu_msec = 0;
	};

	struct VisualProfilerFrame {
		uint64_t frame_number = 0;
		Vector<FrameProfileArea> areas;

		Array serialize();
		bool deserialize(const Array &p_arr);
	};
};
