// Rendering a 256 x 256 icon: through the SVG loader, and through the same library calls
// made directly (parse, draw into a premultiplied surface) to show what the loader adds.

#include "core/io/image.h"
#include "modules/svg/image_loader_svg.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// An icon of the usual kind: gradients, strokes, curves and partly transparent shapes.
std::string icon() {
	std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 16 16\">"
					"<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop offset=\"0\" stop-color=\"#8eef97\"/><stop offset=\"1\" stop-color=\"#478cbf\"/></linearGradient></defs>"
					"<rect x=\"1\" y=\"1\" width=\"14\" height=\"14\" rx=\"3\" fill=\"url(#g)\" stroke=\"#2a3f5a\" stroke-width=\"0.5\"/>";
	for (int i = 0; i < 12; i++) {
		s += "<circle cx=\"" + std::to_string(3 + i % 4 * 3) + "\" cy=\"" + std::to_string(4 + i / 4 * 4) + "\" r=\"1.2\" fill=\"#fff\" fill-opacity=\"0.6\" stroke=\"#e0e0e0\" stroke-width=\"0.2\"/>";
	}
	s += "<path d=\"M2 13 C5 9 11 9 14 13\" fill=\"none\" stroke=\"#fc7f7f\" stroke-width=\"0.8\" stroke-linecap=\"round\"/></svg>";
	return s;
}

void BM_SVGLoader(benchmark::State &p_state) {
	const std::string svg = icon();
	for (auto _ : p_state) {
		Ref<Image> img;
		img.instantiate();
		ImageLoaderSVG::create_image_from_utf8_buffer(img, (const uint8_t *)svg.data(), (int)svg.size(), 1.0f);
		benchmark::DoNotOptimize(img->ptr());
	}
}
BENCHMARK(BM_SVGLoader)->Unit(benchmark::kMicrosecond);

void BM_SVGLibraryDirect(benchmark::State &p_state) {
	const std::string svg = icon();
	for (auto _ : p_state) {
		RsvgHandle *handle = rsvg_handle_new_from_data((const guint8 *)svg.data(), svg.size(), nullptr);
		double w = 0;
		double h = 0;
		rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h);
		std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
		cairo_surface_t *surface = cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_ARGB32, int(w), int(h), int(w) * 4);
		cairo_t *cr = cairo_create(surface);
		const RsvgRectangle viewport = { 0, 0, w, h };
		rsvg_handle_render_document(handle, cr, &viewport, nullptr);
		cairo_destroy(cr);
		cairo_surface_flush(surface);
		cairo_surface_destroy(surface);
		g_object_unref(handle);
		benchmark::DoNotOptimize(pixels.data());
	}
}
BENCHMARK(BM_SVGLibraryDirect)->Unit(benchmark::kMicrosecond);

} // namespace
