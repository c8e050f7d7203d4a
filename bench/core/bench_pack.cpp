#include "core/io/file_access_memory.h"
#include "core/io/file_access_pack.h"
#include "core/string/print_string.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

// A version-3 pack of 100,000 small files spread over 100 x 8 directories, held as an
// in-memory file: mounting it (the directory read once) and looking paths up in it.

static const int FILE_COUNT = 100000;

static std::string _path(int p_i) {
	return "dir" + std::to_string(p_i % 100) + "/sub" + std::to_string(p_i % 8) + "/file" + std::to_string(p_i) + ".txt";
}

static void _put32(std::vector<uint8_t> &r_v, uint32_t p_x) {
	for (int i = 0; i < 4; i++) {
		r_v.push_back((p_x >> (i * 8)) & 0xff);
	}
}

static void _put64(std::vector<uint8_t> &r_v, uint64_t p_x) {
	for (int i = 0; i < 8; i++) {
		r_v.push_back((p_x >> (i * 8)) & 0xff);
	}
}

static void _setup() {
	static bool done = false;
	if (done) {
		return;
	}
	done = true;
	FileAccess::set_factory(FileAccess::ACCESS_FILESYSTEM, FileAccessMemory::create);

	std::vector<uint8_t> v;
	_put32(v, PACK_HEADER_MAGIC);
	_put32(v, 3);
	_put32(v, 4);
	_put32(v, 5);
	_put32(v, 1);
	_put32(v, PACK_REL_FILEBASE);
	_put64(v, 104);
	const size_t dir_field = v.size();
	_put64(v, 0);
	for (int i = 0; i < 16; i++) {
		_put32(v, 0);
	}
	// 8 bytes of content per file.
	for (int i = 0; i < FILE_COUNT; i++) {
		_put64(v, (uint64_t)i);
	}
	const uint64_t dir = v.size();
	for (int i = 0; i < 8; i++) {
		v[dir_field + i] = (dir >> (i * 8)) & 0xff;
	}
	_put32(v, FILE_COUNT);
	for (int i = 0; i < FILE_COUNT; i++) {
		std::string p = _path(i);
		while (p.size() % 4) {
			p.push_back('\0');
		}
		_put32(v, p.size());
		v.insert(v.end(), p.begin(), p.end());
		_put64(v, (uint64_t)i * 8);
		_put64(v, 8);
		for (int j = 0; j < 16; j++) {
			v.push_back(0);
		}
		_put32(v, 0);
	}
	Vector<uint8_t> bytes;
	bytes.resize(v.size());
	memcpy(bytes.ptrw(), v.data(), v.size());
	FileAccessMemory::register_memory_file("/bench/big.pck", bytes);
}

static void BM_PackMount100k(benchmark::State &state) {
	_setup();
	for (auto _ : state) {
		PackRegistry *registry = memnew(PackRegistry);
		const Error err = registry->mount_pack("/bench/big.pck", false, 0);
		benchmark::DoNotOptimize(err);
		state.PauseTiming();
		memdelete(registry);
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * FILE_COUNT);
}
BENCHMARK(BM_PackMount100k)->Unit(benchmark::kMillisecond);

static void BM_PackLookup100k(benchmark::State &state) {
	_setup();
	PackRegistry *registry = memnew(PackRegistry);
	registry->mount_pack("/bench/big.pck", false, 0);
	std::vector<String> paths;
	for (int i = 0; i < FILE_COUNT; i++) {
		paths.push_back(String("res://") + String::utf8(_path(i).c_str()));
	}
	for (auto _ : state) {
		int found = 0;
		for (const String &p : paths) {
			found += registry->knows_path(p);
		}
		if (found != FILE_COUNT) {
			state.SkipWithError("lookup missed");
		}
	}
	state.SetItemsProcessed(state.iterations() * FILE_COUNT);
	memdelete(registry);
}
BENCHMARK(BM_PackLookup100k)->Unit(benchmark::kMillisecond);

static void BM_PackOpenAndRead(benchmark::State &state) {
	_setup();
	PackRegistry *registry = memnew(PackRegistry);
	registry->mount_pack("/bench/big.pck", false, 0);
	const String path = String("res://") + String::utf8(_path(FILE_COUNT / 2).c_str());
	for (auto _ : state) {
		Ref<FileAccess> f = registry->open_packed(path);
		benchmark::DoNotOptimize(f->get_64());
	}
	state.SetItemsProcessed(state.iterations());
	memdelete(registry);
}
BENCHMARK(BM_PackOpenAndRead);
