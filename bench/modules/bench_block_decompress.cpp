// Software decoding of block-compressed textures: one 2048 x 2048 image per run, the
// figure being decoded RGBA8 bytes per second.

#include "core/io/image.h"
#include "modules/bcdec/image_decompress_bcdec.h"
#include "modules/etcpak/image_decompress_etcpak.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int SIDE = 2048;

Vector<uint8_t> random_blocks(Image::Format p_format) {
	Vector<uint8_t> data;
	data.resize(Image::get_image_data_size(SIDE, SIDE, p_format, false));
	std::mt19937 rng(7);
	uint8_t *w = data.ptrw();
	for (int64_t i = 0; i < data.size(); i++) {
		w[i] = uint8_t(rng());
	}
	return data;
}

void run(benchmark::State &p_state, Image::Format p_format, void (*p_decode)(Image *)) {
	const Vector<uint8_t> data = random_blocks(p_format);
	for (auto _ : p_state) {
		p_state.PauseTiming();
		Ref<Image> img = Image::create_from_data(SIDE, SIDE, false, p_format, data);
		p_state.ResumeTiming();
		p_decode(img.ptr());
		benchmark::DoNotOptimize(img->ptr());
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * SIDE * SIDE * 4);
}

void BM_DecodeBC1(benchmark::State &p_state) {
	run(p_state, Image::FORMAT_DXT1, image_decompress_bcdec);
}
BENCHMARK(BM_DecodeBC1)->Unit(benchmark::kMillisecond);

void BM_DecodeBC7(benchmark::State &p_state) {
	run(p_state, Image::FORMAT_BPTC_RGBA, image_decompress_bcdec);
}
BENCHMARK(BM_DecodeBC7)->Unit(benchmark::kMillisecond);

void BM_DecodeETC2RGB(benchmark::State &p_state) {
	run(p_state, Image::FORMAT_ETC2_RGB8, _decompress_etc);
}
BENCHMARK(BM_DecodeETC2RGB)->Unit(benchmark::kMillisecond);

void BM_DecodeETC2RGBA(benchmark::State &p_state) {
	run(p_state, Image::FORMAT_ETC2_RGBA8, _decompress_etc);
}
BENCHMARK(BM_DecodeETC2RGBA)->Unit(benchmark::kMillisecond);

} // namespace
