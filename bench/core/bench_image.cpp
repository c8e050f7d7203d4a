#include "core/io/image.h"
#include "core/string/string_name.h"

#include <benchmark/benchmark.h>

// Throughput of the image hot paths on a 1024 x 1024 picture, in source bytes per
// second: conversion inside and across format families, mipmap chains and resampling.

namespace {

void ensure_string_name_table() {
	if (!StringName::is_configured()) {
		StringName::setup();
	}
}

Ref<Image> make_image(Image::Format p_format, int p_size = 1024) {
	Ref<Image> img = Image::create_empty(p_size, p_size, false, p_format);
	uint8_t *w = img->ptrw();
	uint32_t state = 12345;
	const int64_t size = img->get_data_size();
	if (p_format >= Image::FORMAT_RF && p_format <= Image::FORMAT_RGBAF) {
		float *f = reinterpret_cast<float *>(w);
		for (int64_t i = 0; i < size / 4; i++) {
			state = state * 1664525u + 1013904223u;
			f[i] = float(state >> 8) / float(1 << 24);
		}
	} else if (p_format >= Image::FORMAT_RH && p_format <= Image::FORMAT_RGBAH) {
		uint16_t *h = reinterpret_cast<uint16_t *>(w);
		for (int64_t i = 0; i < size / 2; i++) {
			state = state * 1664525u + 1013904223u;
			h[i] = Image::float_to_half(float(state >> 8) / float(1 << 24));
		}
	} else {
		for (int64_t i = 0; i < size; i++) {
			state = state * 1664525u + 1013904223u;
			w[i] = uint8_t(state >> 24);
		}
	}
	return img;
}

void BM_ImageConvert(benchmark::State &state) {
	ensure_string_name_table();
	const Image::Format from = Image::Format(state.range(0));
	const Image::Format to = Image::Format(state.range(1));
	const Ref<Image> source = make_image(from);
	for (auto _ : state) {
		Ref<Image> img = source->duplicate();
		img->convert(to);
		benchmark::DoNotOptimize(img->ptr());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * source->get_data_size());
	state.SetLabel(String(Image::get_format_name(from) + " to " + Image::get_format_name(to)).utf8().get_data());
}
BENCHMARK(BM_ImageConvert)
		->Args({ Image::FORMAT_RGB8, Image::FORMAT_RGBA8 })
		->Args({ Image::FORMAT_RGBA8, Image::FORMAT_L8 })
		->Args({ Image::FORMAT_RGBAF, Image::FORMAT_RGF })
		->Args({ Image::FORMAT_RGBA8, Image::FORMAT_RGBAH })
		->Args({ Image::FORMAT_RGBAF, Image::FORMAT_RGBE9995 })
		->Unit(benchmark::kMillisecond);

void BM_ImageGenerateMipmaps(benchmark::State &state) {
	ensure_string_name_table();
	const Image::Format format = Image::Format(state.range(0));
	const bool renormalize = state.range(1) != 0;
	const Ref<Image> source = make_image(format);
	for (auto _ : state) {
		Ref<Image> img = source->duplicate();
		img->generate_mipmaps(renormalize);
		benchmark::DoNotOptimize(img->ptr());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * source->get_data_size());
	state.SetLabel((String(Image::get_format_name(format)) + (renormalize ? " renormalised" : "")).utf8().get_data());
}
BENCHMARK(BM_ImageGenerateMipmaps)
		->Args({ Image::FORMAT_RGBA8, 0 })
		->Args({ Image::FORMAT_RGB8, 1 })
		->Args({ Image::FORMAT_RGBAF, 0 })
		->Args({ Image::FORMAT_RGBAH, 0 })
		->Unit(benchmark::kMillisecond);

void BM_ImageResize(benchmark::State &state) {
	ensure_string_name_table();
	const Image::Format format = Image::Format(state.range(0));
	const Image::Interpolation interpolation = Image::Interpolation(state.range(1));
	const int target = int(state.range(2));
	Ref<Image> source = make_image(format);
	if (interpolation == Image::INTERPOLATE_TRILINEAR) {
		source->generate_mipmaps();
	}
	for (auto _ : state) {
		Ref<Image> img = source->duplicate();
		img->resize(target, target, interpolation);
		benchmark::DoNotOptimize(img->ptr());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * Image::get_image_data_size(1024, 1024, format));
}
BENCHMARK(BM_ImageResize)
		->Args({ Image::FORMAT_RGBA8, Image::INTERPOLATE_NEAREST, 700 })
		->Args({ Image::FORMAT_RGBA8, Image::INTERPOLATE_BILINEAR, 700 })
		->Args({ Image::FORMAT_RGBA8, Image::INTERPOLATE_BILINEAR, 1500 })
		->Args({ Image::FORMAT_RGBA8, Image::INTERPOLATE_CUBIC, 700 })
		->Args({ Image::FORMAT_RGBA8, Image::INTERPOLATE_TRILINEAR, 300 })
		->Args({ Image::FORMAT_RGBA8, Image::INTERPOLATE_LANCZOS, 700 })
		->Args({ Image::FORMAT_RGBAF, Image::INTERPOLATE_BILINEAR, 700 })
		->Unit(benchmark::kMillisecond);

void BM_ImageRotate90(benchmark::State &state) {
	ensure_string_name_table();
	const Ref<Image> source = make_image(Image::FORMAT_RGBA8);
	Ref<Image> wide = source->duplicate();
	wide->crop(1024, 512);
	const Ref<Image> &input = state.range(0) ? wide : source;
	for (auto _ : state) {
		Ref<Image> img = input->duplicate();
		img->rotate_90(CLOCKWISE);
		benchmark::DoNotOptimize(img->ptr());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * input->get_data_size());
}
BENCHMARK(BM_ImageRotate90)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
