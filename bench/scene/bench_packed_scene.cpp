#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/object/class_db.h"
#include "core/os/thread.h"
#include "drivers/unix/file_access_unix.h"
#include "scene/main/node.h"
#include "scene/register_scene_types.h"
#include "scene/resources/packed_scene.h"
#include "scene/resources/resource_format_text.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

void ensure_registered() {
	// Names first: the class lookup below interns one.
	if (!StringName::is_configured()) {
		StringName::setup();
	}
	if (ClassDB::class_exists("PackedScene")) {
		return;
	}
	Thread::adopt_main_thread();
	ClassDB::register_class<Object>();
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<Resource>();
	register_scene_types();
	FileAccessUnix::setup();
}

// A text scene of p_count nodes: a root and a tree ten wide, each node with a stored
// property and every tenth in a group.
String make_scene_file(int p_count) {
	const std::string path = (std::filesystem::temp_directory_path() / ("zalvo_bench_scene_" + std::to_string(p_count) + ".tscn")).string();
	std::ofstream out(path, std::ios::binary);
	out << "[zv_scene format=3]\n\n[node name=\"N0\" type=\"Node\"]\n";
	std::vector<std::string> paths(p_count);
	paths[0].push_back('.');
	for (int i = 1; i < p_count; i++) {
		const int parent = (i - 1) / 10;
		// Appended piece by piece: the one-expression form trips a false -Wrestrict in GCC 12.
		std::string name = "N";
		name += std::to_string(i);
		if (parent == 0) {
			paths[i] = name;
		} else {
			paths[i] = paths[parent];
			paths[i] += '/';
			paths[i] += name;
		}
		out << "\n[node name=\"" << name << "\" type=\"Timer\" parent=\"" << paths[parent] << "\"";
		if (i % 10 == 0) {
			out << " groups=[\"tens\"]";
		}
		out << "]\nwait_time = " << (i % 7 + 1) << ".5\n";
	}
	return String::utf8(path.c_str());
}

void BM_LoadAndInstantiateTextScene(benchmark::State &state) {
	ensure_registered();
	const String path = make_scene_file(int(state.range(0)));
	for (auto _ : state) {
		Ref<PackedScene> scene = ResourceLoader::load(path, "", ResourceFormatLoader::CACHE_MODE_IGNORE);
		Node *root = scene.is_valid() ? scene->instantiate() : nullptr;
		if (!root) {
			state.SkipWithError("the scene did not load");
			break;
		}
		benchmark::DoNotOptimize(root);
		memdelete(root);
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadAndInstantiateTextScene)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SaveTextScene(benchmark::State &state) {
	ensure_registered();
	const String path = make_scene_file(int(state.range(0)));
	Ref<PackedScene> scene = ResourceLoader::load(path, "", ResourceFormatLoader::CACHE_MODE_IGNORE);
	if (scene.is_null()) {
		state.SkipWithError("the scene did not load");
		return;
	}
	const String out = path + ".saved.tscn";
	for (auto _ : state) {
		if (ResourceSaver::save(scene, out) != OK) {
			state.SkipWithError("the scene did not save");
			break;
		}
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveTextScene)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
