#include "core/debugger/servers_debugger.h"

#include "core/debugger/debugger_record_checks.h"
#include "core/variant/variant.h"

Array ServersDebugger::ResourceUsage::serialize() {
	// Stable, and free on a list that is already in order.
	entries.sort();

	Array arr;
	arr.push_back(entries.size() * 4);
	for (const ResourceUsageEntry &E : entries) {
		arr.push_back(E.path);
		arr.push_back(E.format);
		arr.push_back(E.type);
		arr.push_back(E.vram);
	}
	return arr;
}

bool ServersDebugger::ResourceUsage::deserialize(const Array &p_arr) {
	CHECK_SIZE(p_arr, 1, "ResourceUsage");
	const uint32_t size = (uint32_t)(int64_t)p_arr[0];
	ERR_FAIL_COND_V(size % 4, false);
	CHECK_SIZE(p_arr, 1 + (uint64_t)size, "ResourceUsage");
	uint32_t idx = 1;
	for (uint32_t i = 0; i < size / 4; i++) {
		ResourceUsageEntry e;
		e.path = p_arr[idx];
		e.format = p_arr[idx + 1];
		e.type = p_arr[idx + 2];
		e.vram = p_arr[idx + 3];
		entries.push_back(e);
		idx += 4;
	}
	CHECK_END(p_arr, idx, "ResourceUsage");
	return true;
}

Array ServersDebugger::ScriptFunctionSignature::serialize() {
	Array arr;
	arr.push_back(name);
	arr.push_back(id);
	return arr;
}

bool ServersDebugger::ScriptFunctionSignature::deserialize(const Array &p_arr) {
	CHECK_SIZE(p_arr, 2, "ScriptFunctionSignature");
	name = p_arr[0];
	id = p_arr[1];
	CHECK_END(p_arr, 2, "ScriptFunctionSignature");
	return true;
}

Array ServersDebugger::ServersProfilerFrame::serialize() {
	Array arr;
	arr.push_back(frame_number);
	arr.push_back(frame_time);
	arr.push_back(process_time);
	arr.push_back(physics_time);
	arr.push_back(physics_frame_time);
	arr.push_back(script_time);

	arr.push_back(servers.size());
	for (const ServerTimings &s : servers) {
		arr.push_back(s.name);
		arr.push_back(s.functions.size() * 2);
		for (const ServerFunctionTiming &t : s.functions) {
			arr.push_back(t.name);
			arr.push_back(t.time);
		}
	}

	arr.push_back(script_functions.size() * 5);
	for (int i = 0; i < script_functions.size(); i++) {
		arr.push_back(script_functions[i].signature_id);
		arr.push_back(script_functions[i].call_count);
		arr.push_back(script_functions[i].self_time);
		arr.push_back(script_functions[i].total_time);
		arr.push_back(script_functions[i].internal_time);
	}
	return arr;
}

bool ServersDebugger::ServersProfilerFrame::deserialize(const Array &p_arr) {
	CHECK_SIZE(p_arr, 7, "ServersProfilerFrame");
	frame_number = p_arr[0];
	frame_time = p_arr[1];
	process_time = p_arr[2];
	physics_time = p_arr[3];
	physics_frame_time = p_arr[4];
	script_time = p_arr[5];
	const int servers_size = p_arr[6];
	int idx = 7;
	// A negative count reads server blocks until the Array runs out, which fails as too short.
	for (uint32_t i = 0; i < (uint32_t)servers_size; i++) {
		CHECK_SIZE(p_arr, (uint64_t)idx + 2, "ServersProfilerFrame");
		ServerTimings timings;
		timings.name = p_arr[idx];
		const int sub_data_size = p_arr[idx + 1];
		idx += 2;
		CHECK_SIZE(p_arr, (uint32_t)((int64_t)idx + sub_data_size), "ServersProfilerFrame");
		for (int j = 0; j < sub_data_size / 2; j++) {
			ServerFunctionTiming sft;
			sft.name = p_arr[idx];
			sft.time = p_arr[idx + 1];
			idx += 2;
			timings.functions.push_back(sft);
		}
		servers.push_back(timings);
	}
	CHECK_SIZE(p_arr, (uint64_t)idx + 1, "ServersProfilerFrame");
	const int func_size = p_arr[idx];
	idx += 1;
	CHECK_SIZE(p_arr, (uint32_t)((int64_t)idx + func_size), "ServersProfilerFrame");
	for (int i = 0; i < func_size / 5; i++) {
		ScriptFunctionTiming sft;
		sft.signature_id = p_arr[idx];
		sft.call_count = p_arr[idx + 1];
		sft.self_time = p_arr[idx + 2];
		sft.total_time = p_arr[idx + 3];
		sft.internal_time = p_arr[idx + 4];
		script_functions.push_back(sft);
		idx += 5;
	}
	CHECK_END(p_arr, idx, "ServersProfilerFrame");
	return true;
}

Array ServersDebugger::VisualProfilerFrame::serialize() {
	Array arr;
	arr.push_back(frame_number);
	arr.push_back(areas.size() * 3);
	for (int i = 0; i < areas.size(); i++) {
		arr.push_back(areas[i].name);
		arr.push_back(areas[i].cpu_msec);
		arr.push_back(areas[i].gpu_msec);
	}
	return arr;
}

bool ServersDebugger::VisualProfilerFrame::deserialize(const Array &p_arr) {
	CHECK_SIZE(p_arr, 2, "VisualProfilerFrame");
	frame_number = p_arr[0];
	const uint32_t size = (uint32_t)(int64_t)p_arr[1];
	CHECK_SIZE(p_arr, 2 + (uint64_t)size, "VisualProfilerFrame");
	areas.resize(size / 3);
	FrameProfileArea *w = areas.ptrw();
	int idx = 2;
	for (uint32_t i = 0; i < size / 3; i++) {
		w[i].name = p_arr[idx];
		w[i].cpu_msec = p_arr[idx + 1];
		w[i].gpu_msec = p_arr[idx + 2];
		idx += 3;
	}
	CHECK_END(p_arr, 2 + 3 * (uint64_t)(size / 3), "VisualProfilerFrame");
	return true;
}
